// What the kit's drawn controls and windows tell a screen reader, read through the same interfaces
// the desktop's accessibility bridge reads: role, name, state, actions and the tree around them.
#include "AddView.h"
#include "CustemImageButton.h"
#include "ImageCheckBox.h"
#include "ImageRadioButton.h"
#include "ListFocusRing.h"
#include "OverlayButton.h"
#include "TCImageButton.h"
#include "TCImageWindow.h"
#include "TCWindowButton.h"
#include "Theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QAccessibleInterface *face(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QStringList actionsOf(QObject *object)
{
    QAccessibleActionInterface *actions = face(object)->actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

// As a screen reader asks: the press itself comes once the answer has gone back.
void doAction(QObject *object, const QString &action)
{
    face(object)->actionInterface()->doAction(action);
    QCoreApplication::processEvents();
}

} // namespace

// A drawn text button is a push button named by its caption, pressable while it takes clicks, the
// default button when Return presses it; disabled, it is announced so and offers no press.
TEST(KitAccessibility, TextButtonsArePushButtonsNamedByTheirCaption)
{
    QWidget pane;
    int clicks = 0;
    CustemImageButton button(QRectF(10, 10, 105, 32), &pane);
    button.setButtonEnabled(true);
    button.setTextWithName(QStringLiteral("Erase Now"), QFont(), 0, QStringLiteral("EraseNow"));
    button.setDelegate(&pane);
    button.setButtonAction([&clicks] { ++clicks; });
    button.setKeyEquivalents(CustemImageButton::ReturnKey);

    EXPECT_EQ(face(&button)->role(), QAccessible::Button);
    EXPECT_EQ(face(&button)->text(QAccessible::Name), QStringLiteral("Erase Now"));
    EXPECT_TRUE(face(&button)->state().focusable);
    EXPECT_TRUE(face(&button)->state().defaultButton);
    EXPECT_FALSE(face(&button)->state().disabled);
    ASSERT_TRUE(actionsOf(&button).contains(QAccessibleActionInterface::pressAction()));
    // The press comes after the answer: a modal window it opens must not hold the screen reader.
    face(&button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);

    // A name of its own wins over the caption.
    button.setAccessibleName(QStringLiteral("Erase the chosen items now"));
    EXPECT_EQ(face(&button)->text(QAccessible::Name), QStringLiteral("Erase the chosen items now"));

    button.setButtonEnabled(false);
    EXPECT_TRUE(face(&button)->state().disabled);
    EXPECT_FALSE(face(&button)->state().focusable);
    EXPECT_FALSE(actionsOf(&button).contains(QAccessibleActionInterface::pressAction()));
    doAction(&button, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);

    // On a pane its window hides, nobody presses it: not the keyboard, not a screen reader.
    button.setButtonEnabled(true);
    QWidget *hiddenPane = new QWidget(&pane);
    button.setParent(hiddenPane);
    hiddenPane->hide();
    doAction(&button, QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(button.performClick());
    EXPECT_EQ(clicks, 1);

    // The teal twin is a push button too.
    AddView add(QRectF(0, 0, 140, 40), &pane);
    add.setTextWithName(QStringLiteral("Add Files"), QFont(), QStringLiteral("add"));
    add.setButtonEnabled(true);
    EXPECT_EQ(face(&add)->role(), QAccessible::Button);
    EXPECT_EQ(face(&add)->text(QAccessible::Name), QStringLiteral("Add Files"));
    EXPECT_TRUE(actionsOf(&add).contains(QAccessibleActionInterface::pressAction()));
}

// A picture button says nothing by its picture: its tool tip names it unless it has a name of its
// own, and then the tip describes it.
TEST(KitAccessibility, PictureButtonsAreNamedByTheirPurpose)
{
    TCImageButton button;
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.setToolTip(QStringLiteral("Erasure history"));
    EXPECT_EQ(face(&button)->role(), QAccessible::Button);
    EXPECT_EQ(face(&button)->text(QAccessible::Name), QStringLiteral("Erasure history"));
    EXPECT_TRUE(face(&button)->text(QAccessible::Description).isEmpty()) << "not said twice";
    button.setAccessibleName(QStringLiteral("Empty List"));
    EXPECT_EQ(face(&button)->text(QAccessible::Name), QStringLiteral("Empty List"));
    EXPECT_EQ(face(&button)->text(QAccessible::Description), QStringLiteral("Erasure history"));

    EXPECT_FALSE(face(&button)->state().defaultButton);
    button.setDefault(true);
    EXPECT_TRUE(face(&button)->state().defaultButton);
    doAction(&button, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 0) << "a button that does not show is not pressed";
    button.show();
    doAction(&button, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
    button.setEnabled(false);
    EXPECT_TRUE(face(&button)->state().disabled);
    EXPECT_FALSE(actionsOf(&button).contains(QAccessibleActionInterface::pressAction()));
}

// The menu a button opens stands below it in the tree, open or not; the button never owns it.
TEST(KitAccessibility, TheMenuAButtonOpensIsItsChild)
{
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("About"));
    QPointer<QMenu> alive = menu.get();
    {
        TCImageWindow window(QSize(200, 100));
        auto *button = new TCImageButton(window.titleBarView());
        button->setToolTip(QStringLiteral("Menu"));
        EXPECT_EQ(face(button)->childCount(), 0);
        button->setOpensMenu(menu.get());
        EXPECT_EQ(face(button)->role(), QAccessible::ButtonMenu);
        EXPECT_TRUE(face(button)->state().hasPopup);
        ASSERT_EQ(face(button)->childCount(), 1);
        QAccessibleInterface *menuFace = face(button)->child(0);
        ASSERT_NE(menuFace, nullptr);
        EXPECT_EQ(menuFace->object(), menu.get());
        EXPECT_EQ(menuFace->role(), QAccessible::PopupMenu);
        EXPECT_EQ(face(button)->indexOfChild(menuFace), 0);
        EXPECT_EQ(menuFace->childCount(), 1);
        EXPECT_EQ(menuFace->child(0)->text(QAccessible::Name), QStringLiteral("About"));
    }
    // The window and its button are gone; the menu is its owner's still.
    EXPECT_FALSE(alive.isNull());
}

// Windows are frames, dialogs are dialogs, and the title bar's buttons have names.
TEST(KitAccessibility, WindowsSayWhetherTheyAreDialogs)
{
    TCImageWindow window(QSize(300, 200));
    window.setWindowTitle(QStringLiteral("Ostrivan Nullwell"));
    EXPECT_EQ(face(&window)->role(), QAccessible::Window);
    EXPECT_EQ(face(&window)->text(QAccessible::Name), QStringLiteral("Ostrivan Nullwell"));
    const QStringList names = {QStringLiteral("Close"), QStringLiteral("Minimize"), QStringLiteral("Zoom")};
    for (int type = TCImageWindow::CloseButton; type <= TCImageWindow::ZoomButton; ++type) {
        TCWindowButton *button = window.standardWindowButton(type);
        EXPECT_EQ(face(button)->text(QAccessible::Name), names[type]);
        EXPECT_TRUE(actionsOf(button).contains(QAccessibleActionInterface::pressAction()));
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << "the keyboard reaches it";
    }
    // A button supplied in place of a standard one is named the same way.
    window.setCloseButton(new TCWindowButton(QSize(12, 12), QString()));
    EXPECT_EQ(face(window.closeButton())->text(QAccessible::Name), QStringLiteral("Close"));

    TCImageWindow modal(QSize(300, 200));
    modal.setWindowModality(Qt::ApplicationModal);
    EXPECT_EQ(face(&modal)->role(), QAccessible::Dialog);
    TCImageWindow dialog(QSize(300, 200));
    dialog.makeDialogChrome();
    EXPECT_EQ(face(&dialog)->role(), QAccessible::Dialog);
}

// Exclusive choices are radio buttons that say which one is checked; the select-all box is a
// check box that can be partly checked and that only its owner changes.
TEST(KitAccessibility, ChoicesAreRadioButtonsAndCheckBoxes)
{
    QWidget pane;
    QButtonGroup group;
    ImageRadioButton first(QStringLiteral("HMG Infosec Standard 5"), &pane);
    ImageRadioButton second(QStringLiteral("U.S. Army AR380-19"), &pane);
    for (ImageRadioButton *radio : {&first, &second}) {
        radio->setImageNames(QLatin1String(theme::kRadioOnImage), QLatin1String(theme::kRadioOffImage));
        group.addButton(radio);
    }
    first.setChecked(true);
    EXPECT_EQ(face(&first)->role(), QAccessible::RadioButton);
    EXPECT_EQ(face(&first)->text(QAccessible::Name), QStringLiteral("HMG Infosec Standard 5"));
    EXPECT_TRUE(face(&first)->state().checked);
    EXPECT_FALSE(face(&second)->state().checked);
    EXPECT_EQ(first.imageName(), QLatin1String(theme::kRadioOnImage));
    second.click();
    EXPECT_TRUE(face(&second)->state().checked);
    EXPECT_FALSE(face(&first)->state().checked);
    EXPECT_EQ(first.imageName(), QLatin1String(theme::kRadioOffImage));

    ImageCheckBox box(&pane);
    box.setImageNames(QLatin1String(theme::kCheckBoxYesImage), QLatin1String(theme::kCheckBoxNoImage),
                      QLatin1String(theme::kCheckBoxPartImage));
    QSignalSpy clicked(&box, &QAbstractButton::clicked);
    box.setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(face(&box)->role(), QAccessible::CheckBox);
    EXPECT_TRUE(face(&box)->state().checkStateMixed);
    EXPECT_EQ(box.imageName(), QLatin1String(theme::kCheckBoxPartImage));
    box.click();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked) << "the owner says what a click selects";
    box.setCheckState(Qt::Checked);
    EXPECT_TRUE(face(&box)->state().checked);
    EXPECT_FALSE(face(&box)->state().checkStateMixed);
    EXPECT_EQ(box.imageName(), QLatin1String(theme::kCheckBoxYesImage));
}

