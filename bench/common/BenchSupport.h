#pragma once

// Small pieces the Qt benchmarks share.

#include "BenchWait.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// main() of a widget benchmark: offscreen unless told otherwise, then every registered benchmark.
inline int runWidgetBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
