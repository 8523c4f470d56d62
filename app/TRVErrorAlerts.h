#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The one place where failures that the user must hear about become alerts on the main window:
// the player that cannot start, a recording that cannot be played, a folder that has gone or
// cannot be read. The parts that find them only emit signals.
class TRVErrorAlerts : public QObject
{
    Q_OBJECT
public:
    explicit TRVErrorAlerts(QWidget *window, QObject *parent = nullptr);

    // While set, every failed load says why nothing can play.
    void setPlayerUnavailable(const QString &reason) { m_playerUnavailable = reason; }

public slots:
    void playerUnavailable(const QString &reason);
    void playFailed(const QString &path);
    void folderMissing(const QString &path);
    void folderUnreadable(const QString &path);

private:
    void warn(const QString &text);

    QPointer<QWidget> m_window;
    QString m_playerUnavailable;
};
