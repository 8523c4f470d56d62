#pragma once

#include <QTime>
#include <QWidget>

// A time picker in clock form: a drawn face with hour, minute and second hands. Drag a hand to turn
// it (the minute hand carries into the hour, the hour hand into the other half of the day), click
// "AM"/"PM" to switch halves, click elsewhere on the face to send the minute hand there. Keys: Up and
// Down change the minute, Page Up and Page Down the hour, Left and Right the second.
class TRVClockFacePicker : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QTime time READ time WRITE setTime NOTIFY timeChanged USER true)
public:
    enum Hand { NoHand = -1, HourHand, MinuteHand, SecondHand };

    explicit TRVClockFacePicker(QWidget *parent = nullptr);

    QTime time() const { return m_time; }

    // Where a hand's tip is drawn for the current time, and the point at a clockwise angle from 12
    // and a fraction of the face's radius; both in widget coordinates.
    QPointF handTip(Hand hand) const;
    QPointF pointOnFace(qreal degreesFromTwelve, qreal radiusFraction) const;
    // The "AM"/"PM" label that switches the half of the day.
    QRectF meridiemRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Whole seconds; an invalid time is ignored. Emits timeChanged only when the time changes.
    void setTime(const QTime &time);

signals:
    void timeChanged(const QTime &time);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointF center() const;
    qreal radius() const;
    qreal handAngle(Hand hand) const;
    qreal handLength(Hand hand) const;
    qreal angleAt(const QPointF &point) const;
    Hand handNear(const QPointF &point) const;
    void turnHand(Hand hand, qreal degreesFromTwelve);
    void paintFace(QPainter &painter) const;
    void paintHands(QPainter &painter) const;

    QTime m_time = QTime(0, 0, 0);
    Hand m_dragged = NoHand;
};
