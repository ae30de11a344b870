#pragma once
// Video input of the program over the video-input drivers that plug-ins register: the selected device of the clips'
// live video input, the grab of one frame and the cv_grab and cv_videodevice commands.
#include <cstdint>

class cRGBABlock;
struct cVideoInDriver;
struct cVideoInFrame;

namespace nVideoInput {
// Converts a delivered frame into the image: a whole frame fills the image's rows, a field (1 or 2) every second row
// (the rows of the field order's first field from row 0, the others from row 1). 32-bit frames are copied (kind 3
// made opaque), 4:2:2 frames converted to opaque pixels. False, with the image unchanged, when the frame does not
// fit the image or its pixel kind, bytes per pixel or stride cannot be read.
bool CopyDeliveredFrame(const cVideoInFrame& frame, cRGBABlock& image);
// Grabs one frame (or two fields) of a device and format of the driver: a new image of the frame's size, or null
// when the capture cannot start or nothing arrives within the time-out. Idle callbacks run while it waits.
cRGBABlock* GrabVideoFrame(cVideoInDriver* driver, int32_t input, int32_t mode, int32_t timeoutMs = 5000);
// The field fix of a grab: 0 blends every column vertically ((above + 2 x pixel + below) / 4, the edge rows using
// the pixel itself for the missing neighbour), 1 copies every odd row over the even row above it, 2 every even row
// over the odd row below it, 3 (or any other) leaves the image as it is.
void ApplyFieldFix(cRGBABlock& image, int32_t fixMode);
// A driver's own still grab (version 2 or more with the slot set): the image it hands over, or null.
cRGBABlock* GrabVideoFrameDirect(cVideoInDriver* driver);
// The grab of the video input panel's button and of the action "VideoGrab": the panel's grab mode, length, rotation
// and interlace fix. Without a selected device it warns (text 30625).
void GrabWithPanelSettings();
// The body of cv_grab: mode 0 appends a grabbed image to the current layer, 1 puts it in a new layer, 2 over the
// current image; modes 0 and 1 expose it for length frames. Without a selected device it warns (text 30625).
void GrabForScript(int32_t mode, int32_t length);
} // namespace nVideoInput

// Makes the selected driver the clips' live video-input device, gives cv_grab its body and the video input panel its
// grab, and links the video output panel with the panel toggles and the external display's refresh mode.
void InstallVideoInputLink();
