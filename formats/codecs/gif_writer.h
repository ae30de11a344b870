#pragma once
#include <cstdint>
#include <memory>

#include "image/rgba_block.h"

// GIF89a writing: still images and looping animations, LZW coded by our own coder (hash table of 5003 slots, codes of
// at most 12 bits, a clear code when the table is full). Paths are narrow (ANSI code page). Only one GIF is written
// at a time, from one thread: the coder's state is process-wide.
//
// The three settings come from the GIF entry of the save settings (save_settings.h): the colour count N (entry N - 1
// is the transparent index, so N - 1 entries carry colours), the palette kind (1 the colour panels' palette, 2 one
// palette for the whole animation, 3 an optimal palette per frame) and the dither kind (0 nearest colour, any other
// value error diffusion). Pixels whose alpha is below 5 are written as the transparent index.
//
// A file that cannot be made shows the cannot-create warning with the path; a short write shows the write-failed
// warning once per file (the writers go on; GifWriteFailed tells the caller).

// The bits b of the colour table of N entries: the smallest b from 1 to 8 with 2^b >= N.
int32_t GifTableBits(int32_t colourCount);
// 100 / frame rate, truncated; 0 for a rate of 0 or less.
int32_t GifFrameDelay(double frameRate);

// Writes the image as a single-image GIF (no looping block): 0 written, -1 failed.
int32_t WriteGIFImage(const char* path, const cRGBABlock& image);
// Whether a write of the last file (still or animation) fell short.
bool GifWriteFailed();

// One animation being written. Frames are written one call late: each AddFrame writes the frame before it, and
// CloseGIFAnimationWriter the last one. An unchanged pixel of a frame is written transparent where the frame before
// it stays on screen (disposal 1); a frame that makes an opaque pixel transparent makes its predecessor disposed to
// the background (disposal 2) and is written in full, as is a frame with a colour table of its own.
class cGIFAnimationWriter {
public:
    cGIFAnimationWriter(const char* path, int32_t width, int32_t height, double frameRate);
    ~cGIFAnimationWriter();
    cGIFAnimationWriter(const cGIFAnimationWriter&) = delete;
    cGIFAnimationWriter& operator=(const cGIFAnimationWriter&) = delete;

    // Adds the frame's optimal palette of 256 entries as row index of the palette store (palette kind 2, before the
    // frames are added): 1, or 0 when index >= count or memory runs out.
    int32_t CollectPalette(const cRGBABlock& frame, int32_t index, int32_t count);
    // 1 when the frame was taken (the frame before it written), 0 failed.
    int32_t AddFrame(const cRGBABlock& frame);
    // Writes the pending frame with disposal 2 and the trailer, and closes the file: 1, or 0 when a frame is pending
    // and the file is not open.
    int32_t Close();

    int32_t FramesAdded() const { return mFrames; }
    int32_t Delay() const { return mDelay; }

private:
    bool FlushFrame(int32_t disposal);

    std::unique_ptr<char[]> mPath;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mDelay = 0;
    cRGBAPixel mGlobalPalette[256] = {};
    int32_t mFrames = 0;
    std::unique_ptr<uint8_t[]> mPending;
    std::unique_ptr<cRGBAPixel[]> mPendingPalette;
    int32_t mPendingTransparent = 0;
    std::unique_ptr<uint8_t[]> mPrevious;
    std::unique_ptr<cRGBABlock> mPaletteStore;
    bool mOpen = false;
    bool mInterlace = false;
};

// A new writer, or null when memory runs out. The file is made by the first AddFrame.
cGIFAnimationWriter* CreateGIFAnimationWriter(const char* path, int32_t width, int32_t height, double frameRate);
// Closes (cGIFAnimationWriter::Close) and deletes the writer; null gives 1.
int32_t CloseGIFAnimationWriter(cGIFAnimationWriter* writer);

// The still-image writer of the save word "gif" (WriteGIFImage), for the image writers' table.
void RegisterGifWriterFormat();
