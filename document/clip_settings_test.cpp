#include "document/clip_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

namespace {

std::u16string Str(const cWString& text) {
    return std::u16string(text.View());
}

// Keeps the configuration set in a map and gives fixed program texts and time.
class cFakeProgram : public nClipInfo::cClipInfoHooks {
public:
    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        auto found = values.find(Str(section) + u"/" + Str(key));
        return found == values.end() ? defaultValue : cWString(found->second.c_str());
    }
    int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value) override {
        values[Str(section) + u"/" + Str(key)] = Str(value);
        return 1;
    }
    cWString GetUserText(int32_t index) override { return index == 1 ? first : second; }
    cWString GetVersionText() override { return cWString(u"7.1"); }
    time_t Now() override { return now; }

    std::map<std::u16string, std::u16string> values;
    cWString first;
    cWString second;
    time_t now = 0;
};

class ClipSettingsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = LayerDefaults();
        nClipInfo::InstallHooks(&mProgram);
    }
    void TearDown() override {
        nClipInfo::InstallHooks(nullptr);
        LayerDefaults() = mSaved;
    }

    cFakeProgram mProgram;
    cLayerDefaults mSaved;
};

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return mktime(&parts);
}

TEST(ClipSettingsText, TemplateFileNamesKeepOnlySafeCharacters) {
    struct {
        const char16_t* typed;
        const char16_t* file;
    } const cases[] = {
        {u"My clip/2", u"My clip_2"},
        {u"a.b-c_d 9", u"a.b-c_d 9"},
        {u"../up", u".._up"},
        {u"x\\y:z*\u00e9", u"x_y_z__"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(nClipInfo::MakeTemplateFileName(cWString(c.typed))), c.file) << Str(cWString(c.typed)).size();
    }
}

TEST(ClipSettingsText, MarksAreEachFollowedByABlank) {
    cValueArray<int32_t> marks;
    EXPECT_EQ(Str(nClipInfo::FormatMarks(marks)), u"");
    marks.Append(3);
    marks.Append(8);
    marks.Append(-2);
    EXPECT_EQ(Str(nClipInfo::FormatMarks(marks)), u"3 8 -2 ");
}

TEST_F(ClipSettingsProgram, CreationInfoNamesAuthorTimeAndProgram) {
    mProgram.now = LocalTime(2024, 3, 5, 7, 8, 9);
    struct {
        const char16_t* first;
        const char16_t* second;
        const char16_t* author;
    } const cases[] = {
        {u"Ann", u"", u"Ann"},
        {u"Ann", u"Lee", u"Ann Lee"},
        {u"", u"Lee", u" Lee"},
    };
    for (const auto& c : cases) {
        mProgram.first = cWString(c.first);
        mProgram.second = cWString(c.second);
        cConfigFile info;
        nClipInfo::WriteCreationInfo(info);
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreateBy")), c.author);
        EXPECT_EQ(Str(info.GetValue(u"Info", u"UserInfo1")), c.first);
        EXPECT_EQ(Str(info.GetValue(u"Info", u"UserInfo2")), c.second);
        EXPECT_EQ(Str(info.GetValue(u"Info", u"UserInfo3")), u"2024:03:05 07:08:09");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationDate")), u"2024:03:05 07:08:09");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationVersion")), u"7.1");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationOS")), u"WIN64");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationBuild")), u"Nov  2 2017");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationHost")), u"CRV Studio 11 (7.1)");
    }
}

TEST_F(ClipSettingsProgram, LayerDefaultsReadMissingKeysAsThePresentValues) {
    LayerDefaults() = cLayerDefaults{true, false, true, 4, 1, 3};
    LoadLayerDefaults();
    const cLayerDefaults& read = LayerDefaults();
    EXPECT_TRUE(read.autoBreakInstance);
    EXPECT_FALSE(read.autoCreateInstance);
    EXPECT_TRUE(read.lockPosition);
    EXPECT_EQ(read.colorGroup, 4);
    EXPECT_EQ(read.preBehaviour, 1);
    EXPECT_EQ(read.postBehaviour, 3);
}

