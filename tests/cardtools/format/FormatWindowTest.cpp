// The format window offscreen, through the UDisks2 stand-in with the commands pointed at an image.
#include "CardImage.h"
#include "StandInCard.h"
#include "TRVFormatWindowController.h"
#include "TRVTexts.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Last line the window sends once a run has ended, successful or not, because it then reloads the
// volume list. The expected line lists below end with it.
const QString kSearching = QStringLiteral("Disk searching...");

class FormatWindowTest : public ::testing::Test
{
protected:
    void open(const StandInCard::Options &options)
    {
        ASSERT_TRUE(m_card.start(options)) << "stand-in did not start";
        m_tools = std::make_shared<ImageDiskTools>(m_card);
        m_window = std::make_unique<TRVFormatWindowController>(
            cardimage::defaultSettingsWriter(), m_card.volumes(), m_tools);
        // Set before the window is shown, so a kept copy of the settings lands in the test's
        // folder and not in the user's own.
        m_window->formatter().setKeepFolder(m_card.keepFolder());
        m_lines = std::make_unique<QSignalSpy>(
            m_window.get(), &TRVFormatWindowController::progressMessageChanged);
        m_window->show();
        // The list is filled after show() returns, so wait until the progress bar has stopped and
        // the combo has an entry.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return m_window->stopProgressBar() && combo()->count() > 0; }));
        // Drops the lines of this first load, so that lines() begins with what the test itself
        // sets off.
        m_lines->clear();
    }

    // Looks a widget up by object name and type. The result is null when nothing matches, and most
    // callers use it unchecked, so the names here must follow those in the window.
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    QComboBox *combo() const { return child<QComboBox>("usbDiskCombo"); }
    QString field(const char *name) const { return child<QLineEdit>(name)->text(); }

    // The alert open on the window, once it is there.
    QMessageBox *waitForAlert(const QString &objectName = {})
    {
        // Stays null when the wait times out, which is why the callers assert on it. An empty name
        // accepts any visible box.
        QMessageBox *found = nullptr;
        testsupport::waitUntil([&] {
            // Asked for again at every poll, since the box may be created only after the wait has
            // begun.
            const QList<QMessageBox *> boxes = m_window->findChildren<QMessageBox *>();
            for (QMessageBox *box : boxes) {
                // A box that was closed can still be a child of the window, so being visible is
                // part of the match.
                if (box->isVisible() && (objectName.isEmpty() || box->objectName() == objectName))
                    found = box;
            }
            return found != nullptr;
        });
        return found;
    }

    // Starts a run and returns without waiting for its end; waitForEnd() or waitForAlert() has to
    // follow. It needs a selected, writable card, as otherwise a different alert appears instead
    // of the confirmation.
    void pressFormatAndConfirm()
    {
        child<QPushButton>("formatButton")->click();
        QMessageBox *confirm = waitForAlert(QStringLiteral("formatConfirmation"));
        ASSERT_TRUE(confirm);
        EXPECT_TRUE(confirm->informativeText().contains(usbDiskEntitiesLine()))
            << confirm->informativeText().toStdString();
        // The button is found by its role, so the translated label does not matter.
        for (QAbstractButton *button : confirm->buttons()) {
            if (confirm->buttonRole(button) == QMessageBox::DestructiveRole)
                button->click();
        }
    }

    // The card is the first entry and the stick the second. The text changes with the volume name,
    // NO NAME before a run and TORVA after it, so a test that needs the old line must fetch it
    // beforehand.
    QString usbDiskEntitiesLine() const { return m_window->usbDiskArray().first().displayString(); }

    // The alert that ends the run, with its title and text.
    QMessageBox *waitForEnd()
    {
        // Formatting a real image takes a while, hence the longer limit. If it runs out, the
        // result is what the last poll saw, possibly null.
        QMessageBox *end = nullptr;
        testsupport::waitUntil(
            [&] {
                // The confirmation may still be on screen just after the click, and a box seen
                // while the run is going on is not its end, so both are passed over.
                end = waitForAlert();
                return end && end->objectName() != QLatin1String("formatConfirmation")
                    && !m_window->isFormatting();
            },
            60000);
        return end;
    }

    // The first argument of each progressMessageChanged signal since open() cleared the spy, in
    // the order sent.
    QStringList lines() const
    {
        QStringList list;
        for (const QList<QVariant> &args : *m_lines)
            list.append(args.value(0).toString());
        return list;
    }

