// The colour panel's frame on the headless display: the window with its swatch row, mode field and content area, the
// sub-panels it drives through their contract, its sizes per mode and the pen colour refresh.
#include "panels/colour/color_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "formats/deep_file.h"
#include "gui/button.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/req_bin.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "panels/colour/color_panel_sliders.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/color_sub_panels.h"
#include "panels/colour/current_color.h"
#include "panels/colour/empty_sub_panel.h"
#include "panels/colour/internal/config_set_test_support.h"
#include "panels/colour/internal/pixel_test_support.h"
#include "shell/main_window.h"

namespace {

uint32_t OpaqueArgb(cRGBAPixel c) {
    return 0xff000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// A sub-panel that logs what the frame asks of it and has the content size it is given.
class cStubSubPanel : public cColorSubPanel {
public:
    explicit cStubSubPanel(std::string name, int32_t height = kColorContentFree, int32_t width = kColorContentFree)
        : mName(std::move(name)), mHeight(height), mWidth(width) {}
    void Clear() override {
        mLog.push_back(mName + " clear");
        cColorSubPanel::Clear();
    }
    void Build(cAIRequester* area) override {
        cColorSubPanel::Build(area);
        mLog.push_back(mName + " build");
        // One gadget of its own, which the next Clear removes.
        area->AddText(1, cIntRect{false, 0, 0, 20, 10}, cWString(u"x"));
    }
    int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data) override {
        if (code == 201)
            mLog.push_back(mName + " released");
        return cColorSubPanel::HandleEvent(area, code, data);
    }
    void SyncToCurrentColor() override { mLog.push_back(mName + " sync"); }
    void ShowInfo(const cWString& text) override { mLog.push_back(mName + " info" + Narrow(text)); }
    void LoadSettings() override { mLog.push_back(mName + " load"); }
    void SaveSettings() override { mLog.push_back(mName + " save"); }
    int32_t ContentHeight() const override { return mHeight; }
    int32_t ContentWidth() const override { return mWidth; }

    static std::vector<std::string> mLog;

private:
    std::string mName;
    int32_t mHeight;
    int32_t mWidth;
};
std::vector<std::string> cStubSubPanel::mLog;

// The mode menu answers what the test chose, and remembers what it offered.
class cMenuChoice : public nColorPanel::cColorPanelHooks {
public:
    int32_t PopupModeMenu(cAIRequester*, const int32_t* modes, int32_t count, int32_t current) override {
        mOffered.assign(modes, modes + count);
        mCurrent = current;
        return mChoice;
    }
    void SetColorPanelButton(bool on) override { mButton.push_back(on); }
    int32_t mChoice = -1;
    std::vector<int32_t> mOffered;
    int32_t mCurrent = -1;
    std::vector<bool> mButton;
};

class ColorPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        cStubSubPanel::mLog.clear();
        ResetCurrentColor();
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nColorPanel::InstallHooks(&mMenu);
        *nCurrentColor::Hooks().PenColorAddress(0) = Color(255, 128, 0);
        *nCurrentColor::Hooks().PenColorAddress(1) = Color(0, 0, 7);
    }
    void TearDown() override {
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nColorPanel::InstallHooks(nullptr);
        ResetCurrentColor();
        cRequesterScreenTest::TearDown();
    }
    static cAIRequester* Window() { return GetColorPickerPanel(); }
    static void Press(int32_t id, int32_t buttons = 1) {
        cAIPointerEvent pointer;
        pointer.gadget = id;
        pointer.buttons = buttons;
        Window()->SendEvent(200, &pointer);
    }
    static void Release(int32_t id, int32_t buttons = 1) {
        cAIPointerEvent pointer;
        pointer.gadget = id;
        pointer.buttons = buttons;
        Window()->SendEvent(201, &pointer);
    }
    static cIntPoint InnerSize() {
        int32_t width = 0;
        int32_t height = 0;
        Window()->GetInnerSize(&width, &height);
        return {width, height};
    }

    cMenuChoice mMenu;
};

