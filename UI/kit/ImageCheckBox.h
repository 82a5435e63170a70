#pragma once

#include <QCheckBox>
#include <QString>

// A check box drawn from three images (checked, unchecked, some checked) whose owner sets its
// state: a click tells the owner (clicked()) and changes nothing by itself. Screen readers hear a
// check box, checked, not checked or partly checked; the keyboard reaches it with Tab, a ring
// showing it, and presses it with Space. The image fills the box less a ring's width all round,
// where the ring goes.
class ImageCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit ImageCheckBox(QWidget *parent = nullptr);

    void setImageNames(const QString &checkedImage, const QString &uncheckedImage, const QString &partialImage);
    // The image the check state shows.
    QString imageName() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    QString m_checkedImage;
    QString m_uncheckedImage;
    QString m_partialImage;
};
