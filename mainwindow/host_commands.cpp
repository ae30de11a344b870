#include "mainwindow/host_commands.h"

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"

namespace {

// The pointer position is kept in 16.16 fixed point.
constexpr double kFixedOne = 65536.0;

void CvHostToFront(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    if (cDisplayRecord* display = GetMainDisplay())
        SetMainWindowState(display, 1);
}

void CvHostToBack(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    if (cDisplayRecord* display = GetMainDisplay())
        SetMainWindowState(display, 2);
}

void CvGauge(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, IsProgressWindowEnabled() ? u"On" : u"Off");
    const bool off = arguments.Length() >= 3 && arguments.EqualsNoCase(cWString(u"off"), 3);
    SetProgressWindowEnabled(!off);
}

void CvLockScreen(cCommandContext& /*context*/, const cWString& arguments) {
    // The two characters "\n" in the message stand for a line break.
    cWString message = arguments;
    message.ReplaceAll(u"\\n", 2, u"\n", 1);
    LockScreen(message);
}

void CvUnlockScreen(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    UnlockScreen();
}

void CvLockMouse(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    LockMouse(CommandIntArgs[0]);
}

void CvUnlockMouse(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    UnlockMouse();
}

void CvGetMouse(cCommandContext& context, const cWString& /*arguments*/) {
    const cInputState& state = GetInputState();
    AppendCommandResult(context,
                        cWString::Format(u"%f %f", state.canvasXFixed / kFixedOne, state.canvasYFixed / kFixedOne));
}

void CvGetModifiers(cCommandContext& context, const cWString& /*arguments*/) {
    const int32_t modifiers = GetInputState().lastModifiers;
    AppendCommandResult(context, cWString::Format(u"%d %d %d", (modifiers & kInputShift) != 0 ? 1 : 0,
                                                  (modifiers & kInputControl) != 0 ? 1 : 0,
                                                  (modifiers & kInputAlt) != 0 ? 1 : 0));
}

// Waits for a press or release of a mouse button; key presses, the wheel and pointer motion are passed over.
void CvWaitButton(cCommandContext& context, const cWString& /*arguments*/) {
    const int32_t saved = SetCursorShape(0);
    int32_t button = 0;
    while (button == 0) {
        const int32_t code = WaitInput();
        if (code == 0) // the program is quitting
            break;
        button = code == kPollLeftPressed     ? 1
                 : code == kPollLeftReleased  ? 2
                 : code == kPollRightPressed  ? 3
                 : code == kPollRightReleased ? 4
                                              : 0;
    }
    SetCursorShape(saved);
    const cInputState& state = GetInputState();
    AppendCommandResult(
        context, cWString::Format(u"%d %f %f", button, state.canvasXFixed / kFixedOne, state.canvasYFixed / kFixedOne));
}

void CvInfoBar(cCommandContext& /*context*/, const cWString& arguments) {
    const nBase::nUserInteraction::cMainWindowHooks& hooks = nBase::nUserInteraction::GetMainWindowHooks();
    if (hooks.setInfoBarText != nullptr)
        hooks.setInfoBarText(arguments, cWString(), false);
}

void CvResetDisplay(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    RedrawAllRequesters(false);
}

void CvBeep(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    PlayFeedbackSound(1);
}

// The main loop ends after the work in progress.
void CvQuit(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    SetQuitRequested(1);
}

void CvEcho(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, arguments);
}

// Commands without an effect that older scripts still call.
constexpr const char* kEchoCommands[] = {
    "cv_mouseon",    "cv_mouseoff",   "cv_nop",        "cv_chromakey",  "cv_colorkey",   "cv_lumakey",
    "cv_lutsplinea", "cv_lutsplines", "cv_lutspliner", "cv_lutsplineg", "cv_lutsplineb", "cv_lutsplinel",
    "cv_lutspline",  "cv_lutseta",    "cv_lutsetr",    "cv_lutsetg",    "cv_lutsetb",    "cv_lutsets",
    "cv_lutsetl",    "cv_luta",       "cv_lutr",       "cv_lutg",       "cv_lutb",       "cv_luts",
    "cv_lutl",       "cv_lut",        "cv_setlut",     "cv_setluta",    "cv_setlutr",    "cv_setlutg",
    "cv_setlutb",    "cv_setluts",    "cv_setlutl",
};

} // namespace

void InstallHostCommands() {
    for (const char* name : {"cv_corvana2front", "cv_ulmo2front", "cv_host2front"}) {
        SetCommandHandler(name, CvHostToFront);
    }
    for (const char* name : {"cv_corvana2back", "cv_ulmo2back", "cv_host2back"}) {
        SetCommandHandler(name, CvHostToBack);
    }
    SetCommandHandler("cv_gauge", CvGauge);
    SetCommandHandler("cv_lockscreen", CvLockScreen);
    SetCommandHandler("cv_lockdisplay", CvLockScreen);
    SetCommandHandler("cv_unlockscreen", CvUnlockScreen);
    SetCommandHandler("cv_unlockdisplay", CvUnlockScreen);
    SetCommandHandler("cv_lockmouse", CvLockMouse);
    SetCommandHandler("cv_unlockmouse", CvUnlockMouse);
    SetCommandHandler("cv_getmouse", CvGetMouse);
    SetCommandHandler("cv_getmodifiers", CvGetModifiers);
    SetCommandHandler("cv_waitbutton", CvWaitButton);
    SetCommandHandler("cv_infobar", CvInfoBar);
    SetCommandHandler("cv_resetdisplay", CvResetDisplay);
    SetCommandHandler("cv_beep", CvBeep);
    SetCommandHandler("cv_quit", CvQuit);
    for (const char* name : kEchoCommands) {
        SetCommandHandler(name, CvEcho);
    }
}
