#include "tools/fill/flood_fill_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "tools/fill/fill_compositing.h"
#include "tools/fill/fill_engine.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/tool_registry.h"

namespace {

std::string NarrowFill(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

cWString WideFill(const std::string& text) {
    return cWString(std::u16string(text.begin(), text.end()).c_str());
}

// A configuration file of its own in a fresh folder.
class cSettingsFile {
public:
    cSettingsFile() {
        char folder[] = "/tmp/fill_tool_XXXXXX";
        mFolder = mkdtemp(folder) != nullptr ? folder : "";
        mHandle = OpenConfigFile(WideFill(mFolder + "/preset.ini"));
    }
    ~cSettingsFile() {
        CloseConfigFile(mHandle);
        std::remove((mFolder + "/preset.ini").c_str());
        rmdir(mFolder.c_str());
    }
    void Set(const char* section, const char* key, const char* value) {
        SetConfigFileString(mHandle, WideFill(section), WideFill(key), WideFill(value));
    }
    std::string Get(const char* section, const char* key) {
        return NarrowFill(GetConfigFileString(mHandle, WideFill(section), WideFill(key), cWString(u"<missing>")));
    }
    tConfigFileHandle mHandle = nullptr;

private:
    std::string mFolder;
};

uint32_t FillToolArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

class FillToolKind : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterFloodFillTool();
        GetFillMapState() = cFillMapState{};
    }
    void TearDown() override {
        for (cTool* tool : mTools) {
            tool->Free(tool, 0);
        }
        GetFillMapState() = cFillMapState{};
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindFloodFill, nullptr);
        cPaintContextTest::TearDown();
    }
    cFillTool* Make() {
        cTool* tool = CreateToolOfKind(kToolKindFloodFill);
        EXPECT_NE(tool, nullptr);
        mTools.push_back(tool);
        return static_cast<cFillTool*>(tool);
    }
    static void AddColor(cFillTool* tool, uint32_t color, uint8_t active) {
        const cBoundaryColor item{color, active};
        ASSERT_TRUE(AppendBoundaryColors(&tool->boundaryColors, &item, 1));
    }
    // Every field the settings keys carry, in key order.
    static std::string Fields(const cFillTool* t) {
        std::string text = "Smooth " + std::to_string(t->Smooth) + " Opacity " + std::to_string(t->Opacity) +
                           " Flood " + std::to_string(t->Flood) + " Aliasing " + std::to_string(t->Aliasing) +
                           " FloodSrc " + std::to_string(t->FloodSrc) + " Contiguous " +
                           std::to_string(t->Contiguous) + " Gap " + std::to_string(t->Gap) + " Expand " +
                           std::to_string(t->Expand) + " Range " + std::to_string(t->Range) + " AutoPick " +
                           std::to_string(t->AutoPickColor) + " FillInside " + std::to_string(t->FillInside) +
                           " IncludeLines " + std::to_string(t->IncludeLines) + " FloodMode " +
                           std::to_string(t->FloodMode) + " Mode " + std::to_string(t->drawingMode) +
                           " FloodBoundary " + std::to_string(t->FloodBoundary) + " BoundaryExpand " +
                           std::to_string(t->BoundaryExpand) + " BoundaryRange " + std::to_string(t->BoundaryRange);
        for (int32_t i = 0; i < t->boundaryColors.count; ++i) {
            char item[40];
            std::snprintf(item, sizeof(item), " [%08x %d]", t->boundaryColors.items[i].color,
                          t->boundaryColors.items[i].active);
            text += item;
        }
        if (t->opacityMap != nullptr) {
            text += " map " + std::to_string(t->opacityMap->XMode()) + "/" + std::to_string(t->opacityMap->YMode());
        }
        return text;
    }

    std::vector<cTool*> mTools;
};

