/*
 * Turns an absolute path into an open descriptor of the folder that holds it plus the final name,
 * then runs each operation through *at system calls on that pair with AT_SYMLINK_NOFOLLOW or
 * O_NOFOLLOW. The constructor splits and normalises the path, and walk opens the folder through
 * base::walkFromRoot. Each method checks isOpen first. Failures go through fail, which stores the
 * error in m_error; a text in m_reason, when set, takes precedence in failureReason.
 */
#include "AnchoredPath.h"

#include "StorageKind.h"
#include "base/ErrorText.h"
#include "base/FolderWalk.h"
#include "platform/NativePath.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

AnchoredPath::AnchoredPath(const QString &path) : m_path(path)
{
    const std::optional<QByteArray> bytes = NativePath::encode(path);
    // The encoding has to succeed and the bytes must start with '/': a relative path is refused
    // with EINVAL.
    if (!bytes || !bytes->startsWith('/')) {
        m_reason = QStringLiteral("its name cannot be carried byte for byte to the file system");
        fail(EINVAL);
        return;
    }
    // A trailing slash asks for a folder; "/" alone is excluded by the size check and is refused
    // below, since it has no parts. For "/a/b/", m_mustBeFolder is true and the parts are a and b.
    m_mustBeFolder = bytes->endsWith('/') && bytes->size() > 1;
    QList<QByteArray> parts = bytes->split('/');
    // Empty parts from doubled slashes and "." parts are dropped; ".." inside the path stays and
    // goes to the walk unchanged. For example, "/a//./b" gives ["a", "b"] and the leaf "b".
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArrayLiteral("."));
    // A path ending in ".." has no name of its own to act on.
    if (parts.isEmpty() || parts.last() == "..") {
        m_reason = QStringLiteral("it does not end in the name of an item");
        fail(EINVAL);
        return;
    }
    m_leaf = parts.takeLast();

    m_folder = walk(parts);
}

base::Descriptor AnchoredPath::walk(const QList<QByteArray> &parts)
{
    base::FolderWalk walk = base::walkFromRoot(parts);
    if (walk.done)
        return std::move(walk.folder);
    if (walk.error == ELOOP)
        m_reason = QStringLiteral("a folder on its way is a link or not a folder");
    fail(walk.error); // ENOENT: the entry cannot be there either
    return {};
}

bool AnchoredPath::fail(int error)
{
    m_error = error;
    return false;
}

QString AnchoredPath::failureText() const
{
    return m_path + QStringLiteral(": ") + failureReason();
}

QString AnchoredPath::failureReason() const
{
    // A reason set by the constructor, the walk or examine wins over the errno text and gets ";
    // left alone" added.
    if (!m_reason.isEmpty())
        return m_reason + QStringLiteral("; left alone");
    return QString::fromLocal8Bit(base::errorText(m_error).c_str());
}

bool AnchoredPath::examine(struct stat &info)
{
    if (!isOpen())
        return false;
    // AT_SYMLINK_NOFOLLOW makes fstatat report a link as itself.
    if (::fstatat(folderFd(), leaf(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(errno);
    if (m_mustBeFolder && !S_ISDIR(info.st_mode)) {
        m_reason = QStringLiteral("not a folder");
        return fail(ENOTDIR);
    }
    return true;
}

QString AnchoredPath::systemFileSystemReason()
{
    if (!isOpen())
        return failureReason();
    // O_PATH gives a descriptor without reading or writing the entry, which is enough to ask about
    // its file system.
    const base::Descriptor entry(::openat(folderFd(), leaf(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.valid()) {
        fail(errno);
        return failureReason();
    }
    return QString::fromStdString(srm::storage::systemFileSystem(entry.get()));
}

bool AnchoredPath::removeEntry(bool isFolder)
{
    if (!isOpen())
        return false;
    if (::unlinkat(folderFd(), leaf(), isFolder ? AT_REMOVEDIR : 0) != 0)
        return fail(errno);
    // The name is checked again afterwards; if it is still there, the call fails with EEXIST.
    if (!isGone())
        return fail(EEXIST);
    return true;
}

bool AnchoredPath::isGone()
{
    // Without an open folder, the entry counts as gone only when the walk itself failed with
    // ENOENT.
    if (!isOpen())
        return m_error == ENOENT;
    struct stat info
    {
    };
    if (::fstatat(folderFd(), leaf(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    m_error = errno;
    // Any fstatat error other than ENOENT leaves the name's state unknown and is reported as not
    // gone, with m_error keeping the cause.
    return m_error == ENOENT;
}

base::Descriptor AnchoredPath::openFolder()
{
    if (!isOpen())
        return {};
    base::Descriptor fd(::openat(folderFd(), leaf(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        fail(errno);
    return fd;
}

base::Descriptor AnchoredPath::openForWriting()
{
    if (!isOpen())
        return {};
    base::Descriptor fd(
        ::openat(folderFd(), leaf(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        fail(errno);
    return fd;
}

bool AnchoredPath::makeOwnerWritable()
{
    if (!isOpen())
        return false;
    // The C library refuses (instead of following) when the entry is a link.
    if (::fchmodat(folderFd(), leaf(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(errno);
    return true;
}

bool AnchoredPath::isGone(const QString &path)
{
    // Each call walks the path afresh from "/".
    AnchoredPath anchored(path);
    return anchored.isGone();
}
