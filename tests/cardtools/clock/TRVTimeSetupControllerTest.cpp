// The clock-setting window, offscreen, driven through its controls; the card reader is the UDisks2
// stand-in on a private bus, the card a real folder.
#include "TRVTimeSetupController.h"
#include "PrivateBus.h"
#include "ReadOnlyFolder.h"
#include "StandInProcess.h"
#include "TRVClockFacePicker.h"
#include "TRVTexts.h"
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "UDisks2Client.h"
#include "VolumeQueries.h"

#include "ui_TRVTimeSetupController.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Month and day have one digit each, so the expected text 2025/03/05 also proves the zero padding.
const QDate kMarch5(2025, 3, 5);

// A file that can't be opened gives a marker text, which keeps it apart from an empty file and
// makes the comparison fail with a readable value.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A card reader holding one card mounted at mountPoint; no volumes at all when it is empty.
QByteArray readerObjects(const QString &mountPoint)
{
    QJsonObject objects;
    if (!mountPoint.isEmpty()) {
        const QString drive = QStringLiteral("/org/freedesktop/UDisks2/drives/Reader");
        objects.insert(drive,
            QJsonObject { { QStringLiteral("org.freedesktop.UDisks2.Drive"),
                QJsonObject { { QStringLiteral("ConnectionBus"), QStringLiteral("usb") },
                    { QStringLiteral("Removable"), true } } } });
        // The Drive value repeats the object path of the drive entry above; that path is what ties
        // this block device to the removable USB reader.
        const QJsonObject block { { QStringLiteral("Device"), QStringLiteral("/dev/sdb1") },
            { QStringLiteral("Drive"), drive }, { QStringLiteral("IdLabel"), QStringLiteral("TORVA") },
            { QStringLiteral("Size"), 7948206080.0 }, { QStringLiteral("ReadOnly"), false } };
        objects.insert(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1"),
            QJsonObject { { QStringLiteral("org.freedesktop.UDisks2.Block"), block },
                { QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                    QJsonObject { { QStringLiteral("MountPoints"), QJsonArray { mountPoint } } } },
                { QStringLiteral("org.freedesktop.UDisks2.Partition"),
                    QJsonObject { { QStringLiteral("Number"), 1 } } } });
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("objects"), objects } }).toJson();
}

// Turns a hand the way a user does: press on its tip, one move, release at the target angle.
// Angles run clockwise from twelve, so for the minute and second hands 6 degrees are one unit and
// 24 degrees mean 4.
void dragHand(TRVClockFacePicker *clock, TRVClockFacePicker::Hand hand, qreal toDegrees)
{
    const QPoint from = clock->handTip(hand).toPoint();
    const QPoint to = clock->pointOnFace(toDegrees, 0.7).toPoint();
    QTest::mousePress(clock, Qt::LeftButton, Qt::NoModifier, from);
    // The move is built by hand so that it names the left button as held while no button changes,
    // which is what a move during a drag looks like.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), clock->mapToGlobal(QPointF(to)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(clock, &move);
    QTest::mouseRelease(clock, Qt::LeftButton, Qt::NoModifier, to);
}

// The point of the text field where a click puts the cursor at position.
QPoint pointAtCursorPosition(QLineEdit *text, int position)
{
    // Tries each pixel column at mid-height from the left, so the test needs no knowledge of font
    // or margins. When none fits, the failure is recorded and the null point comes back, as
    // ADD_FAILURE does not end the test.
    for (int x = 0; x < text->width(); ++x) {
        const QPoint point(x, text->height() / 2);
        if (text->cursorPositionAt(point) == position)
            return point;
    }
    ADD_FAILURE() << "no point of the field puts the cursor at " << position;
    return {};
}

class TimeSetupWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(m_bus.start()) << "dbus-daemon did not start";
        // Qt keeps bus connections by name and hands back an existing one when a name is reused,
        // so a counter gives each test a fresh name.
        m_connectionName = QStringLiteral("clock-test-%1").arg(++s_connections);
        m_client = std::make_unique<UDisks2Client>(
            QDBusConnection::connectToBus(m_bus.address(), m_connectionName));
        setVolumeService(m_client.get());
        m_card = QDir(m_tmp.path()).filePath(QStringLiteral("media/TORVA"));
        QDir().mkpath(m_card);
    }

    void TearDown() override
    {
        m_window.reset();
        setVolumeService(nullptr);
        m_client.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_standIn.stop();
        m_bus.stop();
    }

    // Serves the reader (with the card when withCard) and opens the window as the main window does.
    void open(bool withCard)
    {
        // The ASSERT macros leave only this function when they fail, so callers wrap open() in
        // ASSERT_NO_FATAL_FAILURE to stop the test before m_ui is used.
        const QString fixture = testsupport::touchFile(
            m_tmp.path(), QStringLiteral("udisks2.json"), readerObjects(withCard ? m_card : QString()));
        ASSERT_TRUE(m_standIn.start(m_bus.address(), fixture)) << "stand-in did not start";
        m_controller = new TRVTimeSetupController;
        m_window.reset(m_controller->window());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_ui = m_controller->ui();
    }

    // Looks the child up afresh on each poll, because the box may not exist yet when the wait
    // begins. Gives null when the last poll found no box, so callers assert the result before
    // using it.
    QMessageBox *waitForAlert()
    {
        QMessageBox *box = nullptr;
        testsupport::waitUntil([&] {
            box = m_window->findChild<QMessageBox *>();
            return box && box->isVisible();
        });
        return box;
    }

    QFileDialog *waitForSavePanel()
    {
        QFileDialog *panel = nullptr;
        testsupport::waitUntil([&] {
            panel = m_window->findChild<QFileDialog *>();
            return panel && panel->isVisible();
        });
        return panel;
    }

    void dismiss(QMessageBox *box)
    {
        // The box may be deleted as it closes, so the guard is asked first; deleted and hidden
        // both count as closed.
        QPointer<QMessageBox> guard(box);
        QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
        EXPECT_TRUE(testsupport::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    }

    static inline int s_connections = 0;
    QTemporaryDir m_tmp;
    PrivateBus m_bus;
    StandInProcess m_standIn;
    QString m_connectionName;
    std::unique_ptr<UDisks2Client> m_client;
    QString m_card;
    std::unique_ptr<QDialog> m_window;
    TRVTimeSetupController *m_controller = nullptr; // owned by the window
    Ui::TRVTimeSetupController *m_ui = nullptr;
};

TEST_F(TimeSetupWindow, StartsAtNowAndWritesTheDateOut)
{
    // Read before the window opens and compared along with the date afterwards, so a run across
    // midnight passes with either day.
    const QDate today = QDate::currentDate();
    ASSERT_NO_FATAL_FAILURE(open(false));
    EXPECT_TRUE(m_controller->settingFilePath().isEmpty());
    EXPECT_TRUE(
        m_controller->selectedDate() == today || m_controller->selectedDate() == QDate::currentDate());
    EXPECT_EQ(m_ui->datePicker->selectedDate(), m_controller->selectedDate());
    EXPECT_EQ(m_ui->timePicker->time(), m_controller->selectedTime());
    EXPECT_EQ(m_ui->clockTimePicker->time(), m_controller->selectedTime());
    EXPECT_EQ(m_ui->saveButton->text(), trText("save"));
    EXPECT_EQ(m_ui->cancelButton->text(), trText("cancel"));
    EXPECT_EQ(m_ui->nowDaySettingChk->text(),
        QStringLiteral("%1 (%2)").arg(
            trText("today"), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));

    m_ui->datePicker->setSelectedDate(kMarch5);
    EXPECT_EQ(m_controller->selectedDate(), kMarch5);
    EXPECT_EQ(m_ui->dateField->text(), QLocale().toString(kMarch5, QLocale::LongFormat));

    QTest::mouseClick(m_ui->cancelButton, Qt::LeftButton);
    EXPECT_FALSE(m_window->isVisible());
}

