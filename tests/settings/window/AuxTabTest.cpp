/*
 * Drives the tab that splits the card between three kinds of recording and holds the Wi-Fi, auto
 * format, start mode and flicker settings. Two slider handles define the split: the first share
 * ends at Low, the event share starts at High, and motion is what lies between them. AuxTabView
 * bundles a record, a tab and the user's gestures; tests change the record, call show, act on the
 * controls and then call populate. A refused populate must leave the whole record as it was, which
 * is checked byte by byte.
 */
#include "SettingFields.h"
#include "TRVSettingForAuxViewController.h"
#include "TRVTexts.h"
#include "TabTestSupport.h"
#include "XHMultiHandleSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <vector>

using namespace tabtest;

namespace {

// These are the slider's names for its handles. With the default split 70 / 20 / 10, Low stands at
// 70 and High at 90.
const QString kLow = QStringLiteral("Low");
const QString kHigh = QStringLiteral("High");

// One shown tab on a default record, and what a user does with it.
struct AuxTabView
{
    _FILEDATA record = defaultRecord();
    TRVSettingForAuxViewController tab;
    // Looked up inside tab, so it must be declared after tab; members are initialised in the order
    // of declaration.
    XHMultiHandleSlider *slider = control<XHMultiHandleSlider>(&tab, "multiHandleSlider");

    // Changes to record have to come before this call if the controls are to show them.
    void show()
    {
        tab.setFileData(&record);
        tab.show();
    }
    // The order is always, motion, event, the same as in the lists the tests compare with.
    QStringList readOuts()
    {
        return { control<QLineEdit>(&tab, "sd_mem_always_ratio")->text(),
            control<QLineEdit>(&tab, "sd_mem_motion_ratio")->text(),
            control<QLineEdit>(&tab, "sd_mem_event_ratio")->text() };
    }
    // Drags a handle so that its left edge lands a quarter percent past the given whole percent.
    void dragTo(const QString &name, int percent)
    {
        // Read anew on each call, since an earlier drag has moved the frame.
        const QRectF frame = slider->handle(name)->handleFrame;
        // On a track 200 long, 30 percent gives 200 * 30.25 / 100 = 60.5. The extra quarter keeps
        // a small rounding error from turning the result into 29 percent.
        const qreal left = slider->trackLength() * (percent + 0.25) / 100.0;
        // The handle is gripped at its centre, so the target is the wanted left edge plus half the
        // width.
        drag(slider, frame.center(), QPointF(left + frame.width() / 2, frame.center().y()));
    }
    // setText is not held back by an input validator, so texts a user could not type still reach
    // the checks in populate.
    void setWifiTexts(const QString &ssid, const QString &password)
    {
        control<QLineEdit>(&tab, "wifi_ssid")->setText(ssid);
        control<QLineEdit>(&tab, "wifi_password")->setText(password);
    }
    // Looks once and does not wait, so an alert has to be visible by the time populate returns.
    // Hidden boxes that are still children of the tab are passed over; null means no alert is up.
    QMessageBox *shownAlert()
    {
        const auto boxes = tab.findChildren<QMessageBox *>();
        for (QMessageBox *box : boxes) {
            if (box->isVisible())
                return box;
        }
        return nullptr;
    }
};

// Tests with one scenario use this fixture; tests with a table build an AuxTabView for each row,
// so that every row starts from the default split.
struct AuxTab : ::testing::Test, AuxTabView
{
};

} // namespace

TEST_F(AuxTab, HandlesAt30And70SaveTheirThreeShares)
{
    show();
    auto *warning = control<QLabel>(&tab, "sdcardCapacityWarningLabel");
    EXPECT_EQ(
        readOuts(), QStringList({ QStringLiteral("70%"), QStringLiteral("20%"), QStringLiteral("10%") }));
    EXPECT_FALSE(warning->isVisible());
    // Low goes first, because High's target of 70 is the spot where Low starts.
    dragTo(kLow, 30);
    dragTo(kHigh, 70);
    EXPECT_EQ(
        readOuts(), QStringList({ QStringLiteral("30%"), QStringLiteral("40%"), QStringLiteral("30%") }));
    EXPECT_TRUE(warning->isVisible());
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.sd_mem_always_ratio, 30u);
    EXPECT_EQ(record.sd_mem_motion_ratio, 40u);
    EXPECT_EQ(record.sd_mem_event_ratio, 30u);
}

