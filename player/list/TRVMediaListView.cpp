#include "TRVMediaListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>

namespace {

constexpr int kRowHeight = 20;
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
    setDropIndicatorShown(false);
}

QString TRVMediaListView::folderForUrls(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.exists())
            return info.absolutePath();
    }
    return QString();
}

void TRVMediaListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (hasDroppableFolder(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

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
