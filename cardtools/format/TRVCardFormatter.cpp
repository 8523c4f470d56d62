/*
 * Formats a card or an image file as FAT32 and carries its config.bin across the erase. For a
 * card, formatVolume checks identity and size, takes the lock, keeps a copy of the settings,
 * unmounts, formats and mounts; restoreSettings then puts the file back while the lock in the run
 * is still held. For an image, formatImage does all of this in one call, with mtools in place of a
 * mount. Readable settings are copied and compared before the erase, and after it the copy goes
 * only once the target is seen to hold the same bytes.
 */
#include "TRVCardFormatter.h"

#include "ByteSize.h"
#include "ClusterSize.h"
#include "ShellScript.h"
#include "TRVFileWriter.h"
#include "TRVLog.h"
#include "TRVTexts.h"
#include "VolumeQueries.h"
#include "VolumeService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSettingsFileName = QStringLiteral("config.bin");
// In mtools "::" stands for the image given with -i, so this is the file in its root folder.
const QString kImageSettingsFile = QStringLiteral("::config.bin");
// pkexec's exit status when the password prompt was dismissed.
constexpr int kPromptDismissed = 126;

QString errorMessage(const QVariantMap &record)
{
    return record.value(kShellErrorMessageKey).toString().trimmed();
}

// Removes the kept file and then its folder. rmdir takes only an empty folder, so one that holds
// anything else stays. An empty path means nothing was kept.
void removeKept(const QString &keptFile)
{
    if (keptFile.isEmpty())
        return;
    QFile::remove(keptFile);
    QDir().rmdir(QFileInfo(keptFile).absolutePath());
}

// An empty file and one that cannot be opened give the same bytes; a caller that must tell them
// apart passes ok.
QByteArray fileBytes(const QString &path, bool *ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

QString settingsPathOn(const ZNUSBDiskEntity &volume)
{
    const QString mount = volume.mountedURL().toLocalFile();
    // An empty mount path must not reach QDir, which would take it for the working folder and lead
    // to a config.bin that is not on the card.
    return mount.isEmpty() ? QString() : QDir(mount).filePath(kSettingsFileName);
}

QStringList mtools(const QString &program, const QString &imagePath, const QStringList &arguments)
{
    return QStringList { program, QStringLiteral("-i"), imagePath } + arguments;
}

constexpr int kSectorBytes = 512;
constexpr int kBackupBootSector = 6;

QByteArray readSector(int fd, int sector)
{
    QByteArray bytes(kSectorBytes, '\0');
    // Sector 6 starts at byte 6 * 512 = 3072. A short read, as past the end of a small image,
    // gives an empty array, which looksLikeBootSector turns down. pread leaves the descriptor's
    // position alone.
    const ssize_t got = ::pread(fd, bytes.data(), kSectorBytes, off_t(sector) * kSectorBytes);
    return got == kSectorBytes ? bytes : QByteArray();
}

// The boot signature, or the FAT type text of a FAT12/16 or FAT32 boot sector.
bool looksLikeBootSector(const QByteArray &sector)
{
    // Keeps the fixed offsets below, up to 511, inside the array.
    if (sector.size() != kSectorBytes)
        return false;
    // The type text is at byte 82 in a FAT32 sector and at byte 54 in a FAT12/16 one, so a sector
    // that lost its last two bytes is still recognised.
    return (std::uint8_t(sector[510]) == 0x55 && std::uint8_t(sector[511]) == 0xaa)
        || sector.mid(82, 5) == "FAT32" || sector.mid(54, 3) == "FAT";
}

std::uint64_t descriptorSize(int fd)
{
    struct stat info = {};
    // Zero on failure reads as too small in imageRefusal, so an image of unknown size is refused.
    return ::fstat(fd, &info) == 0 ? std::uint64_t(info.st_size) : 0;
}

// pkexec looks programs up in the user's PATH, which on Debian leaves out the sbin folders.
QString mkfsProgram()
{
    const QString name = QStringLiteral("mkfs.fat");
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name,
            { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin") });
    // When both searches fail the bare name goes into the command, and the failure shows when the
    // command is run.
    return found.isEmpty() ? name : found;
}

} // namespace

TRVCardFormatter::TRVCardFormatter(const VolumeService &volumes, TRVDefaultSettingsWriter writeDefaults,
    std::shared_ptr<const TRVDiskTools> tools)
    : m_volumes(volumes)
    , m_writeDefaults(std::move(writeDefaults))
    , m_tools(std::move(tools))
    , m_keepFolder(defaultKeepFolder())
{ }

// This is lasting application data rather than a temporary folder, because a copy kept after a
// failed format may be the last one and has to outlive the program.
QString TRVCardFormatter::defaultKeepFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("kept-settings"));
}

