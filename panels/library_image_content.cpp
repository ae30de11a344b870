/*
 * Browses one folder of an image library as a grid of thumbnails, with a path bar, a zoom field
 * and a scroller. Attach ties a library to a window and calls Rebuild, which makes the gadgets;
 * BuildThumbnails then computes the grid and PlaceThumbnails gives windows to the cells in view.
 * Events arrive through static functions that find their object in the window's user data.
 * Commands change the library or the state and set mRebuild, and Idle rebuilds later, outside the
 * event of a window that the rebuild deletes. Prompts, menus and messages go through the
 * replaceable gLcHooks.
 */
#include "panels/library_image_content.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/color_scheme.h"
#include "gui/event_routing.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"
#include "shell/input_queue.h"

namespace {

// Toolkit events.
constexpr uint32_t kLcEventOpen = 100;
constexpr uint32_t kLcEventDeleted = 101;
constexpr uint32_t kLcEventInnerPress = 116;
constexpr uint32_t kLcEventInnerHeld = 117;
constexpr uint32_t kLcEventInnerReleased = 118;
constexpr uint32_t kLcEventPressed = 200;
constexpr uint32_t kLcEventReleased = 201;
constexpr uint32_t kLcEventScrollMoved = 213;
constexpr uint32_t kLcEventScrollReleased = 214;
constexpr uint32_t kLcEventDropped = 218;
constexpr uint32_t kLcEventWheel = 260;
// The answer to wheel turns and drops; the other events are answered with 0 or 1.
constexpr int64_t kLcTaken = 42;

constexpr int32_t kLcShift = 1;
constexpr int32_t kLcControl = 2;

// Texts.
constexpr uint32_t kLcTextRoot = 11072005;
constexpr uint32_t kLcTextNewFolder = 11072003;
constexpr uint32_t kLcTextAdd = 11072004;
constexpr uint32_t kLcTextImageFromFile = 11072006;
constexpr uint32_t kLcTextAddFromFile = 11072009;
constexpr uint32_t kLcTextLayerImage = 11072017;
constexpr uint32_t kLcTextDisplay = 11072018;
constexpr uint32_t kLcTextCustomBrush = 11072019;
constexpr uint32_t kLcTextFolder = 11072007;
constexpr uint32_t kLcTextPaste = 11072008;
constexpr uint32_t kLcTextName = 11072011;
constexpr uint32_t kLcTextRemove = 11072012;
constexpr uint32_t kLcTextCopy = 11072013;
constexpr uint32_t kLcTextCut = 11072014;
constexpr uint32_t kLcTextNewProject = 11072015;
constexpr uint32_t kLcTextBrushFromImage = 11072020;
constexpr uint32_t kLcPromptFolder = 11072010;
constexpr uint32_t kLcPromptImage = 11072016;
constexpr uint32_t kLcTextDisplayName = 11072023;
constexpr uint32_t kLcTextBrushName = 11072022;
constexpr uint32_t kLcTextRemoveRefused = 11072024;
constexpr uint32_t kLcTextPasteInUse = 11072001;
constexpr uint32_t kLcTextPasteFailed = 11072002;
constexpr uint32_t kLcTextPercent = 1050;

// Scheme colours: a selected thumbnail's background, the rubber band.
constexpr int32_t kLcSelectedColour = 44;
constexpr int32_t kLcBandColour = 34;

// These sizes are in interface units, as are the grid and the scroll position. Pointer positions
// and measured text widths pass through UiUnscale before they are compared with them.
constexpr int32_t kLcLine = 17;
constexpr int32_t kLcScrollerWidth = 17;
constexpr int32_t kLcWheelStep = 12;
// The cell's width at a ratio of 1; the label space is added for its height. A ratio of 0.5 gives
// cells of 64 by 83.
constexpr int32_t kLcBaseCell = 128;
constexpr int32_t kLcLabelSpace = 19;
// Thumbnail i has the gadget id 1000 + i in the area.
constexpr int32_t kLcFirstThumbnail = 1000;

const char16_t kLcSection[] = u"LibraryImage";

// The thumbnail that a Shift click extends from. It is shared by all browsers, so it may belong to
// another one; IndexOf then gives -1 and the click counts as having no anchor. The thumbnail's
// destructor resets it, so it doesn't outlive a rebuild.
cPanelLibraryImageContentThumbnail* gLcAnchor = nullptr;

nLibraryImageContent::cLibraryContentHooks gLcDefaultHooks;
// Never null, since InstallHooks puts the default back for a null pointer; the code below calls
// through it unchecked.
nLibraryImageContent::cLibraryContentHooks* gLcHooks = &gLcDefaultHooks;

const cWString& LcText(uint32_t id) {
    return GetLocalizedText(id);
}

// Widths and heights are raised to 1, so a window too small for its layout still gives boxes with
// an area.
cIntRect LcBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(1, width), std::max(1, height)};
}

int32_t TextUnits(const cWString& text) {
    return UiUnscale(MeasureText(text.Text(), text.Length()));
}

// The user data is null once the browser has let go of the window, and the event is then answered
// without it.
int64_t ContentEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* content = static_cast<cPanelLibraryImageContent*>(cAIRequester::GetUserData(window));
    return content != nullptr ? content->HandleEvent(window, code, data) : 1;
}

int64_t AreaEvent(cAIRequester* area, uint32_t code, void* data) {
    auto* content = static_cast<cPanelLibraryImageContent*>(cAIRequester::GetUserData(area));
    return content != nullptr ? content->HandleAreaEvent(area, code, data) : 1;
}

void ContentIdle(void* object) {
    static_cast<cPanelLibraryImageContent*>(object)->Idle();
}

// The dropped names: narrow texts of the system code page one after the other, ended by an empty one.
std::vector<cWString> DroppedNames(const cDropRecord& record) {
    std::vector<cWString> names;
    size_t offset = 0;
    while (record.files != nullptr && offset < kDropListBlockSize) {
        const char* name = record.files + offset;
        // The length is bounded by what is left of the block, so an unended name can't be read
        // past it; such a name is left out. With "a.png" and "b.png" the names start at 0 and 6,
        // and the empty one at 12 ends the list.
        const size_t length = strnlen(name, kDropListBlockSize - offset);
        if (length == 0 || offset + length >= kDropListBlockSize)
            break;
        names.push_back(MultiByteToWString(name, 1));
        offset += length + 1;
    }
    return names;
}

cStoryboard* DocumentOf(const cLibraryImages* library) {
    return library != nullptr ? library->mDocument : nullptr;
}

// Compares the pointer with the libraries of the open documents and never follows it, so it can be
// asked about a library whose document has been closed.
bool IsOpenLibrary(const cLibraryImages* library) {
    for (int32_t i = 0; i < CountOpenDocuments(); ++i)
        if (auto* document = dynamic_cast<cStoryboard*>(GetOpenDocument(i));
            document != nullptr && document->GetLibraryImages() == library)
            return true;
    return false;
}

