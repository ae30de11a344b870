#pragma once
// The colour panel's scribble colours: while the current layer is a Scribbles layer whose colours are locked into
// the colour panel, the panel shows the layer's base colour and named colours, one row each, instead of its mode's
// sub-panel. Clicking a row makes its colour the A pen colour, and the A pen colour is held to the list: a colour
// that matches no row snaps back to the selected row. The base row drives the speed fill's exclude switch. One
// object for the whole run. User-interface thread only.
#include <cstdint>

#include "document/layer_scribbles.h"
#include "panels/colour/color_sub_panel.h"

class cLayer;

// Gadgets of the content area; rows of named colours add their index to the first ids.
inline constexpr int32_t kScribbleSubBaseSwatch = 1;
inline constexpr int32_t kScribbleSubBaseName = 2;
inline constexpr int32_t kScribbleSubInfo = 4;
inline constexpr int32_t kScribbleSubShowHere = 5;
inline constexpr int32_t kScribbleSubHeading = 6;
inline constexpr int32_t kScribbleSubRowName = 3000;
inline constexpr int32_t kScribbleSubRowSwatch = 4000;

class cColorPanelScribbleColors : public cColorSubPanel {
public:
    void Build(cAIRequester* area) override;
    int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data) override;
    void SyncToCurrentColor() override { Rebuild(); }
    void ShowInfo(const cWString& text) override;
    int32_t ContentHeight() const override;
    void LoadSettings() override { RegisterListeners(); }
    void SaveSettings() override { UnregisterListeners(); }

    // Removes every gadget and lays the rows out again from the held layer's colours.
    void Rebuild();
    void RegisterListeners();
    void UnregisterListeners();
    // After every A or B pen colour change: the exclude switch goes off and, while the list is shown here, the A pen
    // is held to the list. A notification that finds both pens as they were changes nothing.
    void TrackPenColor();
    // After the current layer or clip changed: follows the current Scribbles layer, switching the colour panel to the
    // list and back.
    void OnCurrentLayerChanged();

    // 0 the base colour, k >= 1 the k-th named colour, -1 before anything was chosen.
    int32_t Selection() const { return mSelection; }
    cLayer* Layer() const { return mLayer; }
    const tScribblesColorList& NamedColors() const { return mNamed; }
    // Back to the start state (tests).
    void Reset();

private:
    void CopyLayerColors();
    void Layout();
    void SelectMatching();
    bool ShownHere() const;

    cLayer* mLayer = nullptr;
    int32_t mSelection = -1;
    tScribblesColorList mNamed;
    cScribblesColor mBase;
    bool mListening = false;
    // The pens at the last notification.
    bool mPensSeen = false;
    uint32_t mSeenA = 0;
    uint32_t mSeenB = 0;
};
cColorPanelScribbleColors& GetColorPanelScribbleColors();
