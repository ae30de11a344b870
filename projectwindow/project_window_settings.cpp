/*
 * Carries the display state of project windows to and from two stores: the "Display" section of
 * the configuration, and the "Zoom-" keys of a layout file. The Display path reads its defaults
 * once, guarded by a file-level flag, and writes them from the active zoom window. The layout path
 * works on a given window and does nothing unless that window passes KeepsLayout. Both saving
 * routines call StoreCentre before they read mStoredCentre, because the centre is written from
 * that copy.
 */
#include "projectwindow/project_window_settings.h"

#include <algorithm>

#include "config/config_access.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "projectwindow/project_window.h"

namespace {

constexpr const char16_t* kDisplay = u"Display";

bool gDefaultsRead = false;

// The default is turned into text and parsed back, so an absent key and a stored one take the same
// path.
int32_t ReadInt(const char16_t* key, int32_t defaultValue) {
    return GetConfigString(kDisplay, key, cWString::Format(u"%d", defaultValue)).ToInt();
}

// "%f" keeps six decimals, so even an unstored default of 1/3 comes back as 0.333333.
double ReadDouble(const char16_t* key, double defaultValue) {
    return GetConfigString(kDisplay, key, cWString::Format(u"%f", defaultValue)).ToDouble();
}

void WriteInt(const char16_t* key, int32_t value) {
    SetConfigString(kDisplay, key, cWString::Format(u"%d", value));
}

void WriteDouble(const char16_t* key, double value) {
    SetConfigString(kDisplay, key, cWString::Format(u"%f", value));
}

// The window's layout is kept only for the active window of the current clip.
bool KeepsLayout(const cProjectWindow* window) {
    // The null tests matter: without them, a window with no clip would equal an absent current
    // project, and a parked window with no requester would equal an absent active zoom window.
    return window->mClip != nullptr && window->mClip == GetCurrentProject() && window->mRequester != nullptr &&
           window->mRequester == GetActiveZoomWindow();
}

} // namespace

bool ReadDisplayDefaults(int32_t clipWidth, int32_t clipHeight, cDisplayDefaults& defaults) {
    if (gDefaultsRead)
        return false;
    // Set before any key is read, so a later call returns false and leaves the caller's record
    // untouched, whether or not the sizes matched.
    gDefaultsRead = true;
    const int32_t width = ReadInt(u"DisplayW", clipWidth);
    const int32_t height = ReadInt(u"DisplayH", clipHeight);
    // Absent size keys fall back to the clip's own size and therefore match. With 640 x 200 stored
    // and a 320 x 200 clip, the block below is skipped and only ReqMode and FlipKeepPosition are
    // taken.
    defaults.sizeMatches = width == clipWidth && height == clipHeight;
    if (defaults.sizeMatches) {
        defaults.hideAllButtons = ReadInt(u"HideAllButtons", 0) != 0;
        defaults.centre[0] = ReadInt(u"CenterX", defaults.centre[0]);
        defaults.centre[1] = ReadInt(u"CenterY", defaults.centre[1]);
        defaults.aspectDisplay = ReadInt(u"PixelAspectRatio", defaults.aspectDisplay ? 1 : 0) != 0;
        defaults.rect[0] = ReadInt(u"ReqX", defaults.rect[0]);
        defaults.rect[1] = ReadInt(u"ReqY", defaults.rect[1]);
        // A stored size below the space the controls need is raised to that minimum.
        defaults.rect[2] = std::max(ReadInt(u"ReqW", defaults.rect[2]), cProjectWindow::kControlsWidth);
        defaults.rect[3] = std::max(ReadInt(u"ReqH", defaults.rect[3]), cProjectWindow::kControlsHeight);
        defaults.zoom = ReadDouble(u"Zoom", defaults.zoom);
    }
    defaults.maximised = ReadInt(u"ReqMode", 1);
    defaults.flipKeepPosition = ReadInt(u"FlipKeepPosition", 1) != 0;
    return true;
}

