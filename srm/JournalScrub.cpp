#include "JournalScrub.h"

#include "RandomStream.h"
#include "StorageKind.h"
#include "base/Descriptor.h"
#include "base/ErrorText.h"
#include "fs/FileSystemTable.h"
#include "fs/XfsFamily.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace srm {

namespace {

using Home = fs::FileSystemFamily::Home;

// Past this many held objects (or, where removals are put off, folders with removals waiting) on
// one file system its journal is written home and they are let go, so that a long run neither runs
// out of descriptors nor writes the journal home per file.
constexpr std::size_t kHeldLimit = 256;

// What setRemovalsPutOffEverywhere() takes every file system for.
const fs::XfsFamily kPutOffWithoutFreeze(fs::XfsFamily::Freeze::No);

} // namespace

JournalScrub::JournalScrub(Report report) : m_report(std::move(report)) {}

JournalScrub::~JournalScrub()
{
    for (auto &[device, fileSystem] : m_fileSystems) {
        // Never removed (the run was abandoned): what was renamed gets its own name back.
        for (const auto &removal : fileSystem.removals)
            if (!removal.original.empty())
                ::renameat2(fileSystem.folders[removal.folder], removal.name.c_str(),
                            fileSystem.folders[removal.folder], removal.original.c_str(), RENAME_NOREPLACE);
        release(fileSystem);
        ::close(fileSystem.fd);
    }
}

void JournalScrub::releaseHeld(FileSystem &fileSystem)
{
    for (const auto &[fd, attributes] : fileSystem.held) {
        for (const std::string &name : attributes)
            ::fremovexattr(fd, name.c_str());
        ::close(fd);
    }
    fileSystem.held.clear();
}

void JournalScrub::release(FileSystem &fileSystem)
{
    releaseHeld(fileSystem);
    for (const auto &[inode, fd] : fileSystem.folders)
        ::close(fd);
    fileSystem.folders.clear();
    fileSystem.removals.clear();
    fileSystem.freedNames.clear();
}

void JournalScrub::say(const std::string &line)
{
    if (m_report)
        m_report(line);
    else
        std::fprintf(stderr, "srm: %s\n", line.c_str());
}

const fs::FileSystemFamily &JournalScrub::familyFor(int fd)
{
    return s_putOffEverywhere ? kPutOffWithoutFreeze : storage::familyOf(fd);
}

JournalScrub::FileSystem *JournalScrub::fileSystemOf(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return nullptr;
    const auto found = m_fileSystems.find(info.st_dev);
    if (found != m_fileSystems.end())
        return &found->second;
    FileSystem fileSystem;
    // Kept open to the end of the run, which asks this file system to sync and clear its journal.
    // A folder given as a bare reference (O_PATH) takes neither request: it is opened for real.
    fileSystem.fd = S_ISDIR(info.st_mode) ? ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                          : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::uint32_t magic = 0;
    if (fileSystem.fd < 0 || !storage::typeOf(fd, magic)) {
        if (fileSystem.fd >= 0)
            ::close(fileSystem.fd);
        return nullptr;
    }
    fileSystem.family = &familyFor(fd);
    return &m_fileSystems.emplace(info.st_dev, fileSystem).first->second;
}

JournalScrub::FileSystem *JournalScrub::fileSystemOf(int fd, dev_t device)
{
    const auto found = m_fileSystems.find(device);
    return found != m_fileSystems.end() ? &found->second : fileSystemOf(fd);
}

void JournalScrub::touch(int fd, dev_t device, ino_t inode)
{
    FileSystem *fileSystem = fileSystemOf(fd, device);
    if (!fileSystem)
        return;
    fileSystem->touchedSinceSettle = true;
    fileSystem->touchedFolders.insert(inode);
}

void JournalScrub::touch(int fd)
{
    struct stat info
    {
    };
    FileSystem *fileSystem = fileSystemOf(fd);
    if (!fileSystem || ::fstat(fd, &info) != 0)
        return;
    fileSystem->touchedSinceSettle = true;
    fileSystem->touchedFolders.insert(info.st_ino);
}

Home JournalScrub::writeJournalHome(FileSystem &fileSystem, bool clear)
{
    const Home outcome = fileSystem.family->writeJournalHome(fileSystem.fd, clear);
    if (outcome == Home::Done) {
        ++m_checkpoints;
        m_clearings += clear ? 1 : 0;
    } else if (outcome == Home::Cleared) {
        ++m_clearings;
    }
    return outcome;
}

