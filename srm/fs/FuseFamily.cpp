#include "FuseFamily.h"

#include "ExfatFamily.h"
#include "FileSystemTable.h"
#include "MountInfo.h"
#include "RefusedFamily.h"
#include "base/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srm::fs {

namespace {

constexpr std::uint32_t kFuseMagic = 0x65735546;

const ExfatFamily kExfat(ExfatFamily::Driver::Fuse);
const RefusedFamily kNtfs("lies on NTFS, which keeps each name in the file's record and in its folder's "
                          "index after removal (and small files' content inside the record), where "
                          "no overwrite reaches; left alone");
const RefusedFamily kBind("lies on a FUSE file system that passes another file system's folder on: "
                          "names removed through it stay in that file system below (its journal, its "
                          "folders), out of this one's reach; left alone");
const RefusedFamily kNetwork("lies on a FUSE file system kept on another machine: what is stored there "
                             "(copies, snapshots, the server's own disk) is out of reach; left alone");
const RefusedFamily kUnknown("lies on a FUSE file system whose driver this program does not know: where "
                             "and how it keeps what is written cannot be told; left alone");

const FileSystemType kExfatDriver{kFuseMagic, "fuse (exFAT)", kExfat};
const FileSystemType kNtfsDriver{kFuseMagic, "fuse (NTFS)", kNtfs};
const FileSystemType kBindDriver{kFuseMagic, "fuse (bind)", kBind};
const FileSystemType kNetworkDriver{kFuseMagic, "fuse (network)", kNetwork};
const FileSystemType kUnknownDriver{kFuseMagic, "fuse", kUnknown};

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The start of the first sector of the device fd lies on, read through the device the table names
// once it proves to be that very device.
std::string deviceStart(int fd, const MountInfo &mount)
{
    struct stat onIt
    {
    };
    if (mount.type != "fuseblk" || ::fstat(fd, &onIt) != 0)
        return {};
    base::Descriptor device(::open(mount.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat info
    {
    };
    if (!device.valid() || ::fstat(device.get(), &info) != 0 || !S_ISBLK(info.st_mode) ||
        info.st_rdev != onIt.st_dev)
        return {};
    char sector[16];
    return ::pread(device.get(), sector, sizeof sector, 0) == ssize_t(sizeof sector)
               ? std::string(sector, sizeof sector)
               : std::string();
}

} // namespace

const FileSystemType &FuseFamily::driverOf(const MountInfo &mount, const std::string &deviceHolds)
{
    const std::string &subtype = mount.subtype;
    const std::string signature = deviceHolds.size() >= 11 ? deviceHolds.substr(3, 8) : std::string();
    if (subtype == "exfat" || (subtype.empty() && signature == "EXFAT   "))
        return kExfatDriver;
    if (startsWith(subtype, "ntfs") || (subtype.empty() && signature == "NTFS    "))
        return kNtfsDriver;
    if (subtype == "bindfs" || (subtype.empty() && mount.type == "fuse" && startsWith(mount.source, "/")))
        return kBindDriver;
    for (const char *remote :
         {"sshfs", "s3fs", "rclone", "davfs", "gvfsd-fuse", "curlftpfs", "gcsfuse", "goofys"})
        if (subtype == remote)
            return kNetworkDriver;
    return kUnknownDriver;
}

const FileSystemType &FuseFamily::driverOf(int fd)
{
    MountInfo mount;
    if (!MountInfo::of(fd, mount))
        return kUnknownDriver;
    return driverOf(mount, deviceStart(fd, mount));
}

const FileSystemFamily &FuseFamily::resolved(int fd) const
{
    return driverOf(fd).family;
}

std::string FuseFamily::unreachable(int fd) const
{
    const FileSystemType &driver = driverOf(fd);
    if (std::string reason = driver.family.untouchable(driver); !reason.empty())
        return reason;
    return driver.family.unreachable(fd);
}

std::string FuseFamily::keptElsewhere(const File &file) const
{
    return driverOf(file.fd).family.refusal(file);
}

bool FuseFamily::sync(int fd) const
{
    return driverOf(fd).family.sync(fd);
}

} // namespace srm::fs
