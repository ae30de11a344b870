/*
 * Runs a modal editor over the shared preset list, with one global pointer, gCurrent, naming the
 * preset that all fields show. Opening backs up the list, builds the gadgets row by row and enters
 * the modal loop. Events then reach the callback, which sends presses to the value menus and
 * releases to buttons, toggles and text fields. Handlers write straight into the live preset and
 * call the refresh, which redraws every gadget from gCurrent. Each way out ends the edit through
 * EndPresetEdit, where true restores the backup and false keeps the changes.
 */
#include "app/layer_preset_panel.h"

#include <string>
#include <vector>

#include "app/color_groups_window.h"
#include "app/requester_ids.h"
#include "app/system_dialogs.h"
#include "config/config_access.h"
#include "document/color_groups.h"
#include "document/layers/layer_presets.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/blending_modes.h"

namespace {

constexpr uint32_t kTextPresetTitle = 11030004;
constexpr uint32_t kTextNewPreset = 11030150;
constexpr uint32_t kTextPresetReset = 11030151;
constexpr uint32_t kTextPresetImport = 11030152;
constexpr uint32_t kTextPresetExport = 11030153;
constexpr uint32_t kTextResetQuestion = 11030154;
constexpr uint32_t kTextNoShortcut = 11030155;
constexpr uint32_t kTextDeleteMenu = 11030000;
constexpr uint32_t kTextDeleteQuestion = 11030001;
constexpr uint32_t kTextCurrentLayer = 11030088;
constexpr uint32_t kTextBehaviourBase = 25129; // none, repeat, ping-pong, hold
using nRequesterIds::kTextNotWritten;

// Gadgets.
constexpr int32_t kPresetMenu = 10;
constexpr int32_t kCreate = 11;
constexpr int32_t kName = 14;
constexpr int32_t kType = 16;
// The labels of the source, pre and post fields have named ids because the refresh enables and
// disables them together with their fields; the other labels are plain numbers in
// BuildPresetWindow.
constexpr int32_t kSourceLabel = 17;
constexpr int32_t kSource = 18;
constexpr int32_t kPosition = 21;
constexpr int32_t kStart = 23;
constexpr int32_t kEnd = 25;
constexpr int32_t kContent = 27;
constexpr int32_t kGroup = 30;
constexpr int32_t kMode = 32;
constexpr int32_t kPreLabel = 33;
constexpr int32_t kPre = 34;
constexpr int32_t kPostLabel = 35;
constexpr int32_t kPost = 36;
constexpr int32_t kPattern = 38;
constexpr int32_t kLock = 40;
constexpr int32_t kCollapse = 42;
constexpr int32_t kStretch = 44;
constexpr int32_t kBreak = 46;
constexpr int32_t kShortcut = 48;
constexpr int32_t kPresetOk = 50;
constexpr int32_t kPresetCancel = 51;

// Items of the preset menu.
constexpr int32_t kItemNew = 5;
constexpr int32_t kItemImport = 10;
constexpr int32_t kItemExport = 20;
constexpr int32_t kItemReset = 30;
// Preset i becomes item 10000 + i for choosing and 20000 + i for deleting, so preset 3 is 10003
// and 20003. The two ranges stay apart for up to 10000 presets, and the single commands above must
// stay below both.
constexpr int32_t kItemChooseBase = 10000;
constexpr int32_t kItemDeleteBase = 20000;
// Items of the field menus.
constexpr int32_t kItemGroupBase = 10000;
// An offset for the index into the blending mode list, not for the mode number itself. It may
// overlap the preset menu's ids because each menu interprets only its own result.
constexpr int32_t kItemModeBase = 1000;

constexpr int32_t kPresetWidth = 477;
// The content takes 18 rows of 19 and four separators of 6, which is 366, and the button row of 17
// brings it to 383. A further row in BuildPresetWindow needs a larger height here.
constexpr int32_t kPresetHeight = 384;
constexpr int32_t kPresetRow = 17;
// Two more than the row height, which leaves a gap of two between neighbouring gadgets.
constexpr int32_t kPresetRowPitch = 19;
constexpr int32_t kSeparatorPitch = 6;
constexpr int32_t kPresetButtonWidth = 127;
constexpr uint32_t kPresetWindowFlags = cAIRequester::kCreateModal | cAIRequester::kCreatePopupPosition;
constexpr uint32_t kRed = 0xFFFF0000u;

constexpr uint32_t kEventMade = 100;
using nRequesterIds::kEventDeleting;
using nRequesterIds::kEventGadgetDown;
using nRequesterIds::kEventGadgetUp;
using nRequesterIds::kEventTypedKeys;
constexpr uint32_t kEventClose = 104;

const char16_t* const kSection = u"NewLayerPreset";
// A display text and a pattern, each ended by a zero; the literal's own closing zero adds the
// empty entry that ends the list.
const char16_t* const kIniFilter = u"*.ini\0*.ini\0";

// Borrowed from the preset list, never owned here. Whatever replaces or removes presets (import,
// reset, delete, cancel) has to set it again afterwards, or it could point to a preset that is
// gone.
cNewLayerPreset* gCurrent = nullptr;
tOpenKeyboardConfiguration gOpenKeyboard = nullptr;
tIsXSheetOptionOn gXSheetOption = nullptr;

using nBase::nUserInteraction::LocalizedText;

cNewLayerPresetList& Presets() {
    return GetNewLayerPresets();
}

// Null until the opener has set the user data, which happens after CreateRequester returns, and
// null again once CloseWindow has cleared it. Callers must therefore test the result.
cPanelNewLayerPreset* PresetPanelOf(cAIRequester* window) {
    return static_cast<cPanelNewLayerPreset*>(cAIRequester::GetUserData(window));
}

// Closes the window; the run that opened it ends.
void CloseWindow(cAIRequester* window) {
    // Detaches the panel first, so that events sent during deletion find no panel and do nothing.
    // The window must not be used after this function returns.
    cAIRequester::SetUserData(window, nullptr);
    cAIRequester::Delete(window);
}

// A value menu: one item per id (kMenuSeparatorId: a separator) with the current value marked. The chosen id, or -1.
int32_t PopupChoices(cAIRequester* window, int32_t gadget, const std::vector<int32_t>& ids, cWString (*label)(int32_t),
                     int32_t current) {
    // The ids are both the menu's item ids and the values stored in the preset, so callers can
    // pass the result on without translating it. Their order in the list is only the order of
    // display.
    cAIMenu menu;
    for (const int32_t id : ids) {
        if (id == kMenuSeparatorId) {
            menu.AddSeparator();
        } else {
            menu.AddItem(label(id), id, kMenuItemNoSplit | (id == current ? kMenuItemMarked : 0), nullptr, nullptr);
        }
    }
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, gadget);
}

