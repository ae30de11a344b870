// The transition wipes: their names, identifiers and direction entries; each at 0 %, 50 % and 100 %; the cases of
// the block, slide and classic wipes that fix where the edge lies; the rotary wipe's fields at their own times; the
// page turn's back; and a stack that stores each wipe and renders the same after reading it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/wipe_block.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/wipe_filters.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;
using nEngineTest::ImagesWithin;

// Calls the filter directly, not through a stack's RenderImage, and draws into a fresh block of
// the source's size. The filter gets a copy of the source that is compared with the original
// afterwards, so each render through here also checks that the input is not written to. A
// difference is reported without ending the test.
std::unique_ptr<cRGBABlock> WpRender(cFilter& filter, const cRGBABlock& source, int32_t frame = 0,
                                     int32_t fieldMode = 0) {
    auto out = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, fieldMode, 0, 10, frame, 1.0, false);
    filter.SetTime(frame);
    filter.Render(&input, out.get(), context);
    EXPECT_TRUE(ImagesWithin(input, source, 0)) << "the source is left alone";
    return out;
}

// Counts pixels whose four channels are all zero. A pixel with alpha 0 but colour left in it does
// not count, so the tests demand that a wiped area be emptied completely and not merely made
// invisible.
int32_t WpTransparent(const cRGBABlock& image) {
    int32_t count = 0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const cRGBAPixel p = image.At(x, y);
            count += (p.a | p.r | p.g | p.b) == 0 ? 1 : 0;
        }
    return count;
}

// The picture must hold no fully zero pixel of its own, since WpTransparent would count it as
// wiped.
std::unique_ptr<cRGBABlock> WpOpaque(int32_t width, int32_t height) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    nEngineTest::FillRandom(*image, 5, true);
    return image;
}

struct cWpWipe {
    const char16_t* name;
    const char* classId;
    const char* binId;
    int32_t parameters;
    int32_t defaultDirection;
    // In the order the panel lists them, which is not always ascending. The tests use entries 1
    // and 2 as settings that differ from the default, so a row needs at least three entries and a
    // default that is neither of those two.
    std::vector<int32_t> entries;
    std::function<cWipeFilter*(cFilterStack*)> make;
};

const std::vector<cWpWipe>& WpWipes() {
    static const std::vector<cWpWipe> wipes = {
        {u"WipeBlind", "6744ecf6-c806-11d7-88ce-00105aafaaab", "6745c28e-c806-11d7-887e-00105aafaaab", 4, 8,
         {0, 1, 2, 3, 4, 5, 6, 7, 8}, [](cFilterStack* s) { return new cFSFWipeBlind(s); }},
        {u"WipeBlock", "7050067c-2355-4eb1-96ff-6ebaea6cd94c", "b3f66ade-efbf-4144-9c66-fc3ef3f3f3c6", 4, 8,
         {0, 1, 2, 3, 4, 5, 6, 7, 8}, [](cFilterStack* s) { return new cFSFWipeBlock(s); }},
        {u"WipeClassic", "674696c8-c806-11d7-9e3c-00105aafaaab", "6747685a-c806-11d7-9d18-00105aafaaab", 6, 0,
         {0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15, 4, 5, 10, 11}, [](cFilterStack* s) { return new cFSFWipeClassic(s); }},
        {u"WipePageTurn", "674d8000-c806-11d7-9507-00105aafaaab", "674e53a4-c806-11d7-83b8-00105aafaaab", 3, 0,
         {0, 1, 3, 2}, [](cFilterStack* s) { return new cFSFWipePageTurn(s); }},
        {u"WipeRotary", "674a22a2-c806-11d7-80d2-00105aafaaab", "674af592-c806-11d7-85a6-00105aafaaab", 3, 8,
         {0, 1, 2, 3, 4, 5, 6, 7, 8}, [](cFilterStack* s) { return new cFSFWipeRotary(s); }},
        {u"WipeSlide", "674bd444-c806-11d7-98b3-00105aafaaab", "674caa40-c806-11d7-8c72-00105aafaaab", 2, 8,
         {0, 1, 2, 3, 4, 5, 6, 7, 8}, [](cFilterStack* s) { return new cFSFWipeSlide(s); }},
    };
    return wipes;
}

