#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// A folder laid out like the camera's card: front and rear recordings of two days in the camera's
// folders, each a short clip with its drive's telemetry track.
class DemoCard
{
public:
    enum Drive { SeoulMorning, GangnamEvening };

    struct Recording
    {
        QString relativePath; // e.g. "Normal/alwa_20240517_082510_F.mp4"
        QDateTime start;
        int seconds;
        bool front;
        Drive drive;
    };

    static QVector<Recording> recordings();
    static bool isEmptyFolder(const QString &dir);

    // Writes every recording below dir (created when missing; the folder above it must exist), a few
    // clips at a time. False with a message in *error when a clip could not be made; everything this
    // call wrote or created is then removed again.
    static bool write(const QString &dir, QString *error = nullptr, QStringList *written = nullptr);

private:
    static bool writeRecording(const QString &dir, const Recording &recording, QString *error);
};
