/*
 * Drives the display options through their public functions and through events sent to the panel,
 * and compares the stored values, the panel's gadgets and the configuration file. The fixture
 * gives a test a headless screen, a private configuration folder and, on request, a current clip.
 * A test usually starts with StartConfig, then NewClip if it needs clip values, then
 * LoadDisplayOptions, which also creates the panel that the helpers Release, Type and Step talk
 * to. The options, the panel, the seams and the rotation disk flags are shared by the whole
 * program, so SetUp and TearDown must put them back or one test would colour the next.
 */
#include "mainwindow/display_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/test_helpers.h"
#include "mainwindow/panel_toggles.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "projectwindow/view_gesture.h"
#include "shell/input_queue.h"

namespace {

// Stands in for the tools' side of the program and answers whether the stencil display is on from
// a flag the test sets.
struct cOptionNeighbours : nTools::cToolHooks {
    bool IsStencilDisplayOn() override { return stencilOn; }
    bool stencilOn = false;
};

// The clips whose selection was asked to be redrawn, in call order. It is at namespace scope
// because a seam is a plain function pointer, so its lambda cannot capture the fixture.
std::vector<cMultiProject*> gSelectionRedraws;

// A configuration set under a private $XDG_CONFIG_HOME, a headless screen and a current clip.
class DisplayOptionsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        nBase::nUserInteraction::SetLocalizedTextHook(IdText);
        nTools::InstallHooks(&mNeighbours);
        gSelectionRedraws.clear();
        // The other entries stay null, so the stencil colour and the screen colour pick run with
        // their defaults unless a test installs its own seams.
        cDisplayOptionsSeams seams;
        seams.refreshSelectionDisplay = [](cMultiProject* clip) { gSelectionRedraws.push_back(clip); };
        SetDisplayOptionsSeams(seams);
        GetDisplayOptions() = cDisplayOptions();
        nPanelToggles::ResetPanelToggles();
    }
    void TearDown() override {
        // The disk's visibility is a bit of the rotation disk flags and not a member of
        // cDisplayOptions, so resetting the struct below would not bring it back.
        SetRotationDiskFlags(kRotationDiskShown);
        // The panel may be absent here: a test need not create it, and SaveDisplayOptions deletes
        // it.
        if (GetDisplayOptionsWindow() != nullptr)
            cAIRequester::Delete(GetDisplayOptionsWindow());
        delete mDocument;
        SetDisplayOptionsSeams(cDisplayOptionsSeams());
        GetDisplayOptions() = cDisplayOptions();
        // mNeighbours is a member of the fixture and dies with it, so the tools must let go of its
        // address before that.
        nTools::InstallHooks(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cConfigManager::Destroy();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The text is appended as it stands to the installed template, so a caller passes the section
    // header too; an empty string gives a configuration without the section, which tests the
    // defaults.
    void StartConfig(const std::string& section) {
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n" + section);
        // Each start makes its set afresh from the template.
        std::filesystem::remove_all(mBase + "/root");
        std::filesystem::remove_all(mBase + "/xdg");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), PathOf(mBase + "/root").GetText());
        // A failed ASSERT only returns from this helper, not from the test, which is why callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    // Writes the file to disk and reads the set again from there.
    void ReopenConfig() {
        ASSERT_TRUE(SaveConfiguration());
        // Destroying the manager drops the values held in memory, so what is read afterwards must
        // have come from disk.
        cConfigManager::Destroy();
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), PathOf(mBase + "/root").GetText());
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    // Makes a storyboard and activates it, which gives GetCurrentProject its clip. The fixture
    // owns one document through mDocument, so a second call needs the first document deleted
    // beforehand.
    void NewClip() {
        mDocument = new cStoryboard(16, 8, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
    }
    // The fallback text makes a key that was not written differ from one written with an empty
    // value.
    static std::string Saved(const char16_t* key) {
        return Narrow(GetConfigString(u"DisplayOptions", cWString(key), cWString(u"<missing>")));
    }
    // Asks for the panel at each call instead of keeping a pointer, so the helpers below stay
    // right after Rebuild. Except for the null checks on Window itself, they need an existing
    // panel.
    static cAIRequester* Window() { return GetDisplayOptionsWindow(); }
    static std::string Text(int32_t gadget) { return Narrow(cAIRequester::GetGadgetText(Window(), gadget)); }
    static void Release(int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        Window()->SendEvent(201, &event);
    }
    // Puts the whole text into the field and then sends the release event, after which the tests
    // expect the value to be stored.
    static void Type(int32_t gadget, const char16_t* text) {
        cAIRequester::SetStringGadgetText(Window(), gadget, cWString(text));
        Release(gadget);
    }
    // Sends an arrow event with a signed count. The gadget is that of the arrows, one above the
    // field they change: 218 steps field 217, 822 steps 821.
    static void Step(int32_t gadget, int32_t d) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = d;
        Window()->SendEvent(212, &event);
    }
    // Deletes the panel and builds it again from the stored values.
    static void Rebuild() {
        cAIRequester::Delete(Window());
        // CreateDisplayOptionsPanel does nothing while a panel exists, so without this check a
        // panel that survived would show its old texts and pass for a new one.
        ASSERT_EQ(Window(), nullptr);
        CreateDisplayOptionsPanel();
        ASSERT_NE(Window(), nullptr);
    }

    cScopedDiskMap mDiskMap;
    // Members are initialised in the order of declaration: the folder must exist before mBase
    // takes its path, and mBase before the environment variable is built from it.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cOptionNeighbours mNeighbours;
    // Owned by the fixture and deleted in TearDown; a test that deletes it earlier must set it
    // back to null.
    cStoryboard* mDocument = nullptr;
};

