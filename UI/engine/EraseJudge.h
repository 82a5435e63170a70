#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

// Decides what becomes of one item of a work list from what was examined of it, and asks the disk
// nothing itself. Every road that can reach the overwrite tool asks here: the item whose turn it
// is, and each file handed to the tool ahead of its turn. A refusal added here therefore holds on
// both, and what the examination gathered is all a decision may rest on.
class EraseJudge
{
public:
    // What the work list says of the item.
    struct Listing
    {
        QString path;
        bool isDir = false; // listed as a folder
        QString refusal;    // why it was refused when the list was made (its path first), or empty
    };

    // What was examined of the item, through the folder that holds it (no link followed).
    struct Facts
    {
        // How opening the entry for writing went, once it was tried.
        enum class Write {
            Untried,
            Opened,
            Denied,  // permission denied: its mode must change before the tool can write it
            Refused, // for another reason (a mark the tool clears itself, say)
        };

        bool reached = false;  // its folder was walked to from "/"
        bool examined = false; // and the entry itself examined there
        int examineError = 0;  // why not, as an error number
        QString unexamined;    // why not, in words, without the path
        struct stat entry
        {
        }; // the entry itself: identity, type, size, link count
        bool isRootFolder = false;
        QString systemFileSystem; // why nothing may be written where it lies, or empty
        QString notRemovable;     // why it cannot be taken out of its folder, or empty
        Write write = Write::Untried;
        // How many of the file's names the run chose from its place on, itself included.
        quint64 chosenNames = 1;
    };

    // Where the item stands when it is judged.
    enum class Position {
        InTurn, // its turn: it gets its result now
        Ahead,  // examined while the tool works on an earlier file; it gets its result in its turn
    };

    enum class Action {
        Refuse,       // left untouched, and fails with the reason
        RemoveEntry,  // nothing of its own to overwrite (empty file, link, special file): removed
        RemoveFolder, // a folder whose items came before it: removed once it is empty
        HandToTool,   // overwritten and removed by the tool, which is told its identity and names
        ProbeWrite,   // nothing else stands in the way: open it for writing and judge again
        PassOver,     // ahead of its turn: nothing for the tool, and what lies beyond may go on
        NotYet,       // ahead of its turn: it waits for its turn, and so does all beyond it
    };

    // Which rule refused an item.
    enum class Ground {
        None,
        Listing,
        Unexamined,
        SystemFileSystem,
        FolderListedAsFile,
        NoLongerAFolder,
        RootFolder,
        NotRemovable,
    };

    struct Decision
    {
        Action action = Action::NotYet;
        Ground ground = Ground::None;
        QString reason; // of a refusal, in plain words, without the path
        // The entry as examined: what the tool, or a removal, is to find there and nothing else.
        struct stat entry
        {
        };
        quint64 names = 1; // HandToTool: the names of the file the run chose from here on
        // HandToTool: its mode becomes owner read and write first (a change, so never ahead).
        bool makeOwnerWritable = false;
    };

    static Decision decide(const Listing &item, const Facts &facts, Position position);
    // A reason that begins with the item's path, as recorded with the list or given by the tool,
    // without it: the person reads it beside the name.
    static QString withoutPath(const QString &path, const QString &text);

private:
    static Decision inTurn(const Listing &item, const Facts &facts);
};
