/*
 * Lays the frames of a clip's export range out in one image and writes that as a single PNG file.
 * SaveProject does the work: it sizes the sheet from GetGrid, refuses it if too large, then
 * composes each frame and copies it to the place GetCell names. GetGrid and GetCell must agree for
 * every layout, or frames would land outside the sheet. Path, layout and spacing are read only
 * when SaveProject runs, so set them before it.
 */
#include "formats/savers/sprite_saver.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "formats/codecs/png_file.h"
#include "formats/internal/export_file_names.h"
#include "formats/savers/saver_mode.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

// Shared by all savers of this class, as the description points to it. SaveProject does not read
// it; the PNG level comes from kSpriteSheetPngLevel.
cSaverMode gSpriteSheetOptions(4, 4, 0, false, 256, 2, 2, -1, 100, 0, 0);
const cSaverDescription kSpriteSheetDescription = {0, "155c1321-f8d5-4f45-ade1-137bb89a16b2", u".png",
                                                   &gSpriteSheetOptions};

// The warning for a sheet beyond the largest side.
constexpr uint32_t kTextSpriteSheetTooLarge = 11030921;
// The warning for a sheet of more pixels than one picture may hold (the image readers' and the savers' bound): "%1"
// the sheet's width, "%2" its height.
constexpr uint32_t kTextSpriteSheetTooManyPixels = 11030922;
// The side limit alone is not enough: 50000 x 50000 is 2.5 billion pixels, while this bound is
// 268435456.
constexpr int64_t kSpriteSheetMostPixels = int64_t(1) << 28;
// The zlib level of the sheet.
constexpr int32_t kSpriteSheetPngLevel = 5;

// The smallest c with c x c >= n.
int32_t SpriteSheetSquareSide(int32_t n) {
    // Starting at 1 keeps the result usable as a divisor even for n of 0. For n = 10, 3 x 3 is too
    // small, so the result is 4.
    int32_t c = 1;
    while (int64_t(c) * c < n)
        ++c;
    return c;
}

} // namespace

cSaverSpriteGenerator::cSaverSpriteGenerator() : cSaverProjectFile(kSpriteSheetDescription) {}

cSaverSpriteGenerator::~cSaverSpriteGenerator() = default;

void cSaverSpriteGenerator::SetOutputPath(const cWString& path) {
    mOutputPath = ReplaceExtension(path, u".png");
}

bool cSaverSpriteGenerator::SaveClip(cMultiProject& clip, int32_t frame) {
    (void)clip;
    (void)frame;
    // A single frame cannot be saved alone, since the sheet needs the whole range at once.
    return false;
}

bool cSaverSpriteGenerator::ConvertImage(cRGBABlock& image) {
    (void)image;
    return true;
}

bool cSaverSpriteGenerator::IsMovie() {
    return true;
}

void cSaverSpriteGenerator::SetLayout(uint32_t layout) {
    // An ignored value leaves the earlier layout in place. A negative number converted to unsigned
    // is huge, so it is ignored too.
    if (layout <= kLayoutAntiDiagonal)
        mLayout = layout;
}

void cSaverSpriteGenerator::SetSpacing(int32_t spacing) {
    // No two cells of a sheet lie further apart than its largest side.
    mSpacing = std::clamp(spacing, 0, kMaximumSide);
}

void cSaverSpriteGenerator::GetGrid(int32_t n, int32_t& columns, int32_t& rows) const {
    switch (mLayout) {
    case kLayoutHorizontal:
        columns = n;
        rows = 1;
        break;
    case kLayoutVertical:
        columns = 1;
        rows = n;
        break;
    case kLayoutDiagonal:
    case kLayoutAntiDiagonal:
        columns = rows = n;
        break;
    default:
        columns = SpriteSheetSquareSide(n);
        // Rounds up so that a partly filled last row counts: 5 frames give 3 columns and (5 + 2) /
        // 3 = 2 rows.
        rows = (n + columns - 1) / columns;
        break;
    }
}

void cSaverSpriteGenerator::GetCell(int32_t n, int32_t i, int32_t& column, int32_t& row) const {
    switch (mLayout) {
    case kLayoutHorizontal:
        column = i;
        row = 0;
        break;
    case kLayoutVertical:
        column = 0;
        row = i;
        break;
    case kLayoutDiagonal:
        column = row = i;
        break;
    case kLayoutAntiDiagonal:
        column = i;
        // Frame 0 sits at the bottom left and the last frame at the top right: for n = 3 the rows
        // are 2, 1, 0.
        row = n - 1 - i;
        break;
    default: {
        const int32_t columns = SpriteSheetSquareSide(n);
        column = i % columns;
        row = i / columns;
        break;
    }
    }
}

bool cSaverSpriteGenerator::SaveProject(cMultiProject& clip) {
    const int32_t first = cMultiProject::GetExportFirstFrame(&clip);
    const int32_t last = cMultiProject::GetExportLastFrame(&clip);
    // Both ends of the range are included.
    const int32_t n = last - first + 1;
    const int32_t w = clip.mWidth;
    const int32_t h = clip.mHeight;
    if (n < 1 || w <= 0 || h <= 0)
        return false;
    int32_t columns = 0;
    int32_t rows = 0;
    GetGrid(n, columns, rows);
    // There is one gap fewer than cells: 5 columns of width 10 with spacing 2 give 50 + 8 = 58.
    // The 64-bit sums keep long clips from overflowing before the limits are tested.
    const int64_t sheetWidth = int64_t(columns) * w + int64_t(columns - 1) * mSpacing;
    const int64_t sheetHeight = int64_t(rows) * h + int64_t(rows - 1) * mSpacing;
    if (sheetWidth > kMaximumSide || sheetHeight > kMaximumSide) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextSpriteSheetTooLarge));
        return false;
    }
    // Spacing counts as pixels here. The side test above must come first, as it also makes the
    // narrowing to int32_t below lossless.
    if (sheetWidth * sheetHeight > kSpriteSheetMostPixels) {
        cWString message = nBase::nUserInteraction::LocalizedText(kTextSpriteSheetTooManyPixels);
        const cWString width = cWString::Format(u"%d", int32_t(sheetWidth));
        const cWString height = cWString::Format(u"%d", int32_t(sheetHeight));
        message.ReplaceAll(u"%1", 2, width.View().data(), width.Length());
        message.ReplaceAll(u"%2", 2, height.View().data(), height.Length());
        nBase::nUserInteraction::WarningDefaultButton(message);
        return false;
    }
    cRGBABlock sheet(static_cast<int32_t>(sheetWidth), static_cast<int32_t>(sheetHeight));
    cRGBABlock frame(w, h);
    if (!sheet.HasPixels() || !frame.HasPixels()) {
        WarnExportOutOfMemory();
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        // One frame block is reused, so it must be copied out before the next pass. Cells count
        // from 0, clip frames from first.
        ComposeProjectFrame(frame, &clip, first + i, 0);
        int32_t column = 0;
        int32_t row = 0;
        GetCell(n, i, column, row);
        frame.CopyRectTo(0, 0, &sheet, column * (w + mSpacing), row * (h + mSpacing), w, h);
    }
    // The composed pixels are premultiplied, while PNG stores straight alpha. This must run
    // exactly once, after the last copy.
    for (int32_t y = 0; y < sheet.Height(); ++y)
        UnpremultiplySpanInPlace(sheet.Row(y), sheet.Width());
    return SavePng32(cFilePath(mOutputPath), &sheet, kSpriteSheetPngLevel) == 1;
}
