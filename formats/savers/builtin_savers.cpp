/*
 * Binds each built-in saver id to its options record, configuration identifier and extension, and
 * writes images and frame sequences in those formats. A saver's constructor looks up its table row
 * and loads the shared options record; SetOutputPath fixes the name, a save call writes, and the
 * destructor stores the options again. For stills, SaveImage sets the alpha mode and hands over to
 * the virtual WriteImageTo, which has its own paths for PNG and Targa and uses the registered
 * image writer for other formats. The movie and project bases answer false until a derived class
 * overrides their save methods; the DEEP saver here does so with a loop over the frames.
 */
#include "formats/savers/builtin_savers.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "formats/codecs/cineon_file.h"
#include "formats/codecs/dpx_image.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/png_file.h"
#include "formats/codecs/safe_save_file.h"
#include "formats/codecs/tga_input.h"
#include "formats/codecs/tga_output.h"
#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/internal/file_texts.h"
#include "formats/movie_source.h"
#include "formats/palette_reduction.h"
#include "formats/probe/alpha_modes.h"
#include "formats/savers/avi_saver.h"
#include "formats/savers/dps_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "formats/savers/saver_support.h"
#include "foundation/file_path.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "platform/wide_text.h"

namespace {

// The options records, one per class, with the classes' defaults: allowed modes, Mode, Palette, dither,
// PaletteCount, allowed alpha kinds | confirm kind << 5, Alpha, compression, compression maximum, SpecialUsage,
// compression modes.
cSaverMode g6RN(4, 4, 2, true, 256, 2, 2, -1, 100, 0, 0);
// The first number is a bit mask of modes and the second must be one of its bits. Here 198 is 128
// + 64 + 4 + 2, and the default Mode 128 is among them; each record keeps this rule.
cSaverMode gAVIBasic(198, 128, 0, false, 0, 3, 1, 70, 100, 1, 128);
cSaverMode gBMP(47, 2, 2, true, 256, 3, 1, -1, 100, 0, 0);
cSaverMode gCINEON(2, 2, 2, true, 256, 0, 1, -1, 100, 0, 0);
cSaverMode gDeep(4, 4, 2, true, 256, 1, 1, -1, 100, 0, 0);
cSaverMode gDPS(4, 4, 2, true, 256, 0, 1, -1, 100, 0, 0);
cSaverMode gDPX(4, 4, 2, true, 256, 0, 1, -1, 100, 0, 0);
cSaverMode gFLI(1, 1, 1, true, 256, 0, 1, -1, 100, 0, 0);
cSaverMode gGif(1, 1, 1, true, 16, 0, 1, -1, 100, 0, 0);
cSaverMode gILBM(15, 2, 2, true, 256, 3, 1, -1, 100, 0, 0);
cSaverMode gJPG(10, 2, 2, true, 256, 0, 1, 80, 100, 0, 0);
cSaverMode gVBX(14, 2, 0, false, 0, 3, 1, -1, 100, 1, 0);
cSaverMode gPCX(15, 2, 2, true, 256, 3, 1, -1, 100, 0, 0);
// The alpha field packs two values: 3 | (1 << 5) is 35, allowed kinds 3 in the low five bits and
// confirm kind 1 above them. Compression 5 of 10 becomes zlib level 4 in PngLevel.
cSaverModePNG gPNG(47, 4, 1, true, 256, 3 | (1 << 5), 2, 5, 10, 0, 0);
cSaverMode gPS(4, 4, 2, true, 256, 2, 2, -1, 100, 0, 0);
cSaverMode gSGI(6, 2, 2, true, 256, 3, 1, -1, 100, 0, 0);
cSaverMode gSoftimage(38, 4, 0, true, 256, 3, 1, -1, 100, 0, 0);
cSaverMode gSUN(14, 2, 2, true, 256, 3, 1, -1, 100, 0, 0);
cSaverMode gTGA(63, 2, 2, true, 256, 3, 1, -1, 100, 0, 0);
cSaverMode gTIFF(14, 2, 2, true, 256, 3, 1, -1, 100, 0, 0);
cSaverMode gVPB(14, 2, 2, true, 256, 2, 2, -1, 100, 0, 0);

// The rows hold pointers to the records above, not copies, so a change to a record is seen by
// every saver of that class. The identifier is the key under which options are loaded and stored,
// so it must stay unique and unchanged for stored settings to be found. The extension is no key:
// two rows share ".avi".
const cSaverDescription kDescriptions[] = {
    {kSaverId6RN, "32e25f10-bc40-11d7-91bb-00105aafaaab", u".6rn", &g6RN},
    {kSaverIdAVIBasic, "6db6d828-6b1e-449f-82e9-a549bf7b77ca", u".avi", &gAVIBasic},
    {kSaverIdBMP, "32e42656-bc40-11d7-9dc5-00105aafaaab", u".bmp", &gBMP},
    {kSaverIdCineon, "32e50756-bc40-11d7-8b43-00105aafaaab", u".cin", &gCINEON},
    {kSaverIdDeep, "32e5e946-bc40-11d7-94f7-00105aafaaab", u".dip", &gDeep},
    {kSaverIdDPS, "32e6b92a-bc40-11d7-9455-00105aafaaab", u".dps", &gDPS},
    {kSaverIdDPX, "336f5514-bc40-11d7-860b-00105aafaaab", u".dpx", &gDPX},
    {kSaverIdFLI, "32e7d260-bc40-11d7-99d1-00105aafaaab", u".fli", &gFLI},
    {kSaverIdGIF, "32e99dfc-bc40-11d7-8f6d-00105aafaaab", u".gif", &gGif},
    {kSaverIdILBM, "32ea81b8-bc40-11d7-90a4-00105aafaaab", u".iff", &gILBM},
    {kSaverIdJPEG, "32e17c9e-bc40-11d7-812f-00105aafaaab", u".jpg", &gJPG},
    {kSaverIdVBX, "fe1c3b0a-61eb-11d8-979a-000f1f02191b", u".avi", &gVBX},
    {kSaverIdPCX, "32eb6222-bc40-11d7-96d1-00105aafaaab", u".pcx", &gPCX},
    {kSaverIdPNG, "32ec41ce-bc40-11d7-8d35-00105aafaaab", u".png", &gPNG},
    {kSaverIdPSD, "32ed2120-bc40-11d7-81ac-00105aafaaab", u".psd", &gPS},
    {kSaverIdSGI, "32eedfd8-bc40-11d7-848e-00105aafaaab", u".rgb", &gSGI},
    {kSaverIdSoftimage, "32efbdd6-bc40-11d7-9ae9-00105aafaaab", u".pic", &gSoftimage},
    {kSaverIdSUN, "32f09dc8-bc40-11d7-9e4c-00105aafaaab", u".ras", &gSUN},
    {kSaverIdTGA, "32f17c34-bc40-11d7-89a4-00105aafaaab", u".tga", &gTGA},
    {kSaverIdTIFF, "32f2637e-bc40-11d7-914d-00105aafaaab", u".tiff", &gTIFF},
    {kSaverIdVPB, "32f34244-bc40-11d7-9d09-00105aafaaab", u".vpb", &gVPB},
};

// Answers a reference into the static table, which savers keep as a member for their whole life.
const cSaverDescription& Describe(int32_t id) {
    for (const cSaverDescription& description : kDescriptions)
        if (description.id == id)
            return description;
    // Unknown ids get the DEEP row. The recursion ends after one step because that row is in the
    // table; removing it would make this call itself without end.
    return Describe(kSaverIdDeep);
}

// The zlib level of the options' PNG compression 0 to 10: one less (0 gives zlib's default), at most 9.
int32_t PngLevel(const cSaverMode& options) {
    const int32_t value = options.GetCompression();
    // Setting 5 gives level 4, and 10 gives 9. Setting 1 gives level 0, which in zlib means stored
    // without compression, while 0 gives -1, zlib's own default.
    return value <= 0 ? -1 : (value > 10 ? 9 : value - 1);
}

// The palette's colours as an image: what a format without its own palette writing stores.
bool ExpandPalette(const cPalette& palette, cRGBABlock& image) {
    // The image must already have the palette's width and height, since the loops run over the
    // palette's size and write to the same coordinates.
    if (!palette.IsMapped() || !image.HasPixels())
        return false;
    const uint8_t* indices = palette.GetIndices();
    const cRGBAPixel* table = palette.GetTable();
    for (int32_t y = 0; y < palette.GetHeight(); ++y)
        for (int32_t x = 0; x < palette.GetWidth(); ++x) {
            // The row offset is computed in 64 bits, so a large picture cannot overflow the
            // multiplication.
            cRGBAPixel p = table[indices[int64_t(y) * palette.GetWidth() + x]];
            // Premultiplied again, as images are.
            if (p.a < 255) {
                // For example, blue 200 at alpha 128 becomes 200 * 128 / 255 = 100, rounded down.
                // Alpha 0 turns the colour black, and opaque entries skip the step because it
                // would not change them.
                p.b = static_cast<uint8_t>(p.b * p.a / 255);
                p.g = static_cast<uint8_t>(p.g * p.a / 255);
                p.r = static_cast<uint8_t>(p.r * p.a / 255);
            }
            image.At(x, y) = p;
        }
    return true;
}

// Writes through a writer that takes a file name: a temporary file beside the target, renamed over it when complete.
bool WriteSafely(const cWString& target, int32_t (*write)(const char*, const cRGBABlock&), const cRGBABlock& image) {
    // The registered writers may have no save function, so a null pointer is an ordinary case here
    // and ends in false before any file is opened.
    if (write == nullptr || target.IsEmpty())
        return false;
    cSafeSaveFile file;
    if (!file.Open(cFilePath(target)))
        return false;
    // These writers answer 0 for success, unlike the callbacks given to WriteSafelyWith, which
    // answer true. After a failure the temporary file is discarded and the target is not replaced.
    if (write(file.TemporaryPath().c_str(), image) != 0) {
        file.Discard();
        return false;
    }
    // The result of the rename is the result of the save: a picture written completely but not put
    // in place counts as a failure.
    return file.Commit();
}

// The path with the saver's extension, unless it already ends in an extension the format's writer names as its own
// (".vst" for Targa, ".tif" for TIFF, ".deep" for DEEP): the save front ends accept those, and the file must be
// written under the name they answer.
cWString NameWithExtension(const cWString& path, const cSaverDescription& description) {
    if (const cImageFormatWriter* writer = FindImageFormatWriter(description.id)) {
        const cWString extension = cFilePath(path).GetExtension();
        // The length test asks for something before the extension, so a path that consists of
        // nothing else is not accepted as it stands. With Targa, "shot.vst" is kept and "shot.bmp"
        // becomes "shot.tga".
        if (!extension.IsEmpty() && path.Length() > extension.Length() &&
            ((writer->extension != nullptr && extension.EqualsNoCase(writer->extension)) ||
             (writer->alternativeExtension != nullptr && extension.EqualsNoCase(writer->alternativeExtension))))
            return path;
    }
    return ReplaceExtension(path, description.extension);
}

} // namespace

