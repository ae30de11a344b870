#include "storyboard/storyboard_sound_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/event_routing.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/scroller.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_data.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "storyboard/storyboard_sound.h"
#include "timeline/internal/xsheet_test_support.h"
#include "timeline/timeline_audio.h"

namespace {

constexpr uint32_t kWaveColour = 0xFF3050A0;   // scheme colour 34
constexpr uint32_t kRowColour = 0xFFD0D0D0;    // scheme colour 45
constexpr int32_t kArea = 3;

// The headless screen the panel's window lives on, brought up beside the document fixture.
class cSoundPanelScreen : public cRequesterScreenTest {
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    nPlatform::cHeadlessDisplay* Display() const { return mDisplay; }
    uint32_t At(int32_t x, int32_t y) const { return Screen(x, y); }
};

// What the panel asks of its host view.
class cRecordingHost : public cStoryboardSoundPanelHost {
public:
    void BeginSoundPanelPan(const cAIPointerEvent& event) override { pans.push_back({0, event.x}); }
    void SoundPanelPan(const cAIPointerEvent& event) override { pans.push_back({1, event.x}); }
    void EndSoundPanelPan(const cAIPointerEvent& event) override { pans.push_back({2, event.x}); }
    void SoundPanelDestroyed(cPanelStoryboardSound* panel) override { destroyed.push_back(panel); }
    std::vector<std::pair<int32_t, double>> pans;
    std::vector<cPanelStoryboardSound*> destroyed;
};

// The answer the next text prompt gets from the idle steps of its modal loop, through its field and OK button.
const char16_t* gPromptAnswer = nullptr;

void AnswerPrompt(void*) {
    cAIRequester* prompt = FindModalRequester();
    if (prompt == nullptr || gPromptAnswer == nullptr)
        return;
    constexpr int32_t kField = 100;
    constexpr int32_t kOk = 102;
    cAIRequester::SetStringGadgetText(prompt, kField, cWString(gPromptAnswer));
    gPromptAnswer = nullptr;
    cAIPointerEvent ok;
    ok.gadget = kOk;
    prompt->SendEvent(201, &ok);
}

std::vector<cWString> gWarnings;

// A document whose storyboard mixer the panel shows, with the panel's window attached to a host window's area.
class StoryboardSoundPanel : public cXSheetTest {
protected:
    void SetUp() override {
        mScreen.Up();
        cXSheetTest::SetUp();
        SetUiScale(1);
        GetColorScheme().SetColor(34, kWaveColour);
        GetColorScheme().SetColor(45, kRowColour);
        mDocument = GetCurrentStoryboard();
        ASSERT_NE(mDocument, nullptr);
        ASSERT_EQ(Mixer()->CountTracks(), 1); // the clips' own sound
        mHostWindow = CreateRequesterXY(20, 20, 720, 260, 0, cWString(u"Timeline"), Accepting);
        ASSERT_NE(mHostWindow, nullptr);
        const cIntRect inner = mHostWindow->GetInnerRect();
        ASSERT_EQ(mHostWindow->AddArea(kArea, inner), 0);
        gWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gWarnings.push_back(message); });
        mScreen.Display()->UseManualClock(5000000);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{AnswerPrompt, nullptr, nullptr});
        delete mPanel;
        mPanel = nullptr;
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cXSheetTest::TearDown();
        mScreen.Down();
    }
    static int64_t Accepting(cAIRequester*, uint32_t, void*) { return 1; }

    nSound::cTrackMixer* Mixer() const { return mDocument->GetMixer(); }

    // A storyboard track of silence-free test data: `seconds` of a square wave at 8000 frames a second.
    nSound::cTrackSimple* AddTrack(double offset, double seconds, bool disclosed = true, int32_t colour = 0) {
        const int32_t rate = 8000;
        const int32_t frames = int32_t(seconds * rate);
        std::vector<int16_t> samples;
        for (int32_t f = 0; f < frames; ++f)
            samples.push_back(int16_t(f % 40 < 20 ? 20000 : -20000));
        auto* track = new nSound::cTrackSimple(new nSound::cDataCache(
            cFilePath(u"/sounds/square.wav"), samples.data(), nSound::kChannelLayoutMono, 1, 16, rate, frames));
        track->SetEnvelope(new nSound::cEnvelopeSimple(0, 0, seconds, seconds));
        track->SetStartTime(offset);
        track->SetDisclosed(disclosed);
        track->SetColorIndex(colour);
        Mixer()->AddTrack(track);
        return track;
    }

    // The panel over the host's area, 10 pixels a frame from the storyboard's start.
    void MakePanel(double pixelsPerFrame = 10.0) {
        delete mPanel;
        const cIntRect inner = mHostWindow->GetInnerRect();
        mPanel = new cPanelStoryboardSound(&mHost, mDocument, cIntRect{false, 0, 0, inner.width, inner.height});
        ASSERT_NE(mPanel->GetWindow(), nullptr);
        cAIRequester::AttachChildRequester(mHostWindow, kArea, mPanel->GetWindow());
        mPanel->GetWindow()->Open();
        mPanel->SetTimeScale(0.0, pixelsPerFrame);
        mHostWindow->Redraw();
    }
    cAIRequester* Window() const { return mPanel->GetWindow(); }
    cTrackDisplay* Row(int32_t index) const { return mPanel->GetTrackDisplay(index); }
    int32_t Gadget(int32_t row, int32_t part) const { return Row(row)->GetBaseId() + part; }
    double Seconds() const { return mDocument->GetFrameRate() > 0 ? mDocument->GetFrameRate() : 24.0; }
    // The wave image's x of a storyboard time.
    int32_t X(double seconds) const { return int32_t(std::trunc(Row(0)->TimeToX(seconds))); }

    void Apply() {
        while (mScreen.Display()->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
    }
    void Modifiers(int32_t bits) {
        GetInputState().shiftDown = (bits & 1) != 0 ? 1 : 0;
        GetInputState().ctrlDown = (bits & 2) != 0 ? 1 : 0;
        GetInputState().altDown = (bits & 4) != 0 ? 1 : 0;
    }
    void ScreenPoint(int32_t gadget, int32_t x, int32_t y, int32_t& sx, int32_t& sy) const {
        ASSERT_EQ(Window()->GadgetToScreen(gadget, x, y, &sx, &sy), 1);
    }
    // A click of the left button on a gadget, through the toolkit's input dispatch: the press, then the release.
    void Click(int32_t gadget, int32_t modifiers = 0) {
        int32_t sx = 0;
        int32_t sy = 0;
        ScreenPoint(gadget, 3, 3, sx, sy);
        mScreen.Display()->PushButton(nPlatform::kButtonLeft, true, sx, sy, uint32_t(modifiers));
        Apply();
        mScreen.Display()->PushButton(nPlatform::kButtonLeft, false, sx, sy, uint32_t(modifiers));
        Modifiers(modifiers);
        cAIButton* button = cAIRequester::FindGadget(Window(), gadget);
        ASSERT_NE(button, nullptr) << gadget;
        cAIRequester::DispatchInput(Window(), button, kAIInputLeftPress);
        Apply();
        Modifiers(0);
    }
    // A left press on a row's wave area at an image point, dragged through the points and released at the last.
    // `typed` runs right before the press, to queue what a dialog the press opens will read.
    void Drag(int32_t row, int32_t x, int32_t y, const std::vector<std::pair<int32_t, int32_t>>& moves,
              int32_t modifiers = 0, const std::function<void()>& typed = {}) {
        const int32_t wave = Gadget(row, cTrackDisplay::kWave);
        int32_t sx = 0;
        int32_t sy = 0;
        ScreenPoint(wave, x, y, sx, sy);
        mScreen.Display()->PushButton(nPlatform::kButtonLeft, true, sx, sy, uint32_t(modifiers));
        Apply();
        for (const auto& [mx, my] : moves) {
            ScreenPoint(wave, mx, my, sx, sy);
            mScreen.Display()->PushMotion(sx, sy, uint32_t(modifiers));
        }
        mScreen.Display()->PushButton(nPlatform::kButtonLeft, false, sx, sy, uint32_t(modifiers));
        if (typed) {
            // A quick click: the button is up again before the dialog the press opens reads the keys.
            Apply();
            typed();
        }
        Modifiers(modifiers);
        cAIRequester::DispatchInput(Window(), cAIRequester::FindGadget(Window(), wave), kAIInputLeftPress);
        Apply();
        Modifiers(0);
    }
    static const nSound::cEnvelopeSimple& Envelope(const nSound::cTrack* track) {
        return *dynamic_cast<const nSound::cEnvelopeSimple*>(track->GetEnvelope());
    }
    std::vector<const nSound::cTrack*> Tracks() const {
        std::vector<const nSound::cTrack*> tracks;
        for (int32_t i = 1; i < Mixer()->CountTracks(); ++i)
            tracks.push_back(Mixer()->GetTrack(i));
        return tracks;
    }
    std::vector<const nSound::cTrack*> RowTracks() const {
        std::vector<const nSound::cTrack*> tracks;
        for (int32_t i = 0; i < mPanel->CountTrackDisplays(); ++i)
            tracks.push_back(Row(i)->GetTrack());
        return tracks;
    }

    cSoundPanelScreen mScreen;
    cStoryboard* mDocument = nullptr;
    cAIRequester* mHostWindow = nullptr;
    cRecordingHost mHost;
    cPanelStoryboardSound* mPanel = nullptr;
};

