/*
 * Runs an export as a chain of window-modal dialogs that do not block, each step continued from
 * the signal of the one before. start() collects the recordings, the question picks between them,
 * chooseExportPath() gets the path and passes it to the drive controller, and the controller's
 * trackExported signal ends in exported(). The chosen lists travel by value inside the lambdas, so
 * the steps share no state but the window and the guarded controller pointer.
 */
#include "TRVTrackExportFlow.h"

#include "NativePath.h"
#include "SystemHelpers.h"
#include "TRVDriveController.h"
#include "TRVTexts.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

TRVTrackExportFlow::TRVTrackExportFlow(QWidget *window, TRVDriveController *drive, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_drive(drive)
{
    if (drive)
        connect(drive, &TRVDriveController::trackExported, this, &TRVTrackExportFlow::exported);
}

void TRVTrackExportFlow::start()
{
    // The guarded pointer is also null once the controller has been destroyed; a negative row
    // means there is nothing to export.
    if (!m_drive || m_drive->currentRow() < 0) {
        showAlert(m_window, QStringLiteral("TORVA"), trText("msg.export_track_none"));
        return;
    }
    // What is exported is fixed now: playback may move on while the panels are open.
    const QVector<TRVMediaPtr> recording = m_drive->exportRecordings(false);
    const QVector<TRVMediaPtr> drive = m_drive->exportRecordings(true);
    // The recording names the file even when the whole drive is chosen later.
    const QString name = recording.isEmpty() ? QStringLiteral("track") : recording.first()->mediaName();
    // A drive of one recording leaves nothing to choose, so the question is skipped.
    if (drive.size() <= 1) {
        chooseExportPath(recording, name);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, trText("dialog.export_track"),
        trText("export.track_question").arg(drive.size()), QMessageBox::Cancel, m_window);
    box->setObjectName(QStringLiteral("exportTrackQuestion"));
    // open() returns at once, so the box has to outlive this function and delete itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *whole = box->addButton(trText("export.whole_drive"), QMessageBox::AcceptRole);
    whole->setObjectName(QStringLiteral("wholeDriveButton"));
    box->addButton(trText("export.this_recording"), QMessageBox::AcceptRole)
        ->setObjectName(QStringLiteral("thisRecordingButton"));
    box->setDefaultButton(whole);
    connect(box, &QMessageBox::buttonClicked, this,
        [this, box, whole, recording, drive, name](QAbstractButton *button) {
            // Both export buttons have the accept role, so the role only rules out Cancel and the
            // pointer then tells which of the two was pressed.
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                chooseExportPath(button == whole ? drive : recording, name);
        });
    box->open();
}

void TRVTrackExportFlow::chooseExportPath(const QVector<TRVMediaPtr> &recordings, const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto *dialog = new QFileDialog(m_window, trText("dialog.export_track"),
        QDir(folder).filePath(displayPath(name) + QStringLiteral(".gpx")),
        QStringLiteral("GPX (*.gpx);;KML (*.kml)"));
    dialog->setObjectName(QStringLiteral("exportTrackDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The panel asks before replacing a file; the export then replaces it.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->setDefaultSuffix(QStringLiteral("gpx"));
    dialog->setWindowModality(Qt::WindowModal);
    // The default suffix is added to a name typed without one, so it has to follow the filter:
    // "trip" becomes trip.gpx at first, and trip.kml once the KML filter is selected.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
        dialog->setDefaultSuffix(
            filter.contains(QLatin1String("kml")) ? QStringLiteral("kml") : QStringLiteral("gpx"));
    });
    connect(dialog, &QFileDialog::fileSelected, this, [this, recordings](const QString &path) {
        // The controller may have gone while the dialog was open; the path is then dropped.
        if (m_drive)
            m_drive->exportTrack(path, recordings);
    });
    dialog->open();
}

void TRVTrackExportFlow::exported(const QString &path, bool ok, const QString &error)
{
    if (ok)
        showSuccess(m_window, QStringLiteral("TORVA"),
            trText("msg.track_exported").arg(QDir::toNativeSeparators(path)));
    else
        showAlert(m_window, QStringLiteral("Warning"), error);
}
