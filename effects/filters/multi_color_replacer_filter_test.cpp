// The Multi Color Replacer filter: exact straight colours replaced with the pixel's own alpha (against a reference
// written apart from the filter), its stored settings, Reset, and the learning of colour pairs from a before and an
// after image, through the collection and through the dialog the filter's button opens (clicked on the headless
// screen, and in a run that nobody watches, where the dialog takes its default answer).
#include "effects/filters/multi_color_replacer_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "formats/codecs/png_file.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/unattended_run.h"

namespace {

using nFilterStack::cColorReplacerValue;
using nFilterStack::cFSFMultiColorReplacer;
using nFilterStack::cMultiColorReplacerValue;

// ---- an independent reference ----

// The straight opaque colour of a stored pixel, and the stored pixel of a straight colour at an alpha, computed in
// floating point.
uint32_t McrRefStraight(cRGBAPixel p) {
    // Answered first because the conversion below divides by alpha.
    if (p.a == 0)
        return 0xFF000000u;
    if (p.a == 255)
        return 0xFF000000u | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    // Rounds down and stops at 255, as the filter's integer division does: 20 at alpha 128 is
    // 39.84 and becomes 39.
    auto straight = [&](uint8_t c) { return std::min<uint32_t>(255, uint32_t(std::floor(c * 255.0 / p.a))); };
    return 0xFF000000u | straight(p.r) << 16 | straight(p.g) << 8 | straight(p.b);
}

// Rounds to the nearest value while the function above rounds down, so a round trip can lose one:
// 180 at alpha 64 is stored as 45, which reads back as 179. The top byte of the colour is ignored.
cRGBAPixel McrRefStored(uint32_t colour, uint8_t a) {
    auto scale = [a](uint32_t c) { return uint8_t(std::lround(c * a / 255.0)); };
    return cRGBAPixel{scale(colour & 0xFF), scale(colour >> 8 & 0xFF), scale(colour >> 16 & 0xFF), a};
}

// The first replacer in order that is active, has one destination and the colour as its source.
void McrReference(const cRGBABlock& source, cRGBABlock& out, const std::vector<cColorReplacerValue>& replacers) {
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x) {
            const cRGBAPixel p = source.At(x, y);
            // The pixel passes through unchanged unless a replacer below claims it.
            out.At(x, y) = p;
            if (p.a == 0)
                continue;
            // A plain search in list order that stops at the first hit. The filter gets the same
            // precedence from a table, so the two would not share a mistake in it.
            for (const cColorReplacerValue& r : replacers)
                if (r.IsActive() && r.DestinationCount() == 1 && r.SourceColor() == McrRefStraight(p)) {
                    out.At(x, y) = McrRefStored(r.DestinationAt(0), p.a);
                    break;
                }
        }
}

// Colours go into the list as signed numbers with the same bits, so 0xFFFFFFFF is held as -1. With
// no destination or more than one, the result is a replacer that Render passes over.
cColorReplacerValue McrPair(uint32_t source, std::vector<uint32_t> destinations, bool active = true) {
    cColorReplacerValue replacer;
    replacer.SetSourceColor(source);
    cValueArray<int32_t> list(0);
    for (uint32_t d : destinations)
        list.Append(int32_t(d));
    replacer.SetDestinations(list);
    replacer.SetActive(active);
    return replacer;
}

// Adds the replacers in the order given, which is also their precedence in Render.
void McrSetList(cFSFMultiColorReplacer& filter, const std::vector<cColorReplacerValue>& replacers) {
    cMultiColorReplacerValue value;
    for (const cColorReplacerValue& r : replacers)
        value.AddColorReplacer(r, cWString());
    filter.Replacers()->SetValue(value);
}

// The output has the source's size, so the smaller size that Render works with is the whole
// picture. It is not filled beforehand: what the tests compare comes from Render.
std::unique_ptr<cRGBABlock> McrRender(cFSFMultiColorReplacer& filter, cRGBABlock& source, int32_t fieldMode = 0) {
    auto out = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, fieldMode, 0, 10, 0, 1.0, false);
    filter.Render(&source, out.get(), context);
    return out;
}

// Fills the image row by row. Surplus pixels in the list are dropped, and a list that is too short
// leaves the rest of the image as it was constructed.
std::unique_ptr<cRGBABlock> McrImage(int32_t width, int32_t height, const std::vector<cRGBAPixel>& pixels) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t i = 0; i < width * height && i < int32_t(pixels.size()); ++i)
        image->Pixels()[i] = pixels[size_t(i)];
    return image;
}

