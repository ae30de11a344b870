/*
 * Alters a region of an image for display and puts it back afterwards, in three steps that share
 * one cBackgroundEffect. BeginBackgroundEffect clips the region, copies it into the save image and
 * readies the tint row; RunBackgroundEffect alters the region in place; RestoreBackgroundEffect
 * copies the saved pixels back. The region fields outlive the run because the restore depends on
 * them, while the image pointers do not. Type and power come from the configuration, and the power
 * also sets the opacity the tints use.
 */
#include "gui/background_effect.h"

#include <algorithm>

#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/parallel.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"

namespace {

constexpr const char16_t* kEffectSection = u"RequestFX";
// The scheme colour the tint and the blank effect use (mReqBackground).
constexpr int32_t kTintColor = 10;

// Owns the instance; null before the first GetBackgroundEffect and again after
// FreeBackgroundEffect, which leaves pointers handed out earlier dangling.
cBackgroundEffect* gEffect = nullptr;

// The region clipped to the image; false when nothing of it lies inside.
bool ClipRegion(const cRGBABlock* image, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    if (image == nullptr || !image->HasPixels())
        return false;
    // The edges are computed in 64 bits so that x + width cannot overflow. With x = -5 and width
    // 20 on a wide enough image, the result is x = 0 and width 15. The arguments are written only
    // on success.
    int64_t left = std::max<int64_t>(x, 0);
    int64_t top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + width, image->Width());
    int64_t bottom = std::min<int64_t>(int64_t(y) + height, image->Height());
    if (right <= left || bottom <= top)
        return false;
    x = int32_t(left);
    y = int32_t(top);
    width = int32_t(right - left);
    height = int32_t(bottom - top);
    return true;
}

// Over composition of premultiplied pixels, the source first scaled by alpha / 256.
void ComposeRowOverScaled(cRGBAPixel* destination, const cRGBAPixel* source, int32_t count, int32_t alpha) {
    for (int32_t i = 0; i < count; ++i) {
        const cRGBAPixel s = source[i];
        cRGBAPixel& d = destination[i];
        // With alpha 127 and an opaque black source, sa is 255 * 127 >> 8 = 126 and keep is 129,
        // so a destination value of 200 becomes 101 and an opaque destination stays at 126 + 129 =
        // 255. As long as no source colour exceeds its own alpha, each sum stays within 255 and
        // fits the byte.
        const uint32_t sa = uint32_t(s.a) * uint32_t(alpha) >> 8;
        const uint32_t keep = 255 - sa;
        auto mix = [&](uint8_t sc, uint8_t dc) {
            return uint8_t(((uint32_t(sc) * uint32_t(alpha)) >> 8) + (uint32_t(dc) * keep + 127) / 255);
        };
        d = {mix(s.b, d.b), mix(s.g, d.g), mix(s.r, d.r), uint8_t(sa + (uint32_t(d.a) * keep + 127) / 255)};
    }
}

// Both first and last are inclusive. The tint is read from the start of mRow whatever mX is, since
// the whole row holds one colour. Each call writes just its own rows, so ranges that do not
// overlap can run side by side.
void TintRows(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const auto* effect = static_cast<const cBackgroundEffect*>(user);
    const cRGBAPixel* tint = effect->mRow->Pixels();
    for (int32_t row = first; row <= last; ++row)
        ComposeRowOverScaled(effect->mImage->Pixels() + int64_t(row) * effect->mImage->Width() + effect->mX, tint,
                             effect->mWidth, effect->mAlpha);
}

// Each cell of the region gets the average of its pixels in the unaltered copy.
void Mosaic(cRGBABlock* image, const cRGBABlock* save, int32_t x, int32_t y, int32_t width, int32_t height,
            int32_t cell) {
    // A power below 0.05 arrives here as cell 0, which would never advance the loops; as 1, each
    // pixel becomes its own average.
    cell = std::max(cell, 1);
    for (int32_t top = y; top < y + height; top += cell) {
        const int32_t bottom = std::min(top + cell, y + height);
        for (int32_t left = x; left < x + width; left += cell) {
            // Cells start at the region's corner and are cut off at its far edges: a width of 25
            // with cell 10 gives 10, 10 and 5. Dividing by the real pixel count n keeps the cut
            // cells at the right brightness.
            const int32_t right = std::min(left + cell, x + width);
            uint64_t sum[4] = {};
            for (int32_t py = top; py < bottom; ++py)
                for (int32_t px = left; px < right; ++px) {
                    // The copy is read at the image's own coordinates, which works because
                    // BeginBackgroundEffect accepts only a save image of the same size.
                    const cRGBAPixel p = save->Pixels()[int64_t(py) * save->Width() + px];
                    sum[0] += p.b;
                    sum[1] += p.g;
                    sum[2] += p.r;
                    sum[3] += p.a;
                }
            const uint64_t n = uint64_t(bottom - top) * uint64_t(right - left);
            const cRGBAPixel average = {uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n),
                                        uint8_t(sum[3] / n)};
            for (int32_t py = top; py < bottom; ++py)
                std::fill_n(image->Pixels() + int64_t(py) * image->Width() + left, right - left, average);
        }
    }
}

} // namespace

