#pragma once
// Two editors of the effect-stack panel that show their value as a picture.
//
// The profile editor shows the curve in a square (the region below the curve white, above it black, the curve's start
// at the right edge); a click opens the program's curve editor window on the parameter's profile, which changes it in
// place. Profiles have no keys.
//
// The tone-range editor shows the shadow, mid-tone and highlight curves of a range over a grey ramp, with four
// markers: the shadows and mid-tone minimum along the top, the mid-tone maximum and highlights along the bottom. A
// marker dragged sideways moves its limit, never past its neighbours; the parameter changes at the release.
#include <cstdint>
#include <memory>

#include "effects/params/parameter_tonal_range.h"
#include "effects/stack_panel/parameter_editor.h"
#include "image/transfer_function.h"

class cProfile;
class cRGBABlock;

namespace nFilterStack {

class cParameterProfile;
class cRowCurveEditor;

// Profiles (type code 26).
class cParameterProfileDefaultGUI : public cSimpleParameterGUI<cProfile> {
public:
    cParameterProfileDefaultGUI(cGroupGUI* group, cParameterProfile* parameter);
    // Deletes the curve editor (its window closes).
    ~cParameterProfileDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // The curve drawn into the preview's image; the gadget redrawn.
    void DrawProfile();
    // Draws the profile into an image: white where the value reaches, black above it; table entry 0 at the right.
    static void DrawProfileInto(const cProfile& profile, cRGBABlock& image);

    // Opens the curve editor beside the screen point (a new one after the last was closed), or renames and raises
    // the open one. Nothing without a curve editor maker.
    void OpenCurveEditor(int32_t screenX, int32_t screenY);
    bool HasCurveEditor() const { return mCurveEditor != nullptr && !mCurveEditorClosed; }

    int32_t LabelId() const { return mLabelId; }
    int32_t PreviewId() const { return mPreviewId; }
    int32_t SeparatorId() const { return mSeparatorId; }
    // The height of the line (the square's side + 2) at the last build.
    int32_t Height() const { return mHeight; }

private:
    // The profile changed in place: the parameter stores it (the filter hears of the edit) and the line is updated.
    void StoreProfile();

    cParameterProfile* mProfile;
    int32_t mLabelId = -1;
    int32_t mPreviewId = -1;
    int32_t mSeparatorId = -1;
    int32_t mHeight = 0;
    std::unique_ptr<cRowCurveEditor> mCurveEditor;
    // Set when the user closed the window: the editor is deleted later, never from inside its own callback.
    bool mCurveEditorClosed = false;
};

// Shadow, mid-tone and highlight ranges (type code 34).
class cParameterSMHRangeDefaultGUI : public cSimpleParameterGUI<cSMHRange> {
public:
    static constexpr int32_t kHeight = 104;
    // Markers.
    static constexpr int32_t kNoMarker = -1;
    static constexpr int32_t kShadows = 0;
    static constexpr int32_t kMidtonesMin = 1;
    static constexpr int32_t kMidtonesMax = 2;
    static constexpr int32_t kHighlights = 3;

    cParameterSMHRangeDefaultGUI(cGroupGUI* group, cParameterSMHRange* parameter);
    ~cParameterSMHRangeDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // The curves, markers and ramp of the range drawn into the area's image; the gadget redrawn.
    void DrawRange(const cSMHRange& range);

    int32_t AreaId() const { return mAreaId; }
    int32_t SeparatorId() const { return mSeparatorId; }
    int32_t AreaWidth() const { return mAreaWidth; }
    static int32_t DragMarker() { return sDragMarker; }

private:
    // The dragged marker's limit at the pointer's x (pixels), kept between its neighbours.
    void Move(double x);

    cParameterSMHRange* mRange;
    int32_t mAreaId = -1;
    int32_t mSeparatorId = -1;
    cSMHRange mWork{0.0, 0.5, 0.5, 1.0};
    nImage8::cTransferFunctionHolder mShadowCurve;
    nImage8::cTransferFunctionHolder mMidToneCurve;
    nImage8::cTransferFunctionHolder mHighlightCurve;
    int32_t mAreaWidth = 0;
    static inline int32_t sDragMarker = kNoMarker; // one drag at a time
};

// Registers the profile and tone-range editors with the editor factory.
void RegisterProfileParameterGUIs();

} // namespace nFilterStack
