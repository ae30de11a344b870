// A Tolvex script handed to the headless first instance sets the text tool up with the vectorial font commands (font
// by name, size, border width and colour), measures a text, writes a letter with a dot and makes a text the custom
// brush (texts with capitals in single quotes, which the script language hands on as they are): the letter lies where
// FreeType puts it, in the pen colour inside a ring in the border colour; the brush holds the text in the same colours
// on a transparent ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/text_tool_script_test_support.h"
#include "document/custom_brush.h"
#include "document/image_change.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/text/internal/text_measure_test_support.h"
#include "tools/text/text_tool.h"

namespace {

constexpr const char* kVectorTextScriptCommands[] = {
    "cv_texttool", "cv_dot",    "cv_undo",      "cv_airbrush",      "cv_vfsetfont",    "cv_vfsize",
    "cv_vfborder", "cv_vftext", "cv_textbrush", "cv_vfbordercolor", "cv_vfstringsize", "cv_vfgetfont"};

std::vector<std::string> gVectorTextPrinted;

class VectorTextScriptTest : public cTextToolScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cTextToolScriptTest::SetUp());
        gVectorTextPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gVectorTextPrinted.push_back(Narrow(message)); });
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        TearDownTextTool(kVectorTextScriptCommands);
    }

    // Runs the commands as one script that prints each command's answer after "<index>=".
    void RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i) {
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        }
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gVectorTextPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        ASSERT_EQ(gVectorTextPrinted.size(), commands.size()) << "every command ran";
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

TEST_F(VectorTextScriptTest, TheFontCommandsSetUpTheTextToolAndMakeATextBrush) {
    const std::unique_ptr<cRGBABlock> before = StoredFrame();
    RunScript("vector", {"cv_vfsetfont DejaVu Sans", "cv_vfsize 60", "cv_vfborder 3", "cv_vfbordercolor 255 0 0",
                         "cv_vfstringsize 'I'", "cv_texttool letter 0 angle off csize 0 copacity 0 string 'I'",
                         "cv_dot 160 100 0", "cv_vftext 'HI'", "cv_vfsize 20"});
    const nTextMeasureTest::cFreeTypeLine line = nTextMeasureTest::MeasureWithFreeType("DejaVu Sans", u"I", 60);
    ASSERT_TRUE(line.valid);
    EXPECT_EQ(gVectorTextPrinted[0], "0= ");
    EXPECT_EQ(gVectorTextPrinted[1], "1= 50.000000");
    EXPECT_EQ(gVectorTextPrinted[2], "2= 0");
    EXPECT_EQ(gVectorTextPrinted[3], "3= 255 0 0");
    ASSERT_EQ(gVectorTextPrinted[4].rfind("4= ", 0), 0u);
    EXPECT_NEAR(std::stod(gVectorTextPrinted[4].substr(3)), line.advance, 1e-3) << "the I's advance";
    EXPECT_EQ(gVectorTextPrinted[7], "7= ");
    EXPECT_EQ(gVectorTextPrinted[8], "8= 60.000000");
    // The last command made the text tool current again.
    const cTextTool* tool = AsTextTool(GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->text.fontIndex, FindFontFamily(cWString(u"DejaVu Sans")));
    const cRGBAPixel pen = *GetMainPaintContext().aPenColour;
    const cRGBAPixel red{0, 0, 255, 255};
    ASSERT_FALSE(pen == red);

    // The letter on the layer: centred on its advance with its baseline through the pen, a ring of border round it.
    const std::unique_ptr<cRGBABlock> after = StoredFrame();
    const double penX = 160.5 - line.advance / 2, baseline = 100.5;
    const int32_t stemLeft = int32_t(std::floor(penX + line.glyphLeft[0]));
    const int32_t stemRight = int32_t(std::floor(penX + line.glyphRight[0]));
    const int32_t row = int32_t(baseline) - 20;
    EXPECT_EQ(after->Row(row)[(stemLeft + stemRight) / 2], pen);
    EXPECT_EQ(after->Row(row)[stemLeft - 2], red);
    EXPECT_EQ(after->Row(row)[stemRight + 1], red);
    EXPECT_EQ(after->Row(row)[stemLeft - 7], before->Row(row)[stemLeft - 7]);
    EXPECT_EQ(after->Row(int32_t(baseline + line.top) - 8)[(stemLeft + stemRight) / 2],
              before->Row(int32_t(baseline + line.top) - 8)[(stemLeft + stemRight) / 2]);

    // The brush: "HI" in the same colours, the letters' box and the border's pad round it, transparent corners.
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    const nTextMeasureTest::cFreeTypeLine hi = nTextMeasureTest::MeasureWithFreeType("DejaVu Sans", u"HI", 60);
    ASSERT_TRUE(hi.valid);
    // The letters' boxes are a little wider than their ink.
    EXPECT_GE(width, hi.right - hi.left + 6);
    EXPECT_LE(width, hi.right - hi.left + 6 + 8);
    EXPECT_GE(height, hi.bottom - hi.top + 6);
    EXPECT_LE(height, hi.bottom - hi.top + 6 + 8);
    cRGBABlock* brush = GetCustomBrushFrame(FindCustomBrushImage(), -1);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->Row(0)[0].a, 0);
    EXPECT_EQ(brush->Row(height - 1)[width - 1].a, 0);
    // Along the middle row: ring, letter, ring, ..., each letter's stem in the pen colour between red rings.
    const int32_t mid = height / 2;
    int32_t penRuns = 0, redRuns = 0;
    bool inPen = false, inRed = false;
    for (int32_t x = 0; x < width; ++x) {
        const cRGBAPixel p = brush->Row(mid)[x];
        const bool isPen = p == pen, isRed = p == red;
        penRuns += isPen && !inPen ? 1 : 0;
        redRuns += isRed && !inRed ? 1 : 0;
        inPen = isPen, inRed = isRed;
    }
    EXPECT_EQ(penRuns, 2) << "the H's bar and the I";
    // Its handle is the text's anchor: the middle of the advance, on the baseline, the letters' ink above it.
    double handleX = 0, handleY = 0;
    GetCustomBrushHandle(handleX, handleY);
    EXPECT_NEAR(handleX, width / 2.0, 4.0);
    const auto penInRow = [&](int32_t y) {
        return y >= 0 && y < height &&
               std::any_of(brush->Row(y), brush->Row(y) + width, [&](const cRGBAPixel& p) { return p == pen; });
    };
    EXPECT_TRUE(penInRow(int32_t(handleY) - 1));
    EXPECT_FALSE(penInRow(int32_t(handleY) + 1));
    EXPECT_GE(redRuns, 3) << "rings left of the H, between the letters and right of the I";
}

} // namespace