// A new project of the picture's size with the picture in frame 0 of its first clip's current layer, made current.
void MakeProjectFromImage(const cRGBABlock& picture) {
    cStoryboard* current = GetCurrentStoryboard();
    auto* document = new cStoryboard(picture.Width(), picture.Height(), 24.0, 1.0, 0,
                                     current != nullptr ? current->GetStartFrame() : 0, false);
    cStoryboard::cDrawing* drawing = document->GetDrawingAt(0);
    cMultiProject* clip = drawing != nullptr ? drawing->GetContent() : nullptr;
    // Without a drawing, clip or layer the project is still made current, just without the
    // picture.
    if (cLayer* layer = clip != nullptr ? GetCurrentLayer(clip) : nullptr)
        layer->SetImage(picture, 0, nullptr);
    document->Activate();
}

} // namespace

// ---- Hooks ---------------------------------------------------------------------------------------------------------

namespace nLibraryImageContent {

bool cLibraryContentHooks::AskName(const cWString& prompt, cWString& name) {
    return RequestString(prompt, &name) == 0;
}

// The path is written only when the browser was confirmed, so callers must not use it after false.
bool cLibraryContentHooks::ChooseFile(const cWString& start, cWString& path) {
    cFileBrowser browser;
    browser.SetDirectory(start);
    if (!browser.Run(1))
        return false;
    path = browser.GetPath();
    return true;
}

void cLibraryContentHooks::ShowMessage(const cWString& message) {
    ::ShowMessage(message);
}

// The three lists run in step and need the same length. A negative id makes a separator, whose
// label and flags are ignored but must still be present. Callers take a negative result as no
// choice.
int32_t cLibraryContentHooks::PopupMenu(const std::vector<int32_t>& ids, const std::vector<cWString>& labels,
                                        const std::vector<uint32_t>& flags) {
    cAIMenu menu;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] < 0)
            menu.AddSeparator();
        else
            menu.AddItem(labels[i], ids[i], flags[i], nullptr, nullptr);
    }
    return menu.Popup(-1);
}

cLibraryContentHooks& Hooks() {
    return *gLcHooks;
}

// The hooks are not owned: the caller keeps them alive until others are installed or null brings
// back the defaults.
void InstallHooks(cLibraryContentHooks* hooks) {
    gLcHooks = hooks != nullptr ? hooks : &gLcDefaultHooks;
}

cPanelLibraryImageContentThumbnail* GetAnchor() {
    return gLcAnchor;
}

} // namespace nLibraryImageContent

// ---- Thumbnails ----------------------------------------------------------------------------------------------------

cPanelLibraryImageContentThumbnail::cPanelLibraryImageContentThumbnail(cPanelLibraryImageContent* content,
                                                                       const cGUID& id, bool parentEntry)
    : mContent(content), mLibrary(content->GetLibrary()), mId(id), mParentEntry(parentEntry) {}

// The anchor is cleared first, as a later click would otherwise compare against a deleted
// thumbnail.
cPanelLibraryImageContentThumbnail::~cPanelLibraryImageContentThumbnail() {
    if (gLcAnchor == this)
        gLcAnchor = nullptr;
    Hide();
}

// Looks the id up in the folder tree at each call, so an id that is no longer a folder there
// counts as an image. The parent entry is a folder without a lookup.
bool cPanelLibraryImageContentThumbnail::IsCategory() const {
    return mParentEntry || (mLibrary != nullptr && mLibrary->GetRoot()->Find(mId) != nullptr);
}

void cPanelLibraryImageContentThumbnail::Hide() {
    if (mWindow == nullptr)
        return;
    // The user data goes first, so that events sent while the window is being removed no longer
    // reach this thumbnail.
    if (IsRequesterValid(mWindow))
        cAIRequester::SetUserData(mWindow, nullptr);
    // The window goes with its gadget of the area, so that the gadget's id is free for the next showing.
    if (mAreaWindow != nullptr && IsRequesterValid(mAreaWindow) && mAreaWindow->HasGadget(mCellGadget))
        mAreaWindow->RemoveGadget(mCellGadget);
    else if (IsRequesterValid(mWindow))
        cAIRequester::Delete(mWindow);
    mWindow = nullptr;
}

void cPanelLibraryImageContentThumbnail::Show(int32_t gadget, int32_t x, int32_t y) {
    Hide();
    mAreaWindow = mContent->GetArea();
    // Another thumbnail may still hold this gadget id, for example after the grid has changed; its
    // gadget is taken out before the id is used again.
    if (mAreaWindow != nullptr && mAreaWindow->HasGadget(gadget))
        mAreaWindow->RemoveGadget(gadget);
    if (mAreaWindow == nullptr)
        return;
    const int32_t width = mContent->GetCellWidth();
    const int32_t height = mContent->GetCellHeight();
    mCellGadget = gadget;
    mWindow = mAreaWindow->AddAreaWithCallbacks(gadget, LcBox(x, y, width, height), &Event, this);
    if (mWindow == nullptr)
        return;
    mWindow->AddInvertedText(kLibraryThumbnailPicture, LcBox(0, 0, width, height - 20), cWString());
    mWindow->AddText(kLibraryThumbnailLabel, LcBox(0, height - kLcLabelSpace + 1, width, kLcLine), cWString());
    // Both gadgets report the right button as well, since HandleThumbnailEvent opens the
    // thumbnail's menu from it.
    for (const int32_t gadget : {kLibraryThumbnailPicture, kLibraryThumbnailLabel}) {
        mWindow->SetGadgetUnselectable(gadget, false);
        mWindow->SetGadgetRightButton(gadget, true);
    }
    // The image is made in the gadget's actual pixel size, which depends on the interface scale,
    // not in the units of the box above.
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    if (cAIRequester::GetGadgetSize(mWindow, kLibraryThumbnailPicture, &pictureWidth, &pictureHeight) != 0 &&
        pictureWidth > 0 && pictureHeight > 0)
        cAIRequester::SetGadgetImage(mWindow, kLibraryThumbnailPicture, new cRGBABlock(pictureWidth, pictureHeight), 0);
    Draw();
}

