#pragma once
// What the filter round-trip tests share: a table row per filter (how to make it, how to move its settings away from
// the defaults, one real setting that can be animated with the values of its two keys), and the two checks run over
// the rows: a stack stored with the changed settings and read back renders the same frame, and the animated setting
// between its keys renders as the filter set to the value in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace nRoundTripTest {

struct cRoundTripFilter {
    const char* name;
    std::function<nFilterStack::cFilter*(cFilterStack*)> make;
    std::function<void(nFilterStack::cFilter*)> change;
    std::function<nFilterStack::cParameterDouble*(nFilterStack::cFilter*)> animated;
    double keyed[2];
};

// A disc with colour on a transparent ground, so that every filter has edges and colours to work on.
inline void PaintRoundTripSource(cRGBABlock& image) {
    nEngineTest::FillRandom(image, 21, true);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            if (std::hypot(x + 0.5 - image.Width() / 2.0, y + 0.5 - image.Height() / 2.0) > image.Height() / 3.0)
                image.At(x, y) = cRGBAPixel{0, 0, 0, 0};
}

inline std::unique_ptr<cRGBABlock> RenderRoundTripStack(cFilterStack& stack, cRGBABlock& source, int32_t frame) {
    auto destination = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, frame, 1.0, false);
    EXPECT_EQ(stack.RenderImage(&source, destination.get(), context), 0);
    return destination;
}

template <size_t N> void ExpectStoredAndReadBack(const cRoundTripFilter (&filters)[N]) {
    RegisterBuiltinFilters();
    cRGBABlock source(30, 24);
    PaintRoundTripSource(source);
    for (const cRoundTripFilter& entry : filters) {
        SCOPED_TRACE(entry.name);
        cFilterStack saved(cWString(u"saved"));
        nFilterStack::cFilter* filter = entry.make(&saved);
        saved.AddFilter(filter);
        const std::unique_ptr<cRGBABlock> byDefault = RenderRoundTripStack(saved, source, 0);
        entry.change(filter);
        const std::unique_ptr<cRGBABlock> changed = RenderRoundTripStack(saved, source, 0);
        ASSERT_FALSE(nEngineTest::ImagesWithin(*changed, *byDefault, 0)) << "the changes show";

        cConfigFile file;
        ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
        cFilterStack loaded(cWString(u"loaded"));
        ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
        ASSERT_EQ(loaded.FilterCount(), 1);
        EXPECT_EQ(loaded.FilterAt(0)->ClassAUID(), filter->ClassAUID());
        EXPECT_TRUE(nEngineTest::ImagesWithin(*RenderRoundTripStack(loaded, source, 0), *changed, 0));
    }
}

// Keys at frames 0 and 10; the frame rendered in between.
template <size_t N> void ExpectKeyedInBetween(const cRoundTripFilter (&filters)[N], int32_t frame) {
    cRGBABlock source(30, 24);
    PaintRoundTripSource(source);
    for (const cRoundTripFilter& entry : filters) {
        if (!entry.animated)
            continue;
        SCOPED_TRACE(entry.name);
        cFilterStack keyed(cWString(u"keyed"));
        nFilterStack::cFilter* filter = entry.make(&keyed);
        keyed.AddFilter(filter);
        entry.change(filter);
        nFilterStack::cParameterDouble* parameter = entry.animated(filter);
        filter->KeyList()->SetTime(0, false);
        parameter->SetValue(entry.keyed[0]);
        parameter->ToggleKey();
        filter->KeyList()->SetTime(10, false);
        parameter->SetValue(entry.keyed[1]);
        ASSERT_EQ(parameter->KeyCount(), 2);
        const double between = parameter->ValueAt(frame);
        EXPECT_GT(between, std::min(entry.keyed[0], entry.keyed[1]));
        EXPECT_LT(between, std::max(entry.keyed[0], entry.keyed[1]));

        cFilterStack still(cWString(u"still"));
        nFilterStack::cFilter* plain = entry.make(&still);
        still.AddFilter(plain);
        entry.change(plain);
        entry.animated(plain)->SetValue(between);
        const std::unique_ptr<cRGBABlock> middle = RenderRoundTripStack(keyed, source, frame);
        EXPECT_TRUE(nEngineTest::ImagesWithin(*middle, *RenderRoundTripStack(still, source, 0), 0));
        EXPECT_FALSE(nEngineTest::ImagesWithin(*middle, *RenderRoundTripStack(keyed, source, 0), 0));
        EXPECT_FALSE(nEngineTest::ImagesWithin(*middle, *RenderRoundTripStack(keyed, source, 10), 0));
    }
}

} // namespace nRoundTripTest
