/*
 * Turns an image into one "XS24" chunk held in memory and hands it out in three ways: appended to
 * a vector, written to a file object, or written to a descriptor. AppendThumbnailChunk does the
 * shared work: it has a preview made, writes the eight header bytes, lets AppendThumbnailPayload
 * add size and pixels, and pads to even. Both writers fill a vector of their own first, so a
 * preview that fails leaves the output untouched.
 */
#include "document/file/thumbnail_chunk.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "document/image_tiles.h"
#include "document/multi_project.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// Bounds both sides, so a chunk stays small: 128 x 128 gives a payload of 6 + 3 * 16384 = 49158
// bytes, well inside the 32-bit sizes used below.
constexpr int32_t kThumbnailChunkSide = 128;

// The preview of the image, fitted into 128 x 128, with the current clip's background behind it; null after the
// out-of-memory warning.
std::unique_ptr<cRGBABlock> MakeChunkPreview(const cRGBABlock& image) {
    std::unique_ptr<cRGBABlock> preview;
    // Even an image that already fits is copied, because the background is painted into the
    // preview in place and the caller's image must stay as it is.
    if (image.Width() <= kThumbnailChunkSide && image.Height() <= kThumbnailChunkSide) {
        preview.reset(new (std::nothrow) cRGBABlock(image.Width(), image.Height()));
        if (preview && preview->HasPixels())
            cRGBABlock::CopyIfSameSize(&image, preview.get());
    } else {
        preview.reset(MakeThumbnail(image, kThumbnailChunkSide));
    }
    // Covers both failures: no block object at all, and a block whose pixels could not be had.
    if (!preview || !preview->HasPixels()) {
        nBase::nUserInteraction::WarningDefault();
        return nullptr;
    }
    const cMultiProject* clip = GetCurrentProject();
    const uint32_t mode = clip != nullptr ? clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask : 0;
    if (mode == cMultiProject::kBackgroundPlain || mode == cMultiProject::kBackgroundChecker)
        clip->ApplyBackground(*preview, false);
    return preview;
}

// One write may take only part of the bytes, so the loop advances by what was taken. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning. Length 0 succeeds at once, as an empty chunk needs.
bool WriteAllToDescriptor(int descriptor, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = write(descriptor, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

} // namespace

void AppendThumbnailChunk(std::vector<uint8_t>& out, const cRGBABlock& image) {
    if (!image.HasPixels())
        return;
    const std::unique_ptr<cRGBABlock> preview = MakeChunkPreview(image);
    if (!preview)
        return;
    // Marks where the chunk begins, so that running out of memory midway cuts `out` back to what
    // the caller had.
    const size_t start = out.size();
    try {
        // The size field counts the padding byte too: a 3 x 1 preview has 6 + 9 = 15 payload
        // bytes, the field says 16, and the chunk takes 24 bytes.
        const size_t payload = 6 + 3 * size_t(preview->Width()) * size_t(preview->Height());
        out.reserve(start + 8 + payload + 1);
        const uint32_t size = uint32_t(payload + (payload & 1));
        const uint8_t head[8] = {
            'X', 'S', '2', '4', uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
        out.insert(out.end(), head, head + sizeof head);
        AppendThumbnailPayload(out, *preview);
        if ((payload & 1) != 0)
            out.push_back(0);
    } catch (const std::bad_alloc&) {
        out.resize(start);
        nBase::nUserInteraction::WarningDefault();
    }
}

bool WriteThumbnailChunkToFile(cFileInterface* file, const cRGBABlock* image) {
    if (image == nullptr)
        return true;
    std::vector<uint8_t> chunk;
    AppendThumbnailChunk(chunk, *image);
    return chunk.empty() || file->Write(chunk.data(), int32_t(chunk.size())) == int32_t(chunk.size());
}

bool WriteThumbnailChunk(int descriptor, const cRGBABlock* image) {
    if (image == nullptr)
        return true;
    std::vector<uint8_t> chunk;
    AppendThumbnailChunk(chunk, *image);
    return WriteAllToDescriptor(descriptor, chunk.data(), chunk.size());
}

// Adds no padding byte for an odd length; AppendThumbnailChunk does that after this call.
void AppendThumbnailPayload(std::vector<uint8_t>& out, const cRGBABlock& preview) {
    const int32_t width = preview.Width();
    const int32_t height = preview.Height();
    out.reserve(out.size() + 6 + size_t(width) * size_t(height) * 3);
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
