#include "effects/stack_panel/stack_gui.h"

#include <memory>
#include <new>
#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/clip_frame_rate.h"
#include "document/document.h"
#include "document/frame_commands.h"
#include "document/image_change.h"
#include "document/image_operation.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/bins/bin.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/active_anim_panel.h"
#include "effects/keys/key_list.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextStackName = 25775;
constexpr uint32_t kTextApplyUndo = 25780;
constexpr uint32_t kTextNoFilter = 25761;
constexpr uint32_t kTextNoActiveFilter = 25762;
constexpr uint32_t kTextStackPresetName = 25790;
constexpr uint32_t kTextGaugeGroup = 25980;
constexpr uint32_t kTextGaugeAllLayers = 25981;
constexpr uint32_t kTextFilterPresetName = 25791;
const char16_t* const kStackSection = u"Stack";

cStackGUI* gPanel = nullptr;
const cStackPanelView* gView = nullptr;

// Tells the window that the stack's filters are about to be deleted or replaced.
void NotifyStackReplacing() {
    // The canvas manipulators refer to the filters.
    PreviewTool().DropContexts();
    if (gView != nullptr && gView->stackReplacing != nullptr)
        gView->stackReplacing();
}

// Tells the window that the stack's filters or values changed.
void NotifyStackChanged() {
    if (gView != nullptr && gView->stackChanged != nullptr)
        gView->stackChanged();
}

// The key list the timeline shows while the panel is open: that of the first filter with one, else the stack's own.
// The hooks keep every filter of the stack on the time the key lane moves to.
void InstallActiveKeys(cFilterStack* stack) {
    cKeyList* keys = stack->Keys();
    for (int32_t i = 0; i < stack->FilterCount(); ++i) {
        if (cKeyList* filterKeys = stack->FilterAt(i)->KeyList()) {
            keys = filterKeys;
            break;
        }
    }
    nKeyAnim::SetActiveAnimPanelWithHooks(
        keys, [stack](double time) { stack->TimeChangedAll(time); }, [stack](double time) { stack->SetTimeAll(time); },
        [stack](double time) { return stack->MapTime(time); }, [stack] { stack->RefreshTimes(); });
}

// Whether any track of the list holds a key.
bool HasKeys(const cKeyList* keys) {
    for (const cKeyTrack* track = keys != nullptr ? keys->firstTrack : nullptr; track != nullptr; track = track->next)
        if (track->firstKey != nullptr)
            return true;
    return false;
}

// Renders the stack into the current image (from a copy of it) and marks the image changed; the runner records the
// change. False when the stack refused to render: the run stops there.
bool ApplyImage(cFilterStack& stack, cMultiProject& clip, int32_t first, int32_t last, int32_t frame) {
    cRGBABlock* image = GetCurrentImage();
    if (image == nullptr || !image->HasPixels())
        return true;
    // The filters read the image as it was from the stored copy of the current image, brought up to it (as the
    // stencil and the stroke options restore from it afterwards), rather than from a clone of their own.
    cRGBABlock* source = GetSavedCurrentImage();
    std::unique_ptr<cRGBABlock> clone;
    if (source != nullptr && source->HasPixels() && source->Width() == image->Width() &&
        source->Height() == image->Height()) {
        cRGBABlock::CopyIfSameSize(image, source);
    } else {
        clone.reset(cRGBABlock::Clone(image));
        source = clone.get();
    }
    if (source == nullptr || !source->HasPixels())
        return false;
    cFilterRenderContext context(image->Width(), image->Height(), GetClipFrameRate(&clip), clip.mPixelAspect,
                                 clip.mFieldOrder, first, last, frame, 1.0, false);
    stack.BeginBusy();
    const int32_t result = stack.RenderImage(source, image, context);
    stack.EndBusy();
    if (result == kStackResultNoFilter || result == kStackResultNoActive) {
        nBase::nUserInteraction::WarningDefaultButton(
            GetLocalizedText(result == kStackResultNoFilter ? kTextNoFilter : kTextNoActiveFilter));
    }
    if (result != 0)
        return false;
    MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    return true;
}

// The runner's operation of an apply: the stack rendered into each image of the layer's range. The filters' values
// are kept from the run's first image and given back after the run, however it ended.
struct cApplyRun {
    cFilterStack* stack;
    cMultiProject* clip;
    bool firstImage = true;
    bool snapshot = false;
    int32_t first = 0;
    int32_t last = 0;
};