TEST_F(ClipSettingsProgram, LayerDefaultsReadStoredTextAsDecimalNumbers) {
    mProgram.values = {
        {u"LayerDefault/AutoBreakInstance", u"0"},
        {u"LayerDefault/AutoStretchLayer", u"5"},
        {u"LayerDefault/Group", u"12"},
        {u"LayerDefault/PreBehavior", u"2"},
        {u"LayerDefault/PostBehavior", u"010"},
        {u"LayerDefault/LockPosition", u"-1"},
    };
    LayerDefaults() = cLayerDefaults{true, false, false, 0, 0, 0};
    LoadLayerDefaults();
    const cLayerDefaults& read = LayerDefaults();
    EXPECT_FALSE(read.autoBreakInstance);
    EXPECT_TRUE(read.autoCreateInstance);
    EXPECT_TRUE(read.lockPosition);
    EXPECT_EQ(read.colorGroup, 12);
    EXPECT_EQ(read.preBehaviour, 2);
    EXPECT_EQ(read.postBehaviour, 10);
}

TEST_F(ClipSettingsProgram, LayerDefaultsAreSavedAsDecimalTextAndReadBack) {
    LayerDefaults() = cLayerDefaults{false, true, true, 7, 2, 1};
    SaveLayerDefaults();
    const std::map<std::u16string, std::u16string> expected = {
        {u"LayerDefault/AutoBreakInstance", u"0"},
        {u"LayerDefault/AutoStretchLayer", u"1"},
        {u"LayerDefault/Group", u"7"},
        {u"LayerDefault/PreBehavior", u"2"},
        {u"LayerDefault/PostBehavior", u"1"},
        {u"LayerDefault/LockPosition", u"1"},
    };
    EXPECT_EQ(mProgram.values, expected);
    LayerDefaults() = cLayerDefaults{};
    LoadLayerDefaults();
    const cLayerDefaults& read = LayerDefaults();
    EXPECT_FALSE(read.autoBreakInstance);
    EXPECT_TRUE(read.autoCreateInstance);
    EXPECT_TRUE(read.lockPosition);
    EXPECT_EQ(read.colorGroup, 7);
    EXPECT_EQ(read.preBehaviour, 2);
    EXPECT_EQ(read.postBehaviour, 1);
}

// A clip on a 30 frames-per-second storyboard (or on none), not made current.
class ClipTemplate : public ::testing::Test {
protected:
    cMultiProject* NewClip(const char16_t* name, bool onStoryboard) {
        if (onStoryboard) {
            mDocument = std::make_unique<cStoryboard>(64, 48, 30.0, 1.0, 0, 0);
        }
        mClip = new cMultiProject(64, 48, cWString(name), 30.0, 1.0, 1, 0, mDocument.get());
        return mClip;
    }
    void TearDown() override {
        if (mClip) {
            cMultiProject::Close(mClip);
        }
        mDocument.reset();
    }
    static std::u16string Value(const cConfigFile& file, const char16_t* section, const char16_t* key) {
        return Str(file.GetValue(section, key));
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};

TEST_F(ClipTemplate, ProjectSectionDescribesTheClip) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cMultiProject* clip = NewClip(u"/shots/My scene.cvs", true);
    ASSERT_TRUE(clip->HasLayers());
    clip->SetPixelAspect(2.0);
    clip->SetStartFrame(5);
    clip->mBackgroundColor1 = 0xffe9e9e9;
    clip->mBackgroundColor2 = 0x80102030;
    clip->mBackgroundFlags = 0xff;
    clip->mMarks.Append(3);
    clip->mMarks.Append(8);
    cConfigFile file;
    nClipInfo::WriteProjectTemplate(file, *clip, cWString(u"Typed/name"));
    EXPECT_EQ(Value(file, u"project", u"projectname"), u"My scene");
    EXPECT_EQ(Value(file, u"project", u"name"), u"Typed/name");
    EXPECT_EQ(Value(file, u"project", u"width"), u"64");
    EXPECT_EQ(Value(file, u"project", u"height"), u"48");
    EXPECT_EQ(Value(file, u"project", u"aspectratio"), u"0.5");
    EXPECT_EQ(Value(file, u"project", u"framerate"), u"30");
    EXPECT_EQ(Value(file, u"project", u"fieldorder"), u"1");
    EXPECT_EQ(Value(file, u"project", u"startframe"), Str(cWString::Format(u"%d", clip->GetStartFrame())));
    EXPECT_EQ(Value(file, u"project", u"bgcolor1"), u"233 233 233 255");
    EXPECT_EQ(Value(file, u"project", u"bgcolor2"), u"16 32 48 128");
    EXPECT_EQ(Value(file, u"project", u"bgmode"), u"24");
    EXPECT_EQ(Value(file, u"project", u"marks"), u"3 8 ");
    EXPECT_EQ(Value(file, u"project", u"currentlayer"), u"0");
    EXPECT_EQ(Value(file, u"project", u"layercount"), u"1");
}

