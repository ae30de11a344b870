// The texturizer's pass over a scribbles layer of three drawings with one texture starting on the first: the pass
// waits on each drawing without a grid, an apply stores the grid on the drawing and renders the texture (a plain
// picture) into a layer made for it where the drawing has the application colour; once every drawing holds a grid
// a new start renders them all without waiting.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/layer_scribbles.h"
#include "document/multi_project.h"
#include "formats/deep_file.h"
#include "foundation/user_data.h"
#include "image/rgba_block.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr cRGBAPixel kTexSkin{40, 60, 200, 255}; // b, g, r, a
constexpr uint32_t kTexSkinValue = 0xFFC83C28u;
constexpr cRGBAPixel kTexGreen{64, 192, 32, 255};

class TexturizerPass : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 48, u"clip"));
        RegisterDeformationTools();
        mPicture = (std::filesystem::temp_directory_path() /
                    ("texturizer_pass_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".dip"))
                       .string();
        cRGBABlock green(64, 48);
        green.FillRect(0, 0, 63, 47, &kTexGreen);
        ASSERT_EQ(SaveDeepImage(mPicture.c_str(), &green), 0);

        mScribbles = new cLayer(mClip, 64, 48, cLayer::kTypeScribbles);
        mScribbles->mName = cWString(u"Scribbles");
        ASSERT_TRUE(mScribbles->AddExposures(0, 2));
        cMultiProject::InsertLayerAfter(mClip, nullptr, mScribbles);
        for (int32_t f = 0; f <= 2; ++f) {
            mScribbles->BreakExposure(f);
            cRGBABlock drawing(64, 48);
            for (int32_t y = 10; y < 30; ++y)
                for (int32_t x = 10 + f; x < 40 + f; ++x)
                    drawing.At(x, y) = kTexSkin;
            ASSERT_EQ(mScribbles->SetImage(drawing, f, nullptr), 1);
        }
        tScribblesTextureList textures(1);
        textures[0].mAUID.Create();
        textures[0].mName = cWString(u"T");
        textures[0].mPath = MultiByteToWString(mPicture.c_str(), 0);
        textures[0].mDeformationColors = {kTexSkinValue};
        textures[0].mApplicationColors = {kTexSkinValue};
        mScribbles->SetScribblesTextures(textures);
        nBase::cUserDataElement* marker =
            nBase::cUserDataElement::Create(cWString(u"TextureStartFrame_") + textures[0].mAUID.ToString());
        SetImageUserData(mScribbles, 0, marker);
        nBase::cRefCountObject::Release(marker);
        mTexture = textures[0].mAUID;
        mClip->mCurrentLayer = mScribbles;
        mClip->mCurrentFrame = 0;
        mTool = AsTexturizerTool(GetToolOfKind(kToolKindTexturizer));
        ASSERT_NE(mTool, nullptr);
    }
    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        for (int32_t kind : {kToolKindAutoPaint, kToolKindGrid, kToolKindTexturizer})
            RegisterToolFactory(kind, nullptr);
        std::filesystem::remove(mPicture);
        cClipTest::TearDown();
    }

    bool HasGrid(int32_t frame) const {
        const cPointerArray* list = mScribbles->GetImageUserData(frame);
        return list != nullptr && UserDataFind(*list, TexturizeGridName(mTexture)) != nullptr;
    }
    cRGBAPixel TextureAt(int32_t frame, int32_t x, int32_t y) const {
        cLayer* layer = cMultiProject::FindLayerById(mClip, mScribbles->GetScribblesTextures()->front().mLayerId);
        EXPECT_NE(layer, nullptr);
        cRGBABlock image(64, 48);
        if (layer != nullptr)
            layer->GetEditImage(image, frame);
        return image.At(x, y);
    }

    std::string mPicture;
    cLayer* mScribbles = nullptr;
    cGUID mTexture;
    cTexturizerTool* mTool = nullptr;
};

TEST_F(TexturizerPass, ThePassWaitsOnEachDrawingWithoutAGridAndLaterRendersFromTheGrids) {
    ASSERT_TRUE(StartTexturizer(mTool));
    EXPECT_EQ(mTool->currentFrame, 0);
    ASSERT_NE(mTool->grid, nullptr);
    ASSERT_NE(mTool->textureLayer, nullptr);
    EXPECT_EQ(std::u16string(mTool->textureLayer->mName.View()), u"Scribbles_T");
    EXPECT_EQ(cMultiProject::GetLayerIndex(mClip, mTool->textureLayer) + 1,
              cMultiProject::GetLayerIndex(mClip, mScribbles))
        << "the texture's layer lies right above the scribbles layer";

    const struct {
        int32_t frame;
        int32_t next; // -1: the pass has ended
    } steps[] = {{0, 1}, {1, 2}, {2, -1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        ASSERT_EQ(mTool->currentFrame, step.frame);
        ASSERT_TRUE(TexturizerApplyStep(mTool));
        EXPECT_TRUE(HasGrid(step.frame));
        EXPECT_EQ(TextureAt(step.frame, 20 + step.frame, 20), kTexGreen) << "on the application colour";
        EXPECT_EQ(TextureAt(step.frame, 50, 40), cRGBAPixel{}) << "elsewhere the first texture leaves nothing";
        if (step.next >= 0) {
            EXPECT_EQ(mTool->currentFrame, step.next);
        } else {
            EXPECT_EQ(mTool->layer, nullptr);
            EXPECT_EQ(mTool->grid, nullptr);
        }
    }

    // Every drawing holds a grid now: a new start renders them all and leaves no pass open.
    mClip->mCurrentLayer = mScribbles;
    EXPECT_FALSE(StartTexturizer(mTool));
    EXPECT_EQ(mTool->layer, nullptr);
    EXPECT_EQ(TextureAt(2, 22, 20), kTexGreen);
}

TEST_F(TexturizerPass, ATextureWithoutStartMarkerStartsNothing) {
    RemoveImageUserData(mScribbles, 0, cWString(u"TextureStartFrame_") + mTexture.ToString());
    EXPECT_FALSE(StartTexturizer(mTool));
    EXPECT_EQ(mTool->layer, nullptr);
    EXPECT_EQ(mTool->grid, nullptr);
}

} // namespace
