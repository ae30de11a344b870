/*
 * Drives the mapping, its files and the preset list through their public calls, comparing curves
 * as text and writing files to a temporary folder. The fixture gives each test a fresh mapping
 * that is not current until the test makes it so. The current mapping, the presets and the editor
 * hooks are global, so TearDown clears them to keep one test's state out of the next. The other
 * mappings made here are held by a plain unique_ptr, which is enough because they are never made
 * current.
 */
#include "tools/framework/opacity_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// Points become text such as 0.00:0.00 0.50:0.75 1.00:1.00, so a failure shows the whole curve.
// Differences that vanish in two decimals are not seen.
std::string MappingPoints(const cOpacityCurve& curve) {
    std::string text;
    for (int32_t i = 0; i < curve.Count(); ++i) {
        char point[32];
        std::snprintf(point, sizeof point, "%s%.2f:%.2f", i == 0 ? "" : " ", curve.Point(i).x, curve.Point(i).y);
        text += point;
    }
    return text;
}

cFilePath PathOf(const std::string& text) {
    return cFilePath(cWString(std::u16string(text.begin(), text.end()).c_str()));
}

// The temporary stream closes at the end of the statement, so the file is complete on return.
// Binary mode keeps each line feed as one byte.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class OpacityMappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        mMapping = cOpacityMapping::Create(cWString(u"Fill"));
        ASSERT_NE(mMapping, nullptr);
    }
    // Free and not delete, because a test may have made the mapping current and Free clears that
    // pointer too.
    void TearDown() override {
        cOpacityMapping::Free(mMapping);
        ClearOpacityPresets();
        SetOpacityEditorHooks({});
    }

    cOpacityMapping* mMapping = nullptr;
    cTempFolder mFolder;
};

// Before a tool makes its mapping current the queries answer 0, the preview is null and the setters do nothing; once
// it is current they reach it and tell the editor.
TEST_F(OpacityMappingTest, TheCurrentMappingIsWhatTheCallsReach) {
    // Static because the hooks are plain function pointers, so their lambdas cannot capture. They
    // are zeroed by hand since statics keep their values when the test is repeated in one process.
    static int32_t refreshes;
    static int32_t toggles;
    refreshes = 0;
    toggles = 0;
    cOpacityEditorHooks hooks;
    hooks.refresh = [](bool updateTools) { refreshes += updateTools ? 1 : 0; };
    hooks.updateToggles = [] { ++toggles; };
    SetOpacityEditorHooks(hooks);

    // The 7s are a marker: table[0] still being 7 below shows that nothing was written.
    uint16_t table[4] = {7, 7, 7, 7};
    EXPECT_EQ(cOpacityMapping::GetXMode(), 0);
    EXPECT_EQ(GetOpacityMapX(table, 4), 0);
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(MakeOpacityMapPreview(8), nullptr);
    cOpacityMapping::SetXMode(kOpacityMapPart);
    SetOpacityMapXSegment(0.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(mMapping->XMode(), kOpacityMapMax);
    EXPECT_EQ(MappingPoints(mMapping->XCurve()), "0.00:0.00 1.00:1.00");
    EXPECT_EQ(refreshes + toggles, 0);

    mMapping->MakeCurrent();
    cOpacityMapping::SetYMode(kOpacityMapVect);
    EXPECT_EQ(GetOpacityMapY(table, 4), kOpacityMapVect);
    // The default curve ends at y = 1, which is 65535 in the table.
    EXPECT_EQ(table[3], 65535);
    EXPECT_EQ(toggles, 1);
    // One x for both ends places one point; a piece replaces what lies between its ends; values are held to 0..1.
    SetOpacityMapXSegment(0.5, 0.25, 0.5, 0.75);
    EXPECT_EQ(MappingPoints(mMapping->XCurve()), "0.00:0.00 0.50:0.75 1.00:1.00");
    // Clamping turns this into (0, 1) to (0.7, 0): the point at 0.5 lies between them and goes,
    // the one at 1 stays.
    SetOpacityMapXSegment(-1.0, 2.0, 0.7, 0.0);
    EXPECT_EQ(MappingPoints(mMapping->XCurve()), "0.00:1.00 0.70:0.00 1.00:1.00");
    // One refresh from SetYMode and one from each of the two segments; the calls before
    // MakeCurrent added none.
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(MappingPoints(mMapping->YCurve()), "0.00:0.00 1.00:1.00");
}

// The preview: the product where both axes are on, one curve where only its axis is, black where none is.
TEST_F(OpacityMappingTest, ThePreviewShowsTheAxesThatAreOn) {
    mMapping->MakeCurrent();
    // Both curves run from 0 to 65535 over four entries. With both axes on, (3, 3) gives (255 *
    // 65535) >> 16 = 254, while a single axis gives 65535 >> 8 = 255. Mode 2 for y shows that a
    // mode other than max counts as on.
    struct cCase {
        int32_t x, y;
        uint8_t at[3]; // the grey at (3, 0), (0, 3) and (3, 3) of a 4 x 4 preview of two rising curves
    } cases[] = {{1, 1, {0, 0, 254}}, {1, 0, {255, 0, 255}}, {0, 2, {0, 255, 255}}, {0, 0, {0, 0, 0}}};
    for (const cCase& c : cases) {
        mMapping->SetModes(c.x, c.y);
        const std::unique_ptr<cRGBABlock> preview(MakeOpacityMapPreview(4));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->At(3, 0).r, c.at[0]) << c.x << c.y;
        EXPECT_EQ(preview->At(0, 3).g, c.at[1]) << c.x << c.y;
        EXPECT_EQ(preview->At(3, 3).b, c.at[2]) << c.x << c.y;
        EXPECT_EQ(preview->At(3, 3).a, 255);
        if (c.x == 0 && c.y != 0) {
            for (int32_t col = 1; col < 4; ++col) {
                EXPECT_EQ(preview->At(col, 2), preview->At(0, 2)) << "uniform grey rows";
            }
        }
    }
}