cWString BehaviourLabel(int32_t value) {
    // Ordinary behaviours are offsets from the base text: value 2 gives text 25131. The "current"
    // value lies outside that run and needs its own text.
    return value == cNewLayerPreset::kCurrentBehaviour ? LocalizedText(kTextCurrentLayer)
                                                       : LocalizedText(kTextBehaviourBase + uint32_t(value));
}

void ChoosePresetGroup(cAIRequester* window, cNewLayerPreset& preset) {
    // May be null, or have no colour groups; the menu then offers only the entry for the current
    // layer's group.
    cMultiProject* clip = GetCurrentProject();
    cAIMenu menu;
    const int32_t current = preset.GetColorGroup();
    menu.AddItem(LocalizedText(kTextCurrentLayer), cNewLayerPreset::kCurrentGroup,
                 kMenuItemNoSplit | (current == cNewLayerPreset::kCurrentGroup ? kMenuItemMarked : 0), nullptr,
                 nullptr);
    menu.AddSeparator();
    if (clip != nullptr && clip->mColorGroups != nullptr) {
        // Group items are numbered from kItemGroupBase, so item 10003 stands for group 3 and is
        // stored as 3 below.
        FillMenu(*clip->mColorGroups, menu, current, kItemGroupBase, false, kColorGroupFirstItemNoGroup);
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, kGroup);
    // Has to wait until the popup has returned, since the open menu may still draw the swatches.
    FreeColorGroupSwatches();
    // The edit entry shares the base offset with the groups, so it is singled out before the range
    // test. It opens the groups panel and leaves the preset unchanged.
    if (chosen == kItemGroupBase + kColorGroupEditItem) {
        if (clip != nullptr && clip->mColorGroups != nullptr) {
            OpenColorGroupsPanel(*clip->mColorGroups);
        }
    } else if (chosen == cNewLayerPreset::kCurrentGroup) {
        preset.SetColorGroup(chosen);
    } else if (chosen >= kItemGroupBase && chosen < kItemGroupBase + cLayerColorGroups::kCount) {
        preset.SetColorGroup(chosen - kItemGroupBase);
    }
}

