#pragma once

#include "FileObj.h"

#include <QString>

// What the failed-files log shows of an ended run: each chosen item still there, with why, and
// right after it every entry inside it that failed, each with the worker's reason. A chosen folder
// whose entries failed says how many were kept inside it, rather than only that it still holds
// entries, so the person looks below it for the causes. The window reads the rows as they are.
class RunFailures
{
public:
    // chosen: the run's chosen items with their marks, in the list's order; those marked
    // failedMark are listed. processed: what the worker handled, in its order, with its own results
    // ("Fail" for a failure). A chosen item that failed without a reason of its own gets one here.
    static FileObjList collect(const FileObjList &chosen, const QString &failedMark,
                               const FileObjList &processed, bool stopped);

    // The reason of a chosen folder that stays because of what failed inside it.
    static QString keptForEntries(qsizetype count);
    // The reasons of a chosen item that failed without one from the worker.
    static QString notReached();
    static QString stillThere();
};
