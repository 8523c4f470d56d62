#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QWidget;
class TRVFramePrinter;
class TRVMediaPlayer;
class TRVPrintService;

// Saves the shown frame as an image file the user chooses, and (through its TRVFramePrinter)
// prints it. The main window adds captureAction() and printAction() to its menu.
class TRVFrameCapture : public QObject
{
    Q_OBJECT
public:
    // Answers the save dialog: the chosen path, or empty when cancelled. Asked with the proposed
    // file name and the starting folder.
    using SavePathQuestion = std::function<QString(const QString &proposedName, const QString &folder)>;
    // Opens a file in the desktop's viewer.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    // The player, the print service and the window are not owned and must outlive this object.
    TRVFrameCapture(
        TRVMediaPlayer *player, TRVPrintService *printService, QWidget *window, QObject *parent = nullptr);
    ~TRVFrameCapture() override;

    QAction *captureAction() const { return m_captureAction; } // Ctrl+S
    QAction *captureBothAction() const { return m_captureBothAction; } // Ctrl+Shift+S
    // The player of the other camera, for captures of both; not owned, may be null.
    void setSecondPlayer(TRVMediaPlayer *player);
    QAction *printAction() const; // Ctrl+P
    TRVFramePrinter *framePrinter() const { return m_printer; }

    void setSavePathQuestion(SavePathQuestion question) { m_askSavePath = std::move(question); }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // Writes the snapshot at `snapshot` to `target` in the format its name asks for (PNG, JPEG or
    // another image format Qt writes; JPEG as taken when the name has no known image suffix),
    // replacing an existing regular file whole or not at all. Anything else at `target` (a folder,
    // a device, a pipe) is left alone: false with *notAFile set. False with the reason in *error
    // when it cannot be written (a full disk among them).
    static bool saveSnapshotAs(
        const QString &snapshot, const QString &target, QString *error = nullptr, bool *notAFile = nullptr);
    // Both pictures at their own size side by side (left first, tops aligned, black below the
    // lower one), written as JPEG to target (a regular file or none). False with the reason in *error.
    static bool joinSideBySide(
        const QString &left, const QString &right, const QString &target, QString *error = nullptr);

public slots:
    // Takes the snapshot away from the GUI thread, then asks where to save it (a window-modal
    // dialog); nothing waits in between.
    void captureVideo();
    void print();
    // The pictures of both players side by side, front camera on the left; the main picture
    // alone when the other player shows none.
    void captureBoth();

signals:
    // A capture that had its snapshot taken has ended (saved, cancelled or failed).
    void captureEnded();

private:
    void snapshotTaken(const QString &path, bool ok);
    void secondSnapshotTaken(const QString &path, bool ok);
    void finishBoth();
    void offerSnapshot(const QString &path);
    void askSavePath(
        const QString &proposedName, const QString &folder, std::function<void(const QString &)> then);
    // True when saved; the user has been told of a failure.
    bool saveCapture(const QString &snapshot, const QString &target);

    TRVMediaPlayer *m_player;
    QPointer<QWidget> m_window;
    TRVFramePrinter *m_printer;
    QAction *m_captureAction;
    QAction *m_captureBothAction;
    QPointer<TRVMediaPlayer> m_second;
    // A capture of both: the second picture's file, and what has arrived.
    QString m_pendingSecond;
    bool m_firstDone = false, m_firstOk = false, m_secondDone = false, m_secondOk = false;
    SavePathQuestion m_askSavePath;
    QString m_pendingSnapshot; // the capture's snapshot being written
    QString m_offeredSnapshot; // the snapshot the save dialog is open for
    UrlOpener m_openUrl;
};
