#pragma once

#include "FileSystemFamily.h"

namespace srm::fs {

// FAT (vfat, msdos): a removed entry keeps its bytes in its folder, only its first one marked, so
// its long name can be read back from its slots and its short name lacks one letter; a rename
// writes the new name elsewhere and leaves the old slots so as well. The content is written in
// place. So removals are put off to the end of the run and, once they went, every free slot of
// each folder they left is taken by a throwaway entry of one slot (a short name in capitals), until
// the folder would grow; the throwaways go once the folders are on the disk. A folder about to go
// is filled first.
class FatFamily : public FileSystemFamily
{
public:
    bool putsRemovalsOff() const override;
    bool fillsAfterRemoval() const override;
    bool fillFreedEntries(int folderFd, std::vector<std::string> &throwaways) const override;

    // A name that takes exactly one slot, under every setting of the drivers: eight capitals or digits.
    static std::string oneSlotName();
};

} // namespace srm::fs
