/*
 * Creates the application's menu actions, builds the title-bar menu on demand, shows the main
 * window at launch and carries out the menu's commands. awakeFromNib, run from the constructor,
 * makes each action through addItem, which connects it to a member function and records it in
 * m_items. When runRootWindow first makes the main window, installMenuButton puts the menu button
 * in its title bar and adds m_items to the window, so the shortcuts work before the menu exists.
 * Link items either look up an address by key through VQLinkUrl or open a fixed page.
 */
#include "VQAppDelegate.h"

#include "KitGeometry.h"
#include "MainWindowController.h"
#include "TCImageButton.h"
#include "TCImageWindow.h"
#include "Theme.h"
#include "VQAboutWindowController.h"
#include "VQCheckUpdateWindowController.h"
#include "VQLinkUrl.h"
#include "WindowPaneBuilder.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>

// Opened directly by the Tools items, without a key lookup.
const QString VQAppDelegate::kHardDriveEraserPage = QStringLiteral("https://www.ostrivan.example/drive-eraser/");
const QString VQAppDelegate::kDataRecoveryPage = QStringLiteral("https://www.ostrivan.example/data-recovery/");
const QString VQAppDelegate::kLaunchpostPage = QStringLiteral("https://www.ostrivan.example/launchpost/");

namespace {
// The notification observed in applicationDidFinishLaunching; like aboutToQuit, it leads to
// applicationWillTerminate.
const QString kAppWillTerminate = QStringLiteral("appWillTerminate");
}

VQAppDelegate::VQAppDelegate(QObject *parent)
    : QObject(parent)
{
    // The actions therefore exist before the main window takes them for their shortcuts.
    awakeFromNib();
}

VQAppDelegate::~VQAppDelegate()
{
    // Removed here as well, since the observer's handler captures this.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The button lives in the main window's title bar, which goes with the window.
}

QAction *VQAppDelegate::addItem(const QString &title, void (VQAppDelegate::*action)(), const QKeySequence &shortcut)
{
    // Parented to the delegate, so each action lives as long as the delegate; the menu only refers
    // to it.
    auto *item = new QAction(title, this);
    item->setShortcut(shortcut);
    // The shortcut fires while any window of the application that holds the action is active, not
    // only when a particular widget has focus.
    item->setShortcutContext(Qt::ApplicationShortcut);
    // The pointer to member lets one helper wire every item; the lambda calls it on this.
    connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    m_items.append(item);
    return item;
}

void VQAppDelegate::awakeFromNib()
{
    m_about = addItem(tr("About Ostrivan Nullwell"), &VQAppDelegate::aboutAction);
    m_checkUpdate = addItem(tr("Check for Updates..."), &VQAppDelegate::checkUpdateAction, QKeySequence(Qt::CTRL | Qt::Key_U));
    m_onlineHelp = addItem(tr("Online Help"), &VQAppDelegate::onlineHelp, QKeySequence(Qt::Key_F1));
    m_userGuide = addItem(tr("User Guide"), &VQAppDelegate::userGuideMenuAction);
    m_supportCenter = addItem(tr("Support Center"), &VQAppDelegate::supportCenterAction);
    m_Translate = addItem(tr("Help Translate"), &VQAppDelegate::helpTranslate);
    m_hardDriveEraser = addItem(tr("Drive Eraser"), &VQAppDelegate::hardDriveEraserMenuItemAction);
    // Not made through addItem, so the separator stays out of m_items and has no action.
    m_line = new QAction(this);
    m_line->setSeparator(true);
    m_tools_1 = addItem(QStringLiteral("Tidyhold"), &VQAppDelegate::dataRecoveryMenuItemAction);
    m_tools_2 = addItem(QStringLiteral("Launchpost"), &VQAppDelegate::launchpostMenuItemAction);
    m_exit = addItem(tr("Quit Ostrivan Nullwell"), &VQAppDelegate::quitAction, QKeySequence(Qt::CTRL | Qt::Key_Q));
    // With the separator hidden, the first Tools item and the two after it appear without a line
    // between them.
    m_line->setVisible(false);
}

