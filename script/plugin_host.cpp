/*
 * Loads plug-in libraries, keeps a record for each and calls their exports. ScanPlugins walks the
 * two plug-in folders and hands the libraries to LoadPlugin, which settles where a library may
 * come from, has LoadPluginFile open it and fill a record, and puts the record into gPlugins once
 * PI_Open answers non-zero. The CallPlugin functions find an export through BindPluginExport and
 * enter it through Invoke, which refreshes the record and counts the call depth. The find, list
 * and broadcast functions all work on gPlugins; unloading takes a record out of that list before
 * its library is closed.
 */
#include "script/plugin_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "config/product.h"
#include "document/custom_brush.h"
#include "document/multi_project.h"
#include "formats/modules/external_modules.h"
#include "foundation/disk_block_store.h"
#include "foundation/system_folders.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/messages.h"
#include "image/mask_block.h"
#include "platform/file_ops.h"
#include "script/plugin_objects.h"
#include "script/plugin_windows.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"
#include "tools/framework/tool_neighbours.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTextPluginWithoutEntryPoints = 27090;
constexpr uint32_t kTextPluginDeclined = 27001;

// The libraries of the plug-in folders end in this (case ignored); the two script libraries are loaded by name.
constexpr const char* kLibraryFileExtension = ".so";
// ScanPlugins passes these to LoadPlugin as relative names after both folders are done, and
// ignores the result, so it is no error when they are absent.
constexpr const char* kScriptLibraries[] = {"Tolvex.so", "Tolvex64.so"};

// The list owns its records and holds those whose PI_Open answered non-zero, in load order. That
// order gives the menu indexes and decides which plug-in is found when two share a name.
std::vector<cPluginRecord*> gPlugins;
// Records whose PI_Open runs: the plug-in may call the host from there.
std::vector<cPluginRecord*> gOpening;
// What records point at: the installation folder and the temporary folder as narrow text.
std::string gInstallFolderText;
std::string gTempFolderText;
tPluginVersionText gVersionText = nullptr;

// The names each export is looked for under, in order; the preview-animation exports have only the first two.
struct cExportNames {
    // A null entry ends the search early.
    const char* names[3];
};
// The rows are indexed by ePluginExport, so their order must follow the enumeration.
constexpr cExportNames kExportNames[kPluginExportCount] = {
    {{"_PI_Open", "PI_Open", "_PI_Open@4"}},
    {{"_PI_About", "PI_About", "_PI_About@4"}},
    {{"_PI_Parameters", "PI_Parameters", "_PI_Parameters@8"}},
    {{"_PI_Start", "PI_Start", "_PI_Start@20"}},
    {{"_PI_Work", "PI_Work", "_PI_Work@4"}},
    {{"_PI_Finish", "PI_Finish", "_PI_Finish@4"}},
    {{"_PI_Close", "PI_Close", "_PI_Close@4"}},
    {{"_PI_Msg", "PI_Msg", "_PI_Msg@16"}},
    {{"_PI_SequenceStart", "PI_SequenceStart", "_PI_SequenceStart@8"}},
    {{"_PI_SequenceFinish", "PI_SequenceFinish", "_PI_SequenceFinish@4"}},
    {{"_PI_MakePrevAnim", "PI_MakePrevAnim", nullptr}},
    {{"_PI_PlayPrevAnim", "PI_PlayPrevAnim", nullptr}},
    {{"_PI_RemovePrevAnim", "PI_RemovePrevAnim", nullptr}},
};

// The lookup-done flag of an export bound at first use; -1 for those bound at load.
int32_t LazySlot(ePluginExport which) {
    switch (which) {
    case kPluginExportAbout:
        return kPluginLazyAbout;
    case kPluginExportParameters:
        return kPluginLazyParameters;
    case kPluginExportStart:
        return kPluginLazyStart;
    case kPluginExportWork:
        return kPluginLazyWork;
    case kPluginExportFinish:
        return kPluginLazyFinish;
    case kPluginExportMsg:
        return kPluginLazyMsg;
    case kPluginExportSequenceStart:
        return kPluginLazySequenceStart;
    case kPluginExportSequenceFinish:
        return kPluginLazySequenceFinish;
    default:
        return -1;
    }
}

