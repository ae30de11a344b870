/*
 * Keeps one window that shows the current project's library and rebuilds it when something has
 * changed. Window events reach HandleEvent through PanelEvent, which finds the panel in the
 * window's user data. Moves, project changes and script commands only set mRefresh, and the idle
 * callback does one rebuild for them while the window is open. The panel object can outlive its
 * window; ShowLibraryImagePanel then replaces it.
 */
#include "mainwindow/library_image_panel.h"

#include <algorithm>

#include "config/localisation.h"
#include "document/document.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "foundation/geometry.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "mainwindow/panel_toggles.h"

namespace {

constexpr uint32_t kLpEventDeleted = 101;
constexpr uint32_t kLpEventCloseAsked = 104;
constexpr uint32_t kLpEventBounds = 105;
constexpr uint32_t kLpEventSizeLimits = 107;
constexpr uint32_t kLpEventRebuild = 123;
constexpr uint32_t kLpEventClipChanging = 125;
constexpr uint32_t kLpEventClipChanged = 126;
constexpr uint32_t kLpEventOpened = 128;
constexpr uint32_t kLpEventClosed = 129;
constexpr uint32_t kLpEventLayoutLoad = 140;
constexpr uint32_t kLpEventLayoutSave = 141;

constexpr uint32_t kLpTextTitle = 11072000;
constexpr uint32_t kLpWindowFlags = 0x900040u;
constexpr int32_t kLpContentArea = 222;
// The window is the browser's size plus its margins.
constexpr int32_t kLpMarginWidth = 12;
constexpr int32_t kLpMarginHeight = 9;
// Saving and loading must use the same prefix, or a stored placement is not found again.
const char16_t kLpLayoutPrefix[] = u"PanelLibraryImage-";

// Set by MakePanel and cleared by the destructor. It can be set while its window is already gone,
// so callers check GetWindow as well.
cPanelLibraryImage* gLibraryPanel = nullptr;

cLibraryImages* CurrentPanelLibrary() {
    cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr ? document->GetLibraryImages() : nullptr;
}

int64_t PanelEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelLibraryImage*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->HandleEvent(window, code, data) : 1;
}

// Reads the global instead of a stored pointer, so the single registration stays usable when the
// panel is replaced.
void PanelIdle(void*) {
    if (gLibraryPanel != nullptr)
        gLibraryPanel->Idle();
}

void MakePanel() {
    if (gLibraryPanel != nullptr || CurrentPanelLibrary() == nullptr)
        return;
    gLibraryPanel = new cPanelLibraryImage(CurrentPanelLibrary());
    static bool idleAdded = false;
    // The callback is not removed with a panel, so a second registration would run Idle twice a
    // turn.
    if (!idleAdded) {
        idleAdded = true;
        AddIdleCallback(cCallbackFunctor{&PanelIdle, nullptr, nullptr}, true);
    }
}

} // namespace

cPanelLibraryImage::cPanelLibraryImage(cLibraryImages* library) : mLibrary(library) {
    mContent.SetStoreState(true);
    int32_t width = 0;
    int32_t height = 0;
    // The margins are added to the browser's size: a preferred 300 by 400 makes a window of 312 by
    // 409.
    cPanelLibraryImageContent::GetPreferredSize(&width, &height);
    mWindow = CreateChildRequesterAt(150, 150, width + kLpMarginWidth, height + kLpMarginHeight, kLpWindowFlags,
                                     cWString(), &PanelEvent);
    if (mWindow != nullptr)
        cAIRequester::SetUserData(mWindow, this);
    Rebuild();
}

cPanelLibraryImage::~cPanelLibraryImage() {
    if (gLibraryPanel == this)
        gLibraryPanel = nullptr;
    if (mWindow != nullptr && IsRequesterValid(mWindow)) {
        // Detached before the deletion, so that events sent meanwhile stop in PanelEvent and do
        // not reach an object being destroyed.
        cAIRequester::SetUserData(mWindow, nullptr);
        cAIRequester::Delete(mWindow);
    }
}

void cPanelLibraryImage::Rebuild() {
    // Cleared before the work, so a request made during the rebuild is kept for the next idle
    // turn.
    mRefresh = false;
    if (mWindow == nullptr)
        return;
    cWString title = GetLocalizedText(kLpTextTitle);
    title += u": ";
    if (cStoryboard* document = GetCurrentStoryboard())
        title += document->GetTitle();
    cAIRequester::SetTitle(mWindow, title);
    cAIRequester::BeginUpdate(mWindow);
    cAIRequester::RemoveAllGadgets(mWindow);
    const cIntRect inner = mWindow->GetRect(0);
    // At least 1 by 1, even when the window has no inner room left.
    cAIRequester* area = mWindow->AddAreaWithCallbacks(
        kLpContentArea, cIntRect{false, inner.x, inner.y, std::max(1, inner.width), std::max(1, inner.height)}, nullptr,
        nullptr);
    cAIRequester::EndUpdate(mWindow);
    if (area != nullptr)
        mContent.Attach(mLibrary, cGUID(), area, cPanelLibraryImageContent::kModeFull);
    mWindow->Redraw();
}

