/*
 * Loads the libraries of the loader and saver folders, keeps their creation functions in lists,
 * and makes a fresh module object from those functions for each probe, open, save or sound load.
 * The Ensure functions run the scan on first use and the Get functions call them, so nearly every
 * entry point may be the one that loads the libraries. Each object is checked against the
 * interface before its function table is used. Loaders are tried in list order until one accepts
 * the file, while a saver is picked by its index in the list. A successful Open must be paired
 * with Close and then Destroy.
 */
#include "formats/modules/external_modules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "config/config_manager.h"
#include "formats/modules/internal/external_modules_test_support.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "platform/file_ops.h"
#include "sound/sound_data.h"

namespace {

// Per folder: 0 not scanned yet, -1 scanned and nothing found (or scan in progress), positive when at least one
// library gave functions.
int32_t gLoaderState = 0;
// Follows the same rule as the loader state, but independently: scanning one folder does not start
// a scan of the other.
int32_t gSaverState = 0;
// These pointers lead into the loaded libraries, so a library whose function is listed here must
// stay loaded.
std::vector<tCreateLoaderFormat> gLoaderCreators;
std::vector<tCreateSaverFormat> gSaverCreators;
// Runs parallel to gSaverCreators: entry n is the option index of saver format n, 0 until it is
// set.
std::vector<int32_t> gExternalSaverOptions;
// Serialises every frame read through a loader module, whatever thread asks; recursive, so that a module reading a
// frame of another file from inside a read does not wait on itself.
std::recursive_mutex gLoaderReadLock;

// A folder of the program's plug-in folder; empty while the program has none.
cFilePath ModuleFolder(const char16_t* name) {
    // Without a plug-in folder the result is an empty path, which makes ScanFolder return before
    // it lists anything.
    const cFilePath& plugins = cConfigManager::Get()->GetPluginsFolder();
    return plugins.GetText().IsEmpty() ? cFilePath() : cFilePath::CombineText(plugins, name);
}

// Loads the folder's libraries in name order and hands each to `take`, which answers whether the library gave
// functions; a library that gave none is unloaded. A library built against another interface version is refused.
template <class tTake> void ScanFolder(const cFilePath& folder, tTake take) {
    cWStringList names;
    if (folder.GetText().IsEmpty() || !folder.ListNames(names))
        return;
    // The names are copied out and sorted so that the result does not depend on the order the file
    // system lists them in. Saver ids are given out in this order.
    std::vector<cWString> sorted;
    for (int32_t i = 0; i < names.Count(); ++i)
        sorted.push_back(names[i]);
    // Compares by UTF-16 code unit, so upper case sorts before lower case: "B.so" comes before
    // "a.so".
    std::sort(sorted.begin(), sorted.end(), [](const cWString& a, const cWString& b) {
        return std::u16string_view(a.Text(), size_t(a.Length())) < std::u16string_view(b.Text(), size_t(b.Length()));
    });
    for (const cWString& name : sorted) {
        const cFilePath path = cFilePath::Combine(folder, name);
        const char* narrow = path.GetNarrowText();
        // Every name in the folder is tried, whatever its extension. A text file simply fails to
        // load, is reported and is skipped.
        void* library = path.LoadLibrary();
        if (library == nullptr) {
            std::printf("ImportFunctionList() : LoadLibrary() failed : %s\n", narrow);
            continue;
        }
        // The version function is the first thing called in a library. The creation functions are
        // looked up only after it agrees, because their objects can be relied on only under the
        // same interface.
        const auto version = reinterpret_cast<tGetModuleInterfaceVersion>(
            nPlatform::FindSharedLibrarySymbol(library, "GetModuleInterfaceVersion"));
        if (version == nullptr) {
            std::printf("ImportFunctionList() : didn't find symbol \"GetModuleInterfaceVersion\" in %s\n", narrow);
            FreeLibraryModule(library);
            continue;
        }
        if (const uint32_t got = version(); got != uint32_t(kModuleInterfaceVersion)) {
            std::printf("ImportFunctionList() : interface version %u of %s does not match %u\n", got, narrow,
                        unsigned(kModuleInterfaceVersion));
            FreeLibraryModule(library);
            continue;
        }
        // Refusing unloads the library, so `take` must leave no pointer into it in the lists when
        // it answers false.
        if (!take(library, narrow))
            FreeLibraryModule(library);
    }
    // Pushes the reports out at once rather than leaving them in the output buffer.
    std::fflush(stdout);
}

// Declared ahead because the scans below pass these checks to ObjectMatches before their
// definitions appear.
bool LoaderMatches(const cLoaderFormat* loader);
bool SaverMatches(const cSaverFormat* saver);

// Makes one object of the creation function to see that it is built against this interface; a mismatched object is
// freed through its Destroy (which keeps its place in every version) and reported.
template <class tObject, class tCreate, class tMatches>
bool ObjectMatches(tCreate create, tMatches matches, const char* kind, const char* path) {
    // The object is made only for the check and does not outlive this call; later uses make their
    // own.
    tObject* object = create();
    // A creation function that gives null also passes: there is no table to object to, so the
    // function stays listed and the users of the list skip it whenever it gives null again.
    if (object == nullptr || matches(object)) {
        if (object != nullptr)
            object->functions->Destroy(object, 1);
        return true;
    }
    std::printf("ImportFunctionList() : the %s object of %s does not match interface version %u\n", kind, path,
                unsigned(kModuleInterfaceVersion));
    // The table failed the check, so it may be missing or lack Destroy; both are tested before the
    // call.
    if (object->functions != nullptr && object->functions->Destroy != nullptr)
        object->functions->Destroy(object, 1);
    return false;
}

// Gives null when the library has no such symbol. The type is taken on the caller's word, since a
// symbol carries no signature.
template <class tFunction> tFunction Symbol(void* library, const char* name) {
    return reinterpret_cast<tFunction>(nPlatform::FindSharedLibrarySymbol(library, name));
}

// Starts a scan when none was made; the answer of the Ensure functions otherwise.
bool BeginScan(int32_t& state, bool& scan) {
    // `scan` tells the caller to do the scan itself; the returned answer counts only when `scan`
    // is false.
    scan = false;
    if (state < 0)
        return false;
    if (state > 0)
        return true;
    // Set before the scan starts, so that a call arriving from inside the scan gets false instead
    // of starting a second one. If no library is accepted the value stays, and later calls answer
    // false without looking at the folder again.
    state = -1;
    scan = true;
    return true;
}

void ScanLoaders() {
    ScanFolder(ModuleFolder(u"loader"), [](void* library, const char* path) {
        const auto create = Symbol<tCreateLoaderFormat>(library, "CreateLoaderFormat");
        if (create == nullptr) {
            std::printf("ImportFunctionList() : didn't find symbol \"CreateLoaderFormat\" in %s\n", path);
            return false;
        }
        if (!ObjectMatches<cLoaderFormat>(create, LoaderMatches, "loader", path))
            return false;
        gLoaderCreators.push_back(create);
        // The first accepted library takes the state from -1 to 2, the second to 4. Only the sign
        // is read.
        gLoaderState = std::max(gLoaderState, 0) + 2;
        return true;
    });
}

// "CreateSaverFormat" alone, or the numbered series from "CreateSaverFormat0" on, stopping at the first gap.
void ScanSavers() {
    ScanFolder(ModuleFolder(u"saver"), [](void* library, const char* path) {
        size_t added = 0;
        // When the plain name exists the numbered ones are not looked up, so such a library adds
        // exactly one format.
        if (const auto single = Symbol<tCreateSaverFormat>(library, "CreateSaverFormat")) {
            gSaverCreators.push_back(single);
            added = 1;
        } else {
            for (int32_t n = 0;; ++n) {
                // The name has 17 letters and a non-negative int at most 10 digits, so 28 bytes
                // with the terminator fit.
                char name[40];
                std::snprintf(name, sizeof(name), "CreateSaverFormat%d", n);
                const auto create = Symbol<tCreateSaverFormat>(library, name);
                if (create == nullptr)
                    break;
                gSaverCreators.push_back(create);
                ++added;
            }
        }
        if (added == 0) {
            std::printf("ImportFunctionList() : didn't find symbol \"CreateSaverFormat\" in %s\n", path);
            return false;
        }
        // Checks just the functions this library added, which are the last `added` entries. With 1
        // format listed before and 2 added, entries 1 and 2 are checked; if either fails, the list
        // shrinks back to 1 and the whole library is refused.
        for (size_t i = gSaverCreators.size() - added; i < gSaverCreators.size(); ++i)
            if (!ObjectMatches<cSaverFormat>(gSaverCreators[i], SaverMatches, "saver", path)) {
                gSaverCreators.resize(gSaverCreators.size() - added);
                return false;
            }
        // Existing entries keep their values and only the new formats start at 0. Doing this after
        // the checks keeps both lists the same length.
        gExternalSaverOptions.resize(gSaverCreators.size(), 0);
        gSaverState = std::max(gSaverState, 0) + 2;
        return true;
    });
}

// An object's table must be of this interface, at least as large as ours, with every operation set.
template <class tTable> bool TableMatches(const tTable* table) {
    // The order matters: the pointer is tested before it is read, and the size before any
    // operation is, since a shorter table could end before the entries read here and by the
    // callers. A larger table passes.
    if (table == nullptr || table->version != uint32_t(kModuleInterfaceVersion) || table->size < sizeof(tTable))
        return false;
    return table->Destroy != nullptr;
}

// The operations are tested only after TableMatches has shown that the table is large enough to
// hold them. Later code then calls them without null tests.
bool LoaderMatches(const cLoaderFormat* loader) {
    if (loader == nullptr || !TableMatches(loader->functions))
        return false;
    const cLoaderFormatFunctions& f = *loader->functions;
    return f.Open && f.Close && f.GetDescription && f.GetAudioSequence && f.GetFrameSequence && f.ReadFrame &&
           f.ReadAudio;
}

// Same order as for loaders. One missing operation is enough to refuse the object, even if a given
// save would not need it.
bool SaverMatches(const cSaverFormat* saver) {
    if (saver == nullptr || !TableMatches(saver->functions))
        return false;
    const cSaverFormatFunctions& f = *saver->functions;
    return f.GetExtension && f.GetName && f.GetOptionName && f.SetOption && f.GetDescription && f.Save &&
           f.UsesBitRate && f.SupportsSound && f.GetAllowedModes;
}

// A checked loader object of the creation function, or null. An object whose table does not match is reported and
// left alone: nothing of it can be trusted, not even its Destroy.
cLoaderFormat* CreateLoader(tCreateLoaderFormat create) {
    // Checked again on each creation, although the scan has already checked one object of this
    // function: the check belongs to the object, not to the function.
    cLoaderFormat* loader = create();
    if (loader == nullptr)
        return nullptr;
    if (!LoaderMatches(loader)) {
        if (loader->functions != nullptr && loader->functions->Destroy != nullptr)
            loader->functions->Destroy(loader, 1);
        std::printf("ImportFunctionList() : a loader object does not match interface version %u\n",
                    unsigned(kModuleInterfaceVersion));
        std::fflush(stdout);
        return nullptr;
    }
    return loader;
}

void DestroyLoader(cLoaderFormat* loader) {
    if (loader != nullptr)
        loader->functions->Destroy(loader, 1);
}

// The sample store a loader's ReadAudio fills.
struct cAudioBlockI {
    // Must stay the first member: the module is handed a pointer to `base`, and AudioBlockWrite
    // casts it back to the whole struct.
    cAudioBlock base;
    // Borrowed: the block holds no reference, so the store must outlive the ReadAudio call.
    nSound::cDataCache* store;
};

// Does nothing because the block lives on the stack of LoadSoundWithLoaderModules; the table still
// needs an entry for a module to call.
void AudioBlockDestroy(cAudioBlock*, int32_t) {}

// Called by the module, possibly several times, each call appending to the store. Gives 1 on
// success and 0 on failure. Zero frames with a non-null pointer succeed without touching the
// store; a null pointer or a negative count fails.
int32_t AudioBlockWrite(cAudioBlock* self, const void* samples, int32_t frames) {
    auto* block = reinterpret_cast<cAudioBlockI*>(self);
    if (samples == nullptr || frames < 0)
        return 0;
    return frames == 0 || block->store->AppendFrames(samples, frames) ? 1 : 0;
}

const cAudioBlockFunctions kAudioBlockFunctions = {kModuleInterfaceVersion, sizeof(cAudioBlockFunctions),
                                                   AudioBlockDestroy, AudioBlockWrite};

// The sound formats a store takes from a module: what the sample converter reads.
bool PlausibleAudio(const cLoaderAudioSequence& sequence) {
    // The numbers come from the module and go straight into the sample store, so they are bounded
    // first. Mono 16-bit at 22050 Hz passes; 0 channels, 12 bits or 500 Hz is refused.
    const int32_t bits = sequence.bitsPerSample;
    return sequence.channels >= 1 && sequence.channels <= 8 && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
           sequence.sampleRate >= 1000 && sequence.sampleRate <= 768000;
}

} // namespace

