#include "ExfatFamily.h"

#include "ExfatVolume.h"
#include "MountInfo.h"
#include "RandomStream.h"
#include "base/Descriptor.h"
#include "base/ErrorText.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace srm::fs {

namespace {

constexpr int kSmallestSet = 3; // a file entry, its stream entry and one name entry
constexpr int kLargestSet = 19; // 255 characters take 17 name entries
constexpr int kCharactersPerEntry = 15;
// A driver that does not put a new set in the first stretch it fits is given a few more tries.
constexpr int kRounds = 4;

// Free stretches of slots, [first, end), and the last removed slot in each (or end when none).
struct Stretch
{
    std::size_t first;
    std::size_t end;
    std::size_t lastRemoved;
};

std::vector<Stretch> stretchesOf(const std::vector<std::uint8_t> &slots)
{
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i < slots.size();) {
        if (slots[i] & 0x80) {
            ++i;
            continue;
        }
        Stretch stretch{i, i, slots.size()};
        while (stretch.end < slots.size() && !(slots[stretch.end] & 0x80)) {
            if (slots[stretch.end] != 0)
                stretch.lastRemoved = stretch.end;
            ++stretch.end;
        }
        i = stretch.end;
        if (stretch.lastRemoved != slots.size())
            stretches.push_back(stretch);
    }
    return stretches;
}

// Creates an empty throwaway entry that takes the slots given; false with errno set.
bool createSet(int folderFd, int slots, std::vector<std::string> &throwaways,
               base::Descriptor *keep = nullptr)
{
    const std::size_t length = std::size_t(kCharactersPerEntry * (slots - 2));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = RandomStream::randomName(length);
        base::Descriptor fd(::openat(folderFd, name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (!fd.valid() && errno == EEXIST)
            continue;
        if (!fd.valid())
            return false;
        throwaways.push_back(name);
        if (keep)
            *keep = std::move(fd);
        return true;
    }
    errno = EEXIST;
    return false;
}

// The names the driver lists in the folder.
bool namesIn(int folderFd, std::vector<std::string> &names)
{
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!listing) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    names.clear();
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const bool listed = errno == 0;
    ::closedir(listing);
    return listed;
}

} // namespace

std::vector<int> ExfatFamily::coveringSets(const std::vector<std::uint8_t> &slots)
{
    std::vector<int> sets;
    for (const Stretch &stretch : stretchesOf(slots)) {
        const std::size_t length = stretch.end - stretch.first;
        if (length < std::size_t(kSmallestSet))
            continue;
        // Up to the last removed slot; beyond it the stretch was never used.
        const int total = std::max(int(stretch.lastRemoved - stretch.first + 1), kSmallestSet);
        // As even as the sizes allow: each part between the smallest set and the largest.
        const int parts = (total + kLargestSet - 1) / kLargestSet;
        for (int part = 0; part < parts; ++part)
            sets.push_back(total / parts + (part < total % parts ? 1 : 0));
    }
    return sets;
}

std::vector<std::size_t> ExfatFamily::uncoveredNames(const std::vector<std::uint8_t> &slots)
{
    std::vector<std::size_t> names;
    for (const Stretch &stretch : stretchesOf(slots)) {
        if (stretch.end - stretch.first < std::size_t(kSmallestSet))
            continue;
        for (std::size_t i = stretch.first; i < stretch.end; ++i)
            if (slots[i] == ExfatVolume::kRemovedName)
                names.push_back(i);
    }
    return names;
}

std::string ExfatFamily::unreachable(int fd) const
{
    ExfatVolume volume;
    std::string why;
    if (volume.open(fd, why))
        return {};
    return "lies on exFAT, whose removed entries keep their names until they are covered, which "
           "needs the volume read from its device; " +
           why + "; left alone";
}

bool ExfatFamily::putsRemovalsOff() const
{
    return true;
}

bool ExfatFamily::fillsAfterRemoval() const
{
    return true;
}

bool ExfatFamily::fillFreedEntries(int folderFd, std::vector<std::string> &throwaways) const
{
    ExfatVolume volume;
    std::string why;
    std::vector<std::string> path;
    if (!volume.open(folderFd, why) || !ExfatVolume::pathOf(folderFd, path)) {
        errno = ENODEV;
        return false;
    }
    ExfatVolume::Slots slots;
    std::vector<std::string> names;
    // Stretches too short to cover were not left by this run: what lies in them now may stay.
    std::set<std::size_t> tooShortBefore;
    for (int round = 0; round <= kRounds; ++round) {
        if (!volume.readFolder(path, slots, names, why)) {
            errno = EIO;
            return false;
        }
        // The folder read from the device must be this one, as the driver has it now: the same
        // names, no more and no fewer. (A throwaway made to find it could itself cut a stretch
        // short.)
        std::vector<std::string> listed;
        if (!namesIn(folderFd, listed)) {
            errno = EIO;
            return false;
        }
        std::sort(listed.begin(), listed.end());
        std::sort(names.begin(), names.end());
        if (listed != names) {
            errno = ESTALE;
            return false;
        }
        if (round == 0) {
            const std::vector<std::size_t> coverable = uncoveredNames(slots);
            for (std::size_t i = 0; i < slots.size(); ++i)
                if (slots[i] == ExfatVolume::kRemovedName &&
                    std::find(coverable.begin(), coverable.end(), i) == coverable.end())
                    tooShortBefore.insert(i);
        }
        bool left = false;
        for (std::size_t i = 0; i < slots.size() && !left; ++i)
            left = slots[i] == ExfatVolume::kRemovedName && tooShortBefore.count(i) == 0;
        if (!left)
            return true;
        if (round == kRounds)
            break;
        for (const int set : coveringSets(slots))
            if (!createSet(folderFd, set, throwaways))
                return false;
    }
    errno = ENOTEMPTY;
    return false;
}

std::string ExfatFamily::notFilled(int error) const
{
    if (error == ENOTEMPTY)
        return "pieces of removed names stay in its folder on the exFAT volume: throwaway entries "
               "could not be placed over them";
    if (error == ENODEV || error == EIO || error == ESTALE)
        return "its folder on the exFAT volume could not be read from the device: the names removed "
               "from it may stay there";
    return FileSystemFamily::notFilled(error);
}

bool ExfatFamily::sync(int fd) const
{
    if (m_driver == Driver::Kernel)
        return FileSystemFamily::sync(fd);
    // A FUSE driver is asked to write out what it holds only through a file: a folder's sync and
    // the file system's sync do not reach it.
    base::Descriptor folder = MountInfo::liveFolderOn(fd);
    if (!folder.valid())
        return false;
    std::vector<std::string> name;
    base::Descriptor file;
    if (!createSet(folder.get(), kSmallestSet, name, &file))
        return false;
    const bool synced = ::fsync(file.get()) == 0;
    const int error = errno;
    // Closed first: a FUSE driver keeps a file removed while open under a hidden name.
    file.reset();
    ::unlinkat(folder.get(), name.front().c_str(), 0);
    errno = error;
    return synced;
}

} // namespace srm::fs
