#pragma once

#include <QObject>

#include <functional>

class TRVCardBar;
class TRVCardMonitor;

// What the window does as cards come and go: a card mounted while no folder is open is opened,
// one beside the open folder is offered in the card bar (and the offer goes with the card), and
// the open folder's own volume going away closes it.
class TRVCardWatch : public QObject
{
    Q_OBJECT
public:
    // openFolder tells the folder open in the window, empty when none; the monitor and the bar
    // must outlive this.
    TRVCardWatch(TRVCardMonitor *monitor, TRVCardBar *bar, std::function<QString()> openFolder,
        QObject *parent = nullptr);

    // Whether folder is the mount point or lies below it.
    static bool isOnVolume(const QString &folder, const QString &mountPath);

signals:
    // A card to open in the window: mounted with nothing open, or picked in the card bar.
    void openRequested(const QString &mountPath);
    // The volume of the open folder went away.
    void openFolderLost(const QString &mountPath);

private:
    void cardMounted(const QString &mountPath, const QString &volumeName);
    void volumeUnmounted(const QString &mountPath);

    TRVCardBar *m_bar;
    std::function<QString()> m_openFolder;
};