cSaverStillFile::cSaverStillFile(const cSaverDescription& description) : mDescription(description) {
    // The saver does not own the record; it points to the one its class shares. Load therefore
    // also changes the options seen by another living saver of the same class.
    mOptions = description.options;
    mOptions->Load(description.identifier);
}

cSaverStillFile::~cSaverStillFile() {
    // Options changed during the saver's life are stored here, under the same identifier the
    // constructor loaded them from.
    mOptions->Save(mDescription.identifier);
}

void cSaverStillFile::SetOutputPath(const cWString& path) {
    mOutputPath = NameWithExtension(path, mDescription);
}

bool cSaverStillFile::SaveImage(cRGBABlock& image, double pixelAspect) {
    (void)pixelAspect;
    // Has to come before the write: the PNG path of WriteImageTo reads the alpha save mode but
    // does not set it, so a direct caller of WriteImageTo must have set it already.
    SyncAlphaSaveMode();
    return WriteImageTo(mOutputPath, image);
}

bool cSaverStillFile::SaveImageWithMatte(cRGBABlock& image, double pixelAspect, cMask8Block* matte) {
    const int32_t id = mDescription.id;
    // Without a matte, or in a format that does not take one, this is a plain save and the matte's
    // size is not checked.
    if (matte == nullptr || (id != kSaverIdBMP && id != kSaverIdPNG && id != kSaverIdTGA && id != kSaverIdTIFF))
        return SaveImage(image, pixelAspect);
    if (!matte->HasSamples() || matte->mWidth != image.Width() || matte->mHeight != image.Height())
        return false;
    // The caller's image keeps its alpha: the matte goes into a copy, which the writers may then change in place.
    std::unique_ptr<cRGBABlock> copy(cRGBABlock::Clone(&image));
    if (!copy || !copy->HasPixels())
        return false;
    for (int32_t y = 0; y < copy->Height(); ++y) {
        const uint8_t* row = matte->Row(y);
        for (int32_t x = 0; x < copy->Width(); ++x) {
            cRGBAPixel& p = copy->At(x, y);
            // alpha x matte / 255, rounded.
            const uint32_t m = uint32_t(row[x]) * p.a + 128;
            // The two shifts divide by 255 without a division. Alpha 255 with matte 128 gives
            // 32640 + 128 = 32768, then (32768 + 128) >> 8 = 128; a matte of 255 leaves alpha as
            // it was.
            p.a = static_cast<uint8_t>((m + (m >> 8)) >> 8);
        }
    }
    // Marks the frames as scratch for the call below, so that WriteTargaTo prepares this copy in
    // place and does not clone it a second time. The destructor puts the former value back on
    // every way out, so a saver already working on scratch frames stays in that state.
    struct cScratchCopy {
        explicit cScratchCopy(bool& flag) : flag(flag), before(flag) { flag = true; }
        ~cScratchCopy() { flag = before; }
        bool& flag;
        bool before;
    } scratch(mFramesAreScratch);
    return SaveImage(*copy, pixelAspect);
}

