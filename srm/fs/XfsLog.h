#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace srm::fs {

// The log of an XFS file system, followed through what the kernel shows of it: its size from the
// file system's geometry, where its head stands (cycle and block) from /sys/fs/xfs. XFS writes
// every change of its metadata (folder blocks with their names, attribute values) to the log first,
// and never clears it: the old records stay until the head comes round to them again. Writing the
// log round once, with throwaway changes, leaves nothing in it that was there before.
class XfsLog
{
public:
    struct Head
    {
        std::uint64_t cycle = 0;
        std::uint64_t block = 0; // in units of 512 bytes, as the kernel counts them
    };

    // Why the log of fd's file system cannot be followed from here, or empty.
    static std::string whyNotFollowed(int fd);
    // The log's size in units of 512 bytes; false (errno set) when the geometry cannot be read.
    static bool sizeOf(int fd, std::uint64_t &units);
    static bool headOf(int fd, Head &head);
    // How far the head has gone from one place to another, in units of a log of that size.
    static std::uint64_t distance(const Head &from, const Head &to, std::uint64_t size);

    // Writes the log round once from where its head stands: empty throwaway files with attribute
    // values, made and removed in a throwaway folder inside folderFd and written home in small
    // groups, until the head has gone the whole log's length and that is on the disk. Bounded in
    // time by the log's size; false (errno set: ETIMEDOUT when it took too long) when it could not be.
    static bool writeRound(int fd, int folderFd);
    // The longest writeRound() may take for a log of that many units.
    static std::chrono::seconds timeAllowed(std::uint64_t units);
};

} // namespace srm::fs