// A pixel lists blue, green, red, alpha, while the colour numbers below read alpha, red, green,
// blue from the top byte down. So 40, 40, 200, 255 here and 0xFFC82828 there are the same red.
constexpr cRGBAPixel kMcrRed = {40, 40, 200, 255};
constexpr cRGBAPixel kMcrBlue = {200, 30, 10, 255};
constexpr cRGBAPixel kMcrGreen = {20, 180, 30, 255};
constexpr cRGBAPixel kMcrNone = {0, 0, 0, 0};
constexpr uint32_t kMcrRedColour = 0xFFC82828u;
constexpr uint32_t kMcrBlueColour = 0xFF0A1EC8u;
constexpr uint32_t kMcrGreenColour = 0xFF1EB414u;

TEST(MultiColorReplacerFilter, IsRegisteredWithItsButtonAndItsListAndOfferedByTheCatalogue) {
    // The lookup by id below reads the registry, so the built-in filters have to be registered
    // first.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFMultiColorReplacer::StaticClassAUID()), cWString(u"MultiColorReplacer"));
    // Both ids are spelled out instead of being compared with the class's own, so a changed id in
    // the filter fails here.
    EXPECT_EQ(cFSFMultiColorReplacer::StaticClassAUID().ToString(), cWString(u"f047ac61-7f91-46fd-b778-ff56f08c5b47"));
    EXPECT_EQ(cFSFMultiColorReplacer::StaticBinAUID().ToString(), cWString(u"e1725cfc-c6ff-42a8-b97c-97d998abd35e"));
    cFilterStack stack(cWString(u"stack"));
    // The filter is created through its number in the catalogue, and the cast shows that this
    // number leads to the right class.
    auto* filter = dynamic_cast<cFSFMultiColorReplacer*>(nFilterStack::AddFilterById(stack, 12));
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->IsInPlace());
    ASSERT_EQ(filter->ParameterCount(), 2);
    EXPECT_EQ(filter->Parameter(0), static_cast<nFilterStack::cParameter*>(filter->LearnAction()));
    EXPECT_EQ(filter->LearnAction()->EditorStyle(), nFilterStack::kActionStyleButtons);
    EXPECT_TRUE(filter->LearnAction()->NotAnimated());
    ASSERT_EQ(filter->LearnAction()->EntryValues().Count(), 1);
    // The single entry is the value that a press of the button sets; the action itself rests at 0.
    EXPECT_EQ(filter->LearnAction()->EntryValues()[0], 1);
    EXPECT_EQ(filter->Replacers()->TypeCode(), nFilterStack::kParameterTypeMultiColorReplacer);
    EXPECT_TRUE(filter->Replacers()->Value() == cMultiColorReplacerValue());
}