// Splitting truncates and applying rounds, which together bring the default back: 64 x 255 / 128 =
// 127.5 gives 127, and 127 x 128 / 255 = 63.75 gives 64, or 0x40. With opacity 0 there is nothing
// to divide by, so the components become 0 and the old colour bytes are lost on writing back.
TEST(DisplayColors, SplitUnpremultipliesAndApplyRoundsBack) {
    struct cCase {
        uint32_t stored;
        cDisplayColorComponents split;
        uint32_t applied; // the components written back
    };
    const cCase cases[] = {
        {0x80404040u, {127, 127, 127, 128}, 0x80404040u}, // the animator disk's default
        {0xffffff00u, {255, 255, 0, 255}, 0xffffff00u},   // opaque: the bytes as they are
        {0x00123456u, {0, 0, 0, 0}, 0x00000000u},         // transparent: all components 0
        {0x80000000u, {0, 0, 0, 128}, 0x80000000u},       {0x01010101u, {255, 255, 255, 1}, 0x01010101u},
    };
    for (const cCase& c : cases) {
        GetDisplayOptions().animatorDiskColor = c.stored;
        SplitDisplayColors();
        const cDisplayColorComponents& got = GetDisplayColorComponents(kDisplayColorAnimatorDisk);
        EXPECT_EQ(got.red, c.split.red) << std::hex << c.stored;
        EXPECT_EQ(got.green, c.split.green) << std::hex << c.stored;
        EXPECT_EQ(got.blue, c.split.blue) << std::hex << c.stored;
        EXPECT_EQ(got.opacity, c.split.opacity) << std::hex << c.stored;
        ApplyDisplayColors();
        EXPECT_EQ(GetDisplayOptions().animatorDiskColor, c.applied) << std::hex << c.stored;
    }
    // A component with opacity 127 is premultiplied with rounding: 255 x 127 / 255 = 127, 100 x 127 / 255 = 49.8.
    cDisplayColorComponents& reticule = GetDisplayColorComponents(kDisplayColorReticule);
    // The reference points at the shared edit values, so this assignment is what
    // ApplyDisplayColors reads, and a later split shows through the same name.
    reticule = {255, 100, 0, 127};
    ApplyDisplayColors();
    EXPECT_EQ(GetDisplayOptions().reticuleColor, 0x7f7f3200u);
    // A stored colour whose red is above its opacity splits into a component above 255; written back under another
    // opacity it stays in its own byte.
    GetDisplayOptions().reticuleColor = 0x80ff0000u;
    SplitDisplayColors();
    // 255 x 255 / 128 = 508.0, and the split does not limit it.
    EXPECT_EQ(reticule.red, 508);
    reticule.opacity = 200;
    ApplyDisplayColors();
    // 508 x 200 / 255 is about 398, or 0x18e, whose high bit would run into the opacity byte; the
    // result is held at 255, not at the opacity 200.
    EXPECT_EQ(GetDisplayOptions().reticuleColor, 0xc8ff0000u);
    // This test has no fixture, so it restores the shared values itself, and splits again so that
    // the edit values match them.
    GetDisplayOptions() = cDisplayOptions();
    SplitDisplayColors();
}