bool ProcessApply(cImageOperation* op, int32_t /*index*/, int32_t /*lastIndex*/) {
    auto* run = static_cast<cApplyRun*>(op->userData);
    if (run->firstImage) {
        run->firstImage = false;
        run->snapshot = true;
        run->first = op->first;
        run->last = op->last;
        run->stack->SnapshotActive(op->first, op->last);
    }
    return ApplyImage(*run->stack, *run->clip, op->first, op->last, op->currentFrame);
}

void EndApplyRun(cApplyRun& run) {
    // The values given back are no change of the stack.
    if (run.snapshot) {
        run.stack->BeginBusy();
        run.stack->RestoreActive(run.first, run.last);
        run.stack->EndBusy();
    }
    run.snapshot = false;
    run.firstImage = true;
}

void (*gPreviewMirror)(bool on) = nullptr;

// Whether one layer's run visits each image once (true) or every frame.
bool ApplyEachImageOnce(int32_t instanceMode, const cLayer& layer) {
    if (instanceMode == cStackGUI::kInstanceEveryFrame)
        return false;
    if (instanceMode == cStackGUI::kInstanceEachImage)
        return true;
    return layer.mAutoBreakInstance == 0;
}

// The settings' texts: a whole number or a decimal one; anything else keeps the fallback.
int32_t ReadStackPanelInt(const char16_t* key, int32_t fallback) {
    const std::string text = cNarrowText(GetConfigString(cWString(cStackGUI::kSettingsSection), cWString(key),
                                                         cWString()))
                                 .Data();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return int32_t(value);
}

double ReadStackPanelDouble(const char16_t* key, double fallback) {
    const std::string text = cNarrowText(GetConfigString(cWString(cStackGUI::kSettingsSection), cWString(key),
                                                         cWString()))
                                 .Data();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || !std::isfinite(value))
        return fallback;
    return value;
}

void WriteStackPanelSetting(const char16_t* key, const char* format, double value, bool whole) {
    char text[64];
    if (whole)
        std::snprintf(text, sizeof text, format, int32_t(value));
    else
        std::snprintf(text, sizeof text, format, value);
    SetConfigString(cWString(cStackGUI::kSettingsSection), cWString(key), MultiByteToWString(text, 0));
}

} // namespace

void cStackGUI::SetPreviewMirror(void (*mirror)(bool on)) {
    gPreviewMirror = mirror;
}

void cStackGUI::SetView(const cStackPanelView* view) {
    gView = view;
}

const cStackPanelView* cStackGUI::View() {
    return gView;
}

cStackGUI* cStackGUI::Create() {
    if (gPanel == nullptr)
        gPanel = new cStackGUI();
    return gPanel;
}

cStackGUI* cStackGUI::Current() {
    return gPanel;
}

void cStackGUI::Destroy() {
    delete gPanel;
    gPanel = nullptr;
}

cStackGUI::cStackGUI() : mStack(new cFilterStack(GetLocalizedText(kTextStackName))) {
    // The stack a clip starts with is not a recorded state: the first entry is the state after the first change.
    mStack->SetModified(false);
}

cStackGUI::~cStackGUI() {
    if (mPreviewOn != 0)
        SetPreview(false);
    if (mShown != 0)
        nKeyAnim::SetActiveAnimPanel(nullptr);
    delete mStack;
    if (mStackBin != nullptr)
        ReleaseFilterStackBin();
}

void cStackGUI::ShowPanel(bool preview) {
    mShown = 1;
    if (cMultiProject* clip = GetCurrentProject())
        mStack->SetTimeAll(double(clip->mCurrentFrame));
    InstallActiveKeys(mStack);
    if (gView != nullptr && gView->show != nullptr)
        gView->show();
    if (preview)
        SetPreview(true);
}

void cStackGUI::ClosePanel() {
    SetPreview(false);
    if (mShown != 0)
        nKeyAnim::SetActiveAnimPanel(nullptr);
    mShown = 0;
    if (gView != nullptr && gView->close != nullptr)
        gView->close();
}