// Returns the first name that the library exports, or null when it has none of them.
void* LookUpExport(void* library, ePluginExport which) {
    for (const char* name : kExportNames[which].names) {
        if (name == nullptr)
            break;
        if (void* address = nPlatform::FindSharedLibrarySymbol(library, name))
            return address;
    }
    return nullptr;
}

// A text field written by the plug-in, read no further than its size (the plug-in may leave it unterminated).
std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Cuts a text that is too long and always terminates the field; null is written as an empty text.
// The "%s" keeps percent signs in a path from being read as a format.
void CopyField(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%s", text != nullptr ? text : "");
}

std::string Narrow(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// "/a/fx/warp.so" gives "warp.so"; a text without a slash is returned whole.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// The refusal of a library, on the information bar (which a run without a window writes to standard error); on
// standard error while there is none.
void NoticeRefusal(uint32_t textId, const char* path) {
    const cWString text = GetLocalizedText(textId) + MultiByteToWString(path, 1);
    if (const auto set = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText)
        set(text, cWString(), true);
    else
        std::fprintf(stderr, "%s\n", cNarrowText(text).Data());
}

void ShowStatus(const cWString& text) {
    // Without a main window the status is dropped, unlike a refusal, which then goes to standard
    // error.
    if (const auto set = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText)
        set(text, cWString(), false);
}

std::string FolderText(const cFilePath& folder) {
    // A folder that is not set gives an empty text, which LiesInside and Joined treat as no folder
    // at all.
    return folder.GetComponentCount() == 0 ? std::string() : std::string(folder.GetNarrowText());
}

// The two folders plug-ins are loaded from: the installation's plug-in folder and the set's "plugins" folder.
std::string PluginFolderText() {
    return FolderText(cConfigManager::Get()->GetPluginsFolder());
}

std::string SetPluginFolderText() {
    // Without a configuration set there is no set folder, and the result is empty.
    cConfigManager* manager = cConfigManager::Get();
    return manager->GetSetFolder().GetComponentCount() == 0 ? std::string()
                                                            : FolderText(manager->GetSetFolderFile(u"plugins"));
}

std::string CanonicalText(const std::string& path) {
    std::error_code error;
    // Resolving fails for a path that does not exist, and the empty text then makes LiesInside
    // answer false.
    const fs::path canonical = fs::canonical(fs::path(path), error);
    return error ? std::string() : canonical.string();
}

// Whether the existing entry, symbolic links resolved, lies inside the folder.
bool LiesInside(const std::string& path, const std::string& folder) {
    if (folder.empty())
        return false;
    const std::string entry = CanonicalText(path);
    const std::string base = CanonicalText(folder);
    // The character after the base must be a slash: with the folder "/a/plugins",
    // "/a/plugins/x.so" is inside and "/a/plugins2/x.so" is not. A base of "/" already ends in its
    // slash and so needs the separate test. The size test leaves out the folder itself.
    return !entry.empty() && !base.empty() && entry.size() > base.size() + 1 &&
           entry.compare(0, base.size(), base) == 0 && (entry[base.size()] == '/' || base == "/");
}

// A name to be looked for below the program's folders: not empty, not absolute and without a ".." component.
bool IsSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    // Both kinds of slash separate the parts, and just a whole part counts: "fx\../x.so" is
    // refused, while "..x.so" passes.
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::string Joined(const std::string& folder, const std::string& name) {
    // An empty folder must not turn "x.so" into "/x.so" at the root of the file system, so the
    // result is empty and the caller skips that place.
    if (folder.empty())
        return std::string();
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void RemoveFromList(cPluginRecord* record) {
    gPlugins.erase(std::remove(gPlugins.begin(), gPlugins.end(), record), gPlugins.end());
}

// Does not call PI_Close and does not touch gPlugins: the caller takes the record off the list
// first, as the pointer is dead afterwards.
void FreeRecord(cPluginRecord* record) {
    // Its windows and its canvas tool go first: nothing may reach the plug-in after it is unloaded.
    ForgetPluginWindows(record);
    ForgetPluginObjects(record);
    // The addresses lie in the library's code, which may be gone once the library is closed.
    std::fill(std::begin(record->exports), std::end(record->exports), nullptr);
    if (record->library != nullptr)
        nPlatform::CloseSharedLibrary(record->library);
    record->library = nullptr;
    delete record;
}

// Counts the libraries of a folder and its sub-folders.
int32_t CountLibraries(const cFilePath& folder) {
    cWStringList names;
    if (folder.GetComponentCount() == 0 || !folder.ListNames(names))
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cFilePath entry = cFilePath::Combine(folder, names[i]);
        if (entry.IsDirectory()) {
            // Module folders are left out here as in ScanFolder, so that the total fits what the
            // scan will visit.
            if (!IsExternalModuleFolder(entry))
                count += CountLibraries(entry);
        }
        else if (EndsWithNoCase(Narrow(names[i]), kLibraryFileExtension))
            ++count;
    }
    return count;
}

// Walks a folder in listing order, loading its libraries; false when the user stopped the scan.
bool ScanFolder(const cFilePath& folder, const cWString& menuFolder, int32_t& done, int32_t total) {
    cWStringList names;
    if (folder.GetComponentCount() == 0 || !folder.ListNames(names))
        return true;
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (!cFilePath::IsSafeComponent(names[i]))
            continue;
        const cFilePath entry = cFilePath::Combine(folder, names[i]);
        if (entry.IsDirectory()) {
            // The loader and saver modules have a scan of their own.
            if (IsExternalModuleFolder(entry))
                continue;
            // The menu folder grows with each level: from an empty text, a library in "fx/blur"
            // gets "/fx/blur". The leading slash is removed when the menu path is built.
            if (!ScanFolder(entry, menuFolder + u"/" + names[i], done, total))
                return false;
            continue;
        }
        if (!EndsWithNoCase(Narrow(names[i]), kLibraryFileExtension))
            continue;
        // With 3 of 8 libraries done this gives 37. The product is taken in 64 bits so that it
        // cannot overflow, and an empty total gives 0.
        const int32_t percent = total > 0 ? int32_t(int64_t(done) * 100 / total) : 0;
        ShowStatus(cWString::Format(u"Plugins %02d%%: ", percent) + names[i]);
        // The user can stop between two libraries; false then passes up through the nested calls
        // and ends the whole scan.
        if (IsUserBreak())
            return false;
        // A library that is refused still counts as done, since the percentage measures files
        // visited and not plug-ins loaded.
        LoadPlugin(entry.GetNarrowText(), menuFolder);
        ++done;
    }
    return true;
}

