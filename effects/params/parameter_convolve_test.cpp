/*
 * Checks the kernel parameter in three ways: how it behaves when set, keyed, copied and restored,
 * which text it saves, and what loading makes of incomplete or damaged sections. MakeKernel puts a
 * parameter on a test filter, and KernelRows turns a whole matrix into one line, so that a single
 * expectation covers every coefficient. The load cases form a table, and each runs on a filter of
 * its own.
 */
#include "effects/params/parameter_convolve.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cParameterConvolveMatrix;
using nFilterStack::kKeyStateNone;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;
using nValue::cConvolveMatrix;

const cWString kConvolveSection(u"Convolution");

// The rows of a matrix as "a b c|d e f|...", each number "%g".
std::string KernelRows(const cConvolveMatrix& m) {
    std::string text;
    for (int32_t row = 0; row < m.Size(); ++row) {
        for (int32_t column = 0; column < m.Size(); ++column) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", m.At(row, column));
            // The very first number gets no separator, the first of each later row gets "|", the
            // others a blank. A row more or a column less therefore changes the text even when the
            // coefficients are all 0.
            text += (column == 0 ? (row == 0 ? "" : "|") : " ") + std::string(number);
        }
    }
    return text;
}

// The kernel starts as the identity of the given size, the state from which the expectations are
// worked out. The tests use the returned pointer while the filter lives and do not delete it.
cParameterConvolveMatrix* MakeKernel(cTestFilter& filter, int32_t size) {
    auto* kernel =
        new cParameterConvolveMatrix(&filter, cWString(u"kernel"), cConvolveMatrix(size), 0, cWString(u"Kernel"));
    filter.AddParameter(kernel);
    return kernel;
}

TEST(ParameterConvolveMatrixTest, HoldsAKernelThatIsNeverKeyed) {
    cTestFilter filter;
    cParameterConvolveMatrix* kernel = MakeKernel(filter, 3);
    cCallbackCounter counter;
    // Attached before the first SetValue, so the counts of 1 below belong to that call alone.
    counter.Attach(*kernel);

    // Default: the kernel given, an identity step of its size, no unit, no key-track id.
    EXPECT_EQ(kernel->TypeCode(), nFilterStack::kParameterTypeConvolveMatrix);
    EXPECT_TRUE(kernel->NotAnimated());
    EXPECT_TRUE(kernel->UnitText().IsEmpty());
    EXPECT_EQ(kernel->KeyTrackIds().Count(), 0);
    EXPECT_EQ(KernelRows(kernel->Value()), "0 0 0|0 1 0|0 0 0");
    EXPECT_EQ(KernelRows(kernel->StepValue()), "0 0 0|0 1 0|0 0 0");

    // Set: the listeners hear of it once.
    cConvolveMatrix blur(3);
    // Nine equal coefficients differ from the identity in every place, so a kernel that was only
    // partly stored would not compare equal.
    for (int32_t i = 0; i < 9; ++i) {
        blur.Coefficients()[i] = 1.0 / 9.0;
    }
    kernel->SetValue(blur);
    EXPECT_TRUE(kernel->Value() == blur);
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);
    EXPECT_TRUE(kernel->ValueAt(40.0) == blur);

    // Keys are refused at frames 1 and 10; the kernel at frame 5 is the one set.
    for (double frame : {1.0, 10.0}) {
        filter.At(frame);
        EXPECT_EQ(kernel->ToggleKey(), kKeyStateNone);
        kernel->StoreKey();
    }
    EXPECT_EQ(kernel->KeyCount(), 0);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
    kernel->EvaluateAt(5.0, 5.0);
    EXPECT_TRUE(kernel->Value() == blur);

    // Copy and compare: the value handed out is the parameter's own no longer.
    cConvolveMatrix copy = kernel->Value();
    copy.Set(1, 1, 7.0);
    EXPECT_FALSE(copy == kernel->Value());
    cParameterConvolveMatrix* other = MakeKernel(filter, 3);
    EXPECT_FALSE(other->Value() == kernel->Value());
    other->SetValue(kernel->Value());
    EXPECT_TRUE(other->Value() == kernel->Value());

    // The editor's setter tells the filter.
    kernel->SetValueNoKey(cConvolveMatrix(3));
    // Exactly one entry also shows that the SetValue calls further up did not report an edit to
    // the filter; only the editor's setter does.
    ASSERT_EQ(filter.edited.size(), 1u);
    EXPECT_EQ(filter.edited[0], kernel);

    // Snapshot and restore bring back the kernel from before.
    kernel->SetValue(blur);
    kernel->SnapshotValue(0, 10);
    // The identity goes in between so that the restore has something to undo; without it the last
    // comparison would hold anyway.
    kernel->SetValue(cConvolveMatrix(3));
    kernel->RestoreValue(0, 10);
    EXPECT_TRUE(kernel->Value() == blur);
}

