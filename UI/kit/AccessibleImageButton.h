#pragma once

#include <QAccessibleWidget>

class TCImageButton;

// How a screen reader sees a picture button: a push button named by its purpose (its accessible
// name, else its text, else its tool tip), with a press action; a button that opens a menu has
// the menu as its child, so the menu is in the tree where the button is.
class AccessibleImageButton : public QAccessibleWidget
{
public:
    explicit AccessibleImageButton(TCImageButton *button);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    TCImageButton *button() const;
};
