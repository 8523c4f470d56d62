/*
 * Times card backups and library views on large synthetic data built under benchRoot(). writeCard
 * fills a card folder for the two backup benchmarks, which hand it to backupCard: one compares it
 * with cp, the other repeats a backup into a library that already holds the files. bigLibrary
 * builds one indexed library per process, shared by the two benchmarks over 100,000 recordings;
 * whichever runs first builds it before its own timed loop. The backup and list benchmarks also
 * check counts and report an error when the work was not what they meant to time.
 */
#include "BenchSpread.h"
#include "BenchSupport.h"

#include "LibraryLayout.h"
#include "TRVCardBackup.h"
#include "TRVLibraryIndex.h"
#include "TRVLibraryListModel.h"
#include "TRVLibraryWindowController.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A variable that is set but empty counts as unset. The folder is made here, so callers can build
// paths under it at once.
QString benchRoot()
{
    const QString root = qEnvironmentVariableIsEmpty("TORVA_BENCH_DIR")
        ? QDir::tempPath() + QStringLiteral("/torva-bench-archive")
        : qEnvironmentVariable("TORVA_BENCH_DIR");
    QDir().mkpath(root);
    return root;
}

// Two numbers share each minute: even is front, odd is rear. So 5 gives minute 2 and the name
// alwa_20240101_060200_R.mp4. extraSeconds moves the start later, which bigLibrary uses for the
// stops between drives.
QString recordingName(int i, qint64 extraSeconds = 0)
{
    const QDateTime start
        = QDateTime(QDate(2024, 1, 1), QTime(6, 0), Qt::UTC).addSecs(qint64(i / 2) * 60 + extraSeconds);
    return QStringLiteral("alwa_%1_%2.mp4")
        .arg(start.toString(QStringLiteral("yyyyMMdd_HHmmss")),
            i % 2 ? QStringLiteral("R") : QStringLiteral("F"));
}

// Starts from an empty folder, so that files left by an earlier run cannot upset the counts the
// benchmarks check.
void writeCard(const QString &card, int files, qint64 bytesEach)
{
    QDir(card).removeRecursively();
    QDir().mkpath(card + QStringLiteral("/Normal"));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run. fillRange counts 32-bit words, so the 1 MiB
    // chunk is 262,144 of them.
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
    for (int i = 0; i < files; ++i) {
        QFile file(card + QStringLiteral("/Normal/") + recordingName(i));
        file.open(QIODevice::WriteOnly);
        // The last write is cut short where needed: 64 MiB takes 64 full chunks, 64 KiB a single
        // write of 65,536 bytes.
        for (qint64 done = 0; done < bytesEach; done += chunk.size()) {
            chunk[0] = char(i); // no two files alike
            file.write(chunk.constData(), std::min<qint64>(chunk.size(), bytesEach - done));
        }
    }
}

