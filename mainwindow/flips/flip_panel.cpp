// The flip panel window, its flip menu and the settings dialogs of the three kinds.
#include "mainwindow/flips/flip_panel.h"

#include <algorithm>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/wide_string.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "mainwindow/action_table.h"
#include "mainwindow/flips/flip.h"
#include "mainwindow/key_table.h"
#include "mainwindow/key_texts.h"

// Shows one flip of the program-wide list in a small window, with a chooser that opens the flip
// menu and below it an area of settings rows. Rebuild lays everything out from the flip's current
// values, and there is no second copy of the settings: the events of the area write straight into
// the flip. Where a change alters the rows or the name, the area asks for an update event and the
// panel's handler rebuilds on it; other changes update single gadgets. The window, its area and
// the selected index are shared by all functions here.
cAIRequester* cPanelFlip::window = nullptr;
// Belongs to the window's gadgets, so it is set to null wherever those are removed or the window
// goes.
cAIRequester* cPanelFlip::area = nullptr;
// An index and not a pointer, so deleting a flip leaves nothing dangling. Rebuild pulls it back
// when it lies past the end of the list.
int32_t cPanelFlip::current = 0;

namespace {

constexpr uint32_t kFpEventUpdate = 6;
constexpr uint32_t kFpEventDeleted = 101;
constexpr uint32_t kFpEventCloseAsked = 104;
constexpr uint32_t kFpEventTextEdited = 106;
constexpr uint32_t kFpEventPressed = 200;
constexpr uint32_t kFpEventReleased = 201;
constexpr uint32_t kFpAlignLeft = 1;
constexpr uint32_t kFpAlignRight = 2;
constexpr uint32_t kFpTitle = 11074015;
constexpr uint32_t kFpNoFlip = 11074016;
constexpr uint32_t kFpNewFlip = 11074017;
constexpr uint32_t kFpDeleteFlip = 11074018;
constexpr uint32_t kFpAnyMark = 11074041;
constexpr uint32_t kFpSeveralMarks = 11074063;
constexpr uint32_t kFpNoShortcut = 11074028;
constexpr int32_t kFpWidth = 191;
constexpr int32_t kFpAreaBorder = 14;
constexpr int32_t kFpRow = 17;
// A row of 17 and a gap of 2. GetFlipDialogHeight has this pitch built into its numbers, so the
// two change together.
constexpr int32_t kFpPitch = 19;
constexpr uint32_t kFpDragStep = 212;

const char16_t kFpSection[] = u"PanelFlip";
const char16_t kFpIndexKey[] = u"CurrentFlipIndex";
const char16_t kFpLayoutPrefix[] = u"PanelFlip-";

// The gadgets of the rows that differ between the kinds (0: the kind has no such row).
struct cFpIds {
    // Each control stands next to its label so that one table describes a kind. The order of the
    // fields is the order of the values in the tables below.
    int32_t comeLabel, come, loopLabel, loop, pegsLabel, pegs, dirLabel, dir;
    int32_t rateLabel, rateArrows, rate;
    uint32_t rateText, rateHelp;
    int32_t shortcutLabel, shortcut;
    uint32_t shortcutText;
    int32_t backLabel, back;
};
// The rows common to the kinds use the fixed numbers 1 to 18, so the tables start at 19. From
// there a number means different things: 25 is the rate field here and the direction field of the
// manual kind. Code that tests such a number has to go through the table or check the kind as
// well.
constexpr cFpIds kFpBasicIds = {0, 0, 0, 0, 22, 21, 0, 0, 27, 26, 25, 11074026, 11074055, 24, 23, 11074027, 0, 0};
constexpr cFpIds kFpForwardIds = {22, 21, 20, 19, 24, 23, 0, 0, 33, 32, 31, 11074026, 11074055, 27, 26, 11074034, 30, 29};
constexpr cFpIds kFpManualIds = {20, 19, 22, 21, 24, 23, 26, 25, 32, 31, 30, 11074032, 11074062, 29, 28, 11074027, 0, 0};

const cWString& FpText(uint32_t id) {
    return GetLocalizedText(id);
}

// Null when the list is empty, so each caller tests it.
cFlip* FpSelected() {
    return GetFlipAt(cPanelFlip::current);
}

// A FlipType outside the three kinds gets the basic table.
const cFpIds& FpIdsOf(const cFlip& flip) {
    return flip.FlipType == kFlipKindForwardBackward ? kFpForwardIds
           : flip.FlipType == kFlipKindManually      ? kFpManualIds
                                                     : kFpBasicIds;
}

// Narrow windows can make a computed width zero or negative, such as the control column less its
// arrows; the gadget then gets a width of 1.
cIntRect FpBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(width, 1), std::max(height, 1)};
}

