/*
 * Builds the playback controls from the Ui form and translates between widgets and the program:
 * user actions leave as the bar's own signals, and state comes back in through the setters. A
 * click changes nothing here by itself; the play picture, speed, size and time texts change only
 * when a setter is called. The setters for position and volume block the slider's signals, so a
 * value that is merely shown never returns as a user's request.
 */
#include "TRVTransportBar.h"

#include "TRVImpactTicks.h"
#include "TRVPlaybackController.h"
#include "TRVTexts.h"
#include "ZNImageButton.h"
#include "ui_TRVTransportBar.h"

#include <QSignalBlocker>

TRVTransportBar::TRVTransportBar(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TRVTransportBar>())
{
    m_ui->setupUi(this);
    const std::pair<ZNImageButton *, const char *> images[] = {
        { m_ui->playButton, "icon_play_n" },
        { m_ui->jumpBackwardButton, "icon_backward_n" },
        { m_ui->jumpForwardButton, "icon_forward_n" },
        { m_ui->decreaseSpeedButton, "icon_speed_down_n" },
        { m_ui->increaseSpeedButton, "icon_speed_up_n" },
        { m_ui->sizeDownButton, "icon_size_down_n" },
        { m_ui->sizeUpButton, "icon_size_up_n" },
        { m_ui->fullScreenButton, "icon_fullscreen_n" },
        { m_ui->captureButton, "icon_capture_n" },
        { m_ui->printButton, "icon_print_n" },
        { m_ui->volumeDownButton, "icon_volume_down_n" },
        { m_ui->volumeUpButton, "icon_volume_up_n" },
    };
    // The table holds plain char pointers, which QLatin1String wraps without a length, so the
    // names must stay pure ASCII literals.
    for (const auto &[button, image] : images)
        button->setImageName(QLatin1String(image));
    m_ui->swapButton->setText(trText("main.swap"));
    // Swapping stays unavailable until setSwapEnabled(true) is called.
    m_ui->swapButton->setEnabled(false);

    // Typing the buttons as QAbstractButton lets image buttons and ordinary ones share one connect
    // call. The checked flag that clicked carries is dropped, as these signals take no argument.
    const std::pair<QAbstractButton *, void (TRVTransportBar::*)()> clicks[] = {
        { m_ui->playButton, &TRVTransportBar::playClicked },
        { m_ui->jumpBackwardButton, &TRVTransportBar::jumpBackwardClicked },
        { m_ui->jumpForwardButton, &TRVTransportBar::jumpForwardClicked },
        { m_ui->decreaseSpeedButton, &TRVTransportBar::decreaseSpeedClicked },
        { m_ui->increaseSpeedButton, &TRVTransportBar::increaseSpeedClicked },
        { m_ui->sizeDownButton, &TRVTransportBar::sizeDownClicked },
        { m_ui->sizeUpButton, &TRVTransportBar::sizeUpClicked },
        { m_ui->fullScreenButton, &TRVTransportBar::fullScreenClicked },
        { m_ui->swapButton, &TRVTransportBar::swapClicked },
        { m_ui->captureButton, &TRVTransportBar::captureClicked },
        { m_ui->printButton, &TRVTransportBar::printClicked },
        { m_ui->volumeDownButton, &TRVTransportBar::volumeDownClicked },
        { m_ui->volumeUpButton, &TRVTransportBar::volumeUpClicked },
    };
    for (const auto &[button, signal] : clicks)
        connect(button, &QAbstractButton::clicked, this, signal);

    // A drag tells the position as it goes and asks for the seek when released; a click on the
    // groove or a key asks at once.
    QSlider *slider = m_ui->videoPositionSlider;
    // The range is set before valueChanged is connected, so no clamping of the form's initial
    // value can go out as positionMoved.
    slider->setRange(0, kPositionSteps);
    connect(slider, &QSlider::valueChanged, this,
        [this, slider](int value) { emit positionMoved(value, slider->isSliderDown()); });
    connect(slider, &QSlider::sliderPressed, this, &TRVTransportBar::positionPressed);
    // The release sends the value itself because valueChanged does not fire again when the handle
    // is let go where the drag left it. Without this, the final position would only ever have been
    // reported as held.
    connect(
        slider, &QSlider::sliderReleased, this, [this, slider] { emit positionReleased(slider->value()); });
    m_ticks = new TRVImpactTicks(slider);

    m_ui->volumeSlider->setRange(0, kMaxVolume);
    connect(m_ui->volumeSlider, &QSlider::valueChanged, this, &TRVTransportBar::volumeMoved);
}

// Defined here, where ui_TRVTransportBar.h makes the Ui class complete, since deleting it through
// the unique_ptr needs the full type.
TRVTransportBar::~TRVTransportBar() = default;

