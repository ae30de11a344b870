#pragma once
#include <cstdint>

class cConfigFileInterface;
class cLayer;

// Merging layers of the current clip frame by frame through their blending modes and opacities. Held drawings stay
// held: a frame that would compose exactly like the frame before it becomes a repeat of that frame's image, so a
// merged layer costs no image memory for them. Everything here runs on the user-interface thread.

// The program-wide options of layer merges, kept in the configuration section "LayerMerge".
class cLayerMergeOptions {
public:
    // Bits of the packed merge mode (GetMergeMode) above the mode's own 16 bits.
    static constexpr int32_t kModeMask = 0xffff;
    static constexpr int32_t kEraseBit = 0x10000;
    static constexpr int32_t kStampBit = 0x20000;

    // Every field back to its initial value.
    void Init();
    // The six keys of section "LayerMerge"; absent keys keep the present values.
    void Load(const cConfigFileInterface& file);
    void Save(cConfigFileInterface& file) const;
    // The mode with bit 16 set for erase and bit 17 for stamp.
    int32_t GetMergeMode() const;

    bool GetKeepColorGroup() const { return mKeepColorGroup; }
    void SetKeepColorGroup(bool on) { mKeepColorGroup = on; }
    bool GetKeepImageMark() const { return mKeepImageMark; }
    void SetKeepImageMark(bool on) { mKeepImageMark = on; }
    bool GetKeepInstanceName() const { return mKeepInstanceName; }
    void SetKeepInstanceName(bool on) { mKeepInstanceName = on; }
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    bool GetStamp() const { return mStamp; }
    void SetStamp(bool on) { mStamp = on; }
    bool GetErase() const { return mErase; }
    void SetErase(bool on) { mErase = on; }

    // The merged layer takes a colour group from the merged layers.
    bool mKeepColorGroup = true;
    // The merged images take the merged images' marks.
    bool mKeepImageMark = true;
    // The merged images are named after the merged images.
    bool mKeepInstanceName = true;
    // The blending mode with which a layer is painted onto another (a drawing mode when stamping).
    int32_t mMode = 0;
    // Painting onto a layer paints the source's shape with the current tool instead of its colours.
    bool mStamp = false;
    // Painting onto a layer deletes the painted layer afterwards.
    bool mErase = false;
};

// The program-wide record, and its load and save through a configuration file.
const cLayerMergeOptions& GetLayerMergeOptions();
void SetLayerMergeOptions(const cLayerMergeOptions& options);
void LoadLayerMergeOptions(const cConfigFileInterface& file);
void SaveLayerMergeOptions(cConfigFileInterface& file);

// Which layers MergeLayers takes; a hidden layer is never taken.
enum eLayerMergeScope : int32_t {
    kMergeDisplay = 0,         // every shown layer
    kMergeVisible = 1,         // every shown layer; locked layers are merged but stay
    kMergeSelected = 2,        // the selected layers and the current one
    kMergeCurrentGroup = 3,    // the layers of the current layer's colour group
    kMergeOtherGroups = 4,     // the layers of other colour groups
    kMergeCurrentAndBelow = 5, // the current layer and every layer below it
};

// Composes every layer the scope takes into one new Sequence layer placed where the top-most of them was, then
// removes the merged layers (not locked colour groups; with kMergeVisible not locked layers), as one undo step.
// False, with nothing changed, when fewer than two layers are taken or an image cannot be stored. A stop asked
// through the progress display keeps the frames done so far.
bool MergeLayers(int32_t scope, const cLayerMergeOptions& options);

// Paints the source into the target frame by frame with the options' mode and the source's opacity; the target keeps
// its place and becomes a Sequence layer over both ranges. With erase, an unlocked source is deleted afterwards.
// False, with the target's images unchanged, when the work image cannot be had, an image cannot be stored or the
// user stops it. The caller groups the undo records.
bool MergeLayerInto(cLayer* source, const cLayerMergeOptions& options, cLayer* target);

// The layer panel's drop of a layer onto another: MergeLayerInto as one undo step ("Merge Layer"). 1 when merged.
int32_t MergeLayerOnto(cLayer* layer, cLayer* target, const cLayerMergeOptions& options);

// The merge actions ("LayerMergeDisplay" 0, "LayerMergeVisible" 1, "LayerMergeSelected" 2, "LayerMergeCurrentGroup"
// or "LayerMergeGroup" 3, "LayerMergeOtherGroups" 4, "LayerMergeCurrentAndBelow" 5): the options requester on a copy of the program-wide options; on OK they become the program-wide options, the
// selection ends and MergeLayers runs with the scope. 0 when the requester was cancelled or nothing was merged.
int32_t RunLayerMergeAction(int32_t scope);