bool JournalScrub::settle(int fd, std::string &reason, const struct stat *only)
{
    FileSystem *fileSystem = fileSystemOf(fd);
    if (!fileSystem) {
        reason = std::string("cannot examine its file system: ") + base::errorText(errno);
        return false;
    }
    // Elsewhere nothing can be asked to go home now; the end of the run syncs what there is.
    if (!fileSystem->family->writesHomeOnRequest() || !fileSystem->touchedSinceSettle ||
        (only && fileSystem->touchedFolders.count(only->st_ino) == 0))
        return true;
    if (writeJournalHome(*fileSystem, false) == Home::Failed) {
        reason = std::string("cannot write its file system's journal home: ") + base::errorText(errno);
        return false;
    }
    fileSystem->touchedSinceSettle = false;
    fileSystem->touchedFolders.clear();
    release(*fileSystem);
    return true;
}

bool JournalScrub::holdUntilHome(int fd, std::vector<std::string> attributes)
{
    FileSystem *fileSystem = fileSystemOf(fd);
    struct stat info
    {
    };
    if (!fileSystem || ::fstat(fd, &info) != 0)
        return false;
    if (!fileSystem->family->holdsUntilHome(info.st_mode))
        return false;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0)
        return false;
    fileSystem->held.emplace_back(kept, std::move(attributes));
    if (fileSystem->held.size() < kHeldLimit)
        return true;
    std::string reason;
    if (fileSystem->family->putsRemovalsOff()) {
        writeHomeAndRemove(*fileSystem);
    } else {
        fileSystem->touchedSinceSettle = true;
        if (!settle(fd, reason))
            say(reason); // they stay held to the end of the run
    }
    return true;
}

bool JournalScrub::holdFolder(int parentFd, const char *name, const struct stat &expected)
{
    FileSystem *fileSystem = fileSystemOf(parentFd);
    if (!fileSystem || fileSystem->touchedFolders.count(expected.st_ino) == 0)
        return true; // nothing in it changed since its blocks were last written home
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat found
    {
    };
    const bool same =
        ::fstat(fd, &found) == 0 && found.st_dev == expected.st_dev && found.st_ino == expected.st_ino;
    const bool held = same && holdUntilHome(fd);
    ::close(fd);
    return held;
}

bool JournalScrub::holdWouldWriteHome(int parentFd, const struct stat &expected)
{
    FileSystem *fileSystem = fileSystemOf(parentFd);
    return fileSystem && fileSystem->family->holdsUntilHome(S_IFDIR) &&
           fileSystem->touchedFolders.count(expected.st_ino) != 0 &&
           fileSystem->held.size() + 1 >= kHeldLimit;
}

bool JournalScrub::keepFolder(FileSystem &fileSystem, int folderFd, ino_t &inode)
{
    struct stat info
    {
    };
    if (::fstat(folderFd, &info) != 0)
        return false;
    inode = info.st_ino;
    if (fileSystem.folders.count(inode) != 0)
        return true;
    const int kept = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (kept < 0)
        return false;
    fileSystem.folders.emplace(inode, kept);
    return true;
}

bool JournalScrub::putsRemovalsOff(int fd)
{
    std::uint32_t magic = 0;
    return storage::typeOf(fd, magic) && familyFor(fd).putsRemovalsOff();
}

bool JournalScrub::wantsRemovalsNow() const
{
    for (const auto &[device, fileSystem] : m_fileSystems)
        if (fileSystem.folders.size() >= kHeldLimit)
            return true;
    return false;
}

bool JournalScrub::removeDeferredNow()
{
    bool removed = true;
    for (auto &[device, fileSystem] : m_fileSystems)
        if (fileSystem.family->putsRemovalsOff() && (!fileSystem.folders.empty() || !fileSystem.held.empty()))
            removed = writeHomeAndRemove(fileSystem) && removed;
    return removed;
}

bool JournalScrub::deferRemoval(int folderFd, dev_t folderDevice, const std::string &name)
{
    FileSystem *fileSystem = m_deferRemovals ? fileSystemOf(folderFd, folderDevice) : nullptr;
    ino_t folder = 0;
    struct stat entry
    {
    };
    if (!fileSystem || !fileSystem->family->putsRemovalsOff() ||
        ::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        !keepFolder(*fileSystem, folderFd, folder))
        return false;
    // Where the room is filled once the entries went, a file goes now: the caller saw it gone, and
    // its folder is filled with the others.
    if (fileSystem->family->fillsAfterRemoval())
        return false;
    fileSystem->removals.push_back({folder, name, false, {}, {}, entry.st_dev, entry.st_ino});
    if (fileSystem->folders.size() >= kHeldLimit && !m_removeOnlyWhenAsked)
        writeHomeAndRemove(*fileSystem);
    return true;
}

