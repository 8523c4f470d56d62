/*
 * Edits impact detection, the parking cut-off, the recording timeout, the lamps and the car's
 * plate. Simple choices go through the binder, while thresholds and plate are handled here. Each
 * impact row pairs a segmented control with three text fields: picking a preset writes its numbers
 * into the fields, picking the custom segment opens them for typing. populate reads the fields in
 * both cases, so they must hold the right text whenever a segment changes. displayFileData fills
 * everything from the record and remembers the plate as shown, by which populate tells whether it
 * was edited.
 */
#include "TRVSettingForBasicViewController.h"

#include "ControlHelpers.h"
#include "SegmentedControl.h"
#include "SettingFieldRules.h"
#include "SettingRecord.h"
#include "SystemHelpers.h"
#include "TRVSettingController.h"
#include "TRVTexts.h"
#include "TRVValidator.h"
#include "ui_TRVSettingForBasicViewController.h"

#include <QLocale>
#include <QTimer>

#include <cmath>
#include <cstring>

// Thresholds in hundredths, one row for each preset segment and in the order of impactLabels. They
// fall from row to row, because a lower threshold reacts to a weaker impact: the first row is the
// least sensitive. The row index is used directly as the segment index, so rows and labels must be
// reordered together.
const std::array<TRVSettingForBasicViewController::ImpactPreset,
    TRVSettingForBasicViewController::kCustomSegment>
    TRVSettingForBasicViewController::kImpactPresets = { {
        { 70, 65, 65, 25 },
        { 60, 55, 55, 20 },
        { 50, 45, 45, 15 },
        { 40, 35, 35, 12 },
        { 30, 25, 25, 8 },
    } };

namespace {

constexpr qint64 kExternalPowerMillivolts = 10000;
constexpr quint32 kCableVoltCorrDefault = 4;

// The name has to be one that findSettingFieldRule knows, as the result is dereferenced. Q_ASSERT
// stops on a wrong name in builds that have assertions switched on.
const SettingFieldRule &ruleOf(const char *name)
{
    const SettingFieldRule *rule = findSettingFieldRule(name);
    Q_ASSERT(rule);
    return *rule;
}

// Seconds up to half a minute, whole minutes above; 0 is not used.
QStringList alwaysModeTimeoutLabels()
{
    const QString seconds = trText("nSecond_fmt");
    const QString minutes = trText("nMinute_fmt");
    QStringList labels;
    // The labels follow the order of the rule's values, and findAlwaysModeTimeoutIndexByValue
    // searches the same rule, so an item's index means the same value in both places.
    for (const qint64 value : settingChoiceValues(ruleOf("always_mode_timeout"))) {
        // A value of 30 fills the seconds text with 30, and 120 fills the minutes text with 2. The
        // division drops any remainder, so a value that is not a whole number of minutes would be
        // labelled too low.
        if (value == 0)
            labels.append(trText("unuse"));
        else
            labels.append(
                value < 60 ? fillNumberFormat(seconds, value) : fillNumberFormat(minutes, value / 60));
    }
    return labels;
}

QStringList impactLabels()
{
    // The last label has to sit at kCustomSegment, right behind the presets, because the rest of
    // the class recognises the custom choice by that index.
    return { fillTextFormat(QStringLiteral("1(%@)"), trText("insensitive")), QStringLiteral("2"),
        QStringLiteral("3"), QStringLiteral("4"),
        fillTextFormat(QStringLiteral("5(%@)"), trText("sensitive")), trText("setting.basic.customize") };
}

// A 12 V battery's cut-off voltage and the same for a 24 V one.
QStringList powerVoltageLabels()
{
    QStringList labels;
    for (const qint64 mv : settingChoiceValues(ruleOf("parking_off_volt"))) {
        // The values with a meaning of their own are picked out before the voltage is printed;
        // otherwise 10000 would read "10.0v / 20.0v". An ordinary value such as 11600 reads "11.6v
        // / 23.2v", the second figure being twice the first.
        if (mv == 0)
            labels.append(trText("unuse"));
        else if (mv == 1)
            labels.append(trText("auto"));
        else if (mv == kExternalPowerMillivolts)
            labels.append(trText("externpower"));
        else
            labels.append(QString::asprintf("%.1fv / %.1fv", mv / 1000.0, 2 * mv / 1000.0));
    }
    return labels;
}

QStringList powerTimeLabels()
{
    const QString hours = trText("nHour_fmt");
    QStringList labels;
    for (const qint64 h : settingChoiceValues(ruleOf("parking_off_time")))
        labels.append(h == 0 ? trText("unuse") : fillNumberFormat(hours, h));
    return labels;
}

// The characters as the user reads them in a sentence: each one quoted, once.
QString quotedCharacters(const QString &characters)
{
    const QLocale locale;
    QStringList quoted;
    // Going by code points keeps a character made of two UTF-16 units in one piece. Repeats are
    // dropped and the order of first appearance is kept, so "##*" lists "#" and then "*".
    for (const char32_t c : characters.toUcs4()) {
        const QString q = locale.quoteString(QString::fromUcs4(&c, 1));
        if (!quoted.contains(q))
            quoted.append(q);
    }
    return locale.createSeparatedList(quoted);
}

QString thresholdText(qint32 hundredths)
{
    // QString::asprintf writes a decimal point in any locale: 65 becomes "0.65".
    return QString::asprintf("%.2f", hundredths / 100.0);
}

// The typed threshold in hundredths of g. The fields take two fraction digits, so the product is
// rounded: truncating 0.29 × 100 would store 28.
qint32 thresholdValue(const QLineEdit *field)
{
    const std::optional<double> number = TRVValidator::leadingNumber(field->text());
    // Text without a leading number, or with an infinite one, counts as 0; rounding a non-finite
    // number to an integer has no defined result.
    if (!number || !std::isfinite(*number))
        return 0;
    return qint32(std::llround(*number * 100.0));
}

} // namespace

