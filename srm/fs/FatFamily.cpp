#include "FatFamily.h"

#include "RandomStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srm::fs {

namespace {

// A folder of FAT holds at most 65536 slots.
constexpr std::size_t kMostThrowaways = 1 << 17;

} // namespace

std::string FatFamily::oneSlotName()
{
    std::string name = RandomStream::randomName(8);
    for (char &c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return name;
}

bool FatFamily::putsRemovalsOff() const
{
    return true;
}

bool FatFamily::fillsAfterRemoval() const
{
    return true;
}

bool FatFamily::fillFreedEntries(int folderFd, std::vector<std::string> &throwaways) const
{
    struct stat before
    {
    };
    if (::fstat(folderFd, &before) != 0)
        return false;
    // One slot at a time takes every free slot, however the removed sets lay; the folder grows
    // only once none is left.
    while (throwaways.size() < kMostThrowaways) {
        const std::string name = oneSlotName();
        const int fd = ::openat(folderFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        // A folder of fixed size (the top folder of FAT12 and FAT16) is full, or the volume is.
        if (fd < 0 && errno == ENOSPC)
            return true;
        if (fd < 0)
            return false;
        ::close(fd);
        struct stat now
        {
        };
        if (::fstat(folderFd, &now) != 0)
            return false;
        if (now.st_size > before.st_size) {
            if (::unlinkat(folderFd, name.c_str(), 0) != 0)
                throwaways.push_back(name);
            return true;
        }
        throwaways.push_back(name);
    }
    return true;
}

} // namespace srm::fs
