// The deformation tool bending a picture of the document's library: the picture lies at the top left of the clip,
// follows the grid, and the paste lays it over the current image (which stays under it); the tool holds the library
// entry while it uses it, comes back to it when it becomes current again, and falls back to the current image when
// the library no longer has it.
#include <gtest/gtest.h>

#include <cstdint>

#include "document/document.h"
#include "document/library_images.h"
#include "image/rgba_block.h"
#include "tools/deform/arap_deformer.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/paint_context.h"

namespace {

constexpr cRGBAPixel kLibraryGreen{40, 200, 30, 255}; // b, g, r, a
constexpr cRGBAPixel kCurrentBlue{200, 40, 20, 255};
constexpr int32_t kPictureWidth = 48;
constexpr int32_t kPictureHeight = 32;

class DeformationLibraryTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        cRGBABlock picture(kPictureWidth, kPictureHeight);
        for (int32_t y = 0; y < kPictureHeight; ++y)
            for (int32_t x = 0; x < kPictureWidth; ++x)
                picture.At(x, y) = kLibraryGreen;
        mLibrary = mDocument->GetLibraryImages();
        ASSERT_NE(mLibrary, nullptr);
        ASSERT_EQ(mLibrary->AddImage(cWString(u"Green"), &picture, mLibrary->GetRoot()->mId, &mEntryId), 0);
        for (cRGBABlock* image : {Context().backupImage, Context().currentImage}) {
            ASSERT_NE(image, nullptr);
            for (int32_t y = 0; y < image->Height(); ++y)
                for (int32_t x = 0; x < image->Width(); ++x)
                    image->At(x, y) = kCurrentBlue;
        }
        mDeform = static_cast<cDeformationTool*>(CreateDeformationTool());
        ASSERT_NE(mDeform, nullptr);
        Context().tool = mDeform;
    }
    void TearDown() override {
        nDeformationTool::SetLibraryImageChooser(nullptr);
        Context().tool = &mTool;
        mDeform->Free(mDeform, 0);
        cPaintContextTest::TearDown();
    }

    cLibraryImageObject* Entry() const { return mLibrary->FindEntry(mEntryId); }

    // Every grid point moved by (dx, dy) and the picture drawn through the grid again.
    void MoveGrid(double dx, double dy) {
        for (nInkweave::cARAPVertex* v : mDeform->grid->mVertices)
            v->current = {v->rest.x + dx, v->rest.y + dy, 0};
        mDeform->grid->Render();
    }

    cLibraryImages* mLibrary = nullptr;
    cGUID mEntryId;
    cDeformationTool* mDeform = nullptr;
};

