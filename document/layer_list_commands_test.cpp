/*
 * Runs the layer panel's commands on an open document and checks the layer order, the current
 * layer and the undo history afterwards. The fixture opens an 8 by 8 clip whose first layer is
 * named A and replaces the yes/no and text questions with functions that answer from file-level
 * variables. Tests compare the layer list as a string of names, with the current layer marked, so
 * one comparison covers both order and selection. Edits that must be a single step go through a
 * helper that undoes and redoes them, while refusals are checked by the change counter staying
 * still.
 */
#include "document/layer_list_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"

namespace {

// The question hooks are plain functions that cannot see the fixture, so answers and the question
// count live here. SetUp resets all three, otherwise one test's answers would leak into the next.
bool gAnswerYes = false;
int32_t gQuestions = 0;
const char16_t* gTypedName = nullptr;

bool AnswerYesNo(const cWString&, const cWString&, const cWString&) {
    ++gQuestions;
    return gAnswerYes;
}

// A null gTypedName plays a cancelled dialog: value stays untouched and the result is false.
bool AnswerTypedName(const cWString&, cWString& value) {
    if (gTypedName == nullptr) {
        return false;
    }
    value = cWString(gTypedName);
    return true;
}

// Reports textures whatever the layer, so removing a Scribbles layer has to ask first.
class cTextureHooks : public nLayerListCommands::cLayerListHooks {
public:
    bool HasScribblesTextures(const cLayer*) override { return true; }
};

class LayerListCommands : public cClipTest {
protected:
    void SetUp() override {
        // A fatal failure inside OpenDocument only returns from that helper; this wrapper also
        // ends SetUp, before mClip is read on the next line.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 8, u"clip"));
        mTop = mClip->mCurrentLayer;
        mTop->mName = cWString(u"A");
        nBase::nUserInteraction::SetYesNoHook(AnswerYesNo);
        nBase::nUserInteraction::SetTextHook(AnswerTypedName);
        gQuestions = 0;
        gAnswerYes = false;
        gTypedName = nullptr;
    }
    void TearDown() override {
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nBase::nUserInteraction::SetTextHook(nullptr);
        // The texture hooks are a local object of one test body, so their pointer must not remain
        // installed for the next test.
        nLayerListCommands::InstallHooks(nullptr);
        cClipTest::TearDown();
    }

    // Appends after the last layer, so successive calls list top first in call order: A, then B,
    // then C.
    cLayer* AddLayer(int32_t type, const char16_t* name) {
        auto* layer = new cLayer(mClip, 8, 8, type);
        layer->mName = cWString(name);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        return layer;
    }

    // The layer names top first, the current one marked with '*'.
    std::string Order() const {
        std::string order;
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            for (char16_t c : layer->mName.View()) {
                // Narrows each UTF-16 unit to a char, so the layer names used here must be plain
                // ASCII.
                order += char(c);
            }
            if (layer == mClip->mCurrentLayer) {
                order += '*';
            }
            // The space follows the last name too, which is why expected strings end in one, as in
            // "A B* C ".
            order += ' ';
        }
        return order;
    }

    // The edit is one undo step: undo gives back the order before it, redo the order after it.
    void ExpectOneStep(const std::string& before, const std::string& after) {
        EXPECT_EQ(Order(), after);
        // A result of 1 means a step was undone. The closing redo leaves the edit applied for the
        // caller.
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Order(), before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Order(), after);
    }

    cLayer* mTop = nullptr;
};

// Starts from A (current) above C. The first and third cases reach the same order by different
// routes: below the current A, or directly above the given C.
TEST_F(LayerListCommands, NewLayersGoAboveOrBelowAndUndo) {
    struct cCase {
        const char* name;
        bool above;
        bool afterBottom;
        const char* after;
    };
    const std::vector<cCase> cases = {
        {"below the current layer", false, false, "A B* C "},
        {"above the current layer", true, false, "B* A C "},
        {"above a given layer", true, true, "A B* C "},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh document. The framework has already run SetUp, so TearDown comes
        // first to keep the two paired; its own final TearDown then closes the last case.
        TearDown();
        SetUp();
        cLayer* bottom = AddLayer(cLayer::kTypeSequence, u"C");
        // A frame other than 0 shows that the new layer's span comes from the current frame and is
        // not a default.
        mClip->mCurrentFrame = 4;
        const std::string before = Order();
        cLayer* layer = NewLayerNamed(c.afterBottom ? bottom : nullptr, cWString(u"B"), c.above);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->mType, cLayer::kTypeImage);
        EXPECT_EQ(layer->mFirstFrame, 4);
        EXPECT_EQ(layer->mLastFrame, 4);
        ExpectOneStep(before, c.after);
    }
}

