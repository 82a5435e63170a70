/*
 * A title-bar button whose picture follows its window's key state, its enabled state, its group's
 * rollover state, keyboard focus and presses. Buttons naming the same group identifier share one
 * group object. The group's rollover notification makes every button of that group choose its
 * picture again. The pointer is not tracked on the button itself: an event filter on the host
 * window's native surface compares each mouse position with a tracking rectangle a few pixels
 * larger than the button, and reports enter and exit to the group. windowChanged must run again
 * whenever the parent changes, and watchWindowHandle again whenever the window is shown or its
 * native id changes, because the surface may not exist before then.
 */
#include "TCWindowButton.h"

#include "ButtonKeys.h"
#include "FocusRing.h"
#include "TCWindowButtonGroup.h"
#include "TCWindowNotifications.h"
#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {
// The pointer counts as over a window button a little before it reaches the drawn disc.
constexpr int kTrackingOutset = 4;
} // namespace

TCWindowButton::TCWindowButton(const QSize &size, const QString &groupIdentifier, QWidget *parent)
    : QAbstractButton(parent)
    , m_groupIdentifier(groupIdentifier)
{
    resize(size);
    setText(QString());
    // From the keyboard only, like every button of the kit: a click leaves no ring behind.
    setFocusPolicy(Qt::TabFocus);
    // Set here as well as in resizeEvent, so the area matches the given size even before any
    // resize event is delivered.
    updateTrackingAreas();
    // The group is passed as the sender, so only rollover updates from this button's own group
    // redraw it.
    NotificationCenter::defaultCenter().addObserver(
        this, TCWindowButtonGroup::DidUpdateRolloverStateNotification,
        [this](const Notification &) { updateRollOverImage(); }, group());
    // With no action set, a click does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    // With a parent given, the window is hooked at once; without one, hostWindow is null and
    // nothing is hooked until a ParentChange event arrives.
    windowChanged();
}

TCWindowButton::~TCWindowButton()
{
    // Both watched objects are held in QPointers, so a window or surface that is already gone is
    // skipped.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
}

TCWindowButtonGroup *TCWindowButton::group() const
{
    // Looked up by identifier on each call rather than stored.
    return TCWindowButtonGroup::groupWithIdentifier(m_groupIdentifier);
}

void TCWindowButton::updateTrackingAreas()
{
    // A 14×14 button gives QRect(-4, -4, 22, 22): the pointer counts as over it 4 pixels before it
    // reaches any edge.
    m_mouseTrackingArea = rect().adjusted(-kTrackingOutset, -kTrackingOutset, kTrackingOutset, kTrackingOutset);
}

void TCWindowButton::mouseEntered()
{
    // The group is told before the picture is chosen, because updateRollOverImage asks the group
    // whether rollover shows.
    m_pointerInside = true;
    group()->didCaptureMousePointer();
    updateRollOverImage();
}

void TCWindowButton::mouseExited()
{
    m_pointerInside = false;
    group()->didReleaseMousePointer();
    updateRollOverImage();
}

bool TCWindowButton::isKeyWindow() const
{
    const QWidget *window = hostWindow();
    return window && window->isActiveWindow();
}

QWidget *TCWindowButton::hostWindow() const
{
    // A button without a parent would be its own window(), and it would then filter its own
    // events; it is treated as having no window instead.
    return parentWidget() ? window() : nullptr;
}

void TCWindowButton::updateActiveImage()
{
    // With no host window, isKeyWindow is false, so the not-key picture is used.
    setImage(look(isKeyWindow() ? Active : ActiveNotKey));
}

void TCWindowButton::updateImage()
{
    if (isEnabled())
        updateActiveImage();
    else
        setImage(look(Inactive));
}

void TCWindowButton::updateRollOverImage()
{
    // Rollover needs both the group's consent and an enabled button; otherwise updateImage picks
    // Inactive, Active or ActiveNotKey.
    if (group()->shouldDisplayRollOver() && isEnabled())
        setImage(look(Rollover));
    else
        updateImage();
}

const QPixmap &TCWindowButton::look(Look which) const
{
    // The cache is mutable, so this const accessor can fill it on first use.
    std::optional<QPixmap> &image = m_looks[size_t(which)];
    if (!image) {
        // Nothing to draw it with yet: shown as nothing, and drawn once a source is given.
        static const QPixmap none;
        if (!m_lookSource)
            return none;
        image = m_lookSource(which);
    }
    return *image;
}

void TCWindowButton::setLook(Look which, const QPixmap &image)
{
    m_looks[size_t(which)] = image;
}

void TCWindowButton::setImage(const QPixmap &image)
{
    // The new picture is only stored; it reaches the screen on the next paint, which update
    // schedules.
    m_displayedImage = image;
    update();
}

