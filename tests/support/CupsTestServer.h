#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A CUPS server of the test's own (tests/support/cups/start-cupsd.sh) on a free local port, with
// the printers "TorvaPDF" (PDF or file output) and "TorvaText" (takes no JPEG). Skipped, with the
// reason, where cupsd is not installed.
struct CupsTestServer
{
    QTemporaryDir dir;
    QString address;
    QString mode; // "pdf": a cups-pdf queue; "file": a file: queue
    QString output; // where the printer's output lands
    QString skipReason;
    QString error;

    // A file of tests/support/cups.
    static QString script(const char *name);

    bool start();
    void stop();
    // The printer's finished output files.
    QStringList outputs() const;
};

} // namespace testsupport
