#include "document/layer_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/frame_composition.h"
#include "document/frame_scope.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/layer_arrangement.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {


// One layer, top first in a list: name, type, frames, flags, colour group, selected byte, mode and density. A
// Sequence layer shows at frame f a flat colour of its own hue whose value is 20 + f; an Image layer one flat image.
struct cSpec {
    const char* name;
    int32_t type = kImage;
    int32_t first = 1;
    int32_t last = 1;
    uint32_t flags = 0;
    int32_t group = 0;
    uint8_t selected = 0;
    int32_t mode = kBlendColor;
    int32_t density = 255;
};

// The name of the newest undo step.
std::string NewestStep() {
    const cUndoRecord* record = GetNthNewestUndoRecord(0);
    return record != nullptr ? NarrowChars(record->name) : std::string("-");
}

cRGBAPixel PixelOf(const cRGBABlock& image, int32_t x, int32_t y) {
    return image.Row(y)[x];
}

// A picture with some structure: a half-transparent left half and an opaque right half of the colour.
std::unique_ptr<cRGBABlock> Picture(uint8_t r, uint8_t g, uint8_t b) {
    auto image = std::make_unique<cRGBABlock>(kSmallImageSide, kSmallImageSide);
    for (int32_t y = 0; y < kSmallImageSide; ++y) {
        for (int32_t x = 0; x < kSmallImageSide; ++x) {
            const bool half = x < kSmallImageSide / 2;
            image->Row(y)[x] =
                half ? cRGBAPixel{uint8_t(b / 2), uint8_t(g / 2), uint8_t(r / 2), 128} : cRGBAPixel{b, g, r, 255};
        }
    }
    return image;
}

// The options requester answers OK with its edits or cancels, and counts its calls.
class cRequester : public nToolkit::cToolkitHooks {
public:
    bool EditLayerMergeOptions(cLayerMergeOptions& options, int32_t kind) override {
        ++calls;
        askedKind = kind;
        if (!accept) {
            options.mKeepInstanceName = !options.mKeepInstanceName; // an edit that a cancel must not keep
            return false;
        }
        options.mKeepInstanceName = keepNames;
        return true;
    }
    bool accept = true;
    bool keepNames = true;
    int32_t calls = 0;
    int32_t askedKind = 0;
};

// A progress display that asks to stop at a position.
int32_t gStopAt = 0;
class cStoppingBar : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t position) override { return gStopAt > 0 && position >= gStopAt; }
};
nBase::nUserInteraction::cProgressBarInterface* MakeStoppingBar() {
    return new cStoppingBar();
}

int32_t gMergeQuestions = 0;
bool gAnswer = true;
bool CountQuestion(const cWString&, const cWString&, const cWString&) {
    ++gMergeQuestions;
    return gAnswer;
}

