/*
 * Checks listing and loading of dependencies on a small clip whose layers link to sources of six
 * flat frames, so one pixel tells which source and frame an image came from. The fixture installs
 * a text hook that turns text numbers into titles and a factory that makes counting gauges. The
 * recorded titles then show which progress windows appeared and in what order, and
 * gDependencyStopAt picks the one that plays the user's stop. Both globals are reset before each
 * test.
 */
#include "document/layers/layer_dependencies.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// Every frame of a dependency source is flat: red 20 x frame plus the source's tint in green.
class cTintedFrames : public cPackFrameSource {
public:
    explicit cTintedFrames(uint8_t tint) : mTint(tint) {}
    int32_t Width() const override { return 8; }
    int32_t Height() const override { return 4; }
    bool GetFrame(int32_t frame, cRGBABlock* image) override {
        // The colour's third member is red, as blue comes first. The highest frame, 5, gives 100,
        // which fits the byte.
        const cRGBAPixel colour{0, mTint, uint8_t(20 * frame), 255};
        image->FillRect(0, 0, 7, 3, &colour);
        return true;
    }

private:
    uint8_t mTint;
};

// The gauges made while loading, in order; the gauge numbered gDependencyStopAt (from 1) asks to stop at its first
// step.
std::vector<int32_t> gDependencyGaugeTitles;
// 0 stops nothing, because gauges are numbered from 1.
int32_t gDependencyStopAt = 0;

class cCountedGauge : public nBase::nUserInteraction::cProgressBarInterface {
public:
    explicit cCountedGauge(bool stop) : mStop(stop) {}
    void SetTitle(const cWString& title) override { gDependencyGaugeTitles.push_back(title.ToInt()); }
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t) override { return mStop; }

private:
    bool mStop;
};

// Returns one static string that the next call overwrites, so a title has to be read before
// another text is asked for; SetTitle does so at once.
const cWString& TextAsNumber(uint32_t identifier) {
    static cWString text;
    text = cWString::Format(u"%d", int32_t(identifier));
    return text;
}

class LayerDependencies : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(8, 4, u"Clip");
        gDependencyGaugeTitles.clear();
        gDependencyStopAt = 0;
        nBase::nUserInteraction::SetLocalizedTextHook(TextAsNumber);
        nBase::nUserInteraction::SetProgressBarFactory([]() -> nBase::nUserInteraction::cProgressBarInterface* {
            // The new gauge's number is the count of titles so far plus 1. This holds as long as
            // each gauge gets its title before the next one is made.
            return new cCountedGauge(int32_t(gDependencyGaugeTitles.size()) + 1 == gDependencyStopAt);
        });
    }
    void TearDown() override {
        // The factory and the text hook are global, so they are taken out again before the next
        // test. The sources are freed last, after the base class has torn down, because linked
        // layers point into them.
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cClipTest::TearDown();
        FreeAllPackSources();
    }

    // A source of 6 frames tinted so.
    static cPackAnimParent* NewSource(uint8_t tint) {
        return new cPackAnimParent(new cTintedFrames(tint), 1, 0, 5, 8, 4, 0, 8, 4, 0, 6, 0, 0);
    }
    // A sequence layer at the bottom of the clip showing slots 0 to 5 of the source.
    cLayer* AddLinkedLayer(cPackAnimParent* source) {
        auto* layer = new cLayer(mClip, 8, 4, cLayer::kTypeSequence);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        // The list made by the constructor is deleted first, as the pointer to it is about to be
        // overwritten.
        delete layer->mSequenceImages;
        layer->mSequenceImages = new cImageList(8, 4, cPackAnimParent::GetItem(source, 0), 6, 1.0);
        layer->mFirstFrame = 0;
        layer->mLastFrame = 5;
        return layer;
    }
    // Counts the images that still point to a packed frame: 6 for a fresh linked layer, 0 once all
    // are loaded.
    static int32_t Linked(const cLayer* layer) {
        int32_t count = 0;
        for (const cLayerImage* e = layer->mSequenceImages->First(); e != nullptr; e = e->mNext)
            count += e->mPackedFrame != nullptr ? 1 : 0;
        return count;
    }
    static cRGBAPixel Shown(cLayer* layer, int32_t frame) {
        cRGBABlock image(8, 4);
        layer->mSequenceImages->GetImage(&image, frame);
        return image.At(3, 2);
    }
};

