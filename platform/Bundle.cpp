/*
 * Finds a bundle's folders from the running executable and maps resource names to files in
 * Contents/Resources. mainBundle checks a mutex-guarded override first, else takes the folder two
 * levels above the executable. pathForResource joins name and type, hands the history and settings
 * files to MutableData, and returns any other path only when that file exists.
 */
#include "platform/Bundle.h"

#include "platform/MutableData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex &overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &overridePath()
{
    static QString path;
    return path;
}

QString runningExecutable()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without a Qt application object, the kernel's link to this process's executable gives its
    // path.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace

Bundle::Bundle(QString bundlePath) : m_path(std::move(bundlePath))
{
    // Trailing slashes go, but a lone "/" stays: "/a/X.app//" becomes "/a/X.app", so the joins
    // below add exactly one slash.
    while (m_path.size() > 1 && m_path.endsWith(QLatin1Char('/')))
        m_path.chop(1);
}

Bundle Bundle::mainBundle()
{
    {
        // The inner scope releases the lock before the executable's path is derived; an empty
        // override means none is set.
        QMutexLocker lock(&overrideMutex());
        if (!overridePath().isEmpty())
            return Bundle(overridePath());
    }
    return Bundle(bundlePathForExecutable(runningExecutable()));
}

void Bundle::setMainBundleOverride(const QString &bundlePath)
{
    QMutexLocker lock(&overrideMutex());
    overridePath() = bundlePath;
}

QString Bundle::bundlePathForExecutable(const QString &executablePath)
{
    // Pure path arithmetic: the folders need not exist yet.
    return QDir::cleanPath(QFileInfo(executablePath).absolutePath() + QStringLiteral("/../.."));
}

QString Bundle::contentsPath() const
{
    return m_path + QStringLiteral("/Contents");
}

QString Bundle::executableFolder() const
{
    return contentsPath() + QStringLiteral("/MacOS");
}

QString Bundle::resourcePath() const
{
    return contentsPath() + QStringLiteral("/Resources");
}

QString Bundle::pathForResource(const QString &name, const QString &type) const
{
    if (name.isEmpty())
        return QString();
    QString file = name;
    if (!type.isEmpty())
        file += QLatin1Char('.') + type;
    if (MutableData::isMutableResource(file))
        return MutableData::pathFor(*this, file);
    const QString path = resourcePath() + QLatin1Char('/') + file;
    return QFileInfo::exists(path) ? path : QString();
}
