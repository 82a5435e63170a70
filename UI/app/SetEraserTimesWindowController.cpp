/*
 * Shows the erasure-method pane: a heading, a message and one radio row per entry of
 * base::kEraseMethods, and stores the chosen method's pass count in user defaults. The constructor
 * builds the window and its rows (loadWindow), then wires the back button and selects the method
 * whose pass count matches the stored value (windowDidLoad, then setEraserTimes). A selection is a
 * 1-based index into the method table, kept in m_selectEraserTimes and mirrored by the checked
 * radio. The back button saves the selection through okButtonAction and then hands on to the
 * delegate's backHomeButtonAction.
 */
#include "SetEraserTimesWindowController.h"

#include "ImageRadioButton.h"
#include "KitGeometry.h"
#include "SetEraserTimesWindowControllerDelegate.h"
#include "TCImageButton.h"
#include "TCImageWindow.h"
#include "Theme.h"
#include "VQPublicUtilities.h"
#include "WindowPaneBuilder.h"
#include "base/EraseMethods.h"
#include "platform/UserDefaults.h"

#include <QButtonGroup>
#include <QLabel>

namespace {

const QString kEraserTimesKey = QLatin1String(base::kEraseMethodKey);

int methodCount()
{
    return int(base::kEraseMethodCount);
}

// The row blocks (name over detail line) stand between the text under the heading and the foot
// of the view: 70 points apart while they fit, closer when there are more methods to list.
constexpr qreal kFirstRowBottom = 270;
constexpr qreal kLastRowBottomAtLeast = 60;
constexpr qreal kRowSpacing = 70;
// A name line over its detail line.
constexpr qreal kRowBlockHeight = 52;

} // namespace

SetEraserTimesWindowController::SetEraserTimesWindowController(QObject *parent)
    : QObject(parent)
{
    loadWindow();
    windowDidLoad();
}

// A content view moved into another window belongs to that window from then on.
SetEraserTimesWindowController::~SetEraserTimesWindowController() = default;

// An out-of-range selection (0, negative or past the table) falls back to the first method's pass
// count.
int SetEraserTimesWindowController::passCountForSelection(int selection)
{
    return base::kEraseMethods[selection >= 1 && selection <= methodCount() ? selection - 1 : 0].passCount;
}

ImageRadioButton *SetEraserTimesWindowController::typeButton(int index) const
{
    // 1-based; returns null for 0 or past the list, which showSelection treats as nothing to
    // check.
    return index >= 1 && index <= m_type.size() ? m_type[index - 1].data() : nullptr;
}

QString SetEraserTimesWindowController::radioImageName(const QAbstractButton *button)
{
    const auto *radio = qobject_cast<const ImageRadioButton *>(button);
    // Empty for any button that is not an ImageRadioButton.
    return radio ? radio->imageName() : QString();
}

QList<qreal> SetEraserTimesWindowController::methodRowBottoms(int count)
{
    QList<qreal> bottoms;
    // Rows stay 70 apart unless that would push the last one below 60. For example, 3 methods give
    // bottoms 270, 200 and 130, while 5 methods give (270 - 60) / 4 = 52.5, so 270, 217.5, 165,
    // 112.5 and 60. A single method sits at 270.
    const qreal spacing = count > 1 ? qMin(kRowSpacing, (kFirstRowBottom - kLastRowBottomAtLeast) / (count - 1))
                                    : kRowSpacing;
    for (int index = 0; index < count; ++index)
        bottoms << kFirstRowBottom - index * spacing;
    return bottoms;
}

QString SetEraserTimesWindowController::methodDetail(int index)
{
    // The index here is 0-based, as loadWindow passes its loop index.
    const int passes = base::kEraseMethods[index].passCount;
    QString detail = passes == 1 ? tr("1 pass.") : tr("%1 passes.").arg(passes);
    int fewest = passes;
    int most = passes;
    for (const base::EraseMethod &method : base::kEraseMethods) {
        fewest = qMin(fewest, method.passCount);
        most = qMax(most, method.passCount);
    }
    // When every method makes the same number of passes, no comparison is added. With counts 1, 3
    // and 7, the 3-pass method gets only "3 passes.".
    if (fewest == most)
        return detail;
    if (passes == fewest)
        detail += tr(" The fastest method.");
    else if (passes == most)
        detail += tr(" The most thorough and the slowest method.");
    return detail;
}

