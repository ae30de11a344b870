/*
 * Drives the shared-state functions and compares what their callbacks, hooks and views record with
 * the expected sequence. Listeners, the acquisition mode, key handling and shape feedback run on a
 * light fixture, while view refresh, backgrounds and the spare image need an open clip and use a
 * second one. The recordings and the state under test are globals that outlive a test, so the
 * fixtures reset them and a test with several cases clears them again between cases.
 */
#include "app/shared_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "app/pointer_routing.h"
#include "app/tool_seams.h"
#include "document/clip_views.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/clip_view_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/event_routing.h"
#include "gui/input_state.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace {

namespace nUI = nBase::nUserInteraction;

// ---- tool-context listeners -------------------------------------------------------------------------------------

std::vector<std::string> gHeard;

// A listener is a plain function that cannot capture anything, so its data pointer carries the
// name to record and the result goes to a global.
void Hear(void* object) {
    gHeard.push_back(object != nullptr ? static_cast<const char*>(object) : "null");
}

// Writable arrays rather than string literals, because a listener's data is a plain void pointer
// and a const literal would not convert to it.
char gFirst[] = "first";
char gSecond[] = "second";
char gLate[] = "late";

// Adds a listener (once) while the list is being walked: it is called in the same walk.
bool gAdded = false;
// The flag has to be cleared before the first walk; while it is set, this callback records itself
// and adds nothing.
void AddLate(void*) {
    gHeard.push_back("adder");
    if (!gAdded) {
        gAdded = true;
        AddToolContextListener({Hear, gLate, nullptr});
    }
}

// A calling stub: the record passes itself to the stub, which decides how the function is called.
void StubWithPrefix(const cCallbackFunctor& record) {
    // Recorded before forwarding, so the sequence shows that the call went through the stub and
    // not straight to the function.
    gHeard.push_back("stub");
    record.function(record.object);
}

// Resets on both sides of a test: before it, against leftovers from elsewhere, and after it, so
// that no record or key state leaks into the next one.
class SharedStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        ResetInputState();
        gHeard.clear();
    }
    void TearDown() override {
        ResetSharedState();
        ResetInputState();
    }
};

TEST_F(SharedStateTest, ListenersAreCalledInOrderThroughTheirStubs) {
    AddToolContextListener({Hear, gFirst, nullptr});
    // The first record has no stub and is called directly; this one has a stub, which adds its own
    // entry ahead of "second".
    AddToolContextListener({Hear, gSecond, StubWithPrefix});
    NotifyToolContextListeners();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"first", "stub", "second"}));
}

TEST_F(SharedStateTest, RemovingTakesTheFirstMatchingEntryOnly) {
    struct cCase {
        const char* name;
        void* removedData;
        std::vector<std::string> heard;
    };
    // Each case starts from first, second, first. Removing "first" takes index 0 and leaves
    // second, first; removing "late" matches nothing, so all three are heard.
    const cCase cases[] = {
        // Added twice: the first copy goes, the second stays.
        {"same data", gFirst, {"second", "first"}},
        // An entry with other data does not match.
        {"other data", gLate, {"first", "second", "first"}},
    };
    for (const cCase& c : cases) {
        ResetSharedState();
        gHeard.clear();
        AddToolContextListener({Hear, gFirst, nullptr});
        AddToolContextListener({Hear, gSecond, nullptr});
        AddToolContextListener({Hear, gFirst, nullptr});
        RemoveToolContextListener({Hear, c.removedData, nullptr});
        NotifyToolContextListeners();
        EXPECT_EQ(gHeard, c.heard) << c.name;
    }

    // An entry stored without data matches any data.
    ResetSharedState();
    AddToolContextListener({Hear, nullptr, nullptr});
    // The stored null object is the wildcard here, so asking for "second" still removes the entry
    // and the count falls from 1 to 0.
    RemoveToolContextListener({Hear, gSecond, nullptr});
    EXPECT_EQ(CountToolContextListeners(), 0);
}

TEST_F(SharedStateTest, ListenersAddedDuringANotificationAreCalledToo) {
    AddToolContextListener({Hear, gFirst, nullptr});
    AddToolContextListener({AddLate, nullptr, nullptr});
    gAdded = false;
    // The list grows from 2 to 3 entries during this walk, and the loop reads the size again, so
    // "late" is reached.
    NotifyToolContextListeners();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"first", "adder", "late"}));
    gHeard.clear();
    // Now "late" is an ordinary third entry and the adder adds no more. Without its guard the list
    // would grow to 4 and "late" would be heard twice.
    NotifyToolContextListeners();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"first", "adder", "late"}));
}

