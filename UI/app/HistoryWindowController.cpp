/*
 * Builds and runs the erasure history pane. loadWindow makes the widgets and the outline with its
 * HistoryOutlineModel; windowDidLoad dresses the title bar and buttons and then reads the history
 * through getEraserHistory. The controller holds the runs, m_historyDic keyed by run and
 * m_historyAllArr with the keys newest first, and answers the model's child and value queries from
 * them. The chosen row is kept as a run key plus a record row rather than as an index, so
 * refreshSelectedRow can find it again after reloads and expansion changes and move the highlight
 * and the overlay buttons with it. Mouse, keyboard and the run menu all end in the same delete and
 * export actions, which work on m_keyClickStr.
 */
#include "HistoryWindowController.h"

#include "ApplicationModal.h"
#include "CustemImageButton.h"
#include "DoDataBase.h"
#include "HistoryDeleteTextFieldCell.h"
#include "HistoryHtmlWriter.h"
#include "HistoryOutlineModel.h"
#include "HistoryTextFieldCell.h"
#include "HistoryWindowControllerDelegate.h"
#include "KitGeometry.h"
#include "OverlayButton.h"
#include "Panels.h"
#include "RFOverlayScrollView.h"
#include "TCImageButton.h"
#include "TCImageWindow.h"
#include "TCWindowButton.h"
#include "Theme.h"
#include "TitleBarDressing.h"
#include "VQCustomOutlineView.h"
#include "WindowPaneBuilder.h"
#include "platform/Log.h"
#include "platform/LogNames.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Layout of the view, bottom-left frames in its 590 x 440 points.
const QRectF kBackFrame(20, 392, 28, 28);
const QRectF kHeadingFrame(60, 392, 380, 28);
const QRectF kEmptyAllFrame(470, 394, 100, 26);
const QRectF kOutlineFrame(20, 20, 550, 360);

bool isRunItem(const QVariant &item)
{
    // Run items travel as their key strings, and the code tells them apart from records by variant
    // type alone.
    return item.typeId() == QMetaType::QString;
}

bool isRecordItem(const QVariant &item)
{
    return item.typeId() == QMetaType::QVariantMap;
}

// How a chosen row is logged: the run key, or the record's values in the order of their keys.
QString describeItem(const QVariant &item)
{
    // A run key is logged as it is. For example, a record with "a" set to 1 and "b" set to x logs
    // as {"a" = 1; "b" = x}. The value under DoDataBase::kItemsKey goes through LogNames::path
    // first.
    if (!isRecordItem(item))
        return item.toString();
    const QVariantMap record = item.toMap();
    QStringList pairs;
    for (auto value = record.cbegin(); value != record.cend(); ++value)
        pairs << QStringLiteral("\"%1\" = %2")
                     .arg(value.key(), value.key() == DoDataBase::kItemsKey
                                           ? LogNames::path(value.value().toString())
                                           : value.value().toString());
    return QLatin1Char('{') + pairs.join(QLatin1String("; ")) + QLatin1Char('}');
}

} // namespace

HistoryWindowController::HistoryWindowController(QObject *parent)
    : FadingWindowController(parent)
{
    // The order matters: setWindow needs the window that loadWindow creates, and windowDidLoad
    // uses the buttons, outline and model that loadWindow makes.
    loadWindow();
    setWindow(m_aWindow.get());
    windowDidLoad();
    awakeFromNib();
}

HistoryWindowController::~HistoryWindowController()
{
    // The view may live on in the main window; it must not ask a controller that is gone.
    if (m_historyOutlineView)
        m_historyOutlineView->setModel(nullptr);
    // Deleted here after it has been detached, rather than left to the outline view, which is its
    // Qt parent and may outlive the controller.
    delete m_model;
}

QWidget *HistoryWindowController::contentView() const { return m_contentView; }

void HistoryWindowController::setDelegate(HistoryWindowControllerDelegate *delegate)
{
    m_delegate = delegate;
    // The weak token lets delegate() notice a delegate that has gone, without the delegate having
    // to unregister.
    m_delegateLife = delegate ? delegate->lifeToken() : std::weak_ptr<const void>();
}

HistoryWindowControllerDelegate *HistoryWindowController::delegate() const
{
    return m_delegateLife.expired() ? nullptr : m_delegate;
}

