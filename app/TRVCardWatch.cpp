/*
 * Decides what a mounted or lost volume means for the folder open in the window, and answers with
 * a signal or through the card bar. The folder is asked for through m_openFolder at each event and
 * not stored, so the decision follows the window's present state.
 */
#include "TRVCardWatch.h"

#include "TRVCardBar.h"
#include "TRVCardMonitor.h"
#include "TRVLog.h"

#include <QDir>

TRVCardWatch::TRVCardWatch(
    TRVCardMonitor *monitor, TRVCardBar *bar, std::function<QString()> openFolder, QObject *parent)
    : QObject(parent)
    , m_bar(bar)
    , m_openFolder(std::move(openFolder))
{
    connect(m_bar, &TRVCardBar::openRequested, this, &TRVCardWatch::openRequested);
    connect(monitor, &TRVCardMonitor::cardMounted, this, &TRVCardWatch::cardMounted);
    connect(monitor, &TRVCardMonitor::volumeUnmounted, this, &TRVCardWatch::volumeUnmounted);
}

bool TRVCardWatch::isOnVolume(const QString &folder, const QString &mountPath)
{
    // Both paths are cleaned so that a trailing slash makes no difference. The added slash lets
    // /media/card match /media/card/DCIM but not /media/card2; the root already ends in one, and a
    // doubled slash would match nothing.
    const QString root = QDir::cleanPath(mountPath);
    const QString path = QDir::cleanPath(folder);
    return path == root || path.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

void TRVCardWatch::cardMounted(const QString &mountPath, const QString &volumeName)
{
    const QString folder = m_openFolder();
    if (folder.isEmpty()) {
        emit openRequested(mountPath);
        return;
    }
    if (!isOnVolume(folder, mountPath))
        m_bar->offer(mountPath, volumeName);
}

void TRVCardWatch::volumeUnmounted(const QString &mountPath)
{
    // The offer is withdrawn whatever folder is open, since its path leads nowhere now.
    if (m_bar->offeredPath() == mountPath)
        m_bar->dismiss();
    const QString folder = m_openFolder();
    if (folder.isEmpty() || !isOnVolume(folder, mountPath))
        return;
    TRVLog() << "the open folder's volume is gone:" << mountPath;
    emit openFolderLost(mountPath);
}
