// The guideline kinds beside the grid, the marks and the perspective ones: the registry (names, factory, icons), the
// line and the segment, the circle and the ellipse, the framing kinds and the image guide: placing with the pen,
// handles, snapping, the stroke assist, drawing, the settings, and the script text of their parameters.
#include "guidelines/guideline_kinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "document/library_images.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "formats/codecs/png_file.h"
#include "formats/probe/image_format_registry.h"
#include "gui/input_state.h"
#include "guidelines/guideline_curves.h"
#include "guidelines/guideline_frames.h"
#include "guidelines/guideline_grid.h"
#include "guidelines/guideline_image.h"
#include "guidelines/guideline_lines.h"
#include "guidelines/guideline_marks.h"
#include "guidelines/guideline_vanish.h"
#include "guidelines/internal/guideline_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

using namespace nGuidelineTest;

std::vector<std::string> gKindWarnings;

void KeepKindWarning(const cWString& message, const cWString&) {
    gKindWarnings.push_back(std::string(cNarrowText(message).View()));
}

std::string KindText(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// The recording overlay, with the curves, texts and pictures too.
class cShapesHud : public cRecordingHud {
public:
    struct cEllipse {
        cPoint2D centre;
        double rx, ry, rotation;
    };
    struct cText {
        cPoint2D at;
        std::string text;
        uint32_t placement;
    };
    struct cWarp {
        cPoint2D corners[4];
        double opacity;
    };
    void DrawEllipse(const cPoint2D& centre, double rx, double ry, double rotation, const cHudStyle&,
                     uint8_t) override {
        ellipses.push_back({centre, rx, ry, rotation});
    }
    void DrawArc(const cPoint2D& centre, double rx, double ry, double rotation, double, double, const cHudStyle&,
                 uint8_t) override {
        arcs.push_back({centre, rx, ry, rotation});
    }
    void DrawText(const cPoint2D& at, const char* text, uint32_t placement, const cHudStyle&) override {
        texts.push_back({at, text, placement});
    }
    void DrawPolyline(const cPoint2D* points, int32_t count, uint8_t, const cHudStyle&) override {
        polylines.emplace_back(points, points + count);
    }
    void DrawWarpedImage(const cRGBABlock&, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                         const cPoint2D& p4, double opacity) override {
        warps.push_back({{p1, p2, p3, p4}, opacity});
    }
    std::vector<cEllipse> ellipses;
    std::vector<cEllipse> arcs;
    std::vector<cText> texts;
    std::vector<std::vector<cPoint2D>> polylines;
    std::vector<cWarp> warps;
};

class GuidelineKinds : public cGuidelineTest {
protected:
    void SetUp() override {
        cGuidelineTest::SetUp();
        nBase::nUserInteraction::SetWarningHook(&KeepKindWarning);
        gKindWarnings.clear();
        GetInputState().shiftDown = 0;
    }
    void TearDown() override {
        GetInputState().shiftDown = 0;
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cGuidelineTest::TearDown();
    }

    static void ClickAt(cGuideline& guideline, cPoint2D at) {
        guideline.OnPenMove(at);
        guideline.OnDragBegin(at);
        guideline.OnDragEnd(at);
    }
    // A stroke of pen events through the assist: the first ones pressed, the last one released.
    static std::vector<cPoint2D> Stroke(cGuideline& guideline, const std::vector<cPoint2D>& points) {
        std::vector<cPoint2D> held;
        for (size_t i = 0; i < points.size(); ++i) {
            cPenEvent event(points[i].x, points[i].y);
            event.buttons = i + 1 < points.size() ? 1u : 0u;
            guideline.Assist(event);
            held.emplace_back(event.x, event.y);
        }
        return held;
    }
};

void ExpectNear(const cPoint2D& actual, const cPoint2D& expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST_F(GuidelineKinds, TheRegistryNamesAndMakesEveryKind) {
    const char16_t* names[] = {u"grid",    u"line",  u"circle", u"segment",      u"fieldchart",
                               u"animatorfield", u"safearea", u"image", u"ellipse", u"marks",
                               u"vanishpoint1",  u"vanishpoint2", u"vanishpoint3"};
    for (int32_t kind = 0; kind < 13; ++kind)
        EXPECT_EQ(GuidelineKindFromName(cWString(names[kind])), kind);
    EXPECT_EQ(GuidelineKindFromName(cWString(u"Grid")), kGuidelineNoKind);
    EXPECT_EQ(GuidelineKindFromName(cWString(u"all")), kGuidelineNoKind);
    for (int32_t kind = 0; kind <= 15; ++kind) {
        std::unique_ptr<cGuideline> made(CreateGuideline(kind, mClip));
        ASSERT_NE(made, nullptr) << kind;
        EXPECT_EQ(made->GetKind(), kind);
        // The same icon image on every request; the kinds from lines share their plain kinds' icons.
        EXPECT_EQ(GetGuidelineKindIcon(kind), GetGuidelineKindIcon(kind >= 13 ? kind - 3 : kind));
    }
    EXPECT_EQ(CreateGuideline(16, mClip), nullptr);
    EXPECT_EQ(CreateGuideline(-1, mClip), nullptr);
    EXPECT_EQ(GetGuidelineKindIcon(16), nullptr);
    // The kinds placed with the pen start unplaced; the framing kinds are complete at once.
    for (int32_t kind : {1, 2, 3, 7, 8})
        EXPECT_FALSE(std::unique_ptr<cGuideline>(CreateGuideline(kind, mClip))->IsPlaced()) << kind;
    for (int32_t kind : {4, 5, 6})
        EXPECT_TRUE(std::unique_ptr<cGuideline>(CreateGuideline(kind, mClip))->IsPlaced()) << kind;
}

TEST_F(GuidelineKinds, LinesAndSegmentsPlaceSnapPickAndAssist) {
    cGuidelineLineAngle line(mClip, {0, 0}, 0);
    const struct {
        double in, stored;
    } angles[] = {{360, 0}, {-360, 0}, {720.5, 0.5}, {359.995, -0.005}, {359.99, 359.99}, {-400, -40}};
    for (const auto& a : angles) {
        line.SetAngle(a.in);
        EXPECT_NEAR(line.GetAngle(), a.stored, 1e-9) << a.in;
    }

    // Snap within the marge (canvas units).
    line.SetAngle(0);
    line.SetOrigin({0, 100});
    cPoint2D snapped;
    EXPECT_TRUE(line.Snap({50, 116}, snapped));
    EXPECT_EQ(snapped, cPoint2D(50, 100));
    EXPECT_FALSE(line.Snap({50, 116.01}, snapped));

    // Turning with Shift held: farther left than above gives -180 (the zero vertical turns into -0).
    GetInputState().shiftDown = 1;
    line.PickHandle({200, 100}, snapped);
    EXPECT_EQ(line.GetPickedHandle(), 1);
    line.OnDrag({-50, 90});
    EXPECT_NEAR(line.GetAngle(), -180, 1e-9);
    line.OnDrag({10, 20});
    EXPECT_NEAR(line.GetAngle(), 90, 1e-9);
    line.OnDrag({10, 180});
    EXPECT_NEAR(line.GetAngle(), -90, 1e-9);
    GetInputState().shiftDown = 0;

    // A new line shows at the first pen move; a click fixes the origin, a second one the direction.
    cGuidelineLineAngle placed(mClip);
    cShapesHud before;
    placed.Draw(*mClip, before);
    EXPECT_TRUE(before.lines.empty());
    ClickAt(placed, {10, 10});
    EXPECT_FALSE(placed.IsPlaced());
    ClickAt(placed, {20, 0});
    EXPECT_TRUE(placed.IsPlaced());
    EXPECT_EQ(placed.GetOrigin(), cPoint2D(10, 10));
    EXPECT_NEAR(placed.GetAngle(), 45, 1e-9);

    // The line as the assist: a stroke from (10, 10) stays on the parallel through it.
    cGuidelineLineAngle ruler(mClip, {100, 100}, 30);
    const std::vector<cPoint2D> held = Stroke(ruler, {{10, 10}, {60, 40}, {100, -20}, {90, 0}});
    EXPECT_EQ(held[0], cPoint2D(10, 10));
    const cPoint2D u(std::cos(std::numbers::pi / 6), -std::sin(std::numbers::pi / 6));
    for (const cPoint2D& p : held) {
        const cPoint2D d = p - cPoint2D(10, 10);
        EXPECT_NEAR(d.x * u.y - d.y * u.x, 0, 1e-9);
    }

    // Segments: picked near both ends, the last end wins; beyond an end the end snaps only within the marge.
    cGuidelineSegment shortOne(mClip, {100, 100}, {110, 100});
    EXPECT_TRUE(shortOne.PickHandle({105, 101}, snapped));
    EXPECT_EQ(shortOne.GetPickedHandle(), 1);
    cGuidelineSegment segment(mClip, {0, 0}, {100, 0});
    EXPECT_TRUE(segment.Snap({110, 5}, snapped));
    EXPECT_EQ(snapped, cPoint2D(100, 0));
    EXPECT_FALSE(segment.Snap({120, 0}, snapped));
    // The whole segment moves by its middle.
    EXPECT_TRUE(segment.PickHandle({50, 3}, snapped));
    EXPECT_EQ(segment.GetPickedHandle(), 2);
    segment.OnDrag({60, 13});
    EXPECT_EQ(segment.GetFirst(), cPoint2D(10, 10));
    EXPECT_EQ(segment.GetLast(), cPoint2D(110, 10));
    // As the assist: a copy of the segment moved to the stroke's first point, ends included.
    const std::vector<cPoint2D> onCopy = Stroke(segment, {{20, 50}, {70, 60}, {400, 50}, {0, 0}});
    EXPECT_EQ(onCopy[1], cPoint2D(70, 50));
    EXPECT_EQ(onCopy[2], cPoint2D(120, 50));
    EXPECT_EQ(onCopy[3], cPoint2D(20, 50));

    // Placing a segment by press, drag and release.
    cGuidelineSegment dragged(mClip);
    dragged.OnPenMove({5, 5});
    dragged.OnDragBegin({5, 5});
    dragged.OnDrag({5, 5});
    dragged.OnDrag({50, 70});
    dragged.OnDragEnd({50, 70});
    EXPECT_TRUE(dragged.IsPlaced());
    EXPECT_EQ(dragged.GetFirst(), cPoint2D(5, 5));
    EXPECT_EQ(dragged.GetLast(), cPoint2D(50, 70));
}

TEST_F(GuidelineKinds, CirclesAndEllipsesPlaceSnapPickAndAssist) {
    // Press, two drag events and the release: the first drag only advances the placing.
    cGuidelineCircle circle(mClip);
    circle.OnPenMove({100, 100});
    EXPECT_EQ(circle.GetRadius(), 0);
    circle.OnDragBegin({100, 100});
    circle.OnDrag({110, 110});
    circle.OnDrag({130, 140});
    circle.OnDragEnd({130, 140});
    EXPECT_TRUE(circle.IsPlaced());
    EXPECT_EQ(circle.GetCentre(), cPoint2D(100, 100));
    EXPECT_NEAR(circle.GetRadius(), 50, 1e-9);
    // Click, move, click.
    cGuidelineCircle clicked(mClip);
    ClickAt(clicked, {100, 100});
    clicked.OnPenMove({100, 160});
    clicked.OnDragBegin({100, 160});
    clicked.OnDragEnd({100, 160});
    EXPECT_TRUE(clicked.IsPlaced());
    EXPECT_NEAR(clicked.GetRadius(), 60, 1e-9);

    cGuidelineCircle ring(mClip, {100, 100}, 25);
    cPoint2D snapped;
    EXPECT_TRUE(ring.Snap({130, 100}, snapped));
    EXPECT_EQ(snapped, cPoint2D(125, 100));
    EXPECT_FALSE(ring.Snap({150, 100}, snapped));
    // The assist holds a stroke at its first distance from the centre, until the release.
    const std::vector<cPoint2D> onCircle = Stroke(ring, {{130, 100}, {100, 150}, {40, 100}, {0, 0}});
    for (const cPoint2D& p : onCircle)
        EXPECT_NEAR((p - cPoint2D(100, 100)).Length(), 30, 1e-6);
    const std::vector<cPoint2D> next = Stroke(ring, {{110, 100}, {100, 150}, {100, 100}});
    EXPECT_NEAR((next[1] - cPoint2D(100, 100)).Length(), 10, 1e-9);

    // Ellipses: placed by a press and two drags, the corner of the bounding box at the pen.
    cGuidelineEllipse placed(mClip);
    placed.OnPenMove({10, 10});
    placed.OnDragBegin({10, 10});
    placed.OnDrag({0, 20});
    placed.OnDrag({-20, 50});
    placed.OnDragEnd({-20, 50});
    EXPECT_TRUE(placed.IsPlaced());
    EXPECT_NEAR(placed.GetRadiusA(), 30, 1e-9);
    EXPECT_NEAR(placed.GetRadiusB(), 40, 1e-9);
    const struct {
        double in, stored;
    } angles[] = {{360, 0}, {359.99, 359.99}, {-720.5, -0.5}, {359.995, -0.005}};
    for (const auto& a : angles)
        EXPECT_NEAR(placed.SetAngle(a.in), a.stored, 1e-9) << a.in;

    cGuidelineEllipse ellipse(mClip, {0, 0}, 100, 50);
    EXPECT_TRUE(ellipse.Snap({0, 60}, snapped));
    ExpectNear(snapped, {0, 50}, 1e-9, "snap on b");
    EXPECT_FALSE(ellipse.Snap({60, 0}, snapped));
    EXPECT_FALSE(ellipse.Snap({0, 0}, snapped)); // the centre has no ray
    EXPECT_TRUE(ellipse.PickHandle({40, 45.83}, snapped));
    EXPECT_EQ(ellipse.GetPickedHandle(), 4);
    EXPECT_TRUE(ellipse.PickHandle({80, 30}, snapped));
    EXPECT_EQ(ellipse.GetPickedHandle(), 3);
    ellipse.SetAngle(90);
    ExpectNear(ellipse.GetCentre() + ellipse.AxisA() * 100, {0, -100}, 1e-9, "axis a at 90 degrees");
    ellipse.SetAngle(0);
    // The assist: the similar ellipse through the first point (twice the size here).
    const std::vector<cPoint2D> onEllipse = Stroke(ellipse, {{200, 0}, {0, 300}, {-50, -50}, {5, 5}});
    for (const cPoint2D& p : onEllipse)
        EXPECT_NEAR(p.x * p.x / (200.0 * 200.0) + p.y * p.y / (100.0 * 100.0), 1, 1e-9);

    // Scaling follows the horizontal factor for both radii.
    cGuidelineEllipse scaled(mClip, {10, 10}, 5, 7);
    scaled.Scale(2, 3);
    EXPECT_EQ(scaled.GetCentre(), cPoint2D(20, 30));
    EXPECT_EQ(scaled.GetRadiusA(), 10);
    EXPECT_EQ(scaled.GetRadiusB(), 14);

    // Drawn as the outline and a centre cross; nothing before the first pen move.
    cShapesHud hud;
    cGuidelineEllipse fresh(mClip);
    fresh.Draw(*mClip, hud);
    EXPECT_TRUE(hud.ellipses.empty());
    ring.Draw(*mClip, hud);
    ASSERT_EQ(hud.ellipses.size(), 1u);
    EXPECT_EQ(hud.ellipses[0].rx, 25);
    EXPECT_EQ(hud.lines.size(), 2u);
}

TEST_F(GuidelineKinds, FramingKindsFollowTheCanvasAndNeverSnap) {
    // The test clip is 400 x 300.
    cGuidelineSafeArea area(mClip);
    EXPECT_EQ(area.Corner(0.05, 0), cPoint2D(20, 15));
    EXPECT_EQ(area.Corner(0.05, 2), cPoint2D(380, 285));
    EXPECT_EQ(area.Corner(0.1, 1), cPoint2D(360, 30));
    const struct {
        double out, in, storedOut, storedIn;
    } clamps[] = {{0.6, 0, 0.49, 0.01}, {-1, 0.7, 0, 0.5}, {NAN, NAN, 0, 0.01}, {0.2, 0.3, 0.2, 0.3}};
    for (const auto& c : clamps) {
        area.SetOutBorder(c.out);
        area.SetInBorder(c.in);
        EXPECT_EQ(area.GetOutBorder(), c.storedOut) << c.out;
        EXPECT_EQ(area.GetInBorder(), c.storedIn) << c.in;
    }
    // Dragging the outer left edge moves the whole frame symmetrically.
    area.SetOutBorder(0.05);
    area.SetInBorder(0.1);
    cPoint2D handle;
    EXPECT_TRUE(area.PickHandle({20 + 16, 150}, handle));
    EXPECT_EQ(area.GetPickedEdge(), 3);
    area.OnDrag({62.5, 150});
    EXPECT_DOUBLE_EQ(area.GetOutBorder(), 0.15625);
    // 17 pixels away picks nothing; when both frames are in reach the outer one wins.
    area.SetOutBorder(0.05);
    EXPECT_FALSE(area.PickHandle({20 - 17, 150}, handle));
    EXPECT_TRUE(area.PickHandle({30, 150}, handle));
    EXPECT_EQ(area.GetPickedEdge(), 3);

    cShapesHud hud;
    area.Draw(*mClip, hud);
    ASSERT_EQ(hud.polylines.size(), 1u);
    EXPECT_EQ(hud.polylines[0][0], cPoint2D(20, 15));
    EXPECT_EQ(hud.lines.size(), 4u * 32u); // the dashed inner frame: 32 dashes an edge

    cShapesHud chartHud;
    cGuidelineFieldChart chart(mClip);
    chart.Draw(*mClip, chartHud);
    ASSERT_EQ(chartHud.lines.size(), 2u + 44u + 4u);
    // The first tick right of the centre at 200 + 200 / 12.
    EXPECT_NEAR(chartHud.lines[2].from.x, 200 + 200.0 / 12, 1e-9);
    EXPECT_NEAR(chartHud.lines[2].from.y, 150 - 6, 1e-9);

    cShapesHud fieldHud;
    cGuidelineAnimatorField field(mClip);
    field.Draw(*mClip, fieldHud);
    EXPECT_EQ(fieldHud.lines.size(), 50u);
    ASSERT_EQ(fieldHud.texts.size(), 44u);
    EXPECT_EQ(fieldHud.texts[0].text, "12");
    EXPECT_EQ(fieldHud.texts[0].placement, 10u);
    EXPECT_EQ(fieldHud.texts[4].text, "11");
    ExpectNear(fieldHud.texts[4].at, {400.0 / 24, 300.0 / 24}, 1e-9, "label 11");
    EXPECT_EQ(fieldHud.texts[40].text, "2");
    ASSERT_EQ(fieldHud.ellipses.size(), 1u);
    EXPECT_NEAR(fieldHud.ellipses[0].rx, 400.0 / 48, 1e-9);

    // Snapping on, points right on their lines: no snap.
    cPoint2D snapped;
    EXPECT_FALSE(area.Snap({20, 100}, snapped));
    EXPECT_FALSE(chart.Snap({200, 150}, snapped));
    EXPECT_FALSE(field.Snap({0, 0}, snapped));
    // Their colour is opaque mid grey.
    EXPECT_EQ(chart.GetDrawColor(), 0xff808080u);
}

TEST_F(GuidelineKinds, AnImageGuideShowsItsPictureAndNamesAMissingOne) {
    RegisterImageFormats();
    cTempFolder folder;
    cRGBABlock picture(101, 51);
    const cFilePath file(Wide(folder / "ref.png"));
    ASSERT_EQ(SavePng32(file, &picture, 6), 1);

    cGuidelineImage image(mClip, file, 2, {200, 100}, -400, 1, 0);
    ASSERT_NE(image.GetPicture(), nullptr);
    EXPECT_EQ(KindText(image.GetName()), "ref.png");
    EXPECT_EQ(image.GetRotation(), -40);
    EXPECT_EQ(image.GetAlpha(), 255);
    image.SetRotation(0);
    cPoint2D c1, c2, c3, c4;
    image.GetCorners(c1, c2, c3, c4);
    EXPECT_EQ(c1, cPoint2D(150, 75));
    EXPECT_EQ(c3, cPoint2D(250, 125));

    // Flips exchange the corners the picture's top-left pixel goes to.
    const struct {
        int32_t flip;
        cPoint2D topLeft;
    } flips[] = {{0, c1}, {1, c2}, {2, c4}, {3, c3}};
    for (const auto& f : flips) {
        image.SetFlip(f.flip);
        cShapesHud hud;
        image.Draw(*mClip, hud);
        ASSERT_EQ(hud.warps.size(), 1u);
        EXPECT_EQ(hud.warps[0].corners[0], f.topLeft) << f.flip;
        EXPECT_DOUBLE_EQ(hud.warps[0].opacity, 1.0);
    }
    image.SetFlip(0);

    // Handles: a corner within 16 pixels wins over the inside; the rotation handle turns it.
    cPoint2D handle;
    EXPECT_TRUE(image.PickHandle({158, 80}, handle));
    EXPECT_EQ(image.GetPickedHandle(), 1);
    EXPECT_TRUE(image.PickHandle({200, 100}, handle));
    EXPECT_EQ(image.GetPickedHandle(), 0);
    EXPECT_FALSE(image.PickHandle({10, 10}, handle));
    EXPECT_TRUE(image.PickHandle({250, 100}, handle));
    EXPECT_EQ(image.GetPickedHandle(), 2);
    image.OnDragBegin({250, 100});
    image.OnDrag({200, 40});
    EXPECT_NEAR(image.GetRotation(), 90, 1e-9);
    image.OnDrag({200, 160});
    EXPECT_NEAR(image.GetRotation(), -90, 1e-9);
    // Never snaps, even with its flag on.
    EXPECT_FALSE(image.Snap({200, 100}, handle));

    // Placing: the picture follows the pointer, a drag to the right enlarges it.
    cGuidelineImage placing(mClip);
    placing.SetPath(file);
    placing.OnPenMove({30, 40});
    EXPECT_EQ(placing.GetPosition(), cPoint2D(30, 40));
    placing.OnDragBegin({30, 40});
    placing.OnDrag({130, 40});
    placing.OnDragEnd({130, 40});
    EXPECT_TRUE(placing.IsPlaced());
    EXPECT_NEAR(placing.GetScale(), 1.2, 1e-9);
    // A name given by the artist stays with a new file.
    placing.SetName(cWString(u"Model sheet"));
    placing.SetPath(file);
    EXPECT_EQ(KindText(placing.GetName()), "Model sheet");

    // A missing or damaged file is named; the guide stays, without a picture, and keeps its path.
    ASSERT_TRUE(gKindWarnings.empty());
    const cFilePath missing(Wide(folder / "gone.png"));
    cGuidelineImage lost(mClip, missing, 2, {0, 0}, 0, 1, 0);
    EXPECT_EQ(lost.GetPicture(), nullptr);
    ASSERT_EQ(gKindWarnings.size(), 1u);
    EXPECT_NE(gKindWarnings[0].find("gone.png"), std::string::npos);
    {
        FILE* damaged = std::fopen((folder / "bad.png").c_str(), "wb");
        ASSERT_NE(damaged, nullptr);
        std::fputs("\x89PNG\r\n\x1a\n broken", damaged);
        std::fclose(damaged);
    }
    lost.SetPath(cFilePath(Wide(folder / "bad.png")));
    EXPECT_EQ(lost.GetPicture(), nullptr);
    ASSERT_EQ(gKindWarnings.size(), 2u);
    EXPECT_NE(gKindWarnings[1].find("bad.png"), std::string::npos);
    cShapesHud nothing;
    lost.Draw(*mClip, nothing);
    EXPECT_TRUE(nothing.warps.empty());
    EXPECT_FALSE(lost.PickHandle({0, 0}, handle));
}

int32_t gLibraryFallbackAsked = 0;

int32_t AnswerLibraryFallback(const cFilePath&, const cFilePathList&, cFilePath&) {
    ++gLibraryFallbackAsked;
    return 3;
}

// An entry of the document's library of images as an image guide's source: its picture and name, one reference held
// while it is the source, kept in the clip's settings by its identifier; a file taken later lets it go. An entry the
// library does not hold falls back to the stored file, found along the search list without a question.
TEST_F(GuidelineKinds, AnEntryOfTheDocumentsLibraryIsAnImageGuidesSource) {
    RegisterImageFormats();
    cTempFolder folder;
    cRGBABlock small(8, 6);
    const std::string moved = folder / "moved";
    ASSERT_TRUE(std::filesystem::create_directories(moved));
    const cFilePath file(Wide(moved + "/ref.png"));
    ASSERT_EQ(SavePng32(file, &small, 6), 1);
    cLibraryImages* library = mDocument->GetLibraryImages();
    ASSERT_NE(library, nullptr);
    cRGBABlock red(30, 20);
    const uint32_t opaqueRed = 0xffff0000u;
    red.Fill(&opaqueRed);
    cGUID id;
    ASSERT_EQ(library->AddImage(cWString(u"Red"), &red, library->GetRoot()->mId, &id), 0);
    cLibraryImageObject* entry = library->FindEntry(id);
    ASSERT_NE(entry, nullptr);
    const int32_t held = entry->RefCount();
    const auto size = [](const cGuidelineImage& g) {
        return g.GetPicture() != nullptr ? std::to_string(g.GetPicture()->Width()) + " x " +
                                               std::to_string(g.GetPicture()->Height())
                                         : std::string("none");
    };
    nGuidelineImage::SetMissingPictureQuestion(&AnswerLibraryFallback);
    gLibraryFallbackAsked = 0;
    {
        cGuidelineImage image(mClip);
        image.SetLibraryEntry(entry);
        EXPECT_EQ(entry->RefCount(), held + 1);
        EXPECT_EQ(image.GetLibraryObject(), entry);
        EXPECT_EQ(size(image), "30 x 20");
        EXPECT_EQ(image.GetPicture()->At(3, 4), red.At(3, 4));
        EXPECT_EQ(KindText(image.GetName()), "Red");

        cConfigFile settings;
        image.SaveSettings(settings, cWString(u"Guideline"), cWString(u"0"));
        EXPECT_EQ(KindText(settings.GetValue(cWString(u"Guideline"), cWString(u"0_object"))),
                  KindText(id.ToString()));
        cGuidelineImage loaded(mClip);
        loaded.LoadSettings(settings, cWString(u"Guideline"), cWString(u"0"));
        EXPECT_EQ(loaded.GetLibraryEntry(), entry);
        EXPECT_EQ(size(loaded), "30 x 20");
        EXPECT_EQ(entry->RefCount(), held + 2);

        // The file replaces the entry; a name that is neither the default nor the previous file's stays.
        image.SetPath(file);
        EXPECT_EQ(image.GetLibraryEntry(), nullptr);
        EXPECT_EQ(entry->RefCount(), held + 1);
        EXPECT_EQ(size(image), "8 x 6");
        EXPECT_EQ(KindText(image.GetName()), "Red");
        // No entry at all: no picture, and the name that followed goes back to the default.
        loaded.SetLibraryEntry(nullptr);
        EXPECT_EQ(size(loaded), "none");
        EXPECT_EQ(loaded.GetName(), cGuidelineImage(mClip).GetName());

        // An identifier the library does not hold: the stored file, moved into a folder of the search list.
        cGUID unknown;
        unknown.Create();
        settings.SetString(cWString(u"Guideline"), cWString(u"0_object"), unknown.ToString());
        settings.SetPath(cWString(u"Guideline"), cWString(u"0_path"), cFilePath(Wide(folder / "gone/ref.png")));
        mDocument->GetSearchList(2).AddUnique(cFilePath(Wide(moved)));
        cGuidelineImage fallen(mClip);
        fallen.LoadSettings(settings, cWString(u"Guideline"), cWString(u"0"));
        EXPECT_EQ(fallen.GetLibraryEntry(), nullptr);
        EXPECT_EQ(size(fallen), "8 x 6");
    }
    EXPECT_EQ(entry->RefCount(), held);
    EXPECT_EQ(gLibraryFallbackAsked, 0);
    EXPECT_TRUE(gKindWarnings.empty());
    nGuidelineImage::SetMissingPictureQuestion(nullptr);
}

// The question about missing pictures of a project's image guides, asked once per file: a located file is taken, a
// remembered folder finds the next file there without asking, "skip all" asks no more and the rest still reads; a
// file nobody could be asked about is named, one the user skipped is not named again.
std::vector<std::string> gMissingAsked;
int32_t gMissingAnswers[8] = {};
cFilePath gMissingChoices[8];

int32_t AnswerMissingPicture(const cFilePath& missing, const cFilePathList&, cFilePath& chosen) {
    const size_t turn = gMissingAsked.size();
    gMissingAsked.push_back(KindText(missing.GetFileName()));
    chosen = gMissingChoices[turn];
    return gMissingAnswers[turn];
}

TEST_F(GuidelineKinds, MissingPicturesOfAProjectAreAskedAboutOnceEach) {
    RegisterImageFormats();
    cTempFolder folder;
    cRGBABlock picture(8, 6);
    const std::string moved = folder / "moved";
    ASSERT_TRUE(std::filesystem::create_directories(moved));
    for (const char* name : {"one.png", "two.png", "three.png"})
        ASSERT_EQ(SavePng32(cFilePath(Wide(moved + "/" + name)), &picture, 6), 1);
    auto gone = [&](const char* name) { return cFilePath(Wide(folder / "gone/" + name)); };
    struct cCase {
        const char* what;
        std::vector<int32_t> answers;
        std::vector<const char*> choices; // in the moved folder
        std::vector<const char*> asked;
        std::vector<bool> pictures; // of one, two, three, four
        size_t warnings;
    } const cases[] = {
        {"locate each", {1, 1, 1}, {"one.png", "two.png", "three.png"}, {"one.png", "two.png", "three.png", "four.png"},
         {true, true, true, false}, 1},
        {"remember the folder", {2, 3}, {"one.png"}, {"one.png", "four.png"}, {true, true, true, false}, 0},
        {"skip all", {4}, {}, {"one.png"}, {false, false, false, false}, 0},
        {"skip one", {3, 2, 4}, {"", "two.png"}, {"one.png", "two.png", "four.png"}, {false, true, true, false}, 0},
        {"nobody to ask", {0, 0, 0, 0}, {}, {"one.png", "two.png", "three.png", "four.png"},
         {false, false, false, false}, 4},
    };
    nGuidelineImage::SetMissingPictureQuestion(&AnswerMissingPicture);
    for (const cCase& c : cases) {
        cConfigFile file;
        const char* names[] = {"one.png", "two.png", "three.png", "four.png"};
        for (int32_t i = 0; i < 4; ++i)
            cGuidelineImage(mClip, gone(names[i]), 2, {0, 0}, 0, 1, 0)
                .SaveSettings(file, cWString(u"Guideline"), cWString::Format(u"%d", i));
        gMissingAsked.clear();
        gKindWarnings.clear();
        for (int32_t i = 0; i < 8; ++i) {
            gMissingAnswers[i] = i < int32_t(c.answers.size()) ? c.answers[size_t(i)] : 0;
            gMissingChoices[i] = i < int32_t(c.choices.size()) && c.choices[size_t(i)][0] != 0
                                     ? cFilePath(Wide(moved + "/" + c.choices[size_t(i)]))
                                     : cFilePath();
        }
        cFilePathList& folders = mDocument->GetSearchList(2);
        folders = cFilePathList();
        for (int32_t i = 0; i < 4; ++i) {
            cGuidelineImage loaded(mClip);
            loaded.LoadSettings(file, cWString(u"Guideline"), cWString::Format(u"%d", i));
            EXPECT_EQ(loaded.GetPicture() != nullptr, c.pictures[size_t(i)]) << c.what << " " << names[i];
            // A guide whose picture stays missing keeps its stored path.
            if (!c.pictures[size_t(i)]) {
                EXPECT_EQ(KindText(loaded.GetPath().GetText()), KindText(gone(names[i]).GetText())) << c.what;
            }
        }
        EXPECT_EQ(gMissingAsked, std::vector<std::string>(c.asked.begin(), c.asked.end())) << c.what;
        EXPECT_EQ(gKindWarnings.size(), c.warnings) << c.what;
        EXPECT_EQ(folders.IsNoPrompt(), c.answers.back() == 4) << c.what;
        folders.SetNoPrompt(false);
    }
    // A picture located while the clip's settings are read stays located when they are read again (as each time the
    // clip becomes current), without a second question.
    {
        List().Append(new cGuidelineImage(mClip, gone("one.png"), 2, {0, 0}, 0, 1, 0));
        mClip->SaveSettings();
        gMissingAsked.clear();
        gMissingAnswers[0] = 1;
        gMissingChoices[0] = cFilePath(Wide(moved + "/one.png"));
        gMissingAnswers[1] = 3;
        for (int32_t read = 0; read < 2; ++read) {
            mClip->LoadSettings(true, nullptr);
            ASSERT_EQ(List().GetCount(), 1);
            EXPECT_NE(static_cast<cGuidelineImage*>(List().GetAt(0))->GetPicture(), nullptr) << read;
        }
        EXPECT_EQ(gMissingAsked, std::vector<std::string>{"one.png"});
    }
    nGuidelineImage::SetMissingPictureQuestion(nullptr);
}

// Every kind through the clip's settings and back: the same parameters, placed and shown.
TEST_F(GuidelineKinds, EveryKindRoundTripsThroughTheClipsSettings) {
    RegisterImageFormats();
    cTempFolder folder;
    cRGBABlock picture(8, 6);
    const cFilePath file(Wide(folder / "pic.png"));
    ASSERT_EQ(SavePng32(file, &picture, 6), 1);
    Add<cGuidelineLineAngle>(cPoint2D(1.5, 2), 12.3456789);
    Add<cGuidelineSegment>(cPoint2D(3, 4), cPoint2D(-5, 6));
    Add<cGuidelineCircle>(cPoint2D(7, 8), 9.0);
    auto* ellipse = Add<cGuidelineEllipse>(cPoint2D(10, 11), 12.0, 13.0);
    ellipse->SetAngle(12.5);
    Add<cGuidelineSafeArea>(0.2, 0.3);
    Add<cGuidelineFieldChart>();
    Add<cGuidelineAnimatorField>();
    Add<cGuidelineImage>(file, 1, cPoint2D(14, 15), 16.0, 1.5, 3);
    mClip->SaveSettings();
    EXPECT_EQ(KindText(mClip->mInformation.GetValue(u"Guideline", u"0_angle")), "12.3457");
    mClip->LoadSettings(true, nullptr);
    ASSERT_EQ(List().GetCount(), 8);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < List().GetCount(); ++i) {
        cGuideline* g = List().GetAt(i);
        EXPECT_TRUE(g->IsPlaced()) << i;
        cWString text;
        EXPECT_EQ(DescribeAndModifyGuideline(*g, {cWString(u"0")}, text), 0);
        texts.push_back(KindText(text));
    }
    const std::vector<std::string> expected = {
        "x 1.5 y 2 angle 12.3457",
        "x1 3 y1 4 x2 -5 y2 6",
        "x 7 y 8 radius 9",
        "x 10 y 11 radiusa 12 radiusb 13",
        "out 20 in 30",
        "",
        "",
        "path \"" + KindText(file.GetText()) + "\" x 14 y 15 rotation 16 scale 150 flip xy",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(static_cast<cGuidelineEllipse*>(List().GetAt(3))->GetAngle(), 12.5);
    EXPECT_NE(static_cast<cGuidelineImage*>(List().GetAt(7))->GetPicture(), nullptr);
    EXPECT_EQ(static_cast<cGuidelineImage*>(List().GetAt(7))->GetAlphaMode(), 1);

    // Missing keys give the defaults of a new guideline.
    cConfigFile empty;
    cGuidelineLineAngle line(mClip);
    line.LoadSettings(empty, cWString(u"Guideline"), cWString(u"0"));
    EXPECT_EQ(line.GetOrigin(), cPoint2D(100, 100));
    cGuidelineSegment segment(mClip);
    segment.LoadSettings(empty, cWString(u"Guideline"), cWString(u"0"));
    EXPECT_EQ(segment.GetLast(), cPoint2D(200, 200));
    cGuidelineCircle circle(mClip);
    circle.LoadSettings(empty, cWString(u"Guideline"), cWString(u"0"));
    EXPECT_EQ(circle.GetCentre(), cPoint2D(100, 100));
    EXPECT_EQ(circle.GetRadius(), 100);
    cGuidelineSafeArea area(mClip);
    area.LoadSettings(empty, cWString(u"Guideline"), cWString(u"0"));
    EXPECT_EQ(area.GetInBorder(), 0.1);
}

// The script text of each kind before a change, and the change from key and value pairs.
TEST_F(GuidelineKinds, ScriptWordsDescribeAndChangeEachKind) {
    struct cCase {
        std::vector<std::u16string> made; // the words that make it
        std::vector<std::u16string> change;
        const char* before;
        const char* after;
    };
    const cCase cases[] = {
        {{u"line", u"x", u"3", u"y", u"4"}, {u"0", u"angle", u"45"}, "x 3 y 4 angle 0", "x 3 y 4 angle 45"},
        {{u"segment"}, {u"0", u"x2", u"7", u"x2", u"8", u"y1"}, "x1 0 y1 0 x2 100 y2 100", "x1 0 y1 0 x2 8 y2 100"},
        {{u"circle", u"x", u"10", u"y", u"20", u"radius", u"5"}, {u"0", u"radius", u"-6"}, "x 10 y 20 radius 5",
         "x 10 y 20 radius 6"},
        {{u"ellipse", u"radiusb", u"40"}, {u"0", u"x", u"nonsense"}, "x 0 y 0 radiusa 100 radiusb 40",
         "x 0 y 0 radiusa 100 radiusb 40"},
        {{u"safearea", u"out", u"60"}, {u"0", u"in", u"25"}, "out 49 in 10", "out 49 in 25"},
        {{u"fieldchart", u"x", u"1"}, {u"0", u"x", u"5"}, "", ""},
        {{u"animatorfield"}, {u"0"}, "", ""},
        {{u"marks"}, {u"0", u"countx", u"7"}, "countx 5 county 5", "countx 7 county 5"},
        {{u"grid", u"w", u"20"}, {u"0", u"h", u"30"}, "x 0 y 0 w 20 h 50", "x 0 y 0 w 20 h 30"},
        {{u"vanishpoint1", u"grid", u"ON"}, {u"0", u"grid", u"toggle", u"ray", u"4"}, "x 0 y 0 ray 8 grid 1",
         "x 0 y 0 ray 4 grid 0"},
        {{u"vanishpoint2"}, {u"0", u"y2", u"9"}, "x1 0 y1 0 x2 100 y2 0 ray 8", "x1 0 y1 0 x2 100 y2 9 ray 8"},
        {{u"vanishpoint3"}, {u"0", u"x3", u"1"}, "x1 0 y1 0 x2 200 y2 0 x3 100 y3 100 ray 8",
         "x1 0 y1 0 x2 200 y2 0 x3 1 y3 100 ray 8"},
    };
    auto words = [](const std::vector<std::u16string>& texts) {
        std::vector<cWString> out;
        for (const auto& t : texts)
            out.emplace_back(t.c_str());
        return out;
    };
    for (const cCase& c : cases) {
        List().RemoveAll(kGuidelineAllKinds);
        ASSERT_EQ(List().ScriptAdd(words(c.made)), 0) << c.before;
        cWString text;
        EXPECT_EQ(List().ScriptModify(words(c.change), text), 0) << c.before;
        EXPECT_EQ(KindText(text), c.before);
        EXPECT_EQ(List().ScriptModify({cWString(u"0")}, text), 0);
        EXPECT_EQ(KindText(text), c.after) << c.before;
    }
    cWString text;
    EXPECT_EQ(List().ScriptModify({}, text), kGuidelineNoArguments);
    EXPECT_EQ(List().ScriptModify({cWString(u"1")}, text), kGuidelineBadIndex);
    EXPECT_EQ(List().ScriptAdd({cWString(u"triangle")}), -1);
    EXPECT_EQ(List().ScriptAdd({}), -1);
    EXPECT_EQ(List().GetCount(), 1);
}

} // namespace
