#include "TRVSettingForMotionViewController.h"

#include "ControlHelpers.h"
#include "SegmentValues.h"
#include "SegmentedControl.h"
#include "SettingRecord.h"
#include "TRVSettingController.h"
#include "TRVTexts.h"
#include "ui_TRVSettingForMotionViewController.h"

namespace {

QStringList sensitivityLabels()
{
    return { trText("unuse"), fillTextFormat(QStringLiteral("1(%@)"), trText("insensitive")),
        QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        fillTextFormat(QStringLiteral("5(%@)"), trText("sensitive")) };
}

} // namespace

TRVSettingForMotionViewController::TRVSettingForMotionViewController(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TRVSettingForMotionViewController>())
{
    m_ui->setupUi(this);
    m_ui->boxOfMotion->setTitle(trText("setting.motion.sensitivity"));
    m_ui->frontMotionSensitivityLabel->setText(trText("setting.aux.front_sensitivity"));
    m_ui->rearMotionSensitivityLabel->setText(trText("setting.aux.rear_sensitivity"));
    setSegmentLabels(m_ui->frontSensitivitySeg, sensitivityLabels());
    setSegmentLabels(m_ui->rearSensitivitySeg, sensitivityLabels());
    connect(m_ui->frontSensitivitySeg, &SegmentedControl::selectedSegmentChanged, this,
        &TRVSettingForMotionViewController::clickFrontMotionSensitivity);
    connect(m_ui->rearSensitivitySeg, &SegmentedControl::selectedSegmentChanged, this,
        &TRVSettingForMotionViewController::clickRearMotionSensitivity);
}

TRVSettingForMotionViewController::~TRVSettingForMotionViewController() = default;

void TRVSettingForMotionViewController::setFileData(_FILEDATA *fileData)
{
    m_fileData = fileData;
    displayFileData();
}

void TRVSettingForMotionViewController::displayFileData()
{
    if (!m_fileData)
        return;
    selectStoredSegment(m_ui->frontSensitivitySeg, m_fileData->motionCValue_1080P);
    selectStoredSegment(m_ui->rearSensitivitySeg, m_fileData->motionCValue_720P);
}

bool TRVSettingForMotionViewController::populate()
{
    if (!m_fileData)
        return false;
    storeSelectedSegment(m_ui->frontSensitivitySeg, m_fileData->motionCValue_1080P);
    storeSelectedSegment(m_ui->rearSensitivitySeg, m_fileData->motionCValue_720P);
    return true;
}

QString TRVSettingForMotionViewController::validateUserInput()
{
    return QString();
}

void TRVSettingForMotionViewController::setMainController(TRVSettingController *controller)
{
    m_mainController = controller;
}
