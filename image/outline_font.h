#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cFilePath;

namespace nWindowingSystem {

// Style flag bits of a font description.
constexpr int32_t kFontStyleItalic = 0x01;
constexpr int32_t kFontStyleUnderline = 0x02;
constexpr int32_t kFontStyleStrikeout = 0x10;
constexpr int32_t kFontStyleBold = 0x20;
constexpr int32_t kFontStyleMask = 0x33;

// Character sets a font can be made for. Hebrew and Arabic need reordering, so their fonts shape text.
constexpr int32_t kFontCharsetAnsi = 0;
constexpr int32_t kFontCharsetHebrew = 177;
constexpr int32_t kFontCharsetArabic = 178;

// A font that turns text into vector outlines. Outlines and metrics are those of the font made at a cell height
// (ascent + descent) of 1000 units; every operation takes a scale and brings font units to output units by
// multiplying by scale / 1000 and then applying the output transform T(x, y) = (a·x + c·y, b·x + d·y). Outline
// coordinates are y-up; a caller drawing y-down gives a transform with negative d (see SetTextTransform).
//
// Glyph codes are character codes (surrogate pairs combined into one code point), or glyph indices for a font
// that shapes its text (IsComplexScript). One thread at a time per font.
class cVectorialFont {
public:
    using tMoveToCallback = void (*)(cVectorialFont* font, double x, double y);
    using tLineToCallback = void (*)(cVectorialFont* font, double x, double y);
    using tCloseCallback = void (*)(cVectorialFont* font);

    cVectorialFont() = default;
    cVectorialFont(const cVectorialFont&) = delete;
    cVectorialFont& operator=(const cVectorialFont&) = delete;
    virtual ~cVectorialFont();

    // The glyph codes of a text: one code for each character, a surrogate pair being one character.
    virtual std::vector<int32_t> TextToGlyphs(const cWString& text);
    virtual void SetTransform(double a, double b, double c, double d) = 0;
    // x, y <- ((a·x + c·y)·scale, (b·x + d·y)·scale).
    virtual void TransformPoint(double scale, double& x, double& y) = 0;
    // The vectors (0, ascent) and (0, descent) transformed with scale / 1000; both are positive in font units.
    virtual void GetAscent(double scale, double& x, double& y) = 0;
    virtual void GetDescent(double scale, double& x, double& y) = 0;
    // |ascent + descent| of each coordinate.
    virtual void GetLineHeight(double scale, double& x, double& y);
    // A character (a code point) through TextToGlyphs, then the glyph operation of its first code.
    virtual void DrawChar(int32_t character, double scale, double& advanceX, double& advanceY);
    virtual void GetCharMetrics(int32_t character, double scale, double& offsetX, double& offsetY, double& advanceX,
                                double& advanceY, double& width, double& height);
    virtual void GetCharKerning(int32_t character, int32_t nextCharacter, double scale, double& x, double& y);
    // Emits the glyph's outline through the callbacks (curves flattened) and sets the advance; a glyph without an
    // outline emits nothing and leaves the advance outputs unchanged.
    virtual void DrawGlyph(int32_t code, double scale, double& advanceX, double& advanceY) = 0;
    // The glyph's box in output units, grown by 3 font units on every side plus 2 units of margin, and its offset
    // from the pen; failed metrics give offsets and advances 0, width and height 1.
    virtual void GetGlyphMetrics(int32_t code, double scale, double& offsetX, double& offsetY, double& advanceX,
                                 double& advanceY, double& width, double& height) = 0;
    // The kerning of a pair, (−amount, 0) transformed with scale / 1000; 0, 0 without a pair.
    virtual void GetGlyphKerning(int32_t code, int32_t nextCode, double scale, double& x, double& y) = 0;

    // Transform for text of the given size, rotation (radians), slant, horizontal stretch and pixel aspect, turning
    // y-up outlines into y-down output.
    void SetTextTransform(double size, double angle, double slant, double stretch, double aspect);

    // Lays the text (characters) or the glyph codes out along a pen and gives the union of their boxes (width,
    // height, left, top) and the final pen position. False, with every output 0, for an empty text.
    bool MeasureText(const cWString& text, double& width, double& height, double& left, double& top, double& endX,
                     double& endY, double letterSpacing, double scale, double advanceFactor);
    bool MeasureGlyphs(const std::vector<int32_t>& codes, double& width, double& height, double& left, double& top,
                       double& endX, double& endY, double letterSpacing, double scale, double advanceFactor);

    // Emit through the callbacks; a null callback is skipped.
    void EmitMoveTo(double x, double y);
    void EmitLineTo(double x, double y);
    void EmitClose();

