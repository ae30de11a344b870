#include "gui/requester.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_list.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_test_support.h"
#include "gui/layout_rect.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/internal/shell_test_support.h"
#include "shell/program_settings.h"

namespace {

// What the event callbacks of a test saw, and what they answer.
struct cEventLog {
    // The requester pointer serves for comparison only: by the time a test reads the entry, the
    // requester may have been deleted.
    struct cEntry {
        cAIRequester* requester;
        uint32_t code;
    };
    std::vector<cEntry> events;
    std::map<uint32_t, int64_t> answers; // codes not listed answer 1
    // Works once: RecordingCallback clears it when the event deleteCode arrives, just before
    // deleting the requester.
    cAIRequester* deleteOnEvent = nullptr;
    uint32_t deleteCode = 0;
    // Makes the callback set the refuse field in the data of event 104. This is a second way to
    // say no, separate from answering 0.
    bool refuseClose = false;
    cAIWindowGeometry lastGeometry;

    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> codes;
        for (const cEntry& e : events)
            codes.push_back(e.code);
        return codes;
    }
};
cEventLog gLog;

// Records the event before doing anything else, so that events sent from inside the delete below
// land after the one that caused them.
int64_t RecordingCallback(cAIRequester* requester, uint32_t code, void* data) {
    gLog.events.push_back({requester, code});
    // The copy is taken before refuse is set, so lastGeometry shows the data as it arrived. Tests
    // read it after the call that sent the event has returned.
    if ((code == 101 || code == 104) && data != nullptr)
        gLog.lastGeometry = *static_cast<cAIWindowGeometry*>(data);
    if (code == 104 && gLog.refuseClose)
        static_cast<cAIWindowGeometry*>(data)->refuse = true;
    if (gLog.deleteOnEvent != nullptr && code == gLog.deleteCode) {
        // The pointer is cleared before the delete because tearing a requester down sends it event
        // 129, which can enter this same callback again. With the pointer still set, a matching
        // code would delete the requester twice.
        cAIRequester* doomed = gLog.deleteOnEvent;
        gLog.deleteOnEvent = nullptr;
        delete doomed;
    }
    // From here on the requester is not touched, since it may be the one just deleted.
    auto it = gLog.answers.find(code);
    return it != gLog.answers.end() ? it->second : 1;
}

// Keeps the order of mSystemGadgets, so comparing the result also checks the order in which the
// frame gadgets are stored.
std::vector<int32_t> SystemGadgetIds(const cAIRequester* r) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < r->mSystemGadgets.Count(); ++i)
        ids.push_back(static_cast<cAIButton*>(r->mSystemGadgets[i])->mId);
    return ids;
}

// Entries are x, y, width and height, not two corners.
std::vector<std::vector<int32_t>> gFlushes;
void RecordFlush(cAIRequester*, int32_t x, int32_t y, int32_t w, int32_t h) {
    gFlushes.push_back({x, y, w, h});
}

cAITypedText gTyped;
// Answers 0, and the test that uses it still expects the text handler to return 1: the handler's
// result does not follow this answer.
int64_t TextCallback(cAIRequester*, uint32_t code, void* data) {
    if (code == 230)
        gTyped = *static_cast<cAITypedText*>(data);
    return 0;
}

cRGBABlock* gGrabbed = nullptr;
int32_t gGrabValue = 0;
void GrabHook(cRGBABlock* image, int32_t argument) {
    gGrabbed = image;
    gGrabValue = argument;
}

// Runs requesters without opening a window. Tests may leave requesters alive at their end, because
// TearDown deletes what is still registered.
class RequesterTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = cEventLog(); }
    // Last() is read anew in each round because a deleted requester leaves the registry, which is
    // also what ends the loop. The log is reset at the end since these deletes can still send
    // events to RecordingCallback.
    void TearDown() override {
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        SetToolkitQuitting(false);
        SetUiScale(1);
        ResetToolkitSeams();
        ResetInputState();
        gLog = cEventLog();
    }
    // The size and position are those of the inner area. With flags 0 at scale 1 the frame is
    // therefore 102 x 75 at 39, 36 (40 - 1 and 60 - 24). Note that level comes before the callback
    // here, but last in CreateRequesterEx.
    static cAIRequester* Make(uint32_t flags, int32_t level = 0, tAIEventCallback callback = nullptr,
                              uint32_t options = 0) {
        return CreateRequesterEx(100, 50, 40, 60, flags, cWString(u"Title"), callback, options, level);
    }
};

// The frame insets grow with the interface scale while the inner size stays as passed. For flags 0
// at scale 2 the frame is 100 + 2 * 2 = 104 wide and 50 + 25 * 2 = 100 high, the inner offset is
// 2, 48, and the frame lands at 198, 252 so that the inner area starts at 200, 300.
TEST_F(RequesterTest, CreationFlagsGiveFrameInsetsFlagsAndFrameGadgets) {
    struct cCase {
        uint32_t flags;
        int32_t extraWidth, extraHeight; // frame size minus inner size, in units
        int32_t innerLeft, innerTop;     // in units
        uint32_t requesterFlags;
        std::vector<int32_t> gadgets;
    };
    // The bits have to be read in combination. 0x4 alone changes nothing, but added to 0xA it
    // shrinks the frame from 25 extra units of height to 2. 0x800 gives the same thin frame and
    // yet keeps gadgets -2 and -3.
    const cCase cases[] = {
        {0x0, 2, 25, 1, 24, 0x0, {-2, -3}},
        {0x2, 2, 25, 1, 24, 0x0, {-3}},
        {0x4, 2, 25, 1, 24, 0x0, {-2, -3}},
        {0xA, 2, 25, 1, 24, 0x0, {}},
        {0xE, 2, 2, 1, 1, 0x0, {}},
        {0x80E, 2, 2, 1, 1, 0x81, {}},
        {0x800, 2, 2, 1, 1, 0x81, {-2, -3}},
        {0x40000E, 0, 0, 0, 0, 0x100, {}},
        {0x900000, 2, 25, 1, 24, 0x600, {-2, -3, -10}},
        {0x100040, 2, 25, 1, 24, 0x440, {-2, -3, -10, -4}},
        {0x45000, 2, 25, 1, 24, 0x0, {-2, -3, -5, -6, -9}},
        {0x2000014, 2, 25, 1, 24, 0x1000, {-2, -3}},
        {0x100, 2, 25, 1, 24, 0x4, {-2, -3}},
        {0x300, 2, 25, 1, 24, 0x8, {-2, -3}},
        // Bits without effect at creation.
        {0x4000000 | 0x4A1, 2, 25, 1, 24, 0x0, {-2, -3}},
    };
    for (int32_t scale : {1, 2, 3}) {
        SetUiScale(scale);
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " flags 0x" << std::hex << c.flags);
            cAIRequester* r = CreateRequesterEx(100, 50, 200, 300, c.flags, cWString(u"Title"), nullptr, 0, 0);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->mInnerWidth, 100);
            EXPECT_EQ(r->mInnerHeight, 50);
            EXPECT_EQ(r->mWidth, 100 + c.extraWidth * scale);
            EXPECT_EQ(r->mHeight, 50 + c.extraHeight * scale);
            EXPECT_EQ(r->mInnerLeft, c.innerLeft * scale);
            EXPECT_EQ(r->mInnerTop, c.innerTop * scale);
            EXPECT_EQ(r->mFlags, c.requesterFlags);
            EXPECT_EQ(SystemGadgetIds(r), c.gadgets);
            // The requested position is that of the inner area (a popup position is chosen instead).
            if ((c.flags & cAIRequester::kCreatePopupPosition) == 0) {
                EXPECT_EQ(r->mX + r->mInnerLeft, 200);
                EXPECT_EQ(r->mY + r->mInnerTop, 300);
            }
            EXPECT_TRUE(r->mOpen);
            EXPECT_TRUE(r->mShown);
            ASSERT_NE(r->mBackBuffer, nullptr);
            ASSERT_NE(r->mSaveBuffer, nullptr);
            EXPECT_EQ(r->mBackBuffer->Width(), r->mWidth);
            EXPECT_EQ(r->mBackBuffer->Height(), r->mHeight);
            // The saved size is the inner size, not that of the frame.
            EXPECT_EQ(r->mSavedWidth, 100);
            EXPECT_EQ(r->mSavedHeight, 50);
            EXPECT_EQ(r->mBackgroundColor, GetSchemeColor(10));
            EXPECT_EQ(r->mDeleteHandler, &DefaultDeleteHandler);
            EXPECT_EQ(r->mCloseHandler, &DefaultCloseHandler);
            EXPECT_EQ(r->mFlushHandler, &DefaultFlushRect);
            EXPECT_EQ(r->mCursorHandler, &RequesterFrameCursor);
            EXPECT_EQ(GetActiveRequester(), r);
            // Deleting the requester in each round means the check for the active requester is
            // made with no other one around.
            delete r;
        }
    }
}

