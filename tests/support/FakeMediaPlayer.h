#pragma once

#include "TRVMediaPlayer.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace testsupport {

// A media player without libVLC, for the playback logic: it keeps a clock the test moves on with
// advance(), and posts its notices the way the real player does (queued, on the main thread).
// Loading any path succeeds unless refuseLoad() names it; a path marked failing goes to the error
// state when told to play.
class FakeMediaPlayer : public TRVMediaPlayer
{
    Q_OBJECT
public:
    explicit FakeMediaPlayer(QObject *parent = nullptr);

    // Test controls.
    void setLengthOf(const QString &path, qint64 ms) { m_lengths.insert(path, ms); }
    void refuseLoad(const QString &path) { m_refused.insert(path); }
    void failOnPlay(const QString &path) { m_failing.insert(path); }
    void setAudio(bool hasAudio) { m_hasAudio = hasAudio; }
    // Moves the clock on by ms (times the rate) while playing; the first move also shows the
    // first picture. At the length the item ends.
    void advance(qint64 ms);
    int playCalls() const { return m_playCalls; }
    // Seeks land at once (seekLanded() follows each) unless held; a held one lands with landSeek().
    void holdSeekLandings(bool hold) { m_holdLandings = hold; }
    void landSeek();
    QStringList loads() const { return m_loads; }

    bool load(const QString &filePath) override;
    void unload() override;
    bool hasMedia() const override { return m_hasMedia; }
    QString mediaPath() const override { return m_path; }
    QUrl mediaUrl() const override;
    quint64 generation() const override { return m_generation; }

    void play() override;
    void pause() override;
    void stop() override;
    void nextFrame() override;
    void setStartPaused(bool paused) override { m_startPaused = paused; }
    bool isPlaying() const override { return m_state == State::Playing; }
    State state() const override { return m_state; }

    float position() const override;
    void setPosition(float position) override;
    qint64 time() const override { return m_time; }
    void setTime(qint64 ms) override;
    qint64 length() const override { return m_hasMedia ? m_length : 0; }
    qint64 remainingTime() const override { return m_hasMedia ? m_time - m_length : 0; }
    qint64 shownTime() const override { return m_framesShown ? m_time : -1; }
    void jumpForward(int seconds) override { setTime(std::min(m_length, m_time + seconds * 1000LL)); }
    void jumpBackward(int seconds) override { setTime(std::max<qint64>(0, m_time - seconds * 1000LL)); }

    float rate() const override { return m_rate; }
    void setRate(float rate) override { m_rate = rate; }

    bool hasVideoOut() const override { return m_hasMedia && m_framesShown; }
    QSize videoSize() const override { return hasVideoOut() ? QSize(640, 360) : QSize(); }
    std::shared_ptr<TRVVideoFrameBuffer> frameBuffer() const override { return nullptr; }

    QList<AudioTrack> audioTracks() const override;
    int audioTrackCount() const override { return m_hasMedia && m_hasAudio ? 1 : 0; }
    int audioTrack() const override { return audioTrackCount() > 0 ? 1 : -1; }
    bool setAudioTrack(int id) override { return id == 1 && audioTrackCount() > 0; }
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override { m_muted = muted; }
    int volume() const override { return m_volume; }
    void setVolume(int volume) override { m_volume = std::clamp(volume, 0, maxVolume); }

    bool snapshot(const QString &, const QSize &) override { return false; }

private:
    void setState(State state);
    // Posted like libVLC's events: a notice of an older item is dropped.
    void post(std::function<void()> notice);

    QHash<QString, qint64> m_lengths;
    QSet<QString> m_refused;
    QSet<QString> m_failing;
    QStringList m_loads;
    QString m_path;
    bool m_hasMedia = false;
    bool m_hasAudio = true;
    bool m_startPaused = false;
    bool m_framesShown = false;
    bool m_muted = false;
    State m_state = State::NothingSpecial;
    quint64 m_generation = 0;
    qint64 m_time = 0;
    qint64 m_length = 0;
    float m_rate = 1.0f;
    int m_volume = 100;
    int m_playCalls = 0;
    bool m_holdLandings = false;
};

} // namespace testsupport
