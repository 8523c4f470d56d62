#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TRVLoadingSheet;
}
class TRVLoadingTicker;

// A window-modal sheet with a moving bar and a text, shown over a window while a file is read or
// written. It ticks every half second and closes at the first tick after hideLoading(), or by
// itself after about 15 seconds. Asked for while its window is not yet on screen, it appears with
// the window.
class TRVLoadingSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 500;
    static constexpr double kTicksSeconds = 15.0;

    explicit TRVLoadingSheet(QWidget *window);
    ~TRVLoadingSheet() override;

    void showLoading(const QString &text);
    // Closes at the next tick.
    void hideLoading();
    // Closes now: the work the window waited for is done and the window is the user's again.
    void closeNow();
    double progress() const;
    bool isStopping() const;
    Ui::TRVLoadingSheet *ui() const { return m_ui.get(); }

signals:
    void sheetClosed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish();

    std::unique_ptr<Ui::TRVLoadingSheet> m_ui;
    TRVLoadingTicker *m_ticker;
    bool m_waitsForWindow = false;
};
