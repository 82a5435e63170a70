/*
 * Gathers the worker's removals that are to wait. Each goes to the journal scrub with a callback
 * that writes its outcome into a shared list, and judge() later reads that list to report each
 * item as gone or stayed. A folder above a failed item is not put off, so its removal is tried
 * directly.
 */
#include "PutOffRemovals.h"

#include "JournalScrub.h"

#include <utility>

namespace {

QString withoutTrailingSlashes(QString path)
{
    // Keeps a lone "/" whole: "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

PutOffRemovals::PutOffRemovals(std::shared_ptr<srm::JournalScrub> journals) : m_journals(std::move(journals))
{
    // The worker orders these after its tool's removals itself (the tool removes what it erased
    // when it ends), so they wait until asked, however many pile up: see due().
    m_journals->setRemovalsDeferred(true, true);
}

bool PutOffRemovals::putOff(const FileObjPtr &item, int folderFd, const char *leaf, const struct stat &info)
{
    if (!srm::JournalScrub::putsRemovalsOff(folderFd))
        return false;
    if (S_ISDIR(info.st_mode) && m_failedUnder.contains(withoutTrailingSlashes(item->url())))
        return false;
    m_entries->push_back(Entry{item});
    // Captures the shared list and a slot index rather than this, so an outcome arriving later
    // still has somewhere to land.
    srm::JournalScrub::Done done = [entries = m_entries, index = m_entries->size() - 1](
                                       const std::string &reason) { (*entries)[index].reason = reason; };
    if (!m_journals->deferEntryRemoval(folderFd, leaf, info, std::move(done))) {
        // No callback will come, so the slot goes and later indexes stay right.
        m_entries->pop_back();
        return false;
    }
    m_due = m_journals->wantsRemovalsNow();
    return true;
}

void PutOffRemovals::noteFailed(const QString &path)
{
    // "/a/b/c" adds "/a/b", then "/a"; the root is never added.
    for (QString above = path; above.lastIndexOf(QLatin1Char('/')) > 0;) {
        above.truncate(above.lastIndexOf(QLatin1Char('/')));
        m_failedUnder.insert(above);
    }
}

void PutOffRemovals::removeNow()
{
    m_journals->removeDeferredNow();
}

void PutOffRemovals::judge(const std::function<void(const FileObjPtr &)> &gone,
                           const std::function<void(const FileObjPtr &, const QString &)> &stayed) const
{
    for (const Entry &entry : *m_entries) {
        // An empty reason means gone; a callback that never ran leaves the default reason.
        if (entry.reason.empty())
            gone(entry.item);
        else
            stayed(entry.item, QString::fromStdString(entry.reason));
    }
}
