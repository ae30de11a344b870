/*
 * Opens FFmpeg's libraries with dlopen, looks up the listed functions with dlsym and hands out the
 * finished table. The first LoadFFmpeg call does this under a mutex and records the outcome, which
 * later calls reuse. After a success the table's address sits in an atomic pointer, so
 * LoadedFFmpeg and repeated LoadFFmpeg calls take no lock.
 */
#include "platform/ffmpeg_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#ifndef CORVANA_FFMPEG_LIBDIR
#error "CORVANA_FFMPEG_LIBDIR names the folder of FFmpeg's libraries"
#endif

namespace nPlatform {
namespace {

#define CORVANA_FFMPEG_TEXT(value) #value
// # stringizes its argument unexpanded. Passing major on through this second macro expands it
// first, so a version macro defined as 59 yields ".so.59" and not the macro's name.
#define CORVANA_FFMPEG_SONAME(base, major) "lib" base ".so." CORVANA_FFMPEG_TEXT(major)

// Indexed by eFFmpegLibrary, so the order must match that enum.
const char* const kLibraryNames[kFFmpegLibraryCount] = {
    CORVANA_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    CORVANA_FFMPEG_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    CORVANA_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    CORVANA_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    CORVANA_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};

std::mutex gFFmpegMutex;
// 0 not tried yet, 1 loaded, -1 failed for the rest of the run.
int gFFmpegState = 0;
std::string gFFmpegError;
std::string gFFmpegFolder = CORVANA_FFMPEG_LIBDIR;
cFFmpegFunctions gFFmpegTable;
std::atomic<const cFFmpegFunctions*> gFFmpegLoaded{nullptr};

// Opens every library and fills the table; the message of the first failure otherwise. Handles stay open for the
// rest of the run: the functions are called until the program ends.
bool LoadFFmpegLibraries(cFFmpegFunctions& table, std::string& error) {
    if (gFFmpegFolder.empty() || gFFmpegFolder[0] != '/') {
        error = std::string("FFmpeg's library ") + kLibraryNames[0] + " cannot be loaded from " + gFFmpegFolder +
                ": not an absolute path";
        return false;
    }
    void* handles[kFFmpegLibraryCount] = {};
    // The dynamic linker reuses an open library for later ones that need the same soname, so this
    // order ties them to the copies from this folder.
    for (int i = 0; i < kFFmpegLibraryCount; ++i) {
        const std::string path = gFFmpegFolder + "/" + kLibraryNames[i];
        // RTLD_NOW makes unresolved symbols fail here and not at a later call.
        handles[i] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            const char* reason = dlerror();
            error = std::string("FFmpeg's library ") + kLibraryNames[i] + " cannot be loaded from " + gFFmpegFolder +
                    (reason != nullptr ? std::string(": ") + reason : std::string());
            return false;
        }
    }
// decltype takes the pointer type from FFmpeg's declaration without using the function itself, so
// this needs no linking against the library.
#define CORVANA_FFMPEG_RESOLVE(library, name)                                                                          \
    table.name = reinterpret_cast<decltype(&::name)>(dlsym(handles[library], #name));                                  \
    if (table.name == nullptr) {                                                                                       \
        error = std::string("FFmpeg's library ") + kLibraryNames[library] + " lacks the function " #name;              \
        return false;                                                                                                  \
    }
    CORVANA_FFMPEG_FUNCTIONS(CORVANA_FFMPEG_RESOLVE)
#undef CORVANA_FFMPEG_RESOLVE
    return true;
}

} // namespace

const cFFmpegFunctions* LoadFFmpeg(std::string* error) {
    if (const cFFmpegFunctions* loaded = gFFmpegLoaded.load(std::memory_order_acquire)) {
        return loaded;
    }
    std::lock_guard<std::mutex> lock(gFFmpegMutex);
    if (gFFmpegState == 0) {
        // Filled locally, so a failure halfway leaves gFFmpegTable as it was.
        cFFmpegFunctions table;
        if (LoadFFmpegLibraries(table, gFFmpegError)) {
            gFFmpegTable = table;
            gFFmpegState = 1;
            // Stored after the table is written: a thread that reads this pointer with acquire
            // also sees the finished table.
            gFFmpegLoaded.store(&gFFmpegTable, std::memory_order_release);
        } else {
            gFFmpegState = -1;
            std::fprintf(stderr, "%s\n", gFFmpegError.c_str());
        }
    }
    // Also reached by a thread that waited for the lock while another one loaded.
    if (gFFmpegState == 1) {
        return &gFFmpegTable;
    }
    if (error != nullptr) {
        *error = gFFmpegError;
    }
    return nullptr;
}

const cFFmpegFunctions* LoadedFFmpeg() {
    return gFFmpegLoaded.load(std::memory_order_acquire);
}

const char* FFmpegLibraryName(eFFmpegLibrary library) {
    return library >= 0 && library < kFFmpegLibraryCount ? kLibraryNames[library] : "";
}

namespace nFFmpegTesting {

void SetLibraryFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gFFmpegMutex);
    gFFmpegFolder = folder.empty() ? std::string(CORVANA_FFMPEG_LIBDIR) : folder;
    gFFmpegState = 0;
    gFFmpegError.clear();
    // Without this the lock-free check in LoadFFmpeg would keep returning the old table and never
    // look at the reset state.
    gFFmpegLoaded.store(nullptr, std::memory_order_release);
}

} // namespace nFFmpegTesting

} // namespace nPlatform
