/*
 * Draws a radio button as an image at kImageLeft with its text at kTextIndent, keeping
 * QRadioButton's exclusivity and keyboard handling. The setters store the images and the text
 * colour, then repaint. Left and right arrows are rewritten as up and down before the base sees
 * them.
 */
#include "ImageRadioButton.h"

#include "FocusRing.h"
#include "ImageLibrary.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

ImageRadioButton::ImageRadioButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
    , m_textColor(palette().color(QPalette::WindowText))
{
    // From the keyboard only: a click leaves no ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ImageRadioButton::setImageNames(const QString &onImage, const QString &offImage)
{
    m_onImage = onImage;
    m_offImage = offImage;
    update();
}

void ImageRadioButton::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

QSize ImageRadioButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The text width after the indent plus 4 of slack; the height is the taller of image and text
    // line plus 4. For example, an 18-pixel image and a 16-pixel line give 22.
    return QSize(kTextIndent + metrics.horizontalAdvance(text()) + 4, qMax(kImageSize, metrics.height()) + 4);
}

void ImageRadioButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The image is centred vertically in whatever height the layout gives.
    const QRectF image(kImageLeft, (height() - kImageSize) / 2.0, kImageSize, kImageSize);
    ImageLibrary::draw(&painter, imageName(), image);
    painter.setFont(font());
    painter.setPen(m_textColor);
    const QRect textRect(kTextIndent, 0, width() - kTextIndent, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        // Round the image and the text, not the whole row.
        const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
        // The ring reaches kImageLeft past the text's end, mirroring the room left of the image,
        // but never past the widget's width.
        const qreal right = qMin<qreal>(width(), kTextIndent + textWidth + kImageLeft);
        focusring::paint(painter, QRectF(0, 0, right, height()), 6.0);
    }
}

bool ImageRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void ImageRadioButton::keyPressEvent(QKeyEvent *event)
{
    // The choices stand in a column: left and right move as up and down do.
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // A copy with only the key swapped goes to the base. Its acceptance is copied back, so a
        // key the base ignores still propagates to the parent.
        QKeyEvent vertical(event->type(), event->key() == Qt::Key_Left ? Qt::Key_Up : Qt::Key_Down,
                           event->modifiers(), event->text(), event->isAutoRepeat(), ushort(event->count()));
        QRadioButton::keyPressEvent(&vertical);
        event->setAccepted(vertical.isAccepted());
        return;
    }
    QRadioButton::keyPressEvent(event);
}
