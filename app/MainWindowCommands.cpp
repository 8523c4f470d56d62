/*
 * Turns the window's commands into plain data for the command table: each row ties a key, a menu
 * entry or a set of controls to a closure that calls back into the application object. The
 * closures look up the playback, drive and inset parts when they run, not when the table is built,
 * because those parts are released before the application object itself goes. The focus test is
 * the other half of the key handling: the application object hands it to the command table as a
 * callback, together with the map's current web view.
 */
#include "MainWindowCommands.h"

#include "TRVAppDelegate.h"
#include "TRVDriveController.h"
#include "TRVEvidenceFlows.h"
#include "TRVFrameCapture.h"
#include "TRVInsetPlayback.h"
#include "TRVPlaybackController.h"
#include "TRVTransportBar.h"
#include "ui_TRVAppDelegate.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

// The answer depends on the focus at the moment of the call, so it has to be asked anew for each
// key and not stored. The map may be null, as its web view is not created until the map is first
// shown; then text entry alone can claim the key.
bool focusTakesKey(const QWidget *map)
{
    // Null when no widget of this application has the keyboard focus; nothing competes for the key
    // then.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
        || qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus))
        return true;
    // A combo box takes typed text only when it is editable. One with a fixed list falls through
    // to the map test, so it does not hold back the window's keys.
    if (const auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->isEditable())
        return true;
    // isAncestorOf() is false for the widget itself, so the map is compared separately. The
    // descendant test matters because a web view usually passes the focus to an inner child
    // widget, which would not equal the map pointer.
    return map && (focus == map || map->isAncestorOf(focus));
}

