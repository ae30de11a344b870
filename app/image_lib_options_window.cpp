/*
 * Builds a small modal window from a cImageLibOptionsWindow and edits in place the integer that
 * its value pointer names. RunImageLibOptionsWindow checks the options, publishes them in
 * gModuleOptions, adds the gadgets and then blocks in RunModal. Meanwhile events reach
 * ModuleWindowCallback, which opens the choice list or ends the modal loop. The callback gets no
 * options as a parameter, so it depends on that global being set before the loop and cleared after
 * it.
 */
#include "app/image_lib_options_window.h"

#include "app/requester_ids.h"
#include "formats/modules/image_lib_modules.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/requester.h"

namespace {

using nBase::nUserInteraction::LocalizedText;
using nRequesterIds::kEventGadgetDown;
using nRequesterIds::kEventGadgetUp;
using nRequesterIds::kEventTypedKeys;

constexpr int32_t kModuleField = 10;
constexpr int32_t kModuleLabel = 11;
constexpr int32_t kModuleSeparator = 30;
constexpr int32_t kModuleClose = 40;
constexpr uint32_t kTextModuleClose = 1005;

constexpr int32_t kModuleWidth = 382;
constexpr int32_t kModuleHeight = 49;
constexpr int32_t kModuleLine = 17;
constexpr int32_t kModuleButtonWidth = 75;
constexpr uint32_t kModuleAlignRight = 0x2;
constexpr uint32_t kModuleWindowFlags =
    cAIRequester::kCreateModal | cAIRequester::kCreateInFront | cAIRequester::kCreatePopupPosition;

int32_t PopupModuleChoices(const cWStringList& names, int32_t marked) {
    return PopupNameList(names, cPointerArray(), marked);
}

tImageLibOptionChooser gModuleChooser = nullptr;
// The options of the window that runs (one at a time: it is modal).
const cImageLibOptionsWindow* gModuleOptions = nullptr;

// A stored value outside 0 to choiceCount - 1 gives an empty text instead of a read past the
// array: with four choices, 3 gives the last text and 4 gives none.
cWString ModuleChoiceText(const cImageLibOptionsWindow& options) {
    const int32_t value = *options.value;
    return value >= 0 && value < options.choiceCount ? options.choices[value] : cWString();
}

void ChooseModuleOption(cAIRequester* window) {
    const cImageLibOptionsWindow& options = *gModuleOptions;
    cWStringList names;
    for (int32_t i = 0; i < options.choiceCount; ++i)
        names.Append(options.choices[i]);
    const int32_t chosen = (gModuleChooser != nullptr ? gModuleChooser : &PopupModuleChoices)(names, *options.value);
    // A cancelled choice (-1) and a position past the end both leave the value and the label as
    // they were.
    if (chosen < 0 || chosen >= options.choiceCount)
        return;
    *options.value = chosen;
    // Comes after the store, because ModuleChoiceText reads the new value back through
    // options.value.
    window->SetGadgetLabel(kModuleField, ModuleChoiceText(options));
}

int64_t ModuleWindowCallback(cAIRequester* window, uint32_t code, void* data) {
    // An event delivered while CreateRequester still runs finds gModuleOptions null and is dropped
    // here.
    if (data == nullptr || gModuleOptions == nullptr)
        return 1;
    // The code decides what data points to, so it is tested before each cast.
    if (code == kEventGadgetDown) {
        if (static_cast<const cAIPointerEvent*>(data)->gadget == kModuleField)
            ChooseModuleOption(window);
    } else if (code == kEventGadgetUp) {
        if (static_cast<const cAIPointerEvent*>(data)->gadget == kModuleClose)
            cAIRequester::EndModal(window);
    } else if (code == kEventTypedKeys) {
        const cWString& text = static_cast<const cAITypedText*>(data)->text;
        // Only the first character counts: 13 is Return, 27 is Escape. Neither undoes a choice,
        // which was stored when it was picked.
        if (text.Length() > 0 && (text.Text()[0] == 13 || text.Text()[0] == 27))
            cAIRequester::EndModal(window);
    }
    return 1;
}

} // namespace

void RunImageLibOptionsWindow(const cImageLibOptionsWindow& options) {
    if (options.value == nullptr || options.choices == nullptr || options.choiceCount <= 0)
        return;
    cAIRequester* window = CreateRequester(cIntRect{false, 0, 0, kModuleWidth, kModuleHeight}, kModuleWindowFlags,
                                           LocalizedText(options.titleText), ModuleWindowCallback);
    if (window == nullptr)
        return;
    // Keeps the caller's address, not a copy; it stays valid because this call blocks until the
    // window has ended.
    gModuleOptions = &options;
    // The field over the right half with its label before it; the button centred under a separator.
    const cIntRect area = window->GetRect(3);
    // An odd width gives its spare unit to the field: an area 375 wide makes half 187, the label
    // 183 and the field 188.
    const int32_t half = area.width / 2;
    window->AddTextAligned(kModuleLabel, cIntRect{false, area.x, area.y, half - 4, kModuleLine},
                           LocalizedText(options.labelText), kModuleAlignRight);
    window->AddValueField(kModuleField, cIntRect{false, area.x + half, area.y, area.width - half, kModuleLine},
                          ModuleChoiceText(options));
    const int32_t buttonY = area.y + area.height - kModuleLine;
    window->AddSeparator(kModuleSeparator, 0, cIntRect{false, area.x, buttonY - 5, area.width, 2}, cWString());
    window->AddActionButton(kModuleClose,
                            cIntRect{false, area.x + (area.width - kModuleButtonWidth) / 2, buttonY,
                                     kModuleButtonWidth, kModuleLine},
                            LocalizedText(kTextModuleClose));
    // Read before the loop, since the window may be gone after it. Comparing it afterwards keeps
    // Delete from hitting another window that has taken the same address.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    gModuleOptions = nullptr;
}

void InstallImageLibOptionsWindow() {
    SetImageLibOptionsWindowHook(&RunImageLibOptionsWindow);
}

void SetImageLibOptionChooser(tImageLibOptionChooser choose) {
    gModuleChooser = choose;
}
