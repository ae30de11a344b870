/*
 * Checks cLayer from the outside by building small layers, calling their methods, and comparing
 * the returned values, the public fields and the pixels shown. Tests that store images run on the
 * LayerRecord fixture, which needs an open disk map before a test body starts. Its helpers form a
 * round trip: one builds a Sequence layer frame by frame from flat colours, the other reads a
 * frame back as a single pixel, so comparing two colours is enough to tell which image a frame
 * shows. Behaviour with many cases is laid out as tables of inputs and expected results. Tests
 * without the fixture use zero-sized Video layers, which hold no images.
 */
#include "document/layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "document/image_list.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"

namespace {

// Third colour beside kSampleA and kSampleB. Shown also fills its buffer with it, so an expected
// cRGBAPixel{} proves that GetImage cleared the buffer and did not just leave it alone.
constexpr cRGBAPixel kC{90, 90, 90, 90};

class LayerRecord : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no layer is built on a disk
    // map that failed to open.
    void SetUp() override { ASSERT_TRUE(mDiskMap.IsOpen()); }

    // Makes a square image of one colour. The size argument exists for the case where a layer must
    // refuse an image that does not match its own dimensions.
    static std::unique_ptr<cRGBABlock> Filled(cRGBAPixel pixel, int32_t size = kTwoTileSide) {
        auto image = std::make_unique<cRGBABlock>(size, size);
        FillPixel(*image, pixel);
        return image;
    }
    // The image the layer shows at a frame, as its first pixel (all test images are flat).
    static cRGBAPixel Shown(const cLayer& layer, int32_t frame) {
        cRGBABlock image(layer.mWidth, layer.mHeight);
        FillPixel(image, kC);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. GetImage reports 1 for frames outside the layer too, so this helper
        // also works there, but not for Video layers, where it returns 0.
        EXPECT_EQ(layer.GetImage(image, frame), 1) << "frame " << frame;
        return image.At(kTwoTileSide - 1, kTwoTileSide - 1);
    }
    // A Sequence layer from frame `first` showing the pixels in order; a null pixel entry makes a link.
    static std::unique_ptr<cLayer> Sequence(int32_t first, const std::vector<const cRGBAPixel*>& frames) {
        auto layer = std::make_unique<cLayer>(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeSequence);
        layer->mFirstFrame = first;
        layer->mLastFrame = first;
        for (size_t i = 0; i < frames.size(); ++i) {
            const int32_t frame = first + int32_t(i);
            if (i > 0) {
                if (frames[i] == nullptr) {
                    EXPECT_TRUE(layer->AddExposures(frame - 1, 1));
                    continue;
                }
                EXPECT_TRUE(layer->InsertEmptyFrame(frame - 1));
            }
            EXPECT_EQ(layer->SetImage(*Filled(*frames[i]), frame, nullptr), 1);
        }
        return layer;
    }

    // As a fixture member it outlives the layers and images local to a test body, which are
    // destroyed before it.
    cScopedDiskMap mDiskMap;
};

