/*
 * Runs TRVFrameCapture against a real player and checks the saved file, the private snapshot
 * folder, the opened URL and the alerts. The fixture replaces the save dialog and the URL opener
 * with lambdas that record their calls. A test sets answer, and whileAsked if it must act during
 * the question, then calls startPlaying() and captureAndWait(). A capture writes a snapshot under
 * the redirected TMPDIR, asks for a path, copies the picture there and opens the copy; the
 * snapshot must be gone at the end. One test leaves the real save dialog in place.
 */
#include "CaptureFiles.h"
#include "CaptureTestClip.h"
#include "TRVFrameCapture.h"
#include "TRVTexts.h"
#include "TRVVlcPlayer.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::waitUntil;

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type,
// and 0 stands for a failed call, which matches none of the modes the tests expect.
mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class FrameCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clip.ok) << "ffmpeg could not make the test clip";
        ASSERT_TRUE(player.isValid());
        // Stands in for the save dialog. The private files are listed before whileAsked runs, so
        // the list shows the state at the moment of the question.
        capture.setSavePathQuestion([this](const QString &proposed, const QString &folder) {
            asked.append({ proposed, folder });
            filesWhileAsked.append(tempRoot.privateFiles());
            if (whileAsked)
                whileAsked();
            return answer;
        });
        capture.setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }

    void startPlaying()
    {
        // The spy exists before play(), so the first frame cannot be missed. isPlaying() is polled
        // afterwards because a capture does nothing unless the player is playing.
        QSignalSpy firstFrame(&player, &TRVMediaPlayer::firstFrameShown);
        ASSERT_TRUE(player.load(clip.path));
        player.play();
        ASSERT_TRUE(firstFrame.wait(10000));
        ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }));
    }

    // A capture of the playing picture, to its end (the snapshot is written on another thread).
    void captureAndWait()
    {
        // The check for an empty asked list covers earlier captures too, so a test that captures
        // more than once must clear asked before each call.
        QSignalSpy ended(&capture, &TRVFrameCapture::captureEnded);
        capture.captureVideo();
        EXPECT_TRUE(asked.isEmpty()); // the snapshot is still being written on another thread
        ASSERT_TRUE(ended.wait(10000));
    }

    QMessageBox *alert() const { return window.findChild<QMessageBox *>(); }

    // The warning of a save that failed, naming the file; dismissed.
    void expectSaveFailedAlert()
    {
        QMessageBox *box = alert();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), QStringLiteral("Warning"));
        // Keeps the message up to its %2 and fills %1 with the path, so the wording after that
        // point is not compared. An empty prefix would match any text, hence the assertion.
        const QString prefix = trText("msg.capture_save_failed").section(QStringLiteral("%2"), 0, 0);
        ASSERT_FALSE(prefix.isEmpty());
        EXPECT_TRUE(box->informativeText().startsWith(prefix.arg(answer)))
            << box->informativeText().toStdString();
        // done() only closes the box. Deleting it takes it out of the window's children, so a
        // later alert() cannot find it again.
        box->done(QMessageBox::Ok);
        delete box;
    }

    const CaptureTestClip &clip = CaptureTestClip::get(); // made before TMPDIR moves
    // Members are destroyed in reverse order, so TMPDIR is restored only after the capture, the
    // window and the player are gone. The target folder is created after the move and so lies
    // inside this root.
    PrivateTempRoot tempRoot;
    QTemporaryDir target;
    TRVVlcPlayer player { QStringList { QStringLiteral("--aout=dummy") } };
    QWidget window;
    TRVFrameCapture capture { &player, nullptr, &window };
    QString answer;
    std::function<void()> whileAsked;
    QList<QStringList> filesWhileAsked;
    QList<QPair<QString, QString>> asked;
    QList<QUrl> opened;
};

} // namespace

