#include "TRVSpeedUnit.h"

#include "TRVSettingController.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

// Off the main thread and without a settings window (the card search renames the card).
void TRVSpeedUnit::read()
{
    auto *watcher = new QFutureWatcher<quint32>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        setRecordValue(watcher->result() & 0xff);
        watcher->deleteLater();
        emit finished();
    });
    watcher->setFuture(
        QtConcurrent::run([] { return TRVSettingController::readCardRecord().speed_disp_unit; }));
}

void TRVSpeedUnit::setRecordValue(quint32 value)
{
    if (value == 0 || value == 1)
        m_miles = value != 0;
}
