#include "mainwindow/diagnostics_menu.h"

#include "gui/value_requester.h"
#include "image/paint_hooks.h"
#include "playback/remote_control.h"
#include "projectwindow/window_paint.h"

namespace {

// The prompt's first text.
const char16_t* const kFirstPromptText = u"0";

bool gDeveloperReliefSwitch = false;
cWString gPromptText(kFirstPromptText);

bool QueryReliefSwitch() {
    return gDeveloperReliefSwitch;
}

void ToggleDeveloperReliefSwitch() {
    gDeveloperReliefSwitch = !gDeveloperReliefSwitch;
    SetDabReliefSwitchQuery(QueryReliefSwitch);
}

// Every frame the playback reader fetches carries its position, read count and resync total from now on, drawn at
// the top left of the frame; nothing turns it off again.
void TurnOnPlaybackTrace() {
    cRemoteControl::SetDiagnostics(true);
}

struct cDiagnosticFunction {
    const char16_t* selector;
    void (*run)();
};

const cDiagnosticFunction kFunctions[] = {
    {u"12", AskSubPixelZoomRatio},
    {u"19", ToggleDeveloperReliefSwitch},
    {u"57", TurnOnPlaybackTrace},
};

} // namespace

void OpenDiagnosticsPrompt() {
    cWString text = gPromptText;
    if (RequestString(cWString(u"Magic Number"), &text) != 0)
        return;
    gPromptText = text;
    RunDiagnosticFunction(text);
}

void RunDiagnosticFunction(const cWString& text) {
    for (const cDiagnosticFunction& function : kFunctions) {
        if (text == cWString(function.selector)) {
            function.run();
            return;
        }
    }
}

bool GetDeveloperReliefSwitch() {
    return gDeveloperReliefSwitch;
}

void ResetDiagnostics() {
    gDeveloperReliefSwitch = false;
    SetDabReliefSwitchQuery(nullptr);
    gPromptText = cWString(kFirstPromptText);
    cRemoteControl::SetDiagnostics(false);
}
