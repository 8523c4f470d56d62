#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QBoxLayout;
class QTimer;
class QWidget;
class QWindow;

// In full screen the transport bar (times, buttons, the way out) rests hidden over the bottom of
// the video; a mouse move shows it, and it goes again once the mouse has rested for two seconds
// away from it. Outside full screen the bar is back in its place in the window's layout.
class TRVFullScreenControls : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHideDelayMs = 2000;

    // bar lies in layout (of bar's parent); video is the area it covers the bottom of.
    TRVFullScreenControls(QWidget *bar, QBoxLayout *layout, QWidget *video, QObject *parent = nullptr);

    void setFullScreen(bool fullScreen);
    bool isFullScreen() const { return m_fullScreen; }
    // The wait, restarted by every move, after which the bar hides.
    QTimer *hideTimer() const { return m_hideTimer; }

signals:
    void barShownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBar();
    void hideBarIfResting();
    void setBarShown(bool shown);
    void placeBar();

    QWidget *m_bar;
    QBoxLayout *m_layout;
    QWidget *m_video;
    QPointer<QWindow> m_window; // whose mouse moves are watched in full screen
    QTimer *m_hideTimer;
    QPoint m_lastMouse; // global
    int m_layoutIndex = -1;
    bool m_fullScreen = false;
};
