#pragma once

#include <QPixmap>
#include <QWidget>

// A background drawn from a left cap, a stretched middle and a right cap.
class ZNThreePartImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ZNThreePartImageView(QWidget *parent = nullptr);

    void setImagesLeft(const QPixmap &left, const QPixmap &middle, const QPixmap &right);
    // Loads "<base>_left", "<base>_middle"/"<base>_center" and "<base>_right"; a single image of the
    // base name alone is used stretched as the middle.
    void setImagesNamed(const QString &base);

    QPixmap leftImage() const { return left_img; }
    QPixmap middleImage() const { return middle_img; }
    QPixmap rightImage() const { return right_img; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap left_img;
    QPixmap middle_img;
    QPixmap right_img;
};
