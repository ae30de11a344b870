#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/clip_structure_export.h"
#include "formats/codecs/png_file.h"
#include "formats/internal/clip_export_test_support.h"
#include "formats/internal/file_test_support.h"
#include "foundation/file_path.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"

namespace {

// Reads the sheet with Python's csv module and checks that every folder of the "#Folder," row exists and that every
// frame cell that is neither empty nor the exposure label names an existing file of its layer's folder. Prints the
// number of frame rows and of files named, or what is missing.
constexpr const char* kSheetCheck = R"(import csv, os, sys
with open(sys.argv[1], newline='', encoding='utf-8') as sheet:
    rows = list(csv.reader(sheet, skipinitialspace=True))
label = sys.argv[2]
folders = []
frames = 0
named = set()
problems = []
for row in rows:
    if row and row[0] == '#Folder':
        folders = row[1:]
        problems += ['no folder ' + f for f in folders if not os.path.isdir(f)]
    elif row and row[0].startswith('#') and row[0][1:].isdigit():
        frames += 1
        if len(row) != len(folders) + 1:
            problems.append('row ' + row[0] + ' has ' + str(len(row) - 1) + ' cells')
        for folder, cell in zip(folders, row[1:]):
            if cell and cell != label:
                path = os.path.join(folder, cell)
                named.add(path)
                if not os.path.isfile(path):
                    problems.append('no file ' + path)
print(' '.join(problems) if problems else 'rows %d files %d' % (frames, len(named)))
)";

class ExposureSheetExport : public cClipExportTest {
protected:
    std::string CheckSheet(const std::string& name, const std::string& label = std::string()) const {
        std::string output;
        EXPECT_EQ(RunProgram({"python3", "-c", kSheetCheck, mFolder / name, label}, &output), 0) << output;
        return output;
    }
    std::string SheetText(const std::string& name) const {
        const std::vector<uint8_t> bytes = FileBytes(mFolder / name);
        return std::string(bytes.begin(), bytes.end());
    }
    // The PNG files of a layer folder of the sheet.
    size_t CountImages(const std::string& folder) const {
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder / folder, error))
            count += entry.path().extension() == ".png" ? 1 : 0;
        return count;
    }
};

// Two layers over three frames: the project lines, the property rows, one row per frame naming each exposure's file,
// an empty cell where a layer shows nothing; one PNG per exposure holding the layer's image.
TEST_F(ExposureSheetExport, TheSheetNamesEachExposuresFile) {
    cMultiProject* clip = MakeClip(8, 4);
    clip->mName = cWString(u"Sc\"ene");
    AddLayer(clip, u"Ink", 0, {{u"a", 0xff0000, 2}, {u"b", 0x00ff00, 1}});
    AddLayer(clip, u"Color", 0, {{u"bg", 0x0000ff, 2}});
    ASSERT_TRUE(ExportExposureSheet(*clip, PathText("sheet.txt"), false, false, cWString()));

    const std::string folder = mFolder / "sheet.layers";
    const std::string mode = std::string(cNarrowText(GetBlendingModeName(0), true).View());
    // clang-format off
    const std::string expected = "UTF-8, Corvana, \"CSV 1.1\"\r\n"
                                 "Project Name, Width, Height, Frame Count, Layer Count, Frame Rate, Pixel Aspect "
                                 "Ratio, Field Mode\r\n"
                                 "\"Sc ene\", 8, 4, 3, 2, 24.000000, 1.000000, Progressive\r\n"
                                 "\r\n"
                                 "#Layers,\"Ink\",\"Color\"\r\n"
                                 "#Folder,\"" + folder + "/[001] Ink\",\"" + folder + "/[002] Color\"\r\n"
                                 "#Density,1.000000,1.000000\r\n"
                                 "#Blending,\"" + mode + "\", \"" + mode + "\"\r\n"
                                 "#Visible,1, 1\r\n"
                                 "#00000, \"[001][00000] a.png\", \"[002][00000] bg.png\"\r\n"
                                 "#00001, \"[001][00000] a.png\", \"[002][00000] bg.png\"\r\n"
                                 "#00002, \"[001][00002] b.png\", \"\"\r\n";
    // clang-format on
    EXPECT_EQ(SheetText("sheet.csv"), expected);
    EXPECT_EQ(CheckSheet("sheet.csv"), "rows 3 files 3\n");
    EXPECT_EQ(CountImages("sheet.layers/[001] Ink"), 2u);
    EXPECT_EQ(CountImages("sheet.layers/[002] Color"), 1u);
    cRGBABlock image(8, 4);
    ASSERT_EQ(LoadPng(cFilePath(MultiByteToWString((folder + "/[001] Ink/[001][00002] b.png").c_str(), 1)), &image, 2),
              1);
    EXPECT_EQ(image.At(7, 3), Pixel(0x00ff00));
    EXPECT_TRUE(Warnings().empty());

    // Exported again over the old sheet: a file the old export left in its folders is gone.
    ASSERT_TRUE(WriteTestFile(folder + "/[001] Ink/stale.png", "x"));
    ASSERT_TRUE(ExportExposureSheet(*clip, PathText("sheet.csv"), false, false, cWString()));
    EXPECT_FALSE(std::filesystem::exists(folder + "/[001] Ink/stale.png"));
    EXPECT_EQ(CheckSheet("sheet.csv"), "rows 3 files 3\n");
}