void SetEraserTimesWindowController::loadWindow()
{
    using B = WindowPaneBuilder;
    m_window.reset(B::makeDialogWindow(QSize(theme::kMethodViewWidth, theme::kMethodViewHeight), false));
    QWidget *content = m_window->contentView();
    m_contentView = content;

    m_backButton = new TCImageButton(content);
    kit::setBottomLeftFrame(m_backButton, QRectF(20, 392, 28, 28));
    m_backButton->setAccessibleName(tr("Back"));
    B::makeLabel(content, QRectF(60, 392, 480, 28), tr("Erasure Method"), theme::helveticaLight(theme::kMethodHeadingSize),
                 theme::paneHeadlineColor());
    B::makeLabel(content, QRectF(60, 358, 500, 30),
                 tr("Choose how many times erased data is overwritten. More passes take longer."),
                 theme::helveticaLight(theme::kPaneMessageSize), theme::paneMessageColor(),
                 Qt::AlignLeft | Qt::AlignTop, true);

    // One exclusive group: screen readers hear radio buttons, and the arrow keys move the choice.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    const QList<qreal> rowBottoms = methodRowBottoms(methodCount());
    // Detail labels are drawn only when neighbouring rows are at least 52 apart, enough for a name
    // line over its detail line. Five methods (52.5 apart) still get them, but six methods (42
    // apart) do not.
    const bool detailLines = rowBottoms.size() < 2 || rowBottoms[0] - rowBottoms[1] >= kRowBlockHeight;
    for (int index = 0; index < methodCount(); ++index) {
        const qreal rowBottom = rowBottoms[index];
        auto *radio = new ImageRadioButton(QString::fromLatin1(base::kEraseMethods[index].name), content);
        radio->setFont(theme::helveticaLight(theme::kMethodNameSize));
        radio->setTextColor(theme::methodNameColor());
        radio->setImageNames(QLatin1String(theme::kRadioOnImage), QLatin1String(theme::kRadioOffImage));
        kit::setBottomLeftFrame(radio, QRectF(60 - ImageRadioButton::kImageLeft, rowBottom + 24,
                                              480 + ImageRadioButton::kImageLeft, 28));
        const QString detail = methodDetail(index);
        radio->setAccessibleDescription(detail);
        // Group ids are 1-based, matching the selection index used everywhere else.
        m_group->addButton(radio, index + 1);
        connect(radio, &QAbstractButton::clicked, this, [this, radio] { selectShredTypeButtonAction(radio); });
        m_type.append(radio);
        // Rows too close for a second line keep the detail for screen readers alone.
        if (detailLines)
            B::makeLabel(content, QRectF(82, rowBottom, 458, 22), detail,
                         theme::helveticaLight(theme::kMethodDetailSize), theme::methodDetailColor());
    }
    // Starts on the first method, and setEraserTimes may then move the selection to the stored
    // one.
    showSelection(1);
}

void SetEraserTimesWindowController::windowDidLoad()
{
    m_aWindow = m_window.get();
    m_aWindow->setTitleBarHeight(theme::kDialogTitleBarHeight);
    // Reset before the stored value is looked up, so a stored count that matches no method leaves
    // the first method chosen.
    m_selectEraserTimes = 1;
    m_backButton->setImageFromFileNormalName(theme::kBackImage, theme::kBackPressImage, theme::kBackHoverImage,
                                             theme::kBackImage);
    connect(m_backButton, &QPushButton::clicked, this, [this] { backHomeButtonAction(); });
    setEraserTimes();
}

void SetEraserTimesWindowController::showSelection(int selection)
{
    m_selectEraserTimes = selection;
    ImageRadioButton *chosen = typeButton(selection);
    if (!chosen)
        return;
    chosen->setChecked(true);
    // Tab comes into the group at the chosen method, whichever the keyboard was on before.
    for (ImageRadioButton *radio : std::as_const(m_type)) {
        if (radio)
            radio->setFocusPolicy(radio == chosen ? Qt::TabFocus : Qt::NoFocus);
    }
}

void SetEraserTimesWindowController::setEraserTimes()
{
    // Read as 32 bits and matched by pass count; when several methods share a count, the first of
    // them wins.
    const int stored = int(qint32(UserDefaults::standard().integerForKey(kEraserTimesKey)));
    for (int index = 1; index <= methodCount(); ++index) {
        if (base::kEraseMethods[index - 1].passCount == stored) {
            showSelection(index);
            return;
        }
    }
}

void SetEraserTimesWindowController::selectShredTypeButtonAction(QAbstractButton *sender)
{
    if (!sender)
        return;
    // A sender that is not one of the rows is ignored and leaves the selection unchanged.
    for (int index = 1; index <= m_type.size(); ++index) {
        if (m_type[index - 1] == sender) {
            showSelection(index);
            return;
        }
    }
}

void SetEraserTimesWindowController::okButtonAction()
{
    UserDefaults &defaults = UserDefaults::standard();
    // The pass count is stored rather than the index, and setEraserTimes maps it back to a row on
    // the next load.
    defaults.setInteger(passCountForSelection(m_selectEraserTimes), kEraserTimesKey);
    defaults.synchronize();
}

void SetEraserTimesWindowController::backHomeButtonAction()
{
    // The choice is saved on every return home, whether or not it changed; the delegate call is
    // skipped when no delegate is set.
    okButtonAction();
    if (m_delegate)
        m_delegate->backHomeButtonAction();
}
