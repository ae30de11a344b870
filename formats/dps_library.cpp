/*
 * Binds the DPS board library at run time and forwards calls to it through a table of function
 * addresses. Each wrapper asks for its entry, which triggers the binding on first use, and then
 * calls the address or answers with a neutral value. The outcome of the first attempt is kept in
 * one program-wide state, so the host callbacks have to be set before any wrapper is called.
 * Registration hands these wrappers to the movie reader and saver registries.
 */
#include "formats/dps_library.h"

#include "formats/movie_files.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "platform/file_ops.h"

namespace {

cDpsLibraryHost gDpsHost;
eDpsLibraryState gDpsState = eDpsLibraryState::kUntried;

const char* const kDpsLibraryNames[] = {"corvana_dps_quattrus.so", "corvana_dps_reality.so", "corvana_dps.so"};

// The values index gDpsTable, so both must keep the same order: kDpsOpenMovie is 5 and has to find
// "DPSOpenMovie" in row 5, counted from 0. A row out of place would call a function through the
// wrong signature.
enum eDpsEntry : int32_t {
    kDpsAvailable,
    kDpsFileCreate,
    kDpsSaveFrame,
    kDpsSaveClose,
    kDpsIsMovieSequence,
    kDpsOpenMovie,
    kDpsMovieGetFrame,
    kDpsCloseMovie,
    kDpsConfig,
    kDpsEntryCount
};

// All rows are required, so once a library is bound no address here is null and the wrappers need
// no check per entry.
cDpsFunction gDpsTable[kDpsEntryCount] = {
    {"DPSAvailable", nullptr, true},     {"DPSFileCreate", nullptr, true},      {"DPSSaveFrame", nullptr, true},
    {"DPSSaveClose", nullptr, true},     {"DPSIsMovieSequence", nullptr, true}, {"DPSOpenMovie", nullptr, true},
    {"DPSMovieGetFrame", nullptr, true}, {"DPSCloseMovie", nullptr, true},      {"DPSConfig", nullptr, true},
};

// The bound function of an entry; null while no library is bound.
template <typename tFunction> tFunction DpsEntry(eDpsEntry entry) {
    if (!EnsureDpsLibrary())
        return nullptr;
    // Nothing verifies this cast. The function type given by each wrapper must match the library's
    // own signature exactly, down to parameter order and width.
    return reinterpret_cast<tFunction>(gDpsTable[entry].address);
}

// With no library bound the call answers 0, so no file is taken for a DPS movie.
bool ProbeDpsFile(const cFilePath& path, cImageFileInfo& info) {
    return DpsIsMovieSequence(path.GetNarrowText(), &info.width, &info.height, &info.frameCount, &info.fieldOrder,
                              &info.frameRate, &info.pixelAspect) != 0;
}

} // namespace

// Setting a host does not reset the state. If a wrapper ran earlier and found no host, the state
// is already kUnavailable and a host set afterwards is not tried.
void SetDpsLibraryHost(const cDpsLibraryHost& host) {
    gDpsHost = host;
}

// Only reads the state and never starts a binding, so it can still answer kUntried.
eDpsLibraryState GetDpsLibraryState() {
    return gDpsState;
}

bool BindDpsLibrary(const char* fileName, cDpsFunction* table, int32_t count) {
    if (fileName == nullptr || gDpsHost.runPlugin == nullptr || gDpsHost.findModule == nullptr)
        return false;
    // The plug-in has to run first, because findModule only finds a library that is already
    // loaded.
    gDpsHost.runPlugin(fileName);
    void* module = gDpsHost.findModule(fileName);
    if (module == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        table[i].address = nPlatform::FindSharedLibrarySymbol(module, table[i].name);
        // An optional entry that is missing stays null and the loop goes on; only a missing
        // required one rejects the library.
        if (table[i].address == nullptr && table[i].required)
            return false;
    }
    return true;
}

