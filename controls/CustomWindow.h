#pragma once

#include <QMainWindow>
#include <QPointF>
#include <QRect>

// The borderless main window: moved by dragging its background (never above the top of the
// screen's visible area) and with a full screen of its own that returns to initialFrame.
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

    // Top-left a drag would give, kept below the top of the available screen area.
    static QPoint constrainedOrigin(const QPoint &proposed, const QRect &availableGeometry);

    void centerOnScreen();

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

private:
    void applyPresentationOptions();

    QPointF m_initialLocation;
    QRect m_initialFrame;
    bool m_isFullScreen = false;
    bool m_dragging = false;
    bool m_centered = false;
};
