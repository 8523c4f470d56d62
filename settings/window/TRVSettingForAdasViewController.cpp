/*
 * Shows the sensitivity and speed of two driving warnings and stores the user's choices back into
 * the settings record. setFileData keeps the window's record, labels both speed controls in its
 * unit and has the binder show the values; populate has the binder store them again. Choices stay
 * in the controls until populate runs.
 */
#include "TRVSettingForAdasViewController.h"
#include "ui_TRVSettingForAdasViewController.h"

#include "AdasSpeeds.h"
#include "ControlHelpers.h"
#include "SettingRecord.h"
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
    setSegmentLabels(m_ui->ADAS_LDWS_Sens, sensitivityLabels());
    setSegmentLabels(m_ui->ADAS_FCWS_Sens, sensitivityLabels());
    // The speeds' items are the table's list of the record's unit.
    m_binder.bindNamedControls(this);
}

// Label i belongs to entry i of the speed table. Entry 0 is not printed as a speed: the "not used"
// text takes its place, which is why the loop starts at 1.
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

// The unit of the record shown, else of the one given at creation; both are the settings window's
// record.
quint32 TRVSettingForAdasViewController::speedUnit() const
{
    const _FILEDATA *record = m_fileData ? m_fileData : m_configData;
    // Without a record, or with a unit other than kSpeedUnitMph, the answer is km/h.
    return record && record->speed_disp_unit == kSpeedUnitMph ? kSpeedUnitMph : kSpeedUnitKmh;
}

void TRVSettingForAdasViewController::changeSpeed(qint32 unit)
{
    const QStringList labels = speedLabels(unit == 1 ? kSpeedUnitMph : kSpeedUnitKmh);
    setSegmentLabels(m_ui->ADAS_LDWS_Speed, labels);
    setSegmentLabels(m_ui->ADAS_FCWS_Speed, labels);
}

void TRVSettingForAdasViewController::setFileData(_FILEDATA *fileData)
{
    // Must come first: speedUnit reads m_fileData, and the labels have to be in the new record's
    // unit before its values are shown. A null record leaves the controls as they are.
    m_fileData = fileData;
    if (fileData)
        changeSpeed(qint32(speedUnit()));
    displayFileData();
}

void TRVSettingForAdasViewController::displayFileData()
{
    if (!m_fileData)
        return;
    m_binder.show(*m_fileData);
}

QString TRVSettingForAdasViewController::validateUserInput()
{
    return {};
}

bool TRVSettingForAdasViewController::populate()
{
    if (!m_fileData || !validateUserInput().isNull())
        return false;
    m_binder.store(*m_fileData);
    return true;
}
