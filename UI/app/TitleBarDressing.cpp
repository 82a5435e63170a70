/*
 * Adds a picture or a centred title label to a window's title bar through WindowPaneBuilder and
 * shows each at once. Both return null when the window or its title bar is missing, and a title
 * also names a window that has no name yet.
 */
#include "TitleBarDressing.h"

#include "TCImageWindow.h"
#include "Theme.h"
#include "WindowPaneBuilder.h"

#include <QLabel>

QLabel *TitleBarDressing::addImage(TCImageWindow *window, const QRectF &frame, const QString &imageName)
{
    if (!window || !window->titleBarView())
        return nullptr;
    QLabel *image = WindowPaneBuilder::makeImage(window->titleBarView(), frame, imageName);
    image->show();
    return image;
}

QLabel *TitleBarDressing::addTitle(TCImageWindow *window, const QRectF &frame, const QString &text,
                                   const QColor &color)
{
    if (!window || !window->titleBarView())
        return nullptr;
    QLabel *title = WindowPaneBuilder::makeLabel(window->titleBarView(), frame, text, theme::helveticaLight(14),
                                                 color, Qt::AlignCenter);
    // Mouse events go through the label to the title bar beneath it instead of stopping at the
    // label.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->show();
    // The drawn title is the window's name too: for the desktop's window list and screen readers.
    if (window->windowTitle().isEmpty())
        window->setWindowTitle(text);
    return title;
}