// At scale 2 the inner area of a requester with flags 0 starts 48 pixels below the frame top.
// Requested tops of 0 and -40 are raised to 10, while 10 and 11 are kept, so the frame itself may
// still begin above the screen, at 10 - 48 = -38. The rows with 0x2 and 0x40000E keep their 0 and
// 3.
TEST_F(RequesterTest, TitleGadgetTakesTheTitleAndKeepsTheRequesterBelowTheTop) {
    SetUiScale(2);
    struct cCase {
        uint32_t flags;
        int32_t y;
        int32_t innerY;
    };
    const cCase cases[] = {
        {0x0, 0, 10}, {0x0, 10, 10}, {0x0, 11, 11}, {0x0, -40, 10}, {0x2, 0, 0}, {0x40000E, 3, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << std::dec << " y " << c.y);
        cAIRequester* r = CreateRequesterEx(30, 30, 0, c.y, c.flags, cWString(u"Tools"), nullptr, 0, 0);
        EXPECT_EQ(r->mY + r->mInnerTop, c.innerY);
        // Some of the flags create no title gadget; for those the label check is skipped.
        if (cAIButton* title = cAIRequester::FindGadget(r, cAIRequester::kTitleGadget)) {
            EXPECT_TRUE(title->mLabel == cWString(u"Tools"));
        }
        delete r;
    }
}

TEST_F(RequesterTest, UnitVariantsScaleAndChildVariantsStayClosed) {
    SetUiScale(2);
    cIntRect rect;
    rect.Set(10, 20, 30, 40);
    // The flags 0x40000E give a requester without a frame, so the frame fields can be compared
    // directly with the rectangle times 2.
    cAIRequester* r = CreateRequester(rect, 0x40000E, cWString(), nullptr);
    EXPECT_EQ(r->mX, 20);
    EXPECT_EQ(r->mY, 40);
    EXPECT_EQ(r->mWidth, 60);
    EXPECT_EQ(r->mHeight, 80);

    cAIRequester* child = CreateChildRequester(rect, 0x40000E, cWString(), nullptr);
    cAIRequester* childAt = CreateChildRequesterAt(5, 6, 7, 8, 0, cWString(), nullptr);
    // A child is registered and has its handlers from the start, but it owns no buffers while it
    // is closed. Code that draws has to expect null here.
    for (cAIRequester* c : {child, childAt}) {
        EXPECT_FALSE(c->mOpen);
        EXPECT_FALSE(c->mShown);
        EXPECT_EQ(c->mBackBuffer, nullptr);
        EXPECT_EQ(c->mSaveBuffer, nullptr);
        EXPECT_TRUE(IsRequesterValid(c));
        EXPECT_EQ(c->mFlushHandler, &DefaultFlushRect);
        EXPECT_EQ(c->mCursorHandler, &RequesterFrameCursor);
    }
    // Children wait in the window list but do not become active.
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{r, child, childAt}));
    EXPECT_EQ(GetActiveRequester(), r);
}

// The window list runs from back to front, and a higher level lies further back. Within one level
// a new requester goes in front of the others, except for 0x100 without 0x200, which goes behind
// them.
TEST_F(RequesterTest, LevelsOrderTheWindowList) {
    cAIRequester* inFrontOfNothing = Make(0x1000000);
    // The level given by 0x1000000 depends on what exists already: it is -2 with an empty list,
    // and -1 further down, where the front-most requester has level 0.
    EXPECT_EQ(inFrontOfNothing->mLevel, -2);
    delete inFrontOfNothing;

    cAIRequester* a = Make(0);
    cAIRequester* b = Make(0); // same level: in front of a
    cAIRequester* far = Make(0, 1000);
    cAIRequester* backdrop = Make(0x100, -5); // the backdrop level wins over the argument
    cAIRequester* front = Make(0x1000000);
    cAIRequester* backdropFront = Make(0x300);
    cAIRequester* backdropBack = Make(0x100);
    EXPECT_EQ(backdrop->mLevel, 65536);
    EXPECT_EQ(front->mLevel, -1);
    EXPECT_EQ(backdropFront->mLevel, 65536);
    // The levels in this order are 65536 three times, 1000, 0, 0 and -1. backdropBack was created
    // last and still comes first, because its flag puts it behind its equals.
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdropBack, backdrop, backdropFront, far, a, b, front}));

    SendRequesterToBackOfLevel(b);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdropBack, backdrop, backdropFront, far, b, a, front}));
    // Inserting a requester that is already listed moves it, with no second entry, to the front of
    // its level.
    InsertRequesterAtLevel(b);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdropBack, backdrop, backdropFront, far, a, b, front}));

    // Destroying the active requester makes the back-most one active.
    EXPECT_EQ(GetActiveRequester(), backdropBack);
    cAIRequester* last = Make(0);
    EXPECT_EQ(GetActiveRequester(), last);
    delete last;
    EXPECT_EQ(GetActiveRequester(), backdropBack);
    // a is not the active requester, so its deletion just takes it out of the list.
    delete a;
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdropBack, backdrop, backdropFront, far, b, front}));
}

