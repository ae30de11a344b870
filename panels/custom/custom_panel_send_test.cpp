// The panel menu's share and import items: the send items list the share users that are online and take files (a
// name with a slash stays one item), a send whose package cannot be made starts nothing, and the two imports load a
// chosen panel file into this panel or into a new one (a cancelled choice or a damaged file changes nothing).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/internal/file_browser_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "panels/custom/custom_panel.h"
#include "platform/testing/temp_folder.h"
#include "share/share_manager.h"
#include "share/share_user.h"

namespace {

namespace fs = std::filesystem;

void SwallowSendTestWarning(const cWString&, const cWString&) {}

class CustomPanelSendTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        nBase::nUserInteraction::SetWarningHook(&SwallowSendTestWarning);
        mPanel = new cCustomPanel();
        mPanel->name = u"Mine";
        mPanel->elements.push_back(Button(u"Old", u"Key:NewProject"));
    }
    void TearDown() override {
        while (!CustomPanelList().empty())
            delete CustomPanelList().front();
        FreeCustomPanelFileChooser();
        cShareManager::Destroy();
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    static cCustomPanelElement Button(const char16_t* text, const char16_t* line) {
        cCustomPanelElement button;
        button.kind = kCustomPanelButton;
        button.text = text;
        button.commands.Append(cWString(line));
        return button;
    }

    // A share user as the discovery lists it.
    static cShareUser* AddUser(const char16_t* name, int32_t number, bool online, int32_t services) {
        cGUID id;
        id.Create();
        auto* user = new cShareUser(id, cWString::Format(u"203.0.113.%d", number), services, cWString(name), cWString());
        user->mOnline = online;
        EXPECT_TRUE(cShareManager::Get()->AddUser(user));
        nBase::cRefCountObject::Release(user);
        return cShareManager::Get()->FindUser(id);
    }

    // A panel file with one button "Blue", as another installation wrote it.
    std::string WritePanelFile(const std::string& name) {
        const std::string path = mBase + "/" + name;
        cCustomPanel source;
        source.name = u"Inks";
        source.elements.push_back(Button(u"Blue", u"ColorA: 0 0 255"));
        cConfigFile file(PathOf(path));
        source.Save(file, u"ToolBox", u"", false, u"", true);
        EXPECT_EQ(file.Save(), 0);
        return path;
    }

    static std::map<int32_t, cWString> Items(const cAIMenu& menu) {
        std::map<int32_t, cWString> items;
        for (int32_t i = 0; i < menu.mCount; ++i)
            if (menu.mItems[i].id >= 0 && menu.mItems[i].label != nullptr)
                items[menu.mItems[i].id] = *menu.mItems[i].label;
        return items;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cCustomPanel* mPanel = nullptr;
};

TEST_F(CustomPanelSendTest, TheSendItemsListTheOnlinePeersThatTakeFilesBesideTheSearch) {
    const cShareUser* bea = AddUser(u"Bea", 1, true, 3);
    AddUser(u"Cid", 2, false, 3);
    const cShareUser* slashed = AddUser(u"Dan/Eve", 3, true, 3);
    AddUser(u"Fay", 4, true, 1);

    cAIMenu menu;
    const std::vector<cGUID> peers = mPanel->BuildPanelMenu(menu);
    const std::map<int32_t, cWString> items = Items(menu);
    const cWString send = GetLocalizedText(51081) + u"/" + GetLocalizedText(74025) + u"/";
    ASSERT_EQ(peers.size(), 4u);
    ASSERT_TRUE(items.count(11000));
    EXPECT_EQ(items.at(11000), send + GetLocalizedText(74017));
    // Only Bea and Dan/Eve: Cid is offline, Fay takes no files. Each item's number leads back to its user.
    std::vector<int32_t> sendItems;
    for (const auto& [id, label] : items)
        if (id > 11000 && id < 12000)
            sendItems.push_back(id);
    ASSERT_EQ(sendItems.size(), 2u);
    EXPECT_EQ(peers[size_t(sendItems[0] - 11001)], bea->mAUID);
    EXPECT_EQ(items.at(sendItems[0]), send + u"Bea");
    EXPECT_EQ(peers[size_t(sendItems[1] - 11001)], slashed->mAUID);
    const char16_t escaped[] = {u'D', u'a', u'n', kMenuEscapedSlash, u'E', u'v', u'e', 0};
    EXPECT_EQ(items.at(sendItems[1]), send + escaped) << "a peer's slash makes no submenu";

    // Both imports: into this panel under the panel's own items, a new panel among the panels.
    ASSERT_TRUE(items.count(34) && items.count(35));
    EXPECT_EQ(items.at(34), GetLocalizedText(51081) + u"/" + GetLocalizedText(51014));
    EXPECT_EQ(items.at(35), GetLocalizedText(51082) + u"/" + GetLocalizedText(10551016));
}

TEST_F(CustomPanelSendTest, ASendStartsNothingWhenThePeerOrPanelIsUnknownOrThePackageCannotBeMade) {
    cShareUser* bea = AddUser(u"Bea", 1, true, 3);
    cGUID nobody;
    nobody.Create();
    EXPECT_EQ(SendCustomPanelToPeer(mPanel, nobody), FourCC("!fnd"));
    EXPECT_EQ(SendCustomPanelById(bea, nobody), FourCC("!fnd"));
    // A licence that is not there fails the package: its error comes back and no transfer is listed.
    mPanel->exportSettings.licenceFile = PathOf(mBase + "/missing-licence.txt");
    EXPECT_NE(SendCustomPanelToPeer(mPanel, bea->mAUID), 0);
    EXPECT_EQ(bea->CountSendServices(), 0);
    EXPECT_FALSE(mPanel->exported);

    std::vector<cCustomPanelShareEntry> shared;
    auto* second = new cCustomPanel();
    second->name = u"Second";
    ListCustomPanelsForSharing(shared);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].id, mPanel->id);
    EXPECT_EQ(shared[1].name, cWString(u"Second"));
}

