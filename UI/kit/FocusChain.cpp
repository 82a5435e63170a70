#include "FocusChain.h"

#include <QWidget>

namespace focuschain {

namespace {

// The nearest widget before this one in the chain that takes focus, leaving out those given; the
// window itself when there is none.
QWidget *previousTakingFocus(QWidget *from, const QList<QWidget *> &leaveOut)
{
    QWidget *window = from->window();
    for (QWidget *widget = from->previousInFocusChain(); widget && widget != from;
         widget = widget->previousInFocusChain()) {
        if (widget == window)
            return window;
        if (widget->focusPolicy() != Qt::NoFocus && !leaveOut.contains(widget))
            return widget;
    }
    return window;
}

} // namespace

void placeBefore(QWidget *widget, QWidget *next)
{
    if (!widget || !next || widget == next)
        return;
    QWidget::setTabOrder(previousTakingFocus(next, {widget}), widget);
}

void placeLast(const QList<QWidget *> &widgets, QWidget *window)
{
    if (!window)
        return;
    QWidget *last = previousTakingFocus(window, widgets);
    for (QWidget *widget : widgets) {
        if (!widget || widget == last || widget->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(last, widget);
        last = widget;
    }
}

} // namespace focuschain