TEST(WipeFilters, AreRegisteredWithTheirDirectionsAndDefaults) {
    RegisterBuiltinFilters();
    for (const cWpWipe& c : WpWipes()) {
        SCOPED_TRACE(c.classId);
        // Declared before the filter made for it, so that the filter, which is not added to the
        // stack but owned by the unique_ptr, is destroyed first.
        cFilterStack stack(cWString(u"stack"));
        const cGUID classId = cGUID::Parse(c.classId);
        EXPECT_EQ(RegisteredFilterName(classId), cWString(c.name));
        std::unique_ptr<cFilter> made(CreateFilter(classId, cGUID(), &stack, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->BinAUID(), cGUID::Parse(c.binId));
        EXPECT_EQ(*made->Name(), cWString(c.name));
        EXPECT_FALSE(made->IsInPlace());
        EXPECT_EQ(made->ParameterCount(), c.parameters);
        auto* wipe = dynamic_cast<cWipeFilter*>(made.get());
        ASSERT_NE(wipe, nullptr);
        EXPECT_EQ(wipe->Direction()->Value(), c.defaultDirection);
        EXPECT_FALSE(wipe->Direction()->IsAnimated());
        std::vector<int32_t> entries;
        for (int32_t i = 0; i < wipe->Direction()->EntryValues().Count(); ++i)
            entries.push_back(wipe->Direction()->EntryValues()[i]);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(wipe->Progress()->Value(), 0.0);
        // Both settings are moved off their defaults first; otherwise a Reset that did nothing
        // would pass.
        wipe->Direction()->SetValue(c.entries[1]);
        wipe->Progress()->SetValue(40.0);
        wipe->Reset();
        EXPECT_EQ(wipe->Direction()->Value(), c.defaultDirection);
        EXPECT_EQ(wipe->Progress()->Value(), 0.0);
    }
}

TEST(WipeFilters, EachWipeGoesFromThePictureToNothing) {
    const std::unique_ptr<cRGBABlock> source = WpOpaque(64, 48);
    const int32_t all = 64 * 48;
    for (const cWpWipe& c : WpWipes()) {
        for (const int32_t direction : c.entries) {
            SCOPED_TRACE(::testing::Message() << c.classId << " direction " << direction);
            std::unique_ptr<cWipeFilter> wipe(c.make(nullptr));
            wipe->Direction()->SetValue(direction);
            wipe->Progress()->SetValue(0.0);
            EXPECT_TRUE(ImagesWithin(*WpRender(*wipe, *source), *source, 0)) << "0 % leaves the picture";
            wipe->Progress()->SetValue(50.0);
            const int32_t half = WpTransparent(*WpRender(*wipe, *source));
            // The bounds are loose because the wipes cover different areas half way: of 3072
            // pixels, more than 307 must be gone.
            EXPECT_GT(half, all / 10) << "50 % takes a part away";
            EXPECT_LT(half, all) << "and leaves a part";
            wipe->Progress()->SetValue(100.0);
            EXPECT_EQ(WpTransparent(*WpRender(*wipe, *source)), all) << "100 % leaves nothing";
        }
    }
}

TEST(WipeFilters, BlindsGoEachAlikeInEveryTypeAndDirection) {
    const std::unique_ptr<cRGBABlock> source = WpOpaque(100, 50);
    for (int32_t type = 0; type <= 2; ++type)
        for (int32_t direction = 0; direction <= 8; ++direction) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " direction " << direction);
            cFSFWipeBlind wipe(nullptr);
            wipe.Type()->SetValue(type);
            wipe.Direction()->SetValue(direction);
            // With the default of five blinds a vertical blind is 20 columns wide and a horizontal
            // one 10 rows high. At 99.9 % their shares are 19.98 and 9.99, and the rest of less
            // than a pixel must not stay as a thin line.
            wipe.Progress()->SetValue(99.9);
            EXPECT_EQ(WpTransparent(*WpRender(wipe, *source)), 100 * 50);
            wipe.Progress()->SetValue(0.0);
            // The exact comparison at 0 % covers types 0 and 1 in directions 0 to 7: the condition
            // leaves out the whole of type 2 and the whole of direction 8, not just the case where
            // both meet.
            if (type != 2 && direction != 8) {
                EXPECT_TRUE(ImagesWithin(*WpRender(wipe, *source), *source, 0));
            }
            wipe.Progress()->SetValue(50.0);
            const int32_t half = WpTransparent(*WpRender(wipe, *source));
            EXPECT_GT(half, 100 * 50 / 10);
            EXPECT_LT(half, 100 * 50);
            // More blinds than columns: the empty blinds read and write nothing outside the pictures.
            wipe.Blinds()->SetValue(100);
            const std::unique_ptr<cRGBABlock> narrow = WpOpaque(60, 40);
            WpRender(wipe, *narrow);
        }

    // Cut from the left, five blinds half way: the left half of every blind is gone.
    cFSFWipeBlind cut(nullptr);
    cut.Direction()->SetValue(0);
    cut.Progress()->SetValue(50.0);
    std::unique_ptr<cRGBABlock> out = WpRender(cut, *source);
    for (int32_t x = 0; x < 100; ++x)
        ASSERT_EQ(out->At(x, 25).a == 0, x % 20 < 10) << x;
    // Both ways half way: a quarter of each blind's width on either side (5 of 20 columns) and a quarter of its
    // height, truncated (2 of 10 rows), at the top and at the bottom.
    cut.Direction()->SetValue(8);
    out = WpRender(cut, *source);
    // Row 25 is row 5 of its blind and column 10 is in the middle of its own, so each of these
    // points is reached by one of the two directions only: columns 4 and 15 by the strips 0 to 4
    // and 15 to 19, rows 1 and 8 by the strips 0 to 1 and 8 to 9.
    EXPECT_EQ(out->At(4, 25).a, 0);
    EXPECT_EQ(out->At(15, 25).a, 0);
    EXPECT_EQ(out->At(10, 1).a, 0) << "two of every ten rows at the top";
    EXPECT_EQ(out->At(10, 8).a, 0) << "and two at the bottom";
    EXPECT_EQ(out->At(10, 2), source->At(10, 2));
    EXPECT_EQ(out->At(10, 5), source->At(10, 5));
    EXPECT_EQ(out->At(7, 4), source->At(7, 4));

    // Sliding down and to the left: the picture moves by the first blind's share (10 of 20 columns, 5 of 10 rows),
    // and the top band of every horizontal blind and the right band of every vertical one are transparent.
    cFSFWipeBlind slide(nullptr);
    slide.Type()->SetValue(1);
    slide.Direction()->SetValue(5);
    slide.Progress()->SetValue(50.0);
    out = WpRender(slide, *source);
    // The pixel comes from 10 columns further right and 5 rows further up, hence (12, 2). Row 2
    // below lies in the top five rows of its blind and column 15 in the right ten columns, which
    // the shift has emptied.
    EXPECT_EQ(out->At(2, 7), source->At(12, 2));
    EXPECT_EQ(out->At(2, 2).a, 0);
    EXPECT_EQ(out->At(15, 7).a, 0);

    // One blind squeezed against its right edge keeps the picture in the right half.
    cFSFWipeBlind squeeze(nullptr);
    squeeze.Type()->SetValue(2);
    squeeze.Direction()->SetValue(0);
    // A single blind spans all 100 columns, so at 50 % the picture is pressed into columns 50 to
    // 99: column 20 is empty and column 80 shows it.
    squeeze.Blinds()->SetValue(1);
    squeeze.Progress()->SetValue(50.0);
    out = WpRender(squeeze, *source);
    EXPECT_EQ(out->At(20, 25).a, 0);
    EXPECT_EQ(out->At(80, 25).a, 255);
}

