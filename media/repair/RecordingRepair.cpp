#include "RecordingRepair.h"

#include "AvHandles.h"
#include "DriveGrouping.h"
#include "FileRead.h"
#include "MdatWalk.h"
#include "MediaCopy.h"
#include "MovieLength.h"
#include "Mp4Bytes.h"
#include "RepairReference.h"
#include "TRVFileTelemetrySource.h"
#include "TRVMediaList.h"
#include "TelemetryRecordLayout.h"
#include "TelemetryWriter.h"

#include "NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

using namespace mp4bytes;

namespace {

constexpr std::uint64_t kCopyBuffer = 1u << 20;
// Bytes before the media data searched for telemetry records (a lost index held them).
constexpr std::uint64_t kMaxRecordRegion = 32u << 20;
// A few frames tell whether the reference's configuration reads the damaged media.
constexpr std::int64_t kProbeFrames = 3;
// Filesystems of the camera's card.
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
// The walk's share of the progress; writing takes the rest.
constexpr double kWalkShare = 0.3;
// The most room left for the index before the media data (an index that needs more is written
// after the walk, the media copied then).
constexpr std::uint64_t kMaxReservedIndex = 16u << 20;
constexpr std::uint64_t kPage = 4096;

RepairOutcome outcome(RepairOutcome::Status status, const QString &reason)
{
    RepairOutcome result;
    result.status = status;
    result.reason = reason;
    return result;
}

// Where the damaged file's media data lies, and the bytes before it (a lost or broken index).
struct MediaRange
{
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t headEnd = 0; // end of "ftyp"
};

// Finds "mdat" by the top-level boxes; past a broken or zeroed box by its type's bytes.
std::optional<MediaRange> mediaRange(TRVTelemetrySource &source, std::uint64_t size)
{
    char header[16];
    if (size < 16 || !source.readAt(0, header, 8) || QByteArray(header + 4, 4) != "ftyp")
        return std::nullopt;
    MediaRange range;
    range.headEnd = be(header, 4);
    if (range.headEnd < 8 || range.headEnd > size)
        return std::nullopt;
    std::uint64_t at = range.headEnd;
    while (size - at >= 8 && source.readAt(at, header, 8)) {
        std::uint64_t boxSize = be(header, 4);
        std::uint64_t headerSize = 8;
        if (boxSize == 1 && size - at >= 16 && source.readAt(at + 8, header + 8, 8)) {
            boxSize = be(header + 8, 8);
            headerSize = 16;
        }
        const QByteArray type(header + 4, 4);
        if (type == "mdat") {
            range.begin = at + headerSize;
            range.end = boxSize >= headerSize && boxSize <= size - at ? at + boxSize : size;
            return range;
        }
        if (boxSize < headerSize || boxSize > size - at)
            break;
        at += boxSize;
    }
    // The type's four bytes, searched for past the last whole box.
    std::vector<char> buffer(kCopyBuffer + 3);
    for (std::uint64_t from = at; from < size && from - at < kMaxRecordRegion * 4; from += kCopyBuffer) {
        const std::size_t count = std::size_t(std::min<std::uint64_t>(kCopyBuffer + 3, size - from));
        if (count < 4 || !source.readAt(from, buffer.data(), count))
            break;
        const auto found = std::search(buffer.begin(), buffer.begin() + qsizetype(count), "mdat", "mdat" + 4);
        if (found != buffer.begin() + qsizetype(count)) {
            range.begin = from + std::uint64_t(found - buffer.begin()) + 4;
            range.end = size;
            return range;
        }
    }
    range.begin = at;
    range.end = size;
    return range;
}

// Records left before the media data: the telemetry of a lost or cut index.
QVector<QByteArray> recordsBefore(TRVTelemetrySource &source, std::uint64_t begin, std::uint64_t end)
{
    QVector<QByteArray> records;
    if (end <= begin || end - begin > kMaxRecordRegion)
        return records;
    QByteArray region(qsizetype(end - begin), Qt::Uninitialized);
    if (!source.readAt(begin, region.data(), std::size_t(region.size())))
        return records;
    const qsizetype size = qsizetype(telemetryrecord::kSize);
    for (qsizetype at = region.indexOf(telemetryrecord::kSignature); at >= 0 && region.size() - at >= size;
         at = region.indexOf(telemetryrecord::kSignature, at)) {
        records.append(region.mid(at, size));
        at += size;
        if (records.size() >= MdatWalk::kMaxRecords)
            break;
    }
    return records;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat x;
    struct stat y;
    return ::stat(nativePath(a).constData(), &x) == 0 && ::stat(nativePath(b).constData(), &y) == 0
        && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// The output must not be the damaged file or the reference, nor on the card that holds the damaged file.
QString outputProblem(const RepairRequest &request, const QString &referencePath)
{
    if (request.outputPath.isEmpty())
        return QStringLiteral("no output file given");
    const QFileInfo output(request.outputPath);
    if (output.exists() && !output.isFile())
        return QStringLiteral("the output is not a regular file: ") + request.outputPath;
    if (sameFile(request.outputPath, request.damagedPath)
        || (!referencePath.isEmpty() && sameFile(request.outputPath, referencePath)))
        return QStringLiteral("the output would replace the recording it is made from");
    struct stat damaged;
    struct stat folder;
    struct statfs fs;
    const QByteArray folderPath = nativePath(output.absolutePath());
    if (::stat(folderPath.constData(), &folder) != 0)
        return QStringLiteral("no such folder: ") + output.absolutePath();
    if (::stat(nativePath(request.damagedPath).constData(), &damaged) == 0 && damaged.st_dev == folder.st_dev
        && ::statfs(folderPath.constData(), &fs) == 0
        && (fs.f_type == kMsdosMagic || long(fs.f_type) == kExfatMagic))
        return QStringLiteral("the output would be written to the card that holds the recording");
    return {};
}

// Whether a reference's configuration reads the damaged media: the damaged file's own description
// agrees when it is still readable, and its first frames parse with it.
enum class Fit { Reads, OtherConfiguration, NoFrames };

Fit fitOf(const RepairReference &reference, const std::optional<RepairReference> &own,
    TRVTelemetrySource &source, const MediaRange &range)
{
    if (own && !own->sameConfiguration(reference))
        return Fit::OtherConfiguration;
    MdatWalk probe(source, range.begin, range.end, reference);
    const WalkResult result = probe.run({}, kProbeFrames);
    if (result.otherConfiguration)
        return Fit::OtherConfiguration;
    return result.videoFrames > 0 ? Fit::Reads : Fit::NoFrames;
}

RepairOutcome noFrames()
{
    return outcome(
        RepairOutcome::Status::NothingRecoverable, QStringLiteral("no whole video frame in the media data"));
}

struct TrackTables
{
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint64_t> offsets; // in the new file
    std::vector<std::uint32_t> compositionOffsets; // video only
    std::vector<std::uint32_t> keys; // 1-based, video only
    std::uint64_t duration = 0; // media timescale
    std::uint64_t mediaTime = 0; // where the edit starts
    std::uint64_t shown = 0; // how long the edit plays, media timescale
};

QByteArray runLengthTable(const char *type, const std::vector<std::uint32_t> &values)
{
    QByteArray entries;
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i + 1 < values.size() && values[i + 1] == values[i]) {
            ++count;
            continue;
        }
        appendBE(entries, count + 1, 4);
        appendBE(entries, values[i], 4);
        count = 0;
    }
    QByteArray payload;
    appendBE(payload, std::uint32_t(entries.size() / 8), 4);
    return fullBox(type, 0, 0, payload + entries);
}

