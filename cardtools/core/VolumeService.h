#pragma once

#include "MountedVolume.h"

#include <QList>
#include <QString>

// The platform's view of the mounted volumes. The UDisks2 client is the real one; the volume queries
// use whichever service is current.
class VolumeService
{
public:
    virtual ~VolumeService() = default;

    // Every mounted filesystem that can be described, in a stable order; empty when the service is
    // unavailable.
    virtual QList<MountedVolume> mountedVolumes() const = 0;

    // Gives the filesystem with the given key a new label. False with a reason on failure.
    virtual bool setVolumeLabel(const QString &key, const QString &label, QString *error) const = 0;

    // Why the last query of the volumes got no answer (no bus, no service, no reply in time), or an
    // empty text when it was answered.
    virtual QString unavailableReason() const { return QString(); }
};

// The service the volume queries use: the one set by setVolumeService, else the UDisks2 client on the
// default bus (see UDisks2Client::defaultBus).
const VolumeService &volumeService();

// Replaces the current service (not owned); nullptr restores the UDisks2 client. Set it before queries run.
void setVolumeService(const VolumeService *service);
