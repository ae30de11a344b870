#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cConfigFileInterface;
class cPointerArray;

// The colours and look settings every painter of the toolkit takes its colours from. Colours are numbered 0..46 and
// stored as 0xAARRGGBB; the default scheme is "Zavev", a dark one with light icons.
class cColorScheme {
public:
    static constexpr int32_t kColorCount = 47;

    // The default scheme.
    cColorScheme();

    // Every field back to the default scheme's value.
    void ResetToDefaults();

    // Colour number index; 0xff000000 outside 0..46.
    uint32_t GetColor(int32_t index) const;
    // Stores the colour for 0..46; any other index recomputes mIconSet instead.
    void SetColor(int32_t index, uint32_t color);

    // Same colours and look settings; the name and the icon set are not compared.
    bool Equals(const cColorScheme& other) const;
    bool Differs(const cColorScheme& other) const { return !Equals(other); }

    // "light" when the colours are dark on the whole (light icons show on them), else "dark".
    cWString ComputeIconSet() const;

    // Reads the scheme from a section of the file; every key that is absent keeps the present value. Colours are
    // read opaque whatever alpha the file holds.
    void Load(const cConfigFileInterface& config, const cWString& section, const cWString& prefix);
    // Writes every field; false when the file refused a value.
    bool Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const;

    cWString mName;
    cWString mIconSet;
    int32_t mLight;
    uint8_t mBorder;
    uint8_t mMirror;
    uint8_t mFlat;
    uint32_t mColors[kColorCount];
};

// The current scheme, made with the defaults before anything reads it.
cColorScheme& GetColorScheme();
// Colour number index of the current scheme; 0xff000000 outside 0..46.
uint32_t GetSchemeColor(int32_t index);

// The configuration key of a colour ("mDesktopBackground"); "ERROR" outside 0..46.
cWString GetColorKey(int32_t index);
// The localised display name of a colour; "ERROR" outside 0..46.
cWString GetColorDisplayName(int32_t index);

// The current scheme from, and to, section "SysColors" of the current configuration set's settings file. Without a
// current set nothing is read, and saving gives false.
void LoadCurrentColorScheme();
bool SaveCurrentColorScheme();

// The scheme to be written at shut-down: the pending one when there is one, else the current one.
cColorScheme& GetPendingColorScheme();
// Null drops the pending scheme; otherwise the pending scheme becomes a copy of the given one.
void SetPendingColorScheme(const cColorScheme* scheme);
// Writes the pending scheme (the current one when none is pending) to section "SysColors" of the current set's
// settings file, as the program does when it ends; false without a current set or when a value is refused.
bool SavePendingColorScheme();

// The schemes installed in the installation's "colorschemes" folder (cColorScheme*, owned by the list), read on the
// first call and kept for the rest of the run.
const cPointerArray& ListColorSchemes();
// Frees the installed list; the next call reads the folder again. Called at exit.
void FreeColorSchemeList();
