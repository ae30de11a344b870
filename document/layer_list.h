#pragma once
#include <cstdint>

class cLayer;
class cMultiProject;
class cRGBABlock;
class cWString;

// The functions through which the rest of the program reaches the layers of a clip: lookups, the current layer and
// frame, images of a layer as seen at a clip frame, and the refresh steps that end a layer edit. A null clip means
// the current clip, a null layer the clip's current layer, unless a function says otherwise. The clip's own list
// operations (FindLayerById, GetLayerAt, GetLayerIndex, InsertLayerAfter, UnlinkLayer) are cMultiProject members.

// Lookups; none changes anything.
cMultiProject* GetClipAt(int32_t index);
// Id 0: the current clip.
cMultiProject* FindClipById(uint32_t id);
cLayer* GetFirstLayer(const cMultiProject* clip);
cLayer* GetLastLayer(const cMultiProject* clip);
cLayer* GetNextLayer(const cMultiProject* clip, const cLayer* layer);
cLayer* GetPreviousLayer(const cMultiProject* clip, const cLayer* layer);
cLayer* GetCurrentLayer(const cMultiProject* clip);
int32_t GetCurrentFrame(const cMultiProject* clip);
// The layer arguments below: null means the current clip's current layer; 0 when there is none.
int32_t GetLayerFirstFrame(const cLayer* layer);
int32_t GetLayerLastFrame(const cLayer* layer);
int32_t GetLayerType(const cLayer* layer);
uint32_t GetLayerFlags(const cMultiProject* clip, const cLayer* layer);
int32_t GetLayerId(const cLayer* layer);
// -1 for a null layer (no current-layer fallback).
int32_t GetLayerIdOrNone(const cLayer* layer);
// Density / 255 (255 gives 1.0).
double GetLayerDensity(const cLayer* layer);

// The current clip's displayed frame range (cMultiProject::GetFirstDisplayedFrame / GetLastDisplayedFrame); 0 without
// a current clip.
int32_t GetFirstDisplayedFrame();
int32_t GetLastDisplayedFrame();

// Releases the layer's contents and frees it; null is ignored.
void DeleteLayer(cLayer* layer);
// Moves the current layer in front of the layer that holds `position` before the move (the layer count moves it to
// the end) and shifts it and the current frame by frameShift. 1 when it is (already) there, 0 when the position
// names no layer.
int32_t MoveCurrentLayer(int32_t position, int32_t frameShift);

// Makes a layer of the current clip and a frame current, recorded as one undo entry (none when both are already
// current; a run of such changes undoes in one step). The result is the load of the layer's edit image: 0 for a null
// layer or one outside the current clip, and 0 with a cleared current image when the frame shows nothing.
int32_t SelectLayerAndFrame(cLayer* layer, int32_t frame);
// Makes a frame of the current layer current, recorded as one undo entry.
int32_t SelectFrame(int32_t frame);
// Makes a frame (and the layer; null: the current layer) of the current clip current without an undo entry. The
// result is that of SelectLayerAndFrame. (The sound is not repositioned yet: playback does not exist.)
int32_t GoToFrame(cLayer* layer, int32_t frame);

// The clip's thumbnail image (made on first use, fitted within 96 pixels with the pixel aspect, reused by every
// call) holding the layer's thumbnail at the frame clamped into the layer. Null without a clip or layer.
cRGBABlock* GetLayerThumbnail(cMultiProject* clip, cLayer* layer, int32_t frame);

// The layer under a pixel of the current clip at the current frame: the visible, unlocked layers whose pixel there
// has alpha above 10; with more than one, the user chooses from a menu (null when the menu is left). Null outside
// the clip or without a hit.
cLayer* PickLayerAtPoint(int32_t x, int32_t y);

// The layer's image as seen at a clip frame, decoded into a clip-sized image: 0 for an image of another size, 1 with
// a cleared image when the frame shows nothing, else the decoder's result. Reversed fields of an interlaced clip's
// ping-pong come back with their rows swapped.
int32_t GetLayerImageAtFrame(cMultiProject* clip, cLayer* layer, int32_t frame, cRGBABlock& image);
// The same with the layer's edit image.
int32_t GetLayerEditImageAtFrame(cMultiProject* clip, cLayer* layer, int32_t frame, cRGBABlock& image);
// Composes the layer's image at a frame over the image at an opacity (1.0 = full). 0 for another size; 1 with the
// image unchanged when the frame shows nothing.
int32_t BlendLayerImageAtFrame(cMultiProject* clip, cLayer* layer, int32_t frame, cRGBABlock& image, double opacity);

// Refresh steps that end layer edits.
// Tells the tool framework that the tool context changes, then saves the current clip's pending image change for
// undo (the result of that save).
int32_t BeginImageEdit();
// Loads the current layer's edit image at the current frame into the current image and the saved current image
// (cleared when the frame shows nothing).
int32_t LoadCurrentImageBuffer();
// Reloads the current image, tells the animation panel the current frame and invalidates the clip's proxy.
void SetCurrentImageIndex(int32_t unused1, int32_t unused2);
// Recomposes the current frame (only raises the pending refresh while screen updates are deferred); with full set
// and success also redraws the whole clip.
int32_t RefreshCurrentImage(bool full);
void RefreshLayerPanel(bool full);
void SuspendLayerPanelRefresh();
// Lowers the suspension counter; back at 0 it performs the one refresh held back, if any.
void ResumeLayerPanelRefresh();
void RenameCurrentClip(const cWString& name);
