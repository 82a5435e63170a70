#!/bin/sh
# Makes a file system on a device, fills it with marked files, writes them home, erases what a person
# would choose with the eraser given, and records what is left. The raw device is searched
# afterwards by the test. Runs as root, on the host (in a mount namespace of its own) or inside the
# user-mode kernel; both see the same paths.
#
# Environment:
#   NW_TYPE      ext2 ext3 ext4 xfs btrfs f2fs nilfs2 vfat exfat ntfs-3g ntfs3 overlay bindfs
#   NW_DEVICE    a block device, or an image file (attached to a loop device here)
#   NW_MNT       an empty folder to mount on
#   NW_OUT       the folder that takes the record: status, said, errors, and the sums of the
#                chosen files before (chosen) and after (after) the erase
#   NW_ERASER    the program ("/.../srm", "rm") and NW_FLAGS its flags ("-fsvrz", "-rf"); the
#                chosen paths are appended
#   NW_CONTENT NW_NAME NW_VALUE NW_CONTROL   the markers: content, the start of every erased
#                file's name, attribute values, and the name of the file that stays
#   NW_FILES     how many files the erased folder holds (12)
#   NW_MKFS_OPTIONS, NW_MOUNT_OPTIONS, NW_NOCOW (1: folders get no-copy-on-write first)
#   NW_MODULES, NW_HELPER   the kernel's modules and the helper that loads them and mounts
#                (inside the user-mode kernel)
set -u

say() { echo "scene: $*" >&2; }
die() { say "$*"; exit 3; }

files=${NW_FILES:-12}
mkfs_options=${NW_MKFS_OPTIONS:-}
mount_options=${NW_MOUNT_OPTIONS:-}
mkdir -p "$NW_MNT" "$NW_OUT" || die "cannot make the folders"

# Inside the user-mode kernel, modules are loaded and file systems mounted through its helper.
load() {
    [ -n "${NW_HELPER:-}" ] || return 0
    for module in "$@"; do
        line=$(grep -E "(^|/)$module\.ko:" "$NW_MODULES/modules.dep") || return 1
        modules=
        for dep in ${line#*:}; do modules="$NW_MODULES/$dep $modules"; done
        "$NW_HELPER" insmod $modules "$NW_MODULES/${line%%:*}" || return 1
    done
}
mount_fs() { # type device folder [options]
    if [ -n "${NW_HELPER:-}" ]; then
        "$NW_HELPER" mount "$1" "$2" "$3" "${4:-}"
    else
        mount -t "$1" ${4:+-o "$4"} "$2" "$3"
    fi
}
unmount_fs() {
    if [ -n "${NW_HELPER:-}" ]; then "$NW_HELPER" umount "$1"; else umount "$1"; fi
}

device=$NW_DEVICE
loop=
if [ -f "$NW_DEVICE" ]; then
    loop=$(losetup -f --show "$NW_DEVICE") || die "cannot attach the image"
    device=$loop
fi

# The file system the files are made on; overlay and bindfs stack on an ext4.
base_type=$NW_TYPE
case $NW_TYPE in overlay | bindfs) base_type=ext4 ;; esac

case $base_type in
    ext2 | ext3 | ext4) mkfs."$base_type" -q -F -T default $mkfs_options "$device" ;;
    xfs) mkfs.xfs -q -f $mkfs_options "$device" ;;
    btrfs) mkfs.btrfs -q -f $mkfs_options "$device" ;;
    f2fs) load crc32_generic f2fs && mkfs.f2fs -q -f $mkfs_options "$device" >/dev/null ;;
    nilfs2) load nilfs2 && mkfs.nilfs2 -q -f $mkfs_options "$device" ;;
    vfat) load vfat nls_cp437 nls_iso8859-1 nls_utf8 && mkfs.vfat -F 32 $mkfs_options "$device" >/dev/null ;;
    exfat) mkfs.exfat $mkfs_options "$device" >/dev/null ;;
    ntfs-3g | ntfs3) mkntfs -Q -F -q $mkfs_options "$device" ;;
    *) die "no such type: $base_type" ;;
esac || die "cannot make the file system"

base=$NW_MNT/base
top=$NW_MNT/top
mkdir -p "$base" "$top"

