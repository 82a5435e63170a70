#include "BatchRunner.h"

#include "SecureEraser.h"
#include "StopRequest.h"
#include "base/ErrorText.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace srm {

namespace {

// One line of text: control characters (newlines included) become spaces.
std::string oneLine(const std::string &text)
{
    std::string line = text;
    for (char &c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return line;
}

} // namespace

BatchRunner::BatchRunner(SecureEraser &eraser, int input, std::FILE *results)
    : m_eraser(eraser), m_input(input), m_results(results)
{
}

void BatchRunner::report(bool erased, const std::string &reason)
{
    if (erased)
        std::fprintf(m_results, "%llu ok\n", m_index);
    else
        std::fprintf(m_results, "%llu fail %s\n", m_index, oneLine(reason).c_str());
    // The worker waits for each line before it counts the path done.
    std::fflush(m_results);
    m_allErased = m_allErased && erased;
    ++m_index;
}

bool BatchRunner::parse(const std::string &record, std::string &path, SecureEraser::Listed &listed)
{
    // Three decimal numbers, each followed by one space; the path is everything after the third.
    unsigned long long numbers[3] = {0, 0, 0};
    const char *at = record.data();
    const char *end = at + record.size();
    for (unsigned long long &number : numbers) {
        const auto [stop, error] = std::from_chars(at, end, number);
        if (error != std::errc() || stop == end || *stop != ' ')
            return false;
        at = stop + 1;
    }
    if (at == end || numbers[2] == 0)
        return false;
    listed.device = dev_t(numbers[0]);
    listed.inode = ino_t(numbers[1]);
    listed.names = static_cast<unsigned long>(numbers[2]);
    path.assign(at, end);
    return true;
}

void BatchRunner::handle(const std::string &record)
{
    std::string path;
    SecureEraser::Listed listed;
    if (!parse(record, path, listed)) {
        // Answered in its turn, after the files before it.
        m_eraser.runBatch();
        std::fprintf(stderr, "srm: %s: not a listed entry (device, inode, names, path); left alone\n",
                     oneLine(record).c_str());
        report(false, "not a listed entry (device, inode, names, path); left alone");
        return;
    }
    m_eraser.eraseListed(
        path, listed, [this, path](bool erased, const std::string &entry, const std::string &why) {
            // The path itself is known to the reader; an entry inside a folder is named.
            report(erased, erased ? std::string() : entry == path ? why : entry + ": " + why);
        });
}

bool BatchRunner::inputReady() const
{
    pollfd ready{m_input, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

bool BatchRunner::awaitInput()
{
    const int wake = StopRequest::wakeDescriptor();
    pollfd waits[2] = {{m_input, POLLIN, 0}, {wake, POLLIN, 0}};
    while (!m_eraser.stopRequested()) {
        const int ready = ::poll(waits, wake >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR)
            return true; // the read says what is wrong
        if (ready > 0 && waits[0].revents != 0)
            return !m_eraser.stopRequested();
    }
    return false;
}

int BatchRunner::run()
{
    std::vector<char> buffer(64 * 1024);
    std::string pending;
    bool readFailed = false;
    while (awaitInput()) {
        const ssize_t got = ::read(m_input, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::fprintf(stderr, "srm: cannot read the paths: %s\n", base::errorText(errno).c_str());
            readFailed = true;
            break;
        }
        if (got == 0)
            break;
        // Each complete path is taken up at once; small files wait in the batch for more of their
        // kind, as long as more is there to read.
        const char *start = buffer.data();
        const char *end = start + got;
        while (const void *nul = std::memchr(start, '\0', std::size_t(end - start))) {
            const char *stop = static_cast<const char *>(nul);
            pending.append(start, stop);
            handle(pending);
            pending.clear();
            start = stop + 1;
            if (m_eraser.stopRequested())
                break; // what was read beyond stays unanswered: the disk tells what became of it
        }
        if (m_eraser.stopRequested())
            break;
        pending.append(start, end);
        // Nothing more to read for now: the writer waits for the answers of what it gave.
        if (!inputReady())
            m_eraser.runBatch();
    }
    // What waits in the batch is erased and answered before anything else is said.
    m_eraser.runBatch();
    // A writer that stopped half way left a piece of a path: erasing what it happens to name could
    // hit something else, so it is only reported.
    if (!pending.empty() && !m_eraser.stopRequested()) {
        std::fprintf(stderr, "srm: %s: not ended by a NUL byte; left alone\n", pending.c_str());
        report(false, "not ended by a NUL byte; left alone");
    }
    const bool synced = m_eraser.syncDeferred();
    return m_allErased && synced && !readFailed && !m_eraser.stopRequested() ? 0 : 1;
}

} // namespace srm