// The options must agree with code elsewhere: the label is the one findCardVolumeIn prefers, two
// FATs and 32 reserved sectors are what minimumCardSize reckons with, and the backup boot sector 6
// is where imageSettings looks. The size only selects the cluster: 4 GiB gives -s 32 and 8 GiB
// gives -s 128.
QStringList TRVCardFormatter::formatCommand(const QString &deviceFile, std::uint64_t size)
{
    // -a keeps exactly 32 reserved sectors; -s counts sectors per cluster.
    return { mkfsProgram(), QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-n"),
        QStringLiteral("TORVA"), QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-b"),
        QStringLiteral("6"), QStringLiteral("-R"), QStringLiteral("32"), QStringLiteral("-a"),
        QStringLiteral("-s"), QString::number(clusterSizeByVolumeSizeInKB(size)), deviceFile };
}

// A null result means success; anything else is a text key for trText. Callers therefore test
// isNull, not isEmpty.
QString TRVCardFormatter::writeDefaults(const QString &path) const
{
    // Without a writer there is nothing to put back: a failure, never a silent success.
    return m_writeDefaults ? m_writeDefaults(path) : QStringLiteral("msg.file_open_fail");
}

QString TRVCardFormatter::makeKeepDir() const
{
    return makePrivateRunFolder(m_keepFolder);
}

// Copies the settings into a private folder and returns the path only after the same bytes have
// been read back. On failure it removes what it made, puts the reason in *why, which must not be
// null, and returns an empty path.
QString TRVCardFormatter::keepSettings(const QByteArray &data, QString *why) const
{
    const QString dir = makeKeepDir();
    if (dir.isEmpty()) {
        *why = QStringLiteral("no private folder in %1").arg(m_keepFolder);
        return {};
    }
    const QString kept = QDir(dir).filePath(kSettingsFileName);
    QFile file(kept);
    // NewOnly fails when the file exists, so an earlier kept copy cannot be overwritten, and the
    // owner-only permissions hold from the moment of creation.
    if (!file.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *why = file.errorString();
        QDir().rmdir(dir);
        return {};
    }
    // A full disk shows only at the flush or the sync; the copy read back is the proof.
    const bool written = file.write(data) == data.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (!written)
        *why = file.errorString().isEmpty() ? QString::fromLocal8Bit(std::strerror(errno))
                                            : file.errorString();
    file.close();
    bool ok = false;
    // For settings of zero bytes, a copy that does not open would compare equal, so ok is needed
    // too. The left side runs first and sets it.
    if (written && (fileBytes(kept, &ok) != data || !ok))
        *why = QStringLiteral("the copy differs from the card's file");
    else if (written)
        return kept;
    removeKept(kept);
    return {};
}

void TRVCardFormatter::unmount(const ZNUSBDiskEntity &volume) const
{
    const QString device = volume.deviceFilePath();
    QStringList devices { device };
    // Formatting the whole disk also overwrites its partitions, so those in use have to be
    // unmounted too. For /dev/sdb the pattern takes /dev/sdb1 but not /dev/sdba1, nor /dev/sdb
    // itself, which the list already holds.
    if (volume.mediaWhole()) {
        // Every mounted filesystem of the disk ("/dev/sdb1", "/dev/mmcblk0p1").
        const QRegularExpression partitionOf(
            QStringLiteral("^%1p?\\d+$").arg(QRegularExpression::escape(device)));
        const QList<MountedVolume> mounted = m_volumes.mountedVolumes();
        for (const MountedVolume &other : mounted) {
            if (partitionOf.match(other.deviceFile).hasMatch() && !devices.contains(other.deviceFile))
                devices.append(other.deviceFile);
        }
    }
    // A failed unmount shows up as the formatting command's error.
    for (const QString &each : std::as_const(devices))
        m_tools->run(
            { QStringLiteral("udisksctl"), QStringLiteral("unmount"), QStringLiteral("-b"), each }, false);
}

