#pragma once
#include <cstdint>

class cFilePath;
class cRGBABlock;
class cDeepWriter;
class cDeepReader;

// DEEP files (".dip"): an IFF "FORM" of type "DEEP" holding a still image or an animation of 24-bit RGB or 32-bit
// premultiplied pixels. The writers put "DGBL", ["FRAT", "NIMA"], "DPEL", "DLOC", "ANNO", "XS24", then per keyframe
// "BK64" + "DBOD" and per other frame "DBAN". Numbers are big-endian. Files are written beside their target and
// moved over it when complete, so a failed save leaves the old file alone.

// Results of the probe.
constexpr int32_t kDeepProbeAnimation = 1001;
constexpr int32_t kDeepProbeClipForm = 1;

// A new keyframe is written once the file has grown by more than this since the last keyframe link.
constexpr int64_t kDeepKeyframeDistance = 33554432;

// The size of the main screen surface that the writers store in "DGBL"; the main window installs it. Until then
// (and after installing null) the image's own size is stored.
using tDeepDisplaySizeHook = void (*)(int32_t& width, int32_t& height);
void SetDeepDisplaySizeHook(tDeepDisplaySizeHook hook);

// --- animation writer ---

// Starts a file for frames of the image's size; bits 24 selects 24 bits, anything else 32. Null after a warning.
cDeepWriter* OpenDeepWriter(const char* path, const cRGBABlock* image, double frameRate, int32_t bits);
cDeepWriter* OpenDeepWriter32(const char* path, const cRGBABlock* image, double frameRate);
// Appends one frame of the opening size: non-zero when written, 0 when writing failed or the image has another size.
int32_t WriteDeepFrame(cDeepWriter* writer, const cRGBABlock* image);
// Finishes the file (sizes, frame count), puts it in place and frees the writer. 1, or 0 for null.
int32_t CloseDeepWriter(cDeepWriter* writer);
// Frees the writer without putting its file in place: a file already at the path stays as it was. Null does nothing.
void DiscardDeepWriter(cDeepWriter* writer);

// A complete single-image 32-bit file. 0, or -1 after a warning.
int32_t SaveDeepImage(const char* path, const cRGBABlock* image);

// --- readers ---

// Opens an animation positioned at frame 0; null when the file is not a DEEP animation (after a warning for a
// damaged one).
cDeepReader* OpenDeepReader(const cFilePath& path);
// Frame `index` (from 0, any order). Returns the reader's own frame image (valid until the next call) when the
// caller's image has the frame's size and the layout is the native one, else the caller's image with the overlapping
// rectangle copied in, in memory order. Null on failure; the reader stays usable.
cRGBABlock* ReadDeepFrame(cDeepReader* reader, int32_t index, cRGBABlock* image);
// ReadDeepFrame, always ending in the caller's image. 1 or 0.
int32_t ReadDeepFrameInto(cDeepReader* reader, int32_t index, cRGBABlock* image);
void CloseDeepReader(cDeepReader* reader);

// Reads the first body of a DEEP or clip FORM file into the caller's image; rows and columns beyond either size are
// dropped. 0, or -1 after a warning.
int32_t LoadDeepImage(const cFilePath& path, cRGBABlock* image);
// A new image of the file's own size holding its first body, or null: silently for a file that is missing or not a
// DEEP file (icon lookups ask for names that may not exist), after a warning for a damaged one.
cRGBABlock* LoadDeepImageFile(const cFilePath& path);

// 1001 for a DEEP file, 1 for a clip FORM file, -1 otherwise. Every out-parameter may be null.
int32_t ProbeDeepFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* bits, int32_t* frames,
                      double* frameRate, double* pixelAspect);
// True when the probe gives 1001; frames is set to 1 and fieldOrder to 0 first.
bool IsDeepAnimation(const cFilePath& path, int32_t* width, int32_t* height, int32_t* frames, int32_t* fieldOrder,
                     double* frameRate, double* pixelAspect);
int32_t ProbeFormFileType(const cFilePath& path, int32_t* width, int32_t* height);
