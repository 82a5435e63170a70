/*
 * Tests the notice shown for NTFS volumes and the rule that finds such volumes. The notice tests
 * build the controller's window inside a DialogBundle, check its fixed look, and run it modally;
 * the answer is queued with a zero-delay timer so that it fires from inside the loop that runModal
 * blocks in. The mount test first checks NTFSVolume::isNTFS on hand-built mount records. Where
 * loop devices, ntfs-3g, FUSE and a private mount namespace are all available, it then formats and
 * mounts a real image, read-write and then read-only, and checks mountOf, deviceHoldsNTFS and
 * MainWindowController::ntfsVolumeForPath against it, with an ext4 image as the negative case.
 */
#include "NTFSWindowController.h"

#include "ApplicationModal.h"
#include "DialogTestSupport.h"
#include "TCImageWindow.h"
#include "TCWindowButton.h"

#include "MainWindowController.h"
#include "NTFSVolume.h"
#include "common/LoopImage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

TEST(NTFSWindowController, NoticeHasItsTallTitleBarAndYesEndsTheModalRun)
{
    dialogtest::DialogBundle bundle;
    NTFSWindowController controller;
    TCImageWindow *window = controller.window();
    EXPECT_EQ(window->titleBarHeight(), 39.0);
    EXPECT_EQ(window->width(), 475);
    EXPECT_EQ(controller.titleLabel()->text(), QStringLiteral("Ostrivan Nullwell"));
    ASSERT_NE(controller.yesButton(), nullptr);
    EXPECT_EQ(controller.yesButton()->titleStr(), QStringLiteral("YES"));

    bool clicked = false;
    // The click is queued with a zero-delay timer so it runs only after runModal has entered its
    // loop; a click made before the call would have no modal run to end.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(ApplicationModal::isRunningModal());
        EXPECT_EQ(ApplicationModal::modalWindow(), window);
        QTest::mouseClick(controller.yesButton(), Qt::LeftButton);
        clicked = true;
    });
    controller.runModal(); // returns only once YES has ended the loop
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(ApplicationModal::isRunningModal());
    EXPECT_FALSE(window->isVisible());
}

TEST(NTFSWindowController, LinkOpensTheProductPageInTheBrowser)
{
    dialogtest::DialogBundle bundle;
    dialogtest::RecordingWorkspace workspace;
    NTFSWindowController controller;
    // The result is discarded; the call is made so that the window, and with it the link button,
    // exists before the click.
    controller.window();
    controller.linkButton()->click();
    // The workspace records each address it is asked to open, so exactly one entry proves that one
    // click opened one address.
    ASSERT_EQ(workspace.urls.size(), 1);
    EXPECT_EQ(workspace.urls.first(), NTFSWindowController::supportTeamLinkAddress());
    EXPECT_TRUE(QUrl(workspace.urls.first()).isValid());

    // Tab reaches the link and Space opens it.
    controller.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    controller.window()->activateWindow();
    // If no widget has focus yet, Tab goes to the window itself; either way the next focus stop
    // must be the link button.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : controller.window(), Qt::Key_Tab);
    EXPECT_TRUE(controller.linkButton()->hasFocus());
    QTest::keyClick(controller.linkButton(), Qt::Key_Space);
    // Space on the focused link is a second open, so the recorded count goes from 1 to 2.
    EXPECT_EQ(workspace.urls.size(), 2);
    controller.window()->close();
}

TEST(NTFSWindowController, TheNoticeSaysReadOnlyOnlyForAReadOnlyMount)
{
    dialogtest::DialogBundle bundle;
    NTFSWindowController controller;
    controller.window();
    EXPECT_FALSE(controller.explanationText().contains(QStringLiteral("read-only")));
    controller.setVolumeReadOnly(true);
    EXPECT_TRUE(controller.explanationText().contains(QStringLiteral("read-only on this computer")));
    // Besides the string, a QLabel in the window must show the same text, so the visible label
    // follows setVolumeReadOnly too.
    const QList<QLabel *> labels = controller.window()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [&](QLabel *label) { return label->text() == controller.explanationText(); }));
}

