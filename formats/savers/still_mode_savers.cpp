// The BMP, PCX and JPEG savers: each writes what its options' Mode (and for JPEG the compression) asks for.
#include <algorithm>
#include <memory>
#include <new>

#include "formats/codecs/bmp_file.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/pcx_file.h"
#include "formats/palette_reduction.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

// The image the options are applied to: a copy of a caller's image (which keeps its pixels), or a frame the sequence
// rendered for itself, which is rendered again before its next use.
class cPreparedImage {
public:
    cPreparedImage(cRGBABlock& image, bool scratch, const cSaverMode& options) {
        if (!scratch)
            mOwn.reset(cRGBABlock::Clone(&image));
        mImage = scratch ? &image : mOwn.get();
        if (mImage != nullptr && mImage->HasPixels())
            options.PrepareImage(*mImage);
        else
            mImage = nullptr;
    }
    cRGBABlock* Get() const { return mImage; }

private:
    std::unique_ptr<cRGBABlock> mOwn;
    cRGBABlock* mImage = nullptr;
};

// The palette of a Mode 1 save: the options' colour count, dither and table; no transparent entry.
std::unique_ptr<cPalette> ModePalette(const cRGBABlock& image, const cSaverMode& options) {
    const cRGBAPixel* table = options.GetPalette() == cSaverMode::kPaletteUser ? GetCurrentPalette() : nullptr;
    std::unique_ptr<cPalette> palette(new (std::nothrow) cPalette(image, options.GetDither(), options.GetPaletteCount(),
                                                                  -1, table,
                                                                  options.GetPalette() == cSaverMode::kPaletteGrey));
    if (!palette || !palette->IsMapped())
        return nullptr;
    return palette;
}

// The colours a paletted file stores: the mapped ones, and the transparent entry when it lies past them.
int32_t PaletteEntries(const cPalette& palette) {
    return std::max(palette.GetCount(), palette.GetTransparentIndex() + 1);
}

bool WriteBmpPalette(const cWString& path, const cPalette& palette) {
    return palette.IsMapped() &&
           WriteBMP8(cNarrowText(path).Data(), palette.GetIndices(), palette.GetWidth(), palette.GetHeight(),
                     reinterpret_cast<const uint8_t*>(palette.GetTable()), PaletteEntries(palette)) != 0;
}

bool WritePcxPalette(const cWString& path, const cPalette& palette) {
    return palette.IsMapped() && WritePCX8(cNarrowText(path).Data(), palette.GetIndices(), palette.GetWidth(),
                                           palette.GetHeight(), reinterpret_cast<const uint8_t*>(palette.GetTable())) != 0;
}

// The writers of a format that stores an indexed, a 32-bit and a 24-bit kind.
struct cModeWriters {
    bool (*palette)(const cWString& path, const cPalette& palette);
    int32_t (*rgba)(const char* path, const cRGBABlock* image);
    int32_t (*rgb)(const char* path, const cRGBABlock* image);
};

// The prepared image through the writer of the options' Mode: Mode 1 indexed, Mode 4 32 bits, the others 24 bits.
bool WriteByMode(const cWString& path, cRGBABlock& image, bool scratch, const cSaverMode& options,
                 const cModeWriters& writers) {
    const cPreparedImage prepared(image, scratch, options);
    if (prepared.Get() == nullptr)
        return false;
    switch (options.GetMode()) {
    case cSaverMode::kModePalette: {
        const std::unique_ptr<cPalette> palette = ModePalette(*prepared.Get(), options);
        return palette && writers.palette(path, *palette);
    }
    case cSaverMode::kModeRGBA:
        return writers.rgba(cNarrowText(path).Data(), prepared.Get()) != 0;
    default:
        return writers.rgb(cNarrowText(path).Data(), prepared.Get()) != 0;
    }
}

} // namespace

bool cSaverBMP::WriteImageTo(const cWString& path, cRGBABlock& image) {
    return WriteByMode(path, image, mFramesAreScratch, *mOptions, {&WriteBmpPalette, &WriteBMP32, &WriteBMP24});
}

bool cSaverBMP::SavePalettedImage(cPalette& palette) {
    return WriteBmpPalette(mOutputPath, palette);
}

bool cSaverPCX::WriteImageTo(const cWString& path, cRGBABlock& image) {
    return WriteByMode(path, image, mFramesAreScratch, *mOptions, {&WritePcxPalette, &WritePCX32, &WritePCX24});
}

bool cSaverPCX::SavePalettedImage(cPalette& palette) {
    return WritePcxPalette(mOutputPath, palette);
}

bool cSaverJPG::WriteImageTo(const cWString& path, cRGBABlock& image) {
    const cPreparedImage prepared(image, mFramesAreScratch, *mOptions);
    const int32_t quality = std::clamp(mOptions->GetCompression(), 1, 100);
    return prepared.Get() != nullptr && WriteJpegFile(quality, cNarrowText(path).Data(), prepared.Get()) == 1;
}

bool cSaverJPG::ConvertImage(cRGBABlock& image) {
    nBase::nUserInteraction::cWaitCursor busy;
    mOptions->PrepareImage(image);
    // Coded and decoded in memory: no file is needed for the round trip.
    cFileMemory coded;
    const int32_t quality = std::clamp(mOptions->GetCompression(), 1, 100);
    if (CompressJpegToMemory(quality, &coded, &image) == 1 && coded.Close() == 0 && coded.GetData() != nullptr)
        DecodeJpegFromMemory(coded.GetData(), size_t(coded.Size()), &image);
    return true;
}
