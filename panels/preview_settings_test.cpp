/*
 * Tests the preview settings and their panel against a temporary configuration, an open clip and a
 * headless display. The first fixture checks loading and saving without a main window; the second
 * adds the window, a counter of proxy renderers made and a record of the events the listener
 * receives. The panel is driven by sending it the events a user's clicks and drags would cause,
 * then the settings, the gadgets and the counter are compared. The settings are program-wide, so
 * the teardown has to put them back for later tests.
 */
#include "panels/preview_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/clip_test_support.h"
#include "document/neighbours.h"
#include "document/proxy_clip.h"
#include "document/proxy_file.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/input_state.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "platform/display_headless.h"
#include "shell/internal/shell_test_support.h"
#include "shell/main_window.h"
#include "platform/testing/temp_folder.h"
#include "playback/remote_control.h"

namespace {

// A configuration set of its own and a clip whose renderer follows the render mode.
class PreviewSettings : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(16, 8, u"Clip");
        SetClipProxyFactory(&NewProxyClipRender);
        // Forced, so that the clip gets a renderer from the factory just set instead of keeping
        // the one it had.
        RebuildAllProxies(true);
        ASSERT_TRUE(WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", "[Main]\n"));
        std::filesystem::create_directories(mFolder.Path() + "/root");
        cConfigManager::Get()->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
        // The tests use ConfigFile() without a check of their own, so a missing file has to stop
        // them here.
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    void TearDown() override {
        // The time code and the timing warning are held for the run: later tests start from their start-up values.
        if (cConfigManager::Get()->ConfigFile() != nullptr) {
            // These two values have no setter outside the panel, so they are reset by storing 0
            // and loading. The load also makes a panel, which is deleted again while the
            // configuration still exists.
            SetConfigString(cWString(u"PreviewSet"), cWString(u"ShowTC"), cWString(u"0"));
            SetConfigString(cWString(u"PreviewSet"), cWString(u"TimingWarning"), cWString(u"0"));
            LoadPreviewSettings();
            DeletePreviewSetPanel();
        }
        cConfigManager::Destroy();
        // Mode 1, quality 50 and play-all off are the values the "nothing stored" case expects.
        // They are set after the load above, which may have read others from the test's keys.
        SetProxyRenderingMode(1);
        SetProxyJPEGQuality(50);
        nPlayback::SetPlayAllFrames(false);
        SetClipProxyFactory(nullptr);
        // Runs once the test's factory is gone, so that the clip does not take a renderer of this
        // test into its own teardown.
        RebuildAllProxies(true);
        cClipTest::TearDown();
    }
    // "absent" stands in for a key that was not written, so that it differs from a stored empty
    // text.
    static cWString Stored(const char16_t* key) {
        return GetConfigString(cWString(u"PreviewSet"), cWString(key), cWString(u"absent"));
    }

    cTempFolder mFolder;
};

// The five keys are read as stored (the quality is not clamped here), only a render mode of 0 gives clips the
// on-demand renderer, only a timing warning of 1 is on; saving writes back what was read.
TEST_F(PreviewSettings, KeysAreReadAsStoredAndWrittenBack) {
    // Each case lists the keys to store and the values expected after loading. The same
    // expectations are checked again on the saved keys.
    struct {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> stored;
        int32_t mode, quality, showTC;
        bool playAll, warning, rendering;
    } cases[] = {
        {"nothing stored: the defaults", {}, 1, 50, 0, false, false, true},
        {"render mode 2 still renders", {{u"RenderMode", u"2"}}, 2, 50, 0, false, false, true},
        {"render mode 0 composes on demand", {{u"RenderMode", u"0"}, {u"Quality", u"0"}}, 0, 0, 0, false, false, false},
        {"a quality of 250 stays as read", {{u"Quality", u"250"}}, 1, 250, 0, false, false, true},
        {"a timing warning of 2 is off", {{u"TimingWarning", u"2"}}, 1, 50, 0, false, false, true},
        // Last: a key that is missing keeps the value of the run, and these are not reset between the cases.
        {"every key set",
         {{u"RenderMode", u"3"},
          {u"Quality", u"80"},
          {u"ShowTC", u"1"},
          {u"PlayAllFrame", u"1"},
          {u"TimingWarning", u"1"}},
         3,
         80,
         1,
         true,
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the start values again, since a missing key keeps the current one and would
        // otherwise show what the case before had loaded.
        SetProxyRenderingMode(1);
        SetProxyJPEGQuality(50);
        nPlayback::SetPlayAllFrames(false);
        // The save at the end of each turn writes all five keys. Left in place, the 250 of the
        // fourth case would be read by the fifth, which expects 50.
        cConfigManager::Get()->ConfigFile()->RemoveSection(cWString(u"PreviewSet"));
        for (const auto& [key, value] : c.stored)
            SetConfigString(cWString(u"PreviewSet"), cWString(key), cWString(value));
        LoadPreviewSettings();
        EXPECT_EQ(IsProxyRenderingEnabled(), c.mode);
        EXPECT_EQ(GetProxyJPEGQuality(), c.quality);
        EXPECT_EQ(GetShowTC(), c.showTC);
        EXPECT_EQ(GetPlayAllFrame() != 0, c.playAll);
        EXPECT_EQ(GetTimingWarning(), c.warning);
        // The type of the clip's renderer shows whether the mode took effect: modes 1, 2 and 3
        // give a cProxyClipRender, mode 0 another kind.
        EXPECT_EQ(dynamic_cast<cProxyClipRender*>(mClip->mProxy) != nullptr, c.rendering);

        // Also deletes the panel that the load made, so each turn starts without one.
        SavePreviewSettings();
        EXPECT_EQ(Stored(u"RenderMode").ToInt(), c.mode);
        EXPECT_EQ(Stored(u"Quality").ToInt(), c.quality);
        EXPECT_EQ(Stored(u"ShowTC").ToInt(), c.showTC);
        EXPECT_EQ(Stored(u"PlayAllFrame").ToInt(), c.playAll ? 1 : 0);
        // Compared as on or off: the stored 2 of the fifth case was read as off and comes back as
        // 0.
        EXPECT_EQ(Stored(u"TimingWarning").ToInt(), c.warning ? 1 : 0);
    }
}

// The panel on a headless main window. Proxy renderers are counted as the factory makes them: a forced rebuild
// makes one for the clip, a rebuild without force keeps the clip's rendering proxy.
class PreviewSetPanel : public PreviewSettings {
protected:
    void SetUp() override {
        // A fatal assertion in the base's SetUp ends just that function; this wrapper ends this
        // one too, before it builds on a half-made fixture.
        ASSERT_NO_FATAL_FAILURE(PreviewSettings::SetUp());
        // Set after the base has made the clip's first renderer, so that one is not counted.
        SetClipProxyFactory(&CountedProxy);
        ResetToolkitSeams();
        ResetInputState();
        // Has to be in place before the main window is created on it.
        SetDisplayBackend(std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{}));
        mRecord = CreateMainWindow();
        ASSERT_NE(mRecord, nullptr);
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        gEvents.clear();
        // The listener is a plain function pointer, so the lambda cannot capture anything and
        // gEvents has to be static.
        SetPreviewSetPanelListener([](uint32_t event) { gEvents.push_back(event); });
        gMade = 0;
    }
    void TearDown() override {
        // Takes the listener off first, so that deleting the panel adds no more events.
        SetPreviewSetPanelListener(nullptr);
        DeletePreviewSetPanel();
        // Ends because a requester's destructor takes it out of the registry. The windows go
        // before the main window and the display they were made on.
        while (GetRequesterRegistry().Count() > 0) {
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        }
        ResetToolkitSeams();
        ResetInputState();
        DestroyMainWindow(mRecord);
        SetDisplayBackend(nullptr);
        PreviewSettings::TearDown();
    }
    // Static because the factory is a plain function pointer. It passes the work on to the factory
    // of the base fixture.
    static cProxyClip* CountedProxy(cMultiProject* clip) {
        ++gMade;
        return NewProxyClipRender(clip);
    }
    static cAIRequester* Window() { return GetPreviewSetWindow(); }
    static std::string Field() { return Narrow(cAIRequester::GetGadgetText(Window(), kPreviewSetQuality)); }
    static bool Selected(int32_t id) { return Window()->IsGadgetSelected(id); }
    // Hands the panel a pointer event as the toolkit would. The panel must exist, since Window()
    // is used without a check.
    static void Send(uint32_t code, int32_t gadget, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        Window()->SendEvent(code, &event);
    }
    static void Enter(const char16_t* text) {
        cAIRequester::SetStringGadgetText(Window(), kPreviewSetQuality, cWString(text));
        // Code 201 is the release that makes the panel take over the field's text.
        Send(201, kPreviewSetQuality);
    }

    static inline std::vector<uint32_t> gEvents;
    static inline int32_t gMade = 0;
    cDisplayRecord* mRecord = nullptr;
};

TEST_F(PreviewSetPanel, TheQualityIsHeldWithinItsRangeAndRebuildsOnlyWhenItChanges) {
    SetConfigString(cWString(u"PreviewSet"), cWString(u"Quality"), cWString(u"250"));
    LoadPreviewSettings();
    ASSERT_NE(Window(), nullptr) << "made at start-up";
    EXPECT_FALSE(Window()->mOpen) << "made closed";
    EXPECT_EQ(GetProxyJPEGQuality(), 250) << "a stored quality stays as read";
    EXPECT_EQ(Field(), "250");
    // Each entry starts from the quality the one before it left. Quality 250 with "0" typed gives
    // 1, then "250" gives 100, so "100" finds nothing to change. Empty text reads as 0 and is
    // raised to 1.
    struct {
        const char16_t* typed;
        int32_t quality;
        int32_t rebuilt;
    } entries[] = {
        {u"0", 1, 1},
        {u"250", 100, 1},
        {u"100", 100, 0}, // the current value: nothing changes, nothing is rebuilt
        {u"", 1, 1},
        {u"75", 75, 1},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(Narrow(cWString(e.typed)));
        gMade = 0;
        Enter(e.typed);
        EXPECT_EQ(GetProxyJPEGQuality(), e.quality);
        EXPECT_EQ(Field(), std::to_string(e.quality));
        EXPECT_EQ(gMade, e.rebuilt);
    }
    // The arrows step from the field's value, within 1..100, and always rebuild.
    gMade = 0;
    // 75 + 30 = 105 is held to 100, and the next step of -4 starts there and gives 96. Two steps,
    // two rebuilds.
    Send(212, kPreviewSetQualityArrows, 30);
    EXPECT_EQ(GetProxyJPEGQuality(), 100);
    Send(212, kPreviewSetQualityArrows, -4);
    EXPECT_EQ(GetProxyJPEGQuality(), 96);
    EXPECT_EQ(Field(), "96");
    EXPECT_EQ(gMade, 2);
    // Typing keeps digits only.
    cStringChangeRecord change;
    change.gadget = kPreviewSetQuality;
    change.text = cWString(u"-4a2");
    Window()->SendEvent(106, &change);
    // The filter drops the minus sign and the letter and keeps the digits in their order.
    EXPECT_EQ(Narrow(change.text), "42");
}

TEST_F(PreviewSetPanel, TogglesFlipTheirSettingsAndOnlyTheFirstModeBitRebuilds) {
    SetConfigString(cWString(u"Remote"), cWString(u"PreviewQuality"), cWString(u"yes"));
    LoadPreviewSettings();
    ShowPreviewSetPanel();
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->mOpen);
    EXPECT_TRUE(Selected(kPreviewSetRenderBackground));
    EXPECT_FALSE(Selected(kPreviewSetRenderPlayRange));
    EXPECT_FALSE(Selected(kPreviewSetRemoteQuality)) << "any text but 1 is off";

