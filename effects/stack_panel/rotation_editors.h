#pragma once
// The editors of orientations: the heading, pitch and bank editor shows its angle as degrees within the turn and
// whole turns (each a field with a jog gadget), with an align toggle and a lock button; the quaternion editor shows
// one field and one jog gadget per component.
#include <cstdint>

#include "effects/params/parameter.h"
#include "effects/params/parameter_quaternion.h"
#include "effects/params/parameter_rotation.h"
#include "effects/stack_panel/parameter_editor.h"
#include "foundation/quaternion_interpolator.h"

namespace nFilterStack {

// Heading, pitch and bank (type codes 19, 20 and 21); height 38.
class cParameterRotationHPBDefaultGUI : public cSimpleParameterGUI<cRotationAlign> {
public:
    cParameterRotationHPBDefaultGUI(cGroupGUI* group, cParameterRotationHPB* parameter);
    ~cParameterRotationHPBDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t LabelId() const { return mLabelId; }
    int32_t AlignToggleId() const { return mAlignToggleId; }
    int32_t DegreesFieldId() const { return mDegreesFieldId; }
    int32_t DegreesJogId() const { return mDegreesJogId; }
    int32_t TurnsFieldId() const { return mTurnsFieldId; }
    int32_t TurnsJogId() const { return mTurnsJogId; }
    int32_t LockId() const { return mLockId; }
    // The angle being dragged (one drag at a time, shared by every rotation editor).
    static double JogValue() { return sJogValue; }

private:
    // Degrees within the turn ("%.2f") and whole turns ("%d") of the angle, in the fields that exist.
    void Display(double degrees);
    // The lock button's selection and its picture from the parameter's lock flag.
    void ShowLock();

    cParameterRotationHPB* mRotation;
    int32_t mLabelId = -1;
    int32_t mAlignToggleId = -1;
    int32_t mAlignLabelId = -1;
    int32_t mDegreesLabelId = -1;
    int32_t mDegreesFieldId = -1;
    int32_t mDegreesJogId = -1;
    int32_t mTurnsLabelId = -1;
    int32_t mTurnsFieldId = -1;
    int32_t mTurnsJogId = -1;
    int32_t mLockId = -1;
    int32_t mSeparatorId = -1;
    static inline double sJogValue = 0.0;
};

// Quaternions: four rows placed unscaled; height 80.
class cParameterQuaternionDefaultGUI : public cSimpleParameterGUI<cQuaternion> {
public:
    cParameterQuaternionDefaultGUI(cGroupGUI* group, cSimpleParameter<cQuaternion>* parameter);
    ~cParameterQuaternionDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t LabelId() const { return mLabelId; }
    int32_t ComponentFieldId(int32_t k) const { return mComponentFieldIds[k]; }
    int32_t ComponentJogId(int32_t k) const { return mComponentJogIds[k]; }
    static const cQuaternion& JogValue() { return sJogValue; }

private:
    void ShowComponent(int32_t k, double value);

    cSimpleParameter<cQuaternion>* mQuaternion;
    int32_t mLabelId = -1;
    int32_t mComponentFieldIds[4] = {-1, -1, -1, -1};
    int32_t mComponentJogIds[4] = {-1, -1, -1, -1};
    int32_t mSeparatorId = -1;
    static inline cQuaternion sJogValue{};
};

// Component k of a quaternion in storage order (x, y, z, w).
double& QuaternionComponent(cQuaternion& q, int32_t k);

// Registers the rotation and quaternion editors with the editor factory.
void RegisterRotationParameterGUIs();

} // namespace nFilterStack
