// Tolvex scripts handed to the headless first instance run the image filter commands on the current image: each
// command gives what its engine gives on the same picture (the engine's own tests pin that output down), answers
// nothing, and is one undo step; bad arguments and a missing spare page are answered as the commands promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "app/pen_colors.h"
#include "app/tool_framework_link.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/engines/median_blur.h"
#include "effects/engines/mosaic.h"
#include "effects/engines/twirl_wave.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/image_text_hooks.h"
#include "gui/interface_text.h"
#include "image/box_smooth.h"
#include "image/draw_on_image.h"
#include "image/fast_gauss.h"
#include "image/image_transforms.h"
#include "image/perspective_map.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

// What the scripts print, in order.
std::vector<std::string> gImageFilterPrinted;

// A premultiplied picture with every alpha from transparent to opaque, so that blurs, densities and compositions
// all have something to change.
void PaintFilterPattern(cRGBABlock& image, int32_t salt) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint32_t a = uint32_t((x * 3 + y * 5 + salt) % 256);
            image.At(x, y) = cRGBAPixel{uint8_t((x * 7 + salt) % (a + 1)), uint8_t((y * 11) % (a + 1)),
                                        uint8_t((x * y + salt) % (a + 1)), uint8_t(a)};
        }
}

class ImageFilterScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        gImageFilterPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gImageFilterPrinted.push_back(Narrow(message)); });
        mClip = GetCurrentProject();
        mLayer = mClip->mCurrentLayer;
        ASSERT_NE(mLayer, nullptr);
        mPicture = std::make_unique<cRGBABlock>(mClip->mWidth, mClip->mHeight);
        PaintFilterPattern(*mPicture, 0);
        mSparePicture = std::make_unique<cRGBABlock>(mClip->mWidth, mClip->mHeight);
        PaintFilterPattern(*mSparePicture, 97);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ReplaceSpareImage(nullptr);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }

    // The current frame holds the picture again.
    void Redraw() {
        ASSERT_EQ(mLayer->SetImage(*mPicture, mLayer->mFirstFrame, nullptr), 1);
        SetCurrentLayerAndFrame(mLayer, mLayer->mFirstFrame);
        ReloadCurrentImageBuffer();
    }
    void GiveSparePage() {
        cRGBABlock* spare = EnsureSpareImage();
        ASSERT_NE(spare, nullptr);
        mSparePicture->CopyRectTo(0, 0, spare, 0, 0, spare->Width(), spare->Height());
    }
    std::unique_ptr<cRGBABlock> Stored() const {
        auto image = std::make_unique<cRGBABlock>(mLayer->mWidth, mLayer->mHeight);
        EXPECT_EQ(mLayer->GetImage(*image, mLayer->mFirstFrame), 1);
        return image;
    }
    // Runs the text as a script and gives what it printed.
    std::vector<std::string> RunScript(const std::string& name, const std::string& text) {
        const std::string script = mBase + "/" + name + ".tlx";
        EXPECT_TRUE(WriteTestFile(script, text));
        gImageFilterPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        return gImageFilterPrinted;
    }
    // Runs one command and gives its answer.
    std::string Answer(const std::string& command) {
        const std::vector<std::string> printed = RunScript("command", command + "\nprint \"=\" result\n");
        EXPECT_EQ(printed.size(), 1u) << command;
        if (printed.empty())
            return "<nothing printed>";
        // print puts a blank between its words.
        return printed[0].rfind("= ", 0) == 0 ? printed[0].substr(2) : printed[0];
    }

    cMultiProject* mClip = nullptr;
    cLayer* mLayer = nullptr;
    std::unique_ptr<cRGBABlock> mPicture;
    std::unique_ptr<cRGBABlock> mSparePicture;
};

// What a command should leave: the picture changed in place by the engine, given the picture as it was and the spare
// page.
using tFilterExpectation = std::function<void(const cRGBABlock& before, const cRGBABlock& spare, cRGBABlock& image)>;

void NoChange(const cRGBABlock&, const cRGBABlock&, cRGBABlock&) {}

// Every pixel of image combined with the spare page's pixel at the same place.
void EachWithSpare(const cRGBABlock& spare, cRGBABlock& image,
                   const std::function<cRGBAPixel(cRGBAPixel, cRGBAPixel)>& f) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = f(image.At(x, y), spare.At(x, y));
}

