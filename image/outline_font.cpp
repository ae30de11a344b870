/*
 * Finds fonts through fontconfig, opens them with FreeType and turns text into line segments or
 * into measurements. The base class works on code points and has the generic measuring loop; the
 * TrueType class supplies outlines, metrics, kerning and, for Hebrew and Arabic, HarfBuzz shaping.
 * Outlines travel from the loaded glyph through the unit scale and the 2 x 2 transform to the
 * curve flatteners, which report points through the move, line and close callbacks. A transform
 * has to be set before drawing or measuring, since points, advances and box corners all pass
 * through it. The enumeration functions at the end list installed faces by family and by style,
 * and a replaceable pair of hooks picks the face name when a font is created.
 */
#include "image/outline_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "foundation/file_path.h"
#include "image/vector_font_list.h"

namespace nWindowingSystem {

// What a loaded font owns: the FreeType face and, once text has been shaped, a HarfBuzz font that
// holds its own reference to that face. The destructor has to let go of both.
struct cTTFontFace {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr; // made on the first shaping
};

namespace {

// One FreeType library for every outline font; creating and freeing faces goes through its lock.
std::mutex gFreeTypeLock;
FT_Library gFreeType = nullptr;

// Call with gFreeTypeLock held: the test and the creation are not atomic by themselves. A failed
// start leaves the pointer null, so the next call tries again and callers must handle a null
// result.
FT_Library FreeTypeLibrary() {
    if (gFreeType == nullptr && FT_Init_FreeType(&gFreeType) != 0) {
        gFreeType = nullptr;
    }
    return gFreeType;
}

// The font configuration of the outline fonts, loaded on first use and released when the program ends (fontconfig
// keeps parts of it where a leak checker cannot follow).
struct cFontConfig {
    // Loads a configuration object of its own instead of fontconfig's current one, so the
    // destructor can destroy it without taking it from other users of fontconfig in the process.
    cFontConfig() : config(FcInitLoadConfigAndFonts()) {}
    ~cFontConfig() {
        if (config != nullptr) {
            FcConfigDestroy(config);
        }
    }
    FcConfig* config;
};

// The function-local static is built by the first caller, and the language makes that safe when
// several threads arrive together. The result is null when the configuration could not be loaded;
// callers test for it.
FcConfig* FontConfig() {
    static cFontConfig holder;
    return holder.config;
}

cWString FromUtf8(const FcChar8* text) {
    return MultiByteToWString(reinterpret_cast<const char*>(text), 1);
}

// The last value of a list property: for the names of a face, its legacy family and style names ("DejaVu Sans
// Condensed", "Bold"), which set faces of one width or weight range apart as their own family.
cWString LastString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    for (int i = 0;; ++i) {
        FcChar8* next = nullptr;
        if (FcPatternGetString(pattern, object, i, &next) != FcResultMatch || next == nullptr) {
            break;
        }
        // The string belongs to the pattern: it is not freed here, and the pattern must outlive
        // its use.
        value = next;
    }
    return value != nullptr ? FromUtf8(value) : cWString();
}

cWString CutTo31(const cWString& text) {
    return text.Length() > 31 ? cWString(text.Text(), 31) : text;
}

// Splitting stops here whatever the test says, so that points at infinity or of no value cannot split for ever.
constexpr int32_t kMaxSplitDepth = 24;

// Halves the curve until it is flat, then emits one line to its end. The first half recurses and
// the second continues in the loop, so lines come out in order along the curve. The start point is
// never emitted: the caller must already be there.
void FlattenQuadraticAt(cVectorialFont* font, double x0, double y0, double cx, double cy, double x2, double y2,
                        int32_t depth) {
    while (depth < kMaxSplitDepth) {
        const double cross = (cx - x0) * (y2 - y0) - (cy - y0) * (x2 - x0);
        // |cross| / max(|dx|, |dy|) approximates the control point's distance from the chord, and
        // more than 1/4 output unit splits. For (0,0), (4,2), (8,0) cross is -16, and 64 > 8
        // splits; the first half (0,0), (2,1), (4,1) gives 8 > 4 and splits again; its quarters
        // give 1 > 2, which is false, so the whole curve becomes four lines. The negated
        // comparison makes a NaN count as flat, which ends the splitting.
        if (!(4.0 * std::fabs(cross) > std::max(std::fabs(x2 - x0), std::fabs(y2 - y0)))) {
            break;
        }
        const double ax = (x0 + cx) / 2, ay = (y0 + cy) / 2;
        const double bx = (cx + x2) / 2, by = (cy + y2) / 2;
        const double mx = (ax + bx) / 2, my = (ay + by) / 2;
        ++depth;
        FlattenQuadraticAt(font, x0, y0, ax, ay, mx, my, depth);
        x0 = mx, y0 = my, cx = bx, cy = by;
    }
    font->EmitLineTo(x2, y2);
}

// Same scheme as FlattenQuadraticAt with two control points: de Casteljau halving, first half by
// recursion, second half by the loop, and the end point emitted once the piece is flat.
void FlattenCubicAt(cVectorialFont* font, double x0, double y0, double c1x, double c1y, double c2x, double c2y,
                    double x3, double y3, int32_t depth) {
    while (depth < kMaxSplitDepth) {
        const double dx = x3 - x0, dy = y3 - y0;
        const double cross1 = (c1x - x0) * dy - (c1y - y0) * dx;
        const double cross2 = (c2x - x0) * dy - (c2y - y0) * dx;
        const double chord = std::max(std::fabs(dx), std::fabs(dy));
        // A closed loop has no chord to measure against: it splits while its control points lie apart.
        const double reach =
            std::max({std::fabs(c1x - x0), std::fabs(c1y - y0), std::fabs(c2x - x0), std::fabs(c2y - y0)});
        // Both controls have to be within about 1/4 unit of the chord. With start and end equal
        // both cross products are 0 and would pass a loop off as flat, hence the separate test on
        // how far the controls reach from the start. Both tests are negated so that NaN stops the
        // splitting.
        const bool flat = chord > 0 ? !(4.0 * std::max(std::fabs(cross1), std::fabs(cross2)) > chord) : !(reach > 0.25);
        if (flat) {
            break;
        }
        const double ax = (x0 + c1x) / 2, ay = (y0 + c1y) / 2;
        const double bx = (c1x + c2x) / 2, by = (c1y + c2y) / 2;
        const double cx = (c2x + x3) / 2, cy = (c2y + y3) / 2;
        const double abx = (ax + bx) / 2, aby = (ay + by) / 2;
        const double bcx = (bx + cx) / 2, bcy = (by + cy) / 2;
        const double mx = (abx + bcx) / 2, my = (aby + bcy) / 2;
        ++depth;
        FlattenCubicAt(font, x0, y0, ax, ay, abx, aby, mx, my, depth);
        x0 = mx, y0 = my, c1x = bcx, c1y = bcy, c2x = cx, c2y = cy;
    }
    font->EmitLineTo(x3, y3);
}

// Writes code points above 0xFFFF as a surrogate pair, the inverse of the joining in
// cVectorialFont::TextToGlyphs. For 0x1F600, v is 0xF600: the high unit is 0xD800 + 0x3D = 0xD83D
// and the low unit 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(cWString& text, int32_t character) {
    if (character > 0xFFFF && character <= 0x10FFFF) {
        const int32_t v = character - 0x10000;
        text += char16_t(0xD800 + (v >> 10));
        text += char16_t(0xDC00 + (v & 0x3FF));
    } else {
        text += char16_t(character);
    }
}