// Paints the thumbnail from the library's present data: a folder gets an icon and its name, an
// image its scaled picture, its name and a help text. It does nothing while the thumbnail is out
// of view, as Show draws it again on its return.
void cPanelLibraryImageContentThumbnail::Draw() {
    if (mWindow == nullptr)
        return;
    // Selection shows only as the background colour, so a change of mSelected needs a Draw to
    // become visible.
    mWindow->mBackgroundColor = mSelected ? GetSchemeColor(kLcSelectedColour)
                                          : (mAreaWindow != nullptr ? mAreaWindow->mBackgroundColor : 0xff000000u);
    cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, kLibraryThumbnailPicture, false);
    if (image != nullptr)
        image->Clear();
    cWString label;
    cWString help;
    if (IsCategory()) {
        const double ratio = mContent->GetRatio();
        // Picks the smallest icon that suits the zoom: 0.5 takes "50", 0.75 takes "75", and
        // anything from 0.76 up takes "100". The margins of 0.01 keep rounding of the ratio from
        // choosing the next size.
        const char16_t* size = ratio < 0.26 ? u"25" : ratio < 0.51 ? u"50" : ratio < 0.76 ? u"75" : u"100";
        cWString name(mParentEntry ? u"LibraryImageCategoryParent-" : u"LibraryImageCategory-");
        name += size;
        name += u".dip";
        if (const cRGBABlock* icon = LoadIcon(name); icon != nullptr && image != nullptr)
            icon->CopyRectClipDst(0, 0, image, (image->Width() - icon->Width()) / 2,
                                  (image->Height() - icon->Height()) / 2, icon->Width(), icon->Height());
        if (mParentEntry) {
            label = cWString(u"..");
        } else if (const cLibraryCategory* category = mLibrary->GetRoot()->Find(mId)) {
            label = category->mName;
        }
    } else if (const cLibraryImageObject* entry = mLibrary != nullptr ? mLibrary->FindEntry(mId) : nullptr) {
        label = entry->GetName();
        int32_t width = 0;
        int32_t height = 0;
        // An entry without a readable size keeps its name as label but has no picture and an empty
        // help text.
        if (entry->GetSize(&width, &height) == 0 && width > 0 && height > 0 && image != nullptr) {
            help = label;
            help += u"\n";
            help += cWString::Format(u"%d x %d", width, height);
            help += u"\n";
            help += entry->FormatCreationTime();
            // The full-size picture is unpacked into the shared scratch block and scaled from
            // there, so no block is kept for each thumbnail.
            cRGBABlock& scratch = cPanelLibraryImageContent::Scratch(width, height);
            if (entry->GetImage(&scratch) == 0) {
                int32_t fitWidth = 0;
                int32_t fitHeight = 0;
                FitSizeKeepAspect(width, height, 1.0, image->Width(), image->Height(), 1.0, &fitWidth, &fitHeight);
                // The fitted picture is centred: one 96 wide in an image 128 wide starts at 16.
                if (fitWidth > 0 && fitHeight > 0)
                    scratch.ScaleBilinearTo(0, image, 0, (image->Width() - fitWidth) / 2,
                                            (image->Height() - fitHeight) / 2, fitWidth, fitHeight, 0);
            }
        }
    }
    mWindow->SetGadgetLabel(kLibraryThumbnailLabel, label);
    mWindow->SetGadgetHelp(kLibraryThumbnailPicture, help, cWString());
    mWindow->SetGadgetHelp(kLibraryThumbnailLabel, help, cWString());
    mWindow->Redraw();
}

int64_t cPanelLibraryImageContentThumbnail::Event(cAIRequester* window, uint32_t code, void* data) {
    auto* thumbnail = static_cast<cPanelLibraryImageContentThumbnail*>(cAIRequester::GetUserData(window));
    if (thumbnail == nullptr)
        return 1;
    // The window is already going, so the pointer is dropped here and a later Hide won't try to
    // delete it again.
    if (code == kLcEventDeleted) {
        thumbnail->mWindow = nullptr;
        return 1;
    }
    return thumbnail->mContent->HandleThumbnailEvent(thumbnail, code, data);
}

// ---- The browser ---------------------------------------------------------------------------------------------------

cPanelLibraryImageContent::cPanelLibraryImageContent() = default;

// Lets go of whatever could call back into the object: the idle callback, the thumbnails' windows
// and the user data of both windows. The main window itself is left to its owner, and its user
// data is cleared only if it still names this browser.
cPanelLibraryImageContent::~cPanelLibraryImageContent() {
    if (mIdleAdded)
        RemoveIdleCallback(cCallbackFunctor{&ContentIdle, this, nullptr});
    ClearThumbnails();
    if (mArea != nullptr && IsRequesterValid(mArea))
        cAIRequester::SetUserData(mArea, nullptr);
    if (mWindow != nullptr && IsRequesterValid(mWindow) && cAIRequester::GetUserData(mWindow) == this)
        cAIRequester::SetUserData(mWindow, nullptr);
}

// One block serves all browsers and is replaced when another size is asked for. A reference from
// an earlier call must not be used after that, and the pixels of an earlier picture may still be
// in it.
cRGBABlock& cPanelLibraryImageContent::Scratch(int32_t width, int32_t height) {
    static std::unique_ptr<cRGBABlock> scratch;
    if (scratch == nullptr || scratch->Width() != width || scratch->Height() != height)
        scratch = std::make_unique<cRGBABlock>(width, height);
    return *scratch;
}

void cPanelLibraryImageContent::GetPreferredSize(int32_t* width, int32_t* height) {
    *width = 684;
    *height = 494;
}

void cPanelLibraryImageContent::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = 291;
    *height = 196;
}

void cPanelLibraryImageContent::Attach(cLibraryImages* library, const cGUID& entryId, cAIRequester* window,
                                       int32_t mode) {
    mLibrary = library;
    mWindow = window;
    mMode = mode;
    // A folder that ReadState has already set is kept. Otherwise the browser starts in the folder
    // that holds entryId, or in the root when none does.
    if (!mCurrentCategory.IsSet() && library != nullptr) {
        if (const cLibraryCategory* holder = library->GetRoot()->FindHolder(entryId))
            mCurrentCategory = holder->mId;
        if (!mCurrentCategory.IsSet())
            mCurrentCategory = library->GetRoot()->mId;
    }
    // Attach may be called again; the flag keeps the idle callback from being added twice, as the
    // destructor removes it once.
    if (!mIdleAdded) {
        mIdleAdded = true;
        AddIdleCallback(cCallbackFunctor{&ContentIdle, this, nullptr}, true);
    }
    if (window != nullptr) {
        // The user data is set before the callback, so that ContentEvent finds the browser from
        // its first event on.
        cAIRequester::SetUserData(window, this);
        window->SetEventCallback(&ContentEvent);
    }
    Rebuild();
}

// The callback is used in kModePicker, when an image is double-clicked.
void cPanelLibraryImageContent::SetChooseCallback(tChooseCallback callback, void* userData) {
    mChooseCallback = callback;
    mCallbackUserData = userData;
}

// The thumbnails point to the old library, so they go at once rather than at the next rebuild. If
// the current folder isn't in the new library, Rebuild goes back to its root.
void cPanelLibraryImageContent::SetLibrary(cLibraryImages* library) {
    if (library != mLibrary)
        ClearThumbnails();
    mLibrary = library;
    mRebuild = true;
}

// Takes the folder, zoom and scroll position from the document's settings, with the present values
// as defaults for missing keys. It starts no rebuild, so it belongs before Attach.
void cPanelLibraryImageContent::ReadState(cStoryboard* document) {
    if (document == nullptr)
        return;
    const cConfigFile& settings = document->GetSettings();
    const cWString section(kLcSection);
    mCurrentCategory = settings.GetGUID(section, cWString(u"CategoryCurrent"), mCurrentCategory);
    const double ratio = settings.GetDouble(section, cWString(u"Ratio"), mRatio);
    // A ratio that isn't finite or lies outside 0.25 to 4 is ignored, which keeps the cell width
    // well above 0 for the division in BuildThumbnails. The cell size must change together with
    // the ratio: 0.75 gives 96 by 115.
    if (std::isfinite(ratio) && ratio >= 0.25 && ratio <= 4.0) {
        mRatio = ratio;
        mCellWidth = int32_t(ratio * kLcBaseCell);
        mCellHeight = mCellWidth + kLcLabelSpace;
    }
    // Only the lower limit is known here; PlaceThumbnails applies the upper one once the grid's
    // height is known.
    mScrollPosition = std::max(0, settings.GetInt(section, cWString(u"ScrollBarPosition"), mScrollPosition));
}