TEST(LayerResolveFrame, FollowsPreAndPostBehaviour) {
    struct cCase {
        // The layer's frame range, its behaviour before and after that range, and the clip frame
        // asked for. A resolved value of -99 means the output must be left as the caller set it.
        int32_t first, last, pre, post, frame;
        bool shown;
        int32_t resolved;
        bool reversed;
    };
    constexpr int32_t R = cLayer::kBehaviourRepeat, P = cLayer::kBehaviourPingPong, H = cLayer::kBehaviourHold;
    // For 10..13, Repeat has a period of 4: frame 17 is offset 7, 7 % 4 = 3, giving 13, while
    // frame 5 is offset -5, which wraps to 3 and also gives 13. PingPong has a period of 6 because
    // the end frames are not doubled: frame 14 is offset 4, mirrored to 6 - 4 = 2, giving 12. A
    // one-frame layer would make that period 0, so it must not reach a modulo. For INT32_MAX with
    // first frame -2, the offset 2147483649 needs 64 bits; modulo 4 it is 1, giving frame -1.
    const cCase cases[] = {
        // inside the layer
        {10, 13, 0, 0, 10, true, 10, false},
        {10, 13, 0, 0, 13, true, 13, false},
        // after the layer
        {10, 13, 0, R, 14, true, 10, false},
        {10, 13, 0, R, 17, true, 13, false},
        {10, 13, 0, R, 18, true, 10, false},
        {10, 13, 0, P, 14, true, 12, true},
        {10, 13, 0, P, 15, true, 11, true},
        {10, 13, 0, P, 16, true, 10, false},
        {10, 13, 0, P, 17, true, 11, false},
        {10, 13, 0, H, 14, true, 13, false},
        {10, 13, 0, H, 1000, true, 13, false},
        {10, 13, 0, 0, 14, false, -99, false},
        // before the layer
        {10, 13, R, 0, 9, true, 13, false},
        {10, 13, R, 0, 6, true, 10, false},
        {10, 13, R, 0, 5, true, 13, false},
        {10, 13, P, 0, 9, true, 11, true},
        {10, 13, P, 0, 7, true, 13, false},
        {10, 13, H, 0, 9, true, 10, false},
        {10, 13, H, 0, -500, true, 10, false},
        {10, 13, 0, 0, 9, false, -99, false},
        // a behaviour on one side only leaves the other side empty
        {10, 13, 0, R, 9, false, -99, false},
        {10, 13, R, 0, 14, false, -99, false},
        // one-frame layer
        {5, 5, P, P, 9, true, 5, false},
        {5, 5, P, P, 1, true, 5, false},
        {5, 5, R, R, 9, true, 5, false},
        // extreme frames do not overflow
        {-2, 1, R, R, std::numeric_limits<int32_t>::max(), true, -2 + int32_t((int64_t(INT32_MAX) + 2) % 4), false},
        {0, 3, H, H, std::numeric_limits<int32_t>::min(), true, 0, false},
        // a layer without frames shows nothing, whatever its behaviours
        {10, 9, R, R, 12, false, -99, false},
        {10, 9, P, P, 8, false, -99, false},
    };
    for (const cCase& c : cases) {
        cLayer layer(nullptr, 0, 0, cLayer::kTypeVideo);
        // The range is written straight into the fields, since resolving a frame needs no images.
        // This also allows the empty range 10..9.
        layer.mFirstFrame = c.first;
        layer.mLastFrame = c.last;
        layer.mPreBehaviour = c.pre;
        layer.mPostBehaviour = c.post;
        // The two outputs start with values that expose different rules: a refused frame leaves
        // resolved at -99, but reversed goes from true to false even when the call returns false.
        int32_t resolved = -99;
        bool reversed = true;
        // Without a clip (or on a progressive clip) the reversed flag is never reported.
        EXPECT_EQ(cLayer::ResolveFrame(nullptr, &layer, c.frame, &resolved, &reversed), c.shown)
            << c.first << ".." << c.last << " pre " << c.pre << " post " << c.post << " frame " << c.frame;
        EXPECT_EQ(resolved, c.resolved) << "frame " << c.frame;
        EXPECT_FALSE(reversed);
        // The outputs are optional.
        EXPECT_EQ(cLayer::ResolveFrame(nullptr, &layer, c.frame, nullptr, nullptr), c.shown);
    }
    // A null layer is accepted and simply shows nothing.
    EXPECT_FALSE(cLayer::ResolveFrame(nullptr, nullptr, 0, nullptr, nullptr));
}

// With the range 10..13, frame 14 resolves to 12 and frame 9 to 11, both on the backward leg of
// the ping-pong. The flag therefore depends on the clip's field order alone: 0 reports false, 1
// and 2 report true.
TEST_F(LayerRecord, ReversedFlagOnlyOnInterlacedClips) {
    for (int32_t fieldOrder : {0, 1, 2}) {
        cMultiProject clip(8, 8, u"clip", 25.0, 1.0, fieldOrder, 0, nullptr);
        cLayer layer(&clip, 8, 8, cLayer::kTypeVideo);
        layer.mFirstFrame = 10;
        layer.mLastFrame = 13;
        layer.mPostBehaviour = cLayer::kBehaviourPingPong;
        layer.mPreBehaviour = cLayer::kBehaviourPingPong;
        for (int32_t frame : {14, 9}) {
            bool reversed = false;
            int32_t resolved = 0;
            EXPECT_TRUE(cLayer::ResolveFrame(&clip, &layer, frame, &resolved, &reversed));
            EXPECT_EQ(reversed, fieldOrder != 0) << "field order " << fieldOrder << " frame " << frame;
            // The layer's own clip stands in for a null clip.
            reversed = false;
            EXPECT_TRUE(cLayer::ResolveFrame(nullptr, &layer, frame, &resolved, &reversed));
            EXPECT_EQ(reversed, fieldOrder != 0);
        }
    }
}

