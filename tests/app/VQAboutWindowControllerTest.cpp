/*
 * Tests the about window's controller. Each test creates a DialogBundle first, loads the window,
 * and checks its labels, its buttons or the keys it takes. Interaction is queued with
 * QTimer::singleShot(0) before runModal() blocks, so it runs from inside the modal loop. Each test
 * then checks that the loop has ended, the window is hidden and no modal run is left. Two paths
 * close the window: the close button ends the run at once, while performClose fades the window out
 * first.
 */
#include "VQAboutWindowController.h"

#include "ApplicationModal.h"
#include "DialogTestSupport.h"
#include "TCImageWindow.h"
#include "base/Version.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

namespace {

// Puts a preferred-language list under AppleLanguages in the standard user defaults while it is in
// scope. The destructor removes the key so that later code does not inherit the list.
class LanguageScope
{
public:
    explicit LanguageScope(const QStringList &languages)
    {
        UserDefaults::standard().setObject(languages, QStringLiteral("AppleLanguages"));
    }
    ~LanguageScope() { UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages")); }
};

} // namespace

TEST(VQAboutWindowController, CloseButtonEndsAtOnceWithoutAFade)
{
    dialogtest::DialogBundle bundle;
    VQAboutWindowController controller;
    TCImageWindow *window = controller.loadWindow();
    EXPECT_EQ(window->width(), 400);
    EXPECT_TRUE(window->isMovableByWindowBackground());
    EXPECT_EQ(controller.titleLabel()->text(), QStringLiteral("Ostrivan Nullwell"));
    EXPECT_EQ(controller.versionLabel()->text(), QStringLiteral("Version ") + QLatin1String(base::kVersion));

    // Starts at -1 so that a lambda that never ran cannot pass as an opacity of 1.0.
    qreal opacityAtClose = -1;
    QTimer::singleShot(0, [&] {
        // Opacity is set to 1.0 just before the click, so reading 1.0 right after it shows that no
        // fade had begun.
        window->setWindowOpacity(1.0);
        window->standardWindowButton(TCImageWindow::CloseButton)->click();
        opacityAtClose = window->windowOpacity();
    });
    controller.runModal();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(opacityAtClose, 1.0);
    EXPECT_FALSE(ApplicationModal::isRunningModal());
}

TEST(VQAboutWindowController, CloseThroughTheShouldCloseCheckFadesOutBeforeTheRunEnds)
{
    dialogtest::DialogBundle bundle;
    VQAboutWindowController controller;
    TCImageWindow *window = controller.loadWindow();
    // Checked inside the lambda, right after performClose, while the fade is still running.
    bool visibleRightAfterClose = false;
    QTimer::singleShot(0, [&] {
        window->performClose();
        visibleRightAfterClose = window->isVisible();
    });
    controller.runModal(); // returns at the end of the fade-out
    // The window is still shown when performClose returns; only the end of the fade hides it and
    // takes its opacity to 0.
    EXPECT_TRUE(visibleRightAfterClose);
    EXPECT_EQ(window->windowOpacity(), 0.0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ApplicationModal::isRunningModal());
}

TEST(VQAboutWindowController, LinkOpensTheAddressOfTheFirstLanguageElseEnglish)
{
    dialogtest::DialogBundle bundle;
    dialogtest::RecordingWorkspace workspace;
    VQAboutWindowController controller;
    controller.loadWindow();
    {
        // The first language, de, has an address, so the German one is opened.
        LanguageScope german({QStringLiteral("de"), QStringLiteral("en")});
        controller.aboutlink()->click();
    }
    {
        // fr has no entry, so the English address is used; calling linkButtonAction directly
        // records a URL just as the button click did.
        LanguageScope french({QStringLiteral("fr")});
        controller.linkButtonAction();
    }
    EXPECT_EQ(workspace.urls, (QStringList{QStringLiteral("https://example.test/de/about"),
                                           QStringLiteral("https://example.test/about")}));

    // With neither en nor de in the settings there is no address to fall back on, so the count
    // must stay at the two URLs above.
    QVariantMap noAddress = dialogtest::settingsList();
    noAddress.remove(QStringLiteral("en"));
    noAddress.remove(QStringLiteral("de"));
    bundle.writeSettings(noAddress);
    controller.linkButtonAction();
    EXPECT_EQ(workspace.urls.size(), 2) << "no address, no browser";
}

TEST(VQAboutWindowController, Preview)
{
    dialogtest::DialogBundle bundle;
    VQAboutWindowController controller;
    // This test makes no assertions; it only hands the loaded window to savePreview under the name
    // about.
    dialogtest::savePreview(controller.loadWindow(), QStringLiteral("about"));
}

TEST(VQAboutWindowController, EscapeClosesAtOnceReturnOpensNothingAndItCannotBeMinimised)
{
    dialogtest::DialogBundle bundle;
    dialogtest::RecordingWorkspace workspace;
    VQAboutWindowController controller;
    TCImageWindow *window = controller.loadWindow();
    EXPECT_TRUE(window->standardWindowButton(TCImageWindow::MinimizeButton)->isHidden());
    EXPECT_TRUE(window->standardWindowButton(TCImageWindow::ZoomButton)->isHidden());
    bool visibleAfterReturn = false;
    QTimer::singleShot(0, [&] {
        // Return must neither close the window nor open the link; Escape then ends the modal run
        // at once.
        QTest::keyClick(window, Qt::Key_Return);
        visibleAfterReturn = window->isVisible();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    controller.runModal();
    EXPECT_TRUE(visibleAfterReturn);
    EXPECT_TRUE(workspace.urls.isEmpty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ApplicationModal::isRunningModal());
}