// Asks the service afresh whether the volume chosen earlier is still there. The key alone is not
// enough, since another card in the same reader can appear under the same object path; device
// file, size and mount point must match as well. A volume that is no longer mounted is not listed
// and gives false.
bool TRVCardFormatter::isStillTheCard(const ZNUSBDiskEntity &volume) const
{
    const QList<ZNUSBDiskEntity> entities = usbDiskEntities(m_volumes);
    for (const ZNUSBDiskEntity &entity : entities) {
        if (entity.key() == volume.key())
            return entity.deviceFilePath() == volume.deviceFilePath()
                && entity.volumeSize() == volume.volumeSize() && entity.mountedURL() == volume.mountedURL();
    }
    return false;
}

QString TRVCardFormatter::tooSmallText(std::uint64_t minimum)
{
    // The lowest-numbered place in the text takes the readable size and the next one the exact
    // bytes, so translations must number them in that order.
    return trText("msg.card_too_small").arg(byteSizeString(minimum)).arg(minimum);
}

QString TRVCardFormatter::sizeRefusal(const ZNUSBDiskEntity &volume) const
{
    // With 512-byte sectors the minimum is (32 + 2 * 512 + 65525 * 32) * 512 = 1074102272 bytes,
    // so a volume of exactly 1 GiB (1073741824) is refused. The device is asked for its sector
    // size because larger sectors raise the minimum.
    const std::uint64_t minimum = minimumCardSize(m_tools->sectorSize(volume.deviceFilePath()));
    return volume.volumeSize() < minimum ? tooSmallText(minimum) : QString();
}

TRVLockResult TRVCardFormatter::lockVolume(const ZNUSBDiskEntity &volume) const
{
    return m_tools->lockDevice(volume.deviceFilePath());
}

// None is returned only when the root can be opened and the file is reported as absent. Any other
// doubt gives Unreadable, because None lets a format go ahead without a copy. *data is written
// only with Readable.
TRVSettingsState TRVCardFormatter::volumeSettings(const ZNUSBDiskEntity &volume, QByteArray *data) const
{
    const QString mount = volume.mountedURL().toLocalFile();
    if (mount.isEmpty())
        return TRVSettingsState::Unreadable;
    // A root that cannot be listed may well hold the file.
    DIR *root = ::opendir(QFile::encodeName(mount).constData());
    if (!root)
        return TRVSettingsState::Unreadable;
    ::closedir(root);
    const QString path = settingsPathOn(volume);
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? TRVSettingsState::None : TRVSettingsState::Unreadable;
    if (!S_ISREG(info.st_mode))
        return TRVSettingsState::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TRVSettingsState::Unreadable;
    const QByteArray bytes = file.readAll();
    // A length other than the one stat gave means the read was cut short or the file changed
    // meanwhile; such bytes must not be kept as the settings.
    if (file.error() != QFileDevice::NoError || bytes.size() != info.st_size)
        return TRVSettingsState::Unreadable;
    if (data)
        *data = bytes;
    return TRVSettingsState::Readable;
}