TEST_F(StoryboardSoundPanel, RowsShowTheTracksAfterTheFirstWithTheAddButtonBelow) {
    MakePanel();
    EXPECT_EQ(mPanel->CountTrackDisplays(), 0) << "the clips' own sound has no row";
    EXPECT_TRUE(Window()->HasGadget(cPanelStoryboardSound::kAddButton));
    EXPECT_TRUE(Window()->HasGadget(cPanelStoryboardSound::kScroller));

    nSound::cTrackSimple* a = AddTrack(0.0, 1.0);
    nSound::cTrackSimple* b = AddTrack(1.0, 1.0, false);
    nSound::cTrackSimple* c = AddTrack(2.0, 1.0);
    MakePanel();
    ASSERT_EQ(mPanel->CountTrackDisplays(), 3);
    EXPECT_EQ(RowTracks(), (std::vector<const nSound::cTrack*>{a, b, c}));
    // Row r owns the gadgets 10000 + 10 r to + 9; a collapsed row has no header.
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(Row(r)->GetBaseId(), 10000 + 10 * r);
        EXPECT_EQ(mPanel->FindTrackDisplay(10000 + 10 * r + 9), Row(r));
        EXPECT_EQ(Window()->HasGadget(Gadget(r, cTrackDisplay::kMute)), r != 1) << r;
        EXPECT_NE(Row(r)->GetImage(), nullptr);
    }
    EXPECT_EQ(mPanel->FindTrackDisplay(10030), nullptr);
    EXPECT_EQ(mPanel->FindTrackDisplay(9999), nullptr);
    // Planes: envelope for an expanded row, discloser for a collapsed one, then annotations, wave, background.
    EXPECT_EQ(Row(0)->CountPlanes(), 4);
    EXPECT_EQ(Row(1)->CountPlanes(), 4);
    // 51 + 25 + 51 units of rows and 22 of the add button below them, from the window's inner top.
    const cIntRect inner = Window()->GetInnerRect();
    EXPECT_EQ(mPanel->GetContentHeight(), inner.y + 51 + 25 + 51 + 22);
    int32_t x = 0;
    int32_t y = 0;
    Window()->GetGadgetPositionUnits(cPanelStoryboardSound::kAddButton, &x, &y);
    EXPECT_EQ(y, inner.y + 51 + 25 + 51 + 3);
    // The wave area of an expanded row lies below its header; a collapsed row is all wave area.
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSizeUnits(Window(), Gadget(0, cTrackDisplay::kWave), &width, &height);
    EXPECT_EQ(height, 51 - 2 - 2 - 17);
    cAIRequester::GetGadgetSizeUnits(Window(), Gadget(1, cTrackDisplay::kWave), &width, &height);
    EXPECT_EQ(height, 25 - 2);
}

