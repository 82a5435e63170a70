#pragma once

#include "FileSystemFamily.h"

namespace srm::fs {

// File systems that show the machine's settings, state and firmware variables as files (proc,
// sysfs, efivarfs, cgroup...): writing random bytes there, or removing a link or a folder there,
// changes the machine. Nothing on one is written or removed.
class SystemFamily : public FileSystemFamily
{
public:
    std::string untouchable(const FileSystemType &type) const override;

protected:
    std::string keptElsewhere(const File &file) const override;
};

} // namespace srm::fs