// Follows both switches through construction, the setters and type changes. A real change of type
// puts them back to the new type's defaults, while setting the same type again keeps what the user
// chose.
TEST_F(LayerRecord, InstanceSwitchesFollowTheType) {
    struct cCase {
        int32_t type;
        uint8_t autoBreak, autoCreate;
    };
    const cCase constructed[] = {{cLayer::kTypeImage, 0, 1},
                                 {cLayer::kTypeSequence, 1, 1},
                                 {cLayer::kTypeXSheet, 0, 0},
                                 {cLayer::kTypeScribbles, 1, 1}};
    for (const cCase& c : constructed) {
        cLayer layer(nullptr, kTwoTileSide, kTwoTileSide, c.type);
        EXPECT_EQ(layer.mAutoBreakInstance, c.autoBreak) << "type " << c.type;
        EXPECT_EQ(layer.mAutoCreateInstance, c.autoCreate) << "type " << c.type;
    }
    // Leaving out the type also gives an Image layer, but with both switches off, whereas passing
    // kTypeImage explicitly turns auto-create on.
    cLayer plain(nullptr, kTwoTileSide, kTwoTileSide);
    EXPECT_EQ(plain.mType, cLayer::kTypeImage);
    EXPECT_FALSE(plain.IsAutoBreakInstance());
    EXPECT_FALSE(plain.IsAutoCreateInstance());

    cLayer layer(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeImage);
    // An Image layer never reports auto-break, even right after it is switched on. The same holds
    // for auto-create on an XSheet layer further down.
    layer.SetAutoBreakInstance(true);
    EXPECT_FALSE(layer.IsAutoBreakInstance());
    layer.SetType(cLayer::kTypeSequence);
    EXPECT_TRUE(layer.IsAutoBreakInstance());
    EXPECT_TRUE(layer.IsAutoCreateInstance());
    layer.SetAutoCreateInstance(false);
    layer.SetType(cLayer::kTypeSequence); // unchanged type: switches stay
    EXPECT_FALSE(layer.IsAutoCreateInstance());
    layer.SetType(cLayer::kTypeXSheet);
    EXPECT_FALSE(layer.IsAutoBreakInstance());
    EXPECT_FALSE(layer.IsAutoCreateInstance());
    layer.SetAutoCreateInstance(true);
    EXPECT_FALSE(layer.IsAutoCreateInstance());
    layer.SetType(cLayer::kTypeImage);
    EXPECT_FALSE(layer.IsAutoBreakInstance());
    EXPECT_TRUE(layer.IsAutoCreateInstance());
}

class cToolRecorder : public nTools::cToolHooks {
public:
    // The argument is the type being left, so the recorded list shows old types, not new ones.
    void AdaptToolToLayerType(int32_t previousType) override { adapted.push_back(previousType); }
    std::vector<int32_t> adapted;
};

TEST_F(LayerRecord, TypeChangeOfTheCurrentLayerTellsTheTools) {
    cToolRecorder tools;
    // The hooks are installed globally and point at a local object. They are removed after the
    // inner block, so the clip and its layers are destroyed while the recorder is still valid, and
    // no pointer to it remains when the test ends.
    nTools::InstallHooks(&tools);
    {
        cMultiProject clip(kTwoTileSide, kTwoTileSide, u"clip", 25.0, 1.0, 0, 0, nullptr);
        cLayer* current = clip.mCurrentLayer;
        ASSERT_NE(current, nullptr);
        current->SetType(cLayer::kTypeImage);
        current->SetType(cLayer::kTypeImage); // unchanged: no notice
        current->SetType(cLayer::kTypeSequence);
        cLayer other(&clip, kTwoTileSide, kTwoTileSide, cLayer::kTypeSequence);
        other.SetType(cLayer::kTypeXSheet); // not the current layer: no notice
        EXPECT_TRUE(current->ConvertToImage());
        current->Assign(other); // becomes an XSheet layer
        // The clip's own layer starts as a Sequence. The notices are Sequence (SetType to Image),
        // Image (SetType back), Sequence (ConvertToImage) and Image (Assign to XSheet). Conversion
        // and assignment must therefore notify just as SetType does.
        EXPECT_EQ(tools.adapted, (std::vector<int32_t>{cLayer::kTypeSequence, cLayer::kTypeImage, cLayer::kTypeSequence,
                                                       cLayer::kTypeImage}));
    }
    nTools::InstallHooks(nullptr);
}

