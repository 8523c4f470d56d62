/*
 * Builds the JSON manifest of an exported clip and later checks the clip's files against it.
 * clipManifestJson() only produces the bytes, and writeWholeFile() puts bytes into a file that
 * already exists. verifyClip() reads clip.json back from a folder and looks only at "file" and
 * "sha256" of each entry in "clips", so those keys must stay the same on both sides. The sources,
 * the range and the notes are recorded but not checked.
 */
#include "ClipManifest.h"

#include "FileHash.h"
#include "NativePath.h"
#include "TrackExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString channelName(int channel)
{
    // Any channel other than the rear one is written as "front".
    return channel == TRVMediaDirectionRear ? QStringLiteral("rear") : QStringLiteral("front");
}

// A name that is not UTF-8 shows U+FFFD in "path"; its bytes are kept in "pathBytes" as hex.
void putPath(QJsonObject &object, const QString &path)
{
    object.insert(QStringLiteral("path"), displayPath(path));
    if (displayPath(path) != path)
        object.insert(QStringLiteral("pathBytes"), QString::fromLatin1(nativePath(path).toHex()));
}

QByteArray readSmallFile(const QString &path, QString *error)
{
    QFile file;
    // errno is read straight after the failed open, before another call can overwrite it.
    if (!openNativeForReading(file, path)) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    // The limit is 64 MiB, 67,108,864 bytes; a file of exactly that size is still read. It keeps a
    // huge file from being loaded into memory whole.
    if (file.size() > 64 * 1024 * 1024) {
        *error = QStringLiteral("too large for a manifest");
        return {};
    }
    return file.readAll();
}

} // namespace

QString cameraZoneText(const QString &recordingPath)
{
    return cameraZoneOf(recordingPath).description();
}

