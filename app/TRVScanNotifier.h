#pragma once

#include "TRVMediaList.h"

#include <QObject>

#include <condition_variable>
#include <mutex>

// Takes the library's change notice from the scan's thread to the main thread and waits there
// until the main thread has taken it, so the list and its status reach the window in order. Once
// closed, waiting scans are let go at once and nothing more is delivered, so the library can then
// wait for its scans without two threads waiting on each other.
class TRVScanNotifier : public QObject, public TRVMediaListDelegate
{
    Q_OBJECT
public:
    explicit TRVScanNotifier(QObject *parent = nullptr);
    ~TRVScanNotifier() override;

    // Any thread.
    void mediaListChanged(TRVMediaList *list) override;
    // Main thread.
    void close();

signals:
    // On the main thread, while the scan waits: the library has its new list.
    void listChanged();
    // The scanned folder has gone (removed, or the card pulled out) or cannot be listed.
    void folderMissing(const QString &path);
    void folderUnreadable(const QString &path);

private:
    void deliver(TRVMediaList *list);

    std::mutex m_mutex;
    std::condition_variable m_taken;
    bool m_closed = false;
};
