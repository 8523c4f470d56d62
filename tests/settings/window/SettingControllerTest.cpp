// The settings window over a card found through a stand-in UDisks2 on a private bus, driven through
// its controls.
#include "PrivateBus.h"
#include "RQProgressIndicator.h"
#include "SegmentedControl.h"
#include "SettingFile.h"
#include "SettingRecord.h"
#include "StandInProcess.h"
#include "TRVFileWriter.h"
#include "TRVSettingController.h"
#include "TRVSettingForBasicViewController.h"
#include "TRVSettingForVideoViewController.h"
#include "TRVTexts.h"
#include "TestSupport.h"
#include "TimeZones.h"
#include "TmpfsMount.h"
#include "UDisks2Client.h"
#include "VolumeQueries.h"
#include "ui_TRVSettingController.h"
#include "ui_TRVSettingForBasicViewController.h"
#include "ui_TRVSettingForVideoViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

const QString kPrefix = QStringLiteral("/org/freedesktop/UDisks2/");
// The object path under which serve publishes the card's volume, and the key the window must
// report for the selected disk.
const QString kCardKey = kPrefix + QStringLiteral("block_devices/sdb1");

// A file that cannot be opened reads as empty, the same as an empty file. Tests that compare two
// readings rely on the file having been written first.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

_FILEDATA cardRecord()
{
    // The defaults go in first, since they would overwrite the values below. Brightness 4 and zone
    // 5 let the tests tell this record from one filled with defaults.
    _FILEDATA record {};
    fillDefaultSettings(record);
    record.vid_brightness = 4;
    record.time_gmt = 5;
    // Both the low byte and the one above it are set, so a reader that wants just the unit has to
    // mask with 0xff.
    record.speed_disp_unit = 0x101;
    // Comes last, so that it works on the final values.
    applySaveFixups(record);
    return record;
}

QStringList g_log;

QMutex g_logMutex; // lines may come from background threads

// Runs on whichever thread logs, hence the lock. A thread that already holds g_logMutex must not
// log while this handler is installed, or it would wait for itself.
void collectLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker lock(&g_logMutex);
    g_log.append(message);
}

// A writer whose last step fails, as on a write-protected card.
class RenameFails : public TRVFileWriter
{
protected:
    int renameFile(const char *, const char *) override
    {
        // The failure is reported as the system call would do it, with -1 and the reason in errno.
        errno = EROFS;
        return -1;
    }
};

// A card that takes no byte at all, not even the old ones back, as a failing card would.
class NothingFits : public TRVFileWriter
{
protected:
    long writeSome(int, const char *, unsigned long) override { return 0; }
};

