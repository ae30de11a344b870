/*
 * Runs the modal choice of an image, either from the library's thumbnails or as a file on disk
 * with its alpha mode. Run creates the window, ties it to the dialog object and blocks in the
 * modal loop, while the window's events come back through BiEvents to OnEvent. The window's
 * contents are built anew by BuildGadgets whenever the source or the layout changes, and the
 * values live in the object, not in the gadgets. A picked thumbnail or the confirm button sets the
 * result and the window is deleted, after which the caller reads the getters.
 */
#include "panels/browser_image.h"

#include <algorithm>

#include "document/library_images.h"
#include "formats/probe/alpha_modes.h"
#include "foundation/geometry.h"
#include "foundation/wide_string_list.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kBiTextTitle = 11022440;
constexpr uint32_t kBiTextBrowse = 11022441;
constexpr uint32_t kBiHelpBrowse = 11022442;
constexpr uint32_t kBiHelpPath = 11022443;
constexpr uint32_t kBiHelpConfirm = 11022444;
constexpr uint32_t kBiTextLibrary = 11022445;
constexpr uint32_t kBiTextFile = 11022446;
constexpr uint32_t kBiTextAlpha = 11022447;
constexpr uint32_t kBiTextConfirm = 1005;

constexpr uint32_t kBiWindowFlags = 0x2000050;
constexpr uint32_t kBiEventSizeLimits = 107;
constexpr uint32_t kBiEventRelayout = 123;
constexpr uint32_t kBiEventChoice = 215;
constexpr uint32_t kBiEventTick = 211;

constexpr int32_t kBiWidth = 696;
constexpr int32_t kBiLibraryHeight = 503;
constexpr int32_t kBiFileHeight = 68;
constexpr int32_t kBiBothHeight = 526;
constexpr int32_t kBiMinimumWidth = 291 + 12;
constexpr int32_t kBiMinimumHeight = 196 + 9;
constexpr int32_t kBiMinimumBothHeight = 196 + 32;

// The path is the starting point and is replaced when the browser ends with a choice; otherwise it
// keeps its value and the answer is false.
bool BiProgramChooser(cFilePath& path) {
    cFileBrowser browser;
    browser.SetDirectory(path.GetText());
    if (!browser.Run(1))
        return false;
    path = cFilePath(browser.GetPath());
    return true;
}

// Mode 2 is listed before mode 1, and the argument of Popup follows that order: 0 when the current
// mode is 2, else 1. The entries carry the mode itself as their identifier, so the answer needs no
// conversion.
int32_t BiProgramAlphaMenu(int32_t current) {
    cAIMenu menu;
    for (const int32_t mode : {2, 1})
        menu.AddItem(GetAlphaModeChoiceText(mode), mode, mode == current ? kMenuItemMarked : 0, nullptr, nullptr);
    return menu.Popup(current == 2 ? 0 : 1);
}

// Neither pointer is ever null: both start on the defaults and the setters put the default back
// for null. OnEvent therefore calls them without a check.
nBrowserImage::tChooseFile gBiChooser = BiProgramChooser;
nBrowserImage::tAlphaMenu gBiAlphaMenu = BiProgramAlphaMenu;

// Run attaches the dialog after the window is created, so an event that finds no user data is
// answered with 1 and goes no further.
int64_t BiEvents(cAIRequester* requester, uint32_t code, void* data) {
    auto* dialog = static_cast<cPanelBrowserImage*>(cAIRequester::GetUserData(requester));
    return dialog != nullptr ? dialog->OnEvent(code, data) : 1;
}

// The user data is the dialog that BuildGadgets handed to SetChooseCallback.
void BiPicked(void* userData, const cGUID& image) {
    static_cast<cPanelBrowserImage*>(userData)->Pick(image);
}

// Whether the library files at least one picture.
bool BiHasPictures(const cLibraryImages* library) {
    return library != nullptr && !library->mEntries.empty();
}

} // namespace

namespace nBrowserImage {

void SetFileChooser(tChooseFile chooser) {
    gBiChooser = chooser != nullptr ? chooser : BiProgramChooser;
}

void SetAlphaMenu(tAlphaMenu menu) {
    gBiAlphaMenu = menu != nullptr ? menu : BiProgramAlphaMenu;
}

} // namespace nBrowserImage

cPanelBrowserImage::cPanelBrowserImage(cLibraryImages* library, const cGUID& image)
    : mLibrary(library), mImage(image) {}

cPanelBrowserImage::cPanelBrowserImage(cLibraryImages* library, const cGUID& image, const cFilePath& path,
                                       int32_t alphaLoadMode)
    : mLibrary(library), mPath(path), mImage(image), mAlphaLoadMode(alphaLoadMode), mVariant(2) {
    // A library without pictures has nothing to choose: the dialog opens on the file.
    mSourceMode = BiHasPictures(library) ? 0 : 1;
}

