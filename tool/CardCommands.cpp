#include "ToolCommands.h"

#include "ByteSize.h"
#include "VolumeQueries.h"
#include "ZNUSBDiskEntity.h"

namespace {

// Volume names come from the card: keep one volume on one line and the fields apart.
QString escapedField(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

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

int runByteSizeCommand(const QStringList &args)
{
    if (args.isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool bytesize N..."));
        return 2;
    }
    QStringList lines;
    for (const QString &arg : args) {
        bool ok = false;
        const qulonglong bytes = arg.toULongLong(&ok);
        if (!ok) {
            toolErr(QStringLiteral("not a byte count: ") + arg);
            return 2;
        }
        lines.append(byteSizeString(bytes));
    }
    for (const QString &line : std::as_const(lines))
        toolOut(line);
    return 0;
}

int runVolumesCommand(const QStringList &args)
{
    if (!args.isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool volumes"));
        return 2;
    }
    const QList<ZNUSBDiskEntity> entities = usbDiskEntities();
    for (const ZNUSBDiskEntity &entity : entities)
        toolOut(volumeLine(entity));
    return 0;
}

int runCardCommand(const QStringList &args)
{
    if (!args.isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool card"));
        return 2;
    }
    const std::optional<ZNUSBDiskEntity> card = findCardVolume();
    if (!card) {
        toolErr(QStringLiteral("no card"));
        return 1;
    }
    toolOut(volumeLine(*card));
    return 0;
}