TEST_F(FrameCaptureTest, SavesTheShownFrameInTheFormatItsNameSays)
{
    startPlaying();
    // Four names give three formats: .jpg and .JPEG both read back as jpeg, so the case of the
    // suffix must not matter.
    const struct
    {
        const char *name;
        const char *format;
    } cases[] = { { "torva_capture.png", "png" }, { "frame.jpg", "jpeg" }, { "Frame.JPEG", "jpeg" },
        { "frame.bmp", "bmp" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round expects exactly one question and one opened URL, so the records start empty.
        asked.clear();
        opened.clear();
        answer = target.filePath(QLatin1String(c.name));
        captureAndWait();

        ASSERT_EQ(asked.size(), 1);
        // The proposed name and folder are the same in each round, whatever name was answered
        // before.
        EXPECT_EQ(asked.at(0).first, QStringLiteral("torva_capture.png"));
        EXPECT_EQ(asked.at(0).second, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QImageReader saved(answer);
        EXPECT_EQ(saved.format(), QByteArray(c.format));
        EXPECT_EQ(saved.read().size(), clip.size);

        // The saved copy is shown in the viewer; the snapshot is gone.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(answer));
        EXPECT_EQ(tempRoot.privateFiles(), QStringList());
    }
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(FrameCaptureTest, DoesNothingUnlessPlaying)
{
    answer = target.filePath(QStringLiteral("frame.png"));
    capture.captureVideo(); // nothing loaded

    startPlaying();
    QSignalSpy paused(&player, &TRVMediaPlayer::paused);
    player.pause();
    // Pausing takes effect later, so the test waits for the signal before it tries to capture.
    ASSERT_TRUE(paused.wait(5000));
    ASSERT_FALSE(player.isPlaying());
    // This attempt goes through the action, the one above through captureVideo(), so both ways in
    // are covered while the player is not playing.
    capture.captureAction()->trigger();

    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_EQ(tempRoot.privateFiles(), QStringList());
}

TEST_F(FrameCaptureTest, ReplacesAConfirmedExistingFile)
{
    // Returning an existing path from the replaced question is what a dialog does once the user
    // has agreed to overwrite.
    answer
        = testsupport::touchFile(target.path(), QStringLiteral("old.png"), QByteArrayLiteral("old content"));
    startPlaying();
    captureAndWait();

    // Reading the file back as a PNG of the clip's size shows that the old text was replaced and
    // not merely kept.
    QImageReader saved(answer);
    EXPECT_EQ(saved.format(), QByteArray("png"));
    EXPECT_EQ(saved.read().size(), clip.size);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(FrameCaptureTest, ReportsACopyThatFails)
{
    // The parent folder does not exist, so the copy cannot be created although the snapshot was
    // written.
    answer = target.filePath(QStringLiteral("no-such-folder/frame.png"));
    startPlaying();
    captureAndWait();

    EXPECT_FALSE(QFile::exists(answer));
    expectSaveFailedAlert();
    EXPECT_TRUE(opened.isEmpty());
    // The snapshot must be removed after a failed save as well.
    EXPECT_EQ(tempRoot.privateFiles(), QStringList());
}

TEST_F(FrameCaptureTest, KeepsTheSnapshotInAPrivateFolderAndNeverFollowsALink)
{
    // Another user's link at the old shared name must not be written through.
    const QString victim
        = testsupport::touchFile(target.path(), QStringLiteral("victim.txt"), QByteArrayLiteral("keep"));
    ASSERT_TRUE(QFile::link(victim, QDir(tempRoot.path()).filePath(QStringLiteral("torva_capture.jpg"))));
    answer = target.filePath(QStringLiteral("frame.jpg"));
    QList<mode_t> modes;
    // The modes have to be read during the question, since the snapshot no longer exists when
    // captureAndWait() returns.
    whileAsked = [&] {
        for (const QString &name : tempRoot.privateFiles())
            modes.append(modeOf(QDir(tempRoot.privateFolder()).filePath(name)));
    };
    startPlaying();
    captureAndWait();

    const QString folder = tempRoot.privateFolder();
    EXPECT_EQ(privateCaptureFolder(), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    // While the save dialog was open, its snapshot was there, a file of the user's alone.
    ASSERT_EQ(filesWhileAsked.size(), 1);
    // The comparison with a list of one also requires that exactly one snapshot was present.
    EXPECT_EQ(modes, QList<mode_t> { mode_t(0600) });
    EXPECT_TRUE(QFile::exists(answer));
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("keep"));
}

TEST_F(FrameCaptureTest, RefusesAPrivateFolderThatIsNotOurs)
{
    const QString folder = tempRoot.privateFolder();
    // This folder gets mode 0700, so its permissions give no ground for refusal and the link alone
    // must be the reason.
    const QString elsewhere = target.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);

    // Each plant function puts a different wrong entry at the private folder's path and returns
    // false if it could not.
    const struct
    {
        const char *what;
        std::function<bool()> plant;
    } cases[] = {
        { "a link to another folder", [&] { return QFile::link(elsewhere, folder); } },
        { "a folder open to others",
            [&] {
                return QDir().mkdir(folder) && ::chmod(QFile::encodeName(folder).constData(), 0755) == 0;
            } },
        { "a plain file",
            [&] {
                return !testsupport::touchFile(tempRoot.path(), QFileInfo(folder).fileName()).isEmpty();
            } },
    };
    startPlaying();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // remove() takes away a link or a plain file, removeRecursively() a real folder. The link
        // has to go first, so that the second call cannot reach through it into the other folder.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(c.plant());
        QString error;
        EXPECT_TRUE(privateCaptureFolder(&error).isEmpty());
        EXPECT_FALSE(error.isEmpty());

        asked.clear();
        answer = target.filePath(QStringLiteral("frame.png"));
        capture.captureVideo();
        EXPECT_TRUE(asked.isEmpty());
        // In the link case a snapshot written through the link would show up here.
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
    }
    QFile::remove(folder);
    QDir(folder).removeRecursively();
}

TEST_F(FrameCaptureTest, TwoViewersOfOneUserNeverSaveEachOthersPicture)
{
    const CaptureTestClip &otherClip = CaptureTestClip::other();
    ASSERT_TRUE(otherClip.ok);
    // The picture size is what tells the two viewers' files apart at the end: 352x288 against
    // 176x144.
    ASSERT_NE(otherClip.size, clip.size);
    TRVVlcPlayer otherPlayer { QStringList { QStringLiteral("--aout=dummy") } };
    QWidget otherWindow;
    TRVFrameCapture otherCapture { &otherPlayer, nullptr, &otherWindow };
    const QString otherAnswer = target.filePath(QStringLiteral("other.png"));
    otherCapture.setSavePathQuestion([&](const QString &, const QString &) { return otherAnswer; });
    otherCapture.setUrlOpener([](const QUrl &) { return true; });

    QSignalSpy otherFirstFrame(&otherPlayer, &TRVMediaPlayer::firstFrameShown);
    ASSERT_TRUE(otherPlayer.load(otherClip.path));
    otherPlayer.play();
    ASSERT_TRUE(otherFirstFrame.wait(10000));
    ASSERT_TRUE(waitUntil([&] { return otherPlayer.isPlaying(); }));
    startPlaying();

    // The second viewer captures and saves while the first one's save dialog is open.
    whileAsked = [&] {
        // The first viewer's snapshot is already on disk when this runs. Waiting here lets the
        // second capture write, save and remove its own snapshot inside the first one's question,
        // so a shared snapshot name would spoil the first picture.
        QSignalSpy otherEnded(&otherCapture, &TRVFrameCapture::captureEnded);
        otherCapture.captureVideo();
        ASSERT_TRUE(otherEnded.wait(10000));
    };
    answer = target.filePath(QStringLiteral("first.png"));
    captureAndWait();

    EXPECT_EQ(QImageReader(answer).size(), clip.size);
    EXPECT_EQ(QImageReader(otherAnswer).size(), otherClip.size);
    EXPECT_EQ(tempRoot.privateFiles(), QStringList());
}

TEST_F(FrameCaptureTest, LeavesWhatIsNotARegularFileAloneAndSaysSo)
{
    const QString fifo = target.filePath(QStringLiteral("pipe.png"));
    // Opening a FIFO for writing blocks while nobody reads it, so a save that simply opened the
    // path could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = target.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct
    {
        QString path;
        // The type is compared after the save, which shows that the entry was not replaced by a
        // regular file.
        mode_t type;
    } cases[] = { { fifo, S_IFIFO }, { folder, S_IFDIR }, { QStringLiteral("/dev/full"), S_IFCHR } };
    startPlaying();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        answer = c.path;
        asked.clear();
        opened.clear();
        captureAndWait();

        struct stat st
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(c.path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        QMessageBox *box = alert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Warning"));
        EXPECT_EQ(box->informativeText(), trText("msg.capture_not_file").arg(c.path));
        box->done(QMessageBox::Ok);
        // The box is deleted so that alert() finds the next round's box and not this one.
        delete box;
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(tempRoot.privateFiles(), QStringList());
    }
    EXPECT_TRUE(QDir(folder).isEmpty());
    // Hidden and system entries are included, so a temporary file left beside the target would be
    // noticed. The list comes sorted by name, folder before pipe.
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(target.path()).entryList(everything),
        (QStringList { QStringLiteral("folder.png"), QStringLiteral("pipe.png") }));
}

namespace {

// A real tmpfs with no room left, mounted for the test (root only).
class FullFileSystem
{
public:
    // A failed mount is not an error here: the reason goes into why, which the caller checks in
    // order to skip the test.
    explicit FullFileSystem(const QString &path)
        : m_path(path)
    {
        QString err;
        if (testsupport::runProgram(QStringLiteral("mount"),
                { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=256k"), QStringLiteral("torva-test"), path },
                nullptr, &err)
            != 0) {
            why = QStringLiteral("cannot mount a tmpfs: ") + err.trimmed();
            return;
        }
        m_mounted = true;
    }
    ~FullFileSystem()
    {
        // The lazy unmount detaches the file system even if something still uses it. It must
        // happen before the folder above the mount point is removed.
        if (m_mounted)
            testsupport::runProgram(QStringLiteral("umount"), { QStringLiteral("-l"), m_path });
    }
    // Writes until the file system is full.
    bool fill()
    {
        QFile filler(QDir(m_path).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        // flush() is needed because QFile buffers: without it a write could succeed in memory on a
        // full disk. With 256k of room the loop ends after at most 64 blocks of 4096 bytes.
        while (filler.write(block) == block.size() && filler.flush()) { }
        return true;
    }
    QString why;

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace

TEST_F(FrameCaptureTest, AFullDiskIsAFailureAndKeepsTheOldFileWhole)
{
    const QString mountPoint = target.filePath(QStringLiteral("card"));
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    // As a local object this is unmounted before the fixture deletes the target folder that holds
    // the mount point.
    FullFileSystem disk(mountPoint);
    if (!disk.why.isEmpty())
        GTEST_SKIP() << disk.why.toStdString();
    const QByteArray old("old picture");
    // Written before fill(), as there would be no room for it afterwards.
    answer = testsupport::touchFile(mountPoint, QStringLiteral("frame.png"), old);
    ASSERT_TRUE(disk.fill());
    startPlaying();
    captureAndWait();

    QFile kept(answer);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    expectSaveFailedAlert();
    EXPECT_TRUE(opened.isEmpty());
    // Only the two known files may remain, so a partly written copy must have been cleaned up.
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("filler"), QStringLiteral("frame.png") }));
    EXPECT_EQ(tempRoot.privateFiles(), QStringList());
}

// The real save dialog: an existing file is replaced only once the user has said so.
TEST_F(FrameCaptureTest, TheSaveDialogAsksBeforeAnExistingFileIsReplaced)
{
    // No save path question is set on this one, so it opens the real dialog.
    TRVFrameCapture realCapture { &player, nullptr, &window };
    realCapture.setUrlOpener([this](const QUrl &url) {
        opened.append(url);
        return true;
    });
    const QByteArray old("old content");
    answer = testsupport::touchFile(target.path(), QStringLiteral("old.png"), old);
    window.show();
    startPlaying();

    // The refusal comes first, which leaves the old file in place for the round that replaces it.
    for (const bool replace : { false, true }) {
        SCOPED_TRACE(replace ? "replaced" : "kept");
        opened.clear();
        QSignalSpy ended(&realCapture, &TRVFrameCapture::captureEnded);
        realCapture.captureVideo();
        QFileDialog *panel = nullptr;
        // The dialog appears only after the snapshot has been written on another thread, so it is
        // polled for.
        ASSERT_TRUE(waitUntil([&] {
            panel = window.findChild<QFileDialog *>();
            return panel && panel->isVisible();
        }));

        // The question comes up inside accept(); it is answered from the event loop.
        QMessageBox *question = nullptr;
        bool answered = false;
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The timer keeps ticking, so answered makes sure the button is clicked only once;
            // ticks before the question appears do nothing.
            if (!question || answered)
                return;
            answered = true;
            EXPECT_TRUE(question->text().contains(QStringLiteral("old.png")))
                << question->text().toStdString();
            question->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        answerer.start();
        panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(answer);
        // accept() is protected in QFileDialog, so it is called by name. The direct call returns
        // only after the question has been answered, and then the timer can stop.
        QMetaObject::invokeMethod(panel, "accept", Qt::DirectConnection);
        answerer.stop();
        EXPECT_TRUE(answered);

        if (!replace) {
            // Still asking for a name; the file is as it was.
            EXPECT_TRUE(panel->isVisible());
            QFile kept(answer);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), old);
            // Declining the replacement leaves the dialog open, so it has to be rejected to end
            // the capture.
            panel->reject();
            ASSERT_TRUE(ended.count() == 1 || ended.wait(10000));
            EXPECT_TRUE(opened.isEmpty());
        } else {
            ASSERT_TRUE(ended.count() == 1 || ended.wait(10000));
            EXPECT_EQ(QImageReader(answer).size(), clip.size);
            EXPECT_EQ(opened.size(), 1);
        }
        EXPECT_EQ(tempRoot.privateFiles(), QStringList());
        // The old dialog must be gone before the next round, or findChild() could return it
        // instead of the new one.
        ASSERT_TRUE(waitUntil([&] { return window.findChild<QFileDialog *>() == nullptr; }));
    }
}
