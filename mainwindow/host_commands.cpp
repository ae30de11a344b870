/*
 * Implements the script commands that act on the program's own window and interface: window order,
 * locks, pointer and modifier queries, waiting for a button, showing and hiding windows, and
 * quitting. InstallHostCommands binds the handlers to their command names, some of them under
 * several names. A handler gets the text after the command, reads numbers from it through
 * ParseCommandNumbers into the shared CommandIntArgs and CommandRealArgs, and answers through
 * AppendCommandResult. CvMenuShow is the largest: it picks an action by keyword and passes display
 * changes on to project windows through SendWindowRequest.
 */
#include "mainwindow/host_commands.h"

#include "document/clip_views.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/navigator.h"
#include "projectwindow/project_window.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"
#include "shell/unattended_run.h"

namespace {

// The pointer position is kept in 16.16 fixed point.
constexpr double kFixedOne = 65536.0;

void CvHostToFront(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    // Without a main display there is no window to act on and the command does nothing.
    if (cDisplayRecord* display = GetMainDisplay())
        SetMainWindowState(display, 1);
}

void CvHostToBack(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    if (cDisplayRecord* display = GetMainDisplay())
        SetMainWindowState(display, 2);
}

// Answers with the state before the change, so a script can keep it and restore it later. Only the
// first three letters are compared, in any case: "OFF" turns the window off, while "on", an empty
// text or any other word turns it on.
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
    // The parsed number lands in an array shared by the commands, so it has to be read before
    // anything else parses numbers.
    ParseCommandNumbers(arguments, 1);
    LockMouse(CommandIntArgs[0]);
}

void CvUnlockMouse(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    UnlockMouse();
}

void CvLockUser(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    LockUser();
}

void CvUnlockUser(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    UnlockUser();
}

void CvGetMouse(cCommandContext& context, const cWString& /*arguments*/) {
    // Dividing by 65536 gives canvas units with their fraction: a stored 98304 is answered as
    // 1.500000.
    const cInputState& state = GetInputState();
    AppendCommandResult(context,
                        cWString::Format(u"%f %f", state.canvasXFixed / kFixedOne, state.canvasYFixed / kFixedOne));
}

void CvGetModifiers(cCommandContext& context, const cWString& /*arguments*/) {
    // Three flags in the fixed order shift, control, alt, each 1 or 0, so shift and alt held
    // together give "1 0 1".
    const int32_t modifiers = GetInputState().lastModifiers;
    AppendCommandResult(context, cWString::Format(u"%d %d %d", (modifiers & kInputShift) != 0 ? 1 : 0,
                                                  (modifiers & kInputControl) != 0 ? 1 : 0,
                                                  (modifiers & kInputAlt) != 0 ? 1 : 0));
}

// Waits for a press or release of a mouse button; key presses, the wheel and pointer motion are passed over. A run
// that nobody watches answers at once as a quit would (no button), and the script goes on.
void CvWaitButton(cCommandContext& context, const cWString& /*arguments*/) {
    // The earlier cursor shape is kept and put back after the loop, which every way out passes
    // through, a quit and an unattended run included.
    const int32_t saved = SetCursorShape(0);
    int32_t button = 0;
    while (button == 0 && !IsUnattendedRun()) {
        const int32_t code = WaitInput();
        // Leaving here keeps button at 0, which tells the script that no button was used.
        if (code == 0) // the program is quitting
            break;
        // Any other input code maps to 0 and so keeps the loop waiting.
        button = code == kPollLeftPressed     ? 1
                 : code == kPollLeftReleased  ? 2
                 : code == kPollRightPressed  ? 3
                 : code == kPollRightReleased ? 4
                                              : 0;
    }
    SetCursorShape(saved);
    // Read after the wait, so the answer holds the pointer's position once the button came, not
    // where it was when the command started.
    const cInputState& state = GetInputState();
    AppendCommandResult(
        context, cWString::Format(u"%d %f %f", button, state.canvasXFixed / kFixedOne, state.canvasYFixed / kFixedOne));
}

