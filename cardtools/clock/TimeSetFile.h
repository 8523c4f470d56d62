#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

class TRVFileWriter;

// The clock-setting file the camera reads from its card: one line "yyyy/MM/dd HH:mm:ss" of exactly
// 19 bytes, local wall-clock time, no line end. Always Gregorian with Western digits, whatever the
// user's locale, since the camera reads only that form.

inline const QString kTimeSetFileName = QStringLiteral("timeset.cfg");
constexpr int kTimeSetFileSize = 19;

// Years the four-digit form can carry.
bool isTimeSetDate(const QDate &date);

// The file's 19 bytes for the date of `date` and the clock time of `time` (whole seconds); empty when
// the date has no four-digit year or either value is invalid.
QByteArray timeSetText(const QDate &date, const QTime &time);

// Replaces the file at path with the 19 bytes, atomically: a failed write leaves the old file whole and
// no longer file keeps a tail. False with a reason in *error on failure. The writer, when given,
// carries its options in and says afterwards how the file was written (in place on a full card).
bool writeTimeSetFile(const QString &path, const QDate &date, const QTime &time, QString *error = nullptr,
    TRVFileWriter *writer = nullptr);

// Strict "YYYY-MM-DD" and "HH:MM:SS" (24-hour) as typed on a command line; none when malformed or
// not a real date or time (30 February, hour 24).
std::optional<QDate> parseTimeSetDate(const QString &text);
std::optional<QTime> parseTimeSetTime(const QString &text);