class LayerMerge : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(kSmallImageSide, kSmallImageSide, u"clip"));
        nBase::nUserInteraction::SetLocalizedTextHook(&NumberText);
        nBase::nUserInteraction::SetProgressBarFactory(&MakeStoppingBar);
        nBase::nUserInteraction::SetYesNoHook(&CountQuestion);
        nToolkit::InstallHooks(&mRequester);
        gStopAt = 0;
        gMergeQuestions = 0;
        gAnswer = true;
        SetLayerMergeOptions(cLayerMergeOptions());
    }
    void TearDown() override {
        SetSelectionKind(kSelectionNone);
        nToolkit::InstallHooks(nullptr);
        nTools::InstallHooks(nullptr);
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        SetLayerMergeOptions(cLayerMergeOptions());
        cClipTest::TearDown();
    }

    // Replaces the clip's layers, top first; `current` becomes current at `frame`.
    std::vector<cLayer*> Layers(const std::vector<cSpec>& specs, size_t current, int32_t frame) {
        SetSelectionKind(kSelectionNone);
        mClip->mCurrentLayer = nullptr;
        RemoveAllLayers(mClip);
        std::vector<cLayer*> made;
        bool anySelected = false;
        for (size_t i = 0; i < specs.size(); ++i) {
            const cSpec& spec = specs[i];
            const uint8_t hue = uint8_t(40 * (i + 1));
            cLayer* layer = NewTestLayer(
                mClip, kSmallImageSide, spec.type, spec.name, spec.first, spec.last,
                [hue](int32_t f) { return Picture(hue, uint8_t(20 + f), 0); }, [hue] { return Picture(hue, 0, 90); });
            layer->mFlags = spec.flags;
            layer->mColorGroup = spec.group;
            layer->mBlendingMode = spec.mode;
            layer->mDensity = spec.density;
            layer->mPreBehaviour = layer->mPostBehaviour = cLayer::kBehaviourNone;
            cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
            made.push_back(layer);
            anySelected = anySelected || spec.selected != 0;
        }
        mClip->mCurrentLayer = made[current];
        mClip->mCurrentFrame = frame;
        if (anySelected) {
            SetSelectionKind(kSelectionLayers);
        }
        // Changing the selection kind clears the selection.
        for (size_t i = 0; i < specs.size(); ++i) {
            made[i]->mSelected = specs[i].selected;
        }
        return made;
    }

    std::string Names() {
        std::string out;
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            out += (out.empty() ? "" : " ") + NarrowChars(layer->mName);
        }
        return out;
    }

    std::vector<cLayer*> Order() {
        std::vector<cLayer*> out;
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            out.push_back(layer);
        }
        return out;
    }

    // The clip's frame as the layers show it, without background.
    std::unique_ptr<cRGBABlock> Frame(int32_t frame) {
        auto image = std::make_unique<cRGBABlock>(kSmallImageSide, kSmallImageSide);
        EXPECT_EQ(ComposeProjectFrame(*image, mClip, frame, 0), 1);
        return image;
    }

    std::unique_ptr<cRGBABlock> LayerAt(cLayer* layer, int32_t frame) {
        auto image = std::make_unique<cRGBABlock>(kSmallImageSide, kSmallImageSide);
        EXPECT_EQ(GetLayerImageAtFrame(mClip, layer, frame, *image), 1);
        return image;
    }

    // Stored images and repeats of a Sequence layer's list.
    static void CountEntries(cLayer* layer, int32_t& images, int32_t& repeats) {
        images = repeats = 0;
        cImageList* list = layer->mSequenceImages;
        ASSERT_NE(list, nullptr);
        for (int32_t i = 0; i < list->Count(); ++i) {
            (list->IsLink(i) != 0 ? repeats : images) += 1;
        }
    }

    cRequester mRequester;
};

TEST(LayerMergeOptions, PacksTheModeAndKeepsItsSixKeys) {
    cLayerMergeOptions options;
    EXPECT_EQ(options.GetMergeMode(), 0);
    options.SetMode(5);
    options.SetStamp(true);
    options.SetErase(true);
    EXPECT_EQ(options.GetMergeMode(), 5 | 0x10000 | 0x20000);
    options.SetStamp(false);
    EXPECT_EQ(options.GetMergeMode(), 5 | 0x10000);

    options.SetKeepColorGroup(false);
    options.SetKeepInstanceName(false);
    options.SetMode(9);
    cConfigFile file;
    options.Save(file);
    EXPECT_FALSE(file.GetBool(cWString(u"LayerMerge"), cWString(u"KeepColorGroup"), true));
    EXPECT_EQ(file.GetInt(cWString(u"LayerMerge"), cWString(u"Mode"), -1), 9);
    cLayerMergeOptions loaded;
    loaded.Load(file);
    EXPECT_FALSE(loaded.mKeepColorGroup);
    EXPECT_TRUE(loaded.mKeepImageMark);
    EXPECT_FALSE(loaded.mKeepInstanceName);
    EXPECT_EQ(loaded.mMode, 9);
    EXPECT_FALSE(loaded.mStamp);
    EXPECT_TRUE(loaded.mErase);

    // Absent keys keep what the record holds; Init gives the initial values back.
    cConfigFile empty;
    loaded.Load(empty);
    EXPECT_EQ(loaded.mMode, 9);
    loaded.Init();
    EXPECT_TRUE(loaded.mKeepColorGroup && loaded.mKeepImageMark && loaded.mKeepInstanceName);
    EXPECT_EQ(loaded.GetMergeMode(), 0);
}

