/*
 * Shows a Scribbles layer's base and named colours as rows of the colour panel and ties the A pen
 * to them. Two listeners drive it: one compares the current layer with gScribbleSubSeen and calls
 * OnCurrentLayerChanged, the other passes pen changes to TrackPenColor. CopyLayerColors takes the
 * layer's colours into mNamed and mBase, Layout turns them into gadgets, and SelectMatching then
 * brings mSelection and the A pen into agreement, in that order. Setting the pen can call back
 * into the pen listener, so TrackPenColor records the pens before it selects.
 */
#include "panels/colour/scribble_colors_sub_panel.h"

#include <algorithm>
#include <cstring>

#include "config/localisation.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/geometry.h"
#include "gui/requester.h"
#include "panels/internal/panel_window.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/current_color.h"
#include "panels/internal/panel_window.h"
#include "panels/scribbles_colors_panel.h"
#include "tools/speedfill/speed_fill_tool.h"

namespace {

constexpr uint32_t kTextScribbleSubTitle = 11060130;
constexpr uint32_t kScribbleSubReleased = 201;
constexpr int32_t kScribbleSubLine = 17;
constexpr int32_t kScribbleSubPitch = 19;
constexpr int32_t kScribbleSubGap = 2;

// A missing pen reads as opaque black, 0xff000000.
uint32_t ScribbleSubAPen() {
    const cRGBAPixel* pen = nCurrentColor::Hooks().PenColorAddress(0);
    uint32_t value = 0;
    if (pen != nullptr)
        std::memcpy(&value, pen, sizeof(value));
    return value | 0xff000000u;
}

void ScribbleSubSetAPen(uint32_t color) {
    cRGBAPixel pen;
    std::memcpy(&pen, &color, sizeof(pen));
    nCurrentColor::Hooks().SetAPenColor(pen);
}

// Named colours compare as the pens keep them: opaque.
bool SamePenColor(uint32_t a, uint32_t b) {
    return (a | 0xff000000u) == (b | 0xff000000u);
}

// At least one pixel wide: in an area 10 wide the heading's 10 - 17 - 2 would give -9.
cIntRect ScribbleSubBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(width, 1), height};
}

void ScribbleSubSwatch(cAIRequester* area, int32_t id, const cIntRect& rect, uint32_t color) {
    area->AddButton(id, rect, cWString(), 0);
    area->SetGadgetColor(id, color & 0xffffffu, 0);
}

cLayer* CurrentLayerOfClip() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

bool IsScribblesLayer(const cLayer* layer) {
    return layer != nullptr && layer->mType == cLayer::kTypeScribbles && layer->GetScribblesColors() != nullptr;
}

// The sizes are compared first because std::equal takes its length from a alone and would read
// past the end of a shorter b. Colours are compared with all their bits here, unlike in
// SamePenColor.
bool SameColorLists(const tScribblesColorList& a, const tScribblesColorList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.mColor == y.mColor && x.mName == y.mName;
           });
}

// The current-layer listener: the main loop runs it after every pass of input, so it acts only when the current
// layer, its colours or its Locked flag moved since the last look.
struct cScribbleSubSeen {
    // Compared by address and not followed, so it may outlive the layer it pointed to.
    cLayer* layer = nullptr;
    bool locked = false;
};
cScribbleSubSeen gScribbleSubSeen;

void ScribbleSubLayerListener(void* context) {
    auto* panel = static_cast<cColorPanelScribbleColors*>(context);
    cLayer* current = CurrentLayerOfClip();
    const bool locked = current != nullptr && current->mScribblesColorsLocked != 0;
    bool moved = current != gScribbleSubSeen.layer || locked != gScribbleSubSeen.locked;
    if (!moved && IsScribblesLayer(current) && current == panel->Layer()) {
        const cScribblesColor* base = current->GetScribblesBackground();
        moved = !SameColorLists(*current->GetScribblesColors(), panel->NamedColors()) || base == nullptr;
    }
    gScribbleSubSeen = {current, locked};
    if (moved)
        panel->OnCurrentLayerChanged();
}

