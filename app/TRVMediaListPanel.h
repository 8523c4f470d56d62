#pragma once

#include "TRVImpactMarker.h"
#include "TRVMedia.h"

#include <QObject>
#include <QSet>
#include <QVector>

class TRVMediaListModel;
class TRVMediaListView;

// The main window's list of recordings: the table's model, the row being played selected, and
// the red dots of impacts, found in the background after each scan and by reading the loaded
// recording's drive.
class TRVMediaListPanel : public QObject
{
    Q_OBJECT
public:
    // The table must outlive this.
    explicit TRVMediaListPanel(TRVMediaListView *table, QObject *parent = nullptr);

    TRVMediaListModel *model() const { return m_model; }

public slots:
    // The new list in the table; marking starts with markImpacts() once it is on show.
    void showMedias(const QVector<TRVMediaPtr> &medias);
    // Known marks (a library's index) are taken as they are; the rest are read from the files.
    void markImpacts(const QVector<TRVMediaPtr> &medias, const TRVIndexedMarks &indexed = {});
    void stopMarking();
    // The marking waits while a recording loads, so the load has the machine to itself.
    void setLoading(bool loading);
    void setDriveImpactRows(const QSet<qint64> &rows);
    // The row being loaded becomes the list's only selection and is scrolled into view.
    void selectRow(qint64 row);

private:
    void updateImpactRows();

    TRVMediaListView *m_table;
    TRVMediaListModel *m_model; // child
    TRVImpactMarker *m_marker; // child
    QSet<qint64> m_driveImpactRows;
};
