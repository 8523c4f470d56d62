/*
 * Shows a progress sheet that a timer closes, not its callers. showLoading() resets the state and
 * starts the ticks; hideLoading() merely raises a flag that the next updateLoadingWindow() acts
 * on. A showLoading() before that tick therefore keeps the same sheet open for the next piece of
 * work.
 */
#include "TRVLoadingSheet.h"

#include "ui_TRVLoadingSheet.h"

#include <QKeyEvent>

TRVLoadingSheet::TRVLoadingSheet(QWidget *window)
    : QDialog(window, Qt::Sheet)
    , m_ui(std::make_unique<Ui::TRVLoadingSheet>())
{
    m_ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    m_ui->progressIndicator->setDrawDockProgress(false);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { updateLoadingWindow(kTicksSeconds); });
}

TRVLoadingSheet::~TRVLoadingSheet() = default;

void TRVLoadingSheet::showLoading(const QString &text)
{
    RQProgressIndicator *bar = m_ui->progressIndicator;
    bar->setIndeterminate(true);
    m_stopLoadingWindow = false;
    m_progress = 0.0;
    bar->setDoubleValue(bar->nominalMinimum());
    m_ui->progressTitleField->setText(text);
    // One tick chain however often the sheet is asked for.
    m_tick.start();
    open();
}

void TRVLoadingSheet::hideLoading()
{
    m_stopLoadingWindow = true;
}

void TRVLoadingSheet::updateLoadingWindow(double seconds)
{
    RQProgressIndicator *bar = m_ui->progressIndicator;
    // With 15 seconds each tick adds 100 / 30, about 3.33, so the bar fills after about 30 ticks
    // of 500 ms. The factor 2 stands for two ticks a second and must change with kTickMs.
    m_progress += 100.0 / (2.0 * seconds);
    bar->setDoubleValue(m_progress);
    if (m_progress < 100.0 && !m_stopLoadingWindow)
        return;
    bar->setDoubleValue(bar->nominalMinimum());
    bar->setIndeterminate(false);
    m_tick.stop();
    m_stopLoadingWindow = true;
    done(QDialog::Accepted);
    emit sheetClosed();
}

void TRVLoadingSheet::keyPressEvent(QKeyEvent *event)
{
    // Escape would end the sheet while the work goes on.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
