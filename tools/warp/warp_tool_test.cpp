// The perspective warp tool and the wrap shape on a real clip: the source rectangle measured from the image, the
// corners dragged on the canvas and applied (pixels probed against a projective map solved here from the corners),
// the tiled mode, undo, the vanishing points and horizon, and the vanishing-point drag.
#include "tools/warp/warp_tool.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "document/multi_project.h"
#include "document/undo.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/warp_shape.h"

namespace {

constexpr cRGBAPixel kWarpRed{0, 0, 255, 255};
constexpr cRGBAPixel kWarpBlue{255, 0, 0, 255};
constexpr cRGBAPixel kWarpClear{0, 0, 0, 0};

// The test drawing: a 120 x 80 rectangle at (40, 40), red on its left half and blue on its right half.
constexpr int32_t kWarpArtX = 40;
constexpr int32_t kWarpArtY = 40;
constexpr int32_t kWarpArtW = 120;
constexpr int32_t kWarpArtH = 80;

cRGBAPixel WarpArtPixel(int32_t x, int32_t y) {
    if (x < kWarpArtX || x >= kWarpArtX + kWarpArtW || y < kWarpArtY || y >= kWarpArtY + kWarpArtH) {
        return kWarpClear;
    }
    return x < kWarpArtX + kWarpArtW / 2 ? kWarpRed : kWarpBlue;
}

// The 3 x 3 projective map taking from[i] to to[i], solved by elimination on the eight unknowns (h22 = 1).
struct cWarpHomography {
    double h[9] = {};

    static cWarpHomography Between(const cPoint2D (&from)[4], const cPoint2D (&to)[4]) {
        double a[8][9] = {};
        for (int32_t i = 0; i < 4; ++i) {
            const double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
            const double r1[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
            const double r2[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
            std::copy(std::begin(r1), std::end(r1), a[2 * i]);
            std::copy(std::begin(r2), std::end(r2), a[2 * i + 1]);
        }
        for (int32_t c = 0; c < 8; ++c) {
            int32_t pivot = c;
            for (int32_t r = c + 1; r < 8; ++r) {
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                    pivot = r;
                }
            }
            std::swap(a[c], a[pivot]);
            for (int32_t r = 0; r < 8; ++r) {
                if (r != c) {
                    const double f = a[r][c] / a[c][c];
                    for (int32_t k = c; k < 9; ++k) {
                        a[r][k] -= f * a[c][k];
                    }
                }
            }
        }
        cWarpHomography out;
        for (int32_t i = 0; i < 8; ++i) {
            out.h[i] = a[i][8] / a[i][i];
        }
        out.h[8] = 1;
        return out;
    }

    cPoint2D Map(double x, double y) const {
        const double w = h[6] * x + h[7] * y + h[8];
        return {(h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
    }
};

double WarpDistanceToEdges(const cPoint2D& p, const cPoint2D (&q)[4]) {
    double least = 1e9;
    for (int32_t i = 0; i < 4; ++i) {
        least = std::min(least, (cLine2D::ClosestPointOnSegment(q[i], q[(i + 1) % 4], p) - p).Length());
    }
    return least;
}

bool WarpInsideConvex(const cPoint2D& p, const cPoint2D (&q)[4]) {
    int32_t sign = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D e = q[(i + 1) % 4] - q[i];
        const cPoint2D d = p - q[i];
        const double cross = e.x * d.y - e.y * d.x;
        const int32_t s = cross > 0 ? 1 : -1;
        if (sign == 0) {
            sign = s;
        } else if (s != sign) {
            return false;
        }
    }
    return true;
}

std::string WarpPixelText(const cRGBAPixel& p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

class WarpTool : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterWarpTool();
        nToolKindHooks::InstallHooks(&mKinds);
        LayArt();
    }
    void TearDown() override {
        if (cShape* shape = GetCurrentShape(); shape == mShape && mShape != nullptr) {
            SetCurrentShapeRecord(nullptr);
        }
        Context().tool = &mTool;
        FreeToolKindTools();
        DestroyToolKinds();
        nToolKindHooks::InstallHooks(nullptr);
        RegisterToolFactory(kToolKindWrap, nullptr);
        cPaintContextTest::TearDown();
    }

    // The drawing in the current image and its clean copy, committed as the layer's content.
    void LayArt() {
        for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
            for (int32_t y = 0; y < image->Height(); ++y) {
                for (int32_t x = 0; x < image->Width(); ++x) {
                    image->Row(y)[x] = WarpArtPixel(x, y);
                }
            }
        }
        Context().AddDirtyRect(0, 0, Context().width, Context().height);
        Context().FlushDirtyRect();
        CommitMainDirtyRegion(&Context());
        cMultiProject::SaveImageForUndo(mClip);
    }

