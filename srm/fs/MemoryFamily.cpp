/*
 * Decides whether files on tmpfs may be erased by reading the swap table, from /proc/swaps or the
 * table set for tests. untouchable() returns an empty reason only when that table was read and
 * lists no area outside zram; otherwise it returns the refusal text.
 */
#include "MemoryFamily.h"

#include "KernelHeld.h"

#include <cstdio>
#include <sstream>

namespace srm::fs {

namespace {

std::string readSwapTable()
{
    std::string text;
    std::FILE *swaps = std::fopen("/proc/swaps", "re");
    if (!swaps)
        return text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, swaps)) > 0)
        text.append(buffer, got);
    std::fclose(swaps);
    return text;
}

} // namespace

// Skips the heading and checks the first field of each line, unescaped. Any area whose name does
// not start with /dev/zram counts as a disk, so "/swapfile file 1024 0 -2" gives true. A table
// holding only its heading gives false.
bool MemoryFamily::swapsToDisk(const std::string &swapTable)
{
    std::istringstream lines(swapTable);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name))
            continue;
        if (KernelHeld::unescaped(name).rfind("/dev/zram", 0) != 0)
            return true;
    }
    return false;
}

std::string MemoryFamily::untouchable(const FileSystemType &) const
{
    // Without the table nothing shows that no page went to a disk.
    const std::string table = s_swapTable ? std::string(s_swapTable) : readSwapTable();
    if (!table.empty() && !swapsToDisk(table))
        return {};
    return "lies in memory (tmpfs) on a system that swaps to a disk: pages of it the system wrote to "
           "swap keep their old content there, where no overwrite reaches; left alone";
}

} // namespace srm::fs