// The call comes out of the thumbnail content that belongs to the window, so the window is not
// deleted here. The flag leaves that to the next tick in OnEvent.
void cPanelBrowserImage::Pick(const cGUID& image) {
    mImage = image;
    mResult = kLibraryImage;
    mPicked = true;
}

cPanelBrowserImage::~cPanelBrowserImage() {
    // The validity check keeps a window that has already gone from being deleted twice.
    if (mWindow != nullptr && IsRequesterValid(mWindow))
        cAIRequester::Delete(mWindow);
}

// Gives the height in unscaled units: 503 for the library alone, 68 for the file rows and 526 for
// the thumbnails below the choice list. SetSourceMode applies UiScale to it.
int32_t cPanelBrowserImage::Height() const {
    if (mVariant == 1)
        return kBiLibraryHeight;
    return mSourceMode == 1 ? kBiFileHeight : kBiBothHeight;
}

void cPanelBrowserImage::Run() {
    if (mWindow != nullptr)
        return;
    mWindow =
        CreateChildRequester(cIntRect{false, 0, 0, kBiWidth, Height()}, kBiWindowFlags, Text(kBiTextTitle), BiEvents);
    if (mWindow == nullptr)
        return;
    // This must come before BuildGadgets and the modal loop, since BiEvents finds the dialog
    // through it.
    cAIRequester::SetUserData(mWindow, this);
    mWindow->Open();
    BuildGadgets();
    mWindow->SetSizingFlags(1);
    // The ticks of the modal loop carry the pointer to the thumbnails and end the dialog after a pick.
    cAIRequester::SetTickFlags(mWindow, 1);
    cAIRequester::RunModal(mWindow, 0);
}

// Removes the gadgets and lays them out again from the window's present size, so it serves the
// first build, a relayout and a change of source alike. The order of the two choice items matters,
// as their index is the source mode.
void cPanelBrowserImage::BuildGadgets() {
    if (mWindow == nullptr)
        return;
    cAIRequester& w = *mWindow;
    cAIRequester::BeginUpdate(mWindow);
    cAIRequester::RemoveAllGadgets(mWindow);
    // The old area went with the other gadgets; the pointer stays null in the file layout, and
    // that is what keeps the content from being attached below.
    mThumbnailArea = nullptr;
    const cIntRect r = w.GetRect(3);
    int32_t y = r.y;
    if (mVariant == 2) {
        cWStringList items;
        items.Append(Text(kBiTextLibrary));
        items.Append(Text(kBiTextFile));
        w.AddChoiceList(kBrowserImageSource, cIntRect{false, r.x, y, r.width, 19}, items, mSourceMode);
        y += 19;
        w.AddSeparator(kBrowserImageSeparator, 0, cIntRect{false, r.x, y, r.width, 2}, cWString());
        y += 4;
    }
    if (mVariant == 2 && mSourceMode == 1) {
        const int32_t confirmX = r.x + r.width - 75;
        w.AddActionButton(kBrowserImageBrowse, cIntRect{false, r.x, y, 85, 17}, Text(kBiTextBrowse));
        w.SetGadgetHelp(kBrowserImageBrowse, Text(kBiHelpBrowse), cWString());
        w.AddActionButton(kBrowserImageConfirm, cIntRect{false, confirmX, y, 75, 17}, Text(kBiTextConfirm));
        w.SetGadgetHelp(kBrowserImageConfirm, Text(kBiHelpConfirm), cWString());
        // The path takes what lies between the browse and confirm buttons. With r.x 0 and r.width
        // 690, the confirm button starts at 615 and the path is 615 - 4 - 88 = 523 wide; a very
        // narrow window still gives it a width of 1.
        w.AddStringGadget(kBrowserImagePath, cIntRect{false, r.x + 88, y, std::max(confirmX - 4 - (r.x + 88), 1), 17},
                          mPath.GetText());
        w.SetGadgetHelp(kBrowserImagePath, Text(kBiHelpPath), cWString());
        y += 19;
        w.AddTextAligned(kBrowserImageAlphaLabel, cIntRect{false, r.x, y, 85, 17}, Text(kBiTextAlpha), kAlignRight);
        w.AddValueField(kBrowserImageAlphaMode, cIntRect{false, r.x + 88, y, 136, 17}, cWString());
    } else {
        // The library's thumbnails fill the rest, picked with a double click.
        mThumbnailArea = w.AddAreaWithCallbacks(
            kBrowserImageLibrary, cIntRect{false, r.x, y, r.width, std::max(1, r.y + r.height - y)}, nullptr, nullptr);
    }
    cAIRequester::EndUpdate(mWindow);
    if (mThumbnailArea != nullptr) {
        // The callback is set before the content is attached, so it is in place once thumbnails
        // can be chosen.
        mContent.SetChooseCallback(&BiPicked, this);
        mContent.Attach(mLibrary, mImage, mThumbnailArea, cPanelLibraryImageContent::kModePicker);
    }
    UpdateGadgets();
}