TEST(MultiColorReplacerFilter, ReplacesExactStraightColoursAndKeepsEachPixelsAlpha) {
    struct cCase {
        const char* name;
        cRGBAPixel pixel;
        std::vector<cColorReplacerValue> replacers;
        cRGBAPixel expected;
    };
    // R 200, G 40, B 40 at alpha 128 is stored as 100, 20, 20, which reads back as 199, 39, 39.
    const cRGBAPixel halfRed = {20, 20, 100, 128};
    // The case at alpha 64 in numbers: a stored 10 gives 10 x 255 / 64 = 39, which is 0x27, so the
    // source colour matches; a destination byte of 255 is then stored as 64. A replacer with two
    // destinations neither applies nor blocks a later one with the same source.
    const cCase cases[] = {
        {"opaque match", kMcrRed, {McrPair(kMcrRedColour, {kMcrBlueColour})}, kMcrBlue},
        {"no match", kMcrGreen, {McrPair(kMcrRedColour, {kMcrBlueColour})}, kMcrGreen},
        {"half red is not 200, 40, 40", halfRed, {McrPair(kMcrRedColour, {0xFFFFFFFFu})}, halfRed},
        {"half red is 199, 39, 39", halfRed, {McrPair(0xFFC72727u, {0xFFFFFFFFu})}, cRGBAPixel{128, 128, 128, 128}},
        {"opaque destination at alpha 64",
         cRGBAPixel{10, 10, 10, 64},
         {McrPair(0xFF272727u, {0xFFFF00FFu})},
         cRGBAPixel{64, 0, 64, 64}},
        {"first of two with one source",
         kMcrRed,
         {McrPair(kMcrRedColour, {kMcrGreenColour}), McrPair(kMcrRedColour, {kMcrBlueColour})},
         kMcrGreen},
        {"two destinations skipped",
         kMcrRed,
         {McrPair(kMcrRedColour, {kMcrGreenColour, kMcrBlueColour}), McrPair(kMcrRedColour, {kMcrBlueColour})},
         kMcrBlue},
        {"only one with two destinations",
         kMcrRed,
         {McrPair(kMcrRedColour, {kMcrGreenColour, kMcrBlueColour})},
         kMcrRed},
        {"only an inactive one", kMcrRed, {McrPair(kMcrRedColour, {kMcrBlueColour}, false)}, kMcrRed},
        {"destination alpha unused", kMcrRed, {McrPair(kMcrRedColour, {0x000A1EC8u})}, kMcrBlue},
        {"transparent never changes",
         cRGBAPixel{0, 0, 0, 0},
         {McrPair(0xFF000000u, {0xFFFFFFFFu})},
         cRGBAPixel{0, 0, 0, 0}},
        {"opaque black",
         cRGBAPixel{0, 0, 0, 255},
         {McrPair(0xFF000000u, {0xFFFFFFFFu})},
         cRGBAPixel{255, 255, 255, 255}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFMultiColorReplacer filter(nullptr);
        McrSetList(filter, c.replacers);
        // The tested pixel stands on both sides of a green one. The second copy is looked up after
        // a different colour, which would expose a kept answer that was not renewed.
        auto source = McrImage(3, 1, {c.pixel, kMcrGreen, c.pixel});
        const auto out = McrRender(filter, *source);
        EXPECT_EQ(nEngineTest::Describe(out->At(0, 0)), nEngineTest::Describe(c.expected));
        EXPECT_EQ(nEngineTest::Describe(out->At(2, 0)), nEngineTest::Describe(c.expected));
        cRGBABlock reference(3, 1);
        // The reference is held to the same hand-written results here, which is what lets the next
        // test lean on it for a picture without written results.
        McrReference(*source, reference, c.replacers);
        EXPECT_TRUE(nEngineTest::ImagesWithin(*out, reference, 0));
    }
}

// A picture of a few colours at every kind of alpha, against a list that replaces most of them in every way.
TEST(MultiColorReplacerFilter, RendersAPictureAsTheReferenceInEveryFieldMode) {
    const uint32_t palette[] = {kMcrRedColour, kMcrBlueColour, kMcrGreenColour, 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u};
    // Opaque is listed three times to make it common. Alpha 1 is the extreme: a stored byte can
    // only be 0 or 1 there, so the straight colour has bytes of 0 or 255.
    const uint8_t alphas[] = {0, 255, 255, 255, 128, 64, 1, 200};
    cRGBABlock source(37, 23);
    // A fixed seed gives the same picture and list in each run.
    std::mt19937 random(5);
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x)
            source.At(x, y) = McrRefStored(palette[random() % 6], alphas[random() % 8]);
    std::vector<cColorReplacerValue> replacers;
    // Sampling each fifth column brings the same colours up many times, with different
    // destinations and about one in seven inactive. The first active entry for a colour has to
    // win.
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); x += 5)
            if (source.At(x, y).a != 0)
                replacers.push_back(
                    McrPair(McrRefStraight(source.At(x, y)), {uint32_t(0xFF000000u | random())}, random() % 7 != 0));
    cRGBABlock reference(source.Width(), source.Height());
    McrReference(source, reference, replacers);
    ASSERT_FALSE(nEngineTest::ImagesWithin(reference, source, 0)) << "the list changes the picture";
    // One reference serves the three modes because Render ignores the field mode and treats the
    // frame as a whole.
    for (int32_t fieldMode : {0, 1, 2}) {
        SCOPED_TRACE(fieldMode);
        cFSFMultiColorReplacer filter(nullptr);
        McrSetList(filter, replacers);
        EXPECT_TRUE(nEngineTest::ImagesWithin(*McrRender(filter, source, fieldMode), reference, 0));
    }
}

TEST(MultiColorReplacerFilter, AStoredStackReadsBackAndRendersTheSameAndResetEmptiesTheList) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    // Handed to the stack by AddFilter, which owns it from then on, so the test does not delete
    // it.
    auto* filter = new cFSFMultiColorReplacer(&saved);
    saved.AddFilter(filter);
    // One usable replacer, one with two destinations and one inactive: the last two change no
    // pixel, so only the comparison of the lists can show whether they were stored.
    McrSetList(*filter, {McrPair(kMcrRedColour, {kMcrBlueColour}), McrPair(kMcrGreenColour, {kMcrRedColour, 1u}),
                         McrPair(kMcrBlueColour, {kMcrGreenColour}, false)});
    auto source = McrImage(3, 2, {kMcrRed, kMcrGreen, kMcrBlue, kMcrNone, cRGBAPixel{20, 20, 100, 128}, kMcrRed});
    const auto rendered = McrRender(*filter, *source);

    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* back = dynamic_cast<cFSFMultiColorReplacer*>(loaded.FilterAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Replacers()->Value() == filter->Replacers()->Value());
    // The last id has to survive storing, because learned replacers take their ids after it.
    EXPECT_EQ(back->Replacers()->Value().LastId(), 3);
    EXPECT_TRUE(nEngineTest::ImagesWithin(*McrRender(*back, *source), *rendered, 0));
    // The action reads back at rest, so loading a stack does not count as a press of the button.
    EXPECT_EQ(back->LearnAction()->Value(), 0);

    // Gives Reset something to undo: an image and a path in one slot, and in the other an alpha
    // mode that differs from the starting value 1.
    back->SetSlotImage(cFSFMultiColorReplacer::kSlotBefore, source.get(), cFilePath(cWString(u"/tmp/a.png")));
    back->Slot(cFSFMultiColorReplacer::kSlotAfter).alphaLoadMode = 3;
    back->Reset();
    EXPECT_TRUE(back->Replacers()->Value() == cMultiColorReplacerValue());
    for (int32_t which : {cFSFMultiColorReplacer::kSlotBefore, cFSFMultiColorReplacer::kSlotAfter}) {
        EXPECT_EQ(back->Slot(which).image, nullptr);
        EXPECT_EQ(back->Slot(which).path.GetComponentCount(), 0);
        EXPECT_EQ(back->Slot(which).alphaLoadMode, 1);
    }
    // With an empty list the filter hands back a plain copy, which shows that Reset reached the
    // rendering too.
    EXPECT_TRUE(nEngineTest::ImagesWithin(*McrRender(*back, *source), *source, 0));
}

