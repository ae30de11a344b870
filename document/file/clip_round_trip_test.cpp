// A clip written by WriteClipContent and read back by ReadClipContent is the same clip: every layer kind with its
// fields and images, the clip's own settings, Scribbles layers with both lists, the spare image, the timeline notes,
// the images' user data and names, the exposure-sheet sources and the clip settings, also for bodies long enough to
// pass through the work buffer more than once.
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
#include "document/notes_tile_table.h"
#include "document/file/clip_content.h"
#include "document/internal/clip_write_test_support.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/pointer_array.h"
#include "foundation/ref_count.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

// Premultiplied pixels with runs among them, so that both packet kinds occur.
void FillRuns(cRGBABlock& image, uint32_t seed) {
    // The generator's sequence is fixed by the C++ standard, so one seed gives the same pixels in
    // every run and a failure can be repeated.
    std::mt19937 random(seed);
    cRGBAPixel pixel{0, 0, 0, 0};
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            // A new pixel is drawn about once in three; otherwise the last one carries on, also
            // across row ends, which makes the runs. Until the first draw the pixels are
            // transparent black.
            if (random() % 3 == 0) {
                const uint8_t alpha = uint8_t(random());
                // No colour exceeds the alpha, as premultiplied pixels need. alpha + 1u is
                // computed wider than a byte, so 255 gives 256 rather than 0, and alpha 0 gives a
                // remainder by 1, which is 0, instead of a division by zero.
                pixel = {uint8_t(random() % (alpha + 1u)), uint8_t(random() % (alpha + 1u)),
                         uint8_t(random() % (alpha + 1u)), alpha};
            }
            image.At(x, y) = pixel;
        }
    }
}

// mClip, the written side, comes from the base class; mRead, the read side, belongs to this one. A
// test fills mClip, reads it back into mRead and compares the two. The comparing helpers take the
// written object first.
class ClipRoundTrip : public cClipTest {
protected:
    // The clip of width x height; the configuration holds no compression setting unless the test stores one.
    void Open(int32_t width, int32_t height) {
        // The opened clip already has one Sequence layer at position 0, so the layers a test adds
        // start at position 1.
        OpenDocument(width, height, u"Clip");
        mHooks.SetCompression(nullptr);
    }
    void TearDown() override {
        // The read clip is closed before the base class takes down what the test was set up with.
        cMultiProject::Close(mRead);
        cClipTest::TearDown();
    }

    // A layer of the type after the last one over `frames` frames from `first`, each image its own pattern.
    cLayer* AddLayer(int32_t type, int32_t first, int32_t frames, const char16_t* name) {
        auto* layer = new cLayer(mClip, mClip->mWidth, mClip->mHeight, type);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        layer->mName = cWString(name);
        layer->mFirstFrame = first;
        layer->mLastFrame = first;
        // InsertEmptyFrame adds a frame after the given one: for first 3 and 4 frames the calls
        // get 3, 4 and 5, and the layer ends at 6.
        for (int32_t i = 1; i < frames; ++i) {
            layer->InsertEmptyFrame(first + i - 1);
        }
        // For these two types the end is set outright, whatever the insertions did: first -2 with
        // 6 frames ends at 3.
        if (type == cLayer::kTypeImage || type == cLayer::kTypeXSheet) {
            layer->mLastFrame = first + frames - 1;
        }
        cRGBABlock image(mClip->mWidth, mClip->mHeight);
        // An exposure sheet gets no picture and an Image layer a single one for its whole range,
        // hence the early break. The seed 100 * type + i keeps the frames of a layer apart, and
        // below 100 frames also layers of different types.
        for (int32_t i = 0; i < frames && type != cLayer::kTypeXSheet; ++i) {
            FillRuns(image, uint32_t(100 * type + i));
            EXPECT_EQ(layer->SetImage(image, first + i, nullptr), 1);
            if (type == cLayer::kTypeImage) {
                break;
            }
        }
        return layer;
    }

