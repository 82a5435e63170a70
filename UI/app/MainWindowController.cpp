/*
 * Runs the main window. The constructor makes the image window, builds every pane inside a
 * DragView that takes drops over the whole content, then dresses the title bar and wires the
 * buttons. showPane shows one pane at a time, and ensureListPane builds the list pane the first
 * time anything needs it, then moves its widgets into the Tab order a window built in one go would
 * have. Added paths go through FileListAdder into the shared FileListModel, which the list pane,
 * the select-all box and EraseRun all read. An erase run stays in m_eraseRun until the next run
 * starts or the controller goes; its failed items open in a LogWindowController, modal over this
 * window, whose buttons come back here as delegate calls.
 */
#include "MainWindowController.h"

#include "AddPane.h"
#include "AddView.h"
#include "ApplicationModal.h"
#include "CustomTableView.h"
#include "DragView.h"
#include "EraseRun.h"
#include "FileListAdder.h"
#include "FileItemMenu.h"
#include "FileListModel.h"
#include "FileListPane.h"
#include "HistoryWindowController.h"
#include "ImageLibrary.h"
#include "KitGeometry.h"
#include "LogWindowController.h"
#include "NTFSVolume.h"
#include "NTFSWindowController.h"
#include "Panels.h"
#include "SetEraserTimesWindowController.h"
#include "TCImageButton.h"
#include "TCImageWindow.h"
#include "Theme.h"
#include "TitleBarDressing.h"
#include "VQAboutWindowController.h"
#include "VQLinkUrl.h"
#include "VQPublicUtilities.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// One handler for the whole program, held in a function-local static; while it is empty,
// closeWindow ends the process itself.
std::function<void(int)> &exitHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

// Moves another controller's content view into one of our panes, filling it; Tab comes to its
// controls before the title bar's buttons, as to the window's own.
void adoptContentView(QWidget *view, QWidget *pane)
{
    view->setParent(pane);
    view->setGeometry(0, 0, MainWindowController::kContentWidth, MainWindowController::kContentHeight);
    view->show();
    if (auto *window = qobject_cast<TCImageWindow *>(pane->window()))
        window->placeWindowButtonsLastInFocusChain();
}

QWidget *makePane(QWidget *parent)
{
    auto *pane = new QWidget(parent);
    pane->setGeometry(0, 0, MainWindowController::kContentWidth, MainWindowController::kContentHeight);
    return pane;
}

} // namespace

// The window must exist before buildPanes puts widgets in its content view, and windowDidLoad
// comes after both because it sets delegates on the drop views the panes made.
MainWindowController::MainWindowController(QObject *parent)
    : FadingWindowController(parent)
    , m_fileList(new FileListModel(this))
{
    m_window = std::make_unique<TCImageWindow>(QSize(kContentWidth, kContentHeight));
    m_window->setWindowTitle(QStringLiteral("Ostrivan Nullwell"));
    setWindow(m_window.get());
    m_itemMenu = std::make_unique<FileItemMenu>(m_window.get());
    buildPanes();
    awakeFromNib();
    windowDidLoad();
}

QStringList MainWindowController::firstPictureImages()
{
    // The application menu's button is the delegate's, on this window's title bar.
    return {QLatin1String(theme::kMainDropImage),     QLatin1String(theme::addViewImage()),
            QLatin1String(theme::kMainTitleBarImage), QLatin1String(theme::kMainSettingsImage),
            QLatin1String(theme::kMainHistoryImage),  QLatin1String(theme::kMainMenuImage)};
}

MainWindowController::~MainWindowController()
{
    // Before anything else goes: the run works on this window's list.
    m_eraseRun.reset();
    // The item menu goes while the window it was made with still exists; the window goes later
    // with the other members.
    m_itemMenu.reset();
}

void MainWindowController::setExitHandler(std::function<void(int)> handler)
{
    exitHandler() = std::move(handler);
}

void MainWindowController::showWindow()
{
    // Raising and activating also bring a window that is already shown back to the front.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// ---- Window set-up ----

void MainWindowController::buildPanes()
{
    QWidget *content = m_window->contentView();
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, theme::windowContentColor());
    content->setPalette(palette);
    // Without autofill, the palette colour would not be painted behind the panes.
    content->setAutoFillBackground(true);

    // The whole content area takes drops, whichever pane shows.
    m_drayView = new DragView(content);
    m_drayView->setGeometry(0, 0, kContentWidth, kContentHeight);
    buildAddPane();
    // The window's previous widget in its focus chain is the chain's last one. It marks where
    // placeListPaneInFocusChain starts sorting the widgets made later.
    m_focusBeforeListPane = m_window->previousInFocusChain();
    m_setView = makePane(m_drayView);
    m_progressView = makePane(m_drayView);
    m_historyView = makePane(m_drayView);
    // The list pane is not built here; showPane skips it while it is null.
    showPane(Pane::Add);
}

