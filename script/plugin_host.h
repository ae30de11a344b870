#pragma once
// The host of PI_ plug-ins: shared libraries of the plug-in folders that export PI_Open, PI_Close and further PI_
// operations and call back into the program through `PluginHostCallback`. Each loaded plug-in has one
// `cPluginRecord` (foundation/plugin_record.h), kept at the same address until it is unloaded.
//
// Only libraries that lie in the plug-in folders (the installation's plug-in folder and the configuration set's
// "plugins" folder) or that are named relative to the installation folder, its "data" folder or a plug-in folder are
// ever loaded: an absolute path elsewhere, or a name holding a ".." component, is refused. A library without PI_Open
// or PI_Close, or whose PI_Open declines, is refused with a notice (information bar and standard error) and nothing
// else of it is called.
//
// Everything here runs on the user-interface thread.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/plugin_record.h"
#include "foundation/wide_string.h"

class cWStringList;

// Loads every library of the plug-in folders (sub-folders give menu folders "/sub/..."), then "Tolvex.so" and
// "Tolvex64.so" by name. Holding Escape stops the scan. Returns 1.
int32_t ScanPlugins();
// Loads and opens the plug-in (see above for the places searched): 1 when it is, or already was, loaded.
int32_t LoadPlugin(const char* path, const cWString& menuFolder);
// Maps the library and fills a new record (PI_Open and PI_Close bound, nothing called); null when the file is
// missing, cannot be loaded, lacks PI_Open or PI_Close, or quitting was requested. Takes the path as it stands.
cPluginRecord* LoadPluginFile(const char* path, const cWString& menuFolder);
// The loaded plug-in whose path equals the text (case ignored), else the first whose file name, with or without its
// extension, does; null when none.
cPluginRecord* FindPluginByPath(const char* text);
// The library path of the first loaded plug-in whose name (record offset 144) equals the name, case ignored.
cFilePath FindPluginPathByName(const cWString& name);
// Brings the record's view of the program up to date (run before every call into the plug-in).
void RefreshPluginRecord(cPluginRecord* record);
// Clears the exports, unloads the library and frees the record (nothing of the plug-in is called).
void UnloadPlugin(cPluginRecord* record);
// Closes (PI_Close) and unloads every loaded plug-in, first loaded first.
void UnloadAllPlugins();
// The names and the menu paths ("sub/name") of the loaded plug-ins that do not keep themselves out of menus.
void ListPluginNames(cWStringList& names);
void ListPluginMenuPaths(cWStringList& paths);
// Sets every plug-in's area to the whole current clip.
void ResetPluginAreas();
// Message 300 (64 zero bytes) to every plug-in: the current clip was made current or rebuilt.
void BroadcastClipChanged();
// Message 320 to every plug-in, its first slot the set's name: a keyboard-shortcut set was loaded.
void BroadcastKeyboardSet(const cWString& name);

// The loaded plug-ins in the order of loading.
int32_t CountLoadedPlugins();
cPluginRecord* GetLoadedPlugin(int32_t index);
// True when the record belongs to a loaded plug-in, or one whose PI_Open runs (plug-ins hand records back through
// windows and messages, and may call the host from PI_Open).
bool IsLoadedPlugin(const cPluginRecord* record);

// The host callback of every record (the message protocol).
int64_t PluginHostCallback(cPluginRecord* record, int32_t message, void* block, int64_t spare);

// --- calls into a plug-in ---
// Every call goes the same way: bind the export when needed (exports used later are looked up once, under their
// three spellings), refresh the record, raise the call depth, call, lower the call depth.

// The export's address, bound on first use; null when the library has none.
void* BindPluginExport(cPluginRecord* record, ePluginExport which);

// The record refreshed and the call depth raised for the life of the object: wraps any call into plug-in code (a
// window's own event callback, a parallel job's callback is not one: it runs on the worker pool).
class cPluginCall {
public:
    explicit cPluginCall(cPluginRecord* record);
    ~cPluginCall();
    cPluginCall(const cPluginCall&) = delete;
    cPluginCall& operator=(const cPluginCall&) = delete;

private:
    cPluginRecord* mRecord;
};

// The calls of the exports; present (when given) tells whether the export exists. A missing export is not called and
// gives 0.
int32_t CallPluginOpen(cPluginRecord* record);
void CallPluginClose(cPluginRecord* record);
bool CallPluginAbout(cPluginRecord* record);
int32_t CallPluginParameters(cPluginRecord* record, const char* text, bool* present = nullptr);
int32_t CallPluginMsg(cPluginRecord* record, int32_t message, void* window, void* block, bool* present = nullptr);
int32_t CallPluginStart(cPluginRecord* record, double position, double step, bool* present = nullptr);
int32_t CallPluginWork(cPluginRecord* record, bool* present = nullptr);
bool CallPluginFinish(cPluginRecord* record);
int32_t CallPluginSequenceStart(cPluginRecord* record, int32_t frames, bool* present = nullptr);
bool CallPluginSequenceFinish(cPluginRecord* record);

// --- what the host reads from above the scripting layer ---
// The program's version text written into every record; by default the short version line. The application installs
// its full version text.
using tPluginVersionText = cWString (*)();
void SetPluginVersionTextHook(tPluginVersionText hook);