// Calls the export with the record as its first argument. The call object brings the record up to
// date before the plug-in reads it and lowers the depth again after the result is taken. The
// function type must match the export's real signature, as the cast checks nothing.
template <class tFunction, class... tArgs> auto Invoke(cPluginRecord* record, void* address, tArgs... args) {
    cPluginCall call(record);
    return reinterpret_cast<tFunction>(address)(record, args...);
}

using tRecordOnly = void (*)(cPluginRecord*);
using tRecordResult = int32_t (*)(cPluginRecord*);

} // namespace

void SetPluginVersionTextHook(tPluginVersionText hook) {
    // The hook is read when a record is filled, so plug-ins loaded earlier keep the version text
    // they got; null goes back to the program's short version.
    gVersionText = hook;
}

// The depth goes up after the refresh, so a plug-in sees at least 1 during its own call, and more
// when the host enters it again from within that call.
cPluginCall::cPluginCall(cPluginRecord* record) : mRecord(record) {
    RefreshPluginRecord(record);
    ++record->callDepth;
}

cPluginCall::~cPluginCall() {
    // This writes to the record, so the record must outlive the call.
    --mRecord->callDepth;
}

void* BindPluginExport(cPluginRecord* record, ePluginExport which) {
    if (record == nullptr || which < 0 || which >= kPluginExportCount)
        return nullptr;
    // Exports bound at first use are looked up once. The flag is set even when nothing is found,
    // so a missing export stays null without another search.
    const int32_t lazy = LazySlot(which);
    if (lazy >= 0 && record->lookupDone[lazy] == 0) {
        record->lookupDone[lazy] = 1;
        record->exports[which] = LookUpExport(record->library, which);
    }
    return record->exports[which];
}