void MainWindowController::buildAddPane()
{
    auto *pane = new AddPane(QSize(kContentWidth, kContentHeight), m_drayView);
    m_addNodeView = pane;
    m_addViewDragView = pane->dropZone();
    AddView *addFiles = pane->addFilesButton();
    addFiles->setDelegate(this);
    addFiles->setButtonAction([this] { addFileButtonAction(); });
    m_addFilesButton = addFiles;
}

void MainWindowController::ensureListPane()
{
    // Every method that touches the list's widgets calls this first, so the pane is made once, by
    // whichever of them comes first.
    if (m_listTableView)
        return;
    buildListPane();
    placeListPaneInFocusChain();
    // Made after the window may have been shown: it stays hidden until it is the pane shown.
    m_listTableView->setVisible(false);
}

void MainWindowController::placeListPaneInFocusChain()
{
    // Widgets made now join the end of the window's focus chain. Those that were made after the
    // add pane (the title bar's buttons, panes opened since) move behind the list pane, so that
    // Tab goes from the add pane to the list as if the window had been built in one go.
    QList<QWidget *> later;
    // Collects the focusable widgets between the marker and the list pane's first widget, stopping
    // if the chain wraps round to the window.
    for (QWidget *widget = m_focusBeforeListPane ? m_focusBeforeListPane->nextInFocusChain() : nullptr;
         widget && widget != m_listTableView && widget != m_window.get(); widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus)
            later.append(widget);
    }
    QWidget *last = nullptr;
    // The list pane's widgets run to the chain's end, and the last focusable one is where the
    // collected widgets are hung.
    for (QWidget *widget = m_listTableView; widget != m_window.get(); widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus)
            last = widget;
    }
    for (QWidget *widget : std::as_const(later)) {
        if (!last)
            break;
        // Each collected widget follows the one before it: a chain of add pane, title-bar buttons,
        // list widgets becomes add pane, list widgets, title-bar buttons.
        QWidget::setTabOrder(last, widget);
        last = widget;
    }
}

