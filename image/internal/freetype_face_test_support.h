#pragma once
// Test support for text drawn with the program's outline fonts: the font file of a family read straight with
// fontconfig and FreeType, apart from the program's own font code, for the advances, kerning and outlines a text must
// follow and for FreeType's own anti-aliased rendering of a letter.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace nFreeTypeTest {

// The font file of the family opened with FreeType, unscaled: what the program's outline fonts read.
class cFreeTypeFace {
public:
    explicit cFreeTypeFace(const char* family) {
        mConfig = FcInitLoadConfigAndFonts();
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(mConfig, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        mMatch = FcFontMatch(mConfig, pattern, &result);
        FcPatternDestroy(pattern);
        FcChar8* file = nullptr;
        if (mMatch != nullptr && FcPatternGetString(mMatch, FC_FILE, 0, &file) == FcResultMatch &&
            FT_Init_FreeType(&mLibrary) == 0 &&
            FT_New_Face(mLibrary, reinterpret_cast<const char*>(file), 0, &mFace) == 0) {
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2));
            mCell = os2 != nullptr ? double(os2->usWinAscent + os2->usWinDescent)
                                   : double(mFace->ascender - mFace->descender);
        }
    }
    ~cFreeTypeFace() {
        if (mFace != nullptr) {
            FT_Done_Face(mFace);
        }
        if (mLibrary != nullptr) {
            FT_Done_FreeType(mLibrary);
        }
        if (mMatch != nullptr) {
            FcPatternDestroy(mMatch);
        }
        if (mConfig != nullptr) {
            FcConfigDestroy(mConfig);
        }
    }
    cFreeTypeFace(const cFreeTypeFace&) = delete;
    cFreeTypeFace& operator=(const cFreeTypeFace&) = delete;

    bool Valid() const { return mFace != nullptr && mCell > 0; }
    // Font units to pixels at a size: the size is the font's whole cell.
    double Scale(double size) const { return size / mCell; }
    // The advance of a character in font units.
    double Advance(char16_t c) const {
        return FT_Load_Char(mFace, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0 ? double(mFace->glyph->advance.x)
                                                                                  : 0.0;
    }
    // The kerning of a pair from the kern table in font units (negative brings the letters closer).
    double Kerning(char16_t left, char16_t right) const {
        FT_Vector k{0, 0};
        FT_Get_Kerning(mFace, FT_Get_Char_Index(mFace, left), FT_Get_Char_Index(mFace, right), FT_KERNING_UNSCALED, &k);
        return double(k.x);
    }
    // The pen step of each letter of a text to the next one in pixels at the size: advance plus kerning, the last
    // letter's plain advance.
    std::vector<double> Steps(const std::u16string& text, double size) const {
        std::vector<double> steps;
        for (size_t i = 0; i < text.size(); ++i) {
            const double kern = i + 1 < text.size() ? Kerning(text[i], text[i + 1]) : 0.0;
            steps.push_back((Advance(text[i]) + kern) * Scale(size));
        }
        return steps;
    }
    // The outline of a character in font units: its points and whether all lie on the curve.
    bool Outline(char16_t c, std::vector<FT_Vector>& points, bool& allOnCurve) const {
        if (FT_Load_Char(mFace, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
            return false;
        }
        const FT_Outline& outline = mFace->glyph->outline;
        points.assign(outline.points, outline.points + outline.n_points);
        allOnCurve = true;
        for (int32_t i = 0; i < outline.n_points; ++i) {
            allOnCurve = allOnCurve && (outline.tags[i] & 1) != 0;
        }
        return true;
    }

    // A character rendered by FreeType's own anti-aliasing rasteriser from the unhinted outline, placed as the tool
    // places its letters: scaled to the size, the pen at (penX, penY) on a canvas of y pointing down. FreeType cuts
    // curves into lines a sixteenth of a pixel off them at most, so the letter is rendered sixteen times as large and
    // each canvas pixel is the mean of its 16 x 16 pixels there. Coverage 0..1 per pixel, row 0 at the top; empty when
    // FreeType cannot.
    std::vector<double> Render(char16_t c, double size, double penX, double penY, int32_t width, int32_t height) const {
        constexpr int32_t kFine = 16;
        if (FT_Load_Char(mFace, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
            return {};
        }
        const FT_Outline& source = mFace->glyph->outline;
        std::vector<double> coverage(size_t(width) * size_t(height), 0.0);
        if (source.n_points == 0) {
            return coverage;
        }
        const double scale = Scale(size);
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (int32_t i = 0; i < source.n_points; ++i) {
            const double x = penX + double(source.points[i].x) * scale;
            const double y = penY - double(source.points[i].y) * scale;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        const int32_t x0 = std::max(0, int32_t(std::floor(left)) - 1), y0 = std::max(0, int32_t(std::floor(top)) - 1);
        const int32_t x1 = std::min(width, int32_t(std::ceil(right)) + 1);
        const int32_t y1 = std::min(height, int32_t(std::ceil(bottom)) + 1);
        if (x1 <= x0 || y1 <= y0) {
            return coverage;
        }
        const int32_t fineWidth = (x1 - x0) * kFine, fineHeight = (y1 - y0) * kFine;
        FT_Outline outline;
        if (FT_Outline_New(mLibrary, FT_UInt(source.n_points), source.n_contours, &outline) != 0) {
            return {};
        }
        FT_Outline_Copy(&source, &outline);
        // The bitmap's own axis points up from its bottom row.
        for (int32_t i = 0; i < outline.n_points; ++i) {
            const double x = (penX + double(source.points[i].x) * scale - x0) * kFine;
            const double y = (double(y1) - (penY - double(source.points[i].y) * scale)) * kFine;
            outline.points[i].x = FT_Pos(std::lround(x * 64));
            outline.points[i].y = FT_Pos(std::lround(y * 64));
        }
        std::vector<uint8_t> fine(size_t(fineWidth) * size_t(fineHeight), 0);
        FT_Bitmap bitmap;
        FT_Bitmap_Init(&bitmap);
        bitmap.rows = unsigned(fineHeight);
        bitmap.width = unsigned(fineWidth);
        bitmap.pitch = fineWidth;
        bitmap.buffer = fine.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        const bool drawn = FT_Outline_Get_Bitmap(mLibrary, &outline, &bitmap) == 0;
        FT_Outline_Done(mLibrary, &outline);
        if (!drawn) {
            return {};
        }
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                int32_t sum = 0;
                for (int32_t fy = 0; fy < kFine; ++fy) {
                    const uint8_t* row = fine.data() + size_t((y - y0) * kFine + fy) * size_t(fineWidth);
                    for (int32_t fx = 0; fx < kFine; ++fx) {
                        sum += row[(x - x0) * kFine + fx];
                    }
                }
                coverage[size_t(y) * size_t(width) + size_t(x)] = sum / (255.0 * kFine * kFine);
            }
        }
        return coverage;
    }

private:
    FcConfig* mConfig = nullptr;
    FcPattern* mMatch = nullptr;
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    double mCell = 0;
};

} // namespace nFreeTypeTest
