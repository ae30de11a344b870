/*
 * Makes a browser preview by trying the cheap answers first: the extension, then the stored
 * preview, and only then a probe, a full decode and a scaling step. Each step that finds nothing
 * usable ends the work with null, and a warning is shown just where an image could not be made.
 */
#include "formats/thumbnail_maker.h"

#include <memory>
#include <new>

#include "formats/image_files.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/extension_key.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/thumbnail_scaling.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kThumbnailMakerSide = 128;
// Format codes from here on are read frame by frame through the movie readers.
constexpr int32_t kFirstMovieFormatCode = 1000;

// Files with these extensions are never looked into for a preview.
constexpr const char16_t* kNoThumbnailExtensions[] = {
    u".exe", u".rla", u".rpf",  u".cmd", u".pdf", u".bat", u".com", u".dll", u".rar", u".arj",
    u".zip", u".tar", u".doc",  u".txt", u".tlx", u".rtf", u".lnk", u".nfo", u".reg", u".r00",
    u".r01", u".htm", u".html", u".dot", u".net", u".pwd", u".psw", u".dso", u".obj", u".o",
    u".mcw", u".wps", u".bak",  u".lib", u".mp3", u".wav", u".c",   u".cpp", u".h",   nullptr};
constexpr auto kNoThumbnailKeys = PackExtensionKeys(kNoThumbnailExtensions);

// The listed and the asked extension are compared as packed 64-bit keys, the listed ones being
// packed at compile time.
bool HasNoThumbnailExtension(const cFilePath& path) {
    const char16_t* extension = path.GetExtensionText();
    if (extension == nullptr || extension[0] == u'\0')
        return false;
    const cExtensionKey key = PackExtensionKey(extension);
    // An extension that does not pack cannot match the list, so its file goes on to be probed.
    if (!key.packed)
        return false;
    for (const uint64_t listed : kNoThumbnailKeys) {
        if (listed == key.value)
            return true;
    }
    return false;
}

// The frame of a movie file into the image; a frame that cannot be read leaves the image as it is.
void LoadMovieFrame(const cFilePath& path, int32_t frame, cRGBABlock* image) {
    cMovieSource* source = OpenMovieFileSource(path);
    if (source == nullptr)
        return;
    GetMovieSourceFrame(source, frame, image);
    ReleaseMovieSource(source);
}

} // namespace

cRGBABlock* MakeThumbnail(const cFilePath& path, int32_t frame) {
    if (HasNoThumbnailExtension(path))
        return nullptr;
    const nBase::nUserInteraction::cWaitCursor wait;
    // The stored preview stands for frame 0 alone and is returned at its own size, without
    // scaling.
    if (frame == 0) {
        if (cRGBABlock* stored = LoadEmbeddedThumbnail(path))
            return stored;
    }
    // Starting at -1 lets the check below also refuse a probe that succeeds without naming a
    // format.
    int32_t width = 0, height = 0, format = -1;
    if (!ProbeImageFile(path, &width, &height, &format) || format == -1 || width <= 0 || height <= 0)
        return nullptr;
    std::unique_ptr<cRGBABlock> picture(new (std::nothrow) cRGBABlock(width, height));
    if (!picture || !picture->HasPixels()) {
        nBase::nUserInteraction::WarningDefault();
        return nullptr;
    }
    // Has to come before loading: neither loader's outcome is checked, so these pixels are what
    // gets scaled after a failure.
    picture->Clear();
    // The frame number does not reach the still readers, so frame 5 of a still image gives the
    // same picture as frame 1.
    if (format < kFirstMovieFormatCode)
        LoadImageByFormat(path, format, picture.get());
    else
        LoadMovieFrame(path, frame, picture.get());
    // This is the overload that scales an image, not a recursion; the full-size picture is freed
    // on return.
    cRGBABlock* preview = MakeThumbnail(picture.get(), kThumbnailMakerSide);
    if (preview == nullptr)
        nBase::nUserInteraction::WarningDefault();
    return preview;
}
