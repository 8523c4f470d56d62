#pragma once

#include <memory>

// Owning handles of the player library's objects, so that every path releases them once.
struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;

struct VlcInstanceRelease
{
    void operator()(libvlc_instance_t *instance) const;
};
struct VlcPlayerRelease
{
    void operator()(libvlc_media_player_t *player) const;
};
struct VlcMediaRelease
{
    void operator()(libvlc_media_t *media) const;
};

using VlcInstancePtr = std::unique_ptr<libvlc_instance_t, VlcInstanceRelease>;
using VlcSharedInstance = std::shared_ptr<libvlc_instance_t>; // one instance, several players
using VlcPlayerPtr = std::unique_ptr<libvlc_media_player_t, VlcPlayerRelease>;
using VlcMediaPtr = std::unique_ptr<libvlc_media_t, VlcMediaRelease>;