TEST_F(AuxTab, AStoredSplitShortOf100IsSavedWithTheRestAsEvent)
{
    // The shares add up to 90. Low goes to 30 and High to 100 - 30 = 70, which leaves a gap of 40
    // although motion is stored as 30.
    record.sd_mem_always_ratio = record.sd_mem_motion_ratio = record.sd_mem_event_ratio = 30;
    show();
    EXPECT_EQ(
        readOuts(), QStringList({ QStringLiteral("30%"), QStringLiteral("30%"), QStringLiteral("30%") }));
    EXPECT_FLOAT_EQ(slider->handle(kLow)->curRatio, 0.3f);
    EXPECT_FLOAT_EQ(slider->handle(kHigh)->curRatio, 0.7f);
    ASSERT_TRUE(tab.populate());
    // Untouched always and motion shares are stored as they were shown, and event takes the rest:
    // 100 - 30 - 30 = 40.
    EXPECT_EQ(record.sd_mem_always_ratio, 30u);
    EXPECT_EQ(record.sd_mem_motion_ratio, 30u);
    EXPECT_EQ(record.sd_mem_event_ratio, 40u);
}

TEST_F(AuxTab, AResetRecordMovesBothHandlesWhereverTheyStood)
{
    show();
    dragTo(kHigh, 99);
    dragTo(kLow, 88);
    const struct
    {
        // The second record puts High at 100 - 80 = 20, below the 70 where Low stood; the third
        // puts Low at 60, above that 20. If one handle blocked the other while they are being set,
        // one of these moves would stop short.
        quint32 always, motion, event;
    } records[] = { { 70, 20, 10 }, { 10, 10, 80 }, { 60, 30, 10 } };
    for (const auto &r : records) {
        record.sd_mem_always_ratio = r.always;
        record.sd_mem_motion_ratio = r.motion;
        record.sd_mem_event_ratio = r.event;
        // The same tab gets the same record again without a new show, as after a reset.
        tab.setFileData(&record);
        EXPECT_FLOAT_EQ(slider->handle(kLow)->curRatio, float(r.always) / 100.0f);
        EXPECT_FLOAT_EQ(slider->handle(kHigh)->curRatio, float(100 - r.event) / 100.0f);
        EXPECT_EQ(readOuts().at(1), QStringLiteral("%1%").arg(r.motion));
        ASSERT_TRUE(tab.populate());
        EXPECT_EQ(record.sd_mem_motion_ratio, r.motion);
    }
}

TEST(AuxTabShares, EachShareNeedsTenPercent)
{
    // Drags from the default split 70 / 20 / 10, then whether the split is refused.
    const struct
    {
        const char *share;
        // Drags run in the listed order. Low 50 and High 59 leave motion 9 and are refused, while
        // High 60 leaves exactly 10 and passes; High 91 leaves event 9.
        std::vector<std::pair<const char *, int>> drags;
        bool refused;
    } cases[] = {
        { "always", { { "Low", 9 } }, true },
        { "always", { { "Low", 10 } }, false },
        { "motion", { { "Low", 50 }, { "High", 59 } }, true },
        { "motion", { { "Low", 50 }, { "High", 60 } }, false },
        { "event", { { "High", 91 } }, true },
        { "event", { { "High", 90 } }, false },
    };
    for (const auto &c : cases) {
        AuxTabView fixture;
        fixture.show();
        for (const auto &[handle, percent] : c.drags)
            fixture.dragTo(QLatin1String(handle), percent);
        // A copy of the whole record lets memcmp catch a split that was stored in part.
        const _FILEDATA before = fixture.record;
        const QString message = fixture.tab.validateUserInput();
        if (c.refused) {
            EXPECT_EQ(message, trText("msg.sdcard_ratio_too_low")) << c.share;
            EXPECT_FALSE(fixture.tab.populate()) << c.share;
            EXPECT_EQ(std::memcmp(&before, &fixture.record, sizeof before), 0) << c.share;
            EXPECT_EQ(fixture.shownAlert(), nullptr) << "the settings window shows it";
        } else {
            EXPECT_TRUE(message.isNull()) << c.share << message.toStdString();
            EXPECT_TRUE(fixture.tab.populate()) << c.share;
        }
    }
}

