// The main window: adding items, the list's check boxes and texts, the right-click menu, the
// panes and a whole erase run with a stand-in "srm".
#include "MainWindowController.h"

#include "ApplicationModal.h"
#include "DoDataBase.h"
#include "EraseAndFreeSpaceProWCDelegate.h"
#include "EraseRun.h"
#include "FileListAdder.h"
#include "HistoryWindowController.h"
#include "KitGeometry.h"
#include "MainWindowTestSupport.h"
#include "NSProgressBar.h"
#include "RunWindowTestSupport.h"
#include "SetEraserTimesWindowController.h"
#include "ShredProgressWindowController.h"
#include "TCImageWindow.h"
#include "VQProgressView.h"

#include <gtest/gtest.h>

#include "platform/NativePath.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using mainwindow::FakePanels;
using mainwindow::MainBundle;
using mainwindow::RecordingWorkspace;
using testsupport::waitUntil;
using Pane = MainWindowController::Pane;

namespace {

// Each test gets a fresh controller and temporary folder. Two static hooks are set in SetUp. The
// file-system-type source reports m_ntfsType only for paths listed in m_ntfsPaths and "ext4" for
// any other. The exit handler records the status instead of ending the process. TearDown destroys
// the controller before it clears the hooks, and it also removes the stored method, so no test
// sees another's choice.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        // The lambda reads m_ntfsPaths only when it is called, so a test may fill the list after
        // SetUp, before it adds items.
        MainWindowController::setFileSystemTypeSource([this](const QString &path) {
            return m_ntfsPaths.contains(path) ? m_ntfsType : QStringLiteral("ext4");
        });
        // Close-button tests read the statuses from m_exits; without this hook the process itself
        // would end.
        MainWindowController::setExitHandler([this](int status) { m_exits << status; });
        m_controller = std::make_unique<MainWindowController>();
    }
    void TearDown() override
    {
        // The controller goes first, while the lambdas it was given, which capture this, still
        // point at live members.
        m_controller.reset();
        MainWindowController::setFileSystemTypeSource({});
        MainWindowController::setExitHandler({});
        UserDefaults::standard().removeObjectForKey(QStringLiteral("EraserTimes"));
    }

    // Writes the content, "secret" unless given, at a path relative to the temporary folder and
    // returns the path writeFileAt gives back.
    QString makeFile(const QString &relative, const QByteArray &content = "secret")
    {
        return testsupport::writeFileAt(m_files.filePath(relative), content);
    }
    // mkpath also makes any missing parent folders, so a nested relative path works in one call.
    QString makeFolder(const QString &relative)
    {
        const QString path = m_files.filePath(relative);
        QDir().mkpath(path);
        return path;
    }
    // The list's items as paths, in the order the list holds them.
    QStringList listedPaths() const { return testsupport::urlsOf(m_controller->valueArr()); }
    // The run the last press of the erase button made, and its progress window.
    EraseRun *run() const { return m_controller->eraseRun(); }
    // Gives null when no run has been made yet, so callers can check before using the window.
    ShredProgressWindowController *progressWindow() const { return run() ? run()->progressWindow() : nullptr; }
    static QStringList paths(const FileObjList &list) { return testsupport::urlsOf(list); }

    // Presses the erase button and "Erase Now", then waits for the result pane.
    bool eraseSelected()
    {
        // The press makes the run and its confirmation window. With no window there is nothing to
        // start, so the helper gives false.
        m_controller->doEraserButtonClick();
        ShredProgressWindowController *progress = progressWindow();
        if (!progress)
            return false;
        progress->beginToDelete();
        // This waits for either result pane, so a true result does not say the run succeeded;
        // callers check which pane shows.
        return waitUntil([progress] {
            return dialogs::shown(progress->successBlowView()) || dialogs::shown(progress->failBlowView());
        });
    }

    MainBundle m_bundle;
    RecordingWorkspace m_workspace;
    FakePanels m_panels;
    dialogs::ModalRecorder m_modal;
    QTemporaryDir m_files;
    QStringList m_ntfsPaths;
    // The type reported for the chosen paths. It can be changed to test another spelling.
    QString m_ntfsType = QStringLiteral("ntfs3");
    QList<int> m_exits;
    std::unique_ptr<MainWindowController> m_controller;
};

} // namespace

// ---- Window, title bar and panes ----

TEST_F(MainWindowTest, BuildsTheWindowWithTitleButtonsAndTheAddPane)
{
    TCImageWindow *window = m_controller->window();
    ASSERT_NE(window, nullptr);
    // The content is 590 by 440 under a title bar 22 high.
    EXPECT_EQ(window->contentView()->size(), QSize(590, 440));
    EXPECT_EQ(window->titleBarHeight(), 22);
    EXPECT_TRUE(window->isMovableByWindowBackground());
    EXPECT_EQ(m_controller->titleLabel()->text(), QStringLiteral("Ostrivan Nullwell Free"));
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);
    EXPECT_EQ(m_controller->setButton()->toolTip(), QStringLiteral("Set data erasure method"));
    EXPECT_EQ(m_controller->historyButton()->toolTip(), QStringLiteral("Erasure history"));
    EXPECT_EQ(m_controller->setButton()->parentWidget(), m_controller->addNodeView());
    // bottomLeftFrame measures from the bottom-left corner. Both buttons are 24 by 24 at x 546,
    // with the settings button 56 above the history button.
    EXPECT_EQ(kit::bottomLeftFrame(m_controller->setButton()), QRectF(546, 344, 24, 24));
    EXPECT_EQ(kit::bottomLeftFrame(m_controller->historyButton()), QRectF(546, 288, 24, 24));
    // Every image the window names ships with it.
    for (const char *name : {"bg_left_top", "btn_erase", "btn_erase_disable", "checkbox_yes", "checkbox_no",
                             "checkbox_election", "ic_settings", "ic_history_hover", "drop_files", "btn_add"})
        EXPECT_FALSE(ImageLibrary::imageNamed(QString::fromLatin1(name)).isNull()) << name;
    // The header box starts ticked over the empty list.
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_yes"));
    // The box lies over the first section of the table's header (a sibling of the table, where a
    // screen reader finds it).
    QHeaderView *header = m_controller->valueTableView()->horizontalHeader();
    // The box's origin is mapped from its own coordinates to the window's and then into the
    // header's. It must lie wholly inside the first section, whose width comes from the header.
    const QRect box(header->mapFrom(window, m_controller->selectAllButton()->mapTo(window, QPoint(0, 0))),
                    m_controller->selectAllButton()->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), QSize(header->sectionSize(0), header->height())).contains(box));
}

// The window opens on the add pane; the list pane is made when a drop first shows it, and Tab
// then goes from the add pane to the list before the title bar's buttons, as it always did.
TEST_F(MainWindowTest, TheListPaneIsMadeWhenFirstShownAndKeepsItsPlaceInTheTabOrder)
{
    // Before any drop the window holds no CustomTableView, because the list pane has not been
    // built yet.
    EXPECT_TRUE(m_controller->window()->findChildren<CustomTableView *>().isEmpty());
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_yes"));

    m_controller->viewDragAction({makeFile(QStringLiteral("one.txt"))});
    // Exactly one table after the drop: the pane is built once and not duplicated.
    ASSERT_EQ(m_controller->window()->findChildren<CustomTableView *>().size(), 1);
    EXPECT_EQ(m_controller->visiblePane(), Pane::List);
    EXPECT_FALSE(m_controller->addNodeView()->isVisibleTo(m_controller->window()));
    EXPECT_EQ(m_controller->valueTableView()->model()->rowCount(), 1);

    // The walk follows the focus chain from the add button until it comes back to the window,
    // keeping only widgets that take focus. This is the order Tab would use, read without pressing
    // keys.
    QList<QWidget *> order;
    for (QWidget *widget = m_controller->addFilesButton()->nextInFocusChain(); widget != m_controller->window();
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus)
            order.append(widget);
    }
    ASSERT_FALSE(order.isEmpty());
    // The first focusable widget after the add button lies inside the list pane, and the table,
    // the erase button and the header box all come before the settings button.
    EXPECT_TRUE(m_controller->listTableView()->isAncestorOf(order.first()));
    const qsizetype settings = order.indexOf(m_controller->setButton());
    ASSERT_GE(settings, 0);
    for (QWidget *widget : {static_cast<QWidget *>(m_controller->valueTableView()),
                            static_cast<QWidget *>(m_controller->eraserFileButton()),
                            static_cast<QWidget *>(m_controller->selectAllButton())})
        EXPECT_LT(order.indexOf(widget), settings);
}