void ScribbleSubPenListener(void* context) {
    static_cast<cColorPanelScribbleColors*>(context)->TrackPenColor();
}

} // namespace

cColorPanelScribbleColors& GetColorPanelScribbleColors() {
    static cColorPanelScribbleColors panel;
    return panel;
}

bool cColorPanelScribbleColors::ShownHere() const {
    return mLayer != nullptr && mLayer->mScribblesColorsLocked != 0;
}

void cColorPanelScribbleColors::Build(cAIRequester* area) {
    if (area == nullptr)
        return;
    cColorSubPanel::Build(area);
    cAIRequester::BeginUpdate(area);
    CopyLayerColors();
    Layout();
    SelectMatching();
    cAIRequester::EndUpdate(area);
}

void cColorPanelScribbleColors::Rebuild() {
    cAIRequester* area = mArea;
    if (area == nullptr)
        return;
    cAIRequester::RemoveAllGadgets(area);
    cColorSubPanel::Build(area);
    cAIRequester::BeginUpdate(area);
    CopyLayerColors();
    Layout();
    SelectMatching();
    cAIRequester::EndUpdate(area);
    // SelectMatching may have set the pen and run listeners, so the area is redrawn only if it is
    // still the panel's.
    if (mArea == area)
        area->Redraw();
    UpdateColorInfoText();
}

void cColorPanelScribbleColors::ShowInfo(const cWString& text) {
    if (mArea != nullptr)
        mArea->SetGadgetLabel(kScribbleSubInfo, text);
}

int32_t cColorPanelScribbleColors::ContentHeight() const {
    return 55 + kScribbleSubPitch * int32_t(mNamed.size());
}

// A held layer that still exists is kept even when another one is current; the current layer is
// taken only when none is held. With no usable layer the method leaves mNamed and mBase as they
// are.
void cColorPanelScribbleColors::CopyLayerColors() {
    // A held layer that its clip no longer has is dropped.
    if (mLayer != nullptr &&
        (mLayer->mClip == nullptr || cMultiProject::FindLayerById(mLayer->mClip, mLayer->mId) != mLayer))
        mLayer = nullptr;
    if (mLayer == nullptr) {
        cLayer* current = CurrentLayerOfClip();
        if (IsScribblesLayer(current))
            mLayer = current;
    }
    if (mLayer == nullptr || mLayer->GetScribblesColors() == nullptr)
        return;
    mNamed = *mLayer->GetScribblesColors();
    if (const cScribblesColor* base = mLayer->GetScribblesBackground())
        mBase = *base;
}