TEST_F(RequesterTest, RefreshAtCreationAndTheInitialUpdateLock) {
    cAIRequester* r = Make(0, 0, RecordingCallback);
    EXPECT_EQ(gLog.Codes(), std::vector<uint32_t>{100});
    EXPECT_EQ(r->mUpdateLock, 0);

    gLog.events.clear();
    // Leaving out the refresh suppresses event 100 only; the callback is still installed for later
    // events.
    cAIRequester* quiet = Make(0, 0, RecordingCallback, cAIRequester::kOptionNoRefresh);
    EXPECT_TRUE(gLog.events.empty());
    EXPECT_EQ(quiet->mEventCallback, &RecordingCallback);

    EXPECT_EQ(Make(0x2000)->mUpdateLock, 1);
    EXPECT_EQ(Make(0, 0, nullptr, cAIRequester::kOptionUpdateLocked)->mUpdateLock, 1);
    // The flag and the option do not add up: the lock starts at 1 with either or both, so a single
    // EndUpdate opens it.
    EXPECT_EQ(Make(0x2000, 0, nullptr, cAIRequester::kOptionUpdateLocked)->mUpdateLock, 1);

    // An owner that deletes its requester while refreshing gets null back instead of a dangling pointer.
    const int32_t before = GetRequesterRegistry().Count();
    struct cDeleter {
        static int64_t Callback(cAIRequester* requester, uint32_t code, void*) {
            if (code == 100)
                delete requester;
            return 1;
        }
    };
    // Event 100 is sent while the creating function is still running, so that function has to
    // check that the requester survived before it returns the pointer. The unchanged count shows
    // that nothing half made stays registered.
    EXPECT_EQ(Make(0, 0, cDeleter::Callback), nullptr);
    EXPECT_EQ(GetRequesterRegistry().Count(), before);
}

// Registration follows the order of creation and includes requesters created closed, such as b
// with 0x80000.
TEST_F(RequesterTest, SerialsGrowAndEveryRequesterIsRegistered) {
    cAIRequester* a = Make(0);
    cAIRequester* b = Make(0x80000);
    EXPECT_EQ(b->mSerial, a->mSerial + 1);
    const cPointerArray& registry = GetRequesterRegistry();
    ASSERT_EQ(registry.Count(), 2);
    EXPECT_EQ(registry[0], a);
    EXPECT_EQ(registry[1], b);
    EXPECT_FALSE(IsRequesterValid(nullptr));

    int marker = 0;
    EXPECT_EQ(cAIRequester::SetUserData(a, &marker), 1);
    EXPECT_EQ(cAIRequester::GetUserData(a), &marker);
    delete a;
    // From here a is a dangling pointer. The calls must look it up in the registry instead of
    // reading through it, and they answer false, 0 and null.
    EXPECT_FALSE(IsRequesterValid(a));
    EXPECT_EQ(cAIRequester::SetUserData(a, &marker), 0);
    EXPECT_EQ(cAIRequester::GetUserData(a), nullptr);
}

// Delete sends 99 first, and an answer of 0 ends it there with the requester untouched. Otherwise
// it sends 129 and then 101, whatever 129 answered. If 101 answers 0 the requester survives, but
// it is already closed unless 129 was refused as well. Quitting overrides a refusal of 101 but not
// one of 99, as the last two rows show.
TEST_F(RequesterTest, DeleteAsksClosesAndAsksAgainHonouringEachRefusal) {
    struct cCase {
        int64_t answer99, answer129, answer101;
        bool quitting;
        std::vector<uint32_t> codes;
        int32_t result;
        bool open; // when it survives
    };
    const cCase cases[] = {
        {0, 1, 1, false, {99}, 0, true},
        {1, 1, 0, false, {99, 129, 101}, 0, false},
        {1, 1, 1, false, {99, 129, 101}, 1, false},
        {1, 0, 0, false, {99, 129, 101}, 0, true}, // a refused close leaves it open
        {0, 1, 1, true, {99}, 0, true},
        {1, 1, 0, true, {99, 129, 101}, 1, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "answers " << c.answer99 << "," << c.answer129 << "," << c.answer101
                                        << " quitting " << c.quitting);
        SetToolkitQuitting(c.quitting);
        cAIRequester* r = Make(0, 0, RecordingCallback);
        // Gadget 5 is there to show that a refused delete leaves the gadgets in place.
        NewGadget(r, 5);
        gLog.events.clear();
        gLog.answers = {{99, c.answer99}, {129, c.answer129}, {101, c.answer101}};
        EXPECT_EQ(cAIRequester::Delete(r), c.result);
        EXPECT_EQ(gLog.Codes(), c.codes);
        // After a success r is freed, so the loop goes on before the checks below can read it. The
        // geometry came with event 101.
        if (c.result == 1) {
            EXPECT_FALSE(IsRequesterValid(r));
            EXPECT_EQ(gLog.lastGeometry.quitting, c.quitting);
            continue;
        }
        ASSERT_TRUE(IsRequesterValid(r));
        EXPECT_EQ(r->mOpen, c.open);
        EXPECT_EQ(r->mBackBuffer != nullptr, c.open);
        // A survivor must have both marks cleared, even when the refusal came at the last
        // question.
        EXPECT_FALSE(r->mDeletePending);
        EXPECT_FALSE(r->mDeleting);
        EXPECT_NE(cAIRequester::FindGadget(r, 5), nullptr);
        // The refusals are dropped first, so that events sent during the teardown get the default
        // answer.
        gLog.answers.clear();
        delete r;
    }
}

TEST_F(RequesterTest, DeleteWithoutCallbackOrRegistrationDoesNothing) {
    cAIRequester* silent = Make(0);
    // With no callback there is nobody to ask, and Delete takes that as a refusal: it returns 0
    // and leaves the requester open. The delete operator does not depend on a callback.
    EXPECT_EQ(cAIRequester::Delete(silent), 0);
    EXPECT_TRUE(IsRequesterValid(silent));
    EXPECT_TRUE(silent->mOpen);

    cAIRequester* gone = Make(0, 0, RecordingCallback);
    delete gone;
    gLog.events.clear();
    EXPECT_EQ(cAIRequester::Delete(gone), 0);
    EXPECT_EQ(cAIRequester::Delete(nullptr), 0);
    EXPECT_TRUE(gLog.events.empty());
}

