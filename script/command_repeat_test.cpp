#include "script/command_repeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/undo.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "script/command_table.h"
#include "script/undo_commands.h"

namespace {

std::u16string RunText(const char16_t* text) {
    return std::u16string(RunCommandToString(cWString(text)).View());
}

TEST(CommandScope, ScopeWordsAreFoundOnTheirLeadingCharacters) {
    struct cCase {
        const char16_t* text;
        eCommandScope scope;
        const char16_t* rest;
    };
    const cCase cases[] = {
        {u"heads cv_x 1", kCommandScopeHeads, u"cv_x 1"},
        {u"EXPOSURES  cv_x", kCommandScopeExposures, u"cv_x"},
        {u"LayerHeads cv_x", kCommandScopeLayerHeads, u"cv_x"}, // tested before "Layer"
        {u"layerhea cv_x", kCommandScopeLayerHeads, u"cv_x"},
        {u"Layers cv_x", kCommandScopeLayer, u"cv_x"},
        {u"Selectionxyz cv_x", kCommandScopeSelection, u"cv_x"}, // more letters after the word still count
        {u"image", kCommandScopeImage, u""},
        {u"Imag cv_x", kCommandScopeNone, u"Imag cv_x"},
        {u"cv_x heads", kCommandScopeNone, u"cv_x heads"},
        {u"", kCommandScopeNone, u""},
    };
    for (const cCase& c : cases) {
        cWString rest;
        EXPECT_EQ(ParseCommandScope(cWString(c.text), rest), c.scope) << int(c.scope);
        EXPECT_EQ(std::u16string(rest.View()), c.rest);
    }
}

// What the test command saw at each run: the current frame, and whether the layer broke instances then.
struct cVisit {
    int32_t frame;
    bool autoBreak;
    bool operator==(const cVisit&) const = default;
};
std::vector<cVisit> gVisits;
std::vector<int32_t> gPushed;

// A command that records its visit and makes one undoable change.
int32_t Nothing(void*) {
    return 1;
}
int64_t NoSize(void*) {
    return 0;
}
void NoFree(void*) {}
void Visit(cCommandContext& context, const cWString&) {
    cMultiProject* clip = GetCurrentProject();
    gVisits.push_back({clip->mCurrentFrame, clip->mCurrentLayer->IsAutoBreakInstance()});
    PushUndo(cWString(u"visit"), &gPushed, Nothing, Nothing, NoSize, NoFree);
    AppendCommandResult(context, u"visited");
}

bool gHasSelection = false;
int32_t gSelectionFirst = 0;
int32_t gSelectionLast = 0;
int32_t gClears = 0;

// A progress bar that asks to stop at one position.
int32_t gStopAt = -1;
class cStoppingBar : public nBase::nUserInteraction::cProgressBarDefault {
public:
    bool SetPosition(int32_t position) override { return position == gStopAt; }
};

class CommandRepeat : public cClipTest {
protected:
    void SetUp() override {
        // Frames 0 to 5: heads at 0, 3 and 5; 1, 2 and 4 hold the image before them.
        OpenDocument(64, 64, u"clip");
        cLayer* layer = mClip->mCurrentLayer;
        ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
        ASSERT_TRUE(layer->InsertEmptyFrame(1));
        ASSERT_TRUE(layer->InsertEmptyFrame(2));
        ASSERT_TRUE(layer->AddExposures(0, 2));
        ASSERT_TRUE(layer->AddExposures(3, 1));
        ASSERT_EQ(layer->mLastFrame, 5);
        for (int32_t frame = 0; frame <= 5; ++frame)
            ASSERT_EQ(layer->IsExposure(frame), frame == 1 || frame == 2 || frame == 4) << frame;
        layer->SetAutoBreakInstance(false);
        SelectFrame(4);
        FreeAllUndoRecords();

        gVisits.clear();
        gHasSelection = false;
        gClears = 0;
        gStopAt = -1;
        cCommandRepeatSeams seams;
        seams.getImageSelection = [](int32_t& first, int32_t& last) {
            first = gSelectionFirst;
            last = gSelectionLast;
            return gHasSelection;
        };
        seams.clearSelection = [] { ++gClears; };
        SetCommandRepeatSeams(seams);
        mSaved = SetCommandHandler("cv_warn", Visit);
    }
    void TearDown() override {
        SetCommandHandler("cv_warn", mSaved);
        SetCommandRepeatSeams({});
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        cClipTest::TearDown();
    }
    static std::vector<int32_t> Frames() {
        std::vector<int32_t> frames;
        for (const cVisit& visit : gVisits)
            frames.push_back(visit.frame);
        return frames;
    }
    int32_t UndoCount() {
        int32_t n = 0;
        for (cIntrusiveNode* node = History().GetUndoList().Head(); node; node = node->next)
            ++n;
        return n;
    }

