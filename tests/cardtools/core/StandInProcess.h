#pragma once

#include <QProcess>
#include <QString>

// The UDisks2 stand-in program, run on a private bus.
class StandInProcess
{
public:
    StandInProcess() = default;
    ~StandInProcess();
    StandInProcess(const StandInProcess &) = delete;
    StandInProcess &operator=(const StandInProcess &) = delete;

    // Starts it and waits until it serves; delayMs holds back each GetManagedObjects reply.
    bool start(const QString &busAddress, const QString &fixturePath, int delayMs = 0);
    // Waits until a GetManagedObjects call has reached it.
    bool waitForQuery();
    // Has it send the change signals for the fixture's edits since the last call; true once sent.
    bool announce();
    void stop();

private:
    bool waitForLine(const QByteArray &line);

    QProcess m_process;
    QByteArray m_output;
};