    StandInCard m_card;
    std::shared_ptr<ImageDiskTools> m_tools;
    std::unique_ptr<TRVFormatWindowController> m_window;
    std::unique_ptr<QSignalSpy> m_lines;
};

TEST_F(FormatWindowTest, ShowsTheChosenCard)
{
    // The values are size, write protection, file system on the whole disk, and settings file
    // present. 3972844748 / 2^30 is 3.7, which gives the "3.7 GB" below, and a card under 7 GiB
    // gets 32 sectors of 512 bytes, the 16 KB.
    open({ 3972844748, false, false, true });
    EXPECT_TRUE(child<QPushButton>("formatButton")->isEnabled());
    ASSERT_EQ(combo()->count(), 2);
    EXPECT_EQ(combo()->itemText(0), QStringLiteral("[3.7 GB] NO NAME <Card Reader>"));
    EXPECT_EQ(field("pathField"), QStringLiteral("/dev/sdx1   ") + m_card.mountPath());
    EXPECT_EQ(field("allocationUnitField"), QStringLiteral("16 KB"));
    EXPECT_EQ(field("fileSystemField"), QStringLiteral("FAT32"));
    EXPECT_FALSE(child<QLabel>("progressMessageField")->isVisible());

    // No selection while the list still has entries: the fields fall back to their placeholders,
    // but the button stays enabled, since click() on a disabled button would bring up no alert.
    combo()->setCurrentIndex(-1);
    m_window->changeDisk();
    EXPECT_EQ(field("allocationUnitField"), QStringLiteral("128KB"));
    EXPECT_EQ(field("pathField"), QStringLiteral("-"));
    child<QPushButton>("formatButton")->click();
    QMessageBox *alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Please select USB drive."));
    alert->buttons().first()->click();

    // Both volumes taken out: an empty list after the reload.
    m_card.setMounted(QStringLiteral("/dev/sdx1"), false);
    m_card.setMounted(QStringLiteral("/dev/sdy1"), false);
    // The spy must exist before the reload starts. wait() counts signals that arrive while it
    // runs, so the reload has to report back through the event loop.
    QSignalSpy reloaded(m_window.get(), &TRVFormatWindowController::volumesReloaded);
    m_window->loadUSBVolumes();
    ASSERT_TRUE(reloaded.wait(10000));
    EXPECT_EQ(combo()->count(), 0);
    EXPECT_EQ(field("allocationUnitField"), QStringLiteral("128KB"));
    EXPECT_EQ(field("pathField"), QStringLiteral("-"));
    // Nothing to format, and the window says why.
    EXPECT_FALSE(child<QPushButton>("formatButton")->isEnabled());
    EXPECT_EQ(combo()->placeholderText(), QStringLiteral("There is no USB drive."));
    EXPECT_TRUE(m_tools->commands().isEmpty());
}

TEST_F(FormatWindowTest, DecliningTheWarningRunsNothing)
{
    open({});
    child<QPushButton>("formatButton")->click();
    QMessageBox *confirm = waitForAlert(QStringLiteral("formatConfirmation"));
    ASSERT_TRUE(confirm);
    // Compared as a whole, so without a format guard the question holds nothing about recordings
    // that are not backed up.
    EXPECT_EQ(confirm->informativeText(), trText("msg.format_confirm").arg(usbDiskEntitiesLine()));
    QTest::keyClick(confirm, Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !confirm->isVisible(); }));
    EXPECT_FALSE(m_window->isFormatting());
    EXPECT_TRUE(m_tools->commands().isEmpty());
    // Not even the window's own "Formatting..." was sent, so the run never began.
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(FormatWindowTest, FormatsAndPutsTheSettingsBack)
{
    open({});
    EXPECT_EQ(field("allocationUnitField"), QStringLiteral("64 KB"));
    pressFormatAndConfirm();
    QMessageBox *done = waitForEnd();
    ASSERT_TRUE(done);
    // The first and last lines come from the window; the four between them are the formatter's,
    // the same four that FormatVolumeTest expects from it alone.
    EXPECT_EQ(lines(),
        QStringList({ QStringLiteral("Formatting..."), QStringLiteral("unmount disk..."),
            QStringLiteral("formatting..."), QStringLiteral("try mount..."),
            QStringLiteral("Format completed!"), kSearching }));
    EXPECT_EQ(done->text(), trText("msg.format_complete"));
    EXPECT_EQ(done->icon(), QMessageBox::Information); // a success, not a warning
    // The reloaded volume, with its new name.
    EXPECT_EQ(done->informativeText(), QStringLiteral("[7.4 GB] TORVA <Card Reader>"));
    EXPECT_EQ(cardimage::fsckStatus(m_card.image()), 0);
    // Read through the mount folder after the run. The format erased the file, so finding the
    // sample bytes means that the kept copy was written back.
    QFile settings(QDir(m_card.mountPath()).filePath(QStringLiteral("config.bin")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), cardimage::sampleSettings());

    // Closing the success alert closes the window too. After a failure the window stays open.
    done->buttons().first()->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !m_window->isVisible(); }));
}

