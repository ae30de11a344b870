/*
 * Keeps two opacity curves with an axis mode each, moves them between configuration sections,
 * prefixed keys and files, and turns them into tables and grey pictures. Two globals hold the
 * shared state: gCurrent, a borrowed pointer that the static calls and table functions go through,
 * and gPresets, a list that owns its mappings. The readers reset a mapping before filling it, and
 * two of them fall back on ApplyOpacityPreset when a curve does not read. Changes made through the
 * current mapping reach the editor by the installed hooks, after the new values are stored.
 */
#include "tools/framework/opacity_map.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/wide_text.h"

namespace {

// Borrowed, not owned. Free sets it back to null when this mapping goes, so a mapping that may be
// current has to be destroyed through Free, not by a plain delete.
cOpacityMapping* gCurrent = nullptr;
cOpacityEditorHooks gOpacityEditorHooks;
// Owned; a run that ends without saving its settings still frees them on the way out.
struct cPresetDeleter {
    void operator()(cOpacityMapping* preset) const { cOpacityMapping::Free(preset); }
};
std::vector<std::unique_ptr<cOpacityMapping, cPresetDeleter>> gPresets;

constexpr int32_t kBuiltInPresetCount = 15;

int32_t ReadAxisMode(tConfigFileHandle file, const cWString& section, const char16_t* key) {
    return nWideText::ReadLong(GetConfigFileString(file, section, cWString(key), cWString(u"1")).Text());
}

// 0..1; a value that is no number is 0.
double UnitValue(double value) {
    return value >= 0.0 ? std::min(value, 1.0) : 0.0;
}

// The clamping comes first so that the removal and both placements work on the same x values. With
// x1 equal to x2 the second SetPoint wins: (0.5, 0.25) and (0.5, 0.75) leave one point with y
// 0.75.
void SetSegment(cOpacityCurve& curve, double x1, double y1, double x2, double y2) {
    x1 = UnitValue(x1);
    y1 = UnitValue(y1);
    x2 = UnitValue(x2);
    y2 = UnitValue(y2);
    curve.DeletePointsBetween(x1, x2);
    curve.SetPoint(x1, y1);
    curve.SetPoint(x2, y2);
    RefreshOpacityEditor(true);
}

// A curve of the built-in presets: its points in x order (the end points' y included) and its mode.
struct cPresetCurve {
    std::vector<cPoint2D> points;
    uint32_t mode;
};

// The shape needs at least one point, because front and back are read. The end points keep the x
// that Reset gave them and get their y alone. For the six points of rims the loop places 0.1, 0.2,
// 0.8 and 0.9; for two points it places none.
void ShapeCurve(cOpacityCurve& curve, const cPresetCurve& shape) {
    curve.Reset();
    for (size_t i = 1; i + 1 < shape.points.size(); ++i) {
        curve.SetPoint(shape.points[i].x, shape.points[i].y);
    }
    curve.SetEndValue(false, shape.points.front().y);
    curve.SetEndValue(true, shape.points.back().y);
    curve.SetMode(shape.mode);
    curve.SetCurrent(0);
}

// The position in the table is the preset's number: row 4 pairs rims with rims, row 11 a level x
// curve with a trough for y. The name and the axis modes are left to the caller.
void ShapeBuiltIn(cOpacityMapping& mapping, int32_t n) {
    const std::vector<cPoint2D> rise{{0, 0}, {1, 1}};
    const std::vector<cPoint2D> fall{{0, 1}, {1, 0}};
    const std::vector<cPoint2D> peak{{0, 0}, {0.5, 1}, {1, 0}};
    const std::vector<cPoint2D> valley{{0, 1}, {0.5, 0}, {1, 1}};
    const std::vector<cPoint2D> level{{0, 1}, {1, 1}};
    const std::vector<cPoint2D> trough{{0, 1}, {0.25, 0}, {0.75, 0}, {1, 1}};
    const std::vector<cPoint2D> rims{{0, 0}, {0.1, 1}, {0.2, 0}, {0.8, 0}, {0.9, 1}, {1, 0}};
    const std::vector<cPoint2D> stripes{{0, 0},   {0.1, 1}, {0.2, 0}, {0.3, 1}, {0.4, 0}, {0.5, 1},
                                        {0.6, 0}, {0.7, 1}, {0.8, 0}, {0.9, 1}, {1, 0}};
    // Each saw falls from 1 to 0 within 0.01, as between 0.25 and 0.26, because a curve keeps one
    // point per x.
    const std::vector<cPoint2D> saws{{0, 0}, {0.25, 1}, {0.26, 0}, {0.5, 1}, {0.51, 0}, {0.75, 1}, {0.76, 0}, {1, 1}};
    const std::vector<cPoint2D> waves{{0, 0}, {0.25, 1}, {0.5, 0}, {0.75, 1}, {1, 0}};
    constexpr uint32_t C = kOpacityCurveCurved;
    constexpr uint32_t L = kOpacityCurveLinear;
    // All kBuiltInPresetCount rows need a shape. A row left out would be filled with empty point
    // lists, and front() on an empty vector is undefined.
    const struct {
        cPresetCurve x;
        cPresetCurve y;
    } shapes[kBuiltInPresetCount] = {
        {{rise, C}, {rise, C}},    {{fall, L}, {rise, L}},       {{fall, L}, {fall, L}},     {{rise, L}, {fall, L}},
        {{rims, L}, {rims, L}},    {{stripes, L}, {stripes, L}}, {{saws, L}, {saws, L}},     {{waves, L}, {waves, L}},
        {{peak, L}, {peak, L}},    {{peak, C}, {peak, C}},       {{valley, C}, {valley, C}}, {{level, L}, {trough, C}},
        {{trough, C}, {level, L}}, {{rise, C}, {peak, C}},       {{fall, C}, {peak, C}},
    };
    const auto& shape = shapes[n >= 0 && n < kBuiltInPresetCount ? n : 0];
    ShapeCurve(mapping.XCurve(), shape.x);
    ShapeCurve(mapping.YCurve(), shape.y);
}

// Evaluated into a table that starts at zero, so that a mode the curve does not know leaves no stray values.
std::unique_ptr<uint16_t[]> TableOf(const cOpacityCurve& curve, int32_t n) {
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[size_t(n)]());
    if (table) {
        curve.Evaluate(table.get(), n);
    }
    return table;
}

} // namespace

