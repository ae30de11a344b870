#include "mainwindow/diagnostics_menu.h"

#include "document/custom_brush.h"
#include "foundation/user_interaction.h"
#include "gui/value_requester.h"
#include "image/paint_hooks.h"
#include "mainwindow/developer_test_suite.h"
#include "mainwindow/image_c_source.h"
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

// The custom brush's current image as C source, after two confirmations; the questions choose the mode and packing.
void ExportCustomBrushAsCSource() {
    if (!nBase::nUserInteraction::AskYesNoDefault(cWString(u"Really ?")) ||
        !nBase::nUserInteraction::AskYesNoDefault(cWString(u"Sure ?")))
        return;
    cCustomBrushImage* brush = GetContextCustomBrush();
    if (brush == nullptr) {
        nBase::nUserInteraction::WarningDefaultButton(cWString(u"Unlucky !"));
        return;
    }
    const cRGBABlock* image = GetCustomBrushFrame(brush, -1);
    if (image == nullptr)
        return;
    if (!nBase::nUserInteraction::AskYesNo(cWString(u"mode"), cWString(u" 8 "), cWString(u" 32 "))) {
        const bool packing = nBase::nUserInteraction::AskYesNoDefault(cWString(u"RLE"));
        ExportImageAsCSource(image, 32, packing);
    } else if (!nBase::nUserInteraction::AskYesNo(cWString(u"mode"), cWString(u" couleur "), cWString(u" BW "))) {
        ExportImageAsCSource(image, 8, false);
    } else if (nBase::nUserInteraction::AskYesNoDefault(cWString(u"Alpha"))) {
        ExportImageAsCSource(image, 512, false);
    } else {
        const bool packing = nBase::nUserInteraction::AskYesNoDefault(cWString(u"RLE"));
        ExportImageAsCSource(image, 256, packing);
    }
}

struct cDiagnosticFunction {
    const char16_t* selector;
    void (*run)();
};

const cDiagnosticFunction kFunctions[] = {
    {u"3", ExportCustomBrushAsCSource},
    {u"12", AskSubPixelZoomRatio},
    {u"19", ToggleDeveloperReliefSwitch},
    {u"38", OpenTestSuiteLauncher},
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
