#pragma once
// The editors of a colour channel range parameter: a small graph of the band over a ramp of the channel's colours
// (drag a handle to move one position), four fields in the channel's units with jogs beside them, and an enable
// toggle. The variants differ in the ramp (red, green, blue, U, V, saturation, hue), in the units of the fields (hues
// in 359ths of a turn), or in the whole layout (a hue wheel; nothing at all). User-interface thread only.
#include <cstdint>

#include "effects/params/color_channel_range.h"
#include "effects/stack_panel/channel_range_graph.h"
#include "effects/stack_panel/parameter_editor.h"

class cRGBABlock;

namespace nFilterStack {

class cParameterColorChannelRange;

class cParameterColorChannelRangeDefaultGUI : public cSimpleParameterGUI<cColorChannelRange> {
public:
    cParameterColorChannelRangeDefaultGUI(cGroupGUI* group, cParameterColorChannelRange* range);
    ~cParameterColorChannelRangeDefaultGUI() override;

    // Two rows (38 units): the toggle, the label and the graph; then the four fields with their jogs.
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // The base refresh, then the parameter's value shown.
    void Update(int32_t reason) override;

    // The band over the ramp (a linear graph here).
    virtual void DrawRange(cRGBABlock* image, const cColorChannelRange& value);
    // The toggle, the graph and the four fields from the value.
    virtual void ShowValue(const cColorChannelRange& value);
    // The ramp under the band (grey here).
    virtual void DrawRamp(cRGBABlock* image, int32_t index, int32_t firstRow, int32_t count, int32_t rows);

    cParameterColorChannelRange* Range() const { return mRange; }
    int32_t ToggleId() const { return mToggleId; }
    int32_t LabelId() const { return mLabelId; }
    int32_t GraphId() const { return mGraphId; }
    int32_t FieldId(int32_t position) const { return mFieldIds[position]; }
    int32_t JogId(int32_t position) const { return mJogIds[position]; }
    int32_t SeparatorId() const { return mSeparatorId; }
    int32_t GraphWidth() const { return mGraphWidth; }
    const cColorChannelRange& Work() const { return mWork; }

    // The handle a press on the graph picked, for the default family and the hue family (kChannelNoHandle when none).
    static int32_t PickedHandle() { return sPickedHandle; }
    static int32_t HuePickedHandle() { return sHuePickedHandle; }

protected:
    // The default event handling with the fields in the given units and the family's picked handle.
    int32_t HandleRangeEvent(cAIRequester* window, uint32_t code, void* data, bool hue, int32_t& picked);
    // The default display with the fields in the given units.
    void ShowRangeValue(const cColorChannelRange& value, bool hue);
    // Clears the graph's image, paints the ramp and the band (or darkens it when the range is disabled) and redraws it.
    void DrawGraph(const cColorChannelRange& value);
    // The field (jog) of the gadget id: 0 to 3, or -1.
    int32_t FieldIndex(int32_t id) const;
    int32_t JogIndex(int32_t id) const;
    // The parameter's current value, the range's clamp, and the commit of the working copy.
    cColorChannelRange ParameterValue() const;
    void ClampWork();
    void CommitWork();

    cParameterColorChannelRange* mRange;
    int32_t mToggleId = -1;
    int32_t mLabelId = -1;
    int32_t mGraphId = -1;
    int32_t mFieldIds[4] = {-1, -1, -1, -1};
    int32_t mJogIds[4] = {-1, -1, -1, -1};
    int32_t mSeparatorId = -1;
    cColorChannelRange mWork;
    int32_t mGraphWidth = 0;

    static inline int32_t sPickedHandle = kChannelNoHandle;
    static inline int32_t sHuePickedHandle = kChannelNoHandle;
};

// The linear variants: only their ramp differs.
template <eChannelRamp tRamp> class cParameterColorChannelRangeRampGUI : public cParameterColorChannelRangeDefaultGUI {
public:
    using cParameterColorChannelRangeDefaultGUI::cParameterColorChannelRangeDefaultGUI;
    ~cParameterColorChannelRangeRampGUI() override = default;
    void DrawRamp(cRGBABlock* image, int32_t index, int32_t firstRow, int32_t count, int32_t rows) override {
        DrawChannelRamp(image, tRamp, index, firstRow, count, rows);
    }
};
using cParameterColorChannelRangeRedGUI = cParameterColorChannelRangeRampGUI<eChannelRamp::kRed>;
using cParameterColorChannelRangeGreenGUI = cParameterColorChannelRangeRampGUI<eChannelRamp::kGreen>;
using cParameterColorChannelRangeBlueGUI = cParameterColorChannelRangeRampGUI<eChannelRamp::kBlue>;
using cParameterColorChannelRangeUGUI = cParameterColorChannelRangeRampGUI<eChannelRamp::kU>;
using cParameterColorChannelRangeVGUI = cParameterColorChannelRangeRampGUI<eChannelRamp::kV>;
using cParameterColorChannelRangeSGUI = cParameterColorChannelRangeRampGUI<eChannelRamp::kSaturation>;

// Hues: the hue ramp, fields in 359ths of a turn, its own picked handle.
class cParameterColorChannelRangeHGUI : public cParameterColorChannelRangeDefaultGUI {
public:
    using cParameterColorChannelRangeDefaultGUI::cParameterColorChannelRangeDefaultGUI;
    ~cParameterColorChannelRangeHGUI() override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void ShowValue(const cColorChannelRange& value) override;
    void DrawRamp(cRGBABlock* image, int32_t index, int32_t firstRow, int32_t count, int32_t rows) override;
};

// Shows nothing and takes no height; its parameter's changes still reach the panel.
class cParameterColorChannelRangeNoneGUI : public cParameterColorChannelRangeDefaultGUI {
public:
    using cParameterColorChannelRangeDefaultGUI::cParameterColorChannelRangeDefaultGUI;
    ~cParameterColorChannelRangeNoneGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void ShowValue(const cColorChannelRange& value) override;
};

// A hue wheel with the band's four spokes, an "Enable" check box and four labelled fields in 359ths of a turn.
class cParameterColorChannelRangeHWheelGUI : public cParameterColorChannelRangeDefaultGUI {
public:
    static constexpr int32_t kWheelSize = 81;
    static constexpr int32_t kWheelLineHeight = 102;

    using cParameterColorChannelRangeDefaultGUI::cParameterColorChannelRangeDefaultGUI;
    ~cParameterColorChannelRangeHWheelGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void DrawRange(cRGBABlock* image, const cColorChannelRange& value) override;
    void ShowValue(const cColorChannelRange& value) override;
    void DrawRamp(cRGBABlock* image, int32_t index, int32_t firstRow, int32_t count, int32_t rows) override;
};

// Registers the ten editor classes with the editor factory.
void RegisterColorChannelRangeGUIs();

} // namespace nFilterStack