// The header's buttons change mute, lock, volume and the collapsed state; Ctrl reaches the rows of the same colour,
// Ctrl+Shift every row, and the state taken is the opposite of the clicked row's, not a flip of each.
TEST_F(StoryboardSoundPanel, HeaderButtonsMuteLockAndSetTheVolumeOfOneRowOrItsGroup) {
    nSound::cTrackSimple* a = AddTrack(0.0, 1.0, true, 2);
    nSound::cTrackSimple* b = AddTrack(0.5, 1.0, true, 2);
    nSound::cTrackSimple* c = AddTrack(1.0, 1.0, true, 3);
    b->SetMute(true);
    MakePanel();

    Click(Gadget(0, cTrackDisplay::kMute));
    EXPECT_TRUE(a->IsMuted());
    EXPECT_TRUE(b->IsMuted());
    EXPECT_FALSE(c->IsMuted());
    Click(Gadget(0, cTrackDisplay::kMute), 2); // Ctrl: a is muted, so its colour unmutes
    EXPECT_FALSE(a->IsMuted());
    EXPECT_FALSE(b->IsMuted());
    EXPECT_FALSE(c->IsMuted());
    Click(Gadget(2, cTrackDisplay::kMute), 3); // Ctrl+Shift: every row
    EXPECT_TRUE(a->IsMuted() && b->IsMuted() && c->IsMuted());

    // A locked row refuses mute and volume with the warning beep, and Ctrl skips it.
    Click(Gadget(1, cTrackDisplay::kLock));
    EXPECT_TRUE(b->IsLocked());
    const int32_t beeps = mBeeping.beeps;
    Click(Gadget(1, cTrackDisplay::kMute));
    EXPECT_EQ(mBeeping.beeps, beeps + 1);
    EXPECT_TRUE(b->IsMuted());
    Click(Gadget(0, cTrackDisplay::kMute), 2);
    EXPECT_FALSE(a->IsMuted());
    EXPECT_TRUE(b->IsMuted()) << "locked rows keep their mute";

    auto slide = [&](int32_t row, int32_t value, int32_t modifiers) {
        cAIScrollEvent event;
        event.gadget = Gadget(row, cTrackDisplay::kVolume);
        event.valueX = value;
        event.modifiers = modifiers;
        Window()->SendEvent(214, &event);
    };
    slide(1, 30, 0);
    EXPECT_EQ(mBeeping.beeps, beeps + 2);
    EXPECT_DOUBLE_EQ(b->GetVolume(), 1.0);
    slide(0, 40, 0);
    EXPECT_DOUBLE_EQ(a->GetVolume(), 0.4);
    EXPECT_DOUBLE_EQ(c->GetVolume(), 1.0);
    slide(2, 70, 3);
    EXPECT_DOUBLE_EQ(a->GetVolume(), 0.7);
    EXPECT_DOUBLE_EQ(c->GetVolume(), 0.7);
    // The slider shows the volume after the rebuild.
    int32_t total = 0;
    int32_t visible = 0;
    int32_t value = 0;
    Window()->GetScrollerValues(Gadget(0, cTrackDisplay::kVolume), &total, &visible, &value);
    EXPECT_EQ(value, 70);

    // Ctrl on a lock button locks the group with the opposite of the clicked row's lock.
    Click(Gadget(0, cTrackDisplay::kLock), 2);
    EXPECT_TRUE(a->IsLocked());
    EXPECT_TRUE(b->IsLocked());
    EXPECT_FALSE(c->IsLocked());

    // Collapsing gives a row of 25 units whose discloser expands it again.
    const int32_t height = mPanel->GetContentHeight();
    Click(Gadget(2, cTrackDisplay::kCollapse));
    EXPECT_FALSE(c->IsDisclosed());
    EXPECT_EQ(mPanel->GetContentHeight(), height - 26);
    EXPECT_FALSE(Window()->HasGadget(Gadget(2, cTrackDisplay::kMute)));
    Drag(2, 4, 5, {});
    EXPECT_TRUE(c->IsDisclosed());
    EXPECT_EQ(mPanel->GetContentHeight(), height);
}

