// Both cameras at once through the real main window: the front recording in the main player, its
// rear twin in the muted inset player following it.
//   taskset -c 0,1 bench_twin_playback [--plays=N] [--clicks=N] [--clips=DIR]
// Two 10 s 1080p30 twins (different pictures, the frame number drawn into each) are made with
// ffmpeg in a temporary folder, and a copy of the front one alone in another folder.
//
// Plays (N, 3 by default): a double click on the front row, then the whole recording at 1x.
//   - lost: libVLC's count of lost pictures for each player, and the frame numbers never painted;
//   - drift: at each main paint that shows a new picture, its frame number minus the one the inset
//     has to show, in ms (1000/30 a frame); with it, when each frame number was first painted in
//     each view (a picture a millisecond late already reads as a whole frame), the drift by
//     second and the inset's re-seeks while playing.
// Clicks (N, 9 by default, after one warm-up each): the double click on the front row to the first
// painted main picture, from nothing playing, with the twin in the folder and without it, in turn.
#include "BareVlcPlayer.h"
#include "BenchWait.h"
#include "ClipMaker.h"
#include "CustomWindow.h"
#include "PlaybackSettingsKeys.h"
#include "TRVAppDelegate.h"
#include "TRVInsetPlayback.h"
#include "TRVInsetView.h"
#include "TRVMediaListModel.h"
#include "TRVMediaPlayer.h"
#include "TRVPlaybackController.h"
#include "TRVTexts.h"
#include "TRVVideoFrameBuffer.h"
#include "TRVVideoView.h"
#include "TRVVlcPlayer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kFps = 30;
constexpr int kSeconds = 10;
constexpr int kFrames = kFps * kSeconds;
constexpr double kFrameMs = 1000.0 / kFps;
const QString kFront = QStringLiteral("alwa_20240101_120000_F.mp4");
const QString kRear = QStringLiteral("alwa_20240101_120000_R.mp4");

// Runs the event loop until pred() holds, looking at it after every batch of events; false after
// timeoutMs. The short timer only makes sure the loop wakes when nothing else happens.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(10);
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Calls back before each paint of the watched widget (the picture it is about to paint is the
// buffer's current one).
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> onPaint)
        : m_widget(widget)
        , m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint();
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_onPaint;
};

int shownFrame(TRVMediaPlayer *player)
{
    const TRVVideoFrameBuffer::Frame frame = player->frameBuffer()->currentFrame();
    if (!frame.isValid())
        return -1;
    const QImage &image = frame.image;
    return readFrameCode(
        image.width(), image.height(), [&](int x, int y) { return qGray(image.pixel(x, y)); });
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Window
{
    TRVAppDelegate delegate;
    TRVPlaybackController *playback = nullptr;
    TRVInsetPlayback *inset = nullptr;
    TRVMediaPlayer *player = nullptr;

    bool start()
    {
        delegate.applicationDidFinishLaunching();
        if (!QTest::qWaitForWindowExposed(delegate.window()))
            return false;
        playback = delegate.playback();
        inset = delegate.insetPlayback();
        player = delegate.playback()->player();
        return true;
    }

    bool open(const QString &folder)
    {
        delegate.stopPlay();
        if (!waitUntil([&] { return !player->hasMedia() && !inset->player()->hasMedia(); }, 10000))
            return false;
        delegate.openMediaDirectory(folder);
        return waitFor(&delegate, &TRVAppDelegate::mediaListReloaded, 10000);
    }

    int rowOf(const QString &fileName) const
    {
        const TRVMediaListModel *model = delegate.mediaListModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, TRVMediaListModel::FileColumn).data().toString() == fileName)
                return row;
        }
        return -1;
    }

    // Returns false when the row is not in view.
    bool doubleClick(int row)
    {
        auto *table = delegate.window()->findChild<QAbstractItemView *>(QStringLiteral("mediaListTableView"));
        const QModelIndex index = delegate.mediaListModel()->index(row, TRVMediaListModel::FileColumn);
        table->scrollTo(index);
        const QRect rect = table->visualRect(index);
        if (!table->viewport()->rect().contains(rect.center()))
            return false;
        // As a mouse does it: a click, then the second press arrives as the double click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        return true;
    }
};