// Returns a reference so that one function serves showing and changing. For a manual flip it is
// Step and not a frame rate. The last cast takes what remains to be a manual flip, so a further
// kind needs its own test above it.
double& FpRateOf(cFlip& flip) {
    if (auto* basic = dynamic_cast<cFlipBasic*>(&flip))
        return basic->FPS;
    if (auto* stepping = dynamic_cast<cFlipForwardBackward*>(&flip))
        return stepping->FPS;
    return static_cast<cFlipManually&>(flip).Step;
}

// Points into the flip itself. Null means that the kind has no such setting, which is the case for
// a basic flip.
bool* FpComeBackOf(cFlip& flip) {
    if (auto* stepping = dynamic_cast<cFlipForwardBackward*>(&flip))
        return &stepping->ComeBackToOrigin;
    if (auto* manual = dynamic_cast<cFlipManually*>(&flip))
        return &manual->ComeBackToOrigin;
    return nullptr;
}

// Without a current clip or its colour groups the mark's number stands in for the name, for
// example "5".
cWString FpMarkName(int32_t mark) {
    const cMultiProject* clip = GetCurrentProject();
    if (clip != nullptr && clip->mColorGroups != nullptr)
        return clip->mColorGroups->GetName(mark);
    return cWString::Format(u"%d", mark);
}

uint32_t FpMarkColor(int32_t mark) {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mColorGroups != nullptr ? clip->mColorGroups->GetColor(mark) : 0xFF808080u;
}

// Keeps the digits of the text (and its points, for rates).
void FpKeepCharacters(cWString& text, bool points) {
    // With points allowed "12a.5" becomes "12.5", without them "125". A minus sign is dropped as
    // well, so negative numbers cannot be typed.
    cWString kept;
    for (int32_t i = 0; i < text.Length(); ++i)
        if ((text[i] >= u'0' && text[i] <= u'9') || (points && text[i] == u'.'))
            kept += text[i];
    text = kept;
}

// The dialog's own events never rebuild the window while they run in its area: the window is asked for the update
// event that the main loop sends after the input, and rebuilds then.
void FpRebuildLater() {
    if (cPanelFlip::window != nullptr)
        RequestUpdateEvent(cPanelFlip::window);
}

// ---- The settings dialog -----------------------------------------------------------------------------------------

void FpAddShortcutButton(cAIRequester* dialog, const cIntRect& rect, int32_t id, const cGUID& action,
                       uint32_t helpBound, uint32_t helpFree) {
    // Bindings are looked up by the text form of the action's identifier. Bound and unbound
    // actions get different help texts, and the unbound one a text colour of its own.
    const cWString bindings = GetActionShortcuts(action.ToString());
    if (!bindings.IsEmpty()) {
        dialog->AddActionButton(id, rect, u"[" + FormatShortcutText(bindings) + u"]");
        dialog->SetGadgetHelp(id, FpText(helpBound), cWString());
    } else {
        dialog->AddActionButton(id, rect, FpText(kFpNoShortcut));
        dialog->SetGadgetTextColor(id, 0xFFFF0000u, true);
        dialog->SetGadgetHelp(id, FpText(helpFree), cWString());
    }
}

