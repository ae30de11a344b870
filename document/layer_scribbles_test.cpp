#include "document/layer_scribbles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/image_change.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kFrames = 4;
constexpr uint32_t kBlack = 0xff000000;

void Dot(cRGBABlock& image, int32_t x, int32_t y, uint32_t color) {
    image.At(x, y) = ArgbPixel(color);
}

// A vertical line at column `column` splits the image into a left and a right region.
void VerticalLine(cRGBABlock& image, int32_t column) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        Dot(image, column, y, kBlack);
    }
}

void CountCall(cLayer*, void* data) {
    ++*static_cast<int32_t*>(data);
}

// A clip with a Sequence layer of line art (frames 0..3, a line at column 2 + frame) under a
// Scribbles layer of the same frames (one scribble on each, left of the line) whose source it is. The results are
// computed once, so every test starts from a layer whose snapshot matches it.
class ScribblesLayer : public cClipTest {
public:
    using cClipTest::mClip;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(kSmallImageSide, kSmallImageSide, u"clip"));
        mLines = mClip->FirstLayer();
        ASSERT_EQ(mLines->mType, cLayer::kTypeSequence);
        // The line art shows nothing outside its frames.
        mLines->mPreBehaviour = cLayer::kBehaviourNone;
        mLines->mPostBehaviour = cLayer::kBehaviourNone;
        ASSERT_TRUE(mLines->AddExposures(0, kFrames - 1));
        mScribbles = new cLayer(mClip, kSmallImageSide, kSmallImageSide, cLayer::kTypeScribbles);
        ASSERT_TRUE(mScribbles->AddExposures(0, kFrames - 1));
        for (int32_t f = 0; f < kFrames; ++f) {
            mLines->BreakExposure(f);
            mScribbles->BreakExposure(f);
            cRGBABlock lines(kSmallImageSide, kSmallImageSide);
            VerticalLine(lines, 2 + f);
            ASSERT_EQ(mLines->SetImage(lines, f, nullptr), 1);
            ASSERT_EQ(mScribbles->SetImage(*Scribble(f, kRedArgb), f, nullptr), 1);
        }
        mScribbles->AddScribblesSource(mLines->mId);
        cMultiProject::InsertLayerAfter(mClip, nullptr, mScribbles);
        ASSERT_EQ(mScribbles->mScribbles->mNesting, 1);
        for (int32_t f = 0; f < kFrames; ++f) {
            mScribbles->QueueScribblesFrame(f);
        }
        RunChangeCallbacks();
        ASSERT_TRUE(Queue().empty());
    }

    static std::unique_ptr<cRGBABlock> Scribble(int32_t frame, uint32_t color) {
        auto image = std::make_unique<cRGBABlock>(kSmallImageSide, kSmallImageSide);
        Dot(*image, 0, frame % kSmallImageSide, color);
        return image;
    }

    std::vector<int32_t> Queue() const { return *mScribbles->GetScribblesQueue(); }

    // Closes the open snapshot and gives the frames the comparison queued; a new snapshot is open afterwards.
    std::vector<int32_t> Compare() {
        mScribbles->EndScribblesChange();
        std::vector<int32_t> queued = Queue();
        mScribbles->mScribbles->mFrameQueue.clear();
        mScribbles->BeginScribblesChange();
        return queued;
    }

    uint32_t ResultAt(int32_t frame, int32_t x, int32_t y) {
        cRGBABlock image(kSmallImageSide, kSmallImageSide);
        EXPECT_EQ(mScribbles->GetImage(image, frame), 1);
        return Word(image.At(x, y));
    }

    cLayer* mLines = nullptr;
    cLayer* mScribbles = nullptr;
};