// ---- learning ----

struct cMcrLearnCase {
    const char* name;
    // Heights are not written down: they follow from the number of pixels divided by the width.
    int32_t beforeWidth;
    std::vector<cRGBAPixel> before;
    // Zero stands for a case without an after image.
    int32_t afterWidth;
    std::vector<cRGBAPixel> after;
    int32_t result;
    std::vector<uint32_t> sources;
    std::vector<std::vector<uint32_t>> destinations;
    // Counts destinations beyond the first of each source. Red painted blue, green and blue again
    // gives 1, since the repeated blue is already in its list.
    int32_t extra;
};

// The dialog tests below pick cases from this table by position (0, 1, 5 and 6), so a new case
// belongs at the end; inserting one earlier would give those tests other images.
const cMcrLearnCase kMcrLearnCases[] = {
    {"repainted colours",
     3,
     {kMcrRed, kMcrGreen, kMcrRed, kMcrBlue, kMcrBlue, kMcrGreen},
     3,
     {kMcrBlue, kMcrGreen, kMcrBlue, kMcrRed, kMcrRed, kMcrGreen},
     nFilterStack::kColorPairsCollected,
     {kMcrRedColour, kMcrGreenColour, kMcrBlueColour},
     {{kMcrBlueColour}, {kMcrGreenColour}, {kMcrRedColour}},
     0},
    {"one colour painted in two",
     2,
     {kMcrRed, kMcrRed, kMcrRed, kMcrGreen},
     2,
     {kMcrBlue, kMcrGreen, kMcrBlue, kMcrRed},
     nFilterStack::kColorPairsAmbiguous,
     {kMcrRedColour, kMcrGreenColour},
     {{kMcrBlueColour, kMcrGreenColour}, {kMcrRedColour}},
     1},
    {"all pixels zero", 2, {kMcrNone, kMcrNone}, 2, {kMcrRed, kMcrRed}, nFilterStack::kColorPairsCollected, {}, {}, 0},
    {"half and opaque red are one colour",
     2,
     {cRGBAPixel{20, 20, 100, 128}, cRGBAPixel{39, 39, 199, 255}},
     2,
     {kMcrBlue, kMcrBlue},
     nFilterStack::kColorPairsCollected,
     {0xFFC72727u},
     {{kMcrBlueColour}},
     0},
    {"transparent after gives opaque black",
     1,
     {kMcrRed},
     1,
     {kMcrNone},
     nFilterStack::kColorPairsCollected,
     {kMcrRedColour},
     {{0xFF000000u}},
     0},
    {"sizes differ", 2, {kMcrRed, kMcrRed}, 1, {kMcrRed, kMcrRed}, nFilterStack::kColorPairsSizesDiffer, {}, {}, 0},
    {"no after image", 2, {kMcrRed, kMcrRed}, 0, {}, nFilterStack::kColorPairsImageMissing, {}, {}, 0},
};

// For the case with differing sizes this makes 2 x 1 and 1 x 2: the same number of pixels in
// another shape, so comparing pixel counts alone would not notice it.
void McrLoadSlots(cFSFMultiColorReplacer& filter, const cMcrLearnCase& c) {
    auto before = McrImage(c.beforeWidth, int32_t(c.before.size()) / c.beforeWidth, c.before);
    filter.SetSlotImage(cFSFMultiColorReplacer::kSlotBefore, before.get(), cFilePath());
    // Skipping a width of 0 avoids a division by zero. It also leaves the after slot as it was, so
    // a test that uses one filter for several cases must empty that slot first.
    if (c.afterWidth > 0) {
        auto after = McrImage(c.afterWidth, int32_t(c.after.size()) / c.afterWidth, c.after);
        filter.SetSlotImage(cFSFMultiColorReplacer::kSlotAfter, after.get(), cFilePath());
    }
}