TRVSettingForBasicViewController::TRVSettingForBasicViewController(QWidget *parent)
    : TRVSettingControllerDelegate(parent)
    , m_ui(std::make_unique<Ui::TRVSettingForBasicViewController>())
{
    m_ui->setupUi(this);
    m_ui->boxOfGsensorSensitivityDriving->setTitle(trText("setting.basic.driving_impact_sensitivity"));
    m_ui->boxOfGsensorSensitivityParking->setTitle(trText("setting.basic.parking_impact_sensitivity"));
    m_ui->carNumberLabelField->setText(trText("setting.basic.car_number_input"));
    m_ui->carNumberNoteField->setText(trText("setting.basic.car_number_rule"));
    m_ui->boxOfPower->setTitle(trText("setting.basic.cutoff_voltage_setting"));
    m_ui->powerGuide1Field->setText(trText("setting.basic.power_guide"));

    setSegmentLabels(m_ui->always_mode_timeout, alwaysModeTimeoutLabels());
    setSegmentLabels(m_ui->gsensorSensitivityDrivingSeg, impactLabels());
    setSegmentLabels(m_ui->gsensorSensitivityParkingSeg, impactLabels());
    setSegmentLabels(m_ui->ledoff, { trText("setting.basic.LED_use"), trText("setting.basic.LED_notuse") });
    setSegmentLabels(m_ui->ir_led_R, { trText("setting.basic.LED_notuse"), trText("setting.basic.LED_use") });
    setSegmentLabels(m_ui->CableVoltCorr,
        { trText("none"), QStringLiteral("0.1v"), QStringLiteral("0.2v"), QStringLiteral("0.3v"),
            QStringLiteral("0.4v"), QStringLiteral("0.5v"), QStringLiteral("0.6v") });
    setComboItems(m_ui->parking_off_volt, powerVoltageLabels());
    setComboItems(m_ui->parking_off_time, powerTimeLabels());
    m_binder.bindNamedControls(this);

    // clicked reports the user's clicks but not setChecked, so showing a record does not run this
    // slot; displayFileData calls changeGsensorEnable itself.
    connect(m_ui->g_sensor_enable, &QCheckBox::clicked, this,
        &TRVSettingForBasicViewController::clickGsensorEnableCheck);
    connect(m_ui->gsensorSensitivityDrivingSeg, &SegmentedControl::selectedSegmentChanged, this,
        &TRVSettingForBasicViewController::updateGsensorThreshold);
    connect(m_ui->gsensorSensitivityParkingSeg, &SegmentedControl::selectedSegmentChanged, this,
        &TRVSettingForBasicViewController::updateGsensorThreshold);
    // activated is sent for a choice made by the user, not for an index set in code, so opening a
    // record that already uses external power does not raise the alert.
    connect(m_ui->parking_off_volt, &QComboBox::activated, this,
        &TRVSettingForBasicViewController::powerVoltageSelected);
    // What the plate did not take is said at once, not found out after the save.
    connect(m_ui->plate8, &TRVCarNumberTextField::charactersRefused, this, [this](const QString &refused) {
        // Refused characters are collected over several edits, so the note names them all until
        // displayFileData starts afresh.
        m_refusedPlateCharacters += refused;
        m_ui->carNumberNoteField->setText(
            trText("setting.basic.car_number_refused_fmt").arg(quotedCharacters(m_refusedPlateCharacters)));
    });
}

