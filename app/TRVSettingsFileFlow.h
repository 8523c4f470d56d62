#pragma once

#include <QObject>

class QWidget;
class TRVWindowLauncher;

// "Open Settings File…": the user picks a copy of the card's config.bin and the settings window
// opens on it; anything that is no settings file is refused with an alert.
class TRVSettingsFileFlow : public QObject
{
    Q_OBJECT
public:
    TRVSettingsFileFlow(QWidget *window, TRVWindowLauncher *launcher, QObject *parent = nullptr);

public slots:
    void start();
    // The step after the panel, for a path chosen otherwise.
    void open(const QString &path);

private:
    QWidget *m_window;
    TRVWindowLauncher *m_launcher;
};