// Reduces fontconfig's finer scales to two flags: weights below bold, semi-bold included, count as
// regular, and an oblique face counts as italic.
int32_t StyleFlagsOf(int weight, int slant) {
    int32_t flags = 0;
    if (weight >= FC_WEIGHT_BOLD) {
        flags |= kFontStyleBold;
    }
    if (slant != FC_SLANT_ROMAN) {
        flags |= kFontStyleItalic;
    }
    return flags;
}

// The character sets a font covers: every font serves the ANSI set; Hebrew and Arabic when it has their letters.
std::vector<int32_t> CharsetsOf(FcPattern* font) {
    std::vector<int32_t> charsets{kFontCharsetAnsi};
    FcCharSet* coverage = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &coverage) == FcResultMatch && coverage != nullptr) {
        // One letter stands for the whole script: alef, U+05D0 for Hebrew and U+0627 for Arabic.
        if (FcCharSetHasChar(coverage, 0x05D0)) {
            charsets.push_back(kFontCharsetHebrew);
        }
        if (FcCharSetHasChar(coverage, 0x0627)) {
            charsets.push_back(kFontCharsetArabic);
        }
    }
    return charsets;
}

const char16_t* ScriptName(int32_t charset) {
    switch (charset) {
    case kFontCharsetHebrew:
        return u"Hebrew";
    case kFontCharsetArabic:
        return u"Arabic";
    default:
        return u"Western";
    }
}

// One installed face: its family, style name, style flags and character sets.
struct cInstalledFace {
    cWString family;
    cWString style;
    int32_t flags = 0;
    std::vector<int32_t> charsets;
};

