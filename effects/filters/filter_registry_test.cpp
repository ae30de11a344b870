/*
 * Checks the registries through their public functions: a bin is made once on first use, a filter
 * is made by class with a new identity, and the built-in table registers a single time. The
 * entries are process-wide and cannot be removed, so the first two tests share RegisterOnce and
 * use identifiers of their own.
 */
#include "effects/filters/filter_registry.h"

#include <gtest/gtest.h>

#include "effects/bins/bin.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/test_filters.h"

namespace {

// Identifiers used only here, so that registrations of other tests in the same program do not meet them.
constexpr cGUID kCountedBin = cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0d01");
constexpr cGUID kOtherBin = cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0d02");
constexpr cGUID kFilterClass = cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0d03");
constexpr cGUID kUnregistered = cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0dff");

int gBinsMade = 0;

// Wraps CreateFilterBin to count calls, which is how the test sees that a second FindBin makes
// nothing.
cBin* CountingBinCreator(const cGUID& id, const cWString& name) {
    ++gBinsMade;
    return CreateFilterBin(id, name);
}

nFilterStack::cFilter* CreateNamedFilter(const cGUID&, cFilterStack* stack, cConfigFile*) {
    return new nFilterTest::cStepFilter(stack, "registered", true, 0, nullptr);
}

void RegisterOnce() {
    // The static's initialiser runs once per process, whichever test comes first; without it each
    // test would append duplicate entries. The distinctive tokens 41 and 42 show that registration
    // returns its argument.
    static const bool done = [] {
        EXPECT_EQ(RegisterBinClass(41, kCountedBin, cWString(u"Counted"), CountingBinCreator), 41);
        RegisterBinClass(0, kOtherBin, cWString(u"Other"), CreateFilterBin);
        EXPECT_EQ(RegisterFilterClass(42, kFilterClass, cWString(u"Registered"), CreateNamedFilter), 42);
        return true;
    }();
    (void)done;
}

TEST(FilterRegistryTest, BinsAreMadeOnceOnFirstUse) {
    RegisterOnce();
    cBin* bin = FindBin(kCountedBin);
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(FindBin(kCountedBin), bin);
    EXPECT_EQ(gBinsMade, 1);
    EXPECT_EQ(bin->Name(), cWString(u"Counted"));
    EXPECT_EQ(bin->BinAUID(), kCountedBin);

    cBin* other = FindBin(kOtherBin);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, bin);
    EXPECT_EQ(FindBin(kUnregistered), nullptr);
}

TEST(FilterRegistryTest, FiltersAreCreatedByClassWithAFreshIdentity) {
    RegisterOnce();
    cFilterStack stack(cWString(u"stack"));
    const cGUID stored = cGUID::Parse("11111111-2222-3333-4444-555555555555");
    nFilterStack::cFilter* filter = CreateFilter(kFilterClass, stored, &stack, nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Stack(), &stack);
    // The stored identifier is passed in but must not become the filter's own.
    EXPECT_NE(filter->InstanceAUID(), stored);
    EXPECT_TRUE(filter->InstanceAUID().IsSet());
    delete filter;

    EXPECT_EQ(CreateFilter(kUnregistered, stored, &stack, nullptr), nullptr);
    EXPECT_EQ(RegisteredFilterName(kFilterClass), cWString(u"Registered"));
    EXPECT_TRUE(RegisteredFilterName(kUnregistered).IsEmpty());
}

TEST(FilterRegistryTest, BuiltinFiltersRegisterOnlyOnce) {
    RegisterBuiltinFilters();
    // Compared before and after rather than with a fixed number, since other registrations in the
    // program add to the count.
    const int32_t count = RegisteredFilterCount();
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterCount(), count);
}

} // namespace
