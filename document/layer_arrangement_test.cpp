/*
 * Runs the layer arrangement actions on a clip built from small specs and compares the outcome as
 * one line of layer names and frame ranges. Layers rebuilds the clip and clears the undo history,
 * an optional preparation sets the image selection or the requester's answer, the action runs, and
 * State is compared afterwards and again after undo and redo. Pixel checks rest on the red value
 * of the test images, which tells the frame an image came from. The requesters are replaced by
 * objects owned by the tests and installed by address, so they are uninstalled before those
 * objects go.
 */
#include "document/layer_arrangement.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {


// One layer: name, type, frames, flag bits, selected byte. Sequence layers show a flat image whose red value is
// ten times the frame; Image layers one image of red 7.
struct cArrangedLayerSpec {
    const char* name;
    int32_t type;
    int32_t first;
    int32_t last;
    uint32_t flags = 0;
    uint8_t selected = 0;
};

// The warning hook is a plain function without a context argument, so the count has to live
// outside the fixture. SetUp resets it, and a test that checks two calls in a row resets it in
// between.
int32_t gArrangeWarnings = 0;

void CountArrangeWarning(const cWString& message, const cWString& label) {
    (void)message;
    (void)label;
    ++gArrangeWarnings;
}

// The frame requester answers with the value set, or cancels.
class cAnswers : public nFrameScope::cFrameScopeHooks {
public:
    bool AskFrameNumber(uint32_t titleText, int32_t& frame) override {
        asked = titleText;
        // On entry the frame holds the default the requester would show. It is kept before
        // anything overwrites it, so a test can check the default even when the request is
        // cancelled.
        offered = frame;
        // A cancelled request leaves the caller's frame as it was.
        if (!answer) {
            return false;
        }
        frame = value;
        return true;
    }
    bool answer = true;
    int32_t value = 0;
    uint32_t asked = 0;
    int32_t offered = 0;
};

std::unique_ptr<cRGBABlock> Flat(uint8_t red) {
    auto image = std::make_unique<cRGBABlock>(kSmallImageSide, kSmallImageSide);
    // The pixel's channels are stored in the order blue, green, red, alpha, so the red value is
    // the third one.
    FillPixel(*image, cRGBAPixel{0, 0, red, 255});
    return image;
}

// Each test starts with an open document of the small image size, the answers object as frame
// requester, and no warnings counted.
class LayerArrangement : public cClipTest {
protected:
    void SetUp() override {
        // A fatal failure inside a helper ends only that helper; the macro ends SetUp as well, so
        // no hook is installed over a document that did not open.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(kSmallImageSide, kSmallImageSide, u"clip"));
        // With this hook a localized text comes out as its number. That is why the tests compare
        // undo step names and requester titles with strings such as "10085042" and "25206".
        nBase::nUserInteraction::SetLocalizedTextHook(&NumberText);
        nBase::nUserInteraction::SetWarningHook(&CountArrangeWarning);
        nFrameScope::InstallHooks(&mAnswers);
        gArrangeWarnings = 0;
    }
    void TearDown() override {
        // The selection and the hooks are reset before the base class tears down, and the frame
        // requester hook goes while mAnswers, whose address it holds, still exists.
        SetSelectionKind(kSelectionNone);
        nFrameScope::InstallHooks(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cClipTest::TearDown();
    }

    // Replaces the clip's layers, top first; `current` becomes current at `frame`. A selected layer makes the
    // selection kind layers.
    void Layers(const std::vector<cArrangedLayerSpec>& specs, size_t current, int32_t frame) {
        // The selection kind and the current layer are reset first, so that neither refers to a
        // layer that is about to be removed.
        SetSelectionKind(kSelectionNone);
        mClip->mCurrentLayer = nullptr;
        RemoveAllLayers(mClip);
        std::vector<cLayer*> made;
        bool anySelected = false;
        for (const cArrangedLayerSpec& spec : specs) {
            // Red is one byte, so ten times the frame tells frames apart only from 0 to 25; frame
            // 26 would wrap round to 4. Tests that read pixels have to stay within that range.
            cLayer* layer = NewTestLayer(
                mClip, kSmallImageSide, spec.type, spec.name, spec.first, spec.last,
                [](int32_t f) { return Flat(uint8_t(f * 10)); }, [] { return Flat(7); });
            EXPECT_EQ(layer->mLastFrame, spec.last);
            // Inserting after the last layer each time keeps the order of the specs, so index 0 is
            // the top layer.
            cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
            made.push_back(layer);
            anySelected = anySelected || spec.selected != 0;
        }
        // The index must lie within the specs, which therefore may not be empty.
        mClip->mCurrentLayer = made[current];
        mClip->mCurrentFrame = frame;
        if (anySelected) {
            SetSelectionKind(kSelectionLayers);
        }
        // Flags and selected bytes are written last, so the values of the spec stand whatever
        // inserting the layers or setting the selection kind did to them. A locked layer is thus
        // also built before it is locked.
        for (size_t i = 0; i < specs.size(); ++i) {
            made[i]->mFlags = specs[i].flags;
            made[i]->mSelected = specs[i].selected;
        }
        // With an empty history, a missing newest record after an action proves that the action
        // recorded nothing.
        History().Clear();
    }

public:
    // Public because the prepare functions of the case table reach it through a LayerArrangement
    // reference, which protected access does not permit from a test's derived class. The start may
    // lie after the end: the split case passes 6 and 3 and expects the part 3-6.
    void SelectImages(int32_t start, int32_t end) {
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(start);
        SetImageSelectionEnd(end);
    }

protected:
    // Every layer, top first: "name first-last", with " L" for locked.
    std::string State() const {
        std::string text;
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            if (!text.empty()) {
                text += " | ";
            }
            text += NarrowChars(layer->mName) + " " + std::to_string(layer->mFirstFrame) + "-" +
                    std::to_string(layer->mLastFrame);
            if ((layer->mFlags & kLocked) != 0) {
                text += " L";
            }
        }
        return text;
    }

