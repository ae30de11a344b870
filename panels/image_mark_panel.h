#pragma once
// The image-mark panel: a small tool window that puts and removes image marks on the current image (or the image
// selection), steps to the next or previous marked image, switches the two search options (wrap in time, go on into
// the other layers) and lists the mark colours the artist chose. It works on the current clip of its document. One
// panel exists at most, program-wide; start-up makes it (closed), the actions open, close and toggle its window, and
// the end of the run deletes the window. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cLayerColorGroups;
class cStoryboard;

// Gadget ids of the window.
namespace nImageMarkPanel {
inline constexpr int32_t kAnyNext = 70;
inline constexpr int32_t kAnyPrevious = 65;
inline constexpr int32_t kAnyRemove = 50;
inline constexpr int32_t kAnyField = 40;
inline constexpr int32_t kFirstSeparator = 100;
inline constexpr int32_t kColourField = 1000;   // + colour
inline constexpr int32_t kColourAdd = 2000;     // + colour
inline constexpr int32_t kColourRemove = 3000;  // + colour
inline constexpr int32_t kColourPrevious = 6000; // + colour
inline constexpr int32_t kColourNext = 7000;     // + colour
inline constexpr int32_t kSecondSeparator = 10000;
inline constexpr int32_t kLoopX = 62;
inline constexpr int32_t kLoopY = 60;
inline constexpr int32_t kUsedColours = 10101;
inline constexpr int32_t kColourMenuField = 10100;

// The colour-groups window of the clip's groups; the program installs it (without it the menu item does nothing).
void SetColorGroupsOpener(void (*open)(cLayerColorGroups& groups));
} // namespace nImageMarkPanel

class cPanelImageMark {
public:
    // Shows colour 1 on the clip, makes the window (closed) and builds it.
    explicit cPanelImageMark(cStoryboard* document);
    cPanelImageMark(const cPanelImageMark&) = delete;
    cPanelImageMark& operator=(const cPanelImageMark&) = delete;

    static int64_t EventCallback(cAIRequester* window, uint32_t code, void* data);
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
    void Build();
    void Refresh();
    void ShowMarkMenu(uint32_t wanted);
    void ShowColorMenu();
    // A press or release of a gadget, as the window's events give it.
    void Activate(int32_t gadget, int32_t modifiers);

    cAIRequester* GetWindow() const { return mWindow; }
    void ForgetWindow() { mWindow = nullptr; }
    void SetRefreshPending() { mRefreshPending = true; }
    bool IsRefreshPending() const { return mRefreshPending; }

private:
    cStoryboard* mDocument = nullptr;
    cAIRequester* mWindow = nullptr;
    bool mRefreshPending = true;
};

// The panel, or null until start-up makes it.
cPanelImageMark* GetImageMarkPanel();

// Start-up: makes the panel on the current document when there is none, then reads "LoopY" and "LoopX" of section
// "GUIObjectColor". The end of the run: deletes the window and writes both.
void LoadImageMarkSettings();
void SaveImageMarkSettings();

// The actions. Open answers 1 when it made a new panel.
int32_t OpenImageMarkPanel();
int32_t CloseImageMarkPanel();
void ToggleImageMarkPanel();
bool IsImageMarkPanelOpen();
// The marks changed: the panel refreshes at its next idle event.
void InvalidateImageMarkPanel();
