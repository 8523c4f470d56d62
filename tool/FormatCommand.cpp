// torva-tool format TARGET [--yes]: formats a card of the volume list, or a disk image, for the camera.
#include "ToolCommands.h"

#include "ByteSize.h"
#include "TRVCardFormatter.h"
#include "VolumeQueries.h"
#include "VolumeService.h"

#include "NativePath.h"

#include <QFile>
#include <QFileInfo>

#include <iostream>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace {

const QString kUsage = QStringLiteral(
    "usage: torva-tool format TARGET [--yes]\n"
    "  Formats TARGET as FAT32 \"TORVA\" for the camera and puts its config.bin back (or writes a\n"
    "  default one). TARGET is the device of a volume that `torva-tool volumes` lists, or a disk\n"
    "  image file. Without --yes it asks before erasing.\n"
    "  exit 0 formatted, 1 a step failed or not confirmed, 2 refused or bad arguments");

struct Arguments
{
    QString target;
    bool yes = false;
    bool help = false;
};

std::optional<Arguments> parseArguments(const QStringList &args)
{
    Arguments parsed;
    QStringList targets;
    bool options = true;
    for (const QString &arg : args) {
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && (arg == QLatin1String("--yes") || arg == QLatin1String("-y"))) {
            parsed.yes = true;
        } else if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            parsed.help = true;
        } else if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            toolErr(QStringLiteral("unknown option: ") + arg);
            return std::nullopt;
        } else {
            targets.append(arg);
        }
    }
    if (parsed.help)
        return parsed;
    if (targets.size() != 1) {
        toolErr(kUsage);
        return std::nullopt;
    }
    parsed.target = targets.first();
    return parsed;
}

// The listed volume whose device is the target, following links on both sides.
std::optional<ZNUSBDiskEntity> listedVolume(const QString &device)
{
    const QString wanted = QFileInfo(device).canonicalFilePath();
    const QList<ZNUSBDiskEntity> entities = usbDiskEntities();
    for (const ZNUSBDiskEntity &entity : entities) {
        if (QFileInfo(entity.deviceFilePath()).canonicalFilePath() == wanted)
            return entity;
    }
    return std::nullopt;
}

bool confirmed(const QString &what)
{
    std::cerr << QStringLiteral(
        "Everything on %1 will be erased and it will be formatted as FAT32 \"TORVA\". "
        "Format it? [y/N] ")
                     .arg(what)
                     .toStdString()
              << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return QString::fromStdString(answer).trimmed() == QLatin1String("y");
}

int formatDevice(const ZNUSBDiskEntity &volume)
{
    const TRVCardFormatter formatter(volumeService());
    const TRVFormatRun run = formatter.formatVolume(volume, [](const QString &line) { toolOut(line); });
    if (run.outcome != TRVFormatRun::Outcome::Formatted) {
        toolErr(formatFailureText(volume, run));
        return 1;
    }
    const std::optional<ZNUSBDiskEntity> back = formatter.findVolumeByDevice(volume.deviceFilePath());
    if (!back) {
        // Never write the settings anywhere but the card itself.
        toolErr(QStringLiteral("The card did not come back after formatting; re-insert it."));
        if (!run.keptSettings.isEmpty())
            toolErr(QStringLiteral("Its config.bin is kept at ") + run.keptSettings);
        return 1;
    }
    const QString error = formatter.restoreSettings(*back, run.keptSettings);
    if (!error.isEmpty()) {
        toolErr(QStringLiteral("config.bin copy fail: ") + error);
        return 1;
    }
    toolOut(back->displayString());
    return 0;
}

int formatImage(const QString &image)
{
    const TRVCardFormatter formatter(volumeService());
    const QString error = formatter.formatImage(image, [](const QString &line) { toolOut(line); });
    if (!error.isEmpty()) {
        toolErr(error);
        return 1;
    }
    return 0;
}

} // namespace

int runFormatCommand(const QStringList &args)
{
    const std::optional<Arguments> parsed = parseArguments(args);
    if (!parsed)
        return 2;
    if (parsed->help) {
        toolOut(kUsage);
        return 0;
    }
    const QString target = parsed->target;
    struct stat info = {};
    if (::stat(nativePath(target).constData(), &info) != 0) {
        toolErr(QStringLiteral("no such file or device: ") + target);
        return 2;
    }
    if (S_ISREG(info.st_mode)) {
        const QString image = QFileInfo(target).absoluteFilePath();
        if (!parsed->yes
            && !confirmed(QStringLiteral("the image %1 (%2)").arg(image, byteSizeString(info.st_size)))) {
            toolErr(QStringLiteral("Nothing was formatted."));
            return 1;
        }
        return formatImage(image);
    }
    const std::optional<ZNUSBDiskEntity> volume = S_ISBLK(info.st_mode) ? listedVolume(target) : std::nullopt;
    if (!volume) {
        toolErr(QStringLiteral("refused: %1 is neither a volume of `torva-tool volumes` nor a disk image")
                    .arg(target));
        return 2;
    }
    if (!volume->writable()) {
        toolErr(QStringLiteral("refused: %1 is write-protected").arg(volume->displayString()));
        return 2;
    }
    if (!parsed->yes
        && !confirmed(QStringLiteral("%1 (%2)").arg(volume->displayString(), volume->deviceFilePath()))) {
        toolErr(QStringLiteral("Nothing was formatted."));
        return 1;
    }
    return formatDevice(*volume);
}
