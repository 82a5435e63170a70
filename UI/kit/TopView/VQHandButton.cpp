/*
 * A link-style push button: while the pointer is over it, the cursor changes to a pointing hand,
 * and back to an arrow when it leaves. It takes Tab focus only, lets Return press it through
 * buttonkeys, and draws a focus ring over its normal painting.
 */
#include "VQHandButton.h"

#include "ButtonKeys.h"
#include "FocusRing.h"

#include <QKeyEvent>
#include <QPainter>

VQHandButton::VQHandButton(QWidget *parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void VQHandButton::mouseEntered()
{
    setCursor(Qt::PointingHandCursor);
}

void VQHandButton::mouseExited()
{
    setCursor(Qt::ArrowCursor);
}

void VQHandButton::enterEvent(QEnterEvent *)
{
    mouseEntered();
}

void VQHandButton::leaveEvent(QEvent *)
{
    mouseExited();
}

void VQHandButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    // A flat link draws no focus frame of its own.
    QPainter painter(this);
    // A fixed radius of 4 gives rounded corners, whatever size the button has.
    focusring::paint(painter, QRectF(rect()), 4.0);
}

void VQHandButton::keyPressEvent(QKeyEvent *event)
{
    if (buttonkeys::pressForReturn(this, event))
        return;
    QPushButton::keyPressEvent(event);
}
