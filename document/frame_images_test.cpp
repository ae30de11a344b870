// The images a clip's frame is made of: the references a layer shows at a frame and the frame key built from them.
#include <gtest/gtest.h>

#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/proxy_frame_key.h"
#include "image/rgba_block.h"

namespace {

class FrameImages : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(128, 64, u"clip");
        // The clip's own first layer stays at the bottom, hidden, so only the layers of a test show.
        mClip->FirstLayer()->mFlags |= cLayer::kFlagHidden;
    }

    // A new layer of the type on top of the clip, frames [0, frames - 1], each frame painted `fill` when given.
    cLayer* AddTopLayer(int32_t type, int32_t frames = 1) {
        auto* layer = new cLayer(mClip, mClip->mWidth, mClip->mHeight, type);
        cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        for (int32_t f = 1; f < frames; ++f) {
            layer->InsertEmptyFrame(f);
        }
        return layer;
    }

    static void Paint(cLayer* layer, int32_t frame, uint8_t value) {
        cRGBABlock image(layer->mWidth, layer->mHeight);
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                image.At(x, y) = cRGBAPixel{value, value, value, 255};
            }
        }
        ASSERT_EQ(layer->SetImage(image, frame, nullptr), 1);
    }

    cProxyFrameKey Key(int32_t frame) {
        cProxyFrameKey key;
        mClip->CollectFrameImages(frame, key);
        return key;
    }
};

// ---- References of one layer ------------------------------------------------------------------------------------

TEST_F(FrameImages, EachLayerTypeRefersToTheListThatHoldsItsShownImage) {
    cLayer* image = AddTopLayer(cLayer::kTypeImage, 3);
    cLayer* sequence = AddTopLayer(cLayer::kTypeSequence, 3);
    cLayer* scribbles = AddTopLayer(cLayer::kTypeScribbles, 3);
    sequence->SetBlendingMode(7);
    struct cCase {
        const cLayer* layer;
        int32_t frame;
        cImageList* list;
        int32_t entry;
    };
    const cCase cases[] = {
        {image, 0, image->mSingleImages, 0},
        {image, 2, image->mSingleImages, 0}, // one image on every frame
        {sequence, 0, sequence->mSequenceImages, 0},
        {sequence, 2, sequence->mSequenceImages, 2},
        {scribbles, 1, scribbles->mScribblesResult, 1}, // the computed result, not the painted source
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.layer->mType << " frame " << c.frame);
        tImageRefList references;
        tLayerStack visited;
        ASSERT_TRUE(cLayer::CollectImageRefs(c.layer, c.frame, references, visited, 0.25));
        ASSERT_EQ(references.Count(), 1);
        EXPECT_EQ(references[0].mList, c.list);
        EXPECT_EQ(references[0].mUniqueId, c.list->GetImageId(c.entry));
        EXPECT_NE(references[0].mUniqueId, 0u);
        EXPECT_EQ(references[0].mOpacity, 0.25);
        EXPECT_EQ(references[0].mFieldFlag, 0);
        EXPECT_EQ(references[0].mBlendingMode, c.layer->mBlendingMode);
    }
}

TEST_F(FrameImages, NoReferencesOutsideTheLayerForOtherTypesOrForAVisitedLayer) {
    cLayer* sequence = AddTopLayer(cLayer::kTypeSequence, 2);
    cLayer* video = AddTopLayer(cLayer::kTypeVideo);
    cLayer* xsheet = AddTopLayer(cLayer::kTypeXSheet);
    tImageRefList references;
    tLayerStack visited;
    EXPECT_FALSE(cLayer::CollectImageRefs(sequence, -1, references, visited, 1.0));
    EXPECT_FALSE(cLayer::CollectImageRefs(sequence, 2, references, visited, 1.0));
    EXPECT_FALSE(cLayer::CollectImageRefs(video, 0, references, visited, 1.0));
    EXPECT_FALSE(cLayer::CollectImageRefs(xsheet, 0, references, visited, 1.0));
    EXPECT_FALSE(cLayer::CollectImageRefs(nullptr, 0, references, visited, 1.0));
    // A source that contains itself stops at the layer already being collected.
    visited.Append(sequence);
    EXPECT_FALSE(cLayer::CollectImageRefs(sequence, 0, references, visited, 1.0));
    EXPECT_EQ(references.Count(), 0);
    EXPECT_EQ(visited.Count(), 1);
}

// ---- The frame key ----------------------------------------------------------------------------------------------