int32_t CallPluginOpen(cPluginRecord* record) {
    void* address = BindPluginExport(record, kPluginExportOpen);
    // A missing export and a plug-in that declines both give 0, which LoadPlugin takes as a
    // refusal.
    return address != nullptr ? Invoke<tRecordResult>(record, address) : 0;
}

void CallPluginClose(cPluginRecord* record) {
    if (void* address = BindPluginExport(record, kPluginExportClose))
        Invoke<tRecordOnly>(record, address);
}

bool CallPluginAbout(cPluginRecord* record) {
    void* address = BindPluginExport(record, kPluginExportAbout);
    if (address != nullptr)
        Invoke<tRecordOnly>(record, address);
    // The result tells whether the export exists; the export itself returns nothing.
    return address != nullptr;
}

int32_t CallPluginParameters(cPluginRecord* record, const char* text, bool* present) {
    void* address = BindPluginExport(record, kPluginExportParameters);
    // The flag lets a caller tell a missing export from one that returned 0. It is set before the
    // call, and null is allowed when the caller does not care.
    if (present != nullptr)
        *present = address != nullptr;
    return address != nullptr ? Invoke<int32_t (*)(cPluginRecord*, const char*)>(record, address, text) : 0;
}

int32_t CallPluginMsg(cPluginRecord* record, int32_t message, void* window, void* block, bool* present) {
    void* address = BindPluginExport(record, kPluginExportMsg);
    if (present != nullptr)
        *present = address != nullptr;
    // The meaning of the window and the block depends on the message; both are passed on
    // unchanged.
    return address != nullptr
               ? Invoke<int32_t (*)(cPluginRecord*, int32_t, void*, void*)>(record, address, message, window, block)
               : 0;
}

int32_t CallPluginStart(cPluginRecord* record, double position, double step, bool* present) {
    void* address = BindPluginExport(record, kPluginExportStart);
    if (present != nullptr)
        *present = address != nullptr;
    return address != nullptr ? Invoke<int32_t (*)(cPluginRecord*, double, double)>(record, address, position, step)
                              : 0;
}

int32_t CallPluginWork(cPluginRecord* record, bool* present) {
    void* address = BindPluginExport(record, kPluginExportWork);
    if (present != nullptr)
        *present = address != nullptr;
    return address != nullptr ? Invoke<tRecordResult>(record, address) : 0;
}

bool CallPluginFinish(cPluginRecord* record) {
    void* address = BindPluginExport(record, kPluginExportFinish);
    if (address != nullptr)
        Invoke<tRecordOnly>(record, address);
    return address != nullptr;
}

int32_t CallPluginSequenceStart(cPluginRecord* record, int32_t frames, bool* present) {
    void* address = BindPluginExport(record, kPluginExportSequenceStart);
    if (present != nullptr)
        *present = address != nullptr;
    return address != nullptr ? Invoke<int32_t (*)(cPluginRecord*, int32_t)>(record, address, frames) : 0;
}

