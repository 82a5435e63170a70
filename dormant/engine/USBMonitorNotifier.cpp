/*
 * Turns media events from a MediaEventSource into program notifications. USBNotifier_init builds
 * the source, from the test factory if one is set and otherwise as a udev monitor, then registers;
 * USBNotifier_dealloc drops the source. Additions post one "RefreshAttachDevice" per batch, and
 * removals post one "RefreshDetachDevice" per named entry, with the name under "USBPath". The
 * helpers at the end copy dictionary strings and device paths into caller buffers.
 */
#include "USBMonitorNotifier.h"

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UdevMediaMonitor.h"

#include <QLocale>

#include <cstdio>
#include <cstring>

namespace {

// Shared by init, registration and dealloc; it is null before init and after dealloc, and
// registration then does nothing.
std::unique_ptr<MediaEventSource> g_source;
MediaEventSourceFactory g_factory;

constexpr int kMaxNameBytes = 255;

// The bundle's translation of the key for the user's languages; the key itself without one.
QString localizedString(const QString &key)
{
    const Bundle bundle = Bundle::mainBundle();
    QStringList languages = QLocale().uiLanguages();
    languages << QStringLiteral("en") << QStringLiteral("Base");
    // Each language is tried whole and then by its base, so "de-DE" looks in de_DE and then de,
    // before en and Base.
    for (QString language : languages) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        for (const QString &candidate : {language, language.section(QLatin1Char('_'), 0, 0)}) {
            const QString table = bundle.resourcePath() + QLatin1Char('/') + candidate + QStringLiteral(".lproj/Localizable.strings");
            const std::optional<QVariantMap> strings = PropertyList::readDictionary(table);
            if (strings && strings->contains(key))
                return strings->value(key).toString();
        }
    }
    return key;
}

// The name cut to at most 255 bytes of UTF-8, never inside a character.
QString limitedName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= kMaxNameBytes)
        return name;
    qsizetype end = kMaxNameBytes;
    // A byte of form 10xxxxxx continues a character, so stepping back from byte 255 to its lead
    // byte cuts before a character that would straddle the limit. For example, 254 ASCII bytes
    // followed by a two-byte letter keep 254 bytes.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(bytes.left(end));
}

} // namespace

void USBNotifier_setSourceFactory(MediaEventSourceFactory factory)
{
    g_factory = std::move(factory);
}

void USBNotifier_init()
{
    // Rebuilt on every init, replacing any earlier source.
    g_source = g_factory ? g_factory() : std::make_unique<UdevMediaMonitor>();
    registerForUSBNotifications();
}

void USBNotifier_dealloc()
{
    g_source.reset();
}

void registerForUSBNotifications()
{
    if (!g_source)
        return;
    MediaEventSource::Batch present;
    // The batch given back by a successful registration is handled at once, like a later event.
    int status = g_source->addPublishNotification([](const MediaEventSource::Batch &batch) { usbDeviceAdded(nullptr, batch); },
                                                  &present);
    if (status != 0)
        platform::logf("matching notification registration failed: %d", status);
    else
        usbDeviceAdded(nullptr, present);

    MediaEventSource::Batch gone;
    status = g_source->addTerminateNotification([](const MediaEventSource::Batch &batch) { usbDeviceRemoved(nullptr, batch); },
                                                &gone);
    if (status != 0)
        platform::log(QStringLiteral("Couldn't add device removal notification"));
    else
        usbDeviceRemoved(nullptr, gone);
}

void usbDeviceAdded(void *, const MediaEventSource::Batch &)
{
    platform::log(QStringLiteral("USB Device Added Notification."));
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshAttachDevice"));
}

void usbDeviceRemoved(void *, const MediaEventSource::Batch &iterator)
{
    // Entries without a name are skipped; each named entry posts its own notification.
    for (const std::optional<QString> &entry : iterator) {
        if (!entry)
            continue;
        QString name = *entry;
        platform::log(QStringLiteral("usb detatch name = %1").arg(name));
        // Simulated OHCI and EHCI root hubs get a translated bus name instead.
        if (name == QStringLiteral("OHCI Root Hub Simulation"))
            name = localizedString(QStringLiteral("USB Bus"));
        else if (name == QStringLiteral("EHCI Root Hub Simulation"))
            name = localizedString(QStringLiteral("USB 2.0 Bus"));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshDetachDevice"), nullptr,
                                                             {{QStringLiteral("USBPath"), limitedName(name)}});
    }
}

bool GetDictionaryStringVal(const QVariantMap &dictionary, const QString &key, char *buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return false;
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd() || !found->canConvert<QString>())
        return false;
    const QByteArray bytes = found->toString().toUtf8();
    // The bytes and the terminating NUL must fit, so "sda" needs a buffer of at least 4. A longer
    // string fails and leaves the buffer unchanged.
    if (bytes.size() >= bufferSize)
        return false;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return true;
}

bool GetBSDName(const QVariantMap &dictionary, char *buffer, int bufferSize)
{
    return GetDictionaryStringVal(dictionary, QStringLiteral("BSD Name"), buffer, bufferSize);
}

char *BSDName2DevPath(char *buffer, int bufferSize, const char *bsdName, bool)
{
    if (!buffer || bufferSize <= 0)
        return buffer;
    // snprintf stops at the buffer size and always terminates; a null name gives "/dev/".
    std::snprintf(buffer, static_cast<size_t>(bufferSize), "/dev/%s", bsdName ? bsdName : "");
    return buffer;
}