TEST_F(FrameImages, KeyListsTheShownLayersTopFirstWithTheirOpacityAndMode) {
    cLayer* bottom = AddTopLayer(cLayer::kTypeSequence);
    cLayer* hidden = AddTopLayer(cLayer::kTypeSequence);
    cLayer* top = AddTopLayer(cLayer::kTypeSequence);
    Paint(bottom, 0, 10);
    Paint(hidden, 0, 20);
    Paint(top, 0, 30);
    hidden->mFlags |= cLayer::kFlagHidden;
    top->mDensity = 51;
    top->SetBlendingMode(2);

    const cProxyFrameKey key = Key(0);
    ASSERT_EQ(key.mItems.Count(), 2);
    EXPECT_EQ(key.mItems[0].mContentAUID, top->GetImageContentAuid(0));
    EXPECT_EQ(key.mItems[0].mOpacity, static_cast<float>(51 / 255.0));
    EXPECT_EQ(key.mItems[0].mBlendingMode, 2);
    EXPECT_EQ(key.mItems[1].mContentAUID, bottom->GetImageContentAuid(0));
    EXPECT_EQ(key.mItems[1].mOpacity, 1.0f);
    EXPECT_NE(key.mItems[0].mContentAUID, key.mItems[1].mContentAUID);

    // With only the current layer displayed, that layer alone counts, hidden or not, and no background is keyed.
    mClip->mCurrentLayer = hidden;
    mClip->mAllLayersDisplay = 0;
    const cProxyFrameKey current = Key(0);
    ASSERT_EQ(current.mItems.Count(), 1);
    EXPECT_EQ(current.mItems[0].mContentAUID, hidden->GetImageContentAuid(0));
    EXPECT_EQ(current.mBackground1, 0);
    EXPECT_EQ(current.mBackground2, 0);
}

TEST_F(FrameImages, KeyCarriesTheBackgroundPairOfTheMode) {
    mClip->mBackgroundColor1 = 0xff102030;
    mClip->mBackgroundColor2 = 0xff405060;
    struct cCase {
        uint32_t mode;
        uint32_t background1, background2;
    };
    const cCase cases[] = {
        {cMultiProject::kBackgroundPlain, 0xff102030, 0xff102030},
        {cMultiProject::kBackgroundChecker, 0xff102030, 0xff405060},
        {0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.mode);
        mClip->mBackgroundFlags = c.mode;
        const cProxyFrameKey key = Key(0);
        EXPECT_EQ(static_cast<uint32_t>(key.mBackground1), c.background1);
        EXPECT_EQ(static_cast<uint32_t>(key.mBackground2), c.background2);
    }
}

// Equal keys must mean equal pictures: frames showing the same stored image (an exposure of it) match, a repaint or
// another background breaks the match, and a layer that does not reach the frame adds nothing.
TEST_F(FrameImages, KeysMatchExactlyWhenTheFramesLookTheSame) {
    cLayer* layer = AddTopLayer(cLayer::kTypeSequence, 3);
    Paint(layer, 0, 40);
    layer->MakeExposure(1);
    Paint(layer, 2, 40);
    ASSERT_TRUE(layer->IsExposure(1));

    EXPECT_TRUE(Key(0) == Key(1));
    EXPECT_FALSE(Key(1) == Key(2));
    // Past the last frame without a post-behaviour the layer shows nothing.
    EXPECT_EQ(Key(3).mItems.Count(), 0);
    // Holding the last frame shows frame 2 again.
    layer->mPostBehaviour = cLayer::kBehaviourHold;
    EXPECT_TRUE(Key(5) == Key(2));

    cProxyFrameKey before = Key(0);
    mClip->mBackgroundColor1 ^= 0x00ffffff;
    EXPECT_FALSE(Key(0) == before);
    before = Key(0);
    layer->mDensity = 200;
    EXPECT_FALSE(Key(0) == before);
    before = Key(0);
    Paint(layer, 0, 41);
    EXPECT_FALSE(Key(0) == before);
}

// On an interlaced clip a frame that a ping-pong behaviour plays backwards shows its fields swapped, so its key
// differs from the same image played forwards.
TEST_F(FrameImages, ReversedFramesOfAnInterlacedClipAreKeyedApart) {
    cLayer* layer = AddTopLayer(cLayer::kTypeSequence, 3);
    Paint(layer, 1, 60);
    layer->mPostBehaviour = cLayer::kBehaviourPingPong;

    // Frame 3 plays frame 1 on the way back.
    EXPECT_TRUE(Key(3) == Key(1));
    mClip->mFieldOrder = 1;
    const cProxyFrameKey forward = Key(1);
    const cProxyFrameKey backward = Key(3);
    ASSERT_EQ(backward.mItems.Count(), 1);
    EXPECT_EQ(forward.mItems[0].mFieldFlag, 0);
    EXPECT_EQ(backward.mItems[0].mFieldFlag, 1);
    EXPECT_EQ(backward.mItems[0].mContentAUID, forward.mItems[0].mContentAUID);
    EXPECT_FALSE(forward == backward);
}

} // namespace
