// The ILBM and FLI savers: ILBM pictures by the saver's Mode, FLC animations through the FLI writer.
#include <algorithm>
#include <memory>
#include <new>

#include "formats/codecs/flic_file.h"
#include "formats/codecs/ilbm_file.h"
#include "formats/internal/file_texts.h"
#include "formats/movie_source.h"
#include "formats/palette_reduction.h"
#include "formats/save_settings.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_support.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// The file gets the palette's indices as they stand, with no new colour matching. WriteSafelyWith
// hands the lambda a temporary path, and a result of zero or more from the writer counts as
// success.
bool WriteIlbmPaletteTo(const cWString& path, const cPalette& palette) {
    if (!palette.IsMapped())
        return false;
    // The colour table must reach the transparent index, which can lie past the counted colours:
    // 16 colours with transparent index 16 give max(16, 17) = 17 entries. A negative index never
    // raises the count.
    const int32_t entries = std::max(palette.GetCount(), palette.GetTransparentIndex() + 1);
    return WriteSafelyWith(path, [&](const char* temporary) {
        return WriteIlbmIndexed(temporary, palette.GetIndices(), palette.GetWidth(), palette.GetHeight(),
                                reinterpret_cast<const uint8_t*>(palette.GetTable()), entries) >= 0;
    });
}

} // namespace

bool cSaverILBM::WriteImageTo(const cWString& path, cRGBABlock& image) {
    switch (mOptions->GetMode()) {
    case cSaverMode::kModePalette: {
        // The current palette is passed on only for the user setting; otherwise the table is null
        // and the cPalette constructor gets no given colours.
        const cRGBAPixel* table = mOptions->GetPalette() == cSaverMode::kPaletteUser ? GetCurrentPalette() : nullptr;
        std::unique_ptr<cPalette> palette(new (std::nothrow)
                                              cPalette(image, mOptions->GetDither(), mOptions->GetPaletteCount(), -1,
                                                       table, mOptions->GetPalette() == cSaverMode::kPaletteGrey));
        return palette && WriteIlbmPaletteTo(path, *palette);
    }
    case cSaverMode::kModeRGBA: {
        // PrepareImage works on the block it is given, so it gets a clone and the caller's image
        // keeps its pixels.
        std::unique_ptr<cRGBABlock> copy(cRGBABlock::Clone(&image));
        if (!copy || !copy->HasPixels())
            return false;
        mOptions->PrepareImage(*copy);
        return WriteSafelyWith(path, [&](const char* temporary) { return WriteIlbmRgba(temporary, copy.get()) >= 0; });
    }
    default:
        // Any other mode writes the caller's image directly, without a copy or PrepareImage.
        return WriteSafelyWith(path, [&](const char* temporary) { return WriteIlbmRgb(temporary, &image) >= 0; });
    }
}

bool cSaverILBM::SavePalettedImage(cPalette& palette) {
    return WriteIlbmPaletteTo(mOutputPath, palette);
}

bool cSaverFLI::SaveAnimation(cMovieSource* source) {
    // Each side must fit in 16 bits, and the area may not pass 2^28 = 268,435,456 pixels: 20000 x
    // 20000 passes the side tests but is refused with 400,000,000. The product is taken in 64 bits
    // because 65535 x 65535 overflows a signed 32-bit integer.
    if (source == nullptr || source->GetFrame == nullptr || source->mFrameCount < 1 || source->mWidth < 2 ||
        source->mHeight <= 0 || source->mWidth > 65535 || source->mHeight > 65535 ||
        int64_t(source->mWidth) * source->mHeight > (int64_t(1) << 28))
        return false;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(source->mWidth, source->mHeight));
    if (!image || !image->HasPixels())
        return false;
    image->Clear();
    // Frame 0 is rendered before the file is opened, so a source that fails here leaves the target
    // alone. The writer is also opened on this image.
    if (source->GetFrame(source, 0, image.get()) == 0)
        return false;
    cSafeSaveFile file;
    if (!file.Open(cFilePath(mOutputPath)))
        return false;
    FliWriter* writer = OpenFLIWriter(file.TemporaryPath().c_str(), image.get(), source->mFrameRate);
    if (writer == nullptr)
        return false;
    const int32_t count = source->mFrameCount;
    // The palette setting 2 takes one palette over all frames: a first pass gathers each frame's colours.
    const bool twoPasses = GetSaveSettings().fli.kind == 2;
    // With two passes the gauge runs over both: 10 frames give a total of 20, the gathering at 0
    // to 9 and the writing at 10 to 19.
    cSaverGauge gauge(kTextSavingSequence, twoPasses ? 2 * count : count);
    bool complete = true;
    // A failure or stop in this pass clears complete, which skips the writing loop as well;
    // written stays 0 and the file is discarded below.
    for (int32_t i = 0; complete && twoPasses && i < count; ++i) {
        complete = source->GetFrame(source, i, image.get()) != 0 && FLIGatherPalette(writer, image.get(), i, count) &&
                   !gauge.Set(i);
    }
    const int32_t offset = twoPasses ? count : 0;
    int32_t written = 0;
    bool writeFailed = false;
    for (int32_t i = 0; complete && i < count; ++i) {
        // The gauge is asked before rendering, so a stop doesn't cost another frame.
        complete = !gauge.Set(offset + i) && source->GetFrame(source, i, image.get()) != 0;
        if (!complete)
            break;
        // A write failure is kept apart from a stop, since only the failure spoils the frames
        // already in the file.
        writeFailed = !FLIWriteFrame(writer, image.get());
        complete = !writeFailed;
        written += complete ? 1 : 0;
    }
    // A stop, or a frame that cannot be rendered, leaves the frames written before it as a complete file; a file
    // that could not be written is dropped, and an older one at the path stays.
    if (!CloseFLIWriter(writer) || writeFailed || written == 0) {
        file.Discard();
        return false;
    }
    // Commit comes first so that a shortened animation is still put in place: a stop after 4 of 10
    // frames keeps those 4, yet the result is false.
    return file.Commit() && complete;
}

bool cSaverFLI::SaveImage(cRGBABlock& image, double pixelAspect) {
    (void)pixelAspect;
    return WriteSafelyWith(mOutputPath, [&](const char* temporary) {
        FliWriter* writer = OpenFLIWriter(temporary, &image, 1.0);
        if (writer == nullptr)
            return false;
        // A still is treated as an animation of one frame, and its colours are gathered whatever
        // the palette setting is.
        FLIGatherPalette(writer, &image, 0, 1);
        const bool written = FLIWriteFrame(writer, &image);
        // The close stands before the test of written, so the writer is closed even when the frame
        // failed.
        return CloseFLIWriter(writer) && written;
    });
}