TEST_F(DisplayOptionsTest, TheSectionIsReadWithItsDefaultsAndClampedValues) {
    struct cCase {
        std::string section;
        int32_t hudAlpha;
        uint32_t cameraColor;
        bool attenuationOn;
    };
    // The default of 128 applies only when the key is absent: "abc" counts as 0 and is then raised
    // to 32, while 900 is lowered to 255. A colour is stored as red, green, blue, opacity, so "1 2
    // 3 4" becomes 0x04010203 with the opacity moved to the top byte. The bytes are taken as they
    // are, without premultiplying: "10 20" keeps its red and green although its opacity is 0.
    const cCase cases[] = {
        {"", 128, 0xff8080ffu, false},
        {"[DisplayOptions]\nHUDALPHA=0\nLAYERATTENUATIONACTIVATE=1\n", 32, 0xff8080ffu, true},
        {"[DisplayOptions]\nHUDALPHA=abc\nLAYERATTENUATIONACTIVATE=yes\n", 32, 0xff8080ffu, false},
        {"[DisplayOptions]\nHUDALPHA=31\n", 32, 0xff8080ffu, false},
        {"[DisplayOptions]\nHUDALPHA=32\nCOLORCAMERA=1 2 3 4\n", 32, 0x04010203u, false},
        {"[DisplayOptions]\nHUDALPHA=900\nCOLORCAMERA=10 20\n", 255, 0x000a1400u, false}, // missing numbers are 0
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.section);
        ASSERT_NO_FATAL_FAILURE(StartConfig(c.section));
        ASSERT_NO_FATAL_FAILURE(NewClip());
        // Without this a row could pass on a value left by the row before it.
        GetDisplayOptions() = cDisplayOptions();
        LoadDisplayOptions();
        EXPECT_EQ(GetHudAlpha(), c.hudAlpha);
        EXPECT_EQ(GetDisplayOptions().cameraColor, c.cameraColor);
        EXPECT_EQ(GetCurrentProject()->mAttenuationActive != 0, c.attenuationOn);
        ASSERT_NE(Window(), nullptr) << "loading creates the panel";
        EXPECT_FALSE(Window()->mOpen) << "without opening it";
        cAIRequester::Delete(Window());
        delete mDocument;
        // TearDown deletes mDocument as well, so the pointer must not keep the deleted clip.
        mDocument = nullptr;
        cConfigManager::Destroy();
    }
}

