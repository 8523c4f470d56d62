// The library reached from the real main window: backing up the open card from the menu, opening
// the library in the list, a search result played at its moment, quitting while a backup runs, and
// the lists after a backup.
#include "TRVAppDelegate.h"

#include "MainWindowViews.h"

#include "CustomWindow.h"
#include "IsolatedSettings.h"
#include "LibrarySettings.h"
#include "TRVBackupWindowController.h"
#include "TRVCardBar.h"
#include "TRVImpactMarker.h"
#include "TRVLibraryFlow.h"
#include "TRVLibraryIndex.h"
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
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// The second is long enough that playing from its start cannot reach the moment in the time given.
constexpr double kSeconds[] = { 4.0, 30.0 };
// In seconds. It lies inside the second recording (30 s) and far beyond the end of the first (4
// s).
constexpr double kMoment = 20.0;
// The names carry the start times: the second begins at 08:30:04, just when the first, 4 seconds
// long, ends.
const char *const kNames[] = { "alwa_20240517_083000_F.mp4", "alwa_20240517_083004_F.mp4" };

// A card of recordings with the camera's names and random bytes: enough work that a backup is still
// running while the test answers the question about it.
void writeByteCard(const QString &root, int recordings, int bytesEach,
    const QDateTime &first = QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC))
{
    const QDir normal(QDir(root).filePath(QStringLiteral("Normal")));
    ASSERT_TRUE(QDir().mkpath(normal.path()));
    // The fixed seed gives the same bytes on each run, and one generator serves all files, so
    // their contents differ from each other.
    std::mt19937 random(7);
    for (int i = 0; i < recordings; ++i) {
        const QDateTime start = first.addSecs(60 * i);
        // The quoted parts are taken literally by toString(). With the default start, recording 1
        // becomes alwa_20240601_090100_F.mp4.
        QFile file(normal.filePath(start.toString(QStringLiteral("'alwa_'yyyyMMdd_HHmmss'_F.mp4'"))));
        // Left uninitialized because the loop below sets each byte.
        QByteArray bytes(bytesEach, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
}

// A library of more recordings than a card's scan lists: empty files with the camera's names, and
// their rows as backups write them, put into the index in one transaction.
void writeLargeLibrary(const QString &folder, int recordings)
{
    {
        // Opening the index creates the database with its recordings table, which the SQL below
        // relies on. The block closes this index before a second connection writes to the same
        // file.
        TRVLibraryIndex index(folder);
        QString error;
        ASSERT_TRUE(index.open(&error)) << error.toStdString();
    }
    const QString connection = QStringLiteral("large-library");
    {
        // A named connection of its own leaves the application's connections alone. The block ends
        // the life of db and q before removeDatabase(), which must not be called while either
        // still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("library.sqlite")));
        ASSERT_TRUE(db.open());
        // Without the surrounding transaction SQLite would commit each row separately, which is
        // slow for thousands of rows.
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        // Prepared once and run for each recording. The four placeholders are path, name, start
        // and source_path, and the values must be bound in that order; the rest is the same in
        // each row.
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO recordings(path, name, channel, mode, start, length, size, mtime, sha256,"
            " card_name, card_serial, source_path, backup_time) VALUES(?, ?, 0, 0, ?, 60, 0, 0,"
            " 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855', 'CARD', '1', ?, 0)")));
        const QDateTime first(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < recordings; ++i) {
            // One recording a minute, each 60 seconds long, so they follow one another without a
            // gap.
            const QDateTime start = first.addSecs(60 * i);
            const QString name = start.toString(QStringLiteral("'alwa_'yyyyMMdd_HHmmss'_F.mp4'"));
            // The path is relative to the library: recording 1 gives
            // 2024/2024-05-01/Normal/alwa_20240501_000100_F.mp4.
            const QString path = start.toString(QStringLiteral("yyyy/yyyy-MM-dd/'Normal/'")) + name;
            // mkpath() also succeeds when the folder is already there, so it can be called for
            // each recording of the same day.
            ASSERT_TRUE(QDir(folder).mkpath(QFileInfo(path).path()));
            QFile file(QDir(folder).filePath(path));
            // Opening for writing is enough to create the empty file, which agrees with the size 0
            // in its row.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            q.addBindValue(path);
            q.addBindValue(name);
            q.addBindValue(start.toSecsSinceEpoch());
            q.addBindValue(QStringLiteral("Normal/") + name);
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(db.commit());
    }
    QSqlDatabase::removeDatabase(connection);
}

// Each test starts with a card holding two playable clips, an empty library and a running viewer.
// Opening the card and backing it up are separate steps, so a test can also begin without them.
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
        // Stored before the viewer is created, so that it uses the temporary library from the
        // start.
        setLibraryFolderSetting(m_library.path());
        delegate = std::make_unique<TRVAppDelegate>();
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
    }

    void TearDown() override
    {
        // Boxes left open by a test are closed first, so none of them outlives the test or stands
        // in the way of the viewer's end.
        for (QMessageBox *box : testsupport::visibleMessageBoxes())
            box->done(QMessageBox::Cancel);
        // The viewer is destroyed here, while the card, the library and the isolated settings
        // still exist.
        delegate.reset();
    }

    void trigger(const char *name)
    {
        // Found by object name, so the language of the menu does not matter. trigger() on a
        // disabled action would do nothing, and the checks after it would fail.
        auto *action = delegate->window()->findChild<QAction *>(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        action->trigger();
    }

    void openCard()
    {
        // wait() returns true only for a signal that arrives while it waits, so this counts on the
        // list being reloaded after openMediaDirectory() has returned.
        QSignalSpy reloaded(delegate.get(), &TRVAppDelegate::mediaListReloaded);
        delegate->openMediaDirectory(m_card.path());
        ASSERT_TRUE(reloaded.wait(10000));
        ASSERT_EQ(delegate->mediaList()->medias().size(), 2);
    }

    // From the menu, as the user does; the alert at its end is read and closed.
    void backUpFromMenu()
    {
        trigger("backUpCard");
        TRVBackupWindowController *window = delegate->libraryFlow()->backupWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        // The outcome is read only after the run has ended; before that it would not describe this
        // backup.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !window->isRunning(); }, 60000));
        EXPECT_EQ(window->lastOutcome().status, BackupOutcome::Status::Done)
            << window->lastOutcome().message.toStdString();
        EXPECT_EQ(window->libraryFolder(), m_library.path());
        // Closing the alert at the end leaves no box open for the steps that follow in the same
        // test.
        for (QMessageBox *box : testsupport::visibleMessageBoxes())
            box->accept();
    }

    // Members are destroyed in reverse order, so the settings come first here and the delegate
    // last: the viewer goes before the folders and settings it uses.
    testsupport::IsolatedSettings m_settings;
    QTemporaryDir m_card;
    QTemporaryDir m_library;
    std::unique_ptr<TRVAppDelegate> delegate;
};