    // The wrap shape made current on the main paint context; its tool is the warp tool.
    cWarpTool* ActivateShape() {
        mShape = SelectWrapShape();
        mShape->paintContext = &Context();
        SetCurrentShapeRecord(mShape);
        mShape->Activate(mShape);
        Context().tool = GetCurrentTool();
        return AsWarpTool(GetCurrentTool());
    }

    void Drag(const cPoint2D& from, const cPoint2D& by, uint32_t modifiers = 0) {
        cPenEvent press = nShapeTest::Event(from.x, from.y, nShapeTest::kLeft, modifiers);
        cPenEvent move = nShapeTest::Event(from.x + by.x, from.y + by.y, nShapeTest::kLeft, modifiers);
        cPenEvent release = nShapeTest::Event(from.x + by.x, from.y + by.y, 0, modifiers);
        mShape->PenEvent(mShape, press);
        mShape->PenEvent(mShape, move);
        mShape->PenEvent(mShape, release);
    }

    // Every seventh pixel of the image against the map from the quadrilateral back onto the drawing's rectangle;
    // pixels too near an edge of the quadrilateral or, in the source, to a colour border are left out.
    void ExpectWarpedArt(const cPoint2D (&quad)[4], bool tiled, double margin) {
        const cPoint2D source[4] = {{double(kWarpArtX), double(kWarpArtY)},
                                    {double(kWarpArtX + kWarpArtW), double(kWarpArtY)},
                                    {double(kWarpArtX + kWarpArtW), double(kWarpArtY + kWarpArtH)},
                                    {double(kWarpArtX), double(kWarpArtY + kWarpArtH)}};
        const cWarpHomography back = cWarpHomography::Between(quad, source);
        int32_t probed = 0;
        const cRGBABlock* image = GetCurrentImage();
        for (int32_t y = 3; y < image->Height(); y += 7) {
            for (int32_t x = 3; x < image->Width(); x += 7) {
                const cPoint2D centre(x + 0.5, y + 0.5);
                if (WarpDistanceToEdges(centre, quad) < margin) {
                    continue;
                }
                const bool inside = WarpInsideConvex(centre, quad);
                if (!inside && !tiled) {
                    ++probed;
                    EXPECT_EQ(WarpPixelText(image->Row(y)[x]), WarpPixelText(kWarpClear)) << x << "," << y;
                    continue;
                }
                cPoint2D s = back.Map(centre.x, centre.y);
                if (tiled) {
                    s.x = kWarpArtX + std::fmod(std::fmod(s.x - kWarpArtX, kWarpArtW) + kWarpArtW, kWarpArtW);
                    s.y = kWarpArtY + std::fmod(std::fmod(s.y - kWarpArtY, kWarpArtH) + kWarpArtH, kWarpArtH);
                }
                const double nearest = std::min({std::fabs(s.x - kWarpArtX), std::fabs(s.x - (kWarpArtX + kWarpArtW / 2)),
                                                 std::fabs(s.x - (kWarpArtX + kWarpArtW)), std::fabs(s.y - kWarpArtY),
                                                 std::fabs(s.y - (kWarpArtY + kWarpArtH))});
                if (nearest < margin) {
                    continue;
                }
                ++probed;
                EXPECT_EQ(WarpPixelText(image->Row(y)[x]), WarpPixelText(WarpArtPixel(int32_t(s.x), int32_t(s.y))))
                    << x << "," << y << " from " << s.x << "," << s.y;
            }
        }
        EXPECT_GT(probed, 300);
    }

