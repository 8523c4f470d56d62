// torva-tool format on disk images, and its refusals.
#include "CardImage.h"
#include "TRVTexts.h"
#include "TestSupport.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

namespace {

// 3.7 times 2^30 rounded down, which the prompt shows as 3.7 GB. It is 204 bytes more than a whole
// number of 512-byte sectors.
constexpr std::uint64_t kCardSize = 3972844748;

// What one run of the tool gave. status stays -1 when the program did not start, did not end in
// time or crashed; the tests expect 0, 1 or 2, so such a run cannot pass for an answer of the
// tool.
struct Result
{
    int status = -1;
    QString out, err;
};

// Gives each test its own temporary folder with a blank card.img in it; the folder is also the
// tool's home and working directory. Tests that need a file system or settings on the image put
// them there first.
class FormatToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_image = QDir(m_tmp.path()).filePath(QStringLiteral("card.img"));
        ASSERT_TRUE(cardimage::makeSparse(m_image, kCardSize));
    }

    // Runs the tool to its end through start() and finish(). The write channel is closed after the
    // input, so a question asked with no input left meets end of file instead of waiting until the
    // timeout.
    Result tool(const QStringList &args, const QByteArray &input = {})
    {
        QProcess process;
        start(process, args);
        if (!process.waitForStarted(10000)) {
            Result result;
            result.err = process.errorString();
            return result;
        }
        process.write(input);
        process.closeWriteChannel();
        return finish(process);
    }

    // Split from finish() so that a test can act while the tool is still running, as
    // OneRunPerImageAtATime does. m_env goes in last and wins over the values set here; the
    // working directory lets tests pass bare file names.
    void start(QProcess &process, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No volume service answers, and the kept files go below the test's folder.
        env.insert(QStringLiteral("TORVA_UDISKS_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + m_tmp.path() + QStringLiteral("/no-bus"));
        env.insert(QStringLiteral("HOME"), m_tmp.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        for (auto it = m_env.cbegin(); it != m_env.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_tmp.path());
        process.start(testsupport::toolPath(), QStringList { QStringLiteral("format") } + args);
    }

    static Result finish(QProcess &process)
    {
        Result result;
        if (!process.waitForFinished(120000)) {
            result.err = process.errorString();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Holds only for an image that began blank; tests with a file system on the image compare
    // head() before and after instead. An unreadable image gives an empty array, which differs
    // from 512 zeros and so counts as touched.
    bool untouched() const { return cardimage::bootSector(m_image) == QByteArray(512, '\0'); }

    QString dataHome() const { return QDir(m_tmp.path()).filePath(QStringLiteral("data")); }
    // Every file the runs left in the user's data folder (the private copies of settings files).
    QStringList leftInDataHome() const
    {
        QStringList files;
        // Hidden files are listed too, since a leftover may have a dotted name. A data folder that
        // was never made gives an empty list.
        QDirIterator it(dataHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    QTemporaryDir m_tmp;
    QString m_image;
    QMap<QString, QString> m_env;
};

// The first sectors: boot sector, backup and the start of the first FAT.
QByteArray head(const QString &image)
{
    QFile file(image);
    // 256 KB are 512 sectors, enough to take in the backup boot sector at sector 6 that
    // makeCardWithSettings asks for.
    return file.open(QIODevice::ReadOnly) ? file.read(256 * 1024) : QByteArray();
}

// The first of these names that is a block device here, or an empty string when there is none.
// stat() reads the node's attributes without opening the device.
QString someBlockDevice()
{
    for (const char *name : { "/dev/loop0", "/dev/sda", "/dev/vda", "/dev/nvme0n1", "/dev/xvda" }) {
        struct stat info = {};
        if (::stat(name, &info) == 0 && S_ISBLK(info.st_mode))
            return QString::fromLatin1(name);
    }
    return {};
}

TEST_F(FormatToolTest, RefusesWhatIsNotACardOrAnImage)
{
    // In order: a missing file, a character device, a folder, no target, two targets and an
    // unknown option.
    QList<QStringList> refused = {
        { QStringLiteral("--yes"), QDir(m_tmp.path()).filePath(QStringLiteral("missing.img")) },
        { QStringLiteral("--yes"), QStringLiteral("/dev/null") },
        { QStringLiteral("--yes"), m_tmp.path() },
        { QStringLiteral("--yes") },
        { QStringLiteral("--yes"), m_image, m_image },
        { QStringLiteral("--frobnicate"), m_image },
    };
    const QString block = someBlockDevice();
    if (!block.isEmpty()) // a disk of this machine, not in the (empty) volume list
        refused.append({ QStringLiteral("--yes"), block });
    for (const QStringList &args : std::as_const(refused)) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Result result = tool(args);
        // 2 is the status for a target or command line turned down up front; a declined question
        // gives 1, as the next test shows.
        EXPECT_EQ(result.status, 2);
        EXPECT_FALSE(result.err.isEmpty());
        EXPECT_FALSE(result.out.contains(QLatin1String("formatting...")));
    }
    EXPECT_TRUE(untouched());

    const Result help = tool({ QStringLiteral("--help") });
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: torva-tool format TARGET [--yes] [--force]")));
}

TEST_F(FormatToolTest, AsksBeforeErasing)
{
    // Only a lower-case y is a yes here. End of input, the whole word and a capital Y all leave
    // the image alone, with status 1.
    for (const QByteArray &answer :
        { QByteArray("n\n"), QByteArray(), QByteArray("yes\n"), QByteArray("Y\n") }) {
        const Result result = tool({ m_image }, answer);
        EXPECT_EQ(result.status, 1) << answer.constData();
        EXPECT_TRUE(result.err.contains(m_image + QStringLiteral(" (3.7 GB)"))) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String("[y/N]")));
    }
    EXPECT_TRUE(untouched());

    const Result yes = tool({ m_image }, "y\n");
    EXPECT_EQ(yes.status, 0) << yes.err.toStdString();
    EXPECT_EQ(yes.out, QStringLiteral("formatting...\nFormat completed!\n"));
    // A blank image has no settings to keep: nothing is said about them, and no internals show.
    EXPECT_TRUE(yes.err.endsWith(QLatin1String("[y/N] "))) << yes.err.toStdString();
    EXPECT_TRUE(leftInDataHome().isEmpty()) << leftInDataHome().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(cardimage::fsckStatus(m_image), 0);
    EXPECT_EQ(cardimage::label(m_image), QStringLiteral("TORVA"));
    EXPECT_EQ(cardimage::getFile(m_image, QStringLiteral("config.bin")).size(), 500); // a default record
}

TEST_F(FormatToolTest, KeepsTheImagesSettingsFileAndTakesDashedNames)
{
    const QString dashed = QDir(m_tmp.path()).filePath(QStringLiteral("-card.img"));
    ASSERT_TRUE(QFile::rename(m_image, dashed));
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("mkfs.fat"),
                  { QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("--"), dashed }),
        0);
    ASSERT_TRUE(cardimage::putFile(dashed, QStringLiteral("config.bin"), cardimage::sampleSettings()));

    // The bare name begins with a dash, so it has to stand behind -- to be a target, and it is
    // found through the working directory. The absolute path used by the helpers has no leading
    // dash.
    const Result result
        = tool({ QStringLiteral("--yes"), QStringLiteral("--"), QStringLiteral("-card.img") });
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(cardimage::fsckStatus(dashed), 0);
    // Byte 13 is the sectors per cluster. mkfs.fat was left to pick its own value above, while the
    // tool's layout has 32: with 512-byte sectors, clusters of 16 KB.
    EXPECT_EQ(std::uint8_t(cardimage::bootSector(dashed)[13]), 32);
    EXPECT_EQ(cardimage::getFile(dashed, QStringLiteral("config.bin")), cardimage::sampleSettings());
}

// mtools expands the names it is given and reads its users' settings; none of that reaches it.
TEST_F(FormatToolTest, NamesToolsReadAsSyntaxAreTakenAsTheyAre)
{
    // A decoy: "decoy.img@@0" would be read as decoy.img from offset 0, a FAT without settings.
    const QString decoy = QDir(m_tmp.path()).filePath(QStringLiteral("decoy.img"));
    ASSERT_TRUE(cardimage::makeSparse(decoy, kCardSize));
    ASSERT_EQ(testsupport::runProgram(
                  QStringLiteral("mkfs.fat"), { QStringLiteral("-F"), QStringLiteral("32"), decoy }),
        0);
    // Settings of the user's own that would make mtools fail or read elsewhere.
    const QString rc = testsupport::touchFile(
        m_tmp.path(), QStringLiteral(".mtoolsrc"), "drive : file=\"/nonexistent\"\nbad line\n");
    // The tool's HOME is this same folder, so mtools could find the file there as well as through
    // MTOOLSRC. The helpers in cardimage are not given m_env.
    m_env.insert(QStringLiteral("MTOOLSRC"), rc);
    m_env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));

    const QString names[] = {
        QStringLiteral("$(touch PWNED).img"),
        QStringLiteral("`touch PWNED`.img"),
        QStringLiteral("back\\slash.img"),
        QStringLiteral("decoy.img@@0"),
        QStringLiteral("quote'one.img"),
        QStringLiteral("quote\"two.img"),
        QStringLiteral("with space.img"),
        QStringLiteral("new\nline.img"),
        QStringLiteral("-dash.img"),
        QStringLiteral("a:colon.img"),
        QStringLiteral(":lead.img"),
        QStringLiteral("~.img"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString image = m_tmp.path() + QLatin1Char('/') + name; // QDir takes ':' for resources
        // The image is made under its plain name and then renamed, because putFile hands the path
        // to mcopy, which would read some of these names as syntax. It is renamed back before
        // getFile for the same reason.
        ASSERT_TRUE(cardimage::makeCardWithSettings(m_image, kCardSize, cardimage::sampleSettings()));
        // Not QFile: it takes a leading ':' for its resources.
        ASSERT_EQ(::rename(QFile::encodeName(m_image).constData(), QFile::encodeName(image).constData()), 0);
        // Passed without its folder, so that a dash, colon or tilde really stands first.
        const Result result = tool({ QStringLiteral("--yes"), QStringLiteral("--"), name });
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(cardimage::fsckStatus(image), 0);
        EXPECT_EQ(cardimage::label(image), QStringLiteral("TORVA"));
        ASSERT_EQ(::rename(QFile::encodeName(image).constData(), QFile::encodeName(m_image).constData()), 0);
        EXPECT_EQ(cardimage::getFile(m_image, QStringLiteral("config.bin")), cardimage::sampleSettings());
        EXPECT_FALSE(QFileInfo::exists(QDir(m_tmp.path()).filePath(QStringLiteral("PWNED"))));
    }
    // The decoy would carry this label if decoy.img@@0 had been taken for an offset into
    // decoy.img.
    EXPECT_NE(cardimage::label(decoy), QStringLiteral("TORVA"));
    EXPECT_TRUE(leftInDataHome().isEmpty());
}

