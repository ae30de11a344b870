/*
 * Saves movies and single images by driving a movie writer that is reached only through a set of
 * installed function pointers. A save notes the state of the target file, creates the writer,
 * feeds it pictures and, for animations with sound, the matching samples, then finishes it.
 * Success is judged by comparing the target with its earlier state, as the finish hook's own
 * result is not used. The hooks are shared by all saves, so they must be installed before the
 * first one.
 */
#include "formats/savers/movie_saver.h"

#include <sys/stat.h>

#include <memory>
#include <new>

#include "formats/internal/file_texts.h"
#include "formats/movie_source.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"

namespace {

// Each use tests the pointer it needs: without create a save fails, without finish that step is
// skipped.
cMovieWriterHooks gMovieWriterHooks;

// What the target was before the save: a movie is complete only when the writer put a new file in its place, so a
// writer that could not finish (or move its file over the target) is a failure, not a success.
struct cTargetStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};

    // Only a regular file counts as existing; a missing path, a failed stat or a directory leaves
    // the default stamp.
    static cTargetStamp Of(const char* path) {
        cTargetStamp stamp;
        struct stat info;
        if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
            stamp.exists = true;
            stamp.device = info.st_dev;
            stamp.inode = info.st_ino;
            stamp.modified = info.st_mtim;
        }
        return stamp;
    }
    bool Replaced(const cTargetStamp& before) const {
        if (!exists)
            return false;
        // A file moved over the target shows up as a new device or inode, one rewritten in place
        // as a new modification time. If nothing was there before, any regular file now counts as
        // new.
        return !before.exists || device != before.device || inode != before.inode ||
               modified.tv_sec != before.modified.tv_sec || modified.tv_nsec != before.modified.tv_nsec;
    }
};

// The movie being written: finished (and so put in place) whatever way the save ends.
class cOpenMovie {
public:
    // The path is borrowed, not copied, so its text must outlive this object; both saves declare
    // the cNarrowText first for that reason.
    cOpenMovie(const char* path, void* writer) : mPath(path), mWriter(writer) {}
    ~cOpenMovie() { Finish(); }
    // A copy would finish the same writer a second time.
    cOpenMovie(const cOpenMovie&) = delete;
    cOpenMovie& operator=(const cOpenMovie&) = delete;
    void* Writer() const { return mWriter; }
    // True when the writer put a new file at the path.
    bool Finish() {
        if (mWriter == nullptr)
            return false;
        if (gMovieWriterHooks.finish != nullptr)
            gMovieWriterHooks.finish(mWriter);
        // Clearing the pointer makes a later Finish do nothing, so the destructor can follow an
        // explicit call.
        mWriter = nullptr;
        return cTargetStamp::Of(mPath).Replaced(mBefore);
    }
    // Needs a stamp taken before the writer was created, and must be called before Finish; with
    // the default stamp an untouched old file would pass as new.
    void Stamp(const cTargetStamp& before) { mBefore = before; }

private:
    const char* mPath;
    void* mWriter;
    cTargetStamp mBefore;
};

} // namespace

cMovieSaverGauge::cMovieSaverGauge(uint32_t title, int32_t total) {
    if (nBase::nUserInteraction::CreateProgressBar(mBar) != nullptr) {
        mBar->SetTitle(nBase::nUserInteraction::LocalizedText(title));
        mBar->SetTotal(total);
        mBar->Show();
    }
}

cMovieSaverGauge::~cMovieSaverGauge() {
    if (mBar != nullptr)
        mBar->Hide();
    delete mBar;
}

// True asks the caller to stop. Without a bar the answer is always false and the save runs on.
bool cMovieSaverGauge::Set(int32_t position) {
    return mBar != nullptr && mBar->SetPosition(position);
}

void SetMovieWriterHooks(const cMovieWriterHooks& hooks) {
    gMovieWriterHooks = hooks;
}

const cMovieWriterHooks& GetMovieWriterHooks() {
    return gMovieWriterHooks;
}

// Gives the running total of sound frames due by the end of a picture, not the share of one
// picture, so rounding never adds up. At 44100 Hz and 29.97 pictures a second the totals are 1471,
// 2942 and 4414, making pieces of 1471, 1471 and 1472.
int64_t MovieSoundFramesAfter(int32_t frame, int32_t sampleRate, double frameRate) {
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(frameRate > 0.0) || sampleRate <= 0 || frame < 0)
        return 0;
    const int64_t product = int64_t(sampleRate) * (int64_t(frame) + 1);
    return static_cast<int64_t>(static_cast<double>(product) / frameRate);
}

