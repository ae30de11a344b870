#pragma once
// The records of a ".set" particle preset as read from its settings, before they go into a particle effect: the
// world values, the emitters and their particle types, with the stored units already converted (frames to seconds,
// rates per frame to rates per second, fractions to percentages).
#include <cstdint>
#include <vector>

#include "effects/params/parameter_double.h"
#include "effects/values/profile.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

class cConfigFile;

namespace nFilterStack {

// Bounds of a preset that the reader accepts: more is taken for a damaged file.
inline constexpr int32_t kMaxPresetEmitters = 256;
inline constexpr int32_t kMaxPresetTypes = 256;
inline constexpr int32_t kMaxPresetTypesInAll = 4096;

struct cPresetType {
    int32_t id = 0;
    cWString name;
    double follow = 0;
    cDoubleVariation rate;
    cDoubleVariation life;
    // In the order of the particle type's curves (size, speed, weight, bounce, friction, opacity, random, spin).
    cDoubleVariation curves[8];
    bool hasCurve[8] = {};
    cProfile curveTables[8];
    bool antialias = true;
    int32_t paintMode = 0;
    int32_t animation = -1; // -1: the default stays
    int32_t handleType = 0;
    double handleX = 0, handleY = 0;
    bool align = false;
    int32_t gradientMode = -1; // -1: the default stays
    double imageRate = 30;
    cWString image;
    cRGBAPixel tint = {255, 255, 255, 255}; // straight colour
    int32_t colouring = 0;
    double gradientAmount = 100;
    bool hasGradient = false;
};

struct cPresetEmitter {
    int32_t id = 0;
    cWString name;
    int32_t kind = 0;
    bool emitting = true;
    double preRoll = 0;
    double direction = 0;
    double spread = 0;
    // Rate, life, size, speed, weight, bounce, friction, opacity, random, spin, in percent.
    double multipliers[10] = {};
    bool onTop = true;
    double x = 0, y = 0;
    double size1 = 0, size2 = 0; // length or width, height
    double orientation = 0;
    std::vector<cPresetType> types;
};

struct cParticlePreset {
    double gravity = 0;
    double windDirection = 0;
    double windStrength = 0;
    bool obstacle = false;
    bool hasSeed = false;
    int32_t seed = 0;
    std::vector<cPresetEmitter> emitters;
};

// Whether a file name ends in ".set", in any case.
bool IsParticlePresetName(const cWString& name);

// Reads and checks the preset's settings at the frame rate; false with the reason in *problem when the file is not a
// preset or is damaged (a count beyond the bounds, a record without the numbers it needs, a number that is not
// finite, a broken gradient).
bool ReadParticlePreset(const cConfigFile& file, double frameRate, cParticlePreset& preset, cWString* problem);

} // namespace nFilterStack
