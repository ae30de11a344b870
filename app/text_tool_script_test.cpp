// A Tolvex script handed to the headless first instance chooses the text tool with cv_texttool, sets its font, size
// and text (a text with blanks or capitals written in double quotes inside single quotes, which the script language
// hands on as they are) and writes the text with a dot at the pen position: the ink lies in the box FreeType gives for
// the text there, one run of columns per letter, and nothing outside; cv_undo takes it away again. The tool's settings
// go into the configuration set's config.ini and come back from it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/airbrush_script_test_support.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/image_change.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "mainwindow/display_modes.h"
#include "platform/instance_link.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/text/internal/text_measure_test_support.h"
#include "tools/text/text_tool.h"

namespace {

constexpr const char* kTextToolScriptCommands[] = {"cv_texttool", "cv_dot", "cv_undo", "cv_airbrush", "cv_rect",
                                                    "cv_line"};

std::vector<std::string> gTextToolPrinted;

class TextToolScriptTest : public cAirbrushScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        RegisterTextTool();
        gTextToolPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gTextToolPrinted.push_back(Narrow(message)); });
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        RegisterToolFactory(kToolKindTextTool, nullptr);
        TearDownDrawing(kTextToolScriptCommands);
    }

    // Runs the commands as one script that prints each command's answer after "<index>=".
    void RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i) {
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        }
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gTextToolPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        ASSERT_EQ(gTextToolPrinted.size(), commands.size()) << "every command ran";
    }

    // The layer's frame, with the drawing still pending in the current image stored as the next edit stores it.
    static std::unique_ptr<cRGBABlock> StoredFrame() {
        EXPECT_EQ(SaveCurrentImageForUndo(), 0);
        const cMultiProject* clip = GetCurrentProject();
        auto image = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        EXPECT_EQ(clip->mCurrentLayer->GetImage(*image, clip->mCurrentFrame), 1);
        return image;
    }
};

TEST_F(TextToolScriptTest, AScriptWritesTheTextAtThePenAndUndoTakesItAway) {
    const std::unique_ptr<cRGBABlock> before = StoredFrame();
    // The reset leaves the canvas showing every row again.
    StoreDisplayModeFlags(kDisplayModeOddRows);
    RunScript("write",
              {"cv_texttool reset",
               "cv_texttool font '\"DejaVu Sans\"' letter 0 size 40 angle off csize 0 copacity 0 string '\"HIL\"'",
               "cv_dot 160 100 0"});
    EXPECT_EQ(gTextToolPrinted[1].rfind("1= font \"", 0), 0u) << gTextToolPrinted[1];
    EXPECT_NE(gTextToolPrinted[1].find("\" letter 1 size 50.000000 angle 0.000000 csize \"10;"), std::string::npos)
        << gTextToolPrinted[1];
    ASSERT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindTextTool);
    EXPECT_EQ(GetDisplayModeFlags(), 0u);
    const std::unique_ptr<cRGBABlock> after = StoredFrame();

    const nTextMeasureTest::cFreeTypeLine line = nTextMeasureTest::MeasureWithFreeType("DejaVu Sans", u"HIL", 40);
    ASSERT_TRUE(line.valid);
    // cv_dot puts the pen on the pixel's centre; the text is centred on its advance, its baseline through the pen.
    const double penX = 160.5 - line.advance / 2, baseline = 100.5;
    int32_t x0 = after->Width(), y0 = after->Height(), x1 = -1, y1 = -1;
    std::vector<bool> inkColumn(size_t(after->Width()), false);
    for (int32_t y = 0; y < after->Height(); ++y) {
        for (int32_t x = 0; x < after->Width(); ++x) {
            if (after->Row(y)[x] == before->Row(y)[x]) {
                continue;
            }
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            inkColumn[size_t(x)] = true;
        }
    }
    ASSERT_GE(x1, 0) << "the text left ink";
    EXPECT_NEAR(x0, std::floor(penX + line.left), 1.0);
    EXPECT_NEAR(x1, std::floor(penX + line.right), 1.0);
    EXPECT_NEAR(y0, std::floor(baseline + line.top), 1.0);
    EXPECT_NEAR(y1, std::floor(baseline + line.bottom), 1.0);
    std::vector<int32_t> runStarts;
    for (size_t x = 0; x < inkColumn.size(); ++x) {
        if (inkColumn[x] && (x == 0 || !inkColumn[x - 1])) {
            runStarts.push_back(int32_t(x));
        }
    }
    ASSERT_EQ(runStarts.size(), 3u) << "one run of ink per letter";
    for (size_t i = 0; i < runStarts.size(); ++i) {
        EXPECT_NEAR(runStarts[i], std::floor(penX + line.glyphLeft[i]), 1.0) << "letter " << i;
    }

    RunScript("undo", {"cv_undo"});
    const std::unique_ptr<cRGBABlock> undone = StoredFrame();
    for (int32_t y = 0; y < undone->Height(); ++y) {
        for (int32_t x = 0; x < undone->Width(); ++x) {
            ASSERT_EQ(undone->Row(y)[x], before->Row(y)[x]) << x << "," << y;
        }
    }
}