// front over back, premultiplied, in doubles: front + back x (255 - front alpha) / 255 rounded.
cRGBAPixel FilterOver(cRGBAPixel front, cRGBAPixel back) {
    const auto over = [&](uint8_t f, uint8_t b) { return uint8_t(f + int32_t(b * (255 - front.a) / 255.0 + 0.5)); };
    return {over(front.b, back.b), over(front.g, back.g), over(front.r, back.r), over(front.a, back.a)};
}

cRGBAPixel FilterScaled(cRGBAPixel p, uint32_t factor) {
    const auto scale = [&](uint8_t v) { return uint8_t(int32_t(v * factor / 255.0 + 0.5)); };
    return {scale(p.b), scale(p.g), scale(p.r), scale(p.a)};
}

// The convolution of the commands worked out plainly: straight colours (colour x 255 / alpha, truncated) weighted
// over the n x n neighbourhood with the edges repeated, divided by the weights' sum (1 when it is 0), held to
// 0 .. 255 and premultiplied again by the pixel's alpha; transparent pixels all zero.
void ConvolveReference(const cRGBABlock& before, cRGBABlock& image, const std::vector<int32_t>& weights) {
    const int32_t n = weights.size() == 9 ? 3 : 5, m = n / 2, w = before.Width(), h = before.Height();
    cRGBABlock straight(w, h);
    for (int32_t y = 0; y < h; ++y)
        UnpremultiplySpanPlain(&before.At(0, y), &straight.At(0, y), w);
    double divisor = 0;
    for (int32_t v : weights)
        divisor += v;
    if (divisor == 0)
        divisor = 1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t a = before.At(x, y).a;
            double sum[3] = {0, 0, 0};
            for (int32_t j = 0; j < n; ++j)
                for (int32_t i = 0; i < n; ++i) {
                    const cRGBAPixel p = straight.At(std::clamp(x + i - m, 0, w - 1), std::clamp(y + j - m, 0, h - 1));
                    const double weight = weights[size_t(j * n + i)];
                    sum[0] += weight * p.b;
                    sum[1] += weight * p.g;
                    sum[2] += weight * p.r;
                }
            uint8_t c[3];
            for (int32_t k = 0; k < 3; ++k) {
                const double v = std::clamp(std::trunc(sum[k] / divisor), 0.0, 255.0);
                c[k] = uint8_t(std::floor(v * a / 255 + 0.5));
            }
            image.At(x, y) = a == 0 ? cRGBAPixel{0, 0, 0, 0} : cRGBAPixel{c[0], c[1], c[2], a};
        }
}

// Speed lines worked out plainly, pixel by pixel: along each line toward its end, from (100 - percentage) % of the
// line on (at least the last pixel), the mean of the last e original pixels, e = min(index, step (strength 3 step >>
// 16) >> 16) + 1 with the step growing by 65536 / (length - start) from the start pixel on; colours held to the mean
// alpha.
void SpeedReference(const cRGBABlock& before, cRGBABlock& image, int32_t direction, int32_t strength,
                    int32_t percentage) {
    const bool rows = direction <= 2, reversed = direction == 2 || direction == 4;
    const int32_t lines = rows ? before.Height() : before.Width(), length = rows ? before.Width() : before.Height();
    const auto place = [&](int32_t n, int32_t i, int32_t& x, int32_t& y) {
        const int32_t along = reversed ? length - 1 - i : i;
        x = rows ? along : n;
        y = rows ? n : along;
    };
    const int32_t start = std::clamp((100 - percentage) * length / 100, 0, length - 1);
    for (int32_t n = 0; n < lines; ++n)
        for (int32_t i = start; i < length; ++i) {
            const int64_t step = int64_t(i - start + 1) * (65536 / (length - start));
            const int64_t e = std::min<int64_t>(i, (step * ((strength * 3 * step) >> 16)) >> 16) + 1;
            int64_t sum[4] = {0, 0, 0, 0};
            for (int64_t k = i - e + 1; k <= i; ++k) {
                int32_t x, y;
                place(n, int32_t(k), x, y);
                const cRGBAPixel p = before.At(x, y);
                sum[0] += p.b;
                sum[1] += p.g;
                sum[2] += p.r;
                sum[3] += p.a;
            }
            const int64_t a = sum[3] / e;
            int32_t x, y;
            place(n, i, x, y);
            image.At(x, y) = cRGBAPixel{uint8_t(std::min(a, sum[0] / e)), uint8_t(std::min(a, sum[1] / e)),
                                        uint8_t(std::min(a, sum[2] / e)), uint8_t(a)};
        }
}