bool CallPluginSequenceFinish(cPluginRecord* record) {
    void* address = BindPluginExport(record, kPluginExportSequenceFinish);
    if (address != nullptr)
        Invoke<tRecordOnly>(record, address);
    return address != nullptr;
}

int32_t ScanPlugins() {
    nBase::nUserInteraction::cWaitCursor wait;
    cConfigManager* manager = cConfigManager::Get();
    const cFilePath plugins = manager->GetPluginsFolder();
    const cFilePath setPlugins =
        manager->GetSetFolder().GetComponentCount() == 0 ? cFilePath() : manager->GetSetFolderFile(u"plugins");
    // Both folders are counted before the first load, so that one percentage runs across the two
    // scans.
    const int32_t total = CountLibraries(plugins) + CountLibraries(setPlugins);
    int32_t done = 0;
    // The installation's folder goes first. When the user stops either scan, what follows is
    // skipped, including the script libraries; the result is 1 in that case too.
    if (ScanFolder(plugins, cWString(), done, total) && ScanFolder(setPlugins, cWString(), done, total)) {
        for (const char* name : kScriptLibraries)
            LoadPlugin(name, cWString());
    }
    return 1;
}

int32_t LoadPlugin(const char* path, const cWString& menuFolder) {
    if (path == nullptr || path[0] == 0)
        return 0;
    // A plug-in that is already loaded counts as success and is not opened again. The search also
    // matches bare file names, so "warp" finds a loaded "warp.so" in any folder.
    if (FindPluginByPath(path) != nullptr)
        return 1;
    const std::string text(path);
    const std::string plugins = PluginFolderText();
    const std::string setPlugins = SetPluginFolderText();
    cPluginRecord* record = nullptr;
    if (text[0] == '/') {
        // A full path is taken only inside a plug-in folder.
        if (LiesInside(text, plugins) || LiesInside(text, setPlugins))
            record = LoadPluginFile(path, menuFolder);
    } else if (IsSafeRelativeName(text)) {
        const std::string install = FolderText(cConfigManager::Get()->GetInstallFolder());
        // The places are tried in this order, and the first that yields a record wins: the
        // installation folder, its "data" folder, the installation's plug-in folder and the set's.
        // For "fx/warp.so" the third place is the file "fx/warp.so" below the plug-in folder.
        const std::string places[] = {Joined(install, text), Joined(Joined(install, "data"), text),
                                      Joined(plugins, text), Joined(setPlugins, text)};
        for (const std::string& place : places) {
            if (!place.empty() && (record = LoadPluginFile(place.c_str(), menuFolder)) != nullptr)
                break;
        }
    }
    if (record == nullptr)
        return 0;
    // The record joins gPlugins only after PI_Open succeeds, yet the plug-in may call the host
    // meanwhile; this list lets IsLoadedPlugin accept it until then.
    gOpening.push_back(record);
    const int32_t opened = CallPluginOpen(record);
    gOpening.erase(std::remove(gOpening.begin(), gOpening.end(), record), gOpening.end());
    if (opened == 0) {
        // The notice reads the path from the record, so it must come before the record is freed.
        NoticeRefusal(kTextPluginDeclined, record->libraryPath);
        UnloadPlugin(record);
        return 0;
    }
    gPlugins.push_back(record);
    return 1;
}

