/*
 * Checks the About window bottom up: the blur's arithmetic, the steps of a burst, the phases of
 * the credits, the credit page and shadowed text, and last the whole window. The lower parts are
 * called directly on small images and structures. The window tests fill a list of steps before
 * calling OpenAboutWindow, which blocks; an idle callback then runs one step per pass inside the
 * modal loop, and the results are checked once the call returns. The seams, the text hook and the
 * animation state are global, so the fixtures set them up and put them back around each test.
 */
#include "mainwindow/about_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/image_text_hooks.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "mainwindow/internal/test_helpers.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"

namespace {

// Packs the channels with alpha on top, so that pixels compare as one number with literals such as
// 0xff102030, whatever the order of the channels in memory.
uint32_t PixelToArgb(const cRGBAPixel& p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// A picture with some structure in every channel.
void FillPattern(cRGBABlock& image, uint32_t seed) {
    // The value depends only on position and seed, so a failure repeats exactly. The products are
    // meant to wrap around: unsigned overflow is defined and mixes the bits into the four
    // channels.
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ seed;
            image.At(x, y) = ArgbPixel(v * 2246822519u);
        }
}

// Takes its bounds from the first image alone, so the second must be at least as large.
bool SamePixels(const cRGBABlock& a, const cRGBABlock& b) {
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (PixelToArgb(a.At(x, y)) != PixelToArgb(b.At(x, y)))
                return false;
    return true;
}

// The weights add up to 5 * 12 + 3 * 16 + 19 = 127 but the divisor is 128, so each blur also
// darkens a little. An even area of 255 becomes 32385 / 128 = 253, and one of 1 becomes 0, which
// lets old trails die out completely.
TEST(AboutBlur, RowsFollowTheWeightsAndLeaveTheEdgesAlone) {
    cRGBABlock work(6, 5);
    FillPattern(work, 7);
    cRGBABlock display(6, 5);
    // A recognisable fill, since the blur leaves the top row and the two outer columns unwritten;
    // a stray write there would change it.
    const uint32_t untouched = 0x12345678u;
    display.Fill(&untouched);
    BlurAboutImage(&work, &display);
    // Reads raw bytes in memory order. The result is read the same way below, so the comparison
    // holds for any channel layout.
    const auto channel = [&](int32_t x, int32_t y, int32_t c) {
        return int32_t(reinterpret_cast<const uint8_t*>(&work.At(x, y))[c]);
    };
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const uint32_t got = PixelToArgb(display.At(x, y));
            if (y == 0 || x == 0 || x == 5) {
                EXPECT_EQ(got, untouched) << x << "," << y;
                continue;
            }
            // The bottom row has no row beneath it and uses itself instead. At y = 4 the centre
            // pixel therefore counts 19 + 16 = 35 times and its two side neighbours 12 + 16 = 28
            // times each.
            const int32_t below = std::min(y + 1, 4);
            for (int32_t c = 0; c < 4; ++c) {
                const int32_t sum = 12 * (channel(x - 1, y, c) + channel(x + 1, y, c) + channel(x - 1, y - 1, c) +
                                          channel(x, y - 1, c) + channel(x + 1, y - 1, c)) +
                                    16 * (channel(x - 1, below, c) + channel(x, below, c) + channel(x + 1, below, c)) +
                                    19 * channel(x, y, c);
                EXPECT_EQ(int32_t(reinterpret_cast<const uint8_t*>(&display.At(x, y))[c]), sum / 128)
                    << x << "," << y << " channel " << c;
            }
        }
}

TEST(AboutBlur, OneWorkerAndSeveralGiveTheSamePicture) {
    // Heights 1 to 3 give fewer rows than the six processors, and 17 does not divide evenly by
    // six, so uneven and empty shares are covered too. At height 1 the blur writes nothing, and
    // the comparison then rests on two new images starting out equal.
    for (const int32_t height : {1, 2, 3, 17, 200}) {
        cRGBABlock work(131, height);
        FillPattern(work, uint32_t(height));
        cRGBABlock alone(131, height);
        cRGBABlock shared(131, height);
        nOS::SetProcessorOverride(1);
        BlurAboutImage(&work, &alone);
        nOS::SetProcessorOverride(6);
        BlurAboutImage(&work, &shared);
        // Back to 0, so that the six processors are not carried over into later tests.
        nOS::SetProcessorOverride(0);
        EXPECT_TRUE(SamePixels(alone, shared)) << height;
    }
}