// Each step sets its start through the time field and checks that the clock face follows, then
// acts on one of the two pickers and expects both and the controller to agree. A step's own start
// time makes it independent of the step before.
TEST_F(TimeSetupWindow, EitherTimePickerMovesTheOther)
{
    ASSERT_NO_FATAL_FAILURE(open(false));
    TRVClockFacePicker *clock = m_ui->clockTimePicker;
    struct Step
    {
        QTime start;
        std::function<void()> act;
        QTime expected;
    };
    // The minute drag to 24 degrees gives 24 / 6 = 4 and keeps the hour. From 55 to 10 minutes the
    // hand passes twelve, so 7 becomes 8; the hour hand passing twelve from 11 to 45 degrees gives
    // 13, with the 20 minutes kept. Page Down takes an hour and wraps from 0 to 23, Up adds a
    // minute and Left takes a second, both carrying into the larger units.
    const Step steps[] = {
        { QTime(7, 30, 9), [&] { dragHand(clock, TRVClockFacePicker::MinuteHand, 24.0); }, QTime(7, 4, 9) },
        { QTime(7, 55, 0), [&] { dragHand(clock, TRVClockFacePicker::MinuteHand, 60.0); }, QTime(8, 10, 0) },
        { QTime(11, 20, 0), [&] { dragHand(clock, TRVClockFacePicker::HourHand, 45.0); }, QTime(13, 20, 0) },
        { QTime(7, 4, 0), [&] { dragHand(clock, TRVClockFacePicker::SecondHand, 54.0); }, QTime(7, 4, 9) },
        { QTime(9, 0, 0),
            [&] { QTest::mouseClick(clock, Qt::LeftButton, {}, clock->meridiemRect().center().toPoint()); },
            QTime(21, 0, 0) },
        { QTime(0, 0, 30), [&] { QTest::keyClick(clock, Qt::Key_PageDown); }, QTime(23, 0, 30) },
        { QTime(6, 59, 59), [&] { QTest::keyClick(clock, Qt::Key_Up); }, QTime(7, 0, 59) },
        { QTime(6, 0, 0), [&] { QTest::keyClick(clock, Qt::Key_Left); }, QTime(5, 59, 59) },
        { QTime(7, 4, 8),
            [&] {
                m_ui->timePicker->setCurrentSection(QDateTimeEdit::SecondSection);
                QTest::keyClick(m_ui->timePicker, Qt::Key_Up);
            },
            QTime(7, 4, 9) },
        { QTime(7, 3, 9),
            [&] {
                m_ui->timePicker->setCurrentSection(QDateTimeEdit::MinuteSection);
                QTest::keyClick(m_ui->timePicker, Qt::Key_Up);
            },
            QTime(7, 4, 9) },
    };
    for (const Step &step : steps) {
        m_ui->timePicker->setTime(step.start);
        ASSERT_EQ(clock->time(), step.start);
        step.act();
        EXPECT_EQ(clock->time(), step.expected) << step.start.toString().toStdString();
        EXPECT_EQ(m_ui->timePicker->time(), step.expected) << step.start.toString().toStdString();
        EXPECT_EQ(m_controller->selectedTime(), step.expected) << step.start.toString().toStdString();
    }
}

// In 12:34:56 the positions 1, 4 and 7 lie inside the hours, minutes and seconds, and 0 is the
// left edge of the hours. The typed digits replace the clicked part as a whole and leave the
// others: 08 at position 1 gives 08:34:56, a single 5 at position 7 gives 12:34:05.
TEST_F(TimeSetupWindow, DigitsTypedAfterOneClickReplaceThePartClicked)
{
    ASSERT_NO_FATAL_FAILURE(open(false));
    QTimeEdit *field = m_ui->timePicker;
    auto *text = field->findChild<QLineEdit *>();
    ASSERT_TRUE(text);
    const struct
    {
        int cursor; // where in "HH:mm:ss" the click lands
        const char *typed;
        QTime expected;
    } cases[] = {
        { 1, "08", QTime(8, 34, 56) },
        { 4, "07", QTime(12, 7, 56) },
        { 7, "5", QTime(12, 34, 5) },
        { 0, "2", QTime(2, 34, 56) },
    };
    for (const auto &c : cases) {
        // Focus goes elsewhere first, so that each case begins with the click that brings the
        // field into focus.
        m_ui->saveButton->setFocus();
        field->setTime(QTime(12, 34, 56));
        QTest::mouseClick(text, Qt::LeftButton, {}, pointAtCursorPosition(text, c.cursor));
        ASSERT_TRUE(field->hasFocus()) << c.cursor;
        QTest::keyClicks(field, QLatin1String(c.typed));
        // Leaving the field completes a part typed with one digit.
        m_ui->saveButton->setFocus();
        EXPECT_EQ(field->time(), c.expected) << c.cursor << " " << c.typed;
        EXPECT_EQ(m_ui->clockTimePicker->time(), c.expected) << c.cursor;
        EXPECT_EQ(m_controller->selectedTime(), c.expected) << c.cursor;
    }
}