// Only the part of a stroke where a letter can still touch the page is stepped along: a rectangle around the whole
// plane a script may name draws nothing and ends at once, and a line from far off the page leaves its letters where
// it crosses the page, in letter mode and in string mode with an outline (drawn as images) alike.
TEST_F(TextToolScriptTest, AStrokeFarOffThePageStampsOnlyWhereItsLettersTouchThePage) {
    for (const char* mode : {"letter 1", "letter 0 outline 2"}) {
        SCOPED_TRACE(mode);
        const std::unique_ptr<cRGBABlock> before = StoredFrame();
        const auto began = std::chrono::steady_clock::now();
        RunScript("far", {"cv_texttool reset",
                          std::string("cv_texttool font '\"DejaVu Sans\"' size 12 angle off csize 0 copacity 0 "
                                      "string '\"HIL\"' ") +
                              mode,
                          "cv_rect -2147483648 -2147483648 2147483647 2147483647 0",
                          "cv_line -147483648 100 160 100 0 0"});
        // Many seconds when every letter along the whole outline was drawn.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        const std::unique_ptr<cRGBABlock> after = StoredFrame();
        int32_t changed = 0, astray = 0;
        for (int32_t y = 0; y < after->Height(); ++y) {
            for (int32_t x = 0; x < after->Width(); ++x) {
                if (after->Row(y)[x] == before->Row(y)[x]) {
                    continue;
                }
                ++changed;
                astray += std::abs(y - 100) > 24 || x > 190 ? 1 : 0;
            }
        }
        EXPECT_GT(changed, 0) << "the line left its letters on the page";
        EXPECT_EQ(astray, 0) << "ink away from the line";
        RunScript("undo", {"cv_undo"});
    }
}

TEST_F(TextToolScriptTest, TheSettingsGoThroughConfigIni) {
    RunScript("set",
              {"cv_texttool font '\"DejaVu Serif\"' size 33 letter 0 outline 3 string '\"In the file\"' con_size t"});
    cTool* tool = GetCurrentTool();
    ASSERT_NE(AsTextTool(tool), nullptr);
    ASSERT_EQ(tool->SavePreset(tool, nullptr, cWString(u"Text Tool")), 1);
    // Written to the disk and read again, as the next start reads it.
    ASSERT_TRUE(SaveConfiguration());
    cConfigManager::Destroy();
    cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
    ASSERT_NE(GetConfigFile(nullptr), nullptr);
    EXPECT_EQ(Narrow(GetConfigFile(nullptr)->GetValue(u"Text Tool", u"Text")), "In the file");

    cTool* fresh = CreateToolOfKind(kToolKindTextTool);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(tool->Equals(tool, fresh));
    ASSERT_EQ(fresh->LoadPreset(fresh, nullptr, cWString(u"Text Tool")), 1);
    EXPECT_TRUE(tool->Equals(tool, fresh));
    EXPECT_EQ(AsTextTool(fresh)->text.Stamp, 0u);
    fresh->Free(fresh, 0);
}

} // namespace
