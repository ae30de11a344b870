#pragma once
// The sprite sheet: every frame of a clip composed into one cell of a single large image, written as a PNG file.
#include <cstdint>

#include "formats/savers/builtin_savers.h"

class cMultiProject;

class cSaverSpriteGenerator : public cSaverProjectFile {
public:
    // Layouts: cells in a near-square grid, one row, one column, the diagonal and the anti-diagonal of a square.
    static constexpr uint32_t kLayoutRectangle = 0;
    static constexpr uint32_t kLayoutHorizontal = 1;
    static constexpr uint32_t kLayoutVertical = 2;
    static constexpr uint32_t kLayoutDiagonal = 3;
    static constexpr uint32_t kLayoutAntiDiagonal = 4;
    // The largest side of a sheet.
    static constexpr int32_t kMaximumSide = 50000;

    cSaverSpriteGenerator();
    ~cSaverSpriteGenerator() override;

    // The path with the extension ".png".
    void SetOutputPath(const cWString& path) override;
    bool SaveClip(cMultiProject& clip, int32_t frame) override;
    // True when the PNG file was written; a sheet larger than kMaximumSide either way is refused with a warning, and
    // so is one of more pixels than one picture may hold (2^28), with its size named.
    bool SaveProject(cMultiProject& clip) override;
    bool ConvertImage(cRGBABlock& image) override;
    bool IsMovie() override;
    bool HasWriter() override { return true; }

    // Values above 4 are ignored.
    void SetLayout(uint32_t layout);
    uint32_t GetLayout() const { return mLayout; }
    // Pixels between neighbouring cells; negative values give 0, values above kMaximumSide that side.
    void SetSpacing(int32_t spacing);
    int32_t GetSpacing() const { return mSpacing; }

    // The grid of n frames: columns and rows, and the cell of frame i.
    void GetGrid(int32_t n, int32_t& columns, int32_t& rows) const;
    void GetCell(int32_t n, int32_t i, int32_t& column, int32_t& row) const;

private:
    uint32_t mLayout = kLayoutRectangle;
    int32_t mSpacing = 0;
};