// Rows are placed from top to bottom by y, which the helpers below move on. The dialog has to be
// the emptied area of the flip passed in, because the gadget numbers come from that flip's kind.
void FpBuildDialog(cAIRequester* dialog, cFlip& flip) {
    const cFpIds& ids = FpIdsOf(flip);
    cAIRequester::BeginUpdate(dialog);
    cAIRequester::RemoveAllGadgets(dialog);
    const cIntRect inner = dialog->GetRect(3);
    // The labels and the controls share the width with 3 between them. An inner width of 171 gives
    // labels of 84 and controls of 84 starting at 87; an odd pixel goes to the controls.
    const int32_t left = (inner.width - 3) / 2;
    const int32_t controlX = inner.x + left + 3;
    const int32_t controlWidth = inner.x + inner.width - controlX;
    int32_t y = inner.y;
    // Leaves y where it is, so that the control can be put on the same row. A help number of 0
    // means no help.
    auto label = [&](int32_t id, uint32_t text, uint32_t help) {
        dialog->AddTextAligned(id, FpBox(inner.x, y, left, kFpRow), FpText(text), kFpAlignRight);
        if (help != 0)
            dialog->SetGadgetHelp(id, FpText(help), cWString());
    };
    auto value = [&](int32_t labelId, int32_t id, uint32_t text, uint32_t help, const cWString& shown) {
        label(labelId, text, help);
        dialog->AddValueField(id, FpBox(controlX, y, controlWidth, kFpRow), shown);
        if (help != 0)
            dialog->SetGadgetHelp(id, FpText(help), cWString());
        y += kFpPitch;
    };
    // The field ends 25 before the right edge and the arrows take the last 21, which leaves a gap
    // of 4. For the custom limits the arrows' number is the field's plus one, and FpStepInDialog
    // relies on that.
    auto number = [&](int32_t labelId, int32_t arrows, int32_t id, uint32_t text, uint32_t help, const cWString& shown) {
        label(labelId, text, help);
        dialog->AddStringGadget(id, FpBox(controlX, y, controlWidth - 25, kFpRow), shown);
        dialog->AddGadgetKind14(arrows, FpBox(inner.x + inner.width - 21, y, 21, kFpRow), cWString());
        for (int32_t gadget : {id, arrows})
            dialog->SetGadgetHelp(gadget, FpText(help), cWString());
        y += kFpPitch;
    };
    // A number of 0 adds nothing and does not move y, so the calls below can name rows that the
    // kind does not have.
    auto toggle = [&](int32_t labelId, int32_t id, uint32_t text, uint32_t help, bool on) {
        if (id == 0)
            return;
        dialog->AddTextAligned(labelId, FpBox(inner.x, y, inner.width - 25, kFpRow), FpText(text), kFpAlignRight);
        dialog->AddToggleGadget(id, FpBox(inner.x + inner.width - 21, y, 21, kFpRow), cWString(), on);
        for (int32_t gadget : {labelId, id})
            dialog->SetGadgetHelp(gadget, FpText(help), cWString());
        y += kFpPitch;
    };

    dialog->AddTextAligned(2, FpBox(inner.x, y, inner.width, kFpRow), FpText(11074019), kFpAlignLeft);
    y += kFpPitch;
    dialog->AddStringGadget(1, FpBox(inner.x, y, inner.width, kFpRow), flip.Name);
    dialog->SetGadgetHelp(1, FpText(11074044), cWString());
    y += kFpPitch;
    label(4, 11074020, 0);
    dialog->AddTextAligned(3, FpBox(controlX, y, controlWidth, kFpRow), GetFlipKindText(flip.FlipType), kFpAlignRight);
    y += kFpPitch;
    value(10, 9, 11074021, 11074045, GetFlipLimitText(flip.LimitType));
    // These rows depend on the chosen limit, as the marks row depends on the chosen keys. That is
    // why a new choice rebuilds the dialog instead of changing one text.
    if (flip.LimitType == kFlipLimitCustom) {
        number(15, 14, 13, 11074022, 11074046, cWString::Format(u"%d", flip.CustomLimitLeft));
        number(18, 17, 16, 11074023, 11074047, cWString::Format(u"%d", flip.CustomLimitRight));
    }
    if (flip.LimitType == kFlipLimitImageMarks)
        value(12, 11, 11074042, 11074048,
              flip.LimitImageMarkId == 0 ? FpText(kFpAnyMark) : FpMarkName(flip.LimitImageMarkId));
    value(6, 5, 11074024, 11074049, GetFlipKeysText(flip.KeysType));
    if (flip.KeysType == kFlipKeysImageMarks)
        value(8, 7, 11074043, 11074050,
              flip.KeyImageMarkIds.empty()       ? FpText(kFpAnyMark)
              : flip.KeyImageMarkIds.size() == 1 ? FpMarkName(flip.KeyImageMarkIds[0])
                                                 : FpText(kFpSeveralMarks));
    // Null for a basic flip. The calls below test it themselves because their arguments are
    // evaluated before toggle can return for the number 0.
    const bool* comeBack = FpComeBackOf(flip);
    // The two kinds that have both rows order them differently.
    if (flip.FlipType == kFlipKindForwardBackward) {
        toggle(ids.loopLabel, ids.loop, 11074030, 11074054, flip.Loop);
        toggle(ids.comeLabel, ids.come, 11074029, 11074060, comeBack != nullptr && *comeBack);
    } else {
        toggle(ids.comeLabel, ids.come, 11074029, 11074060, comeBack != nullptr && *comeBack);
        toggle(ids.loopLabel, ids.loop, 11074030, 11074054, flip.Loop);
    }
    toggle(ids.pegsLabel, ids.pegs, 11074025, 11074051, flip.OutOfPegs);
    // Only the manual table has a direction row, which is what makes the cast to the manual kind
    // valid.
    if (ids.dir != 0)
        value(ids.dirLabel, ids.dir, 11074031, 11074061,
              GetFlipDirectionText(static_cast<cFlipManually&>(flip).Direction));
    // Two decimals are shown: 24 appears as "24.00" and 23.976 as "23.98".
    number(ids.rateLabel, ids.rateArrows, ids.rate, ids.rateText, ids.rateHelp,
           cWString::Format(u"%.2f", FpRateOf(flip)));
    label(ids.shortcutLabel, ids.shortcutText, 0);
    // This kind registers its forward and backward identifiers and not Auid, so its buttons have
    // to look up bindings under those two.
    if (auto* stepping = dynamic_cast<cFlipForwardBackward*>(&flip)) {
        FpAddShortcutButton(dialog, FpBox(controlX, y, controlWidth, kFpRow), ids.shortcut, stepping->ForwardAuid,
                          11074058, 11074056);
        // The shortcut helper does not move y, so the step to the second button is made here.
        y += kFpPitch;
        label(ids.backLabel, 11074033, 0);
        FpAddShortcutButton(dialog, FpBox(controlX, y, controlWidth, kFpRow), ids.back, stepping->BackwardAuid, 11074057,
                          11074057);
    } else {
        FpAddShortcutButton(dialog, FpBox(controlX, y, controlWidth, kFpRow), ids.shortcut, flip.Auid, 11074053,
                          11074052);
    }
    cAIRequester::EndUpdate(dialog);
    dialog->Redraw();
}