void HistoryWindowController::loadWindow()
{
    using B = WindowPaneBuilder;
    m_aWindow.reset(B::makeDialogWindow(QSize(theme::kHistoryViewWidth, theme::kHistoryViewHeight), false));
    QWidget *content = m_aWindow->contentView();
    m_contentView = content;

    m_backHomeBack = new TCImageButton(content);
    kit::setBottomLeftFrame(m_backHomeBack, kBackFrame);
    m_backHomeBack->setAccessibleName(tr("Back"));
    B::makeLabel(content, kHeadingFrame, QLatin1String(theme::kHistoryTitle),
                 theme::helveticaLight(theme::kHistoryHeadingSize), theme::paneHeadlineColor());
    m_exportButton = new CustemImageButton(kEmptyAllFrame, content);

    auto *scrollView = new RFOverlayScrollView(content);
    kit::setBottomLeftFrame(scrollView, kOutlineFrame);
    m_historyOutlineView = new VQCustomOutlineView;
    m_historyOutlineView->setHeaderHidden(true);
    m_historyOutlineView->setUniformRowHeights(true);
    // Tab reaches the outline; the keyboard then works the history (eventFilter).
    m_historyOutlineView->setFocusPolicy(Qt::StrongFocus);
    m_historyOutlineView->installEventFilter(this);
    m_historyOutlineView->setFrameShape(QFrame::NoFrame);
    m_historyOutlineView->setAccessibleName(QLatin1String(theme::kHistoryTitle));
    scrollView->setDocumentView(m_historyOutlineView);
    // The outline view is the model's Qt parent, and the model reads everything through this
    // controller.
    m_model = new HistoryOutlineModel(this, m_historyOutlineView);
    m_historyOutlineView->setModel(m_model);
    m_textCell = new HistoryTextFieldCell(m_historyOutlineView);
    m_stateCell = new HistoryDeleteTextFieldCell(m_historyOutlineView);
    m_stateCell->setDelegate(this);
    // The state column's cell carries the run's export and delete icons; the others show text.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        QAbstractItemDelegate *cell = m_textCell;
        if (HistoryOutlineModel::columnIdentifier(column) == QLatin1String("State"))
            cell = m_stateCell;
        m_historyOutlineView->setItemDelegateForColumn(column, cell);
    }
    // Widths are set by column position 0 to 2, one for each history column.
    m_historyOutlineView->setColumnWidth(0, theme::kHistoryNameColumnWidth);
    m_historyOutlineView->setColumnWidth(1, theme::kHistoryTypeColumnWidth);
    m_historyOutlineView->setColumnWidth(2, theme::kHistoryStateColumnWidth);

    // A press records the run or record as chosen through shouldSelectItem.
    connect(m_historyOutlineView, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { shouldSelectItem(index); });
    // Opening or closing a run shifts the visual rows below it, so the chosen row's highlight and
    // buttons must be placed again.
    connect(m_historyOutlineView, &QTreeView::expanded, this, [this] { scheduleSelectedRowRefresh(); });
    connect(m_historyOutlineView, &QTreeView::collapsed, this, [this] { scheduleSelectedRowRefresh(); });
    // Scrolling moves the chosen run's cell within the viewport, so the overlay buttons follow it.
    for (QScrollBar *bar : {m_historyOutlineView->verticalScrollBar(), m_historyOutlineView->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { positionRunActions(); });
}