    // Keeps the result in mRead so that TearDown closes it. A second call in one test overwrites
    // the pointer, so the earlier clip has to be closed first.
    cMultiProject* WriteAndRead() {
        cFileMemory out;
        EXPECT_TRUE(WriteClipContent(*mClip, out));
        EXPECT_EQ(out.Close(), 0);
        // Both file objects are local, so the returned clip has to stand on its own once they are
        // gone.
        cFileMemory in(out.GetData(), out.Size());
        mRead = ReadClipContent(in, nullptr, nullptr);
        // The reader can return a clip and still have warned about a damaged chunk, so a non-null
        // result alone would not prove that the whole stream was read.
        EXPECT_EQ(mHooks.Warnings(), 0);
        return mRead;
    }

    static void ExpectSameImages(cImageList* written, cImageList* read, int32_t count) {
        // A failed ASSERT leaves just this helper, not the calling test, which goes on with its
        // next statement. The count is checked for the read list only; the written one must hold
        // at least that many images.
        ASSERT_NE(written, nullptr);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->Count(), count);
        cRGBABlock a(written->Width(), written->Height());
        cRGBABlock b(read->Width(), read->Height());
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(written->GetImage(&a, i), 1);
            ASSERT_EQ(read->GetImage(&b, i), 1);
            EXPECT_TRUE(SamePixels(a, b)) << "image " << i;
        }
    }

    static void ExpectSameLayers(cMultiProject* written, cMultiProject* read) {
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
            // The range is that of the written layer, so a read layer with fewer frames is asked
            // for the missing ones instead of passing on a shorter loop.
            for (int32_t frame = w->mFirstFrame; frame <= w->mLastFrame; ++frame) {
                EXPECT_EQ(std::string(cNarrowText(r->GetImageName(frame), true).View()),
                          std::string(cNarrowText(w->GetImageName(frame), true).View()))
                    << "frame " << frame;
                EXPECT_EQ(r->GetImageMark(frame), w->GetImageMark(frame)) << "frame " << frame;
                // Layers of this type were given no pictures, so the comparison of a frame ends
                // with its name and mark.
                if (w->mType == cLayer::kTypeXSheet) {
                    continue;
                }
                ASSERT_EQ(w->GetEditImage(a, frame), 1);
                ASSERT_EQ(r->GetEditImage(b, frame), 1);
                EXPECT_TRUE(SamePixels(a, b)) << "frame " << frame;
            }
        }
    }

    cClipWriteHooks mHooks;
    cMultiProject* mRead = nullptr;
};