    void ExpectArtUnchanged() {
        const cRGBABlock* image = GetCurrentImage();
        int32_t differing = 0;
        for (int32_t y = 0; y < image->Height(); ++y) {
            for (int32_t x = 0; x < image->Width(); ++x) {
                differing += image->Row(y)[x] == WarpArtPixel(x, y) ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
    }

    class cKindsWithShape : public nToolKindHooks::cKindHooks {
    public:
        bool HasCurrentShape() override { return true; }
    };
    cKindsWithShape mKinds;
    cShape* mShape = nullptr;
};

// A new tool measures the drawing's rectangle (width and height added without subtracting one); an empty image gives
// the whole clip; with a convex quadrilateral set, a new measurement keeps the perspective for the new rectangle.
TEST_F(WarpTool, SourceIsMeasuredFromTheDrawingAndKeepsThePerspective) {
    cTool* base = CreateWarpTool();
    ASSERT_NE(base, nullptr);
    cWarpTool* tool = AsWarpTool(base);
    EnsureWarpSource(tool, &Context());
    const cPoint2D* c = tool->params.corners;
    EXPECT_EQ(c[0], cPoint2D(40, 40));
    EXPECT_EQ(c[1], cPoint2D(160, 40));
    EXPECT_EQ(c[2], cPoint2D(160, 120));
    EXPECT_EQ(c[3], cPoint2D(40, 120));

    // A perspective quadrilateral, then new content of another size: the corners follow the same transform.
    const cPoint2D quad[4] = {{30, 30}, {200, 50}, {180, 150}, {50, 130}};
    std::copy(std::begin(quad), std::end(quad), tool->params.corners);
    const cPoint2D oldBox[4] = {{40, 40}, {160, 40}, {160, 120}, {40, 120}};
    const cWarpHomography forward = cWarpHomography::Between(oldBox, quad);
    tool->params.sourceValid = 0;
    for (int32_t y = 0; y < GetCurrentImage()->Height(); ++y) {
        for (int32_t x = 0; x < GetCurrentImage()->Width(); ++x) {
            GetCurrentImage()->Row(y)[x] = (x >= 60 && x < 100 && y >= 50 && y < 70) ? kWarpRed : kWarpClear;
        }
    }
    EnsureWarpSource(tool, &Context());
    EXPECT_EQ(tool->params.sourceX, 60);
    EXPECT_EQ(tool->params.sourceWidth, 40);
    const cPoint2D newBox[4] = {{60, 50}, {100, 50}, {100, 70}, {60, 70}};
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D want = forward.Map(newBox[i].x, newBox[i].y);
        EXPECT_NEAR(tool->params.corners[i].x, want.x, 1e-6) << i;
        EXPECT_NEAR(tool->params.corners[i].y, want.y, 1e-6) << i;
    }

    // Nothing drawn: the whole clip (a bow-tie left from before does not carry over).
    const cPoint2D bowTie[4] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
    std::copy(std::begin(bowTie), std::end(bowTie), tool->params.corners);
    tool->params.sourceValid = 0;
    for (int32_t y = 0; y < GetCurrentImage()->Height(); ++y) {
        std::fill_n(GetCurrentImage()->Row(y), GetCurrentImage()->Width(), kWarpClear);
    }
    EnsureWarpSource(tool, &Context());
    EXPECT_EQ(tool->params.corners[2], cPoint2D(320, 256));
    EXPECT_EQ(tool->params.corners[0], cPoint2D(0, 0));
    base->Free(base, 0);
}

// Corner, edge and whole-quadrilateral drags, applied: the image is the drawing through the projective map of its
// rectangle onto the dragged corners, cleared outside (mode 26) or repeated (mode 27); undo brings the drawing back.
TEST_F(WarpTool, DraggedCornersWarpTheImageAndUndoRestoresIt) {
    struct cDragStep {
        cPoint2D from;
        cPoint2D by;
    };
    struct cCase {
        const char* name;
        std::vector<cDragStep> drags;
        std::array<cPoint2D, 4> quad;
        uint32_t mode;
        int32_t quality;
    };
    const cCase cases[] = {
        {"corner 3 out", {{{160, 120}, {40, 30}}}, {{{40, 40}, {160, 40}, {200, 150}, {40, 120}}}, kWarpModeInside, 0},
        {"corner 1 in", {{{40, 40}, {30, 25}}}, {{{70, 65}, {160, 40}, {160, 120}, {40, 120}}}, kWarpModeInside, 0},
        {"corners 2 and 4",
         {{{160, 40}, {30, -20}}, {{40, 120}, {-10, 25}}},
         {{{40, 40}, {190, 20}, {160, 120}, {30, 145}}},
         kWarpModeInside,
         0},
        {"edge 2-3", {{{160, 80}, {40, 0}}}, {{{40, 40}, {200, 40}, {200, 120}, {40, 120}}}, kWarpModeInside, 0},
        {"whole quad", {{{90, 70}, {50, 60}}}, {{{90, 100}, {210, 100}, {210, 180}, {90, 180}}}, kWarpModeInside, 0},
        {"tiled", {{{160, 120}, {40, 30}}}, {{{40, 40}, {160, 40}, {200, 150}, {40, 120}}}, kWarpModeTiled, 0},
        {"fine quality", {{{160, 120}, {40, 30}}}, {{{40, 40}, {160, 40}, {200, 150}, {40, 120}}}, kWarpModeInside, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cWarpTool* tool = ActivateShape();
        ASSERT_NE(tool, nullptr);
        tool->drawingMode = c.mode;
        tool->params.AAType = c.quality;
        for (const cDragStep& d : c.drags) {
            Drag(d.from, d.by);
        }
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(tool->params.corners[i].x, c.quad[size_t(i)].x, 1e-9) << i;
            EXPECT_NEAR(tool->params.corners[i].y, c.quad[size_t(i)].y, 1e-9) << i;
        }
        ExpectArtUnchanged(); // the preview left the work image as it was
        EXPECT_EQ(mShape->Apply(mShape), 1);
        const cPoint2D quad[4] = {c.quad[0], c.quad[1], c.quad[2], c.quad[3]};
        ExpectWarpedArt(quad, c.mode == kWarpModeTiled, c.quality == 0 ? 2.0 : 4.0);
        EXPECT_EQ(UndoLastChange(), 1);
        ExpectArtUnchanged();
        // The tools hear of the undo; the next use measures the content afresh and the corners are back on the
        // drawing's rectangle.
        tool->ContextChanged(&Context(), kContextUndo);
        cWarpState state;
        EXPECT_TRUE(GetWrapSettings(&Context(), state));
        EXPECT_NEAR(state.corners[2].x, 160, 1e-9);
        EXPECT_NEAR(state.corners[2].y, 120, 1e-9);
    }
}

// A bow-tie or three corners on a line: Apply refuses and the image stays as it was.
TEST_F(WarpTool, QuadrilateralThatIsNotConvexIsNotApplied) {
    struct cCase {
        const char* name;
        cPoint2D from, by;
    };
    for (const cCase& c : {cCase{"bow-tie", {160, 120}, {-140, -100}}, cCase{"collinear", {160, 40}, {-60, 40}}}) {
        SCOPED_TRACE(c.name);
        cWarpTool* tool = ActivateShape();
        ASSERT_NE(tool, nullptr);
        Drag(c.from, c.by);
        EXPECT_EQ(mShape->Apply(mShape), 0);
        ExpectArtUnchanged();
        mShape->Abort(mShape, nullptr);
        EXPECT_EQ(tool->params.corners[2], cPoint2D(160, 120));
    }
}

std::string WarpPointText(const cPoint2D& p) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.4g %.4g", p.x, p.y);
    return text;
}

// Vanishing points and horizon of corner sets, within the rectangle -900..1000 both ways.
TEST(WarpQuadAnalysis, VanishingPointsAndHorizonOfCornerSets) {
    struct cCase {
        const char* name;
        std::array<cPoint2D, 4> corners;
        bool answer;
        int32_t flags;
        const char* vanishing1;
        const char* vanishing2;
        int32_t horizonValid;
    };
    const cCase cases[] = {
        {"parallelogram", {{{0, 0}, {100, 0}, {120, 50}, {20, 50}}}, false, 0, "", "", 0},
        {"coincident corners", {{{0, 0}, {0, 0}, {100, 50}, {0, 50}}}, false, 0, "", "", 0},
        // P2P3 parallel to P4P1: P1P2 and P3P4 meet at (200, 0); the second point is that + (P2 - P3).
        {"trapezoid", {{{0, 0}, {100, 0}, {100, 50}, {0, 100}}}, true, 1, "200 0", "200 -50", 1},
        // P1P2 parallel to P3P4: P2P3 and P4P1 meet at (50, 100); the first point is that + (P2 - P1).
        {"trapezoid across", {{{0, 0}, {100, 0}, {75, 50}, {25, 50}}}, true, 2, "150 100", "50 100", 1},
        {"general", {{{0, 0}, {100, 0}, {100, 50}, {0, 100}}}, true, 1, "200 0", "200 -50", 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cWarpState s;
        std::copy(c.corners.begin(), c.corners.end(), s.corners);
        s.horizonValid = 1;
        s.analysisFlags = 8;
        EXPECT_EQ(ComputeWrapVanishingPoints(s, -900, 1000, -900, 1000), c.answer);
        EXPECT_EQ(s.analysisFlags, c.flags);
        if (!c.answer) {
            EXPECT_EQ(s.horizonValid, 0);
            continue;
        }
        EXPECT_EQ(WarpPointText(s.vanishing1), c.vanishing1);
        EXPECT_EQ(WarpPointText(s.vanishing2), c.vanishing2);
        EXPECT_EQ(s.horizonValid, c.horizonValid);
    }

    // No side parallel: both intersections, and the horizon's ends on the rectangle's edges in the order top,
    // bottom, left, right.
    cWarpState s;
    const cPoint2D corners[4] = {{0, 0}, {100, 10}, {90, 60}, {10, 50}};
    std::copy(std::begin(corners), std::end(corners), s.corners);
    ASSERT_TRUE(ComputeWrapVanishingPoints(s, -900, 1000, -900, 1000));
    EXPECT_EQ(s.analysisFlags, 3);
    for (const cPoint2D& end : s.horizon) {
        const bool onTopOrBottom = std::fabs(end.y + 900) < 1e-6 || std::fabs(end.y - 1000) < 1e-6;
        const bool onSide = std::fabs(end.x + 900) < 1e-6 || std::fabs(end.x - 1000) < 1e-6;
        EXPECT_TRUE(onTopOrBottom || onSide) << WarpPointText(end);
        // Each end lies on the line through both vanishing points.
        const cPoint2D d = s.vanishing2 - s.vanishing1;
        const cPoint2D e = end - s.vanishing1;
        EXPECT_NEAR(d.x * e.y - d.y * e.x, 0.0, 1e-3 * d.Length() * e.Length() + 1e-6);
    }
}

// Dragging vanishing point 1 of a trapezoid moves two corners along the rays from their anchors, which then point
// at the moved point; a point on top of an anchor changes nothing; other indices do nothing.
TEST(WarpQuadAnalysis, VanishingPointDragKeepsCornersOnTheirRays) {
    cWarpState s;
    const cPoint2D corners[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 100}};
    std::copy(std::begin(corners), std::end(corners), s.corners);
    ASSERT_TRUE(ComputeWrapVanishingPoints(s, -900, 1000, -900, 1000));
    // P2 and P3 move, anchored at P1 and P4.
    MoveWrapVanishingPoint(s, 0, 1, 2, cPoint2D(0, 40));
    const cPoint2D moved(200, 40);
    EXPECT_EQ(WarpPointText(s.corners[1]), WarpPointText(cPoint2D(0, 0) + (moved - cPoint2D(0, 0)) * 0.5));
    const double ratio = (cPoint2D(0, 100) - cPoint2D(100, 50)).Length() / (cPoint2D(0, 100) - cPoint2D(200, 0)).Length();
    EXPECT_EQ(WarpPointText(s.corners[2]), WarpPointText(cPoint2D(0, 100) + (moved - cPoint2D(0, 100)) * ratio));
    EXPECT_EQ(s.corners[0], cPoint2D(0, 0));
    EXPECT_EQ(s.corners[3], cPoint2D(0, 100));
    // The moved corners' lines meet at the moved point.
    ASSERT_TRUE(ComputeWrapVanishingPoints(s, -900, 1000, -900, 1000));
    EXPECT_EQ(WarpPointText(s.vanishing1), WarpPointText(moved));

    cWarpState same = s;
    same.vanishing1 = same.corners[0];
    MoveWrapVanishingPoint(same, 0, 1, 2, cPoint2D(5, 5));
    EXPECT_EQ(same.corners[1], s.corners[1]);
    MoveWrapVanishingPoint(same, 2, 1, 2, cPoint2D(5, 5));
    EXPECT_EQ(same.corners[1], s.corners[1]);
}

// The quick corner operations reorder the corners; each undone by its inverse or by repeating it.
TEST_F(WarpTool, CornerOperationsReorderAndUndoEachOther) {
    cWarpTool* tool = ActivateShape();
    ASSERT_NE(tool, nullptr);
    const cPoint2D quad[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    std::copy(std::begin(quad), std::end(quad), tool->params.corners);
    struct cCase {
        void (*operation)(cPaintContext*);
        std::array<int32_t, 4> takes;
    };
    for (const cCase& c : {cCase{WrapFlipCornersX, {1, 0, 3, 2}}, cCase{WrapFlipCornersY, {3, 2, 1, 0}},
                           cCase{WrapRotateCorners90, {3, 0, 1, 2}}, cCase{WrapRotateCornersCounter90, {1, 2, 3, 0}}}) {
        c.operation(&Context());
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(tool->params.corners[i], quad[c.takes[size_t(i)]]) << i;
        }
        std::copy(std::begin(quad), std::end(quad), tool->params.corners);
    }
    WrapRotateCorners90(&Context());
    WrapRotateCornersCounter90(&Context());
    WrapFlipCornersX(&Context());
    WrapFlipCornersX(&Context());
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tool->params.corners[i], quad[i]);
    }
    // Another tool current: nothing changes.
    Context().tool = &mTool;
    WrapFlipCornersY(&Context());
    EXPECT_EQ(tool->params.corners[0], quad[0]);
}

} // namespace