TEST_F(AuxTab, HandlesOnOneSpotLetHighPassLowAndTheSplitIsRefused)
{
    // Always 50 and event 50 put both handles at 50 percent, so neither is ahead of the other.
    record.sd_mem_always_ratio = 50;
    record.sd_mem_motion_ratio = 0;
    record.sd_mem_event_ratio = 50;
    show();
    // High lands at 45 while Low stays at 50, so motion becomes 45 - 50 = -5, which is below the
    // ten percent a share needs.
    dragTo(kHigh, 45);
    EXPECT_EQ(readOuts().at(1), QStringLiteral("-5%"));
    EXPECT_EQ(tab.validateUserInput(), trText("msg.sdcard_ratio_too_low"));
}

TEST(AuxTabWifi, NameAndPasswordChecksShowTheirWarningAndStoreNothing)
{
    const struct
    {
        // problem is the text key of the expected warning, null where the input is accepted. Four
        // characters are too few for a name and seven too few for a password. The \xc3\xa9 row is
        // long enough in characters and in bytes, so it tests the check for allowed characters.
        const char *ssid, *password, *problem;
    } cases[] = {
        { "abcd", "12345678", "setting.aux.ssid_length" },
        { "abcde", "1234567", "setting.aux.password_length" },
        { "abc de", "12345678", "setting.aux.ssid_invalid" },
        { "abcd\xc3\xa9", "12345678", "setting.aux.ssid_invalid" },
        { "abcde", "1234 5678", "setting.aux.password_invalid" },
        { "abcde", "12345678", nullptr },
        { "!~{}[]", "\x21\x7e\x22\x27\x5c\x60\x2f\x3f", nullptr },
    };
    for (const auto &c : cases) {
        AuxTabView fixture;
        fixture.record.wifi_channel = 3;
        fixture.show();
        // The split, the auto format and the channel are changed along with the texts, so a
        // populate that stored some fields before finding the bad one would show up.
        fixture.dragTo(kLow, 40);
        fixture.setWifiTexts(QString::fromUtf8(c.ssid), QString::fromUtf8(c.password));
        clickSegment(control<SegmentedControl>(&fixture.tab, "AutoFormat"), 4);
        control<QComboBox>(&fixture.tab, "wifi_channel")->setCurrentIndex(13);
        // Taken after the controls were changed, so the comparison below covers what populate
        // itself does.
        const _FILEDATA before = fixture.record;

        EXPECT_EQ(fixture.tab.populate(), c.problem == nullptr) << c.ssid;
        QMessageBox *alert = fixture.shownAlert();
        if (c.problem) {
            ASSERT_NE(alert, nullptr) << c.ssid;
            EXPECT_EQ(alert->text(), QStringLiteral("Warning"));
            EXPECT_EQ(alert->informativeText(), trText(c.problem));
            // Refused is refused whole: not the split, not the alarm, nothing.
            EXPECT_EQ(std::memcmp(&before, &fixture.record, sizeof before), 0) << c.ssid;
            // Closes the alert before the tab that owns it is destroyed at the end of this pass.
            alert->done(QMessageBox::Accepted);
        } else {
            EXPECT_EQ(alert, nullptr);
            EXPECT_EQ(fixture.record.sd_mem_always_ratio, 40u);
            EXPECT_EQ(fixture.record.AutoFormat, 4u);
            EXPECT_EQ(settingText(fixture.record.wifi_ssid), QByteArray(c.ssid));
            EXPECT_EQ(settingText(fixture.record.wifi_password), QByteArray(c.password));
            EXPECT_EQ(fixture.record.wifi_channel, 13u);
        }
    }
}

