#pragma once
#include <cstdint>

#include "document/layer_scribbles.h"
#include "document/undo.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cImageList;
class cLayer;

namespace nBase {
class cUserDataElement;
}

// Undo records of changes to layers, their frames, instances and images, and to the clip's bookmarks. Each Push…Undo
// function is called by an editing operation after it made the change (only PushLayerImageNameUndo makes the change
// itself) and records just enough to go back and forth. When the record cannot be made nothing is recorded and the
// change stays made. Records name layers by pointer and never own one, except the two layer-list records while
// their layer is out of the clip.

// The cMUD… records are objects: constructing one pushes it on the current history.
class cMUDLayerRecord : public cUndoInterface {
public:
    cMUDLayerRecord(int32_t nameId, cLayer* layer);
    cLayer* mLayer;
};

// Exposures added after a frame (undo deletes them again).
class cMUDAddInstances : public cMUDLayerRecord {
public:
    cMUDAddInstances(cLayer* layer, int32_t frame, int32_t count);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t mFrame;
    int32_t mCount;
};

// Exposures removed at a frame (undo adds them back).
class cMUDRemoveInstances : public cMUDLayerRecord {
public:
    cMUDRemoveInstances(cLayer* layer, int32_t frame, int32_t count);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t mFrame;
    int32_t mCount;
};

// An exposure broken out into an image of its own.
class cMUDBreakInstances : public cMUDLayerRecord {
public:
    cMUDBreakInstances(cLayer* layer, int32_t frame);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t mFrame;
};

// Instance mode and instance count of a frame: undo and redo swap the stored value with the layer's.
class cMUDInstanceMode : public cMUDLayerRecord {
public:
    cMUDInstanceMode(cLayer* layer, int32_t frame, int32_t mode);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override { return Undo(); }
    int32_t mFrame;
    int32_t mMode;
};

class cMUDInstanceRefCount : public cMUDLayerRecord {
public:
    cMUDInstanceRefCount(cLayer* layer, int32_t frame, int32_t count);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override { return Undo(); }
    int32_t mFrame;
    int32_t mCount;
};

// A setting of a layer: undo applies the value before the change, redo the value after it.
class cMUDLayerSetting : public cMUDLayerRecord {
public:
    cMUDLayerSetting(int32_t nameId, cLayer* layer, int32_t before, int32_t after);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t mBefore;
    int32_t mAfter;

protected:
    virtual void Apply(int32_t value) = 0;
};

class cMUDAutoBreakInstance : public cMUDLayerSetting {
public:
    cMUDAutoBreakInstance(cLayer* layer, uint8_t before, uint8_t after);

protected:
    void Apply(int32_t value) override;
};

class cMUDAutoStretchLayer : public cMUDLayerSetting {
public:
    cMUDAutoStretchLayer(cLayer* layer, uint8_t before, uint8_t after);

protected:
    void Apply(int32_t value) override;
};

// Values: 1 shown, 0 hidden.
class cMUDLayerActive : public cMUDLayerSetting {
public:
    cMUDLayerActive(cLayer* layer, uint8_t shownBefore, uint8_t shownAfter);

protected:
    void Apply(int32_t value) override;
};

// Values: 1 scribbles shown, 0 hidden.
class cMUDShowScribbles : public cMUDLayerSetting {
public:
    cMUDShowScribbles(cLayer* layer, uint8_t shownBefore, uint8_t shownAfter);

protected:
    void Apply(int32_t value) override;
};

class cMUDLayerBlendingMode : public cMUDLayerSetting {
public:
    cMUDLayerBlendingMode(cLayer* layer, int32_t oldMode, int32_t newMode);

protected:
    void Apply(int32_t value) override;
};

class cMUDLayerPreserveAlpha : public cMUDLayerSetting {
public:
    cMUDLayerPreserveAlpha(cLayer* layer, uint8_t before, uint8_t after);

protected:
    void Apply(int32_t value) override;
};

// The name of the image at one frame.
class cMUDLayerImageName : public cMUDLayerRecord {
public:
    cMUDLayerImageName(cLayer* layer, int32_t frame, const cWString& newName);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t mFrame;
    cWString mNewName;
    cWString mOldName;
};

// User data of the image at one frame. Each element held carries one reference of the record's.
class cMUDLayerRemoveUserData : public cMUDLayerRecord {
public:
    cMUDLayerRemoveUserData(cLayer* layer, int32_t frame, nBase::cUserDataElement* element, const cWString& key);
    ~cMUDLayerRemoveUserData() override;
    int64_t MemorySize() override { return 40; }
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t mFrame;
    nBase::cUserDataElement* mElement;
    cWString mKey;
};

