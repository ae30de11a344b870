/*
 * Checks font metrics, glyph outlines, kerning, text shaping, curve flattening and font lookup by
 * running them and comparing the results with known numbers. A test creates a font by description,
 * attaches a cRecorder to its move, line and close callbacks, and draws or measures at a given
 * scale. Expected lengths are font units turned into the 1000-unit cell by kSansUnit, so the tests
 * need the DejaVu families installed. Text transforms and callbacks stay set on a font object,
 * which is why the tests create their own. Hooks for installed fonts are global, and the test that
 * sets them puts the defaults back.
 */
#include "image/outline_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"

namespace {

using nWindowingSystem::cTTFont;
using nWindowingSystem::cVectorialFont;
using nWindowingSystem::cVectorialFontInfo;

// DejaVu Sans: 2048 units to the em, Windows ascent 1901 and descent 483, so 2384 units make the cell of 1000.
constexpr double kSansUnit = 1000.0 / 2384.0;

struct cPoint {
    double x;
    double y;
};

// What a font emitted: the calls in order ('M', 'L', 'C') and their points.
struct cRecorder {
    std::string calls;
    std::vector<cPoint> points;

    // The font keeps a bare pointer to this recorder, so the recorder must stay at its address for
    // as long as the font draws. The lambdas capture nothing and find their recorder again through
    // mUserData. Attaching another recorder to the same font redirects its output from then on.
    void Attach(cVectorialFont& font) {
        font.mUserData = this;
        font.mMoveTo = [](cVectorialFont* f, double x, double y) { Of(f).Add('M', x, y); };
        font.mLineTo = [](cVectorialFont* f, double x, double y) { Of(f).Add('L', x, y); };
        font.mClose = [](cVectorialFont* f) { Of(f).calls += 'C'; };
    }
    static cRecorder& Of(cVectorialFont* font) { return *static_cast<cRecorder*>(font->mUserData); }
    // A close adds a letter to calls but nothing to points, so the two run apart after the first
    // contour: in "MLLLCM" the second move is call 5 but point 4.
    void Add(char call, double x, double y) {
        calls += call;
        points.push_back({x, y});
    }
    size_t Count(char call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }
};

// The EXPECT here reports a null font but does not stop anything, since a fatal ASSERT cannot be
// used in a function that returns a value. Callers therefore assert on the result before they use
// it.
std::unique_ptr<cTTFont> MakeFont(const char16_t* name, int32_t charset = 0, int32_t style = 0) {
    std::unique_ptr<cTTFont> font(cVectorialFontInfo(cWString(name), charset, style).CreateFont());
    EXPECT_NE(font, nullptr) << "no font for the face";
    return font;
}

// The distance of a point from the curve: sampled, then refined around the nearest sample.
double DistanceToQuadratic(cPoint p, cPoint a, cPoint c, cPoint b) {
    auto at = [&](double t) {
        const double u = 1 - t;
        return std::hypot(p.x - (u * u * a.x + 2 * u * t * c.x + t * t * b.x),
                          p.y - (u * u * a.y + 2 * u * t * c.y + t * t * b.y));
    };
    // The coarse pass picks the best of 401 evenly spaced samples, so that the fine search starts
    // in the right valley when the distance has more than one minimum along the curve.
    int nearest = 0;
    for (int i = 1; i <= 400; ++i) {
        nearest = at(i / 400.0) < at(nearest / 400.0) ? i : nearest;
    }
    // The true minimum is taken to lie within one step of the best sample, a bracket at most 0.005
    // wide in t. The clamps keep it on the curve when the best sample is an end.
    double lo = std::max(0.0, (nearest - 1) / 400.0), hi = std::min(1.0, (nearest + 1) / 400.0);
    // Ternary search: each round drops the third next to the worse probe, so the bracket shrinks
    // to two thirds. After 100 rounds its width is down to rounding error.
    for (int i = 0; i < 100; ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        (at(m1) < at(m2) ? hi : lo) = at(m1) < at(m2) ? m2 : m1;
    }
    return at((lo + hi) / 2);
}

// Projects p on the line through a and b and clamps to the segment. For a segment of zero length t
// is 0, which gives the distance to a instead of a division by zero.
double DistanceToSegment(cPoint p, cPoint a, cPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The largest distance of the true quadratic curve from the polyline a, points...
double PolylineError(cPoint a, cPoint c, cPoint b, const std::vector<cPoint>& line) {
    double worst = 0;
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0, u = 1 - t;
        const cPoint q{u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y};
        double best = DistanceToSegment(q, a, line.front());
        for (size_t k = 1; k < line.size(); ++k) {
            best = std::min(best, DistanceToSegment(q, line[k - 1], line[k]));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(OutlineFontTest, CellHeightIsAscentPlusDescent) {
    struct cCase {
        const char16_t* face;
        double ascent; // in units at cell height 1000
    };
    // For DejaVu Sans the ascent is 1901 / 2384 * 1000 = 797.4, which leaves 202.6 for the
    // descent. The last face has a cell of 4266 units, so its ascent of 2408 comes to 564.5.
    const cCase cases[] = {
        {u"DejaVu Sans", 1901 * kSansUnit},
        {u"DejaVu Serif", 1901 * kSansUnit},
        {u"DejaVu Sans Mono", 1901 * kSansUnit},
        {u"DejaVu Math TeX Gyre", 2408 * 1000.0 / 4266.0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(cNarrowText(cWString(c.face)).Data());
        auto font = MakeFont(c.face);
        ASSERT_NE(font, nullptr);
        // Checked first because a substitute face would also yield a font, and the numbers below
        // would then fail for a reason that is hard to see.
        EXPECT_EQ(font->GetFamilyName(), cWString(c.face));
        EXPECT_EQ(font->mDesignHeight, 1000.0);
        // The outputs start at -1 so that a horizontal part left unwritten cannot pass for the
        // expected 0.
        double ax = -1, ay = -1, dx = -1, dy = -1, hx = -1, hy = -1;
        font->GetAscent(1000, ax, ay);
        font->GetDescent(1000, dx, dy);
        font->GetLineHeight(1000, hx, hy);
        EXPECT_NEAR(ay, c.ascent, 1e-9);
        EXPECT_NEAR(ay + dy, 1000.0, 1e-9);
        EXPECT_EQ(ax, 0.0);
        EXPECT_EQ(hx, 0.0);
        EXPECT_NEAR(hy, 1000.0, 1e-9);
        // Scale 500 halves everything.
        font->GetLineHeight(500, hx, hy);
        EXPECT_NEAR(hy, 500.0, 1e-9);
    }
}

// SetTextTransform takes the size, the rotation in radians, the slant, the stretch and the aspect,
// and replaces what was set before. It also turns y downwards, so an upright vector comes out
// negative throughout this test.
TEST(OutlineFontTest, TextTransformTurnsOutputDownAndRotates) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    // Size 2, no rotation: y-up ascent becomes y-down output.
    font->SetTextTransform(2.0, 0.0, 0.0, 1.0, 1.0);
    double x = 0, y = 0;
    font->GetAscent(1000, x, y);
    EXPECT_NEAR(x, 0.0, 1e-9);
    EXPECT_NEAR(y, -2 * 1901 * kSansUnit, 1e-9);
    // Stretch and aspect act on x and y apart.
    font->SetTextTransform(1.0, 0.0, 0.0, 3.0, 2.0);
    // TransformPoint works in place, so x and y are set anew before each call. Here the stretch
    // gives 1 * 3 = 3, and the aspect divides the height: 1 / 2 = 0.5, negative because y points
    // down.
    x = 1, y = 1;
    font->TransformPoint(1.0, x, y);
    EXPECT_NEAR(x, 3.0, 1e-12);
    EXPECT_NEAR(y, -0.5, 1e-12);
    // A quarter turn: the advance direction (1, 0) points up the screen, i.e. to negative y.
    font->SetTextTransform(1.0, M_PI / 2, 0.0, 1.0, 1.0);
    x = 1, y = 0;
    font->TransformPoint(1.0, x, y);
    // A tolerance is needed because the cosine of the double nearest to a quarter turn is about
    // 6e-17, not 0.
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_NEAR(y, -1.0, 1e-12);
    // Slant leans the top of the glyph forward.
    font->SetTextTransform(1.0, 0.0, 0.5, 1.0, 1.0);
    x = 0, y = 1;
    font->TransformPoint(1.0, x, y);
    EXPECT_NEAR(x, 0.5, 1e-12);
    EXPECT_NEAR(y, -1.0, 1e-12);
}

TEST(OutlineFontTest, GlyphOutlinesAreClosedContours) {
    struct cCase {
        char16_t character;
        size_t contours;
    };
    // The counts include the holes: "O" is a ring of two contours, "B" an outer edge with two
    // holes, and "%" two rings and a bar, 2 + 2 + 1 = 5.
    const cCase cases[] = {{u'l', 1}, {u'O', 2}, {u'i', 2}, {u'B', 3}, {u'8', 3}, {u'%', 5}};
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    font->SetTextTransform(1.0, 0.0, 0.0, 1.0, 1.0); // y-down, as the metrics box is
    for (const cCase& c : cases) {
        SCOPED_TRACE(char(c.character));
        cRecorder recorder;
        recorder.Attach(*font);
        // Values that no advance here would have, so the checks below show that DrawChar wrote
        // both outputs.
        double ax = -7, ay = -7;
        font->DrawChar(c.character, 1000, ax, ay);
        EXPECT_EQ(recorder.Count('M'), c.contours);
        EXPECT_EQ(recorder.Count('C'), c.contours);
        // Every contour is move, lines, close.
        for (size_t i = 0; i < recorder.calls.size(); ++i) {
            if (recorder.calls[i] == 'M') {
                // A move may come first or straight after a close. Together with the equal counts
                // and the final close this shows that contours do not overlap or stay open.
                EXPECT_TRUE(i == 0 || recorder.calls[i - 1] == 'C');
                ASSERT_LT(i + 1, recorder.calls.size());
                EXPECT_EQ(recorder.calls[i + 1], 'L');
            }
        }
        EXPECT_EQ(recorder.calls.back(), 'C');
        EXPECT_GT(ax, 0);
        EXPECT_EQ(ay, 0);
        // The points stay in the glyph's box, at least 5 units inside (3 of growth, 2 of margin).
        double ox, oy, mx, my, w, h;
        // The origin is given as an offset from the box to the pen, so the box starts at (-ox,
        // -oy) and ends at (-ox + w, -oy + h). The checks below ask for a gap of exactly 5 on all
        // four sides, so the flattened outline has to reach the glyph's real extremes.
        font->GetCharMetrics(c.character, 1000, ox, oy, mx, my, w, h);
        EXPECT_DOUBLE_EQ(mx, ax);
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (const cPoint& p : recorder.points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        EXPECT_NEAR(minX - -ox, 5, 1e-9);
        EXPECT_NEAR(-ox + w - maxX, 5, 1e-9);
        EXPECT_NEAR(minY - -oy, 5, 1e-9);
        EXPECT_NEAR(-oy + h - maxY, 5, 1e-9);
    }
}

TEST(OutlineFontTest, StraightGlyphIsItsPointsAndCurvesFollowTheScale) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    // "l" is a rectangle of four points: the closing edge is left to the close call.
    cRecorder stem;
    stem.Attach(*font);
    double ax = 0, ay = 0;
    font->DrawChar(u'l', 1000, ax, ay);
    EXPECT_EQ(stem.calls, "MLLLC");
    // The advance is 569 font units, or 238.7 at scale 1000, and a tenth of that at scale 100.
    EXPECT_NEAR(ax, 569 * kSansUnit, 1e-9);
    font->DrawChar(u'l', 100, ax, ay);
    EXPECT_NEAR(ax, 56.9 * kSansUnit, 1e-9);

    // Flattening works in output units: a larger "O" needs more segments.
    size_t previous = 0;
    // The count has to grow strictly at every step. Flattening in font units before scaling would
    // give the same number of lines at all four sizes.
    for (double scale : {10.0, 100.0, 1000.0, 10000.0}) {
        cRecorder round;
        round.Attach(*font);
        font->DrawChar(u'O', scale, ax, ay);
        EXPECT_GT(round.Count('L'), previous) << scale;
        previous = round.Count('L');
    }
}

TEST(OutlineFontTest, SpaceHasNoOutlineButAnAdvanceAndTabMeasuresAsSpace) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    cRecorder recorder;
    recorder.Attach(*font);
    double ax = -7, ay = -7;
    font->DrawChar(u' ', 1000, ax, ay);
    EXPECT_TRUE(recorder.calls.empty());
    // With nothing to draw, DrawChar leaves the advance outputs as they were. Code that moves the
    // pen over a space has to take the advance from GetCharMetrics or set the outputs beforehand.
    EXPECT_EQ(ax, -7);
    EXPECT_EQ(ay, -7);

    // The slots follow the argument order of GetCharMetrics: origin x and y, advance x and y,
    // width, height. Index 2 is thus the horizontal advance, 651 units or 273.1, and indices 4 and
    // 5 are the box size.
    double space[6], tab[6];
    font->GetCharMetrics(u' ', 1000, space[0], space[1], space[2], space[3], space[4], space[5]);
    font->GetCharMetrics(u'\t', 1000, tab[0], tab[1], tab[2], tab[3], tab[4], tab[5]);
    EXPECT_NEAR(space[2], 651 * kSansUnit, 1e-9);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(space[i], tab[i]) << i;
    }
    // An empty box still gets its 3-unit growth and 2-unit margins.
    EXPECT_NEAR(space[4], 10.0, 1e-9);
    EXPECT_NEAR(space[5], 10.0, 1e-9);
}

TEST(OutlineFontTest, GlyphMetricsFollowTheTransform) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    // "l": x 193..377, y 0..1556 font units.
    double ox, oy, ax, ay, w, h;
    font->GetCharMetrics(u'l', 1000, ox, oy, ax, ay, w, h);
    // The growth and the margin apply on both sides, which gives 2 * 3 + 2 * 2 = 10. The width is
    // 184 units or 77.2, plus 10, and the height 652.7 plus 10.
    EXPECT_NEAR(w, (377 - 193) * kSansUnit + 6 + 4, 1e-9);
    EXPECT_NEAR(h, 1556 * kSansUnit + 6 + 4, 1e-9);
    // The left edge of the box, -ox, is 193 units less the 5 of padding: 81.0 - 5 = 76.0. No text
    // transform is set, so y still points up, and oy works out to 5: the box begins 5 below the
    // baseline.
    EXPECT_NEAR(ox, 3 - 193 * kSansUnit + 2, 1e-9);
    EXPECT_NEAR(oy, -(1556 * kSansUnit + 3) + h - 2, 1e-9);
    // A quarter turn swaps the box's sides and turns the advance.
    font->SetTransform(0, 1, -1, 0);
    double ox2, oy2, ax2, ay2, w2, h2;
    font->GetCharMetrics(u'l', 1000, ox2, oy2, ax2, ay2, w2, h2);
    EXPECT_NEAR(w2, h, 1e-9);
    EXPECT_NEAR(h2, w, 1e-9);
    EXPECT_NEAR(ax2, 0, 1e-9);
    EXPECT_NEAR(ay2, ax, 1e-9);
    // A code the font cannot give leaves the initial outputs.
    font->GetGlyphMetrics(-5, 1000, ox, oy, ax, ay, w, h);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

// GetCharKerning reports how far the second glyph moves back, so its sign is opposite to the
// table's. For "AV" in DejaVu Sans the table has -131 units and x is +54.9, while the measured
// text gets shorter by the same 54.9.
TEST(OutlineFontTest, KerningPairsComeFromTheKernTable) {
    struct cCase {
        const char16_t* face;
        char16_t first, second;
        double amount; // font units at cell height 1000, as the pair tightens the text
    };
    const cCase cases[] = {
        {u"DejaVu Sans", u'A', u'V', -131 * kSansUnit},
        {u"DejaVu Sans", u'T', u'o', -348 * kSansUnit},
        {u"DejaVu Serif", u'A', u'V', -102 * kSansUnit},
        {u"DejaVu Sans", u'o', u'o', 0},
        {u"DejaVu Sans Mono", u'A', u'V', 0}, // no kern table
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.first)) + char(c.second));
        auto font = MakeFont(c.face);
        ASSERT_NE(font, nullptr);
        double x = 99, y = 99;
        font->GetCharKerning(c.first, c.second, 1000, x, y);
        EXPECT_NEAR(x, -c.amount, 1e-9);
        EXPECT_EQ(y, 0);
        // Laid out, the pair's pen moves by the two advances plus the amount.
        double a1, a2, unused;
        // The advance is the third output. The others go to one shared variable, since their
        // values do not matter here.
        font->GetCharMetrics(c.first, 1000, unused, unused, a1, unused, unused, unused);
        font->GetCharMetrics(c.second, 1000, unused, unused, a2, unused, unused, unused);
        const char16_t pair[] = {c.first, c.second, 0};
        double w, h, left, top, endX, endY;
        ASSERT_TRUE(font->MeasureText(cWString(pair), w, h, left, top, endX, endY, 0, 1000, 1));
        EXPECT_NEAR(endX, a1 + a2 + c.amount, 1e-9);
    }
}

