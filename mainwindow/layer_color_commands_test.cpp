// cv_layercolor through the dispatcher on a real clip of three layers: the groups' colours and names, a layer's group,
// and the group actions with their counts, undo step and clamped group numbers.
#include "mainwindow/layer_color_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/undo.h"
#include "foundation/wide_string.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// Fixture for a clip whose three layers lie in groups 3, 12 and 3, so an action on group 3 must
// reach the first and last layer and pass over the middle one.
class LayerColorCommands : public cClipTest {
protected:
    // The group numbers are written straight into the layers, so the tests don't depend on the set
    // command they check. Colour 0xff102030 reads as 16 32 48 in the answers.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 6, u"clip"));
        InstallLayerColorCommands();
        mLayers[0] = mClip->mCurrentLayer;
        mLayers[1] = CreateLayer(mClip, mLayers[0], cLayer::kTypeImage);
        mLayers[2] = CreateLayer(mClip, mLayers[1], cLayer::kTypeImage);
        ASSERT_NE(mLayers[1], nullptr);
        ASSERT_NE(mLayers[2], nullptr);
        ASSERT_NE(mClip->mColorGroups, nullptr);
        mLayers[0]->mColorGroup = 3;
        mLayers[1]->mColorGroup = 12;
        mLayers[2]->mColorGroup = 3;
        mClip->mColorGroups->SetColor(3, 0xff102030u);
        mClip->mColorGroups->SetName(3, cWString(u"Ink"));
    }
    void TearDown() override {
        // The handler table outlives the fixture, so the row is emptied again before the clip is
        // closed.
        SetCommandHandler("cv_layercolor", nullptr);
        SetSelectionKind(kSelectionNone);
        cClipTest::TearDown();
    }
    static std::string Run(const std::string& text) {
        const std::u16string wide(text.begin(), text.end());
        const cWString answer = RunCommandToString(cWString(wide.c_str()));
        return std::string(answer.View().begin(), answer.View().end());
    }
    std::string Id(int32_t index) const { return std::to_string(mLayers[index]->mId); }
    bool Locked(int32_t index) const { return (mLayers[index]->mFlags & cLayer::kFlagLocked) != 0; }
    bool Hidden(int32_t index) const { return (mLayers[index]->mFlags & cLayer::kFlagHidden) != 0; }

    cLayer* mLayers[3] = {};
};

