#include "MountInfo.h"

#include "KernelHeld.h"
#include "base/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace srm::fs {

namespace {

// The short mount id, the one the table is keyed by (not the never-reused one of newer kernels).
bool mountIdOf(int fd, std::uint64_t &id)
{
    struct statx info
    {
    };
    // Not asked of the driver: a FUSE folder removed meanwhile answers nothing else.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_MNT_ID, &info) != 0 ||
        !(info.stx_mask & STATX_MNT_ID))
        return false;
    id = info.stx_mnt_id;
    return true;
}

std::string readTable()
{
    base::Descriptor table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    std::string text;
    if (!table.valid())
        return text;
    char buffer[16384];
    while (true) {
        const ssize_t got = ::read(table.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
    }
    return text;
}

} // namespace

bool MountInfo::find(const std::string &table, std::uint64_t id, MountInfo &info)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        // "36 35 98:0 /root /mnt opts [optional fields] - type source super-options"
        std::istringstream fields(line);
        std::vector<std::string> before;
        std::string field;
        while (fields >> field && field != "-")
            before.push_back(field);
        if (before.size() < 6 || std::to_string(id) != before[0])
            continue;
        std::string type, source;
        if (!(fields >> type >> source))
            return false;
        info.id = id;
        info.root = KernelHeld::unescaped(before[3]);
        info.mountPoint = KernelHeld::unescaped(before[4]);
        type = KernelHeld::unescaped(type);
        const std::size_t dot = type.find('.');
        info.type = type.substr(0, dot);
        info.subtype = dot == std::string::npos ? std::string() : type.substr(dot + 1);
        info.source = KernelHeld::unescaped(source);
        return true;
    }
    return false;
}

base::Descriptor MountInfo::liveFolderOn(int fd)
{
    struct stat info
    {
    };
    // A removed folder may not even be examined any more (a FUSE driver forgets it).
    const bool examined = ::fstat(fd, &info) == 0;
    if (examined && S_ISDIR(info.st_mode) && info.st_nlink > 0)
        return base::Descriptor(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    MountInfo mount;
    if (!of(fd, mount))
        return {};
    base::Descriptor top(::open(mount.mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::uint64_t id = 0;
    struct stat seen
    {
    };
    // Something mounted over it since would be another mount.
    if (!top.valid() || ::fstat(top.get(), &seen) != 0 || (examined && seen.st_dev != info.st_dev) ||
        !mountIdOf(top.get(), id) || id != mount.id)
        return {};
    return top;
}

bool MountInfo::of(int fd, MountInfo &info)
{
    std::uint64_t id = 0;
    return mountIdOf(fd, id) && find(readTable(), id, info);
}

} // namespace srm::fs
