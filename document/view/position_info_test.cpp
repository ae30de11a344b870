/*
 * Checks the information bar texts character by character on a small five-layer clip. The fixture
 * installs two global hooks, one supplying fixed labels and one recording shown texts in gShown,
 * and resets them with the frame display mode after each test. Tests call a text builder directly,
 * or call a Show function and then read gShown. Where a text depends on the opened document, its
 * project and clip parts are built with the tested functions and used as a prefix, so the
 * comparison concentrates on what follows.
 */
#include "document/view/position_info.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"

namespace {

// The texts are static because the function returns a reference. An unlisted identifier gives an
// empty text, so a wrong identifier in the tested code shows up as a missing label.
const cWString& Text(uint32_t identifier) {
    static const std::map<uint32_t, cWString> texts = {
        {11025093, cWString(u"Project")}, {25093, cWString(u"Clip")},           {25092, cWString(u"Layer ")},
        {25094, cWString(u"Keys")},       {22187, cWString(u"Current frame:")}, {25091, cWString(u"No file")},
        {25090, cWString(u"Unnamed")},
    };
    static const cWString none;
    const auto found = texts.find(identifier);
    return found != texts.end() ? found->second : none;
}

// SetUp empties it for each test; a test that shows texts in a loop clears it before each round.
std::vector<std::u16string> gShown;
void RecordInfoBar(const cWString& text, const cWString&, bool) {
    gShown.push_back(Str(text));
}

// Spelled out here rather than shared with the tested code, so a changed separator makes the tests
// fail.
const std::u16string kTwelve = u"            ";

// A clip of five layers (the second from the top named Ink) in a document that starts at frame 0.
class PositionInfo : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 64, u"clip"));
        for (int32_t i = 0; i < 4; ++i) {
            cMultiProject::InsertLayerAfter(mClip, nullptr, new cLayer(mClip, 64, 64, cLayer::kTypeSequence));
        }
        ASSERT_EQ(mClip->mLayerCount, 5);
        // Index 1 is the second layer, which the texts below show as (2/5).
        mInk = cMultiProject::GetLayerAt(mClip, 1);
        mInk->mName = cWString(u"Ink");
        nBase::nUserInteraction::SetLocalizedTextHook(&Text);
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = RecordInfoBar;
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        gShown.clear();
        // Plain frame numbers; the one test that needs time codes switches them on itself.
        SetFrameDisplayMode(0);
    }
    void TearDown() override {
        SetFrameDisplayMode(0);
        SetShortenTextHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetMainWindowHooks(nBase::nUserInteraction::cMainWindowHooks{});
        cClipTest::TearDown();
    }

    cLayer* mInk = nullptr;
};

TEST_F(PositionInfo, RangeTextsOfLayersAndKeys) {
    EXPECT_EQ(Str(LayerInfoText(mInk, 1, 24)), u"Layer (2/5): Ink [ 1 , 24  (24) ]");
    // The last frame never shows below the first; the count is taken as given.
    EXPECT_EQ(Str(LayerInfoText(mInk, 5, 3)), u"Layer (2/5): Ink [ 5 , 5  (-1) ]");
    EXPECT_EQ(Str(LayerInfoText(cMultiProject::GetLayerAt(mClip, 4), 0, 0)), u"Layer (5/5): Unnamed [ 0 , 0  (1) ]");
    EXPECT_EQ(Str(KeysInfoText(3, 1, 5, cWString(u"Position"))), u"Keys : Position [ 3 , 3  (5) ]");

    // In time-code display the frames are time codes at the document's rate; the count stays a number.
    SetFrameDisplayMode(1);
    // The expected codes come from FormatTimeCode. The check that the last one differs from 48
    // matters, because otherwise the final comparison could pass without time codes being shown at
    // all.
    const std::u16string first = Str(FormatTimeCode(1, 24.0));
    const std::u16string last = Str(FormatTimeCode(48, 24.0));
    EXPECT_NE(last, u"48");
    EXPECT_EQ(Str(LayerInfoText(mInk, 1, 48)), u"Layer (2/5): Ink [ " + first + u" , " + last + u"  (48) ]");
}

TEST_F(PositionInfo, ProjectAndClipTextsEndWithTheSeparator) {
    // A nonzero start frame makes a forgotten shift visible: the clip's frames 2 to 5 must show as
    // 12 to 15 further down.
    mDocument->mStartFrame = 10;
    const int32_t total = mDocument->GetTotalDuration();
    const std::u16string project = Str(ProjectInfoText());
    EXPECT_EQ(project, u"Project: " + Str(mDocument->GetTitle()) + u" [ 10 , " +
                           Str(cWString::Format(u"%d  (%d)", 10 + total - 1, total)) + u" ]" + kTwelve);

    struct cCase {
        const char16_t* name;
        const char16_t* shown;
    };
    const cCase cases[] = {{u"clip", u"clip"},
                           {u"/shows/ep1/scene 4.crv", u"scene 4.crv"},
                           {u"C:\\old\\walk.crv", u"walk.crv"},
                           {u"", u"No file"}};
    for (const cCase& c : cases) {
        mClip->mName = cWString(c.name);
        const std::u16string text = Str(ClipInfoText());
        // The range depends on the opened clip, so the comparison covers the text before it and
        // then the closing blanks.
        EXPECT_EQ(text.substr(0, text.find(u" [")), u"Clip: " + std::u16string(c.shown));
        EXPECT_EQ(text.substr(text.size() - 12), kTwelve);
    }

    mClip->mName = cWString(u"clip");
    ClipRangeInfo(mClip, 2, 5);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], u"Clip: clip [ 12 , 15  (4) ]" + kTwelve);
}

