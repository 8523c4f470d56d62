// The main window following the card reader through a UDisks2 stand-in on a private bus: a card
// inserted opens or is offered, and the open card pulled while a recording plays.
#include "TRVAppDelegate.h"

#include "MainWindowViews.h"

#include "CustomWindow.h"
#include "IsolatedSettings.h"
#include "PrivateBus.h"
#include "StandInProcess.h"
#include "TRVCardBar.h"
#include "TRVCardMonitor.h"
#include "TRVMediaList.h"
#include "TRVMediaListModel.h"
#include "TRVMediaPlayer.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackController.h"
#include "TRVTexts.h"
#include "TestClips.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kPrefix = QStringLiteral("/org/freedesktop/UDisks2/");
const QString kReader = kPrefix + QStringLiteral("drives/Card_Reader");

QString blockPath(const QString &name)
{
    return kPrefix + QStringLiteral("block_devices/") + name;
}

// What the stand-in serves: one USB card reader and the filesystems on its media.
class Volumes
{
public:
    // The drive is entered once and stays for the whole test; cards coming and going change the
    // block devices alone, as with a reader that remains plugged in.
    explicit Volumes(const QString &file)
        : m_file(file)
    {
        m_objects[kReader] = QJsonObject { { QStringLiteral("org.freedesktop.UDisks2.Drive"),
            QJsonObject { { QStringLiteral("ConnectionBus"), QStringLiteral("usb") },
                { QStringLiteral("Removable"), true }, { QStringLiteral("MediaRemovable"), true } } } };
    }

    // Replaces the whole object of that name, so a second call for sdb1 turns an unmounted card
    // into a mounted one or back. An empty mountPath gives an empty MountPoints list: the card is
    // inserted but not mounted. The change stays in memory until write is called.
    void set(const QString &name, const QString &label, const QString &mountPath)
    {
        // The size is a floating-point literal because JSON numbers are doubles here and 8.0e9
        // does not fit a 32-bit int.
        const QJsonObject block { { QStringLiteral("Device"), QStringLiteral("/dev/") + name },
            { QStringLiteral("Drive"), kReader }, { QStringLiteral("IdLabel"), label },
            { QStringLiteral("Size"), 8.0e9 }, { QStringLiteral("ReadOnly"), false } };
        QJsonArray mounts;
        if (!mountPath.isEmpty())
            mounts.append(mountPath);
        m_objects[blockPath(name)] = QJsonObject { { QStringLiteral("org.freedesktop.UDisks2.Block"), block },
            { QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                QJsonObject { { QStringLiteral("MountPoints"), mounts } } } };
    }

    // Takes the device away altogether, unlike set with an empty mount path, which keeps it
    // present but unmounted.
    void remove(const QString &name) { m_objects.remove(blockPath(name)); }

    bool write() const
    {
        QJsonObject all;
        for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
            all.insert(it.key(), it.value());
        // QSaveFile puts the new content in place at commit, so a reader of the file does not meet
        // a half-written one. If opening or writing fails, the chain stops before commit and the
        // previous content remains.
        QSaveFile file(m_file);
        return file.open(QIODevice::WriteOnly)
            && file.write(QJsonDocument(QJsonObject { { QStringLiteral("objects"), all } }).toJson()) > 0
            && file.commit();
    }

private:
    QString m_file;
    QMap<QString, QJsonObject> m_objects;
};

// Searches the children of top-level windows, so a message box is found through its parent window;
// one without a parent would be missed. The visibility test skips boxes that are closed but not
// yet deleted.
QMessageBox *openAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        for (auto *box : widget->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
    return nullptr;
}

class CardWatchTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_settings = new testsupport::IsolatedSettings;
        // One bus serves all tests because its address is read once per process; a new bus for a
        // later test would go unnoticed.
        s_bus = new PrivateBus;
        ASSERT_TRUE(s_bus->start());
        // Read once, by the first volume query of the process.
        qputenv("TORVA_UDISKS_BUS_ADDRESS", s_bus->address().toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete s_bus;
        s_bus = nullptr;
        delete s_settings;
        s_settings = nullptr;
    }

    void SetUp() override
    {
        m_volumes = std::make_unique<Volumes>(m_dir.filePath(QStringLiteral("udisks.json")));
        m_volumes->set(QStringLiteral("sdb1"), QStringLiteral("TORVA"), QString());
        ASSERT_TRUE(m_volumes->write());
        ASSERT_TRUE(m_standIn.start(s_bus->address(), m_dir.filePath(QStringLiteral("udisks.json"))));
    }

    // A started main window whose monitor has taken its first look.
    std::unique_ptr<TRVAppDelegate> start()
    {
        // The checks here are EXPECT, not ASSERT, because ASSERT returns without a value and this
        // function has to return the delegate.
        auto delegate = std::make_unique<TRVAppDelegate>();
        delegate->applicationDidFinishLaunching();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return mainWindowPart<TRVCardMonitor>(delegate.get())->isReady(); }));
        return delegate;
    }

    // A card folder holding one recording of the given length.
    QString cardFolder(const QString &name, double seconds)
    {
        // mkpath on the DCIM subfolder creates the card folder as well, so the clip and config.bin
        // can be written without further steps.
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder + QStringLiteral("/DCIM"));
        EXPECT_TRUE(testsupport::makeTestClip(
            folder + QStringLiteral("/DCIM/alwa_20240101_120000_F.mp4"), QSize(320, 180), seconds, 15));
        testsupport::touchFile(folder, QStringLiteral("config.bin"), QByteArray(500, '\0'));
        return folder;
    }

    void announce()
    {
        ASSERT_TRUE(m_volumes->write());
        ASSERT_TRUE(m_standIn.announce());
    }

    static testsupport::IsolatedSettings *s_settings;
    static PrivateBus *s_bus;
    QTemporaryDir m_dir;
    std::unique_ptr<Volumes> m_volumes;
    StandInProcess m_standIn;
};

