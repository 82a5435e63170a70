// The main window and its dialogs worked by the keyboard alone, as a person who cannot use a
// pointer works them: Tab goes round every control of the pane on show and comes back, each
// control says what it is, and the keys do what the controls do. Focus is read back after every key.
#include "MainWindowController.h"

#include "DoDataBase.h"
#include "EraseRun.h"
#include "HistoryWindowController.h"
#include "MainWindowTestSupport.h"
#include "RunWindowTestSupport.h"
#include "SetEraserTimesWindowController.h"
#include "ShredProgressWindowController.h"
#include "ShredProgressWindowControllerDelegate.h"
#include "TCImageWindow.h"
#include "TCWindowButton.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Pane = MainWindowController::Pane;

// Names in failure messages as text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// What a screen reader says for the widget: its accessible name.
QString spoken(QWidget *widget)
{
    if (!widget)
        return QStringLiteral("<nothing>");
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    const QString name = face ? face->text(QAccessible::Name) : QString();
    return name.isEmpty() ? QStringLiteral("<unnamed %1>").arg(QString::fromLatin1(widget->metaObject()->className()))
                          : name;
}

// Whether a screen reader walking down from the window's interface comes to the widget.
bool inAccessibleTree(QAccessibleInterface *node, QObject *wanted, int depth = 0)
{
    if (!node || depth > 40)
        return false;
    if (node->object() == wanted)
        return true;
    for (int index = 0; index < node->childCount(); ++index) {
        if (inAccessibleTree(node->child(index), wanted, depth + 1))
            return true;
    }
    return false;
}

// Presses the key where the keyboard is (the window itself when no control has it).
void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QApplication::processEvents();
}

// Tab from the window itself round every control it reaches, until it comes back to the first:
// the names in the order Tab visits them. A control reached twice before the first comes back, or
// the keyboard leaving the window, ends the walk with a mark the test sees.
QStringList tabRound(QWidget *window, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    window->setFocus(Qt::OtherFocusReason);
    QStringList names;
    QWidget *first = nullptr;
    QList<QWidget *> seen;
    for (int presses = 0; presses < 40; ++presses) {
        press(window, modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
        QWidget *now = QApplication::focusWidget();
        if (!now || now->window() != window)
            return names << QStringLiteral("<left the window>");
        if (now == first)
            return names;
        if (seen.contains(now))
            return names << QStringLiteral("<trapped at %1>").arg(spoken(now));
        if (!first)
            first = now;
        seen << now;
        EXPECT_TRUE(now->isVisible()) << spoken(now).toStdString() << " has the keyboard but does not show";
        names << spoken(now);
    }
    return names << QStringLiteral("<no end>");
}

// Tab until the control with this name has the keyboard; false when Tab never reaches it.
bool tabTo(QWidget *window, const QString &name)
{
    for (int presses = 0; presses < 40; ++presses) {
        if (spoken(QApplication::focusWidget()) == name)
            return true;
        press(window, Qt::Key_Tab);
    }
    return false;
}

// The title bar's buttons that act, in the order Tab comes to them after the window's own controls.
QStringList titleBarButtons(TCImageWindow *window)
{
    QStringList names;
    for (int type = TCImageWindow::CloseButton; type <= TCImageWindow::ZoomButton; ++type) {
        TCWindowButton *button = window->standardWindowButton(type);
        if (button && button->isVisible() && button->isEnabled())
            names << spoken(button);
    }
    return names;
}

class SavePanels : public mainwindow::FakePanels
{
public:
    std::optional<QString> runSavePanel(QWidget *, const SaveOptions &) override
    {
        ++saves;
        return saveAnswer;
    }
    int saves = 0;
    std::optional<QString> saveAnswer;
};

class KeyboardWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        MainWindowController::setFileSystemTypeSource([](const QString &) { return QStringLiteral("ext4"); });
        MainWindowController::setExitHandler([this](int status) { m_exits << status; });
        UserDefaults::standard().removeObjectForKey(QStringLiteral("EraserTimes"));
        m_controller = std::make_unique<MainWindowController>();
        m_window = m_controller->window();
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    }
    void TearDown() override
    {
        m_controller.reset();
        MainWindowController::setFileSystemTypeSource({});
        MainWindowController::setExitHandler({});
        UserDefaults::standard().removeObjectForKey(QStringLiteral("EraserTimes"));
    }

    void addTwoFiles()
    {
        m_controller->viewDragAction({testsupport::writeFileAt(m_files.filePath(QStringLiteral("one.txt")), "1"),
                                      testsupport::writeFileAt(m_files.filePath(QStringLiteral("two.txt")), "2")});
        ASSERT_EQ(m_controller->visiblePane(), Pane::List);
    }

    mainwindow::MainBundle m_bundle;
    mainwindow::RecordingWorkspace m_workspace;
    SavePanels m_panels;
    dialogs::ModalRecorder m_modal;
    QTemporaryDir m_files;
    QList<int> m_exits;
    std::unique_ptr<MainWindowController> m_controller;
    TCImageWindow *m_window = nullptr;
};

} // namespace

