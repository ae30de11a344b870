#include "tools/fill/fill_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/wide_string.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/tool_registry.h"

namespace {

std::string NarrowScript(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

cWString WideScript(const std::string& text) {
    return cWString(std::u16string(text.begin(), text.end()).c_str());
}

class FillScript : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterFloodFillTool();
        GetFillMapState() = cFillMapState{};
        mTool = static_cast<cFillTool*>(CreateToolOfKind(kToolKindFloodFill));
        ASSERT_NE(mTool, nullptr);
        mTool->opacityMap->MakeCurrent();
    }
    void TearDown() override {
        mTool->Free(mTool, 0);
        GetFillMapState() = cFillMapState{};
        DestroyToolKinds();
        RegisterToolFactory(kToolKindFloodFill, nullptr);
        cPaintContextTest::TearDown();
    }
    std::string Run(const std::string& arguments) {
        cWString answer(u"left over");
        ParseFillScriptArgs(mTool, WideScript(arguments), answer);
        return NarrowScript(answer);
    }
    std::string Colors() const {
        std::string text;
        for (int32_t i = 0; i < mTool->boundaryColors.count; ++i) {
            char item[24];
            std::snprintf(item, sizeof(item), "%08x/%d ", mTool->boundaryColors.items[i].color,
                          mTool->boundaryColors.items[i].active);
            text += item;
        }
        return text;
    }
    // Every field that "backup" carries.
    std::string State() const {
        const cFillMapState& m = GetFillMapState();
        char text[600];
        std::snprintf(text, sizeof(text),
                      "mode %u vector %g %g %g %g aa %d brush %d x %d y %d gradient %d shape %d xo %d yo %d "
                      "opacity %g contiguous %d gap %d expand %d range %d src %d fill %d pick %d inside %d lines %d "
                      "smooth %g boundary %d bexpand %d brange %d ",
                      mTool->drawingMode, m.vectorStart.x, m.vectorStart.y, m.vectorEnd.x, m.vectorEnd.y,
                      mTool->Aliasing, m.brushMapOn, m.xMappingMode, m.yMappingMode, mTool->usesGradient,
                      m.gradientShape, cOpacityMapping::GetXMode(), cOpacityMapping::GetYMode(), mTool->Opacity,
                      mTool->Contiguous, mTool->Gap, mTool->Expand, mTool->Range, mTool->FloodSrc, mTool->FloodMode,
                      mTool->AutoPickColor, mTool->FillInside, mTool->IncludeLines, mTool->Smooth,
                      mTool->FloodBoundary, mTool->BoundaryExpand, mTool->BoundaryRange);
        return text + Colors();
    }

    cFillTool* mTool = nullptr;
};