// Asks fontconfig for the outline faces with just the properties read below. Returns an empty list
// when there is no configuration. The list is built afresh on every call.
std::vector<cInstalledFace> ListInstalledFaces() {
    std::vector<cInstalledFace> faces;
    FcConfig* config = FontConfig();
    if (config == nullptr) {
        return faces;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            cInstalledFace face;
            // Names are cut before the sort, so families that agree in their first 31 characters
            // end up as one family in the enumerations. EnumerateFontStyles cuts the name it is
            // given in the same way to match.
            face.family = CutTo31(LastString(font, FC_FAMILY));
            if (face.family.IsEmpty()) {
                continue;
            }
            face.style = CutTo31(LastString(font, FC_STYLE));
            // These defaults stand when the face has no weight or slant entry, because a failed
            // lookup leaves its output alone.
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            face.flags = StyleFlagsOf(weight, slant) & kFontStyleMask;
            face.charsets = CharsetsOf(font);
            faces.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // EnumerateFontFamilies depends on this order: faces of one family must be neighbours,
    // compared without case, and the lowest flags must come first because it reports the first
    // face's flags for the family.
    std::sort(faces.begin(), faces.end(), [](const cInstalledFace& a, const cInstalledFace& b) {
        const int32_t byName = a.family.CompareNoCase(b.family);
        if (byName != 0) {
            return byName < 0;
        }
        if (a.flags != b.flags) {
            return a.flags < b.flags;
        }
        return a.style < b.style;
    });
    return faces;
}

// Until the text tool installs its own list, the installed-font hooks answer from the vectorial font list.
int32_t DefaultFindInstalledFont(const cVectorialFontInfo& info, bool) {
    return FindVectorFontIndex(info);
}

cWString DefaultGetInstalledFontName(int32_t index) {
    return GetFontFamilyName(index);
}

// The two hooks work as a pair: the index that the first one answers is what the second one is
// asked to name.
tFindInstalledFontHook gFindInstalledFont = DefaultFindInstalledFont;
tGetInstalledFontNameHook gGetInstalledFontName = DefaultGetInstalledFontName;

} // namespace

// --- cVectorialFont ---

cVectorialFont::~cVectorialFont() = default;

