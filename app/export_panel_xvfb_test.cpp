// The built program on a real X server, started on a project of one clip of 12 frames of 320 x 200 at 24 frames a
// second: Ctrl+Shift+E (the key of "SaveSequence") opens the export footage panel. A name typed with another
// extension is written with the saver's; the PNG saver writes the clip as 12 numbered images, which ImageMagick reads
// at 320 x 200; the media stream library's saver writes one AVI movie of 12 frames at 24 frames a second, which
// ffprobe reads. A big export stopped with Escape says so and leaves the panel open with the frames written before
// the stop. A popup of the panel that comes and goes leaves the window as it was. The pictures are kept as test
// artefacts ("test-artefacts/export_panel_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "formats/internal/codec_image_test_support.h"
#include "foundation/config_file.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kExportXvfbFrames = 12;
// The panel's inner area starts at 100, 100 of the main window; its layout area 6 units in and 5 down.
constexpr int32_t kExportXvfbLeft = 100 + 6;
constexpr int32_t kExportXvfbTop = 100 + 5;
// Rows below the scope choice start 25 units down; the path field is the second row, from column 4.
constexpr int32_t kExportXvfbPathX = kExportXvfbLeft + 150;
constexpr int32_t kExportXvfbPathY = kExportXvfbTop + 25 + 19 + 8;
// The size rows: the view, the preset, then the width.
constexpr int32_t kExportXvfbWidthX = kExportXvfbLeft + 8 * 24 + 30;
constexpr int32_t kExportXvfbWidthY = kExportXvfbTop + 25 + 63 + 112 + 4 + 2 * 19 + 8;
// The Export button ends the bottom row, left of Cancel.
constexpr int32_t kExportXvfbButtonX = kExportXvfbLeft + 847 - 204 + 50;
constexpr int32_t kExportXvfbButtonY = kExportXvfbTop + 497 - 17 + 8;
// A point of the preview, right of the left part.
constexpr int32_t kExportXvfbPreviewX = kExportXvfbLeft + 309 + 8 + 250;
constexpr int32_t kExportXvfbPreviewY = kExportXvfbTop + 25 + 200;

class ExportPanelXvfb : public cXvfbProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cXvfbProgramTest::SetUp());
        if (RunProgram({"identify", "-version"}) != 0 || RunProgram({"ffprobe", "-version"}) != 0)
            GTEST_SKIP() << "ImageMagick and ffprobe are needed (scripts/setup installs them)";
        std::filesystem::create_directories(mBase + "/out");
    }

    // The program on the project with the saver and sequence mode given (null: as fresh settings have them), `more`
    // adding to the clip before the project is written; check Going() after it.
    void LaunchOnProject(std::unique_ptr<cProgramRun>* run, const char16_t* saver, const char16_t* sequenceMode,
                         const std::function<void(cMultiProject*)>& more = nullptr) {
        const std::string project = WriteFramesProject(mBase + "/walk.crvp", 320, 200, kExportXvfbFrames, -1, 0,
                                                       PlaybackFrameColour, false, more);
        if (saver != nullptr)
            WriteSettings({{u"FileFormat", saver}}, u"IO");
        if (sequenceMode != nullptr)
            WriteSettings({{u"SequenceMode", sequenceMode}}, u"ExportFootage");
        WriteSettings({{u"WIN_X", u"100"}, {u"WIN_Y", u"100"}}, u"ExportFootage");
        LaunchOnServer(run, {project});
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(**run, [&] {
            const cWindowPicture picture = Shoot();
            return !FindColour(picture, PlaybackFrameColour(0)).Empty();
        })) << (*run)->Err();
        Pause(500);
    }

    // Ctrl+Shift+E; whether the panel's preview shows the first frame's colour (the window behind it is dimmed).
    bool OpenPanel(const std::string& name) {
        MoveTo(20, 300);
        PressKeyWithBoth(XK_Control_L, XK_Shift_L, XK_e);
        cWindowPicture shown;
        const bool open = WaitFor(
            [&] {
                shown = Settled(8);
                return PreviewShowsAFrame(shown);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("export_panel_xvfb_" + name + ".png"),
                                                 shown));
        return open;
    }

    // The preview shows the clip's first frame (its colour, scaled, in the middle of the preview).
    static bool PreviewShowsAFrame(const cWindowPicture& picture) {
        return picture.width > kExportXvfbPreviewX && Near(picture.At(kExportXvfbPreviewX, kExportXvfbPreviewY),
                                                            PlaybackFrameColour(0));
    }

    // Clicks a text field and replaces its text; Tab ends the entry.
    void ReplaceField(int32_t x, int32_t y, const std::string& text) {
        Click(x, y);
        PressKey(XK_End);
        for (int i = 0; i < 120; ++i)
            PressKey(XK_BackSpace);
        TakeInput(std::chrono::milliseconds(100));
        TypeText(text);
        TakeInput(std::chrono::milliseconds(100));
        PressKey(XK_Tab);
        TakeInput(std::chrono::milliseconds(300));
    }

    std::vector<std::string> Written(const std::string& extension) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mBase + "/out"))
            if (entry.path().extension() == extension)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // ImageMagick reads each written image at the size given ("width height").
    void ExpectImageSizes(const std::vector<std::string>& names, const std::string& expected) const {
        for (const std::string& name : names) {
            std::string size;
            ASSERT_EQ(RunProgram({"identify", "-format", "%w %h", mBase + "/out/" + name}, &size), 0) << name;
            EXPECT_EQ(size, expected) << name;
        }
    }

    // Waits until the panel has closed: the preview's place shows the canvas again.
    bool WaitForPanelClosed() {
        return WaitFor([&] { return !PreviewShowsAFrame(Settled(8)); }, std::chrono::seconds(120));
    }

    // Opens the panel, types the path and exports; a successful export closes the panel.
    void ExportTo(const cProgramRun& run, const std::string& name, const std::string& path) {
        ASSERT_TRUE(OpenPanel(name)) << run.Err();
        ReplaceField(kExportXvfbPathX, kExportXvfbPathY, path);
        Click(kExportXvfbButtonX, kExportXvfbButtonY);
        ASSERT_TRUE(WaitForPanelClosed()) << "a successful export closes the panel\n" << run.Err();
    }

    void Quit(cProgramRun& run) {
        const std::string script = mBase + "/quit.tlx";
        ASSERT_TRUE(WriteTestFile(script, "cv_quit\n"));
        auto quit = Start({mProgram, "script=" + script}, Environment());
        EXPECT_EQ(quit->WaitForExit(kPatience), 0) << quit->Err();
        EXPECT_EQ(run.WaitForExit(kPatience), 0) << run.Err();
    }
};

