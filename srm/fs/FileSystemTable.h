#pragma once

#include <cstdint>

namespace srm::fs {

class FileSystemFamily;

// One type of file system as the kernel names it (the statfs magic), and the family that decides
// what an erasure does there.
struct FileSystemType
{
    std::uint32_t magic;
    const char *name;
    const FileSystemFamily &family;
};

// The row of the type. A type not listed is refused: what it keeps of what is overwritten or removed
// cannot be told. A new file system, or a new family, is one row here (FUSE drivers: FuseFamily).
// (storage::typeOf tells a descriptor's type.)
const FileSystemType &typeFor(std::uint32_t magic);

} // namespace srm::fs
