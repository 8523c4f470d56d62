/*
 * Runs a modal progress sheet whose life follows a ticker. showLoading() starts the ticker, its
 * progress signal moves the bar, and its finished signal leads to finish(), which resets the bar,
 * closes the dialog and emits sheetClosed. hideLoading() and closeNow() only tell the ticker to
 * end, so both close through that same path. If the parent window is hidden, opening waits until
 * the event filter sees the window's Show event.
 */
#include "TRVLoadingSheet.h"

#include "TRVLoadingTicker.h"
#include "ui_TRVLoadingSheet.h"

#include <QEvent>
#include <QKeyEvent>

TRVLoadingSheet::TRVLoadingSheet(QWidget *window)
    : QDialog(window, Qt::Sheet)
    , m_ui(std::make_unique<Ui::TRVLoadingSheet>())
    , m_ticker(new TRVLoadingTicker(kTickMs, kTicksSeconds, this))
{
    m_ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    m_ui->progressIndicator->setDrawDockProgress(false);
    connect(m_ticker, &TRVLoadingTicker::progressChanged, this,
        [this](double progress) { m_ui->progressIndicator->setDoubleValue(progress); });
    connect(m_ticker, &TRVLoadingTicker::finished, this, &TRVLoadingSheet::finish);
    if (window)
        window->installEventFilter(this);
}

TRVLoadingSheet::~TRVLoadingSheet() = default;

double TRVLoadingSheet::progress() const
{
    return m_ticker->progress();
}

bool TRVLoadingSheet::isStopping() const
{
    return m_ticker->isStopping();
}

void TRVLoadingSheet::showLoading(const QString &text)
{
    RQProgressIndicator *bar = m_ui->progressIndicator;
    bar->setIndeterminate(true);
    m_ui->progressTitleField->setText(text);
    // One tick chain however often the sheet is asked for.
    m_ticker->start();
    // Comes after start(), whose first progress signal has already written 0 to the bar.
    bar->setDoubleValue(bar->nominalMinimum());
    const QWidget *window = parentWidget();
    m_waitsForWindow = window && !window->isVisible();
    if (!m_waitsForWindow)
        open();
}

void TRVLoadingSheet::hideLoading()
{
    m_ticker->stop();
}

void TRVLoadingSheet::closeNow()
{
    // With no run in progress the ticker stays silent, so sheetClosed is not emitted a second
    // time.
    m_ticker->end();
}

void TRVLoadingSheet::finish()
{
    RQProgressIndicator *bar = m_ui->progressIndicator;
    bar->setDoubleValue(bar->nominalMinimum());
    bar->setIndeterminate(false);
    m_waitsForWindow = false;
    done(QDialog::Accepted);
    emit sheetClosed();
}

bool TRVLoadingSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Show && m_waitsForWindow) {
        m_waitsForWindow = false;
        // A stop asked for while the window was still hidden keeps the sheet from flashing up for
        // the rest of a tick.
        if (!m_ticker->isStopping())
            open();
    }
    return QDialog::eventFilter(watched, event);
}

void TRVLoadingSheet::keyPressEvent(QKeyEvent *event)
{
    // Escape would end the sheet while the work goes on.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
