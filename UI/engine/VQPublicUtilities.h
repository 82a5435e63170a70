#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The main program's small services: product name, erasure-method name, network probe, size
// texts, and the settings list "StringMessage" that the main program reads. Class methods only;
// nothing is kept between calls. The services nothing in the program calls are kept apart, in
// DormantPublicUtilities.
class VQPublicUtilities
{
public:
    VQPublicUtilities() = delete;

    // The settings list in the main bundle's resources, read whole on every call; nothing when the
    // file is missing or broken.
    static QString stringMessagePath();
    static std::optional<QVariantMap> readStringMessage();

    static QString getProductName();
    // The name of the erasure method the user defaults keep (its pass count, under
    // base::kEraseMethodKey).
    static QString getEraserTimes();
    static QString eraserTimesNameForCount(int count);

    // 1 when the home page of the host of the link "IniURL" answers a plain HTTP request within
    // five seconds, else 0. Blocks the calling thread; safe on any thread.
    static int isCanBeUseNetWork();
    // The probe itself: one GET of the given address, 1 when any answer came back in time.
    static int probeHomePage(const QUrl &homePage, int timeoutMs);
    // The plain-HTTP home page of the host named by an address; empty when it names no host.
    static QUrl homePageForUrl(const QUrl &url);

    // A byte count as "999 byte", "1.50 MB" and so on, in steps of 1000, up to TB.
    static QString longlongDiskSize(qint64 size);
    // Every size text's rule; without terabytes the gigabytes go on growing.
    static QString sizeText(double count, bool withTerabytes);
};
