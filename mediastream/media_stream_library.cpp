/*
 * Binds a shared library of movie and sound functions on first use and passes the program's calls
 * on to it through a table of addresses. The wrappers that need the library first call
 * LoadMediaStreamLibrary, which loads FFmpeg, tries two file names in the data folder and keeps
 * the outcome in gState, so success and failure both hold until a test hook clears it. Readers and
 * writers are the library's own pointers and must go back through the matching close or finish
 * wrapper while the same binding stands. Decoded frames go through the alpha conversion before the
 * caller sees them, and new movies take their codecs from the configuration.
 */
#include "mediastream/media_stream_library.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "platform/ffmpeg_library.h"
#include "platform/file_ops.h"

namespace {

// The exports in the order they are resolved.
enum eExport {
    // Each value indexes both kExportNames and gAddresses, so a new export needs its name at the
    // same position there. Two swapped names would still bind, since both resolve, but the
    // wrappers would call the wrong functions.
    kIsSequence,
    kGetFrame,
    kClose,
    kOpen,
    kIsAudioSequence,
    kOpenAudio,
    kCloseAudio,
    kGetAudio,
    kCreateFile,
    kFinish,
    kEnumVideoCodec,
    kGetVideoCodec,
    kSelectVideoCodec,
    kConfigureVideoCodec,
    kPutVideoSample,
    kEnumAudioCodec,
    kGetAudioCodec,
    kSelectAudioCodec,
    kConfigureAudioCodec,
    kPutAudioSample,
    kGetAudioSample,
    kExportCount,
};

const char* const kExportNames[kExportCount] = {
    "VBXIsSequence",
    "VBXGetFrame",
    "VBXClose",
    "VBXOpen",
    "VBXIsAudioSequence",
    "VBXOpenAudio",
    "VBXCloseAudio",
    "VBXGetAudio",
    "VBXCreateFile",
    "VBXFinish",
    "VBXEnumVideoCodec",
    "VBXGetVideoCodec",
    "VBXSelectVideoCodec",
    "VBXConfigureVideoCodec",
    "VBXPutVideoSample",
    "VBXEnumAudioCodec",
    "VBXGetAudioCodec",
    "VBXSelectAudioCodec",
    "VBXConfigureAudioCodec",
    "VBXPutAudioSample",
    "VBXGetAudioSample",
};

// Counts the enumerators only; the order of the names is not checked. A name too many fails to
// compile because the array is sized by kExportCount, while one too few leaves a null entry at the
// end.
static_assert(kExportCount == 21);

// 0 not tried yet, 1 bound, -1 failed for the rest of the run.
int32_t gState = 0;
void* gHandle = nullptr;
void* gAddresses[kExportCount] = {};

// The bound export of that number as its function type.
template <typename F> F Export(eExport which) {
    // The cast is unchecked, so F must be the type belonging to this export. The entry is null
    // until a binding succeeds, which is why callers go through LoadMediaStreamLibrary first.
    return reinterpret_cast<F>(gAddresses[which]);
}
// While set, DataFolder answers gFolderOverride and does not ask the configuration manager, so a
// test can bind without an installation.
bool gHasFolderOverride = false;
std::string gFolderOverride;

// Written without the dot; the comparison ignores case. mp4 and mkv are not listed, so such files
// are turned down before the library is even loaded.
const char16_t* const kLibraryMovieExtensions[] = {
    u"au",  u"snd",  u"mp3",  u"m3u", u"wav", u"aif", u"aifc", u"aiff", u"wax", u"wma", u"avi",  u"divx", u"mpeg",
    u"mpg", u"qt",   u"mov",  u"m4v", u"m4t", u"m4a", u"m2v",  u"m2t",  u"mts", u"mpe", u"mpv",  u"m1v",  u"mp2",
    u"mpa", u"mpv2", u"mp2v", u"asf", u"asx", u"wm",  u"wmv",  u"wmx",  u"wmp", u"dps", u"camv", u"wvx"};

std::string DataFolder() {
    if (gHasFolderOverride) {
        return gFolderOverride;
    }
    cFilePath folder(cConfigManager::Get()->GetInstallFolder());
    folder.AppendComponent(cWString(u"data"));
    return folder.GetNarrowText();
}

// Loads one file and resolves every export; the reason it failed otherwise.
bool TryBind(const std::string& path, std::string& reason) {
    void* handle = nPlatform::OpenSharedLibrary(path.c_str());
    if (handle == nullptr) {
        reason = path + ": cannot be loaded";
        return false;
    }
    // Collected locally and copied to gAddresses only when complete, so a refused candidate leaves
    // the global table untouched.
    void* addresses[kExportCount] = {};
    for (int32_t i = 0; i < kExportCount; ++i) {
        addresses[i] = nPlatform::FindSharedLibrarySymbol(handle, kExportNames[i]);
        if (addresses[i] == nullptr) {
            reason = path + ": lacks " + kExportNames[i];
            // The refused file is unloaded before the caller tries the second name.
            nPlatform::CloseSharedLibrary(handle);
            return false;
        }
    }
    std::copy(addresses, addresses + kExportCount, gAddresses);
    gHandle = handle;
    return true;
}

// Readers and writers must be closed before this, because the code that can release them goes away
// with the library. It also clears a failed binding: the handle is null then, and setting gState
// to 0 allows a new try.
void Unbind() {
    if (gHandle != nullptr) {
        nPlatform::CloseSharedLibrary(gHandle);
    }
    gHandle = nullptr;
    std::fill(gAddresses, gAddresses + kExportCount, nullptr);
    gState = 0;
}

int32_t ReadCodecSetting(const char16_t* key, int32_t current) {
    char buffer[32] = {};
    // The current selection serves as the default text, so a missing key keeps it. The 32 bytes
    // easily hold any 32-bit number, which takes at most 11 characters and the terminator.
    GetConfigStringA(cWString(u"IO"), cWString(key), buffer, cWString::Format(u"%d", int(current)),
                     int32_t(sizeof buffer));
    // strtol stops at the first character that is no digit: "3" gives 3, "word" gives 0.
    return int32_t(std::strtol(buffer, nullptr, 10));
}

// Two pixels a 64-bit word, eight independent words a step (the loads overlap instead of waiting on one running
// value), and a look at the alpha bytes after every block of 512 pixels, so that a picture with alpha stops early.
bool AllOpaque(const cRGBAPixel* pixels, int64_t count) {
    // The alpha bytes of two neighbouring pixels in one little-endian word; the other bits are
    // ignored.
    constexpr uint64_t kAlpha = 0xFF000000FF000000ull;
    constexpr int64_t kBlock = 512;
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    int64_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        uint64_t lanes[8] = {kAlpha, kAlpha, kAlpha, kAlpha, kAlpha, kAlpha, kAlpha, kAlpha};
        const uint8_t* block = bytes + i * 4;
        // A block is 2048 bytes, read in 32 steps of 64 bytes, which is 16 pixels a step.
        for (int64_t j = 0; j < kBlock * 4; j += 64) {
            for (int32_t k = 0; k < 8; ++k) {
                uint64_t word;
                // memcpy reads the word without requiring 8-byte alignment or breaking the
                // aliasing rules.
                std::memcpy(&word, block + j + k * 8, 8);
                lanes[k] &= word;
            }
        }
        // ANDing can only clear bits, so the alpha bits survive only if all 512 pixels have alpha
        // 255; a single 254 clears one.
        const uint64_t all =
            lanes[0] & lanes[1] & lanes[2] & lanes[3] & lanes[4] & lanes[5] & lanes[6] & lanes[7] & kAlpha;
        if (all != kAlpha) {
            return false;
        }
    }
    // The rest, at most 511 pixels, goes one by one: of 1000 pixels, 512 are tested as a block and
    // 488 here. With a count of 0 the picture counts as opaque.
    for (; i < count; ++i) {
        if (pixels[i].a != 255) {
            return false;
        }
    }
    return true;
}

} // namespace