// The unshaped mapping: one code per code point. A high surrogate followed by a low one is joined,
// so 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner
// passes through as its own value, so the loop never reads past the end of the text.
std::vector<int32_t> cVectorialFont::TextToGlyphs(const cWString& text) {
    std::vector<int32_t> codes;
    codes.reserve(size_t(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.Length() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            codes.push_back(0x10000 + ((int32_t(unit) - 0xD800) << 10) + (int32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            codes.push_back(unit);
        }
    }
    return codes;
}

// Ascent and descent point the same way here (cTTFont keeps its descent positive), so their sum
// spans the line. They are added as vectors before the absolute value is taken, which keeps the
// result right for turned text. For a cTTFont of size 20, unturned and at scale 1 and aspect 1,
// the result is (0, 20).
void cVectorialFont::GetLineHeight(double scale, double& x, double& y) {
    double ax = 0, ay = 0, dx = 0, dy = 0;
    GetAscent(scale, ax, ay);
    GetDescent(scale, dx, dy);
    x = std::fabs(ax + dx);
    y = std::fabs(ay + dy);
}

// Goes through TextToGlyphs so that a shaping font gets a glyph code and a plain one a code point.
// A shaping font sees the character on its own, without neighbours to join to, and only the first
// resulting code is drawn.
void cVectorialFont::DrawChar(int32_t character, double scale, double& advanceX, double& advanceY) {
    cWString text;
    AppendCodePoint(text, character);
    const std::vector<int32_t> codes = TextToGlyphs(text);
    if (!codes.empty()) {
        DrawGlyph(codes[0], scale, advanceX, advanceY);
    }
}

void cVectorialFont::GetCharMetrics(int32_t character, double scale, double& offsetX, double& offsetY, double& advanceX,
                                    double& advanceY, double& width, double& height) {
    cWString text;
    AppendCodePoint(text, character);
    const std::vector<int32_t> codes = TextToGlyphs(text);
    if (!codes.empty()) {
        GetGlyphMetrics(codes[0], scale, offsetX, offsetY, advanceX, advanceY, width, height);
    }
}

// The pair is converted together. Shaping may merge both characters into one glyph, which leaves
// no pair to kern, and the result is then zero.
void cVectorialFont::GetCharKerning(int32_t character, int32_t nextCharacter, double scale, double& x, double& y) {
    cWString text;
    AppendCodePoint(text, character);
    AppendCodePoint(text, nextCharacter);
    const std::vector<int32_t> codes = TextToGlyphs(text);
    if (codes.size() >= 2) {
        GetGlyphKerning(codes[0], codes[1], scale, x, y);
    } else {
        x = 0;
        y = 0;
    }
}

// Builds the matrix from y-up font space to an output where ascent has negative y. Size 20 with no
// angle or slant and stretch and aspect 1 gives (20, 0, 0, -20), so (0, 1) lands at (0, -20). A
// slant of 0.2 makes the third term 4 and moves that point to (4, -20). The angle is in radians, a
// positive one turning the baseline towards negative y; aspect divides the y results and must not
// be zero.
void cVectorialFont::SetTextTransform(double size, double angle, double slant, double stretch, double aspect) {
    const double s = std::sin(-angle);
    const double k = std::cos(-angle);
    SetTransform(size * stretch * k, size * stretch * s / aspect, (k * slant + s) * size,
                 (s * slant - k) * size / aspect);
}

bool cVectorialFont::MeasureText(const cWString& text, double& width, double& height, double& left, double& top,
                                 double& endX, double& endY, double letterSpacing, double scale, double advanceFactor) {
    // Characters are walked as code points, a surrogate pair being one.
    std::vector<int32_t> characters = cVectorialFont::TextToGlyphs(text);
    return MeasureItems(characters, true, width, height, left, top, endX, endY, letterSpacing, scale, advanceFactor);
}

bool cVectorialFont::MeasureGlyphs(const std::vector<int32_t>& codes, double& width, double& height, double& left,
                                   double& top, double& endX, double& endY, double letterSpacing, double scale,
                                   double advanceFactor) {
    return MeasureItems(codes, false, width, height, left, top, endX, endY, letterSpacing, scale, advanceFactor);
}

// Walks a pen along the items and joins their boxes. The items are code points when `characters`
// is set and glyph codes otherwise; mixing the two up measures the wrong glyphs. Returns false
// with all outputs zero for an empty list.
bool cVectorialFont::MeasureItems(const std::vector<int32_t>& items, bool characters, double& width, double& height,
                                  double& left, double& top, double& endX, double& endY, double letterSpacing,
                                  double scale, double advanceFactor) {
    width = height = left = top = endX = endY = 0;
    if (items.empty()) {
        return false;
    }
    // Letter spacing is a vector along the baseline and has to turn and scale with the text. It
    // goes through the transform at full scale, not a thousandth of it, so it is a fraction of the
    // cell height: 0.1 at size 20 and scale 1 adds 2 units.
    double extraX = letterSpacing, extraY = 0;
    TransformPoint(scale, extraX, extraY);
    double penX = 0, penY = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        double offsetX = 0, offsetY = 0, advanceX = 0, advanceY = 0, w = 1, h = 1;
        if (characters) {
            GetCharMetrics(items[i], scale, offsetX, offsetY, advanceX, advanceY, w, h);
        } else {
            GetGlyphMetrics(items[i], scale, offsetX, offsetY, advanceX, advanceY, w, h);
        }
        // The metrics' offset runs from the box's top left corner to the pen, so it is subtracted
        // to find the corner.
        const double x0 = penX - offsetX, y0 = penY - offsetY;
        // The first box seeds the bounds. Starting from zero instead would stretch them to the
        // origin even when the box does not touch it.
        if (i == 0) {
            minX = x0, minY = y0, maxX = x0 + w, maxY = y0 + h;
        } else {
            minX = std::min(minX, x0), minY = std::min(minY, y0);
            maxX = std::max(maxX, x0 + w), maxY = std::max(maxY, y0 + h);
        }
        double kernX = 0, kernY = 0;
        if (i + 1 < items.size()) {
            if (characters) {
                GetCharKerning(items[i], items[i + 1], scale, kernX, kernY);
            } else {
                GetGlyphKerning(items[i], items[i + 1], scale, kernX, kernY);
            }
        }
        // Kerning comes with its sign turned, so a positive value pulls the next item closer. The
        // factor scales advance and kerning but not the spacing. Two items of advance 10 with
        // kerning 1, factor 1 and spacing 2 put the pen at 11 and then at 23: spacing is added
        // after the last item too, and is part of endX and endY.
        penX += (advanceX - kernX) * advanceFactor + extraX;
        penY += (advanceY - kernY) * advanceFactor + extraY;
    }
    width = maxX - minX;
    height = maxY - minY;
    left = minX;
    top = minY;
    endX = penX;
    endY = penY;
    return true;
}

// Callbacks are optional: a null one drops its event, here and in the two functions below.
void cVectorialFont::EmitMoveTo(double x, double y) {
    if (mMoveTo != nullptr) {
        mMoveTo(this, x, y);
    }
}

void cVectorialFont::EmitLineTo(double x, double y) {
    if (mLineTo != nullptr) {
        mLineTo(this, x, y);
    }
}

void cVectorialFont::EmitClose() {
    if (mClose != nullptr) {
        mClose(this);
    }
}

// Expects coordinates that are already transformed, since the flatness limit is measured in output
// units. The same holds for FlattenCubic.
void FlattenQuadratic(cVectorialFont* font, double x0, double y0, double cx, double cy, double x2, double y2) {
    FlattenQuadraticAt(font, x0, y0, cx, cy, x2, y2, 0);
}

void FlattenCubic(cVectorialFont* font, double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3,
                  double y3) {
    FlattenCubicAt(font, x0, y0, c1x, c1y, c2x, c2y, x3, y3, 0);
}

// --- cTTFont ---

cTTFont::cTTFont(const cWString& faceName, int32_t charset, int32_t styleFlags) : mFaceName(faceName) {
    // Each early return below leaves the object without a face. The drawing, metrics and kerning
    // methods test mFace for null, so such a font draws nothing and measures as empty 1 x 1 boxes.
    FcConfig* config = FontConfig();
    if (config == nullptr) {
        return;
    }
    const bool bold = (styleFlags & kFontStyleBold) != 0;
    const bool italic = (styleFlags & kFontStyleItalic) != 0;
    FcPattern* pattern = FcPatternCreate();
    {
        cNarrowText name(faceName, true);
        // fontconfig stores its own copy of the name, so the narrow text may end with this block.
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.Data()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: the first applies the configuration's rules
    // and aliases, the second fills in the properties still missing.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the nearest face and not necessarily the requested one. mFamilyName therefore
    // records what was found, while mFaceName keeps what was asked for.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return;
    }
    FcChar8* file = nullptr;
    int index = 0;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    mFamilyName = LastString(match, FC_FAMILY);
    FT_Face face = nullptr;
    if (found) {
        // FreeType needs opening and closing faces on a shared library to be serialised. `file`
        // still points into `match`, so the pattern is destroyed only after the face has been
        // opened.
        std::lock_guard<std::mutex> lock(gFreeTypeLock);
        FT_Library library = FreeTypeLibrary();
        if (library == nullptr || FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0) {
            face = nullptr;
        } else if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
            face = nullptr;
        }
    }
    FcPatternDestroy(match);
    if (face == nullptr) {
        return;
    }

    // The cell height (ascent + descent) is 1000 units: the Windows metrics of the OS/2 table where they are
    // given, the horizontal header's otherwise.
    double ascent = face->ascender;
    // FreeType gives the descender as a negative number below the baseline; it is kept as a
    // positive depth here.
    double descent = -double(face->descender);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    // Metrics that add up to nothing would make the division below fail or flip the glyphs, so the
    // em height takes their place.
    if (!(ascent + descent > 0)) {
        ascent = face->units_per_EM;
        descent = 0;
    }
    // With ascent 1600 and descent 400 the scale is 0.5, giving 800 and 200. The size given to
    // SetTextTransform thus sets the full cell height and not the em.
    mUnitScale = 1000.0 / (ascent + descent);
    mAscent = ascent * mUnitScale;
    mDescent = descent * mUnitScale;

    mFace = new cTTFontFace;
    mFace->face = face;
    // The face file says what it is: styles it lacks are made from its outlines.
    mSyntheticBold = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    mSyntheticItalic = italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    // Decides what an integer code means throughout this class: a glyph index when set, a
    // character when clear.
    mComplexScript = charset == kFontCharsetHebrew || charset == kFontCharsetArabic ? 1 : 0;
    mDesignHeight = 1000.0;
}

