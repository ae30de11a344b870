/*
 * Checks what the clip settings, the layer defaults and the project templates write and how they
 * read it back. Small fakes are installed through InstallHooks calls and stand in for the program,
 * the guideline lists, the sound mixer and the effect panel; they answer with fixed values and
 * record the calls they get. Those hooks, the layer defaults and the frame display mode are shared
 * by the whole process, so each test that changes one puts it back, and hooks go before the fake
 * behind them does. The fixtures build on each other: one owns a clip and perhaps its storyboard,
 * the next adds a temporary configuration folder and makes the clip current, and the last applies
 * template text to that clip. Most tests write a value, overwrite it in memory, load again and
 * compare.
 */
#include "document/clip_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/internal/clip_info_test_support.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/time_code.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

// Keeps the configuration set in a map and gives fixed program texts and time.
class cFakeProgram : public cMapConfig {
public:
    // Index 1 gives the first text and any other index the second, so a call with a wrong index
    // shows up as the second text.
    cWString GetUserText(int32_t index) override { return index == 1 ? first : second; }
    cWString GetVersionText() override { return cWString(u"7.1"); }
    // A fixed time lets the stamps be compared as whole texts instead of against a moving clock.
    time_t Now() override { return now; }

    cWString first;
    cWString second;
    // Seconds as `time_t`; a test that checks stamps sets it through LocalTime, so that formatting
    // it as local time gives the same fields back.
    time_t now = 0;
};

// Runs a test with the fake program installed and puts the process-wide layer defaults back
// afterwards. The tests assign to LayerDefaults() freely, which would otherwise change the layers
// made by tests that run later.
class ClipSettingsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before the test body can assign to the defaults; TearDown writes this copy back.
        mSaved = LayerDefaults();
        nClipInfo::InstallHooks(&mProgram);
    }
    void TearDown() override {
        // The hook pointer refers to a member of this fixture, so it is taken out while that
        // member still exists.
        nClipInfo::InstallHooks(nullptr);
        LayerDefaults() = mSaved;
    }

    cFakeProgram mProgram;
    cLayerDefaults mSaved;
};

// Turns calendar fields in local time into a `time_t`. `struct tm` counts years from 1900 and
// months from 0, so 2024, 3 becomes `tm_year` 124 and `tm_mon` 2. The result depends on the
// machine's time zone, but formatting it as local time undoes that, so the expected stamps hold
// everywhere.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A negative value makes `mktime` find out itself whether daylight saving time applies; a
    // fixed 0 or 1 could shift the hour for dates in the other half of the year.
    parts.tm_isdst = -1;
    return mktime(&parts);
}

// Each refused character turns into one '_' and the length stays the same: in the fourth row the
// backslash, the colon, the star and the accented letter become four underscores, seven characters
// in and seven out. Dots are kept, so "../up" loses just its slash, and an empty name stays empty.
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

// The blank follows the last mark too, so the text of a non-empty list ends in one. The reader has
// to accept that form, which ProjectKeysSetTheClipAndOnlyTheBackgroundModeBits checks with "3 7 ".
// Without marks the text is empty, not a single blank.
TEST(ClipSettingsText, MarksAreEachFollowedByABlank) {
    cValueArray<int32_t> marks;
    EXPECT_EQ(Str(nClipInfo::FormatMarks(marks)), u"");
    marks.Append(3);
    marks.Append(8);
    marks.Append(-2);
    EXPECT_EQ(Str(nClipInfo::FormatMarks(marks)), u"3 8 -2 ");
}

// The separating blank depends on the second text alone: with an empty first text and "Lee" the
// author is " Lee", with the blank in front. The two texts are also stored separately and
// unjoined, and one time fills both UserInfo3 and CreationDate.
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
        // A new object for each row, so that no key of the row before can satisfy a comparison.
        cConfigFile info;
        nClipInfo::WriteCreationInfo(info);
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreateBy")), c.author);
        EXPECT_EQ(Str(info.GetValue(u"Info", u"UserInfo1")), c.first);
        EXPECT_EQ(Str(info.GetValue(u"Info", u"UserInfo2")), c.second);
        EXPECT_EQ(Str(info.GetValue(u"Info", u"UserInfo3")), u"2024:03:05 07:08:09");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationDate")), u"2024:03:05 07:08:09");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationVersion")), u"7.1");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationOS")), u"LINUX64");
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationBuild")), u"Nov  2 2017");
        // The version text of the hooks goes in here between brackets as well as into
        // CreationVersion; the system and build texts above do not come from the fake.
        EXPECT_EQ(Str(info.GetValue(u"Info", u"CreationHost")), u"CRV Studio 11 (7.1)");
    }
}

// The map holds no keys, so each read falls back to the value the defaults have at that moment and
// not to a built-in constant. Loading from an empty configuration therefore changes nothing.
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

// The switches count any number but 0 as true, here 5 and -1. Numbers are read in base ten even
// with a leading zero: "010" gives 10, where octal reading would give 8. The key AutoStretchLayer
// feeds `autoCreateInstance`, a pairing the names do not show.
TEST_F(ClipSettingsProgram, LayerDefaultsReadStoredTextAsDecimalNumbers) {
    mProgram.values = {
        {u"LayerDefault/AutoBreakInstance", u"0"},
        {u"LayerDefault/AutoStretchLayer", u"5"},
        {u"LayerDefault/Group", u"12"},
        {u"LayerDefault/PreBehavior", u"2"},
        {u"LayerDefault/PostBehavior", u"010"},
        {u"LayerDefault/LockPosition", u"-1"},
    };
    // Each of the six starting values differs from what is expected after the load, so a key that
    // is not read makes the test fail.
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
    // Comparing the whole map also catches a key too many or one written to another section, which
    // single lookups would miss.
    EXPECT_EQ(mProgram.values, expected);
    // Drops the values just saved, so that what is read next comes from the stored texts and is
    // not left over from the assignment above.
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
    // Makes the clip and, on request, first the storyboard it belongs to. `mDocument` is passed as
    // it stands: a test that wants a clip without a storyboard after one with it has to reset
    // `mDocument` before. The fixture keeps one clip pointer, so an earlier clip must be closed
    // before the next call.
    cMultiProject* NewClip(const char16_t* name, bool onStoryboard) {
        if (onStoryboard) {
            mDocument = std::make_unique<cStoryboard>(64, 48, 30.0, 1.0, 0, 0);
        }
        mClip = new cMultiProject(64, 48, cWString(name), 30.0, 1.0, 1, 0, mDocument.get());
        return mClip;
    }
    // Closes the clip before its storyboard goes, because the clip was constructed with a pointer
    // to it. A test that closes the clip itself sets `mClip` to null, which keeps it from being
    // closed a second time here.
    void TearDown() override {
        if (mClip) {
            cMultiProject::Close(mClip);
        }
        mDocument.reset();
    }
    static std::u16string Value(const cConfigFile& file, const char16_t* section, const char16_t* key) {
        return Str(file.GetValue(section, key));
    }

    // Declared first and so destroyed last, after the storyboard. The tests that make a clip
    // assert that it is open before they go on.
    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    // Owned by the fixture through a plain pointer: it ends with cMultiProject::Close, not with
    // `delete`.
    cMultiProject* mClip = nullptr;
};