TEST_F(DeformationLibraryTest, TheBentPictureIsPastedOverTheCurrentImage) {
    const int32_t references = Entry()->RefCount();
    ASSERT_TRUE(BuildDeformationFromLibraryEntry(mDeform, Entry(), &Context()));
    EXPECT_EQ(mDeform->sourceKind, kDeformSourceLibrary);
    EXPECT_EQ(mDeform->libraryAuid, mEntryId);
    EXPECT_EQ(Entry()->RefCount(), references + 1) << "the tool holds the entry";
    ASSERT_NE(mDeform->sourceImage, nullptr);
    EXPECT_EQ(mDeform->sourceImage->Width(), kPictureWidth);
    EXPECT_EQ(mDeform->sourceImage->Height(), kPictureHeight);
    ASSERT_NE(mDeform->warpedImage, nullptr);
    EXPECT_EQ(mDeform->warpedImage->Width(), Context().width) << "the warped picture is of the clip's size";
    EXPECT_TRUE(mDeform->warpedImage->At(10, 10) == kLibraryGreen) << "the picture lies at the top left";
    EXPECT_TRUE(mDeform->warpedImage->At(100, 100) == cRGBAPixel{}) << "nothing of the current image under it";

    MoveGrid(60, 40);
    mDeform->Dab(&Context(), cPenEvent(), 0);
    const cRGBABlock& pasted = *Context().currentImage;
    const struct {
        int32_t x, y;
        cRGBAPixel expected;
        const char* what;
    } probes[] = {
        {60 + 24, 40 + 16, kLibraryGreen, "the picture's centre moved with the grid"},
        {60 + 4, 40 + 4, kLibraryGreen, "its top left corner too"},
        {10, 10, kCurrentBlue, "where the picture was, the current image shows"},
        {200, 200, kCurrentBlue, "the current image stays under the paste"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(pasted.At(p.x, p.y) == p.expected) << p.what;

    // After the paste the picture is still the library's, bent as it was.
    mDeform->EndStroke(&Context(), cPenEvent(), 0);
    EXPECT_EQ(mDeform->sourceKind, kDeformSourceLibrary);
    ASSERT_NE(mDeform->sourceImage, nullptr);
    EXPECT_EQ(mDeform->sourceImage->Width(), kPictureWidth);
}

TEST_F(DeformationLibraryTest, TheToolComesBackToTheLibraryPictureOrFallsBackWhenItIsGone) {
    ASSERT_TRUE(BuildDeformationFromLibraryEntry(mDeform, Entry(), &Context()));
    MoveGrid(30, 0);

    // Another tool: the grid and the entry are let go, the source is remembered.
    mDeform->ContextChanged(&Context(), kContextToolReplaced2);
    EXPECT_EQ(mDeform->grid, nullptr);
    EXPECT_EQ(mDeform->libraryEntry, nullptr);
    EXPECT_EQ(Entry()->RefCount(), 1) << "only the library holds the entry";

    // Back again: a fresh, undeformed grid over the library picture.
    mDeform->ContextChanged(&Context(), kContextToolReplaced);
    ASSERT_NE(mDeform->grid, nullptr);
    EXPECT_EQ(mDeform->sourceKind, kDeformSourceLibrary);
    EXPECT_EQ(mDeform->libraryEntry, Entry());
    EXPECT_TRUE(mDeform->warpedImage->At(5, 5) == kLibraryGreen) << "undeformed";

    // The picture removed from the library while another tool was current: the current image is bent instead.
    mDeform->ContextChanged(&Context(), kContextToolReplaced2);
    ASSERT_EQ(mLibrary->RemoveEntry(mEntryId), 0);
    mDeform->ContextChanged(&Context(), kContextToolReplaced);
    ASSERT_NE(mDeform->grid, nullptr);
    EXPECT_EQ(mDeform->sourceKind, kDeformSourceCurrentImage);
    EXPECT_EQ(mDeform->libraryEntry, nullptr);
    EXPECT_TRUE(mDeform->warpedImage->At(5, 5) == kCurrentBlue);
}

TEST_F(DeformationLibraryTest, TheRemovalOfAPictureInUseIsRefused) {
    ASSERT_TRUE(BuildDeformationFromLibraryEntry(mDeform, Entry(), &Context()));
    EXPECT_NE(mLibrary->RemoveEntry(mEntryId), 0);
    // Bending the current image again lets go of the picture.
    BuildDeformationFromCurrentImage(mDeform, &Context());
    EXPECT_EQ(mDeform->libraryEntry, nullptr);
    EXPECT_EQ(mLibrary->RemoveEntry(mEntryId), 0);
}

cGUID gChosenEntry;
cGUID gOfferedEntry;

TEST_F(DeformationLibraryTest, TheSourceMenuChoosesThePicture) {
    nDeformationTool::SetLibraryImageChooser([](cLibraryImages*, cGUID& id) {
        gOfferedEntry = id;
        if (gChosenEntry == cGUID())
            return false;
        id = gChosenEntry;
        return true;
    });
    BuildDeformationFromCurrentImage(mDeform, &Context());
    const struct {
        const char* name;
        int32_t item;
        bool choose;
        bool chosen;
        int32_t kind;
    } cases[] = {
        {"the chooser closed without a choice", kDeformSourceItemLibrary, false, false, kDeformSourceCurrentImage},
        {"a library picture chosen", kDeformSourceItemLibrary, true, true, kDeformSourceLibrary},
        {"the current image again", kDeformSourceItemCurrentImage, false, true, kDeformSourceCurrentImage},
        {"the chooser opens at the last picture used", kDeformSourceItemLibrary, true, true, kDeformSourceLibrary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gChosenEntry = c.choose ? mEntryId : cGUID();
        EXPECT_EQ(ChooseDeformationSource(mDeform, &Context(), c.item), c.chosen);
        EXPECT_EQ(mDeform->sourceKind, c.kind);
    }
    EXPECT_EQ(gOfferedEntry, mEntryId);
    EXPECT_TRUE(mDeform->warpedImage->At(5, 5) == kLibraryGreen);
}

} // namespace
