/*
 * Builds the preview chunk of an image, at most 128 x 128 pixels, in memory and hands it to the
 * file in a single write. A larger image first goes through MakeThumbnail; the pixels then follow
 * a 14-byte head as red, green, blue triples, top row first, without alpha. An image without
 * pixels or a failed reduction still answers true, so false means that the write came up short.
 */
#include "formats/thumbnail_chunk.h"

#include <memory>
#include <vector>

#include "document/image_tiles.h"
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
    // Owns just the reduced copy; for a picture that fits it stays empty and preview borrows the
    // caller's image.
    std::unique_ptr<cRGBABlock> reduced(fits ? nullptr : MakeThumbnail(*image, kPreviewSide));
    const cRGBABlock* preview = fits ? image : reduced.get();
    if (preview == nullptr) {
        nBase::nUserInteraction::WarningDefault();
        return true;
    }
    const int32_t width = preview->Width();
    const int32_t height = preview->Height();
    const uint32_t pixelBytes = uint32_t(width) * uint32_t(height) * 3;
    // Counts the 6 bytes of width, height and zeros but not the tag and the size field, rounded up
    // to even: 3 x 1 pixels give 9 + 6 = 15, stored as 16.
    const uint32_t size = (pixelBytes + 6 + 1) & ~1u;
    std::vector<uint8_t> chunk;
    chunk.reserve(size + 8);
    const uint8_t head[14] = {'X',
                              'S',
                              '2',
                              '4',
                              uint8_t(size >> 24),
                              uint8_t(size >> 16),
                              uint8_t(size >> 8),
                              uint8_t(size),
                              uint8_t(width >> 8),
                              uint8_t(width),
                              uint8_t(height >> 8),
                              uint8_t(height),
                              0,
                              0};
    chunk.insert(chunk.end(), head, head + sizeof head);
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* row = preview->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            chunk.push_back(row[x].r);
            chunk.push_back(row[x].g);
            chunk.push_back(row[x].b);
        }
    }
    // The 6 head bytes are even, so the pixel bytes alone decide the padding that size already
    // includes.
    if (pixelBytes % 2 != 0)
        chunk.push_back(0);
    return file->Write(chunk.data(), int32_t(chunk.size())) == int32_t(chunk.size());
}
