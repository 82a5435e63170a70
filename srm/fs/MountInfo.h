#pragma once

#include "base/Descriptor.h"

#include <cstdint>
#include <string>

namespace srm::fs {

// One line of the kernel's mount table for this process (/proc/self/mountinfo): how a mount came
// to be, as the kernel keeps it. FUSE drivers are told apart by it, and a file system's device or
// its topmost folder found through it.
struct MountInfo
{
    std::uint64_t id = 0;
    std::string root;       // the folder of the file system that the mount shows
    std::string mountPoint; // where it is mounted, in this process's view
    std::string type;       // "fuseblk", "ext4"...
    std::string subtype;    // after the type's dot ("fuse.sshfs"), or empty
    std::string source;     // the device or whatever the driver named

    // The line of the mount that the descriptor was reached through; false when the kernel does
    // not say (the mount may belong to another mount namespace than this process's).
    static bool of(int fd, MountInfo &info);
    // The line of the mount id in a table's text; false when it is not there or is garbled.
    static bool find(const std::string &table, std::uint64_t id, MountInfo &info);
    // A folder of fd's file system that still exists: fd's own (a folder) unless it was removed,
    // else the topmost folder of its mount. Invalid when there is none.
    static base::Descriptor liveFolderOn(int fd);
};

} // namespace srm::fs
