/*
 * Paints the row's decoration picture in a fixed 16-pixel square and lets every press pass through
 * unhandled.
 */
#include "CheckBoxCell.h"

#include <QPainter>
#include <QPixmap>

void CheckBoxCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QPixmap image = index.data(Qt::DecorationRole).value<QPixmap>();
    if (image.isNull())
        return;
    // Centred by halving the spare room: a 40 by 20 cell at the origin draws from 12, 2.
    const QRectF target(option.rect.x() + (option.rect.width() - 16) / 2.0,
                        option.rect.y() + (option.rect.height() - 16) / 2.0, 16, 16);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, image, QRectF(image.rect()));
    painter->restore();
}

bool CheckBoxCell::editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &)
{
    return false;
}
