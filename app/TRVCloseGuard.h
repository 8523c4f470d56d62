#pragma once

#include <QObject>

class TRVWindowLauncher;
class QWidget;

// Closing the main window: refused while a card is being formatted (it gets its settings file
// back only if the viewer stays), told otherwise.
class TRVCloseGuard : public QObject
{
    Q_OBJECT
public:
    // The window and the launcher must outlive this.
    TRVCloseGuard(QWidget *window, TRVWindowLauncher *launcher, QObject *parent = nullptr);

signals:
    // The window is closing.
    void closing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    TRVWindowLauncher *m_launcher;
};
