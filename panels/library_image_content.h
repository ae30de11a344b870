#pragma once
// The browser of a document's library of images: a path bar from the root to the folder shown, a row with the
// new-folder button, the add field and the zoom field, and a scrolled grid of thumbnails of the folder (a parent entry
// that leads up, the sub-folders, then the filed images). In its full mode it adds, names, removes, copies, cuts and
// pastes items and makes a project or the custom brush from an image; in its picker mode it only browses, and a double
// click on an image reports it to the owner. The library panel shows it in a window of its own, the image source
// chooser inside its dialog. Changes rebuild the view on the next idle turn. User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/guid.h"

class cAIRequester;
struct cAIPointerEvent;
class cLibraryImages;
class cRGBABlock;
class cStoryboard;
class cWString;

// Gadgets of the browser's window.
inline constexpr int32_t kLibraryRootButton = 10000;     // + k: the k-th folder of the path (0 the root)
inline constexpr int32_t kLibraryPathMenuButton = 20000; // + k: the menu of the k-th folder's sub-folders
inline constexpr int32_t kLibraryScroller = 30000;
inline constexpr int32_t kLibraryNewFolderButton = 30001;
inline constexpr int32_t kLibraryAddField = 30002;
inline constexpr int32_t kLibraryZoomField = 30003;
inline constexpr int32_t kLibraryThumbnailArea = 111;
// Gadgets of a thumbnail's window.
inline constexpr int32_t kLibraryThumbnailPicture = 100;
inline constexpr int32_t kLibraryThumbnailLabel = 101;

class cPanelLibraryImageContent;

// One item of the grid: a folder (the parent entry included) or an image, drawn in a small window of its own.
class cPanelLibraryImageContentThumbnail {
public:
    cPanelLibraryImageContentThumbnail(cPanelLibraryImageContent* content, const cGUID& id, bool parentEntry);
    virtual ~cPanelLibraryImageContentThumbnail();
    cPanelLibraryImageContentThumbnail(const cPanelLibraryImageContentThumbnail&) = delete;
    cPanelLibraryImageContentThumbnail& operator=(const cPanelLibraryImageContentThumbnail&) = delete;

    // Whether the item is a folder of the library (the parent entry is one).
    bool IsCategory() const;
    // Its window as the area's gadget at (x, y) units, of the browser's cell size, drawn; the old window goes first.
    void Show(int32_t gadget, int32_t x, int32_t y);
    void Hide();
    void Draw();
    static int64_t Event(cAIRequester* window, uint32_t code, void* data);

    cPanelLibraryImageContent* mContent;
    cAIRequester* mAreaWindow = nullptr;
    int32_t mAreaGadget = kLibraryThumbnailArea;
    cAIRequester* mWindow = nullptr;
    cLibraryImages* mLibrary = nullptr;
    cGUID mId;
    bool mSelected = false;
    bool mParentEntry = false;
    // The gadget of the area that holds the window while it is shown.
    int32_t mCellGadget = 0;
    // The cell's place in the whole grid, in units (before scrolling).
    int32_t mGridX = 0;
    int32_t mGridY = 0;
};

class cPanelLibraryImageContent {
public:
    // Called on a double click on an image in picker mode.
    using tChooseCallback = void (*)(void* userData, const cGUID& entryId);
    static constexpr int32_t kModeFull = 0;
    static constexpr int32_t kModePicker = 1;

    cPanelLibraryImageContent();
    virtual ~cPanelLibraryImageContent();
    cPanelLibraryImageContent(const cPanelLibraryImageContent&) = delete;
    cPanelLibraryImageContent& operator=(const cPanelLibraryImageContent&) = delete;

    // Shows the library in the window: without a current folder, the folder that files the entry (else the root)
    // becomes current; the content takes the window's events and builds at once.
    void Attach(cLibraryImages* library, const cGUID& entryId, cAIRequester* window, int32_t mode);
    void SetChooseCallback(tChooseCallback callback, void* userData);
    // Another library; rebuilt on the next idle turn.
    void SetLibrary(cLibraryImages* library);
    // The folder, zoom and scroll position in section "LibraryImage" of the document's settings.
    void ReadState(cStoryboard* document);
    void WriteState(cStoryboard* document);
    static void GetPreferredSize(int32_t* width, int32_t* height);
    static void GetMinimumSize(int32_t* width, int32_t* height);

    // Every gadget and thumbnail again.
    void Rebuild();
    void RequestRebuild() { mRebuild = true; }
    // The idle turn: the flagged rebuild while the window is open.
    void Idle();
    // Scrolls the grid, kept within its ends; the state is stored.
    void ScrollTo(int32_t position);
    // Zoom by percent (50 .. 200 in steps of 25; anything else 100).
    void SetZoom(int32_t percent);
    // Makes the folder current (the root when it is not in the library).
    void Navigate(const cGUID& category);

    // A press of button 1 on the thumbnail at the index of the grid with the modifiers (bit 0 Shift, bit 1 Control).
    void ClickThumbnail(int32_t index, int32_t modifiers);
    // A press of button 1 on the empty area: clears or extends the selection as the modifiers say.
    void ClickEmptyArea(int32_t modifiers);
    // A double click on a thumbnail: a folder becomes current, an image is reported in picker mode.
    void OpenThumbnail(int32_t index);
    // The selected items in grid order.
    std::vector<cGUID> GetSelection() const;