bool cSaverStillFile::CanWriteConcurrently() {
    // The writers of these formats keep no state between files.
    return mDescription.id == kSaverIdPNG || mDescription.id == kSaverIdTGA || mDescription.id == kSaverIdJPEG;
}

bool cSaverStillFile::HasWriter() {
    // These two are written by direct calls in WriteImageTo, so they need no registered save
    // function.
    if (mDescription.id == kSaverIdPNG || mDescription.id == kSaverIdTGA)
        return true;
    const cImageFormatWriter* writer = FindImageFormatWriter(mDescription.id);
    return writer != nullptr && writer->save != nullptr;
}

// The path is a parameter and mOutputPath is not read here, so a caller can write to another name,
// which is used as given, without the extension being adjusted. Derived savers override this
// method to replace the writing alone and keep SaveImage's preparation.
bool cSaverStillFile::WriteImageTo(const cWString& path, cRGBABlock& image) {
    const cFilePath target(path);
    if (mDescription.id == kSaverIdPNG) {
        const int32_t level = PngLevel(*mOptions);
        switch (mOptions->GetMode()) {
        case cSaverMode::kModePalette: {
            const int32_t count = mOptions->GetPaletteCount();
            // The current palette is passed only when the options ask for the user palette;
            // otherwise the table is null.
            const cRGBAPixel* table =
                mOptions->GetPalette() == cSaverMode::kPaletteUser ? GetCurrentPalette() : nullptr;
            // Entry 0 is the transparent one (pixels of alpha below 5).
            std::unique_ptr<cPalette> palette(new (std::nothrow)
                                                  cPalette(image, mOptions->GetDither(), count, 0, table,
                                                           mOptions->GetPalette() == cSaverMode::kPaletteGrey));
            return palette && WritePalettedImageTo(path, *palette);
        }
        case cSaverMode::kModeRGB:
            return SavePng24(target, &image, level) == 1;
        case cSaverMode::kModeGrey: {
            // ConvertImage changes its argument in place, so the grey conversion works on a copy
            // and the caller keeps the colours.
            cRGBABlock grey = cRGBABlock::CopyConstruct(image);
            ConvertImage(grey);
            return grey.HasPixels() && SavePng24(target, &grey, level) == 1;
        }
        // Takes each Mode not named above, so an unforeseen value leads to a 32-bit file and not
        // to an error.
        default:
            // Alpha as the options store it (the alpha save mode set from them), converted row by row.
            return SavePng32WithAlphaMode(target, &image, level, GetAlphaSaveMode()) == 1;
        }
    }
    if (mDescription.id == kSaverIdTGA)
        return WriteTargaTo(path, image);
    const cImageFormatWriter* writer = FindImageFormatWriter(mDescription.id);
    if (writer == nullptr)
        return false;
    return WriteSafely(path, writer->save, image);
}

