// The clipboard actions of the current image and the custom brush, on the headless display's clipboard, which other
// programs fill with PNG pictures.
#include "mainwindow/image_clipboard_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/custom_brush.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "formats/codecs/png_file.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "script/command_dispatcher.h"
#include "shell/clipboard.h"
#include "shell/main_window.h"

namespace {

std::vector<std::string> gClipboardWarnings;

void Paint(cRGBABlock& image, uint8_t seed) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(seed + x * 16), uint8_t(seed + y * 16), seed, 255};
}

void ExpectSame(const cRGBABlock& a, const cRGBABlock& b, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_TRUE(a.At(x, y) == b.At(x, y)) << x << "," << y;
}

// A current document of 8 x 6 on the headless main window, with the clipboard's PNG coding installed.
class ImageClipboardActions : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        gClipboardWarnings.clear();
        nBase::nUserInteraction::SetWarningHook([](const cWString& message, const cWString&) {
            gClipboardWarnings.emplace_back(cNarrowText(message).View());
        });
        nBase::nUserInteraction::SetLocalizedTextHook([](uint32_t id) -> const cWString& {
            static const cWString noBrush(u"no brush");
            static const cWString noPicture(u"no picture");
            static const cWString none;
            return id == 2370 ? noBrush : id == 2373 ? noPicture : none;
        });
        cClipboardSeams seams;
        seams.decodePng = DecodePngBytes;
        seams.encodePng = EncodePngBytes;
        SetClipboardSeams(seams);
        SetDisplayBackend(std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions()));
        mWindow = CreateMainWindow();
        ASSERT_NE(mWindow, nullptr);
        mDocument = NewDocument(8, 6);
        mDocument->Activate();
        ASSERT_NE(GetCurrentImage(), nullptr);
    }
    void TearDown() override {
        ReleaseCustomBrush();
        if (mWindow != nullptr)
            DestroyMainWindow(mWindow);
        SetDisplayBackend(nullptr);
        SetClipboardSeams({});
        cProjectTest::TearDown();
    }
    // Another program's picture: the clipboard offers it as PNG only.
    static void OfferPng(const cRGBABlock& image) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodePngBytes(&image, bytes));
        ASSERT_TRUE(GetMainWindowHandle()->SetClipboard({{nPlatform::kClipboardPNG, bytes}}));
    }

    cDisplayRecord* mWindow = nullptr;
    cStoryboard* mDocument = nullptr;
};

TEST_F(ImageClipboardActions, TheBrushComesFromAndGoesToTheClipboard) {
    // Nothing on the clipboard, no brush: each action warns.
    EXPECT_FALSE(LoadBrushFromClipboard());
    EXPECT_FALSE(SaveBrushToClipboard());
    EXPECT_EQ(gClipboardWarnings, (std::vector<std::string>{"no picture", "no brush"}));
    EXPECT_EQ(FindCustomBrushImage(), nullptr);

    cRGBABlock picture(5, 3);
    Paint(picture, 40);
    OfferPng(picture);
    RunActionList("LoadBrushFromClipboard");
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    ExpectSame(*GetCustomBrushFrame(FindCustomBrushImage(), -1), picture, 5, 3);

    // Back out: a brush of another picture replaces the clipboard's content, readable as BMP and PNG.
    auto* other = new cRGBABlock(4, 2);
    Paint(*other, 90);
    ASSERT_TRUE(SetCustomBrushFromImage(other));
    RunActionList("SaveBrushToClipboard");
    ASSERT_EQ(GetClipboardImageSize(width, height), 0);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    std::vector<uint8_t> png;
    ASSERT_TRUE(GetMainWindowHandle()->GetClipboard(nPlatform::kClipboardPNG, png));
    std::unique_ptr<cRGBABlock> decoded(DecodePngBytes(png.data(), png.size()));
    ASSERT_NE(decoded, nullptr);
    cRGBABlock expected(4, 2);
    Paint(expected, 90);
    ExpectSame(*decoded, expected, 4, 2);
    EXPECT_EQ(gClipboardWarnings.size(), 2u);
}

