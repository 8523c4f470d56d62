#include "TRVVlcPlayer.h"

#include "TRVLog.h"
#include "TRVVideoFrameBuffer.h"

#include "NativePath.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <vlc/vlc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <malloc.h>
#include <sched.h>
#include <utility>
#include <vector>

static_assert(int(TRVMediaPlayer::State::Ended) == libvlc_Ended, "state numbering follows libVLC");
static_assert(int(TRVMediaPlayer::State::Error) == libvlc_Error, "state numbering follows libVLC");
static_assert(int(TRVMediaPlayer::State::Playing) == libvlc_Playing, "state numbering follows libVLC");

namespace {

// Our own notice kinds besides libVLC's event types.
constexpr int firstFrameNotice = -1;
constexpr int seekLandedNotice = -2;

const libvlc_event_type_t playerEvents[] = {
    libvlc_MediaPlayerNothingSpecial,
    libvlc_MediaPlayerOpening,
    libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,
    libvlc_MediaPlayerStopped,
    libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerPositionChanged,
    libvlc_MediaPlayerLengthChanged,
};

constexpr int kDecoderThreads = 4;

QList<QByteArray> instanceArgs(const QStringList &extraArgs)
{
    // --swscale-mode=0 (fast bilinear): pictures are converted to RGB at their own size, where
    // the mode only changes the chroma upsampling. The default (bicubic) conversion is the
    // bottleneck at double speed and costs more CPU at normal speed (bench/README.md).
    // --no-osd: after a snapshot libVLC writes its file name over the video (our private
    // folder's path, shown over the paused picture and the next seconds of playback).
    QList<QByteArray> args { QByteArrayLiteral("--no-video-title-show"), QByteArrayLiteral("--quiet"),
        QByteArrayLiteral("--no-snapshot-preview"), QByteArrayLiteral("--swscale-mode=0"),
        QByteArrayLiteral("--no-osd") };
    // libVLC decodes on a thread a usable core plus one, each holding pictures of its own (17
    // threads on a 16-core machine); four decode 1080p30 at double speed with none lost. Fewer
    // than libVLC's three on two cores lost pictures at double speed on a busy machine.
    cpu_set_t cpus;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) + 1 > kDecoderThreads)
        args.append(QByteArrayLiteral("--avcodec-threads=") + QByteArray::number(kDecoderThreads));
    const QString fromEnv = qEnvironmentVariable("TORVA_VLC_ARGS");
    for (const QString &arg : fromEnv.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        args.append(arg.toLocal8Bit());
    for (const QString &arg : extraArgs)
        args.append(arg.toLocal8Bit());
    return args;
}

// Why the last instance could not be made (libVLC's own words), for the user.
QString &lastStartError()
{
    static QString text;
    return text;
}

// glibc gives threads their own arenas, up to eight per core, and keeps what they free; with
// libVLC's threads coming and going for every player the viewer grew over a day's recordings.
// Two arenas and the trim after each release hold it (bench/player_memory). A limit the user
// set in the environment is kept.
constexpr int kMallocArenas = 2;

void limitMallocArenas()
{
    static const bool once = [] {
        if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX")
            || qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String("arena_max")))
            return false;
        return mallopt(M_ARENA_MAX, kMallocArenas) == 1;
    }();
    Q_UNUSED(once);
}

VlcSharedInstance makeInstance(const QStringList &extraArgs)
{
    limitMallocArenas();
    const QList<QByteArray> args = instanceArgs(extraArgs);
    std::vector<const char *> argv;
    for (const QByteArray &arg : args)
        argv.push_back(arg.constData());
    VlcInstancePtr instance(libvlc_new(int(argv.size()), argv.data()));
    if (!instance) {
        const char *reason = libvlc_errmsg();
        lastStartError()
            = reason && *reason ? QString::fromLocal8Bit(reason) : QStringLiteral("libvlc_new failed");
        TRVWarn() << "libVLC could not be started:" << lastStartError();
    }
    return VlcSharedInstance(std::move(instance));
}

qint64 steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Tells a new picture from the same one shown again: 64 pixels spread over it.
quint64 pictureContent(const TRVVideoFrameBuffer::Plane &plane)
{
    quint64 hash = 1469598103934665603ULL;
    if (plane.width == 0 || plane.height == 0)
        return hash;
    for (unsigned y = 0; y < 8; ++y) {
        const uchar *line = plane.data() + size_t((2 * y + 1) * plane.height / 16) * plane.pitch;
        for (unsigned x = 0; x < 8; ++x) {
            quint32 pixel;
            std::memcpy(&pixel, line + size_t((2 * x + 1) * plane.width / 16) * 4, sizeof pixel);
            hash = (hash ^ pixel) * 1099511628211ULL;
        }
    }
    return hash;
}

