/*
 * Builds the list pane's widgets and sets their places. A drop view holds an overlay scroll view
 * whose document is the table on the given model, with a bar along the bottom and the empty, add
 * and erase buttons over that bar. The table's first column gets a tick-box delegate and the other
 * columns get an image-and-text delegate, and each column's width comes from the theme. The
 * constructor makes the select-all box hidden; only makeSelectAllButton places and shows it, once
 * the table and its header exist.
 */
#include "FileListPane.h"

#include "CheckBoxCell.h"
#include "CustomTableView.h"
#include "DragView.h"
#include "ImageAndTextCell.h"
#include "ImageCheckBox.h"
#include "KitGeometry.h"
#include "RFOverlayScrollView.h"
#include "TCImageButton.h"
#include "Theme.h"

#include <QAbstractItemModel>
#include <QHeaderView>

FileListPane::FileListPane(QAbstractItemModel *model, const QSize &size, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(0, 0, size.width(), size.height());

    // Made first, so that Tab comes to it just before the list it acts on; placed once the table
    // stands (makeSelectAllButton).
    m_selectAll = new ImageCheckBox(this);
    m_selectAll->hide();

    m_dragView = new DragView(this);
    // Frames here count from the pane's bottom edge. The drop view starts at the bar's height and
    // takes the rest, so the list sits above the bar.
    kit::setBottomLeftFrame(m_dragView, QRectF(0, theme::kMainBottomBarHeight, size.width(),
                                               size.height() - theme::kMainBottomBarHeight));
    m_scrollView = new RFOverlayScrollView(m_dragView);
    m_scrollView->setGeometry(m_dragView->rect());
    m_table = new CustomTableView;
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->verticalHeader()->setDefaultSectionSize(theme::kMainRowHeight);
    m_table->setIconSize(QSize(16, 16));
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setModel(model);
    m_table->setAccessibleName(tr("Items to erase"));
    // The delegates take the table as their parent, so they are deleted along with it.
    m_table->setItemDelegateForColumn(0, new CheckBoxCell(m_table));
    const int columns = model->columnCount();
    for (int column = 1; column < columns; ++column)
        m_table->setItemDelegateForColumn(column, new ImageAndTextCell(m_table));
    // The theme's width list is read for every column the model reports, so it must hold at least
    // that many entries.
    for (int column = 0; column < columns; ++column)
        m_table->setColumnWidth(column, theme::kMainColumnWidths[column]);
    m_scrollView->setDocumentView(m_table);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsMovable(false);

    // The bar under the list: empty the list, add more, erase.
    auto *bar = new QWidget(this);
    kit::setBottomLeftFrame(bar, QRectF(0, 0, size.width(), theme::kMainBottomBarHeight));
    bar->setStyleSheet(QStringLiteral("background: %1; border-top: 1px solid %2;")
                           .arg(theme::dialogPanel().name(), theme::dialogHairline().name()));
    // The buttons are children of the pane, not of the bar. Because they are made after the bar,
    // they lie on top of it as later siblings.
    m_emptyButton = new TCImageButton(this);
    m_emptyButton->setImageFromFileNormalName(theme::kEmptyListImage, theme::kEmptyListPressImage,
                                              theme::kEmptyListHoverImage, theme::kEmptyListDisableImage);
    kit::setBottomLeftFrame(m_emptyButton, QRectF(20, 14, 100, 32));
    m_emptyButton->setToolTip(tr("Remove every item from the list"));
    m_emptyButton->setAccessibleName(tr("Empty List"));

    m_addButton = new TCImageButton(this);
    m_addButton->setImageFromFileNormalName(theme::kAddButtonImage, theme::kAddButtonPressImage,
                                            theme::kAddButtonHoverImage, theme::kAddButtonDisableImage);
    kit::setBottomLeftFrame(m_addButton, QRectF(404, 10, 40, 40));
    m_addButton->setToolTip(tr("Add files and folders"));
    m_eraseButton = new TCImageButton(this);
    m_eraseButton->setImageFromFileNormalName(theme::kMainEraseImage, theme::kMainErasePressImage,
                                              theme::kMainEraseHoverImage, theme::kMainEraseDisableImage);
    kit::setBottomLeftFrame(m_eraseButton, QRectF(454, 12, 116, 36));
    m_eraseButton->setAccessibleName(tr("Erase"));
    m_eraseButton->setToolTip(tr("Erase the ticked items"));
    // Return asks to erase wherever the keyboard is in the list; the confirmation comes first.
    m_eraseButton->setDefault(true);
}

ImageCheckBox *FileListPane::makeSelectAllButton()
{
    // Over the header's first section, but a child of the pane: a screen reader finds no widget
    // inside a table's header.
    QHeaderView *header = m_table->horizontalHeader();
    const int headerHeight = theme::kLightHeaderHeight;
    ImageCheckBox *button = m_selectAll;
    button->setImageNames(QLatin1String(theme::kCheckBoxYesImage), QLatin1String(theme::kCheckBoxNoImage),
                          QLatin1String(theme::kCheckBoxPartImage));
    // The 16-point box, with room round it for the focus ring.
    const int ring = int(theme::kFocusRingWidth);
    // The box sits 9 points into the header, centred on its height, and grows by the ring width on
    // every side. With a ring of 3 and a header 24 high, its corner is at (6, 1) in header
    // coordinates and it is 22 by 22.
    const QPoint origin = header->mapTo(this, QPoint(9 - ring, (headerHeight - 16) / 2 - ring));
    button->setGeometry(QRect(origin, QSize(16 + 2 * ring, 16 + 2 * ring)));
    button->setAccessibleName(tr("Select all"));
    // The box was made before the drop view and the table, so it lies under them until raise lifts
    // it above them.
    button->raise();
    button->show();
    return button;
}
