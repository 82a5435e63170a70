#include "RemoveFileAndFolder.h"

#include "AnchoredPath.h"
#include "EraserBatch.h"
#include "JournalScrub.h"
#include "PutOffRemovals.h"
#include "RemovalRule.h"
#include "RootFolder.h"
#include "base/EraseMethods.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/LogNames.h"
#include "platform/NativePath.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuccess = QStringLiteral("Success");
const QString kFail = QStringLiteral("Fail");

// The journal scrub reports from the thread that ends the run, too; the log's sink may belong to
// the window, so lines go through the main thread.
void logFromAnyThread(const std::string &line)
{
    const QString text = QString::fromStdString(line);
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        platform::log(text);
    else
        QMetaObject::invokeMethod(application, [text] { platform::log(text); }, Qt::QueuedConnection);
}

} // namespace

RemoveFileAndFolder::RemoveFileAndFolder(QObject *parent) : QObject(parent)
{
    m_resume.setSingleShot(true);
    m_resume.setInterval(0);
    connect(&m_resume, &QTimer::timeout, this, [this] {
        if (m_resumeRun == m_run)
            runTaskWithPath();
    });
}

RemoveFileAndFolder::~RemoveFileAndFolder()
{
    releaseBatch();
}

RemoveFileAndFolderDelegate *RemoveFileAndFolder::delegate() const
{
    return m_delegate.get();
}

void RemoveFileAndFolder::setDelegate(RemoveFileAndFolderDelegate *delegate)
{
    m_delegate.set(delegate);
}

void RemoveFileAndFolder::setDelegate(const std::shared_ptr<RemoveFileAndFolderDelegate> &delegate)
{
    m_delegate.set(delegate);
}

void RemoveFileAndFolder::setPerson(std::optional<InvokingUser> person)
{
    if (person)
        m_copies.emplace(std::move(*person));
    else
        m_copies.reset();
}

void RemoveFileAndFolder::benginToTraskWithArr(const FileObjList &arr)
{
    m_deleteErrorArr.clear();
    m_thumbnails.clear();
    m_thumbnailsHanded = false;
    m_runFailReason.clear();
    m_allFilesArr = arr;
    m_isCancel = false;
    m_settling = false;
    m_eraserTimes = getEraserTimes();
    m_handed.clear();
    m_positions.clear();
    m_linkedNames.clear();
    m_linkedNamesKnown = false;
    ++m_run;
    m_idx = 0;
    m_journals = std::make_shared<srm::JournalScrub>(logFromAnyThread);
    m_putOff = std::make_shared<PutOffRemovals>(m_journals);
    if (m_allFilesArr.isEmpty()) {
        // Nothing to erase: the owner still expects every run it starts to end.
        m_idx = -1;
        doneErasing();
        return;
    }
    QPointer<RemoveFileAndFolder> self(this);
    if (auto *d = delegate())
        d->removeProgress(m_allFilesArr.size() == 1 ? 30.0f : 0.0f, m_allFilesArr.at(0)->url());
    if (!self)
        return;
    announceCurrentItem();
    runTaskWithPath();
}

void RemoveFileAndFolder::announceCurrentItem()
{
    platform::log(QStringLiteral("-------::") + LogNames::item(m_idx + 1, m_allFilesArr.at(m_idx)->url()));
}

bool RemoveFileAndFolder::runTaskWithPath()
{
    if (m_idx < 0 || m_idx >= m_allFilesArr.size() || m_finishing)
        return false;
    if (m_inRunLoop) {
        // Called from a step inside the loop below: the loop takes the next item.
        m_runPending = true;
        return true;
    }
    QPointer<RemoveFileAndFolder> self(this);
    QElapsedTimer slice;
    slice.start();
    m_inRunLoop = true;
    do {
        m_runPending = false;
        processCurrentItem();
        if (!self)
            return true; // the owner let go of the worker when the run ended
    } while (m_runPending && !slice.hasExpired(kSliceMs));
    m_inRunLoop = false;
    if (m_runPending) {
        // The window gets its turn (input, repaints, Stop) before the next item: a timer, not a
        // posted call, so that what the window has waiting comes first.
        m_runPending = false;
        m_resumeRun = m_run;
        m_resume.start();
    }
    return true;
}

