#include "XfsLog.h"

#include "RandomStream.h"
#include "base/Descriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace srm::fs {

namespace {

// The first version of XFS's geometry answer, which every kernel gives (xfs_fs.h).
struct Geometry
{
    std::uint32_t blocksize, rtextsize, agblocks, agcount, logblocks, sectsize, inodesize, imaxpct;
    std::uint64_t datablocks, rtblocks, rtextents, logstart;
    unsigned char uuid[16];
    std::uint32_t sunit, swidth;
    std::int32_t version;
    std::uint32_t flags, logsectsize, rtsectsize, dirblocksize;
};
constexpr unsigned long kGeometry = _IOR('X', 100, Geometry);

// What one group of throwaways writes to the log: each file with its attribute values, made,
// removed and forced to the log together. Measured on a loop image, about 50 MiB of log a second.
constexpr int kGroup = 64;
constexpr int kValues = 8;
constexpr std::size_t kValueSize = 1000;
// Past the whole log's length, so that the write the head stood in is covered as well.
constexpr std::uint64_t kMargin = 256;
// Slower than this (in units a second) means something else holds the file system back.
constexpr std::uint64_t kSlowestUnits = (4u << 20) / 512;

std::string headFile(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return {};
    // The kernel names the file system by its device, as /sys/dev/block links it.
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(info.st_dev), minor(info.st_dev));
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return {};
    target[length] = '\0';
    const char *name = std::strrchr(target, '/');
    return std::string("/sys/fs/xfs/") + (name ? name + 1 : target) + "/log/log_head_lsn";
}

bool removeFolder(int parentFd, const std::string &name, std::vector<std::string> &left)
{
    const base::Descriptor folder(
        ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.valid())
        for (const std::string &file : left)
            ::unlinkat(folder.get(), file.c_str(), 0);
    left.clear();
    return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

bool XfsLog::sizeOf(int fd, std::uint64_t &units)
{
    const base::Descriptor real(::openat(fd, ".", O_RDONLY | O_CLOEXEC));
    Geometry geometry{};
    if (!real.valid() || ::ioctl(real.get(), kGeometry, &geometry) != 0)
        return false;
    units = std::uint64_t(geometry.logblocks) * geometry.blocksize / 512;
    return units > 0;
}

bool XfsLog::headOf(int fd, Head &head)
{
    const std::string path = headFile(fd);
    std::FILE *file = path.empty() ? nullptr : std::fopen(path.c_str(), "re");
    if (!file)
        return false;
    unsigned long long cycle = 0, block = 0;
    const bool read = std::fscanf(file, "%llu:%llu", &cycle, &block) == 2;
    std::fclose(file);
    head = {cycle, block};
    return read;
}

std::uint64_t XfsLog::distance(const Head &from, const Head &to, std::uint64_t size)
{
    if (to.cycle < from.cycle || (to.cycle == from.cycle && to.block < from.block))
        return 0;
    return (to.cycle - from.cycle) * size + to.block - from.block;
}

std::chrono::seconds XfsLog::timeAllowed(std::uint64_t units)
{
    return std::chrono::seconds(30 + units / kSlowestUnits);
}

std::string XfsLog::whyNotFollowed(int fd)
{
    Head head;
    if (!headOf(fd, head))
        return "where its log stands cannot be read (/sys/fs/xfs)";
    std::uint64_t units = 0;
    // A path-only descriptor takes no ioctl: it is asked through "." when it is a folder.
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && !sizeOf(fd, units))
        return "the size of its log cannot be read";
    return {};
}

bool XfsLog::writeRound(int fd, int folderFd)
{
    std::uint64_t size = 0;
    Head start;
    if (!sizeOf(fd, size) || !headOf(fd, start)) {
        if (errno == 0)
            errno = ENOTSUP;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeAllowed(size);
    std::string folderName;
    for (int attempt = 0; attempt < 16 && folderName.empty(); ++attempt) {
        const std::string candidate = RandomStream::randomName(24);
        if (::mkdirat(folderFd, candidate.c_str(), 0700) == 0)
            folderName = candidate;
        else if (errno != EEXIST)
            return false;
    }
    if (folderName.empty())
        return false;
    base::Descriptor folder(
        ::openat(folderFd, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        const int error = errno;
        ::unlinkat(folderFd, folderName.c_str(), AT_REMOVEDIR);
        errno = error;
        return false;
    }
    const std::string value(kValueSize, 'x');
    std::vector<std::string> made;
    int error = 0;
    while (true) {
        Head now;
        if (!headOf(fd, now)) {
            error = errno ? errno : EIO;
            break;
        }
        if (distance(start, now, size) >= size + kMargin)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            error = ETIMEDOUT;
            break;
        }
        for (int i = 0; i < kGroup && error == 0; ++i) {
            std::string name = RandomStream::randomName(12);
            const base::Descriptor file(::openat(folder.get(), name.c_str(),
                                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!file.valid()) {
                if (errno != EEXIST)
                    error = errno;
                continue;
            }
            made.push_back(std::move(name));
            for (int k = 0; k < kValues; ++k) {
                const std::string attribute = "trusted.nw" + std::to_string(k);
                // Without attributes the log still moves, only slower.
                if (::fsetxattr(file.get(), attribute.c_str(), value.data(), value.size(), 0) != 0)
                    break;
            }
        }
        for (const std::string &name : made)
            if (::unlinkat(folder.get(), name.c_str(), 0) != 0 && error == 0)
                error = errno;
        made.clear();
        // Each group is forced to the log by itself: changes left to gather would be written once.
        if (::fsync(folder.get()) != 0 && error == 0)
            error = errno;
        if (error != 0)
            break;
    }
    folder.reset();
    const bool removed = removeFolder(folderFd, folderName, made);
    // What the head passed is on the disk once the log is forced.
    if (error == 0 && (::fsync(folderFd) != 0 || !removed))
        error = errno ? errno : EIO;
    errno = error;
    return error == 0;
}

} // namespace srm::fs
