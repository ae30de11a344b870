#pragma once
#include <cstdint>

class cLayer;
class cPointerArray;

// Images and layers of the current clip through the internal clipboard (internal_clipboard.h): a range copy of the
// current layer is content of kind 1 (a cLayer, freed by releasing and deleting it), copies of whole layers content
// of kind 2 (a cPointerArray of cLayer*, freed with every layer). The pastes read the content and leave it in place;
// content of any other kind makes them do nothing. User-interface thread only.

// A range copy of the current layer over [first, last] becomes the content. With a stencil mask in force every
// drawn frame of an Image or Sequence copy is multiplied by the mask first. False without a current layer or when
// the copy cannot be made.
bool CopyImagesToClipboard(int32_t first, int32_t last);
// A list holding a copy of the layer becomes the content (the current image is saved for undo first).
bool CopyLayerToClipboard(cLayer* layer);
// The same with a copy of every layer of the current clip whose selected byte is set, top first (an empty list when
// none is).
bool CopySelectedLayersToClipboard();

// Pastes the clipboard's frames into the current layer at the current frame as one undo step: the number of frames
// pasted (an Image layer takes the first frame and gives 0), 0 when nothing was pasted.
int32_t PasteImagesIntoCurrentLayer();
// Inserts copies of the clipboard's layers directly above the current layer in one undo step; layers of another
// size than the clip are rebuilt at the clip's size with their images in the top-left corner. 1 when done.
int32_t PasteLayers();

// The clipboard's layer of kind 1, or its list of kind 2; null for any other content.
const cLayer* GetClipboardImages();
const cPointerArray* GetClipboardLayers();
