/*
 * Drives the list view with made-up Qt events sent to its viewport, where a scroll area receives
 * mouse, menu and drag input. Dropped URLs must end in folderDropped with a local folder. A
 * context menu on a row must lead to playRepairedCopyRequested, but only when the model knows a
 * repaired copy for that row.
 */
#include "TRVMediaListView.h"
#include "TRVMediaListModel.h"
#include "TRVTexts.h"

#include "TestSupport.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drops the URLs onto the view the way a drag from a file manager ends: enter, then drop.
struct DropResult
{
    // Holds the answer to the enter event alone; openedFolders gets one entry for each
    // folderDropped signal, in order.
    bool enterAccepted = false;
    QStringList openedFolders;
};

// The drop is sent even when the enter event was refused, so the view's drop handling has to turn
// down unusable URLs by itself. The events only point to the mime data, which therefore has to
// outlive both.
DropResult dropUrls(TRVMediaListView &view, const QList<QUrl> &urls)
{
    QSignalSpy opened(&view, &TRVMediaListView::folderDropped);
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint pos = view.viewport()->rect().center();
    DropResult result;
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    // sendEvent delivers at once, so the view's answer is already in the event.
    result.enterAccepted = enter.isAccepted();
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &drop);
    for (const QList<QVariant> &args : opened)
        result.openedFolders << args.at(0).toString();
    return result;
}

} // namespace

TEST(TRVMediaListView, DropOpensTheFolderOrTheFolderOfAFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString card = QDir(root.path()).filePath(QStringLiteral("card"));
    // The recording lies one level below the card folder, so dropping it must open DCIM and not
    // the card itself.
    const QString file = testsupport::touchFile(card, QStringLiteral("DCIM/alwa_20230101_120000_F.mp4"));
    const QString dcim = QDir(card).filePath(QStringLiteral("DCIM"));

    // The last case puts a web address before the folder: one unusable URL must not make the view
    // give up on the rest.
    const struct
    {
        const char *name;
        QList<QUrl> urls;
        QString opened; // empty: the drop is refused
    } cases[] = {
        { "folder", { QUrl::fromLocalFile(card) }, card },
        { "file inside a folder", { QUrl::fromLocalFile(file) }, dcim },
        { "missing path", { QUrl::fromLocalFile(QDir(card).filePath(QStringLiteral("gone"))) }, QString() },
        { "web address", { QUrl(QStringLiteral("https://example.com/a.mp4")) }, QString() },
        { "web address, then folder",
            { QUrl(QStringLiteral("https://example.com/")), QUrl::fromLocalFile(card) }, card },
    };

    TRVMediaListView view;
    view.resize(300, 200);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DropResult result = dropUrls(view, c.urls);
        EXPECT_EQ(result.enterAccepted, !c.opened.isEmpty());
        if (c.opened.isEmpty())
            EXPECT_TRUE(result.openedFolders.isEmpty());
        else
            EXPECT_EQ(result.openedFolders, QStringList { c.opened });
    }
}

TEST(TRVMediaListView, RowWithARepairedCopyOffersToPlayIt)
{
    TRVMediaListModel model;
    const QString recording = QStringLiteral("/card/Normal/alwa_20230101_120000_F.MP4");
    // The second recording never gets a copy and serves as the counterexample.
    model.setMedias({ TRVMedia::mediaWithPath(recording),
        TRVMedia::mediaWithPath(QStringLiteral("/card/Normal/alwa_20230101_120100_F.MP4")) });
    TRVMediaListView view;
    view.setModel(&model);
    view.resize(400, 200);
    // The view is shown so that its rows are laid out before visualRect is asked for their place.
    view.show();
    // No copy means no menu at all, not an empty one.
    EXPECT_EQ(view.menuForRow(0), nullptr);

    const QString copy = QStringLiteral("/home/u/Videos/Repaired/alwa_20230101_120000_F_repaired.MP4");
    model.setRepairedCopy(recording, copy);
    EXPECT_EQ(view.menuForRow(1), nullptr);
    QSignalSpy play(&view, &TRVMediaListView::playRepairedCopyRequested);
    // The event needs the same point twice: in viewport coordinates to find the row, and in screen
    // coordinates to place the menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, view.visualRect(model.index(0, 3)).center(),
        view.viewport()->mapToGlobal(view.visualRect(model.index(0, 3)).center()));
    QCoreApplication::sendEvent(view.viewport(), &event);
    // This line is reached with the menu still open, so the view has to show it without blocking.
    // The menu also has to be a child of the view to be found.
    QMenu *menu = view.findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), trText("filelist.play_repaired"));
    menu->actions().first()->trigger();
    ASSERT_EQ(play.count(), 1);
    // The signal carries the path of the copy, not that of the damaged recording.
    EXPECT_EQ(play.first().first().toString(), copy);
    menu->close();
}
