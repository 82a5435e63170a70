/*
 * Small file chores for the tests: plain write and read helpers that do not report failures, a
 * batch-record formatter built from lstat identity, link-aware existence checks, chattr and lsattr
 * run as child processes, and a choice of temporary folder by file system family.
 */
#include "FileHelpers.h"

#include "StorageKind.h"
#include "fs/FileSystemFamily.h"
#include "fs/FileSystemTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // An open failure is not reported: nothing is written, and the path is still returned.
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray listed(const QByteArray &path, unsigned names)
{
    struct stat info
    {
    };
    // A path lstat cannot see is listed with device and inode 0, e.g. "0 0 1 /gone".
    if (::lstat(path.constData(), &info) != 0)
        info = {};
    return QByteArray::number(quint64(info.st_dev)) + ' ' + QByteArray::number(quint64(info.st_ino)) + ' ' +
           QByteArray::number(names) + ' ' + path;
}

bool existsNoFollow(const QByteArray &path)
{
    struct stat info
    {
    };
    return ::lstat(path.constData(), &info) == 0;
}

bool existsNoFollow(const QString &path)
{
    return existsNoFollow(QFile::encodeName(path));
}

bool changeAttributes(const QString &path, const QString &change)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {change, path});
    // A timeout after ten seconds, a crash or a nonzero exit all count as failure.
    return chattr.waitForFinished(10000) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

QString attributesOf(const QString &path)
{
    QProcess lsattr;
    lsattr.start(QStringLiteral("lsattr"), {QStringLiteral("-d"), path});
    if (!lsattr.waitForFinished(10000) || lsattr.exitCode() != 0)
        return {};
    // Keeps only the first space-separated field, the letters, and drops the path after it.
    return QString::fromLocal8Bit(lsattr.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

std::unique_ptr<QTemporaryDir> batchingTempDir(QString &why)
{
    for (const QString &base : {QDir::tempPath(), QStringLiteral("/var/tmp")}) {
        // The folder is opened only to learn its file system type; the candidates are tried in
        // order and the first that qualifies wins.
        const int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::uint32_t magic = 0;
        const bool typed = fd >= 0 && srm::storage::typeOf(fd, magic);
        if (fd >= 0)
            ::close(fd);
        if (typed && srm::fs::typeFor(magic).family.syncsWrittenTogether())
            return std::make_unique<QTemporaryDir>(base + QStringLiteral("/srm-batch-XXXXXX"));
    }
    why = QStringLiteral("neither the temporary folder nor /var/tmp lies on a file system whose sync covers "
                         "many files (ext4, XFS): each file is synced by itself there");
    return nullptr;
}