TEST_F(LayerRecord, ImagesByFrameAndType) {
    std::unique_ptr<cLayer> layer = Sequence(3, {&kSampleA, &kSampleB, &kC});
    EXPECT_EQ(layer->mLastFrame, 5);
    EXPECT_EQ(Shown(*layer, 3), kSampleA);
    EXPECT_EQ(Shown(*layer, 4), kSampleB);
    EXPECT_EQ(Shown(*layer, 5), kC);

    // Outside the layer: cleared, success; the writers do nothing there.
    EXPECT_EQ(Shown(*layer, 2), cRGBAPixel{});
    EXPECT_EQ(Shown(*layer, 6), cRGBAPixel{});
    EXPECT_EQ(layer->SetImage(*Filled(kSampleA), 6, nullptr), 1);
    EXPECT_EQ(layer->mSequenceImages->Count(), 3);
    // Another size is refused and changes nothing.
    EXPECT_EQ(layer->SetImage(*Filled(kSampleA, kTwoTileSide + 1), 4, nullptr), 0);
    EXPECT_EQ(Shown(*layer, 4), kSampleB);

    // Names, marks and instance settings live in the entries.
    layer->SetImageName(4, cWString(u"four"));
    layer->SetImageMark(4, 7);
    EXPECT_EQ(layer->GetImageName(4), cWString(u"four"));
    EXPECT_EQ(layer->GetImageMark(4), 7u);
    // Frame 9 lies outside 3..5: the readers answer with neutral values, an empty name, mark 0 and
    // an unset id, instead of failing.
    EXPECT_TRUE(layer->GetImageName(9).IsEmpty());
    EXPECT_EQ(layer->GetImageMark(9), 0u);
    EXPECT_TRUE(layer->GetImageAuid(4).IsSet());
    EXPECT_FALSE(layer->GetImageAuid(9).IsSet());
    // Clearing empties the image but keeps the frame in the layer. Outside the layer there is
    // nothing to clear, and the call returns false.
    EXPECT_TRUE(layer->ClearImage(5));
    EXPECT_TRUE(layer->IsImageEmpty(5));
    EXPECT_FALSE(layer->ClearImage(9));

    // An Image layer shows its one image on every frame and keeps no marks.
    cLayer single(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeImage);
    single.mLastFrame = 4;
    EXPECT_EQ(single.SetImage(*Filled(kSampleB), 3, nullptr), 1);
    EXPECT_EQ(Shown(single, 0), kSampleB);
    EXPECT_EQ(Shown(single, 4), kSampleB);
    single.SetImageMark(2, 5);
    EXPECT_EQ(single.GetImageMark(2), 0u);

    // A Video layer has no images: readers clear and fail, writers fail.
    cLayer video(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeVideo);
    cRGBABlock image(kTwoTileSide, kTwoTileSide);
    FillPixel(image, kSampleA);
    // The result 0 sets this apart from a frame outside a Sequence layer, which is cleared as well
    // but returns 1. The buffer was filled with kSampleA first, so the clearing is visible.
    EXPECT_EQ(video.GetImage(image, 0), 0);
    EXPECT_EQ(image.At(0, 0), cRGBAPixel{});
    EXPECT_EQ(video.SetImage(*Filled(kSampleA), 0, nullptr), 0);
    EXPECT_FALSE(video.GetThumbnail(0, image));
    EXPECT_EQ(video.BlendImageInto(image, 0, 256), 0);
}

TEST_F(LayerRecord, DirtyMapIsClearedOnlyWhenStored) {
    cLayer layer(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeSequence);
    // One byte per tile: the image is two tiles wide and two high, and index 3 is the tile at the
    // far corner.
    std::vector<uint8_t> dirty(4, 0);
    dirty[3] = 1;
    // A null map stores the whole image, which gives the tiles left unmarked in the next call a
    // known colour to keep.
    ASSERT_EQ(layer.SetImage(*Filled(kSampleA), 0, nullptr), 1);
    EXPECT_EQ(layer.SetImage(*Filled(kSampleB), 0, dirty.data()), 1);
    EXPECT_EQ(dirty, std::vector<uint8_t>(4, 0));
    // Only the marked tile was taken from the image.
    cRGBABlock shown(kTwoTileSide, kTwoTileSide);
    EXPECT_EQ(layer.GetImage(shown, 0), 1);
    EXPECT_EQ(shown.At(0, 0), kSampleA);
    EXPECT_EQ(shown.At(kTwoTileSide - 1, kTwoTileSide - 1), kSampleB);
}

