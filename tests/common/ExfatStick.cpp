/*
 * Makes a file-backed exFAT image in a temporary folder, attaches it to a loop device with losetup
 * and mounts it through the FUSE exFAT driver. The constructor stops at the first failed step,
 * records why in m_error and leaves m_mounted false. unmount() undoes whatever got done, so it
 * serves both as cleanup after a failure and as the destructor's work. It can be called again
 * safely because each step clears its own state.
 */
#include "common/ExfatStick.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Fails on a timeout (60 s), a crash or a non-zero exit; error then gets the program name and its
// trimmed stderr. output is set only on success.
bool run(const QString &program, const QStringList &arguments, QString &output, QString &error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error =
            program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return false;
    }
    output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

ExfatStick::ExfatStick(qint64 mebibytes)
{
    if (::geteuid() != 0) {
        m_error = QStringLiteral("needs root to mount");
        return;
    }
    const QStringList places{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                             QStringLiteral("/usr/bin")};
    // Each tool is looked up on PATH first, then in the sbin folders, where root's tools often are
    // but a user's PATH may not reach.
    for (const char *tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
            QStandardPaths::findExecutable(QString::fromLatin1(tool), places).isEmpty()) {
            m_error = QString::fromLatin1(tool) + QStringLiteral(" is not installed");
            return;
        }
    }
    m_image = m_dir.filePath(QStringLiteral("stick.img"));
    m_mount = m_dir.filePath(QStringLiteral("stick"));
    QDir().mkpath(m_mount);
    QFile image(m_image);
    QString output;
    // The size in MiB is shifted by 20 to give bytes: the default 32 gives 33554432 bytes.
    if (!image.open(QIODevice::WriteOnly) || !image.resize(mebibytes << 20)) {
        m_error = QStringLiteral("cannot make the image");
        return;
    }
    image.close();
    // losetup -f --show attaches the first free loop device and prints its path, which lands in
    // m_device. Short-circuiting skips losetup if mkfs failed.
    if (!run(QStringLiteral("mkfs.exfat"), {m_image}, output, m_error) ||
        !run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, m_device,
             m_error))
        return;
    // The driver wants a block device, as a stick is.
    m_mounted = run(QStringLiteral("mount.exfat-fuse"), {m_device, m_mount}, output, m_error);
    // m_mounted is already false here, so unmount only detaches the loop device.
    if (!m_mounted)
        unmount();
}

void ExfatStick::unmount()
{
    // The result of umount is ignored; the flag is cleared anyway.
    if (m_mounted)
        ::umount(QFile::encodeName(m_mount).constData());
    m_mounted = false;
    if (!m_device.isEmpty())
        QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
    // Clearing the device makes a later call, such as the destructor's after an explicit unmount,
    // do nothing.
    m_device.clear();
}

ExfatStick::~ExfatStick()
{
    unmount();
}

} // namespace testsupport