struct PlayResult
{
    bool ok = false;
    double playedSeconds = 0;
    double cpuPercent = 0;
    TRVVlcPlayer::PictureStats main, inset;
    int mainPainted = 0, insetPainted = 0; // distinct frame numbers painted
    int pairs = 0; // new main pictures with an inset picture beside them
    int beforeInset = 0; // new main pictures before the inset's first
    double worstMs = 0, meanAbsMs = 0;
    double worstLaterMs = 0, meanAbsLaterMs = 0; // from the main's frame 30 on
    QSize mainView, insetView;
    std::string bySecond; // mean main minus inset in frames, each second of play
    int insetSeeks = 0;
    int histogram[7] = {}; // main minus inset in frames: -3 or less .. +3 or more
    // The same frame number painted in the inset after the main, in ms.
    double lagMedianMs = 0, lagMinMs = 0, lagMaxMs = 0;
};

TRVVlcPlayer::PictureStats maxStats(const TRVVlcPlayer::PictureStats &a, const TRVVlcPlayer::PictureStats &b)
{
    return { std::max(a.decoded, b.decoded), std::max(a.displayed, b.displayed), std::max(a.lost, b.lost) };
}

PlayResult playOnce(Window &w, const QString &folder)
{
    PlayResult r;
    if (!w.open(folder)) {
        std::fprintf(stderr, "the folder was not listed\n");
        return r;
    }
    const int row = w.rowOf(kFront);
    auto *mainVlc = dynamic_cast<TRVVlcPlayer *>(w.player);
    auto *insetVlc = dynamic_cast<TRVVlcPlayer *>(w.inset->player());
    if (row < 0 || !mainVlc || !insetVlc) {
        std::fprintf(stderr, "no front row (%d) or no libVLC players\n", row);
        return r;
    }

    QObject connections; // owns the connections made for this play
    std::vector<bool> mainSeen(kFrames + 64), insetSeen(kFrames + 64);
    // When each frame number was first painted, in ms on one clock.
    std::vector<double> mainAt(kFrames + 64, -1), insetAt(kFrames + 64, -1);
    QElapsedTimer paintClock;
    paintClock.start();
    std::vector<int> drifts, laterDrifts;
    std::vector<double> secondSum(kSeconds + 2), secondCount(kSeconds + 2); // drift by second of play
    // Seeks of the inset while it plays are its re-seeks after a lasting drift.
    int insetSeeks = 0;
    auto countSeek = [&] {
        if (w.player->state() == TRVMediaPlayer::State::Playing)
            ++insetSeeks;
    };
    QObject::connect(w.inset->player(), &TRVMediaPlayer::timeSet, &connections, countSeek);
    QObject::connect(w.inset->player(), &TRVMediaPlayer::positionSet, &connections, countSeek);
    int lastMain = -1;
    PaintWatch mainWatch(w.delegate.window()->findChild<TRVVideoView *>(QStringLiteral("video1View")), [&] {
        const int m = shownFrame(w.player);
        if (m < 0 || m == lastMain)
            return;
        lastMain = m;
        if (m < int(mainSeen.size())) {
            mainSeen[size_t(m)] = true;
            mainAt[size_t(m)] = double(paintClock.nsecsElapsed()) / 1e6;
        }
        const int i = shownFrame(w.inset->player());
        if (i < 0) {
            ++r.beforeInset;
            return;
        }
        drifts.push_back(m - i);
        const size_t second = std::min<size_t>(size_t(m / kFps), secondSum.size() - 1);
        secondSum[second] += m - i;
        ++secondCount[second];
        if (m >= kFps)
            laterDrifts.push_back(m - i);
    });
    PaintWatch insetWatch(w.delegate.window()->findChild<TRVInsetView *>()->videoView(), [&] {
        const int i = shownFrame(w.inset->player());
        if (i >= 0 && i < int(insetSeen.size()) && !insetSeen[size_t(i)]) {
            insetSeen[size_t(i)] = true;
            insetAt[size_t(i)] = double(paintClock.nsecsElapsed()) / 1e6;
        }
    });
    // libVLC's counters stop being updated at the end: the highest seen is kept.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        r.main = maxStats(r.main, mainVlc->pictureStats());
        r.inset = maxStats(r.inset, insetVlc->pictureStats());
    });

    if (!w.doubleClick(row)) {
        std::fprintf(stderr, "the front row is not in view\n");
        return r;
    }
    if (!waitFor(w.delegate.window()->findChild<TRVVideoView *>(QStringLiteral("video1View")),
            &TRVVideoView::firstFramePainted, 10000)) {
        std::fprintf(stderr, "no main picture was painted\n");
        return r;
    }
    const double cpu0 = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    sampler.start(100);
    // The play period: the recording to its end, by the clock.
    if (!waitFor(w.player, &TRVMediaPlayer::endReached, (kSeconds + 5) * 1000))
        return r;
    r.playedSeconds = double(clock.nsecsElapsed()) / 1e9;
    r.mainView = w.delegate.window()->findChild<TRVVideoView *>(QStringLiteral("video1View"))->size();
    r.insetView = w.delegate.window()->findChild<TRVInsetView *>()->videoView()->size();
    r.cpuPercent = 100.0 * (processCpuSeconds() - cpu0) / r.playedSeconds;
    sampler.stop();
    w.delegate.stopPlay();

    r.mainPainted = int(std::count(mainSeen.begin(), mainSeen.end(), true));
    r.insetPainted = int(std::count(insetSeen.begin(), insetSeen.end(), true));
    r.pairs = int(drifts.size());
    auto summarize = [](const std::vector<int> &d, double &worst, double &meanAbs) {
        double sum = 0;
        for (int f : d) {
            worst = std::max(worst, std::abs(f) * kFrameMs);
            sum += std::abs(f) * kFrameMs;
        }
        meanAbs = d.empty() ? 0 : sum / double(d.size());
    };
    summarize(drifts, r.worstMs, r.meanAbsMs);
    summarize(laterDrifts, r.worstLaterMs, r.meanAbsLaterMs);
    for (int f : drifts)
        ++r.histogram[std::clamp(f, -3, 3) + 3];
    std::vector<double> lags;
    for (size_t n = 0; n < mainAt.size(); ++n) {
        if (mainAt[n] >= 0 && insetAt[n] >= 0)
            lags.push_back(insetAt[n] - mainAt[n]);
    }
    if (!lags.empty()) {
        r.lagMedianMs = median(lags);
        r.lagMinMs = *std::min_element(lags.begin(), lags.end());
        r.lagMaxMs = *std::max_element(lags.begin(), lags.end());
    }
    for (size_t i = 0; i < secondSum.size(); ++i) {
        if (secondCount[i] > 0)
            r.bySecond += " " + std::to_string(secondSum[i] / secondCount[i]).substr(0, 4);
    }
    r.insetSeeks = insetSeeks;
    r.ok = true;
    return r;
}

