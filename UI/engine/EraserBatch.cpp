/*
 * Runs one srm child for a batch of files. start() launches it and routes its output lines to
 * takeLine() and its end to ended(). send() queues records and deliver() writes them together,
 * while finish() closes the input. Each accepted answer or the child's end goes through tell(),
 * which emits changed() and marks the batch as delivering, so release() defers deletion meanwhile.
 */
#include "EraserBatch.h"

#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

#include <optional>

EraserBatch::EraserBatch(const QString &flag, QObject *parent) : QObject(parent), m_flag(flag) {}

EraserBatch::~EraserBatch()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_runner)
        ProcessRunner::retire(m_retired, std::move(m_runner));
    ProcessRunner::releaseAll(m_retired);
}

bool EraserBatch::start(const QString &program)
{
    m_runner = ProcessRunner::create();
    m_runner->setLineHandler([this](const QByteArray &line) { takeLine(line); });
    NotificationCenter::defaultCenter().addObserver(
        this, ProcessRunner::kTaskDidTerminateNotification, [this](const Notification &) { ended(); },
        m_runner.get());
    if (!m_runner->launch(program, {m_flag, QStringLiteral("--batch")})) {
        // Marked ended so that later send() and deliver() calls refuse at once.
        m_ended = true;
        return false;
    }
    return true;
}

bool EraserBatch::send(const QString &path, quint64 device, quint64 inode, quint64 names)
{
    const std::optional<QByteArray> bytes = NativePath::encode(path);
    if (!bytes || bytes->isEmpty() || m_ended || m_distrusted)
        return false;
    // E.g. device 2049, inode 12, one name, path "/a" gives "2049 12 1 /a" followed by a NUL byte.
    const QByteArray record = QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' ' +
                              QByteArray::number(names) + ' ' + *bytes + '\0';
    m_outgoing += record;
    // Counted only for accepted paths, so takeLine() never accepts an answer beyond them.
    ++m_sent;
    return true;
}

void EraserBatch::deliver()
{
    if (m_outgoing.isEmpty() || !m_runner || m_ended || m_distrusted)
        return;
    // A tool that cannot take them has ended or is ending: its end tells what became of them.
    m_runner->writeInput(m_outgoing);
    m_outgoing.clear();
}

void EraserBatch::finish()
{
    deliver();
    if (m_runner && !m_ended)
        m_runner->closeInput();
}

void EraserBatch::terminate()
{
    if (m_runner && !m_ended && m_runner->isRunning())
        m_runner->terminate();
}

void EraserBatch::takeLine(const QByteArray &line)
{
    if (m_distrusted)
        return;
    const qsizetype space = line.indexOf(' ');
    bool numbered = false;
    const qulonglong index = line.left(space).toULongLong(&numbered);
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
    // After two answers with three sent, only a line numbered 2 is in turn.
    const bool inTurn = numbered && index == qulonglong(m_answers.size()) && qsizetype(index) < m_sent;
    if (inTurn && rest == "ok") {
        m_answers.push_back(Answer{true, QString()});
    } else if (inTurn && (rest == "fail" || rest.startsWith("fail "))) {
        // mid(5) drops "fail ", so a bare "fail" leaves an empty reason.
        m_answers.push_back(Answer{false, NativePath::decode(rest.mid(5))});
    } else {
        platform::log(QStringLiteral("srm answered out of turn or unreadably; it is stopped"));
        m_distrusted = true;
        m_runner->closeInput();
        terminate();
        return;
    }
    tell();
}

void EraserBatch::ended()
{
    if (m_ended)
        return;
    m_ended = true;
    // A child that never started reports -1, whatever exitCode() holds.
    m_exitStatus = m_runner->failedToStart() ? -1 : m_runner->exitCode();
    tell();
}

void EraserBatch::tell()
{
    const bool wasDelivering = m_delivering;
    m_delivering = true;
    // A changed() handler may destroy this, so the flag is restored only if it still exists;
    // saving the old value keeps a nested tell() from clearing an outer one.
    QPointer<EraserBatch> self(this);
    emit changed();
    if (self)
        m_delivering = wasDelivering;
}

void EraserBatch::release(std::unique_ptr<EraserBatch> batch)
{
    // Otherwise the unique_ptr destroys the batch when this call returns.
    if (batch && batch->isDelivering())
        batch.release()->deleteLater();
}