TEST_F(LayerRecord, ExposuresAndInstances) {
    // Frames 3..7: A, A', A'', B, B'.
    std::unique_ptr<cLayer> layer = Sequence(3, {&kSampleA, nullptr, nullptr, &kSampleB, nullptr});
    struct cCase {
        int32_t frame;
        // The flag end is true on the last link of a run: frame 5 for the run 3..5 and frame 7 for
        // 6..7. Frame 3 starts a run that goes on, so it is neither an exposure nor an end.
        bool exposure, end;
        // A link reports the frame that holds its image, so 4 and 5 both give 3. Outside the layer
        // both values are the frame itself, as for 2 and 8.
        int32_t start, source;
        cRGBAPixel shown;
    };
    const cCase cases[] = {
        {2, false, false, 2, 2, {}}, {3, false, false, 3, 3, kSampleA}, {4, true, false, 3, 3, kSampleA},
        {5, true, true, 3, 3, kSampleA},   {6, false, false, 6, 6, kSampleB}, {7, true, true, 6, 6, kSampleB},
        {8, false, false, 8, 8, {}},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(layer->IsExposure(c.frame), c.exposure) << "frame " << c.frame;
        EXPECT_EQ(layer->IsInstanceEnd(c.frame), c.end) << "frame " << c.frame;
        EXPECT_EQ(layer->GetInstanceStart(c.frame), c.start) << "frame " << c.frame;
        EXPECT_EQ(layer->GetSourceFrame(c.frame), c.source) << "frame " << c.frame;
        EXPECT_EQ(Shown(*layer, c.frame), c.shown) << "frame " << c.frame;
    }
    // Breaking a link gives the frame an image of its own with the same content, so the picture
    // does not change.
    layer->BreakExposure(7);
    EXPECT_FALSE(layer->IsExposure(7));
    EXPECT_EQ(Shown(*layer, 7), kSampleB);
    // Frame 6 gives up its own image and follows frame 5, which is itself a link to frame 3, so it
    // now shows A instead of B.
    layer->MakeExposure(6);
    EXPECT_EQ(Shown(*layer, 6), kSampleA);

    // Image layers: every frame after the first is an exposure of the one image.
    cLayer single(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeImage);
    single.mFirstFrame = 2;
    single.mLastFrame = 4;
    EXPECT_FALSE(single.IsExposure(2));
    EXPECT_TRUE(single.IsExposure(3));
    EXPECT_TRUE(single.IsInstanceEnd(4));
    EXPECT_EQ(single.GetInstanceStart(4), 2);

    // XSheet cells: "-" repeats the cell before it.
    cLayer sheet(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeXSheet);
    // A new sheet already has one cell. It is removed so that the cell index equals the frame
    // number and the four cells match the range 0..3 set below.
    sheet.mCells.Clear();
    for (const char16_t* cell : {u"-", u"A1", u"-", u"B2"}) {
        sheet.mCells.Append(cWString(cell));
    }
    sheet.mFirstFrame = 0;
    sheet.mLastFrame = 3;
    // A "-" in the first cell has no cell before it to repeat, hence -1. Frame 2 repeats A1 from
    // frame 1, so the instance starts at 1 and ends at 2.
    EXPECT_EQ(sheet.GetInstanceStart(0), -1);
    EXPECT_EQ(sheet.GetInstanceStart(2), 1);
    EXPECT_TRUE(sheet.IsInstanceEnd(2));
    EXPECT_FALSE(sheet.IsInstanceEnd(1));
    EXPECT_EQ(sheet.GetImageName(3), cWString(u"B2"));
    EXPECT_TRUE(sheet.ClearImage(3));
    EXPECT_TRUE(sheet.GetImageName(3).IsEmpty());
}

TEST_F(LayerRecord, RangeCopyKeepsWhatEachFrameShowed) {
    // Frames 3..6 show A, A', A'', B; frames 5..6 of the copy show A then B.
    std::unique_ptr<cLayer> layer = Sequence(3, {&kSampleA, nullptr, nullptr, &kSampleB});
    // Frame 5 is a link to frame 3, which falls outside the copied range. The copy has to turn it
    // into a real image, otherwise its first entry would link to nothing; that is why frame 5
    // still shows A but is no longer an exposure.
    cLayer copy(*layer, 5, 6);
    EXPECT_EQ(copy.mFirstFrame, 5);
    EXPECT_EQ(copy.mLastFrame, 6);
    EXPECT_EQ(copy.mSequenceImages->Count(), 2);
    EXPECT_EQ(Shown(copy, 5), kSampleA);
    EXPECT_EQ(Shown(copy, 6), kSampleB);
    EXPECT_FALSE(copy.IsExposure(5));
    EXPECT_NE(copy.mId, layer->mId);
    // The source is untouched.
    EXPECT_EQ(layer->mSequenceImages->Count(), 4);
    EXPECT_EQ(Shown(*layer, 5), kSampleA);

    // A range that ends early drops the tail; an Image layer is not trimmed.
    cLayer head(*layer, 3, 4);
    EXPECT_EQ(head.mLastFrame, 4);
    EXPECT_EQ(head.mSequenceImages->Count(), 2);
    cLayer single(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeImage);
    single.mLastFrame = 9;
    // The requested range 3..4 has no effect here: the one image covers the whole layer, and the
    // copy keeps 0..9.
    cLayer singleCopy(single, 3, 4);
    EXPECT_EQ(singleCopy.mFirstFrame, 0);
    EXPECT_EQ(singleCopy.mLastFrame, 9);
}

