/*
 * Runs the real tool's "config" command as a separate process on settings files in temporary
 * folders, then judges it by exit status, printed text and the bytes left on disk. One group of
 * tests covers the round trip between a record's bytes and the name=value lines that show prints
 * and set accepts. Another covers refused input, which must leave the file as it was. The rest
 * cover how a save treats the file system: links, FIFOs, ownership, permissions, odd names, a full
 * card and a kill halfway. Tests that need root or a mount skip themselves when they cannot have
 * it.
 */
#include "ByteProgram.h"
#include "SettingFields.h"
#include "SettingRecord.h"
#include "TRVTexts.h"
#include "TestSupport.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::runProgram;
using testsupport::toolPath;

namespace {

// In these tests status 0 is success, 1 a failed or refused write or a wrong check word, and 2
// refused input. Negative values come from the helpers, not from the tool.
struct ToolRun
{
    int status;
    QString out;
    QString err;
};

// A run that blocks (a FIFO opened for reading) ends as -2 after the short time limit.
ToolRun config(const QStringList &args)
{
    ToolRun run;
    run.status
        = runProgram(toolPath(), QStringList { QStringLiteral("config") } + args, &run.out, &run.err, 30000);
    return run;
}

// The tool under another user or with another data folder: the program and its arguments, and
// "NAME=value" entries for its environment.
ToolRun runWith(const QString &program, const QStringList &args, const QStringList &environment)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The value is everything after the first "=", so "A=b=c" sets A to "b=c".
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    // The -1 stays if the program cannot start or has not ended after 60 seconds.
    ToolRun run { -1, {}, {} };
    if (!tool.waitForFinished(60000))
        return run;
    // An exit code means something only after a normal exit, so a crash is reported as -3 instead.
    run.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -3;
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// Follows links. The result of the call is not checked and the structure starts zeroed, so use it
// on files known to exist.
struct stat statOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Gives an empty string when the FIFO cannot be made, which the caller has to check.
QString makeFifo(const QTemporaryDir &dir, const char *name)
{
    const QString path = dir.filePath(QLatin1String(name));
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

// Uses lstat so that a link to a FIFO does not count as one.
bool isFifo(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file closes on return, so the bytes are written out before a tool run that follows. A failed
// open ends this helper but not the test that called it.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Empty parts are dropped, so the newline at the end of the output does not count as one more
// line.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A record of random bytes with the fix-ups applied. With tidyText, every text field ends in zero
// bytes after its text, the form that `show` can express completely.
QByteArray randomRecord(quint32 seed, bool tidyText)
{
    // The same seed gives the same bytes, so a failing record can be made again.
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
    // Runs after the text fields are settled, because the values it computes depend on the final
    // contents.
    applySaveFixups(record);
    return recordToBytes(record);
}

} // namespace

TEST(ConfigCommand, DefaultsShowAndVerify)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    // Both numbers are stored low byte first: 26 57 00 00 is 0x5726, or 22310, and ff ff 00 00 is
    // 65535. The show output below must give the same two values.
    EXPECT_EQ(readAll(path).left(8), QByteArray::fromHex("26570000ffff0000"));

    const ToolRun show = config({ QStringLiteral("show"), path });
    ASSERT_EQ(show.status, 0) << qPrintable(show.err);
    const QStringList shown = lines(show.out);
    // One line for each field, in the order of the field table, which is what lets the checks
    // below go by position.
    ASSERT_EQ(shown.size(), int(settingFields().size()));
    EXPECT_EQ(shown.at(0), QStringLiteral("cfg_ver=22310"));
    EXPECT_EQ(shown.at(1), QStringLiteral("checksum=65535"));
    EXPECT_EQ(shown.at(2), QStringLiteral("model_name=\"QX410\""));
    EXPECT_TRUE(shown.contains(QStringLiteral("plate8=\"Torva\"")));
    EXPECT_TRUE(shown.contains(QStringLiteral("time_gmt=28")));
    EXPECT_EQ(shown.last(), QStringLiteral("dummy_c4=0"));

    // The default record carries the check word placeholder, as the camera writes it.
    const ToolRun verify = config({ QStringLiteral("verify"), path });
    // The placeholder 65535 is no error, so the status is 0 although no check word has been
    // computed.
    EXPECT_EQ(verify.status, 0);
    EXPECT_EQ(verify.out, QStringLiteral("default record: check word not yet computed\n"));

    // Any change computes it; any other wrong word is a mismatch.
    ASSERT_EQ(config({ QStringLiteral("set"), path, QStringLiteral("ledoff=0") }).status, 0);
    const ToolRun saved = config({ QStringLiteral("verify"), path });
    EXPECT_EQ(saved.status, 0);
    EXPECT_TRUE(saved.out.startsWith(QStringLiteral("checksum ok: ")));
    QByteArray bytes = readAll(path);
    // Bytes 4 to 7 are the check word. 34 12 00 00 reads as 0x1234, the 4660 expected in the
    // message, and with the other bytes untouched the word alone causes the mismatch.
    bytes.replace(4, 4, QByteArray::fromHex("34120000"));
    writeAll(path, bytes);
    const ToolRun wrong = config({ QStringLiteral("verify"), path });
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("checksum mismatch: stored 4660")))
        << qPrintable(wrong.err);
}

