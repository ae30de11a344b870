#include "document/layer_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"

namespace {

// Counts what the settings invalidate and refresh.
struct cCounts {
    // Raised by the proxy's Invalidate, the end point of the clip's InvalidateProxy.
    int32_t proxy = 0;
    int32_t thumbnail = 0;
    // Raised when RefreshCurrentImage gets as far as preparing the frame, so it counts requests
    // for a new picture.
    int32_t recompose = 0;
    int32_t timeline = 0;
    int32_t xsheet = 0;
    bool attenuationOn = false;
    std::u16string attenuationText;
};

// Keeps a reference to the counters, so they have to outlive every call the clip makes to this
// proxy.
class cCountingProxy : public cProxyClip {
public:
    explicit cCountingProxy(cCounts& counts) : mCounts(counts) {}
    void Invalidate() override { ++mCounts.proxy; }
    cCounts& mCounts;
};

class cCountingStoryboardHooks : public nStoryboard::cStoryboardHooks {
public:
    explicit cCountingStoryboardHooks(cCounts& counts) : mCounts(counts) {}
    void InvalidateThumbnail(cMultiProject*) override { ++mCounts.thumbnail; }
    cCounts& mCounts;
};

// Replaces the real composition, so no picture is composed in these tests and just the requests
// are counted.
class cCountingComposition : public nComposition::cCompositionHooks {
public:
    explicit cCountingComposition(cCounts& counts) : mCounts(counts) {}
    int32_t PrepareCurrentFrame(cMultiProject*) override {
        ++mCounts.recompose;
        // Non-zero reports success, after which RefreshCurrentImage goes on to UpdateAll for a
        // full refresh.
        return 1;
    }
    // Empty, so that the second step of a full refresh adds nothing to the count.
    void UpdateAll(cMultiProject*) override {}
    cCounts& mCounts;
};

class cCountingPanels : public nLayerInfo::cLayerInfoHooks {
public:
    explicit cCountingPanels(cCounts& counts) : mCounts(counts) {}
    void RedrawTimeline() override { ++mCounts.timeline; }
    void RefreshXSheetPanel() override { ++mCounts.xsheet; }
    void ShowAttenuation(bool on, const cWString& percent) override {
        mCounts.attenuationOn = on;
        // Copied into a string of its own, because the argument need not live longer than the
        // call.
        mCounts.attenuationText = std::u16string(percent.View());
    }
    cCounts& mCounts;
};

class LayerInfo : public cClipTest {
protected:
    // The document is opened first, and a fatal failure there ends the set-up before mClip is
    // used. The hooks go in last, so they do not count what opening the document causes.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 8, u"clip"));
        mLayer = mClip->mCurrentLayer;
        mClip->SetProxy(new cCountingProxy(mCounts));
        nStoryboard::InstallHooks(&mStoryboard);
        nComposition::InstallHooks(&mComposition);
        nLayerInfo::InstallHooks(&mPanels);
    }
    // The installed hooks are members of this fixture. They are taken out before the base class
    // tears down and before they are destroyed, otherwise the global pointers would refer to dead
    // objects.
    void TearDown() override {
        nStoryboard::InstallHooks(nullptr);
        nComposition::InstallHooks(nullptr);
        nLayerInfo::InstallHooks(nullptr);
        cClipTest::TearDown();
    }

    // Appends the layer at the end of the list and leaves the current layer as it was, so a null
    // layer argument still means mLayer.
    cLayer* AddLayer(int32_t type, const char16_t* name) {
        auto* layer = new cLayer(mClip, 8, 8, type);
        layer->mName = cWString(name);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        return layer;
    }

    static std::u16string Text(const cWString& text) { return std::u16string(text.View()); }

    // Declared ahead of the hook objects, which hold references to it: members are built in this
    // order and destroyed in reverse, so the counters outlast them.
    cCounts mCounts;
    cCountingStoryboardHooks mStoryboard{mCounts};
    cCountingComposition mComposition{mCounts};
    cCountingPanels mPanels{mCounts};
    // The layer that is current after opening the document, and so the one a null argument reaches
    // until a test changes mCurrentLayer.
    cLayer* mLayer = nullptr;
};

