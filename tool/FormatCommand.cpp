// torva-tool format TARGET [--yes] [--force]: formats a card of the volume list, or a disk image, for
// the camera.
#include "ToolCommands.h"

#include "ByteSize.h"
#include "SettingFile.h"
#include "TRVCardFormatter.h"
#include "TRVTexts.h"
#include "VolumeQueries.h"
#include "VolumeService.h"

#include "NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <iostream>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace {

// The record a card without a settings file gets after formatting.
TRVDefaultSettingsWriter defaultSettingsWriter()
{
    // The formatter gets this as a callback and passes the path to write, so the choice of default
    // settings stays with this command.
    return [](const QString &path) { return writeDefaultSettingFile(path); };
}

const QString kUsage = QStringLiteral(
    "usage: torva-tool format TARGET [--yes] [--force]\n"
    "  Formats TARGET as FAT32 \"TORVA\" for the camera and puts its config.bin back (or writes a\n"
    "  default one). TARGET is the device of a volume that `torva-tool volumes` lists, or a disk\n"
    "  image file. Without --yes it asks before erasing. A card whose settings cannot be read is\n"
    "  refused; --force formats it anyway and writes the default settings.\n"
    "  exit 0 formatted, 1 a step failed or not confirmed, 2 refused or bad arguments");

struct Arguments
{
    QString target;
    bool yes = false;
    bool force = false;
    bool help = false;
};

