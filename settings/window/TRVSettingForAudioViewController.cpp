#include "TRVSettingForAudioViewController.h"
#include "ui_TRVSettingForAudioViewController.h"

#include "ControlHelpers.h"
#include "SettingRecord.h"
#include "SettingTabValues.h"
#include "TRVTexts.h"

#include <QApplication>

namespace {

constexpr int kLevelCount = 4;

QStringList levelLabels()
{
    return { trText("unuse"), QStringLiteral("1(%1)").arg(trText("setting.aux.volume_low")),
        QStringLiteral("2"), QStringLiteral("3(%1)").arg(trText("setting.aux.volume_up")) };
}

} // namespace

TRVSettingForAudioViewController::TRVSettingForAudioViewController(QWidget *parent)
    : TRVSettingControllerDelegate(parent)
    , m_ui(std::make_unique<Ui::TRVSettingForAudioViewController>())
{
    m_ui->setupUi(this);
    setUpControls();
    connect(m_ui->voiceLangRadio, &RadioButtonMatrix::cellClicked, this,
        &TRVSettingForAudioViewController::voiceLangMatrixSelected);
}

TRVSettingForAudioViewController::~TRVSettingForAudioViewController() = default;

QStringList TRVSettingForAudioViewController::languageTitles()
{
    QStringList titles;
    for (const char *key : { "Korean", "English", "Japanese", "Chinese", "Cantonese", "Malaysia",
             "BahasaIndonesia", "Thai", "Vietnamese", "French", "Spanish.Europe", "Arabic" })
        titles.append(trText(key));
    return titles;
}

void TRVSettingForAudioViewController::setUpControls()
{
    m_ui->boxOfMic->setTitle(trText("setting.aux.mic_volume"));
    m_ui->boxOfSpeaker->setTitle(trText("setting.aux.speaker_volume"));
    m_ui->boxOfVoiceLang->setTitle(trText("setting.aux.voice_guidance_lang_setting"));
    setSegmentLabels(m_ui->micSeg, levelLabels());
    m_ui->useEveryHourNoticeChk->setText(trText("setting.aux.enable_hourly_alarm"));
    setSegmentLabels(m_ui->speakerSeg, levelLabels());
    setMatrixCellTitles(m_ui->voiceLangRadio, languageTitles());
    QFont font = QApplication::font();
    font.setPointSize(12);
    m_ui->voiceLangRadio->setCellFont(font);
}

void TRVSettingForAudioViewController::setFileData(_FILEDATA *fileData)
{
    m_fileData = fileData;
    displayFileData();
}

void TRVSettingForAudioViewController::displayFileData()
{
    if (!m_fileData)
        return;
    m_ui->micSeg->setSelectedSegment(selectionFor(m_fileData->aud_input_vol, kLevelCount));
    m_ui->useEveryHourNoticeChk->setChecked(m_fileData->alarm_ontime_flag != 0);
    m_ui->speakerSeg->setSelectedSegment(selectionFor(m_fileData->aud_output_vol, kLevelCount));
    RadioButtonMatrix *matrix = m_ui->voiceLangRadio;
    // A stored language beyond the matrix's cells leaves no cell chosen.
    const quint32 language = m_fileData->Language;
    const quint32 columns = quint32(matrix->columns());
    if (language < quint32(matrix->cellCount()))
        matrix->selectCell(int(language / columns), int(language % columns));
    else
        matrix->selectCell(-1, -1);
}

// The language reaches the record with every click, not only through populate.
void TRVSettingForAudioViewController::voiceLangMatrixSelected()
{
    if (m_fileData)
        storeLanguage();
}

void TRVSettingForAudioViewController::storeLanguage()
{
    const RadioButtonMatrix *matrix = m_ui->voiceLangRadio;
    if (matrix->selectedRow() < 0)
        return;
    m_fileData->Language = quint32(matrix->selectedRow() * matrix->columns() + matrix->selectedColumn());
}

QString TRVSettingForAudioViewController::validateUserInput()
{
    return {};
}

bool TRVSettingForAudioViewController::populate()
{
    if (!m_fileData || !validateUserInput().isNull())
        return false;
    storeSelection(m_fileData->aud_input_vol, m_ui->micSeg->selectedSegment());
    m_fileData->alarm_ontime_flag = m_ui->useEveryHourNoticeChk->checkState() == Qt::Checked ? 1 : 0;
    storeSelection(m_fileData->aud_output_vol, m_ui->speakerSeg->selectedSegment());
    storeLanguage();
    return true;
}
