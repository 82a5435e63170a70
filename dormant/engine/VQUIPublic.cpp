/*
 * Converts Windows file times to Unix seconds and to local dates, runs background work that
 * reports back by a named notification on the main thread, and searches file-node names.
 * NotifyMainThreadByPostKey runs the work on a new thread and then calls NotifyMainThread, which
 * queues NotifyMainThreadCB onto the application object, so the post happens in the main event
 * loop with postingObject() as its object. The search helpers test names case-insensitively,
 * IsStringInFileNode recursing through children. GetPathByFileNode climbs parent links and
 * prepends each name.
 */
#include "VQUIPublic.h"

#include "IFilesystemNode.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QThread>

#include <ctime>

namespace {

// 100-nanosecond intervals per second, i.e. 10^7.
constexpr quint64 kIntervalsPerSecond = 10000000ULL;
// Seconds between 1 January 1601 and 1 January 1970, both UTC.
constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;

QString fromUtf8OrEmpty(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

qint64 convertWindowsTimeToUnixTime(_FILETIME fileTime)
{
    // Whole seconds come from the unsigned division, which drops the fraction, before the signed
    // shift: a value of 116444736000000000 gives 11644473600 - 11644473600 = 0, the Unix epoch,
    // and a value of 0 gives -11644473600.
    return static_cast<qint64>(fileTime.value / kIntervalsPerSecond) - kSecondsFrom1601To1970;
}

QString VQUIPublic::FormatFileTimeToString(_FILETIME fileTime)
{
    // Taken as signed: a time before 1970 is shown as that date rather than wrapping around to
    // a date hundreds of billions of years away.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(convertWindowsTimeToUnixTime(fileTime)).toLocalTime();
    // The application's default locale, so the text follows the user's language and date
    // conventions.
    const QLocale locale;
    return locale.toString(when.date(), QLocale::LongFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), QLocale::ShortFormat);
}

void VQUIPublic::GetYearAndMonthByFileTime(int *year, int *month, _FILETIME fileTime)
{
    const time_t seconds = static_cast<time_t>(convertWindowsTimeToUnixTime(fileTime));
    tm parts{};
    // On failure neither pointer is written, so callers keep whatever they initialised.
    if (!localtime_r(&seconds, &parts))
        return;
    if (year)
        *year = parts.tm_year + 1900;
    if (month)
        *month = parts.tm_mon + 1;
}

const void *VQUIPublic::postingObject()
{
    // Only the address matters: a function-local static gives one stable, process-wide identity
    // that listeners can compare against.
    static const char tag = 0;
    return &tag;
}

void VQUIPublic::NotifyMainThreadByPostKey(const QString &name, std::function<void()> work)
{
    // A thread per request, like a fresh queue per request: a slow job never holds up another.
    QThread *thread = QThread::create([name, work = std::move(work)] {
        if (work)
            work();
        NotifyMainThread(name);
    });
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // The thread object is handed to the main thread so the deleteLater queued on finished
        // runs in the main event loop.
        thread->moveToThread(app->thread());
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
    thread->start();
}

void VQUIPublic::NotifyMainThread(const QString &name)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued: the lambda runs later on the application's thread and this call returns at once;
    // with no application object nothing is posted.
    QMetaObject::invokeMethod(app, [name] { NotifyMainThreadCB(name); }, Qt::QueuedConnection);
}

void VQUIPublic::NotifyMainThreadCB(const QString &name)
{
    NotificationCenter::defaultCenter().postNotification(name, postingObject());
}

bool VQUIPublic::IsStringInString(const char *needle, const char *haystack)
{
    if (!needle || !*needle)
        return true;
    if (!haystack)
        return false;
    return QString::fromUtf8(haystack).contains(QString::fromUtf8(needle), Qt::CaseInsensitive);
}

bool VQUIPublic::IsStringInFileNode(const char *needle, IFileNode *node)
{
    if (!needle || !*needle)
        return true;
    if (!node)
        return false;
    // A file tests its own name; a folder tests its children depth-first, stopping at the first
    // match, so an empty folder gives false.
    if (node->IsFolder() == 0)
        return IsStringInString(needle, node->GetName());
    for (IFileNode *child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (IsStringInFileNode(needle, child))
            return true;
    }
    return false;
}

bool VQUIPublic::IsStringInFileNodeVector(const char *needle, const std::vector<IFileNode *> *nodes)
{
    if (!needle || !*needle)
        return true;
    if (!nodes)
        return false;
    for (IFileNode *node : *nodes) {
        // Null entries are skipped and folders are not descended into.
        if (node && IsStringInString(needle, node->GetName()))
            return true;
    }
    return false;
}

QString VQUIPublic::GetPathByFileNode(IFileNode *node)
{
    QString path;
    if (!node)
        return path;
    // Each step prepends "/" and a name: for a root "Disk" above folder "a" above "b.txt", the
    // walk builds "/b.txt", then "/a/b.txt", then "/Disk/a/b.txt".
    for (IFileNode *current = node; current; current = current->GetParent()) {
        QString contribution;
        // Only the top node, the one without a parent, is asked for a root name.
        if (current->GetParent())
            contribution = fromUtf8OrEmpty(current->GetName());
        else if (auto *root = dynamic_cast<IFilesystemNode *>(current))
            contribution = fromUtf8OrEmpty(root->GetRootName());
        // A plain node at the top stands for an unnamed root: it adds only the leading slash.
        path = QLatin1Char('/') + contribution + path;
    }
    return path;
}

QString VQUIPublic::GetFileSystemStrByType(int type)
{
    // Codes 31 to 34 map to these prefixes; any other code gives an empty string.
    switch (type) {
    case 31: return QStringLiteral("HFS+_");
    case 32: return QStringLiteral("Fat_");
    case 33: return QStringLiteral("ExFat_");
    case 34: return QStringLiteral("RAW_");
    default: return QString();
    }
}
