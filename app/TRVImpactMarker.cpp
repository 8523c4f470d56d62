/*
 * Marks the rows of a recording list that hold an impact or are damaged, on one low-priority pool
 * thread. start() ends the previous run, marks what the index knows, then reads the other
 * recordings: their headers first, then the files drive by drive. The worker changes no member
 * itself; it posts its findings to the marker's own thread, where they are taken only if their
 * generation is still the current one. cancel() sets the run's flag and raises the generation,
 * which stops the worker and voids calls already queued.
 */
#include "TRVImpactMarker.h"

#include "DriveGrouping.h"
#include "ImpactDetection.h"
#include "MovieLength.h"

#include <QDir>
#include <QHash>

#include <QMetaObject>
#include <QThread>

namespace {

constexpr unsigned long kHeldPollMs = 20;

} // namespace

TRVImpactMarker::TRVImpactMarker(QObject *parent)
    : QObject(parent)
{
    // With one thread a new run begins only after the old one has left the pool.
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowestPriority);
}

TRVImpactMarker::~TRVImpactMarker()
{
    cancel();
    m_pool.waitForDone();
}

void TRVImpactMarker::cancel()
{
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
    ++m_generation;
    m_marking = false;
    if (!m_rows.isEmpty()) {
        m_rows.clear();
        emit impactRowsChanged(m_rows);
    }
    if (!m_damagedRows.isEmpty()) {
        m_damagedRows.clear();
        emit damagedRowsChanged(m_damagedRows);
    }
}

void TRVImpactMarker::setHeld(bool held)
{
    // All runs share this flag, so a hold lasts through cancel() and start(); the cancel flag is
    // new for each run.
    m_held->store(held);
}

void TRVImpactMarker::start(const QVector<TRVMediaPtr> &medias, const TRVIndexedMarks &indexed)
{
    cancel();
    // An empty list ends here: isMarking() stays false and finished() is not emitted.
    if (medias.isEmpty())
        return;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    m_marking = true;
    // The first start() runs as generation 1, the second as 2. A finding of run 1 that is still
    // queued then arrives with 1 and is dropped.
    const quint64 generation = m_generation;
    // The marker outlives its runs: its destructor waits for them, and calls it has not run yet
    // go with it.
    TRVImpactMarker *marker = this;
    m_pool.start([marker, medias, indexed, cancelled, held = m_held, generation] {
        // Waits out a hold in steps of kHeldPollMs. A cancel ends the wait too, otherwise the
        // destructor would wait for as long as the marker is held.
        const auto mayGoOn = [&cancelled, &held] {
            while (held->load() && !cancelled->load())
                QThread::msleep(kHeldPollMs);
            return !cancelled->load();
        };
        if (!mayGoOn())
            return;
        // Recordings the index knows are marked from it; the others are read.
        QHash<QString, qsizetype> known;
        // Keys must equal the media's path() exactly; a recording whose path is spelled
        // differently counts as unknown and is read.
        known.reserve(indexed.recordings.size());
        for (qsizetype i = 0; i < indexed.recordings.size(); ++i)
            known.insert(
                QDir::cleanPath(indexed.folder + QLatin1Char('/') + indexed.recordings.at(i).path), i);
        QSet<qint64> damaged, indexedImpacts;
        QVector<TRVMediaPtr> unknown;
        QVector<qint64> rowOfUnknown;
        for (qsizetype row = 0; row < medias.size(); ++row) {
            const auto found = known.constFind(medias.at(row)->path());
            if (found == known.constEnd()) {
                unknown.append(medias.at(row));
                rowOfUnknown.append(row);
                continue;
            }
            const LibraryRecording &recording = indexed.recordings.at(*found);
            if (recording.damaged)
                damaged.insert(row);
            if (recording.impactCount > 0)
                indexedImpacts.insert(row);
        }
        if (!indexedImpacts.isEmpty())
            QMetaObject::invokeMethod(marker,
                [marker, generation, indexedImpacts] { marker->foundImpacts(generation, indexedImpacts); });
        // The movie headers read for the drives also tell which recordings were not closed.
        QHash<const TRVMedia *, qint64> rowOf;
        for (qsizetype i = 0; i < unknown.size(); ++i)
            rowOf.insert(unknown.at(i).get(), rowOfUnknown.at(i));
        const QVector<TRVDrive> drives = groupDrives(unknown, [&rowOf, &damaged](const TRVMedia &media) {
            const MovieHeader header = readMovieHeader(media.path());
            if (header.damaged())
                damaged.insert(rowOf.value(&media, -1));
            return header.length ? header.length->seconds() : -1.0;
        });
        if (!damaged.isEmpty())
            QMetaObject::invokeMethod(
                marker, [marker, generation, damaged] { marker->foundDamaged(generation, damaged); });
        for (const qsizetype index : newestDrivesFirst(drives)) {
            if (!mayGoOn())
                return;
            if (!recordingHoldsImpact(unknown.at(index)->path()))
                continue;
            // index counts within unknown, not within the list. If rows 0 and 2 of four are
            // indexed, unknown holds rows 1 and 3, and index 1 stands for row 3.
            const qint64 row = rowOfUnknown.at(index);
            QMetaObject::invokeMethod(
                marker, [marker, generation, row] { marker->foundImpacts(generation, { row }); });
        }
        // Posted last, so it is handled after the run's findings. A cancelled run may return
        // before this, but cancel() has cleared m_marking already.
        QMetaObject::invokeMethod(marker, [marker, generation] { marker->ended(generation); });
    });
}

void TRVImpactMarker::foundImpacts(quint64 generation, const QSet<qint64> &rows)
{
    // contains() with a set asks whether all its rows are there, so the signal goes out only when
    // the set grows.
    if (generation != m_generation || m_rows.contains(rows))
        return;
    m_rows.unite(rows);
    emit impactRowsChanged(m_rows);
}

void TRVImpactMarker::foundDamaged(quint64 generation, const QSet<qint64> &rows)
{
    if (generation != m_generation || m_damagedRows.contains(rows))
        return;
    m_damagedRows.unite(rows);
    emit damagedRowsChanged(m_damagedRows);
}

void TRVImpactMarker::ended(quint64 generation)
{
    // A late call of an old run must not clear m_marking for the run that replaced it.
    if (generation != m_generation)
        return;
    m_marking = false;
    emit finished();
}
