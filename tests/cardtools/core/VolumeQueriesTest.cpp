// The volume queries against a stand-in UDisks2 served on a private D-Bus bus, through the real client.
#include "VolumeQueries.h"
#include "PrivateBus.h"
#include "StandInProcess.h"
#include "TestSupport.h"
#include "UDisks2Client.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("/org/freedesktop/UDisks2/");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kPartition = QStringLiteral("org.freedesktop.UDisks2.Partition");
// Quotes, shell syntax, a newline and a tab in one label: the client has to return it unchanged,
// while the tool has to escape the tab and newline in its listing.
const QString kWeirdLabel = QStringLiteral("My \"Stick\" $(touch pwned); rm -rf ~ `id` 'x'\n\tend");

QString blockPath(const QString &name)
{
    return kPrefix + QStringLiteral("block_devices/") + name;
}

// The objects a stand-in serves, built the way UDisks2 lays them out.
class Objects
{
public:
    // Returns the object path, which volume takes as its drivePath. An empty model leaves the
    // property out altogether, as for a drive that reports none.
    QString drive(const QString &name, const QString &bus, bool removable, const QString &model = {})
    {
        QJsonObject drive { { QStringLiteral("ConnectionBus"), bus },
            { QStringLiteral("Removable"), removable }, { QStringLiteral("MediaRemovable"), false } };
        if (!model.isEmpty())
            drive.insert(QStringLiteral("Model"), model);
        const QString path = kPrefix + QStringLiteral("drives/") + name;
        m_raw[path] = QJsonObject { { kDrive, drive } };
        return path;
    }

    // Returns a reference into the map so that a test can then remove or mistype properties. It
    // stays usable while more volumes are added, but should not be kept once the Objects has been
    // copied.
    QJsonObject &volume(const QString &name, const QString &drivePath, const QString &label,
        const QString &mountPath, double size, bool readOnly, bool partition)
    {
        QJsonObject block { { QStringLiteral("Device"), QStringLiteral("/dev/") + name },
            { QStringLiteral("Drive"), drivePath }, { QStringLiteral("IdLabel"), label },
            { QStringLiteral("Size"), size }, { QStringLiteral("ReadOnly"), readOnly } };
        QJsonArray mounts;
        // An unmounted volume has an empty MountPoints list, which is not the same as a missing
        // property.
        if (!mountPath.isEmpty())
            mounts.append(mountPath);
        QJsonObject interfaces { { kBlock, block },
            { kFilesystem, QJsonObject { { QStringLiteral("MountPoints"), mounts } } } };
        // The Partition interface is what tells a partition from a whole medium: sdc is built
        // without it and is expected to report mediaWhole.
        if (partition)
            interfaces.insert(kPartition, QJsonObject { { QStringLiteral("Number"), 1 } });
        m_raw[blockPath(name)] = interfaces;
        return m_raw[blockPath(name)];
    }

    // Direct access for missing and mistyped properties.
    QJsonObject &raw(const QString &path) { return m_raw[path]; }

    bool write(const QString &file) const
    {
        QJsonObject all;
        for (auto it = m_raw.cbegin(); it != m_raw.cend(); ++it)
            all.insert(it.key(), it.value());
        QSaveFile out(file);
        return out.open(QIODevice::WriteOnly)
            && out.write(QJsonDocument(QJsonObject { { QStringLiteral("objects"), all } }).toJson()) > 0
            && out.commit();
    }

private:
    QMap<QString, QJsonObject> m_raw;
};

// An undefined value removes the property. Otherwise it is added or replaced, and the interface is
// created if it was not there. The properties are a copy, so they have to be inserted again at the
// end.
void setProperty(
    QJsonObject &interfaces, const QString &interface, const QString &name, const QJsonValue &value)
{
    QJsonObject properties = interfaces.value(interface).toObject();
    if (value.isUndefined())
        properties.remove(name);
    else
        properties.insert(name, value);
    interfaces.insert(interface, properties);
}

QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    return paths;
}

// Reduces entities to their keys, which in these tests are D-Bus object paths, so that a whole
// list can be compared in one go, order included.
QStringList keys(const QList<ZNUSBDiskEntity> &entities)
{
    QStringList list;
    for (const ZNUSBDiskEntity &entity : entities)
        list.append(entity.key());
    return list;
}

class VolumeQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(m_bus.start()) << "dbus-daemon did not start";
        m_fixture = QDir(m_tmp.path()).filePath(QStringLiteral("udisks2.json"));
        // QtDBus keeps connections by name and would hand back an existing one for a name in use,
        // so the counter gives each test a new name.
        m_connectionName = QStringLiteral("volume-test-%1").arg(++s_connections);
        m_client = std::make_unique<UDisks2Client>(
            QDBusConnection::connectToBus(m_bus.address(), m_connectionName));
    }

    void TearDown() override
    {
        m_client.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_standIn.stop();
        m_bus.stop();
    }

    // A real folder standing for a mount point.
    QString mountPoint(const QString &name)
    {
        const QString path = QDir(m_tmp.path()).filePath(QStringLiteral("media/") + name);
        QDir().mkpath(path);
        return path;
    }

    void serve(const Objects &objects, int delayMs = 0)
    {
        ASSERT_TRUE(objects.write(m_fixture));
        ASSERT_TRUE(m_standIn.start(m_bus.address(), m_fixture, delayMs)) << "stand-in did not start";
    }

    // A desk with a card reader holding a read-only "TORVA" card, a second reader with the writable
    // card, a USB stick with an awkward name, an internal disk, an SD slot, a USB volume without a
    // device file, an unmounted USB filesystem and a loop device.
    Objects desk()
    {
        Objects o;
        const QString reader = o.drive(
            QStringLiteral("Reader"), QStringLiteral("usb"), true, QStringLiteral("Generic Card Reader"));
        const QString reader2 = o.drive(QStringLiteral("Reader2"), QStringLiteral("usb"), false);
        // Removable media alone also makes a removable volume.
        setProperty(o.raw(reader2), kDrive, QStringLiteral("MediaRemovable"), true);
        const QString stick
            = o.drive(QStringLiteral("Stick"), QStringLiteral("usb"), true, QStringLiteral("Flash Stick"));
        const QString internal
            = o.drive(QStringLiteral("Internal"), QString(), false, QStringLiteral("Internal SSD"));
        const QString slot = o.drive(QStringLiteral("Slot"), QStringLiteral("sdio"), true);
        const QString odd = o.drive(QStringLiteral("Odd"), QStringLiteral("usb"), true);

        const QString internalMount = mountPoint(QStringLiteral("internal"));
        // The internal disk has the right label, is writable and holds both settings files, so
        // nothing but its drive keeps it out of the results.
        testsupport::touchFile(internalMount, QStringLiteral("config.bin"));
        testsupport::touchFile(internalMount, QStringLiteral("timeset.cfg"));
        o.volume(QStringLiteral("sda1"), internal, QStringLiteral("TORVA"), internalMount, 5e11, false, true);

        m_readOnlyMount = mountPoint(QStringLiteral("ro"));
        // Holds the settings file and comes before the writable card in path order, so a search
        // that took the first name match would stop here.
        testsupport::touchFile(m_readOnlyMount, QStringLiteral("config.bin"));
        o.volume(QStringLiteral("sdb1"), reader, QStringLiteral("TORVA"), m_readOnlyMount, 7948206080.0, true,
            true);

        m_cardMount = mountPoint(QStringLiteral("TORVA"));
        testsupport::touchFile(m_cardMount, QStringLiteral("config.bin"));
        o.volume(QStringLiteral("sdc"), reader2, QStringLiteral("TORVA"), m_cardMount, 15931539456.0, false,
            false);

        m_stickMount = mountPoint(QStringLiteral("stick with blanks; $(x)"));
        // This is the only USB volume with timeset.cfg, which makes it the expected answer when
        // that file is searched for.
        testsupport::touchFile(m_stickMount, QStringLiteral("timeset.cfg"));
        o.volume(QStringLiteral("sdd1"), stick, kWeirdLabel, m_stickMount, 1536, false, true);
        o.volume(QStringLiteral("sdd2"), stick, QStringLiteral("UNMOUNTED"), QString(), 1024, false, true);

        m_noDeviceMount = mountPoint(QStringLiteral("nodev"));
        // Without Device the volume still appears among the mounted URLs, but no entity can be
        // made from it.
        QJsonObject &noDevice = o.volume(
            QStringLiteral("sde1"), odd, QStringLiteral("NODEV"), m_noDeviceMount, 2048, false, true);
        setProperty(noDevice, kBlock, QStringLiteral("Device"), QJsonValue(QJsonValue::Undefined));

        m_slotMount = mountPoint(QStringLiteral("sd"));
        // Named "TORVA" and writable but without a settings file, and first in path order. The
        // card search has to pass over it to reach sdc.
        o.volume(QStringLiteral("mmcblk0p1"), slot, QStringLiteral("TORVA"), m_slotMount, 4096, false, true);
        // A Drive of "/" is how UDisks2 says that a block device has no drive, so there is no bus
        // to judge it by.
        o.volume(QStringLiteral("loop0"), QStringLiteral("/"), QStringLiteral("TORVA"),
            mountPoint(QStringLiteral("loop")), 4096, false, false);
        return o;
    }

    static inline int s_connections = 0;
    QTemporaryDir m_tmp;
    PrivateBus m_bus;
    StandInProcess m_standIn;
    QString m_fixture;
    QString m_connectionName;
    std::unique_ptr<UDisks2Client> m_client;
    // Filled in by desk, and empty in tests that do not call it.
    QString m_readOnlyMount, m_cardMount, m_stickMount, m_noDeviceMount, m_slotMount;
};