TEST(WipeFilters, BlockWipeCellsGoInTheirOrder) {
    const std::unique_ptr<cRGBABlock> source = WpOpaque(50, 50);
    cFSFWipeBlock wipe(nullptr);
    wipe.Direction()->SetValue(0);
    // The default grid has 5 by 5 cells, each 10 by 10 pixels here. 20 % of 25 cells is 5, which
    // in direction 0 is exactly the leftmost column of cells.
    wipe.Progress()->SetValue(20.0);
    std::unique_ptr<cRGBABlock> out = WpRender(wipe, *source);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 50; ++x)
            ASSERT_EQ(out->At(x, y).a == 0, x < 10) << "the first column of cells, " << x << "," << y;
    // The number of cleared cells is rounded to the nearest, a half upwards: 2.0 % of 25 is 0.5
    // and clears one cell, 1.9 % is 0.475 and clears none.
    const struct {
        double progress;
        int32_t cells;
    } rounding[] = {{2.0, 1}, {1.9, 0}, {100.0, 25}};
    for (const auto& r : rounding) {
        SCOPED_TRACE(r.progress);
        wipe.Progress()->SetValue(r.progress);
        EXPECT_EQ(WpTransparent(*WpRender(wipe, *source)), r.cells * 100);
    }

    // Direction 7 on a 4 x 3 grid clears (0, 0), (1, 0), (0, 1) first.
    cFSFWipeBlock corner(nullptr);
    corner.Direction()->SetValue(7);
    corner.Columns()->SetValue(4);
    corner.Rows()->SetValue(3);
    corner.Progress()->SetValue(100.0 * 3.0 / 12.0);
    const std::unique_ptr<cRGBABlock> picture = WpOpaque(40, 30);
    out = WpRender(corner, *picture);
    // The points are cell centres: (25, 5) is cell (2, 0) and (15, 15) is cell (1, 1), which must
    // still stand. The count of 300 shows that no other cell has gone.
    EXPECT_EQ(out->At(5, 5).a, 0);
    EXPECT_EQ(out->At(15, 5).a, 0);
    EXPECT_EQ(out->At(5, 15).a, 0);
    EXPECT_EQ(out->At(25, 5).a, 255);
    EXPECT_EQ(out->At(15, 15).a, 255);
    EXPECT_EQ(WpTransparent(*out), 300);

    // The shuffled order is drawn for the grid it is chosen with, and the same frame clears the same cells.
    corner.Columns()->SetValue(10);
    corner.Direction()->SetValue(8);
    // Nothing is rendered between the setters and this line, so the new grid and direction must
    // have reached the engine through the change callbacks alone: 10 columns by 3 rows make 30
    // cells.
    ASSERT_EQ(corner.Engine()->CellOrder().size(), 30u);
    corner.Progress()->SetValue(50.0);
    const std::unique_ptr<cRGBABlock> shuffled = WpRender(corner, *picture);
    // Ten columns over 40 pixels make a cell 4 by 10, and half of 30 cells is 15, so 600 pixels
    // are gone whichever cells the shuffle picked.
    EXPECT_EQ(WpTransparent(*shuffled), 15 * 4 * 10);
    EXPECT_TRUE(ImagesWithin(*WpRender(corner, *picture), *shuffled, 0));
}

