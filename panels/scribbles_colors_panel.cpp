/*
 * Runs one window that edits the colours of the current Scribbles layer, with everything it needs
 * in a single static state. Sync, also called by Open, moves that state to the current layer and
 * registers OnLayerChanged on it. ColorsReleased turns gadget releases into changes of the state,
 * and Build lays the window out again from it. Picked colours and removal marks wait for
 * ApplyColors, while AddPenColor and LoadPalette write to the layer at once. Layer notifications
 * return through OnLayerChanged, which merges the layer's list with what is still pending.
 */
#include "panels/scribbles_colors_panel.h"

#include <algorithm>
#include <cstring>

#include "config/config_access.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/current_color.h"
#include "panels/internal/panel_window.h"
#include "tools/scribbles/scribbles_colors.h"
#include "tools/speedfill/speed_fill_tool.h"

// The panel's own pieces sit inside its namespace: other panels compiled in the same batch have pieces of the
// same names.
namespace nScribblesColorsPanel {
namespace {

namespace nSC = nScribblesColorsPanel;

constexpr uint32_t kTextLocked = 11060130;
constexpr uint32_t kTextColorsApply = 11060131;
constexpr uint32_t kTextColorsTitle = 11060132;
constexpr uint32_t kTextAdd = 11060133;
constexpr uint32_t kTextSavePalette = 11060134;
constexpr uint32_t kTextLoadPalette = 11060135;
constexpr uint32_t kTextAlreadyListed = 11060136;
constexpr uint32_t kTextSaveTitle = 11060137;
constexpr uint32_t kTextLoadTitle = 11060138;
constexpr uint32_t kTextRemoveAll = 11060139;
constexpr uint32_t kTextAskRemoveAll = 11060140;
constexpr uint32_t kTextDamagedPalette = 11060141;
// The text carries a "%s" that SavePalette replaces with the path of the file it could not open.
constexpr uint32_t kTextNotWritten = 30851;

constexpr uint32_t kEventClipChanged = 126;
constexpr uint32_t kEventRebuild = 123;
constexpr uint32_t kWindowFlags = 0x800050;
constexpr int32_t kWindowWidth = 191;
constexpr int32_t kWindowHeight = 239;
constexpr int32_t kColorsLine = 17;
// Distance from one line to the next: 17 for the gadgets plus a gap of 2.
constexpr int32_t kPitch = 19;

const char16_t kPaletteSection[] = u"ColorPicker";

// working and replacement run in parallel: entry i of one belongs to entry i of the other, so both
// must grow, shrink and reorder together. An entry is pending when the two colours at its index
// differ. The layer pointer is borrowed and must be given up through StopListening before it
// changes.
struct cPanelScribblesColors {
    cAIRequester* window = nullptr;
    cLayer* layer = nullptr;
    tScribblesColorList working;
    tScribblesColorList replacement;
    cScribblesColor background;
    // Pending while its colour differs from background; Build then shows the arrow and the second
    // swatch.
    cScribblesColor newBackground;
    // Copies of working entries, matched by colour and not by index, so they survive a reordering
    // of the lists.
    tScribblesColorList marked;
    nSC::tChooseFile choose = nullptr;
};

cPanelScribblesColors& ColorsState() {
    static cPanelScribblesColors state;
    return state;
}

cIntRect ColorsBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// Copies the pixel's bytes into one 32-bit value, the form in which mColor is compared with the
// pen.
uint32_t Word(cRGBAPixel p) {
    uint32_t value = 0;
    std::memcpy(&value, &p, sizeof(value));
    return value;
}

// The drawing colour as a word, or 0 when the hook gives no pen address.
uint32_t APenColor() {
    const cRGBAPixel* pen = nCurrentColor::Hooks().PenColorAddress(0);
    return pen != nullptr ? Word(*pen) : 0;
}

bool IsMarked(uint32_t color) {
    return ContainsScribblesColor(ColorsState().marked, color);
}

int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
void Build();

// The screen pick: the swatch shows the colour under the pointer (opaque) until a click takes it; Escape or Space
// leaves the colour as it was.
struct cColorsPick {
    cAIRequester* window = nullptr;
    int32_t swatch = 0;
    uint32_t color = 0;
};

int32_t FollowColorsPick(void* data, uint32_t color, int32_t state) {
    (void)state;
    auto* pick = static_cast<cColorsPick*>(data);
    // The alpha is forced to full, so a sampled 0x00102030 is kept as 0xff102030.
    pick->color = color | 0xff000000u;
    // The pointer is followed over many calls, and the window may have gone since the pick began,
    // so it is checked before each preview.
    if (pick->window != nullptr && IsRequesterValid(pick->window)) {
        pick->window->SetGadgetColor(pick->swatch, pick->color & 0xffffffu, 0);
        pick->window->Redraw();
    }
    return 1;
}

// Previews in the given swatch and writes color only when the tracking ends with 1; any other
// result leaves the caller's value alone. The preview has by then recoloured the gadget, so
// callers run Build afterwards, also after a cancelled pick.
bool PickColorsSwatch(int32_t swatch, uint32_t& color) {
    cColorsPick pick{ColorsState().window, swatch, color};
    if (TrackPointerUntilClick(&FollowColorsPick, &pick) != 1)
        return false;
    color = pick.color;
    return true;
}

// Shows the layer's colours in the colour panel instead of this window.
void ShowInColorPanel() {
    OpenColorPickerPanel(-1);
    SetScribbleColorsMode(true);
}

void ListenTo(cLayer* layer);

void OnLayerChanged(cLayer* layer, void*) {
    cPanelScribblesColors& state = ColorsState();
    // Notifications for a layer the panel does not show are ignored.
    if (layer != state.layer || layer->GetScribblesColors() == nullptr)
        return;
    // The layer's order; colours already shown keep their pending replacement.
    tScribblesColorList working;
    tScribblesColorList replacement;
    for (const cScribblesColor& entry : *layer->GetScribblesColors()) {
        // Colours are looked up in the old working list. If A is shown with B pending and the
        // layer now lists C, A, the result is C paired with itself and A still paired with B. A
        // colour the layer dropped disappears along with its replacement.
        const int32_t at = FindScribblesColor(state.working, entry.mColor);
        working.push_back(at >= 0 ? state.working[size_t(at)] : entry);
        replacement.push_back(at >= 0 ? state.replacement[size_t(at)] : entry);
    }
    // Assigned only after the loop, because the lookups above still read the old lists.
    state.working = working;
    state.replacement = replacement;
    // Marks whose colour left the list are dropped, so a mark always refers to a row that exists.
    tScribblesColorList marked;
    for (const cScribblesColor& entry : state.marked)
        if (ContainsScribblesColor(state.working, entry.mColor))
            marked.push_back(entry);
    state.marked = marked;
    if (const cScribblesColor* background = layer->GetScribblesBackground())
        state.background = *background;
    Build();
}

void StopListening() {
    cPanelScribblesColors& state = ColorsState();
    if (state.layer != nullptr && cMultiProject::FindLayerById(state.layer->mClip, state.layer->mId) == state.layer)
        state.layer->RemoveScribblesListener({&OnLayerChanged, nullptr});
}

void ListenTo(cLayer* layer) {
    // StopListening removes the listener with this same pair of callback and null data, so the two
    // must stay equal.
    layer->AddScribblesListener({&OnLayerChanged, nullptr});
}

// The layer's colours as the panel starts them: nothing pending.
void TakeLayer(cLayer* layer) {
    cPanelScribblesColors& state = ColorsState();
    if (state.layer != layer) {
        // Has to come before state.layer is overwritten, since StopListening finds the old layer
        // through it. Without a change of layer nothing is registered again, which avoids a second
        // listener.
        StopListening();
        ListenTo(layer);
    }
    state.layer = layer;
    state.marked.clear();
    state.working = *layer->GetScribblesColors();
    state.replacement = state.working;
    state.background = *layer->GetScribblesBackground();
    state.newBackground = state.background;
}

void AddSwatch(cAIRequester* window, int32_t id, const cIntRect& rect, uint32_t color) {
    window->AddButton(id, rect, cWString(), 0);
    // The gadget colour is given without alpha: 0xff102030 becomes 0x102030.
    window->SetGadgetColor(id, color & 0xffffffu, 0);
}

void AddIcon(cAIRequester* window, int32_t id, const cIntRect& rect) {
    window->AddButton(id, rect, cWString(), 0);
    if (cRGBABlock* image = LoadIconCopy(cWString(u"SystemClose.dip")))
        cAIRequester::SetGadgetImage(window, id, image, 0);
    window->SetGadgetHighlight(id, true);
}

// Recreates every gadget from the state and does nothing without a window or a layer, so callers
// need not check first. BeginUpdate and EndUpdate enclose the change, and the early return stands
// before both so they stay paired.
void Build() {
    cPanelScribblesColors& state = ColorsState();
    cAIRequester* window = state.window;
    if (window == nullptr || state.layer == nullptr)
        return;
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    const cIntRect area = window->GetRect(3);
    const int32_t left = area.x;
    const int32_t right = area.x + area.width;
    int32_t y = area.y;
    window->AddToggleGadget(nSC::kLocked, ColorsBox(right - kColorsLine, y, kColorsLine, kColorsLine), cWString(),
                            state.layer->mScribblesColorsLocked != 0);
    window->AddTextAligned(nSC::kLockedLabel, ColorsBox(left, y, area.width - kColorsLine - 2, kColorsLine), Text(kTextLocked),
                           kAlignRight);
    y += kPitch;
    const bool newBackground = state.newBackground.mColor != state.background.mColor;
    AddSwatch(window, nSC::kBackground, ColorsBox(left, y, kColorsLine, kColorsLine), state.background.mColor);
    int32_t x = left + kColorsLine + 2;
    if (newBackground) {
        window->AddText(nSC::kNewBackgroundArrow, ColorsBox(x, y, kColorsLine, kColorsLine), cWString(u"=>"));
        AddSwatch(window, nSC::kNewBackground, ColorsBox(x + kColorsLine + 2, y, kColorsLine, kColorsLine), state.newBackground.mColor);
        // Skips the arrow and the new swatch, 19 each, so the name starts after them.
        x += 2 * (kColorsLine + 2);
    }
    const int32_t addWidth = 40;
    // The name takes what the Add button and the menu field leave, and at least 1. With left 0 and
    // right 180 it starts at 19 and is 180 - 19 - 40 - 17 - 4 = 100 wide, ending 2 before the
    // button at 121. A pending background moves the start to 57 and cuts the width to 62.
    window->AddTextAligned(nSC::kBackgroundName, ColorsBox(x, y, std::max(right - x - addWidth - kColorsLine - 4, 1), kColorsLine),
                           state.newBackground.mName, kAlignLeft);
    window->AddActionButton(nSC::kAdd, ColorsBox(right - addWidth - kColorsLine - 2, y, addWidth, kColorsLine), Text(kTextAdd));
    window->AddValueField(nSC::kMenu, ColorsBox(right - kColorsLine, y, kColorsLine, kColorsLine), cWString());
    y += kPitch;
    const uint32_t pen = APenColor();
    const bool exclude = IsSpeedFillExclude() != 0;
    // At most one row is highlighted as the drawing colour. Starting with true suppresses the
    // highlight altogether while exclude is on or the pen equals the background.
    bool markerPlaced = exclude || pen == state.background.mColor;
    for (size_t i = 0; i < state.working.size(); ++i) {
        const int32_t idx = int32_t(i);
        const cScribblesColor& entry = state.working[i];
        const cScribblesColor& replaced = state.replacement[i];
        const bool marked = IsMarked(entry.mColor);
        // A row gadget's id is its base plus the index; ColorsReleased takes the two apart again,
        // so this scheme must match there.
        AddSwatch(window, nSC::kRowSwatch + idx, ColorsBox(left, y, kColorsLine, kColorsLine), entry.mColor);
        if (!markerPlaced && entry.mColor == pen) {
            window->SetGadgetHighlight(nSC::kRowSwatch + idx, true);
            markerPlaced = true;
        }
        int32_t nameX = left + kColorsLine + 2;
        // A marked row shows the unmark icon after the arrow even if a replacement colour is
        // pending, so the mark hides the replacement.
        if (marked || replaced.mColor != entry.mColor) {
            window->AddText(nSC::kRowArrow + idx, ColorsBox(nameX, y, kColorsLine, kColorsLine), cWString(u"=>"));
            nameX += kColorsLine + 2;
            if (marked)
                AddIcon(window, nSC::kRowUnmark + idx, ColorsBox(nameX, y, kColorsLine, kColorsLine));
            else
                AddSwatch(window, nSC::kRowReplacement + idx, ColorsBox(nameX, y, kColorsLine, kColorsLine), replaced.mColor);
            nameX += kColorsLine + 2;
        }
        // A marked row has no remove icon, so its name runs to the right edge. With left 0 and
        // right 180, an unmarked row with a replacement has its name from 57 to 161.
        const int32_t nameEnd = marked ? right : right - kColorsLine - 2;
        window->AddStringGadget(nSC::kRowName + idx, ColorsBox(nameX, y, std::max(nameEnd - nameX, 1), kColorsLine),
                                replaced.mName);
        if (!marked)
            AddIcon(window, nSC::kRowRemove + idx, ColorsBox(right - kColorsLine, y, kColorsLine, kColorsLine));
        y += kPitch;
    }
    const int32_t bottom = area.y + area.height - kColorsLine;
    window->AddSeparator(nSC::kBottomSeparator, 0, ColorsBox(left, bottom - 4, area.width, 2), cWString());
    window->AddActionButton(nSC::kApply, ColorsBox(right - 75, bottom, 75, kColorsLine), Text(kTextColorsApply));
    cAIRequester::EndUpdate(window);
    window->Redraw();
}

void CreateColorsWindow() {
    cPanelScribblesColors& state = ColorsState();
    cAIRequester* window =
        CreateChildRequester(ColorsBox(240, 160, kWindowWidth, kWindowHeight), kWindowFlags, Text(kTextColorsTitle), HandleEvent);
    state.window = window;
}

// Removes the marked colours from both lists, then hands the remaining pairs and the new
// background to the remapping.
void ApplyColors() {
    cPanelScribblesColors& state = ColorsState();
    if (state.layer == nullptr)
        return;
    for (const cScribblesColor& entry : state.marked) {
        const int32_t at = FindScribblesColor(state.working, entry.mColor);
        if (at >= 0) {
            // The same index goes from both lists, otherwise the following colours would be paired
            // with their neighbours' replacements.
            RemoveScribblesColors(state.working, at, 1);
            RemoveScribblesColors(state.replacement, at, 1);
        }
    }
    state.marked.clear();
    // Copies keep the arguments apart from the panel state, which OnLayerChanged reassigns if it
    // runs during the call.
    const tScribblesColorList working = state.working;
    const tScribblesColorList replacement = state.replacement;
    const cScribblesColor newBackground = state.newBackground;
    RemapScribblesColors(state.layer, working, replacement, newBackground);
}

void AddPenColor() {
    cPanelScribblesColors& state = ColorsState();
    const uint32_t pen = APenColor();
    // A colour identifies its entry in every lookup here, so a second entry of the same colour is
    // refused.
    if (ContainsScribblesColor(state.working, pen)) {
        nBase::nUserInteraction::WarningDefaultButton(Text(kTextAlreadyListed));
        return;
    }
    AddScribblesColor(state.working, pen, cWString());
    AddScribblesColor(state.replacement, pen, cWString());
    // The pair shares one id, as the other pairs do that start as copies of a layer entry.
    state.replacement.back().mAUID = state.working.back().mAUID;
    const tScribblesColorList working = state.working;
    // The undo record needs the layer's old list, so it is pushed before SetScribblesColors
    // replaces it. The notification comes last and leads to OnLayerChanged, which finds the new
    // colour already in working.
    PushScribblesColorsUndo(state.layer, *state.layer->GetScribblesColors(), working);
    state.layer->SetScribblesColors(working);
    state.layer->NotifyScribblesListeners();
}

void ShowMenu() {
    cPanelScribblesColors& state = ColorsState();
    cAIMenu menu;
    menu.AddItem(Text(kTextSavePalette), nSC::kMenuSavePalette, 0, nullptr, nullptr);
    menu.AddItem(Text(kTextLoadPalette), nSC::kMenuLoadPalette, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kTextRemoveAll), nSC::kMenuRemoveAll, 0, nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, state.window, nSC::kMenu);
    if (chosen == nSC::kMenuSavePalette) {
        nSC::SavePalette();
    } else if (chosen == nSC::kMenuLoadPalette) {
        nSC::LoadPalette();
    } else if (chosen == nSC::kMenuRemoveAll && nBase::nUserInteraction::AskYesNoDefault(Text(kTextAskRemoveAll))) {
        // Removing all is done by marking every row and applying, so a pending background colour
        // is applied along with it.
        state.marked = state.working;
        ApplyColors();
    }
    Build();
}

void ColorsReleased(int32_t gadget) {
    cPanelScribblesColors& state = ColorsState();
    if (state.layer == nullptr)
        return;
    switch (gadget) {
    case nSC::kApply:
        ApplyColors();
        return;
    case nSC::kBackground: {
        // The first click makes the background the colour in use; a click while it already is one
        // picks a new colour from the screen.
        if (state.background.mColor == APenColor() || IsSpeedFillExclude() != 0) {
            const bool pending = state.newBackground.mColor != state.background.mColor;
            uint32_t color = state.newBackground.mColor;
            // The second swatch exists only while a background is pending, so the first pick
            // previews in the background's own swatch.
            if (PickColorsSwatch(pending ? nSC::kNewBackground : nSC::kBackground, color))
                state.newBackground.mColor = color;
        } else {
            // The speed fill then paints the background colour.
            SpeedFillExcludeOn();
        }
        // Needed after a cancelled pick too: it puts the true colour back into a swatch the
        // preview has changed.
        Build();
        return;
    }
    case nSC::kNewBackground: {
        uint32_t color = state.newBackground.mColor;
        if (PickColorsSwatch(nSC::kNewBackground, color))
            state.newBackground.mColor = color;
        Build();
        return;
    }
    case nSC::kLocked:
        state.layer->mScribblesColorsLocked = state.layer->mScribblesColorsLocked != 0 ? 0 : 1;
        if (state.layer->mScribblesColorsLocked != 0) {
            // Locking applies the names only: the new list is working with the replacement names,
            // and the old background is passed as the new one. Unlocking just clears the flag.
            tScribblesColorList named = state.working;
            for (size_t i = 0; i < named.size() && i < state.replacement.size(); ++i)
                named[i].mName = state.replacement[i].mName;
            const tScribblesColorList working = state.working;
            RemapScribblesColors(state.layer, working, named, state.background);
            if (state.window != nullptr)
                state.window->Close();
            ShowInColorPanel();
        }
        return;
    case nSC::kAdd:
        AddPenColor();
        Build();
        return;
    case nSC::kMenu:
        ShowMenu();
        return;
    default:
        break;
    }
    // Splits a row id: 4003 gives index 3 and base 4000, the swatch of the fourth row. Ids below
    // 1000 give base 0, which matches no case and is ignored. The remainder holds one row index
    // only below 1000.
    const int32_t idx = gadget % 1000;
    if (idx < 0 || size_t(idx) >= state.working.size())
        return;
    const cScribblesColor& entry = state.working[size_t(idx)];
    switch (gadget - idx) {
    case nSC::kRowUnmark:
        // Matches by colour because marked holds copies.
        state.marked.erase(std::remove_if(state.marked.begin(), state.marked.end(),
                                          [&](const cScribblesColor& m) { return m.mColor == entry.mColor; }),
                           state.marked.end());
        break;
    case nSC::kRowRemove:
        // Keeps a colour from being marked twice.
        if (!IsMarked(entry.mColor))
            state.marked.push_back(entry);
        break;
    case nSC::kRowSwatch: {
        // A colour not in use becomes the pen, and exclude is switched off first so that painting
        // no longer uses the background.
        if (entry.mColor != APenColor() || IsSpeedFillExclude() != 0) {
            SpeedFillExcludeOff();
            cRGBAPixel pen;
            std::memcpy(&pen, &entry.mColor, sizeof(pen));
            nCurrentColor::Hooks().SetAPenColor(pen);
            return;
        }
        // A second click on the drawing colour picks its replacement from the screen.
        cScribblesColor& replaced = state.replacement[size_t(idx)];
        // Without a pending replacement the row has no replacement swatch, so the preview goes
        // into the row's own swatch, which Build restores.
        const int32_t preview = replaced.mColor == entry.mColor ? nSC::kRowSwatch + idx : nSC::kRowReplacement + idx;
        uint32_t color = replaced.mColor;
        if (PickColorsSwatch(preview, color))
            replaced.mColor = color;
        break;
    }
    case nSC::kRowReplacement: {
        uint32_t color = state.replacement[size_t(idx)].mColor;
        if (PickColorsSwatch(nSC::kRowReplacement + idx, color))
            state.replacement[size_t(idx)].mColor = color;
        break;
    }
    case nSC::kRowName: {
        const cWString name = cAIRequester::GetGadgetText(state.window, gadget);
        // Both lists take the name: Build shows the one in replacement, while AddPenColor and
        // SavePalette use the one in working. No Build follows, as the field already holds the
        // text.
        state.working[size_t(idx)].mName = name;
        state.replacement[size_t(idx)].mName = name;
        return;
    }
    default:
        return;
    }
    Build();
}

int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    cPanelScribblesColors& state = ColorsState();
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        state.window = window;
        return 1;
    case kEventDeleted:
        // Closing leaves the pointer set; it is cleared here on deletion, after which Build does
        // nothing.
        state.window = nullptr;
        return 1;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventClipChanged:
        nSC::Sync();
        return 1;
    case kEventRebuild:
        Build();
        return 1;
    case kEventReleased:
        if (pointer != nullptr)
            ColorsReleased(pointer->gadget);
        return 1;
    default:
        return 1;
    }
}

} // namespace
} // namespace nScribblesColorsPanel

