#pragma once
// The gradient and font editors of the effect-stack panel; neither has key buttons.
//
// The gradient editor shows the parameter's gradient as a swatch over a black-and-white checkerboard (transparent
// parts show the squares); a click on the swatch opens the gradient editor panel, which the program does not have
// yet: the click says so on the information bar.
//
// The font editor shows three rows, family, style and script, each a value field whose press opens a menu built
// from the vectorial font list (the installed families, their styles and scripts).
#include <cstdint>

#include "effects/stack_panel/parameter_editor.h"
#include "effects/values/gradient.h"
#include "foundation/wide_string.h"
#include "image/outline_font.h"

class cAIMenu;

namespace nFilterStack {

class cParameterFont;
class cParameterGradient;

// Localised labels of the font editor's second and third rows.
constexpr uint32_t kTextFontStyle = 11029520;
constexpr uint32_t kTextFontScript = 11029521;

// Gradients (type code 27).
class cParameterGradientDefaultGUI : public cSimpleParameterGUI<cGradient> {
public:
    // The name the swatch's notice gives the gradient editor panel (the action row that would open it).
    static constexpr const char16_t* kGradientPanelName = u"OpenGradient";

    cParameterGradientDefaultGUI(cGroupGUI* group, cParameterGradient* parameter);
    ~cParameterGradientDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // The gradient sampled across the swatch's image, every row alike, over the checkerboard; the gadget redrawn.
    void DrawSwatch();

    int32_t LabelId() const { return mLabelId; }
    int32_t SwatchId() const { return mSwatchId; }
    int32_t SeparatorId() const { return mSeparatorId; }

private:
    cParameterGradient* mGradient;
    int32_t mLabelId = -1;
    int32_t mSwatchId = -1;
    int32_t mSeparatorId = -1;
};

// Fonts (type code 30).
class cParameterFontDefaultGUI : public cSimpleParameterGUI<nWindowingSystem::cVectorialFontInfo> {
public:
    static constexpr int32_t kHeight = 57; // three rows

    cParameterFontDefaultGUI(cGroupGUI* group, cParameterFont* parameter);
    ~cParameterFontDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // The menus of the three fields (null when the menu does not open: the style and script menus of a family the
    // font list does not have); the caller deletes them. Item ids: family index, position in the family's styles or
    // scripts. The Choose operations store the choice of an item id; a negative id is a cancel.
    cAIMenu* BuildFamilyMenu() const;
    cAIMenu* BuildStyleMenu() const;
    cAIMenu* BuildScriptMenu() const;
    void ChooseFamily(int32_t item);
    void ChooseStyle(int32_t item);
    void ChooseScript(int32_t item);

    // What the three fields show for the parameter's value.
    cWString FamilyText() const;
    cWString StyleText() const;
    cWString ScriptText() const;

    int32_t LabelId() const { return mLabelId; }
    int32_t FamilyFieldId() const { return mFamilyFieldId; }
    int32_t StyleFieldId() const { return mStyleFieldId; }
    int32_t ScriptFieldId() const { return mScriptFieldId; }

private:
    // The font list's index of the value's family; -1 when it has none of that name.
    int32_t FamilyIndex() const;
    // The three fields' labels from the value.
    void ShowFields();
    void AddRow(nHierarchicalGUI::cGUIContext& context, int32_t row, const cWString& label, int32_t& separatorId,
                int32_t& labelId, int32_t& fieldId);

    cParameterFont* mFont;
    int32_t mLabelId = -1;
    int32_t mFamilyFieldId = -1;
    int32_t mFamilySeparatorId = -1;
    int32_t mStyleLabelId = -1;
    int32_t mStyleFieldId = -1;
    int32_t mStyleSeparatorId = -1;
    int32_t mScriptLabelId = -1;
    int32_t mScriptFieldId = -1;
    int32_t mScriptSeparatorId = -1;
};

// Registers the gradient and font editors with the editor factory.
void RegisterGradientAndFontParameterGUIs();

} // namespace nFilterStack
