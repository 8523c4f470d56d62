// The viewer's library windows offscreen, on real cards, libraries and indexes.
#include "ArchiveFixtures.h"

#include "IsolatedSettings.h"
#include "LibraryLayout.h"
#include "LibrarySettings.h"
#include "TRVBackupWindowController.h"
#include "TRVCardBackup.h"
#include "TRVLibraryIndex.h"
#include "TRVLibraryListModel.h"
#include "TRVLibrarySearchPanel.h"
#include "TRVLibraryWindowController.h"
#include "TRVTexts.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace archivetest;

namespace {

// Each test gets settings and a folder of its own. The windows remember the library folder in the
// settings, and NoFolderChosenStartsNothing expects none to be stored, whichever test ran before
// it.
class ArchiveWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_card = m_dir.path() + QStringLiteral("/card");
    }

    // Polls until a message box below the window is visible, since the alert need not be open yet
    // when backupFinished arrives. Returns null if none appears, so callers must check. The box
    // still belongs to the window.
    QMessageBox *openAlert(QWidget *window)
    {
        QMessageBox *found = nullptr;
        testsupport::waitUntil([&] {
            for (QMessageBox *box : window->findChildren<QMessageBox *>())
                if (box->isVisible())
                    found = box;
            return found != nullptr;
        });
        return found;
    }

    testsupport::IsolatedSettings m_settings;
    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/torva-tests-archive-window-XXXXXX") };
    QString m_card;
};

} // namespace

// Runs two backups in one window. The first has to ask for a folder and store the answer, the
// second must manage without asking.
TEST_F(ArchiveWindow, BackUpCardAsksForTheLibraryOnceAndTellsWhatWasCopied)
{
    writeGeneratedCard(m_card, 6, 64 * 1024);
    const QString chosen = m_dir.path() + QStringLiteral("/My Library");
    QStringList suggestions;
    TRVBackupWindowController window;
    // Stands in for the folder dialog and notes each suggestion, so the size of the list tells how
    // often the user was asked. The lambda refers to locals declared before the window, which
    // therefore outlive it.
    window.setFolderChooser([&](QWidget *, const QString &suggested) {
        suggestions << suggested;
        return chosen;
    });
    window.show();
    // Connected before the start, so that the signal cannot be missed. The same spy serves the
    // second backup, as wait() returns on the next emission.
    QSignalSpy finished(&window, &TRVBackupWindowController::backupFinished);
    ASSERT_TRUE(window.backUpCard(m_card));
    EXPECT_TRUE(window.isRunning());
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_TRUE(suggestions.first().endsWith(QStringLiteral("/Torva Library")))
        << suggestions.first().toStdString();
    EXPECT_EQ(libraryFolderSetting(), chosen);
    QMessageBox *alert = openAlert(&window);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->icon(), QMessageBox::Information);
    // Eight files are six recordings, config.bin and the drive record; the 0 is for those already
    // in the library.
    EXPECT_EQ(alert->informativeText(), trText("archive.backup_done").arg(8).arg(0));
    EXPECT_EQ(libraryHoldsCard(m_card, chosen).toStdString(), "");
    alert->accept();

    // The folder is a setting now: no second question, and nothing to copy.
    ASSERT_TRUE(window.backUpCard(m_card));
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(suggestions.size(), 1);
    EXPECT_EQ(window.lastOutcome().copied, 0);
    EXPECT_EQ(window.lastOutcome().skipped, 8);
}

// An empty path from the chooser means the user gave up. backUpCard() then returns false, and no
// folder is stored that would suppress the question next time.
TEST_F(ArchiveWindow, NoFolderChosenStartsNothing)
{
    writeGeneratedCard(m_card, 1, 1024);
    TRVBackupWindowController window;
    window.setFolderChooser([](QWidget *, const QString &) { return QString(); });
    EXPECT_FALSE(window.backUpCard(m_card));
    EXPECT_FALSE(window.isRunning());
    EXPECT_TRUE(libraryFolderSetting().isEmpty());
}

TEST_F(ArchiveWindow, CancelKeepsWhatWasVerifiedAndTheNextBackupGoesOn)
{
    writeGeneratedCard(m_card, 10, 256 * 1024);
    const QString library = m_dir.path() + QStringLiteral("/library");
    // With the folder set beforehand, no chooser is needed and the backup starts at once.
    setLibraryFolderSetting(library);
    TRVBackupWindowController window;
    window.show();
    QSignalSpy finished(&window, &TRVBackupWindowController::backupFinished);
    ASSERT_TRUE(window.backUpCard(m_card));
    auto *cancel = window.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    // click() does nothing on a disabled button, so without this check the test would fail later
    // for a less obvious reason.
    ASSERT_TRUE(cancel && cancel->isEnabled());
    // Follows the start directly, with no wait between, so that there is still something left to
    // cancel.
    cancel->click();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(window.lastOutcome().status, BackupOutcome::Status::Cancelled);
    QMessageBox *alert = openAlert(&window);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    EXPECT_EQ(alert->informativeText(), trText("archive.backup_cancelled"));
    // Closes the first alert before the window is used for the next backup.
    alert->accept();

    ASSERT_TRUE(window.backUpCard(m_card));
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(window.lastOutcome().ok());
    EXPECT_EQ(libraryHoldsCard(m_card, library).toStdString(), "");
}