TEST(MainWindowTitle, NamesTheEditionOnce)
{
    // The product name goes in front of an edition. A text that already holds the name is kept as
    // it is, and an empty edition gives the name alone.
    EXPECT_EQ(MainWindowController::titleText(QStringLiteral("Free")), QStringLiteral("Ostrivan Nullwell Free"));
    EXPECT_EQ(MainWindowController::titleText(QStringLiteral("Ostrivan Nullwell")), QStringLiteral("Ostrivan Nullwell"));
    EXPECT_EQ(MainWindowController::titleText(QStringLiteral("Ostrivan Nullwell Pro")),
              QStringLiteral("Ostrivan Nullwell Pro"));
    EXPECT_EQ(MainWindowController::titleText(QString()), QStringLiteral("Ostrivan Nullwell"));
}

TEST_F(MainWindowTest, CloseButtonEndsTheProcessWithStatusZero)
{
    // Clicking the title bar's close button goes through the exit handler with status 0.
    m_controller->window()->standardWindowButton(TCImageWindow::CloseButton)->click();
    EXPECT_EQ(m_exits, QList<int>{0});
}

TEST_F(MainWindowTest, PanesSwapAndTheBackActionsAlwaysReturnToTheAddPane)
{
    m_controller->viewDragAction({makeFile(QStringLiteral("a.txt"))});
    EXPECT_EQ(m_controller->visiblePane(), Pane::List);

    m_controller->historyButton()->click();
    EXPECT_EQ(m_controller->visiblePane(), Pane::History);
    ASSERT_NE(m_controller->historyWC(), nullptr);
    HistoryWindowController *history = m_controller->historyWC();
    EXPECT_EQ(history->contentView()->parentWidget(), m_controller->historyView());
    // The history controller's content is placed at the origin of its pane and fills the window's
    // 590 by 440.
    EXPECT_EQ(history->contentView()->geometry(), QRect(0, 0, 590, 440));
    m_controller->backButtonAction();
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add) << "the add pane even with items listed";
    m_controller->showLogWindow();
    EXPECT_EQ(m_controller->historyWC(), history) << "made once, kept";

    // A stored count of 7 passes shows as the third method in the settings pane.
    dialogs::storeEraserTimes(7);
    m_controller->setButton()->click();
    EXPECT_EQ(m_controller->visiblePane(), Pane::Settings);
    ASSERT_NE(m_controller->setWC(), nullptr);
    EXPECT_EQ(m_controller->setWC()->contentView()->parentWidget(), m_controller->setView());
    EXPECT_EQ(m_controller->setWC()->selectEraserTimes(), 3) << "the stored method shows";
    m_controller->setWC()->backHomeButtonAction();
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);
    // Going back also leaves the progress pane hidden.
    EXPECT_FALSE(m_controller->progressView()->isVisibleTo(m_controller->window()));

    // After emptying, the header box shows checkbox_no, although a fresh window shows checkbox_yes
    // over its empty list.
    m_controller->emptyListButton()->click();
    EXPECT_TRUE(m_controller->valueArr().isEmpty());
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_no"));
    EXPECT_FALSE(m_controller->eraserFileButton()->isEnabled());
}

TEST_F(MainWindowTest, TheHistoryIsReadOnceWhenItsPaneFirstOpensAndAgainEachTimeAfter)
{
    // Without a store every read says so in the log: the count of those lines is the count of reads.
    ASSERT_TRUE(QFile::remove(DoDataBase::returnDoDataBase()->getDataBase()));
    testsupport::LogCapture log;
    // The line is counted by exact match, in the text the store writes.
    const auto reads = [&log] { return log.lines().count(QStringLiteral("打开数据库失败！")); };
    m_controller->historyButton()->click();
    EXPECT_EQ(reads(), 1);
    m_controller->backButtonAction();
    m_controller->showLogWindow();
    EXPECT_EQ(reads(), 2) << "a later visit shows runs recorded since";
}

// ---- Adding ----

TEST_F(MainWindowTest, DropAddsFilesAndFoldersOnceWithTheirTexts)
{
    // 1500 bytes gives "1.50 KB" in steps of 1000. README has 5 bytes and no extension, so its
    // size reads "5 byte" and its type is empty.
    const QString report = makeFile(QStringLiteral("Report.PDF"), QByteArray(1500, 'x'));
    const QString folder = makeFolder(QStringLiteral("Photos"));
    makeFile(QStringLiteral("Photos/one.jpg"), QByteArray(5000, 'y'));
    const QString plain = makeFile(QStringLiteral("README"), "12345");
    m_controller->viewDragAction({report, folder, plain});
    const QString twice = makeFile(QStringLiteral("twice.txt"));
    // The second drop repeats report, gives it in a "/./" form that cleanPath turns back into the
    // same string, and gives twice.txt two times; of these only the first twice.txt gets in.
    m_controller->viewDragAction(
        {report, QDir::cleanPath(m_files.path() + QStringLiteral("/./Report.PDF")), twice, twice});

    ASSERT_EQ(listedPaths(), (QStringList{report, folder, plain, twice}))
        << "the same path string is skipped; nothing else is compared";
    EXPECT_EQ(m_controller->visiblePane(), Pane::List);
    EXPECT_EQ(m_controller->cellText(QStringLiteral("name"), 0), QStringLiteral("Report.PDF"));
    EXPECT_EQ(m_controller->cellText(QStringLiteral("path"), 0), report);
    EXPECT_EQ(m_controller->cellText(QStringLiteral("size"), 0), QStringLiteral("1.50 KB"));
    EXPECT_EQ(m_controller->cellText(QStringLiteral("type"), 0), QStringLiteral("PDF")) << "case kept";
    EXPECT_EQ(m_controller->cellText(QStringLiteral("size"), 1), QStringLiteral("--"));
    EXPECT_EQ(m_controller->cellText(QStringLiteral("type"), 1), QStringLiteral("Folder"));
    // A folder is stored with size 0 and shown as "--".
    EXPECT_EQ(m_controller->valueArr()[1]->size(), 0);
    EXPECT_EQ(m_controller->cellText(QStringLiteral("type"), 2), QString());
    EXPECT_EQ(m_controller->cellText(QStringLiteral("size"), 2), QStringLiteral("5 byte"));
    for (const FileObjPtr &item : m_controller->valueArr()) {
        EXPECT_TRUE(item->isSelect());
        EXPECT_FALSE(item->icon().isNull()) << item->name().toStdString();
    }
    // selectAllState is 2 when every row is ticked, 1 when some are and 0 when none are, as the
    // check-box test below walks through.
    EXPECT_EQ(m_controller->selectAllState(), 2);
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_yes"));
    EXPECT_TRUE(m_controller->eraserFileButton()->isEnabled());
    EXPECT_EQ(m_controller->valueTableView()->model()->rowCount(), 4);
}

TEST_F(MainWindowTest, ALinkIsAddedAsALinkAndAnAppFolderIsAFolder)
{
    const QString target = makeFolder(QStringLiteral("real"));
    const QString link = m_files.filePath(QStringLiteral("link"));
    // A link to a folder, a folder named like a bundle, and a plain file with the same extension.
    ASSERT_TRUE(QFile::link(target, link));
    const QString bundle = makeFolder(QStringLiteral("Tool.app"));
    const QString appFile = makeFile(QStringLiteral("script.app"));
    m_controller->viewDragAction({link, bundle, appFile});
    ASSERT_EQ(m_controller->valueArr().size(), 3);
    EXPECT_FALSE(m_controller->valueArr()[0]->isDir()) << "the folder test does not follow links";
    EXPECT_TRUE(m_controller->valueArr()[0]->isSymbolicLink());
    // The link's own size is the length of the target path it stores, not the size of the folder
    // it points to.
    EXPECT_EQ(m_controller->valueArr()[0]->size(), target.toUtf8().size()) << "the link's own size";
    EXPECT_EQ(m_controller->valueArr()[1]->type(), QStringLiteral("Folder"));
    EXPECT_FALSE(m_controller->valueArr()[2]->isDir());
    // A file's type is its extension, so script.app is "app", while the folder named Tool.app is
    // typed "Folder".
    EXPECT_EQ(m_controller->valueArr()[2]->type(), QStringLiteral("app"));
}

