#pragma once
// The colour checker panel: a small dockable window that switches the colour checker on and off, edits the current
// settings (hole size and alpha, shown holes, colour tolerance and growth), builds the list of allowed colours, partly
// from the colours used in the current frame, and manages presets and preset files. A change shows on the canvas at
// once while the checker is on. One panel exists at most; start-up makes it closed. User-interface thread only.
#include <cstdint>
#include <vector>

class cAIRequester;

namespace nColorCheckerPanel {
inline constexpr int32_t kOnOff = 10;
inline constexpr int32_t kColoursMenu = 11;
inline constexpr int32_t kScroller = 12;
inline constexpr int32_t kList = 13;
inline constexpr int32_t kExpandEntry = 14;
inline constexpr int32_t kExpandDrag = 16;
inline constexpr int32_t kRangeEntry = 17;
inline constexpr int32_t kRangeDrag = 19;
inline constexpr int32_t kShowHoles = 21;
inline constexpr int32_t kHoleSizeEntry = 22;
inline constexpr int32_t kHoleSizeDrag = 24;
inline constexpr int32_t kHoleAlphaEntry = 25;
inline constexpr int32_t kHoleAlphaDrag = 27;
inline constexpr int32_t kPresetsMenu = 29;
// In the list window: the remove button and the swatch of colour j.
inline constexpr int32_t kRemoveColour = 1000000;
inline constexpr int32_t kColourRow = 2000000;

// The menus' choices, installed by tests; null pops the menu up at its gadget.
void SetMenuChooser(int32_t (*choose)(void* menu, cAIRequester* window, int32_t gadget));
} // namespace nColorCheckerPanel

class cPanelColorChecker {
public:
    cPanelColorChecker();
    ~cPanelColorChecker();
    cPanelColorChecker(const cPanelColorChecker&) = delete;
    cPanelColorChecker& operator=(const cPanelColorChecker&) = delete;

    void Build();
    void Refresh();
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
    void ShowColoursMenu();
    void ShowPresetsMenu();
    cAIRequester* GetWindow() const { return mWindow; }
    cAIRequester* GetList() const { return mList; }
    void ForgetWindow() { mWindow = nullptr; }

private:
    cAIRequester* mWindow = nullptr;
    cAIRequester* mList = nullptr;
    int32_t mScroll = 0;
};

cPanelColorChecker* GetColorCheckerPanel();
int64_t ColorCheckerListEvent(cAIRequester* window, uint32_t code, void* data);

// Start-up makes the panel, closed, when there is none; the end of the run deletes its window.
void CreateColorCheckerPanel();
void DeleteColorCheckerPanelWindow();
// The actions OpenColorCheckerPanel, CloseColorCheckerPanel and ToggleColorCheckerPanel.
void OpenColorCheckerPanel();
void CloseColorCheckerPanel();
void ToggleColorCheckerPanel();
bool IsColorCheckerPanelOpen();

// The colours of an image with alpha above 24, straight and opaque, counted, most used first, those within 5 on every
// channel of a more used one dropped; frequent: used by more than 25 pixels.
struct cCollectedColor {
    uint32_t color = 0;
    int32_t count = 0;
    bool frequent = false;
};
class cRGBABlock;
void CollectImageColors(const cRGBABlock& image, std::vector<cCollectedColor>& out);
