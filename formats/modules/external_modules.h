#pragma once
// The external loader and saver modules: shared libraries in the folders "loader" and "saver" of the program's
// plug-in folder, found at run time, each adding movie formats through the C interface of module_interface.h. Each
// folder is scanned once per run, on first use; libraries that give creation functions stay loaded until the program
// ends. Loader modules serve the movie probe, the movie reader and the sound loader; each saver format becomes a
// saver of its own (cSaverExternal).
#include <cstdint>
#include <vector>

#include "formats/modules/module_interface.h"

class cFilePath;
class cRGBABlock;
struct cImageFileInfo;
class cWString;
class cWStringList;
namespace nSound {
class cDataCache;
}

// The first saver-format id of the modules: saver format n (in the order the scan collected them) has id 1015 + n.
constexpr int32_t kFirstExternalSaverId = 1015;

// Whether the folder is one of the two module folders of the program's plug-in folder: they hold no PI_ plug-ins, so
// the plug-in scan leaves them unopened.
bool IsExternalModuleFolder(const cFilePath& folder);

// Scan their folder on the first call, then answer from the scan: true when at least one library gave creation
// functions.
bool EnsureLoaderModules();
bool EnsureSaverModules();
// The creation functions, scanning first when needed.
const std::vector<tCreateLoaderFormat>& GetLoaderCreators();
const std::vector<tCreateSaverFormat>& GetSaverCreators();

// The option index of saver format id - 1015 (for this run only): -1 (get) or nothing (set) when the id is out of
// range.
int32_t GetSaverModuleOption(int32_t id);
void SetSaverModuleOption(int32_t id, int32_t index);

// A new object of the saver format (0-based), checked against the interface; null when the index is out of range,
// the function gives nothing or the object's table does not match (reported on standard output). Free it with
// DestroySaverModule.
cSaverFormat* CreateSaverModule(int32_t format);
void DestroySaverModule(cSaverFormat* saver);

// Asks every loader in turn for the file's frame sequence; the first that opens it and describes it fills the
// non-null outputs: 1. No loader knows it: 0. The movie probe reports such a file as kind 1014.
int32_t ProbeWithLoaderModules(const char* path, int32_t* width, int32_t* height, int32_t* frameCount,
                               int32_t* fieldOrder, double* frameRate, double* pixelAspect);
// The first loader object that opens the file, left open for reading; null when none does.
cLoaderFormat* OpenWithLoaderModule(const char* path);
// Reads a frame into the image (the module sees the image's width, height and pixels) under one program-wide lock.
bool ReadLoaderModuleFrame(cLoaderFormat* loader, int32_t index, cRGBABlock& image);
// Closes and frees an object of OpenWithLoaderModule.
void CloseLoaderModule(cLoaderFormat* loader);
// The same as callbacks of a movie reader: the file's numbers into the record (format code 1014); an open loader
// object (the frame rate is not needed: loaders tell their own); a frame into an image of the movie's size, non-zero
// when delivered; closing.
bool ProbeLoaderModuleFile(const cFilePath& path, cImageFileInfo& info);
void* OpenLoaderModuleFile(const cFilePath& path, double frameRate);
int32_t ReadLoaderModuleFileFrame(void* loader, int32_t index, cRGBABlock* image);
void CloseLoaderModuleFile(void* loader);
// The sound of the file through the first loader that reads it, in the mixer format (two 16-bit channels at the
// mixer rate), with one reference; null when no loader reads it.
nSound::cDataCache* LoadSoundWithLoaderModules(const cFilePath& path);

// The descriptions of the loaded modules, one per creation function, for the About window.
void GetLoaderModuleDescriptions(cWStringList& names);
void GetSaverModuleDescriptions(cWStringList& names);

// A narrow text a module gives (null reads empty), as the program's text.
cWString ModuleText(const char* text);