// Several values change form on the way into the file. The pixel aspect is stored as its
// reciprocal, 2.0 becoming "0.5", and a colour is split into red, green, blue and alpha in
// decimal, so 0x80102030 gives "16 32 48 128". The project name loses its folder and extension,
// while the template name is stored as typed, slash included.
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
    // Compared with what the clip reports, not with a literal 5, so the check is that the file and
    // GetStartFrame agree.
    EXPECT_EQ(Value(file, u"project", u"startframe"), Str(cWString::Format(u"%d", clip->GetStartFrame())));
    EXPECT_EQ(Value(file, u"project", u"bgcolor1"), u"233 233 233 255");
    EXPECT_EQ(Value(file, u"project", u"bgcolor2"), u"16 32 48 128");
    // The flags were 0xff, but the text is 24, which is 0x18: two bits make up the background mode
    // and the others stay out of the template.
    EXPECT_EQ(Value(file, u"project", u"bgmode"), u"24");
    EXPECT_EQ(Value(file, u"project", u"marks"), u"3 8 ");
    EXPECT_EQ(Value(file, u"project", u"currentlayer"), u"0");
    EXPECT_EQ(Value(file, u"project", u"layercount"), u"1");
}

// The frame rate belongs to the storyboard. Without one 24 is written, although the clip was
// constructed with 30.0. A pixel aspect of 0 has no reciprocal, so "1" takes its place.
TEST_F(ClipTemplate, WithoutStoryboardOrPixelAspectTheFixedValuesAreWritten) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cMultiProject* clip = NewClip(u"plain", false);
    // Set directly on the field, past SetPixelAspect, to get the 0 in whatever the setter does
    // with it.
    clip->mPixelAspect = 0.0;
    cConfigFile file;
    nClipInfo::WriteProjectTemplate(file, *clip, cWString(u"t"));
    EXPECT_EQ(Value(file, u"project", u"projectname"), u"plain");
    EXPECT_EQ(Value(file, u"project", u"aspectratio"), u"1");
    EXPECT_EQ(Value(file, u"project", u"framerate"), u"24");
    EXPECT_EQ(Value(file, u"project", u"marks"), u"");
}

// Each field gets a value of its own, so that two keys swapped in the writer would show. Type and
// frame range are left as the clip made them and are compared with the layer itself.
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
    // Flags are stored as one decimal number: the two bits set above are 1 and 32, together 33.
    EXPECT_EQ(Value(file, u"layer0", u"flags"), u"33");
    EXPECT_EQ(Value(file, u"layer0", u"uicolor"), u"6");
    EXPECT_EQ(Value(file, u"layer0", u"prebehavior"), u"1");
    EXPECT_EQ(Value(file, u"layer0", u"postbehavior"), u"3");
    EXPECT_EQ(Value(file, u"layer0", u"firstimage"), Str(cWString::Format(u"%d", layer->mFirstFrame)));
    EXPECT_EQ(Value(file, u"layer0", u"lastimage"), Str(cWString::Format(u"%d", layer->mLastFrame)));
    EXPECT_EQ(Value(file, u"layer0", u"small"), u"1");
    EXPECT_EQ(Value(file, u"layer0", u"allicons"), u"0");
    // One section per layer, numbered from 0; a clip with a single layer must stop after layer0.
    EXPECT_FALSE(file.HasSection(u"layer1"));
}

TEST_F(ClipTemplate, InformationKeepsDisplayValuesAndStampsTheLastChange) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cFakeProgram program;
    program.first = cWString(u"Ann");
    program.second = cWString(u"Lee");
    program.now = LocalTime(2025, 12, 31, 23, 59, 58);
    // Installed before the clip is made, so that the creation keys as well as the last-change keys
    // can carry this author and time.
    nClipInfo::InstallHooks(&program);
    cMultiProject* clip = NewClip(u"c", true);
    clip->mAttenuation = 0.75;
    clip->mAttenuationActive = 1;
    clip->mCheckboardValue1 = 0.25;
    clip->mCheckboardValue2 = -0.5;
    clip->SaveSettings();
    // The texts are in the clip's information by now. The rest of the test does not need the
    // program, and the hooks must be out before the local object behind them ends.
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

    // Zeros differ from all four saved values, so a key that the load skips is noticed.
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
    // The four fields still hold the values loaded above, such as 0.75. They must change to 0.2,
    // 0.1 and -0.1, so for these keys a missing entry means the fixed default and not the present
    // value, unlike the exposure-sheet switch.
    nClipInfo::LoadClipInformation(*clip, true, nullptr);
    EXPECT_EQ(clip->mAttenuation, 0.2);
    EXPECT_EQ(clip->mAttenuationActive, 1);
    EXPECT_EQ(clip->mCheckboardValue1, 0.1);
    EXPECT_EQ(clip->mCheckboardValue2, -0.1);
}

// The user's answer to the name request and the configuration folder, in a fresh temporary folder.
class cTemplateProgram : public cFakeProgram {
public:
    // Plays the user: records what was asked, then answers with `answer`, or cancels when that is
    // null. An empty string is not Cancel but an answer with no characters.
    bool RequestString(const cWString& prompt, cWString& text) override {
        prompts.push_back(Str(prompt));
        // Recorded before `text` is overwritten below; afterwards the prefill would be lost.
        prefills.push_back(Str(text));
        if (!answer) {
            return false;
        }
        text = cWString(answer);
        return true;
    }
    // The code under test puts its "templates" folder below this one, so what it writes lands in
    // the temporary folder.
    cFilePath GetConfigFolder() override { return cFilePath(cWString(folder.c_str())); }

    // Not owned; the tests point it at string literals, which live as long as the program.
    const char16_t* answer = nullptr;
    std::u16string folder;
    std::vector<std::u16string> prompts;
    std::vector<std::u16string> prefills;
};

// Adds to the clip a temporary configuration folder and a program that answers the name request.
// SaveProjectTemplate takes no clip as argument but works on the current one, so the clip is made
// current here.
class ProjectTemplateFile : public ClipTemplate {
protected:
    void SetUp() override {
        // A writable array, because `mkdtemp` replaces the six X in place with the name it made; a
        // pointer to a literal would not do.
        char pattern[] = "/tmp/clip_template_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        // Widens the path one character at a time, which is correct just for ASCII. The fixed
        // prefix and the characters `mkdtemp` fills in are ASCII.
        mProgram.folder = std::u16string(mRoot.begin(), mRoot.end());
        nClipInfo::InstallHooks(&mProgram);
        ASSERT_TRUE(mDiskMap.IsOpen());
        NewClip(u"/shots/My scene.cvs", true);
        // Without a current clip SaveProjectTemplate does nothing, and the tests that expect a
        // file would fail for the wrong reason; so this is asserted here.
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    }
    // The hooks come out first, so that closing the clip no longer reaches the fake program; the
    // folder is deleted last, after the clip and its storyboard have ended.
    void TearDown() override {
        nClipInfo::InstallHooks(nullptr);
        ClipTemplate::TearDown();
        std::filesystem::remove_all(mRoot);
    }
    std::filesystem::path Templates() const { return std::filesystem::path(mRoot) / "templates"; }

    cTemplateProgram mProgram;
    std::string mRoot;
};

