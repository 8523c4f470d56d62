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
