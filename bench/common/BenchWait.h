#pragma once

// Waiting on a signal, for benchmarks with or without Google Benchmark.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Runs the event loop until signal fires or timeoutMs pass.
template <typename Sender, typename Signal> bool waitFor(Sender *sender, Signal signal, int timeoutMs)
{
    QEventLoop loop;
    bool fired = false;
    QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return fired;
}
