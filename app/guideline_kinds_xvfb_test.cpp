// The built program on a real X server, on a paper clip of 480 x 300 shown at 100 %: the guideline kinds over the
// canvas. Keys bound to the add actions add a line, a segment, a circle and an ellipse placed by two clicks, and a
// safe area, a field chart and an animator field at once, each drawn over the canvas; a stroke of a thin pen near a
// line, a segment, a circle, an ellipse or a vanishing point is painted on the guide, while near a safe area, a field
// chart, an animator field or an image guide it is painted where the pointer went; with a segment, a circle or two
// vanishing points as the assist guideline, a free stroke is painted on a parallel copy of the segment, a concentric
// circle or the ray toward the better-aligned point. The pictures are kept as test artefacts
// ("test-artefacts/guideline_kinds_*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "formats/codecs/png_file.h"
#include "guidelines/clip_guidelines.h"
#include "guidelines/guideline_curves.h"
#include "guidelines/guideline_frames.h"
#include "guidelines/guideline_image.h"
#include "guidelines/guideline_lines.h"
#include "guidelines/guideline_vanish.h"
#include "guidelines/guidelines.h"
#include "image/rgba_block.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// The tools panel closed, no brush preview, and the keys of the guideline actions.
constexpr const char* kGuideConfig = "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n[Keyboard]\n"
                                     "F2=GuidelineAddLineAngle\nF3=GuidelineAddSegment\nF4=GuidelineAddCircle\n"
                                     "F5=GuidelineAddEllipse\nF6=GuidelineAddSafeArea\nF7=GuidelineAddFieldChart\n"
                                     "F8=GuidelineAddAnimatorField\nF9=GuidelineRemoveAll\nF12=GuidelineAssistNext\n";
// A pen of radius 3: its paint stays within a few pixels of the path it is given. The guides are drawn over the
// paint, so paint on a guide is probed two pixels beside it.
const std::vector<std::string> kThinPen = {"cmd=cv_pen 3 csize 0 cpower 0"};

// Paint of the black pen, against paper and the guides' tints.
bool IsInk(const cWindowPicture& picture, int32_t x, int32_t y) {
    const uint32_t colour = picture.At(x, y);
    return (colour & 0xff) < 90 && ((colour >> 8) & 0xff) < 90 && ((colour >> 16) & 0xff) < 90;
}

// A guide's tint: a pixel within two of the probe, across and along, that is not paper.
// Paint within two pixels of the probe, across and along: the dot a stroke pulled onto one point leaves.
bool IsInkNear(const cWindowPicture& picture, int32_t x, int32_t y) {
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            if (IsInk(picture, x + dx, y + dy))
                return true;
    return false;
}

bool IsTintedNear(const cWindowPicture& picture, int32_t x, int32_t y) {
    for (int32_t d = -2; d <= 2; ++d)
        if (picture.At(x, y + d) != kPaper || picture.At(x + d, y) != kPaper)
            return true;
    return false;
}

bool IsPaperAround(const cWindowPicture& picture, int32_t x, int32_t y) {
    return !IsTintedNear(picture, x, y);
}

// The paper project of one 480 x 300 clip whose settings hold the guides made by `make`.
std::string WriteGuidesProject(const std::string& path, const std::function<void(cMultiProject*)>& make) {
    InstallClipGuidelines();
    WriteOneClipProject(path, kClipWidth, kClipHeight, [](int32_t, int32_t) { return kPaper; }, make);
    RemoveClipGuidelines();
    return path;
}

class GuidelineKindsXvfb : public cCanvasStrokeXvfbTest {
protected:
    // Canvas pixel (x, y) on the screen.
    cProbe Canvas(double x, double y) const { return {mCanvas.left + int32_t(x), mCanvas.top + int32_t(y)}; }
    void ClickCanvas(double x, double y) {
        const cProbe at = Canvas(x, y);
        Click(at.first, at.second);
    }
    void DragCanvas(cPoint2D from, cPoint2D to) {
        const cProbe a = Canvas(from.x, from.y);
        const cProbe b = Canvas(to.x, to.y);
        Drag(a, {b}, 20, 40);
    }
    // The pointer over the menu bar, off the canvas.
    void Away() {
        MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
        TakeInput(std::chrono::milliseconds(200));
    }
    std::vector<cProbe> CanvasProbes(const std::vector<cPoint2D>& points) const {
        std::vector<cProbe> probes;
        for (const cPoint2D& p : points)
            probes.push_back(Canvas(p.x, p.y));
        return probes;
    }

