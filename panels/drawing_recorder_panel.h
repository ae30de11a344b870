#pragma once
// The drawing recorder's panel: a small floating window over the current clip's recorder with the source label (a
// menu chooses the display or the current layer and switches the pointer lines), a preview of a recorded frame, a
// slider through the frames, and the record/pause, new-drawing and clear buttons. One panel for the program, made on
// the first request and kept; the actions open, close and toggle its window. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cRGBABlock;

// Gadget ids of the window.
namespace nDrawingRecorderPanel {
inline constexpr int32_t kRecordButton = 1;
inline constexpr int32_t kNewDrawingButton = 2;
inline constexpr int32_t kClearButton = 3;
inline constexpr int32_t kFrameSlider = 4;
inline constexpr int32_t kPreview = 5;
inline constexpr int32_t kSourceField = 6;
} // namespace nDrawingRecorderPanel

class cDrawingRecorderPanel {
public:
    cDrawingRecorderPanel();
    ~cDrawingRecorderPanel();
    cDrawingRecorderPanel(const cDrawingRecorderPanel&) = delete;
    cDrawingRecorderPanel& operator=(const cDrawingRecorderPanel&) = delete;

    // Raises the window when it is open, else opens it.
    void Show();
    // Closes the window when it is open, else opens it.
    void Toggle();
    void Close();
    bool IsOpen() const;
    // Brings the buttons, the slider, the preview and the source label up to the current clip's recorder.
    void Refresh();
    // The next idle event of the open window refreshes it.
    void SetRefreshPending() { mRefreshPending = true; }
    bool IsRefreshPending() const { return mRefreshPending; }

    static int64_t EventCallback(cAIRequester* window, uint32_t code, void* data);
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);

    cAIRequester* GetWindow() const { return mWindow; }
    int32_t GetShownIndex() const { return mShownIndex; }
    bool IsFollowingTheEnd() const { return mFollowEnd; }

private:
    void Build();
    void ShowSourceMenu();
    void PressButton(int32_t gadget);
    void SetPreview(cRGBABlock* image);

    cAIRequester* mWindow = nullptr;
    bool mRefreshPending = false;
    bool mFollowEnd = true;
    int32_t mShownIndex = 0;
};

// The program's panel, made (its window closed) on the first call.
cDrawingRecorderPanel* GetDrawingRecorderPanel();
// The end of the run: deletes the panel and its window.
void DeleteDrawingRecorderPanel();

// The actions "OpenProjectRecorderPanel", "CloseProjectRecorderPanel" and "ToggleProjectRecorderPanel".
void OpenDrawingRecorderPanel();
void CloseDrawingRecorderPanel();
void ToggleDrawingRecorderPanel();
// Marks the panel, when it exists, for a refresh at its next idle event (the recorder's refresh hook).
void InvalidateDrawingRecorderPanel();
