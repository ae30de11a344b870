#pragma once
// The guideline list of one clip: its guidelines in panel order (index 0 at the top) with two clip-wide switches,
// guidelines visible and guidelines snap. Every pen event of the current clip is snapped over the list and then held
// by the assist guideline before any tool sees it; the clip's overlay ends with the list; the clip's settings keep it
// in the section "Guideline". User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;
class cGuideline;
class cHudContext;
class cMultiProject;
struct cPenEvent;

class cGuidelines {
public:
    explicit cGuidelines(cMultiProject* clip) : mClip(clip) {}
    // Deletes every guideline and the pending one.
    virtual ~cGuidelines();
    cGuidelines(const cGuidelines&) = delete;
    cGuidelines& operator=(const cGuidelines&) = delete;

    // Moves the canvas point onto the nearest guideline that snaps it (the earlier one at equal distances).
    virtual void Snap(double& x, double& y) const;
    // Lets every guideline constrain the event; only the assist guideline acts, hidden or not.
    virtual void Assist(cPenEvent& event);
    // The guidelines while globally visible, then the one being placed.
    virtual void Draw(cMultiProject& clip, cHudContext& hud);
    virtual void SaveSettings(cConfigFileInterface& file, const cWString& section) const;
    virtual void LoadSettings(const cConfigFileInterface& file, const cWString& section);
    cMultiProject* GetProject() const { return mClip; }

    // Changed: the panel rebuilds its rows; setting it also asks the clip for a redraw.
    void SetChanged(bool changed);
    bool IsChanged() const { return mChanged; }
    void SetRedrawRequested(bool requested);
    bool IsRedrawRequested() const { return mRedrawRequested; }
    // Keeps the canvas redrawn while an assist guideline exists (called for every pen event).
    void RequestRedrawIfAssisting();

    int32_t GetCount() const { return int32_t(mList.size()); }
    cGuideline* GetAt(int32_t index) const { return mList[size_t(index)]; }
    // Takes the guideline at the index (0 the top; an index past the end appends).
    void Insert(int32_t index, cGuideline* guideline);
    void Append(cGuideline* guideline) { Insert(GetCount(), guideline); }
    // Removes and deletes a listed guideline; one not listed is left alone.
    void Remove(cGuideline* guideline);
    // The index text: decimal digits only, below the count; otherwise -1.
    int32_t ParseIndex(const cWString& text) const;

    void SetGlobalVisible(bool visible);
    void ToggleGlobalVisible() { SetGlobalVisible(!mGlobalVisible); }
    bool IsGlobalVisible() const { return mGlobalVisible; }
    // Only while globally visible.
    void SetGlobalSnap(bool snap);
    void ToggleGlobalSnap();
    bool IsGlobalSnap() const { return mGlobalSnap; }

    // Bulk changes of the guidelines of a kind (16: every guideline).
    void CollapseAll(int32_t kind);
    void UncollapseAll(int32_t kind);
    void ToggleCollapseAll(int32_t kind);
    void VisibleAll(int32_t kind);
    void InvisibleAll(int32_t kind);
    void ToggleVisibleAll(int32_t kind);
    void SnapAll(int32_t kind);
    void UnsnapAll(int32_t kind);
    void ToggleSnapAll(int32_t kind);
    void RemoveAll(int32_t kind);
    // Moves the assist flag to the next (previous) guideline of the kind; no wrap-around.
    void AssistNext(int32_t kind);
    void AssistPrevious(int32_t kind);

    // The guideline being placed: owned here but not listed until it is committed at the top.
    void SetPending(cGuideline* guideline);
    cGuideline* GetPending() const { return mPending; }
    void PendingPenMove(const cPoint2D& position);
    void PendingHover(const cPoint2D& position);
    void HighlightPending();
    void PendingDragBegin(const cPoint2D& position);
    void PendingDrag(const cPoint2D& position);
    void PendingDragEnd(const cPoint2D& position);
    void CommitPending();

    // The guideline edited on the canvas.
    void PenMoveAll(const cPoint2D& position);
    void HoverAll(const cPoint2D& position);
    cGuideline* PickGuideline(const cPoint2D& position);
    void SetEdited(cGuideline* guideline);
    cGuideline* GetEdited() const { return mEdited; }
    void EditedDragBegin(const cPoint2D& position);
    void EditedDrag(const cPoint2D& position);
    void EditedDragEnd(const cPoint2D& position);
    void EndEditAll();