// Opens one library and fills its record without calling into the plug-in's exports. The path must
// be absolute, and whether its folder is allowed is for the caller to decide. The caller owns the
// record returned; null means the library was not taken.
cPluginRecord* LoadPluginFile(const char* path, const cWString& menuFolder) {
    if (IsQuitRequested() != 0 || path == nullptr || path[0] != '/')
        return nullptr;
    const std::string folderText = Narrow(menuFolder);
    // The record keeps both texts whole or the library is not taken.
    if (std::strlen(path) >= sizeof(cPluginRecord::libraryPath) ||
        folderText.size() >= sizeof(cPluginRecord::menuFolder))
        return nullptr;
    std::error_code error;
    // Folders and devices are turned away before the loader sees them; an error while asking
    // counts as no file.
    if (!fs::is_regular_file(fs::path(path), error))
        return nullptr;
    void* library = nPlatform::OpenSharedLibrary(path);
    if (library == nullptr)
        return nullptr;
    cPluginRecord* record = new (std::nothrow) cPluginRecord();
    if (record == nullptr) {
        // No record owns the library yet, so it is closed by hand; from the next assignment on,
        // FreeRecord closes it.
        nPlatform::CloseSharedLibrary(library);
        return nullptr;
    }
    record->library = library;
    record->loadMark = 2;
    record->exports[kPluginExportOpen] = LookUpExport(library, kPluginExportOpen);
    record->exports[kPluginExportClose] = LookUpExport(library, kPluginExportClose);
    if (record->exports[kPluginExportOpen] == nullptr || record->exports[kPluginExportClose] == nullptr) {
        NoticeRefusal(kTextPluginWithoutEntryPoints, path);
        FreeRecord(record);
        return nullptr;
    }
    record->exports[kPluginExportPlayPrevAnim] = LookUpExport(library, kPluginExportPlayPrevAnim);
    // The other two preview-animation exports are looked up only when the library can play one;
    // otherwise they stay null.
    if (record->exports[kPluginExportPlayPrevAnim] != nullptr) {
        record->exports[kPluginExportMakePrevAnim] = LookUpExport(library, kPluginExportMakePrevAnim);
        record->exports[kPluginExportRemovePrevAnim] = LookUpExport(library, kPluginExportRemovePrevAnim);
    }

    record->hostCallback = PluginHostCallback;
    record->hostMajorVersion = kPluginHostMajorVersion;
    record->hostMinorVersion = kPluginHostMinorVersion;
    const cWString version = gVersionText != nullptr ? gVersionText() : GetProgramVersionShort();
    CopyField(record->programVersion, sizeof(record->programVersion), cNarrowText(version).Data());
    CopyField(record->name, sizeof(record->name), FileNameOf(path).c_str());
    CopyField(record->libraryPath, sizeof(record->libraryPath), path);
    CopyField(record->menuFolder, sizeof(record->menuFolder), folderText.c_str());
    record->mainWindow = GetMainDisplay();
    record->interfaceVersion = kPluginInterfaceVersion;
    const cMultiProject* clip = GetCurrentProject();
    const int32_t width = clip != nullptr ? clip->mWidth : 0;
    const int32_t height = clip != nullptr ? clip->mHeight : 0;
    record->areaX1 = 0;
    record->areaY1 = 0;
    // The area's corners are inclusive: a clip of 400 x 200 gives 0, 0, 399, 199.
    record->areaX2 = width - 1;
    record->areaY2 = height - 1;
    record->clipWidth = width;
    record->clipHeight = height;
    return record;
}

// Goes through the list twice, ignoring case: an exact library path beats a file name, even one
// loaded earlier. Records whose PI_Open still runs are not found.
cPluginRecord* FindPluginByPath(const char* text) {
    if (text == nullptr)
        return nullptr;
    for (cPluginRecord* record : gPlugins) {
        if (strcasecmp(FieldText(record->libraryPath, sizeof(record->libraryPath)).c_str(), text) == 0)
            return record;
    }
    for (cPluginRecord* record : gPlugins) {
        const std::string name = FileNameOf(FieldText(record->libraryPath, sizeof(record->libraryPath)));
        // The extension starts at the last dot, so "a.b.so" answers to "a.b.so" and "a.b" but not
        // to "a".
        const size_t dot = name.find_last_of('.');
        if (strcasecmp(name.c_str(), text) == 0 ||
            (dot != std::string::npos && strcasecmp(name.substr(0, dot).c_str(), text) == 0))
            return record;
    }
    return nullptr;
}