// The rule on the mounts themselves: the kernel's drivers name NTFS, ntfs-3g shows "fuseblk" and
// its block device decides, and the read-only flag is the mount's.
TEST(NTFSVolume, TheRuleFollowsWhatTheMountReallyIs)
{
    // Each braced record is a Mount of type, device and read-only flag; the kernel's ntfs3 and
    // ntfs-3g's own type count by type alone, with no device given.
    EXPECT_TRUE(NTFSVolume::isNTFS({QStringLiteral("ntfs3"), QString(), false}));
    EXPECT_TRUE(NTFSVolume::isNTFS({QStringLiteral("fuse.ntfs-3g"), QString(), false}));
    // A fuseblk mount is decided by its device, so with no device, or with /dev/null, which is not
    // a block device, it is refused.
    EXPECT_FALSE(NTFSVolume::isNTFS({QStringLiteral("fuseblk"), QString(), false}));
    EXPECT_FALSE(NTFSVolume::isNTFS({QStringLiteral("fuseblk"), QStringLiteral("/dev/null"), false}))
        << "not a block device";
    EXPECT_FALSE(NTFSVolume::isNTFS({QStringLiteral("ext4"), QStringLiteral("/dev/loop0"), false}));

    // Each missing piece (loop images, the two tools, /dev/fuse, a mount namespace) skips the rest
    // of the test rather than failing it.
    const QString unavailable = testsupport::LoopImage::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    // With a path list given, mkntfs is looked for only in /usr/sbin and /sbin, while ntfs-3g is
    // looked for on PATH.
    const QString mkntfs = QStandardPaths::findExecutable(QStringLiteral("mkntfs"), {QStringLiteral("/usr/sbin"),
                                                                                     QStringLiteral("/sbin")});
    const QString ntfs3g = QStandardPaths::findExecutable(QStringLiteral("ntfs-3g"));
    if (mkntfs.isEmpty() || ntfs3g.isEmpty())
        GTEST_SKIP() << "ntfs-3g is not installed (Debian package ntfs-3g)";
    if (!QFile::exists(QStringLiteral("/dev/fuse")))
        GTEST_SKIP() << "no FUSE here (/dev/fuse is missing)";
    // Without a mount namespace of our own (a container without the right to make one) the mounts
    // below would be the whole machine's: skipped, as the other mounting tests are.
    QString error;
    if (!testsupport::LoopImage::enterPrivateMountNamespace(error))
        GTEST_SKIP() << error.toStdString();

    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("ntfs.img"));
    const QString mount = dir.filePath(QStringLiteral("mnt"));
    QDir().mkpath(mount);
    {
        // The inner scope closes the 16 MiB (16 * 1024 * 1024 bytes) file before mkntfs opens it.
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024));
    }
    // -F lets mkntfs format a plain file, -Q skips zeroing it and -q keeps it quiet.
    ASSERT_TRUE(testsupport::LoopImage::run(mkntfs, {QStringLiteral("-F"), QStringLiteral("-Q"),
                                                     QStringLiteral("-q"), image}, &error))
        << error.toStdString();
    QProcess losetup;
    // losetup -f --show attaches the image to the first free loop device and prints that device's
    // name, which is read back next.
    losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image});
    ASSERT_TRUE(losetup.waitForFinished(30000) && losetup.exitCode() == 0);
    const QString device = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    // The guard detaches the loop device on every way out of the test from here on, including
    // failed ASSERTs and the skip inside the loop.
    const auto detach = qScopeGuard([&] { testsupport::LoopImage::run(QStringLiteral("losetup"), {QStringLiteral("-d"), device}); });
    EXPECT_TRUE(NTFSVolume::deviceHoldsNTFS(device));

    // The same device is mounted twice, first read-write and then with -o ro; each pass unmounts
    // at its end so the next mount finds the mount point free.
    for (const bool readOnly : {false, true}) {
        QStringList arguments{device, mount};
        if (readOnly)
            arguments << QStringLiteral("-o") << QStringLiteral("ro");
        if (!testsupport::LoopImage::run(ntfs3g, arguments, &error))
            GTEST_SKIP() << "ntfs-3g cannot mount here: " << error.toStdString();
        const NTFSVolume::Mount found = NTFSVolume::mountOf(mount);
        // ntfs-3g shows as fuseblk, so isNTFS can only accept this mount through its device, which
        // mountOf must report along with the ro flag.
        EXPECT_EQ(found.type, QStringLiteral("fuseblk"));
        EXPECT_EQ(found.device, device);
        EXPECT_EQ(found.readOnly, readOnly);
        EXPECT_TRUE(NTFSVolume::isNTFS(found));
        // For a path on NTFS the window controller's lookup returns the mount, carrying the
        // mount's own read-only flag.
        const std::optional<NTFSVolume::Mount> refused = MainWindowController::ntfsVolumeForPath(mount);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->readOnly, readOnly);
        ASSERT_TRUE(testsupport::LoopImage::run(QStringLiteral("umount"), {mount}, &error)) << error.toStdString();
    }

    // An ext4 volume, seen through the same rule, is not NTFS.
    testsupport::LoopImage ext4(dir.path());
    ASSERT_TRUE(ext4.mounted()) << ext4.error().toStdString();
    EXPECT_FALSE(MainWindowController::ntfsVolumeForPath(ext4.mountPoint()).has_value());
    EXPECT_FALSE(NTFSVolume::deviceHoldsNTFS(NTFSVolume::mountOf(ext4.mountPoint()).device));
}

TEST(NTFSWindowController, Preview)
{
    dialogtest::DialogBundle bundle;
    NTFSWindowController controller;
    // The notice is only rendered through savePreview under the name ntfs-notice; nothing is
    // asserted.
    dialogtest::savePreview(controller.window(), QStringLiteral("ntfs-notice"));
}

TEST(NTFSWindowController, TheCloseButtonReturnAndEscapeEachEndTheNoticesRun)
{
    dialogtest::DialogBundle bundle;
    // Three ways to answer the notice; each gets a fresh controller, so one answer's closed window
    // does not carry over into the next run.
    const std::function<void(NTFSWindowController &)> answers[] = {
        [](NTFSWindowController &notice) {
            notice.window()->standardWindowButton(TCImageWindow::CloseButton)->click();
        },
        [](NTFSWindowController &notice) { QTest::keyClick(notice.window(), Qt::Key_Return); },
        [](NTFSWindowController &notice) { QTest::keyClick(notice.window(), Qt::Key_Escape); },
    };
    for (const auto &answer : answers) {
        NTFSWindowController controller;
        TCImageWindow *window = controller.window();
        EXPECT_TRUE(window->standardWindowButton(TCImageWindow::MinimizeButton)->isHidden());
        EXPECT_TRUE(window->standardWindowButton(TCImageWindow::ZoomButton)->isHidden());
        EXPECT_FALSE(window->isResizable());
        // Queued as in the first test, so the answer runs inside runModal's loop.
        QTimer::singleShot(0, [&] { answer(controller); });
        controller.runModal(); // returns only once the answer has ended the loop
        EXPECT_FALSE(ApplicationModal::isRunningModal());
        EXPECT_FALSE(window->isVisible());
    }
}
