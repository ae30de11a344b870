// A clip written by WriteClipContent and read back by ReadClipContent is the same clip.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/clip_settings.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "formats/clip_content.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

// Stands in for the program's settings: it answers the project compression entry from `value` and
// gives every other lookup its default.
class cCompressionSetting : public nClipInfo::cClipInfoHooks {
public:
    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        if (section == cWString(u"SaveProject") && key == cWString(u"ZlibCompression")) {
            return value;
        }
        return defaultValue;
    }
    // Read at each lookup, so a test can change it between two writes without installing the hooks
    // again.
    cWString value = cWString(u"0");
};

// Counts warnings raised during a test; global because the warning hook is a plain function.
int32_t gWarnings = 0;
void CountWarning(const cWString&, const cWString&) {
    ++gWarnings;
}

// An image of random premultiplied pixels with runs among them, so that both packet kinds occur.
void FillPattern(cRGBABlock& image, uint32_t seed) {
    // std::mt19937 yields the same sequence for a seed everywhere, and braced initialisers are
    // evaluated left to right, so a failing image can be reproduced from its seed.
    std::mt19937 random(seed);
    cRGBAPixel previous{0, 0, 0, 0};
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            // About one pixel in four repeats its predecessor, which gives short runs between
            // changing pixels.
            if (random() % 4 != 0) {
                const uint8_t alpha = uint8_t(random() % 256);
                // The remainder by alpha + 1 keeps each colour at or below alpha, as premultiplied
                // pixels require. Alpha 0 gives remainder 0 for all colours, and the unsigned
                // addition reaches 256 for alpha 255 without wrapping.
                previous = {uint8_t(random() % (alpha + 1u)), uint8_t(random() % (alpha + 1u)),
                            uint8_t(random() % (alpha + 1u)), alpha};
            }
            image.At(x, y) = previous;
        }
    }
}

