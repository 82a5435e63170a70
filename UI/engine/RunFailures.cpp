/*
 * Builds the rows of the failed-files log: each chosen item marked failed, followed by the entries
 * the worker marked "Fail" under its path, giving the item a reason when it has none or when
 * failures inside a folder explain why it stays.
 */
#include "RunFailures.h"

namespace {

const QString kWorkerFail = QStringLiteral("Fail");

bool liesInside(const QString &path, const QString &folder)
{
    // Adding a slash makes this a strict descent test: with folder /a, the path /a/b lies inside,
    // but /ab and /a/ itself do not.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.size() > prefix.size() && path.startsWith(prefix);
}

} // namespace

QString RunFailures::keptForEntries(qsizetype count)
{
    return count == 1
               ? QStringLiteral("was kept, as 1 item inside it could not be erased (listed below it)")
               : QStringLiteral("was kept, as %1 items inside it could not be erased (listed below it)")
                     .arg(count);
}

QString RunFailures::notReached()
{
    return QStringLiteral("was not erased: the run was stopped before it came to it");
}

QString RunFailures::stillThere()
{
    return QStringLiteral("is still there after the run");
}

FileObjList RunFailures::collect(const FileObjList &chosen, const QString &failedMark,
                                 const FileObjList &processed, bool stopped)
{
    FileObjList rows;
    for (const FileObjPtr &item : chosen) {
        if (item->failStr() != failedMark)
            continue;
        FileObjList inside;
        // Only a real folder gathers entries; a link to a folder is treated as a plain item.
        if (item->isDir() && !item->isSymbolicLink()) {
            for (const FileObjPtr &entry : processed) {
                if (entry != item && entry->failStr() == kWorkerFail && liesInside(entry->url(), item->url()))
                    inside.append(entry);
            }
        }
        // Failures inside replace any reason the folder already had; otherwise a reasonless item
        // that a stopped run never handled was not reached, and any other one is still there.
        if (!inside.isEmpty())
            item->setFailReason(keptForEntries(inside.size()));
        else if (item->failReason().isEmpty())
            item->setFailReason(stopped && !processed.contains(item) ? notReached() : stillThere());
        rows.append(item);
        rows.append(inside);
    }
    return rows;
}