// Compares with the record's name field, ignoring case, and returns the library path of the first
// match, or an empty path.
cFilePath FindPluginPathByName(const cWString& name) {
    for (cPluginRecord* record : gPlugins) {
        const cWString own = MultiByteToWString(FieldText(record->name, sizeof(record->name)).c_str(), 1);
        if (own.CompareNoCase(name) == 0)
            return cFilePath(
                MultiByteToWString(FieldText(record->libraryPath, sizeof(record->libraryPath)).c_str(), 1));
    }
    return cFilePath();
}

// Brings the fields that depend on the program's state up to date. It runs before each call into a
// plug-in, because the clip, its images and the brush can change between two calls.
void RefreshPluginRecord(cPluginRecord* record) {
    if (record == nullptr)
        return;
    gInstallFolderText = FolderText(cConfigManager::Get()->GetInstallFolder());
    record->installFolder = gInstallFolderText.c_str();
    cWString temp = GetPreferredTempFolder();
    // The preferred folder may be unset, and the system's temporary folder then takes its place.
    if (temp.IsEmpty())
        temp = GetTempFolder();
    gTempFolderText = Narrow(temp);
    record->tempFolder = gTempFolderText.c_str();

    const cMultiProject* clip = GetCurrentProject();
    const int32_t width = clip != nullptr ? clip->mWidth : 0;
    const int32_t height = clip != nullptr ? clip->mHeight : 0;
    record->clipWidth = width;
    record->clipHeight = height;
    const cDisplayRecord* display = GetMainDisplay();
    record->surfaceWidth = display != nullptr ? display->width : 0;
    record->surfaceHeight = display != nullptr ? display->height : 0;

    // Without a clip the upper bound would be -1, below the lower one, which std::clamp does not
    // allow. With a 400 wide clip, a right edge of 500 becomes 399.
    if (width > 0 && height > 0) {
        record->areaX1 = std::clamp(record->areaX1, 0, width - 1);
        record->areaX2 = std::clamp(record->areaX2, 0, width - 1);
        record->areaY1 = std::clamp(record->areaY1, 0, height - 1);
        record->areaY2 = std::clamp(record->areaY2, 0, height - 1);
    }
    // The corners may have been set in any order, so 300 to 20 becomes 20 to 300.
    if (record->areaX2 < record->areaX1)
        std::swap(record->areaX1, record->areaX2);
    if (record->areaY2 < record->areaY1)
        std::swap(record->areaY1, record->areaY2);

    record->refreshed = 1;
    // Both image pointers belong to the document and are null without a clip.
    record->currentImage = clip != nullptr ? GetCurrentImage() : nullptr;
    record->workImage = clip != nullptr ? GetSavedCurrentImage() : nullptr;
    int32_t brushWidth = 0;
    int32_t brushHeight = 0;
    // The sizes are set back to 0 because a failed query may have written to them.
    if (!GetCustomBrushSize(brushWidth, brushHeight)) {
        brushWidth = 0;
        brushHeight = 0;
    }
    record->brushWidth = brushWidth;
    record->brushHeight = brushHeight;
    // The paper is handed over only at the clip's size, which is what the plug-in reads it as.
    const cMask8Block* paper = nToolNeighbours::Hooks().GetPaperMask();
    record->paperMask = paper != nullptr && clip != nullptr && paper->mWidth == width && paper->mHeight == height
                            ? paper->mSamples
                            : nullptr;
}

void UnloadPlugin(cPluginRecord* record) {
    if (record == nullptr)
        return;
    // The record leaves the list before it is freed, so no search can return a dead pointer.
    // PI_Close is not called here; UnloadAllPlugins does that itself.
    RemoveFromList(record);
    FreeRecord(record);
}

