// Tolvex scripts handed to the headless first instance fill areas of the current layer with the fill tool: a
// rectangle, a circle, an ellipse whose turned outline a later cv_areadraw fills, a polygon built point by point, a
// flood into a hole; the erase flag and the "toolmode" word choose the drawing mode; the gradient vector and the
// fill tool's settings answer what they were. Every fill is checked pixel by pixel against the shapes worked out
// here: well inside a shape the layer changed, well outside every shape it did not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/airbrush_script_test_support.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "mainwindow/shape_entries.h"
#include "platform/instance_link.h"
#include "shell/input_queue.h"
#include "tools/fill/fill_compositing.h"
#include "tools/fill/fill_engine.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/area_polygon.h"

namespace {

constexpr const char* kAreaFillScriptCommands[] = {
    "cv_fill",        "cv_arearect",   "cv_rectfill",     "cv_areacircle",   "cv_circlefill",   "cv_areaellipse",
    "cv_ellipsefill", "cv_areainit",   "cv_initarea",     "cv_areamove",     "cv_areadraw",     "cv_areagradientvector",
    "cv_densityon",   "cv_densityoff", "cv_densitymodex", "cv_densitymodey", "cv_densitylinex", "cv_densityliney",
    "cv_densityx",    "cv_densityy",   "cv_rangeon",      "cv_rangeoff",     "cv_rangec",       "cv_rangev",
    "cv_wrapx",       "cv_wrapy",      "cv_airbrush",     "cv_setdrawmode"};

std::vector<std::string> gAreaFillPrinted;

// How far inside a shape a pixel centre lies (negative: outside), in pixels or close to it.
using tAreaShape = std::function<double(double x, double y)>;

tAreaShape AreaRectangle(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return std::min({x - x0, x1 - x, y - y0, y1 - y}); };
}

// An axis-aligned ellipse: the distance along the ray from the centre, scaled by the smaller radius.
tAreaShape AreaEllipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double r = std::hypot((x - cx) / rx, (y - cy) / ry);
        return (1.0 - r) * std::min(rx, ry);
    };
}

// A triangle: the smallest distance to its three sides, inside whichever way round its corners go.
tAreaShape AreaTriangle(double ax, double ay, double bx, double by, double cx, double cy) {
    auto side = [](double px, double py, double qx, double qy, double x, double y) {
        return ((qx - px) * (y - py) - (qy - py) * (x - px)) / std::hypot(qx - px, qy - py);
    };
    return [=](double x, double y) {
        const double ab = side(ax, ay, bx, by, x, y);
        const double bc = side(bx, by, cx, cy, x, y);
        const double ca = side(cx, cy, ax, ay, x, y);
        return std::max(std::min({ab, bc, ca}), std::min({-ab, -bc, -ca}));
    };
}

// Pixels this far from every edge count; those nearer may be partly covered either way.
constexpr double kAreaMargin = 2.0;

class AreaFillScriptTest : public cAirbrushScriptTest {
protected:
    // The fill tool's mapping outlives a test: its curves go back to the rising diagonal.
    static void ResetCurrentOpacityMapping() {
        if (cOpacityMapping* mapping = cOpacityMapping::GetCurrent()) {
            mapping->XCurve().Reset();
            mapping->YCurve().Reset();
        }
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        FreeAreaPolygon();
        ResetCurrentOpacityMapping();
        GetFillMapState() = cFillMapState{};
        gAreaFillPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gAreaFillPrinted.push_back(Narrow(message)); });
        mBefore = StoredFrame();
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        FreeAreaPolygon();
        ResetCurrentOpacityMapping();
        GetFillMapState() = cFillMapState{};
        // The next test's first fill chooses the fill's main-panel entry anew.
        FreeShapeInfoTable();
        TearDownDrawing(kAreaFillScriptCommands);
    }

    // Runs the commands as one script that prints each command's answer after "<index>=".
    void RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i) {
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        }
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gAreaFillPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        ASSERT_EQ(gAreaFillPrinted.size(), commands.size()) << "every command ran";
    }

    // The layer's frame, with the drawing still pending in the current image stored as the next edit stores it.
    static std::unique_ptr<cRGBABlock> StoredFrame() {
        EXPECT_EQ(SaveCurrentImageForUndo(), 0);
        const cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        auto image = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        EXPECT_EQ(layer->GetImage(*image, clip->mCurrentFrame), 1);
        return image;
    }

    // Every pixel well inside one of the painted shapes (and well outside the kept ones) changed from the image
    // before the test; every pixel well outside all painted shapes, or well inside a kept one, did not.
    void ExpectPainted(const std::vector<tAreaShape>& painted, const std::vector<tAreaShape>& kept = {}) {
        const std::unique_ptr<cRGBABlock> after = StoredFrame();
        int32_t wrongInside = 0;
        int32_t wrongOutside = 0;
        int32_t inside = 0;
        for (int32_t y = 0; y < after->Height(); ++y) {
            for (int32_t x = 0; x < after->Width(); ++x) {
                const double px = x + 0.5;
                const double py = y + 0.5;
                double depth = -1e9;
                for (const tAreaShape& shape : painted) {
                    depth = std::max(depth, shape(px, py));
                }
                for (const tAreaShape& shape : kept) {
                    depth = std::min(depth, -shape(px, py));
                }
                const bool changed = !(after->At(x, y) == mBefore->At(x, y));
                if (depth >= kAreaMargin) {
                    ++inside;
                    if (!changed && ++wrongInside <= 5) {
                        ADD_FAILURE() << "not painted at " << x << "," << y;
                    }
                } else if (depth <= -kAreaMargin && changed && ++wrongOutside <= 5) {
                    ADD_FAILURE() << "painted at " << x << "," << y;
                }
            }
        }
        if (!painted.empty()) {
            EXPECT_GT(inside, 0);
        }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
    }

    static cFillTool* CurrentFillTool() { return AsFillTool(GetCurrentTool()); }

    std::unique_ptr<cRGBABlock> mBefore;
};