// Reads the whole line before counting targets, so --help works with none or several. An unknown
// option still ends it, wherever it stands. An empty result means that the message has been
// printed and the caller has just to return 2.
std::optional<Arguments> parseArguments(const QStringList &args)
{
    Arguments parsed;
    QStringList targets;
    bool options = true;
    for (const QString &arg : args) {
        if (options && arg == QLatin1String("--")) {
            // From here on the option branches are closed, so "format -- -card.img" takes
            // -card.img as the target.
            options = false;
        } else if (options && (arg == QLatin1String("--yes") || arg == QLatin1String("-y"))) {
            parsed.yes = true;
        } else if (options && arg == QLatin1String("--force")) {
            parsed.force = true;
        } else if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            // The size test lets a lone "-" through as a target.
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
    // Resolving links lets a name under /dev/disk/by-id match the plain device node of the same
    // volume. An absent path resolves to an empty string; the caller has already found the target
    // with stat.
    const QString wanted = QFileInfo(device).canonicalFilePath();
    const QList<ZNUSBDiskEntity> entities = usbDiskEntities();
    for (const ZNUSBDiskEntity &entity : entities) {
        if (QFileInfo(entity.deviceFilePath()).canonicalFilePath() == wanted)
            return entity;
    }
    return std::nullopt;
}

// Asks on stderr, which keeps the question out of redirected output. Just "y", with blanks around
// it trimmed, is a yes: "Y", "yes" and an empty line are a no.
bool confirmed(const QString &what)
{
    std::cerr << QStringLiteral(
        "Everything on %1 will be erased and it will be formatted as FAT32 \"TORVA\". "
        "Format it? [y/N] ")
                     .arg(what)
                     .toStdString()
              << std::flush;
    std::string answer;
    // End of input, as with stdin from /dev/null, is a no: a script has to pass --yes.
    if (!std::getline(std::cin, answer))
        return false;
    return QString::fromStdString(answer).trimmed() == QLatin1String("y");
}

// One wording for the three places that meet unreadable settings: the check before the question,
// the format run itself and the image path.
QString unreadableRefusal()
{
    return QStringLiteral("refused: ") + trText("msg.settings_unreadable")
        + QStringLiteral("\nAdd --force to format it anyway.");
}

// Formats, finds the card again, then restores its settings, in that order because formatting
// erases what is on the card. The lock was taken by the caller before the question and is passed
// on to the run. Returns the exit status.
int formatDevice(const TRVCardFormatter &formatter, const ZNUSBDiskEntity &volume, bool force,
    const std::shared_ptr<TRVTargetLock> &lock)
{
    const TRVFormatRun run = formatter.formatVolume(
        volume, [](const QString &line) { toolOut(line); }, force, lock);
    // The caller has checked this before asking, but the run reports it too. It is a refusal and
    // not a failed step, so it ends with 2.
    if (run.outcome == TRVFormatRun::Outcome::Unreadable) {
        toolErr(unreadableRefusal());
        return 2;
    }
    if (run.outcome != TRVFormatRun::Outcome::Formatted) {
        toolErr(formatFailureText(volume, run));
        return 1;
    }
    // The volume passed in was listed before the format, so the card is looked up afresh by its
    // device path and the settings go to what is found now.
    const std::optional<ZNUSBDiskEntity> back = formatter.findVolumeByDevice(volume.deviceFilePath());
    if (!back) {
        // Never write the settings anywhere but the card itself.
        toolErr(QStringLiteral("The card did not come back after formatting; re-insert it."));
        // The path is empty when there is no kept copy to point to.
        if (!run.keptSettings.isEmpty())
            toolErr(QStringLiteral("Its config.bin is kept at ") + run.keptSettings);
        return 1;
    }
    const QString error = formatter.restoreSettings(*back, run.keptSettings);
    if (!error.isEmpty()) {
        toolErr(QStringLiteral("config.bin copy fail: ") + error);
        // The card is formatted by now, so the kept copy is what the user needs to put the
        // settings back by hand.
        if (!run.keptSettings.isEmpty())
            toolErr(trText("msg.settings_kept_at").arg(run.keptSettings));
        return 1;
    }
    // Shows the volume as found after the format, not as it was listed before.
    toolOut(back->displayString());
    return 0;
}

int formatImage(const QString &image, const Arguments &arguments)
{
    // Taken before the checks and held until this function returns, so the checks, the question
    // and the format all work on the same locked image.
    const TRVLockResult held = TRVDiskTools::lockImage(image);
    if (!held.lock) {
        // No lock has two causes: another holder, told by busy, or an image that cannot be
        // written, told by the error text.
        toolErr(held.busy ? QStringLiteral("refused: %1\n%2").arg(image, formatBusyText())
                          : QStringLiteral("refused: %1 cannot be written (%2); nothing was changed.")
                                .arg(image, held.error));
        return 2;
    }
    const TRVCardFormatter formatter(volumeService(), defaultSettingsWriter());
    const QString refusal = formatter.imageRefusal(*held.lock, arguments.force);
    if (!refusal.isEmpty()) {
        // The refusal arrives as text, so the unreadable-settings case is recognised by comparing
        // it with the same table entry. It alone gets the hint about --force.
        toolErr(refusal == trText("msg.settings_unreadable") ? unreadableRefusal()
                                                             : QStringLiteral("refused: ") + refusal);
        return 2;
    }
    struct stat info = {};
    // The size comes from the locked descriptor and not from the path, so the question describes
    // the very file that is held. If fstat fails, 0 is shown.
    const std::uint64_t size = ::fstat(held.lock->fd(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
    if (!arguments.yes && !confirmed(QStringLiteral("the image %1 (%2)").arg(image, byteSizeString(size)))) {
        toolErr(QStringLiteral("Nothing was formatted."));
        return 1;
    }
    const QString error = formatter.formatImage(
        *held.lock, [](const QString &line) { toolOut(line); }, arguments.force);
    if (!error.isEmpty()) {
        toolErr(error);
        return 1;
    }
    return 0;
}

} // namespace

// What stat finds decides the way: a regular file goes to formatImage, a block device must match a
// listed volume, and the rest is refused. For a volume the order is write protection, size, lock,
// settings, question, format, so the user is asked when the known refusals are behind.
int runFormatCommand(const QStringList &args)
{
    // The diagnostic lines of the commands run are for the log, not the terminal (QT_LOGGING_RULES
    // still brings them back).
    QLoggingCategory::setFilterRules(QStringLiteral("torva.info=false"));
    // This module has its own copy of the texts table, empty until loaded here.
    installTexts(QStringLiteral("en"));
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
        // Joined by hand: Qt's file classes take a leading ':' for their resources.
        const QString image
            = target.startsWith(QLatin1Char('/')) ? target : QDir::currentPath() + QLatin1Char('/') + target;
        return formatImage(image, *parsed);
    }
    // Being a block device is not enough: one that the volume list does not hold ends in the same
    // refusal as a folder.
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
    const TRVCardFormatter formatter(volumeService(), defaultSettingsWriter());
    const QString tooSmall = formatter.sizeRefusal(*volume);
    if (!tooSmall.isEmpty()) {
        toolErr(QStringLiteral("refused: ") + tooSmall);
        return 2;
    }
    // Held from the question on, so that no other run starts on the card meanwhile.
    const TRVLockResult held = formatter.lockVolume(*volume);
    if (!held.lock) {
        toolErr(QStringLiteral("refused: ") + (held.busy ? formatBusyText() : held.error));
        return 2;
    }
    // Looked at before the question, so that nobody confirms a format that would then be refused.
    // With --force the settings are not even read here.
    if (!parsed->force && formatter.volumeSettings(*volume) == TRVSettingsState::Unreadable) {
        toolErr(unreadableRefusal());
        return 2;
    }
    if (!parsed->yes
        && !confirmed(QStringLiteral("%1 (%2)").arg(volume->displayString(), volume->deviceFilePath()))) {
        toolErr(QStringLiteral("Nothing was formatted."));
        return 1;
    }
    // The held lock lives in this scope, so it lasts at least until formatDevice returns.
    return formatDevice(formatter, *volume, parsed->force, held.lock);
}
