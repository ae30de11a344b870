/*
 * Checks rooms against a real configuration manager in a temporary folder, with one window
 * standing for all panels and a recorder in place of the hooks. The window's callback and the
 * recorder append to the same list, so a test can compare the whole order of a save or load,
 * across hooks and windows, with an expected sequence. Tests change the panel's value or the
 * binding, move between rooms and look at both the live values and the stored section. The last
 * test removes the recorder to run the default hooks on the program's own key table.
 */
#include "app/rooms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "mainwindow/action_table.h"
#include "mainwindow/key_table.h"

namespace {

// Records what a room asks of the pieces not built yet, in order. The keyboard table is one binding, "a", kept here
// and written and read as the real table would.
class cRecordingRoomHooks : public nRooms::cRoomHooks {
public:
    void StoreBinPanelOrder() override { calls.push_back("store order"); }
    void FreezeBins() override { calls.push_back("freeze"); }
    void UnfreezeBins() override { calls.push_back("unfreeze"); }
    void SortBinPanels() override { calls.push_back("sort"); }
    void OpenBinWindows() override { calls.push_back("open bins"); }
    void LockLayout() override { calls.push_back("lock"); }
    void UnlockLayout() override { calls.push_back("unlock"); }
    void RelayoutWindows() override { calls.push_back("relayout"); }
    void RequestFullRedraw() override { calls.push_back("request redraw"); }
    void PerformFullRedraw() override { calls.push_back("redraw"); }
    void SaveKeyTableToSection(cConfigFileInterface& file, const cWString& section, const cWString& prefix) override {
        calls.push_back("save keys " + Narrow(section));
        // An unbound key is written as "none" rather than left empty, because an empty value means
        // "keep the binding" when it is read back.
        file.SetString(section, prefix + u"a", binding.IsEmpty() ? cWString(u"none") : binding);
    }
    void LoadKeyTableFromSection(const cConfigFileInterface& file, const cWString& section,
                                 const cWString& prefix) override {
        calls.push_back("load keys " + Narrow(section));
        const cWString value = file.GetString(section, prefix + u"a", u"");
        if (value.IsEmpty()) {
            return;
        }
        binding = value.EqualsNoCase(u"none") ? cWString() : value;
    }
    void SendPluginMessage(int32_t message, const char* text) override {
        // Joining the text into a string copies it, which is needed because the caller's narrow
        // text is gone after the call.
        calls.push_back("plug-ins " + std::to_string(message) + " " + text);
    }

    std::vector<std::string> calls;
    cWString binding;
};

// A panel: its one value goes into the room under "Panel-Value" on event 140 and comes back on 141.
struct cPanelState {
    int32_t value = 0;
    // Points at the recorder's list, so panel events and hook calls fall into one common order.
    std::vector<std::string>* calls = nullptr;
};

int64_t PanelCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelState*>(requester->mUserData);
    // The data pointer is taken for a layout event only after the code is known to be one of the
    // two; other events the window receives are ignored.
    if (panel == nullptr || (code != kLayoutSaveEvent && code != kLayoutLoadEvent)) {
        return 0;
    }
    auto* event = static_cast<cAILayoutEvent*>(data);
    if (code == kLayoutSaveEvent) {
        panel->calls->push_back("panel save " + Narrow(event->section));
        event->file->SetInt(event->section, u"Panel-Value", panel->value);
    } else {
        panel->calls->push_back("panel load " + Narrow(event->section));
        // The present value is the default, so a room without "Panel-Value" leaves the panel as it
        // is.
        panel->value = event->file->GetInt(event->section, u"Panel-Value", panel->value);
    }
    return 0;
}

class RoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        StartSet();
        // The current room and the installed hooks are globals that outlast a test, so each test
        // starts by setting both afresh.
        nRooms::ResetRooms();
        nRooms::InstallHooks(&mHooks);
        mPanel.calls = &mHooks.calls;
        // Creating the window is enough for BroadcastEvent to reach it; no test calls
        // PanelCallback directly.
        mWindow = new cAIRequester();
        mWindow->mEventCallback = PanelCallback;
        mWindow->mUserData = &mPanel;
    }

    void TearDown() override {
        // The window goes first, while the panel state and the recorder that its callback uses
        // still exist.
        delete mWindow;
        // The recorder is a member of the fixture, so the global pointer must let go of it before
        // the fixture is destroyed.
        nRooms::InstallHooks(nullptr);
        nRooms::ResetRooms();
        FreeAllLocalizedTextTables();
        cConfigManager::Destroy();
    }

    void StartSet() {
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(manager->ConfigFile(), nullptr);
    }

    // Saves the set and reads it again, as the next run would.
    void Restart() {
        // The manager is destroyed after saving, so whatever is read afterwards came from the file
        // and not from memory.
        ASSERT_TRUE(SaveConfiguration());
        cConfigManager::Destroy();
        StartSet();
    }

    cConfigFile& Config() { return *cConfigManager::Get()->ConfigFile(); }

    // The order of these members matters: the base path is taken from the folder, and the
    // environment value from the base path.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cRecordingRoomHooks mHooks;
    cPanelState mPanel;
    cAIRequester* mWindow = nullptr;
};