// A copied full box with its duration field (after times of 32 or 64 bits) set.
QByteArray withDuration(QByteArray box, qsizetype durationAfterTimes, std::uint64_t duration)
{
    if (box.size() < 12)
        return box;
    const bool wide = std::uint8_t(box[8]) == 1;
    const qsizetype at = 12 + (wide ? 16 : 8) + durationAfterTimes;
    if (box.size() < at + (wide ? 8 : 4))
        return box;
    putBE(box, at, wide ? duration : std::min<std::uint64_t>(duration, 0xffffffffu), wide ? 8 : 4);
    return box;
}

QByteArray trackBox(const RepairTrack &track, const TrackTables &tables, std::uint32_t movieTimescale,
    std::uint32_t sampleDelta, bool wideOffsets)
{
    const std::uint64_t movieDuration
        = tables.shown * movieTimescale / std::max<std::uint32_t>(1, track.timescale);
    QByteArray edit;
    appendBE(edit, 1, 4);
    appendBE(edit, movieDuration, 4);
    appendBE(edit, tables.mediaTime, 4);
    appendBE(edit, 0x00010000, 4); // rate 1.0
    const QByteArray edts = box("edts", fullBox("elst", 0, 0, edit));

    QByteArray stbl = track.stsd;
    QByteArray stts;
    appendBE(stts, 1, 4);
    appendBE(stts, tables.sizes.size(), 4);
    appendBE(stts, sampleDelta, 4);
    stbl += fullBox("stts", 0, 0, stts);
    if (std::any_of(tables.compositionOffsets.begin(), tables.compositionOffsets.end(),
            [](std::uint32_t v) { return v; }))
        stbl += runLengthTable("ctts", tables.compositionOffsets);
    if (!tables.keys.empty() && tables.keys.size() < tables.sizes.size()) {
        QByteArray stss;
        appendBE(stss, tables.keys.size(), 4);
        for (const std::uint32_t key : tables.keys)
            appendBE(stss, key, 4);
        stbl += fullBox("stss", 0, 0, stss);
    }
    QByteArray stsc;
    appendBE(stsc, 1, 4);
    for (std::uint32_t value : { 1u, 1u, 1u }) // one sample per chunk
        appendBE(stsc, value, 4);
    stbl += fullBox("stsc", 0, 0, stsc);
    QByteArray stsz;
    appendBE(stsz, 0, 4);
    appendBE(stsz, tables.sizes.size(), 4);
    for (const std::uint32_t size : tables.sizes)
        appendBE(stsz, size, 4);
    stbl += fullBox("stsz", 0, 0, stsz);
    QByteArray stco;
    appendBE(stco, tables.offsets.size(), 4);
    for (const std::uint64_t offset : tables.offsets)
        appendBE(stco, offset, wideOffsets ? 8 : 4);
    stbl += fullBox(wideOffsets ? "co64" : "stco", 0, 0, stco);

    const QByteArray minf = box("minf", track.minfOthers + box("stbl", stbl));
    const QByteArray mdia = box("mdia", withDuration(track.mdhd, 4, tables.duration) + track.hdlr + minf);
    return box("trak", withDuration(track.tkhd, 8, movieDuration) + edts + mdia);
}