// A home folder that is a link (/home -> /var/home on image-based systems) and a Documents link to
// another disk: what is chosen through them is listed, and erased, where it really is. A chosen
// link stays the link, and anything written oddly or no longer there is taken as written.
TEST_F(MainWindowTest, LinksOnTheWayAreResolvedOnceWhenAnItemIsAdded)
{
    // The real tool is installed, so the erase at the end of this test really removes files.
    m_bundle.installBuiltTool();
    const QString realHome = makeFolder(QStringLiteral("var/home/ada"));
    const QString notes = makeFile(QStringLiteral("var/home/ada/notes.txt"), QByteArray(3000, 'n'));
    const QString report = makeFile(QStringLiteral("disk/Documents/report.txt"), QByteArray(4000, 'r'));
    const QString photos = makeFolder(QStringLiteral("disk/Documents/Photos"));
    makeFile(QStringLiteral("disk/Documents/Photos/one.jpg"));
    // Two links on the way: files/home points to files/var/home, and var/home/ada/Documents points
    // to disk/Documents. A path through home/ada/Documents therefore ends up under disk/Documents.
    ASSERT_TRUE(QFile::link(m_files.filePath(QStringLiteral("var/home")), m_files.filePath(QStringLiteral("home"))));
    ASSERT_TRUE(QFile::link(m_files.filePath(QStringLiteral("disk/Documents")),
                            realHome + QStringLiteral("/Documents")));
    const QString home = m_files.filePath(QStringLiteral("home/ada"));

    // Four items reached through the links: a file, a file and a folder behind the Documents link,
    // and the Documents link itself.
    m_controller->viewDragAction({home + QStringLiteral("/notes.txt"), home + QStringLiteral("/Documents/report.txt"),
                                  home + QStringLiteral("/Documents/Photos"), home + QStringLiteral("/Documents")});
    // The same items written another way are the same items.
    m_controller->viewDragAction({home + QStringLiteral("/./Documents/report.txt"),
                                  home + QStringLiteral("/../ada//notes.txt"), realHome + QStringLiteral("/notes.txt")});
    // The panel returns report again; once resolved it is already listed and is skipped.
    m_panels.answer = Panels::OpenResult{true, {home + QStringLiteral("/Documents/report.txt")}, QRect(1, 2, 300, 200)};
    m_controller->addFileButtonAction();
    // For the chosen link only the folders before it are resolved and the last name stays, so it
    // is listed under the real home folder as the link itself.
    const QString chosenLink = realHome + QStringLiteral("/Documents");
    ASSERT_EQ(listedPaths(), (QStringList{notes, report, photos, chosenLink}));
    EXPECT_EQ(m_controller->cellText(QStringLiteral("path"), 1), report) << "the list shows where it really is";
    EXPECT_TRUE(m_controller->valueArr()[2]->isDir());
    EXPECT_TRUE(m_controller->valueArr()[3]->isSymbolicLink()) << "the chosen link itself, not its target";
    EXPECT_FALSE(m_controller->valueArr()[3]->isDir());

    // Neither resolvable nor meant to be: the erase refuses these with its reasons, as before.
    const QString gone = home + QStringLiteral("/Trash/old.txt");
    const QString upward = home + QStringLiteral("/Documents/..");
    EXPECT_EQ(FileListAdder::wayResolved(gone), gone);
    EXPECT_EQ(FileListAdder::wayResolved(upward), upward);
    // Each of these comes back unchanged: a path that does not exist, one ending in "..", and a
    // relative one.
    EXPECT_EQ(FileListAdder::wayResolved(QStringLiteral("relative/name")), QStringLiteral("relative/name"));
    EXPECT_EQ(FileListAdder::wayResolved(home + QStringLiteral("/Documents/Photos/")), photos + QLatin1Char('/'))
        << "a trailing slash still asks for a folder";

    // Chosen through the links, erased at the real place; the links on the way stay.
    ASSERT_TRUE(eraseSelected());
    EXPECT_TRUE(dialogs::shown(progressWindow()->successBlowView()));
    for (const QString &path : {notes, report, photos})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo(chosenLink).isSymLink()) << "the chosen link went as a link";
    EXPECT_TRUE(QFileInfo(m_files.filePath(QStringLiteral("disk/Documents"))).isDir()) << "not its target";
    EXPECT_TRUE(QFileInfo(m_files.filePath(QStringLiteral("home"))).isSymLink());
    // deleteErrorArr holds every item the run took, each with its result, so every entry is
    // checked for "Erased".
    for (const FileObjPtr &item : run()->deleteErrorArr())
        EXPECT_EQ(item->failStr(), QStringLiteral("Erased")) << item->url().toStdString();
}

TEST_F(MainWindowTest, OnlyTheFirstItemOnNtfsStopsAnAdding)
{
    const QString onNtfs = makeFile(QStringLiteral("ntfs.txt"));
    const QString local = makeFile(QStringLiteral("local.txt"));
    // Only this path is reported as NTFS; local.txt keeps reporting "ext4".
    m_ntfsPaths << onNtfs;

    // NTFS first: the whole drop is refused, local.txt included, and the notice is shown once.
    m_controller->viewDragAction({onNtfs, local});
    EXPECT_TRUE(m_controller->valueArr().isEmpty());
    EXPECT_EQ(m_modal.runs, 1) << "the NTFS notice runs modally";
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);

    // The same two paths in the other order are both added, with no second notice, because only
    // the first path's type is asked.
    m_controller->viewDragAction({local, onNtfs});
    EXPECT_EQ(listedPaths(), (QStringList{local, onNtfs})) << "a first item elsewhere lets every item in";
    EXPECT_EQ(m_modal.runs, 1);

    // Matching is case-sensitive and covers the listed spellings, so "Ntfs" and an empty text are
    // not NTFS.
    EXPECT_TRUE(MainWindowController::isNTFSType(QStringLiteral("NTFS")));
    EXPECT_TRUE(MainWindowController::isNTFSType(QStringLiteral("fuse.ntfs-3g")));
    EXPECT_TRUE(MainWindowController::isNTFSType(QStringLiteral("UFSD_LIFS")));
    EXPECT_FALSE(MainWindowController::isNTFSType(QStringLiteral("Ntfs")));
    EXPECT_FALSE(MainWindowController::isNTFSType(QString()));
}

TEST_F(MainWindowTest, OpenPanelAddsItsChoiceAndKeepsItsFrame)
{
    const QString a = makeFile(QStringLiteral("a.txt"));
    const QString folder = makeFolder(QStringLiteral("docs"));
    // The fake panel answers OK with a file and a folder and reports its own frame as 100,120
    // 500x380.
    m_panels.answer.ok = true;
    m_panels.answer.paths = {a, folder};
    m_panels.answer.frame = QRect(100, 120, 500, 380);
    const QRect windowFrame = m_controller->window()->geometry();
    testsupport::LogCapture log;

    m_controller->addFileButtonAction();
    const Panels::OpenOptions &options = m_panels.lastOptions;
    EXPECT_TRUE(options.canChooseFiles);
    EXPECT_TRUE(options.canChooseDirectories);
    EXPECT_FALSE(options.showsHiddenFiles);
    EXPECT_TRUE(options.allowsMultipleSelection);
    EXPECT_EQ(options.prompt, QStringLiteral("Add"));
    EXPECT_EQ(options.directory, QStringLiteral("/"));
    // On a first opening the panel gets the main window's frame less 75 in height, for example a
    // 590 by 462 window gives 590 by 387.
    EXPECT_EQ(options.frame, QRect(windowFrame.topLeft(), windowFrame.size() - QSize(0, 75)))
        << "first opening: the main window's frame less 75 in height";
    EXPECT_EQ(listedPaths(), (QStringList{a, folder}));
    EXPECT_TRUE(m_controller->valueArr()[1]->isDir());
    EXPECT_EQ(m_controller->visiblePane(), Pane::List);
    // The frame the panel reported is kept for the next opening.
    EXPECT_EQ(m_controller->panelFrame(), QRect(100, 120, 500, 380));
    EXPECT_TRUE(log.contains(QStringLiteral("Result:"))) << "the first item's volume is logged";

    // Cancel keeps the frame and shows the list again.
    m_controller->backButtonAction();
    // Cancel still reports a frame, and that frame replaces the kept one.
    m_panels.answer = Panels::OpenResult{false, {}, QRect(10, 10, 400, 300)};
    m_controller->addFileButtonAction();
    EXPECT_EQ(m_panels.lastOptions.frame, QRect(100, 120, 500, 380)) << "the next opening starts from it";
    EXPECT_EQ(m_controller->panelFrame(), QRect(10, 10, 400, 300));
    EXPECT_EQ(m_controller->visiblePane(), Pane::List);
}

