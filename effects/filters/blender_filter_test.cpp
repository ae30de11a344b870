// The Blender filter: registration, its seed, progressive and field renders against the engine run by hand, a keyed
// seed, and a stack that stores it and reads it back rendering the same frames.
#include "effects/filters/blender_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/engines/blender.h"
#include "effects/engines/engine.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/random.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFBlender;

// Fills the image with a repeatable pattern. The shift leaves 24 colour bits under an opaque
// alpha: index 0 with salt 0x1234567 gives 0xFF012345. It also drops the salt's low eight bits, so
// salts that differ just there paint the same picture.
void Paint(cRGBABlock& image, uint32_t salt) {
    for (int64_t i = 0; i < int64_t(image.Width()) * image.Height(); ++i)
        image.Pixels()[i] = ArgbPixel(0xFF000000u | (uint32_t(i) * 2654435761u ^ salt) >> 8);
}

std::vector<cRGBAPixel> PixelsOf(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

// What a progressive render must give: the source shuffled from the seed.
std::vector<cRGBAPixel> Shuffled(const cRGBABlock& source, int32_t seed) {
    // The engine shuffles in place, so it works on a copy and the caller's source stays usable for
    // later comparisons.
    cRGBABlock copy = cRGBABlock::CopyConstruct(source);
    RuntimeSrand(uint32_t(seed));
    nRender8::RenderBlender(&copy);
    return PixelsOf(copy);
}

// What a field render must give: each field rebuilt from the source on its own, shuffled from its seed, and only
// its rows kept; the first field is the field mode's.
std::vector<cRGBAPixel> ShuffledByFields(const cRGBABlock& source, int32_t fieldMode, int32_t firstSeed,
                                         int32_t secondSeed) {
    cRGBABlock result(source.Width(), source.Height());
    // Field mode 2 gives the order {2, 1}, mode 1 gives {1, 2}. The seeds below follow this order
    // in time, not the field numbers.
    const int32_t fields[2] = {fieldMode, fieldMode == 1 ? 2 : 1};
    const int32_t seeds[2] = {firstSeed, secondSeed};
    for (int i = 0; i < 2; ++i) {
        cRGBABlock work(source.Width(), source.Height());
        source.DeinterlaceTo(fields[i], &work, 0);
        RuntimeSrand(uint32_t(seeds[i]));
        nRender8::RenderBlender(&work);
        // Both fields are shuffled as full images, but just the rows of the field in hand are
        // taken over; the rest of the work image is dropped.
        for (int32_t y = 0; y < source.Height(); ++y)
            if (nRender8::RowInField(y, fields[i]))
                for (int32_t x = 0; x < source.Width(); ++x)
                    result.Pixels()[y * source.Width() + x] = work.Pixels()[y * source.Width() + x];
    }
    return PixelsOf(result);
}

// Keys of the seed at two frames.
void KeySeed(cFSFBlender& filter, double firstTime, int32_t first, double secondTime, int32_t second) {
    // A failed ASSERT leaves this helper alone, not the test that called it. The first key is
    // toggled on by hand; after that, setting a value at another time adds the second key by
    // itself, which the final count confirms. The filter is left standing at the second time.
    cKeyList* keys = filter.KeyList();
    ASSERT_NE(keys, nullptr);
    keys->SetTime(firstTime, false);
    filter.Seed()->SetValue(first);
    filter.Seed()->ToggleKey();
    keys->SetTime(secondTime, false);
    filter.Seed()->SetValue(second);
    ASSERT_EQ(filter.Seed()->KeyCount(), 2);
}

TEST(BlenderFilter, IsRegisteredUnderItsNameWithOneSeed) {
    // The stored stack test makes this call too, so it has to bear being run twice in one process.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFBlender::StaticClassAUID()), cWString(u"Blender"));
    EXPECT_EQ(cFSFBlender::StaticClassAUID().ToString(), cWString(u"328ed55c-bc40-11d7-9980-00105aafaaab"));
    EXPECT_EQ(cFSFBlender::StaticBinAUID().ToString(), cWString(u"32adec08-bc40-11d7-92fa-00105aafaaab"));
    EXPECT_NE(FindBin(cFSFBlender::StaticBinAUID()), nullptr);

    cFilterStack stack(cWString(u"stack"));
    // Declared after the stack it was given, so the filter is destroyed first and never holds a
    // pointer to a dead stack.
    std::unique_ptr<nFilterStack::cFilter> made(CreateFilter(cFSFBlender::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFBlender*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->IsInPlace());
    EXPECT_EQ(*filter->Name(), cWString(u"Blender"));
    ASSERT_EQ(filter->ParameterCount(), 1);
    EXPECT_EQ(filter->Parameter(0), filter->Seed());
    EXPECT_EQ(filter->Seed()->Value(), 1234);
    EXPECT_TRUE(filter->Seed()->IsAnimated());

    // A new instance has the default seed, not the one of the filter it came from; Reset brings the default back
    // and drops the keys.
    KeySeed(*filter, 0, 7, 10, 70);
    // The original now stands at frame 10 with seed 70, so a 1234 in the new instance can't have
    // been carried over from it.
    std::unique_ptr<nFilterStack::cFilter> fresh(filter->NewInstance());
    EXPECT_EQ(static_cast<cFSFBlender*>(fresh.get())->Seed()->Value(), 1234);
    filter->Reset();
    EXPECT_EQ(filter->Seed()->Value(), 1234);
    EXPECT_EQ(filter->Seed()->KeyCount(), 0);
}

// Runs the filter beside the engine driven by hand. The field cases have 17 rows, so the two
// fields are of unequal height, 9 and 8 rows.
TEST(BlenderFilter, RendersTheSourceShuffledFromItsSeed) {
    struct {
        const char* name;
        int32_t width, height, fieldMode, seed;
    } cases[] = {
        {"progressive, default seed", 33, 21, 0, 1234},
        {"progressive, another seed", 33, 21, 0, 99},
        {"progressive, wider than a buffer piece", 150, 70, 0, 5},
        {"odd rows first", 24, 17, 1, 1234},
        {"even rows first", 24, 17, 2, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFBlender filter(nullptr);
        filter.Seed()->SetValue(c.seed);
        cRGBABlock source(c.width, c.height);
        Paint(source, 0x1234567);
        const std::vector<cRGBAPixel> original = PixelsOf(source);
        cRGBABlock destination(c.width, c.height);
        // The destination starts with a different pattern, so a pixel the render failed to write
        // would show up in the comparison.
        Paint(destination, 0xBADBAD);
        cFilterRenderContext context(c.width, c.height, 25.0, 1.0, c.fieldMode, 0, 10, 3, 1.0, false);
        // The generator starts somewhere else: the filter seeds it itself.
        RuntimeSrand(4242);
        filter.SetTime(3);
        filter.Render(&source, &destination, context);
        // Without keys the seed is the same at both field times, hence the one seed passed twice.
        const std::vector<cRGBAPixel> expected =
            c.fieldMode == 0 ? Shuffled(source, c.seed) : ShuffledByFields(source, c.fieldMode, c.seed, c.seed);
        EXPECT_EQ(PixelsOf(destination), expected);
        // Guards against a render that merely copies; the next check makes sure the shuffle did
        // not reach back into the source.
        EXPECT_NE(PixelsOf(destination), original);
        EXPECT_EQ(PixelsOf(source), original);

        // Rendering the same frame again gives the same picture.
        Paint(destination, 0);
        // Other leftovers in the destination and another generator state, 1 instead of 4242, must
        // leave no trace in the result.
        RuntimeSrand(1);
        filter.SetTime(3);
        filter.Render(&source, &destination, context);
        EXPECT_EQ(PixelsOf(destination), expected);
    }
}

TEST(BlenderFilter, AKeyedSeedShufflesEachFrameAndFieldByItsValue) {
    cFSFBlender filter(nullptr);
    KeySeed(filter, 0, 100, 10, 30100);
    cRGBABlock source(40, 30);
    Paint(source, 0x55AA55);
    cRGBABlock destination(40, 30);
    std::vector<std::vector<cRGBAPixel>> frames;
    for (int32_t frame : {0, 4, 10}) {
        SCOPED_TRACE(frame);
        // The seeds between the keys are asked of the parameter, so the test does not depend on
        // how values are interpolated.
        const int32_t seed = filter.Seed()->ValueAt(frame);
        cFilterRenderContext context(40, 30, 25.0, 1.0, 0, 0, 10, frame, 1.0, false);
        filter.SetTime(frame);
        filter.Render(&source, &destination, context);
        EXPECT_EQ(PixelsOf(destination), Shuffled(source, seed));
        frames.push_back(PixelsOf(destination));
    }
    EXPECT_EQ(filter.Seed()->ValueAt(0), 100);
    EXPECT_EQ(filter.Seed()->ValueAt(10), 30100);
    // Different seeds must give different pictures; a seed stuck at one value would fail here.
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);

    // In field rendering the second field takes the seed half a frame later.
    const int32_t first = filter.Seed()->ValueAt(4);
    const int32_t second = filter.Seed()->ValueAt(4.5);
    // If both seeds were equal, the last comparison could not tell whether the second field had
    // taken its own.
    ASSERT_NE(first, second);
    // Field mode 2 at frame 4: field 2 comes first with the seed at 4, then field 1 with the seed
    // at 4.5.
    cFilterRenderContext context(40, 30, 25.0, 1.0, 2, 0, 10, 4, 1.0, false);
    filter.SetTime(4);
    filter.Render(&source, &destination, context);
    EXPECT_EQ(PixelsOf(destination), ShuffledByFields(source, 2, first, second));
}

TEST(BlenderFilter, AStoredStackRendersTheSameFramesWhenReadBack) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFBlender(&saved);
    saved.AddFilter(filter);
    KeySeed(*filter, 2, 9, 8, 9000);

    cRGBABlock source(50, 20);
    Paint(source, 0x3C3C3C);
    // No SetTime here: the frame number reaches the filter through the context given to the stack,
    // and the comparison with ValueAt below shows that it arrives.
    auto render = [&](cFilterStack& stack, int32_t frame) {
        cRGBABlock destination(50, 20);
        cFilterRenderContext context(50, 20, 25.0, 1.0, 0, 0, 10, frame, 1.0, false);
        EXPECT_EQ(stack.RenderImage(&source, &destination, context), 0);
        return PixelsOf(destination);
    };
    cConfigFile file;
    const cWString section(u"Stack");
    ASSERT_TRUE(saved.Save(file, section, cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, section, cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFBlender*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Seed()->KeyCount(), 2);
    // The keys sit at 2 and 8, so these frames cover a time before the first key, both keys, a
    // time between them and one after the last.
    for (int32_t frame : {0, 2, 5, 8, 10}) {
        SCOPED_TRACE(frame);
        const std::vector<cRGBAPixel> expected = render(saved, frame);
        // The saved stack is first checked against the engine run by hand, then the loaded one
        // against the saved one, so a failure tells a rendering error from a storage error.
        EXPECT_EQ(expected, Shuffled(source, filter->Seed()->ValueAt(frame)));
        EXPECT_EQ(render(loaded, frame), expected);
    }
}

} // namespace
