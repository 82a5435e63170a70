#include "KeptDataFamily.h"

#include <linux/fs.h>

namespace srm::fs {

std::string KeptDataFamily::keptElsewhere(const File &file) const
{
    // Attribute flags that cannot be read prove nothing: the file is taken to be copied on write.
    if (m_noCopyOnWrite == NoCopyOnWrite::Honoured && file.flags >= 0 && (file.flags & FS_NOCOW_FL))
        return {};
    return m_reason;
}

} // namespace srm::fs
