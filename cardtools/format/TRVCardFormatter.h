#pragma once

#include "TRVDiskTools.h"
#include "ZNUSBDiskEntity.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class VolumeService;

// Writes a fresh default settings record at path, for a card that had none. A null text on
// success, else the text key of the reason. The settings layer gives it; this layer never reads
// the record itself.
using TRVDefaultSettingsWriter = std::function<QString(const QString &path)>;

// How a format run ended.
struct TRVFormatRun
{
    enum class Outcome {
        Formatted, // the card was formatted and mounted again (the settings file is not back yet)
        Refused, // nothing was formatted: the card is not the chosen one any more, too small, busy,
                 // or its settings file could not be kept; `message` says which
        Failed, // the formatting command failed; `error` holds its record
        Unreadable, // nothing was formatted: the card's settings could not be read, and replacing
                    // them with the defaults was not allowed
    };
    Outcome outcome = Outcome::Failed;
    QVariantMap error; // record of the failed command (Failed)
    QString message; // why it was refused (Refused, Unreadable), localised
    QString keptSettings; // private copy of the card's settings file; empty when it had none
    bool readOnly = false; // the device is write-protected (Failed)
    // Held (Formatted) until the settings file is back, so that no other run formats the card
    // meanwhile.
    std::shared_ptr<TRVTargetLock> lock;
};

// What the card holds where its settings file belongs.
enum class TRVSettingsState {
    None, // no file system (a blank image) or none with the file: nothing to keep
    Readable, // the file, read whole
    Unreadable, // something is there that cannot be read: formatting would lose the settings
};

// Formats the camera's card: FAT32 named "TORVA", the card's settings file kept and put back.
// No widgets; the steps block and may run on any thread.
class TRVCardFormatter
{
public:
    using Status = std::function<void(const QString &line)>;

    TRVCardFormatter(const VolumeService &volumes, TRVDefaultSettingsWriter writeDefaults,
        std::shared_ptr<const TRVDiskTools> tools = std::make_shared<TRVDiskTools>());

    // Where kept settings files go, one private folder per run; the default is in the user's own
    // data folder, never in the shared temporary folder (the file holds the Wi-Fi passwords).
    void setKeepFolder(const QString &folder) { m_keepFolder = folder; }
    QString keepFolder() const { return m_keepFolder; }
    static QString defaultKeepFolder();

    // Why the volume cannot be formatted at all (too small for the camera's layout), localised;
    // empty when it can.
    QString sizeRefusal(const ZNUSBDiskEntity &volume) const;
    static QString tooSmallText(std::uint64_t minimum);

    // Holds the volume's device against other runs; the run takes it itself when not given one.
    TRVLockResult lockVolume(const ZNUSBDiskEntity &volume) const;
    TRVSettingsState volumeSettings(const ZNUSBDiskEntity &volume, QByteArray *data = nullptr) const;

    // Keeps the settings file, unmounts, checks that the device is still the chosen card, formats
    // and mounts again. Status lines: "unmount disk...", "formatting...", then "try mount..." and
    // "Format completed!" on success. Settings that cannot be read end the run before anything is
    // done unless replaceUnreadableSettings.
    TRVFormatRun formatVolume(const ZNUSBDiskEntity &volume, const Status &status,
        bool replaceUnreadableSettings = false, std::shared_ptr<TRVTargetLock> lock = {}) const;

    // The mounted USB volume on the device file, or none (the card did not come back).
    std::optional<ZNUSBDiskEntity> findVolumeByDevice(const QString &deviceFile) const;

    // Puts the kept file (or, with none, the writer's default settings record) at the root of the volume,
    // then removes the kept copy. Empty on success, else the reason, localised.
    QString restoreSettings(const ZNUSBDiskEntity &target, const QString &keptSettings) const;

    // Disk images: the image is held by a lock (TRVDiskTools::lockImage) from before the question
    // to the end; the settings file is read out and written back with mtools.
    TRVSettingsState imageSettings(const TRVTargetLock &image, QByteArray *data = nullptr) const;
    // Why the held image is not formatted (too small, or settings that cannot be read without
    // replaceUnreadableSettings); empty when it may be.
    QString imageRefusal(const TRVTargetLock &image, bool replaceUnreadableSettings) const;
    // Empty on success, else the reason.
    QString formatImage(
        const TRVTargetLock &image, const Status &status, bool replaceUnreadableSettings = false) const;
    // The same on a path: holds the image for the run.
    QString formatImage(const QString &imagePath, const Status &status) const;

    // The formatting command for a device of the given size.
    static QStringList formatCommand(const QString &deviceFile, std::uint64_t size);

    const TRVDiskTools &tools() const { return *m_tools; }

private:
    QString keepSettings(const QByteArray &data, QString *why) const;
    QString writeDefaults(const QString &path) const;
    QString makeKeepDir() const;
    void unmount(const ZNUSBDiskEntity &volume) const;
    bool isStillTheCard(const ZNUSBDiskEntity &volume) const;
    QString putImageSettings(
        const TRVTargetLock &image, const QString &source, const QByteArray &bytes) const;

    const VolumeService &m_volumes;
    TRVDefaultSettingsWriter m_writeDefaults;
    std::shared_ptr<const TRVDiskTools> m_tools;
    QString m_keepFolder;
};

// The text for a failed format run: write-protected, cancelled at the password prompt, or the
// command's own message.
QString formatFailureText(const ZNUSBDiskEntity &volume, const TRVFormatRun &run);

// The text for a target another run is formatting.
QString formatBusyText();
