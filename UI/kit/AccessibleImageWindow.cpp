/*
 * Accessibility interface for a TCImageWindow: a dialog when isDialog() says so, otherwise a
 * window, with its state taken from the window's active, modal and resizable flags.
 */
#include "AccessibleImageWindow.h"

#include "TCImageWindow.h"

AccessibleImageWindow::AccessibleImageWindow(TCImageWindow *window)
    : QAccessibleWidget(window, QAccessible::Window)
{
}

TCImageWindow *AccessibleImageWindow::imageWindow() const
{
    return static_cast<TCImageWindow *>(widget());
}

QAccessible::Role AccessibleImageWindow::role() const
{
    return imageWindow()->isDialog() ? QAccessible::Dialog : QAccessible::Window;
}

QAccessible::State AccessibleImageWindow::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.active = imageWindow()->isActiveWindow();
    state.modal = imageWindow()->isModal();
    // Reported movable for every window, whatever its chrome.
    state.movable = true;
    state.sizeable = imageWindow()->isResizable();
    return state;
}