QMenu *VQAppDelegate::applicationMenu()
{
    // Built once; every later call returns the same menu.
    if (m_menu)
        return m_menu.get();
    // The menu has no parent widget: the unique_ptr owns it, and the submenus made by addMenu are
    // its children.
    m_menu = std::make_unique<QMenu>();
    m_menu->addActions({m_about, m_checkUpdate});
    m_menu->addSeparator();
    QMenu *help = m_menu->addMenu(tr("Help"));
    help->addActions({m_onlineHelp, m_userGuide, m_supportCenter, m_Translate});
    QMenu *tools = m_menu->addMenu(tr("Tools"));
    tools->addActions({m_hardDriveEraser, m_line, m_tools_1, m_tools_2});
    m_menu->addSeparator();
    m_menu->addAction(m_exit);
    return m_menu.get();
}

QList<QAction *> VQAppDelegate::allMenuActions()
{
    QList<QAction *> actions;
    // A std::function lets the lambda call itself for submenus, depth first: the submenu's own
    // action, then its items. The menu gives 15 actions: About, Check for Updates, a separator,
    // Help, its four items, Tools, its four items, a separator, Quit.
    const std::function<void(QMenu *)> collect = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            actions.append(action);
            if (action->menu())
                collect(action->menu());
        }
    };
    collect(applicationMenu());
    return actions;
}

void VQAppDelegate::applicationDidFinishLaunching()
{
    // Listens for the terminate notification here, and below for aboutToQuit; UniqueConnection
    // keeps a second call from connecting aboutToQuit twice.
    NotificationCenter::defaultCenter().addObserver(
        this, kAppWillTerminate, [this](const Notification &) { applicationWillTerminate(); }, nullptr);
    // qobject_cast gives null for a plain QCoreApplication, which is then not connected.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Quitting through the application hides the main window as it goes.
        connect(app, &QCoreApplication::aboutToQuit, this, &VQAppDelegate::applicationWillTerminate,
                Qt::UniqueConnection);
    }
    runRootWindow();
}

void VQAppDelegate::runRootWindow()
{
    // The first call makes, configures and shows the window; every call after that only centres it
    // again and raises it.
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<MainWindowController>();
        // Its panes are laid out for one size: the desktop may neither stretch nor maximise it.
        m_mainWindow->window()->setResizable(false);
        // Installed before the first show, so the button and the shortcuts are there from the
        // first picture.
        installMenuButton();
        // Centred before it is first shown as well: a window moved once it is on the screen is
        // shown where the desktop first put it and then jumps, and the display server copies its
        // pixels across before the first picture.
        WindowPaneBuilder::center(m_mainWindow->window());
        m_mainWindow->showWindow();
    }
    // Centred on every call, so an open window comes back to the middle of the screen;
    // bringForward leaves it where it is.
    WindowPaneBuilder::center(m_mainWindow->window());
    m_mainWindow->window()->raise();
    m_mainWindow->window()->activateWindow();
}

void VQAppDelegate::bringForward()
{
    if (!m_mainWindow)
        return;
    QWidget *window = m_mainWindow->window();
    // Clears only the minimised flag and keeps the other window states; the position is left as it
    // was.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    platform::log(QStringLiteral("The window was brought forward for another start."));
}

void VQAppDelegate::installMenuButton()
{
    TCImageWindow *window = m_mainWindow->window();
    QWidget *titleBar = window->titleBarView();
    // A child of the title bar, so it goes when the title bar does, and m_menuButton then reads
    // null.
    m_menuButton = new TCImageButton(titleBar);
    m_menuButton->setImageFromFileNormalName(theme::kMainMenuImage, theme::kMainMenuHoverImage,
                                             theme::kMainMenuHoverImage, theme::kMainMenuImage);
    // The 16-pixel button spans from kContentWidth - 26 to kContentWidth - 10, which leaves 10
    // pixels to the window's right end.
    kit::setBottomLeftFrame(m_menuButton, QRectF(MainWindowController::kContentWidth - 26, 3, 16, 16));
    m_menuButton->setToolTip(tr("Menu"));
    m_menuButton->show();
    m_menuButton->raise();
    // The lambda checks a QPointer copy, so a click that arrives after the button is gone does
    // nothing.
    QPointer<TCImageButton> button = m_menuButton;
    connect(m_menuButton, &QPushButton::clicked, this, [this, button] {
        if (!button)
            return;
        // The menu is built on the first click and handed to the button before it pops up.
        QMenu *menu = applicationMenu();
        button->setOpensMenu(menu);
        menu->popup(menuPosition(menu, button));
    });
    // The shortcuts work while the main window is active, the menu closed or never built.
    window->addActions(m_items);
}