// A rectangle (corners in either order), a circle and an ellipse fill their shapes; the ellipse is filled upright
// and leaves behind its outline turned by the angle, which cv_areadraw then fills.
TEST_F(AreaFillScriptTest, RectangleCircleAndEllipseFillTheirShapes) {
    ASSERT_NO_FATAL_FAILURE(RunScript("shapes", {
                                                    "cv_arearect 100 70 20 20 0 0 0",
                                                    "cv_rectfill 30 150 60 180 0 0 0",
                                                    "cv_areacircle 160 50 25 0 0 0",
                                                    "cv_ellipsefill 250 100 50 15 0 0 0 90",
                                                }));
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindFloodFill);
    const std::vector<tAreaShape> filled = {AreaRectangle(20, 20, 100, 70), AreaRectangle(30, 150, 60, 180),
                                            AreaEllipse(160, 50, 25, 25), AreaEllipse(250, 100, 50, 15)};
    ASSERT_NO_FATAL_FAILURE(ExpectPainted(filled));

    // The area polygon is the ellipse turned a quarter: 15 wide and 50 high.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    ASSERT_TRUE(cAreaPolygon::GetBounds(GetAreaPolygon(), minX, minY, maxX, maxY));
    EXPECT_NEAR(minX, 235, 0.1);
    EXPECT_NEAR(maxX, 265, 0.1);
    EXPECT_NEAR(minY, 50, 1e-9);
    EXPECT_NEAR(maxY, 150, 1e-9);
    ASSERT_NO_FATAL_FAILURE(RunScript("turned", {"cv_areadraw 0 0 0 0 0"}));
    std::vector<tAreaShape> both = filled;
    both.push_back(AreaEllipse(250, 100, 15, 50));
    ASSERT_NO_FATAL_FAILURE(ExpectPainted(both));
    // The fill does not clear the polygon.
    EXPECT_GT(GetAreaPolygon()->PointCount(), 0);
}

// The rectangle's corners, given in any order, make the same area polygon, from the top left corner round.
TEST_F(AreaFillScriptTest, RectangleCornersInEitherOrderMakeOnePolygon) {
    for (const char* command :
         {"cv_arearect 100 70 20 20 0 0 0", "cv_rectfill 20 70 100 20 0 0 0", "cv_arearect 20 20 100 70 0 0 0"}) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(RunScript("corners", {command}));
        std::string points;
        for (const cShapePoint* p = GetAreaPolygon()->Points()->First(); p != nullptr; p = p->Next()) {
            points += std::to_string(int32_t(p->x)) + "," + std::to_string(int32_t(p->y)) + " ";
        }
        EXPECT_EQ(points, "20,20 100,20 100,70 20,70 ");
    }
}