TEST_F(ColorPanelTest, OpensWithTheSwatchRowModeFieldAndContentArea) {
    OpenColorPickerPanel(-1);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(IsColorPickerPanelOpen());
    EXPECT_EQ(mMenu.mButton, std::vector<bool>{true});
    for (int32_t id : {kColorPanelPickAButton, kColorPanelPickBButton, kColorPanelASwatch, kColorPanelBSwatch,
                       kColorPanelEditedFrame, kColorPanelHistoryField, kColorPanelSwapButton, kColorPanelSeparator,
                       kColorPanelModeField, kColorPanelContent})
        EXPECT_TRUE(Window()->HasGadget(id)) << id;
    EXPECT_NE(GetColorPickerContentArea(), nullptr);
    // The swatches show the pens.
    EXPECT_EQ(cAIRequester::GetGadgetColor(Window(), kColorPanelASwatch), OpaqueArgb(Color(255, 128, 0)));
    EXPECT_EQ(cAIRequester::GetGadgetColor(Window(), kColorPanelBSwatch), OpaqueArgb(Color(0, 0, 7)));
    // The A and B cells of the default width are 70 columns each, with the frame around the edited A swatch.
    cIntRect a;
    cIntRect b;
    cIntRect frame;
    ASSERT_EQ(Window()->GetGadgetRect(kColorPanelASwatch, &a), 0);
    ASSERT_EQ(Window()->GetGadgetRect(kColorPanelBSwatch, &b), 0);
    ASSERT_EQ(Window()->GetGadgetRect(kColorPanelEditedFrame, &frame), 0);
    EXPECT_EQ(a.width, 68);
    EXPECT_EQ(b.width, 68);
    EXPECT_EQ(frame.x, a.x - 1);
    EXPECT_EQ(frame.width, 70);

    CloseColorPickerPanel();
    EXPECT_FALSE(IsColorPickerPanelOpen());
    EXPECT_EQ(mMenu.mButton, (std::vector<bool>{true, false}));
    // A second opening reuses the window.
    cAIRequester* window = Window();
    OpenColorPickerPanel(-1);
    EXPECT_EQ(Window(), window);
    EXPECT_TRUE(IsColorPickerPanelOpen());

    // Deleting the window takes its content area with it, also when no sub-panel took the area.
    const int32_t before = GetRequesterRegistry().Count();
    DeleteColorPickerPanel();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(GetRequesterRegistry().Count(), before - 2);
}

