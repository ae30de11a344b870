/*
 * Holds the output options of a saver class, moves them to and from the configuration, and applies
 * them to pixels. Load and Save use the same section and keys, so a stored record comes back on
 * the next load. The setters guard the values chosen by a user, and PrepareImage then reads the
 * Mode and alpha kind to change an image in place before it is encoded.
 */
#include "formats/savers/saver_mode.h"

#include <cstdlib>
#include <cstring>

#include "config/config_access.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextAlphaHint = 1053126;
constexpr uint32_t kTextAlphaHintPNG = 1053127;
constexpr uint32_t kTextAlphaWarning = 1053146;
// Labels of the alpha kinds 1, 2, 4: long and short forms.
constexpr uint32_t kTextAlphaLong[] = {3146, 3148, 3150};
// Both label arrays are indexed by the slot that GetAlphaLabel picks, so their order has to match
// it.
constexpr uint32_t kTextAlphaShort[] = {3147, 3149, 3150};

// The stored text of a key, or the current value as its default.
void ReadKey(const cWString& section, const char16_t* key, int32_t current, char* buffer) {
    // The limit of 255 fits the 256-byte buffer that Load passes in.
    GetConfigStringA(section, cWString(key), buffer, cWString::Format(u"%d", current), 255);
}

int32_t ParseDecimal(const char* text) {
    // Text without leading digits gives 0, not the default.
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

} // namespace

// The packed alphaKinds is split here: 71 is 2 * 32 + 7, so 71 & 31 = 7 allows the kinds 1, 2 and
// 4, and 71 >> 5 = 2 makes straight alpha the kind that needs confirming.
cSaverMode::cSaverMode(int32_t allowedModes, int32_t mode, int32_t palette, bool dither, int32_t paletteCount,
                       int32_t alphaKinds, int32_t alpha, int32_t compression, int32_t compressionMaximum,
                       int32_t specialUsage, int32_t compressionModes)
    : mAllowedModes(allowedModes), mMode(mode), mPalette(palette), mDither(dither), mPaletteCount(paletteCount),
      mAllowedAlphaKinds(alphaKinds & 31), mAlpha(alpha), mConfirmKind(alphaKinds >> 5), mCompression(compression),
      mCompressionMaximum(compressionMaximum), mSpecialUsage(specialUsage), mCompressionModes(compressionModes) {}

cSaverMode::~cSaverMode() = default;

cWString cSaverMode::GetAlphaHint() const {
    return nBase::nUserInteraction::LocalizedText(kTextAlphaHint);
}

cWString cSaverMode::Parenthesize(const cWString& text) const {
    return cWString(u"(") + text + u")";
}

cWString cSaverMode::GetAlphaWarning() const {
    return nBase::nUserInteraction::LocalizedText(kTextAlphaWarning);
}

void cSaverMode::SetMode(int32_t mode) {
    // A refused Mode leaves the old one in place: with allowed modes 6, Mode 2 is taken and Mode 8
    // is ignored.
    if ((mAllowedModes & mode) != 0 && mode != 0)
        mMode = mode;
}

void cSaverMode::SetAlpha(int32_t kind) {
    // The question appears only for the confirm kind, and a refusal keeps the former kind.
    // SetAlphaDirect skips the question.
    if (kind == mConfirmKind && !nBase::nUserInteraction::AskYesNoDefault(GetAlphaWarning()))
        return;
    mAlpha = kind;
}

void cSaverMode::SetCompression(int32_t value) {
    mCompression = value < 0 ? 0 : (value > mCompressionMaximum ? mCompressionMaximum : value);
}

int32_t cSaverMode::GetCompression() const {
    // A mask of 0 means that compression applies in every Mode. With a mask of 2, RGB returns the
    // value and RGBA returns -1.
    if (mCompressionModes == 0 || (mCompressionModes & mMode) != 0)
        return mCompression;
    return -1;
}

cWString cSaverMode::GetAlphaLabel(int32_t kind, bool longForm) const {
    int32_t slot = -1;
    if (kind == kAlphaPremultiplied)
        slot = 0;
    else if (kind == kAlphaStraight)
        slot = 1;
    else if (kind == kAlphaTwoLevel)
        slot = 2;
    // Kinds are compared as whole values, so a combination such as 3 has no label.
    if (slot < 0)
        return cWString();
    const cWString label =
        nBase::nUserInteraction::LocalizedText(longForm ? kTextAlphaLong[slot] : kTextAlphaShort[slot]);
    return kind == mConfirmKind ? Parenthesize(label) : label;
}