TEST_F(LayerListCommands, NewLayerOfTypeKeepsItsDefaultName) {
    cLayer* layer = NewLayerOfType(nullptr, false, cLayer::kTypeSequence);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    EXPECT_FALSE(layer->mName.IsEmpty());
    EXPECT_EQ(mClip->mCurrentLayer, layer);
}

TEST_F(LayerListCommands, RemovingLayersUndoesExactly) {
    struct cCase {
        const char* name;
        // A target of -1 goes through RemoveCurrentLayer, other values through RemoveLayer, which
        // must hand over to the same path when its layer is the current one.
        int32_t target; // 0 current (A), 1 B, 2 C; -1 remove the current layer
        int32_t current;
        const char* after;
    };
    const std::vector<cCase> cases = {
        {"current layer passes to the next", -1, 0, "B* C "},
        {"bottom current layer passes to the previous", -1, 2, "A B* "},
        {"another layer leaves the current one", 2, 0, "A* B "},
        {"RemoveLayer of the current layer", 1, 1, "A C* "},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        cLayer* layers[] = {mTop, AddLayer(cLayer::kTypeSequence, u"B"), AddLayer(cLayer::kTypeSequence, u"C")};
        // Makes the case's layer current before the order is recorded, so undo has to restore the
        // '*' as well as the layer.
        ASSERT_NE(GoToFrame(layers[c.current], 0), 0);
        const std::string before = Order();
        const int32_t result = c.target < 0 ? RemoveCurrentLayer(true) : RemoveLayer(layers[c.target], true);
        EXPECT_EQ(result, 1);
        ExpectOneStep(before, c.after);
    }
}

TEST_F(LayerListCommands, RemovingTheOnlyLayerLeavesAnEmptySequence) {
    const int32_t changes = History().GetChangeCounter();
    EXPECT_EQ(RemoveCurrentLayer(true), 1);
    ASSERT_NE(mClip->mCurrentLayer, nullptr);
    EXPECT_NE(mClip->mCurrentLayer, mTop);
    EXPECT_EQ(mClip->mCurrentLayer->mType, cLayer::kTypeSequence);
    EXPECT_EQ(mClip->FirstLayer(), mClip->LastLayer());
    // Removing A and adding the replacement count as one change, so a single undo brings A back
    // and takes the replacement away.
    EXPECT_EQ(History().GetChangeCounter(), changes + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Order(), "A* ");
}

TEST_F(LayerListCommands, RefusalsChangeNothing) {
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles, u"S");
    const std::string before = Order();
    const int32_t changes = History().GetChangeCounter();

    mTop->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(RemoveCurrentLayer(true), 0);
    mTop->mFlags &= ~cLayer::kFlagLocked;

    cTextureHooks textures;
    nLayerListCommands::InstallHooks(&textures);
    // The user says no, yet the result is 1, because 0 is kept for a locked layer. Only the
    // question count and the unchanged order show the refusal.
    EXPECT_EQ(RemoveLayer(scribbles, true), 1);
    EXPECT_EQ(gQuestions, 1);
    ASSERT_NE(GoToFrame(scribbles, 0), 0);
    // Recorded again because the '*' has moved to S.
    const std::string withScribblesCurrent = Order();
    EXPECT_EQ(RemoveCurrentLayer(true), 1);
    EXPECT_EQ(gQuestions, 2);
    EXPECT_EQ(Order(), withScribblesCurrent);
    // The counter was read before GoToFrame, so this also requires that making S current is not
    // counted as a change.
    EXPECT_EQ(History().GetChangeCounter(), changes);
    // A refusal must not leave a group open, or later edits would join it.
    EXPECT_FALSE(IsUndoGroupOpen());

    // Agreeing removes it.
    gAnswerYes = true;
    EXPECT_EQ(RemoveCurrentLayer(true), 1);
    EXPECT_EQ(Order(), "A* ");
    (void)before;
}

