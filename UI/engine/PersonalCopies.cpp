#include "PersonalCopies.h"

#include "base/Descriptor.h"
#include "base/FolderWalk.h"
#include "platform/Log.h"
#include "platform/UserFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using base::Descriptor;

// The size folders of the thumbnail cache; failures have a folder per program below "fail".
const char *const kSizes[] = {"normal", "large", "x-large", "xx-large"};
// A list larger than this is no list a desktop wrote.
constexpr qint64 kLargestList = 64 * 1024 * 1024;

bool isSafeInUri(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("-_.!~*'()/:@&=+$,", c) != nullptr;
}

// The path a file URI names, its escapes undone; empty for anything but a local file's URI.
QByteArray pathOfUri(const QString &uri)
{
    QByteArray bytes = uri.toUtf8();
    if (bytes.startsWith("file://localhost/"))
        bytes.remove(0, 16);
    else if (bytes.startsWith("file:///"))
        bytes.remove(0, 7);
    else
        return {};
    return QByteArray::fromPercentEncoding(bytes);
}

// The absolute path of what an open folder is, as the kernel knows it now.
QString pathOfFolder(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    return length > 0 && buffer[0] == '/' ? QFile::decodeName(QByteArray(buffer, length)) : QString();
}

// A folder below another that is plainly the person's: not a link, theirs, on the cache's device.
Descriptor personsFolderBelow(int parent, const char *name, uid_t uid, dev_t device)
{
    Descriptor folder = base::openFolderBelow(parent, name, O_RDONLY);
    struct stat info
    {
    };
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0 || info.st_uid != uid || info.st_dev != device)
        return {};
    return folder;
}

QStringList entriesOf(int folder)
{
    QStringList names;
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return names;
    DIR *listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return names;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
    ::closedir(listing);
    return names;
}

} // namespace

PersonalCopies::PersonalCopies(InvokingUser person) : m_person(std::move(person)) {}

QString PersonalCopies::thumbnailCache() const
{
    return m_person.home() + QStringLiteral("/.cache/thumbnails");
}

QString PersonalCopies::recentlyUsedList() const
{
    return m_person.home() + QStringLiteral("/.local/share/recently-used.xbel");
}

