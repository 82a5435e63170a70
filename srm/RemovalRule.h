#pragma once

#include <string>
#include <sys/stat.h>

namespace srm {

// Whether an entry can be taken out of its folder by this process, asked before anything of it
// is written: a file whose content is gone but whose name stays would be lost and still there. The
// tool asks it before it opens a file for writing, and the erasure worker before it hands a file to
// the tool or removes an entry itself, so both keep one rule.
namespace removal {

// Why the entry (examined as entry) cannot be removed from the folder folderFd (a descriptor of
// any kind, O_PATH included), or empty when it can: the folder must be writable and searchable by
// the effective ids, must not be marked immutable or append-only, and a sticky folder lets only
// the owner of the entry or of the folder (or an administrator) remove it.
std::string whyNotRemovable(int folderFd, const struct stat &entry);

} // namespace removal

} // namespace srm