TEST_F(LayerColorCommands, GroupColoursAndNames) {
    const std::string clip = std::to_string(mClip->mId);
    // The rows run in order and build on each other. The row for group 20 borrows its expected
    // colour and name from group 0: substr(4) drops the leading "0 0 " and leaves the colour and
    // the empty name. That inner call is made while the array is built, before the first row runs.
    struct cCase {
        std::string command, answer;
    } const cases[] = {
        {"cv_layercolor getcolor 0 3", "0 3 16 32 48 \"Ink\""},
        {"cv_layercolor GETCOLOR " + clip + " 3", clip + " 3 16 32 48 \"Ink\""},
        {"cv_layercolor getcolor 0", "error"},
        {"cv_layercolor getcolor 0 3 4", "error"},
        {"cv_layercolor getcolor 999999 3", "error"},
        {"cv_layercolor setcolor 0 3 1 2", "error"},
        // The answer is the group as it was; the sixth word names it.
        {"cv_layercolor setcolor 0 3 200 100 50 Paint", "0 3 16 32 48 \"Ink\""},
        {"cv_layercolor getcolor 0 3", "0 3 200 100 50 \"Paint\""},
        {"cv_layercolor setcolor 0 3 1 2 3", "0 3 200 100 50 \"Paint\""},
        {"cv_layercolor getcolor 0 3", "0 3 1 2 3 \"Paint\""},
        // Outside 1 to 12 nothing is stored and the name reads empty.
        {"cv_layercolor setcolor 0 20 1 2 3 None", "0 20 " + Run("cv_layercolor getcolor 0 0").substr(4)},
        {"cv_layercolor frobnicate", "error"},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    // The stored value keeps full alpha beside the three numbers of the last accepted setcolor, 1
    // 2 3.
    EXPECT_EQ(mClip->mColorGroups->GetColor(3), 0xff010203u);
}

TEST_F(LayerColorCommands, ALayersGroupReadAndSet) {
    EXPECT_EQ(Run("cv_layercolor get " + Id(1)), "12");
    // Id 0 is the current layer. The first and the last layer are both in group 3, so the answer
    // is the same whichever of the two is current.
    EXPECT_EQ(Run("cv_layercolor get 0"), "3");
    EXPECT_EQ(Run("cv_layercolor get 999999"), "-1");
    EXPECT_EQ(Run("cv_layercolor set 999999 4"), "-1");
    EXPECT_EQ(Run("cv_layercolor set " + Id(1) + " 5"), "12");
    EXPECT_EQ(mLayers[1]->mColorGroup, 5);
    // The answer is the group before the change, here the 5 stored above, while 40 is stored as
    // 12.
    EXPECT_EQ(Run("cv_layercolor set " + Id(1) + " 40"), "5");
    EXPECT_EQ(mLayers[1]->mColorGroup, 12);
    // The low end stops at 0, not at 1, so a layer can be taken out of groups 1 to 12.
    EXPECT_EQ(Run("cv_layercolor set " + Id(1) + " -3"), "12");
    EXPECT_EQ(mLayers[1]->mColorGroup, 0);
}

TEST_F(LayerColorCommands, GroupActionsCountTheirLayers) {
    EXPECT_EQ(Run("cv_layercolor lock 3"), "2");
    EXPECT_TRUE(Locked(0));
    EXPECT_FALSE(Locked(1));
    EXPECT_TRUE(Locked(2));
    // 99 is group 12.
    EXPECT_EQ(Run("cv_layercolor lock 99"), "1");
    EXPECT_TRUE(Locked(1));
    EXPECT_EQ(Run("cv_layercolor unlock 3"), "2");
    EXPECT_FALSE(Locked(0));
    // A group without layers is no error; it answers a count of 0.
    EXPECT_EQ(Run("cv_layercolor unlock 7"), "0");

    // Read after the lock commands, so the difference below belongs to the hide command alone.
    const int32_t before = History().GetChangeCounter();
    EXPECT_EQ(Run("cv_layercolor hide display 3"), "2");
    EXPECT_TRUE(Hidden(0));
    EXPECT_FALSE(Hidden(1));
    EXPECT_TRUE(Hidden(2));
    // Both layers went in one undo step.
    EXPECT_EQ(History().GetChangeCounter(), before + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_FALSE(Hidden(0));
    EXPECT_FALSE(Hidden(2));
    EXPECT_EQ(Run("cv_layercolor hide display 3"), "2");
    EXPECT_EQ(Run("cv_layercolor show display 3"), "2");
    EXPECT_FALSE(Hidden(0));
    // The word after show must be one the command knows; "display" reaches the layers and
    // "timeline" the group's own flag.
    EXPECT_EQ(Run("cv_layercolor show elsewhere 3"), "error");

    EXPECT_EQ(Run("cv_layercolor visible 12"), "1");
    // The timeline form answers 0 although group 12 holds a layer, so its effect is checked
    // through the group's flag.
    EXPECT_EQ(Run("cv_layercolor hide timeline 12"), "0");
    EXPECT_FALSE(mClip->mColorGroups->IsVisible(12));
    // 20 reads the flag of group 12.
    EXPECT_EQ(Run("cv_layercolor visible 20"), "0");
    EXPECT_EQ(Run("cv_layercolor show timeline 12"), "0");
    EXPECT_EQ(Run("cv_layercolor visible 20"), "1");

    EXPECT_EQ(Run("cv_layercolor select 3"), "2");
    EXPECT_EQ(GetSelectionKind(), kSelectionLayers);
    EXPECT_EQ(mLayers[0]->mSelected, 1);
    EXPECT_EQ(mLayers[1]->mSelected, 0);
    EXPECT_EQ(mLayers[2]->mSelected, 1);
    EXPECT_EQ(Run("cv_layercolor unselect 3"), "2");
    EXPECT_EQ(mLayers[0]->mSelected, 0);
    // Selected once more, so that "deselect", the second spelling of "unselect", has something to
    // clear.
    EXPECT_EQ(Run("cv_layercolor select 3"), "2");
    EXPECT_EQ(Run("cv_layercolor deselect 3"), "2");
    EXPECT_EQ(mLayers[2]->mSelected, 0);
}

} // namespace
