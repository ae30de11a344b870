// The spare panel's stored mode and its apply: the mode read back held to 1 .. 4, the chosen combination run on the
// current image through the image operation runner, and a missing spare image named to the user.
#include "panels/animation/spare_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/image_change.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// The warning hook's lambda captures nothing, so it reaches the messages through this vector at
// file scope. SetUp empties it, which lets a test count its own warnings from zero.
std::vector<std::string> gSpareWarnings;

class SparePanelTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(12, 8, u"Spare");
        ASSERT_TRUE(WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", "[Main]\n"));
        std::filesystem::create_directories(mFolder.Path() + "/root");
        cConfigManager::Get()->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        ReplaceSpareImage(nullptr);
        gSpareWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gSpareWarnings.push_back(Narrow(message)); });
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ReplaceSpareImage(nullptr);
        // The mode outlives the fixture, so it goes back to 1 and a later test does not start with
        // the mode left here.
        SetSpareMode(1);
        cClipTest::TearDown();
    }

    cTempFolder mFolder;
};

TEST_F(SparePanelTest, TheStoredModeIsHeldToTheFourModes) {
    const struct {
        const char* stored;
        // In each case with a stored text, the mode set before differs from the mode expected, so
        // a load that did nothing would fail. The last case stores nothing and expects the 2 set
        // before to stay.
        int32_t before, loaded;
    } cases[] = {{"7", 2, 4}, {"5", 2, 4}, {"-2", 3, 1}, {"0", 3, 1}, {"3", 1, 3}, {nullptr, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "absent");
        // The section goes before each case, or the last one would find the "3" of the case before
        // it.
        cConfigManager::Get()->ConfigFile()->RemoveSection(cWString(u"Spare"));
        if (c.stored != nullptr)
            SetConfigString(cWString(u"Spare"), cWString(u"Mode"), Wide(c.stored));
        SetSpareMode(c.before);
        LoadSpareSettings();
        EXPECT_EQ(GetSpareMode(), c.loaded);
    }
    SetSpareMode(3);
    SaveSpareSettings();
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"Spare"), cWString(u"Mode"), cWString())), "3");
}

TEST_F(SparePanelTest, ApplyCombinesTheSpareIntoTheCurrentImageOrNamesItsAbsence) {
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    const cRGBAPixel colour{30, 60, 90, 255};
    image->FillRect(0, 0, image->Width() - 1, image->Height() - 1, &colour);
    SaveCurrentImageForUndo();

    SetSpareMode(4);
    EXPECT_FALSE(ApplySpareCombination());
    ASSERT_EQ(gSpareWarnings.size(), 1u) << "no spare image: the user is told";
    EXPECT_EQ(image->At(3, 3), colour);

    // An opaque spare over the left half: removing the image where the spare is opaque clears that half only.
    cRGBABlock* spare = EnsureSpareImage();
    ASSERT_NE(spare, nullptr);
    spare->Clear();
    const cRGBAPixel opaque{0, 0, 0, 255};
    // At a width of 12 the spare is filled up to column 12 / 2 - 1 = 5. Column 1 then lies under
    // it and must be cleared, while column 10 lies outside and must keep its colour.
    spare->FillRect(0, 0, image->Width() / 2 - 1, image->Height() - 1, &opaque);
    EXPECT_TRUE(ApplySpareCombination());
    EXPECT_EQ(gSpareWarnings.size(), 1u);
    // The current image is asked for again, so the checks do not depend on the earlier pointer
    // still being the current image after the apply.
    cRGBABlock* after = GetCurrentImage();
    EXPECT_EQ(after->At(1, 3), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(after->At(after->Width() - 2, 3), colour);
}

} // namespace
