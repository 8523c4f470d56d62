/*
 * Keeps one selected date and one selected time in step between a calendar, a time field, a clock
 * face and a "today" box, and writes them out as the clock file. Construction builds the window,
 * looks for the file on a USB volume, fills the controls and only then connects their signals.
 * From then on the picker slots copy a control's value into the selection, and saving reads just
 * that selection. A save goes straight to the path found, or through a save dialog when there is
 * none; both ways meet in saveTo, which reports the result and, after a success, has the window
 * closed.
 */
#include "TRVTimeSetupController.h"

#include "ui_TRVTimeSetupController.h"

#include "SystemHelpers.h"
#include "TRVFileWriter.h"
#include "TRVLog.h"
#include "TRVTexts.h"
#include "TimeSetFile.h"
#include "VolumeQueries.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>

namespace {

// How long the "today" box shows its tick before it is a plain button again.
constexpr int kTodayUntickMs = 200;

// Drops the milliseconds, so 12:34:56.789 becomes 12:34:56. An invalid time stays invalid, since
// its parts read as -1.
QTime wholeSeconds(const QTime &time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

} // namespace

TRVTimeSetupController::TRVTimeSetupController(QWidget *parent)
    : m_ui(std::make_unique<Ui::TRVTimeSetupController>())
    , m_window(new QDialog(parent, Qt::Window))
{
    m_ui->setupUi(m_window);
    // The controller becomes a child of its own window, so it has to be created with new and must
    // not also be held by a smart pointer.
    setParent(m_window);
    m_window->setWindowTitle(trText("time.window_title"));
    windowDidLoad();
}

// Defaulted here and not in the header, because destroying m_ui needs the complete Ui type, which
// the header only declares.
TRVTimeSetupController::~TRVTimeSetupController() = default;

void TRVTimeSetupController::windowDidLoad()
{
    // The controls get their first values before they are connected, so filling them runs no slot.
    // The size is fitted after the texts are in, and centring needs that final size.
    onInitDialog();
    connectControls();
    m_window->adjustSize();
    centerOnScreen(m_window);
}

void TRVTimeSetupController::onInitDialog()
{
    loadSettingFile();
    // Only the years the file's four digits can carry.
    m_ui->datePicker->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    // Date and time come from one reading of the clock; two readings around midnight could pair
    // the old day with the new day's time.
    const QDateTime now = QDateTime::currentDateTime();
    m_selectedDate = now.date();
    m_selectedTime = wholeSeconds(now.time());
    m_ui->datePicker->setSelectedDate(m_selectedDate);
    m_ui->timePicker->setTime(m_selectedTime);
    m_ui->clockTimePicker->setTime(m_selectedTime);
    showDate(m_selectedDate);
    m_ui->saveButton->setText(trText("save"));
    m_ui->cancelButton->setText(trText("cancel"));
}

void TRVTimeSetupController::loadSettingFile()
{
    const QUrl volume = findUSBVolumeContainingFile(kTimeSetFileName);
    // The path then stays empty, which is what makes onSaveConfigFile open the save dialog.
    if (volume.isEmpty())
        return;
    m_SettingFilePath = QDir(volume.toLocalFile()).filePath(kTimeSetFileName);
    TRVLog() << QStringLiteral("clock file on the card: %1").arg(m_SettingFilePath);
}

void TRVTimeSetupController::connectControls()
{
    connect(m_ui->datePicker, &QCalendarWidget::selectionChanged, this,
        &TRVTimeSetupController::daySelectedFromPicker);
    connect(m_ui->timePicker, &QTimeEdit::timeChanged, this, &TRVTimeSetupController::timeSelectedFromPicker);
    connect(m_ui->clockTimePicker, &TRVClockFacePicker::timeChanged, this,
        &TRVTimeSetupController::timeSelectedFromClickTimePicker);
    connect(m_ui->nowDaySettingChk, &QCheckBox::clicked, this, &TRVTimeSetupController::nowDayChecked);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &TRVTimeSetupController::onSaveConfigFile);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &TRVTimeSetupController::onCloseCmd);
    // The mouse events of the time field go to the line edit inside it, so the filter has to sit
    // there and not on the QTimeEdit.
    if (QLineEdit *text = m_ui->timePicker->findChild<QLineEdit *>())
        text->installEventFilter(this);
}

// A click into the time field selects the part under the pointer, so that typed digits replace it
// at once; left with only a cursor there, a full part takes no digits at all.
bool TRVTimeSetupController::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release, when the press has already placed the cursor that currentSection() goes
    // by.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto *text = qobject_cast<QLineEdit *>(watched);
        // A selection already made, for example by dragging, is kept.
        if (text && !text->hasSelectedText())
            m_ui->timePicker->setSelectedSection(m_ui->timePicker->currentSection());
    }
    // The base returns false, so the line edit still handles the event itself.
    return QObject::eventFilter(watched, event);
}