void cPanelLibraryImageContent::WriteState(cStoryboard* document) {
    if (document == nullptr || !mStoreState)
        return;
    cConfigFile& settings = document->GetSettings();
    const cWString section(kLcSection);
    settings.SetGUID(section, cWString(u"CategoryCurrent"), mCurrentCategory);
    settings.SetDouble(section, cWString(u"Ratio"), mRatio);
    settings.SetInt(section, cWString(u"ScrollBarPosition"), mScrollPosition);
}

void cPanelLibraryImageContent::StoreState() {
    WriteState(DocumentOf(mLibrary));
}

// The ids from the root down to the current folder, found by climbing the parents and inserting
// each in front. An unknown folder gives the root alone, and no library gives an empty path.
std::vector<cGUID> cPanelLibraryImageContent::CurrentPath() const {
    std::vector<cGUID> path;
    if (mLibrary == nullptr)
        return path;
    for (const cLibraryCategory* category = mLibrary->GetRoot()->Find(mCurrentCategory); category != nullptr;
         category = category->mParent)
        path.insert(path.begin(), category->mId);
    if (path.empty())
        path.push_back(mLibrary->GetRoot()->mId);
    return path;
}

void cPanelLibraryImageContent::ClearThumbnails() {
    for (cPanelLibraryImageContentThumbnail* thumbnail : mThumbnails)
        delete thumbnail;
    mThumbnails.clear();
}

// Does the work that event handlers have put off. A waiting scroll is held back while a rebuild is
// due, and then runs on a later turn against the new grid.
void cPanelLibraryImageContent::Idle() {
    if (mPendingScroll >= 0 && !mRebuild && mWindow != nullptr && IsRequesterValid(mWindow)) {
        const int32_t position = mPendingScroll;
        // Cleared before the scroll, so that a wheel turn arriving meanwhile is kept for the next
        // turn.
        mPendingScroll = -1;
        ScrollTo(position);
    }
    // The request stays set until the window is open, so changes made before that aren't lost.
    if (mRebuild && mWindow != nullptr && IsRequesterValid(mWindow) && mWindow->mOpen)
        Rebuild();
}

// Takes down all gadgets and builds them again for the window's present size. It must not run
// inside an event of a thumbnail or of the area, as both are deleted here.
void cPanelLibraryImageContent::Rebuild() {
    mRebuild = false;
    if (mWindow == nullptr || !IsRequesterValid(mWindow))
        return;
    cAIRequester* window = mWindow;
    cAIRequester::BeginUpdate(window);
    // The thumbnails go while the area still exists, because they take their gadgets out of it.
    // The area's user data is then cleared so that its own deletion isn't reported to the browser.
    ClearThumbnails();
    if (mArea != nullptr && IsRequesterValid(mArea))
        cAIRequester::SetUserData(mArea, nullptr);
    mArea = nullptr;
    cAIRequester::RemoveAllGadgets(window);
    const cIntRect inner = window->GetRect(0);
    int32_t y = inner.y;

    // The path bar: the root, then each folder down to the current one, each followed by its menu button.
    if (mLibrary != nullptr && mLibrary->GetRoot()->Find(mCurrentCategory) == nullptr)
        mCurrentCategory = mLibrary->GetRoot()->mId;
    const std::vector<cGUID> path = CurrentPath();
    int32_t x = inner.x;
    for (size_t k = 0; k < path.size(); ++k) {
        // The root is shown under a localised text; the deeper folders show their own names.
        cWString name = LcText(kLcTextRoot);
        if (k > 0)
            if (const cLibraryCategory* category = mLibrary->GetRoot()->Find(path[k]))
                name = category->mName;
        const int32_t width = TextUnits(name) + 8;
        // The level is carried in the gadget id, for the name button and for the menu button
        // alike. HandleEvent subtracts the base id to get it back.
        window->AddActionButton(kLibraryRootButton + int32_t(k), LcBox(x, y, width, kLcLine), name);
        x += width + 3;
        window->AddActionButton(kLibraryPathMenuButton + int32_t(k), LcBox(x, y, kLcLine, kLcLine), cWString(u"/"));
        x += kLcLine + 3;
    }
    y += kLcLine + 2;

    // The row of the buttons and the zoom field.
    if (mMode == kModeFull) {
        // Outside kModeFull the row has the zoom field alone, as the commands that change the
        // library are refused there too.
        const int32_t slot = std::min(136, SpreadRemainder(inner.width - 6, 3, 0));
        window->AddActionButton(kLibraryNewFolderButton, LcBox(inner.x, y, slot, kLcLine), LcText(kLcTextNewFolder));
        window->AddValueField(kLibraryAddField, LcBox(inner.x + slot + 3, y, slot, kLcLine), LcText(kLcTextAdd));
    }
    window->AddValueField(kLibraryZoomField, LcBox(inner.x + inner.width - 68, y, 68, kLcLine),
                          cWString::Format(u"%d%%", int32_t(std::lround(mRatio * 100.0))));
    y += kLcLine + 2;

    // The scroller at the right and the thumbnail area beside it.
    mAreaWidth = std::max(1, inner.width - kLcScrollerWidth);
    mAreaHeight = std::max(1, inner.y + inner.height - y);
    // The values are placeholders; PlaceThumbnails sets the real ones when the grid has been
    // computed.
    window->AddScroller(kLibraryScroller, LcBox(inner.x + mAreaWidth, y, kLcScrollerWidth, mAreaHeight), true, 1, 1, 0);
    mArea = window->AddAreaWithCallbacks(kLibraryThumbnailArea, LcBox(inner.x, y, mAreaWidth, mAreaHeight), &AreaEvent,
                                         this);
    // This order is needed: the grid depends on the area's width, and placing depends on the
    // grid's height and the area window.
    BuildThumbnails();
    cAIRequester::EndUpdate(window);
    PlaceThumbnails();
}

