#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

class QWindow;

// An image-only button: its normal image, a rollover image ("<name minus 2>_f") while the mouse is
// over it, a pressed image ("<name minus 2>_p") while pressed; never dimmed when disabled.
class ZNImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZNImageButton(QWidget *parent = nullptr);

    // Loads the image of that name with its rollover and pressed companions ("icon_play_n" gives
    // "icon_play_f" and "icon_play_p").
    void setImageName(const QString &name);
    QString imageName() const { return m_imageName; }
    QPixmap buttonImageNameWithSuffix(const QString &suffix) const;

    void setActiveImage(const QPixmap &image);
    void setInactiveImage(const QPixmap &image);
    void setRolloverImage(const QPixmap &image);
    void setPressedImage(const QPixmap &image);
    QPixmap activeImage() const { return m_activeImage; }
    QPixmap inactiveImage() const { return m_inactiveImage; }
    QPixmap rolloverImage() const { return m_rolloverImage; }
    QPixmap pressedImage() const { return m_pressedImage; }

    // The image the button shows now (the pressed image while held down).
    QPixmap displayedImage() const;

    // Draw the info-button bezel behind the image (ZNImageButtonCell).
    void setDrawsBezel(bool draws);
    bool drawsBezel() const { return m_drawsBezel; }

    qint64 numberOfCaptures() const { return m_numberOfCaptures; }
    // How far the rollover area reaches beyond the button on every side.
    static constexpr int kTrackingMargin = 4;
    // Follows the mouse over the window the button is in now, so the rollover area may reach past
    // the button's own bounds.
    void updateTrackingAreas();

    void mouseEntered();
    void mouseExited();
    void updateRollOverImage();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showImage(const QPixmap &image);
    void setMouseInside(bool inside);

    QString m_imageName;
    QPixmap m_image;
    QPixmap m_activeImage;
    QPixmap m_inactiveImage;
    QPixmap m_rolloverImage;
    QPixmap m_pressedImage;
    qint64 m_numberOfCaptures = 0;
    bool m_drawsBezel = false;
    bool m_mouseInside = false; // inside the enlarged area
    QPointer<QWindow> m_trackedWindow; // whose mouse moves are followed
};
