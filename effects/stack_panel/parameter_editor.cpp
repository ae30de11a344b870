/*
 * Turns filter parameters into lines of the panel. MakeParameterGUI finds a maker by class name in
 * a shared registry, and the group appends the line it returns. After that, events on the key
 * buttons go through HandleEvent into the parameter, while changes of the parameter come back
 * through its callback into Update, which refreshes the buttons and then tells the group. Groups
 * and editors each keep their own window pointer and button ids but share the button code in
 * cKeyButtons. A parameter has to outlive its editor, whose destructor still calls it.
 */
#include "effects/stack_panel/parameter_editor.h"

#include <map>

#include "effects/params/parameter.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;
using nHierarchicalGUI::cGUILine;

namespace {

cIntRect EditorRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// The three key buttons of a parameter, shared by the editors and by the groups of group parameters.
struct cKeyButtons {
    // References to the owner's fields, so a temporary built for a single call reads and writes
    // the window and ids that the group or editor keeps.
    cAIRequester*& window;
    int32_t& previous;
    int32_t& key;
    int32_t& next;

    void Add(cGUIContext& context, cParameter* parameter, int32_t y) {
        if (parameter == nullptr || parameter->NotAnimated())
            return;
        window = context.Requester();
        const int32_t x = context.Column(6);
        const struct {
            int32_t* id;
            uint32_t help;
            bool state;
        } buttons[] = {
            {&previous, kTextPreviousKeyHelp, false}, {&key, kTextKeyHelp, true}, {&next, kTextNextKeyHelp, false}};
        for (int32_t i = 0; i < 3; ++i) {
            *buttons[i].id = context.GadgetId();
            // The buttons start 20 apart and are 17 wide: with column 6 at 300 they sit at 300,
            // 320 and 340, with gaps of 3 between them.
            const cIntRect rect =
                EditorRect(x + i * kEditorKeyButtonStep, y, kEditorControlHeight, kEditorControlHeight);
            if (buttons[i].state)
                window->AddStatButton(*buttons[i].id, rect, cWString());
            else
                window->AddText(*buttons[i].id, rect, cWString());
            window->SetGadgetHelp(*buttons[i].id, nBase::nUserInteraction::LocalizedText(buttons[i].help), cWString());
            context.AddGadgetIds(1);
        }
        Update(parameter);
    }

    void Remove(cGUIContext& context, cParameter* parameter) {
        if (parameter == nullptr || parameter->NotAnimated())
            return;
        // The context's id advances once per button even where nothing is removed, which keeps the
        // count equal to the three ids Add took.
        for (int32_t* id : {&previous, &key, &next}) {
            if (*id != -1 && window != nullptr)
                window->RemoveGadget(*id);
            *id = -1;
            context.AddGadgetIds(1);
        }
    }

    void Update(cParameter* parameter) const {
        if (parameter == nullptr || parameter->NotAnimated() || window == nullptr)
            return;
        // The previous and next icon functions get true when there is no key on that side. An id
        // of -1 means the button does not exist and is passed over.
        if (previous != -1)
            cAIRequester::SetGadgetImage(window, previous,
                                         nHierarchicalGUI::PreviousKeyIcon(!parameter->HasKeyBefore()), 0);
        if (key != -1) {
            const bool atKey = parameter->KeyState() == kKeyStateAtKey;
            cAIRequester::SelectGadget(window, key, atKey);
            cAIRequester::SetGadgetImage(window, key, nHierarchicalGUI::KeyIcon(atKey), 0);
        }
        if (next != -1)
            cAIRequester::SetGadgetImage(window, next, nHierarchicalGUI::NextKeyIcon(!parameter->HasKeyAfter()), 0);
    }

