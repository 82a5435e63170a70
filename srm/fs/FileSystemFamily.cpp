#include "FileSystemFamily.h"

#include "base/ErrorText.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace srm::fs {

namespace {

// Whether the extent map marks any extent of the file as shared with another file (reflinks,
// snapshots, deduplication).
bool hasSharedExtents(int fd)
{
    constexpr std::uint32_t kBatch = 64;
    constexpr std::size_t kBytes = sizeof(struct fiemap) + kBatch * sizeof(struct fiemap_extent);
    alignas(struct fiemap) unsigned char buffer[kBytes];
    auto *map = reinterpret_cast<struct fiemap *>(buffer);
    std::uint64_t start = 0;
    while (true) {
        // The kernel fills in the extents it maps, and only those are read.
        std::memset(map, 0, sizeof(struct fiemap));
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = kBatch;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0)
            return false; // no extent map (tmpfs, say): nothing there can be shared
        if (map->fm_mapped_extents == 0)
            return false;
        for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const struct fiemap_extent &extent = map->fm_extents[i];
            if (extent.fe_flags & FIEMAP_EXTENT_SHARED)
                return true;
            if (extent.fe_flags & FIEMAP_EXTENT_LAST)
                return false;
            start = extent.fe_logical + extent.fe_length;
        }
    }
}

} // namespace

std::string FileSystemFamily::untouchable(const FileSystemType &) const
{
    return {};
}

std::string FileSystemFamily::unreachable(int) const
{
    return {};
}

const FileSystemFamily &FileSystemFamily::resolved(int) const
{
    return *this;
}

std::string FileSystemFamily::refusal(const File &file) const
{
    if (std::string reason = unreachable(file.fd); !reason.empty())
        return reason;
    if (std::string reason = keptElsewhere(file); !reason.empty())
        return reason;
    if (hasSharedExtents(file.fd))
        return "shares its data with another file (a copy made by reference, or a snapshot): "
               "overwriting would leave that data in place; left alone";
    return {};
}

std::string FileSystemFamily::keptElsewhere(const File &) const
{
    return {};
}

bool FileSystemFamily::holdsUntilHome(mode_t) const
{
    return false;
}

bool FileSystemFamily::writesHomeOnRequest() const
{
    return false;
}

bool FileSystemFamily::putsRemovalsOff() const
{
    return false;
}

bool FileSystemFamily::fillsAfterRemoval() const
{
    return false;
}

bool FileSystemFamily::fillFreedEntries(int, std::vector<std::string> &) const
{
    return true;
}

std::string FileSystemFamily::notFilled(int error) const
{
    return "the room its name left in its folder could not be filled (" + base::errorText(error) +
           "): the name may stay there";
}

FileSystemFamily::Home FileSystemFamily::writeFilledHome(int fd) const
{
    return sync(fd) ? Home::NoJournal : Home::Failed;
}

std::string FileSystemFamily::notWrittenHome(int) const
{
    return {};
}

FileSystemFamily::Home FileSystemFamily::writeJournalHome(int fd, bool) const
{
    return sync(fd) ? Home::NoJournal : Home::Failed;
}

std::string FileSystemFamily::whatMayStay() const
{
    return {};
}

bool FileSystemFamily::sync(int fd) const
{
    return ::syncfs(fd) == 0;
}

bool FileSystemFamily::syncsWrittenTogether() const
{
    return false;
}

bool FileSystemFamily::syncWritten(int fd) const
{
    return sync(fd);
}

} // namespace srm::fs
