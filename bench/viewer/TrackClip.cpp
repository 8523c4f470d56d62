// track_clip FILE SECONDS: gives an MP4 made elsewhere the telemetry of the demo card's morning
// drive (one sample a second from its start), so that the viewer draws a track for it.
#include "DemoDrive.h"
#include "TelemetryWriter.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int seconds = args.size() == 3 ? args.at(2).toInt(&ok) : 0;
    if (!ok || seconds <= 0) {
        std::fprintf(stderr, "usage: track_clip FILE SECONDS\n");
        return 2;
    }
    const DemoDrive drive = DemoDrive::seoulMorning();
    QString error;
    if (!injectTelemetry(args.at(1), drive.samples(drive.start(), seconds), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
