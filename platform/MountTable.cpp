/*
 * Turns mountinfo text into its set of mount points: the fifth blank-separated field of each line,
 * with the kernel's octal escapes undone.
 */
#include "MountTable.h"

#include <QList>

QByteArray MountTable::unescapedField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash and three octal digits, such as \040, become one byte (a blank); any other
        // backslash is copied as it is.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return out;
}

QSet<QByteArray> MountTable::mountPoints(const QByteArray &mountInfo)
{
    QSet<QByteArray> points;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Lines with fewer than five fields, such as the empty one after the final newline, are
        // skipped.
        if (fields.size() >= 5)
            points.insert(unescapedField(fields.at(4)));
    }
    return points;
}
