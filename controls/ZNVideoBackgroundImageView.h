#pragma once

#include <QPixmap>
#include <QWidget>

#include "ImageDrawing.h"

// The frame behind the video: a nine-part background with a logo centred on it.
class ZNVideoBackgroundImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ZNVideoBackgroundImageView(QWidget *parent = nullptr);

    // Loads "<base>_top_left_corner" ... "<base>_center_fill".
    void setBackgroundNineImageName(const QString &base);
    void setLogoImage(const QPixmap &image);

    const NinePartImages &backgroundImages() const { return m_images; }
    QPixmap centerLogoImage() const { return m_centerLogoImage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NinePartImages m_images;
    QPixmap m_centerLogoImage;
};