    // A dash stands for no current layer, so the comparison fails with a readable text instead of
    // following a null pointer.
    std::string CurrentName() const { return mClip->mCurrentLayer ? NarrowChars(mClip->mCurrentLayer->mName) : "-"; }

    // Names can repeat after a split or a duplicate; the topmost match is returned, or null when
    // there is none.
    cLayer* Named(const char* name) const {
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            if (NarrowChars(layer->mName) == name) {
                return layer;
            }
        }
        return nullptr;
    }

    // The red value the layer shows at the frame.
    static int32_t Red(const cLayer* layer, int32_t frame) {
        // The images are one flat colour, so a single pixel stands for the whole picture.
        cRGBABlock image(kSmallImageSide, kSmallImageSide);
        EXPECT_EQ(layer->GetImage(image, frame), 1);
        return image.At(0, 0).r;
    }

public:
    // Public for the same reason as SelectImages: prepare functions set the answer and the value
    // through it.
    cAnswers mAnswers;
};

// One row of the action table. The current layer is an index into the layers from the top, and
// prepare runs after the layers are built, so it can change the selection or the answers without
// Layers resetting them.
struct cCase {
    const char* what;
    std::vector<cArrangedLayerSpec> layers;
    size_t current;
    int32_t frame;
    std::function<void(LayerArrangement&)> prepare; // may be null
    // Returns 1 when the action did something and 0 when it refused; a bool result is turned into
    // these numbers by the row itself.
    std::function<int32_t()> action;
    std::string after;        // the layers after the action (the same as before when refused)
    std::string currentAfter; // the current layer's name after the action; empty: not checked
    uint32_t text;            // the undo step's name; 0: refused, nothing recorded
};

} // namespace