void RemoveFileAndFolder::processCurrentItem()
{
    if (m_idx < 0 || m_idx >= m_allFilesArr.size() || m_awaitingBatchEnd || m_settling)
        return;
    if (!m_handed.empty() && m_handed.front().listIndex == m_idx) {
        takeAnswer();
        return;
    }
    if (m_isCancel && skipToTouchedAfterStop()) {
        takeAnswer();
        return;
    }
    if (m_isCancel) {
        // Stop came between two items: the ones not started are left as they were.
        m_handed.clear();
        ++m_run;
        finishRun();
        return;
    }
    if (m_putOff && m_putOff->due()) {
        removePutOffNow();
        return;
    }
    const FileObjPtr item = m_allFilesArr.at(m_idx);
    // What the item is, is read from the disk now, not from what was recorded when it was listed.
    auto held = std::make_unique<AnchoredPath>(item->url());
    const EraseJudge::Decision decision = judge(m_idx, *held, EraseJudge::Position::InTurn);
    switch (decision.action) {
    case EraseJudge::Action::RemoveFolder:
        removeFolderInTurn(item, std::move(held), decision.entry);
        return;
    case EraseJudge::Action::RemoveEntry:
        removeEntryInTurn(item, *held, decision.entry);
        return;
    case EraseJudge::Action::HandToTool:
        handToEraser(item, std::move(held), decision);
        return;
    default: // refused: left as it is
        refuse(item, decision);
        return;
    }
}

EraseJudge::Decision RemoveFileAndFolder::judge(qsizetype index, AnchoredPath &anchored,
                                                EraseJudge::Position position)
{
    const FileObj &item = *m_allFilesArr.at(index);
    const EraseJudge::Listing listing{item.url(), item.isDir(), item.refusal()};
    EraseJudge::Facts facts = examine(index, anchored);
    EraseJudge::Decision decision = EraseJudge::decide(listing, facts, position);
    if (decision.action != EraseJudge::Action::ProbeWrite)
        return decision;
    // Opened only once nothing else stands in the way (never on a system file system, say);
    // non-blocking, so a FIFO swapped in cannot hang the window, and never through a link.
    const base::Descriptor fd = anchored.openForWriting();
    facts.write = fd.valid()                    ? EraseJudge::Facts::Write::Opened
                  : anchored.error() == EACCES ? EraseJudge::Facts::Write::Denied
                                               : EraseJudge::Facts::Write::Refused;
    return EraseJudge::decide(listing, facts, position);
}

EraseJudge::Facts RemoveFileAndFolder::examine(qsizetype index, AnchoredPath &anchored)
{
    const FileObj &item = *m_allFilesArr.at(index);
    EraseJudge::Facts facts;
    facts.reached = anchored.isOpen();
    // An item refused when the list was made is not looked at again.
    if (!item.refusal().isEmpty())
        return facts;
    if (!anchored.examine(facts.entry)) {
        facts.examineError = anchored.error();
        facts.unexamined = anchored.failureReason();
        return facts;
    }
    facts.examined = true;
    facts.systemFileSystem = anchored.systemFileSystemReason();
    facts.isRootFolder = S_ISDIR(facts.entry.st_mode) && RootFolder::isRoot(facts.entry.st_dev, facts.entry.st_ino);
    facts.notRemovable = QString::fromStdString(srm::removal::whyNotRemovable(anchored.folderFd(), facts.entry));
    if (S_ISREG(facts.entry.st_mode) && facts.entry.st_size > 0)
        facts.chosenNames = chosenNames(index, facts.entry);
    return facts;
}

void RemoveFileAndFolder::refuse(const FileObjPtr &item, const EraseJudge::Decision &decision)
{
    const QString path = item->url();
    LogLine line{QString(), QStringLiteral(": ") + decision.reason};
    // The list's own words, which begin with the path.
    if (decision.ground == EraseJudge::Ground::Listing && item->refusal().startsWith(path))
        line.after = item->refusal().mid(path.size());
    else if (decision.ground == EraseJudge::Ground::NotRemovable)
        line.before = QStringLiteral("--没有权限--------");
    failItem(item, decision.reason, line);
}

