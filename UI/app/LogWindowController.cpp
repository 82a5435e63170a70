/*
 * Builds and fills the erase log window. window() makes the TCImageWindow on first use, and
 * windowDidLoad lays out the table from makeLogList and the Empty List and Close buttons, then
 * fills the table through loadData. loadData rebuilds every cell from m_deleteErrorArr through
 * objectValueForTableColumn and iconForTableColumn, indenting each name by the depth that
 * rowInside finds. Beyond emptying the shown list, both buttons only pass on to the delegate,
 * which owns the modal loop and the run's results. To show new items, set them with
 * setDeleteErrorArr and call loadData again.
 */
#include "LogWindowController.h"

#include "DialogLayout.h"
#include "KitGeometry.h"
#include "LogWindowControllerDelegate.h"
#include "TCImageButton.h"
#include "TCImageWindow.h"
#include "Theme.h"
#include "TitleBarDressing.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <vector>

namespace {

// Window width; the table's width and the reason column's first width are both worked out from it.
constexpr int kWidth = 800;
constexpr int kContentHeight = 440;
// Gap between the content's bottom and the list. The buttons sit at y 10 and stand 32 high, ending
// at 42, and 10 more makes 52.
constexpr int kListBottom = 52;

} // namespace

LogWindowController::LogWindowController(QObject *parent) : QObject(parent) {}

LogWindowController::~LogWindowController() = default;

// Built once, this list gives the header order, the column count and the identifier loadData asks
// objectValueForTableColumn for at each column index.
const QStringList &LogWindowController::columnIdentifiers()
{
    static const QStringList identifiers{QStringLiteral("name"), QStringLiteral("path"),
                                         QStringLiteral("fail"), QStringLiteral("reason")};
    return identifiers;
}

QTableWidget *LogWindowController::makeLogList(QWidget *parent)
{
    auto *table = new QTableWidget(0, int(columnIdentifiers().size()), parent);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Result"), QStringLiteral("Reason")});
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    // A reason is a sentence: it wraps within its row, which grows to hold it.
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideMiddle);
    // Tab reaches the list and leaves it again; the arrows move between its rows.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setColumnWidth(0, 170);
    table->setColumnWidth(1, 250);
    table->setColumnWidth(2, 64);
    // The rows are measured as they are filled, before the window is first laid out: the reason
    // column gets the width it will have, not the one stretching gives it only once shown.
    table->setColumnWidth(3, kWidth - 20 - 2 - 170 - 250 - 64 -
                                 table->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The reason column starts at 800 − 20 − 2 − 170 − 250 − 64 = 294 pixels less the scroll bar's
    // extent; stretching then only adds what the shown window has beyond that.
    table->horizontalHeader()->setStretchLastSection(true);
    // A wrapped reason changes height with its column's width, so every resize of a header section
    // measures all rows again.
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, table,
                     [table] { table->resizeRowsToContents(); });
    table->setFont(theme::helveticaLight(12));
    // The hairline colour fills both %1 places: the table's border and the header's bottom rule.
    table->setStyleSheet(
        QStringLiteral(
            "QTableWidget { border: 1px solid %1; background: %2; alternate-background-color: %3; }"
            "QTableWidget::item { padding: 3px 0px; }"
            "QHeaderView::section { background: %4; border: none; border-bottom: 1px solid %1;"
            " padding-left: 6px; height: 24px; color: %5; }")
            .arg(theme::dialogHairline().name(), theme::dialogSurface().name(),
                 theme::logRowAlternate().name(), theme::logHeaderFill().name(),
                 theme::dialogBodyText().name()));
    return table;
}

// windowDidLoad runs only right after the window is made, so the table and buttons are built once
// however often this is called.
TCImageWindow *LogWindowController::window()
{
    if (!m_window) {
        m_window = std::make_unique<TCImageWindow>(QSize(kWidth, kContentHeight));
        windowDidLoad();
    }
    return m_window.get();
}

TCImageButton *LogWindowController::addButton(QWidget *content, const QRect &frame, const char *normal,
                                              const char *press, const char *hover, const char *disable)
{
    auto *button = new TCImageButton(content);
    button->setImageFromFileNormalName(normal, press, hover, disable);
    kit::setBottomLeftFrame(button, frame);
    button->show();
    return button;
}

