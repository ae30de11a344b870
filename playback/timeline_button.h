#pragma once
// The small timeline of the transport panels: a strip that shows the transport's range, the two marks, the clip's
// bookmarks and the current position, on which the user scrubs, drags the marks and toggles bookmarks. It is a panel
// of the transport of its own, drawn into an image that fills a custom-area gadget of its panel. User-interface
// thread only.
#include <cstdint>

#include "playback/remote_control.h"

class cAIRequester;
class cRGBABlock;

// The strip's mapping between pixel columns and frames for one range and image width. Frames count the range's
// frames (positions halved in field mode).
struct cTimeLineScale {
    int32_t rangeFirst = 0; // GetRangeFirst (a position)
    int32_t rangeLast = 0;  // GetRangeLast (a position)
    bool fieldMode = false;
    int32_t width = 0; // image width in pixels

    int32_t FirstFrame() const { return fieldMode ? rangeFirst / 2 : rangeFirst; }
    int32_t PixelsPerFrame() const;
    // The position a press at column x stands for. With less than one pixel per frame the columns spread over the
    // whole range, so that every column still maps to a frame.
    int32_t PositionAtColumn(int32_t x) const;
    // The columns of frame n's bar, widened by 2 on each side when narrower than 5 pixels.
    void Bar(int32_t frame, int32_t* left, int32_t* right) const;
};

class cTimeLineButton : public cRemoteUI {
public:
    // mode 1 in the main panel, 2 in the compact strip (which also writes the current frame number).
    cTimeLineButton(cRemoteControl* remote, cAIRequester* area, int32_t mode);
    ~cTimeLineButton() override;

    void OnSpeedChanged() override;
    void OnPositionChanged() override;
    void OnMarksChanged() override;
    void OnTransportChanged() override;
    void OnWentToPosition(int32_t position) override;
    void OnFrameShown(int32_t position) override;
    bool ClaimsEvent(const void* event) override;

    void Redraw(int32_t position);
    void BookmarkPopup(int32_t position);
    // Adds the bookmark at a frame of the current clip, or removes it when it is there.
    static void ToggleBookmark(cRemoteControl* remote, int32_t frame);
    static int64_t HandleTimelineStripEvent(cAIRequester* window, uint32_t code, void* data);
    // The scale of the last redraw.
    cTimeLineScale Scale() const;
    cRGBABlock* Image() const;

    cAIRequester* window = nullptr;
    int32_t pixelsPerFrame = 0;
    int32_t mode = 1;
    int32_t cursorLeft = 0;
    int32_t cursorRight = 0;
    int32_t markInLeft = 0;
    int32_t markInRight = 0;
    int32_t markOutLeft = 0;
    int32_t markOutRight = 0;
};

namespace nPlayback {
// The bookmark popup's choice: true when its one item was chosen. The default shows the toolkit's popup menu at the
// pointer; tests install an answer.
using tBookmarkMenu = bool (*)();
void SetBookmarkMenu(tBookmarkMenu menu);
// Run after a bookmark changed, to refresh the layer panel; null by default, the application installs it.
using tBookmarksChanged = void (*)();
void SetBookmarksChangedHook(tBookmarksChanged hook);
} // namespace nPlayback