// Each edit queues exactly the frames whose inputs changed: frames that merely moved are found in the snapshot.
TEST_F(ScribblesLayer, ChangesQueueOnlyTheFramesTheyTouch) {
    struct cCase {
        const char* name;
        std::function<void(ScribblesLayer&)> edit;
        std::vector<int32_t> queued;
    };
    const std::vector<cCase> cases = {
        {"nothing", [](ScribblesLayer&) {}, {}},
        {"paint one scribbles frame",
         [](ScribblesLayer& t) { t.mScribbles->SetImage(*Scribble(3, kGreenArgb), 2, nullptr); },
         {2}},
        {"paint one line frame",
         [](ScribblesLayer& t) {
             cRGBABlock lines(kSmallImageSide, kSmallImageSide);
             VerticalLine(lines, 6);
             t.mLines->SetImage(lines, 1, nullptr);
         },
         {1}},
        {"insert an empty frame in both layers",
         [](ScribblesLayer& t) {
             t.mScribbles->InsertEmptyFrame(1);
             t.mLines->InsertEmptyFrame(1);
         },
         {2}},
        {"insert an empty frame in the scribbles only",
         [](ScribblesLayer& t) { t.mScribbles->InsertEmptyFrame(2); },
         {3, 4}},
        {"remove the source",
         [](ScribblesLayer& t) { t.mScribbles->RemoveScribblesSource(t.mLines->mId); },
         {0, 1, 2, 3}},
        {"delete the source layer",
         [](ScribblesLayer& t) {
             cLayer* lines = cMultiProject::UnlinkLayer(t.mClip, t.mLines);
             t.mClip->mCurrentLayer = t.mScribbles;
             DeleteLayer(lines);
         },
         {0, 1, 2, 3}},
        {"a scribbles layer as source",
         [](ScribblesLayer& t) {
             auto* other = new cLayer(t.mClip, kSmallImageSide, kSmallImageSide, cLayer::kTypeScribbles);
             cMultiProject::InsertLayerAfter(t.mClip, t.mLines, other);
             t.mScribbles->AddScribblesSource(other->mId);
         },
         {0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.edit(*this);
        EXPECT_EQ(Compare(), c.queued);
        // Gone or unusable sources leave the id list; the line layer stays when it exists.
        cValueArray<int32_t> ids;
        mScribbles->GetScribblesSources(ids);
        for (int32_t i = 0; i < ids.Count(); ++i) {
            const cLayer* source = cMultiProject::FindLayerById(mClip, ids[i]);
            ASSERT_NE(source, nullptr);
            EXPECT_NE(source->mType, cLayer::kTypeScribbles);
        }
    }
}

// A run recomputes the queued frame only: the other result entries keep their images.
TEST_F(ScribblesLayer, ARunRecomputesOnlyThePaintedFrame) {
    std::unique_ptr<cImageList> before(cImageList::Clone(mScribbles->GetScribbleImages()));
    int32_t notices = 0;
    mScribbles->AddScribblesListener({&CountCall, &notices});
    ASSERT_EQ(mScribbles->SetImage(*Scribble(1, kGreenArgb), 1, nullptr), 1);
    RunChangeCallbacks();
    EXPECT_EQ(notices, 1);
    cImageList* after = mScribbles->GetScribbleImages();
    for (int32_t f = 0; f < kFrames; ++f) {
        EXPECT_EQ(after->SameImageAs(f, before.get(), f), f != 1) << f;
    }
    // Left of the line takes the scribble's colour, right of it stays clear, the line itself too.
    const int32_t line = 2 + 1;
    EXPECT_EQ(ResultAt(1, 0, 0), kGreenArgb);
    EXPECT_EQ(ResultAt(1, line - 1, kSmallImageSide - 1), kGreenArgb);
    EXPECT_EQ(ResultAt(1, line, 0), 0u);
    EXPECT_EQ(ResultAt(1, line + 1, 0), 0u);
    EXPECT_EQ(ResultAt(0, 0, 0), kRedArgb);
    // Both colours are listed once, the background not at all.
    const tScribblesColorList* colors = mScribbles->GetScribblesColors();
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->size(), 2u);
    EXPECT_EQ((*colors)[0].mColor, kRedArgb);
    EXPECT_EQ((*colors)[1].mColor, kGreenArgb);
    // A second run without a change recomputes nothing.
    RunChangeCallbacks();
    EXPECT_EQ(notices, 1);
}

// A painted frame undone and redone gives the results back exactly: each history step is recomputed like a paint.
TEST_F(ScribblesLayer, UndoAndRedoOfAPaintRecomputeTheFrame) {
    mClip->mCurrentLayer = mScribbles;
    History().Clear();
    ASSERT_EQ(ResultAt(1, 0, 0), kRedArgb);
    MarkDirtyTiles(0, 0, kSmallImageSide - 1, kSmallImageSide - 1);
    ASSERT_EQ(cLayer::SaveImageForUndo(mScribbles, 1, *Scribble(1, kGreenArgb)), 0);
    RunChangeCallbacks();
    EXPECT_EQ(ResultAt(1, 0, 0), kGreenArgb);
    struct cStep {
        int32_t (*step)();
        uint32_t color;
    };
    for (const cStep& step : {cStep{&UndoLastChange, kRedArgb}, cStep{&RedoLastChange, kGreenArgb}}) {
        ASSERT_EQ(step.step(), 1);
        RunChangeCallbacks();
        EXPECT_EQ(ResultAt(1, 0, 0), step.color);
        EXPECT_EQ(ResultAt(1, 2, kSmallImageSide - 1), step.color);
        EXPECT_EQ(ResultAt(0, 0, 0), kRedArgb);
        EXPECT_TRUE(Queue().empty());
    }
}

// While apply changes is off nothing is recomputed; turning it on recomputes exactly the frames painted meanwhile,
// in one run.
TEST_F(ScribblesLayer, ApplyChangesOffHoldsTheFramesBack) {
    int32_t notices = 0;
    mScribbles->AddScribblesListener({&CountCall, &notices});
    mScribbles->SetScribblesApplyChanges(false);
    std::unique_ptr<cImageList> before(cImageList::Clone(mScribbles->GetScribbleImages()));
    for (int32_t f : {0, 2, 3}) {
        ASSERT_EQ(mScribbles->SetImage(*Scribble(f + 1, kGreenArgb), f, nullptr), 1);
        RunChangeCallbacks();
    }
    // Runs while off only update the colours and notify; the results stay.
    EXPECT_EQ(notices, 3);
    for (int32_t f = 0; f < kFrames; ++f) {
        EXPECT_TRUE(mScribbles->GetScribbleImages()->SameImageAs(f, before.get(), f)) << f;
    }
    notices = 0;
    mScribbles->SetScribblesApplyChanges(true);
    EXPECT_EQ(notices, 1);
    for (int32_t f = 0; f < kFrames; ++f) {
        EXPECT_EQ(mScribbles->GetScribbleImages()->SameImageAs(f, before.get(), f), f == 1) << f;
    }
    EXPECT_EQ(ResultAt(2, 0, 0), kGreenArgb);
    EXPECT_TRUE(Queue().empty());
}

// A failed computation puts the results back, keeps the queue and takes no snapshot, so the next run retries.
TEST_F(ScribblesLayer, AFailedRunKeepsTheQueueAndTheResults) {
    std::unique_ptr<cImageList> before(cImageList::Clone(mScribbles->GetScribbleImages()));
    SetFillScribbleRegionsHook(
        [](std::vector<uint32_t>&, cRGBABlock&, const cRGBABlock&, const cRGBABlock&, uint32_t) { return false; });
    ASSERT_EQ(mScribbles->SetImage(*Scribble(2, kGreenArgb), 1, nullptr), 1);
    RunChangeCallbacks();
    EXPECT_EQ(Queue(), std::vector<int32_t>{1});
    for (int32_t f = 0; f < kFrames; ++f) {
        EXPECT_TRUE(mScribbles->GetScribbleImages()->SameImageAs(f, before.get(), f)) << f;
    }
    EXPECT_EQ(GetChangeCallbackCount(), 1);
    SetFillScribbleRegionsHook(nullptr);
    RunChangeCallbacks();
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(ResultAt(1, 0, 0), kGreenArgb);
    EXPECT_EQ(mScribbles->mScribbles->mNesting, 1);
}

// Without source layers head frames give empty results and exposures links.
TEST_F(ScribblesLayer, WithoutSourcesHeadsAreEmptyAndExposuresLink) {
    mScribbles->RemoveScribblesSource(mLines->mId);
    ASSERT_TRUE(mScribbles->AddExposures(1, 1));
    for (int32_t f = 0; f <= kFrames; ++f) {
        mScribbles->QueueScribblesFrame(f);
    }
    RunChangeCallbacks();
    cImageList* results = mScribbles->GetScribbleImages();
    ASSERT_EQ(results->Count(), kFrames + 1);
    EXPECT_EQ(results->IsLink(2), 1);
    for (int32_t i : {0, 1, 3, 4}) {
        EXPECT_EQ(results->IsLink(i), 0) << i;
        EXPECT_TRUE(results->IsImageEmpty(i)) << i;
    }
}

// Releasing the layer removes its change callback; a layer outside its clip ignores the callback.
TEST_F(ScribblesLayer, TheCallbackLivesWithTheLayerInItsClip) {
    EXPECT_EQ(GetChangeCallbackCount(), 1);
    cMultiProject::UnlinkLayer(mClip, mScribbles);
    ASSERT_EQ(mScribbles->SetImage(*Scribble(2, kGreenArgb), 1, nullptr), 1);
    RunChangeCallbacks();
    EXPECT_TRUE(Queue().empty());
    DeleteLayer(mScribbles);
    EXPECT_EQ(GetChangeCallbackCount(), 0);
}

// Converting content: at most 100 distinct pixel values (the transparent one counted), partly transparent pixels
// dropped; a list with a partly transparent pixel is refused.
TEST_F(ScribblesLayer, ConversionCountsDistinctValues) {
    for (int32_t values : {100, 101}) {
        SCOPED_TRACE(values);
        auto* layer = new cLayer(mClip, 16, 16, cLayer::kTypeSequence);
        ASSERT_TRUE(layer->AddExposures(0, 1));
        layer->BreakExposure(1);
        cRGBABlock image(16, 16);
        // values - 1 opaque values plus transparent, spread over two frames; one partly transparent pixel.
        for (int32_t frame = 0; frame < 2; ++frame) {
            image.Clear();
            for (int32_t v = frame; v < values - 1; v += 2) {
                image.At(v % 16, v / 16) = ArgbPixel(0xff000000u | uint32_t(v + 1));
            }
            image.At(15, 15) = ArgbPixel(0x80404040);
            ASSERT_EQ(layer->SetImage(image, frame, nullptr), 1);
        }
        const bool converted = layer->ConvertToScribbles();
        EXPECT_EQ(converted, values <= 100);
        EXPECT_EQ(layer->mType, converted ? cLayer::kTypeScribbles : cLayer::kTypeSequence);
        if (converted) {
            cRGBABlock source(16, 16);
            ASSERT_EQ(layer->GetEditImage(source, 1), 1);
            EXPECT_EQ(Word(source.At(15, 15)), 0u);
            EXPECT_EQ(Word(source.At(1, 0)), 0xff000002u);
            EXPECT_EQ(layer->mLastFrame, 1);
            EXPECT_EQ(layer->GetScribbleImages()->Count(), 2);
            EXPECT_EQ(layer->GetScribblesBackground()->mColor, 0xff00ffffu);
        }
        delete layer;
    }
    auto list = std::make_unique<cImageList>("", kSmallImageSide, kSmallImageSide, 1.0);
    cRGBABlock partial(kSmallImageSide, kSmallImageSide);
    partial.At(1, 1) = ArgbPixel(0x40101010);
    list->InsertImage(&partial, -1);
    const int32_t before = mLines->mType;
    EXPECT_FALSE(mLines->SetScribblesImages(list.get()));
    EXPECT_EQ(mLines->mType, before);
}

// The change callback list runs each callback once and skips one removed by an earlier one.
TEST(ChangeCallbacks, RemovalDuringARunSkipsTheRemovedCallback) {
    static std::string log;
    log.clear();
    struct cEntry {
        char name;
        cChangeCallback removes;
    };
    static cEntry a{'a', {}};
    static cEntry b{'b', {}};
    auto run = [](void* data) {
        auto* entry = static_cast<cEntry*>(data);
        log += entry->name;
        RemoveChangeCallback(entry->removes);
    };
    a.removes = {run, &b};
    AddChangeCallback({run, &a});
    AddChangeCallback({run, &b});
    RunChangeCallbacks();
    EXPECT_EQ(log, "a");
    RunChangeCallbacks();
    EXPECT_EQ(log, "aa");
    RemoveChangeCallback({run, &a});
    EXPECT_EQ(GetChangeCallbackCount(), 0);
}

} // namespace
