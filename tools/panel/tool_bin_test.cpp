#include "tools/panel/tool_bin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "foundation/internal/file_test_support.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "platform/testing/temp_folder.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/tool_presets.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

constexpr uint32_t kBinPress = 200;
constexpr uint32_t kBinRelease = 201;
constexpr uint32_t kBinDrag = 209;
constexpr uint32_t kBinChoice = 215;
constexpr int32_t kBinLeftButton = 1;

// The tools panel's hooks as the application installs them, the bin included; a scribbles layer on request.
class cToolBinKindHooks : public cPanelKindHooks {
public:
    void OpenToolBin() override { ::OpenToolBin(); }
    bool IsKindAllowedOnLayer(int32_t number) override {
        const bool scribblesKind = number == kToolKindScribblesPen || number == kToolKindScribblesEraser;
        return scribblesLayer == scribblesKind;
    }
    bool scribblesLayer = false;
};

struct cBinTabChoice {
    int32_t gadget;
    int32_t index;
};

double BinPresetRadius(const cTool* tool) {
    return static_cast<const cBrushTool*>(tool)->brush.Radius;
}

// The main window on a headless display with the airbrush current and the tools panel on its settings.
class ToolBinTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindAirbrush}));
        RegisterAirbrushTool();
        ActivateToolKind(kToolKindAirbrush, kActivateForced);
        ASSERT_NE(GetCurrentTool(), nullptr);
        ShowToolPanel();
        ASSERT_TRUE(IsToolsPanelOpen());
    }
    void TearDown() override {
        FreeToolBin();
        cBrushPanelFixture::TearDown();
    }
    // The tab choice of the panel's frame, as the toolkit reports it.
    static void ChooseTab(int32_t index) {
        cBinTabChoice record{kToolsPanelTabs, index};
        GetToolsPanelWindow()->SendEvent(kBinChoice, &record);
    }
    // A pointer event over cell (column, row) of the grid.
    static void Pointer(uint32_t code, int32_t column, int32_t row, int32_t buttons) {
        cAIPointerEvent event;
        event.gadget = kToolBinGrid;
        event.x = UiScale(kToolBinCellSize) * column + 5;
        event.y = UiScale(kToolBinCellSize) * row + 5;
        event.buttons = buttons;
        ASSERT_NE(GetToolBinWindow(), nullptr);
        GetToolBinWindow()->SendEvent(code, &event);
    }
    static void Click(int32_t column, int32_t row) {
        Pointer(kBinPress, column, row, kBinLeftButton);
        Pointer(kBinRelease, column, row, 0);
    }
    static cTool* Preset(int32_t index) {
        cTool* preset = GetCurrentTool()->kind->firstPreset;
        for (int32_t i = 0; i < index && preset != nullptr; ++i)
            preset = preset->next;
        return preset;
    }
    // Stores a copy of the current tool with the radius as a preset, through the bin's empty cell.
    static void StorePreset(double radius) {
        static_cast<cBrushTool*>(GetCurrentTool())->brush.Radius = radius;
        const int32_t count = GetToolBinCount();
        const int32_t columns = GetToolBinColumns();
        Click(count % columns, count / columns);
    }

    cToolBinKindHooks mHooks;
};