TEST_F(MainWindowTest, TheRootFolderStopsTheAddingWhereItStands)
{
    const QString a = makeFile(QStringLiteral("a.txt"));
    const QString b = makeFile(QStringLiteral("b.txt"));
    // With "/" alone nothing is added, and the kept frame stays at its first-opening value because
    // the panel's frame is not taken.
    m_panels.answer = Panels::OpenResult{true, {QStringLiteral("/")}, QRect(1, 2, 300, 200)};
    const QRect windowFrame = m_controller->window()->geometry();
    m_controller->addFileButtonAction();
    EXPECT_TRUE(m_controller->valueArr().isEmpty());
    EXPECT_EQ(m_controller->panelFrame(), QRect(windowFrame.topLeft(), windowFrame.size() - QSize(0, 75)))
        << "the panel's own frame is not kept";

    // In a, /, b the root stops the adding where it stands, so a is listed and b is not.
    m_panels.answer = Panels::OpenResult{true, {a, QStringLiteral("/"), b}, QRect(1, 2, 300, 200)};
    m_controller->addFileButtonAction();
    EXPECT_EQ(listedPaths(), QStringList{a});
    EXPECT_EQ(m_controller->selectAllState(), 0) << "not recomputed";
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);

    // A drop stops at "/" the same way, so b still does not get in.
    m_controller->viewDragAction({QStringLiteral("/"), b});
    EXPECT_EQ(listedPaths(), QStringList{a});

    // Every other way of writing or reaching "/" stops it just the same.
    const QString rootLink = m_files.filePath(QStringLiteral("to-root"));
    // Two links: one to "/" and one to "/tmp", whose ".." is "/".
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), rootLink));
    const QString upLink = m_files.filePath(QStringLiteral("to-tmp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/tmp"), upLink));
    for (const QString &root : {QStringLiteral("//"), QStringLiteral("/."), QStringLiteral("/./"),
                                QStringLiteral("/tmp/.."), QStringLiteral("///tmp/../."), rootLink,
                                rootLink + QStringLiteral("/"), upLink + QStringLiteral("/..")}) {
        // Each spelling of the root comes before b, so b must stay out every time.
        m_controller->viewDragAction({root, b});
        EXPECT_EQ(listedPaths(), QStringList{a}) << root.toStdString();
    }
}

// ---- Check boxes and texts ----

TEST_F(MainWindowTest, CheckBoxesDriveTheSelectAllStateAndTheEraseButton)
{
    m_controller->viewDragAction({makeFile(QStringLiteral("1")), makeFile(QStringLiteral("2")),
                                  makeFile(QStringLiteral("3"))});
    // selectListButton toggles a row, and every dropped item starts ticked, so row 0 goes to
    // unticked: state 1, with checkbox_no on that row.
    m_controller->selectListButton(0);
    EXPECT_EQ(m_controller->selectAllState(), 1);
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_election"));
    EXPECT_EQ(m_controller->checkBoxImageForRow(0), QStringLiteral("checkbox_no"));
    EXPECT_TRUE(m_controller->eraserFileButton()->isEnabled());

    // Some selected: the header box selects all; pressed again it clears all.
    m_controller->selectAllButton()->click();
    EXPECT_EQ(m_controller->selectAllState(), 2);
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_yes"));
    EXPECT_TRUE(m_controller->valueArr()[0]->isSelect());
    m_controller->selectAllButton()->click();
    EXPECT_EQ(m_controller->selectAllState(), 0);
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_no"));
    EXPECT_FALSE(m_controller->eraserFileButton()->isEnabled());
    for (const FileObjPtr &item : m_controller->valueArr())
        EXPECT_FALSE(item->isSelect());

    // One of three ticked by a click in its check-box cell.
    CustomTableView *table = m_controller->valueTableView();
    // The window is shown so that visualRect gives real cell places for the mouse click.
    m_controller->window()->show();
    QApplication::processEvents();
    // Column 0 holds the check-box cell, and a click at its centre toggles row 1.
    const QRect cell = table->visualRect(table->model()->index(1, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(m_controller->valueArr()[1]->isSelect());
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_election"));
    EXPECT_EQ(table->rowNum(), 1) << "the pressed row is the highlighted one";
    // Toggling row 1 again leaves none of the three ticked, so state 0 and the erase button is
    // disabled.
    m_controller->selectListButton(1);
    EXPECT_EQ(m_controller->selectAllState(), 0);
    EXPECT_FALSE(m_controller->eraserFileButton()->isEnabled());
}

TEST_F(MainWindowTest, SelectAllOnAnEmptyListChangesNothing)
{
    // On an empty list the header box's action changes neither the state nor the image, which
    // stays checkbox_yes.
    m_controller->setAllSelectOrNoSelect();
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_yes"));
    EXPECT_EQ(m_controller->selectAllState(), 0);
}

TEST(MainWindowSizeText, StepsOfAThousandWithTheFormatsRounding)
{
    // Below 1000 the text is a whole number with "byte". Above it the number is divided by 1000
    // per unit and shown with two decimals, so 999999 is 999.999 KB, which rounds to "1000.00 KB"
    // instead of moving up to MB. TB is the last unit: 2.5e15 gives "2500.00 TB".
    const std::pair<quint64, const char *> cases[] = {
        {0, "0 byte"},          {999, "999 byte"},      {1000, "1.00 KB"},           {999999, "1000.00 KB"},
        {1000000, "1.00 MB"},   {1500000, "1.50 MB"},   {999999999, "1000.00 MB"},   {1000000000, "1.00 GB"},
        {1000000000000ULL, "1.00 TB"}, {2500000000000000ULL, "2500.00 TB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(MainWindowController::byteToSizeWithByte(bytes), QString::fromLatin1(text)) << bytes;
    // A folder shows "--" whatever size it holds.
    FileObj folder;
    folder.setIsDir(true);
    folder.setSize(123456);
    EXPECT_EQ(MainWindowController::sizeTextForItem(folder), QStringLiteral("--"));
}

// ---- Right-click menu ----

TEST_F(MainWindowTest, RightClickMenuOpensAndRevealsThroughTheWorkspace)
{
    const QString file = makeFile(QStringLiteral("note.txt"));
    const QString bundle = makeFolder(QStringLiteral("Viewer.app"));
    const QString folder = makeFolder(QStringLiteral("plain"));
    // Three rows: a file, a folder named like a bundle and a plain folder.
    m_controller->viewDragAction({file, bundle, folder});

    // Row 7 lies outside the three rows, so no menu is made.
    EXPECT_EQ(m_controller->contextMenuForRow(7), nullptr) << "outside every row: no menu";
    QMenu *menu = m_controller->contextMenuForRow(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Open"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Reveal in Folder"));
    // Open goes to opened and Reveal to selected, so only the file shows in opened.
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(m_workspace.opened, QStringList{file});

    m_controller->contextMenuForRow(1)->actions()[1]->trigger();
    m_controller->contextMenuForRow(2)->actions()[1]->trigger();
    // Reveal selects the file itself, the temporary folder for the bundle, and the plain folder
    // itself.
    EXPECT_EQ(m_workspace.selected, (QStringList{file, m_files.path(), folder}))
        << "an application bundle is revealed in its parent folder";
    // menuDidClose releases the menu, so rightClickMenu is null again.
    m_controller->menuDidClose();
    EXPECT_EQ(m_controller->rightClickMenu(), nullptr);

    // An item without a path: an alert instead.
    m_controller->openFinderWhenClickItems(std::make_shared<FileObj>());
    m_controller->showInFinderWhenClickItems(std::make_shared<FileObj>());
    EXPECT_EQ(m_panels.alerts, (QStringList{QStringLiteral("Cannot open file"), QStringLiteral("Cannot open Folder")}));
    EXPECT_EQ(m_workspace.opened.size(), 1);
}

TEST_F(MainWindowTest, ARightPressOnARowPopsUpItsMenu)
{
    m_controller->viewDragAction({makeFile(QStringLiteral("x.txt")), makeFile(QStringLiteral("y.txt"))});
    m_controller->window()->show();
    QApplication::processEvents();
    CustomTableView *table = m_controller->valueTableView();
    // The press lands at the centre of row 1's third cell, which pops up that row's menu.
    const QRect row = table->visualRect(table->model()->index(1, 2));
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, row.center());
    ASSERT_NE(m_controller->rightClickMenu(), nullptr);
    EXPECT_TRUE(m_controller->rightClickMenu()->isVisible());
    m_controller->rightClickMenu()->actions()[0]->trigger();
    EXPECT_EQ(m_workspace.opened, QStringList{m_controller->valueArr()[1]->url()});
    m_controller->rightClickMenu()->hide();
    QApplication::processEvents();
    EXPECT_EQ(m_controller->rightClickMenu(), nullptr) << "released once it has closed";

    // Two pixels above the viewport's bottom lies below both rows.
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, QPoint(row.center().x(), table->viewport()->height() - 2));
    EXPECT_EQ(m_controller->rightClickMenu(), nullptr) << "below the rows: no menu";
}

TEST_F(MainWindowTest, RightClickOnAnEmptyListShowsNoMenu)
{
    // The press event goes straight to listRightMouseDown, without a window or a table on show.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    m_controller->listRightMouseDown(&press);
    EXPECT_EQ(m_controller->rightClickMenu(), nullptr);
}

// ---- Erase run ----

TEST_F(MainWindowTest, WorkListExpandsEverySelectedFolderChildrenFirst)
{
    // A holds B/c, d, In.app/Contents/x and .hidden; Empty is an empty folder; X.app holds one
    // file; unselected.txt is unticked right after the drop.
    const QString a = makeFolder(QStringLiteral("A"));
    const QString c = makeFile(QStringLiteral("A/B/c"));
    const QString d = makeFile(QStringLiteral("A/d"));
    const QString innerApp = makeFile(QStringLiteral("A/In.app/Contents/x"));
    const QString hidden = makeFile(QStringLiteral("A/.hidden"));
    const QString empty = makeFolder(QStringLiteral("Empty"));
    const QString app = makeFolder(QStringLiteral("X.app"));
    const QString appInside = makeFile(QStringLiteral("X.app/inside"));
    const QString skipped = makeFile(QStringLiteral("unselected.txt"));
    m_controller->viewDragAction({a, empty, app, skipped});
    m_controller->selectListButton(3);

    m_controller->doEraserButtonClick();
    // The work list is built from the ticked rows only, with each folder's entries coming before
    // the folder.
    const QStringList work = paths(run()->workListForSelection());
    const QString b = m_files.filePath(QStringLiteral("A/B"));
    const QString inApp = m_files.filePath(QStringLiteral("A/In.app"));
    const QString contents = m_files.filePath(QStringLiteral("A/In.app/Contents"));
    EXPECT_EQ(QSet<QString>(work.begin(), work.end()).size(), work.size()) << "no entry twice";
    // Eleven entries: c, B, d, x, Contents, In.app, .hidden and A from A; Empty; inside and X.app.
    EXPECT_EQ(work.size(), 11);
    for (const QString &entry : {c, d, hidden, innerApp, b, inApp, contents})
        EXPECT_LT(work.indexOf(entry), work.indexOf(a)) << entry.toStdString();
    EXPECT_LT(work.indexOf(c), work.indexOf(b));
    EXPECT_LT(work.indexOf(innerApp), work.indexOf(contents));
    EXPECT_LT(work.indexOf(contents), work.indexOf(inApp)) << "bundles inside a selected folder are expanded";
    EXPECT_EQ(work.mid(work.size() - 4), (QStringList{a, empty, appInside, app}))
        << "an empty folder goes alone; a selected .app folder is a folder like any other";
    EXPECT_FALSE(work.contains(skipped));
}

TEST_F(MainWindowTest, EraseRunMarksRecordsAndKeepsTheUnselected)
{
    const QString gone = makeFile(QStringLiteral("gone.txt"));
    const QString folder = makeFolder(QStringLiteral("dir"));
    makeFile(QStringLiteral("dir/inner.bin"));
    const QString kept = makeFile(QStringLiteral("kept.txt"));
    m_controller->viewDragAction({gone, folder, kept});
    // Row 2, kept.txt, is unticked so the run must leave it.
    m_controller->selectListButton(2);
    // The number of stored runs before, so that exactly one new run can be checked for.
    const int runsBefore = DoDataBase::returnDoDataBase()->getAllData().size();
    testsupport::LogCapture log;

    // Confirmation first: nothing is touched until "Erase Now".
    m_controller->doEraserButtonClick();
    ShredProgressWindowController *progress = progressWindow();
    ASSERT_NE(progress, nullptr);
    // The progress window is the one run modally, and it opens on the confirmation pane.
    EXPECT_EQ(m_modal.lastWindow, progress->window());
    EXPECT_TRUE(dialogs::shown(progress->makeSureView()));
    EXPECT_TRUE(QFileInfo::exists(gone));
    progress->beginToDelete();
    ASSERT_TRUE(waitUntil([progress] { return dialogs::shown(progress->successBlowView()); }));

    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(kept));
    // The run's list holds the two ticked items in list order, each with its result.
    EXPECT_EQ(paths(run()->deleteErrorArr()), (QStringList{gone, folder}));
    for (const FileObjPtr &item : run()->deleteErrorArr())
        EXPECT_EQ(item->failStr(), QStringLiteral("Erased"));
    // Erased items leave the list; the unticked one stays.
    EXPECT_EQ(listedPaths(), QStringList{kept});
    EXPECT_FALSE(m_controller->valueArr()[0]->isSelect()) << "the unselected item stays unselected";
    EXPECT_FALSE(m_controller->eraserFileButton()->isEnabled());
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_no"));
    EXPECT_EQ(m_controller->visiblePane(), Pane::List);
    for (const char *marker : {"---------0------------", "---------1------------", "---------4------------",
                               "---------5------------"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(marker))) << marker;

    // The run is in the history: the header row, then one row per selected item.
    const DoDataBase::History history = DoDataBase::returnDoDataBase()->getAllData();
    ASSERT_EQ(history.size(), runsBefore + 1);
    // Row 0 is the run's header row and rows 1 and 2 are its items, so three rows.
    const DoDataBase::RecordList rows = history.last();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].value(DoDataBase::kItemsKey).toString(), gone);
    EXPECT_EQ(rows[1].value(DoDataBase::kResultKey).toString(), QStringLiteral("Erased"));
    EXPECT_EQ(rows[2].value(DoDataBase::kItemsKey).toString(), folder);

    EXPECT_TRUE(m_panels.alerts.isEmpty());

    // View log ends the window and shows the history pane.
    dialogs::click(progress->successViewLogButton());
    EXPECT_EQ(m_controller->visiblePane(), Pane::History);

    // A run the history cannot take is told, not just logged.
    const QString database = DoDataBase::returnDoDataBase()->getDataBase();
    // With the store's file moved away the run cannot be recorded. The erase still goes ahead, and
    // an alert is raised.
    ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".away")));
    // kept.txt is ticked again so the second run has something to erase.
    m_controller->valueArr()[0]->setIsSelect(true);
    m_controller->doEraserButtonClick();
    progressWindow()->beginToDelete();
    ASSERT_TRUE(waitUntil([this] { return !m_panels.alerts.isEmpty(); }));
    EXPECT_EQ(m_panels.alerts, QStringList{QStringLiteral("This run could not be recorded in the history.")});
    EXPECT_FALSE(QFileInfo::exists(kept));
    // The store's file is put back so later reads in this process find it.
    ASSERT_TRUE(QFile::rename(database + QStringLiteral(".away"), database));
}

