/*
 * Builds a striped row style from theme colours and hands it to the row-styled table base at
 * construction.
 */
#include "CommSetSelectBgTableView.h"

#include "Theme.h"

namespace {
RowStyle stripedStyle()
{
    // Fields not set here keep RowStyle's defaults.
    RowStyle style;
    style.evenFill = theme::stripedRowEvenFill();
    style.oddFill = theme::stripedRowOddFill();
    style.selectedFill = theme::stripedRowSelectedFill();
    return style;
}
} // namespace

CommSetSelectBgTableView::CommSetSelectBgTableView(QWidget *parent)
    : RowStyledTableView(stripedStyle(), parent)
{
}
