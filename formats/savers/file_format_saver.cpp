#include "formats/savers/file_format_saver.h"

#include <memory>
#include <new>
#include <vector>

#include "document/multi_project.h"
#include "formats/colour_quantiser.h"
#include "formats/movie_source.h"
#include "formats/numbered_file_sequence.h"
#include "formats/palette_reduction.h"
#include "formats/probe/alpha_modes.h"
#include "formats/savers/saver_mode.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// The titles of the progress of a sequence and of a single frame.
constexpr uint32_t kTextSavingSequence = 2930;
constexpr uint32_t kTextSavingFrame = 2931;
// Pixels whose alpha is below this take the transparent index of a palette.
constexpr int32_t kTransparentAlpha = 5;

struct cSequenceDeleter {
    void operator()(cNumberedFileSequence* sequence) const { FreeNumberedFileSequence(sequence); }
};
using tSequence = std::unique_ptr<cNumberedFileSequence, cSequenceDeleter>;

// The progress gauge of a save: a title, a total, and a position that reports a stop request.
struct cGauge {
    nBase::nUserInteraction::cProgressBarInterface* bar = nullptr;
    cGauge(uint32_t title, int32_t total) {
        if (nBase::nUserInteraction::CreateProgressBar(bar) != nullptr) {
            bar->SetTitle(nBase::nUserInteraction::LocalizedText(title));
            bar->SetTotal(total);
            bar->Show();
        }
    }
    ~cGauge() {
        if (bar != nullptr)
            bar->Hide();
        delete bar;
    }
    // True when the user asked to stop.
    bool Set(int32_t position) { return bar != nullptr && bar->SetPosition(position); }
};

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

// The colours of a whole sequence: every frame contributes a sample of its pixels (all of them while the samples
// stay below a few million pixels), and one table is computed from all samples.
class cSequenceColours {
public:
    cSequenceColours(int32_t width, int32_t height, int32_t frames) {
        constexpr int64_t kSampleBudget = 4 << 20;
        const int64_t all = int64_t(width) * height * frames;
        mStep = 1;
        while (all / (int64_t(mStep) * mStep) > kSampleBudget)
            ++mStep;
        mWidth = (width + mStep - 1) / mStep;
        mHeight = (height + mStep - 1) / mStep;
        mSamples = std::make_unique<cRGBABlock>(mWidth, mHeight * frames);
    }
    bool Ready() const { return mSamples && mSamples->HasPixels(); }
    void Add(const cRGBABlock& image, int32_t frame) {
        for (int32_t y = 0; y < mHeight; ++y)
            for (int32_t x = 0; x < mWidth; ++x) {
                const cRGBAPixel p = image.At(x * mStep, y * mStep);
                // Transparent pixels get the reserved index; they do not shape the table.
                mSamples->At(x, frame * mHeight + y) = p.a < kTransparentAlpha ? cRGBAPixel{0, 0, 0, 0} : p;
            }
    }
    // count colours into table; entries past them are cleared.
    void Compute(int32_t count, cRGBAPixel* table) {
        for (int32_t i = 0; i < 256; ++i)
            table[i] = {0, 0, 0, 0};
        BuildPaletteFromImage(*mSamples, count, table);
    }

private:
    int32_t mStep = 1;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::unique_ptr<cRGBABlock> mSamples;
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

bool cFileFormatSaverStill::SaveSequence(cMovieSource* source, cMask8Block* matte) {
    if (source == nullptr || source->GetFrame == nullptr || source->mWidth <= 0 || source->mHeight <= 0 ||
        source->mFrameCount < 1)
        return false;
    mFrameCount = source->mFrameCount;
    const int32_t count = mFrameCount;
    const double aspect = source->mPixelAspect;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(source->mWidth, source->mHeight));
    if (!image || !image->HasPixels())
        return false;
    auto save = [&](cRGBABlock& frame) {
        return matte != nullptr ? SaveImageWithMatte(frame, aspect, matte) : SaveImage(frame, aspect);
    };

    if (count == 1) {
        cGauge gauge(kTextSavingFrame, 1);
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
        cGauge gauge(kTextSavingSequence, count + 1);
        for (int32_t i = 0; i < count; ++i) {
            mFrameIndex = i;
            if (source->GetFrame(source, i, image.get()) == 0)
                return false;
            SetOutputPath(NumberedName(*sequence, i));
            if (!save(*image) || gauge.Set(i + 1))
                return false;
        }
        return true;
    }

    // Palette mode: one cPalette for all frames, its table fixed for the whole sequence, the colour panels' table, a
    // grey ramp, or computed anew from each frame.
    const int32_t paletteKind = mOptions->GetPalette();
    int32_t entries = mOptions->GetPaletteCount();
    entries = entries < 2 ? 2 : (entries > 256 ? 256 : entries);
    const int32_t transparent = entries - 1;
    cRGBAPixel table[256] = {};
    const cRGBAPixel* fixed = nullptr;
    bool recompute = false;
    bool grey = false;
    int32_t base = 0;
    int32_t total = count + 1;
    std::unique_ptr<cGauge> gauge;
    if (paletteKind == cSaverMode::kPaletteSequence) {
        total = 2 * count + 1;
        gauge = std::make_unique<cGauge>(kTextSavingSequence, total);
        cSequenceColours colours(source->mWidth, source->mHeight, count);
        if (!colours.Ready())
            return false;
        for (int32_t i = 0; i < count; ++i) {
            if (source->GetFrame(source, i, image.get()) == 0)
                return false;
            colours.Add(*image, i);
            if (gauge->Set(i + 1))
                return false;
        }
        colours.Compute(entries - 1, table);
        fixed = table;
        base = count;
    } else {
        gauge = std::make_unique<cGauge>(kTextSavingSequence, total);
        if (paletteKind == cSaverMode::kPaletteUser && GetCurrentPalette() != nullptr) {
            fixed = GetCurrentPalette();
        } else if (paletteKind == cSaverMode::kPaletteGrey) {
            grey = true;
        } else {
            recompute = true;
        }
    }
    std::unique_ptr<cPalette> palette;
    for (int32_t i = 0; i < count; ++i) {
        mFrameIndex = i;
        if (source->GetFrame(source, i, image.get()) == 0)
            return false;
        if (!palette) {
            // The table's last entry is the transparent one.
            palette.reset(new (std::nothrow)
                              cPalette(*image, mOptions->GetDither(), entries, transparent, fixed, grey));
            if (!palette || !palette->IsMapped())
                return false;
        } else {
            palette->Remap(*image, recompute);
        }
        SetOutputPath(NumberedName(*sequence, i));
        if (!SavePalettedImage(*palette) || gauge->Set(base + i + 1))
            return false;
    }
    return true;
}

bool cFileFormatSaverProject::SaveProject(cMultiProject& clip) {
    const int32_t last = clip.GetLastFrame() - clip.GetFirstFrame();
    if (last <= 0)
        return SaveClip(clip, 0);
    cKeepPath kept(*this);
    const tSequence sequence = ParseOutputPath(kept.Path());
    if (!sequence)
        return false;
    cGauge gauge(kTextSavingSequence, last + 1);
    for (int32_t i = 0; i <= last; ++i) {
        SetOutputPath(NumberedName(*sequence, i));
        if (!SaveClip(clip, i) || gauge.Set(i + 1))
            return false;
    }
    return true;
}