// Each key falls back to the current value, so an empty section leaves the numbers as they were.
// The values go straight into the fields, which means that loading never raises the alpha
// question.
void cSaverMode::Load(const char* identifier) {
    const cWString section = MultiByteToWString(identifier, 0);
    char buffer[256];
    ReadKey(section, u"compression", mCompression, buffer);
    // A negative stored compression keeps the current one.
    if (const int32_t value = ParseDecimal(buffer); value >= 0)
        mCompression = value;
    ReadKey(section, u"dither", mDither ? 1 : 0, buffer);
    mDither = buffer[0] == '1';
    ReadKey(section, u"Alpha", mAlpha, buffer);
    mAlpha = ParseDecimal(buffer);
    ReadKey(section, u"PaletteCount", mPaletteCount, buffer);
    mPaletteCount = ParseDecimal(buffer);
    ReadKey(section, u"Palette", mPalette, buffer);
    mPalette = ParseDecimal(buffer);
    ReadKey(section, u"Mode", mMode, buffer);
    mMode = ParseDecimal(buffer);
    ReadKey(section, u"SpecialUsage", mSpecialUsage, buffer);
    mSpecialUsage = ParseDecimal(buffer);
}

// The key names have to stay the same as those in Load, or a stored option is not found again.
void cSaverMode::Save(const char* identifier) const {
    const cWString section = MultiByteToWString(identifier, 0);
    SetConfigString(section, u"Mode", cWString::Format(u"%d", mMode));
    SetConfigString(section, u"compression", cWString::Format(u"%d", mCompression));
    SetConfigString(section, u"dither", mDither ? cWString(u"1") : cWString(u"0"));
    SetConfigString(section, u"Alpha", cWString::Format(u"%d", mAlpha));
    SetConfigString(section, u"PaletteCount", cWString::Format(u"%d", mPaletteCount));
    SetConfigString(section, u"Palette", cWString::Format(u"%d", mPalette));
    SetConfigString(section, u"SpecialUsage", cWString::Format(u"%d", mSpecialUsage));
}

bool cSaverMode::PrepareImage(cRGBABlock& image) const {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    // Hands each pixel over by reference, so the changes below act on the image itself.
    auto each = [&](auto&& change) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                change(image.At(x, y));
    };
    switch (mMode) {
    case kModeRGB:
        each([](cRGBAPixel& p) { p.a = 255; });
        return true;
    case kModeRGBA:
        // Premultiplied alpha matches neither branch and passes through unchanged.
        if (mAlpha == kAlphaStraight) {
            each([](cRGBAPixel& p) {
                // Zero alpha is handled apart because the next branch divides by it. There, colour
                // 64 at alpha 128 becomes 64 * 255 / 128 = 127, while colour 200 at alpha 100
                // would give 510 and is held at 255.
                if (p.a == 0) {
                    p = {0, 0, 0, 0};
                } else if (p.a < 255) {
                    p.b = static_cast<uint8_t>(p.b * 255 / p.a > 255 ? 255 : p.b * 255 / p.a);
                    p.g = static_cast<uint8_t>(p.g * 255 / p.a > 255 ? 255 : p.g * 255 / p.a);
                    p.r = static_cast<uint8_t>(p.r * 255 / p.a > 255 ? 255 : p.r * 255 / p.a);
                }
            });
        } else if (mAlpha == kAlphaTwoLevel) {
            each([](cRGBAPixel& p) {
                // Alpha 4 and above becomes opaque with its colour kept; 3 and below is cleared
                // completely.
                if (p.a > 3)
                    p.a = 255;
                else
                    p = {0, 0, 0, 0};
            });
        }
        return true;
    case kModeYUY2:
        return true;
    case kModeAlphaGrey:
        // The alpha is copied into the colours and also stays in its own channel.
        each([](cRGBAPixel& p) { p.b = p.g = p.r = p.a; });
        return true;
    // Palette, grey and MJPEG modes end here with the image untouched, so a caller has to check
    // the result.
    default:
        return false;
    }
}

cSaverModePNG::~cSaverModePNG() = default;

cWString cSaverModePNG::GetAlphaHint() const {
    return nBase::nUserInteraction::LocalizedText(kTextAlphaHintPNG);
}
