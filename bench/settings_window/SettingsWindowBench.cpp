// Ctrl+, in the main window to the first tab of the settings window painted, and one tab switch,
// through the real windows. The card search asks a UDisks2 stand-in (a reader without a card).
#include "BenchSupport.h"
#include "CustomWindow.h"
#include "PrivateBus.h"
#include "SegmentedControl.h"
#include "StandInProcess.h"
#include "TRVAppDelegate.h"
#include "TRVSettingController.h"
#include "TRVSettingForBasicViewController.h"
#include "TRVSettingForVideoViewController.h"
#include "TRVTexts.h"
#include "TRVWindowLauncher.h"
#include "ui_TRVSettingController.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

#include <unistd.h>

#include <memory>

namespace {

// Notes the first paint of a widget of class Tab after arm().
class PaintWatch : public QObject
{
public:
    // Installed on the application object, the filter sees the events of every widget, including
    // windows created later. The name is kept as a pointer, so it must outlive the watch; string
    // literals do.
    explicit PaintWatch(const char *className)
        : m_className(className)
    {
        qApp->installEventFilter(this);
    }
    void arm() { m_painted = false; }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // inherits compares meta-object class names, so a subclass counts as well, but a paint of
        // some child widget of another class does not.
        if (event->type() == QEvent::Paint && watched->inherits(m_className))
            m_painted = true;
        // The event goes on to its receiver; returning true would swallow the very paint being
        // timed.
        return false;
    }

private:
    const char *m_className;
    bool m_painted = false;
};

// Checks the condition before handling any events, so one that already holds returns true at once.
// Events run in slices of about 5 ms, and the time limit is looked at only between slices, so a
// slow handler can overrun it.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Desk
{
    PrivateBus bus;
    StandInProcess standIn;
    QTemporaryDir dir;
};

// A reader without a card, served before the first volume query of the process.
std::unique_ptr<Desk> serveEmptyReader()
{
    auto desk = std::make_unique<Desk>();
    const QString fixture = QDir(desk->dir.path()).filePath(QStringLiteral("udisks2.json"));
    QFile file(fixture);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(R"({"objects": {"/org/freedesktop/UDisks2/drives/Reader": {"org.freedesktop.UDisks2.Drive":
               {"ConnectionBus": "usb", "Removable": true}}}})");
    file.close();
    if (!desk->bus.start() || !desk->standIn.start(desk->bus.address(), fixture))
        return nullptr;
    qputenv("TORVA_UDISKS_BUS_ADDRESS", desk->bus.address().toUtf8());
    return desk;
}

struct Main
{
    TRVAppDelegate delegate;
    Main()
    {
        delegate.applicationDidFinishLaunching();
        // Lets start-up get as far as this signal, for at most 10 s, before a benchmark starts its
        // clock.
        waitFor(&delegate, &TRVAppDelegate::speedUnitRead, 10000);
    }
    // The shortcut works in the active window; the last settings window took that over.
    bool activate()
    {
        delegate.window()->activateWindow();
        return QTest::qWaitForWindowActive(delegate.window());
    }
};

void BM_CtrlCommaToFirstTabPainted(benchmark::State &state)
{
    Main main;
    PaintWatch watch("TRVSettingForVideoViewController");
    // Returns seconds. Failing to activate the window or to see the paint gives 10.0, the same as
    // the time limit, so a failure stands out in the result. Activation comes before the timer
    // starts and is not measured.
    auto once = [&] {
        if (!main.activate())
            return 10.0;
        watch.arm();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(main.delegate.window(), Qt::Key_Comma, Qt::ControlModifier);
        const bool painted = waitUntil([&] { return watch.painted(); }, 10000);
        // SetIterationTime takes seconds: 85000000 ns become 0.085, reported as 85 ms.
        return painted ? double(timer.nsecsElapsed()) / 1e9 : 10.0;
    };
    once(); // first window of the process: styles and fonts
    for (auto _ : state)
        state.SetIterationTime(once());
}
BENCHMARK(BM_CtrlCommaToFirstTabPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_TabSwitchPainted(benchmark::State &state)
{
    Main main;
    main.activate();
    QTest::keyClick(main.delegate.window(), Qt::Key_Comma, Qt::ControlModifier);
    auto *window = qobject_cast<TRVSettingController *>(
        main.delegate.findChild<TRVWindowLauncher *>()->window(TRVWindowLauncher::SettingsWindow));
    // The window is tested first because the wait calls into it. The wait lets the first tab
    // appear, so that the first timed click is a switch and not part of opening.
    if (!window || !waitUntil([&] { return window->targetController() != nullptr; }, 10000)) {
        state.SkipWithError("no settings window");
        return;
    }
    // Both watches are installed before the loop, so the timed part contains only the click and
    // the paint.
    PaintWatch basic("TRVSettingForBasicViewController");
    PaintWatch video("TRVSettingForVideoViewController");
    SegmentedControl *tabs = window->ui()->functionSegmentedControl;
    // The window opens on the video tab, segment 0, so the first click goes to segment 1. After
    // that 1 - next alternates 1, 0, 1, 0, and every click changes the tab.
    int next = 1;
    for (auto _ : state) {
        PaintWatch &watch = next == 1 ? basic : video;
        watch.arm();
        QElapsedTimer timer;
        timer.start();
        tabs->buttonForSegment(next)->click();
        const bool painted = waitUntil([&] { return watch.painted(); }, 10000);
        state.SetIterationTime(painted ? double(timer.nsecsElapsed()) / 1e9 : 10.0);
        next = 1 - next;
    }
}
BENCHMARK(BM_TabSwitchPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Chromium, inside Qt WebEngine, refuses to start as root while its sandbox is on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs shared contexts, and the attribute takes effect only if set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    installTexts(QStringLiteral("en"));
    const std::unique_ptr<Desk> desk = serveEmptyReader();
    if (!desk) {
        std::fprintf(stderr, "the UDisks2 stand-in did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