TEST_F(MainWindowTest, TheShippedToolErasesEveryMethodsItemsForReal)
{
    // The whole road with the tool the bundle ships: its command line, its exit and the removal.
    m_bundle.installBuiltTool();
    // One run for each stored pass count. Each run uses its own folder, so no run sees another's
    // files.
    for (int passes : {1, 3, 7, 35}) {
        UserDefaults::standard().setInteger(passes, QStringLiteral("EraserTimes"));
        const QString folder = makeFolder(QStringLiteral("run%1/nested folder").arg(passes));
        // A name with a leading dash inside a folder with a space, 70000 bytes, beside an empty
        // file and a name with a space, all passed through the tool's command line.
        const QString inner = makeFile(QStringLiteral("run%1/nested folder/-leading dash.bin").arg(passes),
                                       QByteArray(70000, 'x'));
        const QString empty = makeFile(QStringLiteral("run%1/empty.txt").arg(passes), QByteArray());
        const QString plain = makeFile(QStringLiteral("run%1/plain text.txt").arg(passes));
        m_controller->viewDragAction({folder, empty, plain});
        ASSERT_TRUE(eraseSelected()) << passes;
        ShredProgressWindowController *progress = progressWindow();
        EXPECT_TRUE(dialogs::shown(progress->successBlowView())) << passes;
        for (const QString &path : {folder, inner, empty, plain})
            EXPECT_FALSE(QFileInfo::exists(path)) << passes << " " << path.toStdString();
        for (const FileObjPtr &item : run()->deleteErrorArr())
            EXPECT_EQ(item->failStr(), QStringLiteral("Erased")) << item->url().toStdString();
        EXPECT_TRUE(m_controller->valueArr().isEmpty());
        // Ending the modal state the result pane left lets the next round's press start its own
        // window.
        ApplicationModal::stopModal();
    }
}