// Written settings read back into a fresh tool give every field again, the boundary colours with their active flags
// and the opacity map's modes among them; the numbers are written in the keys' formats.
TEST_F(FillToolKind, SettingsWrittenAreReadBackWhole) {
    cFillTool* source = Make();
    source->Smooth = 2.5;
    source->Opacity = 37.5;
    source->Flood = kFillVariantFlood;
    source->Aliasing = 0;
    source->FloodSrc = 3;
    source->Contiguous = 0;
    source->Gap = 4;
    source->Expand = -7;
    source->Range = 90;
    source->AutoPickColor = 1;
    source->FillInside = 1;
    source->IncludeLines = 1;
    source->FloodMode = 4;
    source->drawingMode = 24;
    source->FloodBoundary = 1;
    source->BoundaryExpand = 12;
    source->BoundaryRange = 60;
    AddColor(source, FillToolArgb(255, 200, 10, 30), 1);
    AddColor(source, FillToolArgb(128, 0, 0, 255), 0);
    source->opacityMap->MakeCurrent();
    cOpacityMapping::SetXMode(kOpacityMapVect);
    cOpacityMapping::SetYMode(kOpacityMapOff);

    cSettingsFile file;
    EXPECT_EQ(WriteFillSettings(source, file.mHandle, cWString(u"Fill")), 1);
    EXPECT_EQ(file.Get("Fill", "Opacity"), "37.5");
    EXPECT_EQ(file.Get("Fill", "Smooth"), "2.5");
    EXPECT_EQ(file.Get("Fill", "BoundaryColorsCount"), "2");
    EXPECT_EQ(file.Get("Fill", "BoundaryColor0"), "200 10 30 255");
    EXPECT_EQ(file.Get("Fill", "BoundaryColor1"), "0 0 255 128");
    EXPECT_EQ(file.Get("Fill", "BoundaryColor1Activate"), "0");
    EXPECT_EQ(file.Get("Fill", "Statx"), "3");

    cFillTool* copy = Make();
    ASSERT_NE(Fields(copy), Fields(source));
    EXPECT_EQ(ReadFillSettings(copy, file.mHandle, cWString(u"Fill")), 1);
    EXPECT_EQ(Fields(copy), Fields(source));
    EXPECT_EQ(copy->opacityTable[255], 95); // floor(255 x 0.375)
}

// Reading a section without keys leaves every field as it was, but Expand is applied again: in the flood variant it
// raises BoundaryExpand to at least -Expand. The path variant leaves BoundaryExpand alone.
TEST_F(FillToolKind, AnEmptySectionChangesNothingButReappliesExpand) {
    for (const int32_t variant : {kFillVariantFlood, kFillVariantPath}) {
        SCOPED_TRACE(variant);
        cFillTool* tool = Make();
        tool->Flood = variant;
        tool->Expand = 30;
        tool->BoundaryExpand = -60;
        tool->Gap = 3;
        AddColor(tool, FillToolArgb(255, 1, 2, 3), 1);
        const std::string before = Fields(tool);
        cSettingsFile file;
        ReadFillSettings(tool, file.mHandle, cWString(u"Nothing"));
        EXPECT_EQ(tool->BoundaryExpand, variant == kFillVariantFlood ? -30 : -60);
        tool->BoundaryExpand = -60;
        EXPECT_EQ(Fields(tool), before);
    }
}