testsupport::IsolatedSettings *CardWatchTest::s_settings = nullptr;
PrivateBus *CardWatchTest::s_bus = nullptr;

} // namespace

TEST_F(CardWatchTest, OpensTheCardMountedWithNoFolderOpenAndClosesItWhenPulledDuringPlayback)
{
    auto delegate = start();
    // Twenty seconds keep the clip running through the second card's offer and dismissal, after
    // which playback is checked again. The clips that are not played last one second.
    const QString cardA = cardFolder(QStringLiteral("cardA"), 20.0);
    m_volumes->set(QStringLiteral("sdb1"), QStringLiteral("TORVA"), cardA);
    announce();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->mediaListModel()->rowCount() == 1; }));
    EXPECT_EQ(delegate->mediaList()->directoryPath(), cardA);
    EXPECT_FALSE(mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->isVisible());

    TRVPlaybackController *playback = delegate->playback();
    ASSERT_TRUE(playback->playAtIndex(0));
    // A position above zero is required as well as the playing flag, so the card is pulled from
    // playback that has really advanced.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return delegate->playback()->playInfo()->isPlaying()
                && delegate->playback()->player()->time() > 0;
        },
        30000));

    // Another card while one is open: offered, not opened; dismissing it leaves playback alone.
    const QString cardB = cardFolder(QStringLiteral("cardB"), 1.0);
    // Added under its own name, so both cards are mounted and the first one is still the open
    // folder.
    m_volumes->set(QStringLiteral("sdc1"), QStringLiteral("TORVA"), cardB);
    QFile::remove(cardA + QStringLiteral("/config.bin")); // so the search prefers the new card
    announce();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->isVisible(); }));
    EXPECT_TRUE(mainWindowView<TRVCardBar>(delegate->window(), "cardBar")
                    ->messageLabel()
                    ->text()
                    .contains(QLatin1String("TORVA")));
    QTest::mouseClick(
        mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->dismissButton(), Qt::LeftButton);
    // Checked straight after the click without waiting: the bar has to hide while the click is
    // being handled.
    EXPECT_FALSE(mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->isVisible());
    EXPECT_EQ(delegate->mediaList()->directoryPath(), cardA);
    EXPECT_TRUE(delegate->playback()->playInfo()->isPlaying());

    // The playing card pulled: its object goes and its files with it.
    QDir(cardA).removeRecursively();
    // The second card stays mounted. The empty list expected below therefore also shows that a
    // dismissed card is not opened in place of the pulled one.
    m_volumes->remove(QStringLiteral("sdb1"));
    announce();
    ASSERT_TRUE(testsupport::waitUntil([&] { return openAlert() != nullptr; }));
    EXPECT_EQ(openAlert()->text(), QStringLiteral("TORVA"));
    EXPECT_EQ(openAlert()->informativeText(), trText("msg.card_removed"));
    // The message box is still open during these checks, so playback must stop and the list must
    // empty without waiting for the user's answer.
    EXPECT_FALSE(delegate->playback()->playInfo()->isPlaying());
    EXPECT_NE(delegate->playback()->player()->state(), TRVMediaPlayer::State::Playing);
    EXPECT_EQ(delegate->mediaListModel()->rowCount(), 0);
    EXPECT_TRUE(delegate->mediaList()->directoryPath().isEmpty());
    openAlert()->done(QMessageBox::Ok);
    // With the list empty there is nothing left to play.
    EXPECT_FALSE(playback->playAtIndex(0));
}

// Follows one offer through its life: made, withdrawn on unmounting, made again and accepted. The
// folder already open has to stay open until the button is clicked.
TEST_F(CardWatchTest, OffersACardMountedWhileAnotherFolderIsOpenAndOpensItOnRequest)
{
    auto delegate = start();
    const QString other = cardFolder(QStringLiteral("copied"), 1.0);
    delegate->openMediaDirectory(other);
    // The list fills some time after the request, so the test waits for its single recording
    // before the card appears.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->mediaListModel()->rowCount() == 1; }));

    const QString card = cardFolder(QStringLiteral("card"), 1.0);
    m_volumes->set(QStringLiteral("sdb1"), QStringLiteral("TORVA"), card);
    announce();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->isVisible(); }));
    EXPECT_EQ(delegate->mediaList()->directoryPath(), other);

    // Unmounted before the user answers: the offer goes with it, and comes back with the card.
    m_volumes->set(QStringLiteral("sdb1"), QStringLiteral("TORVA"), QString());
    announce();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->isVisible(); }));
    // The path is the same as before, so this shows that a withdrawn offer does not stop the same
    // card from being offered again.
    m_volumes->set(QStringLiteral("sdb1"), QStringLiteral("TORVA"), card);
    announce();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->isVisible(); }));
    EXPECT_EQ(delegate->mediaList()->directoryPath(), other);

    QTest::mouseClick(
        mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->openButton(), Qt::LeftButton);
    EXPECT_FALSE(mainWindowView<TRVCardBar>(delegate->window(), "cardBar")->isVisible());
    // Read directly after the click, so the switch to the card's folder has to take place within
    // it; the filling of the list is not awaited.
    EXPECT_EQ(delegate->mediaList()->directoryPath(), card);
}