double seconds(QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs (TORVA_BENCH_RUNS, 15 unless said) of cp -r, cp -r + sync -f and the backup reading back from
// the disk and after the flush, in an order that turns each run so that none always goes first.
void BM_Backup2GBAgainstCp(benchmark::State &state)
{
    const QString root = benchRoot();
    const QString card = root + QStringLiteral("/card-2g");
    const QString out = root + QStringLiteral("/out");
    // 32 files of 64 MiB make the 2 GiB; the check on outcome.copied below repeats the 32.
    writeCard(card, 32, qint64(64) << 20);
    const int runs = qEnvironmentVariableIsEmpty("TORVA_BENCH_RUNS")
        ? 15
        : qEnvironmentVariableIntValue("TORVA_BENCH_RUNS");
    // Removes the previous copy and flushes the file system, so that one side's pending writes are
    // not charged to the next. It runs before the timer starts.
    auto settle = [&] {
        QDir(out).removeRecursively();
        QProcess::execute(QStringLiteral("sync"), { QStringLiteral("-f"), root });
    };
    // Sides is the number of real sides and sizes the arrays; names must keep the same order.
    enum Side { Cp, CpSync, FromDisk, AfterFlush, Sides };
    const char *names[Sides] = { "cp", "cp_sync", "backup", "backup_cache" };
    auto measure = [&](int side) {
        settle();
        // Each starts with the card in the page cache (it was just written or read).
        QElapsedTimer timer;
        timer.start();
        if (side == Cp || side == CpSync) {
            // settle has removed out, so cp makes out itself the copy. If out existed, cp would
            // put the card inside it.
            QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-r"), card, out });
            // cp leaves its bytes in the page cache; the backup's are on the disk when it says so.
            if (side == CpSync)
                QProcess::execute(QStringLiteral("sync"), { QStringLiteral("-f"), out });
            return seconds(timer);
        }
        BackupRequest request { card, out };
        request.readBack = side == FromDisk ? ReadBack::FromDisk : ReadBack::AfterFlush;
        const BackupOutcome outcome = backupCard(request);
        const double took = seconds(timer);
        if (!outcome.ok() || outcome.copied != 32)
            state.SkipWithError("backup failed");
        return took;
    };
    for (auto _ : state) {
        std::vector<double> times[Sides];
        for (int run = 0; run < runs; ++run) {
            // Run 0 goes cp, cp_sync, backup, backup_cache; run 1 starts at cp_sync and ends with
            // cp. After four runs each side has held each place once.
            for (int k = 0; k < Sides; ++k) {
                const int side = (run + k) % Sides;
                times[side].push_back(measure(side));
            }
        }
        settle();
        Spread spreads[Sides];
        for (int side = 0; side < Sides; ++side) {
            spreads[side] = spreadOf(times[side]);
            state.counters[std::string(names[side]) + "_s"] = spreads[side].median;
            state.counters[std::string(names[side]) + "_min"] = spreads[side].min;
            state.counters[std::string(names[side]) + "_max"] = spreads[side].max;
        }
        // The backup that reads back from the disk gives the benchmark its reported time; the
        // other sides appear as counters.
        state.SetIterationTime(spreads[FromDisk].median);
        // A ratio of medians: 1.25 means the backup took a quarter longer than the copy it is set
        // against.
        state.counters["ratio"] = spreads[FromDisk].median / spreads[Cp].median;
        state.counters["ratio_sync"] = spreads[FromDisk].median / spreads[CpSync].median;
        state.counters["ratio_cache"] = spreads[AfterFlush].median / spreads[Cp].median;
        state.counters["ratio_cache_sync"] = spreads[AfterFlush].median / spreads[CpSync].median;
    }
    QDir(card).removeRecursively();
}
// One iteration, because the body does its own repeats. Manual time reports the median set above
// in place of the whole loop with its flushes.
BENCHMARK(BM_Backup2GBAgainstCp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SecondBackupOf1000(benchmark::State &state)
{
    const QString root = benchRoot();
    const QString card = root + QStringLiteral("/card-1000");
    const QString library = root + QStringLiteral("/library-1000");
    writeCard(card, 1000, 64 * 1024);
    QDir(library).removeRecursively();
    // This first backup is not timed. It fills the library, so the timed ones meet 1,000 files
    // already there and should skip them all.
    backupCard({ card, library });
    for (auto _ : state) {
        const BackupOutcome outcome = backupCard({ card, library });
        if (outcome.copied != 0 || outcome.skipped != 1000)
            state.SkipWithError("the second backup copied something");
    }
    QDir(card).removeRecursively();
    QDir(library).removeRecursively();
}
BENCHMARK(BM_SecondBackupOf1000)->Iterations(5)->Unit(benchmark::kMillisecond);

// A library of 100,000 one-minute recordings (front and rear, a drive every 40 minutes, one fix a
// second moving east at 15 m/s), with its files (empty) so that the index is not stale.
struct BigLibrary
{
    // Also the mark that the library has been built: bigLibrary returns at once when it is not
    // empty.
    QString folder;
    qint64 indexBytes = 0;
    // A spot beside one known track, used for the search by place.
    double pointLatitude = 0;
    double pointLongitude = 0;
};

const BigLibrary &bigLibrary()
{
    static BigLibrary library;
    if (!library.folder.isEmpty())
        return library;
    library.folder = benchRoot() + QStringLiteral("/library-100k");
    QDir(library.folder).removeRecursively();
    QDir().mkpath(library.folder);
    {
        // The folder was just emptied, so opening the index here gives the bulk inserts their
        // tables. The block ends this object's life before the second connection opens the same
        // database.
        TRVLibraryIndex index(library.folder);
        index.open(nullptr);
    }
    {
        // The rows go straight into SQLite through a connection of their own. It lives in a block
        // with its queries because Qt needs them gone before removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bulk"));
        db.setDatabaseName(library.folder + QLatin1Char('/') + QLatin1String(kLibraryIndexName));
        db.open();
        QSqlQuery q(db);
        // Drops the waits for the disk, which is bearable as the library can be built again. It
        // has to come before the transaction, since SQLite refuses the change inside one.
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        // One transaction around the 200,000 inserts spares a commit for each.
        db.transaction();
        q.prepare(
            QStringLiteral("INSERT INTO recordings(id, path, name, channel, mode, start, length, size, mtime,"
                           " sha256, source_path, backup_time, impacts)"
                           " VALUES(?, ?, ?, ?, 0, ?, 60, 0, ?, ?, ?, ?, 0)"));
        QSqlQuery t(db);
        t.prepare(QStringLiteral("INSERT INTO tracks(recording_id, min_lat, max_lat, min_lon, max_lon, track)"
                                 " VALUES(?, ?, ?, ?, ?, ?)"));
        // Milliseconds cut to a whole second. The row and the file get this same value, so they
        // agree even where file times have no finer part.
        const qint64 mtime = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
        for (int i = 0; i < 100000; ++i) {
            // 80 files are 40 minutes from two cameras, so each block of 80 adds ten minutes. File
            // 80 is driving minute 40 and starts at 06:50, the same moment as the start computed
            // below for its row.
            const QString name = recordingName(i, qint64(i / 80) * 600);
            const QString relative = libraryPathOfRecording(QStringLiteral("Normal/") + name);
            const QString path = library.folder + QLatin1Char('/') + relative;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.close();
            file.setFileTime(QDateTime::fromMSecsSinceEpoch(mtime), QFileDevice::FileModificationTime);
            const int minute = i / 2;
            const int drive = minute / 40;
            // Each drive starts somewhere else in a 50 km square around Seoul.
            const double baseLat = 37.3 + (drive % 97) * 0.005;
            // 97 and 89 share no factor, so the 1,250 drives start at different places. A minute
            // covers 900 m and a degree of longitude is taken as 88,000 m, so within a drive each
            // minute begins where the last one ended.
            const double baseLon = 126.7 + (drive % 89) * 0.006 + (minute % 40) * 900.0 / 88000.0;
            QVector<ReducedPoint> points;
            for (int s = 0; s < 60; ++s)
                points << ReducedPoint { baseLat, baseLon + s * 15.0 / 88000.0, double(s) };
            points = thinTrack(points);
            const std::optional<BoundingBox> box = boundingBoxOf(points);
            // Ten minutes' stop after every 40 minutes of driving.
            const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(6, 0), Qt::UTC)
                                        .addSecs(qint64(minute) * 60 + qint64(drive) * 600);
            // Values are bound by position, so this order must follow the placeholders. Mode,
            // length, size and impacts are constants in the SQL.
            q.addBindValue(i + 1);
            q.addBindValue(relative);
            q.addBindValue(name);
            q.addBindValue(i % 2);
            q.addBindValue(start.toSecsSinceEpoch());
            q.addBindValue(mtime);
            q.addBindValue(QString(64, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Normal/") + name);
            q.addBindValue(mtime);
            q.exec();
            t.addBindValue(i + 1);
            t.addBindValue(box->minLatitude);
            t.addBindValue(box->maxLatitude);
            t.addBindValue(box->minLongitude);
            t.addBindValue(box->maxLongitude);
            t.addBindValue(encodeTrack(points));
            t.exec();
            if (i == 12345) {
                // Puts the search point about 22 m north of this track, level with its position at
                // second 30.
                library.pointLatitude = baseLat + 0.0002;
                library.pointLongitude = baseLon + 30 * 15.0 / 88000.0;
            }
        }
        db.commit();
        q.finish();
        t.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bulk"));
    TRVLibraryIndex index(library.folder);
    index.open(nullptr);
    // The rows were inserted without going through TRVLibraryIndex, so the drives are rebuilt
    // before a benchmark searches them.
    index.rebuildDrives(nullptr);
    // The index is still open here, so part of it may sit in the write-ahead log. A file that does
    // not exist adds 0.
    for (const QString &suffix : { QString(), QStringLiteral("-wal") })
        library.indexBytes
            += QFileInfo(library.folder + QLatin1Char('/') + QLatin1String(kLibraryIndexName) + suffix)
                   .size();
    return library;
}

void BM_Open100000ToListPainted(benchmark::State &state)
{
    const BigLibrary &library = bigLibrary();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TRVLibraryWindowController window;
        window.resize(820, 560);
        window.openLibrary(library.folder);
        window.show();
        // grab renders the table into a pixmap at once, so painting is inside the measured time
        // without waiting for the event loop.
        window.findChild<QTableView *>(QStringLiteral("recordingTable"))->viewport()->grab();
        state.SetIterationTime(seconds(timer));
        if (window.model()->rowCount() != 100000)
            state.SkipWithError("not every recording listed");
        // Lets the background pass end after the time is taken, so that it does not run on into
        // the next iteration.
        if (window.isReindexing())
            waitFor(&window, &TRVLibraryWindowController::reindexFinished, 300000);
    }
    state.counters["index_MB"] = double(library.indexBytes) / 1e6;
}
BENCHMARK(BM_Open100000ToListPainted)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrivesNearAPointOf100000(benchmark::State &state)
{
    const BigLibrary &library = bigLibrary();
    TRVLibraryIndex index(library.folder);
    index.open(nullptr);
    qsizetype found = 0;
    for (auto _ : state)
        found = index.drivesNear(library.pointLatitude, library.pointLongitude, 100).size();
    state.counters["drives"] = double(found);
    state.counters["index_MB"] = double(library.indexBytes) / 1e6;
}
// The iteration count is left to the benchmark library, as one search is short beside building the
// data.
BENCHMARK(BM_DrivesNearAPointOf100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