// "." and ".." consist of characters that MakeTemplateFileName keeps, so they have to be refused
// as file names in a step of their own: they would mean the folder itself or its parent. The
// refusal comes before the templates folder is made, which is why the folder must not exist
// afterwards.
TEST_F(ProjectTemplateFile, CancelOrAnUnusableNameWritesNothing) {
    // The cast gives the null the same type as the literals; a bare `nullptr` would leave the list
    // without one element type to deduce.
    for (const char16_t* answer : {static_cast<const char16_t*>(nullptr), u"", u".", u".."}) {
        mProgram.answer = answer;
        nClipInfo::SaveProjectTemplate();
        EXPECT_FALSE(std::filesystem::exists(Templates()));
    }
    // One request per answer, each prefilled with the clip's name without folder and extension.
    // That shows that an unusable name ends the call and does not bring up the question again.
    EXPECT_EQ(mProgram.prefills, std::vector<std::u16string>(4, u"My scene"));
    // Looked up through the localisation call instead of being spelled out, so the test does not
    // depend on the language of the texts.
    const std::u16string prompt = Str(nBase::nUserInteraction::LocalizedText(23003));
    EXPECT_EQ(mProgram.prompts, std::vector<std::u16string>(4, prompt));
}

// The slash is replaced in the file name, but the "name" key keeps what the user typed. The file
// is written from nothing and not merged into the one already there: layer7 of the old file is
// gone afterwards. If it stayed, a template could carry sections of a clip it no longer describes.
TEST_F(ProjectTemplateFile, TheTypedNameBecomesASafeFileNameAndAnOldFileIsReplaced) {
    mProgram.answer = u"My clip/2";
    std::filesystem::create_directories(Templates());
    {
        // The old file is written under the cleaned name, the one that "My clip/2" leads to. The
        // block ends this object before the template is saved over the file.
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

// SetUp makes the configuration folder but not "templates" in it, so the save has to create that
// itself.
TEST_F(ProjectTemplateFile, TheTemplatesFolderIsMadeWhenMissing) {
    mProgram.answer = u"plain";
    ASSERT_FALSE(std::filesystem::exists(Templates()));
    nClipInfo::SaveProjectTemplate();
    EXPECT_TRUE(std::filesystem::is_regular_file(Templates() / "plain"));
}

// A template counts as usable through its width: with a width alone the height is 1080 and the
// rest takes its defaults, while an explicit height of 0 refuses the template. The stored aspect
// ratio is inverted on reading, 2 giving a pixel aspect of 0.5, and 0, which cannot be inverted,
// gives 1.0. A start frame of 0 is a real value and is not replaced by the default 1.
TEST(ClipSettingsText, TemplateFormatTakesDefaultsAndRefusesTemplatesWithoutASize) {
    const struct {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        bool used;
        // Compared for the rows that are used; for a refused template the contents of the format
        // are left unchecked.
        nClipInfo::cTemplateFormat format;
    } cases[] = {
        {"empty", {}, false, {}},
        {"zero width", {{u"width", u"0"}}, false, {}},
        {"negative width", {{u"width", u"-640"}}, false, {}},
        {"zero height", {{u"width", u"640"}, {u"height", u"0"}}, false, {}},
        {"width only", {{u"width", u"640"}}, true, {640, 1080, 24.0, 1.0, 1, 0}},
        {"every key",
         {{u"width", u"720"},
          {u"height", u"576"},
          {u"framerate", u"25"},
          {u"aspectratio", u"2"},
          {u"startframe", u"0"},
          {u"fieldorder", u"2"}},
         true,
         {720, 576, 25.0, 0.5, 0, 2}},
        {"aspect ratio 0",
         {{u"width", u"8"}, {u"height", u"4"}, {u"aspectratio", u"0"}},
         true,
         {8, 4, 24.0, 1.0, 1, 0}},
    };
    for (const auto& c : cases) {
        cConfigFile file;
        for (const auto& [key, value] : c.keys) {
            file.SetString(u"project", key, value);
        }
        nClipInfo::cTemplateFormat format;
        ASSERT_EQ(nClipInfo::ReadTemplateFormat(file, format), c.used) << c.name;
        if (!c.used) {
            continue;
        }
        EXPECT_EQ(format.width, c.format.width) << c.name;
        EXPECT_EQ(format.height, c.format.height) << c.name;
        EXPECT_EQ(format.frameRate, c.format.frameRate) << c.name;
        EXPECT_EQ(format.pixelAspect, c.format.pixelAspect) << c.name;
        EXPECT_EQ(format.startFrame, c.format.startFrame) << c.name;
        EXPECT_EQ(format.fieldOrder, c.format.fieldOrder) << c.name;
    }
}

// This fixture does not save the layer defaults, so the test does it by hand. A clip's first layer
// takes its switches, colour group and behaviours from the defaults in force when the clip is
// made.
TEST_F(ClipTemplate, NewClipsTakeTheBuiltInLayerDefaults) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    const cLayerDefaults saved = LayerDefaults();
    LayerDefaults() = cLayerDefaults{};
    cMultiProject* clip = NewClip(u"c", false);
    // Restored straight after the clip is made and before the assertion below, which could leave
    // the function early and skip it.
    LayerDefaults() = saved;
    const cLayer* layer = clip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsAutoBreakInstance());
    EXPECT_TRUE(layer->IsAutoCreateInstance());
    EXPECT_NE(layer->mFlags & cLayer::kFlagLockPosition, 0u);
    EXPECT_EQ(layer->mColorGroup, 0);
    EXPECT_EQ(layer->mPreBehaviour, cLayer::kBehaviourNone);
    EXPECT_EQ(layer->mPostBehaviour, cLayer::kBehaviourHold);
}

