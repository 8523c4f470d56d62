#include "SettingFields.h"
#include "SettingRecord.h"
#include "TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::runProgram;
using testsupport::toolPath;

namespace {

struct ToolRun
{
    int status;
    QString out;
    QString err;
};

ToolRun config(const QStringList &args)
{
    ToolRun run;
    run.status = runProgram(toolPath(), QStringList { QStringLiteral("config") } + args, &run.out, &run.err);
    return run;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A record of random bytes with the fix-ups applied. With tidyText, every text field ends in zero
// bytes after its text, the form that `show` can express completely.
QByteArray randomRecord(quint32 seed, bool tidyText)
{
    QByteArray bytes(kSettingRecordSize, '\0');
    QRandomGenerator random(seed);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    _FILEDATA record;
    recordFromBytes(bytes, record);
    if (tidyText) {
        for (const SettingField &field : settingFields()) {
            if (field.type == SettingFieldType::Text)
                setSettingFieldText(record, field, settingFieldText(record, field));
        }
    }
    applySaveFixups(record);
    return recordToBytes(record);
}

} // namespace

TEST(ConfigCommand, DefaultsShowAndVerify)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    EXPECT_EQ(readAll(path).left(8), QByteArray::fromHex("26570000ffff0000"));

    const ToolRun show = config({ QStringLiteral("show"), path });
    ASSERT_EQ(show.status, 0) << qPrintable(show.err);
    const QStringList shown = lines(show.out);
    ASSERT_EQ(shown.size(), int(settingFields().size()));
    EXPECT_EQ(shown.at(0), QStringLiteral("cfg_ver=22310"));
    EXPECT_EQ(shown.at(1), QStringLiteral("checksum=65535"));
    EXPECT_EQ(shown.at(2), QStringLiteral("model_name=\"QX410\""));
    EXPECT_TRUE(shown.contains(QStringLiteral("plate8=\"Torva\"")));
    EXPECT_TRUE(shown.contains(QStringLiteral("time_gmt=28")));
    EXPECT_EQ(shown.last(), QStringLiteral("dummy_c4=0"));

    // The default record carries the checksum placeholder.
    const ToolRun verify = config({ QStringLiteral("verify"), path });
    EXPECT_EQ(verify.status, 1);
    EXPECT_TRUE(verify.err.contains(QStringLiteral("65535")));

    ASSERT_EQ(config({ QStringLiteral("set"), path }).status, 0);
    EXPECT_EQ(config({ QStringLiteral("verify"), path }).status, 0);
}

