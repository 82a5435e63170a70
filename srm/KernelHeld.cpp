#include "KernelHeld.h"

#include "base/Descriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srm {

namespace {

// The first line of a small file of the kernel's, without its newline; empty when there is none.
std::string firstLine(const std::string &path)
{
    base::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return {};
    char buffer[4096];
    ssize_t got = 0;
    do
        got = ::read(file.get(), buffer, sizeof buffer);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return {};
    std::string line(buffer, std::size_t(got));
    const std::size_t end = line.find('\n');
    return end == std::string::npos ? line : line.substr(0, end);
}

// What the loop driver itself says of its backing file: the identity it holds, whatever name the
// file has now. False when the device node cannot be asked (no /dev in a container, say).
bool loopIdentity(const std::string &name, dev_t &device, ino_t &inode)
{
    const std::string node = "/dev/" + name;
    base::Descriptor loop(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!loop.valid())
        return false;
    struct stat info
    {
    };
    // Only a loop device answers the loop driver's question: a node of another kind by that name is
    // not asked anything.
    if (::fstat(loop.get(), &info) != 0 || !S_ISBLK(info.st_mode))
        return false;
    struct loop_info64 status
    {
    };
    if (::ioctl(loop.get(), LOOP_GET_STATUS64, &status) != 0)
        return false;
    device = dev_t(status.lo_device);
    inode = ino_t(status.lo_inode);
    return true;
}

} // namespace

std::string KernelHeld::unescaped(const std::string &field)
{
    std::string result;
    result.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char *digits = field.c_str() + i + 1;
            bool octal = true;
            for (int k = 0; k < 3; ++k)
                octal = octal && digits[k] >= '0' && digits[k] <= '7';
            if (octal) {
                result += char(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        result += field[i];
    }
    return result;
}

KernelHeld::Tables KernelHeld::read()
{
    Tables tables;
    if (DIR *blocks = ::opendir("/sys/block")) {
        while (const dirent *entry = ::readdir(blocks)) {
            const std::string name = entry->d_name;
            if (name.rfind("loop", 0) != 0)
                continue;
            // Present only while a file is attached.
            const std::string backing = firstLine("/sys/block/" + name + "/loop/backing_file");
            if (backing.empty())
                continue;
            Tables::Image image;
            struct stat info
            {
            };
            if (!loopIdentity(name, image.device, image.inode)) {
                if (::stat(backing.c_str(), &info) != 0)
                    continue;
                image.device = info.st_dev;
                image.inode = info.st_ino;
            }
            image.loop = "/dev/" + name;
            tables.images.push_back(std::move(image));
        }
        ::closedir(blocks);
    }
    if (std::FILE *swaps = std::fopen("/proc/swaps", "re")) {
        char *line = nullptr;
        std::size_t capacity = 0;
        bool heading = true;
        while (::getline(&line, &capacity, swaps) >= 0) {
            if (heading) {
                heading = false;
                continue;
            }
            // The name is the first field; blanks inside it are escaped, so the first blank ends it.
            const std::string text(line);
            const std::string path = unescaped(text.substr(0, text.find_first_of(" \t\n")));
            struct stat info
            {
            };
            if (!path.empty() && ::stat(path.c_str(), &info) == 0)
                tables.swapFiles.emplace_back(info.st_dev, info.st_ino);
        }
        std::free(line);
        std::fclose(swaps);
    }
    return tables;
}

std::string KernelHeld::loopDeviceBackedBy(dev_t device, ino_t inode)
{
    for (const Tables::Image &image : read().images)
        if (image.device == device && image.inode == inode)
            return image.loop;
    return {};
}

bool KernelHeld::listedAsSwap(dev_t device, ino_t inode)
{
    for (const auto &[swapDevice, swapInode] : read().swapFiles)
        if (swapDevice == device && swapInode == inode)
            return true;
    return false;
}

bool KernelHeld::markedAsSwap(int fd)
{
    const int access = ::fcntl(fd, F_GETFL);
    if (access < 0 || (access & O_ACCMODE) == O_RDONLY)
        return false;
    // A write of nothing changes nothing; the kernel turns it down for an active swap file alone.
    return ::pwrite(fd, "", 0, 0) < 0 && errno == ETXTBSY;
}

std::string KernelHeld::reason(int fd, dev_t device, ino_t inode)
{
    return reason(fd, device, inode, read());
}

std::string KernelHeld::reason(int fd, dev_t device, ino_t inode, const Tables &tables)
{
    bool swap = markedAsSwap(fd);
    for (const auto &[swapDevice, swapInode] : tables.swapFiles)
        swap = swap || (swapDevice == device && swapInode == inode);
    if (swap)
        return "is an active swap file: the kernel keeps memory pages in it and refuses every write; "
               "turn it off first (swapoff); left alone";
    for (const Tables::Image &image : tables.images)
        if (image.device == device && image.inode == inode)
            return "is the disk image behind the loop device " + image.loop +
                   ", which the kernel reads and writes as a disk (and what is mounted from it would "
                   "break); detach it first (losetup -d); left alone";
    return {};
}

} // namespace srm
