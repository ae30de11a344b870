/*
 * These tests check how requesters open, close, paint, flush and report the pointer, by reading
 * back the flags, the back buffer and the pixels on the test screen. A typical test builds
 * windows, installs one of the recording callbacks defined first, triggers an operation, then
 * compares the recorded calls and pixels with expected values. The recorders write to file-level
 * variables, which the fixture's SetUp resets, apart from gPaints, which its own test clears.
 * Gadget and back buffer coordinates count from the requester's corner while Screen takes screen
 * coordinates, so pixel (20, 20) of a requester at (10, 10) is read at (30, 30).
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "foundation/geometry.h"
#include "gui/background_effect.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_list.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/test_helpers.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

// One recorded call of a flush or paint handler. The field locked tells whether the requester's
// mUpdateLock was nonzero on entry. The defaulted equality compares the requester pointer as well,
// so a whole vector can be checked at once, including which requester was asked.
struct cFlushCall {
    cAIRequester* requester;
    int32_t x, y, w, h;
    bool locked;
    bool operator==(const cFlushCall&) const = default;
};
std::vector<cFlushCall> gDrawingFlushes;
// Records the flush, then does what the default handler does.
void RecordAndFlush(cAIRequester* requester, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The entry is made before the default handler runs, so locked is the state in which the call
    // arrived.
    gDrawingFlushes.push_back({requester, x, y, w, h, requester->mUpdateLock != 0});
    DefaultFlushRect(requester, x, y, w, h);
}
// With this handler nothing is copied to the screen, so a test can look at the requested
// rectangles alone.
void RecordOnly(cAIRequester* requester, int32_t x, int32_t y, int32_t w, int32_t h) {
    gDrawingFlushes.push_back({requester, x, y, w, h, requester->mUpdateLock != 0});
}

std::vector<int32_t> gDrawn;
// Paints nothing, so the order of ids in gDrawn is the order in which the gadgets were drawn.
void RecordDraw(cAIRequester*, cAIButton* gadget) {
    gDrawn.push_back(gadget->mId);
}

std::vector<uint32_t> gDrawingEvents;
// Reply that Answering gives to whatever event it receives. Zero is a refusal; tests change it
// before the call they want answered differently.
int64_t gAnswer = 1;
cAIPointerEvent gPointer;
int64_t Answering(cAIRequester*, uint32_t code, void* data) {
    gDrawingEvents.push_back(code);
    // For these four codes the data is read as a pointer record. It is copied by value because the
    // tests inspect it after the sender has returned; with other codes the data is not touched.
    if (data != nullptr && (code == 142 || code == 208 || code == 211 || code == 260))
        gPointer = *static_cast<cAIPointerEvent*>(data);
    return gAnswer;
}
// Answers 0 to a close, 1 to anything else.
int64_t RefusingClose(cAIRequester*, uint32_t code, void*) {
    return code == 129 ? 0 : 1;
}

// Fixture that adds clean recorders, a gadget builder and a stale-pixel helper to the requester
// screen fixture. The base is set up first and torn down last, so the steps here run while its
// screen exists.
class RequesterDrawingTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        gDrawingFlushes.clear();
        gDrawn.clear();
        gDrawingEvents.clear();
        gAnswer = 1;
        gPointer = {};
    }
    void TearDown() override {
        // The quitting flag outlives a test, so it is cleared here even if a test ended before
        // clearing it itself.
        SetToolkitQuitting(false);
        cRequesterScreenTest::TearDown();
    }
    // Places a gadget by inclusive corners: (10, 10) to (39, 29) is 30 by 20 pixels. The draw
    // callback is the recorder, so a test that needs other drawing must replace it afterwards.
    static cAIButton* Gadget(cAIRequester* requester, int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        cAIButton* gadget;
        // The sign of the id picks the list: negative ids go into the requester's system gadgets,
        // the others through NewGadget as ordinary user gadgets. The two kinds differ when the
        // requester is collapsed, where only the system ones are drawn.
        if (id < 0) {
            gadget = new cAIButton(requester, id);
            requester->mSystemGadgets.Append(gadget);
        } else {
            gadget = NewGadget(requester, id);
        }
        gadget->mX1 = x1;
        gadget->mY1 = y1;
        gadget->mX2 = x2;
        gadget->mY2 = y2;
        gadget->mDrawCallback = RecordDraw;
        return gadget;
    }
    // White over the screen rectangle (inclusive corners), standing for stale pixels.
    void Scribble(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        FillScreenRect(mRecord, x0, y0, x1, y1, cRGBAPixel{255, 255, 255, 255});
    }
};

// Open sets mShown whatever the outcome, but mOpen and both buffers depend on a nonzero answer to
// event 128. A requester without a callback has nobody to consent and stays closed, just like a
// refused one.
TEST_F(RequesterDrawingTest, OpeningAsksTheCallback) {
    struct cCase {
        const char* name;
        tAIEventCallback callback;
        int64_t answer;
        bool open;
    };
    const cCase cases[] = {
        {"no callback", nullptr, 1, false},
        {"refused", Answering, 0, false},
        {"accepted", Answering, 1, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gDrawingEvents.clear();
        gAnswer = c.answer;
        auto* requester = new cAIRequester();
        requester->mWidth = 30;
        requester->mHeight = 20;
        requester->mEventCallback = c.callback;
        requester->Open();
        EXPECT_TRUE(requester->mShown);
        EXPECT_EQ(requester->mOpen, c.open);
        // Fatal checks, because the sizes below are read through these pointers.
        ASSERT_EQ(requester->mBackBuffer != nullptr, c.open);
        ASSERT_EQ(requester->mSaveBuffer != nullptr, c.open);
        if (c.open) {
            EXPECT_EQ(requester->mBackBuffer->Width(), 30);
            EXPECT_EQ(requester->mBackBuffer->Height(), 20);
            EXPECT_EQ(requester->mSaveBuffer->Width(), 30);
        }
        if (c.callback != nullptr) {
            EXPECT_EQ(gDrawingEvents, std::vector<uint32_t>{128});
        }
        requester->Open(); // already open, or refused again: no second buffer
        // The deletion must not meet the refusal left over from the second case.
        gAnswer = 1;
        delete requester;
    }
}

// The squares overlap in a diagonal chain: back covers 20 to 79 on both axes, closing 50 to 109,
// front 90 to 129. So (60, 60) lies in back and closing, (100, 60) in closing alone, and (100,
// 100) in closing and front.
TEST_F(RequesterDrawingTest, ClosingRepaintsWhatLayBehind) {
    cAIRequester* back = Window(20, 20, 60, 60, 0xffff0000);
    cAIRequester* closing = Window(50, 50, 60, 60, 0xff00ff00);
    cAIRequester* front = Window(90, 90, 40, 40, 0xff0000ff);
    // Installed after the windows are open, so the record holds just what the closing causes in
    // the front window.
    front->mFlushHandler = RecordAndFlush;

    // Answering 0 to event 129 vetoes the close: the requester stays open, keeps its buffer and
    // its pixels stay on the screen.
    closing->mEventCallback = RefusingClose;
    closing->Close();
    EXPECT_TRUE(closing->mOpen);
    EXPECT_NE(closing->mBackBuffer, nullptr);
    // Screen gives a colour without alpha, which is why the window's 0xff00ff00 is compared as
    // 0x00ff00.
    EXPECT_EQ(Screen(60, 60), 0x00ff00u);

    closing->mEventCallback = Accept;
    closing->Close();
    EXPECT_FALSE(closing->mOpen);
    EXPECT_EQ(closing->mBackBuffer, nullptr);
    EXPECT_EQ(closing->mSaveBuffer, nullptr);
    EXPECT_EQ(Screen(60, 60), 0xff0000u);      // the requester behind
    EXPECT_EQ(Screen(100, 60), Rgb(kDesktop)); // the desktop
    EXPECT_EQ(Screen(100, 100), 0x0000ffu);    // the one in front stays
    EXPECT_TRUE(gDrawingFlushes.empty());      // and is not repainted
    (void)back;
}

// A child requester goes with its area: it was never a window of its own on the screen, and its place is relative
// to the area, so its closing repaints nothing there (it used to repaint every window at that place on the screen,
// which cost a panel rebuild a tenth of its time).
TEST_F(RequesterDrawingTest, ChildOfARemovedAreaUncoversNothing) {
    // Sits at the screen's origin, where the child's small parent-relative coordinates would fall
    // if they were taken for screen coordinates. A repaint at the wrong place would therefore show
    // up as a flush of this window.
    cAIRequester* atChildPlace = Window(0, 0, 40, 40, 0xffff0000);
    atChildPlace->mFlushHandler = RecordOnly;
    cAIRequester* host = Window(60, 60, 80, 80, 0xff00ff00);
    cAIRequester* child = host->AddAreaWithCallbacksPx(7, 10, 10, 40, 40, Accept, nullptr);
    ASSERT_NE(child, nullptr);
    child->Open();
    ASSERT_TRUE(child->mOpen);
    // Building and opening the windows may flush too, so the record starts afresh right before the
    // removal.
    gDrawingFlushes.clear();
    host->RemoveGadget(7);
    EXPECT_FALSE(host->HasGadget(7));
    EXPECT_TRUE(gDrawingFlushes.empty());
    EXPECT_EQ(Screen(20, 20), 0xff0000u);
}

// Each band is as thick as the scale. At scale 2 in a 40 by 30 requester the outer band takes
// columns 0-1 and 38-39, the light one columns 2-3, the dark one columns 36-37, and the background
// starts at (4, 4) and ends at (35, 25).
TEST_F(RequesterDrawingTest, FrameBandsAtEveryScale) {
    for (int32_t scale : {1, 2}) {
        SCOPED_TRACE(scale);
        SetUiScale(scale);
        const int32_t w = 40;
        const int32_t h = 30;
        const int32_t d = scale;
        cAIRequester* requester = Window(10, 10, w, h, kBackground);
        // DrawFrame paints the bands only while this flag is clear.
        requester->mFlags &= ~cAIRequester::kFrameless;
        requester->DrawFrame();
        // The probes sit on the edges of the bands, where a thickness wrong by one pixel would
        // show. Light and dark meet at two corners, bottom left and top right, and there the dark
        // colour wins; the top left corner is light.
        const std::tuple<int32_t, int32_t, uint32_t> probes[] = {
            {d - 1, h / 2, kOutlineOut},
            {w - d, h / 2, kOutlineOut},
            {w / 2, 0, kOutlineOut},
            {w / 2, h - 1, kOutlineOut},
            {w / 2, d, kOutlineInLight},
            {d, h / 2, kOutlineInLight},
            {d, d, kOutlineInLight},
            {w / 2, h - 1 - d, kOutlineInDark},
            {w - 1 - d, h / 2, kOutlineInDark},
            {d, h - 1 - d, kOutlineInDark},
            {w - 1 - d, d, kOutlineInDark},
            {2 * d, 2 * d, kBackground},
            {w - 2 * d - 1, h - 2 * d - 1, kBackground},
        };
        for (const auto& [x, y, color] : probes)
            EXPECT_EQ(Argb(requester->mBackBuffer->At(x, y)), color) << x << "," << y;
        // The flush shows the bands on the screen.
        requester->FlushRect(0, 0, w, h);
        EXPECT_EQ(Screen(10 + w / 2, 10 + d), Rgb(kOutlineInLight));
        EXPECT_EQ(Screen(10 + w - 1 - d, 10 + h / 2), Rgb(kOutlineInDark));

        // Frameless: the background only; a frame-draw handler replaces the painting.
        requester->mFlags |= cAIRequester::kFrameless;
        requester->DrawFrame();
        EXPECT_EQ(Argb(requester->mBackBuffer->At(0, 0)), kBackground);
        // The handler sets a single pixel. Its first member becomes the lowest byte of the Argb
        // value, so {1, 2, 3, 255} reads back as 0xff030201.
        requester->mFrameDrawHandler = [](cAIRequester* r) { r->mBackBuffer->At(0, 0) = {1, 2, 3, 255}; };
        // White would appear at (5, 5) if DrawFrame still filled the background besides calling
        // the handler. The pixel keeps its former colour, so the handler takes over the whole
        // painting.
        requester->mBackgroundColor = 0xffffffff;
        requester->DrawFrame();
        EXPECT_EQ(Argb(requester->mBackBuffer->At(0, 0)), 0xff030201u);
        EXPECT_EQ(Argb(requester->mBackBuffer->At(5, 5)), kBackground);
        delete requester;
    }
}

TEST_F(RequesterDrawingTest, DrawingTheGadgetsFlushesTheRequesterOnce) {
    cAIRequester* requester = Window(10, 10, 80, 60, kBackground);
    requester->mFlushHandler = RecordAndFlush;
    // With no gadgets in it, the requester has nothing to draw and no flush is due at the end.
    requester->DrawGadgets();
    EXPECT_TRUE(gDrawingFlushes.empty()); // nothing asked for a flush

    // User and system gadgets are added in turn to show that the drawing order is not the order of
    // creation: the system list is drawn first, then the user list, each in its own order.
    Gadget(requester, 1, 10, 10, 19, 19);
    Gadget(requester, -2, 0, 0, 79, 7);
    Gadget(requester, 2, 30, 30, 39, 39);
    Gadget(requester, -3, 70, 0, 77, 7);
    requester->DrawGadgets();
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{-2, -3, 1, 2}));
    // Flushes that arrive while the requester's updates are held are set aside here. The one left
    // must cover the whole 80 by 60 requester, not just the gadgets, whose common box would be 80
    // by 40.
    std::vector<cFlushCall> unlocked;
    for (const cFlushCall& call : gDrawingFlushes)
        if (!call.locked)
            unlocked.push_back(call);
    EXPECT_EQ(unlocked, (std::vector<cFlushCall>{{requester, 0, 0, 80, 60, false}}));
    // The hold has to be balanced and its pending flush used up, or later flushes would go on
    // being held back.
    EXPECT_EQ(requester->mUpdateLock, 0);
    EXPECT_FALSE(requester->mFlushPending);

    gDrawn.clear();
    requester->mCollapsed = true;
    requester->DrawGadgets();
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{-2, -3}));

    gDrawn.clear();
    requester->mCollapsed = false;
    requester->DrawSystemGadgets();
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{-2, -3}));

    gDrawn.clear();
    requester->mEventCallback = Accept;
    // Once the requester is closed, the three drawing calls below must return without drawing a
    // gadget.
    requester->Close();
    requester->DrawGadgets();
    requester->DrawSystemGadgets();
    requester->Redraw();
    EXPECT_TRUE(gDrawn.empty());
}

// What the paint callback was asked: the rectangle and whether the requester's updates were held.
std::vector<cFlushCall> gPaints;
// Paint callback that obeys the hold: while updates are locked it only notes the rectangle with
// AddPendingRect and leaves the buffer alone. It is called again with the collected rectangle once
// the lock is released, and paints then.
void PaintOrPutOff(cAIRequester* requester, int32_t x, int32_t y, int32_t w, int32_t h) {
    gPaints.push_back({requester, x, y, w, h, requester->mUpdateLock != 0});
    if (requester->mUpdateLock != 0) {
        requester->AddPendingRect(x, y, w, h);
        return;
    }
    // The requester's own picture: green over the rectangle.
    const cRGBAPixel green{0, 255, 0, 255};
    // FillRect takes inclusive corners, hence the minus one: x 10 with width 30 ends at 39.
    requester->mBackBuffer->FillRect(x, y, x + w - 1, y + h - 1, &green);
}

TEST_F(RequesterDrawingTest, ThePaintCallbackPaintsOverEveryGadgetDrawnAndBeforeTheFlushOfAHold) {
    cAIRequester* requester = Window(10, 10, 80, 60, kBackground);
    requester->mFlushHandler = RecordAndFlush;
    cAIButton* canvas = Gadget(requester, 1, 10, 10, 39, 29);
    Gadget(requester, 2, 50, 40, 59, 49);
    // The fixture does not clear this record, so it is done here before the handler can be called.
    gPaints.clear();
    cAIRequester::SetPaintHandler(requester, PaintOrPutOff);

    // A gadget drawn alone is painted over at once.
    canvas->Draw();
    EXPECT_EQ(gPaints, (std::vector<cFlushCall>{{requester, 10, 10, 30, 20, false}}));
    EXPECT_EQ(Argb(requester->mBackBuffer->At(20, 20)), 0xff00ff00u);

    // Drawing every gadget holds the requester's updates: the paints wait for the end of the hold, where one paint
    // of both gadgets' rectangles comes before the flush that shows it.
    gPaints.clear();
    gDrawingFlushes.clear();
    requester->DrawGadgets();
    // The first two calls come from the gadgets drawn under the hold. The third is the box around
    // both: (10, 10)-(39, 29) and (50, 40)-(59, 49) join to (10, 10)-(59, 49), which is 50 by 40.
    ASSERT_EQ(gPaints.size(), 3u);
    EXPECT_TRUE(gPaints[0].locked);
    EXPECT_TRUE(gPaints[1].locked);
    EXPECT_EQ(gPaints[2], (cFlushCall{requester, 10, 10, 50, 40, false}));
    EXPECT_FALSE(requester->mPaintPending);
    ASSERT_FALSE(gDrawingFlushes.empty());
    // The paint is limited to the gadgets' box, while the flush that ends the hold covers the
    // whole requester.
    EXPECT_EQ(gDrawingFlushes.back(), (cFlushCall{requester, 0, 0, 80, 60, false}));
    EXPECT_EQ(Rgb(Screen(10 + 20, 10 + 20)), 0x00ff00u);
    EXPECT_EQ(requester->mUpdateLock, 0);

    // Without a callback nothing paints over the gadgets.
    cAIRequester::SetPaintHandler(requester, nullptr);
    gPaints.clear();
    requester->DrawGadgets();
    EXPECT_TRUE(gPaints.empty());
}

TEST_F(RequesterDrawingTest, FlushesOfHiddenClosedOrDockedRequestersAreIgnored) {
    // Supplies a non-null address to mark a requester as docked; it is not a real bin, so nothing
    // may be read through it.
    int bin = 0;
    struct cCase {
        const char* name;
        void (*prepare)(cAIRequester* requester, void* bin);
        void (*restore)(cAIRequester* requester);
    };
    const cCase cases[] = {
        {"hidden", [](cAIRequester* r, void*) { r->mShown = false; }, [](cAIRequester* r) { r->mShown = true; }},
        {"closed", [](cAIRequester* r, void*) { r->mOpen = false; }, [](cAIRequester* r) { r->mOpen = true; }},
        {"docked", [](cAIRequester* r, void* b) { r->mBin = static_cast<cAIReqBin*>(b); },
         [](cAIRequester* r) { r->mBin = nullptr; }},
    };
    cAIRequester* requester = Window(10, 10, 40, 40, 0xffff0000);
    const cRGBAPixel green = {0, 255, 0, 255};
    // The buffer turns green while the screen still shows red. A flush that gets through in one of
    // the cases below would turn (20, 20) green.
    requester->mBackBuffer->FillRect(0, 0, 39, 39, &green);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(requester, &bin);
        // Forgets what opening the window or an earlier round presented, so an empty list means
        // this flush presented nothing.
        mDisplay->ClearRecords();
        requester->FlushRect(0, 0, 40, 40);
        EXPECT_TRUE(mDisplay->GetPresentedRects().empty());
        EXPECT_EQ(Screen(20, 20), 0xff0000u);
        c.restore(requester);
    }
    // The same flush works once the state is restored, which shows that the cases failed for the
    // state they set and not for some other reason.
    requester->FlushRect(0, 0, 40, 40);
    EXPECT_EQ(Screen(20, 20), 0x00ff00u);
}

// The stop requester is treated differently by the two functions: UncoverArea goes from the back
// up to it and leaves it out, while UncoverAreaFromFront goes from the front down to it and
// includes it.
TEST_F(RequesterDrawingTest, UncoveringRepaintsTheDesktopAndTheRequestersBehind) {
    cAIRequester* back = Window(20, 20, 60, 60, 0xffff0000);
    cAIRequester* front = Window(50, 50, 60, 60, 0xff00ff00);
    struct cCase {
        const char* name;
        bool fromFront;
        cAIRequester* stop;
        uint32_t atBackOnly; // (30, 30)
        uint32_t atFront;    // (60, 60)
    };
    // Repainting skips what a requester in front covers, whether or not that one is repainted. In
    // the second case (60, 60) therefore stays white although the back window spans it, and in the
    // last case (30, 30) stays white because the desktop is not painted under the back window.
    const cCase cases[] = {
        {"whole list", false, nullptr, 0xff0000, 0x00ff00},
        {"up to the front one", false, front, 0xff0000, 0xffffff},
        {"from the front down to the back one", true, back, 0xff0000, 0x00ff00},
        {"from the front down to itself", true, front, 0xffffff, 0x00ff00},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything checked starts out white, so a pixel that still reads 0xffffff was not
        // repainted.
        Scribble(0, 0, 149, 149);
        if (c.fromFront)
            UncoverAreaFromFront(c.stop, 0, 0, 150, 150);
        else
            UncoverArea(c.stop, 0, 0, 150, 150);
        EXPECT_EQ(Screen(10, 10), Rgb(kDesktop));
        EXPECT_EQ(Screen(130, 130), Rgb(kDesktop));
        EXPECT_EQ(Screen(30, 30), c.atBackOnly);
        EXPECT_EQ(Screen(60, 60), c.atFront);
        EXPECT_EQ(Screen(100, 100), c.atFront);
    }
    // Only the rectangle is repainted.
    Scribble(0, 0, 149, 149);
    // The rectangle spans 25 to 34 on both axes, so (36, 30) is just outside it and stays white,
    // even though the back window lies there.
    UncoverArea(nullptr, 25, 25, 10, 10);
    EXPECT_EQ(Screen(30, 30), 0xff0000u);
    EXPECT_EQ(Screen(36, 30), 0xffffffu);
}

TEST_F(RequesterDrawingTest, RectanglesInInterfaceUnits) {
    struct cCase {
        int32_t scale, width, height, innerWidth, innerHeight, innerLeft, innerTop;
        uint32_t flags;
        bool maximised;
        int32_t kind;
        bool empty;
        int32_t x, y, w, h;
    };
    // Inputs are in pixels, results in interface units. At scale 2 an inner height of 61 becomes
    // 30 for kind 0, rounded down. The kind 2 row fits margins of 2 units above and below, 8
    // pixels in all, taken off first: 53 halved and rounded up is 27. A kind outside the known
    // ones, here 4, gives an empty rectangle of zeros.
    const cCase cases[] = {
        {1, 100, 80, 90, 60, 5, 15, 0, false, 0, false, 0, 0, 90, 60},
        {1, 100, 80, 90, 60, 5, 15, 0, false, 1, false, 5, 0, 80, 55},
        {1, 100, 80, 90, 60, 5, 1, 0, false, 1, false, 5, 1, 80, 41},
        {1, 100, 80, 90, 60, 5, 1, 0, true, 1, false, 5, 0, 80, 41},
        {1, 100, 80, 90, 60, 5, 15, cAIRequester::kNoTitleBar, false, 1, false, 5, 15, 80, 40},
        {1, 100, 80, 90, 60, 5, 15, 0, false, 2, false, 3, 2, 84, 56},
        {1, 100, 80, 90, 60, 5, 15, 0, false, 3, false, 6, 5, 78, 51},
        {1, 100, 80, 90, 60, 5, 15, 0, false, 4, true, 0, 0, 0, 0},
        {2, 100, 80, 90, 61, 6, 2, 0, false, 0, false, 0, 0, 45, 30},
        {2, 100, 80, 90, 61, 6, 2, 0, false, 1, false, 3, 1, 40, 22},
        {2, 100, 80, 90, 61, 6, 2, 0, false, 2, false, 3, 2, 39, 27},
        {2, 100, 80, 90, 61, 6, 2, 0, false, 3, false, 6, 5, 33, 22},
        // Too small for the margins: never a negative size.
        {2, 30, 24, 21, 15, 6, 2, 0, false, 3, false, 6, 5, 0, 0},
        {2, 30, 24, 21, 15, 6, 2, 0, false, 2, false, 3, 2, 5, 4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " kind " << c.kind << " flags " << c.flags
                                          << " top " << c.innerTop << (c.maximised ? " maximised" : ""));
        SetUiScale(c.scale);
        // Never opened: the rectangles are worked out from the fields alone and need no buffer or
        // screen.
        cAIRequester requester;
        requester.mWidth = c.width;
        requester.mHeight = c.height;
        requester.mInnerWidth = c.innerWidth;
        requester.mInnerHeight = c.innerHeight;
        requester.mInnerLeft = c.innerLeft;
        requester.mInnerTop = c.innerTop;
        requester.mFlags = c.flags;
        requester.mMaximised = c.maximised;
        const cIntRect rect = requester.GetRect(c.kind);
        EXPECT_EQ(rect.empty, c.empty);
        EXPECT_EQ(std::tie(rect.x, rect.y, rect.width, rect.height), std::tie(c.x, c.y, c.w, c.h));
    }
    SetUiScale(2);
    cAIRequester requester;
    requester.mInnerLeft = 7;
    requester.mInnerTop = 2;
    requester.mInnerWidth = 91;
    requester.mInnerHeight = 61;
    // Position and size are both divided by the scale and rounded down: left 7 gives 3, width 91
    // gives 45. Unlike kind 0 of GetRect, this rectangle keeps its offset.
    const cIntRect inner = requester.GetInnerRect();
    EXPECT_EQ(std::tie(inner.x, inner.y, inner.width, inner.height), std::make_tuple(3, 1, 45, 30));
}

// A gadget flush always covers the gadget's own box, and a second flush follows when a label with
// text lies outside it. The requester's handler receives them as two separate calls, not as one
// joined rectangle.
TEST_F(RequesterDrawingTest, GadgetFlushesCoverOutsideLabels) {
    cAIRequester* requester = Window(10, 10, 200, 150, kBackground);
    requester->mFlushHandler = RecordOnly;
    const cWString label(u"Name");
    // The width is measured rather than written down, so the expected boxes hold for whatever font
    // is in use.
    const int32_t t = MeasureText(label.Text(), label.Length());
    struct cCase {
        const char* name;
        int32_t kind;
        const char16_t* label;
        uint32_t labelFlags;
        int32_t dx, dy;
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> expected;
    };
    // The gadget spans (50, 40) to (89, 59). A label on the left starts at 50 - t - 4 and is t + 5
    // wide, so it ends on column 50 and overlaps the gadget by one column; an offset of (3, -2)
    // just shifts the box. The centred label halves t first: t = 31 gives 15 to each side of
    // column 69, a box 35 wide starting at 52. The separator is flushed 40 high although its
    // corners span 20.
    const cCase cases[] = {
        {"label inside", 0, u"Name", 0, 0, 0, {{50, 40, 40, 20}}},
        {"outside without text", 0, u"", cAIButton::kLabelLeftOutside, 0, 0, {{50, 40, 40, 20}}},
        {"separator", cAIButton::kKindHorizontalSeparator, u"", 0, 0, 0, {{50, 40, 40, 40}}},
        {"left outside", 0, u"Name", 0x1, 0, 0, {{50, 40, 40, 20}, {50 - t - 4, 40, t + 5, 20}}},
        {"left outside moved", 0, u"Name", 0x1, 3, -2, {{50, 40, 40, 20}, {50 - t - 1, 38, t + 5, 20}}},
        {"above, left inside", 0, u"Name", 0x440, 0, 0, {{50, 40, 40, 20}, {54, 25, t + 9, 16}}},
        {"below, right outside", 0, u"Name", 0x82, 0, 0, {{50, 40, 40, 20}, {89, 59, t + 5, 21}}},
        {"above, right inside", 0, u"Name", 0x840, 0, 0, {{50, 40, 40, 20}, {89 - t - 4, 25, t + 5, 16}}},
        {"above, centred", 0, u"Name", 0x40, 0, 0, {{50, 40, 40, 20}, {69 - t / 2 - 2, 25, 2 * (t / 2) + 5, 16}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIButton gadget(requester, 5);
        gadget.mX1 = 50;
        gadget.mY1 = 40;
        gadget.mX2 = 89;
        gadget.mY2 = 59;
        gadget.mKind = c.kind;
        gadget.mLabel = cWString(c.label);
        gadget.mLabelFlags = c.labelFlags;
        gadget.mLabelDX = c.dx;
        gadget.mLabelDY = c.dy;
        gDrawingFlushes.clear();
        requester->FlushGadget(&gadget);
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> got;
        for (const cFlushCall& call : gDrawingFlushes)
            got.emplace_back(call.x, call.y, call.w, call.h);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(RequesterDrawingTest, FillingAnInnerRectangleComposesAndFlushesItsBox) {
    cAIRequester* requester = Window(10, 10, 60, 50, 0xff000000);
    requester->mInnerLeft = 4;
    requester->mInnerTop = 12;
    requester->mFlushHandler = RecordAndFlush;
    // Sorted, the corners are (5, 10) and (20, 15), both included. Adding the inner offset of (4,
    // 12) gives (9, 22) to (24, 27) in the buffer, a box of 16 by 6.
    requester->FillInnerRect(20, 15, 5, 10, 0x80800000); // half-covering red, corners swapped
    ASSERT_EQ(gDrawingFlushes.size(), 1u);
    EXPECT_EQ(std::tie(gDrawingFlushes[0].x, gDrawingFlushes[0].y, gDrawingFlushes[0].w, gDrawingFlushes[0].h),
              std::make_tuple(9, 22, 16, 6));
    // Half-covering 0x80800000 over black gives a red of 0x80, not 0x40: the colour channels count
    // as already multiplied by the alpha.
    EXPECT_EQ(Argb(requester->mBackBuffer->At(9, 22)), 0xff800000u);
    EXPECT_EQ(Argb(requester->mBackBuffer->At(24, 27)), 0xff800000u);
    // One column past the right edge and, below, one row above the top: both must keep the black
    // background.
    EXPECT_EQ(Argb(requester->mBackBuffer->At(25, 27)), 0xff000000u);
    EXPECT_EQ(Argb(requester->mBackBuffer->At(9, 21)), 0xff000000u);
    EXPECT_EQ(Screen(19, 32), 0x800000u);
}

TEST_F(RequesterDrawingTest, PointerRecordsAreRelativeToTheTarget) {
    cInputState& input = GetInputState();
    input.windowX = 120;
    input.windowY = 90;
    input.leftDown = input.rightDown = 1;
    input.shiftDown = input.altDown = 1;

    cAIRequester* requester = Window(100, 80, 60, 50, kBackground);
    requester->mEventCallback = Answering;
    requester->mInnerLeft = 4;
    requester->mInnerTop = 20;
    cAIButton* gadget = Gadget(requester, 3, 10, 5, 30, 25);

    // The gadget's position counts from the requester's outer corner, so the inner offset plays no
    // part: x is 120 - 100 - 10 = 10 and y is 90 - 80 - 5 = 5.
    EXPECT_EQ(requester->SendPointerEvent(gadget, 7), 1);
    EXPECT_EQ(gDrawingEvents.back(), 260u);
    EXPECT_EQ(gPointer.gadget, 3);
    EXPECT_EQ(std::tie(gPointer.x, gPointer.y), std::make_tuple(10.0, 5.0));
    // Left and right buttons together give 3, shift and alt together give 5, and the value is the
    // 7 passed in.
    EXPECT_EQ(std::tie(gPointer.buttons, gPointer.modifiers, gPointer.value), std::make_tuple(3, 5, 7));
    // The record points at the input state's own pen event, not at a copy, so it follows later
    // changes there.
    EXPECT_EQ(gPointer.pen, &input.currentPenEvent);

    requester->SendInnerPointerEvent();
    EXPECT_EQ(gDrawingEvents.back(), 211u);
    EXPECT_EQ(gPointer.gadget, 0);
    // This record counts from the inner area: 120 - 100 - 4 = 16 and 90 - 80 - 20 = -10. A pointer
    // above the inner area gives a negative coordinate; it is not clamped.
    EXPECT_EQ(std::tie(gPointer.x, gPointer.y), std::make_tuple(16.0, -10.0));

    // A child requester inside the gadget: its position and the parent's are taken off too.
    auto* child = new cAIRequester();
    child->mX = 5;
    child->mY = 5;
    child->mWidth = 10;
    child->mHeight = 10;
    child->mEventCallback = Answering;
    gadget->AttachRequester(child);
    // Takes off the parent, the gadget and the child in turn: 120 - 100 - 10 - 5 = 5 and 90 - 80 -
    // 5 - 5 = 0.
    child->SendPointerEvent(nullptr, 0);
    EXPECT_EQ(std::tie(gPointer.x, gPointer.y), std::make_tuple(5.0, 0.0));

    // Event 208: a closed requester passes the record on; an open one by its answer.
    gDrawingEvents.clear();
    cAIPointerEvent event;
    // The child was never opened, so its callback is not asked and true comes back at once.
    EXPECT_TRUE(child->SendEvent208(&event));
    EXPECT_TRUE(gDrawingEvents.empty());
    gAnswer = 0;
    EXPECT_FALSE(requester->SendEvent208(&event));
    gAnswer = 2;
    EXPECT_TRUE(requester->SendEvent208(&event));
    // An open requester without a callback counts as one that answered 0.
    requester->mEventCallback = nullptr;
    EXPECT_FALSE(requester->SendEvent208(&event));
    requester->mEventCallback = Accept;
}

TEST_F(RequesterDrawingTest, PressOfferStopsAtTheFirstTaker) {
    GetInputState().windowX = 33;
    GetInputState().windowY = 44;
    // Static because a lambda used as a plain function pointer cannot capture; it must therefore
    // be emptied by hand before each use.
    static std::vector<int32_t> asked;
    asked.clear();
    auto offer = [](cAIRequester* r, uint32_t code, void* data) -> int64_t {
        if (code != 142)
            return 1;
        const auto* event = static_cast<cAIPointerEvent*>(data);
        // The offer names no gadget and carries the pointer position as it stands, with no
        // requester's position taken off.
        EXPECT_EQ(std::tie(event->gadget, event->x, event->y), std::make_tuple(0, 33.0, 44.0));
        asked.push_back(r->mLevel);
        return r->mLevel == 2 ? 42 : 0;
    };
    // These requesters are registered by their creation and never opened, yet they are offered the
    // press all the same.
    for (int32_t level : {1, 2, 3}) {
        auto* requester = new cAIRequester();
        requester->mLevel = level;
        requester->mEventCallback = offer;
    }
    // The first nonzero answer ends the round and is returned as it is, so level 3 is never asked.
    EXPECT_EQ(OfferPressToRequesters(), 42);
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 2}));
    // With the taker's level changed to 4 nobody accepts, the result is 0, and the order 1, 4, 3
    // shows that the registry order decides, not the level.
    static_cast<cAIRequester*>(GetRequesterRegistry()[1])->mLevel = 4;
    asked.clear();
    EXPECT_EQ(OfferPressToRequesters(), 0);
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 4, 3}));
}

TEST_F(RequesterDrawingTest, PollResultsAreMappedToPressAndReleaseKinds) {
    // A clock moved by hand keeps the results from depending on how fast the test runs.
    mDisplay->UseManualClock(1000);
    struct cCase {
        int32_t button; // 1 left, 2 middle, 3 right
        bool down;
        int32_t kind;
    };
    const cCase cases[] = {{1, true, 1}, {1, false, 2}, {3, true, 3}, {3, false, 4}, {2, true, 0}, {2, false, 0}};
    for (const cCase& c : cases) {
        mDisplay->PushButton(c.button, c.down, 10, 10);
        // One poll takes one pushed event. The middle button's press and release both map to 0,
        // the same result as an idle tick.
        EXPECT_EQ(PollInputKind(11), c.kind) << c.button << " " << c.down;
    }
    EXPECT_EQ(PollInputKind(11), 0); // an idle tick
}

TEST_F(RequesterDrawingTest, RedrawingAllRequestersResetsBackgroundsAndHonoursTheAnswer) {
    // Event 137 asks a requester to redraw itself. The answer 42 from level 1 means it saw to its
    // own gadgets; 0 leaves them to the caller. Other events get 1, so nothing else is refused.
    auto callback = [](cAIRequester* r, uint32_t code, void*) -> int64_t {
        return code == 137 ? (r->mLevel == 1 ? 42 : 0) : 1;
    };
    cAIRequester* plain = Window(10, 10, 40, 40, 0xffff0000);
    cAIRequester* own = Window(60, 10, 40, 40, 0xff00ff00);
    cAIRequester* taker = Window(110, 10, 40, 40, 0xff0000ff, 1);
    own->mOwnBackground = true;
    for (cAIRequester* r : {plain, own, taker}) {
        r->mEventCallback = callback;
        r->mFlushHandler = RecordAndFlush;
    }
    Gadget(plain, 1, 5, 5, 9, 9);
    Gadget(own, 3, 5, 5, 9, 9);
    Gadget(taker, 2, 5, 5, 9, 9);
    // Covers the three windows and the gaps between them, so the colours checked below must come
    // from the redraw.
    Scribble(0, 0, 199, 99);
    // True resets the background colour of requesters that do not have mOwnBackground set, which
    // is why the second window keeps its green.
    RedrawAllRequesters(true);
    EXPECT_EQ(plain->mBackgroundColor, kBackground);
    EXPECT_EQ(own->mBackgroundColor, 0xff00ff00u);
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{1, 3})); // the taker's gadgets are left to it
    EXPECT_EQ(Screen(30, 30), Rgb(kBackground));
    EXPECT_EQ(Screen(80, 30), 0x00ff00u);
    EXPECT_EQ(Screen(130, 30), Rgb(kBackground)); // flushed whole all the same
    EXPECT_EQ(Screen(55, 30), Rgb(kDesktop));
    EXPECT_EQ(Screen(190, 90), Rgb(kDesktop));

    taker->mBackgroundColor = 0xff0000ff;
    // With false the colours are left alone, so the blue just set survives.
    RedrawAllRequesters(false);
    EXPECT_EQ(taker->mBackgroundColor, 0xff0000ffu);
}

TEST_F(RequesterDrawingTest, OnlyGadgetsWithAnActionAreRedrawn) {
    cAIRequester* requester = Window(10, 10, 60, 60, kBackground);
    cAIRequester* closed = Window(80, 10, 60, 60, kBackground);
    // Three conditions are mixed here: a system gadget with an action, user gadgets with and
    // without one, and one with an action in a closed requester. Only -2 and 2 qualify, each with
    // a flush of its own.
    Gadget(requester, -2, 0, 0, 59, 7)->mAction = cWString(u"close");
    Gadget(requester, 1, 5, 10, 15, 20);
    Gadget(requester, 2, 5, 30, 15, 40)->mAction = cWString(u"undo");
    Gadget(closed, 3, 5, 10, 15, 20)->mAction = cWString(u"redo");
    closed->Close();
    requester->mFlushHandler = RecordOnly;
    RedrawActionGadgets();
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{-2, 2}));
    EXPECT_EQ(gDrawingFlushes.size(), 2u);
    gDrawn.clear();
    // Collapsing hides the user gadgets, so gadget 2 drops out despite its action.
    requester->mCollapsed = true;
    RedrawActionGadgets();
    EXPECT_EQ(gDrawn, std::vector<int32_t>{-2});
}

TEST_F(RequesterDrawingTest, RequestersBehindAModalOneAreShownDimmed) {
    cBackgroundEffect* effect = GetBackgroundEffect();
    // The effect is shared by the whole toolkit, so its type is saved here and put back at the
    // end.
    const int32_t oldType = effect->mType;
    effect->mType = cBackgroundEffect::kBlank;
    const uint32_t blank = GetSchemeColor(10) & 0xffffff;

    // The last argument is the level, and a lower level lies nearer the front: -2 is in front of
    // the modal window at -1, and 0 is behind it. Just the windows behind are dimmed.
    cAIRequester* behind = Window(10, 10, 40, 40, 0xffff0000, 0);
    cAIRequester* spared = Window(60, 10, 40, 40, 0xffff0000, 0);
    // A window with this flag is shown undimmed even behind a modal one.
    spared->mFlags |= 0x8;
    cAIRequester* inFront = Window(110, 10, 40, 40, 0xffff0000, -2);
    cAIRequester* modal = Window(160, 10, 40, 40, 0xff00ff00, -1);
    modal->mFlags |= cAIRequester::kModal;
    for (cAIRequester* r : {behind, spared, inFront, modal})
        r->FlushRect(0, 0, 40, 40);
    EXPECT_EQ(Screen(30, 30), blank);
    EXPECT_EQ(Screen(80, 30), 0xff0000u);
    EXPECT_EQ(Screen(130, 30), 0xff0000u);
    EXPECT_EQ(Screen(180, 30), 0x00ff00u);
    // The back buffer is put back right after the copy to the screen.
    EXPECT_EQ(Argb(behind->mBackBuffer->At(5, 5)), 0xffff0000u);
    // A modal window that has closed, on its way to being deleted, dims nothing any more.
    modal->Close();
    behind->FlushRect(0, 0, 40, 40);
    EXPECT_EQ(Screen(30, 30), 0xff0000u);
    effect->mType = oldType;
}

// A refresh of part of a window behind a dialog shows there exactly what a refresh of the whole window shows, for
// each kind of effect (the blur and the mosaic read pixels around the part), and leaves the rest of the screen alone.
TEST_F(RequesterDrawingTest, APartRefreshedBehindAModalOneShowsWhatTheWholeWould) {
    cBackgroundEffect* effect = GetBackgroundEffect();
    const int32_t oldType = effect->mType;
    const double oldPower = effect->mPower;
    SetBackgroundEffectPower(effect, 0.4);
    for (const int32_t type : {cBackgroundEffect::kTintScheme, cBackgroundEffect::kTintWhite,
                               cBackgroundEffect::kTintBlack, cBackgroundEffect::kBlur, cBackgroundEffect::kMosaic,
                               cBackgroundEffect::kBlank, cBackgroundEffect::kNone}) {
        SCOPED_TRACE(type);
        effect->mType = type;
        cAIRequester* behind = Window(10, 10, 40, 40, 0xff000000, 0);
        // Stripes of several colours, so that what a pixel's neighbours give shows.
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                behind->mBackBuffer->Pixels()[y * behind->mBackBuffer->Width() + x] = {
                    uint8_t(x * 6), uint8_t(255 - y * 6), uint8_t((x + y) % 3 == 0 ? 250 : 20), 255};
        // Kept before the modal window exists, to check later that showing the effect did not
        // alter the buffer for good.
        const uint32_t own = Argb(behind->mBackBuffer->At(13, 15));
        cAIRequester* modal = Window(100, 10, 20, 20, 0xff00ff00, -1);
        modal->mFlags |= cAIRequester::kModal;
        // Taken just before the partial flush. Whatever colour it is, the flush must leave it as
        // it was.
        const uint32_t outside = Screen(10 + 5, 10 + 5);
        // The part covers columns 12 to 20 and rows 14 to 20, the same range the two loops below
        // read back.
        behind->FlushRect(12, 14, 9, 7);
        std::vector<uint32_t> part;
        for (int32_t y = 14; y < 21; ++y)
            for (int32_t x = 12; x < 21; ++x)
                part.push_back(Screen(10 + x, 10 + y));
        EXPECT_EQ(Screen(10 + 5, 10 + 5), outside) << "outside the part";
        behind->FlushRect(0, 0, 40, 40);
        std::vector<uint32_t> whole;
        for (int32_t y = 14; y < 21; ++y)
            for (int32_t x = 12; x < 21; ++x)
                whole.push_back(Screen(10 + x, 10 + y));
        EXPECT_EQ(part, whole);
        // The back buffer is the window's own picture again.
        EXPECT_EQ(Argb(behind->mBackBuffer->At(13, 15)), own);
        // Both windows go at the end of each round, so the next effect starts without an older
        // modal window dimming the new one.
        delete modal;
        delete behind;
    }
    effect->mType = oldType;
    SetBackgroundEffectPower(effect, oldPower);
}

TEST_F(RequesterDrawingTest, AChildIsDrawnAndFlushedThroughItsParentGadget) {
    static std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> painted;
    painted.clear();
    cAIRequester* parent = Window(50, 50, 100, 80, kBackground);
    parent->mFlushHandler = RecordOnly;
    cAIButton* area = Gadget(parent, 1, 10, 10, 59, 49);
    // Removes the recorder that Gadget installed, leaving the rectangle callback to do the
    // drawing. It receives the exact part asked for, in the parent's coordinates.
    area->mDrawCallback = nullptr;
    area->mDrawRectCallback = [](cAIRequester*, cAIButton*, int32_t x, int32_t y, int32_t w, int32_t h) {
        painted.emplace_back(x, y, w, h);
    };
    auto* child = new cAIRequester();
    child->mX = 5;
    child->mY = 5;
    child->mWidth = 30;
    child->mHeight = 20;
    child->mEventCallback = Accept;
    child->mFlushHandler = DefaultFlushRect;
    area->AttachRequester(child);
    child->Open();
    // Opening the child may already have painted, so both records are emptied before the three
    // flushes that are checked.
    painted.clear();
    gDrawingFlushes.clear();

    child->FlushRect(0, 0, 30, 20);
    child->FlushRect(40, 0, 30, 20); // reaches past the gadget's right edge
    child->FlushRect(60, 0, 30, 20); // wholly outside the gadget
    using tBox = std::tuple<int32_t, int32_t, int32_t, int32_t>;
    // The child's origin is at 10 + 5 = 15 in the parent, and the gadget ends at column 59. The
    // second flush starts at 55 and is cut from 30 to 5 columns; the third would start at 75 and
    // yields no call at all.
    const std::vector<tBox> expected = {{15, 15, 30, 20}, {55, 15, 5, 20}};
    EXPECT_EQ(painted, expected);
    std::vector<tBox> flushed;
    for (const cFlushCall& call : gDrawingFlushes) {
        // The flush ends up at the parent's handler, since the child has no place of its own on
        // the screen.
        EXPECT_EQ(call.requester, parent);
        flushed.emplace_back(call.x, call.y, call.w, call.h);
    }
    EXPECT_EQ(flushed, expected);

    // A collapsed parent hides its user gadgets, and so the child.
    painted.clear();
    parent->mCollapsed = true;
    child->FlushRect(0, 0, 30, 20);
    EXPECT_TRUE(painted.empty());
    parent->mCollapsed = false;

    // Closing the child repaints its place in the gadget.
    gDrawingFlushes.clear();
    child->Close();
    EXPECT_EQ(painted, (std::vector<tBox>{{15, 15, 30, 20}}));
    ASSERT_EQ(gDrawingFlushes.size(), 1u);
    EXPECT_EQ(gDrawingFlushes[0].requester, parent);
}

TEST_F(RequesterDrawingTest, OpeningAndClosingAskTheEdgeWindowsAndTheBin) {
    static int32_t edgeLayouts = 0;
    static std::vector<std::pair<cAIReqBin*, bool>> binCalls;
    edgeLayouts = 0;
    binCalls.clear();
    // The seams replace the calls to the edge windows and the bin. A relayout of the bin is
    // recorded with false and a showing with its slide flag, so the pair {bin, false}, {bin, true}
    // means a relayout followed by a sliding show.
    cToolkitSeams seams;
    seams.relayoutEdgeWindows = []() { ++edgeLayouts; };
    seams.relayoutBin = [](cAIReqBin* bin) { binCalls.emplace_back(bin, false); };
    seams.showBin = [](cAIReqBin* bin, bool slide) { binCalls.emplace_back(bin, slide); };
    SetToolkitSeams(seams);

    cAIRequester* edge = Window(10, 10, 40, 40, kBackground);
    // Set after the window was opened, so the first opening is not counted: the two layouts come
    // from the close and the reopening. While the toolkit is quitting, a close asks for none.
    edge->mFlags |= cAIRequester::kKeepOnHideAll;
    edge->Close();
    edge->Open();
    EXPECT_EQ(edgeLayouts, 2);
    SetToolkitQuitting(true);
    edge->Close();
    EXPECT_EQ(edgeLayouts, 2);
    SetToolkitQuitting(false);

    int binObject = 0;
    auto* bin = reinterpret_cast<cAIReqBin*>(&binObject);
    cAIRequester* docked = Window(60, 10, 40, 40, kBackground);
    // Closed before it gets its bin, so that OpenOrShowBin starts from a closed requester.
    docked->Close();
    docked->mBin = bin;
    binCalls.clear();
    docked->OpenOrShowBin();
    EXPECT_EQ(binCalls, (std::vector<std::pair<cAIReqBin*, bool>>{{bin, false}, {bin, true}}));
    docked->Close();
    EXPECT_EQ(binCalls.size(), 3u);
    // Undocked again because the bin is just the address of a local variable, which is gone once
    // the test returns.
    docked->mBin = nullptr;

    // A free requester is brought to the front of its level.
    cAIRequester* back = Window(10, 60, 40, 40, kBackground);
    Window(20, 70, 40, 40, kBackground);
    back->Close();
    back->OpenOrShowBin();
    EXPECT_EQ(GetFrontRequester(), back);
}

TEST_F(RequesterDrawingTest, APressAtAPointGoesToTheInputHandler) {
    static std::vector<std::tuple<cAIRequester*, cAIButton*, int32_t>> inputs;
    inputs.clear();
    cAIRequester* requester = Window(10, 10, 40, 40, kBackground);
    requester->mInputHandler = [](cAIRequester* r, cAIButton* g, int32_t kind) -> int64_t {
        inputs.emplace_back(r, g, kind);
        return 1;
    };
    requester->DeliverPress(12, 14);
    // No gadget lies at (12, 14), so the handler gets a null gadget along with kind 17.
    EXPECT_EQ(inputs, (std::vector<std::tuple<cAIRequester*, cAIButton*, int32_t>>{{requester, nullptr, 17}}));
}

} // namespace