// Relief worked out plainly: heights the spare page's mean bytes (box-blurred for a blur radius), lit along the angle;
// each colour of a visible pixel off the last row and column scaled by d / 255, held to its alpha.
void BumpReference(const cRGBABlock& spare, cRGBABlock& image, double degrees, int32_t depth, int32_t blur) {
    const int32_t w = image.Width(), h = image.Height();
    std::vector<uint8_t> height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const cRGBAPixel p = spare.At(x, y);
            height.push_back(uint8_t((p.b + p.g + p.r + p.a) / 4));
        }
    if (blur != 0)
        BoxSmooth8(height.data(), w, h, 2 * blur + 1);
    const double radians = degrees * M_PI / 180;
    const int32_t s = int32_t(256 * std::sin(radians)), c = int32_t(256 * std::cos(radians));
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) {
            cRGBAPixel& p = image.At(x, y);
            const int32_t f = height[size_t(y * w + x)], g = height[size_t((y + 1) * w + x)],
                          r = height[size_t(y * w + x + 1)];
            if (p.a == 0 || (f == g && f == r))
                continue;
            const int32_t d = 255 - int32_t(int16_t((depth * (s * (g - f) + c * (f - r))) >> 8));
            if (d == 255)
                continue;
            for (uint8_t* v : {&p.b, &p.g, &p.r})
                *v = uint8_t(std::clamp(int32_t(std::trunc(double(*v) * d / 255)), 0, int32_t(p.a)));
        }
}

struct cFilterCommandCase {
    const char* command;
    const char* answer; // what the script's result holds after the command
    bool spare;         // a spare page is given before the command
    double aspect;      // the clip's pixel aspect
    tFilterExpectation expect;
    bool changes; // whether the picture changes at all
};

