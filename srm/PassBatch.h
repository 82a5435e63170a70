#pragma once

#include "PassWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace srm {

namespace fs {
class FileSystemFamily;
}

// The passes of many small files of one file system written together: the first pass to every
// file, one sync of the file system, the second pass to every file, one sync, and so on. No byte of
// a file's next pass is written before its last pass is on the disk, as when each file is synced by
// itself, for a fraction of the syncs: a sync of the file system costs about what one file's sync
// does. A write that fails fails that file alone; a sync that fails fails every file it was for.
// Then each file's end (its removal, its answer) and each step queued between them (an answer
// owed, a folder emptied) comes in the order they were added. Bounded in files, bytes and open
// descriptors; the caller runs it before a file it does not accept.
class PassBatch
{
public:
    struct Limits
    {
        std::size_t files = 256;
        std::uint64_t bytes = 32ULL << 20;
        int descriptors = 512;
    };
    // A file's outcome once the batch has run: written (every pass is on the disk) or why not.
    using Done = std::function<void(const PassWriter::Plan &plan, bool written, const std::string &reason)>;

    PassBatch(PassWriter &writer, const Limits &limits);
    PassBatch(const PassBatch &) = delete;
    PassBatch &operator=(const PassBatch &) = delete;

    bool empty() const { return m_entries.empty(); }
    std::size_t files() const { return m_files; }
    // Whether a file of that file system, with that many bytes to write and descriptors held, fits.
    bool accepts(dev_t device, std::uint64_t bytes, int descriptors) const;
    // Whether a step holding that many descriptors fits.
    bool hasRoomFor(int descriptors) const { return m_descriptors + descriptors <= m_limits.descriptors; }
    // Whether the file waits in the batch.
    bool holds(dev_t device, ino_t inode) const;
    // fd: the file, open for writing until done is called; family: that of its file system.
    void add(int fd, dev_t device, ino_t inode, PassWriter::Plan plan, const std::string &label,
             int descriptors, const fs::FileSystemFamily &family, Done done);
    // Runs in its turn among the files' ends; descriptors: those it holds meanwhile.
    void addStep(std::function<void()> step, int descriptors = 0);
    // The last check of every file before its first byte is written: a reason fails it.
    void refuse(const std::function<std::string(int fd, dev_t device, ino_t inode)> &why);
    // Writes every pass, then calls each file's Done and each step in order, and is empty again.
    // Asked to stop before its first byte, it writes nothing and calls nothing (see abandon()).
    void run(bool (*stopped)());
    // Empties the batch without writing or calling anything.
    void abandon();

private:
    struct Entry
    {
        int fd = -1; // -1 for a step
        dev_t device = 0;
        ino_t inode = 0;
        PassWriter::Plan plan;
        std::string label;
        Done done;
        std::function<void()> step;
        bool written = true; // so far
        std::string reason;
    };

    // Forces the pass just written to the live files to the disk; false fails them all.
    bool syncPass(std::vector<Entry> &entries, std::string &reason) const;

    PassWriter &m_writer;
    Limits m_limits;
    std::vector<Entry> m_entries;
    const fs::FileSystemFamily *m_family = nullptr;
    dev_t m_device = 0;
    std::size_t m_files = 0;
    std::uint64_t m_bytes = 0;
    int m_descriptors = 0;
};

} // namespace srm
