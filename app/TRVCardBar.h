#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// A bar across the top of the video offering a card that was inserted while another folder is
// open: "Open" opens it, "Back Up Card…" copies it into the library, "Dismiss" (or Escape) puts the bar away.
class TRVCardBar : public QFrame
{
    Q_OBJECT
public:
    explicit TRVCardBar(QWidget *parent = nullptr);

    void offer(const QString &mountPath, const QString &volumeName);
    void dismiss();
    // The mount point on offer; empty when the bar is away.
    QString offeredPath() const { return m_path; }

    QLabel *messageLabel() const { return m_message; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *backUpButton() const { return m_backUp; }
    QPushButton *dismissButton() const { return m_dismiss; }

signals:
    void openRequested(const QString &mountPath);
    void backUpRequested(const QString &mountPath);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_message;
    QPushButton *m_open;
    QPushButton *m_backUp;
    QPushButton *m_dismiss;
    QString m_path;
};