// Decode order, display order from the picture order counts (reset at each IDR picture), and the
// composition offsets that put each frame at its display time.
void videoTiming(const std::vector<const WalkSample *> &video, std::uint32_t delta, TrackTables *tables)
{
    const std::size_t n = video.size();
    std::vector<std::uint64_t> display(n);
    std::size_t segment = 0;
    while (segment < n) {
        std::size_t next = segment + 1;
        while (next < n && !video[next]->key)
            ++next;
        std::vector<std::size_t> order(next - segment);
        std::iota(order.begin(), order.end(), segment);
        std::stable_sort(order.begin(), order.end(),
            [&video](std::size_t a, std::size_t b) { return video[a]->order < video[b]->order; });
        for (std::size_t rank = 0; rank < order.size(); ++rank)
            display[order[rank]] = segment + rank;
        segment = next;
    }
    std::uint64_t shift = 0;
    for (std::size_t i = 0; i < n; ++i)
        shift = std::max<std::uint64_t>(shift, i > display[i] ? i - display[i] : 0);
    tables->compositionOffsets.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        tables->compositionOffsets[i] = std::uint32_t((display[i] + shift - i) * delta);
        if (video[i]->key)
            tables->keys.push_back(std::uint32_t(i + 1));
    }
    tables->duration = std::uint64_t(n) * delta;
    tables->mediaTime = shift * delta; // the first picture shown: every frame plays
    tables->shown = tables->duration;
}

// Reads by position, a system call each: the walk reads little here and there, and what it read
// stays out of the process's memory (a mapping of the file would keep every page it touched).
class PositionalSource : public TRVTelemetrySource
{
public:
    explicit PositionalSource(int descriptor)
        : m_fd(descriptor)
    { }

    bool readAt(std::uint64_t offset, void *buffer, std::size_t size) override
    {
        return readFullyAt(m_fd, offset, buffer, size);
    }

private:
    int m_fd;
};

// Which samples the new file keeps: frames before the first IDR picture have nothing to be decoded
// from; sound only when the reference has a sound track.
class Keeper
{
public:
    explicit Keeper(bool withAudio)
        : m_withAudio(withAudio)
    { }

