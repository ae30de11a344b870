// Scripts handed to the headless first instance use the spare page and the current-image utilities: the bounding
// box of the current image's pixels in both formats, mirroring, and the spare page made, overwritten and dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"
#include "shell/unattended_run.h"

namespace {

// Filled by the warning hook that SetUp installs, one entry for each message; Run empties it
// before a script starts.
std::vector<std::string> gSparePrinted;

class SparePageScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        // The spare page is not held by the fixture, so it is dropped here and again in TearDown
        // to keep tests apart.
        ReplaceSpareImage(nullptr);
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gSparePrinted.push_back(Narrow(message)); });
        // TearDown puts this value back, so the switch does not leak into later tests.
        mUnattended = IsUnattendedRun();
        SetUnattendedRun(true);
    }
    void TearDown() override {
        SetUnattendedRun(mUnattended);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ReplaceSpareImage(nullptr);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }

    // The printed lines of the script.
    std::vector<std::string> Run(const std::string& text) {
        gSparePrinted.clear();
        const std::string script = mBase + "/spare.tlx";
        EXPECT_TRUE(WriteTestFile(script, text));
        // A fatal ASSERT cannot stand in a function that returns a value, so a failed hand-over is
        // noted and the lines are still returned.
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        return gSparePrinted;
    }

    bool mUnattended = false;
};

TEST_F(SparePageScriptTest, TheBoundingBoxOfTheCurrentImageInBothFormats) {
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    image->Clear();
    // Six queries print one line each. The last three have a format without a name, a word too
    // many and an unknown name: they answer -1 even when the image is empty.
    const std::string queries = "cv_imagegetbound\nprint result\ncv_imagegetbound format xyxy\nprint result\n"
                                "cv_imagegetbound FORMAT XYWH\nprint result\ncv_imagegetbound format\nprint result\n"
                                "cv_imagegetbound format XYXY more\nprint result\ncv_imagegetbound format ABCD\n"
                                "print result\n";
    EXPECT_EQ(Run(queries), (std::vector<std::string>{"empty", "empty", "empty", "-1", "-1", "-1"}));
    image->At(5, 7) = {0, 0, 0, 1}; // a pixel counts whenever its word is not 0
    image->At(20, 9) = {10, 20, 30, 255};
    // Both ends count: columns 5 to 20 give 20 - 5 + 1 = 16, rows 7 to 9 give 3.
    EXPECT_EQ(Run(queries), (std::vector<std::string>{"5 7 16 3", "5 7 20 9", "5 7 16 3", "-1", "-1", "-1"}));
    // Mirrored left to right and then top to bottom: the box follows.
    const int32_t w = image->Width(), h = image->Height();
    // Column x moves to w - 1 - x, so 20 becomes the left edge w - 21 and 5 the right edge w - 6.
    // The second flip works on the mirrored image: rows 9 and 7 become h - 10 and h - 8.
    const std::vector<std::string> mirrored =
        Run("cv_flipimagex\ncv_imagegetbound format xyxy\nprint result\ncv_flipimagey\n"
            "cv_imagegetbound format xyxy\nprint result\n");
    EXPECT_EQ(mirrored, (std::vector<std::string>{std::to_string(w - 21) + " 7 " + std::to_string(w - 6) + " 9",
                                                  std::to_string(w - 21) + " " + std::to_string(h - 10) + " " +
                                                      std::to_string(w - 6) + " " + std::to_string(h - 8)}));
    // The box does not tell which pixel went where: the coloured one, from (20, 9), must end in
    // its top left corner.
    EXPECT_EQ(image->At(w - 21, h - 10), (cRGBAPixel{10, 20, 30, 255}));
}

TEST_F(SparePageScriptTest, TheSparePageIsMadeOverwrittenAndDropped) {
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    const cRGBAPixel first{1, 2, 3, 255}, second{40, 50, 60, 255};
    image->FillRect(0, 0, image->Width() - 1, image->Height() - 1, &first);
    Run("cv_sparecopy\n");
    cRGBABlock* spare = GetSpareImage();
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->At(3, 3), first);
    image->FillRect(0, 0, image->Width() - 1, image->Height() - 1, &second);
    Run("cv_copytospare\n");
    // Because the block is the same one, the earlier pointer may be read again below.
    EXPECT_EQ(GetSpareImage(), spare) << "one spare page, overwritten without a question";
    EXPECT_EQ(spare->At(3, 3), second);
    // The second command runs with no spare page left and must do nothing.
    Run("cv_sparekill\ncv_killspare\n");
    EXPECT_EQ(GetSpareImage(), nullptr);
}

} // namespace
