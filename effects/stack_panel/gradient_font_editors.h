#pragma once
// The gradient and font editors of the effect-stack panel; neither has key buttons.
//
// The gradient editor shows the parameter's gradient as a swatch over a black-and-white checkerboard (transparent
// parts show the squares); a click on the swatch opens the gradient editor panel on the parameter's own gradient (a
// second click raises it). The panel lives above this folder: the program installs how one is made; without a maker
// the click says on the information bar that the panel is not available.
//
// The font editor shows three rows, family, style and script, each a value field whose press opens a menu built
// from the vectorial font list (the installed families, their styles and scripts).
#include <cstdint>
#include <functional>
#include <memory>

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

// The window in which a gradient parameter's value is edited in place.
class cGradientParameterEditor {
public:
    virtual ~cGradientParameterEditor();
    // Raises the open window, or opens it again.
    virtual void Show() = 0;
    // The value changed elsewhere (an undo, a key): the open window draws it again.
    virtual void Refresh() {}
};
// An editor of the gradient: changed runs after every redraw while the user edits, done after every finished edit,
// closed when the user closed the window (the editor is deleted later by its owner, never from inside these calls).
using tGradientParameterEditorMaker = cGradientParameterEditor* (*)(cGradient* gradient, std::function<void()> changed,
                                                                    std::function<void()> done,
                                                                    std::function<void()> closed);
void SetGradientParameterEditorMaker(tGradientParameterEditorMaker maker);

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

    // Opens the gradient editor panel on the value, or raises it.
    void OpenEditor();
    cGradientParameterEditor* Editor() const { return mEditorClosed ? nullptr : mEditor.get(); }

private:
    cParameterGradient* mGradient;
    std::unique_ptr<cGradientParameterEditor> mEditor;
    bool mEditorClosed = false; // closed by the user: deleted at the next click or with this editor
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
    // The value, its family named: the default font (no family given) is the font the text is drawn with.
    nWindowingSystem::cVectorialFontInfo ShownFont() const;
    // The font list's index of the shown family; -1 when it has none of that name.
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