void ChooseBlendingMode(cAIRequester* window, cNewLayerPreset& preset) {
    // Comes before the mode numbers are read, so that the list is filled when the menu is built
    // from it.
    RegisterBlendingModes();
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    const int32_t current = preset.GetBlendingMode();
    cAIMenu menu;
    menu.AddItem(LocalizedText(kTextCurrentLayer), cNewLayerPreset::kCurrentBlendingMode,
                 kMenuItemNoSplit | (current == cNewLayerPreset::kCurrentBlendingMode ? kMenuItemMarked : 0), nullptr,
                 nullptr);
    menu.AddSeparator();
    for (int32_t i = 0; i < numbers.Count(); ++i) {
        // The item carries the index and not the mode number: choosing item 1004 stores
        // numbers[4]. This keeps the ids in one gapless range whatever the mode numbers are.
        menu.AddItem(GetBlendingModeDisplayName(numbers[i]), kItemModeBase + i,
                     kMenuItemNoSplit | (numbers[i] == current ? kMenuItemMarked : 0), nullptr, nullptr);
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, kMode);
    if (chosen == cNewLayerPreset::kCurrentBlendingMode) {
        preset.SetBlendingMode(chosen);
    } else if (chosen >= kItemModeBase && chosen < kItemModeBase + numbers.Count()) {
        preset.SetBlendingMode(numbers[chosen - kItemModeBase]);
    }
}

// Opens the menu of a value field and stores the choice.
void ChooseFieldValue(cAIRequester* window, int32_t gadget) {
    // Without a current preset there is nothing to write to, so the fields open no menu even
    // though the refresh leaves them enabled.
    cNewLayerPreset* preset = gCurrent;
    if (preset == nullptr) {
        return;
    }
    const int32_t sep = kMenuSeparatorId;
    int32_t chosen = -1;
    switch (gadget) {
    case kType: {
        // Type 2 is offered only while the exposure-sheet option is on. A preset that already has
        // type 2 keeps it when the option is off; the menu then simply marks no entry.
        std::vector<int32_t> ids{0, 1};
        if (gXSheetOption != nullptr && gXSheetOption()) {
            ids.push_back(2);
        }
        chosen = PopupChoices(window, gadget, ids, GetPresetTypeName, preset->GetType());
        if (chosen >= 0) {
            preset->SetType(chosen);
        }
        break;
    }
    case kSource:
        // Source applies to scribbles only. The type is tested here as well as in the refresh that
        // disables the gadget, so a press cannot change the value for another type.
        if (preset->GetType() == cNewLayerPreset::kTypeScribbles) {
            chosen = PopupChoices(window, gadget, {0, 1, 2}, GetPresetSourceName, preset->GetSource());
            if (chosen >= 0) {
                preset->SetSource(chosen);
            }
        }
        break;
    case kPosition:
        chosen =
            PopupChoices(window, gadget, {0, 1, sep, 2, 3, sep, 4, 5}, GetPresetPositionName, preset->GetPosition());
        if (chosen >= 0) {
            preset->SetPosition(chosen);
        }
        break;
    case kStart:
        // The numbers are the stored values in display order: the first entry stores 8, the second
        // 4. Rearranging the menu means moving numbers, never renumbering them, because existing
        // presets hold these values.
        chosen = PopupChoices(window, gadget, {8, 4, 5, 2, 3, 6, 7, 0, 1}, GetPresetStructureStartName,
                              preset->GetStructureStart());
        if (chosen >= 0) {
            preset->SetStructureStart(chosen);
        }
        break;
    case kEnd:
        chosen = PopupChoices(window, gadget, {8, 4, 5, 2, 3, 6, 7, 0, 1}, GetPresetStructureEndName,
                              preset->GetStructureEnd());
        if (chosen >= 0) {
            preset->SetStructureEnd(chosen);
        }
        break;
    case kContent:
        chosen = PopupChoices(window, gadget, {2, 0, 1}, GetPresetStructureContentName, preset->GetStructureContent());
        if (chosen >= 0) {
            preset->SetStructureContent(chosen);
        }
        break;
    case kGroup:
        ChoosePresetGroup(window, *preset);
        break;
    case kMode:
        ChooseBlendingMode(window, *preset);
        break;
    case kPre:
    case kPost:
        // The reverse of the source field: pre and post behaviour apply to every type except
        // scribbles. Both gadgets share one menu, and the gadget id decides which value is read
        // and written.
        if (preset->GetType() != cNewLayerPreset::kTypeScribbles) {
            const int32_t value = gadget == kPre ? preset->GetPreBehaviour() : preset->GetPostBehaviour();
            chosen = PopupChoices(window, gadget, {1000, sep, 0, 1, 2, 3}, BehaviourLabel, value);
            if (chosen >= 0) {
                if (gadget == kPre) {
                    preset->SetPreBehaviour(chosen);
                } else {
                    preset->SetPostBehaviour(chosen);
                }
            }
        }
        break;
    default:
        return;
    }
    // Also runs when the menu was dismissed. A new type changes which other fields are enabled, so
    // the whole window is refreshed and not just the one field.
    RefreshNewLayerPresetPanel(window);
}