void cPanelLibraryImageContent::BuildThumbnails() {
    ClearThumbnails();
    if (mLibrary == nullptr)
        return;
    cLibraryCategory* category = mLibrary->GetRoot()->Find(mCurrentCategory);
    if (category == nullptr) {
        category = mLibrary->GetRoot();
        mCurrentCategory = category->mId;
    }
    // The folder is sorted before its lists are read, since the order of the thumbnails decides
    // their indexes, their gadget ids and the range of a Shift click.
    category->Sort(mLibrary);
    // The ".." entry carries the parent's id, so opening it or pasting on it acts on the folder
    // above. The root has none.
    if (category->mParent != nullptr)
        mThumbnails.push_back(new cPanelLibraryImageContentThumbnail(this, category->mParent->mId, true));
    for (const cLibraryCategory* child : category->mChildren)
        mThumbnails.push_back(new cPanelLibraryImageContentThumbnail(this, child->mId, false));
    for (const cGUID& id : category->mEntryIds)
        mThumbnails.push_back(new cPanelLibraryImageContentThumbnail(this, id, false));

    // The grid: cells fill rows left to right inside the area less its margins.
    const int32_t left = 6;
    // An area 667 wide leaves 654 units: 5 columns of 128, with 14 to spare. Four thumbnails need
    // 521 and stand in one row 3 apart; five need 652 and still fit that way. With six the row
    // wraps and the gaps come from SpreadRemainder.
    const int32_t right = mAreaWidth - 7;
    const int32_t innerWidth = std::max(1, right - left);
    mColumns = std::max(1, innerWidth / mCellWidth);
    const int32_t count = int32_t(mThumbnails.size());
    const bool oneRow = count * mCellWidth + std::max(0, count - 1) * 3 <= innerWidth;
    const int32_t spare = std::max(0, innerWidth - mColumns * mCellWidth);
    int32_t x = left;
    int32_t y = 5;
    int32_t column = 0;
    int32_t rows = count > 0 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        mThumbnails[size_t(i)]->mGridX = x;
        mThumbnails[size_t(i)]->mGridY = y;
        x += mCellWidth + (oneRow ? 3 : SpreadRemainder(spare, mColumns, column));
        ++column;
        // A new row starts only if another thumbnail follows, so a last row that is exactly full
        // doesn't add an empty one to the height.
        if (i + 1 < count && (x + mCellWidth > right || column >= mColumns)) {
            x = left;
            y += mCellHeight + 2;
            column = 0;
            ++rows;
        }
    }
    // Two rows of cells 147 high make 2 * 149 + 9 = 307.
    mGridHeight = rows * (mCellHeight + 2) + 9;
}

void cPanelLibraryImageContent::PlaceThumbnails() {
    if (mArea == nullptr || mWindow == nullptr)
        return;
    // A grid of 307 in an area of 200 scrolls to 106 at most. A grid that fits gives 0, which also
    // pulls back a position left over from a fuller folder.
    const int32_t largest = std::max(0, mGridHeight - mAreaHeight - 1);
    mScrollPosition = std::clamp(mScrollPosition, 0, largest);
    cAIRequester::BeginUpdate(mArea);
    for (size_t i = 0; i < mThumbnails.size(); ++i) {
        cPanelLibraryImageContentThumbnail* thumbnail = mThumbnails[i];
        const int32_t top = thumbnail->mGridY - mScrollPosition;
        // Cells at least partly in view get a window, with a negative top when cut off above. The
        // others lose theirs but keep their place in the grid and their selection.
        if (top + mCellHeight > 0 && top < mAreaHeight)
            thumbnail->Show(kLcFirstThumbnail + int32_t(i), thumbnail->mGridX, top);
        else
            thumbnail->Hide();
    }
    cAIRequester::EndUpdate(mArea);
    // The total is never below the visible height, so a short grid leaves nothing to scroll.
    mWindow->SetScrollerValues(kLibraryScroller, std::max(mGridHeight, mAreaHeight), mAreaHeight, mScrollPosition);
    mArea->Redraw();
}

void cPanelLibraryImageContent::ScrollTo(int32_t position) {
    mScrollPosition = std::max(0, position);
    PlaceThumbnails();
    // Stored after placing, so that the settings get the position as limited to the grid.
    StoreState();
}

// Takes the percentages of the zoom menu; 100 and any value not listed give a ratio of 1. The new
// cell size is set at once, while the grid follows with the rebuild on an idle turn.
void cPanelLibraryImageContent::SetZoom(int32_t percent) {
    switch (percent) {
    case 50:
    case 75:
    case 125:
    case 150:
    case 175:
    case 200:
        mRatio = percent / 100.0;
        break;
    default:
        mRatio = 1.0;
        break;
    }
    mCellWidth = int32_t(mRatio * kLcBaseCell);
    mCellHeight = mCellWidth + kLcLabelSpace;
    StoreState();
    mRebuild = true;
}

void cPanelLibraryImageContent::Navigate(const cGUID& category) {
    if (mLibrary == nullptr)
        return;
    // A folder that no longer exists leads to the root. The old thumbnails stay until the rebuild,
    // so the one whose event led here isn't deleted under its own handler.
    mCurrentCategory = mLibrary->GetRoot()->Find(category) != nullptr ? category : mLibrary->GetRoot()->mId;
    mScrollPosition = 0;
    StoreState();
    mRebuild = true;
}

// Compares pointers without following them. Null and thumbnails of another browser give -1.
int32_t cPanelLibraryImageContent::IndexOf(const cPanelLibraryImageContentThumbnail* thumbnail) const {
    const auto found = std::find(mThumbnails.begin(), mThumbnails.end(), thumbnail);
    return found != mThumbnails.end() ? int32_t(found - mThumbnails.begin()) : -1;
}

// Control toggles one thumbnail and takes precedence over Shift, which selects the range from the
// anchor; a plain click selects one alone. The parent entry is never selected.
void cPanelLibraryImageContent::ClickThumbnail(int32_t index, int32_t modifiers) {
    if (index < 0 || size_t(index) >= mThumbnails.size())
        return;
    cPanelLibraryImageContentThumbnail* clicked = mThumbnails[size_t(index)];
    const int32_t anchor = IndexOf(gLcAnchor);
    if ((modifiers & kLcControl) != 0) {
        clicked->mSelected = !clicked->mSelected && !clicked->mParentEntry;
    } else if ((modifiers & kLcShift) != 0 && anchor >= 0) {
        // With the anchor at 2, a Shift click on 5 selects 2 to 5 and clears the rest. The anchor
        // then moves to 5, so a further Shift click on 7 selects 5 to 7.
        const int32_t from = std::min(anchor, index);
        const int32_t to = std::max(anchor, index);
        for (int32_t i = 0; i < int32_t(mThumbnails.size()); ++i)
            mThumbnails[size_t(i)]->mSelected = i >= from && i <= to && !mThumbnails[size_t(i)]->mParentEntry;
    } else {
        for (cPanelLibraryImageContentThumbnail* thumbnail : mThumbnails)
            thumbnail->mSelected = thumbnail == clicked && !thumbnail->mParentEntry;
    }
    gLcAnchor = clicked;
    for (cPanelLibraryImageContentThumbnail* thumbnail : mThumbnails)
        thumbnail->Draw();
}

// Control leaves the selection as it is. Shift selects from the anchor to the end of the grid, and
// a plain click clears everything. The anchor is gone afterwards in each case.
void cPanelLibraryImageContent::ClickEmptyArea(int32_t modifiers) {
    if ((modifiers & kLcControl) == 0) {
        const int32_t anchor = IndexOf(gLcAnchor);
        for (int32_t i = 0; i < int32_t(mThumbnails.size()); ++i) {
            cPanelLibraryImageContentThumbnail* thumbnail = mThumbnails[size_t(i)];
            thumbnail->mSelected =
                (modifiers & kLcShift) != 0 && anchor >= 0 && i >= anchor && !thumbnail->mParentEntry;
        }
    }
    gLcAnchor = nullptr;
    for (cPanelLibraryImageContentThumbnail* thumbnail : mThumbnails)
        thumbnail->Draw();
}

