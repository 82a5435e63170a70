/*
 * Turns changes in the mountinfo file's list of block-device mount points into mount and unmount
 * callbacks. The constructor records the current list, then lets a socket notifier call rescan
 * when the opened descriptor signals an exception. rescan rereads the file by path, diffs it with
 * the stored list and reports removals before additions, each as NSDevicePath. The will-unmount
 * handler is stored but never called.
 */
#include "MountTableWatcher.h"

#include "platform/MountTable.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

MountTableWatcher::MountTableWatcher(const QString &mountInfoPath, QObject *parent)
    : QObject(parent)
    , m_path(mountInfoPath)
{
    m_known = localVolumePaths(readTable());
    // If open fails there is no notifier, and the list changes only through direct calls to
    // rescan.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        // The kernel flags the table as exceptional whenever a mount comes or goes.
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &MountTableWatcher::rescan);
    }
}

MountTableWatcher::~MountTableWatcher()
{
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray MountTableWatcher::readTable() const
{
    QFile file(m_path);
    // An unreadable file reads as empty, so a rescan then reports every known path as unmounted.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList MountTableWatcher::localVolumePaths(const QByteArray &mountInfo)
{
    QStringList paths;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Example: "36 35 98:0 /mnt1 /mnt2 rw - ext3 /dev/root rw" has "-" at 6, source
        // "/dev/root" at 8, mount point "/mnt2" at 4.
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 0 || separator + 2 >= fields.size())
            continue;
        if (!fields.at(separator + 2).startsWith("/dev/"))
            continue;
        const QString mountPoint = QFile::decodeName(MountTable::unescapedField(fields.at(4)));
        // A repeated mount point is kept once, at its first place.
        if (!paths.contains(mountPoint))
            paths << mountPoint;
    }
    return paths;
}

QStringList MountTableWatcher::mountedLocalVolumePaths() const
{
    return localVolumePaths(readTable());
}

void MountTableWatcher::rescan()
{
    // Only the watched descriptor is rewound; the table itself is read through a fresh QFile.
    if (m_fd >= 0)
        ::lseek(m_fd, 0, SEEK_SET);
    const QStringList now = localVolumePaths(readTable());
    const QStringList before = m_known;
    m_known = now;
    for (const QString &path : before) {
        if (!now.contains(path) && m_didUnmount)
            m_didUnmount({{QStringLiteral("NSDevicePath"), path}});
    }
    for (const QString &path : now) {
        if (!before.contains(path) && m_didMount)
            m_didMount({{QStringLiteral("NSDevicePath"), path}});
    }
}
