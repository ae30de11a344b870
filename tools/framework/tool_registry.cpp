/*
 * Maps kind numbers to lazily created records, lets each record build and own its tools, and moves
 * one of them at a time into the main paint context. Requests run from number to record to current
 * instance, and the brush switches, preset use and bin swaps all end in ActivateToolKind, which
 * updates the current tool, the context and the panel together. Bins are doubly linked through the
 * tools themselves, so a tool can sit in one bin at most. Factories have to be registered before a
 * kind's record is created, and at shutdown the tools are freed before the records they point to.
 */
#include "tools/framework/tool_registry.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_presets.h"

namespace {

struct cKindIcon {
    int32_t number;
    // This null differs from FindKindIcon finding no entry: a listed number without an icon still
    // uses its own factory, while an unlisted one borrows the airbrush's factory and icon.
    const char16_t* icon; // null: the kind has no icon
};

// The kinds that have one of their own; every other number is an airbrush under its own number.
constexpr cKindIcon kKindIcons[] = {
    {kToolKindAirbrush, u"ToolAirBrush.dip"},
    {kToolKindOilBrush, u"ToolOilBrush.dip"},
    {kToolKindPen, u"ToolPenBrush.dip"},
    {kToolKindWetBrush, u"ToolWetBrush.dip"},
    {kToolKindMechanicalPencil, u"ToolMechanicalPencil.dip"},
    {kToolKindCustomBrush, u"ToolCustomBrush.dip"},
    {kToolKindPencil, u"ToolPencilBrush.dip"},
    {kToolKindTextTool, u"ToolTextBrush.dip"},
    {kToolKindSpecialBrush, u"ToolSpecialBrush.dip"},
    {kToolKindScribblesPen, u"ToolSpeedFill.dip"},
    {kToolKindEraser, u"ToolEraser.dip"},
    {kToolKindScribblesEraser, u"ToolEraser.dip"},
    {kToolKindFloodFill, nullptr},
    {kToolKindPanning, nullptr},
    {kToolKindPosition, nullptr},
    {kToolKindBrushCut, nullptr},
    {kToolKindSelection, nullptr},
    {kToolKindWrap, nullptr},
    {kToolKindCrop, nullptr},
    {kToolKindZoom, nullptr},
    {kToolKindCamera, nullptr},
    {kToolKindAutoPaint, nullptr},
    {kToolKindGrid, nullptr},
    {kToolKindTexturizer, nullptr},
};

// The brush cycle of the next and previous tool actions.
constexpr int32_t kBrushCycle[] = {
    kToolKindAirbrush, kToolKindWetBrush, kToolKindSpecialBrush, kToolKindTextTool,         kToolKindCustomBrush,
    kToolKindPen,      kToolKindPencil,   kToolKindEraser,       kToolKindMechanicalPencil, kToolKindOilBrush,
};
constexpr int32_t kBrushCycleLength = int32_t(sizeof(kBrushCycle) / sizeof(kBrushCycle[0]));

struct cFactoryEntry {
    int32_t number;
    tToolFactory factory;
};

// A static inside a function is built on first use, so a factory can be registered from another
// file's static initialiser whatever the initialisation order. Registry works the same way.
std::vector<cFactoryEntry>& Factories() {
    static std::vector<cFactoryEntry> factories;
    return factories;
}

std::vector<cToolKind*>& Registry() {
    static std::vector<cToolKind*> registry;
    return registry;
}

cTool* gCurrentTool = nullptr;
// Activating a kind numbered 1000 or above leaves this as it was, so the last brush is still known
// while a shape's tool is current.
cToolKind* gLastBrushKind = nullptr;
int32_t gKeepToolBinMode = 0;

const cKindIcon* FindKindIcon(int32_t number) {
    for (const cKindIcon& entry : kKindIcons) {
        if (entry.number == number) {
            return &entry;
        }
    }
    return nullptr;
}

tToolFactory RegisteredFactory(int32_t number) {
    for (const cFactoryEntry& entry : Factories()) {
        if (entry.number == number) {
            return entry.factory;
        }
    }
    return nullptr;
}

// A fresh tool from the kind's factory with its kind pointer set, or null.
cTool* MakeTool(cToolKind* kind) {
    if (kind == nullptr || kind->factory == nullptr) {
        return nullptr;
    }
    cTool* tool = kind->factory();
    if (tool != nullptr) {
        tool->kind = kind;
    }
    return tool;
}

// Takes the tool out of the chain and clears its links. The ends of the bin move only when they
// really point at this tool, so a tool without links that is in no bin leaves the bin unchanged.
void Unlink(cToolKind* kind, cTool* tool) {
    if (tool->prev != nullptr) {
        tool->prev->next = tool->next;
    } else if (kind->firstPreset == tool) {
        kind->firstPreset = tool->next;
    }
    if (tool->next != nullptr) {
        tool->next->prev = tool->prev;
    } else if (kind->lastPreset == tool) {
        kind->lastPreset = tool->prev;
    }
    tool->prev = nullptr;
    tool->next = nullptr;
}

void FreeTool(cTool* tool, int32_t flags = 1) {
    if (tool == nullptr) {
        return;
    }
    // The main paint context's tool may still have a stroke's coverage pending in the context's buffer, which clips of
    // the same size share: it is told that it is replaced, so that it commits the stroke and clears its coverage,
    // before it goes; otherwise the next stroke of any tool would paint the old coverage again.
    cPaintContext& context = GetMainPaintContext();
    // The comparison relies on context.tool still naming the tool being freed. Where a replacement
    // was activated first, the context has already moved on and this step is passed over.
    if (context.tool == tool && tool->ContextChanged != nullptr) {
        tool->ContextChanged(&context, kContextToolReplaced2);
    }
    // A tool read from a tool file keeps the file's path.
    std::free(tool->presetPath);
    tool->presetPath = nullptr;
    tool->Free(tool, flags);
}

// The refusal of the scribbles rule: on a scribbles layer (every kind but the scribbles pen and eraser refused) the
// scribbles pen becomes current; elsewhere the pen or the eraser takes the place of the scribbles pen or eraser that
// was the last brush.
void RefuseKind(int32_t number) {
    // Switches directly without asking the layer rule again, so a refusal cannot lead to another
    // refusal. If the scribbles pen is refused while it was the last brush, kind 12 gives way to
    // the pen, kind 2; with any other last brush the tool stays as it is.
    if (number != kToolKindScribblesPen && number != kToolKindScribblesEraser) {
        SwitchToToolKind(kToolKindScribblesPen);
        return;
    }
    const int32_t last = gLastBrushKind != nullptr ? gLastBrushKind->number : -1;
    if (last == kToolKindScribblesPen) {
        SwitchToToolKind(kToolKindPen);
    } else if (last == kToolKindScribblesEraser) {
        SwitchToToolKind(kToolKindEraser);
    }
}

void StepBrushCycle(int32_t step) {
    const int32_t current = GetToolKindNumber(gCurrentTool);
    int32_t index = -1;
    for (int32_t i = 0; i < kBrushCycleLength; i++) {
        if (kBrushCycle[i] == current) {
            index = i;
        }
    }
    if (index < 0) {
        return;
    }
    // Adding the length keeps the sum from going negative: stepping back from index 0 gives (0 - 1
    // + 10) % 10 = 9, the oil brush, and stepping on from 9 gives 20 % 10 = 0, the airbrush.
    const int32_t number = kBrushCycle[(index + step + kBrushCycleLength) % kBrushCycleLength];
    nToolKindHooks::cKindHooks& hooks = nToolKindHooks::Hooks();
    if (hooks.IsKindAllowedOnLayer(number)) {
        SwitchToToolKind(number);
    } else {
        hooks.WarnKindRefused();
        RefuseKind(number);
    }
    hooks.ShowModeInStatusBar();
}

} // namespace

