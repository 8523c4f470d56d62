#include "RecordingRepair.h"

#include "AvHandles.h"
#include "DriveGrouping.h"
#include "MdatWalk.h"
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
#include <numeric>
#include <vector>

#include <cerrno>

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

// count bytes at offset of the damaged file to the end of the output: in the kernel where it can,
// through a buffer where it cannot (another file system, an old kernel).
bool copyBytes(TRVFileTelemetrySource &source, std::uint64_t offset, std::size_t count, QSaveFile &file,
    std::vector<char> &buffer)
{
    loff_t from = loff_t(offset);
    std::size_t left = count;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(source.descriptor(), &from, file.handle(), nullptr, left, 0);
        if (n <= 0)
            break;
        left -= std::size_t(n);
    }
    if (left == 0)
        return true;
    buffer.resize(kCopyBuffer);
    const std::uint64_t at = std::uint64_t(from);
    if (!source.readAt(at, buffer.data(), left))
        return false;
    for (std::size_t done = 0; done < left;) {
        const ssize_t n = ::write(file.handle(), buffer.data() + done, left - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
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

    bool cancelled = false;
    MdatWalk walk(source, range->begin, range->end, *reference);
    const WalkResult found = walk.run([&](double fraction) {
        cancelled = progress && !progress(fraction * kWalkShare);
        return !cancelled;
    });
    if (found.cancelled || cancelled)
        return outcome(Status::Cancelled, QStringLiteral("cancelled"));

    // Frames before the first IDR picture have nothing to be decoded from.
    std::vector<const WalkSample *> video;
    std::vector<const WalkSample *> kept;
    for (const WalkSample &sample : found.samples) {
        if (!sample.audio && video.empty() && !sample.key)
            continue;
        if (sample.audio && !reference->audio.present)
            continue;
        kept.push_back(&sample);
        if (!sample.audio)
            video.push_back(&sample);
    }
    RepairOutcome result;
    result.referencePath = reference->path;
    result.framesFound = found.videoFrames + (found.truncatedFrame ? 1 : 0);
    if (video.empty()) {
        result.status = Status::NothingRecoverable;
        result.reason = found.otherConfiguration
            ? QStringLiteral("the media data changes its codec configuration")
            : QStringLiteral("no whole video frame in the media data");
        return result;
    }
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
    const bool wideOffsets = payload > 0xf0000000u;
    const bool wideMdat = payload + 8 > 0xffffffffu;

    // The index's size does not depend on the offsets it lists: built once to learn it, then for real.
    QByteArray moov;
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint64_t mdatPayload
            = std::uint64_t(reference->ftyp.size() + moov.size()) + (wideMdat ? 16 : 8);
        std::uint64_t at = mdatPayload;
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
        moov = box("moov", mvhd + telemetry + tracks);
        result.seconds = double(movieDuration) / reference->movieTimescale;
    }

    QSaveFile file(request.outputPath);
    if (!file.open(QIODevice::WriteOnly))
        return outcome(Status::WriteFailed,
            QStringLiteral("cannot write ") + request.outputPath + QStringLiteral(": ") + file.errorString());
    QByteArray head = reference->ftyp + moov;
    if (wideMdat) {
        appendBE(head, 1, 4);
        head.append("mdat", 4);
        appendBE(head, payload + 16, 8);
    } else {
        appendBE(head, payload + 8, 4);
        head.append("mdat", 4);
    }
    bool written = file.write(head) == head.size() && file.flush();
    std::vector<char> buffer;
    std::uint64_t copied = 0;
    for (std::size_t i = 0; written && i < kept.size();) {
        // Samples that lie one after another in the damaged file are copied as one run.
        const std::uint64_t runStart = kept[i]->offset;
        std::uint64_t runEnd = runStart + kept[i]->size;
        for (++i; i < kept.size() && kept[i]->offset == runEnd; ++i)
            runEnd += kept[i]->size;
        for (std::uint64_t at = runStart; written && at < runEnd;) {
            const std::size_t count = std::size_t(std::min<std::uint64_t>(kCopyBuffer, runEnd - at));
            if (!copyBytes(source, at, count, file, buffer))
                return outcome(Status::WriteFailed, QStringLiteral("cannot write ") + request.outputPath);
            at += count;
            copied += count;
            if (progress
                && !progress(kWalkShare
                    + (1 - kWalkShare) * double(copied) / double(std::max<std::uint64_t>(payload, 1)))) {
                file.cancelWriting();
                return outcome(Status::Cancelled, QStringLiteral("cancelled"));
            }
        }
    }
    if (!written || !file.commit()) {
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