// Erases the card and mounts it again but does not put the settings back. keptSettings names the
// copy to pass to restoreSettings; it is empty when the card had no readable file, and
// restoreSettings then writes defaults. A null lock is taken here; a caller that already holds one
// passes it in.
TRVFormatRun TRVCardFormatter::formatVolume(const ZNUSBDiskEntity &volume, const Status &status,
    bool replaceUnreadableSettings, std::shared_ptr<TRVTargetLock> lock) const
{
    TRVFormatRun run;
    // Refused is the standing answer, so an early return before the format mostly needs to set
    // just its message.
    run.outcome = TRVFormatRun::Outcome::Refused;
    const QString device = volume.deviceFilePath();
    const std::optional<TRVDeviceIdentity> chosen = m_tools->deviceIdentity(device);
    // Ties the volume the user chose to the device now behind its file: the service must still
    // list it, and the device's own size must equal the volume's.
    if (!isStillTheCard(volume) || !chosen || chosen->size != volume.volumeSize()) {
        run.message = trText("msg.card_changed");
        return run;
    }
    run.message = sizeRefusal(volume);
    if (!run.message.isEmpty())
        return run;
    // Taken before the settings are read, so that reading, erasing and restoring happen under one
    // lock. A return without setting run.lock lets go of a lock taken here.
    if (!lock) {
        const TRVLockResult held = lockVolume(volume);
        if (!held.lock) {
            run.message = held.busy ? formatBusyText() : held.error;
            return run;
        }
        lock = held.lock;
    }

    QByteArray original;
    // This must come before the unmount, as the file is read through the mount point.
    const TRVSettingsState settings = volumeSettings(volume, &original);
    if (settings == TRVSettingsState::Unreadable && !replaceUnreadableSettings) {
        run.outcome = TRVFormatRun::Outcome::Unreadable;
        run.message = trText("msg.settings_unreadable");
        return run;
    }
    // A file of zero bytes is Readable and is kept too. No file, or an unreadable one that the
    // caller agreed to replace, goes on without a copy.
    if (settings == TRVSettingsState::Readable) {
        QString why;
        run.keptSettings = keepSettings(original, &why);
        if (run.keptSettings.isEmpty()) {
            // Formatting now would lose the card's settings for good.
            run.message = trText("msg.settings_not_kept").arg(why);
            return run;
        }
    }

    status(QStringLiteral("unmount disk..."));
    unmount(volume);

    status(QStringLiteral("formatting..."));
    // Looks at the device again right before the erase, because the steps since the first look
    // leave time to swap cards and the device file would then lead to the new one.
    const std::optional<TRVDeviceIdentity> now = m_tools->deviceIdentity(device);
    if (!now || *now != *chosen) {
        removeKept(run.keptSettings); // the card was not touched and still holds its own file
        run.keptSettings.clear();
        run.message = trText("msg.card_changed");
        return run;
    }
    run.error = m_tools->run(formatCommand(device, volume.volumeSize()), true);

    const QStringList mount { QStringLiteral("udisksctl"), QStringLiteral("mount"), QStringLiteral("-b"),
        device };
    if (!run.error.isEmpty()) {
        run.outcome = TRVFormatRun::Outcome::Failed;
        run.message.clear();
        // Either sign of write protection is enough; failureReason then reports that instead of
        // the tool's error.
        run.readOnly = !volume.writable() || now->readOnly;
        // The card is mounted again so that the comparison below can read it. If that fails, the
        // kept copy simply stays.
        m_tools->run(mount, false);
        const std::optional<ZNUSBDiskEntity> back = findVolumeByDevice(device);
        QByteArray onCard;
        // The copy is given up only when the card still holds the very same bytes. Otherwise
        // keptSettings stays set, and formatFailureText tells the user where the copy is.
        if (back && !run.keptSettings.isEmpty()
            && volumeSettings(*back, &onCard) == TRVSettingsState::Readable && onCard == original) {
            removeKept(run.keptSettings);
            run.keptSettings.clear();
        }
        return run;
    }
    status(QStringLiteral("try mount..."));
    // The new filesystem is known to the system only once udev has looked at the device again.
    m_tools->run({ QStringLiteral("udevadm"), QStringLiteral("settle") }, false);
    // Formatted speaks of the erase alone: a mount that fails here, for instance because an
    // automounter was quicker, does not change the outcome.
    m_tools->run(mount, false);
    status(QStringLiteral("Format completed!"));
    run.outcome = TRVFormatRun::Outcome::Formatted;
    run.message.clear();
    run.lock = lock; // until the settings file is back
    return run;
}

// Goes by the device file, since a format gives the volume a new label and perhaps another mount
// point. Finds nothing while the device is not mounted.
std::optional<ZNUSBDiskEntity> TRVCardFormatter::findVolumeByDevice(const QString &deviceFile) const
{
    const QList<ZNUSBDiskEntity> entities = usbDiskEntities(m_volumes);
    for (const ZNUSBDiskEntity &entity : entities) {
        if (entity.deviceFilePath() == deviceFile)
            return entity;
    }
    return std::nullopt;
}

// Returns an empty text on success, else the reason. The target must be the volume as mounted
// after the format, because the destination comes from its mount point. A kept copy survives each
// failure here, so the call can be repeated with it.
QString TRVCardFormatter::restoreSettings(const ZNUSBDiskEntity &target, const QString &keptSettings) const
{
    const QString destination = settingsPathOn(target);
    if (destination.isEmpty())
        return trText("msg.file_open_fail");
    if (keptSettings.isEmpty()) {
        const QString key = writeDefaults(destination);
        if (key.isNull())
            return {};
        TRVLog().nospace() << "error=" << key;
        return trText(key.toUtf8().constData());
    }
    bool ok = false;
    const QByteArray data = fileBytes(keptSettings, &ok);
    if (!ok)
        return QStringLiteral("%1 could not be read.").arg(keptSettings);
    TRVFileWriter writer;
    if (!writer.replaceFile(destination, data)) {
        TRVLog().nospace() << "error=" << writer.errorString();
        return writer.errorString();
    }
    // Bytes read back from the card, not the writer's success, decide whether the kept copy may
    // go.
    if (fileBytes(destination, &ok) != data || !ok)
        return QStringLiteral("the file on the card differs from the kept one");
    removeKept(keptSettings);
    return {};
}