bool cSaverStillFile::WriteTargaTo(const cWString& path, cRGBABlock& image) {
    // A caller's image keeps its pixels: the options are applied to a copy. The frames a sequence renders for
    // itself are rendered again before their next use and are prepared in place.
    std::unique_ptr<cRGBABlock> own;
    if (!mFramesAreScratch) {
        own.reset(cRGBABlock::Clone(&image));
        if (!own || !own->HasPixels())
            return false;
    }
    // From here on the code works on one name, whether it stands for the clone or for the caller's
    // scratch image. In the second case PrepareImage changes the caller's pixels.
    cRGBABlock& copy = own ? *own : image;
    // Runs before the switch because every branch, the palette reduction included, expects pixels
    // with the options already applied.
    mOptions->PrepareImage(copy);
    const bool compress = GetTgaCompression() != 0;
    switch (mOptions->GetMode()) {
    case cSaverMode::kModeRGB:
    case cSaverMode::kModeRGBA:
        return WriteSafelyWith(path, [&](const char* temporary) {
            const cFilePath file(MultiByteToWString(temporary, 1));
            return mOptions->GetMode() == cSaverMode::kModeRGBA ? TgaWrite32(file, copy, compress)
                                                                : TgaWrite24(file, copy, compress);
        });
    case cSaverMode::kModeGrey:
        return WriteSafelyWith(path, [&](const char* temporary) {
            return TgaWriteGrey(cFilePath(MultiByteToWString(temporary, 1)), copy, compress);
        });
    default: {
        // Palette, and alpha as grey: a colour-mapped file of the prepared image.
        const cRGBAPixel* table = mOptions->GetPalette() == cSaverMode::kPaletteUser ? GetCurrentPalette() : nullptr;
        // Passes -1 where the PNG path passes 0 for the transparent entry. If the allocation
        // fails, the null pointer makes the save answer false.
        std::unique_ptr<cPalette> palette(new (std::nothrow)
                                              cPalette(copy, mOptions->GetDither(), mOptions->GetPaletteCount(), -1,
                                                       table, mOptions->GetPalette() == cSaverMode::kPaletteGrey));
        return palette && WritePalettedImageTo(path, *palette);
    }
    }
}