    // One stroke dragged across the canvas, the canvas points it must paint and those it must leave clear.
    struct cStrokeCase {
        const char* what;
        cPoint2D from, to;
        std::vector<cPoint2D> painted;
        std::vector<cPoint2D> clear;
    };
    // Each stroke in turn, its picture kept as "<artefact>_<n>.png"; the key `after` (when given) after each.
    void ExpectStrokes(const cProgramRun& run, const std::vector<cStrokeCase>& cases, const std::string& artefact,
                       const cProbeCheck& painted, KeySym after = NoSymbol) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const cStrokeCase& c = cases[i];
            SCOPED_TRACE(c.what);
            DragCanvas(c.from, c.to);
            Away();
            cWindowPicture picture;
            EXPECT_TRUE(WaitForProbes(CanvasProbes(c.painted), painted, picture,
                                      artefact + "_" + std::to_string(i) + ".png"))
                << "err: " << run.Err();
            for (const auto& [x, y] : CanvasProbes(c.clear))
                EXPECT_FALSE(IsInk(picture, x, y)) << x << "," << y;
            if (after != NoSymbol) {
                PressKey(after);
                TakeInput(std::chrono::milliseconds(300));
            }
        }
    }
};

TEST_F(GuidelineKindsXvfb, EachKindAddedByItsActionIsDrawnOverTheCanvas) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), kGuideConfig));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    struct cCase {
        const char* what;
        KeySym key;
        std::vector<cPoint2D> clicks;
        std::vector<cPoint2D> on;  // canvas points on the guide
        std::vector<cPoint2D> off; // and away from it
    };
    const cCase cases[] = {
        {"line", XK_F2, {{100, 200}, {300, 200}}, {{60, 200}, {440, 200}}, {{300, 240}}},
        {"segment", XK_F3, {{200, 180}, {400, 180}}, {{300, 180}, {220, 180}}, {{440, 180}, {160, 180}}},
        {"circle", XK_F4, {{300, 200}, {300, 260}}, {{360, 200}, {240, 200}, {300, 260}}, {{330, 230}}},
        {"ellipse", XK_F5, {{300, 200}, {400, 250}}, {{400, 200}, {300, 250}, {200, 200}}, {{350, 200}}},
        {"safe area", XK_F6, {}, {{300, 285}, {456, 220}}, {{300, 265}}},
        {"field chart", XK_F7, {}, {{400, 150}, {240, 250}}, {{400, 170}}},
        {"animator field", XK_F8, {}, {{400, 220}, {420, 231}}, {{150, 156}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        Away();
        PressKey(c.key);
        TakeInput(std::chrono::milliseconds(300));
        for (const cPoint2D& at : c.clicks)
            ClickCanvas(at.x, at.y);
        Away();
        cWindowPicture picture;
        const std::vector<cProbe> on = CanvasProbes(c.on);
        const bool shown = WaitForProbes(on, IsTintedNear, picture,
                                         "guideline_kinds_add_" + std::to_string(&c - cases) + ".png");
        EXPECT_TRUE(shown) << "err: " << run->Err();
        for (const auto& [x, y] : CanvasProbes(c.off))
            EXPECT_TRUE(IsPaperAround(picture, x, y)) << x << "," << y;
        // Removed again: the canvas is paper where the guide was.
        PressKey(XK_F9);
        EXPECT_TRUE(WaitForProbes(on, IsPaperAround, picture));
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// Strokes 8 to 10 pixels beside a line, a segment, a circle, an ellipse and on both sides of a vanishing point are
// painted on the guides.
TEST_F(GuidelineKindsXvfb, StrokesNearLinesSegmentsCurvesAndVanishingPointsArePaintedOnThem) {
    mProject = WriteGuidesProject(mBase + "/snap.crvp", [](cMultiProject* clip) {
        cGuidelines& list = *clip->mGuidelines;
        list.Append(new cGuidelineLineAngle(clip, {0, 170}, 0));
        list.Append(new cGuidelineSegment(clip, {440, 40}, {440, 280}));
        list.Append(new cGuidelineCircle(clip, {120, 250}, 40));
        list.Append(new cGuidelineEllipse(clip, {300, 240}, 60, 30));
        auto* vanish = new cGuidelineVanishPoint1(clip, {400, 270}, false);
        list.Append(vanish);
        // No stroke assist here.
        vanish->SetAssist(false);
    });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), kGuideConfig));
    auto run = StartOnPaper(kThinPen);
    if (!Going())
        return;
    const std::vector<cStrokeCase> cases = {
        {"line", {80, 180}, {200, 180}, {{100, 172}, {140, 172}, {180, 172}}, {{100, 180}, {180, 180}}},
        {"segment", {450, 190}, {450, 260}, {{442, 200}, {442, 250}}, {{450, 200}, {450, 250}}},
        {"circle", {100, 218}, {140, 218}, {{120, 212}}, {{120, 218}}},
        {"ellipse", {285, 218}, {315, 218}, {{300, 212}}, {{300, 218}}},
        {"vanishing point", {392, 266}, {408, 274}, {{400, 270}}, {{392, 266}, {408, 274}}},
    };
    ExpectStrokes(*run, cases, "guideline_kinds_snap", IsInkNear);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The framing kinds and an image guide never snap: strokes 5 to 13 pixels beside their lines are painted where the
// pointer went. The image guide shows its red picture.
TEST_F(GuidelineKindsXvfb, StrokesNearFramesChartsFieldsAndImagesArePaintedWhereThePointerWent) {
    cRGBABlock red(60, 40);
    for (int32_t y = 0; y < red.Height(); ++y)
        for (int32_t x = 0; x < red.Width(); ++x)
            red.At(x, y) = cRGBAPixel{0, 0, 255, 255};
    const std::string picturePath = mBase + "/red.png";
    ASSERT_EQ(SavePng32(cFilePath(Wide(picturePath)), &red, 6), 1);
    mProject = WriteGuidesProject(mBase + "/frames.crvp", [&](cMultiProject* clip) {
        cGuidelines& list = *clip->mGuidelines;
        list.Append(new cGuidelineSafeArea(clip));
        list.Append(new cGuidelineFieldChart(clip));
        list.Append(new cGuidelineAnimatorField(clip));
        list.Append(new cGuidelineImage(clip, cFilePath(Wide(picturePath)), 2, {200, 240}, 0, 1, 0));
        // Each of them with its snap flag on.
        for (int32_t i = 0; i < list.GetCount(); ++i)
            list.GetAt(i)->SetSnap(true);
    });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), kGuideConfig));
    auto run = StartOnPaper(kThinPen);
    if (!Going())
        return;
    cWindowPicture picture;
    // The picture, inside the image guide.
    const cProbe inside = Canvas(200, 240);
    ASSERT_TRUE(WaitForProbes({inside}, [](const cWindowPicture& p, int32_t x, int32_t y) {
        const uint32_t colour = p.At(x, y);
        return ((colour >> 16) & 0xff) > 200 && (colour & 0xff) < 60;
    }, picture)) << std::hex << picture.At(inside.first, inside.second) << " err: " << run->Err();
    const std::vector<cStrokeCase> cases = {
        {"field chart and animator field", {300, 156}, {420, 156}, {{330, 156}, {390, 156}}, {{330, 150}}},
        {"safe area", {450, 180}, {450, 260}, {{450, 206}, {450, 244}}, {{456, 220}}},
        {"image", {160, 207}, {240, 207}, {{175, 207}, {225, 207}}, {{175, 220}}},
    };
    ExpectStrokes(*run, cases, "guideline_kinds_free", IsInk);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A segment, a circle and two vanishing points, the segment assisting first, then (by the key of
// "GuidelineAssistNext", F12) the circle and the vanishing points: each free stroke is held on the assist's ruler.
TEST_F(GuidelineKindsXvfb, TheAssistGuideHoldsAFreeStrokeOnItsRuler) {
    mProject = WriteGuidesProject(mBase + "/assist.crvp", [](cMultiProject* clip) {
        cGuidelines& list = *clip->mGuidelines;
        auto* segment = new cGuidelineSegment(clip, {300, 60}, {420, 60});
        list.Append(segment);
        list.Append(new cGuidelineCircle(clip, {400, 140}, 50));
        list.Append(new cGuidelineVanishPoint2(clip, {60, 20}, {460, 20}));
        segment->SetAssist(true);
    });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), kGuideConfig));
    auto run = StartOnPaper(kThinPen);
    if (!Going())
        return;
    const std::vector<cStrokeCase> cases = {
        // A copy of the segment from the stroke's first point, level with it.
        {"segment", {100, 200}, {160, 250}, {{110, 200}, {130, 200}, {150, 200}}, {{130, 225}, {160, 250}}},
        // The circle of 30 pixels about the circle's centre.
        {"circle", {400, 110}, {440, 110}, {{417, 115}, {424, 122}}, {{420, 110}, {440, 110}}},
        // The ray from the first point toward (460, 20), the point the stroke is better aligned with.
        {"vanishing points", {240, 260}, {300, 230}, {{260, 238}, {275, 222}}, {{260, 250}, {300, 230}}},
    };
    ExpectStrokes(*run, cases, "guideline_kinds_assist", IsInk, XK_F12);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
