/*
 * Presents the file list's items as a five-column table for the list pane: a tick box, then name,
 * path, size and type, all read from the shared FileObj items. The tick lives in each item
 * (isSelect), so selectedItems, selectState, toggleRow and setAllSelected read and change the
 * items themselves and send no model signal of their own. reload resets the whole model, so
 * attached views read every row again. Each column's identifier decides what its cells show, and
 * the header titles follow the same order.
 */
#include "FileListModel.h"

#include "ImageAndTextCell.h"
#include "ImageLibrary.h"
#include "Theme.h"
#include "VQPublicUtilities.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

const QString kCheckBoxColumn = QStringLiteral("CheckBox");

// Every icon is drawn at 16 by 16, the same size the pane's table sets for its icons.
QPixmap iconPixmap(const QIcon &icon)
{
    return icon.isNull() ? QPixmap() : icon.pixmap(QSize(16, 16));
}

} // namespace

FileListModel::FileListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

const QStringList &FileListModel::columnIdentifiers()
{
    // This order is the column order: data, flags and titleWidth find a column's meaning by its
    // index in this list.
    static const QStringList identifiers = {kCheckBoxColumn, QStringLiteral("name"), QStringLiteral("path"),
                                            QStringLiteral("size"), QStringLiteral("type")};
    return identifiers;
}

FileObjList FileListModel::selectedItems() const
{
    FileObjList chosen;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(chosen),
                 [](const FileObjPtr &item) { return item->isSelect(); });
    return chosen;
}

FileListModel::SelectState FileListModel::selectState() const
{
    int selected = 0;
    for (const FileObjPtr &item : m_items) {
        if (item->isSelect())
            ++selected;
    }
    // With an empty list the count is 0, so it reports NoneSelected and never AllSelected.
    if (selected == 0)
        return NoneSelected;
    return selected == m_items.size() ? AllSelected : SomeSelected;
}

bool FileListModel::toggleRow(int row)
{
    if (row < 0 || row >= m_items.size())
        return false;
    // The item is flipped in place, and the model sends no change signal for it.
    m_items[row]->setIsSelect(!m_items[row]->isSelect());
    return true;
}

void FileListModel::setAllSelected(bool selected)
{
    for (const FileObjPtr &item : m_items)
        item->setIsSelect(selected);
}

QString FileListModel::checkBoxImageForRow(int row) const
{
    if (row < 0 || row >= m_items.size())
        return QString();
    return QString::fromLatin1(m_items[row]->isSelect() ? theme::kCheckBoxYesImage : theme::kCheckBoxNoImage);
}

QString FileListModel::cellText(const QString &identifier, int row) const
{
    if (row < 0 || row >= m_items.size())
        return QString();
    const FileObj &item = *m_items[row];
    if (identifier == QStringLiteral("name"))
        return item.name();
    if (identifier == QStringLiteral("path"))
        return item.url();
    if (identifier == QStringLiteral("size"))
        return sizeTextForItem(item);
    if (identifier == QStringLiteral("type"))
        return item.type();
    return QString();
}

QString FileListModel::sizeTextForItem(const FileObj &item)
{
    // A folder shows "--" whatever size it holds, and a negative size is shown as 0 bytes.
    return item.isDir() ? QStringLiteral("--") : byteToSizeWithByte(quint64(std::max<qint64>(0, item.size())));
}

QString FileListModel::byteToSizeWithByte(quint64 bytes)
{
    // The list shows the settings services' disk-size texts: steps of 1000, terabytes at the top.
    if (bytes <= quint64(std::numeric_limits<qint64>::max()))
        return VQPublicUtilities::longlongDiskSize(qint64(bytes));
    return QString::asprintf("%.2f TB", double(float(double(bytes) / 1e12)));
}

void FileListModel::reload()
{
    // The reset carries no change of its own, because the items have already been changed in
    // place. It makes every attached view drop its rows and read the count and cells again.
    beginResetModel();
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The tick column has no title, because the pane places its select-all box over that section.
    static const QStringList titles = {QString(), QObject::tr("Name"), QObject::tr("Path"),
                                       QObject::tr("Size"), QObject::tr("Type")};
    return titles.value(section);
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // Only the upper row bound is checked, since a valid index never has a negative row. A column
    // past the list gives an empty identifier, which matches no case below and yields nothing.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const QString identifier = columnIdentifiers().value(index.column());
    if (identifier == kCheckBoxColumn) {
        switch (role) {
        case Qt::DecorationRole:
            return ImageLibrary::imageNamed(checkBoxImageForRow(index.row()));
        // A screen reader hears "check box, checked" and which item the box is for.
        case Qt::CheckStateRole:
            return m_items[index.row()]->isSelect() ? Qt::Checked : Qt::Unchecked;
        case Qt::AccessibleTextRole:
            return m_items[index.row()]->name();
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellText(identifier, index.row());
    case Qt::DecorationRole:
        if (identifier == QStringLiteral("name"))
            return iconPixmap(m_items[index.row()]->icon());
        return {};
    // The cell delegate asks here how wide its title may be, and titleWidth supplies the answer.
    case ImageAndTextCell::SubWidthRole:
        return titleWidth(index.column());
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    // Rows are picked for the highlight only; nothing is edited in place. The box is ticked by
    // the window (a press, or Space on the row), which the flag only makes known.
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (columnIdentifiers().value(index.column()) == kCheckBoxColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

float FileListModel::titleWidth(int column)
{
    // These are the widest each title may be, in column order; the tick column's 0 leaves it no
    // text. The column's own width also caps the title, less 24 for the name column and 6 for the
    // rest: a name column 180 wide gives min(200, 156) = 156.
    static const float widths[] = {0, 200, 200, 100, 100};
    const float available = float(theme::kMainColumnWidths[column]) - (column == 1 ? 24 : 6);
    return std::min(widths[column], available);
}
