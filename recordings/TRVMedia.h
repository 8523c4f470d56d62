#pragma once

#include <QString>
#include <QUrl>

#include <memory>

// One recording file of the camera. Its division, start time and channel come from the file name:
// "alwa_yyyymmdd_hhmiss_F", "motion_yyyymmdd_hhmiss_F" or "event_yyyymmdd_hhmiss_F" ("_R" for the
// rear camera). Created from a path and never changed afterwards, so it is shared freely across threads.
class TRVMedia
{
public:
    enum Division { Always = 0, Motion = 1, Event = 2 };

    // Base name lengths of the three forms, and where their "yyyymmdd_hhmiss" field starts.
    static constexpr int kAlwaysNameLength = 22;
    static constexpr int kMotionNameLength = 24;
    static constexpr int kEventNameLength = 23;
    static constexpr int kAlwaysTimePos = 5;
    static constexpr int kMotionTimePos = 7;
    static constexpr int kEventTimePos = 6;
    static constexpr int kTimeFieldLength = 15;

    static std::shared_ptr<const TRVMedia> mediaWithPath(const QString &path);
    explicit TRVMedia(const QString &path); // initWithPath:
    // A path that is absolute and clean already (normalisedPath would return it unchanged), as the
    // folder walk makes them; it is taken as it is.
    struct CleanPath
    {
    };
    static std::shared_ptr<const TRVMedia> mediaWithCleanPath(const QString &path);
    TRVMedia(const QString &path, CleanPath);

    QString path() const { return m_path; }
    QStringView pathView() const { return m_path; } // no copy: its shared count is not touched
    QString mediaName() const; // last path component without its extension
    QString extension() const; // letter case as on disk
    QString dir() const; // the path without its last component
    int mediaDivision() const { return m_mediaDivision; }
    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }

    bool isAlwaysMedia() const { return m_mediaDivision == Always; }
    bool isMotionMedia() const { return m_mediaDivision == Motion; }
    bool isEventMedia() const { return m_mediaDivision == Event; }

    QString fileName() const; // "%@.%@" of mediaName and extension
    QString yyyymmddhhmiss() const; // "%04d%02d%02d%02d%02d%02d"

    // Negative: this one first; 0: same for ordering; positive: the other first.
    // Earlier start first; at the same start event, then motion, then always.
    int compareDate(const TRVMedia &other) const;
    // compareDate's order as one number: smaller first, equal for the same place.
    qint64 dateOrderKey() const { return m_timeKey * 4 + (Event - m_mediaDivision); }

    // True when a name of one of the three lengths is one of them (used by the library's name test).
    static bool hasRecordingNameLength(qsizetype length);

    // What a base name (the file name without its extension) says: the division and start time a
    // recording of that name holds, all 0 when it is none of the three forms.
    struct NameFields
    {
        int division = Always;
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
        // The digits of yyyymmddhhmiss as one number, for sorting.
        qint64 timeKey() const;
        // dateOrderKey of a recording with these fields.
        qint64 dateOrderKey() const { return timeKey() * 4 + (Event - division); }
    };
    static NameFields nameFields(QStringView baseName);
    static NameFields nameFields(QLatin1String baseName); // the same reading of an ASCII name

    // Absolute path with redundant separators, "." and ".." removed: what the file URL of the path gives.
    static QString normalisedPath(const QString &path);

private:
    void parsePath(const QString &path);

    // The name parts are kept as positions in the path: a library holds many recordings and reads
    // the parts only for the few rows it shows.
    QString m_path;
    qsizetype m_nameStart = 0;
    qsizetype m_nameLength = 0;
    bool m_hasExtension = false;
    int m_mediaDivision = 0;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    qint64 m_timeKey = 0; // the digits of yyyymmddhhmiss as one number, for sorting
};

using TRVMediaPtr = std::shared_ptr<const TRVMedia>;

// Direction of a media item loaded into the player, from its URL: 0 front, 1 rear, 2 unknown.
enum TRVMediaDirection {
    TRVMediaDirectionFront = 0,
    TRVMediaDirectionRear = 1,
    TRVMediaDirectionUnknown = 2
};
int mediaDirection(const QUrl &mediaUrl);

// The camera channel of a recording name without its extension: "_F" front, "_R" rear (either
// case) at its end; unknown otherwise. The one reading of the channel letter.
TRVMediaDirection mediaNameDirection(QStringView mediaName);