// Bin order comes first, then the windows, then the keys. The section is a parameter because an
// export runs the same steps with "Room".
const std::vector<std::string> kSaveSequence(const std::string& section) {
    return {"store order", "panel save " + section, "save keys " + section};
}

// The 320 is kPluginMessageLoadRoom. The panel's load must fall between "freeze" and "unfreeze",
// and "relayout" must follow "unlock"; a changed order in LoadRoomFrom fails the tests that use
// this list.
const std::vector<std::string> kLoadSequence(const std::string& section) {
    return {"request redraw",
            "load keys " + section,
            "plug-ins 320 " + section,
            "lock",
            "freeze",
            "panel load " + section,
            "sort",
            "unfreeze",
            "open bins",
            "unlock",
            "relayout",
            "redraw"};
}

std::vector<std::string> RoomsJoined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(RoomsTest, FirstSwitchSavesNothingAndLoadsTheRoomEntered) {
    nRooms::SwitchRoom(u"Room-2", false);
    // No save steps come before the load, because no room was current to be saved.
    EXPECT_EQ(mHooks.calls, kLoadSequence("Room-2"));
    EXPECT_EQ(nRooms::GetCurrentRoomName(), cWString(u"Room-2"));
    EXPECT_FALSE(Config().HasSection(u"Room-1"));
}

TEST_F(RoomsTest, SwitchingSavesTheRoomLeftAndBringsEachRoomsWorkspaceBack) {
    nRooms::SwitchRoom(u"Room-1", false);
    mPanel.value = 11;
    mHooks.binding = cWString(u"Undo");
    // Drops the calls of the first switch, so the comparison below covers the second one alone.
    mHooks.calls.clear();

    nRooms::SwitchRoom(u"Room-2", false);
    EXPECT_EQ(mHooks.calls, RoomsJoined(kSaveSequence("Room-1"), kLoadSequence("Room-2")));
    EXPECT_EQ(Config().GetInt(u"Room-1", u"Panel-Value", 0), 11);
    EXPECT_EQ(Config().GetString(u"Room-1", u"Keyboard-a", u""), cWString(u"Undo"));
    // Room 2 holds nothing yet: the panel and the key keep what they had.
    EXPECT_EQ(mPanel.value, 11);
    EXPECT_EQ(mHooks.binding, cWString(u"Undo"));

    // These values are set while room 2 is current, so leaving it stores 22 and "none" there, and
    // room 1 brings back its own 11 and "Undo".
    mPanel.value = 22;
    mHooks.binding = cWString();
    nRooms::SwitchRoom(u"Room-1", false);
    EXPECT_EQ(mPanel.value, 11);
    EXPECT_EQ(mHooks.binding, cWString(u"Undo"));
    EXPECT_EQ(Config().GetString(u"Room-2", u"Keyboard-a", u""), cWString(u"none"));

    // "none" in any case clears the binding.
    for (const char16_t* none : {u"none", u"NONE", u"None"}) {
        // A binding is put back each time, so that an empty one afterwards proves the load cleared
        // it.
        mHooks.binding = cWString(u"Redo");
        Config().SetString(u"Room-2", u"Keyboard-a", none);
        // LoadRoom is used because it saves nothing first. From the second pass on room 2 is
        // current, and SwitchRoom would write "Redo" over the value set on the line above.
        nRooms::LoadRoom(u"Room-2");
        EXPECT_TRUE(mHooks.binding.IsEmpty()) << Narrow(cWString(none));
        EXPECT_EQ(mPanel.value, 22);
    }
}

TEST_F(RoomsTest, SwitchingToTheCurrentRoomSavesAndRereadsIt) {
    nRooms::SwitchRoom(u"Room-3", false);
    mPanel.value = 5;
    mHooks.calls.clear();
    nRooms::SwitchRoom(u"Room-3", false);
    // The save comes before the load, so the 5 set since entering is stored and then read back
    // instead of being lost.
    EXPECT_EQ(mHooks.calls, RoomsJoined(kSaveSequence("Room-3"), kLoadSequence("Room-3")));
    EXPECT_EQ(mPanel.value, 5);
}