TRVSettingForBasicViewController::~TRVSettingForBasicViewController() = default;

std::array<QLineEdit *, 3> TRVSettingForBasicViewController::drivingFields() const
{
    return { m_ui->gsen_x_threshold, m_ui->gsen_y_threshold, m_ui->gsen_z_threshold };
}

std::array<QLineEdit *, 3> TRVSettingForBasicViewController::parkingFields() const
{
    return { m_ui->parkmode_x_threshold, m_ui->parkmode_y_threshold, m_ui->parkmode_z_threshold };
}

int TRVSettingForBasicViewController::findAlwaysModeTimeoutIndexByValue(quint32 value)
{
    return settingChoiceItem(ruleOf("always_mode_timeout"), value);
}

int TRVSettingForBasicViewController::findPowerVoltageIndexByValue(quint32 value)
{
    return settingChoiceItem(ruleOf("parking_off_volt"), value);
}

int TRVSettingForBasicViewController::findPowerTimeIndexByValue(quint32 value)
{
    return settingChoiceItem(ruleOf("parking_off_time"), value);
}

int TRVSettingForBasicViewController::findDrivingGsensorThresholdIndexByXYZ(qint32 x, qint32 y, qint32 z)
{
    // A preset is recognised when all three axes match it exactly. Anything else is custom, which
    // leaves the record's own numbers in the fields.
    for (int i = 0; i < kCustomSegment; ++i) {
        const ImpactPreset &p = kImpactPresets[i];
        if (p.drivingX == x && p.drivingY == y && p.drivingZ == z)
            return i;
    }
    return kCustomSegment;
}

int TRVSettingForBasicViewController::findParkingGsensorThresholdIndexByXYZ(qint32 x, qint32 y, qint32 z)
{
    for (int i = 0; i < kCustomSegment; ++i) {
        // A parking preset has one number for all three axes, so 25, 25, 20 is custom although 25
        // is a preset value.
        const int p = kImpactPresets[i].parking;
        if (p == x && p == y && p == z)
            return i;
    }
    return kCustomSegment;
}

void TRVSettingForBasicViewController::setFileData(_FILEDATA *fileData)
{
    m_fileData = fileData;
    displayFileData();
}

