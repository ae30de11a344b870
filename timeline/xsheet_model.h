#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cLayer;
class cMultiProject;
class cRGBABlock;
struct cXSheetSource;

// The exposure-sheet model of a clip: its columns (one per layer of the layer array; only XSheet layers hold cells),
// the clip's source list, the column and source selections and the source frames of a source. The records live in
// the clip (document/multi_project.h); this is the code that reads and changes them. User-interface thread only.

// A selection: kind 0 nothing, 1 columns (or one source); first and last column (or source), -1 when none.
struct cXSheetSelection {
    int32_t kind = 0;
    int32_t first = -1;
    int32_t last = -1;
};

// A listener of a selection: called with 0 for an interim change and 1 for a committed selection.
using tXSheetSelectionListener = void (*)(void* context, uint8_t committed, const cXSheetSelection& selection);

// The listener list the column and source selections share. Removing finds the first entry with the same function
// and the same context (an entry without context matches any context).
class cXSheetListeners {
public:
    void Add(tXSheetSelectionListener function, void* context);
    void Remove(tXSheetSelectionListener function, void* context);
    void Notify(uint8_t committed, const cXSheetSelection& selection) const;
    int32_t Count() const { return int32_t(mEntries.size()); }

private:
    struct cEntry {
        tXSheetSelectionListener function;
        void* context;
    };
    std::vector<cEntry> mEntries;
};

// The selection of the columns or of the sources, with its listeners: selecting one item or none is an interim
// change, committing tells the listeners the selection stands.
class cXSheetSelectable {
public:
    void Select(int32_t item);
    void ClearSelection();
    void CommitSelection();
    bool IsSelectionKind(int32_t kind) const { return mSelection.kind == kind; }
    const cXSheetSelection& GetSelection() const { return mSelection; }
    void AddListener(tXSheetSelectionListener function, void* context) { mListeners.Add(function, context); }
    void RemoveListener(tXSheetSelectionListener function, void* context) { mListeners.Remove(function, context); }

protected:
    cXSheetSelection mSelection;
    cXSheetListeners mListeners;
};

// Column access by position in the clip's layer array, with the column selection.
class cXSheetColumns3 : public cXSheetSelectable {
public:
    explicit cXSheetColumns3(cMultiProject* clip) : mClip(clip) {}

    // Sets the cell of an XSheet layer at a clip frame, growing the layer with empty cells as needed and trimming
    // empty cells at both ends afterwards. False when the column does not exist or is not an XSheet layer; true
    // (changing and refreshing nothing) when the cell already holds the text.
    bool SetCell(int32_t column, int32_t frame, const cWString& text);
    // The stored cell; false for a missing or non-XSheet column and a frame outside the layer.
    bool GetCell(int32_t column, int32_t frame, cWString& text) const;
    // Inserts count empty cells before the cell of the frame and moves the last frame by count; nothing for a count
    // of 0 or less or a frame outside the layer. Refreshes nothing.
    void InsertEmptyCells(int32_t column, int32_t frame, int32_t count);
    cLayer* GetLayer(int32_t column) const;
    // The layer's name; "***" for a position outside the layer array.
    cWString GetColumnName(int32_t column) const;
    cMultiProject* GetClip() const { return mClip; }

    const cXSheetListeners& Listeners() const { return mListeners; }

private:
    cMultiProject* mClip;
};

// The clip's sources by position, with the source selection.
class cXSheetSources3 : public cXSheetSelectable {
public:
    explicit cXSheetSources3(cMultiProject* clip) : mClip(clip) {}
    virtual ~cXSheetSources3() = default;
    cXSheetSources3(const cXSheetSources3&) = delete;
    cXSheetSources3& operator=(const cXSheetSources3&) = delete;

    int32_t GetCount() const;
    // The frame label of a source frame (index + the clip's start frame number); false for a position outside the
    // list, a negative frame, a frame at or beyond the source's frame count, or a source of type None.
    bool GetFrameLabel(int32_t source, int32_t frame, cWString& text) const;
    // The source's name, ":" and the frame label; false as GetFrameLabel.
    bool GetCellName(int32_t source, int32_t frame, cWString& text) const;

private:
    cMultiProject* mClip;
};

// The clip's column access and source selection, made on first use and deleted with the clip.
cXSheetColumns3& GetXSheetColumns(cMultiProject& clip);
cXSheetSources3& GetXSheetSources(cMultiProject& clip);

// ---- Sources ------------------------------------------------------------------------------------------------------

// The source at a position of the clip's list; null outside it.
cXSheetSource* GetXSheetSource(cMultiProject& clip, int32_t position);
// The number of frames of a source of the clip: a Layer source the frames of its layer (0 when the layer is gone),
// a movie the frames of its movie (0 until movies can be opened), a clip source that clip's last frame + 1 (0 when
// the clip is gone), None 0.
int32_t GetXSheetSourceFrameCount(const cMultiProject& clip, const cXSheetSource& source);
// The source's frame into the image (of any size; cleared first). None: cleared, true. False for an unresolved
// reference, a frame outside the source and a movie source (movies cannot be opened yet).
bool GetXSheetSourceFrameImage(cMultiProject& clip, const cXSheetSource& source, int32_t frame, cRGBABlock& image);
// Makes the source a Layer source of the layer (null: a Layer source without layer, layer id 0).
void SetXSheetSourceLayer(cXSheetSource& source, const cLayer* layer);
// Makes the source name the clip by id and path (null: id 0, empty path). The type is not changed.
void SetXSheetSourceProject(cXSheetSource& source, const cMultiProject* project);
// A clip source whose id does not resolve looks its clip up by path (case-insensitive, the current clip first) and
// takes its id. False when that fails, and for a movie source (movies cannot be opened yet).
bool EnsureXSheetSourceResolved(cXSheetSource& source);

// The source list: append one record, insert n copies of a record at a position (clamped to the list), remove n
// records from a position (what lies outside the list is ignored).
void AppendXSheetSource(cMultiProject& clip, const cXSheetSource& source);
void InsertXSheetSources(cMultiProject& clip, int32_t position, int32_t count, const cXSheetSource& source);
void RemoveXSheetSources(cMultiProject& clip, int32_t position, int32_t count);

// ---- Cell batches --------------------------------------------------------------------------------------------------

// While the depth is above 0, setting a cell does not refresh the display; callers that set many cells raise it,
// set them, lower it and refresh once.
void BeginXSheetCellBatch();
// The canvas shows the current layer through the current image: when that layer is an XSheet layer, its image at the
// current frame is made again from its cells (after a change of cells or sources).
void ReloadCurrentXSheetImage();
void EndXSheetCellBatch();
int32_t GetXSheetCellBatchDepth();

// The program-wide list of copied source frames (the clipboard content of kind 5).
cWStringList& XSheetSourceFrameClipboard();