// A polygon built point by point: cv_areamove makes the polygon when none exists, cv_areainit starts a new one.
TEST_F(AreaFillScriptTest, PolygonsBuiltPointByPointAreFilled) {
    ASSERT_NO_FATAL_FAILURE(RunScript("moved", {
                                                   "cv_areadraw 0 0 0 0 0",
                                                   "cv_areamove 20 20",
                                                   "cv_areamove 20 120",
                                                   "cv_areamove 140 120",
                                                   "cv_areadraw 0 0 0 0 0",
                                               }));
    const tAreaShape first = AreaTriangle(20, 20, 20, 120, 140, 120);
    ASSERT_NO_FATAL_FAILURE(ExpectPainted({first}));
    ASSERT_NO_FATAL_FAILURE(RunScript("initialised", {
                                                         "cv_initarea",
                                                         "cv_areadraw 0 0 0 0 0",
                                                         "cv_areamove 300 20",
                                                         "cv_areamove 180 20",
                                                         "cv_areamove 300 180",
                                                         "cv_areadraw 0 0 0 0 0",
                                                     }));
    EXPECT_EQ(GetAreaPolygon()->PointCount(), 3);
    ASSERT_NO_FATAL_FAILURE(ExpectPainted({first, AreaTriangle(300, 20, 180, 20, 300, 180)}));
}

// Without "toolmode" a fill paints in the mode of the tool used before it; with it, in the fill tool's own mode. The
// erase flag erases, and the fill tool keeps the erase mode only after "toolmode".
TEST_F(AreaFillScriptTest, TheEraseFlagAndToolModeChooseTheDrawingMode) {
    ASSERT_NO_FATAL_FAILURE(RunScript("modes", {
                                                   "cv_arearect 20 20 150 150 0 0 0",
                                                   "cv_setdrawmode erase",
                                                   "cv_airbrush toolmode 3",
                                                   // The fill tool's own mode: the erase.
                                                   "cv_arearect toolmode 30 30 60 60 0 0 0",
                                                   "cv_airbrush toolmode 3",
                                                   // The airbrush's mode: paint.
                                                   "cv_arearect 170 30 200 60 0 0 0",
                                               }));
    ASSERT_NE(CurrentFillTool(), nullptr);
    EXPECT_NE(CurrentFillTool()->drawingMode, 6u);
    const uint32_t paintMode = CurrentFillTool()->drawingMode;
    ASSERT_NO_FATAL_FAILURE(RunScript("erase", {"cv_arearect 80 30 110 60 0 0 1"}));
    EXPECT_EQ(CurrentFillTool()->drawingMode, paintMode) << "the mode comes back after the erase";
    ASSERT_NO_FATAL_FAILURE(RunScript("kept", {"cv_circlefill toolmode 85 110 20 0 0 1"}));
    EXPECT_EQ(CurrentFillTool()->drawingMode, 6u) << "after \"toolmode\" the fill tool keeps the erase";
    ASSERT_NO_FATAL_FAILURE(
        ExpectPainted({AreaRectangle(20, 20, 150, 150), AreaRectangle(170, 30, 200, 60)},
                      {AreaRectangle(30, 30, 60, 60), AreaRectangle(80, 30, 110, 60), AreaEllipse(85, 110, 20, 20)}));
}

// cv_fill floods from its seed: a hole erased in a filled square fills again, the open space around stays.
TEST_F(AreaFillScriptTest, AFloodFillsTheRegionAroundItsSeed) {
    ASSERT_NO_FATAL_FAILURE(RunScript("hole", {
                                                  "cv_arearect 40 40 160 160 0 0 0",
                                                  "cv_arearect 70 70 130 130 0 0 1",
                                              }));
    const tAreaShape square = AreaRectangle(40, 40, 160, 160);
    const tAreaShape hole = AreaRectangle(70, 70, 130, 130);
    ASSERT_NO_FATAL_FAILURE(ExpectPainted({square}, {hole}));
    ASSERT_NO_FATAL_FAILURE(RunScript("flood", {"cv_fill 100 100 0 0 0"}));
    ASSERT_NO_FATAL_FAILURE(ExpectPainted({square}));
}

