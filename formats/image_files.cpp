#include "formats/image_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/file/project_file.h"
#include "formats/codecs/bmp_file.h"
#include "formats/codecs/gif_movie.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/pcx_file.h"
#include "formats/codecs/png_file.h"
#include "formats/codecs/tga_input.h"
#include "formats/codecs/tga_output.h"
#include "formats/deep_file.h"
#include "formats/palette_reduction.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/extension_key.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/file_io.h"
#include "platform/wide_text.h"

namespace {

constexpr uint32_t kTextNotRecognised = 2355;
constexpr uint32_t kTextMissingFile = 2367;

// Whether the extension is one of a set's: the extension is packed once and looked up as a number, rather than
// compared with each text of a list.
template <size_t N> bool InList(const char16_t* extension, const cExtensionKeySet<N>& keys) {
    return keys.Contains(PackExtensionKey(extension));
}

// Detection stops at these before opening the file.
constexpr const char16_t* kNonImageExtensions[] = {
    u".exe",  u".rla", u".rpf", u".cmd", u".pdf", u".bat", u".com", u".dll", u".rar", u".arj", u".zip",
    u".tar",  u".doc", u".txt", u".tlx", u".rtf", u".lnk", u".nfo", u".reg", u".r00", u".r01", u".htm",
    u".html", u".dot", u".net", u".pwd", u".psw", u".dso", u".obj", u".o",   u".mcw", u".wps", u".bak",
    u".lib",  u".mp3", u".wav", u".c",   u".cpp", u".tmp", u".h",   nullptr};
constexpr cExtensionKeySet kNonImageKeys(PackExtensionKeys(kNonImageExtensions));

// The quick classification's own lists: it also refuses .bin, and keeps .rla and .rpf open for movie readers.
constexpr const char16_t* kNotPictureExtensions[] = {
    u".exe", u".cmd",  u".pdf", u".bat", u".com", u".dll", u".rar", u".arj", u".zip", u".tar",
    u".bin", u".doc",  u".txt", u".tlx", u".rtf", u".lnk", u".nfo", u".reg", u".r00", u".r01",
    u".htm", u".html", u".dot", u".net", u".pwd", u".psw", u".dso", u".obj", u".o",   u".mcw",
    u".wps", u".bak",  u".lib", u".mp3", u".wav", u".tmp", u".c",   u".cpp", u".h",   nullptr};
constexpr cExtensionKeySet kNotPictureKeys(PackExtensionKeys(kNotPictureExtensions));
constexpr const char16_t* kPictureExtensions[] = {u".tga",  u".vst", u".bmp",  u".pcx",  u".png", u".ppm", u".psd",
                                                  u".cin",  u".vpb", u".dip",  u".deep", u".ulm", u".crv", u".crvp",
                                                  u".crvs", u".zep", u".tiff", u".tif",  u".sun", u".rle", u".iff",
                                                  u".lbm",  u".jpg", u".ilbm", nullptr};
constexpr cExtensionKeySet kPictureKeys(PackExtensionKeys(kPictureExtensions));

bool ProbeClipFile(const cFilePath& path, cImageFileInfo& info) {
    return ProbeFormFileType(path, &info.width, &info.height) == kImageFormatClip;
}

bool ProbeProjectFile(const cFilePath& path, cImageFileInfo& info) {
    return ReadProjectHeader(path, &info.width, &info.height) == 0;
}

// The clip probe is the DEEP probe: it refuses a file without "CRVP" or "DEEP" at byte 8.
bool MayBeClip(const cImageFileHead& head) {
    return head.length >= 12 &&
           (std::memcmp(head.bytes + 8, "CRVP", 4) == 0 || std::memcmp(head.bytes + 8, "DEEP", 4) == 0);
}

// A project file starts with its storyboard chunk's kind.
bool MayBeProject(const cImageFileHead& head) {
    return head.length >= sizeof(nProjectChunk::kStoryboard.bytes) &&
           std::memcmp(head.bytes, nProjectChunk::kStoryboard.bytes, sizeof(nProjectChunk::kStoryboard.bytes)) == 0;
}

// The reader of the file's picture and its size; null when there is none (a picture too large to open and a
// recognised format without a reader are told, the latter with *result 0).
const cImageFormatReader* FindReaderFor(const cFilePath& path, int32_t* result, int32_t& width, int32_t& height) {
    int32_t format = kImageFormatUnknown;
    *result = -1;
    if (!ProbeImageFile(path, &width, &height, &format)) {
        TellIfTooLargePicture(path);
        return nullptr;
    }
    if (width <= 0 || height <= 0)
        return nullptr;
    if (format == kImageFormatClip || format == kImageFormatProject)
        return nullptr;
    const cImageFormatReader* reader = FindImageFormatReader(format);
    if (reader == nullptr || reader->load == nullptr) {
        // Recognised, but this program has no reader for the format yet.
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextNotRecognised));
        *result = 0;
        return nullptr;
    }
    return reader;
}

