/*
 * These tests check link entries in an image list: entries that hold no pixels of their own and
 * show an earlier image. They cover how a link finds its image through instance count and mode,
 * how a link becomes an image and back, and how equal or similar neighbours are turned into links.
 * The fixture gives each test an empty list on an open scratch disk map. Tests build it from flat
 * images whose grey value tells them apart, so reading one pixel back shows which image a link
 * reached.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/internal/image_store_test_support.h"
#include "foundation/process_lock.h"
#include "image/rgba_block.h"

namespace {

// At 70 pixels a side an image needs more than one 64-pixel tile each way, so links are read
// across tile borders too. TearDown drops the list while mDiskMap is still open.
class ImageLinks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDiskMap.IsOpen()); }
    void TearDown() override { mList.reset(); }

    // Appends a flat image of value v (distinct per call) and returns its position.
    int32_t AddImage(uint8_t v) {
        cRGBABlock image(kSize, kSize);
        FillPixel(image, cRGBAPixel{v, v, v, 255});
        EXPECT_NE(mList->InsertImage(&image, mList->Count()), 0u);
        return mList->Count() - 1;
    }
    int32_t AddLink() {
        EXPECT_NE(mList->InsertLink(mList->Count()), 0u);
        return mList->Count() - 1;
    }
    uint8_t Shown(int32_t position) {
        cRGBABlock image(kSize, kSize);
        EXPECT_EQ(mList->GetImage(&image, position), 1);
        return image.At(0, 0).b;
    }

    static constexpr int32_t kSize = 70;
    cScopedDiskMap mDiskMap;
    std::unique_ptr<cImageList> mList = std::make_unique<cImageList>("links", kSize, kSize, 1.0);
};

// Images A, B, C, then a link L1 carrying the instance count 3 and plain links L2, L3, L4.
TEST_F(ImageLinks, InstanceRunsFollowTheirMode) {
    // With images at 0, 1 and 2, the run starts at 3. Repeat counts up from the oldest image and
    // wraps: 0, 1, 2, 0. Ping-pong walks back from the image next to the run and turns at the end:
    // 1, 0, 1, 2.
    struct cCase {
        const char* name;
        int32_t mode;
        int32_t shown[4]; // positions shown by L1..L4
    };
    const cCase cases[] = {
        {"repeat", kInstanceRepeat, {0, 1, 2, 0}},
        {"mode 0 repeats", 0, {0, 1, 2, 0}},
        {"ping-pong", kInstancePingPong, {1, 0, 1, 2}},
        {"unknown mode: nearest image", 3, {2, 2, 2, 2}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new list, since the links and instance settings of the previous one
        // would shift all positions.
        mList = std::make_unique<cImageList>("links", kSize, kSize, 1.0);
        AddImage(10);
        AddImage(20);
        AddImage(30);
        const int32_t first = AddLink();
        for (int32_t i = 0; i < 3; ++i) {
            AddLink();
        }
        mList->SetInstanceCount(first, 3);
        mList->SetInstanceMode(first, c.mode);
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t expected = c.shown[i];
            EXPECT_EQ(mList->ResolveLinkIndex(first + i), expected) << "L" << i + 1;
            // The image at position p was filled with 10 * (p + 1), so a link that resolves to 1
            // must read back as 20.
            EXPECT_EQ(Shown(first + i), uint8_t(10 * (expected + 1))) << "L" << i + 1;
            EXPECT_EQ(mList->GetContentAUID(first + i), mList->GetContentAUID(expected));
        }
    }
}

TEST_F(ImageLinks, RandomRunsPickOneOfTheImagesReproducibly) {
    AddImage(10);
    AddImage(20);
    AddImage(30);
    const int32_t first = AddLink();
    for (int32_t i = 0; i < 12; ++i) {
        AddLink();
    }
    mList->SetInstanceCount(first, 3);
    mList->SetInstanceMode(first, kInstanceRandom);
    std::vector<int32_t> picks;
    for (int32_t p = first; p < mList->Count(); ++p) {
        const int32_t shown = mList->ResolveLinkIndex(p);
        EXPECT_GE(shown, 0);
        EXPECT_LE(shown, 2);
        picks.push_back(shown);
    }
    // Asking again from the back proves that a pick depends on the link's position and not on
    // which links were asked before it.
    for (int32_t p = mList->Count() - 1; p >= first; --p) {
        EXPECT_EQ(mList->ResolveLinkIndex(p), picks[size_t(p - first)]);
    }
    // The generator: seed = position + steps + 123456, k = first value mod n + 1.
    const uint32_t state = uint32_t(first + 0 + 123456) * 214013u + 2531011u;
    // The sum wraps at 32 bits. With first = 3 the seed is 123459, the state 654558202 and the
    // drawn value 9987; 9987 % 3 is 0, so k = 1 and the link shows position 2.
    EXPECT_EQ(picks[0], first - int32_t(((state >> 16) & 0x7FFF) % 3 + 1));
}

TEST_F(ImageLinks, PlainLinksAndLinksAtTheFront) {
    AddLink();
    // With no image before it, a link resolves to itself and reads successfully as transparent.
    // The target is filled beforehand so that an untouched block would be noticed.
    EXPECT_EQ(mList->ResolveLinkIndex(0), 0);
    cRGBABlock image(kSize, kSize);
    FillPixel(image, cRGBAPixel{1, 1, 1, 1});
    EXPECT_EQ(mList->GetImage(&image, 0), 1);
    EXPECT_EQ(image.At(5, 5), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(mList->ResolveToImage(0), 0);

    AddImage(40);
    AddLink();
    AddLink();
    EXPECT_EQ(Shown(2), 40);
    EXPECT_EQ(Shown(3), 40);
    EXPECT_EQ(mList->ResolveToImage(3), 1);
    EXPECT_EQ(mList->ResolveToImage(9), -1);
    EXPECT_EQ(mList->IsLink(3), 1);
    EXPECT_FALSE(mList->IsImageEmpty(3));
}

TEST_F(ImageLinks, UnlinkSharesAndStoringAfterwardsIsSeparate) {
    AddImage(50);
    AddLink();
    mList->Unlink(1);
    EXPECT_EQ(mList->IsLink(1), 0);
    {
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        // Unlinking stores no pixels: the entry takes the very tile set of the image it showed,
        // and the content id with it. The next store into either entry must then separate them.
        EXPECT_EQ(mList->GetEntry(1)->mTiles, mList->GetEntry(0)->mTiles);
    }
    EXPECT_EQ(mList->GetContentAUID(1), mList->GetContentAUID(0));
    cRGBABlock other(kSize, kSize);
    FillPixel(other, cRGBAPixel{60, 60, 60, 255});
    ASSERT_EQ(mList->SetImage(other, 1), 1);
    EXPECT_EQ(Shown(0), 50);
    EXPECT_EQ(Shown(1), 60);

    // A link with nothing before it becomes an empty image.
    ASSERT_NE(mList->InsertLink(-1), 0u);
    mList->Unlink(0);
    EXPECT_EQ(mList->IsLink(0), 0);
    EXPECT_TRUE(mList->IsImageEmpty(0));

    // Making a link of a link changes nothing.
    AddLink();
    const int32_t last = mList->Count() - 1;
    // The instance count is set first because a MakeLink that rebuilt the entry would lose it; the
    // count of 2 has to survive. An image turned into a link starts with count 0.
    mList->SetInstanceCount(last, 2);
    mList->MakeLink(last);
    EXPECT_EQ(mList->GetInstanceCount(last), 2);
    mList->MakeLink(1);
    EXPECT_EQ(mList->IsLink(1), 1);
    EXPECT_EQ(mList->GetInstanceCount(1), 0);
}

TEST_F(ImageLinks, RepeatedImagesBecomeLinks) {
    for (int32_t i = 0; i < 10; ++i) {
        AddImage(70);
    }
    EXPECT_EQ(mList->LinkRepeatedImages(0, 10), 9);
    EXPECT_EQ(mList->IsLink(0), 0);
    for (int32_t i = 1; i < 10; ++i) {
        EXPECT_EQ(mList->IsLink(i), 1);
        EXPECT_EQ(Shown(i), 70);
    }
    // Entries that are already links are not counted again, and a range starting past the end
    // links nothing.
    EXPECT_EQ(mList->LinkRepeatedImages(0, 10), 0);
    EXPECT_EQ(mList->LinkRepeatedImages(10, 5), 0);

    // LinkLike follows the links of another list, entry by entry.
    cImageList copy("copy", kSize, kSize, 1.0);
    for (int32_t i = 0; i < 4; ++i) {
        cRGBABlock image(kSize, kSize);
        FillPixel(image, cRGBAPixel{70, 70, 70, 255});
        copy.InsertImage(&image, i);
    }
    // Entries 1 to 3 of the model list are links and entry 0 is an image, hence 3 new links out of
    // 4 entries.
    EXPECT_EQ(copy.LinkLike(0, 4, mList.get()), 3);
}

TEST_F(ImageLinks, SimilarImagesLinkBelowTheThreshold) {
    struct cCase {
        double threshold;
        int32_t linked;
    };
    // Entries: transparent, transparent, white (differs by 255 everywhere), white with one pixel off.
    const cCase cases[] = {{0.0, 0}, {1.0, 2}, {1e-9, 1}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.threshold);
        mList = std::make_unique<cImageList>("links", kSize, kSize, 1.0);
        cRGBABlock image(kSize, kSize);
        mList->InsertImage(&image, 0);
        mList->InsertImage(&image, 1);
        FillPixel(image, cRGBAPixel{255, 255, 255, 255});
        mList->InsertImage(&image, 2);
        image.At(3, 3) = cRGBAPixel{0, 0, 0, 255};
        mList->InsertImage(&image, 3);
        EXPECT_EQ(mList->LinkSimilarImages(0, 4, c.threshold), c.linked);
        EXPECT_EQ(mList->IsLink(2), 0);
    }
}

TEST_F(ImageLinks, ComparingImages) {
    AddImage(80);
    AddImage(80);
    AddImage(90);
    AddLink();
    EXPECT_TRUE(mList->SameImage(0, 1));
    EXPECT_FALSE(mList->SameImage(0, 2));
    // A link is not the same image as the one it shows, although both read back alike. A missing
    // position compares as different.
    EXPECT_FALSE(mList->SameImage(2, 3));
    EXPECT_FALSE(mList->SameImage(0, 9));
    cImageList other("other", kSize, kSize, 1.0);
    ASSERT_NE(mList->CopyImageTo(2, &other, 0), 0u);
    EXPECT_TRUE(mList->SameImageAs(2, &other, 0));
    EXPECT_TRUE(mList->SameImageAs(0, mList.get(), 1));
    EXPECT_FALSE(mList->SameImageAs(0, &other, 0));
    EXPECT_FALSE(mList->SameImageAs(-1, &other, 0));
}

} // namespace
