#include "document/layer_properties.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"

namespace {

// One layer: type, flag bits, colour group, selected byte, blending mode.
struct cPropertyLayerSpec {
    // The cases fill these fields by position, so their order is part of every table below:
    // {kSequence, 0, 0, 0, 26} is an unselected layer in group 0 with blending mode 26.
    int32_t type;
    uint32_t flags = 0;
    int32_t group = 0;
    // One nonzero value among the specs is enough for Layers to switch the selection kind to
    // layers.
    uint8_t selected = 0;
    int32_t mode = 0;
};

constexpr int32_t kXSheet = cLayer::kTypeXSheet;
constexpr int32_t kScribbles = cLayer::kTypeScribbles;
constexpr uint32_t kStencil = cLayer::kFlagStencil;
constexpr uint32_t kInverted = cLayer::kFlagStencilInverted;
constexpr uint32_t kPreserve = cLayer::kFlagPreserveTransparency;
constexpr uint32_t kScribblesHidden = cLayer::kFlagScribblesHidden;

// Answers of the password requester, in order; an empty optional cancels.
std::deque<std::u16string> gTextAnswers;
// The hooks are free functions that cannot reach the fixture, so their state is global; SetUp
// resets it for each test.
int32_t gPropertyWarnings = 0;

// Plays the user at a text prompt: hands out the next queued answer and returns true, or returns
// false for a cancel. An empty queue also cancels, so an unexpected extra prompt ends instead of
// looping.
bool AnswerText(const cWString& message, cWString& value) {
    (void)message;
    // The emptiness test must come first, because front() on an empty deque is undefined.
    if (gTextAnswers.empty() || gTextAnswers.front() == u"<cancel>") {
        // The cancel marker is consumed too, so a test can check that the queue ended up empty.
        if (!gTextAnswers.empty()) {
            gTextAnswers.pop_front();
        }
        return false;
    }
    // The value is built before pop_front, which destroys the string that c_str() points into.
    value = cWString(gTextAnswers.front().c_str());
    gTextAnswers.pop_front();
    return true;
}

void CountPropertyWarning(const cWString& message, const cWString& label) {
    (void)message;
    (void)label;
    ++gPropertyWarnings;
}

// Overrides just the selection query and the row refresh; the stencil switch itself keeps the base
// class behaviour, so tests read and set it through SetStencilActive and IsStencilActive.
class cStencilSwitch : public nLayerProperties::cLayerPropertyHooks {
public:
    bool DoesSelectionUseStencil() override { return selectionUses; }
    void RefreshTimelineRows() override { ++rowRefreshes; }
    bool selectionUses = false;
    int32_t rowRefreshes = 0;
};

// Gives each test an open 8 by 8 document and a way to replace its layers from specs. GoogleTest
// builds a new fixture per test, so mHooks and mLayers start fresh, unlike the globals above.
class LayerProperties : public cClipTest {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper leaves only that helper; the wrapper makes SetUp stop
        // as well when the document cannot be opened.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 8, u"clip"));
        // With this hook a localized text depends on its number alone, which lets the tests
        // compare an undo record's name with NumberText of the expected number.
        nBase::nUserInteraction::SetLocalizedTextHook(&NumberText);
        nBase::nUserInteraction::SetTextHook(&AnswerText);
        nBase::nUserInteraction::SetWarningHook(&CountPropertyWarning);
        nLayerProperties::InstallHooks(&mHooks);
        gTextAnswers.clear();
        gPropertyWarnings = 0;
    }
    // Runs even when SetUp stopped early. The hooks are global and outlive the fixture, so they
    // are all taken out here.
    void TearDown() override {
        SetSelectionKind(kSelectionNone);
        // mHooks is a member of this fixture; left installed, the pointer would dangle once the
        // test object is destroyed.
        nLayerProperties::InstallHooks(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cClipTest::TearDown();
    }

    // Replaces the clip's layers, top first; the layer at `current` becomes current. A selected layer makes the
    // selection kind layers.
    void Layers(const std::vector<cPropertyLayerSpec>& specs, size_t current = 0) {
        // The selection and the current layer are dropped before the deletions, so neither refers
        // to a layer that is about to be freed.
        SetSelectionKind(kSelectionNone);
        mClip->mCurrentLayer = nullptr;
        while (mClip->FirstLayer() != nullptr) {
            cLayer* layer = mClip->FirstLayer();
            // Unlinking comes before deletion and also moves the loop on, since FirstLayer then
            // gives the next layer.
            cMultiProject::UnlinkLayer(mClip, layer);
            DeleteLayer(layer);
        }
        // The pointers left from an earlier call refer to deleted layers by now.
        mLayers.clear();
        bool anySelected = false;
        for (const cPropertyLayerSpec& spec : specs) {
            auto* layer = new cLayer(mClip, 8, 8, spec.type);
            layer->mColorGroup = spec.group;
            layer->mBlendingMode = spec.mode;
            // Appending at the end keeps an index in mLayers equal to the position from the top,
            // which the expected lists rely on.
            cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
            mLayers.push_back(layer);
            anySelected = anySelected || spec.selected != 0;
        }
        // The index is not checked: specs must hold at least one layer and current must be below
        // their count.
        mClip->mCurrentLayer = mLayers[current];
        if (anySelected) {
            SetSelectionKind(kSelectionLayers);
        }
        // The selection kind clears the selected bytes: the specs' flags and selection go in after it.
        for (size_t i = 0; i < specs.size(); ++i) {
            // The whole flag word is assigned, replacing whatever bits the new layer began with,
            // so the cases can compare flags for equality.
            mLayers[i]->mFlags = specs[i].flags;
            mLayers[i]->mSelected = specs[i].selected;
        }
        // Done last so that nothing recorded while building counts: the action under test starts
        // from a change counter of 0.
        History().Clear();
    }

    // Flags and blending mode of every layer, top first.
    std::string State() const {
        // Flags 0 with mode 5 gives "0/5 ". Comparing two such strings covers both values of all
        // layers at once. It reads through mLayers, so undo and redo have to change the layers in
        // place.
        std::string text;
        for (const cLayer* layer : mLayers) {
            text += std::to_string(layer->mFlags) + "/" + std::to_string(layer->GetBlendingMode()) + " ";
        }
        return text;
    }
    std::vector<uint32_t> Flags() const {
        std::vector<uint32_t> flags;
        for (const cLayer* layer : mLayers) {
            flags.push_back(layer->mFlags);
        }
        return flags;
    }
    std::vector<int32_t> Modes() const {
        std::vector<int32_t> modes;
        for (const cLayer* layer : mLayers) {
            modes.push_back(layer->GetBlendingMode());
        }
        return modes;
    }

    cStencilSwitch mHooks;
    std::vector<cLayer*> mLayers;
};

// Each undoable action makes one step under its text (or none when nothing changed), and undo and redo give the
// states back.
TEST_F(LayerProperties, UndoableActionsRecordOneStep) {
    struct cCase {
        const char* name;
        std::vector<cPropertyLayerSpec> layers;
        size_t current;
        std::function<void()> action;
        // One entry per layer, untouched ones included; vector equality also fails on a different
        // length.
        std::vector<uint32_t> flagsAfter;
        std::vector<int32_t> modesAfter; // empty: unchanged
        uint32_t text;                   // 0: no step recorded
    };
    // The bystander layers matter. In the first case the fourth layer is hidden but unselected, so
    // it stays hidden while the three selected ones are shown. In the blending case mode 5 reaches
    // layers 0 and 3, while the locked layer 1 and the unselected layer 2 keep mode 0.
    const std::vector<cCase> cases = {
        {"toggle: three selected, current hidden -> all shown",
         {{kSequence, kHidden, 0, 1}, {kSequence, 0, 0, 1}, {kImage, kHidden, 0, 1}, {kSequence, kHidden}},
         0,
         [] { RunLayerPropertyAction("LayerToggleCurrentLayer"); },
         {0, 0, 0, kHidden},
         {},
         10085100},
        {"toggle: selected, current visible -> all hidden",
         {{kSequence, 0, 0, 1}, {kSequence, kHidden, 0, 1}, {kSequence}},
         0,
         [] { ToggleLayerVisibility(nullptr); },
         {kHidden, kHidden, 0},
         {},
         10085101},
        {"toggle: current not selected works alone",
         {{kSequence, 0, 0, 1}, {kSequence, 0, 0, 0}},
         1,
         [] { ToggleLayerVisibility(nullptr); },
         {0, kHidden},
         {},
         10085101},
        {"show current layer does nothing on a visible layer",
         {{kSequence}},
         0,
         [] { RunLayerPropertyAction("LayerShowCurrentLayer"); },
         {0},
         {},
         0},
        {"show all on visible layers records nothing",
         {{kSequence}, {kImage}},
         0,
         [] { RunLayerPropertyAction("LayerShowAll"); },
         {0, 0},
         {},
         0},
        {"hide all",
         {{kSequence}, {kImage, kHidden}, {kSequence}},
         0,
         [] { RunLayerPropertyAction("LayerHideAll"); },
         {kHidden, kHidden, kHidden},
         {},
         10085095},
        {"show all",
         {{kSequence, kHidden}, {kImage, kHidden | kLocked}},
         0,
         [] { ShowAllLayers(true); },
         {0, kLocked},
         {},
         10085094},
        {"hide current group",
         {{kSequence, 0, 2}, {kSequence, 0, 3}, {kImage, 0, 2}},
         0,
         [] { RunLayerPropertyAction("LayerHideCurrentGroup"); },
         {kHidden, 0, kHidden},
         {},
         10085097},
        {"show group by number",
         {{kSequence, kHidden, 2}, {kSequence, kHidden, 3}},
         0,
         [] { ShowLayerGroup(3); },
         {kHidden, 0},
         {},
         10085096},
        {"show other groups",
         {{kSequence, kHidden, 2}, {kSequence, kHidden, 3}, {kSequence, kHidden, 0}},
         0,
         [] { RunLayerPropertyAction("LayerShowOtherGroups"); },
         {kHidden, 0, 0},
         {},
         10085098},
        {"hide other groups",
         {{kSequence, 0, 2}, {kSequence, 0, 3}, {kSequence, 0, 2}},
         0,
         [] { HideOtherGroups(); },
         {0, kHidden, 0},
         {},
         10085099},
        {"show scribbles",
         {{kScribbles, kScribblesHidden}},
         0,
         [] { RunLayerPropertyAction("LayerScribblesShowScribbles"); },
         {0},
         {},
         11085114},
        {"hide scribbles when hidden does nothing",
         {{kScribbles, kScribblesHidden}},
         0,
         [] { RunLayerPropertyAction("LayerScribblesHideScribbles"); },
         {kScribblesHidden},
         {},
         0},
        {"toggle scribbles ends hidden",
         {{kScribbles}},
         0,
         [] { RunLayerPropertyAction("LayerScribblesToggleScribbles"); },
         {kScribblesHidden},
         {},
         11085113},
        {"scribbles actions skip other types",
         {{kSequence}},
         0,
         [] { RunLayerPropertyAction("LayerScribblesToggleScribbles"); },
         {0},
         {},
         0},
        {"preserve transparency on every layer but XSheet and Scribbles",
         {{kSequence}, {kXSheet}, {kScribbles}, {kImage, kPreserve}},
         0,
         [] { SetPreserveTransparencyAll(true); },
         {kPreserve, 0, 0, kPreserve},
         {},
         11085152},
        {"preserve transparency of the same group",
         {{kSequence, 0, 4}, {kSequence, 0, 5}, {kImage, 0, 4}},
         0,
         [] { SetPreserveTransparencySameGroup(true); },
         {kPreserve, 0, kPreserve},
         {},
         11085152},
        {"preserve transparency off in other groups",
         {{kSequence, kPreserve, 4}, {kSequence, kPreserve, 5}},
         0,
         [] { SetPreserveTransparencyOtherGroups(false); },
         {kPreserve, 0},
         {},
         11085152},
        {"toggle preserve transparency over the selection",
         {{kSequence, 0, 0, 1}, {kScribbles, 0, 0, 1}, {kImage, kPreserve, 0, 1}},
         0,
         [] { TogglePreserveTransparency(nullptr); },
         {kPreserve, 0, kPreserve},
         {},
         11085152},
        {"toggle preserve transparency alone",
         {{kSequence}},
         0,
         [] { TogglePreserveTransparency(nullptr); },
         {kPreserve},
         {},
         11085152},
        {"blending mode of the selected unlocked layers and the current one",
         {{kSequence, 0, 0, 1}, {kSequence, kLocked, 0, 1}, {kSequence, 0, 0, 0}, {kImage, 0, 0, 1}},
         0,
         [] { SetBlendingModeOfLayers(5); },
         {0, kLocked, 0, 0},
         {5, 0, 0, 5},
         10085043},
        {"next blending mode wraps from the last",
         {{kSequence, 0, 0, 0, 26}},
         0,
         [] { RunLayerPropertyAction("LayerNextBlendingMode"); },
         {0},
         {0},
         10085043},
        {"previous blending mode wraps from the first",
         {{kSequence, 0, 0, 0, 0}},
         0,
         [] { RunLayerPropertyAction("LayerPrevBlendingMode"); },
         {0},
         {26},
         10085043},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layers(c.layers, c.current);
        // Taken after Layers and before the action, as the state that undo has to restore.
        const std::string before = State();
        c.action();
        EXPECT_EQ(Flags(), c.flagsAfter);
        // An empty list skips this check only; the State comparisons around undo and redo still
        // include the modes.
        if (!c.modesAfter.empty()) {
            EXPECT_EQ(Modes(), c.modesAfter);
        }
        const std::string after = State();
        // Nothing was recorded, so there is no step to undo and the rest of the loop body is
        // skipped.
        if (c.text == 0) {
            EXPECT_EQ(History().GetChangeCounter(), 0);
            continue;
        }
        // Fatal, because the lines below use the record; a failure here ends the whole test, so
        // later cases do not run.
        ASSERT_EQ(History().GetChangeCounter(), 1);
        ASSERT_NE(GetNthNewestUndoRecord(0), nullptr);
        EXPECT_EQ(GetNthNewestUndoRecord(0)->name, NumberText(c.text));
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(State(), before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(State(), after);
    }
}

TEST_F(LayerProperties, BlendingModeOrderWraps) {
    const cValueArray<int32_t>& order = GetBlendingModeNumbers();
    // Guards the indexing below, and with a single entry wrapping could not be told from standing
    // still.
    ASSERT_GT(order.Count(), 1);
    EXPECT_EQ(GetNextBlendingMode(order[order.Count() - 1]), order[0]);
    // The list order is not numeric: 28 directly follows 6, so stepping cannot be done by adding 1
    // to the mode.
    EXPECT_EQ(GetNextBlendingMode(6), 28);
    EXPECT_EQ(GetPreviousBlendingMode(28), 6);
    EXPECT_EQ(GetPreviousBlendingMode(order[0]), order[order.Count() - 1]);
    // A mode outside the list: the first entry forward, the last backward.
    EXPECT_EQ(GetNextBlendingMode(999), order[0]);
    EXPECT_EQ(GetPreviousBlendingMode(999), order[order.Count() - 1]);
}

// The switches without undo: light table, stencil, locks, expanded rows.
TEST_F(LayerProperties, SwitchesWithoutUndo) {
    struct cCase {
        const char* name;
        std::vector<cPropertyLayerSpec> layers;
        std::function<void()> action;
        std::vector<uint32_t> flagsAfter;
        // The expected stencil switch after the action, 1 for active and 0 for inactive.
        int32_t stencilActive; // -1: not looked at
    };
    // In the cycle over a selection the top layer is on, so all three become on and inverted, even
    // the one that was off. Going from inverted to off clears the stencil bit alone and leaves the
    // inverted bit. Clearing all stencils ends with the switch active when a locked layer keeps
    // its stencil.
    const std::vector<cCase> cases = {
        {"pelure mode leaves an Image layer",
         {{kImage}},
         [] { RunLayerPropertyAction("LayerTogglePelureMode"); },
         {0},
         -1},
        {"pelure mode on a Sequence layer",
         {{kSequence}},
         [] { RunLayerPropertyAction("LayerTogglePelureMode"); },
         {cLayer::kFlagLightTable},
         -1},
        {"light table over the selection",
         {{kSequence, 0, 0, 1}, {kImage, cLayer::kFlagLightTable, 0, 1}},
         [] { ToggleLayerLightTable(nullptr); },
         {cLayer::kFlagLightTable, cLayer::kFlagLightTable},
         -1},
        {"stencil cycle: off -> on", {{kSequence}}, [] { CycleLayerStencil(nullptr); }, {kStencil}, 1},
        {"stencil cycle: on -> inverted",
         {{kSequence, kStencil}},
         [] { CycleLayerStencil(nullptr); },
         {kStencil | kInverted},
         1},
        {"stencil cycle: inverted -> off",
         {{kSequence, kStencil | kInverted}},
         [] { CycleLayerStencil(nullptr); },
         {kInverted},
         0},
        {"stencil cycle over the selection follows the given layer",
         {{kSequence, kStencil, 0, 1}, {kSequence, 0, 0, 1}, {kSequence, kStencil | kInverted, 0, 1}},
         [] { CycleLayerStencil(nullptr); },
         {kStencil | kInverted, kStencil | kInverted, kStencil | kInverted},
         1},
        {"clear all stencils keeps a locked layer's",
         {{kSequence, kStencil}, {kSequence, kStencil | kLocked}},
         [] { RunLayerPropertyAction("LayerClearAllStencil"); },
         {0, kStencil | kLocked},
         1},
        {"clear all stencils switches the stencil off", {{kSequence, kStencil}}, [] { ClearAllStencils(); }, {0}, 0},
        {"invert all stencils",
         {{kSequence, kStencil}, {kSequence}, {kSequence, kLocked}},
         [] { RunLayerPropertyAction("LayerInvertAllStencil"); },
         {0, kStencil, kLocked},
         1},
        {"set all stencils", {{kSequence}, {kSequence, kLocked}}, [] { SetAllStencils(); }, {kStencil, kLocked}, 1},
        {"lock toggles alone", {{kSequence}}, [] { ToggleLayerLock(nullptr); }, {kLocked}, -1},
        {"lock over the selection",
         {{kSequence, 0, 0, 1}, {kSequence, kLocked, 0, 1}},
         [] { ToggleLayerLock(nullptr); },
         {kLocked, kLocked},
         -1},
        {"position lock on the selection and the layer",
         {{kSequence, 0, 0, 1}, {kSequence, 0, 0, 1}, {kSequence}},
         [] { RunLayerPropertyAction("LayerLockPositionOn"); },
         {cLayer::kFlagLockPosition, cLayer::kFlagLockPosition, 0},
         -1},
        {"position lock toggle decides by the layer",
         {{kSequence, cLayer::kFlagLockPosition, 0, 1}, {kSequence, 0, 0, 1}},
         [] { RunLayerPropertyAction("LayerLockPositionToggle"); },
         {0, 0},
         -1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No current index is passed, so the top layer is current and is the one a null argument
        // means.
        Layers(c.layers);
        // mHooks lives through all cases; without the reset an active switch from one case would
        // satisfy the next. Starting from off also means that an expected 1 was set by the action.
        mHooks.SetStencilActive(false);
        c.action();
        EXPECT_EQ(Flags(), c.flagsAfter);
        EXPECT_EQ(History().GetChangeCounter(), 0);
        if (c.stencilActive >= 0) {
            EXPECT_EQ(mHooks.IsStencilActive(), c.stencilActive != 0);
        }
    }
}

TEST_F(LayerProperties, StencilCycleReturnsToOffAndSelectionKeepsItActive) {
    Layers({{kSequence}});
    for (int32_t i = 0; i < 3; ++i) {
        CycleLayerStencil(nullptr);
    }
    // Just the stencil bit is tested, since the inverted bit remains set after the third step.
    EXPECT_EQ(mLayers[0]->mFlags & kStencil, 0u);
    mHooks.selectionUses = true;
    // The cycle ended with the stencil off, so the switch is turned on by hand. No layer has a
    // stencil now, so only the selection's use of it can keep it active through ClearAllStencils.
    mHooks.SetStencilActive(true);
    ClearAllStencils();
    EXPECT_TRUE(mHooks.IsStencilActive());
}

TEST_F(LayerProperties, UnlockingAProtectedGroupAsksForItsPassword) {
    struct cCase {
        const char* name;
        // Replies to the unlock prompts in order; a wrong one brings a warning and another prompt.
        std::deque<std::u16string> answers;
        bool unlocked;
        int32_t warnings;
    };
    const std::vector<cCase> cases = {
        {"right password", {u"secret"}, true, 0},
        {"wrong, then right", {u"guess", u"secret"}, true, 1},
        {"wrong, then cancel", {u"guess", u"<cancel>"}, false, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the layers are replaced here; the state of colour group 3 carries over between
        // cases. The cancel case leaves the group protected and therefore stands last.
        Layers({{kSequence, kLocked, 3}});
        // Protect prompts for the new password and takes this answer; the case's own answers are
        // queued only afterwards.
        gTextAnswers = {u"secret"};
        ASSERT_TRUE(mClip->mColorGroups->Protect(3));
        gTextAnswers = c.answers;
        gPropertyWarnings = 0;
        EXPECT_EQ(ToggleLayerLock(nullptr), c.unlocked ? 1 : 0);
        // The group flag and the layer's lock bit change together: both are cleared on success and
        // both stay set after a cancel.
        EXPECT_EQ(mClip->mColorGroups->GetFlag(3), !c.unlocked);
        EXPECT_EQ((mLayers[0]->mFlags & kLocked) == 0, c.unlocked);
        EXPECT_EQ(gPropertyWarnings, c.warnings);
        // Proves that the prompt appeared as often as there were answers, with none skipped.
        EXPECT_TRUE(gTextAnswers.empty());
    }
}

TEST_F(LayerProperties, ExpandedStateFollowsTheGivenLayer) {
    Layers({{kSequence, 0, 0, 1}, {kSequence, 0, 0, 1}, {kSequence}});
    // The selected layers start out different, 0 and 1. The first one decides, so both end at 1;
    // flipping each by itself would give 1 and 0.
    mLayers[1]->mSmall = 1;
    RunLayerPropertyAction("LayerExpandCollapse");
    EXPECT_EQ(mLayers[0]->mSmall, 1);
    EXPECT_EQ(mLayers[1]->mSmall, 1);
    EXPECT_EQ(mLayers[2]->mSmall, 0);
    // One rebuild for the whole action, although two layers were selected.
    EXPECT_EQ(mHooks.rowRefreshes, 1);
    EXPECT_FALSE(RunLayerPropertyAction("NoSuchAction"));
}

} // namespace