// The double click to the first painted main picture, in seconds (negative on failure). Then waits
// until the play has started and, with a twin, the inset shows it, so that the next run starts calm.
double clickOnce(Window &w, const QString &folder, bool twin, double *insetSeconds)
{
    if (!w.open(folder)) {
        std::fprintf(stderr, "the folder was not listed\n");
        return -1;
    }
    const int row = w.rowOf(kFront);
    if (row < 0) {
        std::fprintf(stderr, "no front row\n");
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    if (!w.doubleClick(row)) {
        std::fprintf(stderr, "the front row is not in view\n");
        return -1;
    }
    if (!waitFor(w.delegate.window()->findChild<TRVVideoView *>(QStringLiteral("video1View")),
            &TRVVideoView::firstFramePainted, 10000)) {
        std::fprintf(stderr, "no main picture was painted\n");
        return -1;
    }
    const double s = double(timer.nsecsElapsed()) / 1e9;
    if (twin) {
        if (!waitUntil([&] { return w.inset->isShown(); }, 10000)) {
            std::fprintf(stderr, "the inset was not shown\n");
            return -1;
        }
        *insetSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    waitUntil([&] { return !w.playback->waitingForPlayStart(); }, 10000);
    return s;
}

bool makeTwin(const QString &path, ClipOptions::Picture picture)
{
    ClipOptions options;
    options.durationSeconds = kSeconds;
    options.width = 1920;
    options.height = 1080;
    options.fps = kFps;
    options.picture = picture;
    options.frameCode = true;
    QString error;
    if (!makeClip(path, options, &error)) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

int intOption(int argc, char **argv, const char *name, int fallback)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=')
            return std::max(1, std::atoi(argv[i] + n + 1));
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TORVA_VLC_ARGS"))
        qputenv("TORVA_VLC_ARGS", "--aout=dummy");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Settings of their own, so that a hidden inset elsewhere does not hide it here.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("TorvaBench"));
    QApplication app(argc, argv);
    installTexts(QStringLiteral("en"));
    QSettings().setValue(QLatin1String(PlaybackSettingsKeys::ShowInset), true);
    const int plays = intOption(argc, argv, "--plays", 3);
    const int clicks = intOption(argc, argv, "--clicks", 9);

    // --clips=DIR keeps the clips there and uses them again (making them takes a minute or two).
    QString clipsDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--clips=", 8) == 0)
            clipsDir = QString::fromLocal8Bit(argv[i] + 8);
    }
    QTemporaryDir root;
    const QDir dir(clipsDir.isEmpty() ? root.path() : clipsDir);
    dir.mkpath(QStringLiteral("pair"));
    dir.mkpath(QStringLiteral("single"));
    const QString pair = dir.filePath(QStringLiteral("pair"));
    const QString single = dir.filePath(QStringLiteral("single"));
    const bool made
        = QFile::exists(QDir(single).filePath(kFront)) && QFile::exists(QDir(pair).filePath(kRear));
    if (!made
        && (!makeTwin(QDir(pair).filePath(kFront), ClipOptions::Picture::TestPicture)
            || !makeTwin(QDir(pair).filePath(kRear), ClipOptions::Picture::ColourBars)
            || !QFile::copy(QDir(pair).filePath(kFront), QDir(single).filePath(kFront))))
        return 1;

    Window w;
    if (!w.start()) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    std::printf("plays: 10 s of 1080p30 at 1x, front in the main player, rear in the inset\n");
    int failures = 0;
    for (int i = 0; i < plays; ++i) {
        const PlayResult r = playOnce(w, pair);
        if (!r.ok) {
            std::printf("  play %d failed\n", i + 1);
            ++failures;
            continue;
        }
        std::printf(
            "  play %d: %.2f s, cpu %.0f %%; main lost %d (decoded %d, displayed %d, painted %d of %d);"
            " inset lost %d (decoded %d, displayed %d, painted %d)\n",
            i + 1, r.playedSeconds, r.cpuPercent, r.main.lost, r.main.decoded, r.main.displayed,
            r.mainPainted, kFrames, r.inset.lost, r.inset.decoded, r.inset.displayed, r.insetPainted);
        std::printf("          views %dx%d and %dx%d\n", r.mainView.width(), r.mainView.height(),
            r.insetView.width(), r.insetView.height());
        std::printf("          drift at %d new main pictures (%d before the inset's first): worst %.0f ms,"
                    " mean |drift| %.1f ms; from frame 30 on: worst %.0f ms, mean %.1f ms\n",
            r.pairs, r.beforeInset, r.worstMs, r.meanAbsMs, r.worstLaterMs, r.meanAbsLaterMs);
        std::printf("          main minus inset in frames, -3..+3: %d %d %d %d %d %d %d;"
                    " the same frame painted in the inset after the main: median %.1f ms (%.1f to %.1f)\n",
            r.histogram[0], r.histogram[1], r.histogram[2], r.histogram[3], r.histogram[4], r.histogram[5],
            r.histogram[6], r.lagMedianMs, r.lagMinMs, r.lagMaxMs);
        std::printf("          mean main minus inset in frames by second:%s; re-seeks of the inset: %d\n",
            r.bySecond.c_str(), r.insetSeeks);
    }

    std::printf("double click to the first painted main picture, from nothing playing\n");
    std::vector<double> withTwin, without, insetShown;
    for (int i = 0; i <= clicks; ++i) {
        for (int twin = 1; twin >= 0; --twin) {
            double insetS = 0;
            const double s = clickOnce(w, twin ? pair : single, twin, &insetS);
            if (s < 0) {
                std::printf("  click %d (%s) failed\n", i, twin ? "twin" : "alone");
                ++failures;
                continue;
            }
            if (i == 0)
                continue; // warm-up
            (twin ? withTwin : without).push_back(1e3 * s);
            if (twin)
                insetShown.push_back(1e3 * insetS);
        }
    }
    w.delegate.stopPlay();
    waitUntil([&] { return !w.player->hasMedia() && !w.inset->player()->hasMedia(); }, 10000);
    auto list = [](const std::vector<double> &v) {
        std::string s;
        for (double x : v)
            s += " " + std::to_string(int(std::lround(x)));
        return s;
    };
    const double a = median(withTwin), b = median(without);
    std::printf("  with the twin: median %.1f ms (%s)\n", a, list(withTwin).c_str());
    std::printf("  alone:         median %.1f ms (%s)\n", b, list(without).c_str());
    std::printf("  with / alone: %.2fx; the inset's first picture after the click: median %.1f ms\n",
        b > 0 ? a / b : 0.0, median(insetShown));
    return failures ? 1 : 0;
}
