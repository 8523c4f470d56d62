/*
 * Opens the settings window on a file only when TRVSettingController accepts it. Both the dialog's
 * path and one given by a caller pass through open(), so the same check covers them.
 */
#include "TRVSettingsFileFlow.h"

#include "SystemHelpers.h"
#include "TRVSettingController.h"
#include "TRVTexts.h"
#include "WindowFactories.h"

#include <QFileDialog>
#include <QStandardPaths>

TRVSettingsFileFlow::TRVSettingsFileFlow(QWidget *window, TRVWindowLauncher *launcher, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_launcher(launcher)
{ }

void TRVSettingsFileFlow::start()
{
    // The last filter admits any file, so the choice made here proves nothing about it.
    const QString path = QFileDialog::getOpenFileName(m_window, trText("menu.open_settings_file"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStringLiteral("config.bin (config.bin);;*.bin (*.bin);;* (*)"));
    open(path);
}

void TRVSettingsFileFlow::open(const QString &path)
{
    // A cancelled dialog gives an empty path and ends the flow without an alert.
    if (path.isEmpty())
        return;
    if (!TRVSettingController::isSettingFile(path)) {
        showAlert(m_window, QStringLiteral("TORVA"), trText("msg.not_setting_file"));
        return;
    }
    openSettingsWindowOnFile(*m_launcher, path);
}
