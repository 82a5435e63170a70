#pragma once

#include <QAbstractButton>

// Stands over a control that a cell draws (an icon in a list row) and makes it one the keyboard
// and a screen reader can reach: Tab stops on it, a ring shows it, Space or Return press it, and it
// is announced as a push button by its name. It draws nothing else and lets every mouse event
// through to the view below, whose own click handling stays as it is.
class OverlayButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OverlayButton(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
