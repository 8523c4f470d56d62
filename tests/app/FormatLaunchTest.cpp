// A card being formatted keeps its window and the viewer until its settings file is back.
#include "CardImage.h"
#include "CustomWindow.h"
#include "IsolatedSettings.h"
#include "LibrarySettings.h"
#include "StandInCard.h"
#include "TRVAppDelegate.h"

#include "MainWindowViews.h"
#include "TRVBackupWindowController.h"
#include "TRVFormatWindowController.h"
#include "TRVLibraryFlow.h"
#include "TRVTexts.h"
#include "TRVWindowLauncher.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An empty objectName matches a box of any name. Hidden boxes are passed over, and with several
// visible the first one found is returned, so a caller that expects a particular question gives
// its name.
QMessageBox *visibleBox(QWidget *window, const QString &objectName = {})
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        if (box->isVisible() && (objectName.isEmpty() || box->objectName() == objectName))
            return box;
    }
    return nullptr;
}

// Lets a held format command go on however the test ends.
struct Release
{
    // Held by reference, so the semaphore must be declared before this object and outlive it.
    QSemaphore &semaphore;
    // The permits far outnumber the format commands a test starts, so a thread still waiting in
    // acquire() gets through even after a failed ASSERT has left the test early.
    ~Release() { semaphore.release(1000); }
};

TEST(FormatLaunch, ARunningFormatKeepsItsWindowAndTheViewer)
{
    // Declared first, so it is destroyed last and the isolated settings stay in place for the
    // viewer's whole life.
    testsupport::IsolatedSettings settings;
    StandInCard card;
    ASSERT_TRUE(card.start({})) << "stand-in did not start";
    auto tools = std::make_shared<ImageDiskTools>(card);
    // A handshake in two directions: entered tells the test that the format command has been
    // reached, and proceed holds the command there until the test lets it go.
    QSemaphore entered, proceed;
    // The hook blocks the thread that calls it. The test goes on meanwhile, so the format has to
    // run on another thread than the test's.
    tools->beforeFormat = [&] {
        entered.release();
        proceed.acquire();
    };

    TRVAppDelegate delegate;
    // Locals are destroyed in reverse order, so standing after the delegate makes this one go
    // first. Declared above the delegate, it would release the command too late.
    Release release { proceed }; // before the viewer waits for the run at its end
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate.window()));
    TRVWindowLauncher *launcher = mainWindowPart<TRVWindowLauncher>(&delegate);
    // The factory is set before a format window is first asked for. It captures card and tools by
    // reference, which holds because both are declared before the delegate and outlive it.
    launcher->setFactory(TRVWindowLauncher::FormatWindow, [&] {
        auto *window
            = new TRVFormatWindowController(cardimage::defaultSettingsWriter(), card.volumes(), tools);
        window->formatter().setKeepFolder(card.keepFolder());
        return window;
    });

    // Opened from the settings window, as the user does.
    delegate.showSettingPanel();
    QWidget *settingsWindow = launcher->window(TRVWindowLauncher::SettingsWindow);
    ASSERT_TRUE(settingsWindow);
    auto *formatButton = settingsWindow->findChild<QPushButton *>(QStringLiteral("sdcardFormatButton"));
    ASSERT_TRUE(formatButton);
    formatButton->click();
    // The QPointer turns null when the window is deleted, which is how the later checks tell a
    // kept window from a replaced one.
    QPointer<TRVFormatWindowController> window
        = qobject_cast<TRVFormatWindowController *>(launcher->window(TRVWindowLauncher::FormatWindow));
    ASSERT_TRUE(window);
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("usbDiskCombo"));
    // The format button is clicked only when the window reports stopProgressBar() and the combo
    // has an entry, so there is a disk to format.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->stopProgressBar() && combo->count() > 0; }));
    window->findChild<QPushButton *>(QStringLiteral("formatButton"))->click();
    QMessageBox *confirm = nullptr;
    // The question need not be there as soon as the click returns, so it is polled for. The lambda
    // stores the box it finds in confirm for the steps below.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (confirm = visibleBox(window, QStringLiteral("formatConfirmation"))) != nullptr; }));
    // The button is picked by its role and not by its label, so the test does not depend on the
    // language of the texts.
    for (QAbstractButton *button : confirm->buttons()) {
        if (confirm->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    }
    // available() looks at the permit without taking it. An acquire() here would block the test
    // thread, which also has to serve the windows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return entered.available() > 0; }, 60000));

    // Asked for again while it runs: the same window comes to the front.
    formatButton->click();
    // Had the second click replaced the window, the QPointer could be null here, so it is checked
    // before it is used.
    ASSERT_TRUE(window);
    EXPECT_EQ(launcher->window(TRVWindowLauncher::FormatWindow), window.data());
    EXPECT_TRUE(window->isVisible());

    // Quitting is refused with a message while the card is at work.
    delegate.closeWindow();
    // The refusal is expected as soon as closeWindow() returns, so neither the window nor the
    // message is waited for.
    EXPECT_TRUE(delegate.window()->isVisible());
    QMessageBox *refusal = visibleBox(delegate.window());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->informativeText(), trText("msg.quit_while_formatting"));
    refusal->buttons().first()->click();

    // One permit lets exactly one held command go on; a second format would stop in the hook
    // again.
    proceed.release();
    QMessageBox *done = nullptr;
    // The order of the conditions matters: the window may have gone, so the pointer is tested
    // before isFormatting(), and a box counts as the closing message only once the format has
    // ended.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window && !window->isFormatting() && (done = visibleBox(window)) != nullptr; }, 60000));
    EXPECT_EQ(done->text(), trText("msg.format_complete"));
    // The file is read from the mounted card itself, so this shows that the settings were written
    // back after the format and not merely reported as restored.
    QFile restored(QDir(card.mountPath()).filePath(QStringLiteral("config.bin")));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), cardimage::sampleSettings());

    // Once it has ended, a fresh window replaces it as before.
    launcher->open(TRVWindowLauncher::FormatWindow);
    // The old window may be deleted some time after open() returns, so the test waits for the
    // pointer to become null.
    EXPECT_TRUE(testsupport::waitUntil([&] { return window.isNull(); }));
}

