#pragma once

#include <Qt>

class QAbstractScrollArea;

// The ring inside a list's edge that says the keyboard is in it (its stored row says which row).
// It shows from the moment Tab brings the keyboard to the list, or a key is pressed in it, until
// the keyboard leaves it or it is clicked: a list clicked or given the keyboard with its window
// draws no ring the person did not ask for. The list forwards its events and repaints its
// viewport when shows() changes.
class ListFocusRing
{
public:
    void focusIn(Qt::FocusReason reason);
    void focusOut(Qt::FocusReason reason);
    void keyPressed() { m_keyboard = true; }
    void clicked() { m_keyboard = false; }
    bool shows(const QAbstractScrollArea *view) const;
    // Paints on the view's viewport, in its paint event.
    void paint(QAbstractScrollArea *view) const;

private:
    bool m_keyboard = false;
};
