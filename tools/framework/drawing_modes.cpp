#include "tools/framework/drawing_modes.h"

#include <cstdio>

#include "config/localisation.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/small_windows.h"
#include "image/tool_span.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

struct cModeEntry {
    int32_t code;
    const char16_t* name;
    uint32_t labelText;
};

// The long lists, in menu order; action "Drawing Mode n" goes with entry n.
constexpr cModeEntry kLongModes[kLongDrawingModeCount] = {
    {0, u"color", 23850},          {2, u"behind", 23852},      {6, u"erase", 23856},   {18, u"panto", 23870},
    {1, u"merge", 23851},          {4, u"shade", 23854},       {3, u"light", 23853},   {8, u"colorize", 23862},
    {7, u"tint", 23861},           {13, u"grain", 23863},      {9, u"blur", 23871},    {5, u"noise", 23855},
    {11, u"negative", 23857},      {12, u"sharp", 23858},      {14, u"emboss", 23859}, {17, u"solarize", 23860},
    {19, u"saturate", 23864},      {20, u"unsaturate", 23865}, {21, u"add", 23866},    {22, u"sub", 23867},
    {24, u"multiply", 23868},      {25, u"screen", 23869},     {38, u"diff", 23881},   {36, u"healing", 23879},
    {42, u"burn", 9523896},        {41, u"dodge", 9523897},    {44, u"darken", 23893}, {43, u"lighten", 23894},
    {46, u"bpentoapen", 11023850},
};

// The codes of the short lists, in their order.
constexpr int32_t kShortCodes[kShortDrawingModeCount] = {0, 2, 6, 4, 3, 8, 7, 21, 22, 24, 25, 38, 44, 43};

constexpr int32_t kMergeCode = 1;
constexpr int32_t kDiffCode = 38;
constexpr int32_t kDiffIndex = 22;
constexpr char16_t kCustomText[] = u"Custom";

const cModeEntry& ShortEntry(int32_t index) {
    for (const cModeEntry& entry : kLongModes) {
        if (entry.code == kShortCodes[index]) {
            return entry;
        }
    }
    return kLongModes[0];
}

const cModeEntry& EntryAt(bool shortList, int32_t index) {
    return shortList ? ShortEntry(index) : kLongModes[index];
}

// One list as it lives for the run: the texts its items point to and the items with their end item.
struct cModeList {
    cWStringList texts;
    cAIMenuItem items[kLongDrawingModeCount + 1];
};

// Action names "Drawing Mode 1" to "Drawing Mode 29", shared by the lists with actions.
char* ActionName(int32_t index) {
    static char names[kLongDrawingModeCount][32];
    if (names[index][0] == '\0') {
        std::snprintf(names[index], sizeof(names[index]), "Drawing Mode %d", int(index + 1));
    }
    return names[index];
}

// Fills a list once: localised labels or script names, with or without actions.
void FillList(cModeList& list, bool shortList, bool names, bool withActions) {
    const int32_t count = shortList ? kShortDrawingModeCount : kLongDrawingModeCount;
    for (int32_t i = 0; i < count; ++i) {
        const cModeEntry& entry = EntryAt(shortList, i);
        list.texts.Append(names ? cWString(entry.name) : GetLocalizedText(entry.labelText));
    }
    // The texts are all in place before the items point at them.
    for (int32_t i = 0; i < count; ++i) {
        cAIMenuItem& item = list.items[i];
        item.label = &list.texts[i];
        item.id = EntryAt(shortList, i).code;
        item.actionName = withActions ? ActionName(i) : nullptr;
        item.children = nullptr;
        item.flags = 0;
    }
}

cAIMenuItem* List(bool shortList, bool names, bool withActions) {
    // Long and short; menu with actions, menu without, names.
    static cModeList lists[2][3];
    static bool built[2][3] = {};
    const int32_t kind = names ? 2 : (withActions ? 0 : 1);
    cModeList& list = lists[shortList ? 1 : 0][kind];
    if (!built[shortList ? 1 : 0][kind]) {
        FillList(list, shortList, names, withActions);
        built[shortList ? 1 : 0][kind] = true;
    }
    return list.items;
}