// The box acts as a button: a click sets today's date, leaves the time alone, shows the tick at
// once and drops it a little later, which is why the unticking is waited for.
TEST_F(TimeSetupWindow, TodayBoxSetsTodayKeepsTheTimeAndUnticks)
{
    ASSERT_NO_FATAL_FAILURE(open(false));
    m_ui->datePicker->setSelectedDate(kMarch5);
    m_ui->timePicker->setTime(QTime(7, 4, 9));
    const QDate before = QDate::currentDate();

    m_ui->nowDaySettingChk->click();
    EXPECT_TRUE(m_ui->nowDaySettingChk->isChecked());
    const QDate today = m_controller->selectedDate();
    EXPECT_TRUE(today == before || today == QDate::currentDate());
    EXPECT_EQ(m_ui->datePicker->selectedDate(), today);
    EXPECT_EQ(m_ui->dateField->text(), QLocale().toString(today, QLocale::LongFormat));
    EXPECT_EQ(m_controller->selectedTime(), QTime(7, 4, 9));
    EXPECT_EQ(m_ui->clockTimePicker->time(), QTime(7, 4, 9));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !m_ui->nowDaySettingChk->isChecked(); }));

    // A click on the unticked box is the same shortcut.
    m_ui->datePicker->setSelectedDate(kMarch5);
    m_ui->nowDaySettingChk->click();
    EXPECT_NE(m_controller->selectedDate(), kMarch5);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !m_ui->nowDaySettingChk->isChecked(); }));
}

TEST_F(TimeSetupWindow, WithoutACardTheSavePanelAsksWhere)
{
    ASSERT_NO_FATAL_FAILURE(open(false));
    m_ui->datePicker->setSelectedDate(kMarch5);
    m_ui->timePicker->setTime(QTime(7, 30, 9));
    // Moves 07:30:09 to 07:04:09, so the text in the saved file shows that a time set on the clock
    // face gets there.
    dragHand(m_ui->clockTimePicker, TRVClockFacePicker::MinuteHand, 24.0);
    QSignalSpy saved(m_controller, &TRVTimeSetupController::configFileSaved);

    // Cancelling ends the save quietly.
    QTest::mouseClick(m_ui->saveButton, Qt::LeftButton);
    QFileDialog *panel = waitForSavePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("cfg"));
    // Waiting for the panel's deletion, not just its hiding, makes sure that the next
    // waitForSavePanel() finds the new panel and not this one.
    QPointer<QFileDialog> cancelled(panel);
    panel->reject();
    EXPECT_TRUE(testsupport::waitUntil([&] { return cancelled.isNull(); }));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_window->findChild<QMessageBox *>());
    EXPECT_EQ(saved.count(), 0);

    const QString target = QDir(m_tmp.path()).filePath(QStringLiteral("chosen/timeset.cfg"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QTest::mouseClick(m_ui->saveButton, Qt::LeftButton);
    panel = waitForSavePanel();
    ASSERT_TRUE(panel);
    panel->selectFile(target);
    QDialogButtonBox *buttons = panel->findChild<QDialogButtonBox *>();
    ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Save));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), target);
    EXPECT_EQ(contentOf(target), QByteArray("2025/03/05 07:04:09"));

    QMessageBox *alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("TORVA"));
    EXPECT_EQ(alert->informativeText(), trText("time.filesave"));
    EXPECT_EQ(alert->icon(), QMessageBox::Information);
    EXPECT_TRUE(m_window->isVisible());
    dismiss(alert);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(TimeSetupWindow, ACardHoldingTheFileIsWrittenWithoutAPanel)
{
    // The file is put there before open(), as settingFilePath() is expected to name it from the
    // start. Its text is longer than the 19 bytes of a date and time, so leftovers of the old
    // content would show in the comparison.
    const QString onCard = testsupport::touchFile(
        m_card, QStringLiteral("timeset.cfg"), "2019/01/01 00:00:00 and the rest of an old file\n");
    ASSERT_NO_FATAL_FAILURE(open(true));
    EXPECT_EQ(m_controller->settingFilePath(), QDir(m_card).filePath(QStringLiteral("timeset.cfg")));
    m_ui->datePicker->setSelectedDate(kMarch5);
    m_ui->timePicker->setTime(QTime(7, 4, 9));

    QSignalSpy saved(m_controller, &TRVTimeSetupController::configFileSaved);
    QTest::mouseClick(m_ui->saveButton, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_FALSE(m_window->findChild<QFileDialog *>());
    EXPECT_EQ(contentOf(onCard), QByteArray("2025/03/05 07:04:09"));
    QMessageBox *alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), trText("time.filesave"));
    dismiss(alert);
    EXPECT_FALSE(m_window->isVisible());
}