TEST_F(ClipRoundTrip, EveryLayerKindAndClipSetting) {
    Open(70, 20);
    for (const char16_t* compression : {u"0", u"1"}) {
        SCOPED_TRACE(std::string(cNarrowText(cWString(compression), true).View()));
        mHooks.SetCompression(compression);
        // The clip of the first pass is closed before it is replaced. Resetting the pointer keeps
        // TearDown from closing it again if an assertion ends the test before the next read.
        cMultiProject::Close(mRead);
        mRead = nullptr;

        // With the clip's own layer at 0, the added ones sit at 1 to 5 in the order of creation.
        // The positions 1, 3 and 5 further down rely on that.
        cLayer* sequence = AddLayer(cLayer::kTypeSequence, 3, 4, u"Ink");
        sequence->mDensity = 77;
        sequence->mFlags = cLayer::kFlagHidden | cLayer::kFlagLocked;
        sequence->mColorGroup = 4;
        sequence->mBlendingMode = 9;
        sequence->mPreBehaviour = cLayer::kBehaviourRepeat;
        sequence->mPostBehaviour = cLayer::kBehaviourPingPong;
        // The name and the marks go to different frames of 3 to 6, so a value that came back on a
        // neighbouring frame would show.
        sequence->SetImageName(4, cWString(u"second"));
        sequence->SetImageMark(5, 3);
        sequence->SetImageMark(6, 12);
        // Starts before frame 0, so a negative frame number has to survive, as does a letter
        // outside ASCII in the name.
        cLayer* image = AddLayer(cLayer::kTypeImage, -2, 6, u"Paper \u00e9");
        cLayer* sheet = AddLayer(cLayer::kTypeXSheet, 1, 3, u"Sheet");
        cLayer* single = AddLayer(cLayer::kTypeSequence, 7, 1, u"One frame");
        cLayer* scribbles = AddLayer(cLayer::kTypeScribbles, 0, 3, u"Scribbles");
        scribbles->SetImageMark(1, 7);
        sheet->mDefaultSourceName = cWString(u"Ink");
        // Whatever cells the sheet had are replaced by three texts, as many as it has frames.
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
        // The four bytes within each colour differ, so exchanged channels cannot go unnoticed.
        mClip->mBackgroundColor1 = 0xff102030u;
        mClip->mBackgroundColor2 = 0x80402010u;
        mClip->mXSheetCustomWidth = 1;
        mClip->mXSheetColumnWidth = 90;
        mClip->mXSheetSecondSwitch = 1;
        mClip->mXSheetSplitRatio = 0.3;

        cMultiProject* read = WriteAndRead();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->mWidth, 70);
        EXPECT_EQ(read->mHeight, 20);
        // The tolerance leaves room for a stored form coarser than a double; the split ratio below
        // may be off by up to 0.0001.
        EXPECT_NEAR(read->mPixelAspect, 1.25, 1e-6);
        EXPECT_EQ(read->mFieldOrder, 2);
        EXPECT_EQ(read->mBackgroundFlags & cMultiProject::kBackgroundModeMask, cMultiProject::kBackgroundChecker);
        EXPECT_EQ(read->mBackgroundColor1, 0xff102030u);
        EXPECT_EQ(read->mBackgroundColor2, 0x80402010u);
        ASSERT_EQ(read->mMarks.Count(), 2);
        EXPECT_EQ(read->mMarks[1], 9);
        EXPECT_EQ(read->mXSheetCustomWidth, 1);
        EXPECT_EQ(read->mXSheetColumnWidth, 90);
        EXPECT_EQ(read->mXSheetSecondSwitch, 1);
        EXPECT_NEAR(read->mXSheetSplitRatio, 0.3, 1e-4);
        // The current layer of the read clip is another object, so it is compared by position. The
        // frame expected next, 3, is the first frame of that sequence layer.
        EXPECT_EQ(cMultiProject::GetLayerIndex(read, read->mCurrentLayer), 1);
        EXPECT_EQ(read->mCurrentFrame, 3);
        ExpectSameLayers(mClip, read);
        EXPECT_EQ(cMultiProject::GetLayerAt(read, 3)->mDefaultSourceName, cWString(u"Ink"));

        // The scribbles layer's computed images come back in its second list.
        const cLayer* scribblesBack = cMultiProject::GetLayerAt(read, 5);
        // Asserted rather than expected, because the loop uses this count as the index limit for
        // both lists.
        ASSERT_EQ(scribblesBack->mScribblesResult->Count(), scribbles->mScribblesResult->Count());
        for (int32_t i = 0; i < scribbles->mScribblesResult->Count(); ++i) {
            EXPECT_TRUE(scribblesBack->mScribblesResult->SameImageAs(i, scribbles->mScribblesResult, i));
        }

        // Leaves just the clip's own layer, so the second pass finds the same positions. Unlinking
        // comes first, as the clip would otherwise still link to a deleted layer.
        for (cLayer* layer : {sequence, image, sheet, single, scribbles}) {
            DeleteLayer(cMultiProject::UnlinkLayer(mClip, layer));
        }
    }
}