// A row's mute, lock and volume are no undo step, but the project file stores them: each change marks the project
// changed without moving the undo history; a change the panel refuses (a locked row's mute) leaves it saved.
TEST_F(StoryboardSoundPanel, MixingChangesMarkTheProjectWithoutAnUndoStep) {
    nSound::cTrackSimple* a = AddTrack(0.0, 1.0, true, 2);
    nSound::cTrackSimple* b = AddTrack(0.5, 1.0, true, 2);
    MakePanel();
    auto slide = [&](int32_t row, int32_t value, int32_t modifiers) {
        cAIScrollEvent event;
        event.gadget = Gadget(row, cTrackDisplay::kVolume);
        event.valueX = value;
        event.modifiers = modifiers;
        Window()->SendEvent(214, &event);
    };
    const struct {
        const char* name;
        std::function<void()> action;
        bool marks;
    } cases[] = {
        {"a row muted", [&] { Click(Gadget(0, cTrackDisplay::kMute)); }, true},
        {"its group unmuted with Ctrl", [&] { Click(Gadget(0, cTrackDisplay::kMute), 2); }, true},
        {"a row's volume", [&] { slide(0, 40, 0); }, true},
        {"its group's volume with Ctrl", [&] { slide(1, 60, 2); }, true},
        {"a row locked", [&] { Click(Gadget(1, cTrackDisplay::kLock)); }, true},
        {"a locked row's mute, refused", [&] { Click(Gadget(1, cTrackDisplay::kMute)); }, false},
        {"its group locked with Ctrl", [&] { Click(Gadget(0, cTrackDisplay::kLock), 2); }, true},
    };
    cUndoHistory* history = mDocument->GetUndoHistory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mDocument->mSavedChangeCount = history->GetChangeCounter();
        ASSERT_FALSE(mDocument->IsModified());
        const int32_t counter = history->GetChangeCounter();
        c.action();
        EXPECT_EQ(mDocument->IsModified(), c.marks);
        EXPECT_EQ(history->GetChangeCounter(), counter);
    }
    EXPECT_FALSE(a->IsMuted() || b->IsMuted());
    EXPECT_DOUBLE_EQ(b->GetVolume(), 0.6);
    EXPECT_TRUE(a->IsLocked() && b->IsLocked());
}

