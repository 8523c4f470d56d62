// Which texts table the application shows, and the main window in Korean.
#include "InterfaceLanguage.h"

#include "AppSettingsKeys.h"
#include "MainWindowViews.h"
#include "TRVAppDelegate.h"
#include "TRVTexts.h"
#include "TransportControls.h"

#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests share one temporary settings folder, and TearDown() empties the settings after each of
// them, so no stored language reaches the next test.
class InterfaceLanguageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_settingsDir = new QTemporaryDir;
        // setPath() acts on QSettings objects made afterwards, so it is called once before the
        // first test of the suite creates any.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, s_settingsDir->path());
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder from the disk.
        delete s_settingsDir;
        s_settingsDir = nullptr;
    }
    void TearDown() override
    {
        QSettings().clear();
        // The installed texts are shared by the whole process, so English is put back for whatever
        // test runs next.
        installTexts(QStringLiteral("en"));
    }

    static QTemporaryDir *s_settingsDir;
};

QTemporaryDir *InterfaceLanguageTest::s_settingsDir = nullptr;

QString korean(const char *utf8)
{
    // The literals are UTF-8 bytes, so they are converted explicitly.
    return QString::fromUtf8(utf8);
}

} // namespace

TEST_F(InterfaceLanguageTest, PicksTheTableOfTheInterfaceLanguage)
{
    // The preferred languages count only for "auto". They are tried in order and the first with a
    // table wins: de-DE is skipped, then ko-KR is taken ahead of en. Region, separator and case do
    // not matter, so ko_KR and KO both give ko. When nothing matches, or the list is empty, the
    // result is en.
    const struct
    {
        const char *interface;
        QStringList preferred;
        const char *expected;
    } cases[] = {
        { "en", { QStringLiteral("ko-KR") }, "en" },
        { "ko", { QStringLiteral("en-US") }, "ko" },
        { "fr", { QStringLiteral("ko") }, "en" }, // a fixed language without a table
        { "auto", { QStringLiteral("de-DE"), QStringLiteral("ko-KR"), QStringLiteral("en") }, "ko" },
        { "auto", { QStringLiteral("en-GB"), QStringLiteral("ko") }, "en" },
        { "auto", { QStringLiteral("ko_KR") }, "ko" },
        { "auto", { QStringLiteral("KO") }, "ko" },
        { "auto", { QStringLiteral("de-DE"), QStringLiteral("ja-JP") }, "en" },
        { "auto", { QStringLiteral("C") }, "en" },
        { "auto", {}, "en" },
    };
    for (const auto &c : cases) {
        // Names the failing case in the output, for example "auto de-DE,ko-KR,en".
        SCOPED_TRACE(std::string(c.interface) + " " + c.preferred.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(textsLanguage(QLatin1String(c.interface), c.preferred), QLatin1String(c.expected));
    }
}

TEST_F(InterfaceLanguageTest, PrefersTheStoredLanguagesOverTheSystemOnes)
{
    // With the key removed, preferredLanguages() has to fall back to the system's list.
    QSettings().remove(QLatin1String(AppSettingsKeys::AppleLanguages));
    EXPECT_EQ(preferredLanguages(), QLocale::system().uiLanguages());

    const QStringList stored { QStringLiteral("ko-KR"), QStringLiteral("en") };
    // The stored list comes back unchanged, region included; it is textsLanguage() that reduces
    // ko-KR to ko.
    QSettings().setValue(QLatin1String(AppSettingsKeys::AppleLanguages), stored);
    EXPECT_EQ(preferredLanguages(), stored);
    EXPECT_EQ(textsLanguage(QStringLiteral("auto"), preferredLanguages()), QStringLiteral("ko"));
}

TEST_F(InterfaceLanguageTest, MainWindowChosenInKoreanShowsKoreanTexts)
{
    QSettings().setValue(
        QLatin1String(AppSettingsKeys::AppleLanguages), QStringList { QStringLiteral("ko-KR") });
    // The texts are installed before the delegate builds its window, so the widgets are created
    // with the Korean ones.
    ASSERT_TRUE(installTexts(textsLanguage(QStringLiteral("auto"), preferredLanguages())));

    auto delegate = std::make_unique<TRVAppDelegate>();
    const MainWindowViews views(delegate->window());
    const MainWindowViews *ui = &views;
    EXPECT_EQ(ui->menuButton->text(), korean("메뉴"));
    QStringList actions;
    for (const QAction *action : ui->menuButton->menu()->actions())
        actions << action->text();
    // Only the presence of these entries is checked, so other menu entries can come and go.
    EXPECT_TRUE(actions.contains(korean("폴더 열기…"))) << actions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(actions.contains(korean("종료"))) << actions.join(QLatin1Char('|')).toStdString();
    // Only the beginning is compared, because the tooltip may go on after the translated words.
    EXPECT_TRUE(testsupport::transportOf(ui->mediaControlBox)
                    .playButton->toolTip()
                    .startsWith(korean("재생 / 일시 정지")))
        << testsupport::transportOf(ui->mediaControlBox).playButton->toolTip().toStdString();
    EXPECT_EQ(ui->speedLabel->text(), korean("속도"));
    EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).swapButton->text(), korean("전/후"));
}
