#include "TestSupport.h"

#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

// Held through a shared pointer because the sink lambda keeps its own copy, so a line logged while
// the capture is being destroyed still finds live storage. The mutex orders appends from any
// thread against lines().
struct LogCapture::Shared
{
    QMutex mutex;
    QStringList lines;
};

LogCapture::LogCapture() : m_shared(std::make_shared<Shared>())
{
    // Copied into a local so the lambda captures the shared pointer by value rather than this,
    // which keeps the lines alive apart from the LogCapture object.
    auto shared = m_shared;
    // The sink that was in place before is kept so the destructor can put it back. Captures can
    // nest, each restoring the one it replaced.
    m_previous = platform::setLogSink([shared](const QString &line) {
        QMutexLocker lock(&shared->mutex);
        shared->lines.append(line);
    });
}

LogCapture::~LogCapture()
{
    platform::setLogSink(m_previous);
}

QStringList LogCapture::lines() const
{
    // Returns a copy taken under the lock, so the caller can iterate while other threads keep
    // logging.
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->lines;
}

bool LogCapture::contains(const QString &text) const
{
    // This is a substring match on any line, not a whole-line match: contains("refused") finds
    // "delete base error: refused".
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.contains(text))
            return true;
    }
    return false;
}

StandardErrorCapture::StandardErrorCapture()
{
    // Flushed before redirecting, so text that stdio buffered earlier goes to the old standard
    // error and not into the capture.
    std::fflush(stderr);
    // The file lies in the object's own temporary folder and is truncated at start. O_CLOEXEC
    // keeps this descriptor out of children, while descriptor 2 after dup2 is inherited, which is
    // how children's output is captured too.
    m_file = ::open(QFile::encodeName(m_dir.filePath(QStringLiteral("stderr"))).constData(),
                    O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // A copy of the original descriptor 2, kept so the destructor can restore it.
    m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // Redirects only when both the file and the saved copy exist; otherwise standard error stays
    // as it was.
    if (m_file >= 0 && m_saved >= 0)
        ::dup2(m_file, STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture()
{
    // Pushes out what stdio still holds for the capture before descriptor 2 is pointed back at the
    // original; then the two extra descriptors are closed.
    std::fflush(stderr);
    if (m_saved >= 0) {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    if (m_file >= 0)
        ::close(m_file);
}

QByteArray StandardErrorCapture::text() const
{
    // Flushes first so fprintf output still in stdio's buffer is in the file. Reading through a
    // separate open leaves the capture running.
    std::fflush(stderr);
    QFile file(m_dir.filePath(QStringLiteral("stderr")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records both the old value and whether the variable was set at all, since an empty value and an
// unset variable differ.
LogNamesOn::LogNamesOn()
    : m_previous(qgetenv("NULLWELL_LOG_NAMES")), m_wasSet(qEnvironmentVariableIsSet("NULLWELL_LOG_NAMES"))
{
    qputenv("NULLWELL_LOG_NAMES", "1");
}

LogNamesOn::~LogNamesOn()
{
    // Restores exactly the previous state: the variable is set back to its old value, or removed
    // if it was unset.
    if (m_wasSet)
        qputenv("NULLWELL_LOG_NAMES", m_previous);
    else
        qunsetenv("NULLWELL_LOG_NAMES");
}

TempBundle::TempBundle(const QString &name)
{
    // The bundle lies directly under the temporary folder, for example <tmp>/Test.app. Both
    // Contents subfolders are made up front so resources can be written at once.
    m_bundlePath = m_dir.path() + QLatin1Char('/') + name;
    QDir().mkpath(m_bundlePath + QStringLiteral("/Contents/MacOS"));
    QDir().mkpath(m_bundlePath + QStringLiteral("/Contents/Resources"));
    // From here Bundle::mainBundle() resolves to this tree; the destructor clears the override
    // with an empty path.
    Bundle::setMainBundleOverride(m_bundlePath);
}

TempBundle::~TempBundle()
{
    Bundle::setMainBundleOverride(QString());
}

QString TempBundle::resourcePath() const
{
    return m_bundlePath + QStringLiteral("/Contents/Resources");
}

QString TempBundle::copyBuiltResource(const QString &fileName) const
{
    const QString target = resourcePath() + QLatin1Char('/') + fileName;
    // Any earlier copy is removed first because QFile::copy does not overwrite an existing target.
    QFile::remove(target);
    // The history comes from the pristine copy: the bundle's own may hold the runs of a person who
    // tried the program from the build folder.
    const QString source = fileName == QLatin1String("DataBase.db")
                               ? QStringLiteral(NULLWELL_PRISTINE_DATABASE)
                               : QStringLiteral(NULLWELL_RESOURCES) + QLatin1Char('/') + fileName;
    QFile::copy(source, target);
    // The owner's write bit is added so tests and the store can write to the copy, whatever
    // permissions it came with.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return target;
}

// Replaces any existing file. When the file cannot be opened nothing is written, but the path is
// still returned.
QString TempBundle::writeResource(const QString &fileName, const QByteArray &content) const
{
    const QString target = resourcePath() + QLatin1Char('/') + fileName;
    QFile file(target);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return target;
}

QByteArray standInTool(const QByteArray &body, const QByteArray &atStart, const QByteArray &atEnd)
{
    // Reads records split at NUL bytes. "${record#* * * }" strips the shortest prefix that ends at
    // the third space, so "8 42 names /a b" leaves "/a b". Inside the subshell, set -- makes $1
    // the flag and $2 the path for body, and the subshell's output goes to standard error so only
    // status lines reach standard output. In the else branch $? is the body's status, giving for
    // example "0 fail status 3"; n counts records from 0.
    return "#!/bin/bash\n"
           "export LC_ALL=C\n"
           "flag=\"$1\"\n" +
           atStart +
           "\nn=0\n"
           "while IFS= read -r -d '' record; do\n"
           "    path=\"${record#* * * }\"\n"
           "    if ( set -- \"$flag\" \"$path\"\n" +
           body +
           "\n) >&2; then echo \"$n ok\"; else echo \"$n fail status $?\"; fi\n"
           "    n=$((n + 1))\n"
           "done\n" +
           atEnd + "\n";
}

QString previewFolder(const QString &kind)
{
    // The variable is used when set and non-empty; an empty value falls back to
    // <temp>/nullwell-previews.
    QString base = qEnvironmentVariable("NULLWELL_PREVIEW_DIR");
    if (base.isEmpty())
        base = QDir::temp().filePath(QStringLiteral("nullwell-previews"));
    const QString folder = QDir(base).filePath(kind);
    // mkpath also succeeds on an existing folder, so calling again for the same kind is harmless.
    QDir().mkpath(folder);
    return folder;
}

QString writeFileAt(const QString &path, const QByteArray &content)
{
    // The parent chain is made first, from the path's absolute form, so a relative path is taken
    // against the current folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    // The predicate is checked before the deadline, so one already true returns true at once even
    // with a timeout of 0.
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        // Each round handles pending events for at most 20 ms and then sleeps 1 ms, so the loop
        // does not spin the processor when no events arrive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace testsupport