bool LoadMediaStreamLibrary() {
    // A failure is remembered like a success, so later calls neither search the disk nor print
    // again.
    if (gState != 0) {
        return gState == 1;
    }
    // The library links FFmpeg; loading FFmpeg through the program's loader first names a missing FFmpeg library
    // itself, and keeps FFmpeg resident when the library is unloaded again.
    std::string reason;
    if (nPlatform::LoadFFmpeg(&reason) == nullptr) {
        gState = -1;
        std::fprintf(stderr, "Movies are not available: %s\n", reason.c_str());
        return false;
    }
    const std::string folder = DataFolder();
    std::string first;
    std::string second;
    // The second name is tried only when the first fails, so both reasons are filled in by the
    // time the message below is printed.
    if (TryBind(folder + "/corvana_vbx.so", first) || TryBind(folder + "/corvana_vbx64.so", second)) {
        gState = 1;
        return true;
    }
    gState = -1;
    // Said once: the binding is never tried again in this run.
    std::fprintf(stderr, "Movies are not available: %s; %s\n", first.c_str(), second.c_str());
    return false;
}

bool IsMediaStreamLibraryAvailable() {
    return LoadMediaStreamLibrary();
}

bool IsMediaStreamMovieExtension(const cFilePath& path) {
    const cWString extension = path.GetExtensionName();
    if (extension.IsEmpty()) {
        return false;
    }
    for (const char16_t* accepted : kLibraryMovieExtensions) {
        if (extension.EqualsNoCase(accepted)) {
            return true;
        }
    }
    return false;
}