// Gives each test a bus of its own, an empty folder that acts as the card's mount point and a
// client that the code under test uses as its volume service. A test first writes the card's file,
// then calls serve to publish the card, and then opens a window. Tests that change the card later
// do so through the folder.
class SettingWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(m_bus.start()) << "dbus-daemon did not start";
        m_fixture = QDir(m_tmp.path()).filePath(QStringLiteral("udisks2.json"));
        m_mount = QDir(m_tmp.path()).filePath(QStringLiteral("media/card"));
        QDir().mkpath(m_mount);
        m_settingFile = QDir(m_mount).filePath(QStringLiteral("config.bin"));
        // Qt keeps bus connections by name, so a repeated name would return the connection of an
        // earlier test, whose bus has stopped.
        m_connectionName = QStringLiteral("settings-test-%1").arg(++s_connections);
        m_client = std::make_unique<UDisks2Client>(
            QDBusConnection::connectToBus(m_bus.address(), m_connectionName));
        // The window and readCardRecord take no client argument; they find this one through the
        // global volume service.
        setVolumeService(m_client.get());
    }

    // Taken down from the user to the provider: the global pointer is cleared before the client is
    // deleted, the client goes before its connection, and the bus stops last.
    void TearDown() override
    {
        // The factory is static and may refer to a test's locals, so it must not survive into the
        // next test.
        TRVSettingController::setDriveInfoFactory({});
        setVolumeService(nullptr);
        m_client.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_standIn.stop();
        m_bus.stop();
    }

    // One reader on the given bus holding one card volume with the label; no volume at all when
    // the label is null.
    void serve(
        const QString &label, const QString &bus = QStringLiteral("usb"), bool needsAuthorization = false)
    {
        QJsonObject objects;
        const QString drive = kPrefix + QStringLiteral("drives/Reader");
        objects.insert(drive,
            QJsonObject { { QStringLiteral("org.freedesktop.UDisks2.Drive"),
                QJsonObject {
                    { QStringLiteral("ConnectionBus"), bus }, { QStringLiteral("Removable"), true } } } });
        // Tests for null, not for empty: an empty label still publishes a card, one without a
        // name.
        if (!label.isNull()) {
            const QJsonObject block { { QStringLiteral("Device"), QStringLiteral("/dev/sdb1") },
                { QStringLiteral("Drive"), drive }, { QStringLiteral("IdLabel"), label },
                { QStringLiteral("Size"), 15931539456.0 }, { QStringLiteral("ReadOnly"), false } };
            // The mount point is a folder that already exists, so the card counts as mounted and
            // its files can be prepared with ordinary file calls.
            const QJsonObject filesystem { { QStringLiteral("MountPoints"), QJsonArray { m_mount } },
                { QStringLiteral("NeedsAuthorization"), needsAuthorization } };
            objects.insert(kCardKey,
                QJsonObject { { QStringLiteral("org.freedesktop.UDisks2.Block"), block },
                    { QStringLiteral("org.freedesktop.UDisks2.Filesystem"), filesystem } });
        }
        // The description has to be complete on disk before the process starts, because it is
        // handed over as a file path.
        QSaveFile out(m_fixture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(QJsonObject { { QStringLiteral("objects"), objects } }).toJson());
        ASSERT_TRUE(out.commit());
        ASSERT_TRUE(m_standIn.start(m_bus.address(), m_fixture)) << "stand-in did not start";
    }

    // Failed assertions in this helper and in serve leave the helper but not the test, which goes
    // on and fails again at its own checks.
    void writeCardFile(const QByteArray &bytes)
    {
        QFile file(m_settingFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString cardLabel() const
    {
        // Asks through the client on every call, so a rename done by the window is visible here.
        const QList<ZNUSBDiskEntity> entities = usbDiskEntities(*m_client);
        return entities.isEmpty() ? QString() : entities.first().volumeName();
    }

    // A new window, shown, once its first tab is there.
    std::unique_ptr<TRVSettingController> openWindow(const QString &file = QString())
    {
        // Without a path the window looks for a card; with one it works on that file.
        auto window = file.isEmpty() ? std::make_unique<TRVSettingController>()
                                     : std::make_unique<TRVSettingController>(file);
        window->show();
        // An ASSERT cannot be used in a function that returns a value, so after a time-out the
        // caller still gets the window, possibly without a tab.
        EXPECT_TRUE(
            testsupport::waitUntil([&] { return !window->isReading() && window->targetController(); }));
        return window;
    }

    static void clickTab(TRVSettingController &window, int index)
    {
        // Clicks the real button, so the window reacts as it would to a user and can also refuse
        // the switch.
        window.ui()->functionSegmentedControl->buttonForSegment(index)->click();
    }

    // The alert shown on the window (dismissed ones may linger until they are deleted).
    static QMessageBox *alertOn(QWidget &window)
    {
        QMessageBox *alert = nullptr;
        // Alerts may appear after the click has returned, so this keeps looking until one is
        // visible. It returns null on a time-out, which is why callers assert on the result before
        // using it.
        testsupport::waitUntil([&] {
            const QList<QMessageBox *> boxes = window.findChildren<QMessageBox *>();
            for (QMessageBox *box : boxes) {
                if (box->isVisible())
                    alert = box;
            }
            return alert != nullptr;
        });
        return alert;
    }

    static bool dismiss(QMessageBox *alert)
    {
        // The box may be deleted once it is closed. The guarded pointer then turns null, which
        // counts as dismissed just as a hidden box does.
        const QPointer<QMessageBox> box(alert);
        alert->buttons().first()->click();
        return testsupport::waitUntil([&] { return !box || !box->isVisible(); });
    }

    static QString expectedTitle(const QString &path = QString())
    {
        const QString title = trText("setting.window_title") + QStringLiteral("[Ver 0.1.0]");
        return path.isEmpty() ? title : title + QStringLiteral(" : ") + path;
    }

    // Counts across all tests of the process, which is what keeps the connection names different.
    static inline int s_connections = 0;
    // Declared before the bus, the process and the client, so it is destroyed after them and the
    // folder stays until they are gone.
    QTemporaryDir m_tmp;
    PrivateBus m_bus;
    StandInProcess m_standIn;
    std::unique_ptr<UDisks2Client> m_client;
    QString m_fixture, m_mount, m_settingFile, m_connectionName;
};

} // namespace