void RegisterToolFactory(int32_t number, tToolFactory factory) {
    std::vector<cFactoryEntry>& factories = Factories();
    for (auto it = factories.begin(); it != factories.end(); ++it) {
        if (it->number == number) {
            // Erasing invalidates the iterator, so the loop must end here. One entry per number is
            // enough to look for, because an old entry is removed before a new one is added.
            // Records that already exist keep the factory they copied.
            factories.erase(it);
            break;
        }
    }
    if (factory != nullptr) {
        factories.push_back({number, factory});
    }
}

cToolKind* CreateToolKind(int32_t number) {
    auto* kind = new (std::nothrow) cToolKind{};
    if (kind == nullptr) {
        return nullptr;
    }
    kind->number = number;
    const cKindIcon* own = FindKindIcon(number);
    // Number 7 has no entry, so it gets the airbrush factory and icon but is still registered as
    // 7; number 1001 has an entry, so it gets its own factory and no icon.
    kind->factory = RegisteredFactory(own != nullptr ? number : kToolKindAirbrush);
    const char16_t* icon = own != nullptr ? own->icon : FindKindIcon(kToolKindAirbrush)->icon;
    if (icon != nullptr) {
        kind->icon = LoadIconCopy(cWString(icon));
    }
    // The registry stores pointers, so records stay at their address when the vector grows, and
    // the kind pointers held by tools remain valid. Nothing here looks for an existing record: a
    // second one with the same number would be hidden behind the first in GetToolKind.
    Registry().push_back(kind);
    return kind;
}

