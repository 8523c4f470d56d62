#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class TRVLoadingSheet;
}

// A window-modal sheet with a moving bar and a text, shown over a window while a file is read or
// written. It ticks every half second and closes at the first tick after hideLoading(), or by
// itself after about 15 seconds.
class TRVLoadingSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 500;
    static constexpr double kTicksSeconds = 15.0;

    explicit TRVLoadingSheet(QWidget *window);
    ~TRVLoadingSheet() override;

    void showLoading(const QString &text);
    void hideLoading();
    double progress() const { return m_progress; }
    bool isStopping() const { return m_stopLoadingWindow; }
    Ui::TRVLoadingSheet *ui() const { return m_ui.get(); }

signals:
    void sheetClosed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateLoadingWindow(double seconds);

    std::unique_ptr<Ui::TRVLoadingSheet> m_ui;
    QTimer m_tick;
    double m_progress = 0.0;
    bool m_stopLoadingWindow = true;
};