void HistoryWindowController::windowDidLoad()
{
    TCImageWindow *window = m_aWindow.get();
    m_titleBarView = window->titleBarView();
    window->setTitleBarHeight(theme::kDialogTitleBarHeight);
    // -1 stands for no highlighted row until a row is chosen.
    m_selectCellIndex = -1;

    TitleBarDressing::addImage(window, QRectF(0, 0, 560, 37), QLatin1String(theme::kDialogTitleBarImage));
    TitleBarDressing::addImage(window, QRectF(0, 0, 560, 1), QLatin1String(theme::kHistoryTitleLine));
    // The check keeps a repeated call from adding the title twice.
    if (!m_titleLabel)
        m_titleLabel = TitleBarDressing::addTitle(window, QRectF(0, 12, 560, 17), QLatin1String(theme::kHistoryTitle),
                                                  theme::historyTitleColor());

    m_backHomeBack->setImageFromFileNormalName(theme::kBackImage, theme::kBackPressImage, theme::kBackHoverImage,
                                               theme::kBackImage);
    kit::setBottomLeftFrame(m_backHomeBack, kBackFrame);
    connect(m_backHomeBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });

    // Disabled until getEraserHistory finds at least one run to empty.
    m_exportButton->setButtonEnabled(false);
    m_exportButton->setTextWithName(QStringLiteral("Empty All"), theme::helveticaLight(theme::kHistoryEmptyAllFontSize),
                                    0, QStringLiteral("Wipe"));
    m_exportButton->setDelegate(this);
    m_exportButton->setButtonAction([this] { emptyListButtonAction(); });

    // The history is read only after the model is attached, so this first reload fills the
    // outline.
    getEraserHistory();

    if (TCWindowButton *close = window->standardWindowButton(TCImageWindow::CloseButton))
        close->setAction([this] { closeWindow(); });

    m_historyOutlineView->clearSelection();
    m_historyOutlineView->setSelectCellBackgroundColorWithRow(m_selectCellIndex);
}

void HistoryWindowController::closeWindow()
{
    if (m_aWindow)
        m_aWindow->close();
    // Ends the application-modal session as well as closing the window.
    ApplicationModal::stopModal();
}

// ---- Loading ----

QSet<QString> HistoryWindowController::expandedRunKeys() const
{
    QSet<QString> keys;
    if (!m_historyOutlineView || !m_model)
        return keys;
    // Called before the reset, because the reset closes every run and loses which ones were open.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_historyOutlineView->isExpanded(index))
            keys << m_model->itemForIndex(index).toString();
    }
    return keys;
}

int HistoryWindowController::runRow(const QString &key) const
{
    // The runs stand newest first, in key order turned round: a search, not a table built at every reload.
    const auto found = std::lower_bound(m_historyAllArr.cbegin(), m_historyAllArr.cend(), key,
                                        [](const QString &run, const QString &wanted) { return wanted < run; });
    return found != m_historyAllArr.cend() && *found == key ? int(found - m_historyAllArr.cbegin()) : -1;
}

void HistoryWindowController::getEraserHistory()
{
    const QSet<QString> wasExpanded = expandedRunKeys();
    // The runs on show go before the store is read: a long history would otherwise be held twice
    // at every visit, the old beside the new.
    if (m_model)
        m_model->beginReload();
    m_historyDic = DoDataBase::History();
    m_historyAllArr = QStringList();
    m_historyDic = DoDataBase::returnDoDataBase()->getAllData();
    // Newest first: the history's keys come oldest first, ordered already.
    m_historyAllArr = m_historyDic.keys();
    std::reverse(m_historyAllArr.begin(), m_historyAllArr.end());

    // The outline is reset only once both the map and the key list are new, so no query mixes old
    // and new data.
    if (m_model)
        m_model->endReload();
    if (m_historyOutlineView && m_model) {
        // A reload keeps the runs that were open open, as the person left them. The selection
        // is placed once at the end rather than after every run that opens.
        const QSignalBlocker quiet(m_historyOutlineView);
        // Runs are matched by key rather than by row, since new runs shift the rows.
        for (int row = 0; row < m_historyAllArr.size(); ++row) {
            if (wasExpanded.contains(m_historyAllArr.at(row)))
                m_historyOutlineView->expand(m_model->index(row, 0));
        }
        if (!m_historyAllArr.isEmpty())
            m_historyOutlineView->expandRecursively(m_model->index(0, 0));
    }
    if (m_exportButton)
        m_exportButton->setButtonEnabled(!m_historyAllArr.isEmpty());
    // A run that is no longer in the history must not stay the target of export or delete.
    if (!m_keyClickStr.isEmpty() && !m_historyDic.contains(m_keyClickStr))
        m_keyClickStr.clear();
    // The highlight and buttons are placed once for the whole reload, since the blocked expand
    // signals queued no refresh.
    refreshSelectedRow();
}

// ---- Outline data source and delegate ----