TEST(ParameterConvolveMatrixTest, SavesOneRowPerKeyEachNumberFollowedByABlank) {
    cTestFilter filter;
    cParameterConvolveMatrix* kernel = MakeKernel(filter, 3);
    cConvolveMatrix edge(3);
    // The last row tries the forms "%g" can take: 0.125 stays as it is, 1e-7 gets an exponent, and
    // 1234567 is rounded to six digits as 1.23457e+06.
    const double values[9] = {-1, -1, -1, -1, 8.5, -1, 0.125, 1e-7, 1234567};
    // The coefficients lie row after row: the first three of the nine numbers become row 0 and are
    // saved under "M_value_0".
    std::copy(values, values + 9, edge.Coefficients());
    kernel->SetValue(edge);

    cConfigFile file;
    EXPECT_TRUE(kernel->Save(file, kConvolveSection, cWString(u"M")));
    EXPECT_EQ(Narrow(file.GetValue(kConvolveSection, cWString(u"M_value_0"))), "-1 -1 -1 ");
    EXPECT_EQ(Narrow(file.GetValue(kConvolveSection, cWString(u"M_value_1"))), "-1 8.5 -1 ");
    EXPECT_EQ(Narrow(file.GetValue(kConvolveSection, cWString(u"M_value_2"))), "0.125 1e-07 1.23457e+06 ");
    EXPECT_FALSE(file.HasKey(kConvolveSection, cWString(u"M_value_3")));
    EXPECT_EQ(Narrow(file.GetValue(kConvolveSection, cWString(u"M_size"))), "3");
    // The name is not written by the kernel's own code but by cParameter::Save, which the override
    // calls last.
    EXPECT_EQ(Narrow(file.GetValue(kConvolveSection, cWString(u"M_MyName"))), "kernel");

    // Round trip into a kernel of another size: the stored size wins; "%g" keeps six significant digits.
    cParameterConvolveMatrix* loaded = MakeKernel(filter, 13);
    cCallbackCounter counter;
    counter.Attach(*loaded);
    EXPECT_TRUE(loaded->Load(file, kConvolveSection, cWString(u"M")));
    EXPECT_EQ(KernelRows(loaded->Value()), "-1 -1 -1|-1 8.5 -1|0.125 1e-07 1.23457e+06");
    // At least one and not exactly one: Load sets the kernel through SetValue and then runs
    // cParameter::Load, and the test leaves open how often the two report together.
    EXPECT_GE(counter.changes0, 1);
    EXPECT_GE(counter.hooks, 1);

    // The same rows saved again read back the same.
    cConfigFile again;
    // The first save has already rounded the numbers, so a second one loses nothing more:
    // 1.23457e+06 reads as 1234570, which is written as 1.23457e+06 again.
    loaded->Save(again, kConvolveSection, cWString(u"M"));
    for (const char16_t* key : {u"M_value_0", u"M_value_1", u"M_value_2"}) {
        EXPECT_EQ(Narrow(again.GetValue(kConvolveSection, cWString(key))),
                  Narrow(file.GetValue(kConvolveSection, cWString(key))));
    }
}

TEST(ParameterConvolveMatrixTest, LoadFillsWhatTheSectionLacksFromTheIdentity) {
    // The keys carry the prefix "K" that is given to Load below, and size is that of the kernel
    // before loading, not the one expected afterwards. The expected size shows only in the rows of
    // the loaded text.
    struct cCase {
        const char* name;
        int32_t size;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string loaded;
    };
    const cCase cases[] = {
        {"row 1 absent", 3, {{u"K_value_0", u"1 2 3 "}, {u"K_value_2", u"7 8 9 "}}, "1 2 3|0 1 0|7 8 9"},
        {"short row and extra numbers", 3, {{u"K_value_0", u"5"}, {u"K_value_1", u"1 2 3 4 5"}}, "5 0 0|1 2 3|0 0 0"},
        {"pieces that are not numbers read as 0", 3, {{u"K_value_1", u"x 2.5 y"}}, "0 0 0|0 2.5 0|0 0 0"},
        {"numbers that are not finite read as 0", 3, {{u"K_value_1", u"nan inf -inf"}}, "0 0 0|0 0 0|0 0 0"},
        {"double blanks leave an empty piece", 3, {{u"K_value_0", u"4  6"}}, "4 0 6|0 1 0|0 0 0"},
        {"empty section: the identity", 3, {}, "0 0 0|0 1 0|0 0 0"},
        {"a size of 5 grows the kernel",
         3,
         {{u"K_size", u"5"}, {u"K_value_4", u"1 1 1 1 1 "}},
         "0 0 0 0 0|0 0 0 0 0|0 0 1 0 0|0 0 0 0 0|1 1 1 1 1"},
        {"a size of 1", 3, {{u"K_size", u"1"}, {u"K_value_0", u"3 "}}, "3"},
        // A damaged size keeps the kernel's own.
        {"size 0", 3, {{u"K_size", u"0"}}, "0 0 0|0 1 0|0 0 0"},
        {"negative size", 3, {{u"K_size", u"-4"}}, "0 0 0|0 1 0|0 0 0"},
        {"size beyond the largest", 3, {{u"K_size", u"100000"}}, "0 0 0|0 1 0|0 0 0"},
        {"size that is no number", 3, {{u"K_size", u"big"}}, "0 0 0|0 1 0|0 0 0"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cParameterConvolveMatrix* kernel = MakeKernel(filter, c.size);
        // The kernel held before loading does not show through: only the identity fills the gaps.
        cConvolveMatrix before(c.size);
        // Were the old kernel to fill the gaps, the empty section would give "42 0 0|0 1 0|0 0 0"
        // and not the plain identity.
        before.Set(0, 0, 42.0);
        kernel->SetValue(before);
        cConfigFile file;
        for (const auto& [key, value] : c.keys) {
            file.SetString(kConvolveSection, cWString(key), cWString(value));
        }
        EXPECT_TRUE(kernel->Load(file, kConvolveSection, cWString(u"K")));
        EXPECT_EQ(KernelRows(kernel->Value()), c.loaded);
        // Matters for the cases that change the size: with "K_size" 5 the step must have grown
        // from 3 to 5 along with the kernel.
        EXPECT_EQ(kernel->StepValue().Size(), kernel->Value().Size());
    }
}

} // namespace
