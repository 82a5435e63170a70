#pragma once

#include "FileSystemFamily.h"

#include <string>

namespace srm::fs {

struct FileSystemType;
struct MountInfo;

// FUSE file systems: one type to the kernel, whatever driver serves them, so the driver decides.
// It is told by the subtype in the mount table or, for a driver of a block device that names none
// (exFAT's and NTFS's drivers do not), by what the device holds. exFAT's driver is supported; NTFS's
// is refused as NTFS is; a driver that passes a folder of another file system on (a bind) leaves the
// names it removes to that file system, out of this one's reach; any other driver may keep what is
// written anywhere. Each answer that needs the file system asks the driver's family.
class FuseFamily : public FileSystemFamily
{
public:
    std::string unreachable(int fd) const override;
    const FileSystemFamily &resolved(int fd) const override;
    bool sync(int fd) const override;

    // The driver's row for a mount as the table shows it; deviceHolds is the start of the device's
    // first sector (empty when the mount has no device or it cannot be read).
    static const FileSystemType &driverOf(const MountInfo &mount, const std::string &deviceHolds);
    // The same for the mount fd lies in.
    static const FileSystemType &driverOf(int fd);

protected:
    std::string keptElsewhere(const File &file) const override;
};

} // namespace srm::fs
