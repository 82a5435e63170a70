#pragma once

#include "FileSystemFamily.h"

namespace srm::fs {

// File systems kept in memory that the kernel may write out to swap (tmpfs). Overwriting a file
// there overwrites the pages that hold it, and nothing of it stays in memory once it is removed;
// but a page the kernel swapped out and back in leaves its old bytes in the swap area, which no
// write reaches. So files there are erased only while nothing swaps to a disk (compressed memory,
// zram, is no disk); otherwise they are refused untouched.
class MemoryFamily : public FileSystemFamily
{
public:
    std::string untouchable(const FileSystemType &type) const override;

    // Whether the swap table (the text of /proc/swaps) lists an area on a disk or in a file.
    static bool swapsToDisk(const std::string &swapTable);
    // Tests: the table read in place of /proc/swaps.
    static void setSwapTableForTests(const char *table) { s_swapTable = table; }

private:
    static inline const char *s_swapTable = nullptr;
};

} // namespace srm::fs