// Each action changes the layers and records one step under its text, or refuses without recording; undo gives the
// layers before back and redo the layers after.
TEST_F(LayerArrangement, ActionsRecordOneStepThatUndoesAndRedoes) {
    // Some rows in numbers. Link puts the ten frames of 10-19 after 1-5, giving 6-15. Aligning
    // 9-12 at frame 3 gives 3-6 on the left and 0-3 on the right. Splitting 1-10 at frame 4 leaves
    // 1-4 below and puts 5-10 above. Joining 1-3 with 5-6 closes the gap at 4 and gives 1-5. A
    // slide to start frame 0 moves the current layer 2-4 by -2, so the selected 3-4 becomes 1-2
    // while the position-locked layer stays.
    const std::vector<cCase> cases = {
        {"move up on the top layer",
         {{"A", kSequence, 0, 1}, {"B", kSequence, 0, 1}},
         0,
         0,
         nullptr,
         [] { return MoveLayerUp(); },
         "A 0-1 | B 0-1",
         "A",
         0},
        {"move down on the bottom layer",
         {{"A", kSequence, 0, 1}, {"B", kSequence, 0, 1}},
         1,
         0,
         nullptr,
         [] { return MoveLayerDown(); },
         "A 0-1 | B 0-1",
         "B",
         0},
        {"move down",
         {{"A", kSequence, 0, 1}, {"B", kSequence, 0, 1}, {"C", kSequence, 0, 1}},
         0,
         0,
         nullptr,
         [] { return MoveLayerDown(); },
         "B 0-1 | A 0-1 | C 0-1",
         "A",
         10085042},
        {"move up",
         {{"A", kSequence, 0, 1}, {"B", kSequence, 0, 1}, {"C", kSequence, 0, 1}},
         2,
         0,
         nullptr,
         [] { return MoveLayerUp(); },
         "A 0-1 | C 0-1 | B 0-1",
         "C",
         10085042},
        {"link: 10-19 and 1-5 laid end to end",
         {{"A", kImage, 10, 19, 0, 1}, {"B", kImage, 1, 5, 0, 1}},
         0,
         10,
         nullptr,
         [] { return LinkLayers(); },
         "A 6-15 | B 1-5",
         "A",
         10085012},
        {"link passes locked layers over",
         {{"A", kImage, 20, 22, 0, 1}, {"B", kImage, 1, 5, 0, 1}, {"C", kImage, 8, 9, kLocked, 1}},
         0,
         20,
         nullptr,
         [] { return LinkLayers(); },
         "A 6-8 | B 1-5 | C 8-9 L",
         "A",
         10085012},
        {"link without a layer selection",
         {{"A", kImage, 10, 19}, {"B", kImage, 1, 5}},
         0,
         10,
         nullptr,
         [] { return LinkLayers(); },
         "A 10-19 | B 1-5",
         "A",
         0},
        {"align left on the current frame, locked layer stays",
         {{"A", kImage, 2, 4, 0, 1}, {"B", kImage, 9, 12, 0, 1}, {"C", kImage, 0, 1, kLocked, 1}},
         0,
         3,
         nullptr,
         [] { return AlignLayers(false); },
         "A 3-5 | B 3-6 | C 0-1 L",
         "A",
         10085011},
        {"align right on the current frame",
         {{"A", kImage, 2, 4, 0, 1}, {"B", kImage, 9, 12, 0, 1}},
         0,
         3,
         nullptr,
         [] { return AlignLayers(true); },
         "A 1-3 | B 0-3",
         "A",
         10085011},
        {"split 1..10 at the current frame 4",
         {{"A", kSequence, 1, 10}},
         0,
         4,
         nullptr,
         [] { return SplitLayer(); },
         "A 5-10 | A 1-4",
         "",
         10085015},
        {"split an Image layer",
         {{"A", kImage, 1, 10}},
         0,
         4,
         nullptr,
         [] { return SplitLayer(); },
         "A 5-10 | A 1-4",
         "",
         10085015},
        {"split around an image selection",
         {{"A", kSequence, 1, 10}},
         0,
         4,
         [](LayerArrangement& t) { t.SelectImages(6, 3); },
         [] { return SplitLayer(); },
         "A 7-10 | A 3-6 | A 1-2",
         "",
         10085015},
        {"split on the last frame does nothing",
         {{"A", kSequence, 1, 10}},
         0,
         10,
         nullptr,
         [] { return SplitLayer(); },
         "A 1-10",
         "A",
         0},
        {"delete: selected unlocked layers and the current one",
         {{"A", kImage, 0, 1, 0, 1}, {"B", kImage, 0, 1, kLocked, 1}, {"C", kImage, 0, 1}, {"D", kImage, 0, 1}},
         2,
         0,
         nullptr,
         [] { return DeleteLayers(); },
         "B 0-1 L | D 0-1",
         "D",
         10085039},
        {"delete keeps a locked current layer",
         {{"A", kImage, 0, 1, kLocked}, {"B", kImage, 0, 1}},
         0,
         0,
         nullptr,
         [] { return DeleteLayers(); },
         "A 0-1 L | B 0-1",
         "A",
         0},
        {"delete keeps the last layer of the clip",
         {{"A", kImage, 0, 1}},
         0,
         0,
         nullptr,
         [] { return DeleteLayers(); },
         "A 0-1",
         "A",
         0},
        {"duplicate under a name goes below and becomes current",
         {{"A", kSequence, 0, 2}, {"B", kImage, 0, 1}},
         0,
         1,
         nullptr,
         [] { return DuplicateLayerNamed(cWString(u"Copy")); },
         "A 0-2 | Copy 0-2 | B 0-1",
         "Copy",
         10085004},
        {"duplicate without a selection: a copy below the current layer",
         {{"A", kSequence, 0, 2}, {"B", kImage, 0, 1}},
         1,
         1,
         nullptr,
         [] { return RunLayerArrangementAction("LayerDuplicate") ? 1 : 0; },
         "A 0-2 | B 0-1 | B 0-1",
         "",
         10085034},
        {"duplicate the selected layers: a copy above each",
         {{"A", kSequence, 0, 2, 0, 1}, {"B", kImage, 0, 1}, {"C", kImage, 3, 4, 0, 1}},
         1,
         1,
         nullptr,
         [] { return DuplicateLayers(); },
         "A 0-2 | A 0-2 | B 0-1 | C 3-4 | C 3-4",
         "B",
         10085034},
        {"join orders by first frame and replaces the joined layers",
         {{"A", kSequence, 5, 6, 0, 1}, {"B", kSequence, 1, 3, 0, 1}, {"C", kImage, 0, 1}},
         1,
         2,
         nullptr,
         [] { return JoinLayers(); },
         "B 1-5 | C 0-1",
         "B",
         10085010},
        {"join keeps locked layers",
         {{"A", kSequence, 5, 6, kLocked, 1}, {"B", kSequence, 1, 3, 0, 1}},
         1,
         2,
         nullptr,
         [] { return JoinLayers(); },
         "A 5-6 L | B 1-5",
         "B",
         10085010},
        {"join needs two layers",
         {{"A", kSequence, 5, 6, 0, 1}, {"B", kSequence, 1, 3}},
         0,
         5,
         nullptr,
         [] { return JoinLayers(); },
         "A 5-6 | B 1-3",
         "A",
         0},
        {"new layers from frames 3 to 5 of Walk",
         {{"Walk", kSequence, 0, 6}},
         0,
         3,
         [](LayerArrangement& t) { t.SelectImages(3, 5); },
         [] { return RunLayerArrangementAction("NewLayersFromSelectedImages") ? 1 : 0; },
         "Walk (6) 5-5 | Walk (5) 4-4 | Walk (4) 3-3 | Walk 0-6",
         "Walk",
         10085009},
        {"new layers from the current frame alone",
         {{"Walk", kSequence, 0, 6}},
         0,
         2,
         nullptr,
         [] { return NewLayersFromSelectedImages(); },
         "Walk (3) 2-2 | Walk 0-6",
         "Walk",
         10085009},
        {"new layers refuse more than 3000 frames",
         {{"Long", kImage, 0, 4000}},
         0,
         0,
         [](LayerArrangement& t) { t.SelectImages(0, 3001); },
         [] { return NewLayersFromSelectedImages(); },
         "Long 0-4000",
         "Long",
         0},
        {"new layer from the selected range of a Sequence layer",
         {{"S", kSequence, 0, 6}, {"B", kImage, 0, 1}},
         0,
         3,
         [](LayerArrangement& t) { t.SelectImages(2, 4); },
         [] { return NewLayerFromSelectedImages(); },
         "S 0-6 | S 2-4 | B 0-1",
         "S",
         10085009},
        {"new layer above: the first unused number",
         {{"25090 1", kImage, 0, 3}, {"B", kImage, 0, 3}},
         1,
         2,
         nullptr,
         [] { return NewLayerAbove(kSequence); },
         "25090 1 0-3 | 25090 2 2-2 | B 0-3",
         "25090 2",
         10085009},
        {"slide by an offset",
         {{"A", kImage, 2, 4}, {"B", kImage, 0, 1}},
         0,
         2,
         [](LayerArrangement& t) { t.mAnswers.value = 5; },
         [] { return SlideLayers(true); },
         "A 7-9 | B 0-1",
         "A",
         10085042},
        {"slide to a start frame moves the selected layers with the current one",
         {{"A", kImage, 2, 4, 0, 1}, {"B", kImage, 3, 4, 0, 1}, {"C", kImage, 3, 4, cLayer::kFlagLockPosition, 1}},
         0,
         2,
         [](LayerArrangement& t) { t.mAnswers.value = 0; },
         [] { return SlideLayers(false); },
         "A 0-2 | B 1-2 | C 3-4",
         "A",
         10085042},
        {"slide cancelled",
         {{"A", kImage, 2, 4}},
         0,
         2,
         [](LayerArrangement& t) { t.mAnswers.answer = false; },
         [] { return SlideLayers(true); },
         "A 2-4",
         "A",
         0},
        {"drag in time, mode 3: the dragged layer and every later one",
         {{"A", kImage, 2, 4}, {"B", kImage, 5, 6}, {"C", kImage, 0, 1}},
         0,
         2,
         nullptr,
         [] { return SlideLayersInTime(3, GetCurrentProject()->FirstLayer(), false, 3); },
         "A 5-7 | B 8-9 | C 0-1",
         "A",
         10085042},
        {"drop selected layers below an unselected target",
         {{"A", kImage, 0, 1, 0, 1}, {"B", kImage, 0, 1}, {"C", kImage, 0, 1, 0, 1}, {"D", kImage, 0, 1}},
         1,
         0,
         nullptr,
         [] { return MoveSelectedLayersAfter(GetCurrentProject()->LastLayer()); },
         "B 0-1 | D 0-1 | A 0-1 | C 0-1",
         "",
         10085037},
        {"drop onto a selected target uses the layer above it",
         {{"A", kImage, 0, 1}, {"B", kImage, 0, 1, 0, 1}, {"C", kImage, 0, 1, 0, 1}, {"D", kImage, 0, 1}},
         3,
         0,
         nullptr,
         [] { return MoveSelectedLayersAfter(GetNextLayer(nullptr, GetCurrentProject()->FirstLayer())); },
         "A 0-1 | B 0-1 | C 0-1 | D 0-1",
         "",
         10085037},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<cArrangedLayerSpec> specs = c.layers;
        Layers(specs, c.current, c.frame);
        // Assigning a fresh object drops the value or the cancel of the row before. The object
        // keeps its address, so the installed hook stays valid.
        mAnswers = cAnswers();
        if (c.prepare) {
            c.prepare(*this);
        }
        // The state and the counter are taken after the preparation, so that only the action
        // itself is measured.
        const std::string before = State();
        const int32_t counter = History().GetChangeCounter();
        const int32_t result = c.action();
        EXPECT_EQ(State(), c.after);
        // An empty name marks a row that does not check the current layer, such as a split, after
        // which both parts carry the same name.
        if (!c.currentAfter.empty()) {
            EXPECT_EQ(CurrentName(), c.currentAfter);
        }
        // A refusal has to show in three places: the result, the change counter and the history
        // that Layers emptied. There is nothing to undo then, so the rest of the loop body is left
        // out.
        if (c.text == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(History().GetChangeCounter(), counter);
            EXPECT_EQ(GetNthNewestUndoRecord(0), nullptr);
            continue;
        }
        EXPECT_EQ(result, 1);
        // One action makes exactly one step, however many layers it moved, so a single undo is
        // enough below.
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        // Fatal, because the next check reads the record's name.
        ASSERT_NE(GetNthNewestUndoRecord(0), nullptr);
        EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), std::to_string(c.text));
        // Undo and redo are compared by names, ranges and lock marks; the current layer is not
        // checked again here.
        EXPECT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(State(), before);
        EXPECT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(State(), c.after);
    }
}