cOpacityMapping* cOpacityMapping::Create(const cWString& name) {
    auto* mapping = new (std::nothrow) cOpacityMapping();
    if (mapping != nullptr) {
        mapping->mName = name;
        mapping->mX.SetSelect(1);
    }
    return mapping;
}

void cOpacityMapping::Free(cOpacityMapping* mapping) {
    if (mapping == nullptr) {
        return;
    }
    if (gCurrent == mapping) {
        gCurrent = nullptr;
    }
    delete mapping;
}

cOpacityMapping* cOpacityMapping::Copy() const {
    // Create has selected the x curve and CopyFrom leaves that alone, so the copy's selection can
    // differ from the source's. The copy is not made current.
    cOpacityMapping* copy = Create(mName);
    if (copy != nullptr) {
        copy->mX.CopyFrom(mX);
        copy->mY.CopyFrom(mY);
        copy->mXMode = mXMode;
        copy->mYMode = mYMode;
    }
    return copy;
}

void cOpacityMapping::Reset() {
    mXMode = kOpacityMapMax;
    mYMode = kOpacityMapMax;
    // The modes are stored first because the editor takes its buttons from them. The curves still
    // hold their old points during this call.
    if (gCurrent == this) {
        UpdateOpacityEditorToggles();
    }
    mX.Reset();
    mY.Reset();
    SelectCurve(false);
}

void cOpacityMapping::SelectCurve(bool yCurve) {
    mX.SetSelect(yCurve ? 0 : 1);
    mY.SetSelect(yCurve ? 1 : 0);
}

void cOpacityMapping::SetModes(int32_t xMode, int32_t yMode) {
    mXMode = xMode;
    mYMode = yMode;
}

int32_t cOpacityMapping::ReadToolSection(tConfigFileHandle file, const cWString& section) {
    Reset();
    mXMode = ReadAxisMode(file, section, u"Statx");
    mYMode = ReadAxisMode(file, section, u"Staty");
    // The test stops at the first curve that fails, so y may not be read at all. The fallback
    // resets the mapping, so the modes just read go too: Statx=2 with an unreadable curve ends as
    // mode 1.
    if (mX.ReadSection(file, section + u"_MapX") == 0 || mY.ReadSection(file, section + u"_MapY") == 0) {
        ApplyOpacityPreset(*this, 0);
    }
    // Reset has already updated the buttons, but with both modes at max; this second call shows
    // the final ones.
    if (gCurrent == this) {
        UpdateOpacityEditorToggles();
    }
    return 1;
}

