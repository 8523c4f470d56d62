/*
 * Shows the recordings as a read-only table with single row selection, and turns two gestures into
 * signals. A drag is accepted when folderForUrls() finds a folder in its URLs, and the drop then
 * emits that folder. A right click asks the model for the row's repaired copy and, if there is
 * one, opens a menu whose action emits the copy's path. The view opens and plays nothing itself;
 * that is left to whoever receives the signals.
 */
#include "TRVMediaListView.h"

#include "TRVMediaListModel.h"
#include "TRVTexts.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>

namespace {

constexpr int kRowHeight = 20;
// Leaves two pixels above and below the icon in a 20 pixel row.
constexpr int kIconSize = 16;

bool hasDroppableFolder(const QMimeData *mime)
{
    return mime && mime->hasUrls() && !TRVMediaListView::folderForUrls(mime->urls()).isEmpty();
}

} // namespace

TRVMediaListView::TRVMediaListView(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setIconSize(QSize(kIconSize, kIconSize));
    verticalHeader()->hide();
    // Fixed row heights keep a 15000-row list from measuring every row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // A folder is dropped on the table as a whole, so a line between rows would mislead.
    setDropIndicatorShown(false);
}

QString TRVMediaListView::folderForUrls(const QList<QUrl> &urls)
{
    // The first entry that exists decides, file or folder: a file /a/x.avi followed by the folder
    // /b gives /a. Remote URLs and paths that do not exist are passed over.
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // Tested before exists(), which is true for folders too and would lead to the parent
        // folder.
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.exists())
            return info.absolutePath();
    }
    return QString();
}

// Replaces the base handler, which would judge the drag by the MIME types the model takes.
void TRVMediaListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (hasDroppableFolder(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Repeats the test of dragEnterEvent(), since the base handler would decide by the model again
// during the move.
void TRVMediaListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (hasDroppableFolder(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRVMediaListView::dropEvent(QDropEvent *event)
{
    const QString folder = event->mimeData() && event->mimeData()->hasUrls()
        ? folderForUrls(event->mimeData()->urls())
        : QString();
    if (folder.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit folderDropped(folder);
}

QMenu *TRVMediaListView::menuForRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return nullptr;
    const QString copy = model()->index(row, 0).data(TRVMediaListModel::RepairedCopyRole).toString();
    if (copy.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    // The menu deletes itself on closing; if it is never shown, the view deletes it as its parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(trText("filelist.play_repaired")), &QAction::triggered, this,
        [this, copy] { emit playRepairedCopyRequested(copy); });
    return menu;
}

void TRVMediaListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos()); // viewport coordinates
    if (QMenu *menu = index.isValid() ? menuForRow(index.row()) : nullptr) {
        // popup() returns at once, unlike exec(), so the menu must outlive this handler.
        menu->popup(event->globalPos());
        event->accept();
        return;
    }
    QTableView::contextMenuEvent(event);
}
