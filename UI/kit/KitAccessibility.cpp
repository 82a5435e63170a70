/*
 * Registers one accessibility factory with Qt. It builds kit interfaces for three drawn widget
 * classes and returns null for any other object, so Qt falls back to its own interface.
 * Installation runs from the application object's startup hook, and a flag keeps it to once.
 */
#include "KitAccessibility.h"

#include "AccessibleImageButton.h"
#include "AccessibleImageWindow.h"
#include "AccessibleTextButton.h"
#include "CustemImageButton.h"
#include "TCImageButton.h"
#include "TCImageWindow.h"

#include <QAccessible>
#include <QCoreApplication>

namespace {

// Each cast is tried in turn, and the first match decides the interface.
QAccessibleInterface *kitInterface(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<CustemImageButton *>(object))
        return new AccessibleTextButton(button);
    if (auto *button = qobject_cast<TCImageButton *>(object))
        return new AccessibleImageButton(button);
    if (auto *window = qobject_cast<TCImageWindow *>(object))
        return new AccessibleImageWindow(window);
    return nullptr;
}

} // namespace

namespace kitaccessibility {

void install()
{
    // A function-local flag: a second call, the startup hook's or any other, returns at once, so
    // the factory is never registered twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(kitInterface);
}

} // namespace kitaccessibility

namespace {

void installAtStart()
{
    kitaccessibility::install();
}

} // namespace

// As the application object is made, before any window exists, whichever program links the kit.
Q_COREAPP_STARTUP_FUNCTION(installAtStart)
