#pragma once

#include "TelemetryReadout.h"

#include <QDateTime>
#include <QImage>
#include <QString>

// The caption band burnt into a share video: the camera's clock with its UTC offset, the speed, the
// G-sensor and the position the viewer shows at that picture, and a marker while an impact is near.

struct CaptionValues
{
    QString time; // "2024-05-17 08:29:40 UTC+09:00"
    QString speed; // "59 Km/h", empty without GPS
    QString gsensor; // "X=+0.02 Y=-0.01 Z=+1.00"
    QString position; // "37.5854, 127.0123", empty without GPS
    bool impact = false;

    bool operator==(const CaptionValues &other) const;
    bool operator!=(const CaptionValues &other) const { return !(*this == other); }
};

// The camera's clock (a plain wall time, no zone) with the offset east of UTC in seconds.
QString captionTimeText(const QDateTime &cameraClock, int offsetSeconds);
CaptionValues captionValues(const TelemetryReadout &readout, const QString &timeText, bool impact);

// Height of the band for a picture of the given height (even, at least 24).
int captionBandHeight(int pictureHeight);
// Draws the whole band (opaque, so the picture under it does not show) into image.
void drawCaption(QImage *image, const CaptionValues &values);

// A plain panel in place of a missing picture ("no rear recording").
void drawMissingPanel(QImage *image, const QString &text);
