/*
 * Scales an image down to a small preview when needed and writes it as one chunk. The payload is
 * built completely in memory before WriteClipChunk is called, so a failed reduction is noticed
 * before anything reaches the file.
 */
#include "document/thumbnail_chunk.h"

#include <memory>
#include <vector>

#include "document/image_tiles.h"
#include "document/clip_body_write.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {
constexpr int32_t kPreviewSide = 128;
} // namespace

// The preview is laid on no background yet: the stored colour bytes go out as they are.
bool WriteThumbnailChunkToFile(cFileInterface* file, const cRGBABlock* image) {
    if (image == nullptr || !image->HasPixels())
        return true;
    // A picture that already fits is taken as it is.
    const bool fits = image->Width() <= kPreviewSide && image->Height() <= kPreviewSide;
    // Owns the reduced copy and stays empty when the image fits, so preview can be null below only
    // if MakeThumbnail gave nothing.
    std::unique_ptr<cRGBABlock> reduced(fits ? nullptr : MakeThumbnail(*image, kPreviewSide));
    const cRGBABlock* preview = fits ? image : reduced.get();
    if (preview == nullptr) {
        nBase::nUserInteraction::WarningDefault();
        return true;
    }
    std::vector<uint8_t> payload;
    AppendThumbnailPayload(payload, *preview);
    return WriteClipChunk(*file, ClipChunkId("XS24"), payload.data(), payload.size(), true);
}

void AppendThumbnailPayload(std::vector<uint8_t>& out, const cRGBABlock& preview) {
    const int32_t width = preview.Width();
    const int32_t height = preview.Height();
    // A 128 x 64 preview needs 6 + 24576 = 24582 bytes.
    out.reserve(out.size() + 6 + size_t(width) * size_t(height) * 3);
    // High byte first: a width of 300 becomes 1, 44. Two bytes hold at most 65535.
    const uint8_t head[6] = {uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height), 0, 0};
    out.insert(out.end(), head, head + sizeof head);
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* row = preview.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            out.push_back(row[x].r);
            out.push_back(row[x].g);
            out.push_back(row[x].b);
        }
    }
}