TEST(WipeFilters, SlideAndClassicEdgesLieWhereTheProgressPutsThem) {
    // A slide by 0.1 % of 500 pixels moves the picture by no whole pixel: the copy after the clear is the input.
    const std::unique_ptr<cRGBABlock> wide = WpOpaque(500, 4);
    cFSFWipeSlide slide(nullptr);
    slide.Direction()->SetValue(0);
    slide.Progress()->SetValue(0.1);
    EXPECT_TRUE(ImagesWithin(*WpRender(slide, *wide), *wide, 0));
    // The shift is 499.5 of 500 columns here; the half column that remains must not show.
    slide.Progress()->SetValue(99.9);
    EXPECT_EQ(WpTransparent(*WpRender(slide, *wide)), 500 * 4);
    // Half way to the centre the picture is shown at half size around the middle.
    const std::unique_ptr<cRGBABlock> frame = WpOpaque(40, 40);
    slide.Direction()->SetValue(8);
    slide.Progress()->SetValue(50.0);
    std::unique_ptr<cRGBABlock> out = WpRender(slide, *frame);
    // Half of 40 pixels is 20, so the picture lies around pixels 10 to 29; 5 and 34 are outside.
    EXPECT_EQ(out->At(5, 5).a, 0);
    EXPECT_EQ(out->At(20, 20).a, 255);
    EXPECT_EQ(out->At(34, 20).a, 0);

    // A classic wipe from the left without bands, half way over 100 columns: the 49 leftmost are gone.
    const std::unique_ptr<cRGBABlock> picture = WpOpaque(100, 6);
    cFSFWipeClassic classic(nullptr);
    classic.BorderWidth()->SetValue(0);
    classic.Softness()->SetValue(0);
    classic.Progress()->SetValue(50.0);
    out = WpRender(classic, *picture);
    for (int32_t x = 0; x < 100; ++x)
        ASSERT_EQ(out->At(x, 3), x < 49 ? cRGBAPixel{} : picture->At(x, 3)) << x;
    // With a red border of 10 the band behind the edge is red in the picture's alpha.
    classic.BorderWidth()->SetValue(10);
    out = WpRender(classic, *picture);
    // Half of 109, truncated, is 54, and the band takes the 10 columns before that: 44 to 53 are
    // red, 43 is transparent and 54 is the picture again. Without a border the same sum is 99 / 2,
    // which gives the 49 used above.
    const int32_t edge = (100 + 9) / 2 - 10;
    EXPECT_EQ(out->At(edge - 1, 3).a, 0);
    // The pixel lists blue first and red third, so this is opaque red. It is the default border
    // colour, as the test sets none.
    EXPECT_EQ(out->At(edge, 3), (cRGBAPixel{0, 0, 255, 255}));
    EXPECT_EQ(out->At(edge + 9, 3), (cRGBAPixel{0, 0, 255, 255}));
    EXPECT_EQ(out->At(edge + 10, 3), picture->At(edge + 10, 3));
    // The centre goes back to the clip's centre with its own reset.
    classic.Centre()->SetValue(cPathPoint2D{3.0, 4.0});
    classic.ResetParameter(classic.Centre(), 0, 0);
    EXPECT_NE(classic.Centre()->Value().x, 3.0);
}

