// Names that are not valid UTF-8 (a card written by a Korean EUC-KR system): the tool takes them
// from its command line as bytes, lists them as bytes, and opens what it listed.
#include "TestSupport.h"

#include <QByteArrayList>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the tool as a child process and checks its exit status, output bytes and resulting files.
// Arguments go through posix_spawn untouched, and both output streams land in files that are read
// back before the next run overwrites them. The suite makes one demo card, renames it to bytes
// that are not UTF-8, and shares its path between the tests through static members. Teardown
// undoes the rename so that the temporary folder can be removed.
extern char **environ;

namespace {

const QByteArray kNotText("\xC7\xD1\xB1\xDB"); // "Korean" in EUC-KR
const QByteArray kReplacement("\xEF\xBF\xBD"); // U+FFFD in UTF-8

// A status of -1 means the tool could not be started or waited for, -3 that it did not exit
// normally; otherwise it is the exit code.
struct ByteRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readAll(const QByteArray &path)
{
    QFile file(QString::fromLatin1(path)); // the temporary folder's own name is plain ASCII
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs torva-tool with arguments passed as bytes; QProcess would turn them into text first.
ByteRun toolBytes(const QByteArrayList &args)
{
    // One folder serves every call, and O_TRUNC clears the last run's text. Two calls at the same
    // time would overwrite each other's output.
    static QTemporaryDir outputs;
    const QByteArray outPath = QFile::encodeName(outputs.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(outputs.filePath(QStringLiteral("err")));
    const QByteArray program = QFile::encodeName(testsupport::toolPath());
    // The pointers borrow from program and args, which must stay alive and unchanged until
    // posix_spawn returns. The const_cast only satisfies its signature, and the closing nullptr
    // marks the end of the list.
    std::vector<char *> argv { const_cast<char *>(program.constData()) };
    for (const QByteArray &arg : args)
        argv.push_back(const_cast<char *>(arg.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ByteRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid)
        return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    run.out = readAll(outPath);
    run.err = readAll(errPath);
    return run;
}

// Names come in directory order, which is unspecified, so only lists of at most one name compare
// reliably. A folder that cannot be opened gives an empty list.
QByteArrayList entriesOf(const QByteArray &folder)
{
    QByteArrayList names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    return names;
}

// lstat does not follow links, so a symbolic link to a regular file gives false.
bool isRegularFile(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

class NativePathsTool : public ::testing::Test
{
protected:
    // One demo card for the suite, moved to a folder whose name is not text.
    static void SetUpTestSuite()
    {
        root = new QTemporaryDir;
        const QByteArray plain = QFile::encodeName(root->filePath(QStringLiteral("card")));
        cardMade = toolBytes({ "demo-card", plain }).status == 0;
        card = QFile::encodeName(root->path()) + '/' + kNotText;
        // The rename is tried only after the tool succeeded. Each test that needs the card asserts
        // cardMade first, since a failure here is not reported by itself.
        cardMade = cardMade && ::rename(plain.constData(), card.constData()) == 0;
    }
    // QTemporaryDir removes by text names; give the card its plain name back first.
    static void TearDownTestSuite()
    {
        ::unlink(settingsFile.constData());
        ::rename(card.constData(), QFile::encodeName(root->filePath(QStringLiteral("card"))).constData());
        delete root;
    }

    static inline QTemporaryDir *root = nullptr;
    static inline QByteArray card;
    static inline bool cardMade = false;
    // Stays empty until the config test sets it; teardown unlinks it by bytes, because its name is
    // not text either.
    static inline QByteArray settingsFile;
};

} // namespace

TEST_F(NativePathsTool, ScanListsTheBytesAndTelemetryOpensWhatWasListed)
{
    ASSERT_TRUE(cardMade);
    const ByteRun scan = toolBytes({ "scan", card });
    ASSERT_EQ(scan.status, 0) << scan.err.constData();
    const QByteArrayList lines = scan.out.split('\n');
    // Splitting "row\n" gives the row and an empty last part, so two parts mean at least one
    // finished line.
    ASSERT_GE(lines.size(), 2);
    const QByteArrayList fields = lines.first().split('\t');
    ASSERT_EQ(fields.size(), 4) << lines.first().constData();
    const QByteArray path = fields.at(3);
    EXPECT_TRUE(path.startsWith(card + '/')) << path.constData();
    EXPECT_FALSE(path.contains(kReplacement));

    // The listed path goes back unchanged: a byte lost in the listing would make this open fail.
    const ByteRun telemetry = toolBytes({ "telemetry", path });
    EXPECT_EQ(telemetry.status, 0) << telemetry.err.constData();
    // One line break ends the header and another ends at least one row.
    EXPECT_GE(telemetry.out.count('\n'), 2);
}

TEST_F(NativePathsTool, ConfigWritesAndReadsTheNameItWasGiven)
{
    ASSERT_TRUE(cardMade);
    const QByteArray folder = card + "/settings";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // The byte FF occurs nowhere in valid UTF-8, so this name cannot pass through text unharmed.
    const QByteArray name = "\xFF" + kNotText + ".bin";
    const QByteArray file = folder + '/' + name;
    // Recorded before the tool writes anything, so teardown still removes the file when a later
    // assertion ends the test.
    settingsFile = file;

    const ByteRun defaults = toolBytes({ "config", "defaults", file });
    ASSERT_EQ(defaults.status, 0) << defaults.err.constData();
    EXPECT_EQ(entriesOf(folder), QByteArrayList { name });
    EXPECT_TRUE(isRegularFile(file));

    EXPECT_EQ(toolBytes({ "config", "set", file, "vid_brightness=1" }).status, 0);
    EXPECT_EQ(toolBytes({ "config", "verify", file }).status, 0);
    const ByteRun show = toolBytes({ "config", "show", file });
    EXPECT_EQ(show.status, 0) << show.err.constData();
    EXPECT_TRUE(show.out.contains("vid_brightness")) << show.out.constData();
    EXPECT_EQ(entriesOf(folder), QByteArrayList { name }) << "a save leaves no other file";
}

TEST_F(NativePathsTool, MessagesShowReplacementCharacters)
{
    const QByteArray missing = QFile::encodeName(root->path()) + "/gone-" + kNotText + ".mp4";
    const ByteRun run = toolBytes({ "telemetry", missing });
    EXPECT_EQ(run.status, 2);
    // C7 opens a two-byte sequence that D1 cannot continue, so a replacement character follows
    // "gone-" directly. D1 B1 happens to be a valid pair, which is why only the first replacement
    // is checked.
    EXPECT_TRUE(run.err.contains("gone-" + kReplacement)) << run.err.constData();
    EXPECT_FALSE(run.err.contains(kNotText));
}
