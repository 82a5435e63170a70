#pragma once

#include <QList>

class QWidget;

// Moves controls within their window's Tab order. Qt's setTabOrder does nothing when either
// widget takes no focus, and labels and pictures stand between most controls; these look past them.
namespace focuschain {

// Tab comes to the widget just before it comes to next.
void placeBefore(QWidget *widget, QWidget *next);
// The widgets, in this order, come after every other control of the window.
void placeLast(const QList<QWidget *> &widgets, QWidget *window);

} // namespace focuschain
