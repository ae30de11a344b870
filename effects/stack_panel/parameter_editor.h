#pragma once
// The parameter editors of the effect-stack panel: one line of the panel's tree per filter parameter. An editor owns a
// few gadgets in the panel's window while the panel is built, shows the parameter's value, writes the user's edits back
// into the parameter and, for a parameter that can be animated, shows the three key buttons (previous key, key at the
// current time, next key). Editors live in a group (a filter's row or the editor of a group parameter), which creates
// them through the editor factory below. User-interface thread only.
//
// Layout shared by every editor (interface units; c0..c6 are the context's seven columns set by the panel):
// the line top is the context's Y when CreateGadgets starts, the row top is 2 below it; controls are 17 high and a line
// of one row takes 19 (two rows take 38). The value area ends 4 units left of c5; the name label ends 4 units left of
// where the value area begins; the key separator is a vertical separator at c5 over the line's height and the key
// buttons sit at c6.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "gui/hierarchical_gui.h"

class cAIRequester;
class cPointerArray;
class cWString;

namespace nFilterStack {

class cParameter;
class cParameterGUI;

// The editor layout's lengths.
constexpr int32_t kEditorRowOffset = 2;      // the row top below the line top
constexpr int32_t kEditorControlHeight = 17; // a control of one row
constexpr int32_t kEditorLineHeight = 19;    // a line of one row
constexpr int32_t kEditorKeyButtonStep = 20; // from one key button to the next
constexpr int32_t kEditorValueGap = 4;       // between the value area and column 5, and between label and value area
// Localised help texts of the key buttons.
constexpr uint32_t kTextPreviousKeyHelp = 25925;
constexpr uint32_t kTextNextKeyHelp = 25926;
constexpr uint32_t kTextKeyHelp = 25927;

// A disclosable group of editor lines: a filter's row, or the editor of a group parameter. It makes one editor per
// parameter through the factory and can show the three key buttons of an animatable group parameter.
class cGroupGUI : public nHierarchicalGUI::cGUIDisclosable {
public:
    // The group parameter this group edits (null for a filter's row); not owned.
    explicit cGroupGUI(cParameter* parameter);
    ~cGroupGUI() override;

    // An editor for each parameter of the array (of cParameter*), in order.
    virtual void CreateParameterGUIs(const cPointerArray& parameters);
    // The editor of one parameter, appended without relayout (nothing for a kind without editor).
    virtual void CreateParameterGUI(cParameter* parameter);
    // Deletes every editor line.
    virtual void DeleteParameterGUIs();
    // Takes the line out of the children and deletes it.
    virtual void DeleteParameterGUI(nHierarchicalGUI::cGUILine* line);
    // An editor's value changed (the filter row runs its filter's hook and refreshes the preview).
    virtual void ParameterChanged() = 0;
    // The group parameter's key buttons: 1 when the event was a release on one of them.
    virtual int32_t HandleKeyButtons(cAIRequester* requester, uint32_t code, void* data);

    // The key buttons of the group parameter at column 6, row y (nothing when the group has no animatable
    // parameter); their removal; their look from the parameter.
    void AddKeyButtons(nHierarchicalGUI::cGUIContext& context, int32_t y);
    void RemoveKeyButtons(nHierarchicalGUI::cGUIContext& context);
    void UpdateKeyButtons();

    cParameter* GroupParameter() const { return mParameter; }
    int32_t PreviousKeyId() const { return mPreviousKeyId; }
    int32_t KeyId() const { return mKeyId; }
    int32_t NextKeyId() const { return mNextKeyId; }

private:
    cParameter* mParameter;
    cAIRequester* mKeyWindow = nullptr;
    int32_t mPreviousKeyId = -1;
    int32_t mKeyId = -1;
    int32_t mNextKeyId = -1;
};

// The base of every editor. From construction to destruction the editor is its parameter's change callback, so a
// change of the parameter from anywhere (a script, a key, an on-canvas handle) refreshes the editor and reaches the
// panel, even while the editor has no gadgets.
class cParameterGUI : public nHierarchicalGUI::cGUILine {
public:
    cParameterGUI(cGroupGUI* group, cParameter* parameter);
    // Clears the parameter's change callback.
    ~cParameterGUI() override = 0;

    // Empty here; editors set Window () from the context's requester first.
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    // The key buttons' releases (previous key, key toggle, next key); 1 when taken. Editors try their own gadgets
    // first and fall back to this.
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // Refreshes the key buttons; reason 0 (a value change) tells the group's ParameterChanged, every reason the
    // group's Modified. Reason 1 is a key stored at the current time (the value did not change).
    virtual void Update(int32_t reason);

    // The key buttons at column 6, row y (nothing, and no ids taken, for a parameter that is not animated). Editors
    // call it in CreateGadgets after their own gadgets and before AddY.
    void AddKeyButtons(nHierarchicalGUI::cGUIContext& context, int32_t y);
    void RemoveKeyButtons(nHierarchicalGUI::cGUIContext& context);
    void UpdateKeyButtons();

