// The built program on a real X server, started on a project of one clip of 12 frames of 320 x 200, each frame its
// own colour, with the export footage panel set to its clip-structure formats: Ctrl+Shift+E opens the panel, the
// path is typed and Export writes the clip's structure. The exposure sheet opens in Python's csv module and names
// only files that exist; the sprite sheet holds every frame's colour in its cell; the AfterEffects description
// opens in Python's json module and names the images it wrote; the Flix hand-over lists one panel per frame of the
// range, each a written Photoshop document.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "formats/codecs/png_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kStructureXvfbFrames = 12;
// The panel's inner area starts at 100, 100 of the main window; its layout area 6 units in and 5 down.
constexpr int32_t kStructureXvfbLeft = 100 + 6;
constexpr int32_t kStructureXvfbTop = 100 + 5;
// The path field: the second row below the scope choice, from column 4.
constexpr int32_t kStructureXvfbPathX = kStructureXvfbLeft + 150;
constexpr int32_t kStructureXvfbPathY = kStructureXvfbTop + 25 + 19 + 8;
// The Export button ends the bottom row, left of Cancel.
constexpr int32_t kStructureXvfbButtonX = kStructureXvfbLeft + 847 - 204 + 50;
constexpr int32_t kStructureXvfbButtonY = kStructureXvfbTop + 497 - 17 + 8;
// A point of the preview, right of the left part.
constexpr int32_t kStructureXvfbPreviewX = kStructureXvfbLeft + 309 + 8 + 250;
constexpr int32_t kStructureXvfbPreviewY = kStructureXvfbTop + 25 + 200;

// Python: the first pixel of an 8-bit RGBA PNG file as hexadecimal red, green, blue and alpha (whatever the row's
// filter, the first pixel of the first row is stored as it is).
constexpr const char* kStructureFirstPixel = R"(import os, struct, sys, zlib
def first_pixel(path):
    data = open(path, 'rb').read()
    chunks, i = [], 8
    while i < len(data):
        length, kind = struct.unpack('>I4s', data[i:i + 8])
        if kind == b'IDAT':
            chunks.append(data[i + 8:i + 8 + length])
        i += 12 + length
    raw = zlib.decompress(b''.join(chunks))
    return '%02x%02x%02x%02x' % tuple(raw[1:5])
)";

class ClipStructureExportXvfb : public cXvfbProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cXvfbProgramTest::SetUp());
        if (RunProgram({"python3", "--version"}) != 0)
            GTEST_SKIP() << "python3 is needed (scripts/setup installs it)";
        std::filesystem::create_directories(mBase + "/out");
    }

    // The program on the project with the clip-structure format and its settings, the panel opened, the path typed
    // and Export clicked; a successful export closes the panel, then the program is asked to quit.
    void ExportThroughPanel(const char16_t* projectMode,
                            const std::vector<std::pair<const char16_t*, const char16_t*>>& settings,
                            const std::string& path, const std::string& name) {
        const std::string project =
            WriteFramesProject(mBase + "/walk.crvp", 320, 200, kStructureXvfbFrames, -1, 0, PlaybackFrameColour);
        WriteSettings({{u"FileFormat", u"11"}}, u"IO");
        std::vector<std::pair<const char16_t*, const char16_t*>> keys = {
            {u"Tab", u"2"}, {u"ProjectMode", projectMode}, {u"WIN_X", u"100"}, {u"WIN_Y", u"100"}};
        keys.insert(keys.end(), settings.begin(), settings.end());
        WriteSettings(keys, u"ExportFootage");
        std::unique_ptr<cProgramRun> run;
        LaunchOnServer(&run, {project});
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*run, [&] { return !FindColour(Shoot(), PlaybackFrameColour(0)).Empty(); }))
            << run->Err();
        Pause(500);
        MoveTo(20, 300);
        PressKeyWithBoth(XK_Control_L, XK_Shift_L, XK_e);
        cWindowPicture shown;
        const bool open = WaitFor(
            [&] {
                shown = Settled(8);
                return PanelOpen(shown);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("clip_structure_export_xvfb_" + name + ".png"), shown));
        ASSERT_TRUE(open) << run->Err();
        Click(kStructureXvfbPathX, kStructureXvfbPathY);
        PressKey(XK_End);
        for (int i = 0; i < 120; ++i)
            PressKey(XK_BackSpace);
        TakeInput(std::chrono::milliseconds(100));
        TypeText(path);
        TakeInput(std::chrono::milliseconds(100));
        PressKey(XK_Tab);
        TakeInput(std::chrono::milliseconds(300));
        Click(kStructureXvfbButtonX, kStructureXvfbButtonY);
        ASSERT_TRUE(WaitFor([&] { return !PanelOpen(Settled(8)); }, std::chrono::seconds(120)))
            << "a successful export closes the panel\n"
            << run->Err();
        const std::string script = mBase + "/quit.tlx";
        ASSERT_TRUE(WriteTestFile(script, "cv_quit\n"));
        auto quit = Start({mProgram, "script=" + script}, Environment());
        EXPECT_EQ(quit->WaitForExit(kPatience), 0) << quit->Err();
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    }

    // The panel's preview shows the clip's first frame.
    static bool PanelOpen(const cWindowPicture& picture) {
        return picture.width > kStructureXvfbPreviewX &&
               Near(picture.At(kStructureXvfbPreviewX, kStructureXvfbPreviewY), PlaybackFrameColour(0));
    }

    static std::string Hex(uint32_t colour) {
        char text[8];
        std::snprintf(text, sizeof text, "%06x", colour & 0xffffff);
        return text;
    }

    std::string Python(const std::string& program, const std::vector<std::string>& arguments) const {
        std::vector<std::string> command = {"python3", "-c", program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::string output;
        EXPECT_EQ(RunProgram(command, &output), 0) << output;
        return output;
    }
};