TEST_F(ImageFilterScriptTest, CommandsGiveTheirEnginesOutputAsOneUndoStep) {
    const cFilterCommandCase cases[] = {
        // The twirl and its other name; a radius of 0 leaves the image; the pixel aspect makes the circle an ellipse.
        {"cv_twirl 0 0 0 90", "", false, 1, NoChange, false},
        {"cv_twirl 100 80 60 90", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             nRender8::RenderTwirl(&b, &i, 60, 100, 80, 90, 0, 1);
         },
         true},
        {"cv_tornado 200 120 45 -200", "", false, 2,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             nRender8::RenderTwirl(&b, &i, 45, 200, 120, -200, 0, 2);
         },
         true},
        {"cv_twirl 100.9 80 -5 90", "", false, 1, NoChange, false},
        // The wave: amplitude in percent, phase in degrees; a radius of 0 leaves the image, a negative one acts as
        // its size.
        {"cv_wave 160 100 70 3 20 45", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             nRender8::RenderWave(&b, &i, 70, 160, 100, 45, 3, 0.2, 0, 1);
         },
         true},
        {"cv_wave 160.5 100 -70 2.5 0 0", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             nRender8::RenderWave(&b, &i, 70, 160.5, 100, 0, 2.5, 0, 0, 1);
         },
         true},
        {"cv_wave 160 100 0 3 20 45", "", false, 1, NoChange, false},
        // The median blur: its vertical radius follows the pixel aspect.
        {"cv_crazyblur 1 3", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { nRender8::RenderMedianBlur(&b, &i, 3, 1, 0, 1); },
         true},
        {"cv_crazyblur 0 3", "", false, 1, NoChange, false}, // no such mode
        {"cv_crazyblur 2 4", "", false, 2,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { nRender8::RenderMedianBlur(&b, &i, 4, 2, 0, 2); },
         true},
        // A radius beyond the picture reaches its diagonal (it aborted).
        {"cv_crazyblur 1 2000000000", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             nRender8::RenderMedianBlur(&b, &i, 2000000000, 1, 0, 1);
         },
         true},
        // The Gaussian blur: a second radius of 0 takes the first.
        {"cv_gblur 2.5", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) { nImage8::cFastGauss2 g(&i, 2.5, 2.5, 1, false); },
         true},
        {"cv_gblur 1 6", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) { nImage8::cFastGauss2 g(&i, 1, 6, 1, false); },
         true},
        // Box smoothing; radius 0 changes nothing (and is still an undo step).
        {"cv_smooth 2", "", false, 1, [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) { i.Smooth(2); },
         true},
        {"cv_smooth 0", "", false, 1, NoChange, false},
        // A radius beyond the picture smooths as the whole picture's window does.
        {"cv_smooth 2000000000", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) {
             BoxSmooth32(i.Pixels(), i.Width(), i.Height(), 2 * std::max(i.Width(), i.Height()) + 1);
         },
         true},
        {"cv_smoothdensity 3", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) { i.SmoothDensity(3); }, true},
        {"cv_smoothdensity 2147483647", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) { i.SmoothDensity(std::max(i.Width(), i.Height())); },
         true},
        {"cv_fixmotion", "", false, 1, [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) { i.SmoothVertically(); },
         true},
        // Field copies both ways.
        {"cv_fieldcopy 0", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) {
             for (int32_t y = 0; y + 1 < i.Height(); y += 2)
                 for (int32_t x = 0; x < i.Width(); ++x)
                     i.At(x, y + 1) = i.At(x, y);
         },
         true},
        {"cv_fieldcopy 1", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) {
             for (int32_t y = 0; y + 1 < i.Height(); y += 2)
                 for (int32_t x = 0; x < i.Width(); ++x)
                     i.At(x, y) = i.At(x, y + 1);
         },
         true},
        // Interleaving with the spare page, and its refusal without one.
        {"cv_fielddouble 1", "", true, 1,
         [](const cRGBABlock&, const cRGBABlock& s, cRGBABlock& i) {
             for (int32_t y = 1; y < i.Height(); y += 2)
                 for (int32_t x = 0; x < i.Width(); ++x)
                     i.At(x, y) = s.At(x, y);
         },
         true},
        {"cv_fielddouble 0", "", true, 1,
         [](const cRGBABlock&, const cRGBABlock& s, cRGBABlock& i) {
             for (int32_t y = 0; y < i.Height(); y += 2)
                 for (int32_t x = 0; x < i.Width(); ++x)
                     i.At(x, y) = s.At(x, y);
         },
         true},
        {"cv_fielddouble 1", "ERROR -1", false, 1, NoChange, false},
        // Compositions with the spare page; without one they change nothing.
        {"cv_sparetofront", "", true, 1,
         [](const cRGBABlock&, const cRGBABlock& s, cRGBABlock& i) {
             EachWithSpare(s, i, [](cRGBAPixel p, cRGBAPixel q) { return FilterOver(q, p); });
         },
         true},
        {"cv_sparetoback", "", true, 1,
         [](const cRGBABlock&, const cRGBABlock& s, cRGBABlock& i) {
             EachWithSpare(s, i, [](cRGBAPixel p, cRGBAPixel q) { return FilterOver(p, q); });
         },
         true},
        {"cv_spareadddensity", "", true, 1,
         [](const cRGBABlock&, const cRGBABlock& s, cRGBABlock& i) {
             EachWithSpare(s, i, [](cRGBAPixel p, cRGBAPixel q) {
                 return p.a == 0 || q.a == 0 ? cRGBAPixel{0, 0, 0, 0} : FilterScaled(p, q.a);
             });
         },
         true},
        {"cv_sparesubdensity", "", true, 1,
         [](const cRGBABlock&, const cRGBABlock& s, cRGBABlock& i) {
             EachWithSpare(s, i, [](cRGBAPixel p, cRGBAPixel q) { return FilterScaled(p, 255u - q.a); });
         },
         true},
        // The mosaic: cells from the image as it was, or (smooth) shrunk and enlarged; cells of 1 x 1 change nothing.
        {"cv_mosaic 8 6 0", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { nRender8::RenderMosaic(&b, &i, 8, 6, false); },
         true},
        {"cv_mosaic 10 4 1", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) { nRender8::cMosaic::RenderFast(&i, 10, 4); }, true},
        {"cv_mosaic 1 1 1", "", false, 1, NoChange, false},
        // The noise scatter with a radius of 0 gives the image back (its scatter is checked below).
        {"cv_noise 0 100", "", false, 1, NoChange, false},
        // Panning: whole pixels unless smoothing meets a fraction; wrapped or cleared behind; a wrapped shift of more
        // than the width goes round; a far shift without wrapping clears the image.
        {"cv_panning 10.7 -7.2 0 0", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { b.ShiftImage(&i, 10, -8, 0, 0); }, true},
        {"cv_panninglayer 12.5 3.25 1 1", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { b.ShiftImage(&i, 12.5, 3.25, 1, 1); }, true},
        {"cv_panning -330 5 1 0", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { b.ShiftImage(&i, -10, 5, 1, 0); }, true},
        {"cv_panning 1e15 0 0 1", "", false, 1,
         [](const cRGBABlock&, const cRGBABlock&, cRGBABlock& i) {
             for (int32_t k = 0; k < i.Width() * i.Height(); ++k)
                 i.Pixels()[k] = cRGBAPixel{0, 0, 0, 0};
         },
         true},
        // Convolutions: the identity gives the picture back through straight colour (truncated, so semi-transparent
        // pixels may lose a step); weights summing to 0 divide by 1; missing weights read 0 (one weight at the top
        // left moves the picture).
        {"cv_convolve33 0 0 0 0 1 0 0 0 0", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             ConvolveReference(b, i, {0, 0, 0, 0, 1, 0, 0, 0, 0});
         },
         true},
        {"cv_convolve33 1 2 1 2 4 2 1 2 1", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             ConvolveReference(b, i, {1, 2, 1, 2, 4, 2, 1, 2, 1});
         },
         true},
        {"cv_convolve33 -1 -1 -1 -1 8 -1 -1 -1 -1", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             ConvolveReference(b, i, {-1, -1, -1, -1, 8, -1, -1, -1, -1});
         },
         true},
        {"cv_convolve33 1", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             ConvolveReference(b, i, {1, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         true},
        {"cv_convolve55 1 0 0 0 1 0 2 0 2 0 0 0 5 0 0 0 2 0 2 0 1 0 0 0 1", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) {
             ConvolveReference(b, i, {1, 0, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0, 5, 0, 0, 0, 2, 0, 2, 0, 1, 0, 0, 0, 1});
         },
         true},
        // Speed lines in the four directions; any other direction changes nothing.
        {"cv_speed 1 40 60", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { SpeedReference(b, i, 1, 40, 60); }, true},
        {"cv_speed 2 100 100", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { SpeedReference(b, i, 2, 100, 100); }, true},
        {"cv_speed 3 25 50", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { SpeedReference(b, i, 3, 25, 50); }, true},
        {"cv_speed 4 300 80", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { SpeedReference(b, i, 4, 300, 80); }, true},
        {"cv_speed 1 40 0", "", false, 1,
         [](const cRGBABlock& b, const cRGBABlock&, cRGBABlock& i) { SpeedReference(b, i, 1, 40, 0); }, true},
        {"cv_speed 5 40 60", "", false, 1, NoChange, false},
        // Relief from the spare page, with and without a blur of its heights.
        {"cv_bump 45 3 0", "", true, 1,
         [](const cRGBABlock&, const cRGBABlock& s, cRGBABlock& i) { BumpReference(s, i, 45, 3, 0); }, true},
        {"cv_bump 200 40 2", "", true, 1,
         [](const cRGBABlock&, const cRGBABlock& s, cRGBABlock& i) { BumpReference(s, i, 200, 40, 2); }, true},
        {"cv_sparetofront", "", false, 1, NoChange, false},
        {"cv_sparesubdensity", "", false, 1, NoChange, false},
    };
    for (const cFilterCommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(Redraw());
        ReplaceSpareImage(nullptr);
        if (c.spare) {
            ASSERT_NO_FATAL_FAILURE(GiveSparePage());
        }
        mClip->SetPixelAspect(c.aspect);
        EXPECT_EQ(Answer(c.command), c.answer);
        mClip->SetPixelAspect(1.0);

        cRGBABlock want = cRGBABlock::CopyConstruct(*mPicture);
        c.expect(*mPicture, *mSparePicture, want);
        const std::unique_ptr<cRGBABlock> got = Stored();
        EXPECT_TRUE(SamePixels(*got, want));
        EXPECT_TRUE(SamePixels(*GetCurrentImage(), want));
        EXPECT_EQ(!SamePixels(want, *mPicture), c.changes);
        // Probes: the first pixel that should differ from the picture does, with the engine's value.
        for (int32_t k = 0; k < want.Width() * want.Height(); ++k) {
            const int32_t x = k % want.Width(), y = k / want.Width();
            if (!(want.At(x, y) == mPicture->At(x, y))) {
                EXPECT_TRUE(got->At(x, y) == want.At(x, y)) << x << "," << y;
                break;
            }
        }
        // One undo takes the change back (a command that failed recorded none).
        if (c.changes) {
            RunScript("undo", "cv_undo\n");
            EXPECT_TRUE(SamePixels(*Stored(), *mPicture));
        }
    }
}