TEST_F(VolumeQueriesTest, DescribesTheUsbVolumesAndNothingElse)
{
    serve(desk());

    // The expected order is that of the object paths: mmcblk0p1, sdb1, sdc, sdd1, sde1. sdd2 is
    // missing because it is not mounted.
    EXPECT_EQ(localPaths(removableVolumeURLs(*m_client)),
        QStringList({ m_slotMount, m_readOnlyMount, m_cardMount, m_stickMount, m_noDeviceMount }));
    // The built-in SD slot counts like a USB card reader.
    EXPECT_EQ(localPaths(usbVolumeURLs(*m_client)),
        QStringList({ m_slotMount, m_readOnlyMount, m_cardMount, m_stickMount, m_noDeviceMount }));

    const QList<ZNUSBDiskEntity> entities = usbDiskEntities(*m_client);
    // One fewer than the URLs, because sde1 has no device file. The assertion is fatal since the
    // lines below index into the list.
    ASSERT_EQ(keys(entities),
        QStringList({ blockPath(QStringLiteral("mmcblk0p1")), blockPath(QStringLiteral("sdb1")),
            blockPath(QStringLiteral("sdc")), blockPath(QStringLiteral("sdd1")) }));
    const ZNUSBDiskEntity &slot = entities.at(0);
    EXPECT_EQ(slot.deviceFilePath(), QStringLiteral("/dev/mmcblk0p1"));
    EXPECT_EQ(slot.mountedURL(), QUrl::fromLocalFile(m_slotMount));
    const ZNUSBDiskEntity &readOnly = entities.at(1);
    EXPECT_EQ(readOnly.volumeName(), QStringLiteral("TORVA"));
    EXPECT_EQ(readOnly.mountedURL(), QUrl::fromLocalFile(m_readOnlyMount));
    EXPECT_EQ(readOnly.deviceFilePath(), QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(readOnly.deviceModel(), QStringLiteral("Generic Card Reader"));
    // 7948206080 divided by 2^30 is about 7.40, which gives the "7.4 GB" in the display string
    // below.
    EXPECT_EQ(readOnly.volumeSize(), 7948206080u);
    EXPECT_FALSE(readOnly.writable());
    EXPECT_FALSE(readOnly.mediaWhole());
    EXPECT_EQ(readOnly.displayString(), QStringLiteral("[7.4 GB] TORVA <Generic Card Reader>"));

    // The awkward name arrives exactly as the service sent it.
    const ZNUSBDiskEntity &card = entities.at(2);
    EXPECT_EQ(card.deviceFilePath(), QStringLiteral("/dev/sdc"));
    EXPECT_TRUE(card.writable());
    EXPECT_TRUE(card.mediaWhole());
    // The second reader has no model, so the part in angle brackets is missing while the blank
    // after the name stays.
    EXPECT_EQ(card.displayString(), QStringLiteral("[15 GB] TORVA "));

    const ZNUSBDiskEntity &stick = entities.at(3);
    EXPECT_EQ(stick.volumeName(), kWeirdLabel);
    EXPECT_EQ(stick.mountedURL().toLocalFile(), m_stickMount);
    EXPECT_TRUE(stick.writable());
    EXPECT_EQ(
        stick.displayString(), QStringLiteral("[1.5 kB] ") + kWeirdLabel + QStringLiteral(" <Flash Stick>"));
}

TEST_F(VolumeQueriesTest, CardSearchOverTheBus)
{
    Objects o = desk();
    serve(o);
    // The read-only "TORVA" comes first, but the writable one with its settings file wins; the internal
    // disk called "TORVA" never counts.
    std::optional<ZNUSBDiskEntity> card = findCardVolume(*m_client);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->key(), blockPath(QStringLiteral("sdc")));

    // Only a read-only "Other" and a writable "torva": the case matters, so pass 4 picks the writable one.
    Objects lone;
    const QString stick = lone.drive(QStringLiteral("Stick"), QStringLiteral("usb"), true);
    lone.volume(QStringLiteral("sdb1"), stick, QStringLiteral("Other"), mountPoint(QStringLiteral("other")),
        1024, true, true);
    lone.volume(QStringLiteral("sdc1"), stick, QStringLiteral("torva"), mountPoint(QStringLiteral("lower")),
        1024, false, true);
    ASSERT_TRUE(lone.write(m_fixture));
    card = findCardVolume(*m_client);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->volumeName(), QStringLiteral("torva"));

    ASSERT_TRUE(Objects().write(m_fixture));
    EXPECT_FALSE(findCardVolume(*m_client));
}