QVariantList HistoryWindowController::childrenForItem(const QVariant &item) const
{
    // The root lists every run key newest first, a run lists its records, and a record lists
    // nothing.
    QVariantList children;
    if (!item.isValid()) {
        for (const QString &key : m_historyAllArr)
            children << key;
    } else if (isRunItem(item)) {
        for (const DoDataBase::Record &record : m_historyDic.value(item.toString()))
            children << record;
    }
    return children;
}

int HistoryWindowController::numberOfChildrenOfItem(const QVariant &item) const
{
    if (!item.isValid())
        return int(m_historyAllArr.size());
    if (isRunItem(item))
        return m_historyDic.recordCount(item.toString());
    return 0;
}

QVariant HistoryWindowController::childOfItem(int index, const QVariant &item) const
{
    if (index < 0)
        return QVariant();
    if (!item.isValid())
        return index < m_historyAllArr.size() ? QVariant(m_historyAllArr.at(index)) : QVariant();
    if (isRunItem(item) && index < m_historyDic.recordCount(item.toString()))
        return m_historyDic.record(item.toString(), index);
    return QVariant();
}

bool HistoryWindowController::isItemExpandable(const QVariant &item) const
{
    return item.isValid();
}

bool HistoryWindowController::shouldShowOutlineCellForItem(const QVariant &item) const
{
    return !isRecordItem(item);
}

QString HistoryWindowController::objectValueForTableColumn(const QString &column, const QVariant &item) const
{
    // Only the Name column of a run row has a value, which is the run key. The model turns the
    // empty string returned for everything else into an empty QVariant.
    if (isRunItem(item) && column == QLatin1String("Name"))
        return item.toString();
    return QString(QLatin1String(""));
}

bool HistoryWindowController::shouldSelectItem(const QModelIndex &index)
{
    if (!m_model || !m_historyOutlineView || !index.isValid())
        return true;
    const QVariant item = m_model->itemForIndex(index);
    platform::log(QStringLiteral("-select---%1").arg(describeItem(item)));
    const bool isRun = isRunItem(item);
    // The choice is kept as a run key and a record row rather than as an index, so
    // refreshSelectedRow can find it after a reload or after rows shift.
    m_selectedRunKey = isRun ? item.toString() : m_model->itemForIndex(index.parent()).toString();
    m_selectedRecordRow = isRun ? -1 : index.row();
    // Only a run sets the export and delete target; choosing a record leaves the last run's target
    // in place.
    if (isRun)
        m_keyClickStr = item.toString();
    refreshSelectedRow();
    // Always lets the selection go ahead.
    return true;
}

void HistoryWindowController::scheduleSelectedRowRefresh()
{
    // Runs opened or closed in one go (all of them, say) move the chosen row once, before the
    // outline draws again, rather than once per run.
    if (m_selectedRowRefreshPending)
        return;
    m_selectedRowRefreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // refreshSelectedRow clears the flag, so if a direct refresh runs first, this queued
            // one does nothing.
            if (m_selectedRowRefreshPending)
                refreshSelectedRow();
        },
        Qt::QueuedConnection);
}

void HistoryWindowController::refreshSelectedRow()
{
    m_selectedRowRefreshPending = false;
    if (!m_model || !m_historyOutlineView)
        return;
    // The highlight and the icons follow the chosen row wherever reloads, new runs and opened or
    // closed runs move it, so the icons always sit on the run they act on.
    QModelIndex row;
    // For example, the key of the third run with record row 1 gives row 1 under run index 2. An
    // empty or vanished key leaves the row invalid.
    const int run = runRow(m_selectedRunKey);
    if (!m_selectedRunKey.isEmpty() && run >= 0) {
        row = m_model->index(run, 0);
        if (m_selectedRecordRow >= 0)
            row = m_model->index(m_selectedRecordRow, 0, row);
    }
    // A negative visual row, as for a record under a closed run, counts as no choice, so nothing
    // highlights a hidden row.
    m_selectCellIndex = m_historyOutlineView->visualRowOf(row);
    if (m_selectCellIndex < 0)
        row = QModelIndex();
    m_historyOutlineView->setSelectCellBackgroundColorWithRow(m_selectCellIndex);
    m_model->setSelectedRow(row);
    // Buttons sit only on a chosen run, never on a record.
    placeRunActions(row.isValid() && m_selectedRecordRow < 0 ? row : QModelIndex());
}

