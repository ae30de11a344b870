#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cFilePath;

// The program-wide save settings of section "IO": the current saver id (kept by image_files.h as the save format)
// and the per-format palette and quality options that the mode string reports and sets. Read once at start-up,
// written with the main settings.

// Palette kind, dither kind and colour count of a palette-reducing format. Palette kinds: 0 fix, 1 user, 2 global,
// 3 local, 4 b24 (24-bit, no palette), 5 b32 (32-bit, no palette); dither kinds: 0 nodither, 1 dither, 2 mat.
struct cPaletteSetting {
    int32_t kind;
    int32_t dither;
    int32_t count;
};
constexpr int32_t kPaletteKind24Bits = 4;
constexpr int32_t kPaletteKind32Bits = 5;

struct cSaveSettings {
    cPaletteSetting gif{2, 1, 256};
    cPaletteSetting fli{0, 2, 256};
    cPaletteSetting bmp{4, 0, 256};
    cPaletteSetting png{3, 0, 255};
    cPaletteSetting ilbm{4, 0, 256};
    cPaletteSetting pcx{3, 1, 256};
    int32_t jpegPower = 100;
    // Saving the composed display multiplies its alpha by the current stencil mask.
    bool exportWithStencil = false;
};
cSaveSettings& GetSaveSettings();

// Reads the settings from the current configuration set (then the Targa compression flag); writes them back.
void ReadSaveSettings();
void WriteSaveSettings();

// The mode string of the settings as they are, then the given mode text applied: "mode=" and an id, or a format
// name ("png", "tga", "jpeg" ...) or a built-in module's name followed by the format's options. The body of
// "cv_savemode". A format this program cannot write yet (SaverHasWriter) is refused: the mode stays, and the answer is
// the text's first word followed by ": not available yet".
cWString SwapSaveModeString(const cWString& text);
// The option words of a palette-reducing format: palette word, dither word, count ("local dither 64").
cWString FormatPaletteOptions(int32_t kind, int32_t dither, int32_t count);
// The main and alternative extension (with their dots) of the current saver id; empty when it has none.
void GetFormatExtensions(cWString& main, cWString& alternative);
// Whether the current saver id has an options dialog.
bool HasFormatOptions();
// The same question for a given save format code.
bool FormatHasOptions(int32_t format);

// Asks before a user-chosen file is overwritten: 0 it may be written (no file there, the "never ask" setting, or
// the user agreed), 1 it must not (write-protected, after a warning, or the user declined).
int32_t ConfirmOverwrite(const char* path);
// False when nothing exists at the path; otherwise whether ConfirmOverwrite refused it.
bool ConfirmOverwrite(const cFilePath& path);

// The built-in loader modules' lookup by name: the module number whose name starts the text (case ignored), or -1.
// The modules' owner installs it; the default knows the built-in modules "Tiff" (15) and "Sgi" (16).
using tImageLibModuleLookup = int32_t (*)(const cWString& text);
void SetImageLibModuleLookup(tImageLibModuleLookup lookup);