// Each value is held to its key's limits; text that is no number reads as 0 (or, for a real, the lower limit).
TEST_F(FillScript, ValuesAreHeldToTheirLimits) {
    struct cCase {
        const char* arguments;
        std::string (*read)(const cFillTool* t);
        const char* expected;
    };
    const cCase cases[] = {
        {"range 0", [](const cFillTool* t) { return std::to_string(t->Range); }, "1"},
        {"range 300", [](const cFillTool* t) { return std::to_string(t->Range); }, "255"},
        {"gap -4", [](const cFillTool* t) { return std::to_string(t->Gap); }, "0"},
        {"gap 99", [](const cFillTool* t) { return std::to_string(t->Gap); }, "25"},
        {"opacity 0.5", [](const cFillTool* t) { return std::to_string(t->Opacity); }, "1.000000"},
        {"opacity nan", [](const cFillTool* t) { return std::to_string(t->Opacity); }, "1.000000"},
        {"opacity 42.25", [](const cFillTool* t) { return std::to_string(t->Opacity); }, "42.250000"},
        {"smooth 400", [](const cFillTool* t) { return std::to_string(t->Smooth); }, "250.000000"},
        {"smooth -1", [](const cFillTool* t) { return std::to_string(t->Smooth); }, "0.000000"},
        {"expand -80", [](const cFillTool* t) { return std::to_string(t->Expand); }, "-50"},
        {"expand 10 boundaryexpand -20", [](const cFillTool* t) { return std::to_string(t->BoundaryExpand); }, "-10"},
        {"boundaryrange 0", [](const cFillTool* t) { return std::to_string(t->BoundaryRange); }, "1"},
        {"src 7", [](const cFillTool* t) { return std::to_string(t->FloodSrc); }, "7"},
        {"fill 3", [](const cFillTool* t) { return std::to_string(t->FloodMode); }, "3"},
        {"contiguous 5", [](const cFillTool* t) { return std::to_string(t->Contiguous); }, "1"},
        {"aaliasing 0", [](const cFillTool* t) { return std::to_string(t->Aliasing); }, "0"},
        {"gap many", [](const cFillTool* t) { return std::to_string(t->Gap); }, "0"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        ResetFillTool(mTool);
        mTool->Gap = 3;
        Run(c.arguments);
        EXPECT_EQ(c.read(mTool), c.expected);
    }
    // The opacity table follows the stored opacity.
    Run("opacity 50");
    EXPECT_EQ(mTool->opacityTable[255], 127);
}

// Keys are matched ignoring case, whole or by their first letters; a word that matches no key is skipped with its
// value, and the answer holds every changed key's value before the change, in the keys' own syntax.
TEST_F(FillScript, KeysMatchByTheirLettersAndAnswerTheValueBefore) {
    EXPECT_EQ(Run("GAPPING 4 fillx 3 range 30 Fill 2 nothing 9"), "gap 0 range 25 fill 0 ");
    EXPECT_EQ(mTool->Gap, 4);
    EXPECT_EQ(mTool->Range, 30);
    EXPECT_EQ(mTool->FloodMode, 2);
    EXPECT_EQ(Run("opacity 20 smooth 1.5 fillinside 1"), "opacity 100.000000 smooth 0.000000 fillinside 0 ");
    // Running the answer puts the values back.
    EXPECT_EQ(Run("opacity 100.000000 smooth 0.000000 fillinside 0 "), "opacity 20.000000 smooth 1.500000 fillinside 1 ");
    EXPECT_EQ(mTool->Opacity, 100);
    EXPECT_EQ(mTool->FillInside, 0);
    // An empty text writes an empty answer and changes nothing.
    const std::string before = State();
    EXPECT_EQ(Run(""), "");
    EXPECT_EQ(Run("   "), "");
    EXPECT_EQ(State(), before);
}

// Two colours given in one call replace the list, which the answer names once; "boundarycoloractivated" sets the
// active flag of the last colour and is not taken for "boundarycolor".
TEST_F(FillScript, BoundaryColoursReplaceTheListOncePerCall) {
    Run("boundarycolor rgba 9 8 7 6");
    EXPECT_EQ(Colors(), "06090807/0 ");
    EXPECT_EQ(Run("boundarycolor rgb 255 0 0 boundarycolor rgb 0 0 255 boundarycoloractivated 1"),
              "boundarycolor rgba 9 8 7 6 ");
    EXPECT_EQ(Colors(), "ffff0000/0 ff0000ff/1 ");
    // A value that is neither "rgba" nor "rgb" appends nothing, but the list is still replaced.
    EXPECT_EQ(Run("boundarycolor hsv 1 2 3"), "boundarycolor rgba 255 0 0 255 boundarycolor rgba 0 0 255 255 ");
    EXPECT_EQ(Colors(), "");
    Run("boundarycoloractivated 1");
    EXPECT_EQ(Colors(), "");
    // Channels beyond a byte are held to it.
    Run("boundarycolor rgba 300 -4 10 20");
    EXPECT_EQ(Colors(), "14ff000a/0 ");
}

// The map keys keep the gradient and the brush map exclusive and set their modes and shapes; each answers what the
// map held before.
TEST_F(FillScript, MapKeysSwitchGradientBrushMapAndOpacityModes) {
    cFillMapState& state = GetFillMapState();
    EXPECT_EQ(Run("map_gradient radi"), "map_gradient off ");
    EXPECT_EQ(mTool->usesGradient, 1);
    EXPECT_EQ(state.gradientShape, 3);
    EXPECT_NE(mTool->modeList, nullptr);
    EXPECT_EQ(Run("map_gradient 1"), "map_gradient radial ");
    EXPECT_EQ(state.gradientShape, 3);

    EXPECT_EQ(Run("map_xbrush tile"), "map_xbrush off ");
    EXPECT_EQ(state.brushMapOn, 1);
    EXPECT_EQ(state.xMappingMode, 1);
    EXPECT_EQ(mTool->usesGradient, 0);
    EXPECT_EQ(Run("map_ybrush wrapped"), "map_ybrush stretch ");
    EXPECT_EQ(state.yMappingMode, 2);
    EXPECT_EQ(Run("map_ybrush off"), "map_ybrush wrap ");
    EXPECT_EQ(state.brushMapOn, 0);
    EXPECT_EQ(mTool->modeList, nullptr);

    EXPECT_EQ(Run("map_fill on"), "");
    EXPECT_EQ(mTool->usesGradient, 1);
    EXPECT_EQ(Run("map_fill off"), "map_gradient on ");
    EXPECT_EQ(mTool->usesGradient, 0);

    EXPECT_EQ(Run("map_opacity 1 map_xopacity vector map_yopacity center"), "map_opacity 0 map_xopacity max map_yopacity max ");
    EXPECT_EQ(cOpacityMapping::GetXMode(), kOpacityMapVect);
    EXPECT_EQ(cOpacityMapping::GetYMode(), kOpacityMapCenter);
    // "on" leaves the axis's mode alone; "off" switches the axis off.
    EXPECT_EQ(Run("map_xopacity on map_yopacity off"), "map_xopacity vect map_yopacity center ");
    EXPECT_EQ(cOpacityMapping::GetXMode(), kOpacityMapVect);
    EXPECT_EQ(cOpacityMapping::GetYMode(), kOpacityMapOff);
}

// The opacity modes are set on the tool's own map even when the editor showed another map (or none): with the panel
// closed they used to reach whichever map was shown last.
TEST_F(FillScript, TheOpacityModesAreTheToolsOwnMap) {
    cOpacityMapping* other = cOpacityMapping::Create(cWString(u"Other"));
    ASSERT_NE(other, nullptr);
    other->MakeCurrent();
    EXPECT_EQ(Run("map_opacity 1 map_xopacity part map_yopacity off"),
              "map_opacity 0 map_xopacity max map_yopacity max ");
    EXPECT_EQ(mTool->opacityMap->XMode(), kOpacityMapPart);
    EXPECT_EQ(mTool->opacityMap->YMode(), kOpacityMapOff);
    EXPECT_EQ(other->XMode(), kOpacityMapMax);
    EXPECT_EQ(other->YMode(), kOpacityMapMax);
    EXPECT_EQ(cOpacityMapping::GetCurrent(), mTool->opacityMap);
    cOpacityMapping::Free(other);
}

// "vector" reads four numbers; missing ones read as 0.
TEST_F(FillScript, TheVectorTakesFourNumbers) {
    const cFillMapState& state = GetFillMapState();
    EXPECT_EQ(Run("vector 1 2 3 4 gap 2"), "vector 0.000000 0.000000 0.000000 0.000000 gap 0 ");
    EXPECT_EQ(state.vectorEnd.y, 4);
    EXPECT_EQ(mTool->Gap, 2);
    Run("vector 10.5 20");
    EXPECT_EQ(state.vectorStart.x, 10.5);
    EXPECT_EQ(state.vectorStart.y, 20);
    EXPECT_EQ(state.vectorEnd.x, 0);
    EXPECT_EQ(state.vectorEnd.y, 0);
}

// The answer to "backup" is a command line that brings back every setting it lists, boundary colours and their
// active flags included; it leaves out the opacity-map switch and changes nothing itself.
TEST_F(FillScript, TheBackupLineRestoresTheTool) {
    Run("vector 1 2 30 40 aaliasing 0 map_gradient square opacity 33.5 contiguous 0 gap 7 expand -12 range 90 src 2 "
        "fill 4 autopickcolor 1 fillinside 1 includelines 1 smooth 2.25 floodboundary 1 boundaryexpand 14 "
        "boundaryrange 40 boundarycolor rgb 10 20 30 boundarycoloractivated 1 boundarycolor rgba 1 2 3 4 "
        "map_opacity 1 map_xopacity part map_yopacity off");
    const std::string saved = State();
    const std::string line = Run("  BackUp");
    EXPECT_EQ(line.rfind("cv_setactiveshape freehandfill mode \"", 0), 0u) << line;
    EXPECT_NE(line.find("map_gradient on "), std::string::npos);
    EXPECT_NE(line.find("map_xopacity part map_yopacity off "), std::string::npos);
    EXPECT_EQ(line.find("map_opacity"), std::string::npos);
    EXPECT_EQ(State(), saved);

    ResetFillTool(mTool);
    mTool->opacityMapOn = 1;
    Run("map_gradient linear boundarycolor rgb 5 5 5 vector 9 9 9 9 gap 1");
    ASSERT_NE(State(), saved);
    const std::string arguments = line.substr(std::string("cv_setactiveshape freehandfill ").size());
    Run(arguments);
    EXPECT_EQ(State(), saved);

    // With the brush map on the line switches it on with its modes.
    Run("map_xbrush tile map_ybrush wrap");
    const std::string brushLine = Run("backup");
    EXPECT_NE(brushLine.find("map_xbrush on map_xbrush tile map_ybrush wrap map_gradient off "), std::string::npos)
        << brushLine;
}

} // namespace