void cOpacityMapping::WriteToolSection(tConfigFileHandle file, const cWString& section) const {
    SetConfigFileString(file, section, cWString(u"Statx"), cWString::Format(u"%d", mXMode));
    SetConfigFileString(file, section, cWString(u"Staty"), cWString::Format(u"%d", mYMode));
    mX.WriteSection(file, section + u"_MapX");
    mY.WriteSection(file, section + u"_MapY");
}

void cOpacityMapping::ReadKeys(const cConfigFile& file, const cWString& section, const cWString& prefix) {
    Reset();
    // Reset has just set both modes to max, so passing them as defaults makes a missing key mean
    // max.
    mXMode = file.GetInt(section, prefix + u"Statx", mXMode);
    mYMode = file.GetInt(section, prefix + u"Staty", mYMode);
    mName = file.GetString(section, prefix + u"name", u"");
    // A preset's prefix already ends in an underscore, so its curve keys carry two in a row:
    // Preset_00__x_Count.
    mX.ReadKeys(file, section, prefix + u"_x_");
    mY.ReadKeys(file, section, prefix + u"_y_");
}

void cOpacityMapping::WriteKeys(cConfigFile& file, const cWString& section, const cWString& prefix) const {
    file.SetInt(section, prefix + u"Statx", mXMode);
    file.SetInt(section, prefix + u"Staty", mYMode);
    file.SetString(section, prefix + u"name", mName);
    mX.WriteKeys(file, section, prefix + u"_x_");
    mY.WriteKeys(file, section, prefix + u"_y_");
}

// The size check and the opening come before Reset, which is why an answer of 0 leaves the mapping
// as it was. That answer can come with problem 0, when an existing file could not be opened, so a
// caller has to look at both.
int32_t cOpacityMapping::ReadFile(const cFilePath& path, int32_t* problem) {
    int32_t found = 0;
    const auto answer = [&](int32_t result) {
        if (problem != nullptr) {
            *problem = found;
        }
        return result;
    };
    if (!path.Exists()) {
        // No return here: a missing file goes on as an empty one, its curves do not read, and
        // preset 0 takes their place.
        found = kOpacityFileMissing;
    } else if (path.Size() > kOpacityFileMaxBytes) {
        found = kOpacityFileTooLarge;
        return answer(0);
    }
    tConfigFileHandle file = OpenConfigFile(cWString(path.GetText()));
    if (file == nullptr || *file == nullptr) {
        CloseConfigFile(file);
        return answer(0);
    }
    if ((*file)->IsUnreadable()) {
        found = kOpacityFileMissing;
    }
    Reset();
    const cWString main(u"Main");
    mXMode = ReadAxisMode(file, main, u"Statx");
    mYMode = ReadAxisMode(file, main, u"Staty");
    const bool curves = mX.ReadSection(file, cWString(u"MapX")) != 0 && mY.ReadSection(file, cWString(u"MapY")) != 0;
    if (!curves) {
        ApplyOpacityPreset(*this, 0);
    }
    const auto modeKnown = [](int32_t mode) { return mode >= kOpacityMapOff && mode <= kOpacityMapCenter; };
    const auto curveKnown = [](const cOpacityCurve& curve) {
        return curve.Mode() <= kOpacityCurvePolynomial && curve.Point(0).x == 0.0 &&
               curve.Point(curve.Count() - 1).x == 1.0;
    };
    // Judged before the repairs below, which would hide the damage. A problem already found is
    // kept, so a missing file is not reported as damaged although it has no curves.
    if (found == 0 && (!curves || !modeKnown(mXMode) || !modeKnown(mYMode) || !curveKnown(mX) || !curveKnown(mY))) {
        found = kOpacityFileDamaged;
    }
    // What the program cannot use is set back to its start value: the rest of the file still opens.
    if (!modeKnown(mXMode)) {
        mXMode = kOpacityMapMax;
    }
    if (!modeKnown(mYMode)) {
        mYMode = kOpacityMapMax;
    }
    for (cOpacityCurve* curve : {&mX, &mY}) {
        if (curve->Mode() > kOpacityCurvePolynomial) {
            curve->SetMode(kOpacityCurveCurved);
        }
    }
    CloseConfigFile(file);
    return answer(1);
}

