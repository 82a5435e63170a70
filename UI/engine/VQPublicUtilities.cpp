/*
 * Formats byte counts as size texts, reads product settings from a property list in the main
 * bundle, names the erasure method stored in user defaults, and checks whether the network can be
 * reached. The network check turns the "IniURL" link into its host's plain-HTTP home page, then
 * asks the network module to probe it within five seconds. Only constants live here.
 */
#include "VQPublicUtilities.h"

#include "NetworkModule.h"
#include "NetworkModuleInterface.h"
#include "VQLinkUrl.h"
#include "base/EraseMethods.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

namespace {

// The resource's base name; stringMessagePath asks the bundle for it with the "plist" type.
const QString kStringMessage = QStringLiteral("StringMessage");
const int kProbeTimeoutMs = 5000;

} // namespace

QString VQPublicUtilities::sizeText(double count, bool withTerabytes)
{
    // The quotient is rounded to single precision before it is formatted, which is what makes
    // 999,999 bytes read "1000.00 KB".
    auto format = [](const char *pattern, double quotient) {
        return QString::asprintf(pattern, double(float(quotient)));
    };
    // Each step divides by 1000, not 1024: 1,500,000 is below 1e9 but not 1e6, so it reads "1.50
    // MB".
    if (count < 1000.0)
        return format("%.0f byte", count);
    if (count < 1000000.0)
        return format("%0.2f KB", count / 1000.0);
    if (count < 1000000000.0)
        return format("%0.2f MB", count / 1000000.0);
    // With withTerabytes false, 2e12 falls through here and reads "2000.00 GB".
    if (count < 1000000000000.0 || !withTerabytes)
        return format("%0.2f GB", count / 1000000000.0);
    return format("%0.2f TB", count / 1000000000000.0);
}

QString VQPublicUtilities::stringMessagePath()
{
    return Bundle::mainBundle().pathForResource(kStringMessage, QStringLiteral("plist"));
}

std::optional<QVariantMap> VQPublicUtilities::readStringMessage()
{
    const QString path = stringMessagePath();
    if (path.isEmpty())
        return std::nullopt;
    return PropertyList::readDictionary(path);
}

QString VQPublicUtilities::getProductName()
{
    const std::optional<QVariantMap> settings = readStringMessage();
    return settings ? settings->value(QStringLiteral("PRODUCTNAME")).toString() : QString();
}

QString VQPublicUtilities::eraserTimesNameForCount(int count)
{
    return QString::fromLatin1(base::eraseMethodForPassCount(count).name);
}

QString VQPublicUtilities::getEraserTimes()
{
    // Stored as a 64-bit integer, read as 32 bits.
    const int count = int(qint32(UserDefaults::standard().integerForKey(QLatin1String(base::kEraseMethodKey))));
    return eraserTimesNameForCount(count);
}

QUrl VQPublicUtilities::homePageForUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    // Only the host and port survive: an HTTPS address on port 8443 with a path and query becomes
    // HTTP on that host and port 8443 with path "/".
    QUrl home;
    home.setScheme(QStringLiteral("http"));
    home.setHost(url.host());
    // QUrl gives -1 when no port was written, so the default HTTP port is left to apply.
    if (url.port() != -1)
        home.setPort(url.port());
    home.setPath(QStringLiteral("/"));
    return home;
}

int VQPublicUtilities::probeHomePage(const QUrl &homePage, int timeoutMs)
{
    if (!homePage.isValid() || homePage.host().isEmpty())
        return 0;
    // Without the network module there is no network to speak of.
    const NetworkModuleInterface *network = NetworkModule::get();
    return network ? network->probe(homePage, timeoutMs) : 0;
}

int VQPublicUtilities::isCanBeUseNetWork()
{
    const QUrl home = homePageForUrl(QUrl(VQLinkUrl::GetUrl(QStringLiteral("IniURL"))));
    // homePageForUrl gives an empty address for an invalid link or one without a host; no probe is
    // made then.
    if (home.isEmpty())
        return 0;
    return probeHomePage(home, kProbeTimeoutMs);
}

QString VQPublicUtilities::longlongDiskSize(qint64 size)
{
    return sizeText(double(size), true);
}

