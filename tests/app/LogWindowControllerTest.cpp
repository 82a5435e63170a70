/*
 * Tests for LogWindowController, which holds the items an erase left behind and answers table
 * questions by column key and row. The tests ask those questions first and only then call
 * window(), which builds a QTableWidget from the same list, so both kinds of answer must agree.
 * Button presses reach a LogWindowControllerDelegate, and the controller must also cope with
 * having no delegate at all. The last test saves images of the window, once filled with folder and
 * file rows that have reasons and once after emptying.
 */
#include "LogWindowController.h"

#include "DialogTestSupport.h"
#include "LogWindowControllerDelegate.h"
#include "TCImageWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QTest>

namespace {

// Keeps the name of each delegate call in the order the calls arrive, repeats included, so a test
// can compare the whole sequence.
class RecordingDelegate : public LogWindowControllerDelegate
{
public:
    QStringList calls;
    void emptyEndArr() override { calls << QStringLiteral("emptyEndArr"); }
    void closeLogWindow() override { calls << QStringLiteral("closeLogWindow"); }
};

// Three items, file0.txt to file2.txt, all in one folder with the same fail text. Each has the
// style's standard file icon, so the name column has an icon that can be checked.
FileObjList failedItems()
{
    FileObjList items;
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_shared<FileObj>();
        item->setName(QStringLiteral("file%1.txt").arg(i));
        item->setUrl(QStringLiteral("/home/person/Documents/file%1.txt").arg(i));
        item->setFailStr(QStringLiteral("Permission denied"));
        item->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon));
        items << item;
    }
    return items;
}

} // namespace

TEST(LogWindowController, RowsShowNamePathAndResultByColumn)
{
    LogWindowController controller;
    controller.setDeleteErrorArr(failedItems());
    // The row count comes straight from the list that was set, here 3.
    EXPECT_EQ(controller.numberOfRowsInTableView(), 3);
    EXPECT_EQ(controller.objectValueForTableColumn(QStringLiteral("name"), 1).toString(), QStringLiteral("file1.txt"));
    EXPECT_EQ(controller.objectValueForTableColumn(QStringLiteral("path"), 1).toString(),
              QStringLiteral("/home/person/Documents/file1.txt"));
    EXPECT_EQ(controller.objectValueForTableColumn(QStringLiteral("fail"), 1).toString(), QStringLiteral("Permission denied"));
    // An unknown column key such as "size" gives an invalid QVariant rather than an empty string.
    EXPECT_FALSE(controller.objectValueForTableColumn(QStringLiteral("size"), 1).isValid());
    // Row 3 is one past the last of three rows, and it too gives an invalid value.
    EXPECT_FALSE(controller.objectValueForTableColumn(QStringLiteral("name"), 3).isValid());

    EXPECT_FALSE(controller.iconForTableColumn(QStringLiteral("name"), 2).isNull());
    EXPECT_TRUE(controller.iconForTableColumn(QStringLiteral("name"), 3).isNull()) << "no icon beyond the list";
    // A negative row gives a null icon, just as a row past the end does.
    EXPECT_TRUE(controller.iconForTableColumn(QStringLiteral("name"), -1).isNull());
    // Only the name column carries icons; every other key gives a null icon even for a row that
    // exists.
    EXPECT_TRUE(controller.iconForTableColumn(QStringLiteral("path"), 0).isNull());

    // window() is called here only to build the table, since logTableView has nothing to return
    // before it.
    controller.window();
    QTableWidget *table = controller.logTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("/home/person/Documents/file2.txt"));
    EXPECT_FALSE(table->item(0, 0)->icon().isNull());
    // The cells are for reading only: the editable flag is cleared on them.
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);
}

