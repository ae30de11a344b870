#pragma once
// The editor of a grid of vectors: a button opening a small dialog that asks for the grid's two counts, which the
// owning filter then applies.
#include <cstdint>

#include "effects/params/parameter_array_vector.h"
#include "effects/stack_panel/parameter_editor.h"

namespace nFilterStack {

class cParameterArrayVectorDefaultGUI : public cSimpleParameterGUI<cArrayVector> {
public:
    // Gadgets of the size dialog.
    static constexpr int32_t kWidthField = 10;
    static constexpr int32_t kWidthJog = 11;
    static constexpr int32_t kWidthLabel = 12;
    static constexpr int32_t kHeightField = 15;
    static constexpr int32_t kHeightJog = 16;
    static constexpr int32_t kHeightLabel = 17;
    static constexpr int32_t kDialogSeparator = 20;
    static constexpr int32_t kDialogOk = 25;
    static constexpr int32_t kDialogCancel = 26;

    cParameterArrayVectorDefaultGUI(cGroupGUI* group, cParameterArrayVector* parameter);
    ~cParameterArrayVectorDefaultGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;
    // The events of the size dialog; always 1.
    virtual int32_t HandleDialogEvent(cAIRequester* dialog, uint32_t code, void* data);
    int32_t ButtonId() const { return mButtonId; }

    // A count brought to at least 4 and at most an eighth of the clip's side (no upper limit without a clip), and so
    // that the grid with the other count stays within the most elements a grid may have.
    static int32_t ClampCount(int32_t count, int32_t clipSide, int32_t otherCount);

private:
    void RunDialog();
    int32_t ClampWidth(int32_t count, int32_t height) const;
    int32_t ClampHeight(int32_t count, int32_t width) const;

    cParameterArrayVector* mGrid;
    int32_t mLabelId = -1;
    int32_t mButtonId = -1;
    int32_t mSeparatorId = -1;
};

// Registers the angle, boolean, vector-grid and action editors with the editor factory.
void RegisterValueAndActionParameterGUIs();

} // namespace nFilterStack