TEST(OutlineFontTest, MeasureLaysTextAlongThePen) {
    auto font = MakeFont(u"DejaVu Sans Mono");
    ASSERT_NE(font, nullptr);
    // Nonzero starting values show that the failed call clears its outputs instead of leaving them
    // as they were.
    double w = 5, h = 5, left = 5, top = 5, endX = 5, endY = 5;
    EXPECT_FALSE(font->MeasureText(cWString(), w, h, left, top, endX, endY, 0, 1000, 1));
    EXPECT_EQ(w + h + left + top + endX + endY, 0);
    EXPECT_FALSE(font->MeasureGlyphs({}, w, h, left, top, endX, endY, 0, 1000, 1));

    const double advance = 1233 * kSansUnit;
    struct cCase {
        double spacing, scale, factor;
        double endX;
    };
    // The pen moves by advance * scale / 1000 * factor + spacing * scale per glyph, the last one
    // included. In the final case the advance part is 3 * 0.1 * 2 = 0.6 advances and the spacing
    // part 3 * 0.01 * 100 = 3: the factor does not touch the spacing.
    const cCase cases[] = {
        {0, 1000, 1, 3 * advance},
        {10, 1000, 1, 3 * advance + 3 * 10 * 1000}, // spacing goes through the scale itself
        {0, 500, 1, 1.5 * advance},
        {0, 1000, 0.5, 1.5 * advance},
        {0.01, 100, 2, 0.6 * advance + 3},
    };
    for (const cCase& c : cases) {
        ASSERT_TRUE(font->MeasureText(cWString(u"iii"), w, h, left, top, endX, endY, c.spacing, c.scale, c.factor));
        EXPECT_NEAR(endX, c.endX, 1e-9) << c.spacing << " " << c.scale << " " << c.factor;
        EXPECT_EQ(endY, 0);
    }
    // The box of one glyph is its metrics box placed at the pen.
    double ox, oy, ax, ay, gw, gh;
    font->GetCharMetrics(u'M', 1000, ox, oy, ax, ay, gw, gh);
    ASSERT_TRUE(font->MeasureText(cWString(u"M"), w, h, left, top, endX, endY, 0, 1000, 1));
    EXPECT_DOUBLE_EQ(w, gw);
    EXPECT_DOUBLE_EQ(h, gh);
    EXPECT_DOUBLE_EQ(left, -ox);
    EXPECT_DOUBLE_EQ(top, -oy);
    // Two glyphs: the union runs from the first box's left to the second box's right.
    ASSERT_TRUE(font->MeasureText(cWString(u"MM"), w, h, left, top, endX, endY, 0, 1000, 1));
    // The second box is the first one moved by one advance, so the union is one advance wider than
    // a single glyph's box. The side padding is counted once, not per glyph.
    EXPECT_NEAR(w, ax + gw, 1e-9);
    // Characters and their codes measure alike for a font whose codes are characters.
    double w2, h2, left2, top2, endX2, endY2;
    ASSERT_TRUE(
        font->MeasureGlyphs(font->TextToGlyphs(cWString(u"MM")), w2, h2, left2, top2, endX2, endY2, 0, 1000, 1));
    EXPECT_EQ(w2, w);
    EXPECT_EQ(endX2, endX);
}