TEST_F(SettingWindow, RenamesTheCardAndShowsItsRecordOnlyOnceRead)
{
    writeCardFile(recordToBytes(cardRecord()));
    serve(QStringLiteral("NO NAME"));

    // The checks up to show describe the state straight after construction. They must not wait for
    // anything, or the reading could finish in between.
    auto window = std::make_unique<TRVSettingController>();
    // Renamed as soon as the window exists; no tab while the record is being read.
    EXPECT_EQ(cardLabel(), QStringLiteral("TORVA"));
    EXPECT_TRUE(window->isReading());
    EXPECT_EQ(window->targetController(), nullptr);
    EXPECT_FALSE(window->ui()->saveButton->isEnabled());
    EXPECT_EQ(window->windowTitle(), expectedTitle(m_settingFile));
    ASSERT_TRUE(window->selectedUSBDisk());
    EXPECT_EQ(window->selectedUSBDisk()->key(), kCardKey);

    // The spy is set up before the window is shown, so it cannot miss the signal.
    QSignalSpy loaded(window.get(), &TRVSettingController::settingFileLoaded);
    window->show();
    // If the signal has already arrived, wait would sit through its whole time-out for a second
    // one, so the count is looked at first.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait());
    EXPECT_EQ(window->progressPanel(), nullptr);
    auto *video = dynamic_cast<TRVSettingForVideoViewController *>(window->targetController());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->ui()->vid_brightness->selectedSegment(), 4);
    EXPECT_EQ(window->ui()->functionSegmentedControl->selectedSegment(), 0);
    EXPECT_EQ(window->filedata()->time_gmt, 5); // the card's zone, not the system's
    EXPECT_FALSE(window->ui()->cardStateField->isVisible()); // nothing to say about the card
    EXPECT_EQ(window->ui()->functionSegmentedControl->labelForSegment(4), trText("setting.park"));
}