void cStackGUI::SetPreview(bool on) {
    if ((mPreviewOn != 0) == on)
        return;
    mPreviewOn = on ? 1 : 0;
    if (gPreviewMirror != nullptr)
        gPreviewMirror(on);
    // The canvas tool first: the preview's first render already has the filter's manipulators.
    PreviewTool().PreviewSwitched(on);
    if (gView != nullptr && gView->preview != nullptr)
        gView->preview(on);
}

void cStackGUI::FollowCurrentFrame() {
    // A stack just loaded stands at the time it was saved at: each filter with keys takes the clip's frame, and so do
    // its editors. A filter without keys has its values at every frame and is left as it was loaded (setting the time
    // would run its value hooks again).
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    mStack->BeginBusy();
    for (int32_t i = 0; i < mStack->FilterCount(); ++i) {
        cFilter* filter = mStack->FilterAt(i);
        if (HasKeys(filter->KeyList()))
            filter->SetCurrentTime(double(clip->mCurrentFrame));
    }
    mStack->EndBusy();
}

bool cStackGUI::LoadStackFromFile(const cFilePath& path) {
    cConfigFile file(path);
    if (!file.HasSection(kStackSection))
        return false;
    NotifyStackReplacing();
    const bool loaded = mStack->Load(file, cWString(kStackSection), path, false, true);
    FollowCurrentFrame();
    if (mShown != 0)
        InstallActiveKeys(mStack);
    Modified();
    return loaded;
}

bool cStackGUI::SaveStackToFile(const cFilePath& path) {
    cConfigFile file(path);
    file.Clear();
    mStack->Save(file, cWString(kStackSection), path);
    return file.Save() == 0;
}

void cStackGUI::ClearAll() {
    NotifyStackReplacing();
    mStack->DeleteAllFilters();
    if (mShown != 0)
        InstallActiveKeys(mStack);
    Modified();
}

void cStackGUI::ResetAll() {
    for (int32_t i = 0; i < mStack->FilterCount(); ++i)
        mStack->FilterAt(i)->Reset();
    Modified();
}

void cStackGUI::SetApplyTarget(int32_t target) {
    if (target >= kApplyCurrentLayer && target <= kApplyAllLayers)
        mApplyTarget = target;
}

void cStackGUI::SetApplyFrames(int32_t frames) {
    if (frames == kApplyCurrentFrame || frames == kApplyAllFrames)
        mApplyFrames = frames;
}

void cStackGUI::SetInstanceMode(int32_t mode) {
    if (mode >= kInstanceEveryFrame && mode <= kInstanceLayerMode)
        mInstanceMode = mode;
}

void cStackGUI::SetManipulatorsHidden(bool hidden) {
    mHideManipulators = hidden ? 1 : 0;
}

void cStackGUI::SetSplitMode(int32_t mode) {
    if (mode >= kSplitNone && mode <= kSplitBypass)
        mSplitMode = mode;
}

void cStackGUI::SetSplitX(double x) {
    if (std::isfinite(x))
        mSplitX = std::clamp(x, 0.0, 1.0);
}

void cStackGUI::SetSplitY(double y) {
    if (std::isfinite(y))
        mSplitY = std::clamp(y, 0.0, 1.0);
}

void cStackGUI::LoadSettings() {
    mStack->SetSingleFilterMode(ReadStackPanelInt(u"SimpleEffect", 0) != 0 ? 1 : 0);
    SetSplitMode(ReadStackPanelInt(u"PreviewSplitMode", mSplitMode));
    SetSplitX(ReadStackPanelDouble(u"PreviewSplitX", mSplitX));
    SetSplitY(ReadStackPanelDouble(u"PreviewSplitY", mSplitY));
}

void cStackGUI::SaveSettings() {
    WriteStackPanelSetting(u"SimpleEffect", "%d", mStack->GetSingleFilterMode() != 0 ? 1 : 0, true);
    WriteStackPanelSetting(u"PreviewSplitMode", "%d", mSplitMode, true);
    WriteStackPanelSetting(u"PreviewSplitX", "%f", mSplitX, false);
    WriteStackPanelSetting(u"PreviewSplitY", "%f", mSplitY, false);
}