// Gives access to a single control without exposing the form. The widget still belongs to the bar,
// so callers must not delete it. The switch has no default, which lets a compiler that checks enum
// switches point out a Control added without a case; a value outside the cases yields null.
QWidget *TRVTransportBar::control(Control which) const
{
    switch (which) {
    case Control::Play:
        return m_ui->playButton;
    case Control::JumpBackward:
        return m_ui->jumpBackwardButton;
    case Control::JumpForward:
        return m_ui->jumpForwardButton;
    case Control::DecreaseSpeed:
        return m_ui->decreaseSpeedButton;
    case Control::Speed:
        return m_ui->speedTextButton;
    case Control::IncreaseSpeed:
        return m_ui->increaseSpeedButton;
    case Control::SizeDown:
        return m_ui->sizeDownButton;
    case Control::Size:
        return m_ui->sizeTextButton;
    case Control::SizeUp:
        return m_ui->sizeUpButton;
    case Control::FullScreen:
        return m_ui->fullScreenButton;
    case Control::Swap:
        return m_ui->swapButton;
    case Control::Capture:
        return m_ui->captureButton;
    case Control::Print:
        return m_ui->printButton;
    case Control::VolumeDown:
        return m_ui->volumeDownButton;
    case Control::Volume:
        return m_ui->volumeSlider;
    case Control::VolumeUp:
        return m_ui->volumeUpButton;
    case Control::Position:
        return m_ui->videoPositionSlider;
    }
    return nullptr;
}

QSlider *TRVTransportBar::positionSlider() const
{
    return m_ui->videoPositionSlider;
}

QBoxLayout *TRVTransportBar::positionRow() const
{
    return m_ui->positionLayout;
}

int TRVTransportBar::positionValue() const
{
    return m_ui->videoPositionSlider->value();
}

bool TRVTransportBar::isPositionHeld() const
{
    return m_ui->videoPositionSlider->isSliderDown();
}

int TRVTransportBar::volume() const
{
    return m_ui->volumeSlider->value();
}

QString TRVTransportBar::speedText() const
{
    return m_ui->speedTextButton->text();
}

QString TRVTransportBar::sizeText() const
{
    return m_ui->sizeTextButton->text();
}

QString TRVTransportBar::elapsedText() const
{
    return m_ui->elapsedTimeLabel->text();
}

QString TRVTransportBar::remainingText() const
{
    return m_ui->remainingTimeLabel->text();
}

void TRVTransportBar::setPlaying(bool playing)
{
    m_playing = playing;
    // The picture shows what a click would do next, hence pause while playing.
    m_ui->playButton->setImageName(playing ? QStringLiteral("icon_pause_n") : QStringLiteral("icon_play_n"));
}

void TRVTransportBar::setSpeed(double speed)
{
    // One decimal is always shown: 2 becomes "2.0x" and 0.5 becomes "0.5x".
    m_ui->speedTextButton->setText(QString::asprintf("%.1fx", speed));
}

void TRVTransportBar::setSizeText(const QString &text)
{
    m_ui->sizeTextButton->setText(text);
}

// Both times are in milliseconds and no sign is added here: a remaining time meant to read
// "-01:05" has to arrive as -65000.
void TRVTransportBar::setTimes(qint64 elapsed, qint64 remaining)
{
    m_ui->elapsedTimeLabel->setText(TRVPlaybackController::timeText(elapsed));
    m_ui->remainingTimeLabel->setText(TRVPlaybackController::timeText(remaining));
}

// While the user holds the handle the value is dropped, not kept for later, so playback cannot
// pull the handle away; the slider catches up with the first call after the release.
void TRVTransportBar::setPositionValue(int value)
{
    QSlider *slider = m_ui->videoPositionSlider;
    if (slider->isSliderDown())
        return;
    // Unblocked, setValue would emit positionMoved with held false, exactly like a click on the
    // groove. The slider still repaints, as that does not depend on its signals.
    const QSignalBlocker echo(slider);
    slider->setValue(value);
}

void TRVTransportBar::setVolume(int volume)
{
    // Keeps a volume set by the program from going out again as volumeMoved. The slider clamps the
    // value to 0..kMaxVolume, so volume() can differ from what was passed in.
    const QSignalBlocker echo(m_ui->volumeSlider);
    m_ui->volumeSlider->setValue(volume);
}

void TRVTransportBar::setImpactMarks(const QVector<double> &positions)
{
    m_ticks->setPositions(positions);
}

void TRVTransportBar::setClipMarks(double start, double end)
{
    m_ticks->setClipMarks(start, end);
}

void TRVTransportBar::setSwapEnabled(bool enabled)
{
    m_ui->swapButton->setEnabled(enabled);
}