TEST_F(LayerDependencies, SourcesAreListedInTheOrderOfAllSources) {
    cPackAnimParent* unused = NewSource(1);
    cPackAnimParent* second = NewSource(2);
    // Made last but linked by the upper layer, so the expected order can come from the list of
    // sources and not from the order of the layers.
    cPackAnimParent* first = NewSource(3);
    AddLinkedLayer(first);
    cLayer* layer = AddLinkedLayer(second);
    cPointerArray sources;
    GetClipDependencySources(mClip, sources);
    ASSERT_EQ(sources.Count(), 2);
    EXPECT_EQ(sources[0], second) << "made before the first one";
    EXPECT_EQ(sources[1], first);
    cPointerArray ofLayer;
    GetLayerDependencySources(layer, ofLayer);
    ASSERT_EQ(ofLayer.Count(), 1);
    EXPECT_EQ(ofLayer[0], second);
    // The unreferenced source heads the list of all sources, yet was not listed above.
    EXPECT_EQ(GetPackSourceList().IndexOf(unused), 0);
    // The clip's own layer holds no link: nothing to load, no progress window.
    EXPECT_TRUE(LoadLayerDependencies(mClip->FirstLayer()));
    EXPECT_TRUE(gDependencyGaugeTitles.empty());
}

TEST_F(LayerDependencies, LoadedImagesNoLongerNeedTheirSource) {
    cPackAnimParent* source = NewSource(50);
    cLayer* layer = AddLinkedLayer(source);
    ASSERT_TRUE(LoadLayerDependencies(layer));
    EXPECT_EQ(Linked(layer), 0);
    // The test never deletes the source; it leaves the list by itself when loading drops the last
    // link to it.
    EXPECT_EQ(GetPackSourceList().IndexOf(source), -1) << "its last reference went with the links";
    for (int32_t frame = 0; frame < 6; ++frame)
        EXPECT_EQ(Shown(layer, frame), (cRGBAPixel{0, 50, uint8_t(20 * frame), 255})) << frame;
    // The progress window first, then the layer's own gauge.
    EXPECT_EQ(gDependencyGaugeTitles, (std::vector<int32_t>{1450, 2960}));
}

TEST_F(LayerDependencies, OneSourceLoadsOnlyItsOwnImages) {
    cPackAnimParent* kept = NewSource(1);
    cPackAnimParent* loaded = NewSource(2);
    cPackAnimParent* elsewhere = NewSource(3);
    cLayer* a = AddLinkedLayer(kept);
    cLayer* b = AddLinkedLayer(loaded);
    // A source the clip does not refer to changes nothing and shows nothing.
    LoadClipDependency(mClip, GetPackSourceList().IndexOf(elsewhere));
    EXPECT_TRUE(gDependencyGaugeTitles.empty());
    LoadClipDependency(mClip, GetPackSourceList().IndexOf(loaded));
    EXPECT_EQ(Linked(a), 6);
    EXPECT_EQ(Linked(b), 0);
}

TEST_F(LayerDependencies, StoppingDuringTheSecondLayerKeepsTheFirstLoaded) {
    // Each layer has a source of its own, so the number of links left shows per layer how far
    // loading came.
    cLayer* layers[3] = {AddLinkedLayer(NewSource(1)), AddLinkedLayer(NewSource(2)), AddLinkedLayer(NewSource(3))};
    // Gauges: the progress window (1), the first layer's (2), the second layer's (3), which asks to stop.
    gDependencyStopAt = 3;
    LoadClipDependencies(mClip);
    EXPECT_EQ(Linked(layers[0]), 0);
    // The gauge asks to stop at its first step, when one of six images is already loaded, which
    // leaves 5 links.
    EXPECT_EQ(Linked(layers[1]), 5) << "stopped after its first image";
    EXPECT_EQ(Linked(layers[2]), 6);
    // The third layer is not reached and so makes no gauge.
    EXPECT_EQ(gDependencyGaugeTitles.size(), 3u);
}

} // namespace
