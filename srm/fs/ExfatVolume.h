#pragma once

#include "base/Descriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace srm::fs {

// An exFAT volume read straight from its device, beside the driver that has it mounted (the kernel's
// or a FUSE one): nothing is ever written through it. It shows a folder's entry slots as they lie on
// the device, which is how the erasure learns where the sets of entries it removed left their names
// and checks that throwaway entries took their place.
class ExfatVolume
{
public:
    // The type byte of each 32-byte slot of a folder, in order. Below 0x80 a slot is free: 0 was
    // never used, anything else was removed and keeps what it held (0x41: a piece of a name).
    using Slots = std::vector<std::uint8_t>;
    static constexpr std::uint8_t kRemovedName = 0x41;

    // Opens the device that fd's file system is mounted from, read-only, and checks that it is an
    // exFAT volume and the very device fd lies on. False with the reason otherwise.
    bool open(int fd, std::string &why);
    // The same with the device given (tests: an image file).
    bool open(base::Descriptor device, std::string &why);

    // The slots of the folder at the path below the volume's top (its names, outermost first), and
    // the live names in it. False with the reason when it cannot be read or found.
    bool readFolder(const std::vector<std::string> &path, Slots &slots, std::vector<std::string> &names,
                    std::string &why) const;

    // The folder's path below the volume's top, from where fd (a folder on the mounted volume) is
    // now and the mount it lies in. False when it cannot be told.
    static bool pathOf(int fd, std::vector<std::string> &path);

private:
    struct Chain
    {
        std::uint32_t first = 0;
        bool contiguous = false;
        std::uint64_t length = 0; // bytes, when contiguous
    };
    bool readChain(const Chain &chain, std::vector<unsigned char> &bytes) const;
    bool readAt(std::uint64_t offset, void *buffer, std::size_t size) const;

    base::Descriptor m_device;
    std::uint64_t m_fatOffset = 0;  // bytes
    std::uint64_t m_heapOffset = 0; // bytes
    std::uint32_t m_clusterCount = 0;
    std::uint32_t m_rootCluster = 0;
    std::uint64_t m_clusterSize = 0;
};

} // namespace srm::fs