bool cSaverStillFile::SavePalettedImage(cPalette& palette) {
    return WritePalettedImageTo(mOutputPath, palette);
}

// Shared by SavePalettedImage and the palette modes of WriteImageTo and WriteTargaTo. PNG and
// Targa store the indices and table directly; the other formats get the colours expanded into an
// image.
bool cSaverStillFile::WritePalettedImageTo(const cWString& path, cPalette& palette) {
    if (!palette.IsMapped())
        return false;
    // The transparent index may lie past the mapped colours (a palette of 254 colours keeps 255 for it): the table
    // written reaches it, or the file would hold indices its table does not have.
    const int32_t entries = std::max(palette.GetCount(), palette.GetTransparentIndex() + 1);
    if (mDescription.id == kSaverIdPNG)
        return SavePngIndexed(cFilePath(path), palette.GetIndices(), palette.GetWidth(), palette.GetHeight(),
                              palette.GetTable(), entries, PngLevel(*mOptions)) == 1;
    if (mDescription.id == kSaverIdTGA) {
        const bool compress = GetTgaCompression() != 0;
        return WriteSafelyWith(path, [&](const char* temporary) {
            return TgaWritePaletted(cFilePath(MultiByteToWString(temporary, 1)), palette, compress);
        });
    }
    // Made at the palette's size, as ExpandPalette requires; a failed pixel allocation is caught
    // there by its HasPixels test.
    cRGBABlock image(palette.GetWidth(), palette.GetHeight());
    if (!ExpandPalette(palette, image))
        return false;
    const cImageFormatWriter* writer = FindImageFormatWriter(mDescription.id);
    return writer != nullptr && WriteSafely(path, writer->save, image);
}

cSaverMovieFile::cSaverMovieFile(const cSaverDescription& description) : mDescription(description) {
    // Shares and loads the class's record in the same way as the still savers, so the same rule
    // holds: one record for all living savers of a class.
    mOptions = description.options;
    mOptions->Load(description.identifier);
}

cSaverMovieFile::~cSaverMovieFile() {
    mOptions->Save(mDescription.identifier);
}

void cSaverMovieFile::SetOutputPath(const cWString& path) {
    mOutputPath = NameWithExtension(path, mDescription);
}