namespace nScribblesColorsPanel {

void SetFileChooser(tChooseFile choose) {
    ColorsState().choose = choose;
}

void Sync() {
    cPanelScribblesColors& state = ColorsState();
    cMultiProject* clip = GetCurrentProject();
    cLayer* current = clip != nullptr ? clip->mCurrentLayer : nullptr;
    // Staying on the same layer keeps its pending changes. The type is tested as well, so a shown
    // layer that stopped being a Scribbles layer falls through and is let go.
    if (current != nullptr && current == state.layer && current->mType == cLayer::kTypeScribbles)
        return;
    if (current != nullptr && current->mType == cLayer::kTypeScribbles && current->GetScribblesColors() != nullptr) {
        TakeLayer(current);
        Build();
        // A locked layer's colours are shown by the colour panel.
        if (current->mScribblesColorsLocked != 0 && state.window != nullptr)
            state.window->Close();
        return;
    }
    if (state.layer != nullptr) {
        // Runs while state.layer is still set, because it needs that pointer to remove the
        // listener.
        StopListening();
        state.layer = nullptr;
        state.marked.clear();
        if (state.window != nullptr)
            state.window->Close();
    }
}

void Open(cLayer* layer) {
    if (layer == nullptr || layer->mType != cLayer::kTypeScribbles || layer->mClip == nullptr ||
        layer->GetScribblesColors() == nullptr)
        return;
    // Comes before Sync, which reads the clip's current layer and not this argument.
    SelectLayerAndFrame(layer, layer->mClip->mCurrentFrame);
    Sync();
    if (layer->mScribblesColorsLocked != 0) {
        ShowInColorPanel();
        return;
    }
    cPanelScribblesColors& state = ColorsState();
    ShowPanelWindow(state.window, CreateColorsWindow);
    Build();
}

cAIRequester* Window() {
    return ColorsState().window;
}

cLayer* Layer() {
    return ColorsState().layer;
}

const tScribblesColorList& Working() {
    return ColorsState().working;
}

const tScribblesColorList& Replacement() {
    return ColorsState().replacement;
}

const tScribblesColorList& Marked() {
    return ColorsState().marked;
}

void SavePalette() {
    cPanelScribblesColors& state = ColorsState();
    // The last path used is handed to the chooser as its starting value.
    cWString chosen = GetConfigString(kPaletteSection, u"Path", cWString());
    if (state.choose == nullptr || !state.choose(true, Text(kTextSaveTitle), chosen))
        return;
    // Stored as chosen, before the extension is set: choosing "colours.txt" stores that path but
    // writes "colours.pal".
    SetConfigString(kPaletteSection, u"Path", chosen);
    cFilePath path(chosen);
    path.SetExtensionName(cWString(u"pal"));
    cFileBasic file;
    // Nonzero means the file could not be opened; the message names the path with its final
    // extension.
    if (file.OpenWrite(path) != 0) {
        cWString message = Text(kTextNotWritten);
        message.ReplaceAll(u"%s", 2, path.GetText().Text(), path.GetText().Length());
        nBase::nUserInteraction::WarningDefaultButton(message);
        return;
    }
    {
        // The inner block ends the tag writer before the file it works on is closed. Only working
        // is written, so pending replacement colours are not part of the palette.
        cTagFile tag(&file, true);
        WriteScribblesPalette(state.working, tag);
    }
    file.Close();
}

void LoadPalette() {
    cPanelScribblesColors& state = ColorsState();
    cWString chosen = GetConfigString(kPaletteSection, u"Path", cWString());
    if (state.choose == nullptr || state.layer == nullptr || !state.choose(false, Text(kTextLoadTitle), chosen))
        return;
    SetConfigString(kPaletteSection, u"Path", chosen);
    cFileBasic file;
    if (file.OpenRead(cFilePath(chosen)) != 0) {
        nBase::nUserInteraction::WarningDefaultButton(Text(kTextDamagedPalette) + u"\n" + chosen);
        return;
    }
    // The palette is read into a copy that starts with the present colours. A damaged file may
    // leave that copy half filled, but it is dropped and neither the panel nor the layer changes.
    tScribblesColorList merged = state.working;
    eScribblesPaletteRead read = eScribblesPaletteRead::kDamaged;
    {
        cTagFile tag(&file, true);
        read = ReadScribblesPalette(merged, tag);
    }
    file.Close();
    if (read == eScribblesPaletteRead::kDamaged) {
        nBase::nUserInteraction::WarningDefaultButton(Text(kTextDamagedPalette) + u"\n" + chosen);
        return;
    }
    state.working = merged;
    // Both lists become the merged one, so pending replacement colours end here, while marks and a
    // pending background stay.
    state.replacement = merged;
    // Old list into the undo record first, then the change, then the notification, as in
    // AddPenColor.
    PushScribblesColorsUndo(state.layer, *state.layer->GetScribblesColors(), merged);
    state.layer->SetScribblesColors(merged);
    state.layer->NotifyScribblesListeners();
    Build();
}

void Close() {
    cPanelScribblesColors& state = ColorsState();
    // Before the layer is forgotten, since the listener is removed through it.
    StopListening();
    state.layer = nullptr;
    DeletePanelWindow(state.window);
}

} // namespace nScribblesColorsPanel
