// The settings panels reach the subsystems that read them: a connection settings gadget changed through the
// toolkit's input dispatch changes the channels of the next pen events, and the light table settings decide which
// neighbours of a light-table layer the clip's display shows, until playback's frame switch leaves them out.
#include "app/settings_panels_link.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/mouse_channels.h"
#include "document/document.h"
#include "document/frame_commands.h"
#include "document/frame_composition.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "mainwindow/panel_toggles.h"
#include "panels/lighttable/light_table_settings.h"
#include "panels/tool/connection_settings.h"
#include "playback/transport_frame.h"
#include "shell/input_queue.h"
#include "tools/framework/connection.h"

namespace {

double gSettingsPanelsLinkNow = 0;
double SettingsPanelsLinkTestClock() {
    return gSettingsPanelsLinkNow;
}

// The headless screen, a document with its first clip current, and the settings panels installed.
class SettingsPanelsLinkTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(kWidth, kHeight, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(kWidth, kHeight, cWString(u"Clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        ASSERT_NE(mClip->mCurrentLayer, nullptr);
        InstallSettingsPanels();
        nPanelToggles::ResetPanelToggles();
        GetConnectionSettings() = cConnectionSettings();
        RebuildSpeedCurve();
        GetLightTableSettings().Reset();
        SetMouseChannelsClock(SettingsPanelsLinkTestClock);
        ResetMouseChannels();
        gSettingsPanelsLinkNow = 0;
    }
    void TearDown() override {
        SetMouseChannelsClock(nullptr);
        ResetMouseChannels();
        DeleteConnectionSettingsPanel();
        GetConnectionSettings() = cConnectionSettings();
        RebuildSpeedCurve();
        GetLightTableSettings().Reset();
        RemoveSettingsPanels();
        nPanelToggles::ResetPanelToggles();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    static cAIRequester* Window() { return GetConnectionSettingsWindow(); }
    static void Enter(int32_t id, const char16_t* text) {
        cAIRequester::SetStringGadgetText(Window(), id, cWString(text));
        ReleaseGadget(Window(), id);
    }
    static void PressAt(int32_t id, int32_t x, int32_t y) { PressGadgetAt(Window(), id, x, y); }
    static cPenEvent Event(double time, double x, double y, uint32_t buttons = 0) {
        gSettingsPanelsLinkNow = time;
        cPenEvent event;
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        DeriveMouseChannels(event);
        return event;
    }

    static constexpr int32_t kWidth = 96;
    static constexpr int32_t kHeight = 64;
    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};

TEST_F(SettingsPanelsLinkTest, ConnectionSettingsGadgetsChangeThePenChannels) {
    // The action, the main window's toggle and the pressure-curve menu all reach the panel.
    ASSERT_NE(ConnectionSeams().showConnectionSettingsPanel, nullptr);
    nPanelToggles::ToggleConnectionSettingsPanel();
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->mOpen);
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelConnectionSettings));
    nPanelToggles::ToggleConnectionSettingsPanel();
    EXPECT_FALSE(Window()->mOpen);
    EXPECT_FALSE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelConnectionSettings));
    ConnectionSeams().showConnectionSettingsPanel();
    EXPECT_TRUE(Window()->mOpen);
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelConnectionSettings)) << "the window reports itself";

    // A move to the right: angle 0. The orientation is |cos(Orientation)|, the direction Direction / 360.
    Event(0, 0, 0);
    cPenEvent event = Event(0.01, 10, 0);
    EXPECT_NEAR(event.directionStrength.value, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(event.direction.value, 0.0, 1e-9);
    ASSERT_NO_FATAL_FAILURE(Enter(kConnectionOrientationField, u"-420")); // -60 degrees
    ASSERT_NO_FATAL_FAILURE(Enter(kConnectionDirectionField, u"90"));
    event = Event(0.02, 20, 0);
    EXPECT_NEAR(event.directionStrength.value, 0.5, 1e-9);
    EXPECT_NEAR(event.direction.value, 0.25, 1e-9);

    // Fade: 100 pixels of stroke; half of it drawn leaves half the fade.
    ASSERT_NO_FATAL_FAILURE(Enter(kConnectionFadeField, u"100"));
    Event(0.03, 20, 0, 1);
    event = Event(0.04, 70, 0, 1);
    EXPECT_NEAR(event.fade.value, 0.5, 1e-9);
    Event(0.05, 70, 0);

    // Speed: a handle pressed low on the right bends the curve; 3000 px/s with Speed 60 reads entry 127 of it.
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(Window(), kConnectionSpeedCurve, &width, &height), 1);
    ASSERT_NO_FATAL_FAILURE(PressAt(kConnectionSpeedCurve, width - 2, height - 2));
    const cConnectionSettings& s = GetConnectionSettings();
    ASSERT_GT(s.SpeedX, 200);
    ASSERT_LT(s.SpeedY, 20);
    ASSERT_LT(s.SpeedCurve[127], 100) << "far below the straight line";
    Event(1.0, 5, 0);
    event = Event(1.5, 1505.5, 0);
    EXPECT_NEAR(event.pressure, s.SpeedCurve[127] / 255.0, 1e-12);
    // A smaller Speed typed in makes the same movement full speed: the curve's last entry.
    ASSERT_NO_FATAL_FAILURE(Enter(kConnectionSpeedField, u"10"));
    event = Event(2.0, 3005.5, 0);
    EXPECT_NEAR(event.pressure, s.SpeedCurve[255] / 255.0, 1e-12);
}