void TRVSettingForBasicViewController::displayFileData()
{
    if (!m_fileData)
        return;
    _FILEDATA &d = *m_fileData;
    // A record without a cable loss counts as the camera's default loss.
    if (d.CableVoltCorr == 0)
        d.CableVoltCorr = kCableVoltCorrDefault;
    m_binder.show(d);
    // Has to follow the binder, because it reads the check box and not the record.
    changeGsensorEnable();

    // The fields first, so that the segments' change notices find them filled.
    const std::array<QLineEdit *, 3> parking = parkingFields();
    parking[0]->setText(thresholdText(d.parkmode_x_threshold));
    parking[1]->setText(thresholdText(d.parkmode_y_threshold));
    parking[2]->setText(thresholdText(d.parkmode_z_threshold));
    const std::array<QLineEdit *, 3> driving = drivingFields();
    driving[0]->setText(thresholdText(d.gsen_x_threshold));
    driving[1]->setText(thresholdText(d.gsen_y_threshold));
    driving[2]->setText(thresholdText(d.gsen_z_threshold));
    {
        // Without the blockers, setting the driving segment would run updateGsensorThreshold while
        // the parking segment still stood for the previous record. If that was a preset, its
        // numbers would replace the parking thresholds just filled in, and a custom row would keep
        // them and store them on the next save.
        const QSignalBlocker drivingBlocker(m_ui->gsensorSensitivityDrivingSeg);
        const QSignalBlocker parkingBlocker(m_ui->gsensorSensitivityParkingSeg);
        m_ui->gsensorSensitivityDrivingSeg->setSelectedSegment(findDrivingGsensorThresholdIndexByXYZ(
            d.gsen_x_threshold, d.gsen_y_threshold, d.gsen_z_threshold));
        m_ui->gsensorSensitivityParkingSeg->setSelectedSegment(findParkingGsensorThresholdIndexByXYZ(
            d.parkmode_x_threshold, d.parkmode_y_threshold, d.parkmode_z_threshold));
    }
    // Runs once, with both segments in place: preset rows get their own numbers again and are
    // locked, custom rows are opened with the record's numbers.
    updateGsensorThreshold();

    const char *plate = d.plate8;
    // A plate that fills the whole array has no terminating zero, so the length is bounded by the
    // array's size. The text is kept because populate compares the field with it.
    m_shownPlate = QString::fromUtf8(plate, qsizetype(strnlen(plate, sizeof d.plate8)));
    m_ui->plate8->setText(m_shownPlate);
    // Cleared after setText, so that nothing reported while the stored plate was being set stays
    // in the note.
    m_refusedPlateCharacters.clear();
    m_ui->carNumberNoteField->setText(trText("setting.basic.car_number_rule"));
}

void TRVSettingForBasicViewController::changeGsensorEnable()
{
    const bool enabled = m_ui->g_sensor_enable->isChecked();
    m_ui->gsensorSensitivityDrivingSeg->setEnabled(enabled);
    m_ui->gsensorSensitivityParkingSeg->setEnabled(enabled);
    for (QLineEdit *field : drivingFields())
        field->setEnabled(enabled);
    for (QLineEdit *field : parkingFields())
        field->setEnabled(enabled);
}

// Serves both segments and refreshes both rows whichever one changed. This does no harm to the
// other row: a preset writes the numbers already there, and a custom row is not written.
void TRVSettingForBasicViewController::updateGsensorThreshold()
{
    const int driving = m_ui->gsensorSensitivityDrivingSeg->selectedSegment();
    const std::array<QLineEdit *, 3> drivingRow = drivingFields();
    // With no segment chosen or with the custom one, the texts stay. Going from a preset to custom
    // therefore starts from that preset's numbers.
    if (driving >= 0 && driving < kCustomSegment) {
        const ImpactPreset &p = kImpactPresets[driving];
        drivingRow[0]->setText(thresholdText(p.drivingX));
        drivingRow[1]->setText(thresholdText(p.drivingY));
        drivingRow[2]->setText(thresholdText(p.drivingZ));
    }
    for (QLineEdit *field : drivingRow)
        field->setEnabled(driving == kCustomSegment);

    const int parking = m_ui->gsensorSensitivityParkingSeg->selectedSegment();
    const std::array<QLineEdit *, 3> parkingRow = parkingFields();
    if (parking >= 0 && parking < kCustomSegment) {
        for (QLineEdit *field : parkingRow)
            field->setText(thresholdText(kImpactPresets[parking].parking));
    }
    for (QLineEdit *field : parkingRow)
        field->setEnabled(parking == kCustomSegment);
}

