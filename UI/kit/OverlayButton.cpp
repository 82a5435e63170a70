/*
 * An invisible, focusable button whose only drawing is the focus ring. Mouse events pass through
 * it, so only keys can press it.
 */
#include "OverlayButton.h"

#include "ButtonKeys.h"
#include "FocusRing.h"

#include <QPainter>

OverlayButton::OverlayButton(const QString &name, QWidget *parent)
    : QAbstractButton(parent)
{
    setAccessibleName(name);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OverlayButton::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    focusring::paint(painter, QRectF(rect()), 3.0);
}

void OverlayButton::keyPressEvent(QKeyEvent *event)
{
    // Return goes to buttonkeys first; anything that leaves falls to QAbstractButton, which
    // presses on Space.
    if (buttonkeys::pressForReturn(this, event))
        return;
    QAbstractButton::keyPressEvent(event);
}