cToolKind* GetToolKind(int32_t number) {
    for (cToolKind* kind : Registry()) {
        if (kind->number == number) {
            return kind;
        }
    }
    return CreateToolKind(number);
}

cTool* GetToolOfKind(int32_t number) {
    cToolKind* kind = GetToolKind(number);
    if (kind == nullptr) {
        return nullptr;
    }
    if (kind->current == nullptr) {
        // When the factory is missing or fails, this stays null and the next request tries again.
        // A factory registered after the record was made is not picked up, since the record keeps
        // its own pointer.
        kind->current = MakeTool(kind);
    }
    return kind->current;
}

cTool* CreateToolOfKind(int32_t number) {
    return MakeTool(GetToolKind(number));
}

int32_t GetToolKindCount() {
    return int32_t(Registry().size());
}

cToolKind* GetToolKindAt(int32_t index) {
    if (index < 0 || index >= GetToolKindCount()) {
        return nullptr;
    }
    return Registry()[size_t(index)];
}

cTool* GetCurrentTool() {
    return gCurrentTool;
}

cToolKind* GetLastBrushKind() {
    return gLastBrushKind;
}

int32_t GetToolKindNumber(const cTool* tool) {
    return tool != nullptr && tool->kind != nullptr ? tool->kind->number : -1;
}

void ActivateToolKind(int32_t number, int32_t flags) {
    // The activators of the flood fill, brush cut and selection set a variant just before, so these kinds are
    // activated again every time.
    if (flags == kActivateSwitch && gCurrentTool != nullptr && GetToolKindNumber(gCurrentTool) == number &&
        number != kToolKindFloodFill && number != kToolKindBrushCut && number != kToolKindSelection) {
        return;
    }
    // The instance is obtained before anything else is touched, so a kind that cannot make a tool
    // leaves the panel, the shape and the current tool unchanged.
    cTool* tool = GetToolOfKind(number);
    if (tool == nullptr) {
        return;
    }
    nToolKindHooks::cKindHooks& hooks = nToolKindHooks::Hooks();
    hooks.CloseProfileEditor();

    const bool rebuildPanel = flags == kActivateSwitch || flags == kActivateForcedPanel;
    bool panelWasOpen = false;
    if (rebuildPanel && hooks.ToolsPanelExists()) {
        // The open state has to be read before the gadgets go and is used at the end to decide
        // whether to reopen the panel. A plain forced activation skips both halves.
        panelWasOpen = hooks.IsToolsPanelOpen();
        hooks.RemoveToolsPanelGadgets();
    }

    if (hooks.HasCurrentShape()) {
        // Sent while gCurrentTool and the context still hold their previous values;
        // kContextToolReplaced follows below, once both name the new tool.
        ToolContextChanged(kContextToolReplaced2);
    } else {
        hooks.MakeFreehandLineCurrent();
    }

    cPaintContext& context = GetMainPaintContext();
    BindPaintContext(&context);
    gCurrentTool = tool;
    // The span kernel depends on the tool's drawing mode, so it is chosen anew with each
    // activation and is in place before the tool hears of its context.
    context.spanKernel = GetToolSpanKernel(int32_t(tool->drawingMode));
    hooks.SetCurrentShapeContext(&context);
    context.tool = tool;
    tool->ContextChanged(&context, kContextGeneral);

    if (number < kFirstShapeToolKind) {
        gLastBrushKind = tool->kind;
    }
    ToolContextChanged(kContextToolReplaced);

    if (hooks.ToolsPanelExists()) {
        hooks.SetToolsPanelModeLabel();
    }
    if (rebuildPanel && panelWasOpen) {
        const int32_t tabs = hooks.GetToolsPanelTabs();
        // A shape's tool gets its own panel whatever the TABS setting. For a brush, 0 opens the
        // tool's panel and 1 the bin; with another value nothing is reopened here.
        if (tabs == 0 || number > kFirstShapeToolKind) {
            hooks.ShowToolPanel();
        } else if (tabs == 1) {
            hooks.OpenToolBin();
        }
    }
    hooks.ShowModeInStatusBar();
}