// Changes the caller's path so that it names the file really written: peak.curve becomes peak.opm.
// The mapping's name is not stored.
int32_t cOpacityMapping::WriteFile(cFilePath& path) const {
    path.SetExtension(cWString(u".opm"));
    cConfigFile file(path);
    // Whatever the old file held goes: the new one holds this mapping alone.
    file.Clear();
    // The section writers take a pointer to a pointer, so the local file gets one here. Both end
    // with the function, without CloseConfigFile.
    cConfigFile* pointer = &file;
    const cWString main(u"Main");
    SetConfigFileString(&pointer, main, cWString(u"Statx"), cWString::Format(u"%d", mXMode));
    SetConfigFileString(&pointer, main, cWString(u"Staty"), cWString::Format(u"%d", mYMode));
    mX.WriteSection(&pointer, cWString(u"MapX"));
    mY.WriteSection(&pointer, cWString(u"MapY"));
    return file.Save();
}

void cOpacityMapping::MakeCurrent() {
    gCurrent = this;
}

cOpacityMapping* cOpacityMapping::GetCurrent() {
    return gCurrent;
}

int32_t cOpacityMapping::GetXMode() {
    // The 0 equals kOpacityMapOff, so having no current mapping looks like an axis that is off.
    return gCurrent != nullptr ? gCurrent->mXMode : 0;
}

int32_t cOpacityMapping::GetYMode() {
    return gCurrent != nullptr ? gCurrent->mYMode : 0;
}

void cOpacityMapping::SetXMode(int32_t mode) {
    if (gCurrent != nullptr) {
        gCurrent->mXMode = mode;
        UpdateOpacityEditorToggles();
        RefreshOpacityEditor(true);
    }
}

void cOpacityMapping::SetYMode(int32_t mode) {
    if (gCurrent != nullptr) {
        gCurrent->mYMode = mode;
        UpdateOpacityEditorToggles();
        RefreshOpacityEditor(true);
    }
}

// An answer of 0 has two meanings: nothing was written, or the axis is off and the table has been
// filled all the same.
int32_t GetOpacityMapX(uint16_t* table, int32_t n) {
    if (gCurrent == nullptr || table == nullptr || n <= 0) {
        return 0;
    }
    gCurrent->XCurve().Evaluate(table, n);
    return gCurrent->XMode();
}

int32_t GetOpacityMapY(uint16_t* table, int32_t n) {
    if (gCurrent == nullptr || table == nullptr || n <= 0) {
        return 0;
    }
    gCurrent->YCurve().Evaluate(table, n);
    return gCurrent->YMode();
}

void SetOpacityMapXSegment(double x1, double y1, double x2, double y2) {
    if (gCurrent != nullptr) {
        SetSegment(gCurrent->XCurve(), x1, y1, x2, y2);
    }
}

void SetOpacityMapYSegment(double x1, double y1, double x2, double y2) {
    if (gCurrent != nullptr) {
        SetSegment(gCurrent->YCurve(), x1, y1, x2, y2);
    }
}

// Each curve is evaluated once, into one value per column or per row, and the pixels just combine
// the two tables. A size below 1 or a failed allocation gives null.
cRGBABlock* MakeOpacityMappingPicture(const cOpacityMapping& mapping, int32_t width, int32_t height, bool product) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    const std::unique_ptr<uint16_t[]> across = TableOf(mapping.XCurve(), width);
    const std::unique_ptr<uint16_t[]> down = TableOf(mapping.YCurve(), height);
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (!across || !down || image == nullptr || !image->HasPixels()) {
        delete image;
        return nullptr;
    }
    const bool x = product || mapping.XMode() > 0;
    const bool y = product || mapping.YMode() > 0;
    for (int32_t r = 0; r < height; ++r) {
        cRGBAPixel* row = image->Row(r);
        for (int32_t c = 0; c < width; ++c) {
            uint8_t g = 0;
            if (x && y) {
                // The row value is cut to 8 bits before it meets the 16-bit column value, so the
                // product fits 32 bits. Two full values give 255 * 65535 = 16711425, shifted by 16
                // that is 254; one full curve alone gives 65535 >> 8 = 255.
                g = uint8_t((uint32_t(down[size_t(r)] >> 8) * across[size_t(c)]) >> 16);
            } else if (x) {
                g = uint8_t(across[size_t(c)] >> 8);
            } else if (y) {
                g = uint8_t(down[size_t(r)] >> 8);
            }
            row[c] = cRGBAPixel{g, g, g, 255};
        }
    }
    return image;
}

cRGBABlock* MakeOpacityMapPreview(int32_t size) {
    return gCurrent != nullptr ? MakeOpacityMappingPicture(*gCurrent, size, size, false) : nullptr;
}

int32_t GetOpacityPresetCount() {
    return int32_t(gPresets.size());
}

