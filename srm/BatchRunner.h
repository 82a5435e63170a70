#pragma once

#include "SecureEraser.h"

#include <cstdio>
#include <string>

namespace srm {

// Erases the files listed on a descriptor and answers each, in the order they came, with one
// flushed line: "<n> ok" or "<n> fail <reason>", n counting from 0. A listing is
// "<device> <inode> <names> <path>" ended by a NUL byte: the identity the caller examined and the
// count of the file's names it chose; only that regular file is erased (see
// SecureEraser::eraseListed), never a folder, and a path that is gone fails. Each listing is
// examined and opened as soon as it is complete; small files then wait in the eraser's batch while
// more listings are there to read, and the batch runs (its passes written, its files removed and
// answered) once the input has nothing more ready, or when it is full. The changed folders are
// synced once, when the input ends. Asked to stop, it reads no further and answers no more than
// the files it was writing (see SecureEraser), then syncs what it changed.
class BatchRunner
{
public:
    BatchRunner(SecureEraser &eraser, int input, std::FILE *results);

    // Runs to the end of the input (or a stop): 0 when every path was erased and synced, else 1.
    int run();

private:
    static bool parse(const std::string &record, std::string &path, SecureEraser::Listed &listed);
    void handle(const std::string &record);
    void report(bool erased, const std::string &reason);
    // Whether input is there to read (or its end); false when a stop (SecureEraser::stopRequested,
    // which StopRequest's descriptor wakes the wait for) came first.
    bool awaitInput();
    // Whether more input is there to read right now.
    bool inputReady() const;

    SecureEraser &m_eraser;
    int m_input;
    std::FILE *m_results;
    unsigned long long m_index = 0;
    bool m_allErased = true;
};

} // namespace srm
