/*
 * Turns a loose list of recordings into an ordered plan for one stretch of time: which part of
 * which recording to use, and which stretches stay uncovered. Selection filters by name, asks for
 * lengths, sorts, drops recordings that add nothing, cuts overlaps, and last measures the gaps
 * between the pieces that remain. Choosing a mode for a range start uses the same candidate test
 * and length check, so both agree on what covers an instant. No state is kept between calls.
 */
#include "MediaRange.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Start and length are read once here, so sorting and cutting need no further lookups.
struct Candidate
{
    TRVMediaPtr media;
    qint64 startMs;
    qint64 lengthMs;
    qint64 endMs() const { return startMs + lengthMs; }
};

std::optional<qint64> lengthMsOf(const TRVLengthLookup &length, const TRVMedia &media)
{
    const double seconds = length ? length(media) : -1.0;
    // Written as a negated comparison so that NaN fails too; a missing lookup arrives here as -1.
    // Infinity is refused because it has no millisecond value.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return std::nullopt;
    return qint64(std::llround(seconds * 1000.0));
}

} // namespace

std::optional<qint64> recordingStartMs(const TRVMedia &media)
{
    const std::optional<qint64> second = recordingStartSecond(media);
    if (!second)
        return std::nullopt;
    return *second * 1000;
}

bool isRangeCandidate(const TRVMedia &media, int channel, int division)
{
    // Callers dereference recordingStartMs after this passes, so the check for a start time has to
    // stay.
    return media.mediaDivision() == division && recordingChannel(media) == channel
        && media.extension().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0
        && recordingStartMs(media).has_value();
}

// Example: the range 30000 to 100000 with A at 0 and B at 59000, each 60000 long. A gives offsets
// 30000 to 59000, cut where B starts; B gives 0 to 41000 and ends at the mark. No gap is left.
MediaRangeSelection selectMediaRange(const QVector<TRVMediaPtr> &medias, const TRVLengthLookup &length,
    int channel, int division, qint64 fromMs, qint64 toMs)
{
    MediaRangeSelection selection;
    selection.channel = channel;
    selection.division = division;
    selection.fromMs = fromMs;
    selection.toMs = toMs;
    if (toMs < fromMs)
        return selection;

    QVector<Candidate> candidates;
    for (const TRVMediaPtr &media : medias) {
        if (!media || !isRangeCandidate(*media, channel, division))
            continue;
        const qint64 start = *recordingStartMs(*media);
        // A recording is never longer than a day: one that starts a day before cannot reach in.
        if (start > toMs || start < fromMs - 86400000)
            continue;
        // The length is asked for only after the checks on name and start, so recordings far from
        // the range never reach the lookup or the unreadable list.
        const std::optional<qint64> lengthMs = lengthMsOf(length, *media);
        if (!lengthMs) {
            selection.unreadable.append(media);
            continue;
        }
        // A recording's end is exclusive: one that ends exactly at fromMs has nothing to give.
        if (start + *lengthMs <= fromMs)
            continue;
        candidates.append({ media, start, *lengthMs });
    }
    // At equal starts the longer recording goes first, so the shorter one is then dropped as lying
    // inside it.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.startMs != b.startMs ? a.startMs < b.startMs : a.lengthMs > b.lengthMs;
    });

    // Because starts are sorted and contained recordings are skipped, ends strictly increase in
    // this list. Comparing with the last entry alone is therefore enough.
    QVector<Candidate> kept;
    for (const Candidate &candidate : candidates) {
        if (!kept.isEmpty() && candidate.endMs() <= kept.back().endMs())
            continue; // wholly inside the one before: nothing new
        kept.append(candidate);
    }

    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Candidate &c = kept.at(i);
        MediaRangePiece piece;
        piece.media = c.media;
        piece.startMs = c.startMs;
        piece.lengthMs = c.lengthMs;
        piece.fromMs = std::max<qint64>(0, fromMs - c.startMs);
        qint64 end = c.lengthMs;
        if (i + 1 < kept.size())
            end = std::min(end, kept.at(i + 1).startMs - c.startMs);
        // Strictly greater: a part that ends exactly at toMs keeps its natural end and is not
        // marked.
        if (c.startMs + end > toMs) {
            end = toMs - c.startMs;
            piece.endsAtMark = true;
        }
        piece.toMs = end;
        // Drops a recording whose successor starts at or before fromMs, since its part would end
        // before it begins. A recording that starts exactly at toMs stays, with both offsets 0,
        // because the mark includes that one picture.
        if (piece.toMs < piece.fromMs || (piece.toMs == piece.fromMs && !piece.endsAtMark))
            continue;
        selection.pieces.append(piece);
    }

    qint64 covered = fromMs;
    for (const MediaRangePiece &piece : std::as_const(selection.pieces)) {
        const qint64 begin = piece.startMs + piece.fromMs;
        if (begin - covered >= kMediaJoinToleranceMs)
            selection.gaps.append({ covered, begin });
        covered = piece.startMs + piece.toMs;
    }
    if (!selection.pieces.isEmpty() && selection.pieces.back().endsAtMark)
        covered = toMs;
    // Without pieces the whole range is reported as a gap, even when it is shorter than the
    // tolerance.
    if (toMs - covered >= kMediaJoinToleranceMs || (selection.pieces.isEmpty() && toMs >= fromMs))
        selection.gaps.append({ covered, toMs });
    return selection;
}