void HistoryWindowController::placeRunActions(const QModelIndex &run)
{
    if (!m_historyOutlineView || !m_model)
        return;
    // The buttons lie over column 2 of the run's row, which is the State cell.
    const QModelIndex cell = run.isValid() ? m_model->index(run.row(), 2, run.parent()) : QModelIndex();
    // When the cell is the same as before, the existing buttons are only moved, so keyboard focus
    // stays on them.
    if (m_runActions && cell.isValid() && QModelIndex(m_runActionsIndex) == cell) {
        positionRunActions();
        return;
    }
    // The keyboard on one of the old buttons stays in the history.
    const bool hadFocus = m_runActions && m_runActions->isAncestorOf(QApplication::focusWidget());
    if (m_runActions) {
        m_runActions->hide();
        // deleteLater is used rather than delete, because a button's own click can lead here
        // through delete and reload.
        m_runActions->deleteLater();
    }
    m_runActions = nullptr;
    m_exportAction = nullptr;
    m_deleteAction = nullptr;
    m_runActionsIndex = QPersistentModelIndex();
    if (!cell.isValid()) {
        if (hadFocus)
            m_historyOutlineView->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The icons the state cell draws on the chosen run's row, as buttons the keyboard and screen
    // readers reach. They lie over the row, beside the outline rather than in it (a screen reader
    // finds no widget inside a list), and let the mouse through: a click still goes to the cell,
    // which keeps its click guard.
    const QString key = m_model->itemForIndex(run).toString();
    auto *actions = new QWidget(m_contentView);
    actions->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each button captures the run key when it is made, so it acts on its own run even if the
    // selection moves.
    const auto addAction = [&](const QString &name, qreal x, void (HistoryWindowController::*action)(const QString &)) {
        auto *button = new OverlayButton(name, actions);
        button->setAccessibleDescription(tr("Run of %1").arg(key));
        // Each icon is kIconSize square and sits kIconDrop down the cell, at the state cell's icon
        // offsets.
        button->setGeometry(QRectF(x, HistoryDeleteTextFieldCell::kIconDrop, HistoryDeleteTextFieldCell::kIconSize,
                                   HistoryDeleteTextFieldCell::kIconSize)
                                .toRect());
        connect(button, &QAbstractButton::clicked, this, [this, key, action] {
            // A click is ignored if its run has been deleted since the button was made.
            if (!m_historyDic.contains(key))
                return;
            // The actions read m_keyClickStr, so the target is set before the call.
            m_keyClickStr = key;
            (this->*action)(key);
        });
        return button;
    };
    m_exportAction = addAction(tr("Export"), 0, &HistoryWindowController::clickExportWithDate);
    m_deleteAction = addAction(tr("Delete"),
                               HistoryDeleteTextFieldCell::kIconSlice + HistoryDeleteTextFieldCell::kDeleteIconGap,
                               &HistoryWindowController::clickDeleteWithDate);
    m_runActions = actions;
    m_runActionsIndex = cell;
    positionRunActions();
    // Tab goes from the outline to the run's buttons, then on.
    QWidget::setTabOrder(m_historyOutlineView, m_exportAction);
    QWidget::setTabOrder(m_exportAction, m_deleteAction);
    if (hadFocus)
        m_exportAction->setFocus(Qt::OtherFocusReason);
}

void HistoryWindowController::positionRunActions()
{
    if (!m_runActions || !m_historyOutlineView)
        return;
    QWidget *viewport = m_historyOutlineView->viewport();
    const QRect cell = m_runActionsIndex.isValid() ? m_historyOutlineView->visualRect(m_runActionsIndex) : QRect();
    // A row scrolled out of sight, wholly or in part, shows no buttons.
    if (cell.isEmpty() || !viewport->rect().contains(cell)) {
        m_runActions->hide();
        return;
    }
    // The cell's rect is in viewport coordinates, so it is mapped into the content view, which is
    // the buttons' parent and lies over the outline.
    m_runActions->setGeometry(QRect(viewport->mapTo(m_contentView, cell.topLeft()), cell.size()));
    // raise keeps the buttons above the scroll view.
    m_runActions->raise();
    m_runActions->show();
}

void HistoryWindowController::clearSelection()
{
    // A deleted run must not stay the one the icons act on.
    m_selectedRunKey.clear();
    m_selectedRecordRow = -1;
    m_selectCellIndex = -1;
    m_keyClickStr.clear();
    // The model's chosen row and the buttons are left alone here. The reload that callers run next
    // clears them through refreshSelectedRow.
    if (m_historyOutlineView)
        m_historyOutlineView->setSelectCellBackgroundColorWithRow(m_selectCellIndex);
}

// ---- Keyboard ----

bool HistoryWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_historyOutlineView) {
        // A key the history handles goes no further, so the tree view's own key handling does not
        // move its selection as well.
        if (event->type() == QEvent::KeyPress && outlineKeyPressed(static_cast<QKeyEvent *>(event)))
            return true;
        // The window system's own request from the menu key: the key press above already answered.
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
            return true;
    }
    return FadingWindowController::eventFilter(watched, event);
}