TEST(MultiColorReplacerLearning, CollectsEachSourceColourWithTheColoursPaintedOverIt) {
    for (const cMcrLearnCase& c : kMcrLearnCases) {
        SCOPED_TRACE(c.name);
        cFSFMultiColorReplacer filter(nullptr);
        McrLoadSlots(filter, c);
        cValueArray<int32_t> sources;
        cValueArray<cValueArray<int32_t>> destinations;
        // Starts at a value no count can have, so a collection that fails to set it is noticed.
        int32_t extra = -1;
        EXPECT_EQ(filter.CollectColorPairs(sources, destinations, extra), c.result);
        // For the other results the contents of the lists are not tested, only the result itself.
        if (c.result != nFilterStack::kColorPairsCollected && c.result != nFilterStack::kColorPairsAmbiguous)
            continue;
        EXPECT_EQ(extra, c.extra);
        ASSERT_EQ(sources.Count(), int32_t(c.sources.size()));
        ASSERT_EQ(destinations.Count(), int32_t(c.destinations.size()));
        for (int32_t k = 0; k < sources.Count(); ++k) {
            // The lists hold signed numbers; the cast brings back the colour with its top byte
            // 0xFF.
            EXPECT_EQ(uint32_t(sources[k]), c.sources[size_t(k)]) << k;
            std::vector<uint32_t> list;
            for (int32_t i = 0; i < destinations[k].Count(); ++i)
                list.push_back(uint32_t(destinations[k][i]));
            EXPECT_EQ(list, c.destinations[size_t(k)]) << k;
        }
    }
}

TEST(MultiColorReplacerLearning, StopsAtTheThousandAndFirstColourAndRefusesNoEmptySlot) {
    cFSFMultiColorReplacer filter(nullptr);
    cValueArray<int32_t> sources;
    cValueArray<cValueArray<int32_t>> destinations;
    int32_t extra = 0;
    // Two slots that were never filled report a missing image.
    EXPECT_EQ(filter.CollectColorPairs(sources, destinations, extra), nFilterStack::kColorPairsImageMissing);
    for (int32_t count : {1000, 1001}) {
        SCOPED_TRACE(count);
        cRGBABlock before(count, 2);
        for (int32_t x = 0; x < count; ++x) {
            // Blue takes the low byte of the column and green the high one, so the colours stay
            // distinct past 256: column 999 is blue 231, green 3.
            before.At(x, 0) = cRGBAPixel{uint8_t(x), uint8_t(x >> 8), 7, 255};
            // The second row repeats the first. Counting pixels instead of distinct colours would
            // already go over the limit with 1000 columns.
            before.At(x, 1) = before.At(x, 0);
        }
        filter.SetSlotImage(cFSFMultiColorReplacer::kSlotBefore, &before, cFilePath());
        filter.SetSlotImage(cFSFMultiColorReplacer::kSlotAfter, &before, cFilePath());
        // The same lists are passed in again for the second size. Entries left over from the first
        // would push the count past the expected one.
        const int32_t result = filter.CollectColorPairs(sources, destinations, extra);
        EXPECT_EQ(result, count == 1000 ? nFilterStack::kColorPairsCollected : nFilterStack::kColorPairsTooManyColors);
        // The colour that breaks the limit is already in the list when the collection stops, hence
        // 1001 and not 1000.
        EXPECT_EQ(sources.Count(), count == 1000 ? 1000 : 1001);
    }
}

// Sets the texts that learning formats, placeholders included, so the expected names and messages
// do not depend on a language file.
class MultiColorReplacerLearnText : public ::testing::Test {
protected:
    void SetUp() override {
        SetLocalizedText(nullptr, 11063102, "Replacer %d", 0, cWString(u"Replacer %d"));
        SetLocalizedText(nullptr, 11063125, "%d more", 0, cWString(u"%d more"));
        SetLocalizedText(nullptr, 11063126, "Too many colours", 0, cWString(u"Too many colours"));
        SetLocalizedText(nullptr, 11063127, "%d x %d and %d x %d", 0, cWString(u"%d x %d and %d x %d"));
    }
};

