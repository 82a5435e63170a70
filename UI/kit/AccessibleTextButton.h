#pragma once

#include <QAccessibleWidget>

class CustemImageButton;

// How a screen reader sees a drawn text button (and its teal twin): a push button named by its
// caption, disabled while it takes no clicks, the default button when Return presses it, and with
// a press action that clicks it as the mouse would.
class AccessibleTextButton : public QAccessibleWidget
{
public:
    explicit AccessibleTextButton(CustemImageButton *button);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    CustemImageButton *button() const;
};