bool EnsureDpsLibrary() {
    if (gDpsState == eDpsLibraryState::kBound)
        return true;
    if (gDpsState == eDpsLibraryState::kUnavailable)
        return false;
    for (const char* name : kDpsLibraryNames) {
        // A library rejected halfway leaves addresses in the table. They are not used, because the
        // state is not kBound, and a later successful bind overwrites each of them.
        if (BindDpsLibrary(name, gDpsTable, kDpsEntryCount)) {
            gDpsState = eDpsLibraryState::kBound;
            return true;
        }
    }
    // The failure is remembered too, so later calls return at once and do not run the plug-ins
    // again.
    gDpsState = eDpsLibraryState::kUnavailable;
    return false;
}

// A 0 may come from the library or from the lack of one; GetDpsLibraryState tells the two apart.
int32_t DpsAvailable() {
    const auto call = DpsEntry<int32_t (*)()>(kDpsAvailable);
    return call != nullptr ? call() : 0;
}

// The returned pointer is the library's own handle, to be passed unchanged to DpsSaveFrame and
// finally to DpsSaveClose.
void* DpsFileCreate(const char* path, int32_t frameCount, int32_t width, int32_t height, double frameRate,
                    double pixelAspect, int32_t fieldMode, int32_t channels, int32_t sampleRate,
                    int32_t bitsPerSample) {
    const auto call =
        DpsEntry<void* (*)(const char*, int32_t, int32_t, int32_t, double, double, int32_t, int32_t, int32_t, int32_t)>(
            kDpsFileCreate);
    return call != nullptr ? call(path, frameCount, width, height, frameRate, pixelAspect, fieldMode, channels,
                                  sampleRate, bitsPerSample)
                           : nullptr;
}

int32_t DpsSaveFrame(void* writer, cRGBABlock* image) {
    const auto call = DpsEntry<int32_t (*)(void*, cRGBABlock*)>(kDpsSaveFrame);
    return call != nullptr ? call(writer, image) : 0;
}

void DpsSaveClose(void* writer) {
    if (const auto call = DpsEntry<void (*)(void*)>(kDpsSaveClose))
        call(writer);
}

int32_t DpsIsMovieSequence(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* fieldOrder,
                           double* frameRate, double* pixelAspect) {
    const auto call = DpsEntry<int32_t (*)(const char*, int32_t*, int32_t*, int32_t*, int32_t*, double*, double*)>(
        kDpsIsMovieSequence);
    return call != nullptr ? call(path, width, height, frameCount, fieldOrder, frameRate, pixelAspect) : 0;
}

void* DpsOpenMovie(const char* path) {
    const auto call = DpsEntry<void* (*)(const char*)>(kDpsOpenMovie);
    return call != nullptr ? call(path) : nullptr;
}

int32_t DpsMovieGetFrame(void* reader, int32_t index, cRGBABlock* image) {
    const auto call = DpsEntry<int32_t (*)(void*, int32_t, cRGBABlock*)>(kDpsMovieGetFrame);
    return call != nullptr ? call(reader, index, image) : 0;
}

void DpsCloseMovie(void* reader) {
    if (const auto call = DpsEntry<void (*)(void*)>(kDpsCloseMovie))
        call(reader);
}

void DpsConfig(cRGBABlock* image, double frameRate) {
    if (const auto call = DpsEntry<void (*)(cRGBABlock*, double)>(kDpsConfig))
        call(image, frameRate);
}

void RegisterDpsMovieFormat() {
    // EnsureDpsLibrary is passed as a function and not called here. The lambda drops the second
    // argument, since the library's open function takes a path alone.
    RegisterMovieFileReader({kMovieFormatDps, &EnsureDpsLibrary, &ProbeDpsFile,
                             [](const cFilePath& path, double) { return DpsOpenMovie(path.GetNarrowText()); },
                             &DpsMovieGetFrame, &DpsCloseMovie});
    // Asked each time the hook runs, so the hook itself may be what first triggers the binding.
    SetDpsBoardPresentHook([] { return DpsAvailable() != 0; });
}

namespace nDpsTesting {

// The host stays installed and loaded libraries stay loaded, so the next wrapper call goes through
// the three names again.
void Reset() {
    gDpsState = eDpsLibraryState::kUntried;
    for (cDpsFunction& entry : gDpsTable)
        entry.address = nullptr;
}

} // namespace nDpsTesting