TEST_F(ExportPanelXvfb, TheClipGoesOutAsAPngSequenceAndAStoppedExportKeepsItsFramesAndThePanel) {
    std::unique_ptr<cProgramRun> run;
    LaunchOnProject(&run, u"11", u"1");
    if (!Going())
        return;
    // A name with a movie's extension: the PNG saver names the numbered files with its own.
    ASSERT_NO_FATAL_FAILURE(ExportTo(*run, "png", mBase + "/out/walk_0001.mp4"));
    const std::vector<std::string> pngs = Written(".png");
    EXPECT_TRUE(Written(".mp4").empty());
    ASSERT_EQ(int32_t(pngs.size()), kExportXvfbFrames);
    EXPECT_EQ(pngs.front(), "walk_0001.png");
    EXPECT_EQ(pngs.back(), "walk_0012.png");
    ExpectImageSizes(pngs, "320 200");

    // The same clip at 1920 x 1200 to new names, stopped with Escape soon after it starts: the stop is reported, the
    // panel stays open and the frames written before it stay.
    ASSERT_TRUE(OpenPanel("big"));
    ReplaceField(kExportXvfbWidthX, kExportXvfbWidthY, "1920");
    ReplaceField(kExportXvfbPathX, kExportXvfbPathY, mBase + "/out/big_0001.png");
    Click(kExportXvfbButtonX, kExportXvfbButtonY);
    Pause(400);
    PressKey(XK_Escape);
    // The report waits for its button.
    TakeInput(std::chrono::milliseconds(1500));
    const cWindowPicture reported = Settled(8);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("export_panel_xvfb_stopped.png"), reported));
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(1000));
    const cWindowPicture after = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("export_panel_xvfb_after_stop.png"), after));
    EXPECT_TRUE(PreviewShowsAFrame(after)) << "the panel stays open";
    std::vector<std::string> big;
    for (const std::string& name : Written(".png"))
        if (name.rfind("big_", 0) == 0)
            big.push_back(name);
    EXPECT_GE(big.size(), 1u);
    EXPECT_LT(int32_t(big.size()), kExportXvfbFrames) << "the export stopped before its end";
    ExpectImageSizes(big, "1920 1200");
    PressKey(XK_Escape);
    EXPECT_TRUE(WaitForPanelClosed());
    Quit(*run);
}

