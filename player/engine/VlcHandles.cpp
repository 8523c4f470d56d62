/*
 * Releases libvlc's instance, player and media objects when the unique_ptr handle that owns one
 * lets go of it.
 */
#include "VlcHandles.h"

#include <vlc/vlc.h>

void VlcInstanceRelease::operator()(libvlc_instance_t *instance) const
{
    libvlc_release(instance);
}

void VlcPlayerRelease::operator()(libvlc_media_player_t *player) const
{
    libvlc_media_player_release(player);
}

void VlcMediaRelease::operator()(libvlc_media_t *media) const
{
    libvlc_media_release(media);
}
