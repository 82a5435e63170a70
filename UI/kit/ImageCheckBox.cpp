/*
 * Draws a check box from one of three images picked by its check state, with the focus ring over
 * it while focused. Clicks emit the usual signals, but the state changes only when the owner sets
 * it.
 */
#include "ImageCheckBox.h"

#include "FocusRing.h"
#include "ImageLibrary.h"
#include "Theme.h"

#include <QPainter>

ImageCheckBox::ImageCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    // Tristate so the owner can show PartiallyChecked. Since nextCheckState does nothing, a click
    // never cycles through the states.
    setTristate(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ImageCheckBox::setImageNames(const QString &checkedImage, const QString &uncheckedImage,
                                  const QString &partialImage)
{
    m_checkedImage = checkedImage;
    m_uncheckedImage = uncheckedImage;
    m_partialImage = partialImage;
    update();
}

QString ImageCheckBox::imageName() const
{
    switch (checkState()) {
    case Qt::Checked:
        return m_checkedImage;
    case Qt::PartiallyChecked:
        return m_partialImage;
    default:
        return m_uncheckedImage;
    }
}

void ImageCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ring = theme::kFocusRingWidth;
    // Inset by the ring's width on every side, so the image never lies under the ring.
    ImageLibrary::draw(&painter, imageName(), QRectF(rect()).adjusted(ring, ring, -ring, -ring));
    if (hasFocus())
        focusring::paint(painter, QRectF(rect()), 4.0);
}

bool ImageCheckBox::hitButton(const QPoint &pos) const
{
    // The whole widget takes the press, not only the style's indicator area.
    return rect().contains(pos);
}

void ImageCheckBox::nextCheckState()
{
    // The owner decides what a click selects and shows it.
}
