/*
 * Feeds frames to the board library through one writer handle, which is created with the full
 * format, given prepared frames in order and then closed. SaveAnimation pulls its frames from a
 * movie source into a single reused block, while SaveImage sends a copy of one picture as a
 * one-frame movie. Both bring the alpha save mode in line with the options before preparing
 * pixels.
 */
#include "formats/savers/dps_saver.h"

#include <memory>
#include <new>

#include "formats/dps_library.h"
#include "formats/internal/file_texts.h"
#include "formats/movie_source.h"
#include "formats/savers/movie_saver.h"
#include "formats/savers/saver_support.h"
#include "formats/savers/saver_mode.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"

bool cSaverDPS::HasWriter() {
    return DpsAvailable() != 0;
}

bool cSaverDPS::SaveAnimation(cMovieSource* source) {
    SyncAlphaSaveMode();
    if (source == nullptr || source->mFrameCount <= 0 || source->mWidth <= 0 || source->mHeight <= 0)
        return false;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(source->mWidth, source->mHeight));
    // Frame 0 is fetched before the writer exists, so a source that cannot deliver it fails
    // without a file being started.
    if (!image || !image->HasPixels() || GetMovieSourceFrame(source, 0, image.get()) == 0)
        return false;
    cSaverGauge gauge(kTextSavingSequence, source->mFrameCount + 1);
    // Zeros stand for a movie without sound.
    int32_t channels = 0, sampleRate = 0, bits = 0;
    if (const nSound::cTrackMixer* mixer = source->mSoundMixer; mixer != nullptr && mixer->GetChannelCount() != 0) {
        channels = mixer->GetChannelCount();
        sampleRate = mixer->GetSamplingRate();
        bits = mixer->GetBitsPerChannel();
    }
    const cNarrowText path(mOutputPath);
    void* writer = DpsFileCreate(path.Data(), source->mFrameCount, source->mWidth, source->mHeight, source->mFrameRate,
                                 source->mPixelAspect, source->mFieldOrder, channels, sampleRate, bits);
    bool stored = writer != nullptr;
    if (stored) {
        gauge.Set(0);
        for (int32_t i = 0; stored && i < source->mFrameCount; ++i) {
            // Frame 0 is already in the block; later frames overwrite the pixels that PrepareImage
            // changed.
            stored = i == 0 || GetMovieSourceFrame(source, i, image.get()) != 0;
            if (stored) {
                mOptions->PrepareImage(*image);
                // The gauge moves only after a stored frame, and a stop makes the result false
                // even on the last one.
                stored = DpsSaveFrame(writer, image.get()) != 0 && !gauge.Set(i + 1);
            }
        }
    }
    DpsSaveClose(writer);
    return stored;
}

bool cSaverDPS::SaveImage(cRGBABlock& image, double pixelAspect) {
    // PrepareImage works in place, so the caller's image is kept out of it.
    std::unique_ptr<cRGBABlock> copy(cRGBABlock::Clone(&image));
    if (!copy || !copy->HasPixels())
        return false;
    const cNarrowText path(mOutputPath);
    void* writer = DpsFileCreate(path.Data(), 1, copy->Width(), copy->Height(), 30.0, pixelAspect, 0, 0, 0, 0);
    SyncAlphaSaveMode();
    mOptions->PrepareImage(*copy);
    const bool stored = writer != nullptr && DpsSaveFrame(writer, copy.get()) != 0;
    DpsSaveClose(writer);
    return stored;
}