// Sets the selection afresh from the band at each step, so a thumbnail is let go again when the
// band shrinks away from it.
void cPanelLibraryImageContent::DragBand(int32_t x, int32_t y) {
    mBandEndX = x;
    mBandEndY = y;
    const int32_t x1 = std::min(mBandStartX, mBandEndX);
    const int32_t x2 = std::max(mBandStartX, mBandEndX);
    const int32_t y1 = std::min(mBandStartY, mBandEndY);
    const int32_t y2 = std::max(mBandStartY, mBandEndY);
    const auto inside = [&](int32_t px, int32_t py) { return px >= x1 && px <= x2 && py >= y1 && py <= y2; };
    for (cPanelLibraryImageContentThumbnail* thumbnail : mThumbnails) {
        // A thumbnail counts as hit when the band covers one of its corners, each moved in by a
        // tenth of the cell width: 12 units at 128. Touching just the edge of a cell therefore
        // doesn't select it.
        const int32_t shrink = mCellWidth / 10;
        const int32_t left = thumbnail->mGridX + shrink;
        // The band is in the area's coordinates and the grid in those of the whole content, so the
        // scroll position is taken off.
        const int32_t top = thumbnail->mGridY - mScrollPosition + shrink;
        const int32_t right = thumbnail->mGridX + mCellWidth - shrink;
        const int32_t bottom = thumbnail->mGridY - mScrollPosition + mCellHeight - shrink;
        const bool selected = !thumbnail->mParentEntry && (inside(left, top) || inside(right, top) ||
                                                           inside(left, bottom) || inside(right, bottom));
        if (selected != thumbnail->mSelected) {
            thumbnail->mSelected = selected;
            thumbnail->Draw();
        }
    }
    if (mArea != nullptr) {
        // Wipes the band of the previous step before the new one is drawn over the area.
        mArea->Redraw();
        uint32_t colour = GetSchemeColor(kLcBandColour);
        // Halves each channel. The mask removes the bit that the shift brings in from the channel
        // above: 0xff804020 becomes 0xff402010.
        colour = 0xff000000u | ((colour >> 1) & 0x7f7f7fu);
        const int32_t px1 = UiScale(x1);
        const int32_t py1 = UiScale(y1);
        const int32_t px2 = UiScale(x2);
        const int32_t py2 = UiScale(y2);
        mArea->FillInnerRect(px1, py1, px2, py1, colour);
        mArea->FillInnerRect(px1, py2, px2, py2, colour);
        mArea->FillInnerRect(px1, py1, px1, py2, colour);
        mArea->FillInnerRect(px2, py1, px2, py2, colour);
    }
}

std::vector<cGUID> cPanelLibraryImageContent::GetSelection() const {
    std::vector<cGUID> ids;
    for (const cPanelLibraryImageContentThumbnail* thumbnail : mThumbnails)
        if (thumbnail->mSelected && !thumbnail->mParentEntry)
            ids.push_back(thumbnail->mId);
    return ids;
}

// Folders open in both modes. An image is passed to the callback in kModePicker; otherwise opening
// it does nothing.
void cPanelLibraryImageContent::OpenThumbnail(int32_t index) {
    if (index < 0 || size_t(index) >= mThumbnails.size())
        return;
    cPanelLibraryImageContentThumbnail* thumbnail = mThumbnails[size_t(index)];
    if (thumbnail->IsCategory()) {
        Navigate(thumbnail->mId);
        return;
    }
    if (mMode == kModePicker && mChooseCallback != nullptr)
        mChooseCallback(mCallbackUserData, thumbnail->mId);
}

void cPanelLibraryImageContent::AddPicture(const cWString& name, const cRGBABlock* picture) {
    if (mLibrary == nullptr || picture == nullptr)
        return;
    if (mLibrary->AddImage(name, picture, mCurrentCategory, nullptr) == 0)
        mRebuild = true;
}

// The numbers are the ids of ShowAreaMenu; the new-folder button also comes here with 30. New
// items go into the current folder, and the grid is rebuilt only if the library reports 0.
void cPanelLibraryImageContent::RunAreaCommand(int32_t command) {
    if (mMode != kModeFull || mLibrary == nullptr)
        return;
    switch (command) {
    case 20: {
        cWString path;
        if (!gLcHooks->ChooseFile(mLibrary->GetLastFolder().GetText(), path))
            return;
        const cFilePath file(path);
        if (mLibrary->AddImageFromFile(file.GetFileName(), file, mCurrentCategory, nullptr) == 0)
            mRebuild = true;
        return;
    }
    case 21: {
        cMultiProject* clip = GetCurrentProject();
        const cLayer* layer = clip != nullptr ? GetCurrentLayer(clip) : nullptr;
        if (layer == nullptr)
            return;
        cWString name = layer->mName;
        name += u":";
        // The frame is counted from the clip's start frame: frame 4 of a clip starting at 10 on
        // layer "Ink" gives "Ink: 14".
        name += cWString::Format(u" %d", clip->mCurrentFrame + clip->GetStartFrame());
        AddPicture(name, GetCurrentImage());
        return;
    }
    case 22: {
        cMultiProject* clip = GetCurrentProject();
        if (clip == nullptr)
            return;
        cWString name = LcText(kLcTextDisplayName);
        name += cWString::Format(u" %d", clip->mCurrentFrame);
        AddPicture(name, clip->GetDisplayBuffer());
        return;
    }
    case 23: {
        cCustomBrushImage* brush = GetContextCustomBrush();
        if (brush == nullptr)
            return;
        cWString name = LcText(kLcTextBrushName);
        name += cWString::Format(u" %d", brush->CurrentFrame());
        AddPicture(name, GetCustomBrushFrame(brush, -1));
        return;
    }
    case 30: {
        cWString name;
        // The library is asked only after the name has been confirmed, so a cancelled prompt adds
        // nothing.
        if (gLcHooks->AskName(LcText(kLcPromptFolder), name) &&
            mLibrary->AddCategory(mCurrentCategory, name, nullptr) == 0)
            mRebuild = true;
        return;
    }
    case 50:
        Paste(mCurrentCategory);
        return;
    default:
        return;
    }
}

// Puts the clipboard's entries into the target folder, as copies or as a move. Both callers have
// checked mLibrary, which is used here without a test.
void cPanelLibraryImageContent::Paste(const cGUID& target) {
    const bool move = GetLibraryClipboardMove() == 1;
    for (const cLibraryClipboardEntry& entry : TakeLibraryClipboard()) {
        // The document an entry came from may have been closed since the copy, so its library is
        // looked up among the open ones before it is used.
        if (!IsOpenLibrary(entry.library))
            continue;
        // Stays 0 when the source no longer has the id; that entry is passed over without a
        // message. A failure is reported for its own entry and the loop goes on.
        int32_t result = 0;
        if (entry.library->GetRoot()->Find(entry.id) != nullptr)
            result = mLibrary->PasteCategory(entry.library, entry.id, target, move);
        else if (entry.library->FindEntry(entry.id) != nullptr)
            result = mLibrary->PasteEntry(entry.library, entry.id, target, move);
        if (result == int32_t(0x72656663)) // 'refc'
            gLcHooks->ShowMessage(LcText(kLcTextPasteInUse));
        else if (result != 0)
            gLcHooks->ShowMessage(LcText(kLcTextPasteFailed));
    }
    mRebuild = true;
}

