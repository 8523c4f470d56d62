#pragma once

#include <QObject>

class TRVPlayerParts;
class TRVTransportBar;

// The transport bar's size readout: the scale the picture is drawn at, told again when the scale,
// the first picture or the video view's size changes.
class TRVSizeReadout : public QObject
{
    Q_OBJECT
public:
    // The parts and the bar must outlive this (make it a child of the parts' controller).
    TRVSizeReadout(const TRVPlayerParts *parts, TRVTransportBar *bar, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    const TRVPlayerParts *m_parts;
    TRVTransportBar *m_bar;
};
