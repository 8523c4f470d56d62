#include "TRVSettingForAudioViewController.h"
#include "ui_TRVSettingForAudioViewController.h"

#include "ControlHelpers.h"
#include "SettingRecord.h"
#include "TRVTexts.h"

#include <QApplication>

namespace {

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
    connect(m_ui->Language, &RadioButtonMatrix::cellClicked, this,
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
    m_ui->Language_title->setTitle(trText("setting.aux.voice_guidance_lang_setting"));
    setSegmentLabels(m_ui->aud_input_vol, levelLabels());
    setSegmentLabels(m_ui->aud_output_vol, levelLabels());
    // The levels and the hourly alarm; the language matrix stays with the tab (see storeLanguage).
    m_binder.bindNamedControls(this);
    setMatrixCellTitles(m_ui->Language, languageTitles());
    QFont font = QApplication::font();
    font.setPointSize(12);
    m_ui->Language->setCellFont(font);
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
    m_binder.show(*m_fileData);
    RadioButtonMatrix *matrix = m_ui->Language;
    // A stored language beyond the matrix's cells leaves no cell chosen.
    const quint32 language = m_fileData->Language;
    const quint32 columns = quint32(matrix->columns());
    if (language < quint32(matrix->cellCount()))
        matrix->selectCell(int(language / columns), int(language % columns));
    else
        matrix->selectCell(-1, -1);
}

// The language reaches the record with every click, not only through populate, and its cell is
// found by index whatever the matrix's shape: neither is a choice the binder moves at populate.
void TRVSettingForAudioViewController::voiceLangMatrixSelected()
{
    if (m_fileData)
        storeLanguage();
}

void TRVSettingForAudioViewController::storeLanguage()
{
    const RadioButtonMatrix *matrix = m_ui->Language;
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
    m_binder.store(*m_fileData);
    storeLanguage();
    return true;
}
