#include "TRVCardFormatter.h"

#include "ClusterSize.h"
#include "SettingFile.h"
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
#include <QUuid>

#include <sys/stat.h>

namespace {

const QString kSettingsFileName = QStringLiteral("config.bin");
const QString kImageSettingsFile = QStringLiteral("::config.bin");
// pkexec's exit status when the password prompt was dismissed.
constexpr int kPromptDismissed = 126;

QVariantMap failure(const QString &message)
{
    return { { kShellErrorNumberKey, -1 }, { kShellErrorMessageKey, message } };
}

QString errorMessage(const QVariantMap &record)
{
    return record.value(kShellErrorMessageKey).toString().trimmed();
}

// A private folder: made for the user alone, and made so even when it was already there.
bool makePrivateDir(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

void removeKept(const QString &keptFile)
{
    if (keptFile.isEmpty())
        return;
    QFile::remove(keptFile);
    QDir().rmdir(QFileInfo(keptFile).absolutePath());
}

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
    return mount.isEmpty() ? QString() : QDir(mount).filePath(kSettingsFileName);
}

QStringList mtools(const QString &program, const QString &imagePath, const QStringList &arguments)
{
    return QStringList { program, QStringLiteral("-i"), imagePath } + arguments;
}

// pkexec looks programs up in the user's PATH, which on Debian leaves out the sbin folders.
QString mkfsProgram()
{
    const QString name = QStringLiteral("mkfs.fat");
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name,
            { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin") });
    return found.isEmpty() ? name : found;
}

} // namespace

TRVCardFormatter::TRVCardFormatter(const VolumeService &volumes, std::shared_ptr<const TRVDiskTools> tools)
    : m_volumes(volumes)
    , m_tools(std::move(tools))
    , m_keepFolder(defaultKeepFolder())
{ }

QString TRVCardFormatter::defaultKeepFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("kept-settings"));
}

QStringList TRVCardFormatter::formatCommand(const QString &deviceFile, std::uint64_t size)
{
    // -a keeps exactly 32 reserved sectors; -s counts sectors per cluster.
    return { mkfsProgram(), QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-n"),
        QStringLiteral("TORVA"), QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-b"),
        QStringLiteral("6"), QStringLiteral("-R"), QStringLiteral("32"), QStringLiteral("-a"),
        QStringLiteral("-s"), QString::number(clusterSizeByVolumeSizeInKB(size)), deviceFile };
}

