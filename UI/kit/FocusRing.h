#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The ring that shows which control the keyboard is on. Every control of the kit draws it the
// same way, inside its own edge (a widget cannot paint beyond its bounds), in the theme's colour
// for the fill it lies on.
namespace focusring {

// Strokes the ring so that its outer edge follows the rounded rectangle given.
void paint(QPainter &painter, const QRectF &outerEdge, qreal cornerRadius, const QColor &fill = QColor(Qt::white));

} // namespace focusring