cTTFont::~cTTFont() {
    if (mFace != nullptr) {
        // The lock covers both releases because destroying the shaper also gives up a reference to
        // the face, and whichever reference goes last frees it in the shared library.
        std::lock_guard<std::mutex> lock(gFreeTypeLock);
        if (mFace->shaper != nullptr) {
            hb_font_destroy(mFace->shaper); // drops the shaper's reference to the face
        }
        FT_Done_Face(mFace->face);
        delete mFace;
    }
}

// Returns glyph indices in complex script mode and code points otherwise. The result has to go
// back to this same font, whose GlyphIndex reads the codes by the same flag.
std::vector<int32_t> cTTFont::TextToGlyphs(const cWString& text) {
    if (!mComplexScript || mFace == nullptr || text.IsEmpty()) {
        return cVectorialFont::TextToGlyphs(text);
    }
    if (mFace->shaper == nullptr) {
        // Takes a reference of its own on the face, which is why the destructor has two things to
        // release.
        mFace->shaper = hb_ft_font_create_referenced(mFace->face);
    }
    // Tabs are shaped as spaces, which is how they are measured.
    std::u16string units(text.View());
    std::replace(units.begin(), units.end(), u'\t', u' ');
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units.data()), int(units.size()), 0,
                        int(units.size()));
    // Derives script, direction and language from the text, so it must come after the text is
    // added and before shaping.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(mFace->shaper, buffer, nullptr, 0);
    // Ligatures and decompositions change the count: the codes are the glyphs that shaping gave, in visual order.
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<int32_t> codes;
    codes.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        // After shaping this field holds a glyph index and no longer a character. HarfBuzz's
        // positions are not read; advances come from GetGlyphMetrics. The array belongs to the
        // buffer, so it is copied before the buffer is destroyed.
        codes.push_back(int32_t(infos[i].codepoint));
    }
    hb_buffer_destroy(buffer);
    return codes;
}

void cTTFont::SetTransform(double a, double b, double c, double d) {
    mA = a;
    mB = b;
    mC = c;
    mD = d;
}

// Maps (x, y) to (mA x + mC y, mB x + mD y) times scale. Both results are computed before either
// is stored, because the arguments are input and output at once. Callers with values in cell units
// pass scale / 1000.
void cTTFont::TransformPoint(double scale, double& x, double& y) {
    const double tx = (mA * x + mC * y) * scale;
    const double ty = (mB * x + mD * y) * scale;
    x = tx;
    y = ty;
}

void cTTFont::GetAscent(double scale, double& x, double& y) {
    x = 0;
    y = mAscent;
    TransformPoint(scale / 1000.0, x, y);
}

void cTTFont::GetDescent(double scale, double& x, double& y) {
    x = 0;
    y = mDescent;
    TransformPoint(scale / 1000.0, x, y);
}

// mFace must not be null; the callers check. A character the font lacks becomes glyph 0, the
// font's missing-glyph shape, and is drawn and measured like any other.
uint32_t cTTFont::GlyphIndex(int32_t code) const {
    if (code < 0) {
        return UINT32_MAX; // no glyph: loading it fails
    }
    return mComplexScript ? uint32_t(code) : FT_Get_Char_Index(mFace->face, FT_ULong(code));
}

