/*
 * Runs a dbus-daemon for tests: start writes a configuration into the temporary folder, launches
 * the daemon with it and takes the bus address from the first line the daemon prints. The address
 * is therefore valid only after start has returned true. stop kills the process and also runs from
 * the destructor.
 */
#include "PrivateBus.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

PrivateBus::~PrivateBus()
{
    stop();
}

bool PrivateBus::start()
{
    if (!m_dir.isValid())
        return false;
    const QString config = QDir(m_dir.path()).filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString socket = QDir(m_dir.path()).filePath(QStringLiteral("bus"));
    file.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:path=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
            .arg(socket)
            .toUtf8());
    // Closing flushes the buffered text, which has to be on disk before the daemon reads it.
    file.close();

    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
            QStringLiteral("--nofork") });
    if (!m_daemon.waitForStarted(10000))
        return false;
    QByteArray line;
    const bool gotAddress = testsupport::waitUntil([&] {
        // The address may arrive in pieces, so output is gathered until a newline shows up. A
        // daemon that has quit ends the wait early.
        line += m_daemon.readAllStandardOutput();
        return line.contains('\n') || m_daemon.state() == QProcess::NotRunning;
    });
    // The wait also succeeds when the daemon exits, so the newline is checked again before the
    // line is cut out.
    if (!gotAddress || !line.contains('\n'))
        return false;
    m_address = QString::fromUtf8(line.left(line.indexOf('\n')).trimmed());
    return !m_address.isEmpty();
}

void PrivateBus::stop()
{
    // The state check makes a second stop, such as the destructor's after an explicit one, do
    // nothing.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }
}