void cColorPanelScribbleColors::Layout() {
    cAIRequester* area = mArea;
    if (area == nullptr)
        return;
    const int32_t count = int32_t(mNamed.size());
    if (mSelection == -1 || mSelection > count + 1)
        mSelection = 1;
    const cIntRect inner = area->GetRect(0);
    const int32_t left = inner.x;
    const int32_t right = inner.x + inner.width;
    int32_t y = inner.y;
    area->AddToggleGadget(kScribbleSubShowHere, ScribbleSubBox(right - kScribbleSubLine, y, kScribbleSubLine, kScribbleSubLine),
                          cWString(), ShownHere());
    area->AddTextAligned(kScribbleSubHeading,
                         ScribbleSubBox(left, y, inner.width - kScribbleSubLine - kScribbleSubGap, kScribbleSubLine),
                         GetLocalizedText(kTextScribbleSubTitle), kAlignRight);
    y += kScribbleSubPitch;

    const uint32_t pen = ScribbleSubAPen();
    const bool exclude = IsSpeedFillExclude() != 0;
    const int32_t nameX = left + kScribbleSubLine + kScribbleSubGap;
    ScribbleSubSwatch(area, kScribbleSubBaseSwatch, ScribbleSubBox(left, y, kScribbleSubLine, kScribbleSubLine), mBase.mColor);
    area->AddTextAligned(kScribbleSubBaseName, ScribbleSubBox(nameX, y, right - nameX, kScribbleSubLine), mBase.mName,
                         kAlignLeft);
    const bool baseIsPen = SamePenColor(mBase.mColor, pen);
    if (baseIsPen)
        mSelection = 0;
    // The marker: the swatch shown highlighted.
    bool marked = baseIsPen || exclude;
    // At most one swatch is highlighted, the base one taking precedence: it is marked when it
    // matches the pen or when the exclude switch is on, and then no row below is.
    if (marked)
        area->SetGadgetHighlight(kScribbleSubBaseSwatch, true);
    y += kScribbleSubPitch;

    for (int32_t i = 0; i < count; ++i) {
        const cScribblesColor& entry = mNamed[size_t(i)];
        ScribbleSubSwatch(area, kScribbleSubRowSwatch + i, ScribbleSubBox(left, y, kScribbleSubLine, kScribbleSubLine),
                          entry.mColor);
        area->AddTextAligned(kScribbleSubRowName + i, ScribbleSubBox(nameX, y, right - nameX, kScribbleSubLine),
                             entry.mName, kAlignLeft);
        const bool isPen = SamePenColor(entry.mColor, pen);
        // With duplicate colours the last match stays in mSelection here while the first one is
        // highlighted; SelectMatching, which both callers run next, settles on the first.
        if (isPen)
            mSelection = i + 1;
        if (!marked && isPen && !exclude) {
            area->SetGadgetHighlight(kScribbleSubRowSwatch + i, true);
            marked = true;
        }
        y += kScribbleSubPitch;
    }
    area->AddInvertedText(kScribbleSubInfo, ScribbleSubBox(left, y, inner.width, kScribbleSubLine), cWString());
}

// Tries the base colour, then the names in order, and changes the pen only when nothing matches.
// Rows count from 1 in mSelection, 0 being the base.
void cColorPanelScribbleColors::SelectMatching() {
    const uint32_t pen = ScribbleSubAPen();
    if (SamePenColor(mBase.mColor, pen)) {
        mSelection = 0;
        return;
    }
    for (size_t i = 0; i < mNamed.size(); ++i) {
        if (SamePenColor(mNamed[i].mColor, pen)) {
            mSelection = int32_t(i) + 1;
            return;
        }
    }
    // Coming from the base row, or with no names to snap to, the exclude switch goes on.
    // mSelection is not written here: a pen set to the first name gets selection 1 when the pens
    // are next matched. Without names the pen keeps its colour.
    if (mSelection == 0 || mNamed.empty()) {
        SpeedFillExcludeOn();
        if (!mNamed.empty())
            ScribbleSubSetAPen(mNamed.front().mColor);
        return;
    }
    // mSelection is not 0 here. A selection past the end takes the last name: 4 with three names
    // gives k = 3, entry 2.
    const size_t k = mSelection < 0 ? 1 : size_t(std::min<int32_t>(mSelection, int32_t(mNamed.size())));
    ScribbleSubSetAPen(mNamed[k - 1].mColor);
}

void cColorPanelScribbleColors::TrackPenColor() {
    // A pen announced again with the colours it had is no change.
    const uint32_t a = ScribbleSubAPen();
    const cRGBAPixel* bPen = nCurrentColor::Hooks().PenColorAddress(1);
    uint32_t b = 0;
    if (bPen != nullptr)
        std::memcpy(&b, bPen, sizeof(b));
    // Without this test a repeated announcement would switch off the exclude state that a click on
    // the base row has just set.
    if (mPensSeen && a == mSeenA && b == mSeenB)
        return;
    // Recorded before SelectMatching, which may set the pen and so re-enter this method; storing
    // afterwards would replace the nested call's newer colours with the older ones.
    mPensSeen = true;
    mSeenA = a;
    mSeenB = b;
    SpeedFillExcludeOff();
    if (!mNamed.empty() && ShownHere() && IsScribbleColorsMode())
        SelectMatching();
}