    bool keeps(const WalkSample &sample)
    {
        if (sample.audio)
            return m_withAudio;
        m_sawKey = m_sawKey || sample.key;
        return m_sawKey;
    }

private:
    bool m_withAudio;
    bool m_sawKey = false;
};

// Where the media data of the new file begins: room for an index twice what the reference's rates
// give for this much media data, in whole pages. The copy starts there before the index is known.
std::uint64_t reservedStart(const RepairReference &ref, std::uint64_t mediaBytes)
{
    const auto rate = [](const RepairTrack &track) {
        return track.present && track.sampleDelta ? double(track.timescale) / track.sampleDelta : 0.0;
    };
    const double videoRate = rate(ref.video);
    const double audioRate = rate(ref.audio);
    const double bytesPerSecond
        = std::max(1.0, videoRate * ref.video.meanSampleSize + audioRate * ref.audio.meanSampleSize);
    const double seconds = double(mediaBytes) / bytesPerSecond;
    // A sample's size, offset, composition offset and key entry; a telemetry record a second.
    const double tables = seconds * (videoRate * 24 + audioRate * 12 + double(telemetryrecord::kSize) + 16);
    const std::uint64_t fixed = std::uint64_t(ref.ftyp.size() + ref.mvhd.size()) + kPage;
    const auto trackBytes = [](const RepairTrack &track) {
        return std::uint64_t(track.tkhd.size() + track.mdhd.size() + track.hdlr.size()
            + track.minfOthers.size() + track.stsd.size());
    };
    const double wanted = double(fixed + trackBytes(ref.video) + trackBytes(ref.audio)) + 2 * tables;
    const std::uint64_t bytes = std::uint64_t(std::min(wanted, double(kMaxReservedIndex)));
    return (bytes + kPage - 1) / kPage * kPage;
}