// A Scribbles layer of n frames: the painted list comes back from the body and n - 1 raw images, the computed list
// from the n raw images after "LRSR"; the frames do not grow with the second list.
TEST_F(ClipRoundTrip, ScribblesLayerKeepsBothLists) {
    Open(40, 24);
    auto* layer = new cLayer(mClip, 40, 24, cLayer::kTypeScribbles);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
    layer->mName = cWString(u"Scribbles");
    layer->mFirstFrame = 2;
    layer->mLastFrame = 2;
    // The calls get frames 2 and 3, so the layer runs from 2 to 4.
    for (int32_t i = 1; i < 3; ++i)
        ASSERT_TRUE(layer->InsertEmptyFrame(1 + i));
    cRGBABlock image(40, 24);
    for (int32_t i = 0; i < 3; ++i) {
        // Painted images use the seeds 1 to 3 and computed ones 50 to 52. With six different
        // patterns, exchanged lists or an index off by one would fail. Both lists are indexed from
        // 0, not from the layer's first frame 2.
        FillRuns(image, uint32_t(i + 1));
        ASSERT_EQ(layer->mScribblesSource->SetImage(image, i), 1);
        FillRuns(image, uint32_t(i + 50));
        ASSERT_EQ(layer->mScribblesResult->SetImage(image, i), 1);
    }

    cMultiProject* read = WriteAndRead();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mLayerCount, 2);
    const cLayer* back = cMultiProject::GetLayerAt(read, 1);
    EXPECT_EQ(back->mType, cLayer::kTypeScribbles);
    EXPECT_EQ(back->mName, cWString(u"Scribbles"));
    EXPECT_EQ(back->mFirstFrame, 2);
    // 2 + 3 - 1 = 4. If the three computed images counted as frames too, this would be 7.
    EXPECT_EQ(back->mLastFrame, 4);
    ExpectSameImages(layer->mScribblesSource, back->mScribblesSource, 3);
    ExpectSameImages(layer->mScribblesResult, back->mScribblesResult, 3);
}

// A clip wide enough that its bodies pass through the work buffer in several pieces; the spare image too.
TEST_F(ClipRoundTrip, LargeBodiesAndTheSpareImage) {
    // One image is 1500 * 90 * 4 = 540000 bytes before coding. About a third of the pixels start a
    // new value, so run-length coding cannot shrink it to almost nothing.
    Open(1500, 90);
    cRGBABlock image(1500, 90);
    FillRuns(image, 7);
    ASSERT_EQ(mClip->FirstLayer()->SetImage(image, 0, nullptr), 1);
    auto* spare = new cImageList("spare", 1500, 90, 1.0);
    cRGBABlock spareImage(1500, 90);
    // Another seed than the layer's image, so that neither picture can be taken for the other.
    FillRuns(spareImage, 8);
    ASSERT_NE(spare->InsertImage(&spareImage, -1), 0u);
    mClip->mStoredSpareImage = spare;

    cMultiProject* read = WriteAndRead();
    ASSERT_NE(read, nullptr);
    cRGBABlock back(1500, 90);
    ASSERT_EQ(cMultiProject::GetLayerAt(read, 0)->GetImage(back, 0), 1);
    EXPECT_TRUE(SamePixels(back, image));
    ASSERT_NE(read->mStoredSpareImage, nullptr);
    ASSERT_EQ(read->mStoredSpareImage->GetImage(&back, 0), 1);
    EXPECT_TRUE(SamePixels(back, spareImage));
}

// A memory file that lends none of its bytes: every reader of it has to read them out.
class cUnlendingMemory : public cFileMemory {
public:
    cUnlendingMemory(const void* data, int64_t size) : cFileMemory(data, size) {}
    // Null for any length tells the reader that it cannot borrow the bytes and has to read them
    // into memory of its own.
    const uint8_t* Peek(int32_t) override { return nullptr; }
};