// A menu of choices with their values; the current one ticked. The chosen value, or -1.
int32_t FpChooseValue(cAIRequester* dialog, int32_t gadget, const std::vector<std::pair<cWString, int32_t>>& choices,
                    int32_t currentValue, uint32_t literal = 0) {
    // Items are numbered from 1, so the first choice differs from a result of 0. With the values 0
    // to 3 the second item returns 1. The values must not be negative, as -1 stands for no choice.
    // The literal argument counts from 1 and gives one item the no-split flag; its default 0 wraps
    // around to a number that no index reaches.
    cAIMenu menu;
    for (size_t i = 0; i < choices.size(); ++i)
        menu.AddItem(choices[i].first, int32_t(i) + 1,
                     (choices[i].second == currentValue ? kMenuItemMarked : 0) | (i == literal - 1 ? kMenuItemNoSplit : 0),
                     nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, 0, kMenuBelow, dialog, gadget);
    return chosen >= 1 && chosen <= int32_t(choices.size()) ? choices[size_t(chosen - 1)].second : -1;
}

void FpChooseKeyMarks(cAIRequester* dialog, cFlip& flip) {
    cAIMenu menu;
    // The item number is the mark itself, which lets the states be matched to marks after the
    // popup. The entry for any mark uses 10000 to stay clear of them.
    for (int32_t mark = 1; mark <= 12; ++mark) {
        const bool on = std::find(flip.KeyImageMarkIds.begin(), flip.KeyImageMarkIds.end(), mark) !=
                        flip.KeyImageMarkIds.end();
        menu.AddItemEx(FpMarkName(mark), mark, kMenuItemCheckBox | (on ? kMenuItemMarked : 0), nullptr, nullptr,
                       int32_t(FpMarkColor(mark)));
    }
    menu.AddSeparator();
    menu.AddItem(FpText(kFpAnyMark), 10000, 0, nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, 0, kMenuBelow, dialog, 7);
    if (chosen == 10000) {
        flip.SetKeyImageMarkIds({});
        return;
    }
    // For the remaining results the returned item does not matter: the marks are taken from the
    // check boxes as the menu left them, since several can be on at once.
    cValueArray<int32_t> ids;
    cValueArray<uint8_t> states;
    menu.CollectItems(&ids, &states);
    std::vector<int32_t> marks;
    // Going through the marks on the outside gives ascending order whatever the order in the menu,
    // and passes over entries that are not marks. With no box on, the list becomes empty, which
    // the dialog shows as any mark.
    for (int32_t mark = 1; mark <= 12; ++mark)
        for (int32_t i = 0; i < ids.Count(); ++i)
            if (ids[i] == mark && states[i] != 0)
                marks.push_back(mark);
    flip.SetKeyImageMarkIds(marks);
}

