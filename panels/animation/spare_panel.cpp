/*
 * Runs a small tool panel that combines the spare image with the current one in one of four modes.
 * The chosen mode lives in gSpareMode, which the panel's menu, the public setter and the saved
 * settings all change, and which both the preview and the real operation read. Panel events arrive
 * in SparePanelEvents: picking a mode redraws the preview, while the apply button runs
 * CombineEachImage through the image operation runner and then redraws it. gSpareWindow holds the
 * single panel instance and is null while none exists, so the mode functions also work without a
 * panel.
 */
#include "panels/animation/spare_panel.h"

#include <algorithm>
#include <memory>
#include <new>

#include "config/config_access.h"
#include "document/image_operation.h"
#include "document/multi_project.h"
#include "effects/engines/image_effects.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kTextSpareTitle = 27600;
constexpr uint32_t kTextSpareGauge = 27601;
constexpr uint32_t kTextSpareFirstMode = 27610;
constexpr uint32_t kTextSpareModeLabel = 27620;
constexpr uint32_t kHelpSpareMode = 27650;
constexpr uint32_t kTextSpareApply = 25701;
constexpr uint32_t kHelpSparePreview = 25901;
constexpr uint32_t kHelpSpareApply = 25902;
constexpr uint32_t kTextSpareMissing = 25750;

constexpr int32_t kSpareTopSeparator = 10;
constexpr int32_t kSparePreview = 20;
constexpr int32_t kSpareBottomSeparator = 30;
constexpr int32_t kSpareApply = 40;
constexpr int32_t kSpareModeButton = 120;
constexpr int32_t kSpareModeLabel = 130;

constexpr int32_t kSpareRow = 17;

// Stays in 1..4: every function that writes it either clamps the new value or rejects one outside
// the range.
int32_t gSpareMode = kSpareToFront;
cAIRequester* gSpareWindow = nullptr;

// The four mode names have consecutive text ids, so mode 3 reads 27610 + 2 = 27612. The clamp
// keeps a stray mode from reaching an unrelated text.
const cWString& SpareModeText(int32_t mode) {
    return Text(kTextSpareFirstMode + uint32_t(std::clamp(mode, 1, 4) - 1));
}

// Callback for RunSimpleImageOperation. It takes its target from GetCurrentImage rather than from
// its arguments, and changes that image in place.
bool CombineEachImage(int32_t /*index*/, int32_t /*count*/, void* /*userData*/) {
    cRGBABlock* image = GetCurrentImage();
    CombineSpare(gSpareMode, GetSpareImage(), image);
    if (image != nullptr && image->HasPixels())
        AddMainDirtyRect(0, 0, image->Width() - 1, image->Height() - 1);
    // The dirty rectangle is given by its corner pixels, hence the -1: a 100 x 50 image marks 0,0
    // to 99,49.
    return true;
}

// The current image scaled into s x s, the spare combined into it the same way when there is one.
void BuildSparePreview() {
    cAIRequester* window = gSpareWindow;
    if (window == nullptr)
        return;
    // Starts as 1 x 1 so that the size computed below has a defined input.
    cIntRect area{false, 0, 0, 1, 1};
    window->GetGadgetRect(kSparePreview, &area);
    const int32_t s = std::max(1, UiScale(std::min(area.width, area.height)));
    auto* preview = new (std::nothrow) cRGBABlock(s, s);
    if (preview == nullptr || !preview->HasPixels()) {
        delete preview;
        return;
    }
    const cRGBABlock* image = GetCurrentImage();
    if (image != nullptr && image->HasPixels()) {
        // Fitted into the square, keeping the image's aspect.
        const double scale = std::min(double(s) / image->Width(), double(s) / image->Height());
        // With s = 100, a 400 x 200 image gets scale 0.25, so w = 100, h = 50, and it is centred
        // at x = 0, y = 25. The lower limit of 1 matters for very thin images: 1000 x 2 would
        // otherwise truncate to a height of 0.
        const int32_t w = std::max(1, int32_t(image->Width() * scale)), h = std::max(1, int32_t(image->Height() * scale));
        const int32_t x = (s - w) / 2, y = (s - h) / 2;
        image->ScaleToRect(0, preview, 0, x, y, w, h, 0);
        const cRGBABlock* spare = GetSpareImage();
        if (spare != nullptr && spare->HasPixels()) {
            // The spare is stretched into the same rectangle as the image, whatever its own
            // proportions, so both blocks line up pixel for pixel when combined. If this block
            // gets no pixels, the preview shows the image alone.
            cRGBABlock spareCopy(s, s);
            if (spareCopy.HasPixels()) {
                spare->ScaleToRect(0, &spareCopy, 0, x, y, w, h, 0);
                CombineSpare(gSpareMode, &spareCopy, preview);
            }
        }
    }
    cAIRequester::SetGadgetImage(window, kSparePreview, preview, 0);
    window->RedrawGadget(kSparePreview);
}

void ChooseSpareMode() {
    cAIMenu menu;
    for (int32_t mode = 1; mode <= 4; ++mode)
        menu.AddItem(SpareModeText(mode), mode, mode == gSpareMode ? kMenuItemMarked : 0, nullptr, nullptr);
    // Item ids are the modes 1 to 4, while the preselected entry is passed as a zero-based index.
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, gSpareMode - 1, kMenuBelow, gSpareWindow, kSpareModeButton);
    // A result outside the four ids leaves the mode as it was.
    if (chosen < 1 || chosen > 4)
        return;
    gSpareMode = chosen;
    if (gSpareWindow != nullptr)
        gSpareWindow->SetGadgetTextIfChanged(kSpareModeButton, SpareModeText(gSpareMode));
}