TEST(OutlineFontTest, SurrogatePairsAreOneCharacter) {
    auto font = MakeFont(u"DejaVu Math TeX Gyre");
    ASSERT_NE(font, nullptr);
    // A valid pair decodes to 0x10000 + (0xD835 - 0xD800) * 0x400 + 0 = 0x1D400. The later halves
    // have no partner next to them, and they pass through as codes of their own, so no character
    // of the text is lost.
    const char16_t text[] = {u'a', 0xD835, 0xDC00, u'b', 0xD835, u'c', 0xDC00, 0};
    const std::vector<int32_t> codes = font->TextToGlyphs(cWString(text));
    EXPECT_EQ(codes, (std::vector<int32_t>{u'a', 0x1D400, u'b', 0xD835, u'c', 0xDC00}));

    // U+1D400 (bold capital A) is drawn from its own glyph, and measured as one.
    cRecorder recorder;
    recorder.Attach(*font);
    double ax = 0, ay = 0;
    font->DrawChar(0x1D400, 1000, ax, ay);
    EXPECT_EQ(recorder.Count('M'), 2u);
    EXPECT_GT(ax, 0);
    const char16_t pair[] = {0xD835, 0xDC00, 0};
    double w, h, left, top, endX, endY;
    ASSERT_TRUE(font->MeasureText(cWString(pair), w, h, left, top, endX, endY, 0, 1000, 1));
    // Measuring the two halves apart would add two advances; a single one shows that MeasureText
    // decodes pairs in the same way as TextToGlyphs.
    EXPECT_DOUBLE_EQ(endX, ax);
}

