#pragma once
// The screen the benchmarks that follow a picture to the window show it on: the program's main window on a display
// back end that keeps a framebuffer and hands presented rectangles on without work of its own, as the X11 one does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_headless.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace nBenchScreen {

// A display back end over a headless display whose Present does nothing: where the screen takes the framebuffer's
// bytes as they are, the X11 back end's framebuffer is its output image, and a present hands the rectangle to the
// server (which copies it in its own process), so the program's work ends in the framebuffer. Everything else is the
// headless display's.
class cFramebufferDisplay : public nPlatform::cDisplayBackend {
public:
    const char* GetName() const override { return "framebuffer"; }
    std::vector<nPlatform::cMonitorInfo> GetMonitors() override { return mInner.GetMonitors(); }
    int32_t GetDepth() override { return mInner.GetDepth(); }
    int32_t GetReservedColorCount() override { return mInner.GetReservedColorCount(); }
    bool OpenWindow(const nPlatform::cWindowOptions& options) override { return mInner.OpenWindow(options); }
    void CloseWindow() override { mInner.CloseWindow(); }
    bool IsWindowOpen() const override { return mInner.IsWindowOpen(); }
    void Show() override { mInner.Show(); }
    void SetTitle(const std::string& title) override { mInner.SetTitle(title); }
    void SetResizable(bool resizable) override { mInner.SetResizable(resizable); }
    nPlatform::cWindowGeometry GetGeometry() override { return mInner.GetGeometry(); }
    void SetClientRect(const nPlatform::cDisplayRect& client) override { mInner.SetClientRect(client); }
    int32_t GetWindowState() override { return mInner.GetWindowState(); }
    void SetWindowState(int32_t state) override { mInner.SetWindowState(state); }
    nPlatform::cDisplayRect GetRestoredRect() override { return mInner.GetRestoredRect(); }
    bool HasFocus() override { return mInner.HasFocus(); }
    nPlatform::cFrameBuffer GetFrameBuffer() override { return mInner.GetFrameBuffer(); }
    bool ResizeFrameBuffer(int32_t width, int32_t height) override { return mInner.ResizeFrameBuffer(width, height); }
    void Present(const nPlatform::cDisplayRect&) override {}
    void Flush() override {}
    bool SetPalette(int32_t first, const std::vector<nPlatform::cPaletteColor>& colors) override {
        return mInner.SetPalette(first, colors);
    }
    bool NextEvent(nPlatform::cPlatformEvent& event) override { return mInner.NextEvent(event); }
    uint32_t Wait(int32_t timeoutMilliseconds, const std::vector<int>& extraDescriptors,
                  std::vector<int>* readyDescriptors) override {
        return mInner.Wait(timeoutMilliseconds, extraDescriptors, readyDescriptors);
    }
    void Wake() override { mInner.Wake(); }
    uint32_t GetModifierState() override { return mInner.GetModifierState(); }
    bool IsKeyDown(uint32_t keySym) override { return mInner.IsKeyDown(keySym); }
    void SetTextInput(bool active, const nPlatform::cDisplayRect& field, int32_t caretX, int32_t caretY) override {
        mInner.SetTextInput(active, field, caretX, caretY);
    }
    void FinishComposition() override { mInner.FinishComposition(); }
    bool GetPointerPosition(int32_t& x, int32_t& y) override { return mInner.GetPointerPosition(x, y); }
    void WarpPointer(int32_t x, int32_t y) override { mInner.WarpPointer(x, y); }
    void SetCursorShape(int32_t shape) override { mInner.SetCursorShape(shape); }
    bool SetCursorImage(const nPlatform::cCursorImage& image) override { return mInner.SetCursorImage(image); }
    void Beep(int32_t kind) override { mInner.Beep(kind); }
    bool SetClipboard(const std::vector<nPlatform::cClipboardItem>& items) override {
        return mInner.SetClipboard(items);
    }
    std::vector<std::string> GetClipboardTypes() override { return mInner.GetClipboardTypes(); }
    bool GetClipboard(const std::string& type, std::vector<uint8_t>& data) override {
        return mInner.GetClipboard(type, data);
    }
    bool OpenAddress(const std::string& address) override { return mInner.OpenAddress(address); }
    int64_t NowMilliseconds() override { return mInner.NowMilliseconds(); }

private:
    nPlatform::cHeadlessDisplay mInner;
};

inline constexpr int32_t kScreenWidth = 1920;
inline constexpr int32_t kScreenHeight = 1080;
// Where the canvas lies in the window (below the menus and toolbars, right of a panel column).
inline constexpr int32_t kCanvasLeft = 160;
inline constexpr int32_t kCanvasTop = 90;
inline constexpr uint32_t kCanvasBackground = 0xFF404040;

// The main window on the framebuffer display, made once for the process; null when it cannot be made.
inline cDisplayRecord* ScreenRecord() {
    static cDisplayRecord* record = [] {
        // The program has one main window: every benchmark that draws in a window takes it from here.
        SetDisplayBackend(std::make_unique<cFramebufferDisplay>());
        cDisplayRecord* made = CreateMainWindow();
        nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
        if (made == nullptr || backend == nullptr || !backend->ResizeFrameBuffer(kScreenWidth, kScreenHeight) ||
            DisplayResized(made) != 1) {
            return static_cast<cDisplayRecord*>(nullptr);
        }
        return made;
    }();
    return record;
}

} // namespace nBenchScreen
