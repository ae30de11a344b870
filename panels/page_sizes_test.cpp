/*
 * Checks the preset parser on small files written to a temporary folder, then the complete list
 * and the presets shipped with the program. Read writes a text and parses it, and Keep hands
 * entries to the fixture, which deletes them in TearDown. Entries from GetPageSizes are not passed
 * to Keep, because that function deletes them itself.
 */
#include "panels/page_sizes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

struct sPresetCase {
    const char* what;
    const char* text;
    std::string name;
    int32_t width;
    int32_t height;
    double rate;
    double aspect;
    int32_t field;
};

class PageSizePresetsTest : public ::testing::Test {
protected:
    // The presets a file of this text gives.
    cPointerArray Read(const std::string& text) {
        // The same path is written anew on each call, so one test can run many texts through one
        // file.
        WriteTestFile(mPath, text);
        cPointerArray list;
        ReadPageSizePresets(mPath, list);
        return list;
    }
    void TearDown() override {
        for (cConfigPageSize* entry : mOwned) {
            delete entry;
        }
    }
    // Call this once per entry: keeping the same index twice would delete the entry twice in
    // TearDown. Further checks on a kept entry go through PageSizeAt.
    cConfigPageSize* Keep(const cPointerArray& list, int32_t i) {
        mOwned.push_back(PageSizeAt(list, i));
        return mOwned.back();
    }

    cTempFolder mFolder;
    // Built from mFolder, so it must stay declared after it; members are initialised in
    // declaration order.
    const std::string mPath = mFolder.Path() + "/pagesize.conf";
    std::vector<cConfigPageSize*> mOwned;
};

TEST_F(PageSizePresetsTest, PresetLines) {
    const sPresetCase cases[] = {
        {"quoted name with a blank", "  config = \"HD Full\" 1920 1080 25 1 0", "HD Full", 1920, 1080, 25.0, 1.0, 0},
        {"unquoted name is one word", "Config=PAL 720 576 25 1.0666 2", "PAL", 720, 576, 25.0, 1.0666, 2},
        {"only a name takes the defaults", "Config = \"Bare\"", "Bare", 720, 576, 25.0, 1.0, 0},
        {"unclosed quote runs to the end", "Config = \"Open name", "Open name", 720, 576, 25.0, 1.0, 0},
        {"some numbers", "Config = Half 960 540 12.5", "Half", 960, 540, 12.5, 1.0, 0},
    };
    for (const sPresetCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The section header is put in front here, so the case texts hold just the preset line.
        const cPointerArray list = Read(std::string("[PageSize]\n") + c.text + "\n");
        // The count is asserted, not merely expected, because Keep on an empty list would read
        // past its end.
        ASSERT_EQ(list.Count(), 1);
        const cConfigPageSize* entry = Keep(list, 0);
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->width, c.width);
        EXPECT_EQ(entry->height, c.height);
        EXPECT_DOUBLE_EQ(entry->frameRate, c.rate);
        EXPECT_DOUBLE_EQ(entry->pixelAspect, c.aspect);
        EXPECT_EQ(entry->fieldMode, c.field);
    }
}

TEST_F(PageSizePresetsTest, OnlyTheSectionCounts) {
    // Four traps surround the two valid presets: a Config line before the section, a comment,
    // another key, and a Config line after an indented header. The section name in lower case and
    // the indented "Config = C" must still count.
    const cPointerArray list = Read("; comment\nConfig = \"Before\" 1 1\n[pagesize]\n; note\nConfig = A 10 20\n"
                                    "Other = B 30 40\n Config = C 50 60\n [Next]\nConfig = \"After\" 1920 1080 25 1 0\n");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Keep(list, 0)->name, "A");
    EXPECT_EQ(Keep(list, 1)->name, "C");
    EXPECT_EQ(PageSizeAt(list, 1)->height, 60);
}

TEST_F(PageSizePresetsTest, MissingFileAddsNothing) {
    cPointerArray list;
    ReadPageSizePresets(mFolder.Path() + "/none.conf", list);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PageSizePresetsTest, ListComesFromTheInstalledFileAndIsRebuiltOnEachCall) {
    // No display, clipboard image, custom brush or project here: only the installation's presets are listed.
    WriteTestFile(mFolder.Path() + "/install/data/pagesize.conf", "[PageSize]\nConfig = \"HD\" 1920 1080 25 1 0\n");
    WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", "[Main]\n");
    cScopedEnv configHome{"XDG_CONFIG_HOME", mFolder.Path() + "/xdg"};
    cConfigManager::Get()->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
    const cPointerArray& first = GetPageSizes(true);
    ASSERT_EQ(first.Count(), 1);
    EXPECT_EQ(PageSizeAt(first, 0)->name, "HD");
    // The second call deletes the first call's entries (the sanitiser sees a leak or a double delete otherwise).
    const cPointerArray& second = GetPageSizes(false);
    // From here on the reference named first refers to a deleted list; only second may be read.
    ASSERT_EQ(second.Count(), 1);
    EXPECT_EQ(PageSizeAt(second, 0)->width, 1920);
    cConfigManager::Destroy();
}

TEST_F(PageSizePresetsTest, ShippedPresetsAreReadable) {
    cPointerArray list;
    ReadPageSizePresets(std::string(CORVANA_SOURCE_DIR) + "/data/data/pagesize.conf", list);
    // Asserting a minimum keeps the loop below from passing on an empty list when the file isn't
    // found.
    ASSERT_GE(list.Count(), 10);
    for (int32_t i = 0; i < list.Count(); ++i) {
        const cConfigPageSize* entry = Keep(list, i);
        SCOPED_TRACE(entry->name);
        EXPECT_FALSE(entry->name.empty());
        EXPECT_GT(entry->width, 0);
        EXPECT_GT(entry->height, 0);
        EXPECT_GT(entry->frameRate, 0.0);
        EXPECT_GT(entry->pixelAspect, 0.0);
        EXPECT_TRUE(entry->fieldMode >= 0 && entry->fieldMode <= 2);
    }
}

} // namespace