TEST_F(SharedStateTest, AcquireModeStaysInItsRange) {
    // Each pair is the value set and the value read back; 4 and -1 lie just outside the two ends
    // of the range.
    const int32_t cases[][2] = {{0, 0}, {2, 2}, {3, 3}, {4, 3}, {-1, 0}};
    for (const auto& c : cases) {
        SetAcquireMode(c[0]);
        EXPECT_EQ(GetAcquireMode(), c[1]) << c[0];
    }
}

// ---- right-click emulation and the key-down flag ----------------------------------------------------------------

void RouteKey(bool down) {
    cInputEvent* event = NewInputEvent(kInputKey);
    // A release is the same key code with the released bit added, so both directions take the same
    // route through the input path.
    event->code = 65 | (down ? 0 : kKeyReleased);
    RouteInputEvent(event);
    DeleteInputEvent(event);
}

TEST_F(SharedStateTest, RightClickEmulationFollowsTheKey) {
    // Armed while its key is held (the action's own test covers when it arms), it ends with the key's release.
    ASSERT_FALSE(IsKeyDown());
    RouteKey(true);
    EXPECT_TRUE(IsKeyDown());
    // Armed after the press, so the state is 1 while the key is down, and the release below has to
    // bring it back to 0.
    ArmRightClickEmulation();
    EXPECT_EQ(GetInputState().rightClickEmulation, 1);
    RouteKey(false);
    EXPECT_FALSE(IsKeyDown());
    EXPECT_EQ(GetInputState().rightClickEmulation, 0);

    // The key-release step on its own.
    const int32_t steps[][2] = {{2, -1}, {1, 0}, {0, 0}, {-1, -1}};
    // The state is written directly to reach values the key sequence above does not produce.
    // States 0 and -1 are already at rest and must stay as they are.
    for (const auto& step : steps) {
        GetInputState().rightClickEmulation = step[0];
        StepRightClickEmulation();
        EXPECT_EQ(GetInputState().rightClickEmulation, step[1]) << step[0];
    }
}

TEST_F(SharedStateTest, StopAfterEachMoveSwitch) {
    EXPECT_FALSE(GetStopAfterEachMove());
    SetStopAfterEachMove(true);
    EXPECT_TRUE(GetStopAfterEachMove());
    SetStopAfterEachMove(false);
    EXPECT_FALSE(GetStopAfterEachMove());
}

// ---- shape feedback ---------------------------------------------------------------------------------------------

class cFeedbackFramework : public nToolFramework::cToolFrameworkHooks {
public:
    cShape* GetCurrentShape() override { return shape; }
    // Comparing the argument with the current shape shows that the same shape that was queried is
    // the one passed on.
    void CancelShapeFeedback(cShape* s) override { calls.push_back(s == shape ? "cancel" : "cancel other"); }
    void ClearFeedbackRect() override { calls.push_back("clear rect"); }

    cShape* shape = nullptr;
    std::vector<std::string> calls;
};

TEST_F(SharedStateTest, ShapeFeedbackIsCancelledOnlyWithAShape) {
    cFeedbackFramework framework;
    // The hooks refer to an object on this test's stack, so they are replaced at the end, before
    // it goes out of scope.
    nToolFramework::InstallHooks(&framework);
    CancelShapeFeedback();
    EXPECT_TRUE(framework.calls.empty());
    int32_t shape = 0;
    // The address of an integer serves as an opaque shape: it is compared and passed along but
    // never dereferenced, so no real shape is needed.
    framework.shape = reinterpret_cast<cShape*>(&shape);
    CancelShapeFeedback();
    EXPECT_EQ(framework.calls, (std::vector<std::string>{"cancel", "clear rect"}));
    nToolFramework::InstallHooks(nullptr);
}

// ---- the clip's views, its background and the spare copy ---------------------------------------------------------

std::vector<std::string> gMessages;
// What the question hook returns; a test sets it before the call that may ask.
bool gSharedStateAnswer = true;

// The prefix tells a warning from a question in the shared message list, so one comparison checks
// both the kind and the text.
void SharedStateRecordWarning(const cWString& message, const cWString&) {
    gMessages.push_back("warning " + std::string(cNarrowText(message, true).View()));
}