QByteArray PersonalCopies::fileUri(const QString &absolutePath)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    for (const char byte : QFile::encodeName(absolutePath)) {
        const auto c = static_cast<unsigned char>(byte);
        if (isSafeInUri(c)) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

QList<QByteArray> PersonalCopies::thumbnailNames(const QString &absolutePath)
{
    QList<QByteArray> uris{fileUri(absolutePath)};
    const QByteArray qtUri = QUrl::fromLocalFile(absolutePath).toEncoded();
    if (!uris.contains(qtUri))
        uris << qtUri;
    QList<QByteArray> names;
    for (const QByteArray &uri : uris)
        names << QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
    return names;
}

std::vector<PersonalCopies::Copy> PersonalCopies::thumbnailsOf(const QString &absolutePath) const
{
    std::vector<Copy> copies;
    // The home folder comes from the user database, so a link in its own path is the system's;
    // below it nothing is followed.
    Descriptor home(
        ::open(QFile::encodeName(m_person.home()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArrayList way{".cache", "thumbnails"};
    base::FolderWalk walk = base::walkFolders(std::move(home), way, O_RDONLY);
    struct stat cache
    {
    };
    if (!walk.done || ::fstat(walk.folder.get(), &cache) != 0 || cache.st_uid != m_person.uid())
        return copies;
    // Handed to the tool, which walks from "/" and follows no link: the cache's path as it is.
    const QString cachePath = pathOfFolder(walk.folder.get());
    if (cachePath.isEmpty())
        return copies;

    QStringList folders;
    for (const char *size : kSizes)
        folders << QString::fromLatin1(size);
    if (const Descriptor fail = personsFolderBelow(walk.folder.get(), "fail", m_person.uid(), cache.st_dev);
        fail.valid()) {
        for (const QString &program : entriesOf(fail.get()))
            folders << QStringLiteral("fail/") + program;
    }
    const QList<QByteArray> names = thumbnailNames(absolutePath);
    for (const QString &relative : folders) {
        Descriptor folder = walk.folder.get() >= 0 ? Descriptor(::dup(walk.folder.get())) : Descriptor();
        for (const QString &part : relative.split(QLatin1Char('/'))) {
            if (folder.valid())
                folder = personsFolderBelow(folder.get(), QFile::encodeName(part).constData(), m_person.uid(),
                                            cache.st_dev);
        }
        if (!folder.valid())
            continue;
        for (const QByteArray &name : names) {
            struct stat info
            {
            };
            if (::fstatat(folder.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // A link, another person's file or one with a second name elsewhere is not a thumbnail
            // of theirs to overwrite: erasing it could destroy what that other name shows.
            if (!S_ISREG(info.st_mode) || info.st_uid != m_person.uid() || info.st_nlink != 1 ||
                info.st_dev != cache.st_dev)
                continue;
            copies.push_back(
                {cachePath + QLatin1Char('/') + relative + QLatin1Char('/') + QFile::decodeName(name),
                 quint64(info.st_dev), quint64(info.st_ino)});
        }
    }
    return copies;
}

std::optional<QByteArray> PersonalCopies::withoutEntries(const QByteArray &xbel, const QStringList &paths,
                                                         int *removed)
{
    QSet<QByteArray> erased;
    for (const QString &path : paths)
        erased.insert(QFile::encodeName(path));
    // Offsets are counted in the text's characters: the list is cut as text and written back as
    // UTF-8, the encoding the desktop writes it in.
    const QString text = QString::fromUtf8(xbel);
    QXmlStreamReader reader(text);
    QList<QPair<qint64, qint64>> cuts;
    qint64 start = -1;
    int depth = 0;
    bool sawList = false;
    qint64 lastEnd = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                sawList = reader.name() == QLatin1String("xbel");
            // The reader stands just after the start tag: its beginning is the last '<' before.
            if (depth == 2 && reader.name() == QLatin1String("bookmark") &&
                erased.contains(pathOfUri(reader.attributes().value(QLatin1String("href")).toString())))
                start = text.lastIndexOf(QLatin1Char('<'), reader.characterOffset() - 1);
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2 && start >= 0) {
                qint64 end = reader.characterOffset();
                // The line the bookmark stood on goes with it.
                qint64 lineStart = start;
                while (lineStart > lastEnd && (text[lineStart - 1] == u' ' || text[lineStart - 1] == u'\t'))
                    --lineStart;
                if (end < text.size() && text[end] == u'\n' &&
                    (lineStart == 0 || text[lineStart - 1] == u'\n'))
                    ++end;
                cuts.append({lineStart, end});
                start = -1;
            }
            if (depth == 2)
                lastEnd = reader.characterOffset();
            --depth;
        }
    }
    if (reader.hasError() || !sawList)
        return std::nullopt;
    if (removed)
        *removed = int(cuts.size());
    QString kept = text;
    for (auto it = cuts.crbegin(); it != cuts.crend(); ++it)
        kept.remove(it->first, it->second - it->first);
    return cuts.isEmpty() ? xbel : kept.toUtf8();
}

bool PersonalCopies::forgetRecentlyUsed(const QStringList &erasedPaths) const
{
    const QString list = recentlyUsedList();
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(list).constData(), &info) != 0)
        return true; // no list: nothing names them
    const std::optional<QByteArray> bytes = UserFile::read(m_person, list, kLargestList);
    if (!bytes) {
        platform::log(QStringLiteral("Cannot read the recently-used list %1").arg(list));
        return false;
    }
    int removed = 0;
    const std::optional<QByteArray> kept = withoutEntries(*bytes, erasedPaths, &removed);
    if (!kept) {
        platform::log(
            QStringLiteral("The recently-used list %1 is not one this program can read; left as it is")
                .arg(list));
        return false;
    }
    if (removed == 0)
        return true;
    UserFile::Options options;
    options.mode = info.st_mode & 0777;
    // Written by a child that has become the person, when we act for someone else; a process of the
    // person's own writes it as itself.
    options.withOwnersRights = m_person.uid() != ::geteuid();
    return UserFile::writeAtomically(m_person, list, *kept, options);
}
