#include "EraseRun.h"

#include "AnchoredPath.h"
#include "DoDataBase.h"
#include "FileListModel.h"
#include "Panels.h"
#include "RemoveFileAndFolder.h"
#include "RunFailures.h"
#include "ShredProgressWindowController.h"
#include "WorkListBuilder.h"
#include "platform/InvokingUser.h"
#include "platform/Log.h"
#include "platform/LogNames.h"

#include <QHash>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <unistd.h>

const QString EraseRun::kErasedMark = QStringLiteral("Erased");
const QString EraseRun::kFailedMark = QStringLiteral("Failed");

EraseRun::EraseRun(FileListModel *list, QWidget *noticeParent, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_noticeParent(noticeParent)
{
}

EraseRun::~EraseRun()
{
    // The worker must not report to a run that is going away.
    if (m_removeFileAndFolder)
        m_removeFileAndFolder->setDelegate(static_cast<RemoveFileAndFolderDelegate *>(nullptr));
    if (m_expansion) {
        m_expansion->disconnect(this);
        m_expansion->wait();
        delete m_expansion;
    }
    // The window may still be winding down its loop; it goes once that has ended.
    if (m_shredProgessWC) {
        m_shredProgessWC->setDelegate(nullptr);
        m_shredProgessWC.release()->deleteLater();
    }
}

void EraseRun::openProgressWindow()
{
    m_shredProgessWC = std::make_unique<ShredProgressWindowController>();
    m_shredProgessWC->setDelegate(this);
    m_shredProgessWC->runModal();
}

void EraseRun::doDeleteButtonClick()
{
    // One start per run: the confirmation pane is gone once "Erase Now" was pressed.
    if (m_started)
        return;
    m_started = true;
    // Listing a large tree takes a while: it runs on its own thread while the progress window
    // stays responsive, and the erasing starts here once the list is complete.
    const FileObjList chosen = m_list->selectedItems();
    // In the history before anything is touched, so that the run is there whatever ends it.
    m_history = DoDataBase::returnDoDataBase()->startRun(chosen, kFailedMark);
    auto workList = std::make_shared<FileObjList>();
    m_expansion = QThread::create([chosen, workList] { *workList = WorkListBuilder().build(chosen); });
    connect(m_expansion, &QThread::finished, this, [this, workList] {
        m_expansion->deleteLater();
        m_expansion = nullptr;
        startWorker(m_isCancel ? FileObjList() : *workList);
    });
    m_expansion->start();
}

FileObjList EraseRun::workListForSelection() const
{
    return WorkListBuilder().build(m_list->selectedItems());
}

void EraseRun::eumeAllArrWithFileObj(const FileObjPtr &folder, FileObjList &workList) const
{
    WorkListBuilder().expandFolder(folder, workList);
}

void EraseRun::startWorker(const FileObjList &workList)
{
    m_workList = workList;
    m_removeFileAndFolder = std::make_unique<RemoveFileAndFolder>();
    m_removeFileAndFolder->setDelegate(this);
    // The person who asked for the erase (through pkexec), or whoever runs the program: their
    // thumbnails and recently-used entries of what is erased go with it.
    std::optional<InvokingUser> person = InvokingUser::find();
    if (!person)
        person = InvokingUser::forUid(::geteuid());
    m_removeFileAndFolder->setPerson(std::move(person));
    m_removeFileAndFolder->benginToTraskWithArr(workList);
}

void EraseRun::cancelShred()
{
    m_isCancel = true;
    if (m_removeFileAndFolder)
        m_removeFileAndFolder->isCancel();
}

void EraseRun::viewLog()
{
    Q_EMIT historyRequested();
}

void EraseRun::haveFailEraser()
{
    m_isFailedEraser = true;
}

void EraseRun::removeObjEnd(const FileObjList &deleteErrorArr)
{
    // Where each item inside a chosen folder failed, and why: the failed-files log shows them.
    m_processed = deleteErrorArr;
    showEndShred();
}

void EraseRun::showEndShred()
{
    // The marks come first: the list changes only once the progress window shows how the run ended.
    const FileObjList remaining = markResults();
    platform::log(QStringLiteral("---------3------------"));
    platform::log(QStringLiteral("---------4------------"));
    for (qsizetype i = 0; i < m_list->items().size(); ++i)
        platform::log(QStringLiteral("---------5------------"));
    record();
    m_list->items() = remaining;
    Q_EMIT ended();
}

void EraseRun::removeProgress(float percent, const QString &path)
{
    // Small files go by thousands a second: the label takes the newest path when the screen can
    // show it, rather than being elided and drawn for every file.
    {
        const std::lock_guard<std::mutex> lock(m_progressMutex);
        m_reportedPercent = int(std::trunc(percent));
        m_reportedPath = path;
        if (m_progressPosted)
            return;
        m_progressPosted = true;
    }
    QMetaObject::invokeMethod(this, [this] { showReportedProgress(); }, Qt::QueuedConnection);
}

void EraseRun::showReportedProgress()
{
    constexpr qint64 kFrameMs = 16;
    if (m_progressShown.isValid() && m_progressShown.elapsed() < kFrameMs) {
        QTimer::singleShot(kFrameMs - m_progressShown.elapsed(), this, [this] { showReportedProgress(); });
        return;
    }
    int percent = 0;
    QString path;
    {
        const std::lock_guard<std::mutex> lock(m_progressMutex);
        percent = m_reportedPercent;
        path = m_reportedPath;
        m_progressPosted = false;
    }
    m_progressShown.start();
    if (m_shredProgessWC)
        m_shredProgessWC->changeProgressValue(percent, path);
}

FileObjList EraseRun::markResults()
{
    platform::log(QStringLiteral("---------0------------"));
    // The marks come from what is left on disk, so they are taken first: an item the tool left
    // behind must not end on the success pane even when the tool reported nothing.
    FileObjList remaining;
    m_marked.clear();
    bool anyLeft = false;
    for (const FileObjPtr &item : m_list->items()) {
        if (!item->isSelect()) {
            remaining.append(item);
            continue;
        }
        // Judged as the worker judges its own removals: a path that cannot be walked without
        // following a link, or cannot even be named, is not known to be gone.
        const bool stillThere = !AnchoredPath::isGone(item->url());
        item->setFailStr(stillThere ? kFailedMark : kErasedMark);
        anyLeft = anyLeft || stillThere;
        m_marked.append(item);
    }
    if (m_shredProgessWC) {
        if (m_isFailedEraser || m_isCancel || anyLeft) {
            if (m_isCancel)
                m_shredProgessWC->failedNodeLable()->setText(tr("The operation was canceled by the user."));
            else if (!anyLeft && m_removeFileAndFolder && !m_removeFileAndFolder->runFailReason().isEmpty())
                // No item to list: the pane itself says what went wrong.
                m_shredProgessWC->failedNodeLable()->setText(
                    tr("Every item is gone, but %1.").arg(m_removeFileAndFolder->runFailReason()));
            m_shredProgessWC->showFailView();
        } else {
            platform::log(QStringLiteral("---------1------------"));
            m_shredProgessWC->showSeccView();
        }
    }
    platform::log(QStringLiteral("---------2------------"));
    return remaining;
}

void EraseRun::record()
{
    m_deleteErrorArr.append(m_marked);
    m_failedItems = RunFailures::collect(m_marked, kFailedMark, m_processed, m_isCancel);
    m_marked.clear();
    m_processed.clear();
    // Numbered as the worker numbers them in its lines: by their place in the work list (0 for an
    // item a run stopped while listing never reached).
    QHash<const FileObj *, qsizetype> numbers;
    for (const FileObjPtr &item : m_deleteErrorArr)
        numbers.insert(item.get(), 0);
    for (qsizetype i = 0; i < m_workList.size(); ++i) {
        if (const auto found = numbers.find(m_workList.at(i).get()); found != numbers.end())
            *found = i + 1;
    }
    QStringList results;
    for (const FileObjPtr &item : m_deleteErrorArr)
        results.append(LogNames::item(numbers.value(item.get()), item->url()) + QStringLiteral(" = ") +
                       item->failStr());
    platform::log(QStringLiteral("----(%1)").arg(results.join(QStringLiteral(", "))));
    // The items recorded at the start are the ones just marked: their rows take the marks.
    if (!m_started)
        m_history.items = m_deleteErrorArr;
    if (!DoDataBase::returnDoDataBase()->completeRun(m_history))
        tellRunNotRecorded(m_noticeParent);
    m_history = DoDataBase::StartedRun();
}

void EraseRun::tellRunNotRecorded(QWidget *parent)
{
    // Otherwise the person would look for the run in the history and believe it is there.
    Panels::shared().runAlert(parent, tr("This run could not be recorded in the history."),
                              tr("The history could not be written; the log says why."),
                              Panels::AlertStyle::Warning);
}
