#pragma once

#include <cstdint>
#include <string>

namespace srm {

namespace fs {
class FileSystemFamily;
}

// What the erasure worker asks of a file system before it touches an entry itself; the answers
// come from the file system's family (fs/FileSystemTable), which the tool asks as well.
namespace storage {

// The type (statfs magic) of the file system the descriptor lies on; false with errno set when it
// cannot be told.
bool typeOf(int fd, std::uint32_t &magic);
// Why nothing on the descriptor's file system may be written or removed (a system file system such
// as proc or sysfs, one where an erase cannot reach everything it erases, or one whose type cannot be
// told), or empty when it may. A path-only descriptor is enough.
std::string systemFileSystem(int fd);
// The family that decides for the descriptor's file system (FUSE: its driver's); the refusing one
// of unknown types when the type cannot be told.
const fs::FileSystemFamily &familyOf(int fd);

} // namespace storage

} // namespace srm