TEST_F(LayerRecord, CopiesShareImagesButNotIdentity) {
    std::unique_ptr<cLayer> layer = Sequence(0, {&kSampleA, &kSampleB});
    layer->mName = cWString(u"ink");
    layer->mFlags = cLayer::kFlagLocked;
    layer->mBlendingMode = 3;
    layer->mDropMarker = 2;
    cLayer copy(*layer);
    EXPECT_NE(copy.mId, layer->mId);
    // A copy starts outside the chain of neighbours, even if its source is in one.
    EXPECT_EQ(copy.previous, nullptr);
    EXPECT_EQ(copy.next, nullptr);
    EXPECT_EQ(copy.mName, cWString(u"ink"));
    EXPECT_EQ(copy.mFlags, cLayer::kFlagLocked);
    EXPECT_EQ(copy.mBlendingMode, 3);
    EXPECT_EQ(copy.mDropMarker, 2);
    // The lists are separate objects while their entries share image content, as the equal content
    // ids show. Writing to one layer must therefore detach its entry first, or the change would
    // appear in the other.
    EXPECT_NE(copy.mSequenceImages, layer->mSequenceImages);
    EXPECT_EQ(copy.GetImageContentAuid(1), layer->GetImageContentAuid(1));
    // A change of the copy stays in the copy.
    EXPECT_EQ(copy.SetImage(*Filled(kC), 1, nullptr), 1);
    EXPECT_EQ(Shown(*layer, 1), kSampleB);

    // Assign keeps the target's id and name; assigning a layer to itself changes nothing.
    cLayer target(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeImage);
    target.mName = cWString(u"paper");
    const int32_t id = target.mId;
    target.Assign(*layer);
    EXPECT_EQ(target.mId, id);
    EXPECT_EQ(target.mName, cWString(u"paper"));
    EXPECT_EQ(target.mType, cLayer::kTypeSequence);
    // Taking over a Sequence also drops the image list of the former type; a layer holds the lists
    // of its current type.
    EXPECT_EQ(target.mSingleImages, nullptr);
    EXPECT_EQ(Shown(target, 1), kSampleB);
    cImageList* before = target.mSequenceImages;
    // Self-assignment must be caught before the old lists are released, or the layer would copy
    // from a list it had just destroyed. The unchanged pointer shows that the list was not
    // rebuilt.
    target.Assign(target);
    EXPECT_EQ(target.mSequenceImages, before);
    EXPECT_EQ(Shown(target, 0), kSampleA);
}

TEST_F(LayerRecord, ConversionsBetweenImageAndSequence) {
    cLayer layer(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeImage);
    layer.mFirstFrame = 2;
    layer.mLastFrame = 4;
    ASSERT_EQ(layer.SetImage(*Filled(kSampleB), 2, nullptr), 1);
    EXPECT_TRUE(layer.ConvertToSequence());
    EXPECT_EQ(layer.mType, cLayer::kTypeSequence);
    EXPECT_EQ(layer.mSingleImages, nullptr);
    ASSERT_NE(layer.mSequenceImages, nullptr);
    // Frames 2..4 become three entries: the one image at frame 2 and two links to it.
    EXPECT_EQ(layer.mSequenceImages->Count(), 3);
    EXPECT_TRUE(layer.IsExposure(3));
    EXPECT_TRUE(layer.IsExposure(4));
    EXPECT_EQ(Shown(layer, 4), kSampleB);
    EXPECT_TRUE(layer.ConvertToSequence()); // already one

    ASSERT_EQ(layer.SetImage(*Filled(kSampleA), 2, nullptr), 1);
    EXPECT_TRUE(layer.ConvertToImage());
    EXPECT_EQ(layer.mType, cLayer::kTypeImage);
    EXPECT_EQ(layer.mSequenceImages, nullptr);
    EXPECT_EQ(layer.mSingleImages->Count(), 1);
    EXPECT_EQ(Shown(layer, 3), kSampleA);
    // Auto-break was on while the layer was a Sequence; converting applies the Image defaults just
    // as SetType does.
    EXPECT_FALSE(layer.IsAutoBreakInstance());

    // Scribbles layers keep their result images: links stay links.
    cLayer scribbles(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeScribbles);
    ASSERT_TRUE(scribbles.AddExposures(0, 2));
    ASSERT_EQ(scribbles.mScribblesResult->SetImage(*Filled(kSampleA), 0), 1);
    // AddExposures made entry 2 a link. It is unlinked so that it can take an image of its own,
    // while entry 1 goes on showing entry 0.
    scribbles.mScribblesResult->Unlink(2);
    ASSERT_EQ(scribbles.mScribblesResult->SetImage(*Filled(kSampleB), 2), 1);
    EXPECT_EQ(Shown(scribbles, 1), kSampleA);
    // Copied before the conversion, which deletes both scribble lists of the original. Both ends
    // move by 3, so the range 3..5 still matches the three entries.
    cLayer scribblesAtThree(scribbles);
    scribblesAtThree.mFirstFrame += 3;
    scribblesAtThree.mLastFrame += 3;
    EXPECT_TRUE(scribbles.ConvertToSequence());
    EXPECT_EQ(scribbles.mScribblesSource, nullptr);
    EXPECT_EQ(scribbles.mScribblesResult, nullptr);
    EXPECT_TRUE(scribbles.IsExposure(1));
    EXPECT_EQ(Shown(scribbles, 1), kSampleA);
    EXPECT_EQ(Shown(scribbles, 2), kSampleB);
    // To an Image layer: the result shown at clip frame 0, which lies before this layer.
    EXPECT_TRUE(scribblesAtThree.ConvertToImage());
    EXPECT_EQ(Shown(scribblesAtThree, 3), cRGBAPixel{});

    cLayer video(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeVideo);
    EXPECT_FALSE(video.ConvertToImage());
    EXPECT_FALSE(video.ConvertToSequence());

    // SetImages adopts a list as the layer's sequence.
    auto* list = new cImageList("", kTwoTileSide, kTwoTileSide, 1.0);
    // The second argument is the index after which the image goes: -1 puts kC at the front, 0 puts
    // kSampleA behind it. The temporary image dies at the end of the statement, so the list must
    // take its pixels during the call.
    list->InsertImage(Filled(kC).get(), -1);
    list->InsertImage(Filled(kSampleA).get(), 0);
    // The result is false although the list is adopted, so it must not be read as a failure. The
    // layer starts at 2, so two entries give a last frame of 3, and frame 3 shows the second
    // entry.
    EXPECT_FALSE(layer.SetImages(list));
    EXPECT_EQ(layer.mType, cLayer::kTypeSequence);
    EXPECT_EQ(layer.mLastFrame, layer.mFirstFrame + 1);
    EXPECT_EQ(Shown(layer, 3), kSampleA);
}