TEST_F(FormatWindowTest, WriteProtectedCardIsNotTouched)
{
    open({ 7948206080, true, false, true });
    // The button can be pressed, but the first alert is already the refusal; no confirmation comes
    // before it.
    child<QPushButton>("formatButton")->click();
    QMessageBox *alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), trText("msg.cannot_format"));
    EXPECT_EQ(alert->informativeText(),
        QStringLiteral("[7.4 GB] NO NAME <Card Reader>\n") + trText("msg.write_protected_disk"));
    EXPECT_TRUE(m_tools->commands().isEmpty());
}

TEST_F(FormatWindowTest, FailedCommandSaysItsMessage)
{
    open({});
    const QString tiny = QFileInfo(m_card.image()).absoluteDir().filePath(QStringLiteral("tiny.img"));
    // 64 KiB is 128 sectors, just one cluster at 64 KB, so mkfs.fat cannot lay out a FAT32 and
    // fails with a message about clusters.
    ASSERT_TRUE(cardimage::makeSparse(tiny, 64 * 1024));
    // Points the format command alone at the tiny image. The card's own image is left as it was,
    // which is why config.bin is still there at the end.
    m_tools->imageForFormat = tiny;
    const QString line = usbDiskEntitiesLine();
    pressFormatAndConfirm();
    QMessageBox *alert = waitForEnd();
    ASSERT_TRUE(alert);
    // No "try mount..." here: after a failure the card is mounted again without a line of its own.
    EXPECT_EQ(lines(),
        QStringList({ QStringLiteral("Formatting..."), QStringLiteral("unmount disk..."),
            QStringLiteral("formatting..."), kSearching }));
    EXPECT_EQ(alert->text(), trText("msg.cannot_format"));
    EXPECT_TRUE(alert->informativeText().startsWith(line + QStringLiteral("\nError:")));
    EXPECT_TRUE(alert->informativeText().contains(QLatin1String("clusters")));
    // The window stays, with the card mounted again and its own file on it.
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(combo()->currentText(), line);
    EXPECT_TRUE(QFileInfo::exists(QDir(m_card.mountPath()).filePath(QStringLiteral("config.bin"))));
}

TEST_F(FormatWindowTest, CardThatDoesNotComeBackGetsNothingWritten)
{
    open({});
    // The commands all succeed and the lines match those of a good run. That the card is gone
    // shows only when the list is reloaded.
    m_tools->comesBack = false;
    pressFormatAndConfirm();
    QMessageBox *alert = waitForEnd();
    ASSERT_TRUE(alert);
    EXPECT_EQ(lines(),
        QStringList({ QStringLiteral("Formatting..."), QStringLiteral("unmount disk..."),
            QStringLiteral("formatting..."), QStringLiteral("try mount..."),
            QStringLiteral("Format completed!"), kSearching }));
    EXPECT_EQ(combo()->count(), 1); // only the stick is left
    // The stick is now the first volume in the list and must not receive the settings meant for
    // the card.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_card.otherMountPath()).filePath(QStringLiteral("config.bin"))));
    const QStringList kept = QDir(m_card.keepFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(kept.size(), 1);
    const QString keptFile = QDir(m_card.keepFolder()).filePath(kept.first() + QStringLiteral("/config.bin"));
    // The alert names the full path of the kept copy, since that copy is now the one place where
    // the settings remain.
    EXPECT_EQ(alert->informativeText(), trText("msg.card_not_back_kept").arg(keptFile));
    QFile file(keptFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), cardimage::sampleSettings());
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(FormatWindowTest, ACardTooSmallForTheLayoutIsRefusedBeforeTheWarning)
{
    // One sector below the minimum of 1074102272 bytes, which the message has to name.
    open({ 1074102272 - 512, false, false, true });
    child<QPushButton>("formatButton")->click();
    QMessageBox *alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->objectName(), QStringLiteral("formatConfirmation"));
    EXPECT_EQ(alert->text(), trText("msg.cannot_format"));
    EXPECT_TRUE(alert->informativeText().contains(QLatin1String("1074102272")))
        << alert->informativeText().toStdString();
    EXPECT_TRUE(m_tools->commands().isEmpty());
}

