/*
 * Works out which stretch of camera time an export covers and hands it to the clip or video flow;
 * damaged recordings go to the repair flow. The playing recording's start plus the player's
 * position gives a moment on the camera's clock, which becomes a mark or the point from which the
 * nearest impact is sought. exportSpan() then prefers the marks and falls back on the playing
 * recording. Changed marks return through updateClipMarks() as positions to draw.
 */
#include "TRVEvidenceFlows.h"

#include "MediaRange.h"
#include "MovieLength.h"
#include "SystemHelpers.h"
#include "TRVClipExportFlow.h"
#include "TRVClipMarks.h"
#include "TRVComposeExportFlow.h"
#include "TRVDriveController.h"
#include "TRVMediaList.h"
#include "TRVMediaPlayer.h"
#include "TRVPlaybackController.h"
#include "TRVRepairFlow.h"
#include "TRVTexts.h"

#include <QFileInfo>

#include <cstdlib>

TRVEvidenceFlows::TRVEvidenceFlows(QWidget *window, TRVMediaList *mediaList, TRVPlaybackController *playback,
    TRVDriveController *drive, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_mediaList(mediaList)
    , m_playback(playback)
    , m_drive(drive)
    , m_marks(new TRVClipMarks(this))
    , m_clipFlow(std::make_unique<TRVClipExportFlow>(window))
    , m_composeFlow(std::make_unique<TRVComposeExportFlow>(window))
    , m_repairFlow(std::make_unique<TRVRepairFlow>(window))
{
    m_repairFlow->setSuggestedFolder(TRVRepairFlow::defaultFolder());
    connect(m_marks, &TRVClipMarks::changed, this, &TRVEvidenceFlows::updateClipMarks);
}

TRVEvidenceFlows::~TRVEvidenceFlows() = default;

TRVMediaPtr TRVEvidenceFlows::playingMedia() const
{
    // A missing playback counts as index -1, the same as nothing loaded, so callers have one null
    // case to check.
    const qint64 index = m_playback ? m_playback->mediaIndex() : -1;
    return index >= 0 ? m_mediaList->mediaAtIndex(index) : nullptr;
}

std::optional<std::pair<qint64, qint64>> TRVEvidenceFlows::playingSpan() const
{
    const TRVMediaPtr media = playingMedia();
    if (!media)
        return std::nullopt;
    const std::optional<qint64> start = recordingStartMs(*media);
    const double seconds = movieLengthSeconds(media->path());
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones. A start of 10000 and a length of 60 seconds give 10000 to 70000.
    if (!start || !(seconds > 0))
        return std::nullopt;
    return std::pair { *start, *start + qint64(seconds * 1000.0) };
}

std::optional<qint64> TRVEvidenceFlows::currentClockMs() const
{
    const TRVMediaPtr media = playingMedia();
    const TRVMediaPlayer *player = m_playback ? m_playback->player() : nullptr;
    if (!media || !player || !player->hasMedia())
        return std::nullopt;
    const std::optional<qint64> start = recordingStartMs(*media);
    if (!start)
        return std::nullopt;
    const qint64 shown = player->shownTime();
    // A negative shownTime() gives way to the player's time(), and the result is held at zero or
    // above, so the moment does not fall before the recording's start.
    return *start + std::max<qint64>(0, shown >= 0 ? shown : player->time());
}

void TRVEvidenceFlows::markClipStart()
{
    // With no known moment the mark stays as it was; the same holds for the end mark.
    if (const std::optional<qint64> now = currentClockMs())
        m_marks->setStart(*now);
}

void TRVEvidenceFlows::markClipEnd()
{
    if (const std::optional<qint64> now = currentClockMs())
        m_marks->setEnd(*now);
}

void TRVEvidenceFlows::clearClipMarks()
{
    m_marks->clear();
}

// The marks of the loaded recording's stretch; those of other recordings are not drawn.
void TRVEvidenceFlows::updateClipMarks()
{
    // Marks are clock moments, so their positions depend on the recording loaded and must be
    // worked out again when it changes, not just when a mark does.
    const std::optional<std::pair<qint64, qint64>> span = playingSpan();
    const auto [start, end]
        = span ? m_marks->positionsIn(span->first, span->second - span->first) : std::pair { -1.0, -1.0 };
    emit clipMarksChanged(start, end);
}

std::optional<std::pair<qint64, qint64>> TRVEvidenceFlows::exportSpan()
{
    const std::optional<std::pair<qint64, qint64>> span = playingSpan();
    // Without a playing span the missing mark would be filled in with 0: a start mark alone would
    // give a stretch from 1970 up to the mark. Such a range is therefore accepted just when both
    // marks are set.
    if (const auto marked = m_marks->range(span ? span->first : 0, span ? span->second : 0);
        marked && (span || (m_marks->start() && m_marks->end())))
        return marked;
    // No usable marks: the whole playing recording is taken. If that is unknown too, the user is
    // told here, so callers need no alert of their own.
    if (span)
        return span;
    showAlert(m_window, QStringLiteral("TORVA"), trText("msg.clip_nothing"));
    return std::nullopt;
}

std::optional<qint64> TRVEvidenceFlows::nearestImpactMs() const
{
    const std::optional<qint64> now = currentClockMs();
    if (!now || !m_drive)
        return std::nullopt;
    std::optional<qint64> nearest;
    for (const TRVDriveMember &member : m_drive->members()) {
        const std::optional<qint64> start = member.media ? recordingStartMs(*member.media) : std::nullopt;
        // A member without a clock start or a length cannot be placed on the clock and is passed
        // over.
        if (!start || !(member.lengthSeconds > 0))
            continue;
        for (const double position : member.impacts) {
            // Impacts are fractions of the recording: 0.25 in 60 seconds is 15000 ms after its
            // start. Of two equally near impacts, the one met first is kept.
            const qint64 at = *start + qint64(position * member.lengthSeconds * 1000.0);
            if (!nearest || std::abs(at - *now) < std::abs(*nearest - *now))
                nearest = at;
        }
    }
    return nearest;
}

void TRVEvidenceFlows::exportClip()
{
    if (m_clipFlow->isBusy())
        return;
    // The flow gets the current folder and list before each export, as either may have changed
    // since the last one.
    m_clipFlow->setLibrary(m_mediaList->directoryPath(), m_mediaList->medias());
    // Unmarked, the playing recording is first offered to the flow as a whole; if
    // exportRecording() returns false, its time range is tried below.
    if (m_marks->isEmpty()) {
        if (const TRVMediaPtr media = playingMedia(); media && m_clipFlow->exportRecording(media))
            return;
    }
    if (const auto span = exportSpan())
        m_clipFlow->exportRange(span->first, span->second);
}

void TRVEvidenceFlows::exportClipAroundImpact()
{
    if (m_clipFlow->isBusy())
        return;
    // Sought through all the drive's members, so the impact may lie in a recording other than the
    // one playing.
    const std::optional<qint64> impact = nearestImpactMs();
    if (!impact) {
        showAlert(m_window, QStringLiteral("TORVA"), trText("msg.clip_no_impact"));
        return;
    }
    m_clipFlow->setLibrary(m_mediaList->directoryPath(), m_mediaList->medias());
    m_clipFlow->exportAroundImpact(*impact);
}

void TRVEvidenceFlows::exportVideo()
{
    if (m_composeFlow->isRunning())
        return;
    // An empty result has already been explained to the user by exportSpan().
    if (const auto span = exportSpan())
        m_composeFlow->begin(m_mediaList->medias(), span->first, span->second);
}

void TRVEvidenceFlows::setCardRoot(const QString &mountPath)
{
    m_clipFlow->setCardRoot(mountPath);
}

bool TRVEvidenceFlows::offerRepair(const QString &path)
{
    // False means the header shows no damage and the failure is still the caller's to report. True
    // means that a repair was offered, not that it was done.
    if (!readMovieHeader(path).damaged())
        return false;
    m_repairFlow->offerRepair(path);
    return true;
}

// The copy's name is no camera's, so no scan lists it: it joins the list as a row of its own (until
// the folder is read again) and plays there, with its graph and map.
void TRVEvidenceFlows::playRepairedCopy(const QString &copyPath)
{
    const QFileInfo copy(copyPath);
    if (!copy.isFile() || !m_playback) {
        emit copyUnplayable(copyPath);
        return;
    }
    // Compared as absolute paths, so that a different spelling of the path in the list does not
    // hide the copy.
    const auto rowOfCopy = [this, path = copy.absoluteFilePath()] {
        const QVector<TRVMediaPtr> medias = m_mediaList->medias();
        for (qsizetype row = 0; row < medias.size(); ++row) {
            if (QFileInfo(medias[row]->path()).absoluteFilePath() == path)
                return qint64(row);
        }
        return qint64(-1);
    };
    // A copy already listed is not added twice. The row is looked up again after adding, so
    // nothing here depends on where the list puts it, and listExtended() goes out before playback
    // asks for the new row.
    if (rowOfCopy() < 0) {
        m_mediaList->addMedia(TRVMedia::mediaWithPath(copy.absoluteFilePath()));
        emit listExtended();
    }
    if (const qint64 row = rowOfCopy(); row >= 0)
        m_playback->changeAndPlay(row);
}