bool JournalScrub::deferFolderRemoval(int parentFd, const std::string &name, ino_t folder)
{
    struct stat expected
    {
    };
    if (::fstatat(parentFd, name.c_str(), &expected, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(expected.st_mode) ||
        expected.st_ino != folder)
        return false;
    return putOff(parentFd, name, expected, false, {});
}

bool JournalScrub::deferEntryRemoval(int parentFd, const std::string &name, const struct stat &expected, Done done)
{
    return putOff(parentFd, name, expected, true, std::move(done));
}

bool JournalScrub::putOff(int parentFd, const std::string &name, const struct stat &expected, bool mustRename,
                          Done done)
{
    FileSystem *fileSystem = m_deferRemovals ? fileSystemOf(parentFd) : nullptr;
    ino_t parent = 0;
    struct stat found
    {
    };
    if (!fileSystem || !fileSystem->family->putsRemovalsOff() ||
        ::fstatat(parentFd, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || found.st_dev != expected.st_dev ||
        found.st_ino != expected.st_ino || !keepFolder(*fileSystem, parentFd, parent))
        return false;
    // Renamed at random, so that the fill of the folder it is in covers its name as well; where the
    // fill comes after the removal, it covers the name as it is.
    std::string current = name;
    const bool renames = !fileSystem->family->fillsAfterRemoval();
    for (int attempt = 0; renames && attempt < 16; ++attempt) {
        const std::string candidate = RandomStream::randomName(name.size());
        // Taken by another entry, a freed name would block that entry's way back should its
        // removal fail, and make it look as if it had stayed.
        if (fileSystem->freedNames.count({parent, candidate}) != 0)
            continue;
        if (::renameat2(parentFd, name.c_str(), parentFd, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            current = candidate;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    // Not renamed, its name would stay in the folder after all: better removed now, as elsewhere.
    if (renames && mustRename && current == name)
        return false;
    if (current != name)
        fileSystem->freedNames.emplace(parent, name);
    fileSystem->removals.push_back(
        {parent, current, S_ISDIR(expected.st_mode), name, std::move(done), expected.st_dev, expected.st_ino});
    if (fileSystem->folders.size() >= kHeldLimit && !m_removeOnlyWhenAsked)
        writeHomeAndRemove(*fileSystem);
    return true;
}

std::string JournalScrub::removePutOff(FileSystem &fileSystem, const FileSystem::Removal &removal)
{
    const int folderFd = fileSystem.folders[removal.folder];
    const char *what = removal.isFolder ? "folder" : "file";
    std::string reason;
    const auto stillThere = [&](const std::string &name) {
        struct stat left
        {
        };
        return !name.empty() && ::fstatat(folderFd, name.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 &&
               left.st_dev == removal.device && left.st_ino == removal.inode;
    };
    if (::unlinkat(folderFd, removal.name.c_str(), removal.isFolder ? AT_REMOVEDIR : 0) != 0) {
        const int error = errno;
        reason = error == ENOTEMPTY || error == EEXIST ? std::string("still holds entries; left in place")
                                                       : "cannot be removed: " + base::errorText(error);
        say(std::string("cannot remove the renamed entry of an erased ") + what + ": " + base::errorText(error));
        // Its own name back, unless something took that name meanwhile.
        if (!removal.original.empty() && removal.original != removal.name &&
            ::renameat2(folderFd, removal.name.c_str(), folderFd, removal.original.c_str(), RENAME_NOREPLACE) != 0)
            reason += " (left under the name " + removal.name + ": " + base::errorText(errno) + ")";
    } else if (stillThere(removal.name) || stillThere(removal.original)) {
        reason = "is still there after its removal";
    }
    return reason;
}

bool JournalScrub::writeHomeAndRemove(FileSystem &fileSystem)
{
    const fs::FileSystemFamily &family = *fileSystem.family;
    // The room of removed and renamed entries gets random names before the folders go home.
    std::map<ino_t, std::vector<std::string>> throwaways;
    // Why a folder's room could not be filled: the names removed from it may stay.
    std::map<ino_t, std::string> unfilled;
    const auto fill = [&](ino_t inode, int fd) {
        if (!family.fillFreedEntries(fd, throwaways[inode]))
            unfilled[inode] = family.notFilled(errno);
    };
    const auto removeThrowaways = [&](ino_t inode, int fd) {
        bool gone = true;
        for (const std::string &name : throwaways[inode])
            gone = (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) && gone;
        throwaways.erase(inode);
        return gone;
    };
    const auto writeHome = [&] {
        const Home home = family.writeFilledHome(fileSystem.fd);
        if (home == Home::Done) {
            fileSystem.wentHomeOnce = true;
            ++m_checkpoints;
        } else if (home == Home::Failed) {
            m_failedBeyondItems = true;
        }
        if (home == Home::Failed && !fileSystem.warned) {
            const int error = errno;
            fileSystem.warned = true;
            const std::string why = family.notWrittenHome(error);
            say(!why.empty() ? why
                             : std::string("cannot sync a file system of the erased files: ") +
                                   base::errorText(error));
        }
    };
    bool removed = true;
    std::vector<std::string> reasons(fileSystem.removals.size());
    if (!family.fillsAfterRemoval()) {
        for (const auto &[inode, fd] : fileSystem.folders)
            fill(inode, fd);
        writeHome();
        // Only now may the held files free their blocks, and the entries go: their last version is home.
        releaseHeld(fileSystem);
        for (const auto &[inode, fd] : fileSystem.folders)
            removed = removeThrowaways(inode, fd) && removed;
        for (std::size_t i = 0; i < fileSystem.removals.size(); ++i)
            reasons[i] = removePutOff(fileSystem, fileSystem.removals[i]);
    } else {
        releaseHeld(fileSystem);
        for (std::size_t i = 0; i < fileSystem.removals.size(); ++i) {
            const FileSystem::Removal &removal = fileSystem.removals[i];
            // A folder is filled before it goes: its blocks, freed, would keep the names inside.
            if (removal.isFolder) {
                const int parentFd = fileSystem.folders[removal.folder];
                base::Descriptor folder(::openat(parentFd, removal.name.c_str(),
                                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                struct stat seen
                {
                };
                if (folder.valid() && ::fstat(folder.get(), &seen) == 0 && seen.st_dev == removal.device &&
                    seen.st_ino == removal.inode) {
                    fill(removal.inode, folder.get());
                    if (!family.sync(folder.get()) && unfilled.count(removal.inode) == 0)
                        unfilled[removal.inode] = family.notFilled(errno);
                    removeThrowaways(removal.inode, folder.get());
                }
                if (const auto failed = unfilled.find(removal.inode); failed != unfilled.end()) {
                    reasons[i] = failed->second;
                    continue; // left in place, empty: what its blocks hold is no better freed
                }
            }
            reasons[i] = removePutOff(fileSystem, removal);
        }
        // Then the folders that stay, once what was removed from them is gone.
        for (const auto &[inode, fd] : fileSystem.folders) {
            struct stat folder
            {
            };
            if (::fstat(fd, &folder) == 0 && folder.st_nlink > 0)
                fill(inode, fd);
        }
        writeHome();
        for (const auto &[inode, fd] : fileSystem.folders)
            removed = removeThrowaways(inode, fd) && removed;
    }
    std::set<ino_t> told; // folders whose failure an entry's own outcome tells
    for (std::size_t i = 0; i < fileSystem.removals.size(); ++i) {
        const FileSystem::Removal &removal = fileSystem.removals[i];
        if (const auto failed = unfilled.find(removal.folder); reasons[i].empty() && failed != unfilled.end())
            reasons[i] = failed->second;
        removed = reasons[i].empty() && removed;
        if (removal.done) {
            removal.done(reasons[i]);
            told.insert(removal.folder);
            told.insert(removal.inode);
        } else if (!reasons[i].empty()) {
            m_failedBeyondItems = true;
        }
    }
    // Files the tool removed at once are told by the run's outcome.
    for (const auto &[inode, reason] : unfilled) {
        say(reason);
        removed = false;
        m_failedBeyondItems = m_failedBeyondItems || told.count(inode) == 0;
    }
    release(fileSystem);
    m_removalFailed = m_removalFailed || !removed;
    return removed;
}

bool JournalScrub::finish(bool clearJournals)
{
    bool synced = !m_removalFailed;
    m_removalFailed = false;
    for (auto &[device, fileSystem] : m_fileSystems) {
        if (fileSystem.family->putsRemovalsOff() && (!fileSystem.folders.empty() || !fileSystem.held.empty()))
            synced = writeHomeAndRemove(fileSystem) && synced;
        const Home outcome = writeJournalHome(fileSystem, clearJournals);
        if (outcome == Home::Failed) {
            const int error = errno;
            m_failedBeyondItems = true;
            const std::string why = fileSystem.family->notWrittenHome(error);
            say(!why.empty() && clearJournals
                    ? why
                    : std::string("cannot sync a file system of the erased files: ") +
                          base::errorText(error));
            synced = false;
        } else if (outcome == Home::Unsupported && clearJournals && !fileSystem.warned &&
                   !fileSystem.wentHomeOnce) {
            fileSystem.warned = true;
            say(fileSystem.family->whatMayStay());
        }
    }
    // Only now may what was held be freed: its last version is home. Nothing of the run may keep a
    // file system busy either: the person may unmount it next.
    for (auto &[device, fileSystem] : m_fileSystems) {
        release(fileSystem);
        ::close(fileSystem.fd);
    }
    m_fileSystems.clear();
    return synced;
}

} // namespace srm