// The exposure sheet through the panel: Python's csv module reads it, its frame rows name one file per frame, and
// every folder and file it names exists, each image holding its frame's colour.
TEST_F(ClipStructureExportXvfb, TheExposureSheetIsWrittenFromThePanel) {
    ASSERT_NO_FATAL_FAILURE(
        ExportThroughPanel(u"10003", {{u"CSVAllImages", u"0"}, {u"CSVOnly", u"0"}}, mBase + "/out/sheet.csv", "csv"));
    if (!Going())
        return;
    const std::string output = Python(std::string(kStructureFirstPixel) + R"(import csv
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), skipinitialspace=True))
folders = next(row[1:] for row in rows if row and row[0] == '#Folder')
frames = [row for row in rows if row and row[0][1:].isdigit()]
files = [os.path.join(folders[0], row[1]) for row in frames]
print(rows[0][2], len(frames), len(set(files)), all(os.path.isdir(f) for f in folders),
      all(os.path.isfile(f) for f in files), first_pixel(files[5]))
)",
                                      {mBase + "/out/sheet.csv"});
    EXPECT_EQ(output, "CSV 1.1 12 12 True True " + Hex(PlaybackFrameColour(5)) + "ff\n");
}

// The sprite sheet through the panel: one row of the 12 frames 4 pixels apart, each cell its frame's colour and the
// spacing transparent.
TEST_F(ClipStructureExportXvfb, TheSpriteSheetIsWrittenFromThePanel) {
    ASSERT_NO_FATAL_FAILURE(ExportThroughPanel(u"10006",
                                               {{u"SpriteGeneratorLayout", u"1"}, {u"SpriteGeneratorSpace", u"4"}},
                                               mBase + "/out/sheet.png", "sprite"));
    if (!Going())
        return;
    const cFilePath path(Wide(mBase + "/out/sheet.png"));
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(IsPngFile(path, &width, &height, nullptr), 1);
    ASSERT_EQ(width, kStructureXvfbFrames * 320 + (kStructureXvfbFrames - 1) * 4);
    ASSERT_EQ(height, 200);
    cRGBABlock sheet(width, height);
    ASSERT_EQ(LoadPng(path, &sheet, 2), 1);
    for (int32_t i = 0; i < kStructureXvfbFrames; ++i) {
        const uint32_t colour = PlaybackFrameColour(i);
        const cRGBAPixel expected{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 255};
        EXPECT_EQ(sheet.At(i * 324, 0), expected) << i;
        EXPECT_EQ(sheet.At(i * 324 + 319, 199), expected) << i;
        if (i + 1 < kStructureXvfbFrames) {
            EXPECT_EQ(sheet.At(i * 324 + 321, 100), (cRGBAPixel{0, 0, 0, 0})) << i;
        }
    }
}

// The AfterEffects description through the panel: Python's json module reads it; the one layer links one image per
// frame, each named file written beside it with its frame's colour.
TEST_F(ClipStructureExportXvfb, TheAfterEffectsDescriptionIsWrittenFromThePanel) {
    ASSERT_NO_FATAL_FAILURE(ExportThroughPanel(u"10005", {}, mBase + "/out/scene.json", "aftereffects"));
    if (!Going())
        return;
    const std::string output = Python(std::string(kStructureFirstPixel) + R"(import json
d = json.load(open(sys.argv[1], encoding='utf-8'))
clip = d['project']['clip']
folder = os.path.dirname(sys.argv[1])
links = [link for layer in clip['layers'] for link in layer['link']]
files = [os.path.join(folder, link['file']) for link in links]
print(d['project']['format']['extension'], clip['image-count'], len(clip['layers']), len(links),
      all(os.path.isfile(f) for f in files), links[5]['images'], first_pixel(files[5]))
)",
                                      {mBase + "/out/scene.json"});
    EXPECT_EQ(output, "png 12 1 12 True [5] " + Hex(PlaybackFrameColour(5)) + "ff\n");
}

// The Flix hand-over of the clip's range through the panel: the XML names the project and one panel per frame, each
// a written Photoshop document; nothing is sent.
TEST_F(ClipStructureExportXvfb, TheFlixHandOverIsWrittenFromThePanel) {
    ASSERT_NO_FATAL_FAILURE(ExportThroughPanel(u"10004", {{u"SequenceModeLayer", u"1"}, {u"FlixSend", u"0"}},
                                               mBase + "/out/board.xml", "flix"));
    if (!Going())
        return;
    const std::string xml = ReadTestFile(mBase + "/out/board.xml");
    int32_t panels = 0;
    for (size_t at = xml.find("\t<Panel project=\"" + mBase + "/walk.crvp\" file=\""); at != std::string::npos;
         at = xml.find("\t<Panel project=", at + 1)) {
        const size_t start = xml.find("file=\"", at) + 6;
        const std::string file = xml.substr(start, xml.find('"', start) - start);
        EXPECT_EQ(ReadTestFile(file).substr(0, 4), "8BPS") << file;
        ++panels;
    }
    EXPECT_EQ(panels, kStructureXvfbFrames) << xml;
    EXPECT_EQ(xml.rfind("<FlixImport ", 0), 0u) << xml;
}

} // namespace
