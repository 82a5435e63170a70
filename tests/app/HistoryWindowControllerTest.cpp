/*
 * Drives HistoryWindowController against a per-test copy of the bundled database and checks what
 * it loads, shows, selects, deletes and exports. The fixture seeds runs through the store with a
 * pinned clock, so each run's key is a known timestamp string, then builds a controller that reads
 * those runs on construction. Save panels and alerts go to AnsweringPanels through
 * Panels::setSharedOverride, so export paths are scripted and failures are counted rather than
 * shown. Assertions go through the outline model's roles, the outline view's visual rows and the
 * store itself. Some tests also drive real mouse and keyboard input on a shown view.
 */
#include "HistoryWindowController.h"

#include "HistoryCellRoles.h"
#include "HistoryColumns.h"
#include "HistoryDeleteTextFieldCell.h"
#include "HistoryHtmlWriter.h"
#include "HistoryWindowControllerDelegate.h"
#include "ImageLibrary.h"
#include "Panels.h"
#include "RunWindowTestSupport.h"
#include "TCWindowButton.h"
#include "common/TestSupport.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// kOlder and kNewer are one second apart, so their keys differ only in the last field and the
// newest-first ordering is checked at one-second resolution.
const QDateTime kOlder(QDate(2026, 12, 8), QTime(9, 15, 39));
const QDateTime kNewer(QDate(2026, 12, 8), QTime(9, 15, 40));
const QDateTime kOldest(QDate(2025, 1, 2), QTime(23, 0, 0));
// Run keys are the clock time written with hyphens in the time part; each constant must match how
// the store formats its clock, or every key comparison below fails.
const QString kOlderKey = QStringLiteral("2026-12-08 09-15-39");
const QString kNewerKey = QStringLiteral("2026-12-08 09-15-40");
const QString kOldestKey = QStringLiteral("2025-01-02 23-00-00");

// Builds one erased item: the path fills the item column and the fail string fills the result
// column, as the column test reads them back.
FileObjPtr item(const QString &path, const QString &result)
{
    auto file = std::make_shared<FileObj>();
    file->setUrl(path);
    file->setFailStr(result);
    return file;
}

// Answers the save panel and records alerts instead of showing them.
class AnsweringPanels : public Panels
{
public:
    // Counts each call and keeps the options so tests can check the suggested name and flags;
    // returning an empty optional stands for a cancelled panel.
    std::optional<QString> runSavePanel(QWidget *, const SaveOptions &options) override
    {
        ++saveRuns;
        lastOptions = options;
        return answer;
    }
    // Alerts are only collected, so a failed export shows up as one more entry in alerts instead
    // of a blocking dialog.
    void runAlert(QWidget *, const QString &message, const QString &, AlertStyle) override { alerts << message; }

    std::optional<QString> answer;
    int saveRuns = 0;
    SaveOptions lastOptions;
    QStringList alerts;
};

class BackListener : public HistoryWindowControllerDelegate
{
public:
    // Counts back-button calls so the delegate test can see whether the click reached this
    // listener.
    void backButtonAction() override { ++backs; }
    int backs = 0;
};

class HistoryWindowControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A bundle of our own: its database starts empty, and the images draw as they ship.
        ASSERT_FALSE(m_bundle.copyBuiltResource(QStringLiteral("DataBase.db")).isEmpty());
        // Every shipped SVG is copied next to the database so image lookups resolve inside the
        // temporary bundle.
        const QDir images(QStringLiteral(NULLWELL_RESOURCES));
        for (const QString &name : images.entryList({QStringLiteral("*.svg")}, QDir::Files))
            m_bundle.copyBuiltResource(name);
        // Clearing the cache makes images load again from this bundle instead of one left by an
        // earlier test.
        ImageLibrary::clearCache();
        // Points every save panel and alert at m_panels for this test; TearDown must undo it
        // because m_panels dies with the fixture.
        Panels::setSharedOverride(&m_panels);
        dialogs::storeEraserTimes(1);
    }
    void TearDown() override
    {
        // The hook set in one test captures that test's locals by reference, and the clock is
        // pinned by recordRun; both are reset so later tests read the store normally.
        store()->setClock({});
        store()->setBeforeReadHook({});
        Panels::setSharedOverride(nullptr);
        dialogs::clearEraserTimes();
        ImageLibrary::clearCache();
    }

    static DoDataBase *store() { return DoDataBase::returnDoDataBase(); }
    // Pins the store's clock to when before writing, so the run lands under the key made from that
    // time; the clock stays pinned until the next call or TearDown.
    static void recordRun(const QDateTime &when, const FileObjList &items)
    {
        store()->setClock([when] { return when; });
        store()->writePlistForHistoryWithArr(items);
    }
    // Three runs; the two newest keys a second apart.
    static void recordThreeRuns()
    {
        // Written oldest first, so the newest-first order the controller shows comes from sorting,
        // not from insertion order.
        recordRun(kOldest, {item(QStringLiteral("/home/u/old.txt"), QStringLiteral("Erased"))});
        recordRun(kOlder, {item(QStringLiteral("/home/u/a.txt"), QStringLiteral("Erased"))});
        // The path holds an ampersand and angle brackets, so the export test can check HTML
        // escaping.
        recordRun(kNewer, {item(QStringLiteral("/home/u/b&<c>.txt"), QStringLiteral("Failed"))});
    }
    // A top-level model index, so row means the run's place in historyAllArr, not its visual row
    // in the outline.
    static QModelIndex runRow(HistoryWindowController &controller, int row)
    {
        return controller.outlineModel()->index(row, 0);
    }

    testsupport::TempBundle m_bundle;
    AnsweringPanels m_panels;
    dialogs::ModalRecorder m_modal;
};

