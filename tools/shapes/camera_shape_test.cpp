// The camera path tool: presses, drags and releases on the canvas add, select, move, zoom and turn keys and move the
// whole path, each drag one undo step; the locks; inserting on the path; deleting the current key; the path's menu;
// and what the overlay shows.
#include "tools/shapes/camera_shape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape.h"

namespace {

using namespace nShapeTest;

// The overlay's drawing: lines and handles with their colours.
class cCameraOverlayRecorder : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        lines.push_back({from, to, style.mColor});
    }
    void DrawPointHandle(const cPoint2D& point, int32_t kind, const cHudStyle& style, uint8_t highlighted) override {
        handles.push_back({point, kind, style.mColor, highlighted});
    }
    struct cLine {
        cPoint2D from, to;
        uint32_t colour;
    };
    struct cHandle {
        cPoint2D at;
        int32_t kind;
        uint32_t colour;
        uint8_t highlighted;
    };
    int32_t LinesOf(uint32_t colour) const {
        int32_t count = 0;
        for (const cLine& line : lines)
            count += line.colour == colour ? 1 : 0;
        return count;
    }
    std::vector<cLine> lines;
    std::vector<cHandle> handles;
};

std::string Keys(const cCameraPath& path) {
    std::string text;
    char line[120];
    for (const cPlacement& key : path.mPoints) {
        std::snprintf(line, sizeof line, "(%g %g %g %g)", key.x, key.y, key.rotation, key.zoom);
        text += line;
    }
    std::snprintf(line, sizeof line, " current %d", path.mEditedPoint);
    return text + line;
}

std::vector<std::string>& Warnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

int32_t gMenuChoice = -1;
std::vector<uint32_t> gMenuFlags;

// A 320 x 256 clip with a 160 x 128 camera, the camera path tool on the main paint context with an overlay at
// the scale 1 (hit distance 8 pixels).
class CameraPathTool : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        mDocument->GetCamera().width = 160;
        mDocument->GetCamera().height = 128;
        Context().clipAlias = &mOverlay;
        mShape = InitCameraPathShape();
        mShape->paintContext = &Context();
        nShapeNeighbours::InstallHooks(&mRecorder);
        Warnings().clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { Warnings().push_back(cNarrowText(message).Data()); });
        SetCameraPathMenuPopup([](cAIMenu& menu) {
            gMenuFlags.clear();
            for (int32_t i = 0; i < menu.mCount; ++i)
                if (menu.mItems[i].id != kMenuSeparatorId)
                    gMenuFlags.push_back(menu.mItems[i].flags);
            // A disabled entry cannot be chosen.
            for (int32_t i = 0; i < menu.mCount; ++i)
                if (menu.mItems[i].id == gMenuChoice && (menu.mItems[i].flags & kMenuItemDisabled) != 0)
                    return -1;
            return gMenuChoice;
        });
        // Whatever a test before left of a drag ends.
        Send(Sample(300, 250, 0));
    }
    void TearDown() override {
        SetCameraPathMenuPopup(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nShapeNeighbours::InstallHooks(nullptr);
        cPaintContextTest::TearDown();
    }

    void Send(cPenEvent event) { mShape->PenEvent(mShape, event); }
    // A press at from, moves through the points, and the release at the last.
    void Drag(cPoint2D from, const std::vector<cPoint2D>& through, uint32_t modifiers = 0) {
        Send(Sample(from.x, from.y, kLeft, modifiers));
        for (const cPoint2D& p : through)
            Send(Sample(p.x, p.y, kLeft, modifiers));
        const cPoint2D last = through.empty() ? from : through.back();
        Send(Sample(last.x, last.y, 0, modifiers));
    }
    cCameraPath& Path() { return mClip->mCameraPath; }

    cCameraOverlayRecorder mOverlay;
    cClipRecorder mRecorder;
    cShape* mShape = nullptr;
};

TEST_F(CameraPathTool, APressBesideTheOnlyKeyAddsTheSecondAndDragsIt) {
    // The first pointer event gives the path its default key at the centre.
    ASSERT_EQ(Keys(Path()), "(160 128 0 1) current 0");
    Path().mPoints[0].rotation = 15;
    Path().mPoints[0].zoom = 0.5;
    const int32_t changes = History().GetChangeCounter();
    Drag({40, 30}, {{50.7, 42.2}, {60.5, 50.5}});
    EXPECT_EQ(Keys(Path()), "(160 128 15 0.5)(60 50 15 0.5) current 1");
    // One step for the whole drag.
    EXPECT_EQ(History().GetChangeCounter(), changes + 1);
    ASSERT_EQ(History().UndoLastChange(), 1);
    EXPECT_EQ(Keys(Path()), "(160 128 15 0.5) current 0");
    ASSERT_EQ(History().RedoLastChange(), 1);
    EXPECT_EQ(Path().mPoints.size(), 2u);

    // With two keys a press on empty canvas selects nothing and starts nothing.
    Drag({300, 20}, {{310, 30}});
    EXPECT_EQ(Keys(Path()), "(160 128 15 0.5)(60 50 15 0.5) current -1");
}