void FpChooseLimitMark(cAIRequester* dialog, cFlip& flip) {
    std::vector<std::pair<cWString, int32_t>> choices = {{FpText(kFpAnyMark), 0}};
    for (int32_t mark = 1; mark <= 12; ++mark)
        choices.push_back({FpMarkName(mark), mark});
    // The value 0 is a real choice here, any mark, so the test below accepts it and leaves out
    // only -1.
    const int32_t chosen = FpChooseValue(dialog, 11, choices, flip.LimitImageMarkId);
    if (chosen >= 0)
        flip.LimitImageMarkId = chosen;
}

void FpPressInDialog(cAIRequester* dialog, cFlip& flip, int32_t gadget) {
    // Stays -1 for gadgets without a menu and for a menu left without a choice, so neither causes
    // a rebuild.
    int32_t chosen = -1;
    if (gadget == 5) {
        chosen = FpChooseValue(dialog, 5,
                             {{GetFlipKeysText(0), 0}, {GetFlipKeysText(1), 1}, {GetFlipKeysText(2), 2},
                              {GetFlipKeysText(3), 3}},
                             flip.KeysType);
        if (chosen >= 0)
            flip.KeysType = chosen;
    } else if (gadget == 7) {
        FpChooseKeyMarks(dialog, flip);
        // The helper does not report whether a mark was chosen, so the rebuild is asked for in
        // either case.
        chosen = 0;
    } else if (gadget == 9) {
        std::vector<std::pair<cWString, int32_t>> choices;
        // A basic flip is not offered the choice without a limit; its ReadSettings would turn that
        // value into the clip limit.
        if (flip.FlipType != kFlipKindBasic)
            choices.push_back({GetFlipLimitText(kFlipLimitNone), kFlipLimitNone});
        for (int32_t limit : {kFlipLimitClip, kFlipLimitLayer, kFlipLimitMarkInOut, kFlipLimitBookmarks,
                              kFlipLimitImageMarks, kFlipLimitCustom})
            choices.push_back({GetFlipLimitText(limit), limit});
        // The position, counted from 1, of the mark in/out entry: none, clip, layer, mark in/out
        // make 4, and without the first entry it is 3. Changing the order of the choices means
        // changing this number.
        const uint32_t literal = flip.FlipType != kFlipKindBasic ? 4 : 3;
        chosen = FpChooseValue(dialog, 9, choices, flip.LimitType, literal);
        if (chosen >= 0)
            flip.LimitType = chosen;
    } else if (gadget == 11) {
        FpChooseLimitMark(dialog, flip);
        chosen = 0;
    } else if (gadget == 25 && flip.FlipType == kFlipKindManually) {
        // The kind is tested along with the number because 25 is the rate field of a basic flip,
        // where this cast would be wrong.
        auto& manual = static_cast<cFlipManually&>(flip);
        chosen = FpChooseValue(dialog, 25,
                             {{GetFlipDirectionText(kFlipDirectionHorizontal), kFlipDirectionHorizontal},
                              {GetFlipDirectionText(kFlipDirectionVertical), kFlipDirectionVertical}},
                             manual.Direction);
        if (chosen >= 0)
            manual.Direction = chosen;
    }
    // The choice may add or remove rows, such as the two custom limits, so the whole dialog is
    // laid out again.
    if (chosen >= 0)
        FpRebuildLater();
}

