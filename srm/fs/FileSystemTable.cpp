#include "FileSystemTable.h"

#include "Ext4Family.h"
#include "FileSystemFamily.h"
#include "KeptDataFamily.h"
#include "SystemFamily.h"
#include "XfsFamily.h"

namespace srm::fs {

namespace {

const FileSystemFamily kPlain;
const Ext4Family kExt4;
const XfsFamily kXfs;
const KeptDataFamily kOverlay("lies on an overlay: writing makes a new copy in the upper layer and "
                              "leaves the lower one as it was; left alone");
const KeptDataFamily kCopyOnWrite("lies on a copy-on-write file system: overwriting writes new blocks "
                                  "and leaves the old ones on the device; left alone");
const KeptDataFamily kBtrfs("lies on btrfs without the no-copy-on-write attribute: overwriting writes "
                            "new blocks and leaves the old ones on the device; left alone",
                            KeptDataFamily::NoCopyOnWrite::Honoured);
const SystemFamily kSystem;

const FileSystemType kTypes[] = {
    {0xEF53, "ext4", kExt4}, // ext2 and ext3 too
    {0x58465342, "xfs", kXfs},
    {0x794c7630, "overlay", kOverlay},
    {0x9123683e, "btrfs", kBtrfs},
    {0x2fc12fc1, "zfs", kCopyOnWrite},
    // Settings, state and firmware shown as files, and the kernel's own bookkeeping.
    {0x9fa0, "proc", kSystem},
    {0x62656572, "sysfs", kSystem},
    {0x64626720, "debugfs", kSystem},
    {0x74726163, "tracefs", kSystem},
    {0x73636673, "securityfs", kSystem},
    {0xde5e81e4, "efivarfs", kSystem},
    {0x27e0eb, "cgroup", kSystem},
    {0x63677270, "cgroup2", kSystem},
    {0x62656570, "configfs", kSystem},
    {0xcafe4a11, "bpf", kSystem},
    {0x6165676c, "pstore", kSystem},
    {0x1cd1, "devpts", kSystem},
    {0xf97cff8c, "selinuxfs", kSystem},
    {0x43415d53, "smackfs", kSystem},
    {0x65735543, "fusectl", kSystem},
    {0x42494e4d, "binfmt_misc", kSystem},
    {0x19800202, "mqueue", kSystem},
    {0x6e736673, "nsfs", kSystem},
    {0x67596969, "rpc_pipefs", kSystem},
    {0x6e667364, "nfsd", kSystem},
    {0xabba1974, "xenfs", kSystem},
    {0x0187, "autofs", kSystem},
    {0x9fa2, "usbdevfs", kSystem},
};

const FileSystemType kUnlisted{0, "", kPlain};

} // namespace

const FileSystemType &typeFor(std::uint32_t magic)
{
    for (const FileSystemType &type : kTypes)
        if (type.magic == magic)
            return type;
    return kUnlisted;
}

} // namespace srm::fs
