#pragma once
// The editors of three simple kinds: an angle (a dial to drag, a degrees field and a full-turns field, each with a
// jog), an on/off setting (one toggle) and a grid of vectors (a button opening a small dialog that asks for the grid's
// two counts).
#include <cstdint>

#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_array_vector.h"
#include "effects/params/parameter_bool.h"
#include "effects/stack_panel/parameter_editor.h"

namespace nFilterStack {

class cParameterAngleDefaultGUI : public cSimpleParameterGUI<double> {
public:
    cParameterAngleDefaultGUI(cGroupGUI* group, cParameterAngle* parameter);
    ~cParameterAngleDefaultGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // The whole turns of an angle, rounded toward zero, and the degrees left over (same sign, below 360).
    static int32_t Turns(double degrees);
    static double DegreesInTurn(double degrees);
    // The value of the dial or jog interaction under way.
    static double DragValue() { return sDragValue; }

    int32_t DialId() const { return mDialId; }
    int32_t DegreesFieldId() const { return mDegreesFieldId; }
    int32_t DegreesJogId() const { return mDegreesJogId; }
    int32_t TurnsFieldId() const { return mTurnsFieldId; }
    int32_t TurnsJogId() const { return mTurnsJogId; }

private:
    void Display(double degrees);
    void DrawDial(double degrees);
    // The angle of a dial point (pixels relative to the dial), in [0, 360).
    double PointerAngle(double x, double y);

    cParameterAngle* mAngle;
    int32_t mLabelId = -1;
    int32_t mDialId = -1;
    int32_t mDegreesLabelId = -1;
    int32_t mDegreesFieldId = -1;
    int32_t mDegreesJogId = -1;
    int32_t mTurnsLabelId = -1;
    int32_t mTurnsFieldId = -1;
    int32_t mTurnsJogId = -1;
    int32_t mSeparatorId = -1;
    int32_t mDialWidth = 36;
    int32_t mDialHeight = 36;
    // One pointer interaction runs at a time, so every angle editor shares it.
    static inline double sDragValue = 0.0;
};

class cParameterBoolDefaultGUI : public cSimpleParameterGUI<bool> {
public:
    cParameterBoolDefaultGUI(cGroupGUI* group, cParameterBool* parameter);
    ~cParameterBoolDefaultGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void Update(int32_t reason) override;
    int32_t ToggleId() const { return mToggleId; }

private:
    cParameterBool* mFlag;
    int32_t mLabelId = -1;
    int32_t mToggleId = -1;
    int32_t mSeparatorId = -1;
};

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
