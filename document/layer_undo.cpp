/*
 * Keeps the undo steps for edits of layers and their frames, and replays them in both directions.
 * A step is either an object with Undo and Redo methods, handed to Keep, or a plain struct handed
 * to PushUndo together with its undo, redo, size and free functions. Most push functions only
 * record a change that the caller makes; a few make it too. Records hold layer pointers, frame
 * numbers or list positions, and some act on whatever layer and frame are current, so steps must
 * be replayed in history order. Many records swap their stored state with the layer's, so that one
 * function serves undo and redo.
 */
#include "document/layer_undo.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "document/image_change.h"
#include "document/image_list.h"
#include "document/internal/edit_support.h"
#include "document/internal/layer_frame_rules.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"

namespace {

using nLayerFrameRules::DeleteFrames;
using nLayerFrameRules::InsertFramesAfter;

// Localised names of the records.
constexpr int32_t kTextAddInstances = 10085016;
constexpr int32_t kTextRemoveInstances = 10085040;
constexpr int32_t kTextBreakInstances = 10085085;
constexpr int32_t kTextInstanceMode = 10085091;
constexpr int32_t kTextInstanceRefCount = 10085054;
constexpr int32_t kTextAutoBreakInstance = 11085104;
constexpr int32_t kTextAutoStretchLayer = 11085105;
constexpr int32_t kTextLayerActive = 10085103;
constexpr int32_t kTextShowScribbles = 11085115;
constexpr int32_t kTextBlendingMode = 10085043;
constexpr int32_t kTextPreserveAlpha = 11085152;
constexpr int32_t kTextImageName = 10085087;
constexpr int32_t kTextLayerOpacity = 10085036;
constexpr int32_t kTextLayerName = 10085014;
// Shared by the record that removes an entry and the one that sets it.
constexpr int32_t kTextUserData = 11085116;
constexpr int32_t kTextMoveMarks = 10085080;
constexpr int32_t kStepScribblesBackground = 11085119;
constexpr int32_t kTextScribblesColors = 11085150;
constexpr int32_t kTextScribblesTextures = 11085051;
constexpr int32_t kTextScribblesSources = 11085117;
constexpr int32_t kTextLayerSelection = 10085047;
constexpr int32_t kTextLayerSnapshot = 10085047;
constexpr int32_t kTextLayerOrder = 10085009;
constexpr int32_t kTextLayerRemoved = 10085039;
// Names two kinds of step: a layer put after another neighbour, and a move of the current layer by
// position and frame shift.
constexpr int32_t kTextLayerReorder = 10085042;
constexpr int32_t kTextLayerStart = 10085037;
constexpr int32_t kTextLayerRange = 10085038;
constexpr int32_t kTextImageSwap = 11085007;
constexpr int32_t kTextPasteImages = 10085024;
constexpr int32_t kTextRemoveFrames = 10085040;
// Shared by three kinds of step: frames inserted after the current one, empty frames inserted at a
// given frame, and empty frames inserted in several layers.
constexpr int32_t kTextInsertFrames = 10085006;
constexpr int32_t kTextDuplicateFrames = 10085052;

using nEditSupport::Localized;

void EndInput() {
    nToolkit::Hooks().BeginInputMode(0);
}

// Reloads the current image after frames changed and tells the panels.
void ReloadAndRefreshPanel() {
    SetCurrentImageIndex(0, 0);
    RefreshLayerPanel(false);
}

// Ends input mode and runs the edit on the current clip's current layer; when the edit reports success the image is
// reloaded. False when there is no current layer or the edit failed.
template <class tEdit> bool EditCurrentLayer(tEdit edit) {
    EndInput();
    cMultiProject* clip = GetCurrentProject();
    // A missing project is treated like a missing current layer, so the edit is never called with
    // a null clip or layer.
    cLayer* layer = clip ? clip->mCurrentLayer : nullptr;
    if (!layer || !edit(clip, layer))
        return false;
    ReloadAndRefreshPanel();
    return true;
}

// The layer's list that exposures and instances live in, and that a range record keeps: Sequence layers' images,
// Scribbles layers' source images; none for other types.
cImageList** RangeListOf(cLayer* layer) {
    // The address of the member is returned, not its value, so that LayerRangeSwap can put another
    // list in its place.
    if (layer->mType == cLayer::kTypeSequence)
        return &layer->mSequenceImages;
    if (layer->mType == cLayer::kTypeScribbles)
        return &layer->mScribblesSource;
    return nullptr;
}

// Null has two meanings here: the layer type has no such list, or it has one that is not set.
// Callers test the one result and skip the edit in both cases.
cImageList* InstanceList(cLayer* layer) {
    cImageList** list = RangeListOf(layer);
    return list ? *list : nullptr;
}

using nEditSupport::Keep;

// Inserts entry index of the list as a new image at the frame. The insertion only places the entry; the layer's
// range is the inserter's to grow, by one frame per image (an Image layer too, whose removed frames come back).
bool InsertFromList(cLayer* layer, int32_t frame, cImageList& list, int32_t index) {
    // Zero means that nothing was placed. The range must then stay as it is, or the layer would
    // claim one frame more than it has images.
    if (layer->InsertImageFromList(frame, list, index) == 0)
        return false;
    ++layer->mLastFrame;
    return true;
}

} // namespace

// ---- cMUD records -------------------------------------------------------------------------------------------------

cMUDLayerRecord::cMUDLayerRecord(int32_t nameId, cLayer* layer) : cUndoInterface(Localized(nameId)), mLayer(layer) {}

// Holds only the position and the number of exposures; pictures need not be stored, because
// exposures can be added again from the frame they follow.
cMUDAddInstances::cMUDAddInstances(cLayer* layer, int32_t frame, int32_t count)
    : cMUDLayerRecord(kTextAddInstances, layer), mFrame(frame), mCount(count) {}

int32_t cMUDAddInstances::Undo() {
    BeginImageEdit();
    // The exposures were added after mFrame, so the first of them is one frame later. With mFrame
    // 5 and mCount 2, frames 6 and 7 are deleted and frame 5 stays.
    DeleteFrames(mLayer, mFrame + 1, mCount);
    ReloadAndRefreshPanel();
    return 1;
}

int32_t cMUDAddInstances::Redo() {
    BeginImageEdit();
    mLayer->AddExposures(mFrame, mCount);
    ReloadAndRefreshPanel();
    return 1;
}

// Here mFrame is the first removed frame, unlike in cMUDAddInstances, where it is the frame before
// the first added one.
cMUDRemoveInstances::cMUDRemoveInstances(cLayer* layer, int32_t frame, int32_t count)
    : cMUDLayerRecord(kTextRemoveInstances, layer), mFrame(frame), mCount(count) {}

int32_t cMUDRemoveInstances::Undo() {
    BeginImageEdit();
    // AddExposures adds after the frame it is given, hence the minus one. With mFrame 5 and mCount
    // 2 it is called with frame 4, and the exposures are back at 5 and 6.
    mLayer->AddExposures(mFrame - 1, mCount);
    ReloadAndRefreshPanel();
    return 1;
}

int32_t cMUDRemoveInstances::Redo() {
    BeginImageEdit();
    DeleteFrames(mLayer, mFrame, mCount);
    ReloadAndRefreshPanel();
    return 1;
}

cMUDBreakInstances::cMUDBreakInstances(cLayer* layer, int32_t frame)
    : cMUDLayerRecord(kTextBreakInstances, layer), mFrame(frame) {}

// Turns the separate image at the frame back into a link. The separate image is not kept in the
// record, since Redo can make it again with Unlink.
int32_t cMUDBreakInstances::Undo() {
    if (cImageList* list = InstanceList(mLayer)) {
        // Lists count from the layer's first frame: frame 12 of a layer that starts at frame 10 is
        // entry 2.
        const int32_t i = mFrame - mLayer->mFirstFrame;
        // The image is removed only once the link is in. If the insertion fails, the list keeps
        // its image and its length, and the later frames stay in step.
        if (list->InsertLink(i) != 0)
            list->RemoveImage(i);
    }
    RefreshCurrentImage(false);
    return 1;
}