TEST_F(RequesterTest, DeleteReportsTheInnerAreaAndFreesTheRecord) {
    cAIRequester* r = CreateRequesterEx(100, 50, 40, 60, 0, cWString(), RecordingCallback, 0, 0);
    NewGadget(r, 3);
    ASSERT_EQ(cAIRequester::Delete(r), 1);
    // These are the inner coordinates as requested. The frame would be 102 x 75 at 39, 36.
    EXPECT_EQ(gLog.lastGeometry.x, 40);
    EXPECT_EQ(gLog.lastGeometry.y, 60);
    EXPECT_EQ(gLog.lastGeometry.width, 100);
    EXPECT_EQ(gLog.lastGeometry.height, 50);
    EXPECT_TRUE(WindowList().empty());
}

// Event 104 comes before the whole sequence of Delete. Answering 0 or setting refuse is enough to
// stop there, so both have to agree to the close. While the toolkit is quitting neither counts, as
// in the last row, where both object and the requester goes all the same.
TEST_F(RequesterTest, CloseHandlerAsksBeforeDeleting) {
    struct cCase {
        int64_t answer104;
        bool refuse, quitting;
        std::vector<uint32_t> codes;
        int32_t result;
        bool deleted;
    };
    const cCase cases[] = {
        {1, false, false, {104, 99, 129, 101}, 1, true},
        {0, false, false, {104}, 0, false},
        {1, true, false, {104}, 0, false},
        {0, true, true, {104, 99, 129, 101}, 1, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer104 << " refuse " << c.refuse);
        SetToolkitQuitting(c.quitting);
        cAIRequester* r = Make(0, 0, RecordingCallback);
        gLog.events.clear();
        gLog.answers = {{104, c.answer104}};
        gLog.refuseClose = c.refuse;
        EXPECT_EQ(r->mCloseHandler(r), c.result);
        EXPECT_EQ(gLog.Codes(), c.codes);
        // The registry is asked about the pointer because r may be freed by now.
        EXPECT_EQ(IsRequesterValid(r), !c.deleted);
        if (!c.deleted)
            delete r;
    }
}

// Locks nest: dirty rectangles are merged while the count is above 0, and the flush handler is
// called once when it returns to 0. The corners are inclusive. (10, 20)-(15, 25) and (5, 22)-(12,
// 30) merge to (5, 20)-(15, 30), which makes 15 - 5 + 1 = 11 wide and 30 - 20 + 1 = 11 high.
TEST_F(RequesterTest, UpdateLockCollectsFlushesIntoOneRectangle) {
    gFlushes.clear();
    cAIRequester* r = Make(0);
    r->mFlushHandler = RecordFlush;

    // Without a matching BeginUpdate the count stays at 0 and does not go negative.
    EXPECT_EQ(cAIRequester::EndUpdate(r), 0);
    EXPECT_EQ(cAIRequester::EndUpdate(nullptr), 0);
    EXPECT_EQ(cAIRequester::BeginUpdate(nullptr), 0);
    EXPECT_TRUE(gFlushes.empty());

    EXPECT_EQ(cAIRequester::BeginUpdate(r), 1);
    EXPECT_EQ(cAIRequester::BeginUpdate(r), 2);
    r->AddDirtyRect(10, 20, 15, 25);
    r->AddDirtyRect(5, 22, 12, 30);
    EXPECT_EQ(cAIRequester::EndUpdate(r), 1);
    EXPECT_TRUE(gFlushes.empty());
    EXPECT_EQ(cAIRequester::EndUpdate(r), 0);
    EXPECT_EQ(gFlushes, (std::vector<std::vector<int32_t>>{{5, 20, 11, 11}}));
    EXPECT_FALSE(r->mFlushPending);
    // An extra EndUpdate finds nothing pending and must not flush the old rectangle again.
    EXPECT_EQ(cAIRequester::EndUpdate(r), 0);
    EXPECT_EQ(gFlushes.size(), 1u);

    // A closed requester drops what it collected.
    cAIRequester* child = Make(0x80000);
    child->mFlushHandler = RecordFlush;
    cAIRequester::BeginUpdate(child);
    child->AddDirtyRect(0, 0, 3, 3);
    EXPECT_EQ(cAIRequester::EndUpdate(child), 0);
    EXPECT_FALSE(child->mFlushPending);
    EXPECT_EQ(gFlushes.size(), 1u);
}

// The broadcasts walk in different orders. BroadcastEvent runs from the newest requester to the
// oldest, the clip and panel notices from the oldest to the newest, and the video source follows
// the window list.
TEST_F(RequesterTest, BroadcastsSkipRequestersDeletedOnTheWay) {
    cAIRequester* a = Make(0, 0, RecordingCallback);
    cAIRequester* b = Make(0, 5, RecordingCallback);
    cAIRequester* c = Make(0, 0, RecordingCallback);
    auto requesters = [] {
        std::vector<cAIRequester*> list;
        for (const cEventLog::cEntry& e : gLog.events)
            list.push_back(e.requester);
        return list;
    };

    gLog.events.clear();
    EXPECT_EQ(BroadcastEvent(2000, nullptr), 1);
    EXPECT_EQ(requesters(), (std::vector<cAIRequester*>{c, b, a}));

    gLog.events.clear();
    NotifyCurrentClipUpdated();
    NotifyCurrentClipChanged();
    EXPECT_EQ(requesters(), (std::vector<cAIRequester*>{a, b, c, a, b, c}));
    EXPECT_EQ(gLog.Codes(), (std::vector<uint32_t>{125, 125, 125, 126, 126, 126}));

    // The clip's notices: the change reaches each window through its input handler as event 110.
    for (const int32_t notice : {12, 125, 126}) {
        SCOPED_TRACE(notice);
        gLog.events.clear();
        NotifyRegisteredPanels(notice);
        EXPECT_EQ(requesters(), (std::vector<cAIRequester*>{a, b, c}));
        const uint32_t code = notice == 12 ? 110 : uint32_t(notice);
        EXPECT_EQ(gLog.Codes(), (std::vector<uint32_t>{code, code, code}));
    }

    // The window list runs b (level 5, at the back), a, c.
    gLog.events.clear();
    BroadcastVideoSource(kNoVideoSource, 0, 0);
    BroadcastVideoSource(1, 2, 3);
    EXPECT_EQ(requesters(), (std::vector<cAIRequester*>{b, a, c, b, a, c}));
    EXPECT_EQ(gLog.Codes(), (std::vector<uint32_t>{250, 250, 250, 251, 251, 251}));

    // b is closed as it goes (129), and then skipped.
    gLog.events.clear();
    // c is visited first and deletes b from inside its callback, just before b's turn. The log
    // therefore reads c with 2000, b with 129 from its teardown, and a with 2000. A walk that did
    // not check its requesters again would call the deleted b.
    gLog.deleteOnEvent = b;
    gLog.deleteCode = 2000;
    BroadcastEvent(2000, nullptr);
    EXPECT_EQ(requesters(), (std::vector<cAIRequester*>{c, b, a}));
    EXPECT_EQ(gLog.Codes(), (std::vector<uint32_t>{2000, 129, 2000}));

    std::vector<cAIRequester*> visited;
    auto visit = [](cAIRequester* r, void* data) -> int32_t {
        auto* list = static_cast<std::vector<cAIRequester*>*>(data);
        list->push_back(r);
        // Returning 0 lets the walk go on. The second visit returns 7, and ForEachRequester passes
        // that value back to its caller.
        return list->size() == 1 ? 0 : 7;
    };
    EXPECT_EQ(ForEachRequester(visit, &visited), 7);
    EXPECT_EQ(visited, (std::vector<cAIRequester*>{a, c}));
}