// Both sdb1 and sdc hold config.bin, and the first in path order wins even though it is read-only.
// The result is the URL of the mount point, not of the file, and it is empty when no volume has
// the file.
TEST_F(VolumeQueriesTest, FindsTheFirstUsbVolumeHoldingAFile)
{
    serve(desk());
    // The internal disk holds it too, but only USB volumes are searched.
    EXPECT_EQ(findUSBVolumeContainingFile(QStringLiteral("timeset.cfg"), *m_client),
        QUrl::fromLocalFile(m_stickMount));
    EXPECT_EQ(findUSBVolumeContainingFile(QStringLiteral("config.bin"), *m_client),
        QUrl::fromLocalFile(m_readOnlyMount));
    EXPECT_TRUE(findUSBVolumeContainingFile(QStringLiteral("missing.cfg"), *m_client).isEmpty());
}

// Builds eight block objects, sda1 to sdh1, each lacking or mistyping something different. The
// first two still count as mounted USB volumes, and only sda1 has the device file needed for an
// entity.
TEST_F(VolumeQueriesTest, LeavesOutWhatCannotBeDescribed)
{
    Objects o;
    const QString usb = o.drive(QStringLiteral("Usb"), QStringLiteral("usb"), true);
    const QString good = mountPoint(QStringLiteral("good"));
    const QString mistyped = mountPoint(QStringLiteral("mistyped"));

    // Everything optional missing: no model, no size, no label.
    QJsonObject &bare = o.volume(QStringLiteral("sda1"), usb, QString(), good, 0, false, true);
    setProperty(bare, kBlock, QStringLiteral("Size"), QJsonValue(QJsonValue::Undefined));
    setProperty(bare, kBlock, QStringLiteral("IdLabel"), QJsonValue(QJsonValue::Undefined));

    // Properties of the wrong type count as missing; a missing ReadOnly is not taken as writable.
    QJsonObject &wrong = o.volume(QStringLiteral("sdb1"), usb, QString(), mistyped, 0, false, true);
    setProperty(wrong, kBlock, QStringLiteral("Size"), QStringLiteral("big"));
    setProperty(wrong, kBlock, QStringLiteral("IdLabel"), 42);
    setProperty(wrong, kBlock, QStringLiteral("Device"), 5);
    setProperty(wrong, kBlock, QStringLiteral("ReadOnly"), QJsonValue(QJsonValue::Undefined));

    QJsonObject &notAList
        = o.volume(QStringLiteral("sdc1"), usb, QStringLiteral("X"), QString(), 1, false, true);
    // A plain string where the list of mount points belongs. The folder is real, so the type is
    // the only thing wrong with it.
    setProperty(notAList, kFilesystem, QStringLiteral("MountPoints"), mountPoint(QStringLiteral("x")));
    QJsonObject &noDrive = o.volume(
        QStringLiteral("sdd1"), usb, QStringLiteral("X"), mountPoint(QStringLiteral("d")), 1, false, true);
    setProperty(noDrive, kBlock, QStringLiteral("Drive"), QJsonValue(QJsonValue::Undefined));
    // The drive path is well formed, but no object is served under it.
    o.volume(QStringLiteral("sde1"), kPrefix + QStringLiteral("drives/Gone"), QStringLiteral("X"),
        mountPoint(QStringLiteral("e")), 1, false, true);
    // A mounted filesystem without a Block interface, and so without any link to a drive.
    o.raw(blockPath(QStringLiteral("sdf1"))) = QJsonObject { { kFilesystem,
        QJsonObject { { QStringLiteral("MountPoints"), QJsonArray { mountPoint(QStringLiteral("f")) } } } } };
    const QString oddDrive = o.drive(QStringLiteral("Odd"), QStringLiteral("usb"), false);
    // MediaRemovable is false on this drive, so a string taken for true here would be enough to
    // let the volume in.
    setProperty(o.raw(oddDrive), kDrive, QStringLiteral("Removable"), QStringLiteral("yes"));
    o.volume(QStringLiteral("sdg1"), oddDrive, QStringLiteral("X"), mountPoint(QStringLiteral("g")), 1, false,
        true);
    // An object with no interfaces at all.
    o.raw(blockPath(QStringLiteral("sdh1"))) = QJsonObject();
    serve(o);

    EXPECT_EQ(localPaths(usbVolumeURLs(*m_client)), QStringList({ good, mistyped }));
    const QList<ZNUSBDiskEntity> entities = usbDiskEntities(*m_client);
    ASSERT_EQ(entities.size(), 1);
    EXPECT_EQ(entities.first().volumeSize(), 0u);
    // The first blank follows the size and the second follows the empty name. The missing size
    // reads as 0.
    EXPECT_EQ(entities.first().displayString(), QStringLiteral("[0 B]  "));
}