int32_t ProbeMediaStreamMovie(const cFilePath& path, int32_t* width, int32_t* height, int32_t* frameCount,
                              int32_t* fieldOrder, double* framesPerSecond, double* pixelAspect) {
    // The extension is tested first, so asking about an unrelated file does not load the library.
    if (!IsMediaStreamMovieExtension(path) || !LoadMediaStreamLibrary()) {
        return 0;
    }
    return Export<tVBXIsSequence>(kIsSequence)(path.GetNarrowText(), width, height, frameCount, fieldOrder,
                                               framesPerSecond, pixelAspect);
}

tVBXReader* OpenMediaStreamMovie(const char* path) {
    return LoadMediaStreamLibrary() ? Export<tVBXOpen>(kOpen)(path) : nullptr;
}

int32_t GetMediaStreamFrame(tVBXReader* reader, int32_t frame, cRGBABlock* image) {
    if (!LoadMediaStreamLibrary() || image == nullptr || !image->HasPixels()) {
        return 0;
    }
    // The target points at the image's own pixels, so the frame is decoded in place and the image
    // must outlive the call.
    tVBXImage target{image->Width(), image->Height(), VBX_IMAGE_FORMAT_TAG,
                     reinterpret_cast<uint32_t*>(image->Pixels())};
    const int32_t result = Export<tVBXGetFrame>(kGetFrame)(reader, frame, &target);
    // A failed read skips the conversion, as there is no new frame in the image to convert.
    if (result != 0) {
        ConvertLoadedMovieFrame(*image);
    }
    return result;
}

void ConvertLoadedMovieFrame(cRGBABlock& image) {
    // Widened before multiplying, so the product is formed in 64 bits.
    const int64_t count = int64_t(image.Width()) * image.Height();
    // Opaque pixels come out of every mode but 4 as they are: most movies have no alpha, and the read-only test
    // costs far less than the conversion.
    const int32_t mode = GetAlphaLoadMode();
    // Mode 4 is tested first, which also spares the scan when the conversion has to run anyway.
    if (mode == 4 || !AllOpaque(image.Pixels(), count)) {
        ApplyAlphaLoadMode(image.Pixels(), image.Pixels(), int32_t(count), mode);
    }
}

void CloseMediaStreamMovie(tVBXReader* reader) {
    if (LoadMediaStreamLibrary()) {
        Export<tVBXClose>(kClose)(reader);
    }
}

bool ProbeMediaStreamAudio(const char* path, int32_t* channels, int32_t* bytesPerSample, int32_t* sampleRate,
                           int64_t* sampleCount) {
    return LoadMediaStreamLibrary() &&
           Export<tVBXIsAudioSequence>(kIsAudioSequence)(path, channels, bytesPerSample, sampleRate, sampleCount);
}

tVBXReader* OpenMediaStreamAudio(const char* path) {
    return LoadMediaStreamLibrary() ? Export<tVBXOpenAudio>(kOpenAudio)(path) : nullptr;
}

bool ReadMediaStreamAudio(tVBXReader* reader, VBXAudioCallback callback, void* user) {
    return LoadMediaStreamLibrary() && Export<tVBXGetAudioSample>(kGetAudioSample)(reader, callback, user);
}

void CloseMediaStreamAudio(tVBXReader* reader) {
    if (LoadMediaStreamLibrary()) {
        Export<tVBXCloseAudio>(kCloseAudio)(reader);
    }
}

tVBXWriter* CreateMediaStreamMovie(const char* path, int32_t width, int32_t height, int32_t reserved,
                                   double framesPerSecond, double reservedReal, int32_t channels, int32_t bitsPerSample,
                                   int32_t sampleRate, int32_t rgb32) {
    if (!LoadMediaStreamLibrary()) {
        return nullptr;
    }
    // Replaces whatever was selected before: with 3 stored and 0 selected, the movie is created
    // with 3. It has to precede the create call, which is given no codec of its own.
    LoadMediaStreamCodecSettings();
    return Export<tVBXCreateFile>(kCreateFile)(path, width, height, reserved, framesPerSecond, reservedReal, channels,
                                               bitsPerSample, sampleRate, rgb32 != 0);
}

