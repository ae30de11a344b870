// cv_colorfactory on a current document: the three quoted formulas recompute the current image from the image as it
// was, in one undoable step; refused formulas leave the image and say why; a locked layer is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/image_change.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/color_factory.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"

namespace {

// Filled by the warning hook, whose lambda captures nothing and so needs a variable at namespace
// scope. It outlives each fixture object, hence the clearing in SetUp.
std::vector<std::string> gFactoryWarnings;

std::vector<cRGBAPixel> FactoryPixelsOf(const cRGBABlock& image) {
    // The product is taken in 64 bits, and the pixels are read as one run without gaps between
    // rows: 12 by 7 gives 84 entries.
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

class ColorFactoryCommand : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        gFactoryWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gFactoryWarnings.emplace_back(cNarrowText(message).View()); });
        // The hook returns a reference, so the texts are statics that outlive the call. An id not
        // listed gives the empty text. %1 takes the name of the refused formula and %2 the reason,
        // as in "refused row: EXPECTED ...".
        nBase::nUserInteraction::SetLocalizedTextHook([](uint32_t id) -> const cWString& {
            static const cWString refused(u"refused %1: %2");
            static const cWString pixel(u"pixel");
            static const cWString row(u"row");
            static const cWString tooLong(u"too long");
            static const cWString none;
            return id == 8613001 ? refused : id == 8613003 ? row : id == 8613004 ? pixel : id == 8613005 ? tooLong : none;
        });
        // Expected and the stored block in the first test repeat this size; change all of them
        // together.
        mDocument = NewDocument(12, 7);
        mDocument->Activate();
        cRGBABlock* image = GetCurrentImage();
        ASSERT_NE(image, nullptr);
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x) {
                // The last column gives 11 * 23 = 253, so alpha never wraps, and column 0 is fully
                // transparent.
                const uint8_t a = uint8_t(x * 23);
                // No colour value exceeds its alpha. At x = 4, y = 3 the alpha is 92 and the other
                // values are 276 / 7 = 39, 46 and 368 / 12 = 30.
                image->At(x, y) = cRGBAPixel{uint8_t(a * y / 7), uint8_t(a / 2), uint8_t(a * x / 12), a};
            }
        // The pixels were written directly, so the change is marked and saved here, before any
        // command runs. The last undo of the first test must come back to this picture.
        MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
        SaveCurrentImageForUndo();
        mOriginal = FactoryPixelsOf(*image);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cProjectTest::TearDown();
    }
    // An empty return means only that no answer was appended, which an unknown command gives as
    // well, so the tests also compare pixels.
    static std::u16string RunFactory(const std::string& text) {
        // Each byte becomes one UTF-16 unit, which is right for ASCII text only.
        const std::u16string wide(text.begin(), text.end());
        return std::u16string(RunCommandToString(cWString(wide.c_str())).View());
    }
    // What the colour factory makes of the original with the formulas.
    std::vector<cRGBAPixel> Expected(const char16_t* start, const char16_t* row, const char16_t* pixel) const {
        // Works from the snapshot, not the current image, so it may be called after a command has
        // changed the document.
        cRGBABlock source(12, 7);
        std::copy(mOriginal.begin(), mOriginal.end(), source.Pixels());
        cRGBABlock result(12, 7);
        EXPECT_EQ(RunColorFactory(source, result, cWString(start), cWString(row), cWString(pixel)).result,
                  eColorFactoryResult::kDone);
        return FactoryPixelsOf(result);
    }

    cStoryboard* mDocument = nullptr;
    std::vector<cRGBAPixel> mOriginal;
};

TEST_F(ColorFactoryCommand, QuotedFormulasRecomputeTheImageInOneUndoableStep) {
    // Formulas with blanks are quoted; the first two may be missing or empty.
    EXPECT_EQ(RunFactory("cv_colorfactory \"k = W / 2\" \"\" \"R = X < k; G = 1 - G; A = 1\""), u"");
    const std::vector<cRGBAPixel> once = Expected(u"k = W / 2", u"", u"R = X < k; G = 1 - G; A = 1");
    EXPECT_EQ(FactoryPixelsOf(*GetCurrentImage()), once);
    // Without this, formulas that change nothing would let the comparison above pass.
    EXPECT_NE(once, mOriginal);
    // The layer holds the change too.
    cRGBABlock stored(12, 7);
    ASSERT_EQ(GetCurrentProject()->mCurrentLayer->GetImage(stored, GetCurrentProject()->mCurrentFrame), 1);
    EXPECT_EQ(FactoryPixelsOf(stored), once);
    // A second run starts from the image as the first left it.
    EXPECT_EQ(RunFactory("cv_colorfactory x=1 y=1 B=1-B"), u"");
    EXPECT_NE(FactoryPixelsOf(*GetCurrentImage()), once);
    // Each run is one step: the first undo takes back only the blue inversion, the second the
    // quoted formulas.
    RunFactory("cv_undo");
    EXPECT_EQ(FactoryPixelsOf(*GetCurrentImage()), once);
    RunFactory("cv_undo");
    EXPECT_EQ(FactoryPixelsOf(*GetCurrentImage()), mOriginal);
    EXPECT_TRUE(gFactoryWarnings.empty());
}

TEST_F(ColorFactoryCommand, RefusedFormulasLeaveTheImageAndSayWhy) {
    struct cCase {
        std::string command;
        std::string warning;
    };
    const std::vector<cCase> cases = {
        {"cv_colorfactory \"\" \"\" \"R = (\"", "refused pixel: ERROR : EXPECTED literal, integer OR '('"},
        {"cv_colorfactory \"\" \"y = 1 y\" \"R = 1\"", "refused row: EXPECTED ';', FOUND 'y' SYNTAX ERROR"},
        {"cv_colorfactory \"\" \"\" \"R = `touch /tmp/x`\"", "refused pixel: ERROR : EXPECTED literal, integer OR '('"},
    };
    for (const cCase& c : cases) {
        // Emptied for each case, so the count of 1 below belongs to this command alone.
        gFactoryWarnings.clear();
        EXPECT_EQ(RunFactory(c.command), u"ERROR -1") << c.command;
        // An assertion that stops the test, because the next line reads element 0.
        ASSERT_EQ(gFactoryWarnings.size(), 1u) << c.command;
        EXPECT_EQ(gFactoryWarnings[0], c.warning);
        EXPECT_EQ(FactoryPixelsOf(*GetCurrentImage()), mOriginal) << c.command;
    }
}

TEST_F(ColorFactoryCommand, ALockedLayerIsLeftAlone) {
    GetCurrentProject()->mCurrentLayer->mFlags |= cLayer::kFlagLocked;
    // The locked case answers like a success, without an error; only the pixels show that nothing
    // ran.
    EXPECT_EQ(RunFactory("cv_colorfactory \"\" \"\" \"R = 1; A = 1\""), u"");
    EXPECT_EQ(FactoryPixelsOf(*GetCurrentImage()), mOriginal);
    GetCurrentProject()->mCurrentLayer->mFlags &= ~cLayer::kFlagLocked;
    // The same command now takes effect, which shows that the flag was what held it back.
    EXPECT_EQ(RunFactory("cv_colorfactory \"\" \"\" \"R = 1; A = 1\""), u"");
    EXPECT_EQ(FactoryPixelsOf(*GetCurrentImage()), Expected(u"", u"", u"R = 1; A = 1"));
}

} // namespace