TEST_F(SettingWindow, ACardThatNeedsAPasswordToRenameIsUsedAsItIs)
{
    writeCardFile(recordToBytes(cardRecord()));
    serve(QStringLiteral("NO NAME"), QStringLiteral("usb"), true);
    // Asked for no prompt, the service refuses at once (no time-out); the file is used all the same.
    {
        // The lock is confined to this block. If it were still held when readCardRecord logs,
        // collectLog would block on the same mutex.
        const QMutexLocker lock(&g_logMutex);
        g_log.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(collectLog);
    // Brightness 4 comes from the card, so the refused rename did not stop the reading.
    EXPECT_EQ(TRVSettingController::readCardRecord().vid_brightness, 4u);
    qInstallMessageHandler(previous);
    QStringList logged;
    {
        // Copied under the lock, so the checks work on a list that no background thread can
        // change.
        const QMutexLocker lock(&g_logMutex);
        logged = g_log;
    }
    // The refusal's name has to appear on a line that reports an error, not just anywhere in the
    // log.
    EXPECT_TRUE(logged.filter(QStringLiteral("error="))
                    .join(QString())
                    .contains(QStringLiteral("NotAuthorizedCanObtain")))
        << qPrintable(logged.join(QLatin1Char('\n')));
    auto window = openWindow();
    EXPECT_EQ(window->settingFilePath(), m_settingFile);
    EXPECT_EQ(window->filedata()->vid_brightness, 4u);
    // The label is unchanged, which shows that the window did not get its way by some other route.
    EXPECT_EQ(cardLabel(), QStringLiteral("NO NAME"));
}

TEST_F(SettingWindow, OddSizedSettingFilesAreIgnored)
{
    serve(QStringLiteral("NO NAME"));
    for (const int size : { 499, 501 }) {
        // Cuts or pads a good record to the wanted length, so the size is what sets this file
        // apart from one that would be accepted.
        writeCardFile(recordToBytes(cardRecord()).leftJustified(size, '\0', true));
        auto window = openWindow();
        EXPECT_EQ(window->windowTitle(), expectedTitle()) << size;
        EXPECT_TRUE(window->settingFilePath().isEmpty());
        // 2 is the default brightness; the 4 in the file must not show through.
        EXPECT_EQ(window->filedata()->vid_brightness, 2u);
        // The defaults offered without a card file take the system's zone, unlike those of the
        // reset button.
        EXPECT_EQ(window->filedata()->time_gmt, systemTimeZoneIndex());
        EXPECT_EQ(cardLabel(), QStringLiteral("NO NAME")); // only a card with a record is renamed
        EXPECT_TRUE(window->ui()->cardStateField->isVisible());
        EXPECT_EQ(window->ui()->cardStateField->text().toStdString(),
            QStringLiteral("No settings file on the card: editing the default settings; Save writes a new "
                           "config.bin to %1")
                .arg(QDir::toNativeSeparators(m_mount))
                .toStdString());
    }
    // Saving puts a whole record on the card all the same.
    auto window = openWindow();
    window->ui()->saveButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), m_settingFile);
    // The 501 bytes of the last pass were still on the card. A save that merely wrote over the
    // start of that file would have left it one byte too long.
    EXPECT_EQ(QFileInfo(m_settingFile).size(), kSettingRecordSize);
}

TEST_F(SettingWindow, WithoutAnyCardSavingAsksWhere)
{
    serve(QString()); // a reader without a card
    auto window = openWindow();
    // The window says it edits defaults, not the card's settings.
    EXPECT_TRUE(window->ui()->cardStateField->isVisible());
    EXPECT_EQ(window->ui()->cardStateField->text(),
        QStringLiteral("No card found: editing the default settings; Save asks where"));
    const QString chosen = QDir(m_tmp.path()).filePath(QStringLiteral("saved-config.bin"));
    // Answers the save panel once it is up; the panel runs its own event loop.
    const auto answerPanel = [&](bool accept) {
        // Saving blocks inside the panel, so the answer has to be prepared before the click. The
        // timer keeps firing in the panel's own event loop.
        auto *timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, accept, chosen] {
            // There is no modal widget until the panel is up; until then each tick returns and the
            // next one tries again.
            auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!panel)
                return;
            // Stopped before the panel is answered, so that no further tick can answer it a second
            // time.
            timer->stop();
            timer->deleteLater();
            EXPECT_EQ(panel->windowTitle(), QStringLiteral("Save Settings"));
            if (accept) {
                // Typed as a whole path and accepted at once: the panel lists its folders in the
                // background, and a listing that comes in later puts the proposed name back.
                if (auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(chosen);
                else
                    panel->selectFile(chosen);
                // accept is protected in QFileDialog, so it is called by name through the
                // meta-object system.
                QMetaObject::invokeMethod(panel, "accept", Qt::DirectConnection);
            } else {
                panel->reject();
            }
        });
        timer->start(10);
    };

    // Cancelling has to end quietly, with neither an alert nor a file.
    answerPanel(false);
    window->ui()->saveButton->click();
    EXPECT_EQ(window->findChild<QMessageBox *>(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(chosen));

    answerPanel(true);
    window->ui()->saveButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), chosen);
    // The full record size shows that the defaults were written as a whole record to a place that
    // had no file before.
    EXPECT_EQ(QFileInfo(chosen).size(), kSettingRecordSize);
}

TEST_F(SettingWindow, DiskToolOrAnAlertSayingWhy)
{
    for (const char *tool : { "gnome-disks", "partitionmanager" }) {
        if (!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is installed; it would start";
    }
    serve(QString());
    auto window = openWindow();
    // With neither program found, the click has nothing to start and must explain itself.
    window->ui()->diskUtilButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), trText("msg.no_disk_utility"));
}