// A button standing over a drawn icon takes the keyboard but leaves the mouse to what is below.
TEST(KitAccessibility, OverlayButtonsLetTheMouseThrough)
{
    OverlayButton button(QStringLiteral("Export"));
    EXPECT_EQ(face(&button)->role(), QAccessible::Button);
    EXPECT_EQ(face(&button)->text(QAccessible::Name), QStringLiteral("Export"));
    EXPECT_TRUE(button.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(button.focusPolicy() & Qt::TabFocus);
}

// The ring shows on every fill: blue on white, white on a dark colour, dark blue on a bright one.
TEST(KitAccessibility, TheFocusRingStandsOutFromWhatItLiesOn)
{
    const auto contrast = [](const QColor &a, const QColor &b) {
        const auto luminance = [](const QColor &c) {
            const auto linear = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        const qreal x = luminance(a) + 0.05;
        const qreal y = luminance(b) + 0.05;
        return qMax(x, y) / qMin(x, y);
    };
    for (const QColor &fill : {theme::rgb(255, 255, 255), theme::textButtonFill(0, 0), theme::textButtonFill(0, 1),
                               theme::addViewFill(0), theme::addViewFill(1), theme::textButtonFill(1, 0)}) {
        QColor ring = theme::focusRingColor(fill);
        ring.setAlphaF(1.0);
        EXPECT_GE(contrast(ring, fill), 2.5) << fill.name().toStdString();
    }
}

// A list shows that it has the keyboard once Tab has brought the keyboard there or a key was
// pressed in it; a click, or the keyboard leaving, takes the ring away; the window coming back
// leaves it as it was.
TEST(KitAccessibility, ListsShowTheRingForTheKeyboardOnly)
{
    QWidget window;
    auto *list = new QTableView(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus(Qt::OtherFocusReason);
    ListFocusRing ring;
    ring.focusIn(Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(ring.shows(list));
    ring.focusIn(Qt::TabFocusReason);
    EXPECT_TRUE(ring.shows(list));
    ring.focusOut(Qt::ActiveWindowFocusReason);
    ring.focusIn(Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(ring.shows(list));
    ring.clicked();
    EXPECT_FALSE(ring.shows(list));
    ring.keyPressed();
    EXPECT_TRUE(ring.shows(list));
    ring.focusOut(Qt::TabFocusReason);
    EXPECT_FALSE(ring.shows(list));
    ring.focusIn(Qt::MouseFocusReason);
    EXPECT_FALSE(ring.shows(list));
    ring.keyPressed();
    list->clearFocus();
    EXPECT_FALSE(ring.shows(list)) << "only while the list has the keyboard";
}
