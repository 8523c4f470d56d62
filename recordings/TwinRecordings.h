#pragma once

#include "TRVMedia.h"

#include <QString>
#include <QVector>

// The two cameras record side by side: the front recording "alwa_20240101_120000_F.mp4" has its
// twin "alwa_20240101_120000_R.mp4" (same mode, same start, same folder and extension kind).

// The name of the other channel's recording for a recording name ("..._F" <-> "..._R", the
// channel letter's case kept); empty when the name ends in no channel letter.
QString twinMediaName(const QString &mediaName);

// Index in medias of the twin of medias[index]; -1 when there is none (or index is outside).
qint64 twinMediaIndex(const QVector<TRVMediaPtr> &medias, qint64 index);

// The recording to play after (step > 0) or before (step < 0) medias[index], -1 when none. Of a
// recording with its twin in the list: the nearest one of the same camera that is not that twin
// (the twin plays beside it), else the nearest other one. Of any other recording: the next row,
// or, when that row's twin of the same camera lies just beyond it, that twin. Outside the list:
// the first row going forward, none going back.
qint64 neighbourMediaIndex(const QVector<TRVMediaPtr> &medias, qint64 index, int step);