TEST_F(PositionInfo, ShownLayerTextCarriesTheCurrentFrame) {
    mDocument->mStartFrame = 100;
    mClip->mCurrentLayer = mInk;
    mClip->mCurrentFrame = 3;
    mInk->mFirstFrame = 2;
    mInk->mLastFrame = 9;
    // Null selects mCurrentLayer. Its frames 2 to 9 gain the start frame 100 and show as 102 to
    // 109, eight frames in all, and current frame 3 shows as 103.
    ShowLayerInfo(nullptr);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], Str(ProjectInfoText()) + Str(ClipInfoText()) + u"Layer (2/5): Ink [ 102 , 109  (8) ]" +
                             kTwelve + u"Current frame: 103");
}

TEST_F(PositionInfo, TimeTextsShowTheFractionOfAFrame) {
    struct cCase {
        double time;
        const char16_t* tail;
    };
    // Each tail is the time rounded down plus what remains above it, so -0.5 reads as half a frame
    // past -1.
    const cCase cases[] = {{12.5, u"12 (0.50)"},
                           {12.0, u"12"},
                           {-0.5, u"-1 (0.50)"},
                           {3.25, u"3 (0.25)"},
                           // Far outside the frame numbers the frame stops at their end.
                           {1e12, u"2147483647"}};
    // Built once before the loop, since neither part depends on the time.
    const std::u16string head = Str(ProjectInfoText()) + Str(ClipInfoText());
    for (const cCase& c : cases) {
        gShown.clear();
        ShowTimeInfo(c.time);
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0], head + c.tail) << c.time;
    }
}

// A key-framing panel of three tracks; the third answers its flag query.
class cFakeKeyTracks : public cKeyTrackInfo {
public:
    cWString GetName() const override { return cWString(u"Move"); }
    int32_t CountTracks() const override { return 3; }
    double GetFirstKeyTime(int32_t track) const override { return kFirst[track]; }
    double GetLastKeyTime(int32_t track) const override { return kLast[track]; }
    // Gives each track its own count, so 21 shows that track 2 was asked and 1 that track 0 was.
    int32_t CountKeys(int32_t track) const override { return track * 10 + 1; }
    int32_t GetTrackFlag(int32_t track) const override { return track == 3 ? 1 : 0; }

    // Index 0 is a filler that lets track numbers serve as indexes. Track 3 has by far the widest
    // range, -50 to 500, so it would show in the result if the walk went past its flag.
    static constexpr double kFirst[4] = {0, 4.7, 2.2, -50};
    static constexpr double kLast[4] = {0, 8.9, 6.0, 500};
};

TEST_F(PositionInfo, KeyRangesOfOneTrackOrOfTheTracksBeforeAFlaggedOne) {
    const cFakeKeyTracks panel;
    const std::u16string head = Str(ProjectInfoText()) + Str(ClipInfoText());
    ShowKeysInfo(panel, 2);
    ShowKeysInfo(panel, 0);
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[0], head + u"Keys : Move [ 2 , 6  (21) ]");
    // Tracks 1 and 2 give min(4.7, 2.2) = 2.2 and max(8.9, 6.0) = 8.9, which are truncated to 2
    // and 8.
    EXPECT_EQ(gShown[1], head + u"Keys : Move [ 2 , 8  (1) ]");
}

cWString Shorten(const cWString& text, int32_t width) {
    // Puts the width in front instead of cutting the text, so a test can tell that the hook ran
    // and which width it got.
    return cWString::Format(u"%d:", width) + text;
}

TEST_F(PositionInfo, NamesFallBackToTheDefaultAndShortenOnlyWithAWidth) {
    EXPECT_EQ(Str(NameOrDefault(cWString(u"Ink"), 0)), u"Ink");
    EXPECT_EQ(Str(NameOrDefault(cWString(), 0)), u"Unnamed");
    EXPECT_EQ(Str(NameOrDefault(cWString(u"Ink"), 40)), u"Ink") << "no shortening without the toolkit";
    SetShortenTextHook(Shorten);
    // The empty name has already become the default when the hook receives it.
    EXPECT_EQ(Str(NameOrDefault(cWString(), 40)), u"40:Unnamed");
    EXPECT_EQ(Str(NameOrDefault(cWString(u"Ink"), 0)), u"Ink");
}

} // namespace
