/*
 * Configures the notice that the running system's drive cannot be wiped: the base class builds the
 * window from the width, image and message, then windowDidLoad wires the close button and OK to
 * the same shutdown.
 */
#include "SystemEraserWindowController.h"

#include "Theme.h"

SystemEraserWindowController::SystemEraserWindowController(QObject *parent)
    : ModalNoticeWindowController(
          Look{theme::kSystemEraserNoticeWidth, QString::fromLatin1(theme::kConfirmImage),
               tr("The drive the system is running from cannot be wiped. You can wipe its free disk space "
                  "instead.")},
          parent)
{
    windowDidLoad();
}

void SystemEraserWindowController::windowDidLoad()
{
    setCloseAction([this] { closeWindow(); });
    dressTitleBar(theme::kDialogTitleBarImage, theme::dialogGreyTitleColor());
    setUpOkButton(theme::kDialogButtonFontSize, [this] { okButtonAction(); });
}

void SystemEraserWindowController::okButtonAction()
{
    closeWindow();
}

void SystemEraserWindowController::closeWindow()
{
    // OK and the title bar's close button both end here, so the modal loop always stops before the
    // window closes.
    stopModalAndClose();
}