// Every pane's controls in one round, the title bar's buttons last; Shift+Tab goes the other way.
// The zoom button of a window of fixed size does nothing and is passed over.
TEST_F(KeyboardWalkTest, TabGoesRoundEveryControlOfThePaneOnShow)
{
    const QStringList bar = titleBarButtons(m_window);
    ASSERT_TRUE(bar.startsWith(QStringLiteral("Close")));
    const QStringList addPane = QStringList{QStringLiteral("Add Files"), QStringLiteral("Set data erasure method"),
                                            QStringLiteral("Erasure history")} +
                                bar;
    EXPECT_EQ(tabRound(m_window), addPane);

    addTwoFiles();
    const QStringList listPane = QStringList{QStringLiteral("Select all"), QStringLiteral("Items to erase"),
                                             QStringLiteral("Empty List"), QStringLiteral("Add files and folders"),
                                             QStringLiteral("Erase")} +
                                 bar;
    EXPECT_EQ(tabRound(m_window), listPane);
    // The box over the header is found by a screen reader's walk, not only by Tab.
    EXPECT_TRUE(inAccessibleTree(QAccessible::queryAccessibleInterface(m_window), m_controller->selectAllButton()));
    QStringList backwards = listPane;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(tabRound(m_window, Qt::ShiftModifier), backwards);

    // Emptied from the keyboard, the list gives way to the add pane, and the keyboard does not
    // stay on the hidden button.
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Empty List")));
    press(m_window, Qt::Key_Space);
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);
    EXPECT_TRUE(m_controller->valueArr().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), m_window);
    EXPECT_EQ(tabRound(m_window), addPane);
}

// In the list, Tab and Ctrl+Tab leave the table (the arrows move between rows, Space ticks the
// row); Return asks to erase wherever the keyboard is in the list, as the Erase button does.
TEST_F(KeyboardWalkTest, TheListLetsTheKeyboardOutAndReturnAsksToErase)
{
    addTwoFiles();
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Items to erase")));
    CustomTableView *table = m_controller->valueTableView();
    press(m_window, Qt::Key_Down);
    press(m_window, Qt::Key_Space);
    EXPECT_FALSE(m_controller->valueArr()[1]->isSelect());
    EXPECT_EQ(m_controller->selectAllImageName(), QStringLiteral("checkbox_election"));
    EXPECT_EQ(m_controller->selectAllButton()->checkState(), Qt::PartiallyChecked);

    press(m_window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(spoken(QApplication::focusWidget()), QStringLiteral("Empty List"));
    press(m_window, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), table);

    // Space on the select-all box ticks every row; again, none.
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Select all")));
    press(m_window, Qt::Key_Space);
    EXPECT_EQ(m_controller->selectAllState(), 2);
    press(m_window, Qt::Key_Space);
    EXPECT_EQ(m_controller->selectAllState(), 0);
    EXPECT_FALSE(m_controller->eraserFileButton()->isEnabled());
    // With nothing ticked Return asks nothing; with a row ticked it opens the confirmation.
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Items to erase")));
    press(m_window, Qt::Key_Return);
    EXPECT_EQ(m_modal.runs, 0);
    press(m_window, Qt::Key_Space);
    EXPECT_TRUE(m_controller->valueArr()[1]->isSelect()) << "Space ticks the keyboard's row";
    press(m_window, Qt::Key_Return);
    EXPECT_EQ(m_modal.runs, 1);
    ASSERT_NE(m_controller->eraseRun(), nullptr);
    ASSERT_NE(m_controller->eraseRun()->progressWindow(), nullptr);
    EXPECT_EQ(m_modal.lastWindow, m_controller->eraseRun()->progressWindow()->window());
}