bool writeJpeg(const QImage &image, const QString &filePath)
{
    QSaveFile file(filePath);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "JPG", 92) && file.commit();
}

} // namespace

// One libVLC player's view of its owner. It lives until that libVLC player is released, so a
// player still stopping in the background never reaches freed memory; its pictures carry the
// frame-buffer epoch of its load, so they are never shown once a newer load has begun. Its owner
// detaches its events before retiring it and waits for every release before it dies.
struct TRVVlcPlayer::Output
{
    TRVVlcPlayer *owner = nullptr;
    std::shared_ptr<TRVVideoFrameBuffer> frames;
    std::atomic<quint64> generation { 0 };
    std::atomic<quint64> epoch { 0 };
    std::shared_ptr<TRVPictureClock> clock;
    // Video output thread only.
    std::shared_ptr<TRVVideoFrameBuffer::Plane> writing;
    std::vector<uchar> scratch; // written by a decoder whose pictures are no longer wanted
    size_t pictureBytes = 0;
};

// Everything here runs on libVLC's threads: read what was set up before, post, never call libVLC.
struct TRVVlcPlayer::Callbacks
{
    static void onEvent(const libvlc_event_t *event, void *opaque)
    {
        auto *output = static_cast<Output *>(opaque);
        Notice notice;
        notice.type = event->type;
        notice.generation = output->generation.load();
        switch (event->type) {
        case libvlc_MediaPlayerPlaying:
            output->clock->setRunning(true);
            break;
        case libvlc_MediaPlayerPaused:
        case libvlc_MediaPlayerStopped:
        case libvlc_MediaPlayerEndReached:
        case libvlc_MediaPlayerEncounteredError:
            output->clock->setRunning(false);
            break;
        case libvlc_MediaPlayerTimeChanged:
            notice.value = event->u.media_player_time_changed.new_time;
            break;
        case libvlc_MediaPlayerPositionChanged:
            notice.fraction = event->u.media_player_position_changed.new_position;
            break;
        case libvlc_MediaPlayerLengthChanged:
            notice.value = event->u.media_player_length_changed.new_length;
            break;
        default:
            break;
        }
        output->owner->post(std::move(notice));
    }

    static unsigned format(
        void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines)
    {
        auto *output = static_cast<Output *>(*opaque);
        // 32-bit RGB in memory order B, G, R, X: QImage::Format_RGB32 on little-endian machines.
        std::memcpy(chroma, "RV32", 4);
        // Scaled down to the view by the same conversion: converting whole pictures and scaling
        // them while painting loses pictures at double speed and costs more CPU (bench/README.md).
        const QSize source { int(*width), int(*height) };
        const QSize size = output->frames->outputSize(source);
        *width = unsigned(size.width());
        *height = unsigned(size.height());
        pitches[0] = output->frames->configure(*width, *height, output->epoch.load(), source);
        lines[0] = *height;
        output->pictureBytes = size_t(pitches[0]) * *height + 64;
        return 1;
    }

    static void *lock(void *opaque, void **planes)
    {
        auto *output = static_cast<Output *>(opaque);
        output->writing = output->frames->backPlane(output->epoch.load());
        if (output->writing) {
            planes[0] = output->writing->data();
        } else {
            output->scratch.resize(output->pictureBytes);
            planes[0] = output->scratch.data();
        }
        return nullptr;
    }

    static void display(void *opaque, void *)
    {
        auto *output = static_cast<Output *>(opaque);
        const std::shared_ptr<TRVVideoFrameBuffer::Plane> plane = std::move(output->writing);
        bool shown = false;
        const bool first = output->frames->present(output->epoch.load(), plane, &shown);
        const bool seekLanded = shown && output->clock->shown(steadyMicroseconds(), pictureContent(*plane));
        for (const int type : { first ? firstFrameNotice : 0, seekLanded ? seekLandedNotice : 0 }) {
            if (type == 0)
                continue;
            Notice notice;
            notice.type = type;
            notice.generation = output->generation.load();
            output->owner->post(std::move(notice));
        }
    }
};

TRVVlcPlayer::TRVVlcPlayer(QObject *parent)
    : TRVMediaPlayer(parent)
{
    init(sharedInstance());
}