// Without "Preset Count" the list holds the fifteen built-in shapes; saved, they come back from their keys; applying
// one sets both axes to max.
TEST_F(OpacityMappingTest, PresetsComeBuiltInAndReadBackFromTheConfiguration) {
    // An empty configuration has no Preset Count, so loading takes the built-in branch.
    cConfigFile configuration;
    const cWString section(u"OpacityEditor");
    LoadOpacityPresets(configuration, section);
    ASSERT_EQ(GetOpacityPresetCount(), 15);
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(GetOpacityPreset(i)->Name(), cWString::Format(u"Preset %d", i));
    }
    EXPECT_EQ(MappingPoints(GetOpacityPreset(4)->XCurve()), "0.00:0.00 0.10:1.00 0.20:0.00 0.80:0.00 0.90:1.00 1.00:0.00");
    EXPECT_EQ(MappingPoints(GetOpacityPreset(11)->YCurve()), "0.00:1.00 0.25:0.00 0.75:0.00 1.00:1.00");
    EXPECT_EQ(GetOpacityPreset(11)->XCurve().Mode(), kOpacityCurveLinear);
    EXPECT_EQ(GetOpacityPreset(11)->YCurve().Mode(), kOpacityCurveCurved);
    const std::unique_ptr<cOpacityMapping> other(MakeBuiltInOpacityPreset(99));
    EXPECT_EQ(MappingPoints(other->XCurve()), "0.00:0.00 1.00:1.00");
    EXPECT_EQ(other->Name(), cWString(u"Preset 99"));

    // These values differ from the defaults, so reading them back proves that they were stored and
    // not filled in by Reset.
    GetOpacityPreset(6)->SetModes(kOpacityMapPart, kOpacityMapOff);
    GetOpacityPreset(6)->SetName(cWString(u"Saws"));
    SaveOpacityPresets(configuration, section);
    EXPECT_EQ(configuration.GetInt(section, cWString(u"Preset Count"), 0), 15);
    EXPECT_EQ(configuration.GetValue(section, cWString(u"Preset_06_name")), cWString(u"Saws"));
    EXPECT_TRUE(configuration.HasKey(section, cWString(u"Preset_00__x_Count")));
    std::vector<std::string> before;
    for (int32_t i = 0; i < 15; ++i) {
        before.push_back(MappingPoints(GetOpacityPreset(i)->XCurve()) + "|" +
                         MappingPoints(GetOpacityPreset(i)->YCurve()));
    }
    // Loading appends, so without this the list would hold thirty presets.
    ClearOpacityPresets();
    LoadOpacityPresets(configuration, section);
    ASSERT_EQ(GetOpacityPresetCount(), 15);
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(MappingPoints(GetOpacityPreset(i)->XCurve()) + "|" + MappingPoints(GetOpacityPreset(i)->YCurve()),
                  before[size_t(i)])
            << i;
    }
    EXPECT_EQ(GetOpacityPreset(6)->XMode(), kOpacityMapPart);
    EXPECT_EQ(GetOpacityPreset(6)->Name(), cWString(u"Saws"));

    // Neither the mapping nor preset 6 (part and off) has its modes at max here, so max can come
    // only from the reset in ApplyOpacityPreset.
    mMapping->SetModes(kOpacityMapOff, kOpacityMapVect);
    ApplyOpacityPreset(*mMapping, 6);
    EXPECT_EQ(mMapping->XMode(), kOpacityMapMax);
    EXPECT_EQ(mMapping->YMode(), kOpacityMapMax);
    EXPECT_EQ(MappingPoints(mMapping->XCurve()), MappingPoints(GetOpacityPreset(6)->XCurve()));
    // Index 15 is one past the end of the list, so the curves of preset 6 have to stay.
    ApplyOpacityPreset(*mMapping, 15);
    EXPECT_EQ(MappingPoints(mMapping->XCurve()), MappingPoints(GetOpacityPreset(6)->XCurve())) << "no such preset";
    // A count beyond the presets stored ends with the last one there.
    configuration.SetInt(section, cWString(u"Preset Count"), 2000000000);
    // The second load stops at i = 15, where neither Preset_15_Statx nor Preset_15_name exists.
    ClearOpacityPresets();
    LoadOpacityPresets(configuration, section);
    EXPECT_EQ(GetOpacityPresetCount(), 15);
}

