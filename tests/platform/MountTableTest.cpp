/*
 * Parses a mountinfo-style table into the set of its mount points, undoing the octal escapes the
 * kernel writes in that field.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

TEST(MountTable, everyMountPointWithItsOwnBytes)
{
    // The fifth field is the mount point: \040 becomes a space and \134 a backslash, other bytes
    // stay as they are, and a line too short to hold the field is skipped.
    const QByteArray table = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                             "23 22 0:21 / /proc rw - proc proc rw\n"
                             "40 22 8:17 / /media/me/My\\040Stick rw shared:5 - vfat /dev/sdb1 rw\n"
                             "41 22 0:40 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                             "42 22 8:2 /x /mnt/M\xFC\\134 rw - ext4 /dev/sda2 rw\n"
                             "short line\n";
    EXPECT_EQ(MountTable::mountPoints(table),
              (QSet<QByteArray>{"/", "/proc", "/media/me/My Stick", "/run/user/1000", "/mnt/M\xFC\\"}))
        << "every mount point, whatever lies below it, with its own bytes";
    // An escape cut short by the end of the field is kept as it stands.
    EXPECT_EQ(MountTable::unescapedField("/a\\04"), QByteArray("/a\\04"));
}
