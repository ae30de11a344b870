#pragma once
// The palette reduction of the paletted savers: an image turned into an index image and a table of at most 256
// colours, computed from the image, given, or a grey ramp, with or without error diffusion, and with an optional
// reserved index for almost transparent pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "image/rgba_block.h"

class cPalette {
public:
    // The blank form, for a palette that maps many images of width x height through Remap. Count is clamped to
    // 2 .. 254 and the transparent index to 0 .. 255; a fixed table's first count entries are copied, with grey a
    // ramp is made. No table is computed and nothing is mapped yet.
    cPalette(int32_t width, int32_t height, bool dither, int32_t count, int32_t transparentIndex,
             const cRGBAPixel* fixedTable, bool grey);
    // Maps the image at once. Count is clamped to 2 .. 256. transparentIndex: -1 none; 0 reserves entry 0 (count - 1
    // colours computed into entries 1 ..); count + 1 computes count - 1 colours into entries 0 .. count - 2; any other
    // value computes count colours. With a fixed table its first count entries are used; with grey a ramp from black
    // to white. Pixels whose alpha is below 5 then get the transparent index, whose entry's alpha becomes 0.
    cPalette(const cRGBABlock& image, bool dither, int32_t count, int32_t transparentIndex,
             const cRGBAPixel* fixedTable, bool grey);
    virtual ~cPalette() = default;

    // Maps another image of the same size, computing the table from it first when recompute is set (a grey ramp is
    // made again). Always true.
    bool Remap(const cRGBABlock& image, bool recompute);

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetCount() const { return mCount; }
    int32_t GetTransparentIndex() const { return mTransparentIndex; }
    // 256 entries (blue, green, red, alpha).
    const cRGBAPixel* GetTable() const { return mTable; }
    // Width x height bytes, row after row; empty when memory ran out.
    const uint8_t* GetIndices() const { return mIndices.data(); }
    bool IsMapped() const { return !mIndices.empty(); }

private:
    void MakeGreyRamp();
    void ComputeTable(const cRGBABlock& image);
    void Map(const cRGBABlock& image);

    int32_t mTransparentIndex = -1;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mCount = 0;
    bool mDither = false;
    cRGBAPixel mTable[256] = {};
    std::vector<uint8_t> mIndices;
    bool mGrey = false;
};

// Gathers the colours of a sequence's frames so that one table serves every file: 256 colours per frame, one row
// per frame of a 256-wide image, from which the final table is computed.
class cPaletteGlobal {
public:
    // A frame count of 0 or less gathers nothing.
    explicit cPaletteGlobal(int32_t frameCount);
    virtual ~cPaletteGlobal() = default;

    // Adds the 256-colour table of the frame as the next row; frames past the frame count are ignored.
    void AddFrame(const cRGBABlock& image);
    // n colours from every row (rows not filled hold transparent black) into the object's table, which is returned
    // (256 entries).
    const cRGBAPixel* ComputePalette(int32_t n);

    int32_t GetFrameCount() const { return mFrames; }
    const cRGBAPixel* GetTable() const { return mTable; }

private:
    int32_t mFrames = 0;
    int32_t mCapacity = 0;
    std::unique_ptr<cRGBABlock> mBlock;
    cRGBAPixel mTable[256] = {};
};

// The current colour table of the colour panels (256 entries), the given table of the "user" palette kind; null
// while no colour panel palette is installed.
const cRGBAPixel* GetCurrentPalette();
// The colour panels install their table's source at start; null restores the default (no table).
void SetCurrentPaletteHook(const cRGBAPixel* (*hook)());
