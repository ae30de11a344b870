/*
 * Checks when each field is rendered and that one registration call makes both a filter and its
 * bin available. The timing test turns time into colour: cTimedFilter keeps the last time it was
 * given, Paint writes it into the pixels, and Rows reads it back row by row. The expected lists
 * therefore show which rows were rendered at which time.
 */
#include "effects/filters/filter_anatomy.h"

#include <gtest/gtest.h>

#include <vector>

#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/test_filters.h"
#include "image/rgba_block.h"

namespace {

// Remembers the time its parameters were last evaluated at; the render writes twice that time into the blue byte.
class cTimedFilter : public nFilterTest::cStepFilter {
public:
    explicit cTimedFilter(cFilterStack* stack) : cStepFilter(stack, "timed", true, 0, nullptr) {}
    void SetTime(double time) override {
        mTime = time;
        cStepFilter::SetTime(time);
    }
    void Paint(cRGBABlock* image) const {
        for (int64_t i = 0; i < int64_t(image->Width()) * image->Height(); ++i) {
            // Doubling keeps half frames apart in a whole byte: time 7.0 gives 14 and 7.5 gives
            // 15, where the plain time would give 7 for both.
            image->Pixels()[i].b = uint8_t(mTime * 2);
        }
    }
    double mTime = 0;
};

std::vector<int> Rows(const cRGBABlock& image) {
    std::vector<int> rows;
    for (int32_t y = 0; y < image.Height(); ++y) {
        // One pixel can stand for its row because the images are filled evenly and Paint gives
        // every pixel the same value.
        rows.push_back(image.Pixels()[y * image.Width()].b);
    }
    return rows;
}

TEST(FilterAnatomyTest, FieldsRenderAtTheFrameAndHalfAFrameLater) {
    struct cCase {
        const char* name;
        int32_t fieldMode;
        int32_t contextWidth; // a context of no size has no work image
        std::vector<int> rows;
    };
    const std::vector<cCase> cases = {
        {"progressive: the whole frame once", 0, 4, {14, 14, 14, 14, 14}},
        {"field mode 1: odd rows at the frame, even rows half a frame later", 1, 4, {15, 14, 15, 14, 15}},
        {"field mode 2: even rows at the frame, odd rows half a frame later", 2, 4, {14, 15, 14, 15, 14}},
        {"without a work image the destination keeps its content", 1, -1, {99, 99, 99, 99, 99}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTimedFilter filter(nullptr);
        const uint32_t grey = 0xFF000003u;
        // The low byte is 99, the value expected when nothing is written. The source's blue is 3,
        // which no case expects, so rows copied across without being painted would fail the
        // comparison.
        const uint32_t old = 0xFF000063u;
        cRGBABlock source = cRGBABlock::ConstructFilled(4, 5, &grey);
        cRGBABlock destination = cRGBABlock::ConstructFilled(4, 5, &old);
        cFilterRenderContext context(c.contextWidth, 5, 25.0, 1.0, c.fieldMode, 0, 10, 7, 1.0, false);
        // RenderFields does not set the time for the first field, so it must be set beforehand;
        // otherwise those rows would hold 0 instead of 14.
        filter.SetTime(7.0);
        nFilterStack::RenderFields(
            filter, &source, &destination, context, [&filter](const cRGBABlock*, cRGBABlock* to) { filter.Paint(to); },
            [&filter](cRGBABlock* work) { filter.Paint(work); });
        EXPECT_EQ(Rows(destination), c.rows);
    }
}

// A filter of the usual shape: a constructor taking the stack and its two static identifiers.
class cRegisteredFilter : public nFilterTest::cStepFilter {
public:
    explicit cRegisteredFilter(cFilterStack* stack) : cStepFilter(stack, "registered", true, 0, nullptr) {}
    static const cGUID& StaticClassAUID() {
        static const cGUID id = cGUID::Parse("2b4d6f80-1a3c-4e5f-8091-a2b3c4d5e6f7");
        return id;
    }
    static const cGUID& StaticBinAUID() {
        static const cGUID id = cGUID::Parse("2b4d6f80-1a3c-4e5f-8091-a2b3c4d5e6f8");
        return id;
    }
};

TEST(FilterAnatomyTest, AClassRegistersItsFilterAndItsBinUnderOneName) {
    nFilterStack::RegisterFilterClassAndBin<cRegisteredFilter>(cWString(u"Registered"));
    cFilterStack stack(cWString(u"stack"));
    nFilterStack::cFilter* filter = CreateFilter(cRegisteredFilter::StaticClassAUID(), cGUID(), &stack, nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Stack(), &stack);
    // The registered creator returns a plain new object, so the test deletes it, while the stack
    // it was built on still exists.
    delete filter;
    cBin* bin = FindBin(cRegisteredFilter::StaticBinAUID());
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->Name(), cWString(u"Registered"));
    EXPECT_EQ(RegisteredFilterName(cRegisteredFilter::StaticClassAUID()), cWString(u"Registered"));
}

} // namespace
