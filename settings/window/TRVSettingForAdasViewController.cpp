#include "TRVSettingForAdasViewController.h"
#include "ui_TRVSettingForAdasViewController.h"

#include "AdasSpeeds.h"
#include "ControlHelpers.h"
#include "SettingRecord.h"
#include "SettingTabValues.h"
#include "TRVTexts.h"

namespace {

QStringList sensitivityLabels()
{
    return { QStringLiteral("0(%1)").arg(trText("insensitive")), QStringLiteral("1"),
        QStringLiteral("2(%1)").arg(trText("sensitive")) };
}

} // namespace

TRVSettingForAdasViewController::TRVSettingForAdasViewController(_FILEDATA *configData, QWidget *parent)
    : TRVSettingControllerDelegate(parent)
    , m_ui(std::make_unique<Ui::TRVSettingForAdasViewController>())
    , m_configData(configData)
{
    m_ui->setupUi(this);
    setUpControls();
}

TRVSettingForAdasViewController::~TRVSettingForAdasViewController() = default;

void TRVSettingForAdasViewController::setUpControls()
{
    m_ui->boxOfAdasLdwsSens->setTitle(trText("setting.adas.ldws_sensitivity"));
    m_ui->boxOfAdasLdwsSpeed->setTitle(trText("setting.adas.ldws_speed"));
    m_ui->boxOfAdasFcwsSens->setTitle(trText("setting.adas.fcws_sensitivity"));
    m_ui->boxOfAdasFcwsSpeed->setTitle(trText("setting.adas.fcws_speed"));
    setSegmentLabels(m_ui->adasLdwsSensSeg, sensitivityLabels());
    setSegmentLabels(m_ui->adasFcwsSensSeg, sensitivityLabels());
}

QStringList TRVSettingForAdasViewController::speedLabels(quint32 unit)
{
    const bool miles = unit == kSpeedUnitMph;
    const auto &speeds = miles ? kAdasSpeedsMph : kAdasSpeedsKmh;
    const QString format = miles ? QStringLiteral("%1Mi/h") : QStringLiteral("%1Km/h");
    QStringList labels { trText("setting.aux.auto_format_notuse") };
    for (int i = 1; i < kAdasSpeedCount; ++i)
        labels.append(format.arg(speeds[std::size_t(i)]));
    return labels;
}

// The unit comes from the record given at creation, the values from the one given later; both
// are the settings window's record.
quint32 TRVSettingForAdasViewController::speedUnit() const
{
    const _FILEDATA *record = m_configData ? m_configData : m_fileData;
    return record && record->speed_disp_unit == kSpeedUnitMph ? kSpeedUnitMph : kSpeedUnitKmh;
}

void TRVSettingForAdasViewController::changeSpeed(qint32 unit)
{
    const QStringList labels = speedLabels(unit == 1 ? kSpeedUnitMph : kSpeedUnitKmh);
    setSegmentLabels(m_ui->adasLdwsSpeedSeg, labels);
    setSegmentLabels(m_ui->adasFcwsSpeedSeg, labels);
}

void TRVSettingForAdasViewController::setFileData(_FILEDATA *fileData)
{
    m_fileData = fileData;
    if (fileData)
        changeSpeed(qint32(speedUnit()));
    displayFileData();
}

void TRVSettingForAdasViewController::displayFileData()
{
    if (!m_fileData)
        return;
    const bool miles = speedUnit() == kSpeedUnitMph;
    m_ui->adasLdwsSensSeg->setSelectedSegment(selectionFor(m_fileData->ADAS_LDWS_Sens, 3));
    m_ui->adasLdwsSpeedSeg->setSelectedSegment(
        miles ? FindLdwsSpeedMile(m_fileData->ADAS_LDWS_Speed) : FindLdwsSpeed(m_fileData->ADAS_LDWS_Speed));
    m_ui->adasFcwsSensSeg->setSelectedSegment(selectionFor(m_fileData->ADAS_FCWS_Sens, 3));
    m_ui->adasFcwsSpeedSeg->setSelectedSegment(
        miles ? FindFcwsSpeedMile(m_fileData->ADAS_FCWS_Speed) : FindFcwsSpeed(m_fileData->ADAS_FCWS_Speed));
}

QString TRVSettingForAdasViewController::validateUserInput()
{
    return {};
}

bool TRVSettingForAdasViewController::populate()
{
    if (!m_fileData || !validateUserInput().isNull())
        return false;
    const quint32 unit = speedUnit();
    storeSelection(m_fileData->ADAS_LDWS_Sens, m_ui->adasLdwsSensSeg->selectedSegment());
    const int ldws = m_ui->adasLdwsSpeedSeg->selectedSegment();
    if (ldws >= 0)
        m_fileData->ADAS_LDWS_Speed = quint32(getLdwsSpeed(ldws, unit));
    storeSelection(m_fileData->ADAS_FCWS_Sens, m_ui->adasFcwsSensSeg->selectedSegment());
    const int fcws = m_ui->adasFcwsSpeedSeg->selectedSegment();
    if (fcws >= 0)
        m_fileData->ADAS_FCWS_Speed = quint32(getFcwsSpeed(fcws, unit));
    return true;
}
