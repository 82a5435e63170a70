#include "common/ImageSearch.h"

#include <QFile>

#include <algorithm>

namespace testsupport {

QList<QByteArray> ImageSearch::nameForms(const QByteArray &token)
{
    QByteArray wide;
    for (const char c : token) {
        wide += c;
        wide += '\0';
    }
    return {token, wide, token.mid(1).toUpper() + '-'};
}

bool ImageSearch::count(const QString &image, const QList<QByteArray> &patterns, Copies &copies,
                        const Extents &log)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qsizetype longest = 1;
    for (const QByteArray &pattern : patterns)
        longest = std::max(longest, pattern.size());
    constexpr qint64 kPiece = 16 << 20;
    // What is kept of the last piece: a match that starts there and ends in the next is found once.
    QByteArray carried;
    qint64 carriedAt = 0;
    while (true) {
        const QByteArray piece = file.read(kPiece);
        if (piece.isEmpty())
            break;
        const QByteArray window = carried + piece;
        for (const QByteArray &pattern : patterns) {
            // A match wholly inside the carried bytes was counted with the piece before.
            const qsizetype from = std::max<qsizetype>(0, carried.size() - pattern.size() + 1);
            for (qsizetype at = window.indexOf(pattern, from); at >= 0;
                 at = window.indexOf(pattern, at + 1)) {
                const qint64 where = carriedAt + at;
                bool inLog = false;
                for (const auto &[start, end] : log)
                    inLog = inLog || (where >= start && where < end);
                ++(inLog ? copies.inLog : copies.outside);
            }
        }
        const qsizetype keep = std::min<qsizetype>(longest - 1, window.size());
        carriedAt += window.size() - keep;
        carried = window.right(keep);
    }
    return file.error() == QFileDevice::NoError;
}

} // namespace testsupport
