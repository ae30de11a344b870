#include "formats/probe/image_format_registry.h"

#include <memory>
#include <mutex>
#include <vector>

#include "formats/codecs/builtin_formats.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

std::vector<cImageFormatReader>& Readers() {
    static std::vector<cImageFormatReader> readers;
    return readers;
}

bool HasExtension(const cImageFormatReader& reader, const cWString& extension) {
    for (const char16_t* const* e = reader.extensions; *e != nullptr; ++e)
        if (extension.EqualsNoCase(*e))
            return true;
    return false;
}

// True when the reader's extension list (if any) admits the path and its probe recognises the file.
bool Recognises(const cImageFormatReader& reader, const cFilePath& path, const cWString& extension,
                cImageFileInfo& info) {
    if (reader.probe == nullptr || (reader.extensions != nullptr && !HasExtension(reader, extension)))
        return false;
    return reader.probe(path, info);
}

// True on the thread that runs the built-in registrations, whose own registrations must not wait for themselves.
thread_local bool tRegisteringBuiltIns = false;

// The built-in formats are registered on the first use of the table, so that no caller depends on a start-up call.
void EnsureBuiltIns() {
    static std::once_flag once;
    std::call_once(once, [] {
        tRegisteringBuiltIns = true;
        RegisterBuiltInImageFormats();
        tRegisteringBuiltIns = false;
    });
}

const std::vector<cImageFormatReader>& KnownReaders() {
    EnsureBuiltIns();
    return Readers();
}

} // namespace

void cImageFileInfo::Reset() {
    format = 0;
    width = 0;
    height = 0;
    frameCount = 0;
    fieldOrder = 0;
    frameRate = 0.0;
    fileSize = 0;
    pixelAspect = 0.0;
    texts.Clear();
}

void RegisterImageFormatReader(const cImageFormatReader& reader) {
    if (!tRegisteringBuiltIns)
        EnsureBuiltIns();
    for (cImageFormatReader& known : Readers())
        if (known.format == reader.format) {
            known = reader;
            return;
        }
    Readers().push_back(reader);
}

const cImageFormatReader* FindImageFormatReader(int32_t format) {
    for (const cImageFormatReader& known : KnownReaders())
        if (known.format == format)
            return &known;
    return nullptr;
}

void RegisterImageFormats() {
    EnsureBuiltIns();
}

int32_t DetectImageFileFormat(const cFilePath& path, cImageFileInfo* info, bool noMovies) {
    cImageFileInfo own;
    cImageFileInfo& record = info != nullptr ? *info : own;
    record.Reset();
    const cWString extension = path.GetExtension();
    for (const bool movies : {false, true}) {
        if (movies && noMovies)
            break;
        for (const cImageFormatReader& reader : KnownReaders()) {
            if (reader.movie != movies)
                continue;
            cImageFileInfo found;
            if (!Recognises(reader, path, extension, found))
                continue;
            record.format = reader.format;
            record.width = found.width;
            record.height = found.height;
            if (movies) {
                record.frameCount = found.frameCount;
                record.fieldOrder = found.fieldOrder;
                record.frameRate = found.frameRate;
                record.pixelAspect = found.pixelAspect;
            } else {
                record.frameCount = 1;
                record.fieldOrder = 0;
                record.frameRate = 0.0;
                record.pixelAspect = 1.0;
            }
            return record.format;
        }
    }
    record.format = kImageFormatUnknown;
    return kImageFormatUnknown;
}

int32_t ClassifyImageFileExtension(const cFilePath& path) {
    const cWString extension = path.GetExtension();
    if (extension.Length() == 0)
        return 0;
    for (const cImageFormatReader& reader : KnownReaders()) {
        if (reader.extensions == nullptr || !HasExtension(reader, extension))
            continue;
        if (!reader.movie)
            return 1;
        cImageFileInfo found;
        if (reader.probe != nullptr && reader.probe(path, found))
            return 2;
    }
    return 0;
}

cRGBABlock* LoadPreviewImage(const cFilePath& path) {
    cImageFileInfo info;
    const int32_t format = DetectImageFileFormat(path, &info, false);
    const cImageFormatReader* reader = format >= 0 ? FindImageFormatReader(format) : nullptr;
    if (reader == nullptr || reader->load == nullptr || info.width <= 0 || info.height <= 0)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(info.width, info.height));
    if (!image || !image->HasPixels() || reader->load(path, image.get()) != 0)
        return nullptr;
    return image.release();
}
