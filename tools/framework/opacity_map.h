#pragma once
// The opacity mapping a tool owns (the fill tool, the custom brush): a name, an opacity curve for each of the axes X
// and Y, and for each axis the mode by which a painted pixel's position on it is measured (0 off, 1 max, 2 part,
// 3 vect, 4 center). One mapping at a time is the current one: the mapping the opacity editor shows, the scripts
// change and the tools evaluate while painting. Beside it live the editor's list of presets (fifteen built-in
// shapes until the user keeps his own) and the opacity files (".opm").
//
// The editor window belongs to the tool panels, which install their hooks here; without them the editor calls do
// nothing. User-interface thread only.
#include <cstdint>

#include "config/config_access.h"
#include "foundation/wide_string.h"
#include "tools/framework/opacity_curve.h"

class cConfigFile;
class cFilePath;
class cRGBABlock;

inline constexpr int32_t kOpacityMapOff = 0;
inline constexpr int32_t kOpacityMapMax = 1;
inline constexpr int32_t kOpacityMapPart = 2;
inline constexpr int32_t kOpacityMapVect = 3;
inline constexpr int32_t kOpacityMapCenter = 4;

// What reading an opacity file found besides the mapping itself.
inline constexpr int32_t kOpacityFileDamaged = 0x646D6167;  // 'dmag': a curve was missing or broken; preset 0 used
inline constexpr int32_t kOpacityFileTooLarge = 0x73697A65; // 'size': refused, the mapping is unchanged
inline constexpr int32_t kOpacityFileMissing = 0x6F70656E;  // 'open': no such file, or it could not be read
// Opacity files larger than this are refused unread: a mapping of two full curves takes some 40 KB.
inline constexpr int64_t kOpacityFileMaxBytes = 1 << 20;

class cOpacityMapping {
public:
    // A reset mapping named after its owner; null when memory runs out.
    static cOpacityMapping* Create(const cWString& name);
    // Frees the mapping (null: nothing); a mapping that is current stops being current.
    static void Free(cOpacityMapping* mapping);
    // A copy with the same name, curves (by cOpacityCurve::CopyFrom, so its x curve is selected) and axis modes;
    // null when memory runs out.
    cOpacityMapping* Copy() const;

    // Both axis modes max, both curves default, the x curve selected; the editor's axis buttons follow.
    void Reset();

    // The mapping in a tool's preset section S: "Statx" and "Staty" in S, the curves in S + "_MapX" and S + "_MapY";
    // a curve that does not read gives preset 0. Reading always answers 1.
    int32_t ReadToolSection(tConfigFileHandle file, const cWString& section);
    void WriteToolSection(tConfigFileHandle file, const cWString& section) const;
    // The prefixed form of the editor's presets (P + "Statx", "Staty", "name", the curves after P + "_x_", "_y_").
    void ReadKeys(const cConfigFile& file, const cWString& section, const cWString& prefix);
    void WriteKeys(cConfigFile& file, const cWString& section, const cWString& prefix) const;

    // An opacity file: "Statx" and "Staty" in "Main", the curves in "MapX" and "MapY". Reading answers 1 when the
    // mapping was read (a missing or broken curve gives preset 0 and the problem kOpacityFileDamaged, a missing file
    // reads as empty) and 0 when it is unchanged (kOpacityFileTooLarge, or no memory for the file).
    int32_t ReadFile(const cFilePath& path, int32_t* problem = nullptr);
    // Writes the file at the path with the extension "opm", replacing the file safely; 0, or the configuration
    // file's save error (the old file is then intact). The caller asks before replacing an existing file.
    int32_t WriteFile(cFilePath& path) const;

    // The mapping becomes the one the editor shows and the static calls below address.
    void MakeCurrent();
    static cOpacityMapping* GetCurrent();
    // The current mapping's modes: 0 without a current mapping; the setters do nothing without one, else update the
    // editor's axis buttons and refresh the editor and the tools' previews.
    static int32_t GetXMode();
    static int32_t GetYMode();
    static void SetXMode(int32_t mode);
    static void SetYMode(int32_t mode);