void CvInfoBar(cCommandContext& /*context*/, const cWString& arguments) {
    // The text goes through a hook of the main window; while none is set the command has no
    // effect.
    const nBase::nUserInteraction::cMainWindowHooks& hooks = nBase::nUserInteraction::GetMainWindowHooks();
    if (hooks.setInfoBarText != nullptr)
        hooks.setInfoBarText(arguments, cWString(), false);
}

void CvResetDisplay(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    RedrawAllRequesters(false);
}

// Hides the interface: the canvas docked first, then every window of level 0 or below not kept on hide-all.
void CvMenuHide(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    // The call toggles, so without this test a canvas that is already docked would be undocked.
    if (!IsViewDocked())
        ToggleCanvasDocking();
    HideRequestersUpTo(0);
}

// The codes of the requests that project windows are sent.
constexpr uint32_t kToFrontRequest = 0x100;
constexpr uint32_t kToBackRequest = 0x200;
constexpr uint32_t kViewSettingsRequest = 0x1000000;

// A test of the beginning only, ignoring case: "frontmost" also counts as "Front". The length is
// compared first, so a text shorter than the keyword never matches. A new keyword that begins with
// an existing one must be tested before it.
bool BeginsWith(const cWString& text, const char16_t* keyword, int32_t count) {
    return text.Length() >= count && text.EqualsNoCase(cWString(keyword), count);
}

// Sends a request to the current project window, or without one to every project window of the current clip; not
// only current: to every project window of the current clip that asks for such requests.
void SendWindowRequest(bool currentOnly, uint32_t code, intptr_t data) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    if (currentOnly) {
        // A window counts as current only when it is the active one and also shows the current
        // clip. The return after the match makes the loop below a fallback, reached when no window
        // fits, for example when the active window belongs to another clip.
        const cAIRequester* active = GetActiveZoomWindow();
        for (int32_t i = 0; active != nullptr && i < CountProjectWindows(); ++i) {
            cProjectWindow* window = GetProjectWindowAt(i);
            if (window->mRequester == active && window->mClip == clip) {
                window->Notify(code, data);
                return;
            }
        }
        for (int32_t i = 0; i < CountProjectWindows(); ++i) {
            cProjectWindow* window = GetProjectWindowAt(i);
            if (window->mClip == clip)
                window->Notify(code, data);
        }
        return;
    }
    NotifyViews(clip, code, data);
}

// The data is the address of the caller's local record, which is gone once the command ends. A
// receiver must copy what it wants to keep and must not store the pointer.
void SendViewSettings(bool currentOnly, const cViewSettingsRecord& record) {
    SendWindowRequest(currentOnly, kViewSettingsRequest, reinterpret_cast<intptr_t>(&record));
}