cBackgroundEffect* GetBackgroundEffect() {
    if (gEffect == nullptr)
        gEffect = new cBackgroundEffect;
    return gEffect;
}

void FreeBackgroundEffect() {
    // cBackgroundEffect has no destructor that frees the row, so it must go before the instance.
    if (gEffect != nullptr)
        delete gEffect->mRow;
    delete gEffect;
    gEffect = nullptr;
}

void LoadBackgroundEffectSettings() {
    cBackgroundEffect* effect = GetBackgroundEffect();
    const cConfigFile* config = cConfigManager::Get()->ConfigFile();
    if (config == nullptr)
        return;
    const cWString section(kEffectSection);
    // The type is stored unchecked. An unknown value makes the run leave the image as it is.
    effect->mType = config->GetString(section, cWString(u"type"), cWString::Format(u"%d", effect->mType)).ToInt();
    // Going through the setter clamps a value out of range and keeps mAlpha in step with mPower.
    SetBackgroundEffectPower(
        effect, config->GetString(section, cWString(u"power"), cWString::Format(u"%f", effect->mPower)).ToDouble());
}

void SaveBackgroundEffectSettings() {
    const cBackgroundEffect* effect = GetBackgroundEffect();
    cConfigFile* config = cConfigManager::Get()->ConfigFile();
    if (config == nullptr)
        return;
    const cWString section(kEffectSection);
    // The keys and formats must match those in LoadBackgroundEffectSettings. The alpha is not
    // stored, as it is derived from the power.
    config->SetString(section, cWString(u"type"), cWString::Format(u"%d", effect->mType));
    config->SetString(section, cWString(u"power"), cWString::Format(u"%f", effect->mPower));
}

cWString GetBackgroundEffectName(cBackgroundEffect*, int32_t type) {
    // Indexed by type - kTintScheme, so the order must follow the kind constants: kTintBlack (12)
    // takes index 2, the same entry the fallback names. A new kind needs an entry here and a wider
    // range check below.
    static constexpr uint32_t kNames[] = {11060162, 11060163, 11060164, 11060160, 11060161, 11060165, 11060159};
    const bool known = type >= cBackgroundEffect::kTintScheme && type <= cBackgroundEffect::kNone;
    return nBase::nUserInteraction::LocalizedText(known ? kNames[type - cBackgroundEffect::kTintScheme] : 11060164);
}

void SetBackgroundEffectPower(cBackgroundEffect* effect, double power) {
    // NaN falls to 0 along with the values below it.
    effect->mPower = power >= 0.0 ? std::min(power, 1.0) : 0.0;
    // Power 0.5 gives 127.55, cut to 127; power 1.0 gives 255.
    effect->mAlpha = int32_t(effect->mPower * 255.1);
}

void BeginBackgroundEffect(cBackgroundEffect* effect, cRGBABlock* image, cRGBABlock* save, int32_t x, int32_t y,
                           int32_t width, int32_t height) {
    // Clearing everything first means that a refused call leaves nothing to act on: the run stops
    // at the null image and the restore at the zero width.
    effect->mImage = nullptr;
    effect->mSave = nullptr;
    effect->mX = effect->mY = effect->mWidth = effect->mHeight = 0;
    // The save image must hold the image's own layout, so the restore puts back exactly what was there.
    if (save == nullptr || image == nullptr || save->Width() != image->Width() || save->Height() != image->Height() ||
        !ClipRegion(image, x, y, width, height))
        return;
    effect->mImage = image;
    effect->mSave = save;
    effect->mX = x;
    effect->mY = y;
    effect->mWidth = width;
    effect->mHeight = height;
    // The copy has to be taken before the run, as it is the source for both the mosaic and the
    // restore.
    image->CopyRectTo(x, y, save, x, y, width, height);

    uint32_t tint = 0;
    switch (effect->mType) {
    case cBackgroundEffect::kTintScheme:
        tint = GetSchemeColor(kTintColor);
        break;
    case cBackgroundEffect::kTintWhite:
        tint = 0xffffffff;
        break;
    case cBackgroundEffect::kTintBlack:
        tint = 0xff000000;
        break;
    default:
        return;
    }
    // The row is sized by the image, not the region, and only ever grows, so later applications
    // can reuse it. It is refilled each time because the kind or the scheme colour may have
    // changed.
    if (effect->mRow == nullptr)
        effect->mRow = new cRGBABlock(image->Width(), 1, 0);
    else if (effect->mRow->Width() < image->Width())
        effect->mRow->Resize(image->Width(), 1);
    if (effect->mRow->HasPixels())
        effect->mRow->Fill(&tint);
}