TEST_F(LayerInfo, DensityIsClampedThenTruncated) {
    const struct {
        double fraction;
        int32_t density;
    } cases[] = {{-0.2, 0}, {1.7, 255}, {0.5, 127}, {1.0, 255}, {0.0, 0}, {std::nan(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        // No case expects 77, so a call that stored nothing would fail every row.
        mLayer->mDensity = 77;
        // Null also checks the way through the current layer.
        SetLayerDensity(nullptr, c.fraction);
        EXPECT_EQ(mLayer->mDensity, c.density);
    }
}

// The undoable opacity: clamped like the density, one record per stored change, undo and redo give back the exact
// bytes; an unchanged byte records nothing.
TEST_F(LayerInfo, OpacityChangeIsOneUndoStepPerStoredValue) {
    mLayer->mDensity = 200;
    // 0.5 of 255 is 127.5, truncated to 127: the first record, from 200 to 127.
    SetLayerOpacity(mLayer, 0.5);
    EXPECT_EQ(mLayer->mDensity, 127);
    // This fraction gives 127.9 and truncates to the 127 already stored, so it must leave no
    // record.
    SetLayerOpacity(mLayer, 127.9 / 255.0);
    EXPECT_EQ(mLayer->mDensity, 127);
    // Clamped to 1.0 and stored as 255: the second record, from 127 to 255.
    SetLayerOpacity(mLayer, 7.0);
    EXPECT_EQ(mLayer->mDensity, 255);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mDensity, 127);
    // Two steps reach 200 only if the middle call recorded nothing; an extra record would leave
    // 127 here.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mDensity, 200);
    // One redo replays the oldest record alone, so the byte is 127 and not 255.
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mLayer->mDensity, 127);
}

TEST_F(LayerInfo, InfoTextDescribesTheLayer) {
    auto* top = new cLayer(mClip, 8, 8, cLayer::kTypeImage);
    top->mName = cWString(u"Top");
    top->mLastFrame = 23;
    // A null predecessor puts the layer at the front. The list is then Top at 0, the document's
    // own layer at 1, and the two appended layers at 2 and 3, which are the positions expected
    // below.
    cMultiProject::InsertLayerAfter(mClip, nullptr, top);
    // Makes Top the layer that id 0 describes.
    mClip->mCurrentLayer = top;
    cLayer* third = AddLayer(cLayer::kTypeSequence, u"Third one");
    third->mFlags |= cLayer::kFlagHidden | cLayer::kFlagStencil | cLayer::kFlagStencilInverted;
    third->mDensity = 128;
    third->mFirstFrame = 5;
    third->mLastFrame = 9;
    cLayer* xsheet = AddLayer(cLayer::kTypeXSheet, u"Sheet");
    xsheet->mFlags |= cLayer::kFlagStencil;

    EXPECT_EQ(Text(LayerInfoText(0)), u"ON 0 255 \"Top\" Image 0 23 0 0 0 1 OFF");
    EXPECT_EQ(Text(LayerInfoText(third->mId)), u"OFF 2 128 \"Third one\" Sequence 5 9 0 0 0 1 INVERT");
    // An XSheet layer never counts as unlocked.
    EXPECT_EQ(Text(LayerInfoText(xsheet->mId)), u"ON 3 255 \"Sheet\" XSheet 0 0 0 0 0 0 ON");
    // The selected byte counts only while layers are the selection.
    third->mSelected = 1;
    // 34 is the length of the expected prefix, so this compares everything up to the last frame
    // number.
    EXPECT_EQ(Text(LayerInfoText(third->mId)).substr(0, 34), u"OFF 2 128 \"Third one\" Sequence 5 9");
    EXPECT_NE(Text(LayerInfoText(third->mId)).find(u" 0 0 0 1 INVERT"), std::u16string::npos);
    SetSelectionKind(kSelectionLayers);
    // Set again after the change of selection kind, so the expectation does not depend on what
    // that call does to the byte.
    third->mSelected = 1;
    EXPECT_NE(Text(LayerInfoText(third->mId)).find(u" 0 0 1 1 INVERT"), std::u16string::npos);
    // The selection kind is not a member of the fixture, so it is put back rather than left set.
    SetSelectionKind(kSelectionNone);
    // An id that no layer has gives empty text, not the current layer's.
    EXPECT_TRUE(LayerInfoText(123456).IsEmpty());
}