// Readers fill cleared images of the probed size. An image of that size is read into directly; another size is read
// through one of the file's own size, which comes back (null when read directly or when the read failed).
std::unique_ptr<cRGBABlock> ReadOwnSize(const cFilePath& path, cRGBABlock* image, int32_t* result) {
    int32_t width = 0;
    int32_t height = 0;
    const cImageFormatReader* reader = FindReaderFor(path, result, width, height);
    if (reader == nullptr)
        return nullptr;
    if (image != nullptr && image->HasPixels() && image->Width() == width && image->Height() == height) {
        image->Clear();
        *result = reader->load(path, image);
        return nullptr;
    }
    std::unique_ptr<cRGBABlock> picture(new (std::nothrow) cRGBABlock(width, height));
    if (!picture || !picture->HasPixels())
        return nullptr;
    *result = reader->load(path, picture.get());
    if (*result < 0)
        return nullptr;
    return picture;
}

struct cSaveState {
    std::vector<cImageFormatWriter> writers;
    int32_t format = kImageFormatPng;
};

cSaveState& SaveState() {
    static cSaveState state;
    return state;
}

// Folder of an absolute or working-folder-relative narrow path.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int32_t SaveDeep(const char* path, const cRGBABlock& image) {
    return SaveDeepImage(path, &image) == 0 ? 0 : -1;
}

// RGBA with the alpha produced by the program-wide save mode.
int32_t SavePng(const char* path, const cRGBABlock& image) {
    cRGBABlock copy(image.Width(), image.Height(), 0);
    if (!copy.HasPixels())
        return -1;
    for (int32_t y = 0; y < image.Height(); ++y)
        ApplyAlphaSaveMode(&image.At(0, y), &copy.At(0, y), image.Width(), GetAlphaSaveMode());
    return SavePng32(cFilePath(MultiByteToWString(path, 1)), &copy, -1) == 1 ? 0 : -1;
}

// Targa: 24 bits when the save mode drops alpha, else 32; run-length encoded when the Targa compression is on.
int32_t SaveTga(const char* path, const cRGBABlock& image) {
    const int32_t mode = GetAlphaSaveMode();
    cRGBABlock copy(image.Width(), image.Height(), 0);
    if (!copy.HasPixels())
        return -1;
    for (int32_t y = 0; y < image.Height(); ++y)
        ApplyAlphaSaveMode(&image.At(0, y), &copy.At(0, y), image.Width(), mode);
    const cFilePath file(MultiByteToWString(path, 1));
    const bool compress = GetTgaCompression() != 0;
    return (mode != 3 ? TgaWrite32(file, copy, compress) : TgaWrite24(file, copy, compress)) ? 0 : -1;
}

int32_t SaveJpeg(const char* path, const cRGBABlock& image) {
    const int32_t quality = GetSaveSettings().jpegPower < 1 ? 1 : GetSaveSettings().jpegPower;
    return WriteJpegFile(quality, path, &image) == 1 ? 0 : -1;
}

// The palette kinds 0 to 3 write an 8-bit file: the colour panels' table for "user" (when the panels have one),
// otherwise colours computed from the image; "b32" keeps the alpha; "b24" writes 24-bit colour.
std::unique_ptr<cPalette> ReducePalette(const cRGBABlock& image, const cPaletteSetting& options) {
    const cRGBAPixel* table = options.kind == 1 ? GetCurrentPalette() : nullptr;
    auto palette = std::unique_ptr<cPalette>(new (std::nothrow)
                                                 cPalette(image, options.dither != 0, options.count, -1, table, false));
    if (!palette || !palette->IsMapped())
        return nullptr;
    return palette;
}

int32_t SaveBmp(const char* path, const cRGBABlock& image) {
    const cPaletteSetting& gBmpOptions = GetSaveSettings().bmp;
    if (gBmpOptions.kind == kPaletteKind32Bits)
        return WriteBMP32(path, &image) != 0 ? 0 : -1;
    if (gBmpOptions.kind >= 0 && gBmpOptions.kind < kPaletteKind24Bits) {
        const std::unique_ptr<cPalette> palette = ReducePalette(image, gBmpOptions);
        if (!palette)
            return -1;
        return WriteBMP8(path, palette->GetIndices(), palette->GetWidth(), palette->GetHeight(),
                         reinterpret_cast<const uint8_t*>(palette->GetTable()), palette->GetCount()) != 0
                   ? 0
                   : -1;
    }
    return WriteBMP24(path, &image) != 0 ? 0 : -1;
}