// The folder of a chosen file, kept under "NewLayerPreset" of "Main".
void RememberFolder(const cWString& file) {
    const cFilePath path(file);
    SetConfigString(cWString(u"Main"), cWString(kSection), path.GetParent().GetText());
}

void ImportFile() {
    cWString folder = GetConfigString(cWString(u"Main"), cWString(kSection), cWString());
    cWString file;
    if (RunSystemOpenDialog(folder, file, LocalizedText(kTextPresetImport), kIniFilter, 0) != 1) {
        return;
    }
    // The folder is stored as soon as a file is chosen, before the import, so it is remembered
    // whatever the file turns out to contain.
    RememberFolder(file);
    const cConfigFile presets{cFilePath(file)};
    ImportPresets(Presets(), presets, cWString(kSection));
    // The import may have changed the list, so the old pointer is looked up again instead of being
    // trusted to still belong to it.
    gCurrent = FindPresetOrDefault(Presets(), gCurrent);
}

void ExportFile() {
    cWString folder = GetConfigString(cWString(u"Main"), cWString(kSection), cWString());
    cWString file;
    if (RunSystemSaveDialog(folder, file, LocalizedText(kTextPresetExport), kIniFilter, 0) != 1) {
        return;
    }
    RememberFolder(file);
    cFilePath path(file);
    // Sets the extension to ini whatever name was typed in the dialog.
    path.SetExtensionName(cWString(u"ini"));
    cConfigFile target(path);
    // Clears the section before writing, so that entries of an earlier export to the same file
    // cannot survive. Without it, a shorter list would leave old presets behind the new ones.
    target.RemoveSection(cWString(kSection));
    SavePresets(Presets(), target, cWString(kSection));
    if (target.Save() != 0) {
        nBase::nUserInteraction::WarningDefaultButton(LocalizedText(kTextNotWritten));
    }
}

