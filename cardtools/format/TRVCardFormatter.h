#pragma once

#include "TRVDiskTools.h"
#include "ZNUSBDiskEntity.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class VolumeService;

// How a format run ended.
struct TRVFormatRun
{
    enum class Outcome {
        Formatted, // the card was formatted and mounted again (the settings file is not back yet)
        Refused, // nothing was formatted: the card is not the chosen one any more
        Failed, // the formatting command failed; `error` holds its record
    };
    Outcome outcome = Outcome::Failed;
    QVariantMap error; // record of the failed command (Failed)
    QString message; // why it was refused (Refused), localised
    QString keptSettings; // private copy of the card's settings file; empty when it had none
    bool readOnly = false; // the device is write-protected (Failed)
};

// Formats the camera's card: FAT32 named "TORVA", the card's settings file kept and put back.
// No widgets; the steps block and may run on any thread.
class TRVCardFormatter
{
public:
    using Status = std::function<void(const QString &line)>;

    explicit TRVCardFormatter(const VolumeService &volumes,
        std::shared_ptr<const TRVDiskTools> tools = std::make_shared<TRVDiskTools>());

    // Where kept settings files go, one private folder per run; the default is in the user's own
    // data folder, never in the shared temporary folder (the file holds the Wi-Fi passwords).
    void setKeepFolder(const QString &folder) { m_keepFolder = folder; }
    QString keepFolder() const { return m_keepFolder; }
    static QString defaultKeepFolder();

    // Keeps the settings file, unmounts, checks that the device is still the chosen card, formats
    // and mounts again. Status lines: "unmount disk...", "formatting...", then "try mount..." and
    // "Format completed!" on success.
    TRVFormatRun formatVolume(const ZNUSBDiskEntity &volume, const Status &status) const;

    // The mounted USB volume on the device file, or none (the card did not come back).
    std::optional<ZNUSBDiskEntity> findVolumeByDevice(const QString &deviceFile) const;

    // Puts the kept file (or, with none, a default settings record) at the root of the volume,
    // then removes the kept copy. Empty on success, else the reason, localised.
    QString restoreSettings(const ZNUSBDiskEntity &target, const QString &keptSettings) const;

    // The same for a disk image: the settings file is read out and written back with mtools.
    // Empty on success, else the reason.
    QString formatImage(const QString &imagePath, const Status &status) const;

    // The formatting command for a device of the given size.
    static QStringList formatCommand(const QString &deviceFile, std::uint64_t size);

    const TRVDiskTools &tools() const { return *m_tools; }

private:
    QString keepSettings(const QString &sourceFile) const;
    QString makeKeepDir() const;
    void unmount(const ZNUSBDiskEntity &volume) const;
    bool isStillTheCard(const ZNUSBDiskEntity &volume) const;
    QString imageKeepSettings(const QString &imagePath, QString *kept) const;

    const VolumeService &m_volumes;
    std::shared_ptr<const TRVDiskTools> m_tools;
    QString m_keepFolder;
};

// The text for a failed format run: write-protected, cancelled at the password prompt, or the
// command's own message.
QString formatFailureText(const ZNUSBDiskEntity &volume, const TRVFormatRun &run);
