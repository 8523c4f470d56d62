#pragma once

#include "TRVMedia.h"

#include <QObject>
#include <QPointer>

class QWidget;
class TRVDriveController;

// "Export Track…": asks whether the whole drive or the recording is wanted (when the drive has
// more than one), then where to save it, then exports in the background and tells the outcome.
class TRVTrackExportFlow : public QObject
{
    Q_OBJECT
public:
    // window: where the sheets open; drive: the loaded recording's drive (may go away).
    TRVTrackExportFlow(QWidget *window, TRVDriveController *drive, QObject *parent = nullptr);

public slots:
    void start();

private:
    void chooseExportPath(const QVector<TRVMediaPtr> &recordings, const QString &name);
    void exported(const QString &path, bool ok, const QString &error);

    QWidget *m_window;
    QPointer<TRVDriveController> m_drive;
};
