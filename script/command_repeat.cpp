#include "script/command_repeat.h"

#include <memory>

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "platform/wide_text.h"
#include "script/command_shared.h"
#include "script/script_files.h"
#include "script/undo_commands.h"
#include "shell/desktop_services.h"
#include "shell/program_entry.h"

namespace {

cCommandRepeatSeams gRepeatSeams;

// Scoped runs in progress (a scoped text may hold another scoped cv_cmd), and whether the user asked to stop: a stop
// asked for in any of them ends every one around it too, not only the innermost loop.
int32_t gScopedRuns = 0;
bool gStopRequested = false;

struct cScopedRunGuard {
    cScopedRunGuard() {
        if (gScopedRuns++ == 0)
            gStopRequested = false;
    }
    ~cScopedRunGuard() { --gScopedRuns; }
    cScopedRunGuard(const cScopedRunGuard&) = delete;
    cScopedRunGuard& operator=(const cScopedRunGuard&) = delete;
};

struct cScopeWord {
    const char16_t* word;
    int32_t length; // the leading characters compared
    eCommandScope scope;
};

// "LayerHeads" comes before "Layer" so that it is not taken for it.
constexpr cScopeWord kScopeWords[] = {
    {u"Heads", 5, kCommandScopeHeads},           {u"Exposures", 5, kCommandScopeExposures},
    {u"LayerHeads", 8, kCommandScopeLayerHeads}, {u"Image", 5, kCommandScopeImage},
    {u"Selection", 5, kCommandScopeSelection},   {u"Layer", 5, kCommandScopeLayer},
};

void ClearSelection() {
    if (gRepeatSeams.clearSelection)
        gRepeatSeams.clearSelection();
}

// The frames of the image selection, lowest first; the current frame for both without one.
void GetSelectionRange(const cMultiProject* clip, int32_t& first, int32_t& last) {
    int32_t a = clip->mCurrentFrame;
    int32_t b = a;
    if (gRepeatSeams.getImageSelection && gRepeatSeams.getImageSelection(a, b)) {
        first = a < b ? a : b;
        last = a < b ? b : a;
    } else {
        first = last = clip->mCurrentFrame;
    }
}

// The clip and layer a run started on, found again by their ids: a command may close or delete either.
struct cRunTarget {
    uint32_t clipId;
    int32_t layerId;