void FpCommitInDialog(cAIRequester* dialog, cFlip& flip, int32_t gadget) {
    const cFpIds& ids = FpIdsOf(flip);
    bool* comeBack = FpComeBackOf(flip);
    if (gadget == 1) {
        // SetName registers the actions anew under the new label. The rebuild brings the name into
        // the chooser, which lies outside the dialog.
        flip.SetName(cAIRequester::GetGadgetText(dialog, 1));
        FpRebuildLater();
    } else if (gadget == 13 || gadget == 16) {
        // The limits are kept at 0 or more here and in FpStepInDialog; loading does not check
        // them.
        const int32_t value = std::max(cAIRequester::GetGadgetText(dialog, gadget).ToInt(), 0);
        (gadget == 13 ? flip.CustomLimitLeft : flip.CustomLimitRight) = value;
    } else if (gadget == ids.rate) {
        // Also applies to the Step of a manual flip: an entry of 0.5 is stored as 1.0.
        FpRateOf(flip) = std::max(cAIRequester::GetGadgetText(dialog, gadget).ToDouble(), 1.0);
    } else if (ids.loop != 0 && gadget == ids.loop) {
        // The setting in the flip is what gets turned over, and the gadget is then made to match,
        // so the two cannot drift apart.
        flip.Loop = !flip.Loop;
        cAIRequester::SelectGadget(dialog, ids.loop, flip.Loop);
    } else if (ids.come != 0 && gadget == ids.come && comeBack != nullptr) {
        *comeBack = !*comeBack;
        // Keeps the rule that out of pegs implies coming back, from the other side than the pegs
        // branch below. With both on, turning off coming back turns off both; from there, turning
        // on out of pegs turns on both.
        if (!*comeBack)
            flip.OutOfPegs = false;
        cAIRequester::SelectGadget(dialog, ids.come, *comeBack);
        cAIRequester::SelectGadget(dialog, ids.pegs, flip.OutOfPegs);
    } else if (gadget == ids.pegs) {
        flip.OutOfPegs = !flip.OutOfPegs;
        // Showing drawings off their pegs needs the way back to the start frame.
        if (flip.OutOfPegs && comeBack != nullptr)
            *comeBack = true;
        cAIRequester::SelectGadget(dialog, ids.pegs, flip.OutOfPegs);
        // A basic flip has no such toggle, so only its pegs gadget is updated.
        if (ids.come != 0 && comeBack != nullptr)
            cAIRequester::SelectGadget(dialog, ids.come, *comeBack);
    } else if (gadget == ids.shortcut || (ids.back != 0 && gadget == ids.back)) {
        // A binding changed there comes back as a key binding event, on which the panel redraws
        // its shortcut buttons.
        RunActionList("ConfigureKeyboard");
    }
}

// The step may be negative, so the result is limited again. The flip is changed first and the
// field then shows the stored value, not the one asked for.
void FpStepInDialog(cAIRequester* dialog, cFlip& flip, int32_t gadget, int32_t step) {
    const cFpIds& ids = FpIdsOf(flip);
    if (gadget == 14 || gadget == 17) {
        int32_t& value = gadget == 14 ? flip.CustomLimitLeft : flip.CustomLimitRight;
        value = std::max(value + step, 0);
        // Arrows 14 and 17 belong to the fields 13 and 16.
        cAIRequester::SetStringGadgetText(dialog, gadget - 1, cWString::Format(u"%d", value));
    } else if (gadget == ids.rateArrows) {
        double& value = FpRateOf(flip);
        // A rate of 24.5 stepped by 1 becomes 25.5, and 1.5 stepped by -1 stops at 1.0.
        value = std::max(value + step, 1.0);
        cAIRequester::SetStringGadgetText(dialog, ids.rate, cWString::Format(u"%.2f", value));
    }
}

// Whether a changed binding's action list names one of the flip's actions.
bool FpIsActionOf(const cFlip& flip, const char* actionList) {
    if (actionList == nullptr)
        return false;
    const cWString list = MultiByteToWString(actionList, 0);
    // The identifier may stand anywhere in the text, so a list that names several actions matches
    // too.
    auto names = [&list](const cGUID& id) { return list.Find(id.ToString()) >= 0; };
    if (auto* stepping = dynamic_cast<const cFlipForwardBackward*>(&flip))
        return names(stepping->ForwardAuid) || names(stepping->BackwardAuid);
    return names(flip.Auid);
}

int64_t FpDialogEvent(cAIRequester* dialog, uint32_t code, void* data) {
    // The flip is looked up again for every event instead of being remembered, so an event that
    // arrives when the list is empty ends here.
    cFlip* flip = FpSelected();
    if (flip == nullptr)
        return 1;
    // What data points to depends on the code: a text edit brings a cStringChangeRecord, so this
    // pointer is used only in the pointer and step cases.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    // Characters are filtered while the user types; the value reaches the flip later, on the
    // release event. The custom limits are whole numbers, so only the rate keeps its points.
    case kFpEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr) {
            if (change->gadget == 13 || change->gadget == 16)
                FpKeepCharacters(change->text, false);
            else if (change->gadget == FpIdsOf(*flip).rate)
                FpKeepCharacters(change->text, true);
        }
        return 1;
    case kFpEventPressed:
        if (pointer != nullptr)
            FpPressInDialog(dialog, *flip, pointer->gadget);
        return 1;
    case kFpEventReleased:
        if (pointer != nullptr)
            FpCommitInDialog(dialog, *flip, pointer->gadget);
        return 1;
    case kFpDragStep:
        if (pointer != nullptr)
            FpStepInDialog(dialog, *flip, pointer->gadget, pointer->value);
        return 1;
    default:
        return 1;
    }
}