# The images turn discarded blocks into holes, which would pass for erased; sticks, cards and
# disks often keep them. File systems that discard freed blocks on their own are told not to.
case $base_type in
    f2fs | btrfs) mount_options=nodiscard${mount_options:+,$mount_options} ;;
esac

mount_all() {
    case $base_type in
        exfat) mount.exfat-fuse $mount_options "$device" "$base" ;;
        ntfs-3g) ntfs-3g $mount_options "$device" "$base" ;;
        vfat) mount_fs vfat "$device" "$base" "utf8${mount_options:+,$mount_options}" ;;
        *) mount_fs "$base_type" "$device" "$base" "$mount_options" ;;
    esac || return 1
    case $NW_TYPE in
        overlay)
            mkdir -p "$base/lower" "$base/upper" "$base/work" &&
                mount_fs overlay overlay "$top" "lowerdir=$base/lower,upperdir=$base/upper,workdir=$base/work"
            ;;
        bindfs) mkdir -p "$base/real" && bindfs "$base/real" "$top" ;;
    esac
}

unmount_all() {
    case $NW_TYPE in overlay | bindfs) unmount_fs "$top" || return 1 ;; esac
    unmount_fs "$base"
}

mount_all || die "cannot mount"
# Where the person's files are: through the stack for overlay and bindfs. An overlay's files come
# from its lower layer, as from a read-only image below a live system.
root=$base
case $NW_TYPE in
    overlay) root=$top ;;
    bindfs) root=$top ;;
esac
fill=$root
[ "$NW_TYPE" = overlay ] && fill=$base/lower

mkdir -p "$fill/erased" "$fill/kept" || die "cannot make the folders"
if [ "${NW_NOCOW:-0}" = 1 ]; then
    chattr +C "$fill/erased" "$fill/kept" || die "cannot set no-copy-on-write"
fi

lines() { # count text
    yes "$2" | head -n "$1"
}
long_value=$(lines 60 "$NW_VALUE" | tr '\n' '-')

# Small files (held inside the inode or the folder on some file systems), a few blocks, and many.
i=0
while [ "$i" -lt "$files" ]; do
    name="$fill/erased/$NW_NAME-$i-holiday-photo-number-$i.jpg"
    case $((i % 3)) in
        0) lines 2 "$NW_CONTENT" > "$name" ;;
        1) lines 300 "$NW_CONTENT" > "$name" ;;
        2) lines 6000 "$NW_CONTENT" > "$name" ;;
    esac || die "cannot write $name"
    case $((i % 4)) in
        0) setfattr -n user.comment -v "$NW_VALUE" "$name" 2>/dev/null ;;
        1) setfattr -n user.comment -v "$long_value" "$name" 2>/dev/null ;;
    esac
    i=$((i + 1))
done
kept_file="$fill/kept/$NW_NAME-kept-photo.jpg"
lines 300 "$NW_CONTENT" > "$kept_file" || die "cannot write the kept file"
setfattr -n user.comment -v "$NW_VALUE" "$kept_file" 2>/dev/null
echo "stays" > "$fill/kept/$NW_CONTROL-stays.txt" || die "cannot write the control"
sync

# Written home, as files are that have been on the disk a while.
unmount_all || die "cannot unmount"
mount_all || die "cannot mount again"

# The record is made locally and copied out whole: the user-mode kernel's host folders do not
# take appended writes. Few processes and little shell work: see tests/common/uml/launch.c for
# why the user-mode kernel's processes are best kept simple.
record=$(mktemp -d) || die "no temporary folder"
chosen_file="$root/kept/$NW_NAME-kept-photo.jpg"
md5sum "$chosen_file" "$root"/erased/* > "$record/chosen"

"$NW_ERASER" $NW_FLAGS "$chosen_file" "$root/erased" > "$record/said" 2> "$record/errors"
echo $? > "$record/status"

# What of the chosen files is left: the test compares the sums with those before.
md5sum "$chosen_file" "$root"/erased/* > "$record/after" 2> "$record/gone"
cp "$record"/* "$NW_OUT"/ || die "cannot copy the record out"
rm -rf "$record"

sync
unmount_all || die "cannot unmount at the end"
[ -n "$loop" ] && losetup -d "$loop"
exit 0
