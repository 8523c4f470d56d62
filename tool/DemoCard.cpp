#include "DemoCard.h"

#include "ClipMaker.h"
#include "DemoDrive.h"
#include "SettingFile.h"
#include "TelemetryWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// A few ffmpeg processes at a time, each encoding on two threads.
int parallelClips()
{
    return qBound(2, QThread::idealThreadCount() / 2, 6);
}

DemoCard::Recording recording(const char *folder, const char *division, const QDateTime &start, int seconds,
    bool front, DemoCard::Drive drive)
{
    const QString name = QStringLiteral("%1/%2_%3_%4.mp4")
                             .arg(QLatin1String(folder), QLatin1String(division),
                                 start.toString(QStringLiteral("yyyyMMdd_hhmmss")),
                                 front ? QStringLiteral("F") : QStringLiteral("R"));
    return { name, start, seconds, front, drive };
}

QDateTime at(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// One knock in each drive; its event recordings hold it too.
const QDateTime &seoulImpact()
{
    static const QDateTime when = at(2024, 5, 17, 8, 30, 11);
    return when;
}

const QDateTime &gangnamImpact()
{
    static const QDateTime when = at(2024, 5, 18, 18, 12, 13);
    return when;
}

const DemoDrive &driveFor(DemoCard::Drive which)
{
    static const DemoDrive seoul = [] {
        DemoDrive drive = DemoDrive::seoulMorning();
        drive.addImpact(seoulImpact());
        return drive;
    }();
    static const DemoDrive gangnam = [] {
        DemoDrive drive = DemoDrive::gangnamEvening();
        drive.addImpact(gangnamImpact());
        return drive;
    }();
    return which == DemoCard::SeoulMorning ? seoul : gangnam;
}

} // namespace

QVector<DemoCard::Recording> DemoCard::recordings()
{
    QVector<Recording> list;
    for (bool front : { true, false }) {
        // Continuous recordings back to back, as the camera writes them: each day's form one drive
        // with the impact in its last recording.
        list << recording("Normal", "alwa", at(2024, 5, 17, 8, 29, 30), 15, front, SeoulMorning)
             << recording("Normal", "alwa", at(2024, 5, 17, 8, 29, 45), 15, front, SeoulMorning)
             << recording("Normal", "alwa", at(2024, 5, 17, 8, 30, 0), 15, front, SeoulMorning)
             << recording("Event", "event", at(2024, 5, 17, 8, 30, 8), 10, front, SeoulMorning)
             << recording("Motion", "motion", at(2024, 5, 17, 8, 45, 0), 8, front, SeoulMorning)
             << recording("Normal", "alwa", at(2024, 5, 18, 18, 11, 40), 20, front, GangnamEvening)
             << recording("Normal", "alwa", at(2024, 5, 18, 18, 12, 0), 20, front, GangnamEvening)
             << recording("Event", "event", at(2024, 5, 18, 18, 12, 11), 6, front, GangnamEvening);
    }
    return list;
}

bool DemoCard::isEmptyFolder(const QString &dir)
{
    return QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool DemoCard::writeRecording(const QString &dir, const Recording &recording, QString *error)
{
    const QString path = QDir(dir).filePath(recording.relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of ") + path;
        return false;
    }
    ClipOptions options;
    options.durationSeconds = recording.seconds;
    options.withAudio = recording.front;
    options.overlayLines << (recording.front ? QStringLiteral("FRONT") : QStringLiteral("REAR"))
                         << recording.start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                         << QFileInfo(path).fileName();
    if (!makeClip(path, options, error))
        return false;
    const DemoDrive &drive = driveFor(recording.drive);
    return injectTelemetry(path, drive.samples(recording.start, recording.seconds), error);
}

bool DemoCard::write(const QString &dir, QString *error, QStringList *written)
{
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create ") + dir;
        return false;
    }
    const QVector<Recording> list = recordings();
    QThreadPool pool;
    pool.setMaxThreadCount(parallelClips());
    QVector<QFuture<QString>> jobs;
    for (const Recording &item : list) {
        jobs.append(QtConcurrent::run(&pool, [dir, item] {
            QString message;
            return writeRecording(dir, item, &message) ? QString() : message;
        }));
    }
    QStringList failures;
    for (int i = 0; i < jobs.size(); ++i) {
        const QString message = jobs[i].result();
        if (!message.isEmpty())
            failures << message;
        else if (written)
            written->append(QDir(dir).filePath(list.at(i).relativePath));
    }
    // The card's settings file, as the camera writes it after a reset.
    const QString settingsPath = QDir(dir).filePath(QStringLiteral("config.bin"));
    const QString settingsError = writeDefaultSettingFile(settingsPath);
    if (!settingsError.isNull())
        failures << settingsError + QStringLiteral(": ") + settingsPath;
    else if (written)
        written->append(settingsPath);
    if (!failures.isEmpty() && error)
        *error = failures.join(QLatin1Char('\n'));
    return failures.isEmpty();
}
