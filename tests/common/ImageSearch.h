#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testsupport {

// Counts markers on a raw image, read in pieces so that images of any size can be searched. A
// name is looked for in every form a file system writes it: as UTF-8, as UTF-16 (FAT's long
// names, exFAT, NTFS) and as the upper-case short name FAT makes of it, whose first byte FAT
// overwrites when the entry is deleted.
class ImageSearch
{
public:
    struct Copies
    {
        int inLog = 0; // inside the journal or log, where one is told
        int outside = 0;
        int total() const { return inLog + outside; }
    };

    // Where a journal or log lies, in bytes [from, to).
    using Extents = QList<QPair<qint64, qint64>>;

    // The byte forms of a name token: UTF-8, UTF-16LE, and the short-name form (upper case, without
    // its first character, followed by '-' as the names here are written). A token of ASCII
    // letters and digits with at least one lower-case letter keeps the forms apart.
    static QList<QByteArray> nameForms(const QByteArray &token);

    // Every occurrence of each pattern in the image, summed; false when it cannot be read.
    static bool count(const QString &image, const QList<QByteArray> &patterns, Copies &copies,
                      const Extents &log = {});
};

} // namespace testsupport
