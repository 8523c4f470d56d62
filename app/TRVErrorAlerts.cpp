/*
 * Words each failure and shows it through warn(). The reason why the player is unavailable is
 * kept, because it changes what a later failed load says.
 */
#include "TRVErrorAlerts.h"

#include "NativePath.h"

#include "SystemHelpers.h"
#include "TRVTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

TRVErrorAlerts::TRVErrorAlerts(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{ }

void TRVErrorAlerts::warn(const QString &text)
{
    showAlert(m_window, QStringLiteral("Warning"), text);
}

void TRVErrorAlerts::playerUnavailable(const QString &reason)
{
    m_playerUnavailable = reason;
    warn(trText("msg.player_unavailable_fmt").arg(reason));
}

void TRVErrorAlerts::playFailed(const QString &path)
{
    // With no working player the recording is not to blame, so the stored reason is shown again
    // and the file is not named.
    if (!m_playerUnavailable.isEmpty()) {
        playerUnavailable(m_playerUnavailable);
        return;
    }
    // A recording is named by its file name alone, while the folder alerts below give the whole
    // path.
    warn(trText("msg.play_failed_fmt").arg(displayPath(QFileInfo(path).fileName())));
}

void TRVErrorAlerts::folderMissing(const QString &path)
{
    warn(trText("msg.folder_missing_fmt").arg(displayPath(QDir::toNativeSeparators(path))));
}

void TRVErrorAlerts::folderUnreadable(const QString &path)
{
    warn(trText("msg.folder_unreadable_fmt").arg(displayPath(QDir::toNativeSeparators(path))));
}