// Finds and reads the settings through mtools, without a mount. When the listing fails, one
// recognisable boot sector is enough for Unreadable, since files may still be there; with no sign
// of a FAT the answer is None and a blank image can be formatted.
TRVSettingsState TRVCardFormatter::imageSettings(const TRVTargetLock &image, QByteArray *data) const
{
    const QString path = TRVDiskTools::imagePath(image);
    // Something of a FAT is there when either boot sector says so, even if mtools cannot read it.
    const bool looksLikeFat = looksLikeBootSector(readSector(image.fd(), 0))
        || looksLikeBootSector(readSector(image.fd(), kBackupBootSector));
    QByteArray listing;
    // runOnImage returns an empty record on success, so a record with content means that the tool
    // failed.
    if (!m_tools
             ->runOnImage({ QStringLiteral("mdir"), QStringLiteral("-b"), QStringLiteral("-a"),
                              QStringLiteral("-i"), path, QStringLiteral("::") },
                 image, &listing)
             .isEmpty())
        return looksLikeFat ? TRVSettingsState::Unreadable : TRVSettingsState::None;
    // mdir -b prints full paths such as "::/CONFIG.BIN" and ends a folder's with a slash. FAT
    // names ignore case, so the comparisons do too.
    const QString file = QStringLiteral("::/") + kSettingsFileName;
    bool found = false;
    for (const QByteArray &line : listing.split('\n')) {
        const QString name = QString::fromLocal8Bit(line).trimmed();
        if (name.compare(file + QLatin1Char('/'), Qt::CaseInsensitive) == 0)
            return TRVSettingsState::Unreadable; // a folder where the file belongs
        found = found || name.compare(file, Qt::CaseInsensitive) == 0;
    }
    if (!found)
        return TRVSettingsState::None;
    QByteArray bytes;
    // The last argument "-" makes mcopy write the file to standard output, which is collected in
    // bytes.
    if (!m_tools
             ->runOnImage(mtools(QStringLiteral("mcopy"), path,
                              { QStringLiteral("-n"), kImageSettingsFile, QStringLiteral("-") }),
                 image, &bytes)
             .isEmpty())
        return TRVSettingsState::Unreadable;
    if (data)
        *data = bytes;
    return TRVSettingsState::Readable;
}

QString TRVCardFormatter::imageRefusal(const TRVTargetLock &image, bool replaceUnreadableSettings) const
{
    // An image has no device to ask, so the default of 512-byte sectors applies: 1074102272 bytes
    // at least.
    const std::uint64_t minimum = minimumCardSize();
    if (descriptorSize(image.fd()) < minimum)
        return tooSmallText(minimum);
    if (!replaceUnreadableSettings && imageSettings(image) == TRVSettingsState::Unreadable)
        return trText("msg.settings_unreadable");
    return {};
}

// Copies source into the image's root and reads it back. bytes must be the content of source, or a
// good copy is reported as different. The option -o replaces an existing file without asking.
QString TRVCardFormatter::putImageSettings(
    const TRVTargetLock &image, const QString &source, const QByteArray &bytes) const
{
    const QString path = TRVDiskTools::imagePath(image);
    const QVariantMap error = m_tools->runOnImage(
        mtools(QStringLiteral("mcopy"), path, { QStringLiteral("-o"), source, kImageSettingsFile }), image);
    if (!error.isEmpty())
        return errorMessage(error);
    QByteArray back;
    if (imageSettings(image, &back) != TRVSettingsState::Readable || back != bytes)
        return QStringLiteral("the file on the image differs from the one put there");
    return {};
}

