/*
 * Edits the card's division between recording kinds, the Wi-Fi access point and a few simple
 * choices. The division lives in two whole percentages, m_lowRatio and m_highRatio:
 * displayFileData fills them from the record, the slider's callback changes them, and
 * validateUserInput and populate derive the three shares from them. The Wi-Fi texts stay in their
 * fields until populate checks and stores them; the binder moves the controls paired with a record
 * field.
 */
#include "TRVSettingForAuxViewController.h"
#include "ui_TRVSettingForAuxViewController.h"

#include "ControlHelpers.h"
#include "ResourceImages.h"
#include "SettingFields.h"
#include "SettingRecord.h"
#include "SystemHelpers.h"
#include "TRVTexts.h"
#include "TRVValidator.h"

namespace {

const QString kHigh = QStringLiteral("High");
const QString kLow = QStringLiteral("Low");
// Counts the automatic choice as item 0, so the numbered channels run from 1 to 13.
constexpr int kChannelCount = 14;

QStringList textsOf(std::initializer_list<const char *> keys)
{
    QStringList texts;
    for (const char *key : keys)
        texts.append(trText(key));
    return texts;
}

QStringList channelItems()
{
    QStringList items { QStringLiteral("   0(Auto)") };
    // An item's index equals its channel number. The numbers are padded to four places, so 9 and
    // 13 end in the same column.
    for (int channel = 1; channel < kChannelCount; ++channel)
        items.append(QStringLiteral("%1").arg(channel, 4));
    return items;
}

QString percentText(int share)
{
    return QStringLiteral("%1%").arg(share);
}

// Whole percent of a handle ratio, cut toward zero in single precision: 0.2999 is 29.
qint32 wholePercent(float ratio)
{
    const float percent = ratio * 100.0f;
    return qint32(percent);
}

} // namespace

TRVSettingForAuxViewController::TRVSettingForAuxViewController(QWidget *parent)
    : TRVSettingControllerDelegate(parent)
    , m_ui(std::make_unique<Ui::TRVSettingForAuxViewController>())
{
    m_ui->setupUi(this);
    setUpControls();
    connect(m_ui->showPasswordChk, &QCheckBox::toggled, this, [this](bool show) {
        m_ui->wifi_password->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    });
}

TRVSettingForAuxViewController::~TRVSettingForAuxViewController() = default;

