/*
 * Runs a private cupsd through shell scripts and lists what its printer has written. start() picks
 * a port, runs the start script and takes mode and output from the lines it prints; outputs()
 * depends on both, and stop() finds the server by the same folder. A missing cupsd sets
 * skipReason, while a failed port search or script sets error.
 */
#include "CupsTestServer.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>

#include <unistd.h>

namespace testsupport {

QString CupsTestServer::script(const char *name)
{
    return QDir(sourceDir()).filePath(QStringLiteral("tests/support/cups/%1").arg(QLatin1String(name)));
}

bool CupsTestServer::start()
{
    const QStringList sbin { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") };
    // The sbin folders are searched separately because an ordinary user's PATH often lacks them.
    if (QStandardPaths::findExecutable(QStringLiteral("cupsd")).isEmpty()
        && QStandardPaths::findExecutable(QStringLiteral("cupsd"), sbin).isEmpty()) {
        skipReason = QStringLiteral("cupsd is not installed (Debian package cups)");
        return false;
    }
    // Listening without a port number lets the system choose a free one. The probe has to be
    // closed before the script runs, or cupsd could not bind that port.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) {
        error = QStringLiteral("no free port");
        return false;
    }
    const quint16 port = probe.serverPort();
    probe.close();
    address = QStringLiteral("127.0.0.1:%1").arg(port);

    QString out, err;
    const int rc = runProgram(QStringLiteral("sh"),
        { script("start-cupsd.sh"), dir.path(), QString::number(port), QString::number(getpid()) }, &out,
        &err, 60000);
    if (rc != 0) {
        error = QStringLiteral("start-cupsd.sh failed (%1): %2 %3").arg(rc).arg(out, err);
        return false;
    }
    const QStringList lines = out.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // "mode=pdf" yields "pdf": mid skips the key and its equals sign. Lines with other keys
        // are ignored.
        if (line.startsWith(QLatin1String("mode=")))
            mode = line.mid(5).trimmed();
        else if (line.startsWith(QLatin1String("output=")))
            output = line.mid(7).trimmed();
    }
    return !output.isEmpty();
}

void CupsTestServer::stop()
{
    runProgram(QStringLiteral("sh"), { script("stop-cupsd.sh"), dir.path() });
}

QStringList CupsTestServer::outputs() const
{
    // A mode other than "pdf" looks for *.prn files.
    const QString pattern = mode == QLatin1String("pdf") ? QStringLiteral("*.pdf") : QStringLiteral("*.prn");
    QStringList found;
    const QStringList names = QDir(output).entryList({ pattern }, QDir::Files);
    // A file that exists but is still empty is left out.
    for (const QString &name : names)
        if (QFileInfo(QDir(output).filePath(name)).size() > 0)
            found.append(QDir(output).filePath(name));
    return found;
}

} // namespace testsupport
