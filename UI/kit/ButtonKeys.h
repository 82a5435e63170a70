#pragma once

#include <QAbstractButton>
#include <QKeyEvent>

namespace buttonkeys {

// Return or Enter on a button the keyboard is on presses it, as Space does: outside a dialog Qt
// leaves Return to the window, which would press its default button instead. True when the key
// was the button's.
inline bool pressForReturn(QAbstractButton *button, QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (!plain || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    if (!event->isAutoRepeat() && button->isEnabled())
        button->click();
    event->accept();
    return true;
}

} // namespace buttonkeys