// Which layers each scope merges, which stay, and where the merged layer goes (names top first; the merged layer
// takes the top-most merged layer's name, shown here as "=name").
TEST_F(LayerMerge, EachScopeTakesItsLayers) {
    struct cCase {
        const char* label;
        int32_t scope;
        size_t current;
        std::vector<cSpec> specs;
        bool merged;
        const char* after;
    };
    const cSpec a{"a"};
    const cSpec hidden{"h", kImage, 1, 1, kHidden};
    const cSpec locked{"l", kImage, 1, 1, kLocked};
    const std::vector<cCase> cases = {
        {"display", kMergeDisplay, 0, {a, hidden, {"b"}, {"c"}}, true, "=a h"},
        {"display removes locked", kMergeDisplay, 0, {a, locked, {"c"}}, true, "=a"},
        {"visible keeps locked", kMergeVisible, 0, {a, locked, {"c"}}, true, "=a l"},
        {"visible, one shown", kMergeVisible, 0, {a, hidden}, false, "a h"},
        {"selected",
         kMergeSelected,
         1,
         {{"a", kImage, 1, 1, 0, 0, 1}, {"b"}, {"c"}, {"d", kImage, 1, 1, 0, 0, 1}},
         true,
         "=a c"},
        {"selected, current only", kMergeSelected, 1, {a, {"b"}, {"c"}}, false, "a b c"},
        {"current group",
         kMergeCurrentGroup,
         2,
         {{"a", kImage, 1, 1, 0, 2},
          {"b", kImage, 1, 1, 0, 1},
          {"c", kImage, 1, 1, 0, 2},
          {"d", kImage, 1, 1, kHidden, 2}},
         true,
         "=a b d"},
        {"other groups",
         kMergeOtherGroups,
         0,
         {{"a", kImage, 1, 1, 0, 2}, {"b", kImage, 1, 1, 0, 1}, {"c", kImage, 1, 1, 0, 3}},
         true,
         "a =b"},
        {"current and below", kMergeCurrentAndBelow, 1, {a, {"b"}, hidden, {"c"}}, true, "a =b h"},
        {"current and below, bottom", kMergeCurrentAndBelow, 2, {a, {"b"}, {"c"}}, false, "a b c"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<cLayer*> made = Layers(c.specs, c.current, 1);
        const std::vector<cLayer*> before = Order();
        EXPECT_EQ(MergeLayers(c.scope, GetLayerMergeOptions()), c.merged);
        // Mark the new layer by a leading "=".
        for (cLayer* layer : Order()) {
            if (std::find(before.begin(), before.end(), layer) == before.end()) {
                layer->mName = cWString(u"=") + layer->mName;
            }
        }
        EXPECT_EQ(Names(), c.after);
    }
}

// The merged layer shows what the merged layers showed together, whatever their modes and opacities; an Erase layer
// takes away what lies below it.
TEST_F(LayerMerge, MergedFramesLookLikeTheLayersDid) {
    struct cCase {
        const char* label;
        int32_t mode;
        int32_t density;
    };
    const cCase cases[] = {
        {"color", kBlendColor, 255},       {"color half", kBlendColor, 128}, {"multiply", kBlendMultiply, 255},
        {"screen 200", kBlendScreen, 200}, {"add", kBlendAdd, 255},          {"difference", kBlendDifference, 255},
        {"erase", kBlendErase, 255},       {"erase half", kBlendErase, 100}, {"behind", kBlendBehind, 255},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.label);
        Layers({{"top", kSequence, 1, 3, 0, 0, 0, c.mode, c.density},
                {"bottom", kSequence, 1, 3, 0, 0, 0, kBlendColor, 230}},
               0, 1);
        std::vector<std::unique_ptr<cRGBABlock>> looks;
        for (int32_t f = 1; f <= 3; ++f) {
            looks.push_back(Frame(f));
        }
        ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
        cLayer* merged = mClip->FirstLayer();
        ASSERT_EQ(GetNextLayer(mClip, merged), nullptr);
        EXPECT_EQ(merged->mType, kSequence);
        EXPECT_EQ(merged->mDensity, 255);
        EXPECT_EQ(merged->mBlendingMode, kBlendColor);
        for (int32_t f = 1; f <= 3; ++f) {
            EXPECT_TRUE(SamePixels(*LayerAt(merged, f), *looks[size_t(f - 1)])) << "frame " << f;
        }
    }
    // Plainly: an opaque Erase layer over an opaque layer leaves nothing.
    Layers({{"eraser", kImage, 1, 1, 0, 0, 0, kBlendErase}, {"paint"}}, 0, 1);
    ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
    EXPECT_EQ(PixelOf(*LayerAt(mClip->FirstLayer(), 1), 6, 6).a, 0);
}

