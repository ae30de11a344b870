// The colour groups panel on the headless program: opened by its action on the current clip, its rows act on the
// layers of their groups. The password of a protected group is what the project format stores: plain text under
// "Password%02d" in the clip's settings, written with the project and read back with it; the panel's help says that
// it guards against edits, not against readers of the file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/internal/headless_script_test_support.h"
#include "document/clip_settings.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "panels/color_group_panel.h"

namespace {

namespace nCG = nColorGroupPanel;

std::string gGroupAnswer;
int32_t gGroupAsked = 0;
bool AnswerGroupPassword(const cWString&, cWString& value) {
    ++gGroupAsked;
    value = Wide(gGroupAnswer);
    return !gGroupAnswer.empty();
}
int32_t gGroupMenuChoice = -1;
int32_t ChooseGroupMenuItem(int32_t) {
    return gGroupMenuChoice;
}

class ColorGroupPanelScript : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        nBase::nUserInteraction::SetTextHook(AnswerGroupPassword);
        nCG::SetMenuChooser(ChooseGroupMenuItem);
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        ASSERT_NE(mClip->mColorGroups, nullptr);
        // Three layers of group 3 (two shown) and the first layer in group 5.
        for (int32_t i = 0; i < 3; ++i) {
            auto* layer = new cLayer(mClip, mClip->mWidth, mClip->mHeight, cLayer::kTypeImage);
            layer->mColorGroup = 3;
            if (i == 2)
                layer->mFlags |= cLayer::kFlagHidden;
            cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        }
        mClip->mCurrentLayer->mColorGroup = 5;
    }
    void TearDown() override {
        nBase::nUserInteraction::SetTextHook(nullptr);
        nCG::SetMenuChooser(nullptr);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }
    int32_t Count(bool (*test)(const cLayer*)) const {
        int32_t n = 0;
        for (const cLayer* layer = mClip->FirstLayer(); layer != nullptr;
             layer = static_cast<const cLayer*>(layer->next))
            n += layer->mColorGroup == 3 && test(layer) ? 1 : 0;
        return n;
    }
    cMultiProject* mClip = nullptr;
};

bool GroupLayerShown(const cLayer* layer) {
    return (layer->mFlags & cLayer::kFlagHidden) == 0;
}
bool GroupLayerLocked(const cLayer* layer) {
    return (layer->mFlags & cLayer::kFlagLocked) != 0;
}