TEST(ConfigCommand, SetChangesFieldsAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    // Random bytes fill the fields this test does not name, so a save that disturbed one of them
    // would show in the final comparison.
    const QByteArray original = randomRecord(7, false);
    writeAll(path, original);
    ASSERT_EQ(config({ QStringLiteral("verify"), path }).status, 0);

    // Random values are outside what the settings window offers: --raw takes them.
    const ToolRun set
        = config({ QStringLiteral("set"), QStringLiteral("--raw"), path, QStringLiteral("plate8=ABCDEFGH"),
            QStringLiteral("time_gmt=-1"), QStringLiteral("rec_f_bitrate=4294967295") });
    ASSERT_EQ(set.status, 0) << qPrintable(set.err);
    const QByteArray changed = readAll(path);
    EXPECT_EQ(changed.mid(128, 8), QByteArray("ABCDEFGH"));
    // -1 in a signed field and 4294967295 in an unsigned one are the same four bytes. Only the
    // field's type lets show print them differently, as checked below.
    EXPECT_EQ(changed.mid(160, 4), QByteArray(4, '\xff'));
    EXPECT_EQ(changed.mid(464, 4), QByteArray(4, '\xff'));
    // This is osd_plate_flag, which was not among the assignments: the save sets it to 1 itself
    // now that the plate holds text.
    EXPECT_EQ(changed.mid(448, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(config({ QStringLiteral("verify"), path }).status, 0);
    const QStringList shown = lines(config({ QStringLiteral("show"), path }).out);
    EXPECT_TRUE(shown.contains(QStringLiteral("time_gmt=-1")));
    EXPECT_TRUE(shown.contains(QStringLiteral("rec_f_bitrate=4294967295")));
    EXPECT_TRUE(shown.contains(QStringLiteral("osd_plate_flag=1")));

    // Setting the old values back gives the original file byte for byte.
    _FILEDATA before;
    // The old numbers are read from the original bytes, since the file on disk has already been
    // changed.
    recordFromBytes(original, before);
    QStringList back = { QStringLiteral("set"), QStringLiteral("--raw"), path };
    for (const char *name : { "time_gmt", "rec_f_bitrate" }) {
        back << QLatin1String(name) + QLatin1Char('=')
                + QString::number(settingFieldNumber(before, *findSettingField(QString::fromLatin1(name))));
    }
    ASSERT_EQ(config(back).status, 0);
    // plate8 of random bytes may hold a zero byte; put its 8 bytes back through the escape form.
    QString plate = QStringLiteral("plate8=\"");
    // Each byte becomes \x and exactly two digits, so 5 is written \x05. The cast to uchar keeps a
    // byte such as 0xE9 from being widened as a negative number and printed with eight digits.
    for (const char c : original.mid(128, 8))
        plate += QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    ASSERT_EQ(
        config({ QStringLiteral("set"), QStringLiteral("--raw"), path, plate + QLatin1Char('"') }).status, 0);
    // Equality of the whole file also proves that the computed check word and plate flag went back
    // to their old values.
    EXPECT_EQ(readAll(path), original);
}

// Starts from a default record and applies what show printed for a random one. A field that show
// left out or printed incompletely would keep its default bytes and break the comparison.
TEST(ConfigCommand, ShownValuesSetAgainRebuildTheRecord)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString copy = dir.filePath(QStringLiteral("copy.bin"));
    // Random text fields hold bytes after their first zero byte: show must give those too.
    for (quint32 seed : { 1u, 2u, 3u }) {
        const QByteArray original = randomRecord(seed, false);
        writeAll(source, original);
        const ToolRun show = config({ QStringLiteral("show"), source });
        ASSERT_EQ(show.status, 0);
        QStringList assignments = lines(show.out);
        // The save computes these two.
        assignments.removeIf([](const QString &line) {
            // set refuses both names even with --raw, so leaving them in would fail the whole
            // command.
            return line.startsWith(QLatin1String("checksum="))
                || line.startsWith(QLatin1String("osd_plate_flag="));
        });
        ASSERT_EQ(config({ QStringLiteral("defaults"), copy }).status, 0);
        const ToolRun set
            = config(QStringList { QStringLiteral("set"), QStringLiteral("--raw"), copy } + assignments);
        ASSERT_EQ(set.status, 0) << qPrintable(set.err);
        // The check word was never assigned, so it matches only if the save computed it afresh
        // from equal contents.
        EXPECT_EQ(readAll(copy), original) << "seed " << seed;
    }
}

TEST(ConfigCommand, ShowsBytesAfterAZeroByteEscaped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    ASSERT_EQ(config({ QStringLiteral("set"), QStringLiteral("--raw"), path,
                         QStringLiteral("model_name=\"QX\\x00\\x00Z\"") })
                  .status,
        0);
    // The length is given because the literal contains zero bytes and would otherwise end after
    // "QX". The 12 bytes are QX, two zeros, Z and seven zeros of padding; show prints the zeros
    // before the Z but not the padding.
    EXPECT_EQ(readAll(path).mid(8, 12), QByteArray("QX\0\0Z\0\0\0\0\0\0\0", 12));
    EXPECT_TRUE(lines(config({ QStringLiteral("show"), path }).out)
                    .contains(QStringLiteral("model_name=\"QX\\x00\\x00Z\"")));
}

TEST(ConfigCommand, TextIsQuotedAndEscaped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    // Without an opening quote the value is taken as it stands, so the quote, backslash and tab
    // here are plain characters. show puts a backslash before the first two and writes the tab as
    // \x09 and the accented letter as its two UTF-8 bytes, \xc3\xa9.
    ASSERT_EQ(config({ QStringLiteral("set"), QStringLiteral("--raw"), path,
                         QStringLiteral("wifi_ssid=a\"b\\c\u00e9\tz"),
                         QStringLiteral("stmode_ssid=0123456789abcdef") })
                  .status,
        0);
    const QStringList shown = lines(config({ QStringLiteral("show"), path }).out);
    EXPECT_TRUE(shown.contains(QStringLiteral("wifi_ssid=\"a\\\"b\\\\c\\xc3\\xa9\\x09z\"")))
        << qPrintable(shown.join(u'\n'));
    // Sixteen characters fill this field with no zero byte after them, so show has to stop at the
    // field's end and not run into the next one.
    EXPECT_TRUE(shown.contains(QStringLiteral("stmode_ssid=\"0123456789abcdef\"")));
    EXPECT_EQ(readAll(path).mid(268, 16), QByteArray("0123456789abcdef"));
}

// The last command sets a speed of 45, a mi/h step that is refused on its own while the record is
// in km/h. It passes there although the unit comes later on the command line, so values can be
// checked only once all assignments are in.
TEST(ConfigCommand, RefusesValuesTheSettingsWindowNeverOffers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    const QByteArray before = readAll(path);
    // Limits count bytes, not characters: these six characters take three bytes each and so pass
    // the limit of 16.
    const QString korean = QStringLiteral("\uac00\ub098\ub2e4\ub77c\ub9c8\ubc14"); // 18 bytes of UTF-8
    const struct
    {
        QString assignment;
        // True where --raw must refuse as well, because the text does not fit its field or the
        // save computes the field. False where the value can be stored and is merely outside what
        // the window offers.
        bool rawToo;
        const char *message;
    } cases[] = {
        { QStringLiteral("plate8=ABCDEFGHIJKL"), true, "12 bytes, at most 8" },
        { QStringLiteral("wifi_ssid=") + korean, true, "18 bytes, at most 16" },
        { QStringLiteral("checksum=0"), true, "computed on save" },
        { QStringLiteral("osd_plate_flag=1"), true, "computed on save" },
        { QStringLiteral("plate8=AB-12"), false, "letters and digits" },
        { QStringLiteral("wifi_password=short"), false, "8 to 16" },
        { QStringLiteral("time_gmt=1000"), false, "0 to 33" },
        { QStringLiteral("time_gmt=-1"), false, "0 to 33" },
        { QStringLiteral("vid_brightness=99"), false, "0 to 4" },
        { QStringLiteral("wifi_channel=200"), false, "0 to 13" },
        { QStringLiteral("always_mode_timeout=20"), false, "one of 0, 10, 30, 60, 120, 180, 300, 420, 600" },
        { QStringLiteral("gsen_x_threshold=151"), false, "one of 0, 5 to 150" },
        { QStringLiteral("ADAS_LDWS_Speed=45"), false, "(km/h)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.assignment));
        const ToolRun run = config({ QStringLiteral("set"), path, c.assignment });
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << qPrintable(run.err);
        EXPECT_EQ(readAll(path), before);
        const ToolRun raw = config({ QStringLiteral("set"), QStringLiteral("--raw"), path, c.assignment });
        // The same assignment again with --raw, which lifts the limits of the window but not those
        // of the record.
        EXPECT_EQ(raw.status, c.rawToo ? 2 : 0) << qPrintable(raw.err);
        if (c.rawToo) {
            EXPECT_EQ(readAll(path), before);
        }
        // An accepted --raw run has changed the file, so the next case needs the default record
        // back.
        writeAll(path, before);
    }
    // The speed values follow the unit set in the same command, wherever it stands.
    EXPECT_EQ(config({ QStringLiteral("set"), path, QStringLiteral("ADAS_LDWS_Speed=45"),
                         QStringLiteral("speed_disp_unit=1"), QStringLiteral("plate8=12AB34CD") })
                  .status,
        0);
}

TEST(ConfigCommand, BadInputWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    const QByteArray before = readAll(path);
    const QString shortFile = dir.filePath(QStringLiteral("short.bin"));
    // The length alone makes this no settings file, and each of the three commands that read a
    // record must say so.
    writeAll(shortFile, QByteArray(499, '\0'));

    const struct
    {
        // The row with ledoff=1 before no_such=1 shows that one bad assignment also keeps the good
        // ones from being saved. The numbers sit just past what 32 bits hold: 4294967296 for an
        // unsigned field, 2147483648 and -2147483649 for a signed one.
        QStringList args;
        const char *message;
    } cases[] = {
        { { QStringLiteral("show"), shortFile }, "not a settings file: 499 bytes" },
        { { QStringLiteral("verify"), shortFile }, "not a settings file: 499 bytes" },
        { { QStringLiteral("set"), shortFile, QStringLiteral("ledoff=1") },
            "not a settings file: 499 bytes" },
        { { QStringLiteral("show"), dir.filePath(QStringLiteral("missing.bin")) }, "cannot read" },
        { { QStringLiteral("set"), path, QStringLiteral("ledoff=1"), QStringLiteral("no_such=1") },
            "unknown field: no_such" },
        { { QStringLiteral("set"), path, QStringLiteral("ledoff") }, "expected name=value: ledoff" },
        { { QStringLiteral("set"), path }, "nothing to set" },
        { { QStringLiteral("set"), QStringLiteral("--raw"), path }, "nothing to set" },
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
        // Complaints go to standard error only, so a script reading the output never takes one for
        // data.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(readAll(path), before) << qPrintable(c.args.join(u' '));
    }
    EXPECT_EQ(readAll(shortFile), QByteArray(499, '\0'));
}

TEST(ConfigCommand, AFailedWriteIsReported)
{
    QTemporaryDir dir;
    // The folder does not exist, so the file cannot be created. That is a failed write with status
    // 1, not bad input with status 2.
    const QString path = dir.filePath(QStringLiteral("missing/config.bin"));
    const ToolRun run = config({ QStringLiteral("defaults"), path });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(path));
    EXPECT_TRUE(run.err.contains(trText("msg.file_open_fail"))) << qPrintable(run.err);
    // The user must see the text, not the key it is looked up by.
    EXPECT_FALSE(run.err.contains(QLatin1String("msg.file_open_fail")));
    EXPECT_FALSE(QFile::exists(path));
}

// Opening a FIFO for reading waits until something writes to it, so the tool has to look at the
// file type first. A run that opened it would hit the time limit instead of ending with status 2.
TEST(ConfigCommand, OnlyRegularFilesAreReadOrReplaced)
{
    QTemporaryDir dir;
    const QString fifo = makeFifo(dir, "fifo.bin");
    ASSERT_FALSE(fifo.isEmpty());
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    // The link leads to the FIFO, so the type that counts is that of the target.
    ASSERT_TRUE(QFile::link(fifo, link));
    const QStringList argLists[] = {
        { QStringLiteral("show"), fifo },
        { QStringLiteral("verify"), fifo },
        { QStringLiteral("set"), fifo, QStringLiteral("ledoff=1") },
        { QStringLiteral("defaults"), fifo },
        { QStringLiteral("defaults"), link },
    };
    for (const QStringList &args : argLists) {
        const ToolRun run = config(args);
        EXPECT_EQ(run.status, 2) << qPrintable(args.join(u' '));
        EXPECT_TRUE(run.err.contains(QLatin1String("not a regular file"))) << qPrintable(run.err);
    }
    // A save that put a new file over the name would have turned the FIFO or the link into a
    // regular file.
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The FIFO and the link are the two entries; a third would be a temporary file left behind.
    // The System flag is needed to list a FIFO, and Hidden to catch names that begin with a dot.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
        2);
}