TEST_F(SettingWindow, TabSwitchKeepsATabWithBadInput)
{
    writeCardFile(recordToBytes(cardRecord()));
    serve(QStringLiteral("TORVA"));
    auto window = openWindow();
    // Remembered to check that clicking the current segment does not replace the tab with a new
    // one.
    QWidget *video = window->targetController();

    clickTab(*window, 0); // the current tab's segment does nothing
    EXPECT_EQ(window->targetController(), video);

    clickTab(*window, 1);
    auto *basic = dynamic_cast<TRVSettingForBasicViewController *>(window->targetController());
    ASSERT_NE(basic, nullptr);
    // A valid change on the same tab as the bad one; the refused switch must not be let through
    // because of it.
    basic->ui()->gsensorSensitivityDrivingSeg->buttonForSegment(5)->click();
    // 2.0 lies above the limit of 1.50 that the alert names.
    basic->ui()->gsen_x_threshold->setText(QStringLiteral("2.0"));

    clickTab(*window, 4);
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("TORVA"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Enter a value from 0.05 to 1.50."));
    // The click had already moved the selection to segment 4, so the window has to move it back to
    // the tab that is still open.
    EXPECT_EQ(window->ui()->functionSegmentedControl->selectedSegment(), 1);
    EXPECT_EQ(window->targetController(), basic);
    ASSERT_TRUE(dismiss(alert));

    // Saving is refused the same way and writes nothing.
    const QByteArray before = readAll(m_settingFile);
    window->ui()->saveButton->click();
    alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("TORVA"));
    ASSERT_TRUE(dismiss(alert));
    EXPECT_EQ(readAll(m_settingFile), before);

    // Fixed, the switch stores the tab.
    basic->ui()->gsen_x_threshold->setText(QStringLiteral("0.77"));
    clickTab(*window, 2);
    EXPECT_NE(window->targetController(), basic);
    EXPECT_EQ(window->lastSelectedTabIndex(), 2);
    // The field holds hundredths, so the text 0.77 becomes 77.
    EXPECT_EQ(window->filedata()->gsen_x_threshold, 77);
    // The second tab must open again after having been left.
    clickTab(*window, 1);
    EXPECT_NE(window->targetController(), nullptr);
}

TEST_F(SettingWindow, SavedAlertNamesTheFileAndClosesTheWindow)
{
    writeCardFile(recordToBytes(cardRecord()));
    serve(QStringLiteral("TORVA"));
    auto window = openWindow();
    auto *video = dynamic_cast<TRVSettingForVideoViewController *>(window->targetController());
    ASSERT_NE(video, nullptr);
    // Changed without leaving the tab, so Save has to collect the open tab's controls itself
    // before it writes.
    video->ui()->vid_brightness_R->buttonForSegment(0)->click();

    window->ui()->saveButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), m_settingFile);
    EXPECT_EQ(alert->informativeText(), trText("msg.saved"));
    EXPECT_EQ(alert->icon(), QMessageBox::Information);

    // Read back from the card rather than from the window, so these checks cover what was really
    // written.
    _FILEDATA saved {};
    ASSERT_TRUE(readSettingFile(m_settingFile, saved));
    EXPECT_EQ(saved.vid_brightness_R, 0u);
    // A value nobody touched has to come through the save as it was on the card.
    EXPECT_EQ(saved.vid_brightness, 4u);
    EXPECT_EQ(saved.checksum, computeSettingChecksum(saved));

    // The window stays behind the alert and closes once the alert has been dismissed, so the user
    // gets to read the file's name.
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(dismiss(alert));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->isVisible(); }));
}

