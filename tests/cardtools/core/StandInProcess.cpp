#include "StandInProcess.h"

#include "TestSupport.h"

StandInProcess::~StandInProcess()
{
    stop();
}

bool StandInProcess::start(const QString &busAddress, const QString &fixturePath, int delayMs)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TORVA_STANDIN), { busAddress, fixturePath, QString::number(delayMs) });
    return m_process.waitForStarted(10000) && waitForLine("ready\n");
}

bool StandInProcess::waitForQuery()
{
    return waitForLine("query\n");
}

bool StandInProcess::announce()
{
    m_process.write("announce\n");
    return waitForLine("announced\n");
}

bool StandInProcess::waitForLine(const QByteArray &line)
{
    bool found = false;
    testsupport::waitUntil([&] {
        m_output += m_process.readAllStandardOutput();
        const qsizetype at = m_output.indexOf(line);
        if (at >= 0) {
            // Drops the match and everything before it, so each printed line satisfies one wait. A
            // "query" line that precedes an awaited "announced" is lost with it.
            m_output.remove(0, at + line.size());
            found = true;
        }
        // A process that has ended can print nothing more, so the wait stops and found stays
        // false.
        return found || m_process.state() == QProcess::NotRunning;
    });
    return found;
}

void StandInProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}
