// Grouping 15000 recordings (front and rear, one-minute files with a stop now and then) into drives:
// once with the lengths given, once reading every file's movie header from disk. And the drive of one
// recording of 100,000: grouping the whole list against walking out from the recording.
#include "DriveGrouping.h"
#include "TRVMediaList.h"
#include "TelemetryWriter.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unordered_map>

namespace {

constexpr int kRecordings = 15000;

QByteArray be32(quint32 value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
    return out;
}

QByteArray box(const char *type, const QByteArray &contents)
{
    return be32(quint32(8 + contents.size())) + QByteArray(type, 4) + contents;
}

// "ftyp" and a "moov" whose "mvhd" says 60 s, then room standing in for the rest of the movie box.
QByteArray smallMovie()
{
    const QByteArray mvhd
        = box("mvhd", be32(0) + be32(0) + be32(0) + be32(1000) + be32(60000) + QByteArray(80, '\0'));
    return box("ftyp", QByteArray("isom\0\0\2\0isom", 12))
        + box("moov", mvhd + box("trak", QByteArray(400, '\0')));
}

struct Card
{
    QTemporaryDir dir;
    QVector<TRVMediaPtr> medias;
    std::unordered_map<const TRVMedia *, double> lengths;
};

void fill(Card &made, int recordings)
{
    const QByteArray movie = smallMovie();
    QDateTime start(QDate(2024, 5, 17), QTime(7, 0, 0), Qt::UTC);
    for (int i = 0; i < recordings / 2; ++i) {
        start = start.addSecs(i % 40 == 39 ? 3600 : 60); // a stop every 40 minutes
        for (const char *channel : { "F", "R" }) {
            const QString name
                = QStringLiteral("alwa_%1_%2.mp4")
                      .arg(start.toString(QStringLiteral("yyyyMMdd_hhmmss")), QLatin1String(channel));
            const QString path = made.dir.filePath(name);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(movie) != movie.size())
                std::abort();
            made.medias.append(TRVMedia::mediaWithPath(path));
        }
    }
    TRVMediaList::sortMedias(made.medias);
    for (const TRVMediaPtr &media : made.medias)
        made.lengths.emplace(media.get(), 60.0);
}

Card &card()
{
    static Card c;
    if (c.medias.isEmpty())
        fill(c, kRecordings);
    return c;
}

// A library's worth: the drive of one recording, as the player looks it up on each load.
Card &library()
{
    static Card c;
    if (c.medias.isEmpty())
        fill(c, 100000);
    return c;
}

void BM_DriveOfOneRecordingGroupingTheWholeLibrary(benchmark::State &state)
{
    Card &c = library();
    const qsizetype row = c.medias.size() * 3 / 4;
    qsizetype members = 0;
    for (auto _ : state) {
        const QVector<TRVDrive> drives = groupDrives(c.medias, movieHeaderLengths());
        members = drives.at(driveOfEachRecording(drives, c.medias.size()).at(row)).members.size();
        benchmark::DoNotOptimize(members);
    }
    state.counters["members"] = double(members);
}
BENCHMARK(BM_DriveOfOneRecordingGroupingTheWholeLibrary)->Unit(benchmark::kMillisecond);

void BM_DriveOfOneRecordingFromItsNeighbours(benchmark::State &state)
{
    Card &c = library();
    const qsizetype row = c.medias.size() * 3 / 4;
    qsizetype members = 0;
    int reads = 0;
    for (auto _ : state) {
        reads = 0;
        const TRVLengthLookup headers = movieHeaderLengths();
        members = driveAround(c.medias, row, [&](const TRVMedia &media) {
            ++reads;
            return headers(media);
        }).members.size();
        benchmark::DoNotOptimize(members);
    }
    state.counters["members"] = double(members);
    state.counters["headers"] = double(reads);
}
BENCHMARK(BM_DriveOfOneRecordingFromItsNeighbours)->Unit(benchmark::kMillisecond);

void BM_GroupDrivesLengthsGiven(benchmark::State &state)
{
    Card &c = card();
    const TRVLengthLookup lookup = [&c](const TRVMedia &media) { return c.lengths.at(&media); };
    qsizetype drives = 0;
    for (auto _ : state) {
        drives = groupDrives(c.medias, lookup).size();
        benchmark::DoNotOptimize(drives);
    }
    state.counters["drives"] = double(drives);
}
BENCHMARK(BM_GroupDrivesLengthsGiven)->Unit(benchmark::kMillisecond);

void BM_GroupDrivesReadingMovieHeaders(benchmark::State &state)
{
    Card &c = card();
    const TRVLengthLookup lookup = movieHeaderLengths();
    qsizetype drives = 0;
    for (auto _ : state) {
        drives = groupDrives(c.medias, lookup).size();
        benchmark::DoNotOptimize(drives);
    }
    state.counters["drives"] = double(drives);
}
BENCHMARK(BM_GroupDrivesReadingMovieHeaders)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