std::optional<int> divisionCoveringStart(const QVector<TRVMediaPtr> &medias, const TRVLengthLookup &length,
    qint64 fromMs, qint64 toMs, std::optional<int> channel)
{
    static const int kPreference[] = { TRVMedia::Always, TRVMedia::Motion, TRVMedia::Event };
    std::optional<int> best;
    auto rank = [](int division) {
        // Position in the preference list, lower being better; a mode not listed gets 3 and loses
        // to the others.
        return int(
            std::find(std::begin(kPreference), std::end(kPreference), division) - std::begin(kPreference));
    };
    std::optional<qint64> firstLater;
    std::optional<int> firstLaterDivision;
    for (const TRVMediaPtr &media : medias) {
        if (!media)
            continue;
        const int mediaChannel = recordingChannel(*media);
        // Without a requested channel, recordings of unknown direction are passed over.
        if (channel ? mediaChannel != *channel : mediaChannel == TRVMediaDirectionUnknown)
            continue;
        // Given the recording's own channel and mode, this tests only the extension and the start
        // time.
        if (!isRangeCandidate(*media, mediaChannel, media->mediaDivision()))
            continue;
        const qint64 start = *recordingStartMs(*media);
        if (start > toMs)
            continue;
        // A start after fromMs serves only as a fallback, so its length is not looked up. The
        // earliest start wins, and rank settles ties.
        if (start > fromMs) {
            if (!firstLater || start < *firstLater
                || (start == *firstLater && rank(media->mediaDivision()) < rank(*firstLaterDivision))) {
                firstLater = start;
                firstLaterDivision = media->mediaDivision();
            }
            continue;
        }
        const std::optional<qint64> lengthMs = lengthMsOf(length, *media);
        if (!lengthMs || start + *lengthMs <= fromMs)
            continue;
        if (!best || rank(media->mediaDivision()) < rank(*best))
            best = media->mediaDivision();
    }
    return best ? best : firstLaterDivision;
}

QString divisionName(int division)
{
    // Unlisted values also become "always", so turning a name back may not return the number it
    // came from.
    switch (division) {
    case TRVMedia::Motion:
        return QStringLiteral("motion");
    case TRVMedia::Event:
        return QStringLiteral("event");
    default:
        return QStringLiteral("always");
    }
}

std::optional<int> divisionFromName(const QString &name)
{
    // Compares against divisionName itself, so the two directions cannot drift apart. The match is
    // case-sensitive.
    for (int division : { int(TRVMedia::Always), int(TRVMedia::Motion), int(TRVMedia::Event) }) {
        if (name == divisionName(division))
            return division;
    }
    return std::nullopt;
}

QString divisionPrefix(int division)
{
    switch (division) {
    case TRVMedia::Motion:
        return QStringLiteral("motion_");
    case TRVMedia::Event:
        return QStringLiteral("event_");
    default:
        return QStringLiteral("alwa_");
    }
}