TEST_F(AuxTab, TypedNamesKeepSixteenBytesWithoutATerminatingZero)
{
    show();
    auto *ssid = control<QLineEdit>(&tab, "wifi_ssid");
    auto *password = control<QLineEdit>(&tab, "wifi_password");
    // The first text fills the field exactly; the second has 20 letters, of which the last four
    // must be dropped.
    for (const QString &typed :
        { QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("ABCDEFGHIJKLMNOPQRST") }) {
        ssid->clear();
        password->clear();
        // Key presses go through the line edit's own input handling, which setText would not do
        // for each letter.
        QTest::keyClicks(ssid, typed);
        QTest::keyClicks(password, typed.toLower());
        ASSERT_TRUE(tab.populate());
        // The length is given because a full field has no zero at its end; a plain conversion from
        // char * would read on past it.
        EXPECT_EQ(QByteArray(record.wifi_ssid, 16), QByteArray("ABCDEFGHIJKLMNOP"));
        EXPECT_EQ(QByteArray(record.wifi_password, 16), QByteArray("abcdefghijklmnop"));

        // A second tab has to read the full field back and stop after 16 bytes as well.
        TRVSettingForAuxViewController again;
        again.setFileData(&record);
        EXPECT_EQ(control<QLineEdit>(&again, "wifi_ssid")->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
        EXPECT_EQ(control<QLineEdit>(&again, "wifi_password")->text(), QStringLiteral("abcdefghijklmnop"));
    }
}

namespace {
// A Qt message handler is a plain function without a context argument, so the target list has to
// be reachable through a global. While it is null, lines are dropped.
QStringList *loggedLines = nullptr;
void keepLine(QtMsgType, const QMessageLogContext &, const QString &line)
{
    if (loggedLines)
        loggedLines->append(line);
}
} // namespace

TEST_F(AuxTab, ThePasswordIsHiddenUntilAskedAndNeverLogged)
{
    QStringList lines;
    loggedLines = &lines;
    // Installed before the record is shown, so that messages logged while the tab loads the
    // password are caught too.
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    setSettingText(record.wifi_password, "s3cr3t-pw");
    show();
    auto *password = control<QLineEdit>(&tab, "wifi_password");
    auto *showToggle = control<QCheckBox>(&tab, "showPasswordChk");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    clickIndicator(showToggle);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    clickIndicator(showToggle);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // One refused and one accepted password send a secret through both outcomes of populate, each
    // of which might log it.
    password->setText(QStringLiteral("bad pass word"));
    EXPECT_FALSE(tab.populate());
    password->setText(QStringLiteral("n3w-secret"));
    EXPECT_TRUE(tab.populate());
    // The handler goes back and the pointer is cleared before the checks, because lines is a local
    // that ends with the test.
    qInstallMessageHandler(previous);
    loggedLines = nullptr;
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QLatin1String("s3cr3t"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("pass word"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("n3w-secret"))) << line.toStdString();
    }
}

TEST_F(AuxTab, ChannelStartModeAndFrequencyAreStoredByIndex)
{
    show();
    auto *channel = control<QComboBox>(&tab, "wifi_channel");
    // Channel 0, the automatic one, plus 1 to 13, so the index is also the channel number. The
    // numbers are padded to four places.
    ASSERT_EQ(channel->count(), 14);
    EXPECT_EQ(channel->itemText(0), QStringLiteral("   0(Auto)"));
    EXPECT_EQ(channel->itemText(13), QStringLiteral("  13"));
    auto *frequency = control<SegmentedControl>(&tab, "flicker_50Hz");
    EXPECT_EQ(frequency->labelForSegment(1), QStringLiteral("50Hz"));
    const struct
    {
        // The second row goes back to zeros, which shows that a 0 replaces a stored 13 or 1.
        int channel, startMode, frequency;
    } cases[] = { { 13, 1, 1 }, { 0, 0, 0 } };
    for (const auto &c : cases) {
        channel->setCurrentIndex(c.channel);
        clickSegment(control<SegmentedControl>(&tab, "wifi_on_start"), c.startMode);
        clickSegment(frequency, c.frequency);
        ASSERT_TRUE(tab.populate());
        EXPECT_EQ(record.wifi_channel, quint32(c.channel));
        EXPECT_EQ(record.wifi_on_start, quint32(c.startMode));
        EXPECT_EQ(record.flicker_50Hz, quint32(c.frequency));
    }
}

TEST(AuxTabWithoutRecord, PopulateStoresNothing)
{
    TRVSettingForAuxViewController tab;
    EXPECT_FALSE(tab.populate());
}

TEST(AuxTabTexts, TheWifiLabelsAreKoreanInKorean)
{
    // The destructor puts the English texts back even when an assertion leaves the test early;
    // otherwise later tests would compare against Korean labels.
    struct KoreanTexts
    {
        const bool installed = installTexts(QStringLiteral("ko"));
        ~KoreanTexts() { installTexts(QStringLiteral("en")); }
    } korean;
    ASSERT_TRUE(korean.installed);
    // Built after the texts are installed, so the tab is created and filled with Korean in place.
    AuxTabView fixture;
    fixture.show();
    EXPECT_EQ(control<QLabel>(&fixture.tab, "passwordStatic")->text(), QString::fromUtf8("비밀번호"));
    EXPECT_EQ(control<QLabel>(&fixture.tab, "wifi_channel_title")->text(), QString::fromUtf8("채널"));
}