bool cSaverMovieFile::SaveAnimation(cMovieSource* source) {
    (void)source;
    // A format that can write its frames overrides this together with HasWriter, which answers
    // false in this base.
    return false;
}

bool cSaverMovieFile::SaveImage(cRGBABlock& image, double pixelAspect) {
    (void)image;
    (void)pixelAspect;
    return false;
}

cSaverProjectFile::cSaverProjectFile(const cSaverDescription& description) : mDescription(description) {
    mOptions = description.options;
    mOptions->Load(description.identifier);
}

cSaverProjectFile::~cSaverProjectFile() {
    mOptions->Save(mDescription.identifier);
}

void cSaverProjectFile::SetOutputPath(const cWString& path) {
    // Unlike the still and movie savers, this sets the extension without looking for an
    // alternative one that the writer would accept.
    mOutputPath = ReplaceExtension(path, mDescription.extension);
}

bool cSaverProjectFile::SaveAnimation(cMovieSource* source) {
    (void)source;
    return false;
}

bool cSaverProjectFile::SaveImage(cRGBABlock& image, double pixelAspect) {
    (void)image;
    (void)pixelAspect;
    return false;
}

bool cSaverProjectFile::SaveClip(cMultiProject& clip, int32_t frame) {
    (void)clip;
    (void)frame;
    // Failure is the answer for any clip until a derived class supplies the export.
    return false;
}

cSaverDeep::cSaverDeep() : cSaverMovieFile(Describe(kSaverIdDeep)) {}

// Renders all frames into one image buffer and appends them to one file. Each side may be at most
// 32768 and the area at most 2^28 pixels: 16384 x 16384 just passes, while 32768 x 16384 is
// refused.
bool cSaverDeep::SaveAnimation(cMovieSource* source) {
    if (source == nullptr || source->GetFrame == nullptr || source->mFrameCount < 1 || source->mWidth <= 0 ||
        source->mHeight <= 0 || source->mWidth > 32768 || source->mHeight > 32768 ||
        int64_t(source->mWidth) * source->mHeight > (int64_t(1) << 28))
        return false;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(source->mWidth, source->mHeight));
    if (!image || !image->HasPixels())
        return false;
    // Gives the first frame a defined background, so pixels the source leaves untouched do not
    // hold leftover memory.
    image->Clear();
    // Frame 0 first: a source that cannot deliver it creates no file.
    if (source->GetFrame(source, 0, image.get()) == 0)
        return false;
    // One more than the frame count because the positions run from 0, set before the first frame,
    // to the count itself: 10 frames use the 11 positions 0 to 10.
    cSaverGauge gauge(kTextSavingSequence, source->mFrameCount + 1);
    const cNarrowText path(mOutputPath);
    // The writer keeps its file beside the target and puts it in place when closed.
    cDeepWriter* writer = path.Data() != nullptr && path.Data()[0] != '\0'
                              ? OpenDeepWriter32(path.Data(), image.get(), source->mFrameRate)
                              : nullptr;
    if (writer == nullptr)
        return false;
    gauge.Set(0);
    // A stop, or a frame that cannot be rendered, ends the walk; the file is closed with the frames written so far.
    bool complete = true;
    // Frame 0 is already in the buffer and is not rendered twice. The order within the condition
    // matters: a frame that failed to render is not written, and the gauge moves only after a
    // frame is in the file. A stop at Set(3) therefore leaves frames 0 to 2 in the file and ends
    // the loop with false.
    for (int32_t i = 0; complete && i < source->mFrameCount; ++i)
        complete = (i == 0 || source->GetFrame(source, i, image.get()) != 0) &&
                   WriteDeepFrame(writer, image.get()) != 0 && !gauge.Set(i + 1);
    // The writer is a plain pointer that nothing else releases, so each path after a successful
    // open must reach this call, including a stopped save.
    CloseDeepWriter(writer);
    // False can thus go with a file that exists and holds the earlier frames. A stop reported
    // after the last frame also gives false, though all frames were written.
    return complete;
}

bool cSaverDeep::SaveImage(cRGBABlock& image, double pixelAspect) {
    (void)pixelAspect;
    // The lambda captures nothing, which lets it convert to the plain function pointer WriteSafely
    // takes. It turns SaveDeepImage's result into the 0 or non-zero convention expected there.
    return WriteSafely(
        mOutputPath,
        [](const char* path, const cRGBABlock& picture) { return SaveDeepImage(path, &picture) == 0 ? 0 : -1; }, image);
}

