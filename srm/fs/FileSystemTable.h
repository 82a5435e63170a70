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

// The row of the type; a type not listed is plain (FileSystemFamily's own answers) and unnamed.
// A new file system, or a new family, is one row here.
// (storage::typeOf tells a descriptor's type.)
const FileSystemType &typeFor(std::uint32_t magic);

} // namespace srm::fs