// The rule under test is that the entry count equals mLastFrame - mFirstFrame + 1 after each edit.
// Starting from A, B: duplicating frame 0 gives A, A, B, and deleting frame 0 gives A, B again.
TEST_F(LayerRecord, FrameEditingKeepsEntriesAndFramesInStep) {
    std::unique_ptr<cLayer> layer = Sequence(0, {&kSampleA, &kSampleB});
    EXPECT_TRUE(layer->DuplicateFrame(0));
    EXPECT_EQ(layer->mLastFrame, 2);
    EXPECT_EQ(Shown(*layer, 1), kSampleA);
    EXPECT_TRUE(layer->DeleteFrame(0));
    EXPECT_EQ(layer->mLastFrame, 1);
    EXPECT_EQ(Shown(*layer, 1), kSampleB);
    // A frame the layer has no entry for changes nothing.
    EXPECT_FALSE(layer->DeleteFrame(7));
    EXPECT_FALSE(layer->DuplicateFrame(-3));
    EXPECT_EQ(layer->mLastFrame, 1);
    EXPECT_EQ(layer->mSequenceImages->Count(), 2);
    // Adding zero exposures counts as nothing done. Adding two after frame 1 moves the last frame
    // from 1 to 3 and gives four entries.
    EXPECT_FALSE(layer->AddExposures(0, 0));
    EXPECT_TRUE(layer->AddExposures(1, 2));
    EXPECT_EQ(layer->mLastFrame, 3);
    EXPECT_EQ(layer->mSequenceImages->Count(), 4);
    EXPECT_EQ(Shown(*layer, 3), kSampleB);

    // XSheet layers refuse frames outside the layer.
    cLayer sheet(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeXSheet);
    EXPECT_FALSE(sheet.InsertEmptyFrame(5));
    EXPECT_EQ(sheet.mLastFrame, 0);
    // Also returns false, yet here the frame is added, so for XSheet layers the range and the cell
    // count tell a refusal from an insertion.
    EXPECT_FALSE(sheet.InsertEmptyFrame(0));
    EXPECT_EQ(sheet.mLastFrame, 1);
    EXPECT_EQ(sheet.mCells.Count(), 2);
}

