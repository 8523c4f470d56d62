/*
 * Stands in for a card reader: UDisks2 objects kept in a JSON file say what is plugged in, and an
 * image file holds the card's content. StandInCard::start() lays both out in a temporary folder,
 * serves the objects on a private bus and connects a client to it. ImageDiskTools then receives
 * the commands, runs mkfs.fat on the image, and plays unmounting and mounting by renaming the
 * mount folder and editing the objects, so the client sees the card come and go.
 */
#include "StandInCard.h"

#include "CardImage.h"
#include "ShellScript.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

const QString kPrefix = QStringLiteral("/org/freedesktop/UDisks2/");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kPartition = QStringLiteral("org.freedesktop.UDisks2.Partition");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

// JSON numbers are doubles, hence the type of size: 7948206080 does not fit 32 bits but is held
// exactly, as whole numbers up to 2^53 are.
QJsonObject volumeObject(const QString &device, const QString &drive, const QString &label,
    const QString &mount, double size, bool readOnly, bool partition)
{
    QJsonObject interfaces {
        { kBlock,
            QJsonObject { { QStringLiteral("Device"), device }, { QStringLiteral("Drive"), drive },
                { QStringLiteral("IdLabel"), label }, { QStringLiteral("Size"), size },
                { QStringLiteral("ReadOnly"), readOnly } } },
        { kFilesystem, QJsonObject { { QStringLiteral("MountPoints"), QJsonArray { mount } } } },
    };
    // A whole medium such as /dev/sdx has no partition interface; /dev/sdx1 has one.
    if (partition)
        interfaces.insert(kPartition, QJsonObject { { QStringLiteral("Number"), 1 } });
    return interfaces;
}

QJsonObject driveObject(const QString &model)
{
    return QJsonObject { { kDrive,
        QJsonObject { { QStringLiteral("ConnectionBus"), QStringLiteral("usb") },
            { QStringLiteral("Removable"), true }, { QStringLiteral("Model"), model } } } };
}

// Qt keeps connections by name and hands back the existing one for a name in use, so each start()
// takes a new number.
int s_connections = 0;

} // namespace

StandInCard::~StandInCard()
{
    m_client.reset();
    QDBusConnection::disconnectFromBus(m_connection);
    m_standIn.stop();
    m_bus.stop();
}

bool StandInCard::start(const Options &options)
{
    if (!m_tmp.isValid() || !m_bus.start())
        return false;
    m_fixture = QDir(m_tmp.path()).filePath(QStringLiteral("udisks2.json"));
    m_image = QDir(m_tmp.path()).filePath(QStringLiteral("card.img"));
    m_mountPath = QDir(m_tmp.path()).filePath(QStringLiteral("media/CARD"));
    m_otherMount = QDir(m_tmp.path()).filePath(QStringLiteral("media/STICK"));
    m_device = options.wholeMedia ? QStringLiteral("/dev/sdx") : QStringLiteral("/dev/sdx1");
    if (!cardimage::makeSparse(m_image, options.size) || !QDir().mkpath(m_mountPath)
        || !QDir().mkpath(m_otherMount))
        return false;
    if (options.withSettings)
        testsupport::touchFile(m_mountPath, QStringLiteral("config.bin"), cardimage::sampleSettings());

    const QString reader = kPrefix + QStringLiteral("drives/Reader");
    const QString stick = kPrefix + QStringLiteral("drives/Stick");
    // Beside the card sits a second volume on a drive of its own, a writable partition whatever
    // the options say.
    const QJsonObject objects {
        { reader, driveObject(QStringLiteral("Card Reader")) },
        { stick, driveObject(QStringLiteral("Stick")) },
        { kPrefix + QStringLiteral("block_devices/") + QFileInfo(m_device).fileName(),
            volumeObject(m_device, reader, QStringLiteral("NO NAME"), m_mountPath, double(options.size),
                options.readOnly, !options.wholeMedia) },
        { kPrefix + QStringLiteral("block_devices/sdy1"),
            volumeObject(QStringLiteral("/dev/sdy1"), stick, QStringLiteral("STICK"), m_otherMount, 1e9,
                false, true) },
    };
    writeFixture(QJsonObject { { QStringLiteral("objects"), objects } });
    if (!m_standIn.start(m_bus.address(), m_fixture))
        return false;
    m_connection = QStringLiteral("format-test-%1").arg(++s_connections);
    m_client = std::make_unique<UDisks2Client>(QDBusConnection::connectToBus(m_bus.address(), m_connection));
    return true;
}

QString StandInCard::keepFolder() const
{
    return QDir(m_tmp.path()).filePath(QStringLiteral("kept"));
}

QJsonObject StandInCard::fixture() const
{
    QFile file(m_fixture);
    // A file that is missing or not valid JSON gives an empty object.
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

void StandInCard::writeFixture(const QJsonObject &fixture) const
{
    // QSaveFile replaces the file in one step at commit(), so a query made meanwhile reads the old
    // objects or the new ones, never half of them.
    QSaveFile file(m_fixture);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(fixture).toJson());
        file.commit();
    }
}

void StandInCard::setMounted(const QString &device, bool mounted)
{
    QJsonObject all = fixture();
    QJsonObject objects = all.value(QStringLiteral("objects")).toObject();
    // Volumes are matched by their Device value, so an unknown device changes no object. Unmounted
    // means an empty MountPoints list; the file system interface itself stays.
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        QJsonObject interfaces = it.value().toObject();
        if (interfaces.value(kBlock).toObject().value(QStringLiteral("Device")).toString() != device)
            continue;
        interfaces.insert(kFilesystem,
            QJsonObject {
                { QStringLiteral("MountPoints"), mounted ? QJsonArray { m_mountPath } : QJsonArray {} } });
        *it = interfaces;
    }
    all.insert(QStringLiteral("objects"), objects);
    writeFixture(all);
}

