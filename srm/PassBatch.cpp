/*
 * Writes the passes of a batch of files on one file system, pass by pass: each pass goes to every
 * file still going, then one sync puts it on the disk before the next pass begins. accepts, add
 * and addStep fill the batch and keep its counts of files, bytes and descriptors. run empties the
 * batch, writes, and then calls each file's done and each step in the order they were added.
 * abandon drops everything without calling anything.
 */
#include "PassBatch.h"

#include "base/ErrorText.h"
#include "fs/FileSystemFamily.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace srm {

namespace {

const char kStoppedBefore[] = "asked to stop before it was overwritten; left as it was";

} // namespace

PassBatch::PassBatch(PassWriter &writer, const Limits &limits) : m_writer(writer), m_limits(limits) {}

bool PassBatch::accepts(dev_t device, std::uint64_t bytes, int descriptors) const
{
    // An empty batch takes any file, even one over the byte limit, so such a file runs alone.
    if (m_entries.empty())
        return true;
    // Only files pin the device: a batch holding steps alone takes a file of any file system.
    if (m_files > 0 && device != m_device)
        return false;
    // With the 32 MiB default and 30 MiB already held, a 3 MiB file is refused, and the caller
    // runs the batch first.
    return m_files < m_limits.files && m_bytes + bytes <= m_limits.bytes &&
           m_descriptors + descriptors <= m_limits.descriptors;
}

bool PassBatch::holds(dev_t device, ino_t inode) const
{
    // fd >= 0 skips steps, whose device and inode stay zero.
    for (const Entry &entry : m_entries)
        if (entry.fd >= 0 && entry.device == device && entry.inode == inode)
            return true;
    return false;
}

void PassBatch::add(int fd, dev_t device, ino_t inode, PassWriter::Plan plan, const std::string &label,
                    int descriptors, const fs::FileSystemFamily &family, Done done)
{
    // Each file overwrites the family and device, so when the caller checks accepts first, the
    // last file stands for all of them.
    m_family = &family;
    m_device = device;
    ++m_files;
    m_bytes += plan.bytes;
    m_descriptors += descriptors;
    Entry entry;
    entry.fd = fd;
    entry.device = device;
    entry.inode = inode;
    entry.plan = std::move(plan);
    entry.label = label;
    entry.done = std::move(done);
    m_entries.push_back(std::move(entry));
}

void PassBatch::addStep(std::function<void()> step, int descriptors)
{
    // A step counts only toward descriptors, never toward files or bytes.
    m_descriptors += descriptors;
    Entry entry;
    entry.step = std::move(step);
    m_entries.push_back(std::move(entry));
}

void PassBatch::abandon()
{
    // Whatever the files' ends hold (descriptors, cleared marks) is let go with them.
    std::vector<Entry> dropped = std::exchange(m_entries, {});
    m_files = 0;
    m_bytes = 0;
    m_descriptors = 0;
}

void PassBatch::refuse(const std::function<std::string(int fd, dev_t device, ino_t inode)> &why)
{
    for (Entry &entry : m_entries) {
        if (entry.fd < 0 || !entry.written)
            continue;
        if (std::string reason = why(entry.fd, entry.device, entry.inode); !reason.empty()) {
            entry.written = false;
            entry.reason = std::move(reason);
        }
    }
}

bool PassBatch::syncPass(std::vector<Entry> &entries, std::string &reason) const
{
    int first = -1;
    int live = 0;
    for (const Entry &entry : entries) {
        if (entry.fd >= 0 && entry.written && !entry.plan.chunks.empty()) {
            // The first live descriptor is the one synced alone, or the handle through which the
            // family syncs the whole file system.
            first = first < 0 ? entry.fd : first;
            ++live;
        }
    }
    if (live == 0)
        return true;
    // One file alone is synced by itself: a sync of its file system would also wait for whatever
    // else is being written there.
    const bool synced = live == 1 ? ::fdatasync(first) == 0 : m_family->syncWritten(first);
    if (!synced)
        reason = "cannot force the pass to the disk: " + base::errorText(errno);
    return synced;
}

void PassBatch::run(bool (*stopped)())
{
    // Emptied before anything else, so even the early return below leaves the batch empty and its
    // counts at zero.
    std::vector<Entry> entries = std::exchange(m_entries, {});
    m_files = 0;
    m_bytes = 0;
    m_descriptors = 0;
    if (stopped && stopped())
        return;
    // Kept across passes, so a stop can tell a partly overwritten file from one never begun.
    std::vector<bool> touched(entries.size(), false);
    for (std::size_t pass = 0; pass < m_writer.passCount(); ++pass) {
        bool stop = false;
        for (std::size_t i = 0; i < entries.size() && !stop; ++i) {
            Entry &entry = entries[i];
            if (entry.fd < 0 || !entry.written || entry.plan.chunks.empty())
                continue;
            const bool written = m_writer.writePass(entry.fd, entry.plan, pass, entry.label);
            touched[i] = touched[i] || m_writer.passBegan();
            if (written)
                continue;
            // Stopped: this file and every other one still going are told below.
            stop = stopped && stopped();
            if (!stop) {
                entry.written = false;
                entry.reason = m_writer.reason();
            }
        }
        if (stop) {
            // What was begun is left under its own name as far as it got; the rest (empty files
            // included, which have nothing to write but their removal) as it was.
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].fd >= 0 && entries[i].written) {
                    entries[i].written = false;
                    entries[i].reason = touched[i] ? m_writer.reason() : kStoppedBefore;
                }
            }
            break;
        }
        std::string reason;
        // Syncing after each pass keeps a file's next pass from being written before its last one
        // is on the disk.
        if (!syncPass(entries, reason)) {
            for (Entry &entry : entries) {
                if (entry.fd >= 0 && entry.written && !entry.plan.chunks.empty()) {
                    entry.written = false;
                    entry.reason = reason;
                }
            }
        }
    }
    // Runs even after a stop or a failed sync, so every file learns its outcome in its turn.
    for (Entry &entry : entries) {
        if (entry.step)
            entry.step();
        else
            entry.done(entry.plan, entry.written, entry.reason);
    }
}

} // namespace srm