TEST(ConfigCommand, SavingThroughALinkChangesItsTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("card")));
    const QString real = dir.filePath(QStringLiteral("card/config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), real }).status, 0);
    // A relative link to a relative link.
    const QString first = dir.filePath(QStringLiteral("first.bin"));
    // Opening second.bin leads to first.bin and from there to card/config.bin. Each target is
    // relative to the folder its link is in, not to the folder the tool runs in.
    const QString second = dir.filePath(QStringLiteral("second.bin"));
    ASSERT_EQ(::symlink("card/config.bin", QFile::encodeName(first).constData()), 0);
    ASSERT_EQ(::symlink("first.bin", QFile::encodeName(second).constData()), 0);

    ASSERT_EQ(config({ QStringLiteral("set"), second, QStringLiteral("ledoff=1") }).status, 0);
    // Both links must survive: a rename onto the name given would have replaced second.bin with a
    // regular file and left the real one unchanged.
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_TRUE(QFileInfo(second).isSymLink());
    // ledoff is the four-byte number at offset 104, low byte first.
    EXPECT_EQ(readAll(real).mid(104, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(config({ QStringLiteral("verify"), real }).status, 0);
}

TEST(ConfigCommand, SaveKeepsOwnerAndGroup)
{
    // Only root may give a file to another user, so the test cannot be set up otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file away needs root";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    // The save below runs as root, so a new file put in place of this one would belong to root
    // unless the owner and group were carried over.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 8765), 0);
    ASSERT_EQ(config({ QStringLiteral("set"), path, QStringLiteral("ledoff=1") }).status, 0);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
}

TEST(ConfigCommand, ASaveRemovesWhatAKilledSaveLeftBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    // What a save killed before its rename leaves, and names that only look alike.
    writeAll(dir.filePath(QStringLiteral(".config.bin.Ab3dE9")), QByteArray(200, 'x'));
    // These two must stay. "notmine" has seven characters where the leftover above has six, and
    // the other file carries the name of a different target.
    writeAll(dir.filePath(QStringLiteral(".config.bin.notmine")), "keep");
    writeAll(dir.filePath(QStringLiteral(".timeset.cfg.Ab3dE9")), "keep");
    ASSERT_EQ(config({ QStringLiteral("set"), path, QStringLiteral("ledoff=1") }).status, 0);
    // Hidden is needed because the names start with a dot, and sorting by name gives the fixed
    // order compared below.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left,
        (QStringList { QStringLiteral(".config.bin.notmine"), QStringLiteral(".timeset.cfg.Ab3dE9"),
            QStringLiteral("config.bin") }));
}

TEST(ConfigCommand, AFileMarkedReadOnlyIsRefusedUnlessForced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    // A card's read-only attribute: no write bit, in a folder that can be written.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    // Root can write whatever the permission bits say, so the refusal has to come from the tool
    // reading the mode. The foreign owner gives the owner check at the end something to prove.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 8765), 0);
    }
    const QByteArray before = readAll(path);
    const struct stat old = statOf(path);

    const ToolRun refused = config({ QStringLiteral("set"), path, QStringLiteral("ledoff=1") });
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("read-only"))) << qPrintable(refused.err);
    EXPECT_TRUE(refused.err.contains(QLatin1String("--force"))) << qPrintable(refused.err);
    EXPECT_EQ(config({ QStringLiteral("defaults"), path }).status, 1);
    EXPECT_EQ(readAll(path), before);
    // The same inode means that the file was not even replaced by an identical copy.
    EXPECT_EQ(statOf(path).st_ino, old.st_ino);

    const ToolRun forced
        = config({ QStringLiteral("set"), QStringLiteral("--force"), path, QStringLiteral("ledoff=1") });
    ASSERT_EQ(forced.status, 0) << qPrintable(forced.err);
    EXPECT_EQ(readAll(path).mid(104, 4), QByteArray::fromHex("01000000"));
    const struct stat now = statOf(path);
    // The mask drops the file type and keeps the permission bits. Forcing the save must not leave
    // the file writable.
    EXPECT_EQ(now.st_mode & 07777, 0444u);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
}