    void* mUserData = nullptr;
    tMoveToCallback mMoveTo = nullptr;
    tLineToCallback mLineTo = nullptr;
    tCloseCallback mClose = nullptr;
    double mDesignHeight = 0.0; // 1000 once a font is made

private:
    bool MeasureItems(const std::vector<int32_t>& items, bool characters, double& width, double& height, double& left,
                      double& top, double& endX, double& endY, double letterSpacing, double scale,
                      double advanceFactor);
};

struct cTTFontFace; // the installed font behind a cTTFont

// An outline font of an installed font file, found with fontconfig and read with FreeType (unhinted outlines,
// kerning from the kern table, synthetic bold and italic where the family lacks them). Fonts of the Hebrew and
// Arabic character sets shape their text with HarfBuzz and use glyph indices as codes.
class cTTFont : public cVectorialFont {
public:
    // Makes the font at cell height 1000; IsValid tells whether it could be made.
    cTTFont(const cWString& faceName, int32_t charset, int32_t styleFlags);
    ~cTTFont() override;

    bool IsValid() const { return mFace != nullptr; }
    bool IsComplexScript() const { return mComplexScript != 0; }
    // The face name asked for, and the family of the font file found for it.
    const cWString& GetFaceName() const { return mFaceName; }
    const cWString& GetFamilyName() const { return mFamilyName; }
    bool HasSyntheticBold() const { return mSyntheticBold; }
    bool HasSyntheticItalic() const { return mSyntheticItalic; }

    std::vector<int32_t> TextToGlyphs(const cWString& text) override;
    void SetTransform(double a, double b, double c, double d) override;
    void TransformPoint(double scale, double& x, double& y) override;
    void GetAscent(double scale, double& x, double& y) override;
    void GetDescent(double scale, double& x, double& y) override;
    void DrawGlyph(int32_t code, double scale, double& advanceX, double& advanceY) override;
    void GetGlyphMetrics(int32_t code, double scale, double& offsetX, double& offsetY, double& advanceX,
                         double& advanceY, double& width, double& height) override;
    void GetGlyphKerning(int32_t code, int32_t nextCode, double scale, double& x, double& y) override;

    // Emits contours given in font units at height 1000 (points as x, y pairs, one tag per point: bit 0 set for a
    // point on the curve, else bit 1 set for a cubic control point and clear for a quadratic one; ends: the index
    // of each contour's last point), transformed with scale / 1000 and flattened.
    void EmitContours(const double* points, const uint8_t* tags, const int32_t* ends, int32_t contourCount,
                      double scale);

private:
    // The glyph index of a code: codes are glyph indices in a shaping font, characters otherwise.
    uint32_t GlyphIndex(int32_t code) const;

    cWString mFaceName;
    cWString mFamilyName;
    cTTFontFace* mFace = nullptr;
    double mA = 1.0, mB = 0.0, mC = 0.0, mD = 1.0; // the output transform, the identity until set
    double mUnitScale = 0.0;                       // font units to units at cell height 1000
    double mAscent = 0.0;
    double mDescent = 0.0;
    bool mSyntheticBold = false;
    bool mSyntheticItalic = false;
    uint8_t mComplexScript = 0;
};

// The description of a font that settings store.
class cVectorialFontInfo {
public:
    cVectorialFontInfo() = default;
    cVectorialFontInfo(const cWString& faceName, int32_t charset, int32_t styleFlags);
    void ConstructDefault();

    // A new font owned by the caller, or null: the face name when installed, else "Arial", else fontconfig's
    // substitute for "Arial".
    cTTFont* CreateFont() const;

    cWString mFaceName;
    int32_t mCharset = 0;
    int32_t mStyleFlags = 0;
};

// Curve flattening in output units: line-to calls on the font up to the end point (the start is the current
// point). A curve is split at its middle while a control point lies farther than about a quarter unit from the
// chord.
void FlattenQuadratic(cVectorialFont* font, double x0, double y0, double cx, double cy, double x2, double y2);
void FlattenCubic(cVectorialFont* font, double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3,
                  double y3);

// Every installed font family once for each character set it covers: (data, empty path, face name, 0, character
// set, style flags of its most regular face masked with kFontStyleMask). Families are reported in name order.
using tFontFamilyCallback = void (*)(void* data, const cFilePath& path, const cWString& faceName, int32_t zero,
                                     int32_t charset, int32_t styleFlags);
void EnumerateFontFamilies(tFontFamilyCallback callback, void* data);
// Every style and script of the family named (at most its first 31 characters are used): (data, face name, script
// name, character set, style name, style flags).
using tFontStyleCallback = void (*)(void* data, const cWString& faceName, const cWString& scriptName, int32_t charset,
                                    const cWString& styleName, int32_t styleFlags);
void EnumerateFontStyles(const cWString& faceName, tFontStyleCallback callback, void* data);

} // namespace nWindowingSystem

// The installed-font list of the text tool, which CreateFont asks: the index of the family whose name equals the
// description's face name without regard to case (-1 when none does), and the name at an index (empty outside the
// list). Until the text tool installs its own, a list built from EnumerateFontFamilies on first use answers; null
// hooks restore it.
using tFindInstalledFontHook = int32_t (*)(const nWindowingSystem::cVectorialFontInfo& info, bool exact);
using tGetInstalledFontNameHook = cWString (*)(int32_t index);
void SetInstalledFontHooks(tFindInstalledFontHook find, tGetInstalledFontNameHook name);