void RemoveFileAndFolder::removeEntryInTurn(const FileObjPtr &item, AnchoredPath &anchored, const struct stat &info)
{
    if (putOffRemoval(item, anchored, info))
        return;
    m_journals->touch(anchored.folderFd());
    if (anchored.removeEntry(false)) {
        logItem(item, {QStringLiteral("rm file sec "), QString()});
        succeedItem(item);
    } else {
        failItem(item, anchored.failureReason(),
                 {QStringLiteral("rm file fail "), QStringLiteral(": ") + anchored.failureReason()});
    }
}

void RemoveFileAndFolder::removeFolderInTurn(const FileObjPtr &item, std::unique_ptr<AnchoredPath> held,
                                             const struct stat &folder)
{
    if (putOffRemoval(item, *held, folder))
        return;
    if (m_pEraser && !m_pEraser->hasEnded() && srm::JournalScrub::putsRemovalsOff(held->folderFd()))
        awaitBatchEnd(); // the tool removes the files it erased there when it ends
    else
        settleThenRemoveFolder(item, std::move(held), folder);
}

void RemoveFileAndFolder::handToEraser(const FileObjPtr &item, std::unique_ptr<AnchoredPath> held,
                                       const EraseJudge::Decision &decision)
{
    AnchoredPath &anchored = *held;
    const QString flag = eraserFlag(item->isSSD(), m_eraserTimes);
    if (m_pEraser && !m_pEraser->hasEnded() && m_pEraser->flag() != flag) {
        // Every earlier item has its result: let that child sync and end, then come back here.
        awaitBatchEnd();
        return;
    }
    if (decision.makeOwnerWritable && !anchored.makeOwnerWritable()) {
        failItem(item,
                 QStringLiteral("cannot be opened for writing, and its permissions could not be changed (") +
                     anchored.failureReason() + QStringLiteral("); left alone"),
                 {QStringLiteral("--没有权限--------"), QStringLiteral(": ") + anchored.failureReason()});
        return;
    }
    m_filePathStr = item->url();
    m_journals->touch(anchored.folderFd());
    if (!ensureBatch(flag)) {
        failItem(item,
                 QStringLiteral("could not be handed to the overwrite tool, which did not start; left alone"),
                 {QStringLiteral("srm could not be started for "), QString()});
        return;
    }
    if (!sendToEraser(m_idx, std::move(held), decision)) {
        failItem(item, QStringLiteral("could not be handed to the overwrite tool; left alone"),
                 {QStringLiteral("srm could not be handed "), QString()});
        return;
    }
    lookAhead();
    // Judged when the tool answers for it (onBatchChanged).
}

void RemoveFileAndFolder::lookAhead()
{
    if (!m_pEraser)
        return;
    feedAhead();
    // What was gathered reaches the tool in one piece, to be written as one batch.
    m_pEraser->deliver();
}

void RemoveFileAndFolder::feedAhead()
{
    if (m_isCancel || m_settling || m_pEraser->hasEnded() || m_handed.empty() ||
        m_handed.size() > size_t(kRefillBelow))
        return;
    for (qsizetype next = m_handed.back().listIndex + 1;
         next < m_allFilesArr.size() && m_handed.size() < size_t(kLookAhead); ++next) {
        const FileObjPtr &item = m_allFilesArr.at(next);
        auto held = std::make_unique<AnchoredPath>(item->url());
        const EraseJudge::Decision decision = judge(next, *held, EraseJudge::Position::Ahead);
        if (decision.action == EraseJudge::Action::PassOver)
            continue;
        // Where a folder can go only once the tool has ended, or a file needs another flag string,
        // the tool is fed no further: it ends there.
        if (decision.action != EraseJudge::Action::HandToTool ||
            eraserFlag(item->isSSD(), m_eraserTimes) != m_pEraser->flag())
            return;
        m_journals->touch(held->folderFd());
        if (!sendToEraser(next, std::move(held), decision))
            return;
    }
}

