#pragma once

#include <QString>

// Solid-state detection. The folder sizes and the folder maker nothing in the program calls are
// kept apart, in DormantFileManagerUtils.
class NSFileManagerUtils
{
public:
    // Whether the path lies on a solid-state drive: the block device behind the path's file system
    // (or a device under it: partition to disk, device-mapper and md devices to their members)
    // reports itself as not rotational within nine steps.
    static bool isSolidState(const char *path);

    // Where sysfs is read from (tests build fake trees); an empty path restores "/sys".
    static void setSysfsRoot(const QString &root);
    static QString sysfsRoot();
    // The device-number part of isSolidState, for tests that cannot choose a path's device.
    static bool isSolidStateDevice(unsigned major, unsigned minor);
};