TEST_F(HistoryWindowControllerTest, LoadsRunsNewestFirstAndOpensTheNewest)
{
    recordThreeRuns();
    HistoryWindowController controller;
    // The controller reads the store on construction; keys come out newest first.
    EXPECT_EQ(controller.historyAllArr(), (QStringList{kNewerKey, kOlderKey, kOldestKey}));
    HistoryOutlineModel *model = controller.outlineModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->rowCount(runRow(controller, 1)), 2); // the header record and the item
    // Only the newest run opens on load.
    EXPECT_TRUE(controller.historyOutlineView()->isExpanded(runRow(controller, 0)));
    EXPECT_FALSE(controller.historyOutlineView()->isExpanded(runRow(controller, 1)));
    EXPECT_TRUE(controller.exportButton()->isDisabled()); // takes clicks
    // -1 stands for no selected visual row.
    EXPECT_EQ(controller.selectCellIndex(), -1);

    // Run rows show the key under an empty title; records show their values; only runs open.
    const QModelIndex run = runRow(controller, 0);
    // A run row shows an empty title in its display role; its key is carried only in column 0's
    // ObjectValueRole, and other columns return an invalid value.
    EXPECT_EQ(model->data(run, Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(model->data(run, historycell::ObjectValueRole).toString(), kNewerKey);
    EXPECT_FALSE(model->data(model->index(0, 1), historycell::ObjectValueRole).isValid());
    const QModelIndex file = model->index(1, 0, run);
    EXPECT_EQ(model->data(file).toString(), QStringLiteral("/home/u/b&<c>.txt"));
    EXPECT_EQ(model->data(model->index(1, 2, run)).toString(), QStringLiteral("Failed"));
    // The header record's first cell holds the column header text, which is why row 0 under a run
    // reads Items.
    EXPECT_EQ(model->data(model->index(0, 0, run)).toString(), QStringLiteral("Items"));
    EXPECT_TRUE(model->hasChildren(run));
    EXPECT_FALSE(model->hasChildren(file));
    // A record has no children in the model, yet the controller still reports it expandable; only
    // the outline cell is hidden for it.
    EXPECT_TRUE(controller.isItemExpandable(model->itemForIndex(file)));
    EXPECT_FALSE(controller.shouldShowOutlineCellForItem(model->itemForIndex(file)));
}

TEST_F(HistoryWindowControllerTest, EveryDeclaredColumnReachesTheTablesTheRecordsTheOutlineAndThePage)
{
    // Each column is followed through every place it appears: a column the declaration gains
    // but one of those places still leaves out fails here.
    const auto expected = [](const HistoryColumns::Column &column) {
        switch (column.source) {
        case HistoryColumns::Source::Item: return QStringLiteral("/home/u/a&b.txt");
        case HistoryColumns::Source::Method: return QStringLiteral("HMG Infosec Standard 5");
        case HistoryColumns::Source::Result: return QStringLiteral("Failed");
        }
        return QString();
    };
    QStringList stored;
    // The declared stored names in order, followed by Time, must equal BaseTable's columns
    // exactly, so the shipped schema and the declaration cannot drift apart.
    for (const HistoryColumns::Column &column : HistoryColumns::kColumns)
        stored << QString::fromLatin1(column.stored);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(store()->getDataBase().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *names = nullptr;
    sqlite3_prepare_v2(db, "select group_concat(name) from pragma_table_info('BaseTable')", -1, &names, nullptr);
    ASSERT_EQ(sqlite3_step(names), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(names, 0))),
              (stored << QStringLiteral("Time")).join(QLatin1Char(',')))
        << "the shipped database is made from the declaration";
    sqlite3_finalize(names);
    sqlite3_close(db);

    // One item whose path needs escaping, so each column's value can be found in the model, the
    // records and the page.
    recordRun(kNewer, {item(QStringLiteral("/home/u/a&b.txt"), QStringLiteral("Failed"))});
    HistoryWindowController controller;
    HistoryOutlineModel *model = controller.outlineModel();
    ASSERT_EQ(model->columnCount(), HistoryColumns::kCount);
    const QModelIndex run = runRow(controller, 0);
    const DoDataBase::RecordList records = controller.historyDic().value(kNewerKey);
    // Every run holds one header record followed by one record per item, here 2 in all.
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(DoDataBase::isHeaderRecord(records[0]));
    EXPECT_FALSE(DoDataBase::isHeaderRecord(records[1]));
    const QString page = HistoryHtmlWriter::htmlForRun(kNewerKey, records);
    EXPECT_TRUE(page.contains(QStringLiteral("<th colspan=\"%1\">").arg(HistoryColumns::kCount)));
    // Two rows (header and item) of kCount cells each; with three columns that is 6 td tags.
    EXPECT_EQ(page.count(QStringLiteral("<td>")), 2 * HistoryColumns::kCount);
    // The title row opens with a tr that carries a class, so the first plain tr after it starts
    // the item's row, and the cell search begins there.
    qsizetype cellAt = page.indexOf(QStringLiteral("<tr>"), page.indexOf(QStringLiteral("class=\"title\"")));
    for (int i = 0; i < HistoryColumns::kCount; ++i) {
        const HistoryColumns::Column &column = HistoryColumns::kColumns[std::size_t(i)];
        const QString key = QString::fromLatin1(column.recordKey);
        EXPECT_EQ(records[0].value(key).toString(), QString::fromLatin1(column.header)) << column.stored;
        EXPECT_EQ(records[1].value(key).toString(), expected(column)) << column.stored;
        EXPECT_EQ(HistoryOutlineModel::columnIdentifier(i), QString::fromLatin1(column.outline));
        EXPECT_EQ(model->data(model->index(1, i, run)).toString(), expected(column)) << column.stored;
        // The item's row of the page holds the columns in their order.
        const qsizetype next = page.indexOf(QStringLiteral("<td>") + expected(column).toHtmlEscaped(), cellAt);
        EXPECT_GT(next, cellAt) << column.stored;
        cellAt = next;
    }
}