TRVVlcPlayer::TRVVlcPlayer(const QStringList &extraArgs, QObject *parent)
    : TRVMediaPlayer(parent)
{
    init(makeInstance(extraArgs));
}

TRVVlcPlayer::~TRVVlcPlayer()
{
    m_frames->setPreferredSizeNotifier({});
    retirePlayer();
    m_releases.waitForDone(); // no callback of a retired player may outlive us
    m_media.reset();
    m_instance.reset();
}

VlcSharedInstance TRVVlcPlayer::sharedInstance()
{
    // Lives while a player uses it.
    static std::weak_ptr<libvlc_instance_t> shared;
    VlcSharedInstance instance = shared.lock();
    if (!instance) {
        instance = makeInstance({});
        shared = instance;
    }
    return instance;
}

void TRVVlcPlayer::init(VlcSharedInstance instance)
{
    m_releases.setMaxThreadCount(1);
    m_frames = std::make_shared<TRVVideoFrameBuffer>();
    m_clock = std::make_shared<TRVPictureClock>();
    // One restart after a window drag or the full-screen animation, not one per step.
    m_outputResize.setSingleShot(true);
    m_outputResize.setInterval(200);
    connect(&m_outputResize, &QTimer::timeout, this, &TRVVlcPlayer::enlargeOutput);
    m_frames->setPreferredSizeNotifier([this] { m_outputResize.start(); });
    m_settledSeek.setSingleShot(true);
    connect(&m_settledSeek, &QTimer::timeout, this, &TRVVlcPlayer::applyDeferredSeek);
    m_instance = std::move(instance);
    if (m_instance)
        createPlayer(1.0f);
}

QString TRVVlcPlayer::startError() const
{
    if (isValid())
        return {};
    return m_instance ? QStringLiteral("no media player") : lastStartError();
}

void TRVVlcPlayer::createPlayer(float rate)
{
    m_player.reset(libvlc_media_player_new(m_instance.get()));
    m_playerUsed = false;
    if (!m_player)
        return;
    m_output = std::make_shared<Output>();
    m_output->owner = this;
    m_output->frames = m_frames;
    m_output->clock = m_clock;
    m_output->generation = m_generation.load();
    m_output->epoch = m_frames->epoch();
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player.get());
    for (libvlc_event_type_t type : playerEvents)
        libvlc_event_attach(events, type, &Callbacks::onEvent, m_output.get());
    // Video callbacks (RV32 into our buffer, painted by TRVVideoView) rather than a native
    // child window: libVLC 3 can draw into an X11 window only, so Wayland and offscreen (the
    // tests) need the callbacks anyway, and one path everywhere is the one we test. Their cost,
    // and that of a native X11 window, is in bench/README.md.
    libvlc_video_set_format_callbacks(m_player.get(), &Callbacks::format, nullptr);
    libvlc_video_set_callbacks(
        m_player.get(), &Callbacks::lock, nullptr, &Callbacks::display, m_output.get());
    if (rate != 1.0f)
        libvlc_media_player_set_rate(m_player.get(), rate);
}

void TRVVlcPlayer::retirePlayer()
{
    if (!m_player)
        return;
    // Detaching waits for a running event callback; none is raised after it.
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player.get());
    for (libvlc_event_type_t type : playerEvents)
        libvlc_event_detach(events, type, &Callbacks::onEvent, m_output.get());
    // The task keeps the player, its output (the video callbacks still run until the player is
    // stopped) and the instance alive until the player is gone.
    auto retired = std::make_shared<VlcPlayerPtr>(std::move(m_player));
    m_releases.start([retired, output = std::move(m_output), instance = m_instance] {
        libvlc_media_player_stop(retired->get());
        retired->reset();
        // The freed pages of the player's threads go back to the system (see limitMallocArenas).
        malloc_trim(0);
    });
}

void TRVVlcPlayer::post(Notice notice)
{
    QMetaObject::invokeMethod(
        this, [this, notice = std::move(notice)] { deliver(notice); }, Qt::QueuedConnection);
}

