/*
 * Measures logical sizes by walking folders through descriptors. folderSize reads each open
 * folder's entries, and entrySize stats every entry relative to that folder, descending into
 * subfolders without following links, so a link adds its own size and is never traversed. fileSize
 * chooses between a link's own size and this walk. The folder maker creates missing parents from
 * the top down by recursion.
 */
#include "DormantFileManagerUtils.h"

#include "FileObj.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Declared ahead because it and entrySize call each other.
quint64 folderSize(int dirFd);

quint64 entrySize(int dirFd, const char *name)
{
    struct stat info
    {
    };
    // An entry that vanished or cannot be read adds 0.
    if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return quint64(info.st_size);
    // O_NOFOLLOW keeps the walk from entering a link; the new descriptor passes to folderSize,
    // which closes it on every path.
    const int child = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0)
        return 0;
    return folderSize(child);
}

// Takes over the descriptor. readdir fetches entries from the kernel in large batches; each entry
// is then examined relative to the open folder, so no path is resolved twice.
quint64 folderSize(int dirFd)
{
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    quint64 total = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Skips only "." and ".."; a name such as "..a" is counted.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        total += entrySize(::dirfd(dir), name);
    }
    ::closedir(dir);
    return total;
}

} // namespace

quint64 DormantFileManagerUtils::fileSize(const QString &path)
{
    if (isFileSymbolicLink(path)) {
        struct stat info
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return 0;
        return quint64(info.st_size);
    }
    const std::optional<QString> ref = convertStringToFSRef(path);
    if (!ref)
        return 0;
    return fastFolderSizeAtFSRef(*ref);
}

std::optional<QString> DormantFileManagerUtils::convertStringToFSRef(const QString &path)
{
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) {
        platform::log(QStringLiteral("Failed to create FSRef."));
        return std::nullopt;
    }
    return QFileInfo(path).absoluteFilePath();
}

quint64 DormantFileManagerUtils::fastFolderSizeAtFSRef(const QString &ref)
{
    const QByteArray native = QFile::encodeName(ref);
    // Opening as a folder fails for a plain file, which then answers its stat size; a folder's
    // total counts only what lies below it.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        struct stat info
        {
        };
        if (::stat(native.constData(), &info) != 0)
            return 0;
        return quint64(info.st_size);
    }
    return folderSize(fd);
}

bool DormantFileManagerUtils::isFileSymbolicLink(const QString &path)
{
    return FileObj::isFileSymbolicLink(path);
}

bool DormantFileManagerUtils::createDirectoryAtPathWithIntermediateDirectories(const QString &rawPath,
                                                                          const QVariantMap &attributes)
{
    if (rawPath.isEmpty())
        return true;
    const QString path = QDir::cleanPath(rawPath);
    const QString parent = QFileInfo(path).path();
    struct stat info
    {
    };
    // parent != path stops the recursion at "/", which is its own parent. For example, "a/b/c"
    // with only "a" present makes "a/b" first, then "a/b/c".
    if (parent != path && ::lstat(QFile::encodeName(parent).constData(), &info) != 0)
        createDirectoryAtPathWithIntermediateDirectories(parent, attributes);
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        bool ok = false;
        // A mode that is missing or not a number falls back to 0777; the process umask still
        // applies in mkdir.
        const int mode = attributes.value(QStringLiteral("NSFilePosixPermissions")).toInt(&ok);
        ::mkdir(QFile::encodeName(path).constData(), ok ? mode_t(mode) : mode_t(0777));
    }
    return true;
}
