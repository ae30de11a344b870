#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cRGBABlock;

// The options of one saver class: which colour modes it can write and which one is chosen, how a palette is built,
// how alpha is stored and how strongly it compresses. Each saver class has exactly one such record for the whole run;
// a saver's constructor loads it from the configuration and its destructor stores it.
class cSaverMode {
public:
    // Mode values.
    static constexpr int32_t kModePalette = 1;
    static constexpr int32_t kModeRGB = 2;
    static constexpr int32_t kModeRGBA = 4;
    static constexpr int32_t kModeAlphaGrey = 8;
    static constexpr int32_t kModeGrey = 16;
    // Not a Mode: the saver accepts an alpha matte.
    static constexpr int32_t kAllowsMatte = 32;
    static constexpr int32_t kModeYUY2 = 64;
    static constexpr int32_t kModeMJPEG = 128;
    // Palette values.
    static constexpr int32_t kPaletteSequence = 1;
    static constexpr int32_t kPalettePerImage = 2;
    static constexpr int32_t kPaletteUser = 3;
    static constexpr int32_t kPaletteGrey = 4;
    // Alpha values.
    static constexpr int32_t kAlphaPremultiplied = 1;
    static constexpr int32_t kAlphaStraight = 2;
    static constexpr int32_t kAlphaTwoLevel = 4;

    // alphaKinds packs the allowed alpha kinds (low 5 bits) and the confirm kind (the value shifted right by 5).
    cSaverMode(int32_t allowedModes, int32_t mode, int32_t palette, bool dither, int32_t paletteCount,
               int32_t alphaKinds, int32_t alpha, int32_t compression, int32_t compressionMaximum, int32_t specialUsage,
               int32_t compressionModes);
    virtual ~cSaverMode();
    virtual cWString GetAlphaHint() const;
    virtual cWString Parenthesize(const cWString& text) const;
    virtual cWString GetAlphaWarning() const;

    // Stores the Mode only when the allowed modes have it.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return mMode; }
    // A kind equal to the confirm kind is stored only when the user agrees to the warning.
    void SetAlpha(int32_t kind);
    int32_t GetAlpha() const { return mAlpha; }
    void SetAlphaDirect(int32_t kind) { mAlpha = kind; }
    // Clamped to 0 .. the compression maximum.
    void SetCompression(int32_t value);
    // The compression when it applies to the current Mode, else -1.
    int32_t GetCompression() const;
    int32_t GetCompressionMaximum() const { return mCompressionMaximum; }
    int32_t GetPalette() const { return mPalette; }
    void SetPalette(int32_t palette) { mPalette = palette; }
    bool GetDither() const { return mDither; }
    void SetDither(bool dither) { mDither = dither; }
    int32_t GetPaletteCount() const { return mPaletteCount; }
    void SetPaletteCount(int32_t count) { mPaletteCount = count; }
    int32_t GetAllowedModes() const { return mAllowedModes; }
    void SetAllowedModes(int32_t modes) { mAllowedModes = modes; }
    int32_t GetAllowedAlphaKinds() const { return mAllowedAlphaKinds; }
    void SetAllowedAlphaKinds(int32_t kinds) { mAllowedAlphaKinds = kinds; }
    int32_t GetConfirmKind() const { return mConfirmKind; }
    int32_t GetSpecialUsage() const { return mSpecialUsage; }
    void SetSpecialUsage(int32_t usage) { mSpecialUsage = usage; }
    int32_t GetCompressionModes() const { return mCompressionModes; }

    // The localised label of an alpha kind (long or short form), in parentheses for the confirm kind; empty for
    // other kinds.
    cWString GetAlphaLabel(int32_t kind, bool longForm) const;

    // Reads and writes the record in the configuration section named by the saver class's identifier.
    void Load(const char* identifier);
    void Save(const char* identifier) const;

    // Applies the options to a copy that a saver is about to encode; false when the Mode is not known here.
    bool PrepareImage(cRGBABlock& image) const;

private:
    int32_t mAllowedModes;
    int32_t mMode;
    int32_t mPalette;
    bool mDither;
    int32_t mPaletteCount;
    int32_t mAllowedAlphaKinds;
    int32_t mAlpha;
    int32_t mConfirmKind;
    int32_t mCompression;
    int32_t mCompressionMaximum;
    int32_t mSpecialUsage;
    int32_t mCompressionModes;
};

// The PNG saver's record: its own alpha hint.
class cSaverModePNG : public cSaverMode {
public:
    using cSaverMode::cSaverMode;
    ~cSaverModePNG() override;
    cWString GetAlphaHint() const override;
};