    const cWString& Name() const { return mName; }
    void SetName(const cWString& name) { mName = name; }
    int32_t XMode() const { return mXMode; }
    int32_t YMode() const { return mYMode; }
    void SetModes(int32_t xMode, int32_t yMode);
    cOpacityCurve& XCurve() { return mX; }
    cOpacityCurve& YCurve() { return mY; }
    const cOpacityCurve& XCurve() const { return mX; }
    const cOpacityCurve& YCurve() const { return mY; }
    // The curve whose select flag is set (the x curve when neither is), and the other one.
    cOpacityCurve& SelectedCurve() { return mX.Select() != 0 || mY.Select() == 0 ? mX : mY; }
    cOpacityCurve& OtherCurve() { return &SelectedCurve() == &mX ? mY : mX; }
    void SelectCurve(bool yCurve);

private:
    cOpacityMapping() = default;

    cWString mName;
    cOpacityCurve mX;
    cOpacityCurve mY;
    int32_t mXMode = kOpacityMapMax;
    int32_t mYMode = kOpacityMapMax;
};

// The current mapping's x or y curve evaluated into a table of n entries; the answer is the axis mode, 0 (the table
// untouched) without a current mapping.
int32_t GetOpacityMapX(uint16_t* table, int32_t n);
int32_t GetOpacityMapY(uint16_t* table, int32_t n);
// A straight piece of the current mapping's x or y curve: the four numbers held to 0..1 (what is no number counts
// as 0), the points strictly between x1 and x2 removed, (x1, y1) and (x2, y2) placed; the editor and the tools'
// previews follow.
void SetOpacityMapXSegment(double x1, double y1, double x2, double y2);
void SetOpacityMapYSegment(double x1, double y1, double x2, double y2);
// A size x size grey picture of the current mapping that the caller owns: the product of the two curves where both
// axes are on, one curve where only its axis is on, black where none is; null without a current mapping.
cRGBABlock* MakeOpacityMapPreview(int32_t size);
// The same picture of any mapping with the x table across and the y table down, w x h, whatever its axis modes when
// product is set.
cRGBABlock* MakeOpacityMappingPicture(const cOpacityMapping& mapping, int32_t width, int32_t height, bool product);

// The editor's presets, in menu order; the list owns them.
int32_t GetOpacityPresetCount();
cOpacityMapping* GetOpacityPreset(int32_t index);
// Appends the mapping to the list, which takes it over (null: nothing).
void AddOpacityPreset(cOpacityMapping* preset);
void DeleteOpacityPreset(int32_t index);
void ClearOpacityPresets();
// The preset's curves and select flags on the mapping, after a reset (both axis modes max); nothing for an index
// outside the list.
void ApplyOpacityPreset(cOpacityMapping& mapping, int32_t index);
// The built-in shape n (0 to 14, any other n the shape of 0) named "Preset %d"; null when memory runs out.
cOpacityMapping* MakeBuiltInOpacityPreset(int32_t n);
// The list in a configuration section: "Preset Count", then the prefixed keys "Preset_%02d_" of each preset. Loading
// appends; without "Preset Count" it appends the fifteen built-in presets.
void LoadOpacityPresets(const cConfigFile& file, const cWString& section);
void SaveOpacityPresets(cConfigFile& file, const cWString& section);

// Opens the opacity editor window (raises it when open) and closes it; nothing until the editor installs its hooks.
void OpenOpacityEditor();
void CloseOpacityEditor();
// Redraws the open editor, then the tools' mapping previews (with updateTools the custom brush also applies its
// panel again); the editor's axis buttons from the current mapping.
void RefreshOpacityEditor(bool updateTools);
void UpdateOpacityEditorToggles();

// What the opacity editor installs. Null members do nothing.
struct cOpacityEditorHooks {
    void (*open)() = nullptr;
    void (*close)() = nullptr;
    void (*refresh)(bool updateTools) = nullptr;
    void (*updateToggles)() = nullptr;
};
void SetOpacityEditorHooks(const cOpacityEditorHooks& hooks);
