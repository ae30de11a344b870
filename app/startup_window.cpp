#include "app/startup_window.h"

#include <algorithm>
#include <memory>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "image/stock_images.h"

namespace {

// Without title bar or close box, placed like a popup, behind the other windows.
constexpr uint32_t kStartupWindowFlags = cAIRequester::kCreateNoTitleGadget | cAIRequester::kCreateNoTitleHeight |
                                         cAIRequester::kCreateNoClose | cAIRequester::kCreatePopupPosition |
                                         cAIRequester::kCreateBackdrop;
// The logo's frame around the picture: 12 units across, 28 down (the status line below it), at least 100 each way.
constexpr int32_t kStartupWindowExtraWidth = 12;
constexpr int32_t kStartupWindowExtraHeight = 28;
constexpr int32_t kStartupWindowMinimumSide = 100;
constexpr int32_t kStartupStatusHeight = 17;
constexpr int32_t kStartupStatusGap = 2;
constexpr uint32_t kStartupStatusAlignLeft = 1;

std::unique_ptr<cStartupWindowHolder> gStartupWindowHolder;

// The window takes no input and agrees to everything the toolkit asks.
int64_t StartupWindowCallback(cAIRequester*, uint32_t, void*) {
    return 1;
}

// The language's own logo, else the common one, from the installation's "data" folder; else the built-in picture.
cRGBABlock* LoadStartupLogo() {
    if (const cConfigManager* manager = cConfigManager::Get()) {
        const cFilePath data = cFilePath::Combine(manager->GetInstallFolder(), u"data");
        for (const cWString& name : {GetLanguageName() + u".corvana_logo.jpg", cWString(u"corvana_logo.jpg")}) {
            const cFilePath path = cFilePath::Combine(data, name);
            if (!path.Exists())
                continue;
            if (cRGBABlock* image = LoadImageFile(path))
                return image;
        }
    }
    return CreateStockImage();
}

} // namespace

void BuildStartupWindow(cStartupWindowHolder* holder) {
    if (!holder)
        return;
    holder->window = nullptr;
    // The steps that write into the status line keep the progress window still.
    SuspendProgress();
    std::unique_ptr<cRGBABlock> logo(LoadStartupLogo());
    const int32_t width = std::max(kStartupWindowMinimumSide,
                                   (logo ? UiUnscaleCeil(logo->Width()) : 0) + kStartupWindowExtraWidth);
    const int32_t height = std::max(kStartupWindowMinimumSide,
                                    (logo ? UiUnscaleCeil(logo->Height()) : 0) + kStartupWindowExtraHeight);
    cAIRequester* window = CreateRequesterEx(UiScale(width), UiScale(height), 0, 0, kStartupWindowFlags, cWString(),
                                             StartupWindowCallback, 0, 0);
    if (!window)
        return;
    // The status line fills the bottom of the inner area, the logo the rest above it less a small gap.
    const cIntRect inner = window->GetRect(0);
    cIntRect status;
    status.Set(inner.x, inner.y + inner.height - kStartupStatusHeight, inner.width, kStartupStatusHeight);
    cIntRect picture;
    picture.Set(inner.x, inner.y, inner.width, inner.height - kStartupStatusHeight - kStartupStatusGap);
    window->AddText(kStartupLogoGadget, picture, cWString());
    if (logo)
        cAIRequester::SetGadgetImage(window, kStartupLogoGadget, logo.release(), 0);
    window->AddInvertedText(kStartupStatusGadget, status, cWString());
    holder->window = window;
}

void OpenStartupWindow() {
    if (gStartupWindowHolder)
        return;
    gStartupWindowHolder = std::make_unique<cStartupWindowHolder>();
    BuildStartupWindow(gStartupWindowHolder.get());
}

void SetStartupMessage(const cWString& text) {
    if (!gStartupWindowHolder || !gStartupWindowHolder->window)
        return;
    gStartupWindowHolder->window->SetGadgetLabelAlign(kStartupStatusGadget, kStartupStatusAlignLeft, text);
    PollInput(0);
}

void CloseStartupWindow() {
    if (!gStartupWindowHolder)
        return;
    if (gStartupWindowHolder->window && IsRequesterValid(gStartupWindowHolder->window))
        cAIRequester::Delete(gStartupWindowHolder->window);
    gStartupWindowHolder.reset();
}

cAIRequester* GetStartupWindow() {
    return gStartupWindowHolder ? gStartupWindowHolder->window : nullptr;
}