// The split parts keep the images their frames showed.
TEST_F(LayerArrangement, SplitKeepsTheImagesOfBothParts) {
    Layers({{"A", kSequence, 1, 10}}, 0, 4);
    cLayer* layer = mClip->FirstLayer();
    // Frame 4 becomes the last frame of the earlier part. That part stays in the original layer
    // object with frames 1-4, and the new layer with 5-10 is expected on top of it.
    ASSERT_EQ(SplitLayerAt(layer, 4), 1);
    cLayer* part = mClip->FirstLayer();
    ASSERT_NE(part, layer);
    for (int32_t f = 1; f <= 4; ++f) {
        EXPECT_EQ(Red(layer, f), f * 10) << f;
    }
    for (int32_t f = 5; f <= 10; ++f) {
        EXPECT_EQ(Red(part, f), f * 10) << f;
    }
    // The two ends that meet at the cut must have no behaviour: the end of the earlier part and
    // the start of the later one.
    EXPECT_EQ(layer->mPostBehaviour, cLayer::kBehaviourNone);
    EXPECT_EQ(part->mPreBehaviour, cLayer::kBehaviourNone);
    // Frame 0 lies before the layer, and frame 4 is by now its last frame with nothing after it to
    // split off. Both calls have to refuse.
    EXPECT_EQ(SplitLayerAt(layer, 0), 0);
    EXPECT_EQ(SplitLayerAt(layer, 4), 0);
}