bool IsExternalModuleFolder(const cFilePath& folder) {
    // The test for an empty path comes first because ModuleFolder is itself empty when there is no
    // plug-in folder, and the two could then compare equal.
    return !folder.GetText().IsEmpty() && (folder == ModuleFolder(u"loader") || folder == ModuleFolder(u"saver"));
}

bool EnsureLoaderModules() {
    bool scan = false;
    const bool answer = BeginScan(gLoaderState, scan);
    if (!scan)
        return answer;
    ScanLoaders();
    // The scan has left either a positive state or the -1 set by BeginScan, so this is true
    // exactly when a library was accepted.
    return gLoaderState >= 0;
}

bool EnsureSaverModules() {
    bool scan = false;
    const bool answer = BeginScan(gSaverState, scan);
    if (!scan)
        return answer;
    ScanSavers();
    return gSaverState >= 0;
}

const std::vector<tCreateLoaderFormat>& GetLoaderCreators() {
    // The answer is not needed: when nothing was found the list is empty and the callers' loops do
    // not run.
    EnsureLoaderModules();
    return gLoaderCreators;
}

const std::vector<tCreateSaverFormat>& GetSaverCreators() {
    EnsureSaverModules();
    return gSaverCreators;
}

int32_t GetSaverModuleOption(int32_t id) {
    // Widened to 64 bits so that subtracting from a very small id cannot overflow. Id 1016 gives
    // index 1, and 1014 gives -1, which is out of range. This does not start a scan, so before the
    // saver scan every id answers -1.
    const int64_t index = int64_t(id) - kFirstExternalSaverId;
    return index >= 0 && index < int64_t(gExternalSaverOptions.size()) ? gExternalSaverOptions[size_t(index)] : -1;
}

