// cv_lighttablemode through the dispatcher: it answers the light-table state as it was, in its text form, and changes
// what its words name; unknown words and values change nothing.
#include <gtest/gtest.h>

#include <string>

#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "foundation/internal/text_test_support.h"
#include "mainwindow/mark_commands.h"
#include "panels/lighttable/light_table_settings.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// The handler table and the light-table settings are global to the process, so the fixture saves
// or resets them around the test to keep one test from affecting another.
class LightTableCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        // Saved before InstallMarkCommands changes the table, so that TearDown puts back the
        // handlers from before the test.
        for (int32_t i = 0; i < kCommandRowCount; ++i)
            mHandlers[i] = CommandTable[i].handler;
        mDocument = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        InstallMarkCommands();
        cPanellighttable& s = GetLightTableSettings();
        s.Reset();
        s.Active = 1;
        s.Interval = 0;
        s.PrevMode = 1;
        s.NextMode = 3;
        s.Opacity = 80;
        s.Front = 0;
        s.MarkColor = 0;
        for (int32_t slot = 0; slot < cPanellighttable::kSlots; ++slot)
            s.LevelOn[slot] = 0;
        s.LevelOn[9] = 1; // the level just before the frame
        s.LevelPercent[9] = 60;
    }
    void TearDown() override {
        GetLightTableSettings().Reset();
        for (int32_t i = 0; i < kCommandRowCount; ++i)
            CommandTable[i].handler = mHandlers[i];
        CloseDocumentsOpenedSince(mDocumentsBefore);
    }
    // Narrows each UTF-16 unit to one char, which is exact only for ASCII; the answers compared
    // here are plain ASCII.
    static std::string Run(const std::string& text) {
        const cWString answer = RunCommandToString(Wide(text));
        return std::string(answer.View().begin(), answer.View().end());
    }

    // Initialised before SetUp runs, so the count leaves out the document made there and TearDown
    // closes it.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    tCommandHandler mHandlers[kCommandRowCount] = {};
};

TEST_F(LightTableCommand, AnswersTheSettingsBeforeAndAppliesTheWords) {
    // Follows from SetUp: interval 0 reads Instance, previous mode 1 Color, next mode 3 Tint,
    // front 0 Back, and slot 9 gives "Value -1 60".
    const std::string head = "Interval Instance ModePrev Color ModeNext Tint Density 80 BlendMode Back Value -1 60 "
                             "Value 1 0 ";
    const std::string before = Run("cv_lighttablemode");
    EXPECT_EQ(before.substr(0, head.size()), head);
    EXPECT_NE(before.find(" Active 1 OoPAntiAliasing 0 OoPLinkAll 0 "), std::string::npos) << before;
    // The command changes the settings but must still answer the text from before the change,
    // hence the comparison with the first answer.
    EXPECT_EQ(Run("cv_lighttablemode interval bookmark modeprev range density 150 blendmode front imagemarkcolor 4 "
                  "value 2 35 value -1 0 active off oopvalueactivate -2 1 oopvalueposition -2 7 -3"),
              before);
    const cPanellighttable& s = GetLightTableSettings();
    EXPECT_EQ(s.Active, 0);
    EXPECT_EQ(s.Interval, 2);
    EXPECT_EQ(s.PrevMode, 2);
    // The density of 150 given above is limited to 100.
    EXPECT_EQ(s.Opacity, 100);
    EXPECT_EQ(s.Front, 1);
    EXPECT_EQ(s.MarkColor, 4);
    const std::string after = Run("cv_lighttablemode");
    const std::string changed = "Interval Bookmark ModePrev Range ModeNext Tint Density 100 BlendMode Front "
                                "Value -1 0 Value 1 0 Value -2 0 Value 2 35 ";
    // Only the start is compared. The levels run outwards by turns, -1, 1, -2, 2, so the new 35 at
    // level 2 comes fourth.
    EXPECT_EQ(after.substr(0, changed.size()), changed);
    EXPECT_NE(after.find("OoPValueActivate -2 1 OoPValuePosition -2 7 -3 "), std::string::npos) << after;
    // Values outside their lists and unknown keys change nothing; toggle turns it back on.
    Run("cv_lighttablemode interval sometimes modenext sideways blendmode middle value 11 50 colour red active toggle");
    const std::string last = Run("cv_lighttablemode");
    // The same text as before shows that none of the wrong words took effect, while the valid
    // toggle at the end of that line was still applied.
    EXPECT_EQ(last.substr(0, changed.size()), changed);
    EXPECT_NE(last.find(" Active 1 "), std::string::npos);
    // Switches off again what the first command switched on for level -2.
    Run("cv_lighttablemode oopvalueactivate -2 0");
}

} // namespace
