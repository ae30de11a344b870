#pragma once
#include <cstdint>

#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cLayer;

// The exposure-sheet edits, each one undo record of the current document's history: tweens added and removed,
// cells shuffled, a column's default source changed, sources added, removed, renamed, retyped and pointed at another
// layer or clip; and the copy, paste and select-all of source frames. Records find their clip by id, layers by id
// and sources by position, so an undo assumes the source order the record left behind. A record whose clip or
// layer is gone (or no longer an XSheet layer) does nothing. User-interface thread only.

// What the exposure-sheet panel shows of the model; the defaults do nothing (the panel is closed). The panel
// installs its own while it is open.
namespace nXSheetPanel {
class cXSheetPanelHooks {
public:
    virtual ~cXSheetPanelHooks() = default;
    virtual bool IsOpen() { return false; }
    virtual void RedrawSheetGrid() {}
    // Shows the selected column's default source name.
    virtual void ShowDefaultSourceName() {}
    virtual void RemoveSourceDetails() {}
    virtual void RebuildSourceGrid() {}
};
cXSheetPanelHooks& Hooks();
void InstallHooks(cXSheetPanelHooks* hooks);
} // namespace nXSheetPanel

// The base of the cell records: the clip and the XSheet layer by id.
class cXSheet3CellUndo : public cUndoInterface {
public:
    cXSheet3CellUndo(int32_t nameId, const cLayer* layer);
    int64_t MemorySize() override;

protected:
    // The record's layer when it still exists and is an XSheet layer.
    cLayer* FindLayer() const;
    // Puts the saved cells back (last frame = first + count - 1) and, with select, makes the range the image
    // selection.
    void RestoreCells(bool select);

    uint32_t mClipId = 0;
    int32_t mLayerId = 0;
    int32_t mFirst = 0;
    int32_t mLast = -1;
    cWStringList mSaved;
    int64_t mBaseSize = 64;
};

// Adds n holds after every drawing of the frames first..last (last -1: first only).
class cXSheet3AddTweenUndo : public cXSheet3CellUndo {
public:
    cXSheet3AddTweenUndo(cLayer* layer, int32_t first, int32_t last, int32_t count);
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t Inserted() const { return mInserted; }

private:
    int32_t mCount;
    int32_t mInserted = 0;
};

// Removes up to n holds after every drawing of the frames first..last.
class cXSheet3RemoveTweenUndo : public cXSheet3CellUndo {
public:
    cXSheet3RemoveTweenUndo(cLayer* layer, int32_t first, int32_t last, int32_t count);
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t Removed() const { return mRemoved; }

private:
    int32_t mCount;
    int32_t mRemoved = 0;
};

// Shuffles the cells of the frames first..last with the shared pseudo-random sequence; a redo shuffles anew.
// fromSelection: the range is the image selection, which undo selects again.
class cXSheet3ShuffleSelectionUndo : public cXSheet3CellUndo {
public:
    cXSheet3ShuffleSelectionUndo(cLayer* layer, int32_t first, int32_t last, uint8_t fromSelection);
    int32_t Undo() override;
    int32_t Redo() override;

private:
    uint8_t mFromSelection;
};

// Sets the default source name of the column's layer.
class cXSheet3ChangeDefaultSourceNameUndo : public cUndoInterface {
public:
    cXSheet3ChangeDefaultSourceNameUndo(int32_t column, const cWString& name);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

private:
    void Apply(const cWString& name, bool storePrevious);
    uint32_t mClipId = 0;
    int32_t mColumn;
    cWString mName;
    cWString mPrevious;
};

// Appends a source of type None with the name and selects it.
class cXSheet3AddSourceUndo : public cUndoInterface {
public:
    explicit cXSheet3AddSourceUndo(const cWString& name);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

private:
    uint32_t mClipId = 0;
    cWString mName;
};

// Removes the source at a position inside the list.
class cXSheet3RemoveSourceUndo : public cUndoInterface {
public:
    explicit cXSheet3RemoveSourceUndo(int32_t position);
    int64_t MemorySize() override { return 256; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    void Remove();
    uint32_t mClipId = 0;
    int32_t mPosition;
    cXSheetSource mCopy;
};

// Renames a source and every cell and default source name that named it.
class cXSheet3RenameSourceUndo : public cUndoInterface {
public:
    cXSheet3RenameSourceUndo(int32_t position, const cWString& name);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

private:
    uint32_t mClipId = 0;
    int32_t mPosition;
    cWString mName;
    cWString mPrevious;
    // One saved cell list per XSheet layer in layer order, for every redo performed.
    std::vector<cWStringList> mSavedLists;
};

class cXSheet3ChangeSourceTypeUndo : public cUndoInterface {
public:
    cXSheet3ChangeSourceTypeUndo(int32_t position, int32_t type);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    uint32_t mClipId = 0;
    int32_t mPosition;
    int32_t mType;
    int32_t mPrevious = 0;
};

// Points a source at a layer of its clip (it becomes a Layer source).
class cXSheet3ChangeSourceLayerUndo : public cUndoInterface {
public:
    cXSheet3ChangeSourceLayerUndo(int32_t position, const cLayer* layer);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    uint32_t mClipId = 0;
    int32_t mPosition;
    int32_t mLayerId;
    int32_t mPrevious = 0;
};

// Points a source at another clip (its type is kept).
class cXSheet3ChangeSourceProjectUndo : public cUndoInterface {
public:
    cXSheet3ChangeSourceProjectUndo(int32_t position, const cMultiProject* project);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    uint32_t mClipId = 0;
    int32_t mPosition;
    uint32_t mProjectId;
    uint32_t mPrevious = 0;
};

// The edits as the panel starts them: each makes its record (which performs the change) and frees it again when
// it could not be recorded. The source edits do nothing for a position outside the current clip's list.
void AddXSheetTweens(cLayer* layer, int32_t first, int32_t last, int32_t count);
void RemoveXSheetTweens(cLayer* layer, int32_t first, int32_t last, int32_t count);
void ShuffleXSheetCells(cLayer* layer, int32_t first, int32_t last, uint8_t fromSelection);
void ChangeXSheetDefaultSourceName(int32_t column, const cWString& name);
void AddXSheetSource(const cWString& name);
void RemoveXSheetSource(int32_t position);
void RenameXSheetSource(int32_t position, const cWString& name);
void ChangeXSheetSourceType(int32_t position, int32_t type);
void ChangeXSheetSourceLayer(int32_t position, const cLayer* layer);
void ChangeXSheetSourceProject(int32_t position, const cMultiProject* project);

// The program's Copy, Paste and Select All on source frames (selection and clipboard kind 5), on the current clip.
void CopyXSheetSourceFrames();
void PasteXSheetSourceFrames();
void SelectAllXSheetSourceFrames();