cAIMenuItem* ToolMenuList(const cTool* tool) {
    return static_cast<cAIMenuItem*>(tool->modeList);
}

cAIMenuItem* ToolNameList(const cTool* tool) {
    return static_cast<cAIMenuItem*>(tool->modeList2);
}

// The tool's name list, its menu list when it has no name list, the long name list when it has neither.
const cAIMenuItem* NamesOf(const cTool* tool) {
    if (ToolMenuList(tool) == nullptr) {
        return GetDrawingModeScriptNames();
    }
    return ToolNameList(tool) != nullptr ? ToolNameList(tool) : ToolMenuList(tool);
}

int32_t CountOf(const cAIMenuItem* list) {
    int32_t count = 0;
    while (list[count].label != nullptr) {
        ++count;
    }
    return count;
}

int32_t IndexOfCode(const cAIMenuItem* list, int32_t code) {
    for (int32_t i = 0; list[i].label != nullptr; ++i) {
        if (list[i].id == code) {
            return i;
        }
    }
    return -1;
}

// The text of the entry with the code, or of the first entry; empty for an empty list.
cWString TextOfCode(const cAIMenuItem* list, int32_t code) {
    if (list[0].label == nullptr) {
        return cWString();
    }
    const int32_t index = IndexOfCode(list, code);
    return *list[index >= 0 ? index : 0].label;
}

// The first entry whose text equals the text without regard to case, or -1.
int32_t IndexOfText(const cAIMenuItem* list, const cWString& text) {
    if (list == nullptr) {
        return -1;
    }
    for (int32_t i = 0; list[i].label != nullptr; ++i) {
        if (list[i].label->EqualsNoCase(text)) {
            return i;
        }
    }
    return -1;
}

// The text as a decimal index when it is made of digits only, else -1; an index beyond every list counts as past the
// end.
int32_t DigitsIndex(const cWString& text) {
    if (text.IsEmpty()) {
        return -1;
    }
    int32_t index = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return -1;
        }
        if (index < 1000000) {
            index = index * 10 + int32_t(text[i] - u'0');
        }
    }
    return index;
}

void StepDrawingMode(int32_t step) {
    cTool* tool = GetCurrentTool();
    if (tool == nullptr) {
        return;
    }
    const cAIMenuItem* list = GetCurrentDrawingModeMenu();
    const int32_t index = IndexOfCode(list, int32_t(tool->drawingMode));
    if (index < 0) {
        return;
    }
    const int32_t count = CountOf(list);
    SetDrawingMode(list[(index + step + count) % count].id);
}

} // namespace

cAIMenuItem* BuildDrawingModeMenu(bool withActions) {
    cAIMenuItem* list = List(false, false, withActions);
    const bool spareMissing = nToolKindHooks::Hooks().HasCurrentShape() && GetMainPaintContext().spareImage == nullptr;
    const int32_t merge = IndexOfCode(list, kMergeCode);
    if (spareMissing) {
        list[merge].flags |= kDrawingModeUnavailable;
    } else {
        list[merge].flags &= ~kDrawingModeUnavailable;
    }
    return list;
}

cAIMenuItem* BuildShortDrawingModeMenu(bool withActions) {
    return List(true, false, withActions);
}

cAIMenuItem* GetDrawingModeScriptNames() {
    return List(false, true, false);
}

cAIMenuItem* GetShortDrawingModeScriptNames() {
    return List(true, true, false);
}

cAIMenuItem* GetCurrentDrawingModeMenu() {
    const cTool* tool = GetCurrentTool();
    if (tool != nullptr && ToolMenuList(tool) != nullptr) {
        return ToolMenuList(tool);
    }
    return BuildDrawingModeMenu(true);
}

const cAIMenuItem* GetCurrentDrawingModeList() {
    const cTool* tool = GetCurrentTool();
    return tool != nullptr ? NamesOf(tool) : GetDrawingModeScriptNames();
}

