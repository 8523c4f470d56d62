#include "TwinRecordings.h"

QString twinMediaName(const QString &mediaName)
{
    if (mediaName.size() < 3 || mediaName.at(mediaName.size() - 2) != QLatin1Char('_'))
        return QString();
    const QChar channel = mediaName.back();
    QChar other;
    if (channel == QLatin1Char('F'))
        other = QLatin1Char('R');
    else if (channel == QLatin1Char('R'))
        other = QLatin1Char('F');
    else if (channel == QLatin1Char('f'))
        other = QLatin1Char('r');
    else if (channel == QLatin1Char('r'))
        other = QLatin1Char('f');
    else
        return QString();
    QString twin = mediaName;
    twin.back() = other;
    return twin;
}

namespace {

// 'F' or 'R' of a recording name, 0 when it ends in no channel letter.
char channelOf(const TRVMediaPtr &media)
{
    const QString name = media ? media->mediaName() : QString();
    if (name.size() < 3 || name.at(name.size() - 2) != QLatin1Char('_'))
        return 0;
    const char letter = name.back().toUpper().toLatin1();
    return letter == 'F' || letter == 'R' ? letter : 0;
}

} // namespace

qint64 twinMediaIndex(const QVector<TRVMediaPtr> &medias, qint64 index)
{
    if (index < 0 || index >= medias.size() || !medias.at(index))
        return -1;
    const TRVMedia &media = *medias.at(index);
    const QString twinName = twinMediaName(media.mediaName());
    if (twinName.isEmpty())
        return -1;
    // The list is in time order, so the twin (same start) sits close by; a short walk both ways
    // over the recordings of the same start finds it.
    const auto isTwin = [&](qint64 i) {
        const TRVMediaPtr &other = medias.at(i);
        return other && other->mediaName().compare(twinName, Qt::CaseInsensitive) == 0
            && other->dir() == media.dir() && other->extension().compare(media.extension(), Qt::CaseInsensitive) == 0;
    };
    const auto sameStart = [&](qint64 i) {
        const TRVMediaPtr &other = medias.at(i);
        return other && other->yyyymmddhhmiss() == media.yyyymmddhhmiss();
    };
    for (qint64 i = index + 1; i < medias.size() && sameStart(i); ++i) {
        if (isTwin(i))
            return i;
    }
    for (qint64 i = index - 1; i >= 0 && sameStart(i); --i) {
        if (isTwin(i))
            return i;
    }
    return -1;
}

qint64 neighbourMediaIndex(const QVector<TRVMediaPtr> &medias, qint64 index, int step)
{
    const qint64 count = medias.size();
    step = step < 0 ? -1 : 1;
    if (index < 0 || index >= count)
        return step > 0 && count > 0 ? 0 : -1;
    const auto inList = [count](qint64 i) { return i >= 0 && i < count; };
    const char channel = channelOf(medias.at(index));
    const qint64 twin = twinMediaIndex(medias, index);
    if (twin >= 0 && channel) {
        // Front and rear rows of one moment stand in either order: the twin is skipped, and the
        // same camera goes on (the other comes along beside it).
        for (qint64 i = index + step; inList(i); i += step) {
            if (i != twin && channelOf(medias.at(i)) == channel)
                return i;
        }
        for (qint64 i = index + step; inList(i); i += step) {
            if (i != twin)
                return i;
        }
        return -1;
    }
    const qint64 next = index + step;
    if (!inList(next))
        return -1;
    if (channel && channelOf(medias.at(next)) != channel) {
        const qint64 pair = twinMediaIndex(medias, next);
        if (pair >= 0 && (pair - index) * step > 0 && channelOf(medias.at(pair)) == channel)
            return pair;
    }
    return next;
}
