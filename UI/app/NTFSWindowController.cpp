/*
 * Builds and runs the notice shown when items sit on an NTFS volume: a fixed 475 by 170 dialog
 * with a title bar, an icon, a headline, an explanation that depends on whether the volume is
 * read-only, a link to a support page and one YES button. The window and its widgets are made
 * lazily on the first call to window(), so setVolumeReadOnly may come before or after that.
 * runModal shows the window and blocks in an application-modal loop until YES, Return, Escape or
 * the close button reaches okButtonAction, which stops the loop and closes the window.
 */
#include "NTFSWindowController.h"

#include "ApplicationModal.h"
#include "CustemImageButton.h"
#include "DialogLayout.h"
#include "TCImageWindow.h"
#include "TCWindowButton.h"
#include "Theme.h"
#include "TitleBarDressing.h"
#include "VQHandButton.h"
#include "platform/Workspace.h"

#include <QLabel>

namespace {

constexpr int kWidth = 475;
constexpr int kContentHeight = 170;

} // namespace

NTFSWindowController::NTFSWindowController(QObject *parent) : QObject(parent) {}

NTFSWindowController::~NTFSWindowController() = default;

QString NTFSWindowController::supportTeamLinkAddress()
{
    return QStringLiteral("https://www.ostrivan.example/ntfs-eraser/");
}

TCImageWindow *NTFSWindowController::window()
{
    // Built once and reused afterwards, so the labels and buttons made in windowDidLoad exist only
    // after the first call.
    if (!m_aWindow) {
        m_aWindow = std::make_unique<TCImageWindow>(QSize(kWidth, kContentHeight));
        windowDidLoad();
    }
    return m_aWindow.get();
}

void NTFSWindowController::windowDidLoad()
{
    TCImageWindow *window = m_aWindow.get();
    window->setTitleBarHeight(theme::kNoticeTitleBarHeight);
    DialogLayout::setContentHeight(window, kContentHeight);
    DialogLayout::center(window);

    TitleBarDressing::addImage(window, QRectF(0, 0, kWidth, 38), QStringLiteral("bg_title_bar"));
    TitleBarDressing::addImage(window, QRectF(0, 0, kWidth, 1), theme::kTitleBarLineImage);
    m_titleLabel = TitleBarDressing::addTitle(window, QRectF(10, 12, 470, 17), QStringLiteral("Ostrivan Nullwell"),
                                              theme::noticeTitleColor());
    // Must run before the YES button is set up below, since buildContent is where m_yesButton is
    // created.
    buildContent();

    m_yesButton->setButtonEnabled(true);
    m_yesButton->setTextWithName(QStringLiteral("YES"), theme::helveticaLight(13), 0, QStringLiteral("add"));
    m_yesButton->setDelegate(this);
    m_yesButton->setButtonAction([this] { okButtonAction(); });
    // Return and Escape both answer YES, because the notice offers no other choice.
    m_yesButton->setKeyEquivalents(CustemImageButton::ReturnKey | CustemImageButton::EscapeKey);
    // The close button answers the notice as YES does: the adding that opened it goes on.
    if (TCWindowButton *close = window->standardWindowButton(TCImageWindow::CloseButton))
        close->setAction([this] { okButtonAction(); });
    window->makeDialogChrome();
}

void NTFSWindowController::buildContent()
{
    QWidget *content = DialogLayout::makeContentView(m_aWindow.get(), kContentHeight);

    DialogLayout::addImage(content, QRectF(28, 86, 56, 56), theme::kNoticeImage);
    DialogLayout::addText(content, QRectF(104, 104, 345, 40),
                          QStringLiteral("Items on NTFS volumes can't be erased here."),
                          theme::helveticaLight(15), theme::dialogBodyText());
    // Kept so that setVolumeReadOnly can replace the text after the window has been built.
    m_explanationLabel = DialogLayout::addText(content, QRectF(104, 66, 345, 38), explanationText(),
                                               theme::helveticaLight(12), theme::dialogSecondaryText());

    m_linkButton = DialogLayout::addLink(content, QRectF(104, 44, 240, 20),
                                         QStringLiteral("Learn more about erasing NTFS files"));
    connect(m_linkButton, &QAbstractButton::clicked, this, [this] { supportTeamLinkAction(); });

    // Right-aligned with a 20-point margin: 475 - 20 - 90 puts its left edge at 365.
    m_yesButton = new CustemImageButton(QRectF(kWidth - 20 - 90, 14, 90, 30), content);
    m_yesButton->show();
}

QString NTFSWindowController::explanationText() const
{
    return m_readOnly ? QStringLiteral("This volume is read-only on this computer. Our NTFS eraser can "
                                       "erase files on it for good.")
                      : QStringLiteral("Our NTFS eraser can erase files on this volume for good.");
}

void NTFSWindowController::setVolumeReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Before the window exists only the flag is stored, and buildContent reads it through
    // explanationText when it makes the label.
    if (m_explanationLabel)
        m_explanationLabel->setText(explanationText());
}

void NTFSWindowController::showWindow()
{
    window()->show();
    window()->raise();
}

void NTFSWindowController::runModal()
{
    showWindow();
    ApplicationModal::runModalForWindow(window());
}

void NTFSWindowController::okButtonAction()
{
    // Stopping the modal loop lets runModal return; the window is closed only if it was ever
    // built.
    ApplicationModal::stopModal();
    if (m_aWindow)
        m_aWindow->close();
}

void NTFSWindowController::supportTeamLinkAction()
{
    Workspace::sharedWorkspace().openURL(supportTeamLinkAddress());
}
