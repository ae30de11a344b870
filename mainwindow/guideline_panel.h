#pragma once
// The guideline panel: the guidelines of the current clip in one window, a tool line (the add menu of every kind, the
// button that starts and stops editing on the canvas, collapse or expand every row, the clip-wide visible and snap
// switches) above a scrolled list with a row per guideline (its collapse, visible, snap and assist switches, its name
// and remove button, its opacity and, for the kinds that snap by distance, its marge). The rows are built again on the
// program's idle turn after any change of the list, whoever made it. One panel for the whole program; it follows the
// current clip. User-interface thread only.
#include <cstdint>
#include <vector>

class cAIRequester;
class cGuideline;
class cGuidelines;
class cMultiProject;
class cRGBABlock;

class cPanelGuideline {
public:
    // The window (not opened yet) and its gadgets, for the clip.
    explicit cPanelGuideline(cMultiProject* clip);
    // Ends a placing or editing run and deletes the window.
    ~cPanelGuideline();
    cPanelGuideline(const cPanelGuideline&) = delete;
    cPanelGuideline& operator=(const cPanelGuideline&) = delete;

    // Adds a guideline of the kind (0 to 15) to the clip's list: at once when it is complete, else through a placing
    // run on the canvas (an image guide first asks for its picture).
    void AddGuideline(int32_t kind);
    // Starts the editing run, or ends whichever run is going.
    void ToggleEdit();
    // Every gadget and row again; nothing without a window.
    void Rebuild();
    // Scrolls the list, kept within its ends.
    void ScrollTo(int32_t offset);
    // The idle turn: rows rebuilt after a change while the window is open, the clip redrawn when asked.
    void Idle();

    cAIRequester* GetRequester() const { return mRequester; }
    cMultiProject* GetClip() const { return mClip; }
    cGuidelines* GetList() const;
    int32_t GetScrollOffset() const { return mScrollOffset; }
    // The row of the guideline at the list index, null when it lies outside the visible part of the list.
    cAIRequester* GetRowRequester(int32_t index) const;
    // The height of a guideline's row in interface units (23 when collapsed).
    static int32_t RowHeight(cGuideline& guideline);

    int64_t HandleEvent(cAIRequester* requester, uint32_t code, void* data);

private:
    void ShowAddMenu();
    void UpdateEditButton();
    void BuildRow(cAIRequester* row, cGuideline& guideline);
    static int64_t RowEvent(cAIRequester* row, uint32_t code, void* data);
    static int64_t ListAreaEvent(cAIRequester* area, uint32_t code, void* data);

    cMultiProject* mClip;
    cAIRequester* mRequester = nullptr;
    cAIRequester* mListArea = nullptr;
    int32_t mScrollOffset = 0;
    int32_t mListHeight = 0;
    int32_t mVisibleHeight = 0;
    std::vector<cAIRequester*> mRows;
};

// The guideline's colour (0xAARRGGBB) laid behind a premultiplied icon: opaque pixels stay, transparent ones take
// the colour, the others gain the colour by what they let through. Colour 0 changes nothing.
void TintGuidelineIcon(cRGBABlock& icon, uint32_t argb);

// The panel, or null before it is made.
cPanelGuideline* GetGuidelinePanel();
// Makes the panel for the current clip when there is one and no panel yet.
void CreateGuidelinePanel();
// Raises the panel's window, or opens it (making the panel first when needed).
void OpenGuidelinePanel();
void CloseGuidelinePanel();
// The add and edit actions: through the panel, made first for the current clip when needed; nothing without a clip.
void AddGuidelineByPanel(int32_t kind);
void ToggleGuidelineEditByPanel();