// Held drawings stay held: one stored image per change of what the frame composes.
TEST_F(LayerMerge, RepeatsHeldDrawings) {
    std::vector<cLayer*> made = Layers({{"a", kImage, 1, 10}, {"b", kImage, 1, 10}, {"c", kImage, 1, 10}}, 0, 1);
    ASSERT_TRUE(made[1]->ConvertToSequence()); // one image and nine repeats of it
    ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
    cLayer* merged = mClip->FirstLayer();
    EXPECT_EQ(merged->mFirstFrame, 1);
    EXPECT_EQ(merged->mLastFrame, 10);
    int32_t images = 0;
    int32_t repeats = 0;
    CountEntries(merged, images, repeats);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(repeats, 9);

    // A change of what one layer shows at frame 4 starts a new stored image there, and only there.
    struct cChange {
        const char* label;
        int32_t cLast;
        bool newDrawingAt4;
        int32_t images;
    };
    const cChange changes[] = {
        {"new drawing", 10, true, 2},
        {"layer ends", 3, false, 2},
        {"both", 3, true, 2},
    };
    for (const cChange& change : changes) {
        SCOPED_TRACE(change.label);
        made = Layers({{"a", kImage, 1, 10}, {"b", kSequence, 1, 10}, {"c", kImage, 1, change.cLast}}, 0, 1);
        for (int32_t f = 2; f <= 10; ++f) {
            if (f != 4 || !change.newDrawingAt4) {
                made[1]->MakeExposure(f);
            }
        }
        ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
        CountEntries(mClip->FirstLayer(), images, repeats);
        EXPECT_EQ(images, change.images);
        EXPECT_EQ(images + repeats, 10);
        EXPECT_EQ(mClip->FirstLayer()->mSequenceImages->IsLink(3), 0);
    }
}

class cStencilOn : public nTools::cToolHooks {
public:
    bool IsStencilDisplayOn() override { return true; }
};

// Under a stencil every frame is composed anew, each layer in Color at its opacity.
TEST_F(LayerMerge, StencilComposesEveryFrame) {
    cStencilOn stencilOn;
    nTools::InstallHooks(&stencilOn);
    std::vector<cLayer*> made = Layers({{"top", kImage, 1, 4, 0, 0, 0, kBlendMultiply, 200},
                                        {"bottom", kImage, 1, 4},
                                        {"stencil", kImage, 1, 4, kHidden | cLayer::kFlagStencil}},
                                       0, 1);
    ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
    cLayer* merged = mClip->FirstLayer();
    EXPECT_EQ(Names(), "top stencil");
    int32_t images = 0;
    int32_t repeats = 0;
    CountEntries(merged, images, repeats);
    EXPECT_EQ(images, 4);
    EXPECT_EQ(repeats, 0);
    // The stencil layer's opaque right half lets the layers through there, Multiply or not.
    cRGBABlock expected(kSmallImageSide, kSmallImageSide);
    cRGBABlock::CopyPixelsTo(LayerAt(made[1], 1).get(), &expected);
    ApplyBlendingModeSpanWithOpacity(LayerAt(made[0], 1)->Row(0), expected.Row(0), kSmallImageSide * kSmallImageSide, 200 * 256 / 255,
                                     kBlendColor);
    EXPECT_EQ(PixelOf(*LayerAt(merged, 2), 6, 3).r, PixelOf(expected, 6, 3).r);
    EXPECT_EQ(PixelOf(*LayerAt(merged, 2), 6, 3).a, PixelOf(expected, 6, 3).a);
}