// The methods: Tab comes in at the chosen one, the arrows move the choice, Tab leaves; Back saves.
TEST_F(KeyboardWalkTest, TheArrowKeysChooseTheMethod)
{
    dialogs::storeEraserTimes(3);
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Set data erasure method")));
    press(m_window, Qt::Key_Return);
    ASSERT_EQ(m_controller->visiblePane(), Pane::Settings);
    const QStringList bar = titleBarButtons(m_window);
    EXPECT_EQ(tabRound(m_window), QStringList({QStringLiteral("Back"), QStringLiteral("U.S. Army AR380-19")}) + bar);

    SetEraserTimesWindowController *methods = m_controller->setWC();
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("U.S. Army AR380-19")));
    press(m_window, Qt::Key_Down);
    EXPECT_EQ(methods->selectEraserTimes(), 3);
    EXPECT_EQ(QApplication::focusWidget(), methods->typeButton(3));
    EXPECT_TRUE(methods->typeButton(3)->isChecked());
    press(m_window, Qt::Key_Right);
    EXPECT_EQ(methods->selectEraserTimes(), 4);
    // Past the last method the choice stays.
    press(m_window, Qt::Key_Down);
    EXPECT_EQ(methods->selectEraserTimes(), 4);
    press(m_window, Qt::Key_Up);
    press(m_window, Qt::Key_Left);
    EXPECT_EQ(methods->selectEraserTimes(), 2);
    for (int index = 1; index <= methods->typeButtonCount(); ++index)
        EXPECT_EQ(methods->typeButton(index)->isChecked(), index == 2) << index;

    // Out with Tab and back with Shift+Tab: the keyboard comes back to the chosen method.
    press(m_window, Qt::Key_Tab);
    EXPECT_EQ(spoken(QApplication::focusWidget()), bar.first());
    press(m_window, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), methods->typeButton(2));

    press(m_window, Qt::Key_Down);
    press(m_window, Qt::Key_Down);
    EXPECT_EQ(methods->selectEraserTimes(), 4);
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("EraserTimes")), 3) << "nothing saved yet";
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Back")));
    press(m_window, Qt::Key_Space);
    EXPECT_EQ(m_controller->visiblePane(), Pane::Add);
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("EraserTimes")), 35);
}

