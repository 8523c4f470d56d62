/*
 * Lists the volumes, or the one card volume, as tab-separated lines. Both commands refuse
 * arguments with 2, then query the volumes, and ask the volume service for a failure reason only
 * after that. Both build their lines with volumeLine, so the columns are the same.
 */
#include "ToolCommands.h"

#include "VolumeQueries.h"
#include "VolumeService.h"
#include "ZNUSBDiskEntity.h"

namespace {

// True (with a message) when the volume service gave no answer, so that an empty list is not
// mistaken for "no volumes".
bool serviceFailed()
{
    const QString why = volumeService().unavailableReason();
    if (why.isEmpty())
        return false;
    toolErr(QStringLiteral("cannot list the volumes: ") + why);
    return true;
}

// Each field is escaped before the join; escaping the joined line would treat the separators as
// content. The order of the fields is the output format, with the two flags as 1 or 0.
QString volumeLine(const ZNUSBDiskEntity &entity)
{
    const QStringList fields = {
        entity.displayString(),
        entity.deviceFilePath(),
        entity.mountedURL().toLocalFile(),
        entity.writable() ? QStringLiteral("1") : QStringLiteral("0"),
        entity.mediaWhole() ? QStringLiteral("1") : QStringLiteral("0"),
        QString::number(entity.volumeSize()),
        entity.key(),
    };
    QStringList escaped;
    for (const QString &field : fields)
        escaped.append(escapedField(field));
    return escaped.join(QLatin1Char('\t'));
}

} // namespace

int runVolumesCommand(const QStringList &args)
{
    const ToolArgs split = splitToolArgs(args);
    if (!split.options.isEmpty() || !split.operands.isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool volumes"));
        return 2;
    }
    const QList<ZNUSBDiskEntity> entities = usbDiskEntities();
    if (serviceFailed())
        return 1;
    for (const ZNUSBDiskEntity &entity : entities)
        toolOut(volumeLine(entity));
    return 0;
}

int runCardCommand(const QStringList &args)
{
    const ToolArgs split = splitToolArgs(args);
    if (!split.options.isEmpty() || !split.operands.isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool card"));
        return 2;
    }
    const std::optional<ZNUSBDiskEntity> card = findCardVolume();
    // The service is asked only when no card was found, so a failed query is not reported as "no
    // card".
    if (!card && serviceFailed())
        return 1;
    if (!card) {
        toolErr(QStringLiteral("no card"));
        return 1;
    }
    toolOut(volumeLine(*card));
    return 0;
}
