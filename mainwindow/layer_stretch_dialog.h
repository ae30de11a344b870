#pragma once
// The layer stretch dialog: how the images of Sequence and Scribbles layers are fitted when a drag of a layer's
// first or last frame in the timeline changes their length. Variant 0 is asked when the layers get longer, variant 1
// when they get shorter. The answer is a stretch mode of cLayer::Stretch (document/layer_retime.h), or -1.
#include <cstdint>

// The dialog's state, kept between runs and stored in section "LayerStretch" of the main configuration.
struct cLayerStretchState {
    int32_t mode = 0;
    int32_t repeatKind = 0; // 0 loop, 1 back and forth, 2 copies of the end image, 3 exposures of the end image
    int32_t interpolate = 1;
    int32_t result = -1;
};

// Reads or writes the variant's keys ("Mode0", "Repeat", "Inter0" for variant 0; "Mode1", "Inter1" for variant 1).
void LoadLayerStretchSettings(int32_t variant, cLayerStretchState& state);
void SaveLayerStretchSettings(int32_t variant, const cLayerStretchState& state);

// The mode the repeat option stands for with a repeat kind (2, 3, 4 or 7).
int32_t LayerStretchRepeatMode(int32_t repeatKind);

class cAIRequester;

// The dialog over a state. Open builds the window and runs it modally; the events edit the state, and the two
// buttons (or Return and Escape) end the run with the result set.
class cLayerStretchDialog {
public:
    cLayerStretchDialog(int32_t variant, const cLayerStretchState& state) : mVariant(variant), mState(state) {}

    void Open();
    // The window's events; answers 1.
    int64_t HandleEvent(uint32_t code, void* data);
    // The option gadget that shows the mode (0 for none), and the repeat button's label text.
    static int32_t OptionForMode(int32_t mode);
    static uint32_t RepeatLabelText(int32_t repeatKind);

    const cLayerStretchState& GetState() const { return mState; }
    cAIRequester* GetWindow() const { return mWindow; }

private:
    void ShowState();
    void ChooseRepeatKind();
    void Close(int32_t result);

    int32_t mVariant;
    cLayerStretchState mState;
    cAIRequester* mWindow = nullptr;
};

// Runs the dialog of variant 0 or 1: loads its settings, runs it, stores the settings again (after a cancel too) and
// answers the mode, or -1 when cancelled. Another variant shows nothing, stores nothing and answers -1.
int32_t RunLayerStretchDialog(int32_t variant);

class cWString;

// The mode a name given by a script stands for (cv_layermerge's mode word), without regard to case: a blending mode's
// display name, else its internal name ("Color", "Behind", "Erase" ...), else a drawing mode's menu label, else its
// script name. fromDrawingModes tells whether the name was a drawing mode's. A name found nowhere gives 0 (and false).
int32_t FindBlendingModeByName(const cWString& name, bool& fromDrawingModes);