void TRVVlcPlayer::deliver(const Notice &notice)
{
    if (notice.generation != m_generation.load())
        return; // raised for an item that has been replaced since
    switch (notice.type) {
    case firstFrameNotice:
        m_frames->setVisibleSize(videoSize());
        learnFrameDuration();
        if (m_pauseAtFirstPicture) {
            pause(); // the pictures after this one are held back meanwhile
            if (const std::optional<qint64> moment = std::exchange(m_restAfterStart, std::nullopt))
                seekNowOrAtRest({ true, *moment, 0.0f });
        }
        emit firstFrameShown();
        break;
    case seekLandedNotice:
        emit seekLanded();
        break;
    case libvlc_MediaPlayerNothingSpecial:
        emit stateChanged(State::NothingSpecial);
        break;
    case libvlc_MediaPlayerOpening:
        emit stateChanged(State::Opening);
        break;
    case libvlc_MediaPlayerPlaying:
        m_pauseAsked = false;
        m_sincePaused.invalidate();
        applyDeferredSeek(); // running, a seek shows its pictures
        applyAudioSettings(); // a new sound output starts at its own volume
        learnFrameDuration();
        if (m_frames->outputTooSmall())
            m_outputResize.start(); // the view grew while paused
        emit stateChanged(State::Playing);
        emit playing();
        break;
    case libvlc_MediaPlayerPaused:
        m_pauseAsked = false;
        m_sincePaused.start();
        if (m_deferredSeek)
            m_settledSeek.start(kPauseSettleMs);
        emit stateChanged(State::Paused);
        emit paused();
        break;
    case libvlc_MediaPlayerStopped:
        emit stateChanged(State::Stopped);
        emit stopped();
        break;
    case libvlc_MediaPlayerEndReached:
        emit stateChanged(State::Ended);
        emit endReached();
        break;
    case libvlc_MediaPlayerEncounteredError:
        TRVWarn() << "playback failed:" << m_path;
        emit stateChanged(State::Error);
        emit encounteredError();
        break;
    case libvlc_MediaPlayerTimeChanged:
        emit timeChanged(m_aimedAtRest && state() == State::Paused ? time() : notice.value);
        break;
    case libvlc_MediaPlayerPositionChanged:
        emit positionChanged(m_aimedAtRest && state() == State::Paused ? position() : notice.fraction);
        break;
    case libvlc_MediaPlayerLengthChanged:
        emit lengthChanged(notice.value);
        break;
    default:
        break;
    }
}

bool TRVVlcPlayer::load(const QString &filePath)
{
    if (!m_player || filePath.isEmpty())
        return false;
    releaseMedia();
    VlcMediaPtr media(libvlc_media_new_path(m_instance.get(), nativePath(filePath).constData()));
    if (!media)
        return false;
    libvlc_media_player_set_media(m_player.get(), media.get());
    m_media = std::move(media);
    dropDeferredSeek();
    m_startOptions = false;
    m_startPaused = false;
    m_restAfterStart.reset();
    m_path = filePath;
    return true;
}

void TRVVlcPlayer::unload()
{
    releaseMedia();
}

void TRVVlcPlayer::releaseMedia()
{
    if (!m_player)
        return;
    const quint64 generation = m_generation.fetch_add(1) + 1;
    dropDeferredSeek();
    const quint64 epoch = m_frames->clear();
    if (m_playerUsed) {
        // Stopping here would block for the old item's threads; a player that has never
        // played has none and is kept.
        const float rate = libvlc_media_player_get_rate(m_player.get());
        retirePlayer();
        createPlayer(rate);
    } else {
        m_output->generation = generation;
        m_output->epoch = epoch;
        libvlc_media_player_set_media(m_player.get(), nullptr);
    }
    ++m_stillRequest; // clear() dropped the still
    m_clock->reset();
    m_aimedAtRest = false;
    m_pauseAtFirstPicture = false;
    m_media.reset();
    m_path.clear();
    m_pendingTime.reset();
    m_pendingPosition.reset();
}

QUrl TRVVlcPlayer::mediaUrl() const
{
    return m_path.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_path);
}

bool TRVVlcPlayer::hasRunningInput() const
{
    switch (state()) {
    case State::Opening:
    case State::Buffering:
    case State::Playing:
    case State::Paused:
        return true;
    default:
        return false;
    }
}

