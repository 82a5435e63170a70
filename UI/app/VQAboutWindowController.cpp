#include "VQAboutWindowController.h"

#include "ApplicationModal.h"
#include "DialogLayout.h"
#include "TCImageWindow.h"
#include "TCWindowButton.h"
#include "Theme.h"
#include "TitleBarDressing.h"
#include "VQHandButton.h"
#include "VQPublicUtilities.h"
#include "base/Version.h"

#include <QLabel>

namespace {

// Also sets the horizontal layout: text rows keep 20 on each side, the link 100, and the logo is
// centred, for example (400 - 72) / 2 = 164.
constexpr int kWidth = 400;
constexpr int kContentHeight = 236;

QString productName()
{
    const QString name = VQPublicUtilities::getProductName();
    // An empty product name from the utilities falls back to the fixed name, so the title and the
    // window name are never blank.
    return name.isEmpty() ? QStringLiteral("Ostrivan Nullwell") : name;
}

} // namespace

VQAboutWindowController::VQAboutWindowController(QObject *parent) : FadingDialogController(parent) {}

VQAboutWindowController::~VQAboutWindowController() = default;

QSize VQAboutWindowController::contentSize() const
{
    return QSize(kWidth, kContentHeight);
}

QString VQAboutWindowController::versionText()
{
    // QLatin1String reads base::kVersion as Latin-1 text for arg.
    return QStringLiteral("Version %1").arg(QLatin1String(base::kVersion));
}

void VQAboutWindowController::windowDidLoad()
{
    TCImageWindow *window = m_aWindow.get();
    m_titleBarView = window->titleBarView();
    window->setMovableByWindowBackground(true);
    // The same kContentHeight goes to contentSize and makeContentView, so the window and its
    // content view agree on the height.
    DialogLayout::setContentHeight(window, kContentHeight);
    TitleBarDressing::addImage(window, QRectF(0, 0, kWidth, 22), QStringLiteral("bg_title_bar"));
    // The title bar shows no title; the window still has a name for the desktop and screen readers.
    window->setWindowTitle(QStringLiteral("About %1").arg(productName()));
    // Wired only when the window has a close button; closeWindow ends the modal loop through
    // stopModalAndClose.
    if (TCWindowButton *close = window->standardWindowButton(TCImageWindow::CloseButton))
        close->setAction([this] { closeWindow(); });

    QWidget *content = DialogLayout::makeContentView(window, kContentHeight);
    m_titleImage = DialogLayout::addImage(content, QRectF((kWidth - 72) / 2.0, 142, 72, 72), theme::kAboutLogoImage);
    m_titleLabel = DialogLayout::addText(content, QRectF(20, 106, kWidth - 40, 28), productName(),
                                         theme::helveticaLight(20), theme::dialogBodyText(), Qt::AlignCenter);
    m_versionLabel = DialogLayout::addText(content, QRectF(20, 84, kWidth - 40, 18), versionText(),
                                           theme::helveticaLight(12), theme::dialogSecondaryText(), Qt::AlignCenter);
    m_aboutlink = DialogLayout::addLink(content, QRectF(100, 52, kWidth - 200, 20),
                                        QStringLiteral("Visit the Ostrivan Nullwell website"), Qt::AlignHCenter);
    // The link's click goes to linkButtonAction, which opens the address stored under "AboutURL".
    connect(m_aboutlink, &QAbstractButton::clicked, this, [this] { linkButtonAction(); });
    DialogLayout::addText(content, QRectF(20, 16, kWidth - 40, 18),
                          QStringLiteral("Copyright \u00A9 Ostrivan. All rights reserved."), theme::helveticaLight(11),
                          theme::dialogSecondaryText(), Qt::AlignCenter);
    // Escape closes it as its close button does.
    window->makeDialogChrome();
}

void VQAboutWindowController::runModal()
{
    // The window has to be loaded before it can be centred and run; runModalForWindow returns only
    // after the modal loop has ended.
    TCImageWindow *window = loadWindow();
    DialogLayout::center(window);
    ApplicationModal::runModalForWindow(window);
}

void VQAboutWindowController::closeWindow()
{
    stopModalAndClose();
}

void VQAboutWindowController::linkButtonAction()
{
    openLink(QStringLiteral("AboutURL"));
}
