#include "DemoCard.h"

#include "ClipMaker.h"
#include "DemoDrive.h"
#include "DemoDriveRecords.h"
#include "DriveRecordFile.h"
#include "DriveRecordKinds.h"
#include "SettingFile.h"
#include "TRVTexts.h"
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

// Writes bytes to dir/relativePath; the message of a failure, or a null text.
QString writeCardFile(const QString &dir, const QString &relativePath, const QByteArray &bytes, QString *path)
{
    *path = QDir(dir).filePath(relativePath);
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("cannot write ") + *path + QStringLiteral(": ") + file.errorString();
    return QString();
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
    ClipOptions options;
    options.durationSeconds = recording.seconds;
    options.withAudio = recording.front;
    // The rear camera looks unlike the front one, so the inset is told apart at a glance.
    if (!recording.front)
        options.picture = ClipOptions::Picture::ColourBars;
    options.overlayLines << (recording.front ? QStringLiteral("FRONT") : QStringLiteral("REAR"))
                         << recording.start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                         << QFileInfo(path).fileName();
    if (!makeClip(path, options, error))
        return false;
    const DemoDrive &drive = driveFor(recording.drive);
    return injectTelemetry(path, drive.samples(recording.start, recording.seconds), error);
}

namespace {

// The folders of the card below dir, each created unless it is there; the ones made go to *made.
bool makeFolders(
    const QString &dir, const QVector<DemoCard::Recording> &list, QStringList *made, QString *error)
{
    QStringList folders = { dir };
    for (const DemoCard::Recording &item : list) {
        const QString folder = QFileInfo(QDir(dir).filePath(item.relativePath)).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : std::as_const(folders)) {
        if (QFileInfo(folder).isDir())
            continue;
        // One level at a time: the folder above must be there already.
        if (!QDir().mkdir(folder)) {
            *error = QStringLiteral("cannot create ") + folder;
            return false;
        }
        made->prepend(folder);
    }
    return true;
}

// The drive logs: the camera's flash data of both drives, and the OBD log of the morning drive.
void writeDriveLogs(const QString &dir, QStringList *files, QStringList *made, QStringList *failures)
{
    const QString folder
        = QFileInfo(QDir(dir).filePath(QLatin1String(kFlashDataRelativePath))).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkdir(folder)) {
            *failures << QStringLiteral("cannot create ") + folder;
            return;
        }
        made->prepend(folder);
    }
    const QByteArray flashData = driveRecordFileBytes(
        demoFlashDataRecords({ &driveFor(DemoCard::SeoulMorning), &driveFor(DemoCard::GangnamEvening) }));
    const QByteArray obd = driveRecordFileBytes(demoObdRecords(driveFor(DemoCard::SeoulMorning)));
    const std::pair<QString, const QByteArray *> logs[] = {
        { QLatin1String(kFlashDataRelativePath), &flashData },
        { QStringLiteral("DrvInfo/torva_20240517.obd"), &obd },
    };
    for (const auto &[relativePath, bytes] : logs) {
        QString path;
        const QString message = writeCardFile(dir, relativePath, *bytes, &path);
        *files << path;
        if (!message.isNull())
            *failures << message;
    }
}

// After a failure nothing half-made stays on the card: the files of this run and the folders it made.
void removeWritten(const QStringList &files, const QStringList &folders)
{
    for (const QString &file : files)
        QFile::remove(file);
    for (const QString &folder : folders)
        QDir().rmdir(folder);
}

} // namespace

bool DemoCard::write(const QString &dir, QString *error, QStringList *written)
{
    const QVector<Recording> list = recordings();
    QStringList madeFolders;
    QString folderError;
    if (!makeFolders(dir, list, &madeFolders, &folderError)) {
        removeWritten({}, madeFolders);
        if (error)
            *error = folderError;
        return false;
    }
    // The card's settings file, as the camera writes it after a reset; first, as it is quick to fail.
    const QString settingsPath = QDir(dir).filePath(QStringLiteral("config.bin"));
    const QString settingsError = writeDefaultSettingFile(settingsPath);
    if (!settingsError.isNull()) {
        removeWritten({}, madeFolders);
        if (error) {
            const QString text = trText(settingsError.toLatin1().constData());
            *error = settingsPath + QStringLiteral(": ") + (text.isEmpty() ? settingsError : text);
        }
        return false;
    }
    QStringList files = { settingsPath };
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
        files << QDir(dir).filePath(list.at(i).relativePath);
        if (!message.isEmpty())
            failures << message;
    }
    if (failures.isEmpty())
        writeDriveLogs(dir, &files, &madeFolders, &failures);
    if (!failures.isEmpty()) {
        removeWritten(files, madeFolders);
        if (error)
            *error = failures.join(QLatin1Char('\n'));
        return false;
    }
    if (written)
        *written = files;
    return true;
}
