#include <memory>
#include <new>
#include <string>

#include "formats/codecs/gif_writer.h"
#include "formats/codecs/safe_save_file.h"
#include "formats/internal/file_texts.h"
#include "formats/movie_source.h"
#include "formats/save_settings.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_support.h"
#include "formats/savers/saver_mode.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// The GIF writer's settings from the options: per-image palette gives an optimal palette per frame (3), the user
// palette the colour panels' one (1), anything else one palette for the whole animation (2).
void SetGifSettingsFrom(const cSaverMode& options) {
    cPaletteSetting& gif = GetSaveSettings().gif;
    gif.dither = options.GetDither() ? 1 : 0;
    gif.count = options.GetPaletteCount();
    switch (options.GetPalette()) {
    case cSaverMode::kPalettePerImage:
        gif.kind = 3;
        break;
    case cSaverMode::kPaletteUser:
        gif.kind = 1;
        break;
    default:
        gif.kind = 2;
        break;
    }
}

// How a walk over the frames ended: every frame was taken, or the walk stopped early (the user's stop, a frame that
// could not be rendered or gathered: the frames taken before make a complete file), or a frame could not be written.
struct cGifWalk {
    bool complete = true;
    bool writeFailed = false;
    int32_t taken = 0;
};

// The frames through the writer: a palette pass first when one palette serves every frame.
cGifWalk WriteGifFrames(cGIFAnimationWriter& writer, cMovieSource* source, cRGBABlock& image) {
    cGifWalk walk;
    const int32_t count = source->mFrameCount;
    const bool twoPasses = GetSaveSettings().gif.kind == 2;
    cSaverGauge gauge(kTextSavingSequence, twoPasses ? 2 * count : count);
    int32_t offset = 0;
    if (twoPasses) {
        for (int32_t i = 0; i < count; ++i) {
            if (source->GetFrame(source, i, &image) == 0 || writer.CollectPalette(image, i, count) == 0 ||
                gauge.Set(i)) {
                walk.complete = false;
                return walk;
            }
        }
        offset = count;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (gauge.Set(offset + i) || source->GetFrame(source, i, &image) == 0) {
            walk.complete = false;
            return walk;
        }
        if (writer.AddFrame(image) == 0) {
            walk.complete = false;
            walk.writeFailed = true;
            return walk;
        }
        ++walk.taken;
    }
    return walk;
}

} // namespace

bool cSaverGif::SaveImage(cRGBABlock& image, double pixelAspect) {
    (void)pixelAspect;
    SetGifSettingsFrom(*mOptions);
    if (mOutputPath.IsEmpty())
        return false;
    cSafeSaveFile file;
    if (!file.Open(cFilePath(mOutputPath)))
        return false;
    if (WriteGIFImage(file.TemporaryPath().c_str(), image) == -1 || GifWriteFailed()) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

bool cSaverGif::SaveAnimation(cMovieSource* source) {
    if (source == nullptr || source->GetFrame == nullptr || source->mFrameCount < 1 || source->mWidth <= 0 ||
        source->mHeight <= 0 || int64_t(source->mWidth) * source->mHeight > (int64_t(1) << 28))
        return false;
    SetGifSettingsFrom(*mOptions);
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(source->mWidth, source->mHeight));
    // One frame is a still GIF.
    if (source->mFrameCount == 1 && image && image->HasPixels() && source->GetFrame(source, 0, image.get()) != 0)
        return SaveImage(*image, 1.0);
    if (!image || !image->HasPixels() || mOutputPath.IsEmpty())
        return false;
    cSafeSaveFile file;
    if (!file.Open(cFilePath(mOutputPath)))
        return false;
    cGIFAnimationWriter* writer =
        CreateGIFAnimationWriter(file.TemporaryPath().c_str(), source->mWidth, source->mHeight, source->mFrameRate);
    // Without a writer (no memory) nothing is written, and the old file stays.
    if (writer == nullptr)
        return true;
    const cGifWalk walk = WriteGifFrames(*writer, source, *image);
    const bool closed = CloseGIFAnimationWriter(writer) == 1;
    // A walk that stopped early leaves the frames taken before as a complete animation; a file that could not be
    // written is dropped, and an older one at the path stays.
    if (!closed || walk.writeFailed || walk.taken == 0 || GifWriteFailed()) {
        file.Discard();
        return false;
    }
    return file.Commit() && walk.complete;
}

bool cSaverGif::SaveWithPalette(cMovieSource* source, bool dither, int32_t count, int32_t palette) {
    const bool oldDither = mOptions->GetDither();
    const int32_t oldCount = mOptions->GetPaletteCount();
    const int32_t oldPalette = mOptions->GetPalette();
    mOptions->SetDither(dither);
    mOptions->SetPaletteCount(count);
    mOptions->SetPalette(palette);
    const bool result = SaveAnimation(source);
    mOptions->SetDither(oldDither);
    mOptions->SetPaletteCount(oldCount);
    mOptions->SetPalette(oldPalette);
    return result;
}