void ResetDisplayDefaultsRead() {
    gDefaultsRead = false;
}

void LoadSubPixelZoomRatio() {
    StoreSubPixelZoomRatio(ReadDouble(u"AARatio", GetSubPixelZoomRatio()));
}

void SaveDisplayDefaults() {
    if (const cMultiProject* clip = GetCurrentProject()) {
        const uint32_t mode = clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask;
        // Any mode other than plain or checker is written as "none".
        const char16_t* word = mode == cMultiProject::kBackgroundPlain     ? u"color"
                               : mode == cMultiProject::kBackgroundChecker ? u"check"
                                                                           : u"none";
        // Each colour is split into red, green and blue, and the top byte is dropped: 0xff102030
        // is written as 16 32 48.
        const uint32_t a = clip->mBackgroundColor1;
        const uint32_t b = clip->mBackgroundColor2;
        SetConfigString(kDisplay, u"BGMode",
                        cWString::Format(u"%ls %d %d %d %d %d %d", word, int32_t((a >> 16) & 0xff),
                                         int32_t((a >> 8) & 0xff), int32_t(a & 0xff), int32_t((b >> 16) & 0xff),
                                         int32_t((b >> 8) & 0xff), int32_t(b & 0xff)));
    }
    WriteDouble(u"AARatio", GetSubPixelZoomRatio());

    cAIRequester* active = GetActiveZoomWindow();
    // The background and ratio are already written here; without an active window the keys below
    // keep their earlier values.
    if (active == nullptr)
        return;
    cProjectWindow* window = GetProjectWindow(active);
    if (window == nullptr) {
        nBase::nUserInteraction::WarningDefaultButton(cWString(u"no zoom"));
        return;
    }
    window->StoreCentre();
    const cMultiProject* clip = window->mClip;
    // Without a clip the size is written as 0 x 0, which no clip of a real size matches, so a
    // later read ignores the rectangle, centre and zoom.
    WriteInt(u"DisplayW", clip != nullptr ? clip->mWidth : 0);
    WriteInt(u"DisplayH", clip != nullptr ? clip->mHeight : 0);
    // The normal rectangle: a maximised requester keeps it aside.
    int32_t rect[4] = {active->mX + active->mInnerLeft, active->mY + active->mInnerTop, active->mInnerWidth,
                       active->mInnerHeight};
    if (active->mMaximised) {
        rect[0] = active->mSavedX;
        rect[1] = active->mSavedY;
        rect[2] = active->mSavedWidth;
        rect[3] = active->mSavedHeight;
    }
    // A window left partly off the area is written where the next start can show it whole.
    FitInnerRectToArea(active, rect);
    // The rectangle has been in screen pixels so far and is stored in interface units. Positions
    // round down and sizes round up.
    WriteInt(u"ReqX", UiUnscaleFloor(rect[0]));
    WriteInt(u"ReqY", UiUnscaleFloor(rect[1]));
    WriteInt(u"ReqW", UiUnscaleCeil(rect[2]));
    WriteInt(u"ReqH", UiUnscaleCeil(rect[3]));
    WriteInt(u"PixelAspectRatio", window->mView.GetAspectDisplay() ? 1 : 0);
    WriteInt(u"CenterX", window->mStoredCentre[0]);
    WriteInt(u"CenterY", window->mStoredCentre[1]);
    WriteDouble(u"Zoom", window->mView.GetZoom());
    WriteInt(u"FlipKeepPosition", window->mView.GetKeepPosition() ? 1 : 0);
    WriteInt(u"ReqMode", active->mMaximised ? 1 : 0);
    WriteInt(u"HideAllButtons", window->mHideAllButtons ? 1 : 0);
}

