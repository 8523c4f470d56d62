/*
 * Moves the GPS settings between a camera record and the tab's controls, and keeps the record's
 * two warning speeds in line with the chosen speed unit. setFileData keeps a pointer to the record
 * without owning it, shows it through the binder and notes the unit and the table step of both
 * speeds. From those steps the segment handler writes new speeds straight into the record, while
 * the controls themselves are stored in populate.
 */
#include "TRVSettingForGpsViewController.h"
#include "ui_TRVSettingForGpsViewController.h"

#include "AdasSpeeds.h"
#include "ControlHelpers.h"
#include "SettingRecord.h"
#include "TRVLog.h"
#include "TRVTexts.h"
#include "TimeZones.h"

namespace {

QStringList textsOf(std::initializer_list<const char *> keys)
{
    QStringList texts;
    for (const char *key : keys)
        texts.append(trText(key));
    return texts;
}

} // namespace

TRVSettingForGpsViewController::TRVSettingForGpsViewController(QWidget *parent)
    : TRVSettingControllerDelegate(parent)
    , m_ui(std::make_unique<Ui::TRVSettingForGpsViewController>())
{
    m_ui->setupUi(this);
    setUpControls();
    // Connected after the setup, so signals raised while the controls are being filled do not
    // reach the handler.
    connect(m_ui->speed_disp_unit, &SegmentedControl::selectedSegmentChanged, this,
        &TRVSettingForGpsViewController::speedSegmentedControlChanged);
}

// Defined here, where the generated Ui class is complete; unique_ptr cannot delete a type that is
// merely declared, as in the header.
TRVSettingForGpsViewController::~TRVSettingForGpsViewController() = default;

void TRVSettingForGpsViewController::setUpControls()
{
    m_ui->gpsGuide1Field->setText(trText("setting.gps.gps_guide1"));
    m_ui->speedGuide1Field->setText(trText("setting.gps.gps_speed_guide1"));
    m_ui->timeGuide1Field->setText(trText("setting.gps.gps_time_guide1"));
    m_ui->gpsGuide2Field->setText(trText("setting.gps.gps_guide2"));

    setSegmentLabels(
        m_ui->nodriving_day, textsOf({ "none", "mon", "tue", "wed", "thu", "fri", "sat", "sun" }));
    setSegmentLabels(m_ui->speed_disp_unit, { QStringLiteral("Km/h"), QStringLiteral("Mi/h") });
    setSegmentLabels(m_ui->osd_speed_flag, textsOf({ "off", "on" }));
    setSegmentLabels(m_ui->NightTime, textsOf({ "off", "on" }));

    QStringList zones;
    for (int i = 0; i < kTimeZoneCount; ++i)
        zones.append(timeZoneLabel(i));
    setComboItems(m_ui->time_gmt, zones);
    m_binder.bindNamedControls(this);
}

void TRVSettingForGpsViewController::setFileData(_FILEDATA *fileData)
{
    m_fileData = fileData;
    displayFileData();
    if (!fileData)
        return;
    // The steps have to come from the table of the unit the speeds are stored in, so the record's
    // unit decides which pair of lookups runs.
    m_speedUnit = qint32(fileData->speed_disp_unit);
    if (fileData->speed_disp_unit != 0) {
        m_ldwsSpeedIndex = FindLdwsSpeedMile(fileData->ADAS_LDWS_Speed);
        m_fcwsSpeedIndex = FindFcwsSpeedMile(fileData->ADAS_FCWS_Speed);
    } else {
        m_ldwsSpeedIndex = FindLdwsSpeed(fileData->ADAS_LDWS_Speed);
        m_fcwsSpeedIndex = FindFcwsSpeed(fileData->ADAS_FCWS_Speed);
    }
}

void TRVSettingForGpsViewController::displayFileData()
{
    if (!m_fileData)
        return;
    // Showing the record is no change of unit: the speeds are already in the stored one.
    const QSignalBlocker blockUnit(m_ui->speed_disp_unit);
    // A zone outside the camera's list (-1: the system's zone is not in it) selects nothing.
    m_binder.show(*m_fileData);
}

// The steps stay as they are here, so switching forth and back reads the same table entries and no
// rounding builds up. With unit 0 noted, segment 1 writes the mile values; a further call with
// segment 1 matches neither branch and leaves the speeds alone.
void TRVSettingForGpsViewController::speedSegmentedControlChanged(int segment)
{
    TRVLog() << QString::number(segment);
    if (segment < 0)
        return;
    if (m_fileData) {
        if (segment == 1 && m_speedUnit == 0) {
            m_fileData->ADAS_LDWS_Speed = quint32(getLdwsSpeed(m_ldwsSpeedIndex, 1));
            m_fileData->ADAS_FCWS_Speed = quint32(getFcwsSpeed(m_fcwsSpeedIndex, 1));
        } else if (segment != 1 && m_speedUnit == 1) {
            m_fileData->ADAS_LDWS_Speed = quint32(getLdwsSpeed(m_ldwsSpeedIndex, 0));
            m_fileData->ADAS_FCWS_Speed = quint32(getFcwsSpeed(m_fcwsSpeedIndex, 0));
        }
    }
    m_speedUnit = segment;
}

QString TRVSettingForGpsViewController::validateUserInput()
{
    // A null string means no complaint. populate tests isNull, so an empty but non-null string
    // would keep it from storing.
    return {};
}

bool TRVSettingForGpsViewController::populate()
{
    if (!m_fileData || !validateUserInput().isNull())
        return false;
    m_binder.store(*m_fileData);
    // No zone chosen is stored as -1, the camera's "not in the list", whatever was there.
    if (m_ui->time_gmt->currentIndex() < 0)
        m_fileData->time_gmt = -1;
    return true;
}
