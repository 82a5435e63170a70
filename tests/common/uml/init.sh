#!/bin/sh
# The first process of a user-mode kernel started by the tests. The root is the host's, read-only
# (hostfs); the test's scratch folder is mounted writable at the same path, holding the script to
# run. Its output and exit status are left there, and the machine stops.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# The kernel keeps only the classic floating-point state of its processes (see launch.c): the C
# library must not pick its AVX routines, whose wide registers would not survive a switch.
export GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX,-AVX2,-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-AVX_VNNI,-EVEX,-FMA,-FMA4
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev 2>/dev/null
mount -t tmpfs tmpfs /run
mount -t hostfs -o "$nwscratch" hostfs "$nwscratch"
# What the scripts use in place of the host's modprobe and mount (see helper.c).
export NW_HELPER="$nwhelper"
export TMPDIR=/run
export NW_MODULES="/usr/lib/uml/modules/$(uname -r)"
cd "$nwscratch" && sh ./script.sh > output 2>&1
echo $? > status
sync
poweroff -f