TEST(OutlineFontTest, SyntheticStylesOnlyWhereTheFamilyLacksThem) {
    struct cCase {
        const char16_t* face;
        int32_t style;
        bool syntheticBold, syntheticItalic;
    };
    const cCase cases[] = {
        {u"DejaVu Sans", nWindowingSystem::kFontStyleBold, false, false},
        {u"DejaVu Sans", nWindowingSystem::kFontStyleItalic, false, false},
        {u"DejaVu Math TeX Gyre", nWindowingSystem::kFontStyleBold, true, false},
        {u"DejaVu Math TeX Gyre", nWindowingSystem::kFontStyleItalic, false, true},
        {u"DejaVu Math TeX Gyre", nWindowingSystem::kFontStyleBold | nWindowingSystem::kFontStyleItalic, true, true},
        {u"DejaVu Math TeX Gyre", nWindowingSystem::kFontStyleUnderline, false, false},
    };
    // The unstyled face is the yardstick for the styled ones below, drawn at the same scale so
    // that widths and positions compare directly.
    auto plain = MakeFont(u"DejaVu Math TeX Gyre");
    ASSERT_NE(plain, nullptr);
    cRecorder plainStem;
    plainStem.Attach(*plain);
    double plainAdvance = 0, unused = 0;
    plain->DrawChar(u'l', 1000, plainAdvance, unused);
    // Finds the horizontal range and the x of the highest point; y points up because no text
    // transform is set. The comparison is strict, so among points of equal height the first drawn
    // counts, which picks the same corner in the plain and the styled stem. The recorder must hold
    // at least one point.
    auto extent = [](const cRecorder& r, double& minX, double& maxX, double& topX) {
        minX = maxX = r.points[0].x;
        double topY = r.points[0].y;
        topX = minX;
        for (const cPoint& p : r.points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            if (p.y > topY) {
                topY = p.y, topX = p.x;
            }
        }
    };
    double plainMin, plainMax, plainTop;
    extent(plainStem, plainMin, plainMax, plainTop);

    for (const cCase& c : cases) {
        SCOPED_TRACE(c.style);
        auto font = MakeFont(c.face, 0, c.style);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->HasSyntheticBold(), c.syntheticBold);
        EXPECT_EQ(font->HasSyntheticItalic(), c.syntheticItalic);
        // The measurements below compare with the plain DejaVu Math TeX Gyre stem and mean nothing
        // for another family.
        if (cWString(c.face) != cWString(u"DejaVu Math TeX Gyre")) {
            // The family's own faces are used.
            EXPECT_EQ(font->GetFamilyName(), cWString(c.face));
            continue;
        }
        cRecorder stem;
        stem.Attach(*font);
        double advance = 0;
        font->DrawChar(u'l', 1000, advance, unused);
        double minX, maxX, topX;
        extent(stem, minX, maxX, topX);
        if (c.syntheticBold) {
            EXPECT_GT(maxX - minX, plainMax - plainMin + 5);
            EXPECT_GT(advance, plainAdvance);
        } else {
            EXPECT_DOUBLE_EQ(advance, plainAdvance);
        }
        if (c.syntheticItalic) {
            EXPECT_GT(topX - plainTop, 20); // the top leans to the right
        } else if (!c.syntheticBold) {
            EXPECT_DOUBLE_EQ(topX, plainTop);
        }
    }
}

