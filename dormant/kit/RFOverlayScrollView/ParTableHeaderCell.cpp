/*
 * Draws a dark sortable column header: flat fill, two whole-pixel lines, a title, then the
 * inherited sort indicator. Resting and highlighted drawing both go through drawInRect and then
 * add the indicator with the stored ascending flag and priority, so pressing changes nothing of
 * its own.
 */
#include "ParTableHeaderCell.h"

#include "Theme.h"

#include <QPainter>

ParTableHeaderCell::ParTableHeaderCell(const TableHeaderCell *cell)
    : SortableHeaderCell(cell, theme::helveticaLight(theme::kHeaderTitleFontSize), theme::darkHeaderTitle())
{
}

void ParTableHeaderCell::drawWithFrame(QPainter *painter, const QRectF &frame, QWidget *view)
{
    drawInRect(painter, frame, false);
    drawSortIndicatorWithFrame(painter, frame, view, m_ascending, m_priority);
}

void ParTableHeaderCell::highlight(bool flag, QPainter *painter, const QRectF &frame, QWidget *view)
{
    // The flag is ignored: on and off draw the same.
    Q_UNUSED(flag);
    drawInRect(painter, frame, true);
    drawSortIndicatorWithFrame(painter, frame, view, m_ascending, m_priority);
}

QRectF ParTableHeaderCell::titleRect(const QRectF &frame) const
{
    QRectF rect = frame;
    // Priority 0 trims 8 from the right, so a 100-wide frame gives a 92-wide title area.
    if (m_priority == 0)
        rect.setWidth(rect.width() - 8);
    // The title area then moves 5 down: a frame at y 0 puts the title's top at 5.
    return rect.translated(0, 5);
}

void ParTableHeaderCell::drawInRect(QPainter *painter, const QRectF &frame, bool hilighted)
{
    Q_UNUSED(hilighted); // pressed and resting headers look the same
    painter->fillRect(frame, theme::darkHeaderFill());

    // Whole-pixel rows: the line under the top edge and the frame's last row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(theme::darkHeaderLine(), 1.0));
    // Rounding outward to whole pixels, with antialiasing off: a frame from y 0.5 to 24.5 gives
    // underTop 1 and bottom 24.
    const int left = qFloor(frame.left());
    const int right = qCeil(frame.right()) - 1;
    const int bottom = qCeil(frame.bottom()) - 1;
    const int underTop = qFloor(frame.top()) + 1;
    painter->drawLine(left, bottom, right, bottom);
    painter->drawLine(left, underTop, right, underTop);
    painter->restore();

    drawTitle(painter, titleRect(frame), Qt::AlignLeft | Qt::AlignTop);
}
