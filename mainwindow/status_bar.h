#pragma once
// The info bar: a one-line window along the bottom edge of the main window showing, from left to right, the pointer
// position, the colour under the pointer, the current tool's name, a percentage gauge, the status text, the rooms
// button and the name of the current room. Many parts of the program write to it. User-interface thread only, except
// cStatusBar::SetTimingLevel.
#include <atomic>
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
class cFilePath;

namespace nStatusBar {

// What the info bar reaches in the canvas, the preferences, the rooms and the file chooser, which live elsewhere or
// are not in the program yet. Installing null restores the defaults.
class cStatusBarHooks {
public:
    virtual ~cStatusBarHooks() = default;
    // The clip position under a main-window pixel: false when no view of a clip lies there (the default), and the
    // pointer position is then shown in main-window pixels.
    virtual bool PointerToClip(double windowX, double windowY, double* clipX, double* clipY) {
        (void)windowX;
        (void)windowY;
        (void)clipX;
        (void)clipY;
        return false;
    }
    // The colour under a main-window pixel (0xAARRGGBB, not premultiplied); by default the colour the toolkit shows
    // there.
    virtual uint32_t ColorUnderPointer(int32_t windowX, int32_t windowY);
    // The preview settings' "TimingWarning" preference (default off).
    virtual bool IsTimingWarningOn() { return false; }

    // The rooms: the current room's section name (empty before the first), a room's display name, renaming, switching
    // (keepLayout: the room only becomes current), and loading or saving the present room from or to a room file (0
    // or the failure's code). The defaults know no room and do nothing.
    virtual cWString GetCurrentRoomName() { return cWString(); }
    virtual cWString GetRoomDisplayName(const cWString& name);
    virtual void SetRoomDisplayName(const cWString& name, const cWString& displayName) {
        (void)name;
        (void)displayName;
    }
    virtual void SwitchRoom(const cWString& name, bool keepLayout) {
        (void)name;
        (void)keepLayout;
    }
    virtual int32_t ImportRoomFile(const cFilePath& path) {
        (void)path;
        return 0;
    }
    virtual int32_t ExportRoomFile(const cFilePath& path) {
        (void)path;
        return 0;
    }
    // The program's file chooser in open or save mode with a title: false when the user cancels (the default).
    virtual bool ChooseFile(bool save, const cWString& title, cFilePath& chosen) {
        (void)save;
        (void)title;
        (void)chosen;
        return false;
    }
    // Whether an existing file may be replaced: false when the user declines or the file is write-protected (the
    // default declines).
    virtual bool ConfirmOverwrite(const cFilePath& path) {
        (void)path;
        return false;
    }
};
cStatusBarHooks& Hooks();
void InstallHooks(cStatusBarHooks* hooks);

// Gadget ids of the info bar window.
inline constexpr int32_t kGadgetStatusLine = 1;
inline constexpr int32_t kGadgetTool = 3;
inline constexpr int32_t kGadgetCursor = 4;
inline constexpr int32_t kGadgetColor = 5;
inline constexpr int32_t kGadgetGauge = 6;
inline constexpr int32_t kGadgetRooms = 7;
inline constexpr int32_t kGadgetRoomName = 8;
// The window's height in interface units.
inline constexpr int32_t kInfoBarHeight = 26;
// Ids of the rooms menu's items.
inline constexpr int32_t kRoomsMenuRename = 10;
inline constexpr int32_t kRoomsMenuLoad = 20;
inline constexpr int32_t kRoomsMenuSave = 30;

} // namespace nStatusBar

class cStatusBar {
public:
    // Colour notations.
    static constexpr int32_t kColorModeRgba = 0;
    static constexpr int32_t kColorModeHsl = 1;
    static constexpr int32_t kColorModeHex = 2;

    cStatusBar();
    // Deletes the window and frees the texts.
    ~cStatusBar();
    cStatusBar(const cStatusBar&) = delete;
    cStatusBar& operator=(const cStatusBar&) = delete;

    // Makes the window along the bottom edge of the main window, lays out its gadgets and adds the idle callbacks.
    // Nothing happens when the window cannot be made.
    static void Open();

    // The status texts: nothing when both equal the stored ones; otherwise stored and, with a window, shown on one line
    // (line feeds become blanks), in red when highlight is set.
    void SetText(const cWString& main, const cWString& right, bool highlight);
    // A progress bar behind the status text; 0 removes it.
    void SetStatusProgress(double fraction);
    // "X:%d  Y:%d" of the position rounded down.
    void SetCursorPosition(double x, double y);
    // The colour (0xAARRGGBB) in the current notation.
    void SetColor(uint32_t color);
    // The current tool's name.
    void SetToolText(const cWString& text);
    // A fraction shown in the gauge as a bar and a percentage.
    void SetGauge(double fraction);
    // Playback's timing level (0 to 1); any thread. The gauge is repainted at the next idle pass.
    void SetTimingLevel(double level);

    static void OnIdle(void* object);
    static int64_t OnEvent(cAIRequester* window, uint32_t event, void* data);

    // Stand-in for the coordinates panel's pointer tracking while that panel is not in the program: at each idle pass
    // where the pointer moved, shows its position (the clip position when the canvas maps it, else main-window pixels)
    // and the colour under it; it also keeps the window along the bottom edge when the main window changed size.
    static void FollowPointer(void* object);

    cAIRequester* GetWindow() const { return mWindow; }
    int32_t GetColorMode() const { return mColorMode; }
    double GetShownGauge() const { return mShownGauge; }
    const cWString& GetCursorText() const { return mCursorText; }
    const cWString& GetColorText() const { return mColorText; }
    const cWString& GetGaugeText() const { return mGaugeText; }

    // The rooms menu and the room list, as the rooms button and the room name open them.
    void RunRoomsMenu();
    void RunRoomList();

private:
    void LayoutGadgets();
    void ShowRoomName();
    void ShowColor();
    void PlaceAtBottom();

    cAIRequester* mWindow = nullptr;
    cWString mCursorText;
    int32_t mColorMode = 0;
    uint32_t mColor = 0;
    cWString mColorText;
    cWString mGaugeText;
    cWString mMainText;
    cWString mRightText;
    double mShownGauge = 0;
    std::atomic<double> mTimingLevel{0};
    std::atomic<bool> mTimingRepaintPending{false};
    // The pointer position and main-window size last followed.
    int32_t mPointerX = -1;
    int32_t mPointerY = -1;
    int32_t mMainWidth = 0;
    int32_t mMainHeight = 0;
};

// The info bar, made on the first call (its window is not opened).
cStatusBar* GetStatusBar();
// Deletes the info bar (its window with it); the next GetStatusBar makes a new one.
void DeleteStatusBar();
// The info bar's band at the bottom of the main window in pixels (its frame height), 0 while its window is not open.
int32_t GetInfoBarBandHeight();
