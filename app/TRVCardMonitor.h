#pragma once

#include <QObject>
#include <QStringList>

class QDBusConnection;
class VolumeWatcher;

// Tells the main window when the camera's card is mounted and when a mounted volume goes away, as
// UDisks2 announces them. Each look at the volumes runs in the background (the bus may be slow);
// the first one only sets what counts as already there.
class TRVCardMonitor : public QObject
{
    Q_OBJECT
public:
    explicit TRVCardMonitor(QObject *parent = nullptr);
    ~TRVCardMonitor() override;

    // Reaches the volume service's bus in the background, then listens and takes the first look.
    void start();
    // The first look has been taken: changes from now on are told.
    bool isReady() const { return m_ready; }
    // The mount point of the camera's card at the last look; empty when none.
    QString cardPath() const { return m_cardPath; }

signals:
    void ready();
    // The card search now picks a volume that was not mounted at the last look.
    void cardMounted(const QString &mountPath, const QString &volumeName);
    // A volume mounted at the last look is gone (unmounted or pulled).
    void volumeUnmounted(const QString &mountPath);
    // The card's mount point changed (also at the first look); empty when no card is in.
    void cardPathChanged(const QString &mountPath);

private:
    struct Look
    {
        QStringList mountPaths;
        QString cardPath;
        QString cardName;
    };
    void listen(const QDBusConnection &bus);
    void refresh();
    void compare(const Look &look);

    VolumeWatcher *m_watcher = nullptr;
    QStringList m_mountPaths;
    QString m_cardPath;
    bool m_ready = false;
    bool m_looking = false;
    bool m_lookAgain = false;
};
