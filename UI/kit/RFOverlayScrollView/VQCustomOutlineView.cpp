/*
 * A tree view whose row fills come from a RowStyle. drawRow paints each row's fill before the base
 * draws its cells, choosing the fill by the row's place among the rows on show, compared with
 * m_isSelectRow. Focus, key and mouse events feed a ListFocusRing, which paints over the viewport
 * after the tree.
 */
#include "VQCustomOutlineView.h"

#include "RowStyledTableView.h"
#include "Theme.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

VQCustomOutlineView::VQCustomOutlineView(QWidget *parent)
    : QTreeView(parent)
    , m_rowStyle(RowStyle::plain(theme::outlineRowFill(), theme::outlineRowSelectedFill()))
{
    clearSelectionHighlight(this);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, theme::outlineRowFill());
    viewport()->setPalette(palette);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
}

void VQCustomOutlineView::setIsSelectRow(int row)
{
    if (row == m_isSelectRow)
        return;
    m_isSelectRow = row;
    viewport()->update();
}

int VQCustomOutlineView::visualRowOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    const QRect rect = visualRect(index);
    // An item inside a collapsed branch has no visual rect and gives -1.
    if (!rect.isValid())
        return -1;
    return rowAtTop(rect.top(), rect.height(), index);
}

int VQCustomOutlineView::rowAtTop(int top, int height, const QModelIndex &index) const
{
    // Rows of one height stand at whole multiples of it: the row follows from where it is drawn,
    // however long the history. Otherwise they are counted.
    if (uniformRowHeights() && height > 0)
        return (top + verticalOffset()) / height;
    int row = 0;
    // Otherwise each row above is counted through indexAbove, one step per row above the item.
    for (QModelIndex above = indexAbove(index); above.isValid(); above = indexAbove(above))
        ++row;
    return row;
}

void VQCustomOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The fill spans the wider of the viewport and all header sections, so rows stay filled when
    // the columns are wider than the view.
    const int width = qMax(viewport()->width(), header()->length());
    const QRect rowRect(0, option.rect.top(), width, option.rect.height());
    m_rowStyle.paintRow(painter, rowRect, rowAtTop(option.rect.top(), option.rect.height(), index),
                        m_isSelectRow);
    QTreeView::drawRow(painter, option, index);
}

void VQCustomOutlineView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // Painted after the base, so the ring lies over the cells.
    m_focusRing.paint(this);
}

void VQCustomOutlineView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    m_focusRing.focusIn(event->reason());
    // Repainted so the ring appears or goes with the new focus state.
    viewport()->update();
}

void VQCustomOutlineView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    m_focusRing.focusOut(event->reason());
    viewport()->update();
}

void VQCustomOutlineView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Scrolling shifts pixels already drawn, ring included, so the viewport is redrawn to keep the
    // ring on its edge.
    if (hasFocus())
        viewport()->update();
}

void VQCustomOutlineView::keyPressEvent(QKeyEvent *event)
{
    // Any key turns the ring on; a repaint is asked for only when it was off.
    if (!m_focusRing.shows(this)) {
        m_focusRing.keyPressed();
        viewport()->update();
    }
    QTreeView::keyPressEvent(event);
}

void VQCustomOutlineView::mousePressEvent(QMouseEvent *event)
{
    // A click turns the ring off, and a repaint is asked for only when it was showing.
    if (m_focusRing.shows(this)) {
        m_focusRing.clicked();
        viewport()->update();
    }
    QTreeView::mousePressEvent(event);
}
