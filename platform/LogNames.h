#pragma once

#include <QString>
#include <QtGlobal>

// How a diagnostic line names the items a person chose or erased. Standard error of a program
// started from a desktop lands in the session log or the journal, a lasting copy of the very names
// the program was asked to remove: so a line names an item by its number in the run, unless the
// environment variable NULLWELL_LOG_NAMES=1 asks for names (debugging). Every line that could
// carry such a name asks here, and nowhere else; the window is where the person reads names.
class LogNames
{
public:
    static constexpr const char *kVariable = "NULLWELL_LOG_NAMES";

    // Whether lines may name items; read afresh each time, so it follows the environment.
    static bool allowed();
    // The item's path when names are allowed, else "item <number>".
    static QString item(qsizetype number, const QString &path);
    // The path when names are allowed, else a stand-in that names nothing.
    static QString path(const QString &path);
    // A text about an item that may quote it or a folder on its way (a reason the overwrite tool
    // gave, say): kept when names are allowed or when it holds no name the path is made of, else
    // replaced by a stand-in.
    static QString text(const QString &text, const QString &path);
};
