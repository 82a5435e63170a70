/*
 * Strokes the kit's focus ring just inside a given rounded rectangle, in the theme's width and in
 * the colour suited to the fill beneath.
 */
#include "FocusRing.h"

#include "Theme.h"

#include <QPainter>
#include <QPen>

namespace focusring {

void paint(QPainter &painter, const QRectF &outerEdge, qreal cornerRadius, const QColor &fill)
{
    const qreal half = theme::kFocusRingWidth / 2.0;
    // A pen straddles its path, so the path moves in by half a width and the stroke ends at the
    // outer edge; the radius shrinks to match, never below zero.
    const QRectF ring = outerEdge.adjusted(half, half, -half, -half);
    const qreal radius = qMax<qreal>(0.0, cornerRadius - half);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme::focusRingColor(fill), theme::kFocusRingWidth));
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

} // namespace focusring