// The numbers are the ids of ShowThumbnailMenu. Copy and cut take the whole selection, while the
// other commands act on the thumbnail at index.
void cPanelLibraryImageContent::RunThumbnailCommand(int32_t index, int32_t command) {
    if (mMode != kModeFull || mLibrary == nullptr || index < 0 || size_t(index) >= mThumbnails.size())
        return;
    cPanelLibraryImageContentThumbnail* thumbnail = mThumbnails[size_t(index)];
    const cGUID id = thumbnail->mId;
    const bool category = thumbnail->IsCategory();
    cLibraryImageObject* entry = category ? nullptr : mLibrary->FindEntry(id);
    switch (command) {
    case 20: {
        if (thumbnail->mParentEntry)
            return;
        if (category) {
            // Not null here: IsCategory has just found this id in the tree, and the parent entry
            // has been turned away.
            cLibraryCategory* folder = mLibrary->GetRoot()->Find(id);
            cWString name = folder->mName;
            if (gLcHooks->AskName(LcText(kLcPromptFolder), name)) {
                folder->SetName(name);
                mRebuild = true;
            }
        } else if (entry != nullptr) {
            cWString name = entry->GetName();
            if (gLcHooks->AskName(LcText(kLcPromptImage), name)) {
                entry->SetName(name);
                mRebuild = true;
            }
        }
        return;
    }
    case 30:
        if (thumbnail->mParentEntry)
            return;
        if (category) {
            // A folder without a parent is the root, which is never removed.
            if (cLibraryCategory* folder = mLibrary->GetRoot()->Find(id);
                folder != nullptr && folder->mParent != nullptr)
                folder->Remove(mLibrary);
        } else if (mLibrary->RemoveEntry(id) != 0) {
            gLcHooks->ShowMessage(LcText(kLcTextRemoveRefused));
        }
        mRebuild = true;
        return;
    case 50:
    case 60:
        // Cutting removes nothing yet. It sets the move flag, and the entries leave their old
        // place when they are pasted.
        ReplaceLibraryClipboard(mLibrary, GetSelection());
        SetLibraryClipboardMove(command == 60 ? 1 : 0);
        return;
    case 70:
        // Pasting works on a folder or on the parent entry, into the folder with that id; on an
        // image it does nothing.
        if (category && !thumbnail->mParentEntry)
            Paste(id);
        else if (thumbnail->mParentEntry)
            Paste(id);
        return;
    case 100:
    case 101: {
        int32_t width = 0;
        int32_t height = 0;
        if (entry == nullptr || entry->GetSize(&width, &height) != 0 || width <= 0 || height <= 0)
            return;
        auto* picture = new cRGBABlock(width, height);
        if (!picture->HasPixels() || entry->GetImage(picture) != 0) {
            delete picture;
            return;
        }
        // The new project only reads the picture, so it is deleted here. The brush keeps it when
        // the call succeeds, so it is deleted only on failure.
        if (command == 100) {
            MakeProjectFromImage(*picture);
            delete picture;
        } else if (!SetCustomBrushFromImage(picture, 0, 0)) {
            delete picture;
        }
        return;
    }
    default:
        return;
    }
}

void cPanelLibraryImageContent::AddDroppedFiles(const std::vector<cWString>& names) {
    if (mLibrary == nullptr)
        return;
    for (cWString name : names) {
        // A name that starts with a quotation mark loses all its quotation marks; other names stay
        // as they are. A file that can't be added is passed over and the rest still follow.
        if (name.Length() > 0 && name[0] == u'"') {
            std::u16string kept;
            for (int32_t i = 0; i < name.Length(); ++i)
                if (name[i] != u'"')
                    kept.push_back(name[i]);
            name = cWString(kept.c_str());
        }
        const cFilePath file(name);
        if (mLibrary->AddImageFromFile(file.GetFileName(), file, mCurrentCategory, nullptr) == 0)
            mRebuild = true;
    }
}

void cPanelLibraryImageContent::ShowZoomMenu() {
    std::vector<int32_t> ids;
    std::vector<cWString> labels;
    std::vector<uint32_t> flags;
    // The mark compares whole percentages, so a ratio of 0.3 read from the settings marks no row.
    const int32_t current = int32_t(std::lround(mRatio * 100.0));
    for (const int32_t percent : {50, 75, 100, 125, 150, 175, 200}) {
        ids.push_back(percent);
        cWString label = cWString::Format(u"%d", percent);
        label += LcText(kLcTextPercent);
        labels.push_back(label);
        flags.push_back(percent == current ? kMenuItemMarked : 0u);
    }
    const int32_t chosen = gLcHooks->PopupMenu(ids, labels, flags);
    if (chosen > 0)
        SetZoom(chosen);
}

// Lists the subfolders of the folder at this level of the path and marks the one the path goes
// through. At the last level nothing is marked, and without subfolders no menu opens.
void cPanelLibraryImageContent::ShowPathMenu(int32_t level) {
    const std::vector<cGUID> path = CurrentPath();
    if (mLibrary == nullptr || level < 0 || size_t(level) >= path.size())
        return;
    const cLibraryCategory* folder = mLibrary->GetRoot()->Find(path[size_t(level)]);
    if (folder == nullptr || folder->mChildren.empty())
        return;
    std::vector<int32_t> ids;
    std::vector<cWString> labels;
    std::vector<uint32_t> flags;
    for (size_t i = 0; i < folder->mChildren.size(); ++i) {
        ids.push_back(int32_t(i));
        labels.push_back(folder->mChildren[i]->mName);
        const bool onPath = size_t(level) + 1 < path.size() && path[size_t(level) + 1] == folder->mChildren[i]->mId;
        flags.push_back(onPath ? kMenuItemMarked : 0u);
    }
    const int32_t chosen = gLcHooks->PopupMenu(ids, labels, flags);
    // The ids are indexes into the children, so 0 is a valid choice here.
    if (chosen >= 0 && size_t(chosen) < folder->mChildren.size())
        Navigate(folder->mChildren[size_t(chosen)]->mId);
}

// The add field gets the four ways to add a picture; a right click in the area gets a new folder
// and paste as well. The lists are extended together so that they stay in step.
void cPanelLibraryImageContent::ShowAreaMenu(bool addField) {
    if (mMode != kModeFull)
        return;
    std::vector<int32_t> ids = {20, 21, 22, 23};
    std::vector<cWString> labels = {LcText(addField ? kLcTextAddFromFile : kLcTextImageFromFile),
                                    LcText(kLcTextLayerImage), LcText(kLcTextDisplay), LcText(kLcTextCustomBrush)};
    std::vector<uint32_t> flags = {0u, 0u, 0u, GetContextCustomBrush() == nullptr ? kMenuItemDisabled : 0u};
    if (!addField) {
        ids.insert(ids.end(), {-1, 30, -1, 50});
        labels.insert(labels.end(), {cWString(), LcText(kLcTextFolder), cWString(), LcText(kLcTextPaste)});
        flags.insert(flags.end(), {0u, 0u, 0u, IsLibraryClipboardEmpty() ? kMenuItemDisabled : 0u});
    }
    const int32_t chosen = gLcHooks->PopupMenu(ids, labels, flags);
    if (chosen >= 0)
        RunAreaCommand(chosen);
}