// Saving writes the "CameraData" section from the path in memory, so an unknown key such as mOther
// disappears and keys of removed points do not stay behind. The profile keys survive because they
// belong to the path.
TEST_F(ClipTemplate, CameraPathIsWrittenAnewAndReadBack) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cMultiProject* clip = NewClip(u"c", true);
    cConfigFile& info = clip->mInformation;
    // A profile as a file holds it: kept through the rewrite of the section.
    info.SetString(u"CameraData", u"mProfile_Prof_NumPoint", u"2");
    info.SetString(u"CameraData", u"mProfile_Prof_point0", u"0 0.25");
    info.SetString(u"CameraData", u"mOther", u"gone");
    // Takes the profile from the information into the path; the points and the other values are
    // then set in memory, and the save writes both together.
    clip->LoadSettings(true, nullptr);
    cCameraPath& path = clip->mCameraPath;
    path.mLockAll = 1;
    // Each point is x, y, rotation and zoom in that order: the first gives X "1.5", Rotation "30"
    // and ZoomFactor "1.25".
    path.mPoints = {{1.5, 2.0, 30.0, 1.25}, {-4.0, 8.0, 0.0, 2.0}, {0.0, 0.0, -90.0, 0.5}};
    path.mMode = cCameraPath::kModeSpline;
    path.mMotionBlur = 0.25;
    path.mEditedPoint = 2;
    clip->SaveSettings();
    // A selection of the keys. The Y values are missing here and are checked through the read-back
    // further down.
    const std::map<std::u16string, std::u16string> written = {
        {u"mLockAll", u"1"},
        {u"PathCount", u"3"},
        {u"mPoints-0-X", u"1.5"},
        {u"mPoints-0-Rotation", u"30"},
        {u"mPoints-0-ZoomFactor", u"1.25"},
        {u"mPoints-1-X", u"-4"},
        {u"mPoints-2-Rotation", u"-90"},
        {u"mMode", u"1"},
        {u"mMotionBlur", u"0.25"},
        {u"mEditedPoint", u"2"},
        {u"mProfile_Prof_NumPoint", u"2"},
        {u"mProfile_Prof_point0", u"0 0.25"},
    };
    for (const auto& [key, value] : written) {
        EXPECT_EQ(Value(info, u"CameraData", key.c_str()), value) << cNarrowText(cWString(key.c_str())).Data();
    }
    EXPECT_FALSE(info.HasKey(u"CameraData", u"mOther"));

    cCameraPath before = path;
    // `path` is a reference into the clip, so this empties the clip's own path; the load then has
    // to fill it from the information, to be compared with the copy in `before`.
    path = cCameraPath();
    clip->LoadSettings(true, nullptr);
    EXPECT_EQ(path.mLockAll, 1);
    ASSERT_EQ(path.mPoints.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(path.mPoints[i].x, before.mPoints[i].x) << i;
        EXPECT_EQ(path.mPoints[i].y, before.mPoints[i].y) << i;
        EXPECT_EQ(path.mPoints[i].rotation, before.mPoints[i].rotation) << i;
        EXPECT_EQ(path.mPoints[i].zoom, before.mPoints[i].zoom) << i;
    }
    EXPECT_EQ(path.mMode, cCameraPath::kModeSpline);
    EXPECT_EQ(path.mMotionBlur, 0.25);
    EXPECT_EQ(path.mEditedPoint, 2);
    EXPECT_EQ(path.mProfile.mKeys.size(), 2u);

    // A path that lost points leaves none of their keys behind.
    path.mPoints.resize(1);
    clip->SaveSettings();
    EXPECT_EQ(Value(info, u"CameraData", u"PathCount"), u"1");
    EXPECT_TRUE(info.HasKey(u"CameraData", u"mPoints-0-Y"));
    EXPECT_FALSE(info.HasKey(u"CameraData", u"mPoints-1-X"));
    EXPECT_FALSE(info.HasKey(u"CameraData", u"mPoints-2-ZoomFactor"));
}

// The stored count decides how many points are made, whatever point keys exist, and is held to 0
// through 65536: -4 gives none and 100000000 gives 65536. Without that bound a damaged number
// could ask for memory without limit.
TEST_F(ClipTemplate, CameraPathReadingBoundsThePointCountAndFillsDefaults) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    const struct {
        const char16_t* count;
        size_t points;
    } cases[] = {{u"3", 3}, {u"-4", 0}, {u"", 0}, {u"100000000", 65536}};
    for (const auto& c : cases) {
        cConfigFile info;
        // The empty text stands for a file without the key; the other rows store their count.
        if (c.count[0] != 0) {
            info.SetString(u"CameraData", u"PathCount", c.count);
        }
        info.SetString(u"CameraData", u"mPoints-0-X", u"7");
        cCameraPath path;
        // Starting values that are not the defaults. The lock keeps its present value when its key
        // is missing, whereas mode, motion blur and edited point are set to their defaults.
        path.mLockAll = 1;
        path.mMode = 0;
        path.mMotionBlur = 3.0;
        path.mEditedPoint = 4;
        nClipInfo::LoadCameraPath(info, path);
        ASSERT_EQ(path.mPoints.size(), c.points) << c.points;
        if (c.points > 1) {
            EXPECT_EQ(path.mPoints[0].x, 7.0);
            // Points missing from the file read as 0 in every value.
            const cPlacement& missing = path.mPoints[c.points - 1];
            EXPECT_EQ(missing.x, 0.0);
            EXPECT_EQ(missing.y, 0.0);
            EXPECT_EQ(missing.rotation, 0.0);
            EXPECT_EQ(missing.zoom, 0.0);
        }
        EXPECT_EQ(path.mLockAll, 1); // the present value
        EXPECT_EQ(path.mMode, cCameraPath::kModeLocalSpline);
        EXPECT_EQ(path.mMotionBlur, 0.0);
        // -1 means that no point is edited. The present 4 must not survive, since it would lie
        // beyond the end of each of the shorter paths.
        EXPECT_EQ(path.mEditedPoint, -1);
    }
}

// The camera data of a clip's information with an extreme number in each of its keys: the path is read, evaluated,
// framed, bounded and drawn without a crash, a sanitizer report or a long wait, and what it keeps is finite.
TEST_F(ClipTemplate, CameraDataTakesAnyNumberInAnyKey) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    NewClip(u"camera", true);
    mDocument->Activate();
    // Not-a-number and both infinities, doubles far outside or close to zero, and the two limits
    // of a 32-bit integer, each with its neighbour just beyond, where a plain conversion to
    // `int32_t` would be undefined.
    const char* const numbers[] = {"nan",  "inf", "-inf", "1e308",      "-1e308",      "1e-300",      "0",
                                   "-1",   "1",   "3",    "2147483647", "2147483648",  "-2147483648", "-2147483649"};
    const char16_t* const keys[] = {u"PathCount",          u"mPoints-0-X",        u"mPoints-0-Y",
                                    u"mPoints-0-Rotation", u"mPoints-0-ZoomFactor", u"mPoints-1-X",
                                    u"mPoints-1-ZoomFactor", u"mMode",            u"mMotionBlur",
                                    u"mEditedPoint"};
    for (const char16_t* key : keys) {
        for (const char* number : numbers) {
            // A count beyond the stored points makes default points up to the bound of 65536, and a path of that many
            // is not evaluated in time: left out here.
            if (cWString(key) == cWString(u"PathCount") && std::atof(number) > 65536)
                continue;
            SCOPED_TRACE(NarrowChars(cWString(key)) + "=" + number);
            cConfigFile info;
            // A sound path of three points comes first; the line that stores `number` then
            // replaces a single key, so a failure points at the key named in the trace.
            info.SetString(u"CameraData", u"PathCount", u"3");
            for (int32_t i = 0; i < 3; ++i) {
                info.SetDouble(u"CameraData", cWString::Format(u"mPoints-%d-X", i), 10.0 * i);
                info.SetDouble(u"CameraData", cWString::Format(u"mPoints-%d-Y", i), 5.0 * i);
                info.SetDouble(u"CameraData", cWString::Format(u"mPoints-%d-Rotation", i), 3.0 * i);
                info.SetDouble(u"CameraData", cWString::Format(u"mPoints-%d-ZoomFactor", i), 1.0 + i);
            }
            info.SetString(u"CameraData", key, number);
            const auto start = std::chrono::steady_clock::now();
            // The same path object serves all rounds, so each load also has to cope with what the
            // round before left in it.
            cCameraPath& path = mClip->mCameraPath;
            nClipInfo::LoadCameraPath(info, path);
            for (const cPlacement& point : path.mPoints) {
                EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.rotation) &&
                            std::isfinite(point.zoom));
            }
            EXPECT_TRUE(std::isfinite(path.mMotionBlur));
            // The edited point is -1 or the index of an existing point. With a count of 0 the two
            // bounds leave -1 as the one valid value.
            EXPECT_GE(path.mEditedPoint, -1);
            EXPECT_LT(path.mEditedPoint, int32_t(path.mPoints.size()));
            // The start, the middle and the end of the path.
            for (const double t : {0.0, 0.5, 1.0}) {
                cPlacement placement;
                path.Evaluate(t, &placement);
                cPoint2D corners[4];
                path.GetFrameCorners(t, corners);
            }
            double box[4] = {};
            path.GetBounds(0, 1, &box[0], &box[1], &box[2], &box[3]);
            cRGBABlock image(64, 48);
            path.DrawPreview(image, 2, 0xffff0000u, 0xff00ff00u, 1, 0xff0000ffu, 1.0);
            // The time runs from before the load to after the drawing, so an extreme value that
            // makes any of these steps loop for long fails here instead of just slowing the run.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        }
    }
}

