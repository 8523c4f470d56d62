#pragma once

#include "TRVMedia.h"

#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>

class TRVMediaList;

// Told when a scan has put its new list in place. Called on the scan's background thread.
class TRVMediaListDelegate
{
public:
    virtual ~TRVMediaListDelegate() = default;
    virtual void mediaListChanged(TRVMediaList *list) = 0;
};

// The recording library: every recording below a folder, in display order.
class TRVMediaList
{
public:
    static constexpr int kMaxListing = 15000;

    TRVMediaList();
    ~TRVMediaList(); // waits for running scans

    void setDelegate(TRVMediaListDelegate *delegate) { m_delegate = delegate; }
    TRVMediaListDelegate *delegate() const { return m_delegate; }

    // Stores the folder and, when not empty, starts a background scan of it.
    void setDirectoryPath(const QString &path);
    QString directoryPath() const;

    qint64 count() const;
    TRVMediaPtr mediaAtIndex(qint64 index) const; // nullptr outside 0 .. count-1
    QVector<TRVMediaPtr> medias() const;          // a consistent copy of the whole list

    // Synchronous pieces of the scan, also used by torva-tool and the tests.
    static QVector<TRVMediaPtr> scanFolder(const QString &folder); // eachDir + sort
    static TRVMediaPtr createMediaByPath(const QString &path);

    void waitForScans() const; // for tests and the command-line tool

private:
    void addMedia(const TRVMediaPtr &media);
    // ... implementation details
    mutable QMutex m_mutex;
    QVector<TRVMediaPtr> m_medias;
    QString m_directoryPath;
    TRVMediaListDelegate *m_delegate = nullptr;
    std::atomic<quint64> m_scanGeneration { 0 };
};