    cGroupGUI* Group() const { return mGroup; }
    cParameter* Parameter() const { return mParameter; }
    cAIRequester* Window() const { return mWindow; }
    int32_t PreviousKeyId() const { return mPreviousKeyId; }
    int32_t KeyId() const { return mKeyId; }
    int32_t NextKeyId() const { return mNextKeyId; }

protected:
    void SetWindow(cAIRequester* window) { mWindow = window; }
    // The parameter's help text (the tooltip of the label and of every value gadget).
    cWString HelpText() const;
    // The key separator at column 5 from the context's Y over the given height (takes one gadget id); its id.
    int32_t AddKeySeparator(nHierarchicalGUI::cGUIContext& context, int32_t height);
    // The name label (alignment 2, help as tooltip) from column 0 up to right, at row y (takes one gadget id); its id.
    int32_t AddNameLabel(nHierarchicalGUI::cGUIContext& context, int32_t left, int32_t y, int32_t right);
    // Removes the gadget when the window and id exist, sets the id to -1 and steps the context's id by one.
    void RemoveGadgetId(nHierarchicalGUI::cGUIContext& context, int32_t& id);
    // The gadget id a toolkit pointer event names; -1 when the data is null.
    static int32_t EventGadget(void* data);

private:
    cGroupGUI* mGroup;
    cParameter* mParameter;
    cAIRequester* mWindow = nullptr;
    int32_t mPreviousKeyId = -1;
    int32_t mKeyId = -1;
    int32_t mNextKeyId = -1;
};

// The base of the editors of one value type T (int, double, bool, a colour, ...). It adds nothing to cParameterGUI;
// it names the value type the editor edits.
template <class T> class cSimpleParameterGUI : public cParameterGUI {
public:
    using tValue = T;
    using cParameterGUI::cParameterGUI;
    ~cSimpleParameterGUI() override = 0;
};

template <class T> cSimpleParameterGUI<T>::~cSimpleParameterGUI() = default;

// The editor of a hidden parameter (editor style 1): no gadget, no height, but still the parameter's change callback
// so that its changes reach the row and the panel.
class cParameterGUINone : public cParameterGUI {
public:
    using cParameterGUI::cParameterGUI;
    ~cParameterGUINone() override;
};

// ---- The editor factory ---------------------------------------------------------------------------------------------

// The editor class (by its class name, without namespace, e.g. "cParameterBoolDefaultGUI") and the extra constructor
// argument the factory's table gives a parameter of a type code and editor style. Null name: the kind has no editor.
struct cParameterGUIChoice {
    const char* editorClass = nullptr;
    int32_t extra = 0;
};
cParameterGUIChoice ChooseParameterGUI(int32_t typeCode, int32_t editorStyle);

// Makes an editor of one class for the parameter in the group; null when the parameter is not of the class the
// editor edits (the maker does the run-time-typed down-cast). Editors are cParameterGUI lines, group editors cGroupGUI
// lines.
using tParameterGUIMaker =
    std::function<nHierarchicalGUI::cGUILine*(cGroupGUI* group, cParameter* parameter, int32_t extra)>;

// Registers (replaces) the maker of an editor class under its class name. Each editor class registers itself from
// RegisterBuiltinParameterGUIs.
void RegisterParameterGUI(const std::string& editorClass, tParameterGUIMaker maker);
// Drops a registration (tests).
void UnregisterParameterGUI(const std::string& editorClass);
bool IsParameterGUIRegistered(const std::string& editorClass);

// Registers an editor class constructed as tEditor (group, tParameter*) or, when it takes the table's extra argument,
// tEditor (group, tParameter*, extra). A parameter that is not a tParameter gets no editor.
template <class tEditor, class tParameter> void RegisterParameterGUIClass(const std::string& editorClass) {
    RegisterParameterGUI(editorClass,
                         [](cGroupGUI* group, cParameter* parameter, int32_t extra) -> nHierarchicalGUI::cGUILine* {
                             auto* typed = dynamic_cast<tParameter*>(parameter);
                             if (typed == nullptr)
                                 return nullptr;
                             if constexpr (std::is_constructible_v<tEditor, cGroupGUI*, tParameter*, int32_t>)
                                 return new tEditor(group, typed, extra);
                             else {
                                 (void)extra;
                                 return new tEditor(group, typed);
                             }
                         });
}

// Every editor class built into the program, registered once (the factory calls it before its first use).
void RegisterBuiltinParameterGUIs();

// The editor the table chooses for the parameter, made by its registered maker; null when the kind has no editor or
// its editor class is not registered. The caller appends it to the group.
nHierarchicalGUI::cGUILine* MakeParameterGUI(cGroupGUI* group, cParameter* parameter);

} // namespace nFilterStack