void RunBackgroundEffect(cBackgroundEffect* effect) {
    cRGBABlock* image = effect->mImage;
    cRGBABlock* save = effect->mSave;
    // The pointers are forgotten before any work, so a second run without a new
    // BeginBackgroundEffect does nothing.
    effect->mImage = nullptr;
    effect->mSave = nullptr;
    if (image == nullptr || save == nullptr)
        return;
    const int32_t x = effect->mX, y = effect->mY, w = effect->mWidth, h = effect->mHeight;
    // Every kind stays inside the region, so that the restore of the region gives back the image bit for bit.
    switch (effect->mType) {
    case cBackgroundEffect::kTintScheme:
    case cBackgroundEffect::kTintWhite:
    case cBackgroundEffect::kTintBlack:
        if (effect->mRow != nullptr && effect->mRow->Width() >= image->Width()) {
            // TintRows receives only the effect, so the image is put back for the length of the
            // parallel call. Clearing it afterwards relies on all rows being finished when the
            // call returns.
            effect->mImage = image;
            nOS::RunParallelCallback(TintRows, y, y + h - 1, effect);
            effect->mImage = nullptr;
        }
        break;
    case cBackgroundEffect::kBlur: {
        // The blur works on a separate copy of just the region, so pixels outside it neither bleed
        // in nor change. Power 0.5 gives a radius of 10.
        cRGBABlock part(w, h);
        if (!part.HasPixels())
            break;
        image->CopyRectTo(x, y, &part, 0, 0, w, h);
        const double radius = effect->mPower * 20.0;
        // Made, the blur runs to its end.
        { nImage8::cFastGauss2 blur(&part, radius, radius, nImage8::cFastGauss2::kBorderExtend, false); }
        part.CopyRectTo(0, 0, image, x, y, w, h);
        break;
    }
    case cBackgroundEffect::kMosaic:
        Mosaic(image, save, x, y, w, h, int32_t(effect->mPower * 20.0));
        break;
    case cBackgroundEffect::kBlank: {
        // The blank overwrites the pixels outright; the power plays no part.
        const uint32_t colour = GetSchemeColor(kTintColor);
        const cRGBAPixel pixel = ArgbPixel(colour);
        for (int32_t row = y; row < y + h; ++row)
            std::fill_n(image->Pixels() + int64_t(row) * image->Width() + x, w, pixel);
        break;
    }
    default:
        break;
    }
}

bool BackgroundEffectIsPerPixel(const cBackgroundEffect* effect) {
    // Unknown kinds count as per pixel too, in line with the run leaving them unaltered.
    return effect->mType != cBackgroundEffect::kBlur && effect->mType != cBackgroundEffect::kMosaic;
}

void ApplyBackgroundEffectToImage(cBackgroundEffect* effect, cRGBABlock* image, cRGBABlock* save) {
    // This only prepares; RunBackgroundEffect must still follow to alter the image.
    if (image != nullptr)
        BeginBackgroundEffect(effect, image, save, 0, 0, image->Width(), image->Height());
}

void RestoreBackgroundEffect(cBackgroundEffect* effect, cRGBABlock* save, cRGBABlock* image) {
    if (save == nullptr || image == nullptr || effect->mWidth <= 0 || effect->mHeight <= 0)
        return;
    // Local copies are clipped so that the remembered region stays whole and the restore can be
    // repeated. Clipping against both images covers a pair smaller than the one the effect began
    // with: columns 70 to 99 shrink to 70 to 79 on an image 80 wide.
    int32_t x = effect->mX, y = effect->mY, w = effect->mWidth, h = effect->mHeight;
    if (ClipRegion(image, x, y, w, h) && ClipRegion(save, x, y, w, h))
        save->CopyRectTo(x, y, image, x, y, w, h);
}