int32_t cStackGUI::Apply(int32_t target, int32_t frames) {
    if (mPreviewOn != 0)
        SetPreview(false);
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return 1;
    cLayer* const startLayer = clip->mCurrentLayer;
    const int32_t startFrame = clip->mCurrentFrame;

    std::vector<cLayer*> layers;
    if (target == kApplyCurrentGroup || target == kApplyAllLayers) {
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
            if (target == kApplyAllLayers || layer->mColorGroup == startLayer->mColorGroup)
                layers.push_back(layer);
        }
    } else {
        layers.push_back(startLayer);
    }

    // Each layer is one run of the image operation runner (each exposure once, a cancelled gauge stops the apply);
    // the runs together are one undo step.
    const cNarrowText undoName(GetLocalizedText(kTextApplyUndo), true);
    cApplyRun run{mStack, clip};
    // A canvas that shows one field only would have the runs keep the other field's rows: the whole image is
    // rendered, the field shown again afterwards.
    cImageOperationRunHooks& hooks = ImageOperationRunHooks();
    const uint32_t display = hooks.GetDisplayModeFlags();
    if ((display & kFieldDisplayBits) != 0)
        hooks.SetDisplayModeFlags(display & ~kFieldDisplayBits);
    cImageOperation op;
    op.name = undoName.Data();
    op.gaugeTitle = undoName.Data();
    op.process = ProcessApply;
    op.userData = &run;
    SaveCurrentImageForUndo();
    const int32_t grouped = BeginUndoGroup();
    // Over several layers a gauge counts the layers; its stop request ends the apply after the layer in work.
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gauge;
    if (target == kApplyCurrentGroup || target == kApplyAllLayers) {
        nBase::nUserInteraction::cProgressBarInterface* holder = nullptr;
        gauge.reset(nBase::nUserInteraction::CreateProgressBar(holder));
        if (gauge) {
            gauge->SetTitle(GetLocalizedText(target == kApplyCurrentGroup ? kTextGaugeGroup : kTextGaugeAllLayers));
            gauge->SetTotal(int32_t(layers.size()));
            gauge->Show();
        }
    }
    int32_t done = 0;
    for (cLayer* layer : layers) {
        if (clip->IsLayerUnlocked(layer)) {
            SetCurrentLayerAndFrame(layer, startFrame);
            RunImageOperationOnLayer(op, ApplyEachImageOnce(mInstanceMode, *layer), frames == kApplyAllFrames);
            EndApplyRun(run);
            if (op.stopped)
                break;
        }
        if (gauge && gauge->SetPosition(++done))
            break;
    }
    if (gauge)
        gauge->Hide();
    SetCurrentLayerAndFrame(startLayer, startFrame);
    if (grouped != 0)
        EndUndoGroup(GetLocalizedText(kTextApplyUndo));
    if ((display & kFieldDisplayBits) != 0)
        hooks.SetDisplayModeFlags(display);
    clip->UpdateAll();
    return 1;
}

cBin* cStackGUI::StackBin() {
    if (mStackBin == nullptr)
        mStackBin = AcquireFilterStackBin();
    return mStackBin;
}

bool cStackGUI::SaveToBin(const cWString& name) {
    cBin* bin = StackBin();
    if (bin == nullptr)
        return false;
    auto* item = new (std::nothrow) cFilterStackBinable(*mStack, *bin);
    if (item == nullptr)
        return false;
    item->SetName(name);
    return bin->AddItem(item);
}

cBinable* cStackGUI::FindBinItem(const cWString& name) {
    cBin* bin = StackBin();
    for (int32_t i = 0; bin != nullptr && i < bin->ItemCount(); ++i) {
        if (bin->Item(i)->GetName().EqualsNoCase(name))
            return bin->Item(i);
    }
    return nullptr;
}

void cStackGUI::LoadBinable(cBinable& item) {
    ShowPanel(false);
    LoadStackItem(item);
    SetPreview(true);
}

void cStackGUI::LoadStackItem(cBinable& item) {
    cBin* bin = item.Bin();
    if (dynamic_cast<cFilterStackBinable*>(&item) == nullptr || bin == nullptr || !item.IsUsable())
        return;
    NotifyStackReplacing();
    mStack->BeginChange();
    mStack->Load(bin->File(), item.InstanceAUID().ToString(), bin->Folder(), false, true);
    mStack->EndChange();
    InstallActiveKeys(mStack);
    Modified();
}

