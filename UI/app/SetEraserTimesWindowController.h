#pragma once

#include "ImageRadioButton.h"
#include "TCImageButton.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QWidget;
class SetEraserTimesWindowControllerDelegate;
class TCImageWindow;

// The screen on which the user picks one of the erasure methods, one radio button per method of
// base::kEraseMethods. Its window is never shown: the main window moves contentView() into its
// settings pane. The choice is saved to the user default "EraserTimes" (the pass count) only when
// the user leaves through the back button.
class SetEraserTimesWindowController : public QObject
{
    Q_OBJECT

public:
    explicit SetEraserTimesWindowController(QObject *parent = nullptr);
    ~SetEraserTimesWindowController() override;

    TCImageWindow *window() const { return m_window.get(); }
    // The view to show, wherever it has been moved; it belongs to the window until then.
    QWidget *contentView() const { return m_contentView; }

    // Not owned.
    SetEraserTimesWindowControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(SetEraserTimesWindowControllerDelegate *delegate) { m_delegate = delegate; }
    TCImageButton *backButton() const { return m_backButton; }
    void setBackButton(TCImageButton *button) { m_backButton = button; }

    // Shows the stored method; a missing or unknown stored value leaves the view as it is.
    void setEraserTimes();
    // The radio buttons' action: selects the pressed one (nothing is saved yet).
    void selectShredTypeButtonAction(QAbstractButton *sender);
    // Saves the selected method's pass count.
    void okButtonAction();
    // Saves, then tells the delegate the user is leaving.
    void backHomeButtonAction();

    int selectEraserTimes() const { return m_selectEraserTimes; }
    // The radio buttons, 1 for the first method (null outside).
    ImageRadioButton *typeButton(int index) const;
    int typeButtonCount() const { return int(m_type.size()); }
    // The image a radio button shows now.
    static QString radioImageName(const QAbstractButton *button);
    // The pass count stored for a selection, 1 for the first method.
    static int passCountForSelection(int selection);
    // Where each method's rows stand (the bottom of its detail line, bottom-left points), first first.
    static QList<qreal> methodRowBottoms(int count);
    // The line under a method's name: its passes, and whether it is the fastest or the most
    // thorough of them.
    static QString methodDetail(int index);

private:
    void loadWindow();
    void windowDidLoad();
    void showSelection(int selection);

    std::unique_ptr<TCImageWindow> m_window;
    TCImageWindow *m_aWindow = nullptr;
    SetEraserTimesWindowControllerDelegate *m_delegate = nullptr;
    QList<QPointer<ImageRadioButton>> m_type;
    QPointer<QButtonGroup> m_group;
    int m_selectEraserTimes = 1;
    QPointer<TCImageButton> m_backButton;
    QPointer<QWidget> m_contentView;
};