TEST_F(ColorGroupPanelScript, TheRowsActOnTheirGroupsLayersMarkTheProjectAndThePasswordStaysInItAsStored) {
    RunActionList("OpenColorGroupPanel");
    cPanelColorGroup* panel = GetColorGroupPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsColorGroupWindowOpen());
    cAIRequester* window = panel->GetWindow();
    ASSERT_NE(window, nullptr);
    // A new panel lists group 0, whose row has no protect button and reads "0: " and the text of no group.
    EXPECT_TRUE(window->HasGadget(nCG::kGroupField));
    EXPECT_FALSE(window->HasGadget(nCG::kProtect));

    // The used-groups button lists exactly the groups that layers use.
    panel->Released(nCG::kUsedGroups);
    for (int32_t g = 0; g < cLayerColorGroups::kCount; ++g)
        EXPECT_EQ(window->HasGadget(nCG::kGroupField + g), g == 3 || g == 5) << g;
    EXPECT_EQ(panel->CountListed(), 2);

    // Two of three layers shown: the display button shows all three; pressed again it hides all three.
    EXPECT_EQ(Count(GroupLayerShown), 2);
    panel->Released(nCG::kDisplay + 3);
    EXPECT_EQ(Count(GroupLayerShown), 3);
    panel->Released(nCG::kDisplay + 3);
    EXPECT_EQ(Count(GroupLayerShown), 0);

    // Protecting asks for a password, locks the group's layers and keeps the password.
    cLayerColorGroups& groups = *mClip->mColorGroups;
    gGroupAnswer = "secret";
    panel->Released(nCG::kProtect + 3);
    EXPECT_TRUE(groups.GetFlag(3));
    EXPECT_EQ(Count(GroupLayerLocked), 3);
    // A protected group takes no layer and its unlock menu item leaves the layers locked.
    panel->Released(nCG::kApply + 3);
    EXPECT_EQ(mClip->mCurrentLayer->mColorGroup, 5);
    gGroupMenuChoice = 21;
    panel->GroupMenu(3);
    EXPECT_EQ(Count(GroupLayerLocked), 3);

    // The project format stores the password as it is, beside the flag; it is read back with the clip.
    nClipInfo::SaveClipInformation(*mClip);
    EXPECT_EQ(Narrow(mClip->mInformation.GetValue(u"GUIObjectColors", u"Password03")), "secret");
    EXPECT_EQ(Narrow(mClip->mInformation.GetValue(u"GUIObjectColors", u"Protected03")), "1");
    cLayerColorGroups reread(cLayerColorGroups::kOwnerClip);
    reread.LoadWithDisplayFlags(mClip->mInformation, cWString(u"GUIObjectColors"));
    EXPECT_TRUE(reread.GetFlag(3));
    EXPECT_EQ(Narrow(reread.GetPassword(3)), "secret");
    // The protect button's help, as the program ships it, says what the password is for.
    std::ifstream texts(std::string(CORVANA_RUNTIME_DIR) + "/data/english.corvana.loc");
    std::string line, help;
    while (std::getline(texts, line))
        if (line.rfind("$11030119 ", 0) == 0)
            help = line;
    EXPECT_NE(help.find("against edits"), std::string::npos) << help;
    EXPECT_NE(help.find("not against readers"), std::string::npos) << help;

    // A wrong password and then a cancel leave the group protected; the right one unlocks it.
    gGroupAnswer = "";
    panel->Released(nCG::kProtect + 3);
    EXPECT_TRUE(groups.GetFlag(3));
    gGroupAnswer = "secret";
    panel->Released(nCG::kProtect + 3);
    EXPECT_FALSE(groups.GetFlag(3));
    EXPECT_EQ(Count(GroupLayerLocked), 0);

    // A layer given a group and a group protected or unprotected are kept in the project file: each marks the
    // project changed, and a refused or unchanging press does not.
    const cFilePath path = PathOf(mBase + "/groups.crvp");
    const auto saved = [&] { return mDocument->SaveAsPath(path) == 0 && !mDocument->IsModified(); };
    ASSERT_TRUE(saved());
    panel->Released(nCG::kApply + 3);
    ASSERT_EQ(mClip->mCurrentLayer->mColorGroup, 3);
    EXPECT_TRUE(mDocument->IsModified()) << "the current layer given group 3";
    ASSERT_TRUE(saved());
    panel->Released(nCG::kApply + 3);
    EXPECT_FALSE(mDocument->IsModified()) << "the layer already in group 3";

    gGroupAnswer = "secret";
    panel->Released(nCG::kProtect + 3);
    ASSERT_TRUE(mClip->mColorGroups->GetFlag(3));
    EXPECT_TRUE(mDocument->IsModified()) << "group 3 protected";
    ASSERT_TRUE(saved());
    panel->Released(nCG::kApply + 5);
    EXPECT_TRUE(mDocument->IsModified()) << "the current layer given group 5";
    ASSERT_TRUE(saved());
    panel->Released(nCG::kApply + 3);
    EXPECT_EQ(mClip->mCurrentLayer->mColorGroup, 5) << "a protected group takes no layer";
    EXPECT_FALSE(mDocument->IsModified()) << "a layer refused by a protected group";
    gGroupAnswer = "";
    panel->Released(nCG::kProtect + 3);
    EXPECT_FALSE(mDocument->IsModified()) << "an unprotect cancelled";
    gGroupAnswer = "secret";
    panel->Released(nCG::kProtect + 3);
    EXPECT_FALSE(mClip->mColorGroups->GetFlag(3));
    EXPECT_TRUE(mDocument->IsModified()) << "group 3 unprotected";

    RunActionList("ToggleColorGroupPanel");
    EXPECT_FALSE(IsColorGroupWindowOpen());
}

} // namespace