// Settings that cannot be read are not replaced unasked; once the user agrees, the card gets the
// defaults.
TEST_F(FormatWindowTest, UnreadableSettingsAreAskedAbout)
{
    open({ 7948206080, false, false, false });
    // A folder with the name of the settings file exists but cannot be opened as a file. The
    // fourth option is false so that the name is free for it.
    ASSERT_TRUE(QDir(m_card.mountPath()).mkdir(QStringLiteral("config.bin")));
    pressFormatAndConfirm();
    QMessageBox *question = waitForAlert(QStringLiteral("settingsUnreadableQuestion"));
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->informativeText().endsWith(trText("msg.settings_unreadable")));
    // The question comes before the unmount, and the first attempt has already ended while it is
    // open. Agreeing starts a new one.
    EXPECT_TRUE(m_tools->commands().isEmpty());
    EXPECT_FALSE(m_window->isFormatting());
    // waitForEnd() passes over formatConfirmation alone by name, so this question must be closed
    // by the click and not be taken for the end of the run.
    for (QAbstractButton *button : question->buttons()) {
        if (question->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    }
    QMessageBox *done = waitForEnd();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text(), trText("msg.format_complete"));
    EXPECT_EQ(QFileInfo(QDir(m_card.mountPath()).filePath(QStringLiteral("config.bin"))).size(), 500);
}

} // namespace

TEST_F(FormatWindowTest, RecordingsNotBackedUpAreCountedAndBackUpFirstFormatsNothing)
{
    QStringList asked;
    // The guard is static and so shared by all windows in the process. It is set before the window
    // opens and cleared at the end, because it refers to the local list and would change the
    // question in later tests.
    TRVFormatWindowController::setFormatGuard({ [](const ZNUSBDiskEntity &) { return 7; },
        [&asked](const ZNUSBDiskEntity &volume) { asked << volume.deviceFilePath(); } });
    open({});
    child<QPushButton>("formatButton")->click();
    QMessageBox *confirm = waitForAlert(QStringLiteral("formatConfirmation"));
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->informativeText().contains(trText("msg.format_not_backed_up").arg(7)))
        << confirm->informativeText().toStdString();
    // Cancel is the default, so pressing Enter does not erase recordings that exist nowhere else.
    EXPECT_EQ(confirm->defaultButton()->text(), trText("cancel"));
    auto *backUp = confirm->findChild<QPushButton *>(QStringLiteral("backUpFirst"));
    ASSERT_TRUE(backUp);
    backUp->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QStringList { m_window->usbDiskArray().first().deviceFilePath() });
    EXPECT_FALSE(m_window->isFormatting());
    EXPECT_TRUE(m_tools->commands().isEmpty());
    TRVFormatWindowController::setFormatGuard({});
}

TEST_F(FormatWindowTest, ACardWhollyInTheLibraryGetsThePlainQuestion)
{
    // A count of 0 leaves the question as it is without a guard and adds no backup button, so the
    // second callback can stay empty.
    TRVFormatWindowController::setFormatGuard({ [](const ZNUSBDiskEntity &) { return 0; }, {} });
    open({});
    child<QPushButton>("formatButton")->click();
    QMessageBox *confirm = waitForAlert(QStringLiteral("formatConfirmation"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->informativeText(), trText("msg.format_confirm").arg(usbDiskEntitiesLine()));
    EXPECT_FALSE(confirm->findChild<QPushButton *>(QStringLiteral("backUpFirst")));
    QTest::keyClick(confirm, Qt::Key_Escape);
    TRVFormatWindowController::setFormatGuard({});
}