    // The clicks build on each other: the mode runs 1, 3, 1, 0, 1, 3, 2. The one step that makes a
    // renderer is from 0 back to 1, since the clip then holds the on-demand kind. The columns give
    // the state after the click; "selected" is about the clicked gadget alone.
    struct {
        int32_t gadget;
        int32_t mode, showTC, playAll;
        bool warning, selected;
        int32_t rebuilt;
    } steps[] = {
        {kPreviewSetRenderPlayRange, 3, 0, 0, false, true, 0},
        {kPreviewSetRenderPlayRange, 1, 0, 0, false, false, 0},
        {kPreviewSetRenderBackground, 0, 0, 0, false, false, 0}, // mode 0: the on-demand renderer
        {kPreviewSetRenderBackground, 1, 0, 0, false, true, 1},  // and back: a rendering proxy again
        {kPreviewSetRenderPlayRange, 3, 0, 0, false, true, 0},
        {kPreviewSetRenderBackground, 2, 0, 0, false, false, 0}, // mode 2 keeps the rendering proxy
        {kPreviewSetShowTC, 2, 1, 0, false, true, 0},
        {kPreviewSetPlayAllFrame, 2, 1, 1, false, true, 0},
        {kPreviewSetTimingWarning, 2, 1, 1, true, true, 0},
        {kPreviewSetShowTC, 2, 0, 1, true, false, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.gadget);
        // Reset for each click, so the count belongs to this step alone.
        gMade = 0;
        Send(201, s.gadget);
        EXPECT_EQ(IsProxyRenderingEnabled(), s.mode);
        EXPECT_EQ(GetShowTC(), s.showTC);
        EXPECT_EQ(GetPlayAllFrame(), s.playAll);
        EXPECT_EQ(GetTimingWarning(), s.warning);
        EXPECT_EQ(Selected(s.gadget), s.selected);
        EXPECT_EQ(gMade, s.rebuilt);
    }
    // The steps end in mode 2, which still renders.
    EXPECT_EQ(dynamic_cast<cProxyClipRender*>(mClip->mProxy) != nullptr, true);