TEST_F(HistoryWindowControllerTest, EmptyHistoryAndReloadsKeepWhatThePersonOpened)
{
    HistoryWindowController controller;
    EXPECT_EQ(controller.outlineModel()->rowCount(), 0);
    // The button reports not disabled while the history is empty and disabled once runs exist.
    EXPECT_FALSE(controller.exportButton()->isDisabled());

    recordThreeRuns();
    // getEraserHistory reloads from the store into the same model.
    controller.getEraserHistory();
    EXPECT_TRUE(controller.exportButton()->isDisabled());
    controller.historyOutlineView()->expand(runRow(controller, 2));
    controller.historyOutlineView()->collapse(runRow(controller, 0));
    controller.getEraserHistory();
    // After the reload the newest run is open again although it was collapsed, while the oldest
    // run the person opened stays open and the middle one stays closed.
    EXPECT_TRUE(controller.historyOutlineView()->isExpanded(runRow(controller, 0)));
    EXPECT_FALSE(controller.historyOutlineView()->isExpanded(runRow(controller, 1)));
    EXPECT_TRUE(controller.historyOutlineView()->isExpanded(runRow(controller, 2)));
}

TEST_F(HistoryWindowControllerTest, EveryReloadLetsTheRunsOnShowGoBeforeReadingTheStore)
{
    recordThreeRuns();
    HistoryWindowController controller;
    controller.historyOutlineView()->expand(runRow(controller, 2));
    controller.shouldSelectItem(runRow(controller, 1));
    int reads = 0;
    int resets = 0;
    QObject::connect(controller.outlineModel(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
    // A long history held twice at every visit, the old one beside the new, is what this keeps out:
    // the controller and its outline hold nothing of the runs while the store is read, and the
    // outline was told before they went.
    store()->setBeforeReadHook([&] {
        ++reads;
        // One modelAboutToBeReset per read, counted before the hook runs, shows the outline was
        // told before the data was dropped.
        EXPECT_EQ(resets, reads);
        EXPECT_TRUE(controller.historyDic().isEmpty());
        EXPECT_TRUE(controller.historyAllArr().isEmpty());
        EXPECT_EQ(controller.outlineModel()->rowCount(), 0);
    });

    controller.getEraserHistory();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(controller.historyAllArr(), (QStringList{kNewerKey, kOlderKey, kOldestKey}));
    EXPECT_TRUE(controller.historyOutlineView()->isExpanded(runRow(controller, 2)));
    // The chosen run is remembered by key across the reload, not by row.
    EXPECT_EQ(controller.keyClickStr(), kOlderKey);

    // Deleting reloads the same way, once.
    controller.clickDeleteWithDate(kOlderKey);
    // clickDeleteWithDate reloads once more, and emptyListButtonAction after it, each through the
    // same cleared-then-read path.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(controller.historyAllArr(), (QStringList{kNewerKey, kOldestKey}));
    controller.emptyListButtonAction();
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(controller.outlineModel()->rowCount(), 0);
}

TEST_F(HistoryWindowControllerTest, SelectingARunShowsItsIconsAndARecordKeepsTheRun)
{
    recordThreeRuns();
    HistoryWindowController controller;
    HistoryOutlineModel *model = controller.outlineModel();
    testsupport::LogCapture log;
    // Row 0 is the newest run with its two records open, so the older run stands at row 3.
    EXPECT_TRUE(controller.shouldSelectItem(runRow(controller, 1)));
    // Visual rows: newest run 0, its header record 1, its item 2, so the older run sits at 3.
    EXPECT_EQ(controller.selectCellIndex(), 3);
    EXPECT_EQ(controller.keyClickStr(), kOlderKey);
    EXPECT_EQ(controller.historyOutlineView()->isSelectRow(), 3);
    // Selecting a run logs its key after a fixed prefix; the test checks the captured log for it.
    EXPECT_TRUE(log.contains(QStringLiteral("-select---") + kOlderKey));
    // ShowButtonsRole is set only on the chosen run's column 2; model row 1 is the older run,
    // while row 0, the newest, stays without icons.
    EXPECT_TRUE(model->data(model->index(1, 2), historycell::ShowButtonsRole).toBool());
    EXPECT_FALSE(model->data(model->index(0, 2), historycell::ShowButtonsRole).toBool());
    EXPECT_EQ(model->data(model->index(1, 2), historycell::RunKeyRole).toString(), kOlderKey);

    // Column 1 of the newest run's item record, visual row 2.
    const QModelIndex record = model->index(1, 1, runRow(controller, 0));
    controller.shouldSelectItem(record);
    EXPECT_EQ(controller.selectCellIndex(), 2);
    EXPECT_EQ(controller.keyClickStr(), kOlderKey);
    // Choosing a record marks it selected and takes the icons off the run, while keyClickStr keeps
    // naming that run.
    EXPECT_TRUE(model->data(record, historycell::SelectedRole).toBool());
    EXPECT_FALSE(model->data(model->index(1, 2), historycell::ShowButtonsRole).toBool());
}

TEST_F(HistoryWindowControllerTest, IconsStayOnTheChosenRunWhenRowsMove)
{
    recordThreeRuns();
    HistoryWindowController controller;
    HistoryOutlineModel *model = controller.outlineModel();
    controller.shouldSelectItem(runRow(controller, 1));
    ASSERT_EQ(controller.selectCellIndex(), 3);

    // Closing the newest run moves the chosen run up to row 1 before the outline draws again; the
    // icons go with it.
    controller.historyOutlineView()->collapse(runRow(controller, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.selectCellIndex(), 1);
    EXPECT_EQ(controller.historyOutlineView()->isSelectRow(), 1);
    EXPECT_TRUE(model->data(model->index(1, 2), historycell::ShowButtonsRole).toBool());

    // A run recorded since comes on top; the chosen run keeps its icons and stays the one acted on.
    recordRun(QDateTime(QDate(2026, 12, 9), QTime(8, 0, 0)), {item(QStringLiteral("/x"), QStringLiteral("Erased"))});
    controller.getEraserHistory();
    ASSERT_EQ(model->rowCount(), 4);
    // The chosen run's model row is found by its key, since its place moved when the new run came
    // on top.
    const int row = controller.historyAllArr().indexOf(kOlderKey);
    EXPECT_TRUE(model->data(model->index(row, 2), historycell::ShowButtonsRole).toBool());
    for (int other = 0; other < 4; ++other) {
        if (other != row) {
            EXPECT_FALSE(model->data(model->index(other, 2), historycell::ShowButtonsRole).toBool()) << other;
        }
    }
    // selectCellIndex tracks the visual row of the chosen run, mapped through the view, not its
    // model row.
    EXPECT_EQ(controller.selectCellIndex(), controller.historyOutlineView()->visualRowOf(model->index(row, 0)));
    EXPECT_EQ(controller.keyClickStr(), kOlderKey);

    // Deleted elsewhere: nothing is chosen any more.
    store()->deleteDataWithKey(kOlderKey);
    controller.getEraserHistory();
    EXPECT_EQ(controller.keyClickStr(), QString());
    EXPECT_EQ(controller.selectCellIndex(), -1);
}

TEST_F(HistoryWindowControllerTest, ChoosingOrOpeningRedrawsOnlyTheRowsThatChange)
{
    recordThreeRuns();
    HistoryWindowController controller;
    HistoryOutlineModel *model = controller.outlineModel();
    QList<QModelIndex> changed;
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &topLeft, const QModelIndex &) { changed << topLeft; });
    controller.shouldSelectItem(runRow(controller, 2));
    // Choosing a run redraws just that run's row.
    EXPECT_EQ(changed, QList<QModelIndex>{runRow(controller, 2)});
    changed.clear();
    const QModelIndex record = model->index(1, 0, runRow(controller, 0));
    controller.shouldSelectItem(record);
    // Moving to a record redraws the run that loses its icons, then the record that gains the
    // selection.
    EXPECT_EQ(changed, (QList<QModelIndex>{runRow(controller, 2), record}));

    // Every run opened at once: the chosen row (a record of the newest run) stays put, the oldest
    // run's row follows once the outline is about to draw.
    controller.shouldSelectItem(runRow(controller, 2));
    changed.clear();
    controller.historyOutlineView()->expand(runRow(controller, 1));
    controller.historyOutlineView()->expand(runRow(controller, 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(controller.selectCellIndex(), 6);
    EXPECT_EQ(controller.historyOutlineView()->isSelectRow(), 6);
}

TEST_F(HistoryWindowControllerTest, DeleteActsOnTheSelectedRunOnly)
{
    recordThreeRuns();
    HistoryWindowController controller;
    // With nothing selected the key passed in is not used and nothing is removed.
    controller.clickDeleteWithDate(kNewerKey); // nothing selected: nothing deleted
    EXPECT_EQ(store()->getAllData().size(), 3);

    controller.shouldSelectItem(runRow(controller, 1));
    // The argument is not what is deleted; the selected run, here the older one, is.
    controller.clickDeleteWithDate(QStringLiteral("ignored"));
    // The store lists keys ascending while the controller lists them newest first.
    EXPECT_EQ(store()->getAllData().keys(), (QStringList{kOldestKey, kNewerKey}));
    EXPECT_EQ(controller.historyAllArr(), (QStringList{kNewerKey, kOldestKey}));
    // The deleted run is no longer the one the icons name.
    EXPECT_EQ(controller.keyClickStr(), QString());
    EXPECT_EQ(controller.selectCellIndex(), -1);
    EXPECT_FALSE(controller.outlineModel()->data(controller.outlineModel()->index(1, 2),
                                                 historycell::ShowButtonsRole).toBool());
}

TEST_F(HistoryWindowControllerTest, EmptyAllDeletesEverythingAndDisablesItself)
{
    recordThreeRuns();
    HistoryWindowController controller;
    // A selection is made first so the later check shows that emptying clears keyClickStr too.
    controller.shouldSelectItem(runRow(controller, 0));

    // One run that cannot go keeps every run: the view still shows them all, "Empty All" still on.
    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open(QString(m_bundle.resourcePath() + QStringLiteral("/DataBase.db")).toUtf8().constData(),
                     &db),
        SQLITE_OK);
    // A second connection to the same database file, used only to add and drop the trigger.
    auto exec = [db](const char *sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // The trigger aborts deletion of the oldest run's row, so emptying fails part way; the check
    // below shows no run is removed when any one refuses.
    ASSERT_TRUE(exec("create trigger refuse before delete on BaseTable when old.Itmes = '/home/u/old.txt' "
                     "begin select raise(abort, 'refused'); end"));
    // In this test exportButton() is the button that empties the whole history.
    dialogs::click(controller.exportButton());
    EXPECT_EQ(store()->getAllData().size(), 3);
    EXPECT_EQ(controller.historyAllArr().size(), 3);
    EXPECT_TRUE(controller.exportButton()->isDisabled()); // takes clicks
    ASSERT_TRUE(exec("drop trigger refuse"));
    sqlite3_close(db);

    dialogs::click(controller.exportButton());
    EXPECT_TRUE(store()->getAllData().isEmpty());
    EXPECT_EQ(controller.outlineModel()->rowCount(), 0);
    // With the history empty the button reports not disabled, and the click after it leaves the
    // store as it is.
    EXPECT_FALSE(controller.exportButton()->isDisabled());
    EXPECT_EQ(controller.keyClickStr(), QString());
    dialogs::click(controller.exportButton()); // disabled: nothing happens
    EXPECT_TRUE(store()->getAllData().isEmpty());
}

TEST_F(HistoryWindowControllerTest, ExportWritesTheSelectedRunAsEscapedXhtml)
{
    recordThreeRuns();
    HistoryWindowController controller;
    // The controller's own clock fixes the time used in the suggested file name.
    controller.setClock([] { return QDateTime(QDate(2026, 12, 9), QTime(7, 5, 3)); });
    QTemporaryDir dir;
    m_panels.answer = dir.filePath(QStringLiteral("report.html"));

    // With no run selected the save panel is never opened.
    controller.clickExportWithDate(kOlderKey); // nothing selected: no panel
    EXPECT_EQ(m_panels.saveRuns, 0);

    controller.shouldSelectItem(runRow(controller, 0));
    controller.clickExportWithDate(QStringLiteral("ignored"));
    EXPECT_EQ(m_panels.saveRuns, 1);
    // The suggested name wraps the controller's clock time, formatted like a run key.
    EXPECT_EQ(m_panels.lastOptions.nameFieldValue, QStringLiteral("ErasureHistory(2026-12-09 07-05-03)"));
    EXPECT_TRUE(m_panels.lastOptions.extensionHidden);
    EXPECT_TRUE(m_panels.lastOptions.canCreateDirectories);

    // The panel answered report.html, yet the file is report.html.html: the controller appends
    // .html to whatever path comes back.
    QFile file(dir.filePath(QStringLiteral("report.html.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The method value is read back from the stored record rather than written out here, since the
    // store fills it.
    const QString algorithm = controller.historyDic().value(kNewerKey).at(1).value(QStringLiteral("Erasure algorithm")).toString();
    EXPECT_FALSE(algorithm.isEmpty());
    const QString spaces32(32, QLatin1Char(' ')), spaces33(33, QLatin1Char(' '));
    // The expected page is the writer's head followed by one table with fixed indentation between
    // tags; any change in spacing or escaping fails the exact comparison.
    EXPECT_EQ(text, HistoryHtmlWriter::head()
        + QStringLiteral("<tr>") + QString(24, QLatin1Char(' ')) + QStringLiteral("<th colspan=\"3\">") + kNewerKey
        + QStringLiteral("</th>") + QString(25, QLatin1Char(' ')) + QStringLiteral("</tr>")
        + QStringLiteral("<tr class=\"title\">") + spaces32 + QStringLiteral("<td>Items</td>") + spaces33
        + QStringLiteral("<td>Erasure Algorithm</td>") + spaces33 + QStringLiteral("<td>Result</td>") + spaces33
        + QStringLiteral("</tr><tr>") + spaces32 + QStringLiteral("<td>/home/u/b&amp;&lt;c&gt;.txt</td>") + spaces33
        + QStringLiteral("<td>") + algorithm.toHtmlEscaped() + QStringLiteral("</td>") + spaces33
        + QStringLiteral("<td>Failed</td>") + spaces33 + QStringLiteral("</tr></table>     </body>      </html>"));
    EXPECT_TRUE(m_panels.alerts.isEmpty());
}

TEST_F(HistoryWindowControllerTest, CancelledOrFailedExportsWriteNothingAndFailuresAreTold)
{
    recordThreeRuns();
    HistoryWindowController controller;
    controller.shouldSelectItem(runRow(controller, 0));
    QTemporaryDir dir;

    // An empty answer stands for a cancelled panel: one panel run, no file and no alert.
    m_panels.answer.reset();
    controller.getHistorySavePath();
    EXPECT_EQ(m_panels.saveRuns, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(m_panels.alerts.isEmpty());

    // A path under folders that do not exist cannot be written: the controller shows one alert and
    // leaves the directory empty.
    m_panels.answer = dir.filePath(QStringLiteral("no/such/folder/report"));
    controller.getHistorySavePath();
    EXPECT_EQ(m_panels.alerts.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // writeHTML reports the same failure as false when called directly.
    EXPECT_FALSE(controller.writeHTML(dir.filePath(QStringLiteral("no/such.html"))));
}

TEST_F(HistoryWindowControllerTest, BackButtonReachesALiveDelegateOnly)
{
    HistoryWindowController controller;
    controller.backHomeBack()->click(); // no delegate: nothing to call
    {
        BackListener listener;
        controller.setDelegate(&listener);
        controller.backHomeBack()->click();
        EXPECT_EQ(listener.backs, 1);
    }
    // Once the listener is destroyed the controller no longer holds it, so the next click has no
    // delegate to reach.
    EXPECT_EQ(controller.delegate(), nullptr);
    controller.backHomeBack()->click();
}

TEST_F(HistoryWindowControllerTest, CloseButtonClosesTheWindowAndEndsItsModalRun)
{
    HistoryWindowController controller;
    controller.window()->show();
    ApplicationModal::runModalForWindow(controller.window());
    ASSERT_TRUE(ApplicationModal::isRunningModal());
    TCWindowButton *close = controller.window()->standardWindowButton(TCImageWindow::CloseButton);
    ASSERT_NE(close, nullptr);
    // Calls the close button's stored action directly instead of sending a mouse click.
    close->action()();
    EXPECT_FALSE(ApplicationModal::isRunningModal());
    EXPECT_FALSE(controller.window()->isVisible());
}

TEST_F(HistoryWindowControllerTest, ViewAndControllerMayEndInEitherOrder)
{
    recordThreeRuns();
    {
        HistoryWindowController controller;
        // The content view is deleted before the controller; reloading and deleting must still
        // work without it.
        delete controller.contentView(); // the main window went first
        controller.getEraserHistory();
        // Nothing is selected, so this delete removes nothing and all three runs remain.
        controller.clickDeleteWithDate(QString());
        EXPECT_EQ(controller.historyAllArr().size(), 3);
    }
    QWidget pane;
    {
        HistoryWindowController controller;
        // The view is handed to pane and outlives the controller; the grab below must paint it
        // without the controller.
        controller.contentView()->setParent(&pane);
    }
    pane.resize(590, 440);
    EXPECT_FALSE(pane.grab().isNull()); // draws without asking the controller that is gone
}

TEST_F(HistoryWindowControllerTest, IconClickInTheOutlineDeletesTheSelectedRun)
{
    std::function<void()> pendingReset;
    // The delete cell's reset is captured instead of being scheduled, so it runs at the end of the
    // test, after the deletion is checked.
    HistoryDeleteTextFieldCell::setResetSchedulerForTesting([&](std::function<void()> reset) { pendingReset = reset; });
    recordThreeRuns();
    HistoryWindowController controller;
    QWidget *view = controller.contentView();
    // Without a parent the view becomes its own top-level window and can be exposed and clicked.
    view->setParent(nullptr); // as the main window's pane would hold it
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    VQCustomOutlineView *outline = controller.historyOutlineView();
    const QRect oldest = outline->visualRect(runRow(controller, 2));
    // A press and release on the oldest run's row chooses it, so the icon click below acts on that
    // run.
    QTest::mousePress(outline->viewport(), Qt::LeftButton, {}, oldest.center());
    QTest::mouseRelease(outline->viewport(), Qt::LeftButton, {}, oldest.center());
    EXPECT_EQ(controller.keyClickStr(), kOldestKey);
    outline->viewport()->grab(); // places the icons
    const QRect state = outline->visualRect(controller.outlineModel()->index(2, 2));
    // Clicks at a fixed offset from the corner of the oldest run's result cell, where the delete
    // icon has been placed.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, state.topLeft() + QPoint(35, 8));
    EXPECT_EQ(controller.historyAllArr(), (QStringList{kNewerKey, kOlderKey}));
    // Runs the captured reset, if one was scheduled, before the scheduler goes back to its
    // default.
    if (pendingReset)
        pendingReset();
    HistoryDeleteTextFieldCell::setResetSchedulerForTesting({});
    delete view;
}

TEST_F(HistoryWindowControllerTest, TheKeyboardWorksTheHistory)
{
    recordThreeRuns();
    HistoryWindowController controller;
    controller.setClock([] { return QDateTime(QDate(2026, 12, 9), QTime(7, 5, 3)); });
    QWidget *view = controller.contentView();
    view->setParent(nullptr);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    VQCustomOutlineView *outline = controller.historyOutlineView();
    HistoryOutlineModel *model = controller.outlineModel();

    // Tab reaches the outline.
    view->activateWindow();
    outline->clearFocus();
    // Tab is pressed at most six times from whichever widget has focus until the outline gets it.
    for (int presses = 0; presses < 6 && !outline->hasFocus(); ++presses)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Tab);
    EXPECT_TRUE(outline->hasFocus());

    // Down from nothing takes the newest run; down again its first record (the run is open).
    QTest::keyClick(outline, Qt::Key_Down);
    EXPECT_EQ(controller.keyClickStr(), kNewerKey);
    EXPECT_EQ(controller.selectCellIndex(), 0);
    QTest::keyClick(outline, Qt::Key_Down);
    // The newest run is open, so its header record is visual row 1.
    EXPECT_EQ(controller.selectCellIndex(), 1);
    EXPECT_TRUE(model->data(model->index(0, 0, runRow(controller, 0)), historycell::SelectedRole).toBool());
    // Left: back to the record's run; Right: the next run; Up: the last record of the newest run.
    QTest::keyClick(outline, Qt::Key_Left);
    EXPECT_EQ(controller.selectCellIndex(), 0);
    // Right goes to the next run, the older one at visual row 3; Up then lands on row 2, the
    // newest run's item record.
    QTest::keyClick(outline, Qt::Key_Right);
    EXPECT_EQ(controller.keyClickStr(), kOlderKey);
    EXPECT_EQ(controller.selectCellIndex(), 3);
    QTest::keyClick(outline, Qt::Key_Up);
    EXPECT_EQ(controller.selectCellIndex(), 2);
    EXPECT_EQ(controller.keyClickStr(), kOlderKey) << "a record leaves the chosen run as it was";

    // Return closes the highlighted row's run (the highlight moves to it), Space opens it again.
    QTest::keyClick(outline, Qt::Key_Return);
    EXPECT_FALSE(outline->isExpanded(runRow(controller, 0)));
    EXPECT_EQ(controller.keyClickStr(), kNewerKey);
    EXPECT_EQ(controller.selectCellIndex(), 0);
    QTest::keyClick(outline, Qt::Key_Space);
    EXPECT_TRUE(outline->isExpanded(runRow(controller, 0)));

    // Ctrl+E exports the highlighted run; Delete deletes it.
    QTemporaryDir dir;
    m_panels.answer = dir.filePath(QStringLiteral("report"));
    QTest::keyClick(outline, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(m_panels.saveRuns, 1);
    // The answer report gains .html, so the file shows the export ran through the same path as the
    // button.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("report.html"))));
    // From the newest run, Right moves to the older run, which Delete then removes.
    QTest::keyClick(outline, Qt::Key_Right);
    QTest::keyClick(outline, Qt::Key_Delete);
    EXPECT_EQ(controller.historyAllArr(), (QStringList{kNewerKey, kOldestKey}));

    // The menu key and Shift+F10 open a menu with both, acting on the highlighted run. A deleted
    // run leaves nothing highlighted: the first arrow starts again at the newest run.
    QTest::keyClick(outline, Qt::Key_Menu);
    EXPECT_EQ(controller.runMenu(), nullptr);
    QTest::keyClick(outline, Qt::Key_Right);
    // The first Right starts at the newest run, the second reaches the oldest, now the next run.
    QTest::keyClick(outline, Qt::Key_Right);
    EXPECT_EQ(controller.keyClickStr(), kOldestKey);
    // The menu key opens the menu and it is closed unused; Shift+F10 opens it again and triggers
    // Delete, removing the oldest run.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::keyClick(outline, key, modifiers);
        QMenu *menu = controller.runMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Export…"));
        EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Delete"));
        if (modifiers == Qt::ShiftModifier) {
            menu->actions().at(1)->trigger();
        } else {
            menu->close();
            QApplication::processEvents();
            // Closing the menu without choosing leaves the controller holding no menu once events
            // are processed.
            EXPECT_EQ(controller.runMenu(), nullptr);
        }
    }
    EXPECT_EQ(controller.historyAllArr(), (QStringList{kNewerKey}));
    delete view;
}

TEST_F(HistoryWindowControllerTest, ViewPreviews)
{
    {
        HistoryWindowController controller;
        dialogs::savePreview(controller.contentView(), QStringLiteral("history_empty"));
    }
    recordThreeRuns();
    // Adds two more items written at kOlder's time, one with a long path and one failed, so both
    // appear in the previews.
    recordRun(kOlder, {item(QStringLiteral("/home/u/Documents/Quarterly report of the regional office 2026.pdf"),
                            QStringLiteral("Erased")),
                       item(QStringLiteral("/home/u/notes.txt"), QStringLiteral("Failed"))});
    HistoryWindowController controller;
    controller.contentView()->resize(590, 440);
    dialogs::savePreview(controller.contentView(), QStringLiteral("history_runs"));
    controller.shouldSelectItem(runRow(controller, 0));
    dialogs::savePreview(controller.contentView(), QStringLiteral("history_run_selected"));
    dialogs::savePreview(controller.window(), QStringLiteral("history_window"));
}

} // namespace