TEST_F(MainWindowTest, TheShippedToolErasesExactlyWhatWasChosen)
{
    m_bundle.installBuiltTool();
    // Something that was never chosen, reached only through links inside what was.
    const QString outside = makeFile(QStringLiteral("outside/precious.txt"), QByteArray(5000, 'p'));
    const QString folder = makeFolder(QStringLiteral("chosen"));
    makeFile(QStringLiteral("chosen/inner.bin"), QByteArray(9000, 'i'));
    ASSERT_TRUE(
        QFile::link(m_files.filePath(QStringLiteral("outside")), folder + QStringLiteral("/shortcut")));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), folder + QStringLiteral("/self")));
    ASSERT_TRUE(QFile::link(QStringLiteral(".."), folder + QStringLiteral("/up")));
    const QString chosenLink = m_files.filePath(QStringLiteral("chosen-link"));
    // A chosen link pointing to the outside folder; only the link may go.
    ASSERT_TRUE(QFile::link(m_files.filePath(QStringLiteral("outside")), chosenLink));
    // A name that is not UTF-8, dropped the way a file manager sends it.
    const QByteArray odd = QFile::encodeName(m_files.path()) + "/Bewerbung-M\xFCller.txt";
    const QByteArray oddInside = QFile::encodeName(folder) + "/Lebenslauf-\xE4.txt";
    for (const QByteArray &name : {odd, oddInside}) {
        // The names are made with POSIX open on the raw bytes, so they reach the file system
        // without passing through a QString.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const bool written = ::write(fd, "Anschreiben", 11) == 11;
        ::close(fd);
        ASSERT_TRUE(written);
    }
    QMimeData drop;
    // The uri-list is written by hand. The folder and the link are encoded by QUrl. The third line
    // percent-encodes the folder path, keeping '/', and appends the raw name already escaped, as a
    // file manager sends it.
    drop.setData(QStringLiteral("text/uri-list"),
                 QUrl::fromLocalFile(folder).toEncoded() + "\r\n" +
                     QUrl::fromLocalFile(chosenLink).toEncoded() + "\r\n" + "file://" +
                     QFile::encodeName(m_files.path()).toPercentEncoding("/") +
                     "/Bewerbung-M%FCller.txt\r\n");
    // The drop goes through the drop view's own handler, the way a real drag would.
    ASSERT_TRUE(m_controller->drayView()->performDragOperation(&drop));
    ASSERT_EQ(m_controller->valueArr().size(), 3);
    // NativePath::encode turns the listed path back into exactly the bytes the file was made with.
    EXPECT_EQ(NativePath::encode(m_controller->valueArr()[2]->url()), std::optional<QByteArray>(odd));

    ASSERT_TRUE(eraseSelected());
    EXPECT_TRUE(dialogs::shown(progressWindow()->successBlowView()));
    struct stat info
    {
    };
    // lstat failing means the name is gone, and lstat does not follow a link.
    EXPECT_NE(::lstat(odd.constData(), &info), 0) << "the dropped bytes reached the tool";
    EXPECT_NE(::lstat(oddInside.constData(), &info), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo(chosenLink).isSymLink()) << "a chosen link goes as a link";
    QFile precious(outside);
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly)) << "nothing outside the choice was touched";
    EXPECT_EQ(precious.readAll(), QByteArray(5000, 'p'));
    // Three chosen items: the folder, the link and the raw-named file.
    ASSERT_EQ(run()->deleteErrorArr().size(), 3);
    for (const FileObjPtr &item : run()->deleteErrorArr())
        EXPECT_EQ(item->failStr(), QStringLiteral("Erased"));
}

TEST_F(MainWindowTest, AnItemTheToolLeavesIsMarkedFailedAndTheLastItemLeavingShowsTheAddPane)
{
    // The tool fails without a word: what is left on disk decides, and the failure pane shows.
    m_bundle.installTool(QStringLiteral("exit 1\n"));
    const QString stubborn = makeFile(QStringLiteral("stubborn.txt"));
    // Its name is not UTF-8: only its exact bytes tell that it is still there.
    const QByteArray odd = QFile::encodeName(m_files.path()) + "/stubborn-\xFC.txt";
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // NativePath::decode turns the raw bytes into a path the list can hold.
    m_controller->viewDragAction({stubborn, NativePath::decode(odd)});
    ASSERT_TRUE(eraseSelected());
    ShredProgressWindowController *progress = progressWindow();
    EXPECT_TRUE(dialogs::shown(progress->failBlowView()));
    // Both items were left on disk and are marked Failed.
    ASSERT_EQ(run()->deleteErrorArr().size(), 2);
    EXPECT_EQ(run()->deleteErrorArr()[0]->failStr(), QStringLiteral("Failed"));
    EXPECT_TRUE(QFileInfo::exists(stubborn));
    EXPECT_TRUE(m_controller->valueArr().isEmpty()) << "a failed item leaves the list too";
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);
    dialogs::click(progress->failOkButton());
    // OK on the failure pane ends the modal state.
    EXPECT_FALSE(ApplicationModal::isRunningModal());
}

namespace {

// A chosen folder whose files the shipped tool leaves alone (each has a name outside the choice),
// one of them a level down, beside a file that goes; a chosen file with a name outside the choice;
// a chosen file that goes. Each name is one no log line could hold by chance.
struct RefusedScene
{
    // Paths of the scene: the chosen folder, the two files and the subfolder inside it, the file
    // that goes, and the two chosen single files.
    QString folder, kept, nested, nestedFolder, goes, single, fine;
    QStringList names() const
    {
        // The last name of every path in the scene, for searching output for any of them.
        return {QStringLiteral("Quittungen-K7"),  QStringLiteral("vertrag-Q3.pdf"),
                QStringLiteral("Belege-W2"),      QStringLiteral("steuer-Z9.txt"),
                QStringLiteral("entwurf-J4.txt"), QStringLiteral("brief-X8.txt"),
                QStringLiteral("notiz-V5.txt")};
    }
};

// Writes the scene into files. It then hard-links kept, nested and single into the outside folder
// as other0 to other2, giving each a second name outside the choice.
RefusedScene makeRefusedScene(const QTemporaryDir &files, const QTemporaryDir &outside)
{
    RefusedScene scene;
    const auto at = [&files](const QString &relative) { return files.filePath(relative); };
    scene.folder = at(QStringLiteral("Quittungen-K7"));
    scene.kept =
        testsupport::writeFileAt(at(QStringLiteral("Quittungen-K7/vertrag-Q3.pdf")), QByteArray(4000, 'v'));
    scene.nestedFolder = at(QStringLiteral("Quittungen-K7/Belege-W2"));
    scene.nested =
        testsupport::writeFileAt(at(QStringLiteral("Quittungen-K7/Belege-W2/steuer-Z9.txt")), "steuer");
    scene.goes = testsupport::writeFileAt(at(QStringLiteral("Quittungen-K7/entwurf-J4.txt")), "entwurf");
    scene.single = testsupport::writeFileAt(at(QStringLiteral("brief-X8.txt")), "brief");
    scene.fine = testsupport::writeFileAt(at(QStringLiteral("notiz-V5.txt")), "notiz");
    int n = 0;
    for (const QString &shared : {scene.kept, scene.nested, scene.single})
        ::link(QFile::encodeName(shared).constData(),
               QFile::encodeName(outside.filePath(QStringLiteral("other%1").arg(n++))).constData());
    return scene;
}

// The failed-files log the result pane led to, as the person reads it: each row's cells by the
// texts of the table's headers.
QList<QMap<QString, QString>> logRows(QWidget *window)
{
    // Gives no rows when the window is null or holds anything other than exactly one table. Cell
    // texts are trimmed, which drops the indentation, and a missing item counts as an empty text.
    QList<QMap<QString, QString>> rows;
    const auto tables = window ? window->findChildren<QTableWidget *>() : QList<QTableWidget *>();
    if (tables.size() != 1)
        return rows;
    const QTableWidget *table = tables.first();
    for (int row = 0; row < table->rowCount(); ++row) {
        QMap<QString, QString> cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.insert(table->horizontalHeaderItem(column)->text(),
                         table->item(row, column) ? table->item(row, column)->text().trimmed() : QString());
        rows << cells;
    }
    return rows;
}

} // namespace