TEST_F(CameraPathTool, DraggingACentreMovesTheKeyInWholePixelsUnlessItsAxisIsLocked) {
    Path().mPoints = {{100.25, 100, 0, 1}, {220, 150, 0, 1}};
    Path().mEditedPoint = 1;
    Drag({101, 102}, {{131.9, 112.4}});
    EXPECT_EQ(Keys(Path()), "(131.25 112 0 1)(220 150 0 1) current 0");
    Path().mYLock = 1;
    // The key follows by the whole pixels of the pointer's way from it: int(151 - 131.25) = 19.
    Drag({131, 112}, {{151, 140}});
    EXPECT_EQ(Keys(Path()), "(150.25 112 0 1)(220 150 0 1) current 0");
    // Ctrl moves every key, whatever the locks.
    Path().mXLock = 1;
    Drag({5, 5}, {{8.5, 6}, {15.9, 9.2}}, kCtrl);
    EXPECT_EQ(Keys(Path()), "(160.25 116 0 1)(230 154 0 1) current 0");
    ASSERT_EQ(History().UndoLastChange(), 1);
    EXPECT_EQ(Keys(Path()), "(150.25 112 0 1)(220 150 0 1) current 0");
}

TEST_F(CameraPathTool, ACornerZoomsAndTheRotationHandleTurnsTheCurrentKey) {
    Path().mPoints = {{160, 128, 0, 1}};
    Path().mEditedPoint = 0;
    // Corner 3 at (240, 192); dragged to twice its distance from the centre.
    Drag({240, 192}, {{320, 256}});
    EXPECT_NEAR(Path().mPoints[0].zoom, 2.0, 1e-9);
    Path().mZoomLock = 1;
    Drag({320, 256}, {{200, 160}});
    EXPECT_NEAR(Path().mPoints[0].zoom, 2.0, 1e-9);
    Path().mPoints[0].zoom = 1;
    // The rotation handle at (240, 128); turned a quarter to the left, then on past the half turn.
    Drag({240, 128}, {{160 + 56.6, 128 - 56.6}, {160, 48}, {80, 128}, {100, 180}, {160, 208}});
    EXPECT_EQ(Path().mPoints[0].rotation, 270);
    // Turned on the other way past 0 it counts down below 0 instead of jumping.
    Path().mPoints[0].rotation = 0;
    Drag({240, 128}, {{216, 184}, {160, 208}, {100, 180}});
    EXPECT_EQ(Path().mPoints[0].rotation, -139);
    // The lock keeps the key, though the handle tracks the angle.
    Path().mPoints[0].rotation = 0;
    Path().mRotationLock = 1;
    Drag({240, 128}, {{160, 48}});
    EXPECT_EQ(Path().mPoints[0].rotation, 0);
}

TEST_F(CameraPathTool, APressOnThePathInsertsAKeyFromThePath) {
    Path().mPoints = {{40, 40, 0, 1}, {240, 40, 90, 3}};
    Path().mMode = 0;
    Path().mEditedPoint = -1;
    const int32_t changes = History().GetChangeCounter();
    Drag({140, 43}, {{140, 60}});
    ASSERT_EQ(Path().mPoints.size(), 3u);
    EXPECT_EQ(Path().mEditedPoint, 1);
    // Taken from the path just past the first hundredth whose reach holds the press (s = 0.46, within 8 pixels),
    // all four channels, then dragged.
    EXPECT_NEAR(Path().mPoints[1].rotation, 90 * 0.465, 1e-6);
    EXPECT_NEAR(Path().mPoints[1].zoom, 1 + 2 * 0.465, 1e-6);
    EXPECT_NEAR(Path().mPoints[1].y, 60, 1.0);
    // The insertion and the drag are a step each.
    EXPECT_EQ(History().GetChangeCounter(), changes + 2);
    // Away from the path nothing is inserted.
    cPenEvent away = Sample(140, 120, kLeft);
    EXPECT_FALSE(InsertCameraKeyOnPath(mShape, away, true));
}

TEST_F(CameraPathTool, ALockedPathRefusesEveryEdit) {
    Path().mPoints = {{100, 100, 0, 1}, {200, 100, 0, 1}};
    Path().mEditedPoint = 0;
    Path().mLockAll = 1;
    const std::string before = Keys(Path());
    Drag({100, 100}, {{150, 150}});
    Drag({10, 10}, {{20, 20}}, kCtrl);
    DeleteCurrentCameraKey(mShape, nullptr);
    gMenuChoice = kCameraPathMenuDelete;
    Send(Sample(100, 100, kRight));
    EXPECT_EQ(Keys(Path()), before);
}

