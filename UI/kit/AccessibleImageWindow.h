#pragma once

#include <QAccessibleWidget>

class TCImageWindow;

// How a screen reader sees a window with a drawn title bar: a frame named by its title, or a
// dialog when it is one (a modal window, or one with a dialog's chrome).
class AccessibleImageWindow : public QAccessibleWidget
{
public:
    explicit AccessibleImageWindow(TCImageWindow *window);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    TCImageWindow *imageWindow() const;
};
