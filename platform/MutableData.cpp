#include "platform/MutableData.h"

#include "base/Descriptor.h"
#include "base/ErrorText.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDatabase = QStringLiteral("DataBase.db");
const QString kSettings = QStringLiteral("StringMessage.plist");
// The folder's name is one line; anything near this size is not one.
constexpr qint64 kMaxFolderResourceSize = 4096;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Two threads asking for the same file at once make it once; other processes are kept apart by
// linking each finished copy into place only while the name is free.
QMutex &placementMutex()
{
    static QMutex mutex;
    return mutex;
}

QString errorText(int error)
{
    return QString::fromStdString(base::errorText(error));
}

QString shippedPath(const Bundle &bundle, const QString &fileName)
{
    return bundle.resourcePath() + QLatin1Char('/') + fileName;
}

QString ifExists(const QString &path)
{
    return QFileInfo::exists(path) ? path : QString();
}

struct Keeper
{
    bool bundle = true; // the bundle keeps its own data
    QString folder;     // else this folder does; empty when the name given cannot be used
};

// The folder the install named: one absolute path, already in its plain form, other than "/".
Keeper keeperOf(const Bundle &bundle)
{
    QFile resource(shippedPath(bundle, MutableData::kFolderResource));
    if (!resource.exists())
        return {};
    QByteArray line;
    if (resource.open(QIODevice::ReadOnly))
        line = resource.read(kMaxFolderResourceSize);
    if (line.endsWith('\n'))
        line.chop(1);
    const QString folder = QFile::decodeName(line);
    if (!folder.startsWith(QLatin1Char('/')) || folder == QLatin1String("/") || QDir::cleanPath(folder) != folder ||
        line.contains('\n') || line.contains('\0')) {
        platform::log(QStringLiteral("%1 names no usable folder for the history and the settings: %2")
                          .arg(resource.fileName(), QString::fromUtf8(line.left(200))));
        return {false, QString()};
    }
    return {false, folder};
}

// The folder, made first when it is not there. Refused unless it is a real folder (no link) that
// belongs to this account and that no one else may write in: others could swap the files in it.
base::Descriptor openFolder(const QString &folder, QString &reason)
{
    const QByteArray path = QFile::encodeName(folder);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray parentPath = slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    const base::Descriptor parent(::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) {
        reason = errorText(errno);
        return {};
    }
    if (::mkdirat(parent.get(), name.constData(), kFolderMode) != 0 && errno != EEXIST) {
        reason = errorText(errno);
        return {};
    }
    base::Descriptor opened(::openat(parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.valid()) {
        reason = errno == ELOOP || errno == ENOTDIR ? QStringLiteral("it is not a folder") : errorText(errno);
        return {};
    }
    struct stat status = {};
    if (::fstat(opened.get(), &status) != 0) {
        reason = errorText(errno);
        return {};
    }
    if (status.st_uid != ::geteuid() || (status.st_mode & 022) != 0) {
        reason = QStringLiteral("it belongs to another account, or others may write in it");
        return {};
    }
    return opened;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool copyContent(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(to, buffer, size_t(got)))
            return false;
    }
}

// Puts a copy of source's content in the folder under name, whole or not at all: it is written to a
// temporary file only root may read and linked into place only while the name is still free. True
// when the name is there at the end, made by this copy or by another process meanwhile.
bool copyIntoPlace(int folder, const QByteArray &name, int source, QString &reason)
{
    QByteArray temporary;
    base::Descriptor out;
    for (int attempt = 0; attempt < 16 && !out.valid(); ++attempt) {
        temporary = '.' + name + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        out.reset(::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           kFileMode));
        if (!out.valid() && errno != EEXIST)
            break;
    }
    if (!out.valid()) {
        reason = errorText(errno);
        return false;
    }
    const bool written = ::fchmod(out.get(), kFileMode) == 0 && ::lseek(source, 0, SEEK_SET) == 0 &&
                         copyContent(source, out.get()) && ::fsync(out.get()) == 0;
    const int writeError = errno;
    const bool linked = written && (::linkat(folder, temporary.constData(), folder, name.constData(), 0) == 0 ||
                                    errno == EEXIST);
    const int linkError = errno;
    ::unlinkat(folder, temporary.constData(), 0);
    if (!linked) {
        reason = errorText(written ? linkError : writeError);
        return false;
    }
    ::fsync(folder);
    return true;
}