void SetDrawingMode(int32_t code) {
    cTool* tool = GetCurrentTool();
    if (code < 0 || tool == nullptr || tool->drawingMode == uint32_t(code)) {
        return;
    }
    ToolContextChanged(kContextBefore + kContextDrawingMode);
    tool->drawingMode = uint32_t(code);
    nToolKindHooks::cKindHooks& hooks = nToolKindHooks::Hooks();
    hooks.ShowModeInStatusBar();
    if (hooks.HasCurrentShape()) {
        GetMainPaintContext().spanKernel = GetToolSpanKernel(code);
        ToolContextChanged(kContextDrawingMode);
        if (GetToolKindNumber(tool) > kFirstShapeToolKind) {
            SetGlobalDirtyRectToClip();
        }
    }
}

void SelectDrawingMode(int32_t code) {
    SetDrawingMode(code);
}

void SelectDefaultDrawingMode() {
    const int32_t code = GetToolDefaultDrawingMode(GetCurrentTool());
    if (code >= 0) {
        SetDrawingMode(code);
    }
}

int32_t GetToolDefaultDrawingMode(const cTool* tool) {
    if (tool == nullptr) {
        return -1;
    }
    // The long name list has the menu list's codes without its localised labels.
    const cAIMenuItem* list = ToolMenuList(tool) != nullptr ? ToolMenuList(tool) : GetDrawingModeScriptNames();
    return list[0].label != nullptr ? list[0].id : -1;
}

void SelectNextDrawingMode() {
    StepDrawingMode(1);
}

void SelectPreviousDrawingMode() {
    StepDrawingMode(-1);
}

int32_t GetDrawingModeCodeByIndex(int32_t index) {
    if (GetCurrentTool() == nullptr) {
        return 0;
    }
    const cAIMenuItem* list = GetCurrentDrawingModeMenu();
    if (index >= 0 && index < CountOf(list)) {
        return list[index].id;
    }
    if (index == kDiffIndex && IndexOfCode(list, kDiffCode) >= 0) {
        return kDiffCode;
    }
    return -1;
}

cWString GetCurrentDrawingModeLabel() {
    const cTool* tool = GetCurrentTool();
    if (tool == nullptr) {
        return cWString();
    }
    if (tool->drawingMode == uint32_t(kDrawingModeCustom)) {
        return cWString(kCustomText);
    }
    return TextOfCode(GetCurrentDrawingModeMenu(), int32_t(tool->drawingMode));
}

cWString GetCurrentDrawingModeName() {
    return GetToolDrawingModeName(GetCurrentTool());
}

cWString GetToolDrawingModeName(const cTool* tool) {
    if (tool == nullptr) {
        return cWString();
    }
    if (tool->drawingMode == uint32_t(kDrawingModeCustom)) {
        return cWString(kCustomText);
    }
    return TextOfCode(NamesOf(tool), int32_t(tool->drawingMode));
}

void cTool::SetDrawingModeByName(const cWString& text) {
    const int32_t index = DigitsIndex(text);
    if (index >= 0) {
        const cAIMenuItem* names = NamesOf(this);
        if (index < CountOf(names)) {
            SetDrawingMode(names[index].id);
        }
        return;
    }
    // A tool with lists of its own is looked up in them only; the others in the long names, then the long labels.
    const cAIMenuItem* first = ToolMenuList(this) != nullptr ? ToolNameList(this) : GetDrawingModeScriptNames();
    const cAIMenuItem* second = ToolMenuList(this) != nullptr ? ToolMenuList(this) : BuildDrawingModeMenu(true);
    for (const cAIMenuItem* list : {first, second}) {
        const int32_t found = IndexOfText(list, text);
        if (found >= 0) {
            SetDrawingMode(list[found].id);
            return;
        }
    }
}

int32_t PopupDrawingModeMenu() {
    const cTool* tool = GetCurrentTool();
    if (tool == nullptr) {
        return 0;
    }
    cAIMenuItem* list = GetCurrentDrawingModeMenu();
    int32_t initial = 0;
    for (int32_t i = 0; list[i].label != nullptr; ++i) {
        if (list[i].id == int32_t(tool->drawingMode)) {
            list[i].flags |= kDrawingModeTicked;
            initial = i;
        } else {
            list[i].flags &= ~kDrawingModeTicked;
        }
    }
    const int32_t chosen = PopupMenuItems(list, initial);
    if (chosen < 0) {
        return -1;
    }
    SetDrawingMode(chosen);
    return chosen;
}