void StandInCard::setLabel(const QString &label)
{
    QJsonObject all = fixture();
    QJsonObject objects = all.value(QStringLiteral("objects")).toObject();
    const QString path = kPrefix + QStringLiteral("block_devices/") + QFileInfo(m_device).fileName();
    QJsonObject interfaces = objects.value(path).toObject();
    QJsonObject block = interfaces.value(kBlock).toObject();
    // Qt's JSON values are copies, so the change has to be put back level by level: block,
    // interfaces, objects, then the whole. Leaving out one step would lose the new label.
    block.insert(QStringLiteral("IdLabel"), label);
    interfaces.insert(kBlock, block);
    objects.insert(path, interfaces);
    all.insert(QStringLiteral("objects"), objects);
    writeFixture(all);
}

TRVLockResult ImageDiskTools::lockDevice(const QString &deviceFile) const
{
    if (deviceFile != m_card.device())
        return TRVLockResult { nullptr, false, QStringLiteral("no such device") };
    return TRVDiskTools::lockImage(m_card.image());
}

// An empty map means success; a failure carries an error number and message. The arguments must
// hold at least the program's name.
QVariantMap ImageDiskTools::run(const QStringList &arguments, bool withAdministratorPrivileges) const
{
    // Programs by name: the formatter may give their full path.
    const QString program = QFileInfo(arguments.value(0)).fileName();
    // Both hooks run before the mutex is taken: it is not recursive, so a hook that calls
    // commands() would otherwise block for good.
    if (program == QLatin1String("mkfs.fat") && beforeFormat)
        beforeFormat();
    if (program == QLatin1String("udisksctl") && arguments.value(1) == QLatin1String("unmount")
        && beforeUnmount)
        beforeUnmount();
    // Held until the command ends, so commands run one at a time and commands() waits for a
    // running one.
    QMutexLocker lock(&m_mutex);
    QStringList shown = arguments;
    // A privileged "/usr/sbin/mkfs.fat -F 32 /dev/sdx1" is recorded as "admin mkfs.fat -F 32
    // /dev/sdx1".
    shown.first() = program;
    m_commands.append(
        (withAdministratorPrivileges ? QStringLiteral("admin ") : QString()) + shown.join(QLatin1Char(' ')));
    if (program == QLatin1String("udevadm"))
        return {};
    const QString offline = m_card.mountPath() + QStringLiteral(".offline");
    if (program == QLatin1String("udisksctl") && arguments.value(1) == QLatin1String("unmount")) {
        // The device is the fourth argument, as in "udisksctl unmount -b /dev/sdx1".
        m_card.setMounted(arguments.value(3), false);
        // Renaming takes the files out of sight but keeps them, so mounting an unformatted card
        // can bring them back.
        QDir().rename(m_card.mountPath(), offline);
        if (swappedOnUnmount) // same reader, another card: a new medium of another size
            cardimage::makeSparse(m_card.image(), QFileInfo(m_card.image()).size() / 2);
        return {};
    }
    if (program == QLatin1String("udisksctl") && arguments.value(1) == QLatin1String("mount")) {
        // Fails before anything is touched: the card stays unmounted in the objects and its folder
        // stays offline.
        if (!comesBack)
            return { { kShellErrorNumberKey, 1 },
                { kShellErrorMessageKey, QStringLiteral("no such device") } };
        // After a format the old files are dropped for an empty folder, and the label is read from
        // the image, where mkfs.fat wrote it.
        if (m_formatted) {
            QDir(offline).removeRecursively();
            QDir().mkpath(m_card.mountPath());
            m_card.setLabel(cardimage::label(m_card.image()));
        } else {
            QDir().rename(offline, m_card.mountPath());
        }
        // Comes last, so that the objects name the mount point once its folder is in place.
        m_card.setMounted(arguments.value(3), true);
        return {};
    }
    if (program == QLatin1String("mkfs.fat")) {
        // A dismissed prompt ends here, before mkfs.fat runs, so the image and m_formatted stay as
        // they were.
        if (promptStatus != 0)
            return { { kShellErrorNumberKey, promptStatus },
                { kShellErrorMessageKey, QStringLiteral("dismissed") } };
        QStringList toImage = arguments;
        // The device is expected as the last argument and is swapped for the image; the other
        // options reach mkfs.fat unchanged.
        toImage.last() = imageForFormat.isEmpty() ? m_card.image() : imageForFormat;
        const QVariantMap record = runShellScript(toImage, false);
        // Once a format has succeeded, a later failed one does not clear this.
        m_formatted = m_formatted || record.isEmpty();
        return record;
    }
    // Other programs really run, with their arguments as given and without privileges even when
    // these were asked for.
    return runShellScript(arguments, false);
}

std::optional<TRVDeviceIdentity> ImageDiskTools::deviceIdentity(const QString &deviceFile) const
{
    struct stat info = {};
    // The image's inode and size serve as the identity, so a card swapped for one of half the size
    // is told apart. The read-only flag comes from readOnlyDevice, independent of what the UDisks2
    // objects say.
    if (deviceFile != m_card.device() || ::stat(QFile::encodeName(m_card.image()).constData(), &info) != 0)
        return std::nullopt;
    return TRVDeviceIdentity { std::uint64_t(info.st_ino), std::uint64_t(info.st_size), readOnlyDevice };
}

QStringList ImageDiskTools::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}