// The charset given at creation decides whether TextToGlyphs shapes the text. For the Latin font
// the codes are the characters themselves; for the Arabic and Hebrew ones they are glyph codes,
// which belong with DrawGlyph and MeasureGlyphs of the same font.
TEST(OutlineFontTest, ShapedTextTakesItsGlyphCountFromShaping) {
    auto latin = MakeFont(u"DejaVu Sans");
    auto arabic = MakeFont(u"DejaVu Sans", nWindowingSystem::kFontCharsetArabic);
    auto hebrew = MakeFont(u"DejaVu Sans", nWindowingSystem::kFontCharsetHebrew);
    ASSERT_TRUE(latin && arabic && hebrew);
    EXPECT_FALSE(latin->IsComplexScript());
    EXPECT_TRUE(arabic->IsComplexScript());
    EXPECT_TRUE(hebrew->IsComplexScript());

    // Lam and alef join into one ligature: two characters, one glyph.
    const cWString lamAlef(u"\u0644\u0627");
    const std::vector<int32_t> ligature = arabic->TextToGlyphs(lamAlef);
    ASSERT_EQ(ligature.size(), 1u);
    EXPECT_EQ(latin->TextToGlyphs(lamAlef).size(), 2u);
    // Every glyph of the shaped text can be drawn and measured.
    cRecorder recorder;
    recorder.Attach(*arabic);
    double ax = 0, ay = 0;
    arabic->DrawGlyph(ligature[0], 1000, ax, ay);
    EXPECT_GT(recorder.Count('M'), 0u);
    EXPECT_GT(ax, 0);
    double w, h, left, top, endX, endY;
    ASSERT_TRUE(arabic->MeasureGlyphs(ligature, w, h, left, top, endX, endY, 0, 1000, 1));
    EXPECT_DOUBLE_EQ(endX, ax);

    // Right-to-left text comes back in visual order: alef-bet as bet, alef.
    const std::vector<int32_t> alefBet = hebrew->TextToGlyphs(cWString(u"\u05D0\u05D1"));
    const std::vector<int32_t> alef = hebrew->TextToGlyphs(cWString(u"\u05D0"));
    const std::vector<int32_t> bet = hebrew->TextToGlyphs(cWString(u"\u05D1"));
    ASSERT_EQ(alefBet.size(), 2u);
    // The glyph codes are not written out, as they depend on the installed font. Shaping each
    // letter alone gives the codes to compare with, here in reversed order.
    EXPECT_EQ(alefBet, (std::vector<int32_t>{bet[0], alef[0]}));
    // Tabs are shaped as spaces.
    EXPECT_EQ(arabic->TextToGlyphs(cWString(u"a\tb")), arabic->TextToGlyphs(cWString(u"a b")));
    // Glyph codes of a shaping font have no kerning pairs.
    const std::vector<int32_t> av = arabic->TextToGlyphs(cWString(u"AV"));
    ASSERT_EQ(av.size(), 2u);
    // Set to 9 so that the zeros below must have been written by the call.
    double kx = 9, ky = 9;
    arabic->GetGlyphKerning(av[0], av[1], 1000, kx, ky);
    EXPECT_EQ(kx, 0);
    EXPECT_EQ(ky, 0);
}