// Joined layers follow each other image by image; new layers from frames hold those frames' images.
TEST_F(LayerArrangement, NewLayersHoldTheImagesTheyCameFrom) {
    Layers({{"A", kSequence, 5, 6, 0, 1}, {"B", kSequence, 1, 3, 0, 1}}, 1, 2);
    ASSERT_EQ(JoinLayers(), 1);
    cLayer* joined = mClip->mCurrentLayer;
    ASSERT_EQ(joined->mType, kSequence);
    // B comes first although it lies below A, because the join orders by first frame: 10, 20, 30
    // from B's frames 1-3, then 50, 60 from A's frames 5-6. The joined layer starts at B's frame
    // 1, hence the 1 + i below.
    const int32_t expected[] = {10, 20, 30, 50, 60};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Red(joined, 1 + i), expected[i]) << i;
    }

    Layers({{"Walk", kSequence, 0, 6}}, 0, 3);
    SelectImages(3, 5);
    ASSERT_EQ(NewLayersFromSelectedImages(), 1);
    for (int32_t f = 3; f <= 5; ++f) {
        // The names count frames from one, so frame 3 becomes "Walk (4)", while the layer itself
        // still stands at frame 3.
        const std::string name = "Walk (" + std::to_string(f + 1) + ")";
        cLayer* layer = Named(name.c_str());
        // Fatal, since the checks after it use the layer.
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_EQ(layer->mType, kSequence);
        EXPECT_EQ(Red(layer, f), f * 10);
    }
}

