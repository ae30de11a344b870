#pragma once
#include <cstdint>

#include "foundation/value_array.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

class cConfigFileInterface;
class cFilePath;

// A colour stop of a gradient. The colour is a 32-bit word with blue in the low byte, then green, red and alpha
// (the byte order of cRGBAPixel), not premultiplied.
struct cGradientColorStop {
    double position = 0.0;
    // Where, as a fraction of the way to the next stop, the colour is the plain average of the two; unused on the
    // last stop.
    double midpoint = 0.5;
    int32_t kind = 3;
    uint32_t color = 0;
};

struct cGradientOpacityStop {
    double position = 0.0;
    double midpoint = 0.5;
    int32_t opacity = 0;
};

// A colour ramp over positions 0 to 1 made of colour stops and, separately, opacity stops, both sorted by position.
// Colour stops may follow the A or the B pen, so the same gradient samples differently when the pen colours change.
// The first and last stop of each list are never deleted.
class cGradient {
public:
    // Kinds of colour stops.
    static constexpr int32_t kStopFixed = 3;
    static constexpr int32_t kStopAPen = 4;
    static constexpr int32_t kStopBPen = 5;
    // What the current index refers to.
    static constexpr int32_t kCurrentColorStop = 0;
    static constexpr int32_t kCurrentOpacityStop = 1;
    static constexpr int32_t kCurrentColorMidpoint = 2;
    static constexpr int32_t kCurrentOpacityMidpoint = 3;

    // No stops (a gradient to load into), noise 2.
    cGradient();
    // A built-in gradient named by its localised text; types outside 2 to 9 give the A-pen to B-pen ramp.
    explicit cGradient(int32_t presetType);
    cGradient(const cGradient& other) = default;
    cGradient& operator=(const cGradient& other) = default;
    ~cGradient() = default;

    cGradient* Clone() const;

    // The opaque A-pen to B-pen ramp; selection, noise and dither 0; the name stays.
    void Reset();
    // Gives the stop at that position the colour (making it a fixed colour with midpoint 0.5) or inserts one there,
    // and makes it current. A position beyond the last stop changes nothing.
    void SetColorStop(double position, uint32_t color);
    void SetOpacityStop(double position, int32_t opacity);
    // Remove the current stop of that list when it is selected and is neither the first nor the last.
    void DeleteCurrentColorStop();
    void DeleteCurrentOpacityStop();
    // Mirrors both lists: positions become 1 - position, each midpoint moves to the mirrored segment.
    void Reverse();
    // Stops that follow a pen take its current colour.
    void RefreshPenColors();

    // Samples count evenly spaced positions from 0 to 1 after refreshing the pen colours: colours receives the
    // straight colours (alpha 255 between stops), pixels the premultiplied pixels with the sampled opacity. Either
    // table may be null.
    void EvaluateTable(uint32_t* colors, cRGBAPixel* pixels, int32_t count);

    // Keys are the prefix followed by the names of the values. Load replaces everything and never fails: missing
    // keys take defaults, the name defaultName.
    void Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix,
              const cWString& defaultName);
    void Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;
    // Reads the older form of 256 steps in eight keys "range0" to "range224" ("RRGGBBAA" for each step), scaling
    // the opacities, and thins both lists to the stops that straight segments cannot predict.
    bool LoadRangeTable(const cConfigFileInterface& file, const cWString& section, double opacityScale);

    const cWString& GetName() const { return mName; }
    int32_t ColorStopCount() const { return mColorStops.Count(); }
    const cGradientColorStop& GetColorStop(int32_t index) const { return mColorStops[index]; }
    int32_t OpacityStopCount() const { return mOpacityStops.Count(); }
    const cGradientOpacityStop& GetOpacityStop(int32_t index) const { return mOpacityStops[index]; }
    int32_t GetCurrent() const { return mCurrent; }
    int32_t GetCurrentKind() const { return mCurrentKind; }
    int32_t GetNoise() const { return mNoise; }
    int32_t GetDither() const { return mDither; }

    // Editing in place (the gradient editor): the caller keeps the stops ordered and the end stops at 0 and 1.
    void SetName(const cWString& name) { mName = name; }
    void SetNoise(int32_t noise) { mNoise = noise; }
    void SetDither(int32_t dither) { mDither = dither; }
    // What is selected: kind as GetCurrentKind, the index of the stop (of the stop left of a midpoint).
    void Select(int32_t kind, int32_t index) {
        mCurrentKind = kind;
        mCurrent = index;
    }
    cGradientColorStop& ColorStopAt(int32_t index) { return mColorStops[index]; }
    cGradientOpacityStop& OpacityStopAt(int32_t index) { return mOpacityStops[index]; }

    // The ".grd" file: asks before an existing file is replaced, then writes the gradient into its section
    // "Gradient". True when written; false when the user declined or the file could not be written (said).
    bool ExportToFile(const cFilePath& path) const;

private:
    cWString mName;
    cValueArray<cGradientColorStop> mColorStops;
    cValueArray<cGradientOpacityStop> mOpacityStops;
    int32_t mCurrent = 0;
    int32_t mCurrentKind = kCurrentColorStop;
    int32_t mNoise = 2;
    int32_t mDither = 0;
};

// Where stops that follow the pens read the pen colours. The application installs its pens; until then the A pen
// is opaque black and the B pen opaque white, the colours the pens start with.
namespace nGradient {
class cPenColorHooks {
public:
    virtual ~cPenColorHooks() = default;
    virtual cRGBAPixel GetAPenColor() { return {0, 0, 0, 255}; }
    virtual cRGBAPixel GetBPenColor() { return {255, 255, 255, 255}; }
};
cPenColorHooks& Hooks();
// Null puts the defaults back.
void InstallHooks(cPenColorHooks* hooks);
} // namespace nGradient