bool RemoveFileAndFolder::sendToEraser(qsizetype index, std::unique_ptr<AnchoredPath> anchored,
                                       const EraseJudge::Decision &decision)
{
    if (!m_pEraser->send(m_allFilesArr.at(index)->url(), quint64(decision.entry.st_dev),
                         quint64(decision.entry.st_ino), decision.names))
        return false;
    m_handed.push_back(Handed{index, m_pEraser->sentCount() - 1, std::move(anchored)});
    return true;
}

quint64 RemoveFileAndFolder::chosenNames(qsizetype index, const struct stat &info)
{
    if (info.st_nlink <= 1)
        return 1;
    if (!m_linkedNamesKnown) {
        // Once per run, and only when a file with several names turns up: a cheap look at every
        // later item finds the candidates; each is examined properly below before it counts.
        m_linkedNamesKnown = true;
        for (qsizetype i = index; i < m_allFilesArr.size(); ++i) {
            const FileObjPtr &item = m_allFilesArr.at(i);
            struct stat seen
            {
            };
            if (item->isDir() || !item->refusal().isEmpty() ||
                ::fstatat(AT_FDCWD, NativePath::encodeOrEmpty(item->url()).constData(), &seen,
                          AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(seen.st_mode) || seen.st_nlink <= 1)
                continue;
            m_linkedNames[{quint64(seen.st_dev), quint64(seen.st_ino)}].push_back(i);
        }
    }
    quint64 names = 1;
    const auto found = m_linkedNames.find({quint64(info.st_dev), quint64(info.st_ino)});
    if (found == m_linkedNames.end())
        return names;
    if (m_namesHook)
        m_namesHook();
    // Each name counts only if it still shows the very file examined: a name the disk gave to
    // another file since would let the tool empty what an unchosen name still shows.
    for (const qsizetype other : found->second) {
        if (other <= index)
            continue;
        AnchoredPath anchored(m_allFilesArr.at(other)->url());
        struct stat seen
        {
        };
        if (anchored.examine(seen) && seen.st_dev == info.st_dev && seen.st_ino == info.st_ino)
            ++names;
    }
    return names;
}

void RemoveFileAndFolder::takeAnswer()
{
    const FileObjPtr item = m_allFilesArr.at(m_handed.front().listIndex);
    const qsizetype number = m_handed.front().listIndex + 1;
    if (m_handed.front().batchIndex < m_pEraser->answeredCount()) {
        // A copy: what follows hands more files to the tool.
        const EraserBatch::Answer answer = m_pEraser->answer(m_handed.front().batchIndex);
        // The name is looked for in the folder the file was examined in, the one the tool was
        // told to erase it from by identity: a folder swapped in since cannot stand in for it.
        const std::unique_ptr<AnchoredPath> anchored = std::move(m_handed.front().anchored);
        m_handed.pop_front();
        // The next group goes while the tool's answers to this one are taken.
        lookAhead();
        m_deleteErrorArr.append(item);
        QPointer<RemoveFileAndFolder> self(this);
        if (!answer.ok)
            markFailed(item, number,
                       QStringLiteral("could not be erased: ") +
                           EraseJudge::withoutPath(item->url(), answer.reason),
                       {QStringLiteral("srm could not erase "), QStringLiteral(": ") + answer.reason});
        else if (anchored->isGone())
            markSucceeded(item);
        else
            markFailed(item, number, QStringLiteral("is still there after the overwrite tool erased it"),
                       {QString(), QStringLiteral(" is still there after srm erased it")});
        // Found now, erased once the tool has ended: the cache's names follow from the path alone.
        if (self && answer.ok && m_copies && item->failStr() == kSuccess) {
            const std::vector<PersonalCopies::Copy> found = m_copies->thumbnailsOf(item->url());
            m_thumbnails.insert(m_thumbnails.end(), found.begin(), found.end());
        }
        if (self)
            doneErasing();
        return;
    }
    if (!m_pEraser->hasEnded()) {
        lookAhead(); // keep the tool busy while it works on this one
        return;
    }
    // The tool ended without answering (stopped, or it died): only the disk can tell.
    const std::unique_ptr<AnchoredPath> anchored = std::move(m_handed.front().anchored);
    m_handed.pop_front();
    m_deleteErrorArr.append(item);
    QPointer<RemoveFileAndFolder> self(this);
    if (anchored->isGone())
        markSucceeded(item);
    else
        markFailed(item, number,
                   QStringLiteral("was not erased: the overwrite tool ended before it came to it"),
                   {QStringLiteral("srm ended before it had erased "), QString()});
    if (self)
        doneErasing();
}

void RemoveFileAndFolder::awaitBatchEnd()
{
    m_awaitingBatchEnd = true;
    m_pEraser->finish();
}

bool RemoveFileAndFolder::ensureBatch(const QString &flag)
{
    if (m_pEraser && !m_pEraser->hasEnded())
        return true;
    releaseBatch();
    m_pEraser = std::make_unique<EraserBatch>(flag);
    m_batchEndNoted = false;
    connect(m_pEraser.get(), &EraserBatch::changed, this, &RemoveFileAndFolder::onBatchChanged);
    const QString program = Bundle::mainBundle().pathForResource(QStringLiteral("srm"), QString());
    if (m_pEraser->start(program))
        return true;
    m_batchEndNoted = true; // nothing ran, nothing to report beyond the item itself
    releaseBatch();
    return false;
}

void RemoveFileAndFolder::releaseBatch()
{
    if (!m_pEraser)
        return;
    m_pEraser->disconnect(this);
    EraserBatch::release(std::move(m_pEraser));
}

void RemoveFileAndFolder::onBatchChanged()
{
    if (!m_pEraser)
        return;
    if (m_pEraser->hasEnded())
        noteBatchEnd();
    if (m_finishing) {
        if (m_pEraser->hasEnded())
            finishRun();
        return;
    }
    if (m_awaitingBatchEnd) {
        if (!m_pEraser->hasEnded())
            return;
        m_awaitingBatchEnd = false;
        // Files handed ahead (past a folder whose removal is put off) still need its answers.
        if (m_handed.empty())
            releaseBatch();
        // After Stop, what the tool answered for still gets its result before the run ends.
        if (m_isCancel && m_handed.empty())
            finishRun();
        else
            runTaskWithPath();
        return;
    }
    if (!m_handed.empty() && m_handed.front().listIndex == m_idx)
        runTaskWithPath();
}

void RemoveFileAndFolder::noteBatchEnd()
{
    if (m_batchEndNoted)
        return;
    m_batchEndNoted = true;
    const int status = m_pEraser->exitStatus();
    if (status == 0 || m_isCancel)
        return;
    platform::log(QStringLiteral("srm ended with status %1").arg(status));
    bool allAnswered = m_pEraser->answeredCount() == m_pEraser->sentCount();
    for (qsizetype i = 0; allAnswered && i < m_pEraser->answeredCount(); ++i)
        allAnswered = m_pEraser->answer(i).ok;
    // Every file was answered as erased, yet the tool failed: its final sync of the folders did
    // not go through, so the run must not look clean.
    if (!allAnswered)
        return;
    m_runFailReason = QStringLiteral("the overwrite tool reported an error at its end (status %1): what it "
                                     "erased may not all have been written to the disk")
                          .arg(status);
    if (auto *d = delegate())
        d->haveFailEraser();
}

void RemoveFileAndFolder::settleThenRemoveFolder(const FileObjPtr &item, std::unique_ptr<AnchoredPath> anchored,
                                                const struct stat &folder)
{
    // Freed before its emptied version reached its home place, the folder's block would keep the
    // names of what was erased in it.
    const bool writesHome = m_journals->holdWouldWriteHome(anchored->folderFd(), folder);
    if (!writesHome && m_journals->holdFolder(anchored->folderFd(), anchored->leaf(), folder)) {
        removeFolder(item, *anchored);
        return;
    }
    // Writing the journal home takes tens of milliseconds: it happens beside the window, and the
    // run waits for it as it waits for the tool. Nothing else uses the journals meanwhile.
    m_settling = true;
    std::shared_ptr<AnchoredPath> path(std::move(anchored));
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, item, path, run = m_run] {
        watcher->deleteLater();
        if (run != m_run)
            return;
        m_settling = false;
        const QString reason = watcher->result();
        if (!reason.isEmpty())
            failItem(item, reason, {QString(), QStringLiteral(": ") + reason});
        else
            removeFolder(item, *path);
    });
    watcher->setFuture(QtConcurrent::run(
        [journals = m_journals, path, folder, writesHome, hook = m_settleHook]() -> QString {
            if (hook)
                hook();
            if (writesHome && journals->holdFolder(path->folderFd(), path->leaf(), folder))
                return {};
            std::string reason;
            if (!journals->settle(path->folderFd(), reason, &folder))
                return QString::fromStdString(reason.empty() ? std::string("cannot be settled") : reason);
            return {};
        }));
}