void TCWindowButton::paintEvent(QPaintEvent *)
{
    const QPixmap *image = &m_displayedImage;
    // Order of choice: pressed, then rollover while focused and enabled, then the stored picture.
    // A null look falls through to the next choice.
    if (isDown() && !look(Pressed).isNull())
        image = &look(Pressed);
    else if (hasFocus() && isEnabled() && !look(Rollover).isNull())
        image = &look(Rollover); // the keyboard on it shows what it does, as the pointer would
    QPainter painter(this);
    if (!image->isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled to the whole button rectangle, whatever its own size.
        painter.drawPixmap(QRectF(rect()), *image, QRectF(image->rect()));
    }
    // The radius is half the shorter side, so a 14×14 button gets a ring of radius 7, a full
    // circle.
    if (hasFocus())
        focusring::paint(painter, QRectF(rect()), qMin(width(), height()) / 2.0);
}

void TCWindowButton::keyPressEvent(QKeyEvent *event)
{
    if (buttonkeys::pressForReturn(this, event))
        return;
    QAbstractButton::keyPressEvent(event);
}

void TCWindowButton::resizeEvent(QResizeEvent *event)
{
    // The base class runs first, so rect() already has the new size when the area is recomputed.
    QAbstractButton::resizeEvent(event);
    updateTrackingAreas();
}

void TCWindowButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Only Active or Inactive is applied here; key state and rollover are reconsidered at the next
    // window or group event.
    if (event->type() == QEvent::EnabledChange)
        setImage(look(isEnabled() ? Active : Inactive));
}

bool TCWindowButton::event(QEvent *event)
{
    // The base class handles the event first, so after a ParentChange hostWindow already returns
    // the new window.
    const bool result = QAbstractButton::event(event);
    if (event->type() == QEvent::ParentChange)
        windowChanged();
    else if (event->type() == QEvent::Hide) // the button's own, or its window's, which hides it too
        windowLostPointer();
    return result;
}

void TCWindowButton::windowChanged()
{
    QWidget *window = hostWindow();
    // An unchanged window returns early, so observers and filters are never added twice.
    if (window == m_window)
        return;
    auto &center = NotificationCenter::defaultCenter();
    if (m_window) {
        center.removeObserver(this, windownotifications::WillEnterFullScreen);
        center.removeObserver(this, windownotifications::WillExitFullScreen);
        m_window->removeEventFilter(this);
    }
    // The old surface is released even when the new window is null.
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
    m_windowHandle = nullptr;
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    center.addObserver(this, windownotifications::WillEnterFullScreen,
                       [this](const Notification &) { windowWillEnterFullScreen(); }, window);
    center.addObserver(this, windownotifications::WillExitFullScreen,
                       [this](const Notification &) { windowWillExitFullScreen(); }, window);
    watchWindowHandle();
    // The picture is brought into line with the new window's key state straight away.
    updateImage();
}

// The pointer is followed on the window's native surface, which sees every move inside the
// window whichever widget is under it; that is what lets the area reach beyond the button.
void TCWindowButton::watchWindowHandle()
{
    // Before the window is first shown, windowHandle may be null; Show and WinIdChange retry this.
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_windowHandle)
        return;
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
    m_windowHandle = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool TCWindowButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::ActivationChange:
            // When the window is deactivated no leave event may come, so the pointer is dropped
            // before the picture is chosen again.
            if (!m_window->isActiveWindow())
                windowLostPointer();
            updateImage();
            break;
        case QEvent::Show:
        case QEvent::WinIdChange:
            watchWindowHandle();
            break;
        default:
            break;
        }
    } else if (watched == m_windowHandle) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Presses and releases also carry a position, so a click without a prior move still
            // updates the inside state.
            pointerMovedInWindow(static_cast<QMouseEvent *>(event)->position());
            break;
        case QEvent::Leave:
            // Leaving the whole surface always means leaving the button, even when the last
            // position was inside the area.
            if (m_pointerInside)
                mouseExited();
            break;
        default:
            break;
        }
    }
    // The base class's answer is returned, so watched events still reach their targets.
    return QAbstractButton::eventFilter(watched, event);
}

void TCWindowButton::pointerMovedInWindow(const QPointF &windowPos)
{
    if (!m_window)
        return;
    // For a button at (8, 6) in its window, a pointer at (10, 10) maps to (2, 4), which lies
    // inside the area QRect(-4, -4, 22, 22).
    const QPoint local = mapFrom(m_window, windowPos.toPoint());
    // A hidden button never counts as containing the pointer.
    const bool inside = isVisible() && m_mouseTrackingArea.contains(local);
    // Only changes of state call mouseEntered or mouseExited, so the group receives one capture or
    // release for each crossing.
    if (inside == m_pointerInside)
        return;
    if (inside)
        mouseEntered();
    else
        mouseExited();
}

void TCWindowButton::windowLostPointer()
{
    if (!m_pointerInside)
        return;
    m_pointerInside = false;
    // The group receives a separate notice here, not didReleaseMousePointer.
    group()->didLosePointerWithoutLeaving();
    updateRollOverImage();
}

void TCWindowButton::windowWillEnterFullScreen()
{
    // Captures are cleared before hiding, since no exit will be reported for a button that
    // disappears under the pointer.
    group()->resetMouseCaptures();
    hide();
}

void TCWindowButton::windowWillExitFullScreen()
{
    group()->resetMouseCaptures();
    show();
}