TEST_F(LibraryWiringTest, BackUpCardFromTheMenuCopiesTheOpenCardFolder)
{
    openCard();
    backUpFromMenu();
    // The library was empty, so both clips of the card had to be copied.
    EXPECT_EQ(delegate->libraryFlow()->backupWindow()->lastOutcome().copied, 2);
}

TEST_F(LibraryWiringTest, WithoutACardTheUserIsToldSo)
{
    trigger("backUpCard");
    // Without a card no backup window may be created, not even a hidden one.
    EXPECT_FALSE(delegate->libraryFlow()->backupWindow());
    QMessageBox *box = nullptr;
    // The message may appear after the action has returned, so it is polled for; the lambda leaves
    // the box in the outer variable.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QList<QMessageBox *> boxes = testsupport::visibleMessageBoxes();
        return (box = boxes.isEmpty() ? nullptr : boxes.first()) != nullptr;
    }));
    // A message box can carry its message in either text, so the informative text is compared if
    // there is one and the main text otherwise.
    EXPECT_EQ(
        box->informativeText().isEmpty() ? box->text() : box->informativeText(), trText("archive.no_card"));
}

TEST_F(LibraryWiringTest, TheCardBarBacksUpTheOfferedCard)
{
    openCard();
    TRVCardBar *bar = mainWindowView<TRVCardBar>(delegate->window(), "cardBar");
    // The offer is made directly on the bar, so the test needs no card to be plugged in.
    bar->offer(m_card.path(), QStringLiteral("CARD"));
    ASSERT_TRUE(bar->backUpButton()->isVisible());
    bar->backUpButton()->click();
    // The bar disappears with the click itself, before the backup has ended, so the same card
    // cannot be offered twice.
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(delegate->libraryFlow()->backupWindow());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !delegate->libraryFlow()->backupWindow()->isRunning(); }, 60000));
    EXPECT_EQ(delegate->libraryFlow()->backupWindow()->lastOutcome().copied, 2);
}