int32_t cMUDBreakInstances::Redo() {
    if (cImageList* list = InstanceList(mLayer))
        list->Unlink(mFrame - mLayer->mFirstFrame);
    RefreshCurrentImage(false);
    return 1;
}

// The mode passed in is the one to go back to, that is the mode before the change.
cMUDInstanceMode::cMUDInstanceMode(cLayer* layer, int32_t frame, int32_t mode)
    : cMUDLayerRecord(kTextInstanceMode, layer), mFrame(frame), mMode(mode) {}

// Exchanges the stored mode with the layer's. If the record holds 1 and the layer 2, the layer
// gets 1 and the record 2, so running the same exchange again brings 2 back.
int32_t cMUDInstanceMode::Undo() {
    const int32_t present = mLayer->GetInstanceMode(mFrame);
    mLayer->SetInstanceMode(mFrame, mMode);
    mMode = present;
    return 1;
}

cMUDInstanceRefCount::cMUDInstanceRefCount(cLayer* layer, int32_t frame, int32_t count)
    : cMUDLayerRecord(kTextInstanceRefCount, layer), mFrame(frame), mCount(count) {}

int32_t cMUDInstanceRefCount::Undo() {
    // The present count has to be read before the set overwrites it; it becomes the value for the
    // next exchange, as with the instance mode.
    const int32_t present = mLayer->GetInstanceCount(mFrame);
    mLayer->SetInstanceCount(mFrame, mCount);
    mCount = present;
    return 1;
}

// Base for settings that fit in one integer. It stores both values and leaves the setting itself
// to Apply, so a derived record needs only a name and an Apply. As full values are set rather than
// toggled, replaying the same direction twice gives the same result.
cMUDLayerSetting::cMUDLayerSetting(int32_t nameId, cLayer* layer, int32_t before, int32_t after)
    : cMUDLayerRecord(nameId, layer), mBefore(before), mAfter(after) {}

int32_t cMUDLayerSetting::Undo() {
    Apply(mBefore);
    return 1;
}

int32_t cMUDLayerSetting::Redo() {
    Apply(mAfter);
    return 1;
}

cMUDAutoBreakInstance::cMUDAutoBreakInstance(cLayer* layer, uint8_t before, uint8_t after)
    : cMUDLayerSetting(kTextAutoBreakInstance, layer, before, after) {}

// Any value other than zero switches the setting on.
void cMUDAutoBreakInstance::Apply(int32_t value) {
    mLayer->SetAutoBreakInstance(value != 0);
    RefreshLayerPanel(false);
}

cMUDAutoStretchLayer::cMUDAutoStretchLayer(cLayer* layer, uint8_t before, uint8_t after)
    : cMUDLayerSetting(kTextAutoStretchLayer, layer, before, after) {}

// The setting that the records call auto stretch is the layer's auto create instance switch.
void cMUDAutoStretchLayer::Apply(int32_t value) {
    mLayer->SetAutoCreateInstance(value != 0);
    RefreshLayerPanel(false);
}

cMUDLayerActive::cMUDLayerActive(cLayer* layer, uint8_t shownBefore, uint8_t shownAfter)
    : cMUDLayerSetting(kTextLayerActive, layer, shownBefore, shownAfter) {}

