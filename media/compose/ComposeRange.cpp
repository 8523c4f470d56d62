/*
 * Chooses the recordings for a share video of a time range and words what is missing from it. One
 * mode is settled first, then the front and rear channels are selected separately in that mode and
 * turned into parts for the composer. An error is set only when neither channel has a piece; gaps
 * and unreadable recordings become notes.
 */
#include "ComposeRange.h"

#include "MediaRange.h"

namespace {

QString clock(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVector<ComposePart> partsOf(const MediaRangeSelection &selection)
{
    QVector<ComposePart> parts;
    for (const MediaRangePiece &piece : selection.pieces) {
        ComposePart part;
        part.path = piece.media->path();
        part.start = QDateTime::fromMSecsSinceEpoch(piece.startMs, Qt::UTC);
        // A negative value tells the composer not to cut the recording short itself.
        part.untilMs = piece.endsAtMark ? -1 : piece.toMs;
        parts << part;
    }
    return parts;
}

} // namespace

ComposeSelection selectComposeRange(const QVector<TRVMediaPtr> &library, qint64 fromMs, qint64 toMs,
    std::optional<int> division, const TRVLengthLookup &length)
{
    ComposeSelection selection;
    selection.from = QDateTime::fromMSecsSinceEpoch(fromMs, Qt::UTC);
    selection.to = QDateTime::fromMSecsSinceEpoch(toMs, Qt::UTC);
    const TRVLengthLookup lengths = length ? length : movieHeaderLengths();
    // The front recordings decide the mode if one of them covers the start; otherwise a recording
    // of either channel may, so a range with rear recordings only still works.
    if (!division)
        division = divisionCoveringStart(library, lengths, fromMs, toMs, TRVMediaDirectionFront);
    if (!division)
        division = divisionCoveringStart(library, lengths, fromMs, toMs);
    if (!division) {
        selection.error = QStringLiteral("no recording covers %1 to %2").arg(clock(fromMs), clock(toMs));
        return selection;
    }
    selection.division = *division;
    const MediaRangeSelection front
        = selectMediaRange(library, lengths, TRVMediaDirectionFront, *division, fromMs, toMs);
    const MediaRangeSelection rear
        = selectMediaRange(library, lengths, TRVMediaDirectionRear, *division, fromMs, toMs);
    if (front.isEmpty() && rear.isEmpty()) {
        selection.error = QStringLiteral("no %1 recording covers %2 to %3")
                              .arg(divisionName(*division), clock(fromMs), clock(toMs));
        return selection;
    }
    selection.front = partsOf(front);
    selection.rear = partsOf(rear);
    for (const MediaRangeGap &gap : front.gaps)
        selection.notes
            << QStringLiteral("no front recording from %1 to %2").arg(clock(gap.fromMs), clock(gap.toMs));
    if (rear.isEmpty())
        selection.notes << QStringLiteral("no rear recording in the range");
    // With no rear piece at all the note above already says so, and listing the gaps would repeat
    // it.
    for (const MediaRangeGap &gap : rear.gaps)
        if (!rear.isEmpty())
            selection.notes
                << QStringLiteral("no rear recording from %1 to %2").arg(clock(gap.fromMs), clock(gap.toMs));
    // These could not be placed in the range without a length, so the user is told which files
    // were passed over.
    for (const TRVMediaPtr &media : front.unreadable + rear.unreadable)
        selection.notes << QStringLiteral("left out (its length cannot be read): ") + media->path();
    return selection;
}
