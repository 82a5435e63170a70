#pragma once

#include "PassPatterns.h"
#include "RandomProducer.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace srm {

// Overwrites what an open file holds with the passes of a method, every pass forced to the disk.
// Every block the file owns is written, those the extent map marks unwritten included (they read
// as zeros but keep their old bytes on the device); a hole holds nothing and stays a hole, so a
// sparse file of a terabyte cannot fill the disk. Data that appears while the passes run (the file grew, a
// hole was filled) is overwritten in further rounds; a file that never settles is reported, not passed.
class PassWriter
{
public:
    struct Extent
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        bool operator==(const Extent &) const = default;
    };

    // Rounds after the first before a file that keeps changing is given up.
    static constexpr int kMaxExtraRounds = 8;

    explicit PassWriter(std::vector<Pass> passes, std::FILE *progress = nullptr);

    // What the passes over a file's data write, piece by piece.
    struct Chunk
    {
        std::uint64_t offset = 0;
        std::size_t length = 0;
    };
    // The first round of an overwrite, planned once from the file's data as it stands, for a caller
    // that writes a pass to many files and forces them to the disk together (PassBatch).
    struct Plan
    {
        std::vector<Extent> extents; // sorted, merged
        std::vector<Chunk> chunks;
        std::uint64_t bytes = 0;
        bool useProducer = false;    // much random data: made on the producer's thread
        bool startWriteback = false; // more than one chunk: the disk starts on each at once
    };

    // Every data extent of the file with every pass, until no unwritten data is left; false with
    // reason() set. size is the file's size when the caller has just examined it through fd (which
    // saves looking again), or -1.
    bool overwrite(int fd, const std::string &label, std::int64_t size = -1);

    // overwrite() in steps: plan() the first round, writePass() each pass of it and force it to the
    // disk (the caller's part), then overwriteRest(). Each is false with reason() set.
    bool plan(int fd, std::int64_t size, Plan &plan);
    // Writes one pass of the plan; nothing is forced to the disk.
    bool writePass(int fd, const Plan &plan, std::size_t pass, const std::string &label);
    // Whether the last writePass() wrote anything, whether or not it failed later on.
    bool passBegan() const { return m_passBegan; }
    // Once every pass of the plan is on the disk: whatever data appeared meanwhile (the file grew,
    // a hole was filled) gets every pass, each forced to the disk, as in overwrite().
    bool overwriteRest(int fd, const Plan &plan, const std::string &label);
    std::size_t passCount() const { return m_passes.size(); }
    // Whether the last overwrite() found any data to write: an empty or all-hole file has none.
    bool wroteData() const { return m_wroteData; }
    // What of the sorted extents a is not covered by the sorted extents b.
    static std::vector<Extent> subtract(const std::vector<Extent> &a, const std::vector<Extent> &b);

    const std::string &reason() const { return m_reason; }
    void setPasses(std::vector<Pass> passes) { m_passes = std::move(passes); }
    // Called after each pass has reached the disk (tests change the file there).
    void setPassHook(std::function<void(std::size_t)> hook) { m_passHook = std::move(hook); }
    // Asked before each piece of a pass is written: once it answers true the overwrite stops there
    // and fails, the file as far as it got.
    void setStopCheck(bool (*stopped)()) { m_stopped = stopped; }

private:
    Plan planFor(std::vector<Extent> extents) const;
    // Every pass of the plan, each forced to the disk.
    bool overwritePlan(int fd, const Plan &plan, const std::string &label);
    bool writePatternPass(int fd, const std::vector<Chunk> &chunks, const Pass &pass);
    bool writeRandomPass(int fd, const std::vector<Chunk> &chunks);
    bool writeChunk(int fd, const unsigned char *data, std::size_t length, std::uint64_t offset);
    bool failed(const std::string &what, int error);

    std::vector<Pass> m_passes;
    std::FILE *m_progress;
    RandomProducer m_producer;
    bool m_useProducer = false;    // the file at hand needs much random data
    bool m_startWriteback = false; // the file at hand takes more than one chunk
    bool m_wroteData = false;
    bool m_passBegan = false;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::function<void(std::size_t)> m_passHook;
    bool (*m_stopped)() = nullptr;
    std::string m_reason;
};

} // namespace srm