// Takes each stored value away from its default, saves, reads the file again and loads. The
// defaults are on for the disk, the camera and the reticule and off for following and attenuation,
// so one switch each is enough to tell a saved value from a default.
TEST_F(DisplayOptionsTest, SwitchesAndColoursGoThroughARealFileAndComeBack) {
    ASSERT_NO_FATAL_FAILURE(StartConfig("[DisplayOptions]\nCOLORRETICULE=10 20 30 40\n"));
    ASSERT_NO_FATAL_FAILURE(NewClip());
    LoadDisplayOptions();
    EXPECT_EQ(GetDisplayOptions().reticuleColor, 0x280a141eu);
    SwitchAnimatorDisk();
    SwitchShowCamera();
    SwitchFollowCamera();
    SwitchReticule();
    SwitchLayerAttenuation();
    GetCurrentProject()->mAttenuation = 0.35;
    // Written straight to the pixel, past the edit values. It is saved as its own bytes, 0x22 0x33
    // 0x44 0x11, which gives "34 51 68 17", so saving neither un-premultiplies nor takes the
    // panel's components.
    GetDisplayOptions().passepartoutColor = 0x11223344u;
    GetDisplayOptions().hudAlpha = 200;
    SaveDisplayOptions();
    EXPECT_EQ(Window(), nullptr) << "saving deletes the panel";

    const struct {
        const char16_t* key;
        const char* value;
    } written[] = {
        {u"SHOWANIMATORDISK", "0"},
        {u"SHOWCAMERA", "0"},
        {u"FOLLOWCAMERA", "1"},
        {u"SHOWRETICULE", "0"},
        {u"COLORANIMATORDISK", "64 64 64 128"},
        {u"COLORRETICULE", "10 20 30 40"},
        {u"COLORCAMERA", "128 128 255 255"},
        {u"COLORPASSEPARTOUT", "34 51 68 17"},
        {u"HUDALPHA", "200"},
        {u"LAYERATTENUATION", "0.350000"},
        {u"LAYERATTENUATIONACTIVATE", "1"},
    };
    ASSERT_NO_FATAL_FAILURE(ReopenConfig());
    for (const auto& w : written)
        EXPECT_EQ(Saved(w.key), w.value) << Narrow(cWString(w.key));

    // A fresh start reads back what was written.
    const cDisplayOptions before = GetDisplayOptions();
    // The options, the disk flag and the clip's attenuation are all moved away from what was
    // saved, so the checks below can only pass if loading sets them again.
    GetDisplayOptions() = cDisplayOptions();
    SetRotationDiskFlags(kRotationDiskShown);
    GetCurrentProject()->mAttenuation = 0.2;
    GetCurrentProject()->mAttenuationActive = 0;
    LoadDisplayOptions();
    const cDisplayOptions& after = GetDisplayOptions();
    EXPECT_FALSE(IsAnimatorDiskShown());
    // The user's bit was the only one set before loading, so clearing it leaves the whole word at
    // 0. The selection switch is not compared below because it is not stored.
    EXPECT_EQ(GetRotationDiskFlags(), 0);
    EXPECT_EQ(after.showCamera, before.showCamera);
    EXPECT_EQ(after.followCamera, before.followCamera);
    EXPECT_EQ(after.showReticule, before.showReticule);
    EXPECT_EQ(after.animatorDiskColor, before.animatorDiskColor);
    EXPECT_EQ(after.reticuleColor, before.reticuleColor);
    EXPECT_EQ(after.cameraColor, before.cameraColor);
    EXPECT_EQ(after.passepartoutColor, before.passepartoutColor);
    EXPECT_EQ(after.hudAlpha, before.hudAlpha);
    EXPECT_DOUBLE_EQ(GetCurrentProject()->mAttenuation, 0.35);
    EXPECT_EQ(GetCurrentProject()->mAttenuationActive, 1);
}

