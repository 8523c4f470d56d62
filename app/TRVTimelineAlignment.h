#pragma once

#include <QMargins>
#include <QObject>

class GraphView;
class QBoxLayout;
class QSlider;
class TRVImpactTicks;

// Keeps the graph's time axis over the position slider's, so that one moment (an impact, the play
// position) is drawn at one x in both. The slider's row is narrowed where the graph cannot reach,
// and the graph's axis then follows the slider's handle travel.
class TRVTimelineAlignment : public QObject
{
    Q_OBJECT
public:
    TRVTimelineAlignment(GraphView *graph, QSlider *slider, TRVImpactTicks *ticks, QBoxLayout *sliderRow,
        QObject *parent = nullptr);

    void align();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GraphView *m_graph;
    QSlider *m_slider;
    TRVImpactTicks *m_ticks;
    QBoxLayout *m_sliderRow;
    QMargins m_baseMargins; // the row's own margins, before any narrowing
};