TEST_F(ColorPanelTest, TheModeFieldSwitchesSubPanelsThroughTheirContract) {
    cStubSubPanel wheel("wheel");
    cStubSubPanel sliders("sliders", 40);
    RegisterColorSubPanel(kColorModeChromaticWheel, &wheel);
    RegisterColorSubPanel(kColorModeSliders, &sliders);
    OpenColorPickerPanel(-1);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(GetColorPickerPanelMode(), kColorModeChromaticWheel);
    ASSERT_NE(wheel.GetArea(), nullptr);
    EXPECT_EQ(wheel.GetArea(), GetColorPickerContentArea());
    EXPECT_EQ(sliders.GetArea(), nullptr);

    // The menu offers the modes in their order with the current one marked; the choice rebuilds the window: every
    // sub-panel is cleared, then the chosen one is built into the new area. The sliders show no info text.
    cStubSubPanel::mLog.clear();
    mMenu.mChoice = kColorModeSliders;
    Press(kColorPanelModeField);
    EXPECT_EQ(mMenu.mOffered, (std::vector<int32_t>{7, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mMenu.mCurrent, kColorModeChromaticWheel);
    EXPECT_EQ(GetColorPickerPanelMode(), kColorModeSliders);
    ASSERT_FALSE(cStubSubPanel::mLog.empty());
    EXPECT_EQ(cStubSubPanel::mLog.back(), "sliders build");
    EXPECT_NE(std::find(cStubSubPanel::mLog.begin(), cStubSubPanel::mLog.end(), "wheel clear"),
              cStubSubPanel::mLog.end());
    EXPECT_EQ(wheel.GetArea(), nullptr);
    EXPECT_EQ(sliders.GetArea(), GetColorPickerContentArea());
    // The sliders fix the height: their content plus the frame.
    EXPECT_EQ(InnerSize().y, UiScale(40 + kColorPanelFrameHeight));
    EXPECT_EQ(InnerSize().x, UiScale(kColorPanelMinWidth));

    // The shown sub-panel's gadgets get the area's events.
    cAIPointerEvent pointer;
    pointer.gadget = 1;
    GetColorPickerContentArea()->SendEvent(201, &pointer);
    EXPECT_EQ(cStubSubPanel::mLog.back(), "sliders released");

    // A pen change reaches the shown sub-panel only.
    cStubSubPanel::mLog.clear();
    OnPenColorChanged();
    EXPECT_EQ(cStubSubPanel::mLog, std::vector<std::string>{"sliders sync"});
    // The mixers do not follow the pen.
    cStubSubPanel mixer("mixer");
    RegisterColorSubPanel(kColorModeMixer, &mixer);
    mMenu.mChoice = kColorModeMixer;
    Press(kColorPanelModeField);
    EXPECT_EQ(mixer.GetArea(), GetColorPickerContentArea());
    cStubSubPanel::mLog.clear();
    OnPenColorChanged();
    ASSERT_EQ(cStubSubPanel::mLog.size(), 1u);
    EXPECT_EQ(cStubSubPanel::mLog[0].rfind("mixer info", 0), 0u);

    // Back to the wheel: free height again, and the wheel shows the info text.
    SetLocalizedText(nullptr, 21430, "R", 0, cWString(u"R"));
    SetLocalizedText(nullptr, 21431, "G", 0, cWString(u"G"));
    SetLocalizedText(nullptr, 21432, "B", 0, cWString(u"B"));
    cStubSubPanel::mLog.clear();
    mMenu.mChoice = kColorModeChromaticWheel;
    Press(kColorPanelModeField);
    EXPECT_EQ(cStubSubPanel::mLog.back(), "wheel infoR:255 G:128 B:000");
    EXPECT_EQ(InnerSize().y, std::max(GetColorPickerRequestedHeight(), UiScale(kColorPanelMinHeight)));

    // A cancelled menu, mode 6 and modes out of range change nothing.
    cStubSubPanel::mLog.clear();
    for (int32_t choice : {-1, kColorModeNone, 8, 99}) {
        mMenu.mChoice = choice;
        Press(kColorPanelModeField);
        SelectColorPickerTab(choice);
        EXPECT_EQ(GetColorPickerPanelMode(), kColorModeChromaticWheel) << choice;
    }
    EXPECT_TRUE(cStubSubPanel::mLog.empty());
    // Opening in the current mode does not switch.
    OpenColorPickerPanel(kColorModeChromaticWheel);
    EXPECT_TRUE(cStubSubPanel::mLog.empty());
}

// A palette whose cells are 20 units wide.
class cSnappingSubPanel : public cStubSubPanel {
public:
    cSnappingSubPanel() : cStubSubPanel("palette") {}
    int32_t SnapWidth(int32_t width) const override { return width - width % 20; }
};

// The mode menu marks the current mode, but its items are plain choices: a toggle item would only flip its mark on a
// click and keep the menu open, so no mode could be chosen with one click.
TEST_F(ColorPanelTest, TheModeMenuOffersPlainChoicesWithTheCurrentModeMarked) {
    cAIMenu menu;
    nColorPanel::BuildModeMenu(menu, kColorModeMenuOrder, int32_t(std::size(kColorModeMenuOrder)), 4);
    cValueArray<int32_t> toggles;
    cValueArray<uint8_t> states;
    menu.CollectItems(&toggles, &states);
    EXPECT_EQ(toggles.Count(), 0);
    const cAIMenuItem* tree = menu.BuildTree();
    int32_t i = 0;
    for (; tree[i].label != nullptr; ++i) {
        ASSERT_LT(i, int32_t(std::size(kColorModeMenuOrder)));
        EXPECT_EQ(tree[i].id, kColorModeMenuOrder[i]);
        EXPECT_EQ((tree[i].flags & kMenuItemMarked) != 0, kColorModeMenuOrder[i] == 4) << i;
    }
    EXPECT_EQ(i, int32_t(std::size(kColorModeMenuOrder)));
}

TEST_F(ColorPanelTest, ContentSizesPerMode) {
    cSnappingSubPanel palette;
    RegisterColorSubPanel(kColorModePalette, &palette);
    cStubSubPanel sliders("sliders", 40);
    cStubSubPanel variation("variation", 181, 179);
    RegisterColorSubPanel(kColorModeSliders, &sliders);
    RegisterColorSubPanel(kColorModeVariation, &variation);
    RegisterColorSubPanel(kColorModeEmpty, &GetColorPanelEmpty());
    OpenColorPickerPanel(kColorModeVariation);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(InnerSize().x, UiScale(179 + 12));
    EXPECT_EQ(InnerSize().y, UiScale(181 + 59));
    SelectColorPickerTab(kColorModeEmpty);
    EXPECT_EQ(InnerSize().y, UiScale(59));
    EXPECT_EQ(InnerSize().x, UiScale(kColorPanelMinWidth));

    // The size query keeps the rule and the minimum.
    struct cCase {
        int32_t mode;
        int32_t width;
        int32_t height;
        int32_t expectedWidth;
        int32_t expectedHeight;
    };
    const cCase kCases[] = {
        {kColorModeSliders, 300, 300, 300, 40 + 59},
        {kColorModeSliders, 10, 10, 191, 40 + 59},
        {kColorModeVariation, 400, 50, 179 + 12, 181 + 59},
        {kColorModeEmpty, 250, 300, 250, 95},
        {kColorModeMixer, 250, 300, 250, 300},
        {kColorModeMixer, 20, 20, 191, 95},
        // The palette's width takes whole cells: 300 - 12 = 288 gives 280.
        {kColorModePalette, 300, 200, 292, 200},
        {kColorModePalette, 100, 200, 191, 200},
    };
    for (const cCase& c : kCases) {
        SelectColorPickerTab(c.mode);
        // Switching modes keeps the requested width; only the size query snaps it.
        if (c.mode == kColorModePalette) {
            EXPECT_EQ(InnerSize().x, UiScale(kColorPanelMinWidth));
        }
        cAILayoutRect rect(0, 0, UiScale(c.width), UiScale(c.height), 0);
        Window()->SendEvent(107, &rect);
        EXPECT_EQ(rect.width, UiScale(c.expectedWidth)) << c.mode << " " << c.width;
        EXPECT_EQ(rect.height, UiScale(c.expectedHeight)) << c.mode << " " << c.height;
    }
}

TEST_F(ColorPanelTest, BoundsRequestsAndResizesKeepTheRequestedSizeOfFreeModes) {
    cStubSubPanel sliders("sliders", 40);
    cStubSubPanel mixer("mixer");
    RegisterColorSubPanel(kColorModeSliders, &sliders);
    RegisterColorSubPanel(kColorModeMixer, &mixer);
    OpenColorPickerPanel(kColorModeMixer);
    ASSERT_NE(Window(), nullptr);
    int32_t x = 0;
    int32_t y = 0;
    Window()->GetNormalPosition(&x, &y);
    cAILayoutRect request(x, y, UiScale(250), UiScale(300), 0);
    Window()->SendEvent(105, &request);
    EXPECT_EQ(GetColorPickerRequestedWidth(), UiScale(250));
    EXPECT_EQ(GetColorPickerRequestedHeight(), UiScale(300));
    EXPECT_EQ(InnerSize().x, UiScale(250));
    // Too small a request is held at the minimum.
    cAILayoutRect tiny(x, y, 5, 5, 0);
    Window()->SendEvent(105, &tiny);
    EXPECT_EQ(GetColorPickerRequestedWidth(), UiScale(kColorPanelMinWidth));
    EXPECT_EQ(InnerSize().y, UiScale(kColorPanelMinHeight));
    Window()->SendEvent(105, &request);

    // The sliders fix the height and keep the requested height for the free modes.
    SelectColorPickerTab(kColorModeSliders);
    EXPECT_EQ(InnerSize().y, UiScale(99));
    EXPECT_EQ(GetColorPickerRequestedHeight(), UiScale(300));
    SelectColorPickerTab(kColorModeMixer);
    EXPECT_EQ(InnerSize().x, UiScale(250));
    EXPECT_EQ(InnerSize().y, UiScale(300));

    // Fitting to a content size: the frame around it, never below the minimum; the scribble colours' frame is lower
    // and they show no mode field.
    FitColorPickerPanel(300, 100);
    EXPECT_EQ(InnerSize().x, UiScale(312));
    EXPECT_EQ(InnerSize().y, UiScale(159));
    cStubSubPanel scribbles("scribbles", 55);
    RegisterColorSubPanel(kColorSlotScribbleColors, &scribbles);
    SetScribbleColorsMode(true);
    EXPECT_TRUE(IsScribbleColorsMode());
    EXPECT_EQ(InnerSize().y, UiScale(55 + 40));
    EXPECT_FALSE(Window()->HasGadget(kColorPanelModeField));
    EXPECT_EQ(scribbles.GetArea(), GetColorPickerContentArea());
    SelectColorPickerTab(kColorModeSliders); // ignored while the scribble colours are shown
    EXPECT_EQ(GetColorPickerPanelMode(), kColorModeMixer);
    FitColorPickerPanel(10, 100);
    EXPECT_EQ(InnerSize().y, UiScale(140));
    SetScribbleColorsMode(false);
    EXPECT_TRUE(Window()->HasGadget(kColorPanelModeField));
    EXPECT_EQ(mixer.GetArea(), GetColorPickerContentArea());
    EXPECT_EQ(scribbles.GetArea(), nullptr);
}

TEST_F(ColorPanelTest, LayoutIsSavedAndLoadedUnderItsOwnPrefixAndSetsTheRequestedSize) {
    cStubSubPanel sliders("sliders", 40);
    RegisterColorSubPanel(kColorModeSliders, &sliders);
    OpenColorPickerPanel(kColorModeMixer);
    ASSERT_NE(Window(), nullptr);
    cConfigFile file;
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room");
    Window()->SendEvent(kLayoutSaveEvent, &event);
    EXPECT_EQ(file.GetInt(event.section, cWString(u"ColorPicker-WinW"), 0), 191);
    EXPECT_TRUE(file.GetBool(event.section, cWString(u"ColorPicker-WinVisible"), false));

    // A room where the panel is larger: the size becomes the requested one, and the current mode's rule applies.
    file.SetInt(event.section, cWString(u"ColorPicker-WinW"), 240);
    file.SetInt(event.section, cWString(u"ColorPicker-WinH"), 260);
    Window()->SendEvent(kLayoutLoadEvent, &event);
    EXPECT_EQ(GetColorPickerRequestedWidth(), UiScale(240));
    EXPECT_EQ(GetColorPickerRequestedHeight(), UiScale(260));
    EXPECT_EQ(InnerSize().x, UiScale(240));
    EXPECT_EQ(InnerSize().y, UiScale(260));
    SelectColorPickerTab(kColorModeSliders);
    EXPECT_EQ(InnerSize().x, UiScale(240));
    EXPECT_EQ(InnerSize().y, UiScale(99));
}

// The settings in the current configuration set, with every sub-panel's own settings in their order.
class ColorPanelSettingsTest : public cWithConfigSet<ColorPanelTest> {
protected:
    static std::vector<std::string> Logged(const std::string& suffix) {
        std::vector<std::string> entries;
        for (const std::string& entry : cStubSubPanel::mLog)
            if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
                entries.push_back(entry);
        return entries;
    }
    static std::string Value(const char16_t* key) { return Narrow(GetConfigString(u"ColorPicker", key, u"absent")); }
};

TEST_F(ColorPanelSettingsTest, MissingSettingsGiveTheDefaultsAndSettingsRoundTrip) {
    cStubSubPanel names[] = {cStubSubPanel("sliders", 40),  cStubSubPanel("picker"),
                             cStubSubPanel("mixer"),        cStubSubPanel("palette"),
                             cStubSubPanel("wheel"),        cStubSubPanel("variation", 181, 179),
                             cStubSubPanel("scribbles", 55)};
    const int32_t slots[] = {0, 1, 2, 3, 4, 5, kColorSlotScribbleColors};
    for (int32_t i = 0; i < 7; ++i)
        RegisterColorSubPanel(slots[i], &names[i]);
    RegisterColorSubPanel(kColorModeEmpty, &GetColorPanelEmpty());

    SetEditedPen(1);
    LoadColorPickerSettings();
    EXPECT_EQ(Logged(" load"), (std::vector<std::string>{"sliders load", "picker load", "wheel load", "mixer load",
                                                         "palette load", "variation load", "scribbles load"}));
    EXPECT_EQ(Logged(" build"), std::vector<std::string>{"wheel build"});
    EXPECT_EQ(GetColorPickerPanelMode(), kColorModeChromaticWheel);
    EXPECT_EQ(GetColorInfoMode(), 0);
    EXPECT_EQ(GetEditedPen(), 0);
    EXPECT_EQ(GetColorPickerRequestedWidth(), 191);
    EXPECT_EQ(GetColorPickerRequestedHeight(), 40 + 59);
    // Without a docking bin the window is made closed.
    ASSERT_NE(Window(), nullptr);
    EXPECT_FALSE(IsColorPickerPanelOpen());

    OpenColorPickerPanel(kColorModePalette);
    cAILayoutRect request(0, 0, UiScale(260), UiScale(220), 0);
    Window()->SendEvent(105, &request);
    SetColorInfoMode(2);
    cStubSubPanel::mLog.clear();
    SaveColorPickerSettings();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(Logged(" save"), (std::vector<std::string>{"sliders save", "picker save", "wheel save", "mixer save",
                                                         "palette save", "variation save", "scribbles save"}));
    EXPECT_EQ(Value(u"sgCurrentTab"), "3");
    EXPECT_EQ(Value(u"sgInfoCurrentColorMode"), "2");
    EXPECT_EQ(Value(u"sgReqWidth"), std::to_string(UiScale(260)));
    EXPECT_EQ(Value(u"sgReqHeight"), std::to_string(UiScale(220)));

    Reload();
    ResetColorPickerPanel();
    SetColorInfoMode(0);
    LoadColorPickerSettings();
    EXPECT_EQ(GetColorPickerPanelMode(), kColorModePalette);
    EXPECT_EQ(GetColorInfoMode(), 2);
    EXPECT_EQ(GetColorPickerRequestedWidth(), UiScale(260));
    EXPECT_EQ(GetColorPickerRequestedHeight(), UiScale(220));

    // Values are read as they stand, without a range check; a mode nothing shows builds nothing.
    SetConfigString(u"ColorPicker", u"sgCurrentTab", u"6");
    SetConfigString(u"ColorPicker", u"sgInfoCurrentColorMode", u"9");
    ResetColorPickerPanel();
    cStubSubPanel::mLog.clear();
    LoadColorPickerSettings();
    EXPECT_EQ(GetColorPickerPanelMode(), 6);
    EXPECT_EQ(GetColorInfoMode(), 9);
    EXPECT_EQ(Narrow(FormatColorInfoText()), "");
    EXPECT_TRUE(Logged(" build").empty());
}

// The colour panel docked in the left bin at the start, on the sliders with every group open.
class DockedColorPanelTest : public ColorPanelSettingsTest {
protected:
    void SetUp() override {
        ColorPanelSettingsTest::SetUp();
        InstallBinSeams();
        SetBinExists(1, true);
        RegisterColorSubPanel(kColorModeSliders, &GetColorPanelSliders());
        SetConfigString(u"ColorPicker", u"sgCurrentTab", u"0");
        SetConfigString(u"ColorPicker", u"SlidersOpened", u"7");
        SetLocalizedText(nullptr, 10521430, "RGB", 0, cWString(u"Red, Green, Blue"));
        SetLocalizedText(nullptr, 10521431, "HSL", 0, cWString(u"Hue, Saturation, Lightness"));
    }
    void TearDown() override {
        ResetColorPickerPanel();
        SetBinExists(1, false);
        ColorPanelSettingsTest::TearDown();
    }
};

// Docked, the panel takes the height its sub-panel needs from the start and keeps the bin's width when a group opens
// or closes; the sliders show their hexadecimal field, and each group's label is as wide as its name.
TEST_F(DockedColorPanelTest, TheDockedPanelTakesItsSubPanelsSize) {
    LoadColorPickerSettings();
    ASSERT_NE(Window(), nullptr);
    ASSERT_EQ(Window()->mBin, FindBinById(1));
    EXPECT_EQ(InnerSize().x, UiScale(cAIReqBin::kDockedWidth));
    EXPECT_EQ(InnerSize().y, UiScale(SlidersContentHeight(7) + kColorPanelFrameHeight));
    cAIRequester* area = GetColorPickerContentArea();
    ASSERT_NE(area, nullptr);
    EXPECT_GE(area->mInnerHeight, UiScale(SlidersContentHeight(7)));
    EXPECT_TRUE(area->HasGadget(kSlidersHexField));
    for (const auto& [label, text] :
         {std::pair{kSlidersRGBHeader, 10521430u}, std::pair{kSlidersHSLHeader, 10521431u}}) {
        const cWString& name = GetLocalizedText(text);
        int32_t width = 0;
        int32_t height = 0;
        cAIRequester::GetGadgetSizeUnits(area, label, &width, &height);
        EXPECT_FALSE(name.IsEmpty());
        EXPECT_GE(width * GetUiScale(), MeasureText(name.Text(), name.Length())) << Narrow(name);
    }

    // Closing and opening the hexadecimal row with its opener changes the height only.
    for (const uint8_t groups : {uint8_t(3), uint8_t(7)}) {
        cAIPointerEvent opener;
        opener.gadget = kSlidersHexOpener;
        opener.buttons = 1;
        GetColorPickerContentArea()->SendEvent(201, &opener);
        EXPECT_EQ(GetColorPanelSliders().GetOpenGroups(), groups);
        EXPECT_EQ(InnerSize().x, UiScale(cAIReqBin::kDockedWidth)) << int(groups);
        EXPECT_EQ(InnerSize().y, UiScale(SlidersContentHeight(groups) + kColorPanelFrameHeight)) << int(groups);
    }
}

// Every icon name the panel asks for while it is built, in each mode and with the sliders' groups open and closed,
// looked up through the build tree's installed icons.
std::vector<std::string> gAskedIcons;

cRGBABlock* RecordedThemeIcon(const cWString& name) {
    gAskedIcons.push_back(Narrow(name));
    return LoadThemeIcon(name);
}

class ColorPanelIconsTest : public DockedColorPanelTest {
protected:
    void SetUp() override {
        DockedColorPanelTest::SetUp();
        std::filesystem::create_directory_symlink(std::filesystem::path(CORVANA_RUNTIME_DIR) / "icons",
                                                  mBase + "/install/icons");
        RegisterBuiltInColorSubPanels();
        SetIconFileLoader(&LoadDeepImageFile);
        SetIconTheme(cWString(u"light"));
        SetThemeIconLoader(&RecordedThemeIcon);
        gAskedIcons.clear();
    }
    void TearDown() override {
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        SetThemeIconLoader(nullptr);
        FreeIconThemes();
        SetIconFileLoader(nullptr);
        DockedColorPanelTest::TearDown();
    }
};

TEST_F(ColorPanelIconsTest, EveryIconThePanelAsksForIsInstalled) {
    ASSERT_EQ(Narrow(GetIconTheme()), "light");
    LoadColorPickerSettings();
    ASSERT_NE(Window(), nullptr);
    for (const int32_t opener : {kSlidersHexOpener, kSlidersRGBOpener, kSlidersHSLOpener}) {
        cAIPointerEvent press;
        press.gadget = opener;
        press.buttons = 1;
        GetColorPickerContentArea()->SendEvent(201, &press);
    }
    EXPECT_EQ(GetColorPanelSliders().GetOpenGroups(), 0);
    for (int32_t mode = 0; mode < kColorModeCount; ++mode)
        SelectColorPickerTab(mode);

    // The frame's pick and swap buttons, both group openers, and the lock buttons of the mixers and variations.
    for (const char* name : {"Color-Pick.dip", "Color-Swap.dip", "Uncollapsed02.dip", "Collapsed02.dip", "Lock.dip"})
        EXPECT_NE(std::find(gAskedIcons.begin(), gAskedIcons.end(), name), gAskedIcons.end()) << name;
    for (const std::string& name : gAskedIcons)
        EXPECT_NE(LoadThemeIcon(Wide(name)), nullptr) << name;
}

} // namespace