    cMultiProject* Clip() const {
        cMultiProject* clip = GetCurrentProject();
        return clip && clip->mId == clipId ? clip : nullptr;
    }
    cLayer* CurrentLayer() const {
        cMultiProject* clip = Clip();
        return clip && clip->mCurrentLayer && clip->mCurrentLayer->mId == layerId ? clip->mCurrentLayer : nullptr;
    }
};

void RunOnCurrentFrame(cMultiProject* clip, const cWString& text) {
    ClearSelection();
    SelectFrame(clip->mCurrentFrame);
    RunCommandToString(text);
}

void RunOverFrames(eCommandScope scope, const cWString& text) {
    cMultiProject* clip = GetCurrentProject();
    if (!clip || !clip->mCurrentLayer)
        return;
    if (scope == kCommandScopeImage) {
        RunOnCurrentFrame(clip, text);
        return;
    }
    cLayer* layer = clip->mCurrentLayer;
    const int32_t noted = clip->mCurrentFrame;
    if (!clip->IsCurrentLayerUnlocked())
        return;

    int32_t first = noted;
    int32_t last = noted;
    switch (scope) {
    case kCommandScopeHeads:
        GetSelectionRange(clip, first, last);
        while (layer->IsExposure(first))
            --first;
        break;
    case kCommandScopeExposures:
    case kCommandScopeSelection:
        GetSelectionRange(clip, first, last);
        break;
    default: // the layer's frames
        first = layer->mFirstFrame;
        last = layer->mLastFrame;
        break;
    }
    if (layer->mType == cLayer::kTypeImage)
        first = last = noted;

    const bool headsOnly = scope == kCommandScopeHeads || scope == kCommandScopeLayerHeads;
    const bool holdsOnly = scope == kCommandScopeExposures;
    const bool checkEditable = scope != kCommandScopeLayerHeads;
    const cRunTarget target{clip->mId, layer->mId};
    const cScopedRunGuard running;

    ClearSelection();
    nBase::nUserInteraction::cProgressBarInterface* gauge = nullptr;
    nBase::nUserInteraction::CreateProgressBar(gauge);
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gaugeOwner(gauge);
    if (gauge) {
        gauge->SetTitle(cWString(u"Script"));
        gauge->SetTotal(last - first + 1);
        if (last - first > 2)
            gauge->Show();
    }
    const int32_t grouped = BeginUndoGroup();
    const bool savedAutoBreak = layer->IsAutoBreakInstance();
    if (holdsOnly)
        layer->SetAutoBreakInstance(true);

    for (int32_t i = 0; i <= last - first && !gStopRequested; ++i) {
        const int32_t frame = holdsOnly ? last - i : first + i;
        cLayer* current = target.CurrentLayer();
        if (!current)
            break; // the command text closed the clip or changed the layer: the run ends
        if (current->IsOutside(frame))
            continue;
        if (headsOnly && current->IsExposure(frame))
            continue;
        if (holdsOnly && !current->IsExposure(frame))
            continue;
        SelectFrame(frame);
        cMultiProject* now = target.Clip();
        if (!now)
            break;
        if (!checkEditable || now->IsCurrentImageEditable())
            RunCommandToString(text);
        // The gauge reports its stop button and Escape while its window is open; Escape is also read here so that a
        // run too short to open the window can be stopped as well.
        if ((gauge && gauge->SetPosition(i)) || IsUserBreak())
            gStopRequested = true;
    }

    if (holdsOnly) {
        if (cMultiProject* now = target.Clip()) {
            if (cLayer* same = cMultiProject::FindLayerById(now, target.layerId))
                same->SetAutoBreakInstance(savedAutoBreak);
        }
    }
    if (target.CurrentLayer())
        SelectFrame(noted);
    if (grouped)
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(kTextScriptUndoGroup));
    if (gauge)
        gauge->Hide();
    RefreshLayerPanel(true);
    RefreshCurrentImage(true);
}

} // namespace

eCommandScope ParseCommandScope(const cWString& text, cWString& rest) {
    for (const cScopeWord& entry : kScopeWords) {
        if (nWideText::CompareNoCase(text.Text(), entry.word, size_t(entry.length)) == 0) {
            rest = text;
            rest.TakeUntilSpace();
            rest.TrimLeft();
            return entry.scope;
        }
    }
    rest = text;
    return kCommandScopeNone;
}

void CvCmd(cCommandContext& context, const cWString& arguments) {
    if (GetCommandRunDepth() >= kCommandNestingLimit) {
        AppendCommandError(context, -1);
        return;
    }
    cWString text;
    const eCommandScope scope = ParseCommandScope(arguments, text);
    if (scope == kCommandScopeNone) {
        AppendCommandResult(context, RunCommandToString(arguments));
        return;
    }
    RunOverFrames(scope, text);
    AppendCommandResult(context, u"");
}

void CvRunScript(cCommandContext& /*context*/, const cWString& arguments) {
    // A second instance hands its "script=" name over quoted and escaped; the quotes are taken off here.
    cWString name = arguments;
    if (!arguments.IsEmpty() && arguments[0] == u'"')
        ExtractEscapedWord(arguments, name);
    RunScriptFile(MakeScriptFilePath(name));
}

void CvSelectShapeTool(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    StopScriptCallbackTool();
}

void SetCommandRepeatSeams(const cCommandRepeatSeams& seams) {
    gRepeatSeams = seams;
}