// A new layer from an Image layer holds its picture on every frame of the range.
TEST_F(LayerArrangement, NewLayerFromAnImageLayerCopiesThePicture) {
    // An Image layer has a single picture, here of red 7, so the new Sequence layer has to show 7
    // on frames 2, 3 and 4.
    Layers({{"Pic", kImage, 0, 9}}, 0, 2);
    SelectImages(2, 4);
    ASSERT_EQ(NewLayerFromSelectedImages(), 1);
    EXPECT_EQ(State(), "Pic 0-9 | Pic 2-4");
    cLayer* layer = mClip->mCurrentLayer;
    // The new layer goes below its source and becomes the current one.
    ASSERT_EQ(layer, mClip->LastLayer());
    EXPECT_EQ(layer->mType, kSequence);
    for (int32_t f = 2; f <= 4; ++f) {
        EXPECT_EQ(Red(layer, f), 7) << f;
    }
}

// The refusal of a selection above 3000 frames warns; the requesters offer their defaults.
TEST_F(LayerArrangement, RefusalsAndRequesters) {
    Layers({{"Long", kImage, 0, 4000}}, 0, 0);
    // Together with the second selection this pins the limit: from 0 to 3001 is refused with one
    // warning, from 0 to 3000 is accepted without one.
    SelectImages(0, 3001);
    EXPECT_EQ(NewLayersFromSelectedImages(), 0);
    EXPECT_EQ(gArrangeWarnings, 1);
    SelectImages(0, 3000);
    // Reset so that the accepted call is not charged with the warning of the refused one.
    gArrangeWarnings = 0;
    EXPECT_EQ(NewLayersFromSelectedImages(), 1);
    EXPECT_EQ(gArrangeWarnings, 0);

    Layers({{"A", kImage, 6, 8}}, 0, 6);
    // Cancelling keeps the layer in place, so both requests start from the same position 6-8. The
    // request for a start frame offers the layer's first frame, 6; the request for an offset
    // offers 0.
    mAnswers.answer = false;
    EXPECT_EQ(SlideLayers(false), 0);
    EXPECT_EQ(mAnswers.asked, 25168u);
    EXPECT_EQ(mAnswers.offered, 6);
    EXPECT_EQ(SlideLayers(true), 0);
    EXPECT_EQ(mAnswers.asked, 25169u);
    EXPECT_EQ(mAnswers.offered, 0);
    // False tells that the name belongs to no arrangement action.
    EXPECT_FALSE(RunLayerArrangementAction("NoSuchAction"));
}

