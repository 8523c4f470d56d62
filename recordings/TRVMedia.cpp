#include "TRVMedia.h"

#include <QDir>

namespace {

// One character of a name as a number, whether the name is UTF-16 or ASCII bytes.
inline unsigned unit(QChar c)
{
    return c.unicode();
}
inline unsigned unit(char c)
{
    return uchar(c);
}

// The integer at the start of a field: an optional sign and decimal digits, 0 when there is none.
template <typename Char> int leadingNumber(const Char *field, qsizetype size)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < size && (unit(field[i]) == '+' || unit(field[i]) == '-')) {
        negative = unit(field[i]) == '-';
        ++i;
    }
    int value = 0;
    for (; i < size && unit(field[i]) >= '0' && unit(field[i]) <= '9'; ++i)
        value = value * 10 + int(unit(field[i]) - '0');
    return negative ? -value : value;
}

template <typename Char> bool startsWith(const Char *name, qsizetype size, const char *prefix)
{
    qsizetype i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i == size || unit(name[i]) != uchar(prefix[i]))
            return false;
    }
    return true;
}

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// True for an absolute path without empty, "." or ".." components and without a trailing separator,
// which is what the library's walk produces; such a path needs no cleaning.
bool isCleanAbsolutePath(QStringView path)
{
    const QChar *chars = path.data();
    const qsizetype size = path.size();
    if (size == 0 || chars[0] != u'/')
        return false;
    if (size > 1 && chars[size - 1] == u'/')
        return false;
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (chars[i] != u'/')
            continue;
        const QChar next = chars[i + 1];
        if (next == u'/')
            return false;
        if (next != u'.')
            continue;
        const qsizetype j = i + 2;
        if (j == size || chars[j] == u'/')
            return false;
        if (chars[j] == u'.' && (j + 1 == size || chars[j + 1] == u'/'))
            return false;
    }
    return true;
}

// The one reading of a recording's name, for both kinds of text.
template <typename Char> TRVMedia::NameFields fieldsOfName(const Char *name, qsizetype size)
{
    TRVMedia::NameFields fields;
    if (!TRVMedia::hasRecordingNameLength(size))
        return fields;
    qsizetype timePos = 0;
    if (startsWith(name, size, "alwa_")) {
        fields.division = TRVMedia::Always;
        timePos = TRVMedia::kAlwaysTimePos;
    } else if (startsWith(name, size, "motion_")) {
        fields.division = TRVMedia::Motion;
        timePos = TRVMedia::kMotionTimePos;
    } else if (startsWith(name, size, "event_")) {
        fields.division = TRVMedia::Event;
        timePos = TRVMedia::kEventTimePos;
    } else {
        return fields;
    }
    if (size < timePos + TRVMedia::kTimeFieldLength)
        return fields;
    const Char *field = name + timePos;
    // field[8] is the separator between date and time; it is not looked at.
    TRVMedia::NameFields parsed = fields;
    parsed.year = leadingNumber(field, 4);
    parsed.month = leadingNumber(field + 4, 2);
    parsed.day = leadingNumber(field + 6, 2);
    parsed.hour = leadingNumber(field + 9, 2);
    parsed.minute = leadingNumber(field + 11, 2);
    parsed.second = leadingNumber(field + 13, 2);
    // Both bounds are included, so hour 24 and minute or second 60 are accepted.
    if (inRange(parsed.year, 1970, 2700) && inRange(parsed.month, 1, 12) && inRange(parsed.day, 1, 31)
        && inRange(parsed.hour, 0, 24) && inRange(parsed.minute, 0, 60) && inRange(parsed.second, 0, 60))
        return parsed;
    return fields; // a time out of range: the division alone
}

} // namespace

std::shared_ptr<const TRVMedia> TRVMedia::mediaWithPath(const QString &path)
{
    return std::make_shared<const TRVMedia>(path);
}

TRVMedia::TRVMedia(const QString &path)
    : TRVMedia(normalisedPath(path), CleanPath {})
{ }

std::shared_ptr<const TRVMedia> TRVMedia::mediaWithCleanPath(const QString &path)
{
    return std::make_shared<const TRVMedia>(path, CleanPath {});
}

