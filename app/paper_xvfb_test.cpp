// The built program on a real X server, driven with XTest input. (1) With a paper of vertical stripes (black and white,
// of the clip's size) in the configuration set's "papers" folder and "cv_paper" on the command line, a mouse drag
// paints a pen stroke that takes the paper's grain: along the stroke the black stripes stay paper and the white ones
// show the ink. (2) A key bound to "OpenPaper" opens the paper panel; a click on its empty grid offers "new paper from
// the current image", which asks for a name and writes the paper; the grid shows it (highlighted as the current
// paper), and after the program is started again on the same settings the panel lists it still. The pictures are
// kept as test artefacts ("test-artefacts/paper_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "formats/deep_file.h"
#include "image/rgba_block.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// Stripes of the paper: 24 clip pixels a period, black on the left half of each.
constexpr int32_t kStripe = 24;

bool IsBlackStripe(int32_t x) {
    return x % kStripe < kStripe / 2;
}

// The highlight of the current paper's cell: opaque pure red.
bool IsHighlight(uint32_t c) {
    return (c & 0xffffff) == 0xff0000;
}

class PaperXvfb : public cCanvasStrokeXvfbTest {
protected:
    std::string SetFolder() const { return mConfigHome + "/crv studio 11/default"; }

    void WriteStripes() {
        std::filesystem::create_directories(SetFolder() + "/papers");
        cRGBABlock stripes(kClipWidth, kClipHeight);
        for (int32_t y = 0; y < kClipHeight; ++y)
            for (int32_t x = 0; x < kClipWidth; ++x) {
                const uint8_t g = IsBlackStripe(x) ? 0 : 255;
                stripes.At(x, y) = cRGBAPixel{g, g, g, 255};
            }
        ASSERT_EQ(SaveDeepImage((SetFolder() + "/papers/stripes.dip").c_str(), &stripes), 0);
    }

    // The window point that shows clip pixel (x, y).
    cProbe ClipPoint(int32_t x, int32_t y) const {
        return {mCanvas.left + int32_t((x + 0.5) * mCanvas.Width() / kClipWidth),
                mCanvas.top + int32_t((y + 0.5) * mCanvas.Height() / kClipHeight)};
    }