TEST_F(MultiColorReplacerLearnText, AppliedPairsReplaceExactlyThoseColoursAndContinueTheIds) {
    for (const cMcrLearnCase& c : kMcrLearnCases) {
        SCOPED_TRACE(c.name);
        cFSFMultiColorReplacer filter(nullptr);
        // A list whose last id is 5.
        cMultiColorReplacerValue old;
        old.AddColorReplacer(McrPair(0xFF123456u, {0xFF654321u}), cWString());
        // Raises the last id well above what a single replacer would give, so numbering that
        // restarts, or goes by the number of entries, fails.
        old.SetLastId(5);
        filter.Replacers()->SetValue(old);
        McrLoadSlots(filter, c);
        filter.ApplyLearnedPairs();
        const cMultiColorReplacerValue learned = filter.Replacers()->Value();
        if (c.result != nFilterStack::kColorPairsCollected && c.result != nFilterStack::kColorPairsAmbiguous) {
            EXPECT_TRUE(learned == old) << "nothing learned, nothing changed";
            continue;
        }
        ASSERT_EQ(learned.Count(), int32_t(c.sources.size()));
        for (int32_t k = 0; k < learned.Count(); ++k) {
            // The replaced list held ids up to 5, so the first learned replacer is 6, and its name
            // carries the same number.
            EXPECT_EQ(learned.At(k)->Id(), 6 + k);
            EXPECT_EQ(Narrow(learned.At(k)->Name()), "Replacer " + std::to_string(6 + k));
            EXPECT_TRUE(learned.At(k)->IsActive());
            EXPECT_EQ(learned.At(k)->SourceColor(), c.sources[size_t(k)]);
            // A source with several destinations is learned with its whole list. It is active too,
            // yet Render passes over it while it has more than one.
            EXPECT_EQ(learned.At(k)->DestinationCount(), int32_t(c.destinations[size_t(k)].size()));
        }
        // Where every colour has one destination, the filter turns the before image into the after image (and
        // leaves what was transparent before as it was).
        if (c.result == nFilterStack::kColorPairsCollected) {
            auto out = McrRender(filter, *filter.Slot(cFSFMultiColorReplacer::kSlotBefore).image);
            for (size_t i = 0; i < c.before.size(); ++i) {
                // The after image gives the colour and the before image the alpha. The half red
                // pixel painted blue (10, 30, 200) becomes red 5, green 15, blue 100 at alpha 128.
                const cRGBAPixel expected =
                    c.before[i].a == 0 ? c.before[i] : McrRefStored(McrRefStraight(c.after[i]), c.before[i].a);
                EXPECT_EQ(nEngineTest::Describe(out->Pixels()[i]), nEngineTest::Describe(expected)) << i;
            }
        }
    }
}

// ---- the dialog ----

std::vector<std::string> gMcrWarnings;
// The script and the display are globals because the idle callback and the warning hook are plain
// functions that cannot capture the fixture.
cRequesterScript gMcrScript;
nPlatform::cHeadlessDisplay* gMcrDisplay = nullptr;

// Hands the script whichever window is in front at that moment, so a step can act in the file
// chooser while it is open and the next one in the dialog again.
void RunMcrSteps(void*) {
    gMcrScript.Run(GetFrontRequester());
}

class MultiColorReplacerDialog : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetLocalizedText(nullptr, 11063102, "Replacer %d", 0, cWString(u"Replacer %d"));
        SetLocalizedText(nullptr, 11063111, "Learn", 0, cWString(u"Learn"));
        SetLocalizedText(nullptr, 11063120, "Image size:", 0, cWString(u"Image size:"));
        SetLocalizedText(nullptr, 11063125, "%d more", 0, cWString(u"%d more"));
        SetLocalizedText(nullptr, 11063127, "%d x %d and %d x %d", 0, cWString(u"%d x %d and %d x %d"));
        gMcrDisplay = mDisplay;
        BeginScriptedRun(gMcrScript, mDisplay);
        // The dialog runs modally inside the call that opens it, so the test cannot act on it
        // directly; the steps have to come from this callback while the loop idles.
        AddIdleCallback(cCallbackFunctor{RunMcrSteps, nullptr, nullptr}, true);
        gMcrWarnings.clear();
        // Collects warnings as text for the tests to compare, so none has to be answered on the
        // screen.
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gMcrWarnings.push_back(Narrow(message)); });
        mFilter = new cFSFMultiColorReplacer(&mStack);
        mStack.AddFilter(mFilter);
        cMultiColorReplacerValue old;
        old.AddColorReplacer(McrPair(0xFF123456u, {0xFF654321u}), cWString());
        old.SetLastId(5);
        // With the last id at 5, an applied learning shows in the ids and not just in the colours.
        mFilter->Replacers()->SetValue(old);
        mOld = old;
    }
    void TearDown() override {
        // Switched off here and not at the end of the one test that switches it on, so a test that
        // stops early cannot pass the mode on to the next.
        SetUnattendedRun(false);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        // Has to name the same function and data as the one added in SetUp, as that is what
        // identifies the callback.
        RemoveIdleCallback(cCallbackFunctor{RunMcrSteps, nullptr, nullptr});
        // Drops input that a test queued and did not use up, so it cannot reach the next test's
        // window.
        ResetInputQueue();
        gMcrDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // The learn button as its editor presses it; the steps act in the dialog it opens.
    void PressLearnWith(std::vector<tRequesterStep> steps) {
        gMcrScript.Start(std::move(steps));
        // Returns only after the dialog has closed, so the checks below see the final state.
        mFilter->LearnAction()->SetValueNoKey(1);
        ExpectScriptedRunFinished(gMcrScript);
        // Back at 0, the action can be set to 1 again, which lets one test press the button
        // several times.
        EXPECT_EQ(mFilter->LearnAction()->Value(), 0);
        EXPECT_EQ(mFilter->LearnDialog(), nullptr);
    }

    cFilterStack mStack{cWString(u"stack")};
    cFSFMultiColorReplacer* mFilter = nullptr; // owned by the stack
    cMultiColorReplacerValue mOld;
};