TEST_F(LayerListCommands, RenameAsksAndStoresADifferentName) {
    // No typed name is set yet, so the question counts as cancelled; the null layer means the
    // current one.
    EXPECT_EQ(AskRenameLayer(nullptr), 0);
    EXPECT_TRUE(mTop->mName == u"A");
    gTypedName = u"Inks";
    EXPECT_EQ(AskRenameLayer(nullptr), 1);
    EXPECT_TRUE(mTop->mName == u"Inks");
    // The dialog still answers "Inks", the name already stored, and the command is reported as run
    // all the same.
    EXPECT_TRUE(RunLayerListCommand("LayerRename"));
    EXPECT_TRUE(RenameLayer(mTop, cWString(u"Paint")));
    EXPECT_TRUE(mTop->mName == u"Paint");
    EXPECT_FALSE(RunLayerListCommand("NoSuchCommand"));
}

// A rename is one undo step (undo and redo swap the names); an equal name records nothing.
TEST_F(LayerListCommands, RenameIsOneUndoStep) {
    const int32_t changes = History().GetChangeCounter();
    EXPECT_TRUE(RenameLayer(mTop, mTop->mName));
    EXPECT_EQ(History().GetChangeCounter(), changes);
    EXPECT_TRUE(RenameLayer(mTop, cWString(u"Inks")));
    EXPECT_TRUE(RenameLayer(mTop, cWString(u"Paint")));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(mTop->mName == u"Inks");
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(mTop->mName == u"A");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_TRUE(mTop->mName == u"Inks");
}

TEST_F(LayerListCommands, ToggleBackgroundModeCycles) {
    mClip->mBackgroundFlags = 0;
    const uint32_t expected[] = {cMultiProject::kBackgroundPlain, cMultiProject::kBackgroundChecker, 0};
    for (uint32_t flags : expected) {
        EXPECT_TRUE(RunLayerListCommand("ToggleBackgroundMode"));
        // Compares only the mode bits, as the flags word may hold others.
        EXPECT_EQ(mClip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, flags);
    }
    // Both bits count as plain colour.
    mClip->mBackgroundFlags = cMultiProject::kBackgroundModeMask;
    ToggleBackgroundMode();
    EXPECT_EQ(mClip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, cMultiProject::kBackgroundChecker);
}

TEST_F(LayerListCommands, ToggleTimeCodeDisplayFlipsTheMode) {
    const int32_t before = GetFrameDisplayMode();
    ToggleTimeLineImageTimeCode();
    EXPECT_NE(GetFrameDisplayMode(), before);
    ToggleTimeLineImageTimeCode();
    // Two toggles return to the starting mode, so the test works from either one and leaves it as
    // found.
    EXPECT_EQ(GetFrameDisplayMode(), before);
}

TEST_F(LayerListCommands, FrameRangeOverLayers) {
    // In the first case both layers start after 0, so the earliest frame is held at 0. In the
    // third both end before 0 (-3 and -1), so the latest is held at 0 while the earliest is -9.
    const struct {
        int32_t first1, last1, first2, last2;
        int32_t earliest, latest;
    } cases[] = {{3, 8, 5, 12, 0, 12}, {-4, -2, 5, 6, -4, 6}, {-9, -3, -5, -1, -9, 0}};
    cLayer* second = AddLayer(cLayer::kTypeSequence, u"B");
    for (const auto& c : cases) {
        mTop->mFirstFrame = c.first1;
        mTop->mLastFrame = c.last1;
        second->mFirstFrame = c.first2;
        second->mLastFrame = c.last2;
        EXPECT_EQ(GetEarliestFrame(mClip), c.earliest);
        // Passing null must give the range of the current clip, here the same clip.
        EXPECT_EQ(GetLatestFrame(nullptr), c.latest);
    }
}

TEST_F(LayerListCommands, ChangeInstanceSwitchesRecordNothing) {
    mTop->mType = cLayer::kTypeSequence;
    const int32_t changes = History().GetChangeCounter();
    ChangeAutoBreakInstance(mTop, false);
    ChangeAutoCreateInstance(mTop, false);
    EXPECT_FALSE(mTop->IsAutoBreakInstance());
    EXPECT_FALSE(mTop->IsAutoCreateInstance());
    ChangeAutoBreakInstance(mTop, true);
    EXPECT_TRUE(mTop->IsAutoBreakInstance());
    // Three switch changes have been stored by now, and none may have reached the undo history.
    EXPECT_EQ(History().GetChangeCounter(), changes);
}

} // namespace