// The path and alpha gadgets exist in the file layout alone, hence the two checks. Without a
// window there is nothing to refresh.
void cPanelBrowserImage::UpdateGadgets() {
    if (mWindow == nullptr)
        return;
    if (mWindow->HasGadget(kBrowserImagePath))
        cAIRequester::SetStringGadgetText(mWindow, kBrowserImagePath, mPath.GetText());
    if (mWindow->HasGadget(kBrowserImageAlphaMode))
        mWindow->SetGadgetLabel(kBrowserImageAlphaMode, GetAlphaModeText(mAlphaLoadMode));
}

// The library-only variant and modes other than 0 and 1 are ignored. Before Run the mode is just
// stored and decides the first layout; with a window open, the window keeps its position, takes
// the height of the new layout and is rebuilt.
void cPanelBrowserImage::SetSourceMode(int32_t mode) {
    if (mVariant != 2 || (mode != 0 && mode != 1))
        return;
    mSourceMode = mode;
    if (mWindow != nullptr) {
        mWindow->SetBounds(mWindow->mX, mWindow->mY, UiScale(kBiWidth), UiScale(Height()));
        BuildGadgets();
    }
}

int64_t cPanelBrowserImage::OnEvent(uint32_t code, void* data) {
    switch (code) {
    case kEventDeleted:
        // Clearing the window here keeps later events and the destructor away from it. The library
        // is let go as well, so a further Run would have none to attach.
        mWindow = nullptr;
        mThumbnailArea = nullptr;
        mLibrary = nullptr;
        return 1;
    case kBiEventTick:
        if (mPicked && mWindow != nullptr) {
            // The flag is cleared before the deletion, so one pick ends the window once.
            mPicked = false;
            cAIRequester::Delete(mWindow);
            mWindow = nullptr;
        }
        return 1;
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data); rect != nullptr && mWindow != nullptr)
            mWindow->SetBounds(rect->x, rect->y, rect->width, rect->height);
        return 1;
    case kBiEventSizeLimits:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            // The limits raise a size that is too small and leave a larger one alone. The least
            // heights are 205 for the library alone, 68 for the file rows and 228 for both, each
            // scaled afterwards.
            const int32_t height =
                mVariant == 1 ? kBiMinimumHeight : (mSourceMode == 1 ? kBiFileHeight : kBiMinimumBothHeight);
            rect->width = std::max(rect->width, UiScale(kBiMinimumWidth));
            rect->height = std::max(rect->height, UiScale(height));
        }
        return 1;
    case kBiEventRelayout:
        BuildGadgets();
        return 1;
    case kBiEventChoice:
        // The record holds the gadget and then the chosen index, which matches the source modes: 0
        // for the library, 1 for the file.
        if (const auto* record = static_cast<const int32_t*>(data);
            record != nullptr && record[0] == kBrowserImageSource)
            SetSourceMode(record[1]);
        return 1;
    default:
        break;
    }
    // Other codes may carry other data, so the pointer is read through only after the code has
    // proved to be a press or a release.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr || mWindow == nullptr)
        return 1;
    if (code == kEventPressed && pointer->gadget == kBrowserImageAlphaMode) {
        const int32_t chosen = gBiAlphaMenu(mAlphaLoadMode);
        // Any other answer, such as -1 for a menu left without a choice, keeps the mode.
        if (chosen == 1 || chosen == 2) {
            mAlphaLoadMode = chosen;
            UpdateGadgets();
        }
    } else if (code == kEventReleased) {
        if (pointer->gadget == kBrowserImagePath) {
            mPath = cFilePath(cAIRequester::GetGadgetText(mWindow, kBrowserImagePath));
            UpdateGadgets();
        } else if (pointer->gadget == kBrowserImageBrowse) {
            // The chooser works on a copy, so a cancelled choice leaves the stored path as it was.
            cFilePath path = mPath;
            if (gBiChooser(path)) {
                mPath = path;
                UpdateGadgets();
            }
        } else if (pointer->gadget == kBrowserImageConfirm) {
            mResult = kFile;
            cAIRequester::Delete(mWindow);
            mWindow = nullptr;
        }
    }
    return 1;
}