// Takes the gadget's number by value, since the step runs later, when the dialog is open and this
// call is long over.
tRequesterStep McrClick(int32_t gadget) {
    return [gadget](cAIRequester* window) { QueueGadgetClick(*gMcrDisplay, window, gadget); };
}
// Keeps only the pointer to the text, so pass a string literal or something else that lives until
// the step has run.
tRequesterStep McrKey(uint32_t keySym, const char* text) {
    return [keySym, text](cAIRequester*) { QueueKey(*gMcrDisplay, keySym, text); };
}

TEST_F(MultiColorReplacerDialog, OkAppliesThePairsAndItsHeightAndMessageFollowTheResult) {
    struct cCase {
        const char* name;
        size_t learnCase;
        tRequesterStep close;
        int32_t height;
        bool okEnabled;
        bool applied;
        const char* message;
    };
    // The heights build on 433, that of a dialog without a second image. A pair that gives
    // replacers adds 42, and a message line adds 19 in either state: 433 + 19 = 452 and 475 + 19 =
    // 494. Enter closes the dialog even with OK disabled, but applies nothing.
    const cCase cases[] = {
        {"pairs, OK", 0, McrClick(nFilterStack::kLearnOkButton), 475, true, true, nullptr},
        {"pairs, Cancel", 0, McrClick(nFilterStack::kLearnCancelButton), 475, true, false, nullptr},
        {"pairs, Enter", 0, McrKey(nPlatform::kKeyReturn, "\r"), 475, true, true, nullptr},
        {"pairs, Escape", 0, McrKey(nPlatform::kKeyEscape, "\x1b"), 475, true, false, nullptr},
        {"several destinations, OK", 1, McrClick(nFilterStack::kLearnOkButton), 494, true, true, "1 more"},
        {"sizes differ, Enter", 5, McrKey(nPlatform::kKeyReturn, "\r"), 452, false, false, "2 x 1 and 1 x 2"},
        {"no after image, Escape", 6, McrKey(nPlatform::kKeyEscape, "\x1b"), 433, false, false, nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mFilter->Replacers()->SetValue(mOld);
        // The case without an after image does not touch this slot, which would otherwise still
        // hold the image of the case before.
        mFilter->Slot(cFSFMultiColorReplacer::kSlotAfter).Empty();
        McrLoadSlots(*mFilter, kMcrLearnCases[c.learnCase]);
        // Starts as the opposite of the expected value, so the check fails if the look step never
        // ran.
        bool okEnabled = !c.okEnabled;
        std::string message;
        int32_t height = 0;
        // Reads the gadgets while the dialog is open, as the window is gone by the time the press
        // returns.
        auto look = [&](cAIRequester* window) {
            okEnabled = window->IsGadgetEnabled(nFilterStack::kLearnOkButton);
            const cAIButton* line = cAIRequester::FindGadget(window, nFilterStack::kLearnMessage);
            // A dialog without a message line counts as an empty message, which is how the cases
            // with a null message are compared.
            message = line != nullptr ? Narrow(line->mLabel) : std::string();
            height = mFilter->LearnDialogHeight();
        };
        std::vector<tRequesterStep> steps = {look};
        // A click on the disabled OK button does nothing: the dialog stays for the closing step.
        if (!c.okEnabled)
            steps.push_back(McrClick(nFilterStack::kLearnOkButton));
        steps.push_back(c.close);
        PressLearnWith(steps);
        EXPECT_EQ(okEnabled, c.okEnabled);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(message, c.message != nullptr ? c.message : "");
        const cMultiColorReplacerValue now = mFilter->Replacers()->Value();
        if (c.applied) {
            EXPECT_EQ(now.Count(), int32_t(kMcrLearnCases[c.learnCase].sources.size()));
            // For the first case three colours are learned, so the last id goes from 5 to 8.
            EXPECT_EQ(now.LastId(), 5 + now.Count());
        } else {
            // Covers the cancelled pairs as well as the images that gave none: the list keeps its
            // entry and its last id.
            EXPECT_TRUE(now == mOld);
        }
    }
}

// Nobody watches: the dialog's texts go to standard error and it takes its default answer, Escape, at once.
TEST_F(MultiColorReplacerDialog, AnUnattendedRunShowsWhatTheImagesGiveAndChangesNothing) {
    McrLoadSlots(*mFilter, kMcrLearnCases[5]);
    // No steps are queued here: the dialog has to close by itself, or the press below would not
    // return.
    SetUnattendedRun(true);
    testing::internal::CaptureStderr();
    mFilter->LearnAction()->SetValueNoKey(1);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Learn\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("2 x 1 and 1 x 2\n"), std::string::npos) << printed;
    // The result of the last build stays readable after the dialog has closed.
    EXPECT_EQ(mFilter->LearnResult(), nFilterStack::kColorPairsSizesDiffer);
    EXPECT_TRUE(mFilter->Replacers()->Value() == mOld);
    EXPECT_EQ(mFilter->LearnAction()->Value(), 0);
    EXPECT_EQ(mFilter->LearnDialog(), nullptr);
    EXPECT_EQ(GetFrontRequester(), nullptr);

    // The before image's size and the number of colours show with a pair that gives replacers.
    mFilter->Slot(cFSFMultiColorReplacer::kSlotAfter).Empty();
    // Six pixels at a width of 3 make the 3 x 2 looked for below.
    McrLoadSlots(*mFilter, kMcrLearnCases[0]);
    testing::internal::CaptureStderr();
    mFilter->LearnAction()->SetValueNoKey(1);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Image size:\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("3 x 2\n"), std::string::npos) << shown;
    // This pair does give replacers, yet the default answer is Escape, so they are dropped.
    EXPECT_TRUE(mFilter->Replacers()->Value() == mOld);
}