// The gradient vector: cv_areagradientvector answers the vector as it was and sets it; a fill with a gradient point
// sets it (cv_fill across half the clip, cv_areacircle past the radius); a fill without one keeps it; the rectangle
// and polygon fills hand the gradient of their numbers to the fill tool, which keeps it for the fill.
TEST_F(AreaFillScriptTest, GradientVectorsAreAnsweredSetAndHandedToTheFill) {
    ASSERT_NO_FATAL_FAILURE(RunScript("vectors", {
                                                     "cv_areagradientvector 1 2 3 4",
                                                     "cv_areagradientvector 5 6 7 8",
                                                     "cv_fill 10 10 0 0 0",
                                                     "cv_areagradientvector 5 6 7 8",
                                                     "cv_fill 10 10 30 40 0",
                                                     "cv_areagradientvector 5 6 7 8",
                                                     "cv_areacircle 100 100 10 103 104 0",
                                                     "cv_areagradientvector",
                                                     "cv_areagradientvector",
                                                 }));
    const std::vector<std::string> answers = {
        "0= 0.000000 0.000000 0.000000 0.000000",
        "1= 1.000000 2.000000 3.000000 4.000000",
        "2= ",
        "3= 5.000000 6.000000 7.000000 8.000000",
        "4= ",
        "5= 30.000000 40.000000 190.000000 140.000000",
        "6= ",
        "7= 103.000000 104.000000 118.000000 119.000000",
        "8= 0.000000 0.000000 0.000000 0.000000",
    };
    EXPECT_EQ(gAreaFillPrinted, answers);

    struct cCase {
        const char* command;
        double x0, y0, x1, y1;
    };
    const cCase cases[] = {
        // Without numbers, the vector set before; with an offset, from the second corner to the centre less it.
        {"cv_arearect 20 20 60 50 0 0 0", 11, 12, 13, 14},
        {"cv_arearect 20 20 60 50 7 5 0", 60, 50, 33, 30},
        // The polygon left behind (20..60 x 20..50, centre 40, 35): to the end given, or to the centre less the start.
        {"cv_areadraw 3 4 0 9 9", 3, 4, 9, 9},
        {"cv_areadraw 3 4 0 0 0", 3, 4, 37, 31},
        {"cv_areadraw 0 0 0 0 0", 11, 12, 13, 14},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(RunScript("vector", {"cv_areagradientvector 11 12 13 14", c.command}));
        cFillTool* tool = CurrentFillTool();
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->vectorStartX, c.x0);
        EXPECT_EQ(tool->vectorStartY, c.y0);
        EXPECT_EQ(tool->vectorEndX, c.x1);
        EXPECT_EQ(tool->vectorEndY, c.y1);
    }
}

// On a layer that cannot be painted the fills do nothing and answer nothing: no paint, no tool switch, no polygon.
TEST_F(AreaFillScriptTest, ALockedLayerTakesNoFill) {
    GetCurrentProject()->mCurrentLayer->mFlags |= cLayer::kFlagLocked;
    ASSERT_NO_FATAL_FAILURE(RunScript("locked", {
                                                    "cv_fill 10 10 0 0 0",
                                                    "cv_arearect 20 20 100 70 0 0 0",
                                                    "cv_areacircle 160 50 25 0 0 0",
                                                    "cv_areaellipse 250 100 50 15 0 0 0 90",
                                                    "cv_areamove 20 20",
                                                    "cv_areamove 100 150",
                                                    "cv_areadraw 0 0 0 0 0",
                                                }));
    for (size_t i = 0; i < gAreaFillPrinted.size(); ++i) {
        EXPECT_EQ(gAreaFillPrinted[i], std::to_string(i) + "= ");
    }
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);
    // Only cv_areamove, which paints nothing, built its polygon.
    ASSERT_NE(GetAreaPolygon(), nullptr);
    EXPECT_EQ(GetAreaPolygon()->PointCount(), 2);
    GetCurrentProject()->mCurrentLayer->mFlags &= ~cLayer::kFlagLocked;
    ASSERT_NO_FATAL_FAILURE(ExpectPainted({}, {AreaRectangle(-10, -10, 400, 300)}));
}

