#include "effects/stack_panel/filter_catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "config/localisation.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/stack_panel/internal/catalogue_test_support.h"
#include "gui/menu.h"

namespace {

using namespace nFilterStack;

// Blender's menu id.
constexpr int32_t kBlenderId = 68;

class FilterCatalogueTest : public ::testing::Test {
protected:
    // The groups' texts as the program's text file gives them (the catalogue reads them when it is first built):
    // the submenus are told apart by their names.
    void SetUp() override {
        RegisterBuiltinFilters();
        const std::pair<uint32_t, const char16_t*> groups[] = {
            {25940, u"Distort"}, {25941, u"Blur"},     {25942, u"Stylize"},     {25943, u"Motion"}, {25944, u"Generate"},
            {25945, u"Color"},   {25946, u"Keying"},   {25947, u"Transitions"}, {25948, u"Paint"}};
        for (const auto& [id, text] : groups) {
            const cWString wide(text);
            SetLocalizedText(nullptr, id, cNarrowText(wide).Data(), 0, wide);
        }
    }

    static int32_t TreeSize(const cAIMenuItem* tree) {
        int32_t n = 0;
        while (tree != nullptr && tree[n].label != nullptr)
            ++n;
        return n;
    }
    // The ids of a submenu's rows in order (separators as -2).
    static std::vector<int32_t> RowIds(const cAIMenuItem* tree) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < TreeSize(tree); ++i)
            ids.push_back(tree[i].id);
        return ids;
    }

    cFilterStack mStack{cWString(u"Catalogue")};
};

// The catalogue's nine groups in menu order, each group's rows as the menu ids of its filters with -2 for a
// separator: every id 1 to 90 appears once, and the ids are not in order where the group says so (the wipes).
TEST_F(FilterCatalogueTest, GroupsTheNinetyFiltersInNineSubmenus) {
    const std::vector<std::vector<int32_t>> groups = {
        {1, 2, -2, 3, 4, 5, 6, -2, 7, 8, -2, 9},
        {10, 11, 12, 13, 14, -2, 15, 16, 17, 18, -2, 19, -2, 20, 21, 22, 23, 24, 25},
        {26, 27, 28, -2, 29, 30, -2, 31, 32, -2, 33, 34, 35},
        {36, 37, -2, 38, 39, 40, 41},
        {42, -2, 43, -2, 44, 45, 46},
        {47},
        {48, 49, -2, 50, -2, 51, 52, 53, 54, -2, 55, 56, 57, -2, 58, 59, -2, 60, 61, 62},
        {63, 64, 65, -2, 66, 67, 68, -2, 69, 70, 71, 72, 73, -2, 74, 75, 76, -2, 77, 78, 79, 80, 81, 82, -2, 83},
        {84, 85, 86, 87, 88, 89, 90},
    };
    std::unique_ptr<cAIMenu> menu(BuildAddFilterMenu(mStack));
    ASSERT_NE(menu, nullptr);
    const cAIMenuItem* top = menu->BuildTree();
    ASSERT_EQ(TreeSize(top), 3 + 9);
    EXPECT_EQ(top[0].id, kMenuIdSimpleModeOff);
    EXPECT_EQ(top[1].id, kMenuIdSimpleModeOn);
    EXPECT_EQ(top[2].id, kMenuSeparatorId);
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(top[3 + g].id, kMenuSubmenuId);
        EXPECT_EQ(RowIds(top[3 + g].children), groups[g]);
    }

    // The flat list agrees: one entry per filter, each with its own class, and only registered classes enabled.
    std::set<int32_t> ids;
    std::set<cWString> classes;
    int32_t opened = 0, closed = 0;
    for (const cCatalogueEntry& entry : FilterCatalogue()) {
        opened += entry.kind == kCatalogueOpen ? 1 : 0;
        closed += entry.kind == kCatalogueClose ? 1 : 0;
        if (entry.kind != kCatalogueFilter) {
            EXPECT_EQ(entry.id, -1);
            EXPECT_FALSE(entry.classAUID.IsSet());
            continue;
        }
        ids.insert(entry.id);
        EXPECT_TRUE(entry.classAUID.IsSet()) << entry.id;
        classes.insert(entry.classAUID.ToString());
    }
    EXPECT_EQ(opened, 9);
    EXPECT_EQ(closed, 9);
    EXPECT_EQ(ids.size(), 90u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 90);
    EXPECT_EQ(classes.size(), 90u);

    // Every row is greyed exactly when its class is not registered; the built filters are usable, and once the
    // program's filters are registered no row of the nine submenus is greyed.
    const std::set<int32_t> built = {kBlenderId, 70, 71, 77, 10, 13, 14, 17, 34, 4, 7, 8, 11, 15, 31, 36, 83, 22, 37,
                                     51, 47, 25, 12, 48, 39, 2, 3, 32, 1, 69, 9, 23, 38, 40, 73, 87,
                                     29, 33, 44, 66, 67, 80, 81, 82, 84, 85, 86, 88, 89, 90, 64, 16, 24, 26, 76, 20, 21, 19, 35, 54, 78, 79, 65, 75, 30, 72, 74, 63, 41, 18, 5, 58, 52, 53, 62, 49, 57, 56};
    for (size_t g = 0; g < groups.size(); ++g) {
        const cAIMenuItem* rows = top[3 + g].children;
        for (int32_t i = 0; i < TreeSize(rows); ++i) {
            if (rows[i].id == kMenuSeparatorId)
                continue;
            const bool disabled = (rows[i].flags & kMenuItemDisabled) != 0;
            EXPECT_FALSE(disabled) << rows[i].id;
            EXPECT_EQ(disabled, RegisteredFilterName(FindCatalogueEntry(rows[i].id)->classAUID).IsEmpty())
                << rows[i].id;
            if (built.count(rows[i].id) != 0) {
                EXPECT_FALSE(disabled) << rows[i].id;
            }
        }
    }
    const cAIMenuItem* stylize = top[3 + 7].children;
    for (int32_t i = 0; i < TreeSize(stylize); ++i) {
        if (stylize[i].id == kMenuSeparatorId)
            continue;
        const bool disabled = (stylize[i].flags & kMenuItemDisabled) != 0;
        EXPECT_EQ(disabled, built.count(stylize[i].id) == 0) << stylize[i].id;
    }
    EXPECT_EQ(FindCatalogueEntry(kBlenderId)->classAUID, cFSFBlender::StaticClassAUID());
}