// An opacity file reads back what was written; a file whose curves are missing or broken loads as preset 0 and says
// it is damaged; an oversized one is refused and leaves the mapping as it was.
TEST_F(OpacityMappingTest, OpacityFilesRoundTripAndDamageIsNamed) {
    LoadOpacityPresets(cConfigFile(), cWString(u"OpacityEditor"));
    ApplyOpacityPreset(*mMapping, 13);
    // Comes after applying the preset, which would put both modes back to max.
    mMapping->SetModes(kOpacityMapVect, kOpacityMapPart);
    mMapping->YCurve().SetMode(kOpacityCurvePolynomial);
    cFilePath path = PathOf(mFolder / "peak.curve");
    ASSERT_EQ(mMapping->WriteFile(path), 0);
    EXPECT_EQ(cNarrowText(path.GetText()).View(), mFolder / "peak.opm");
    // Writing again replaces the file: what it held goes.
    WriteText(mFolder / "peak.opm", "[Other]\nkey=1\n");
    ASSERT_EQ(mMapping->WriteFile(path), 0);
    EXPECT_FALSE(cConfigFile(path).HasSection(cWString(u"Other")));

    std::unique_ptr<cOpacityMapping> read(cOpacityMapping::Create(cWString(u"Read")));
    // Starts at a value ReadFile does not report, so the 0 below shows that success is written
    // too.
    int32_t problem = -1;
    ASSERT_EQ(read->ReadFile(path, &problem), 1);
    EXPECT_EQ(problem, 0);
    EXPECT_EQ(read->XMode(), kOpacityMapVect);
    EXPECT_EQ(read->YMode(), kOpacityMapPart);
    EXPECT_EQ(MappingPoints(read->YCurve()), "0.00:0.00 0.50:1.00 1.00:0.00");
    EXPECT_EQ(read->YCurve().Mode(), kOpacityCurvePolynomial);

    // Where a curve is missing or refused, preset 0 replaces the modes as well, so Statx=2 ends as
    // max. With the unknown axis mode both curves read, so x keeps its end at 0.5 and just the
    // mode 77 is replaced. The oversized text has 7 + 1048576 bytes, just over the limit.
    const struct {
        const char* name;
        std::string text;
        int32_t result, problem;
        const char* xCurve; // after reading, over a mapping whose x curve is (0, 1) (1, 0)
        int32_t xMode;
    } cases[] = {
        {"valid x, no y", "[Main]\nStatx=2\nStaty=0\n[MapX]\nNumPoint=2\npoint0=0 1\npoint1=1 0.5\n", 1,
         kOpacityFileDamaged, "0.00:0.00 1.00:1.00", kOpacityMapMax},
        {"y of one point", "[Main]\nStatx=2\n[MapX]\nNumPoint=2\n[MapY]\nNumPoint=1\n", 1, kOpacityFileDamaged,
         "0.00:0.00 1.00:1.00", kOpacityMapMax},
        {"empty", "", 1, kOpacityFileDamaged, "0.00:0.00 1.00:1.00", kOpacityMapMax},
        {"unknown axis mode", "[Main]\nStatx=77\n[MapX]\nNumPoint=2\npoint1=1 0.5\n[MapY]\nNumPoint=2\n", 1,
         kOpacityFileDamaged, "0.00:0.00 1.00:0.50", kOpacityMapMax},
        {"too many points", "[Main]\n[MapX]\nNumPoint=100000\n[MapY]\nNumPoint=2\n", 1, kOpacityFileDamaged,
         "0.00:0.00 1.00:1.00", kOpacityMapMax},
        {"oversized", "[Main]\n" + std::string(size_t(kOpacityFileMaxBytes), ';'), 0, kOpacityFileTooLarge,
         "0.00:1.00 1.00:0.00", kOpacityMapOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(mFolder / "case.opm", c.text);
        // The starting state, a falling x curve with both modes off, differs from preset 0, so an
        // untouched mapping can be told from a loaded one.
        read->Reset();
        read->XCurve().SetEndValue(false, 1.0);
        read->XCurve().SetEndValue(true, 0.0);
        read->SetModes(kOpacityMapOff, kOpacityMapOff);
        EXPECT_EQ(read->ReadFile(PathOf(mFolder / "case.opm"), &problem), c.result);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(MappingPoints(read->XCurve()), c.xCurve);
        EXPECT_EQ(read->XMode(), c.xMode);
    }
    // A missing file lacks curves too, yet it is not called damaged: the first problem found is
    // kept.
    EXPECT_EQ(read->ReadFile(PathOf(mFolder / "none.opm"), &problem), 1);
    EXPECT_EQ(problem, kOpacityFileMissing);
}

// A tool's preset section holds the mapping after the tool's own keys; a copy of a mapping is its own.
TEST_F(OpacityMappingTest, ToolSectionsAndCopiesKeepTheCurves) {
    mMapping->XCurve().SetPoint(0.4, 0.9);
    mMapping->YCurve().SetMode(kOpacityCurveLinear);
    mMapping->SetModes(kOpacityMapCenter, kOpacityMapOff);
    // Selects y, unlike a reset mapping, so that the checks below can tell a stored selection from
    // the default.
    mMapping->SelectCurve(true);
    cConfigFile file;
    cConfigFile* pointer = &file;
    mMapping->WriteToolSection(&pointer, cWString(u"Fill"));
    EXPECT_EQ(file.GetValue(cWString(u"Fill"), cWString(u"Statx")), cWString(u"4"));
    EXPECT_EQ(file.GetValue(cWString(u"Fill_MapX"), cWString(u"point1")), cWString(u"0.40 0.90"));

    std::unique_ptr<cOpacityMapping> read(cOpacityMapping::Create(cWString(u"Read")));
    ASSERT_EQ(read->ReadToolSection(&pointer, cWString(u"Fill")), 1);
    EXPECT_EQ(MappingPoints(read->XCurve()), "0.00:0.00 0.40:0.90 1.00:1.00");
    EXPECT_EQ(read->YCurve().Mode(), kOpacityCurveLinear);
    EXPECT_EQ(read->XMode(), kOpacityMapCenter);
    EXPECT_EQ(read->YMode(), kOpacityMapOff);
    // ReadToolSection begins with a reset that selects x, so this flag has to come from the stored
    // y curve.
    EXPECT_EQ(read->YCurve().Select(), 1);
    // A section without curves gives preset 0 and both axes max.
    ASSERT_EQ(read->ReadToolSection(&pointer, cWString(u"Other")), 1);
    EXPECT_EQ(MappingPoints(read->XCurve()), "0.00:0.00 1.00:1.00");
    // The earlier read left center here, so nothing of it is carried over.
    EXPECT_EQ(read->XMode(), kOpacityMapMax);

    std::unique_ptr<cOpacityMapping> copy(mMapping->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), cWString(u"Fill"));
    EXPECT_EQ(MappingPoints(copy->XCurve()), "0.00:0.00 0.40:0.90 1.00:1.00");
    EXPECT_EQ(copy->XMode(), kOpacityMapCenter);
    EXPECT_EQ(copy->XCurve().Select(), 1) << "a copy's x curve is the selected one";
    // Changing the copy and then checking the source shows that the two share no points.
    copy->XCurve().Invert();
    EXPECT_EQ(MappingPoints(mMapping->XCurve()), "0.00:0.00 0.40:0.90 1.00:1.00");
}

} // namespace