    // The menu commands (nothing in picker mode). The area's menu and the add field's give 20 to 23 and 30; a
    // thumbnail's menu 20 (name), 30 (remove), 50 (copy), 60 (cut), 70 (paste into it), 100 (new project) and 101
    // (custom brush); the area's paste is 50.
    void RunAreaCommand(int32_t command);
    void RunThumbnailCommand(int32_t index, int32_t command);
    // Files dropped on the browser, each added to the current folder under its file name.
    void AddDroppedFiles(const std::vector<cWString>& names);

    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
    int64_t HandleAreaEvent(cAIRequester* area, uint32_t code, void* data);
    int64_t HandleThumbnailEvent(cPanelLibraryImageContentThumbnail* thumbnail, uint32_t code, void* data);

    cLibraryImages* GetLibrary() const { return mLibrary; }
    cAIRequester* GetWindow() const { return mWindow; }
    cAIRequester* GetArea() const { return mArea; }
    const cGUID& GetCurrentCategory() const { return mCurrentCategory; }
    double GetRatio() const { return mRatio; }
    int32_t GetCellWidth() const { return mCellWidth; }
    int32_t GetCellHeight() const { return mCellHeight; }
    int32_t GetScrollPosition() const { return mScrollPosition; }
    int32_t GetGridHeight() const { return mGridHeight; }
    int32_t GetColumns() const { return mColumns; }
    int32_t GetMode() const { return mMode; }
    bool IsRebuildPending() const { return mRebuild; }
    void SetStoreState(bool on) { mStoreState = on; }
    const std::vector<cPanelLibraryImageContentThumbnail*>& GetThumbnails() const { return mThumbnails; }
    // The scratch image thumbnails decode pictures into.
    static cRGBABlock& Scratch(int32_t width, int32_t height);

private:
    void BuildThumbnails();
    void PlaceThumbnails();
    void ClearThumbnails();
    void StoreState();
    // The folders from the root down to the current one.
    std::vector<cGUID> CurrentPath() const;
    void ShowZoomMenu();
    void ShowPathMenu(int32_t level);
    void ShowAreaMenu(bool addField);
    void ShowThumbnailMenu(int32_t index);
    // The rubber band from its start to the point (area units), selecting what it touches.
    void DragBand(int32_t x, int32_t y);
    int32_t IndexOf(const cPanelLibraryImageContentThumbnail* thumbnail) const;
    void AddPicture(const cWString& name, const cRGBABlock* picture);
    void Paste(const cGUID& target);
    // A wheel turn over the thumbnails, scrolled on the next idle turn.
    void QueueWheel(const cAIPointerEvent* pointer);

    cLibraryImages* mLibrary = nullptr;
    tChooseCallback mChooseCallback = nullptr;
    void* mCallbackUserData = nullptr;
    int32_t mMode = kModeFull;
    cAIRequester* mWindow = nullptr;
    bool mRebuild = false;
    cGUID mCurrentCategory;
    double mRatio = 1.0;
    int32_t mCellWidth = 128;
    int32_t mCellHeight = 147;
    std::vector<cPanelLibraryImageContentThumbnail*> mThumbnails; // owned
    int32_t mScrollPosition = 0;
    int32_t mGridHeight = 0;
    bool mStoreState = false;
    bool mBandActive = false;
    int32_t mBandStartX = 0;
    int32_t mBandStartY = 0;
    int32_t mBandEndX = 0;
    int32_t mBandEndY = 0;
    // The thumbnail area (a child window of the browser's window) and its size in units.
    cAIRequester* mArea = nullptr;
    int32_t mAreaWidth = 0;
    int32_t mAreaHeight = 0;
    int32_t mColumns = 1;
    bool mIdleAdded = false;
    // A scroll asked for from a thumbnail's window, made on the idle turn; -1 for none.
    int32_t mPendingScroll = -1;
};

namespace nLibraryImageContent {
// The selection anchor (the last thumbnail clicked), shared by every browser; null after a click on the empty area.
cPanelLibraryImageContentThumbnail* GetAnchor();
// The questions and the file choice of the menus: the default asks the user (a name through the text requester,
// a file through the program's own file chooser, a message through the message box). Tests install answers;
// null restores the defaults.
class cLibraryContentHooks {
public:
    virtual ~cLibraryContentHooks() = default;
    // True with the answer on OK.
    virtual bool AskName(const cWString& prompt, cWString& name);
    // True with the chosen file; start is the library's last folder.
    virtual bool ChooseFile(const cWString& start, cWString& path);
    virtual void ShowMessage(const cWString& message);
    // The action menus: the chosen id, or -1.
    virtual int32_t PopupMenu(const std::vector<int32_t>& ids, const std::vector<cWString>& labels,
                              const std::vector<uint32_t>& flags);
};
cLibraryContentHooks& Hooks();
void InstallHooks(cLibraryContentHooks* hooks);
} // namespace nLibraryImageContent
