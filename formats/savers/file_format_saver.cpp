#include "formats/savers/file_format_saver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "document/multi_project.h"
#include "formats/internal/file_texts.h"
#include "formats/movie_source.h"
#include "formats/numbered_file_sequence.h"
#include "formats/palette_reduction.h"
#include "formats/probe/alpha_modes.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_support.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/file_io.h"

namespace {

// The title of the progress of a single frame (kTextSavingSequence: of a sequence).
constexpr uint32_t kTextSavingFrame = 2931;

struct cSequenceDeleter {
    void operator()(cNumberedFileSequence* sequence) const { FreeNumberedFileSequence(sequence); }
};
using tSequence = std::unique_ptr<cNumberedFileSequence, cSequenceDeleter>;

// The largest frame a saver takes: sides and pixel count as the image readers allow them. A source that announces
// more (or no frames) is refused before anything is allocated.
constexpr int32_t kMaxFrameSide = 32768;
constexpr int64_t kMaxFramePixels = int64_t(1) << 28;

bool IsSaveableSource(const cMovieSource* source) {
    return source != nullptr && source->GetFrame != nullptr && source->mWidth > 0 && source->mHeight > 0 &&
           source->mWidth <= kMaxFrameSide && source->mHeight <= kMaxFrameSide &&
           int64_t(source->mWidth) * source->mHeight <= kMaxFramePixels && source->mFrameCount >= 1;
}

tSequence ParseOutputPath(const cWString& path) {
    const cNarrowText narrow(path);
    return tSequence(ParseNumberedFileName(narrow.Data(), true));
}

cWString NumberedName(const cNumberedFileSequence& sequence, int32_t index) {
    std::vector<char> name(kNumberedFileNameCapacity);
    sequence.FormatName(sequence.mFirst + index, name.data());
    return MultiByteToWString(name.data(), 0);
}

// Restores a saver's output path when a sequence ends, however it ends.
class cKeepPath {
public:
    explicit cKeepPath(cFileFormatSaver& saver) : mSaver(saver), mPath(saver.GetOutputPath()) {}
    ~cKeepPath() { mSaver.SetOutputPath(mPath); }
    const cWString& Path() const { return mPath; }

private:
    cFileFormatSaver& mSaver;
    cWString mPath;
};

} // namespace

namespace {
bool gSaverStopped = false;
} // namespace

void NoteSaverStop() {
    gSaverStopped = true;
}

void ClearSaverStop() {
    gSaverStopped = false;
}

bool WasSaverStopped() {
    return gSaverStopped;
}

cFileFormatSaver::~cFileFormatSaver() = default;

const cWString& cFileFormatSaver::GetOutputPath() {
    return mOutputPath;
}

void cFileFormatSaver::SetOutputPath(const cWString& path) {
    mOutputPath = path;
}

bool cFileFormatSaver::SaveSequence(cMovieSource* source, cMask8Block* matte) {
    (void)matte;
    return SaveAnimation(source);
}

bool cFileFormatSaver::SaveImageWithMatte(cRGBABlock& image, double pixelAspect, cMask8Block* matte) {
    (void)matte;
    return SaveImage(image, pixelAspect);
}

bool cFileFormatSaver::SupportsSound() {
    return false;
}

bool cFileFormatSaver::HasWriter() {
    return true;
}

bool cFileFormatSaver::IsMovie() {
    return true;
}

void cFileFormatSaver::SyncAlphaSaveMode() {
    if (mOptions == nullptr)
        return;
    switch (mOptions->GetMode()) {
    case cSaverMode::kModePalette:
        SetAlphaSaveMode(0);
        break;
    case cSaverMode::kModeRGB:
        SetAlphaSaveMode(3);
        break;
    case cSaverMode::kModeRGBA:
        if (mOptions->GetAlpha() == cSaverMode::kAlphaStraight)
            SetAlphaSaveMode(2);
        else if (mOptions->GetAlpha() == cSaverMode::kAlphaTwoLevel)
            SetAlphaSaveMode(5);
        else
            SetAlphaSaveMode(1);
        break;
    case cSaverMode::kModeAlphaGrey:
        SetAlphaSaveMode(4);
        break;
    default:
        break;
    }
}