namespace {

// Loads a glyph's unscaled, unhinted outline with the synthetic styles applied. False when it cannot be loaded.
bool LoadOutline(FT_Face face, uint32_t glyph, bool bold, bool italic, double& advance) {
    // The outline stays in the face's single glyph slot until the next load replaces it, so
    // callers use it at once, and one font must not be used by two threads at a time. Coordinates
    // and advance are in font units. `advance` is not written on failure.
    if (glyph >= uint32_t(face->num_glyphs) ||
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    FT_Outline* outline = &face->glyph->outline;
    advance = double(face->glyph->advance.x);
    if (bold) {
        // Strokes grow by a 24th of the em, and the advance with them.
        const FT_Pos strength = FT_Pos(face->units_per_EM / 24);
        // Bold comes before the shear so that strokes are thickened upright. For 2048 units per em
        // the strength is 85.
        FT_Outline_EmboldenXY(outline, strength, strength);
        advance += double(strength);
    }
    if (italic) {
        // x grows by 0x366A / 0x10000, about 0.2126, times y: a point 1000 units up moves about
        // 213 to the right. The baseline stays put, so the advance needs no change.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
        FT_Outline_Transform(outline, &shear);
    }
    return true;
}

} // namespace

void cTTFont::DrawGlyph(int32_t code, double scale, double& advanceX, double& advanceY) {
    if (mFace == nullptr) {
        return;
    }
    double advance = 0;
    if (!LoadOutline(mFace->face, GlyphIndex(code), mSyntheticBold, mSyntheticItalic, advance)) {
        return;
    }
    const FT_Outline& outline = mFace->face->glyph->outline;
    if (outline.n_points <= 0 || outline.n_contours <= 0) {
        return;
    }
    const double s = scale / 1000.0;
    advanceX = advance * mUnitScale;
    advanceY = 0;
    TransformPoint(s, advanceX, advanceY);

    // The outline is copied out of the glyph slot before any callback runs, converted to
    // thousandths of the cell height. Tags are cut down to their two type bits: 1 is on the curve,
    // 0 a quadratic control and 2 a cubic control.
    std::vector<double> points(size_t(outline.n_points) * 2);
    std::vector<uint8_t> tags(size_t(outline.n_points));
    std::vector<int32_t> ends(size_t(outline.n_contours));
    for (int i = 0; i < outline.n_points; ++i) {
        points[size_t(i) * 2] = double(outline.points[i].x) * mUnitScale;
        points[size_t(i) * 2 + 1] = double(outline.points[i].y) * mUnitScale;
        tags[size_t(i)] = uint8_t(FT_CURVE_TAG(outline.tags[i]));
    }
    for (int i = 0; i < outline.n_contours; ++i) {
        ends[size_t(i)] = outline.contours[i];
    }
    // Passes the undivided scale: EmitContours divides by 1000 itself.
    EmitContours(points.data(), tags.data(), ends.data(), outline.n_contours, scale);
}

// Walks each contour as a closed loop and emits move, lines and close. `ends` holds the index of
// each contour's last point, so a contour begins one past the previous end. Points are transformed
// before flattening, which makes the flatness limit apply to the final size.
void cTTFont::EmitContours(const double* points, const uint8_t* tags, const int32_t* ends, int32_t contourCount,
                           double scale) {
    const double s = scale / 1000.0;
    auto at = [&](int32_t i, double& x, double& y) {
        x = points[size_t(i) * 2];
        y = points[size_t(i) * 2 + 1];
        TransformPoint(s, x, y);
    };
    auto isOn = [&](int32_t i) { return (tags[i] & 1) != 0; };
    auto isCubic = [&](int32_t i) { return (tags[i] & 3) == 2; };

    int32_t first = 0;
    // The step reads ends[c] before raising c and not `last`, which the body may have lowered. It
    // also runs on `continue`, so a skipped contour still moves `first` on.
    for (int32_t c = 0; c < contourCount; first = ends[c] + 1, ++c) {
        int32_t last = ends[c];
        if (last < first) {
            break; // contour ends must rise
        }
        if (isCubic(first)) {
            continue; // a contour cannot start with a cubic control point
        }
        double startX, startY;
        at(first, startX, startY);
        double controlX = startX, controlY = startY;
        int32_t point = first;
        if (!isOn(first)) {
            // Starts off the curve: from the last point when that is on it, else from the midpoint of the two.
            double lastX, lastY;
            at(last, lastX, lastY);
            if (isOn(last)) {
                startX = lastX, startY = lastY;
                // The last point now serves as the start and must not be visited again. For points
                // 0 to 3 with 0 off and 3 on, the path starts at 3 and the loop covers 0 to 2.
                --last;
            } else {
                startX = (startX + lastX) / 2, startY = (startY + lastY) / 2;
            }
            // Steps back so that the loop's first increment lands on the first point again, this
            // time as a control.
            --point;
        }
        EmitMoveTo(startX, startY);
        double curX = startX, curY = startY;
        bool broken = false;
        while (point < last && !broken) {
            ++point;
            double x, y;
            at(point, x, y);
            if (isOn(point)) {
                EmitLineTo(x, y);
                curX = x, curY = y;
                continue;
            }
            if (!isCubic(point)) {
                controlX = x, controlY = y;
                bool closed = false;
                // Consumes a run of quadratic controls. It ends at an on-curve point, at the end
                // of the contour, where the curve returns to the start, or at a cubic control,
                // which makes the contour broken. Between controls (0,10) and (10,10) an end point
                // at (5,10) is put in.
                for (;;) {
                    if (point < last) {
                        ++point;
                        double nx, ny;
                        at(point, nx, ny);
                        if (isOn(point)) {
                            FlattenQuadratic(this, curX, curY, controlX, controlY, nx, ny);
                            curX = nx, curY = ny;
                            break;
                        }
                        if (isCubic(point)) {
                            broken = true;
                            break;
                        }
                        // Two quadratic controls in a row meet at their midpoint.
                        const double mx = (controlX + nx) / 2, my = (controlY + ny) / 2;
                        FlattenQuadratic(this, curX, curY, controlX, controlY, mx, my);
                        curX = mx, curY = my;
                        controlX = nx, controlY = ny;
                        continue;
                    }
                    FlattenQuadratic(this, curX, curY, controlX, controlY, startX, startY);
                    closed = true;
                    break;
                }
                if (closed) {
                    break;
                }
                continue;
            }
            // Cubic: two controls, then the end point (the start when the contour runs out).
            if (point + 1 > last || !isCubic(point + 1)) {
                broken = true;
                break;
            }
            double c2x, c2y;
            at(point + 1, c2x, c2y);
            // Moves to the end point. With an on-curve point 0 and controls 1 and 2 as the whole
            // contour, this reaches 3, past `last`, and the curve ends at the start instead.
            point += 2;
            if (point <= last) {
                double ex, ey;
                at(point, ex, ey);
                FlattenCubic(this, curX, curY, x, y, c2x, c2y, ex, ey);
                curX = ex, curY = ey;
                continue;
            }
            FlattenCubic(this, curX, curY, x, y, c2x, c2y, startX, startY);
            break;
        }
        // Runs for broken contours too, so each EmitMoveTo is paired with a close. When the last
        // point is on the curve, this is also what supplies the edge back to the start.
        EmitClose();
    }
}

// Gives the advance, a padded bounding box and the offset from that box's top left corner to the
// pen. Without a face or a loadable outline the result is a 1 x 1 box with no advance. The
// synthetic styles are already in the outline, so they count towards the box.
void cTTFont::GetGlyphMetrics(int32_t code, double scale, double& offsetX, double& offsetY, double& advanceX,
                              double& advanceY, double& width, double& height) {
    offsetX = offsetY = advanceX = advanceY = 0;
    width = height = 1;
    if (mFace == nullptr) {
        return;
    }
    if (code == 9 && !mComplexScript) {
        code = 32; // a tab is measured as a space (shaping fonts turn tabs into spaces before shaping)
    }
    double advance = 0;
    if (!LoadOutline(mFace->face, GlyphIndex(code), mSyntheticBold, mSyntheticItalic, advance)) {
        return;
    }
    FT_BBox box{0, 0, 0, 0};
    if (mFace->face->glyph->outline.n_points > 0) {
        // The control box covers the control points as well: it may exceed the drawn shape but
        // never cuts it, and it needs no search for curve extremes. A blank glyph keeps the zero
        // box and still gets its advance.
        FT_Outline_Get_CBox(&mFace->face->glyph->outline, &box);
    }
    const double bx = double(box.xMax - box.xMin) * mUnitScale;
    const double by = double(box.yMax - box.yMin) * mUnitScale;
    const double ox = double(box.xMin) * mUnitScale;
    const double oy = double(box.yMax) * mUnitScale;
    const double ix = advance * mUnitScale;
    const double s = scale / 1000.0;

    // The box grows by 3 cell units on each side before the transform, and by 2 output units on
    // each side after it. A 500 x 700 box at scale 1 with matrix (20, 0, 0, -20) becomes 0.506 x
    // 0.706, then 10.12 x 14.12, and finally 14.12 x 18.12.
    const double w = (bx + 6) * s, h = (by + 6) * s;
    // (u, v): from the grown box's top left corner to the origin, y-up.
    const double u = (3 - ox) * s, v = (oy + 3) * s;
    advanceX = ix * s * mA;
    advanceY = ix * s * mB;
    const double cornersX[4] = {0, w, 0, w};
    const double cornersY[4] = {0, 0, -h, -h};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Turned or slanted text has its extremes at any of the corners, so all four are transformed
    // and the upright box around them is taken.
    for (int i = 0; i < 4; ++i) {
        const double x = mA * cornersX[i] + mC * cornersY[i];
        const double y = mB * cornersX[i] + mD * cornersY[i];
        minX = i == 0 ? x : std::min(minX, x), maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y), maxY = i == 0 ? y : std::max(maxY, y);
    }
    width = (maxX - minX) + 4;
    height = (maxY - minY) + 4;
    // Moves the origin from the glyph corner to the upright box's corner, plus the 2 units of
    // padding. In the example above, with the box's left edge at 50, u is -0.047 and offsetX is
    // -0.94 + 2 = 1.06.
    offsetX = (mA * u + mC * -v) - minX + 2;
    offsetY = (mB * u + mD * -v) - minY + 2;
}

