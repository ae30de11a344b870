#include "panels/colour/complement_color_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/wide_string.h"

namespace {

constexpr const char16_t* kSection = u"Palette-ChromaticWheel";

std::vector<double> Offsets(const cComplementColorModel& model) {
    std::vector<double> offsets;
    for (int32_t i = 0; i < model.GetOffsetCount(); ++i)
        offsets.push_back(model.GetOffset(i));
    return offsets;
}

void ExpectOffsets(const cComplementColorModel& model, const std::vector<double>& expected) {
    const std::vector<double> offsets = Offsets(model);
    ASSERT_EQ(offsets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(offsets[i], expected[i], 1e-12) << "offset " << i;
}

TEST(ComplementColorModel, EveryModelStartsWithItsTableOffsetsAndRanges) {
    struct cCase {
        int32_t model;
        std::vector<double> offsets;
        std::vector<cComplementColorModel::cOffsetRange> ranges;
    };
    const cCase cases[] = {
        {0, {}, {}},
        {1, {0.5}, {{0.5, 0.5}}},
        {2, {0.4, 0.6}, {{0.25, 0.49}, {0.51, 0.75}}},
        {3, {0.1, 0.9}, {{0.01, 0.25}, {0.75, 0.99}}},
        {4, {0.1, 0.5, 0.9}, {{0.01, 0.25}, {0.5, 0.5}, {0.75, 0.99}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.model);
        const cComplementColorModel model(c.model);
        EXPECT_EQ(model.GetModel(), c.model);
        ExpectOffsets(model, c.offsets);
        ASSERT_EQ(model.GetOffsetCount(), int32_t(c.ranges.size()));
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_EQ(model.GetRange(int32_t(i)).min, c.ranges[i].min);
            EXPECT_EQ(model.GetRange(int32_t(i)).max, c.ranges[i].max);
        }
    }
    // A number outside the table is the model without markers.
    EXPECT_EQ(cComplementColorModel(7).GetModel(), 0);
    EXPECT_EQ(cComplementColorModel(-1).GetOffsetCount(), 0);
}

TEST(ComplementColorModel, DraggingAMarkerKeepsThePairMirroredWithinTheRanges) {
    struct cCase {
        int32_t model;
        int32_t index;
        double x;
        std::vector<double> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const cCase cases[] = {
        // Inside the first range, inside the partner's range, below both, between the two ranges, above both.
        {2, 0, 0.3, {0.3, 0.7}},
        {2, 1, 0.7, {0.3, 0.7}},
        {2, 0, 0.1, {0.25, 0.75}},
        {2, 0, 0.5, {0.49, 0.51}},
        {2, 1, 0.9, {0.25, 0.75}},
        {3, 0, 0.2, {0.2, 0.8}},
        {3, 1, 0.8, {0.2, 0.8}},
        {3, 0, 0.0, {0.01, 0.99}},
        {3, 0, 0.5, {0.25, 0.75}},
        {3, 1, 1.0, {0.01, 0.99}},
        // Model 4: the index of the opposite hue is refused; the pair is offsets 0 and 2.
        {4, 1, 0.2, {0.1, 0.5, 0.9}},
        {4, 0, 0.2, {0.2, 0.5, 0.8}},
        {4, 2, 0.8, {0.2, 0.5, 0.8}},
        {4, 0, 0.85, {0.15, 0.5, 0.85}},
        // Models without a pair cannot be moved.
        {1, 0, 0.3, {0.5}},
        {0, 0, 0.3, {}},
        // A number that is not one never enters the pair.
        {3, 0, nan, {0.01, 0.99}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " index " << c.index << " x " << c.x);
        cComplementColorModel model(c.model);
        model.SetOffset(c.index, c.x);
        ExpectOffsets(model, c.expected);
    }
}

TEST(ComplementColorModel, ChangingModelsCarriesThePairOverThroughTheQuarterTurn) {
    struct cCase {
        int32_t from;
        double drag; // offset 0 of the old model, set before the change
        int32_t to;
        std::vector<double> expected;
    };
    const cCase cases[] = {
        {3, 0.2, 2, {0.3, 0.7}},
        {2, 0.3, 3, {0.2, 0.8}},
        {4, 0.2, 2, {0.3, 0.7}},
        {2, 0.3, 4, {0.2, 0.5, 0.8}},
        {3, 0.2, 4, {0.2, 0.5, 0.8}},
        {4, 0.2, 3, {0.2, 0.8}},
        {2, 0.3, 2, {0.3, 0.7}},
        // Reflected values outside the new ranges are clamped into them.
        {3, 0.01, 2, {0.49, 0.51}},
        // Without a pair on one side the new model takes its table values.
        {2, 0.3, 1, {0.5}},
        {3, 0.2, 0, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        cComplementColorModel model(c.from);
        model.SetOffset(0, c.drag);
        model.ChangeModel(c.to);
        EXPECT_EQ(model.GetModel(), c.to);
        ExpectOffsets(model, c.expected);
    }

    // Through a model without a pair and back the table values return.
    cComplementColorModel model(2);
    model.SetOffset(0, 0.3);
    model.ChangeModel(1);
    model.ChangeModel(2);
    ExpectOffsets(model, {0.4, 0.6});
    model.SetOffset(0, 0.3);
    model.ChangeModel(0);
    model.ChangeModel(2);
    ExpectOffsets(model, {0.4, 0.6});
}

TEST(ComplementColorModel, SettingsRoundTripAndDefaults) {
    cConfigFile file;
    cComplementColorModel model(3);
    model.SetOffset(0, 0.2);
    model.SaveSettings(file);
    EXPECT_EQ(file.GetValue(kSection, u"ComplementColorModel"), cWString(u"3"));
    EXPECT_EQ(file.GetValue(kSection, u"ComplementColorOffsetCount"), cWString(u"2"));
    EXPECT_EQ(file.GetValue(kSection, u"ComplementColorOffset0"), cWString(u"0.200000"));
    EXPECT_EQ(file.GetValue(kSection, u"ComplementColorOffset1"), cWString(u"0.800000"));

    cComplementColorModel loaded;
    loaded.LoadSettings(file);
    EXPECT_EQ(loaded.GetModel(), 3);
    ExpectOffsets(loaded, {0.2, 0.8});

    // Nothing stored: model 0 without offsets.
    cConfigFile empty;
    cComplementColorModel fresh(4);
    fresh.LoadSettings(empty);
    EXPECT_EQ(fresh.GetModel(), 0);
    EXPECT_EQ(fresh.GetOffsetCount(), 0);

    // A model without offset keys keeps its table values; stored values outside the ranges are clamped; a count
    // beyond the model's offsets leaves the pair where the stored offsets put it.
    struct cCase {
        const char16_t* model;
        const char16_t* count;
        std::vector<std::pair<const char16_t*, const char16_t*>> offsets;
        int32_t expectedModel;
        std::vector<double> expected;
    };
    const cCase cases[] = {
        {u"2", nullptr, {}, 2, {0.4, 0.6}},
        {u"2", u"2", {{u"ComplementColorOffset0", u"0.1"}}, 2, {0.25, 0.75}},
        {u"4", u"3", {{u"ComplementColorOffset1", u"0.3"}, {u"ComplementColorOffset2", u"0.8"}}, 4, {0.2, 0.5, 0.8}},
        {u"3", u"5", {{u"ComplementColorOffset0", u"0.2"}}, 3, {0.2, 0.8}},
        {u"3", u"2147483647", {{u"ComplementColorOffset1", u"0.9"}}, 3, {0.1, 0.9}},
        {u"9", u"2", {{u"ComplementColorOffset0", u"0.2"}}, 0, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << cWString(c.model).ToInt());
        cConfigFile stored;
        stored.SetString(kSection, u"ComplementColorModel", c.model);
        if (c.count)
            stored.SetString(kSection, u"ComplementColorOffsetCount", c.count);
        for (const auto& [key, value] : c.offsets)
            stored.SetString(kSection, key, value);
        cComplementColorModel read;
        read.LoadSettings(stored);
        EXPECT_EQ(read.GetModel(), c.expectedModel);
        ExpectOffsets(read, c.expected);
    }
}

} // namespace