TEST_F(SettingWindow, AFullCardIsWrittenInPlaceAndTheSavedAlertSaysSo)
{
    testsupport::TmpfsMount mount;
    QString why;
    // Mounting may not be permitted where the tests run; that skips the test and does not fail it.
    if (!mount.mount(m_mount, QStringLiteral("size=256k"), &why))
        GTEST_SKIP() << why.toStdString();
    // The order matters: mounting hides what the folder held before, so the record is written
    // afterwards, and it has to be there before the remaining space is filled.
    writeCardFile(recordToBytes(cardRecord()));
    ASSERT_TRUE(mount.fill(&why)) << why.toStdString();
    serve(QStringLiteral("TORVA"));
    auto window = openWindow();
    dynamic_cast<TRVSettingForVideoViewController *>(window->targetController())
        ->ui()
        ->vid_brightness_R->buttonForSegment(0)
        ->click();

    // No room is left for a new file beside the old one, so the save has to reuse the space
    // config.bin already occupies.
    window->ui()->saveButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), m_settingFile);
    // The save counts as done, and the second paragraph tells the user that the usual way of
    // replacing the file was not possible.
    EXPECT_EQ(alert->informativeText(),
        trText("msg.saved") + QStringLiteral("\n\n") + trText("msg.written_in_place"));
    _FILEDATA saved {};
    ASSERT_TRUE(readSettingFile(m_settingFile, saved));
    EXPECT_EQ(saved.vid_brightness_R, 0u);
    // A matching checksum shows that the record written in place is complete.
    EXPECT_EQ(saved.checksum, computeSettingChecksum(saved));
    ASSERT_TRUE(dismiss(alert));
    window.reset(); // before the card's file system goes
}