// The file is made first and the rest of the small file system filled after it, to leave no room
// for a second copy beside the old file. The alert then carries the usual message, an empty line
// and the note about writing in place.
TEST_F(TimeSetupWindow, AFullCardIsWrittenInPlaceAndTheSavedMessageSaysSo)
{
    testsupport::TmpfsMount mount;
    QString why;
    if (!mount.mount(m_card, QStringLiteral("size=256k"), &why))
        GTEST_SKIP() << why.toStdString();
    const QString onCard
        = testsupport::touchFile(m_card, QStringLiteral("timeset.cfg"), "2019/01/01 00:00:00");
    ASSERT_TRUE(mount.fill(&why)) << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(open(true));
    m_ui->datePicker->setSelectedDate(kMarch5);
    m_ui->timePicker->setTime(QTime(7, 4, 9));

    QTest::mouseClick(m_ui->saveButton, Qt::LeftButton);
    EXPECT_EQ(contentOf(onCard), QByteArray("2025/03/05 07:04:09"));
    QMessageBox *alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("TORVA"));
    EXPECT_EQ(alert->informativeText(),
        trText("time.filesave") + QStringLiteral("\n\n") + trText("msg.written_in_place"));
    dismiss(alert);
    EXPECT_FALSE(m_window->isVisible());
    m_window.reset(); // before the card's file system goes
}

// ReadOnly takes write access away before the window opens; Pulled removes the card's folder after
// the window has found the file on it.
enum class CardFault { ReadOnly, Pulled };

class TimeSetupWindowFault : public TimeSetupWindow, public ::testing::WithParamInterface<CardFault>
{
};

TEST_P(TimeSetupWindowFault, AFailedWriteIsReportedAndTheWindowStays)
{
    const QString onCard = testsupport::touchFile(m_card, QStringLiteral("timeset.cfg"), "old");
    // Declared in the test body, so the folder gets its write access back before the fixture's
    // temporary folder is deleted.
    ReadOnlyFolder readOnly;
    QString why;
    if (GetParam() == CardFault::ReadOnly && !readOnly.make(m_card, &why))
        GTEST_SKIP() << "no read-only folder here: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(open(true));
    ASSERT_EQ(m_controller->settingFilePath(), onCard);
    // Removed only now, because the window must first have picked the path on the card.
    if (GetParam() == CardFault::Pulled) {
        ASSERT_TRUE(QDir(m_card).removeRecursively());
    }

    QSignalSpy failed(m_controller, &TRVTimeSetupController::configFileFailed);
    QSignalSpy saved(m_controller, &TRVTimeSetupController::configFileSaved);
    QTest::mouseClick(m_ui->saveButton, Qt::LeftButton);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(saved.count(), 0);
    QMessageBox *alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Warning"));
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    EXPECT_TRUE(alert->informativeText().contains(onCard)) << alert->informativeText().toStdString();
    dismiss(alert);
    EXPECT_TRUE(m_window->isVisible());
    if (GetParam() == CardFault::ReadOnly) {
        EXPECT_EQ(contentOf(onCard), QByteArray("old"));
    }
    m_window.reset(); // before the card's file system goes
}

// The lambda gives the cases readable names in place of 0 and 1; googletest accepts just letters,
// digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Cards, TimeSetupWindowFault,
    ::testing::Values(CardFault::ReadOnly, CardFault::Pulled),
    [](const ::testing::TestParamInfo<CardFault> &fault) {
        return fault.param == CardFault::ReadOnly ? "ReadOnlyCard" : "CardPulled";
    });

} // namespace
