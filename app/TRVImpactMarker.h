#pragma once

#include "TRVLibraryIndex.h"
#include "TRVMedia.h"

#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QVector>

#include <atomic>
#include <memory>

// Finds which recordings of a new list hold an impact, in the background after the list is shown:
// the newest drive first, one file at a time on a thread of its own at low priority, so that the
// list, playback and its telemetry reads do not wait for it. A new list (another folder) stops the
// run of the old one, whose findings are dropped.

// What a library's index knows of the recordings under its folder (paths relative to it): their
// marks come from it, and only recordings it does not know are read.
struct TRVIndexedMarks
{
    QString folder;
    QVector<LibraryRecording> recordings;
};

class TRVImpactMarker : public QObject
{
    Q_OBJECT
public:
    explicit TRVImpactMarker(QObject *parent = nullptr);
    ~TRVImpactMarker() override;

    void start(const QVector<TRVMediaPtr> &medias, const TRVIndexedMarks &indexed = {});
    void cancel();
    // While held (a recording is being loaded) the marking waits before its next file, so that
    // the load has the machine to itself.
    void setHeld(bool held);
    // Rows of the current list found to hold an impact so far.
    const QSet<qint64> &impactRows() const { return m_rows; }
    // Rows of the current list whose recording was not closed (its index lost), found in the same
    // pass over the movie headers.
    const QSet<qint64> &damagedRows() const { return m_damagedRows; }
    bool isMarking() const { return m_marking; }

signals:
    void impactRowsChanged(const QSet<qint64> &rows);
    void damagedRowsChanged(const QSet<qint64> &rows);
    // The current list has been gone through.
    void finished();

private:
    void foundImpacts(quint64 generation, const QSet<qint64> &rows);
    void ended(quint64 generation);
    void foundDamaged(quint64 generation, const QSet<qint64> &rows);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::shared_ptr<std::atomic<bool>> m_held = std::make_shared<std::atomic<bool>>(false);
    quint64 m_generation = 0;
    QSet<qint64> m_rows;
    QSet<qint64> m_damagedRows;
    bool m_marking = false;
};