// The file of 19 May is put into the library after the backup, so the index does not know it yet.
// The list shows 5 rows from the index first and 6 once the background reindex has found the file.
TEST_F(ArchiveWindow, OpenLibraryListsByDayAndFollowsFilesAddedByHand)
{
    writeGeneratedCard(m_card, 4, 1024);
    testsupport::touchFile(m_card, QStringLiteral("Event/event_20240518_100000_F.mp4"), "next day");
    const QString library = m_dir.path() + QStringLiteral("/library");
    ASSERT_TRUE(backupCard({ m_card, library }).ok());
    testsupport::touchFile(
        library, QStringLiteral("2024/2024-05-19/Normal/alwa_20240519_070000_F.mp4"), "by hand");

    TRVLibraryWindowController window;
    window.show();
    // Has to exist before openLibrary(), which sets off the reindex.
    QSignalSpy reindexed(&window, &TRVLibraryWindowController::reindexFinished);
    QString error;
    ASSERT_TRUE(window.openLibrary(library, &error)) << error.toStdString();
    EXPECT_EQ(window.model()->rowCount(), 5); // at once, from the index
    ASSERT_TRUE(reindexed.wait(60000));
    EXPECT_EQ(window.model()->rowCount(), 6);
    EXPECT_EQ(window.medias().size(), 6);

    // The tree: "All days", then each year with its days.
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("dayTree"));
    ASSERT_TRUE(tree);
    QTreeWidgetItem *year = tree->topLevelItem(1);
    ASSERT_TRUE(year);
    // The days 17, 18 and 19 May in rising order, which makes child 1 the 18th with its single
    // event recording.
    ASSERT_EQ(year->childCount(), 3);
    EXPECT_EQ(year->child(1)->text(0), QStringLiteral("2024-05-18 (1)"));
    // Choosing a day narrows the table's model to that day, so row 0 below is the event recording.
    tree->setCurrentItem(year->child(1));
    ASSERT_EQ(window.model()->rowCount(), 1);

    QSignalSpy activated(&window, &TRVLibraryWindowController::recordingActivated);
    auto *table = window.findChild<QTableView *>(QStringLiteral("recordingTable"));
    table->setCurrentIndex(window.model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    // Return does not activate an item on every platform. Where it did not, a double click is
    // tried, sent to the viewport because visualRect() gives viewport coordinates.
    if (activated.isEmpty()) {
        const QRect cell = table->visualRect(window.model()->index(0, TRVLibraryListModel::FileColumn));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    ASSERT_FALSE(activated.isEmpty());
    EXPECT_EQ(activated.first().at(0).toString(),
        library + QStringLiteral("/2024/2024-05-18/Event/event_20240518_100000_F.mp4"));
}

// Takes one panel through a search by map point, by typed place and by impacts. The steps share
// its fields, so what one search leaves behind counts in the next unless it is cleared.
TEST_F(ArchiveWindow, SearchFindsTheDrivesThatPassedAPlaceAndPlaysThatMoment)
{
    const QString card = demoCard();
    ASSERT_FALSE(card.isEmpty());
    const QString library = m_dir.path() + QStringLiteral("/library");
    ASSERT_TRUE(backupCard({ card, library }).ok());
    TRVLibraryWindowController window;
    window.show();
    ASSERT_TRUE(window.openLibrary(library));
    TRVLibrarySearchPanel *panel = window.searchPanel();
    QSignalSpy searched(panel, &TRVLibrarySearchPanel::searched);
    QSignalSpy activated(&window, &TRVLibraryWindowController::recordingActivated);

    // A right-click on the map hands over the place; the morning drive went through it.
    panel->setNearPoint(37.57001, 126.97953);
    // Setting the point starts the search by itself, and the result is there when the call
    // returns, so no wait is needed.
    ASSERT_EQ(searched.size(), 1);
    EXPECT_EQ(searched.first().at(0).toInt(), 2); // front and rear
    auto *results = panel->findChild<QTreeWidget *>(QStringLiteral("resultList"));
    EXPECT_TRUE(results->topLevelItem(0)->text(0).startsWith(QStringLiteral("2024-05-17 08:29:")));
    // Emitting the list's own signal takes the place of a double click on the result. The window
    // must pass it on as recordingActivated with the file's path.
    emit results->itemActivated(results->topLevelItem(0), 0);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_TRUE(QFileInfo(activated.first().at(0).toString())
                    .fileName()
                    .startsWith(QStringLiteral("alwa_20240517_0829")));

    // Typed: a place never driven, and a text that is no place.
    auto *near = panel->findChild<QLineEdit *>(QStringLiteral("nearEdit"));
    near->setText(QStringLiteral("35.1, 129.0"));
    QTest::keyClick(near, Qt::Key_Return);
    EXPECT_EQ(panel->resultCount(), 0);
    near->setText(QStringLiteral("Seoul"));
    // A text that is no position gives no results, like a place never driven, so the message is
    // what tells the two apart.
    panel->search();
    EXPECT_EQ(panel->resultCount(), 0);
    EXPECT_EQ(
        panel->findChild<QLabel *>(QStringLiteral("messageLabel"))->text(), trText("archive.bad_position"));

    // Impacts only, over the days.
    near->clear();
    panel->findChild<QCheckBox *>(QStringLiteral("impactsCheck"))->setChecked(true);
    panel->search();
    // A second index on the same library gives the expected number from the same filter, so the
    // test need not know how many impacts the demo card has.
    TRVLibraryIndex index(library);
    ASSERT_TRUE(index.open(nullptr));
    LibraryFilter impacts;
    impacts.impactsOnly = true;
    EXPECT_EQ(panel->resultCount(), index.recordings(impacts).size());
    // Rules out that the two counts agree only because both are zero.
    EXPECT_GT(panel->resultCount(), 0);
}