// Both setters share a signature, so a function pointer in the table selects the one to call. Each
// case runs in an undo group of its own, and a case that changes nothing must leave the history
// untouched.
TEST_F(LayerInfo, VisibilitySettersRecordAndUndo) {
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles, u"S");
    struct cCase {
        const char* name;
        cLayer* layer;
        // The flag the setter is expected to flip. Both flags mean "hidden", so state 1 clears the
        // bit and state 0 sets it.
        uint32_t bit;
        bool startHidden;
        int32_t (*set)(cLayer*, int32_t);
        int32_t state;
        // The expected return value; 0 also selects the branch that expects no record.
        int32_t result;
    };
    const std::vector<cCase> cases = {
        {"hide", mLayer, cLayer::kFlagHidden, false, SetLayerDisplay, 0, 1},
        {"show a shown layer", mLayer, cLayer::kFlagHidden, false, SetLayerDisplay, 1, 0},
        {"toggle", mLayer, cLayer::kFlagHidden, true, SetLayerDisplay, -1, 1},
        {"toggle scribbles of a hidden layer", scribbles, cLayer::kFlagScribblesHidden, false, SetLayerScribblesVisible,
         -1, 1},
        {"hide hidden scribbles", scribbles, cLayer::kFlagScribblesHidden, true, SetLayerScribblesVisible, 0, 0},
    };
    // The layer itself is hidden, which shows that switching its scribbles works on a separate
    // bit.
    scribbles->mFlags |= cLayer::kFlagHidden;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Forces just the bit under test; the other flags, such as the hidden flag set above, are
        // kept.
        c.layer->mFlags = (c.layer->mFlags & ~c.bit) | (c.startHidden ? c.bit : 0);
        const uint32_t before = c.layer->mFlags;
        // Taken before the group opens, so that a group that ends up empty must not move the
        // counter either.
        const int32_t changes = History().GetChangeCounter();
        ASSERT_TRUE(BeginUndoGroup());
        EXPECT_EQ(c.set(c.layer, c.state), c.result);
        EndUndoGroup(cWString(u"set"));
        if (c.result == 0) {
            EXPECT_EQ(c.layer->mFlags, before);
            EXPECT_EQ(History().GetChangeCounter(), changes);
            continue;
        }
        const uint32_t after = c.layer->mFlags;
        // The exclusive or demands that exactly this bit changed and every other flag stayed.
        EXPECT_EQ(after, before ^ c.bit);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(c.layer->mFlags, before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(c.layer->mFlags, after);
    }
    // The scribbles layer stayed hidden throughout.
    EXPECT_NE(scribbles->mFlags & cLayer::kFlagHidden, 0u);
}

// An Image layer has a single image, so going from repeat to hold looks the same and costs no
// invalidation, while the same change on a sequence costs one. Changes to or from none count for
// both kinds.
TEST_F(LayerInfo, BehaviourChangesInvalidateOnlyWhatLooksDifferent) {
    cLayer* image = AddLayer(cLayer::kTypeImage, u"I");
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles, u"S");
    struct cCase {
        const char* name;
        cLayer* layer;
        int32_t from;
        int32_t to;
        // Chooses the field after the last frame when true, the one before the first frame when
        // false.
        bool post;
        int32_t result;
        int32_t proxyCalls;
    };
    const std::vector<cCase> cases = {
        {"image layer repeat to hold", image, cLayer::kBehaviourRepeat, cLayer::kBehaviourHold, true, 1, 0},
        {"image layer none to repeat", image, cLayer::kBehaviourNone, cLayer::kBehaviourRepeat, true, 1, 1},
        {"image layer hold to none", image, cLayer::kBehaviourHold, cLayer::kBehaviourNone, false, 1, 1},
        {"sequence repeat to hold", mLayer, cLayer::kBehaviourRepeat, cLayer::kBehaviourHold, false, 1, 1},
        {"unchanged", mLayer, cLayer::kBehaviourHold, cLayer::kBehaviourHold, true, 0, 0},
        {"scribbles refuse", scribbles, cLayer::kBehaviourNone, cLayer::kBehaviourHold, true, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t cLayer::*member = c.post ? &cLayer::mPostBehaviour : &cLayer::mPreBehaviour;
        // Written straight into the field, so the starting value is set without an invalidation.
        c.layer->*member = c.from;
        mCounts.proxy = 0;
        const int32_t result =
            c.post ? SetLayerPostBehavior(c.layer, c.to, false) : SetLayerPreBehavior(c.layer, c.to, false);
        EXPECT_EQ(result, c.result);
        // A refused or unchanged request must leave the starting value in place.
        EXPECT_EQ(c.layer->*member, c.result != 0 ? c.to : c.from);
        EXPECT_EQ(mCounts.proxy, c.proxyCalls);
    }
}

