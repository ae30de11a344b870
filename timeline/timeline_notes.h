#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/parallel.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "timeline/timeline_notes_store.h"

class cAIRequester;
struct cAIPointerEvent;
class cMultiProject;
class cNotesTileTable;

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

    // The bound clip's tiles, or null when no clip is bound.
    cNotesTileTable* Store() const;

    // Edits of the bound clip's notes (note space: x = 40 x frame, y 0..199). None does anything while the notes are
    // locked or no clip is bound. Those that say "undo" push a cUndoNotes (or cUndoNotesScrolling) after the change;
    // those that say "redraw" ask the panel's full redraw.
    // Composes the image over the notes with its top-left corner at (x, y).
    void BlendImage(const cRGBABlock& image, int32_t x, int32_t y);
    // Replaces the notes under the image's rectangle by its pixels, transparent ones included.
    void PasteImage(const cRGBABlock& image, int32_t x, int32_t y);
    // BlendImage with undo; redraw.
    void BlitImage(const cRGBABlock& image, int32_t x, int32_t y);
    // Sets every pixel of the inclusive rectangle to the colour.
    void FillTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel color);
    // FillTiles with the rows clamped to the strip, with undo; redraw. Colour 0 erases.
    void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel color);
    // Removes every tile; undo.
    void ClearAll();
    // Recolours every stored tile with the 20-number matrix on premultiplied pixels; undo.
    void ApplyColorMatrix(const double* matrix);
    // All notes to the colour (0 blue, 1 red, 2 black) / the notes of that colour removed; undo.
    void InkAll(int32_t color);
    void RemoveColor(int32_t color);
    // Shifts all notes sideways by dx note pixels; tiles left all transparent go. cUndoNotesScrolling.
    void MoveAll(int32_t dx);
    // The move itself, on any store, without lock or undo (the scrolling record's undo and redo).
    void MoveTiles(cNotesTileTable& store, int64_t dx);
    // Inserts (amount > 0) or deletes (amount < 0, the columns at + amount .. at - 1) time at column at; undo.
    void ShiftTime(int32_t at, int32_t amount);
    // Exchanges the listed tiles with the store's: afterwards the list holds what the store had. Not subject to the
    // lock; redraw.
    void SwapTiles(tNotesTileList& tiles, cMultiProject* clip);

    // Strokes. Colour 0..2 sets the colour and the icons of the tool buttons.
    void SetColor(int32_t color);
    // Makes the stroke images for a drawing area of the width (view pixels, a multiple of the UI scale): the notes
    // image W x 200 s, the base and work images and the coverage mask (W + 400) x 200 s. False when memory is short.
    bool AllocateAreaImages(int32_t displayWidth);
    void FreeAreaImages();
    // A press that draws, p's position in the area: the stroke starts with a dot. Returns the rectangle changed (mask
    // coordinates); the panel draws the grid over it and shows it.
    cNoteRect BeginStroke(const cPenEvent& p);
    // Each move while drawing, and once more at release: extends the stroke, composes its preview. Returns the
    // rectangle changed (empty for the first move).
    cNoteRect StrokeTo(const cPenEvent& p);
    cNoteRect StrokeSegment(const cPenEvent& a, const cPenEvent& b);
    cNoteRect StrokeCurve(const cPenEvent& p0, const cPenEvent& p1, const cPenEvent& p2);
    // The base image with the stroke applied inside the rectangle, into the work image and the display image.
    void ComposeStrokePreview(const cNoteRect& rect);
    // At release: writes the stroke (the rectangle clipped to the base image, mask coordinates) into the tiles with
    // one undo record. The panel clears the mask afterwards.
    void CommitStroke(int32_t x, int32_t y, int32_t w, int32_t h);
    // The stroke rectangle clipped to the base image (empty when nothing), commits it and clears the mask.
    void EndStroke(const cPenEvent& p);

    // The notes strip panel (timeline_notes_strip.cpp). Build makes the tool column and the drawing area in the
    // clip panel's notes window (headerWidth in interface units); OnEvent is the callback of that window and of both
    // sub-windows; Update is the idle redraw the flags ask for; Redraw renders the visible tiles anew.
    void Build(cAIRequester* host, cMultiProject* clip, int32_t headerWidth, double scroll, double frameWidth);
    static int64_t OnEvent(cAIRequester* window, uint32_t code, void* data);
    void Update();
    void Redraw();
    void RenderTiles(int32_t first, int32_t last);
    // Grid lines over the rectangle (view pixels) of the display image.
    void DrawGrid(int32_t x, int32_t y, int32_t w, int32_t h);
    void UpdateModeLabel();
    // Forgets the panel's windows and frees its images (its window closed).
    void ForgetPanel();
    // The strip of the bound clip's notes around the frame (RenderNotesStrip).
    void RenderStrip(cRGBABlock& strip, double frame, bool raw) const;
    // The strip over the clip's canvas views while the notes are shown there.
    void DrawOverlay(cMultiProject* clip);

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

    // The panel (the clip panel's notes window and its tools and drawing areas) and its images.
    cAIRequester* mHost = nullptr;
    cAIRequester* mTools = nullptr;
    cAIRequester* mArea = nullptr;
    int32_t mDisplayWidth = 0;
    cRGBABlock* mDisplayImage = nullptr; // owned by the area's gadget once attached
    std::unique_ptr<cRGBABlock> mNotesImage;
    std::unique_ptr<cRGBABlock> mBaseImage;
    std::unique_ptr<cRGBABlock> mWorkImage;
    std::unique_ptr<cMask16Block> mMask;
    // The stroke being drawn.
    cPenEvent mLastPenEvent;
    cNoteRect mStrokeRect;
    cPenEvent mStrokeStart; // s0: the start of the next curve piece
    cPenEvent mStrokeLast;  // s1: the last sample received
    bool mFirstMove = false;
    // The area's drag: its mode (nNotesStrip::eDrag) and anchor, and the last pointer position it saw.
    int32_t mDragMode = 0;
    double mDragAnchor = 0.0;
    double mLastX = 0.0;
    double mLastY = 0.0;

private:
    // The panel's answers to its buttons, steppers and the area's drag.
    void ToolButton(int32_t gadget);
    void Step(int32_t gadget, int32_t d);
    void AreaPress(const cAIPointerEvent& event);
    void AreaMove(const cAIPointerEvent& event);
    void AreaRelease(const cAIPointerEvent& event);
    // Shows a rectangle of the stroke (mask coordinates) with the grid over it.
    void ShowStrokeRect(const cNoteRect& rect);

    // The tile edit over the keys of columns x0..x1: change(tile, key) on each decoded (or cleared) tile. With
    // capture, the replaced entries (or null) go to the list; otherwise they are given back.
    template <typename tChange>
    void EditTiles(cNotesTileTable& store, int64_t x0, int64_t x1, tNotesTileList* capture, tChange&& change);
    void BlendInto(cNotesTileTable& store, const cRGBABlock& image, int64_t x, int32_t y, tNotesTileList* capture);
    void PasteInto(cNotesTileTable& store, const cRGBABlock& image, int64_t x, int32_t y);
    void FillInto(cNotesTileTable& store, int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel color,
                  tNotesTileList* capture);
    void PushTilesUndo(tNotesTileList&& tiles);
    cRGBABlock mWorkTile{512, 200};
    std::vector<uint8_t> mCodeBuffer;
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
