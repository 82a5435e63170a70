#pragma once

#include "fs/FileSystemFamily.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace srm {

// The bookkeeping of one run across the file systems it touches: which ones it changed (and which
// folders there since their journal last went home), the objects held until then, the removals
// put off, what was said once. What each file system needs is its family's to say
// (fs/FileSystemFamily, chosen once per file system from fs/FileSystemTable): whether an object
// about to lose its last name is held until the journal is home (ext4: a block freed earlier keeps
// its old bytes in place), whether removals wait for the end of the run after the room their names
// leave has been filled (XFS), how the journal or log is written home and cleared. Once a run
// ends, each touched file system is written home and cleared once, and what was held is let go.
// Plain C++: the overwrite tool and the erasure worker both use it.
class JournalScrub
{
public:
    // Where the lines about what could not be done go; by default the error stream.
    using Report = std::function<void(const std::string &line)>;
    explicit JournalScrub(Report report = {});
    ~JournalScrub();
    JournalScrub(const JournalScrub &) = delete;
    JournalScrub &operator=(const JournalScrub &) = delete;

    // The run changes the folder (or file) fd, and the file system it lies on.
    void touch(int fd);
    // The same, when the caller has just examined fd's device and inode.
    void touch(int fd, dev_t device, ino_t inode);
    // Writes everything the journal of fd's file system holds to its home place, when something
    // was touched there since the last time (with only, when that very folder was). False, with
    // the reason, only on a write error.
    bool settle(int fd, std::string &reason, const struct stat *only = nullptr);
    // Keeps the object fd (about to lose its last name) allocated until its file system's journal
    // has been written home; false when it cannot be kept (then settle() before the removal). The
    // attributes named are removed from it then, once their overwritten values are home.
    bool holdUntilHome(int fd, std::vector<std::string> attributes = {});
    // The same for the folder name in parentFd, when it is still the one examined as expected and
    // something in it was touched since the journal was last written home.
    bool holdFolder(int parentFd, const char *name, const struct stat &expected);
    // Whether holding that folder would write the journal home first (it would fill the held
    // list), which can take a while: a caller with a window to serve does it on another thread.
    bool holdWouldWriteHome(int parentFd, const struct stat &expected);
    // Where the file system puts removals off, when allowed: the entry name in folderFd (already
    // renamed at random) is removed by finish(), after the room it leaves has been filled and the
    // folder written home. False: remove it now.
    // folderDevice is folderFd's device, as the caller examined it.
    bool deferRemoval(int folderFd, dev_t folderDevice, const std::string &name);
    // The same for the folder name in parentFd (identity folder): it is renamed at random now and
    // removed after what was put off in it. False: remove it now.
    bool deferFolderRemoval(int parentFd, const std::string &name, ino_t folder);
    // What became of a removal put off by deferEntryRemoval: an empty reason when the entry is gone
    // under both its names, otherwise why not (the entry then has its own name back where it could).
    // Called on the thread that removes what was put off.
    using Done = std::function<void(const std::string &reason)>;
    // The same for any entry (file, link, folder) name in parentFd that is still the one examined
    // (expected): renamed at random now, removed (after what was put off before it) when the run
    // ends or when asked to, and done told the outcome. False, with nothing changed: remove it now.
    bool deferEntryRemoval(int parentFd, const std::string &name, const struct stat &expected, Done done);
    // Whether removals may be put off to the end of the run. Where whoever puts them off must
    // order them with removals made elsewhere (the worker, after its tool's), onlyWhenAsked keeps
    // them until finish() or removeDeferredNow(), however many pile up: see wantsRemovalsNow().
    void setRemovalsDeferred(bool deferred, bool onlyWhenAsked = false)
    {
        m_deferRemovals = deferred;
        m_removeOnlyWhenAsked = onlyWhenAsked;
    }
    // Whether so many folders are kept open for put-off removals that they should be done now.
    bool wantsRemovalsNow() const;
    // Writes home and removes what was put off on every file system, as finish() does, without
    // ending the run. False when a removal failed.
    bool removeDeferredNow();
    // Whether fd's file system is one where removals are put off: a folder there can be removed
    // only once the run that erased its files has ended.
    static bool putsRemovalsOff(int fd);
    // Tests: every file system is taken for XFS without its freeze, so that the put-off removals can
    // be tried on any file system and without an administrator.
    static void setRemovalsPutOffEverywhere(bool everywhere) { s_putOffEverywhere = everywhere; }
    // The end of a run: every touched file system synced, its journal written home and, with
    // clearJournals, cleared; then none of them is held any longer. False when a file system could
    // not be synced.
    bool finish(bool clearJournals = true);