// The viewer's format confirmation counts the card's recordings the library lacks, and "Back Up
// First" backs the card up instead of formatting it.
TEST(FormatLaunch, TheConfirmationCountsWhatTheLibraryLacksAndBacksUpFirst)
{
    testsupport::IsolatedSettings settings;
    QTemporaryDir library;
    ASSERT_TRUE(library.isValid());
    // The library folder is stored before the viewer is created, so the viewer finds it from its
    // start.
    setLibraryFolderSetting(library.path());
    StandInCard card;
    ASSERT_TRUE(card.start({})) << "stand-in did not start";
    const QDir normal(QDir(card.mountPath()).filePath(QStringLiteral("Normal")));
    ASSERT_TRUE(QDir().mkpath(normal.path()));
    // The names follow the camera's pattern but the contents are only 4096 bytes of 'x', so
    // counting and copying must work without a playable movie.
    for (const char *name : { "alwa_20240517_083000_F.mp4", "alwa_20240517_083100_F.mp4" }) {
        QFile file(normal.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096);
    }
    // No hook holds the format here. Had a format been started, it would run at once and leave its
    // trace in commands().
    auto tools = std::make_shared<ImageDiskTools>(card);

    TRVAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate.window()));
    TRVWindowLauncher *launcher = mainWindowPart<TRVWindowLauncher>(&delegate);
    launcher->setFactory(TRVWindowLauncher::FormatWindow, [&] {
        return new TRVFormatWindowController(cardimage::defaultSettingsWriter(), card.volumes(), tools);
    });
    launcher->open(TRVWindowLauncher::FormatWindow);
    QPointer<TRVFormatWindowController> window
        = qobject_cast<TRVFormatWindowController *>(launcher->window(TRVWindowLauncher::FormatWindow));
    ASSERT_TRUE(window);
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("usbDiskCombo"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->stopProgressBar() && combo->count() > 0; }));
    window->findChild<QPushButton *>(QStringLiteral("formatButton"))->click();
    QMessageBox *confirm = nullptr;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (confirm = visibleBox(window, QStringLiteral("formatConfirmation"))) != nullptr; }));
    // The library is still empty, so both recordings on the card count as not backed up, hence
    // arg(2).
    EXPECT_TRUE(confirm->informativeText().contains(trText("msg.format_not_backed_up").arg(2)))
        << confirm->informativeText().toStdString();
    auto *backUp = confirm->findChild<QPushButton *>(QStringLiteral("backUpFirst"));
    ASSERT_TRUE(backUp);
    backUp->click();
    // The backup window does not exist until the question has been answered, so its creation is
    // waited for before the pointer is taken.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.libraryFlow()->backupWindow() != nullptr; }));
    TRVBackupWindowController *backup = delegate.libraryFlow()->backupWindow();
    EXPECT_TRUE(backup->isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !backup->isRunning(); }, 60000));
    EXPECT_EQ(backup->libraryFolder(), library.path());
    EXPECT_TRUE(backup->lastOutcome().ok()) << backup->lastOutcome().message.toStdString();
    QStringList copies;
    // The search goes into subfolders, so it finds the copies wherever the backup files them under
    // the library.
    for (QDirIterator it(
             library.path(), { QStringLiteral("*.mp4") }, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        copies << QFileInfo(it.next()).fileName();
    // QDirIterator promises no order, so the names are sorted before they are compared with the
    // fixed list.
    copies.sort();
    // Comparing the whole list shows that both copies kept their names and that no third movie was
    // written.
    EXPECT_EQ(copies,
        (QStringList {
            QStringLiteral("alwa_20240517_083000_F.mp4"), QStringLiteral("alwa_20240517_083100_F.mp4") }));
    EXPECT_FALSE(window->isFormatting());
    // An empty command list shows that no format was begun at all, not just that none is running
    // now.
    EXPECT_TRUE(tools->commands().isEmpty());
    // A box still open, such as the message at the end of the backup, is closed before the viewer
    // is destroyed.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            box->done(QMessageBox::Cancel);
    }
}

} // namespace