QModelIndex HistoryWindowController::highlightedIndex() const
{
    if (!m_model || m_selectedRunKey.isEmpty())
        return QModelIndex();
    const int run = runRow(m_selectedRunKey);
    if (run < 0)
        return QModelIndex();
    const QModelIndex runIndex = m_model->index(run, 0);
    // A record of a closed run is hidden, so its run stands in as the highlighted row.
    if (m_selectedRecordRow >= 0 && m_historyOutlineView->isExpanded(runIndex))
        return m_model->index(m_selectedRecordRow, 0, runIndex);
    return runIndex;
}

void HistoryWindowController::highlight(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Goes through the same path as a mouse press, then scrolls the row into view.
    shouldSelectItem(index);
    m_historyOutlineView->scrollTo(index);
}

bool HistoryWindowController::outlineKeyPressed(QKeyEvent *event)
{
    // With no runs, every key falls through to the outline.
    if (!m_model || !m_historyOutlineView || m_historyAllArr.isEmpty())
        return false;
    const QModelIndex current = highlightedIndex();
    const QModelIndex run = current.parent().isValid() ? current.parent() : current;
    // The keypad flag is dropped so that keypad keys count as the plain keys with the same
    // modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = event->key() == Qt::Key_Down;
        if (!current.isValid()) {
            // With nothing chosen, Down starts at the newest run and Up at the oldest.
            highlight(m_model->index(down ? 0 : int(m_historyAllArr.size()) - 1, 0));
            return true;
        }
        const QModelIndex next = down ? m_historyOutlineView->indexBelow(current)
                                      : m_historyOutlineView->indexAbove(current);
        // Past the first or last visible row the index is invalid, and highlight does nothing.
        // Column 0 is always used, since the choice is made by row.
        highlight(next.sibling(next.row(), 0));
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        // Left on a record goes to its own run first.
        const int target = !current.isValid() ? 0
                           : (step < 0 && current != run) ? run.row()
                                                          : run.row() + step;
        if (target >= 0 && target < m_historyAllArr.size())
            highlight(m_model->index(target, 0));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!run.isValid())
            return true;
        if (m_historyOutlineView->isExpanded(run)) {
            // A closed run hides its records: the highlight goes to the run.
            highlight(run);
            m_historyOutlineView->collapse(run);
        } else {
            m_historyOutlineView->expand(run);
            highlight(run);
        }
        return true;
    case Qt::Key_Delete:
        if (run.isValid()) {
            // Delete and export act on m_keyClickStr, so it takes the highlighted run first. On a
            // record, its whole run is the target.
            m_keyClickStr = m_selectedRunKey;
            clickDeleteWithDate(m_keyClickStr);
        }
        return true;
    case Qt::Key_E:
        // Only Ctrl+E exactly counts; other combinations with E go on to the outline.
        if (modifiers != Qt::ControlModifier)
            return false;
        if (run.isValid()) {
            m_keyClickStr = m_selectedRunKey;
            clickExportWithDate(m_keyClickStr);
        }
        return true;
    case Qt::Key_Menu:
        openRunMenu();
        return true;
    case Qt::Key_F10:
        // Shift+F10 is the other usual keyboard request for a context menu.
        if (modifiers != Qt::ShiftModifier)
            return false;
        openRunMenu();
        return true;
    default:
        return false;
    }
}