int32_t SavePcx(const char* path, const cRGBABlock& image) {
    const cPaletteSetting& gPcxOptions = GetSaveSettings().pcx;
    if (gPcxOptions.kind == kPaletteKind32Bits)
        return WritePCX32(path, &image) != 0 ? 0 : -1;
    if (gPcxOptions.kind >= 0 && gPcxOptions.kind < kPaletteKind24Bits) {
        const std::unique_ptr<cPalette> palette = ReducePalette(image, gPcxOptions);
        if (!palette)
            return -1;
        return WritePCX8(path, palette->GetIndices(), palette->GetWidth(), palette->GetHeight(),
                         reinterpret_cast<const uint8_t*>(palette->GetTable())) != 0
                   ? 0
                   : -1;
    }
    return WritePCX24(path, &image) != 0 ? 0 : -1;
}

} // namespace

bool IsNonImageExtension(const char16_t* extension) {
    return InList(extension, kNonImageKeys);
}

bool IsNonImageExtensionKey(const cExtensionKey& key) {
    return kNonImageKeys.Contains(key);
}

// A name of the shell's namespace ("::{" and a class identifier) is no picture either; it never reaches here as a
// path, whose text always begins with its separator ("/" and the components), so the path's text is not asked for
// it (in a probe that text is not otherwise read, and would be fetched from memory only for this).
bool IsUnrecognisedFileNoPicture(const cFilePath& path) {
    return InList(path.GetExtensionText(), kNotPictureKeys);
}

int32_t ClassifyUnrecognisedFile(const cFilePath& path) {
    if (IsUnrecognisedFileNoPicture(path))
        return -1;
    const char16_t* const extension = path.GetExtensionText();
    if (InList(extension, kPictureKeys))
        return 1;
    // Extensions of the registered readers: a still reader's, or a movie reader's that accepts the file.
    return ClassifyImageFileExtension(path);
}

void RegisterDocumentFileFormats() {
    RegisterImageFormatReader({kImageFormatClip, nullptr, false, &ProbeClipFile, nullptr});
    RegisterImageFormatReader({kImageFormatProject, nullptr, false, &ProbeProjectFile, nullptr});
    RegisterImageFormatSignature(kImageFormatClip, &MayBeClip);
    RegisterImageFormatSignature(kImageFormatProject, &MayBeProject);
    const cImageFormatWriter writers[] = {
        {kImageFormatDeep, "deep", u".deep", u".dip", &SaveDeep, nullptr, nullptr},
        {kImageFormatPng, "png", u".png", nullptr, &SavePng, nullptr, nullptr},
        {kImageFormatTarga, "tga", u".tga", u".vst", &SaveTga, nullptr, nullptr},
        {kImageFormatJpeg, "jpeg", u".jpg", nullptr, &SaveJpeg, nullptr, nullptr},
        {kImageFormatBmp, "bmp", u".bmp", nullptr, &SaveBmp, nullptr, nullptr},
        {kImageFormatPcx, "pcx", u".pcx", nullptr, &SavePcx, nullptr, nullptr},
    };
    for (const cImageFormatWriter& writer : writers)
        RegisterImageFormatWriter(writer);
}

int32_t LoadImageByFormat(const cFilePath& path, int32_t format, cRGBABlock* image) {
    const cImageFormatReader* reader = FindImageFormatReader(format);
    if (image == nullptr || reader == nullptr || reader->load == nullptr)
        return -1;
    return reader->load(path, image);
}

cRGBABlock* LoadImageFile(const cFilePath& path) {
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = kImageFormatUnknown;
    ProbeImageFile(path, &width, &height, &format);
    if (format == kImageFormatUnknown || format == kImageFormatClip || format == kImageFormatProject)
        return nullptr;
    if (width <= 0 || height <= 0)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height));
    if (!image || !image->HasPixels())
        return nullptr;
    if (LoadImageByFormat(path, format, image.get()) < 0)
        return nullptr;
    return image.release();
}

int32_t GetImageInfo(const cFilePath& path, int32_t* width, int32_t* height) {
    using namespace nBase::nUserInteraction;
    if (!path.Exists()) {
        WarningDefaultButton(LocalizedText(kTextMissingFile) + u"\n" + path.GetText());
        return -1;
    }
    int32_t format = kImageFormatUnknown;
    if (!ProbeImageFile(path, width, height, &format) || format == kImageFormatUnknown) {
        // A header the readers refuse only for its size is named as too large, not as unknown.
        if (!TellIfTooLargePicture(path))
            WarningDefaultButton(path.GetText() + u"\n" + LocalizedText(kTextNotRecognised));
        return -1;
    }
    return format;
}

bool ReadDeclaredImageSize(const cFilePath& path, cDeclaredImageSize& size) {
    size = cDeclaredImageSize();
    if (ReadPngDeclaredSize(path, &size.width, &size.height, &size.tooLarge)) {
        size.frameCount = 1;
        return true;
    }
    return ReadGifDeclaredInfo(path.GetNarrowText(), &size.width, &size.height, &size.frameCount, &size.tooLarge);
}