TEST_F(ImageClipboardActions, TheClipboardPictureBecomesANewLayer) {
    cMultiProject* clip = GetCurrentProject();
    const int32_t layers = clip->mLayerCount;
    cLayer* before = clip->mCurrentLayer;
    cRGBABlock picture(3, 2);
    Paint(picture, 10);
    OfferPng(picture);
    RunActionList("LoadImageFromClipboard");
    ASSERT_EQ(clip->mLayerCount, layers + 1);
    ASSERT_NE(clip->mCurrentLayer, before);
    EXPECT_EQ(clip->mCurrentLayer->mType, cLayer::kTypeSequence);
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    ExpectSame(*image, picture, 3, 2);
    EXPECT_EQ(image->At(5, 4).a, 0);
    // The new layer is one undo step.
    ASSERT_NE(UndoLastChange(), 0);
    EXPECT_EQ(clip->mLayerCount, layers);
    EXPECT_TRUE(gClipboardWarnings.empty());
}

// The script commands run the actions; the size answer reads the picture's header; a picture that declares more than
// the image readers take is refused by name before anything is allocated for it.
TEST_F(ImageClipboardActions, TheScriptCommandsMoveThePictureAndTellItsSize) {
    InstallClipboardCommands();
    SetClipboardText(cWString(u"only text"));
    EXPECT_EQ(RunCommandToString(cWString(u"cv_clipboardsize")), cWString(u"empty"));

    EXPECT_TRUE(RunCommandToString(cWString(u"cv_imagetoclipboard")).IsEmpty());
    EXPECT_EQ(RunCommandToString(cWString(u"cv_clipboardsize")), cWString(u"8 6"));
    EXPECT_TRUE(RunCommandToString(cWString(u"cv_brushfromclipboard")).IsEmpty());
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    const int32_t layers = GetCurrentProject()->mLayerCount;
    RunCommandToString(cWString(u"cv_imagefromclipboard"));
    EXPECT_EQ(GetCurrentProject()->mLayerCount, layers + 1);

    // A PNG header declaring 40000 x 2 pixels, beyond the readers' side limit.
    const uint8_t header[] = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0,    0,    0x9c, 0x40, 0,    0,    0,    2,    8, 6, 0, 0,  0,   0,   0,   0, 0};
    ASSERT_TRUE(GetMainWindowHandle()->SetClipboard(
        {{nPlatform::kClipboardPNG, std::vector<uint8_t>(std::begin(header), std::end(header))}}));
    EXPECT_EQ(RunCommandToString(cWString(u"cv_clipboardsize")), cWString(u"40000 2"));
    ReleaseCustomBrush();
    RunCommandToString(cWString(u"cv_brushfromclipboard"));
    EXPECT_EQ(FindCustomBrushImage(), nullptr);
    EXPECT_EQ(gClipboardWarnings, (std::vector<std::string>{"The picture is too large to open: 40000 x 2 pixels."}));
}

// A paste that is refused (a picture declaring more than the readers take) or finds no picture makes no layer and
// leaves the project unchanged; each is named.
TEST_F(ImageClipboardActions, ARefusedPasteMakesNoLayerAndLeavesTheProjectUnchanged) {
    InstallClipboardCommands();
    // A PNG header declaring 100000 x 100000 pixels.
    const uint8_t header[] = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0, 13, 'I', 'H', 'D', 'R',
                              0,    0x01, 0x86, 0xa0, 0,    0x01, 0x86, 0xa0, 8,    6,    0, 0,  0,   0,   0,   0, 0};
    const struct {
        const char* what;
        std::vector<nPlatform::cClipboardItem> items;
        std::string warning;
    } cases[] = {
        {"a picture too large", {{nPlatform::kClipboardPNG, std::vector<uint8_t>(std::begin(header), std::end(header))}},
         "The picture is too large to open: 100000 x 100000 pixels."},
        {"no picture", {{nPlatform::kClipboardText, std::vector<uint8_t>{'h', 'i'}}}, "no picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gClipboardWarnings.clear();
        ASSERT_TRUE(GetMainWindowHandle()->SetClipboard(c.items));
        const int32_t layers = GetCurrentProject()->mLayerCount;
        const int32_t changes = mDocument->GetUndoHistory()->GetChangeCounter();
        RunActionList("LoadImageFromClipboard");
        RunCommandToString(cWString(u"cv_imagefromclipboard"));
        EXPECT_EQ(GetCurrentProject()->mLayerCount, layers);
        EXPECT_EQ(mDocument->GetUndoHistory()->GetChangeCounter(), changes);
        EXPECT_FALSE(mDocument->IsModified());
        EXPECT_EQ(gClipboardWarnings, (std::vector<std::string>{c.warning, c.warning}));
    }
}

} // namespace