// The envelope's points follow the pointer; start and end carry their fade along, the fade points stop short of
// each other, and each drag is one undo step that restores the fades exactly.
TEST_F(StoryboardSoundPanel, EnvelopeDragsChangeTheFadesWithOneUndoStepEach) {
    nSound::cTrackSimple* track = AddTrack(1.0, 4.0);
    dynamic_cast<nSound::cEnvelopeSimple*>(track->GetEnvelope())->Set(0.5, 1.0, 3.0, 3.5);
    MakePanel(2.0);
    const int32_t height = Row(0)->GetImage()->mHeight;
    const int32_t top = 2;
    const int32_t bottom = height - 3;
    const double secondsPerPixel = Row(0)->XToTime(1) - Row(0)->XToTime(0);

    // Pointer positions carry their fraction of a pixel: the times are those of the pointer to half a pixel.
    const double slack = 0.51 * secondsPerPixel;

    // The fade-in end moves to the pointer.
    Drag(0, X(2.0), top, {{X(2.0) + 12, top}});
    const double moved = Envelope(track).GetFadeInEnd();
    EXPECT_NEAR(moved, 1.0 + 12 * secondsPerPixel, slack);
    EXPECT_DOUBLE_EQ(Envelope(track).GetFadeInStart(), 0.5);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(Envelope(track).GetFadeInEnd(), 1.0);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_DOUBLE_EQ(Envelope(track).GetFadeInEnd(), moved);
    ASSERT_EQ(UndoLastChange(), 1);

    // Past the fade-out start it stops 0.0001 s before it.
    Drag(0, X(2.0), top, {{X(4.0) + 40, top}});
    EXPECT_NEAR(Envelope(track).GetFadeInEnd(), 3.0 - nSound::cEnvelopeSimple::kGap, 1e-9);
    ASSERT_EQ(UndoLastChange(), 1);

    // The start keeps the fade-in's length, the end the fade-out's.
    Drag(0, X(1.5), bottom, {{X(1.5) - 6, bottom}});
    EXPECT_NEAR(Envelope(track).GetFadeInStart(), 0.5 - 6 * secondsPerPixel, slack);
    EXPECT_NEAR(Envelope(track).GetFadeInEnd() - Envelope(track).GetFadeInStart(), 0.5, 1e-9);
    Drag(0, X(4.5), bottom, {{X(4.5) + 8, bottom}});
    EXPECT_NEAR(Envelope(track).GetFadeOutEnd(), 3.5 + 8 * secondsPerPixel, slack);
    EXPECT_NEAR(Envelope(track).GetFadeOutEnd() - Envelope(track).GetFadeOutStart(), 0.5, 1e-9);
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(Envelope(track).GetFadeInStart(), 0.5);
    EXPECT_DOUBLE_EQ(Envelope(track).GetFadeOutEnd(), 3.5);

    // A click on a point without moving still records a step, which restores the same values.
    const int32_t counter = GetCurrentUndoHistory()->GetChangeCounter();
    Drag(0, X(4.0), top, {});
    EXPECT_EQ(GetCurrentUndoHistory()->GetChangeCounter(), counter + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(Envelope(track).GetFadeOutStart(), 3.0);

    // Locked from the menu button (which changes only the lock's image), the row refuses envelope presses with the
    // warning beep; rebuilt locked, it shows no points and ignores the presses silently, the wave's too.
    Row(0)->RunTrackMenuChoice(1, false, 0.0);
    ASSERT_TRUE(track->IsLocked());
    const int32_t beeps = mBeeping.beeps;
    Drag(0, X(2.0), top, {{X(2.0) + 12, top}});
    EXPECT_EQ(mBeeping.beeps, beeps + 1);
    EXPECT_DOUBLE_EQ(Envelope(track).GetFadeInEnd(), 1.0);
    MakePanel(2.0);
    const cRGBABlock* image = Row(0)->GetImage();
    EXPECT_NE(image->mPixels[int64_t(top) * image->mWidth + X(2.0) - 2], ArgbPixel(0xFF0000FF))
        << "no point square beside the fade-in end";
    EXPECT_EQ(image->mPixels[int64_t(top) * image->mWidth + X(2.0) + 2], ArgbPixel(0xFF0000FF)) << "the line stays";
    Drag(0, X(2.0), top, {{X(2.0) + 12, top}});
    Drag(0, X(3.0), bottom - 4, {{X(3.0) + 12, bottom - 4}});
    EXPECT_EQ(mBeeping.beeps, beeps + 1);
    EXPECT_DOUBLE_EQ(Envelope(track).GetFadeInEnd(), 1.0);
    EXPECT_DOUBLE_EQ(track->GetStartTime(), 1.0);
}

// Dragging a sound moves its start time; Ctrl moves every later unlocked sound of its colour along (all later ones
// with Shift), and one undo takes them all back. A click without a move records nothing.
TEST_F(StoryboardSoundPanel, SoundDragsMoveOneSoundOrTheLaterOnesOfItsGroup) {
    nSound::cTrackSimple* a = AddTrack(1.0, 1.0, true, 2);
    nSound::cTrackSimple* earlier = AddTrack(0.5, 1.0, true, 2);
    nSound::cTrackSimple* later = AddTrack(3.0, 1.0, true, 2);
    nSound::cTrackSimple* other = AddTrack(4.0, 1.0, true, 5);
    nSound::cTrackSimple* locked = AddTrack(5.0, 1.0, true, 2);
    locked->SetLocked(true);
    MakePanel(2.0);
    const int32_t middle = Row(0)->GetImage()->mHeight - 6;
    const double secondsPerPixel = Row(0)->XToTime(1) - Row(0)->XToTime(0);

    const int32_t counter = GetCurrentUndoHistory()->GetChangeCounter();
    Drag(0, X(1.5), middle, {});
    EXPECT_EQ(GetCurrentUndoHistory()->GetChangeCounter(), counter);
    EXPECT_DOUBLE_EQ(a->GetStartTime(), 1.0);

    Drag(0, X(1.5), middle, {{X(1.5) + 10, middle}, {X(1.5) + 20, middle}});
    EXPECT_NEAR(a->GetStartTime(), 1.0 + 20 * secondsPerPixel, 1e-9);
    EXPECT_DOUBLE_EQ(later->GetStartTime(), 3.0);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(a->GetStartTime(), 1.0);

    Drag(0, X(1.5), middle, {{X(1.5) + 20, middle}}, 2);
    EXPECT_NEAR(a->GetStartTime(), 1.0 + 20 * secondsPerPixel, 1e-9);
    EXPECT_NEAR(later->GetStartTime(), 3.0 + 20 * secondsPerPixel, 1e-9);
    EXPECT_DOUBLE_EQ(earlier->GetStartTime(), 0.5);
    EXPECT_DOUBLE_EQ(other->GetStartTime(), 4.0);
    EXPECT_DOUBLE_EQ(locked->GetStartTime(), 5.0);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(a->GetStartTime(), 1.0);
    EXPECT_DOUBLE_EQ(later->GetStartTime(), 3.0);

    Drag(0, X(1.5), middle, {{X(1.5) - 10, middle}}, 3);
    EXPECT_NEAR(other->GetStartTime(), 4.0 - 10 * secondsPerPixel, 1e-9);
    EXPECT_DOUBLE_EQ(earlier->GetStartTime(), 0.5);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(other->GetStartTime(), 4.0);
}

// A double press on the middle row of an empty spot asks for an annotation at the pressed time: confirming a text
// adds it there, an empty text creates nothing.
TEST_F(StoryboardSoundPanel, DoublePressOnTheMiddleRowAddsAnAnnotationAtThePressedTime) {
    nSound::cTrackSimple* track = AddTrack(1.0, 4.0);
    MakePanel(2.0);
    const int32_t middle = Row(0)->GetImage()->mHeight / 2;
    AddIdleCallback(cCallbackFunctor{AnswerPrompt, nullptr, nullptr}, true);
    auto doublePress = [&](int32_t x, const char16_t* answer) {
        gPromptAnswer = answer;
        mScreen.Display()->AdvanceClock(10000); // the pair is no double click with the one before
        Drag(0, x, middle, {});
        Drag(0, x, middle, {});
        EXPECT_EQ(gPromptAnswer, nullptr) << "a prompt was answered";
    };
    doublePress(X(3.0), u"");
    EXPECT_EQ(track->GetAnnotations().Count(), 0) << "an empty text creates nothing";
    doublePress(X(3.0), u"Bang");
    ASSERT_EQ(track->GetAnnotations().Count(), 1);
    double time = -1;
    track->GetAnnotations().ForEach([&](const nSound::cTrackAnnotationsMixin::cTable::cEntry& entry) {
        time = entry.Key();
        EXPECT_EQ(entry.Value(), cWString(u"Bang"));
    });
    const double secondsPerPixel = Row(0)->XToTime(1) - Row(0)->XToTime(0);
    EXPECT_NEAR(time, 2.0, secondsPerPixel) << "the time within the sound under the pointer";

    // The text is drawn in black from its time on; a double press on it edits it, and emptying it removes it.
    ASSERT_TRUE(InitTextRenderer());
    ASSERT_GT(MeasureText(u"Bang", 4), 6);
    Row(0)->Draw();
    const cRGBABlock* image = Row(0)->GetImage();
    int32_t black = 0;
    for (int32_t y = 0; y < image->mHeight; ++y) {
        for (int32_t x = X(1.0 + time); x < X(1.0 + time) + MeasureText(u"Bang", 4); ++x)
            black += image->mPixels[int64_t(y) * image->mWidth + x] == ArgbPixel(0xFF000000) ? 1 : 0;
    }
    EXPECT_GT(black, 4);
    doublePress(X(1.0 + time) + 3, u"Boom");
    ASSERT_EQ(track->GetAnnotations().Count(), 1);
    ASSERT_NE(track->GetAnnotations().Find(time), nullptr);
    EXPECT_EQ(track->GetAnnotations().Find(time)->Value(), cWString(u"Boom"));
    doublePress(X(1.0 + time) + 3, u"");
    EXPECT_EQ(track->GetAnnotations().Count(), 0);
}

// A sound file becomes a track with a row at the end; one undo takes it away. A file that is no sound is named in a
// warning and adds nothing; of dropped files every one is added up to the first that fails.
TEST_F(StoryboardSoundPanel, SoundFilesAddedOrDroppedBecomeRowsUpToTheFirstDamagedOne) {
    cTempFolder folder;
    SetPreferredTempFolder(MultiByteToWString(folder.Path().c_str(), 1));
    const bool opened = !cDiskMap::IsOpen();
    if (opened) {
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(64) * cDiskMap::kChunkBlocks * cDiskMap::kCacheBlockBytes));
    }
    const std::string tone = folder / "tone.wav";
    const std::string second = folder / "second tone.wav";
    const std::string damaged = folder / "damaged.wav";
    std::ofstream(tone, std::ios::binary) << nSoundTest::SimpleWave(22050, 1, 44100);
    std::ofstream(second, std::ios::binary) << nSoundTest::SimpleWave(11025, 2, 44100);
    std::ofstream(damaged, std::ios::binary) << nSoundTest::SimpleWave(22050, 1, 44100).substr(0, 30);
    ResetSoundHistory();
    MakePanel();

    ASSERT_EQ(AddStoryboardSoundFile(cFilePath(MultiByteToWString(tone.c_str(), 1))), 0);
    ASSERT_EQ(mPanel->CountTrackDisplays(), 1);
    EXPECT_EQ(Row(0)->GetTrack()->GetName(), cWString(u"tone.wav"));
    EXPECT_DOUBLE_EQ(Envelope(Row(0)->GetTrack()).GetFadeOutEnd(), 0.5);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mPanel->CountTrackDisplays(), 0);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mPanel->CountTrackDisplays(), 1);

    // Dropped: a quoted name, then the damaged file, then one that is never reached.
    const std::string list = "\"" + second + "\"" + std::string(1, '\0') + damaged + std::string(1, '\0') + tone +
                             std::string(2, '\0');
    cDropRecord drop;
    drop.files = list.c_str();
    EXPECT_EQ(Window()->SendEvent(218, &drop), 42);
    ASSERT_EQ(mPanel->CountTrackDisplays(), 2);
    EXPECT_EQ(Row(1)->GetTrack()->GetName(), cWString(u"second tone.wav"));
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_NE(gWarnings[0].Find(MultiByteToWString(damaged.c_str(), 1)), -1) << "the warning names the file";
    EXPECT_EQ(AddStoryboardSoundFile(cFilePath(MultiByteToWString(damaged.c_str(), 1))), FourCC("!snd"));
    EXPECT_EQ(mPanel->CountTrackDisplays(), 2);

    // The add menu offers the recent files, newest first; choosing one adds it again.
    cAIMenu menu;
    mPanel->BuildAddMenu(menu);
    ASSERT_GE(menu.mCount, 5);
    EXPECT_EQ(menu.mItems[0].id, 1111);
    EXPECT_EQ(menu.mItems[2].id, 1112);
    EXPECT_EQ(*menu.mItems[4].label, cWString(u"second tone.wav"));
    mPanel->RunAddMenuChoice(menu.mItems[4].id);
    EXPECT_EQ(mPanel->CountTrackDisplays(), 3);

    GetCurrentUndoHistory()->Clear();
    ResetSoundHistory();
    delete mPanel;
    mPanel = nullptr;
    while (Mixer()->CountTracks() > 1)
        Mixer()->RemoveAndDeleteTrack(Mixer()->GetTrack(1));
    if (opened)
        cDiskMap::Shutdown();
    SetPreferredTempFolder(cWString());
}

