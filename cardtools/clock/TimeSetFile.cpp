/*
 * Formats a date and a time as the clock file's text, writes that text, and parses typed dates and
 * times strictly. The formatter and the date parser share one range test, so a date that parses
 * also has a year the file can carry. Values that cannot be formatted travel as empty bytes, which
 * the writing function turns into a reason before it touches the file.
 */
#include "TimeSetFile.h"

#include "TRVFileWriter.h"

#include <QCalendar>
#include <QLocale>
#include <QRegularExpression>

bool isTimeSetDate(const QDate &date)
{
    // QDate also accepts negative years and years such as 10000, which would not fit four digits.
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

QByteArray timeSetText(const QDate &date, const QTime &time)
{
    if (!isTimeSetDate(date) || !time.isValid())
        return {};
    // The C locale and the Gregorian calendar, never the user's: the camera parses these digits.
    const QLocale c = QLocale::c();
    const QCalendar gregorian(QCalendar::System::Gregorian);
    const QString text = c.toString(date, QStringLiteral("yyyy/MM/dd"), gregorian) + QLatin1Char(' ')
        + c.toString(time, QStringLiteral("HH:mm:ss"));
    const QByteArray bytes = text.toUtf8();
    // "2024/03/09 07:05:00" has 10 + 1 + 8 = 19 bytes; a text of another length is refused rather
    // than written.
    return bytes.size() == kTimeSetFileSize ? bytes : QByteArray();
}

bool writeTimeSetFile(
    const QString &path, const QDate &date, const QTime &time, QString *error, TRVFileWriter *writer)
{
    const QByteArray bytes = timeSetText(date, time);
    QString reason;
    if (bytes.isEmpty()) {
        reason = QStringLiteral("no date and time to write");
    } else {
        TRVFileWriter local;
        TRVFileWriter &use = writer ? *writer : local;
        if (use.replaceFile(path, bytes))
            return true;
        // Copied inside this block, because the local writer is gone after it.
        reason = use.errorString();
    }
    if (error)
        *error = reason;
    return false;
}

std::optional<QDate> parseTimeSetDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern lets only digits through, so toInt cannot fail here; "2023-02-30" and
    // "0000-01-01" both match it and are turned away by the date test below.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!isTimeSetDate(date))
        return std::nullopt;
    return date;
}

std::optional<QTime> parseTimeSetTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // "23:59:60" has the right form but no valid QTime, so a leap second is refused.
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}