bool cFileFormatSaver::ConvertImage(cRGBABlock& image) {
    if (mOptions == nullptr)
        return false;
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    switch (mOptions->GetMode()) {
    case cSaverMode::kModePalette: {
        const int32_t count = mOptions->GetPaletteCount();
        const cRGBAPixel* table = mOptions->GetPalette() == cSaverMode::kPaletteUser ? GetCurrentPalette() : nullptr;
        std::unique_ptr<cPalette> palette(new (std::nothrow)
                                              cPalette(image, mOptions->GetDither(), count - 2, count - 1, table,
                                                       mOptions->GetPalette() == cSaverMode::kPaletteGrey));
        if (!palette || !palette->IsMapped())
            return false;
        const uint8_t* indices = palette->GetIndices();
        const cRGBAPixel* colours = palette->GetTable();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image.At(x, y) = colours[indices[int64_t(y) * width + x]];
        return false;
    }
    case cSaverMode::kModeRGB:
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image.At(x, y).a = 255;
        return false;
    case cSaverMode::kModeRGBA:
        if (mOptions->GetAlpha() == cSaverMode::kAlphaTwoLevel)
            mOptions->PrepareImage(image);
        return true;
    case cSaverMode::kModeAlphaGrey:
        mOptions->PrepareImage(image);
        return true;
    case cSaverMode::kModeGrey:
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                cRGBAPixel& p = image.At(x, y);
                const auto grey = static_cast<uint8_t>((p.b + 4 * p.g + 2 * p.r) / 7);
                p = {grey, grey, grey, 255};
            }
        return false;
    default:
        return false;
    }
}

bool cFileFormatSaverStill::SaveAnimation(cMovieSource* source) {
    return SaveSequence(source, nullptr);
}

bool cFileFormatSaverStill::SupportsSound() {
    return false;
}

bool cFileFormatSaverStill::IsMovie() {
    return false;
}

bool cFileFormatSaverStill::SavePalettedImage(cPalette& palette) {
    (void)palette;
    return false;
}

bool cFileFormatSaverStill::CanWriteConcurrently() {
    return false;
}

bool cFileFormatSaverStill::WriteImageTo(const cWString& path, cRGBABlock& image) {
    (void)path;
    (void)image;
    return false;
}