void RemoveFileAndFolder::removeFolder(const FileObjPtr &item, AnchoredPath &anchored)
{
    m_journals->touch(anchored.folderFd());
    if (anchored.removeEntry(true))
        succeedItem(item);
    else if (anchored.error() == ENOTEMPTY || anchored.error() == EEXIST)
        failItem(item, QStringLiteral("still holds entries; left in place"),
                 {QString(), QStringLiteral(" still holds entries; left in place")});
    else
        failItem(item, anchored.failureReason(),
                 {QString(), QStringLiteral(": ") + anchored.failureReason()});
}

bool RemoveFileAndFolder::putOffRemoval(const FileObjPtr &item, AnchoredPath &anchored, const struct stat &info)
{
    if (!m_putOff || !m_putOff->putOff(item, anchored.folderFd(), anchored.leaf(), info))
        return false;
    // Its result comes once it is gone, at the end of the run.
    m_deleteErrorArr.append(item);
    doneErasing();
    return true;
}

void RemoveFileAndFolder::removePutOffNow()
{
    // The tool removes the files it erased when it ends; the folders put off here hold them.
    if (m_pEraser && !m_pEraser->hasEnded()) {
        awaitBatchEnd();
        return;
    }
    m_settling = true;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, run = m_run] {
        watcher->deleteLater();
        if (run != m_run)
            return;
        m_settling = false;
        if (m_putOff)
            m_putOff->removedNow();
        runTaskWithPath();
    });
    watcher->setFuture(QtConcurrent::run([putOff = m_putOff] { putOff->removeNow(); }));
}