TEST_F(SettingWindow, OldSettingsThatCannotBePutBackAreNamed)
{
    writeCardFile(recordToBytes(cardRecord()));
    serve(QStringLiteral("TORVA"));
    const QByteArray before = readAll(m_settingFile);
    auto window = openWindow();
    NothingFits writer;
    // The folder for the rescued copy lies outside the card, which takes no more data in this
    // test.
    writer.setKeepFolder(QDir(m_tmp.path()).filePath(QStringLiteral("kept")));
    window->setFileWriter(&writer);

    window->ui()->saveButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    ASSERT_FALSE(writer.keptCopy().isEmpty());
    // The rescued copy has to hold exactly the bytes the card had before the save.
    EXPECT_EQ(readAll(writer.keptCopy()), before);
    // Three parts are expected: the general reason, the failed step on the next line and, after an
    // empty line, where the old settings are kept.
    EXPECT_EQ(alert->informativeText(),
        trText("msg.write_protected_disk") + QStringLiteral("\n") + writer.errorString()
            + QStringLiteral("\n\n") + trText("msg.old_file_kept_fmt").arg(writer.keptCopy()));
    ASSERT_TRUE(dismiss(alert));
    // Nothing was saved, so the window stays open and the user's changes are not lost.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingWindow, FailedSaveKeepsTheOldFile)
{
    writeCardFile(recordToBytes(cardRecord()));
    serve(QStringLiteral("TORVA"));
    const QByteArray before = readAll(m_settingFile);
    auto window = openWindow();
    RenameFails writer;
    window->setFileWriter(&writer);
    // Makes the new record differ from the one on the card, so an unchanged file below proves that
    // the old one was kept.
    dynamic_cast<TRVSettingForVideoViewController *>(window->targetController())
        ->ui()
        ->vid_brightness->buttonForSegment(0)
        ->click();

    window->ui()->saveButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Warn"));
    // The reason says which step failed, so a full card is told from a read-only one.
    ASSERT_FALSE(writer.errorString().isEmpty());
    EXPECT_EQ(alert->informativeText(),
        trText("msg.write_protected_disk") + QStringLiteral("\n") + writer.errorString());
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    ASSERT_TRUE(dismiss(alert));
    EXPECT_EQ(readAll(m_settingFile), before);
    // The file written before the failed rename must be cleaned up, leaving config.bin alone on
    // the card.
    EXPECT_EQ(QDir(m_mount).entryList(QDir::Files), QStringList { QStringLiteral("config.bin") });
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingWindow, AnAuxTabThatCannotStoreStopsTheSave)
{
    writeCardFile(recordToBytes(cardRecord()));
    serve(QStringLiteral("TORVA"));
    const QByteArray before = readAll(m_settingFile);
    auto window = openWindow();
    // Segment 3 opens the tab with the Wi-Fi fields.
    clickTab(*window, 3);
    QWidget *aux = window->targetController();
    ASSERT_NE(aux, nullptr);
    auto *ssid = aux->findChild<QLineEdit *>(QStringLiteral("wifi_ssid"));
    ASSERT_NE(ssid, nullptr);
    ssid->setText(QStringLiteral("abcd")); // a network name needs five characters

    window->ui()->saveButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    // This is the tab's own alert, raised when it cannot store its fields. The window's alert for
    // bad input carries the text "TORVA" instead.
    EXPECT_EQ(alert->text(), QStringLiteral("Warning"));
    ASSERT_TRUE(dismiss(alert));
    // A tab that could not store has to stop the save before the file is touched; otherwise the
    // card would get a record without the user's changes.
    EXPECT_EQ(readAll(m_settingFile), before);
    EXPECT_EQ(window->targetController(), aux);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingWindow, ResetChangesOnlyTheRecordInMemoryAndTheTab)
{
    writeCardFile(recordToBytes(cardRecord()));
    serve(QStringLiteral("TORVA"));
    const QByteArray before = readAll(m_settingFile);
    auto window = openWindow();
    clickTab(*window, 1);
    auto *basic = dynamic_cast<TRVSettingForBasicViewController *>(window->targetController());
    ASSERT_NE(basic, nullptr);
    // This click is not stored yet, and the reset must discard it together with the values from
    // the card.
    basic->ui()->always_mode_timeout->buttonForSegment(8)->click();

    window->ui()->resetButton->click();
    // The same tab object stays and is refilled, so the user remains where the reset was pressed.
    EXPECT_EQ(window->targetController(), basic);
    _FILEDATA defaults {};
    fillDefaultSettings(defaults);
    // The control works with positions and the record with values, so the default has to be
    // translated before the two can be compared.
    EXPECT_EQ(basic->ui()->always_mode_timeout->selectedSegment(),
        TRVSettingForBasicViewController::findAlwaysModeTimeoutIndexByValue(defaults.always_mode_timeout));
    EXPECT_EQ(window->filedata()->vid_brightness, defaults.vid_brightness);
    EXPECT_EQ(window->filedata()->time_gmt, defaults.time_gmt); // not the system's zone
    // The card keeps its settings until Save is pressed.
    EXPECT_EQ(readAll(m_settingFile), before);
}

TEST_F(SettingWindow, WindowOnAFileOfTheUsersSavesBackToIt)
{
    // No card is offered, so the save can succeed solely by using the file the window was opened
    // on.
    serve(QString()); // a reader without a card
    const QString copy = QDir(m_tmp.path()).filePath(QStringLiteral("backup/config.bin"));
    testsupport::touchFile(m_tmp.path(), QStringLiteral("backup/config.bin"), recordToBytes(cardRecord()));
    auto window = openWindow(copy);
    EXPECT_EQ(window->windowTitle(), expectedTitle(copy));
    EXPECT_FALSE(window->ui()->cardStateField->isVisible());
    dynamic_cast<TRVSettingForVideoViewController *>(window->targetController())
        ->ui()
        ->vid_brightness->buttonForSegment(1)
        ->click();
    window->ui()->saveButton->click();
    QMessageBox *alert = alertOn(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), copy);
    _FILEDATA saved {};
    ASSERT_TRUE(readSettingFile(copy, saved));
    EXPECT_EQ(saved.vid_brightness, 1u);
    // The zone comes from the user's file and is not replaced by the system's.
    EXPECT_EQ(saved.time_gmt, 5);
    // The mount folder exists even though no card is published, so a save that went to the wrong
    // place would leave a file here.
    EXPECT_FALSE(QFileInfo::exists(m_settingFile));
}

