/*
 * Drives the pointer routing with queued display events and checks who received them: a toolkit
 * window, its gadget or the current shape. The fixture sets up one window with one gadget, a clip
 * with one recording view, and recording hooks for the tools and the routing. A test sets whether
 * the view holds the point, queues motions and buttons, runs the queue and reads the recordings.
 * Window events land in file-level lists shared by the tests, so they are cleared before each
 * check that counts them. The Shift tests do without the fixture and write the input state
 * directly.
 */
#include "app/pointer_routing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/internal/main_loop_test_support.h"
#include "app/tool_seams.h"
#include "config/localisation.h"
#include "document/clip_views.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/internal/clip_view_test_support.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/event_routing.h"
#include "gui/gadget_list.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "shell/input_queue.h"

namespace {

using nPlatform::kButtonLeft;

// ---- what the receivers saw -------------------------------------------------------------------------------------

struct cSeen {
    const cAIRequester* window;
    uint32_t code;
};
std::vector<cSeen> gPointerRoutingSeen;
// Answers by event code (42 consumes an offered press).
std::vector<std::pair<uint32_t, int64_t>> gPointerRoutingAnswers;
int32_t gFramePresses = 0;

// The event is recorded before the answer is looked up, so an event with a configured answer is
// seen too. The first entry with the code wins; without one the answer is 0, which leaves an
// offered press unconsumed.
int64_t PointerRoutingRecord(cAIRequester* window, uint32_t code, void*) {
    gPointerRoutingSeen.push_back({window, code});
    for (const auto& [answerCode, answer] : gPointerRoutingAnswers) {
        if (answerCode == code) {
            return answer;
        }
    }
    return 0;
}

// A window that takes every offered press.
int64_t TakeOfferedPress(cAIRequester* window, uint32_t code, void*) {
    gPointerRoutingSeen.push_back({window, code});
    // 142 is the code under which a press is offered to the windows, and 42 is the answer that
    // RoutePointer compares with kConsumed. After it the routing returns without looking for a
    // window under the pointer.
    return code == 142 ? 42 : 0;
}

int32_t RecordFramePress(cAIRequester* window, int32_t, int32_t) {
    // 9999 marks a frame press in the same list as the event codes. CodesOf leaves it out, as
    // gFramePresses counts these calls.
    gPointerRoutingSeen.push_back({window, 9999});
    ++gFramePresses;
    // An answer other than 0 keeps RoutePointer from bringing the window to the front and waiting
    // for the buttons to go up.
    return 1;
}

// The shape's pen events: position in client pixels as the pen event carries it, and the held buttons.
struct cPenSeen {
    int32_t x;
    int32_t y;
    uint32_t buttons;
};

class cRecordingFramework : public nToolFramework::cToolFrameworkHooks {
public:
    // The routing only compares the shape with null and hands it back to these hooks, so this
    // object's own address can stand for it. Nothing may use the pointer as a real cShape.
    cShape* GetCurrentShape() override { return hasShape ? reinterpret_cast<cShape*>(this) : nullptr; }
    bool ShapeNeedsEditableImage(cShape*) override { return needsEditable; }
    void CallShapePenEvent(cShape*, cPenEvent& event) override {
        pens.push_back({int32_t(event.x), int32_t(event.y), event.buttons & 3u});
    }
    void FollowToolPresets() override { ++presets; }
    void ClearFeedbackRect() override { ++feedbackClears; }

    bool hasShape = true;
    bool needsEditable = false;
    std::vector<cPenSeen> pens;
    // The routing calls FollowToolPresets at the end of the after-stroke check, and only if a
    // press happened, so this counts finished strokes and not hover moves.
    int32_t presets = 0;
    int32_t feedbackClears = 0;
};

class cRecordingRouting : public nPointerRouting::cPointerRoutingHooks {
public:
    void ShowInfoText(const cWString& text) override { infoTexts.push_back(std::string(cNarrowText(text).View())); }
    // Stands in for the program's layer extension. With extend set, the layer's last frame moves
    // to the current frame, so the second pass of RouteToCanvas finds an editable image. With
    // extend false nothing changes and that second pass refuses the press.
    void SelectImagesToCurrent() override {
        ++extensions;
        if (layer != nullptr && extend) {
            layer->mLastFrame = layer->mClip->mCurrentFrame;
        }
    }