TEST(WipeFilters, InterlacedRotaryRendersEachFieldAtItsOwnTime) {
    const std::unique_ptr<cRGBABlock> source = WpOpaque(32, 20);
    cFilterStack stack(cWString(u"fields"));
    auto* wipe = new cFSFWipeRotary(&stack);
    stack.AddFilter(wipe);
    wipe->KeyList()->SetTime(0, false);
    wipe->Progress()->SetValue(0.0);
    // Toggling the key at time 0 makes the progress animated, so the value set after moving to
    // time 10 becomes a second key. The time has to be set before each value.
    wipe->Progress()->ToggleKey();
    wipe->KeyList()->SetTime(10, false);
    wipe->Progress()->SetValue(100.0);
    // What each time renders on its own.
    auto at = [&](double time) {
        // A wipe without keys stands still at the keyed progress of that time and is rendered as a
        // whole frame, which gives the rows to expect without any field handling.
        cFSFWipeRotary still(nullptr);
        still.Progress()->SetValue(wipe->Progress()->ValueAt(time));
        return WpRender(still, *source);
    };
    const std::unique_ptr<cRGBABlock> five = at(5.0);
    const std::unique_ptr<cRGBABlock> later = at(5.5);
    // If both times gave the same picture, the row check below would pass even with both fields
    // rendered at one time.
    ASSERT_FALSE(ImagesWithin(*five, *later, 0));
    for (const int32_t fieldMode : {1, 2}) {
        SCOPED_TRACE(fieldMode);
        cRGBABlock out(32, 20);
        cFilterRenderContext context(32, 20, 25.0, 1.0, fieldMode, 0, 10, 5, 1.0, false);
        cRGBABlock input = cRGBABlock::CopyConstruct(*source);
        ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
        for (int32_t y = 0; y < 20; ++y) {
            // The first field takes the odd rows in field mode 1 and the even rows in mode 2; it
            // shows time 5 and the other field time 5.5. Row 0 is thus compared with the later
            // picture in mode 1 and with the earlier one in mode 2.
            const bool first = (y % 2 == 1) == (fieldMode == 1);
            const cRGBABlock& want = first ? *five : *later;
            for (int32_t x = 0; x < 32; ++x)
                ASSERT_EQ(out.At(x, y), want.At(x, y)) << x << "," << y;
        }
    }
}