// One particle of a burst stepped over a 40 x 30 work image: its move, its death at the edges, its bounce off the
// bottom (a weak one ends it there) and its colour drawn at the burst's intensity.
TEST(FireworkBurst, AStepMovesBouncesFadesAndAddsTheParticles) {
    // Positions are in 1/256 pixel: 2560 is pixel 10, and one tick at speed 256 leads to 2816,
    // pixel 11. The bright case adds 500 - 255 = 245 per channel, so 0x0a becomes 255 and 0x05
    // becomes 250; the dim one scales by 128 / 256, so 0xff becomes 127. Above 255 the intensity
    // loses 8 per tick (500 to 492), below it 1 per tick (128 to 126 in two ticks). A particle
    // that dies in the step still counts in the result, hence 1 in the edge cases.
    struct cCase {
        const char* name;
        int32_t intensity, delay, ticks;
        double x, y, vx, vy;
        uint32_t colour;
        int32_t result;
        bool alive;
        double endX, endY; // checked while alive
        uint32_t drawn;    // the pixel under the particle's end, from transparent black
        int32_t endIntensity;
    } cases[] = {
        {"no ticks", 500, 0, 0, 2560, 2560, 256, 0, 0xff102030u, 1, true, 2560, 2560, 0, 500},
        {"waiting", 500, 5, 2, 2560, 2560, 256, 0, 0xff102030u, 1, true, 2560, 2560, 0, 500},
        {"faded out", 0, 0, 1, 2560, 2560, 256, 0, 0xff102030u, 0, true, 2560, 2560, 0, -1},
        {"bright: every channel raised by 245", 500, 0, 1, 2560, 2560, 256, 0, 0x00000a05u, 1, true, 2816, 2560,
         0xf5f5fffau, 492},
        {"dim: every channel halved", 128, 0, 2, 2560, 2560, 256, 0, 0xff804020u, 1, true, 3072, 2560, 0x7f402010u,
         126},
        {"past the right edge", 300, 0, 1, 40 * 256 - 10, 2560, 256, 0, 0xffffffffu, 1, false, 0, 0, 0, 292},
        {"past the left edge", 300, 0, 1, 100, 2560, -256, 0, 0xffffffffu, 1, false, 0, 0, 0, 292},
        {"weak bounce stops on the bottom", 300, 0, 1, 2560, 29 * 256, 0, 1000, 0xffffffffu, 1, false, 0, 0, 0, 292},
    };
    cRGBABlock work(40, 30);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Particles are added to what the image already holds, so light left by the previous case
        // would spoil the expected colour.
        work.Clear();
        cFireworkBurst burst;
        // One record more than the count, zeroed, to match the layout that a burst is documented
        // to have.
        cFireworkParticle particles[2] = {};
        particles[0] = {c.x, c.y, c.vx, c.vy, 1, c.colour};
        burst.particles = particles;
        burst.count = 1;
        burst.intensity = c.intensity;
        burst.startDelay = c.delay;
        burst.gravity = 0;
        EXPECT_EQ(StepFireworkBurst(&burst, c.ticks, &work), c.result);
        EXPECT_EQ(particles[0].alive != 0, c.alive);
        EXPECT_EQ(burst.intensity, c.endIntensity);
        if (c.delay > 0) {
            EXPECT_EQ(burst.startDelay, c.delay - c.ticks);
        }
        // The remaining checks need a particle that lived and moved. Cases without ticks, still
        // waiting or already faded out end where they began and stop here.
        if (!c.alive || c.result != 1 || c.endX == c.x)
            continue;
        EXPECT_EQ(particles[0].x, c.endX);
        EXPECT_EQ(particles[0].y, c.endY);
        if (c.intensity > 0) {
            EXPECT_EQ(PixelToArgb(work.At(int32_t(c.endX / 256), int32_t(c.endY / 256))), c.drawn);
        }
        // The drag is applied once per step, not per tick: the dim case runs two ticks and still
        // ends at 0.97 of its speed, not 0.97 squared.
        EXPECT_DOUBLE_EQ(particles[0].vx, c.vx * 0.97);
    }

    // A fast fall bounces back up with a half or a third of its speed, then gravity pulls per tick.
    std::srand(3);
    for (int32_t run = 0; run < 8; ++run) {
        cFireworkBurst burst;
        cFireworkParticle particles[2] = {};
        // From 29 * 256 = 7424 a fall of 3000 would reach 10424, past the bottom edge at 30 * 256
        // = 7680, so the particle is set on that edge and turned round.
        particles[0] = {2560, 29 * 256, 0, 3000, 1, 0xffffffffu};
        burst.particles = particles;
        burst.count = 1;
        burst.intensity = 300;
        burst.gravity = 4;
        EXPECT_EQ(StepFireworkBurst(&burst, 1, &work), 1);
        ASSERT_EQ(particles[0].alive, 1);
        EXPECT_EQ(particles[0].y, 30 * 256.0);
        // Undoes the end of the step, where the speed is multiplied by 0.97 and gravity is added
        // afterwards. A bounce at half speed gives -1500 * 0.97 + 4 = -1451, and this leads back
        // to -1500; a third of the speed gives -1000. The tolerance absorbs the rounding of the
        // division.
        const double bounced = (particles[0].vy - 4) / 0.97;
        EXPECT_TRUE(std::abs(bounced + 1500) < 1e-9 || std::abs(bounced + 1000) < 1e-9) << bounced;
    }
}

