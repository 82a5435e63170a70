// The tool asked to stop while it overwrites a large file: by a signal (the worker's Stop), or by
// the end of the program that started it. It stops within a piece of a pass, leaves the file under
// its own name with its marks back on, and starts nothing more.
#include "FileHelpers.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char kTool[] = NULLWELL_RESOURCES "/srm";
// Large enough that its 36 passes take half a minute on a disk; the tool stops well within the ten
// seconds given (its last sync included, on a disk others write to as well). A tool that ran on
// would have removed the file by then on a faster disk, which the test sees too.
constexpr qint64 kLargeSize = 256LL * 1024 * 1024;

// A file of kLargeSize bytes of 'S', on the disk before the tool starts (its final sync must not
// wait for the test's own writes).
QString writeLargeFile(const QString &path)
{
    const QByteArray block(1024 * 1024, 'S');
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (qint64 written = 0; written < kLargeSize; written += block.size())
        file.write(block);
    file.flush();
    ::fsync(file.handle());
    return path;
}

// Whether the tool has begun to overwrite the file: its first bytes are no longer the original's.
bool overwriteBegan(const QString &path, int timeoutMs = 30000)
{
    const QByteArray original(4096, 'S');
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(4096) != original)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// Whether the process has ended (gone, or a zombie nobody has collected yet).
bool ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z" || line.mid(close + 2, 1) == "X";
}

bool endsWithin(pid_t pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!ended(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// How many bytes of the file are no longer the original 'S'.
qint64 overwrittenBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 changed = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1024 * 1024);
        for (const char byte : block)
            changed += byte != 'S';
    }
    return changed;
}

} // namespace

TEST(SrmStop, ATermSignalStopsTheFileAtHandKeepsItsNameAndMarksAndStartsNothingMore)
{
    QTemporaryDir dir;
    const QString large = writeLargeFile(dir.filePath(QStringLiteral("large")));
    ASSERT_FALSE(large.isEmpty());
    const QString next = writeFile(dir.filePath(QStringLiteral("next")));
    // Marks come off for the overwrite and must go back on when it does not end in a removal.
    const bool marked = changeAttributes(large, QStringLiteral("+ia"));

    QProcess tool;
    tool.start(QString::fromLatin1(kTool), {QStringLiteral("-fz"), large, next});
    ASSERT_TRUE(tool.waitForStarted());
    const bool began = overwriteBegan(large);
    ::kill(pid_t(tool.processId()), SIGTERM);
    const bool finished = tool.waitForFinished(10000);
    if (!finished)
        tool.kill();
    tool.waitForFinished();
    const QString marks = attributesOf(large);
    if (marked)
        changeAttributes(large, QStringLiteral("-ia"));

    ASSERT_TRUE(began) << "the overwrite never began";
    EXPECT_TRUE(finished) << "still writing ten seconds after it was asked to stop";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
    EXPECT_EQ(errors, QStringLiteral("srm: ") + large +
                          QStringLiteral(
                              ": asked to stop while it was being overwritten; left under its own name\n"));
    EXPECT_EQ(QFileInfo(large).size(), kLargeSize) << "neither renamed nor cut";
    EXPECT_EQ(readFile(next), QByteArray(100000, 'S')) << "nothing is started after the stop";
    if (marked) {
        EXPECT_TRUE(marks.contains(QLatin1Char('i')) && marks.contains(QLatin1Char('a')))
            << marks.toStdString();
    }

    // Waiting for its next listing, a batch ends at once, and answers nothing.
    QProcess batch;
    batch.start(QString::fromLatin1(kTool), {QStringLiteral("-fsz"), QStringLiteral("--batch")});
    ASSERT_TRUE(batch.waitForStarted());
    QThread::msleep(100);
    ::kill(pid_t(batch.processId()), SIGTERM);
    EXPECT_TRUE(batch.waitForFinished(10000));
    EXPECT_EQ(batch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(batch.exitCode(), 1);
    EXPECT_TRUE(batch.readAllStandardOutput().isEmpty());
}

TEST(SrmStop, ABatchWhoseProgramDiesStopsAtOnceAndLeavesTheFileUnderItsName)
{
    QTemporaryDir dir;
    const QString large = writeLargeFile(dir.filePath(QStringLiteral("large")));
    ASSERT_FALSE(large.isEmpty());
    // The program in between starts the tool as the erasure worker does, keeps its input open,
    // and says which process it is; then it is killed outright. Its input and output stay open
    // here, so the tool cannot learn of the death from a read or a write.
    QProcess program;
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec 3<&0; \"$0\" -fz --batch <&3 3<&- & echo $! >&2; wait"),
                   QString::fromLatin1(kTool)});
    ASSERT_TRUE(program.waitForStarted());
    program.setReadChannel(QProcess::StandardError);
    QByteArray line;
    for (QDeadlineTimer deadline(10000); line.isEmpty() && !deadline.hasExpired();) {
        if (program.canReadLine())
            line = program.readLine().trimmed();
        else
            program.waitForReadyRead(100);
    }
    const pid_t tool = pid_t(line.toLongLong());
    ASSERT_GT(tool, 0) << line.constData();
    program.write(listed(QFile::encodeName(large)) + '\0');
    program.waitForBytesWritten(5000);

    const bool began = overwriteBegan(large);
    ::kill(pid_t(program.processId()), SIGKILL);
    const bool stopped = endsWithin(tool, 10000);
    if (!stopped)
        ::kill(tool, SIGKILL); // stays no longer than the test
    program.waitForFinished();

    ASSERT_TRUE(began) << "the overwrite never began";
    EXPECT_TRUE(stopped) << "the tool ran on ten seconds after the program that started it died";
    EXPECT_EQ(QFileInfo(large).size(), kLargeSize) << "neither renamed nor cut";
    // What it holds: the passes written up to the stop, the last of them part of the way.
    const qint64 changed = overwrittenBytes(large);
    EXPECT_GT(changed, 0);
    std::printf("overwritten before the stop: %lld of %lld bytes\n", static_cast<long long>(changed),
                static_cast<long long>(kLargeSize));
}
