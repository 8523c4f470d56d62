#pragma once

#include <QList>
#include <QMenu>
#include <QTableView>
#include <QUrl>

// The table of recordings. Besides the table it takes dropped folders: a dropped folder, or a
// file inside one, asks for that folder to be opened.
class TRVMediaListView : public QTableView
{
    Q_OBJECT
public:
    explicit TRVMediaListView(QWidget *parent = nullptr);

    // The folder that a drop of these URLs opens: the first local folder, or the folder of the
    // first local file; empty when there is none.
    static QString folderForUrls(const QList<QUrl> &urls);

    // The menu a row offers ("Play repaired copy" once it has one), or nullptr when it offers
    // nothing. Deleted when it closes.
    QMenu *menuForRow(int row);

signals:
    void folderDropped(const QString &folder);
    void playRepairedCopyRequested(const QString &copyPath);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