QPoint VQAppDelegate::menuPosition(QMenu *menu, const QWidget *button)
{
    // The button sits at the window's right end: the menu hangs below it, right edges aligned,
    // so that it opens over the window and not past it; on a screen's edge it stays on the screen.
    const QSize size = menu->sizeHint();
    // With a 16x16 button at global (900, 100) and a 200x300 menu: (900 + 16 - 200, 100 + 16) =
    // (716, 116).
    QPoint at = button->mapToGlobal(QPoint(button->width() - size.width(), button->height()));
    if (const QScreen *screen = button->screen()) {
        const QRect room = screen->availableGeometry();
        // Keeps x between the screen's left edge and the last x at which the menu still fits; for
        // a room of 0..1919 and a menu 200 wide the bound is 1720. On a screen narrower than the
        // menu, the left edge wins.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() + 1 - size.width())));
        // When the menu does not fit below the button, it opens above it with its bottom at the
        // button's top, but never higher than the screen's top.
        if (at.y() + size.height() > room.bottom() + 1)
            at.setY(qMax(room.top(), button->mapToGlobal(QPoint(0, 0)).y() - size.height()));
    }
    return at;
}

void VQAppDelegate::applicationWillTerminate()
{
    // Removing the observer first means a second call, from the notification and then from
    // aboutToQuit, only hides the window again.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_mainWindow && m_mainWindow->window())
        m_mainWindow->window()->hide();
}

bool VQAppDelegate::validateMenuItem(const QAction *item) const
{
    Q_UNUSED(item);
    // Every item is reported as enabled.
    return true;
}

void VQAppDelegate::aboutAction()
{
    // A new controller on the stack for each showing; it is destroyed once runModal returns.
    VQAboutWindowController about;
    about.runModal();
    // The main window is made active again once the modal dialog has closed.
    if (m_mainWindow && m_mainWindow->window())
        m_mainWindow->window()->activateWindow();
}

void VQAppDelegate::checkUpdateAction()
{
    // Made once and kept for later checks, unlike the About controller.
    if (!m_checkUpdateWindow)
        m_checkUpdateWindow = std::make_unique<VQCheckUpdateWindowController>();
    m_checkUpdateWindow->runModal();
    if (m_mainWindow && m_mainWindow->window())
        m_mainWindow->window()->activateWindow();
}

void VQAppDelegate::openLink(const QString &key)
{
    const QString address = VQLinkUrl::GetUrl(key);
    // No address stored for the key: there is nothing to open.
    if (address.isEmpty())
        return;
    Workspace::sharedWorkspace().openURL(address);
}

void VQAppDelegate::helpTranslate()
{
    openLink(QStringLiteral("Translate"));
}

void VQAppDelegate::userGuideMenuAction()
{
    openLink(QStringLiteral("UserGuide"));
}

void VQAppDelegate::supportCenterAction()
{
    openLink(QStringLiteral("SupportTeam"));
}

void VQAppDelegate::onlineHelp()
{
    openLink(QStringLiteral("OnlineHelp"));
}

void VQAppDelegate::hardDriveEraserMenuItemAction()
{
    Workspace::sharedWorkspace().openURL(kHardDriveEraserPage);
}

void VQAppDelegate::dataRecoveryMenuItemAction()
{
    Workspace::sharedWorkspace().openURL(kDataRecoveryPage);
}

void VQAppDelegate::launchpostMenuItemAction()
{
    Workspace::sharedWorkspace().openURL(kLaunchpostPage);
}

void VQAppDelegate::quitAction()
{
    // quit emits aboutToQuit, which runs applicationWillTerminate and hides the main window.
    QCoreApplication::quit();
}