    tCommandHandler mSaved = nullptr;
};

TEST_F(CommandRepeat, ScopesVisitTheirFramesInOrder) {
    struct cCase {
        const char16_t* text;
        bool selection;
        std::vector<int32_t> frames;
    };
    const cCase cases[] = {
        {u"cv_cmd layer cv_warn", false, {0, 1, 2, 3, 4, 5}},
        {u"cv_cmd LayerHeads cv_warn", false, {0, 3, 5}},
        {u"cv_cmd heads cv_warn", false, {3}}, // frame 4 holds the image of frame 3
        {u"cv_cmd exposures cv_warn", false, {4}},
        {u"cv_cmd selection cv_warn", false, {4}},
        {u"cv_cmd image cv_warn", false, {4}},
        {u"cv_cmd heads cv_warn", true, {0, 3, 5}}, // the selection 1 to 5 starts at the head of frame 1
        {u"cv_cmd exposures cv_warn", true, {4, 2, 1}},
        {u"cv_cmd selection cv_warn", true, {1, 2, 3, 4, 5}},
        {u"cv_cmd layer cv_warn", true, {0, 1, 2, 3, 4, 5}},
    };
    gSelectionFirst = 5; // either order
    gSelectionLast = 1;
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text) + (c.selection ? " with selection" : ""));
        gVisits.clear();
        gHasSelection = c.selection;
        const int32_t clears = gClears;
        EXPECT_EQ(RunText(c.text), u""); // the nested results are dropped
        EXPECT_EQ(Frames(), c.frames);
        EXPECT_EQ(mClip->mCurrentFrame, 4);
        EXPECT_EQ(gClears, clears + 1);
    }
    // The empty item follows the list mode the last nested run left: a bracketed nested text brackets it.
    EXPECT_EQ(RunText(u"[cv_cmd layer [cv_warn]]"), u"[]");
    EXPECT_EQ(RunText(u"[cv_cmd layer cv_warn]"), u"");
    EXPECT_EQ(RunText(u"[cv_cmd cv_warn]"), u"visited");
}

TEST_F(CommandRepeat, AScopedRunIsOneUndoStep) {
    RunText(u"cv_cmd layer cv_warn");
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(std::u16string(GetNthNewestUndoRecord(0)->name.View()),
              std::u16string(nBase::nUserInteraction::LocalizedText(kTextScriptUndoGroup).View()));
    // The group holds every frame's change and frame move; one undo takes them all back.
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(mClip->mCurrentFrame, 4);
}

TEST_F(CommandRepeat, ExposuresBreakInstancesOnlyDuringTheRun) {
    gHasSelection = true;
    gSelectionFirst = 0;
    gSelectionLast = 5;
    RunText(u"cv_cmd exposures cv_warn");
    ASSERT_EQ(gVisits.size(), 3u);
    for (const cVisit& visit : gVisits)
        EXPECT_TRUE(visit.autoBreak) << visit.frame;
    EXPECT_FALSE(mClip->mCurrentLayer->IsAutoBreakInstance());
}