// The library lists in the main window as a card does, its days beside it; a result of its search
// plays that recording from that moment.
TEST_F(LibraryWiringTest, OpenLibraryListsItsRecordingsAndPlaysAMoment)
{
    openCard();
    backUpFromMenu();

    // Created after the card was opened and backed up, so it counts only the reloads that follow
    // opening the library.
    QSignalSpy reloaded(delegate.get(), &TRVAppDelegate::mediaListReloaded);
    trigger("openLibrary");
    TRVLibraryWindowController *library = delegate->libraryFlow()->libraryWindow();
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(library->model()->rowCount(), 2);
    // Testing the spy for content also accepts a reload that happened inside trigger(), which
    // wait() would miss.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !reloaded.isEmpty(); }, 10000));
    const QVector<TRVMediaPtr> listed = delegate->mediaList()->medias();
    ASSERT_EQ(listed.size(), 2);
    // Both sides are made canonical because a temporary folder can be reached through a symbolic
    // link. The slash at the end keeps a neighbour such as library2 from passing as a part of
    // library.
    const QString root = QFileInfo(m_library.path()).canonicalFilePath() + QLatin1Char('/');
    for (const TRVMediaPtr &media : listed)
        EXPECT_TRUE(QFileInfo(media->path()).canonicalFilePath().startsWith(root))
            << media->path().toStdString();

    const QString second = library->model()->pathAt(1);
    ASSERT_EQ(QFileInfo(second).fileName(), QLatin1String(kNames[1]));
    // The test emits the signal itself, in place of a user choosing a search result, so it covers
    // the way from the library window to the player.
    emit library->recordingActivated(second, kMoment);
    // The index alone is not enough: playback must also have started before the player's time
    // means anything.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return delegate->playback()->mediaIndex() == 1
                && delegate->playback()->loadState() == TRVPlaybackController::LoadState::Started;
        },
        20000));
    // The player's time is in milliseconds, so the bound is (20 - 1) * 1000 = 19000, with one
    // second allowed for landing early. Playing from the start would reach only about 15000 in the
    // 15 seconds given.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return delegate->playback()->player()->time() >= (kMoment - 1) * 1000; }, 15000))
        << delegate->playback()->player()->time();
}

} // namespace

namespace {

// A library of more recordings than the scan of a card lists shows them all in the main list, at
// once, from its index.
TEST_F(LibraryWiringTest, OpenLibraryListsEveryRecordingOfALargeLibraryAtOnce)
{
    // Seven more than the scan's limit, so a list filled by scanning would come out short.
    constexpr int kRecordings = TRVMediaList::kMaxListing + 7;
    writeLargeLibrary(m_library.path(), kRecordings);
    // An ASSERT inside the helper returns only from the helper, so the test has to stop itself.
    if (HasFatalFailure())
        return;
    trigger("openLibrary");
    ASSERT_TRUE(delegate->libraryFlow()->libraryWindow());
    // The counts are checked without waiting, so both lists must be full when trigger() returns.
    EXPECT_EQ(delegate->libraryFlow()->libraryWindow()->model()->rowCount(), kRecordings);
    EXPECT_EQ(delegate->mediaListModel()->rowCount(), kRecordings);
    const QVector<TRVMediaPtr> listed = delegate->mediaList()->medias();
    ASSERT_EQ(listed.size(), kRecordings);
    EXPECT_EQ(listed.first()->fileName(), QLatin1String("alwa_20240501_000000_F.mp4"));
    // The name is worked out from the count: recording n starts n minutes after midnight on 1 May,
    // and the last has n = kRecordings - 1.
    EXPECT_EQ(listed.last()->fileName(),
        QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC)
            .addSecs(60 * (kRecordings - 1))
            .toString(QStringLiteral("'alwa_'yyyyMMdd_HHmmss'_F.mp4'")));
    // The path relative to the library must have been turned into one that leads to the real file.
    EXPECT_TRUE(QFileInfo::exists(listed.last()->path())) << listed.last()->path().toStdString();
}