// The wave area of a row shows the waveform in scheme colour 34 over the track's colour where the sound plays, the
// row's background elsewhere, and nothing of the wave after the sound's end; the screen shows the same.
TEST_F(StoryboardSoundPanel, TheWaveAreaDrawsTheSoundWhereItPlaysAndTheScreenShowsIt) {
    nSound::cTrackSimple* track = AddTrack(1.0, 1.0);
    MakePanel(1.0);
    const cRGBABlock* image = Row(0)->GetImage();
    ASSERT_NE(image, nullptr);
    const cRGBAPixel wave = ArgbPixel(kWaveColour);
    const cRGBAPixel background = ArgbPixel(kRowColour);
    auto count = [&](int32_t x, const cRGBAPixel& pixel) {
        int32_t n = 0;
        for (int32_t y = 0; x >= 0 && x < image->mWidth && y < image->mHeight; ++y)
            n += image->mPixels[int64_t(y) * image->mWidth + x] == pixel ? 1 : 0;
        return n;
    };
    const int32_t before = X(0.5);
    const int32_t inside = X(1.5);
    const int32_t after = X(2.5);
    ASSERT_LT(after, image->mWidth);
    // Outside the sound: the row's background, crossed by the envelope's bottom line.
    const cRGBAPixel envelopeBlue = ArgbPixel(0xFF0000FF);
    EXPECT_EQ(count(before, wave), 0);
    EXPECT_EQ(count(before, background), image->mHeight - 1);
    EXPECT_EQ(count(before, envelopeBlue), 1);
    EXPECT_GE(count(inside, wave), image->mHeight - 6) << "a loud square wave fills the row";
    EXPECT_EQ(count(after, wave), 0);
    EXPECT_EQ(count(after, background), image->mHeight - 1);
    // The track's colour (here the background's own, shifted to show) fills the envelope's shape below the wave.
    const int32_t top = 2;
    EXPECT_EQ(image->mPixels[int64_t(top) * image->mWidth + inside], envelopeBlue);

    // On screen: the wave area's pixels in the middle of the sound are the wave's colour.
    int32_t sx = 0;
    int32_t sy = 0;
    Window()->GadgetToScreen(Gadget(0, cTrackDisplay::kWave), inside, image->mHeight / 2, &sx, &sy);
    EXPECT_EQ(mScreen.At(sx, sy), kWaveColour & 0xffffff);
    Window()->GadgetToScreen(Gadget(0, cTrackDisplay::kWave), before, image->mHeight / 2, &sx, &sy);
    EXPECT_EQ(mScreen.At(sx, sy), kRowColour & 0xffffff);

    // A fade-in veils what lies above its rising line: the top of a column inside the fade, not its bottom.
    const int32_t fading = X(1.2);
    const int64_t topAt = int64_t(1) * image->mWidth + fading;
    const int64_t bottomAt = int64_t(image->mHeight - 1) * image->mWidth + fading;
    const cRGBAPixel topBefore = image->mPixels[topAt];
    const cRGBAPixel bottomBefore = image->mPixels[bottomAt];
    dynamic_cast<nSound::cEnvelopeSimple*>(track->GetEnvelope())->Set(0.0, 0.5, 1.0, 1.0);
    Row(0)->Draw();
    EXPECT_NE(image->mPixels[topAt], topBefore);
    EXPECT_EQ(image->mPixels[bottomAt], bottomBefore);
}