void SetSaverModuleOption(int32_t id, int32_t option) {
    const int64_t index = int64_t(id) - kFirstExternalSaverId;
    if (index >= 0 && index < int64_t(gExternalSaverOptions.size()))
        gExternalSaverOptions[size_t(index)] = option;
}

cSaverFormat* CreateSaverModule(int32_t format) {
    // Takes the 0-based format, not the saver id: id 1016 is format 1. May run the saver scan.
    const std::vector<tCreateSaverFormat>& creators = GetSaverCreators();
    if (format < 0 || size_t(format) >= creators.size())
        return nullptr;
    cSaverFormat* saver = creators[size_t(format)]();
    if (saver == nullptr)
        return nullptr;
    if (!SaverMatches(saver)) {
        if (saver->functions != nullptr && saver->functions->Destroy != nullptr)
            saver->functions->Destroy(saver, 1);
        std::printf("ImportFunctionList() : a saver object does not match interface version %u\n",
                    unsigned(kModuleInterfaceVersion));
        std::fflush(stdout);
        return nullptr;
    }
    return saver;
}

void DestroySaverModule(cSaverFormat* saver) {
    if (saver != nullptr)
        saver->functions->Destroy(saver, 1);
}

int32_t ProbeWithLoaderModules(const char* path, int32_t* width, int32_t* height, int32_t* frameCount,
                               int32_t* fieldOrder, double* frameRate, double* pixelAspect) {
    if (path == nullptr)
        return 0;
    for (const tCreateLoaderFormat create : GetLoaderCreators()) {
        cLoaderFormat* loader = CreateLoader(create);
        if (loader == nullptr)
            continue;
        const bool open = loader->functions->Open(loader, path) != 0;
        // Zeroed first, so a field the module does not fill is reported as 0.
        cLoaderFrameSequence sequence{};
        // A loader that opens the file but cannot describe its frames does not end the search; it
        // is closed and the next one is asked.
        if (open && loader->functions->GetFrameSequence(loader, &sequence) != 0) {
            if (width)
                *width = sequence.width;
            if (height)
                *height = sequence.height;
            if (frameCount)
                *frameCount = sequence.frameCount;
            if (fieldOrder)
                *fieldOrder = sequence.fieldOrder;
            if (frameRate)
                *frameRate = sequence.frameRate;
            if (pixelAspect)
                *pixelAspect = sequence.pixelAspect;
            loader->functions->Close(loader);
            DestroyLoader(loader);
            return 1;
        }
        if (open)
            loader->functions->Close(loader);
        DestroyLoader(loader);
    }
    return 0;
}