TEST_F(LayerInfo, StencilInvertRecomposesOnlyWhenTheStencilIsOn) {
    for (const bool stencil : {false, true}) {
        SCOPED_TRACE(stencil);
        // Assigning the whole flag word also clears the inverted bit from the round before, so the
        // first call in each round is a real change.
        mLayer->mFlags = stencil ? cLayer::kFlagStencil : 0;
        mCounts.recompose = 0;
        EXPECT_EQ(SetLayerStencilInvert(nullptr, 1, true), 1);
        EXPECT_NE(mLayer->mFlags & cLayer::kFlagStencilInverted, 0u);
        // The bit changes in both rounds, but a new picture is asked for just in the round with
        // the stencil on.
        EXPECT_EQ(mCounts.recompose, stencil ? 1 : 0);
        // The same request again finds the bit set and reports 0.
        EXPECT_EQ(SetLayerStencilInvert(nullptr, 1, true), 0);
    }
}

TEST_F(LayerInfo, InstanceSwitchesRecordRealChangesOnly) {
    cLayer* image = AddLayer(cLayer::kTypeImage, u"I");
    mLayer->mAutoBreakInstance = 1;
    const int32_t changes = History().GetChangeCounter();
    // Already on: the setter stops at its first comparison.
    SetLayerAutoBreakInstance(mLayer, true);
    SetLayerAutoBreakInstance(image, true); // an Image layer has no use for it
    EXPECT_EQ(image->mAutoBreakInstance, 0);
    // One check covers both calls above: neither the unchanged switch nor the refused one may
    // reach the history.
    EXPECT_EQ(History().GetChangeCounter(), changes);
    SetLayerAutoBreakInstance(mLayer, false);
    EXPECT_EQ(mLayer->mAutoBreakInstance, 0);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mAutoBreakInstance, 1);
    mLayer->mAutoCreateInstance = 0;
    // Null stands for mLayer here, since AddLayer did not change the current layer.
    SetLayerAutoCreateInstance(nullptr, true);
    EXPECT_EQ(mLayer->mAutoCreateInstance, 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mAutoCreateInstance, 0);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mLayer->mAutoCreateInstance, 1);
}