// Every command of the window, one row each: menu entry, keys, tooltip and the controls that run
// it. A new command is a new row here.
QVector<TRVCommandTable::Row> mainWindowCommands(TRVAppDelegate &app, const Ui::TRVAppDelegate &ui)
{
    using F = TRVCommandTable::Flag;
    using C = TRVTransportBar::Control;
    // Resolves a transport control to its widget while the rows are being built. The reference to
    // ui is used during this call and is not kept by the rows, but the control widgets themselves
    // must exist already.
    const auto transport = [&ui](C control) { return ui.mediaControlBox->control(control); };
    // Null once the players have been released.
    const auto playback = [&app](void (TRVPlaybackController::*slot)()) {
        // Two stages: the outer lambda runs once per row and receives the slot, the returned one
        // runs each time the command is triggered. It copies the slot pointer but holds app by
        // reference, so the application object must outlive the table. Fetching the controller on
        // each run makes a late key press do nothing instead of using a deleted player.
        return [&app, slot] {
            if (TRVPlaybackController *controller = app.playback())
                (controller->*slot)();
        };
    };
    // The direction is fixed per row: nextImpact passes 1 and previousImpact passes -1. The drive
    // is fetched on each run for the same reason as the controller above.
    const auto impact = [&app](int direction) {
        return [&app, direction] {
            if (TRVDriveController *drive = app.drive())
                drive->jumpToImpact(direction);
        };
    };
    // Not every platform defines a standard Quit key; Windows, for one, has none. The sequence is
    // then empty and Ctrl+Q is used, so the command has a shortcut everywhere. On macOS, Qt::CTRL
    // stands for the Command key.
    const QKeySequence quitKeys = QKeySequence(QKeySequence::Quit).isEmpty()
        ? QKeySequence(Qt::CTRL | Qt::Key_Q)
        : QKeySequence(QKeySequence::Quit);
    const TRVCommandTable::Flags menu = F::InMenu;
    const TRVCommandTable::Flags key = F::YieldsToFocus;
    // The fields are positional: name, menu text, keys, tooltip, flags, what to run, controls, and
    // optionally a ready-made action. The capture and print rows leave the closure empty and pass
    // the action instead. That action is fetched right here, so frameCapture() must already return
    // an object; this is why the application object creates playback before it builds the menu. An
    // unused field in the middle still needs its nullptr or {} to keep the later ones in place.
    return {
        // The main menu, in its order.
        { "openFolder", "menu.open_folder", QKeySequence::Open, "main.tooltip.open_folder", menu,
            [&app] { app.openMediaDirectoryDialog(); }, { ui.openFolderButton } },
        { "settings", "menu.settings", QKeySequence(Qt::CTRL | Qt::Key_Comma), "main.tooltip.settings", menu,
            [&app] { app.showSettingPanel(); }, { ui.settingButton } },
        { "openSettingsFile", "menu.open_settings_file", {}, nullptr, menu,
            [&app] { app.openSettingFileDialog(); } },
        { "clock", "menu.clock", QKeySequence(Qt::CTRL | Qt::Key_T), "main.tooltip.time_setup", menu,
            [&app] { app.showTimeSetupPanel(); }, { ui.clockButton } },
        { "driveRecords", "menu.drive_records", {}, nullptr, menu, [&app] { app.showDriveRecordsPanel(); } },
        { "exportTrack", "menu.export_track", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), nullptr, menu,
            [&app] { app.exportTrackDialog(); } },
        { "markClipStart", "menu.clip_start", QKeySequence(Qt::Key_I), nullptr,
            menu | key | F::SeparatorBefore, [&app] { app.evidence()->markClipStart(); } },
        { "markClipEnd", "menu.clip_end", QKeySequence(Qt::Key_O), nullptr, menu | key,
            [&app] { app.evidence()->markClipEnd(); } },
        { "clearClipMarks", "menu.clip_clear", {}, nullptr, menu,
            [&app] { app.evidence()->clearClipMarks(); } },
        { "exportClip", "menu.export_clip", QKeySequence(Qt::CTRL | Qt::Key_E), nullptr, menu,
            [&app] { app.evidence()->exportClip(); } },
        { "clipAroundImpact", "menu.clip_around_impact", QKeySequence(Qt::CTRL | Qt::Key_I), nullptr, menu,
            [&app] { app.evidence()->exportClipAroundImpact(); } },
        { "exportVideo", "menu.export_video", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), nullptr, menu,
            [&app] { app.evidence()->exportVideo(); } },
        { "backUpCard", "archive.back_up_card", QKeySequence(Qt::CTRL | Qt::Key_B), nullptr,
            menu | F::SeparatorBefore, [&app] { app.backUpCard(); } },
        { "openLibrary", "archive.open_library", QKeySequence(Qt::CTRL | Qt::Key_L), nullptr, menu,
            [&app] { app.openLibrary(); } },
        { "capture", nullptr, {}, "main.tooltip.capture", menu | F::SeparatorBefore, {},
            { transport(C::Capture) }, app.frameCapture()->captureAction() },
        { "captureBoth", nullptr, {}, nullptr, menu, {}, {}, app.frameCapture()->captureBothAction() },
        { "print", nullptr, {}, "main.tooltip.print", menu, {}, { transport(C::Print) },
            app.frameCapture()->printAction() },
        { "quit", "menu.quit", quitKeys, nullptr, menu | F::SeparatorBefore, [&app] { app.closeWindow(); } },
        { "close", nullptr, {}, "main.tooltip.close", {}, [&app] { app.closeWindow(); }, { ui.closeButton } },

        // The keys users of video players expect, window-wide, and the transport buttons.
        { "play", nullptr, QKeySequence(Qt::Key_Space), "main.tooltip.play", key,
            playback(&TRVPlaybackController::clickPlayButton), { transport(C::Play) } },
        { "jumpForward", nullptr, QKeySequence(Qt::Key_Right), "main.tooltip.forward", key,
            playback(&TRVPlaybackController::jumpForward), { transport(C::JumpForward) } },
        { "jumpBackward", nullptr, QKeySequence(Qt::Key_Left), "main.tooltip.backward", key,
            playback(&TRVPlaybackController::jumpBackward), { transport(C::JumpBackward) } },
        { "volumeUp", nullptr, QKeySequence(Qt::Key_Up), "main.tooltip.volume_up", key,
            playback(&TRVPlaybackController::volumeUp), { transport(C::VolumeUp) } },
        { "volumeDown", nullptr, QKeySequence(Qt::Key_Down), "main.tooltip.volume_down", key,
            playback(&TRVPlaybackController::volumeDown), { transport(C::VolumeDown) } },
        { "increaseSpeed", nullptr, QKeySequence(Qt::Key_BracketRight), "main.tooltip.speed_up", {},
            playback(&TRVPlaybackController::increaseSpeed), { transport(C::IncreaseSpeed) } },
        { "decreaseSpeed", nullptr, QKeySequence(Qt::Key_BracketLeft), "main.tooltip.speed_down", {},
            playback(&TRVPlaybackController::decreaseSpeed), { transport(C::DecreaseSpeed) } },
        { "sizeUp", nullptr, {}, "main.tooltip.size_up", {}, playback(&TRVPlaybackController::sizeUp),
            { transport(C::SizeUp) } },
        { "sizeDown", nullptr, {}, "main.tooltip.size_down", {}, playback(&TRVPlaybackController::sizeDown),
            { transport(C::SizeDown) } },
        { "playNext", nullptr, QKeySequence(Qt::Key_PageDown), nullptr, {},
            [&app] {
                // Written out because playback() accepts only void member functions without
                // parameters; the null check is the same, so the key does nothing after the
                // players are gone.
                if (TRVPlaybackController *controller = app.playback())
                    controller->playNext();
            } },
        { "playPrevious", nullptr, QKeySequence(Qt::Key_PageUp), nullptr, {},
            [&app] {
                if (TRVPlaybackController *controller = app.playback())
                    controller->playPrevious();
            } },
        { "stepFrame", nullptr, QKeySequence(Qt::Key_Period), nullptr, {},
            playback(&TRVPlaybackController::stepFrame) },
        { "swap", nullptr, QKeySequence(Qt::Key_S), "main.tooltip.swap", key,
            playback(&TRVPlaybackController::swapPlayer), { transport(C::Swap) } },
        { "nextImpact", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Right), nullptr, key, impact(1) },
        { "previousImpact", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Left), nullptr, key, impact(-1) },
        { "inset", nullptr, QKeySequence(Qt::Key_V), nullptr, key,
            [&app] {
                // The inset belongs to the same group of parts as the players and is released with
                // them, so it gets the same check at the time of the key press.
                if (TRVInsetPlayback *inset = app.insetPlayback())
                    inset->toggleEnabled();
            } },
        { "fullScreen", nullptr, QKeySequence(Qt::Key_F), "main.tooltip.fullscreen", {},
            [&app] { app.toggleFullScreen(); }, { transport(C::FullScreen) } },

        // Tooltips of the controls that are no commands.
        { nullptr, nullptr, {}, "main.tooltip.speed", {}, {}, { transport(C::Speed) } },
        { nullptr, nullptr, {}, "main.tooltip.size", {}, {}, { transport(C::Size) } },
        { nullptr, nullptr, {}, "main.tooltip.volume", {}, {}, { transport(C::Volume) } },
        { nullptr, nullptr, {}, "main.tooltip.position", {}, {},
            { transport(C::Position), ui.videoPositionSliderForFullScreen } },
        { nullptr, nullptr, {}, "main.tooltip.list", {}, {}, { ui.recordButtonImageView } },
        { nullptr, nullptr, {}, "main.tooltip.map", {}, {}, { ui.informationButtonImageView } },
        { nullptr, nullptr, {}, "menu.title", {}, {}, { ui.menuButton } },
    };
}