    // 1 when the press or the release was on one of the buttons (at the release the parameter stepped or toggled
    // its key). The buttons are press-and-hold gadgets: the toolkit follows a press to its release only when the
    // press was taken.
    int32_t Handle(cParameter* parameter, uint32_t code, void* data) const {
        if ((code != kEditorEventPressed && code != kEditorEventReleased) || data == nullptr || parameter == nullptr)
            return 0;
        const int32_t id = static_cast<const cAIPointerEvent*>(data)->gadget;
        // Buttons that were not created have the id -1, so an event that names no gadget would
        // otherwise match them and be taken.
        if (id < 0)
            return 0;
        if (code == kEditorEventPressed)
            return id == previous || id == key || id == next ? 1 : 0;
        if (id == previous)
            parameter->GoToPreviousKey();
        else if (id == next)
            parameter->GoToNextKey();
        else if (id == key)
            parameter->ToggleKey();
        else
            return 0;
        Update(parameter);
        return 1;
    }
};

// The function-local static is built on first use, so makers can be registered even while other
// static objects are being initialised. Access takes no lock and relies on the editors' one-thread
// rule.
std::map<std::string, tParameterGUIMaker>& ParameterGUIMakers() {
    static std::map<std::string, tParameterGUIMaker> makers;
    return makers;
}

} // namespace

// ---- cGroupGUI ------------------------------------------------------------------------------------------------------

cGroupGUI::cGroupGUI(cParameter* parameter) : mParameter(parameter) {}

cGroupGUI::~cGroupGUI() = default;

void cGroupGUI::CreateParameterGUIs(const cPointerArray& parameters) {
    for (int32_t i = 0; i < parameters.Count(); ++i)
        CreateParameterGUI(static_cast<cParameter*>(parameters[i]));
}

void cGroupGUI::CreateParameterGUI(cParameter* parameter) {
    if (cGUILine* editor = MakeParameterGUI(this, parameter))
        AddLine(editor, false);
}

// Takes the first line each time because removal shifts the rest. An override of
// DeleteParameterGUI must still remove its line, or this loop does not end.
void cGroupGUI::DeleteParameterGUIs() {
    while (Count() > 0)
        DeleteParameterGUI(Line(0));
}

void cGroupGUI::DeleteParameterGUI(cGUILine* line) {
    // Detached before the delete so that the group does not keep a pointer to a destroyed line.
    // For a parameter editor the delete also clears the parameter's change callback.
    RemoveLine(line, false);
    delete line;
}

int32_t cGroupGUI::HandleKeyButtons(cAIRequester*, uint32_t code, void* data) {
    return cKeyButtons{mKeyWindow, mPreviousKeyId, mKeyId, mNextKeyId}.Handle(mParameter, code, data);
}

void cGroupGUI::AddKeyButtons(cGUIContext& context, int32_t y) {
    cKeyButtons{mKeyWindow, mPreviousKeyId, mKeyId, mNextKeyId}.Add(context, mParameter, y);
}

void cGroupGUI::RemoveKeyButtons(cGUIContext& context) {
    cKeyButtons{mKeyWindow, mPreviousKeyId, mKeyId, mNextKeyId}.Remove(context, mParameter);
    // With the window null, UpdateKeyButtons does nothing until the buttons are added again.
    mKeyWindow = nullptr;
}

void cGroupGUI::UpdateKeyButtons() {
    cKeyButtons{mKeyWindow, mPreviousKeyId, mKeyId, mNextKeyId}.Update(mParameter);
}

// ---- cParameterGUI --------------------------------------------------------------------------------------------------

cParameterGUI::cParameterGUI(cGroupGUI* group, cParameter* parameter) : mGroup(group), mParameter(parameter) {
    // The lambda holds a bare this, which is valid only until the destructor clears the callback.
    // Update is virtual, so a change reaches the derived editor's version.
    if (mParameter != nullptr)
        mParameter->SetChangeCallback([this](int32_t reason) { Update(reason); });
}

cParameterGUI::~cParameterGUI() {
    if (mParameter != nullptr)
        mParameter->ClearChangeCallback();
}

void cParameterGUI::CreateGadgets(cGUIContext& context) {
    mWindow = context.Requester();
}

// The window stays set after the removal; for the key buttons it is the ids of -1 that stop later
// refreshes.
void cParameterGUI::RemoveGadgets(cGUIContext& context) {
    mWindow = context.Requester();
}

int32_t cParameterGUI::HandleEvent(cAIRequester*, uint32_t code, void* data) {
    return cKeyButtons{mWindow, mPreviousKeyId, mKeyId, mNextKeyId}.Handle(mParameter, code, data);
}

