/*
 * Plays a file on a private libVLC instance with dummy outputs, polls the player's state until it
 * ends or errors, then tears everything down.
 */
#include "VlcPlayback.h"

#include "TestSupport.h"

#include <QFile>

#include <vlc/vlc.h>

#include <iterator>

bool testsupport::playsToTheEnd(const QString &path, int timeoutMs)
{
    const char *const args[] = { "--vout=dummy", "--aout=dummy", "--no-video-title-show", "--quiet" };
    libvlc_instance_t *vlc = libvlc_new(int(std::size(args)), args);
    if (!vlc)
        return false;
    libvlc_media_t *media = libvlc_media_new_path(vlc, QFile::encodeName(path).constData());
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    // The player holds its own reference to the media, so this one can go at once.
    libvlc_media_release(media);
    libvlc_media_player_play(player);
    libvlc_state_t state = libvlc_NothingSpecial;
    const bool finished = waitUntil(
        [&] {
            state = libvlc_media_player_get_state(player);
            // An error also ends the wait early; the return value tells the two apart.
            return state == libvlc_Ended || state == libvlc_Error;
        },
        timeoutMs);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(vlc);
    return finished && state == libvlc_Ended;
}