TEST_F(MainWindowTest, TheFailurePaneLeadsToEachFailedItemWithItsReasonAndTheHistoryStaysReachable)
{
    m_bundle.installBuiltTool();
    QTemporaryDir outside;
    const RefusedScene scene = makeRefusedScene(m_files, outside);
    // The folder, the single file with a second name, and notiz-V5.txt, which has no other name
    // and is erased.
    m_controller->viewDragAction({scene.folder, scene.single, scene.fine});
    ASSERT_TRUE(eraseSelected());
    ShredProgressWindowController *progress = progressWindow();
    ASSERT_TRUE(dialogs::shown(progress->failBlowView()));
    EXPECT_FALSE(QFileInfo::exists(scene.goes));
    EXPECT_FALSE(QFileInfo::exists(scene.fine));

    dialogs::click(progress->failViewLogButton());
    EXPECT_EQ(m_controller->visiblePane(), Pane::History) << "the history is shown as before";
    // Waits up to 2000 ms for a modal window other than the progress window.
    ASSERT_TRUE(waitUntil([&] { return m_modal.lastWindow != progress->window(); }, 2000))
        << "the failed items open above it";
    const QList<QMap<QString, QString>> rows = logRows(m_modal.lastWindow);
    QStringList paths;
    for (const auto &row : rows)
        paths << row.value(QStringLiteral("Path"));
    // Each chosen item that failed, followed by what failed inside it (in the order the folder
    // gave its entries, each folder after its contents); what went is not there.
    ASSERT_EQ(paths.size(), 5) << paths.join('\n').toStdString();
    EXPECT_EQ(paths.first(), scene.folder);
    EXPECT_EQ(paths.last(), scene.single);
    // The three inner rows are compared as a set, because their order follows the folder's
    // listing; only the subfolder after its file is fixed.
    EXPECT_EQ(QSet<QString>(paths.begin() + 1, paths.end() - 1),
              (QSet<QString>{scene.kept, scene.nested, scene.nestedFolder}));
    EXPECT_LT(paths.indexOf(scene.nested), paths.indexOf(scene.nestedFolder));
    const QString otherName = QStringLiteral("could not be erased: has 1 other name that was not chosen");
    for (const QString &path : {scene.kept, scene.nested, scene.single}) {
        const QString reason = rows[paths.indexOf(path)].value(QStringLiteral("Reason"));
        EXPECT_TRUE(reason.startsWith(otherName)) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QLatin1Char('/'))) << "the path is in its own column";
    }
    // The count of 3 covers kept, nested and the subfolder that still holds nested.
    EXPECT_EQ(rows[0].value(QStringLiteral("Reason")),
              QStringLiteral("was kept, as 3 items inside it could not be erased (listed below it)"));
    EXPECT_EQ(rows[paths.indexOf(scene.nestedFolder)].value(QStringLiteral("Reason")),
              QStringLiteral("still holds entries; left in place"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Result")), QStringLiteral("Failed"));
    EXPECT_EQ(rows[4].value(QStringLiteral("Result")), QStringLiteral("Failed"));

    dialogs::savePreview(m_modal.lastWindow, QStringLiteral("log-after-run"));

    // Closing it leaves the history in view; the history itself keeps its stored texts.
    m_controller->closeLogWindow();
    EXPECT_FALSE(m_modal.lastWindow->isVisible());
    EXPECT_EQ(m_controller->visiblePane(), Pane::History);
    // The stored run has a header row plus the three chosen items. Row 3 is notiz-V5.txt, stored
    // as Erased.
    const DoDataBase::RecordList records = DoDataBase::returnDoDataBase()->getAllData().last();
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[1].value(DoDataBase::kResultKey).toString(), QStringLiteral("Failed"));
    EXPECT_EQ(records[3].value(DoDataBase::kResultKey).toString(), QStringLiteral("Erased"));
}

TEST_F(MainWindowTest, StandardErrorNamesNoItemTheRunWasGiven)
{
    // Started from a desktop, this stream lands in the session log or the journal.
    m_bundle.installBuiltTool();
    QTemporaryDir outside;
    const RefusedScene scene = makeRefusedScene(m_files, outside);
    QByteArray written;
    {
        // The capture covers both ways of adding items and the whole run, up to closing the log.
        testsupport::StandardErrorCapture standardError;
        // Both roads in: the open panel and a drop.
        m_panels.answer.ok = true;
        m_panels.answer.paths = {scene.single};
        m_controller->addFileButtonAction();
        m_controller->viewDragAction({scene.folder, scene.fine});
        ASSERT_TRUE(eraseSelected());
        dialogs::click(progressWindow()->failViewLogButton());
        // Waits for the log window, as the test above does, so closing it acts on that window.
        waitUntil([this] { return m_modal.lastWindow != progressWindow()->window(); }, 2000);
        m_controller->closeLogWindow();
        written = standardError.text();
    }
    const QString text = QString::fromUtf8(written);
    for (const QString &name : scene.names())
        EXPECT_FALSE(text.contains(name)) << name.toStdString() << " in:\n" << written.toStdString();
    // Not even the temporary folder's path may appear.
    EXPECT_FALSE(text.contains(m_files.path()));
    // The run's markers stay, each item named by its number in the run.
    EXPECT_TRUE(text.contains(QStringLiteral("-------::item 1\n"))) << written.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("----(item "))) << written.toStdString();

    // Asked for, the names come back for debugging.
    testsupport::LogNamesOn names;
    testsupport::StandardErrorCapture standardError;
    const QString again = makeFile(QStringLiteral("wieder-R6.txt"));
    m_controller->viewDragAction({again});
    ASSERT_TRUE(eraseSelected());
    EXPECT_TRUE(QString::fromUtf8(standardError.text()).contains(QStringLiteral("-------::") + again));
}

TEST_F(MainWindowTest, WhenEveryItemIsGoneButTheToolFailedAtItsEndTheFailurePaneSaysWhat)
{
    m_bundle.installTool(QStringLiteral("rm -f -- \"$2\"\n"), "exit 1");
    const QString gone = makeFile(QStringLiteral("gone.txt"));
    m_controller->viewDragAction({gone});
    ASSERT_TRUE(eraseSelected());
    ShredProgressWindowController *progress = progressWindow();
    EXPECT_TRUE(dialogs::shown(progress->failBlowView()));
    EXPECT_FALSE(QFileInfo::exists(gone));
    // The item is gone and marked Erased, so no item is listed as failed.
    EXPECT_EQ(run()->deleteErrorArr()[0]->failStr(), QStringLiteral("Erased"));
    EXPECT_TRUE(run()->failedItems().isEmpty());
    EXPECT_TRUE(progress->failedNodeLable()->text().startsWith(
        QStringLiteral("Every item is gone, but the overwrite tool reported an error at its end (status 1)")))
        << progress->failedNodeLable()->text().toStdString();
    dialogs::savePreview(progress->window(), QStringLiteral("progress-failed-at-end"));
}

TEST_F(MainWindowTest, StopEndsTheRunWithTheCancelTextAndStillRecordsIt)
{
    m_bundle.installTool(QStringLiteral("sleep 20\n"));
    const QString slow = makeFile(QStringLiteral("slow.txt"));
    const QString next = makeFile(QStringLiteral("next.txt"));
    m_controller->viewDragAction({slow, next});
    const int runsBefore = DoDataBase::returnDoDataBase()->getAllData().size();

    m_controller->doEraserButtonClick();
    ShredProgressWindowController *progress = progressWindow();
    progress->beginToDelete();
    // Waits up to 5000 ms for the first item's path to reach the window.
    ASSERT_TRUE(waitUntil([progress] { return progress->pathText() == QStringLiteral("") ? false : true; }, 5000))
        << "progress reaches the window through the main queue";
    EXPECT_EQ(progress->pathText(), slow);
    // Already in the history while it runs, claiming nothing yet: a run the program never comes
    // back from (killed, crashed) is still there.
    const DoDataBase::History history = DoDataBase::returnDoDataBase()->getAllData();
    ASSERT_EQ(history.size(), runsBefore + 1);
    const DoDataBase::RecordList rows = history.last();
    // The run is stored before its end, with both items marked Failed until they are done.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].value(DoDataBase::kItemsKey).toString(), slow);
    EXPECT_EQ(rows[2].value(DoDataBase::kItemsKey).toString(), next);
    for (const DoDataBase::Record &row : rows.mid(1))
        EXPECT_EQ(row.value(DoDataBase::kResultKey).toString(), QStringLiteral("Failed"));
    // Stop marks the run cancelled at once; the failure pane comes when the tool has ended.
    progress->stopButtonAction();
    EXPECT_TRUE(run()->isCancelled());
    ASSERT_TRUE(waitUntil([progress] { return dialogs::shown(progress->failBlowView()); }, 10000));
    EXPECT_EQ(progress->failedNodeLable()->text(), QStringLiteral("The operation was canceled by the user."));
    // The end updates the run already stored instead of adding a second one.
    EXPECT_EQ(DoDataBase::returnDoDataBase()->getAllData().size(), runsBefore + 1) << "the end completes the run";
    for (const FileObjPtr &item : run()->deleteErrorArr())
        EXPECT_EQ(item->failStr(), QStringLiteral("Failed"));

    // The next press starts afresh.
    m_controller->viewDragAction({slow});
    // A new press makes a new run, so it is not cancelled and its list starts empty.
    m_controller->doEraserButtonClick();
    EXPECT_FALSE(run()->isCancelled());
    EXPECT_TRUE(run()->deleteErrorArr().isEmpty());
}