// The depth handler returns 1 whether or not the owner agrees; the answer to 109 shows only in the
// window list. With 0 the order a, b stays, and with 1 the front-most b goes to the back.
TEST_F(RequesterTest, DepthAndTextHandlersSendTheirEvents) {
    cAIRequester* a = Make(0, 0, RecordingCallback);
    cAIRequester* b = Make(0, 0, RecordingCallback);
    gLog.events.clear();
    gLog.answers = {{109, 0}};
    EXPECT_EQ(b->mDepthHandler(b), 1);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{a, b}));
    gLog.answers = {{109, 1}};
    EXPECT_EQ(b->mDepthHandler(b), 1);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{b, a}));

    a->SetEventCallback(TextCallback);
    EXPECT_EQ(a->mTextHandler(cWString(u"q"), 0, a, 0x20071, 4), 1);
    EXPECT_TRUE(gTyped.text == cWString(u"q"));
    EXPECT_EQ(gTyped.keyCode, 0x20071);
    EXPECT_EQ(gTyped.modifiers, 4);
    // TearDown does not reset gTyped, so the test does it here.
    gTyped = cAITypedText();
}

TEST_F(RequesterTest, GrabHandsTheBackBufferToTheHook) {
    cAIRequester* r = Make(0);
    r->Grab(3); // no hook: nothing happens
    SetGrabHook(GrabHook);
    // The hook receives the requester's own back buffer and no copy, which is why the pointers are
    // compared.
    r->Grab(9);
    SetGrabHook(nullptr);
    EXPECT_EQ(gGrabbed, r->mBackBuffer);
    EXPECT_EQ(gGrabValue, 9);
}

} // namespace

namespace {

// Rounds every resize step down to a multiple of 10 and records the rectangles it saw.
std::vector<cAILayoutRect> gRects;
// Logs null in place of the requester, so only the codes in gLog are of use with this callback.
// The rectangle is stored before it is changed: 55 x 36 is recorded as such and then goes back as
// 50 x 30. For 105 it is recorded and left as it is.
int64_t SteppingCallback(cAIRequester*, uint32_t code, void* data) {
    gLog.events.push_back({nullptr, code});
    if (code == 105 || code == 107) {
        auto* rect = static_cast<cAILayoutRect*>(data);
        gRects.push_back(*rect);
        if (code == 107) {
            rect->SetWidth(rect->width / 10 * 10);
            rect->SetHeight(rect->height / 10 * 10);
        }
    }
    auto it = gLog.answers.find(code);
    return it != gLog.answers.end() ? it->second : 1;
}

// The callback changes only the size, so the handler has to move the frame to keep the other edge
// still. With 0x2 the right edge stays at 9 + 57 = 66, giving x = 66 - 52 = 14. With 0x8 the
// bottom edge stays at 19 + 38 = 57, giving y = 57 - 32 = 25.
TEST_F(RequesterTest, ResizeStepsKeepTheEdgeOppositeTheDraggedOne) {
    // Border-only: inner left and top 1, frame 2 pixels larger than the inner area.
    struct cCase {
        uint32_t edges;
        int32_t x, y, w, h; // frame rectangle written back
    };
    // Proposed frame (9, 19, 57, 38): inner (10, 20, 55, 36), stepped to 50 x 30.
    const cCase cases[] = {
        {0x4 | 0x10, 9, 19, 52, 32},
        {0x2 | 0x10, 14, 19, 52, 32},
        {0x4 | 0x8, 9, 25, 52, 32},
        {0x1 | 0x2 | 0x8, 14, 25, 52, 32},
    };
    cAIRequester* r = Make(0x840, 0, SteppingCallback);
    EXPECT_EQ(r->mResizeHandler, &DefaultResizeHandler);
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "edges 0x" << std::hex << c.edges);
        gRects.clear();
        // Set again for each case because the handler writes its result back into these variables.
        int32_t x = 9, y = 19, w = 57, h = 38;
        EXPECT_EQ(r->mResizeHandler(r, &x, &y, &w, &h, c.edges), r);
        ASSERT_EQ(gRects.size(), 1u);
        EXPECT_EQ(gRects[0].x, 10);
        EXPECT_EQ(gRects[0].y, 20);
        EXPECT_EQ(gRects[0].width, 55);
        EXPECT_EQ(gRects[0].height, 36);
        // Bit 0x1 is removed before the owner sees the edges; the last case passes it in to show
        // this.
        EXPECT_EQ(gRects[0].flags, c.edges & ~1u);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{c.x, c.y, c.w, c.h}));
    }

    // The end of a resize reports the final inner rectangle, at least 1 x 1.
    gRects.clear();
    int32_t x = 0, y = 0, w = 1, h = 1;
    // With no edges the handler returns null instead of the requester. A frame of 1 x 1 less the 2
    // pixels of border would give an inner size of -1, which is raised to 1.
    EXPECT_EQ(r->mResizeHandler(r, &x, &y, &w, &h, 0), nullptr);
    ASSERT_EQ(gRects.size(), 1u);
    EXPECT_EQ(gRects[0].width, 1);
    EXPECT_EQ(gRects[0].height, 1);
    EXPECT_EQ(gRects[0].flags, 0u);
}