TEST_F(RoomsTest, KeepingTheLayoutMovesTheWorkspaceIntoTheRoomClicked) {
    nRooms::SwitchRoom(u"Room-1", false);
    mPanel.value = 7;
    mHooks.calls.clear();
    nRooms::SwitchRoom(u"Room-4", true);
    // Only the save of the room left is recorded. No load follows, so room 4 takes over the live
    // value 7 without reading its section.
    EXPECT_EQ(mHooks.calls, kSaveSequence("Room-1"));
    EXPECT_EQ(nRooms::GetCurrentRoomName(), cWString(u"Room-4"));
    EXPECT_EQ(mPanel.value, 7);

    // Leaving room 4 stores this 8 in its section, while room 1 still holds the 7 saved when it
    // was left.
    mPanel.value = 8;
    nRooms::SwitchRoom(u"Room-1", false);
    EXPECT_EQ(Config().GetInt(u"Room-4", u"Panel-Value", 0), 8);
    EXPECT_EQ(mPanel.value, 7);
}

TEST_F(RoomsTest, ASavedRoomIsThereForTheNextRun) {
    nRooms::LoadRoom(u"Room-2");
    mPanel.value = 42;
    // The comma checks that a list of several actions comes back from the file in one piece.
    mHooks.binding = cWString(u"Copy,Paste");
    nRooms::SaveRoom(nRooms::GetCurrentRoomName());
    Restart();

    // The live values are wiped first, since a load that found no keys would keep them and the
    // test would pass without reading anything.
    mPanel.value = 0;
    mHooks.binding = cWString();
    nRooms::ResetRooms();
    nRooms::LoadRoom(u"Room-2");
    EXPECT_EQ(mPanel.value, 42);
    EXPECT_EQ(mHooks.binding, cWString(u"Copy,Paste"));
}

TEST_F(RoomsTest, DisplayNames) {
    // 75012 is the default name's text for room 3: 75010 + 3 - 1.
    SetLocalizedText(nullptr, 75012, "Painting", 0, cWString(u"Painting"));
    EXPECT_EQ(nRooms::GetRoomDisplayName(u"Room-3"), cWString(u"Painting"));

    nRooms::SetRoomDisplayName(u"Room-3", u"Ink");
    EXPECT_EQ(nRooms::GetRoomDisplayName(u"Room-3"), cWString(u"Ink"));
    EXPECT_EQ(Config().GetString(u"Room-3", u"RoomName", u""), cWString(u"Ink"));

    // A name other than the four rooms is a section all the same, but has no display name.
    for (const char16_t* other : {u"Room-5", u"room-1", u"Room", u""}) {
        nRooms::SetRoomDisplayName(other, u"X");
        EXPECT_TRUE(nRooms::GetRoomDisplayName(other).IsEmpty()) << Narrow(cWString(other));
        // Looking for the key itself shows that the write was ignored, which an empty display name
        // alone would not prove.
        EXPECT_FALSE(Config().HasKey(other, u"RoomName")) << Narrow(cWString(other));
    }
}

TEST_F(RoomsTest, ExportThenImportBringsTheWorkspaceBackWithoutChangingTheRoom) {
    nRooms::SwitchRoom(u"Room-1", false);
    mPanel.value = 31;
    mHooks.binding = cWString(u"Flip");
    const std::string path = mBase + "/export/my room.ini";
    std::filesystem::create_directories(mBase + "/export");
    // The target already holds another section and an older value of the panel, so the export has
    // to drop the first and replace the second with 31.
    WriteTestFile(path, "[Old]\nstale=1\n[Room]\npanel-value=1\n");
    mHooks.calls.clear();
    ASSERT_EQ(nRooms::ExportRoomFile(PathOf(path)), 0);
    // The steps are those of any save, but under section "Room" and not under the current
    // "Room-1".
    EXPECT_EQ(mHooks.calls, kSaveSequence("Room"));

    cConfigFile written(PathOf(path));
    EXPECT_FALSE(written.HasSection(u"Old"));
    EXPECT_EQ(written.GetInt(u"Room", u"Panel-Value", 0), 31);
    EXPECT_EQ(written.GetString(u"Room", u"Keyboard-a", u""), cWString(u"Flip"));

    mPanel.value = 0;
    mHooks.binding = cWString();
    mHooks.calls.clear();
    ASSERT_EQ(nRooms::ImportRoomFile(PathOf(path)), 0);
    EXPECT_EQ(mHooks.calls, kLoadSequence("Room"));
    EXPECT_EQ(mPanel.value, 31);
    EXPECT_EQ(mHooks.binding, cWString(u"Flip"));
    // An import changes the workspace only, so the next switch saves the imported state into room
    // 1.
    EXPECT_EQ(nRooms::GetCurrentRoomName(), cWString(u"Room-1"));
}