TEST(OutlineFontTest, FlatteningStaysNearTheCurve) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    struct cCase {
        cPoint a, c, b;
        size_t lines; // 0: more than one, checked against the curve
    };
    // A quadratic bends half as far as its control stands off the chord, so the third case bends
    // by 0.025 and the arch by 50. In the second case x = 40t - 30t², which runs out to 13.3 at t
    // = 2/3 and returns to 10; one line to the end point is still the expected result.
    const cCase cases[] = {
        {{0, 0}, {5, 0}, {10, 0}, 1},        // control on the chord
        {{0, 0}, {20, 20}, {10, 10}, 1},     // control on the chord's line, beyond its end
        {{0, 0}, {5, 0.05}, {10, 0}, 1},     // bends by less than the tolerance
        {{0, 0}, {50, 100}, {100, 0}, 0},    // a high arch
        {{3, 7}, {-40, 2}, {12, -30}, 0},    // any direction
        {{0, 0}, {1000, 0}, {1000, 1000}, 0} // a quarter of a large circle
    };
    for (const cCase& c : cases) {
        cRecorder recorder;
        recorder.Attach(*font);
        // The function emits lines but no move, and it assumes that the pen already stands on the
        // start point. The end must be met exactly, not nearly, so that the next piece of a
        // contour starts where this one stops.
        nWindowingSystem::FlattenQuadratic(font.get(), c.a.x, c.a.y, c.c.x, c.c.y, c.b.x, c.b.y);
        ASSERT_FALSE(recorder.points.empty());
        EXPECT_EQ(recorder.points.back().x, c.b.x);
        EXPECT_EQ(recorder.points.back().y, c.b.y);
        if (c.lines != 0) {
            EXPECT_EQ(recorder.calls, std::string(c.lines, 'L'));
            continue;
        }
        EXPECT_GT(recorder.points.size(), 4u);
        // Two limits work together: the curve may lie up to 0.25 from the lines between the
        // points, while the points themselves must sit on the curve to within 0.01. Either check
        // alone would accept output that the other rejects.
        EXPECT_LT(PolylineError(c.a, c.c, c.b, recorder.points), 0.25);
        for (const cPoint& p : recorder.points) {
            EXPECT_LT(DistanceToQuadratic(p, c.a, c.c, c.b), 0.01);
        }
    }
}

TEST(OutlineFontTest, CubicFlatteningStaysNearTheCurve) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    // The curve is evaluated directly from the cubic Bernstein form, so the check does not depend
    // on the flattening code it judges.
    auto cubic = [](cPoint a, cPoint c1, cPoint c2, cPoint b, double t) {
        const double u = 1 - t;
        return cPoint{u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * b.x,
                      u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * b.y};
    };
    struct cCase {
        cPoint a, c1, c2, b;
        bool straight;
    };
    // In the third case x' = 300(1 - 2t)² and y' = 300(1 - 2t), so both vanish at t = 1/2 and the
    // curve has a sharp tip at (50, 75). In the last case the chord has no length, so a test of
    // distance from the chord's line has no direction to work with, and the loop must still not
    // collapse into a single point.
    const cCase cases[] = {
        {{0, 0}, {3, 0}, {7, 0}, {10, 0}, true},
        {{0, 0}, {0, 100}, {100, 100}, {100, 0}, false},
        {{0, 0}, {100, 100}, {0, 100}, {100, 0}, false}, // an S crossing its chord
        {{0, 0}, {100, 0}, {100, 100}, {0, 0}, false},   // a loop back to its start
    };
    for (const cCase& c : cases) {
        cRecorder recorder;
        recorder.Attach(*font);
        nWindowingSystem::FlattenCubic(font.get(), c.a.x, c.a.y, c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.b.x, c.b.y);
        ASSERT_FALSE(recorder.points.empty());
        EXPECT_EQ(recorder.points.back().x, c.b.x);
        EXPECT_EQ(recorder.points.back().y, c.b.y);
        if (c.straight) {
            EXPECT_EQ(recorder.calls, "L");
            continue;
        }
        EXPECT_GT(recorder.points.size(), 8u);
        // Each sample of the curve lies near the polyline.
        std::vector<cPoint> line{c.a};
        line.insert(line.end(), recorder.points.begin(), recorder.points.end());
        for (int i = 0; i <= 500; ++i) {
            const cPoint q = cubic(c.a, c.c1, c.c2, c.b, i / 500.0);
            double best = std::numeric_limits<double>::max();
            for (size_t k = 1; k < line.size(); ++k) {
                best = std::min(best, DistanceToSegment(q, line[k - 1], line[k]));
            }
            EXPECT_LT(best, 0.3) << i;
        }
    }
}

// Comparisons with NaN are false, so a subdivision that goes on until the piece is flat needs
// another limit to end. Each call must still give at least one line, hence the 3, and the upper
// bound shows that the splitting stays limited.
TEST(OutlineFontTest, FlatteningEndsOnPointsWithoutValue) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    cRecorder recorder;
    recorder.Attach(*font);
    nWindowingSystem::FlattenQuadratic(font.get(), 0, 0, inf, 1, 10, 0);
    nWindowingSystem::FlattenQuadratic(font.get(), 0, 0, nan, nan, 10, 0);
    nWindowingSystem::FlattenCubic(font.get(), 0, 0, inf, -inf, 5, 5, 10, 0);
    EXPECT_GE(recorder.Count('L'), 3u);
    EXPECT_LT(recorder.Count('L'), 100000u);
}