void TRVVlcPlayer::play()
{
    if (!m_player || !m_media)
        return;
    // At the end (or after an error) libVLC keeps the finished input and ignores play.
    const State current = state();
    if (current == State::Ended || current == State::Error)
        libvlc_media_player_stop(m_player.get());
    const bool resuming = current == State::Paused;
    const bool starting = !resuming && !hasRunningInput();
    m_playerUsed = true;
    m_aimedAtRest = false;
    applyDeferredSeek();
    dropSharpStill();
    m_frames->holdAfterFirstPicture(false);
    if (resuming) {
        m_clock->resume();
    } else if (starting) {
        const qint64 len = length();
        if (m_pendingTime)
            m_clock->startAt(double(*m_pendingTime));
        else if (m_pendingPosition && len > 0)
            m_clock->startAt(double(*m_pendingPosition) * double(len));
        else if (m_pendingPosition)
            m_clock->reset();
        else
            m_clock->startAt(0.0);
        m_clock->setRate(double(rate()));
    }
    m_clock->setRunning(true);
    // A time set before the item runs is where its input starts: a seek right after play can be
    // lost while the decoder starts (its picture then stays at the start). The option stays
    // with the item, so every start says where it starts.
    if (m_pendingTime || m_startOptions) {
        // Into the picture meant, not on its start (that shows the one before).
        const double startSeconds
            = m_pendingTime && *m_pendingTime > 0 ? (double(*m_pendingTime) + kStartAimMs) / 1000.0 : 0.0;
        libvlc_media_add_option(
            m_media.get(), QByteArray(":start-time=" + QByteArray::number(startSeconds, 'f', 3)).constData());
        libvlc_media_add_option(m_media.get(), ":no-start-paused");
        m_startOptions = true;
    }
    // libVLC's own paused start rests before any picture when the start is between key frames
    // (the pictures up to it are decoded but not shown): it runs instead, unheard, and pauses at
    // its first picture, the later ones held back.
    m_restAfterStart.reset();
    if (std::exchange(m_startPaused, false) && starting) {
        m_aimedAtRest = m_startOptions; // at rest on the first picture, its time is the clock's
        m_restAfterStart = m_pendingTime;
        m_pauseAtFirstPicture = true;
        m_frames->holdAfterFirstPicture(true);
        applyAudioSettings();
    }
    libvlc_media_player_play(m_player.get());
    if (m_pendingPosition && !m_pendingTime)
        libvlc_media_player_set_position(m_player.get(), *m_pendingPosition);
    m_pendingTime.reset();
    m_pendingPosition.reset();
}

void TRVVlcPlayer::pause()
{
    if (!m_player || !m_media)
        return;
    if (state() != State::Paused)
        m_pauseAsked = true;
    libvlc_media_player_set_pause(m_player.get(), 1);
    if (std::exchange(m_pauseAtFirstPicture, false))
        applyAudioSettings();
    emit pauseRequested();
}

void TRVVlcPlayer::seekNowOrAtRest(const Seek &seek)
{
    const bool resting = state() == State::Paused && m_sincePaused.isValid();
    if (m_pauseAsked || (resting && m_sincePaused.elapsed() < kPauseSettleMs)) {
        m_deferredSeek = seek;
        if (resting)
            m_settledSeek.start(int(std::max<qint64>(0, kPauseSettleMs - m_sincePaused.elapsed())));
        return; // otherwise the pause notice starts the wait
    }
    m_deferredSeek.reset();
    applySeek(seek);
}

void TRVVlcPlayer::applySeek(const Seek &seek)
{
    dropSharpStill();
    m_frames->holdAfterFirstPicture(false);
    const qint64 len = length();
    const double target = seek.byTime ? double(seek.ms) : double(seek.position) * double(len);
    m_aimedAtRest = false;
    if (!seek.byTime && len <= 0) {
        m_clock->reset();
    } else if (state() == State::Paused) {
        // libVLC rests on the last picture that starts before the time asked for, so a time on a
        // picture's start shows the one before it: ask for the middle of the picture meant.
        const double picture = m_clock->onGrid(target);
        m_clock->seekAtRest(picture);
        const double aimed = picture + m_clock->frameDuration() / 2.0;
        if (m_clock->frameDuration() > 0 && len > 0 && aimed < double(len)) {
            m_aimedAtRest = true; // libVLC's time is now the aimed one, not the picture's
            if (seek.byTime)
                libvlc_media_player_set_time(m_player.get(), qint64(std::llround(aimed)));
            else
                libvlc_media_player_set_position(m_player.get(), float(aimed / double(len)));
            return;
        }
    } else {
        m_clock->seekWhileRunning(target, steadyMicroseconds());
    }
    if (seek.byTime)
        libvlc_media_player_set_time(m_player.get(), seek.ms);
    else
        libvlc_media_player_set_position(m_player.get(), seek.position);
}

// A seek while no input runs is done once it is kept for the next start: no picture follows it.
void TRVVlcPlayer::postSeekKept()
{
    Notice notice;
    notice.type = seekLandedNotice;
    notice.generation = m_generation.load();
    post(std::move(notice));
}

