#pragma once

#include "DoDataBase.h"
#include "FileObj.h"
#include "RemoveFileAndFolder.h"
#include "ShredProgressWindowControllerDelegate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <mutex>

class FileListModel;
class QThread;
class QWidget;
class ShredProgressWindowController;

// One erase of the file list's ticked items, from the erase button to the marks: the modal
// progress window, the listing of the chosen folders, the worker, the progress shown, and at the
// end each item's mark ("Erased" only when it is gone from the disk), the items taken out of the
// list and the run's place in the history. The window and the worker report here, and nowhere
// else; the opener hears only that the run has ended and that the person asked for the history.
//
// The run is in the history from the moment it starts, its items marked "Failed" until it ends:
// a run cut short (the program killed, a crash) is still there, and claims nothing it did not do.
class EraseRun : public QObject,
                 public ShredProgressWindowControllerDelegate,
                 public RemoveFileAndFolderDelegate
{
    Q_OBJECT

public:
    // The marks of a run's items.
    static const QString kErasedMark;
    static const QString kFailedMark;

    // The notice that a run is not in the history goes above noticeParent.
    EraseRun(FileListModel *list, QWidget *noticeParent, QObject *parent = nullptr);
    ~EraseRun() override;

    // Opens the progress window (modal) on its confirmation pane; returns when its loop ends.
    void openProgressWindow();

    // ---- The progress window's reports ----
    // "Erase Now": records the run as started, lists what the chosen items hold off the main
    // thread, then starts the worker on it.
    void doDeleteButtonClick() override;
    void cancelShred() override;
    // The window has closed; the opener shows the history.
    void viewLog() override;

    // ---- The worker's reports ----
    // May come from any thread.
    void removeProgress(float percent, const QString &path) override;
    void haveFailEraser() override;
    void removeObjEnd(const FileObjList &deleteErrorArr) override;
    // Shows how the run ended, marks and records its items and takes them out of the list.
    void showEndShred();

    // The work list a run hands to the worker for the list's current choice.
    FileObjList workListForSelection() const;
    void eumeAllArrWithFileObj(const FileObjPtr &folder, FileObjList &workList) const;

    // The run's items with their marks, once it has ended.
    const FileObjList &deleteErrorArr() const { return m_deleteErrorArr; }
    // What the failed-files log shows once the run has ended: each chosen item that failed, with
    // its reason, followed by what failed inside it.
    const FileObjList &failedItems() const { return m_failedItems; }
    void clearResults()
    {
        m_deleteErrorArr.clear();
        m_failedItems.clear();
    }
    bool isCancelled() const { return m_isCancel; }
    bool isFailedEraser() const { return m_isFailedEraser; }
    ShredProgressWindowController *progressWindow() const { return m_shredProgessWC.get(); }
    RemoveFileAndFolder *worker() const { return m_removeFileAndFolder.get(); }

    // A notice that the run just ended is not in the history.
    static void tellRunNotRecorded(QWidget *parent);

Q_SIGNALS:
    // The run's items have left the list with their marks.
    void ended();
    // The person asked for the history from a result pane.
    void historyRequested();

private:
    void startWorker(const FileObjList &workList);
    // The newest progress the worker reported is shown at most once a frame.
    void showReportedProgress();
    // Marks every ticked item by what is left on disk and shows the run's end in the progress
    // window; returns the items that were not part of the run.
    FileObjList markResults();
    // Completes the run in the history with the marks.
    void record();

    FileListModel *m_list;
    QPointer<QWidget> m_noticeParent;
    std::unique_ptr<ShredProgressWindowController> m_shredProgessWC;
    std::unique_ptr<RemoveFileAndFolder> m_removeFileAndFolder;
    // Lists the selected folders for a run that has been confirmed.
    QThread *m_expansion = nullptr;
    bool m_started = false;
    DoDataBase::StartedRun m_history;
    FileObjList m_marked;
    FileObjList m_deleteErrorArr;
    FileObjList m_workList;
    FileObjList m_processed; // the worker's, from its end call to the marks
    FileObjList m_failedItems;
    bool m_isCancel = false;
    bool m_isFailedEraser = false;

    std::mutex m_progressMutex;
    int m_reportedPercent = 0;
    QString m_reportedPath;
    bool m_progressPosted = false;
    QElapsedTimer m_progressShown;
};