TEST_F(DisplayOptionsTest, EachSwitchFlipsItsValueAndThePanelsToggle) {
    ASSERT_NO_FATAL_FAILURE(StartConfig(""));
    ASSERT_NO_FATAL_FAILURE(NewClip());
    LoadDisplayOptions();
    cMultiProject* clip = GetCurrentProject();
    // One row for each switch, with the gadget that shows it and a way to read its value. The
    // stencil, paper and attenuation values belong to the clip, so the readers take it as an
    // argument; the others ignore it.
    const struct {
        void (*flip)();
        int32_t gadget;
        bool (*value)(const cMultiProject*);
        const char* action; // the action row that runs the switch; null for none
    } switches[] = {
        {SwitchAnimatorDisk, 219, [](const cMultiProject*) { return IsAnimatorDiskShown(); }, nullptr},
        {SwitchShowCamera, 1219, [](const cMultiProject*) { return GetDisplayOptions().showCamera; },
         "ToggleShowCamera"},
        {SwitchFollowCamera, 1230, [](const cMultiProject*) { return GetDisplayOptions().followCamera; },
         "ToggleFollowCamera"},
        {SwitchReticule, 234, [](const cMultiProject*) { return GetDisplayOptions().showReticule != 0; }, nullptr},
        {SwitchShowSelection, 700, [](const cMultiProject*) { return GetDisplayOptions().showSelection != 0; },
         "ToggleShowSelection"},
        {SwitchShowStencil, 501, [](const cMultiProject* c) { return (c->mBackgroundFlags & 0x80) != 0; },
         "ToggleShowStencil"},
        {SwitchShowPaper, 600, [](const cMultiProject* c) { return (c->mBackgroundFlags & 0x20) != 0; },
         "ToggleShowPaper"},
        {SwitchLayerAttenuation, 802, [](const cMultiProject* c) { return c->mAttenuationActive != 0; },
         "ToggleLayerAttenuation"},
    };
    // The value is turned by a direct call, by the panel's gadget and, where there is one, twice
    // by the action. Each row therefore ends on the value it began with, and the rows do not
    // depend on their order.
    for (const auto& s : switches) {
        SCOPED_TRACE(s.gadget);
        const bool before = s.value(clip);
        EXPECT_EQ(Window()->IsGadgetSelected(s.gadget), before) << "built with the value";
        s.flip();
        EXPECT_NE(s.value(clip), before);
        EXPECT_EQ(Window()->IsGadgetSelected(s.gadget), !before);
        // The panel's toggle runs the same switch.
        Release(s.gadget);
        EXPECT_EQ(s.value(clip), before);
        EXPECT_EQ(Window()->IsGadgetSelected(s.gadget), before);
        // So does its action.
        if (s.action != nullptr) {
            RunActionList(s.action);
            EXPECT_NE(s.value(clip), before);
            EXPECT_EQ(Window()->IsGadgetSelected(s.gadget), !before);
            RunActionList(s.action);
            EXPECT_EQ(s.value(clip), before);
        }
    }
    // Without the paint context's stencil display the selection is not redrawn; with it, it is.
    EXPECT_TRUE(gSelectionRedraws.empty());
    // The loop ran the selection switch four times with this flag off and recorded nothing; one
    // more call with it on must record the current clip exactly once.
    mNeighbours.stencilOn = true;
    SwitchShowSelection();
    EXPECT_EQ(gSelectionRedraws, std::vector<cMultiProject*>{clip});
}