void TRVVlcPlayer::applyDeferredSeek()
{
    m_settledSeek.stop();
    if (const std::optional<Seek> seek = std::exchange(m_deferredSeek, std::nullopt);
        seek && hasRunningInput())
        applySeek(*seek);
}

void TRVVlcPlayer::dropDeferredSeek()
{
    m_settledSeek.stop();
    m_deferredSeek.reset();
    m_sincePaused.invalidate();
    m_pauseAsked = false;
}

void TRVVlcPlayer::stop()
{
    if (!m_player)
        return;
    dropDeferredSeek();
    dropSharpStill();
    m_clock->reset();
    m_aimedAtRest = false;
    libvlc_media_player_stop(m_player.get());
    m_pendingTime.reset();
    m_pendingPosition.reset();
}

void TRVVlcPlayer::nextFrame()
{
    if (!m_player || !m_media)
        return;
    applyDeferredSeek(); // the step is from where the seek went
    dropSharpStill();
    m_frames->holdAfterFirstPicture(false);
    m_clock->stepAtRest();
    libvlc_media_player_next_frame(m_player.get());
    // The next picture comes from libVLC's queue at once; sharpen it too.
    if (m_frames->outputTooSmall())
        m_outputResize.start();
}

bool TRVVlcPlayer::isPlaying() const
{
    return m_player && m_media && libvlc_media_player_is_playing(m_player.get()) != 0;
}

TRVMediaPlayer::State TRVVlcPlayer::state() const
{
    if (!m_player)
        return State::NothingSpecial;
    return State(libvlc_media_player_get_state(m_player.get()));
}

float TRVVlcPlayer::position() const
{
    if (!m_player || !m_media)
        return 0.0f;
    // The last picture of a file starts a frame before its length; at the end the whole file
    // has been played.
    if (state() == State::Ended)
        return 1.0f;
    if (m_deferredSeek && !m_deferredSeek->byTime)
        return m_deferredSeek->position;
    if (m_deferredSeek && length() > 0)
        return std::clamp(float(double(m_deferredSeek->ms) / double(length())), 0.0f, 1.0f);
    if (m_aimedAtRest && state() == State::Paused && length() > 0)
        return std::clamp(float(double(time()) / double(length())), 0.0f, 1.0f);
    return std::clamp(libvlc_media_player_get_position(m_player.get()), 0.0f, 1.0f);
}

void TRVVlcPlayer::setPosition(float position)
{
    if (!m_player || !m_media)
        return;
    position = std::clamp(position, 0.0f, 1.0f);
    if (hasRunningInput()) {
        seekNowOrAtRest({ false, 0, position });
    } else {
        m_pendingPosition = position;
        m_pendingTime.reset();
        postSeekKept();
    }
    emit positionSet(position);
}

qint64 TRVVlcPlayer::time() const
{
    if (!m_player || !m_media)
        return 0;
    if (state() == State::Ended)
        return length();
    if (m_deferredSeek)
        return m_deferredSeek->byTime ? m_deferredSeek->ms
                                      : qint64(double(m_deferredSeek->position) * double(length()));
    if (m_aimedAtRest && state() == State::Paused) {
        const double shown = m_clock->shownTime();
        if (shown >= 0)
            return qint64(std::llround(shown));
    }
    const qint64 reported = libvlc_media_player_get_time(m_player.get());
    if (reported <= 0) {
        // Started at a later moment and paused on its first picture, libVLC can still say 0 for a
        // while; the time of the picture on show is known.
        const double shown = m_clock->shownTime();
        if (shown > 0)
            return qint64(std::llround(shown));
    }
    return std::max<qint64>(0, reported);
}

void TRVVlcPlayer::setTime(qint64 ms)
{
    if (!m_player || !m_media)
        return;
    ms = std::max<qint64>(0, ms);
    if (hasRunningInput()) {
        seekNowOrAtRest({ true, ms, 0.0f });
    } else {
        m_pendingTime = ms;
        m_pendingPosition.reset();
        postSeekKept();
    }
    emit timeSet(ms);
}

qint64 TRVVlcPlayer::shownTime() const
{
    if (!m_player || !m_media)
        return -1;
    if (state() == State::Ended)
        return length();
    if (m_deferredSeek)
        return qint64(std::llround(m_clock->onGrid(double(time()))));
    const double shown = m_clock->shownTime();
    return shown < 0 ? -1 : qint64(std::llround(shown));
}