TEST(ConfigCommand, SetChangesFieldsAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    const QByteArray original = randomRecord(7, false);
    writeAll(path, original);
    ASSERT_EQ(config({ QStringLiteral("verify"), path }).status, 0);

    const ToolRun set = config({ QStringLiteral("set"), path, QStringLiteral("plate8=ABCDEFGHIJ"),
                             QStringLiteral("time_gmt=-1"), QStringLiteral("rec_f_bitrate=4294967295") });
    ASSERT_EQ(set.status, 0) << qPrintable(set.err);
    const QByteArray changed = readAll(path);
    EXPECT_EQ(changed.mid(128, 8), QByteArray("ABCDEFGH"));
    EXPECT_EQ(changed.mid(160, 4), QByteArray(4, '\xff'));
    EXPECT_EQ(changed.mid(464, 4), QByteArray(4, '\xff'));
    EXPECT_EQ(changed.mid(448, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(config({ QStringLiteral("verify"), path }).status, 0);
    const QStringList shown = lines(config({ QStringLiteral("show"), path }).out);
    EXPECT_TRUE(shown.contains(QStringLiteral("time_gmt=-1")));
    EXPECT_TRUE(shown.contains(QStringLiteral("rec_f_bitrate=4294967295")));
    EXPECT_TRUE(shown.contains(QStringLiteral("osd_plate_flag=1")));

    // Setting the old values back gives the original file byte for byte.
    _FILEDATA before;
    recordFromBytes(original, before);
    QStringList back = { QStringLiteral("set"), path };
    for (const char *name : { "time_gmt", "rec_f_bitrate" }) {
        back << QLatin1String(name) + QLatin1Char('=')
                    + QString::number(settingFieldNumber(before, *findSettingField(QString::fromLatin1(name))));
    }
    ASSERT_EQ(config(back).status, 0);
    // plate8 of random bytes may hold a zero byte; put its 8 bytes back through the escape form.
    QString plate = QStringLiteral("plate8=\"");
    for (const char c : original.mid(128, 8))
        plate += QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    ASSERT_EQ(config({ QStringLiteral("set"), path, plate + QLatin1Char('"') }).status, 0);
    EXPECT_EQ(readAll(path), original);
}

TEST(ConfigCommand, ShownValuesSetAgainRebuildTheRecord)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString copy = dir.filePath(QStringLiteral("copy.bin"));
    for (quint32 seed : { 1u, 2u, 3u }) {
        const QByteArray original = randomRecord(seed, true);
        writeAll(source, original);
        const ToolRun show = config({ QStringLiteral("show"), source });
        ASSERT_EQ(show.status, 0);
        ASSERT_EQ(config({ QStringLiteral("defaults"), copy }).status, 0);
        const ToolRun set = config(QStringList { QStringLiteral("set"), copy } + lines(show.out));
        ASSERT_EQ(set.status, 0) << qPrintable(set.err);
        EXPECT_EQ(readAll(copy), original) << "seed " << seed;
    }
}

TEST(ConfigCommand, TextIsQuotedAndEscaped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    ASSERT_EQ(config({ QStringLiteral("set"), path, QStringLiteral("wifi_ssid=a\"b\\c\u00e9\tz"),
                       QStringLiteral("stmode_ssid=0123456789abcdefOVERFLOW") })
                  .status,
              0);
    const QStringList shown = lines(config({ QStringLiteral("show"), path }).out);
    EXPECT_TRUE(shown.contains(QStringLiteral("wifi_ssid=\"a\\\"b\\\\c\\xc3\\xa9\\x09z\""))) << qPrintable(shown.join(u'\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("stmode_ssid=\"0123456789abcdef\"")));
    EXPECT_EQ(readAll(path).mid(268, 16), QByteArray("0123456789abcdef"));
}

TEST(ConfigCommand, BadInputWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    const QByteArray before = readAll(path);
    const QString shortFile = dir.filePath(QStringLiteral("short.bin"));
    writeAll(shortFile, QByteArray(499, '\0'));

    const struct { QStringList args; const char *message; } cases[] = {
        { { QStringLiteral("show"), shortFile }, "not a settings file: 499 bytes" },
        { { QStringLiteral("verify"), shortFile }, "not a settings file: 499 bytes" },
        { { QStringLiteral("set"), shortFile, QStringLiteral("ledoff=1") }, "not a settings file: 499 bytes" },
        { { QStringLiteral("show"), dir.filePath(QStringLiteral("missing.bin")) }, "cannot read" },
        { { QStringLiteral("set"), path, QStringLiteral("ledoff=1"), QStringLiteral("no_such=1") }, "unknown field: no_such" },
        { { QStringLiteral("set"), path, QStringLiteral("ledoff") }, "unknown field: ledoff" },
        { { QStringLiteral("set"), path, QStringLiteral("ledoff=-1") }, "ledoff" },
        { { QStringLiteral("set"), path, QStringLiteral("ledoff=4294967296") }, "ledoff" },
        { { QStringLiteral("set"), path, QStringLiteral("time_gmt=2147483648") }, "time_gmt" },
        { { QStringLiteral("set"), path, QStringLiteral("time_gmt=-2147483649") }, "time_gmt" },
        { { QStringLiteral("set"), path, QStringLiteral("ledoff=1x") }, "ledoff" },
        { { QStringLiteral("set"), path, QStringLiteral("ledoff=") }, "ledoff" },
        { { QStringLiteral("set"), path, QStringLiteral("plate8=\"\\q\"") }, "plate8" },
        { { QStringLiteral("set"), path, QStringLiteral("plate8=\"\\x4\"") }, "plate8" },
        { { QStringLiteral("frobnicate"), path }, "usage" },
        { { QStringLiteral("show") }, "usage" },
    };
    for (const auto &c : cases) {
        const ToolRun run = config(c.args);
        EXPECT_EQ(run.status, 2) << qPrintable(c.args.join(u' '));
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(readAll(path), before) << qPrintable(c.args.join(u' '));
    }
    EXPECT_EQ(readAll(shortFile), QByteArray(499, '\0'));
}

TEST(ConfigCommand, AFailedWriteIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/config.bin"));
    const ToolRun run = config({ QStringLiteral("defaults"), path });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(path));
    EXPECT_FALSE(QFile::exists(path));
}
