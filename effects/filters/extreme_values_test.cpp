// Every filter of the add-filter catalogue loaded from a stored stack whose parameters and keys all hold one extreme
// number (not a number, the infinities, the largest and tiniest reals, 0, the 32-bit ends, and each bounded number
// just outside its range): the stack loads, renders a frame and shows its overlay and handles in bounded time and
// bounded drawing, and the values it then holds are numbers within their ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/internal/clip_test_support.h"
#include "effects/filters/internal/extreme_value_cases.h"
#include "effects/stack_panel/filter_catalogue.h"

namespace {

using namespace nFilterStack;
using namespace nExtremeValues;

// The frame is kept small: the walk renders every filter eleven times in the sanitized build.
constexpr int32_t kExtremeFrame = 48;

class ExtremeValuesTest : public cClipTest {
protected:
    void SetUp() override {
        RegisterBuiltinFilters();
        OpenDocument(kExtremeFrame, kExtremeFrame, u"Extreme");
    }
};

// A parameter's value as the filter holds it after the load: every real of it a number, and a bounded one within
// its range.
void ExpectHeldValuesInRange(cFilter& filter) {
    for (int32_t i = 0; i < filter.ParameterCount(); ++i) {
        std::vector<cPrefixedParameter> parameters;
        CollectParameters(filter.Parameter(i), "", parameters);
        for (const cPrefixedParameter& p : parameters) {
            SCOPED_TRACE(NarrowText(p.parameter->Name()));
            if (auto* bounded = dynamic_cast<cParameterBoundedDouble*>(p.parameter)) {
                EXPECT_GE(bounded->Value(), bounded->Minimum());
                EXPECT_LE(bounded->Value(), bounded->Maximum());
            } else if (auto* real = dynamic_cast<cParameterDouble*>(p.parameter)) {
                EXPECT_TRUE(std::isfinite(real->Value()));
            }
            if (auto* whole = dynamic_cast<cParameterBoundedInteger*>(p.parameter)) {
                EXPECT_GE(whole->Value(), whole->Minimum());
                EXPECT_LE(whole->Value(), whole->Maximum());
            }
        }
    }
}

TEST_F(ExtremeValuesTest, EveryCatalogueFilterHoldsAgainstEveryExtremeNumber) {
    int32_t filters = 0;
    for (const cCatalogueEntry& entry : FilterCatalogue()) {
        if (entry.kind != kCatalogueFilter)
            continue;
        ++filters;
        for (const cExtremeValue& value : ExtremeValues()) {
            SCOPED_TRACE("filter " + std::to_string(entry.id) + " " + NarrowText(RegisteredFilterName(entry.classAUID)) +
                         ", value " + value.name);
            cConfigFile file;
            ASSERT_TRUE(WriteExtremeStack(entry.classAUID, value, file));
            const cCaseResult result = RunExtremeStack(file, kExtremeFrame, kExtremeFrame);
            EXPECT_EQ(result.filters, 1);
            EXPECT_EQ(result.renderResult, 0);
            // Generous for the sanitized build: the faults this guards against took minutes.
            EXPECT_LT(result.seconds, 5.0);
            EXPECT_LT(result.drawn, 1000000);

            cFilterStack stack(cWString(u"held"));
            stack.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/nonexistent/extreme")), false, true);
            ASSERT_EQ(stack.FilterCount(), 1);
            for (const double time : {0.0, 5.0, 10.0, 1e6}) {
                stack.SetTimeAll(time);
                ExpectHeldValuesInRange(*stack.FilterAt(0));
            }
        }
    }
    EXPECT_EQ(filters, 90);
}

} // namespace