// The settings commands hand their fixed settings to the fill tool (made current first) and answer what the tool
// answers: the settings' previous values. The density modes go to the current tool; an unknown word answers nothing.
TEST_F(AreaFillScriptTest, TheSettingsCommandsAnswerThePreviousSettings) {
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"cv_densityon", "map_opacity 0 "},
        {"cv_densityoff toolmode", "map_opacity 1 "},
        {"cv_rangeon", ""},
        {"cv_rangec", "map_gradient linear "},
        {"cv_rangev", "map_gradient circle "},
        {"cv_rangeoff", "map_gradient on "},
        {"cv_wrapx 2", "map_xbrush off "},
        {"cv_wrapx 0", "map_xbrush wrap "},
        {"cv_wrapy toolmode 1", "map_ybrush off "},
        {"cv_wrapy 0", "map_ybrush wrap "},
        {"cv_densityon", "map_opacity 0 "},
        {"cv_densitymodex none", "map_xopacity max "},
        {"cv_densitymodex centered", "map_xopacity off "},
        {"cv_densitymodex x", ""},
        {"cv_densitymodex Vector", "map_xopacity center "},
        {"cv_densitymodey PART", "map_yopacity max "},
        {"cv_densitymodey on", "map_yopacity part "},
        {"cv_densitymodey clear", "map_yopacity part "},
        {"cv_densitymodey Max", "map_yopacity off "},
        {"cv_areainit opacity 50", "opacity 100.000000 "},
        {"cv_initarea toolmode opacity 75", "opacity 50.000000 "},
        {"cv_densityx 100 50", ""},
        {"cv_densityy 10 20", ""},
        {"cv_densitylinex 0 0 255 255", ""},
    };
    std::vector<std::string> commands;
    std::vector<std::string> expected;
    for (const auto& [command, answer] : steps) {
        expected.push_back(std::to_string(commands.size()) + "= " + answer);
        commands.push_back(command);
    }
    ASSERT_NO_FATAL_FAILURE(RunScript("settings", commands));
    EXPECT_EQ(gAreaFillPrinted, expected);
    cFillTool* tool = CurrentFillTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->opacityMapOn, 1);
    EXPECT_EQ(tool->opacityMap->XMode(), kOpacityMapVect);
    EXPECT_EQ(tool->opacityMap->YMode(), kOpacityMapMax);
    EXPECT_EQ(tool->Opacity, 75.0);
    // The whole width replaced the step on the horizontal curve; the vertical one holds its step.
    const cOpacityCurve& horizontal = tool->opacityMap->XCurve();
    ASSERT_EQ(horizontal.Count(), 2);
    EXPECT_EQ(horizontal.Point(0).x, 0.0);
    EXPECT_EQ(horizontal.Point(0).y, 0.0);
    EXPECT_EQ(horizontal.Point(1).x, 1.0);
    EXPECT_EQ(horizontal.Point(1).y, 1.0);
    const cOpacityCurve& vertical = tool->opacityMap->YCurve();
    ASSERT_EQ(vertical.Count(), 4);
    EXPECT_DOUBLE_EQ(vertical.Point(1).x, 10.0 / 255.0);
    EXPECT_DOUBLE_EQ(vertical.Point(1).y, 20.0 / 255.0);
    EXPECT_DOUBLE_EQ(vertical.Point(2).x, 11.0 / 255.0);
    EXPECT_DOUBLE_EQ(vertical.Point(2).y, 21.0 / 255.0);
}

// The density map shapes a fill: a horizontal curve rising from 0 to 1 across the box fades the rectangle in from its
// left edge, half way at its middle.
TEST_F(AreaFillScriptTest, TheDensityCurveFadesTheFill) {
    ASSERT_NO_FATAL_FAILURE(RunScript("density", {
                                                     "cv_densityon",
                                                     "cv_densitymodex max",
                                                     "cv_densitymodey none",
                                                     "cv_densitylinex 0 0 255 255",
                                                     "cv_arearect 20 20 220 120 0 0 0",
                                                 }));
    const std::unique_ptr<cRGBABlock> after = StoredFrame();
    // How far a pixel moved from the image before, on its most changed channel, against a full fill's move.
    auto change = [&](int32_t x, int32_t y) {
        const cRGBAPixel a = after->At(x, y);
        const cRGBAPixel b = mBefore->At(x, y);
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
    };
    ASSERT_NO_FATAL_FAILURE(RunScript("full", {"cv_densityoff", "cv_arearect 20 140 220 180 0 0 0"}));
    const std::unique_ptr<cRGBABlock> full = StoredFrame();
    const int32_t whole = std::max({std::abs(full->At(120, 160).r - mBefore->At(120, 160).r),
                                    std::abs(full->At(120, 160).a - mBefore->At(120, 160).a)});
    ASSERT_GT(whole, 100);
    int32_t previous = -1;
    for (int32_t x = 22; x < 220; x += 8) {
        const int32_t now = change(x, 70);
        EXPECT_GE(now, previous) << "at " << x;
        EXPECT_NEAR(double(now) / whole, (x + 0.5 - 20.0) / 200.0, 0.05) << "at " << x;
        previous = now;
    }
    EXPECT_EQ(change(120, 70), change(120, 30)) << "nothing changes down the box";
}

} // namespace
