/*
 * Runs the video-out feed against recorders that write each call down as a line of text, so a test
 * can compare a whole sequence, order included, with the expected lines. A test builds its
 * recorders, registers their records, opens them and then works the feed's switches or sends
 * regions. The feed keeps its switches and its list between calls and holds pointers to the
 * records, so it is shut down before a test's recorders go.
 */
#include "script/video_out_feed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace {

// A listener that writes down every operation it is given.
struct cRecordingListener {
    // Has to stay the first member: the callbacks get a pointer to the record alone, and Of casts
    // it back to the whole recorder, which works only at offset 0.
    cVideoListener record;
    // Holds the characters that record.name points to, so a recorder must stay where it was built;
    // the record of a copy would still point into the first one's string.
    std::string name;
    std::vector<std::string> calls;

    static cRecordingListener& Of(cVideoListener* listener) {
        return *reinterpret_cast<cRecordingListener*>(listener);
    }
    static int64_t Open(cVideoListener* l, int32_t a, int32_t b) {
        Of(l).calls.push_back("open " + std::to_string(a) + " " + std::to_string(b));
        return 1;
    }
    static int64_t Close(cVideoListener* l) {
        Of(l).calls.push_back("close");
        return 1;
    }
    static int64_t Region(cVideoListener* l, const cVideoOutImage* image, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                          int32_t w, int32_t h) {
        Of(l).calls.push_back("region " + std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(dx) +
                              " " + std::to_string(dy) + " " + std::to_string(w) + " " + std::to_string(h) + " of " +
                              std::to_string(image->width) + "x" + std::to_string(image->height));
        return 1;
    }
    static int64_t Clear(cVideoListener* l, int64_t, cVideoListener*) {
        Of(l).calls.push_back("clear");
        return 1;
    }
    static int64_t Key(cVideoListener* l, const char* text, const char* key) {
        Of(l).calls.push_back(std::string("key [") + text + "] [" + key + "]");
        return 1;
    }
    static int64_t Scaled(cVideoListener* l, const cVideoOutImage*, double sx, double sy, int32_t dx, int32_t dy,
                          int32_t w, int32_t h, double rx, double ry) {
        char text[200];
        // Fixed decimals make the doubles comparable as text: 576 / 486 is written as 1.185185.
        std::snprintf(text, sizeof text, "scaled %.3f %.3f %d %d %d %d %.6f %.6f", sx, sy, dx, dy, w, h, rx, ry);
        Of(l).calls.push_back(text);
        return 1;
    }

    cRecordingListener(const char* listenerName, int32_t width, int32_t height, bool scaled) : name(listenerName) {
        static_assert(offsetof(cRecordingListener, record) == 0);
        // Callbacks that are not assigned below stay null, SendScaledRegion of an unscaled
        // recorder among them.
        std::memset(&record, 0, sizeof record);
        record.name = name.c_str();
        record.width = width;
        record.height = height;
        record.openValue1 = 7;
        record.openValue2 = 9;
        record.pixelAspect = 1.0;
        record.Open = &Open;
        record.Close = &Close;
        record.SendRegion = &Region;
        record.Clear = &Clear;
        record.SendKeyState = &Key;
        if (scaled)
            record.SendScaledRegion = &Scaled;
    }
};

// Declared after a test's listeners: the feed lets go of them before they go.
struct cFeedEnd {
    ~cFeedEnd() { ShutDownVideoFeed(); }
};

class VideoOutFeed : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        // The expected texts rest on this clip size: they end in "of 720x576", and a 700 x 500
        // output has to lose 20 columns and 76 rows of it.
        auto* document = new cStoryboard(720, 576, 25.0, 1.0, 0, 0, false);
        document->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        ASSERT_NE(GetCurrentProject()->GetDisplayBuffer(), nullptr);
    }
    void TearDown() override {
        // Comes before the base class's teardown, so that no listener is left in the feed when the
        // project goes.
        ShutDownVideoFeed();
        cProjectTest::TearDown();
    }
};

