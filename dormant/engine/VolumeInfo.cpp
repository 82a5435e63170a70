/*
 * Builds VolumeInfo records: the constructor sets the path and display name, and the mount and
 * unmount factories then fill in the icon data. A mount record takes the volume's own icon, or the
 * generic drive icon when the path is null. An unmount record takes the volume's icon with the
 * eject badge drawn over it, or the eject icon alone for a null path, stored as PNG. The generic
 * icons come from the icon theme by name, are drawn by hand when the theme has none, and are made
 * once in function statics. description() renders the fields as dictionary-style text.
 */
#include "VolumeInfo.h"

#include "CFGrowlAdditions.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>

namespace {

constexpr int kDrawnIconEdge = 128;

// Keeps the widest image, the first on a tie; an empty list gives a null image.
QImage largest(const QList<QImage> &images)
{
    QImage best;
    for (const QImage &image : images) {
        if (image.width() > best.width())
            best = image;
    }
    return best;
}

// The name a file manager shows for the path: the volume's label for a mount point that has one,
// else the last path component (the whole path for the root).
QString displayName(const QString &path)
{
    const QFileInfo info(path);
    const QStorageInfo storage(path);
    // Canonical paths make "/media/usb/" and a symlink to it match the mount root, so a volume
    // labelled STICK mounted there gives "STICK", while "/media/usb/docs" falls through to "docs".
    if (storage.isValid() && info.exists() && QFileInfo(storage.rootPath()).canonicalFilePath() == info.canonicalFilePath()
        && !storage.name().isEmpty())
        return storage.name();
    // cleanPath drops a trailing slash so "/media/usb/" still yields "usb"; "/" has no file name
    // and is returned whole.
    QString cleaned = QDir::cleanPath(path);
    const QString last = QFileInfo(cleaned).fileName();
    return last.isEmpty() ? cleaned : last;
}

// Description values are quoted unless they are plain words, as dictionary descriptions show them.
QString quotedIfNeeded(const QString &value)
{
    // An empty string does not match, so it is shown as "".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.$]+$"));
    if (plain.match(value).hasMatch())
        return value;
    QString escaped = value;
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again: a"b becomes "a\"b".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

VolumeInfo::VolumeInfo(const QString &path)
{
    // Only a null path leaves name and path null; an empty but non-null path still goes through
    // displayName.
    if (path.isNull())
        return;
    m_path = path;
    m_name = displayName(path);
}

VolumeInfo VolumeInfo::volumeInfoForMountWithPath(const QString &path)
{
    VolumeInfo info(path);
    info.initForMount();
    return info;
}

VolumeInfo VolumeInfo::volumeInfoForUnmountWithPath(const QString &path)
{
    VolumeInfo info(path);
    info.initForUnmount();
    return info;
}

void VolumeInfo::initForMount()
{
    // copyIconDataForPath may yield nothing, leaving iconData empty.
    if (m_path.isNull())
        m_iconData = mountIconData();
    else
        m_iconData = copyIconDataForPath(m_path);
}

void VolumeInfo::initForUnmount()
{
    if (m_path.isNull()) {
        m_iconData = pngDataForImage(ejectIconImage());
        return;
    }
    const std::optional<QByteArray> volumeIcon = copyIconDataForPath(m_path);
    // No icon data, or data that does not decode, leaves iconData empty rather than storing a
    // badge alone.
    if (!volumeIcon)
        return;
    const QImage volumeImage = imageFromIconData(*volumeIcon);
    if (volumeImage.isNull())
        return;
    m_iconData = pngDataForImage(badgedWithEject(volumeImage));
}

QImage VolumeInfo::badgedWithEject(const QImage &volumeImage)
{
    // QPainter cannot paint on every image format, so the copy is converted to premultiplied ARGB
    // first.
    QImage image = volumeImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const float w = static_cast<float>(image.width());
    const float h = static_cast<float>(image.height());
    const float third = 1.0f / 3.0f;
    const float twoThirds = 2.0f / 3.0f;
    // The badge sits on the bottom edge: its top is a third of the way down.
    const QRectF badge(w * third, h - h * twoThirds, w * twoThirds, h * twoThirds);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(badge, ejectIconImage());
    painter.end();
    return image;
}

QByteArray VolumeInfo::mountIconData()
{
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // thread-safe.
    static const QByteArray data = [] {
        QImage image = largest(iconImagesForNames({QStringLiteral("drive-removable-media"), QStringLiteral("drive-harddisk")}));
        if (image.isNull()) {
            // No icon theme installed: a plain drive shape keeps the record useful.
            image = QImage(kDrawnIconEdge, kDrawnIconEdge, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(0x88, 0x8a, 0x85));
            painter.setPen(QPen(QColor(0x2e, 0x34, 0x36), 4));
            // 12 + 104 + 12 = 128, so the drive body is centred horizontally.
            painter.drawRoundedRect(QRectF(12, 40, 104, 48), 8, 8);
        }
        return pngDataForImage(image);
    }();
    return data;
}

QImage VolumeInfo::ejectIconImage()
{
    static const QImage image = [] {
        QImage found = largest(iconImagesForNames({QStringLiteral("media-eject")}));
        if (!found.isNull())
            return found;
        QImage drawn(kDrawnIconEdge, kDrawnIconEdge, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2e, 0x34, 0x36));
        // A triangle pointing up with a bar beneath it, the usual eject symbol.
        painter.drawPolygon(QPolygonF({QPointF(64, 20), QPointF(112, 76), QPointF(16, 76)}));
        painter.drawRect(QRectF(16, 88, 96, 18));
        return drawn;
    }();
    return image;
}

QString VolumeInfo::description() const
{
    QStringList lines;
    if (m_iconData)
        lines << QStringLiteral("    iconData = \"<yes>\";");
    if (!m_name.isNull())
        lines << QStringLiteral("    name = %1;").arg(quotedIfNeeded(m_name));
    if (!m_path.isNull())
        lines << QStringLiteral("    path = %1;").arg(quotedIfNeeded(m_path));
    // A record with no fields prints as "{" and "}" on two lines.
    if (lines.isEmpty())
        return QStringLiteral("{\n}");
    return QStringLiteral("{\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n}");
}
