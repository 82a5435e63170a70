#include "SystemFamily.h"

#include "FileSystemTable.h"

namespace srm::fs {

std::string SystemFamily::untouchable(const FileSystemType &type) const
{
    return std::string("lies on a system file system (") + type.name +
           "), where files are settings of the machine; nothing there is written";
}

std::string SystemFamily::keptElsewhere(const File &) const
{
    // Asked only after untouchable(), which refuses everything here already; never an overwrite.
    return "lies on a system file system; nothing there is written";
}

} // namespace srm::fs
