/*
 * Shows the brightness of both cameras from a borrowed camera record and writes it back on
 * populate, with the binder doing the transfer both ways. Edits stay in the controls until
 * populate runs.
 */
#include "TRVSettingForVideoViewController.h"

#include "ControlHelpers.h"
#include "SettingRecord.h"
#include "TRVSettingController.h"
#include "TRVTexts.h"
#include "ui_TRVSettingForVideoViewController.h"

namespace {

// The labels count from 1 but segments count from 0, so "3(default)" is segment 2. Both controls
// use this list and so read alike.
QStringList brightnessLabels()
{
    return { QStringLiteral("1"), QStringLiteral("2"),
        fillTextFormat(QStringLiteral("3(%@)"), trText("default")), QStringLiteral("4"),
        QStringLiteral("5") };
}

} // namespace

TRVSettingForVideoViewController::TRVSettingForVideoViewController(QWidget *parent)
    : TRVSettingControllerDelegate(parent)
    , m_ui(std::make_unique<Ui::TRVSettingForVideoViewController>())
{
    m_ui->setupUi(this);
    m_ui->brightnessLabel->setText(trText("brightness"));
    m_ui->brightnessLabelReal->setText(trText("brightness"));
    setSegmentLabels(m_ui->vid_brightness, brightnessLabels());
    setSegmentLabels(m_ui->vid_brightness_R, brightnessLabels());
    m_binder.bindNamedControls(this);
}

TRVSettingForVideoViewController::~TRVSettingForVideoViewController() = default;

void TRVSettingForVideoViewController::setFileData(_FILEDATA *fileData)
{
    m_fileData = fileData;
    displayFileData();
}

void TRVSettingForVideoViewController::displayFileData()
{
    // A null record leaves the controls as they are.
    if (!m_fileData)
        return;
    m_binder.show(*m_fileData);
}

bool TRVSettingForVideoViewController::populate()
{
    // Reports false when there is no record to write to, so the caller can tell this from a
    // completed store.
    if (!m_fileData)
        return false;
    m_binder.store(*m_fileData);
    return true;
}

QString TRVSettingForVideoViewController::validateUserInput()
{
    return QString();
}
