// torva-tool format on disk images, and its refusals.
#include "CardImage.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr std::uint64_t kCardSize = 3972844748;

struct Result
{
    int status = -1;
    QString out, err;
};

class FormatToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_image = QDir(m_tmp.path()).filePath(QStringLiteral("card.img"));
        ASSERT_TRUE(cardimage::makeSparse(m_image, kCardSize));
    }

    Result tool(const QStringList &args, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No volume service answers, and the kept files go below the test's folder.
        env.insert(QStringLiteral("TORVA_UDISKS_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + m_tmp.path() + QStringLiteral("/no-bus"));
        env.insert(QStringLiteral("HOME"), m_tmp.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(m_tmp.path()).filePath(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_tmp.path());
        process.start(testsupport::toolPath(), QStringList { QStringLiteral("format") } + args);
        Result result;
        if (!process.waitForStarted(10000))
            return result;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000))
            return result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    bool untouched() const { return cardimage::bootSector(m_image) == QByteArray(512, '\0'); }

    QTemporaryDir m_tmp;
    QString m_image;
};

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
    QList<QStringList> refused = {
        { QStringLiteral("--yes"), QDir(m_tmp.path()).filePath(QStringLiteral("missing.img")) },
        { QStringLiteral("--yes"), QStringLiteral("/dev/null") },
        { QStringLiteral("--yes"), m_tmp.path() },
        { QStringLiteral("--yes") },
        { QStringLiteral("--yes"), m_image, m_image },
        { QStringLiteral("--force"), m_image },
    };
    const QString block = someBlockDevice();
    if (!block.isEmpty()) // a disk of this machine, not in the (empty) volume list
        refused.append({ QStringLiteral("--yes"), block });
    for (const QStringList &args : std::as_const(refused)) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Result result = tool(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_FALSE(result.err.isEmpty());
        EXPECT_FALSE(result.out.contains(QLatin1String("formatting...")));
    }
    EXPECT_TRUE(untouched());

    const Result help = tool({ QStringLiteral("--help") });
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: torva-tool format TARGET [--yes]")));
}

TEST_F(FormatToolTest, AsksBeforeErasing)
{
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

    const Result result
        = tool({ QStringLiteral("--yes"), QStringLiteral("--"), QStringLiteral("-card.img") });
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(cardimage::fsckStatus(dashed), 0);
    EXPECT_EQ(std::uint8_t(cardimage::bootSector(dashed)[13]), 32);
    EXPECT_EQ(cardimage::getFile(dashed, QStringLiteral("config.bin")), cardimage::sampleSettings());
}

} // namespace