// Records what the clip asks of its guideline list; the lists it hands out are stand-in addresses that are never
// read.
struct cGuidelineRecorder : nGuidelines::cGuidelineHooks {
    cGuidelines* CreateList(cMultiProject* clip) override {
        // "create 1" says that the list was asked for by the owning clip, "create 0" by another.
        calls.push_back("create " + std::to_string(clip == owner));
        // Hands out the addresses of the four characters in turn and starts over after the fourth,
        // so a list can be told by its index as long as no more than four have been made.
        return reinterpret_cast<cGuidelines*>(&tokens[next++ % 4]);
    }
    void DeleteList(cGuidelines* list) override { calls.push_back("delete " + std::to_string(Index(list))); }
    // Notes which list is read, from which section, and whether the file is the owner's own
    // information or another one. That last part is an address comparison, so a copy of the
    // information would show as "other".
    void LoadList(cGuidelines& list, const cConfigFileInterface& file, const cWString& section) override {
        calls.push_back("load " + std::to_string(Index(&list)) + " " + std::string(cNarrowText(section).View()) +
                        (&file == &owner->mInformation ? " information" : " other"));
    }
    void SaveList(cGuidelines& list, cConfigFileInterface& file, const cWString& section) override {
        calls.push_back("save " + std::to_string(Index(&list)) + " " + std::string(cNarrowText(section).View()) +
                        (&file == &owner->mInformation ? " information" : " other"));
    }
    // Turns a list address back into its position in `tokens`; valid for addresses that CreateList
    // gave out.
    int32_t Index(const cGuidelines* list) const {
        return int32_t(reinterpret_cast<const char*>(list) - tokens);
    }

    // Has to be set before the hooks are installed, because loading and saving a list look at its
    // information.
    cMultiProject* owner = nullptr;
    char tokens[4] = {};
    int32_t next = 0;
    std::vector<std::string> calls;
};

// Guideline hooks are installed after the clip is made, so the first save finds no list and
// records nothing; the list appears with the first load.
TEST_F(ClipTemplate, ColourGroupsExposureSheetSwitchAndGuidelinesFollowTheSettings) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cMultiProject* clip = NewClip(u"c", true);
    ASSERT_NE(clip->mColorGroups, nullptr);
    // Without guidelines installed a clip holds no list.
    EXPECT_EQ(clip->mGuidelines, nullptr);
    cGuidelineRecorder guidelines;
    guidelines.owner = clip;
    nGuidelines::InstallHooks(&guidelines);
    clip->mColorGroups->SetName(3, cWString(u"Sky"));
    clip->mColorGroups->SetLayerGroupDisplayed(5, true);
    clip->mXSheetViewState.mShowXSheetOnly = 1;
    clip->SaveSettings();
    const cConfigFile& info = clip->mInformation;
    // Colour group numbers are written with two digits, so group 3 is stored as "Name03".
    EXPECT_EQ(Value(info, u"GUIObjectColors", u"Name03"), u"Sky");
    EXPECT_EQ(Value(info, u"GUIObjectColors", u"LayerGroupDisplayed05"), u"1");
    EXPECT_EQ(Value(info, u"XSheet", u"ShowXSheetOnly"), u"1");

    // Changes all three values after the save, so that the load has something to bring back.
    clip->mColorGroups->SetName(3, cWString(u"Sea"));
    clip->mColorGroups->SetLayerGroupDisplayed(5, false);
    clip->mXSheetViewState.mShowXSheetOnly = 0;
    clip->LoadSettings(true, nullptr);
    EXPECT_EQ(Str(clip->mColorGroups->GetName(3)), u"Sky");
    EXPECT_TRUE(clip->mColorGroups->IsLayerGroupDisplayed(5));
    EXPECT_EQ(clip->mXSheetViewState.mShowXSheetOnly, 1);
    // The clip made its list from the section "Guideline" of its information and wrote it back at once (what the
    // load relinked stays relinked); loading again replaces the list (the old one deleted first), and saving writes
    // the present one.
    EXPECT_EQ(clip->mGuidelines, reinterpret_cast<cGuidelines*>(&guidelines.tokens[0]));
    clip->LoadSettings(true, nullptr);
    clip->SaveSettings();
    // The first load creates list 0, reads it and writes it back. The second deletes list 0 and
    // does the same with list 1. The save after that adds the last entry.
    EXPECT_EQ(guidelines.calls,
              (std::vector<std::string>{"create 1", "load 0 Guideline information", "save 0 Guideline information",
                                        "delete 0", "create 1", "load 1 Guideline information",
                                        "save 1 Guideline information", "save 1 Guideline information"}));

    // Without the key the switch keeps its present value.
    clip->mInformation.RemoveSection(u"XSheet");
    // This third load replaces list 1 with list 2, which is why the close below reports "delete
    // 2".
    clip->LoadSettings(true, nullptr);
    EXPECT_EQ(clip->mXSheetViewState.mShowXSheetOnly, 1);
    // The clip's end deletes its list.
    guidelines.calls.clear();
    // Closed while the recorder is still installed, so that the deletion is seen. Clearing the
    // pointer afterwards keeps TearDown from closing the clip again.
    cMultiProject::Close(clip);
    mClip = nullptr;
    EXPECT_EQ(guidelines.calls, (std::vector<std::string>{"delete 2"}));
    nGuidelines::InstallHooks(nullptr);
}

// Records the sound mixer's loads and saves.
struct cMixerRecorder : nPlayback::cPlaybackHooks {
    // One record for all three kinds of call; what a kind does not have stays null or empty. The
    // search list is kept as an address, to check that it is the project's own list and not a
    // copy.
    struct cCall {
        char kind; // 's' save, 'l' load through the search list, 'f' load from a source
        nSound::cTrackMixer* mixer;
        std::u16string section;
        std::u16string folder;
        const cFilePathList* searchList;
        nSound::cSoundSource* source;
    };
    int32_t SaveMixerTracks(nSound::cTrackMixer* mixer, nSound::cTrack* skip, cConfigFile&, const cWString& section,
                            const cFilePath& folder) override {
        EXPECT_EQ(skip, nullptr);
        calls.push_back({'s', mixer, Str(section), Str(folder.GetText()), nullptr, nullptr});
        return 0;
    }
    void LoadMixerTracks(nSound::cTrackMixer* mixer, nSound::cTrack* keep, const cConfigFile&, const cWString& section,
                         const cFilePathList& searchList) override {
        EXPECT_EQ(keep, nullptr);
        calls.push_back({'l', mixer, Str(section), u"", &searchList, nullptr});
    }
    void LoadMixerTracksFromSource(nSound::cTrackMixer* mixer, const cConfigFile&, const cWString& section,
                                   nSound::cSoundSource* source) override {
        calls.push_back({'f', mixer, Str(section), u"", nullptr, source});
    }
    std::vector<cCall> calls;
};

