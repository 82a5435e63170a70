/*
 * Reads a descriptor's file-system type with fstatfs and asks the matching family in the type
 * table whether anything there may be touched and which family decides for it.
 */
#include "StorageKind.h"

#include "fs/FileSystemFamily.h"
#include "fs/FileSystemTable.h"

#include <sys/vfs.h>

namespace srm::storage {

bool typeOf(int fd, std::uint32_t &magic)
{
    struct statfs info
    {
    };
    if (::fstatfs(fd, &info) != 0)
        return false;
    magic = std::uint32_t(info.f_type);
    return true;
}

std::string systemFileSystem(int fd)
{
    std::uint32_t magic = 0;
    if (!typeOf(fd, magic))
        return "cannot tell its file system; left alone";
    const fs::FileSystemType &type = fs::typeFor(magic);
    if (std::string reason = type.family.untouchable(type); !reason.empty())
        return reason;
    return type.family.unreachable(fd);
}

const fs::FileSystemFamily &familyOf(int fd)
{
    std::uint32_t magic = 0;
    // When the type cannot be read, magic 0 is looked up in the table instead.
    return fs::typeFor(typeOf(fd, magic) ? magic : 0).family.resolved(fd);
}

} // namespace srm::storage
