#pragma once
// The colour panel's mode 2: mixers, small canvases on which the user smears paint of the A pen colour with a wet
// brush and from which colours are picked back into the edited pen. The user keeps any number of named mixers: DEEP
// images in the configuration set's "mixers" folder, read at start-up and written back at shut-down when changed. A
// context menu on the canvas picks, clears, creates, duplicates, renames, deletes, imports and exports mixers and
// restores the installed ones; the lock button turns the canvas into a pure colour picker. One object for the whole
// run. User-interface thread only.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "panels/colour/color_sub_panel.h"

class cAIMenu;

// Gadget ids of the sub-panel's content area.
inline constexpr int32_t kMixerCanvas = 300;
inline constexpr int32_t kMixerInfoLine = 301;
inline constexpr int32_t kMixerLockButton = 302;

// The size of a new mixer, and the least size a mixer grows to.
inline constexpr int32_t kMixerNewWidth = 170;
inline constexpr int32_t kMixerNewHeight = 97;
inline constexpr int32_t kMixerGrowWidth = 190;

// Item ids of the canvas's context menu.
inline constexpr int32_t kMixerMenuPick = 900;
inline constexpr int32_t kMixerMenuClear = 901;
inline constexpr int32_t kMixerMenuNewBlank = 1000;
inline constexpr int32_t kMixerMenuNewFromPicture = 1001;
inline constexpr int32_t kMixerMenuDuplicate = 1100;
inline constexpr int32_t kMixerMenuRename = 1101;
inline constexpr int32_t kMixerMenuDelete = 1102;
inline constexpr int32_t kMixerMenuImport = 2000;
inline constexpr int32_t kMixerMenuExport = 2001;
inline constexpr int32_t kMixerMenuRestore = 2002;
inline constexpr int32_t kMixerMenuFirstMixer = 10000;

// Why a mixer file was not taken.
inline constexpr int32_t kMixerFileMissing = FourCC("miss");
inline constexpr int32_t kMixerFileNotImage = FourCC("type");
inline constexpr int32_t kMixerFileUnreadable = FourCC("read");

// One mixer: its name (also its file name in the "mixers" folder without the extension, "/" separating sub-folders),
// its paint (premultiplied) and whether it must be written at shut-down.
class cColorMixer {
public:
    // A new mixer of 170 x 97 transparent pixels.
    cColorMixer();
    ~cColorMixer();
    cColorMixer(const cColorMixer&) = delete;
    cColorMixer& operator=(const cColorMixer&) = delete;

    // Grows the image to hold width x height: a narrower or lower image is replaced by a cleared one of
    // max(width, old width, 190) x max(height, old height, 97) with the old pixels in its top-left corner. Never
    // shrinks.
    void EnsureSize(int32_t width, int32_t height);

    cWString mName;
    cRGBABlock* mImage = nullptr;
    bool mModified = false;
};

// The name of a mixer read from a file: the file's text with the folder's text removed (backslashes as "/", no
// leading "/"), or the file's name alone when the folder is not part of it; an extension within the last five
// characters is cut.
cWString MixerNameFromPath(const cWString& file, const cWString& folder);
// The configuration set's "mixers" folder.
cFilePath GetMixersFolder();
// The file of a mixer name: the name in the "mixers" folder with the extension ".dip" (replacing the text after a
// last dot). False for a name that would leave the folder (an empty, "." or ".." component, or a control character).
bool GetMixerFilePath(const cWString& name, cFilePath* path);

namespace nColorMixer {

// The dialogs the sub-panel asks. The defaults are the toolkit's menu, text and question requesters; there is no
// file chooser in the program yet, so the default chooser answers as cancelled. Tests install a recorder.
class cMixerHooks {
public:
    virtual ~cMixerHooks() = default;
    // The chosen item id, or -1.
    virtual int32_t PopupMenu(cAIMenu* menu);
    // True on OK, the name then holding the answer.
    virtual bool RequestName(const cWString& prompt, cWString& name);
    virtual bool AskYesNo(const cWString& message);
    // A file to open (save false) or to write (save true), starting in path; true on OK with path set.
    virtual bool ChooseFile(const cWString& title, bool save, cWString& path) {
        (void)title;
        (void)save;
        (void)path;
        return false;
    }
};
cMixerHooks& Hooks();
// Null restores the defaults.
void InstallHooks(cMixerHooks* hooks);

} // namespace nColorMixer

class cColorPanelMixer : public cColorSubPanel {
public:
    cColorPanelMixer() = default;
    ~cColorPanelMixer() override;

    // Frees the brush, then removes every gadget of the area.
    void Clear() override;
    void Build(cAIRequester* area) override;
    int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data) override;
    void ShowInfo(const cWString& text) override;
    void LoadSettings() override;
    void SaveSettings() override;

    // Frees every mixer, reads the "mixers" folder again and shows the first mixer when none is current.
    void ReloadMixers();
    // Grows the current mixer to the canvas, shows its top-left part and redraws the canvas.
    void RefreshCanvas();
    // Every recognised ".dip" file of the "mixers" folder and its sub-folders becomes a mixer; an empty folder gives
    // one new empty mixer.
    void LoadAllMixers();
    // Appends the file as a new current mixer: 0, or why it was not taken (nothing is added then).
    int32_t AddMixerFromFile(const cFilePath& path);
    // Writes the mixer's full image to its file in the "mixers" folder (folders made as needed): 0, or why not.
    int32_t WriteMixer(const cColorMixer* mixer);
    // Replaces the configuration set's mixers by the installed ones.
    void ResetMixers();
    // Runs a context-menu item; (x, y) is where the menu was asked for, in canvas pixels.
    void RunMenuItem(int32_t id, int32_t x, int32_t y);

    int32_t GetMixerCount() const { return mMixers.Count(); }
    cColorMixer* GetMixer(int32_t index) const;
    cColorMixer* GetCurrentMixer() const { return mCurrent; }
    int32_t GetCurrentIndex() const;
    void SetCurrentMixer(cColorMixer* mixer) { mCurrent = mixer; }
    bool IsLocked() const { return mLocked; }
    cRGBABlock* GetDisplayImage() const { return mDisplay; }
    // Frees every mixer; none is current.
    void FreeAllMixers();

private:
    cColorMixer* AppendNewMixer();
    void RemoveMixer(cColorMixer* mixer);
    void BuildContextMenu(cAIMenu& menu) const;
    void PaintSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool start, int32_t strokeKind);
    void PickShown(int32_t x, int32_t y);
    void PickFromMixer(int32_t x, int32_t y);
    void TakePickedColor(cRGBAPixel color);
    void CanvasPressed(const struct cAIPointerEvent& pointer);
    void CanvasDragged(const struct cAIPointerEvent& pointer);
    void CanvasReleased(const struct cAIPointerEvent& pointer);
    // A new current mixer, marked, of at least the current mixer's size and the image's, holding the image in its
    // top-left corner.
    void AddMixerHoldingImage(const cRGBABlock* image, const cWString& name);
    void SortMixersByName();

    cColorMixer* mCurrent = nullptr;
    cPointerArray mMixers;
    cRGBABlock* mDisplay = nullptr; // owned by the canvas gadget
    bool mLocked = false;
    // The start path of the image file chooser; kept from the settings load to the settings save.
    bool mHasBrowserPath = false;
    cWString mBrowserPath;
    cGUID mLastLibraryImage;
    cWString mLastImagePath;
    uint32_t mLastImageAlphaMode = 0;
    // The stroke in progress.
    bool mPicking = false;
    double mLastX = 0;
    double mLastY = 0;
};

cColorPanelMixer& GetColorPanelMixer();