void RunPresetMenu(cAIRequester* window) {
    cNewLayerPresetList& list = Presets();
    cAIMenu menu;
    menu.AddItem(LocalizedText(kTextNewPreset), kItemNew, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddSeparator();
    // The action names let the menu show each preset's shortcut.
    std::vector<std::string> actions;
    // All strings are built before the menu takes a pointer to any of them. A growing vector moves
    // its strings, and a short string keeps its characters inside itself, so a pointer taken
    // during this loop could dangle. The vector must also outlive the popup.
    for (int32_t i = 0; i < list.Count(); ++i) {
        const cWString id = list.At(i)->GetIdentity().ToString();
        // Narrows each character to one byte, which loses nothing as long as the identity text is
        // plain ASCII.
        actions.push_back(std::string(id.View().begin(), id.View().end()));
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
        menu.AddItem(list.At(i)->GetName(), kItemChooseBase + i,
                     kMenuItemNoSplit | (list.At(i) == gCurrent ? kMenuItemMarked : 0), actions[size_t(i)].c_str(),
                     nullptr);
    }
    menu.AddSeparator();
    menu.PushPath(LocalizedText(kTextDeleteMenu));
    for (int32_t i = 0; i < list.Count(); ++i) {
        menu.AddItem(list.At(i)->GetName(), kItemDeleteBase + i, kMenuItemNoSplit, nullptr, nullptr);
    }
    menu.PopPath();
    menu.AddSeparator();
    menu.AddItem(LocalizedText(kTextPresetReset), kItemReset, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddItem(LocalizedText(kTextPresetImport), kItemImport, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddItem(LocalizedText(kTextPresetExport), kItemExport, kMenuItemNoSplit, nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, kPresetMenu);

    // The bounds use the current count, so -1 from a dismissed menu and the small command ids fall
    // through both ranges.
    if (chosen >= kItemDeleteBase && chosen < kItemDeleteBase + list.Count()) {
        const int32_t index = chosen - kItemDeleteBase;
        cWString question = LocalizedText(kTextDeleteQuestion);
        question += list.At(index)->GetName();
        if (AskYesNo(question) == 1) {
            RemovePresetAt(list, index);
            // Selects the preset that moved into the gap, or the new last one. With three presets,
            // deleting index 0 selects the new index 0, while deleting index 2 leaves two and
            // selects index 1. An emptied list leaves no current preset.
            gCurrent = list.Count() == 0 ? nullptr : list.At(index < list.Count() ? index : list.Count() - 1);
        }
    } else if (chosen >= kItemChooseBase && chosen < kItemChooseBase + list.Count()) {
        gCurrent = list.At(chosen - kItemChooseBase);
    } else if (chosen == kItemNew) {
        auto* preset = new cNewLayerPreset();
        // On 0 the list has taken over the preset. Any other result leaves it with this function,
        // which must delete it, and the selection stays as it was.
        if (AddPreset(list, preset) == 0) {
            gCurrent = preset;
        } else {
            delete preset;
        }
    } else if (chosen == kItemReset) {
        if (AskYesNo(LocalizedText(kTextResetQuestion)) == 1) {
            LoadDefaultPresets(list);
            // Passes null instead of gCurrent, because loading the defaults may have removed the
            // preset it pointed to.
            gCurrent = FindPresetOrDefault(list, nullptr);
        }
    } else if (chosen == kItemImport) {
        ImportFile();
    } else if (chosen == kItemExport) {
        ExportFile();
    }
    RefreshNewLayerPresetPanel(window);
}

void Cancel(cAIRequester* window) {
    // Copies the identity before the restore, since restoring can replace the preset objects and
    // leave gCurrent dangling. The same preset is then found again by identity; one that is not in
    // the restored list gives null, and the next opening picks a default.
    const cGUID identity = gCurrent != nullptr ? gCurrent->GetIdentity() : cGUID();
    EndPresetEdit(Presets(), true);
    gCurrent = identity.IsSet() ? Presets().FindByIdentity(identity) : nullptr;
    CloseWindow(window);
}

void Confirm(cAIRequester* window) {
    EndPresetEdit(Presets(), false);
    CloseWindow(window);
}

void GadgetReleased(cAIRequester* window, const cAIPointerEvent& pointer) {
    const int32_t id = pointer.gadget;
    // OK, Cancel and the preset menu come before the test for a current preset. They have to work
    // with an empty list too, where the menu is the way to get a preset again. The first two
    // return at once because the window is already deleted.
    if (id == kPresetOk) {
        Confirm(window);
        return;
    }
    if (id == kPresetCancel) {
        Cancel(window);
        return;
    }
    if (id == kPresetMenu) {
        RunPresetMenu(window);
        return;
    }
    cNewLayerPreset* preset = gCurrent;
    if (preset == nullptr) {
        return;
    }
    switch (id) {
    case kCreate:
        // Makes the layer and leaves the window open. No preset field changes, so no refresh is
        // needed.
        preset->CreateLayer();
        return;
    case kName:
        preset->SetName(cAIRequester::GetGadgetText(window, kName));
        // The list is kept in order of name, so a rename can move the preset to another index.
        // gCurrent is a pointer and keeps its selection, where a stored index would not.
        SortPresets(Presets());
        break;
    case kPattern:
        preset->SetPattern(cAIRequester::GetGadgetText(window, kPattern));
        break;
    case kLock:
        // Stores the opposite of what the gadget shows at this event, and the refresh below sets
        // the gadget from the stored value. A selected lock thus becomes false in the preset and
        // is then drawn unselected. The other three toggles work the same way.
        preset->SetLockPosition(!window->IsGadgetSelected(kLock));
        break;
    case kCollapse:
        preset->SetCollapse(!window->IsGadgetSelected(kCollapse));
        break;
    case kStretch:
        preset->SetAutoStretchLayer(!window->IsGadgetSelected(kStretch));
        break;
    case kBreak:
        preset->SetAutoBreakInstance(!window->IsGadgetSelected(kBreak));
        break;
    case kShortcut:
        // The refresh after this switch reads the shortcut again, so a change made before the
        // opener returns shows up at once.
        if (gOpenKeyboard != nullptr) {
            gOpenKeyboard();
        }
        break;
    default:
        return;
    }
    RefreshNewLayerPresetPanel(window);
}

// Adds a label and its field on row y: the label in the left half, the field in the right half.
struct cLayout {
    cAIRequester* window;
    cIntRect area;
    // Top of the next row. Separator and Labelled advance it, so the order of the calls is the
    // order on screen; gadgets added directly must advance it themselves.
    int32_t y;

    int32_t FieldX() const { return area.x + area.width / 2; }
    // The remainder and not a second half, so an odd width loses nothing: 475 splits into 237 for
    // the label side and 238 for the field.
    int32_t FieldWidth() const { return area.width - area.width / 2; }
    // Four less than the left half, which keeps the label text clear of the field.
    cIntRect LabelRect() const { return cIntRect{false, area.x, y, area.width / 2 - 4, kPresetRow}; }
    cIntRect FieldRect() const { return cIntRect{false, FieldX(), y, FieldWidth(), kPresetRow}; }

    // A line two high, placed two below y within a pitch of six, so it has equal space above and
    // below.
    void Separator(int32_t id) {
        window->AddSeparator(id, 0, cIntRect{false, area.x, y + 2, area.width, 2}, cWString());
        y += kSeparatorPitch;
    }
    // The kind selects the gadget: 's' a text field, 'c' a toggle, 'b' a button, and any other
    // letter a value field that opens a menu. A help id of 0 adds no help text. Fields start
    // empty, because the refresh fills them.
    void Labelled(int32_t labelId, uint32_t label, int32_t fieldId, uint32_t help, char kind) {
        window->AddText(labelId, LabelRect(), LocalizedText(label));
        switch (kind) {
        case 's':
            window->AddStringGadget(fieldId, FieldRect(), cWString());
            break;
        case 'c':
            window->AddToggleGadget(fieldId, FieldRect(), cWString(), false);
            break;
        case 'b':
            window->AddActionButton(fieldId, FieldRect(), cWString());
            break;
        default:
            window->AddValueField(fieldId, FieldRect(), cWString());
            break;
        }
        if (help != 0) {
            window->SetGadgetHelp(fieldId, LocalizedText(help), cWString());
        }
        y += kPresetRowPitch;
    }
};

void BuildPresetWindow(cAIRequester* window) {
    // The bare ids used below belong to separators and labels that no other code addresses. They
    // share one number space with the named gadgets, so a new id must differ from both.
    cLayout layout{window, window->GetRect(3), 0};
    layout.y = layout.area.y;
    window->AddValueField(kPresetMenu, cIntRect{false, layout.area.x, layout.y, layout.area.width, kPresetRow},
                          cWString());
    window->SetGadgetHelp(kPresetMenu, LocalizedText(11030020), cWString());
    layout.y += kPresetRowPitch;
    layout.Separator(12);
    layout.Labelled(13, 11030005, kName, 11030021, 's');
    layout.Labelled(15, 11030008, kType, 11030024, 'v');
    layout.Labelled(kSourceLabel, 11030090, kSource, 11030094, 'v');
    layout.Separator(19);
    layout.Labelled(20, 11030009, kPosition, 11030025, 'v');
    layout.Labelled(22, 11030091, kStart, 11030095, 'v');
    layout.Labelled(24, 11030092, kEnd, 11030096, 'v');
    layout.Labelled(26, 11030093, kContent, 11030096, 'v');
    layout.Separator(28);
    layout.Labelled(29, 11030011, kGroup, 11030027, 'v');
    layout.Labelled(31, 11030012, kMode, 11030028, 'v');
    layout.Labelled(kPreLabel, 11030013, kPre, 11030029, 'v');
    layout.Labelled(kPostLabel, 11030014, kPost, 11030030, 'v');
    layout.Labelled(37, 11030015, kPattern, 11030031, 's');
    layout.Labelled(39, 11030016, kLock, 11030032, 'c');
    layout.Labelled(41, 11030017, kCollapse, 11030033, 'c');
    layout.Labelled(43, 11030018, kStretch, 11030034, 'c');
    layout.Labelled(45, 11030019, kBreak, 11030035, 'c');
    layout.Labelled(47, 11030098, kShortcut, 0, 'b');
    layout.Separator(49);
    const cIntRect& area = layout.area;
    window->AddActionButton(kPresetOk, cIntRect{false, area.x, layout.y, kPresetButtonWidth, kPresetRow},
                            LocalizedText(11030099));
    window->AddActionButton(
        kPresetCancel,
        cIntRect{false, area.x + area.width - kPresetButtonWidth, layout.y, kPresetButtonWidth, kPresetRow},
        LocalizedText(1006));
    // The three buttons share the last row: left edge, right edge and centre. At a width of 477
    // they start at 0, 350 and 175, each 127 wide, so they do not touch.
    window->AddActionButton(
        kCreate,
        cIntRect{false, area.x + (area.width - kPresetButtonWidth) / 2, layout.y, kPresetButtonWidth, kPresetRow},
        LocalizedText(11030007));
    window->SetGadgetHelp(kCreate, LocalizedText(11030023), cWString());
}

} // namespace

cPanelNewLayerPreset::~cPanelNewLayerPreset() {
    // Covers a panel destroyed while its window is still open. Closing also clears the window's
    // user data, so no later event can reach the dead object. After a normal run mWindow is
    // already null.
    if (mWindow != nullptr && IsRequesterValid(mWindow)) {
        CloseWindow(mWindow);
    }
}

cNewLayerPreset* GetCurrentNewLayerPreset() {
    return gCurrent;
}
void SetCurrentNewLayerPreset(cNewLayerPreset* preset) {
    // Stored without checking that the preset is in the list; the next opening passes it through
    // FindPresetOrDefault before using it.
    gCurrent = preset;
}
void SetKeyboardConfigurationOpener(tOpenKeyboardConfiguration opener) {
    gOpenKeyboard = opener;
}
void SetXSheetOptionQuery(tIsXSheetOptionOn query) {
    gXSheetOption = query;
}

void RefreshNewLayerPresetPanel(cAIRequester* window) {
    if (window == nullptr) {
        return;
    }
    const cNewLayerPreset* p = gCurrent;
    // Groups all changes into one update. EndUpdate at the bottom must be reached, so no early
    // return belongs between the two.
    cAIRequester::BeginUpdate(window);
    auto field = [&](int32_t id, const cWString& text) {
        window->SetGadgetLabel(id, p != nullptr ? text : cWString());
    };
    const cWString name = p != nullptr ? p->GetName() : cWString();
    window->SetGadgetLabel(kPresetMenu, name);
    cAIRequester::SetStringGadgetText(window, kName, name);
    if (p != nullptr) {
        field(kType, GetPresetTypeName(p->GetType()));
        field(kPosition, GetPresetPositionName(p->GetPosition()));
        field(kStart, GetPresetStructureStartName(p->GetStructureStart()));
        field(kEnd, GetPresetStructureEndName(p->GetStructureEnd()));
        field(kContent, GetPresetStructureContentName(p->GetStructureContent()));
        field(kGroup, GetPresetColorGroupName(p->GetColorGroup()));
        field(kMode, GetPresetBlendingModeName(p->GetBlendingMode()));
        field(kPre, GetPresetBehaviourName(p->GetPreBehaviour()));
        field(kPost, GetPresetBehaviourName(p->GetPostBehaviour()));
        field(kSource, GetPresetSourceName(p->GetSource()));
    } else {
        for (const int32_t id : {kType, kPosition, kStart, kEnd, kContent, kGroup, kMode, kPre, kPost, kSource}) {
            window->SetGadgetLabel(id, cWString());
        }
    }
    cAIRequester::SetStringGadgetText(window, kPattern, p != nullptr ? p->GetPattern() : cWString());
    cAIRequester::SelectGadget(window, kLock, p != nullptr && p->GetLockPosition());
    cAIRequester::SelectGadget(window, kCollapse, p != nullptr && p->GetCollapse());
    cAIRequester::SelectGadget(window, kStretch, p != nullptr && p->GetAutoStretchLayer());
    cAIRequester::SelectGadget(window, kBreak, p != nullptr && p->GetAutoBreakInstance());
    const bool scribbles = p != nullptr && p->GetType() == cNewLayerPreset::kTypeScribbles;
    // Pre and post are enabled when source is not, and the other way round, for any current
    // preset. Without a preset all four are enabled, and the null tests in the handlers keep them
    // from doing anything.
    for (const int32_t id : {kPreLabel, kPre, kPostLabel, kPost}) {
        window->EnableGadget(id, scribbles ? 0 : 1);
    }
    for (const int32_t id : {kSourceLabel, kSource}) {
        window->EnableGadget(id, scribbles || p == nullptr ? 1 : 0);
    }
    cWString shortcut;
    // The query is an optional hook; without it the preset counts as having no shortcut. Shortcuts
    // are looked up by identity and not by name, so renaming a preset does not lose them.
    if (p != nullptr && ToolkitSeams().getActionShortcuts != nullptr) {
        shortcut = ToolkitSeams().getActionShortcuts(p->GetIdentity().ToString());
    }
    if (p == nullptr) {
        window->SetGadgetLabel(kShortcut, cWString());
        // Takes back the red that an earlier refresh may have set for a preset without a shortcut.
        window->SetGadgetTextColor(kShortcut, 0, false);
    } else if (!shortcut.IsEmpty()) {
        cWString text(u"[");
        text += shortcut;
        text += u"]";
        window->SetGadgetLabel(kShortcut, text);
        window->SetGadgetTextColor(kShortcut, 0, false);
    } else {
        window->SetGadgetLabel(kShortcut, LocalizedText(kTextNoShortcut));
        window->SetGadgetTextColor(kShortcut, kRed, true);
    }
    cAIRequester::EndUpdate(window);
}

int64_t NewLayerPresetPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    // What data points to depends on the event code, so it is cast only inside the case that knows
    // its type. Each event returns 1, whether it was handled or not.
    cPanelNewLayerPreset* panel = PresetPanelOf(window);
    switch (code) {
    case kEventMade:
        if (panel != nullptr) {
            panel->mWindow = window;
        }
        break;
    case kEventDeleting:
        if (panel != nullptr) {
            panel->mWindow = nullptr;
        }
        break;
    case kEventClose:
        // The toolkit hides the window after this event, so it must not be deleted here: the edit ends and the
        // modal run stops, and the opener deletes the window.
        if (panel != nullptr) {
            EndPresetEdit(Presets(), false);
            cAIRequester::EndModal(window);
        }
        break;
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        // The length is tested before the first character is read. Only that character counts: 13
        // is Enter and 27 is Escape. Both delete the window, so nothing may touch it afterwards.
        if (panel == nullptr || typed == nullptr || typed->text.Length() == 0) {
            break;
        }
        if (typed->text[0] == 13) {
            Confirm(window);
        } else if (typed->text[0] == 27) {
            Cancel(window);
        }
        break;
    }
    // Menus open on the press, while buttons, toggles and text fields act on the release. No
    // gadget id is handled by both functions, so one click never acts twice; a new gadget should
    // keep to one of them.
    case kEventGadgetDown: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (panel != nullptr && pointer != nullptr) {
            ChooseFieldValue(window, pointer->gadget);
        }
        break;
    }
    case kEventGadgetUp: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (panel != nullptr && pointer != nullptr) {
            GadgetReleased(window, *pointer);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

void OpenNewLayerPresetPanel() {
    // Has to come before anything can change the list, because this copy is what Cancel restores.
    BackupPresets(Presets());
    gCurrent = FindPresetOrDefault(Presets(), gCurrent);
    // Lives on this function's stack while the window holds a pointer to it, so the window must be
    // closed or detached before the function returns.
    cPanelNewLayerPreset panel;
    cAIRequester* window = CreateRequester(cIntRect{false, 0, 0, kPresetWidth, kPresetHeight}, kPresetWindowFlags,
                                           LocalizedText(kTextPresetTitle), NewLayerPresetPanelCallback);
    if (window == nullptr) {
        // Without a window no edit can follow, so the backup taken above is dropped and the list
        // stays as it is.
        EndPresetEdit(Presets(), false);
        return;
    }
    cAIRequester::SetUserData(window, &panel);
    panel.mWindow = window;
    BuildPresetWindow(window);
    RefreshNewLayerPresetPanel(window);
    // Read before the run, since the window may be deleted when RunModal returns. The address
    // alone is not enough afterwards: another window could have been created at it, and the serial
    // tells the two apart.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // A run ended by the program's quit request leaves the window open: the edit is kept, as by the close gadget.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        // OK and Cancel have deleted the window by now and skip this block. The close event leaves
        // it alive after ending the edit itself, so on that path EndPresetEdit is called a second
        // time and must accept that.
        EndPresetEdit(Presets(), false);
        CloseWindow(window);
    }
    // CloseWindow detaches the panel before deleting, so the deleting event does not clear this
    // pointer. Clearing it here leaves the destructor nothing to close.
    panel.mWindow = nullptr;
}
