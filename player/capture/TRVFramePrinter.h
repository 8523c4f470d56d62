#pragma once

#include "TRVPrintService.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QPrintDialog;
class QPrinter;
class QWidget;
class TRVMediaPlayer;

// Prints the shown frame: a snapshot through the player, the print dialog on the main window,
// then the snapshot as JPEG, scaled to the page, on the chosen printer. Nothing is shown to the
// user; failures go to the log.
class TRVFramePrinter : public QObject
{
    Q_OBJECT
public:
    // Shows the print dialog for `printInfo`; its end must reach printPanelDidEnd().
    using PrintPanel = std::function<void(TRVFramePrinter *printer, QPrinter *printInfo)>;

    // The player, the service and the window are not owned and must outlive this object.
    TRVFramePrinter(
        TRVMediaPlayer *player, TRVPrintService *service, QWidget *window, QObject *parent = nullptr);
    ~TRVFramePrinter() override;

    // The print settings of the main window, made on first use and kept for the whole run.
    QPrinter *loadPrintInfo();
    QPrinter *printInfo() const { return m_printInfo.get(); }

    // Ctrl+P, for the main window's menu.
    QAction *printAction() const { return m_printAction; }

    // Replaces the window-modal QPrintDialog (tests answer it themselves).
    void setPrintPanel(PrintPanel panel) { m_printPanel = std::move(panel); }

public slots:
    void print();
    // The end of the print dialog; `returnCode` is QDialog::Accepted when the user confirmed.
    void printPanelDidEnd(QPrintDialog *panel, int returnCode, void *contextInfo);

private:
    void snapshotTaken(const QString &path, bool ok);
    void showPrintPanel(QPrinter *printInfo);
    TRVPrintService::Options printOptions() const;

    TRVMediaPlayer *m_player;
    TRVPrintService *m_service;
    QPointer<QWidget> m_window;
    std::unique_ptr<QPrinter> m_printInfo;
    QString m_snapshotPath;
    QString m_pendingSnapshot; // being written; the panel opens when it is complete
    QAction *m_printAction;
    PrintPanel m_printPanel;
};
