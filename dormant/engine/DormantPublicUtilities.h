#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The services of VQPublicUtilities that nothing in the program calls: the system version, the
// other size texts and their reading back, file-system type names, dates, and the keys of the
// settings list "StringMessage" that only these read or write. Class methods only.
class DormantPublicUtilities
{
public:
    DormantPublicUtilities() = delete;

    // Sets one key and writes the whole list back atomically. A list that cannot be read is left
    // alone (the write is lost rather than replacing the file with a one-key list).
    static bool writeStringMessageValue(const QString &key, const QVariant &value);

    // major x 100 + minor, e.g. 12.0 gives 1200 and 22.04 gives 2204.
    static int getSystemVersion();
    // The running system's release from os-release's VERSION_ID; 10.0.0 when it cannot be read.
    // Any pointer may be null.
    static void getSystemVersionMajor(quint32 *major, quint32 *minor, quint32 *bugFix);
    // Tests point the release file elsewhere; an empty path restores the system's files.
    static void setOsReleasePathOverride(const QString &path);

    static QString convertVolSpace(quint64 size);
    static QString longlongConvertVolSpace(qint64 size);
    static int isMoreThan2GB(qint64 size);
    static quint64 volSpaceFromString(const QString &text);
    static QString fileSystemTypeForInt(int type, int withIsDmg);
    // The text in the user's locale, long date and short time; an invalid date when it does not parse.
    static QDateTime convertDateFromString(const QString &text);

    static QString getIsFristLoad();
    static void setIsFristLoad();
    static QVariant getInstallVersion();
    static int isZeltoVer();
    static QString getUpDataTimeStr();
    static void writeUpDataTimeStr(const QString &text);
};