TEST_F(CameraPathTool, DeletingTheCurrentKeySelectsTheOneBeforeOnlyAfterTheLast) {
    Path().mPoints = {{10, 10, 0, 1}, {20, 20, 0, 1}, {30, 30, 0, 1}};
    Path().mEditedPoint = 2;
    DeleteCurrentCameraKey(mShape, nullptr);
    EXPECT_EQ(Keys(Path()), "(10 10 0 1)(20 20 0 1) current 1");
    Path().mEditedPoint = 0;
    DeleteCurrentCameraKey(mShape, nullptr);
    EXPECT_EQ(Keys(Path()), "(20 20 0 1) current -1");
    DeleteCurrentCameraKey(mShape, nullptr);
    EXPECT_EQ(Keys(Path()), "(20 20 0 1) current -1");
    Path().mEditedPoint = 0;
    DeleteCurrentCameraKey(mShape, nullptr);
    EXPECT_EQ(Keys(Path()), " current -1");
    ASSERT_EQ(History().UndoLastChange(), 1);
    EXPECT_EQ(Keys(Path()), "(20 20 0 1) current 0");
}

TEST_F(CameraPathTool, TheMenuDeletesFitsAndResetsTheKeyUnderThePointer) {
    Path().mPoints = {{100, 100, 30, 2}, {200, 150, 0, 1}};
    Path().mEditedPoint = -1;
    struct cCase {
        int32_t choice;
        cPoint2D at;
        std::vector<uint32_t> flags; // delete, insert, previous, next, fit, reset
        std::string keys;
    };
    const uint32_t off = kMenuItemDisabled;
    const cCase cases[] = {
        // On the path between the keys only insertion is offered; nothing chosen changes nothing.
        {-1, {150, 125}, {off, 0, off, off, off, off}, "(100 100 30 2)(200 150 0 1) current -1"},
        // The camera frame fits the clip at the largest zoom: min(320 / 160, 256 / 128).
        {kCameraPathMenuFit, {102, 99}, {0, off, 0, 0, 0, 0}, "(160 128 0 2)(200 150 0 1) current 0"},
        {kCameraPathMenuReset, {198, 152}, {0, off, 0, 0, 0, 0}, "(160 128 0 2)(160 128 0 1) current 1"},
        // Away from keys and path nothing is offered; the current key stays.
        {-1, {160, 10}, {off, off, off, off, off, off}, "(160 128 0 2)(160 128 0 1) current 1"},
        {kCameraPathMenuDelete, {160, 128}, {0, off, 0, 0, 0, 0}, "(160 128 0 1) current 0"},
        // One key: it cannot be deleted from the menu.
        {kCameraPathMenuDelete, {160, 128}, {off, off, 0, 0, 0, 0}, "(160 128 0 1) current 0"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.keys);
        gMenuChoice = c.choice;
        Send(Sample(c.at.x, c.at.y, kRight));
        EXPECT_EQ(gMenuFlags, c.flags);
        EXPECT_EQ(Keys(Path()), c.keys);
    }
    // A clip without neighbours: the key stays and the user is told.
    gMenuChoice = kCameraPathMenuPrevious;
    Send(Sample(160, 128, kRight));
    gMenuChoice = kCameraPathMenuNext;
    Send(Sample(160, 128, kRight));
    EXPECT_EQ(Warnings().size(), 2u);
    EXPECT_EQ(Keys(Path()), "(160 128 0 1) current 0");
}

TEST_F(CameraPathTool, TheOverlayShowsTheFramesTheHandlesAndThePath) {
    Path().mPoints = {{100, 100, 0, 1}, {160, 128, 0, 1}, {220, 100, 0, 1}};
    Path().mEditedPoint = 1;
    DrawCameraPathOverlay(mShape);
    // The first and last frames, the current frame with its rotation line, and the path.
    EXPECT_EQ(mOverlay.LinesOf(kCameraFirstKeyColour), 4);
    EXPECT_EQ(mOverlay.LinesOf(kCameraLastKeyColour), 4);
    EXPECT_EQ(mOverlay.LinesOf(kCameraCurrentKeyColour), 5);
    EXPECT_EQ(mOverlay.LinesOf(kCameraPathColour), 100);
    // Six handles of the current key and the centres of the two others.
    ASSERT_EQ(mOverlay.handles.size(), 8u);
    int32_t red = 0;
    for (const auto& handle : mOverlay.handles)
        red += handle.colour == kCameraLastKeyColour ? 1 : 0;
    EXPECT_EQ(red, 2);
    // The path passes through the keys and ends at the last.
    EXPECT_NEAR(mOverlay.lines.back().to.x, 220, 1e-6);
    // Hovering a centre highlights it.
    Send(Sample(100, 101, 0));
    mOverlay.handles.clear();
    DrawCameraPathOverlay(mShape);
    EXPECT_EQ(mOverlay.handles[0].highlighted, 1);
}

} // namespace
