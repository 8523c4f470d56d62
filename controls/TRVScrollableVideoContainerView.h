#pragma once

#include <QWidget>

// The view that holds the video; tells its owner when the mouse enters and leaves it, so the
// full-screen controls can show and hide.
class TRVScrollableVideoContainerView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVScrollableVideoContainerView(QWidget *parent = nullptr);

signals:
    void mouseEntered();
    void mouseExited();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