// Defines a constructor that ties a class to its table row. An id without a row would not fail to
// compile; Describe would quietly give that class the DEEP options and extension.
#define CORVANA_SAVER_BODY(name, base, id)                                                                             \
    name::name() : base(Describe(id)) {}
CORVANA_SAVER_BODY(cSaverTGA, cSaverStillFile, kSaverIdTGA)
CORVANA_SAVER_BODY(cSaverJPG, cSaverStillFile, kSaverIdJPEG)
CORVANA_SAVER_BODY(cSaverILBM, cSaverStillFile, kSaverIdILBM)
CORVANA_SAVER_BODY(cSaverSUN, cSaverStillFile, kSaverIdSUN)
CORVANA_SAVER_BODY(cSaverBMP, cSaverStillFile, kSaverIdBMP)
CORVANA_SAVER_BODY(cSaverPCX, cSaverStillFile, kSaverIdPCX)
CORVANA_SAVER_BODY(cSaverPNG, cSaverStillFile, kSaverIdPNG)
CORVANA_SAVER_BODY(cSaverCINEON, cSaverStillFile, kSaverIdCineon)
CORVANA_SAVER_BODY(cSaverDPX, cSaverStillFile, kSaverIdDPX)
CORVANA_SAVER_BODY(cSaverVPB, cSaverStillFile, kSaverIdVPB)
CORVANA_SAVER_BODY(cSaverTIFF, cSaverStillFile, kSaverIdTIFF)
CORVANA_SAVER_BODY(cSaverSGI, cSaverStillFile, kSaverIdSGI)
CORVANA_SAVER_BODY(cSaverSoftimage, cSaverStillFile, kSaverIdSoftimage)
CORVANA_SAVER_BODY(cSaver6RN, cSaverStillFile, kSaverId6RN)
CORVANA_SAVER_BODY(cSaverGif, cSaverMovieFile, kSaverIdGIF)
CORVANA_SAVER_BODY(cSaverFLI, cSaverMovieFile, kSaverIdFLI)
CORVANA_SAVER_BODY(cSaverAVIBasic, cSaverMovieFile, kSaverIdAVIBasic)
CORVANA_SAVER_BODY(cSaverVBX, cSaverMovieFile, kSaverIdVBX)
CORVANA_SAVER_BODY(cSaverDPS, cSaverMovieFile, kSaverIdDPS)
CORVANA_SAVER_BODY(cSaverPS, cSaverProjectFile, kSaverIdPSD)
#undef CORVANA_SAVER_BODY

bool cSaverCINEON::WriteImageTo(const cWString& path, cRGBABlock& image) {
    // PrepareImage works in place, so the options are applied to a copy and the caller's image
    // stays as it was.
    cRGBABlock copy = cRGBABlock::CopyConstruct(image);
    if (!copy.HasPixels())
        return false;
    mOptions->PrepareImage(copy);
    // The writer needs both names: it writes to the temporary file, but the header must carry the
    // final path, which the temporary name does not show.
    return WriteSafelyWith(path, [&](const char* temporary) { return WriteCineon(temporary, &copy, &path) == 0; });
}

bool cSaverDPX::WriteImageTo(const cWString& path, cRGBABlock& image) {
    // Takes the caller's image by address, with no copy and no PrepareImage step, unlike the
    // Cineon saver above.
    cImageDPX dpx(&image);
    return WriteSafelyWith(path, [&](const char* temporary) {
        // The frame index and count are the saver's current members, so a sequence has to set them
        // before each frame is written. The final path goes along because the file being written
        // still has its temporary name.
        return dpx.Write(cFilePath(MultiByteToWString(temporary, 1)), mFrameIndex, mFrameCount, &path);
    });
}

cSaverMode& GetBuiltinSaverOptions(int32_t id) {
    // This is the live record, not a copy: changes reach savers that exist now, and their
    // destructors will store them. A saver constructed later calls Load on the same record first.
    return *Describe(id).options;
}

const char* GetBuiltinSaverIdentifier(int32_t id) {
    // Searches the table itself because Describe would answer an unknown id with the DEEP row, and
    // the caller could not tell that from a real match.
    for (const cSaverDescription& description : kDescriptions)
        if (description.id == id)
            return description.identifier;
    return nullptr;
}