TEST_F(VideoOutFeed, ListenersRegisterAndArePassedBetweenTheFeedAndAPlugin) {
    cRecordingListener first("Monitor", 720, 576, false), second("Deck", 720, 576, false);
    // Value-initialised, so its name is null, which is what makes the registration below answer 0.
    cVideoListener unnamed{};
    cFeedEnd end;
    EXPECT_EQ(RegisterVideoListener(nullptr), 0);
    EXPECT_EQ(RegisterVideoListener(&unnamed), 0);
    EXPECT_EQ(RegisterVideoListener(&first.record), 1);
    EXPECT_EQ(RegisterVideoListener(&second.record), 1);
    EXPECT_STREQ(GetVideoListenerName(1), "Deck");
    EXPECT_EQ(GetVideoListenerName(2), nullptr);
    EXPECT_EQ(GetVideoListenerName(-1), nullptr);
    EXPECT_EQ(FindVideoListener("monitor"), &first.record);

    // With the feed off only Open and Close reach a listener.
    SetVideoListenerOpen(nullptr, true);
    // Neither call leaves a line while the feed is off: first.calls below holds the opening and
    // nothing else.
    SendVideoRegion(0, 0, 10, 10, 0);
    ClearVideoListeners();
    EXPECT_EQ(first.calls, std::vector<std::string>{"open 7 9"});
    EXPECT_TRUE(IsVideoListenerOpen("DECK"));

    // Acquired: closed and no longer fed; a second acquire is refused; released, it opens again and gets the clip.
    EXPECT_EQ(AcquireVideoListener("Deck"), &second.record);
    EXPECT_EQ(AcquireVideoListener("Deck"), nullptr);
    EXPECT_EQ(AcquireVideoListener("Nobody"), nullptr);
    // Switching on feeds the open listeners, but second is suspended, so its list still ends with
    // the close from the acquire.
    SetVideoFeed(true);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"open 7 9", "close"}));
    second.calls.clear();
    EXPECT_EQ(ReleaseVideoListener(&second.record), 1);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"open 7 9", "region 0 0 0 0 720 576 of 720x576"}));
    EXPECT_EQ(ReleaseVideoListener(&unnamed), 0);
}

TEST_F(VideoOutFeed, SwitchingOnSendsTheKeyStateAndTheWholeClip) {
    cRecordingListener listener("Monitor", 720, 576, false);
    cFeedEnd end;
    RegisterVideoListener(&listener.record);
    SetVideoListenerOpen("Monitor", true);
    listener.calls.clear();
    SetVideoFeed(true);
    // The key text goes ahead of the picture, and the whole clip goes out on both sides of the
    // clear. With the keyer off the state reads KeyOff and the second text is empty.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"key [Enable KeyOff ] []", "region 0 0 0 0 720 576 of 720x576",
                                                        "clear", "region 0 0 0 0 720 576 of 720x576"}));
    listener.calls.clear();
    // Switching on a feed that is on already sends nothing.
    SetVideoFeed(true);
    EXPECT_TRUE(listener.calls.empty());
    SetVideoKeyer(true);
    ASSERT_FALSE(listener.calls.empty());
    EXPECT_EQ(listener.calls[0], "key [Enable KeyOn 0 0 0 ] [KeyOn 0 0 0 ]");
    listener.calls.clear();
    // The clear comes before the key text. The keyer flag is still on, so the text says Disable
    // and yet KeyOn.
    SetVideoFeed(false);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"clear", "key [Disable KeyOn 0 0 0 ] [KeyOn 0 0 0 ]"}));
}

TEST_F(VideoOutFeed, RegionsAreSentCentredFromAnEvenColumnOrScaledToTheOutput) {
    cRecordingListener smaller("Small", 700, 500, false), scaled("Scaled", 720, 486, true);
    cFeedEnd end;
    RegisterVideoListener(&smaller.record);
    RegisterVideoListener(&scaled.record);
    SetVideoListenerOpen(nullptr, true);
    SetVideoFeed(true);
    struct cCase {
        const char* name;
        int32_t x, y, width, height;
        const char* centred; // the call the smaller output gets; null: none
    } cases[] = {
        // An odd column starts at the even one before it, one column wider.
        {"odd start", 101, 40, 3, 2, "region 100 40 90 2 4 2 of 720x576"},
        {"even start, odd width", 100, 40, 3, 2, "region 100 40 90 2 4 2 of 720x576"},
        // Centred: 10 columns and 38 rows of the clip fall off each side of the 700 x 500 output.
        {"left edge", 0, 0, 20, 50, "region 10 38 0 0 10 12 of 720x576"},
        {"kept to the clip", 710, 570, 50, 50, nullptr},
        {"outside", 800, 10, 5, 5, nullptr},
    };
    // An output position is the clip position less (720 - 700) / 2 = 10 columns and (576 - 500) /
    // 2 = 38 rows, so column 100, row 40 lands at 90, 2. The region at 710, 570 is cut to 10 x 6
    // pixels by the clip's edge, but the output ends at clip column 710 and row 538, so nothing is
    // sent.
    for (const cCase& test : cases) {
        smaller.calls.clear();
        SendVideoRegion(test.x, test.y, test.width, test.height, 0);
        if (test.centred == nullptr)
            EXPECT_TRUE(smaller.calls.empty()) << test.name << ": " << (smaller.calls.empty() ? "" : smaller.calls[0]);
        else
            EXPECT_EQ(smaller.calls, std::vector<std::string>{test.centred}) << test.name;
    }
    // 720 x 576 into 720 x 486: scaled by 576 / 486 and centred across (the output shows 607 of its 720 columns).
    scaled.calls.clear();
    // The switch clears and sends the clip by itself. The height sets the scale: 720 / 1.185185 is
    // 607.5, cut to 607 columns, and (720 - 607) / 2 puts them at column 56.
    SetVideoScaled(true);
    ASSERT_EQ(scaled.calls.size(), 2u);
    EXPECT_EQ(scaled.calls[0], "clear");
    EXPECT_EQ(scaled.calls[1], "scaled 0.000 0.000 56 0 607 486 1.185185 1.185185");
}

} // namespace