cTool* UseToolPreset(cTool* preset) {
    if (preset == nullptr || preset->kind == nullptr || preset->Clone == nullptr) {
        return nullptr;
    }
    cTool* copy = preset->Clone(preset);
    if (copy == nullptr) {
        return nullptr;
    }
    cToolKind* kind = preset->kind;
    copy->kind = kind;
    // The copy becomes the current instance, which lies outside the bin, so it must not carry
    // links into the preset's chain.
    copy->prev = nullptr;
    copy->next = nullptr;
    cTool* old = kind->current;
    // The copy has to be in place before activation, which fetches the kind's current instance.
    // The old tool must outlive that call, because until then it may still be the one bound to the
    // paint context.
    kind->current = copy;
    ActivateToolKind(kind->number, kActivateForced);
    if (old != nullptr) {
        if (gKeepToolBinMode == 0 && old->drawingMode != preset->drawingMode) {
            // The hook acts on the current tool, so it runs after the copy was activated, and it
            // reads the old tool's mode before that tool is freed.
            nToolKindHooks::Hooks().SetDrawingMode(old->drawingMode);
        }
        FreeTool(old);
    }
    return copy;
}

cTool* FindToolPresetByGUID(const cGUID& guid) {
    for (cToolKind* kind : Registry()) {
        for (cTool* preset = kind->firstPreset; preset != nullptr; preset = preset->next) {
            if (cGUID::Equals(preset->uid, guid)) {
                return preset;
            }
        }
    }
    return nullptr;
}

bool ActivateToolPresetByGUID(const cGUID& guid) {
    cTool* preset = FindToolPresetByGUID(guid);
    if (preset == nullptr) {
        return false;
    }
    nToolKindHooks::cKindHooks& hooks = nToolKindHooks::Hooks();
    const bool panelExisted = hooks.ToolsPanelExists();
    hooks.EndCallbackTool();
    const int32_t number = GetToolKindNumber(preset);
    if (gCurrentTool == nullptr || GetToolKindNumber(gCurrentTool) != number) {
        hooks.SelectMainPanelEntry(2);
    }
    // For a preset of kind 2 this activates kind 0, then kind 2 below, and UseToolPreset then
    // forces kind 2 once more with the copy. For an airbrush preset the second switch returns
    // early because kind 0 is already current.
    ActivateToolKind(kToolKindAirbrush, kActivateSwitch);
    hooks.RefreshToolButtons();
    if (hooks.ToolsPanelExists()) {
        hooks.SetToolsPanelToolName();
    }
    ActivateToolKind(number, kActivateSwitch);
    UseToolPreset(preset);
    if (panelExisted) {
        hooks.ShowToolPanel();
    }
    return true;
}

cTool* AddToolCopyToBin(cTool* tool) {
    if (tool == nullptr || tool->kind == nullptr || tool->Clone == nullptr) {
        return nullptr;
    }
    cTool* copy = tool->Clone(tool);
    if (copy == nullptr) {
        return nullptr;
    }
    cToolKind* kind = tool->kind;
    copy->kind = kind;
    copy->next = nullptr;
    // The copy goes in behind the last preset. In an empty bin that is null, and the copy becomes
    // both first and last.
    copy->prev = kind->lastPreset;
    if (kind->lastPreset != nullptr) {
        kind->lastPreset->next = copy;
    } else {
        kind->firstPreset = copy;
    }
    kind->lastPreset = copy;
    return copy;
}

cTool* RemoveToolFromBin(cTool* preset, bool withFiles) {
    if (preset != nullptr && preset->kind != nullptr) {
        ForgetHeldToolPreset(preset);
        // Unlinking comes before freeing, since it writes to the neighbours through the tool's own
        // links.
        Unlink(preset->kind, preset);
        FreeTool(preset, withFiles ? 1 : 0);
    }
    return gCurrentTool;
}