TEST_F(RequesterTest, MovingOrResizingAMaximisedRequesterAsksToRestoreIt) {
    cAIRequester* r = Make(0x1000, 0, SteppingCallback);
    // The maximised state consists of the flag and the id of the gadget, so the test sets both by
    // hand instead of going through a real maximise.
    cAIRequester::FindGadget(r, cAIRequester::kMaximiseGadget)->mId = cAIRequester::kRestoreGadget;
    r->mMaximised = true;

    gLog.events.clear();
    gLog.answers = {{121, 0}};
    int32_t x = 0, y = 0, w = 300, h = 300;
    // A refused restore ends the resize with null, but the move handler below still returns the
    // requester. In neither case does a step event (107 or 108) follow the 121.
    EXPECT_EQ(DefaultResizeHandler(r, &x, &y, &w, &h, 0x4), nullptr);
    EXPECT_EQ(DefaultMoveHandler(r, &x, &y), r);
    EXPECT_EQ(gLog.Codes(), (std::vector<uint32_t>{121, 121}));
    EXPECT_TRUE(r->mMaximised);
    EXPECT_NE(cAIRequester::FindGadget(r, cAIRequester::kRestoreGadget), nullptr);

    gLog.events.clear();
    gLog.answers.clear();
    x = 7;
    y = 8;
    // This time 121 is answered with 1, so the requester is restored first and the move step
    // follows. The position comes back unchanged because the inner offset is added for the event
    // and taken off again: 7 + 1 - 1 and 8 + 24 - 24.
    EXPECT_EQ(DefaultMoveHandler(r, &x, &y), r);
    EXPECT_EQ(gLog.Codes(), (std::vector<uint32_t>{121, 108}));
    EXPECT_FALSE(r->mMaximised);
    EXPECT_NE(cAIRequester::FindGadget(r, cAIRequester::kMaximiseGadget), nullptr);
    EXPECT_EQ(cAIRequester::FindGadget(r, cAIRequester::kRestoreGadget), nullptr);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

// Hands each drag step on to another requester, shifted by 5 pixels; keeps the pointer and Control of the step.
cAIRequester* gSubstitute = nullptr;
std::vector<int32_t> gDragPointer;
int64_t SubstitutingCallback(cAIRequester*, uint32_t code, void* data) {
    if (code == 108) {
        auto* move = static_cast<cAIMoveEvent*>(data);
        EXPECT_FALSE(move->final);
        gDragPointer = {move->pointerX, move->pointerY, move->control ? 1 : 0};
        move->requester = gSubstitute;
        move->x += 5;
    }
    return 1;
}

// The event carries the inner position of the dragged requester, and the result is turned back
// into a frame position with the offset of the substitute. Here x is 100 + 1 + 5 = 106 and y is 50
// + 24 = 74, with nothing taken off because the substitute has no frame.
TEST_F(RequesterTest, MoveHandlerLetsTheOwnerSubstituteTheRequester) {
    cAIRequester* dragged = Make(0, 0, SubstitutingCallback);
    gSubstitute = Make(0x40000E); // frameless: inner offset 0
    int32_t x = 100, y = 50;
    EXPECT_EQ(dragged->mMoveHandler(dragged, &x, &y), gSubstitute);
    EXPECT_EQ(x, 100 + dragged->mInnerLeft + 5);
    EXPECT_EQ(y, 50 + dragged->mInnerTop);
    EXPECT_EQ(gDragPointer, (std::vector<int32_t>{0, 0, 0})); // nothing known about the pointer

    // The step carries the pointer and whether Control is held (modifier bit 0x2).
    GetInputState().windowX = 321;
    GetInputState().windowY = 123;
    GetInputState().ctrlDown = GetInputState().shiftDown = 1;
    EXPECT_EQ(dragged->mMoveHandler(dragged, &x, &y), gSubstitute);
    EXPECT_EQ(gDragPointer, (std::vector<int32_t>{321, 123, 1}));

    delete gSubstitute; // a substitute that no longer exists ends the drag
    // The callback still puts the deleted pointer into the event, so the handler has to check it
    // against the registry before using its offsets.
    EXPECT_EQ(dragged->mMoveHandler(dragged, &x, &y), nullptr);
    gSubstitute = nullptr;
}

// Switching swaps gadget -4 for -8 in the same place, and clears or sets the flag and the resize
// handler along with it. Asking for the state already in force still returns 1. A requester
// created without 0x40 has no handle to swap, so it gets 0 and keeps its gadgets.
TEST_F(RequesterTest, SizableSwitchesTheSizingHandle) {
    cAIRequester* r = Make(0x40);
    EXPECT_EQ(r->SetSizable(true), 1);
    EXPECT_EQ(SystemGadgetIds(r), (std::vector<int32_t>{-2, -3, -4}));

    EXPECT_EQ(r->SetSizable(false), 1);
    EXPECT_EQ(SystemGadgetIds(r), (std::vector<int32_t>{-2, -3, -8}));
    EXPECT_EQ(r->mFlags & cAIRequester::kSizable, 0u);
    EXPECT_EQ(r->mResizeHandler, nullptr);
    EXPECT_EQ(r->SetSizable(false), 1);

    EXPECT_EQ(r->SetSizable(true), 1);
    EXPECT_EQ(SystemGadgetIds(r), (std::vector<int32_t>{-2, -3, -4}));
    EXPECT_NE(r->mFlags & cAIRequester::kSizable, 0u);
    EXPECT_EQ(r->mResizeHandler, &DefaultResizeHandler);

    // The frame is drawn again only when the handle changed.
    r->mFlushHandler = RecordFlush;
    gFlushes.clear();
    EXPECT_EQ(r->SetSizable(true), 1);
    EXPECT_TRUE(gFlushes.empty());
    EXPECT_EQ(r->SetSizable(false), 1);
    EXPECT_FALSE(gFlushes.empty());

    cAIRequester* plain = Make(0);
    EXPECT_EQ(plain->SetSizable(false), 0);
    EXPECT_EQ(SystemGadgetIds(plain), (std::vector<int32_t>{-2, -3}));
}

} // namespace

