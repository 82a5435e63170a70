/*
 * Reads an exFAT volume directly from its block device, without going through the driver, to list
 * one folder's raw slot type bytes and the names it holds. open(fd) opens the device that the
 * mount table names for the file's mount and checks that it is the very device the file lies on;
 * open(device) then takes the volume's layout from the boot sector. readFolder depends on a
 * successful open: it starts at the root cluster and follows the path one folder at a time through
 * readChain. pathOf turns a descriptor into that path of names inside the volume.
 */
#include "ExfatVolume.h"

#include "MountInfo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srm::fs {

namespace {

// Type bytes for a file entry, its stream entry and its name entries, matched against the first
// byte of each 32-byte slot.
constexpr std::uint8_t kFile = 0x85;
constexpr std::uint8_t kStream = 0xC0;
constexpr std::uint8_t kName = 0xC1;
constexpr std::uint16_t kDirectoryAttribute = 0x10;
// A stream flag meaning the data lies in consecutive clusters, so the FAT is not consulted.
constexpr std::uint8_t kNoFatChain = 0x02;
// A folder of exFAT holds at most 256 MiB of entries; a chain longer than that is damaged.
constexpr std::uint64_t kLargestFolder = 256ull << 20;

// Assembles on-disk little-endian fields byte by byte, whatever the host's byte order.
std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t le64(const unsigned char *p)
{
    return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}

// Encodes a code point in 1 to 4 UTF-8 bytes, so that decoded names can be compared with UTF-8
// names; for example, 0xE9 becomes C3 A9.
void appendUtf8(std::string &out, std::uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// exFAT compares names without regard to case; letters beyond ASCII are not folded here, so such a
// name must be given as it was written.
bool sameName(const std::string &a, const std::string &b)
{
    // Byte lengths must match; after folding, "docs" and "DOCS" compare equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool ExfatVolume::open(int fd, std::string &why)
{
    MountInfo mount;
    struct stat onIt
    {
    };
    if (::fstat(fd, &onIt) != 0 || !MountInfo::of(fd, mount)) {
        why = "its device cannot be told";
        return false;
    }
    // Opened read-only; the table's source string is only a hint until the checks below pass.
    base::Descriptor device(::open(mount.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat info
    {
    };
    // The table names what the driver was given; only the device the files lie on counts.
    if (!device.valid() || ::fstat(device.get(), &info) != 0 || !S_ISBLK(info.st_mode) ||
        info.st_rdev != onIt.st_dev) {
        why = "its device cannot be read (that needs an administrator)";
        return false;
    }
    // On success the device descriptor stays in m_device for every later read.
    return open(std::move(device), why);
}

bool ExfatVolume::open(base::Descriptor device, std::string &why)
{
    m_device = std::move(device);
    unsigned char boot[512];
    // The boot sector must carry the exFAT name at byte 3.
    if (!readAt(0, boot, sizeof boot) || std::memcmp(boot + 3, "EXFAT   ", 8) != 0) {
        why = "its device holds no exFAT volume";
        return false;
    }
    // Both sizes are stored as powers of two: sectors of 512 to 4096 bytes and clusters of at most
    // 2^25 bytes, which bounds m_clusterSize before it is used as a read size.
    const unsigned sectorShift = boot[108];
    const unsigned clusterShift = boot[109];
    if (sectorShift < 9 || sectorShift > 12 || sectorShift + clusterShift > 25) {
        why = "its exFAT volume is damaged";
        return false;
    }
    // Sector numbers become byte offsets through the sector shift; for example, sector 2048 with
    // 512-byte sectors lies at 1 MiB.
    m_fatOffset = std::uint64_t(le32(boot + 80)) << sectorShift;
    m_heapOffset = std::uint64_t(le32(boot + 88)) << sectorShift;
    m_clusterCount = le32(boot + 92);
    m_rootCluster = le32(boot + 96);
    m_clusterSize = std::uint64_t(1) << (sectorShift + clusterShift);
    return true;
}

// Reads until every byte has arrived, retrying after EINTR; an error, or 0 at the device's end,
// fails the read.
bool ExfatVolume::readAt(std::uint64_t offset, void *buffer, std::size_t size) const
{
    auto *bytes = static_cast<unsigned char *>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(m_device.get(), bytes, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += std::uint64_t(got);
        size -= std::size_t(got);
    }
    return true;
}

// Appends a folder's clusters to bytes in order. A contiguous chain reads ceil(length / cluster
// size) clusters starting at first; any other chain takes each next cluster from its 4-byte FAT
// entry.
bool ExfatVolume::readChain(const Chain &chain, std::vector<unsigned char> &bytes) const
{
    bytes.clear();
    std::uint32_t cluster = chain.first;
    const std::uint64_t clusters =
        chain.contiguous ? (chain.length + m_clusterSize - 1) / m_clusterSize : m_clusterCount;
    for (std::uint64_t i = 0; i < clusters; ++i) {
        // Heap clusters are numbered from 2. A number outside the volume, or a folder growing past
        // kLargestFolder, stops the read.
        if (cluster < 2 || cluster - 2 >= m_clusterCount || bytes.size() + m_clusterSize > kLargestFolder)
            return false;
        const std::size_t at = bytes.size();
        bytes.resize(at + m_clusterSize);
        if (!readAt(m_heapOffset + std::uint64_t(cluster - 2) * m_clusterSize, bytes.data() + at,
                    m_clusterSize))
            return false;
        if (chain.contiguous) {
            ++cluster;
            continue;
        }
        unsigned char next[4];
        if (!readAt(m_fatOffset + std::uint64_t(cluster) * 4, next, sizeof next))
            return false;
        cluster = le32(next);
        // A value of 0xFFFFFFF8 or above ends the chain, which is success.
        if (cluster >= 0xFFFFFFF8u)
            return true;
    }
    // A contiguous read ends normally when its count runs out; a FAT chain that never reached its
    // end mark fails.
    return chain.contiguous;
}

// Descends from the root, which is read as a FAT chain, matching one path name at each level. When
// depth equals path.size() the current folder is the wanted one, and every slot's type byte and
// every name in it are returned.
bool ExfatVolume::readFolder(const std::vector<std::string> &path, Slots &slots,
                             std::vector<std::string> &names, std::string &why) const
{
    Chain folder{m_rootCluster, false, 0};
    std::vector<unsigned char> bytes;
    for (std::size_t depth = 0;; ++depth) {
        if (!readChain(folder, bytes)) {
            why = "a folder of its exFAT volume cannot be read";
            return false;
        }
        const std::size_t count = bytes.size() / 32;
        if (depth == path.size()) {
            // One type byte for each 32-byte slot in the whole chain, including slots past the end
            // mark.
            slots.assign(count, 0);
            names.clear();
        }
        bool found = false;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char *slot = bytes.data() + i * 32;
            if (depth == path.size())
                slots[i] = slot[0];
            // The end mark stops only the search; the wanted folder is read to its last slot.
            if (slot[0] == 0 && depth < path.size())
                break; // nothing beyond the end mark
            // A file entry needs at least a stream entry and a name entry after it. slot[1] counts
            // the entries that follow the file entry.
            if (slot[0] != kFile || i + 2 >= count)
                continue;
            const unsigned secondaries = slot[1];
            const unsigned char *stream = slot + 32;
            // i + secondaries must stay inside the folder, so the name loop reads only slots that
            // exist.
            if (stream[0] != kStream || i + secondaries >= count)
                continue;
            std::string name;
            std::uint32_t pending = 0;
            // Name entries begin at the set's third slot; the first entry that is not a name ends
            // the name.
            for (unsigned k = 2; k <= secondaries; ++k) {
                const unsigned char *part = slot + 32 * k;
                if (part[0] != kName)
                    break;
                // Each name entry holds 15 UTF-16 units starting at byte 2. A high surrogate waits
                // for its low half: D83D followed by DE00 gives 0x1F600. The 1024-byte cap bounds
                // a damaged set.
                for (int c = 0; c < 15 && name.size() < 1024; ++c) {
                    const std::uint32_t unit = std::uint32_t(part[2 + 2 * c]) | std::uint32_t(part[3 + 2 * c])
                                                                                    << 8;
                    if (unit >= 0xD800 && unit < 0xDC00) {
                        pending = unit;
                    } else if (unit >= 0xDC00 && unit < 0xE000 && pending) {
                        appendUtf8(name, 0x10000 + ((pending - 0xD800) << 10) + (unit - 0xDC00));
                        pending = 0;
                    } else {
                        appendUtf8(name, unit);
                    }
                }
            }
            // The name's length in characters, not the slots' padding.
            std::string trimmed;
            std::size_t characters = 0;
            // stream[3] is the name's length in characters. Counting UTF-8 lead bytes drops the
            // padding, so a 5-character name keeps 5 of its 15 decoded characters.
            const std::size_t wanted = stream[3];
            for (std::size_t at = 0; at < name.size() && characters < wanted; ++characters) {
                std::size_t width = 1;
                const auto lead = static_cast<unsigned char>(name[at]);
                width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                trimmed += name.substr(at, width);
                at += width;
            }
            // In the wanted folder every name is kept, files and folders alike.
            if (depth == path.size()) {
                names.push_back(trimmed);
                continue;
            }
            // Only a folder entry with a matching name is followed; its stream entry supplies the
            // first cluster, whether the clusters are contiguous, and the data length.
            const std::uint16_t attributes = std::uint16_t(slot[4] | slot[5] << 8);
            if ((attributes & kDirectoryAttribute) && sameName(trimmed, path[depth])) {
                folder = Chain{le32(stream + 20), (stream[1] & kNoFatChain) != 0, le64(stream + 24)};
                found = true;
                break;
            }
        }
        if (depth == path.size())
            return true;
        // A path name with no match fails, rather than reading some other folder.
        if (!found) {
            why = "a folder of its exFAT volume cannot be found on the device";
            return false;
        }
    }
}

// The /proc/self/fd link gives the folder's path as mounted; the mount point is cut off and the
// mount's root within the volume is put in front. For example, mount point /media/x with root /
// and link /media/x/a/b gives "a", "b".
bool ExfatVolume::pathOf(int fd, std::vector<std::string> &path)
{
    MountInfo mount;
    if (!MountInfo::of(fd, mount))
        return false;
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    // A link that fills the buffer may have been cut short, so it fails.
    if (length <= 0 || std::size_t(length) >= sizeof buffer)
        return false;
    std::string where(buffer, std::size_t(length));
    const std::string &top = mount.mountPoint;
    // The link must be the mount point itself, or lie below it at a '/' boundary, so /media/xy is
    // not taken to be inside /media/x.
    if (where.compare(0, top.size(), top) != 0 ||
        (where.size() > top.size() && top != "/" && where[top.size()] != '/'))
        return false;
    // Below the mount, then below the folder of the volume it shows.
    const std::string inVolume = mount.root + "/" + where.substr(top.size());
    path.clear();
    std::size_t start = 0;
    while (start <= inVolume.size()) {
        const std::size_t end = inVolume.find('/', start);
        const std::string part =
            inVolume.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A ".." part fails the whole call; empty and "." parts are skipped.
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            path.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace srm::fs
