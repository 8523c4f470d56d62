#include "VolumeService.h"

#include "UDisks2Client.h"

#include <atomic>

namespace {

std::atomic<const VolumeService *> g_service { nullptr };

const VolumeService &defaultService()
{
    // Never destroyed: queries may still run on worker threads while the program ends.
    static const UDisks2Client *client = [] {
        QString failure;
        const QDBusConnection bus = UDisks2Client::defaultBus(&failure);
        return new UDisks2Client(bus, 5000, failure);
    }();
    return *client;
}

} // namespace

const VolumeService &volumeService()
{
    const VolumeService *service = g_service.load();
    return service ? *service : defaultService();
}

void setVolumeService(const VolumeService *service)
{
    g_service.store(service);
}
