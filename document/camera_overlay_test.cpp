/*
 * Tests the camera overlay by recording draw calls instead of painting them. The fixture builds a
 * clip with a known two-key camera path, and the tests compare recorded kinds, colours and corners
 * with values worked out by hand. They cover the route from the clip's overlays through the
 * display lookup, the optional borders, and the geometry of cCameraPath. Most tests change the
 * fixture's clip, camera or passepartout before drawing, so each expectation depends on the
 * settings made just above it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "document/camera_overlay.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"

namespace {

// What an overlay was asked to draw, in order: a kind letter, the points, the colour and the flag or level.
struct cDrawn {
    // Kinds() joins these letters into a string, so a test can check the number and order of calls
    // in one comparison.
    char kind; // 'f' filled polygon, 'l' line, 'd' dashed line, 'p' polyline
    // Copied from the caller's array, because DrawCameraFrameAt passes arrays that are gone once
    // it returns.
    std::vector<cPoint2D> points;
    uint32_t colour;
    // The closed flag of a polyline, the flag of a polygon or the levels of a dotted line; plain
    // lines have none and store 0.
    int32_t extra;
};

class cRecordingHud : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        drawn.push_back({'l', {from, to}, style.mColor, 0});
    }
    void DrawDottedLine(int32_t levels, const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        drawn.push_back({'d', {from, to}, style.mColor, levels});
    }
    void DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle& style) override {
        drawn.push_back({'p', std::vector<cPoint2D>(points, points + count), style.mColor, closed});
    }
    void DrawFilledPolygon(const cPoint2D* points, int32_t count, const cHudStyle& style, uint8_t flag) override {
        drawn.push_back({'f', std::vector<cPoint2D>(points, points + count), style.mColor, flag});
    }
    std::string Kinds() const {
        std::string kinds;
        for (const cDrawn& d : drawn)
            kinds += d.kind;
        return kinds;
    }
    std::vector<cDrawn> drawn;
};

// Supplies the passepartout colour from a field, so a test can change it between two draws. The
// default has a nonzero alpha, which is why most expected strings begin with 'f'.
class cPassepartout : public cProjectNeighbours {
public:
    uint32_t GetPassepartoutColor() override { return colour; }
    uint32_t colour = 0x80000000u;
};

void ExpectCorners(const cPoint2D* got, const std::vector<cPoint2D>& want) {
    // The size is checked first, since the loop reads four wanted corners. ASSERT leaves only this
    // helper, so the calling test goes on after a mismatch.
    ASSERT_EQ(want.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "corner " << i;
    }
}

// A 320 x 200 document whose 160 x 100 camera moves from (100, 60) to (200, 140) over an 11-frame clip.
class CameraOverlay : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nMainWindow::InstallHooks(&mPassepartout);
        mDocument = NewDocument(320, 200);
        // Document and camera differ in size, so a mix-up between the two shows in the expected
        // corners.
        mDocument->GetCamera().width = 160;
        mDocument->GetCamera().height = 100;
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        // Eleven frames make ten steps, so each frame moves the path position by exactly one
        // tenth.
        ASSERT_NO_FATAL_FAILURE(SetLength(mClip->mDrawing, 11));
        // Each key is x, y, rotation and zoom. With only two keys the movement is a straight line,
        // and position 0.5 gives (150, 100).
        mClip->mCameraPath.mPoints = {{100, 60, 0, 1}, {200, 140, 0, 1}};
    }

    // The camera frame centred on (x, y), unturned and unzoomed.
    static std::vector<cPoint2D> FrameAt(double x, double y) {
        // Half of the 160 x 100 camera on each side, in the corner order of GetFrameCorners: top
        // left, top right, bottom right, bottom left.
        return {{x - 80, y - 50}, {x + 80, y - 50}, {x + 80, y + 50}, {x - 80, y + 50}};
    }

    cPassepartout mPassepartout;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

TEST_F(CameraOverlay, TheFrameFollowsTheCurrentFrameOfTheClip) {
    struct cCase {
        int32_t frame;
        double x, y;
    };
    // Frame 5 is 5 / 10 of the way, so the centre is (150, 100). Frame 30 lies beyond the clip and
    // is held at the last key.
    const cCase cases[] = {{0, 100, 60}, {5, 150, 100}, {10, 200, 140}, {30, 200, 140}};
    for (const cCase& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        mClip->mCurrentFrame = c.frame;
        cRecordingHud hud;
        mClip->DrawCameraFrame(hud, 0xff00ff00u);
        // One fill and four edges: the 4:3 border and the safe areas are off unless a test turns
        // them on.
        ASSERT_EQ(hud.Kinds(), "fllll");
        ExpectCorners(hud.drawn[0].points.data(), FrameAt(c.x, c.y));
        EXPECT_EQ(hud.drawn[0].colour, 0x80000000u);
        EXPECT_EQ(hud.drawn[0].extra, 1);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(hud.drawn[1 + i].colour, 0xff00ff00u);
            // Edge i runs from corner i to corner i + 1, and the last one returns to corner 0.
            // Checking x at the start and y at the end is enough to notice a wrong order.
            EXPECT_NEAR(hud.drawn[1 + i].points[0].x, FrameAt(c.x, c.y)[i].x, 1e-9);
            EXPECT_NEAR(hud.drawn[1 + i].points[1].y, FrameAt(c.x, c.y)[(i + 1) % 4].y, 1e-9);
        }
    }
    // A clip of one frame shows its camera at the start whatever its current frame.
    cLayer* layer = mClip->mCurrentLayer;
    // Frames go from the end until only frame 0 is left; the ASSERT stops the loop if a deletion
    // fails.
    while (layer->mLastFrame > 0)
        ASSERT_TRUE(layer->DeleteFrame(layer->mLastFrame));
    ASSERT_EQ(mClip->GetLastFrame(), 0);
    // Frame 4 with a length of 1 must not reach the division by length - 1, so the camera stays at
    // its first key.
    mClip->mCurrentFrame = 4;
    cRecordingHud hud;
    mClip->DrawCameraFrame(hud, 0xff00ff00u);
    ASSERT_EQ(hud.Kinds(), "fllll");
    ExpectCorners(hud.drawn[0].points.data(), FrameAt(100, 60));
}

TEST_F(CameraOverlay, PassepartoutBordersAndSafeAreasFollowTheDisplayOptions) {
    cStoryboardCamera& camera = mDocument->GetCamera();
    camera.safeAreaBorderOut = 0.05;
    camera.safeAreaBorderIn = 0.1;
    struct cCase {
        uint32_t passepartout;
        uint8_t border43, safeArea;
        const char* kinds;
    };
    // The first row has white colour bytes but alpha 0 and draws no fill; the third shows that
    // alpha 1 is already enough. The last row fixes the order of dotted lines before safe areas.
    const cCase cases[] = {{0x00ffffffu, 0, 0, "llll"},
                           {0x80000000u, 1, 0, "flllldd"},
                           {0x01000000u, 0, 1, "fllllpp"},
                           {0x00000000u, 1, 1, "llllddpp"}};
    // Each byte is quartered on its own: ff, 80, 40, c0 become 3f, 20, 10, 30.
    const uint32_t colour = 0xff8040c0u;
    const uint32_t quarter = 0x3f201030u;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.kinds);
        mPassepartout.colour = c.passepartout;
        camera.show43Border = c.border43;
        camera.safeArea = c.safeArea;
        cRecordingHud hud;
        DrawCameraFrameAt(mClip, hud, colour, mClip->mCameraPath, 0.0);
        ASSERT_EQ(hud.Kinds(), c.kinds);
        for (const cDrawn& d : hud.drawn) {
            if (d.kind == 'd') {
                EXPECT_EQ(d.colour, quarter);
                EXPECT_EQ(d.extra, 4);
            } else if (d.kind == 'p') {
                EXPECT_EQ(d.colour, quarter);
                EXPECT_EQ(d.extra, 1);
            }
        }
        // The frame at position 0 spans x from 20 to 180, so the lines stand at 20 + 160 / 8 = 40
        // and 180 - 20 = 160.
        const size_t first = hud.Kinds().find('d');
        if (first != std::string::npos) {
            // The 4:3 lines at 1/8 and 7/8 of the frame's width, top to bottom.
            ExpectCorners(std::vector<cPoint2D>{hud.drawn[first].points[0], hud.drawn[first].points[1],
                                                hud.drawn[first + 1].points[0], hud.drawn[first + 1].points[1]}
                              .data(),
                          {{40, 10}, {40, 110}, {160, 10}, {160, 110}});
        }
        const size_t safe = hud.Kinds().find('p');
        if (safe != std::string::npos) {
            // The outer margin 0.05 takes 8 from each side and 5 from top and bottom, so (20, 10)
            // moves to (28, 15). The inner margin 0.1 takes 16 and 10.
            ExpectCorners(hud.drawn[safe].points.data(), {{28, 15}, {172, 15}, {172, 105}, {28, 105}});
            ExpectCorners(hud.drawn[safe + 1].points.data(), {{36, 20}, {164, 20}, {164, 100}, {36, 100}});
        }
    }
}

TEST_F(CameraOverlay, AGivenTimeIsClampedAndACameraWithoutKeysDrawsNothing) {
    // Pairs of position and expected centre x. NaN counts as the start, and values outside 0 to 1
    // are held at the nearer end.
    const std::pair<double, double> cases[] = {
        {-1.0, 100}, {0.5, 150}, {2.0, 200}, {std::numeric_limits<double>::quiet_NaN(), 100}};
    for (const auto& [t, x] : cases) {
        SCOPED_TRACE(t);
        cRecordingHud hud;
        DrawCameraFrameAt(mClip, hud, 0xffffffffu, mClip->mCameraPath, t);
        ASSERT_EQ(hud.Kinds(), "fllll");
        EXPECT_NEAR(hud.drawn[0].points[0].x, x - 80, 1e-9);
    }
    cCameraPath empty;
    cRecordingHud hud;
    // GetFrameCorners reports failure for a path without keys, so not even the passepartout may be
    // drawn.
    DrawCameraFrameAt(mClip, hud, 0xffffffffu, empty, 0.5);
    EXPECT_TRUE(hud.drawn.empty());
}

TEST_F(CameraOverlay, CornersAtATimeInSeconds) {
    // 24 frames per second over frames 0 to 10.
    const std::pair<double, double> cases[] = {{0.0, 100},       {5.0 / 24, 150}, {10.0 / 24, 200},
                                               {11.0 / 24, 200}, {1.0, 200},      {-1.0, 100}};
    for (const auto& [seconds, x] : cases) {
        SCOPED_TRACE(seconds);
        cPoint2D corners[4];
        ASSERT_TRUE(mClip->GetCameraCorners(seconds, corners));
        // The path falls 80 while it moves 100 to the right, so y is derived from x with the
        // factor 0.8.
        ExpectCorners(corners, FrameAt(x, 60 + (x - 100) * 0.8));
    }
    mClip->mCameraPath.mPoints.clear();
    cPoint2D corners[4];
    EXPECT_FALSE(mClip->GetCameraCorners(0.0, corners));
}

TEST_F(CameraOverlay, FrameCornersOfAKeyAreZoomedTurnedAndStretched) {
    // Without a key: the camera frame centred in the document, and no success.
    cCameraPath path;
    cPoint2D corners[4];
    // The corners are filled in although the result is false, and both parts are checked.
    EXPECT_FALSE(path.GetFrameCorners(0.3, corners));
    ExpectCorners(corners, FrameAt(160, 100));

    struct cCase {
        const char* name;
        cPlacement key;
        double clipAspect, cameraAspect;
        std::vector<cPoint2D> corners;
    };
    // Zoom 2 doubles the half sizes to 160 and 100 around (50, 40), which gives -110 to 210 and
    // -60 to 140. Clip pixel aspect 2 halves the height, and camera pixel aspect 2 doubles it.
    const cCase cases[] = {
        {"plain", {50, 40, 0, 1}, 1, 1, FrameAt(50, 40)},
        {"zoomed", {50, 40, 0, 2}, 1, 1, {{-110, -60}, {210, -60}, {210, 140}, {-110, 140}}},
        // A quarter turn to the left: the top left corner goes to the bottom left.
        {"turned", {0, 0, 90, 1}, 1, 1, {{-50, 80}, {-50, -80}, {50, -80}, {50, 80}}},
        {"wide pixels", {0, 0, 0, 1}, 2, 1, {{-80, -25}, {80, -25}, {80, 25}, {-80, 25}}},
        {"tall camera pixels", {0, 0, 0, 1}, 1, 2, {{-80, -100}, {80, -100}, {80, 100}, {-80, 100}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mClip->mPixelAspect = c.clipAspect;
        mDocument->GetCamera().pixelAspectRatio = c.cameraAspect;
        path.mPoints = {c.key};
        ASSERT_TRUE(path.GetFrameCorners(0.0, corners));
        ExpectCorners(corners, c.corners);
    }
}

// The clip's overlays show the camera of the current document's current clip while the display asks for it.
TEST_F(CameraOverlay, TheClipsOverlaysShowTheCameraWhileTheDisplayAsksForIt) {
    mClip->mCurrentFrame = 10;
    cRecordingHud hidden;
    mClip->DrawOverlays(hidden);
    EXPECT_EQ(hidden.Kinds(), "");
    // Static because the lookup is a plain function pointer: its lambda can capture nothing, yet
    // must see this flag change.
    static bool cameraShown = false;
    SetCameraDisplayLookup([](uint32_t& colour) {
        colour = 0xff8080ffu;
        return cameraShown;
    });
    // The lookup is now installed but answers false; the colour it wrote must have no effect.
    mClip->DrawOverlays(hidden);
    EXPECT_EQ(hidden.Kinds(), "");
    cameraShown = true;
    cRecordingHud shown;
    mClip->DrawOverlays(shown);
    // Removed before the first ASSERT below, so that a failure there cannot leave the lookup
    // installed for later tests.
    SetCameraDisplayLookup(nullptr);
    ASSERT_EQ(shown.Kinds(), "fllll");
    ExpectCorners(shown.drawn[0].points.data(), FrameAt(200, 140));
    EXPECT_EQ(shown.drawn[1].colour, 0xff8080ffu);
    // The clip record answers for its content.
    cPoint2D corners[4];
    ASSERT_TRUE(mClip->mDrawing->GetCameraCorners(0.0, corners));
    ExpectCorners(corners, FrameAt(100, 60));
}

TEST_F(CameraOverlay, AnOffsetMovesEveryKey) {
    mClip->OffsetCameraPath(-10, 2.5);
    ASSERT_EQ(mClip->mCameraPath.mPoints.size(), 2u);
    // Compared exactly, since these sums have no rounding in binary floating point.
    EXPECT_EQ(mClip->mCameraPath.mPoints[0].x, 90);
    EXPECT_EQ(mClip->mCameraPath.mPoints[0].y, 62.5);
    EXPECT_EQ(mClip->mCameraPath.mPoints[1].x, 190);
    EXPECT_EQ(mClip->mCameraPath.mPoints[1].y, 142.5);
    EXPECT_EQ(mClip->mCameraPath.mPoints[1].zoom, 1);
}

} // namespace