TEST_F(ClipTemplate, WithoutStoryboardOrPixelAspectTheFixedValuesAreWritten) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cMultiProject* clip = NewClip(u"plain", false);
    clip->mPixelAspect = 0.0;
    cConfigFile file;
    nClipInfo::WriteProjectTemplate(file, *clip, cWString(u"t"));
    EXPECT_EQ(Value(file, u"project", u"projectname"), u"plain");
    EXPECT_EQ(Value(file, u"project", u"aspectratio"), u"1");
    EXPECT_EQ(Value(file, u"project", u"framerate"), u"24");
    EXPECT_EQ(Value(file, u"project", u"marks"), u"");
}

TEST_F(ClipTemplate, LayerSectionsCarryEveryLayerField) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cMultiProject* clip = NewClip(u"c", true);
    cLayer* layer = clip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    layer->mName = cWString(u"Ink");
    layer->mDensity = 128;
    layer->mFlags = cLayer::kFlagLockPosition | cLayer::kFlagHidden;
    layer->mColorGroup = 6;
    layer->mPreBehaviour = cLayer::kBehaviourRepeat;
    layer->mPostBehaviour = cLayer::kBehaviourHold;
    layer->mSmall = 1;
    layer->mAllIcons = 0;
    cConfigFile file;
    nClipInfo::WriteProjectTemplate(file, *clip, cWString(u"t"));
    EXPECT_EQ(Value(file, u"layer0", u"name"), u"Ink");
    EXPECT_EQ(Value(file, u"layer0", u"type"), Str(cWString::Format(u"%d", layer->mType)));
    EXPECT_EQ(Value(file, u"layer0", u"density"), u"128");
    EXPECT_EQ(Value(file, u"layer0", u"flags"), u"33");
    EXPECT_EQ(Value(file, u"layer0", u"uicolor"), u"6");
    EXPECT_EQ(Value(file, u"layer0", u"prebehavior"), u"1");
    EXPECT_EQ(Value(file, u"layer0", u"postbehavior"), u"3");
    EXPECT_EQ(Value(file, u"layer0", u"firstimage"), Str(cWString::Format(u"%d", layer->mFirstFrame)));
    EXPECT_EQ(Value(file, u"layer0", u"lastimage"), Str(cWString::Format(u"%d", layer->mLastFrame)));
    EXPECT_EQ(Value(file, u"layer0", u"small"), u"1");
    EXPECT_EQ(Value(file, u"layer0", u"allicons"), u"0");
    EXPECT_FALSE(file.HasSection(u"layer1"));
}

TEST_F(ClipTemplate, InformationKeepsDisplayValuesAndStampsTheLastChange) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cFakeProgram program;
    program.first = cWString(u"Ann");
    program.second = cWString(u"Lee");
    program.now = LocalTime(2025, 12, 31, 23, 59, 58);
    nClipInfo::InstallHooks(&program);
    cMultiProject* clip = NewClip(u"c", true);
    clip->mAttenuation = 0.75;
    clip->mAttenuationActive = 1;
    clip->mCheckboardValue1 = 0.25;
    clip->mCheckboardValue2 = -0.5;
    clip->SaveSettings();
    nClipInfo::InstallHooks(nullptr);
    const cConfigFile& info = clip->mInformation;
    EXPECT_EQ(Value(info, u"Info", u"CreateBy"), u"Ann Lee");
    EXPECT_EQ(Value(info, u"Info", u"CreationDate"), u"2025:12:31 23:59:58");
    EXPECT_EQ(Value(info, u"Info", u"LastChangeBy"), u"Ann Lee");
    EXPECT_EQ(Value(info, u"Info", u"LastChangeVersion"), u"7.1");
    EXPECT_EQ(Value(info, u"Info", u"LastChangeDate"), u"2025:12:31 23:59:58");
    EXPECT_EQ(Value(info, u"Layers", u"Attenuation"), u"0.75");
    EXPECT_EQ(Value(info, u"Layers", u"AttenuationActivate"), u"1");
    EXPECT_EQ(Value(info, u"LayersScribbles", u"CheckBoardValue1"), u"0.25");
    EXPECT_EQ(Value(info, u"LayersScribbles", u"CheckBoardValue2"), u"-0.5");

    clip->mAttenuation = 0.0;
    clip->mAttenuationActive = 0;
    clip->mCheckboardValue1 = 0.0;
    clip->mCheckboardValue2 = 0.0;
    clip->LoadSettings(true, nullptr);
    EXPECT_EQ(clip->mAttenuation, 0.75);
    EXPECT_EQ(clip->mAttenuationActive, 1);
    EXPECT_EQ(clip->mCheckboardValue1, 0.25);
    EXPECT_EQ(clip->mCheckboardValue2, -0.5);

    // Missing keys read their defaults; "on" reads as true.
    clip->mInformation.Clear();
    clip->mInformation.SetString(u"Layers", u"AttenuationActivate", u"on");
    nClipInfo::LoadClipInformation(*clip);
    EXPECT_EQ(clip->mAttenuation, 0.2);
    EXPECT_EQ(clip->mAttenuationActive, 1);
    EXPECT_EQ(clip->mCheckboardValue1, 0.1);
    EXPECT_EQ(clip->mCheckboardValue2, -0.1);
}