TEST_F(ExportPanelXvfb, TheClipGoesOutAsAnAviThroughTheMediaStreamSaver) {
    std::unique_ptr<cProgramRun> run;
    LaunchOnProject(&run, u"1005", u"2");
    if (!Going())
        return;
    ASSERT_NO_FATAL_FAILURE(ExportTo(*run, "avi", mBase + "/out/walk.png"));
    EXPECT_TRUE(Written(".png").empty());
    ASSERT_EQ(Written(".avi"), std::vector<std::string>{"walk.avi"});
    std::string probe;
    ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,nb_read_frames,r_frame_rate", "-of", "csv=p=0",
                          mBase + "/out/walk.avi"},
                         &probe),
              0)
        << probe;
    EXPECT_EQ(probe.substr(0, probe.find_last_not_of("\n") + 1), "320,200,24/1,12");
    Quit(*run);
}

// A clip of 320 x 200 exported at the 640 x 480 the project's settings keep for it, with the export settings' slate
// on (a border of a fifth of the smaller side, red, and the frame number in green): the picture fills 640 x 400 in
// the middle of the frame, and the slate is laid out on the whole 640 x 480 frame, its border 96 pixels wide from the
// frame's edges and the frame number in the top band, rather than on the picture and scaled with it.
TEST_F(ExportPanelXvfb, TheSlateIsLaidOutOnTheFrameAtTheExportSize) {
    WriteSettings({{u"Slate_visible", u"1"},
                   {u"Slate_layout", u"1"},
                   {u"Slate_ratio", u"0.2"},
                   {u"Slate_fontinfo_name", u"DejaVu Sans"},
                   {u"Slate_colortext", u"0 255 0 255"},
                   {u"Slate_colorbg", u"255 0 0 255"},
                   {u"Slate_titlevisible", u"0"},
                   {u"Slate_framevisible", u"1"},
                   {u"Slate_datevisible", u"0"},
                   {u"Slate_logovisible", u"0"},
                   {u"Slate_authorvisible", u"0"}},
                  u"ExportFootage");
    std::unique_ptr<cProgramRun> run;
    LaunchOnProject(&run, u"11", u"0", [](cMultiProject* clip) {
        cStoryboard* document = clip->GetStoryboard();
        ASSERT_NE(document, nullptr);
        document->GetSettings().SetInt(cWString(u"Footage"), cWString(u"Export_Width"), 640);
        document->GetSettings().SetInt(cWString(u"Footage"), cWString(u"Export_Height"), 480);
    });
    if (!Going())
        return;
    ASSERT_NO_FATAL_FAILURE(ExportTo(*run, "slate", mBase + "/out/slate.png"));
    ASSERT_EQ(Written(".png"), std::vector<std::string>{"slate.png"});
    const cStraightPixels frame = ReadWithImageMagick(mBase + "/out/slate.png");
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    auto at = [&](int32_t x, int32_t y) { return &frame.rgba[(size_t(y) * 640 + size_t(x)) * 4]; };
    auto red = [&](int32_t x, int32_t y) {
        const uint8_t* p = at(x, y);
        return p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255;
    };
    // Text pixels: mostly green, hardly red (anti-aliased edges mix the two) and no blue (the picture's colour has).
    auto greenRows = [&](int32_t top, int32_t bottom) {
        int32_t count = 0;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = 320; x < 640; ++x)
                count += at(x, y)[1] > 200 && at(x, y)[0] < 60 && at(x, y)[2] < 60 ? 1 : 0;
        return count;
    };
    constexpr int32_t kBorder = 96;
    // The border from the frame's edges, over the rows the picture leaves free above and below it too.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{
             {2, 2}, {100, 20}, {320, 470}, {2, 240}, {637, 240}, {kBorder - 2, 300}, {320, 480 - kBorder + 1}}) {
        EXPECT_TRUE(red(x, y)) << x << "," << y;
    }
    EXPECT_FALSE(red(kBorder + 2, kBorder + 60));
    EXPECT_FALSE(red(320, 240));
    // The frame number in the top band, from its first rows, and none below the band.
    EXPECT_GT(greenRows(0, 39), 20) << "the frame number does not reach the frame's top rows";
    EXPECT_GT(greenRows(0, kBorder - 1), 100);
    EXPECT_EQ(greenRows(kBorder, 479), 0);
    Quit(*run);
}

} // namespace

