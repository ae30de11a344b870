#include "app/startup_window.h"

#include <algorithm>
#include <memory>

#include "app/application_run.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "image/stock_images.h"

namespace {

// Frameless, without title or close gadgets, placed like a popup in front of everything.
constexpr uint32_t kStartupFlags = cAIRequester::kCreateNoTitleGadget | cAIRequester::kCreateNoClose |
                                   cAIRequester::kCreatePopupPosition | cAIRequester::kCreateInFront;
constexpr int32_t kMargin = 6;
constexpr int32_t kStatusHeight = 12;

std::unique_ptr<cStartupWindowHolder> gHolder;

cIntRect UnitRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// Codes of the toolkit's deletion: the request and the final notice.
constexpr uint32_t kEventDeleteRequest = 99;
constexpr uint32_t kEventDeleted = 101;

// The window takes no input; it only agrees to be deleted.
int64_t StartupHandler(cAIRequester*, uint32_t code, void*) {
    return code == kEventDeleteRequest || code == kEventDeleted ? 1 : 0;
}

cRGBABlock* LoadLogo() {
    if (const cConfigManager* manager = cConfigManager::Get()) {
        const cFilePath data = cFilePath::Combine(manager->GetInstallFolder(), u"data");
        for (const cWString& name : {GetLanguageName() + u".corvana_logo.jpg", cWString(u"corvana_logo.jpg")}) {
            const cFilePath path = cFilePath::Combine(data, name);
            if (!path.Exists())
                continue;
            cRGBABlock* image = nApplicationRun::Seams().LoadSplashImage(cNarrowText(path.GetText()).Data());
            if (image && image->HasPixels())
                return image;
            delete image;
        }
    }
    return CreateStockImage();
}

} // namespace

void BuildStartupWindow(cStartupWindowHolder* holder) {
    if (!holder)
        return;
    holder->window = nullptr;
    cRGBABlock* logo = LoadLogo();
    const int32_t logoWidth = logo ? UiUnscaleCeil(logo->Width()) : 0;
    const int32_t logoHeight = logo ? UiUnscaleCeil(logo->Height()) : 0;
    const int32_t width = std::max(100, logoWidth + 2 * kMargin);
    const int32_t height = std::max(100, logoHeight + 28);
    cAIRequester* window =
        CreateRequesterEx(UiScale(width), UiScale(height), 0, 0, kStartupFlags, cWString(), StartupHandler, 0, 0);
    if (!window) {
        delete logo;
        return;
    }
    window->AddTextAligned(kStartupLogoGadget, UnitRect(kMargin, kMargin, width - 2 * kMargin, logoHeight),
                           cWString(), 0);
    if (logo)
        cAIRequester::SetGadgetImage(window, kStartupLogoGadget, logo, 0);
    window->AddTextAligned(kStartupStatusGadget,
                           UnitRect(kMargin, height - kStatusHeight - 4, width - 2 * kMargin, kStatusHeight),
                           cWString(), 1);
    holder->window = window;
}

void OpenStartupWindow() {
    if (gHolder)
        return;
    gHolder = std::make_unique<cStartupWindowHolder>();
    BuildStartupWindow(gHolder.get());
}

void SetStartupMessage(const cWString& text) {
    if (!gHolder || !gHolder->window)
        return;
    gHolder->window->SetGadgetLabelAlign(kStartupStatusGadget, 1, text);
    PollInput(0);
}

void CloseStartupWindow() {
    if (!gHolder)
        return;
    if (gHolder->window && IsRequesterValid(gHolder->window))
        cAIRequester::Delete(gHolder->window);
    gHolder.reset();
}

cAIRequester* GetStartupWindow() {
    return gHolder ? gHolder->window : nullptr;
}
