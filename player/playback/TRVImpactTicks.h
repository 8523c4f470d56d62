#pragma once

#include <QVector>
#include <QWidget>

class QSlider;

// Red ticks over a position slider at the play positions (0 to 1) of the recording's impacts. Lies
// on the slider without taking its clicks, and follows its size.
class TRVImpactTicks : public QWidget
{
    Q_OBJECT
public:
    explicit TRVImpactTicks(QSlider *slider);

    void setPositions(const QVector<double> &positions);
    const QVector<double> &positions() const { return m_positions; }
    // The x of a position inside the slider's groove, in the slider's coordinates.
    int tickX(double position) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSlider *m_slider;
    QVector<double> m_positions;
};
