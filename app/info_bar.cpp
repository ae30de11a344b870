#include "app/info_bar.h"

#include <cmath>
#include <string_view>

#include "app/application_run.h"
#include "app/file_questions.h"
#include "app/pointer_routing.h"
#include "app/rooms.h"
#include "config/config_manager.h"
#include "document/exposure_actions.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "document/view_overlay.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/input_state.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "mainwindow/layer_panel.h"
#include "mainwindow/status_bar.h"
#include "panels/preview_settings.h"
#include "panels/tool/coordinates_panel.h"
#include "platform/display.h"
#include "shell/main_window.h"
#include "tools/framework/paint_context.h"

namespace nUI = nBase::nUserInteraction;

namespace {

class cProgramStatusBarHooks : public nStatusBar::cStatusBarHooks {
public:
    // Over the canvas the info bar shows the picture's pixel position and colour, not those of the window.
    bool PointerToClip(double windowX, double windowY, double* clipX, double* clipY) override {
        return nPointerRouting::CanvasPointUnder(windowX, windowY, *clipX, *clipY);
    }
    uint32_t ColorUnderPointer(int32_t windowX, int32_t windowY) override {
        double clipX = 0;
        double clipY = 0;
        if (!nPointerRouting::CanvasPointUnder(windowX, windowY, clipX, clipY))
            return cStatusBarHooks::ColorUnderPointer(windowX, windowY);
        cRGBAPixel pixel{};
        if (!GetPicturePixel(int32_t(std::floor(clipX)), int32_t(std::floor(clipY)), pixel))
            return 0;
        UnpremultiplySpanInPlace(&pixel, 1);
        return uint32_t(pixel.a) << 24 | uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | pixel.b;
    }
    cWString GetCurrentRoomName() override { return nRooms::GetCurrentRoomName(); }
    bool IsTimingWarningOn() override { return GetTimingWarning(); }
    cWString GetRoomDisplayName(const cWString& name) override { return nRooms::GetRoomDisplayName(name); }
    void SetRoomDisplayName(const cWString& name, const cWString& displayName) override {
        nRooms::SetRoomDisplayName(name, displayName);
    }
    void SwitchRoom(const cWString& name, bool keepLayout) override { nRooms::SwitchRoom(name, keepLayout); }
    int32_t ImportRoomFile(const cFilePath& path) override { return nRooms::ImportRoomFile(path); }
    int32_t ExportRoomFile(const cFilePath& path) override { return nRooms::ExportRoomFile(path); }
    bool ChooseFile(bool save, const cWString& title, cFilePath& chosen) override {
        static constexpr char16_t kFilters[] = u"Room\0*.ini\0";
        static cFileBrowser* browser = new cFileBrowser();
        cWString path = cConfigManager::Get()->GetSetFolder().GetText();
        if (!AskPathThroughBrowser(*browser, save, title, kFilters, path))
            return false;
        chosen = cFilePath(path);
        return true;
    }
    bool ConfirmOverwrite(const cFilePath& path) override { return nProjectFile::Hooks().ConfirmOverwrite(path); }
};

cProgramStatusBarHooks gStatusBarHooks;

// What the pointer routing asks of the program: its refusals and notices shown as the info bar's main text, the
// coordinates panel kept in step, and a layer extended to the current frame before a stroke outside it.
class cInfoBarPointerRoutingHooks : public nPointerRouting::cPointerRoutingHooks {
public:
    void ShowInfoText(const cWString& text) override {
        if (const auto set = nUI::GetMainWindowHooks().setInfoBarText; set != nullptr)
            set(text, cWString(), false);
    }
    // The coordinates panel follows the pointer: a pen event marks it, each new position draws once.
    void RequestCoordinatesRefresh() override { MarkCoordinatesPending(); }
    void RefreshCoordinates() override {
        const cPenEvent& pen = GetInputState().currentPenEvent;
        UpdateCoordinatesPanel(pen.x, pen.y, 0, 0);
    }
    // A stroke on an automatic-image layer outside its frames first extends the layer to the current frame.
    void SelectImagesToCurrent() override {
        if (::SelectImagesToCurrent() != 0)
            MarkLayerListChanged();
    }
};

cInfoBarPointerRoutingHooks gPointerRoutingHooks;

// Until the info bar's window is open, and after it went, the notices go where they went before it existed.
void (*gFallbackText)(const cWString&, const cWString&, bool) = nullptr;

void ShowInfoBarText(const cWString& text, const cWString& rightText, bool highlight) {
    cStatusBar* bar = GetStatusBar();
    if (bar->GetWindow() != nullptr)
        bar->SetText(text, rightText, highlight);
    else if (gFallbackText != nullptr)
        gFallbackText(text, rightText, highlight);
}

void ShowInfoBarProgress(double fraction) {
    GetStatusBar()->SetStatusProgress(fraction);
}

bool HasVisibleDisplay() {
    const nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    return GetMainDisplay() != nullptr && backend != nullptr && std::string_view(backend->GetName()) != "headless";
}

} // namespace

void OpenInfoBar() {
    nStatusBar::InstallHooks(&gStatusBarHooks);
    nPointerRouting::InstallHooks(&gPointerRoutingHooks);
    nUI::cMainWindowHooks hooks = nUI::GetMainWindowHooks();
    if (hooks.setInfoBarText != ShowInfoBarText) {
        gFallbackText = hooks.setInfoBarText != nullptr ? hooks.setInfoBarText : nApplicationRun::WriteInfoBarNotice;
        hooks.setInfoBarText = ShowInfoBarText;
        hooks.setInfoBarProgress = ShowInfoBarProgress;
        nUI::SetMainWindowHooks(hooks);
    }
    // A run without a screen keeps its notices on standard error, where scripts and tests read them.
    if (HasVisibleDisplay())
        cStatusBar::Open();
}