// A light-table clip of three frames: frame 0 paints the left band, frame 1 (the current frame) the middle band and
// frame 2 the right band, each opaque grey; frame 1 is composed with its neighbours.
// The Window menu's stroke recorder toggle opens the recorder through its action row and closes it again; the
// recorder's own opening and closing keep the toggle's state.
TEST_F(SettingsPanelsLinkTest, TheStrokeRecorderToggleFollowsTheRecorderWindow) {
    using nPanelToggles::kPanelStrokeRecorder;
    nPanelToggles::ToggleStrokeRecorderPanel();
    EXPECT_NE(GetStrokeRecorderWindow(), nullptr);
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(kPanelStrokeRecorder));
    nPanelToggles::ToggleStrokeRecorderPanel();
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);
    EXPECT_FALSE(nPanelToggles::IsPanelOpen(kPanelStrokeRecorder));

    ToggleStrokeRecorder();
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(kPanelStrokeRecorder));
    CloseStrokeRecorder();
    EXPECT_FALSE(nPanelToggles::IsPanelOpen(kPanelStrokeRecorder));
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

class LightTableCompositionTest : public SettingsPanelsLinkTest {
protected:
    static constexpr int32_t kBand = kWidth / 3;

    void SetUp() override {
        SettingsPanelsLinkTest::SetUp();
        cLayer* layer = mClip->mCurrentLayer;
        ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
        layer->mFlags |= cLayer::kFlagLightTable;
        ASSERT_TRUE(layer->AddExposures(0, 2));
        for (int32_t frame = 0; frame < 3; ++frame) {
            cRGBABlock image(kWidth, kHeight);
            image.Clear();
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = frame * kBand; x < (frame + 1) * kBand; ++x) {
                    image.At(x, y) = cRGBAPixel{90, 90, 90, 255};
                }
            }
            ASSERT_EQ(layer->SetImage(image, frame, nullptr), 1);
        }
        ASSERT_EQ(layer->mLastFrame, 2);
        SetCurrentLayerAndFrame(nullptr, 1);
        ASSERT_EQ(mClip->mCurrentFrame, 1);
    }

    // The display after the refresh of the current frame.
    const cRGBABlock& Compose() {
        PrepareCurrentFrame();
        mClip->UpdateAll();
        return *mClip->GetDisplayBuffer();
    }

    // The colour 0xAARRGGBB at the opacity over a pixel, as the blending kernels lay an opaque colour.
    static cRGBAPixel Over(uint32_t color, int32_t opacity, const cRGBAPixel& under) {
        const auto mix = [opacity](int32_t top, int32_t bottom) {
            return uint8_t((top * opacity + bottom * (255 - opacity) + 127) / 255);
        };
        return cRGBAPixel{mix(color & 0xff, under.b), mix((color >> 8) & 0xff, under.g),
                          mix((color >> 16) & 0xff, under.r), mix(0xff, under.a)};
    }
    static void ExpectNear(const cRGBAPixel& actual, const cRGBAPixel& expected, const char* where) {
        EXPECT_NEAR(actual.r, expected.r, 2) << where;
        EXPECT_NEAR(actual.g, expected.g, 2) << where;
        EXPECT_NEAR(actual.b, expected.b, 2) << where;
        EXPECT_NEAR(actual.a, expected.a, 2) << where;
    }
};

