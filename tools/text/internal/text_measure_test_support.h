#pragma once
// Test support for the text tool: a line of text measured straight from the installed font file with fontconfig and
// FreeType, apart from the program's own outline fonts, to check where the tool put its ink.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <string>
#include <vector>

namespace nTextMeasureTest {

// The ink box of a line of text measured straight from the font file with FreeType: the outlines' control boxes in
// font units, scaled as the program scales its outline fonts (the Windows cell of the OS/2 table is the size).
struct cFreeTypeLine {
    bool valid = false;
    double left = 0, right = 0, top = 0, bottom = 0; // relative to the pen start on the baseline, y down
    double advance = 0;
    std::vector<double> glyphLeft, glyphRight; // each glyph's ink, relative to the pen start
};

inline cFreeTypeLine MeasureWithFreeType(const char* family, const std::u16string& text, double size) {
    cFreeTypeLine line;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FT_Init_FreeType(&library) == 0 && FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face) == 0) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const double cell =
            os2 != nullptr ? double(os2->usWinAscent + os2->usWinDescent) : double(face->ascender - face->descender);
        const double scale = size / cell;
        double pen = 0;
        bool first = true;
        for (char16_t c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
                break;
            }
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            const double l = pen + box.xMin * scale, r = pen + box.xMax * scale;
            line.glyphLeft.push_back(l);
            line.glyphRight.push_back(r);
            line.left = first ? l : std::min(line.left, l);
            line.right = first ? r : std::max(line.right, r);
            line.top = first ? -box.yMax * scale : std::min(line.top, -box.yMax * scale);
            line.bottom = first ? -box.yMin * scale : std::max(line.bottom, -box.yMin * scale);
            first = false;
            pen += face->glyph->advance.x * scale;
        }
        line.advance = pen;
        line.valid = !first && line.glyphLeft.size() == text.size();
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    if (config != nullptr) {
        FcConfigDestroy(config);
    }
    return line;
}

} // namespace nTextMeasureTest
