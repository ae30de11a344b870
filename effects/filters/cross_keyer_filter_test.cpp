// The Cross keyer filter on a green-screen scene: learning from its samples at the first render, keying as the engine
// keys, the lasso strokes, the swap, painting modes, the saved model and an animated spill amount.
#include "effects/filters/cross_keyer_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "document/internal/project_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_double.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "gui/menu.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cFSFCrossKeyer;

constexpr int32_t kKeyerW = 16;
constexpr int32_t kKeyerH = 12;

std::vector<cRGBAPixel> KeyerPixelsOf(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

// Green screen on the left, a red figure on the right, a mixed column between them.
void PaintKeyerScene(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint8_t n = uint8_t((x * 7 + y * 3) % 16);
            if (x < 7)
                image.At(x, y) = cRGBAPixel{uint8_t(20 + n), uint8_t(200 - n), uint8_t(30 + n), 255};
            else if (x == 7)
                image.At(x, y) = cRGBAPixel{60, 120, 110, 255};
            else
                image.At(x, y) = cRGBAPixel{uint8_t(40 + n), uint8_t(50 + n), uint8_t(200 - n), 255};
        }
}

// Foreground samples over columns 10..13, background samples over columns 1..4.
void MarkKeyerSamples(cMask8Block& foreground, cMask8Block& background) {
    for (int32_t y = 0; y < kKeyerH; ++y)
        for (int32_t x = 0; x < kKeyerW; ++x) {
            foreground.Row(y)[x] = x >= 10 && x <= 13 ? 255 : 0;
            background.Row(y)[x] = x >= 1 && x <= 4 ? 255 : 0;
        }
}

class CrossKeyerFilter : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        RegisterBuiltinFilters();
        mDocument = NewDocument(kKeyerW, kKeyerH);
        mDocument->Activate();
        PaintKeyerScene(mSource);
    }

    std::vector<cRGBAPixel> Render(cFSFCrossKeyer& filter, int32_t frame = 0, int32_t fieldMode = 0) {
        cRGBABlock destination(kKeyerW, kKeyerH);
        cFilterRenderContext context(kKeyerW, kKeyerH, 25.0, 1.0, fieldMode, 0, 10, frame, 1.0, false);
        filter.SetTime(frame);
        filter.Render(&mSource, &destination, context);
        return KeyerPixelsOf(destination);
    }

    // The engine's own keying of the scene, learned from the samples (swapped when asked).
    std::vector<cRGBAPixel> EngineKey(double balance, double hardness, double spill, bool swapped = false) {
        cMask8Block foreground(kKeyerW, kKeyerH, 1);
        cMask8Block background(kKeyerW, kKeyerH, 1);
        MarkKeyerSamples(swapped ? background : foreground, swapped ? foreground : background);
        nRender8::cCrossKeyer keyer;
        keyer.Learn(mSource, foreground, background, balance, hardness * 5.5 + 4.5);
        EXPECT_TRUE(keyer.Learned());
        cRGBABlock destination(kKeyerW, kKeyerH);
        keyer.Key(&mSource, &destination, 0, spill);
        return KeyerPixelsOf(destination);
    }

    cStoryboard* mDocument = nullptr;
    cRGBABlock mSource{kKeyerW, kKeyerH};
};

TEST_F(CrossKeyerFilter, IsRegisteredUnderItsNameAndIdentifiers) {
    EXPECT_EQ(RegisteredFilterName(cFSFCrossKeyer::StaticClassAUID()), cWString(u"CrossKeyer"));
    EXPECT_EQ(cFSFCrossKeyer::StaticClassAUID().ToString(), cWString(u"e5ac7354-124d-11db-9bf2-000f1f02191b"));
    EXPECT_EQ(cFSFCrossKeyer::StaticBinAUID().ToString(), cWString(u"e5acb36e-124d-11db-8e4e-000f1f02191b"));
    cFSFCrossKeyer filter(nullptr);
    EXPECT_FALSE(filter.IsInPlace());
    ASSERT_EQ(filter.ParameterCount(), 5);
    EXPECT_EQ(filter.PaintingMode()->Value(), cFSFCrossKeyer::kPaintNone);
    EXPECT_EQ(filter.PaintingMode()->EditorStyle(), nFilterStack::kActionStyleToggleButtons);
    EXPECT_EQ(filter.SwapButton()->EditorStyle(), nFilterStack::kActionStyleButtons);
    EXPECT_TRUE(filter.Balance()->NotAnimated());
    EXPECT_TRUE(filter.Hardness()->NotAnimated());
    EXPECT_FALSE(filter.Spill()->NotAnimated());
    // The samples have the size of the clip current when the filter was made.
    EXPECT_EQ(filter.ForegroundSamples().mWidth, kKeyerW);
    EXPECT_EQ(filter.BackgroundSamples().mHeight, kKeyerH);

    // The add-filter menu offers it in the keying submenu, and choosing it adds a Cross keyer.
    constexpr int32_t kCrossKeyerMenuId = 37;
    cFilterStack stack(cWString(u"Keying"));
    std::unique_ptr<cAIMenu> menu(nFilterStack::BuildAddFilterMenu(stack));
    ASSERT_NE(menu, nullptr);
    // Wherever the submenus stand, the filter's row is there and enabled.
    bool listed = false;
    std::function<void(const cAIMenuItem*)> find = [&](const cAIMenuItem* tree) {
        for (int32_t i = 0; tree != nullptr && tree[i].label != nullptr; ++i) {
            if (tree[i].id == kCrossKeyerMenuId) {
                listed = true;
                EXPECT_EQ(tree[i].flags & kMenuItemDisabled, 0u);
            }
            find(tree[i].children);
        }
    };
    find(menu->BuildTree());
    EXPECT_TRUE(listed);
    EXPECT_NE(dynamic_cast<cFSFCrossKeyer*>(nFilterStack::AddFilterById(stack, kCrossKeyerMenuId)), nullptr);
}