void TRVVlcPlayer::learnFrameDuration()
{
    if (!m_media || m_clock->frameDuration() > 0)
        return;
    libvlc_media_track_t **tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(m_media.get(), &tracks);
    for (unsigned i = 0; i < count; ++i) {
        const libvlc_media_track_t *track = tracks[i];
        if (track->i_type == libvlc_track_video && track->video && track->video->i_frame_rate_num > 0
            && track->video->i_frame_rate_den > 0) {
            m_clock->setFrameDuration(
                1000.0 * track->video->i_frame_rate_den / track->video->i_frame_rate_num);
            break;
        }
    }
    if (tracks)
        libvlc_media_tracks_release(tracks, count);
}

qint64 TRVVlcPlayer::length() const
{
    if (!m_player || !m_media)
        return 0;
    return std::max<qint64>(0, libvlc_media_player_get_length(m_player.get()));
}

qint64 TRVVlcPlayer::remainingTime() const
{
    return std::min<qint64>(0, time() - length());
}

void TRVVlcPlayer::jumpForward(int seconds)
{
    const qint64 len = length();
    qint64 target = time() + qint64(seconds) * 1000;
    if (len > 0)
        target = std::min(target, len);
    setTime(target);
}

void TRVVlcPlayer::jumpBackward(int seconds)
{
    setTime(time() - qint64(seconds) * 1000);
}

float TRVVlcPlayer::rate() const
{
    return m_player ? libvlc_media_player_get_rate(m_player.get()) : 1.0f;
}

void TRVVlcPlayer::setRate(float rate)
{
    if (m_player && rate > 0) {
        libvlc_media_player_set_rate(m_player.get(), rate);
        m_clock->setRate(double(rate));
    }
}

bool TRVVlcPlayer::hasVideoOut() const
{
    return m_player && m_media && libvlc_media_player_has_vout(m_player.get()) > 0;
}

QSize TRVVlcPlayer::videoSize() const
{
    unsigned width = 0, height = 0;
    if (!hasVideoOut() || libvlc_video_get_size(m_player.get(), 0, &width, &height) != 0)
        return {};
    return QSize(int(width), int(height));
}

QList<TRVMediaPlayer::AudioTrack> TRVVlcPlayer::audioTracks() const
{
    QList<AudioTrack> tracks;
    if (!m_player || !m_media)
        return tracks;
    libvlc_track_description_t *list = libvlc_audio_get_track_description(m_player.get());
    for (const libvlc_track_description_t *t = list; t; t = t->p_next) {
        if (t->i_id >= 0) // -1 is the "disable" choice
            tracks.append({ t->i_id, QString::fromUtf8(t->psz_name ? t->psz_name : "") });
    }
    if (list)
        libvlc_track_description_list_release(list);
    return tracks;
}

int TRVVlcPlayer::audioTrackCount() const
{
    return int(audioTracks().size());
}

int TRVVlcPlayer::audioTrack() const
{
    return m_player ? libvlc_audio_get_track(m_player.get()) : -1;
}

bool TRVVlcPlayer::setAudioTrack(int id)
{
    return m_player && libvlc_audio_set_track(m_player.get(), id) == 0;
}

void TRVVlcPlayer::setMuted(bool muted)
{
    m_muted = muted;
    if (m_player)
        libvlc_audio_set_mute(m_player.get(), muted || m_pauseAtFirstPicture ? 1 : 0);
}

void TRVVlcPlayer::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, maxVolume);
    if (m_player)
        libvlc_audio_set_volume(m_player.get(), m_volume);
}

TRVVlcPlayer::PictureStats TRVVlcPlayer::pictureStats() const
{
    libvlc_media_stats_t stats {};
    if (!m_media || !libvlc_media_get_stats(m_media.get(), &stats))
        return {};
    return { stats.i_decoded_video, stats.i_displayed_pictures, stats.i_lost_pictures };
}