// Four calls are made for each clip, and the recorder shows which of them reach the mixer. A
// project clip gives a save, a load from the source and a load through the search list. A clip
// without a project gives two loads from a source, the second with null, because it has no project
// folder to store against and no search list to look in.
TEST_F(ClipTemplate, SoundTracksAreStoredOnlyForProjectClipsAndReadFromTheirSource) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    cMixerRecorder recorder;
    nPlayback::InstallHooks(&recorder);
    // Lends its address to a source that is passed on and compared but not read.
    int token = 0;
    auto* source = reinterpret_cast<nSound::cSoundSource*>(&token);
    for (bool onStoryboard : {true, false}) {
        // From the second round on: the clip has to go before the storyboard it belongs to, and
        // both before NewClip makes the next pair.
        if (mClip != nullptr) {
            cMultiProject::Close(mClip);
            mClip = nullptr;
        }
        mDocument.reset();
        cMultiProject* clip = NewClip(u"c", onStoryboard);
        if (onStoryboard) {
            // The tracks are stored relative to the folder of this path, so the save below must
            // pass "/projects/scene" without the file name.
            mDocument->SetFilePath(cFilePath(cWString(u"/projects/scene/a.crvp")));
        }
        recorder.calls.clear();
        clip->SaveSettings();
        clip->LoadSettings(true, source); // sound skipped
        clip->LoadSettings(false, source);
        clip->LoadSettings(false, nullptr);
        const std::u16string name = onStoryboard ? u"project clip" : u"free clip";
        if (onStoryboard) {
            ASSERT_EQ(recorder.calls.size(), 3u) << Str(cWString(name.c_str())).size();
            EXPECT_EQ(recorder.calls[0].kind, 's');
            EXPECT_EQ(recorder.calls[0].folder, u"/projects/scene");
            EXPECT_EQ(recorder.calls[1].kind, 'f');
            EXPECT_EQ(recorder.calls[1].source, source);
            EXPECT_EQ(recorder.calls[2].kind, 'l');
            // The project's folder is searched for the sound files first.
            EXPECT_EQ(recorder.calls[2].searchList, &mDocument->GetSearchList(1));
            ASSERT_EQ(mDocument->GetSearchList(1).Count(), 1);
            EXPECT_EQ(Str(mDocument->GetSearchList(1).Get(0).GetText()), u"/projects/scene");
        } else {
            // Not saved, but read with the given source (or none).
            ASSERT_EQ(recorder.calls.size(), 2u);
            EXPECT_EQ(recorder.calls[0].kind, 'f');
            EXPECT_EQ(recorder.calls[0].source, source);
            EXPECT_EQ(recorder.calls[1].kind, 'f');
            EXPECT_EQ(recorder.calls[1].source, nullptr);
        }
        for (const auto& call : recorder.calls) {
            EXPECT_EQ(call.mixer, clip->mAudioMixer);
            EXPECT_EQ(call.section, u"AUDIO");
        }
    }
    // The recorder is local to this function while the clip lives on until TearDown, so the hooks
    // are taken out here.
    nPlayback::InstallHooks(nullptr);
}

// Resetting empties the settings first and then lets the panel store its stack into them. In the
// other order the panel's data would be wiped as well.
TEST_F(ClipTemplate, EffectStackSettingsAreClearedAndHandedToThePanel) {
    ASSERT_TRUE(mDiskMap.IsOpen());
    struct cPanel : nEffectStackPanel::cEffectStackPanelHooks {
        void StoreStack(cConfigFile& settings) override {
            // Notes whether the old section is still there at the moment of the call; the expected
            // `false` shows that clearing came first.
            stored.push_back(settings.HasSection(u"Old"));
            settings.SetInt(u"Stack", u"Count", 4);
        }
        void LoadStack(const cConfigFile& settings) override {
            // Reads from the settings it is handed, so the 4 written by StoreStack arrives here if
            // both calls get the same settings.
            loaded.push_back(settings.GetInt(u"Stack", u"Count", 0));
        }
        std::vector<bool> stored;
        std::vector<int32_t> loaded;
    } panel;
    cMultiProject* clip = NewClip(u"c", true);
    clip->mSettings.SetInt(u"Old", u"Value", 1);
    nEffectStackPanel::InstallHooks(&panel);
    clip->ResetSettings();
    clip->LoadEffectStack();
    nEffectStackPanel::InstallHooks(nullptr);
    EXPECT_EQ(panel.stored, std::vector<bool>{false});
    EXPECT_EQ(panel.loaded, std::vector<int32_t>{4});
    EXPECT_FALSE(clip->mSettings.HasSection(u"Old"));
    // Without an open panel the file is only cleared.
    clip->mSettings.SetInt(u"Old", u"Value", 1);
    clip->ResetSettings();
    EXPECT_FALSE(clip->mSettings.HasSection(u"Old"));
    EXPECT_FALSE(clip->mSettings.HasSection(u"Stack"));
}

TEST_F(ProjectTemplateFile, ANewProjectTakesTheFormatOfASavedTemplate) {
    mClip->SetPixelAspect(0.5);
    mClip->SetStartFrame(3);
    mProgram.answer = u"wide";
    nClipInfo::SaveProjectTemplate();
    const cFilePath path(cWString((mProgram.folder + u"/templates/wide").c_str()));
    cMultiProject* made = nClipInfo::CreateProjectFromTemplate(path, cWString(u"From template"));
    ASSERT_NE(made, nullptr);
    cStoryboard* document = made->GetStoryboard();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(made->mWidth, 64);
    EXPECT_EQ(made->mHeight, 48);
    EXPECT_EQ(made->mPixelAspect, 0.5);
    EXPECT_EQ(made->mFieldOrder, 1);
    EXPECT_EQ(made->GetStartFrame(), 3);
    EXPECT_EQ(Str(made->mName), u"From template");
    EXPECT_EQ(document->GetFrameRate(), 30.0);
    // The new document belongs to the caller. Deleting it is the whole clean-up here: `made` is
    // not closed separately and not used afterwards.
    delete document;

    // A path without a file gives no width, so the template is not used and no document is made.
    EXPECT_EQ(nClipInfo::CreateProjectFromTemplate(cFilePath(cWString((mProgram.folder + u"/templates/none").c_str())),
                                                   cWString(u"x")),
              nullptr);
}

// Templates applied to the fixture's current clip, which holds one Sequence layer.
class TemplateApplying : public ProjectTemplateFile {
protected:
    // The base comes first, since it makes the clip that is read here. The frame display mode is
    // process-wide and a template can change it, so it is noted for TearDown.
    void SetUp() override {
        ProjectTemplateFile::SetUp();
        mDisplayMode = GetFrameDisplayMode();
        mOldCurrent = mClip->mCurrentLayer;
        ASSERT_NE(mOldCurrent, nullptr);
    }
    void TearDown() override {
        SetFrameDisplayMode(mDisplayMode);
        ProjectTemplateFile::TearDown();
    }
    // Writes the text as a template file and applies it to the fixture's clip. The same file name
    // is used each time, so the last text is still on disk afterwards for a test that wants to
    // read it again.
    void Apply(const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(mRoot) / "applied";
        // The stream is a temporary that ends with this statement, so the text is flushed and the
        // file closed before the template is read.
        std::ofstream(path) << text;
        nClipInfo::ApplyProjectTemplate(*mClip, cFilePath(cWString(path.u16string().c_str())));
    }
    std::vector<int32_t> Types() const {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < mClip->mLayerCount; ++i) {
            types.push_back(cMultiProject::GetLayerAt(mClip, i)->mType);
        }
        return types;
    }
    std::vector<int32_t> Marks() const {
        return std::vector<int32_t>(mClip->mMarks.Items(), mClip->mMarks.Items() + mClip->mMarks.Count());
    }

    int32_t mDisplayMode = 0;
    // For comparing addresses once a template has been applied, because the layer may have been
    // deleted by then.
    cLayer* mOldCurrent = nullptr;
};