// The same with the custom brush current, over a configuration set in a temporary folder whose tool store is saved
// at the end of a run and read at the next.
class CustomBrushBinTest : public ToolBinTest {
protected:
    void SetUp() override {
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), MultiByteToWString((mBase + "/root").c_str(), 1));
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindAirbrush, kToolKindCustomBrush}));
        RegisterAirbrushTool();
        RegisterCustomBrushTool();
        LoadToolSettings();
        ActivateToolKind(kToolKindCustomBrush, kActivateForced);
        ASSERT_NE(GetCustomBrushTool(), nullptr);
        ShowToolPanel();
        ASSERT_TRUE(IsToolsPanelOpen());
    }
    void TearDown() override {
        ToolBinTest::TearDown();
        cConfigManager::Destroy();
    }
    // The files of the set's brush folder.
    std::vector<std::string> BrushFiles() const {
        std::vector<std::string> names;
        const std::string folder = Narrow(cConfigManager::Get()->GetSetFolderFile(u"Brushes").GetText());
        if (std::filesystem::is_directory(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().extension().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

} // namespace

// A custom brush stored through the bin's empty cell is there at the next start, with its brush: the copy writes its
// settings and picture beside the set's other brushes, the end of the run keeps them, and the next start reads them.
TEST_F(CustomBrushBinTest, AStoredCustomBrushIsInTheBinAtTheNextStart) {
    cCustomBrushImage* brush = cCustomBrushImage::Create(6, 4, 1.0, false);
    auto* picture = new cRGBABlock(6, 4);
    const uint32_t red = 0xFFFF0000u;
    picture->Fill(&red);
    brush->SetStillImage(picture);
    ReplaceSourceBrush(GetCustomBrushTool(), brush, 1, 0, 0);
    ChooseTab(1);
    ASSERT_EQ(GetToolBinCount(), 0);
    Click(0, 0);
    ASSERT_EQ(GetToolBinCount(), 1);
    EXPECT_EQ(BrushFiles(), (std::vector<std::string>{".dip", ".ini"}));

    ChooseTab(0);
    SaveToolSettings();
    EXPECT_EQ(BrushFiles(), (std::vector<std::string>{".dip", ".ini"})) << "the end of the run keeps them";

    LoadToolSettings();
    cToolKind* kind = GetToolKind(kToolKindCustomBrush);
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->firstPreset, nullptr);
    EXPECT_EQ(kind->firstPreset->next, nullptr);
    const auto* preset = AsCustomBrushTool(kind->firstPreset);
    ASSERT_NE(preset, nullptr);
    ASSERT_NE(preset->brush.sourceBrush, nullptr);
    EXPECT_EQ(preset->brush.sourceBrush->Width(), 6);
    EXPECT_EQ(preset->brush.sourceBrush->Height(), 4);
}

// The tab of the frame turns the panel to the bin and back; an empty bin shows one empty cell, and clicking it stores
// the current tool as the first preset.
TEST_F(ToolBinTest, TheSecondTabShowsTheBinAndTheEmptyCellStoresTheTool) {
    ChooseTab(1);
    EXPECT_EQ(GetToolsPanelTabs(), 1);
    cAIRequester* bin = GetToolBinWindow();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin, GetToolsPanelArea());
    EXPECT_TRUE(bin->HasGadget(kToolBinGrid));
    EXPECT_TRUE(bin->HasGadget(kToolBinScroller));
    EXPECT_EQ(GetToolBinCount(), 0);
    EXPECT_EQ(GetToolBinColumns(), kToolsPanelWidth / kToolBinCellSize);
    int32_t total = 0, visible = 0, value = 0, unused = 0;
    bin->GetScrollerValuesXY(kToolBinScroller, &total, &visible, &value, &unused, &unused, &unused);
    EXPECT_EQ(total, 1);

    StorePreset(42.0);
    EXPECT_EQ(GetToolBinCount(), 1);
    ASSERT_NE(Preset(0), nullptr);
    EXPECT_NE(Preset(0), GetCurrentTool());
    EXPECT_DOUBLE_EQ(BinPresetRadius(Preset(0)), 42.0);

    ChooseTab(0);
    EXPECT_EQ(GetToolsPanelTabs(), 0);
    EXPECT_EQ(GetToolBinWindow(), nullptr);
}

// On a scribbles layer the bin is not offered: choosing it leaves the panel on the tool's settings.
TEST_F(ToolBinTest, ScribblesLayersDoNotOpenTheBin) {
    mHooks.scribblesLayer = true;
    ChooseTab(1);
    EXPECT_EQ(GetToolBinWindow(), nullptr);
    EXPECT_EQ(GetToolsPanelTabs(), 0);
}

// Pressing a preset and releasing over another uses the preset under the release point; after scrolling, the cells
// count from the first preset shown.
TEST_F(ToolBinTest, ReleaseUsesThePresetUnderThePointer) {
    ChooseTab(1);
    const int32_t columns = GetToolBinColumns();
    ASSERT_GE(columns, 2);
    // Enough presets for a second page of rows.
    const int32_t count = columns * 7;
    for (int32_t i = 0; i < count; ++i)
        StorePreset(10.0 + i);
    ASSERT_EQ(GetToolBinCount(), count);

    Pointer(kBinPress, 0, 0, kBinLeftButton);
    Pointer(kBinDrag, 1, 0, kBinLeftButton);
    Pointer(kBinRelease, 1, 0, 0);
    EXPECT_DOUBLE_EQ(BinPresetRadius(GetCurrentTool()), 11.0);
    EXPECT_EQ(GetToolBinCount(), count);

    // The scroller moved by two rows: the first visible cell is preset 2 x columns.
    cAIScrollEvent scroll;
    scroll.gadget = kToolBinScroller;
    scroll.valueX = 2;
    GetToolBinWindow()->SendEvent(214, &scroll);
    EXPECT_EQ(GetToolBinFirst(), 2 * columns);
    Click(0, 0);
    EXPECT_DOUBLE_EQ(BinPresetRadius(GetCurrentTool()), 10.0 + 2 * columns);
}