// Over the old copy of a history that now lives elsewhere: its names should not stay readable in
// the bundle's blocks once its name is gone. Written only while the name still leads to the copy
// that was taken over.
void overwriteAndRemove(const struct stat &copied, const QByteArray &path)
{
    const base::Descriptor fd(::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status = {};
    bool zeroed = fd.valid() && ::fstat(fd.get(), &status) == 0 && status.st_dev == copied.st_dev &&
                  status.st_ino == copied.st_ino;
    static const char zeros[64 * 1024] = {};
    for (off_t left = status.st_size; zeroed && left > 0;) {
        const size_t chunk = size_t(std::min<off_t>(left, off_t(sizeof zeros)));
        zeroed = writeAll(fd.get(), zeros, chunk);
        left -= off_t(chunk);
    }
    zeroed = zeroed && ::fsync(fd.get()) == 0;
    if (!zeroed)
        platform::log(QStringLiteral("Could not overwrite the old copy of the history %1: %2")
                          .arg(QFile::decodeName(path), errorText(errno)));
    if (::unlink(path.constData()) != 0)
        platform::log(QStringLiteral("Could not remove the old copy of the history %1: %2")
                          .arg(QFile::decodeName(path), errorText(errno)));
}

enum class Adoption { NothingRecorded, Adopted, Failed };

// The runs an earlier install set aside become the live history: the same file linked into place
// where both lie on one file system, else a copy, after which the old one is overwritten and removed.
Adoption adoptRecordedHistory(const Bundle &bundle, int folder, QString &reason)
{
    const QByteArray recorded = QFile::encodeName(shippedPath(bundle, MutableData::kRecordedHistory));
    const base::Descriptor source(::open(recorded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!source.valid() && errno == ENOENT)
        return Adoption::NothingRecorded;
    struct stat status = {};
    if (!source.valid() || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = source.valid() ? QStringLiteral("%1 is not a file").arg(QFile::decodeName(recorded))
                                : QStringLiteral("%1: %2").arg(QFile::decodeName(recorded), errorText(errno));
        return Adoption::Failed;
    }
    const QByteArray name = QFile::encodeName(kDatabase);
    if (::linkat(AT_FDCWD, recorded.constData(), folder, name.constData(), 0) == 0) {
        if (::fchown(source.get(), ::geteuid(), ::getegid()) != 0 || ::fchmod(source.get(), kFileMode) != 0)
            platform::log(QStringLiteral("Could not make the history private: ") + errorText(errno));
        ::fsync(folder);
        if (::unlink(recorded.constData()) != 0)
            platform::log(QStringLiteral("Could not remove the name %1: %2")
                              .arg(QFile::decodeName(recorded), errorText(errno)));
        return Adoption::Adopted;
    }
    if (errno == EEXIST)
        return Adoption::Adopted; // another process placed the history meanwhile; it decides
    if (!copyIntoPlace(folder, name, source.get(), reason))
        return Adoption::Failed;
    overwriteAndRemove(status, recorded);
    return Adoption::Adopted;
}

// The live copy in the folder, made from the bundle's (or, for the history, from the runs an earlier
// install set aside) when it is not there yet. Empty, with the reason logged, when it cannot be had.
QString placeLiveCopy(const Bundle &bundle, const QString &folderPath, const QString &fileName)
{
    QString reason;
    const base::Descriptor folder = openFolder(folderPath, reason);
    const QString live = folderPath + QLatin1Char('/') + fileName;
    const QByteArray name = QFile::encodeName(fileName);
    const QByteArray recorded = QFile::encodeName(shippedPath(bundle, MutableData::kRecordedHistory));
    struct stat status = {};
    if (!folder.valid()) {
        reason = QStringLiteral("%1: %2").arg(folderPath, reason);
    } else if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(status.st_mode)) {
            static std::atomic<bool> told{false};
            if (fileName == kDatabase && ::access(recorded.constData(), F_OK) == 0 && !told.exchange(true))
                platform::log(QStringLiteral("The runs an earlier installation recorded stay in %1: the history in %2 "
                                             "was begun before they could be moved there")
                                  .arg(QFile::decodeName(recorded), live));
            return live;
        }
        reason = QStringLiteral("%1 is not a file").arg(live);
    } else if (errno != ENOENT) {
        reason = QStringLiteral("%1: %2").arg(live, errorText(errno));
    } else {
        Adoption adoption = Adoption::NothingRecorded;
        if (fileName == kDatabase)
            adoption = adoptRecordedHistory(bundle, folder.get(), reason);
        if (adoption == Adoption::Adopted)
            return live;
        if (adoption == Adoption::NothingRecorded) {
            const QString shipped = shippedPath(bundle, fileName);
            const base::Descriptor source(
                ::open(QFile::encodeName(shipped).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
            if (!source.valid())
                reason = QStringLiteral("%1: %2").arg(shipped, errorText(errno));
            else if (::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode))
                reason = QStringLiteral("%1 is not a file").arg(shipped);
            else if (copyIntoPlace(folder.get(), name, source.get(), reason))
                return live;
            else
                reason = QStringLiteral("%1: %2").arg(live, reason);
        }
    }
    platform::log(QStringLiteral("Cannot keep %1 where the installation keeps it: %2").arg(fileName, reason));
    return QString();
}

} // namespace

const QString MutableData::kFolderResource = QStringLiteral("MutableDataFolder");
const QString MutableData::kRecordedHistory = QStringLiteral("DataBase.db.recorded");

bool MutableData::isMutableResource(const QString &fileName)
{
    return fileName == kDatabase || fileName == kSettings;
}

QString MutableData::pathFor(const Bundle &bundle, const QString &fileName)
{
    const Keeper keeper = keeperOf(bundle);
    if (keeper.bundle)
        return ifExists(shippedPath(bundle, fileName));
    if (keeper.folder.isEmpty())
        return QString();
    // Only root enters the folder; any other account reads the pristine copy, and writes nothing.
    if (::geteuid() != 0)
        return ifExists(shippedPath(bundle, fileName));
    QMutexLocker lock(&placementMutex());
    return placeLiveCopy(bundle, keeper.folder, fileName);
}
