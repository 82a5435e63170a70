/*
 * Reads the system release from os-release, parses size texts back to byte counts, names
 * file-system types, and reads or updates keys of the "StringMessage" settings list. The version
 * path runs from getSystemVersionMajor to readVersionId and parseVersion, answering 10.0.0 on any
 * failure. A test override of the release file lives in a mutex-guarded static shared by
 * readVersionId and setOsReleasePathOverride. Size texts pass through leadingFloat and
 * truncateToCount, so no float-to-integer conversion is undefined.
 */
#include "DormantPublicUtilities.h"

#include "VQPublicUtilities.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <charconv>
#include <limits>

namespace {

QMutex &osReleaseMutex()
{
    // A function-local static is constructed on first use, and C++ makes that construction
    // thread-safe.
    static QMutex mutex;
    return mutex;
}

QString &osReleaseOverride()
{
    static QString path;
    return path;
}

// Reads VERSION_ID from an os-release file. On failure answers false with an errno-style code.
bool readVersionId(QString *versionId, long *errorCode)
{
    QStringList candidates;
    {
        // The override is copied under the lock, so the file is opened without holding it.
        QMutexLocker lock(&osReleaseMutex());
        if (!osReleaseOverride().isEmpty())
            candidates << osReleaseOverride();
    }
    if (candidates.isEmpty()) {
        // /etc/os-release wins; /usr/lib/os-release is the vendor copy when /etc has none.
        candidates << QStringLiteral("/etc/os-release") << QStringLiteral("/usr/lib/os-release");
    }
    QFile file;
    for (const QString &candidate : std::as_const(candidates)) {
        file.setFileName(candidate);
        // The first candidate that opens wins; a later file is not read, even when the first lacks
        // VERSION_ID.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            break;
    }
    if (!file.isOpen()) {
        *errorCode = file.error() == QFileDevice::OpenError && !file.exists() ? ENOENT : EACCES;
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (!line.startsWith(QLatin1String("VERSION_ID=")))
            continue;
        // 'VERSION_ID="22.04"' and VERSION_ID=22.04 both give 22.04. Only the first VERSION_ID
        // line counts, and a file without one ends in ENODATA.
        QString value = line.mid(int(qstrlen("VERSION_ID=")));
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        *versionId = value.trimmed();
        return true;
    }
    *errorCode = ENODATA;
    return false;
}

// "22.04" gives 22, 4, 0. Each part is read up to its first non-digit; the major must be there.
bool parseVersion(const QString &text, quint32 parts[3])
{
    const QStringList fields = text.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        parts[i] = 0;
        // Missing parts stay 0: "7" gives 7, 0, 0.
        if (i >= fields.size())
            continue;
        static const QRegularExpression digits(QStringLiteral("^\\d+"));
        const QRegularExpressionMatch match = digits.match(fields.at(i));
        // A non-numeric minor or bug-fix part ends parsing with what was read, so "22.x" keeps 22
        // and stops there; a non-numeric major fails the whole text.
        if (!match.hasMatch()) {
            if (i == 0)
                return false;
            break;
        }
        bool ok = false;
        parts[i] = match.captured(0).toUInt(&ok);
        // toUInt fails on a digit run beyond 32 bits, which makes the whole text invalid.
        if (!ok)
            return false;
    }
    return true;
}

// The leading number of a text, as a single-precision value: leading blanks are skipped, whatever
// follows the number is ignored, and a text without one reads as 0.
float leadingFloat(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?)((?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0.0f;
    const QByteArray digits = match.captured(2).toLatin1();
    float value = 0.0f;
    const auto result = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    // A number too large for a float, such as 1e99, reads as infinity before the sign is applied.
    if (result.ec == std::errc::result_out_of_range)
        value = std::numeric_limits<float>::infinity();
    return match.captured(1) == QLatin1String("-") ? -value : value;
}

// Float to unsigned 64 bits without the undefined cases: negatives and NaN give 0, too large
// gives the largest count.
quint64 truncateToCount(float value)
{
    if (!(value > 0.0f))
        return 0;
    // 2^64 is exact in float, so any value at or above it, infinity included, saturates; below it
    // the conversion is defined.
    if (value >= 18446744073709551616.0f)
        return std::numeric_limits<quint64>::max();
    return quint64(value);
}

} // namespace

bool DormantPublicUtilities::writeStringMessageValue(const QString &key, const QVariant &value)
{
    const QString path = VQPublicUtilities::stringMessagePath();
    if (path.isEmpty())
        return false;
    std::optional<QVariantMap> settings = PropertyList::readDictionary(path);
    if (!settings)
        return false;
    settings->insert(key, value);
    return PropertyList::write(path, *settings);
}

void DormantPublicUtilities::setOsReleasePathOverride(const QString &path)
{
    QMutexLocker lock(&osReleaseMutex());
    osReleaseOverride() = path;
}