int64_t SparePanelEvents(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        gSpareWindow = window;
        return 1;
    case kEventDeleted:
        gSpareWindow = nullptr;
        return 1;
    case kEventCloseAsked:
        // gSpareWindow is not cleared here, so OpenSparePanel can find a closed panel and open it
        // again without rebuilding its gadgets.
        window->Close();
        return 0;
    case kEventOpened:
        BuildSparePreview();
        return 1;
    case kEventPressed:
        if (pointer != nullptr && pointer->gadget == kSpareModeButton) {
            ChooseSpareMode();
            BuildSparePreview();
        }
        return 1;
    case kEventReleased:
        if (pointer != nullptr && pointer->gadget == kSpareApply) {
            // Applying changes the current image, so the preview has to be rebuilt from the new
            // pixels afterwards.
            ApplySpareCombination();
            BuildSparePreview();
        }
        return 1;
    default:
        return 1;
    }
}

void BuildSpareGadgets(cAIRequester* window) {
    const cIntRect inner = window->GetRect(3);
    const int32_t half = inner.width / 2;
    window->AddTextAligned(kSpareModeLabel, cIntRect{false, 0, 0, half, kSpareRow}, Text(kTextSpareModeLabel),
                           kAlignLeft);
    // Takes the width left over by the label, so an odd width loses no pixel: 191 splits into 95
    // and 96.
    window->AddButton(kSpareModeButton, cIntRect{false, half, 0, inner.width - half, kSpareRow},
                      SpareModeText(gSpareMode), 0);
    window->SetGadgetHelp(kSpareModeButton, Text(kHelpSpareMode), cWString());
    window->AddSeparator(kSpareTopSeparator, 0, cIntRect{false, 0, kSpareRow + 2, inner.width, 2}, cWString());
    const int32_t applyTop = inner.height - kSpareRow;
    window->AddButton(kSpareApply, cIntRect{false, 0, applyTop, inner.width, kSpareRow}, Text(kTextSpareApply), 0);
    window->SetGadgetHelp(kSpareApply, Text(kHelpSpareApply), cWString());
    window->AddSeparator(kSpareBottomSeparator, 0, cIntRect{false, 0, applyTop - 4, inner.width, 2}, cWString());
    const int32_t previewTop = kSpareRow + 6;
    // The preview fills the space between the separators with a gap of 2 on each side. For an
    // inner height of 200, applyTop is 183, the lower separator sits at 179, and the preview runs
    // from 23 to 177. The minimum of 1 covers a window too low for that.
    window->AddText(kSparePreview, cIntRect{false, 0, previewTop, inner.width, std::max(1, applyTop - 6 - previewTop)},
                    cWString());
    window->SetGadgetHelp(kSparePreview, Text(kHelpSparePreview), cWString());
}

} // namespace

int32_t GetSpareMode() {
    return gSpareMode;
}

void SetSpareMode(int32_t mode) {
    gSpareMode = std::clamp(mode, 1, 4);
    if (gSpareWindow != nullptr)
        gSpareWindow->SetGadgetTextIfChanged(kSpareModeButton, SpareModeText(gSpareMode));
}

void LoadSpareSettings() {
    const int32_t mode =
        GetConfigString(cWString(u"Spare"), cWString(u"Mode"), cWString::Format(u"%d", gSpareMode)).ToInt();
    gSpareMode = mode <= 0 ? 1 : mode >= 5 ? 4 : mode;
}

void SaveSpareSettings() {
    SetConfigString(cWString(u"Spare"), cWString(u"Mode"), cWString::Format(u"%d", gSpareMode));
}

// Returns false, after a warning, when there is no spare with pixels. True means the operation was
// started, not that it succeeded, since its outcome is not examined.
bool ApplySpareCombination() {
    const cRGBABlock* spare = GetSpareImage();
    if (spare == nullptr || !spare->HasPixels()) {
        nBase::nUserInteraction::WarningDefaultButton(Text(kTextSpareMissing));
        return false;
    }
    RunSimpleImageOperation(Text(kTextSpareTitle), Text(kTextSpareGauge), CombineEachImage, nullptr, true);
    return true;
}

void OpenSparePanel() {
    if (gSpareWindow != nullptr) {
        if (!gSpareWindow->mOpen)
            gSpareWindow->Open();
        cAIRequester::Raise(gSpareWindow, false);
        BuildSparePreview();
        return;
    }
    cAIRequester* window =
        CreateChildRequester(cIntRect{false, 200, 200, 191, 286}, 0x900000, Text(kTextSpareTitle), SparePanelEvents);
    if (window == nullptr)
        return;
    // Set before the gadgets are built and the window is opened, because BuildSparePreview does
    // nothing while this pointer is null.
    gSpareWindow = window;
    BuildSpareGadgets(window);
    window->Open();
    BuildSparePreview();
}

void CloseSparePanel() {
    if (gSpareWindow == nullptr)
        return;
    cAIRequester* window = gSpareWindow;
    // Cleared before the deletion, so code reached during it finds no panel instead of a window
    // being destroyed.
    gSpareWindow = nullptr;
    cAIRequester::Delete(window);
}

// A panel that exists but has been closed counts as not open.
bool IsSparePanelOpen() {
    return gSpareWindow != nullptr && gSpareWindow->mOpen;
}