qsizetype RemoveFileAndFolder::numberInRun(const FileObjPtr &item)
{
    if (m_idx >= 0 && m_idx < m_allFilesArr.size() && m_allFilesArr.at(m_idx) == item)
        return m_idx + 1;
    // What was put off gets its result at the end of the run, in no order of its own.
    if (m_positions.isEmpty()) {
        m_positions.reserve(m_allFilesArr.size());
        for (qsizetype i = 0; i < m_allFilesArr.size(); ++i)
            m_positions.insert(m_allFilesArr.at(i).get(), i + 1);
    }
    return m_positions.value(item.get(), 0);
}

void RemoveFileAndFolder::logItem(const FileObjPtr &item, const LogLine &line, qsizetype number)
{
    const QString path = item->url();
    platform::log(line.before + LogNames::item(number > 0 ? number : numberInRun(item), path) +
                  LogNames::text(line.after, path));
}

void RemoveFileAndFolder::markFailed(const FileObjPtr &item, qsizetype number, const QString &reason,
                                     const LogLine &line)
{
    logItem(item, line, number);
    if (m_putOff)
        m_putOff->noteFailed(item->url());
    item->setFailStr(kFail);
    item->setFailReason(reason);
    if (auto *d = delegate())
        d->haveFailEraser();
}

void RemoveFileAndFolder::markSucceeded(const FileObjPtr &item)
{
    item->setFailStr(kSuccess);
    item->setFailReason({});
}