namespace {

// The row of the frames choice, right of its label: the choice's text.
std::vector<uint32_t> FramesChoice(const cWindowPicture& picture) {
    std::vector<uint32_t> pixels;
    for (int32_t y = kExportXvfbPathY + 19 - 6; y <= kExportXvfbPathY + 19 + 6; ++y)
        for (int32_t x = kExportXvfbLeft + 135; x < kExportXvfbLeft + 300; ++x)
            pixels.push_back(picture.At(x, y));
    return pixels;
}

// With fresh settings the panel starts on the PNG saver and on a choice of frames that saver offers, the one a
// saved "Sequence" of PNG shows; the clip goes out as the numbered images of the name typed.
TEST_F(ExportPanelXvfb, FreshSettingsStartOnAChoiceOfFramesThePngSaverOffers) {
    std::unique_ptr<cProgramRun> run;
    LaunchOnProject(&run, u"11", u"1");
    if (!Going())
        return;
    ASSERT_TRUE(OpenPanel("sequence")) << run->Err();
    const std::vector<uint32_t> sequence = FramesChoice(Settled(8));
    PressKey(XK_Escape);
    ASSERT_TRUE(WaitForPanelClosed());
    Quit(*run);
    std::filesystem::remove(ConfigSetFile());

    LaunchOnProject(&run, nullptr, nullptr);
    if (!Going())
        return;
    ASSERT_TRUE(OpenPanel("fresh")) << run->Err();
    EXPECT_TRUE(FramesChoice(Settled(8)) == sequence) << "the frames choice is not the PNG saver's sequence";
    PressKey(XK_Escape);
    ASSERT_TRUE(WaitForPanelClosed());
    ASSERT_NO_FATAL_FAILURE(ExportTo(*run, "fresh_export", mBase + "/out/walk_0001.png"));
    const std::vector<std::string> pngs = Written(".png");
    ASSERT_EQ(int32_t(pngs.size()), kExportXvfbFrames) << (pngs.empty() ? std::string() : pngs.front());
    EXPECT_EQ(pngs.front(), "walk_0001.png");
    EXPECT_EQ(pngs.back(), "walk_0012.png");
    Quit(*run);
}

} // namespace

namespace {

// A popup that comes and goes leaves the window as it was: the frames choice's list (after which the panel lays out
// its format's rows again, their step buttons with it), the format's list and the frame rate's list over the preview.
TEST_F(ExportPanelXvfb, APopupLeavesNothingOnThePanel) {
    std::unique_ptr<cProgramRun> run;
    LaunchOnProject(&run, u"11", u"1");
    if (!Going())
        return;
    ASSERT_TRUE(OpenPanel("popup_before")) << run->Err();
    const cWindowPicture before = Settled(8);
    const struct {
        const char* name;
        int32_t x;
        int32_t y;
    } popups[] = {
        {"rate", kExportXvfbLeft + 300, kExportXvfbWidthY + 2 * 19},
        {"frames", kExportXvfbLeft + 200, kExportXvfbPathY + 19},
        {"format", kExportXvfbLeft + 200, kExportXvfbPathY + 2 * 19},
    };
    for (const auto& popup : popups) {
        Click(popup.x, popup.y);
        EXPECT_TRUE(WaitFor([&] { return Difference(before, Shoot()).count > 500; }, std::chrono::seconds(20)))
            << popup.name << ": the list opens";
        PressKey(XK_Escape);
        MoveTo(20, 300);
        TakeInput(std::chrono::milliseconds(500));
        const cWindowPicture after = Settled(8);
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("export_panel_xvfb_popup_" + std::string(popup.name) + ".png"), after));
        const cBox changed = Difference(before, after);
        EXPECT_EQ(changed.count, 0) << popup.name << ": pixels changed from " << changed.left << "," << changed.top
                                    << " to " << changed.right << "," << changed.bottom;
    }
    PressKey(XK_Escape);
    ASSERT_TRUE(WaitForPanelClosed());
    Quit(*run);
}

// The Cineon saver's options open from the panel's options button beside the format: the window's labels fit
// their gadgets.
TEST_F(ExportPanelXvfb, TheCineonOptionsOpenFromThePanelWithTheirLabelsWhole) {
    mExtraEnvironment.push_back(kTextCheckEnvironment);
    std::unique_ptr<cProgramRun> run;
    LaunchOnProject(&run, u"13", u"1");
    if (!Going())
        return;
    ASSERT_TRUE(OpenPanel("cineon_panel")) << run->Err();
    const cWindowPicture panel = Settled(8);
    Click(kExportXvfbLeft + 298, kExportXvfbPathY + 2 * 19);
    MoveTo(20, 300);
    EXPECT_TRUE(WaitFor([&] { return Difference(panel, Shoot()).count > 5000; }, std::chrono::seconds(20)))
        << "the options window opens";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("export_panel_xvfb_cineon.png"), Settled(8)));
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(500));
    PressKey(XK_Escape);
    ASSERT_TRUE(WaitForPanelClosed());
    Quit(*run);
    EXPECT_EQ(TextsOutsideTheirGadgets(run->Err(), {}, {"Cineon Options"}), "") << "texts the options window draws outside their gadgets";
}

} // namespace
