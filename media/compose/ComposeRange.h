#pragma once

#include "DriveGrouping.h"
#include "VideoComposer.h"

#include <QStringList>

#include <optional>

// The recordings a share video of [fromMs, toMs] on the camera's clock is made of: the front and rear
// recordings of one mode, as the media range selects them (joins, gaps, a later recording cutting an
// earlier one short). Times are milliseconds of the camera's clock read as UTC.
struct ComposeSelection
{
    QVector<ComposePart> front;
    QVector<ComposePart> rear;
    QDateTime from;
    QDateTime to;
    int division = 0;
    QStringList notes; // stretches without a front or rear recording
    QString error; // nothing covers the range
    bool ok() const { return error.isEmpty(); }
};

// division: none for the mode of the recordings that cover fromMs.
ComposeSelection selectComposeRange(const QVector<TRVMediaPtr> &library, qint64 fromMs, qint64 toMs,
    std::optional<int> division = std::nullopt, const TRVLengthLookup &length = {});
