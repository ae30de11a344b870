#pragma once
#include <cstdint>

class cWString;

// Layer, image and exposure actions of the current layer of the current clip that put several operations together:
// relinking exposures, the whole-clip frame edits at the current frame, the counted exposure edits, the exposure
// under the current frame, the play mode of an exposure and the arrow keys. Without a current layer nothing happens.

// "LayerRecomputeExposure" / "LayerRecomputeExposureThreshold": relinks equal (or, with the asked tolerance in
// percent, similar) consecutive images into exposures over the image selection, or over the whole layer without one.
void RecomputeCurrentLayerExposure(bool askThreshold);
// Frame edits of every unlocked layer at the current frame: an empty frame at it ("InsertImageProject") or after it
// ("AppendImageProject"), a copy of it ("DuplicateImageProject"), one more exposure of it ("AddInstanceProject").
void InsertFrameInAllLayers(bool after);
void DuplicateFrameInAllLayers();
void AddExposureInAllLayers();
// "AddInstances" / "RemoveInstances": lengthen or shorten the exposures by a count the user gives (1 to 9999).
void AskAndAddInstances();
void AskAndRemoveInstances();
// "RemoveInstanceKey": on an unlocked Sequence or Scribbles layer, the exposure at the current frame (or each one
// the image selection meets) joins the one before it.
void RemoveInstanceKeyAtCurrent();
// "SelectInstance": selects the frames of the exposure that holds the current frame.
void SelectInstanceAtCurrent();
// "InstanceModeRepeat" (1), "InstanceModePingPong" (4), "InstanceModeRandom" (5): the play mode of the exposure at
// the current frame.
void SetInstanceModeAtCurrent(int32_t mode);

// The arrow keys: the storyboard panel takes the step first when it is shown; otherwise in the exposure sheet layers
// are columns and frames rows, in the timeline frames are columns and layers rows. extend grows the selection.
enum class eArrow { kRight = 0, kLeft = 1, kUp = 2, kDown = 3 };
void StepByArrow(eArrow arrow, bool extend);
// "NextInstance" and "PrevInstance": the storyboard panel takes the step first when it is shown (its timeline view
// steps the storyboard time by one image); otherwise the current layer's next or previous exposure.
void StepByInstance(bool next);

// What these actions need of panels built elsewhere. Null members keep the defaults written beside them.
struct cLayerActionSeams {
    // The storyboard panel: offers it an arrow step; true when the panel is shown and took it (default: no panel,
    // never taken).
    bool (*storyboardPanelStep)(eArrow arrow, bool extend) = nullptr;
    // The same for an instance step (next or previous image).
    bool (*storyboardPanelInstanceStep)(bool next) = nullptr;
    // The layer panel: whether it shows the exposure sheet rather than the timeline (default: the timeline).
    bool (*isXSheetTabShown)() = nullptr;
    // The real-number requester: true with the value set on OK (default: the toolkit's requester).
    bool (*requestReal)(const cWString& title, double& value, double minimum, double maximum) = nullptr;
    // The new-layer preset panel (default: the user is told that it is not available yet).
    void (*openNewLayerPresetPanel)() = nullptr;
};
void SetLayerActionSeams(const cLayerActionSeams& seams);
// The seams installed now, so that one installer can add its own without removing the others'.
const cLayerActionSeams& GetLayerActionSeams();

// "NewLayerPresetPanel": opens the new-layer preset panel.
void OpenNewLayerPresetPanelAction();