TEST(FireworkBurst, TwoRingsOfOneColourAndItsInverse) {
    std::srand(11);
    for (int32_t run = 0; run < 20; ++run) {
        cFireworkBurst* burst = CreateFireworkBurst(2500, 40, 30, 300);
        ASSERT_NE(burst, nullptr);
        // The count field is one more than the number of filled particles, which is why the bounds
        // are checked on n.
        const int32_t n = burst->count - 1;
        EXPECT_GE(n, 1250);
        EXPECT_LT(n, 2500);
        EXPECT_EQ(burst->intensity, 500);
        EXPECT_EQ(burst->decay, 1);
        EXPECT_TRUE(burst->gravity == 0 || burst->gravity == 1);
        EXPECT_LT(burst->startDelay, 90);
        const uint32_t outer = burst->particles[0].color;
        for (int32_t i = 0; i < n; ++i) {
            const cFireworkParticle& p = burst->particles[i];
            ASSERT_EQ(p.alive, 1);
            EXPECT_EQ(p.x, 40 * 256.0);
            EXPECT_EQ(p.y, 30 * 256.0);
            // The first n / 2 particles have one colour, the rest its inverse; with n = 1251 that
            // is 625 and 626. Only the low 24 bits are flipped, so both colours stay opaque.
            EXPECT_EQ(p.color, i < n / 2 ? outer : (outer ^ 0x00ffffffu)) << i;
            EXPECT_EQ(p.color >> 24, 0xffu);
        }
        // The two records after the filled ones stay zeroed.
        EXPECT_EQ(burst->particles[n].alive, 0);
        EXPECT_EQ(burst->particles[n + 1].alive, 0);
        FreeFireworkBurst(burst);
    }
}

class CreditsAnimation : public ::testing::Test {
protected:
    // The animation state is shared by the whole program, so it is reset before and after each
    // test. The text hook has to be in place before a page is rendered, as the page's texts are
    // looked up through it.
    void SetUp() override {
        nBase::nUserInteraction::SetLocalizedTextHook(IdText);
        InstallImageTextRenderer();
        ResetCreditsAnimation();
    }
    void TearDown() override {
        ResetCreditsAnimation();
        SetImageTextRenderer(nullptr);
        SetAboutWindowSeams(cAboutWindowSeams());
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    }
};

TEST_F(CreditsAnimation, FadesInHoldsFadesOutAndStartsAgain) {
    cRGBABlock image(64, 48);
    // A reference to the live state, so the checks in the loop see what each step has just
    // changed.
    cCreditsAnimationState& state = GetCreditsAnimationState();
    struct cStep {
        int32_t steps;
        int32_t phaseAfter;
        int32_t fadeAfter;
    };
    // The rows build on each other. The fade moves 7 per tick, so 8 ticks give 56 and 3 give 21;
    // the third row would reach 112 + 210 = 322 and is capped. The phase before a step decides
    // what the step does: the one starting at 196 still holds, although it ends at 204. The phase
    // may overshoot 240, and the step that then ends the cycle sets it to 0 without adding its own
    // ticks.
    const cStep steps[] = {
        {8, 8, 56},      // fading in from 0
        {8, 16, 112},    //
        {30, 46, 255},   // capped at 255
        {150, 196, 255}, // holding
        {8, 204, 255},   // still holding at 196
        {8, 212, 199},   // fading out from 255: 204 started the phase at 255 and took one step of 8
        {24, 236, 31},   //
        {8, 244, 0},     // the last fade-out step
        {8, 0, 0},       // the cycle ends: back to 0
        {3, 3, 21},      // and fades in again from 0
    };
    for (const cStep& s : steps) {
        StepCreditsAnimation(s.steps, 0, &image, true);
        EXPECT_EQ(state.phase, s.phaseAfter) << s.steps;
        EXPECT_EQ(state.fade, s.fadeAfter) << s.steps;
    }
    // Without advance nothing moves.
    StepCreditsAnimation(8, 0, &image, false);
    EXPECT_EQ(state.phase, 3);
    EXPECT_EQ(state.fade, 21);
}