// Compressed chunks inflate from the bytes where the stream lends them, and from a copy where it cannot: both read
// the same layers.
TEST_F(ClipRoundTrip, CompressedChunksFromLendingAndUnlendingStreams) {
    Open(150, 70);
    mHooks.SetCompression(u"1");
    AddLayer(cLayer::kTypeSequence, 0, 3, u"Ink");
    AddLayer(cLayer::kTypeScribbles, 0, 2, u"Scribbles");
    // Written once before the loop, so both passes read identical bytes and differ just in how the
    // stream hands them out.
    cFileMemory out;
    ASSERT_TRUE(WriteClipContent(*mClip, out));
    ASSERT_EQ(out.Close(), 0);
    for (const bool lends : {true, false}) {
        SCOPED_TRACE(lends ? "lending" : "unlending");
        // Closes the clip of the pass before. The pointer needs no reset here, because the next
        // read assigns it and no assertion can leave the test in between.
        cMultiProject::Close(mRead);
        cFileMemory lending(out.GetData(), out.Size());
        cUnlendingMemory unlending(out.GetData(), out.Size());
        mRead = ReadClipContent(lends ? static_cast<cFileInterface&>(lending) : unlending, nullptr, nullptr);
        ASSERT_NE(mRead, nullptr);
        EXPECT_EQ(mHooks.Warnings(), 0);
        ExpectSameLayers(mClip, mRead);
    }
}

// The notes tiles come back under their keys with the same coded bytes; keys without a tile stay empty.
TEST_F(ClipRoundTrip, TimelineNotesTiles) {
    Open(16, 16);
    const int32_t pixels = cNotesTileTable::kTileWidth * cNotesTileTable::kTileHeight;
    std::vector<std::vector<uint8_t>> tiles;
    for (uint32_t seed : {1u, 2u}) {
        cRGBABlock tile(cNotesTileTable::kTileWidth, cNotesTileTable::kTileHeight);
        FillRuns(tile, seed);
        std::vector<uint8_t> coded;
        // The tile is coded as one block of all its pixels, so a run may continue past a row end.
        EncodeRLEBlock32(tile.Pixels(), pixels, coded);
        tiles.push_back(coded);
    }
    // Keys 0 and 5 leave a gap: if the tiles were merely numbered in order, the second would come
    // back under 1, which the last check of the test rules out.
    mClip->mNotesTiles.Set(0, cDiskMap::CreateEntry(tiles[0].data(), int32_t(tiles[0].size())));
    mClip->mNotesTiles.Set(5, cDiskMap::CreateEntry(tiles[1].data(), int32_t(tiles[1].size())));

    cMultiProject* read = WriteAndRead();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mNotesTiles.Count(), 2);
    for (const auto& [key, index] : {std::pair{0, 0}, std::pair{5, 1}}) {
        const cDiskMapEntry* entry = read->mNotesTiles.Get(key);
        ASSERT_NE(entry, nullptr) << key;
        // The buffer takes its size from the entry that was read, and unequal vector lengths
        // compare as different, so a tile cut short or padded would fail.
        std::vector<uint8_t> stored(static_cast<size_t>(cDiskMapEntry::Size(entry)));
        ASSERT_TRUE(cDiskMapEntry::Read(entry, stored.data(), int32_t(stored.size())));
        EXPECT_EQ(stored, tiles[size_t(index)]) << key;
    }
    EXPECT_EQ(read->mNotesTiles.Get(1), nullptr);
}