void SaveProjectWindowLayout(cProjectWindow* window, const cAILayoutEvent& layout) {
    if (!KeepsLayout(window) || layout.file == nullptr)
        return;
    cConfigFileInterface& file = *layout.file;
    const cWString& section = layout.section;
    window->StoreCentre();
    file.SetBool(section, u"Zoom-Docking", IsDockingMode());
    file.SetBool(section, u"Zoom-UI", window->mHideAllButtons);
    file.SetBool(section, u"Zoom-PixelAspectRatio", window->mView.GetAspectDisplay());
    file.SetInt(section, u"Zoom-CenterX", window->mStoredCentre[0]);
    file.SetInt(section, u"Zoom-CenterY", window->mStoredCentre[1]);
    file.SetDouble(section, u"Zoom-Zoom", window->mView.GetZoom());
    file.SetBool(section, u"Zoom-HideAllButtons", window->mHideAllButtons);
    file.SetBool(section, u"Zoom-AutoFit", window->mView.GetAutoFit());
    window->mRequester->SaveLayout(file, section, cWString(u"Zoom-"));
}

void LoadProjectWindowLayout(cProjectWindow* window, const cAILayoutEvent& layout) {
    if (!KeepsLayout(window) || layout.file == nullptr)
        return;
    const cConfigFileInterface& file = *layout.file;
    const cWString& section = layout.section;
    // Refreshes the stored centre first, so that a missing centre key falls back to the present
    // view and not to an older position.
    window->StoreCentre();
    const bool hide = file.GetBool(section, u"Zoom-UI", window->mHideAllButtons);
    const bool docking = file.GetBool(section, u"Zoom-Docking", IsDockingMode());
    // The hook takes no target mode and merely toggles, so it may be called only when the wanted
    // mode differs from the current one.
    if (docking != IsDockingMode()) {
        // Assigned before the switch, so the switch already runs with the loaded value.
        window->mHideAllButtons = hide;
        if (GetProjectWindowHooks().toggleCanvasDocking != nullptr)
            GetProjectWindowHooks().toggleCanvasDocking();
        else
            SetDockingMode(docking, window);
    } else if (hide != window->mHideAllButtons) {
        window->SetHideAllButtons(hide);
    }
    // The docking switch may have replaced the requester; the window stays.
    window->mView.SetAspectDisplay(file.GetBool(section, u"Zoom-PixelAspectRatio", window->mView.GetAspectDisplay()));
    // This key has the last word over "Zoom-UI"; if it is absent, the value set above stays.
    window->mHideAllButtons = file.GetBool(section, u"Zoom-HideAllButtons", window->mHideAllButtons);
    const bool autoFit = file.GetBool(section, u"Zoom-AutoFit", window->mView.GetAutoFit());

    // Holds redraws back until the matching EndUpdate, so the steps between them do not each draw
    // a half-loaded view.
    window->BeginUpdate();
    if (window->mRequester != nullptr)
        window->mRequester->LoadLayout(file, section, cWString(u"Zoom-"), true, 0);
    if (autoFit != window->mView.GetAutoFit())
        window->mView.SetAutoFit(autoFit);
    // With auto fit on, the view is fitted to the canvas and the file's centre and zoom are not
    // read.
    if (autoFit) {
        window->mView.AutoFit();
    } else {
        window->mStoredCentre[0] = file.GetInt(section, u"Zoom-CenterX", window->mStoredCentre[0]);
        window->mStoredCentre[1] = file.GetInt(section, u"Zoom-CenterY", window->mStoredCentre[1]);
        window->mView.SetZoomKeepingCentre(file.GetDouble(section, u"Zoom-Zoom", window->mView.GetZoom()), true);
        // Applied after the zoom, so the loaded centre is the one that stands at the loaded scale.
        window->RestoreCentre();
        window->mTitleDirty = true;
        window->mView.UpdateScrollBars();
        // Leaves the redraw pending for EndUpdate, which draws once the last lock is released.
        window->mFullRedrawPending = true;
    }
    window->EndUpdate();
}
