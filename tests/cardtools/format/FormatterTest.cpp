// The formatter against real mkfs.fat on sparse images, and through the UDisks2 stand-in.
#include "CardImage.h"
#include "ClusterSize.h"
#include "StandInCard.h"
#include "TRVCardFormatter.h"
#include "TRVTexts.h"
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "VolumeQueries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

#include <sys/stat.h>

namespace {

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

// Reads two bytes with the low one first, so 00 02 gives 512. The casts to an unsigned byte matter
// where char is signed: a byte from 0x80 up would otherwise become negative and spoil the upper
// half.
std::uint16_t le16(const QByteArray &b, int at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// Whatever its name suggests, the function takes the size in bytes and returns sectors per
// cluster. The step from 32 to 128 lies at exactly 7 GiB, with that size itself on the larger
// side, and a size of 0 counts as small.
TEST(ClusterSize, BySizeOfTheCard)
{
    const struct
    {
        std::uint64_t size;
        long sectors;
    } cases[] = {
        { 0, 32 },
        { 3972844748, 32 }, // a 4 GB card, about 3.7 x 2^30
        { 7 * kGiB - 1, 32 },
        { 7 * kGiB, 128 },
        { 7948206080, 128 }, // an 8 GB card, about 7.4 x 2^30
        { 64 * kGiB, 128 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(clusterSizeByVolumeSizeInKB(c.size), c.sectors) << c.size;
    // Sectors per cluster times sector size: 32 x 512 = 16384, and with 4096-byte sectors 128 x
    // 4096 = 524288.
    EXPECT_EQ(allocationUnitBytes(32, 512), 16384u);
    EXPECT_EQ(allocationUnitBytes(128, 512), 65536u);
    EXPECT_EQ(allocationUnitBytes(128, 4096), 524288u);
}

TEST(DiskTools, OnlyBlockDevicesHaveAnIdentity)
{
    QTemporaryDir tmp;
    const QString file
        = testsupport::touchFile(tmp.path(), QStringLiteral("card.img"), QByteArray(4096, '\0'));
    const TRVDiskTools tools;
    // A regular file, a character device, a folder and a missing path. None has an identity, and
    // the sector size falls back to 512 for each instead of failing.
    for (const QString &path :
        { file, QStringLiteral("/dev/null"), tmp.path(), tmp.path() + QStringLiteral("/gone") }) {
        EXPECT_FALSE(tools.deviceIdentity(path)) << path.toStdString();
        EXPECT_EQ(tools.sectorSize(path), 512);
    }
}

// A device is held by one run at a time, whoever may open it.
TEST(DiskTools, OneHoldPerDevice)
{
    // Takes the first of these names that is a block device. stat() needs no right to open it, so
    // whether it can be locked shows later.
    QString device;
    for (const char *name : { "/dev/loop0", "/dev/sda", "/dev/vda", "/dev/nvme0n1", "/dev/xvda" }) {
        struct stat info = {};
        if (device.isEmpty() && ::stat(name, &info) == 0 && S_ISBLK(info.st_mode))
            device = QString::fromLatin1(name);
    }
    if (device.isEmpty())
        GTEST_SKIP() << "no block device here";
    const TRVDiskTools tools;
    TRVLockResult first = tools.lockDevice(device);
    ASSERT_TRUE(first.lock) << first.error.toStdString();
    // Tried while the first hold is still alive. The busy flag tells a held device apart from one
    // that cannot be locked for another reason.
    const TRVLockResult second = tools.lockDevice(device);
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.busy);
    // Giving up the lock object frees the device, so the next attempt succeeds. That third lock is
    // a temporary and is released at the end of its own statement.
    first.lock.reset();
    EXPECT_TRUE(tools.lockDevice(device).lock);
    EXPECT_FALSE(tools.lockDevice(QStringLiteral("/dev/null")).lock);
}

// A card image formatted by the tool's image path: the boot sector says what the camera needs,
// fsck finds nothing, and the settings file is the card's own or a default one.
TEST(FormatImage, BootSectorAndSettingsFile)
{
    // Sizes on both sides of the 7 GiB step, so both cluster sizes are written for real, with and
    // without a settings file to carry over.
    const struct
    {
        std::uint64_t size;
        int sectorsPerCluster;
        bool withSettings;
    } cases[] = {
        { 3972844748, 32, true },
        { 7 * kGiB, 128, false },
        { 7948206080, 128, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        QTemporaryDir tmp;
        const QString image = QDir(tmp.path()).filePath(QStringLiteral("card.img"));
        // Sparse, so an image of several gigabytes takes up little room on the test machine.
        ASSERT_TRUE(cardimage::makeSparse(image, c.size));
        if (c.withSettings) {
            // An earlier FAT with the card's file on it.
            ASSERT_EQ(testsupport::runProgram(
                          QStringLiteral("mkfs.fat"), { QStringLiteral("-F"), QStringLiteral("32"), image }),
                0);
            ASSERT_TRUE(cardimage::putFile(image, QStringLiteral("config.bin"), cardimage::sampleSettings()));
        }
        TRVCardFormatter formatter(volumeService(), cardimage::defaultSettingsWriter());
        // A folder inside the temporary one, so the check at the end sees just what this run left.
        formatter.setKeepFolder(QDir(tmp.path()).filePath(QStringLiteral("kept")));
        QStringList lines;
        // An empty string means success. An image is not mounted, so there are two lines and none
        // about unmounting or mounting.
        EXPECT_EQ(formatter.formatImage(image, [&](const QString &line) { lines.append(line); }), QString());
        EXPECT_EQ(
            lines, QStringList({ QStringLiteral("formatting..."), QStringLiteral("Format completed!") }));

        EXPECT_EQ(cardimage::fsckStatus(image), 0);
        // The offsets below are the fixed places of the FAT32 boot sector. The size is asserted
        // first because the reads that follow rely on it.
        const QByteArray boot = cardimage::bootSector(image);
        ASSERT_EQ(boot.size(), 512);
        EXPECT_EQ(le16(boot, 11), 512); // bytes per sector
        EXPECT_EQ(std::uint8_t(boot[13]), c.sectorsPerCluster); // sectors per cluster
        EXPECT_EQ(le16(boot, 14), 32); // reserved sectors, exactly
        EXPECT_EQ(std::uint8_t(boot[16]), 2); // FATs
        EXPECT_EQ(le16(boot, 50), 6); // backup boot sector
        // The label field is 11 bytes wide and padded with spaces, so TORVA is followed by six of
        // them.
        EXPECT_EQ(boot.mid(71, 11), QByteArray("TORVA      "));
        EXPECT_EQ(boot.mid(82, 8), QByteArray("FAT32   "));

        const QByteArray settings = cardimage::getFile(image, QStringLiteral("config.bin"));
        if (c.withSettings) {
            EXPECT_EQ(settings, cardimage::sampleSettings());
        } else {
            // Without a file on the card the default record is written, 500 bytes long. Its
            // beginning is compared with fixed bytes, while a carried-over file must match in
            // full.
            ASSERT_EQ(settings.size(), 500);
            EXPECT_EQ(settings.left(14), QByteArray::fromHex("26570000ffff0000515834313000"));
        }
        // Nothing of the card's settings stays behind on the computer.
        EXPECT_TRUE(
            QDir(formatter.keepFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A card without a settings file gets the record of the writer it was handed; a writer that fails
// stops the run before anything is erased, and says so.
TEST(FormatImage, TheDefaultRecordIsTheGivenWritersAndItsFailureStopsTheRun)
{
    // The sample bytes serve as the writer's record here, so the result shows that this writer was
    // used and not a built-in default.
    const QByteArray written = cardimage::sampleSettings();
    const struct
    {
        bool writerFails;
    } cases[] = { { false }, { true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writerFails);
        QTemporaryDir tmp;
        const QString image = QDir(tmp.path()).filePath(QStringLiteral("card.img"));
        ASSERT_TRUE(cardimage::makeSparse(image, 3972844748));
        QStringList asked;
        // The writer returns an empty string on success and otherwise the key of a message. The
        // formatter turns the key into text, as the comparison with trText() below shows.
        TRVCardFormatter formatter(volumeService(), [&](const QString &path) {
            asked.append(path);
            if (c.writerFails)
                return QStringLiteral("msg.file_open_fail");
            QFile file(path);
            // A short write counts as a failure too, not just a file that cannot be opened.
            return file.open(QIODevice::WriteOnly) && file.write(written) == written.size()
                ? QString()
                : QStringLiteral("msg.file_open_fail");
        });
        formatter.setKeepFolder(QDir(tmp.path()).filePath(QStringLiteral("kept")));
        const QString result = formatter.formatImage(image, [](const QString &) {});
        // Asked once in both cases, with no second try after a failure.
        EXPECT_EQ(asked.size(), 1);
        if (c.writerFails) {
            EXPECT_EQ(result, trText("msg.file_open_fail"));
            // A fresh sparse image reads as zeros, so a boot sector that is still all zeros means
            // mkfs.fat never wrote to it. The writer must therefore run before the format.
            EXPECT_EQ(cardimage::bootSector(image), QByteArray(512, '\0')) << "nothing erased";
        } else {
            EXPECT_EQ(result, QString());
            EXPECT_EQ(cardimage::getFile(image, QStringLiteral("config.bin")), written);
        }
        EXPECT_TRUE(
            QDir(formatter.keepFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

class FormatVolumeTest : public ::testing::Test
{
protected:
    void start(const StandInCard::Options &options)
    {
        m_formatter.reset();
        m_tools.reset();
        m_cardPtr = std::make_unique<StandInCard>();
        ASSERT_TRUE(m_cardPtr->start(options)) << "stand-in did not start";
        m_tools = std::make_shared<ImageDiskTools>(*m_cardPtr);
        m_formatter = std::make_unique<TRVCardFormatter>(
            m_cardPtr->volumes(), cardimage::defaultSettingsWriter(), m_tools);
        m_formatter->setKeepFolder(m_cardPtr->keepFolder());
    }

    // Reads the list anew at each call, so it reflects the current state. The card is the first
    // entry, and first() needs the list not to be empty.
    ZNUSBDiskEntity card() const { return usbDiskEntities(m_cardPtr->volumes()).first(); }

    // Clears the lines first, so m_lines holds those of the latest run made through this helper.
    TRVFormatRun format(const ZNUSBDiskEntity &volume)
    {
        m_lines.clear();
        return m_formatter->formatVolume(volume, [this](const QString &line) { m_lines.append(line); });
    }

    std::unique_ptr<StandInCard> m_cardPtr;
    std::shared_ptr<ImageDiskTools> m_tools;
    std::unique_ptr<TRVCardFormatter> m_formatter;
    QStringList m_lines;
};

TEST_F(FormatVolumeTest, FormatsTheCardAndKeepsItsSettingsPrivately)
{
    start({});
    const ZNUSBDiskEntity volume = card();
    const TRVFormatRun run = format(volume);
    ASSERT_EQ(run.outcome, TRVFormatRun::Outcome::Formatted);
    EXPECT_EQ(m_lines,
        QStringList({ QStringLiteral("unmount disk..."), QStringLiteral("formatting..."),
            QStringLiteral("try mount..."), QStringLiteral("Format completed!") }));
    // "admin" marks the command that runs with raised rights; the others run as the user. -s 128
    // follows from the card's size, and -a turns off the alignment of mkfs.fat, which could
    // otherwise move the reserved sectors away from the 32 given with -R. "udevadm settle" lets
    // the device events finish before the mount.
    EXPECT_EQ(m_tools->commands(),
        QStringList({ QStringLiteral("udisksctl unmount -b /dev/sdx1"),
            QStringLiteral("admin mkfs.fat -F 32 -n TORVA -f 2 -b 6 -R 32 -a -s 128 /dev/sdx1"),
            QStringLiteral("udevadm settle"), QStringLiteral("udisksctl mount -b /dev/sdx1") }));
    // The privileged program by its full path, as pkexec needs it.
    EXPECT_TRUE(
        TRVCardFormatter::formatCommand(QStringLiteral("/dev/sdx1"), 1).first().startsWith(QLatin1Char('/')));
    EXPECT_EQ(cardimage::fsckStatus(m_cardPtr->image()), 0);

    // The kept copy lies in a folder of the user's alone, outside the shared temporary folder.
    ASSERT_FALSE(run.keptSettings.isEmpty());
    EXPECT_TRUE(run.keptSettings.startsWith(m_cardPtr->keepFolder() + QLatin1Char('/')));
    EXPECT_FALSE(TRVCardFormatter::defaultKeepFolder().startsWith(QDir::tempPath()));
    struct stat info = {};
    // Looks at the folder holding the copy, not at the copy itself: 0700 keeps other users from
    // even listing it.
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(run.keptSettings).absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Looked up again by device path, because the format has changed the volume name and the old
    // entity is out of date.
    const std::optional<ZNUSBDiskEntity> back = m_formatter->findVolumeByDevice(volume.deviceFilePath());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->volumeName(), QStringLiteral("TORVA"));
    // Putting the settings back is a separate step after formatVolume(). An empty string means it
    // worked, and the kept copy is deleted then.
    EXPECT_EQ(m_formatter->restoreSettings(*back, run.keptSettings), QString());
    QFile restored(QDir(m_cardPtr->mountPath()).filePath(QStringLiteral("config.bin")));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), cardimage::sampleSettings());
    EXPECT_FALSE(QFileInfo::exists(run.keptSettings));
}

TEST_F(FormatVolumeTest, WholeMediaWithoutSettingsGetsTheDefaultRecord)
{
    // The third option puts the file system on the disk itself without a partition, so the
    // commands name /dev/sdx and not /dev/sdx1.
    start({ 3972844748, false, true, false });
    const TRVFormatRun run = format(card());
    ASSERT_EQ(run.outcome, TRVFormatRun::Outcome::Formatted);
    EXPECT_TRUE(run.keptSettings.isEmpty());
    // The second command, after the unmount. value() gives an empty string if there is none, so a
    // run that stopped early fails the comparison without a crash. -s 32 belongs to a card under 7
    // GiB.
    EXPECT_EQ(m_tools->commands().value(1),
        QStringLiteral("admin mkfs.fat -F 32 -n TORVA -f 2 -b 6 -R 32 -a -s 32 /dev/sdx"));
    const std::optional<ZNUSBDiskEntity> back = m_formatter->findVolumeByDevice(QStringLiteral("/dev/sdx"));
    ASSERT_TRUE(back);
    // An empty path tells restoreSettings() that nothing was kept, and it writes the default
    // record instead.
    EXPECT_EQ(m_formatter->restoreSettings(*back, run.keptSettings), QString());
    QFile written(QDir(m_cardPtr->mountPath()).filePath(QStringLiteral("config.bin")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes.size(), 500);
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("26570000ffff0000"));
}

TEST_F(FormatVolumeTest, ASwappedCardIsNotFormatted)
{
    start({});
    // The card is exchanged during the unmount, after it was chosen and checked. The formatter has
    // to compare it again right before erasing.
    m_tools->swappedOnUnmount = true;
    const ZNUSBDiskEntity volume = card();
    const TRVFormatRun run = format(volume);
    EXPECT_EQ(run.outcome, TRVFormatRun::Outcome::Refused);
    EXPECT_EQ(run.message, trText("msg.card_changed"));
    // The unmount may have run by then, so the list need not be empty; what must not appear in it
    // is mkfs.fat.
    for (const QString &command : m_tools->commands())
        EXPECT_FALSE(command.contains(QLatin1String("mkfs.fat"))) << command.toStdString();
    EXPECT_TRUE(
        QDir(m_cardPtr->keepFolder()).entryList(QStringList { QStringLiteral("*-*") }, QDir::Dirs).isEmpty());

    // A volume that has left the list since it was chosen: nothing runs at all.
    start({});
    // Built by hand with a device that is not in the list, while the mount folder is that of the
    // card present. Matching by folder would find the wrong card, so the refusal must come from
    // the device.
    const ZNUSBDiskEntity gone(QStringLiteral("TORVA"), QUrl::fromLocalFile(m_cardPtr->mountPath()),
        QStringLiteral("/dev/sdz1"), QString(), 7948206080, true, false,
        QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdz1"));
    EXPECT_EQ(format(gone).outcome, TRVFormatRun::Outcome::Refused);
    EXPECT_TRUE(m_tools->commands().isEmpty());
}

TEST_F(FormatVolumeTest, FailuresLeaveTheCardMountedAndSayWhy)
{
    struct Case
    {
        const char *name;
        // Exit status of the privileged call. 126 is what pkexec returns when the user dismisses
        // its prompt; 0 lets the command run.
        int prompt;
        bool readOnly;
        bool tinyImage;
        // An empty text stands for the program's own output, which is checked by its beginning and
        // one word, since its exact wording belongs to mkfs.fat.
        QString text;
    };
    // A made-up volume for the text alone. Its size of 1 and missing reader name give "[1 B] X "
    // with the space at the end.
    const ZNUSBDiskEntity shown(
        QStringLiteral("X"), QUrl(), QStringLiteral("/dev/x"), QString(), 1, true, true, QString());
    const Case cases[] = {
        { "prompt dismissed", 126, false, false, trText("msg.format_cancelled") },
        { "write-protected", 0, true, false, trText("msg.write_protected_disk") },
        { "command failed", 0, false, true, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start({});
        m_tools->promptStatus = c.prompt;
        m_tools->readOnlyDevice = c.readOnly;
        const QString tiny = QFileInfo(m_cardPtr->image()).absoluteDir().filePath(QStringLiteral("tiny.img"));
        // The write-protected case needs a failing command as well: the read-only state of the
        // device then decides that the message is about write protection and not the output of
        // mkfs.fat.
        if (c.tinyImage || c.readOnly) {
            ASSERT_TRUE(cardimage::makeSparse(tiny, 64 * 1024));
            m_tools->imageForFormat = tiny; // mkfs.fat really fails on it
        }
        const TRVFormatRun run = format(card());
        // Failed means that commands were run and one went wrong, unlike Refused, where the card
        // is not erased because a check said no.
        ASSERT_EQ(run.outcome, TRVFormatRun::Outcome::Failed);
        EXPECT_EQ(
            m_lines, QStringList({ QStringLiteral("unmount disk..."), QStringLiteral("formatting...") }));
        // The card is mounted again after the failure although the lines do not mention it.
        EXPECT_EQ(m_tools->commands().last(), QStringLiteral("udisksctl mount -b /dev/sdx1"));
        // Mounted again with its own settings file, so no copy of it is kept.
        QFile own(QDir(m_cardPtr->mountPath()).filePath(QStringLiteral("config.bin")));
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), cardimage::sampleSettings());
        EXPECT_TRUE(run.keptSettings.isEmpty());

        const QString text = formatFailureText(shown, run);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("[1 B] X \nError:"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String("clusters"))) << text.toStdString();
        } else {
            EXPECT_EQ(text, QStringLiteral("[1 B] X \n") + c.text);
        }
    }
}

// A second run on a card that a run holds is refused before it runs anything.
TEST_F(FormatVolumeTest, OneRunPerCardAtATime)
{
    start({});
    const ZNUSBDiskEntity volume = card();
    std::optional<TRVFormatRun> second;
    QStringList secondLines;
    // The first run holds the card and is about to unmount it; the card is still in the list.
    bool asked = false;
    // Runs inside the first run, at the moment it holds the card, so the overlap is certain and
    // needs no threads or timing.
    m_tools->beforeUnmount = [&] {
        // exchange() returns the old value: false at the first call, which goes on, and true at
        // any later one. Without it, a second run that got as far as unmounting would enter the
        // hook again without end.
        if (std::exchange(asked, true))
            return;
        // Calls the formatter directly, because format() would clear the lines of the run still
        // going on.
        second = m_formatter->formatVolume(volume, [&](const QString &line) { secondLines.append(line); });
    };
    const TRVFormatRun first = format(volume);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outcome, TRVFormatRun::Outcome::Refused);
    EXPECT_EQ(second->message, trText("msg.format_busy"));
    EXPECT_TRUE(secondLines.isEmpty());
    EXPECT_EQ(first.outcome, TRVFormatRun::Outcome::Formatted);
    // The second ran nothing.
    EXPECT_EQ(m_tools->commands().filter(QStringLiteral("mkfs.fat")).size(), 1);
    // "unmount" is matched and not "mount", which would count the mount at the end as well.
    EXPECT_EQ(m_tools->commands().filter(QStringLiteral("unmount")).size(), 1);
    ASSERT_FALSE(first.keptSettings.isEmpty());
    const std::optional<ZNUSBDiskEntity> back = m_formatter->findVolumeByDevice(volume.deviceFilePath());
    ASSERT_TRUE(back);
    EXPECT_EQ(m_formatter->restoreSettings(*back, first.keptSettings), QString());
}

// Below the size that gives a true FAT32 nothing is run at all.
TEST_F(FormatVolumeTest, ACardTooSmallForTheLayoutIsNotTouched)
{
    start({ minimumCardSize() - 512, false, false, true });
    const TRVFormatRun run = format(card());
    EXPECT_EQ(run.outcome, TRVFormatRun::Outcome::Refused);
    EXPECT_TRUE(run.message.contains(QLatin1String("1074102272"))) << run.message.toStdString();
    EXPECT_TRUE(m_tools->commands().isEmpty());
    // FAT32 needs at least 65525 clusters. At 16384 bytes they take 1073561600 bytes; two FATs of
    // 512 sectors and 32 reserved sectors add 1056 x 512 = 540672, which makes 1074102272.
    EXPECT_EQ(minimumCardSize(512), 1074102272u);
    // With 4096-byte sectors, 65525 clusters of 32 sectors would need about 8 GiB, already past
    // the step at 7 GiB where clusters grow to 128 sectors, so the minimum lies higher still.
    EXPECT_GT(minimumCardSize(4096), std::uint64_t(7) << 30); // larger clusters above 7 GiB
}

// Settings that cannot be read stop the run before the card is unmounted, unless the user agreed
// to the defaults.
TEST_F(FormatVolumeTest, UnreadableSettingsAreOnlyReplacedWhenAllowed)
{
    start({ 7948206080, false, false, false });
    // A folder in place of the file: the name exists but cannot be read, which must not be
    // mistaken for a card without settings.
    ASSERT_TRUE(QDir(m_cardPtr->mountPath()).mkdir(QStringLiteral("config.bin")));
    const TRVFormatRun refused = format(card());
    // An outcome of its own, so the caller can ask the user and then call again with consent.
    EXPECT_EQ(refused.outcome, TRVFormatRun::Outcome::Unreadable);
    EXPECT_EQ(refused.message, trText("msg.settings_unreadable"));
    EXPECT_TRUE(m_tools->commands().isEmpty());

    // The last argument is that consent. The run then keeps no copy, since there was nothing it
    // could read, and the default record of 500 bytes is written afterwards.
    const TRVFormatRun run = m_formatter->formatVolume(
        card(), [](const QString &) {}, true);
    ASSERT_EQ(run.outcome, TRVFormatRun::Outcome::Formatted);
    EXPECT_TRUE(run.keptSettings.isEmpty());
    const std::optional<ZNUSBDiskEntity> back = m_formatter->findVolumeByDevice(QStringLiteral("/dev/sdx1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(m_formatter->restoreSettings(*back, run.keptSettings), QString());
    EXPECT_EQ(QFileInfo(QDir(m_cardPtr->mountPath()).filePath(QStringLiteral("config.bin"))).size(), 500);
}

// The private copy lies on a full disk: the card is not touched.
TEST_F(FormatVolumeTest, AKeptCopyThatIsNotWholeStopsTheRun)
{
    start({});
    // Covers the keep folder with a tiny file system, so the folder has to be known from start()
    // first. Mounting needs rights the test may not have, in which case it is skipped.
    testsupport::TmpfsMount disk;
    QString why;
    if (!disk.mount(m_cardPtr->keepFolder(), QStringLiteral("size=1m"), &why))
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(disk.fill(&why)) << why.toStdString();
    const TRVFormatRun run = format(card());
    EXPECT_EQ(run.outcome, TRVFormatRun::Outcome::Refused);
    EXPECT_TRUE(run.keptSettings.isEmpty());
    // The copy is made and checked before the unmount, so when it fails the card is still mounted
    // with its own file untouched.
    EXPECT_TRUE(m_tools->commands().isEmpty());
    QFile own(QDir(m_cardPtr->mountPath()).filePath(QStringLiteral("config.bin")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), cardimage::sampleSettings());
}

} // namespace
