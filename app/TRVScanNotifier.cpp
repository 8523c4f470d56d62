/*
 * Hands a list change over to the thread this object lives in and blocks the caller until it is
 * delivered or close() is called. A call already on that thread delivers at once, as waiting there
 * would stop the event loop that has to deliver. The mutex guards the closed flag and each call's
 * own taken flag.
 */
#include "TRVScanNotifier.h"

#include "NativePath.h"

#include <QFile>
#include <QThread>

#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool canList(const QString &path)
{
    DIR *dir = ::opendir(nativePath(path).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

bool exists(const QString &path)
{
    struct stat info;
    return ::stat(nativePath(path).constData(), &info) == 0;
}

} // namespace

TRVScanNotifier::TRVScanNotifier(QObject *parent)
    : QObject(parent)
{ }

TRVScanNotifier::~TRVScanNotifier()
{
    close();
}

void TRVScanNotifier::close()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_taken.notify_all();
}

void TRVScanNotifier::mediaListChanged(TRVMediaList *list)
{
    if (QThread::currentThread() == thread()) {
        deliver(list);
        return;
    }
    // Shared with the queued call, which can still run after close() has let the caller return.
    auto taken = std::make_shared<bool>(false);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, list, taken] {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_closed)
                    return;
            }
            // Called without the lock, so a slot may call close(), which takes the same mutex.
            deliver(list);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                *taken = true;
            }
            m_taken.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is shared by all waiting calls, so each checks its own flag; a close() before
    // the wait is seen too.
    m_taken.wait(lock, [&] { return *taken || m_closed; });
}

// A folder that has gone or cannot be listed scans as an empty list; the user hears why.
void TRVScanNotifier::deliver(TRVMediaList *list)
{
    const QString path = list->directoryPath();
    emit listChanged();
    if (path.isEmpty())
        return;
    if (!exists(path))
        emit folderMissing(path);
    else if (!canList(path))
        emit folderUnreadable(path);
}