// Each layer gets different values in each numeric field, so layers that come back in the wrong
// order or with swapped fields are noticed. Three layers result and not four: the current layer
// named by the template replaces the one the clip had.
TEST_F(TemplateApplying, ATemplateWrittenFromAClipRebuildsItsLayersInAFreshClip) {
    cMultiProject* source = new cMultiProject(64, 48, cWString(u"source.cvs"), 30.0, 1.0, 0, 0, mDocument.get());
    CreateLayer(source, nullptr, cLayer::kTypeImage);
    CreateLayer(source, nullptr, cLayer::kTypeImage);
    ASSERT_EQ(source->mLayerCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        cLayer* layer = cMultiProject::GetLayerAt(source, i);
        layer->mName = cWString::Format(u"L%d", i);
        layer->mDensity = 100 + i;
        // The shift binds tighter than the `|`, so the layers get 0, 16 and 32 beside the hidden
        // bit.
        layer->mFlags = cLayer::kFlagHidden | uint32_t(i) << 4;
        layer->mColorGroup = 2 + i;
        layer->mPreBehaviour = 1 + i;
        layer->mPostBehaviour = 3 - i;
        layer->mFirstFrame = 5 + i;
        layer->mLastFrame = 20 + i;
        layer->mSmall = uint8_t(i == 1);
        layer->mAllIcons = uint8_t(i != 1);
    }
    // The middle layer, so that neither a fallback to the first nor to the last one could pass for
    // the stored choice.
    source->mCurrentLayer = cMultiProject::GetLayerAt(source, 1);
    const std::filesystem::path path = Templates() / "three";
    std::filesystem::create_directories(Templates());
    {
        cConfigFile file(cFilePath(cWString(path.u16string().c_str())));
        nClipInfo::WriteProjectTemplate(file, *source, cWString(u"Three"));
        ASSERT_EQ(file.Save(), 0);
    }
    // Closed before the template is applied, so the file is what carries the layers over.
    cMultiProject::Close(source);

    nClipInfo::ApplyProjectTemplate(*mClip, cFilePath(cWString(path.u16string().c_str())));
    ASSERT_EQ(mClip->mLayerCount, 3); // the fresh clip's own layer is gone
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const cLayer* layer = cMultiProject::GetLayerAt(mClip, i);
        ASSERT_NE(layer, mOldCurrent);
        EXPECT_EQ(Str(layer->mName), Str(cWString::Format(u"L%d", i)));
        // The source's own layer, the last, is a Sequence layer.
        EXPECT_EQ(layer->mType, i == 2 ? cLayer::kTypeSequence : cLayer::kTypeImage);
        EXPECT_EQ(layer->mDensity, 100 + i);
        EXPECT_EQ(layer->mFlags, cLayer::kFlagHidden | uint32_t(i) << 4);
        EXPECT_EQ(layer->mColorGroup, 2 + i);
        EXPECT_EQ(layer->mPreBehaviour, 1 + i);
        EXPECT_EQ(layer->mPostBehaviour, 3 - i);
        EXPECT_EQ(layer->mFirstFrame, 5 + i);
        EXPECT_EQ(layer->mLastFrame, 20 + i);
        EXPECT_EQ(layer->mSmall, i == 1 ? 1 : 0);
        EXPECT_EQ(layer->mAllIcons, i != 1 ? 1 : 0);
    }
    EXPECT_EQ(mClip->mCurrentLayer, cMultiProject::GetLayerAt(mClip, 1));
    // Making the layer current was recorded, and then the history was cleared.
    EXPECT_EQ(mClip->GetUndoHistory()->GetUndoList().Count(), 0);
}

// Marks are added behind those the clip has. Two blanks in a row enclose an empty entry that reads
// as 0, so "3  7" adds 3, 0 and 7, while the blank at the end of "3 7 " adds nothing. A colour
// without its fourth number gets alpha 0, here 0x00FF0000.
TEST_F(TemplateApplying, ProjectKeysSetTheClipAndOnlyTheBackgroundModeBits) {
    mClip->mBackgroundFlags = 0x107;
    mClip->mMarks.Append(11);
    struct {
        const char* marks; // null: no key
        std::vector<int32_t> added;
    } const cases[] = {{"3 7 ", {3, 7}}, {"3  7", {3, 0, 7}}, {nullptr, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks ? c.marks : "(absent)");
        mClip->mMarks.Clear();
        mClip->mMarks.Append(11);
        // Put back in each round, so that the 1 expected below comes from this round's template.
        SetFrameDisplayMode(0);
        Apply(std::string("[project]\nstartframe=12\nbgcolor1=255 0 0 255\nbgcolor2=255 0 0\nbgmode=31\n"
                          "modetimecode=1\nlayercount=0\n") +
              (c.marks ? std::string("marks=") + c.marks + "\n" : std::string()));
        std::vector<int32_t> expected = {11};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Marks(), expected);
        EXPECT_EQ(mClip->GetStartFrame(), 12);
        EXPECT_EQ(mClip->GetStoryboard()->GetStartFrame(), 12);
        EXPECT_EQ(mClip->mBackgroundColor1, 0xFFFF0000u);
        EXPECT_EQ(mClip->mBackgroundColor2, 0x00FF0000u);
        // Of 31 just the mode bits 0x18 are taken, and the clip's other bits stay: 0x107 with 0x18
        // set gives 0x11F, bit 0x100 included.
        EXPECT_EQ(mClip->mBackgroundFlags, 0x11Fu);
        EXPECT_EQ(GetFrameDisplayMode(), 1);
        // No layer sections and no current layer among them: the clip's layer stays.
        EXPECT_EQ(mClip->mLayerCount, 1);
        EXPECT_EQ(mClip->mCurrentLayer, mOldCurrent);
    }
}

TEST_F(TemplateApplying, LayerTypesAndAnOutOfRangeCurrentLayer) {
    // Sequence and Scribbles are made as such, any other type is an Image layer; currentlayer 5 of 4 keeps the
    // clip's current layer behind the new ones.
    Apply("[project]\ncurrentlayer=5\nlayercount=4\n[layer0]\ntype=2\n[layer1]\ntype=5\n[layer2]\ntype=4\n"
          "[layer3]\ntype=666\n");
    EXPECT_EQ(Types(), (std::vector<int32_t>{cLayer::kTypeSequence, cLayer::kTypeScribbles, cLayer::kTypeImage,
                                             cLayer::kTypeImage, cLayer::kTypeSequence}));
    EXPECT_EQ(mClip->mCurrentLayer, mOldCurrent);
    // The four new layers were put in front, so the layer kept is now at index 4.
    EXPECT_EQ(cMultiProject::GetLayerAt(mClip, 4), mOldCurrent);
}