    void Quit(cProgramRun& run) {
        const std::string quit = mBase + "/quit.tlx";
        ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
        auto second = Start({mProgram, "script=" + quit}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_EQ(run.WaitForExit(kPatience), 0) << run.Err();
    }

    // The paper panel opened by its key: the box of its grid, the largest area of one colour that the opening made
    // (the grid's face, where no paper covers it), against the picture before it opened.
    bool OpenPanel(cBox* grid, cWindowPicture* shown) {
        MoveTo(1200, 1000);
        const cWindowPicture before = Settled(8);
        PressKey(XK_F5);
        return WaitFor(
            [&] {
                *shown = Settled(8);
                std::map<uint32_t, int64_t> counts;
                for (int32_t i = 0; i < shown->width * shown->height; ++i)
                    if (shown->pixels[size_t(i)] != before.pixels[size_t(i)])
                        ++counts[shown->pixels[size_t(i)]];
                uint32_t face = 0;
                int64_t most = 0;
                for (const auto& [colour, count] : counts)
                    if (count > most) {
                        face = colour;
                        most = count;
                    }
                *grid = BoxWhere(shown->width, 0, shown->height, [&](int32_t x, int32_t y) {
                    return shown->At(x, y) == face && before.At(x, y) != face;
                });
                return most > 20000 && grid->Width() >= 200 && grid->Height() >= 100;
            },
            std::chrono::seconds(60));
    }

    // The red of the current paper's cell within the panel.
    static cBox HighlightIn(const cWindowPicture& picture, const cBox& panel) {
        return BoxWhere(picture.width, panel.top, panel.bottom + 1, [&](int32_t x, int32_t y) {
            return x >= panel.left && x <= panel.right && IsHighlight(picture.At(x, y));
        });
    }
};

TEST_F(PaperXvfb, AStrokeTakesTheGrainOfThePaper) {
    ASSERT_NO_FATAL_FAILURE(WriteStripes());
    auto run = StartOnPaper({"cmd=cv_paper Hardness 100 Name stripes Active 1", "cmd=cv_pen 14 csize 0 cpower 0"});
    if (!Going())
        return;

    // A horizontal stroke through the middle of the clip.
    const auto [x0, y0] = ClipPoint(96, 150);
    const auto [x1, y1] = ClipPoint(384, 150);
    Drag({x0, y0}, {{x1, y1}}, 40, 50);
    MoveTo(x1, 4);
    TakeInput(std::chrono::milliseconds(300));

    // The middles of the stripes along the stroke: ink where the paper is white, paper where it is black.
    std::vector<cProbe> white;
    std::vector<cProbe> black;
    for (int32_t x = 150; x < 330; x += kStripe / 2) {
        const int32_t middle = x - x % (kStripe / 2) + kStripe / 4;
        (IsBlackStripe(middle) ? black : white).push_back(ClipPoint(middle, 150));
    }
    ASSERT_GE(white.size(), 6u);
    ASSERT_GE(black.size(), 6u);
    cWindowPicture picture;
    const bool painted = WaitForProbes(white, IsNotPaper, picture, "paper_xvfb_stroke.png");
    ASSERT_TRUE(painted) << "err: " << run->Err();
    for (const auto& [x, y] : black)
        EXPECT_EQ(picture.At(x, y), kPaper) << "a black stripe holds the paint back at " << x << "," << y;
    ExpectPaperAway(picture);
    Quit(*run);
}

TEST_F(PaperXvfb, ANewPaperFromTheCurrentImageShowsInTheGridAndAfterARestart) {
    std::filesystem::create_directories(SetFolder());
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[Keyboard]\nF5=OpenPaper\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;

    cBox panel;
    cWindowPicture shown;
    ASSERT_TRUE(OpenPanel(&panel, &shown)) << "no panel; grid " << panel.Width() << " x " << panel.Height() << "\n"
                                           << run->Err();
    EXPECT_TRUE(HighlightIn(shown, panel).Empty()) << "no paper yet";

    // A click in the empty grid offers the new paper: a menu appears next to the pointer.
    const int32_t gridX = panel.left + 40;
    const int32_t gridY = panel.top + 40;
    MoveTo(gridX, gridY);
    shown = Settled(8);
    Click(gridX, gridY);
    cBox menu;
    const bool offered = WaitFor(
        [&] {
            const cWindowPicture now = Settled(8);
            menu = BoxWhere(
                now.width, std::max(0, gridY - 60), std::min(now.height, gridY + 60),
                [&](int32_t x, int32_t y) { return std::abs(x - gridX) < 400 && now.At(x, y) != shown.At(x, y); });
            return menu.Width() > 60 && menu.Height() > 10;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("paper_xvfb_menu.png"), Settled(8)));
    ASSERT_TRUE(offered) << run->Err();
    Click(menu.left + menu.Width() / 2, menu.top + menu.Height() / 2);
    // The question for the name (its default, the clip's name, is empty here): "grain" typed and Return.
    TakeInput(std::chrono::milliseconds(1000));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("paper_xvfb_question.png"), Settled(8)));
    TypeText("grain");
    PressKey(XK_Return);

    cBox highlight;
    const bool listed = WaitFor(
        [&] {
            shown = Settled(8);
            highlight = HighlightIn(shown, panel);
            return highlight.count > 200;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("paper_xvfb_new.png"), shown));
    ASSERT_TRUE(listed) << "the new paper is not highlighted in the grid\n" << run->Err();
    const std::string name = AskByHandOver(*run, "cv_paperenum 0\nanswer=result\n");
    ASSERT_EQ(name, "grain") << run->Err();
    EXPECT_TRUE(std::filesystem::is_regular_file(SetFolder() + "/papers/" + name + ".dip")) << name;
    Quit(*run);

    // Started again on the same settings: the panel lists the paper, current and highlighted.
    auto again = StartOnPaper({});
    if (!Going())
        return;
    ASSERT_TRUE(OpenPanel(&panel, &shown)) << again->Err();
    const bool kept = WaitFor(
        [&] {
            shown = Settled(8);
            return HighlightIn(shown, panel).count > 200;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("paper_xvfb_restart.png"), shown));
    EXPECT_TRUE(kept) << again->Err();
    EXPECT_EQ(AskByHandOver(*again, "cv_paperenum 0\nanswer=result\n"), name);
    Quit(*again);
}

} // namespace
