/*
 * Builds a small popup around the TGA compression switch and blocks in a modal run until it
 * closes. The toggle writes the shared switch at once, so the value seen on entry is remembered
 * and written back unless the run is confirmed. The callback has no return path to the runner; it
 * leaves its answer in a file-level variable that the runner reads after the modal loop ends. The
 * installer registers the runner as the options hook.
 */
#include "app/tga_options_window.h"

#include "app/requester_ids.h"
#include "formats/codecs/tga_input.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

// The tests look gadgets up by these literal numbers, so a change here has to be made there too.
constexpr int32_t kLabel = 9;
constexpr int32_t kToggle = 10;
constexpr int32_t kTgaOk = 13;
constexpr int32_t kTgaCancel = 14;
constexpr int32_t kTgaSeparator = 15;

constexpr uint32_t kTextTgaTitle = 30300;
constexpr uint32_t kTextLabel = 30311;
constexpr uint32_t kTextTgaOk = 30312;
constexpr uint32_t kTextTgaCancel = 30313;
constexpr uint32_t kHelpToggle = 30351;
constexpr uint32_t kHelpOk = 30352;
constexpr uint32_t kHelpCancel = 30353;

constexpr int32_t kTgaWidth = 191;
constexpr int32_t kTgaHeight = 49;
constexpr int32_t kToggleWidth = 21;
constexpr int32_t kTgaButtonWidth = 75;
constexpr int32_t kTgaLine = 17;
constexpr uint32_t kAlignRight = 0x2;

using nRequesterIds::kEventGadgetUp;
using nRequesterIds::kEventTypedKeys;

// The answer of the run in progress: -1 until the user confirms or cancels.
int32_t gResult = -1;

void FinishTgaRun(cAIRequester* window, int32_t result) {
    gResult = result;
    cAIRequester::EndModal(window);
}

int64_t TgaWindowCallback(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEventGadgetUp && data != nullptr) {
        switch (static_cast<const cAIPointerEvent*>(data)->gadget) {
        case kToggle:
            // Any nonzero value counts as on and flips to 0, while 0 flips to 1. The gadget is
            // then selected from the value read back, so it shows what is stored.
            SetTgaCompression(GetTgaCompression() == 0);
            cAIRequester::SelectGadget(window, kToggle, GetTgaCompression() != 0);
            break;
        case kTgaOk:
            FinishTgaRun(window, 1);
            break;
        case kTgaCancel:
            FinishTgaRun(window, -1);
            break;
        default:
            break;
        }
    } else if (code == kEventTypedKeys && data != nullptr) {
        const cWString& text = static_cast<const cAITypedText*>(data)->text;
        if (text.Length() > 0) {
            const char16_t key = text.Text()[0];
            // Only the first character of the typed text decides: 13 (Enter) or either case of Q
            // confirms, 27 (Escape) cancels.
            if (key == 13 || key == u'Q' || key == u'q')
                FinishTgaRun(window, 1);
            else if (key == 27)
                FinishTgaRun(window, -1);
        }
    }
    return 1;
}

} // namespace

int32_t RunTgaOptionsWindow() {
    const int32_t remembered = GetTgaCompression();
    // Clears the answer of an earlier run. A window that can't be created, or that goes away
    // without passing through the callback, thus counts as cancelled.
    gResult = -1;
    cAIRequester* window =
        CreateRequester(cIntRect{false, 0, 0, kTgaWidth, kTgaHeight}, cAIRequester::kCreatePopupPosition,
                        LocalizedText(kTextTgaTitle), TgaWindowCallback);
    if (window != nullptr) {
        // The toggle in the middle of the first line with its label before it; the buttons at the two ends of the
        // last line, under a separator.
        const cIntRect area = window->GetRect(3);
        // For an area 191 wide at x 0 the toggle starts at (191 - 21) / 2 = 85, leaving the label
        // 81 pixels and a gap of 4.
        const int32_t toggleX = area.x + (area.width - kToggleWidth) / 2;
        window->AddTextAligned(kLabel, cIntRect{false, area.x, area.y, toggleX - area.x - 4, kTgaLine},
                               LocalizedText(kTextLabel), kAlignRight);
        window->AddToggleGadget(kToggle, cIntRect{false, toggleX, area.y, kToggleWidth, kTgaLine}, cWString(),
                                remembered != 0);
        window->SetGadgetHelp(kToggle, LocalizedText(kHelpToggle), cWString());
        const int32_t buttonsY = area.y + area.height - kTgaLine;
        window->AddSeparator(kTgaSeparator, 0, cIntRect{false, area.x, buttonsY - 5, area.width, 2}, cWString());
        window->AddActionButton(kTgaOk, cIntRect{false, area.x, buttonsY, kTgaButtonWidth, kTgaLine},
                                LocalizedText(kTextTgaOk));
        window->SetGadgetHelp(kTgaOk, LocalizedText(kHelpOk), cWString());
        window->AddActionButton(
            kTgaCancel, cIntRect{false, area.x + area.width - kTgaButtonWidth, buttonsY, kTgaButtonWidth, kTgaLine},
            LocalizedText(kTextTgaCancel));
        window->SetGadgetHelp(kTgaCancel, LocalizedText(kHelpCancel), cWString());
        // Taken before the loop, because the window may be gone afterwards. Validity is tested
        // first so that a dead pointer isn't read, and the serial then tells this window from
        // another one at the same address.
        const int32_t serial = window->mSerial;
        cAIRequester::RunModal(window, 0);
        if (IsRequesterValid(window) && window->mSerial == serial)
            cAIRequester::Delete(window);
    }
    const int32_t result = gResult;
    if (result != 1)
        SetTgaCompression(remembered);
    return result;
}

void InstallTgaOptionsWindow() {
    SetTgaOptionsHook(&RunTgaOptionsWindow);
}
