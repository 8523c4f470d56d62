/*
 * Turns a telemetry readout into caption text and paints it as a band, or paints a text panel
 * where a picture is missing. captionValues gathers the strings, drawCaption lays them out from
 * left to right, and comparing two sets of values tells a caller whether the band has to be drawn
 * again. Both painters fill the whole image first, so nothing of its earlier content shows
 * through.
 */
#include "ComposeCaption.h"

#include "TrackExport.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

QFont captionFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(8, pixelSize));
    font.setBold(true);
    return font;
}

} // namespace

// Covers each value drawCaption paints; a new one has to be added here too, or a band that is
// redrawn only on a difference would keep showing the old value.
bool CaptionValues::operator==(const CaptionValues &other) const
{
    return time == other.time && speed == other.speed && gsensor == other.gsensor
        && position == other.position && impact == other.impact;
}

QString captionTimeText(const QDateTime &cameraClock, int offsetSeconds)
{
    return cameraClock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + zoneOffsetText(offsetSeconds);
}

CaptionValues captionValues(const TelemetryReadout &readout, const QString &timeText, bool impact)
{
    CaptionValues values;
    values.time = timeText;
    values.gsensor = readout.x + QLatin1Char(' ') + readout.y + QLatin1Char(' ') + readout.z;
    // Without GPS both strings stay empty, and drawCaption leaves empty parts out without a gap.
    if (readout.hasGps) {
        values.speed = readout.speed;
        values.position = readout.latitude + QStringLiteral(", ") + readout.longitude;
    }
    values.impact = impact;
    return values;
}

int captionBandHeight(int pictureHeight)
{
    // Halving and doubling makes the height even: 1080 gives 77, then 76. A height of 240 gives
    // 16, which the minimum raises to 24.
    return std::max(24, pictureHeight / 14 / 2 * 2);
}

void drawCaption(QImage *image, const CaptionValues &values)
{
    const int width = image->width();
    const int height = image->height();
    QPainter painter(image);
    painter.fillRect(image->rect(), QColor(16, 16, 16));
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const int margin = height / 3;
    const QString mark = QStringLiteral("IMPACT");
    const QStringList parts = [&] {
        QStringList list;
        for (const QString &part : { values.time, values.speed, values.gsensor, values.position })
            if (!part.isEmpty())
                list << part;
        return list;
    }();
    // The size that fits the widest caption, so that the text does not change size as values change.
    int pixelSize = height * 11 / 20;
    {
        const QFontMetrics metrics(captionFont(pixelSize));
        // Five margins: one at each end of the band, two inside the mark's box and one before it.
        // The mark counts even when it is not shown, so an impact does not change the text size.
        const int needed = 5 * margin
            + metrics.horizontalAdvance(
                QStringLiteral("0000-00-00 00:00:00 UTC+00:00   000 Mi/h   X=-0.00 Y=-0.00 "
                               "Z=-0.00   -00.0000, -000.0000"))
            + metrics.horizontalAdvance(mark);
        if (needed > width)
            pixelSize = pixelSize * width / needed;
    }
    painter.setFont(captionFont(pixelSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const int gap = metrics.horizontalAdvance(QStringLiteral("   "));
    int x = margin;
    int right = width - margin;

    // The mark is placed first and moves the right limit, so the text stops before it.
    if (values.impact) {
        const int markWidth = metrics.horizontalAdvance(mark) + 2 * margin;
        const QRect box(right - markWidth, height / 8, markWidth, height - height / 4);
        painter.fillRect(box, QColor(200, 24, 24));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, mark);
        right = box.left() - margin;
    }

    painter.setPen(QColor(240, 240, 240));
    for (const QString &part : parts) {
        const int advance = metrics.horizontalAdvance(part);
        if (x + advance > right)
            break; // a narrow picture shows what fits, from the time on
        painter.drawText(QRect(x, 0, advance + 1, height), Qt::AlignVCenter | Qt::AlignLeft, part);
        x += advance + gap;
    }
}

void drawMissingPanel(QImage *image, const QString &text)
{
    QPainter painter(image);
    painter.fillRect(image->rect(), QColor(48, 48, 48));
    painter.setPen(QColor(200, 200, 200));
    painter.setFont(captionFont(std::max(10, image->height() / 12)));
    painter.drawText(image->rect(), Qt::AlignCenter, text);
}
