#pragma once
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "document/undo.h"
#include "foundation/value_array.h"

// The undo records of the storyboard edits (the operations themselves are members of cStoryboard). Constructing a
// record pushes it on the current history; the edit then makes the change. A record that holds shots or clips which
// are out of the document owns them (its flag says so) and deletes them when the history frees it.

// A change of the current clip. Consecutive activations collapse into one record.
class cCmdActivateDrawing : public cUndoInterface {
public:
    cCmdActivateDrawing(cStoryboard* document, cStoryboard::cDrawing* drawing, cStoryboard::cDrawing* previous);
    int64_t MemorySize() override { return sizeof(*this); }
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cDrawing* mDrawing;
    cStoryboard::cDrawing* mPrevious;
};

// A change of the current clip and its frame.
class cCmdActivateDrawingFrame : public cUndoInterface {
public:
    cCmdActivateDrawingFrame(cStoryboard* document, cStoryboard::cDrawing* drawing, int32_t frame,
                             cStoryboard::cDrawing* previous, int32_t previousFrame);
    int64_t MemorySize() override { return sizeof(*this); }
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cDrawing* mDrawing;
    int32_t mFrame;
    cStoryboard::cDrawing* mPrevious;
    int32_t mPreviousFrame;
};

class cCmdHideDrawing : public cUndoInterface {
public:
    cCmdHideDrawing(cStoryboard* document, cStoryboard::cDrawing* drawing, uint8_t hidden);
    int64_t MemorySize() override { return sizeof(*this); }
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cDrawing* mDrawing;
    uint8_t mHidden;
};

// Clips that took another colour group, each with the group it had before.
class cCmdDrawingsColor : public cUndoInterface {
public:
    struct cChange {
        cStoryboard::cDrawing* drawing;
        int32_t before;
    };
    cCmdDrawingsColor(std::vector<cChange> changes, int32_t group);
    int64_t MemorySize() override { return int64_t(sizeof(*this) + mChanges.size() * sizeof(cChange)); }
    int32_t Undo() override;
    int32_t Redo() override;

    std::vector<cChange> mChanges;
    int32_t mGroup;
};

// A shot added at an index (also a duplicated shot's base).
class cCmdNewShot : public cUndoInterface {
public:
    cCmdNewShot(cStoryboard* document, int32_t index);
    ~cCmdNewShot() override;
    int64_t MemorySize() override { return sizeof(*this); }
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    int32_t mIndex;
    cStoryboard::cShot* mShot = nullptr;
    uint8_t mOwned = 0;

protected:
    cCmdNewShot(const cWString& name, cStoryboard* document, int32_t index);
};

// A clip added at an index of a shot.
class cCmdNewDrawing : public cUndoInterface {
public:
    cCmdNewDrawing(cStoryboard* document, cStoryboard::cShot* shot, int32_t index);
    ~cCmdNewDrawing() override;
    int64_t MemorySize() override { return sizeof(*this); }
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cShot* mShot;
    cStoryboard::cDrawing* mDrawing = nullptr;
    int32_t mIndex;
    uint8_t mOwned = 0;
};

class cCmdRemoveDrawing : public cUndoInterface {
public:
    cCmdRemoveDrawing(cStoryboard* document, cStoryboard::cShot* shot, cStoryboard::cDrawing* drawing, int32_t index);
    ~cCmdRemoveDrawing() override;
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cShot* mShot;
    cStoryboard::cDrawing* mDrawing;
    int32_t mIndex;
    uint8_t mInDocument = 1;
};

class cCmdRemoveShot : public cUndoInterface {
public:
    cCmdRemoveShot(cStoryboard* document, cStoryboard::cShot* shot, int32_t index);
    ~cCmdRemoveShot() override;
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cShot* mShot;
    int32_t mIndex;
    uint8_t mInDocument = 1;
};

// A copy of a clip right after it in its shot.
class cCmdDuplicateDrawing : public cUndoInterface {
public:
    cCmdDuplicateDrawing(cStoryboard* document, cStoryboard::cDrawing* source);
    ~cCmdDuplicateDrawing() override;
    int64_t MemorySize() override { return sizeof(*this); }
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cDrawing* mSource;
    cStoryboard::cDrawing* mCopy = nullptr;
    uint8_t mOwned = 0;
};

// A copy of a shot right after it; undone as a new shot is.
class cCmdDuplicateShot : public cCmdNewShot {
public:
    cCmdDuplicateShot(cStoryboard* document, cStoryboard::cShot* source);
    int32_t Redo() override;

    cStoryboard::cShot* mSource;
};

class cCmdMoveDrawing : public cUndoInterface {
public:
    cCmdMoveDrawing(cStoryboard* document, cStoryboard::cDrawing* drawing, cStoryboard::cShot* target,
                    int32_t targetIndex);
    ~cCmdMoveDrawing() override;
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cDrawing* mDrawing;
    cStoryboard::cShot* mSourceShot;
    cStoryboard::cShot* mTargetShot;
    int32_t mSourceIndex;
    int32_t mTargetIndex;
    int32_t mSourceShotIndex;
    uint8_t mSourceShotOwned = 0;
};

class cCmdMoveShot : public cUndoInterface {
public:
    cCmdMoveShot(cStoryboard* document, cStoryboard::cShot* shot, int32_t newIndex);
    int64_t MemorySize() override { return sizeof(*this); }
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cShot* mShot;
    int32_t mOldIndex;
    int32_t mNewIndex;
};

// A clip moved out of its shot into a new shot.
class cCmdMoveDrawingNewShot : public cUndoInterface {
public:
    cCmdMoveDrawingNewShot(cStoryboard* document, cStoryboard::cDrawing* drawing, int32_t newShotIndex);
    ~cCmdMoveDrawingNewShot() override;
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cDrawing* mDrawing;
    cStoryboard::cShot* mSourceShot;
    cStoryboard::cShot* mNewShot = nullptr;
    int32_t mSourceIndex;
    int32_t mSourceShotIndex;
    int32_t mNewShotIndex;
    uint8_t mSourceShotOwned = 0;
    uint8_t mNewShotOwned = 0;
};

// A copy of a clip (of any document) put at an index of a shot.
class cCmdPasteDrawing : public cUndoInterface {
public:
    cCmdPasteDrawing(cStoryboard* document, cStoryboard::cDrawing* drawing, cStoryboard::cShot* shot, int32_t index);
    ~cCmdPasteDrawing() override;
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard* mDocument;
    cStoryboard::cDrawing* mDrawing;
    cStoryboard::cShot* mShot;
    int32_t mIndex;
    uint8_t mOwned = 1;
};

// A change of a clip content's bookmarks, kept as the lists before and after it, so that undo gives back also the
// bookmarks that the change dropped or merged.
class cCmdBookmarks : public cUndoInterface {
public:
    cCmdBookmarks(cMultiProject* clip, const cValueArray<int32_t>& before, const cValueArray<int32_t>& after);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cMultiProject* mClip;
    cValueArray<int32_t> mBefore;
    cValueArray<int32_t> mAfter;
};

// Saves every open document whose IsModified is true, in the order of the open documents: the first non-zero result
// of a save, else 0.
int32_t SaveModifiedDocuments();
