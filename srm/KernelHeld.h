#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace srm {

// Files the kernel holds for itself: the disk image behind an attached loop device (the kernel
// reads and writes it as a disk, and what is mounted from it breaks when it changes underneath) and
// an active swap file (the kernel keeps memory pages in it). Such a file is never written, whatever
// its permissions say; the person learns why, and what to do first.
class KernelHeld
{
public:
    // What the kernel's tables say at one moment: the disk images behind the loop devices and the
    // files the swap table lists. Read once, they answer for every file of a batch opened before.
    struct Tables
    {
        struct Image
        {
            dev_t device = 0;
            ino_t inode = 0;
            std::string loop; // "/dev/loop3"
        };
        std::vector<Image> images;
        std::vector<std::pair<dev_t, ino_t>> swapFiles;
    };
    static Tables read();

    // Why the file may not be written, in plain words, or empty when the kernel does not hold it.
    // device and inode are the file's as examined through fd. A descriptor open for writing lets the
    // inode answer as well: the kernel marks an active swap file, and the mark holds in every mount
    // namespace, where the swap table may name it by a path this process cannot see.
    static std::string reason(int fd, dev_t device, ino_t inode);
    // The same, against tables read after the file was opened and before any of it is written.
    static std::string reason(int fd, dev_t device, ino_t inode, const Tables &tables);

    // The loop device ("/dev/loop3") whose disk image the file is, or empty.
    static std::string loopDeviceBackedBy(dev_t device, ino_t inode);
    // Whether the swap table (/proc/swaps) lists the file as in use.
    static bool listedAsSwap(dev_t device, ino_t inode);
    // Whether the kernel marks the inode as an active swap file; only a descriptor open for writing
    // can ask (false otherwise).
    static bool markedAsSwap(int fd);
    // A name as the kernel's tables write it, with blank, tab, newline and backslash as octal
    // escapes ("\040"), back as it was.
    static std::string unescaped(const std::string &field);
};

} // namespace srm