TEST_F(VolumeQueriesTest, RenamesAVolumeThroughTheService)
{
    serve(desk());
    QString error;
    EXPECT_TRUE(m_client->setVolumeLabel(blockPath(QStringLiteral("sdd1")), QStringLiteral("TORVA"), &error))
        << qPrintable(error);
    EXPECT_EQ(usbDiskEntities(*m_client).at(3).volumeName(), QStringLiteral("TORVA"));
    // A drive object has no Filesystem interface, so the service answers with an error, whose text
    // has to reach the caller.
    EXPECT_FALSE(
        m_client->setVolumeLabel(kPrefix + QStringLiteral("drives/Stick"), QStringLiteral("X"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Global because a Qt message handler is a plain function pointer and cannot capture anything.
QStringList g_torvaWarnings;

// Keeps the messages of the "torva" category and drops the rest, so warnings from Qt itself do not
// disturb the count.
void collectWarnings(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("torva"))
        g_torvaWarnings.append(message);
}

// serve is not called, so the bus runs but nobody owns the UDisks2 name. Four queries on the first
// client and two on the second must leave two warnings, one for each client.
TEST_F(VolumeQueriesTest, WithoutTheServiceEveryQueryIsEmptyAndSaysWhyOnce)
{
    g_torvaWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    EXPECT_TRUE(removableVolumeURLs(*m_client).isEmpty());
    EXPECT_TRUE(usbDiskEntities(*m_client).isEmpty());
    EXPECT_FALSE(findCardVolume(*m_client));
    EXPECT_TRUE(findUSBVolumeContainingFile(QStringLiteral("timeset.cfg"), *m_client).isEmpty());

    // No bus at all.
    const UDisks2Client nowhere(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + QDir(m_tmp.path()).filePath(QStringLiteral("none")),
        QStringLiteral("nowhere")));
    EXPECT_TRUE(usbVolumeURLs(nowhere).isEmpty());
    EXPECT_TRUE(usbVolumeURLs(nowhere).isEmpty());
    // Put back before the fatal assertion below, which would otherwise leave the collecting
    // handler installed for later tests.
    qInstallMessageHandler(previous);
    // TearDown knows only the fixture's own connection, so this one has to be dropped by name
    // here.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));

    ASSERT_EQ(g_torvaWarnings.size(), 2) << qPrintable(g_torvaWarnings.join(QLatin1Char('\n')));
    EXPECT_TRUE(g_torvaWarnings.at(0).contains(QStringLiteral("ServiceUnknown")));
    EXPECT_TRUE(g_torvaWarnings.at(1).contains(QStringLiteral("no D-Bus system bus")));
}

TEST_F(VolumeQueriesTest, BusVanishingMidQueryGivesNothing)
{
    serve(desk(), 600000); // the reply would take ten minutes
    // The query blocks its thread, so it runs on another one while this thread stops the bus.
    QFuture<QList<MountedVolume>> pending = QtConcurrent::run([this] { return m_client->mountedVolumes(); });
    // Makes sure the call is really pending. Stopping the bus earlier would test a failed
    // connection instead of a lost reply.
    ASSERT_TRUE(m_standIn.waitForQuery());
    m_bus.stop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return pending.isFinished(); }, 20000));
    EXPECT_TRUE(pending.result().isEmpty());
    EXPECT_TRUE(usbDiskEntities(*m_client).isEmpty());
}

