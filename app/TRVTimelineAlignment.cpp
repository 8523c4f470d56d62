#include "TRVTimelineAlignment.h"

#include "GraphView.h"
#include "TRVImpactTicks.h"

#include <QBoxLayout>
#include <QEvent>
#include <QSlider>

#include <algorithm>

namespace {

// Room the graph keeps at each side for its scale labels.
constexpr int kGraphLabelRoom = 20;

} // namespace

TRVTimelineAlignment::TRVTimelineAlignment(
    GraphView *graph, QSlider *slider, TRVImpactTicks *ticks, QBoxLayout *sliderRow, QObject *parent)
    : QObject(parent)
    , m_graph(graph)
    , m_slider(slider)
    , m_ticks(ticks)
    , m_sliderRow(sliderRow)
    , m_baseMargins(sliderRow->contentsMargins())
{
    graph->installEventFilter(this);
    slider->installEventFilter(this);
}

bool TRVTimelineAlignment::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_graph || watched == m_slider)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move
            || event->type() == QEvent::Show))
        align();
    return QObject::eventFilter(watched, event);
}

void TRVTimelineAlignment::align()
{
    if (!m_slider->isVisible())
        return;
    // Without the graph (full screen) the slider has its row to itself.
    if (!m_graph->isVisible()) {
        m_sliderRow->setContentsMargins(m_baseMargins);
        return;
    }
    QWidget *common = m_graph->window();
    const int graphOrigin = m_graph->mapTo(common, QPoint(0, 0)).x();
    const int sliderOrigin = m_slider->mapTo(common, QPoint(0, 0)).x();
    const int start = sliderOrigin + m_ticks->tickX(0.0);
    const int end = sliderOrigin + m_ticks->tickX(1.0);

    // Where the slider's axis would lie without narrowing, and the part both can show.
    const QMargins current = m_sliderRow->contentsMargins();
    const int freeStart = start - (current.left() - m_baseMargins.left());
    const int freeEnd = end + (current.right() - m_baseMargins.right());
    const int left = std::max(graphOrigin + kGraphLabelRoom, freeStart);
    const int right = std::min(graphOrigin + m_graph->width() - kGraphLabelRoom, freeEnd);
    if (right > left) {
        const QMargins wanted(m_baseMargins.left() + (left - freeStart), m_baseMargins.top(),
            m_baseMargins.right() + (freeEnd - right), m_baseMargins.bottom());
        // The slider is laid out anew and comes back here with its new size.
        if (wanted != current)
            m_sliderRow->setContentsMargins(wanted);
    }
    // The graph follows the slider as it stands now.
    m_graph->setTimeSpan(start - graphOrigin, end - graphOrigin);
}