// A second run on an image that another run holds (here waiting at its question) changes nothing.
TEST_F(FormatToolTest, OneRunPerImageAtATime)
{
    ASSERT_TRUE(cardimage::makeCardWithSettings(m_image, kCardSize, cardimage::sampleSettings()));
    const QByteArray before = head(m_image);
    QProcess first;
    start(first, { m_image });
    ASSERT_TRUE(first.waitForStarted(10000));
    // waitForReadyRead() watches the current read channel, and the question comes on standard
    // error while standard output is still empty.
    first.setReadChannel(QProcess::StandardError);
    QByteArray asked;
    // The question may arrive in pieces, so they are gathered until the prompt is whole. A timeout
    // or an early exit ends the loop, and the assertion after it fails.
    while (!asked.contains("[y/N]") && first.waitForReadyRead(60000))
        asked += first.readAllStandardError();
    ASSERT_TRUE(asked.contains("[y/N]")) << asked.constData();

    const Result second = tool({ QStringLiteral("--yes"), m_image });
    EXPECT_EQ(second.status, 2);
    EXPECT_TRUE(second.err.contains(trText("msg.format_busy"))) << second.err.toStdString();
    EXPECT_EQ(second.out, QString());
    EXPECT_EQ(head(m_image), before);

    first.write("y\n");
    first.closeWriteChannel();
    // finish() sees only what comes after the question, as the text before was already read into
    // asked.
    const Result done = finish(first);
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_EQ(cardimage::getFile(m_image, QStringLiteral("config.bin")), cardimage::sampleSettings());
    EXPECT_TRUE(leftInDataHome().isEmpty());

    // Once it has ended, the image is free again.
    EXPECT_EQ(tool({ QStringLiteral("--yes"), m_image }).status, 0);
}