// The history: the chosen run's export and delete come after the outline, as buttons.
TEST_F(KeyboardWalkTest, TheChosenRunsExportAndDeleteAreReachable)
{
    DoDataBase *store = DoDataBase::returnDoDataBase();
    const auto record = [store](const QDateTime &when, const QString &path) {
        auto item = std::make_shared<FileObj>();
        item->setUrl(path);
        item->setFailStr(QStringLiteral("Erased"));
        store->setClock([when] { return when; });
        store->writePlistForHistoryWithArr({item});
        store->setClock({});
    };
    record(QDateTime(QDate(2026, 12, 8), QTime(9, 15, 39)), QStringLiteral("/home/u/a.txt"));
    record(QDateTime(QDate(2026, 12, 8), QTime(9, 15, 40)), QStringLiteral("/home/u/b.txt"));
    const QString older = QStringLiteral("2026-12-08 09-15-39");
    const QString newer = QStringLiteral("2026-12-08 09-15-40");

    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Erasure history")));
    press(m_window, Qt::Key_Return);
    ASSERT_EQ(m_controller->visiblePane(), Pane::History);
    HistoryWindowController *history = m_controller->historyWC();
    const QStringList bar = titleBarButtons(m_window);
    EXPECT_EQ(tabRound(m_window), QStringList({QStringLiteral("Back"), QStringLiteral("Empty All"),
                                               QStringLiteral("Erasure History")}) +
                                      bar);

    // Down takes the newest run: its buttons follow the outline.
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Erasure History")));
    press(m_window, Qt::Key_Down);
    ASSERT_EQ(history->keyClickStr(), newer);
    EXPECT_EQ(tabRound(m_window), QStringList({QStringLiteral("Back"), QStringLiteral("Empty All"),
                                               QStringLiteral("Erasure History"), QStringLiteral("Export"),
                                               QStringLiteral("Delete")}) +
                                      bar);
    QAbstractButton *exportButton = history->runExportButton();
    ASSERT_NE(exportButton, nullptr);
    for (QAbstractButton *button : {exportButton, history->runDeleteButton()}) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->role(), QAccessible::Button);
        EXPECT_TRUE(inAccessibleTree(QAccessible::queryAccessibleInterface(m_window), button)) << spoken(button).toStdString();
    }
    // They lie over the icons the cell draws on that row.
    QWidget *viewport = history->historyOutlineView()->viewport();
    const QRect row = history->historyOutlineView()->visualRect(history->outlineModel()->index(0, 2));
    const QRect over(viewport->mapFrom(m_window, exportButton->mapTo(m_window, QPoint(0, 0))), exportButton->size());
    EXPECT_TRUE(row.contains(over));

    QTemporaryDir folder;
    m_panels.saveAnswer = folder.filePath(QStringLiteral("report"));
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Export")));
    press(m_window, Qt::Key_Space);
    EXPECT_EQ(m_panels.saves, 1);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("report.html"))));

    // Delete takes the run away; the keyboard stays in the history, on the outline.
    ASSERT_TRUE(tabTo(m_window, QStringLiteral("Delete")));
    press(m_window, Qt::Key_Return);
    EXPECT_EQ(history->historyAllArr(), QStringList{older});
    EXPECT_EQ(QApplication::focusWidget(), history->historyOutlineView());
    EXPECT_EQ(history->runDeleteButton(), nullptr);
}

namespace {

struct CountingDelegate : ShredProgressWindowControllerDelegate
{
    void doDeleteButtonClick() override { ++starts; }
    void cancelShred() override {}
    void viewLog() override {}
    int starts = 0;
};

} // namespace

// The confirmation by the keyboard: Tab to "Erase Now", Space. When the result pane replaces the
// confirmation, Return presses its OK: never the hidden "Erase Now" the keyboard was on, which
// would start another run.
TEST(KeyboardDialogs, AHiddenButtonNeverActsOnTheKeyboard)
{
    dialogs::BuiltImages images;
    dialogs::ModalRecorder modal;
    CountingDelegate delegate;
    ShredProgressWindowController progress;
    progress.setDelegate(&delegate);
    QWidget *window = progress.window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    ASSERT_TRUE(tabTo(window, QStringLiteral("Erase Now")));
    press(window, Qt::Key_Space);
    EXPECT_EQ(delegate.starts, 1);
    progress.showSeccView();
    EXPECT_TRUE(dialogs::shown(progress.successBlowView()));
    press(window, Qt::Key_Return);
    EXPECT_EQ(delegate.starts, 1);
    EXPECT_FALSE(window->isVisible()) << "Return is the result pane's OK";
}