namespace {

// What the toolkit seams were asked during a test.
struct cSeamLog {
    // Counted by CountEntryEnd, an input handler, and not by one of the seams.
    int32_t textEntriesEnded = 0;
    std::vector<cAIRequester*> leftBins;
    std::vector<cAIRequester*> leftEdges;
};
cSeamLog gSeamLog;

// Replaces the whole set of seams: the two recorders are set and the rest keep what a new
// cToolkitSeams holds. The fixture's ResetToolkitSeams undoes it.
void InstallRecordingSeams() {
    gSeamLog = cSeamLog();
    cToolkitSeams seams;
    seams.removeFromBin = [](cAIRequester* r) { gSeamLog.leftBins.push_back(r); };
    seams.removeEdgeWindow = [](cAIRequester* r) { gSeamLog.leftEdges.push_back(r); };
    SetToolkitSeams(seams);
}

// The input handler of a requester holding a field being edited: counts the entries that end.
int64_t CountEntryEnd(cAIRequester*, cAIButton*, int32_t) {
    ++gSeamLog.textEntriesEnded;
    return 0;
}

TEST_F(RequesterTest, CreationEndsTheTextEntryForTopLevelRequestersOnly) {
    InstallRecordingSeams();
    cAIRequester* host = Make(0x80000);
    host->mInputHandler = CountEntryEnd;
    cAIButton* field = NewGadget(host, 1);
    field->mText = new cAITextRecord;
    for (const uint32_t flags : {0x0u, 0x40000Eu, 0x80000u}) {
        // The field is made to look as if it were being edited again, since the creation in the
        // round before may have ended the entry. Flags 0x0 and 0x40000E each end it, 0x80000 does
        // not, which gives the count of 2.
        field->mText->mCaret = 0;
        SetActiveInputGadget(host, field);
        Make(flags);
    }
    EXPECT_EQ(gSeamLog.textEntriesEnded, 2);
    EXPECT_EQ(GetActiveInputGadget(), field); // a child's creation leaves the entry going
    // The entry is let go while the field still exists; TearDown deletes its host afterwards.
    SetActiveInputGadget(nullptr, nullptr);
}

// Tries to delete its requester again while the requester is being torn down.
int32_t gNestedDelete = -1;
int64_t NestedDeleteCallback(cAIRequester* requester, uint32_t code, void*) {
    gLog.events.push_back({requester, code});
    if (code == 129)
        gNestedDelete = cAIRequester::Delete(requester);
    return 1;
}

// Three requesters go in turn: an attached child, a docked one and a free, active one. The same
// field is marked as being edited each time, which shows that the first two leave the text entry
// alone and the third drops it.
TEST_F(RequesterTest, DestructionClosesFirstAndLeavesEveryPlaceThatHeldTheRequester) {
    InstallRecordingSeams();
    cAIRequester* back = Make(0, 5);
    // back has the higher level and so lies behind host. It is hidden here for the last part of
    // the test.
    cAIRequester::Hide(back);
    cAIRequester* host = Make(0);
    cAIButton* gadget = NewGadget(host, 7);
    // A field being edited, credited to the requester about to go; only a free requester drops its entry.
    cAIButton field(host, 8);
    field.mText = new cAITextRecord;
    // Names the given requester as the one that holds the entry, although the field was
    // constructed for host.
    const auto edit = [&](cAIRequester* owner) {
        field.mText->mCaret = 0;
        SetActiveInputGadget(owner, &field);
    };

    // A child attached to a gadget and holding the pointer grab.
    cAIRequester* child = CreateChildRequesterAt(3, 4, 20, 10, 0, cWString(), nullptr);
    cAIRequester::Unlink(child);
    gadget->AttachRequester(child);
    SetGrabRequester(child);
    edit(child);
    delete child;
    EXPECT_EQ(gadget->mAttached.Count(), 0);
    EXPECT_EQ(GetGrabRequester(), nullptr);
    EXPECT_EQ(GetActiveInputGadget(), &field);
    EXPECT_EQ(gSeamLog.leftEdges, std::vector<cAIRequester*>{child});

    // A docked requester leaves its bin.
    cAIRequester* docked = Make(0);
    cAIRequester::Unlink(docked);
    int binStandIn = 0;
    // The bin is no more than an address here. The recording seam takes the requester out of it
    // and never looks inside the bin.
    docked->mBin = reinterpret_cast<cAIReqBin*>(&binStandIn);
    edit(docked);
    delete docked;
    EXPECT_EQ(gSeamLog.leftBins, std::vector<cAIRequester*>{docked});
    EXPECT_EQ(GetActiveInputGadget(), &field);

    // A free, active requester is closed first and cannot be deleted again from inside its teardown; the back-most
    // requester becomes active even though it is hidden.
    cAIRequester* active = Make(0, 0, NestedDeleteCallback);
    ASSERT_EQ(GetActiveRequester(), active);
    // Installed so that an ending reported to the requester would be counted; the count is
    // expected to stay 0.
    active->mInputHandler = CountEntryEnd;
    edit(active);
    gLog.events.clear();
    gNestedDelete = -1;
    delete active;
    // A plain delete sends 129 only. The questions 99 and 101 belong to cAIRequester::Delete, and
    // their absence also shows that the nested call stopped before asking anything.
    EXPECT_EQ(gLog.Codes(), std::vector<uint32_t>{129});
    EXPECT_EQ(gNestedDelete, 0);
    // Its entry is dropped without telling anyone.
    EXPECT_EQ(GetActiveInputGadget(), nullptr);
    EXPECT_EQ(GetActiveInputRequester(), nullptr);
    EXPECT_EQ(field.mText->mCaret, -1);
    EXPECT_EQ(gSeamLog.textEntriesEnded, 0);
    EXPECT_FALSE(IsRequesterValid(active));
    EXPECT_EQ(GetActiveRequester(), back);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{back, host}));
    EXPECT_EQ(GetRequesterRegistry().Count(), 2);
}

TEST_F(RequesterTest, CollapsedAtCreationKeepsOnlyItsTitleBar) {
    SetUiScale(2);
    cAIRequester* r = Make(0x300000, 0, RecordingCallback);
    // The refresh event 100 comes first, so the owner's first refresh precedes the events of
    // collapsing.
    EXPECT_EQ(gLog.Codes(), (std::vector<uint32_t>{100, 132, 122, 123, 134}));
    EXPECT_TRUE(r->mCollapsed);
    EXPECT_EQ(r->mHeight, 2 * 4 + 44); // two 2-unit borders around the 22-unit title bar
    // The saved size remains that of the whole inner area, although the frame is now only 52
    // pixels high.
    EXPECT_EQ(r->mSavedWidth, 100);
    EXPECT_EQ(r->mSavedHeight, 50);

    // Not collapsible, or nobody to ask: it opens whole.
    for (cAIRequester* whole : {Make(0x200000, 0, RecordingCallback), Make(0x300000)}) {
        EXPECT_FALSE(whole->mCollapsed);
        EXPECT_EQ(whole->mInnerHeight, 50);
    }
}

// An ordinary creation shows requesters that were hidden before, which is the side effect that
// 0x10000 turns off.
TEST_F(RequesterTest, ShownAloneLeavesHiddenRequestersHidden) {
    cAIRequester* hidden = Make(0);
    cAIRequester::Hide(hidden);
    cAIRequester* alone = Make(0x10000);
    EXPECT_TRUE(alone->mShown);
    EXPECT_FALSE(hidden->mShown);
    cAIRequester* general = Make(0);
    EXPECT_TRUE(general->mShown);
    EXPECT_TRUE(hidden->mShown);
}