void cTTFont::GetGlyphKerning(int32_t code, int32_t nextCode, double scale, double& x, double& y) {
    x = 0;
    y = 0;
    if (mFace == nullptr || mComplexScript || !FT_HAS_KERNING(mFace->face)) {
        return;
    }
    FT_Vector kerning{0, 0};
    if (FT_Get_Kerning(mFace->face, GlyphIndex(code), GlyphIndex(nextCode), FT_KERNING_UNSCALED, &kerning) != 0 ||
        kerning.x == 0) {
        return;
    }
    // The sign is turned because MeasureItems subtracts kerning. A font value of -100 at unit
    // scale 0.5 becomes 50, which at size 20 and scale 1 brings the next glyph 1 unit closer.
    x = -double(kerning.x) * mUnitScale;
    y = 0;
    TransformPoint(scale / 1000.0, x, y);
}

// --- cVectorialFontInfo ---

cVectorialFontInfo::cVectorialFontInfo(const cWString& faceName, int32_t charset, int32_t styleFlags)
    : mFaceName(faceName), mCharset(charset), mStyleFlags(styleFlags) {}

void cVectorialFontInfo::ConstructDefault() {
    mFaceName = cWString();
    mCharset = 0;
    mStyleFlags = 0;
}

// Tries the requested face, then Arial with the same character set and style; a negative index
// means not found. The caller owns the returned font and gets null when no usable face could be
// opened.
cTTFont* cVectorialFontInfo::CreateFont() const {
    int32_t index = gFindInstalledFont(*this, true);
    if (index < 0) {
        index = gFindInstalledFont(cVectorialFontInfo(cWString(u"Arial"), mCharset, mStyleFlags), false);
    }
    // Neither installed: fontconfig's substitute for "Arial" (the desktop's sans-serif face).
    const cWString name = index >= 0 ? gGetInstalledFontName(index) : cWString(u"Arial");
    auto* font = new cTTFont(name, mCharset, mStyleFlags);
    if (!font->IsValid()) {
        delete font;
        return nullptr;
    }
    return font;
}