// ---- The panel window --------------------------------------------------------------------------------------------

void FpShowFlipMenu(cAIRequester* panel) {
    // One number tells what was chosen: 1 to 3 is a kind to create, 1000 and up a flip to select,
    // 2000 and up a flip to delete. For the third flip these are 1002 and 2002. The ranges stay
    // apart for up to 1000 flips.
    cAIMenu menu;
    const int32_t count = CountFlips();
    for (int32_t i = 0; i < count; ++i)
        menu.AddItem(GetFlipAt(i)->Name, 1000 + i, kMenuItemNoSplit | (i == cPanelFlip::current ? kMenuItemMarked : 0),
                     nullptr, nullptr);
    if (count > 0)
        menu.AddSeparator();
    menu.PushPath(FpText(kFpNewFlip));
    for (int32_t kind = 1; kind <= 3; ++kind)
        menu.AddItem(GetFlipKindText(kind), kind, kind == 2 ? kMenuItemNoSplit : 0, nullptr, nullptr);
    menu.PopPath();
    if (count > 0) {
        menu.PushPath(FpText(kFpDeleteFlip));
        for (int32_t i = 0; i < count; ++i)
            menu.AddItem(GetFlipAt(i)->Name, 2000 + i, 0, nullptr, nullptr);
        menu.PopPath();
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, 0, kMenuBelow, panel, kFlipPanelChooser);
    if (chosen >= 1 && chosen <= 3) {
        // AddFlip ignores null, so after a failed creation the selection falls on the last flip
        // there is. With an empty list the index becomes -1, for which FpSelected gives null.
        AddFlip(MakeFlip(chosen));
        cPanelFlip::current = CountFlips() - 1;
    } else if (chosen >= 1000 && chosen < 2000) {
        cPanelFlip::current = chosen - 1000;
    } else if (chosen >= 2000) {
        // The index is not adjusted here. With three flips and the last one selected, Rebuild
        // finds 2 past the end of the remaining two and sets it to 1.
        DeleteFlip(GetFlipAt(chosen - 2000));
    } else {
        // Leaving the menu without a choice changes nothing and needs no rebuild.
        return;
    }
    cPanelFlip::Rebuild();
}

// Handles the panel's own window; the gadgets inside the area report to FpDialogEvent.
int64_t FpPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kFpEventCloseAsked:
        // The window is closed but the pointer is kept, so Show can open the same window again.
        panel->Close();
        return 0;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            panel->SaveLayout(*layout->file, layout->section, cWString(kFpLayoutPrefix));
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            panel->LoadLayout(*layout->file, layout->section, cWString(kFpLayoutPrefix), false, 0);
        return 1;
    case kFpEventPressed:
        if (pointer != nullptr && pointer->gadget == kFlipPanelChooser)
            FpShowFlipMenu(panel);
        return 1;
    case kFpEventUpdate:
        // The answer to FpRebuildLater: by now the dialog's own event has returned, so its gadgets
        // can be removed.
        cPanelFlip::Rebuild();
        return 1;
    case kKeyBindingChangedEvent:
        // The shortcut buttons show the new binding of one of the selected flip's actions.
        if (const auto* notice = static_cast<const cKeyBindingNotice*>(data);
            notice != nullptr && FpSelected() != nullptr && FpIsActionOf(*FpSelected(), notice->actionList))
            cPanelFlip::Rebuild();
        return 1;
    case kFpEventDeleted:
        // Covers a window that is deleted by other code. Destroy clears the pointer before it
        // deletes, so the comparison fails there and nothing is left to do.
        if (panel == cPanelFlip::window) {
            cPanelFlip::window = nullptr;
            cPanelFlip::area = nullptr;
        }
        return 1;
    default:
        return 1;
    }
}

} // namespace

// Has to agree with the rows that FpBuildDialog adds for the same flip, because Rebuild sizes the
// window from this before the rows exist.
int32_t GetFlipDialogHeight(const cFlip& flip) {
    const bool custom = flip.LimitType == kFlipLimitCustom;
    const int32_t keyMarks = flip.KeysType == kFlipKeysImageMarks ? 19 : 0;
    const int32_t limitMark = flip.LimitType == kFlipLimitImageMarks ? 19 : 0;
    // The last row counts 17 and the ones before it 19. A basic flip has 8 fixed rows, 7 * 19 + 17
    // = 150; the other kinds have 11, 10 * 19 + 17 = 207.
    const int32_t base = flip.FlipType == kFlipKindBasic ? 150 : 207;
    // The custom limit adds two rows, 38. It cannot occur together with the limit mark row, as
    // both depend on the one LimitType.
    return custom ? base + 38 + keyMarks : base + limitMark + keyMarks;
}

