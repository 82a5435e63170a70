/*
 * Reuses the dark row style and passes right mouse presses on to the list delegate.
 */
#include "CustomListTableView.h"

#include "BroTableView.h"
#include "CustomListTableViewDelegate.h"

CustomListTableView::CustomListTableView(QWidget *parent)
    : RowStyledTableView(BroTableView::darkRowStyle(), parent)
{
}

void CustomListTableView::rightMouseDown(QMouseEvent *event)
{
    // With no delegate set, the press goes nowhere here.
    if (m_listDelegate)
        m_listDelegate->listRightMouseDown(event);
}
