/*
 * Turns a table of polylines into one small picture file per time code character. Each glyph is
 * drawn twice from the same strokes, thin for the white core and wide for the dark outline, and
 * the two coverages are merged pixel by pixel into a premultiplied image that is then saved. The
 * first failure ends the run with a message on stderr, leaving the files already saved in place.
 */
#include "gui/icon_artwork/time_code_glyphs.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "formats/deep_file.h"
#include "gui/icon_artwork/coverage_canvas.h"
#include "image/rgba_block.h"

namespace {

using nArtwork::cCanvas;
using nArtwork::cPoint;

// The strokes of a glyph, drawn on the digit grid: left, right, top, middle and bottom lines.
constexpr double kL = 3.5, kR = 10.5, kT = 3.5, kM = 13.0, kB = 22.5;
constexpr double kStroke = 2.6;
// Derived from the stroke, 2.6 + 2.8 = 5.4, so a change of stroke width keeps the same extra width
// for the rim.
constexpr double kOutline = kStroke + 2.8;
// The outline's ink: a dark grey that stays visible on black.
constexpr uint8_t kOutlineInk = 0x28;

struct cGlyph {
    const char* file;
    int32_t width;
    std::vector<std::vector<cPoint>> strokes; // polylines; one point makes a dot
};

// The table is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::vector<cGlyph>& Glyphs() {
    static const std::vector<cGlyph> glyphs = {
        {"TimeCode-0.dip",
         kTimeCodeDigitWidth,
         {{{kL, kT}, {kR, kT}, {kR, kB}, {kL, kB}, {kL, kT}}, {{kR, kT}, {kL, kB}}}},
        {"TimeCode-1.dip", kTimeCodeDigitWidth, {{{5.0, 6.5}, {8.0, kT}, {8.0, kB}}, {{5.0, kB}, {11.0, kB}}}},
        {"TimeCode-2.dip", kTimeCodeDigitWidth, {{{kL, kT}, {kR, kT}, {kR, kM}, {kL, kM}, {kL, kB}, {kR, kB}}}},
        {"TimeCode-3.dip", kTimeCodeDigitWidth, {{{kL, kT}, {kR, kT}, {kR, kB}, {kL, kB}}, {{5.5, kM}, {kR, kM}}}},
        {"TimeCode-4.dip", kTimeCodeDigitWidth, {{{kL, kT}, {kL, kM}, {kR, kM}}, {{kR, kT}, {kR, kB}}}},
        {"TimeCode-5.dip", kTimeCodeDigitWidth, {{{kR, kT}, {kL, kT}, {kL, kM}, {kR, kM}, {kR, kB}, {kL, kB}}}},
        {"TimeCode-6.dip", kTimeCodeDigitWidth, {{{kR, kT}, {kL, kT}, {kL, kB}, {kR, kB}, {kR, kM}, {kL, kM}}}},
        {"TimeCode-7.dip", kTimeCodeDigitWidth, {{{kL, kT}, {kR, kT}, {6.0, kB}}}},
        {"TimeCode-8.dip",
         kTimeCodeDigitWidth,
         {{{kL, kT}, {kR, kT}, {kR, kB}, {kL, kB}, {kL, kT}}, {{kL, kM}, {kR, kM}}}},
        {"TimeCode-9.dip", kTimeCodeDigitWidth, {{{kR, kM}, {kL, kM}, {kL, kT}, {kR, kT}, {kR, kB}, {kL, kB}}}},
        {"TimeCode-SemiColon.dip", kTimeCodeMarkWidth, {{{3.0, 9.0}}, {{3.0, 18.0}}}},
        {"TimeCode-Dot.dip", kTimeCodeMarkWidth, {{{3.0, kB}}}},
    };
    return glyphs;
}

void DrawStrokes(cCanvas& canvas, const cGlyph& glyph, double width) {
    for (const std::vector<cPoint>& stroke : glyph.strokes) {
        // One point spans no line, so it becomes a disc. Its size follows the width, 1.82 for the
        // core and 3.78 for the outline, which gives dots a rim too.
        if (stroke.size() == 1) {
            canvas.Disc(stroke[0], width * 0.7);
        } else {
            canvas.Polyline(stroke, width);
        }
    }
}

} // namespace

bool WriteTimeCodeGlyphs(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    for (const cGlyph& glyph : Glyphs()) {
        cCanvas core(glyph.width, kTimeCodeGlyphHeight, 1);
        cCanvas outline(glyph.width, kTimeCodeGlyphHeight, 1);
        DrawStrokes(core, glyph, kStroke);
        DrawStrokes(outline, glyph, kOutline);
        cRGBABlock image(glyph.width, kTimeCodeGlyphHeight);
        if (!image.HasPixels()) {
            std::fprintf(stderr, "out of memory drawing %s\n", glyph.file);
            return false;
        }
        for (int32_t y = 0; y < image.Height(); ++y) {
            cRGBAPixel* row = image.Row(y);
            for (int32_t x = 0; x < image.Width(); ++x) {
                const double white = core.CoverAt(x, y);
                // The larger of both keeps cover - white from going negative, so the ink cannot
                // exceed the alpha. With white 0.5 and cover 1.0 the ink is 127.5 + 20 = 147.5,
                // stored as 148 under alpha 255.
                const double cover = std::max(white, outline.CoverAt(x, y));
                // Premultiplied: white where the stroke is, the outline's ink around it.
                const uint8_t ink = uint8_t(std::lround(255.0 * white + kOutlineInk * (cover - white)));
                row[x] = {ink, ink, ink, uint8_t(std::lround(255.0 * cover))};
            }
        }
        const std::filesystem::path path = folder / glyph.file;
        // Zero means the picture was saved.
        if (SaveDeepImage(path.c_str(), &image) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