void cColorPanelScribbleColors::OnCurrentLayerChanged() {
    cLayer* current = CurrentLayerOfClip();
    if (mLayer != nullptr && mLayer == current && IsScribblesLayer(current)) {
        CopyLayerColors();
        // The Locked switch moves the layer's colours between their own window and the colour panel.
        if (ShownHere() != IsScribbleColorsMode())
            SetScribbleColorsMode(ShownHere());
        else
            Rebuild();
        return;
    }
    // The colour panel is switched only when its state is to change: a switch rebuilds it.
    if (IsScribblesLayer(current)) {
        mLayer = current;
        CopyLayerColors();
        if (ShownHere() != IsScribbleColorsMode())
            SetScribbleColorsMode(ShownHere());
        return;
    }
    if (mLayer != nullptr) {
        if (IsScribbleColorsMode())
            SetScribbleColorsMode(false);
        mLayer = nullptr;
        mNamed.clear();
    }
}

int64_t cColorPanelScribbleColors::HandleEvent(cAIRequester* area, uint32_t code, void* data) {
    if (code != kScribbleSubReleased)
        return cColorSubPanel::HandleEvent(area, code, data);
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr)
        return 1;
    const int32_t gadget = pointer->gadget;
    if (gadget == kScribbleSubBaseSwatch) {
        SpeedFillExcludeOn();
        Rebuild();
    } else if (gadget == kScribbleSubInfo) {
        CycleColorInfoMode();
        UpdateColorInfoText();
    } else if (gadget == kScribbleSubShowHere) {
        if (mLayer == nullptr)
            return 1;
        // Locking the current layer needs no switch here: the layer listener sees the flag change
        // on its next pass. Unlocking switches at once, since the colours' own window is opened
        // straight after.
        mLayer->mScribblesColorsLocked = mLayer->mScribblesColorsLocked != 0 ? 0 : 1;
        if (mLayer->mScribblesColorsLocked == 0) {
            // Held in a local so that Open gets the toggled layer whatever the mode switch does to
            // mLayer.
            cLayer* layer = mLayer;
            SetScribbleColorsMode(false);
            nScribblesColorsPanel::Open(layer);
        }
    } else if (gadget >= kScribbleSubRowSwatch && gadget < kScribbleSubRowSwatch + int32_t(mNamed.size())) {
        // The range test above keeps the index inside mNamed: gadget 4002 is entry 2, the third
        // name.
        SpeedFillExcludeOff();
        ScribbleSubSetAPen(mNamed[size_t(gadget - kScribbleSubRowSwatch)].mColor);
    }
    return 1;
}

void cColorPanelScribbleColors::RegisterListeners() {
    if (mListening)
        return;
    mListening = true;
    AddChangeCallback({&ScribbleSubLayerListener, this});
    AddPenColorListener({&ScribbleSubPenListener, this});
}

void cColorPanelScribbleColors::UnregisterListeners() {
    if (!mListening)
        return;
    mListening = false;
    // Removal names the same function and object pair that registration passed.
    RemoveChangeCallback({&ScribbleSubLayerListener, this});
    RemovePenColorListener({&ScribbleSubPenListener, this});
}

// gScribbleSubSeen lives outside the object, so it is cleared here too; otherwise a layer
// remembered from an earlier run could hide the next change.
void cColorPanelScribbleColors::Reset() {
    UnregisterListeners();
    mLayer = nullptr;
    mSelection = -1;
    mNamed.clear();
    mBase = cScribblesColor();
    mPensSeen = false;
    gScribbleSubSeen = {};
}
