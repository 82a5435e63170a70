#include "FileSystemTable.h"

#include "ExfatFamily.h"
#include "Ext4Family.h"
#include "FatFamily.h"
#include "FileSystemFamily.h"
#include "FuseFamily.h"
#include "MemoryFamily.h"
#include "RefusedFamily.h"
#include "SystemFamily.h"
#include "XfsFamily.h"

namespace srm::fs {

namespace {

const FileSystemFamily kPlain;
const Ext4Family kExt4;
const XfsFamily kXfs;
const FatFamily kFat;
const ExfatFamily kExfat(ExfatFamily::Driver::Kernel);
const MemoryFamily kMemory;
const FuseFamily kFuse;
const RefusedFamily kOverlay("lies on an overlay: writing makes a new copy in the upper layer and "
                             "leaves the lower one as it was; left alone");
const RefusedFamily kCopyOnWrite("lies on a copy-on-write file system: overwriting writes new blocks "
                                 "and leaves the old ones on the device; left alone");
const RefusedFamily kBtrfs("lies on btrfs, which writes every change somewhere new: old copies of the "
                           "file's names and metadata (dozens of each name) stay on the device, and of "
                           "its content too unless it has the no-copy-on-write attribute; left alone");
const RefusedFamily kF2fs("lies on f2fs, which writes every change somewhere new: old copies of the "
                          "file's names, and of the content of small files kept with them, stay on "
                          "the device; left alone");
const RefusedFamily kNilfs("lies on nilfs2, which keeps every change as a checkpoint: the old content "
                           "and names stay on the device by design; left alone");
const RefusedFamily kNtfs("lies on NTFS, which keeps each name in the file's record and in its folder's "
                          "index after removal (and small files' content inside the record), where "
                          "no overwrite reaches; left alone");
const RefusedFamily kNetwork("lies on a network file system: the content and names are stored by "
                             "another machine (with whatever copies, snapshots and journal its own disk "
                             "keeps), out of reach from here; left alone");
const RefusedFamily kReadOnly("lies on a file system that cannot be written (an image such as squashfs "
                              "or a disc); left alone");
const RefusedFamily kUnknown("lies on a file system of a kind this program does not know: whether it keeps "
                             "copies of what is overwritten or removed cannot be told; left alone");
const SystemFamily kSystem;

const FileSystemType kTypes[] = {
    {0xEF53, "ext4", kExt4}, // ext2 and ext3 too
    {0x58465342, "xfs", kXfs},
    {0x4d44, "vfat", kFat}, // msdos too
    {0x2011BAB0, "exfat", kExfat},
    {0x65735546, "fuse", kFuse}, // fuseblk too: the driver decides
    {0x01021994, "tmpfs", kMemory},
    // Memory the kernel never swaps out.
    {0x858458f6, "ramfs", kPlain},
    {0x794c7630, "overlay", kOverlay},
    {0x9123683e, "btrfs", kBtrfs},
    {0x2fc12fc1, "zfs", kCopyOnWrite},
    {0xca451a4e, "bcachefs", kCopyOnWrite},
    {0xF2F52010, "f2fs", kF2fs},
    {0x3434, "nilfs2", kNilfs},
    {0x5346544e, "ntfs", kNtfs},
    {0x7366746e, "ntfs3", kNtfs},
    {0x6969, "nfs", kNetwork},
    {0xFF534D42, "cifs", kNetwork},
    {0xFE534D42, "smb2", kNetwork},
    {0x01021997, "9p", kNetwork},
    {0x00c36400, "ceph", kNetwork},
    {0x6B414653, "afs", kNetwork},
    {0x5346414F, "afs", kNetwork},
    {0x73757245, "coda", kNetwork},
    {0x20030528, "orangefs", kNetwork},
    {0x7461636f, "ocfs2", kNetwork},
    {0x01161970, "gfs2", kNetwork},
    {0x73717368, "squashfs", kReadOnly},
    {0xE0F5E1E2, "erofs", kReadOnly},
    {0x9660, "iso9660", kReadOnly},
    {0x28cd3d45, "cramfs", kReadOnly},
    {0x7275, "romfs", kReadOnly},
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

const FileSystemType kUnlisted{0, "", kUnknown};

} // namespace

const FileSystemType &typeFor(std::uint32_t magic)
{
    for (const FileSystemType &type : kTypes)
        if (type.magic == magic)
            return type;
    return kUnlisted;
}

} // namespace srm::fs
