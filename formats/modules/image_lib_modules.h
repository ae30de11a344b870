#pragma once
// The built-in image-library modules: codecs packaged as self-describing records (a name, identifiers, an extension,
// the name that save-mode texts use and a table of operations) and the host that drives them. The table holds the
// TIFF module (format code 15) and the SGI module (16) and three empty slots. To the rest of the program a file any
// module recognises is image format 15; saving chooses format 15 (TIFF) or 16 (SGI).
//
// Modules are initialised lazily, once per run, at their first use (even when that initialisation fails). The host
// takes no lock: identification runs under the image-file cache's lock, loading and saving on the caller's thread.
#include <cstdint>
#include <string>

class cRGBABlock;
class cWString;
struct cRGBAPixel;

// What Identify reports, cleared by the host first.
struct cImageLibImageInfo {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t imageCount;
    char formatName[32];
};

// One module's instance, allocated by the host from the C heap. The host sets the fields below; the settings belong
// to the module (set by its InitInstance).
struct cImageLibInstance {
    uint64_t zero;
    char hostTag[8]; // "Corvana" and its NUL
    void* settings;
    int32_t settingsSize;
    int32_t two;
    int64_t one;
    int32_t three;
};

// The record of one module.
struct cImageLibModule {
    char name[256];
    char firstId[16];
    char secondId[16];
    char extension[64]; // with its dot
    char modeName[16];
    int32_t wantsThumbnail;
    // Operations in slot order. The first and the thumbnail reader are kept in place; the host calls neither.
    int32_t (*Reserved)();
    int32_t (*InitInstance)(cImageLibInstance* instance);
    void (*FreeInstance)(cImageLibInstance* instance);
    // 0 when the module reads the file.
    int32_t (*Identify)(cImageLibInstance* instance, const char* path, cImageLibImageInfo* info);
    int32_t (*ReadThumbnail)(cImageLibInstance* instance, const char* path, cRGBABlock* image);
    void (*OptionsDialog)(cImageLibInstance* instance);
    int32_t (*Load)(cImageLibInstance* instance, const char* path, cRGBABlock* image);
    int32_t (*Save)(cImageLibInstance* instance, const char* path, const cRGBABlock* image,
                    const cRGBABlock* thumbnail);
};

// The module format codes.
constexpr int32_t kImageLibCodeTIFF = 15;
constexpr int32_t kImageLibCodeSGI = 16;

// The records of the two built-in modules, owned by their codecs.
const cImageLibModule* GetTiffImageLibModule();
const cImageLibModule* GetSgiImageLibModule();

// Creates the instances once per run, adding one to count per instance; later calls change nothing.
void InitImageLibModules(int32_t& count);
// The code of the first module (in table order, TIFF first) whose Identify accepts the file, with its info; -1 when
// none does. code may be null.
int32_t IdentifyWithImageLibModules(const char* path, cImageLibImageInfo* info, int32_t* code);
// 0 when a module that recognises the file loaded it into the image; -1 when none recognises it or its Load failed.
int32_t LoadWithImageLibModules(const char* path, cRGBABlock& image);
// Saves through the module of the code, with the busy cursor; the path takes the module's extension when its own
// differs (ignoring case), with a thumbnail of at most 64 pixels when the module wants one. The module's result, or
// -2 when no module has the code (nothing else happens then).
int32_t SaveWithImageLibModule(int32_t code, const cRGBABlock& image, std::string& path);
// 1 after the module's options dialog ran, 0 when no module has the code.
int32_t OpenImageLibModuleOptions(int32_t code);
// The code of the first module whose mode name begins the text (ignoring case), else -1; code may be null.
int32_t FindImageLibModuleByName(const char* text, int32_t* code);
// The module's extension (with its dot), or null when no module has the code or its extension is empty.
const char* GetImageLibModuleExtension(int32_t code);
// The thumbnail size of a width x height image: at most 64 on the longer side, the other in proportion.
void GetImageLibThumbnailSize(int32_t width, int32_t height, int32_t* thumbnailWidth, int32_t* thumbnailHeight);
// Nearest-sample scaling of width x height pixels into targetWidth x targetHeight pixels (rows without gaps).
void ScaleImageNearest(const cRGBAPixel* source, int32_t width, int32_t height, cRGBAPixel* target, int32_t targetWidth,
                       int32_t targetHeight);

// Registers the modules with format recognition (format 15, after the other readers), as the writers of save formats
// 15 (TIFF) and 16 (SGI), and as the save-mode texts' lookup of module names.
void RegisterImageLibModuleFormats();

// What the host asks of the program's windows: the cursor shape (set, returning the one before) and closing a
// progress requester a module left open. Installed by the program; without them nothing is shown.
struct cImageLibHostHooks {
    int32_t (*setCursorShape)(int32_t shape) = nullptr;
    void (*closeProgress)() = nullptr;
};
void SetImageLibHostHooks(const cImageLibHostHooks& hooks);

// A module's options window: a title, a label and a value field whose choices set one number of the module's
// settings (choice i sets i). The program's windows install the hook; without it nothing is shown.
struct cImageLibOptionsWindow {
    uint32_t titleText = 0;
    uint32_t labelText = 0;
    const cWString* choices = nullptr;
    int32_t choiceCount = 0;
    int32_t* value = nullptr;
};
using tImageLibOptionsWindowHook = void (*)(const cImageLibOptionsWindow& window);
void SetImageLibOptionsWindowHook(tImageLibOptionsWindowHook hook);
void ShowImageLibOptionsWindow(const cImageLibOptionsWindow& window);