TEST_F(CreditsAnimation, RendersAPageOnlyWhenThePageChanges) {
    cRGBABlock image(200, 150);
    // Rendering depends on the page alone: even without advance, and with the fade still at 0, the
    // step brings the page image up to date.
    StepCreditsAnimation(1, 2, &image, false);
    EXPECT_EQ(GetCreditsAnimationState().renderedPage, 2);
    StepCreditsAnimation(1, 1, &image, false);
    EXPECT_EQ(GetCreditsAnimationState().renderedPage, 1);
    ResetCreditsAnimation();
    EXPECT_EQ(GetCreditsAnimationState().renderedPage, -1);
}

// Whether any pixel of rows [top, bottom) is not transparent.
bool RowsHavePixels(const cRGBABlock& image, int32_t top, int32_t bottom) {
    // The bottom row is excluded, so adjoining bands can be tested without sharing a row. It
    // relies on the page image being cleared to zero before drawing.
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            if (PixelToArgb(image.At(x, y)) != 0)
                return true;
    return false;
}

TEST_F(CreditsAnimation, LibraryPageListsTheLibrariesAndOnlyModulesThatAreInstalled) {
    cWStringList lines;
    GetLibraryLines(lines);
    ASSERT_EQ(lines.Count(), 9);
    EXPECT_EQ(Narrow(lines[0]), "libHaru 2.2.0 from http://libharu.org");
    EXPECT_EQ(Narrow(lines[5]), "zlib 1.2.11 from https://zlib.net");
    cAboutWindowSeams seams;
    // The index is not the position in the list: libcurl has index 3 but comes before openssl with
    // index 2, as the expected names below show. The lambda must not capture anything, because the
    // seam is a plain function pointer.
    seams.getLibraryVersion = [](int32_t index) { return cWString::Format(u"v%d", index); };
    SetAboutWindowSeams(seams);
    lines.Clear();
    GetLibraryLines(lines);
    const char* const names[] = {"libHaru 2.2.0", "libJPEG 1.5.1", "libPNG 1.6.28", "libTIFF v0", "TinyXML2 v1",
                                 "zlib 1.2.11",   "jansson 2.10",  "libcurl v3",    "openssl v2"};
    // Compares only the start of each line, so the address after the version is left out.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(Narrow(lines[i]).substr(0, std::string(names[i]).size()), names[i]);

    // Without modules, nothing is drawn between the modules' title and the note at 85 % (whose glyphs may reach a
    // little above their line).
    cRGBABlock bare(400, 600);
    RenderCreditsPage(2, &bare);
    const int32_t pitch = 2 * GetTextLineHeight();
    // The page is laid out in percent of its height and in steps of two text lines. With a line
    // height of 12, say, the pitch is 24 and the title stands at 120 + 10 * 24 = 360, well above
    // the note at 510.
    const int32_t modulesTitle = 600 * 20 / 100 + 10 * pitch;
    ASSERT_TRUE(RowsHavePixels(bare, modulesTitle, modulesTitle + pitch)) << "the modules' title";
    EXPECT_FALSE(RowsHavePixels(bare, modulesTitle + pitch, 600 * 85 / 100 - 4));
    seams.getSaverModules = [](cWStringList& names) { names.Append(cWString(u"Gif")); };
    seams.getLoaderModules = [](cWStringList& names) { names.Append(cWString(u"Mov")); };
    SetAboutWindowSeams(seams);
    cRGBABlock listed(400, 600);
    RenderCreditsPage(2, &listed);
    EXPECT_TRUE(RowsHavePixels(listed, modulesTitle + pitch, modulesTitle + 2 * pitch)) << "saver line";
    EXPECT_TRUE(RowsHavePixels(listed, modulesTitle + 2 * pitch, modulesTitle + 3 * pitch)) << "loader line";
    EXPECT_FALSE(RowsHavePixels(listed, modulesTitle + 3 * pitch, 600 * 85 / 100 - 4));
}

