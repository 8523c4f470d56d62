#pragma once

#include "TRVSettingControllerDelegate.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TRVSettingForAudioViewController;
}

// The audio tab: microphone and speaker levels, the voice guidance language and the hourly
// announcement. The language is stored as the chosen cell's index, whatever the matrix's shape.
class TRVSettingForAudioViewController : public TRVSettingControllerDelegate
{
    Q_OBJECT
public:
    explicit TRVSettingForAudioViewController(QWidget *parent = nullptr);
    ~TRVSettingForAudioViewController() override;

    void setFileData(_FILEDATA *fileData) override;
    bool populate() override;
    QString validateUserInput() override;

    void displayFileData();

    // Language titles in the order of the stored index.
    static QStringList languageTitles();

private:
    void setUpControls();
    void voiceLangMatrixSelected();
    void storeLanguage();

    std::unique_ptr<Ui::TRVSettingForAudioViewController> m_ui;
    _FILEDATA *m_fileData = nullptr;
};
