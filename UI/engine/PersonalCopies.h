#pragma once

#include "platform/InvokingUser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a person's desktop keeps of a file without being asked: smaller copies of its content in the
// thumbnail cache (~/.cache/thumbnails/<size>/<MD5 of its URI>.png, a folder per size and one per
// program that failed to make one) and its entries in the list of recently used files
// (~/.local/share/recently-used.xbel). A file erased for that person takes these with it: the
// thumbnails go through the same overwrite as the file (handed to the tool like any file, with the
// identity examined here), the entries by rewriting the list without them.
//
// The person's environment is not asked where their cache lies: a root process cannot trust it,
// and the desktop keeps both in the default places.
class PersonalCopies
{
public:
    // A file to hand to the tool: its path and the identity it had when it was examined.
    struct Copy
    {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
    };

    explicit PersonalCopies(InvokingUser person);

    // The file's URI as the thumbnail rule writes it: "file://" and the absolute path with every
    // byte but letters, digits and -_.!~*'()/:@&=+$, written as %XX.
    static QByteArray fileUri(const QString &absolutePath);
    // The names its thumbnails may have ("<md5>.png"): the rule's URI, and the one programs built on
    // Qt write, where the two differ.
    static QList<QByteArray> thumbnailNames(const QString &absolutePath);

    // Each thumbnail of the file that is plainly the person's: a regular file with one name, theirs,
    // in a folder of theirs inside their thumbnail cache and on its file system, reached without
    // following a link. Anything else by that name is left where it is.
    std::vector<Copy> thumbnailsOf(const QString &absolutePath) const;

    // Rewrites the person's recently-used list without the entries that name any of the paths, as
    // the person, at once as a whole, never through a link. True when nothing named them or the
    // list was rewritten; false (with a log line) when the list could not be read or written.
    bool forgetRecentlyUsed(const QStringList &erasedPaths) const;

    // The list without the bookmarks that name any of the paths, the rest kept byte for byte;
    // nothing when it cannot be read as such a list. removed gets the count taken out.
    static std::optional<QByteArray> withoutEntries(const QByteArray &xbel, const QStringList &paths,
                                                    int *removed = nullptr);

    QString thumbnailCache() const;
    QString recentlyUsedList() const;

private:
    InvokingUser m_person;
};