TEST_F(CrossKeyerFilter, KeysAsTheEngineOnceItHasLearnedFromBothSampleSets) {
    struct cCase {
        const char* name;
        double balance, hardness, spill;
        bool swapped;
    };
    const cCase cases[] = {
        {"defaults", 0.5, 0.5, 0.5, false},
        {"soft, no spill removal", 0.3, 0.0, 0.0, false},
        {"hard, full spill removal", 0.7, 1.0, 1.0, false},
        {"swapped samples key the other side", 0.5, 0.5, 0.5, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFCrossKeyer filter(nullptr);
        // Without samples nothing is learned and the source passes through.
        EXPECT_EQ(Render(filter), KeyerPixelsOf(mSource));
        EXPECT_FALSE(filter.Model().Learned());
        MarkKeyerSamples(filter.ForegroundSamples(), filter.BackgroundSamples());
        filter.Balance()->SetValue(c.balance);
        filter.Hardness()->SetValue(c.hardness);
        filter.Spill()->SetValue(c.spill);
        if (c.swapped)
            filter.SwapButton()->SetValue(0);
        const std::vector<cRGBAPixel> keyed = Render(filter);
        EXPECT_TRUE(filter.Model().Learned());
        EXPECT_EQ(keyed, EngineKey(c.balance, c.hardness, c.spill, c.swapped));
        // Probes: the figure is kept and the screen taken away, or the other way round once swapped.
        const cRGBAPixel figure = keyed[size_t(5 * kKeyerW + 12)];
        const cRGBAPixel screen = keyed[size_t(5 * kKeyerW + 2)];
        EXPECT_GT(c.swapped ? screen.a : figure.a, 128);
        EXPECT_LT(c.swapped ? figure.a : screen.a, 128);
    }
}

TEST_F(CrossKeyerFilter, OnlySampleBalanceAndHardnessChangesAskForANewFit) {
    cFSFCrossKeyer filter(nullptr);
    MarkKeyerSamples(filter.ForegroundSamples(), filter.BackgroundSamples());
    Render(filter);
    ASSERT_TRUE(filter.Model().Learned());
    filter.Spill()->SetValue(0.9);
    EXPECT_TRUE(filter.Model().Learned());
    filter.Balance()->SetValue(0.2);
    EXPECT_FALSE(filter.Model().Learned());
    Render(filter);
    ASSERT_TRUE(filter.Model().Learned());
    filter.Hardness()->SetValue(0.8);
    EXPECT_FALSE(filter.Model().Learned());
    EXPECT_EQ(Render(filter), EngineKey(0.2, 0.8, 0.9));
    // While a sample set is painted the canvas shows the source; back to none it keys again.
    filter.PaintingMode()->SetValue(cFSFCrossKeyer::kPaintBackground);
    EXPECT_EQ(Render(filter), KeyerPixelsOf(mSource));
    filter.PaintingMode()->SetValue(cFSFCrossKeyer::kPaintNone);
    EXPECT_EQ(Render(filter), EngineKey(0.2, 0.8, 0.9));
    // Reset puts the settings back and drops the samples; the learned coefficients stay.
    const std::vector<double> learned = filter.Model().Coefficients();
    filter.Reset();
    EXPECT_EQ(filter.Spill()->Value(), 0.5);
    EXPECT_EQ(filter.Balance()->Value(), 0.5);
    EXPECT_EQ(filter.Model().Coefficients(), learned);
    EXPECT_EQ(filter.ForegroundSamples().Row(5)[12], 0);
}

TEST_F(CrossKeyerFilter, LassoStrokesAddAndTakeAwaySamplesInsideThePolygon) {
    cFSFCrossKeyer filter(nullptr);
    // Outside a painting mode a stroke does nothing.
    filter.LassoStroke(cFSFCrossKeyer::kStrokePress, 1, 1, cFSFCrossKeyer::kLassoAdd);
    filter.LassoStroke(cFSFCrossKeyer::kStrokeDrag, 8, 1, cFSFCrossKeyer::kLassoAdd);
    filter.LassoStroke(cFSFCrossKeyer::kStrokeDrag, 8, 8, cFSFCrossKeyer::kLassoAdd);
    filter.LassoStroke(cFSFCrossKeyer::kStrokeRelease, 8, 8, cFSFCrossKeyer::kLassoAdd);
    EXPECT_EQ(filter.ForegroundSamples().Row(4)[4], 0);

    struct cStroke {
        double x0, y0, x1, y1; // the rectangle the lasso runs around
        uint32_t flags;
    };
    auto lasso = [&filter](const cStroke& s) {
        filter.LassoStroke(cFSFCrossKeyer::kStrokePress, s.x0, s.y0, s.flags);
        filter.LassoStroke(cFSFCrossKeyer::kStrokeDrag, s.x1, s.y0, s.flags);
        filter.LassoStroke(cFSFCrossKeyer::kStrokeDrag, s.x1, s.y1, s.flags);
        filter.LassoStroke(cFSFCrossKeyer::kStrokeDrag, s.x0, s.y1, s.flags);
        filter.LassoStroke(cFSFCrossKeyer::kStrokeRelease, s.x0, s.y1, s.flags);
    };
    filter.PaintingMode()->SetValue(cFSFCrossKeyer::kPaintForeground);
    lasso({9.5, 0.5, 14.5, 11.5, cFSFCrossKeyer::kLassoAdd});
    filter.PaintingMode()->SetValue(cFSFCrossKeyer::kPaintBackground);
    lasso({0.5, 0.5, 5.5, 11.5, cFSFCrossKeyer::kLassoAdd});
    // A stroke with neither flag changes no sample, and one that takes away clears its inside.
    lasso({0.5, 0.5, 3.5, 11.5, 0});
    lasso({0.5, 0.5, 2.5, 11.5, cFSFCrossKeyer::kLassoRemove});
    struct cProbe {
        int32_t x, y;
        uint8_t foreground, background;
    };
    const cProbe probes[] = {{12, 5, 255, 0}, {10, 1, 255, 0}, {8, 5, 0, 0}, {4, 5, 0, 255},
                             {3, 6, 0, 255},  {1, 5, 0, 0},    {15, 5, 0, 0}};
    for (const cProbe& p : probes) {
        EXPECT_EQ(filter.ForegroundSamples().Row(p.y)[p.x], p.foreground) << p.x << "," << p.y;
        EXPECT_EQ(filter.BackgroundSamples().Row(p.y)[p.x], p.background) << p.x << "," << p.y;
        // The overlays show the samples: white for the foreground, black for the background.
        EXPECT_EQ(filter.Overlay(0).At(p.x, p.y), p.foreground != 0 ? ArgbPixel(0xFFFFFFFFu) : cRGBAPixel{})
            << p.x << "," << p.y;
        EXPECT_EQ(filter.Overlay(1).At(p.x, p.y), p.background != 0 ? ArgbPixel(0xFF000000u) : cRGBAPixel{})
            << p.x << "," << p.y;
    }
    // The painted samples key the scene once painting ends.
    filter.PaintingMode()->SetValue(cFSFCrossKeyer::kPaintNone);
    const std::vector<cRGBAPixel> keyed = Render(filter);
    EXPECT_TRUE(filter.Model().Learned());
    EXPECT_GT(keyed[size_t(5 * kKeyerW + 12)].a, 128);
    EXPECT_LT(keyed[size_t(5 * kKeyerW + 2)].a, 128);
    // A stroke released with neither flag still asks for a new fit.
    filter.PaintingMode()->SetValue(cFSFCrossKeyer::kPaintForeground);
    lasso({9.5, 0.5, 14.5, 11.5, 0});
    EXPECT_FALSE(filter.Model().Learned());
}

TEST_F(CrossKeyerFilter, ASavedModelKeysAtOnceWhenLoadedWithoutSamples) {
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFCrossKeyer(&saved);
    saved.AddFilter(filter);
    MarkKeyerSamples(filter->ForegroundSamples(), filter->BackgroundSamples());
    filter->Spill()->SetValue(0.25);
    const std::vector<cRGBAPixel> keyed = Render(*filter);
    ASSERT_TRUE(filter->Model().Learned());

    cConfigFile file;
    const cWString section(u"Stack");
    ASSERT_TRUE(saved.Save(file, section, cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, section, cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFCrossKeyer*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Model().Learned());
    ASSERT_EQ(read->Model().Coefficients().size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(read->Model().Coefficients()[i], filter->Model().Coefficients()[i],
                    1e-5 * std::fabs(filter->Model().Coefficients()[i]));
    ASSERT_EQ(read->Model().BackgroundColour().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(read->Model().BackgroundColour()[i], filter->Model().BackgroundColour()[i],
                    1e-5 * std::fabs(filter->Model().BackgroundColour()[i]));
    EXPECT_EQ(read->Spill()->Value(), 0.25);
    EXPECT_EQ(read->PaintingMode()->Value(), cFSFCrossKeyer::kPaintNone);
    EXPECT_EQ(read->ForegroundSamples().Row(5)[12], 0);
    EXPECT_EQ(Render(*read), keyed);

    // A filter saved before it learned loads unlearned, and a damaged count cannot reshape the model.
    cConfigFile unlearned;
    cFSFCrossKeyer fresh(nullptr);
    ASSERT_TRUE(fresh.Save(unlearned, cFilePath(cWString(u"/tmp")), section));
    unlearned.SetInt(section, cWString(u"FSFCrossKeyer_Coefficients"), 5000);
    cFSFCrossKeyer back(nullptr);
    ASSERT_TRUE(back.Load(unlearned, cFilePath(cWString(u"/tmp")), section));
    EXPECT_FALSE(back.Model().Learned());
    EXPECT_EQ(back.Model().Coefficients().size(), 10u);
    EXPECT_EQ(Render(back), KeyerPixelsOf(mSource));
}

TEST_F(CrossKeyerFilter, AKeyedSpillAmountTakesItsValueBetweenTheKeys) {
    cFSFCrossKeyer filter(nullptr);
    MarkKeyerSamples(filter.ForegroundSamples(), filter.BackgroundSamples());
    // A soft key, so that the edges are semi-transparent and show the spill taken out.
    filter.Hardness()->SetValue(0.0);
    filter.KeyList()->SetTime(0, false);
    filter.Spill()->SetValue(0.0);
    filter.Spill()->ToggleKey();
    filter.KeyList()->SetTime(10, false);
    filter.Spill()->SetValue(1.0); // a parameter with a key takes a new value as a key
    ASSERT_EQ(filter.Spill()->KeyCount(), 2);
    const double between = filter.Spill()->ValueAt(5);
    EXPECT_GT(between, 0.0);
    EXPECT_LT(between, 1.0);
    EXPECT_EQ(Render(filter, 5), EngineKey(0.5, 0.0, between));
    EXPECT_EQ(filter.Spill()->ValueAt(0), 0.0);
    EXPECT_EQ(filter.Spill()->ValueAt(10), 1.0);
    EXPECT_NE(EngineKey(0.5, 0.0, 0.0), EngineKey(0.5, 0.0, 1.0));
    EXPECT_EQ(Render(filter, 0), EngineKey(0.5, 0.0, 0.0));
    EXPECT_EQ(Render(filter, 10), EngineKey(0.5, 0.0, 1.0));
}

} // namespace

namespace {

// On the canvas: painting the foreground puts the lasso brush over it; a left-button lasso adds samples, a
// right-button one takes them away; leaving the painting mode takes the brush away.
TEST_F(CrossKeyerFilter, TheCanvasLassoBrushPaintsTheSampleSetOfThePaintingMode) {
    cFSFCrossKeyer filter(nullptr);
    nFilterStack::cMetaHudContext* context = filter.CreateHudContext();
    context->Attach();
    EXPECT_EQ(context->ObjectCount(), 0);
    filter.PaintingMode()->SetValue(cFSFCrossKeyer::kPaintForeground);
    ASSERT_EQ(context->ObjectCount(), 1);
    cHudContext overlay;
    const auto lasso = [&](uint32_t buttons, double x0, double x1) {
        for (const auto& [held, x, y] : {std::tuple{0u, x0, 0.5}, {buttons, x0, 0.5}, {buttons, x1, 0.5},
                                         {buttons, x1, 11.5}, {buttons, x0, 11.5}, {0u, x0, 11.5}}) {
            cPenEvent event(x, y);
            event.buttons = held;
            context->OnMouseEvent(event, overlay);
        }
    };
    lasso(1, 9.5, 14.5);
    EXPECT_EQ(filter.ForegroundSamples().Row(5)[12], 255);
    EXPECT_EQ(filter.ForegroundSamples().Row(5)[8], 0);
    lasso(2, 11.5, 14.5);
    EXPECT_EQ(filter.ForegroundSamples().Row(5)[12], 0);
    EXPECT_EQ(filter.ForegroundSamples().Row(5)[10], 255);
    filter.PaintingMode()->SetValue(cFSFCrossKeyer::kPaintNone);
    EXPECT_EQ(context->ObjectCount(), 0);
    context->Detach(nullptr);
    delete context;
}

} // namespace