// The user's answer to the name request and the configuration folder, in a fresh temporary folder.
class cTemplateProgram : public cFakeProgram {
public:
    bool RequestString(const cWString& prompt, cWString& text) override {
        prompts.push_back(Str(prompt));
        prefills.push_back(Str(text));
        if (!answer) {
            return false;
        }
        text = cWString(answer);
        return true;
    }
    cFilePath GetConfigFolder() override { return cFilePath(cWString(folder.c_str())); }

    const char16_t* answer = nullptr;
    std::u16string folder;
    std::vector<std::u16string> prompts;
    std::vector<std::u16string> prefills;
};

class ProjectTemplateFile : public ClipTemplate {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/clip_template_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        mProgram.folder = std::u16string(mRoot.begin(), mRoot.end());
        nClipInfo::InstallHooks(&mProgram);
        ASSERT_TRUE(mDiskMap.IsOpen());
        NewClip(u"/shots/My scene.cvs", true);
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    }
    void TearDown() override {
        nClipInfo::InstallHooks(nullptr);
        ClipTemplate::TearDown();
        std::filesystem::remove_all(mRoot);
    }
    std::filesystem::path Templates() const { return std::filesystem::path(mRoot) / "templates"; }

    cTemplateProgram mProgram;
    std::string mRoot;
};

TEST_F(ProjectTemplateFile, CancelOrAnUnusableNameWritesNothing) {
    for (const char16_t* answer : {static_cast<const char16_t*>(nullptr), u"", u".", u".."}) {
        mProgram.answer = answer;
        nClipInfo::SaveProjectTemplate();
        EXPECT_FALSE(std::filesystem::exists(Templates()));
    }
    EXPECT_EQ(mProgram.prefills, std::vector<std::u16string>(4, u"My scene"));
    const std::u16string prompt = Str(nBase::nUserInteraction::LocalizedText(23003));
    EXPECT_EQ(mProgram.prompts, std::vector<std::u16string>(4, prompt));
}

TEST_F(ProjectTemplateFile, TheTypedNameBecomesASafeFileNameAndAnOldFileIsReplaced) {
    mProgram.answer = u"My clip/2";
    std::filesystem::create_directories(Templates());
    {
        cConfigFile old(cFilePath(cWString((mProgram.folder + u"/templates/My clip_2").c_str())));
        old.SetString(u"layer7", u"name", u"stale");
        ASSERT_EQ(old.Save(), 0);
    }
    nClipInfo::SaveProjectTemplate();
    const std::filesystem::path written = Templates() / "My clip_2";
    ASSERT_TRUE(std::filesystem::is_regular_file(written));
    const cConfigFile file(cFilePath(cWString((mProgram.folder + u"/templates/My clip_2").c_str())));
    EXPECT_EQ(Value(file, u"project", u"name"), u"My clip/2");
    EXPECT_EQ(Value(file, u"project", u"projectname"), u"My scene");
    EXPECT_EQ(Value(file, u"project", u"layercount"), u"1");
    EXPECT_TRUE(file.HasSection(u"layer0"));
    EXPECT_FALSE(file.HasSection(u"layer7"));
}

TEST_F(ProjectTemplateFile, TheTemplatesFolderIsMadeWhenMissing) {
    mProgram.answer = u"plain";
    ASSERT_FALSE(std::filesystem::exists(Templates()));
    nClipInfo::SaveProjectTemplate();
    EXPECT_TRUE(std::filesystem::is_regular_file(Templates() / "plain"));
}

} // namespace