TEST_F(MainWindowTest, TheDesktopsCloseDuringARunStopsItAndTheRunIsStillRecorded)
{
    m_bundle.installTool(QStringLiteral("sleep 20\n"));
    const QString slow = makeFile(QStringLiteral("slow.txt"));
    m_controller->viewDragAction({slow, makeFile(QStringLiteral("next.txt"))});
    const int runsBefore = DoDataBase::returnDoDataBase()->getAllData().size();
    m_controller->doEraserButtonClick();
    ShredProgressWindowController *progress = progressWindow();
    progress->beginToDelete();
    ASSERT_TRUE(waitUntil([progress] { return !progress->pathText().isEmpty(); }, 5000));

    // Alt+F4 on the running erase: it stops, and the window stays to show how the run ended.
    dialogs::desktopClose(progress->window());
    EXPECT_TRUE(run()->isCancelled());
    EXPECT_TRUE(progress->window()->isVisible());
    ASSERT_TRUE(waitUntil([progress] { return dialogs::shown(progress->failBlowView()); }, 10000));
    EXPECT_EQ(DoDataBase::returnDoDataBase()->getAllData().size(), runsBefore + 1);
    // After the run has ended the window is still modal. A second desktop close ends the modal
    // state and hides the window.
    EXPECT_TRUE(ApplicationModal::isRunningModal());
    dialogs::desktopClose(progress->window());
    EXPECT_FALSE(ApplicationModal::isRunningModal());
    EXPECT_FALSE(progress->window()->isVisible());
    EXPECT_TRUE(QFileInfo::exists(slow)) << "stopped before the tool was done";
}

// The drive-wipe window's Continue must never reach the file erase.
static_assert(!std::is_base_of_v<EraseAndFreeSpaceProWCDelegate, MainWindowController>);

TEST_F(MainWindowTest, TheKeyboardMovesTheHighlightTicksRowsAndOpensTheMenu)
{
    m_controller->viewDragAction(
        {makeFile(QStringLiteral("a")), makeFile(QStringLiteral("b")), makeFile(QStringLiteral("c"))});
    CustomTableView *table = m_controller->valueTableView();
    m_controller->window()->show();
    table->setFocus();
    // The current index starts on row 0, so Down moves the highlight to row 1.
    table->setCurrentIndex(table->model()->index(0, 1));
    QTest::keyClick(table, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(table->rowNum(), 1);
    // Space toggles the highlighted row, which was ticked, so one of three is now unticked: state
    // 1.
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_FALSE(m_controller->valueArr()[1]->isSelect());
    EXPECT_EQ(m_controller->selectAllState(), 1);
    QTest::keyClick(table, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(table->rowNum(), 2) << "the reload after the tick kept the keyboard's row";

    // Shift+F10 opens the row's menu; a right press on another row highlights that row first.
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NE(m_controller->rightClickMenu(), nullptr);
    m_controller->rightClickMenu()->hide();
    // A right press on row 0 highlights it. Any menu it opens is hidden so none stays on screen.
    const QPoint onFirst = table->visualRect(table->model()->index(0, 1)).center();
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, onFirst);
    QApplication::processEvents();
    EXPECT_EQ(table->rowNum(), 0);
    if (m_controller->rightClickMenu())
        m_controller->rightClickMenu()->hide();
}

TEST_F(MainWindowTest, StopWhileTheFoldersAreListedErasesNothing)
{
    const QString folder = makeFolder(QStringLiteral("tree"));
    // Fifty files over five folders sub0 to sub4: file i goes to sub(i mod 5), so f49 is in sub4.
    for (int i = 0; i < 50; ++i)
        makeFile(QStringLiteral("tree/sub%1/f%2").arg(i % 5).arg(i));
    m_controller->viewDragAction({folder});
    m_controller->doEraserButtonClick();
    ShredProgressWindowController *progress = progressWindow();
    // The listing runs on its own thread; its end reaches the window only through the event loop.
    progress->beginToDelete();
    // Stop comes right after the start, before the listing's result can arrive through the event
    // loop.
    progress->stopButtonAction();
    ASSERT_TRUE(waitUntil([progress] { return dialogs::shown(progress->failBlowView()); }, 10000));
    EXPECT_EQ(progress->failedNodeLable()->text(), QStringLiteral("The operation was canceled by the user."));
    EXPECT_TRUE(QFileInfo::exists(m_files.filePath(QStringLiteral("tree/sub4/f49"))));
    // The run's one entry is the chosen folder, marked Failed.
    ASSERT_EQ(run()->deleteErrorArr().size(), 1);
    EXPECT_EQ(run()->deleteErrorArr()[0]->failStr(), QStringLiteral("Failed"));
}

TEST_F(MainWindowTest, ProgressIsTruncatedTowardsZero)
{
    m_controller->viewDragAction({makeFile(QStringLiteral("p"))});
    m_controller->doEraserButtonClick();
    ShredProgressWindowController *progress = progressWindow();
    // 99.9 is truncated to 99, so the bar is 99/100 of the view's width; for a 300-wide view that
    // is 297.
    run()->removeProgress(99.9f, QStringLiteral("/x/one"));
    EXPECT_TRUE(progress->pathText().isEmpty()) << "relayed, not called at once";
    QApplication::processEvents();
    EXPECT_EQ(progress->pathText(), QStringLiteral("/x/one"));
    const float width = float(progress->progressView()->width());
    // The expected width is computed from the view's width at the time of the check, so it holds
    // for any size.
    EXPECT_FLOAT_EQ(progress->progressView()->bar()->barWidth(), float(99.0 / 100.0 * width));
    // Reports in a burst: the newest one shows, at the next frame.
    for (int i = 0; i < 100; ++i)
        run()->removeProgress(0.5f, QStringLiteral("/x/%1").arg(i));
    ASSERT_TRUE(waitUntil([progress] { return progress->pathText() == QStringLiteral("/x/99"); }));
    // 0.5 is truncated to 0, so the bar has no width.
    EXPECT_FLOAT_EQ(progress->progressView()->bar()->barWidth(), 0.0f);
}

TEST_F(MainWindowTest, AReportOfAnEarlierRunNeverReachesTheNextRunsWindow)
{
    const QString first = makeFile(QStringLiteral("first.txt"));
    m_controller->viewDragAction({first});
    ASSERT_TRUE(eraseSelected());
    // The finished run is kept in earlier, so its reports can still be sent once a new run has
    // replaced it.
    EraseRun *earlier = run();
    ApplicationModal::stopModal();

    m_controller->viewDragAction({makeFile(QStringLiteral("second.txt"))});
    m_controller->doEraserButtonClick();
    ShredProgressWindowController *progress = progressWindow();
    EXPECT_TRUE(dialogs::shown(progress->makeSureView()));
    // What the earlier run's worker still had on its way when the new window opened.
    earlier->removeProgress(50.0f, first);
    earlier->haveFailEraser();
    QApplication::processEvents();
    EXPECT_TRUE(progress->pathText().isEmpty());
    EXPECT_FALSE(run()->isFailedEraser());

    // The new run's own reports do reach it, and so does its end.
    progress->beginToDelete();
    ASSERT_TRUE(waitUntil([progress] { return dialogs::shown(progress->successBlowView()); }));
    EXPECT_TRUE(m_controller->valueArr().isEmpty());
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);
}

// ---- Previews ----

TEST_F(MainWindowTest, PanesPreview)
{
    TCImageWindow *window = m_controller->window();
    window->show();
    QApplication::processEvents();
    // The add pane is saved before any item is listed.
    dialogs::savePreview(window, QStringLiteral("main-add"));

    m_controller->viewDragAction({makeFile(QStringLiteral("Quarterly report.pdf"), QByteArray(1270000, 'a')),
                                  makeFolder(QStringLiteral("Photos")),
                                  makeFile(QStringLiteral("notes.txt"), QByteArray(3100, 'b')),
                                  makeFile(QStringLiteral("tax-2025.xlsx"), QByteArray(88400, 'c'))});
    // Unticks notes.txt (row 2) and highlights Photos (row 1), so the list preview shows a partly
    // ticked list with a highlight.
    m_controller->selectListButton(2);
    m_controller->tableViewShouldSelectRow(1);
    QApplication::processEvents();
    dialogs::savePreview(window, QStringLiteral("main-list"));

    m_controller->settingButtonAction();
    QApplication::processEvents();
    dialogs::savePreview(window, QStringLiteral("main-method"));

    // Ticked items are marked Erased and the others Failed. They are written as one history run,
    // which the history pane then shows.
    for (const FileObjPtr &item : m_controller->valueArr())
        item->setFailStr(item->isSelect() ? QStringLiteral("Erased") : QStringLiteral("Failed"));
    DoDataBase::returnDoDataBase()->writePlistForHistoryWithArr(m_controller->valueArr());
    m_controller->showLogWindow();
    QApplication::processEvents();
    dialogs::savePreview(window, QStringLiteral("main-history"));
}