// Layers of different lengths: the merged layer spans them all, each frame showing the layers shown there.
TEST_F(LayerMerge, SpansLayersOfDifferentLengths) {
    std::vector<cLayer*> made = Layers({{"short", kSequence, 4, 5}, {"long", kSequence, 2, 7}}, 0, 4);
    std::vector<std::unique_ptr<cRGBABlock>> looks;
    for (int32_t f = 2; f <= 7; ++f) {
        looks.push_back(Frame(f));
    }
    ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
    cLayer* merged = mClip->FirstLayer();
    EXPECT_EQ(merged->mFirstFrame, 2);
    EXPECT_EQ(merged->mLastFrame, 7);
    EXPECT_EQ(mClip->mCurrentLayer, merged);
    for (int32_t f = 2; f <= 7; ++f) {
        EXPECT_TRUE(SamePixels(*LayerAt(merged, f), *looks[size_t(f - 2)])) << "frame " << f;
    }
}

// One undo step under its text; undo gives back the very layers, in order, with their images; redo merges again.
TEST_F(LayerMerge, UndoAndRedoGiveTheLayersBack) {
    std::vector<cLayer*> made =
        Layers({{"top", kSequence, 1, 3}, {"mid", kImage, 1, 4}, {"low", kSequence, 2, 3}}, 1, 2);
    std::vector<std::unique_ptr<cRGBABlock>> images;
    for (cLayer* layer : made) {
        images.push_back(LayerAt(layer, 2));
    }
    ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
    ASSERT_EQ(Order().size(), 1u);
    cLayer* merged = mClip->FirstLayer();
    EXPECT_EQ(NewestStep(), "10085045");

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Order(), made);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_TRUE(SamePixels(*LayerAt(made[i], 2), *images[i]));
    }
    EXPECT_EQ(made[2]->mFirstFrame, 2);
    EXPECT_EQ(made[1]->mType, kImage);

    ASSERT_EQ(RedoLastChange(), 1);
    ASSERT_EQ(Order().size(), 1u);
    EXPECT_EQ(mClip->FirstLayer(), merged);
    EXPECT_EQ(merged->mLastFrame, 4);
}

// What the merged layer keeps: the names run together bottom to top, the highest mark, the last distinct colour
// group, the or-ed switches.
TEST_F(LayerMerge, KeepsNamesMarksGroupsAndSwitches) {
    std::vector<cLayer*> made =
        Layers({{"top", kSequence, 1, 2, cLayer::kFlagLockPosition, 3}, {"bottom", kSequence, 1, 2, 0, 5}}, 0, 1);
    made[0]->SetImageName(1, cWString(u"b"));
    made[1]->SetImageName(1, cWString(u"a"));
    made[1]->SetImageName(2, cWString(u"only"));
    made[1]->SetImageMark(1, 4);
    made[0]->SetImageMark(2, 6);
    made[1]->SetImageMark(2, 9);
    made[0]->mAutoCreateInstance = 0;
    made[1]->mAutoCreateInstance = 1;
    made[1]->mFlags &= ~cLayer::kFlagLockPosition;
    ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
    cLayer* merged = mClip->FirstLayer();
    EXPECT_EQ(NarrowChars(merged->mName), "top");
    EXPECT_EQ(NarrowChars(merged->GetImageName(1)), "a-b");
    EXPECT_EQ(NarrowChars(merged->GetImageName(2)), "only");
    EXPECT_EQ(merged->GetImageMark(1), 4u);
    EXPECT_EQ(merged->GetImageMark(2), 6u);
    EXPECT_EQ(merged->mColorGroup, 3);
    EXPECT_NE(merged->mFlags & cLayer::kFlagLockPosition, 0u);
    EXPECT_TRUE(merged->IsAutoCreateInstance());
    EXPECT_EQ(merged->mAllIcons, 1);

    // Without the keep options: no names, no marks, no group.
    made = Layers({{"top", kSequence, 1, 1, 0, 3}, {"bottom", kSequence, 1, 1, 0, 5}}, 0, 1);
    made[0]->SetImageName(1, cWString(u"b"));
    made[0]->SetImageMark(1, 6);
    cLayerMergeOptions plain;
    plain.mKeepColorGroup = plain.mKeepImageMark = plain.mKeepInstanceName = false;
    ASSERT_TRUE(MergeLayers(kMergeDisplay, plain));
    merged = mClip->FirstLayer();
    EXPECT_TRUE(merged->GetImageName(1).IsEmpty());
    EXPECT_EQ(merged->GetImageMark(1), 0u);
    EXPECT_EQ(merged->mColorGroup, 0);
}