TEST_F(VolumeQueriesTest, ToolListsVolumesAndTheCard)
{
    serve(desk());
    // The tool is a process of its own and learns of the private bus through the environment, so
    // this has to be set before it starts.
    qputenv("TORVA_UDISKS_BUS_ADDRESS", m_bus.address().toUtf8());
    QString out, err;
    const int volumesStatus
        = testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("volumes") }, &out, &err);
    EXPECT_EQ(volumesStatus, 0) << qPrintable(err);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The seven tab-separated fields are the display string, device file, mount point, two flags
    // that are both 1 for this card, the size in bytes and the object path.
    const QString cardLine = QStringList(
        { QStringLiteral("[15 GB] TORVA "), QStringLiteral("/dev/sdc"), m_cardMount, QStringLiteral("1"),
            QStringLiteral("1"), QStringLiteral("15931539456"), blockPath(QStringLiteral("sdc")) })
                                 .join(QLatin1Char('\t'));
    ASSERT_EQ(lines.size(), 4) << qPrintable(out);
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("/dev/mmcblk0p1"))) << qPrintable(lines.at(0));
    EXPECT_EQ(lines.at(2), cardLine);
    // The stick's name keeps its line and its field: tab and newline are escaped.
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral(
        "[1.5 kB] My \"Stick\" $(touch pwned); rm -rf ~ `id` 'x'\\n\\tend <Flash Stick>\t/dev/sdd1\t")))
        << qPrintable(lines.at(3));
    // Seven fields need exactly six tabs, so a raw tab from the label would raise the count.
    EXPECT_EQ(lines.at(3).split(QLatin1Char('\t')).size(), 7);

    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("card") }, &out, &err), 0);
    EXPECT_EQ(out, cardLine + QLatin1Char('\n'));

    ASSERT_TRUE(Objects().write(m_fixture));
    // No card is an ordinary outcome with its own status, 1, and its message goes to standard
    // error so that output stays empty.
    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("card") }, &out, &err), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.contains(QStringLiteral("no card")));
    // The variable belongs to the whole test process and would otherwise reach the tests that run
    // after this one.
    qunsetenv("TORVA_UDISKS_BUS_ADDRESS");
}

