/*
 * Keeps what is known about the drive around the loaded recording. A load reported by the playback
 * controller either stays within the known members or starts a read on the thread pool, whose
 * result driveRead takes in on this object's thread. Workers get copies of the list and hand back
 * values, so they never touch the members held here. Rows are indices into the list given to
 * setMedias, which must therefore come before a load from that list. Summary, distance, jumps and
 * export are worked out from the members on request.
 */
#include "TRVDriveController.h"

#include "DriveGrouping.h"
#include "ImpactDetection.h"
#include "MovieLength.h"
#include "TRVBlackBoxData.h"
#include "TRVLog.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackController.h"
#include "TRVTelemetryDisplay.h"
#include "TRVTexts.h"
#include "TrackExport.h"

#include "NativePath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// A jump leaves the impact it lands on behind: the next press goes on from a little past it.
constexpr double kImpactJumpMargin = 0.01;

constexpr double kEarthRadiusKm = 6371.0;

double distanceKm(const TRVMapPage::TrackPoint &a, const TRVMapPage::TrackPoint &b)
{
    const double rad = M_PI / 180.0;
    const double dLat = (b.latitude - a.latitude) * rad;
    const double dLng = (b.longitude - a.longitude) * rad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push the root just above 1 for opposite points, where asin would give NaN and
    // spoil the whole sum.
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

// Without telemetry the member still carries its row, media and length, so it keeps its place in
// the drive and counts for the duration; track and impacts stay empty.
TRVDriveMember readMember(qint64 row, const TRVMediaPtr &media, double lengthSeconds)
{
    TRVDriveMember member;
    member.row = row;
    member.media = media;
    member.lengthSeconds = lengthSeconds;
    TRVBlackBoxData data;
    if (data.readStreamInformation(nativePath(media->path()).constData())
        != TRVBlackBoxData::ReadResult::Read) {
        TRVWarn() << "no telemetry in" << media->path();
        return member;
    }
    member.readable = true;
    member.track = TRVTelemetryDisplay::trackOf(data);
    for (const TRVImpact &impact : findImpacts(data.gSensors()))
        member.impacts.append(impactPosition(impact.index, qsizetype(data.count())));
    return member;
}

QVector<TRVDriveMember> readDrive(const QVector<TRVMediaPtr> &medias, qint64 row)
{
    // Only the headers near the row are read, each once: a library holds many thousands.
    QHash<const TRVMedia *, double> lengths;
    // The raw pointers can serve as keys because medias keeps the recordings alive for the whole
    // call.
    const TRVDrive drive = driveAround(medias, row, [&lengths](const TRVMedia &media) {
        return *lengths.insert(&media, movieLengthSeconds(media.path()));
    });
    QVector<TRVDriveMember> members;
    for (const qsizetype index : drive.members) {
        const TRVMediaPtr &media = medias.at(index);
        const auto known = lengths.constFind(media.get());
        // A member whose length the grouping did not ask for is measured here.
        members.append(readMember(
            index, media, known != lengths.constEnd() ? *known : movieLengthSeconds(media->path())));
    }
    return members;
}

// The viewer's words for why a track was not written.
QString exportFailureText(const TrackExportOutcome &result, const QString &path)
{
    using Status = TrackExportOutcome::Status;
    const QString shown = QDir::toNativeSeparators(displayPath(path));
    switch (result.status) {
    case Status::Written:
        break;
    case Status::NotTrackFileName:
        return trText("msg.export_track_name").arg(shown);
    case Status::OutputIsRecording:
        return trText("msg.export_track_over_recording").arg(shown);
    case Status::OutputNotRegular:
    case Status::OutputExists:
        return trText("msg.export_track_not_file").arg(shown);
    case Status::NoFix:
        return trText("msg.export_track_no_fix");
    case Status::WriteFailed:
        return trText("msg.export_track_failed") + QLatin1Char('\n') + result.message;
    }
    // Each failure needs a text of its own: exportTrack's finished handler takes an empty string
    // for success.
    return QString();
}

QString clockText(qint64 second)
{
    // UTC shows the second unshifted, whatever the system's time zone: 86400 gives 1970-01-02
    // 00:00:00.
    return QDateTime::fromSecsSinceEpoch(second, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

TRVDriveController::TRVDriveController(TRVPlaybackController *playback, QObject *parent)
    : QObject(parent)
    , m_playback(playback)
{
    connect(
        m_playback, &TRVPlaybackController::currentRowChanged, this, &TRVDriveController::recordingLoaded);
    connect(m_playback, &TRVPlaybackController::telemetryHandedOver, this,
        &TRVDriveController::telemetryHandedOver);
    // A seek that playAt had to put off is done from here once the load has started.
    connect(m_playback, &TRVPlaybackController::loadStateChanged, this, &TRVDriveController::seekPending);
}

TRVDriveController::~TRVDriveController()
{
    // Destroying a watcher does not stop its task, so a running read or export is waited for,
    // which can block. Either pointer is null until its first use.
    for (QFutureWatcherBase *watcher :
        { static_cast<QFutureWatcherBase *>(m_read), static_cast<QFutureWatcherBase *>(m_export) })
        if (watcher)
            watcher->waitForFinished();
}

void TRVDriveController::setMedias(const QVector<TRVMediaPtr> &medias)
{
    m_medias = medias;
    // Marks a read still running as one of the old list, so that driveRead drops its rows.
    ++m_listGeneration;
    m_members.clear();
    m_currentImpacts.clear();
    m_impactRows.clear();
    m_currentRow = -1;
    // The row of a waiting seek would mean another recording in the new list.
    m_pendingSeek.reset();
    emit driveChanged();
    emit currentImpactsChanged(m_currentImpacts);
    emit impactRowsChanged(m_impactRows);
}

// Moving within the known drive keeps the members and reads nothing. The current impacts stay
// empty until telemetryHandedOver fills them.
void TRVDriveController::recordingLoaded(qint64 row)
{
    m_currentRow = row;
    m_currentImpacts.clear();
    emit currentImpactsChanged(m_currentImpacts);
    for (const TRVDriveMember &member : std::as_const(m_members)) {
        if (member.row == row) {
            emit driveChanged(); // the same drive; another recording of it is the current one
            return;
        }
    }
    m_members.clear();
    emit driveChanged();
    if (!m_read) {
        m_read = new QFutureWatcher<ReadResult>(this);
        connect(m_read, &QFutureWatcherBase::finished, this, &TRVDriveController::driveRead);
    }
    // One read at a time: setFuture would make the watcher let go of the running one, and its
    // result would be lost.
    if (m_read->isRunning())
        return; // driveRead starts the read for the then current row
    const quint64 generation = m_listGeneration;
    m_read->setFuture(QtConcurrent::run([medias = m_medias, row, generation] {
        return ReadResult { generation, row, readDrive(medias, row) };
    }));
}

// Accepts a result by what it holds, not by the row it was asked for. If row 7 was asked for and
// row 8 is loaded by now, a drive with both is kept; if row 40 is loaded, the result is dropped
// and a read for 40 starts. After setMedias no row is loaded, so nothing is restarted.
void TRVDriveController::driveRead()
{
    const ReadResult result = m_read->result();
    const bool current = result.generation == m_listGeneration;
    bool holdsCurrent = false;
    for (const TRVDriveMember &member : result.members)
        holdsCurrent = holdsCurrent || member.row == m_currentRow;
    if (!current || !holdsCurrent) {
        // The list or the loaded recording moved on while it was read.
        if (m_currentRow >= 0) {
            const quint64 generation = m_listGeneration;
            const qint64 row = m_currentRow;
            m_read->setFuture(QtConcurrent::run([medias = m_medias, row, generation] {
                return ReadResult { generation, row, readDrive(medias, row) };
            }));
        }
        return;
    }
    m_members = result.members;
    // Rows are only added, so impacts found in drives visited earlier stay marked until setMedias
    // clears them.
    for (const TRVDriveMember &member : std::as_const(m_members))
        if (!member.impacts.isEmpty())
            m_impactRows.insert(member.row);
    emit driveChanged();
    emit impactRowsChanged(m_impactRows);
}

// Works without the drive having been read, so the loaded recording's impacts can show first. A
// null store leaves them empty.
void TRVDriveController::telemetryHandedOver(const TRVBlackBoxData *store)
{
    m_currentImpacts.clear();
    if (store) {
        for (const TRVImpact &impact : findImpacts(store->gSensors()))
            m_currentImpacts.append(impactPosition(impact.index, qsizetype(store->count())));
    }
    if (!m_currentImpacts.isEmpty() && m_currentRow >= 0 && !m_impactRows.contains(m_currentRow)) {
        m_impactRows.insert(m_currentRow);
        emit impactRowsChanged(m_impactRows);
    }
    emit currentImpactsChanged(m_currentImpacts);
}

// The current recording is left out, as are members without a track.
std::vector<TRVMapPage::DrivePart> TRVDriveController::otherParts() const
{
    std::vector<TRVMapPage::DrivePart> parts;
    for (const TRVDriveMember &member : m_members) {
        if (member.row == m_currentRow || member.track.empty())
            continue;
        parts.push_back({ member.row, member.track });
    }
    return parts;
}

// The last point carries over from one member to the next, so the gap between two recordings
// counts as a straight line. Members without a track add nothing of their own.
double TRVDriveController::distanceKm() const
{
    double km = 0;
    const TRVMapPage::TrackPoint *last = nullptr;
    for (const TRVDriveMember &member : m_members) {
        for (const TRVMapPage::TrackPoint &point : member.track) {
            // The leading :: is needed: inside the class the plain name finds the member function,
            // which takes no points.
            if (last)
                km += ::distanceKm(*last, point);
            last = &point;
        }
    }
    return km;
}

// Takes the first member as the start and the last as the end, so it relies on the members being
// in time order. Also empty when either start is unknown.
QString TRVDriveController::summaryText() const
{
    if (m_members.isEmpty())
        return QString();
    const std::optional<qint64> start = recordingStartSecond(*m_members.first().media);
    const TRVDriveMember &lastMember = m_members.last();
    const std::optional<qint64> lastStart = recordingStartSecond(*lastMember.media);
    if (!start || !lastStart)
        return QString();
    // An unknown length (negative) counts as zero. A first start at 10:00:00, a last one at
    // 10:04:00 and a length of 61.5 s end at 10:05:01, shown as 0:05:01.
    const qint64 end = *lastStart + qint64(std::max(0.0, lastMember.lengthSeconds));
    const qint64 seconds = end - *start;
    const QString duration = QStringLiteral("%1:%2:%3")
                                 .arg(seconds / 3600)
                                 .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return trText("drive.summary")
        .arg(clockText(*start), clockText(end), duration, QString::number(distanceKm(), 'f', 1));
}

bool TRVDriveController::jumpToImpact(int direction)
{
    const qint64 row = m_playback->mediaIndex();
    const double position = m_playback->playInfo()->position();
    struct Target
    {
        // Place in the drive, which ranks the recordings.
        int order;
        qint64 row;
        double position;
    };
    QVector<Target> targets;
    int currentOrder = -1;
    for (int i = 0; i < m_members.size(); ++i) {
        const TRVDriveMember &member = m_members.at(i);
        if (member.row == row)
            currentOrder = i;
        // For the loaded recording the impacts from the handed over telemetry are used, the same
        // ones that currentImpacts gives out.
        for (const double impact : member.row == row ? m_currentImpacts : member.impacts)
            targets.append({ i, member.row, impact });
    }
    // The drive is not read yet, or does not hold the playing row: only the loaded recording's own
    // impacts can be reached.
    if (currentOrder < 0) {
        targets.clear();
        currentOrder = 0;
        for (const double impact : std::as_const(m_currentImpacts))
            targets.append({ 0, row, impact });
    }
    std::optional<Target> chosen;
    // Targets are expected in ascending order: forwards the first match wins, backwards each match
    // replaces the one before, so the last wins. From 0.50, with impacts at 0.40, 0.505 and 0.70,
    // next skips 0.505 as within the margin and takes 0.70; previous takes 0.40.
    for (const Target &target : std::as_const(targets)) {
        if (direction > 0) {
            if (target.order > currentOrder
                || (target.order == currentOrder && target.position > position + kImpactJumpMargin)) {
                chosen = target;
                break;
            }
        } else if (target.order < currentOrder
            || (target.order == currentOrder && target.position < position - kImpactJumpMargin)) {
            chosen = target;
        }
    }
    if (!chosen)
        return false;
    playAt(chosen->row, chosen->position);
    return true;
}

void TRVDriveController::playAt(qint64 row, double fraction)
{
    if (row == m_playback->mediaIndex()
        && m_playback->loadState() == TRVPlaybackController::LoadState::Started) {
        m_pendingSeek.reset();
        m_playback->seekToFraction(fraction);
        return;
    }
    // Stored before playAtIndex, so that a state change during that call already finds it. A later
    // request replaces it.
    m_pendingSeek = PendingSeek { row, fraction };
    // A load of this row that already waits to start is left alone; the seek follows when it does.
    if (row != m_playback->mediaIndex() || !m_playback->waitingForPlayStart())
        m_playback->playAtIndex(row);
}

void TRVDriveController::seekPending()
{
    if (!m_pendingSeek || m_playback->loadState() != TRVPlaybackController::LoadState::Started)
        return;
    // Cleared before seeking, so that a further state change cannot repeat the seek. If another
    // row has started instead, the seek is dropped.
    const PendingSeek seek = *m_pendingSeek;
    m_pendingSeek.reset();
    if (seek.row == m_playback->mediaIndex())
        m_playback->seekToFraction(seek.fraction);
}

QVector<TRVMediaPtr> TRVDriveController::exportRecordings(bool wholeDrive) const
{
    QVector<TRVMediaPtr> medias;
    for (const TRVDriveMember &member : std::as_const(m_members))
        if (wholeDrive || member.row == m_currentRow)
            medias.append(member.media);
    // Before the drive is read, even a whole drive export gets just the loaded recording.
    if (medias.isEmpty() && m_currentRow >= 0 && m_currentRow < m_medias.size())
        medias.append(m_medias.at(m_currentRow));
    return medias;
}

// Each call is answered by trackExported: at once when there is nothing to write or an export is
// running, otherwise when the worker ends.
void TRVDriveController::exportTrack(const QString &path, const QVector<TRVMediaPtr> &recordings)
{
    if (recordings.isEmpty()) {
        emit trackExported(path, false, trText("msg.export_track_none"));
        return;
    }
    if (!m_export) {
        m_export = new QFutureWatcher<QString>(this);
        // Connected once for all exports, so the path is taken from the watcher's property and not
        // captured.
        connect(m_export, &QFutureWatcherBase::finished, this, [this] {
            const QString error = m_export->result();
            emit trackExported(m_export->property("path").toString(), error.isEmpty(), error);
        });
    }
    if (m_export->isRunning()) {
        emit trackExported(path, false, trText("msg.export_track_busy"));
        return;
    }
    m_export->setProperty("path", path);
    // The save panel has asked before replacing a file.
    m_export->setFuture(QtConcurrent::run([path, recordings] {
        TrackExportRequest request;
        request.out = path;
        request.recordings = recordings;
        request.replace = true;
        const TrackExportOutcome result = ::writeTracks(request);
        for (const QString &skipped : result.skipped)
            TRVWarn() << "track export skips" << skipped;
        if (!result.ok())
            TRVWarn() << "track export:" << result.message;
        return result.ok() ? QString() : exportFailureText(result, path);
    }));
}
