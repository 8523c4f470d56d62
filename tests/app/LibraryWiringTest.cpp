// The library reached from the real main window: backing up the open card from the menu, opening
// the library in the list, and a search result played at its moment.
#include "TRVAppDelegate.h"

#include "CustomWindow.h"
#include "IsolatedSettings.h"
#include "LibrarySettings.h"
#include "TRVBackupWindowController.h"
#include "TRVCardBar.h"
#include "TRVLibraryListModel.h"
#include "TRVLibraryWindowController.h"
#include "TRVMediaListModel.h"
#include "TRVMediaPlayer.h"
#include "TRVPlaybackController.h"
#include "TRVTexts.h"
#include "TestClips.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The second is long enough that playing from its start cannot reach the moment in the time given.
constexpr double kSeconds[] = { 4.0, 30.0 };
constexpr double kMoment = 20.0;
const char *const kNames[] = { "alwa_20240517_083000_F.mp4", "alwa_20240517_083004_F.mp4" };

class LibraryWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_card.isValid() && m_library.isValid());
        const QString normal = QDir(m_card.path()).filePath(QStringLiteral("Normal"));
        ASSERT_TRUE(QDir().mkpath(normal));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(testsupport::makeTestClip(
                QDir(normal).filePath(QLatin1String(kNames[i])), QSize(160, 120), kSeconds[i], 10));
        setLibraryFolderSetting(m_library.path());
        delegate = std::make_unique<TRVAppDelegate>();
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
    }

    void TearDown() override
    {
        for (QMessageBox *box : testsupport::visibleMessageBoxes())
            box->done(QMessageBox::Cancel);
        delegate.reset();
    }

    void trigger(const char *name)
    {
        auto *action = delegate->window()->findChild<QAction *>(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        action->trigger();
    }

    void openCard()
    {
        QSignalSpy reloaded(delegate.get(), &TRVAppDelegate::mediaListReloaded);
        delegate->openMediaDirectory(m_card.path());
        ASSERT_TRUE(reloaded.wait(10000));
        ASSERT_EQ(delegate->mediaList()->medias().size(), 2);
    }

    // From the menu, as the user does; the alert at its end is read and closed.
    void backUpFromMenu()
    {
        trigger("backUpCard");
        TRVBackupWindowController *window = delegate->backupWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !window->isRunning(); }, 60000));
        EXPECT_EQ(window->lastOutcome().status, BackupOutcome::Status::Done)
            << window->lastOutcome().message.toStdString();
        EXPECT_EQ(window->libraryFolder(), m_library.path());
        for (QMessageBox *box : testsupport::visibleMessageBoxes())
            box->accept();
    }

    testsupport::IsolatedSettings m_settings;
    QTemporaryDir m_card;
    QTemporaryDir m_library;
    std::unique_ptr<TRVAppDelegate> delegate;
};

TEST_F(LibraryWiringTest, BackUpCardFromTheMenuCopiesTheOpenCardFolder)
{
    openCard();
    backUpFromMenu();
    EXPECT_EQ(delegate->backupWindow()->lastOutcome().copied, 2);
}

TEST_F(LibraryWiringTest, WithoutACardTheUserIsToldSo)
{
    trigger("backUpCard");
    EXPECT_FALSE(delegate->backupWindow());
    QMessageBox *box = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QList<QMessageBox *> boxes = testsupport::visibleMessageBoxes();
        return (box = boxes.isEmpty() ? nullptr : boxes.first()) != nullptr;
    }));
    EXPECT_EQ(
        box->informativeText().isEmpty() ? box->text() : box->informativeText(), trText("archive.no_card"));
}

TEST_F(LibraryWiringTest, TheCardBarBacksUpTheOfferedCard)
{
    openCard();
    TRVCardBar *bar = delegate->cardBar();
    bar->offer(m_card.path(), QStringLiteral("CARD"));
    ASSERT_TRUE(bar->backUpButton()->isVisible());
    bar->backUpButton()->click();
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(delegate->backupWindow());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->backupWindow()->isRunning(); }, 60000));
    EXPECT_EQ(delegate->backupWindow()->lastOutcome().copied, 2);
}

// The library lists in the main window as a card does, its days beside it; a result of its search
// plays that recording from that moment.
TEST_F(LibraryWiringTest, OpenLibraryListsItsRecordingsAndPlaysAMoment)
{
    openCard();
    backUpFromMenu();

    QSignalSpy reloaded(delegate.get(), &TRVAppDelegate::mediaListReloaded);
    trigger("openLibrary");
    TRVLibraryWindowController *library = delegate->libraryWindow();
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(library->model()->rowCount(), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !reloaded.isEmpty(); }, 10000));
    const QVector<TRVMediaPtr> listed = delegate->mediaList()->medias();
    ASSERT_EQ(listed.size(), 2);
    const QString root = QFileInfo(m_library.path()).canonicalFilePath() + QLatin1Char('/');
    for (const TRVMediaPtr &media : listed)
        EXPECT_TRUE(QFileInfo(media->path()).canonicalFilePath().startsWith(root))
            << media->path().toStdString();

    const QString second = library->model()->pathAt(1);
    ASSERT_EQ(QFileInfo(second).fileName(), QLatin1String(kNames[1]));
    emit library->recordingActivated(second, kMoment);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return delegate->playback()->mediaIndex() == 1
                && delegate->playback()->loadState() == TRVPlaybackController::LoadState::Started;
        },
        20000));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return delegate->playback()->player()->time() >= (kMoment - 1) * 1000; }, 15000))
        << delegate->playback()->player()->time();
}

} // namespace