class cMUDLayerSetUserData : public cMUDLayerRecord {
public:
    cMUDLayerSetUserData(cLayer* layer, int32_t frame, nBase::cUserDataElement* previous,
                         nBase::cUserDataElement* element);
    ~cMUDLayerSetUserData() override;
    int64_t MemorySize() override { return 40; }
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t mFrame;
    nBase::cUserDataElement* mPrevious; // null when the key was new
    nBase::cUserDataElement* mElement;
};

// The background entry of a Scribbles layer: undo sets a copy of the old entry, redo of the new one.
class cMUDLayerScribblesBackgroundColor : public cMUDLayerRecord {
public:
    cMUDLayerScribblesBackgroundColor(cLayer* layer, const cScribblesColor& oldEntry, const cScribblesColor& newEntry);
    int64_t MemorySize() override { return 80; }
    int32_t Undo() override;
    int32_t Redo() override;
    cScribblesColor mOld;
    cScribblesColor mNew;
};

// The colour list of a Scribbles layer; the layer's listeners hear of every change.
class cMUDLayerScribblesColors : public cMUDLayerRecord {
public:
    cMUDLayerScribblesColors(cLayer* layer, const tScribblesColorList& oldColors, const tScribblesColorList& newColors);
    int64_t MemorySize() override { return 48; }
    int32_t Undo() override;
    int32_t Redo() override;
    tScribblesColorList mOld;
    tScribblesColorList mNew;
};

// The textures of a Scribbles layer, replaced whole.
class cMUDLayerScribblesTextures : public cMUDLayerRecord {
public:
    cMUDLayerScribblesTextures(cLayer* layer, const tScribblesTextureList& oldTextures,
                               const tScribblesTextureList& newTextures);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;
    tScribblesTextureList mOld;
    tScribblesTextureList mNew;
};

// The source layers of a Scribbles layer: only the ids that differ between the two lists are added or removed, so
// that sources added meanwhile by other means stay.
class cMUDLayerScribblesChangeSources : public cMUDLayerRecord {
public:
    cMUDLayerScribblesChangeSources(cLayer* layer, const cValueArray<int32_t>& oldIds,
                                    const cValueArray<int32_t>& newIds);
    int64_t MemorySize() override { return 48; }
    int32_t Undo() override;
    int32_t Redo() override;
    cValueArray<int32_t> mOld;
    cValueArray<int32_t> mNew;
};

// The current clip's bookmarks at or after a frame moved by a shift. The bookmarks that a shift removes (those that
// would land before the frame) are kept and put back by the step the other way, so undo and redo restore the list
// exactly.
class cMUDMoveMarks : public cUndoInterface {
public:
    // removed: the bookmarks that the change removed (ShiftMarks gives them), or null when it removed none.
    cMUDMoveMarks(int32_t frame, int32_t shift, const cValueArray<int32_t>* removed = nullptr);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t mFrame;
    int32_t mShift;
    cValueArray<int32_t> mRemovedByChange;
    cValueArray<int32_t> mRemovedByUndo;
};

void PushAddInstancesUndo(cLayer* layer, int32_t frame, int32_t count);
void PushRemoveInstancesUndo(cLayer* layer, int32_t frame, int32_t count);
void PushBreakInstancesUndo(cLayer* layer, int32_t frame);
void PushInstanceModeUndo(cLayer* layer, int32_t frame, int32_t mode);
void PushInstanceRefCountUndo(cLayer* layer, int32_t frame, int32_t count);
void PushAutoBreakInstanceUndo(cLayer* layer, uint8_t oldValue, uint8_t newValue);
void PushAutoStretchLayerUndo(cLayer* layer, uint8_t oldValue, uint8_t newValue);
void PushLayerActiveUndo(cLayer* layer, uint8_t shownBefore, uint8_t shownAfter);
void PushShowScribblesUndo(cLayer* layer, uint8_t shownBefore, uint8_t shownAfter);
void PushLayerBlendingModeUndo(cLayer* layer, int32_t oldMode, int32_t newMode);
void PushLayerPreserveAlphaUndo(cLayer* layer, uint8_t oldValue, uint8_t newValue);
// The layer's opacity (0-255) before and after a change; undo and redo set it and show it.
void PushLayerOpacityUndo(cLayer* layer, int32_t oldOpacity, int32_t newOpacity);
// Records and makes the change: the layer takes the new name; undo gives it the old one back.
void PushLayerNameUndo(cLayer* layer, const cWString& newName);
// Records and makes the change: the image at the frame takes the new name.
void PushLayerImageNameUndo(cLayer* layer, int32_t frame, const cWString& newName);
void PushLayerRemoveUserDataUndo(cLayer* layer, int32_t frame, nBase::cUserDataElement* element, const cWString& key);
void PushLayerSetUserDataUndo(cLayer* layer, int32_t frame, nBase::cUserDataElement* previous,
                              nBase::cUserDataElement* element);