TEST(ConfigCommand, ASaveKeepsAGroupTheUserCannotGiveAFile)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Root is needed for the ownership set up here, and setpriv for running the tool as that user.
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "running as another user needs root and setpriv";
    // The user's own file in the user's folder, of a group the user is not in.
    QTemporaryDir dir;
    // The user has to own the folder to be able to create files in it.
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 4321, 4321), 0);
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);

    // With its extra groups cleared the process belongs to group 4321 alone, and an ordinary user
    // cannot give a file a group they are not in. A new file could not be handed to group 8765,
    // yet the group has to survive the save. HOME and the data folder are moved to places this
    // user can write.
    const ToolRun run = runWith(setpriv,
        { QStringLiteral("--reuid=4321"), QStringLiteral("--regid=4321"), QStringLiteral("--clear-groups"),
            toolPath(), QStringLiteral("config"), QStringLiteral("set"), path, QStringLiteral("ledoff=1") },
        { QStringLiteral("HOME=") + dir.path(),
            QStringLiteral("XDG_DATA_HOME=") + dir.filePath(QStringLiteral("data")) });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(readAll(path).mid(104, 4), QByteArray::fromHex("01000000"));
    const struct stat now = statOf(path);
    EXPECT_EQ(now.st_uid, 4321u);
    EXPECT_EQ(now.st_gid, 8765u);
    EXPECT_EQ(now.st_mode & 07777, 0664u);
}