void RemoveFileAndFolder::failItem(const FileObjPtr &item, const QString &reason, const LogLine &line)
{
    m_deleteErrorArr.append(item);
    QPointer<RemoveFileAndFolder> self(this);
    markFailed(item, 0, reason, line);
    if (self)
        doneErasing();
}

void RemoveFileAndFolder::succeedItem(const FileObjPtr &item)
{
    markSucceeded(item);
    m_deleteErrorArr.append(item);
    doneErasing();
}

void RemoveFileAndFolder::doneErasing()
{
    ++m_idx;
    // After Stop, the items the tool answered or was working on still get their results; the
    // ones it never reached are left as they were.
    if (m_idx >= m_allFilesArr.size() || (m_isCancel && !skipToTouchedAfterStop())) {
        m_handed.clear();
        finishRun();
        return;
    }

    const float percent = float((qint64(m_idx) * 100) / m_allFilesArr.size());
    QPointer<RemoveFileAndFolder> self(this);
    if (auto *d = delegate())
        d->removeProgress(percent, m_allFilesArr.at(m_idx)->url());
    if (!self) // an owner may drop the worker while it shows progress
        return;
    announceCurrentItem();
    runTaskWithPath();
}

bool RemoveFileAndFolder::skipToTouchedAfterStop()
{
    if (m_handed.empty() || !m_pEraser || m_handed.front().batchIndex > m_pEraser->answeredCount())
        return false;
    m_idx = int(m_handed.front().listIndex);
    return true;
}

void RemoveFileAndFolder::finishRun()
{
    m_runPending = false;
    if (m_pEraser && !m_pEraser->hasEnded()) {
        // The tool syncs the folders it changed when its input ends; the run ends after it.
        m_finishing = true;
        m_pEraser->finish();
        if (m_isCancel)
            m_pEraser->terminate();
        return;
    }
    m_finishing = false;
    if (m_thumbnailsHanded && m_pEraser)
        judgeThumbnails();
    releaseBatch();
    // A step queued before Stop can come here again once the run's end is under way: that end,
    // with the results of what was put off, is the only one.
    if (!m_journals)
        return;
    // What the tool erased is erased after Stop as well: so are its thumbnails.
    if (!m_thumbnailsHanded && handThumbnails())
        return;
    // Only the file systems this run changed are synced; their journals are cleared once. That
    // can take a second on a large journal, so it runs beside the window, and the run ends (on
    // this thread) only once it is done. The work owns what it needs: it outlives this object.
    std::shared_ptr<srm::JournalScrub> journals(std::move(m_journals));
    std::shared_ptr<PutOffRemovals> putOff(std::move(m_putOff));
    const FileObjList done = m_deleteErrorArr;
    if (!journals || journals->untouched()) {
        QPointer<RemoveFileAndFolder> self(this);
        forgetErased(done);
        if (!self)
            return;
        if (auto *d = delegate())
            d->removeObjEnd(done);
        return;
    }
    // Not a child: the delegate may destroy this object from the end call the watcher makes.
    auto *watcher = new QFutureWatcher<void>;
    connect(watcher, &QFutureWatcher<void>::finished, watcher, &QObject::deleteLater);
    // Whether every file system went home as it should: a sync or fill that failed leaves the run
    // failed, whatever its items read.
    auto finished = std::make_shared<bool>(true);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, done, putOff, finished] {
        QPointer<RemoveFileAndFolder> self(this);
        if (!*finished)
            failRun(
                QStringLiteral("the end of the run reported an error: what it erased may not all have been "
                               "written to the disk, or names of erased items may stay in their folders"));
        if (!self)
            return;
        if (putOff)
            putOff->judge(
                [this, self](const FileObjPtr &item) {
                    if (self && !item->isDir())
                        logItem(item, {QStringLiteral("rm file sec "), QString()});
                    markSucceeded(item);
                },
                [this, self](const FileObjPtr &item, const QString &reason) {
                    if (self)
                        markFailed(item, 0, reason, {QString(), QStringLiteral(": ") + reason});
                });
        if (!self)
            return;
        forgetErased(done);
        if (auto *d = delegate())
            d->removeObjEnd(done);
    });
    watcher->setFuture(QtConcurrent::run([journals, finished, hook = m_flushHook] {
        if (hook)
            hook();
        if (journals) {
            journals->finish();
            *finished = !journals->failedBeyondItems();
        }
    }));
}