// The written-out date and the "today" box's title, both for the given date.
void TRVTimeSetupController::showDate(const QDate &date)
{
    const QLocale locale;
    m_ui->dateField->setText(locale.toString(date, QLocale::LongFormat));
    // The title takes the current date at each call, independent of the date passed in.
    m_ui->nowDaySettingChk->setText(QStringLiteral("%1 (%2)").arg(
        trText("today"), locale.toString(QDate::currentDate(), QLocale::ShortFormat)));
}

void TRVTimeSetupController::daySelectedFromPicker()
{
    m_selectedDate = m_ui->datePicker->selectedDate();
    showDate(m_selectedDate);
}

void TRVTimeSetupController::timeSelectedFromPicker()
{
    m_selectedTime = wholeSeconds(m_ui->timePicker->time());
    m_ui->clockTimePicker->setTime(m_selectedTime); // no echo: it signals only a change
}

// Setting the field makes it signal in turn. After a drag to 08:15:00 the field changes and runs
// timeSelectedFromPicker, which hands the clock the 08:15:00 it already has; the clock stays
// silent and the round ends.
void TRVTimeSetupController::timeSelectedFromClickTimePicker()
{
    m_selectedTime = m_ui->clockTimePicker->time();
    m_ui->timePicker->setTime(m_selectedTime);
}

void TRVTimeSetupController::nowDayChecked()
{
    // A shortcut rather than a setting: whatever the click made of the box, it sets today and
    // shows unticked again shortly after. The time is left as it is.
    m_selectedDate = QDate::currentDate();
    // Called directly because the calendar signals only a changed selection: when today is already
    // selected, daySelectedFromPicker does not run.
    showDate(m_selectedDate);
    m_ui->datePicker->setSelectedDate(m_selectedDate);
    // The box is connected through clicked, which setChecked does not emit, so unticking does not
    // run this slot again. With this as context, the timer is dropped if the controller is deleted
    // first.
    QTimer::singleShot(kTodayUntickMs, this, [this] { m_ui->nowDaySettingChk->setChecked(false); });
}

bool TRVTimeSetupController::doWriteConfigFile(const QString &path, QString *error, TRVFileWriter *writer)
{
    return writeTimeSetFile(path, m_selectedDate, m_selectedTime, error, writer);
}

void TRVTimeSetupController::onSaveConfigFile()
{
    if (m_SettingFilePath.isEmpty())
        openSavePanel();
    else
        saveTo(m_SettingFilePath);
}

void TRVTimeSetupController::openSavePanel()
{
    auto *panel = new QFileDialog(
        m_window, trText("time.window_title"), QDir::homePath(), QStringLiteral("timeset (*.cfg)"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setDefaultSuffix(QStringLiteral("cfg"));
    // The chosen name is not stored in m_SettingFilePath, so a further save after a failure asks
    // again.
    panel->selectFile(kTimeSetFileName);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Cancelling ends the save quietly; the window stays open.
    connect(panel, &QFileDialog::fileSelected, this, &TRVTimeSetupController::saveTo);
    // Returns at once; the path arrives later through fileSelected, and the dialog deletes itself
    // when it closes.
    panel->open();
}

void TRVTimeSetupController::saveTo(const QString &path)
{
    if (path.isEmpty())
        return;
    QString reason;
    // Kept outside doWriteConfigFile so that it can be asked afterwards whether the file was
    // written in place.
    TRVFileWriter writer;
    if (!doWriteConfigFile(path, &reason, &writer)) {
        TRVWarn() << QStringLiteral("clock file %1 not written: %2").arg(path, reason);
        emit configFileFailed(path, reason);
        showAlertSheet(m_window, QStringLiteral("Warning"),
            trText("time.save_failed_fmt").arg(QDir::toNativeSeparators(path), reason));
        // The window stays open with the selection intact, so the user can try again.
        return;
    }
    emit configFileSaved(path);
    const QString saved = writer.wroteInPlace()
        ? trText("time.filesave") + QStringLiteral("\n\n") + trText("msg.written_in_place")
        : trText("time.filesave");
    showSuccessSheet(m_window, QStringLiteral("TORVA"), saved, [this](QMessageBox *, int) { didEndAlert(); });
}

void TRVTimeSetupController::didEndAlert()
{
    m_window->close();
}

// Closes without writing; the selection is simply dropped.
void TRVTimeSetupController::onCloseCmd()
{
    m_window->close();
}
