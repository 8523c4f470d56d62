#include "TwinRecordings.h"

QString twinMediaName(const QString &mediaName)
{
    const TRVMediaDirection channel = mediaNameDirection(mediaName);
    if (channel == TRVMediaDirectionUnknown || mediaName.size() < 3)
        return QString();
    // The other channel's letter, in the case of this one.
    const bool lower = mediaName.back().isLower();
    const char other = channel == TRVMediaDirectionFront ? 'R' : 'F';
    QString twin = mediaName;
    twin.back() = QLatin1Char(lower ? char(other - 'A' + 'a') : other);
    return twin;
}

namespace {

// 'F' or 'R' of a recording name, 0 when it ends in no channel letter.
char channelOf(const TRVMediaPtr &media)
{
    const QString name = media ? media->mediaName() : QString();
    if (name.size() < 3)
        return 0;
    switch (mediaNameDirection(name)) {
    case TRVMediaDirectionFront:
        return 'F';
    case TRVMediaDirectionRear:
        return 'R';
    case TRVMediaDirectionUnknown:
        break;
    }
    return 0;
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
            && other->dir() == media.dir()
            && other->extension().compare(media.extension(), Qt::CaseInsensitive) == 0;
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
