#include "CaptureFiles.h"
#include "CaptureTestClip.h"
#include "TRVFrameCapture.h"
#include "TRVVlcPlayer.h"
#include "TRVTexts.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::waitUntil;

namespace {

// Points QDir::tempPath() at a folder of the test's own.
class PrivateTempRoot
{
public:
    PrivateTempRoot() : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(m_root.path())); }
    ~PrivateTempRoot() { m_old.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_old); }
    QString path() const { return m_root.path(); }
    QString privateFolder() const { return m_root.filePath(QStringLiteral("torva-%1").arg(geteuid())); }

private:
    QTemporaryDir m_root;
    QByteArray m_old;
};

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class FrameCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clip.ok) << "ffmpeg could not make the test clip";
        ASSERT_TRUE(player.isValid());
        capture.setSavePathQuestion([this](const QString &proposed, const QString &folder) {
            asked.append({proposed, folder});
            return answer;
        });
        capture.setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }

    void startPlaying()
    {
        QSignalSpy firstFrame(&player, &TRVMediaPlayer::firstFrameShown);
        ASSERT_TRUE(player.load(clip.path));
        player.play();
        ASSERT_TRUE(firstFrame.wait(10000));
        ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }));
    }

    // A capture of the playing picture, to its end (the snapshot is written on another thread).
    void captureAndWait()
    {
        QSignalSpy ended(&capture, &TRVFrameCapture::captureEnded);
        capture.captureVideo();
        EXPECT_TRUE(asked.isEmpty()); // the snapshot is still being written on another thread
        ASSERT_TRUE(ended.wait(10000));
    }

    QMessageBox *alert() const { return window.findChild<QMessageBox *>(); }

    const CaptureTestClip &clip = CaptureTestClip::get(); // made before TMPDIR moves
    PrivateTempRoot tempRoot;
    QTemporaryDir target;
    TRVVlcPlayer player{QStringList{QStringLiteral("--aout=dummy")}};
    QWidget window;
    TRVFrameCapture capture{&player, nullptr, &window};
    QString answer;
    QList<QPair<QString, QString>> asked;
    QList<QUrl> opened;
};

} // namespace

TEST_F(FrameCaptureTest, SavesTheShownFrameInTheFormatItsNameSays)
{
    startPlaying();
    const struct
    {
        const char *name;
        const char *format;
    } cases[] = {{"torva_capture.png", "png"}, {"frame.jpg", "jpeg"}, {"Frame.JPEG", "jpeg"}, {"frame.bmp", "bmp"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        opened.clear();
        answer = target.filePath(QLatin1String(c.name));
        captureAndWait();

        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.at(0).first, QStringLiteral("torva_capture.png"));
        EXPECT_EQ(asked.at(0).second, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QImageReader saved(answer);
        EXPECT_EQ(saved.format(), QByteArray(c.format));
        EXPECT_EQ(saved.read().size(), clip.size);

        // The snapshot itself stays JPEG in the private folder and is the file shown in the viewer.
        const QString snapshot = QDir(tempRoot.privateFolder()).filePath(QStringLiteral("torva_capture.jpg"));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(snapshot));
        EXPECT_EQ(QImageReader(snapshot).format(), QByteArray("jpeg"));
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
    ASSERT_TRUE(paused.wait(5000));
    ASSERT_FALSE(player.isPlaying());
    capture.captureAction()->trigger();

    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_FALSE(QFile::exists(QDir(tempRoot.privateFolder()).filePath(QStringLiteral("torva_capture.jpg"))));
}

TEST_F(FrameCaptureTest, ReplacesAConfirmedExistingFile)
{
    answer = testsupport::touchFile(target.path(), QStringLiteral("old.png"), QByteArrayLiteral("old content"));
    startPlaying();
    captureAndWait();

    QImageReader saved(answer);
    EXPECT_EQ(saved.format(), QByteArray("png"));
    EXPECT_EQ(saved.read().size(), clip.size);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(FrameCaptureTest, ReportsACopyThatFails)
{
    answer = target.filePath(QStringLiteral("no-such-folder/frame.png"));
    startPlaying();
    captureAndWait();

    EXPECT_FALSE(QFile::exists(answer));
    QMessageBox *box = alert();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Warning"));
    EXPECT_EQ(box->informativeText(), trText("msg.file_open_fail"));
    EXPECT_FALSE(box->informativeText().isEmpty());
    box->accept();
}

TEST_F(FrameCaptureTest, KeepsTheSnapshotInAPrivateFolderAndNeverFollowsALink)
{
    // Another user's link at the old shared name must not be written through.
    const QString victim = testsupport::touchFile(target.path(), QStringLiteral("victim.txt"), QByteArrayLiteral("keep"));
    ASSERT_TRUE(QFile::link(victim, QDir(tempRoot.path()).filePath(QStringLiteral("torva_capture.jpg"))));
    answer = target.filePath(QStringLiteral("frame.jpg"));
    startPlaying();
    captureAndWait();

    const QString folder = tempRoot.privateFolder();
    EXPECT_EQ(privateCaptureFolder(), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(captureFilePath(), QDir(folder).filePath(QStringLiteral("torva_capture.jpg")));
    EXPECT_TRUE(QFile::exists(answer));
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("keep"));
}

TEST_F(FrameCaptureTest, RefusesAPrivateFolderThatIsNotOurs)
{
    const QString folder = tempRoot.privateFolder();
    const QString elsewhere = target.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);

    const struct
    {
        const char *what;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to another folder", [&] { return QFile::link(elsewhere, folder); }},
        {"a folder open to others", [&] {
             return QDir().mkdir(folder) && ::chmod(QFile::encodeName(folder).constData(), 0755) == 0;
         }},
        {"a plain file", [&] { return !testsupport::touchFile(tempRoot.path(), QFileInfo(folder).fileName()).isEmpty(); }},
    };
    startPlaying();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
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
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
    }
    QFile::remove(folder);
    QDir(folder).removeRecursively();
}