// Duplicating instances keeps the timing and clears the drawings; the copy is unlocked.
TEST_F(LayerArrangement, DuplicateInstancesClearsTheDrawings) {
    // The source is locked, so the test also shows that a locked layer can be duplicated this way
    // and that the copy does not inherit the lock.
    Layers({{"A", kSequence, 1, 4, kLocked}}, 0, 1);
    cLayer* source = mClip->FirstLayer();
    ASSERT_TRUE(source->AddExposures(2, 2));
    // The added exposures lengthen the layer. The new end is read from the source instead of being
    // worked out here, and the copy is held against it.
    const int32_t last = source->mLastFrame;
    ASSERT_EQ(DuplicateLayerInstances(), 1);
    cLayer* copy = mClip->mCurrentLayer;
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->mFirstFrame, 1);
    EXPECT_EQ(copy->mLastFrame, last);
    EXPECT_EQ(copy->mFlags & kLocked, 0u);
    for (int32_t f = copy->mFirstFrame; f <= copy->mLastFrame; ++f) {
        cRGBABlock image(kSmallImageSide, kSmallImageSide);
        EXPECT_EQ(copy->GetImage(image, f), 1);
        // An alpha of 0 means the drawing is gone from the copy. The next check makes sure the
        // source was not cleared with it: its frames start at 1, so none of them has a red of 0.
        EXPECT_EQ(image.At(0, 0).a, 0) << f;
        EXPECT_NE(Red(source, f), 0) << f;
        // The held frames have to fall on the same places in both layers, which is what keeping
        // the timing means.
        EXPECT_EQ(copy->IsExposure(f), source->IsExposure(f)) << f;
    }
    EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), "10585005");
}

namespace {

// The toolkit's integer requester: answers (or cancels when the answer is negative) and keeps what it was offered.
class cIntegerAnswer : public nToolkit::cToolkitHooks {
public:
    bool RequestInteger(const cWString& title, int32_t& value, int32_t minimum, int32_t maximum) override {
        // The title is kept as narrow text, which under the number hook is the text's number.
        asked = NarrowChars(title);
        offered = value;
        limits = {minimum, maximum};
        // A negative answer can stand for cancel because the smallest value the actions permit is
        // 1, as the tests check through the limits.
        if (answer < 0) {
            return false;
        }
        value = answer;
        return true;
    }
    int32_t answer = 0;
    std::string asked;
    int32_t offered = 0;
    std::pair<int32_t, int32_t> limits;
};

} // namespace

