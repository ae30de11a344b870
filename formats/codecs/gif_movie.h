#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "image/rgba_block.h"

struct cImageFileHead;

// GIF files read as animations (GIF87a and GIF89a): the block structure and the LZW decoding are our own. A single
// image GIF is an animation of one frame. Paths are narrow (ANSI code page). Writing GIF files is the GIF saver's.
//
// Whatever a file declares is bounded before anything is allocated for it: the canvas and the probed size by
// kGifMaxPixels and by what a file of its size could fill. A damaged frame (a code beyond the table, image data that
// ends before the image is complete, a palette cut short) is refused with the damaged-file warning, its place number
// (kGifDamage...) and the path; nothing of it counts as read.

// The movie code of GIF animations.
constexpr int32_t kGifMovieCode = 1003;
// The largest canvas or image, in pixels, that a GIF may declare.
constexpr int64_t kGifMaxPixels = int64_t(1) << 26;
// How many pixels a file may declare per byte it holds: an LZW code of 12 bits at most stands for 4096 pixels, and
// a screen without images costs nothing, so this is generous and only stops sizes that no data backs.
constexpr int64_t kGifPixelsPerFileByte = 4096;

// Place numbers of the damaged-file warning.
constexpr int32_t kGifDamageDescriptor = 1081; // the image descriptor is cut short
constexpr int32_t kGifDamagePalette = 1082;    // the local colour table is cut short
constexpr int32_t kGifDamageCodeSize = 1083;   // the LZW minimum code size is outside 2 to 9
constexpr int32_t kGifDamageCode = 1084;       // a code at or above the next free code, or no string to extend
constexpr int32_t kGifDamageDataEnds = 1085;   // the image data ends before the image is complete
constexpr int32_t kGifDamageIndex = 1086;      // an index beyond the 256 palette entries
constexpr int32_t kGifDamageImageSize = 1087;  // an image larger than kGifMaxPixels
constexpr int32_t kGifDamageExtension = 1088;  // an extension or its sub-blocks are cut short

// An open GIF animation, owned by the caller from OpenGifMovie to CloseGifMovie. One thread at a time.
class cGifMovie {
public:
    cGifMovie() = default;
    ~cGifMovie();
    cGifMovie(const cGifMovie&) = delete;
    cGifMovie& operator=(const cGifMovie&) = delete;

    // Frame `index` (from 0) drawn into the output (normally of the probed size): 1 when the output holds the frame,
    // 0 when it cannot be decoded or lies past the last frame (then the reader stands after the last frame). Going
    // forward decodes the frames in between; going back starts again from the first frame.
    int32_t GetFrame(int32_t index, cRGBABlock* output);

    std::FILE* mFile = nullptr;
    std::string mPath;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    cRGBAPixel mGlobalPalette[256] = {};
    int32_t mGlobalColourCount = 0;
    int32_t mBackgroundIndex = 0;
    // Of the last graphic control extension; they stay in force until the next one.
    int32_t mTransparentIndex = -1;
    int32_t mDisposal = 0;
    int32_t mCurrentFrame = -1;
    long mFirstBlock = 0;
    cRGBABlock* mCanvas = nullptr;

private:
    // Walks to the next image and draws it by the disposal in force: 1 drawn, 0 no further image, -1 damaged
    // (warning shown).
    int32_t DecodeNextFrame(cRGBABlock* output);
    void Rewind();
};

// 1 for a GIF (its size is the largest extent over all images), else 0. Field order 0, pixel aspect 1.0. Every
// out-parameter may be null.
int32_t ProbeGifMovie(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* fieldOrder,
                      double* frameRate, double* pixelAspect);
// ProbeGifMovie's answer for the file whose head the format detector read, walking the file through the head and the
// file after it instead of opening it again.
int32_t ProbeGifMovieHead(const cImageFileHead& head, int32_t* width, int32_t* height, int32_t* frameCount,
                          int32_t* fieldOrder, double* frameRate, double* pixelAspect);
// 0 on success, -1 when the file cannot be opened, is not a GIF or declares a size beyond the limits. The frame rate
// is 100 / the first delay (100 for a delay of 0 or none). Without frameCount and oneFrame the walk stops after the
// screen descriptor; without frameCount it stops at the first image (whose extent grows the size); with oneFrame a
// second image gives -1. Every out-parameter may be null.
int32_t ReadGifInfo(const char* path, int32_t* width, int32_t* height, int32_t* bitsPerPixel, double* frameRate,
                    int32_t* frameCount, bool oneFrame);
// ReadGifInfo's size and image count without the limits, to tell why a file the reader refuses is refused: false when
// the file cannot be opened or is not a GIF. tooLarge: the size is beyond kGifMaxPixels.
bool ReadGifDeclaredInfo(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, bool* tooLarge);
// A new movie positioned before its first frame, or null (not a GIF, or no memory for the canvas after the default
// warning).
cGifMovie* OpenGifMovie(const char* path);
// Closes the file and frees the canvas and the record; null is accepted. Returns 1.
int32_t CloseGifMovie(cGifMovie* movie);
// The global palette into up to 256 pixels (blue, green, red, alpha 255); the number of entries stored, 0 when there
// is no global table or the file is not a GIF.
int32_t ReadGifPalette(const char* path, cRGBAPixel* palette);

// True when the six bytes are a GIF signature: "GIF", two decimal digits, a character from "A" to "z".
bool IsGifSignature(const uint8_t* bytes);

// Decodes the LZW data of one image from the file (standing at its minimum code size byte) into the target at
// (left, top): each index other than the transparent one sets its palette entry (256 entries); rows and columns
// outside the target are dropped. Interlaced images fill rows 0, 8, 16 ..., 4, 12 ..., 2, 6 ..., then the odd rows.
// 1 when the image is complete; 0 with the place number in *damage otherwise.
int32_t DecodeGifImage(std::FILE* file, cRGBABlock* target, int32_t left, int32_t top, int32_t width, int32_t height,
                       const cRGBAPixel* palette, int32_t transparentIndex, bool interlaced, int32_t* damage);