std::unique_ptr<cBinPopupGUI> cStackGUI::StackBinMenu() {
    cBin* bin = StackBin();
    if (bin == nullptr)
        return nullptr;
    cFilterStack* stack = mStack;
    return std::make_unique<cBinPopupGUI>(
        bin, [this](cBinable& item) { LoadStackItem(item); },
        [stack, bin]() -> cBinable* { return new (std::nothrow) cFilterStackBinable(*stack, *bin); },
        GetLocalizedText(kTextStackPresetName));
}

void cStackGUI::ShowStackBinMenu() {
    if (std::unique_ptr<cBinPopupGUI> menu = StackBinMenu())
        menu->ShowMenu(mStack, nullptr);
}

std::unique_ptr<cBinPopupGUI> cStackGUI::FilterBinMenu(cFilter& filter) {
    cBin* bin = FindBin(filter.BinAUID());
    if (bin == nullptr)
        return nullptr;
    cFilter* target = &filter;
    return std::make_unique<cBinPopupGUI>(
        bin,
        [target](cBinable& item) {
            if (auto* preset = dynamic_cast<cFilterBinable*>(&item)) {
                cFilterStack* stack = target->Stack();
                if (stack != nullptr)
                    stack->BeginChange();
                preset->LoadInto(*target);
                if (stack != nullptr)
                    stack->EndChange();
                if (gPanel != nullptr && stack == gPanel->Stack())
                    gPanel->Modified();
            }
        },
        [target, bin]() -> cBinable* { return new (std::nothrow) cFilterBinable(*target, *bin); },
        filter.BrowseAction(), GetLocalizedText(kTextFilterPresetName));
}

void cStackGUI::ShowFilterBinMenu(cFilter& filter) {
    if (std::unique_ptr<cBinPopupGUI> menu = FilterBinMenu(filter))
        menu->ShowMenu(nullptr, &filter);
}

void cStackGUI::StoreInClip(cConfigFile& settings) {
    // The clip stores its stack before it stops being current: a change the idle turn has not recorded yet goes
    // into this clip's history, not the next one's.
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr && &clip->mSettings == &settings)
        Snapshot();
    mStack->Save(settings, cWString(kStackSection), settings.GetFilePath());
}

void cStackGUI::LoadFromClip(const cConfigFile& settings) {
    NotifyStackReplacing();
    cConfigFile copy(settings);
    mStack->Load(copy, cWString(kStackSection), settings.GetFilePath(), false, true);
    FollowCurrentFrame();
    if (mShown != 0)
        InstallActiveKeys(mStack);
    NotifyStackChanged();
}

cAIMenu* cStackGUI::BuildMenu() {
    return BuildAddFilterMenu(*mStack);
}

void cStackGUI::RunMenuItem(int32_t id, cFilter* selected) {
    // A filter added is a change for the stack's history; the mode items mark the stack changed themselves.
    if (id >= 0 && id < kMenuIdSimpleModeOn) {
        if (AddFilterById(*mStack, id) != nullptr)
            Modified();
    } else {
        // The mode items may remove filters.
        NotifyStackReplacing();
        RunAddFilterMenuItem(*mStack, id, selected);
    }
    if (mShown != 0)
        InstallActiveKeys(mStack);
    NotifyStackChanged();
}

void cStackGUI::Modified() {
    if (mStack->BusyDepth() == 0)
        mStack->SetModified(true);
    NotifyStackChanged();
}

bool cStackGUI::Snapshot() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || !mStack->IsModified())
        return false;
    cConfigFile state;
    mStack->Save(state, cWString(kStackSection), state.GetFilePath());
    // A state that cannot be kept leaves the flag set: the next turn tries again.
    if (!clip->mStackHistory.Record(state))
        return false;
    mStack->SetModified(false);
    // The clip keeps its stack in the project file, apart from the document's undo.
    MarkClipProjectChanged(*clip);
    return true;
}

bool cStackGUI::Undo() {
    return StepHistory(false);
}

bool cStackGUI::Redo() {
    return StepHistory(true);
}

bool cStackGUI::StepHistory(bool forward) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return false;
    Snapshot();
    // Busy, so the reload does not count as a change of its own.
    mStack->BeginBusy();
    cConfigFile state;
    const bool stepped = forward ? clip->mStackHistory.StepForward(state) : clip->mStackHistory.StepBack(state);
    if (stepped) {
        LoadFromClip(state);
        MarkClipProjectChanged(*clip);
    }
    mStack->EndBusy();
    return stepped;
}

} // namespace nFilterStack
