/*
 * Draws an unfilled one-pixel frame just inside the widget's edges.
 */
#include "ParBGView.h"

#include "Theme.h"

#include <QPainter>

ParBGView::ParBGView(QWidget *parent)
    : QWidget(parent)
{
}

void ParBGView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(theme::framedPanelStroke(), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Pulling each edge in by half a pixel puts the one-pixel pen on pixel centres, so the line
    // stays sharp and inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