TEST_F(RoomsTest, ImportRefusesFilesThatAreNoRoom) {
    struct cCase {
        const char* name;
        std::string content; // empty: no file
        int64_t size;        // a file of this many bytes instead, when not 0
        int32_t result;
    };
    const cCase cases[] = {
        {"missing", "", 0, FourCC("open")},
        {"no section", "[Other]\npanel-value=9\n", 0, FourCC("nsec")},
        {"not a configuration file", std::string(64, '\x01'), 0, FourCC("nsec")},
        {"too large", "", nRooms::kMaxRoomFileSize + 1, FourCC("size")},
    };
    for (const cCase& c : cases) {
        const std::string path = mBase + "/import " + c.name + ".ini";
        if (!c.content.empty()) {
            WriteTestFile(path, c.content);
        } else if (c.size != 0) {
            // The section is present before the file is stretched, so the size alone can be the
            // reason for refusing it.
            WriteTestFile(path, "[Room]\n");
            std::filesystem::resize_file(path, uintmax_t(c.size));
        }
        mHooks.calls.clear();
        mPanel.value = 3;
        EXPECT_EQ(nRooms::ImportRoomFile(PathOf(path)), c.result) << c.name;
        // An empty list shows that the refusal came before the first step of a load: even the
        // redraw request was not made.
        EXPECT_TRUE(mHooks.calls.empty()) << c.name;
        EXPECT_EQ(mPanel.value, 3) << c.name;
    }
    // A folder is no file either.
    EXPECT_EQ(nRooms::ImportRoomFile(PathOf(mBase)), FourCC("open"));
}

TEST_F(RoomsTest, AFailedExportLeavesTheOldFile) {
    // The target's folder is a file: nothing can be written there.
    WriteTestFile(mBase + "/blocker", "x");
    // Only a code other than 0 is expected, because which one it is depends on how the save fails.
    EXPECT_NE(nRooms::ExportRoomFile(PathOf(mBase + "/blocker/room.ini")), 0);
    EXPECT_EQ(ReadTestFile(mBase + "/blocker"), "x");
}

} // namespace

TEST_F(RoomsTest, WithoutInstalledHooksEachRoomKeepsItsOwnKeyBindings) {
    // From here on the default hooks read and write the program's key table, while the panel still
    // logs to the recorder's list.
    nRooms::InstallHooks(nullptr);
    RebuildActionTable();
    ApplyDefaultKeyBindings();
    nRooms::SwitchRoom(u"Room-1", false);
    SetKeyBinding("H", "Undo,Copy");
    // A null action list unbinds the key, which the room then stores as "none".
    SetKeyBinding("Ctrl S", nullptr);

    nRooms::SwitchRoom(u"Room-2", false);
    EXPECT_EQ(Config().GetString(u"Room-1", u"Keyboard-H", u""), cWString(u"Undo,Copy"));
    EXPECT_EQ(Config().GetString(u"Room-1", u"Keyboard-Ctrl S", u""), cWString(u"none"));
    // This key was not touched by the test: a save writes the default bindings too, not just the
    // changed ones.
    EXPECT_EQ(Config().GetString(u"Room-1", u"Keyboard-equal", u""), cWString(u"DisplayAllLayer"));
    // Room 2 holds no keys yet: the bindings stay; then they change in room 2 only.
    EXPECT_STREQ(FindKeyBinding("h")->actionList, "Undo,Copy");
    SetKeyBinding("H", "Paste");
    SetKeyBinding("Ctrl S", "SaveProject");

    nRooms::SwitchRoom(u"Room-1", false);
    // The key was set as "H" and is found as "h", so the lookup does not depend on the case of the
    // name.
    EXPECT_STREQ(FindKeyBinding("h")->actionList, "Undo,Copy");
    // The entry is still found after the load; "none" empties its action list and does not remove
    // the key.
    EXPECT_EQ(FindKeyBinding("ctrl s")->actionList, nullptr);
    nRooms::SwitchRoom(u"Room-2", false);
    EXPECT_STREQ(FindKeyBinding("h")->actionList, "Paste");
    EXPECT_STREQ(FindKeyBinding("ctrl s")->actionList, "SaveProject");
    // Both tables are global and the fixture's TearDown does not free them, so this test frees
    // what it built.
    FreeKeyBindings();
    FreeActionTable();
}
