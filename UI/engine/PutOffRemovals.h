#pragma once

#include "FileObj.h"

#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace srm {
class JournalScrub;
}

// The erasure worker's own removals (empty files, links, emptied folders) on a file system that
// keeps removed names in its folders' blocks (XFS): each entry is renamed at random in its turn
// and removed only once the room it left is filled and written home, at the end of the run or
// when too many folders wait. Such an item gets its result then, once it is gone. A folder that
// keeps an item that failed in the run is never renamed: its removal is tried as it is, and fails.
// One per run, on the thread of the worker; what became of each removal is written by the thread
// that removes them (srm::JournalScrub), and read here only after that thread is done.
class PutOffRemovals
{
public:
    explicit PutOffRemovals(std::shared_ptr<srm::JournalScrub> journals);

    // Renames the entry leaf in folderFd (the item, examined as info) at random and puts its
    // removal off; false, with nothing changed, when it is to be removed now instead.
    bool putOff(const FileObjPtr &item, int folderFd, const char *leaf, const struct stat &info);
    // The item at path failed: none of the folders above it may be renamed on its way out.
    void noteFailed(const QString &path);
    // So many folders wait that what waits in them is to be removed before the next item.
    bool due() const { return m_due; }
    // Removes what waits, on the calling thread (it writes home first, which takes a while).
    void removeNow();
    // After removeNow(), on the worker's thread.
    void removedNow() { m_due = false; }
    // Once the run's file systems are finished: tells what became of each item put off, in the
    // order they came, with the reason (without the path) of one that stayed.
    void judge(const std::function<void(const FileObjPtr &item)> &gone,
               const std::function<void(const FileObjPtr &item, const QString &reason)> &stayed) const;

private:
    struct Entry
    {
        FileObjPtr item;
        std::string reason = "was never removed"; // empty once it is gone
    };

    std::shared_ptr<srm::JournalScrub> m_journals;
    // Shared with the outcome calls, which may come after this object is gone.
    std::shared_ptr<std::deque<Entry>> m_entries = std::make_shared<std::deque<Entry>>();
    QSet<QString> m_failedUnder; // paths without a trailing slash
    bool m_due = false;
};
