#include "formats/savers/file_format_saver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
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

// One batch of frames written by the worker pool: frame i of the batch goes from images[i] to a temporary file
// beside its target, which is renamed over the target afterwards, in frame order.
struct cConcurrentBatch {
    cFileFormatSaverStill* saver = nullptr;
    std::vector<std::unique_ptr<cRGBABlock>>* images = nullptr;
    std::vector<cWString> paths;
    std::vector<std::string> temporaries;
    std::vector<uint8_t> written;

    ~cConcurrentBatch() { DiscardFrom(0); }
    // Removes the temporary files not yet renamed, from item first on.
    void DiscardFrom(size_t first) {
        for (size_t i = first; i < temporaries.size(); ++i)
            if (!temporaries[i].empty()) {
                unlink(temporaries[i].c_str());
                temporaries[i].clear();
            }
    }
    // Makes the temporary file of the item; false when it cannot be made.
    bool MakeTemporary(size_t item) {
        const std::string target = cNarrowText(paths[item]).Data();
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
        std::string temporary;
        const int fd = nPlatform::CreateUniqueFile(folder.c_str(), temporary);
        if (fd < 0)
            return false;
        nPlatform::CloseDescriptor(fd);
        temporaries[item] = temporary;
        return true;
    }
    // Renames the item's temporary file over its target, with the target's permissions (0644 for a new one).
    bool Commit(size_t item) {
        const std::string target = cNarrowText(paths[item]).Data();
        struct stat existing;
        const mode_t mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
        const bool renamed =
            chmod(temporaries[item].c_str(), mode) == 0 && std::rename(temporaries[item].c_str(), target.c_str()) == 0;
        if (!renamed)
            unlink(temporaries[item].c_str());
        temporaries[item].clear();
        return renamed;
    }
};

void WriteBatchItems(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user) {
    (void)first;
    (void)last;
    auto* batch = static_cast<cConcurrentBatch*>(user);
    const auto count = static_cast<int32_t>(batch->paths.size());
    for (int32_t i = process->NextItem(); i < count; i = process->NextItem()) {
        const std::string& temporary = batch->temporaries[size_t(i)];
        batch->written[size_t(i)] =
            !temporary.empty() &&
                    batch->saver->WriteImageTo(MultiByteToWString(temporary.c_str(), 0), *(*batch->images)[size_t(i)])
                ? 1
                : 0;
    }
}

} // namespace

bool cFileFormatSaverStill::SaveFramesConcurrently(cMovieSource& source, const cNumberedFileSequence& sequence,
                                                   cSaverGauge& gauge) {
    // Frames are rendered here one after the other (rendering belongs to this thread) and encoded a batch at a time
    // by the worker pool, each into a temporary file beside its target.
    // The files then replace their targets in frame order, so that a failure or a stop leaves exactly the frames
    // before it, as a save frame by frame would.
    // A batch of three frames per processor keeps the wait at its end (for the slowest frame) short beside the
    // batch's work; the batch's images stay within a memory budget.
    constexpr int64_t kBatchBytes = int64_t(256) << 20;
    const int32_t count = source.mFrameCount;
    const int64_t frameBytes = int64_t(source.mWidth) * source.mHeight * 4;
    const int64_t byMemory = std::max<int64_t>(1, kBatchBytes / std::max<int64_t>(frameBytes, 1));
    const int32_t batchSize =
        int32_t(std::max<int64_t>(1, std::min<int64_t>({count, int64_t(3) * nOS::GetProcessorCount(), 48, byMemory})));
    std::vector<std::unique_ptr<cRGBABlock>> images;
    for (int32_t i = 0; i < batchSize; ++i) {
        images.emplace_back(new (std::nothrow) cRGBABlock(source.mWidth, source.mHeight));
        if (!images.back() || !images.back()->HasPixels())
            return false;
    }
    SyncAlphaSaveMode();
    for (int32_t start = 0; start < count; start += batchSize) {
        const int32_t n = std::min(batchSize, count - start);
        cConcurrentBatch batch;
        batch.saver = this;
        batch.images = &images;
        int32_t rendered = 0;
        for (; rendered < n; ++rendered) {
            if (source.GetFrame(&source, start + rendered, images[size_t(rendered)].get()) == 0)
                break;
            batch.paths.push_back(ReplaceExtensionOf(NumberedName(sequence, start + rendered)));
        }
        batch.temporaries.assign(size_t(rendered), std::string());
        batch.written.assign(size_t(rendered), 0);
        for (int32_t k = 0; k < rendered; ++k)
            batch.MakeTemporary(size_t(k));
        if (rendered > 0)
            nOS::RunParallelCallback(&WriteBatchItems, 0, rendered - 1, &batch);
        for (int32_t k = 0; k < rendered; ++k) {
            mFrameIndex = start + k;
            if (batch.written[size_t(k)] == 0 || !batch.Commit(size_t(k))) {
                mFailedPath = batch.paths[size_t(k)];
                return false;
            }
            if (gauge.Set(start + k + 1)) {
                mCancelled = true;
                return false;
            }
        }
        if (rendered < n) {
            // The frame that could not be rendered.
            mFrameIndex = start + rendered;
            return false;
        }
    }
    return true;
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
