/*
 * Connects the codecs of this library to the image format registry, so that a file can be probed
 * and loaded by format id. Most codecs register through a function of their own; DEEP, GIF and
 * Targa get small adapters here that turn differing result codes into the form the registry's
 * function pointers take. RegisterBuiltInImageFormats runs the codecs' functions first, then adds
 * these three readers, and last attaches signature tests and head probes to them by id.
 */
#include "formats/codecs/builtin_formats.h"

#include <cstring>

#include "formats/codecs/bmp_file.h"
#include "formats/codecs/cineon_file.h"
#include "formats/codecs/dpx_image.h"
#include "formats/codecs/flic_file.h"
#include "formats/codecs/gif_movie.h"
#include "formats/codecs/ilbm_file.h"
#include "formats/codecs/gif_writer.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/pcx_file.h"
#include "formats/codecs/png_file.h"
#include "formats/codecs/psd_file.h"
#include "formats/codecs/raster_files.h"
#include "formats/codecs/sixrn_file.h"
#include "formats/codecs/softimage_pic.h"
#include "formats/codecs/tga_input.h"
#include "formats/codecs/vpb_file.h"
#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"

namespace {

// A DEEP file without animation header is one frame of square pixels; the probe reads frames and aspect only when
// it finds that header.
bool ProbeDeep(const cFilePath& path, cImageFileInfo& info) {
    info.frameCount = 1;
    info.pixelAspect = 1.0;
    // Only kImageFormatDeep itself counts as success, so a file the probe reports as some other
    // kind is refused.
    return ProbeDeepFile(path, &info.width, &info.height, nullptr, &info.frameCount, &info.frameRate,
                         &info.pixelAspect) == kImageFormatDeep;
}

bool ProbeGif(const cFilePath& path, cImageFileInfo& info) {
    return ProbeGifMovie(path.GetNarrowText(), &info.width, &info.height, &info.frameCount, &info.fieldOrder,
                         &info.frameRate, &info.pixelAspect) == 1;
}

int32_t ProbeGifHead(const cImageFileHead& head, cImageFileInfo& info) {
    return ProbeGifMovieHead(head, &info.width, &info.height, &info.frameCount, &info.fieldOrder, &info.frameRate,
                             &info.pixelAspect) == 1
               ? 1
               : 0;
}

// The first frame of the animation.
int32_t LoadGif(const cFilePath& path, cRGBABlock* image) {
    cGifMovie* movie = OpenGifMovie(path.GetNarrowText());
    // The null test comes first, so GetFrame is not called on a movie that failed to open. The
    // result is taken before the movie is closed, and a frame result other than 1 becomes -1.
    const int32_t result = movie != nullptr && movie->GetFrame(0, image) == 1 ? 0 : -1;
    CloseGifMovie(movie);
    return result;
}

// A DEEP (or clip-form) file names its kind at byte 8; the probe refuses any other.
bool MayBeDeep(const cImageFileHead& head) {
    // The comparison reads bytes 8 to 11, so the length of 12 has to be tested before it.
    return head.length >= 12 &&
           (std::memcmp(head.bytes + 8, "DEEP", 4) == 0 || std::memcmp(head.bytes + 8, "CRVP", 4) == 0);
}

// The probe reads the 13-byte header and refuses a file without the GIF signature.
bool MayBeGif(const cImageFileHead& head) {
    return head.length >= 13 && IsGifSignature(head.bytes);
}

// The list is passed as a bare pointer without a count; the null entry marks its end.
const char16_t* const kTgaExtensions[] = {u".tga", u".vst", nullptr};

bool ProbeTga(const cFilePath& path, cImageFileInfo& info) {
    // IsTgaFile answers 0 for a match, the reverse of the GIF probe's 1.
    return IsTgaFile(path, &info.width, &info.height, nullptr) == 0;
}

int32_t ProbeTgaHead(const cImageFileHead& head, cImageFileInfo& info) {
    return IsTgaHead(head, &info.width, &info.height);
}

int32_t LoadTgaImage(const cFilePath& path, cRGBABlock* image) {
    // LoadTga reports success as 1, while a registered loader returns 0 for success and -1 for
    // failure.
    return LoadTga(path, image) == 1 ? 0 : -1;
}

} // namespace

void RegisterBuiltInImageFormats() {
    RegisterPngFormat();
    RegisterBmpFormat();
    RegisterPcxFormat();
    RegisterJpegFormat();
    RegisterCineonFormat();
    RegisterDpxFormat();
    Register6RNFormat();
    RegisterSoftimagePicFormat();
    RegisterPsdFormat();
    RegisterIlbmFormat();
    RegisterPpmSunFormats();
    RegisterFlicFormat();
    RegisterGifWriterFormat();
    RegisterVpbFormat();
    RegisterImageFormatReader({kImageFormatDeep, nullptr, true, &ProbeDeep, &LoadDeepImage});
    RegisterImageFormatReader({kImageFormatTarga, kTgaExtensions, false, &ProbeTga, &LoadTgaImage});
    // GIF files are recognised by their signature whatever their extension.
    RegisterImageFormatReader({kImageFormatGif, nullptr, true, &ProbeGif, &LoadGif});
    // These tests can only rule a file out: four matching bytes pass MayBeDeep, and ProbeDeep
    // still decides.
    RegisterImageFormatSignature(kImageFormatDeep, &MayBeDeep);
    RegisterImageFormatSignature(kImageFormatGif, &MayBeGif);
    RegisterImageFormatHeadProbe(kImageFormatTarga, &ProbeTgaHead);
    RegisterImageFormatHeadProbe(kImageFormatGif, &ProbeGifHead);
    RegisterDocumentFileFormats();
}
