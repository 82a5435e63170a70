/*
 * Boots the user-mode kernel once per call to run one shell script. run() writes the script into
 * the scratch folder and starts the kernel through the launcher, with the images attached as block
 * devices. After the kernel ends, it reads back the console, plus the script's output and status
 * from files the guest left in scratch. unavailableReason() checks the host architecture, the
 * installed kernel and its modules, and the two built programs, so tests can skip before calling
 * run().
 */
#include "common/UmlMachine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/utsname.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Found on the PATH both by the check and at start, where the launcher runs it by name through
// execvp.
const char kKernel[] = "linux.uml";
// Counted as present when it holds at least one subfolder.
const char kModules[] = "/usr/lib/uml/modules";

QString readAll(const QString &path)
{
    QFile file(path);
    // A missing file gives empty text, so a guest that never wrote its status or output reads as
    // empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

QString UmlMachine::unavailableReason()
{
    struct utsname host
    {
    };
    // Each check returns the first missing piece as the reason; an empty return means every check
    // passed.
    if (::uname(&host) != 0 || QByteArray(host.machine) != "x86_64")
        return QStringLiteral("the user-mode kernel is run on x86-64 hosts only");
    if (QStandardPaths::findExecutable(QString::fromLatin1(kKernel)).isEmpty())
        return QStringLiteral("linux.uml is not installed (Debian package user-mode-linux)");
    if (QDir(QString::fromLatin1(kModules)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        return QStringLiteral("the user-mode kernel's modules are missing");
    if (!QFileInfo(QStringLiteral(NULLWELL_UML_LAUNCH)).isExecutable())
        return QStringLiteral("the user-mode kernel's launcher was not built");
    if (!QFileInfo(QStringLiteral(NULLWELL_UML_HELPER)).isExecutable())
        return QStringLiteral("the helper for the user-mode kernel was not built");
    return {};
}

UmlMachine::Result UmlMachine::run(const QString &scratch, const QString &script, const QStringList &images,
                                   int timeoutSeconds)
{
    Result result;
    const QString status = scratch + QStringLiteral("/status");
    const QString output = scratch + QStringLiteral("/output");
    // Stale status and output are removed first; a leftover status file would make a run that died
    // early look as if it had run.
    QFile::remove(status);
    QFile::remove(output);
    QFile file(scratch + QStringLiteral("/script.sh"));
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toLocal8Bit()) < 0) {
        result.console = QStringLiteral("cannot write the script");
        return result;
    }
    file.close();

    // The guest's root is the host's file system through hostfs, read-only. The nw arguments carry
    // the scratch folder and the helper path into the guest, and con0 writes to the launcher's
    // standard output, which lands in the console file.
    QStringList arguments{QString::fromLatin1(kKernel),
                          QStringLiteral("mem=384M"),
                          QStringLiteral("root=/dev/root"),
                          QStringLiteral("rootfstype=hostfs"),
                          QStringLiteral("rootflags=/"),
                          QStringLiteral("ro"),
                          QStringLiteral("init=" NULLWELL_SOURCE_DIR "/tests/common/uml/init.sh"),
                          QStringLiteral("nwscratch=") + scratch,
                          QStringLiteral("nwhelper=" NULLWELL_UML_HELPER),
                          QStringLiteral("uml_dir=") + scratch + QStringLiteral("/uml"),
                          QStringLiteral("con=null"),
                          QStringLiteral("con0=null,fd:1"),
                          QStringLiteral("quiet")};
    // Images become ubd1, ubd2 and so on; the first image, ubd1, is the guest's /dev/ubdb.
    for (int i = 0; i < images.size(); ++i)
        arguments << QStringLiteral("ubd%1=%2").arg(i + 1).arg(images[i]);

    QProcess kernel;
    kernel.setProcessChannelMode(QProcess::MergedChannels);
    kernel.setStandardOutputFile(scratch + QStringLiteral("/console"));
    // A group of its own: the kernel runs its processes as host processes, all stopped together.
    kernel.setChildProcessModifier([] { ::setpgid(0, 0); });
    kernel.start(QStringLiteral(NULLWELL_UML_LAUNCH), arguments);
    if (!kernel.waitForStarted()) {
        result.console = QStringLiteral("cannot start the user-mode kernel");
        return result;
    }
    // The child made itself the leader of its own process group, so its pid is also the group id
    // and -group reaches every process the kernel started.
    const qint64 group = kernel.processId();
    // On timeout the whole group is killed and up to ten seconds more are allowed for the kernel
    // to be reaped. ran then stays false unless the script had already left its status.
    if (!kernel.waitForFinished(timeoutSeconds * 1000)) {
        ::kill(-pid_t(group), SIGKILL);
        kernel.waitForFinished(10000);
    }
    // Its helpers may outlive the kernel's own process by a moment.
    ::kill(-pid_t(group), SIGKILL);
    result.console = readAll(scratch + QStringLiteral("/console"));
    result.output = readAll(output);
    const QString statusText = readAll(status).trimmed();
    // ran depends only on a non-empty status file: "0\n" gives ran true and status 0. Text that is
    // not a number also gives status 0, through toInt.
    result.ran = !statusText.isEmpty();
    result.status = result.ran ? statusText.toInt() : -1;
    return result;
}

} // namespace testsupport
