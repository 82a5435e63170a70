#!/bin/sh
# Inside the user-mode kernel: a device that fails the tool's writes, two ways. With the
# device-mapper's error target over the blocks of the file alone, and with dm-flakey refusing every
# write (error_writes) once the file system is mounted. Each prints one line:
#   <case> status=<the tool's exit status> kept=<yes|no>
# followed by what the tool wrote to standard error.
#
# Environment: NW_TOOL (the tool), NW_HELPER and NW_MODULES (see tests/common/uml/init.sh),
# NW_CONTENT (the content marker). The disk is /dev/ubdb.
set -u

die() { echo "write-errors: $*" >&2; exit 3; }
load() {
    for module in "$@"; do
        line=$(grep -E "(^|/)$module\.ko:" "$NW_MODULES/modules.dep") || return 1
        modules=
        for dep in ${line#*:}; do modules="$NW_MODULES/$dep $modules"; done
        "$NW_HELPER" insmod $modules "$NW_MODULES/${line%%:*}" || return 1
    done
}

load dm-mod dm-flakey || die "cannot load the device-mapper"
disk=/dev/ubdb
sectors=$(blockdev --getsz "$disk") || die "cannot size the disk"
mkdir -p /run/mnt

# The file's blocks in 512-byte sectors, from the extent map ("ext: logical: physical: ...").
file_sectors() {
    filefrag -v -b512 "$1" | awk '/^ *[0-9]+:/ { gsub(/\.\./, " "); gsub(/:/, " "); $0 = $0; print $4, $6 }'
}

run_case() { # name
    "$NW_TOOL" -fsvrz /run/mnt/marked.txt > /dev/null 2> /run/errors
    status=$?
    kept=no
    [ -e /run/mnt/marked.txt ] && kept=yes
    echo "$1 status=$status kept=$kept"
    cat /run/errors
}

make_file() {
    mkfs.ext4 -q -F -T default "$1" || die "cannot make the file system"
    "$NW_HELPER" mount ext4 "$1" /run/mnt "" || die "cannot mount"
    yes "$NW_CONTENT" | head -n 40000 > /run/mnt/marked.txt
    sync
}

# The error target over the file's blocks, a linear map everywhere else.
make_file "$disk"
extents=$(file_sectors /run/mnt/marked.txt)
"$NW_HELPER" umount /run/mnt || die "cannot unmount"
[ -n "$extents" ] || die "cannot find the file's blocks"
table=/run/table
: > "$table.tmp"
at=0
echo "$extents" | sort -n | while read -r start length; do
    [ "$start" -gt "$at" ] && echo "$at $((start - at)) linear $disk $at"
    echo "$start $length error"
    at=$((start + length))
    echo "$at" > /run/at
done > "$table"
at=$(cat /run/at)
[ "$at" -lt "$sectors" ] && echo "$at $((sectors - at)) linear $disk $at" >> "$table"
dmsetup create nwerror < "$table" && dmsetup mknodes nwerror || die "cannot make the error device"
"$NW_HELPER" mount ext4 /dev/mapper/nwerror /run/mnt "" || die "cannot mount the error device"
run_case error-target
"$NW_HELPER" umount /run/mnt
dmsetup remove nwerror

# dm-flakey: the device takes every write until the tool starts, then refuses them all.
dmsetup create nwflakey --table "0 $sectors linear $disk 0" && dmsetup mknodes nwflakey || die "cannot make the flakey device"
make_file /dev/mapper/nwflakey
dmsetup suspend nwflakey &&
    dmsetup load nwflakey --table "0 $sectors flakey $disk 0 0 1 1 error_writes" &&
    dmsetup resume nwflakey || die "cannot make the device refuse writes"
run_case flakey-error-writes
"$NW_HELPER" umount /run/mnt
dmsetup remove nwflakey
exit 0