class ClipContentRoundTrip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(70, 20, u"Clip");
        nClipInfo::InstallHooks(&mSetting);
        gWarnings = 0;
        nBase::nUserInteraction::SetWarningHook(&CountWarning);
    }
    void TearDown() override {
        // The clip read back belongs to the test, so it is closed here before the base class
        // cleans up.
        cMultiProject::Close(mRead);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nClipInfo::InstallHooks(nullptr);
        cClipTest::TearDown();
    }

    // A layer of the type after the last one over `frames` frames from `first`, each image its own pattern.
    cLayer* AddLayer(int32_t type, int32_t first, int32_t frames, const char16_t* name) {
        auto* layer = new cLayer(mClip, mClip->mWidth, mClip->mHeight, type);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        layer->mName = cWString(name);
        layer->mFirstFrame = first;
        layer->mLastFrame = first;
        for (int32_t i = 1; i < frames; ++i) {
            // Each empty frame goes in behind the one before: for first 3 and 4 frames, after 3, 4
            // and 5, which makes the range 3 to 6.
            layer->InsertEmptyFrame(first + i - 1);
        }
        // For these two kinds the end of the range is set directly: an image layer from -2 over 6
        // frames ends at 3.
        if (type == cLayer::kTypeImage || type == cLayer::kTypeXSheet) {
            layer->mLastFrame = first + frames - 1;
        }
        cRGBABlock image(mClip->mWidth, mClip->mHeight);
        for (int32_t i = 0; i < frames && type != cLayer::kTypeXSheet; ++i) {
            // Differs for each frame of a layer and for each layer type as long as a layer has no
            // more than 100 frames. Two layers of the same type share their patterns.
            FillPattern(image, uint32_t(100 * type + i));
            EXPECT_EQ(layer->SetImage(image, first + i, nullptr), 1);
            // An image layer has one picture for its whole range, so it is set once.
            if (type == cLayer::kTypeImage) {
                break;
            }
        }
        return layer;
    }

    cMultiProject* WriteAndRead() {
        cFileMemory out;
        EXPECT_TRUE(WriteClipContent(*mClip, out));
        EXPECT_EQ(out.Close(), 0);
        // Reads straight from the buffer of `out`, which is declared first and therefore outlives
        // `in`.
        cFileMemory in(out.GetData(), out.Size());
        // Kept in the fixture, so TearDown closes the clip even when an assertion ends the test
        // early.
        mRead = ReadClipContent(in, nullptr, nullptr);
        return mRead;
    }

    static void ExpectSameLayers(cMultiProject* written, cMultiProject* read) {
        // Fatal on failure, since the loop uses the same positions in both clips.
        ASSERT_EQ(read->mLayerCount, written->mLayerCount);
        cRGBABlock a(written->mWidth, written->mHeight);
        cRGBABlock b(read->mWidth, read->mHeight);
        for (int32_t position = 0; position < written->mLayerCount; ++position) {
            const cLayer* w = cMultiProject::GetLayerAt(written, position);
            const cLayer* r = cMultiProject::GetLayerAt(read, position);
            SCOPED_TRACE(std::string(cNarrowText(w->mName, true).View()));
            EXPECT_EQ(r->mType, w->mType);
            EXPECT_EQ(r->mName, w->mName);
            EXPECT_EQ(r->mFirstFrame, w->mFirstFrame);
            EXPECT_EQ(r->mLastFrame, w->mLastFrame);
            EXPECT_EQ(r->mDensity, w->mDensity);
            EXPECT_EQ(r->mFlags, w->mFlags);
            EXPECT_EQ(r->mColorGroup, w->mColorGroup);
            EXPECT_EQ(r->mBlendingMode, w->mBlendingMode);
            EXPECT_EQ(r->mPreBehaviour, w->mPreBehaviour);
            EXPECT_EQ(r->mPostBehaviour, w->mPostBehaviour);
            EXPECT_EQ(r->mCells.Count(), w->mCells.Count());
            for (int32_t frame = w->mFirstFrame; frame <= w->mLastFrame; ++frame) {
                EXPECT_EQ(std::string(cNarrowText(r->GetImageName(frame), true).View()),
                          std::string(cNarrowText(w->GetImageName(frame), true).View()))
                    << "frame " << frame;
                EXPECT_EQ(r->GetImageMark(frame), w->GetImageMark(frame)) << "frame " << frame;
                // A sheet layer is described by its cells and was given no images, so there are no
                // pixels to compare.
                if (w->mType == cLayer::kTypeXSheet) {
                    continue;
                }
                // Both blocks are reused for every frame; the assertions prevent pixels of an
                // earlier frame from being compared when a read fails.
                ASSERT_EQ(w->GetEditImage(a, frame), 1);
                ASSERT_EQ(r->GetEditImage(b, frame), 1);
                EXPECT_TRUE(SamePixels(a, b)) << "frame " << frame;
            }
        }
    }

    cCompressionSetting mSetting;
    cMultiProject* mRead = nullptr;
};

