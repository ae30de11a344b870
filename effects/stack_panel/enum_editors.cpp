/*
 * Shows an enumeration's current entry and lets the user choose another, through a popup menu, a
 * row of text buttons or a row of icon buttons. The parameter holds names, values and icons as
 * lists matched by index, and the editors translate between a value and its index. A choice is
 * written with SetValue; the parameter then calls Update, and ShowChoice redraws from the
 * parameter, so the event handlers do not touch the display themselves. Until CreateGadgets has
 * run, the ids are -1 or the button list is empty, and ShowChoice does nothing.
 */
#include "effects/stack_panel/enum_editors.h"

#include <algorithm>
#include <memory>

#include "effects/params/parameter_enum.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

constexpr int32_t kIconButtonSize = 25;
constexpr int32_t kIconButtonGap = 3;

cIntRect EnumRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

int32_t TakeEnumId(cGUIContext& context) {
    const int32_t id = context.GadgetId();
    context.AddGadgetIds(1);
    return id;
}

// The counter moves on by one even when there was nothing to remove. This mirrors TakeEnumId, so a
// removal pass advances the ids as far as the creation pass did. The id is reset through the
// reference, so a second removal cannot hit a gadget that has since taken the number.
void RemoveEnumGadget(cAIRequester* window, cGUIContext& context, int32_t& id) {
    if (id != -1 && window != nullptr)
        window->RemoveGadget(id);
    id = -1;
    context.AddGadgetIds(1);
}

// The separator at column 5 over the line's height and the name label from column 0 to column 3 - 4.
void CreateEnumLabel(cGUIContext& context, cParameterEnumA* enumeration, const cWString& help, int32_t height,
                     int32_t& separatorId, int32_t& labelId) {
    cAIRequester* window = context.Requester();
    const int32_t y = context.Y();
    separatorId = TakeEnumId(context);
    window->AddSeparator(separatorId, 1, EnumRect(context.Column(5), y, 1, height), cWString());
    labelId = TakeEnumId(context);
    const int32_t left = context.Column(0);
    // The right edge is inclusive, hence the + 1: with column 0 at 10 and column 3 at 100 the
    // label covers 10 to 96, a width of 87.
    window->AddTextAligned(labelId,
                           EnumRect(left, y + kEditorRowOffset, context.Column(3) - 4 - left + 1, kEditorControlHeight),
                           enumeration->Name(), 2);
    window->SetGadgetHelp(labelId, help, cWString());
}

} // namespace

// ---- The value field ------------------------------------------------------------------------------------------------

cParameterEnumDefaultGUI::cParameterEnumDefaultGUI(cGroupGUI* group, cParameterEnumA* parameter)
    : cSimpleParameterGUI<int>(group, parameter), mEnumeration(parameter) {}

cParameterEnumDefaultGUI::~cParameterEnumDefaultGUI() = default;

cWString cParameterEnumDefaultGUI::ShownName() const {
    // Values need not equal positions: with the values 0, 2 and 5, the value 5 gives index 2 and
    // so the third name. The upper bound also covers a list of names shorter than the values.
    const int32_t index = mEnumeration->EntryIndexOf(mEnumeration->Value());
    if (index < 0 || index >= mEnumeration->EntryNames().Count())
        return cWString(u"*****");
    return mEnumeration->EntryNames()[index];
}

void cParameterEnumDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    CreateEnumLabel(context, mEnumeration, HelpText(), kEditorLineHeight, mSeparatorId, mLabelId);
    const int32_t left = context.Column(3);
    mValueFieldId = TakeEnumId(context);
    // The field starts with an empty text. ShowChoice fills it at the end, once both the window
    // and the id are set.
    Window()->AddValueField(
        mValueFieldId,
        EnumRect(left, context.Y() + kEditorRowOffset, context.Column(5) - 4 - left + 1, kEditorControlHeight),
        cWString());
    Window()->SetGadgetHelp(mValueFieldId, HelpText(), cWString());
    context.AddY(kEditorLineHeight);
    ShowChoice();
}

void cParameterEnumDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveEnumGadget(Window(), context, mSeparatorId);
    RemoveEnumGadget(Window(), context, mLabelId);
    RemoveEnumGadget(Window(), context, mValueFieldId);
}

cAIMenu* cParameterEnumDefaultGUI::BuildMenu() const {
    auto* menu = new cAIMenu();
    const cValueArray<int32_t>& values = mEnumeration->EntryValues();
    const cWStringList& names = mEnumeration->EntryNames();
    const int32_t current = mEnumeration->Value();
    // The loop stops at the shorter of the two lists. An item's id is the entry's value, not its
    // position, so the popup's result can go to SetValue as it is.
    for (int32_t i = 0; i < values.Count() && i < names.Count(); ++i)
        menu->AddItem(names[i], values[i], values[i] == current ? kMenuItemMarked : 0, nullptr, nullptr);
    return menu;
}

// The parameter's setter calls back Update (0), which shows the choice and refreshes the preview.
void cParameterEnumDefaultGUI::Choose(int32_t result) {
    // 0 is a usable entry value, so only a negative result counts as a cancel. Entries chosen
    // through the menu therefore need values of 0 or above.
    if (result >= 0)
        mEnumeration->SetValue(result);
}

int32_t cParameterEnumDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEditorEventPressed && EventGadget(data) == mValueFieldId && mValueFieldId != -1) {
        // The menu is built anew for each press, so it reflects the entries and the value of that
        // moment, and the unique_ptr deletes it on return. Popup is given the current entry's
        // position, but its result is treated as a value.
        std::unique_ptr<cAIMenu> menu(BuildMenu());
        Choose(menu->Popup(mEnumeration->EntryIndexOf(mEnumeration->Value())));
        return 1;
    }
    return cSimpleParameterGUI<int>::HandleEvent(window, code, data);
}

void cParameterEnumDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<int>::Update(reason);
    ShowChoice();
}

void cParameterEnumDefaultGUI::ShowChoice() {
    // An Update that comes before the gadgets are created, or after they are removed, has no field
    // to write to.
    if (Window() != nullptr && mValueFieldId != -1)
        Window()->SetGadgetLabelAlign(mValueFieldId, 1, ShownName());
}

// ---- Buttons and icons ----------------------------------------------------------------------------------------------

cParameterEnumButtonsGUI::cParameterEnumButtonsGUI(cGroupGUI* group, cParameterEnumA* parameter)
    : cSimpleParameterGUI<int>(group, parameter), mEnumeration(parameter) {
    // Room for 16 ids saves reallocations; it is not a limit, as the vector grows beyond it.
    mButtonIds.reserve(16);
}

cParameterEnumButtonsGUI::~cParameterEnumButtonsGUI() = default;

cParameterEnumIconsGUI::~cParameterEnumIconsGUI() = default;

// Icon buttons are counted against the values of now, not those at creation: 5 buttons with 3
// values left give 3. Text buttons are made per name and all count, so HandleEvent checks
// separately that a value exists.
int32_t cParameterEnumButtonsGUI::ChoosableButtons() const {
    const int32_t buttons = int32_t(mButtonIds.size());
    return Icons() ? std::min(buttons, mEnumeration->EntryValues().Count()) : buttons;
}

void cParameterEnumButtonsGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t height = Icons() ? kIconButtonSize + kEditorRowOffset : kEditorLineHeight;
    CreateEnumLabel(context, mEnumeration, HelpText(), height, mSeparatorId, mLabelId);
    const int32_t c3 = context.Column(3);
    const int32_t c5 = context.Column(5);
    const int32_t y = context.Y() + kEditorRowOffset;
    const cWStringList& names = mEnumeration->EntryNames();
    // Ids from an earlier creation have to go, or events and ShowChoice would still work with
    // them.
    mButtonIds.clear();
    if (Icons()) {
        const int32_t n = mEnumeration->EntryValues().Count();
        const cPointerArray& icons = mEnumeration->EntryIcons();
        // Centres the row between the columns: n buttons of 25 with gaps of 3 take 28 * n - 3
        // pixels. Four buttons take 109, so with columns at 100 and 300 the first starts at 100 +
        // 91 / 2 = 145.
        int32_t x = c3 + (c5 - c3 - (28 * n - 3)) / 2;
        for (int32_t i = 0; i < n; ++i, x += kIconButtonSize + kIconButtonGap) {
            const int32_t id = TakeEnumId(context);
            window->AddStatButton(id, EnumRect(x, y, kIconButtonSize, kIconButtonSize), cWString());
            // A value without an icon still gets its button, only without an image, so button
            // positions keep matching entry positions. The button is given its own copy, so the
            // window does not share the parameter's block.
            if (i < icons.Count() && icons[i] != nullptr) {
                const auto* icon = static_cast<const cRGBABlock*>(icons[i]);
                auto* copy = new cRGBABlock(icon->Width(), icon->Height());
                copy->Assign(*icon);
                cAIRequester::SetGadgetImage(window, id, copy, 0);
            }
            if (i < names.Count())
                window->SetGadgetHelp(id, names[i], cWString());
            mButtonIds.push_back(id);
        }
    } else {
        // With columns at 100 and 300 this leaves 197 pixels, 100 to 296, the same span as the
        // value field of the menu editor. Since x advances by each button's own width, the buttons
        // touch even when their shares differ.
        const int32_t width = c5 - c3 - 3;
        int32_t x = c3;
        for (int32_t i = 0; i < names.Count(); ++i) {
            const int32_t w = SpreadRemainder(width, names.Count(), i);
            const int32_t id = TakeEnumId(context);
            window->AddStatButton(id, EnumRect(x, y, w, kEditorControlHeight), names[i]);
            window->SetGadgetLabelAlign(id, 0, names[i]);
            mButtonIds.push_back(id);
            x += w;
        }
    }
    context.AddY(height);
    ShowChoice();
}

void cParameterEnumButtonsGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveEnumGadget(Window(), context, mSeparatorId);
    RemoveEnumGadget(Window(), context, mLabelId);
    for (int32_t& id : mButtonIds)
        RemoveEnumGadget(Window(), context, id);
    mButtonIds.clear();
}

int32_t cParameterEnumButtonsGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEditorEventPressed || code == kEditorEventReleased) {
        const int32_t id = EventGadget(data);
        const int32_t choosable = ChoosableButtons();
        // A negative id names no gadget and skips the loop. A button beyond the choosable ones
        // falls through to the base class.
        for (int32_t i = 0; id >= 0 && i < choosable; ++i) {
            if (mButtonIds[size_t(i)] != id)
                continue;
            // The buttons hold the press: taking it lets the toolkit follow it to its release.
            if (code == kEditorEventPressed)
                return 1;
            // The setter calls back Update (0).
            if (i < mEnumeration->EntryValues().Count())
                mEnumeration->SetValue(mEnumeration->EntryValues()[i]);
            // A text button with no value behind it still takes its release, but changes nothing.
            return 1;
        }
    }
    return cSimpleParameterGUI<int>::HandleEvent(window, code, data);
}

void cParameterEnumButtonsGUI::Update(int32_t reason) {
    cSimpleParameterGUI<int>::Update(reason);
    ShowChoice();
}

void cParameterEnumButtonsGUI::ShowChoice() {
    if (Window() == nullptr || mButtonIds.empty())
        return;
    // The whole row is cleared first, so the previous choice does not stay selected. A value that
    // matches no entry leaves the row without a selection.
    for (int32_t id : mButtonIds)
        cAIRequester::SelectGadget(Window(), id, false);
    const int32_t current = mEnumeration->EntryIndexOf(mEnumeration->Value());
    if (current >= 0 && current < ChoosableButtons())
        cAIRequester::SelectGadget(Window(), mButtonIds[size_t(current)], true);
}

} // namespace nFilterStack