TEST_F(LightTableCompositionTest, NeighboursTakeTheSettingsColoursAndOpacity) {
    cPanellighttable& lt = GetLightTableSettings();
    lt.Deactivate();
    const cRGBAPixel background = Compose().At(kBand / 2, kHeight / 2);
    lt.Activate();
    struct cCase {
        const char* name;
        void (*set)(cPanellighttable&);
        bool shown;
        uint32_t previous; // colour of the previous image
        uint32_t next;
        int32_t opacity; // 0-255 for both sides
    };
    const cCase cases[] = {
        {"the initial settings: green before, orange after, at 50 %", [](cPanellighttable&) {}, true, 0xff00c000u,
         0xffff8000u, 127},
        {"master opacity 50: a quarter", [](cPanellighttable& s) { s.Opacity = 50; }, true, 0xff00c000u, 0xffff8000u,
         63},
        {"Range mode: level 1 takes ramp entry 1",
         [](cPanellighttable& s) {
             s.PrevMode = int32_t(eLightTableColorMode::Range);
             s.NextMode = int32_t(eLightTableColorMode::Range);
         },
         true, 0xff18c600u, 0xffe68c18u, 127},
        {"a mode outside 0..3 colours flat", [](cPanellighttable& s) { s.PrevMode = 9; }, true, 0xff00c000u,
         0xffff8000u, 127},
        {"nearest levels at 100 %",
         [](cPanellighttable& s) {
             s.LevelPercent[9] = 100;
             s.LevelPercent[10] = 100;
         },
         true, 0xff00c000u, 0xffff8000u, 255},
        {"loaded values beyond 100 % are held at full opacity",
         [](cPanellighttable& s) {
             s.Opacity = 150;
             s.LevelPercent[9] = 100;
             s.LevelPercent[10] = 100;
         },
         true, 0xff00c000u, 0xffff8000u, 255},
        {"a negative master opacity draws nothing", [](cPanellighttable& s) { s.Opacity = -100; }, false, 0, 0, 0},
        {"switched off", [](cPanellighttable& s) { s.Active = 0; }, false, 0, 0, 0},
        {"all levels off", [](cPanellighttable& s) { s.DisableLevels(s.GetEnabledLevels()); }, false, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        lt.Reset();
        c.set(lt);
        const cRGBABlock& display = Compose();
        const int32_t y = kHeight / 2;
        const cRGBAPixel left = display.At(kBand / 2, y);
        const cRGBAPixel right = display.At(2 * kBand + kBand / 2, y);
        ExpectNear(display.At(kBand + kBand / 2, y), cRGBAPixel{90, 90, 90, 255}, "the current image");
        if (c.shown) {
            ExpectNear(left, Over(c.previous, c.opacity, background), "the previous image");
            ExpectNear(right, Over(c.next, c.opacity, background), "the next image");
        } else {
            ExpectNear(left, background, "no previous image");
            ExpectNear(right, background, "no next image");
        }
    }
}

TEST_F(LightTableCompositionTest, PlaybackShowsFramesWithoutNeighboursAndKeepsTheSettings) {
    cPanellighttable& lt = GetLightTableSettings();
    lt.Deactivate();
    const cRGBAPixel background = Compose().At(kBand / 2, kHeight / 2);
    lt.Activate();
    const std::vector<int32_t> before = lt.GetEnabledLevels();
    ASSERT_EQ(before, (std::vector<int32_t>{7, 8, 9, 10, 11, 12}));
    const cRGBAPixel withNeighbours = Compose().At(kBand / 2, kHeight / 2);
    ASSERT_NE(withNeighbours.g, background.g);

    ASSERT_EQ(nPlayback::ShowFrame(1, true), 1);
    const cRGBABlock& shown = *mClip->GetDisplayBuffer();
    ExpectNear(shown.At(kBand / 2, kHeight / 2), background, "no previous image while playing");
    ExpectNear(shown.At(2 * kBand + kBand / 2, kHeight / 2), background, "no next image while playing");
    ExpectNear(shown.At(kBand + kBand / 2, kHeight / 2), cRGBAPixel{90, 90, 90, 255}, "the frame itself");
    EXPECT_EQ(lt.GetEnabledLevels(), before) << "the levels are back on afterwards";

    // Without the switch the frame shows its neighbours.
    ASSERT_EQ(nPlayback::ShowFrame(1, false), 1);
    ExpectNear(mClip->GetDisplayBuffer()->At(kBand / 2, kHeight / 2), withNeighbours, "the previous image");
}

} // namespace