void SwapToolIntoCurrent(cTool* preset) {
    if (preset == nullptr || preset->kind == nullptr) {
        return;
    }
    ForgetHeldToolPreset(preset);
    cToolKind* kind = preset->kind;
    cTool* current = kind->current;
    if (current != nullptr) {
        // The preset must be in the bin. With bin A, P, B and current C, C is first put in behind
        // P, giving A, P, C, B; Unlink then removes P and leaves A, C, B, so C ends up exactly
        // where P was. If P was first or last, the bin's end moves to C. Without a current
        // instance the preset is simply taken out. No tool is freed, ownership only changes
        // places.
        current->prev = preset;
        current->next = preset->next;
        if (preset->next != nullptr) {
            preset->next->prev = current;
        } else {
            kind->lastPreset = current;
        }
        preset->next = current;
    }
    Unlink(kind, preset);
    kind->current = preset;
    ActivateToolKind(kind->number, kActivateForced);
}

void SetKeepToolBinMode(int32_t mode) {
    gKeepToolBinMode = mode;
}

int32_t GetKeepToolBinMode() {
    return gKeepToolBinMode;
}

void SwitchToToolKind(int32_t number) {
    if (GetToolKindNumber(gCurrentTool) == number) {
        return;
    }
    nToolKindHooks::cKindHooks& hooks = nToolKindHooks::Hooks();
    hooks.EndCallbackTool();
    // Compares kind records, not numbers. It holds when no tool is current or when a shape's tool
    // is, and then the main panel is set first.
    if (gCurrentTool == nullptr || gCurrentTool->kind != gLastBrushKind) {
        hooks.SelectMainPanelEntry(2);
    }
    ActivateToolKind(number, kActivateSwitch);
    hooks.RefreshToolButtons();
    if (hooks.ToolsPanelExists()) {
        hooks.SetToolsPanelToolName();
    }
}

bool SelectToolKind(int32_t number) {
    nToolKindHooks::cKindHooks& hooks = nToolKindHooks::Hooks();
    // The layer rule comes before the number checks, so a refused 7, 8 or 10 also warns and may
    // switch tools.
    if (!hooks.IsKindAllowedOnLayer(number)) {
        hooks.WarnKindRefused();
        RefuseKind(number);
        hooks.ShowModeInStatusBar();
        return false;
    }
    if (number == 7 || number == 8) {
        return false;
    }
    // A number that passes the rule but is not switched to, such as 10 or 1001, still returns
    // true; the result does not tell whether the tool changed.
    if (number >= kToolKindAirbrush && number <= kToolKindScribblesEraser && number != 10) {
        SwitchToToolKind(number);
    }
    hooks.ShowModeInStatusBar();
    return true;
}

void SelectNextTool() {
    StepBrushCycle(1);
}

void SelectPreviousTool() {
    StepBrushCycle(-1);
}

void FreeToolKindTools() {
    for (cToolKind* kind : Registry()) {
        cTool* preset = kind->firstPreset;
        while (preset != nullptr) {
            // The link is read before the tool holding it is freed.
            cTool* next = preset->next;
            FreeTool(preset);
            preset = next;
        }
        kind->firstPreset = nullptr;
        kind->lastPreset = nullptr;
        FreeTool(kind->current);
        kind->current = nullptr;
    }
    gCurrentTool = nullptr;
    gLastBrushKind = nullptr;
    // Cleared last, because FreeTool compares against it to let the bound tool finish its stroke.
    // The kind records survive, so a later request would build a fresh instance.
    GetMainPaintContext().tool = nullptr;
}

void DestroyToolKinds() {
    for (cToolKind* kind : Registry()) {
        // The record owns its icon, and deleting a null one does nothing. Emptying the registry
        // afterwards means a later GetToolKind creates new records instead of finding freed ones.
        delete kind->icon;
        delete kind;
    }
    Registry().clear();
    gLastBrushKind = nullptr;
}

namespace nToolKindHooks {
namespace {
cKindHooks gDefaultKindHooks;
cKindHooks* gInstalledKindHooks = nullptr;
} // namespace

cKindHooks& Hooks() {
    return gInstalledKindHooks != nullptr ? *gInstalledKindHooks : gDefaultKindHooks;
}

// The hooks object is not owned and must outlive its use. Functions here keep the reference from
// Hooks() for their whole run, so a change made during an activation takes effect there only from
// the next call.
void InstallHooks(cKindHooks* hooks) {
    gInstalledKindHooks = hooks;
}

} // namespace nToolKindHooks
