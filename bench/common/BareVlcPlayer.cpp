/*
 * Plays files through libVLC with video callbacks that count pictures and draw nothing, to give a
 * baseline for timing. libVLC calls the callbacks on its own threads; they update the counters in
 * Impl under a mutex and wake the measuring thread, which waits on the condition. Each measurement
 * pairs Impl::start with Impl::finish, and the player is reused from one to the next, so finish
 * has to come before another start.
 */
#include "BareVlcPlayer.h"

#include <vlc/vlc.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

// User and system time of all threads in the process, libVLC's included. It is a running total, so
// callers take the difference of two readings.
double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct BareVlcPlayer::Impl
{
    libvlc_instance_t *instance = nullptr;
    libvlc_media_player_t *player = nullptr;
    std::vector<unsigned char> buffer;
    // Guards displayed and ended, which libVLC's threads write while the caller waits.
    std::mutex mutex;
    std::condition_variable cond;
    long displayed = 0;
    bool ended = false;

    // Asks for 32-bit pixels at the size of the video. For 1920x1080 the pitch is 7,680 bytes and
    // the buffer 8,294,400 plus 64 spare. The 1 returned is the number of picture buffers.
    static unsigned format(
        void **opaque, char *chroma, unsigned *w, unsigned *h, unsigned *pitches, unsigned *lines)
    {
        auto *self = static_cast<Impl *>(*opaque);
        std::memcpy(chroma, "RV32", 4);
        pitches[0] = *w * 4;
        lines[0] = *h;
        self->buffer.assign(size_t(pitches[0]) * *h + 64, 0);
        return 1;
    }
    // Each picture is decoded over the last one in the same buffer. With one buffer no picture
    // identifier is needed, hence the null.
    static void *lock(void *opaque, void **planes)
    {
        planes[0] = static_cast<Impl *>(opaque)->buffer.data();
        return nullptr;
    }
    static void display(void *opaque, void *)
    {
        auto *self = static_cast<Impl *>(opaque);
        std::lock_guard<std::mutex> guard(self->mutex);
        ++self->displayed;
        self->cond.notify_all();
    }
    // Just sets the flag and wakes the waiter. Stopping the player from inside a libVLC event
    // handler can deadlock, so that is left to finish on the caller's thread.
    static void onEnd(const libvlc_event_t *, void *opaque)
    {
        auto *self = static_cast<Impl *>(opaque);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->ended = true;
        self->cond.notify_all();
    }

    libvlc_media_t *start(const std::string &path, float rate)
    {
        {
            // Reset before playing, so that the waits count pictures of this file alone.
            std::lock_guard<std::mutex> guard(mutex);
            displayed = 0;
            ended = false;
        }
        libvlc_media_t *media = libvlc_media_new_path(instance, path.c_str());
        libvlc_media_player_set_media(player, media);
        libvlc_media_player_set_rate(player, rate);
        libvlc_media_player_play(player);
        return media;
    }
    // Stops before letting go of the media, so playback no longer uses it. Takes over the
    // reference that start returned.
    void finish(libvlc_media_t *media)
    {
        libvlc_media_player_stop(player);
        libvlc_media_player_set_media(player, nullptr);
        libvlc_media_release(media);
    }
};

BareVlcPlayer::BareVlcPlayer(const std::vector<std::string> &args)
    : d(new Impl)
{
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    d->instance = libvlc_new(int(argv.size()), argv.data());
    d->player = libvlc_media_player_new(d->instance);
    // The callbacks must be in place before the first play, as libVLC picks its video output then.
    libvlc_video_set_format_callbacks(d->player, &Impl::format, nullptr);
    libvlc_video_set_callbacks(d->player, &Impl::lock, nullptr, &Impl::display, d);
    libvlc_event_attach(
        libvlc_media_player_event_manager(d->player), libvlc_MediaPlayerEndReached, &Impl::onEnd, d);
}

BareVlcPlayer::~BareVlcPlayer()
{
    // Events and playback end before the player and the instance are released, and d goes last
    // because the callbacks use it.
    libvlc_event_detach(
        libvlc_media_player_event_manager(d->player), libvlc_MediaPlayerEndReached, &Impl::onEnd, d);
    libvlc_media_player_stop(d->player);
    libvlc_media_player_release(d->player);
    libvlc_release(d->instance);
    delete d;
}

const std::vector<std::string> &ourVlcArgs()
{
    static const std::vector<std::string> args { "--no-video-title-show", "--quiet", "--no-snapshot-preview",
        "--swscale-mode=0", "--aout=dummy" };
    return args;
}

const std::vector<std::string> &defaultVlcArgs()
{
    static const std::vector<std::string> args { "--quiet", "--aout=dummy" };
    return args;
}

// Gives up after ten seconds and returns false, so a file that shows nothing cannot hang the
// caller here.
bool BareVlcPlayer::waitForPictures(long count)
{
    std::unique_lock<std::mutex> guard(d->mutex);
    return d->cond.wait_for(guard, std::chrono::seconds(10), [&] { return d->displayed >= count; });
}

double BareVlcPlayer::firstFrameSeconds(const std::string &path)
{
    const auto start = std::chrono::steady_clock::now();
    libvlc_media_t *media = d->start(path, 1.0f);
    waitForPictures(1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    d->finish(media);
    return seconds;
}

double BareVlcPlayer::switchFirstFrameSeconds(const std::string &from, const std::string &to)
{
    libvlc_media_t *old = d->start(from, 1.0f);
    // Three pictures show that the old file is really running before the switch is timed.
    waitForPictures(3);
    const auto start = std::chrono::steady_clock::now();
    // Stopping the old file is part of the measured time. The start that follows sets the count
    // back to 0, so the next wait needs a picture of the new file.
    d->finish(old);
    libvlc_media_t *media = d->start(to, 1.0f);
    waitForPictures(1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    d->finish(media);
    return seconds;
}

BareVlcPlayer::Result BareVlcPlayer::playThrough(const std::string &path, float rate)
{
    Result result;
    const double cpu0 = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    libvlc_media_t *media = d->start(path, rate);
    libvlc_media_stats_t stats {};
    for (;;) {
        std::unique_lock<std::mutex> guard(d->mutex);
        if (d->cond.wait_for(guard, std::chrono::milliseconds(200), [&] { return d->ended; }))
            break;
        // Unlocked before the statistics are read, so that the callbacks are not held up. The last
        // reading may be up to about 200 ms old, and a file that ends within the first wait leaves
        // the statistics at 0.
        guard.unlock();
        libvlc_media_get_stats(media, &stats); // the counters stop being updated at the end
    }
    // Both times are taken before finish, so stopping is left out. At rate 2 a 60-second file
    // should take about 30 seconds here.
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = processCpuSeconds() - cpu0;
    result.displayed = d->displayed;
    result.statsDecoded = stats.i_decoded_video;
    result.statsDisplayed = stats.i_displayed_pictures;
    result.statsLost = stats.i_lost_pictures;
    d->finish(media);
    return result;
}