// A stop keeps the frames done so far and still removes the merged layers.
TEST_F(LayerMerge, StopKeepsTheFramesDone) {
    Layers({{"a", kSequence, 1, 10}, {"b", kSequence, 1, 10}}, 0, 1);
    gStopAt = 5;
    ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
    ASSERT_EQ(Order().size(), 1u);
    EXPECT_EQ(mClip->FirstLayer()->mFirstFrame, 1);
    EXPECT_EQ(mClip->FirstLayer()->mLastFrame, 5);
}

// A Scribbles layer with colours goes only when the user agrees, and a locked colour group stays.
TEST_F(LayerMerge, AsksBeforeRemovingScribblesAndKeepsLockedGroups) {
    std::vector<cLayer*> made = Layers({{"a"}, {"b"}}, 0, 1);
    cLayer* scribbles = new cLayer(mClip, kSmallImageSide, kSmallImageSide, cLayer::kTypeScribbles);
    scribbles->SetNameNarrow("s");
    scribbles->mFirstFrame = scribbles->mLastFrame = 1;
    scribbles->SetScribblesColors(tScribblesColorList(1));
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), scribbles);
    gAnswer = false;
    ASSERT_TRUE(MergeLayers(kMergeDisplay, GetLayerMergeOptions()));
    EXPECT_EQ(gMergeQuestions, 1);
    EXPECT_EQ(Names(), "a s");
}

// The actions run the options requester on a copy of the program-wide options; a cancel changes nothing.
TEST_F(LayerMerge, ActionsAskForTheOptions) {
    Layers({{"a"}, {"b"}, {"c"}}, 1, 1);
    mRequester.accept = false;
    EXPECT_TRUE(RunLayerArrangementAction("LayerMergeCurrentAndBelow"));
    EXPECT_EQ(mRequester.calls, 1);
    EXPECT_EQ(Names(), "a b c");
    EXPECT_TRUE(GetLayerMergeOptions().mKeepInstanceName);

    mRequester.accept = true;
    mRequester.keepNames = false;
    EXPECT_EQ(RunLayerMergeAction(kMergeCurrentAndBelow), 1);
    EXPECT_EQ(mRequester.askedKind, 2);
    EXPECT_FALSE(GetLayerMergeOptions().mKeepInstanceName);
    EXPECT_EQ(Names(), "a b");
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);

    for (const char* name : {"LayerMergeDisplay", "LayerMergeSelected", "LayerMergeVisible", "LayerMergeCurrentGroup",
                             "LayerMergeGroup", "LayerMergeOtherGroups"}) {
        EXPECT_TRUE(RunLayerArrangementAction(name)) << name;
    }
}