// The options and the clip's settings as the sheet shows them.
TEST_F(ExposureSheetExport, OptionsAndClipSettingsShapeTheSheet) {
    struct cCase {
        const char* what;
        bool allImages, csvOnly;
        const char16_t* label;
        // The clip: layer names, start frames, exposures; the clip's field mode and start frame.
        std::vector<const char16_t*> names;
        int32_t first;
        int32_t fieldOrder, startFrame;
        int32_t postBehaviour;
        // Expected lines of the sheet (each must occur), the check's answer, files in the first layer folder.
        std::vector<std::string> lines;
        std::string check;
        size_t images;
    };
    // clang-format off
    const cCase cases[] = {
        {"late layers", false, false, u"", {u"Ink"}, 5, 0, 0, 0,
         {"#00000, \"\"\r\n", "#00004, \"\"\r\n", "#00005, \"[001][00005] a.png\"\r\n", " 4, 2, 9, 1, 24.000000"},
         "rows 9 files 2\n", 2},
        {"label", false, false, u"|", {u"Ink"}, 0, 0, 0, 0,
         {"#00000, \"[001][00000] a.png\"\r\n", "#00001, \"|\"\r\n", "#00002, \"|\"\r\n",
          "#00003, \"[001][00003] b.png\"\r\n"},
         "rows 4 files 2\n", 2},
        {"loop comes back", false, false, u"|", {u"Ink", u"Long"}, 0, 0, 0, cLayer::kBehaviourRepeat,
         {"#00004, \"[001][00000] a.png\", \"|\"\r\n", "#00005, \"|\", \"|\"\r\n"}, "rows 8 files 3\n", 2},
        {"all images", true, false, u"|", {u"Ink"}, 0, 0, 100, 0,
         {"#00100, \"[001][00100] a.png\"\r\n", "#00101, \"[001][00101] a.png\"\r\n",
          "#00103, \"[001][00103] b.png\"\r\n"},
         "rows 4 files 4\n", 4},
        {"empty and quoted names", false, false, u"", {u"", u"Q\"t"}, 0, 5, 0, 0,
         {"#Layers,\"Layer 0\",\"Q_t\"\r\n", "/[001] Layer\",", "/[002] Q_t\"\r\n", "1.000000,\r\n"},
         "rows 4 files 4\n", 2},
    };
    // clang-format on
    int32_t n = 0;
    for (const cCase& c : cases) {
        cMultiProject* clip = MakeClip(4, 2);
        for (const char16_t* name : c.names) {
            if (cWString(name) == u"Long") {
                cLayer* layer = AddLayer(clip, name, 0, {{u"z", 0x0000ff, 8}});
                (void)layer;
            } else {
                cLayer* layer = AddLayer(clip, name, c.first, {{u"a", 0xff0000, 3}, {u"b", 0x00ff00, 1}});
                layer->mPostBehaviour = c.postBehaviour;
            }
        }
        clip->mFieldOrder = c.fieldOrder;
        clip->SetStartFrame(c.startFrame);
        const std::string name = "case" + std::to_string(n++) + ".csv";
        ASSERT_TRUE(ExportExposureSheet(*clip, PathText(name), c.allImages, c.csvOnly, cWString(c.label))) << c.what;
        const std::string text = SheetText(name);
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << c.what << ": " << line << "\n" << text;
        EXPECT_EQ(CheckSheet(name, std::string(cNarrowText(cWString(c.label), true).View())), c.check) << c.what;
        const std::string layers = name.substr(0, name.size() - 4) + ".layers";
        const std::string firstFolder =
            layers + "/[001] " + (cWString(c.names[0]).IsEmpty() ? std::string("Layer") : std::string("Ink"));
        EXPECT_EQ(CountImages(firstFolder), c.images) << c.what;
    }
    EXPECT_TRUE(Warnings().empty());
}

// With CSV-only nothing but the sheet is written, though the folders are named.
TEST_F(ExposureSheetExport, CsvOnlyWritesNoFolder) {
    cMultiProject* clip = MakeClip(4, 2);
    AddLayer(clip, u"Ink", 0, {{u"a", 0xff0000, 2}});
    ASSERT_TRUE(ExportExposureSheet(*clip, PathText("only.csv"), false, true, cWString()));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "only.layers"));
    EXPECT_NE(SheetText("only.csv").find("#Folder,\"" + (mFolder / "only.layers") + "/[001] Ink\"\r\n"),
              std::string::npos);
    EXPECT_NE(SheetText("only.csv").find("#00001, \"[001][00000] a.png\"\r\n"), std::string::npos);
}

// Names from the document never lead out of the sheet's folder: a layer or image name holding separators is one
// file name.
TEST_F(ExposureSheetExport, NamesStayInsideTheSheetsFolder) {
    cMultiProject* clip = MakeClip(4, 2);
    AddLayer(clip, u"../../up", 0, {{u"../../../escape", 0xff0000, 1}});
    ASSERT_TRUE(ExportExposureSheet(*clip, PathText("safe.csv"), false, false, cWString()));
    EXPECT_EQ(CheckSheet("safe.csv"), "rows 1 files 1\n");
    EXPECT_TRUE(std::filesystem::exists(mFolder / "safe.layers/[001] .._.._up/[001][00000] .._.._.._escape.png"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "escape.png"));
}

} // namespace