TEST_F(ImageFilterScriptTest, ALockedLayerIsLeftAlone) {
    ASSERT_NO_FATAL_FAILURE(Redraw());
    ASSERT_NO_FATAL_FAILURE(GiveSparePage());
    mLayer->mFlags |= cLayer::kFlagLocked;
    for (const char* command : {"cv_twirl 100 80 60 90", "cv_wave 160 100 70 3 20 45", "cv_crazyblur 1 3", "cv_gblur 3",
                                "cv_smooth 2", "cv_fixmotion", "cv_fieldcopy 0", "cv_sparetofront"}) {
        EXPECT_EQ(Answer(command), "") << command;
        EXPECT_TRUE(SamePixels(*GetCurrentImage(), *mPicture)) << command;
    }
    mLayer->mFlags &= ~cLayer::kFlagLocked;
    EXPECT_TRUE(SamePixels(*Stored(), *mPicture));
}

// Two commands in one script: the second works on what the first left (its source is the image after the first).
TEST_F(ImageFilterScriptTest, ASecondCommandStartsFromTheFirstOnesResult) {
    ASSERT_NO_FATAL_FAILURE(Redraw());
    RunScript("two", "cv_twirl 100 80 60 90\ncv_twirl 100 80 60 90\n");
    cRGBABlock once = cRGBABlock::CopyConstruct(*mPicture);
    nRender8::RenderTwirl(mPicture.get(), &once, 60, 100, 80, 90, 0, 1);
    cRGBABlock twice = cRGBABlock::CopyConstruct(once);
    nRender8::RenderTwirl(&once, &twice, 60, 100, 80, 90, 0, 1);
    EXPECT_TRUE(SamePixels(*Stored(), twice));
    RunScript("undo", "cv_undo\n");
    EXPECT_TRUE(SamePixels(*Stored(), once));
}