cOpacityMapping* GetOpacityPreset(int32_t index) {
    // The list stores pointers, so the answer stays valid while presets are added, until this
    // preset is deleted or the list is cleared.
    return index >= 0 && index < GetOpacityPresetCount() ? gPresets[size_t(index)].get() : nullptr;
}

// If the list cannot grow, the preset is freed here, so a caller must not use its pointer after
// the call without fetching it from the list.
void AddOpacityPreset(cOpacityMapping* preset) {
    if (preset == nullptr) {
        return;
    }
    try {
        gPresets.emplace_back(preset);
    } catch (const std::bad_alloc&) {
        cOpacityMapping::Free(preset);
    }
}

void DeleteOpacityPreset(int32_t index) {
    if (GetOpacityPreset(index) != nullptr) {
        gPresets.erase(gPresets.begin() + index);
    }
}

void ClearOpacityPresets() {
    gPresets.clear();
}

void ApplyOpacityPreset(cOpacityMapping& mapping, int32_t index) {
    const cOpacityMapping* preset = GetOpacityPreset(index);
    if (preset == nullptr && index == 0 && GetOpacityPresetCount() == 0) {
        // Before the list is loaded, preset 0 is still the built-in one.
        mapping.Reset();
        ShapeBuiltIn(mapping, 0);
        return;
    }
    // A preset applied to itself is left alone: the reset below would wipe the curves before they
    // could be copied.
    if (preset == nullptr || preset == &mapping) {
        return;
    }
    mapping.Reset();
    mapping.XCurve().CopyFrom(preset->XCurve());
    mapping.YCurve().CopyFrom(preset->YCurve());
    mapping.XCurve().SetSelect(preset->XCurve().Select());
    mapping.YCurve().SetSelect(preset->YCurve().Select());
}

// The name keeps the number asked for even when the shape falls back: 99 gives shape 0 named
// Preset 99.
cOpacityMapping* MakeBuiltInOpacityPreset(int32_t n) {
    cOpacityMapping* preset = cOpacityMapping::Create(cWString::Format(u"Preset %d", n));
    if (preset != nullptr) {
        ShapeBuiltIn(*preset, n);
    }
    return preset;
}

void LoadOpacityPresets(const cConfigFile& file, const cWString& section) {
    // The default -1 stands for a missing key. A stored 0 is different: it is a saved empty list
    // and loads without the built-in shapes.
    const int32_t count = file.GetInt(section, cWString(u"Preset Count"), -1);
    if (count == -1) {
        for (int32_t n = 0; n < kBuiltInPresetCount; ++n) {
            AddOpacityPreset(MakeBuiltInOpacityPreset(n));
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const cWString prefix = cWString::Format(u"Preset_%02d_", i);
        if (!file.HasKey(section, prefix + u"Statx") && !file.HasKey(section, prefix + u"name")) {
            // A count beyond the presets stored: the list ends with the last one there.
            break;
        }
        cOpacityMapping* preset = cOpacityMapping::Create(cWString());
        if (preset == nullptr) {
            return;
        }
        preset->ReadKeys(file, section, prefix);
        AddOpacityPreset(preset);
    }
}

// Numbers run from 0 in list order. Keys from a longer list saved earlier are not removed here;
// the smaller count keeps them from being loaded.
void SaveOpacityPresets(cConfigFile& file, const cWString& section) {
    file.SetInt(section, cWString(u"Preset Count"), GetOpacityPresetCount());
    for (int32_t i = 0; i < GetOpacityPresetCount(); ++i) {
        gPresets[size_t(i)]->WriteKeys(file, section, cWString::Format(u"Preset_%02d_", i));
    }
}

void OpenOpacityEditor() {
    if (gOpacityEditorHooks.open != nullptr) {
        gOpacityEditorHooks.open();
    }
}

void CloseOpacityEditor() {
    if (gOpacityEditorHooks.close != nullptr) {
        gOpacityEditorHooks.close();
    }
}

void RefreshOpacityEditor(bool updateTools) {
    if (gOpacityEditorHooks.refresh != nullptr) {
        gOpacityEditorHooks.refresh(updateTools);
    }
}

void UpdateOpacityEditorToggles() {
    if (gOpacityEditorHooks.updateToggles != nullptr) {
        gOpacityEditorHooks.updateToggles();
    }
}

// Replaces the whole set, so a member left null switches that call off.
void SetOpacityEditorHooks(const cOpacityEditorHooks& hooks) {
    gOpacityEditorHooks = hooks;
}