// The private copy is checked before anything is erased: on a full disk, or one too small for the
// file, the run stops and the image keeps its own settings.
TEST_F(FormatToolTest, AKeptCopyThatIsNotWholeStopsTheRun)
{
    // 500 times 20972 is 10486000 bytes, about ten times the 1 MB given to the data folder.
    const QByteArray big = cardimage::sampleSettings().repeated(20972); // about 10 MB
    const struct
    {
        const char *name;
        bool fill;
        QByteArray settings;
    } cases[] = {
        { "full disk", true, cardimage::sampleSettings() },
        { "file larger than the room", false, big },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TmpfsMount disk;
        QString why;
        // Only the data folder lies on the small disk; the image stays outside it and has room for
        // the large settings file. Where mounting fails, the test is skipped, not failed.
        if (!disk.mount(dataHome(), QStringLiteral("size=1m"), &why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(cardimage::makeCardWithSettings(m_image, kCardSize, c.settings));
        if (c.fill) {
            ASSERT_TRUE(disk.fill(&why)) << why.toStdString();
        }
        const QByteArray before = head(m_image);
        const Result result = tool({ QStringLiteral("--yes"), m_image });
        // Status 1, not 2: the target itself was accepted and the run stopped at the copy.
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains(QLatin1String("Nothing was formatted."))) << result.err.toStdString();
        EXPECT_FALSE(result.out.contains(QLatin1String("formatting...")));
        EXPECT_EQ(head(m_image), before);
        EXPECT_EQ(cardimage::getFile(m_image, QStringLiteral("config.bin")), c.settings);
        QStringList left = leftInDataHome();
        left.removeAll(QDir(dataHome()).filePath(QStringLiteral("filler")));
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
}

// A FAT whose first boot sector is gone still holds its settings (the backup has the layout): it
// is refused unless --force says to write the defaults.
TEST_F(FormatToolTest, AnUnreadableFileSystemIsNotTakenForABlankOne)
{
    ASSERT_TRUE(cardimage::makeCardWithSettings(m_image, kCardSize, cardimage::sampleSettings()));
    {
        // ReadWrite keeps the rest of the file, where WriteOnly would cut it to nothing. The block
        // closes the file, so the zeros are written out before head() and the tool read the image.
        QFile file(m_image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(QByteArray(512, '\0')), 512);
    }
    const QByteArray before = head(m_image);
    const Result refused = tool({ QStringLiteral("--yes"), m_image });
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(trText("msg.settings_unreadable"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QLatin1String("--force")));
    EXPECT_EQ(refused.out, QString());
    EXPECT_EQ(head(m_image), before);
    EXPECT_TRUE(leftInDataHome().isEmpty());

    const Result forced = tool({ QStringLiteral("--yes"), QStringLiteral("--force"), m_image });
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
    EXPECT_EQ(cardimage::fsckStatus(m_image), 0);
    EXPECT_EQ(cardimage::getFile(m_image, QStringLiteral("config.bin")).size(), 500); // the defaults
}

// Below the size where the layout still gives a FAT32 (65525 clusters) nothing is erased.
TEST_F(FormatToolTest, ImagesTooSmallForTheLayoutAreRefused)
{
    // These are 2097856 sectors of 512 bytes. 65525 clusters of 32 sectors take 2096800 of them,
    // which leaves 1056 for the reserved sectors and the FATs; one sector less and the last
    // cluster is no longer whole.
    constexpr std::uint64_t kMinimum = 1074102272; // what mkfs.fat makes 65525 clusters of
    const QString needs = QStringLiteral("1074102272 bytes");
    // 64 MB lies far below the limit, the other size one sector below it. mkfs.fat chooses the FAT
    // width itself here, so both images hold a file system with settings and only their size
    // speaks against them.
    for (const std::uint64_t size : { std::uint64_t(64) << 20, kMinimum - 512 }) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(cardimage::makeSparse(m_image, size));
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("mkfs.fat"), { m_image }), 0);
        ASSERT_TRUE(cardimage::putFile(m_image, QStringLiteral("config.bin"), cardimage::sampleSettings()));
        const QByteArray before = head(m_image);
        const Result result = tool({ QStringLiteral("--yes"), m_image });
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains(needs)) << result.err.toStdString();
        EXPECT_EQ(head(m_image), before);
        EXPECT_TRUE(leftInDataHome().isEmpty());
    }
    // makeSparse replaces the smaller image, so this run starts from a blank one and ends with
    // default settings.
    ASSERT_TRUE(cardimage::makeSparse(m_image, kMinimum));
    const Result fits = tool({ QStringLiteral("--yes"), m_image });
    EXPECT_EQ(fits.status, 0) << fits.err.toStdString();
    EXPECT_EQ(cardimage::clusterCount(m_image), 65525u);
    EXPECT_EQ(cardimage::getFile(m_image, QStringLiteral("config.bin")).size(), 500);
}

// A read-only image is refused before anything is copied, and no copy is claimed or left.
TEST_F(FormatToolTest, AReadOnlyImageIsRefusedAndNothingKept)
{
    testsupport::TmpfsMount disk;
    QString why;
    const QString folder = QDir(m_tmp.path()).filePath(QStringLiteral("ro"));
    // The 3.7 GB image fits in 64 MB because it is sparse: only blocks that were written take up
    // room.
    if (!disk.mount(folder, QStringLiteral("size=64m"), &why))
        GTEST_SKIP() << why.toStdString();
    const QString image = QDir(folder).filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(cardimage::makeCardWithSettings(image, kCardSize, cardimage::sampleSettings()));
    // Has to come after the image is made. A read-only mount turns down writes even from root,
    // whom file permissions would not stop.
    ASSERT_TRUE(disk.remountReadOnly(&why)) << why.toStdString();
    const Result result = tool({ QStringLiteral("--yes"), image });
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QLatin1String("cannot be written"))) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains(QLatin1String("kept")));
    EXPECT_TRUE(leftInDataHome().isEmpty());
    EXPECT_EQ(cardimage::getFile(image, QStringLiteral("config.bin")), cardimage::sampleSettings());
}

} // namespace