// libVLC 3 asks for the picture format only when it makes a video output, so pictures stay at
// the size the view had then. Re-selecting the video track makes a new output (and decoder).
// Only while playing: the new decoder needs a seek to show a whole picture (it would show grey
// until the next key frame), and libVLC's time is ahead of the shown picture by its read-ahead
// (about 300 ms), so paused, that seek would show a later picture than the one being looked at.
// Paused, a snapshot stands in for the picture instead.
void TRVVlcPlayer::enlargeOutput()
{
    if (!m_player || !m_media || !m_frames->outputTooSmall())
        return;
    if (state() == State::Paused) {
        takeSharpStill();
        return;
    }
    if (state() != State::Playing)
        return;
    const int track = libvlc_video_get_track(m_player.get());
    const qint64 now = libvlc_media_player_get_time(m_player.get());
    if (track < 0)
        return;
    TRVLog() << "video output re-created for a larger view:" << m_frames->producedSize() << "->"
             << m_frames->outputSize(videoSize());
    libvlc_video_set_track(m_player.get(), -1);
    libvlc_video_set_track(m_player.get(), track);
    // Decodes from the key frame before; skips the read-ahead. A time of 0 may only be unknown yet.
    if (now > 0)
        libvlc_media_player_set_time(m_player.get(), now);
}

// libVLC's snapshot is the picture on show, before it is scaled for us: the same picture at the
// video's own size. libVLC 3 takes it synchronously (it waits for the output and writes a PNG, a
// few hundred milliseconds for 1080p), so it runs on the release thread, whose order also keeps
// the player alive until it is done.
void TRVVlcPlayer::takeSharpStill()
{
    if (m_stillPending || m_frames->hasStill() || !hasVideoOut() || !m_snapshotDir.isValid())
        return;
    m_stillPending = true;
    const QString file = m_snapshotDir.filePath(QStringLiteral("still-%1.png").arg(++m_snapshotSerial));
    libvlc_media_player_t *player = m_player.get();
    libvlc_media_player_retain(player);
    m_releases.start([this, player, file, generation = m_generation.load(), epoch = m_frames->epoch(),
                         request = m_stillRequest] {
        QImage image;
        if (libvlc_video_take_snapshot(player, 0, nativePath(file).constData(), 0, 0) == 0)
            image.load(file);
        QFile::remove(file);
        libvlc_media_player_release(player);
        QMetaObject::invokeMethod(
            this,
            [this, image, generation, epoch, request] { showSharpStill(image, generation, epoch, request); },
            Qt::QueuedConnection);
    });
}

void TRVVlcPlayer::showSharpStill(const QImage &image, quint64 generation, quint64 epoch, int request)
{
    m_stillPending = false;
    if (image.isNull() || generation != m_generation.load() || request != m_stillRequest
        || state() != State::Paused)
        return;
    if (m_frames->showStill(image, epoch))
        TRVLog() << "paused picture shown at" << image.size() << "instead of" << m_frames->producedSize();
}

// Playing, stepping or seeking: the decoder's pictures are the ones to show again.
void TRVVlcPlayer::dropSharpStill()
{
    ++m_stillRequest;
    m_frames->releaseStill();
}

void TRVVlcPlayer::applyAudioSettings()
{
    libvlc_audio_set_volume(m_player.get(), m_volume);
    libvlc_audio_set_mute(m_player.get(), m_muted || m_pauseAtFirstPicture ? 1 : 0);
}

// libVLC 3 takes a snapshot synchronously (it waits for the output and writes a PNG, a few hundred
// milliseconds for 1080p), so it is taken on the release thread, whose order also keeps the player
// alive until it is done, and converted to JPEG there; the GUI thread only hears the result.
bool TRVVlcPlayer::snapshot(const QString &filePath, const QSize &size)
{
    if (filePath.isEmpty() || !hasVideoOut() || !m_snapshotDir.isValid())
        return false;
    // libVLC always writes PNG, whatever the name.
    const QString libraryFile
        = m_snapshotDir.filePath(QStringLiteral("snapshot-%1.png").arg(++m_snapshotSerial));
    const unsigned width = unsigned(std::max(0, size.width()));
    const unsigned height = unsigned(std::max(0, size.height()));
    libvlc_media_player_t *player = m_player.get();
    libvlc_media_player_retain(player);
    m_releases.start([this, player, libraryFile, filePath, width, height] {
        bool ok = false;
        if (libvlc_video_take_snapshot(player, 0, nativePath(libraryFile).constData(), width, height) == 0) {
            const QImage image(libraryFile);
            ok = !image.isNull() && writeJpeg(image, filePath);
        }
        QFile::remove(libraryFile);
        libvlc_media_player_release(player);
        QMetaObject::invokeMethod(
            this,
            [this, filePath, ok] {
                if (!ok)
                    TRVWarn() << "snapshot not written:" << filePath;
                emit snapshotTaken(filePath, ok);
            },
            Qt::QueuedConnection);
    });
    return true;
}