// A backup that ends shows in the open library window and in the main list showing the library.
TEST_F(LibraryWiringTest, AFinishedBackupShowsInTheLibraryAndTheMainList)
{
    trigger("openLibrary");
    TRVLibraryWindowController *library = delegate->libraryFlow()->libraryWindow();
    ASSERT_TRUE(library);
    // The window's own reindexing is over before the backup starts, so the rows that appear later
    // come from the backup.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !library->isReindexing(); }, 20000));
    EXPECT_EQ(library->model()->rowCount(), 0);
    EXPECT_EQ(delegate->mediaListModel()->rowCount(), 0);

    // Backed up by its path, without opening the card, so the main list goes on showing the
    // library.
    delegate->backUpCardAt(m_card.path());
    TRVBackupWindowController *backup = delegate->libraryFlow()->backupWindow();
    ASSERT_TRUE(backup);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !backup->isRunning(); }, 60000));
    ASSERT_EQ(backup->lastOutcome().status, BackupOutcome::Status::Done);
    EXPECT_TRUE(testsupport::waitUntil([&] { return library->model()->rowCount() == 2; }));
    // The end of the run and the refilling of the lists are separate events, so the rows are
    // waited for after isRunning() has turned false.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->mediaListModel()->rowCount() == 2; }));
    // Two rows alone could also be the card's own, so the paths are checked to lie in the library.
    const QString root = QFileInfo(m_library.path()).canonicalFilePath() + QLatin1Char('/');
    for (const TRVMediaPtr &media : delegate->mediaList()->medias())
        EXPECT_TRUE(QFileInfo(media->path()).canonicalFilePath().startsWith(root))
            << media->path().toStdString();
}

// The main list refilled after a backup keeps the playing recording as the one playing, though
// the new recording comes before it.
TEST_F(LibraryWiringTest, ABackupWhilePlayingKeepsThePlayingRecording)
{
    openCard();
    backUpFromMenu();
    trigger("openLibrary");
    ASSERT_EQ(delegate->mediaListModel()->rowCount(), 2);
    // Row 1 is the second clip. At 30 seconds it is long enough to be still playing while a small
    // backup runs.
    delegate->changeAndPlay(delegate->mediaListModel()->index(1, 0));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return delegate->playback()->mediaIndex() == 1
                && delegate->playback()->loadState() == TRVPlaybackController::LoadState::Started;
        },
        20000));

    QTemporaryDir earlier;
    ASSERT_TRUE(earlier.isValid());
    // One recording at 08:00 on the same day, which sorts before the two from 08:30 and so moves
    // the playing one down.
    writeByteCard(earlier.path(), 1, 4096, QDateTime(QDate(2024, 5, 17), QTime(8, 0), Qt::UTC));
    delegate->backUpCardAt(earlier.path());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !delegate->libraryFlow()->backupWindow()->isRunning(); }, 60000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->mediaListModel()->rowCount() == 3; }));
    EXPECT_EQ(delegate->mediaList()->mediaAtIndex(0)->fileName().toStdString(), "alwa_20240517_080000_F.mp4");
    // The new recording takes row 0, so the playing one moves from 1 to 2. An index left at 1
    // would now point to the first clip.
    EXPECT_EQ(delegate->playback()->mediaIndex(), 2);
    // The recording is looked up through the index and compared by name, so index and list are
    // shown to agree.
    const TRVMediaPtr playing = delegate->mediaList()->mediaAtIndex(delegate->playback()->mediaIndex());
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->fileName().toStdString(), kNames[1]);
}

// Quitting while a backup runs asks first: wait for it, cancel it, or stay.
enum class QuitAnswer { Stay, WhenDone, CancelBackup };

// Takes the fixture's card, library and viewer and adds the answer as a parameter, so the same
// steps run once for each answer.
class QuitWhileBackingUp : public LibraryWiringTest, public ::testing::WithParamInterface<QuitAnswer>
{
};

