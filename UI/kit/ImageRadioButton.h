#pragma once

#include <QColor>
#include <QRadioButton>
#include <QString>

// A radio button drawn from two images (on and off) with its text beside them, the whole row
// taking the click. It is a real radio button: exclusive with the others of its QButtonGroup,
// announced as "radio button, checked" by screen readers, entered with Tab at the checked one and
// moved with the arrow keys (which check the button they reach), a ring showing the keyboard.
class ImageRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    ImageRadioButton(const QString &text, QWidget *parent = nullptr);

    void setImageNames(const QString &onImage, const QString &offImage);
    // The image the button shows now, by its check state.
    QString imageName() const { return isChecked() ? m_onImage : m_offImage; }
    void setTextColor(const QColor &color);

    QSize sizeHint() const override;

    static constexpr int kImageSize = 18;
    // Room left of the image for the focus ring: place the button this much left of the image.
    static constexpr int kImageLeft = 4;
    // From the button's left edge to the text's.
    static constexpr int kTextIndent = kImageLeft + 22;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_onImage;
    QString m_offImage;
    QColor m_textColor;
};