// The slot's button opens the file chooser: a picture typed there fills the slot (and its preview), a file that is no
// picture is named in a warning and leaves the slot as it was, and a cancelled chooser changes nothing.
TEST_F(MultiColorReplacerDialog, AChosenPictureFillsItsSlotAndAFileThatIsNoPictureIsNamed) {
    SetLocalizedText(nullptr, 11063101, "Not loaded", 0, cWString(u"Not loaded"));
    cTempFolder folder;
    const std::string picture = folder.Path() + "/after.png";
    const std::string text = folder.Path() + "/notes.txt";
    // The size and the two colours differ from what the other tests load, and the rows differ from
    // each other, so a picture loaded upside down would be noticed.
    cRGBABlock after(4, 2);
    for (int32_t i = 0; i < 8; ++i)
        after.Pixels()[i] = i < 4 ? kMcrBlue : kMcrGreen;
    // The pixels are opaque, so a picture file that keeps no alpha can still give them back
    // exactly.
    ASSERT_EQ(SavePng24(cFilePath(Wide(picture)), &after, -1), 1);
    ASSERT_TRUE(WriteTestFile(text, "no picture here\n"));
    // Builds a step that types the path into the window in front and confirms it with Enter. The
    // path is copied into the step because it is used only once the chooser is open.
    auto typePath = [](const std::string& path) {
        return [path](cAIRequester*) {
            QueueFieldText(*gMcrDisplay, path);
            QueueKey(*gMcrDisplay, nPlatform::kKeyReturn, "\r");
        };
    };
    struct cCase {
        const char* name;
        tRequesterStep inChooser;
        bool loaded;
        std::vector<std::string> warnings;
    };
    const cCase cases[] = {
        {"a picture", typePath(picture), true, {}},
        {"no picture", typePath(text), false, {"Not loaded"}},
        {"cancelled", McrKey(nPlatform::kKeyEscape, "\x1b"), false, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gMcrWarnings.clear();
        // Each case starts from an empty slot, so the picture loaded in the first one cannot pass
        // for a result of the later ones.
        mFilter->Slot(cFSFMultiColorReplacer::kSlotAfter).Empty();
        bool previewed = false;
        // Runs after the chooser has closed, in the rebuilt dialog, and so shows whether the new
        // image reached the preview gadget as well as the slot.
        auto look = [&](cAIRequester* window) {
            previewed = cAIRequester::GetGadgetImage(window, nFilterStack::kLearnAfterPreview, false) != nullptr;
        };
        // The order matters: the click opens the chooser, the second step answers it, the look
        // needs the dialog in front again, and Escape then closes it without learning.
        PressLearnWith(
            {McrClick(nFilterStack::kLearnAfterButton), c.inChooser, look, McrKey(nPlatform::kKeyEscape, "\x1b")});
        const cFSFMultiColorReplacer::cLearnSlot& slot = mFilter->Slot(cFSFMultiColorReplacer::kSlotAfter);
        EXPECT_EQ(gMcrWarnings, c.warnings);
        EXPECT_EQ(previewed, c.loaded);
        ASSERT_EQ(slot.image != nullptr, c.loaded);
        if (c.loaded) {
            EXPECT_EQ(Narrow(slot.path.GetText()), picture);
            EXPECT_TRUE(nEngineTest::ImagesWithin(*slot.image, after, 0));
        } else {
            // Neither a failed nor a cancelled choice may leave a path behind in a slot that has
            // no image.
            EXPECT_EQ(slot.path.GetComponentCount(), 0);
        }
        // The slots outlive the dialog; nothing was learned.
        EXPECT_TRUE(mFilter->Replacers()->Value() == mOld);
    }
}

} // namespace
