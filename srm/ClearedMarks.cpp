/*
 * Takes the immutable and append-only flags off a file with FS_IOC_SETFLAGS. The destructor writes
 * back the full original flags only when clear() succeeded and erased() was never called.
 */
#include "ClearedMarks.h"

#include <linux/fs.h>
#include <sys/ioctl.h>

namespace srm {

namespace {

constexpr long kProtectingMarks = FS_IMMUTABLE_FL | FS_APPEND_FL;

} // namespace

ClearedMarks::~ClearedMarks()
{
    if (m_cleared && !m_erased) {
        int flags = int(m_flags);
        ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
    }
}

bool ClearedMarks::clear()
{
    // Unknown descriptor or flags, or neither mark set: nothing to clear, reported as success.
    if (m_fd < 0 || m_flags < 0 || !(m_flags & kProtectingMarks))
        return true;
    int flags = int(m_flags & ~kProtectingMarks);
    m_cleared = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    return m_cleared;
}

} // namespace srm
