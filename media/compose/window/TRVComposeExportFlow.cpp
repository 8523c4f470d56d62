/*
 * Gathers the choices for one share video and runs composeVideo on a pool thread. begin() selects
 * the recordings and opens the dialog, accept() checks the file and starts the work, and
 * workDone() closes the run through the future watcher. Widgets and members belong to the main
 * thread: the worker gets a copy of the request and a shared cancel flag, and sends its progress
 * back as queued calls. m_running is true from accept() to workDone(), and begin() refuses
 * meanwhile.
 */
#include "TRVComposeExportFlow.h"

#include "ui_TRVComposeExportFlow.h"

#include "MediaRange.h"
#include "SystemHelpers.h"
#include "TRVTexts.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

// Recordings last minutes; one that starts this long before the range cannot reach into it.
constexpr qint64 kLongestRecordingMs = 2 * 3600 * 1000;

QString clockText(const QDateTime &clock)
{
    return clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Minutes are not folded into hours, and seconds are padded to two digits: 125 gives "2:05", 3725
// gives "62:05".
QString durationText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TRVComposeExportFlow::TRVComposeExportFlow(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_ui(std::make_unique<Ui::TRVComposeExportFlow>())
{
    m_dialog = new QDialog(window);
    m_ui->setupUi(m_dialog);
    m_dialog->setWindowTitle(trText("compose.title"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_ui->layoutTitle->setText(trText("compose.layout"));
    // Each entry carries its enum value as item data, and request() casts that back, so entries
    // can be reordered without changing what is asked for.
    m_ui->layoutCombo->addItem(trText("compose.layout.pip"), int(ComposeLayout::PictureInPicture));
    m_ui->layoutCombo->addItem(trText("compose.layout.side"), int(ComposeLayout::SideBySide));
    m_ui->layoutCombo->addItem(trText("compose.layout.front"), int(ComposeLayout::FrontOnly));
    m_ui->cornerTitle->setText(trText("compose.corner"));
    m_ui->cornerCombo->addItem(trText("compose.corner.top_left"), int(InsetCorner::TopLeft));
    m_ui->cornerCombo->addItem(trText("compose.corner.top_right"), int(InsetCorner::TopRight));
    m_ui->cornerCombo->addItem(trText("compose.corner.bottom_left"), int(InsetCorner::BottomLeft));
    m_ui->cornerCombo->addItem(trText("compose.corner.bottom_right"), int(InsetCorner::BottomRight));
    // Index 3 is the bottom right entry added just above, the same default as ComposeRequest's; it
    // must follow if the entries are reordered.
    m_ui->cornerCombo->setCurrentIndex(3);
    m_ui->sizeTitle->setText(trText("compose.size"));
    // An empty size asks the composer for the front recording's own.
    m_ui->sizeCombo->addItem(trText("compose.size.source"), QSize());
    m_ui->sizeCombo->addItem(QStringLiteral("1280 x 720"), QSize(1280, 720));
    m_ui->sizeCombo->addItem(QStringLiteral("854 x 480"), QSize(854, 480));
    m_ui->captionCheck->setText(trText("compose.caption"));
    m_ui->outputTitle->setText(trText("compose.file"));
    m_ui->chooseButton->setText(trText("compose.choose"));
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(trText("compose.export"));

    connect(m_ui->layoutCombo, &QComboBox::currentIndexChanged, this, &TRVComposeExportFlow::updateControls);
    // textEdited fires for typing only, not for setText(), so a name set by chooseOutput() keeps
    // its consent to replace, while any typed change withdraws it.
    connect(m_ui->outputEdit, &QLineEdit::textEdited, this, [this] { m_replaceChosen = false; });
    connect(m_ui->chooseButton, &QPushButton::clicked, this, &TRVComposeExportFlow::chooseOutput);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &TRVComposeExportFlow::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, m_dialog, &QDialog::reject);
    connect(&m_watcher, &QFutureWatcher<ComposeResult>::finished, this, &TRVComposeExportFlow::workDone);

    // Not modal: the viewer goes on playing while the video is made.
    m_progress = new QProgressDialog(window);
    m_progress->setWindowTitle(trText("compose.title"));
    m_progress->setWindowModality(Qt::NonModal);
    // Reaching 100 percent must not close or reset the sheet: the composer may still be finishing
    // the file, and workDone() hides it once the result is in.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    m_progress->setRange(0, 100);
    m_progress->setCancelButtonText(trText("compose.cancel"));
    m_progress->reset();
    m_progress->hide();
    connect(m_progress, &QProgressDialog::canceled, this, &TRVComposeExportFlow::cancel);
    updateControls();
}

// The flag is raised before the wait, so the wait lasts only until the composer notices it, not
// for the rest of the video.
TRVComposeExportFlow::~TRVComposeExportFlow()
{
    if (m_cancel)
        m_cancel->store(true);
    m_watcher.waitForFinished();
    delete m_dialog;
    delete m_progress;
}

QDialog *TRVComposeExportFlow::dialog() const
{
    return m_dialog;
}

// True means only that the dialog is open: open() returns at once, and the export starts later
// from accept().
bool TRVComposeExportFlow::begin(
    const QVector<TRVMediaPtr> &library, qint64 fromMs, qint64 toMs, QString *whyNot)
{
    auto refuse = [&](const QString &reason) {
        if (whyNot)
            *whyNot = reason;
        showAlert(m_window, trText("compose.title"), reason);
        return false;
    };
    if (m_running)
        return refuse(trText("compose.busy"));
    // Only the recordings near the range: their headers are read here, on the main thread.
    QVector<TRVMediaPtr> near;
    for (const TRVMediaPtr &media : library) {
        const std::optional<qint64> start = media ? recordingStartMs(*media) : std::nullopt;
        // A recording is kept when it starts no later than the end of the range and at most two
        // hours before its beginning; one without a known start is skipped.
        if (start && *start <= toMs && *start >= fromMs - kLongestRecordingMs)
            near << media;
    }
    // An empty or reversed range is widened to one millisecond, so the selection gets an end after
    // its start.
    m_selection = selectComposeRange(near, fromMs, std::max(toMs, fromMs + 1));
    if (!m_selection.ok())
        return refuse(trText("compose.nothing").arg(m_selection.error));

    const qint64 seconds = m_selection.from.secsTo(m_selection.to);
    m_ui->rangeLabel->setText(
        trText("compose.range")
            .arg(clockText(m_selection.from), clockText(m_selection.to), durationText(seconds)));
    // The zone shown is that of the first front recording, or of the first rear one when the front
    // has none.
    const QString first
        = m_selection.front.isEmpty() ? m_selection.rear.first().path : m_selection.front.first().path;
    m_ui->zoneLabel->setText(trText("compose.zone").arg(cameraZoneOf(first).description()));
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString folder = QFileInfo(movies).isDir() ? movies : QDir::homePath();
    m_ui->outputEdit->setText(QDir(folder).filePath(
        QStringLiteral("torva_%1.mp4").arg(m_selection.from.toString(QStringLiteral("yyyyMMdd_HHmmss")))));
    // Consent given for an earlier export must not carry over to the newly suggested name, and
    // setText() does not clear it.
    m_replaceChosen = false;
    m_ui->layoutCombo->setFocus();
    m_dialog->open();
    return true;
}

ComposeRequest TRVComposeExportFlow::request() const
{
    ComposeRequest request;
    request.front = m_selection.front;
    request.rear = m_selection.rear;
    request.from = m_selection.from;
    request.to = m_selection.to;
    request.layout = ComposeLayout(m_ui->layoutCombo->currentData().toInt());
    request.corner = InsetCorner(m_ui->cornerCombo->currentData().toInt());
    request.caption = m_ui->captionCheck->isChecked();
    request.size = m_ui->sizeCombo->currentData().toSize();
    request.output = outputPath();
    request.replace = m_replaceChosen;
    return request;
}

// A relative name is resolved against the process's current folder; blank text stays empty, which
// accept() relies on to refuse it.
QString TRVComposeExportFlow::outputPath() const
{
    const QString text = m_ui->outputEdit->text().trimmed();
    return text.isEmpty() ? QString() : QFileInfo(text).absoluteFilePath();
}

// Only asks for the stop: m_running stays true until the composer returns and workDone() runs.
void TRVComposeExportFlow::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_running)
        m_progress->setLabelText(trText("compose.cancelling"));
}

void TRVComposeExportFlow::updateControls()
{
    const bool inset
        = ComposeLayout(m_ui->layoutCombo->currentData().toInt()) == ComposeLayout::PictureInPicture;
    m_ui->cornerCombo->setEnabled(inset);
}

void TRVComposeExportFlow::chooseOutput()
{
    auto *panel
        = new QFileDialog(m_dialog, trText("compose.title"), outputPath(), QStringLiteral("MP4 (*.mp4)"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDefaultSuffix(QStringLiteral("mp4"));
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString &file) {
        m_ui->outputEdit->setText(file);
        // The panel asked before naming an existing file.
        m_replaceChosen = QFileInfo::exists(file);
    });
    panel->open();
}

// Both refusals return before the dialog is closed, so the user can correct the name and keep the
// other choices.
void TRVComposeExportFlow::accept()
{
    const ComposeRequest job = request();
    if (job.output.isEmpty()) {
        showAlert(m_dialog, trText("compose.title"), trText("compose.no_file"));
        return;
    }
    if (QFileInfo::exists(job.output) && !job.replace) {
        showAlert(m_dialog, trText("compose.title"),
            trText("compose.exists").arg(QDir::toNativeSeparators(job.output)));
        return;
    }
    m_dialog->accept();
    m_output = job.output;
    m_running = true;
    // A new flag for each run, so an earlier cancel cannot stop this one; the worker holds its own
    // reference to it.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_progress->reset();
    m_progress->setValue(0);
    m_progress->setLabelText(trText("compose.working"));
    m_progress->show();

    // The worker tells the flow at each new percent; a flow gone by then drops the calls.
    QPointer<TRVComposeExportFlow> self(this);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    m_watcher.setFuture(QtConcurrent::run([job, cancel, self] {
        QElapsedTimer clock;
        clock.start();
        // Starts at -1 so that 0 percent is reported too; afterwards one call is queued per
        // changed percent, not per picture.
        int shown = -1;
        return composeVideo(
            job,
            [&](qint64 done, qint64 total) {
                const int percent = int(done * 100 / std::max<qint64>(1, total));
                if (percent == shown)
                    return;
                shown = percent;
                // Assumes the remaining pictures take as long as those done: 45 of 300 after 9000
                // ms gives 9000 * 255 / 45 / 1000 = 51 seconds. Before the first picture it is -1,
                // which the label shows as 0:00 but progressChanged passes on.
                const qint64 left = done > 0 ? clock.elapsed() * (total - done) / done / 1000 : -1;
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, percent, left] {
                        // A call still queued when workDone() has run must not fill the sheet
                        // again.
                        if (!self || !self->m_running)
                            return;
                        self->m_progress->setValue(percent);
                        self->m_progress->setLabelText(self->m_cancel->load()
                                ? trText("compose.cancelling")
                                : trText("compose.left").arg(durationText(std::max<qint64>(0, left))));
                        emit self->progressChanged(percent, left);
                    },
                    Qt::QueuedConnection);
            },
            cancel.get());
    }));
    // The watcher reports through the event loop, so started comes before finished even when the
    // work ends at once.
    emit started(m_output);
}

void TRVComposeExportFlow::workDone()
{
    const ComposeResult result = m_watcher.result();
    // Cleared before the signals below, so a listener on finished can call begin() again.
    m_running = false;
    m_progress->reset();
    m_progress->hide();
    if (result.ok()) {
        showSuccess(
            m_window, trText("msg.saved"), trText("compose.saved").arg(QDir::toNativeSeparators(m_output)));
        emit finished(true, QString(), m_output);
        return;
    }
    // A cancel is the user's own wish and raises no alert, but finished still reports it as not
    // ok.
    if (result.status != ComposeResult::Status::Cancelled)
        showAlert(m_window, trText("compose.title"), trText("compose.failed").arg(result.message));
    emit finished(false, result.message, m_output);
}
