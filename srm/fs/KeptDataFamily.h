#pragma once

#include "FileSystemFamily.h"

namespace srm::fs {

// File systems that keep the old data whatever is written over it: an overlay writes a new copy
// in its upper layer and leaves the lower one as it was; a copy-on-write file system writes new
// blocks and leaves the old ones on the device. An erase there would only look complete, so every
// file is refused untouched with the reason, unless the file itself opts out of copy-on-write
// where the family honours that (btrfs's no-copy-on-write attribute).
class KeptDataFamily : public FileSystemFamily
{
public:
    enum class NoCopyOnWrite { Ignored, Honoured };
    explicit KeptDataFamily(const char *reason, NoCopyOnWrite noCopyOnWrite = NoCopyOnWrite::Ignored)
        : m_reason(reason), m_noCopyOnWrite(noCopyOnWrite)
    {
    }

protected:
    std::string keptElsewhere(const File &file) const override;

private:
    const char *m_reason;
    NoCopyOnWrite m_noCopyOnWrite;
};

} // namespace srm::fs
