/*
 * Keeps the mount points and card path of the last look and turns the difference to the next one
 * into signals. start() finds the bus on a worker thread, listen() then subscribes to volume
 * changes and asks for the first look, and later changes come back through refresh(). The volumes
 * are queried on a worker thread, while compare() and the signals run in this object's thread, so
 * the members need no lock.
 */
#include "TRVCardMonitor.h"

#include "UDisks2Client.h"
#include "VolumeQueries.h"
#include "VolumeWatcher.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

TRVCardMonitor::TRVCardMonitor(QObject *parent)
    : QObject(parent)
{ }

TRVCardMonitor::~TRVCardMonitor() = default;

void TRVCardMonitor::start()
{
    // The same bus the volume queries ask (probing it may take seconds on a silent bus).
    auto *probe = new QFutureWatcher<QDBusConnection>(this);
    // Connected before setFuture(), so that even a probe that ends at once is reported.
    connect(probe, &QFutureWatcherBase::finished, this, [this, probe] {
        listen(probe->result());
        probe->deleteLater();
    });
    probe->setFuture(QtConcurrent::run([] { return UDisks2Client::defaultBus(); }));
}

void TRVCardMonitor::listen(const QDBusConnection &bus)
{
    m_watcher = new VolumeWatcher(bus, this);
    connect(m_watcher, &VolumeWatcher::volumesChanged, this, &TRVCardMonitor::refresh);
    refresh();
}

void TRVCardMonitor::refresh()
{
    // One look at a time; changes told meanwhile are seen by one more look afterwards.
    if (m_looking) {
        m_lookAgain = true;
        return;
    }
    m_looking = true;
    auto *looking = new QFutureWatcher<Look>(this);
    connect(looking, &QFutureWatcherBase::finished, this, [this, looking] {
        // Cleared before the check below, or the follow-up refresh() would find a look still
        // running and merely set m_lookAgain again. Three changes during one look lead to one more
        // look, not three.
        m_looking = false;
        compare(looking->result());
        looking->deleteLater();
        if (m_lookAgain) {
            m_lookAgain = false;
            refresh();
        }
    });
    // The lambda captures nothing and returns its findings by value, which keeps the worker thread
    // away from the members.
    looking->setFuture(QtConcurrent::run([] {
        Look look;
        const QList<MountedVolume> volumes = volumeService().mountedVolumes();
        for (const MountedVolume &volume : volumes)
            look.mountPaths << volume.mountPath;
        if (const std::optional<ZNUSBDiskEntity> card = findCardVolume()) {
            look.cardPath = card->mountedURL().toLocalFile();
            look.cardName = card->volumeName();
        }
        return look;
    }));
}

void TRVCardMonitor::compare(const Look &look)
{
    // The new list becomes the baseline even at the first look, which returns before anything is
    // compared with it.
    const QStringList before = std::exchange(m_mountPaths, look.mountPaths);
    if (look.cardPath != m_cardPath) {
        m_cardPath = look.cardPath;
        emit cardPathChanged(m_cardPath);
    }
    if (!m_ready) {
        m_ready = true;
        emit ready();
        return;
    }
    // Losses are told before the arrival: going from /a to a card at /b emits volumeUnmounted(/a),
    // then cardMounted(/b). A volume that was already mounted and is now picked as the card
    // changes just the card path.
    for (const QString &path : before)
        if (!look.mountPaths.contains(path))
            emit volumeUnmounted(path);
    if (!look.cardPath.isEmpty() && !before.contains(look.cardPath))
        emit cardMounted(look.cardPath, look.cardName);
}
