#pragma once
// The headless display back end: the window and its framebuffer live in memory, input is scripted, the monitors
// are virtual, the clipboard is a list in memory and the clock can be set by hand. It records what the program asked
// of the desktop (beeps, opened addresses, cursors, pointer warps, presented rectangles) for tests to read.
//
// The window behaves like a window under a simple window manager without a frame: `SetClientRect` and
// `SetWindowState` take effect at once and queue the configure and state events a real one would send; `Show`
// queues an expose of the whole client area and, when the window does not have the focus, a focus-in.
//
// Threads: `Push...`, `SetFocus`, `SetModifierState`, `SetComposition`, `PendingEventCount` and the clock may be
// called from any thread (`Wait` wakes for a pushed event); everything else, the records included, belongs to the
// user-interface thread like the back end itself.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display.h"

namespace nPlatform {

struct cHeadlessOptions {
    // The virtual monitors; empty: one primary 1920 x 1080 monitor at 0,0 whose work area leaves out a 40-pixel
    // panel at the bottom.
    std::vector<cMonitorInfo> monitors;
    int32_t depth = 24;          // 24, 16 or 8
    int32_t reservedColors = 20; // palette entries kept by the system on an 8-bit screen
};

// One cursor change: the shape, and for kCursorImage the picture's size and hot spot.
struct cHeadlessCursor {
    int32_t shape = kCursorArrow;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
};

struct cHeadlessPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const cHeadlessPoint&) const = default;
};

// The input-method attachment last asked for with `SetTextInput`.
struct cHeadlessTextInput {
    bool active = false;
    cDisplayRect field;
    int32_t caretX = 0;
    int32_t caretY = 0;
};

class cHeadlessDisplay final : public cDisplayBackend {
public:
    explicit cHeadlessDisplay(const cHeadlessOptions& options = {});
    ~cHeadlessDisplay() override;

    // --- cDisplayBackend ---
    const char* GetName() const override { return "headless"; }
    std::vector<cMonitorInfo> GetMonitors() override;
    int32_t GetDepth() override;
    int32_t GetReservedColorCount() override;
    bool OpenWindow(const cWindowOptions& options) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override;
    void Show() override;
    void SetTitle(const std::string& title) override;
    void SetResizable(bool resizable) override;
    cWindowGeometry GetGeometry() override;
    void SetClientRect(const cDisplayRect& client) override;
    int32_t GetWindowState() override;
    void SetWindowState(int32_t state) override;
    cDisplayRect GetRestoredRect() override;
    bool HasFocus() override;
    cFrameBuffer GetFrameBuffer() override;
    bool ResizeFrameBuffer(int32_t width, int32_t height) override;
    void Present(const cDisplayRect& rect) override;
    void Flush() override {}
    bool SetPalette(int32_t first, const std::vector<cPaletteColor>& colors) override;
    bool NextEvent(cPlatformEvent& event) override;
    uint32_t Wait(int32_t timeoutMilliseconds, const std::vector<int>& extraDescriptors = {},
                  std::vector<int>* readyDescriptors = nullptr) override;
    void Wake() override;
    uint32_t GetModifierState() override;
    bool IsKeyDown(uint32_t keySym) override;
    void SetTextInput(bool active, const cDisplayRect& field, int32_t caretX, int32_t caretY) override;
    void FinishComposition() override;
    bool GetPointerPosition(int32_t& x, int32_t& y) override;
    void WarpPointer(int32_t x, int32_t y) override;
    void SetCursorShape(int32_t shape) override;
    bool SetCursorImage(const cCursorImage& image) override;
    void Beep(int32_t kind) override;
    bool SetClipboard(const std::vector<cClipboardItem>& items) override;
    std::vector<std::string> GetClipboardTypes() override;
    bool GetClipboard(const std::string& type, std::vector<uint8_t>& data) override;
    bool OpenAddress(const std::string& address) override;
    int64_t NowMilliseconds() override;
    // The number of tablet tools set with `SetTabletCount` while the window is open, else 0.
    int32_t StartTabletInput() override;