// The track records: deleting the second of three and undoing puts it back between the others; moves keep the
// clips' sound first and report impossible moves; duplicating and splitting insert the copy after the source.
TEST_F(StoryboardSoundPanel, TrackRecordsKeepTheOrderAndTheClipsSoundFirst) {
    nSound::cTrackSimple* a = AddTrack(0.0, 2.0);
    nSound::cTrackSimple* b = AddTrack(1.0, 2.0);
    nSound::cTrackSimple* c = AddTrack(2.0, 2.0);
    MakePanel();
    using tTracks = std::vector<const nSound::cTrack*>;

    DeleteStoryboardTrack(b);
    EXPECT_EQ(Tracks(), (tTracks{a, c}));
    EXPECT_EQ(RowTracks(), Tracks());
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Tracks(), (tTracks{a, b, c}));
    EXPECT_EQ(RowTracks(), Tracks());

    EXPECT_FALSE(MoveStoryboardTrackUp(a)) << "nothing goes above the clips' sound";
    EXPECT_FALSE(MoveStoryboardTrackDown(c));
    EXPECT_TRUE(MoveStoryboardTrackUp(b));
    EXPECT_EQ(Tracks(), (tTracks{b, a, c}));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Tracks(), (tTracks{a, b, c}));
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(Tracks(), (tTracks{b, a, c}));
    ASSERT_EQ(UndoLastChange(), 1);

    // The menu offers the moves only where they can be made.
    cAIMenu menu;
    Row(0)->BuildTrackMenu(menu, false, 0.0);
    for (int32_t i = 0; i < menu.mCount; ++i) {
        if (menu.mItems[i].id == 10) {
            EXPECT_NE(menu.mItems[i].flags & kMenuItemDisabled, 0u);
        }
        if (menu.mItems[i].id == 11) {
            EXPECT_EQ(menu.mItems[i].flags & kMenuItemDisabled, 0u);
        }
    }

    nSound::cTrack* copy = DuplicateStoryboardTrack(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Tracks(), (tTracks{a, copy, b, c}));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Tracks(), (tTracks{a, b, c}));

    // Split at 0.8 s of a's sound: a stops there, the copy after it plays from there; one undo joins them again.
    Row(0)->RunTrackMenuChoice(7, true, 0.8);
    ASSERT_EQ(Mixer()->CountTracks(), 5);
    const nSound::cTrack* second = Mixer()->GetTrack(2);
    EXPECT_NEAR(Envelope(a).GetFadeOutEnd(), 0.8, 1e-12);
    EXPECT_NEAR(Envelope(second).GetFadeInStart(), 0.8, 1e-12);
    EXPECT_NEAR(Envelope(second).GetFadeOutEnd(), 2.0, 1e-12);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Tracks(), (tTracks{a, b, c}));
    EXPECT_DOUBLE_EQ(Envelope(a).GetFadeOutEnd(), 2.0);

    // A colour group chosen in the menu becomes the track's colour index; the row keeps its place.
    Row(2)->RunTrackMenuChoice(20 + 3, false, 0.0);
    EXPECT_EQ(c->GetColorIndex(), 3);
    EXPECT_EQ(Row(2)->GetTrack(), c);

    // "Move sound here" makes the audible start the pointer's time; undo restores start time and fades.
    dynamic_cast<nSound::cEnvelopeSimple*>(b->GetEnvelope())->Set(0.25, 0.5, 1.5, 2.0);
    Row(1)->RunTrackMenuChoice(6, true, 5.0);
    EXPECT_DOUBLE_EQ(b->GetStartTime(), 4.75);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(b->GetStartTime(), 1.0);
    EXPECT_DOUBLE_EQ(Envelope(b).GetFadeInStart(), 0.25);
}

