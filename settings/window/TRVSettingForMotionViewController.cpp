#include "TRVSettingForMotionViewController.h"

#include "ControlHelpers.h"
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
    : TRVSettingControllerDelegate(parent)
    , m_ui(std::make_unique<Ui::TRVSettingForMotionViewController>())
{
    m_ui->setupUi(this);
    m_ui->boxOfMotion->setTitle(trText("setting.motion.sensitivity"));
    setSegmentLabels(m_ui->frontSensitivitySeg, sensitivityLabels());
    setSegmentLabels(m_ui->rearSensitivitySeg, sensitivityLabels());
    m_binder.bind(m_ui->frontSensitivitySeg, "motionCValue_1080P", m_ui->frontMotionSensitivityLabel);
    m_binder.bind(m_ui->rearSensitivitySeg, "motionCValue_720P", m_ui->rearMotionSensitivityLabel);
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
    m_binder.show(*m_fileData);
}

bool TRVSettingForMotionViewController::populate()
{
    if (!m_fileData)
        return false;
    m_binder.store(*m_fileData);
    return true;
}

QString TRVSettingForMotionViewController::validateUserInput()
{
    return QString();
}
