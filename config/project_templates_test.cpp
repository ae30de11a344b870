#include "config/project_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

namespace fs = std::filesystem;

class ProjectTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        SetTemplateName(u"");
    }
    void TearDown() override { cConfigManager::Destroy(); }

    std::string Templates() const { return mBase + "/root/default/templates"; }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(ProjectTemplatesTest, MissingFolderCannotBeListed) {
    std::vector<sProjectTemplate> list{{u"stale", u""}};
    EXPECT_FALSE(ListProjectTemplates(list));
    EXPECT_TRUE(list.empty());
}

TEST_F(ProjectTemplatesTest, FilesAreListedWithTheirNamesAndFoldersSkipped) {
    WriteTestFile(Templates() + "/hd", "[Project]\nName=HD 1080\nwidth=1920\n");
    WriteTestFile(Templates() + "/plain", "[project]\nwidth=640\n");
    fs::create_directories(Templates() + "/sub");
    std::vector<sProjectTemplate> list;
    ASSERT_TRUE(ListProjectTemplates(list));
    std::sort(list.begin(), list.end(),
              [](const sProjectTemplate& a, const sProjectTemplate& b) { return Narrow(a.fileName) < Narrow(b.fileName); });
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(Narrow(list[0].fileName), "hd");
    EXPECT_EQ(Narrow(list[0].Label()), "HD 1080");
    EXPECT_EQ(Narrow(list[1].name), "");
    EXPECT_EQ(Narrow(list[1].Label()), "plain");
    EXPECT_EQ(Narrow(ProjectTemplatePath(u"hd").GetText()), Templates() + "/hd");
}

TEST_F(ProjectTemplatesTest, CurrentNameIsKeptInTheSetsConfiguration) {
    SetTemplateName(u"hd");
    SaveTemplateName();
    EXPECT_EQ(Narrow(GetConfigString(u"Config", u"Template", u"none")), "hd");
    SetTemplateName(u"");
    SaveTemplateName();
    EXPECT_EQ(Narrow(GetConfigString(u"Config", u"Template", u"none")), "");
}

TEST_F(ProjectTemplatesTest, StartReadsTheStoredNameAndAMissingKeyAsNone) {
    SetTemplateName(u"stale");
    LoadTemplateName();
    EXPECT_EQ(Narrow(GetTemplateName()), "");
    SetConfigString(u"Config", u"Template", u"wide");
    LoadTemplateName();
    EXPECT_EQ(Narrow(GetTemplateName()), "wide");
}

} // namespace
