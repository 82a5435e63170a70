#include "Ext4Family.h"

#include <cerrno>
#include <cstdint>
#include <sys/ioctl.h>

namespace srm::fs {

namespace {

// The kernel's journal checkpoint request (5.13 and later), not in every set of headers.
constexpr unsigned long kCheckpoint = _IOW('f', 43, std::uint32_t);
constexpr std::uint32_t kCheckpointZeroOut = 0x2;

} // namespace

bool Ext4Family::holdsUntilHome(mode_t) const
{
    return true;
}

bool Ext4Family::writesHomeOnRequest() const
{
    return true;
}

FileSystemFamily::Home Ext4Family::writeJournalHome(int fd, bool clear) const
{
    std::uint32_t flags = clear ? kCheckpointZeroOut : 0;
    if (::ioctl(fd, kCheckpoint, &flags) == 0)
        return Home::Done;
    const int error = errno;
    if (!sync(fd))
        return Home::Failed;
    if (error == ENODEV)
        return Home::NoJournal;
    if (error == ENOTTY || error == EINVAL || error == EOPNOTSUPP || error == EPERM || error == EACCES)
        return Home::Unsupported;
    errno = error;
    return Home::Failed;
}

std::string Ext4Family::whatMayStay() const
{
    return "the journal could not be written home and cleared (that needs a kernel of 5.13 or later "
           "and an administrator): copies of erased names and attribute values may stay in it until "
           "the file system overwrites them";
}

bool Ext4Family::syncsWrittenTogether() const
{
    return true;
}

} // namespace srm::fs