bool cFileFormatSaverStill::SaveSequence(cMovieSource* source, cMask8Block* matte) {
    mCancelled = false;
    mFailedPath = cWString();
    mFrameIndex = 0;
    if (!IsSaveableSource(source))
        return false;
    mFrameCount = source->mFrameCount;
    const int32_t count = mFrameCount;
    const double aspect = source->mPixelAspect;
    struct cScratchFrames {
        explicit cScratchFrames(bool& flag) : flag(flag) { flag = true; }
        ~cScratchFrames() { flag = false; }
        bool& flag;
    } scratch(mFramesAreScratch);
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(source->mWidth, source->mHeight));
    if (!image || !image->HasPixels())
        return false;
    auto save = [&](cRGBABlock& frame) {
        if (matte != nullptr ? SaveImageWithMatte(frame, aspect, matte) : SaveImage(frame, aspect))
            return true;
        mFailedPath = GetOutputPath();
        return false;
    };

    if (count == 1) {
        cSaverGauge gauge(kTextSavingFrame, 1);
        if (source->GetFrame(source, 0, image.get()) == 0)
            return false;
        mFrameIndex = 0;
        return save(*image);
    }

    cKeepPath kept(*this);
    const tSequence sequence = ParseOutputPath(kept.Path());
    if (!sequence)
        return false;
    const int32_t mode = mOptions != nullptr ? mOptions->GetMode() : cSaverMode::kModeRGBA;
    if (mode != cSaverMode::kModePalette) {
        cSaverGauge gauge(kTextSavingSequence, count + 1);
        if (matte == nullptr && CanWriteConcurrently())
            return SaveFramesConcurrently(*source, *sequence, gauge);
        for (int32_t i = 0; i < count; ++i) {
            mFrameIndex = i;
            if (source->GetFrame(source, i, image.get()) == 0)
                return false;
            SetOutputPath(NumberedName(*sequence, i));
            if (!save(*image))
                return false;
            if (gauge.Set(i + 1)) {
                mCancelled = true;
                return false;
            }
        }
        return true;
    }

    // Palette mode: one cPalette for all frames, mapping onto the table of the whole sequence (gathered from every
    // frame first), the colour panels' table, a grey ramp, or a table computed anew from each frame. Its last entry
    // is the transparent one.
    const int32_t paletteKind = mOptions->GetPalette();
    const int32_t entries = mOptions->GetPaletteCount();
    const cRGBAPixel* fixed = nullptr;
    bool grey = false;
    int32_t base = 0;
    std::unique_ptr<cPaletteGlobal> global;
    std::unique_ptr<cSaverGauge> gauge;
    if (paletteKind == cSaverMode::kPaletteSequence) {
        gauge = std::make_unique<cSaverGauge>(kTextSavingSequence, 2 * count + 1);
        global.reset(new (std::nothrow) cPaletteGlobal(count));
        if (!global)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            mFrameIndex = i;
            if (source->GetFrame(source, i, image.get()) == 0)
                return false;
            global->AddFrame(*image);
            if (gauge->Set(i + 1)) {
                mCancelled = true;
                return false;
            }
        }
        // A gathering that could not be allocated took no frame.
        if (global->GetFrameCount() != count)
            return false;
        fixed = global->ComputePalette(entries - 1);
        base = count;
    } else {
        gauge = std::make_unique<cSaverGauge>(kTextSavingSequence, count + 1);
        if (paletteKind == cSaverMode::kPaletteUser && GetCurrentPalette() != nullptr)
            fixed = GetCurrentPalette();
        else if (paletteKind == cSaverMode::kPaletteGrey)
            grey = true;
    }
    std::unique_ptr<cPalette> palette(new (std::nothrow) cPalette(
        source->mWidth, source->mHeight, mOptions->GetDither(), entries, entries - 1, fixed, grey));
    if (!palette)
        return false;
    const bool recompute = fixed == nullptr && !grey;
    for (int32_t i = 0; i < count; ++i) {
        mFrameIndex = i;
        if (source->GetFrame(source, i, image.get()) == 0)
            return false;
        palette->Remap(*image, recompute);
        if (!palette->IsMapped())
            return false;
        SetOutputPath(NumberedName(*sequence, i));
        if (!SavePalettedImage(*palette)) {
            mFailedPath = GetOutputPath();
            return false;
        }
        if (gauge->Set(base + i + 1)) {
            mCancelled = true;
            return false;
        }
    }
    return true;
}

namespace {

// The frames of a sequence written by the worker pool while this thread renders them: frame k is rendered into slot
// k % slots, encoded by whichever participant takes it next into a temporary file beside its target, and renamed
// over its target in frame order; its slot is rendered into again once it is in place. Rendering, the renames and
// the gauge stay on the thread that saves; it encodes frames itself whenever it has nothing else to do. No
// participant waits for the others between frames, so a slow frame holds up only the renames after it.
struct cFrameStream {
    cFileFormatSaverStill* saver = nullptr;
    cMovieSource* source = nullptr;
    std::vector<std::unique_ptr<cRGBABlock>>* slots = nullptr;
    cSaverGauge* gauge = nullptr;
    std::thread::id owner;
    int32_t count = 0;