void cPanelFlip::Create() {
    // The hook may fire when there is no window, since Rebuild returns at once in that case.
    SetFlipListChangedHook(Rebuild);
    // The stored index is not checked here: with 7 stored and three flips, Rebuild settles on 2.
    // Without a stored value the current one is kept.
    current = GetConfigString(cWString(kFpSection), cWString(kFpIndexKey), cWString::Format(u"%d", current)).ToInt();
    // An existing window is reused, so a second call reads the index and rebuilds but makes no
    // second window.
    if (window == nullptr) {
        window = CreateChildRequesterAt(300, 300, kFpWidth, 26, 0x900000u, FpText(kFpTitle), FpPanelEvent);
        if (window != nullptr)
            cAIRequester::SetUserData(window, &current);
    }
    Rebuild();
}

void cPanelFlip::Destroy() {
    // Stored before the test for the window, so the selection is kept even when there is none.
    SetConfigString(cWString(kFpSection), cWString(kFpIndexKey), cWString::Format(u"%d", current));
    if (window != nullptr) {
        // The shared pointers are cleared first, so that an event or a Rebuild during the deletion
        // finds no window instead of one half gone.
        cAIRequester* doomed = window;
        window = nullptr;
        area = nullptr;
        cAIRequester::Delete(doomed);
    }
}

void cPanelFlip::Show() {
    if (window == nullptr)
        Create();
    // Creating the window can fail, and the steps below use it without a further test.
    if (window == nullptr)
        return;
    // The shortcut buttons show the bindings as they are now (the keyboard settings are read after the panel is made).
    Rebuild();
    if (window->mOpen)
        window->ShowOrRaise();
    else
        window->OpenOrShowBin();
}

void cPanelFlip::Close() {
    if (IsVisible())
        window->Close();
}

void cPanelFlip::Toggle() {
    if (IsVisible())
        Close();
    else
        Show();
}

bool cPanelFlip::IsVisible() {
    return window != nullptr && window->mOpen;
}

// Throws away all gadgets and makes them again from the selected flip. It must not run inside an
// event of the area, because it removes that area.
void cPanelFlip::Rebuild() {
    if (window == nullptr)
        return;
    // Each way out from here needs its own EndUpdate, which is why the branch without a flip has
    // one too.
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    area = nullptr;
    const int32_t count = CountFlips();
    // With an empty list the index is left as it is, so a stored selection survives a rebuild that
    // comes before the flips are loaded.
    if (count > 0 && current >= count)
        current = count - 1;
    cFlip* flip = FpSelected();
    const cIntRect inner = window->GetRect(3);
    window->AddValueField(kFlipPanelChooser, FpBox(inner.x, inner.y, inner.width, kFpRow),
                          flip != nullptr ? flip->Name : FpText(kFpNoFlip));
    if (flip == nullptr) {
        // The same height that Create gives the window: room for the chooser row only.
        window->SetSize(kFpWidth, 26);
        cAIRequester::EndUpdate(window);
        window->Redraw();
        return;
    }
    window->AddSeparator(2, 0, FpBox(inner.x, inner.y + kFpRow + 2, inner.width, 2), cWString());
    // The dialog's rows, the first row above it and the area's own border.
    const int32_t height = GetFlipDialogHeight(*flip);
    // For a basic flip without optional rows this is 150 + 32 + 14 = 196.
    window->SetSize(kFpWidth, height + 32 + kFpAreaBorder);
    // Measured again because the size has just changed; the earlier rectangle serves only for the
    // position at the top.
    const cIntRect sized = window->GetRect(3);
    const int32_t top = inner.y + kFpRow + 4;
    area = window->AddAreaWithCallbacks(kFlipPanelArea,
                                        FpBox(sized.x, top, sized.width, sized.y + sized.height - top), FpDialogEvent,
                                        flip);
    cAIRequester::EndUpdate(window);
    // The area has an update pair of its own and is filled after the window's has ended. If the
    // area could not be made, the window shows the chooser alone.
    if (area != nullptr)
        FpBuildDialog(area, *flip);
    window->Redraw();
}
