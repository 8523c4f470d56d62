#include "TRVSettingForGpsViewController.h"
#include "ui_TRVSettingForGpsViewController.h"

#include "AdasSpeeds.h"
#include "ControlHelpers.h"
#include "SettingRecord.h"
#include "SettingTabValues.h"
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
    connect(m_ui->speedDisplayUnitSeg, &SegmentedControl::selectedSegmentChanged, this,
        &TRVSettingForGpsViewController::speedSegmentedControlChanged);
}

TRVSettingForGpsViewController::~TRVSettingForGpsViewController() = default;

void TRVSettingForGpsViewController::setUpControls()
{
    m_ui->boxOfDay->setTitle(trText("setting.gps.weekly_alarm"));
    m_ui->boxOfSpeedDisplayUnit->setTitle(trText("setting.gps.speed_display"));
    m_ui->boxOfTime->setTitle(trText("setting.gps.timezone_setting"));
    m_ui->boxOfGpsSpeedDisplay->setTitle(trText("setting.gps.osd_speed_display"));
    m_ui->boxOfNightTime->setTitle(trText("setting.gps.gps_on_parking_mode"));
    m_ui->gpsGuide1Field->setText(trText("setting.gps.gps_guide1"));
    m_ui->speedGuide1Field->setText(trText("setting.gps.gps_speed_guide1"));
    m_ui->timeGuide1Field->setText(trText("setting.gps.gps_time_guide1"));
    m_ui->gpsGuide2Field->setText(trText("setting.gps.gps_guide2"));

    setSegmentLabels(
        m_ui->drivingDaySeg, textsOf({ "none", "mon", "tue", "wed", "thu", "fri", "sat", "sun" }));
    setSegmentLabels(m_ui->speedDisplayUnitSeg, { QStringLiteral("Km/h"), QStringLiteral("Mi/h") });
    setSegmentLabels(m_ui->osdSpeedDisplaySeg, textsOf({ "off", "on" }));
    setSegmentLabels(m_ui->nightTimeSeg, textsOf({ "off", "on" }));

    QStringList zones;
    for (int i = 0; i < kTimeZoneCount; ++i)
        zones.append(timeZoneLabel(i));
    setComboItems(m_ui->timeGmtCombo, zones);
    m_ui->summerTimeChk->setText(trText("summerTime"));
}

void TRVSettingForGpsViewController::setFileData(_FILEDATA *fileData)
{
    m_fileData = fileData;
    displayFileData();
    if (!fileData)
        return;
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
    const QSignalBlocker blockUnit(m_ui->speedDisplayUnitSeg);
    m_ui->drivingDaySeg->setSelectedSegment(selectionFor(m_fileData->nodriving_day, 8));
    m_ui->speedDisplayUnitSeg->setSelectedSegment(selectionFor(m_fileData->speed_disp_unit, 2));
    m_ui->osdSpeedDisplaySeg->setSelectedSegment(selectionFor(quint32(m_fileData->osd_speed_flag), 2));
    // -1: the system's zone is not in the camera's list; nothing is selected then.
    const qint32 zone = m_fileData->time_gmt;
    m_ui->timeGmtCombo->setCurrentIndex(zone >= 0 && zone < kTimeZoneCount ? zone : -1);
    m_ui->summerTimeChk->setChecked(m_fileData->summer_time != 0);
    m_ui->nightTimeSeg->setSelectedSegment(selectionFor(m_fileData->NightTime, 2));
}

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
    return {};
}

bool TRVSettingForGpsViewController::populate()
{
    if (!m_fileData || !validateUserInput().isNull())
        return false;
    storeSelection(m_fileData->nodriving_day, m_ui->drivingDaySeg->selectedSegment());
    storeSelection(m_fileData->speed_disp_unit, m_ui->speedDisplayUnitSeg->selectedSegment());
    const int osd = m_ui->osdSpeedDisplaySeg->selectedSegment();
    if (osd >= 0)
        m_fileData->osd_speed_flag = osd;
    m_fileData->time_gmt = m_ui->timeGmtCombo->currentIndex();
    m_fileData->summer_time = m_ui->summerTimeChk->isChecked() ? 1 : 0;
    storeSelection(m_fileData->NightTime, m_ui->nightTimeSeg->selectedSegment());
    return true;
}