    std::mutex lock;
    std::condition_variable changed;
    // Frames below rendered are in their slots (or failed their temporary file), those below taken are being or
    // have been encoded, those below committed are in place.
    int32_t rendered = 0;
    int32_t taken = 0;
    int32_t committed = 0;
    int32_t inFlight = 0;
    // No frame is taken any more: the save ended (done, failed or stopped).
    bool stopped = false;
    bool ownerDone = false;
    // Per frame: its target (named before the run), its temporary file, and 0 pending, 1 written, 2 failed.
    std::vector<cWString> paths;
    std::vector<std::string> temporaries;
    std::vector<uint8_t> state;

    // What the save ended with.
    int32_t failedFrame = -1;
    bool renderFailed = false;
    bool cancelled = false;

    ~cFrameStream() {
        for (std::string& temporary : temporaries)
            if (!temporary.empty())
                unlink(temporary.c_str());
    }
    int32_t Slots() const { return int32_t(slots->size()); }

    // Makes the temporary file of frame k beside its target; false when it cannot be made.
    bool MakeTemporary(int32_t k) {
        const std::string target = cNarrowText(paths[size_t(k)]).Data();
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
        std::string temporary;
        const int fd = nPlatform::CreateUniqueFile(folder.c_str(), temporary);
        if (fd < 0)
            return false;
        nPlatform::CloseDescriptor(fd);
        temporaries[size_t(k)] = temporary;
        return true;
    }
    // Renames frame k's temporary file over its target, with the target's permissions (0644 for a new one).
    bool Commit(int32_t k) {
        std::string& temporary = temporaries[size_t(k)];
        const std::string target = cNarrowText(paths[size_t(k)]).Data();
        struct stat existing;
        const mode_t mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
        const bool renamed = chmod(temporary.c_str(), mode) == 0 && std::rename(temporary.c_str(), target.c_str()) == 0;
        if (!renamed)
            unlink(temporary.c_str());
        temporary.clear();
        return renamed;
    }
    // Encodes frame k (taken under the lock) and records the result.
    void Encode(int32_t k) {
        const std::string& temporary = temporaries[size_t(k)];
        const bool written = !temporary.empty() &&
                             saver->WriteImageTo(MultiByteToWString(temporary.c_str(), 0),
                                                 *(*slots)[size_t(k % Slots())]);
        const std::lock_guard<std::mutex> held(lock);
        state[size_t(k)] = written ? 1 : 2;
        --inFlight;
        changed.notify_all();
    }

    // A worker: takes rendered frames until the save ends.
    void Work() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return stopped || taken < rendered; });
            if (stopped)
                return;
            const int32_t k = taken++;
            ++inFlight;
            held.unlock();
            Encode(k);
            held.lock();
        }
    }

    // The saving thread: renders, renames in order, reports progress, and encodes when nothing else is to do.
    void Own() {
        std::unique_lock<std::mutex> held(lock);
        if (ownerDone)
            return;
        ownerDone = true;
        while (!stopped) {
            // Frames written in order go in place.
            if (committed < rendered && state[size_t(committed)] != 0) {
                const int32_t k = committed;
                held.unlock();
                const bool placed = state[size_t(k)] == 1 && Commit(k);
                const bool stop = placed && gauge->Set(k + 1);
                held.lock();
                if (!placed) {
                    failedFrame = k;
                    stopped = true;
                    break;
                }
                committed = k + 1;
                cancelled = stop;
                if (stop || committed == count)
                    stopped = true;
                continue;
            }
            // The next frame into its slot, once the frame before it in that slot is in place.
            if (rendered < count && !renderFailed && rendered - committed < Slots()) {
                const int32_t k = rendered;
                held.unlock();
                const bool delivered = source->GetFrame(source, k, (*slots)[size_t(k % Slots())].get()) != 0;
                if (delivered)
                    MakeTemporary(k);
                held.lock();
                if (delivered) {
                    rendered = k + 1;
                    changed.notify_all();
                } else {
                    renderFailed = true;
                }
                continue;
            }
            if (taken < rendered) {
                const int32_t k = taken++;
                ++inFlight;
                held.unlock();
                Encode(k);
                held.lock();
                continue;
            }
            // A frame that could not be rendered ends the save once the frames before it are in place.
            if (renderFailed && committed == rendered) {
                failedFrame = rendered;
                stopped = true;
                break;
            }
            changed.wait(held);
        }
        changed.notify_all();
        // The workers finish the frames they took before the files are left.
        changed.wait(held, [&] { return inFlight == 0; });
    }
};

