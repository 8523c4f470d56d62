#include "RecordingFacts.h"

#include "ImpactDetection.h"
#include "MovieLength.h"
#include "TRVBlackBoxData.h"

#include <QFile>

RecordingFacts readRecordingFacts(const QString &path)
{
    RecordingFacts facts;
    facts.lengthSeconds = movieLengthSeconds(path);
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
