#pragma once
// The editor of an angle: a dial to drag, a degrees field and a full-turns field, each with a jog.
#include <cstdint>

#include "effects/params/parameter_angle.h"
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

} // namespace nFilterStack
