#include "RecordingFacts.h"

#include "ImpactDetection.h"
#include "MovieLength.h"
#include "TRVBlackBoxData.h"

#include <QFile>

RecordingFacts readRecordingFacts(const QString &path)
{
    RecordingFacts facts;
    // The length and the state of the movie index in one read: a recording cut by power loss is
    // kept as it is and marked, so the library shows it needs repair.
    const MovieHeader header = readMovieHeader(path);
    facts.lengthSeconds = header.length ? header.length->seconds() : -1;
    facts.damaged = header.damaged();
    TRVBlackBoxData data;
    if (data.readStreamInformation(QFile::encodeName(path).constData()) != TRVBlackBoxData::ReadResult::Read)
        return facts;
    const qsizetype count = qsizetype(data.count());
    const double length = facts.lengthSeconds > 0 ? facts.lengthSeconds : double(count);
    for (const TRVImpact &impact : findImpacts(data.gSensors()))
        facts.impacts << RecordingImpactFact { impactPosition(impact.index, count) * length,
            impact.strength };
    facts.track = reduceTrack(data.gpsData(), facts.lengthSeconds);
    return facts;
}