void StreamFrames(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user) {
    (void)process;
    (void)first;
    (void)last;
    auto* stream = static_cast<cFrameStream*>(user);
    if (std::this_thread::get_id() == stream->owner)
        stream->Own();
    else
        stream->Work();
}

} // namespace

bool cFileFormatSaverStill::SaveFramesConcurrently(cMovieSource& source, const cNumberedFileSequence& sequence,
                                                   cSaverGauge& gauge) {
    // Three frames in the slots per processor keep every participant busy while this thread renders; the slots stay
    // within a memory budget.
    constexpr int64_t kSlotBytes = int64_t(256) << 20;
    const int32_t count = source.mFrameCount;
    const int64_t frameBytes = int64_t(source.mWidth) * source.mHeight * 4;
    const int64_t byMemory = std::max<int64_t>(1, kSlotBytes / std::max<int64_t>(frameBytes, 1));
    const int32_t processors = nOS::GetProcessorCount();
    const int32_t slotCount =
        int32_t(std::max<int64_t>(1, std::min<int64_t>({count, int64_t(3) * processors, 48, byMemory})));
    std::vector<std::unique_ptr<cRGBABlock>> slots;
    for (int32_t i = 0; i < slotCount; ++i) {
        slots.emplace_back(new (std::nothrow) cRGBABlock(source.mWidth, source.mHeight));
        if (!slots.back() || !slots.back()->HasPixels())
            return false;
    }
    SyncAlphaSaveMode();
    cFrameStream stream;
    stream.saver = this;
    stream.source = &source;
    stream.slots = &slots;
    stream.gauge = &gauge;
    stream.owner = std::this_thread::get_id();
    stream.count = count;
    for (int32_t k = 0; k < count; ++k)
        stream.paths.push_back(ReplaceExtensionOf(NumberedName(sequence, k)));
    stream.temporaries.resize(size_t(count));
    stream.state.assign(size_t(count), 0);
    // One job per participant; this thread's job is the saving thread's part.
    nOS::RunParallelCallback(&StreamFrames, 0, std::max(processors, 1) - 1, &stream);
    if (stream.committed == count)
        return true;
    if (stream.cancelled) {
        // The frame after which the user stopped.
        mCancelled = true;
        mFrameIndex = stream.committed - 1;
    } else {
        // The frame that failed: its file when it could not be written, none when it could not be rendered.
        mFrameIndex = stream.failedFrame;
        if (stream.failedFrame >= 0 && stream.failedFrame < stream.rendered)
            mFailedPath = stream.paths[size_t(stream.failedFrame)];
    }
    return false;
}

cWString cFileFormatSaverStill::ReplaceExtensionOf(const cWString& path) {
    // The saver's own SetOutputPath gives the file its extension; the output path is put back afterwards.
    const cWString kept = GetOutputPath();
    SetOutputPath(path);
    cWString named = GetOutputPath();
    SetOutputPath(kept);
    return named;
}

bool cFileFormatSaverProject::SaveProject(cMultiProject& clip) {
    const int32_t last = clip.GetLastFrame() - clip.GetFirstFrame();
    if (last <= 0)
        return SaveClip(clip, 0);
    cKeepPath kept(*this);
    const tSequence sequence = ParseOutputPath(kept.Path());
    if (!sequence)
        return false;
    cSaverGauge gauge(kTextSavingSequence, last + 1);
    for (int32_t i = 0; i <= last; ++i) {
        SetOutputPath(NumberedName(*sequence, i));
        if (!SaveClip(clip, i) || gauge.Set(i + 1))
            return false;
    }
    return true;
}