TEST_F(LayerRecord, CopyFrameFromAnotherLayer) {
    // Frame 1 of the source is an exposure of A: the Image layer takes the image the source shows there.
    std::unique_ptr<cLayer> source = Sequence(0, {&kSampleA, nullptr, &kSampleB});
    cLayer single(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeImage);
    EXPECT_TRUE(single.CopyFrameFrom(0, *source, 1));
    EXPECT_EQ(single.mSingleImages->Count(), 1);
    EXPECT_EQ(Shown(single, 0), kSampleA);

    // Into a Sequence: an exposure stays an exposure, an image is inserted with the former frame moving on.
    std::unique_ptr<cLayer> target = Sequence(0, {&kC, &kC});
    // Starting from C, C, the image goes in at frame 1 and the former frame 1 moves to 2, giving
    // C, B, C.
    EXPECT_TRUE(target->CopyFrameFrom(1, *source, 2));
    EXPECT_EQ(target->mLastFrame, 2);
    EXPECT_EQ(Shown(*target, 1), kSampleB);
    EXPECT_EQ(Shown(*target, 2), kC);
    // Frame 1 of the source is a link, so a link is inserted at 2. It now refers to the target's
    // own frame 1, which gives C, B, B, C and a last frame of 3.
    EXPECT_TRUE(target->CopyFrameFrom(2, *source, 1));
    EXPECT_TRUE(target->IsExposure(2));
    EXPECT_EQ(target->mLastFrame, 3);

    // XSheet pairs copy the cell text.
    cLayer sheet(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeXSheet);
    cLayer otherSheet(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeXSheet);
    otherSheet.mCells[0] = cWString(u"A7");
    EXPECT_TRUE(sheet.CopyFrameFrom(0, otherSheet, 0));
    EXPECT_EQ(sheet.GetImageName(0), cWString(u"A7"));
    // The cell is inserted, not overwritten, so the sheet's original cell moves on and the last
    // frame becomes 1.
    EXPECT_EQ(sheet.mLastFrame, 1);

    // Pairs that are not served change nothing.
    cLayer video(nullptr, kTwoTileSide, kTwoTileSide, cLayer::kTypeVideo);
    EXPECT_FALSE(video.CopyFrameFrom(0, *source, 0));
    EXPECT_FALSE(sheet.CopyFrameFrom(0, *source, 0));
    EXPECT_EQ(sheet.mLastFrame, 1);
}

TEST_F(LayerRecord, ImagesToAndFromOtherLists) {
    std::unique_ptr<cLayer> layer = Sequence(4, {&kSampleA, &kSampleB});
    cImageList store("Undo", kTwoTileSide, kTwoTileSide, 1.0);
    // Layer methods take clip frames and lists take indices: frame 5 of a layer starting at 4 is
    // entry 1. The result is nonzero on success.
    EXPECT_NE(layer->CopyImageToList(5, store, 0), 0u);
    ASSERT_EQ(store.Count(), 1);
    EXPECT_TRUE(store.SameImageAs(0, layer->mSequenceImages, 1));
    // Overwriting the layer's frame must leave the stored copy alone, as the swap then brings
    // kSampleB back from the store.
    ASSERT_EQ(layer->SetImage(*Filled(kC), 5, nullptr), 1);
    EXPECT_TRUE(layer->SwapImageWithList(5, store, 0));
    EXPECT_EQ(Shown(*layer, 5), kSampleB);
    EXPECT_NE(layer->InsertImageFromList(4, store, 0), 0u);
    EXPECT_EQ(layer->mSequenceImages->Count(), 3);
    EXPECT_TRUE(layer->LoadImageTiles(4));
    EXPECT_GT(layer->GetMemorySize(), layer->GetImagesMemorySize());
}

TEST(LayerSettings, DensityFromFraction) {
    struct cCase {
        double fraction;
        int32_t density;
    };
    // The fraction is scaled by 255 and truncated, so 0.5 gives 127.5 and then 127. Huge values
    // must be limited before the conversion, since converting a double outside the integer's range
    // is undefined, and NaN, which fails ordinary comparisons, has to end at 0.
    const cCase cases[] = {{1.2, 255}, {-0.5, 0},    {0.5, 127},  {1.0, 255},
                           {0.0, 0},   {1e300, 255}, {-1e300, 0}, {std::nan(""), 0}};
    cLayer layer(nullptr, 0, 0, cLayer::kTypeVideo);
    for (const cCase& c : cases) {
        layer.SetDensity(c.fraction);
        EXPECT_EQ(layer.mDensity, c.density) << c.fraction;
    }
    layer.SetPreserveTransparency(true);
    EXPECT_EQ(layer.mFlags, cLayer::kFlagPreserveTransparency);
    layer.SetPreserveTransparency(false);
    EXPECT_EQ(layer.mFlags, 0u);
    // In a UTF-8 narrow string the accented letter takes two bytes, so the text has to be decoded;
    // widening it byte by byte would give a different name.
    layer.SetNameNarrow("Ébauche");
    EXPECT_EQ(layer.mName, cWString(u"Ébauche"));
}

// Copying draws a fresh id just as construction does, so ids rise strictly in order of creation,
// starting above 0.
TEST(LayerSettings, IdsAreNeverReused) {
    cLayer a(nullptr, 0, 0, cLayer::kTypeVideo);
    cLayer b(a);
    cLayer c(nullptr, 0, 0, cLayer::kTypeVideo);
    EXPECT_GT(a.mId, 0);
    EXPECT_LT(a.mId, b.mId);
    EXPECT_LT(b.mId, c.mId);
}

} // namespace