// Shows the interface again, or asks the project windows for a change of their display or opens a panel.
void CvMenuShow(cCommandContext& /*context*/, const cWString& arguments) {
    // Works on a copy, since an optional leading "Current" is cut off before the keyword is looked
    // up. That prefix matters only for the requests to project windows; opening a panel and
    // showing everything ignore it.
    cWString text = arguments;
    text.TrimLeft();
    const bool currentOnly = BeginsWith(text, u"Current", 7);
    if (currentOnly) {
        text.Remove(0, 7);
        text.TrimLeft();
    }
    // The flag fields say which part of the record a request is about. ShowUI and HideUI both set
    // hideFlag and differ only in hide.
    cViewSettingsRecord record;
    if (BeginsWith(text, u"ShowUI", 6)) {
        record.hideFlag = 1;
        SendViewSettings(currentOnly, record);
    } else if (BeginsWith(text, u"HideUI", 6)) {
        record.hideFlag = 1;
        record.hide = 1;
        SendViewSettings(currentOnly, record);
    } else if (BeginsWith(text, u"ResizeUI", 8)) {
        // Parsing starts behind the eight letters of the keyword. "ResizeUI 10 20 640 480" gives x
        // 10, y 20, width 640 and height 480; a width or height of 0 ends the command without a
        // request.
        ParseCommandNumbers(cWString(text.Text() + 8), 4);
        if (CommandIntArgs[2] == 0 || CommandIntArgs[3] == 0)
            return;
        record.geometryFlag = 1;
        record.x = CommandIntArgs[0];
        record.y = CommandIntArgs[1];
        record.width = CommandIntArgs[2];
        record.height = CommandIntArgs[3];
        SendViewSettings(currentOnly, record);
    } else if (BeginsWith(text, u"CenterDisplay", 10)) {
        record.reset = 1;
        SendViewSettings(currentOnly, record);
    } else if (BeginsWith(text, u"FitDisplay", 10)) {
        record.fit = 1;
        SendViewSettings(currentOnly, record);
    } else if (BeginsWith(text, u"Front", 5)) {
        SendWindowRequest(currentOnly, kToFrontRequest, 0);
    } else if (BeginsWith(text, u"Back", 4)) {
        SendWindowRequest(currentOnly, kToBackRequest, 0);
    } else if (BeginsWith(text, u"XSheet", 6)) {
        RunActionList("OpenXSheetPanel");
    } else if (BeginsWith(text, u"Clip", 4)) {
        RunActionList("OpenTimeLinePanel");
    } else if (BeginsWith(text, u"Notes", 4)) {
        RunActionList("TLNotesOpen");
    } else if (BeginsWith(text, u"Project", 7)) {
        RunActionList("OpenProjectPanel");
    } else if (BeginsWith(text, u"AspectRatio", 11)) {
        // Skips to the first blank, so letters attached to the keyword are not parsed as part of
        // the number. For "AspectRatio 1" i stops at 11 and " 1" is parsed; without a blank i
        // reaches the end and an empty text is parsed.
        int32_t i = 0;
        while (i < text.Length() && text[i] != u' ' && text[i] != u'\t')
            ++i;
        ParseCommandNumbers(cWString(text.Text() + i), 1);
        record.aspectFlag = 1;
        // The real value is tested, so a fraction such as 0.5 also switches the aspect on.
        record.aspect = CommandRealArgs[0] != 0 ? 1 : 0;
        SendViewSettings(currentOnly, record);
    } else {
        // Reached for an empty text, for "Current" alone and for any unknown word, so a misspelt
        // keyword shows all the windows again.
        ShowAllRequesters();
    }
}

void CvBeep(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    PlayFeedbackSound(1);
}

// The main loop ends after the work in progress.
void CvQuit(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    SetQuitRequested(1);
}

// Hands the arguments back unchanged, so a script that reads the result of one of the commands
// listed below still gets a text.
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

// Ties each command name to its handler. Names that share a handler behave exactly alike, so a
// change in a handler such as CvLockScreen reaches both cv_lockscreen and cv_lockdisplay.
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
    SetCommandHandler("cv_lockuser", CvLockUser);
    SetCommandHandler("cv_unlockuser", CvUnlockUser);
    SetCommandHandler("cv_getmouse", CvGetMouse);
    SetCommandHandler("cv_getmodifiers", CvGetModifiers);
    SetCommandHandler("cv_waitbutton", CvWaitButton);
    SetCommandHandler("cv_infobar", CvInfoBar);
    SetCommandHandler("cv_resetdisplay", CvResetDisplay);
    SetCommandHandler("cv_menuhide", CvMenuHide);
    SetCommandHandler("cv_menushow", CvMenuShow);
    SetCommandHandler("cv_beep", CvBeep);
    SetCommandHandler("cv_quit", CvQuit);
    // None of these names has a handler of its own above. A command that gains a real effect has
    // to leave the list, or two handlers would be set for one name.
    for (const char* name : kEchoCommands) {
        SetCommandHandler(name, CvEcho);
    }
}