// EmitContours takes x, y pairs, one tag per point and, for each contour, the index of its last
// point, inclusive. Coordinates are multiplied by scale / 1000, so 1000 leaves them unchanged. Two
// quadratic controls in a row imply a point on the curve halfway between them.
TEST(OutlineFontTest, ContourRecordsMakeCurvesAndLines) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    const uint8_t on = 1, quad = 0, cub = 2;
    cRecorder recorder;
    recorder.Attach(*font);

    // Three quadratic controls whose curves bend by less than the tolerance: one line each, meeting at the
    // midpoints of neighbouring controls.
    {
        // The implied points are at x = (100 + 200) / 2 = 150 and (200 + 300) / 2 = 250. The
        // contour ends at 400, away from its start, and the edge back is left to the close call.
        const double points[] = {0, 0, 100, 0.01, 200, 0, 300, 0.01, 400, 0};
        const uint8_t tags[] = {on, quad, quad, quad, on};
        const int32_t ends[] = {4};
        font->EmitContours(points, tags, ends, 1, 1000);
        EXPECT_EQ(recorder.calls, "MLLLC");
        ASSERT_EQ(recorder.points.size(), 4u);
        EXPECT_NEAR(recorder.points[1].x, 150, 1e-9);
        EXPECT_NEAR(recorder.points[2].x, 250, 1e-9);
        EXPECT_EQ(recorder.points[3].x, 400);
    }
    // A bent B-spline: the pieces meet at the midpoint of controls 1 and 2.
    {
        // Starting from an empty recorder keeps the contours of the previous block out of the
        // counts below.
        recorder = cRecorder();
        recorder.Attach(*font);
        const double points[] = {0, 0, 0, 100, 100, 100, 100, 0};
        const uint8_t tags[] = {on, quad, quad, on};
        const int32_t ends[] = {3};
        font->EmitContours(points, tags, ends, 1, 1000);
        bool meets = false;
        for (const cPoint& p : recorder.points) {
            meets = meets || (std::fabs(p.x - 50) < 1e-9 && std::fabs(p.y - 100) < 1e-9);
        }
        EXPECT_TRUE(meets);
        EXPECT_EQ(recorder.Count('M'), 1u);
        EXPECT_EQ(recorder.Count('C'), 1u);
    }
    // A contour that starts off the curve, a cubic piece, and a closing curve back to the start; scale 500.
    {
        recorder = cRecorder();
        recorder.Attach(*font);
        const double points[] = {
            50,  0,                                 // off: the start is the last point (0, 0)
            100, 0,   100, 30,  100, 60,  100, 100, // on, cubic, cubic, on
            0,   100, 0,   0,                       // on, on (the start)
            200, 200, 300, 200, 300, 300, 200, 300  // a second contour, all quadratic: starts at a midpoint
        };
        const uint8_t tags[] = {quad, on, cub, cub, on, on, on, quad, quad, quad, quad};
        // Points 0 to 6 form the first contour and 7 to 10 the second. The second has no point on
        // the curve, so it starts between its last and first controls, (200, 300) and (200, 200):
        // the midpoint (200, 250) becomes (100, 125) at scale 500.
        const int32_t ends[] = {6, 10};
        font->EmitContours(points, tags, ends, 2, 500);
        EXPECT_EQ(recorder.Count('M'), 2u);
        EXPECT_EQ(recorder.Count('C'), 2u);
        ASSERT_GE(recorder.points.size(), 2u);
        EXPECT_EQ(recorder.points[0].x, 0);
        EXPECT_EQ(recorder.points[0].y, 0);
        // A straight cubic is one line: (0,0) -> (50,0) by the quadratic on the chord, -> (50,50) -> (0,50).
        const std::string first = recorder.calls.substr(0, recorder.calls.find('C') + 1);
        EXPECT_EQ(first, "MLLLC");
        EXPECT_NEAR(recorder.points[1].x, 50, 1e-9);
        EXPECT_NEAR(recorder.points[2].y, 50, 1e-9);
        // The first contour has five calls but four points, since the close has none, so the
        // second move is point 4.
        const size_t second = first.size() - 1; // the index of the second move among the points
        EXPECT_NEAR(recorder.points[second].x, 100, 1e-9);
        EXPECT_NEAR(recorder.points[second].y, 125, 1e-9);
        EXPECT_NEAR(recorder.points.back().x, 100, 1e-9);
        EXPECT_NEAR(recorder.points.back().y, 125, 1e-9);
    }
    // Broken records end the contour: a cubic control without its twin, falling ends.
    {
        recorder = cRecorder();
        recorder.Attach(*font);
        const double points[] = {0, 0, 10, 10, 20, 0, 30, 0};
        const uint8_t tags[] = {on, cub, on, on};
        const int32_t ends[] = {3, 1};
        font->EmitContours(points, tags, ends, 2, 1000);
        // The move has gone out before the missing twin is noticed, and the contour is still
        // closed, so a receiver is not left with an open path. The second contour would end before
        // it begins and emits nothing.
        EXPECT_EQ(recorder.calls, "MC");
    }
}

TEST(OutlineFontTest, NullCallbacksAreSkipped) {
    auto font = MakeFont(u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    double ax = 0, ay = 0;
    // No recorder is attached here. The glyph has curves and several contours, so the move, line
    // and close steps are all passed through, and the advance must still come back.
    font->DrawChar(u'B', 1000, ax, ay);
    EXPECT_GT(ax, 0);
}

TEST(OutlineFontTest, DescriptionsFindInstalledFamilies) {
    struct cCase {
        const char16_t* asked;
        int32_t style;
        const char16_t* family; // null: fontconfig's face for "Arial"
    };
    const cCase cases[] = {
        {u"DejaVu Serif", 0, u"DejaVu Serif"},
        {u"dejavu SERIF", 0, u"DejaVu Serif"},
        {u"DejaVu Sans Condensed", 0, u"DejaVu Sans Condensed"},
        {u"DejaVu Sans Mono", nWindowingSystem::kFontStyleBold, u"DejaVu Sans Mono"},
        {u"No Such Face Anywhere", nWindowingSystem::kFontStyleItalic, nullptr},
        {u"", 0, nullptr},
    };
    // Unknown and empty names fall back to whatever fontconfig offers for "Arial", which differs
    // between machines. Opening that face directly gives the name to compare with.
    std::unique_ptr<cTTFont> arial(new cTTFont(cWString(u"Arial"), 0, 0));
    ASSERT_TRUE(arial->IsValid());
    for (const cCase& c : cases) {
        SCOPED_TRACE(cNarrowText(cWString(c.asked)).Data());
        std::unique_ptr<cTTFont> font(cVectorialFontInfo(cWString(c.asked), 0, c.style).CreateFont());
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetFamilyName(), c.family ? cWString(c.family) : arial->GetFamilyName());
        if (c.family != nullptr) {
            // Asking for "dejavu SERIF" must report "DejaVu Serif". The fallback cases are left
            // out, since this check is about a family that was found.
            EXPECT_EQ(font->GetFaceName(), cWString(c.family)); // the installed spelling
        }
        // The style flags come along: the fallback is italic too.
        if (c.style == nWindowingSystem::kFontStyleItalic) {
            cRecorder plain, slanted;
            plain.Attach(*arial);
            slanted.Attach(*font);
            double ax, ay;
            arial->DrawChar(u'l', 1000, ax, ay);
            font->DrawChar(u'l', 1000, ax, ay);
            // A different first point is enough here: the slant may come from a real italic face
            // or be synthetic, depending on what is installed.
            EXPECT_NE(plain.points[0].x, slanted.points[0].x);
        }
    }
    cVectorialFontInfo info(cWString(u"x"), 3, 5);
    info.ConstructDefault();
    EXPECT_TRUE(info.mFaceName.IsEmpty());
    EXPECT_EQ(info.mCharset, 0);
    EXPECT_EQ(info.mStyleFlags, 0);
}