// Distributing a storyboard sound gives the clip under it a copy of the part it covers, relative to the clip, and
// deletes the storyboard track; one undo brings everything back.
TEST_F(StoryboardSoundPanel, DistributingASoundGivesTheClipItsPartAndDeletesTheStoryboardTrack) {
    cStoryboard::cDrawing* clip = mDocument->GetDrawingAt(0);
    ASSERT_NE(clip, nullptr);
    const double rate = Seconds();
    const double clipEnd = clip->GetStoryboardPosition() / rate + clip->GetClipLength() / rate;
    nSound::cTrackSimple* track = AddTrack(0.0, clipEnd + 10.0);
    MakePanel();
    const int32_t before = mClip->mAudioMixer->CountTracks();
    Row(0)->RunTrackMenuChoice(5, false, 0.0);
    EXPECT_EQ(Mixer()->CountTracks(), 1);
    EXPECT_EQ(mPanel->CountTrackDisplays(), 0);
    ASSERT_EQ(mClip->mAudioMixer->CountTracks(), before + 1);
    const nSound::cTrack* part = mClip->mAudioMixer->GetTrack(before);
    EXPECT_NEAR(Envelope(part).GetFadeOutEnd(), clipEnd, 1e-9);
    EXPECT_DOUBLE_EQ(Envelope(part).GetFadeInStart(), 0.0);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Tracks(), (std::vector<const nSound::cTrack*>{track}));
    EXPECT_EQ(mClip->mAudioMixer->CountTracks(), before);
}

// The vertical scroll survives the panel's rebuilds and the next panel, and is clamped to what is left.
TEST_F(StoryboardSoundPanel, TheScrollSurvivesRebuildsAndIsClampedToTheContent) {
    for (int32_t i = 0; i < 8; ++i)
        AddTrack(i, 1.0);
    MakePanel();
    const int32_t limit = mPanel->GetContentHeight() - mPanel->GetVisibleHeight();
    ASSERT_GT(limit, 60);
    cAIPointerEvent wheel;
    wheel.value = -5;
    EXPECT_EQ(Window()->SendEvent(260, &wheel), 42);
    EXPECT_EQ(mPanel->GetScroll(), 50);
    int32_t y0 = 0;
    int32_t y = 0;
    int32_t x = 0;
    Window()->GetGadgetPositionUnits(Gadget(0, cTrackDisplay::kBox), &x, &y0);
    mPanel->SetTimeScale(5.0, 10.0);
    EXPECT_EQ(mPanel->GetScroll(), 50);
    Window()->GetGadgetPositionUnits(Gadget(0, cTrackDisplay::kBox), &x, &y);
    EXPECT_EQ(y, y0);

    // Alt with the left button on the panel's empty part pans the host's time axis and scrolls the rows with the
    // pointer's height; without Alt, or with the right button, the press is not the panel's.
    cAIPointerEvent press;
    press.x = 100;
    press.y = 50;
    press.buttons = 1;
    EXPECT_EQ(Window()->SendEvent(160, &press), 0);
    press.buttons = 2;
    press.modifiers = 4;
    EXPECT_EQ(Window()->SendEvent(160, &press), 0);
    press.buttons = 1;
    EXPECT_EQ(Window()->SendEvent(160, &press), 42);
    cAIPointerEvent move = press;
    move.x = 80;
    move.y = 40;
    Window()->SendEvent(161, &move);
    EXPECT_EQ(mPanel->GetScroll(), 60);
    move.y = 70;
    Window()->SendEvent(162, &move);
    EXPECT_EQ(mPanel->GetScroll(), 30);
    EXPECT_EQ(mHost.pans, (std::vector<std::pair<int32_t, double>>{{0, 100.0}, {1, 80.0}, {2, 80.0}}));
    MakePanel();
    EXPECT_EQ(mPanel->GetScroll(), 30) << "a new panel starts where the last one was";
    mPanel->ScrollTo(100000);
    EXPECT_EQ(mPanel->GetScroll(), limit);
    while (Mixer()->CountTracks() > 2)
        DeleteStoryboardTrack(Mixer()->GetTrack(Mixer()->CountTracks() - 1));
    EXPECT_EQ(mPanel->GetScroll(), std::max(mPanel->GetContentHeight() - mPanel->GetVisibleHeight(), 0));
    // The panel tells its host when it goes.
    cPanelStoryboardSound* gone = mPanel;
    delete mPanel;
    mPanel = nullptr;
    EXPECT_EQ(mHost.destroyed.back(), gone);
    EXPECT_EQ(GetStoryboardSoundPanel(), nullptr);
}

} // namespace