TEST(WipeFilters, ThePageTurnsWithItsBack) {
    const std::unique_ptr<cRGBABlock> source = WpOpaque(80, 60);
    cFSFWipePageTurn wipe(nullptr);
    wipe.Progress()->SetValue(40.0);
    auto blueish = [](const cRGBABlock& image) {
        int32_t count = 0;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                count += image.At(x, y) == cRGBAPixel{255, 0, 0, 255} ? 1 : 0;
        return count;
    };
    // Counted before the back is chosen, as a base for pixels that are pure blue without the blue
    // page.
    const int32_t plainBefore = blueish(*WpRender(wipe, *source));
    wipe.Back()->SetValue(1);
    const cRGBAPixel blue{255, 0, 0, 255};
    wipe.BackColour()->SetValue(blue);
    const std::unique_ptr<cRGBABlock> plain = WpRender(wipe, *source);
    EXPECT_GT(blueish(*plain), plainBefore + 50) << "the curl shows blue";
    EXPECT_GT(WpTransparent(*plain), 0) << "the uncovered corner is transparent";
    // The default direction 0 starts at the corner (0, 0), so at 40 % that corner is uncovered
    // while the opposite one has not been reached.
    EXPECT_EQ(plain->At(0, 0).a, 0);
    EXPECT_EQ(plain->At(79, 59), source->At(79, 59)) << "the far corner is untouched";
}

TEST(WipeFilters, StoredWithChangedSettingsTheyReadBackAndRenderTheSame) {
    RegisterBuiltinFilters();
    const std::unique_ptr<cRGBABlock> source = WpOpaque(48, 32);
    for (const cWpWipe& c : WpWipes()) {
        SCOPED_TRACE(c.classId);
        cFilterStack saved(cWString(u"saved"));
        cWipeFilter* wipe = c.make(&saved);
        saved.AddFilter(wipe);
        // This is value 3 for the page turn and 2 for the others, in no case the default, so a
        // direction lost in storing would show.
        wipe->Direction()->SetValue(c.entries[2]);
        wipe->Progress()->SetValue(35.0);
        cRGBABlock before(48, 32);
        cFilterRenderContext context(48, 32, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        ASSERT_EQ(saved.RenderImage(source.get(), &before, context), 0);

        cConfigFile file;
        ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
        cFilterStack loaded(cWString(u"loaded"));
        ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
        ASSERT_EQ(loaded.FilterCount(), 1);
        auto* back = dynamic_cast<cWipeFilter*>(loaded.FilterAt(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Direction()->Value(), c.entries[2]);
        cRGBABlock after(48, 32);
        ASSERT_EQ(loaded.RenderImage(source.get(), &after, context), 0);
        // The block wipe's shuffled order is not stored; its direction here is a sweep, not the shuffle.
        EXPECT_TRUE(ImagesWithin(after, before, 0));
    }
}

} // namespace