// Why each item failed stands in a column of its own; what failed inside a listed folder stands
// indented right below it, however far down it lies.
TEST(LogWindowController, EachRowSaysWhyAndEntriesStandBelowTheirFolder)
{
    FileObjList items;
    // The order is chosen for rowInside: the folder, a file two levels inside it, the middle
    // folder listed after its own entry, a sibling whose name only begins with "Photos", and a
    // direct child. The name is the last path section.
    for (const char *path :
         {"/d/Photos", "/d/Photos/2019/a.jpg", "/d/Photos/2019", "/d/Photos2", "/d/Photos/b.jpg"}) {
        auto item = std::make_shared<FileObj>();
        item->setUrl(QString::fromLatin1(path));
        item->setName(QString::fromLatin1(path).section(QLatin1Char('/'), -1));
        item->setFailStr(QStringLiteral("Fail"));
        // Each reason is numbered by the item's position, "why 0" to "why 4", so a cell can be
        // matched to its row: row 4, column 3 reads "why 4".
        item->setFailReason(QStringLiteral("why %1").arg(items.size()));
        items << item;
    }
    LogWindowController controller;
    controller.setDeleteErrorArr(items);
    EXPECT_EQ(controller.objectValueForTableColumn(QStringLiteral("reason"), 1).toString(),
              QStringLiteral("why 1"));
    // rowInside gives the row of the listed folder that holds the item, or -1. The folder itself
    // lies under nothing.
    EXPECT_EQ(controller.rowInside(0), -1);
    EXPECT_EQ(controller.rowInside(1), 0);
    EXPECT_EQ(controller.rowInside(2), 0) << "its entry stands above it, as the run went";
    EXPECT_EQ(controller.rowInside(3), -1) << "a name that only begins like the folder's";
    EXPECT_EQ(controller.rowInside(4), 0);
    // Row 5 is past the end of five items and gives -1.
    EXPECT_EQ(controller.rowInside(5), -1);

    controller.window();
    QTableWidget *table = controller.logTableView();
    // The reason column makes four columns: name, path, result and reason.
    ASSERT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("Reason"));
    EXPECT_EQ(table->item(4, 3)->text(), QStringLiteral("why 4"));
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Photos"));
    // Entries inside a folder get leading whitespace to indent them. The raw text therefore
    // differs from the name and equals it once trimmed, and the tooltip keeps the bare name.
    EXPECT_NE(table->item(1, 0)->text(), QStringLiteral("a.jpg"));
    EXPECT_EQ(table->item(1, 0)->text().trimmed(), QStringLiteral("a.jpg"));
    EXPECT_EQ(table->item(3, 0)->text(), QStringLiteral("Photos2"));
    EXPECT_EQ(table->item(1, 0)->toolTip(), QStringLiteral("a.jpg"));
}

TEST(LogWindowController, ButtonsEmptyTheListAndAskTheOwnerToClose)
{
    dialogtest::DialogBundle bundle;
    LogWindowController controller;
    RecordingDelegate delegate;
    controller.setDelegate(&delegate);
    controller.setDeleteErrorArr(failedItems());
    controller.window();
    // Both buttons are 32 high and sit 10 above the bottom of a 440-high window: y = 440 - 10 - 32
    // = 398. Empty List starts at x 10 with width 100; OK starts at 698 with width 92, so it ends
    // at 790.
    EXPECT_EQ(controller.emptyListButton()->geometry(), QRect(10, 440 - 10 - 32, 100, 32));
    EXPECT_EQ(controller.okButton()->geometry(), QRect(698, 440 - 10 - 32, 92, 32));

    QTest::mouseClick(controller.emptyListButton(), Qt::LeftButton);
    EXPECT_TRUE(controller.deleteErrorArr().isEmpty());
    EXPECT_EQ(controller.logTableView()->rowCount(), 0);
    QTest::mouseClick(controller.emptyListButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("emptyEndArr"), QStringLiteral("emptyEndArr")}))
        << "told even when the list already was empty";

    QTest::mouseClick(controller.okButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("closeLogWindow"));

    // With the delegate cleared, both actions still run but tell no one, so the count stays at
    // three: two emptyEndArr and one closeLogWindow.
    controller.setDelegate(nullptr);
    controller.emptyButtonAction();
    controller.closeLogWindow();
    EXPECT_EQ(delegate.calls.size(), 3);
}

TEST(LogWindowController, Preview)
{
    dialogtest::DialogBundle bundle;
    LogWindowController controller;
    FileObjList items = failedItems();
    // Each added item copies the first item, so it keeps the icon, and goes in at index 1. Later
    // additions therefore come before earlier ones, giving Documents, backup.img, shared.pdf,
    // file1.txt, file2.txt.
    const auto add = [&items](const QString &path, const QString &reason) {
        auto item = std::make_shared<FileObj>(*items.first());
        item->setUrl(path);
        item->setName(path.section(QLatin1Char('/'), -1));
        item->setFailStr(QStringLiteral("Fail"));
        item->setFailReason(reason);
        items.insert(1, item);
    };
    // The first item becomes the folder, and its reason counts the two items added under it.
    items.first()->setUrl(QStringLiteral("/home/person/Documents"));
    items.first()->setName(QStringLiteral("Documents"));
    items.first()->setFailStr(QStringLiteral("Failed"));
    items.first()->setFailReason(
        QStringLiteral("was kept, as 2 items inside it could not be erased (listed below it)"));
    add(QStringLiteral("/home/person/Documents/shared.pdf"),
        QStringLiteral(
            "could not be erased: has 1 other name that was not chosen; overwriting it would empty that "
            "name too; left alone"));
    add(QStringLiteral("/home/person/Documents/backup.img"),
        QStringLiteral(
            "could not be erased: lies on btrfs without the no-copy-on-write attribute: overwriting "
            "writes new blocks and leaves the old ones on the device; left alone"));
    controller.setDeleteErrorArr(items);
    // The window is saved filled, then saved again after emptyButtonAction has cleared the list.
    dialogtest::savePreview(controller.window(), QStringLiteral("log"));
    controller.emptyButtonAction();
    dialogtest::savePreview(controller.window(), QStringLiteral("log-empty"));
}