TEST(OutlineFontTest, InstalledFontHooksAnswerCreateFont) {
    // Static, because the hook is a lambda without captures and cannot reach a local variable. The
    // first hook returns an index into the list of installed fonts and the second turns that index
    // into a name, so a request for DejaVu Sans ends up with DejaVu Sans Mono.
    static std::atomic<int> asked{0};
    SetInstalledFontHooks(
        [](const cVectorialFontInfo&, bool) {
            ++asked;
            return 0;
        },
        [](int32_t index) { return index == 0 ? cWString(u"DejaVu Sans Mono") : cWString(); });
    std::unique_ptr<cTTFont> font(cVectorialFontInfo(cWString(u"DejaVu Sans"), 0, 0).CreateFont());
    // The hooks are global and must be cleared before the ASSERT below: a failing ASSERT leaves
    // the test at once, and later tests would then get their fonts from these hooks.
    SetInstalledFontHooks(nullptr, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(font->GetFamilyName(), cWString(u"DejaVu Sans Mono"));
    // The default list is back.
    std::unique_ptr<cTTFont> back(cVectorialFontInfo(cWString(u"DejaVu Sans"), 0, 0).CreateFont());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFamilyName(), cWString(u"DejaVu Sans"));
}

TEST(OutlineFontTest, EnumerationListsFamiliesStylesAndScripts) {
    struct cFamily {
        std::string name;
        int32_t charset;
        int32_t flags;
    };
    std::vector<cFamily> families;
    // The callback gets the vector back through its data pointer. A family is reported once for
    // each charset it covers, so DejaVu Sans is expected under several charsets.
    nWindowingSystem::EnumerateFontFamilies(
        [](void* data, const cFilePath& path, const cWString& name, int32_t zero, int32_t charset, int32_t flags) {
            EXPECT_EQ(path.GetComponentCount(), 0);
            EXPECT_EQ(zero, 0);
            EXPECT_LE(name.Length(), 31);
            static_cast<std::vector<cFamily>*>(data)->push_back({cNarrowText(name).Data(), charset, flags});
        },
        &families);
    // The first entry with this name and charset decides, and it must carry no style flags; a
    // family listed by its bold or italic face would fail.
    auto has = [&](const char* name, int32_t charset) {
        for (const cFamily& f : families) {
            if (f.name == name && f.charset == charset) {
                return f.flags == 0; // the family's regular face
            }
        }
        return false;
    };
    EXPECT_TRUE(has("DejaVu Sans", 0));
    EXPECT_TRUE(has("DejaVu Sans", nWindowingSystem::kFontCharsetArabic));
    EXPECT_TRUE(has("DejaVu Sans", nWindowingSystem::kFontCharsetHebrew));
    EXPECT_TRUE(has("DejaVu Serif", 0));
    EXPECT_TRUE(has("DejaVu Serif Condensed", 0));
    EXPECT_TRUE(has("DejaVu Sans Mono", 0));
    for (size_t i = 1; i < families.size(); ++i) {
        // Neighbours may be equal, because one family can appear under several charsets. The order
        // ignores case.
        EXPECT_LE(cWString(MultiByteToWString(families[i - 1].name.c_str(), 1))
                      .CompareNoCase(MultiByteToWString(families[i].name.c_str(), 1)),
                  0);
    }

    struct cStyle {
        std::string style, script;
        int32_t charset, flags;
    };
    std::vector<cStyle> styles;
    nWindowingSystem::EnumerateFontStyles(
        cWString(u"dejavu serif"),
        [](void* data, const cWString& face, const cWString& script, int32_t charset, const cWString& style,
           int32_t flags) {
            EXPECT_EQ(face, cWString(u"DejaVu Serif"));
            static_cast<std::vector<cStyle>*>(data)->push_back(
                {cNarrowText(style).Data(), cNarrowText(script).Data(), charset, flags});
        },
        &styles);
    // The charset is part of the search because a style can be listed again for another script.
    // The pointer leads into the vector, which must not grow while it is in use; a missing style
    // gives null, so each use below follows an ASSERT.
    auto style = [&](const char* name) -> const cStyle* {
        for (const cStyle& s : styles) {
            if (s.style == name && s.charset == 0) {
                return &s;
            }
        }
        return nullptr;
    };
    ASSERT_NE(style("Book"), nullptr);
    // DejaVu calls its regular style "Book", so the absence of flags marks it as regular, not its
    // name.
    EXPECT_EQ(style("Book")->flags, 0);
    EXPECT_EQ(style("Book")->script, "Western");
    ASSERT_NE(style("Bold"), nullptr);
    EXPECT_EQ(style("Bold")->flags, nWindowingSystem::kFontStyleBold);
    ASSERT_NE(style("Bold Italic"), nullptr);
    EXPECT_EQ(style("Bold Italic")->flags, nWindowingSystem::kFontStyleBold | nWindowingSystem::kFontStyleItalic);
    ASSERT_NE(style("Italic"), nullptr);
    EXPECT_EQ(style("Italic")->flags, nWindowingSystem::kFontStyleItalic);
}

} // namespace