QString TRVCardFormatter::makeKeepDir() const
{
    if (!makePrivateDir(m_keepFolder))
        return {};
    const QString dir = QDir(m_keepFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return makePrivateDir(dir) ? dir : QString();
}

QString TRVCardFormatter::keepSettings(const QString &sourceFile) const
{
    const QString dir = makeKeepDir();
    if (dir.isEmpty())
        return {};
    const QString kept = QDir(dir).filePath(kSettingsFileName);
    if (!QFile::copy(sourceFile, kept)) {
        QDir().rmdir(dir);
        return {};
    }
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return kept;
}

void TRVCardFormatter::unmount(const ZNUSBDiskEntity &volume) const
{
    const QString device = volume.deviceFilePath();
    QStringList devices { device };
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

TRVFormatRun TRVCardFormatter::formatVolume(const ZNUSBDiskEntity &volume, const Status &status) const
{
    TRVFormatRun run;
    const QString device = volume.deviceFilePath();
    const std::optional<TRVDeviceIdentity> chosen = m_tools->deviceIdentity(device);
    if (!isStillTheCard(volume) || !chosen || chosen->size != volume.volumeSize()) {
        run.outcome = TRVFormatRun::Outcome::Refused;
        run.message = trText("msg.card_changed");
        return run;
    }

    const QString settings = settingsPathOn(volume);
    if (!settings.isEmpty() && QFileInfo::exists(settings)) {
        run.keptSettings = keepSettings(settings);
        if (run.keptSettings.isEmpty()) {
            // Formatting now would lose the card's settings for good.
            run.error = failure(QStringLiteral("%1 could not be kept; nothing was formatted.").arg(settings));
            return run;
        }
    }

    status(QStringLiteral("unmount disk..."));
    unmount(volume);

    status(QStringLiteral("formatting..."));
    const std::optional<TRVDeviceIdentity> now = m_tools->deviceIdentity(device);
    if (!now || *now != *chosen) {
        removeKept(run.keptSettings); // the card was not touched and still holds its own file
        run.keptSettings.clear();
        run.outcome = TRVFormatRun::Outcome::Refused;
        run.message = trText("msg.card_changed");
        return run;
    }
    run.error = m_tools->run(formatCommand(device, volume.volumeSize()), true);

    const QStringList mount { QStringLiteral("udisksctl"), QStringLiteral("mount"), QStringLiteral("-b"),
        device };
    if (!run.error.isEmpty()) {
        run.readOnly = !volume.writable() || now->readOnly;
        m_tools->run(mount, false);
        const std::optional<ZNUSBDiskEntity> back = findVolumeByDevice(device);
        bool ok = false;
        const QByteArray onCard = back ? fileBytes(settingsPathOn(*back), &ok) : QByteArray();
        if (ok && !run.keptSettings.isEmpty() && onCard == fileBytes(run.keptSettings)) {
            removeKept(run.keptSettings);
            run.keptSettings.clear();
        }
        return run;
    }
    status(QStringLiteral("try mount..."));
    // The new filesystem is known to the system only once udev has looked at the device again.
    m_tools->run({ QStringLiteral("udevadm"), QStringLiteral("settle") }, false);
    m_tools->run(mount, false);
    status(QStringLiteral("Format completed!"));
    run.outcome = TRVFormatRun::Outcome::Formatted;
    return run;
}

std::optional<ZNUSBDiskEntity> TRVCardFormatter::findVolumeByDevice(const QString &deviceFile) const
{
    const QList<ZNUSBDiskEntity> entities = usbDiskEntities(m_volumes);
    for (const ZNUSBDiskEntity &entity : entities) {
        if (entity.deviceFilePath() == deviceFile)
            return entity;
    }
    return std::nullopt;
}

QString TRVCardFormatter::restoreSettings(const ZNUSBDiskEntity &target, const QString &keptSettings) const
{
    const QString destination = settingsPathOn(target);
    if (destination.isEmpty())
        return trText("msg.file_open_fail");
    if (keptSettings.isEmpty()) {
        const QString key = writeDefaultSettingFile(destination);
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
    removeKept(keptSettings);
    return {};
}

QString TRVCardFormatter::imageKeepSettings(const QString &imagePath, QString *kept) const
{
    // No FAT filesystem on the image, or none with the file: nothing to keep.
    if (!m_tools->run(mtools(QStringLiteral("mdir"), imagePath, { QStringLiteral("::") }), false).isEmpty()
        || !m_tools->run(mtools(QStringLiteral("mdir"), imagePath, { kImageSettingsFile }), false).isEmpty())
        return {};
    const QString dir = makeKeepDir();
    if (dir.isEmpty())
        return QStringLiteral("no private folder for the settings file in %1").arg(m_keepFolder);
    *kept = QDir(dir).filePath(kSettingsFileName);
    const QVariantMap error = m_tools->run(
        mtools(QStringLiteral("mcopy"), imagePath, { QStringLiteral("-n"), kImageSettingsFile, *kept }),
        false);
    if (!error.isEmpty()) {
        removeKept(*kept);
        kept->clear();
        return QStringLiteral("the settings file could not be read from the image: ") + errorMessage(error);
    }
    return {};
}

QString TRVCardFormatter::formatImage(const QString &imagePath, const Status &status) const
{
    const QString image = QFileInfo(imagePath).absoluteFilePath();
    QString kept;
    const QString keepError = imageKeepSettings(image, &kept);
    if (!keepError.isEmpty())
        return keepError + QStringLiteral("; nothing was formatted");

    status(QStringLiteral("formatting..."));
    const QVariantMap error = m_tools->run(formatCommand(image, QFileInfo(image).size()), false);
    if (!error.isEmpty()) {
        const QString message = QStringLiteral("Error:") + errorMessage(error);
        return kept.isEmpty() ? message : message + QStringLiteral("\nsettings file kept at ") + kept;
    }
    status(QStringLiteral("Format completed!"));

    QString source = kept;
    if (source.isEmpty()) {
        const QString dir = makeKeepDir();
        source = dir.isEmpty() ? QString() : QDir(dir).filePath(kSettingsFileName);
        const QString key
            = source.isEmpty() ? QStringLiteral("msg.file_open_fail") : writeDefaultSettingFile(source);
        if (!key.isNull()) {
            removeKept(source);
            return trText(key.toUtf8().constData());
        }
    }
    const QVariantMap copyError = m_tools->run(
        mtools(QStringLiteral("mcopy"), image, { QStringLiteral("-o"), source, kImageSettingsFile }), false);
    if (!copyError.isEmpty()) {
        const QString message = QStringLiteral("config.bin copy fail: ") + errorMessage(copyError);
        return kept.isEmpty() ? message : message + QStringLiteral("\nsettings file kept at ") + kept;
    }
    removeKept(source);
    return {};
}

namespace {

QString failureReason(const TRVFormatRun &run)
{
    if (run.outcome == TRVFormatRun::Outcome::Refused)
        return run.message;
    if (run.readOnly)
        return trText("msg.write_protected_disk");
    if (run.error.value(kShellErrorNumberKey).toInt() == kPromptDismissed)
        return trText("msg.format_cancelled");
    return QStringLiteral("Error:") + errorMessage(run.error);
}

} // namespace

QString formatFailureText(const ZNUSBDiskEntity &volume, const TRVFormatRun &run)
{
    QString text = volume.displayString() + QLatin1Char('\n') + failureReason(run);
    // A card left half-written no longer holds its settings; the kept copy does.
    if (!run.keptSettings.isEmpty())
        text += QLatin1Char('\n') + trText("msg.settings_kept_at").arg(run.keptSettings);
    return text;
}
