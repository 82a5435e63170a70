#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace srm::fs {

struct FileSystemType;

// What an erasure must do on one family of file systems, and what it cannot reach there. One
// object per family, chosen once per file system from its type (FileSystemTable); the tool asks it
// before the first byte of a file is written, and the run's bookkeeping (JournalScrub) asks it what
// to do with freed entries, held objects and the journal when the run ends.
//
// This base is the plain family: what is overwritten in place stays overwritten, nothing keeps
// copies elsewhere, and a sync makes every change durable.
class FileSystemFamily
{
public:
    // A file about to be overwritten, as the tool examined it.
    struct File
    {
        int fd = -1;     // opened for reading where that could be done, else a path-only descriptor
        long flags = -1; // its attribute flags (FS_IOC_GETFLAGS); -1 when unknown
        mode_t mode = 0;
    };

    // What writing a journal or log home came to.
    enum class Home {
        Done,        // written home (and cleared, when asked)
        Cleared,     // synced, and every old record of the journal or log written over
        NoJournal,   // synced; there is nothing else to write home
        Unsupported, // synced, but copies may stay in the journal or log
        Failed,      // errno says why
    };

    FileSystemFamily() = default;
    virtual ~FileSystemFamily() = default;
    FileSystemFamily(const FileSystemFamily &) = delete;
    FileSystemFamily &operator=(const FileSystemFamily &) = delete;

    // Why nothing on a file system of this type may be written or removed, or empty.
    virtual std::string untouchable(const FileSystemType &type) const;
    // Why nothing on fd's file system may be written or removed by this process, where only the
    // file system at hand can tell (its log cannot be followed, its device cannot be read, an
    // administrator's right is missing), or empty. fd may be a path-only descriptor.
    virtual std::string unreachable(int fd) const;
    // The family that decides for fd's file system, where one type stands for many (FUSE: its
    // driver decides); this one elsewhere.
    virtual const FileSystemFamily &resolved(int fd) const;
    // Why overwriting the file in place would leave something of it on the device (and what), or
    // empty. Data shared with another file is refused whatever the family.
    std::string refusal(const File &file) const;

    // Whether an object of this mode, about to lose its last name, must stay allocated until the
    // journal has been written home: freed earlier, its blocks would keep their old bytes. A family
    // that holds objects writes home on request or puts removals off: that is how a long run lets
    // them go before the end.
    virtual bool holdsUntilHome(mode_t mode) const;
    // Whether the journal can be written home on request while the run goes on.
    virtual bool writesHomeOnRequest() const;
    // Whether removals wait for the end of the run (or a batch of them), after the room their
    // names leave in their folders has been filled and written home.
    virtual bool putsRemovalsOff() const;
    // Where removals are put off: whether the room is filled after the entries went rather than
    // before (they are not renamed first: where a rename writes a new entry and leaves the old one
    // behind, as on FAT, it only leaves more to fill). A folder is filled before it goes itself.
    virtual bool fillsAfterRemoval() const;
    // Fills the room the removed entries of the folder left with throwaway entries, whose names
    // go to throwaways (removed by the caller once the folder is home). False, errno set, when the
    // room could not be filled (the names may stay).
    virtual bool fillFreedEntries(int folderFd, std::vector<std::string> &throwaways) const;
    // Why what the fill was to cover may stay after it failed with error.
    virtual std::string notFilled(int error) const;
    // Writes the filled folders home before the removals put off go.
    virtual Home writeFilledHome(int fd) const;
    // Why what the fill covered may stay after writeFilledHome failed with error.
    virtual std::string notWrittenHome(int error) const;
    // The end of a run, or a settle: the journal of fd's file system written home and, with
    // clear, cleared; everything synced.
    virtual Home writeJournalHome(int fd, bool clear) const;
    // What may stay where writeJournalHome answered Unsupported.
    virtual std::string whatMayStay() const;
    // Makes every change on fd's file system durable.
    virtual bool sync(int fd) const;
    // Whether one syncWritten() forces to the disk what was written to many files, as a data sync
    // of each would: then the passes of small files share their syncs. Not where a sync of the file
    // system leaves data in a daemon's hands (FUSE) or the disk's cache unflushed (FAT): there each
    // file is synced by itself.
    virtual bool syncsWrittenTogether() const;
    // Forces to the disk every byte written to the files of fd's file system. fd is one of those
    // files, opened before they were written, so that a write-back error since then is told.
    virtual bool syncWritten(int fd) const;

protected:
    // The family's own reason to refuse the file, before the check that holds for every family.
    virtual std::string keptElsewhere(const File &file) const;
};

} // namespace srm::fs