TEST_F(ClipContentRoundTrip, EveryLayerKindAndClipSetting) {
    // Both compression settings run on the same open document, so each round has to remove the
    // layers it added.
    for (const char16_t* compression : {u"0", u"1"}) {
        SCOPED_TRACE(std::string(cNarrowText(cWString(compression), true).View()));
        mSetting.value = cWString(compression);
        cMultiProject::Close(mRead);
        // Cleared after closing, so that TearDown does not close the same clip twice if this round
        // ends before a new one is read.
        mRead = nullptr;

        // The layers land behind the one the document already has: Ink at position 1, Paper 2,
        // Sheet 3, One frame 4 and Scribbles 5. The checks after reading rely on these positions.
        cLayer* sequence = AddLayer(cLayer::kTypeSequence, 3, 4, u"Ink");
        sequence->mDensity = 77;
        sequence->mFlags = cLayer::kFlagHidden | cLayer::kFlagLocked;
        sequence->mColorGroup = 4;
        sequence->mBlendingMode = 9;
        sequence->mPreBehaviour = cLayer::kBehaviourRepeat;
        sequence->mPostBehaviour = cLayer::kBehaviourPingPong;
        sequence->SetImageName(4, cWString(u"second"));
        sequence->SetImageMark(5, 3);
        // A negative first frame and a name outside ASCII must both survive.
        cLayer* image = AddLayer(cLayer::kTypeImage, -2, 6, u"Paper \u00e9");
        cLayer* sheet = AddLayer(cLayer::kTypeXSheet, 1, 3, u"Sheet");
        cLayer* single = AddLayer(cLayer::kTypeSequence, 7, 1, u"One frame");
        cLayer* scribbles = AddLayer(cLayer::kTypeScribbles, 0, 3, u"Scribbles");
        sheet->mDefaultSourceName = cWString(u"Ink");
        // Existing cells are dropped first, so that the three appended ones match the sheet's
        // three frames.
        sheet->mCells.Clear();
        for (const char16_t* cell : {u"a1", u"-", u"b2"}) {
            sheet->mCells.Append(cWString(cell));
        }
        (void)image;
        mClip->mCurrentLayer = sequence;
        mClip->mPixelAspect = 1.25;
        mClip->mFieldOrder = 2;
        mClip->SetStartFrame(12);
        mClip->mMarks.Clear();
        mClip->mMarks.Append(2);
        mClip->mMarks.Append(9);
        mClip->mBackgroundFlags = cMultiProject::kBackgroundChecker;
        mClip->mBackgroundColor1 = 0xff102030u;
        mClip->mBackgroundColor2 = 0x80402010u;
        mClip->mXSheetCustomWidth = 1;
        mClip->mXSheetColumnWidth = 90;
        mClip->mXSheetSecondSwitch = 1;
        mClip->mXSheetSplitRatio = 0.3;

        cMultiProject* read = WriteAndRead();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(gWarnings, 0);
        EXPECT_EQ(read->mWidth, 70);
        EXPECT_EQ(read->mHeight, 20);
        EXPECT_NEAR(read->mPixelAspect, 1.25, 1e-6);
        EXPECT_EQ(read->mFieldOrder, 2);
        // Only the bits of the background mode are compared; other flag bits may differ.
        EXPECT_EQ(read->mBackgroundFlags & cMultiProject::kBackgroundModeMask, cMultiProject::kBackgroundChecker);
        EXPECT_EQ(read->mBackgroundColor1, 0xff102030u);
        EXPECT_EQ(read->mBackgroundColor2, 0x80402010u);
        ASSERT_EQ(read->mMarks.Count(), 2);
        EXPECT_EQ(read->mMarks[1], 9);
        EXPECT_EQ(read->mXSheetCustomWidth, 1);
        EXPECT_EQ(read->mXSheetColumnWidth, 90);
        EXPECT_EQ(read->mXSheetSecondSwitch, 1);
        // 0.3 has no exact binary form, so the ratio is compared with a tolerance.
        EXPECT_NEAR(read->mXSheetSplitRatio, 0.3, 1e-4);
        EXPECT_EQ(cMultiProject::GetLayerIndex(read, read->mCurrentLayer), 1);
        EXPECT_EQ(read->mCurrentFrame, 3);
        ExpectSameLayers(mClip, read);
        EXPECT_EQ(cMultiProject::GetLayerAt(read, 3)->mDefaultSourceName, cWString(u"Ink"));

        // The scribbles layer's computed images come back in its second list.
        const cLayer* scribblesBack = cMultiProject::GetLayerAt(read, 5);
        // Asserted before the loop, which uses the written list's indices on the list read back.
        ASSERT_EQ(scribblesBack->mScribblesResult->Count(), scribbles->mScribblesResult->Count());
        for (int32_t i = 0; i < scribbles->mScribblesResult->Count(); ++i) {
            EXPECT_TRUE(scribblesBack->mScribblesResult->SameImageAs(i, scribbles->mScribblesResult, i));
        }

        // Each layer is unlinked from the clip before it is deleted. Layers left over would shift
        // the next round's layers away from the positions checked above.
        for (cLayer* layer : {sequence, image, sheet, single, scribbles}) {
            DeleteLayer(cMultiProject::UnlinkLayer(mClip, layer));
        }
    }
}

} // namespace