void cPanelLibraryImage::Idle() {
    if (mWindow != nullptr && mWindow->mOpen && mRefresh)
        Rebuild();
}

int64_t cPanelLibraryImage::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    // The window is going by itself. Forgetting it here keeps the destructor from deleting it
    // again and tells ShowLibraryImagePanel to make a new panel.
    case kLpEventDeleted:
        mWindow = nullptr;
        mLibrary = nullptr;
        return 1;
    // Closes the window but keeps it and the panel, so that showing it again needs no new one.
    case kLpEventCloseAsked:
        window->Close();
        return 0;
    case kLpEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data); rect != nullptr) {
            cAIRequester::BeginUpdate(window);
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
            cAIRequester::EndUpdate(window);
            // Only flagged, so a drag that sends many bounds events costs one rebuild per idle
            // turn.
            mRefresh = true;
        }
        return 1;
    case kLpEventSizeLimits:
        if (auto* size = static_cast<cAILayoutRect*>(data); size != nullptr) {
            int32_t width = 0;
            int32_t height = 0;
            cPanelLibraryImageContent::GetMinimumSize(&width, &height);
            // Only ever raises the limit. The margin is scaled together with the minimum: for 200
            // the floor is UiScale(212), and a larger width already given stays.
            size->SetWidth(std::max(size->width, UiScale(width + kLpMarginWidth)));
            size->SetHeight(std::max(size->height, UiScale(height + kLpMarginHeight)));
        }
        return 1;
    case kLpEventRebuild:
        Rebuild();
        return 1;
    // The state has to be written while the old project is still current; after the change
    // GetCurrentStoryboard gives the new one.
    case kLpEventClipChanging:
        mContent.WriteState(GetCurrentStoryboard());
        return 1;
    case kLpEventClipChanged:
        mContent.ReadState(GetCurrentStoryboard());
        // Panel and browser each hold a library pointer, and both must move to the new project
        // before the next rebuild. It is null when there is no current project.
        mLibrary = CurrentPanelLibrary();
        mContent.SetLibrary(mLibrary);
        mRefresh = true;
        return 1;
    case kLpEventOpened:
        cAIRequester::SetTickFlags(window, 1);
        window->SetSizingFlags(1);
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelLibraryImage);
        // Idle does nothing while the window is closed, so opening asks for a rebuild to catch up.
        mRefresh = true;
        return 1;
    case kLpEventClosed:
        cAIRequester::SetTickFlags(window, 0);
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelLibraryImage);
        return 1;
    case kLpEventLayoutLoad:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kLpLayoutPrefix), false, 0);
        return 1;
    case kLpEventLayoutSave:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kLpLayoutPrefix));
        return 1;
    default:
        return 1;
    }
}

cPanelLibraryImage* GetLibraryImagePanel() {
    return gLibraryPanel;
}

void ShowLibraryImagePanel() {
    if (gLibraryPanel != nullptr && gLibraryPanel->GetWindow() != nullptr) {
        cAIRequester* window = gLibraryPanel->GetWindow();
        if (window->mOpen)
            cAIRequester::Raise(window, false);
        else
            window->OpenOrShowBin();
        return;
    }
    // A panel left without its window must go first, because MakePanel does nothing while
    // gLibraryPanel is set. Without a library no panel is made and nothing opens.
    delete gLibraryPanel;
    gLibraryPanel = nullptr;
    MakePanel();
    if (gLibraryPanel != nullptr && gLibraryPanel->GetWindow() != nullptr)
        gLibraryPanel->GetWindow()->Open();
}

void HideLibraryImagePanel() {
    if (gLibraryPanel != nullptr && gLibraryPanel->GetWindow() != nullptr)
        gLibraryPanel->GetWindow()->Close();
}

void EnsureLibraryImagePanel() {
    MakePanel();
}

// Flags both the panel and its browser and rebuilds nothing itself, so a run of script commands is
// cheap. While the window is closed the panel's flag simply waits.
void RequestLibraryImagePanelRefresh() {
    if (gLibraryPanel != nullptr) {
        gLibraryPanel->RequestRefresh();
        gLibraryPanel->GetContent().RequestRebuild();
    }
}