bool PutMediaStreamVideoFrame(tVBXWriter* writer, const cRGBABlock* image) {
    if (!LoadMediaStreamLibrary() || image == nullptr || !image->HasPixels()) {
        return false;
    }
    // Wraps the caller's pixels without copying them.
    const tVBXImage source{image->Width(), image->Height(), VBX_IMAGE_FORMAT_TAG,
                           reinterpret_cast<uint32_t*>(image->Pixels())};
    return Export<tVBXPutVideoSample>(kPutVideoSample)(writer, &source);
}

bool PutMediaStreamAudio(tVBXWriter* writer, const void* samples, int64_t frames) {
    return LoadMediaStreamLibrary() && Export<tVBXPutAudioSample>(kPutAudioSample)(writer, samples, frames);
}

void FinishMediaStreamMovie(tVBXWriter* writer) {
    if (LoadMediaStreamLibrary()) {
        Export<tVBXFinish>(kFinish)(writer);
    }
}

const char16_t* GetMediaStreamVideoCodecName(int32_t index) {
    return LoadMediaStreamLibrary() ? Export<tVBXEnumVideoCodec>(kEnumVideoCodec)(index) : nullptr;
}

const char16_t* GetMediaStreamAudioCodecName(int32_t index) {
    return LoadMediaStreamLibrary() ? Export<tVBXEnumAudioCodec>(kEnumAudioCodec)(index) : nullptr;
}

int32_t GetMediaStreamVideoCodec() {
    // 0 is also the index of a real entry, so a caller that must tell the two apart asks
    // IsMediaStreamLibraryAvailable.
    return LoadMediaStreamLibrary() ? Export<tVBXGetVideoCodec>(kGetVideoCodec)() : 0;
}

int32_t GetMediaStreamAudioCodec() {
    return LoadMediaStreamLibrary() ? Export<tVBXGetAudioCodec>(kGetAudioCodec)() : 0;
}

void SelectMediaStreamVideoCodec(int32_t index) {
    if (LoadMediaStreamLibrary()) {
        Export<tVBXSelectVideoCodec>(kSelectVideoCodec)(index);
    }
}

void SelectMediaStreamAudioCodec(int32_t index) {
    if (LoadMediaStreamLibrary()) {
        Export<tVBXSelectAudioCodec>(kSelectAudioCodec)(index);
    }
}

// The library's encoders have no settings windows of their own, so no owner window is handed over.
void ConfigureMediaStreamVideoCodec() {
    if (LoadMediaStreamLibrary()) {
        Export<tVBXConfigureVideoCodec>(kConfigureVideoCodec)(nullptr);
    }
}

void ConfigureMediaStreamAudioCodec() {
    if (LoadMediaStreamLibrary()) {
        Export<tVBXConfigureAudioCodec>(kConfigureAudioCodec)(nullptr);
    }
}

void LoadMediaStreamCodecSettings() {
    if (!LoadMediaStreamLibrary()) {
        return;
    }
    // The getter runs before the selection, so an unset key selects the current entry again.
    SelectMediaStreamVideoCodec(ReadCodecSetting(u"VBXVideoMode", GetMediaStreamVideoCodec()));
    SelectMediaStreamAudioCodec(ReadCodecSetting(u"VBXAudioMode", GetMediaStreamAudioCodec()));
}

void SaveMediaStreamCodecSettings() {
    // Without the library both getters answer 0, and going on would overwrite the stored choices
    // with it.
    if (!LoadMediaStreamLibrary()) {
        return;
    }
    SetConfigString(cWString(u"IO"), cWString(u"VBXVideoMode"),
                    cWString::Format(u"%d", int(GetMediaStreamVideoCodec())));
    SetConfigString(cWString(u"IO"), cWString(u"VBXAudioMode"),
                    cWString::Format(u"%d", int(GetMediaStreamAudioCodec())));
}

namespace nMediaStreamTesting {

void RebindFrom(const cFilePath& dataFolder) {
    // Only forgets the old binding and notes the folder; the next wrapper call does the loading,
    // so files may still be added to the folder until then.
    Unbind();
    gHasFolderOverride = true;
    gFolderOverride = dataFolder.GetNarrowText();
}

void Reset() {
    Unbind();
    gHasFolderOverride = false;
    gFolderOverride.clear();
}

} // namespace nMediaStreamTesting
