/*
 * Adapts the history controller's two-level data to a Qt item model, with runs as top rows and
 * each run's records as their children. Each index carries an internal id from which itemForIndex
 * asks the controller again for the run or record, so the model keeps no copy of the data beyond
 * the selected row. The controller calls beginReload and endReload around replacing its runs, and
 * setSelectedRow whenever the chosen row moves. data then reports that choice through the cell
 * roles the delegates read.
 */
#include "HistoryOutlineModel.h"

#include "HistoryCellRoles.h"
#include "HistoryColumns.h"
#include "HistoryWindowController.h"
#include "Theme.h"

#include <QSize>

namespace {

// Internal ids: run rows carry 0, record rows the row of their run plus one.
constexpr quintptr kRunRowId = 0;

} // namespace

HistoryOutlineModel::HistoryOutlineModel(const HistoryWindowController *controller, QObject *parent)
    : QAbstractItemModel(parent), m_controller(controller)
{
}

QString HistoryOutlineModel::columnIdentifier(int column)
{
    if (column < 0 || column >= HistoryColumns::kCount)
        return QString();
    // The range check above keeps the std::size_t cast from wrapping a negative column.
    return QString::fromLatin1(HistoryColumns::kColumns[std::size_t(column)].outline);
}

QVariant HistoryOutlineModel::itemForIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return QVariant();
    if (index.internalId() == kRunRowId)
        return m_controller->childOfItem(index.row(), QVariant());
    // A record's id minus one is its run's row. For example, a record under run 2 has id 3, so run
    // 2 is looked up first and then the record at this row inside it.
    const QVariant run = m_controller->childOfItem(int(index.internalId() - 1), QVariant());
    return m_controller->childOfItem(index.row(), run);
}

void HistoryOutlineModel::setSelectedRow(const QModelIndex &index)
{
    const QModelIndex row = index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
    // Any column of the same row maps to the same column-0 index, so a second press on the row
    // repaints nothing.
    if (row == m_selectedRow)
        return;
    // The old row is kept so that both rows, the one losing and the one gaining the choice, get a
    // dataChanged. rowChanged skips an invalid one.
    const QModelIndex previous = m_selectedRow;
    m_selectedRow = row;
    rowChanged(previous);
    rowChanged(row);
}

void HistoryOutlineModel::beginReload()
{
    beginResetModel();
    // Cleared inside the reset so that no cell of the new data reads as chosen until the
    // controller picks a row again.
    m_selectedRow = QModelIndex();
}

void HistoryOutlineModel::endReload()
{
    endResetModel();
}

void HistoryOutlineModel::rowChanged(const QModelIndex &row)
{
    if (row.isValid())
        Q_EMIT dataChanged(row, row.siblingAtColumn(columnCount() - 1));
}

QModelIndex HistoryOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount asks the controller, so an index past the current runs or records comes back
    // invalid.
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, kRunRowId);
    // Children store their parent's row plus one, so their id never equals kRunRowId.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex HistoryOutlineModel::parent(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kRunRowId)
        return QModelIndex();
    // Only run rows have children, so the parent is always a top-level row in column 0.
    return createIndex(int(index.internalId() - 1), 0, kRunRowId);
}

int HistoryOutlineModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 holds children, as the tree view expects. The root maps to an invalid item,
    // for which the controller gives the run count; a record gives none.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return m_controller->numberOfChildrenOfItem(itemForIndex(parent));
}

int HistoryOutlineModel::columnCount(const QModelIndex &) const
{
    return HistoryColumns::kCount;
}

bool HistoryOutlineModel::hasChildren(const QModelIndex &parent) const
{
    // Records count as expandable but have no children; only rows with children open, so only
    // run rows show a disclosure triangle.
    if (parent.isValid() && !m_controller->shouldShowOutlineCellForItem(itemForIndex(parent)))
        return false;
    return rowCount(parent) > 0;
}

QVariant HistoryOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QVariant item = itemForIndex(index);
    // Runs are held as their key strings and records as maps, so the variant's type tells which
    // kind of row this is.
    const bool isRun = item.typeId() == QMetaType::QString;
    const QString column = columnIdentifier(index.column());
    const QString recordKey = RunHistory::recordKeys().value(index.column());
    const bool selected = m_selectedRow.isValid() && m_selectedRow == index.siblingAtColumn(0);
    const QVariantMap record = isRun ? QVariantMap() : item.toMap();
    switch (role) {
    case Qt::DisplayRole:
        if (isRun)
            return QString(QLatin1String(""));
        return record.value(recordKey).toString();
    case historycell::SelectedRole:
        return selected;
    case historycell::ObjectValueRole: {
        const QString value = m_controller->objectValueForTableColumn(column, item);
        return value.isEmpty() ? QVariant() : QVariant(value);
    }
    case historycell::ShowButtonsRole:
        // Only the chosen run's State cell asks for the export and delete icons; records never
        // show them.
        return isRun && selected && column == QLatin1String("State");
    case historycell::RunKeyRole:
        // Run rows and record rows both answer with the run key; a record takes it from its
        // parent.
        return isRun ? item.toString() : itemForIndex(index.parent()).toString();
    case Qt::SizeHintRole:
        return QSize(-1, theme::kHistoryRowHeight);
    default:
        return QVariant();
    }
}

Qt::ItemFlags HistoryOutlineModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