// The noise scatter draws from the run-time random sequence, so its picture is checked by what every draw allows:
// each pixel is the picture's pixel at an offset of -3 .. 2 each way (held to the image), and at 50 % about half the
// pixels have moved.
TEST_F(ImageFilterScriptTest, NoiseTakesEachPixelFromNearby) {
    ASSERT_NO_FATAL_FAILURE(Redraw());
    EXPECT_EQ(Answer("cv_noise 3 50"), "");
    const std::unique_ptr<cRGBABlock> got = Stored();
    const int32_t w = got->Width(), h = got->Height();
    int32_t moved = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            bool found = false;
            for (int32_t j = -3; j <= 2 && !found; ++j)
                for (int32_t i = -3; i <= 2 && !found; ++i)
                    found = got->At(x, y) == mPicture->At(std::clamp(x + i, 0, w - 1), std::clamp(y + j, 0, h - 1));
            ASSERT_TRUE(found) << x << "," << y;
            moved += got->At(x, y) == mPicture->At(x, y) ? 0 : 1;
        }
    EXPECT_GT(moved, w * h / 4);
    EXPECT_LT(moved, w * h * 3 / 4);
    RunScript("undo", "cv_undo\n");
    EXPECT_TRUE(SamePixels(*Stored(), *mPicture));
}

// Relief needs the spare page: without one the user is told, and the image stays.
TEST_F(ImageFilterScriptTest, ReliefWithoutASparePageSaysSo) {
    ASSERT_NO_FATAL_FAILURE(Redraw());
    ReplaceSpareImage(nullptr);
    // The shipped text of the message, as the program loads it at start-up.
    SetLocalizedText(nullptr, 25750, "There is no spare image", 0, cWString(u"There is no spare image"));
    const std::vector<std::string> printed = RunScript("bump", "cv_bump 45 3 0\nprint \"=\" result\n");
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], "There is no spare image");
    EXPECT_EQ(printed[1], "= ");
    EXPECT_TRUE(SamePixels(*GetCurrentImage(), *mPicture));
    SetLocalizedText(nullptr, 25750, "", 0, cWString());
}