TEST_F(SettingWindow, CardRecordWithoutAWindowAndInTheBuiltInSlot)
{
    writeCardFile(recordToBytes(cardRecord()));
    // The same card, now on the sdio bus, has to be found as well as one in a usb reader.
    serve(QStringLiteral("NO NAME"), QStringLiteral("sdio"));
    const _FILEDATA record = TRVSettingController::readCardRecord();
    // The card stores 0x101, so just the low byte is compared with the unit.
    EXPECT_EQ(record.speed_disp_unit & 0xff, 1u);
    EXPECT_EQ(record.vid_brightness, 4u);
    // The rename belongs to reading the card's record, so it happens without a window too.
    EXPECT_EQ(cardLabel(), QStringLiteral("TORVA"));

    QFile::remove(m_settingFile);
    // The card is read anew on every call: with its file gone, the result is the default unit 0
    // and not the earlier record.
    EXPECT_EQ(TRVSettingController::readCardRecord().speed_disp_unit, 0u);
}

TEST_F(SettingWindow, FormatAndDriveRecordButtons)
{
    writeCardFile(recordToBytes(cardRecord()));
    // Drive records are on the card from the start, so the hidden button below is due to the
    // missing factory and not to missing files.
    testsupport::touchFile(m_mount, QStringLiteral("DrvInfo/torva_000.drv"), QByteArray(64, '\0'));
    serve(QStringLiteral("TORVA"));
    {
        // This block ends the first window before a factory is set; the button's new state is
        // checked on a window opened afterwards.
        auto window = openWindow();
        EXPECT_FALSE(window->ui()->sdcardFormatButton->isEnabled());
        EXPECT_TRUE(window->ui()->driveInfoButton->isHidden());
        EXPECT_EQ(window->createDriveInfoController(), nullptr);
        QSignalSpy format(window.get(), &TRVSettingController::formatRequested);
        // The format button is disabled until this call, and the window answers a click with a
        // signal instead of formatting anything itself.
        window->setFormatAvailable(true);
        window->ui()->sdcardFormatButton->click();
        EXPECT_EQ(format.count(), 1);
    }

    QStringList paths;
    // Static, so it applies to windows opened from here on. The function refers to the local list
    // of paths, which is why TearDown removes it.
    TRVSettingController::setDriveInfoFactory(
        [&paths](const QString &path, TRVLoadingSheetHost *host, QWidget *parent) -> QWidget * {
            paths.append(path);
            EXPECT_NE(host, nullptr);
            auto *viewer = new QWidget(parent, Qt::Window);
            return viewer;
        });
    auto window = openWindow();
    EXPECT_FALSE(window->ui()->driveInfoButton->isHidden());
    QSignalSpy requested(window.get(), &TRVSettingController::driveRecordsRequested);
    // The click just emits the request; the viewer is created by the separate call below.
    window->ui()->driveInfoButton->click();
    EXPECT_EQ(requested.count(), 1);
    QWidget *viewer = window->createDriveInfoController();
    ASSERT_NE(viewer, nullptr);
    // A second request has to bring back the existing viewer. The single entry in paths confirms
    // that the factory ran once.
    EXPECT_EQ(window->createDriveInfoController(), viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), trText("setting.information"));
    EXPECT_EQ(paths, QStringList { QDir(m_mount).filePath(QStringLiteral("DrvInfo/torva_000.drv")) });
}

TEST_F(SettingWindow, LoadingSheetCoversTheWindowUntilHidden)
{
    serve(QString());
    auto window = openWindow();
    EXPECT_EQ(window->progressPanel(), nullptr);
    // Used through the interface, as the drive record viewer gets it from the factory.
    TRVLoadingSheetHost &host = *window;
    host.showLoading(QStringLiteral("Reading records..."));
    QDialog *sheet = window->progressPanel();
    ASSERT_NE(sheet, nullptr);
    // Modal for this one window, so the sheet blocks the settings but no other window of the
    // program.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), window.get());
    ASSERT_NE(sheet->findChild<RQProgressIndicator *>(), nullptr);
    // The loading call gives a text and no amount, so the indicator can show activity but no
    // progress.
    EXPECT_TRUE(sheet->findChild<RQProgressIndicator *>()->isIndeterminate());
    QStringList texts;
    for (const QLabel *label : sheet->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Reading records...")));

    host.hideLoading();
    // The sheet may take a moment to go, so the test waits for the window to let go of it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return window->progressPanel() == nullptr; }));
    EXPECT_FALSE(sheet->isVisible());
}
