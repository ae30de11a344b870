#pragma once
// The effect that makes a modal requester stand out: every requester behind it is darkened, lightened, tinted,
// blurred, pixelated or blanked while its back buffer is copied to the screen, and put back right after, so the
// requester's own image never changes. The choice lives in the configuration section "RequestFX".
#include <cstdint>

#include "foundation/wide_string.h"

class cRGBABlock;

class cBackgroundEffect {
public:
    // Effect kinds.
    static constexpr int32_t kTintScheme = 10;
    static constexpr int32_t kTintWhite = 11;
    static constexpr int32_t kTintBlack = 12;
    static constexpr int32_t kBlur = 13;
    static constexpr int32_t kMosaic = 14;
    static constexpr int32_t kBlank = 15;
    static constexpr int32_t kNone = 16;

    int32_t mType = kTintBlack;
    double mPower = 0.5;
    // trunc(power x 255.1): the tint opacity of the tint kinds.
    int32_t mAlpha = 127;
    // The image being altered and the one holding its unaltered copy, during one application only.
    cRGBABlock* mImage = nullptr;
    cRGBABlock* mSave = nullptr;
    // One row of the tint colour, kept between applications and at least as wide as the widest image seen.
    cRGBABlock* mRow = nullptr;
    // The region of the current application (kept for the restore).
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// The program-wide instance, made with the initial values on first use.
cBackgroundEffect* GetBackgroundEffect();
// Reads "type" and "power" from section "RequestFX" of the current configuration set (the current values stay as
// defaults); writes them back.
void LoadBackgroundEffectSettings();
void SaveBackgroundEffectSettings();
// The localised name of an effect kind; unknown kinds are named as the black tint.
cWString GetBackgroundEffectName(cBackgroundEffect* effect, int32_t type);
// Power clamped to [0, 1]; alpha follows it.
void SetBackgroundEffectPower(cBackgroundEffect* effect, double power);
// Copies the region of image into save at the same place (clipped) and prepares the tint row.
void BeginBackgroundEffect(cBackgroundEffect* effect, cRGBABlock* image, cRGBABlock* save, int32_t x, int32_t y,
                           int32_t width, int32_t height);
// Alters the image over the region, then forgets image and save (the region stays for the restore).
void RunBackgroundEffect(cBackgroundEffect* effect);
// BeginBackgroundEffect over the whole image.
void ApplyBackgroundEffectToImage(cBackgroundEffect* effect, cRGBABlock* image, cRGBABlock* save);
// Whether each pixel of the effect depends on that pixel alone (the tints, the blank and none), so that the effect over
// part of an image gives those pixels exactly as over the whole; the blur and the mosaic read their neighbours.
bool BackgroundEffectIsPerPixel(const cBackgroundEffect* effect);
// Copies the remembered region from save back into image.
void RestoreBackgroundEffect(cBackgroundEffect* effect, cRGBABlock* save, cRGBABlock* image);
// Frees the instance and its tint row (at exit and in tests); the next use makes a fresh one.
void FreeBackgroundEffect();