// The pantograph offset is set by both names, on a locked layer too, without touching the image.
TEST_F(ImageFilterScriptTest, PantographOffsetIsSet) {
    ASSERT_NO_FATAL_FAILURE(Redraw());
    mLayer->mFlags |= cLayer::kFlagLocked;
    struct {
        const char* command;
        int32_t x, y;
    } cases[] = {{"cv_pantoset 12 -7", 12, -7}, {"cv_panto 3.9", 3, 0}, {"cv_pantoset", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Answer(c.command), "") << c.command;
        int32_t x = -1, y = -1;
        GetPantographOffset(&x, &y);
        EXPECT_EQ(x, c.x) << c.command;
        EXPECT_EQ(y, c.y) << c.command;
    }
    mLayer->mFlags &= ~cLayer::kFlagLocked;
    EXPECT_TRUE(SamePixels(*GetCurrentImage(), *mPicture));
}

// Text in the A or B pen colour inside the rectangle the command names, on a locked layer too and without an undo
// step; an empty text (blanks only) draws nothing.
TEST_F(ImageFilterScriptTest, TextIsDrawnInThePenColourItChooses) {
    // The interface font, drawn into images as the program installs it at start-up.
    ASSERT_TRUE(InitTextRenderer());
    InstallImageTextRenderer();
    ASSERT_GT(GetTextWidth(cWString(u"Hello")), 0);
    // The pens as the program's tool framework hands them to the paint context.
    InstallToolFramework();
    const cRGBAPixel aBefore = *GetAPenColorAddress(), bBefore = *GetBPenColorAddress();
    SetAPenColor(cRGBAPixel{200, 40, 10, 255});
    SetBPenColor(cRGBAPixel{20, 220, 60, 255});
    struct {
        const char* command;
        bool bPen;
        bool drawn;
    } cases[] = {{"cv_text 10 20 0 Hello", false, true},
                 {"cv_text 10 20 1   Hello", true, true},
                 {"cv_text 10 20 0", false, false},
                 {"cv_text 10 20 0    ", false, false},
                 // Far outside the image nothing is drawn; a corner that is no number draws nothing either.
                 {"cv_text -2147483648 2147483647 7 Hello", false, false},
                 {"cv_text 2147483647 -2147483648 1 Hello", false, false},
                 {"cv_text nan 20 0 Hello", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(Redraw());
        cRGBABlock* image = GetCurrentImage();
        image->Clear();
        mLayer->mFlags |= cLayer::kFlagLocked;
        EXPECT_EQ(Answer(c.command), "");
        mLayer->mFlags &= ~cLayer::kFlagLocked;
        const int32_t width = GetTextWidth(cWString(u"Hello"));
        int32_t inside = 0, outside = 0;
        cRGBAPixel strongest = {0, 0, 0, 0};
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x) {
                const cRGBAPixel p = image->At(x, y);
                if (p.a == 0)
                    continue;
                const bool within = x >= 10 && x <= 10 + width && y >= 20 && y <= 36;
                (within ? inside : outside) += 1;
                if (p.a > strongest.a)
                    strongest = p;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inside > 0, c.drawn);
        // The most covered pixel has the pen's hue: blue over green over red for the A pen (200, 40, 10), green over
        // red over blue for the B pen (20, 220, 60).
        const bool hueOfB = strongest.g > strongest.r && strongest.r > strongest.b;
        const bool hueOfA = strongest.b > strongest.g && strongest.g > strongest.r;
        if (c.drawn) {
            EXPECT_EQ(hueOfB, c.bPen) << int(strongest.b) << " " << int(strongest.g) << " " << int(strongest.r);
            EXPECT_EQ(hueOfA, !c.bPen) << int(strongest.b) << " " << int(strongest.g) << " " << int(strongest.r);
        }
    }
    SetAPenColor(aBefore);
    SetBPenColor(bBefore);
    SetImageTextRenderer(nullptr);
    ReleaseTextRenderer();
}

