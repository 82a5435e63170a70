#include "AccessibleTextButton.h"

#include "CustemImageButton.h"

#include <QPointer>

AccessibleTextButton::AccessibleTextButton(CustemImageButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

CustemImageButton *AccessibleTextButton::button() const
{
    return static_cast<CustemImageButton *>(widget());
}

QString AccessibleTextButton::text(QAccessible::Text type) const
{
    if (type == QAccessible::Name && button()->accessibleName().isEmpty())
        return button()->titleStr();
    return QAccessibleWidget::text(type);
}

QAccessible::State AccessibleTextButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The widget stays enabled for Qt so that it can swallow presses; the button's own flags say
    // whether it acts.
    if (!button()->takesClicks()) {
        state.disabled = true;
        state.focusable = false;
    }
    state.pressed = button()->isTracking();
    state.defaultButton = button()->keyEquivalents() & CustemImageButton::ReturnKey;
    return state;
}

QStringList AccessibleTextButton::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (button()->takesClicks())
        names.prepend(pressAction());
    return names;
}

void AccessibleTextButton::doAction(const QString &actionName)
{
    if (actionName == pressAction()) {
        // After the answer: a press that opens a modal window would hold the screen reader's
        // request, and the screen reader with it, for as long as the window stays open.
        QPointer<CustemImageButton> pressed = button();
        QMetaObject::invokeMethod(
            pressed,
            [pressed] {
                if (pressed)
                    pressed->performClick();
            },
            Qt::QueuedConnection);
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleTextButton::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