void cPanelLibraryImageContent::ShowThumbnailMenu(int32_t index) {
    if (mMode != kModeFull || index < 0 || size_t(index) >= mThumbnails.size())
        return;
    // A right click on a selected thumbnail keeps the selection, so copy and cut can take all of
    // it. On an unselected one it first acts as a plain click.
    if (!mThumbnails[size_t(index)]->mSelected)
        ClickThumbnail(index, 0);
    const bool image = !mThumbnails[size_t(index)]->IsCategory();
    const uint32_t imageOnly = image ? 0u : kMenuItemDisabled;
    const std::vector<int32_t> ids = {20, 30, -1, 50, 60, 70, -1, 100, 101};
    const std::vector<cWString> labels = {
        LcText(kLcTextName), LcText(kLcTextRemove),     cWString(),
        LcText(kLcTextCopy), LcText(kLcTextCut),        LcText(kLcTextPaste),
        cWString(),          LcText(kLcTextNewProject), LcText(kLcTextBrushFromImage)};
    // One flag for each id above, separators included. Paste needs a filled clipboard and a
    // folder, while the last two commands need an image.
    const std::vector<uint32_t> flags = {
        0u, 0u, 0u, 0u, 0u, IsLibraryClipboardEmpty() || image ? kMenuItemDisabled : 0u, 0u, imageOnly, imageOnly};
    const int32_t chosen = gLcHooks->PopupMenu(ids, labels, flags);
    if (chosen >= 0)
        RunThumbnailCommand(index, chosen);
}

int64_t cPanelLibraryImageContent::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kLcEventOpen:
        Rebuild();
        return 1;
    case kLcEventDeleted:
        // The thumbnails' windows go with it (each hears of its own); the items stay until the next build, since
        // the deletion may come from inside one of their events.
        if (window == mWindow) {
            // With both pointers null, Idle and PlaceThumbnails do nothing until a window is
            // attached again.
            mWindow = nullptr;
            mArea = nullptr;
        }
        return 1;
    case kLcEventPressed:
        if (pointer == nullptr)
            return 1;
        // The two fields open their menus on the press; the buttons below act on the release.
        if (pointer->gadget == kLibraryZoomField)
            ShowZoomMenu();
        else if (pointer->gadget == kLibraryAddField)
            ShowAreaMenu(true);
        return 1;
    case kLcEventReleased:
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == kLibraryNewFolderButton) {
            // The ranges rely on the order of the ids: root buttons, then path menu buttons, then
            // the scroller. A level beyond the present path is ignored.
            RunAreaCommand(30);
        } else if (pointer->gadget >= kLibraryRootButton && pointer->gadget < kLibraryPathMenuButton) {
            const std::vector<cGUID> path = CurrentPath();
            const size_t level = size_t(pointer->gadget - kLibraryRootButton);
            if (level < path.size())
                Navigate(path[level]);
        } else if (pointer->gadget >= kLibraryPathMenuButton && pointer->gadget < kLibraryScroller) {
            ShowPathMenu(pointer->gadget - kLibraryPathMenuButton);
        }
        return 1;
    case kLcEventScrollMoved:
    case kLcEventScrollReleased:
        // Scrolling may run at once here, since the scroller belongs to the main window, which
        // PlaceThumbnails doesn't delete.
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kLibraryScroller)
            ScrollTo(scroll->valueY);
        return 1;
    case kLcEventWheel:
        if (pointer != nullptr)
            ScrollTo(mScrollPosition - kLcWheelStep * pointer->value);
        return kLcTaken;
    case kLcEventDropped:
        if (const auto* record = static_cast<const cDropRecord*>(data))
            AddDroppedFiles(DroppedNames(*record));
        return kLcTaken;
    default:
        return 1;
    }
}

// Turns add up until the idle turn: from position 100, two turns of value -1 lead to 112 and then
// 124. The upper limit is applied when the scroll is carried out.
void cPanelLibraryImageContent::QueueWheel(const cAIPointerEvent* pointer) {
    // The windows under the pointer go with the scroll: it happens on the next idle turn, outside their events.
    if (pointer != nullptr)
        mPendingScroll =
            std::max(0, (mPendingScroll >= 0 ? mPendingScroll : mScrollPosition) - kLcWheelStep * pointer->value);
}

int64_t cPanelLibraryImageContent::HandleAreaEvent(cAIRequester* area, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kLcEventDeleted:
        if (area == mArea)
            mArea = nullptr;
        return 1;
    case kLcEventInnerPress:
        if (pointer == nullptr)
            return 0;
        // The right button opens the menu and starts no band, and the selection stays.
        if ((pointer->buttons & 2) != 0) {
            ShowAreaMenu(false);
            return 0;
        }
        ClickEmptyArea(pointer->modifiers);
        mBandActive = true;
        // The band starts as a single point, in units like the grid; DragBand moves its other end.
        mBandStartX = mBandEndX = UiUnscale(int32_t(pointer->x));
        mBandStartY = mBandEndY = UiUnscale(int32_t(pointer->y));
        return 1;
    case kLcEventInnerHeld:
        if (mBandActive && pointer != nullptr)
            DragBand(UiUnscale(int32_t(pointer->x)), UiUnscale(int32_t(pointer->y)));
        return 1;
    case kLcEventInnerReleased:
        if (mBandActive) {
            mBandActive = false;
            // Wipes the last band drawn; the selection it made stays.
            if (mArea != nullptr)
                mArea->Redraw();
        }
        return 1;
    case kLcEventWheel:
        QueueWheel(pointer);
        return kLcTaken;
    case kLcEventDropped:
        // Drops on the area or on a thumbnail are handled in one place, as drops on the main
        // window.
        return HandleEvent(mWindow, code, data);
    default:
        return 1;
    }
}

int64_t cPanelLibraryImageContent::HandleThumbnailEvent(cPanelLibraryImageContentThumbnail* thumbnail, uint32_t code,
                                                        void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // A thumbnail that is no longer in the grid is ignored.
    const int32_t index = IndexOf(thumbnail);
    if (index < 0)
        return 1;
    switch (code) {
    case kLcEventPressed:
        if (pointer == nullptr ||
            (pointer->gadget != kLibraryThumbnailPicture && pointer->gadget != kLibraryThumbnailLabel))
            return 1;
        if ((pointer->buttons & 2) != 0) {
            ShowThumbnailMenu(index);
        } else if (pointer->doubleClick) {
            // Opening a folder only asks for a rebuild, so this thumbnail still exists when its
            // event returns.
            OpenThumbnail(index);
        } else {
            ClickThumbnail(index, pointer->modifiers);
        }
        return 1;
    case kLcEventWheel:
        QueueWheel(pointer);
        return kLcTaken;
    case kLcEventDropped:
        return HandleEvent(mWindow, code, data);
    default:
        return 1;
    }
}
