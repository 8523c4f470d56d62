#include "TRVMediaList.h"
#include "ToolCommands.h"
#include "TrackExport.h"

#include <QFileInfo>

namespace {

const char kUsage[] = "usage: torva-tool export --gpx OUT FILE... | --kml OUT FILE...";

int badArguments(const QString &message)
{
    if (!message.isEmpty())
        toolErr(message);
    toolErr(QLatin1String(kUsage));
    return 2;
}

struct ExportArguments
{
    TrackFormat format = TrackFormat::Gpx;
    QString out;
    QStringList files;
};

// Empty message on success; "help" when usage was asked for.
QString parseArguments(const QStringList &args, ExportArguments *parsed)
{
    bool haveFormat = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed->files << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            return QStringLiteral("help");
        } else if (arg == QLatin1String("--gpx") || arg == QLatin1String("--kml")) {
            if (haveFormat)
                return QStringLiteral("give one of --gpx and --kml, once");
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                return arg + QStringLiteral(" needs the output file");
            haveFormat = true;
            parsed->format = arg == QLatin1String("--gpx") ? TrackFormat::Gpx : TrackFormat::Kml;
            parsed->out = args.at(++i);
        } else {
            return QStringLiteral("unknown option: ") + arg;
        }
    }
    if (!haveFormat)
        return QStringLiteral("give --gpx OUT or --kml OUT");
    if (parsed->files.isEmpty())
        return QStringLiteral("give at least one recording");
    return QString();
}

// A missing recording, or the output naming one of them, is bad input: nothing is read or written.
QString checkFiles(const ExportArguments &parsed)
{
    const QString out = QFileInfo(parsed.out).absoluteFilePath();
    for (const QString &file : parsed.files) {
        const QFileInfo info(file);
        if (!info.isFile())
            return QStringLiteral("no such file: ") + file;
        if (info.absoluteFilePath() == out
            || (QFileInfo::exists(out) && info.canonicalFilePath() == QFileInfo(out).canonicalFilePath()))
            return QStringLiteral("the output would replace a recording: ") + parsed.out;
    }
    return QString();
}

} // namespace

int runExportCommand(const QStringList &args)
{
    ExportArguments parsed;
    const QString problem = parseArguments(args, &parsed);
    if (problem == QLatin1String("help")) {
        toolOut(QLatin1String(kUsage));
        toolOut(QStringLiteral("Writes the GPS track of the recordings, in time order, one segment each."));
        return 0;
    }
    if (!problem.isEmpty())
        return badArguments(problem);
    const QString fileProblem = checkFiles(parsed);
    if (!fileProblem.isEmpty())
        return badArguments(fileProblem);

    QVector<TRVMediaPtr> medias;
    for (const QString &file : parsed.files)
        medias.append(TRVMedia::mediaWithPath(file));
    TRVMediaList::sortMedias(medias);

    QVector<TrackRecording> recordings;
    for (const TRVMediaPtr &media : medias) {
        TrackRecording recording;
        QString error;
        if (readTrackRecording(*media, &recording, &error))
            recordings.append(recording);
        else
            toolErr(QStringLiteral("skipped, ") + error);
    }
    const QVector<TrackSegment> segments = trackSegments(recordings);
    const QString title = medias.first()->fileName();
    QString error;
    if (!writeTrackFile(parsed.out, parsed.format, title, segments, &error)) {
        toolErr(error + QStringLiteral("; nothing written"));
        return 1;
    }
    return 0;
}