void TRVSettingForAuxViewController::setUpControls()
{
    m_ui->boxOfSdcardCapatity->setTitle(trText("setting.aux.sdcard_capacity"));
    m_ui->passwordStatic->setText(trText("setting.aux.wifi_password"));
    setSegmentLabels(m_ui->AutoFormat,
        textsOf({ "setting.aux.auto_format_notuse", "setting.aux.auto_format_4week",
            "setting.aux.auto_format_8week", "setting.aux.auto_format_16week",
            "setting.aux.auto_format_32week" }));
    m_ui->alwaysLabel->setText(trText("setting.aux.always"));
    m_ui->motionLabel->setText(trText("setting.aux.motion"));
    m_ui->eventLabel->setText(trText("setting.aux.event"));
    setComboItems(m_ui->wifi_channel, channelItems());
    m_ui->sdcardCapacityWarningLabel->setText(trText("msg.memconfig_warning"));
    m_ui->sdcardCapacityWarningLabel->hide();
    setSegmentLabels(
        m_ui->wifi_on_start, textsOf({ "setting.aux.wifi_start_off", "setting.aux.wifi_start_on" }));
    setSegmentLabels(m_ui->flicker_50Hz, { QStringLiteral("60Hz"), QStringLiteral("50Hz") });
    m_binder.bindNamedControls(this);

    // The password is hidden unless the user asks to see it, and kept out of input history.
    m_ui->showPasswordChk->setText(trText("setting.aux.show_password"));
    m_ui->wifi_password->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

void TRVSettingForAuxViewController::setFileData(_FILEDATA *fileData)
{
    m_fileData = fileData;
    // The slider comes before displayFileData, which then sets the kept percentages and the labels
    // straight from the record. What is stored without a user change therefore does not depend on
    // a slider position having been cut by wholePercent.
    sliderHandle(fileData);
    displayFileData();
}

void TRVSettingForAuxViewController::sliderHandle(_FILEDATA *fileData)
{
    if (!fileData)
        return;
    XHMultiHandleSlider *slider = m_ui->multiHandleSlider;
    // The high handle marks where the event share begins: an event share of 20 puts it at 0.8. The
    // subtraction is signed, so a share above 100 gives a negative position instead of wrapping
    // round to a huge one.
    const float high = float(100 - qint64(fileData->sd_mem_event_ratio)) / 100.0f;
    const float low = float(fileData->sd_mem_always_ratio) / 100.0f;
    // Handles are added once and moved on later calls. From 0.3 and 0.8 to 0.1 and 0.2, Low has to
    // go first, or High would be stopped at 0.3. From 0.3 and 0.8 to 0.85 and 0.95, High has to go
    // first, or Low would be stopped at 0.8.
    if (!slider->hasHandles()) {
        // "High" first: where the two lie on one spot, a press takes it.
        const QPixmap knob = imageNamed(QStringLiteral("hud_slider-knobBlack-N"));
        slider->addHandle(kHigh, knob, high);
        slider->addHandle(kLow, knob, low);
    } else if (low < slider->handle(kLow)->curRatio) {
        // A handle is held back by its neighbour: move first the one that makes room.
        slider->setValue(kLow, low);
        slider->setValue(kHigh, high);
    } else {
        slider->setValue(kHigh, high);
        slider->setValue(kLow, low);
    }
    // On the first call the handles are placed before a callback exists, so placing them does not
    // bring up the capacity warning.
    slider->setValueChangedCallback([this](const XHMultiHandleSlider::ValueMap &values) {
        sliderValuesChanged(values.value(kLow), values.value(kHigh));
    });
}

void TRVSettingForAuxViewController::sliderValuesChanged(float low, float high)
{
    // The cut values are kept and the motion share is their difference, so the three shares add up
    // to 100. Handles at 0.25 and 0.8 give 25, 55 and 20.
    m_lowRatio = wholePercent(low);
    m_highRatio = wholePercent(high);
    showShares(m_lowRatio, m_highRatio - m_lowRatio, 100 - m_highRatio);
    m_ui->sdcardCapacityWarningLabel->show();
}

void TRVSettingForAuxViewController::showShares(int always, int motion, int event)
{
    m_ui->sd_mem_always_ratio->setText(percentText(always));
    m_ui->sd_mem_motion_ratio->setText(percentText(motion));
    m_ui->sd_mem_event_ratio->setText(percentText(event));
}

void TRVSettingForAuxViewController::displayFileData()
{
    if (!m_fileData)
        return;
    showShares(int(m_fileData->sd_mem_always_ratio), int(m_fileData->sd_mem_motion_ratio),
        int(m_fileData->sd_mem_event_ratio));
    // The event share is not kept: validateUserInput and populate take it as what is left up to
    // 100.
    m_lowRatio = qint32(m_fileData->sd_mem_always_ratio);
    m_highRatio = qint32(m_fileData->sd_mem_always_ratio + m_fileData->sd_mem_motion_ratio);
    m_binder.show(*m_fileData);
    m_ui->wifi_ssid->setText(QString::fromUtf8(settingText(m_fileData->wifi_ssid)));
    m_ui->wifi_password->setText(QString::fromUtf8(settingText(m_fileData->wifi_password)));
}

QString TRVSettingForAuxViewController::validateUserInput()
{
    // These are the shares populate would store, taken from the kept percentages rather than from
    // the labels. The first one refused gives the message; a null text means that all three
    // passed.
    const qint64 shares[] = { m_lowRatio, m_highRatio - m_lowRatio, 100 - m_highRatio };
    for (qint64 share : shares) {
        if (const auto message = TRVValidator::validateSDCardSizeRatio(share))
            return *message;
    }
    return {};
}

bool TRVSettingForAuxViewController::validString(const QString &text)
{
    // An empty text passes, so wifiTextProblem checks the length first. A character outside the
    // 16-bit range fails as well, since both its surrogates lie above 0x7E.
    for (const QChar c : text) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

const char *TRVSettingForAuxViewController::wifiTextProblem(const QString &ssid, const QString &password)
{
    if (ssid.size() < kMinSsidLength)
        return "setting.aux.ssid_length";
    if (!validString(ssid))
        return "setting.aux.ssid_invalid";
    if (password.size() < kMinPasswordLength)
        return "setting.aux.password_length";
    if (!validString(password))
        return "setting.aux.password_invalid";
    return nullptr;
}

// Every check comes before the first store: a refused tab leaves the record as it was.
bool TRVSettingForAuxViewController::populate()
{
    if (!m_fileData || !validateUserInput().isNull())
        return false;
    const QString ssid = m_ui->wifi_ssid->text();
    const QString password = m_ui->wifi_password->text();
    // The Wi-Fi texts are not part of validateUserInput, so the user is told here and the caller
    // just gets false.
    if (const char *problem = wifiTextProblem(ssid, password)) {
        showAlert(window(), QStringLiteral("Warning"), trText(problem));
        return false;
    }
    m_fileData->sd_mem_always_ratio = quint32(m_lowRatio);
    m_fileData->sd_mem_motion_ratio = quint32(m_highRatio - m_lowRatio);
    // Comes to 100 - m_highRatio: with 25 and 80 kept, the record gets 25, 55 and 20.
    m_fileData->sd_mem_event_ratio = quint32(100 - m_lowRatio - (m_highRatio - m_lowRatio));
    // Both texts have passed validString, so UTF-8 gives one byte for each character.
    setSettingText(m_fileData->wifi_ssid, ssid.toUtf8());
    setSettingText(m_fileData->wifi_password, password.toUtf8());
    m_binder.store(*m_fileData);
    return true;
}