// --- installed fonts ---

void EnumerateFontFamilies(tFontFamilyCallback callback, void* data) {
    if (callback == nullptr) {
        return;
    }
    const std::vector<cInstalledFace> faces = ListInstalledFaces();
    const cFilePath noPath;
    for (size_t i = 0; i < faces.size();) {
        size_t end = i + 1;
        // Finds the end of the run of faces that share a family name; this works only because the
        // list is sorted by family.
        while (end < faces.size() && faces[end].family.CompareNoCase(faces[i].family) == 0) {
            ++end;
        }
        // Faces are sorted by flags within a family: the first is the most regular.
        std::vector<int32_t> charsets;
        for (size_t f = i; f < end; ++f) {
            for (int32_t charset : faces[f].charsets) {
                if (std::find(charsets.begin(), charsets.end(), charset) == charsets.end()) {
                    charsets.push_back(charset);
                }
            }
        }
        std::sort(charsets.begin(), charsets.end());
        // One call per character set in the family. A regular face with ANSI and a bold one with
        // ANSI and Hebrew give two calls, both with the regular face's flags.
        for (int32_t charset : charsets) {
            callback(data, noPath, faces[i].family, 0, charset, faces[i].flags);
        }
        i = end;
    }
}

void EnumerateFontStyles(const cWString& faceName, tFontStyleCallback callback, void* data) {
    if (callback == nullptr) {
        return;
    }
    const cWString name = CutTo31(faceName);
    // Styles arrive in the list's order, by flags and then by style name, once for every character
    // set of the face. A name that is not installed produces no calls.
    for (const cInstalledFace& face : ListInstalledFaces()) {
        if (face.family.CompareNoCase(name) != 0) {
            continue;
        }
        for (int32_t charset : face.charsets) {
            callback(data, face.family, cWString(ScriptName(charset)), charset, face.style, face.flags);
        }
    }
}

} // namespace nWindowingSystem

// A null argument restores the default for that hook alone. Since one hook's index feeds the
// other, replace both together, and not while another thread is creating a font: the pointers are
// read without a lock.
void SetInstalledFontHooks(tFindInstalledFontHook find, tGetInstalledFontNameHook name) {
    nWindowingSystem::gFindInstalledFont = find != nullptr ? find : nWindowingSystem::DefaultFindInstalledFont;
    nWindowingSystem::gGetInstalledFontName = name != nullptr ? name : nWindowingSystem::DefaultGetInstalledFontName;
}