// Opening the menu again builds the catalogue once: the list keeps its entries and the menus are alike; the mode
// items mark the stack's current mode.
TEST_F(FilterCatalogueTest, MenuRebuildsKeepOneCatalogueAndMarkTheMode) {
    const std::vector<cCatalogueEntry>& catalogue = FilterCatalogue();
    const size_t size = catalogue.size();
    std::unique_ptr<cAIMenu> first(BuildAddFilterMenu(mStack));
    mStack.SetSingleFilterMode(1);
    std::unique_ptr<cAIMenu> second(BuildAddFilterMenu(mStack));
    EXPECT_EQ(FilterCatalogue().size(), size);
    EXPECT_EQ(&FilterCatalogue(), &catalogue);
    ASSERT_EQ(first->mCount, second->mCount);
    EXPECT_EQ(first->mCount, 3 + 90 + int32_t(size) - 90 - 18);
    EXPECT_EQ(first->mItems[0].flags & kMenuItemMarked, kMenuItemMarked);
    EXPECT_EQ(first->mItems[1].flags & kMenuItemMarked, 0u);
    EXPECT_EQ(second->mItems[0].flags & kMenuItemMarked, 0u);
    EXPECT_EQ(second->mItems[1].flags & kMenuItemMarked, kMenuItemMarked);
}

// Choosing a filter adds a new filter of its class at the end of the stack; ids that name no filter, classes that are
// not built and a cancelled menu leave the stack as it was.
TEST_F(FilterCatalogueTest, ChoosingAFilterAddsItAtTheEnd) {
    RunAddFilterMenuItem(mStack, kBlenderId, nullptr);
    ASSERT_EQ(mStack.FilterCount(), 1);
    cFilter* first = mStack.FilterAt(0);
    EXPECT_EQ(first->ClassAUID(), cFSFBlender::StaticClassAUID());
    cFilter* second = AddFilterById(mStack, kBlenderId);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mStack.FilterCount(), 2);
    EXPECT_EQ(mStack.FilterAt(0), first);
    EXPECT_EQ(mStack.FilterAt(1), second);
    EXPECT_NE(first->InstanceAUID(), second->InstanceAUID());

    for (const int32_t id : {nCatalogueTest::UnbuiltFilterId(), 0, 91, 9999, -1, -5}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(AddFilterById(mStack, id), nullptr);
        RunAddFilterMenuItem(mStack, id, nullptr);
        EXPECT_EQ(mStack.FilterCount(), 2);
    }
}

// The simple mode keeps only the selected filter (the last one without a selection), a new filter then replaces the
// one there, choosing the active mode again changes nothing, and the other item switches it off.
TEST_F(FilterCatalogueTest, SimpleModeKeepsOneFilter) {
    AddFilterById(mStack, kBlenderId);
    cFilter* b = AddFilterById(mStack, kBlenderId);
    AddFilterById(mStack, kBlenderId);
    RunAddFilterMenuItem(mStack, kMenuIdSimpleModeOn, b);
    EXPECT_EQ(mStack.GetSingleFilterMode(), 1);
    ASSERT_EQ(mStack.FilterCount(), 1);
    EXPECT_EQ(mStack.FilterAt(0), b);

    RunAddFilterMenuItem(mStack, kMenuIdSimpleModeOn, nullptr); // already on: nothing happens
    EXPECT_EQ(mStack.FilterAt(0), b);
    cFilter* c = AddFilterById(mStack, kBlenderId);
    ASSERT_EQ(mStack.FilterCount(), 1);
    EXPECT_EQ(mStack.FilterAt(0), c);

    RunAddFilterMenuItem(mStack, kMenuIdSimpleModeOff, nullptr);
    EXPECT_EQ(mStack.GetSingleFilterMode(), 0);
    RunAddFilterMenuItem(mStack, kMenuIdSimpleModeOff, nullptr);
    EXPECT_EQ(mStack.GetSingleFilterMode(), 0);
    AddFilterById(mStack, kBlenderId);
    EXPECT_EQ(mStack.FilterCount(), 2);

    // Without a selected filter the last one stays.
    cFilter* last = mStack.FilterAt(1);
    RunAddFilterMenuItem(mStack, kMenuIdSimpleModeOn, nullptr);
    ASSERT_EQ(mStack.FilterCount(), 1);
    EXPECT_EQ(mStack.FilterAt(0), last);
}

} // namespace