void cParameterGUI::Update(int32_t reason) {
    UpdateKeyButtons();
    if (mGroup == nullptr)
        return;
    // Every reason except 1 counts as a value change. ParameterChanged runs before Modified, so
    // the group has reacted to the new value by the time the modification is reported.
    if (reason != 1)
        mGroup->ParameterChanged();
    mGroup->Modified();
}

void cParameterGUI::AddKeyButtons(cGUIContext& context, int32_t y) {
    cKeyButtons{mWindow, mPreviousKeyId, mKeyId, mNextKeyId}.Add(context, mParameter, y);
}

void cParameterGUI::RemoveKeyButtons(cGUIContext& context) {
    cKeyButtons{mWindow, mPreviousKeyId, mKeyId, mNextKeyId}.Remove(context, mParameter);
}

void cParameterGUI::UpdateKeyButtons() {
    cKeyButtons{mWindow, mPreviousKeyId, mKeyId, mNextKeyId}.Update(mParameter);
}

cWString cParameterGUI::HelpText() const {
    return mParameter != nullptr ? mParameter->Label() : cWString();
}

int32_t cParameterGUI::AddKeySeparator(cGUIContext& context, int32_t height) {
    const int32_t id = context.GadgetId();
    context.Requester()->AddSeparator(id, 1, EditorRect(context.Column(5), context.Y(), 1, height), cWString());
    context.AddGadgetIds(1);
    return id;
}

int32_t cParameterGUI::AddNameLabel(cGUIContext& context, int32_t left, int32_t y, int32_t right) {
    const int32_t id = context.GadgetId();
    cAIRequester* window = context.Requester();
    const cWString name = mParameter != nullptr ? mParameter->Name() : cWString();
    // EditorRect takes a width, so the right edge is converted: left 10 and right 90 give a label
    // 80 wide.
    window->AddTextAligned(id, EditorRect(left, y, right - left, kEditorControlHeight), name, 2);
    window->SetGadgetHelp(id, HelpText(), cWString());
    context.AddGadgetIds(1);
    return id;
}

// The id comes by reference so that the editor's own field is reset. A second call then removes
// nothing but still advances the context.
void cParameterGUI::RemoveGadgetId(cGUIContext& context, int32_t& id) {
    if (id != -1 && mWindow != nullptr)
        mWindow->RemoveGadget(id);
    id = -1;
    context.AddGadgetIds(1);
}

// The type of the data is not checked, so the caller must know from the event code that it is a
// pointer event.
int32_t cParameterGUI::EventGadget(void* data) {
    return data != nullptr ? static_cast<const cAIPointerEvent*>(data)->gadget : -1;
}

cParameterGUINone::~cParameterGUINone() = default;

// ---- The factory ----------------------------------------------------------------------------------------------------

void RegisterParameterGUI(const std::string& editorClass, tParameterGUIMaker maker) {
    ParameterGUIMakers()[editorClass] = std::move(maker);
}

void UnregisterParameterGUI(const std::string& editorClass) {
    ParameterGUIMakers().erase(editorClass);
}

bool IsParameterGUIRegistered(const std::string& editorClass) {
    return ParameterGUIMakers().count(editorClass) != 0;
}

cGUILine* MakeParameterGUI(cGroupGUI* group, cParameter* parameter) {
    if (parameter == nullptr)
        return nullptr;
    // The built-in makers are stored on the first call only. A custom maker for a built-in name
    // has to be registered after that, or it is overwritten.
    RegisterBuiltinParameterGUIs();
    const cParameterGUIChoice choice = ChooseParameterGUI(parameter->TypeCode(), parameter->EditorStyle());
    // Tested before the lookup because the map's key is a std::string, which must not be built
    // from a null pointer.
    if (choice.editorClass == nullptr)
        return nullptr;
    const auto found = ParameterGUIMakers().find(choice.editorClass);
    if (found == ParameterGUIMakers().end() || !found->second)
        return nullptr;
    return found->second(group, parameter, choice.extra);
}

} // namespace nFilterStack