    std::vector<std::string> infoTexts;
    int32_t extensions = 0;
    cLayer* layer = nullptr;
    bool extend = true;
};

class PointerRoutingTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"Clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mView.mClip = mClip;
        AttachView(&mView, true);
        mRouting.layer = mClip->mCurrentLayer;

        gPointerRoutingSeen.clear();
        gPointerRoutingAnswers.clear();
        gFramePresses = 0;
        SetHoverGadget(nullptr);
        // The routing keeps its captured window, press flags and constraint in file-level
        // variables that outlive a fixture, so each test starts by clearing them.
        nPointerRouting::ResetPointerRouting();
        nToolFramework::InstallHooks(&mFramework);
        nPointerRouting::InstallHooks(&mRouting);
        // Short texts take the place of the program's under the identifiers that the routing looks
        // up, so that a test can compare what the info bar got. The stencil text has two lines
        // because only its first belongs in the info bar: "stencil" is expected, without "second
        // line".
        for (const auto& [id, text] :
             std::vector<std::pair<uint32_t, const char*>>{{95191000, "no image"},
                                                           {95191001, "locked"},
                                                           {100200210, "empty preserved"},
                                                           {110200215, "stencil\nsecond line"}}) {
            SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
        }

        mWindow = CreateRequesterXY(100, 100, 200, 150, 0, cWString(u"Panel"), PointerRoutingRecord);
        ASSERT_NE(mWindow, nullptr);
        mWindow->mFramePressHandler = RecordFramePress;
        mGadget = NewGadget(mWindow, 4);
        mGadget->mX1 = mWindow->mInnerLeft + 10;
        mGadget->mY1 = mWindow->mInnerTop + 10;
        mGadget->mX2 = mGadget->mX1 + 59;
        mGadget->mY2 = mGadget->mY1 + 29;
        mGadget->mFlags = cAIButton::kPressAndHold | cAIButton::kClick;
        // Events recorded while the window and its gadget were made are dropped, so a test sees
        // only what it caused itself.
        gPointerRoutingSeen.clear();
    }

    // The order matters. The routing is reset first, which closes a stencil notice while the
    // screen still exists. The hooks are taken out because they point at members of this fixture.
    // The view is detached before its clip is closed, and the clip is closed before the document
    // it was made with is freed.
    void TearDown() override {
        nPointerRouting::ResetPointerRouting();
        SetPointerRequester(nullptr, 0, 0);
        SetHoverGadget(nullptr);
        nToolFramework::InstallHooks(nullptr);
        nPointerRouting::InstallHooks(nullptr);
        FreeAllLocalizedTextTables();
        DetachView(&mView, 0);
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    void Pass() { nMainLoopTest::Pass(); }
    void RunQueued() { nMainLoopTest::RunQueued(mDisplay); }
    // The whole click is queued before anything runs: move, press, a small move with the button
    // held, and release. Code that waits for the buttons to go up during the press therefore finds
    // the release already in the queue, where a release sent after RunQueued would come too late.
    void Click(int32_t x, int32_t y) {
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(kButtonLeft, true, x, y);
        mDisplay->PushMotion(x + 2, y + 1);
        mDisplay->PushButton(kButtonLeft, false, x + 2, y + 1);
        RunQueued();
    }

    // Screen points: on the gadget, and on the window's empty inner area.
    int32_t GadgetX() const { return mWindow->mX + mGadget->mX1 + 5; }
    int32_t GadgetY() const { return mWindow->mY + mGadget->mY1 + 5; }
    // The point lies 150 right of and 120 below the inner corner. The gadget ends at 10 + 59 = 69
    // and 10 + 29 = 39 from that corner, so a press here meets no gadget and goes to the frame
    // press handler.
    int32_t AreaX() const { return mWindow->mX + mWindow->mInnerLeft + 150; }
    int32_t AreaY() const { return mWindow->mY + mWindow->mInnerTop + 120; }

    // The codes keep the order in which they arrived, so a comparison checks the sequence as well
    // as the content.
    std::vector<uint32_t> CodesOf(const cAIRequester* window) const {
        std::vector<uint32_t> codes;
        for (const cSeen& seen : gPointerRoutingSeen) {
            // Hover and move offers go to every window; they are not what these tests look at.
            if (seen.window == window && seen.code != 208 && seen.code != 206 && seen.code != 207 && seen.code != 130 &&
                seen.code != 131 && seen.code != 127 && seen.code != 9999) {
                codes.push_back(seen.code);
            }
        }
        return codes;
    }
    // That the shape heard something does not prove a stroke: it also gets hover moves, and a
    // refused press reaches it once the buttons are up. Only a sample with a button held shows
    // that the press was its own.
    bool ShapeSawButtonHeld() const {
        for (const cPenSeen& pen : mFramework.pens) {
            if (pen.buttons != 0) {
                return true;
            }
        }
        return false;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cRecordingClipView mView{cClipView::kKindZoomWindow, cClipView::kMaskProjectWindow};
    cRecordingFramework mFramework;
    cRecordingRouting mRouting;
    cAIRequester* mWindow = nullptr;
    cAIButton* mGadget = nullptr;
};

// A move with no button held goes two ways in one pass: the window under the pointer is told, and
// RouteToCanvas still hands the sample to the shape, although the pointer is over a panel.
TEST_F(PointerRoutingTest, HoverTellsTheWindowUnderThePointerAndTheShapeFollows) {
    mDisplay->PushMotion(AreaX(), AreaY());
    RunQueued();
    bool entered = false;
    for (const cSeen& seen : gPointerRoutingSeen) {
        entered = entered || (seen.window == mWindow && seen.code == 130);
    }
    EXPECT_TRUE(entered);
    ASSERT_FALSE(mFramework.pens.empty());
    EXPECT_FALSE(ShapeSawButtonHeld());
    EXPECT_FALSE(nPointerRouting::IsGadgetPressed());
}

// The brush preview that the shape's hover shows goes when the pointer leaves the canvas without a button, for a
// panel as for anywhere else off the view, and stays while the pointer is over the canvas or a stroke goes on. A
// preview that the canvas keeps through whole-clip updates (a shape's area-update hook, as the warp shape's) stays
// when the pointer leaves for the menu that applies it.
TEST_F(PointerRoutingTest, TheBrushPreviewGoesWhenThePointerLeavesTheCanvas) {
    const struct {
        const char* name;
        bool overView;
        int32_t x, y;
        bool held;
        bool kept;
        bool cleared;
    } cases[] = {
        {"over the canvas", true, 20, 20, false, false, false},
        {"off the canvas", false, 30, 30, false, false, true},
        {"over a panel", false, AreaX(), AreaY(), false, false, true},
        {"a stroke off the canvas", false, 40, 40, true, false, false},
        {"a kept preview off the canvas", false, 50, 50, false, true, false},
        {"a kept preview over a panel", false, AreaX(), AreaY(), false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unary plus turns the lambda into a plain function pointer, so that both sides of the
        // conditional have one type. The callback does nothing because RoutePointer only asks
        // whether one is set.
        SetUpdateCallback(c.kept ? +[](int32_t, int32_t, int32_t, int32_t) {} : tUpdateCallback(nullptr));
        mView.hits = c.overView;
        mFramework.feedbackClears = 0;
        mFramework.pens.clear();
        if (c.held) {
            // The stroke starts on the canvas.
            mView.hits = true;
            // A press off every view and window would be swallowed and begin no stroke, so the
            // view holds the point for the press and gives it up only afterwards.
            mDisplay->PushButton(kButtonLeft, true, c.x, c.y);
            RunQueued();
            mView.hits = c.overView;
            // Clears counted up to the press are dropped, so that the check judges only the move
            // that follows.
            mFramework.feedbackClears = 0;
        }
        mDisplay->PushMotion(c.x + 1, c.y + 1);
        RunQueued();
        EXPECT_FALSE(mFramework.pens.empty()) << "the shape hears the pointer";
        EXPECT_EQ(mFramework.feedbackClears > 0, c.cleared);
        if (c.held) {
            // The release ends the stroke, so the next row does not start with a button held.
            mDisplay->PushButton(kButtonLeft, false, c.x + 1, c.y + 1);
            RunQueued();
        }
    }
    // The update callback is not part of the fixture. Left set, it would keep the routing from
    // clearing previews in later tests.
    SetUpdateCallback(nullptr);
    mView.hits = false;
}

// Each row clicks once and compares three receivers: the window's event codes, its frame press
// handler and the shape. Checking all three shows both that the right one got the press and that
// the others did not.
TEST_F(PointerRoutingTest, PressesGoToTheWindowUnderThePointerOrTheCanvas) {
    enum eWhere { kOnGadget, kOnArea, kNowhere };
    struct cCase {
        const char* name;
        eWhere where;
        bool viewHolds;                    // a view of the current clip lies under the point
        bool otherTakesPress;              // a second window answers the offered press with 42
        std::vector<uint32_t> windowCodes; // what the window got besides hover
        int32_t framePresses;
        bool gadgetPressed;
        bool shapeGotTheStroke;
    };
    const cCase cases[] = {
        // Every window is offered the press first (142). The gadget: pressed and released (200, 201) after the
        // press at the point (160).
        {"gadget", kOnGadget, false, false, {142, 160, 200, 201}, 0, true, false},
        // The window's empty area goes to its area callback.
        {"area", kOnArea, false, false, {142, 160}, 1, false, false},
        // A window that takes the offered press keeps it from the window under the pointer.
        {"press taken", kOnGadget, false, true, {142}, 0, false, false},
        // Over no window and no view the press is swallowed.
        {"nowhere", kNowhere, false, false, {142}, 0, false, false},
        // Over a view of the current clip it is a stroke on the canvas.
        {"canvas", kNowhere, true, false, {142}, 0, false, true},
        // A view under a window does not take the window's press.
        {"window over a view", kOnArea, true, false, {142, 160}, 1, false, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* taker = nullptr;
        if (c.otherTakesPress) {
            taker = Window(500, 300, 40, 40, 0xff00ff00);
            // The second window lies away from the points that are clicked. It can therefore take
            // the press only through the offer made to the windows, not by being under the
            // pointer.
            taker->mEventCallback = TakeOfferedPress;
        }
        mView.hits = c.viewHolds;
        gPointerRoutingSeen.clear();
        gFramePresses = 0;
        mFramework.pens.clear();
        const int32_t x = c.where == kOnGadget ? GadgetX() : (c.where == kOnArea ? AreaX() : 20);
        // The point (20, 400) is outside the fixture's window, which starts at (100, 100) and is
        // 200 by 150 in size. Whether a press there becomes a stroke depends on the view alone.
        const int32_t y = c.where == kOnGadget ? GadgetY() : (c.where == kOnArea ? AreaY() : 400);
        Click(x, y);
        EXPECT_EQ(CodesOf(mWindow), c.windowCodes);
        EXPECT_EQ(gFramePresses, c.framePresses);
        EXPECT_EQ(ShapeSawButtonHeld(), c.shapeGotTheStroke);
        if (c.gadgetPressed) {
            // Set by the press; cleared by the next move without a button.
            mDisplay->PushMotion(x + 3, y);
            // The motion is only queued so far, so the flag still stands from the click. The pass
            // that takes it sees neither a press nor a held button, and that is where RoutePointer
            // clears the flag.
            EXPECT_TRUE(nPointerRouting::IsGadgetPressed());
            Pass();
            EXPECT_FALSE(nPointerRouting::IsGadgetPressed());
        }
        // This holds for each row: either the press never reached the canvas and the flag was not
        // set, or RouteToCanvas found the buttons up and the after-stroke check cleared it.
        EXPECT_FALSE(nPointerRouting::HasPressHappened());
        EXPECT_EQ(GetInputState().leftDown, 0);
        if (taker != nullptr) {
            EXPECT_EQ(CodesOf(taker), (std::vector<uint32_t>{142}));
            // Left open, the window would take the offered press of the next rows too.
            delete taker;
        }
    }
}

// The press on the view captures no window, so the held move and the release still go to the
// canvas, although both happen over the panel.
TEST_F(PointerRoutingTest, AStrokeThatEndsOverAWindowEndsOnTheCanvas) {
    mView.hits = true;
    mDisplay->PushMotion(20, 400);
    mDisplay->PushButton(kButtonLeft, true, 20, 400);
    mDisplay->PushMotion(AreaX(), AreaY());
    mDisplay->PushButton(kButtonLeft, false, AreaX(), AreaY());
    RunQueued();
    // Press, move and release give at least three samples; the first move, made without a button,
    // may add another.
    ASSERT_GE(mFramework.pens.size(), 3u);
    EXPECT_EQ(mFramework.pens.back().buttons, 0u);
    EXPECT_EQ(mFramework.pens.back().x, AreaX());
    // The window got only the offer of the press. A 160 here would mean that it had been given a
    // press of its own.
    EXPECT_EQ(CodesOf(mWindow), std::vector<uint32_t>{142});
    EXPECT_FALSE(nPointerRouting::HasPressHappened());
    EXPECT_EQ(mFramework.presets, 1);
}

TEST_F(PointerRoutingTest, TheCurrentLayerDecidesWhetherAPressMayPaint) {
    struct cCase {
        const char* name;
        uint32_t flags;
        int32_t frame;   // the current frame; the layer covers frame 0
        bool autoExtend; // the layer's automatic image creation
        bool extends;    // the extension makes the frame editable
        std::vector<std::string> infoTexts;
        int32_t extensions;
        bool paints; // the shape gets the stroke with the button held; a refused press reaches it after the release
    };
    // In the two extending rows the current frame is 3 and the layer ends at 0, so the first pass
    // asks for the extension. If the layer then ends at 3, the second pass paints. If it still
    // ends at 0, the second pass refuses with "no image" and does not ask again, hence one
    // extension in both rows. A hidden layer is refused with the same text as a locked one.
    const cCase cases[] = {
        {"editable", 0, 0, false, false, {}, 0, true},
        {"locked", cLayer::kFlagLocked, 0, false, false, {"locked"}, 0, false},
        {"hidden", cLayer::kFlagHidden, 0, false, false, {"locked"}, 0, false},
        {"no image at the frame", 0, 3, false, false, {"no image"}, 0, false},
        {"image made at the frame", 0, 3, true, true, {}, 1, true},
        {"image not made", 0, 3, true, false, {"no image"}, 1, false},
        {"stencil", cLayer::kFlagStencil, 0, false, false, {"stencil"}, 0, true},
    };
    // With this off, RouteToCanvas passes the press on without asking about the layer, and none of
    // the rows below would be refused.
    mFramework.needsEditable = true;
    mView.hits = true;
    cLayer* layer = mClip->mCurrentLayer;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        layer->mFlags = c.flags;
        // The row that extends the layer leaves its last frame at 3, so the range is set back to
        // frame 0 for each row.
        layer->mFirstFrame = 0;
        layer->mLastFrame = 0;
        layer->SetAutoBreakInstance(c.autoExtend);
        mClip->mCurrentFrame = c.frame;
        mRouting.extend = c.extends;
        mRouting.infoTexts.clear();
        mRouting.extensions = 0;
        mFramework.pens.clear();
        Click(20, 400);
        EXPECT_EQ(mRouting.infoTexts, c.infoTexts);
        EXPECT_EQ(mRouting.extensions, c.extensions);
        EXPECT_FALSE(mFramework.pens.empty());
        EXPECT_EQ(ShapeSawButtonHeld(), c.paints);
        // This also closes and frees the popup that the stencil row opens.
        nPointerRouting::ResetPointerRouting();
    }
    layer->mFlags = 0;
    mClip->mCurrentFrame = 0;
}

// RoutePointer ends an open group on a press before it offers that press to any window, so the
// target of the click does not matter.
TEST_F(PointerRoutingTest, AnOpenUndoGroupIsClosedByAClick) {
    ASSERT_EQ(BeginUndoGroup(), 1);
    Click(AreaX(), AreaY());
    EXPECT_FALSE(IsUndoGroupOpen());
}

// ---- the Shift constraint ---------------------------------------------------------------------------------------

constexpr int32_t kOne = 1 << 16;

struct cSample {
    int32_t x; // whole canvas pixels
    int32_t y;
    bool shift;
};

// Feeds the samples to ConstrainPointer; the last position and mode.
void Constrain(const std::vector<cSample>& samples, int32_t& x, int32_t& y, int32_t& mode) {
    cInputState& state = GetInputState();
    for (const cSample& sample : samples) {
        state.shiftDown = sample.shift ? 1 : 0;
        state.canvasXFixed = sample.x * kOne;
        state.canvasYFixed = sample.y * kOne;
        // The whole-pixel position is set along with the fixed-point one because ConstrainPointer
        // leaves both alone while it is free or waiting. It derives one from the other only after
        // applying a direction.
        state.canvasX = int16_t(sample.x);
        state.canvasY = int16_t(sample.y);
        nPointerRouting::ConstrainPointer();
    }
    x = state.canvasX;
    y = state.canvasY;
    mode = nPointerRouting::GetConstraintMode();
    // The two forms of the position must agree whether or not the constraint moved the point.
    EXPECT_EQ(state.canvasXFixed >> 16, x);
    EXPECT_EQ(state.canvasYFixed >> 16, y);
}

TEST(PointerConstraintTest, ShiftSnapsTheLineToTheNearestMultipleOf45Degrees) {
    struct cCase {
        const char* name;
        std::vector<cSample> samples; // the first Shift sample is the anchor (100, 100)
        int32_t x, y, mode;
    };
    // The slope |dy / dx| from the anchor (100, 100) picks the direction, with limits at 0.414 and
    // 2.414. For (120, 108) it is 8 / 20 = 0.4, so y returns to 100. For (120, 109) it is 0.45, so
    // y becomes 100 + 20 = 120. For (120, 91) the signs differ and y becomes 100 - 20 = 80. In
    // "the direction holds", (120, 104) chooses horizontal; (150, 160) alone would give 60 / 50 =
    // 1.2, a diagonal, but the choice stands until Shift is released.
    const cCase cases[] = {
        {"anchor", {{100, 100, true}}, 100, 100, nPointerRouting::kConstraintWaiting},
        {"within 16 pixels nothing is chosen",
         {{100, 100, true}, {115, 110, true}},
         115,
         110,
         nPointerRouting::kConstraintWaiting},
        {"horizontal (r = 0.4)",
         {{100, 100, true}, {120, 108, true}},
         120,
         100,
         nPointerRouting::kConstraintHorizontal},
        {"diagonal (r = 0.45)", {{100, 100, true}, {120, 109, true}}, 120, 120, nPointerRouting::kConstraintDiagonal},
        {"anti-diagonal", {{100, 100, true}, {120, 91, true}}, 120, 80, nPointerRouting::kConstraintAntiDiagonal},
        {"vertical (r = 2.5)", {{100, 100, true}, {108, 120, true}}, 100, 120, nPointerRouting::kConstraintVertical},
        {"straight down", {{100, 100, true}, {100, 130, true}}, 100, 130, nPointerRouting::kConstraintVertical},
        {"the direction holds",
         {{100, 100, true}, {120, 104, true}, {150, 160, true}},
         150,
         100,
         nPointerRouting::kConstraintHorizontal},
        {"Shift released: free",
         {{100, 100, true}, {120, 104, true}, {150, 160, false}},
         150,
         160,
         nPointerRouting::kConstraintFree},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode and the anchor are remembered from call to call, so without this a row would go
        // on with the line of the row before.
        nPointerRouting::ResetPointerRouting();
        ResetInputState();
        int32_t x = 0;
        int32_t y = 0;
        int32_t mode = 0;
        Constrain(c.samples, x, y, mode);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(mode, c.mode);
    }
    ResetInputState();
}

// ConstrainPointerFrom keeps no mode and chooses the direction anew on each call, so one sample
// per row is enough and the routing needs no reset. The point (110, 110) is 10 pixels away on both
// axes, below the 16 needed, and stays as it is.
TEST(PointerConstraintTest, AGivenAnchor) {
    struct cCase {
        int32_t x, y;
        bool shift;
        int32_t expectedX, expectedY;
    };
    const cCase cases[] = {
        {120, 108, true, 120, 100},  {120, 109, true, 120, 120}, {120, 91, true, 120, 80},
        {108, 120, true, 100, 120},  {100, 130, true, 100, 130}, {110, 110, true, 110, 110},
        {120, 108, false, 120, 108}, {80, 120, true, 80, 120}, // dx -20, dy 20: opposite signs, y = anchorY - dx
    };
    for (const cCase& c : cases) {
        ResetInputState();
        cInputState& state = GetInputState();
        state.shiftDown = c.shift ? 1 : 0;
        state.canvasXFixed = c.x * kOne;
        state.canvasYFixed = c.y * kOne;
        // Without Shift, or within the 16 pixels, the call returns before it writes anything, so
        // the whole-pixel position must already be right for those rows.
        state.canvasX = int16_t(c.x);
        state.canvasY = int16_t(c.y);
        nPointerRouting::ConstrainPointerFrom(100 * kOne, 100 * kOne);
        EXPECT_EQ(state.canvasX, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(state.canvasY, c.expectedY) << c.x << "," << c.y;
    }
    ResetInputState();
}

// ---- the canvas pointer and the main window's size --------------------------------------------------------------

TEST_F(PointerRoutingTest, TheCanvasPointerIsRecomputedThroughTheCurrentClipsView) {
    mView.hits = true;
    mView.offset = 5.0;
    mDisplay->PushMotion(40, 30);
    // The view does not hold the point while the queue runs, so the canvas position checked below
    // has to come from the direct call to RecomputeCanvasPointer.
    mView.hits = false;
    RunQueued();
    mView.hits = true;
    nPointerRouting::RecomputeCanvasPointer();
    const cInputState& state = GetInputState();
    EXPECT_EQ(state.canvasX, 45);
    EXPECT_EQ(state.canvasY, 35);
    // The pen event keeps the fraction that the whole-pixel position drops: 45.5 in 16.16 fixed
    // point, shifted right by 16, gives 45.
    EXPECT_DOUBLE_EQ(state.currentPenEvent.x, 45.5);
}

TEST_F(PointerRoutingTest, AfterAResizeFreeWindowsAreBroughtBackOnScreen) {
    int32_t width = 0;
    int32_t height = 0;
    GetScreenArea(nullptr, nullptr, &width, &height);
    // Only a window whose corner is beyond width - 30 or height - 20 is moved. This one is past
    // both limits, at width - 10 and height - 5, and is pulled back to them. The other, at width -
    // 60 and 10, is past neither and must not move.
    cAIRequester* outside = Window(width - 10, height - 5, 40, 40, 0xff0000ff);
    cAIRequester* inside = Window(width - 60, 10, 40, 40, 0xff00ff00);
    EXPECT_EQ(nPointerRouting::OnMainWindowResized(), 1);
    EXPECT_EQ(outside->mX, width - 30);
    EXPECT_EQ(outside->mY, height - 20);
    EXPECT_EQ(inside->mX, width - 60);
    EXPECT_EQ(inside->mY, 10);
    delete outside;
    delete inside;
}

} // namespace