    // The remote preview quality writes "1" on the next click, then "0"; each rebuilds every renderer.
    gMade = 0;
    // The stored "yes" counts as off, so the first click turns the setting on.
    Send(201, kPreviewSetRemoteQuality);
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"Remote"), cWString(u"PreviewQuality"), cWString())), "1");
    EXPECT_TRUE(Selected(kPreviewSetRemoteQuality));
    Send(201, kPreviewSetRemoteQuality);
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"Remote"), cWString(u"PreviewQuality"), cWString())), "0");
    EXPECT_FALSE(Selected(kPreviewSetRemoteQuality));
    EXPECT_EQ(gMade, 2);

    // Saving deletes the panel and writes what the panel set.
    SavePreviewSettings();
    EXPECT_EQ(Window(), nullptr);
    // Clicked twice above, so it is off again, while the other two were clicked once.
    EXPECT_EQ(Stored(u"ShowTC").ToInt(), 0);
    EXPECT_EQ(Stored(u"PlayAllFrame").ToInt(), 1);
    EXPECT_EQ(Stored(u"TimingWarning").ToInt(), 1);
}

TEST_F(PreviewSetPanel, ShowRaisesOrCreatesAndTheWindowReportsItsState) {
    ShowPreviewSetPanel();
    cAIRequester* window = Window();
    ASSERT_NE(window, nullptr) << "created when it did not exist";
    EXPECT_TRUE(window->mOpen);
    // Raising an open panel keeps the same window and reports nothing, which is why the list below
    // has two openings for three calls that follow a closed or missing panel or an open one.
    ShowPreviewSetPanel();
    EXPECT_EQ(Window(), window);
    EXPECT_EQ(window->SendEvent(104, nullptr), 0) << "the close box closes without deleting";
    EXPECT_FALSE(window->mOpen);
    ShowPreviewSetPanel();
    EXPECT_TRUE(window->mOpen);
    ClosePreviewSetPanel();
    EXPECT_FALSE(window->mOpen);
    // Checked before the layout and the deletion below, which may report events of their own.
    EXPECT_EQ(gEvents, (std::vector<uint32_t>{128, 129, 128, 129}));

    // The layout goes under its own prefix.
    cConfigFile file;
    cAILayoutEvent layout;
    layout.file = &file;
    layout.section = cWString(u"Room");
    window->SendEvent(kLayoutSaveEvent, &layout);
    // 191 is the width the panel is created with.
    EXPECT_EQ(file.GetInt(layout.section, cWString(u"PreviewSet-WinW"), 0), 191);
    // The panel was closed above, so if it is open after the load, that comes from this key.
    file.SetBool(layout.section, cWString(u"PreviewSet-WinVisible"), true);
    window->SendEvent(kLayoutLoadEvent, &layout);
    EXPECT_TRUE(window->mOpen);
    DeletePreviewSetPanel();
    EXPECT_EQ(Window(), nullptr);
}

} // namespace
