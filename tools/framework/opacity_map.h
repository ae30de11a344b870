#pragma once
// The opacity map a tool owns (the fill tool, later the custom brush): a name and, for each of the axes X and Y, the
// mode by which a painted pixel's position on that axis is measured (0 off, 1 max, 2 part, 3 vect, 4 center). One
// map at a time is the current one: the map the opacity editor shows and that the mode getters and setters address.
//
// The opacity curves and their editor window belong to the colour and tool panels, which install their hooks here;
// until they do, a map carries its modes only: saving writes "Statx" and "Staty", loading reads them (default "1"),
// and the editor calls and the preview do nothing. User-interface thread only.
#include <cstdint>
#include <vector>

#include "config/config_access.h"
#include "foundation/wide_string.h"

class cRGBABlock;

inline constexpr int32_t kOpacityMapOff = 0;
inline constexpr int32_t kOpacityMapMax = 1;
inline constexpr int32_t kOpacityMapPart = 2;
inline constexpr int32_t kOpacityMapVect = 3;
inline constexpr int32_t kOpacityMapCenter = 4;

class cOpacityMap {
public:
    // A map named after its owner with both modes max; null when memory runs out.
    static cOpacityMap* Create(const cWString& name);
    // Frees the map (null: nothing); a map that is current stops being current.
    static void Free(cOpacityMap* map);
    // An independent copy with the same name and modes; null when memory runs out.
    cOpacityMap* Copy() const;

    // The map's keys in the section of the configuration file.
    void Save(tConfigFileHandle file, const cWString& section) const;
    void Load(tConfigFileHandle file, const cWString& section);

    // The map becomes the one the editor shows and the static calls below address.
    void MakeCurrent();
    static cOpacityMap* GetCurrent();
    // The current map's modes: 0 without a current map; the setters do nothing without one and tell the editor.
    static int32_t GetXMode();
    static int32_t GetYMode();
    static void SetXMode(int32_t mode);
    static void SetYMode(int32_t mode);
    // A size x size picture of the current map's curves for a panel, owned by the caller; null without an editor.
    static cRGBABlock* MakePreview(int32_t size);

    const cWString& Name() const { return mName; }
    int32_t XMode() const { return mXMode; }
    int32_t YMode() const { return mYMode; }

private:
    cOpacityMap() = default;

    cWString mName;
    int32_t mXMode = kOpacityMapMax;
    int32_t mYMode = kOpacityMapMax;
};

// Opens the opacity editor window (raises it when open) and closes it; nothing until the editor installs its hooks.
void OpenOpacityEditor();
void CloseOpacityEditor();

// What the opacity editor installs: its window, the preview of the current map's curves, and the refresh after a mode
// of the current map changed. Null members keep the defaults (nothing; no preview).
struct cOpacityEditorHooks {
    void (*open)() = nullptr;
    void (*close)() = nullptr;
    cRGBABlock* (*makePreview)(int32_t size) = nullptr;
    void (*modesChanged)() = nullptr;
    // The current map's horizontal or vertical curve sampled at n even positions into the table (0..65535); the
    // answer is the curve's mode.
    int32_t (*sampleCurveX)(uint16_t* table, int32_t n) = nullptr;
    int32_t (*sampleCurveY)(uint16_t* table, int32_t n) = nullptr;
};
void SetOpacityEditorHooks(const cOpacityEditorHooks& hooks);

// The current map's curves sampled into a table of n entries; the answer is the curve's mode, 0 (and the table left
// alone) without the editor. Without the editor's hooks, the density curve of that axis (below) is sampled when it
// has points, and the answer is the current map's mode of the axis.
int32_t SampleOpacityCurveX(uint16_t* table, int32_t n);
int32_t SampleOpacityCurveY(uint16_t* table, int32_t n);

// The opacity editor's two density curves, horizontal and vertical: points (x, y) in 0..1 in x order, the opacity y
// at the place x across the filled area. The editor is not built yet: until it is, the curves are kept here, empty at
// the start (an empty curve leaves its axis alone), and set by the density script commands.
struct cDensityPoint {
    double x;
    double y;
};
const std::vector<cDensityPoint>& GetHorizontalDensityCurve();
const std::vector<cDensityPoint>& GetVerticalDensityCurve();
// A straight piece of the curve: x1 and x2 are held to 0..1 and every point strictly between them is removed; the
// point at x1 gets y1 and the point at x2 gets y2, each held to 0..1 (a missing point is inserted in x order; an empty
// curve first gets the points (0, 0) and (1, 1)). A value that is no number counts as 0. The editor is told.
void SetHorizontalDensityLine(double x1, double y1, double x2, double y2);
void SetVerticalDensityLine(double x1, double y1, double x2, double y2);
// Both curves emptied again (the program's start state).
void ClearDensityCurves();