// Both button texts are recorded too, so swapped or missing labels would show up in the
// comparison.
bool RecordQuestion(const cWString& message, const cWString& yes, const cWString& no) {
    gMessages.push_back("question " + std::string(cNarrowText(message, true).View()) + " / " +
                        std::string(cNarrowText(yes, true).View()) + " / " + std::string(cNarrowText(no, true).View()));
    return gSharedStateAnswer;
}

// Replaces the warning and question dialogs with recorders, so no test waits for a user. The hooks
// are global and are taken out again in TearDown.
class SharedStateClipTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(32, 24, u"Clip");
        ResetSharedState();
        gMessages.clear();
        gSharedStateAnswer = true;
        nUI::SetWarningHook(SharedStateRecordWarning);
        nUI::SetYesNoHook(RecordQuestion);
        // Known texts for the ids the spare copy looks up, so the recorded messages can be
        // compared literally without a language table.
        SetLocalizedText(nullptr, 1420, "no spare", 0, cWString(u"no spare"));
        SetLocalizedText(nullptr, 1421, "replace?", 0, cWString(u"replace?"));
        SetLocalizedText(nullptr, 1001, "Yes", 0, cWString(u"Yes"));
        SetLocalizedText(nullptr, 1002, "No", 0, cWString(u"No"));
    }
    void TearDown() override {
        nUI::SetWarningHook(nullptr);
        nUI::SetYesNoHook(nullptr);
        ResetSharedState();
        FreeAllLocalizedTextTables();
        cClipTest::TearDown();
    }

    // The spare image as the clip switch makes it: a second clip is made current, the first one is given a stored
    // spare copy of the colour and made current again.
    void MakeSpareImage(uint32_t color) {
        cMultiProject* other = new cMultiProject(32, 24, cWString(u"Other"), 24.0, 1.0, 0, 0, mDocument.get());
        // The clip has to stop being current first, because the stored copy is picked up by the
        // switch back to it.
        ASSERT_NE(MakeProjectCurrent(other->mId), 0u);
        auto* stored = new cImageList("", 32, 24, 1.0);
        cRGBABlock image = cRGBABlock::ConstructFilled(32, 24, &color);
        ASSERT_NE(stored->InsertImage(&image, 0), 0);
        // The field is a raw owning pointer and this helper runs once per case, so an earlier copy
        // is freed before it is replaced. Deleting null is harmless.
        delete mClip->mStoredSpareImage;
        mClip->mStoredSpareImage = stored;
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        // Closed after the first clip is current again, so the current clip is not the one being
        // closed.
        cMultiProject::Close(other);
        ASSERT_NE(GetSpareImage(), nullptr);
    }

    // Packs a pixel as alpha, red, green, blue from the high byte down, the order of the colour
    // constants here: alpha 0x80 and red 0x80 with no green or blue read as 0x80800000.
    static uint32_t PixelWord(const cRGBABlock& image, int32_t x, int32_t y) {
        const cRGBAPixel p = image.Row(y)[x];
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    }

    void FillCurrentImage(uint32_t color) { GetCurrentImage()->Fill(&color); }
};

// The two views differ in their flag alone, so a difference in the events they receive comes from
// the flag test.
TEST_F(SharedStateClipTest, ViewRefreshReachesTheFlaggedViewsOfEveryClipOnce) {
    cRecordingClipView flagged(cClipView::kKindZoomWindow, cClipView::kEventRebuildOverlay);
    cRecordingClipView other(cClipView::kKindZoomWindow, cClipView::kEventTitleChanged);
    flagged.mClip = mClip;
    other.mClip = mClip;
    AttachView(&flagged, true);
    AttachView(&other, true);

    // Nothing has been requested yet, so this call must not reach even the flagged view.
    ApplyViewRefresh();
    EXPECT_TRUE(flagged.events.empty());

    RequestViewRefresh();
    EXPECT_TRUE(IsViewRefreshRequested());
    ApplyViewRefresh();
    EXPECT_EQ(flagged.events, (std::vector<uint32_t>{cClipView::kEventRebuildOverlay}));
    EXPECT_TRUE(other.events.empty());
    EXPECT_FALSE(IsViewRefreshRequested());
    // The request was used up by the call before, so the event count has to stay at 1.
    ApplyViewRefresh();
    EXPECT_EQ(flagged.events.size(), 1u);

    // The views live on the stack and must be detached before they are destroyed, or the clip
    // would keep pointers to them.
    DetachView(&flagged, 0);
    DetachView(&other, 0);
}

