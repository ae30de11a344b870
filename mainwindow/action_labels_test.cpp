// Every built-in row's label text is in the shipped English texts as "Group:Item", so that no menu or list of
// actions shows a placeholder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/localisation.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"
#include "mainwindow/action_table.h"

namespace {

namespace fs = std::filesystem;

} // namespace

TEST(ActionLabelTexts, EveryBuiltInRowHasAGroupAndAnItem) {
    const fs::path english = fs::path(CORVANA_SOURCE_DIR) / "data" / "data" / "english.corvana.loc";
    const std::string englishPath = english.string();
    cLocalizedTextTable* shipped =
        ParseLocalizedTextFile(cFilePath(MultiByteToWString(englishPath.c_str(), 1)), nullptr, false);
    ASSERT_NE(shipped, nullptr);
    // The rows' texts go into the program's main table, where the labels are looked up.
    for (int32_t i = 0; i < kBuiltInActionCount; ++i) {
        const char* text = GetLocalizedTextFromTable(shipped, BuiltInActionTable[i].textId);
        SetLocalizedText(nullptr, BuiltInActionTable[i].textId, text, 0, MultiByteToWString(text, 1));
    }
    FreeLocalizedTextTable(shipped);

    RebuildActionTable();
    for (int32_t i = 0; i < kBuiltInActionCount; ++i) {
        const char* name = BuiltInActionTable[i].name;
        const cWString label = FindActionLabel(name);
        cWString group;
        cWString item;
        SplitActionLabel(label, group, item);
        EXPECT_FALSE(group.IsEmpty()) << name << ": \"" << Narrow(label) << '"';
        EXPECT_FALSE(item.IsEmpty()) << name << ": \"" << Narrow(label) << '"';
        EXPECT_EQ(Narrow(label).find("TODO"), std::string::npos) << name;
    }
    EXPECT_EQ(Narrow(FindActionLabel("LayerDuplicate")), "Layer:Duplicate");
    EXPECT_EQ(Narrow(FindActionLabel("Undo")), "Edit:Undo");
    FreeActionTable();
    FreeAllLocalizedTextTables();
}