void LogWindowController::windowDidLoad()
{
    TCImageWindow *window = m_window.get();
    window->setTitleBarHeight(theme::kStandardTitleBarHeight);
    DialogLayout::setContentHeight(window, kContentHeight);
    TitleBarDressing::addImage(window, QRectF(0, 0, kWidth, 22), QStringLiteral("bg_title_bar"));
    TitleBarDressing::addTitle(window, QRectF(0, 2, kWidth, 17), QStringLiteral("Erase Log"), theme::dialogTitleColor());

    QWidget *content = DialogLayout::makeContentView(window, kContentHeight);
    // A table given through setLogTableView before the window exists is moved into the content
    // rather than replaced.
    if (!m_logTableView)
        m_logTableView = makeLogList(content);
    else
        m_logTableView->setParent(content);
    // 10 in and 52 up from the content's bottom-left corner, 780 wide and 440 − 52 − 10 = 378
    // high.
    kit::setBottomLeftFrame(m_logTableView, QRectF(10, kListBottom, kWidth - 20, kContentHeight - kListBottom - 10));
    m_logTableView->show();

    m_emptyListButton = addButton(content, QRect(10, 10, 100, 32), theme::kEmptyListImage, theme::kEmptyListPressImage,
                                  theme::kEmptyListHoverImage, theme::kEmptyListDisableImage);
    m_emptyListButton->setAccessibleName(tr("Empty List"));
    connect(m_emptyListButton, &QAbstractButton::clicked, this, [this] { emptyButtonAction(); });
    // At x 698 and 92 wide, the close button ends at 790, 10 pixels from the right edge as the
    // empty button is from the left.
    m_okButton = addButton(content, QRect(698, 10, 92, 32), theme::kCloseButtonImage, theme::kCloseButtonPressImage,
                           theme::kCloseButtonHoverImage, theme::kCloseButtonDisableImage);
    m_okButton->setAccessibleName(tr("Close"));
    connect(m_okButton, &QAbstractButton::clicked, this, [this] { closeLogWindow(); });
    // Shows the items that were set before the window was first asked for.
    loadData();
}

void LogWindowController::emptyButtonAction()
{
    // Only this controller's copy is cleared; the delegate's emptyEndArr is what clears the run's
    // own results.
    m_deleteErrorArr.clear();
    loadData();
    if (m_delgate)
        m_delgate->emptyEndArr();
}

void LogWindowController::closeLogWindow()
{
    // Hiding the window and ending its modal loop are the delegate's work; with no delegate the
    // button does nothing.
    if (m_delgate)
        m_delgate->closeLogWindow();
}

int LogWindowController::numberOfRowsInTableView() const
{
    return int(m_deleteErrorArr.size());
}

QVariant LogWindowController::objectValueForTableColumn(const QString &column, int row) const
{
    // A row outside the list or holding a null item gives an invalid QVariant, which loadData
    // shows as empty text.
    if (row < 0 || row >= m_deleteErrorArr.size() || !m_deleteErrorArr.at(row))
        return QVariant();
    const FileObj &item = *m_deleteErrorArr.at(row);
    if (column == QLatin1String("name"))
        return item.name();
    if (column == QLatin1String("path"))
        return item.url();
    if (column == QLatin1String("fail"))
        return item.failStr();
    if (column == QLatin1String("reason"))
        return item.failReason();
    return QVariant();
}

QIcon LogWindowController::iconForTableColumn(const QString &column, int row) const
{
    if (column != QLatin1String("name") || row < 0 || row >= m_deleteErrorArr.size() || !m_deleteErrorArr.at(row))
        return QIcon();
    return m_deleteErrorArr.at(row)->icon();
}

int LogWindowController::rowInside(int row) const
{
    if (row < 0 || row >= m_deleteErrorArr.size() || !m_deleteErrorArr.at(row))
        return -1;
    const QString path = m_deleteErrorArr.at(row)->url();
    // Scans upward, so the nearest enclosing row wins: rows '/a', '/a/b', '/a/b/c' give -1, 0 and
    // 1.
    for (int above = row - 1; above >= 0; --above) {
        const FileObjPtr &item = m_deleteErrorArr.at(above);
        if (!item)
            continue;
        // The added slash keeps '/a' from counting as the folder of '/ab'.
        const QString folder =
            item->url().endsWith(QLatin1Char('/')) ? item->url() : item->url() + QLatin1Char('/');
        // Requiring a strictly longer path keeps a row from counting as inside an earlier row with
        // the same path, such as '/a/' after '/a/'.
        if (path.size() > folder.size() && path.startsWith(folder))
            return above;
    }
    return -1;
}

void LogWindowController::loadData()
{
    // windowDidLoad calls this again once the table is built.
    if (!m_logTableView)
        return;
    const QStringList &columns = columnIdentifiers();
    const int rows = numberOfRowsInTableView();
    // Every cell is made anew, and the new row count drops any rows left from a longer list.
    m_logTableView->clearContents();
    m_logTableView->setRowCount(rows);
    // What failed inside a listed folder stands indented below it; the path column says where.
    std::vector<int> depths(size_t(rows), 0);
    for (int row = 0; row < rows; ++row) {
        const int outer = rowInside(row);
        // The enclosing row is always earlier, so its depth is already set: '/a', '/a/b', '/a/b/c'
        // get depths 0, 1 and 2, and 0, 3 and 6 non-breaking spaces before their names.
        const int depth = outer < 0 ? 0 : depths[size_t(outer)] + 1;
        depths[size_t(row)] = depth;
        for (int column = 0; column < columns.size(); ++column) {
            const QString text = objectValueForTableColumn(columns.at(column), row).toString();
            const bool nameColumn = columns.at(column) == QLatin1String("name");
            auto *cell =
                new QTableWidgetItem(iconForTableColumn(columns.at(column), row),
                                     nameColumn && depth > 0 ? QString(depth * 3, QChar::Nbsp) + text : text);
            cell->setToolTip(text);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (columns.at(column) == QLatin1String("fail"))
                cell->setForeground(theme::logFailText());
            m_logTableView->setItem(row, column, cell);
        }
    }
    // Measured once every cell holds its text, so each wrapped reason gets the height it needs.
    m_logTableView->resizeRowsToContents();
}
