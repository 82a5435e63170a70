/*
 * Builds dialogs on a TCImageWindow. It sizes the window to its content plus the title bar, and
 * installs a content view filled with the theme's dialog colour. It adds images, text that cannot
 * be selected and flat underlined link buttons, each placed by its frame and shown at once. The
 * add helpers take a parent such as the widget makeContentView returns.
 */
#include "DialogLayout.h"

#include "WindowPaneBuilder.h"

#include "ImageLibrary.h"
#include "KitGeometry.h"
#include "TCImageWindow.h"
#include "Theme.h"
#include "VQHandButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

void DialogLayout::setContentHeight(TCImageWindow *window, int contentHeight)
{
    // The height given is the content's alone; the title bar's height, rounded to whole pixels, is
    // added on top, so 300 with a 28.4 bar gives 328.
    window->resize(window->width(), contentHeight + qRound(window->titleBarHeight()));
}

void DialogLayout::center(QWidget *window)
{
    WindowPaneBuilder::center(window);
}

QWidget *DialogLayout::makeContentView(TCImageWindow *window, int contentHeight)
{
    auto *content = new QWidget;
    // Without auto-fill the palette's window colour is never painted behind the children.
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, theme::dialogSurface());
    content->setPalette(palette);
    content->resize(window->width(), contentHeight);
    window->setContentView(content);
    return content;
}

QLabel *DialogLayout::addImage(QWidget *parent, const QRectF &frame, const QString &imageName)
{
    QLabel *image = WindowPaneBuilder::makeImage(parent, frame, imageName);
    image->show();
    return image;
}

QLabel *DialogLayout::addText(QWidget *parent, const QRectF &frame, const QString &text, const QFont &font,
                              const QColor &color, Qt::Alignment alignment)
{
    QLabel *label = WindowPaneBuilder::makeLabel(parent, frame, text, font, color, alignment, true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->show();
    return label;
}

VQHandButton *DialogLayout::addLink(QWidget *parent, const QRectF &frame, const QString &text, Qt::Alignment alignment)
{
    auto *link = new VQHandButton(parent);
    link->setText(text);
    link->setFlat(true);
    QFont font = theme::helveticaLight(12);
    font.setUnderline(true);
    link->setFont(font);
    // Any horizontal-centre bit gives centred text; every other alignment, right included, falls
    // back to left.
    const QString align = alignment & Qt::AlignHCenter ? QStringLiteral("center") : QStringLiteral("left");
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; "
                                       "text-align: %2; padding: 0; }")
                            .arg(theme::dialogLinkText().name(), align));
    kit::setBottomLeftFrame(link, frame);
    link->show();
    return link;
}
