#pragma once

namespace srm {

// The immutable and append-only marks of a file about to be overwritten: cleared for the erase and
// put back when the object goes, unless the file went (erased()).
class ClearedMarks
{
public:
    // fd: the file, open (for reading is enough); flags: its attribute flags, or -1 when unknown.
    ClearedMarks(int fd, long flags) : m_fd(fd), m_flags(flags) {}
    ~ClearedMarks();
    ClearedMarks(const ClearedMarks &) = delete;
    ClearedMarks &operator=(const ClearedMarks &) = delete;

    // False, errno set, when a mark the file has could not be cleared.
    bool clear();
    // Whether clear() took a mark off: the descriptor must then stay open until this object goes.
    bool cleared() const { return m_cleared; }
    void erased() { m_erased = true; }

private:
    int m_fd;
    long m_flags;
    bool m_cleared = false;
    bool m_erased = false;
};

} // namespace srm