cWString TooLargePictureText(const cDeclaredImageSize& size) {
    return cWString::Format(u"The picture is too large to open: %d x %d pixels.", size.width, size.height);
}

bool IsTooLargePicture(const cFilePath& path) {
    cDeclaredImageSize declared;
    return ReadDeclaredImageSize(path, declared) && declared.tooLarge;
}

bool TellIfTooLargePicture(const cFilePath& path) {
    cDeclaredImageSize declared;
    if (!ReadDeclaredImageSize(path, declared) || !declared.tooLarge)
        return false;
    nBase::nUserInteraction::WarningDefaultButton(path.GetText() + u"\n" + TooLargePictureText(declared));
    return true;
}

bool ReadImageInfo(const cFilePath& path, cImageFileInfo* info) {
    return GetImageFileInfo(path, info);
}

int32_t LoadIntoImage(const cFilePath& path, cRGBABlock* image) {
    if (image == nullptr)
        return -1;
    int32_t result = -1;
    std::unique_ptr<cRGBABlock> picture = ReadOwnSize(path, image, &result);
    if (!picture)
        return result;
    if (picture->Width() < image->Width() || picture->Height() < image->Height())
        image->Clear();
    picture->CopyRectClipDst(0, 0, image, 0, 0, picture->Width(), picture->Height());
    return result;
}

int32_t LoadStretchedIntoImage(const cFilePath& path, cRGBABlock* image) {
    if (image == nullptr)
        return -1;
    int32_t result = -1;
    std::unique_ptr<cRGBABlock> picture = ReadOwnSize(path, nullptr, &result);
    if (!picture)
        return result;
    picture->ScaleBilinearTo(0, image, 0, 0, 0, image->Width(), image->Height(), 0);
    return result;
}

void RegisterImageFormatWriter(const cImageFormatWriter& writer) {
    for (cImageFormatWriter& known : SaveState().writers)
        if (known.format == writer.format) {
            known = writer;
            return;
        }
    SaveState().writers.push_back(writer);
}

const cImageFormatWriter* FindImageFormatWriter(int32_t format) {
    // The built-in writers register with the built-in readers.
    RegisterImageFormats();
    for (const cImageFormatWriter& known : SaveState().writers)
        if (known.format == format)
            return &known;
    return nullptr;
}

int32_t GetSaveFormat() {
    return SaveState().format;
}

void SetSaveFormat(int32_t format) {
    SaveState().format = format;
}

cWString ExchangeSaveModeText(const cWString& text) {
    return SwapSaveModeString(text);
}

void ApplySaveExtension(cFilePath& path) {
    const cImageFormatWriter* writer = FindImageFormatWriter(GetSaveFormat());
    if (writer == nullptr || writer->extension == nullptr)
        return;
    const cWString extension = path.GetExtension();
    if (extension.EqualsNoCase(writer->extension) ||
        (writer->alternativeExtension != nullptr && extension.EqualsNoCase(writer->alternativeExtension)))
        return;
    path.SetExtension(cWString(writer->extension));
}

int32_t SaveImageInCurrentFormat(cFilePath& path, const cRGBABlock& image) {
    ApplySaveExtension(path);
    const cImageFormatWriter* writer = FindImageFormatWriter(GetSaveFormat());
    if (writer == nullptr || writer->save == nullptr || path.GetText().IsEmpty())
        return -1;
    std::string target = path.GetNarrowText();
    if (target.empty() || target.back() == '/')
        return -1;
    if (target[0] != '/') {
        char* folder = getcwd(nullptr, 0);
        if (folder == nullptr)
            return -1;
        target = std::string(folder) + "/" + target;
        std::free(folder);
    }
    // The picture goes to a new file beside the target, which replaces the target only when it is complete: a
    // failed save leaves the old file as it was.
    const std::string folder = FolderOf(target);
    std::string temporary;
    const int fd = nPlatform::CreateUniqueFile(folder.c_str(), temporary);
    if (fd < 0)
        return -1;
    nPlatform::CloseDescriptor(fd);
    bool written = writer->save(temporary.c_str(), image) == 0;
    if (written) {
        const int check = nPlatform::OpenFileDescriptor(temporary.c_str(), nPlatform::eFileOpen::kRead);
        written = check >= 0 && nPlatform::SyncDescriptor(check) && nPlatform::DescriptorSize(check) > 0;
        if (check >= 0)
            nPlatform::CloseDescriptor(check);
    }
    struct stat existing;
    const mode_t mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    if (!written || chmod(temporary.c_str(), mode) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return -1;
    }
    nPlatform::SyncFolder(folder.c_str());
    return 0;
}