bool writeAll(int fd, const QByteArray &bytes, std::uint64_t at)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(
            fd, bytes.constData() + done, std::size_t(bytes.size() - done), off_t(at + std::uint64_t(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString repairedFileName(const QString &damagedPath)
{
    const QFileInfo info(damagedPath);
    const QString suffix = info.suffix();
    return info.completeBaseName() + QStringLiteral("_repaired")
        + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

QStringList repairReferenceCandidates(const QString &damagedPath)
{
    const QFileInfo info(damagedPath);
    const TRVMedia damaged(info.absoluteFilePath());
    const TRVMediaDirection channel = recordingChannel(damaged);
    const std::optional<qint64> start = recordingStartSecond(damaged);
    struct Candidate
    {
        qint64 distance;
        QString path;
    };
    std::vector<Candidate> found;
    // The camera keeps each mode in a folder of its own: the damaged recording's folder is enough.
    for (const TRVMediaPtr &media : TRVMediaList::scanFolder(info.absolutePath())) {
        if (media->mediaDivision() != damaged.mediaDivision() || recordingChannel(*media) != channel
            || sameFile(media->path(), damagedPath))
            continue;
        const std::optional<qint64> other = recordingStartSecond(*media);
        const qint64 distance
            = start && other ? std::llabs(*other - *start) : std::numeric_limits<qint64>::max();
        found.push_back({ distance, media->path() });
    }
    std::stable_sort(found.begin(), found.end(),
        [](const Candidate &a, const Candidate &b) { return a.distance < b.distance; });
    QStringList paths;
    for (const Candidate &candidate : found) {
        if (!readMovieHeader(candidate.path).damaged())
            paths.append(candidate.path);
    }
    return paths;
}

RepairOutcome repairRecording(const RepairRequest &request, const RepairProgress &progress)
{
    routeAvLog(); // a damaged file makes the decoder complain; what is found is said by the outcome
    using Status = RepairOutcome::Status;
    TRVFileTelemetrySource source(nativePath(request.damagedPath).constData());
    if (!source.isOpen())
        return outcome(Status::NothingRecoverable, QStringLiteral("cannot open the recording"));
    if (const QString problem = outputProblem(request, request.referencePath); !problem.isEmpty())
        return outcome(Status::BadOutput, problem);
    const std::optional<MediaRange> range = mediaRange(source, source.size());
    if (!range || range->begin >= range->end)
        return outcome(Status::NothingRecoverable, QStringLiteral("no media data in the file"));

    // The damaged file's own sample descriptions, when its index is still readable.
    const std::optional<RepairReference> own = readRepairReference(request.damagedPath);
    std::optional<RepairReference> reference;
    if (!request.referencePath.isEmpty()) {
        QString error;
        reference = readRepairReference(request.referencePath, &error);
        if (!reference)
            return outcome(Status::NoReference, QStringLiteral("the reference cannot be used: ") + error);
        const Fit fit = fitOf(*reference, own, source, *range);
        if (fit == Fit::NoFrames)
            return noFrames();
        if (fit == Fit::OtherConfiguration)
            return outcome(Status::NoReference,
                QStringLiteral("the reference's codec configuration is not the recording's"));
    } else {
        bool framesMissing = false;
        for (const QString &candidate : repairReferenceCandidates(request.damagedPath)) {
            std::optional<RepairReference> tried = readRepairReference(candidate);
            if (!tried)
                continue;
            const Fit fit = fitOf(*tried, own, source, *range);
            framesMissing = framesMissing || fit == Fit::NoFrames;
            if (fit == Fit::Reads) {
                reference = std::move(tried);
                break;
            }
        }
        if (!reference && framesMissing)
            return noFrames();
        if (!reference)
            return outcome(Status::NoReference,
                QStringLiteral(
                    "no healthy recording of the same channel and mode with the same codec configuration"));
    }

    // The copy of the media data begins with the walk, behind room left for the index.
    std::uint64_t dataStart = reservedStart(*reference, range->end - range->begin);
    QSaveFile file(request.outputPath);
    const bool opened = file.open(QIODevice::WriteOnly);
    std::unique_ptr<MediaCopy> copy;
    if (opened)
        copy = std::make_unique<MediaCopy>(source.descriptor(), file.handle(), dataStart);
    const auto writeFailed = [&](const QString &why) {
        copy.reset();
        file.cancelWriting();
        return outcome(Status::WriteFailed,
            QStringLiteral("cannot write ") + request.outputPath + QStringLiteral(": ") + why);
    };
    const auto copyFailed = [&] {
        const int error = copy ? copy->error() : 0;
        return writeFailed(error ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString());
    };
    const auto stopped = [&] {
        copy.reset();
        file.cancelWriting();
        return outcome(Status::Cancelled, QStringLiteral("cancelled"));
    };

    bool cancelled = false;
    PositionalSource walkSource(source.descriptor());
    MdatWalk walk(walkSource, range->begin, range->end, *reference);
    Keeper copied(reference->audio.present);
    const WalkResult found = walk.run(
        [&](double fraction) {
            cancelled = progress && !progress(fraction * kWalkShare);
            return !cancelled && !(copy && copy->failed());
        },
        0,
        [&](const WalkSample &sample) {
            if (copy && copied.keeps(sample))
                copy->add(sample.offset, sample.size);
        });
    if (copy)
        copy->finish();
    if (copy && copy->failed())
        return copyFailed();
    if (found.cancelled || cancelled)
        return stopped();

    std::vector<const WalkSample *> video;
    std::vector<const WalkSample *> kept;
    Keeper keeper(reference->audio.present);
    for (const WalkSample &sample : found.samples) {
        if (!keeper.keeps(sample))
            continue;
        kept.push_back(&sample);
        if (!sample.audio)
            video.push_back(&sample);
    }
    RepairOutcome result;
    result.referencePath = reference->path;
    result.framesFound = found.videoFrames + (found.truncatedFrame ? 1 : 0);
    if (video.empty()) {
        copy.reset();
        if (opened)
            file.cancelWriting();
        result.status = Status::NothingRecoverable;
        result.reason = found.otherConfiguration
            ? QStringLiteral("the media data changes its codec configuration")
            : QStringLiteral("no whole video frame in the media data");
        return result;
    }
    if (!opened)
        return writeFailed(file.errorString());
    QVector<QByteArray> records = found.telemetry;
    if (records.isEmpty())
        records = recordsBefore(source, range->headEnd, std::min(range->begin, source.size()));

    TrackTables videoTables;
    TrackTables audioTables;
    videoTiming(video, reference->video.sampleDelta, &videoTables);
    std::uint64_t payload = 0;
    for (const WalkSample *sample : kept) {
        (sample->audio ? audioTables : videoTables).sizes.push_back(sample->size);
        payload += sample->size;
    }
    audioTables.duration = std::uint64_t(audioTables.sizes.size()) * reference->audio.sampleDelta;
    audioTables.mediaTime = std::min(reference->audio.mediaTime, audioTables.duration);
    audioTables.shown = audioTables.duration - audioTables.mediaTime; // the encoder's priming is skipped

    // The index for media data that begins at dataStart.
    const auto index = [&](std::uint64_t start) {
        const bool wideOffsets = start + payload > 0xffffffffu;
        std::uint64_t at = start;
        videoTables.offsets.clear();
        audioTables.offsets.clear();
        for (const WalkSample *sample : kept) {
            (sample->audio ? audioTables : videoTables).offsets.push_back(at);
            at += sample->size;
        }
        const std::uint64_t videoShown
            = videoTables.shown * reference->movieTimescale / reference->video.timescale;
        std::uint64_t movieDuration = videoShown;
        QByteArray tracks = trackBox(reference->video, videoTables, reference->movieTimescale,
            reference->video.sampleDelta, wideOffsets);
        if (!audioTables.sizes.empty()) {
            tracks += trackBox(reference->audio, audioTables, reference->movieTimescale,
                reference->audio.sampleDelta, wideOffsets);
            movieDuration = std::max(movieDuration,
                audioTables.shown * reference->movieTimescale
                    / std::max<std::uint32_t>(1, reference->audio.timescale));
        }
        const QByteArray mvhd = withDuration(reference->mvhd, 4, movieDuration);
        const quint32 telemetryAt = quint32(reference->ftyp.size() + 8 + mvhd.size());
        const QByteArray telemetry = telemetryBoxes(records, telemetryAt).bytes;
        result.seconds = double(movieDuration) / reference->movieTimescale;
        return box("moov", mvhd + telemetry + tracks);
    };
    // File type, index, then the media data box; the bytes between its header and dataStart are
    // part of it, unlisted.
    const auto head = [&](const QByteArray &moov, std::uint64_t start) {
        QByteArray bytes = reference->ftyp + moov;
        const std::uint64_t mdatSize = start + payload - std::uint64_t(bytes.size());
        if (mdatSize > 0xffffffffu) {
            appendBE(bytes, 1, 4);
            bytes.append("mdat", 4);
            appendBE(bytes, mdatSize, 8);
        } else {
            appendBE(bytes, mdatSize, 4);
            bytes.append("mdat", 4);
        }
        return bytes;
    };
    QByteArray moov = index(dataStart);
    QByteArray bytes = head(moov, dataStart);
    if (std::uint64_t(bytes.size()) > dataStart) {
        // More index than the room left: the media data moves right behind it and is copied anew.
        // Room for the longer box header; a second pass when the offsets became 64-bit.
        copy.reset();
        for (int pass = 0; pass < 2 && std::uint64_t(bytes.size()) > dataStart; ++pass) {
            dataStart = std::uint64_t(reference->ftyp.size() + moov.size()) + 16;
            moov = index(dataStart);
            bytes = head(moov, dataStart);
        }
        if (std::uint64_t(bytes.size()) > dataStart)
            return writeFailed(QStringLiteral("the index does not fit"));
        copy = std::make_unique<MediaCopy>(source.descriptor(), file.handle(), dataStart);
        for (const WalkSample *sample : kept)
            copy->add(sample->offset, sample->size);
        copy->finish();
    }

    const bool whole = copy->wait([&](std::uint64_t done) {
        cancelled = progress
            && !progress(kWalkShare
                + (1 - kWalkShare) * double(std::min(done, payload))
                    / double(std::max<std::uint64_t>(payload, 1)));
        return !cancelled;
    });
    if (cancelled)
        return stopped();
    if (!whole)
        return copyFailed();
    copy.reset();
    const int fd = file.handle();
    if (!writeAll(fd, bytes, 0) || ::ftruncate(fd, off_t(dataStart + payload)) != 0)
        return writeFailed(QString::fromLocal8Bit(std::strerror(errno)));
    // The file's own sync, checked: the copy can fail only there (a disk that ends up full, an
    // error writing it back); the save file's sync ignores errors.
    if (::fdatasync(fd) != 0 && errno != EINVAL)
        return writeFailed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return outcome(Status::WriteFailed,
            QStringLiteral("cannot write ") + request.outputPath + QStringLiteral(": ") + reason);
    }
    result.status = Status::Repaired;
    result.framesRecovered = qint64(video.size());
    result.audioFrames = qint64(audioTables.sizes.size());
    result.telemetrySamples = records.size();
    return result;
}
