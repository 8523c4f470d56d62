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
    // A clip's start and end marks (positions 0 to 1); a negative one is not drawn.
    void setClipMarks(double start, double end);
    double clipStart() const { return m_clipStart; }
    double clipEnd() const { return m_clipEnd; }
    // The x of a position inside the slider's groove, in the slider's coordinates.
    int tickX(double position) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSlider *m_slider;
    QVector<double> m_positions;
    double m_clipStart = -1.0;
    double m_clipEnd = -1.0;
};