    // Whether something failed that no removal's own outcome (Done) tells: a sync, a folder that
    // could not be filled or written home. Kept past finish().
    bool failedBeyondItems() const { return m_failedBeyondItems; }

    // Whether the run has touched no file system yet, so finish() has nothing to do.
    bool untouched() const { return m_fileSystems.empty(); }

    // How many times a journal was written home, and cleared, since this object was made.
    int checkpoints() const { return m_checkpoints; }
    int clearings() const { return m_clearings; }

private:
    struct FileSystem
    {
        int fd = -1;
        const fs::FileSystemFamily *family = nullptr;
        bool touchedSinceSettle = false;
        std::set<ino_t> touchedFolders;                             // since the last settle
        std::vector<std::pair<int, std::vector<std::string>>> held; // with the attributes to remove
        bool warned = false;
        // Where removals are put off: the folders whose entries were renamed or put off, open, and
        // what waits in them.
        std::map<ino_t, int> folders;
        struct Removal
        {
            ino_t folder;
            std::string name;
            bool isFolder;
            std::string original; // the name it had before it was renamed, when known
            Done done;
            // The entry itself: another one may take either name meanwhile (an entry put off
            // beside it may draw the freed name as its random one).
            dev_t device = 0;
            ino_t inode = 0;
        };
        std::vector<Removal> removals;
        // The names those entries had, by folder: none is drawn as another's random name.
        std::set<std::pair<ino_t, std::string>> freedNames;
        bool wentHomeOnce = false; // the filled folders were written home during the run
    };

    FileSystem *fileSystemOf(int fd);
    // The same for fd of the device given, examined only when it is a file system not met before.
    FileSystem *fileSystemOf(int fd, dev_t device);
    // The family of fd's file system, or what tests take every file system for.
    static const fs::FileSystemFamily &familyFor(int fd);
    static void releaseHeld(FileSystem &fileSystem);
    static void release(FileSystem &fileSystem);
    bool keepFolder(FileSystem &fileSystem, int folderFd, ino_t &inode);
    // Renames name in parentFd at random and puts its removal off; false when it cannot be put off
    // (or, with mustRename, renamed).
    bool putOff(int parentFd, const std::string &name, const struct stat &expected, bool mustRename, Done done);
    // Removes one put-off entry and gives it its own name back when it stays: empty when it is gone,
    // else why not.
    std::string removePutOff(FileSystem &fileSystem, const FileSystem::Removal &removal);
    // Fills the folders, writes them home, lets the held objects go and removes what was put off
    // (where the family fills after removal: removes, fills each folder before it goes and then the
    // ones that stay, writes them home), and tells each removal its outcome.
    bool writeHomeAndRemove(FileSystem &fileSystem);
    // The journal written home (and cleared), counted when it was.
    fs::FileSystemFamily::Home writeJournalHome(FileSystem &fileSystem, bool clear);
    void say(const std::string &line);

    std::map<dev_t, FileSystem> m_fileSystems;
    Report m_report;
    int m_checkpoints = 0;
    int m_clearings = 0;
    bool m_deferRemovals = false;
    bool m_removeOnlyWhenAsked = false;
    bool m_removalFailed = false;
    bool m_failedBeyondItems = false;
    static inline bool s_putOffEverywhere = false;
};

} // namespace srm