void UnloadAllPlugins() {
    while (!gPlugins.empty()) {
        // The front is read anew each time, since PI_Close runs plug-in code that may change the
        // list. The record stays listed during that call and so still counts as loaded.
        cPluginRecord* record = gPlugins.front();
        CallPluginClose(record);
        RemoveFromList(record);
        FreeRecord(record);
    }
}

// Applies the same filter and order as ListPluginMenuPaths, so that one index means the same
// plug-in in both lists; RunPluginMenuPlugin relies on this.
void ListPluginNames(cWStringList& names) {
    for (cPluginRecord* record : gPlugins) {
        if ((record->pluginFlags[0] & 1) == 0)
            names.Append(MultiByteToWString(FieldText(record->name, sizeof(record->name)).c_str(), 1));
    }
}

void ListPluginMenuPaths(cWStringList& paths) {
    for (cPluginRecord* record : gPlugins) {
        if ((record->pluginFlags[0] & 1) != 0)
            continue;
        std::string path = FieldText(record->menuFolder, sizeof(record->menuFolder)) + "/" +
                           FieldText(record->name, sizeof(record->name));
        // The menu folder "/fx" and the name "warp.so" give "/fx/warp.so", stored as "fx/warp.so";
        // a top-level plug-in becomes "/warp.so" and then "warp.so".
        if (path[0] == '/')
            path.erase(0, 1);
        paths.Append(MultiByteToWString(path.c_str(), 1));
    }
}

// Sets the area of each loaded plug-in to the whole current clip, discarding any area chosen
// before.
void ResetPluginAreas() {
    const cMultiProject* clip = GetCurrentProject();
    const int32_t width = clip != nullptr ? clip->mWidth : 0;
    const int32_t height = clip != nullptr ? clip->mHeight : 0;
    for (cPluginRecord* record : gPlugins) {
        record->areaX1 = 0;
        record->areaY1 = 0;
        record->areaX2 = width - 1;
        record->areaY2 = height - 1;
    }
}

namespace {

// Sends the message to every plug-in loaded when the broadcast began that is still loaded when its turn comes (a
// plug-in may load another one, or the program may unload, while it handles the message).
void Broadcast(int32_t message, uint64_t (&block)[8]) {
    const std::vector<cPluginRecord*> snapshot = gPlugins;
    for (cPluginRecord* record : snapshot) {
        // A pointer from the snapshot may already be freed, so it is looked up before it is used.
        if (IsLoadedPlugin(record))
            CallPluginMsg(record, message, nullptr, block);
    }
}

} // namespace

void BroadcastClipChanged() {
    // The message carries no data, but the plug-in still gets a block of eight zero words.
    uint64_t block[8] = {};
    Broadcast(300, block);
}

void BroadcastKeyboardSet(const cWString& name) {
    // The narrow text lives until the broadcast ends, so the address in the block is good only
    // while a plug-in handles the message.
    const cNarrowText text(name);
    uint64_t block[8] = {};
    block[0] = uint64_t(reinterpret_cast<uintptr_t>(text.Data()));
    Broadcast(320, block);
}

int32_t CountLoadedPlugins() {
    return int32_t(gPlugins.size());
}

cPluginRecord* GetLoadedPlugin(int32_t index) {
    // Gives null for an index out of range. Unloading a plug-in moves the later ones down, so an
    // index must not be kept across it.
    return index >= 0 && size_t(index) < gPlugins.size() ? gPlugins[size_t(index)] : nullptr;
}

bool IsLoadedPlugin(const cPluginRecord* record) {
    // Only addresses are compared and the record is never read, so a pointer to a freed record may
    // be passed in. A record whose PI_Open runs counts as loaded here, though CountLoadedPlugins
    // leaves it out.
    return record != nullptr && (std::find(gPlugins.begin(), gPlugins.end(), record) != gPlugins.end() ||
                                 std::find(gOpening.begin(), gOpening.end(), record) != gOpening.end());
}
