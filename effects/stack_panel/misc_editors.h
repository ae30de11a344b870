#pragma once
// Three small editors of the effect-stack panel without key buttons: the stroke parameter's record button and
// preserve-time switch, the preview-panel switch, and the separator line between parameters.
#include <cstdint>

#include "effects/stack_panel/parameter_editor.h"

namespace nFilterStack {

class cParameterPreviewPanel;
class cParameterSeparator;
class cParameterStroke;

// Localised texts of the stroke and preview-panel editors.
constexpr uint32_t kTextRecordStroke = 25722;
constexpr uint32_t kTextPreserveTime = 25723;
constexpr uint32_t kTextStopRecording = 25724;
constexpr uint32_t kTextPreviewPanel = 25845;

// Stroke parameters (type code 29): two rows, the record button (selected while recording) and the preserve-time
// toggle with its label. The record button asks the auto-paint filter to record a stroke on the canvas; a stroke
// parameter of any other filter records nothing.
class cParameterStrokeDefaultGUI : public cParameterGUI {
public:
    static constexpr int32_t kHeight = 38;

    cParameterStrokeDefaultGUI(cGroupGUI* group, cParameterStroke* parameter);
    ~cParameterStrokeDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // Only the gadgets (nothing while the editor has no window); the group hears nothing.
    void Update(int32_t reason) override;

    int32_t RecordButtonId() const { return mRecordButtonId; }
    int32_t PreserveTimeToggleId() const { return mPreserveTimeToggleId; }
    int32_t PreserveTimeLabelId() const { return mPreserveTimeLabelId; }
    int32_t SeparatorId() const { return mSeparatorId; }

private:
    cParameterStroke* mStroke;
    int32_t mRecordButtonId = -1;
    int32_t mPreserveTimeToggleId = -1;
    int32_t mPreserveTimeLabelId = -1;
    int32_t mSeparatorId = -1;
};

// Preview-panel parameters (type code 39): one on/off button.
class cParameterPreviewPanelDefaultGUI : public cParameterGUI {
public:
    cParameterPreviewPanelDefaultGUI(cGroupGUI* group, cParameterPreviewPanel* parameter);
    ~cParameterPreviewPanelDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // The button follows the value (nothing while the editor has no window); the group hears nothing.
    void Update(int32_t reason) override;

    int32_t ButtonId() const { return mButtonId; }
    int32_t SeparatorId() const { return mSeparatorId; }

private:
    cParameterPreviewPanel* mSwitch;
    int32_t mButtonId = -1;
    int32_t mSeparatorId = -1;
};

// Separator parameters (type code 28): a horizontal line across the window, 4 units of height.
class cParameterSeparatorDefaultGUI : public cParameterGUI {
public:
    static constexpr int32_t kHeight = 4;

    cParameterSeparatorDefaultGUI(cGroupGUI* group, cParameterSeparator* parameter);
    ~cParameterSeparatorDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    // A separator has nothing to show.
    void Update(int32_t reason) override;

    int32_t LineId() const { return mLineId; }
    int32_t SeparatorId() const { return mSeparatorId; }

private:
    int32_t mLineId = -1;
    int32_t mSeparatorId = -1;
};

// Registers the stroke, preview-panel and separator editors with the editor factory.
void RegisterMiscParameterGUIs();

} // namespace nFilterStack
