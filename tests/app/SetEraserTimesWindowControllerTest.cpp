/*
 * Tests the pane that picks an erase method, where each radio button stands for a number of passes
 * kept under the EraserTimes user default. The controller reads the stored value when it is built
 * or when setEraserTimes is called, keeps clicked choices in memory, and writes them only in
 * backHomeButtonAction, which then tells its delegate. The fixture clears the stored value around
 * each test and holds the built images, and radiosOn reads which buttons show the on image. The
 * last tests move the content view into another widget and check the row layout, which follows the
 * method table.
 */
#include "SetEraserTimesWindowController.h"

#include "RunWindowTestSupport.h"
#include "SetEraserTimesWindowControllerDelegate.h"
#include "TCImageWindow.h"
#include "base/EraseMethods.h"

#include <QPushButton>
#include <QTest>

namespace {

struct BackDelegate : SetEraserTimesWindowControllerDelegate
{
    // Recording the stored value at the moment of the call shows that the choice is saved before
    // the delegate is told.
    void backHomeButtonAction() override
    {
        ++backs;
        storedWhenTold = UserDefaults::standard().integerForKey(QStringLiteral("EraserTimes"));
    }
    int backs = 0;
    qint64 storedWhenTold = -1;
};

qint64 stored()
{
    return UserDefaults::standard().integerForKey(QStringLiteral("EraserTimes"));
}

// Which radio buttons show the "on" image (1 to 4).
QList<int> radiosOn(const SetEraserTimesWindowController &controller)
{
    QList<int> on;
    // Only indexes 1 to 4 are read; each must show exactly one of the two image names, and any
    // other name fails the test.
    for (int index = 1; index <= 4; ++index) {
        const QString image = SetEraserTimesWindowController::radioImageName(controller.typeButton(index));
        EXPECT_TRUE(image == QLatin1String("raidobutton_on") || image == QLatin1String("raidobutton_off")) << index;
        if (image == QLatin1String("raidobutton_on"))
            on << index;
    }
    return on;
}

class SetEraserTimesWindowControllerTest : public ::testing::Test
{
protected:
    // Clearing in both SetUp and TearDown keeps one test's stored value out of the next test.
    void SetUp() override { dialogs::clearEraserTimes(); }
    void TearDown() override { dialogs::clearEraserTimes(); }

    dialogs::BuiltImages images;
};

} // namespace

TEST_F(SetEraserTimesWindowControllerTest, ShowsEachStoredMethodAndStoresEachChoice)
{
    // Method index maps to pass counts 1, 3, 7 and 35; storing a count and then building a
    // controller must select the matching index.
    const int counts[4] = {1, 3, 7, 35};
    const char *names[4] = {"HMG Infosec Standard 5", "U.S. Army AR380-19", "DoD 5220.22-M ECE",
                            "Peter Gutmann's algorithm"};
    for (int index = 1; index <= 4; ++index) {
        dialogs::storeEraserTimes(counts[index - 1]);
        SetEraserTimesWindowController shown;
        EXPECT_EQ(shown.selectEraserTimes(), index);
        EXPECT_EQ(radiosOn(shown), QList<int>{index});
        EXPECT_EQ(shown.typeButton(index)->text(), QString::fromLatin1(names[index - 1]));
    }
    // Cleared so the chooser starts with nothing stored; each click followed by back must store
    // that method's count, e.g. clicking 2 stores 3.
    dialogs::clearEraserTimes();
    SetEraserTimesWindowController chooser;
    for (int index : {4, 2, 3, 1}) {
        QTest::mouseClick(chooser.typeButton(index), Qt::LeftButton);
        EXPECT_EQ(radiosOn(chooser), QList<int>{index});
        chooser.backHomeButtonAction();
        EXPECT_EQ(stored(), counts[index - 1]);
    }
}

TEST_F(SetEraserTimesWindowControllerTest, ChoosingSavesNothingUntilBack)
{
    dialogs::storeEraserTimes(3);
    SetEraserTimesWindowController controller;
    // A stored 3 means index 2; clicking 4 changes only the selection, and the stored value stays
    // 3.
    QTest::mouseClick(controller.typeButton(4), Qt::LeftButton);
    EXPECT_EQ(controller.selectEraserTimes(), 4);
    EXPECT_EQ(stored(), 3);

    // Coming back to the pane without pressing back shows what is stored.
    controller.setEraserTimes();
    EXPECT_EQ(controller.selectEraserTimes(), 2);
    EXPECT_EQ(radiosOn(controller), QList<int>{2});
}

TEST_F(SetEraserTimesWindowControllerTest, NothingStoredKeepsTheFirstMethodAndBackStoresIt)
{
    // With nothing stored, index 1 is shown, nothing is written until back, and back then stores 1
    // pass.
    SetEraserTimesWindowController controller;
    EXPECT_EQ(controller.selectEraserTimes(), 1);
    EXPECT_EQ(radiosOn(controller), QList<int>{1});
    EXPECT_FALSE(UserDefaults::standard().objectForKey(QStringLiteral("EraserTimes")).isValid());
    controller.backHomeButtonAction();
    EXPECT_EQ(stored(), 1);
}

