#pragma once

#include "FileSystemFamily.h"

#include <cstdint>
#include <string>
#include <vector>

namespace srm::fs {

// exFAT, through the kernel's driver or a FUSE one. A removed file leaves its set of entries in its
// folder, marked free but whole: the full name stays in its name entries. The content is written in
// place. So removals are put off to the end of the run and, once they went, every free stretch of
// the folder that holds a removed entry is covered exactly with throwaway entries, placed by
// reading the folder's slots from the device (a set takes 3 to 19 slots, and the driver puts a new
// one in the first stretch it fits, so a stretch tiled blindly could keep the end of a name); the
// device is read again to see that nothing removed is left. A folder about to go is filled first.
// Reading the device needs an administrator: without that, nothing here is erased.
class ExfatFamily : public FileSystemFamily
{
public:
    enum class Driver { Kernel, Fuse };
    explicit ExfatFamily(Driver driver) : m_driver(driver) {}

    std::string unreachable(int fd) const override;
    bool putsRemovalsOff() const override;
    bool fillsAfterRemoval() const override;
    bool fillFreedEntries(int folderFd, std::vector<std::string> &throwaways) const override;
    std::string notFilled(int error) const override;
    bool sync(int fd) const override;

    // The sizes (in slots) of the sets that cover the free stretches holding removed entries, each
    // stretch's in order, stretches in the folder's order. A stretch shorter than a set cannot be
    // covered and is passed over.
    static std::vector<int> coveringSets(const std::vector<std::uint8_t> &slots);
    // The slots of removed name entries that are not in a stretch too short to cover.
    static std::vector<std::size_t> uncoveredNames(const std::vector<std::uint8_t> &slots);

private:
    Driver m_driver;
};

} // namespace srm::fs