TEST_F(DisplayOptionsTest, OpacityFieldsStoreWhatIsTypedAndShowItTruncated) {
    ASSERT_NO_FATAL_FAILURE(StartConfig(""));
    LoadDisplayOptions();
    // The default animator disk shows as 50 percent.
    EXPECT_EQ(Text(217), "50");
    // The field keeps the percentage typed, limited to 100, while the stored opacity is a whole
    // number from 0 to 255, so a panel built anew can show one less. Typing 75 stores 191 (191.25
    // truncated), and 191 x 100 / 255 = 74.9 shows as 74. Typing 20 stores exactly 51 and comes
    // back as 20.
    const struct {
        int32_t field;
        const char16_t* typed;
        const char* shown;
        int32_t opacity;
        const char* rebuilt;
    } cases[] = {
        {217, u"50", "50", 127, "49"}, {217, u"100", "100", 254, "99"}, {217, u"250", "100", 254, "99"},
        {1217, u"0", "0", 0, "0"},     {1222, u"20", "20", 51, "20"},   {232, u"75", "75", 191, "74"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Type(c.field, c.typed);
        EXPECT_EQ(Text(c.field), c.shown);
        ASSERT_NO_FATAL_FAILURE(Rebuild());
        EXPECT_EQ(Text(c.field), c.rebuilt);
    }
    EXPECT_EQ(GetDisplayOptions().animatorDiskColor >> 24, 254u);
    // Opacity 0 premultiplies red, green and blue to 0 too, so the whole pixel is 0 and not just
    // its top byte.
    EXPECT_EQ(GetDisplayOptions().cameraColor, 0u);
    EXPECT_EQ(GetDisplayOptions().reticuleColor >> 24, 191u);

    // The arrows step the opacity by their count, clamped.
    Step(218, -300);
    EXPECT_EQ(Text(217), "0");
    EXPECT_EQ(GetDisplayOptions().animatorDiskColor, 0u);
    Step(218, 128);
    EXPECT_EQ(Text(217), "50");
    EXPECT_EQ(GetDisplayOptions().animatorDiskColor >> 24, 128u);
}

TEST_F(DisplayOptionsTest, OverlayOpacityIsKeptBetween32And255) {
    ASSERT_NO_FATAL_FAILURE(StartConfig(""));
    LoadDisplayOptions();
    // The typed percentage is converted first and limited afterwards: 5 gives 12, which is raised
    // to 32, and 32 x 100 / 255 = 12.5 shows as 12. Unlike the colour fields, this one shows the
    // stored value at once, so 50 is stored as 127 and turns into 49.
    const struct {
        const char16_t* typed;
        int32_t alpha;
        const char* shown;
    } cases[] = {{u"5", 32, "12"}, {u"100", 255, "100"}, {u"50", 127, "49"}, {u"0", 32, "12"}};
    for (const auto& c : cases) {
        Type(821, c.typed);
        EXPECT_EQ(GetHudAlpha(), c.alpha) << Narrow(cWString(c.typed));
        EXPECT_EQ(Text(821), c.shown);
    }
    Step(822, 1000);
    EXPECT_EQ(GetHudAlpha(), 255);
    Step(822, -1000);
    EXPECT_EQ(GetHudAlpha(), 32);
}

// The clip keeps these amounts as fractions while the panel shows percent: 150 is limited to 100
// and stored as 1.0, and -250 to -100 and stored as -1.0. The arrows count in percent here, so 100
// - 30 shows 70 and stores about 0.7.
TEST_F(DisplayOptionsTest, ClipValuesAreClampedAndShown) {
    ASSERT_NO_FATAL_FAILURE(StartConfig(""));
    ASSERT_NO_FATAL_FAILURE(NewClip());
    LoadDisplayOptions();
    cMultiProject* clip = GetCurrentProject();
    EXPECT_EQ(Text(800), "20");
    EXPECT_EQ(Text(810), "10");
    EXPECT_EQ(Text(812), "-10");
    Type(800, u"150");
    EXPECT_EQ(Text(800), "100");
    EXPECT_DOUBLE_EQ(clip->mAttenuation, 1.0);
    Step(801, -30);
    EXPECT_EQ(Text(800), "70");
    EXPECT_NEAR(clip->mAttenuation, 0.7, 1e-9);
    Type(812, u"-250");
    EXPECT_EQ(Text(812), "-100");
    EXPECT_DOUBLE_EQ(clip->mCheckboardValue2, -1.0);
    Step(811, 500);
    EXPECT_EQ(Text(810), "100");
    EXPECT_DOUBLE_EQ(clip->mCheckboardValue1, 1.0);

    // Set from outside, shown on request.
    clip->mAttenuation = 0.42;
    clip->mAttenuationActive = 1;
    // Writing the clip's fields does not tell the panel, so whoever sets them from outside must
    // make this call for the field and the toggle to follow.
    RefreshDisplayOptionsForClip();
    EXPECT_EQ(Text(800), "42");
    EXPECT_TRUE(Window()->IsGadgetSelected(802));
}

TEST_F(DisplayOptionsTest, OnlyTheColourOpacityFieldsDropNonDigitsWhileTyping) {
    ASSERT_NO_FATAL_FAILURE(StartConfig(""));
    LoadDisplayOptions();
    for (const int32_t gadget : {503, 821, 1217, 1222, 217, 800}) {
        // The panel's callback edits the text inside this record, so the record is read again
        // after the event. The filter drops the minus sign as well as the letter: "1a2-" becomes
        // "12".
        cStringChangeRecord change{gadget, cWString(u"1a2-"), 4, false};
        Window()->SendEvent(106, &change);
        // Of the fields tried, 217 and 800 take the text unchanged.
        const bool filtered = gadget != 217 && gadget != 800;
        EXPECT_EQ(Narrow(change.text), filtered ? "12" : "1a2-") << gadget;
    }
}

TEST_F(DisplayOptionsTest, ScriptStencilColourChangeIsShownOnTheSwatch) {
    ASSERT_NO_FATAL_FAILURE(StartConfig(""));
    // Static, so that the two lambdas can use it without a capture and still convert to plain
    // function pointers.
    static uint32_t stencil = 0x80000080u;
    cDisplayOptionsSeams seams;
    seams.getStencilColor = [] { return stencil; };
    seams.setStencilColor = [](uint32_t color) { stencil = color; };
    // Must come before loading, because the panel takes its stencil colour through these calls
    // when it is created.
    SetDisplayOptionsSeams(seams);
    LoadDisplayOptions();
    // The swatch shows the colour un-premultiplied and opaque: blue 128 at opacity 128 is 128 x
    // 255 / 128 = 255. The opacity appears only in field 503, as 50 percent.
    EXPECT_EQ(cAIRequester::GetGadgetColor(Window(), 502), 0xff0000ffu);
    EXPECT_EQ(Text(503), "50");
    stencil = 0xffff0000u;
    RefreshStencilColorGadgets();
    EXPECT_EQ(cAIRequester::GetGadgetColor(Window(), 502), 0xffff0000u);
    EXPECT_EQ(Text(503), "100");
    // Edits of the panel go to the main settings' colour.
    Type(503, u"0");
    EXPECT_EQ(stencil, 0u);
}

TEST_F(DisplayOptionsTest, EscapeDuringASwatchPickMakesTheColourBlack) {
    ASSERT_NO_FATAL_FAILURE(StartConfig(""));
    LoadDisplayOptions();
    OpenDisplayOptionsWindow();
    // The key events, 0xff1b being the X11 keysym of Escape, are queued before the release because
    // the pick tracks the pointer while that release is being handled.
    mDisplay->PushKey(0xff1b, true, "\x1b");
    mDisplay->PushKey(0xff1b, false, "\x1b");
    Release(1216);
    // A cancelled pick counts as picking black. The camera colour was opaque, so the pixel is
    // 0xff000000 and not 0.
    EXPECT_EQ(GetDisplayOptions().cameraColor, 0xff000000u);
    EXPECT_EQ(cAIRequester::GetGadgetColor(Window(), 1216), 0xff000000u);
}

TEST_F(DisplayOptionsTest, OpeningClosingAndTheLayoutPrefix) {
    ASSERT_NO_FATAL_FAILURE(StartConfig(""));
    // Nothing was loaded, so this call has to create the panel as well as open it.
    OpenDisplayOptionsWindow();
    cAIRequester* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->mOpen);
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelDisplayOptions));
    // The close box only closes it; the same window opens again.
    cAIWindowGeometry geometry;
    // Event 104 is what the close box sends. The panel object stays alive, and the panel toggles
    // must hear of the closing, or they would go on reporting it as open.
    EXPECT_EQ(window->SendEvent(104, &geometry), 0);
    EXPECT_FALSE(window->mOpen);
    EXPECT_EQ(Window(), window);
    EXPECT_FALSE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelDisplayOptions));
    OpenDisplayOptionsWindow();
    EXPECT_EQ(Window(), window);
    EXPECT_TRUE(window->mOpen);
    CloseDisplayOptionsWindow();
    EXPECT_FALSE(window->mOpen);

    // Receives the layout in memory. The event names the room's section, and the panel puts
    // "DisplayOptions-" before its keys, which keeps them apart from other keys in the same
    // section.
    cConfigFile file;
    cAILayoutEvent store{&file, cWString(u"Room-1")};
    window->SendEvent(kLayoutSaveEvent, &store);
    EXPECT_TRUE(file.HasKey(cWString(u"Room-1"), cWString(u"DisplayOptions-WinX")));
    EXPECT_TRUE(file.HasKey(cWString(u"Room-1"), cWString(u"DisplayOptions-WinVisible")));
    // The panel was closed when its layout was saved, so the visible key is set by hand to make
    // the load open it.
    file.SetInt(cWString(u"Room-1"), cWString(u"DisplayOptions-WinVisible"), 1);
    window->SendEvent(kLayoutLoadEvent, &store);
    EXPECT_TRUE(window->mOpen) << "a room that shows the panel opens it";
}

} // namespace
