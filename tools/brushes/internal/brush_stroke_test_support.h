#pragma once
// Test support for the brushes: a brush painting on a real clip whose layer is filled with one colour, strokes run
// through the brush's slots as the framework runs them, and the painted layer compared pixel by pixel with a want.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/internal/paint_context_test_support.h"

namespace nBrushStrokeTest {

inline cPenEvent Sample(double x, double y, double pressure = 1.0, uint32_t buttons = 1) {
    cPenEvent sample(x, y);
    sample.buttons = buttons;
    sample.pressureValid = 1;
    sample.pressure = pressure;
    return sample;
}

inline std::u16string Str(const cWString& text) {
    return std::u16string(text.View());
}

inline std::string Narrow(const char16_t* text) {
    std::string narrow;
    for (; *text != 0; ++text) {
        narrow += char(*text);
    }
    return narrow;
}

// The brush in mBrush (made by the test) is the context's tool while it paints; the layer and the work image start
// as the paper colour.
class cBrushStrokeTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        Fill(mPaper);
    }

    void TearDown() override {
        Context().tool = &mTool;
        Free(mBrush);
        mBrush = nullptr;
        Context().coverage->Clear();
        cPaintContextTest::TearDown();
    }

    // A fresh clip in the paper colour, for the next case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    void Fill(cRGBAPixel colour) {
        for (cRGBABlock* image : {Context().currentImage, Context().backupImage}) {
            ASSERT_NE(image, nullptr);
            for (int32_t y = 0; y < image->Height(); ++y) {
                std::fill_n(image->Row(y), image->Width(), colour);
            }
        }
    }

    static void Free(cBrushTool* brush) {
        if (brush != nullptr) {
            brush->Free(brush, 0);
        }
    }

    static cWString Parse(cBrushTool* brush, const char16_t* arguments) {
        cWString answer(u"left over");
        brush->ParseScriptArgs(brush, cWString(arguments), answer);
        return answer;
    }

    cBrushParams& Params() { return mBrush->brush; }

    // A stroke of the samples: press, one segment per move (a lone sample is one first dab), the flush, release.
    void Stroke(const std::vector<cPenEvent>& samples) {
        Context().tool = mBrush;
        mBrush->BeginStroke(&Context(), samples[0], 0);
        if (samples.size() == 1) {
            mBrush->Dab(&Context(), samples[0], kToolDabFirst);
        }
        for (size_t k = 1; k < samples.size(); ++k) {
            mBrush->Segment(&Context(), samples[k - 1], samples[k], k == 1 ? 1 : 0);
        }
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), samples.back(), 0);
    }

    // Every pixel of the layer within 1 of the want in each channel; the first few misses are reported.
    void ExpectLayer(const std::function<cRGBAPixel(int32_t, int32_t)>& want) {
        const cRGBABlock& image = *Context().currentImage;
        int32_t failures = 0;
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                const cRGBAPixel w = want(x, y);
                const cRGBAPixel got = image.Row(y)[x];
                const bool near = std::abs(w.b - got.b) <= 1 && std::abs(w.g - got.g) <= 1 &&
                                  std::abs(w.r - got.r) <= 1 && std::abs(w.a - got.a) <= 1;
                if (!near && ++failures <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got.b) << " " << int(got.g) << " "
                                  << int(got.r) << " " << int(got.a) << ", want " << int(w.b) << " " << int(w.g) << " "
                                  << int(w.r) << " " << int(w.a);
                }
            }
        }
        EXPECT_EQ(failures, 0);
    }

    const cRGBAPixel& Layer(int32_t x, int32_t y) { return Context().currentImage->Row(y)[x]; }

    cRGBAPixel mPaper{200, 180, 160, 255};
    cBrushTool* mBrush = nullptr;
};

} // namespace nBrushStrokeTest