// The custom brush mapped onto four corners, once or tiled, as the perspective mappers map it; nothing without a
// brush, and corners that are not numbers are refused.
TEST_F(ImageFilterScriptTest, TheCustomBrushIsMappedOntoTheCorners) {
    ASSERT_NO_FATAL_FAILURE(Redraw());
    ReleaseCustomBrush();
    EXPECT_EQ(Answer("cv_perswrap 50 40 150 50 140 150 60 130 0 0"), "");
    EXPECT_TRUE(SamePixels(*GetCurrentImage(), *mPicture));

    auto* brushImage = new cRGBABlock(40, 30);
    PaintFilterPattern(*brushImage, 31);
    for (int32_t x = 0; x < 40; ++x)
        brushImage->At(x, 0) = cRGBAPixel{0, 0, 255, 255};
    const cRGBABlock brushCopy = cRGBABlock::CopyConstruct(*brushImage);
    ASSERT_TRUE(SetCustomBrushFromImage(brushImage));
    const cPoint2D p0{50, 40}, p1{150, 50}, p2{140, 150}, p3{60, 130};
    struct {
        const char* command;
        bool tile;
    } cases[] = {{"cv_perswrap 50 40 150 50 140 150 60 130 0 0", false},
                 {"cv_perswrap 50 40 150 50 140 150 60 130 1 0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(Redraw());
        EXPECT_EQ(Answer(c.command), "");
        cRGBABlock want = cRGBABlock::CopyConstruct(*mPicture);
        if (c.tile) {
            nImage8::cPerspectiveWrappingPixelTile mapper(&brushCopy, &want, p0, p1, p2, p3, 1, 0, 0, 256, 3);
        } else {
            nImage8::cPerspectiveWrappingPixel mapper(&brushCopy, &want, p0, p1, p2, p3, 1, 0, 0, 256, false);
        }
        EXPECT_FALSE(SamePixels(want, *mPicture));
        EXPECT_TRUE(SamePixels(*Stored(), want));
        // Far outside the quadrilateral only the tiled mapping changes the picture.
        EXPECT_EQ(Stored()->At(300, 190) == mPicture->At(300, 190), !c.tile);
        RunScript("undo", "cv_undo\n");
        EXPECT_TRUE(SamePixels(*Stored(), *mPicture));
    }
    ASSERT_NO_FATAL_FAILURE(Redraw());
    EXPECT_EQ(Answer("cv_perswrap nan 40 150 50 140 150 60 130 0 0"), "ERROR -1");
    EXPECT_TRUE(SamePixels(*GetCurrentImage(), *mPicture));
    ReleaseCustomBrush();
}

// The shadow: the picture's alpha as coverage, moved by (trunc(cos a d + 0.5), trunc(0.5 - sin a d)), painted behind
// the picture. Without softness and at full opacity, a transparent pixel over a fully opaque moved one takes the
// colour, over a transparent one stays transparent; opaque pixels never change.
TEST_F(ImageFilterScriptTest, ShadowFallsBehindThePicture) {
    struct {
        const char* command;
        int32_t dx, dy;
    } cases[] = {{"cv_shadow 0 10 100 0 255 128 0 0", 10, 0},
                 {"cv_shadow 90 10 100 0 255 128 0 0", 0, -9},
                 {"cv_shadow 225 7 100 0 255 128 0 0", -4, 5}};
    const cRGBAPixel colour = {0, 128, 255, 255};
    // An opaque block on a transparent ground, with a half-covered rim.
    mPicture->Clear();
    for (int32_t y = 40; y < 80; ++y)
        for (int32_t x = 40; x < 90; ++x)
            mPicture->At(x, y) = x == 40 ? cRGBAPixel{5, 10, 15, 128} : cRGBAPixel{10, 20, 30, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(Redraw());
        EXPECT_EQ(Answer(c.command), "");
        const std::unique_ptr<cRGBABlock> got = Stored();
        int32_t coloured = 0;
        for (int32_t y = 0; y < got->Height(); ++y)
            for (int32_t x = 0; x < got->Width(); ++x) {
                const cRGBAPixel before = mPicture->At(x, y), after = got->At(x, y);
                if (before.a == 255) {
                    ASSERT_EQ(after, before) << x << "," << y;
                    continue;
                }
                const int32_t sx = x - c.dx, sy = y - c.dy;
                const bool inside = sx >= 0 && sy >= 0 && sx < got->Width() && sy < got->Height();
                const uint8_t cast = inside ? mPicture->At(sx, sy).a : 0;
                if (before.a == 0 && cast == 255) {
                    ASSERT_EQ(after, colour) << x << "," << y;
                    ++coloured;
                }
                if (cast == 0) {
                    ASSERT_EQ(after, before) << x << "," << y;
                }
            }
        EXPECT_GT(coloured, 0);
        RunScript("undo", "cv_undo\n");
        EXPECT_TRUE(SamePixels(*Stored(), *mPicture));
    }
    // Opacity 0 casts nothing.
    ASSERT_NO_FATAL_FAILURE(Redraw());
    EXPECT_EQ(Answer("cv_shadow 0 10 0 0 255 128 0 0"), "");
    EXPECT_TRUE(SamePixels(*Stored(), *mPicture));
}

} // namespace
