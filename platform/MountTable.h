#pragma once

#include <QByteArray>
#include <QSet>

// The kernel's table of the process's mounts (/proc/self/mountinfo), read as text.
class MountTable
{
public:
    MountTable() = delete;

    // Every mount point of a mountinfo text, with the exact bytes of its path.
    static QSet<QByteArray> mountPoints(const QByteArray &mountInfo);
    // A path field as the kernel wrote it, with its octal escapes (blanks, backslashes) undone.
    static QByteArray unescapedField(const QByteArray &field);
};
