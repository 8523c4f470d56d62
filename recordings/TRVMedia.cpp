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

} // namespace

std::shared_ptr<const TRVMedia> TRVMedia::mediaWithPath(const QString &path)
{
    return std::make_shared<const TRVMedia>(path);
}

TRVMedia::TRVMedia(const QString &path)
{
    parsePath(path);
}

bool TRVMedia::hasRecordingNameLength(qsizetype length)
{
    return length == kAlwaysNameLength || length == kMotionNameLength || length == kEventNameLength;
}

QString TRVMedia::normalisedPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    return QDir::cleanPath(absolute);
}

void TRVMedia::parsePath(const QString &path)
{
    m_path = normalisedPath(path);
    const qsizetype slash = m_path.lastIndexOf(u'/');
    m_dir = slash > 0 ? m_path.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
    const QStringView lastComponent = QStringView(m_path).mid(slash + 1);
    const qsizetype dot = lastComponent.lastIndexOf(u'.');
    m_mediaName = (dot >= 0 ? lastComponent.left(dot) : lastComponent).toString();
    m_extension = dot >= 0 ? lastComponent.mid(dot + 1).toString() : QString();

    if (!hasRecordingNameLength(m_mediaName.size())) {
        updateToUnknown();
        return;
    }
    qint64 timePos = 0;
    if (m_mediaName.startsWith(QLatin1String("alwa_"))) {
        m_mediaDivision = Always;
        timePos = kAlwaysTimePos;
    } else if (m_mediaName.startsWith(QLatin1String("motion_"))) {
        m_mediaDivision = Motion;
        timePos = kMotionTimePos;
    } else if (m_mediaName.startsWith(QLatin1String("event_"))) {
        m_mediaDivision = Event;
        timePos = kEventTimePos;
    } else {
        return;
    }
    if (!parseTimeByName(m_mediaName, timePos))
        updateToUnknown();
}

bool TRVMedia::parseTimeByName(const QString &name, qint64 startPos)
{
    if (startPos < 0 || name.size() < startPos + kTimeFieldLength)
        return false;
    const QStringView field = QStringView(name).mid(startPos, kTimeFieldLength);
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

QString TRVMedia::fileName() const
{
    return m_mediaName + u'.' + m_extension;
}

QString TRVMedia::yyyymmddhhmiss() const
{
    return QString::asprintf("%04d%02d%02d%02d%02d%02d", m_year, m_month, m_day, m_hour, m_minute, m_second);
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
    const qint64 mine = timeKey();
    const qint64 theirs = other.timeKey();
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    return other.m_mediaDivision - m_mediaDivision;
}

int mediaDirection(const QUrl &mediaUrl)
{
    if (mediaUrl.isEmpty())
        return TRVMediaDirectionUnknown;
    const QString path = mediaUrl.path();
    if (path.size() < 6)
        return TRVMediaDirectionUnknown;
    const QStringView tail = QStringView(path).right(6);
    if (tail.compare(QLatin1String("_R.MP4"), Qt::CaseInsensitive) == 0)
        return TRVMediaDirectionRear;
    if (tail.compare(QLatin1String("_F.MP4"), Qt::CaseInsensitive) == 0)
        return TRVMediaDirectionFront;
    return TRVMediaDirectionUnknown;
}