cLoaderFormat* OpenWithLoaderModule(const char* path) {
    if (path == nullptr)
        return nullptr;
    for (const tCreateLoaderFormat create : GetLoaderCreators()) {
        cLoaderFormat* loader = CreateLoader(create);
        if (loader == nullptr)
            continue;
        // Ownership passes to the caller here with the file still open; CloseLoaderModule ends it.
        // Loaders whose Open failed are destroyed without a Close.
        if (loader->functions->Open(loader, path) != 0)
            return loader;
        DestroyLoader(loader);
    }
    return nullptr;
}

bool ReadLoaderModuleFrame(cLoaderFormat* loader, int32_t index, cRGBABlock& image) {
    if (loader == nullptr || !image.HasPixels() || image.Width() <= 0 || image.Height() <= 0)
        return false;
    // Held until the module returns, so reads through different loader objects also wait for each
    // other.
    const std::lock_guard<std::recursive_mutex> lock(gLoaderReadLock);
    // The module writes directly into the image's pixels, starting at row 0, with no copy in
    // between. The frame index is passed on unchecked, and the module refuses one it does not
    // have.
    const cFrameBuffer buffer{image.Width(), image.Height(), reinterpret_cast<uint32_t*>(image.Row(0))};
    return loader->functions->ReadFrame(loader, index, &buffer) != 0;
}