void MainWindowController::buildListPane()
{
    m_listTableView = new FileListPane(m_fileList, QSize(kContentWidth, kContentHeight), m_drayView);
    m_listTableDragView = m_listTableView->dragView();
    m_valueTableView = m_listTableView->table();
    m_emptyButton = m_listTableView->emptyButton();
    m_addButton = m_listTableView->addButton();
    m_eraserFileButton = m_listTableView->eraseButton();
    connect(m_valueTableView, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        // Any press moves the highlight; a press in the first column also toggles that row's tick.
        tableViewShouldSelectRow(index.row());
        if (index.column() == 0)
            selectListButton(index.row());
    });
    // The highlight follows the keyboard and right clicks; Space ticks the highlighted row's box.
    // Taken after the event that moved the row: the reload must not pull the list's model from
    // under a press still being handled.
    connect(
        m_valueTableView, &RowStyledTableView::currentRowChanged, this,
        [this](int row) {
            // Skips the row already highlighted and rows past the list's end, as when the list
            // shrank before the queued call ran.
            if (row != m_valueTableView->rowNum() && row < m_fileList->items().size())
                tableViewShouldSelectRow(row);
        },
        Qt::QueuedConnection);
    connect(m_valueTableView, &RowStyledTableView::toggleRowRequested, this,
            [this](int row) { selectListButton(row); });
    connect(m_emptyButton, &QPushButton::clicked, this, [this] { emptyListButtonAction(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { addFileButtonAction(); });
    m_listTableDragView->setDelegate(this);
    m_valueTableView->setListDelegate(this);
    // The ensureListPane call inside it returns at once, since m_listTableView is already set.
    tableViewTitleCheckBox();
    connect(m_eraserFileButton, &QPushButton::clicked, this, [this] { doEraserButtonClick(); });
}

void MainWindowController::windowDidLoad()
{
    // An empty rectangle makes the first open panel take its frame from the window.
    m_rectNew = QRect();
    if (TCWindowButton *close = m_window->standardWindowButton(TCImageWindow::CloseButton))
        close->setAction([this] { closeWindow(); });
    m_window->setMovableByWindowBackground(true);
    // m_aWindow is the same window as m_window, not a second one.
    m_aWindow = m_window.get();
    m_aWindow->setTitleBarHeight(theme::kMainTitleBarHeight);
    m_aWindow->setTrafficLightButtonsLeftMargin(8);
    m_aWindow->setTopButtonMoveUp(0);
    m_titleBarView = m_aWindow->titleBarView();

    m_drayView->setDelegate(this);
    m_addViewDragView->setDelegate(this);
    // The select-all box starts ticked, whenever the list pane that holds it is made.
    m_selectAllImage = QString::fromLatin1(theme::kCheckBoxYesImage);
    TitleBarDressing::addImage(m_aWindow, QRectF(0, 0, kContentWidth, theme::kMainTitleBarHeight),
                               theme::kMainTitleBarImage);
    addTitleForWindow();
    m_fileList->items().clear();
    // State 0 means nothing is ticked, which matches the list just emptied.
    m_aSelectAllState = 0;
    static_cast<DragView *>(m_addNodeView.data())->setDelegate(this);
    addTitleBarView();
}

void MainWindowController::addTitleForWindow()
{
    m_titleLabel = TitleBarDressing::addTitle(m_aWindow, QRectF(0, 2, kContentWidth, 18),
                                              titleText(VQPublicUtilities::getProductName()), theme::mainTitleColor());
}

void MainWindowController::changeTitleBarState()
{
    if (m_titleLabel)
        m_titleLabel->setText(titleText(VQPublicUtilities::getProductName()));
}

// '' gives 'Ostrivan Nullwell', ' Free ' gives 'Ostrivan Nullwell Free', and 'Ostrivan Nullwell
// Pro' is returned as it is.
QString MainWindowController::titleText(const QString &productName)
{
    const QString name = QStringLiteral("Ostrivan Nullwell");
    const QString edition = productName.trimmed();
    // The settings may carry the edition ("Free") or the whole product name: never say it twice.
    if (edition.isEmpty())
        return name;
    if (edition.startsWith(name))
        return edition;
    return QStringLiteral("Ostrivan Nullwell %1").arg(edition);
}

void MainWindowController::addTitleBarView()
{
    struct TitleButton
    {
        QPointer<TCImageButton> *field;
        qreal y;
        const char *normal;
        const char *hover;
        QString toolTip;
        std::function<void()> action;
    };
    // Both buttons are children of the add pane, so they show only while that pane does.
    const TitleButton buttons[] = {
        {&m_setButton, 344, theme::kMainSettingsImage, theme::kMainSettingsHoverImage, tr("Set data erasure method"),
         [this] { settingButtonAction(); }},
        {&m_historyButton, 288, theme::kMainHistoryImage, theme::kMainHistoryHoverImage, tr("Erasure history"),
         [this] { showLogWindow(); }},
    };
    for (const TitleButton &wanted : buttons) {
        auto *button = new TCImageButton(m_addNodeView);
        button->setImageFromFileNormalName(wanted.normal, wanted.hover, wanted.normal, wanted.hover);
        kit::setBottomLeftFrame(button, QRectF(546, wanted.y, 24, 24));
        button->setToolTip(wanted.toolTip);
        connect(button, &QPushButton::clicked, this, wanted.action);
        button->show();
        *wanted.field = button;
    }
}

void MainWindowController::closeWindow()
{
    // A set handler receives exit code 0 and decides alone what happens next; nothing else runs
    // here.
    if (exitHandler()) {
        exitHandler()(0);
        return;
    }
    // At once: no fade, no teardown; only what is already written out is flushed.
    std::fflush(nullptr);
    std::_Exit(0);
}

void MainWindowController::aboutAction()
{
    VQAboutWindowController about;
    about.runModal();
}

void MainWindowController::userguideAction()
{
    Workspace::sharedWorkspace().openURL(VQLinkUrl::GetUrl(QStringLiteral("UserGuide")));
}

void MainWindowController::helpAction()
{
    Workspace::sharedWorkspace().openURL(VQLinkUrl::GetUrl(QStringLiteral("SupportTeam")));
}

// ---- Panes ----

void MainWindowController::showPane(Pane pane)
{
    // The list pane is made on demand, so asking for it always has something to show.
    if (pane == Pane::List)
        ensureListPane();
    const std::pair<QWidget *, Pane> panes[] = {{m_addNodeView, Pane::Add},
                                               {m_listTableView, Pane::List},
                                               {m_setView, Pane::Settings},
                                               {m_historyView, Pane::History},
                                               {m_progressView, Pane::Progress}};
    // One pane ends visible and the rest hidden; a list pane not made yet is skipped.
    for (const auto &[view, which] : panes) {
        if (view)
            view->setVisible(which == pane);
    }
}

MainWindowController::Pane MainWindowController::visiblePane() const
{
    // Checked in this order; Progress is the answer when none of the other four is showing.
    if (!m_addNodeView->isHidden())
        return Pane::Add;
    if (m_listTableView && !m_listTableView->isHidden())
        return Pane::List;
    if (!m_setView->isHidden())
        return Pane::Settings;
    if (!m_historyView->isHidden())
        return Pane::History;
    return Pane::Progress;
}

void MainWindowController::showLogWindow()
{
    // The history controller is made once and its view stays in the history pane; later visits
    // reload its data instead.
    if (!m_historyWC) {
        m_historyWC = std::make_unique<HistoryWindowController>();
        m_historyWC->setDelegate(this);
        // A new view has just read the history: reading it again would double the wait.
        adoptContentView(m_historyWC->contentView(), m_historyView);
    } else {
        m_historyWC->getEraserHistory();
    }
    showPane(Pane::History);
}

void MainWindowController::settingButtonAction()
{
    if (!m_setWC) {
        m_setWC = std::make_unique<SetEraserTimesWindowController>();
        m_setWC->setDelegate(this);
        adoptContentView(m_setWC->contentView(), m_setView);
    }
    // Called on every visit, not only on the first.
    m_setWC->setEraserTimes();
    showPane(Pane::Settings);
}

void MainWindowController::backButtonAction()
{
    showPane(Pane::Add);
}

void MainWindowController::backHomeButtonAction()
{
    showPane(Pane::Add);
}

void MainWindowController::emptyListButtonAction()
{
    // The erase button and the select-all box are then worked out again from the emptied list.
    m_fileList->items().clear();
    reloadTable();
    showPane(Pane::Add);
    changeSelectAllButtonState();
}

// ---- File list ----

const FileObjList &MainWindowController::valueArr() const
{
    return m_fileList->items();
}

void MainWindowController::reloadTable()
{
    m_fileList->reload();
    // Nothing shows the list yet: the table reads it when it is made.
    if (m_valueTableView)
        m_valueTableView->viewport()->update();
}

QString MainWindowController::checkBoxImageForRow(int row) const
{
    return m_fileList->checkBoxImageForRow(row);
}

QString MainWindowController::cellText(const QString &identifier, int row) const
{
    return m_fileList->cellText(identifier, row);
}

QString MainWindowController::sizeTextForItem(const FileObj &item)
{
    return FileListModel::sizeTextForItem(item);
}

QString MainWindowController::byteToSizeWithByte(quint64 bytes)
{
    return FileListModel::byteToSizeWithByte(bytes);
}

bool MainWindowController::tableViewShouldSelectRow(int row)
{
    ensureListPane();
    // The row is highlighted before the reload, so the redrawn table shows it.
    m_valueTableView->setRowNum(row);
    reloadTable();
    return true;
}

void MainWindowController::tableViewTitleCheckBox()
{
    ensureListPane();
    m_selectAllButton = m_listTableView->makeSelectAllButton();
    setSelectAllImage(QString::fromLatin1(theme::kCheckBoxYesImage));
    connect(m_selectAllButton, &QAbstractButton::clicked, this, [this] { setAllSelectOrNoSelect(); });
}

void MainWindowController::setSelectAllImage(const QString &name)
{
    // Any name other than the yes and part images counts as unticked.
    m_selectAllImage = name;
    // The box draws the image of its state, and screen readers hear the state.
    if (m_selectAllButton)
        m_selectAllButton->setCheckState(name == QLatin1String(theme::kCheckBoxYesImage)    ? Qt::Checked
                                         : name == QLatin1String(theme::kCheckBoxPartImage) ? Qt::PartiallyChecked
                                                                                            : Qt::Unchecked);
}

int MainWindowController::returnSelectAllState() const
{
    return m_fileList->selectState();
}

void MainWindowController::changeSelectAllButtonState()
{
    ensureListPane();
    // The model's state must be 0, 1 or 2 (none, some or all ticked) because it indexes the images
    // directly; only 0 disables erasing.
    m_aSelectAllState = returnSelectAllState();
    m_eraserFileButton->setEnabled(m_aSelectAllState != 0);
    static const char *const images[] = {theme::kCheckBoxNoImage, theme::kCheckBoxPartImage, theme::kCheckBoxYesImage};
    setSelectAllImage(QString::fromLatin1(images[m_aSelectAllState]));
    reloadTable();
}

void MainWindowController::selectListButton(int row)
{
    // Only a row whose tick changed brings the box and the erase button up to date.
    if (m_fileList->toggleRow(row))
        changeSelectAllButtonState();
}

void MainWindowController::setAllSelectOrNoSelect()
{
    // With no items, the box changes nothing.
    if (m_fileList->items().isEmpty())
        return;
    // From state 2 a click clears every tick; from 0 or 1 it ticks them all, so 3 of 5 ticked
    // becomes 5 of 5.
    const bool select = m_aSelectAllState != 2;
    ensureListPane();
    m_eraserFileButton->setEnabled(select);
    m_aSelectAllState = select ? 2 : 0;
    setSelectAllImage(QString::fromLatin1(select ? theme::kCheckBoxYesImage : theme::kCheckBoxNoImage));
    m_fileList->setAllSelected(select);
    reloadTable();
}

// ---- Right-click menu ----

void MainWindowController::listRightMouseDown(QMouseEvent *event)
{
    if (m_fileList->items().isEmpty() || !event)
        return;
    ensureListPane();
    // rowAt gives -1 below the last row, and contextMenuForRow then gives no menu.
    const int row = m_valueTableView->rowAt(event->position().toPoint().y());
    QMenu *menu = contextMenuForRow(row);
    if (!menu)
        return;
    menu->popup(event->globalPosition().toPoint());
}

QMenu *MainWindowController::contextMenuForRow(int row)
{
    if (row < 0 || row >= m_fileList->items().size())
        return nullptr;
    const FileObjPtr item = m_fileList->items()[row];
    // An item with an empty url gets no menu.
    if (item->url().isEmpty())
        return nullptr;
    ensureListPane();
    return m_itemMenu->menuFor(item, m_valueTableView);
}

QMenu *MainWindowController::rightClickMenu() const
{
    return m_itemMenu->menu();
}

void MainWindowController::menuDidClose()
{
    m_itemMenu->closed();
}

void MainWindowController::openFinderWhenClickItems(const FileObjPtr &item)
{
    m_itemMenu->openItem(item);
}

void MainWindowController::showInFinderWhenClickItems(const FileObjPtr &item)
{
    m_itemMenu->revealItem(item);
}

// ---- Adding ----

void MainWindowController::setFileSystemTypeSource(FileSystemTypeSource source)
{
    FileListAdder::setFileSystemTypeSource(std::move(source));
}

QString MainWindowController::fileSystemTypeForPath(const QString &path)
{
    return FileListAdder::fileSystemTypeForPath(path);
}

bool MainWindowController::isNTFSType(const QString &type)
{
    return NTFSVolume::isNTFSTypeName(type);
}

std::optional<NTFSVolume::Mount> MainWindowController::ntfsVolumeForPath(const QString &path)
{
    return FileListAdder::ntfsVolumeForPath(path);
}

void MainWindowController::addFileButtonAction()
{
    selectFileButtonAction(nullptr);
}

void MainWindowController::selectFileButtonAction(QObject *sender)
{
    Q_UNUSED(sender);
    Panels::OpenOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = true;
    options.showsHiddenFiles = false;
    options.allowsMultipleSelection = true;
    options.prompt = tr("Add");
    options.directory = QStringLiteral("/");
    // A zero-size rectangle means no panel has run yet, so the window's frame less the panel inset
    // is used. Later panels reuse the frame the last one returned.
    if (m_rectNew.width() == 0 && m_rectNew.height() == 0) {
        m_rectNew = m_window->geometry();
        m_rectNew.setHeight(m_rectNew.height() - theme::kMainPanelHeightInset);
    }
    options.frame = m_rectNew;
    const Panels::OpenResult result = Panels::shared().runOpenPanel(m_window.get(), options);
    if (result.ok && !result.paths.isEmpty()) {
        // Only the first chosen path's volume is logged.
        FileListAdder::logVolumeOf(result.paths.first());
        // When nothing was added, the method leaves before keeping the panel's frame or changing
        // panes.
        if (!addPaths(result.paths))
            return;
    }
    if (result.frame.isValid())
        m_rectNew = result.frame;
    // After a cancel, a list that already held items is shown again.
    if (m_fileList->items().isEmpty())
        return;
    showListAfterAdding();
}

void MainWindowController::viewDragAction(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (!addPaths(paths))
        return;
    if (m_fileList->items().isEmpty())
        return;
    showListAfterAdding();
}

bool MainWindowController::addPaths(const QStringList &paths)
{
    // FileListAdder adds straight into the model's items. An NTFS outcome shows its notice, and
    // only an Added outcome counts as success.
    const FileListAdder::Outcome outcome = FileListAdder::add(m_fileList->items(), paths);
    if (outcome.kind == FileListAdder::Outcome::OnNTFS)
        showNTFSWindow(outcome.readOnly);
    return outcome.kind == FileListAdder::Outcome::Added;
}

void MainWindowController::showListAfterAdding()
{
    reloadTable();
    showPane(Pane::List);
    changeSelectAllButtonState();
}

void MainWindowController::showNTFSWindow(bool readOnly)
{
    // A local controller: runModal blocks until the notice is dismissed, and the controller goes
    // when this method returns.
    NTFSWindowController notice;
    notice.setVolumeReadOnly(readOnly);
    notice.showWindow();
    notice.runModal();
}

FileObjPtr MainWindowController::buildFileObj(const QString &path, bool isDir) const
{
    return FileListAdder::buildFileObj(path, isDir);
}

void MainWindowController::addFileToArr(const QString &path, bool isDir)
{
    FileObjPtr item = buildFileObj(path, isDir);
    // A folder is listed with size 0; the table is not reloaded here.
    if (isDir)
        item->setSize(0);
    m_fileList->items().append(item);
}

// ---- Erase run ----

void MainWindowController::doEraserButtonClick()
{
    // Each press is a run of its own; the last one's results stay until then.
    if (m_eraseRun)
        m_eraseRun.release()->deleteLater();
    m_eraseRun = std::make_unique<EraseRun>(m_fileList, m_window.get());
    // Both signals are connected before the progress window opens, so the run's end and history
    // request reach this controller.
    connect(m_eraseRun.get(), &EraseRun::ended, this, [this] { eraseRunEnded(); });
    connect(m_eraseRun.get(), &EraseRun::historyRequested, this, [this] {
        showLogWindow();
        // Once the progress window's loop has ended: the failed items open above the history.
        if (m_eraseRun && !m_eraseRun->failedItems().isEmpty())
            QMetaObject::invokeMethod(
                this, [this] { showFailedItems(); }, Qt::QueuedConnection);
    });
    m_eraseRun->openProgressWindow();
}

void MainWindowController::eraseRunEnded()
{
    ensureListPane();
    // An ended run leaves nothing ticked, so the erase button is disabled and the box is drawn
    // empty.
    m_eraserFileButton->setEnabled(false);
    setSelectAllImage(QString::fromLatin1(theme::kCheckBoxNoImage));
    reloadTable();
    // When the run left no items, the add pane comes back; only these two panes' visibility is
    // set.
    if (m_fileList->items().isEmpty()) {
        m_listTableView->setHidden(true);
        m_addNodeView->setHidden(false);
    }
}

LogWindowController *MainWindowController::logWindowC() const
{
    return m_logWindowC;
}

void MainWindowController::showFailedItems()
{
    if (!m_eraseRun)
        return;
    // The log controller is made once, parented to this object, and this object is its delegate.
    if (!m_logWindowC) {
        m_logWindowC = new LogWindowController(this);
        m_logWindowC->setDelegate(this);
    }
    m_logWindowC->setDeleteErrorArr(m_eraseRun->failedItems());
    // window() builds the window on first use, which already fills it; loadData then refreshes a
    // window that already existed with this run's items.
    TCImageWindow *log = m_logWindowC->window();
    m_logWindowC->loadData();
    // Above the main window, whichever window the desktop last made active.
    log->winId();
    m_window->winId();
    if (QWindow *handle = log->windowHandle())
        handle->setTransientParent(m_window->windowHandle());
    log->move(m_window->geometry().center() - log->rect().center());
    // Blocks until closeLogWindow stops the modal loop.
    ApplicationModal::runModalForWindow(log);
}

void MainWindowController::emptyEndArr()
{
    // The log controller clears its own list; this clears what the run keeps.
    if (m_eraseRun)
        m_eraseRun->clearResults();
}

void MainWindowController::closeLogWindow()
{
    // Ends the modal loop that showFailedItems started, then hides the log window.
    ApplicationModal::stopModal();
    if (m_logWindowC && m_logWindowC->window())
        m_logWindowC->window()->hide();
}

void MainWindowController::cliearLosButtonAction()
{
    emptyEndArr();
}
