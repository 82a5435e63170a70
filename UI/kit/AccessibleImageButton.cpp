/*
 * Accessibility interface for a TCImageButton. It reports the button as a push button, or as a
 * menu button when opensMenu() returns a menu, and that menu is then its only child. The name
 * falls back from the accessible name, to the caption without mnemonic ampersands, to the tool
 * tip. The press and show-menu actions click the button later, through a queued call guarded by a
 * QPointer.
 */
#include "AccessibleImageButton.h"

#include "TCImageButton.h"

#include <QMenu>
#include <QPointer>

AccessibleImageButton::AccessibleImageButton(TCImageButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

TCImageButton *AccessibleImageButton::button() const
{
    // widget() is the TCImageButton passed to the constructor, so the static cast holds.
    return static_cast<TCImageButton *>(widget());
}

QAccessible::Role AccessibleImageButton::role() const
{
    return button()->opensMenu() ? QAccessible::ButtonMenu : QAccessible::Button;
}

QString AccessibleImageButton::text(QAccessible::Text type) const
{
    if (type == QAccessible::Name && button()->accessibleName().isEmpty()) {
        // A picture says nothing to a screen reader: the text, or failing that the tip, names it.
        QString text = button()->text();
        // "&Open" is spoken as "Open", because the ampersand only marks the mnemonic.
        text.remove(QLatin1Char('&'));
        return text.isEmpty() ? button()->toolTip() : text;
    }
    if (type == QAccessible::Description && button()->accessibleDescription().isEmpty() &&
        button()->accessibleName().isEmpty() && button()->text().isEmpty())
        return QString(); // the tip is the name already
    return QAccessibleWidget::text(type);
}

QAccessible::State AccessibleImageButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    state.defaultButton = button()->isDefault();
    state.hasPopup = button()->opensMenu() != nullptr;
    return state;
}

int AccessibleImageButton::childCount() const
{
    return button()->opensMenu() ? 1 : 0;
}

QAccessibleInterface *AccessibleImageButton::child(int index) const
{
    QMenu *menu = button()->opensMenu();
    // Index 0 gives the menu's interface; any other index, or a button without a menu, gives null.
    return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
}

int AccessibleImageButton::indexOfChild(const QAccessibleInterface *child) const
{
    QMenu *menu = button()->opensMenu();
    // Anything other than this button's current menu, null included, gets -1.
    return child && menu && child->object() == menu ? 0 : -1;
}

QStringList AccessibleImageButton::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    // A disabled button offers neither action, and the one it offers goes ahead of the inherited
    // names.
    if (button()->isEnabled())
        names.prepend(button()->opensMenu() ? showMenuAction() : pressAction());
    return names;
}

void AccessibleImageButton::doAction(const QString &actionName)
{
    // A hidden or disabled button ignores every action, the inherited ones too.
    if (!button()->isEnabled() || !button()->isVisible())
        return;
    if (actionName == pressAction() || actionName == showMenuAction()) {
        // After the answer: a press that opens a modal window (or a menu) would hold the screen
        // reader's request, and the screen reader with it, for as long as that stays open.
        QPointer<TCImageButton> pressed = button();
        QMetaObject::invokeMethod(
            pressed,
            [pressed] {
                // Checked again on delivery, because the button may have been deleted, disabled or
                // hidden by then.
                if (pressed && pressed->isEnabled() && pressed->isVisible())
                    pressed->click();
            },
            Qt::QueuedConnection);
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleImageButton::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction() || actionName == showMenuAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
