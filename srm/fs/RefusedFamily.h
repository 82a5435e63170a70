#pragma once

#include "FileSystemFamily.h"

namespace srm::fs {

// File systems where an erase cannot reach everything of what it erases: an overlay writes a new
// copy in its upper layer and leaves the lower one as it was; a copy-on-write file system writes
// new blocks, and btrfs copies its metadata (names included) on every change even for a file that
// opts out of copy-on-write; a log-structured one (f2fs, nilfs2) writes every change somewhere new
// and keeps checkpoints; NTFS keeps names in its file records and indexes; a network file system's
// storage is the server's; a FUSE driver this program does not know may keep anything anywhere.
// Nothing there is written or removed (a removed name would survive as surely as overwritten
// content), and the reason says what would survive.
class RefusedFamily : public FileSystemFamily
{
public:
    explicit RefusedFamily(const char *reason) : m_reason(reason) {}

    std::string untouchable(const FileSystemType &type) const override;

protected:
    std::string keptElsewhere(const File &file) const override;

private:
    const char *m_reason;
};

} // namespace srm::fs