TEST_F(CustomPanelSendTest, TheImportsLoadTheChosenFileIntoThisPanelOrANewOne) {
    const std::string file = WritePanelFile("inks.bin");
    cFileBrowserAnswer answer(file);
    const std::vector<cGUID> none;

    // Import into this panel: its buttons are the file's now, its place reset, and the folder kept for next time.
    mPanel->geometry.x = 40;
    EXPECT_EQ(mPanel->RunPanelMenuChoice(34, 0, 0, none), 1);
    EXPECT_EQ(answer.Answered(), 1);
    ASSERT_EQ(mPanel->elements.size(), 1u);
    EXPECT_EQ(mPanel->elements[0].text, cWString(u"Blue"));
    EXPECT_EQ(mPanel->geometry.x, 300);
    EXPECT_TRUE(mPanel->foreign) << "buttons from a file ask before they run code";
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"ToolBox"), cWString(u"Path"), cWString())), file);
    ASSERT_EQ(CustomPanelList().size(), 1u);

    // Import a panel: a new panel with the file's buttons.
    EXPECT_EQ(mPanel->RunPanelMenuChoice(35, 0, 0, none), 1);
    ASSERT_EQ(CustomPanelList().size(), 2u);
    cCustomPanel* made = CustomPanelList()[1];
    ASSERT_EQ(made->elements.size(), 1u);
    EXPECT_EQ(made->elements[0].commands[0], cWString(u"ColorA: 0 0 255"));

    // A cancelled choice and a damaged file change nothing.
    answer.Set("");
    EXPECT_EQ(mPanel->RunPanelMenuChoice(35, 0, 0, none), 1);
    EXPECT_EQ(CustomPanelList().size(), 2u);
    ASSERT_TRUE(WriteTestFile(mBase + "/damaged.bin", "[ToolBox]\n_count=-1\n"));
    mPanel->elements[0].text = u"Kept";
    answer.Set(mBase + "/damaged.bin");
    EXPECT_EQ(mPanel->RunPanelMenuChoice(34, 0, 0, none), 1);
    ASSERT_EQ(mPanel->elements.size(), 1u);
    EXPECT_EQ(mPanel->elements[0].text, cWString(u"Kept"));
    EXPECT_EQ(answer.Answered(), 4);
}

} // namespace
