// Failures the user must hear about reach the main window as alerts.
#include "TRVAppDelegate.h"

#include "CustomWindow.h"
#include "IsolatedSettings.h"
#include "TRVMediaListModel.h"
#include "TRVPlaybackController.h"
#include "TRVTexts.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QMessageBox *openAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The text of the alert that opens next, which is closed then; empty when none opens.
QString nextAlertText()
{
    if (!testsupport::waitUntil([] { return openAlert() != nullptr; }))
        return {};
    QMessageBox *box = openAlert();
    const QString text = box->informativeText();
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->done(QMessageBox::Ok);
    QCoreApplication::processEvents();
    return text;
}

class ErrorAlertsTest : public ::testing::Test
{
protected:
    void start()
    {
        delegate = std::make_unique<TRVAppDelegate>();
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
    }

    // Opens path as the folder of recordings and waits for the list to be reloaded.
    void open(const QString &path)
    {
        QSignalSpy reloaded(delegate.get(), &TRVAppDelegate::mediaListReloaded);
        delegate->openMediaDirectory(path);
        ASSERT_TRUE(reloaded.wait(10000));
    }

    testsupport::IsolatedSettings m_settings;
    std::unique_ptr<TRVAppDelegate> delegate;
};

// A folder that has gone, a file given as a folder and (when permissions bind us) a folder we may
// not list: each is named in an alert and the list is empty.
TEST_F(ErrorAlertsTest, AFolderThatHasGoneOrCannotBeReadIsReported)
{
    start();
    QTemporaryDir root;
    const QString gone = root.filePath(QStringLiteral("card"));
    const QString file = testsupport::touchFile(root.path(), QStringLiteral("alwa_20240101_120000_F.mp4"));
    const QString locked = root.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    testsupport::touchFile(locked, QStringLiteral("alwa_20240101_120000_F.mp4"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));

    struct Case
    {
        QString path;
        const char *key;
        bool run;
    };
    const Case cases[] = {
        { gone, "msg.folder_missing_fmt", true }, { file, "msg.folder_unreadable_fmt", true },
        { locked, "msg.folder_unreadable_fmt", geteuid() != 0 }, // root lists everything
    };
    for (const Case &c : cases) {
        if (!c.run)
            continue;
        SCOPED_TRACE(c.path.toStdString());
        open(c.path);
        EXPECT_EQ(nextAlertText(), trText(c.key).arg(c.path));
        EXPECT_EQ(delegate->mediaListModel()->rowCount(), 0);
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A readable folder (with the one below it) says nothing.
    open(root.path());
    EXPECT_EQ(delegate->mediaListModel()->rowCount(), 2);
    EXPECT_FALSE(testsupport::waitUntil([] { return openAlert() != nullptr; }, 300));
}

// libVLC refuses to start (an option it does not know): the window still opens, says why nothing
// can play, and says it again instead of a failed load when a recording is double-clicked.
TEST_F(ErrorAlertsTest, TheWindowOpensAndSaysWhyNothingCanPlayWithoutLibVLC)
{
    qputenv("TORVA_VLC_ARGS", "--no-such-option-anywhere");
    start();
    qunsetenv("TORVA_VLC_ARGS");
    EXPECT_TRUE(delegate->window()->isVisible());
    const QString said = nextAlertText();
    const QString prefix = trText("msg.player_unavailable_fmt").section(QStringLiteral("%1"), 0, 0);
    ASSERT_FALSE(prefix.isEmpty());
    EXPECT_TRUE(said.startsWith(prefix)) << said.toStdString();

    QTemporaryDir card;
    testsupport::touchFile(card.path(), QStringLiteral("alwa_20240101_120000_F.mp4"), QByteArrayLiteral("x"));
    open(card.path());
    QSignalSpy failed(delegate->playback(), &TRVPlaybackController::loadFailed);
    delegate->changeAndPlay(delegate->mediaListModel()->index(0, TRVMediaListModel::FileColumn));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_FALSE(delegate->playback()->waitingForPlayStart());
    EXPECT_EQ(nextAlertText(), said);
}

} // namespace