void CloseLoaderModule(cLoaderFormat* loader) {
    if (loader == nullptr)
        return;
    loader->functions->Close(loader);
    DestroyLoader(loader);
}

bool ProbeLoaderModuleFile(const cFilePath& path, cImageFileInfo& info) {
    return ProbeWithLoaderModules(path.GetNarrowText(), &info.width, &info.height, &info.frameCount, &info.fieldOrder,
                                  &info.frameRate, &info.pixelAspect) == 1;
}

void* OpenLoaderModuleFile(const cFilePath& path, double) {
    return OpenWithLoaderModule(path.GetNarrowText());
}

int32_t ReadLoaderModuleFileFrame(void* loader, int32_t index, cRGBABlock* image) {
    // The `loader` pointer must come from OpenLoaderModuleFile, since the cast back from void
    // cannot check it.
    return image != nullptr && ReadLoaderModuleFrame(static_cast<cLoaderFormat*>(loader), index, *image) ? 1 : 0;
}

void CloseLoaderModuleFile(void* loader) {
    CloseLoaderModule(static_cast<cLoaderFormat*>(loader));
}

nSound::cDataCache* LoadSoundWithLoaderModules(const cFilePath& path) {
    const int32_t mixingRate = nSound::GetMixerSamplingRate();
    const char* narrow = path.GetNarrowText();
    for (const tCreateLoaderFormat create : GetLoaderCreators()) {
        cLoaderFormat* loader = CreateLoader(create);
        if (loader == nullptr)
            continue;
        if (loader->functions->Open(loader, narrow) == 0) {
            DestroyLoader(loader);
            continue;
        }
        cLoaderAudioSequence sequence{};
        // The last three arguments tell the module the format wanted, but what it writes into
        // `sequence` is what counts: it may answer with mono at 22050 Hz, and the store is then
        // made in that format.
        if (loader->functions->GetAudioSequence(loader, &sequence, 2, 16, mixingRate) == 0 ||
            !PlausibleAudio(sequence)) {
            CloseLoaderModule(loader);
            continue;
        }
        auto* store = new (std::nothrow) nSound::cDataCache(path, nSound::kChannelLayoutStereo, sequence.channels,
                                                            sequence.bitsPerSample, sequence.sampleRate);
        if (store == nullptr) {
            CloseLoaderModule(loader);
            continue;
        }
        // Joins the function table and the store into the object the module writes samples to.
        cAudioBlockI block{{&kAudioBlockFunctions}, store};
        const bool read = loader->functions->ReadAudio(loader, &block.base) != 0;
        // The samples are in the store by now, so the loader is closed before the result is judged
        // and each path below has only the store to release.
        CloseLoaderModule(loader);
        // A read that succeeds but delivers no samples counts as no sound, and the next loader is
        // tried.
        if (!read || store->GetSampleCount() <= 0) {
            store->Release();
            continue;
        }
        // Sound already in the mixer format is returned as it is, with the caller taking over the
        // reference. Mono 16-bit at 22050 Hz fails the first test and goes through ConvertTo
        // instead.
        if (sequence.channels == 2 && sequence.bitsPerSample == 16 && sequence.sampleRate == mixingRate) {
            store->BuildPeaks();
            return store;
        }
        nSound::cDataCache* converted = store->ConvertTo(nSound::kChannelLayoutStereo, 2, 16, mixingRate);
        // The raw store is done with whether or not the conversion worked; if it failed, the loop
        // goes on to the next loader.
        store->Release();
        if (converted != nullptr)
            return converted;
    }
    return nullptr;
}