// The right button's menus: over a preset the entries to add, use, swap and remove it and to reload the default tools;
// over the empty cell adding and reloading (loading a file only for tools that read files).
TEST_F(ToolBinTest, ContextMenusOfAPresetAndOfTheEmptyCell) {
    ChooseTab(1);
    StorePreset(5.0);
    const auto ids = [](cTool* preset) {
        cAIMenu menu;
        BuildToolBinMenu(menu, preset);
        std::set<int32_t> result;
        for (const cAIMenuItem* item = menu.BuildTree(); item->label != nullptr; ++item)
            if (item->id >= 0)
                result.insert(item->id);
        return result;
    };
    EXPECT_EQ(ids(Preset(0)), (std::set<int32_t>{kToolBinAddCurrent, kToolBinUsePreset, kToolBinSwapPreset,
                                                 kToolBinRemovePreset, kToolBinReloadDefaults}));
    EXPECT_EQ(ids(nullptr), (std::set<int32_t>{kToolBinAddCurrent, kToolBinReloadDefaults}));
}

// The menu's choices change the bin and the current tool.
TEST_F(ToolBinTest, MenuChoicesChangeTheBin) {
    ChooseTab(1);
    StorePreset(5.0);
    StorePreset(6.0);
    static_cast<cBrushTool*>(GetCurrentTool())->brush.Radius = 7.0;

    RunToolBinChoice(kToolBinAddCurrent, 0);
    ASSERT_EQ(GetToolBinCount(), 3);
    EXPECT_DOUBLE_EQ(BinPresetRadius(Preset(2)), 7.0);

    // Swapping: the preset becomes the current tool and the tool in use takes its place in the bin.
    cTool* second = Preset(1);
    RunToolBinChoice(kToolBinSwapPreset, 1);
    EXPECT_EQ(GetCurrentTool(), second);
    EXPECT_DOUBLE_EQ(BinPresetRadius(Preset(1)), 7.0);
    EXPECT_EQ(GetToolBinCount(), 3);

    RunToolBinChoice(kToolBinUsePreset, 0);
    EXPECT_DOUBLE_EQ(BinPresetRadius(GetCurrentTool()), 5.0);

    RunToolBinChoice(kToolBinRemovePreset, 0);
    ASSERT_EQ(GetToolBinCount(), 2);
    EXPECT_DOUBLE_EQ(BinPresetRadius(Preset(0)), 7.0);

    // Without a defaults file the reload leaves the bin empty.
    RunToolBinChoice(kToolBinReloadDefaults, 0);
    EXPECT_EQ(GetToolBinCount(), 0);
    EXPECT_EQ(Preset(0), nullptr);
}

// The grid shows each preset's dab over the checkerboard; the highlighted cell gets a red frame; the empty cell shows
// the checkerboard alone.
TEST_F(ToolBinTest, GridDrawsThePresetsOverTheCheckerboard) {
    ChooseTab(1);
    StorePreset(100.0);
    Pointer(kBinPress, 0, 0, kBinLeftButton);
    const cRGBABlock* image = GetToolBinImage();
    ASSERT_NE(image, nullptr);
    const int32_t size = UiScale(kToolBinCellSize);
    ASSERT_GE(image->Width(), 2 * size);
    const auto argb = [&](int32_t x, int32_t y) {
        const cRGBAPixel& p = image->At(x, y);
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    };
    // The red frame of the pressed cell, and a dark centre where the dab is.
    EXPECT_EQ(argb(0, 0), 0xffff0000u);
    EXPECT_EQ(argb(size - 1, size / 2), 0xffff0000u);
    const uint32_t centre = argb(size / 2, size / 2);
    EXPECT_NE(centre, 0xffd2d2d2u);
    EXPECT_NE(centre, 0xffbcbcbcu);
    // The empty cell after it: the checkerboard's two greys only.
    for (int32_t y = 0; y < size; y += 3) {
        for (int32_t x = size; x < 2 * size; x += 3) {
            const uint32_t pixel = argb(x, y);
            EXPECT_TRUE(pixel == 0xffd2d2d2u || pixel == 0xffbcbcbcu) << x << "," << y << " " << std::hex << pixel;
        }
    }
    Pointer(kBinRelease, 0, 0, 0);
    EXPECT_NE(argb(0, 0), 0xffff0000u);
}
