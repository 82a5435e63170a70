#pragma once

#include "FileSystemFamily.h"

namespace srm::fs {

// XFS does not wipe what it frees: a removed folder entry keeps its name bytes in the folder's
// block, and a block freed before its overwritten version was written home keeps the old bytes;
// nothing short of freezing the file system writes its metadata home. So removals are put off:
// the room of removed entries is filled with throwaway names, everything is written home once by
// a freeze and thaw, and only then do the entries (and the files held meanwhile) go. A folder
// frees its blocks as its entries go, not when it goes itself: holding one is no use. Its log keeps
// every change (names, attribute values) until its head comes round again: the run ends with the
// log written round once (XfsLog). Both need an administrator, and the log's place must be readable:
// without them nothing here is erased.
class XfsFamily : public FileSystemFamily
{
public:
    // Without the freeze, for tests that try the put-off removals on any file system and without an
    // administrator.
    enum class Freeze { Yes, No };
    explicit XfsFamily(Freeze freeze = Freeze::Yes) : m_freeze(freeze) {}

    std::string unreachable(int fd) const override;
    bool holdsUntilHome(mode_t mode) const override;
    bool putsRemovalsOff() const override;
    bool fillFreedEntries(int folderFd, std::vector<std::string> &throwaways) const override;
    Home writeFilledHome(int fd) const override;
    std::string notWrittenHome(int error) const override;
    Home writeJournalHome(int fd, bool clear) const override;
    std::string whatMayStay() const override;
    bool syncsWrittenTogether() const override;
    bool syncWritten(int fd) const override;

    // Creates empty throwaway entries with random names in the folder until the room its removed
    // entries left is taken. A folder kept inside its inode has no such room and is left alone.
    static bool fill(int folderFd, std::vector<std::string> &throwaways);
    // Freezes and thaws fd's file system, which writes its log and metadata home. A watchdog
    // process thaws it should this one die in between. False (errno set) when it could not be frozen.
    static bool freezeAndThaw(int fd);
    // Tests: called while the file system is frozen, to stand for the eraser dying right then.
    static void setFrozenHook(void (*hook)()) { s_frozenHook = hook; }

private:
    Freeze m_freeze;
    static inline void (*s_frozenHook)() = nullptr;
};

} // namespace srm::fs