void HistoryWindowController::openRunMenu()
{
    const QModelIndex current = highlightedIndex();
    // One menu at a time: while m_runMenu holds one, further requests are ignored.
    if (!current.isValid() || m_runMenu)
        return;
    const QString key = m_selectedRunKey;
    auto *menu = new QMenu(m_historyOutlineView);
    // The menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The run is named when the menu opens: a reload while it is open must not turn it on another.
    const auto actOn = [this, key](void (HistoryWindowController::*action)(const QString &)) {
        if (!m_historyDic.contains(key))
            return;
        m_keyClickStr = key;
        (this->*action)(key);
    };
    QAction *exportAction = menu->addAction(tr("Export…"), this,
                                            [actOn] { actOn(&HistoryWindowController::clickExportWithDate); });
    // The shortcuts show the keys that outlineKeyPressed already answers.
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction *deleteAction = menu->addAction(tr("Delete"), this,
                                            [actOn] { actOn(&HistoryWindowController::clickDeleteWithDate); });
    deleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
    m_runMenu = menu;
    const QRect row = m_historyOutlineView->visualRect(current);
    // Pops up at the middle of the highlighted row, since a keyboard request has no mouse
    // position.
    menu->popup(m_historyOutlineView->viewport()->mapToGlobal(row.center()));
}

// ---- Actions ----

void HistoryWindowController::backButtonAction()
{
    // delegate() is null once the delegate's life token has expired, so a delegate that has gone
    // is never called.
    if (HistoryWindowControllerDelegate *listener = delegate())
        listener->backButtonAction();
}

void HistoryWindowController::emptyListButtonAction()
{
    // One request for every run on show: however long the history, one commit, and a failure
    // leaves all of it in place (the reload then shows it, "Empty All" still on).
    DoDataBase::returnDoDataBase()->deleteDataWithKeys(m_historyDic.keys());
    // The selection goes before the reload, so no icon points at a removed run.
    clearSelection();
    getEraserHistory();
}

void HistoryWindowController::clickDeleteWithDate(const QString &)
{
    // The parameter is not read; callers set m_keyClickStr to the run first.
    if (m_keyClickStr.isEmpty())
        return;
    DoDataBase::returnDoDataBase()->deleteDataWithKey(m_keyClickStr);
    clearSelection();
    getEraserHistory();
}

void HistoryWindowController::clickExportWithDate(const QString &)
{
    // Export likewise takes the run from m_keyClickStr.
    getHistorySavePath();
}

QString HistoryWindowController::suggestedExportName() const
{
    // When m_clock is set, it supplies the time in place of the system clock.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // The name carries the export time, formatted as a run key.
    return QStringLiteral("ErasureHistory(%1)").arg(DoDataBase::runKeyForDateTime(now));
}

void HistoryWindowController::getHistorySavePath()
{
    // There is nothing to export without a target run, or once that run is gone.
    if (m_keyClickStr.isEmpty() || !m_historyDic.contains(m_keyClickStr))
        return;
    Panels::SaveOptions options;
    options.nameFieldValue = suggestedExportName();
    options.extensionHidden = true;
    options.canCreateDirectories = true;
    QWidget *parent = m_contentView ? m_contentView->window() : nullptr;
    const std::optional<QString> chosen = Panels::shared().runSavePanel(parent, options);
    // A cancelled panel gives no path, and nothing is written.
    if (!chosen)
        return;
    // The extension is added here, since the panel hides it.
    writeHTML(QStringLiteral("%1.html").arg(*chosen));
}

bool HistoryWindowController::writeHTML(const QString &path)
{
    // Builds the page from the run in m_keyClickStr and that run's records.
    const QString html = HistoryHtmlWriter::htmlForRun(m_keyClickStr, m_historyDic.value(m_keyClickStr));
    // On failure, the user is told which path could not be written, and false is returned.
    if (HistoryHtmlWriter::writeAtomically(path, html))
        return true;
    platform::log(QStringLiteral("Could not write the erasure history to %1").arg(path));
    QWidget *parent = m_contentView ? m_contentView->window() : nullptr;
    Panels::shared().runAlert(parent, QStringLiteral("The erasure history could not be saved."),
                              QStringLiteral("Check that you can write to \"%1\" and try again.").arg(path));
    return false;
}