// Two monitors side by side under a main window that covers both: 0..1000 x 0..800 and 1000..1800 x 0..600.
class RequesterPlacementTest : public cHeadlessWindowTest {
protected:
    // The client rectangle and the sizes in the record have to agree, so both are set to 1800 x
    // 800. As the second monitor is only 600 high, the area below it belongs to the window but to
    // no monitor.
    void SetUp() override {
        nPlatform::cHeadlessOptions options;
        options.monitors = {TestMonitor(0, 0, 1000, 800, true), TestMonitor(1000, 0, 800, 600, false)};
        ASSERT_TRUE(OpenHeadlessWindow(options));
        mDisplay->SetClientRect({0, 0, 1800, 800});
        mRecord->width = mRecord->virtualWidth = 1800;
        mRecord->height = mRecord->virtualHeight = 800;
        mRecord->usableWidth = 1800;
        mRecord->usableHeight = 800;
        gLog = cEventLog();
        ResetInputState();
    }
    // The requesters go while the headless window is still there; it is closed only afterwards.
    void TearDown() override {
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        ResetToolkitSeams();
        ResetInputState();
        CloseHeadlessWindow();
        gLog = cEventLog();
    }
    static void InstallPointer(int32_t x, int32_t y) {
        GetInputState().windowX = x;
        GetInputState().windowY = y;
    }
};

// The wanted place is half the frame width left of the pointer and 10 pixels above it: 500 - 102 /
// 2 = 449 and 400 - 10 = 390. It is then limited to the monitor, as in 1000 - 102 = 898 and 800 -
// 75 = 725. The left edge has the last word: a frame 902 wide would need x = 1800 - 902 = 898 to
// fit, but is held at 1000.
TEST_F(RequesterPlacementTest, AtThePointerItStaysOnTheMonitorUnderThePointer) {
    struct cCase {
        int32_t pointerX, pointerY;
        int32_t width; // inner; the frame is 2 wider and 75 high
        int32_t x, y;  // frame position
    };
    const cCase cases[] = {
        {500, 400, 100, 449, 390},   // centred across the pointer, 10 pixels above it
        {980, 790, 100, 898, 725},   // moved left and up to fit the first monitor
        {1010, 5, 100, 1000, 0},     // never left of the second monitor or above its top
        {1790, 590, 100, 1698, 525}, // moved left and up to fit the second monitor
        {1500, 300, 900, 1000, 290}, // wider than the monitor: its left edge stays on it
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.pointerX << "," << c.pointerY);
        InstallPointer(c.pointerX, c.pointerY);
        // The position 300, 200 passed here has no influence; the pointer decides.
        cAIRequester* r =
            CreateRequesterEx(c.width, 50, 300, 200, cAIRequester::kCreateAtPointer, cWString(u"Title"), nullptr, 0, 0);
        EXPECT_EQ(r->mX, c.x);
        EXPECT_EQ(r->mY, c.y);
        delete r;
    }
}

// The halves are whole-number divisions, so the first popup lands at 449, 362 and the second at
// 1349, 262. A fixed centre takes precedence over the pointer, which is still on the second
// monitor when the third popup is made: 300 - 75 / 2 = 263.
TEST_F(RequesterPlacementTest, PopupsAreCentredOnTheMonitorUnderThePointerOrOnTheFixedCentre) {
    auto make = [] {
        return CreateRequesterEx(100, 50, 300, 200, cAIRequester::kCreatePopupPosition, cWString(u"Title"), nullptr, 0,
                                 0);
    };
    // The frame is 102 x 75.
    InstallPointer(640, 480);
    cAIRequester* first = make();
    EXPECT_EQ(first->mX, (1000 - 102) / 2);
    EXPECT_EQ(first->mY, (800 - 75) / 2);

    InstallPointer(1500, 300);
    cAIRequester* second = make();
    EXPECT_EQ(second->mX, 1000 + (800 - 102) / 2);
    EXPECT_EQ(second->mY, (600 - 75) / 2);

    SetPopupCentre(500, 300);
    cAIRequester* fixed = make();
    // Put back at once, because the centre is not tied to one requester and would steer later
    // popups too.
    SetPopupCentre(0, 0);
    EXPECT_EQ(fixed->mX, 500 - 51);
    EXPECT_EQ(fixed->mY, 300 - 37);
}

// Ten pixels of the requester must stay in view in each direction, so a frame of 100 x 50 ends at
// -90, -40. A child keeps its position of -5000, however far outside it is.
TEST_F(RequesterPlacementTest, RequestedPositionsAreKeptOnTheScreenExceptForChildren) {
    cAIRequester* r = CreateRequesterEx(100, 50, -5000, -5000, 0x40000E, cWString(), nullptr, 0, 0);
    EXPECT_EQ(r->mX, 10 - 100);
    EXPECT_EQ(r->mY, 10 - 50);
    cAIRequester* child = CreateChildRequesterAt(-5000, -5000, 100, 50, 0x40000E, cWString(), nullptr);
    EXPECT_EQ(child->mX, -5000);
    EXPECT_EQ(child->mY, -5000);
}

// The original frame starts at 1199, 76 and is 102 x 75, so its centre near 1250, 113 picks the
// second monitor. The maximised frame fills 800 x 600 there, and event 105 reports the inner part
// of it: 798 x 575 at 1001, 24.
TEST_F(RequesterPlacementTest, MaximisedAtCreationFillsTheMonitorUnderItsFrameCentre) {
    gRects.clear();
    // Inner area at 1200, 100: the frame centre lies on the second monitor.
    cAIRequester* r = CreateRequesterEx(100, 50, 1200, 100, 0x9000, cWString(u"Title"), SteppingCallback, 0, 0);
    EXPECT_EQ(gLog.Codes(), (std::vector<uint32_t>{100, 120, 105}));
    ASSERT_EQ(gRects.size(), 1u);
    EXPECT_EQ(gRects[0].x, 1000 + 1);
    EXPECT_EQ(gRects[0].y, 0 + 24);
    EXPECT_EQ(gRects[0].width, 800 - 102 + 100);
    EXPECT_EQ(gRects[0].height, 600 - 75 + 50);
    EXPECT_TRUE(r->mMaximised);
    EXPECT_NE(cAIRequester::FindGadget(r, cAIRequester::kRestoreGadget), nullptr);
    EXPECT_EQ(cAIRequester::FindGadget(r, cAIRequester::kMaximiseGadget), nullptr);

    // Refused: it opens as asked.
    gLog.answers = {{120, 0}};
    cAIRequester* refused = CreateRequesterEx(100, 50, 1200, 100, 0x9000, cWString(), SteppingCallback, 0, 0);
    EXPECT_FALSE(refused->mMaximised);
    EXPECT_EQ(refused->mX + refused->mInnerLeft, 1200);
}

} // namespace
