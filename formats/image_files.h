#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cFilePath;
struct cExtensionKey;
class cRGBABlock;
struct cImageFileInfo;

// Image files in and out of the program: recognising what a file holds, reading it into images, and writing images
// in the current save format. The format readers register with the probe (formats/probe/image_format_registry.h),
// the writers here; a format whose reader or writer is not registered is not supported yet and is answered like a
// file that is not recognised.

// True for the extensions that never hold pictures: detection stops there without opening the file.
// The extension as cFilePath::GetExtensionText gives it.
bool IsNonImageExtension(const char16_t* extension);
// The same for the extension's packed key (PackExtensionKey), for a caller that packs it anyway.
bool IsNonImageExtensionKey(const cExtensionKey& key);
// A cheap classification for files the still readers did not recognise (the cache's quick pass): -1 not a picture,
// 1 a picture extension (also one whose reader is not built yet), 2 a movie extension whose reader accepts the file,
// 0 none of these.
int32_t ClassifyUnrecognisedFile(const cFilePath& path);
// Whether that classification gives -1 (from the path alone: no reader is asked), for a caller that probes every
// reader next anyway and needs only that answer.
bool IsUnrecognisedFileNoPicture(const cFilePath& path);
// Registers the recognisers of the program's own files that are not pictures: clip files (code 1) and project files
// (code 18). They have no picture reader.
void RegisterDocumentFileFormats();

// Reads the file's picture (a still, or frame 0 of an animation) into an image of the probed size: 0 or more read,
// negative refused.
int32_t LoadImageByFormat(const cFilePath& path, int32_t format, cRGBABlock* image);
// A new image of the file's own size holding its picture, owned by the caller; null for files that are not pictures
// (not recognised, clip and project files), for a format without a reader and when the reader fails.
cRGBABlock* LoadImageFile(const cFilePath& path);
// The format code with the size, or -1 after a warning: the missing path (text 2367), a picture too large to open
// (TooLargePictureText), or the unrecognised file (text 2355).
int32_t GetImageInfo(const cFilePath& path, int32_t* width, int32_t* height);
// True when the file is a readable picture, with the probe's record (format -1 when not recognised).
bool ReadImageInfo(const cFilePath& path, cImageFileInfo* info);

// What the header of a PNG or GIF file declares, read without its pixels: for a file the readers refuse, whose size
// may be beyond their limits or more than the file can hold. tooLarge: beyond the side or memory limits of the
// format's reader.
struct cDeclaredImageSize {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    bool tooLarge = false;
};
// False when the file has no PNG or GIF header.
bool ReadDeclaredImageSize(const cFilePath& path, cDeclaredImageSize& size);
// "The picture is too large to open: <width> x <height> pixels."
cWString TooLargePictureText(const cDeclaredImageSize& size);
// True when the file's header declares a picture its reader refuses for its size.
bool IsTooLargePicture(const cFilePath& path);
// For such a file, a warning with the path and TooLargePictureText, and true; otherwise nothing is said.
bool TellIfTooLargePicture(const cFilePath& path);
// Reads the file into the image at its own size, top left; the image is cleared to transparent first when the file's
// picture is narrower or lower. A picture of the image's own size is read straight into it (no copy is made), so
// that a read that fails may leave it cleared or partly read. 0 read, -1 the file cannot be read (a picture too large
// to open is told); a recognised format without a reader warns with text 2355 and gives 0.
int32_t LoadIntoImage(const cFilePath& path, cRGBABlock* image);
// As LoadIntoImage, but the picture is scaled to the image's size; -1 when the probe or the allocation fails.
int32_t LoadStretchedIntoImage(const cFilePath& path, cRGBABlock* image);

// One writer of a file format. save writes the image to the path (a temporary file in the target's folder that the
// caller moves over the target when complete): 0 written, negative failed.
struct cImageFormatWriter {
    int32_t format = -1;
    // The save-mode word ("png", "deep", ...).
    const char* word = nullptr;
    // The extension with its dot, and an alternative one that is also accepted (may be null).
    const char16_t* extension = nullptr;
    const char16_t* alternativeExtension = nullptr;
    int32_t (*save)(const char* path, const cRGBABlock& image) = nullptr;
    // The format's options after its word, each followed by a blank ("b32 "); null: none.
    cWString (*getOptions)() = nullptr;
    // Reads the options word that follows the format's word in a save-mode text; null: options are ignored.
    void (*setOptions)(const cWString& text) = nullptr;
};
// Adds the writer, or replaces the one of the same format.
void RegisterImageFormatWriter(const cImageFormatWriter& writer);
const cImageFormatWriter* FindImageFormatWriter(int32_t format);

// The current save format (a format code; PNG at start).
int32_t GetSaveFormat();
void SetSaveFormat(int32_t format);
// The save mode as it was, as text ("png ", "deep", "Mode=7"); then the text selects the new one: "mode=" and a
// number, a format word ("png", "jpeg", ...), or a file extension, followed by the format's options. A format that
// cannot be written yet is refused with "<word>: not available yet" (SwapSaveModeString).
cWString ExchangeSaveModeText(const cWString& text);
// Gives the path the current save format's extension unless it has that one or its alternative.
void ApplySaveExtension(cFilePath& path);
// Writes the image in the current save format to the path after ApplySaveExtension (the final path is given back):
// a temporary file in the target's folder, flushed and renamed over the target when complete. 0 written; -1 failed,
// the old file untouched.
int32_t SaveImageInCurrentFormat(cFilePath& path, const cRGBABlock& image);