// The sections are counted from layer0 up to the first gap: the file has layer0, layer1 and
// layer3, so layer3 is not reached and at most two layers are made. A negative count or one that
// is no number makes none, and the clip keeps its layer.
TEST_F(TemplateApplying, AStoredLayerCountIsClippedToTheLayerSectionsTheFileHolds) {
    // Two billion layers asked of a file holding two made every one of them, each a walk of the list.
    struct {
        const char* count;
        std::vector<int32_t> types; // the clip's layers afterwards, the old current one last when it stays
    } const cases[] = {
        {"2000000000", {cLayer::kTypeScribbles, cLayer::kTypeImage}},
        {"2147483647", {cLayer::kTypeScribbles, cLayer::kTypeImage}},
        {"1", {cLayer::kTypeScribbles}},
        {"-2147483648", {cLayer::kTypeSequence}},
        {"nan", {cLayer::kTypeSequence}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Brings the clip back to one layer for each row, taking layers off the front. A layer is
        // unlinked before it is deleted, so the list does not keep a pointer to it.
        while (mClip->mLayerCount > 1) {
            cLayer* first = cMultiProject::GetLayerAt(mClip, 0);
            cMultiProject::UnlinkLayer(mClip, first);
            DeleteLayer(first);
        }
        ASSERT_EQ(mClip->mLayerCount, 1);
        // The layer that was current may have been among those just deleted, so the remaining one
        // is made current by hand.
        mClip->mCurrentLayer = cMultiProject::GetLayerAt(mClip, 0);
        // Depending on the row before, the remaining layer may be of another type; the rows that
        // add no layers expect a Sequence layer.
        mClip->mCurrentLayer->mType = cLayer::kTypeSequence;
        const auto start = std::chrono::steady_clock::now();
        Apply(std::string("[project]\ncurrentlayer=0\nlayercount=") + c.count +
              "\n[layer0]\ntype=5\n[layer1]\ntype=1\n[layer3]\ntype=2\n");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(Types(), c.types);
    }
}

// A template with an extreme number in each key it is read by: applied to a clip, and made into a project as start-up
// makes one, without a crash, a sanitizer report or a long wait.
TEST_F(TemplateApplying, ATemplateTakesAnyNumberInAnyKey) {
    const char* const numbers[] = {"nan",  "inf", "-inf", "1e308",      "-1e308",     "1e-300",      "0",
                                   "-1",   "1",   "2",    "2147483647", "2147483648", "-2147483648", "-2147483649"};
    const std::pair<const char*, const char*> keys[] = {
        {"project", "startframe"}, {"project", "bgmode"},      {"project", "modetimecode"},
        {"project", "currentlayer"}, {"project", "layercount"}, {"project", "marks"},
        {"project", "width"},      {"project", "height"},      {"project", "framerate"},
        {"project", "aspectratio"}, {"project", "fieldorder"}, {"layer0", "density"},
        {"layer0", "flags"},       {"layer0", "uicolor"},      {"layer0", "prebehavior"},
        {"layer0", "postbehavior"}, {"layer0", "firstimage"},  {"layer0", "lastimage"},
        {"layer0", "type"},        {"layer1", "small"},        {"layer1", "allicons"}};
    for (const auto& [section, key] : keys) {
        for (const char* number : numbers) {
            SCOPED_TRACE(std::string(section) + " " + key + "=" + number);
            // A small valid template of two layers. The assignment after it replaces one key or
            // adds it when the template does not have it, so each round has a single extreme
            // value.
            std::map<std::string, std::map<std::string, std::string>> file = {
                {"project", {{"width", "64"}, {"height", "48"}, {"framerate", "24"}, {"layercount", "2"},
                             {"currentlayer", "1"}}},
                {"layer0", {{"name", "Ink"}, {"type", "1"}}},
                {"layer1", {{"name", "Paper"}, {"type", "2"}}}};
            file[section][key] = number;
            std::string text;
            // The map gives the sections in alphabetical order, so the layer sections stand before
            // "project" in the text.
            for (const auto& [name, values] : file) {
                text += "[" + name + "]\n";
                for (const auto& [k, v] : values)
                    text += k + "=" + v + "\n";
            }
            const auto start = std::chrono::steady_clock::now();
            // Taken anew each round, because layers pile up: a round that adds two and replaces
            // the current one leaves the clip one layer longer.
            const int32_t before = mClip->mLayerCount;
            Apply(text);
            // At most the two sections' layers in front of what the clip had.
            EXPECT_LE(mClip->mLayerCount, before + 2);
            // Reads the file that Apply has just written, so both ways of using a template see the
            // same text.
            cMultiProject* made = nClipInfo::CreateProjectFromTemplate(
                cFilePath(cWString((std::filesystem::path(mRoot) / "applied").u16string().c_str())),
                cWString(u"made"));
            // Null is a valid outcome, for example with a width of 0. When a project is made, its
            // size, pixel aspect and frame rate have to be usable.
            if (made != nullptr) {
                EXPECT_GT(made->mWidth, 0);
                EXPECT_GT(made->mHeight, 0);
                EXPECT_TRUE(std::isfinite(made->mPixelAspect) && made->mPixelAspect > 0);
                const double rate = made->GetStoryboard()->GetFrameRate();
                EXPECT_TRUE(std::isfinite(rate) && rate > 0) << rate;
                delete made->GetStoryboard();
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        }
    }
}

// Without a file the clip still gets new layers, one for each it had. With two layers the result
// is 2 + 2 - 1 = 3, and the second name, starting from three, leads to 3 + 3 - 1 = 5. The clip's
// other settings, such as the background colour, stay as they are.
TEST_F(TemplateApplying, ATemplateThatNamesNoFileGivesDefaultLayers) {
    CreateLayer(mClip, nullptr, cLayer::kTypeSequence); // the clip holds two layers, the first not current
    ASSERT_EQ(mClip->mLayerCount, 2);
    const uint32_t colour = mClip->mBackgroundColor1;
    // No configuration set here: no templates folder, so no name names a file; "../x" never would.
    for (const char16_t* name : {u"missing", u"../x"}) {
        SCOPED_TRACE(NarrowChars(cWString(name)));
        // Read in each round, since the round before removed the layer that was current then.
        cLayer* old = mClip->mCurrentLayer;
        const int32_t before = mClip->mLayerCount;
        cMultiProject::LoadTemplate(mClip, cWString(name));
        // As many default Image layers as the clip had, in front; the first is current, the old current one gone.
        ASSERT_EQ(mClip->mLayerCount, 2 * before - 1);
        for (int32_t i = 0; i < before; ++i) {
            EXPECT_EQ(cMultiProject::GetLayerAt(mClip, i)->mType, cLayer::kTypeImage);
        }
        EXPECT_EQ(mClip->mCurrentLayer, cMultiProject::GetLayerAt(mClip, 0));
        for (int32_t i = 0; i < mClip->mLayerCount; ++i) {
            EXPECT_NE(cMultiProject::GetLayerAt(mClip, i), old);
        }
        EXPECT_EQ(mClip->mBackgroundColor1, colour);
        // Replacing the layers must leave no undo entries, which could otherwise refer to the
        // layer that has gone.
        EXPECT_EQ(mClip->GetUndoHistory()->GetUndoList().Count(), 0);
    }
}

} // namespace
