#pragma once
#include <cstdint>

class cKeyList;

// Copy, paste and delete by the current selection kind (frame_scope.h): images of the current layer, whole layers,
// or the keys of the active animation panel; the "Paste" action by the kind of the clipboard's content; and the key
// actions of the layer panel. User-interface thread only.

// Copy handlers. CopyImages: the image selection's range (else the current frame) of the current layer. CopyLayers:
// every selected layer, the current one too while the selection kind is layers (its selected byte is given back
// afterwards). CopyKeys: the panel's selected keys, only while the selection kind is keys.
bool CopyImages();
bool CopyLayers();
bool CopyKeys();
// Copy and delete by the selection kind; false when the kind has nothing to copy or delete.
bool CopySelection();
bool DeleteSelection();

// The paste bodies. PasteImages: into the current layer at the current frame (an image selection there is replaced
// by the pasted images); 1 when something was pasted. PasteClipboardLayers: above the current layer, replacing the
// selected layers while the selection kind is layers. PasteKeys: into the active panel, over its selected keys.
int32_t PasteImages();
int32_t PasteClipboardLayers();
int32_t PasteKeys();
// The "Paste" action: by the clipboard's kind (1 images, 2 layers, 4 keys, 5 exposure-sheet cells, 6 storyboard
// clips); nothing for an empty clipboard or any other kind. True when a paste ran.
bool Paste();

// Key actions of the active animation panel. CreateKey ("LayerCreateKey") gives 0; DeleteKeys ("LayerDeleteKey")
// the panel's answer; RunPanelKeyCommand is the layer-panel menu's key command.
int32_t CreateKey();
int32_t DeleteKeys();
void RunPanelKeyCommand();

// Runs the action of that name ("Paste", "LayerCreateKey", "LayerDeleteKey"): true when the name is one of them.
bool RunCopyPasteAction(const char* name);

// Key lists belong to the animation panels: they install how a list is freed (the clipboard calls it when the
// list is replaced). Without one a list on the clipboard is not freed.
namespace nAnimPanels {
typedef void (*tKeyListDestroy)(cKeyList* list);
void SetKeyListDestroy(tKeyListDestroy destroy);
} // namespace nAnimPanels