TEST(TextWithShadow, BlackOnePixelRightAndDownThenWhite) {
    InstallImageTextRenderer();
    // With x = 60 and width 40 the text starts at 60, ends at 60 or is centred between 60 and 100,
    // so each alignment has room in the 120 pixels.
    for (const int32_t alignment : {0, 1, 2}) {
        cRGBABlock image(120, 30);
        DrawTextWithShadow(60, 5, 40, alignment, &image, cWString(u"Hi"));
        int32_t white = 0;
        int32_t black = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                const uint32_t v = PixelToArgb(image.At(x, y));
                white += v == 0xffffffffu ? 1 : 0;
                black += v == 0xff000000u ? 1 : 0;
                // Every white pixel's lower right neighbour carries the shadow or more white.
                if (v == 0xffffffffu && x + 1 < 120 && y + 1 < 30) {
                    const uint32_t shadow = PixelToArgb(image.At(x + 1, y + 1));
                    // The last condition admits mixed colours, so what is really required of the
                    // neighbour is that it is opaque.
                    EXPECT_TRUE(shadow == 0xff000000u || shadow == 0xffffffffu || (shadow >> 24) == 0xff)
                        << alignment << " at " << x << "," << y;
                }
            }
        EXPECT_GT(white, 0) << alignment;
        EXPECT_GT(black, 0) << alignment;
    }
    SetImageTextRenderer(nullptr);
}

// The window under test, run modally, driven from the toolkit's idle callbacks.
std::vector<std::function<void(cAIRequester*)>> gAboutSteps;
// Globals, because the idle callback and the browser seam are plain functions that cannot capture
// a test's variables. The steps themselves may capture locals by reference, since the modal call
// returns before those go out of scope; the list is emptied before it is filled again.
size_t gAboutNextStep = 0;
int32_t gIdlePasses = 0;
std::vector<std::string> gAboutOpened;

// Does nothing until the window is open and in front. The index moves on before the step runs, so
// a step is not repeated if idle callbacks run again inside it. Nothing touches the window after a
// step, which is therefore free to close it.
void RunAboutSteps(void*) {
    cAIRequester* window = GetAboutWindow();
    if (window == nullptr || GetFrontRequester() != window)
        return;
    if (gAboutNextStep < gAboutSteps.size()) {
        gAboutSteps[gAboutNextStep++](window);
        return;
    }
    // A window that the steps did not close is closed, so that a broken run fails instead of hanging.
    if (++gIdlePasses > 20000)
        cAIRequester::Delete(window);
}

class AboutWindowTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        nBase::nUserInteraction::SetLocalizedTextHook(IdText);
        InstallImageTextRenderer();
        gAboutSteps.clear();
        gAboutNextStep = 0;
        gIdlePasses = 0;
        gAboutOpened.clear();
        cAboutWindowSeams seams;
        seams.openInBrowser = [](const cWString& address) { gAboutOpened.push_back(Narrow(address)); };
        SetAboutWindowSeams(seams);
        // Added last, when the step list, counters and seams are ready for the first idle pass.
        AddIdleCallback(cCallbackFunctor{RunAboutSteps, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunAboutSteps, nullptr, nullptr});
        SetAboutWindowSeams(cAboutWindowSeams());
        SetImageTextRenderer(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    // Hands the event straight to the window, so neither the pointer's position nor the input
    // queue matters.
    static void Release(cAIRequester* window, int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        window->SendEvent(201, &event);
    }
    // The screen rectangle of a gadget.
    static void GadgetOnScreen(cAIRequester* window, int32_t id, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
        // A failed ASSERT leaves only this helper, not its caller, which is why the caller starts
        // its variables at 0.
        ASSERT_EQ(cAIRequester::GetGadgetSize(window, id, w, h), 1);
        ASSERT_EQ(window->GadgetToScreen(id, 0, 0, x, y), 1);
    }
    // How many screen pixels of the gadget's rectangle are white.
    int32_t WhiteOnScreen(cAIRequester* window, int32_t id) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        GadgetOnScreen(window, id, &x, &y, &w, &h);
        int32_t count = 0;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                count += Rgb(Screen(x + i, y + j)) == 0xffffff ? 1 : 0;
        return count;
    }
};

