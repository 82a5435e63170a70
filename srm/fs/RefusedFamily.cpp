#include "RefusedFamily.h"

namespace srm::fs {

std::string RefusedFamily::untouchable(const FileSystemType &) const
{
    return m_reason;
}

std::string RefusedFamily::keptElsewhere(const File &) const
{
    // Asked only after untouchable(), which refuses everything here already; never an overwrite.
    return m_reason;
}

} // namespace srm::fs
