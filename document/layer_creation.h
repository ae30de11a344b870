#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cImageList;
class cLayer;
class cMultiProject;
class cRGBABlock;

// Making layers in a clip and converting a layer into another type, with the names, places in the list, frame
// ranges and undo steps these take. User-interface thread only.

// The byte every new layer copies into its all-icons byte (the "ShowLayerIcon" setting; on by default). The settings
// code sets it when it reads the setting.
void SetShowLayerIcon(bool on);
bool GetShowLayerIcon();

// The smallest "<unnamed text>n" (n >= 1) that no layer of the clip carries, compared ignoring case.
cWString NextDefaultLayerName(const cMultiProject* clip);

// A layer of the clip's (null: the current clip's) size and type with default settings and a unique default name,
// linked after `after` (null: at the top). No undo entry: callers record one. Null without a clip or memory.
cLayer* CreateLayer(cMultiProject* clip, cLayer* after, int32_t type);
cLayer* CreateImageLayer(cMultiProject* clip, cLayer* after);

// The body of "cv_layercreate": an Image layer named `name` directly below the current layer, first frame 0, made
// current at the current frame, as one undo step. Null when it cannot be made.
cLayer* CreateLayerCommand(const cWString& name);

// A new layer directly above the current layer holding the current layer's images under the selection mask: an
// Image layer from an Image layer, a Sequence layer from a Sequence or Scribbles layer (every frame of the image
// selection, else the current frame). scratch is a work image of the clip's size. Pushes the layer-insertion record;
// the caller owns the undo group (and, for a cut, clears the source). Null for other layer types and on failure.
cLayer* NewLayerFromSelection(cRGBABlock& scratch);

// What layer creation needs of the interface font and of the paint context. The defaults keep a name whole and
// leave images unmasked; the interface and the paint context install their own.
namespace nLayerCreation {
class cHooks {
public:
    virtual ~cHooks() = default;
    // The text shortened to the width in pixels of the interface font by eliding its middle with "...".
    virtual cWString FitTextToWidth(const cWString& text, int32_t width);
    // Multiplies every pixel of a clip-sized image by the selection mask value / 255 while stencilling is in use and
    // the selection mask is active; otherwise the image stays as it is.
    virtual void ApplySelectionMask(cRGBABlock& image) { (void)image; }
};
cHooks& Hooks();
// Null restores the defaults.
void InstallHooks(cHooks* hooks);
} // namespace nLayerCreation

// Makes the layer (null: the current layer) a Scribbles layer as one undo step: true when it is or has become one,
// false when the conversion failed (nothing is recorded then).
bool MakeScribblesLayer(cLayer* layer);

// Puts a stored run of images back into the current layer at the current frame (the redo of a paste). Image layer:
// the first image is painted into the current image and the layer's range grows by the list's count. Sequence and
// Scribbles layers: image i is inserted at the current frame + i, each growing the layer by one frame; images of
// another size than the clip's go in top-left aligned, clipped. 1 on success; 0 for other layer types, without a
// current layer, and when a work image cannot be allocated (after the default warning). The list stays the caller's.
int32_t InsertImageListAtCurrentFrame(cImageList* list);

// cLayer::SetImages, answering 1.
int32_t SetLayerImagesAndReturn(cLayer* layer, cImageList* list);
