// A Tolvex script handed to the headless first instance drives the paper textures: it lists the papers of the
// configuration set's "papers" folder, chooses one with its settings, reads the settings back, makes a paper from
// the custom brush, and paints a dot with the airbrush through a paper that is black on its left half: the dot
// leaves the layer untouched where the paper is black and paints where it is white.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/airbrush_script_test_support.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/deep_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "tools/framework/paper.h"

namespace {

constexpr const char* kPaperScriptCommands[] = {"cv_paper",          "cv_paperinfo", "cv_paperenum",
                                                "cv_paperfrombrush", "cv_airbrush",  "cv_dot"};

std::vector<std::string> gPaperScriptPrinted;

class PaperScriptTest : public cAirbrushScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        SetLocalizedText(nullptr, kTextPaperRootUser, "Mine", 0, cWString(u"Mine"));
        SetLocalizedText(nullptr, kTextPaperRootInstalled, "Papers", 0, cWString(u"Papers"));
        ResetPapers();
        mPapers = std::string(GetUserPapersFolder().GetNarrowText());
        std::filesystem::create_directories(mPapers + "/Sub");
        // The left half black, the right half white, of the canvas's size: placed one to one on the canvas.
        cRGBABlock half(320, 200);
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                const uint8_t g = x < 160 ? 0 : 255;
                half.At(x, y) = cRGBAPixel{g, g, g, 255};
            }
        ASSERT_EQ(SaveDeepImage((mPapers + "/Sub/half.dip").c_str(), &half), 0);
        cRGBABlock grey(4, 4);
        ASSERT_EQ(SaveDeepImage((mPapers + "/grey.dip").c_str(), &grey), 0);
        gPaperScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gPaperScriptPrinted.push_back(Narrow(message)); });
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ReleaseCustomBrush();
        ResetPapers();
        TearDownDrawing(kPaperScriptCommands);
    }

    // Runs the commands as one script that prints each command's answer after "<index>=".
    void RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i)
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gPaperScriptPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    }

    // The layer's frame, with the drawing still pending in the current image stored as the next edit stores it.
    static std::unique_ptr<cRGBABlock> StoredFrame() {
        EXPECT_EQ(SaveCurrentImageForUndo(), 0);
        cLayer* layer = GetCurrentProject()->mCurrentLayer;
        auto image = std::make_unique<cRGBABlock>(layer->mWidth, layer->mHeight);
        EXPECT_EQ(layer->GetImage(*image, layer->mFirstFrame), 1);
        return image;
    }

    std::string mPapers;
};

TEST_F(PaperScriptTest, TheCommandsListChooseAndReportPapers) {
    ASSERT_TRUE(SetCustomBrushFromImage(new cRGBABlock(6, 2)));
    ASSERT_NO_FATAL_FAILURE(
        RunScript("papers", {
                                "cv_paperenum 0",
                                "cv_paperenum 1",
                                "cv_paperenum 2",
                                "cv_paper 'Hardness 60 Size 2 Angle 45 FlipY 1 Name \"Sub/half\" Active 1'",
                                "cv_paperinfo",
                                "cv_paper Active 0",
                                "cv_paperinfo",
                                "cv_paperfrombrush brushed",
                                "cv_paperenum 0",
                            }));
    const std::vector<std::string> expected = {
        "0= grey",
        "1= half",
        "2= ",
        "3= ",
        "4= Hardness 60 Invert 0 Size 2.000000 Angle 45.000000 OffsetX 0.000000 OffsetY 0.000000 FlipX 0 FlipY 1 "
        "Active 1 Name \"Sub/half\"",
        "5= ",
        "6= Hardness 60 Invert 0 Size 2.000000 Angle 45.000000 OffsetX 0.000000 OffsetY 0.000000 FlipX 0 FlipY 1 "
        "Active 0 Name \"Sub/half\"",
        "7= ",
        "8= brushed",
    };
    EXPECT_EQ(gPaperScriptPrinted, expected);
    EXPECT_TRUE(std::filesystem::exists(mPapers + "/brushed.dip"));
    EXPECT_FALSE(IsPaperActive());
}

TEST_F(PaperScriptTest, ADotPaintsOnlyWhereThePaperIsWhite) {
    const std::unique_ptr<cRGBABlock> before = StoredFrame();
    ASSERT_NO_FATAL_FAILURE(RunScript("dot", {
                                                 "cv_paper Hardness 100 Name half Active 1",
                                                 "cv_airbrush 12",
                                                 "cv_dot 160 100 0",
                                             }));
    ASSERT_TRUE(IsPaperActive());
    ASSERT_EQ(gPaperScriptPrinted.size(), 3u) << "no errors";
    EXPECT_EQ(gPaperScriptPrinted[0], "0= ");
    const std::unique_ptr<cRGBABlock> after = StoredFrame();
    int32_t paintedLeft = 0;
    int32_t paintedRight = 0;
    for (int32_t y = 80; y < 120; ++y)
        for (int32_t x = 140; x < 180; ++x) {
            const bool changed = !(after->At(x, y) == before->At(x, y));
            (x < 160 ? paintedLeft : paintedRight) += changed ? 1 : 0;
        }
    EXPECT_EQ(paintedLeft, 0) << "the black half of the paper holds all paint back";
    EXPECT_GT(paintedRight, 50) << "the white half lets it through";
}

} // namespace