// Values read are stored as they are (flags become 0 or 1), except Expand, which is held to -50..50; a boundary colour
// whose keys are missing keeps the colour the list held there, or reads as opaque black and inactive past its end; a
// count of 0 or less leaves the list empty.
TEST_F(FillToolKind, ReadValuesAreStoredUnclampedExceptExpand) {
    struct cCase {
        const char* key;
        const char* value;
        std::string (*read)(const cFillTool* t);
        const char* expected;
    };
    const cCase cases[] = {
        {"Expand", "80", [](const cFillTool* t) { return std::to_string(t->Expand); }, "50"},
        {"Expand", "-99", [](const cFillTool* t) { return std::to_string(t->Expand); }, "-50"},
        {"Range", "400", [](const cFillTool* t) { return std::to_string(t->Range); }, "400"},
        {"Gap", "-3", [](const cFillTool* t) { return std::to_string(t->Gap); }, "-3"},
        {"Contiguous", "7", [](const cFillTool* t) { return std::to_string(t->Contiguous); }, "1"},
        {"Aliasing", "0", [](const cFillTool* t) { return std::to_string(t->Aliasing); }, "0"},
        {"Opacity", "250", [](const cFillTool* t) { return std::to_string(int(t->Opacity)); }, "250"},
        {"BoundaryColorsCount", "2",
         [](const cFillTool* t) {
             std::string s;
             for (int32_t i = 0; i < t->boundaryColors.count; ++i) {
                 char item[24];
                 std::snprintf(item, sizeof(item), "%08x/%d ", t->boundaryColors.items[i].color,
                               t->boundaryColors.items[i].active);
                 s += item;
             }
             return s;
         },
         "ff090909/1 ff000000/0 "},
        {"BoundaryColorsCount", "-3", [](const cFillTool* t) { return std::to_string(t->boundaryColors.count); }, "0"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        cFillTool* tool = Make();
        AddColor(tool, FillToolArgb(255, 9, 9, 9), 1);
        cSettingsFile file;
        file.Set("Fill", c.key, c.value);
        ReadFillSettings(tool, file.mHandle, cWString(u"Fill"));
        EXPECT_EQ(c.read(tool), c.expected);
    }
}

// A boundary colour with fewer than four numbers keeps black and opaque for the missing channels; channels beyond a
// byte are held to it; a damaged count does not make the reader walk two billion keys.
TEST_F(FillToolKind, DamagedBoundaryColoursAreReadSafely) {
    cFillTool* tool = Make();
    cSettingsFile file;
    file.Set("Fill", "BoundaryColorsCount", "2147483647");
    file.Set("Fill", "BoundaryColor0", "10 20");
    file.Set("Fill", "BoundaryColor1", "300 -5 7 1000");
    file.Set("Fill", "BoundaryColor1Activate", "1");
    ReadFillSettings(tool, file.mHandle, cWString(u"Fill"));
    ASSERT_EQ(tool->boundaryColors.count, 1000);
    EXPECT_EQ(tool->boundaryColors.items[0].color, FillToolArgb(255, 10, 20, 0));
    EXPECT_EQ(tool->boundaryColors.items[1].color, FillToolArgb(255, 255, 0, 7));
    EXPECT_EQ(tool->boundaryColors.items[1].active, 1);
    EXPECT_EQ(tool->boundaryColors.items[999].color, FillToolArgb(255, 0, 0, 0));
}

// A reset brings the defaults back but keeps Range and the variant; the fill maps and the current opacity map's modes
// are reset too.
TEST_F(FillToolKind, ResetKeepsRangeAndTheVariant) {
    cFillTool* tool = Make();
    tool->Range = 80;
    tool->Flood = kFillVariantFlood;
    tool->BoundaryRange = 3;
    tool->Opacity = 10;
    tool->Gap = 9;
    tool->Contiguous = 0;
    tool->usesGradient = 1;
    tool->opacityMapOn = 1;
    AddColor(tool, FillToolArgb(255, 1, 1, 1), 1);
    cFillMapState& state = GetFillMapState();
    state.xMappingMode = 2;
    state.gradientShape = 3;
    state.brushMapOn = 1;
    state.vectorEnd.x = 77;
    tool->opacityMap->MakeCurrent();
    cOpacityMapping::SetXMode(kOpacityMapOff);
    cOpacityMapping::SetYMode(kOpacityMapCenter);

    EXPECT_EQ(ResetFillTool(tool), 1);
    EXPECT_EQ(tool->Range, 80);
    EXPECT_EQ(tool->Flood, kFillVariantFlood);
    EXPECT_EQ(tool->BoundaryRange, 25);
    EXPECT_EQ(tool->Opacity, 100);
    EXPECT_EQ(tool->opacityTable[255], 255);
    EXPECT_EQ(tool->Gap, 0);
    EXPECT_EQ(tool->Contiguous, 1);
    EXPECT_EQ(tool->usesGradient, 0);
    EXPECT_EQ(tool->opacityMapOn, 0);
    EXPECT_EQ(tool->boundaryColors.count, 0);
    EXPECT_EQ(state.xMappingMode, 0);
    EXPECT_EQ(state.gradientShape, 0);
    EXPECT_EQ(state.brushMapOn, 0);
    EXPECT_EQ(state.vectorEnd.x, 77);
    EXPECT_EQ(tool->opacityMap->XMode(), kOpacityMapMax);
    EXPECT_EQ(tool->opacityMap->YMode(), kOpacityMapMax);
    EXPECT_EQ(tool->modeList, nullptr);
}

// A clone has the source's settings but starts with the gradient off; its boundary colours and opacity map are its
// own, so changing them leaves the source alone.
TEST_F(FillToolKind, AClonesListsAndMapAreItsOwn) {
    cFillTool* source = Make();
    source->usesGradient = 1;
    source->Gap = 6;
    source->opacityMapOn = 1;
    AddColor(source, FillToolArgb(255, 4, 5, 6), 1);
    source->opacityMap->MakeCurrent();
    cOpacityMapping::SetXMode(kOpacityMapPart);

    auto* clone = static_cast<cFillTool*>(source->Clone(source));
    ASSERT_NE(clone, nullptr);
    mTools.push_back(clone);
    EXPECT_EQ(clone->usesGradient, 0);
    EXPECT_EQ(clone->Gap, 6);
    EXPECT_EQ(clone->opacityMapOn, 1);
    EXPECT_EQ(GetToolKindNumber(clone), kToolKindFloodFill);
    ASSERT_EQ(clone->boundaryColors.count, 1);
    EXPECT_NE(clone->boundaryColors.items, source->boundaryColors.items);
    ASSERT_NE(clone->opacityMap, source->opacityMap);
    EXPECT_EQ(clone->opacityMap->XMode(), kOpacityMapPart);
    clone->boundaryColors.items[0].active = 0;
    clone->opacityMap->MakeCurrent();
    cOpacityMapping::SetXMode(kOpacityMapVect);
    EXPECT_EQ(source->boundaryColors.items[0].active, 1);
    EXPECT_EQ(source->opacityMap->XMode(), kOpacityMapPart);
}

// SetFillExpand holds Expand to -50..50 and, in the flood variant only, raises BoundaryExpand to -Expand.
TEST_F(FillToolKind, ExpandIsHeldAndRaisesTheBoundaryExpandInTheFloodVariant) {
    const struct {
        int32_t variant, boundary, value, expand, boundaryAfter;
    } cases[] = {
        {kFillVariantFlood, -60, 30, 30, -30}, {kFillVariantFlood, 5, 30, 30, 5},
        {kFillVariantFlood, -60, 80, 50, -50}, {kFillVariantFlood, 0, -80, -50, 50},
        {kFillVariantPath, -60, 30, 30, -60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        cFillTool* tool = Make();
        tool->Flood = c.variant;
        tool->BoundaryExpand = c.boundary;
        SetFillExpand(tool, c.value);
        EXPECT_EQ(tool->Expand, c.expand);
        EXPECT_EQ(tool->BoundaryExpand, c.boundaryAfter);
    }
}

// Drawing a dot or choosing a mode by script turns the fill's gradient and brush map off, on a fill tool and with flag
// 1 only; a stroke begun with the second button erases.
TEST_F(FillToolKind, DisableFillMapActsOnFillToolsWithFlagOneOnly) {
    cFillTool* tool = Make();
    cFillMapState& state = GetFillMapState();
    tool->usesGradient = 1;
    DisableFillMap(tool, 2);
    DisableFillMap(&mTool, 1);
    EXPECT_EQ(tool->usesGradient, 1);
    DisableFillMap(tool, 1);
    EXPECT_EQ(tool->usesGradient, 0);
    state.brushMapOn = 1;
    DisableFillMap(tool, 1);
    EXPECT_EQ(state.brushMapOn, 0);

    Context().tool = tool;
    cPenEvent press(10, 10);
    press.buttons = 2;
    tool->BeginStroke(&Context(), press, 0);
    EXPECT_EQ(tool->erase, 1);
    press.buttons = 1;
    tool->BeginStroke(&Context(), press, 0);
    EXPECT_EQ(tool->erase, 0);
    Context().tool = &mTool;
}

// The flood gesture's activator sets the flood variant, the fill gestures' the path variant.
TEST_F(FillToolKind, TheActivatorsSetTheVariant) {
    cTool* tool = GetToolOfKind(kToolKindFloodFill);
    ASSERT_NE(tool, nullptr);
    SetFillVariant(tool, kFillVariantFlood);
    EXPECT_EQ(static_cast<cFillTool*>(tool)->Flood, kFillVariantFlood);
    SetFillVariant(&mTool, kFillVariantFlood);
    // A tool of kind 1001 made by another factory has no fill fields to write.
    cTool plain;
    InitToolBase(&plain);
    plain.kind = tool->kind;
    SetFillVariant(&plain, kFillVariantFlood);
    SetFillVariant(tool, kFillVariantPath);
    EXPECT_EQ(static_cast<cFillTool*>(tool)->Flood, kFillVariantPath);
}

} // namespace
