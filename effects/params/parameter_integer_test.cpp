#include "effects/params/parameter_integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_test_support.h"
#include "foundation/config_file.h"

using nFilterStack::cParameterBoundedInteger;
using nFilterStack::cParameterInteger;
using nFilterStack::cParameterTimeCode;
using nFilterStack::kKeyStateAtKey;
using nFilterStack::kParameterTypeInteger;
using nFilterStack::kParameterTypeTimeCode;
using nParameterTest::cKeyedFilter;
using nParameterTest::GoTo;
using nParameterTest::KeyAt;

namespace {

cParameterBoundedInteger* AddBoundedInteger(cKeyedFilter& filter, int32_t value, int32_t minimum, int32_t maximum,
                                     bool notAnimated = false) {
    auto* p = new cParameterBoundedInteger(&filter, cWString(u"Size"), value, minimum, maximum, notAnimated, 3, 0,
                                           cWString(u"Size"), cWString(u"px"));
    filter.AddParameter(p);
    return p;
}

TEST(ParameterIntegerTest, BoundedClampAndValidity) {
    struct Case {
        int32_t minimum, maximum, given, held;
        bool accepted;
    };
    const Case cases[] = {
        {2, 64, 10, 10, true},       {2, 64, 2, 2, true},    {2, 64, 64, 64, true},
        {2, 64, 1, 2, false},        {2, 64, 65, 64, false}, {2, 64, INT_MIN, 2, false},
        {2, 64, INT_MAX, 64, false}, {-5, -1, 0, -1, false}, {-5, -1, -9, -5, false},
    };
    for (const Case& c : cases) {
        cKeyedFilter filter;
        cParameterBoundedInteger* p = AddBoundedInteger(filter, c.minimum, c.minimum, c.maximum);
        int value = c.given;
        EXPECT_EQ(p->Clamp(value), c.accepted) << c.given;
        EXPECT_EQ(value, c.held) << c.given;
        EXPECT_EQ(p->IsValid(c.given), c.accepted) << c.given;
        p->SetValue(c.given);
        EXPECT_EQ(p->Value(), c.held) << c.given;
        p->SetValueNoKey(c.given);
        EXPECT_EQ(p->Value(), c.held) << c.given;
    }
}

TEST(ParameterIntegerTest, ADefaultOutsideTheRangeStaysUntilTheFirstSet) {
    cKeyedFilter filter;
    cParameterBoundedInteger* p = AddBoundedInteger(filter, 100, 2, 64);
    EXPECT_EQ(p->Value(), 100);
    p->Refresh();
    EXPECT_EQ(p->Value(), 64);
}

TEST(ParameterIntegerTest, SetRange) {
    struct Case {
        int32_t minimum, maximum;
        int32_t value;     // after
        int32_t rangeLow;  // after
        int32_t rangeHigh; // after
    };
    const Case cases[] = {
        {10, 5, 20, 0, 100}, // refused
        {5, 10, 10, 5, 10},
        {30, 40, 30, 30, 40},
        {20, 20, 20, 20, 20},
    };
    for (const Case& c : cases) {
        cKeyedFilter filter;
        cParameterBoundedInteger* p = AddBoundedInteger(filter, 20, 0, 100);
        p->SetRange(c.minimum, c.maximum);
        EXPECT_EQ(p->Value(), c.value) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(p->Minimum(), c.rangeLow);
        EXPECT_EQ(p->Maximum(), c.rangeHigh);
    }
}

TEST(ParameterIntegerTest, SetRangeKeysTheClampedValueWhenTheTrackHasKeys) {
    cKeyedFilter filter;
    cParameterBoundedInteger* p = AddBoundedInteger(filter, 20, 0, 100);
    KeyAt(*p, 0.0, 20);
    KeyAt(*p, 10.0, 30);
    GoTo(*p, 5.0);
    ASSERT_EQ(p->Value(), 25);
    p->SetRange(5, 10);
    EXPECT_EQ(p->Value(), 10);
    EXPECT_EQ(p->KeyCount(), 3);
    EXPECT_EQ(p->KeyState(), kKeyStateAtKey);
    // The other keys are clamped when read.
    EXPECT_EQ(p->ValueAt(10.0), 10);
}

TEST(ParameterIntegerTest, InterpolatesLinearlyAndTruncatesTowardZero) {
    cKeyedFilter filter;
    auto* p = new cParameterInteger(&filter, cWString(u"Offset"), 0, false, 5, 0, cWString(), cWString());
    filter.AddParameter(p);
    KeyAt(*p, 0.0, 0);
    KeyAt(*p, 10.0, 10);
    KeyAt(*p, 20.0, -10);
    struct Case {
        double time;
        int value;
    };
    const Case cases[] = {{0.0, 0}, {2.5, 2}, {9.99, 9}, {10.0, 10}, {12.5, 5}, {17.5, -5}, {19.0, -8}, {25.0, -10}};
    for (const Case& c : cases) {
        EXPECT_EQ(p->ValueAt(c.time), c.value) << c.time;
        p->EvaluateAt(c.time, c.time);
        EXPECT_EQ(p->Value(), c.value) << c.time;
    }
}

TEST(ParameterIntegerTest, EvaluationPassesThroughTheBounds) {
    cKeyedFilter filter;
    cParameterBoundedInteger* p = AddBoundedInteger(filter, 0, 0, 100);
    KeyAt(*p, 0.0, 0);
    KeyAt(*p, 10.0, 100);
    p->SetRange(0, 40); // current time 10: the key at 10 becomes 40
    EXPECT_EQ(p->ValueAt(5.0), 20);
    EXPECT_EQ(p->ValueAt(10.0), 40);
}

TEST(ParameterIntegerTest, LoadTakesTheStoredNumberThroughTheBounds) {
    struct Case {
        const char16_t* stored; // null: absent
        int32_t held;
    };
    // Range [2, 64]; a missing or unreadable number is 0, clamped up to 2.
    const Case cases[] = {
        {u"100", 64}, {nullptr, 2}, {u"17", 17}, {u"-3", 2}, {u"abc", 2}, {u"99999999999", 64}, {u" 12 ", 12}, {u"", 2},
    };
    for (const Case& c : cases) {
        cConfigFile file;
        const cWString section(u"S");
        if (c.stored != nullptr) {
            file.SetString(section, cWString(u"n_value"), c.stored);
        }
        cKeyedFilter filter;
        cParameterBoundedInteger* p = AddBoundedInteger(filter, 10, 2, 64);
        EXPECT_TRUE(p->Load(file, section, cWString(u"n")));
        EXPECT_EQ(p->Value(), c.held) << (c.stored ? cNarrowText(c.stored).Data() : "(absent)");
    }
}

TEST(ParameterIntegerTest, IntegerAndTimeCodeSaveAsDecimalText) {
    cKeyedFilter filter;
    auto* count = new cParameterInteger(&filter, cWString(u"Count"), -42, true, 0, 0, cWString(), cWString());
    auto* frame = new cParameterTimeCode(&filter, cWString(u"Start"), 1234, false, 6, 0, cWString(u"Start"));
    filter.AddParameter(count);
    filter.AddParameter(frame);
    EXPECT_EQ(frame->TypeCode(), kParameterTypeTimeCode);
    EXPECT_EQ(count->TypeCode(), kParameterTypeInteger);
    EXPECT_TRUE(frame->UnitText().IsEmpty());
    EXPECT_EQ(frame->StepValue(), 1);
    KeyAt(*frame, 0.0, 100);
    KeyAt(*frame, 10.0, 200);
    GoTo(*frame, 0.0);

    cConfigFile file;
    const cWString section(u"S");
    count->Save(file, section, cWString(u"c"));
    frame->Save(file, section, cWString(u"t"));
    EXPECT_EQ(file.GetString(section, cWString(u"c_value"), u"").Compare(u"-42"), 0);
    EXPECT_EQ(file.GetString(section, cWString(u"t_value"), u"").Compare(u"100"), 0);

    cKeyedFilter other;
    auto* count2 = new cParameterInteger(&other, cWString(u"Count"), 0, true, 0, 0, cWString(), cWString());
    auto* frame2 = new cParameterTimeCode(&other, cWString(u"Start"), 0, false, 6, 0, cWString(u"Start"));
    other.AddParameter(count2);
    other.AddParameter(frame2);
    count2->Load(file, section, cWString(u"c"));
    frame2->Load(file, section, cWString(u"t"));
    EXPECT_EQ(count2->Value(), -42);
    EXPECT_EQ(frame2->KeyCount(), 2);
    EXPECT_EQ(frame2->ValueAt(5.0), 150);
}

TEST(ParameterIntegerTest, ANotAnimatedIntegerNeverTouchesTheKeyList) {
    cKeyedFilter filter;
    cParameterBoundedInteger* p = AddBoundedInteger(filter, 5, 0, 10, true);
    EXPECT_EQ(filter.KeyList()->FindTrack(3), nullptr);
    p->StoreKey();
    p->SetValue(7);
    p->ToggleKey();
    EXPECT_EQ(filter.KeyList()->KeyCount(0), 0);
    for (double t : {-100.0, 0.0, 3.5, 1e6}) {
        EXPECT_EQ(p->ValueAt(t), 7) << t;
    }
}

} // namespace