// Returns an empty text on success, else what to tell the user. The caller holds the image's lock
// for the whole call, and the settings are back when it returns successfully.
QString TRVCardFormatter::formatImage(
    const TRVTargetLock &image, const Status &status, bool replaceUnreadableSettings) const
{
    const QString refusal = imageRefusal(image, replaceUnreadableSettings);
    if (!refusal.isEmpty())
        return refusal;
    QByteArray original;
    // imageRefusal judged the state without handing over the bytes, so the file is read again here
    // and the state tested once more.
    const TRVSettingsState settings = imageSettings(image, &original);
    if (settings == TRVSettingsState::Unreadable && !replaceUnreadableSettings)
        return trText("msg.settings_unreadable");
    QString kept;
    QString source; // the file that goes back: the kept one, or a default record
    QByteArray bytes = original;
    if (settings == TRVSettingsState::Readable) {
        QString why;
        kept = keepSettings(original, &why);
        if (kept.isEmpty())
            return trText("msg.settings_not_kept").arg(why);
        source = kept;
    } else {
        // Made before anything is erased, and never left behind.
        const QString dir = makeKeepDir();
        source = dir.isEmpty() ? QString() : QDir(dir).filePath(kSettingsFileName);
        bool ok = false;
        // Stops at the first failure: no folder, a writer that reports a key, or a record that
        // cannot be read back. The comma fills bytes before ok is tested, and putImageSettings
        // later compares the image with those bytes.
        if (source.isEmpty() || !writeDefaults(source).isNull() || (bytes = fileBytes(source, &ok), !ok)) {
            removeKept(source);
            return trText("msg.file_open_fail");
        }
    }
    // Holds kept by reference, so once kept is cleared below the note vanishes from the message.
    const auto keptNote = [&kept] {
        return kept.isEmpty() ? QString() : QLatin1Char('\n') + trText("msg.settings_kept_at").arg(kept);
    };

    status(QStringLiteral("formatting..."));
    const QString path = TRVDiskTools::imagePath(image);
    const QVariantMap error = m_tools->runOnImage(formatCommand(path, descriptorSize(image.fd())), image);
    if (!error.isEmpty()) {
        // An empty kept means that source is a default record, which is worth nothing to the user
        // and is removed.
        if (kept.isEmpty()) {
            removeKept(source);
        } else {
            // Nothing is lost while the image still holds its own file.
            QByteArray now;
            if (imageSettings(image, &now) == TRVSettingsState::Readable && now == original) {
                removeKept(kept);
                kept.clear();
            }
        }
        return QStringLiteral("Error:") + errorMessage(error) + keptNote();
    }
    status(QStringLiteral("Format completed!"));

    const QString putError = putImageSettings(image, source, bytes);
    if (!putError.isEmpty()) {
        // The erase has happened, so a kept copy may now be the only one: it stays and the message
        // names its place. A default record is removed.
        if (kept.isEmpty())
            removeKept(source);
        return QStringLiteral("config.bin copy fail: ") + putError + keptNote();
    }
    // The image has been seen to hold these bytes, so the source can go whether it was the kept
    // file or a default record.
    removeKept(source);
    return {};
}

QString TRVCardFormatter::formatImage(const QString &imagePath, const Status &status) const
{
    const TRVLockResult held = TRVDiskTools::lockImage(imagePath);
    if (!held.lock)
        return held.busy ? formatBusyText() : QStringLiteral("%1: %2").arg(imagePath, held.error);
    // The result object keeps the lock until this call has returned, so it covers the format and
    // the copy back.
    return formatImage(*held.lock, status);
}

QString formatBusyText()
{
    return trText("msg.format_busy");
}

namespace {

QString failureReason(const TRVFormatRun &run)
{
    // In these two outcomes the format command did not run, so run.error is empty and the message
    // holds the reason. After that, write protection comes before the exit status, and status 126
    // reads as cancelled rather than as an error.
    if (run.outcome == TRVFormatRun::Outcome::Refused || run.outcome == TRVFormatRun::Outcome::Unreadable)
        return run.message;
    if (run.readOnly)
        return trText("msg.write_protected_disk");
    if (run.error.value(kShellErrorNumberKey).toInt() == kPromptDismissed)
        return trText("msg.format_cancelled");
    return QStringLiteral("Error:") + errorMessage(run.error);
}

} // namespace

// Meant for a run that did not end as Formatted. Builds up to three parts on separate lines: the
// volume, the reason, and the place of the kept settings if there are any.
QString formatFailureText(const ZNUSBDiskEntity &volume, const TRVFormatRun &run)
{
    QString text = volume.displayString() + QLatin1Char('\n') + failureReason(run);
    // A card left half-written no longer holds its settings; the kept copy does.
    if (!run.keptSettings.isEmpty())
        text += QLatin1Char('\n') + trText("msg.settings_kept_at").arg(run.keptSettings);
    return text;
}