TEST_P(QuitWhileBackingUp, AsksAndDoesWhatTheUserChose)
{
    constexpr int kRecordings = 40;
    QTemporaryDir cardDir;
    ASSERT_TRUE(cardDir.isValid());
    const QString card = cardDir.path();
    // 40 files of 512 KiB make 20 MiB of data to copy, so the backup is still at work when the
    // question is answered.
    writeByteCard(card, kRecordings, 512 * 1024);
    if (HasFatalFailure())
        return;
    delegate->backUpCardAt(card);
    TRVBackupWindowController *backup = delegate->libraryFlow()->backupWindow();
    // If the backup had ended already there would be no question to answer, so the test stops here
    // instead of failing later for another reason.
    ASSERT_TRUE(backup && backup->isRunning());

    // closeWindow() must return with the window still open and the question already shown; the
    // checks that follow do not wait.
    delegate->closeWindow();
    EXPECT_TRUE(delegate->window()->isVisible());
    auto *question = delegate->window()->findChild<QMessageBox *>(QStringLiteral("quitWhileBackingUp"));
    ASSERT_TRUE(question && question->isVisible());
    EXPECT_EQ(question->informativeText(), trText("archive.quit_while_backing_up"));
    // The answers are mapped to the object names of the buttons, so their translated labels play
    // no part.
    const char *button = GetParam() == QuitAnswer::Stay ? "stay"
        : GetParam() == QuitAnswer::WhenDone            ? "quitWhenDone"
                                                        : "cancelBackupAndQuit";
    auto *answer = question->findChild<QPushButton *>(QLatin1String(button));
    ASSERT_TRUE(answer);
    answer->click();

    // The answer is taken while the backup still runs.
    EXPECT_TRUE(delegate->window()->isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !backup->isRunning(); }, 60000));
    // Copied by value as soon as the run ends, since two of the answers go on to close the
    // application's window.
    const BackupOutcome outcome = backup->lastOutcome();
    switch (GetParam()) {
    case QuitAnswer::Stay:
        EXPECT_EQ(outcome.status, BackupOutcome::Status::Done);
        EXPECT_TRUE(delegate->window()->isVisible());
        break;
    case QuitAnswer::WhenDone:
        EXPECT_EQ(outcome.status, BackupOutcome::Status::Done);
        // The full count shows that quitting waited for the last recording and did not cut the
        // backup short.
        EXPECT_EQ(outcome.copied, kRecordings);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !delegate->window()->isVisible(); }));
        break;
    case QuitAnswer::CancelBackup: {
        EXPECT_EQ(outcome.status, BackupOutcome::Status::Cancelled);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !delegate->window()->isVisible(); }));
        // What was verified stays, each row with its whole file.
        TRVLibraryIndex index(m_library.path());
        ASSERT_TRUE(index.open(nullptr));
        EXPECT_EQ(index.integrityCheck(), QLatin1String("ok"));
        const QVector<LibraryRecording> rows = index.recordings();
        // Fewer rows than recordings prove that the cancel took effect before the end. No row at
        // all is accepted too, as the cancel may come before the first copy is finished.
        EXPECT_LT(rows.size(), kRecordings);
        // A row may exist only for a complete file, here 524288 bytes; a partly copied recording
        // must not be in the index.
        for (const LibraryRecording &row : rows)
            EXPECT_EQ(QFileInfo(index.absolutePath(row.path)).size(), 512 * 1024) << row.path.toStdString();
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitWhileBackingUp,
    ::testing::Values(QuitAnswer::Stay, QuitAnswer::WhenDone, QuitAnswer::CancelBackup));

} // namespace

namespace {

// The main list showing a library marks the impacts and damaged recordings its index knows at once:
// the files (empty here) are not read for them.
TEST_F(LibraryWiringTest, TheLibraryListIsMarkedFromItsIndex)
{
    // One recording a minute from midnight makes the row equal to the minute in the name: 000300
    // is row 3, 001000 row 10 and 003900 row 39.
    writeLargeLibrary(m_library.path(), 40);
    if (HasFatalFailure())
        return;
    const QString connection = QStringLiteral("library-marks");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(m_library.path()).filePath(QStringLiteral("library.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The marks are written straight into the database before the library is opened. The files
        // are empty, so the marks can come from nowhere else.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE recordings SET impacts = 1 WHERE name IN"
                                          " ('alwa_20240501_000300_F.mp4', 'alwa_20240501_003900_F.mp4')")));
        ASSERT_TRUE(q.exec(
            QStringLiteral("UPDATE recordings SET damaged = 1 WHERE name = 'alwa_20240501_001000_F.mp4'")));
    }
    QSqlDatabase::removeDatabase(connection);
    trigger("openLibrary");
    TRVMediaListModel *model = delegate->mediaListModel();
    ASSERT_EQ(model->rowCount(), 40);
    // Collects the rows for which the model answers true to the role, so the check goes through
    // the same data a view reads.
    const auto marked = [model](int role) {
        QList<int> rows;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(role).toBool())
                rows << row;
        return rows;
    };
    const QList<int> impacts { 3, 39 }, damaged { 10 };
    // The result of the wait is left unchecked on purpose: after a timeout the two comparisons
    // below still run and print the rows that were really marked.
    testsupport::waitUntil(
        [&] {
            return !mainWindowPart<TRVImpactMarker>(delegate.get())->isMarking()
                && marked(TRVMediaListModel::ImpactRole) == impacts
                && marked(TRVMediaListModel::DamagedRole) == damaged;
        },
        30000);
    EXPECT_EQ(marked(TRVMediaListModel::ImpactRole), impacts);
    EXPECT_EQ(marked(TRVMediaListModel::DamagedRole), damaged);
}

} // namespace
