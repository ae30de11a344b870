#pragma once
// The editors of a real value with a variation (a base value and the amount the filter scatters it by): the number row
// (label, field with the base value, jog gadget) with a variation button in front of the field, which asks for the
// amount and shows whether any is set. The profile variant adds a button whose picture is the variation's profile
// curve; a click opens the profile curve window on that profile.
#include <cstdint>
#include <memory>

#include "effects/params/parameter_double.h"
#include "effects/stack_panel/parameter_editor.h"

namespace nFilterStack {

class cRowCurveEditor;

// Localised texts: the variation button's label and what follows the parameter's name in the amount request's title.
constexpr uint32_t kTextVariationButton = 25820;
constexpr uint32_t kTextVariationTitle = 25821;

// Any editor style but 41.
class cParameterDoubleVariationDefaultGUI : public cSimpleParameterGUI<cDoubleVariation> {
public:
    cParameterDoubleVariationDefaultGUI(cGroupGUI* group, cParameterBoundedDoubleVariation* parameter);
    ~cParameterDoubleVariationDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t LabelId() const { return mLabelId; }
    int32_t VariationButtonId() const { return mVariationButtonId; }
    int32_t TextId() const { return mTextId; }
    int32_t JogId() const { return mJogId; }
    int32_t SeparatorId() const { return mSeparatorId; }

protected:
    void ShowBase(double base);
    void ShowVariationSelected(double variation);

    cParameterBoundedDoubleVariation* mVariation;
    int32_t mLabelId = -1;
    int32_t mVariationButtonId = -1;
    int32_t mTextId = -1;
    int32_t mJogId = -1;
    int32_t mSeparatorId = -1;
    static inline cDoubleVariation sJogValue{}; // the pair being edited (one jog or request at a time)
};

// Editor style 41: the profile button between the variation button and the field.
class cParameterDoubleVariationProfileGUI : public cParameterDoubleVariationDefaultGUI {
public:
    cParameterDoubleVariationProfileGUI(cGroupGUI* group, cParameterBoundedDoubleVariation* parameter);
    ~cParameterDoubleVariationProfileGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // The profile button's picture: white, and black above the curve (the curve's start at the right).
    void DrawProfileThumbnail();

    int32_t ProfileButtonId() const { return mProfileButtonId; }
    // The open profile window (null until the first click on the profile button, and after it was closed).
    cRowCurveEditor* ProfileEditor() const { return mProfileEditorClosed ? nullptr : mProfileEditor.get(); }

private:
    void OpenProfileEditor(int32_t screenX, int32_t screenY);

    int32_t mProfileButtonId = -1;
    std::unique_ptr<cRowCurveEditor> mProfileEditor;
    bool mProfileEditorClosed = false; // closed by the user: deleted at the next click or with the editor
};

// Registers the variation editors with the editor factory.
void RegisterVariationParameterGUIs();

} // namespace nFilterStack
