/*
 * Joins a table to its model and to a background marker that finds impact rows. The impact rows of
 * the loaded drive and those of the marker are kept apart and merged again when either changes, so
 * neither source wipes out the other's dots. Damaged rows go from the marker straight to the
 * model.
 */
#include "TRVMediaListPanel.h"

#include "TRVImpactMarker.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListView.h"

#include <QItemSelectionModel>

TRVMediaListPanel::TRVMediaListPanel(TRVMediaListView *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_model(new TRVMediaListModel(this))
    , m_marker(new TRVImpactMarker(this))
{
    m_table->setModel(m_model);
    connect(m_marker, &TRVImpactMarker::impactRowsChanged, this, &TRVMediaListPanel::updateImpactRows);
    connect(m_marker, &TRVImpactMarker::damagedRowsChanged, m_model, &TRVMediaListModel::setDamagedRows);
}

void TRVMediaListPanel::showMedias(const QVector<TRVMediaPtr> &medias)
{
    m_model->setMedias(medias);
}

void TRVMediaListPanel::markImpacts(const QVector<TRVMediaPtr> &medias, const TRVIndexedMarks &indexed)
{
    m_marker->start(medias, indexed);
}

void TRVMediaListPanel::stopMarking()
{
    m_marker->cancel();
}

void TRVMediaListPanel::setLoading(bool loading)
{
    m_marker->setHeld(loading);
}

void TRVMediaListPanel::setDriveImpactRows(const QSet<qint64> &rows)
{
    m_driveImpactRows = rows;
    updateImpactRows();
}

void TRVMediaListPanel::updateImpactRows()
{
    // The union counts a row found by both once: drive rows {2, 5} and marker rows {5, 9} give {2,
    // 5, 9}.
    m_model->setImpactRows(m_driveImpactRows | m_marker->impactRows());
}

void TRVMediaListPanel::selectRow(qint64 row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(int(row), 0);
    m_table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the selection just made.
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_table->scrollTo(index);
}
