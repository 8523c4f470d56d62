#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QPointF>
#include <QRect>

class CustomWindowResizeGrip;

// The borderless main window: moved by dragging its background (never above the top of the
// screen's visible area), resized by its edges and corners as a framed window is, and with a full
// screen of its own that returns to initialFrame. Where the desktop composes translucent windows
// it draws its own shadow in a margin around the content.
class CustomWindow : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY isFullScreenChanged)
public:
    explicit CustomWindow(QWidget *parent = nullptr);

    // The frame to return to when leaving full screen; set to the start-up frame.
    void setInitialFrame(const QRect &frame);
    QRect initialFrame() const { return m_initialFrame; }

    // This window's own full-screen state (hides QWidget::isFullScreen on purpose).
    bool isFullScreen() const { return m_isFullScreen; }

    // Top-left a drag would give, the content's top edge (topMargin below the window's) kept
    // below the top of the available screen area.
    static QPoint constrainedOrigin(
        const QPoint &proposed, const QRect &availableGeometry, int topMargin = 0);

    // The margin around the content where the shadow is drawn: none in full screen or when the
    // shadow is off.
    QMargins shadowMargins() const;
    bool isShadowShown() const { return m_shadowShown; }
    void setShadowShown(bool shown);
    // The content's frame on the screen, without the shadow's margin, and the window frame for one.
    QRect contentFrame() const { return geometry().marginsRemoved(shadowMargins()); }
    void setContentFrame(const QRect &frame) { setGeometry(frame.marginsAdded(shadowMargins())); }

    void centerOnScreen();

    // How far into the content its edges resize the window.
    static constexpr int kResizeBorder = 5;

public slots:
    void enterFullscreen();
    void leaveFullscreen();

signals:
    void isFullScreenChanged(bool isFullScreen);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void applyPresentationOptions();
    void updateShadowMargins();
    void placeResizeGrips();

    QPointF m_initialLocation;
    QRect m_initialFrame;
    bool m_isFullScreen = false;
    bool m_dragging = false;
    bool m_centered = false;
    bool m_shadowShown = false;
    QList<CustomWindowResizeGrip *> m_resizeGrips; // children, over the content's edges
};
