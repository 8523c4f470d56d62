#pragma once

#include "TRVMedia.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>
#include <vector>

class TRVMediaList;

// Told when a scan has put its new list in place. Called on the scan's background thread; the
// receiver moves to its own thread itself.
class TRVMediaListDelegate
{
public:
    virtual ~TRVMediaListDelegate() = default;
    virtual void mediaListChanged(TRVMediaList *list) = 0;
};

// The recording library: every recording below a folder, in display order.
//
// A scan builds its complete sorted list apart and puts it in place in one step, so readers on other
// threads see either the old list or the new one. Scans may overlap; the one started last wins: an
// older scan stops listing as soon as it is overtaken and neither replaces the list nor notifies.
class TRVMediaList
{
public:
    static constexpr int kMaxListing = 15000;

    TRVMediaList();
    // Waits for running scans (they stop early). The delegate must not block on the destroying thread.
    ~TRVMediaList();
    TRVMediaList(const TRVMediaList &) = delete;
    TRVMediaList &operator=(const TRVMediaList &) = delete;

    void setDelegate(TRVMediaListDelegate *delegate) { m_delegate.store(delegate); }
    TRVMediaListDelegate *delegate() const { return m_delegate.load(); }

    // Stores the folder and, when not empty, starts a background scan of it. An empty path leaves the
    // list as it is.
    void setDirectoryPath(const QString &path);
    QString directoryPath() const;
    // Forgets the folder and its recordings (its volume has gone); a running scan is overtaken and
    // neither replaces the empty list nor notifies.
    void clear();

    qint64 count() const;
    TRVMediaPtr mediaAtIndex(qint64 index) const; // nullptr outside 0 .. count-1
    QVector<TRVMediaPtr> medias() const; // a consistent copy of the whole list
    void addMedia(const TRVMediaPtr &media);
    // The folder's recordings as an index of it knows them, so no scan is needed: the list holds
    // them all (no kMaxListing), in display order, and a running scan is overtaken. The delegate is
    // told on the calling thread.
    void setMedias(const QString &folder, QVector<TRVMediaPtr> medias);

    // Synchronous pieces of the scan, also used by torva-tool and the tests.
    static QVector<TRVMediaPtr> scanFolder(const QString &folder); // eachDir + sort
    // Appends the recordings of folder and of every folder below it, in listing order. A folder
    // listing stops once the array holds kMaxListing or more recordings; the folders around it go on.
    static void eachDir(const QString &folder, QVector<TRVMediaPtr> &array);
    static TRVMediaPtr createMediaByPath(const QString &path); // nullptr when the name is no recording's
    // The same for a path that is absolute and clean already, as the walk lists them.
    static TRVMediaPtr createMediaByCleanPath(const QString &normalised);
    static bool checkTimeByName(QStringView baseName, qint64 startPos);

    // A recording as a listing prints it, made without a TRVMedia (two allocations and a decoded
    // path a file, which were most of the command line's scan).
    struct Listed
    {
        qint64 orderKey = 0; // the recording's dateOrderKey
        const char *path = nullptr; // its path's file system bytes, kept by the ListedRecordings
        int pathLength = 0;
        bool plain = false; // the path is ASCII
        int mediaDivision() const { return int(TRVMedia::Event - orderKey % 4); }
        // The digits of yyyymmddhhmiss, as the recording's fields give them.
        qint64 timeKey() const { return orderKey / 4; }
        QString decodedPath() const; // the recording's path()
    };
    struct ListedRecordings
    {
        std::vector<Listed> entries; // in the walk's order
        // The entries in scanFolder's order: each its order key and, in the low bits, its place in
        // entries (so equal keys keep the walk's order, as sortMedias keeps them).
        std::vector<quint64> order;
        static constexpr int kPlaceBits = 17;
        const Listed &at(quint64 ordered) const { return entries[ordered & ((1u << kPlaceBits) - 1)]; }
        std::vector<std::vector<char>> bytes; // the paths, a folder's in each
    };
    // The recordings scanFolder gives.
    static ListedRecordings listFolder(const QString &folder);
    static void sortMedias(QVector<TRVMediaPtr> &medias); // compareDate order

    // Waits until no scan runs. Not to be called from the delegate.
    void waitForScans() const;

private:
    void runScan(const QString &folder, quint64 generation);

    mutable QMutex m_mutex; // guards m_medias and m_directoryPath
    QVector<TRVMediaPtr> m_medias;
    QString m_directoryPath;
    std::atomic<TRVMediaListDelegate *> m_delegate { nullptr };
    std::atomic<quint64> m_scanGeneration { 0 }; // of the scan started last

    mutable QMutex m_scansMutex;
    mutable QList<QFuture<void>> m_scans;
};