TRVMedia::TRVMedia(const QString &path, CleanPath)
{
    parsePath(path);
}

bool TRVMedia::hasRecordingNameLength(qsizetype length)
{
    return length == kAlwaysNameLength || length == kMotionNameLength || length == kEventNameLength;
}

QString TRVMedia::normalisedPath(const QString &path)
{
    if (path.isEmpty() || isCleanAbsolutePath(path))
        return path;
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    return QDir::cleanPath(absolute);
}

void TRVMedia::parsePath(const QString &path)
{
    m_path = path;
    m_nameStart = m_path.lastIndexOf(u'/') + 1;
    const qsizetype dot = m_path.lastIndexOf(u'.');
    m_hasExtension = dot >= m_nameStart;
    m_nameLength = (m_hasExtension ? dot : m_path.size()) - m_nameStart;
    const NameFields fields = nameFields(QStringView(m_path).mid(m_nameStart, m_nameLength));
    m_mediaDivision = fields.division;
    m_year = fields.year;
    m_month = fields.month;
    m_day = fields.day;
    m_hour = fields.hour;
    m_minute = fields.minute;
    m_second = fields.second;
    m_timeKey = fields.timeKey();
}

TRVMedia::NameFields TRVMedia::nameFields(QStringView baseName)
{
    return fieldsOfName(baseName.data(), baseName.size());
}

TRVMedia::NameFields TRVMedia::nameFields(QLatin1String baseName)
{
    return fieldsOfName(baseName.data(), baseName.size());
}

QString TRVMedia::mediaName() const
{
    return m_path.mid(m_nameStart, m_nameLength);
}

QString TRVMedia::extension() const
{
    return m_hasExtension ? m_path.mid(m_nameStart + m_nameLength + 1) : QString();
}

QString TRVMedia::dir() const
{
    if (m_nameStart == 0)
        return QString();
    return m_nameStart == 1 ? QStringLiteral("/") : m_path.left(m_nameStart - 1);
}

QString TRVMedia::fileName() const
{
    return m_hasExtension ? m_path.mid(m_nameStart) : mediaName() + u'.';
}

// "%04d%02d%02d%02d%02d%02d" of the six fields, which are all 0 or within their ranges, so the digits
// of the time key are exactly that text. Written out by hand since every shown row asks for it.
QString TRVMedia::yyyymmddhhmiss() const
{
    QString text(14, u'0');
    QChar *digits = text.data();
    qint64 rest = m_timeKey;
    for (int i = 13; i >= 0 && rest > 0; --i, rest /= 10)
        digits[i] = QChar(u'0' + int(rest % 10));
    return text;
}

// The six fields as one number with the digits of yyyymmddhhmiss. Stored times are either all 0 or
// within their ranges (year of four digits, the rest of two), so comparing these numbers orders exactly
// like comparing the texts, without building them for every comparison of a sort.
qint64 TRVMedia::NameFields::timeKey() const
{
    return ((((qint64(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
}

int TRVMedia::compareDate(const TRVMedia &other) const
{
    if (m_timeKey != other.m_timeKey)
        return m_timeKey < other.m_timeKey ? -1 : 1;
    return other.m_mediaDivision - m_mediaDivision;
}

int mediaDirection(const QUrl &mediaUrl)
{
    if (mediaUrl.isEmpty())
        return TRVMediaDirectionUnknown;
    const QString path = mediaUrl.path();
    if (path.size() < 6)
        return TRVMediaDirectionUnknown;
    // The player's items are MP4 recordings: another extension has no channel here.
    const QStringView name(path);
    if (!name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
        return TRVMediaDirectionUnknown;
    return mediaNameDirection(name.chopped(4));
}

TRVMediaDirection mediaNameDirection(QStringView mediaName)
{
    if (mediaName.size() < 2 || mediaName.at(mediaName.size() - 2) != QLatin1Char('_'))
        return TRVMediaDirectionUnknown;
    const QChar letter = mediaName.back().toUpper();
    if (letter == QLatin1Char('F'))
        return TRVMediaDirectionFront;
    if (letter == QLatin1Char('R'))
        return TRVMediaDirectionRear;
    return TRVMediaDirectionUnknown;
}
