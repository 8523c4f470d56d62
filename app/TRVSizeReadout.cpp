/*
 * Asks the parts for the text afresh at each trigger and keeps no copy. Two triggers are signals;
 * the third is a resize, caught by an event filter on the video view.
 */
#include "TRVSizeReadout.h"

#include "TRVPlayInfo.h"
#include "TRVPlaybackController.h"
#include "TRVPlayerParts.h"
#include "TRVTransportBar.h"
#include "TRVVideoView.h"

#include <QEvent>

TRVSizeReadout::TRVSizeReadout(const TRVPlayerParts *parts, TRVTransportBar *bar, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_bar(bar)
{
    connect(m_parts->playback->playInfo(), &TRVPlayInfo::scaleChanged, this, &TRVSizeReadout::update);
    connect(m_parts->video1View.get(), &TRVVideoView::firstFramePainted, this, &TRVSizeReadout::update);
    m_parts->video1View->installEventFilter(this);
}

bool TRVSizeReadout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parts->video1View.get() && event->type() == QEvent::Resize)
        update();
    // The event is passed on, so the view still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void TRVSizeReadout::update()
{
    const QString text = m_parts->sizeText();
    // While no scale is known the bar keeps its last text.
    if (!text.isEmpty())
        m_bar->setSizeText(text);
}
