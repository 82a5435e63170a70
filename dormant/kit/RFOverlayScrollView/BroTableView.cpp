/*
 * Gives the dark list its row style: theme fills and separator colour, passed to the row-styled
 * table base.
 */
#include "BroTableView.h"

#include "Theme.h"

BroTableView::BroTableView(QWidget *parent)
    : RowStyledTableView(darkRowStyle(), parent)
{
}

RowStyle BroTableView::darkRowStyle()
{
    return RowStyle::plain(theme::darkRowFill(), theme::darkRowSelectedFill(), 0.5, theme::darkRowSeparator());
}
