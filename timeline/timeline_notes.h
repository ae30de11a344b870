#pragma once
#include <cstdint>

#include "foundation/parallel.h"

class cMultiProject;
class cRGBABlock;

// The timeline notes: one object for the whole program, bound to the clip the clip panel shows. It keeps the notes
// strip's view (scroll and zoom), the current notes tool with its colour and radii, and the notes settings: the
// program-wide ones in section "TimelineNotes" of config.ini, the display ones also per clip in the clip's
// information file. It is the parallel job that renders the strip's visible tiles.
class cTimelineNotes : public nOS::cParallelProcess {
public:
    static constexpr int32_t kToolPencil = 0;
    static constexpr int32_t kToolColorEraser = 1;
    static constexpr int32_t kToolTint = 2;
    static constexpr int32_t kToolPenEraser = 3;
    static constexpr int32_t kToolHand = 4;
    static constexpr int32_t kToolCut = 5;

    cTimelineNotes();
    ~cTimelineNotes() override;

    // Renders the visible tiles; nothing while the strip's panel is not built.
    void Run() override;
    // Renders a range of tile keys (only in render mode 1).
    void ProcessRange(int32_t first, int32_t last) override;

    // Binds another clip: the old clip keeps its settings, the new one's are read.
    void SetClip(cMultiProject* clip);
    cMultiProject* GetClip() const { return mClip; }
    // scale := 40 / frame width, then as SetClip; a full redraw follows.
    void SetView(cMultiProject* clip, double scroll, double frameWidth);
    void SetScroll(double scroll);
    // Returns 40 / frameWidth.
    double SetFrameWidth(double frameWidth);
    void SetDisplayProject(bool on);
    bool GetDisplayProject() const { return mDisplayProject; }
    double GetDisplayScale() const;

    double GetRadius() const;
    void SetRadius(double radius);
    void SelectTool(int32_t tool);

    void LoadSettings();
    void SaveSettings() const;
    void LoadClipSettings();
    void SaveClipSettings();

    cMultiProject* mClip = nullptr;
    double mScroll = 0.0;
    double mScale = 8.0; // note pixels per view pixel
    uint32_t mPenColor = 0xff000000u;
    uint8_t mFullRedraw = 0;
    uint8_t mLightRedraw = 0;
    uint8_t mEraseFlag = 0;
    int32_t mRenderMode = 1;
    bool mDisplayProject = false;
    bool mDisplayPreview = false;
    int32_t mPlayerDisplayMode = 1;
    int32_t mPlayerDisplayOffset = 1;
    double mPlayerDisplaySize = 0.5;
    int32_t mTool = kToolPencil;
    int32_t mColorIndex = 0; // 0 blue, 1 red, 2 black
    double mToolMatrix[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    uint8_t mMatrixFlag = 0;
    int32_t mHandOffset = 0;
    int32_t mCutDisplacement = 0;
    int32_t mCutAnchor = 0;
    double mPencilRadius = 1.5;
    double mEraserRadius = 20.0;
    double mTintRadius = 20.0;
    uint32_t mGrid = 0;
    uint8_t mPressureOpacity = 1;
    bool mLock = false;
};

cTimelineNotes& GetTimelineNotes();

// The clip's notes around a frame drawn into a strip image (any width, 200 rows, note pixels): 40 columns a frame.
// A raw strip starts at the frame's first column and is transparent where there are no notes. Otherwise the frame's
// 40 columns sit where "PlayerDisplayOffset" puts them (0 centred, 1 near the left, 2 near the right, any other
// value at the left edge), tinted half-transparent light red behind the notes, with the colour scheme's background
// behind everything.
void RenderNotesStrip(cRGBABlock& strip, double frame, bool raw, const cMultiProject* clip);
// Where the frame's band starts in a strip of the width for the offset setting.
int32_t NotesBandStart(int32_t offset, int32_t width);