// The cases depend on their order: the rejected modes 3 and -1 must leave the plain background set
// by the case before them.
TEST_F(LayerInfo, BackgroundModeMapsToFlags) {
    const struct {
        int32_t mode;
        int32_t result;
        uint32_t flags;
    } cases[] = {{2, 1, cMultiProject::kBackgroundChecker},
                 {0, 1, 0},
                 {1, 1, cMultiProject::kBackgroundPlain},
                 {3, 0, cMultiProject::kBackgroundPlain},
                 {-1, 0, cMultiProject::kBackgroundPlain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(SetBackgroundMode(c.mode), c.result);
        EXPECT_EQ(mClip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, c.flags);
    }
    // Other bits of the flags survive.
    mClip->mBackgroundFlags |= 0x1;
    // The loop above has already raised the counters, so they are cleared before the measured
    // call.
    mCounts = {};
    EXPECT_EQ(SetBackgroundMode(2), 1);
    // Bit 0x1 is still there and plain has been replaced by checker, not joined by it.
    EXPECT_EQ(mClip->mBackgroundFlags, 0x1u | cMultiProject::kBackgroundChecker);
    EXPECT_EQ(mCounts.proxy, 1);
    EXPECT_EQ(mCounts.thumbnail, 1);
    EXPECT_EQ(mCounts.xsheet, 1);
    mCounts = {};
    // The mode in force is still accepted with 1, but nothing may be invalidated a second time.
    EXPECT_EQ(SetBackgroundMode(2), 1);
    EXPECT_EQ(mCounts.proxy + mCounts.thumbnail + mCounts.xsheet, 0);
}

TEST_F(LayerInfo, BackgroundColorsRefreshOnlyAShownChange) {
    struct cCase {
        const char* name;
        uint32_t mode;
        bool setFirst;
        uint32_t first;
        bool setSecond;
        uint32_t second;
        uint32_t firstAfter;
        uint32_t secondAfter;
        // One expected number serves for three counters, because picture, proxy and timeline are
        // refreshed together or not at all.
        int32_t recompose;
    };
    // The starting colours differ from the 1 and 2 used in the cases, so a wrongly stored colour
    // cannot go unnoticed.
    const uint32_t a = 0xff112233u;
    const uint32_t b = 0xff445566u;
    const std::vector<cCase> cases = {
        {"no flags", cMultiProject::kBackgroundPlain, false, 1, false, 2, a, b, 0},
        {"first only", cMultiProject::kBackgroundPlain, true, 1, false, 2, 1, b, 1},
        {"second only", cMultiProject::kBackgroundChecker, false, 1, true, 2, a, 2, 1},
        {"unchanged", cMultiProject::kBackgroundPlain, true, a, true, b, a, b, 0},
        {"no background shown", 0, true, 1, true, 2, 1, 2, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mClip->mBackgroundColor1 = a;
        mClip->mBackgroundColor2 = b;
        mClip->mBackgroundFlags = c.mode;
        mCounts = {};
        SetBackgroundColors(c.setFirst, c.first, c.setSecond, c.second);
        EXPECT_EQ(mClip->mBackgroundColor1, c.firstAfter);
        EXPECT_EQ(mClip->mBackgroundColor2, c.secondAfter);
        // The thumbnail is invalidated once in every case, even when no colour is set.
        EXPECT_EQ(mCounts.thumbnail, 1);
        EXPECT_EQ(mCounts.recompose, c.recompose);
        EXPECT_EQ(mCounts.proxy, c.recompose);
        EXPECT_EQ(mCounts.timeline, c.recompose);
    }
}

// The table covers a toggle from each side, both unchanged requests and one plain switch to on. An
// unchanged request still returns the flag but asks for no new picture.
TEST_F(LayerInfo, AllLayersDisplayAndAttenuation) {
    const struct {
        int32_t before;
        int32_t state;
        int32_t result;
        int32_t after;
        int32_t recompose;
    } cases[] = {{1, -1, 0, 0, 1}, {0, -1, 1, 1, 1}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 0}, {0, 1, 1, 1, 1}};
    for (const auto& c : cases) {
        mClip->mAllLayersDisplay = c.before;
        mCounts = {};
        EXPECT_EQ(SetAllLayersDisplay(c.state), c.result);
        EXPECT_EQ(mClip->mAllLayersDisplay, c.after);
        EXPECT_EQ(mCounts.recompose, c.recompose);
    }
    SetLayerAttenuation(true, 0.456);
    EXPECT_EQ(mClip->mAttenuationActive, 1);
    // The clip keeps the exact fraction; rounding affects the panel text alone, where 45.6 becomes
    // 46.
    EXPECT_DOUBLE_EQ(mClip->mAttenuation, 0.456);
    EXPECT_TRUE(mCounts.attenuationOn);
    EXPECT_EQ(mCounts.attenuationText, u"46");
}

TEST_F(LayerInfo, PreserveTransparencyIgnoresSheetAndScribbles) {
    cLayer* sheet = AddLayer(cLayer::kTypeXSheet, u"X");
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles, u"S");
    SetLayerPreserveTransparency(sheet, true);
    SetLayerPreserveTransparency(scribbles, true);
    EXPECT_FALSE(sheet->IsPreserveTransparency());
    EXPECT_FALSE(scribbles->IsPreserveTransparency());
    SetLayerPreserveTransparency(nullptr, true);
    EXPECT_TRUE(mLayer->IsPreserveTransparency());
    // The newest record is the one for mLayer, so a single step clears its switch again.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_FALSE(mLayer->IsPreserveTransparency());
}

} // namespace
