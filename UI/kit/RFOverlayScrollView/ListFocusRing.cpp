/*
 * Tracks whether the keyboard brought a list its focus, using focus reasons, key presses and
 * clicks. It paints the ring on the list's viewport only while that holds and the list still has
 * focus.
 */
#include "ListFocusRing.h"

#include "FocusRing.h"

#include <QAbstractScrollArea>
#include <QPainter>

void ListFocusRing::focusIn(Qt::FocusReason reason)
{
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        m_keyboard = true;
    else if (reason == Qt::MouseFocusReason)
        m_keyboard = false;
    // The window coming back, or a menu closing, leaves it as it was.
}

void ListFocusRing::focusOut(Qt::FocusReason reason)
{
    // Losing focus to another window or a popup keeps the flag, so the ring comes back with the
    // focus; any other loss clears it.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_keyboard = false;
}

bool ListFocusRing::shows(const QAbstractScrollArea *view) const
{
    return m_keyboard && view->hasFocus();
}

void ListFocusRing::paint(QAbstractScrollArea *view) const
{
    if (!shows(view))
        return;
    QPainter painter(view->viewport());
    focusring::paint(painter, QRectF(view->viewport()->rect()), 3.0);
}