// "ResizeLayer" gives every unlocked layer of the working set the entered length (its default keeps the current
// layer as it is); "RetimeLayers" stretches them to n + 1 times their length. Both select the set.
TEST_F(LayerArrangement, ResizeAndRetimeStretchTheWorkingSet) {
    // One row of the table: the answer typed into the requester, what the requester must have been
    // offered, and the layers afterwards. The first layer is the current one.
    struct cRetimeCase {
        const char* what;
        std::vector<cArrangedLayerSpec> layers;
        const char* action;
        int32_t answer; // -1: cancelled
        const char* asked;
        int32_t offered;
        std::string after;
        uint32_t text; // 0: nothing recorded
    };
    // Resizing to 8 keeps each first frame, so 2-5 becomes 2-9 and 0-1 becomes 0-7. Retiming with
    // 2 makes three times the length: the two frames of 0-1 become six, 0-5, and the three frames
    // of 4-6 become nine, 4-12.
    const std::vector<cRetimeCase> cases = {
        {"resize to the default length", {{"A", kSequence, 2, 5}}, "ResizeLayer", 4, "25206", 4, "A 2-5", 0},
        {"resize the working set, the locked layer stays",
         {{"A", kSequence, 2, 5, 0, 1}, {"B", kImage, 0, 1, 0, 1}, {"C", kImage, 3, 3, kLocked, 1}},
         "ResizeLayer",
         8,
         "25206",
         4,
         "A 2-9 | B 0-7 | C 3-3 L",
         10085013},
        {"resize shorter", {{"A", kSequence, 2, 5}}, "ResizeLayer", 2, "25206", 4, "A 2-3", 10085013},
        {"retime once more doubles", {{"A", kSequence, 2, 5}}, "RetimeLayers", 1, "25203", 1, "A 2-9", 10085013},
        {"retime the working set",
         {{"A", kImage, 0, 1, 0, 1}, {"B", kSequence, 4, 6, 0, 1}},
         "RetimeLayers",
         2,
         "25203",
         1,
         "A 0-5 | B 4-12",
         10085013},
        {"resize cancelled", {{"A", kSequence, 2, 5}}, "ResizeLayer", -1, "25206", 4, "A 2-5", 0},
        {"retime cancelled", {{"A", kSequence, 2, 5}}, "RetimeLayers", -1, "25203", 1, "A 2-5", 0},
    };
    cIntegerAnswer requester;
    // Installed once for the whole table; the assignment in the loop resets the object in place,
    // so the address stays good.
    nToolkit::InstallHooks(&requester);
    for (const cRetimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Layers(c.layers, 0, c.layers[0].first);
        requester = cIntegerAnswer();
        requester.answer = c.answer;
        const std::string before = State();
        const int32_t counter = History().GetChangeCounter();
        // True means the action's name was known, not that something changed: the cancelled rows
        // expect it as well.
        EXPECT_TRUE(RunLayerArrangementAction(c.action));
        EXPECT_EQ(requester.asked, c.asked);
        EXPECT_EQ(requester.offered, c.offered);
        EXPECT_EQ(requester.limits, std::make_pair(1, 300000));
        EXPECT_EQ(State(), c.after);
        // No step is recorded when the request was cancelled or the entered length is the one the
        // layer already has.
        if (c.text == 0) {
            EXPECT_EQ(History().GetChangeCounter(), counter);
            continue;
        }
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        ASSERT_NE(GetNthNewestUndoRecord(0), nullptr);
        EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), std::to_string(c.text));
        EXPECT_EQ(GetSelectionKind(), kSelectionLayers);
        // Several rows start with an unselected layer, so this proves that the action selected
        // what it worked on. The locked layer of the second row was selected from the start.
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            EXPECT_EQ(layer->mSelected, 1);
        }
        // The second round shows that a redo leaves a state from which undo works again.
        for (int32_t round = 0; round < 2; ++round) {
            EXPECT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(State(), before);
            EXPECT_EQ(RedoLastChange(), 1);
            EXPECT_EQ(State(), c.after);
        }
    }
    // The requester is a local object, so the hook is removed before it goes out of scope.
    nToolkit::InstallHooks(nullptr);
}

// Stretching spreads the images over the new length: each frame of 2-5 (red 20 to 50) is shown twice.
TEST_F(LayerArrangement, RetimeKeepsTheImagesInOrder) {
    cIntegerAnswer requester;
    requester.answer = 1;
    nToolkit::InstallHooks(&requester);
    Layers({{"A", kSequence, 2, 5}}, 0, 2);
    EXPECT_TRUE(RunLayerArrangementAction("RetimeLayers"));
    nToolkit::InstallHooks(nullptr);
    cLayer* layer = Named("A");
    ASSERT_NE(layer, nullptr);
    std::vector<int32_t> reds;
    // Four frames doubled make eight, from 2 to 9.
    for (int32_t f = 2; f <= 9; ++f) {
        reds.push_back(Red(layer, f));
    }
    EXPECT_EQ(reds, (std::vector<int32_t>{20, 20, 30, 30, 40, 40, 50, 50}));
}
