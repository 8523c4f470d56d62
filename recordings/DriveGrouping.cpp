/*
 * Joins recordings into drives: within one channel and division, a recording belongs to the open
 * drive if it starts no earlier than the drive and at most kDriveGapSeconds after the latest end
 * so far. groupDrives applies this to the whole list, while driveAround finds just the drive of
 * one row and looks up as few lengths as it can. The rule is written out in both, so they have to
 * change together. Members are indexes into the caller's list, which the last functions map back
 * or put in order.
 */
#include "DriveGrouping.h"

#include "MovieLength.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Days from 1970-01-01 to the first of the month (proleptic Gregorian).
qint64 daysFromCivil(qint64 year, int month)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, where plain division would round towards zero.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    // Days since 1 March: April gives (153 * 1 + 2) / 5 = 31 and January gives 306.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For January 1970 the year is 1969, era 4 and year 369 of it: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

struct OpenDrive
{
    qsizetype drive = -1; // index into the result
    qint64 end = 0;
};

int keyOf(int channel, int division)
{
    // Gives 0 to 8 for channels and divisions of 0 to 2, which is what the array in groupDrives
    // holds; channel 2 with division 1 is 7.
    return channel * 3 + division;
}

int divisionOf(const TRVMedia &media)
{
    return qBound(0, media.mediaDivision(), 2);
}

qint64 endOf(qint64 start, double seconds)
{
    // An unknown length makes the recording end where it starts, so the next one can still join
    // within the gap.
    if (!std::isfinite(seconds) || seconds <= 0)
        return start;
    // Rounded up, so 59.2 seconds count as 60. The cap keeps the conversion in range, and
    // driveAround's search relies on no recording lasting longer.
    return start + qint64(std::ceil(std::min(seconds, double(kLongestRecordingSeconds))));
}

} // namespace

TRVMediaDirection recordingChannel(const TRVMedia &media)
{
    return mediaNameDirection(media.mediaName());
}

std::optional<qint64> recordingStartSecond(const TRVMedia &media)
{
    if (media.year() == 0)
        return std::nullopt; // the name carries no valid time
    // The day counts from 1, hence the - 1: 00:01:05 on 2 January 1970 gives 86465. No time zone
    // is applied.
    const qint64 days = daysFromCivil(media.year(), media.month()) + media.day() - 1;
    return days * 86400 + media.hour() * 3600 + media.minute() * 60 + media.second();
}

QVector<TRVDrive> groupDrives(const QVector<TRVMediaPtr> &medias, const TRVLengthLookup &length)
{
    QVector<TRVDrive> drives;
    OpenDrive open[9]; // one per channel and division
    for (qsizetype i = 0; i < medias.size(); ++i) {
        const TRVMedia &media = *medias.at(i);
        const int channel = recordingChannel(media);
        const int division = divisionOf(media);
        const std::optional<qint64> start = recordingStartSecond(media);
        // A recording without a time forms a drive of its own and leaves the open one as it is, so
        // the next dated recording can still join that.
        if (!start) {
            drives.append({ { i }, channel, division, std::nullopt, std::nullopt });
            continue;
        }
        const qint64 end = endOf(*start, length ? length(media) : 0.0);
        OpenDrive &current = open[keyOf(channel, division)];
        // With a start at 100 and a length of 59.2 the drive ends at 160 and takes starts from 100
        // to 160 plus the gap. An earlier start, as in an unsorted list, opens a new drive.
        if (current.drive >= 0 && *start >= *drives.at(current.drive).startSecond
            && *start <= current.end + kDriveGapSeconds) {
            TRVDrive &drive = drives[current.drive];
            drive.members.append(i);
            // A short recording may end before a longer one that began earlier, so the end never
            // moves back.
            current.end = std::max(current.end, end);
            drive.endSecond = current.end;
            continue;
        }
        // The size is read before the append and so is the new drive's index. The previous drive
        // of this key is closed from here on.
        current = { drives.size(), end };
        drives.append({ { i }, channel, division, start, end });
    }
    return drives;
}