// The passes of the card search, over records whose mount points are real folders.
TEST(CardSearch, PassesInOrder)
{
    QTemporaryDir tmp;
    // The folder is named after the three arguments, so the full card gets "TORVA11" and the bare
    // one "TORVA10". That path also serves as the key, which lets the cases tell records with
    // equal names apart.
    const auto entity = [&](const QString &name, bool writable, bool settings) {
        const QString mount
            = QDir(tmp.path()).filePath(name + QString::number(writable) + QString::number(settings));
        QDir().mkpath(mount);
        if (settings)
            testsupport::touchFile(mount, QStringLiteral("config.bin"));
        return ZNUSBDiskEntity(
            name, QUrl::fromLocalFile(mount), QStringLiteral("/dev/x"), QString(), 1, writable, false, mount);
    };
    const ZNUSBDiskEntity other = entity(QStringLiteral("OTHER"), false, true);
    const ZNUSBDiskEntity otherWritable = entity(QStringLiteral("OTHER"), true, true);
    const ZNUSBDiskEntity lower = entity(QStringLiteral("torva"), true, true);
    const ZNUSBDiskEntity readOnly = entity(QStringLiteral("TORVA"), false, true);
    const ZNUSBDiskEntity bare = entity(QStringLiteral("TORVA"), true, false);
    const ZNUSBDiskEntity card = entity(QStringLiteral("TORVA"), true, true);

    struct Case
    {
        const char *what;
        QList<ZNUSBDiskEntity> list;
        std::optional<ZNUSBDiskEntity> expected;
    };
    // In the first case each earlier entry lacks one thing: readOnly cannot be written, bare has
    // no settings file and otherWritable has another name. In the third, lower is writable but its
    // name differs in case, so the read-only "TORVA" still goes ahead of it.
    const Case cases[] = {
        { "pass 1 beats earlier entries", { readOnly, bare, otherWritable, card }, card },
        { "pass 2: named and writable", { readOnly, lower, bare }, bare },
        { "pass 3: named", { other, lower, readOnly }, readOnly },
        { "pass 4: writable, case matters", { other, lower }, lower },
        { "pass 5: the first", { other, entity(QStringLiteral("B"), false, false) }, other },
        { "empty", {}, std::nullopt },
    };
    for (const Case &c : cases) {
        const std::optional<ZNUSBDiskEntity> found = findCardVolumeIn(c.list);
        // Compares presence first and fatally, because the key of a missing record must not be
        // read.
        ASSERT_EQ(bool(found), bool(c.expected)) << c.what;
        if (found) {
            EXPECT_EQ(found->key(), c.expected->key()) << c.what;
        }
    }
}

} // namespace