void DormantPublicUtilities::getSystemVersionMajor(quint32 *major, quint32 *minor, quint32 *bugFix)
{
    quint32 parts[3] = {10, 0, 0};
    QString versionId;
    long errorCode = 0;
    bool ok = readVersionId(&versionId, &errorCode);
    // A readable file whose VERSION_ID does not parse is reported as EINVAL.
    if (ok && !parseVersion(versionId, parts)) {
        ok = false;
        errorCode = EINVAL;
    }
    // Reset because parseVersion may have filled some parts before failing.
    if (!ok) {
        platform::logf("Unable to obtain system version: %ld", errorCode);
        parts[0] = 10;
        parts[1] = 0;
        parts[2] = 0;
    }
    if (major)
        *major = parts[0];
    if (minor)
        *minor = parts[1];
    if (bugFix)
        *bugFix = parts[2];
}

int DormantPublicUtilities::getSystemVersion()
{
    quint32 major = 0;
    quint32 minor = 0;
    getSystemVersionMajor(&major, &minor, nullptr);
    // The minor is written with two digits behind the major: 10.9 gives 1009, 11.1 gives 1101.
    const QString text = QString::number(major) + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0'));
    return text.toInt();
}

QString DormantPublicUtilities::convertVolSpace(quint64 size)
{
    return VQPublicUtilities::sizeText(double(size), false);
}

QString DormantPublicUtilities::longlongConvertVolSpace(qint64 size)
{
    return VQPublicUtilities::longlongDiskSize(size);
}

// 201,000,000 gives 1 (201 whole units), while 200,999,999 gives 0 because the division truncates.
int DormantPublicUtilities::isMoreThan2GB(qint64 size)
{
    // The threshold is 200 MB-units, whatever the name says; callers rely on the number.
    return size >= 1000000 && size / 1000000 > 200 ? 1 : 0;
}

quint64 DormantPublicUtilities::volSpaceFromString(const QString &text)
{
    // A text too short to carry a unit names no size (and must not be cut below nothing).
    if (text.size() < 2)
        return 0;
    // The last two characters are taken as the unit, so "1.5 GB" reads "1.5 " as 1.5 and gives
    // 1,500,000,000. Any other unit, or lower case, gives 0. Products are formed in single
    // precision, so large values keep only about seven significant digits.
    const float value = leadingFloat(text.left(text.size() - 2));
    if (text.endsWith(QLatin1String("KB")))
        return truncateToCount(value * 1000.0f);
    if (text.endsWith(QLatin1String("MB")))
        return truncateToCount(value * 1000000.0f);
    if (text.endsWith(QLatin1String("GB")))
        return truncateToCount(value * 1000000000.0f);
    if (text.endsWith(QLatin1String("TB")))
        return truncateToCount(value * 1000000000000.0f);
    return 0;
}

QString DormantPublicUtilities::fileSystemTypeForInt(int type, int withIsDmg)
{
    if (withIsDmg != 0)
        return QStringLiteral("Disk Image");
    // The type is the index: 2 gives "FAT32" and 8 gives "HFS+". Out-of-range types give "Disk",
    // and a non-zero withIsDmg wins over any type.
    static const char *const names[] = {"FAT12", "FAT16", "FAT32", "NTFS", "EXT2",
                                        "EXT3",  "RAW",   "EXFAT", "HFS+", "Unknown"};
    if (type < 0 || type >= int(std::size(names)))
        return QStringLiteral("Disk");
    return QString::fromLatin1(names[type]);
}

QDateTime DormantPublicUtilities::convertDateFromString(const QString &text)
{
    const QLocale locale;
    // Uses the default locale at call time; the text must match the long date, one space and the
    // short time.
    const QString format = locale.dateFormat(QLocale::LongFormat) + QLatin1Char(' ')
        + locale.timeFormat(QLocale::ShortFormat);
    return locale.toDateTime(text, format);
}

QString DormantPublicUtilities::getIsFristLoad()
{
    const std::optional<QVariantMap> settings = VQPublicUtilities::readStringMessage();
    // A missing list or key gives a null string.
    return settings ? settings->value(QStringLiteral("ISFrist")).toString() : QString();
}

void DormantPublicUtilities::setIsFristLoad()
{
    writeStringMessageValue(QStringLiteral("ISFrist"), QStringLiteral("NO"));
}

QVariant DormantPublicUtilities::getInstallVersion()
{
    const std::optional<QVariantMap> settings = VQPublicUtilities::readStringMessage();
    return settings ? settings->value(QStringLiteral("INSTALL_VERSION")) : QVariant();
}

int DormantPublicUtilities::isZeltoVer()
{
    const std::optional<QVariantMap> settings = VQPublicUtilities::readStringMessage();
    // Only the key's presence counts; its value is ignored.
    return settings && settings->contains(QStringLiteral("Zelto")) ? 1 : 0;
}

QString DormantPublicUtilities::getUpDataTimeStr()
{
    const std::optional<QVariantMap> settings = VQPublicUtilities::readStringMessage();
    return settings ? settings->value(QStringLiteral("upDataTimeStr")).toString() : QString();
}

void DormantPublicUtilities::writeUpDataTimeStr(const QString &text)
{
    writeStringMessageValue(QStringLiteral("upDataTimeStr"), text);
}