void PushScribblesBackgroundUndo(cLayer* layer, const cScribblesColor& oldEntry, const cScribblesColor& newEntry);
void PushScribblesColorsUndo(cLayer* layer, const tScribblesColorList& oldColors, const tScribblesColorList& newColors);
// Records the layer's texture list as it is now, before the caller gives the layer newTextures.
void PushScribblesTexturesUndo(cLayer* layer, const tScribblesTextureList& newTextures);
void PushScribblesSourcesUndo(cLayer* layer, const cValueArray<int32_t>& oldIds, const cValueArray<int32_t>& newIds);
void PushMoveMarksUndo(int32_t frame, int32_t shift, const cValueArray<int32_t>* removed = nullptr);

// Plain records.
// The current layer and frame changed. A run of selection changes merges into the newest selection record.
void PushLayerSelectionUndo(cLayer* oldLayer, cLayer* newLayer, int32_t oldFrame, int32_t newFrame);
// The undo function of the selection record (the document's modified test skips such records).
tUndoFunction LayerSelectionUndoFunction();
// Takes over a full copy of the layer made before a change; undo and redo swap the layer with it.
void PushLayerSnapshotUndo(cLayer* layer, cLayer* copy);
// After the layer was put into its clip.
void PushLayerOrderUndo(cLayer* layer);
// After the layer was taken out of its clip after previous (null: it was the top layer); the record owns it now.
void PushLayerRemovedUndo(cLayer* layer, cLayer* previous);
// The layer is to go back after neighbour (null: to the top) on undo; undo and redo swap.
void PushLayerReorderUndo(cLayer* layer, cLayer* neighbour, uint8_t refresh);
void PushMoveLayerUndo(int32_t undoFrameShift, int32_t undoPosition, int32_t redoFrameShift, int32_t redoPosition);
// The layer's first frame before the change; undo and redo swap it with the layer's.
void PushLayerStartUndo(cLayer* layer, int32_t firstFrame);
// The layer's frame range, the clip's current frame and (Sequence and Scribbles layers) its images before a change;
// the record takes the list over.
void PushLayerRangeUndo(cLayer* layer, int32_t firstFrame, int32_t lastFrame, int32_t currentFrame, cImageList* list);
// Entry k of the list swaps with the layer's image at firstFrame + k; the record takes the list over.
void PushImageSwapUndo(cLayer* layer, cImageList* list, int32_t firstFrame);
// Frames first to last were pasted into the current layer.
void PushPasteImagesUndo(int32_t firstFrame, int32_t lastFrame);
// count frames were removed at the frame of the current layer; list holds their images (taken over). With shift the
// layer's range had moved on by count.
void PushRemoveFramesUndo(cImageList* list, int32_t frame, int32_t count, uint8_t shift);

// Frame edits of the current layer of the current clip.
// count frames were inserted after the current frame (duplicates of it when duplicate is set, else empty).
void PushInsertFramesUndo(int32_t count, int32_t duplicate);
// count empty frames were inserted at the frame.
void PushInsertEmptyFramesUndo(int32_t frame, int32_t count);
// Every frame from first to last was duplicated count times (the copies follow their frame).
void PushDuplicateRangeUndo(int32_t count, int32_t firstFrame, int32_t lastFrame);

// Frame edits of a set of layers of the current clip, named by their positions in the layer list (top = 0).
// Undo of each deletes up to count frames at the frame of every listed layer (a layer left without frames gets one
// empty frame; layers starting after the frame move back by count).
void PushListedLayersInsertEmptyUndo(int32_t frame, int32_t count, const cValueArray<int32_t>& positions);
void PushListedLayersAddExposuresUndo(int32_t frame, int32_t count, const cValueArray<int32_t>& positions);
void PushListedLayersDuplicateUndo(int32_t frame, int32_t count, const cValueArray<int32_t>& positions);