TEST_F(SharedStateClipTest, BackgroundOfTheCurrentClip) {
    // Half-covered red, premultiplied.
    const uint32_t halfRed = 0x80800000;
    struct cCase {
        const char* name;
        uint32_t flags;
        bool opaque;
        uint32_t expected;
    };
    // The source is premultiplied, so red stays 0x80 and the background gets the remaining
    // 127/255: green 0xff becomes 0x7f, giving 0xff807f00. Over black nothing is added, giving
    // 0xff800000.
    const cCase cases[] = {
        {"plain colour, flattened", cMultiProject::kBackgroundPlain, true, 0xff807f00},
        {"no mode, left alone", 0, false, halfRed},
        {"no mode, flattened onto black", 0, true, 0xff800000},
    };
    for (const cCase& c : cases) {
        // The green colour is set for the cases without a mode as well, which shows that the flags
        // decide whether it is used.
        mClip->mBackgroundFlags = c.flags;
        mClip->mBackgroundColor1 = 0xff00ff00;
        // Built anew for each case, because the call writes its result into the image.
        cRGBABlock image = cRGBABlock::ConstructFilled(4, 4, &halfRed);
        EXPECT_EQ(ApplyCurrentClipBackground(image, c.opaque), 1);
        const uint32_t pixel = PixelWord(image, 1, 1);
        // The blend may round the other channels by one.
        EXPECT_EQ(pixel >> 24, c.expected >> 24) << c.name;
        EXPECT_NEAR(int32_t((pixel >> 16) & 0xff), int32_t((c.expected >> 16) & 0xff), 1) << c.name;
        EXPECT_NEAR(int32_t((pixel >> 8) & 0xff), int32_t((c.expected >> 8) & 0xff), 1) << c.name;
    }
}

TEST_F(SharedStateClipTest, CopyToSpareWithoutASpareImage) {
    // A spare image is made at the clip's size and filled without a question.
    ReplaceSpareImage(nullptr);
    FillCurrentImage(0xff102030);
    CopyToSpare();
    // Neither a question nor a warning may appear: there was nothing to overwrite, and the new
    // image could be made.
    EXPECT_TRUE(gMessages.empty());
    ASSERT_NE(GetSpareImage(), nullptr);
    EXPECT_EQ(GetSpareImage()->Width(), 32);
    EXPECT_EQ(GetSpareImage()->Height(), 24);
    EXPECT_EQ(PixelWord(*GetSpareImage(), 5, 5), 0xff102030u);
}

TEST_F(SharedStateClipTest, AnExistingSpareImageIsReplacedOnlyWhenTheUserAgrees) {
    struct cCase {
        const char* name;
        bool copyToSpare; // else SpareCopy
        bool ask;         // SpareCopy's flag
        bool answer;
        bool asked;
        uint32_t expected;
    };
    // 0xff405060 is the current image and means that the copy took place; 0xff0000ff is the
    // earlier spare image and means that it was kept. For the action rows the ask column has no
    // effect, since the action always asks.
    const cCase cases[] = {
        {"action, yes", true, false, true, true, 0xff405060},
        {"action, no", true, false, false, true, 0xff0000ff},
        {"script, no question", false, false, false, false, 0xff405060},
        {"script, asking, no", false, true, false, true, 0xff0000ff},
    };
    for (const cCase& c : cases) {
        // Set up again for each case, because a case that copies overwrites the spare image and
        // drops the stored copy.
        MakeSpareImage(0xff0000ff);
        FillCurrentImage(0xff405060);
        gMessages.clear();
        // In the third row the answer is no and the copy still happens, which proves that the
        // question was never consulted.
        gSharedStateAnswer = c.answer;
        if (c.copyToSpare) {
            CopyToSpare();
        } else {
            SpareCopy(c.ask);
        }
        const std::vector<std::string> question{"question replace? / Yes / No"};
        EXPECT_EQ(gMessages, c.asked ? question : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(PixelWord(*GetSpareImage(), 3, 3), c.expected) << c.name;
        // A copy drops the clip's own stored spare copy.
        if (c.expected == 0xff405060u) {
            // Checked just for the cases that copy, since a declined question returns before the
            // stored copy is discarded.
            EXPECT_EQ(mClip->mStoredSpareImage, nullptr) << c.name;
        }
    }
}

} // namespace
