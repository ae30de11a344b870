#pragma once
#include <cstdint>

#include "document/undo.h"
#include "foundation/wide_string_list.h"

class cLayer;

// Timing edits of the current layer of the current clip: inserting and duplicating images, lengthening and
// shortening exposures, breaking repeats into images of their own and setting the length of one exposure. Each
// operation works on the current frame, or on min..max of the image selection when the selection kind is images,
// records everything it changes as one undo step under its own name and ends by refreshing the current image and
// the layer panel. A refused operation returns 0 (or the layer's lock bits), changes nothing and records nothing.

// The length of one run of an XSheet layer. Redo works at the clip's current frame (the layer-and-frame record made
// just before it in the same step puts that back first): the run holding it is set to the stored length with "-"
// cells. Undo puts back the copy of the cell names taken at construction. Constructing it pushes it on the current
// history and runs redo once; the creator deletes it when WasPushed is false.
class cXSheet3SetFrameRepeatUndo : public cUndoInterface {
public:
    cXSheet3SetFrameRepeatUndo(cLayer* layer, int32_t length);
    ~cXSheet3SetFrameRepeatUndo() override;
    // The copy of the cell names it holds.
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    int32_t mLength;
    cLayer* mLayer;            // not owned
    cWStringList* mSavedCells; // owned
};

// Before an edit of the current layer outside its frames: a layer that accepts edits (not locked, in no locked colour
// group, not an exposure-sheet or video layer) is extended with empty frames until it reaches the current frame, as
// one step. 1 when it was extended, 0 when nothing was done (the current image was editable already, or cannot be).
int32_t SelectImagesToCurrent();
// Inserts count images at the current frame: with duplicate every frame of the range is followed by count copies of
// itself and the current frame becomes the range's start; else count empty images follow the current frame, which
// moves onto the first of them. A current frame outside a layer that accepts edits is reached first by extending
// the layer with empty frames (in the same step).
int32_t InsertImagesAtCurrent(int32_t count, bool duplicate);
// As the duplicate case, then goes to the last copy of the range's last frame. Needs an editable layer.
int32_t DuplicateRangeImages(int32_t count);
// count empty images before the current frame; the current image moves later with the frame number. The layer is
// extended to the current frame first, as for InsertImagesAtCurrent.
int32_t InsertEmptyImages(int32_t count);
// count empty in-betweens into each gap between the frames of the range (at least one gap).
int32_t InsertTweenImages(int32_t count);
// count repeats after every instance start of the range above its first frame, and after its first frame.
int32_t AddInstanceFrames(int32_t count);
// Every repeating frame of the range gets an image of its own.
int32_t BreakInstances();
// The layer's switches, on every selected layer too when the layer selection is current. No undo step.
void SetAutoBreakInstance(cLayer* layer, bool on);
void SetAutoStretchLayer(cLayer* layer, bool on);
// Instance shortening: one frame from each instance of the range, up to count frames each, all but the first.
int32_t RemoveInstance();
int32_t RemoveInstances(int32_t count);
int32_t RemoveAllInstances();
// Deletes frames first..last of the current layer (the whole layer: the layer itself, unless it is the clip's only
// layer). A frame after the range that repeats an image begun before it gets that image first. With shiftEarlier
// the frames after the range keep their time and the earlier ones move later, else the later ones move earlier.
int32_t DeleteLayerImages(int32_t first, int32_t last, bool shiftEarlier);
// "DeleteImage" and "DeleteImageShiftLeftImages": the image selection when it spans more than one frame, else the
// current frame; the selection ends.
int32_t DeleteImages(bool shiftEarlier);
// Deletes the instances that the range meets, whole.
int32_t RemoveHeadInstances();
// The length of the exposure holding frame n of the current layer becomes count.
int32_t SetFrameRepeat(int32_t frame, int32_t count);
// The reference count of the image at the current frame (0 resets it); the frame must repeat.
int32_t SetInstanceRefCount(int32_t count);

// The asking forms: each asks its number first (the integer requester; cancelling ends it without change).
// "UserAppendImage" / "UserDuplicateImage": the count of new or copied images (the current frame must lie in the
// layer).
int32_t UserInsertImagesAtCurrent(bool duplicate);
// "UserInsertImage": the count of empty images before the current frame.
int32_t UserInsertEmptyImages();
// "InsertTweenImages": the count of in-betweens in each gap.
int32_t UserInsertTweenImages();
// "SetFrameRepeat": the new length of the exposure at the current frame (shown first: its present length).
int32_t UserSetFrameRepeat();
// "InstanceRefCount": the reference count of the repeat at the current frame (shown first: its present one or 1).
int32_t UserSetInstanceRefCount();

// Every unlocked layer of the clip at once. "DeleteImageProject": the current frame or the image selection's
// frames (refused with an image selection on a locked current layer).
int32_t DeleteImagesInProject();
// "UserInsertImageProject" / "UserAppendImageProject": count empty images before the current frame (the frame
// after it).
int32_t UserInsertImagesInProject(bool append);
// "UserDuplicateImageProject": count copies of the image at the current frame.
int32_t UserDuplicateImagesInProject();
// "UserAddInstanceProject": count repeats at the current frame.
int32_t UserAddInstancesInProject();
// "LayerReverseSelection": the order of the selected images (at least two) of an editable current layer reversed.
int32_t ReverseSelectedImages();

// Runs the timing action of that name: true when the name is one of them.
bool RunExposureAction(const char* name);
