#pragma once
#include <cstdint>

class cRGBABlock;

// Movies of the DPS video boards (DPS, Quattrus, Reality) are read and written only through a board library that the
// program finds at run time among its plug-ins: "corvana_dps_quattrus.so", "corvana_dps_reality.so" or
// "corvana_dps.so", tried in that order on the first DPS call. The first that loads and has all nine functions of
// the table is bound for the rest of the run; when none does, the binding is unavailable for the rest of the run and
// every wrapper answers 0 or null (or does nothing) without touching any library. The binding and the table are
// program-wide and used on the user-interface thread only.

enum class eDpsLibraryState { kUntried, kBound, kUnavailable };

// One function the program resolves from the library by name.
struct cDpsFunction {
    const char* name;
    void* address;
    bool required;
};

// What the plug-in host does for the binding (installed by the application; until then no library binds):
// runPlugin loads the plug-in of that file name from the plug-in folders when it is not loaded yet and calls its
// parameters entry with an empty text; findModule gives the loaded library of the plug-in with that file name, or
// null.
struct cDpsLibraryHost {
    void (*runPlugin)(const char* fileName) = nullptr;
    void* (*findModule)(const char* fileName) = nullptr;
};
void SetDpsLibraryHost(const cDpsLibraryHost& host);

// True when a board library is bound (trying the three names while untried).
bool EnsureDpsLibrary();
eDpsLibraryState GetDpsLibraryState();
// Runs the plug-in of the file name, finds its library and resolves every entry of the table in order into its
// address: true when every required name was found. A missing required name stops there (entries filled so far keep
// their addresses); the library stays loaded.
bool BindDpsLibrary(const char* fileName, cDpsFunction* table, int32_t count);

// The nine functions; each binds first, and answers 0 / null or does nothing while no library is bound.
int32_t DpsAvailable();
void* DpsFileCreate(const char* path, int32_t frameCount, int32_t width, int32_t height, double frameRate,
                    double pixelAspect, int32_t fieldMode, int32_t channels, int32_t sampleRate, int32_t bitsPerSample);
int32_t DpsSaveFrame(void* writer, cRGBABlock* image);
void DpsSaveClose(void* writer);
int32_t DpsIsMovieSequence(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* fieldOrder,
                           double* frameRate, double* pixelAspect);
void* DpsOpenMovie(const char* path);
int32_t DpsMovieGetFrame(void* reader, int32_t index, cRGBABlock* image);
void DpsCloseMovie(void* reader);
void DpsConfig(cRGBABlock* image, double frameRate);

// Registers the board's movies (format 1008, ".dps") as movies that frame sources read, available only while a
// library binds, and offers the DPS saver only when DpsAvailable answers non-zero.
void RegisterDpsMovieFormat();

namespace nDpsTesting {
// Back to untried with an empty table.
void Reset();
} // namespace nDpsTesting
