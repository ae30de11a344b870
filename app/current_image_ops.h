#pragma once
// Operations on the current clip's current image that script commands and actions run: mirroring, the exchange with
// the spare image and the placing of an acquired (scanned) image. Each flushes pending painting before and after the
// change, marks the whole image as changed and redraws the clip.
#include <cstdint>

class cRGBABlock;

// The toolkit's entry points (FlipCurrentImageHorizontal, FlipCurrentImageVertical, SwapSpareImage and
// PlaceAcquiredImage of gui/event_routing.h) reach these once they are installed.
namespace nCurrentImage {
// Mirrors the current image left to right, or top to bottom; an interlaced clip is mirrored top to bottom field by
// field, so that each field stays a field.
void Flip(bool vertical);
// Exchanges the pixels of the current image and the spare image (made at the current image's size on first use):
// 0, or -1 after telling the user when the spare image cannot be made.
int32_t SwapWithSpare();
// Places an acquired image by the acquire mode (0 new document, 1 animation layer, 2 new layer, 3 storyboard); an
// index above 0 (the second and later images of one acquisition) makes a mode other than 3 mode 1, index 0 makes
// mode 3 mode 0.
void PlaceAcquired(cRGBABlock* image, int32_t index);
// Places a grabbed video frame scaled into the clip: mode 0 as a new image after the current one of the current layer
// (made an animation layer first), 1 as the image of a new layer from the default preset, 2 over the current image.
// Answers whether it was placed (a layer that refuses the edit places nothing).
bool PlaceGrabbed(const cRGBABlock& image, int32_t mode);
} // namespace nCurrentImage

// Makes the toolkit's entry points reach the operations above.
void InstallCurrentImageOperations();

// What placing into a layer needs of the layer editing and storyboard subsystems: turning the current layer into an
// animation layer, inserting an image at the current frame, a new layer from the default new-layer preset and a new
// storyboard drawing after the current one. Each answers whether it was done; the defaults refuse, and the image is
// then not placed.
class cAcquireSeams {
public:
    virtual ~cAcquireSeams() = default;
    virtual bool MakeCurrentLayerAnimation() { return false; }
    virtual bool InsertImageAtCurrentFrame() { return false; }
    virtual bool NewLayerFromDefaultPreset() { return false; }
    virtual bool NewStoryboardDrawing() { return false; }
};
// Null puts the defaults back.
void InstallAcquireSeams(cAcquireSeams* seams);
// Installs the layer subsystem's operations (a layer made an animation layer, an image inserted at the current
// frame, a layer from a default new-layer preset); the storyboard drawing stays refused.
void InstallProgramAcquireSeams();