TEST_F(SetEraserTimesWindowControllerTest, UnknownStoredValueKeepsTheShownSelectionWhichBackThenStores)
{
    dialogs::storeEraserTimes(7);
    SetEraserTimesWindowController controller;
    // None of these counts matches a method, and (1 << 32) + 99 = 4294967395 does not fit in 32
    // bits; each leaves the selection at 3 from the stored 7, and back then writes 7 over the odd
    // value.
    for (qint64 odd : {qint64(0), qint64(2), qint64(-35), qint64(36), (qint64(1) << 32) + 99}) {
        dialogs::storeEraserTimes(odd);
        controller.setEraserTimes();
        EXPECT_EQ(controller.selectEraserTimes(), 3) << odd;
        EXPECT_EQ(radiosOn(controller), QList<int>{3}) << odd;
    }
    controller.backHomeButtonAction();
    EXPECT_EQ(stored(), 7);
}

TEST_F(SetEraserTimesWindowControllerTest, OnlyTheRadioButtonsSelect)
{
    SetEraserTimesWindowController controller;
    QPushButton stranger;
    // A button that is not one of the radios, and a null pointer, are both ignored, so the
    // selection stays at 1.
    controller.selectShredTypeButtonAction(&stranger);
    controller.selectShredTypeButtonAction(nullptr);
    EXPECT_EQ(controller.selectEraserTimes(), 1);
    EXPECT_EQ(radiosOn(controller), QList<int>{1});
}

TEST_F(SetEraserTimesWindowControllerTest, BackSavesThenTellsTheDelegateOnce)
{
    BackDelegate delegate;
    SetEraserTimesWindowController controller;
    controller.setDelegate(&delegate);
    // Button 3 and then back: the delegate is told once and already sees 7 stored.
    QTest::mouseClick(controller.typeButton(3), Qt::LeftButton);
    QTest::mouseClick(controller.backButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.backs, 1);
    EXPECT_EQ(delegate.storedWhenTold, 7);

    // A delegate that implements nothing, or none at all, still gets the choice saved.
    SetEraserTimesWindowControllerDelegate silent;
    controller.setDelegate(&silent);
    QTest::mouseClick(controller.typeButton(2), Qt::LeftButton);
    QTest::mouseClick(controller.backButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), 3);
    controller.setDelegate(nullptr);
    QTest::mouseClick(controller.typeButton(4), Qt::LeftButton);
    QTest::mouseClick(controller.backButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), 35);
}

TEST_F(SetEraserTimesWindowControllerTest, ContentViewMovesIntoAnotherWindowWhileItsOwnStaysHidden)
{
    // Held on the heap and deleted by hand so that it can be destroyed while its content view
    // lives in another parent.
    auto *controller = new SetEraserTimesWindowController;
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(controller->contentView()->size(), QSize(590, 440));
    EXPECT_FALSE(controller->backButton()->normalImage().isNull());

    QWidget pane;
    pane.resize(590, 440);
    QWidget *view = controller->contentView();
    view->setParent(&pane);
    view->setGeometry(0, 0, 590, 440);
    view->show();
    pane.show();
    QTest::mouseClick(controller->typeButton(2), Qt::LeftButton);
    EXPECT_EQ(controller->selectEraserTimes(), 2);
    dialogs::savePreview(&pane, QStringLiteral("method-view"));
    // The controller goes first here; the view stays with the pane that took it.
    delete controller;
    EXPECT_EQ(view->parentWidget(), &pane);
    EXPECT_FALSE(pane.findChildren<QWidget *>().isEmpty());
}

// One row per method of the table, 70 points apart while they fit above the foot of the view and
// closer when there are more; the line under each name comes from its passes.
TEST_F(SetEraserTimesWindowControllerTest, LaysOutARowForEveryMethod)
{
    SetEraserTimesWindowController controller;
    // One button per entry of base::kEraseMethods, with its text from the entry's name and its
    // accessible description from methodDetail.
    ASSERT_EQ(controller.typeButtonCount(), int(base::kEraseMethodCount));
    for (int index = 1; index <= controller.typeButtonCount(); ++index) {
        EXPECT_EQ(controller.typeButton(index)->text(), QString::fromLatin1(base::kEraseMethods[index - 1].name));
        EXPECT_EQ(controller.typeButton(index)->accessibleDescription(),
                  SetEraserTimesWindowController::methodDetail(index - 1));
    }
    // Button indexes are 1-based, so 0 and count + 1 both give null.
    EXPECT_EQ(controller.typeButton(0), nullptr);
    EXPECT_EQ(controller.typeButton(controller.typeButtonCount() + 1), nullptr);

    // Four rows sit 70 apart, from 270 down to 60, and a single row sits at 270.
    EXPECT_EQ(SetEraserTimesWindowController::methodRowBottoms(4), (QList<qreal>{270, 200, 130, 60}));
    EXPECT_EQ(SetEraserTimesWindowController::methodRowBottoms(1), QList<qreal>{270});
    // At 70 apart, five rows would end at 270 - 4 * 70 = -10, so larger counts must be packed
    // closer; only the order and the floor of 60 are checked.
    for (int count : {2, 5, 7, 9}) {
        const QList<qreal> rows = SetEraserTimesWindowController::methodRowBottoms(count);
        ASSERT_EQ(rows.size(), count);
        EXPECT_GE(rows.last(), 60) << count;
        for (int row = 1; row < count; ++row)
            EXPECT_GT(rows[row - 1], rows[row]) << count;
    }

    // One pass is singular and the others read "N passes."; the first and last methods also add a
    // note on speed.
    const QStringList details = {QStringLiteral("1 pass. The fastest method."), QStringLiteral("3 passes."),
                                 QStringLiteral("7 passes."),
                                 QStringLiteral("35 passes. The most thorough and the slowest method.")};
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(SetEraserTimesWindowController::methodDetail(index), details[index]);
}