bool RemoveFileAndFolder::handThumbnails()
{
    m_thumbnailsHanded = true;
    if (m_thumbnails.empty())
        return false;
    // The method chosen for the run, as for a file on a disk that is not solid-state.
    if (!ensureBatch(eraserFlag(false, m_eraserTimes))) {
        failRun(
            QStringLiteral("the thumbnails of what was erased could not be erased: the overwrite tool did "
                           "not start"));
        return false;
    }
    std::vector<PersonalCopies::Copy> handed;
    for (const PersonalCopies::Copy &copy : m_thumbnails) {
        // The tool leaves their folders' journals to the run, as it does for the run's own files.
        const AnchoredPath anchored(copy.path);
        if (anchored.isOpen())
            m_journals->touch(anchored.folderFd());
        if (!m_pEraser->send(copy.path, copy.device, copy.inode, 1))
            break;
        handed.push_back(copy);
    }
    m_thumbnails = std::move(handed);
    m_finishing = true;
    m_pEraser->finish();
    return true;
}

void RemoveFileAndFolder::judgeThumbnails()
{
    int left = 0;
    QString reason;
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i) {
        const bool answered = qsizetype(i) < m_pEraser->answeredCount();
        if (answered && m_pEraser->answer(qsizetype(i)).ok)
            continue;
        ++left;
        if (reason.isEmpty())
            reason = answered ? EraseJudge::withoutPath(m_thumbnails[i].path,
                                                        m_pEraser->answer(qsizetype(i)).reason)
                              : QStringLiteral("the overwrite tool ended before it came to it");
        platform::log(QStringLiteral("A thumbnail of an erased file could not be erased: ") +
                      LogNames::text(reason, m_thumbnails[i].path));
    }
    if (left > 0)
        failRun(left == 1
                    ? QStringLiteral("a thumbnail of an erased file could not be erased (%1)").arg(reason)
                    : QStringLiteral("%1 thumbnails of erased files could not be erased (%2)")
                          .arg(left)
                          .arg(reason));
    m_thumbnails.clear();
}

void RemoveFileAndFolder::forgetErased(const FileObjList &done)
{
    if (!m_copies)
        return;
    QStringList erased;
    for (const FileObjPtr &item : done)
        if (item->failStr() == kSuccess)
            erased << item->url();
    if (!erased.isEmpty() && !m_copies->forgetRecentlyUsed(erased))
        failRun(QStringLiteral("the list of recently used files could not be rewritten without the erased "
                               "items, so it still names them"));
}

void RemoveFileAndFolder::failRun(const QString &reason)
{
    if (m_runFailReason.isEmpty())
        m_runFailReason = reason;
    if (auto *d = delegate())
        d->haveFailEraser();
}

void RemoveFileAndFolder::isCancel()
{
    m_isCancel = true;
    // The tool stays until its end arrives: that end is what closes the run.
    if (m_pEraser)
        m_pEraser->terminate();
}

int RemoveFileAndFolder::getEraserTimes() const
{
    const auto times =
        static_cast<std::int32_t>(UserDefaults::standard().integerForKey(QLatin1String(base::kEraseMethodKey)));
    return times < 1 ? 1 : times;
}

QString RemoveFileAndFolder::eraserFlag(bool isSSD, int eraserTimes)
{
    // Solid-state storage gains nothing from more passes than one.
    const base::EraseMethod &method =
        isSSD ? base::kEraseMethods[0] : base::eraseMethodForPassCount(eraserTimes);
    return QString::fromLatin1(method.toolFlags);
}

bool RemoveFileAndFolder::checkPermissions(const QString &path)
{
    AnchoredPath anchored(path);
    // Non-blocking, so a FIFO without a reader cannot hang the window; never through a link.
    const base::Descriptor fd = anchored.openForWriting();
    if (!fd.valid() && anchored.error() == EACCES)
        return anchored.makeOwnerWritable();
    return true;
}