TEST_F(CommandRepeat, LockedHiddenAndSingleImageLayers) {
    cLayer* layer = mClip->mCurrentLayer;
    // A locked layer runs nothing for a scope; without a scope word the text still runs.
    layer->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(RunText(u"[cv_cmd layer cv_warn]"), u"[]");
    EXPECT_TRUE(gVisits.empty());
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(RunText(u"cv_cmd image cv_warn"), u"");
    EXPECT_EQ(Frames(), std::vector<int32_t>{4});
    EXPECT_EQ(RunText(u"cv_cmd cv_warn"), u"visited");
    layer->mFlags &= ~cLayer::kFlagLocked;

    // A hidden layer's images may not be edited: only "LayerHeads" runs there.
    gVisits.clear();
    layer->mFlags |= cLayer::kFlagHidden;
    RunText(u"cv_cmd layer cv_warn");
    EXPECT_TRUE(gVisits.empty());
    RunText(u"cv_cmd layerheads cv_warn");
    EXPECT_EQ(Frames(), (std::vector<int32_t>{0, 3, 5}));
    layer->mFlags &= ~cLayer::kFlagHidden;

    // On a single-image layer every scope is the current frame.
    gVisits.clear();
    layer->SetType(cLayer::kTypeImage);
    RunText(u"cv_cmd layer cv_warn");
    EXPECT_EQ(Frames(), std::vector<int32_t>{4});
}

TEST_F(CommandRepeat, AStopRequestEndsTheLoopButNotTheGroup) {
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cStoppingBar; });
    gStopAt = 1;
    RunText(u"cv_cmd layer cv_warn");
    EXPECT_EQ(Frames(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(mClip->mCurrentFrame, 4);
    EXPECT_FALSE(IsUndoGroupOpen());
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(CommandRepeat, AStopRequestEndsEveryScopedRunAroundIt) {
    // The inner run asks to stop on its second frame: the outer run ends as well instead of starting the inner one
    // again on each of its frames.
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cStoppingBar; });
    gStopAt = 1;
    RunText(u"cv_cmd layer cv_cmd layer cv_warn");
    EXPECT_EQ(Frames(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(mClip->mCurrentFrame, 4);
    EXPECT_FALSE(IsUndoGroupOpen());
    EXPECT_EQ(UndoCount(), 1);

    // The next run starts afresh.
    gStopAt = -1;
    gVisits.clear();
    RunText(u"cv_cmd layerheads cv_warn");
    EXPECT_EQ(Frames(), (std::vector<int32_t>{0, 3, 5}));
}

TEST_F(CommandRepeat, ScopedRunsCountTowardTheNestingBound) {
    // Without a selection "selection" is the current frame: one visit per level, through the whole scoped run.
    const cWString scoped(u"cv_cmd selection ");
    RunCommandToString(scoped.Repeat(kCommandNestingLimit - 1) + u"cv_warn");
    EXPECT_EQ(Frames(), std::vector<int32_t>{4});
    gVisits.clear();
    RunCommandToString(scoped.Repeat(kCommandNestingLimit) + u"cv_warn");
    EXPECT_TRUE(gVisits.empty());
    RunCommandToString(cWString(u"cv_cmd image ").Repeat(kCommandNestingLimit) + u"cv_warn");
    EXPECT_TRUE(gVisits.empty());
    EXPECT_EQ(mClip->mCurrentFrame, 4);
    EXPECT_FALSE(IsUndoGroupOpen());
}

TEST_F(CommandRepeat, ACommandThatChangesTheLayerEndsTheRun) {
    // The second visit makes another layer current: the loop stops instead of running on a layer it did not start on.
    cLayer* other = new cLayer(mClip, 64, 64, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), other);
    static cLayer* sOther;
    sOther = other;
    SetCommandHandler("cv_beep", [](cCommandContext& context, const cWString& arguments) {
        Visit(context, arguments);
        if (gVisits.size() == 2)
            SelectLayerAndFrame(sOther, 0);
    });
    RunText(u"cv_cmd layer cv_beep");
    SetCommandHandler("cv_beep", nullptr);
    EXPECT_EQ(Frames(), (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(IsUndoGroupOpen());
}

TEST(CommandRepeatWithoutClip, AnswersAnEmptyItem) {
    ASSERT_EQ(GetCurrentProject(), nullptr);
    EXPECT_EQ(RunText(u"[cv_cmd layer cv_nop]"), u"[]");
    EXPECT_EQ(RunText(u"cv_cmd heads cv_nop"), u"");
    EXPECT_EQ(RunText(u"[cv_cmd [cv_nop]]"), u"[[ERROR -1]]");
}

} // namespace
