/*
 * Shows the two motion sensitivities of a borrowed camera record as segments and writes them back
 * on populate. Both directions go through the binder, so a choice made by the user stays in the
 * controls until then; the connected click handlers do nothing.
 */
#include "TRVSettingForMotionViewController.h"

#include "ControlHelpers.h"
#include "SegmentedControl.h"
#include "SettingRecord.h"
#include "TRVSettingController.h"
#include "TRVTexts.h"
#include "ui_TRVSettingForMotionViewController.h"

namespace {

// The order matters: a label's place is its segment number, so the "unuse" text sits at 0 and the
// digits 1 to 5 match their own segments.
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
    setSegmentLabels(m_ui->motionCValue_1080P, sensitivityLabels());
    setSegmentLabels(m_ui->motionCValue_720P, sensitivityLabels());
    m_binder.bindNamedControls(this);
    connect(m_ui->motionCValue_1080P, &SegmentedControl::selectedSegmentChanged, this,
        &TRVSettingForMotionViewController::clickFrontMotionSensitivity);
    connect(m_ui->motionCValue_720P, &SegmentedControl::selectedSegmentChanged, this,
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
    // Without a record the controls keep what they last showed.
    if (!m_fileData)
        return;
    m_binder.show(*m_fileData);
}

// False means there was no record and nothing was written. There is no check of the input first,
// as a segment choice cannot be malformed.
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
