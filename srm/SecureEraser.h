#pragma once

#include "FileIdentity.h"
#include "JournalScrub.h"
#include "KernelHeld.h"
#include "MountTypes.h"
#include "OpenedFile.h"
#include "PassBatch.h"
#include "PassWriter.h"
#include "PathResolver.h"
#include "SrmOptions.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace srm {

namespace fs {
struct FileSystemType;
}

// Erases the paths it is given: a file is overwritten with every pass, renamed, truncated and
// removed; a link is removed, never followed; with -r a folder is erased contents first. Nothing
// beyond what was named is touched: no link is followed on the way to a path or inside a folder,
// "/" is refused in every spelling, and no other file system (nor another mount of the same one)
// is entered. A file with names that were not chosen is left alone (overwriting it would destroy
// what those names show), and so is a file on a system file system or on storage that would keep
// its old data. Immutable and append-only marks are cleared only on the file about to be
// overwritten, once every check has passed, and put back when its erase fails. A file that could
// not be removed afterwards is not overwritten either (srm::removal), and the entry removed is the
// one whose file was written, never one put in its place meanwhile. With batching, the passes of
// small files are written to many files at a time (PassBatch): every check is still made file by
// file as each is opened, and no byte of a file's next pass is written before its last pass is on
// the disk. Asked to stop, it stops between two pieces of a pass or two entries of a tree, and
// leaves the files it was writing under their own names. Every failure is one line on the error
// stream.
class SecureEraser
{
public:
    // out takes the -v lines; null drops them.
    explicit SecureEraser(const SrmOptions &options, std::FILE *out = stdout, std::FILE *err = stderr);
    ~SecureEraser();

    // What the caller examined of a file it lists: the erase goes ahead only while the path still
    // leads to that regular file. names counts the names of the file that were chosen, this one
    // included; a file with more names than that is left alone.
    struct Listed
    {
        dev_t device = 0;
        ino_t inode = 0;
        unsigned long names = 1;
    };

    // True when the path is gone (or, with force, was never there). names as in Listed, for a
    // file named by the path itself; files found inside a folder count one name each.
    bool erase(const std::string &path, unsigned long names = 1);
    // Erases the listed regular file and nothing else: never a folder, never what took its place;
    // a path that is gone is a failure whatever the options say.
    bool eraseListed(const std::string &path, const Listed &listed);
    // Told a file's outcome: erased, or the entry the failure concerns and why.
    using Answer = std::function<void(bool erased, const std::string &entry, const std::string &reason)>;
    // The same, answered at once or, with batching, once the batch that holds the file has run;
    // answers always come in the order the files were given.
    void eraseListed(const std::string &path, const Listed &listed, const Answer &answer);
    // Lets the passes of small files be written many files at a time: those of a tree, and listed
    // files given one after another. Only where the file system's family allows it (see
    // fs::FileSystemFamily::syncsWrittenTogether); a larger file keeps its own syncs.
    void setBatching(bool batching) { m_batching = batching; }
    // Writes what waits in the batch and gives every answer owed; asked to stop before it began,
    // it writes nothing and answers nothing.
    void runBatch();
    // Larger files are bound by the disk's bandwidth, not by their syncs: each keeps its own.
    static constexpr std::uint64_t kLargestBatched = 1 << 20;
    // The moments between a check and what relies on it, where tests change the disk.
    enum class Moment {
        BeforeOpen,     // a file was examined where it stands; nothing of it is open yet
        AfterEntryOpen, // its entry was opened without following anything and checked
        AfterReadOpen,  // opened for reading (its marks and extents) and checked
        AfterWriteOpen, // opened for writing and checked; nothing is written yet
        BeforeClimb,    // a folder of a tree was emptied; the walk goes back up through ".."
    };
    // display is the path of the file or folder concerned, as the failure lines name it.
    void setHook(std::function<void(Moment moment, const std::string &display)> hook)
    {
        m_hook = std::move(hook);
    }
    // Asked between two pieces of work; once it answers true, nothing more is started.
    void setStopCheck(bool (*stopped)());
    bool stopRequested() const { return m_stopped && m_stopped(); }

    // When set, changed folders are not synced one by one but once per file system by
    // syncDeferred(); every pass of every file is still forced to the disk before the file goes.
    void setDeferFolderSyncs(bool defer) { m_deferSyncs = defer; }
    // Ends the run: the deferred syncs, then each touched file system's journal written home and,
    // unless the caller clears them itself (setJournalClearing(false)), cleared.
    bool syncDeferred();
    void setJournalClearing(bool clear) { m_clearJournals = clear; }