TEST_F(AboutWindowTest, OpensShowsItsPagesAnimatesAndClosesOnEscape) {
    std::vector<int32_t> whiteByPage;
    bool animatedByClock = false;
    // Thirty steps of 8 ticks make up the 240 ticks of a page. Page 0 is counted at phase 80; the
    // later pages lag by the steps that restart the cycle, but the hold from 40 to 200 leaves room
    // for that. In the hold the fade is 255, so the text reaches the screen in pure white.
    gAboutSteps.push_back([&](cAIRequester* window) {
        EXPECT_TRUE(window->mOpen);
        for (const int32_t id : {1, 10, 11, 17, 20, 40, 60, 61, 62, 63})
            EXPECT_TRUE(window->HasGadget(id)) << id;
        EXPECT_EQ(Narrow(cAIRequester::FindGadget(window, 11)->mLabel), "29119");
        // Before any step the credits area is blank.
        EXPECT_EQ(WhiteOnScreen(window, 20), 0);
        // Into the hold of each page: page 0 from 0, page 1 from 240, page 2 from 480 ticks.
        for (int32_t page = 0; page < 3; ++page) {
            // 80 ticks: past the fade-in (each end of a fade-out takes one step of its own to start again).
            for (int32_t i = 0; i < 10; ++i)
                AnimateAboutWindow(window, 8);
            whiteByPage.push_back(WhiteOnScreen(window, 20));
            for (int32_t i = 0; i < 20; ++i)
                AnimateAboutWindow(window, 8); // to the end of the page's 240 ticks
        }
    });
    gAboutSteps.push_back([&](cAIRequester* window) {
        // The pointer events are the clock: the first only starts it; a long pause advances 8 ticks at most.
        cAIPointerEvent pointer;
        ResetCreditsAnimation();
        window->SendEvent(208, &pointer);
        EXPECT_EQ(GetCreditsAnimationState().phase, 0);
        // Must last longer than eight ticks, or the cap would not be reached and the phase would
        // not be exactly 8.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        window->SendEvent(208, &pointer);
        animatedByClock = GetCreditsAnimationState().phase == 8;
        // Goes through the display's key input rather than SendEvent, so the whole way from key to
        // closing is tested. The keys wait there until the modal loop fetches them after this
        // step.
        mDisplay->PushKey(0xff1b, true, "\x1b");
        mDisplay->PushKey(0xff1b, false);
    });
    OpenAboutWindow();
    EXPECT_EQ(GetAboutWindow(), nullptr);
    EXPECT_EQ(gAboutNextStep, 2u) << "the window closed on Escape after the steps";
    // Tells a window closed by Escape from one closed by the emergency exit in RunAboutSteps,
    // which needs more than 20000 passes.
    EXPECT_LT(gIdlePasses, 20000);
    ASSERT_EQ(whiteByPage.size(), 3u);
    for (int32_t page = 0; page < 3; ++page)
        EXPECT_GT(whiteByPage[page], 0) << "page " << page << " shows its text";
    EXPECT_TRUE(animatedByClock);
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

TEST_F(AboutWindowTest, LinksOpenTheirAddressesAndTheCloseButtonCloses) {
    gAboutSteps.push_back([](cAIRequester* window) {
        for (const int32_t id : {60, 61, 62, 63, 5, 50, 55, 41})
            Release(window, id);
        EXPECT_EQ(window, GetAboutWindow());
        Release(window, 40);
    });
    OpenAboutWindow();
    EXPECT_EQ(GetAboutWindow(), nullptr);
    // Eight releases yield seven addresses in this order, so one of the gadgets opens nothing. The
    // addresses appear as numbers because the text hook supplies text ids in place of the texts.
    EXPECT_EQ(gAboutOpened, (std::vector<std::string>{"11066669", "11066672", "11066673", "11066682", "66669",
                                                      "11066671", "11066670"}));
    // Opening it again starts afresh.
    gAboutSteps.clear();
    gAboutNextStep = 0;
    gAboutSteps.push_back([](cAIRequester* window) {
        // This step comes before any animation made by the test, so it sees the state that opening
        // the window leaves.
        EXPECT_EQ(GetCreditsAnimationState().phase, 0);
        EXPECT_EQ(GetCreditsAnimationState().renderedPage, -1);
        cAITypedText enter{cWString(u"\r"), 0, 13};
        window->SendEvent(230, &enter);
    });
    OpenAboutWindow();
    EXPECT_EQ(gAboutNextStep, 1u);
    EXPECT_EQ(GetAboutWindow(), nullptr);
}

} // namespace