// User data of the images: a Sequence layer per frame, an Image layer's one list once (not once per frame).
TEST_F(ClipRoundTrip, ImageUserDataAndNames) {
    Open(16, 16);
    auto attach = [](cPointerArray* list, const char16_t* name) {
        ASSERT_NE(list, nullptr);
        nBase::cUserDataElement* element = nBase::cUserDataElement::Create(cWString(name));
        UserDataSet(*list, element);
        // Gives up the reference obtained from Create. The list has to hold its own, since the
        // element must still be there when the clip is written.
        nBase::cRefCountObject::Release(element);
    };
    cLayer* sequence = mClip->FirstLayer();
    ASSERT_EQ(sequence->mType, cLayer::kTypeSequence);
    // Two insertions give frames 0 to 2. Frame 1 gets a name but no user data, so data assigned to
    // the wrong frame would turn up in its list, which is expected to stay empty.
    ASSERT_TRUE(sequence->InsertEmptyFrame(0));
    ASSERT_TRUE(sequence->InsertEmptyFrame(1));
    attach(sequence->GetImageUserData(0), u"first");
    attach(sequence->GetImageUserData(2), u"third");
    sequence->SetImageName(1, cWString(u"middle"));
    // Three UTF-16 units here and six in the second layer's name, so an odd and an even length are
    // both written.
    sequence->mName = cWString(u"odd");

    auto* image = new cLayer(mClip, 16, 16, cLayer::kTypeImage);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), image);
    image->mName = cWString(u"even \u00e9");
    image->mLastFrame = 3;
    attach(image->GetImageUserData(0), u"paper");

    cMultiProject* read = WriteAndRead();
    ASSERT_NE(read, nullptr);
    const cLayer* sequenceBack = cMultiProject::GetLayerAt(read, 0);
    EXPECT_EQ(sequenceBack->mName, cWString(u"odd"));
    EXPECT_EQ(sequenceBack->GetImageName(1), cWString(u"middle"));
    ASSERT_NE(sequenceBack->GetImageUserData(0), nullptr);
    EXPECT_NE(UserDataFind(*sequenceBack->GetImageUserData(0), cWString(u"first")), nullptr);
    EXPECT_EQ(sequenceBack->GetImageUserData(1)->Count(), 0);
    EXPECT_NE(UserDataFind(*sequenceBack->GetImageUserData(2), cWString(u"third")), nullptr);

    const cLayer* imageBack = cMultiProject::GetLayerAt(read, 1);
    EXPECT_EQ(imageBack->mName, cWString(u"even \u00e9"));
    EXPECT_EQ(imageBack->mLastFrame, 3);
    ASSERT_NE(imageBack->GetImageUserData(0), nullptr);
    // One element, although the layer covers the four frames 0 to 3.
    EXPECT_EQ(imageBack->GetImageUserData(0)->Count(), 1);
}

// Exposure-sheet sources and the clip's settings file.
TEST_F(ClipRoundTrip, SourcesAndSettings) {
    Open(16, 16);
    // The source refers to this layer at position 1; a reference to position 0 could come out
    // right by accident.
    auto* second = new cLayer(mClip, 16, 16, cLayer::kTypeImage);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), second);
    second->mName = cWString(u"Ink");
    ASSERT_TRUE(mClip->mXSheetSources.empty()); // a new clip has no sources
    cXSheetSource layerSource;
    layerSource.mType = cXSheetSource::kTypeLayer;
    layerSource.mName = cWString(u"ink source");
    layerSource.mLayerId = second->mId;
    mClip->mXSheetSources.push_back(layerSource);
    // A source of another type has to keep its type, its name and its place behind the layer
    // source. Its mLayerId is left alone and not compared.
    cXSheetSource other;
    other.mType = 3;
    other.mName = cWString(u"other");
    mClip->mXSheetSources.push_back(other);
    ASSERT_TRUE(mClip->mInformation.SetString(cWString(u"Camera"), cWString(u"Mode"), cWString(u"pan \u00e9")));

    cMultiProject* read = WriteAndRead();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mXSheetSources.size(), 2u);
    EXPECT_EQ(read->mXSheetSources[0].mType, cXSheetSource::kTypeLayer);
    EXPECT_EQ(read->mXSheetSources[0].mName, cWString(u"ink source"));
    // Compared with the id of the read clip's own layer, because what has to survive is the link
    // to the layer at position 1, not the number that was written.
    EXPECT_EQ(read->mXSheetSources[0].mLayerId, cMultiProject::GetLayerAt(read, 1)->mId);
    EXPECT_EQ(read->mXSheetSources[1].mType, 3);
    EXPECT_EQ(read->mXSheetSources[1].mName, cWString(u"other"));
    EXPECT_EQ(read->mInformation.GetString(cWString(u"Camera"), cWString(u"Mode"), u""), cWString(u"pan \u00e9"));
}

} // namespace
