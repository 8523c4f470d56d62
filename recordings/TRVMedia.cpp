#include "TRVMedia.h"

#include <QDir>

namespace {

// The integer at the start of a field: an optional sign and decimal digits, 0 when there is none.
int leadingNumber(QStringView field)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) {
        negative = field[i] == u'-';
        ++i;
    }
    int value = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = value * 10 + (field[i].unicode() - u'0');
    return negative ? -value : value;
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
    m_timeKey = timeKey();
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
    const QStringView name = QStringView(m_path).mid(m_nameStart, m_nameLength);

    if (!hasRecordingNameLength(name.size())) {
        updateToUnknown();
        return;
    }
    qint64 timePos = 0;
    if (name.startsWith(u"alwa_")) {
        m_mediaDivision = Always;
        timePos = kAlwaysTimePos;
    } else if (name.startsWith(u"motion_")) {
        m_mediaDivision = Motion;
        timePos = kMotionTimePos;
    } else if (name.startsWith(u"event_")) {
        m_mediaDivision = Event;
        timePos = kEventTimePos;
    } else {
        return;
    }
    if (!parseTimeByName(name, timePos))
        updateToUnknown();
}

bool TRVMedia::parseTimeByName(QStringView name, qint64 startPos)
{
    if (startPos < 0 || name.size() < startPos + kTimeFieldLength)
        return false;
    const QStringView field = name.mid(startPos, kTimeFieldLength);
    // field[8] is the separator between date and time; it is not looked at.
    m_year = leadingNumber(field.mid(0, 4));
    m_month = leadingNumber(field.mid(4, 2));
    m_day = leadingNumber(field.mid(6, 2));
    m_hour = leadingNumber(field.mid(9, 2));
    m_minute = leadingNumber(field.mid(11, 2));
    m_second = leadingNumber(field.mid(13, 2));
    // Both bounds are included, so hour 24 and minute or second 60 are accepted.
    return inRange(m_year, 1970, 2700) && inRange(m_month, 1, 12) && inRange(m_day, 1, 31)
        && inRange(m_hour, 0, 24) && inRange(m_minute, 0, 60) && inRange(m_second, 0, 60);
}

void TRVMedia::updateToUnknown()
{
    m_year = m_month = m_day = m_hour = m_minute = m_second = 0;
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
qint64 TRVMedia::timeKey() const
{
    return ((((qint64(m_year) * 100 + m_month) * 100 + m_day) * 100 + m_hour) * 100 + m_minute) * 100
        + m_second;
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