TEST(ConfigCommand, ANameThatIsNotUtf8IsTheFileChanged)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // U+FFFD is what the byte FF turns into when the name is decoded as text. A tool that passed
    // the name through text would therefore open this file instead of the one meant.
    const QString decoy = dir.filePath(QStringLiteral("c\uFFFD.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), decoy }).status, 0);
    const QByteArray before = readAll(decoy);
    // The file itself, by its bytes.
    ASSERT_EQ(::rename(QFile::encodeName(decoy).constData(), (folder + "/c\xff.bin").constData()), 0);
    // The rename took the decoy's name away, so it is written again with the same contents.
    writeAll(decoy, before);

    // The arguments are passed as bytes, because a QString would already have lost the FF.
    const testsupport::ByteRun run = testsupport::runBytes(
        QFile::encodeName(toolPath()), { "config", "set", "c\xff.bin", "ledoff=1" }, folder);
    // Does not stop the test on failure, so the unlink at the end still runs.
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(readAll(decoy), before);
    const testsupport::ByteRun shown
        = testsupport::runBytes(QFile::encodeName(toolPath()), { "config", "show", "c\xff.bin" }, folder);
    // The newlines on both sides make this match a whole line and not the start of a longer value.
    EXPECT_TRUE(shown.out.contains("\nledoff=1\n")) << shown.err.constData();
    ::unlink((folder + "/c\xff.bin").constData()); // QTemporaryDir passes over names that are not UTF-8
}

TEST(ConfigCommand, OnAFullCardSetWritesInPlaceAndSaysSo)
{
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card"));
    // Declared after the folder and so destroyed before it, since a folder in use as a mount point
    // cannot be removed.
    testsupport::TmpfsMount mount;
    QString why;
    if (!mount.mount(card, QStringLiteral("size=256k"), &why))
        GTEST_SKIP() << why.toStdString();
    const QString path = QDir(card).filePath(QStringLiteral("config.bin"));
    // Has to come before the card is filled, while there is still room to create the file.
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    ASSERT_TRUE(mount.fill(&why)) << why.toStdString();

    // Lies outside the small mount, so there is room for the copy of the old bytes when the card
    // has none.
    const QString data = dir.filePath(QStringLiteral("data"));
    const ToolRun run = runWith(toolPath(),
        { QStringLiteral("config"), QStringLiteral("set"), path, QStringLiteral("ledoff=1") },
        { QStringLiteral("XDG_DATA_HOME=") + data });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // With no room for a second file on the card, the old one has to be overwritten, and the user
    // is told so.
    EXPECT_TRUE(run.err.contains(QLatin1String("in place"))) << qPrintable(run.err);
    EXPECT_EQ(readAll(path).mid(104, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(config({ QStringLiteral("verify"), path }).status, 0);
    // The old bytes were kept only until the new ones read back.
    const QString kept = QDir(data).filePath(QStringLiteral("Torva/torva-viewer/kept-files"));
    // The folder shows that a copy was kept during the write, and its being empty that the copy
    // was removed afterwards.
    EXPECT_TRUE(QFileInfo(kept).isDir());
    EXPECT_EQ(QDir(kept).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST(ConfigCommand, KilledSavesNeverLeaveAPartialFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(config({ QStringLiteral("defaults"), path }).status, 0);
    ASSERT_EQ(config({ QStringLiteral("set"), path, QStringLiteral("ledoff=1") }).status, 0);
    // These two complete files are the only contents allowed after a kill. The save is made with
    // the tool itself so that the check word is included.
    const QByteArray on = readAll(path);
    ASSERT_EQ(config({ QStringLiteral("set"), path, QStringLiteral("ledoff=0") }).status, 0);
    const QByteArray off = readAll(path);
    QRandomGenerator random(2024);
    // The value alternates, so a run that follows a completed save has a real change to write.
    for (int i = 0; i < 200; ++i) {
        QProcess tool;
        tool.start(toolPath(),
            { QStringLiteral("config"), QStringLiteral("set"), path,
                i % 2 ? QStringLiteral("ledoff=1") : QStringLiteral("ledoff=0") });
        ASSERT_TRUE(tool.waitForStarted());
        // A kill at any moment of the run, the save included: whatever it finds, the file is whole.
        QThread::usleep(random.bounded(20000));
        tool.kill();
        // The process has to be gone before the file is read, or it could still change it in
        // between.
        tool.waitForFinished();
        const QByteArray now = readAll(path);
        ASSERT_TRUE(now == on || now == off) << "run " << i << ": " << now.size() << " bytes";
    }
}