    // cv_guidelineadd: a guideline made from the script words (the kind name, then key and value pairs) goes to the
    // top of the list; 0 when one was made, -1 when not.
    int32_t ScriptAdd(const std::vector<cWString>& words);
    // The other guideline commands, on the split words. Each answers 0 or a code of guideline_kinds.h and changes
    // nothing when it fails. A guideline is addressed by its index, several by "all" or a kind name; an off word is
    // "0", "off" or "false", "toggle" inverts, any other value switches on. Outputs that a group of guidelines
    // leaves at -1 say that no single value was read.
    // index, then key and value pairs: the parameters as script text before the change.
    int32_t ScriptModify(const std::vector<cWString>& words, cWString& text);
    // "all", a kind name or an index.
    int32_t ScriptRemove(const std::vector<cWString>& words);
    // n [kind name]: the list index of the n-th guideline (of the kind), -1 for none.
    int32_t ScriptEnum(const std::vector<cWString>& words, int32_t& index);
    // index [new name]: the name before the change.
    int32_t ScriptName(const std::vector<cWString>& words, cWString& name);
    // "global", "all", a kind name or an index [value]: the flag before the change.
    int32_t ScriptVisible(const std::vector<cWString>& words, int32_t& flag);
    int32_t ScriptSnap(const std::vector<cWString>& words, int32_t& flag);
    // "all", a kind name or an index [value].
    int32_t ScriptCollapse(const std::vector<cWString>& words, int32_t& flag);
    int32_t ScriptMarge(const std::vector<cWString>& words, int32_t& marge);
    // index, or "all", a kind name or an index followed by red, green, blue and alpha: the colour (0xAARRGGBB) and
    // opacity before the change.
    int32_t ScriptColor(const std::vector<cWString>& words, uint32_t& color, int32_t& opacity);
    // none, "-1" or "none", "previous" or "next" [kind name], or an index: the index of the assist guideline.
    int32_t ScriptAssist(const std::vector<cWString>& words, int32_t& index);
    // The list index of the assist guideline, -1 for none.
    int32_t GetAssistIndex() const;

    // The clip's canvas moved or scaled.
    void TranslateAll(double dx, double dy);
    void ScaleAll(double sx, double sy);

private:
    static bool OfKind(const cGuideline* guideline, int32_t kind);
    // What the visible and the snap commands work on: the clip-wide flag and its setter, the bulk changes and the
    // flag of one guideline.
    struct cScriptSwitch {
        bool cGuidelines::*globalFlag;
        void (cGuidelines::*setGlobal)(bool);
        void (cGuidelines::*allOn)(int32_t);
        void (cGuidelines::*allOff)(int32_t);
        void (cGuidelines::*allToggle)(int32_t);
        bool (cGuideline::*read)() const;
        void (cGuideline::*set)(bool);
    };
    int32_t ScriptSwitch(const std::vector<cWString>& words, int32_t& flag, const cScriptSwitch& which);
    // "all" (every kind) or a kind name; kGuidelineNoKind for any other word.
    static int32_t GroupKind(const cWString& word);
    template <typename tOperation> void ForKind(int32_t kind, tOperation operation);

    cMultiProject* mClip;
    std::vector<cGuideline*> mList; // owned
    bool mGlobalVisible = true;
    bool mGlobalSnap = true;
    bool mSavedGlobalSnap = true;
    bool mChanged = false;
    bool mRedrawRequested = false;
    cGuideline* mEdited = nullptr;
    cGuideline* mPending = nullptr; // owned
};

// Snaps the pen event's canvas position over the current clip's list, then lets its assist guideline hold it.
void ApplyGuidelinesToPenEvent(cPenEvent& event);
// The current clip's list, or null.
cGuidelines* GetCurrentGuidelines();
// Adds a new guideline of the kind at the top of the clip's list when it is complete at once (the grid and the marks
// are); false when the clip has no list or the kind is not made.
bool AddGuideline(cMultiProject* clip, int32_t kind);