bool cSaverVBX::HasWriter() {
    return gMovieWriterHooks.create != nullptr;
}

bool cSaverVBX::SaveAnimation(cMovieSource* source) {
    if (source == nullptr || source->GetFrame == nullptr || source->mFrameCount <= 0 || source->mWidth <= 0 ||
        source->mHeight <= 0)
        return false;
    const cNarrowText path(mOutputPath);
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(source->mWidth, source->mHeight));
    if (!image || !image->HasPixels())
        return false;
    // Frame 0 first: a source that cannot deliver it creates no file.
    if (source->GetFrame(source, 0, image.get()) == 0)
        return false;
    // One more than the frame count, as the positions run from 0 before the first frame to the
    // count after the last.
    cMovieSaverGauge gauge(kTextSavingSequence, source->mFrameCount + 1);

    std::unique_ptr<cAudioReader> sound;
    if (source->mSoundMixer != nullptr && source->mSoundMixer->GetChannelCount() != 0)
        sound = std::make_unique<cAudioReader>(source->mSoundMixer);
    const int32_t channels = sound ? sound->ChannelCount() : 0;
    const int32_t sampleRate = sound ? sound->SampleRate() : 0;
    if (gMovieWriterHooks.create == nullptr || path.Data() == nullptr)
        return false;
    // Must come before create, which may already touch the target.
    const cTargetStamp before = cTargetStamp::Of(path.Data());
    cOpenMovie movie(path.Data(),
                     gMovieWriterHooks.create(path.Data(), source->mWidth, source->mHeight, source->mFieldOrder,
                                              source->mFrameRate, source->mPixelAspect, channels,
                                              channels != 0 ? 16 : 0, sampleRate));
    // A movie that cannot be created is a failed save.
    if (movie.Writer() == nullptr)
        return false;
    movie.Stamp(before);
    // The sound's starting point in sample frames: a start of 1.5 at 48000 Hz gives 72000. Reads
    // are offset by it, while written counts from zero.
    const int64_t first = static_cast<int64_t>(sampleRate * source->mSoundStart);
    int64_t written = 0;
    gauge.Set(0);
    for (int32_t i = 0; i < source->mFrameCount; ++i) {
        // Frame 0 is already in the image from the check above. Each early return from this loop
        // still finishes the movie through the destructor of cOpenMovie.
        if (i > 0 && source->GetFrame(source, i, image.get()) == 0)
            return false;
        mOptions->PrepareImage(*image);
        if (gMovieWriterHooks.putVideo == nullptr || !gMovieWriterHooks.putVideo(movie.Writer(), image.get()))
            return false;
        if (channels != 0) {
            const int64_t total = MovieSoundFramesAfter(i, sampleRate, source->mFrameRate);
            const int64_t piece = total - written;
            if (piece > 0) {
                // ReadSamples takes a 32-bit count, so a larger piece fails the save instead of
                // being cut short by the cast.
                if (piece > INT32_MAX)
                    return false;
                const uint8_t* samples = sound->ReadSamples(first + written, static_cast<int32_t>(piece));
                if (samples == nullptr || gMovieWriterHooks.putAudio == nullptr ||
                    !gMovieWriterHooks.putAudio(movie.Writer(), samples, piece))
                    return false;
            }
            written = total;
        }
        if (gauge.Set(i + 1))
            return false;
    }
    return movie.Finish();
}

bool cSaverVBX::SaveImage(cRGBABlock& image, double pixelAspect) {
    std::unique_ptr<cRGBABlock> copy(cRGBABlock::Clone(&image));
    if (!copy || !copy->HasPixels())
        return false;
    mOptions->PrepareImage(*copy);
    const cNarrowText path(mOutputPath);
    if (gMovieWriterHooks.create == nullptr || path.Data() == nullptr)
        return false;
    const cTargetStamp before = cTargetStamp::Of(path.Data());
    // A still is a movie of one picture at rate 1.0, with no sound channels.
    cOpenMovie movie(path.Data(), gMovieWriterHooks.create(path.Data(), copy->Width(), copy->Height(), 0, 1.0,
                                                           pixelAspect, 0, 0, 0));
    if (movie.Writer() == nullptr)
        return false;
    movie.Stamp(before);
    const bool put = gMovieWriterHooks.putVideo != nullptr && gMovieWriterHooks.putVideo(movie.Writer(), copy.get());
    // Finish is called first so that it runs even when the picture was refused.
    return movie.Finish() && put;
}