// Turning detection on must not open the fields of a row on a preset: what is typed there would be
// stored unchecked in place of the preset.
void TRVSettingForBasicViewController::clickGsensorEnableCheck()
{
    changeGsensorEnable();
    if (m_ui->g_sensor_enable->isChecked())
        updateGsensorThreshold();
}

void TRVSettingForBasicViewController::powerVoltageSelected(int index)
{
    const std::vector<qint64> voltages = settingChoiceValues(ruleOf("parking_off_volt"));
    // The combo's items follow the rule's values, so the index leads back to the value and the
    // test holds even if the list is reordered. The range check covers an index of -1.
    if (index >= 0 && std::size_t(index) < voltages.size()
        && voltages[std::size_t(index)] == kExternalPowerMillivolts)
        showAlert(m_ui->parking_off_volt->window(), QStringLiteral("Warning"),
            trText("msg.use_external_power_10v"));
}

void TRVSettingForBasicViewController::focus(QWidget *control)
{
    // The focus moves when the event loop next runs, after the caller has finished. With the
    // control as context, the call is dropped if the control is destroyed before then.
    QTimer::singleShot(0, control, [control] { control->setFocus(Qt::OtherFocusReason); });
}

QString TRVSettingForBasicViewController::validateUserInput()
{
    const std::pair<const SegmentedControl *, std::array<QLineEdit *, 3>> rows[] = {
        { m_ui->gsensorSensitivityDrivingSeg, drivingFields() },
        { m_ui->gsensorSensitivityParkingSeg, parkingFields() },
    };
    for (const auto &[segment, fields] : rows) {
        // Rows on a preset are skipped, since their texts come from kImpactPresets. In a custom
        // row the first refused field gets the focus and gives the message, the driving row being
        // checked before the parking row.
        if (segment->selectedSegment() != kCustomSegment)
            continue;
        for (QLineEdit *field : fields) {
            if (const std::optional<QString> message
                = TRVValidator::validateGsensorThresholdField(field->text())) {
                focus(field);
                return *message;
            }
        }
    }
    return QString();
}

bool TRVSettingForBasicViewController::populate()
{
    // Validation comes before the first store, so a refused tab leaves the record unchanged.
    if (!m_fileData || !validateUserInput().isNull())
        return false;
    _FILEDATA &d = *m_fileData;
    m_binder.store(d);

    const std::array<QLineEdit *, 3> driving = drivingFields();
    // Read from the fields for presets too, as updateGsensorThreshold has put their numbers there:
    // "0.65" is stored as 65.
    d.gsen_x_threshold = thresholdValue(driving[0]);
    d.gsen_y_threshold = thresholdValue(driving[1]);
    d.gsen_z_threshold = thresholdValue(driving[2]);
    const std::array<QLineEdit *, 3> parking = parkingFields();
    d.parkmode_x_threshold = thresholdValue(parking[0]);
    d.parkmode_y_threshold = thresholdValue(parking[1]);
    d.parkmode_z_threshold = thresholdValue(parking[2]);

    // Unedited, the plate keeps its bytes; edited, it is what the field keeps once editing ends.
    const QString plate = m_ui->plate8->text();
    if (plate != m_shownPlate) {
        // Cleared in full first, so that a shorter plate leaves no bytes of the old one behind. If
        // the filter leaves nothing, the plate is stored as all zeros.
        std::memset(d.plate8, 0, sizeof d.plate8);
        const QString filtered = TRVCarNumberTextField::filteredCarNumber(plate);
        if (!filtered.isEmpty()) {
            // No more bytes than the array holds are copied. A plate that fills it is stored
            // without a terminating zero, which displayFileData allows for when reading.
            const QByteArray bytes = filtered.toUtf8().left(qsizetype(sizeof d.plate8));
            std::memcpy(d.plate8, bytes.constData(), size_t(bytes.size()));
        }
    }
    return true;
}