QByteArray clipManifestJson(const ClipResult &result, const ClipManifestInfo &info)
{
    // QJsonObject keeps its keys sorted, so the order of the insert calls does not show in the
    // output. Arrays do keep their order.
    QJsonObject root;
    root.insert(QStringLiteral("program"),
        info.program.isEmpty() ? QCoreApplication::applicationName() : info.program);
    root.insert(QStringLiteral("version"), QStringLiteral(TORVA_VERSION));
    root.insert(QStringLiteral("clockZone"), info.zone);
    QJsonObject source;
    putPath(source, info.sourceFolder);
    root.insert(QStringLiteral("source"), source);
    QJsonObject range;
    range.insert(QStringLiteral("from"), clockText(info.fromMs));
    range.insert(QStringLiteral("to"), clockText(info.toMs));
    range.insert(QStringLiteral("mode"), divisionName(result.division));
    range.insert(QStringLiteral("leadSeconds"), result.leadSeconds);
    root.insert(QStringLiteral("range"), range);

    QJsonArray sources;
    for (qsizetype i = 0; i < result.sources.size(); ++i) {
        const ClipSourcePart &part = result.sources.at(i);
        QJsonObject object;
        // relativePaths runs parallel to result.sources. value() gives an empty string when an
        // entry is missing, where at() would stop on the index.
        putPath(object, info.relativePaths.value(i));
        object.insert(QStringLiteral("channel"), channelName(part.channel));
        object.insert(QStringLiteral("size"), part.size);
        object.insert(QStringLiteral("sha256"), QString::fromLatin1(part.sha256));
        object.insert(QStringLiteral("from"), clockText(part.fromMs, true));
        object.insert(QStringLiteral("to"), clockText(part.toMs, true));
        object.insert(QStringLiteral("firstFrame"), part.firstFrame);
        object.insert(QStringLiteral("lastFrame"), part.lastFrame);
        object.insert(QStringLiteral("samples"), part.samples);
        object.insert(QStringLiteral("clipFile"), part.clipFile);
        sources.append(object);
    }
    root.insert(QStringLiteral("sources"), sources);

    QJsonArray clips;
    for (const ClipFile &file : result.files) {
        QJsonObject object;
        object.insert(QStringLiteral("file"), file.fileName);
        object.insert(QStringLiteral("channel"), channelName(file.channel));
        object.insert(QStringLiteral("start"), clockText(file.startMs, true));
        object.insert(QStringLiteral("size"), file.size);
        object.insert(QStringLiteral("sha256"), QString::fromLatin1(file.sha256));
        object.insert(QStringLiteral("duration"), file.seconds);
        object.insert(QStringLiteral("frames"), file.frames);
        object.insert(QStringLiteral("samples"), file.samples);
        // The key is left out when there is no reason to give, so a reader must allow for its
        // absence.
        if (!file.whyNewFile.isEmpty())
            object.insert(QStringLiteral("newFile"), file.whyNewFile);
        clips.append(object);
    }
    root.insert(QStringLiteral("clips"), clips);
    root.insert(QStringLiteral("notes"), QJsonArray::fromStringList(result.notes));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Without O_CREAT the file must already exist, otherwise the open fails. O_TRUNC empties it at
    // once, so a later failure leaves it empty or partly written.
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    // write() may take fewer bytes than asked: if 4096 of 10000 go out, the pointer moves on by
    // 4096 and 5904 remain for the next round.
    while (left > 0) {
        const ssize_t put = ::write(fd, data, size_t(left));
        // A write that returns 0 sets no errno, so it is reported as a full disk; this also keeps
        // the loop from spinning without progress.
        if (put <= 0) {
            *error = QString::fromLocal8Bit(std::strerror(put < 0 ? errno : ENOSPC));
            ::close(fd);
            return false;
        }
        data += put;
        left -= put;
    }
    if (::fdatasync(fd) != 0 || ::close(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

ClipVerifyResult verifyClip(const QString &folder, const WorkProgress *progress)
{
    ClipVerifyResult result;
    QString error;
    const QByteArray bytes = readSmallFile(QDir(folder).filePath(QStringLiteral("clip.json")), &error);
    // An empty file is handled like an unreadable one. Here and at the next return, status keeps
    // its default value.
    if (bytes.isEmpty()) {
        result.message = QStringLiteral("no readable clip.json in %1: %2").arg(displayPath(folder), error);
        return result;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    const QJsonArray clips = document.object().value(QStringLiteral("clips")).toArray();
    // Malformed JSON gives a null document, whose object is empty, so the lookup above is
    // harmless. Valid JSON without a filled "clips" array ends here too.
    if (document.isNull() || clips.isEmpty()) {
        result.message = QStringLiteral("clip.json in %1 names no clip files").arg(displayPath(folder));
        return result;
    }
    // Intact is only the starting point: one bad entry turns it to Changed and nothing turns it
    // back. The loop still goes on, so the lines cover every entry.
    result.status = ClipVerifyResult::Status::Intact;
    for (const QJsonValue &value : clips) {
        const QJsonObject clip = value.toObject();
        const QString name = clip.value(QStringLiteral("file")).toString();
        // Compared byte for byte further down, so the letter case of the hex digits counts.
        const QByteArray expected = clip.value(QStringLiteral("sha256")).toString().toLatin1();
        // The name is joined to the folder, and a slash or ".." could lead out of it, so such an
        // entry is reported without touching the disk.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")) {
            result.status = ClipVerifyResult::Status::Changed;
            result.lines << QStringLiteral("CHANGED clip.json: a clip file without a plain name");
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        struct stat info;
        // Any stat() failure is listed as MISSING, whatever its errno. A file that is there but
        // cannot be hashed becomes UNREADABLE below.
        if (::stat(nativePath(path).constData(), &info) != 0) {
            result.status = ClipVerifyResult::Status::Changed;
            result.lines << QStringLiteral("MISSING %1").arg(name);
            continue;
        }
        const QByteArray actual = fileSha256(path, &error, progress);
        // An empty hash means the file could not be read. It is tested before the comparison
        // because an entry without "sha256" has an empty expected value too, and the two would
        // match.
        if (actual.isEmpty()) {
            result.status = ClipVerifyResult::Status::Changed;
            result.lines << QStringLiteral("UNREADABLE %1: %2").arg(name, error);
        } else if (actual != expected) {
            result.status = ClipVerifyResult::Status::Changed;
            result.lines << QStringLiteral("CHANGED %1: its SHA-256 is %2, the manifest says %3")
                                .arg(name, QString::fromLatin1(actual), QString::fromLatin1(expected));
        } else {
            result.lines << QStringLiteral("ok %1").arg(name);
        }
    }
    return result;
}
