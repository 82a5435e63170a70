#pragma once

#include "FileSystemFamily.h"

namespace srm::fs {

// ext2, ext3 and ext4 (one type to the kernel). What an erasure changes goes to the journal
// first and to its home place later: until then the journal holds copies of the folder blocks (the
// old names) and attribute blocks (the old values), and a block freed before its overwritten
// version went home keeps its old bytes. So files and folders about to go are held until the
// journal is home, and the run ends with the journal written home and its copies zeroed (the
// checkpoint request of kernels 5.13 and later; without it, a sync and a word of what may stay).
class Ext4Family : public FileSystemFamily
{
public:
    bool holdsUntilHome(mode_t mode) const override;
    bool writesHomeOnRequest() const override;
    Home writeJournalHome(int fd, bool clear) const override;
    std::string whatMayStay() const override;
    // Its sync commits the journal and flushes the disk's cache whether anything was committed or not.
    bool syncsWrittenTogether() const override;
};

} // namespace srm::fs