// The record speaks of shown, the layer stores hidden, so the sense is turned round: 1 clears the
// flag, and any other value sets it. The other bits of mFlags are left alone.
void cMUDLayerActive::Apply(int32_t value) {
    if (value == 1)
        mLayer->mFlags &= ~cLayer::kFlagHidden;
    else
        mLayer->mFlags |= cLayer::kFlagHidden;
    // Without a current project there is no thumbnail to invalidate; the flag is changed all the
    // same.
    if (cMultiProject* clip = GetCurrentProject())
        nStoryboard::Hooks().InvalidateThumbnail(clip);
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

cMUDShowScribbles::cMUDShowScribbles(cLayer* layer, uint8_t shownBefore, uint8_t shownAfter)
    : cMUDLayerSetting(kTextShowScribbles, layer, shownBefore, shownAfter) {}

// Uses the same reversed sense as cMUDLayerActive, but on a flag of its own, so hiding the
// scribbles does not hide the layer.
void cMUDShowScribbles::Apply(int32_t value) {
    if (value == 1)
        mLayer->mFlags &= ~cLayer::kFlagScribblesHidden;
    else
        mLayer->mFlags |= cLayer::kFlagScribblesHidden;
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

cMUDLayerBlendingMode::cMUDLayerBlendingMode(cLayer* layer, int32_t oldMode, int32_t newMode)
    : cMUDLayerSetting(kTextBlendingMode, layer, oldMode, newMode) {}

// Changes how the layer is drawn, so the picture is refreshed as well as the panel; the two
// automatic settings above refresh the panel alone.
void cMUDLayerBlendingMode::Apply(int32_t value) {
    mLayer->SetBlendingMode(value);
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

cMUDLayerPreserveAlpha::cMUDLayerPreserveAlpha(cLayer* layer, uint8_t before, uint8_t after)
    : cMUDLayerSetting(kTextPreserveAlpha, layer, before, after) {}

void cMUDLayerPreserveAlpha::Apply(int32_t value) {
    mLayer->SetPreserveTransparency(value != 0);
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

// The old name is read from the layer here, so the record has to be built before the new name is
// set. Built afterwards, it would hold the new name twice and undo would change nothing.
cMUDLayerImageName::cMUDLayerImageName(cLayer* layer, int32_t frame, const cWString& newName)
    : cMUDLayerRecord(kTextImageName, layer), mFrame(frame), mNewName(newName), mOldName(layer->GetImageName(frame)) {}

// Counts two bytes for each character of both names on top of a fixed share. Names of 5 and 3
// characters give 44 + 10 + 6 = 60.
int64_t cMUDLayerImageName::MemorySize() {
    return 44 + 2 * int64_t(mNewName.Length()) + 2 * int64_t(mOldName.Length());
}

int32_t cMUDLayerImageName::Undo() {
    mLayer->SetImageName(mFrame, mOldName);
    RefreshLayerPanel(false);
    return 1;
}

int32_t cMUDLayerImageName::Redo() {
    mLayer->SetImageName(mFrame, mNewName);
    RefreshLayerPanel(false);
    return 1;
}

// Takes a reference of its own on the element, so that the element outlives its removal from the
// image's list and can be put back. The element may be null; Undo then has nothing to restore.
cMUDLayerRemoveUserData::cMUDLayerRemoveUserData(cLayer* layer, int32_t frame, nBase::cUserDataElement* element,
                                                 const cWString& key)
    : cMUDLayerRecord(kTextUserData, layer), mFrame(frame), mElement(element), mKey(key) {
    if (mElement)
        mElement->AddRef();
}

// Gives back the reference taken in the constructor. If the list holds the element again, that use
// does not depend on this record.
cMUDLayerRemoveUserData::~cMUDLayerRemoveUserData() {
    nBase::cRefCountObject::Release(mElement);
}

int32_t cMUDLayerRemoveUserData::Undo() {
    // The list is fetched anew on each replay, as it belongs to the image now at the frame; a null
    // list makes the step a no-op that still reports success.
    cPointerArray* list = mLayer->GetImageUserData(mFrame);
    if (list && mElement)
        UserDataSet(*list, mElement);
    return 1;
}

// Removes by key and not by element, so it works even when no element was recorded.
int32_t cMUDLayerRemoveUserData::Redo() {
    if (cPointerArray* list = mLayer->GetImageUserData(mFrame))
        UserDataRemove(*list, mKey);
    return 1;
}

// A null previous element means that the key was not in the list before the change. Each element
// that is present gets a reference held by the record, since either of them may be out of the list
// while the step is in the history.
cMUDLayerSetUserData::cMUDLayerSetUserData(cLayer* layer, int32_t frame, nBase::cUserDataElement* previous,
                                           nBase::cUserDataElement* element)
    : cMUDLayerRecord(kTextUserData, layer), mFrame(frame), mPrevious(previous), mElement(element) {
    if (mPrevious)
        mPrevious->AddRef();
    if (mElement)
        mElement->AddRef();
}

cMUDLayerSetUserData::~cMUDLayerSetUserData() {
    nBase::cRefCountObject::Release(mPrevious);
    nBase::cRefCountObject::Release(mElement);
}

int32_t cMUDLayerSetUserData::Undo() {
    cPointerArray* list = mLayer->GetImageUserData(mFrame);
    if (!list)
        return 1;
    // With a previous element, that element is set again. Without one the entry was new, so it is
    // taken out by the name of the element that was set.
    if (mPrevious)
        UserDataSet(*list, mPrevious);
    else if (mElement)
        UserDataRemove(*list, mElement->Name());
    return 1;
}

int32_t cMUDLayerSetUserData::Redo() {
    cPointerArray* list = mLayer->GetImageUserData(mFrame);
    if (list && mElement)
        UserDataSet(*list, mElement);
    return 1;
}

// The marks that the shift removed are optional; with a null pointer the list stays empty and Undo
// only shifts back. They are stored by value, so the caller's list need not outlive the call.
cMUDMoveMarks::cMUDMoveMarks(int32_t frame, int32_t shift, const cValueArray<int32_t>* removed)
    : cUndoInterface(Localized(kTextMoveMarks)), mFrame(frame), mShift(shift) {
    if (removed)
        mRemovedByChange = *removed;
}

// Both lists change as the step is undone and redone, so the size is worked out from their present
// counts.
int64_t cMUDMoveMarks::MemorySize() {
    return 16 + int64_t(mRemovedByChange.Count() + mRemovedByUndo.Count()) * int64_t(sizeof(int32_t));
}

namespace {

// Puts bookmarks back into the ascending list, leaving out those already there.
void RestoreMarks(cMultiProject* clip, const cValueArray<int32_t>& marks) {
    // Looks for the first bookmark that is not lower than the one to restore. In 3, 8, 12 the mark
    // 10 stops at index 2 and goes in before 12; the mark 8 stops at index 1, is found equal and
    // is left out. The test for the end comes first, so that no entry past the end is read.
    for (int32_t i = 0; i < marks.Count(); ++i) {
        int32_t at = 0;
        while (at < clip->mMarks.Count() && clip->mMarks[at] < marks[i])
            ++at;
        if (at == clip->mMarks.Count() || clip->mMarks[at] != marks[i])
            clip->mMarks.InsertAt(at, marks[i]);
    }
}

} // namespace

// Shifts the bookmarks the other way, then puts back those that the change had removed. The shift
// has to come first, or the restored marks would be shifted too.
int32_t cMUDMoveMarks::Undo() {
    if (cMultiProject* clip = GetCurrentProject()) {
        // A shift back can remove bookmarks as well. They are gathered for Redo to restore, and
        // the list is emptied first so that marks from an earlier undo do not mix with them.
        mRemovedByUndo.Clear();
        clip->ShiftMarks(mFrame, -mShift, &mRemovedByUndo);
        RestoreMarks(clip, mRemovedByChange);
    }
    return 1;
}

// Mirror of Undo: the list of marks lost by the change is gathered afresh, and the marks lost by
// the last undo come back after the shift.
int32_t cMUDMoveMarks::Redo() {
    if (cMultiProject* clip = GetCurrentProject()) {
        mRemovedByChange.Clear();
        clip->ShiftMarks(mFrame, mShift, &mRemovedByChange);
        RestoreMarks(clip, mRemovedByUndo);
    }
    return 1;
}

// Records only. The layer is not touched here, so the caller makes the edit; frame is the one that
// the new exposures follow.
void PushAddInstancesUndo(cLayer* layer, int32_t frame, int32_t count) {
    Keep(new (std::nothrow) cMUDAddInstances(layer, frame, count));
}

// Here frame is the first removed one, as cMUDRemoveInstances expects.
void PushRemoveInstancesUndo(cLayer* layer, int32_t frame, int32_t count) {
    Keep(new (std::nothrow) cMUDRemoveInstances(layer, frame, count));
}

void PushBreakInstancesUndo(cLayer* layer, int32_t frame) {
    Keep(new (std::nothrow) cMUDBreakInstances(layer, frame));
}

// Pass the mode from before the change; the new one is read from the layer when the step is
// undone.
void PushInstanceModeUndo(cLayer* layer, int32_t frame, int32_t mode) {
    Keep(new (std::nothrow) cMUDInstanceMode(layer, frame, mode));
}

// As with the mode, count is the value from before the change.
void PushInstanceRefCountUndo(cLayer* layer, int32_t frame, int32_t count) {
    Keep(new (std::nothrow) cMUDInstanceRefCount(layer, frame, count));
}

void PushAutoBreakInstanceUndo(cLayer* layer, uint8_t oldValue, uint8_t newValue) {
    Keep(new (std::nothrow) cMUDAutoBreakInstance(layer, oldValue, newValue));
}

void PushAutoStretchLayerUndo(cLayer* layer, uint8_t oldValue, uint8_t newValue) {
    Keep(new (std::nothrow) cMUDAutoStretchLayer(layer, oldValue, newValue));
}

void PushLayerActiveUndo(cLayer* layer, uint8_t shownBefore, uint8_t shownAfter) {
    Keep(new (std::nothrow) cMUDLayerActive(layer, shownBefore, shownAfter));
}

void PushShowScribblesUndo(cLayer* layer, uint8_t shownBefore, uint8_t shownAfter) {
    Keep(new (std::nothrow) cMUDShowScribbles(layer, shownBefore, shownAfter));
}

void PushLayerBlendingModeUndo(cLayer* layer, int32_t oldMode, int32_t newMode) {
    Keep(new (std::nothrow) cMUDLayerBlendingMode(layer, oldMode, newMode));
}

void PushLayerPreserveAlphaUndo(cLayer* layer, uint8_t oldValue, uint8_t newValue) {
    Keep(new (std::nothrow) cMUDLayerPreserveAlpha(layer, oldValue, newValue));
}

namespace {

// The layer's opacity byte: undo and redo set the stored value and show the picture again.
class cMUDLayerOpacity : public cMUDLayerSetting {
public:
    cMUDLayerOpacity(cLayer* layer, int32_t before, int32_t after)
        : cMUDLayerSetting(kTextLayerOpacity, layer, before, after) {}

protected:
    void Apply(int32_t value) override {
        // Values beyond the range of a byte are held at its ends: 300 is stored as 255 and -5 as
        // 0.
        mLayer->mDensity = std::clamp(value, 0, 255);
        RefreshLayerPanel(false);
        RefreshCurrentImage(true);
    }
};

// The layer's name: undo and redo swap the stored name with the layer's.
class cMUDLayerName : public cMUDLayerRecord {
public:
    // Takes the name that the layer does not keep, which on the first push is the old one.
    cMUDLayerName(cLayer* layer, const cWString& name) : cMUDLayerRecord(kTextLayerName, layer), mName(name) {}
    // Follows the name held at the moment, so the size can differ before and after an undo.
    int64_t MemorySize() override { return 24 + 2 * int64_t(mName.Length()); }
    int32_t Undo() override { return Swap(); }
    int32_t Redo() override { return Swap(); }

private:
    // After an undo the record holds the newer name, ready for redo. With "Sky" stored and "Cloud"
    // on the layer, one call leaves "Sky" on the layer and "Cloud" stored; the next call reverses
    // that.
    int32_t Swap() {
        std::swap(mName, mLayer->mName);
        RefreshLayerPanel(false);
        return 1;
    }
    cWString mName;
};

} // namespace

// Equal values make no step, so an undo is not spent on a change that was none. The layer's
// opacity is not set here.
void PushLayerOpacityUndo(cLayer* layer, int32_t oldOpacity, int32_t newOpacity) {
    if (layer != nullptr && oldOpacity != newOpacity)
        Keep(new (std::nothrow) cMUDLayerOpacity(layer, oldOpacity, newOpacity));
}

// Unlike most push functions this one also makes the change. A null layer or an unchanged name
// leaves both the layer and the history as they are.
void PushLayerNameUndo(cLayer* layer, const cWString& newName) {
    if (layer == nullptr || layer->mName == newName)
        return;
    // The record keeps the old name; the change is made whether or not it could be recorded.
    Keep(new (std::nothrow) cMUDLayerName(layer, layer->mName));
    layer->mName = newName;
}

void PushLayerImageNameUndo(cLayer* layer, int32_t frame, const cWString& newName) {
    if (!layer)
        return;
    // The record has to come first, because its constructor reads the old name from the layer.
    Keep(new (std::nothrow) cMUDLayerImageName(layer, frame, newName));
    // The change is made whether or not it could be recorded.
    layer->SetImageName(frame, newName);
    RefreshLayerPanel(false);
}

void PushLayerRemoveUserDataUndo(cLayer* layer, int32_t frame, nBase::cUserDataElement* element, const cWString& key) {
    Keep(new (std::nothrow) cMUDLayerRemoveUserData(layer, frame, element, key));
}

// Pass null as previous when the key had no entry, so that undo removes the new entry instead of
// restoring an old one.
void PushLayerSetUserDataUndo(cLayer* layer, int32_t frame, nBase::cUserDataElement* previous,
                              nBase::cUserDataElement* element) {
    Keep(new (std::nothrow) cMUDLayerSetUserData(layer, frame, previous, element));
}

void PushScribblesBackgroundUndo(cLayer* layer, const cScribblesColor& oldEntry, const cScribblesColor& newEntry) {
    Keep(new (std::nothrow) cMUDLayerScribblesBackgroundColor(layer, oldEntry, newEntry));
}

void PushScribblesColorsUndo(cLayer* layer, const tScribblesColorList& oldColors,
                             const tScribblesColorList& newColors) {
    Keep(new (std::nothrow) cMUDLayerScribblesColors(layer, oldColors, newColors));
}

// The old textures are not passed in but read from the layer, so this must be called before the
// new ones are set. A layer that gives no texture list gets no step.
void PushScribblesTexturesUndo(cLayer* layer, const tScribblesTextureList& newTextures) {
    const tScribblesTextureList* now = layer != nullptr ? layer->GetScribblesTextures() : nullptr;
    if (now != nullptr) {
        Keep(new (std::nothrow) cMUDLayerScribblesTextures(layer, *now, newTextures));
    }
}

void PushScribblesSourcesUndo(cLayer* layer, const cValueArray<int32_t>& oldIds, const cValueArray<int32_t>& newIds) {
    Keep(new (std::nothrow) cMUDLayerScribblesChangeSources(layer, oldIds, newIds));
}

// The frame and the shift are those of the change as it was made; Undo negates the shift itself.
void PushMoveMarksUndo(int32_t frame, int32_t shift, const cValueArray<int32_t>* removed) {
    Keep(new (std::nothrow) cMUDMoveMarks(frame, shift, removed));
}

// ---- Scribbles records ------------------------------------------------------------------------------------------

cMUDLayerScribblesBackgroundColor::cMUDLayerScribblesBackgroundColor(cLayer* layer, const cScribblesColor& oldEntry,
                                                                     const cScribblesColor& newEntry)
    : cMUDLayerRecord(kStepScribblesBackground, layer), mOld(oldEntry), mNew(newEntry) {}

int32_t cMUDLayerScribblesBackgroundColor::Undo() {
    mLayer->SetScribblesBackground(mOld);
    return 1;
}

int32_t cMUDLayerScribblesBackgroundColor::Redo() {
    mLayer->SetScribblesBackground(mNew);
    return 1;
}

cMUDLayerScribblesColors::cMUDLayerScribblesColors(cLayer* layer, const tScribblesColorList& oldColors,
                                                   const tScribblesColorList& newColors)
    : cMUDLayerRecord(kTextScribblesColors, layer), mOld(oldColors), mNew(newColors) {}

int32_t cMUDLayerScribblesColors::Undo() {
    // The colours are set before the listeners are told, so that a listener that reads the layer
    // finds the restored colours.
    mLayer->SetScribblesColors(mOld);
    mLayer->NotifyScribblesListeners();
    return 1;
}

int32_t cMUDLayerScribblesColors::Redo() {
    mLayer->SetScribblesColors(mNew);
    mLayer->NotifyScribblesListeners();
    return 1;
}

cMUDLayerScribblesTextures::cMUDLayerScribblesTextures(cLayer* layer, const tScribblesTextureList& oldTextures,
                                                       const tScribblesTextureList& newTextures)
    : cMUDLayerRecord(kTextScribblesTextures, layer), mOld(oldTextures), mNew(newTextures) {}

// Adds up both lists: for each texture its own bytes and four bytes for each colour in its two
// colour lists. A texture with 3 deformation and 2 application colours adds its size plus 20.
int64_t cMUDLayerScribblesTextures::MemorySize() {
    int64_t size = int64_t(sizeof(*this));
    for (const tScribblesTextureList* list : {&mOld, &mNew}) {
        for (const cScribblesTexture& texture : *list) {
            size += int64_t(sizeof(texture)) +
                    4 * int64_t(texture.mDeformationColors.size() + texture.mApplicationColors.size());
        }
    }
    return size;
}

int32_t cMUDLayerScribblesTextures::Undo() {
    mLayer->SetScribblesTextures(mOld);
    mLayer->NotifyScribblesListeners();
    return 1;
}

int32_t cMUDLayerScribblesTextures::Redo() {
    mLayer->SetScribblesTextures(mNew);
    mLayer->NotifyScribblesListeners();
    return 1;
}

namespace {

// Plain search from the start; an empty list holds no id.
bool HasId(const cValueArray<int32_t>& ids, int32_t id) {
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (ids[i] == id)
            return true;
    }
    return false;
}

// Ids only in `wanted` are added to the layer's sources, then ids only in `unwanted` are removed.
void SwitchSources(cLayer* layer, const cValueArray<int32_t>& wanted, const cValueArray<int32_t>& unwanted) {
    // Ids in both lists are left alone, so those sources are not removed and added again. With 1,
    // 2, 4 wanted and 1, 3 unwanted, sources 2 and 4 are added, then 3 is removed, and 1 is not
    // touched.
    for (int32_t i = 0; i < wanted.Count(); ++i) {
        if (!HasId(unwanted, wanted[i]))
            layer->AddScribblesSource(wanted[i]);
    }
    for (int32_t i = 0; i < unwanted.Count(); ++i) {
        if (!HasId(wanted, unwanted[i]))
            layer->RemoveScribblesSource(unwanted[i]);
    }
}

} // namespace

cMUDLayerScribblesChangeSources::cMUDLayerScribblesChangeSources(cLayer* layer, const cValueArray<int32_t>& oldIds,
                                                                 const cValueArray<int32_t>& newIds)
    : cMUDLayerRecord(kTextScribblesSources, layer), mOld(oldIds), mNew(newIds) {}

// Undo and Redo differ only in which list is wanted. The step works by difference, so sources that
// are in neither list stay on the layer.
int32_t cMUDLayerScribblesChangeSources::Undo() {
    SwitchSources(mLayer, mOld, mNew);
    return 1;
}

int32_t cMUDLayerScribblesChangeSources::Redo() {
    SwitchSources(mLayer, mNew, mOld);
    return 1;
}

// ---- Plain records ------------------------------------------------------------------------------------------------

namespace {

// Pushes a plain record allocated with new; it is deleted again when the history does not take it.
template <class tRecord>
void PushPlain(int32_t nameId, tRecord* record, tUndoFunction undo, tUndoFunction redo, tUndoSizeFunction size,
               tUndoFreeFunction free) {
    // A null record ends the call at once, so callers can pass the result of a failed allocation
    // straight in; the edit then simply has no step. For a refused record its own free function is
    // used, so lists or layers that it owns go with it.
    if (record && !PushUndo(Localized(nameId), record, undo, redo, size, free))
        free(record);
}

// The history knows its records as untyped pointers. The cast back to the real type is needed for
// the destructor to run, which matters for cListedLayersRecord with its vector.
template <class tRecord> void FreePlain(void* object) {
    delete static_cast<tRecord*>(object);
}

// Records of a fixed size.
template <int64_t kSize> int64_t FixedSize(void*) {
    return kSize;
}

// Records that own an image list (or none): their own bytes plus the list's; the list goes with the record.
template <class tRecord, int64_t kOwnSize> int64_t ListRecordSize(void* object) {
    // A record's list can come and go as the step is replayed, so the size is worked out from what
    // it holds at the moment.
    cImageList* list = static_cast<tRecord*>(object)->list;
    return kOwnSize + (list ? list->MemorySize(-1) : 0);
}

template <class tRecord> void ListRecordFree(void* object) {
    auto* record = static_cast<tRecord*>(object);
    // The list may be null, for instance once a redone paste has used it up; deleting null does
    // nothing.
    delete record->list;
    delete record;
}

// Makes a layer and frame of the current clip current without recording it.
void MakeCurrent(cLayer* layer, int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    if (!clip)
        return;
    // The layer is made current only if the clip finds this very layer under its id. Otherwise the
    // current layer stays as it is, while the frame is still set.
    if (layer && cMultiProject::FindLayerById(clip, layer->mId) == layer)
        clip->mCurrentLayer = layer;
    clip->mCurrentFrame = frame;
    SetCurrentImageIndex(0, 0);
    RefreshLayerPanel(false);
}

// Keeps the clip's current layer pointing into its list after the record took a layer out. Taking a layer out
// leaves the current layer alone (the remove command makes a neighbour current first, and a group's selection record
// does the same on undo); a record undone on its own moves it here, since the record may free the layer.
void ForgetIfCurrent(cMultiProject* clip, cLayer* layer, cLayer* replacement) {
    if (clip && clip->mCurrentLayer == layer) {
        // Without a replacement the first layer left in the clip is taken.
        clip->mCurrentLayer = replacement ? replacement : clip->FirstLayer();
        // The image is loaded again only when the clip is the one on show; for another clip the
        // pointer alone is corrected.
        if (clip == GetCurrentProject())
            SetCurrentImageIndex(0, 0);
    }
}

void RefreshLayerAndImage() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

// Keeps both ends of a selection change instead of swapping, because PushLayerSelectionUndo may
// later overwrite the new half while the old half stays as the start of the run.
struct cSelectionRecord {
    cLayer* oldLayer;
    cLayer* newLayer;
    int32_t oldFrame;
    int32_t newFrame;
};

int32_t SelectionUndo(void* object) {
    auto* record = static_cast<cSelectionRecord*>(object);
    EndInput();
    MakeCurrent(record->oldLayer, record->oldFrame);
    return 1;
}

int32_t SelectionRedo(void* object) {
    auto* record = static_cast<cSelectionRecord*>(object);
    EndInput();
    MakeCurrent(record->newLayer, record->newFrame);
    return 1;
}

// The copy belongs to the record and holds the state that the layer does not have at the moment;
// the layer itself is not freed with the record.
struct cSnapshotRecord {
    cLayer* layer;
    cLayer* copy;
};

// Exchanges the contents of the layer and the copy, for undo and redo alike.
int32_t SnapshotSwap(void* object) {
    auto* record = static_cast<cSnapshotRecord*>(object);
    BeginImageEdit();
    // The present state is copied before anything is overwritten. If there is no memory for it,
    // the step fails with 0 while the layer and the stored copy are still as they were.
    cLayer* fresh = new (std::nothrow) cLayer(*record->layer);
    if (!fresh)
        return 0;
    // The contents go into the existing layer object, so pointers to it in the clip and in other
    // records stay valid. The old copy is deleted only after it has been read.
    record->layer->Assign(*record->copy);
    DeleteLayer(record->copy);
    record->copy = fresh;
    ReloadAndRefreshPanel();
    return 1;
}

// Counts the images of the copy and not those of the layer, which the record does not own.
int64_t SnapshotSize(void* object) {
    auto* record = static_cast<cSnapshotRecord*>(object);
    return 16 + record->copy->GetImagesMemorySize();
}

void SnapshotFree(void* object) {
    auto* record = static_cast<cSnapshotRecord*>(object);
    DeleteLayer(record->copy);
    delete record;
}

// A layer taken out of its clip and put back; the record owns the layer while it is out.
struct cLayerListRecord {
    // The layer after which the taken-out layer goes back, and the first choice as the new current
    // layer while it is out.
    cLayer* previous;
    cLayer* layer;
    cMultiProject* clip;
    // 1 while the layer is out of the clip, 0 while it is in. It decides whether freeing the
    // record deletes the layer, so it has to change with each move.
    uint8_t owned;
};

// The layer is unlinked before the current layer is corrected; otherwise the clip's first layer,
// used as the fallback, could be the very layer that is leaving.
void TakeOut(cLayerListRecord* record) {
    cMultiProject::UnlinkLayer(record->clip, record->layer);
    record->owned = 1;
    ForgetIfCurrent(record->clip, record->layer, record->previous);
    RefreshLayerAndImage();
}

void PutBack(cLayerListRecord* record) {
    cMultiProject::InsertLayerAfter(record->clip, record->previous, record->layer);
    // From here on the layer belongs to the clip again. If the mark stayed at 1, freeing the
    // record would delete a layer that is in use.
    record->owned = 0;
    RefreshLayerAndImage();
}

// For a layer that was put into the clip: undo takes it out, redo puts it back.
int32_t OrderUndo(void* object) {
    TakeOut(static_cast<cLayerListRecord*>(object));
    return 1;
}

int32_t OrderRedo(void* object) {
    PutBack(static_cast<cLayerListRecord*>(object));
    return 1;
}

// For a layer that was removed: the same two moves as for an added layer, with undo and redo
// exchanged.
int32_t RemovedUndo(void* object) {
    EndInput();
    PutBack(static_cast<cLayerListRecord*>(object));
    return 1;
}

int32_t RemovedRedo(void* object) {
    EndInput();
    TakeOut(static_cast<cLayerListRecord*>(object));
    return 1;
}

// The layer's memory counts only while the record owns it, so the size grows when the layer is
// taken out and falls when it is put back.
int64_t LayerListSize(void* object) {
    auto* record = static_cast<cLayerListRecord*>(object);
    return 24 + (record->owned ? record->layer->GetMemorySize() : 0);
}

// A layer that is out of its clip has no other owner, so it goes with the record when the step
// leaves the history.
void LayerListFree(void* object) {
    auto* record = static_cast<cLayerListRecord*>(object);
    if (record->owned)
        DeleteLayer(record->layer);
    delete record;
}

struct cReorderRecord {
    cLayer* layer;
    // The layer after which the moved layer goes on the next swap; each swap replaces it.
    cLayer* neighbour;
    uint8_t refresh;
};

// Puts the layer behind the stored neighbour and stores the one it stood behind. Say layer 4 in
// the order 1 2 3 4 was moved to 1 4 2 3, with 3 stored: undo notes 1, puts 4 behind 3 and
// restores 1 2 3 4; redo puts it behind 1 again.
int32_t ReorderSwap(void* object) {
    auto* record = static_cast<cReorderRecord*>(object);
    EndInput();
    cMultiProject* clip = record->layer->mClip;
    // Has to be read before the layer is unlinked, while it still has a place in the list.
    cLayer* remembered = GetPreviousLayer(clip, record->layer);
    cMultiProject::UnlinkLayer(clip, record->layer);
    cMultiProject::InsertLayerAfter(clip, record->neighbour, record->layer);
    record->neighbour = remembered;
    if (record->refresh)
        RefreshLayerAndImage();
    return 1;
}

// Holds no layer pointer. The move is replayed on the current layer, so that must be the layer
// that was moved, and each direction has its own position and shift.
struct cMoveLayerRecord {
    int32_t undoFrameShift;
    int32_t redoFrameShift;
    int32_t undoPosition;
    int32_t redoPosition;
    uint8_t refresh;
};

int32_t MoveLayerUndo(void* object) {
    auto* record = static_cast<cMoveLayerRecord*>(object);
    EndInput();
    MoveCurrentLayer(record->undoPosition, record->undoFrameShift);
    if (record->refresh)
        RefreshLayerAndImage();
    return 1;
}

int32_t MoveLayerRedo(void* object) {
    auto* record = static_cast<cMoveLayerRecord*>(object);
    EndInput();
    MoveCurrentLayer(record->redoPosition, record->redoFrameShift);
    if (record->refresh)
        RefreshLayerAndImage();
    return 1;
}

// Holds the start that the layer does not have at the moment; the length needs no storing, since a
// move keeps it.
struct cLayerStartRecord {
    cLayer* layer;
    int32_t firstFrame;
};

// Moves the layer to the stored start and stores the one it had. A layer on frames 10 to 19 with 4
// stored gets a shift of -6 and lies on 4 to 13; the record then holds 10.
int32_t LayerStartSwap(void* object) {
    auto* record = static_cast<cLayerStartRecord*>(object);
    EndInput();
    cLayer* layer = record->layer;
    // Worked out in 64 bits, since the difference of two 32-bit frame numbers may not fit in 32.
    const int64_t shift = int64_t(record->firstFrame) - layer->mFirstFrame;
    record->firstFrame = layer->mFirstFrame;
    layer->mFirstFrame = int32_t(layer->mFirstFrame + shift);
    layer->mLastFrame = int32_t(layer->mLastFrame + shift);
    cMultiProject* clip = layer->mClip;
    // The current frame moves along with the current layer, so that it stays on the same image: in
    // a shift of -6, frame 12 becomes 6.
    if (clip && clip->mCurrentLayer == layer)
        clip->mCurrentFrame = int32_t(clip->mCurrentFrame + shift);
    ReloadAndRefreshPanel();
    return 1;
}

// The list is owned by the record and may be null, which means that the step began without a
// stored list.
struct cLayerRangeRecord {
    cLayer* layer;
    cImageList* list;
    int32_t firstFrame;
    int32_t lastFrame;
    int32_t currentFrame;
};

// Exchanges the layer's range, and its list where it has one, with the record's; the same call
// serves undo and redo.
int32_t LayerRangeSwap(void* object) {
    auto* record = static_cast<cLayerRangeRecord*>(object);
    EndInput();
    cLayer* layer = record->layer;
    cMultiProject* clip = layer->mClip;
    cImageList** own = RangeListOf(layer);
    cImageList* taken = nullptr;
    if (own) {
        // With a stored list the layer's own list moves into the record; without one the record keeps a copy.
        if (record->list) {
            // Both lists change owner by pointer, so no image is copied and neither list has two
            // owners.
            taken = *own;
            *own = record->list;
        } else if (*own) {
            // The layer keeps using its own list here, so the record must have a separate one. On
            // the next swap that copy counts as the stored list and the two are exchanged.
            taken = cImageList::Clone(*own);
        }
    } else {
        // A layer type without such a list cannot take the stored one. It is deleted, and the null
        // assigned below keeps it from being deleted a second time with the record.
        delete record->list;
    }
    record->list = taken;
    std::swap(record->firstFrame, layer->mFirstFrame);
    std::swap(record->lastFrame, layer->mLastFrame);
    // The frame belongs to the clip and not to the layer, so it is exchanged only while this layer
    // is the current one.
    if (clip && clip->mCurrentLayer == layer)
        std::swap(record->currentFrame, clip->mCurrentFrame);
    ReloadAndRefreshPanel();
    return 1;
}

// The list is never null here, because PushImageSwapUndo makes no record without one; ImageSwap
// relies on that.
struct cImageSwapRecord {
    cLayer* layer;
    cImageList* list;
    int32_t firstFrame;
};

int32_t ImageSwap(void* object) {
    auto* record = static_cast<cImageSwapRecord*>(object);
    // The current image is committed before the swap and its buffer is loaded after it. Without
    // the first, unsaved changes would be missing from what goes into the list; without the
    // second, the buffer would still hold the image from before.
    if (cMultiProject* clip = GetCurrentProject())
        clip->CommitCurrentImage(clip->mCurrentFrame);
    // Entry k belongs to frame firstFrame + k: with a first frame of 7 and three entries, frames
    // 7, 8 and 9 are exchanged. A second run puts each image back.
    for (int32_t k = 0; k < record->list->Count(); ++k)
        record->layer->SwapImageWithList(record->firstFrame + k, *record->list, k);
    LoadCurrentImageBuffer();
    RefreshCurrentImage(true);
    return 1;
}

struct cPasteRecord {
    int32_t firstFrame;
    int32_t lastFrame;
    // Null while the pasted images are in the layer. Undo fills it and a successful redo empties
    // it.
    cImageList* list;
};

int32_t PasteUndo(void* object) {
    auto* record = static_cast<cPasteRecord*>(object);
    return EditCurrentLayer([record](cMultiProject* clip, cLayer* layer) {
        // A list can still be here when an earlier redo could not insert it; it is replaced by a
        // fresh copy of the frames.
        delete record->list;
        record->list = new (std::nothrow) cImageList("Undo Paste", clip->mWidth, clip->mHeight, clip->mPixelAspect);
        if (!record->list)
            return false;
        // The frames are copied before they are deleted, each at the end of the list, so the list
        // keeps their order for redo.
        for (int32_t f = record->firstFrame; f <= record->lastFrame; ++f)
            layer->CopyImageToList(f, *record->list, record->list->Count());
        // The first frame is deleted each time, because the later ones move up. For frames 5 to 7,
        // frame 5 is deleted three times.
        for (int32_t f = record->firstFrame; f <= record->lastFrame; ++f)
            layer->DeleteFrame(record->firstFrame);
        return true;
    });
}

// Inserts at the current frame and not at the recorded first one, so the current frame must be
// where it was for the paste. A failure is reported to the history.
int32_t PasteRedo(void* object) {
    auto* record = static_cast<cPasteRecord*>(object);
    return EditCurrentLayer([record](cMultiProject*, cLayer*) {
        // The list stays in the record when it could not be put back, so that nothing is lost.
        if (!record->list || InsertImageListAtCurrentFrame(record->list) == 0)
            return false;
        delete record->list;
        record->list = nullptr;
        return true;
    });
}

// The list holds the removed images in frame order, and shift tells whether the layer is also
// moved by count frames.
struct cRemoveFramesRecord {
    int32_t frame;
    int32_t count;
    uint8_t shift;
    cImageList* list;
};

int32_t RemoveFramesUndo(void* object) {
    auto* record = static_cast<cRemoveFramesRecord*>(object);
    return EditCurrentLayer([record](cMultiProject*, cLayer* layer) {
        // The shift is taken back before the images go in, the reverse of the order in Redo, so
        // that record->frame again means the same place in the layer.
        if (record->shift)
            nLayerFrameRules::Shift(layer, -record->count);
        // A record may have no list; then no images come back and at most the shift is undone.
        // Entry k goes to frame + k, so each insertion lands behind the one before.
        for (int32_t k = 0; record->list && k < record->list->Count(); ++k)
            InsertFromList(layer, record->frame + k, *record->list, k);
        return true;
    });
}

int32_t RemoveFramesRedo(void* object) {
    auto* record = static_cast<cRemoveFramesRecord*>(object);
    return EditCurrentLayer([record](cMultiProject*, cLayer* layer) {
        DeleteFrames(layer, record->frame, record->count);
        if (record->shift)
            nLayerFrameRules::Shift(layer, record->count);
        return true;
    });
}

} // namespace

// SelectionUndo is local to this source file, so other files need this to tell whether a step is a
// selection step, as the function below does by comparing pointers.
tUndoFunction LayerSelectionUndoFunction() {
    return SelectionUndo;
}

void PushLayerSelectionUndo(cLayer* oldLayer, cLayer* newLayer, int32_t oldFrame, int32_t newFrame) {
    // Staying where one is changes nothing and is no step (nor does it clear the redo list).
    if (oldLayer == newLayer && oldFrame == newFrame)
        return;
    // A run of selection changes is one step: the newest selection record takes the new state.
    if (GetNewestUndoFunction() == SelectionUndo) {
        // The comparison of the undo function has shown which type the object is, so the cast is
        // right. Going from layer 1 to 2 and then to 3 leaves one step with old layer 1 and new
        // layer 3.
        auto* newest = static_cast<cSelectionRecord*>(GetNewestUndoObject());
        newest->newLayer = newLayer;
        newest->newFrame = newFrame;
        ClearRedo();
        // A run that came back to where it started changes nothing: it leaves no step for undo to spend.
        if (newest->oldLayer == newLayer && newest->oldFrame == newFrame)
            DropNewestUndoRecord();
        // No record is pushed on this path, so the refresh is requested here.
        if (cMultiProject* clip = GetCurrentProject())
            ++clip->mUndoRefreshRequests;
        return;
    }
    PushPlain(kTextLayerSelection, new (std::nothrow) cSelectionRecord{oldLayer, newLayer, oldFrame, newFrame},
              SelectionUndo, SelectionRedo, FixedSize<24>, FreePlain<cSelectionRecord>);
}

// Takes over the copy in every case: the record keeps it, or it is deleted when no record can be
// made or the history refuses it. The copy has to show the layer as it was before the change.
void PushLayerSnapshotUndo(cLayer* layer, cLayer* copy) {
    auto* record = new (std::nothrow) cSnapshotRecord{layer, copy};
    if (!record) {
        DeleteLayer(copy);
        return;
    }
    PushPlain(kTextLayerSnapshot, record, SnapshotSwap, SnapshotSwap, SnapshotSize, SnapshotFree);
}

// Call this when the layer is already in its clip, as the clip and the layer before it are looked
// up here. The record starts without owning the layer.
void PushLayerOrderUndo(cLayer* layer) {
    if (!layer)
        return;
    PushPlain(kTextLayerOrder,
              new (std::nothrow) cLayerListRecord{GetPreviousLayer(layer->mClip, layer), layer, layer->mClip, 0},
              OrderUndo, OrderRedo, LayerListSize, LayerListFree);
}

// The layer is already out of its clip, so the one before it has to be passed in. Ownership of the
// layer passes to the record, and if the history refuses the record the layer is deleted; the
// caller should not use it afterwards.
void PushLayerRemovedUndo(cLayer* layer, cLayer* previous) {
    if (!layer)
        return;
    auto* record = new (std::nothrow) cLayerListRecord{previous, layer, layer->mClip, 1};
    if (!record) {
        // Nothing can bring the layer back: it is freed as the record would have freed it.
        DeleteLayer(layer);
        return;
    }
    PushPlain(kTextLayerRemoved, record, RemovedUndo, RemovedRedo, LayerListSize, LayerListFree);
}

// The neighbour is the layer that this one stood behind before the move.
void PushLayerReorderUndo(cLayer* layer, cLayer* neighbour, uint8_t refresh) {
    if (!layer)
        return;
    PushPlain(kTextLayerReorder, new (std::nothrow) cReorderRecord{layer, neighbour, refresh}, ReorderSwap, ReorderSwap,
              FixedSize<24>, FreePlain<cReorderRecord>);
}

// The parameters come in pairs of shift and position, while the struct holds both shifts first.
// All are plain integers, so a mix-up in the order would compile without a word.
void PushMoveLayerUndo(int32_t undoFrameShift, int32_t undoPosition, int32_t redoFrameShift, int32_t redoPosition) {
    PushPlain(kTextLayerReorder,
              new (std::nothrow) cMoveLayerRecord{undoFrameShift, redoFrameShift, undoPosition, redoPosition, 1},
              MoveLayerUndo, MoveLayerRedo, FixedSize<20>, FreePlain<cMoveLayerRecord>);
}

// firstFrame is the start from before the move, and the layer should already have its new start,
// since the first undo exchanges the two.
void PushLayerStartUndo(cLayer* layer, int32_t firstFrame) {
    if (!layer)
        return;
    PushPlain(kTextLayerStart, new (std::nothrow) cLayerStartRecord{layer, firstFrame}, LayerStartSwap, LayerStartSwap,
              FixedSize<16>, FreePlain<cLayerStartRecord>);
}

// The range and current frame are those from before the change. The list is taken over and may be
// null; it is deleted if there is no layer or no memory for the record.
void PushLayerRangeUndo(cLayer* layer, int32_t firstFrame, int32_t lastFrame, int32_t currentFrame, cImageList* list) {
    auto* record =
        layer ? new (std::nothrow) cLayerRangeRecord{layer, list, firstFrame, lastFrame, currentFrame} : nullptr;
    if (!record) {
        delete list;
        return;
    }
    PushPlain(kTextLayerRange, record, LayerRangeSwap, LayerRangeSwap, ListRecordSize<cLayerRangeRecord, 32>,
              ListRecordFree<cLayerRangeRecord>);
}

// Takes over the list. A missing layer or list means no step, and a list that was passed is
// deleted.
void PushImageSwapUndo(cLayer* layer, cImageList* list, int32_t firstFrame) {
    auto* record = layer && list ? new (std::nothrow) cImageSwapRecord{layer, list, firstFrame} : nullptr;
    if (!record) {
        delete list;
        return;
    }
    PushPlain(kTextImageSwap, record, ImageSwap, ImageSwap, ListRecordSize<cImageSwapRecord, 24>,
              ListRecordFree<cImageSwapRecord>);
}

// The record starts without a list, as the pasted images are still in the layer; the first undo
// copies them out.
void PushPasteImagesUndo(int32_t firstFrame, int32_t lastFrame) {
    PushPlain(kTextPasteImages, new (std::nothrow) cPasteRecord{firstFrame, lastFrame, nullptr}, PasteUndo, PasteRedo,
              ListRecordSize<cPasteRecord, 16>, ListRecordFree<cPasteRecord>);
}

// Takes over the list of removed images, also when the record cannot be made.
void PushRemoveFramesUndo(cImageList* list, int32_t frame, int32_t count, uint8_t shift) {
    auto* record = new (std::nothrow) cRemoveFramesRecord{frame, count, shift, list};
    if (!record) {
        delete list;
        return;
    }
    PushPlain(kTextRemoveFrames, record, RemoveFramesUndo, RemoveFramesRedo, ListRecordSize<cRemoveFramesRecord, 24>,
              ListRecordFree<cRemoveFramesRecord>);
}

// ---- Frame edits --------------------------------------------------------------------------------------------------
// Records of the frame edits of one layer and of every layer at once; they replay the edits with the same per-layer
// rules (document/internal/layer_frame_rules.h).

namespace {

using nLayerFrameRules::eFramesAdded;

// The frames an undo takes away, or the frames a redo adds, at frame f of every listed layer of the current clip.
void EditListedLayers(bool remove, eFramesAdded added, int32_t f, int32_t count,
                      const std::vector<int32_t>& positions) {
    cMultiProject* clip = GetCurrentProject();
    if (!clip)
        return;
    BeginImageEdit();
    std::vector<cLayer*> layers;
    for (int32_t position : positions) {
        // A position that no longer has a layer is passed over. All positions are turned into
        // pointers before the first edit.
        if (cLayer* layer = cMultiProject::GetLayerAt(clip, position))
            layers.push_back(layer);
    }
    for (cLayer* layer : layers) {
        if (!remove) {
            // A locked layer is passed over here only when copies are added; empty frames and
            // exposures are still handed on for it.
            if (added != eFramesAdded::kCopies || !nLayerFrameRules::IsLocked(layer))
                nLayerFrameRules::AddFramesToLayerAt(added, layer, f, count);
            continue;
        }
        // A layer that starts after the frame has no frames to lose and only moves back: with
        // count 3, a start at frame 20 becomes 17.
        if (layer->mFirstFrame > f) {
            nLayerFrameRules::Shift(layer, -count);
            continue;
        }
        if (layer->IsOutside(f))
            continue;
        // Later frames move up, so the same frame is deleted again until count is reached or the
        // layer has no frame there. For a layer on 10 to 12, f 11 and count 5, two frames go and
        // frame 10 is left.
        for (int32_t k = 0; k < count && layer->mLastFrame >= layer->mFirstFrame && !layer->IsOutside(f); ++k)
            layer->DeleteFrame(f);
        // A layer never ends without a frame.
        if (layer->mLastFrame < layer->mFirstFrame)
            layer->InsertEmptyFrame(layer->mFirstFrame - 1);
    }
    ReloadAndRefreshPanel();
}

// Holds no frame: both directions work from the clip's current frame, which must be the one that
// the frames were inserted after.
struct cInsertFramesRecord {
    int32_t count;
    int32_t duplicate;
};

int32_t InsertFramesUndo(void* object) {
    auto* record = static_cast<cInsertFramesRecord*>(object);
    EditCurrentLayer([record](cMultiProject* clip, cLayer* layer) {
        DeleteFrames(layer, clip->mCurrentFrame + 1, record->count);
        return true;
    });
    // The result of the edit is not passed on: the step counts as done even when there was no
    // current layer. Paste and frame removal report a failure instead.
    return 1;
}

int32_t InsertFramesRedo(void* object) {
    auto* record = static_cast<cInsertFramesRecord*>(object);
    EditCurrentLayer([record](cMultiProject* clip, cLayer* layer) {
        InsertFramesAfter(layer, clip->mCurrentFrame, record->count, record->duplicate != 0);
        return true;
    });
    return 1;
}

// The frame is the first inserted one. The frames go in before it and are deleted from it, so the
// current frame does not matter here.
struct cInsertEmptyFramesRecord {
    int32_t frame;
    int32_t count;
};

int32_t InsertEmptyFramesUndo(void* object) {
    auto* record = static_cast<cInsertEmptyFramesRecord*>(object);
    EditCurrentLayer([record](cMultiProject*, cLayer* layer) {
        DeleteFrames(layer, record->frame, record->count);
        return true;
    });
    return 1;
}

int32_t InsertEmptyFramesRedo(void* object) {
    auto* record = static_cast<cInsertEmptyFramesRecord*>(object);
    EditCurrentLayer([record](cMultiProject*, cLayer* layer) {
        nLayerFrameRules::InsertEmptyFramesBefore(layer, record->frame, record->count);
        return true;
    });
    return 1;
}

struct cDuplicateRangeRecord {
    int32_t count;
    int32_t firstFrame;
    int32_t lastFrame;
};

int32_t DuplicateRangeUndo(void* object) {
    auto* record = static_cast<cDuplicateRangeRecord*>(object);
    EditCurrentLayer([record](cMultiProject*, cLayer* layer) {
        // Moves on by only one frame each time, because the deletion has already pulled the next
        // group up. Frames 5 and 6 with two repeats each fill 5 to 10; deleting two at 5 leaves
        // the second group on 6 to 8, and deleting two at 6 leaves one frame of each.
        for (int32_t f = record->firstFrame; f <= record->lastFrame; ++f)
            DeleteFrames(layer, f, record->count);
        return true;
    });
    return 1;
}

int32_t DuplicateRangeRedo(void* object) {
    auto* record = static_cast<cDuplicateRangeRecord*>(object);
    EditCurrentLayer([record](cMultiProject*, cLayer* layer) {
        nLayerFrameRules::RepeatEachFrame(layer, record->firstFrame, record->lastFrame, record->count);
        return true;
    });
    return 1;
}

// Layers are stored by their position in the clip and not by pointer, so the order of the layers
// must be the same at replay as it was for the edit.
struct cListedLayersRecord {
    int32_t frame;
    int32_t count;
    eFramesAdded added;
    std::vector<int32_t> positions;
};

int32_t ListedLayersUndo(void* object) {
    auto* record = static_cast<cListedLayersRecord*>(object);
    EndInput();
    EditListedLayers(true, record->added, record->frame, record->count, record->positions);
    return 1;
}

// Passes on the recorded frame, except for exposures: with frame 8 they are added after 7. Undo
// needs no such step, since the added frames start at the recorded frame for each kind.
int32_t ListedLayersRedo(void* object) {
    auto* record = static_cast<cListedLayersRecord*>(object);
    EndInput();
    // Exposures are added after frame - 1, so that they start at the frame.
    const int32_t f = record->added == eFramesAdded::kExposures ? record->frame - 1 : record->frame;
    EditListedLayers(false, record->added, f, record->count, record->positions);
    return 1;
}

// Four bytes for each position on top of the fixed share: three layers give 36.
int64_t ListedLayersSize(void* object) {
    return 24 + 4 * int64_t(static_cast<cListedLayersRecord*>(object)->positions.size());
}

void PushListed(int32_t nameId, eFramesAdded added, int32_t frame, int32_t count,
                const cValueArray<int32_t>& positions) {
    auto* record = new (std::nothrow) cListedLayersRecord{frame, count, added, {}};
    if (!record)
        return;
    // The positions are copied, so the record does not depend on the caller's list.
    for (int32_t i = 0; i < positions.Count(); ++i)
        record->positions.push_back(positions[i]);
    PushPlain(nameId, record, ListedLayersUndo, ListedLayersRedo, ListedLayersSize, FreePlain<cListedLayersRecord>);
}

} // namespace

// Any duplicate value other than zero makes redo insert copies instead of empty frames.
void PushInsertFramesUndo(int32_t count, int32_t duplicate) {
    PushPlain(kTextInsertFrames, new (std::nothrow) cInsertFramesRecord{count, duplicate}, InsertFramesUndo,
              InsertFramesRedo, FixedSize<8>, FreePlain<cInsertFramesRecord>);
}

void PushInsertEmptyFramesUndo(int32_t frame, int32_t count) {
    PushPlain(kTextInsertFrames, new (std::nothrow) cInsertEmptyFramesRecord{frame, count}, InsertEmptyFramesUndo,
              InsertEmptyFramesRedo, FixedSize<8>, FreePlain<cInsertEmptyFramesRecord>);
}

// count is the number of repeats added to each frame from firstFrame to lastFrame, both included,
// and not the total.
void PushDuplicateRangeUndo(int32_t count, int32_t firstFrame, int32_t lastFrame) {
    PushPlain(kTextDuplicateFrames, new (std::nothrow) cDuplicateRangeRecord{count, firstFrame, lastFrame},
              DuplicateRangeUndo, DuplicateRangeRedo, FixedSize<12>, FreePlain<cDuplicateRangeRecord>);
}

void PushListedLayersInsertEmptyUndo(int32_t frame, int32_t count, const cValueArray<int32_t>& positions) {
    PushListed(kTextInsertFrames, eFramesAdded::kEmpty, frame, count, positions);
}

// frame is the first added exposure, not the frame being held; redo subtracts the one itself.
void PushListedLayersAddExposuresUndo(int32_t frame, int32_t count, const cValueArray<int32_t>& positions) {
    PushListed(kTextAddInstances, eFramesAdded::kExposures, frame, count, positions);
}

void PushListedLayersDuplicateUndo(int32_t frame, int32_t count, const cValueArray<int32_t>& positions) {
    PushListed(kTextDuplicateFrames, eFramesAdded::kCopies, frame, count, positions);
}