    // --- scripted input ---
    // How many tablet tools the desktop has (0 until set); their events are pushed with `PushEvent`, `tablet`
    // filled in.
    void SetTabletCount(int32_t count);
    // Queues an event as the window system would deliver it; a time of 0 becomes the clock's time now.
    void PushEvent(const cPlatformEvent& event);
    // Key down (with the text it types) or up; the key is held (`IsKeyDown`) from its down to its up.
    void PushKey(uint32_t keySym, bool down, const std::string& text = {}, uint32_t modifiers = 0, bool repeat = false);
    // Button down or up at a client point; moves the pointer there and keeps the held-button bits of
    // `GetModifierState` in step.
    void PushButton(int32_t button, bool down, int32_t x, int32_t y, uint32_t modifiers = 0);
    void PushMotion(int32_t x, int32_t y, uint32_t modifiers = 0);
    void PushWheel(int32_t wheel, int32_t x, int32_t y, uint32_t modifiers = 0);
    void PushDrop(const std::vector<std::string>& files, int32_t x, int32_t y);
    void PushText(const std::string& text);
    void PushCloseRequest();
    // Gives or takes the keyboard focus, with the focus event.
    void SetFocus(bool focus);
    // The keyboard modifiers held now (the button bits follow `PushButton`).
    void SetModifierState(uint32_t modifiers);
    // Replaces the monitors and/or depth and queues a display-change event.
    void ChangeDisplay(const std::vector<cMonitorInfo>& monitors, int32_t depth);
    // Text of an open input-method composition; `FinishComposition` sends it as a text event.
    void SetComposition(const std::string& text);
    // Makes every following `ResizeFrameBuffer` fail (as when memory runs out), or succeed again.
    void FailFrameBufferResizes(bool fail);
    size_t PendingEventCount();

    // --- the clock ---
    // From now on the clock stands at `now` and moves only with `AdvanceClock`, and a `Wait` with a positive
    // time-out that finds nothing moves it on by the time-out and returns at once.
    void UseManualClock(int64_t now);
    void AdvanceClock(int64_t milliseconds);

    // --- records ---
    // What the screen shows at a client point after the last `Present` of it, as the screen's own pixel value:
    // 0xRRGGBB at depth 24, the 5-6-5 value at depth 16, the palette index at depth 8. 0 outside the window.
    uint32_t GetScreenValue(int32_t x, int32_t y);
    // The same as a colour (the palette entry's colour at depth 8).
    cPaletteColor GetScreenColor(int32_t x, int32_t y);
    const std::string& GetTitle() const { return mTitle; }
    bool IsResizable() const { return mResizable; }
    bool IsShown() const { return mShown; }
    const std::vector<int32_t>& GetBeeps() const { return mBeeps; }
    const std::vector<std::string>& GetOpenedAddresses() const { return mOpenedAddresses; }
    const std::vector<cHeadlessCursor>& GetCursorChanges() const { return mCursorChanges; }
    const std::vector<cHeadlessPoint>& GetWarps() const { return mWarps; }
    const std::vector<cDisplayRect>& GetPresentedRects() const { return mPresentedRects; }
    const cHeadlessTextInput& GetTextInput() const { return mTextInput; }
    const std::vector<cPaletteColor>& GetPalette() const { return mPalette; }
    void ClearRecords();

private:
    void QueueLocked(cPlatformEvent event);
    void QueueWindowChange(const cDisplayRect& client, int32_t state);
    cDisplayRect MonitorAreaForWindow(bool workArea);

    mutable std::mutex mMutex; // guards the event queue, the input state, the monitors and the clock
    std::deque<cPlatformEvent> mEvents;
    int mWakeDescriptor = -1; // eventfd: written by Wake and by every pushed event
    std::atomic<bool> mWakeRequested{false};

    std::vector<cMonitorInfo> mMonitors;
    int32_t mDepth = 24;
    int32_t mReservedColors = 20;
    bool mManualClock = false;
    int64_t mClockNow = 0;

    bool mWindowOpen = false;
    bool mShown = false;
    bool mResizable = false;
    bool mFocus = false;
    std::string mTitle;
    cDisplayRect mClient;
    cDisplayRect mRestored;
    int32_t mState = kWindowNormal;

    // A zero-filled block from the allocator (a large one comes as fresh pages that no pass has to clear).
    struct cFreeBlock {
        void operator()(void* block) const;
    };
    std::unique_ptr<uint8_t, cFreeBlock> mPixels; // the framebuffer
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::unique_ptr<uint32_t, cFreeBlock> mScreen; // screen values after Present, mWidth x mHeight
    bool mFailResizes = false;
    int32_t mTabletCount = 0;
    std::vector<cPaletteColor> mPalette;

    uint32_t mModifiers = 0;
    std::vector<uint32_t> mKeysDown;
    int32_t mPointerX = 0;
    int32_t mPointerY = 0;
    bool mPointerKnown = false;
    cHeadlessTextInput mTextInput;
    std::string mComposition;

    std::vector<cClipboardItem> mClipboard;

    std::vector<int32_t> mBeeps;
    std::vector<std::string> mOpenedAddresses;
    std::vector<cHeadlessCursor> mCursorChanges;
    std::vector<cHeadlessPoint> mWarps;
    std::vector<cDisplayRect> mPresentedRects;
};

} // namespace nPlatform