namespace {

// A bus that takes connections and then says nothing, or only lets the client in and then says
// nothing more.
class SilentBus
{
public:
    // Listening is enough for the silent form: the kernel completes connections into the backlog,
    // so a client connects and then hears nothing. With letsIn a thread accepts them and answers
    // the first message.
    explicit SilentBus(bool letsIn)
        : m_path(m_dir.filePath(QStringLiteral("bus")))
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed so that the copied path is followed by a zero byte. The path has to fit into
        // sun_path with room for that byte.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        m_listening = ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_fd, 8) == 0;
        if (m_listening && letsIn)
            m_thread = std::thread([this] { letIn(); });
    }
    ~SilentBus()
    {
        ::shutdown(m_fd, SHUT_RDWR); // ends the accept of letIn
        // The thread appends to m_clients without a lock, so it must have ended before the list is
        // walked below.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
        for (int client : m_clients)
            ::close(client);
    }
    bool listening() const { return m_listening; }
    QString address() const { return QStringLiteral("unix:path=") + m_path; }

private:
    void letIn()
    {
        for (;;) {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            // Kept open until destruction, because a closed socket would tell the client that the
            // bus is gone, and the test needs silence.
            m_clients.push_back(client);
            char buffer[256];
            // One read takes the start of the client's authentication, and the "OK" line with 32
            // hex digits accepts it. Whatever the client sends next stays unread, so its first
            // real call gets no answer.
            if (::read(client, buffer, sizeof buffer) > 0) {
                const char ok[] = "OK 0123456789abcdef0123456789abcdef\r\n";
                (void)!::write(client, ok, sizeof ok - 1);
            }
        }
    }

    // Declared before m_path, whose initializer asks it for a file name.
    QTemporaryDir m_dir;
    QString m_path;
    int m_fd = -1;
    bool m_listening = false;
    std::vector<int> m_clients;
    std::thread m_thread;
};

// Sets the bus address for the length of a scope, so the variable is removed even when a fatal
// assertion leaves the test early. It does not bring back an earlier value.
class BusAddress
{
public:
    explicit BusAddress(const QString &address) { qputenv("TORVA_UDISKS_BUS_ADDRESS", address.toUtf8()); }
    ~BusAddress() { qunsetenv("TORVA_UDISKS_BUS_ADDRESS"); }
};

} // namespace

// Both commands have to end by themselves with status 1 and a message, although the bus accepts
// the connection and never says a word.
TEST(SilentBus, ToolGivesUpWithAMessage)
{
    const SilentBus bus(false);
    ASSERT_TRUE(bus.listening());
    const BusAddress address(bus.address());
    for (const char *command : { "volumes", "card" }) {
        QString out, err;
        EXPECT_EQ(
            testsupport::runProgram(testsupport::toolPath(), { QLatin1String(command) }, &out, &err, 30000),
            1)
            << command;
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(err.contains(QLatin1String("did not answer"))) << qPrintable(err);
    }
}

TEST(SilentBus, QueriesEndAndSayWhy)
{
    // The first round goes silent before authentication and the second after it, so the wait has
    // to be limited at both stages.
    for (const bool letsIn : { false, true }) {
        SCOPED_TRACE(letsIn ? "lets the client in, then is silent" : "silent from the start");
        const SilentBus bus(letsIn);
        ASSERT_TRUE(bus.listening());
        const BusAddress address(bus.address());
        // Connecting and querying both block, so they run on another thread while this one limits
        // the wait.
        QFuture<QString> query = QtConcurrent::run([] {
            QString failure;
            const UDisks2Client client(UDisks2Client::defaultBus(&failure), 2000, failure);
            // Should the query return entities, the result is an empty string, and the check for
            // "did not answer" fails.
            return usbDiskEntities(client).isEmpty() ? client.unavailableReason() : QString();
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return query.isFinished(); }, 30000));
        EXPECT_TRUE(query.result().contains(QLatin1String("did not answer"))) << qPrintable(query.result());
    }
}
