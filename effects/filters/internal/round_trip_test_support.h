#pragma once
// The two checks every set of filters takes in a stack: stored with changed settings and read back, a filter renders
// the same frame; and an animated setting between two keys renders at a frame in between as the filter set to the
// value there. Each render starts the run-time random sequence from one seed, so that filters drawing from it render
// the same frame twice.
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
#include "foundation/internal/text_test_support.h"
#include "foundation/random.h"
#include "image/rgba_block.h"

namespace nRoundTripTest {

// One filter of a set: its name, how to make it, how to move its settings away from the defaults, and one real
// setting that can be animated between the two keyed values (none: the filter's own test keys its settings).
struct cRoundTripFilter {
    const char* name;
    std::function<nFilterStack::cFilter*(cFilterStack*)> make;
    std::function<void(nFilterStack::cFilter*)> change;
    std::function<nFilterStack::cParameterDouble*(nFilterStack::cFilter*)> animated;
    double keyed[2];
};

inline std::unique_ptr<cRGBABlock> RenderRoundTripStack(cFilterStack& stack, cRGBABlock& source, int32_t frame) {
    auto destination = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, frame, 1.0, false);
    RuntimeSrand(77);
    EXPECT_EQ(stack.RenderImage(&source, destination.get(), context), 0);
    return destination;
}

// Saved in a stack and loaded into another, the changed filter keeps its class and name and renders the same frame.
inline void ExpectStoredAndReadBack(const cRoundTripFilter& entry, cRGBABlock& source) {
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
    EXPECT_EQ(Narrow(*loaded.FilterAt(0)->Name()), entry.name);
    EXPECT_TRUE(nEngineTest::ImagesWithin(*RenderRoundTripStack(loaded, source, 0), *changed, 0));
}

// Keys at frames 0 and 10: at the frame in between the filter renders as a still one set to the value there, and
// unlike at either key.
inline void ExpectKeyedInBetween(const cRoundTripFilter& entry, cRGBABlock& source, int32_t between) {
    if (!entry.animated)
        return;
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
    const double value = parameter->ValueAt(between);
    EXPECT_GT(value, std::min(entry.keyed[0], entry.keyed[1]));
    EXPECT_LT(value, std::max(entry.keyed[0], entry.keyed[1]));

    cFilterStack still(cWString(u"still"));
    nFilterStack::cFilter* plain = entry.make(&still);
    still.AddFilter(plain);
    entry.change(plain);
    entry.animated(plain)->SetValue(value);
    const std::unique_ptr<cRGBABlock> atBetween = RenderRoundTripStack(keyed, source, between);
    EXPECT_TRUE(nEngineTest::ImagesWithin(*atBetween, *RenderRoundTripStack(still, source, 0), 0));
    EXPECT_FALSE(nEngineTest::ImagesWithin(*atBetween, *RenderRoundTripStack(keyed, source, 0), 0));
    EXPECT_FALSE(nEngineTest::ImagesWithin(*atBetween, *RenderRoundTripStack(keyed, source, 10), 0));
}

// A disc with colour on a transparent ground, so that every filter has edges and colours to work on.
inline void PaintRoundTripSource(cRGBABlock& image) {
    nEngineTest::FillRandom(image, 21, true);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            if (std::hypot(x + 0.5 - image.Width() / 2.0, y + 0.5 - image.Height() / 2.0) > image.Height() / 3.0)
                image.At(x, y) = cRGBAPixel{0, 0, 0, 0};
}

// Both checks over a whole table, on the disc of PaintRoundTripSource.
template <size_t N> void ExpectStoredAndReadBack(const cRoundTripFilter (&filters)[N]) {
    RegisterBuiltinFilters();
    cRGBABlock source(30, 24);
    PaintRoundTripSource(source);
    for (const cRoundTripFilter& entry : filters)
        ExpectStoredAndReadBack(entry, source);
}

template <size_t N> void ExpectKeyedInBetween(const cRoundTripFilter (&filters)[N], int32_t between) {
    cRGBABlock source(30, 24);
    PaintRoundTripSource(source);
    for (const cRoundTripFilter& entry : filters)
        ExpectKeyedInBetween(entry, source, between);
}

} // namespace nRoundTripTest