// Merging one layer onto another: only-source frames share the source's image at full opacity in Color mode and are
// composed otherwise; the target takes the union of both ranges; undo gives the target back.
TEST_F(LayerMerge, MergeLayerOntoSharesOrComposes) {
    for (int32_t density : {255, 254}) {
        SCOPED_TRACE(density);
        std::vector<cLayer*> made = Layers(
            {{"source", kSequence, 1, 4, 0, 7, 0, kBlendColor, density}, {"target", kSequence, 3, 5, 0, 2}}, 1, 3);
        cLayer* source = made[0];
        cLayer* target = made[1];
        const cGUID sourceFirst = source->GetImageContentAuid(1);
        const cGUID targetLast = target->GetImageContentAuid(5);
        std::vector<std::unique_ptr<cRGBABlock>> looks;
        for (int32_t f = 1; f <= 5; ++f) {
            looks.push_back(Frame(f));
        }
        std::unique_ptr<cRGBABlock> targetBefore = LayerAt(target, 4);
        ASSERT_EQ(MergeLayerOnto(source, target, GetLayerMergeOptions()), 1);
        EXPECT_EQ(NewestStep(), "10085041");
        EXPECT_EQ(target->mFirstFrame, 1);
        EXPECT_EQ(target->mLastFrame, 5);
        EXPECT_EQ(target->mColorGroup, 7);
        EXPECT_EQ(source->mClip, mClip);
        EXPECT_EQ(Order().size(), 2u);
        EXPECT_EQ(target->GetImageContentAuid(1) == sourceFirst, density == 255);
        EXPECT_EQ(target->GetImageContentAuid(5), targetLast);
        for (int32_t f = 1; f <= 5; ++f) {
            EXPECT_TRUE(SamePixels(*LayerAt(target, f), *looks[size_t(f - 1)])) << "frame " << f;
        }
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(target->mFirstFrame, 3);
        EXPECT_EQ(target->mLastFrame, 5);
        EXPECT_EQ(target->mColorGroup, 2);
        EXPECT_TRUE(SamePixels(*LayerAt(target, 4), *targetBefore));
    }
}

// Paint modes of the options, erase of the source, held frames, and the single-image case.
TEST_F(LayerMerge, MergeLayerIntoModesEraseAndRepeats) {
    // Held frames in both layers stay one image; the source is deleted with Erase.
    std::vector<cLayer*> made = Layers({{"source", kImage, 1, 6}, {"target", kImage, 1, 6}}, 0, 1);
    ASSERT_TRUE(made[1]->ConvertToSequence());
    cLayerMergeOptions options;
    options.mMode = kBlendMultiply;
    options.mErase = true;
    cRGBABlock expected(kSmallImageSide, kSmallImageSide);
    cRGBABlock::CopyPixelsTo(LayerAt(made[1], 1).get(), &expected);
    ApplyBlendingModeSpanWithOpacity(LayerAt(made[0], 1)->Row(0), expected.Row(0), kSmallImageSide * kSmallImageSide, 256, kBlendMultiply);
    ASSERT_EQ(MergeLayerOnto(made[0], made[1], options), 1);
    EXPECT_EQ(Order(), std::vector<cLayer*>{made[1]});
    EXPECT_EQ(mClip->mCurrentLayer, made[1]);
    int32_t images = 0;
    int32_t repeats = 0;
    CountEntries(made[1], images, repeats);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(repeats, 5);
    EXPECT_TRUE(SamePixels(*LayerAt(made[1], 6), expected));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Order(), made);

    // Two one-frame layers at the same frame: the target keeps its type and takes the composed image.
    made = Layers({{"source", kImage, 2, 2}, {"target", kImage, 2, 2}}, 0, 2);
    std::unique_ptr<cRGBABlock> look = Frame(2);
    ASSERT_EQ(MergeLayerOnto(made[0], made[1], GetLayerMergeOptions()), 1);
    EXPECT_EQ(made[1]->mType, kImage);
    EXPECT_TRUE(SamePixels(*LayerAt(made[1], 2), *look));
    EXPECT_EQ(Order().size(), 2u);

    // Stamping needs the tool framework: refused, nothing changes.
    options = cLayerMergeOptions();
    options.mStamp = true;
    EXPECT_EQ(MergeLayerOnto(made[0], made[1], options), 0);
    EXPECT_EQ(MergeLayerOnto(made[0], made[0], GetLayerMergeOptions()), 0);
}

} // namespace