TRVDrive driveAround(const QVector<TRVMediaPtr> &medias, qsizetype row, const TRVLengthLookup &length)
{
    if (row < 0 || row >= medias.size())
        return {};
    const TRVMedia &media = *medias.at(row);
    const int channel = recordingChannel(media);
    const int division = divisionOf(media);
    const std::optional<qint64> rowStart = recordingStartSecond(media);
    if (!rowStart)
        return { { row }, channel, division, std::nullopt, std::nullopt };
    const int key = keyOf(channel, division);
    // Recordings of another key and those without a time both give nothing, so the loops below
    // pass over them.
    auto startInDrives = [&](qsizetype i) -> std::optional<qint64> {
        const TRVMedia &other = *medias.at(i);
        if (keyOf(recordingChannel(other), divisionOf(other)) != key)
            return std::nullopt;
        return recordingStartSecond(other);
    };
    // A lookup may have to read the movie, and both passes can ask for the same recording, so each
    // length is fetched once per call.
    QHash<qsizetype, qint64> ends; // read lengths, by list index
    auto endAt = [&](qsizetype i, qint64 start) {
        auto found = ends.constFind(i);
        if (found != ends.constEnd())
            return *found;
        return *ends.insert(i, endOf(start, length ? length(*medias.at(i)) : 0.0));
    };

    // The recordings of the row's channel and mode up to it, by their starts alone (names, no reads),
    // with the latest start so far: nothing before a point reaches further than that plus the bound.
    QVector<qsizetype> earlier;
    QVector<qint64> starts, latestStart;
    // The row itself is included and has a start, so the lists are never empty and fresh begins at
    // 0 or above.
    for (qsizetype i = 0; i <= row; ++i) {
        if (const std::optional<qint64> start = startInDrives(i)) {
            earlier.append(i);
            starts.append(*start);
            latestStart.append(latestStart.isEmpty() ? *start : std::max(latestStart.last(), *start));
        }
    }
    // Back from the row to a recording that no earlier one reaches: the grouping starts afresh there.
    qsizetype fresh = earlier.size() - 1;
    for (; fresh > 0; --fresh) {
        const qint64 start = starts.at(fresh);
        bool reached = false;
        for (qsizetype j = fresh - 1; j >= 0 && !reached; --j) {
            // latestStart never falls as j grows, so once even the longest recording could not
            // reach, none further back can.
            if (latestStart.at(j) + kLongestRecordingSeconds + kDriveGapSeconds < start)
                break;
            // The starts alone rule out most candidates; a length is looked up only where it can
            // decide.
            if (starts.at(j) + kLongestRecordingSeconds + kDriveGapSeconds >= start)
                reached = endAt(earlier.at(j), starts.at(j)) + kDriveGapSeconds >= start;
        }
        if (!reached)
            break;
    }

    // On from there by the grouping's own rule until the row's drive is closed.
    TRVDrive drive;
    qint64 end = 0;
    for (qsizetype i = earlier.at(fresh); i < medias.size(); ++i) {
        const std::optional<qint64> start = startInDrives(i);
        if (!start)
            continue;
        if (!drive.members.isEmpty() && *start >= *drive.startSecond && *start <= end + kDriveGapSeconds) {
            drive.members.append(i);
            end = std::max(end, endAt(i, *start));
            drive.endSecond = end;
            continue;
        }
        // Before and at the row a recording that doesn't join starts the drive over; after it, it
        // closes the row's drive.
        if (i > row)
            break;
        end = endAt(i, *start);
        drive = { { i }, channel, division, start, end };
    }
    return drive;
}

QVector<qsizetype> driveOfEachRecording(const QVector<TRVDrive> &drives, qsizetype recordingCount)
{
    // -1 remains for a recording that is in no drive; members outside the list are ignored.
    QVector<qsizetype> result(recordingCount, -1);
    for (qsizetype d = 0; d < drives.size(); ++d) {
        for (qsizetype member : drives.at(d).members) {
            if (member >= 0 && member < recordingCount)
                result[member] = d;
        }
    }
    return result;
}

QVector<qsizetype> newestDrivesFirst(const QVector<TRVDrive> &drives)
{
    QVector<qsizetype> order(drives.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Drives with a start come first, latest start first, then those without one. The stable sort
    // keeps the given order among equal starts and among undated drives.
    std::stable_sort(order.begin(), order.end(), [&drives](qsizetype a, qsizetype b) {
        const std::optional<qint64> &x = drives.at(a).startSecond;
        const std::optional<qint64> &y = drives.at(b).startSecond;
        if (x.has_value() != y.has_value())
            return x.has_value();
        return x.has_value() && *x > *y;
    });
    // The result lists recordings, not drives: each drive's members stay together in their own
    // order.
    QVector<qsizetype> indexes;
    for (const qsizetype d : std::as_const(order))
        indexes += drives.at(d).members;
    return indexes;
}

TRVLengthLookup movieHeaderLengths()
{
    return [](const TRVMedia &media) { return movieLengthSeconds(media.path()); };
}