cWString ModuleText(const char* text) {
    return MultiByteToWString(text != nullptr ? text : "", 1);
}

void GetLoaderModuleDescriptions(cWStringList& names) {
    for (const tCreateLoaderFormat create : GetLoaderCreators()) {
        cLoaderFormat* loader = CreateLoader(create);
        if (loader == nullptr)
            continue;
        // The text is converted before the object is destroyed, as it may belong to the object.
        names.Append(ModuleText(loader->functions->GetDescription(loader)));
        DestroyLoader(loader);
    }
}

void GetSaverModuleDescriptions(cWStringList& names) {
    for (size_t i = 0; i < GetSaverCreators().size(); ++i) {
        cSaverFormat* saver = CreateSaverModule(int32_t(i));
        // A format that gives no usable object is left out, so a position in `names` need not
        // equal the format number.
        if (saver == nullptr)
            continue;
        names.Append(ModuleText(saver->functions->GetDescription(saver)));
        DestroySaverModule(saver);
    }
}

// Forgets the results so that the next Ensure call scans again. Libraries already loaded are not
// unloaded, and stored option indexes are lost.
void ResetExternalModuleScans() {
    gLoaderState = 0;
    gSaverState = 0;
    gLoaderCreators.clear();
    gSaverCreators.clear();
    gExternalSaverOptions.clear();
}