    // The first failure of the last erase(): the entry it concerns and why.
    const std::string &failedEntry() const { return m_failure.entry; }
    const std::string &failureReason() const { return m_failure.reason; }

private:
    // The entry a path names, as examined where it stands (never followed).
    struct Examined
    {
        PathResolver::Result where;
        FileIdentity container;
        struct stat info
        {
        };
    };
    // Opens the folder holding the path and examines the entry. False when there is no entry to
    // erase, with the erase's answer in answer: a failure is reported; a missing entry (or a
    // folder on its way) is fine under -f for a path given by hand, never for a listed one.
    bool examinePath(const std::string &path, bool listed, Examined &entry, bool &answer);
    // Where a file's outcome goes when it may wait in the batch; syncsFolder: its folder is synced
    // (or kept for the final sync) once it went, as for a listed file.
    struct Later
    {
        Answer answer;
        bool syncsFolder = false;
    };
    // later: null to erase now; otherwise the file may wait in the batch (queued says whether it
    // does), and later.answer is told its outcome once the batch has run.
    bool eraseNonFolder(int dirFd, const FileIdentity &container, const std::string &name,
                        const struct stat &info, const std::string &display, const Later *later = nullptr,
                        bool *queued = nullptr);
    bool eraseRegularFile(int dirFd, const FileIdentity &container, const std::string &name,
                          const struct stat &info, const std::string &display, const Later *later = nullptr,
                          bool *queued = nullptr);
    // Every check of the file, made as it is opened for reading and for writing; its family in type.
    bool openForErase(int dirFd, const FileIdentity &container, const std::string &name,
                      const struct stat &info, const std::string &display, OpenedFile &file,
                      const fs::FileSystemType *&type);
    bool overwriteAndRemove(OpenedFile &file);
    // Once every pass is on the disk: the attributes scrubbed, the name changed, the file emptied
    // and removed.
    bool removeOverwritten(OpenedFile &file);
    void queue(std::unique_ptr<OpenedFile> file, PassWriter::Plan plan, const fs::FileSystemType &type,
               const Later &later);
    // Gives an answer now, or after those still owed for the batch.
    void answerInTurn(const Answer &answer, bool erased);
    bool eraseTree(int dirFd, const FileIdentity &container, const std::string &name, const struct stat &info,
                   std::string &display);
    // The walk of eraseTree; whether the folder itself went lands in removed (perhaps once the
    // batch has run).
    bool walkTree(int dirFd, const FileIdentity &container, const std::string &name, const struct stat &info,
                  std::string &display, const std::shared_ptr<bool> &removed);
    // Removes a folder of a tree whose entries have all had their turn, when every one of them went
    // (complete); false when it stays. hadEntries: something was erased in it.
    bool removeEmptiedFolder(int parentFd, Descriptor &folder, const std::string &name,
                             const FileIdentity &identity, bool hadEntries, bool complete,
                             const std::string &display);
    bool openFolder(int dirFd, const std::string &name, const struct stat &info,
                    const FileIdentity &container, const std::string &display, Descriptor &folder,
                    FileIdentity &identity);
    bool listFolder(int fd, std::vector<std::string> &names, const std::string &display);
    // identity is the folder's as the caller examined it on opening; examining it again costs a call.
    bool folderChanged(int dirFd, const FileIdentity &identity, const std::string &display);
    bool keepFolderUntilHome(int fd, std::string &reason);
    std::string randomNameLike(const std::string &name);
    void reach(Moment moment, const std::string &display)
    {
        if (m_hook)
            m_hook(moment, display);
    }
    bool fail(const std::string &display, const std::string &reason);
    bool failErrno(const std::string &display, const std::string &what, int error);

    SrmOptions m_options;
    PassWriter m_writer;
    std::FILE *m_out;
    std::FILE *m_err;
    FileIdentity m_root;
    bool m_rootKnown = false;
    bool m_deferSyncs = false;
    unsigned long m_chosenNames = 1; // of the file being erased
    const char *m_changedText = "changed while being opened; left alone";
    std::function<void(Moment, const std::string &)> m_hook;
    bool (*m_stopped)() = nullptr;
    JournalScrub m_journal;
    MountTypes m_mountTypes;
    bool m_clearJournals = true;
    std::map<std::uint64_t, int> m_pendingSyncs; // one open folder per file system
    struct Failure
    {
        bool failed = false;
        std::string entry;
        std::string reason;
    };
    Failure m_failure;
    bool m_batching = false;
    PassBatch m_batch;
};

} // namespace srm
