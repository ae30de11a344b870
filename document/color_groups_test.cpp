/*
 * Exercises the colour group sets through replaceable hooks: fakes stand in for the colour scheme,
 * the configuration and the password requester, and global lists record what was asked and warned.
 * The first fixture installs these fakes and rebuilds the process-wide default set, so a test
 * starts from known names and colours and can then act on sets, config sections or text files. The
 * answers for the requester must be queued before a call that asks, because an empty queue counts
 * as cancel. The second fixture builds on the project test base and follows the sets that
 * documents and clips own through storing, copying, layer locking and the creation of a new clip.
 */
#include "document/color_groups.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "document/clip_settings.h"
#include "document/internal/project_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "platform/testing/temp_folder.h"

namespace {

// Red 0x20, green 0x30 and blue 0x40, so this colour appears as "32 48 64" in exported text and as
// "32 48 64 255" in a saved section, where alpha comes last.
constexpr uint32_t kScheme45 = 0xff203040u;
constexpr uint32_t kGroupRed = 0xffa73737u;   // built-in group 1: (167, 55, 55)
constexpr uint32_t kGroupWhite = 0xffffffffu; // built-in group 12

// Goes through a zero-terminated pointer, so a text with an embedded zero would end there.
cWString W(const std::u16string& text) {
    return cWString(text.c_str());
}

// The colour scheme, the configuration set and the text requester as the colour groups see them.
class cFakeScheme : public nToolkit::cToolkitHooks {
public:
    // The same colour comes back whatever the index, so a wrong index would go unnoticed in the
    // result; the recorded list is what lets a test check that 45 was asked for.
    uint32_t GetSchemeColor(int32_t index) override {
        asked.push_back(index);
        return color;
    }
    // Can be changed in mid-test, to tell a colour read from the scheme now from one stored when
    // the defaults were built.
    uint32_t color = kScheme45;
    std::vector<int32_t> asked;
};

// A configuration held in one map, with section and key joined by a slash, as in
// "GUIObjectColor/Name.01". Tests fill the map directly before a load and inspect it after a save.
class cFakeConfig : public nClipInfo::cClipInfoHooks {
public:
    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        auto found = values.find(Str(section) + u"/" + Str(key));
        // An absent key hands back the caller's default, which is how unconfigured groups keep
        // their built-in name and colour in a load.
        return found == values.end() ? defaultValue : W(found->second);
    }
    int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value) override {
        values[Str(section) + u"/" + Str(key)] = Str(value);
        return 1;
    }
    std::map<std::u16string, std::u16string> values;
};

// Answers of the text requester, one a call; an empty queue cancels.
std::vector<std::u16string> gGroupAnswers;
// These lists are global because the hooks are plain functions without a context argument.
// InstallTestHooks empties them, so nothing recorded by one test reaches the next.
std::vector<std::u16string> gPrompts;
std::vector<std::u16string> gGroupWarnings;

// The prompt is recorded before the queue is looked at, so a cancelled request counts as a prompt
// too: with no answers queued, one CheckPassword gives one prompt and the result false.
bool AnswerPrompt(const cWString& prompt, cWString& value) {
    gPrompts.push_back(Str(prompt));
    if (gGroupAnswers.empty()) {
        // On cancel the caller's value is left as it was.
        return false;
    }
    value = W(gGroupAnswers.front());
    gGroupAnswers.erase(gGroupAnswers.begin());
    return true;
}

void RecordGroupWarning(const cWString& message, const cWString&) {
    gGroupWarnings.push_back(Str(message));
}

// The order matters at the end: the built-in defaults read the localised names and scheme colour
// 45 at the moment they are set, so both hooks have to be in place first. Otherwise entry 0 would
// not hold kScheme45 and the names would not have the "#number" form that the tests expect.
void InstallTestHooks(cFakeScheme* scheme, cFakeConfig* config) {
    nToolkit::InstallHooks(scheme);
    nClipInfo::InstallHooks(config);
    // Gives a text number back as "#" and its digits, so tests can name the exact text that was
    // requested, such as "#60362", independent of a language.
    nBase::nUserInteraction::SetLocalizedTextHook(&HashNumberText);
    nBase::nUserInteraction::SetTextHook(&AnswerPrompt);
    nBase::nUserInteraction::SetWarningHook(&RecordGroupWarning);
    gGroupAnswers.clear();
    gPrompts.clear();
    gGroupWarnings.clear();
    SetBuiltInColorGroupDefaults();
}

// The default set outlives the fixture, so it is rebuilt once the fakes are gone; a default
// changed by one test would otherwise show in the next.
void RemoveTestHooks() {
    nToolkit::InstallHooks(nullptr);
    nClipInfo::InstallHooks(nullptr);
    nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    nBase::nUserInteraction::SetTextHook(nullptr);
    nBase::nUserInteraction::SetWarningHook(nullptr);
    SetBuiltInColorGroupDefaults();
}

class ColorGroups : public ::testing::Test {
protected:
    // The hooks hold plain pointers to the two members. TearDown takes them out again before the
    // fixture, and the fakes with it, is destroyed.
    void SetUp() override { InstallTestHooks(&mScheme, &mConfig); }
    void TearDown() override { RemoveTestHooks(); }

    cFakeScheme mScheme;
    cFakeConfig mConfig;
};

// A set whose every field differs from the defaults, with distinct values per entry.
void FillDistinct(cLayerColorGroups& set) {
    // The loop includes index 0, but SetColor and SetName ignore it, so entry 0 keeps its default
    // name and colour and only its flags are set here.
    for (int32_t i = 0; i < cLayerColorGroups::kCount; ++i) {
        // Group 5 gets 5 * 0x010203 = 0x050a0f, with alpha 0x80 giving 0x80050a0f. Even group 12
        // stays at 0x0c1824, so no byte carries into the next, and the alpha differs from the 0xff
        // of the defaults.
        set.SetColor(i, 0x80000000u | uint32_t(i) * 0x010203u);
        set.SetName(i, cWString::Format(u"name %d", i));
        // The divisors 2, 3 and 4 give the three flag arrays different patterns, so a mix-up
        // between arrays shows: entry 3 is hidden with only its image mark on, entry 4 is visible
        // with only its layer group on.
        set.SetVisible(i, i % 2 == 0);
        set.SetImageMarkDisplayed(i, i % 3 == 0);
        set.SetLayerGroupDisplayed(i, i % 4 == 0);
    }
}

TEST_F(ColorGroups, EachAccessorKeepsToItsIndexRange) {
    // Colours and names are kept for the groups 1 to 12 only; the flags for the entries 0 to 12.
    struct {
        // The column "group" is true where an index names one of the groups 1 to 12, "entry" where
        // it lies in 0 to 12. Index 0 is the case that separates the two.
        int32_t index;
        bool group;
        bool entry;
    } const cases[] = {{-1, false, false}, {0, false, true}, {1, true, true}, {12, true, true}, {13, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // A fresh set for each case, because the check of the other entries below compares with
        // the defaults.
        cLayerColorGroups set(cLayerColorGroups::kOwnerClip);
        set.SetColor(c.index, 0x11223344u);
        set.SetName(c.index, cWString(u"renamed"));
        EXPECT_EQ(set.GetColor(c.index), c.group ? 0x11223344u : kScheme45);
        EXPECT_EQ(Str(set.GetName(c.index)), c.group ? u"renamed" : u"");

        EXPECT_TRUE(set.IsVisible(c.index));
        set.SetVisible(c.index, false);
        // Inside 0 to 12 the entry is now hidden; outside, the setter did nothing and the index
        // still counts as visible.
        EXPECT_EQ(set.IsVisible(c.index), !c.entry);

        EXPECT_FALSE(set.IsImageMarkDisplayed(c.index));
        set.SetImageMarkDisplayed(c.index, true);
        EXPECT_EQ(set.IsImageMarkDisplayed(c.index), c.entry);
        // For a valid entry the two toggles go from true to false and back to true. Outside the
        // range the flag reads false throughout, which the expectation c.entry covers.
        set.ToggleImageMarkDisplayed(c.index);
        EXPECT_FALSE(set.IsImageMarkDisplayed(c.index));
        set.ToggleImageMarkDisplayed(c.index);
        EXPECT_EQ(set.IsImageMarkDisplayed(c.index), c.entry);

        EXPECT_FALSE(set.IsLayerGroupDisplayed(c.index));
        set.SetLayerGroupDisplayed(c.index, true);
        EXPECT_EQ(set.IsLayerGroupDisplayed(c.index), c.entry);

        // Entry 0 cannot be protected; groups can, and the flag clears while the password stays.
        gGroupAnswers = {u"pw"};
        // Index 0 gives true although nothing gets protected, so the result tells only that the
        // request was accepted; GetFlag on the next line tells whether a group is really locked.
        EXPECT_EQ(set.Protect(c.index), c.entry);
        EXPECT_EQ(set.GetFlag(c.index), c.group);
        EXPECT_EQ(Str(set.GetPassword(c.index)), c.group ? u"pw" : u"");
        set.ClearFlag(c.index);
        EXPECT_FALSE(set.GetFlag(c.index));
        EXPECT_EQ(Str(set.GetPassword(c.index)), c.group ? u"pw" : u"");

        // The other entries are untouched.
        for (int32_t other = 1; other < cLayerColorGroups::kCount; ++other) {
            // Starts at 1 because GetColor(0) follows the scheme and does not show the stored
            // default.
            if (other != c.index) {
                EXPECT_EQ(set.GetColor(other), GetColorGroupDefaultColor(other)) << other;
                EXPECT_TRUE(set.IsVisible(other)) << other;
                EXPECT_FALSE(set.IsImageMarkDisplayed(other)) << other;
            }
        }
    }
}

TEST_F(ColorGroups, NewSetsTakeTheDefaultSet) {
    // Entry 0's default colour is the scheme's colour 45 when the defaults were set; later scheme changes show
    // through GetColor only.
    EXPECT_EQ(GetColorGroupDefaultColor(0), kScheme45);
    EXPECT_EQ(Str(GetColorGroupDefaultName(0)), u"#60300");
    EXPECT_EQ(GetColorGroupDefaultColor(1), kGroupRed);
    EXPECT_EQ(Str(GetColorGroupDefaultName(1)), u"#10560301");
    EXPECT_EQ(GetColorGroupDefaultColor(8), 0xff3c31bbu);
    EXPECT_EQ(GetColorGroupDefaultColor(12), kGroupWhite);
    EXPECT_EQ(Str(GetColorGroupDefaultName(12)), u"#10560312");
    EXPECT_EQ(GetColorGroupDefaultColor(13), 0u);
    EXPECT_EQ(Str(GetColorGroupDefaultName(-1)), u"");

    // Changed after the defaults were built, so the two sources for entry 0 differ: GetColor(0)
    // must now give 0xff010101, while the stored entry still holds 0xff203040.
    mScheme.color = 0xff010101u;
    for (const auto owner : {cLayerColorGroups::kOwnerDocument, cLayerColorGroups::kOwnerClip}) {
        cLayerColorGroups set(owner);
        EXPECT_EQ(set.GetColor(0), 0xff010101u);
        for (int32_t i = 0; i < cLayerColorGroups::kCount; ++i) {
            SCOPED_TRACE(i);
            // Entry 0 is left out because GetName(0) gives an empty text, not the stored default
            // "#60300"; its stored values are checked through Save further down.
            if (i > 0) {
                EXPECT_EQ(set.GetColor(i), GetColorGroupDefaultColor(i));
                EXPECT_EQ(set.GetName(i), GetColorGroupDefaultName(i));
            }
            EXPECT_TRUE(set.IsVisible(i));
            EXPECT_FALSE(set.GetFlag(i));
            EXPECT_TRUE(set.GetPassword(i).IsEmpty());
            EXPECT_FALSE(set.IsImageMarkDisplayed(i));
            EXPECT_FALSE(set.IsLayerGroupDisplayed(i));
        }
        // Entry 0 keeps the default name and the colour of the moment the defaults were set (seen when saved).
        cConfigFile file;
        set.Save(file, cWString(u"S"));
        EXPECT_EQ(Str(file.GetValue(cWString(u"S"), cWString(u"Name00"))), u"#60300");
        EXPECT_EQ(Str(file.GetValue(cWString(u"S"), cWString(u"Color00"))), u"32 48 64 255");
    }
    // The fake answers alike for all indices, so this is the check that colour 45 was the one
    // requested.
    EXPECT_EQ(mScheme.asked.back(), 45);
}

TEST_F(ColorGroups, ResetLeavesProtectedGroupsAlone) {
    cLayerColorGroups set;
    FillDistinct(set);
    gGroupAnswers = {u"secret"};
    ASSERT_TRUE(set.Protect(5));
    set.ResetToDefaults();
    for (int32_t i = 1; i < cLayerColorGroups::kCount; ++i) {
        SCOPED_TRACE(i);
        if (i == 5) {
            EXPECT_EQ(Str(set.GetName(i)), u"name 5");
            // The value FillDistinct gave group 5, 0x80050a0f: protection kept both its colour and
            // its name.
            EXPECT_EQ(set.GetColor(i), 0x80000000u | 5u * 0x010203u);
        } else {
            EXPECT_EQ(set.GetName(i), GetColorGroupDefaultName(i));
            EXPECT_EQ(set.GetColor(i), GetColorGroupDefaultColor(i));
        }
        // Only names and colours are reset.
        EXPECT_EQ(set.IsVisible(i), i % 2 == 0);
    }
    EXPECT_TRUE(set.GetFlag(5));
}

TEST_F(ColorGroups, CopyTakesFiveArraysAndAssignmentAllSeven) {
    cLayerColorGroups source(cLayerColorGroups::kOwnerClip);
    FillDistinct(source);
    // Answers are used up in order, so group 3 gets the password "a" and group 12 gets "b".
    gGroupAnswers = {u"a", u"b"};
    ASSERT_TRUE(source.Protect(3));
    ASSERT_TRUE(source.Protect(12));

    const cLayerColorGroups copy(source);
    // Declared first and assigned on the next line on purpose: an initialisation from source would
    // run the copy constructor, which leaves the display flags clear.
    cLayerColorGroups assigned(cLayerColorGroups::kOwnerClip);
    assigned = source;
    for (int32_t i = 0; i < cLayerColorGroups::kCount; ++i) {
        SCOPED_TRACE(i);
        // The list type is spelled out because one address is a pointer to const and the other is
        // not, so no common element type could be deduced from the braces.
        for (const cLayerColorGroups* set : std::initializer_list<const cLayerColorGroups*>{&copy, &assigned}) {
            EXPECT_EQ(set->GetColor(i), source.GetColor(i));
            EXPECT_EQ(set->GetName(i), source.GetName(i));
            EXPECT_EQ(set->IsVisible(i), source.IsVisible(i));
            EXPECT_EQ(set->GetFlag(i), source.GetFlag(i));
            EXPECT_EQ(set->GetPassword(i), source.GetPassword(i));
        }
        // The source has image marks at 0, 3, 6, 9 and 12 and layer groups at 0, 4, 8 and 12, so
        // false here shows that the constructor left them behind.
        EXPECT_FALSE(copy.IsImageMarkDisplayed(i));
        EXPECT_FALSE(copy.IsLayerGroupDisplayed(i));
        EXPECT_EQ(assigned.IsImageMarkDisplayed(i), i % 3 == 0);
        EXPECT_EQ(assigned.IsLayerGroupDisplayed(i), i % 4 == 0);
    }

    cLayerColorGroups& alias = assigned;
    // Assigning a set to itself has to keep names, passwords and display flags.
    assigned = alias;
    EXPECT_EQ(Str(assigned.GetName(4)), u"name 4");
    EXPECT_EQ(Str(assigned.GetPassword(12)), u"b");
    EXPECT_TRUE(assigned.IsImageMarkDisplayed(3));
}

TEST_F(ColorGroups, ProtectAsksForTheNewPassword) {
    cLayerColorGroups set;
    // Cancel changes nothing.
    EXPECT_FALSE(set.Protect(2));
    // The answer queue is still empty after SetUp, so the request above was cancelled.
    EXPECT_FALSE(set.GetFlag(2));
    ASSERT_EQ(gPrompts.size(), 1u);
    EXPECT_EQ(gPrompts[0], u"#60362");

    // Index 0 asks, accepts and changes nothing.
    gGroupAnswers = {u"zero"};
    EXPECT_TRUE(set.Protect(0));
    EXPECT_FALSE(set.GetFlag(0));
    EXPECT_TRUE(set.GetPassword(0).IsEmpty());

    // An empty text locks the group without a password; checking it then asks nothing.
    gGroupAnswers = {u""};
    EXPECT_TRUE(set.Protect(2));
    EXPECT_TRUE(set.GetFlag(2));
    // Protect has recorded prompts of its own; they are dropped so that the check below sees only
    // what CheckPassword asks.
    gPrompts.clear();
    EXPECT_TRUE(set.CheckPassword(2));
    EXPECT_TRUE(gPrompts.empty());

    // A new Protect replaces the kept password.
    gGroupAnswers = {u"one", u"two"};
    // Takes "one" and leaves "two" queued for the second call. Clearing the flag in between keeps
    // "one" stored, so the final "two" must come from the new Protect.
    ASSERT_TRUE(set.Protect(2));
    set.ClearFlag(2);
    ASSERT_TRUE(set.Protect(2));
    EXPECT_EQ(Str(set.GetPassword(2)), u"two");
}

TEST_F(ColorGroups, CheckPasswordAsksUntilTheExactTextOrCancel) {
    struct {
        // The entered texts in order. Each wrong one adds a warning and a further prompt: "x" then
        // "Secret" gives two prompts and one warning. A cancel adds its prompt but no warning.
        std::vector<std::u16string> answers;
        bool result;
        size_t prompts;
        size_t warnings;
    } const cases[] = {
        {{u"Secret"}, true, 1, 0},
        {{u"secret", u"Secret "}, false, 3, 2}, // case and blanks count; the third request is cancelled
        {{u"x", u"Secret"}, true, 2, 1},
        {{}, false, 1, 0},
    };
    for (const auto& c : cases) {
        cLayerColorGroups set;
        gGroupAnswers = {u"Secret"};
        ASSERT_TRUE(set.Protect(7));
        gGroupAnswers = c.answers;
        // Removes the 60362 prompt of Protect, which would upset both the count and the check that
        // only 60360 is asked.
        gPrompts.clear();
        gGroupWarnings.clear();
        EXPECT_EQ(set.CheckPassword(7), c.result);
        EXPECT_EQ(gPrompts.size(), c.prompts);
        for (const auto& prompt : gPrompts) {
            EXPECT_EQ(prompt, u"#60360");
        }
        EXPECT_EQ(gGroupWarnings.size(), c.warnings);
        for (const auto& warning : gGroupWarnings) {
            EXPECT_EQ(warning, u"#60361");
        }
        // Checking never unlocks by itself.
        EXPECT_TRUE(set.GetFlag(7));
    }
    // A cleared flag keeps the password, which is still asked for.
    cLayerColorGroups set;
    gGroupAnswers = {u"pw"};
    ASSERT_TRUE(set.Protect(1));
    set.ClearFlag(1);
    gPrompts.clear();
    // Protect used up the only answer, so this request is cancelled. The one recorded prompt shows
    // that it did ask, although the group is no longer protected.
    EXPECT_FALSE(set.CheckPassword(1));
    EXPECT_EQ(gPrompts.size(), 1u);
    // GetPassword(13) gives an empty text, which for a real entry would mean true at once, yet an
    // index outside the range gives false.
    EXPECT_FALSE(set.CheckPassword(13));
}

// Every key of a section with its value, for comparing whole sections.
std::map<std::u16string, std::u16string> Section(cConfigFile& file, const char16_t* name) {
    std::map<std::u16string, std::u16string> keys;
    // The callback captures nothing, as the enumeration passes its state through the untyped
    // pointer; that pointer must be the address of a map of exactly the type in the cast.
    file.EnumerateKeys(
        cWString(name),
        [](const cWString&, const cWString& key, const cWString& value, void* data) -> int32_t {
            (*static_cast<std::map<std::u16string, std::u16string>*>(data))[Str(key)] = Str(value);
            // With 0 returned the enumeration runs on to the last key, which the callers' counts
            // of 65 and 91 keys rely on.
            return 0;
        },
        &keys);
    return keys;
}

TEST_F(ColorGroups, SaveWritesFiveKeysPerEntryAndTheWithVariantSeven) {
    cLayerColorGroups set(cLayerColorGroups::kOwnerClip);
    FillDistinct(set);
    // Alpha 0x7f, red 0x0a, green 0x14 and blue 0x1e, expected below as "10 20 30 127". An alpha
    // other than 255 shows that it is really saved.
    set.SetColor(1, 0x7f0a141eu);
    set.SetName(1, cWString(u"Bäume"));
    // The equals sign checks that a password containing the usual separator of key and value comes
    // back whole.
    gGroupAnswers = {u"p=w"};
    ASSERT_TRUE(set.Protect(1));

    cConfigFile file;
    // Both variants go to the same file under different sections, so the counts below also show
    // that neither writes into the other's section: 13 * 5 = 65 keys and 13 * 7 = 91.
    set.Save(file, cWString(u"GUIGroup"));
    set.SaveWithDisplayFlags(file, cWString(u"GUIObjectColors"));
    EXPECT_EQ(Section(file, u"GUIGroup").size(), 13u * 5u);
    EXPECT_EQ(Section(file, u"GUIObjectColors").size(), 13u * 7u);
    for (const char* name : {"GUIGroup", "GUIObjectColors"}) {
        SCOPED_TRACE(name);
        const cWString section = MultiByteToWString(name, 1);
        const auto value = [&](const char16_t* key) { return Str(file.GetValue(section, cWString(key))); };
        EXPECT_EQ(value(u"Visibility00"), u"1");
        EXPECT_EQ(value(u"Visibility01"), u"0");
        EXPECT_EQ(value(u"Color01"), u"10 20 30 127");
        EXPECT_EQ(value(u"Name01"), u"Bäume");
        EXPECT_EQ(value(u"Protected01"), u"1");
        EXPECT_EQ(value(u"Protected02"), u"0");
        EXPECT_EQ(value(u"Password01"), u"p=w");
        EXPECT_EQ(value(u"Name12"), u"name 12");
        // Group 2 has no password, but its key is written all the same.
        EXPECT_TRUE(file.HasKey(section, cWString(u"Password02")));
    }
    const cWString with(u"GUIObjectColors");
    EXPECT_FALSE(file.HasKey(cWString(u"GUIGroup"), cWString(u"ImageMarkDisplayed00")));
    EXPECT_EQ(Str(file.GetValue(with, cWString(u"ImageMarkDisplayed00"))), u"1");
    EXPECT_EQ(Str(file.GetValue(with, cWString(u"ImageMarkDisplayed01"))), u"0");
    EXPECT_EQ(Str(file.GetValue(with, cWString(u"LayerGroupDisplayed12"))), u"1");
    EXPECT_EQ(Str(file.GetValue(with, cWString(u"LayerGroupDisplayed11"))), u"0");

    // Reading back gives the same set; the plain Load leaves the display flags alone.
    cLayerColorGroups plainBack(cLayerColorGroups::kOwnerClip);
    // Set before the load, so a Load that cleared the flags would be noticed.
    plainBack.SetImageMarkDisplayed(1, true);
    // Read from the section that does contain the display keys, so the plain Load has to pass over
    // them and not merely miss them.
    plainBack.Load(file, cWString(u"GUIObjectColors"));
    cLayerColorGroups withBack(cLayerColorGroups::kOwnerClip);
    withBack.LoadWithDisplayFlags(file, cWString(u"GUIObjectColors"));
    for (int32_t i = 0; i < cLayerColorGroups::kCount; ++i) {
        SCOPED_TRACE(i);
        for (const cLayerColorGroups* back : {&plainBack, &withBack}) {
            EXPECT_EQ(back->GetColor(i), set.GetColor(i));
            EXPECT_EQ(back->GetName(i), set.GetName(i));
            EXPECT_EQ(back->IsVisible(i), set.IsVisible(i));
            EXPECT_EQ(back->GetFlag(i), set.GetFlag(i));
            EXPECT_EQ(back->GetPassword(i), set.GetPassword(i));
        }
        // Only the mark set by hand is on; the saved section has it off for entry 1 and on for 0,
        // 3, 6, 9 and 12.
        EXPECT_EQ(plainBack.IsImageMarkDisplayed(i), i == 1);
        EXPECT_FALSE(plainBack.IsLayerGroupDisplayed(i));
        EXPECT_EQ(withBack.IsImageMarkDisplayed(i), set.IsImageMarkDisplayed(i));
        EXPECT_EQ(withBack.IsLayerGroupDisplayed(i), set.IsLayerGroupDisplayed(i));
    }
}

TEST_F(ColorGroups, LoadLeavesEntriesOfAbsentKeysUnchanged) {
    cConfigFile file;
    const cWString section(u"GUIGroup");
    file.SetString(section, cWString(u"Name03"), cWString(u"Sky"));
    // Reads as not visible. Entry 4 was visible after FillDistinct, so the change can be seen.
    file.SetString(section, cWString(u"Visibility04"), cWString(u"off"));
    // The fourth number is alpha, so the text becomes 0x04010203.
    file.SetString(section, cWString(u"Color05"), cWString(u"1 2 3 4"));
    // Has no matching password key: the flag alone is loaded and the password stays empty.
    file.SetString(section, cWString(u"Protected06"), cWString(u"1"));
    file.SetString(section, cWString(u"ImageMarkDisplayed07"), cWString(u"1"));
    file.SetString(cWString(u"Other"), cWString(u"Name08"), cWString(u"elsewhere"));

    cLayerColorGroups set(cLayerColorGroups::kOwnerClip);
    FillDistinct(set);
    // The reference for unchanged names, colours and visibility. A copy carries no display flags,
    // so those are compared with the pattern of FillDistinct instead.
    const cLayerColorGroups before(set);
    set.Load(file, section);
    for (int32_t i = 0; i < cLayerColorGroups::kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Str(set.GetName(i)), i == 3 ? u"Sky" : Str(before.GetName(i)));
        EXPECT_EQ(set.IsVisible(i), i == 4 ? false : before.IsVisible(i));
        EXPECT_EQ(set.GetColor(i), i == 5 ? 0x04010203u : before.GetColor(i));
        EXPECT_EQ(set.GetFlag(i), i == 6);
        EXPECT_TRUE(set.GetPassword(i).IsEmpty());
        // False for entry 7 although the section has its key set to 1, since the plain Load does
        // not read display keys.
        EXPECT_EQ(set.IsImageMarkDisplayed(i), i % 3 == 0);
    }
    set.LoadWithDisplayFlags(file, section);
    EXPECT_TRUE(set.IsImageMarkDisplayed(7));
    // Entry 6 has no key in the section; its current value, true, served as the default and was
    // kept.
    EXPECT_TRUE(set.IsImageMarkDisplayed(6));
}

TEST_F(ColorGroups, DefaultSetLivesInTheConfiguration) {
    mConfig.values[u"GUIObjectColor/Name.01"] = u"Hero";
    mConfig.values[u"GUIObjectColor/Color.01"] = u"1 2 3";
    mConfig.values[u"GUIObjectColor/Color.02"] = u"300 -5 7";  // held to 0-255
    mConfig.values[u"GUIObjectColor/Color.03"] = u"12 34";     // not three numbers: kept
    mConfig.values[u"GUIObjectColor/Name.00"] = u"never read"; // entry 0 is not configurable
    mConfig.values[u"GUIObjectColor/Color.00"] = u"9 9 9";
    LoadColorGroupDefaults();
    EXPECT_EQ(Str(GetColorGroupDefaultName(1)), u"Hero");
    EXPECT_EQ(GetColorGroupDefaultColor(1), 0xff010203u);
    // Each part is held to its range on its own: 300 becomes 255, -5 becomes 0 and 7 stays.
    EXPECT_EQ(GetColorGroupDefaultColor(2), 0xffff0007u);
    EXPECT_EQ(GetColorGroupDefaultColor(3), 0xffd6b716u);
    EXPECT_EQ(Str(GetColorGroupDefaultName(0)), u"#60300");
    EXPECT_EQ(GetColorGroupDefaultColor(0), kScheme45);
    EXPECT_EQ(Str(GetColorGroupDefaultName(4)), u"#10560304");
    // New sets and resets take the loaded values.
    EXPECT_EQ(cLayerColorGroups().GetColor(1), 0xff010203u);

    // Emptied so that the count below covers only what the save writes: a name and a colour for
    // each of 12 groups make 24.
    mConfig.values.clear();
    SaveColorGroupDefaults();
    EXPECT_EQ(mConfig.values.size(), 24u);
    // Uses count because the index operator of a map would insert the missing key.
    EXPECT_EQ(mConfig.values.count(u"GUIObjectColor/Name.00"), 0u);
    EXPECT_EQ(mConfig.values[u"GUIObjectColor/Name.01"], u"Hero");
    EXPECT_EQ(mConfig.values[u"GUIObjectColor/Color.01"], u"1 2 3");
    // The value as held to the range is written back, not the text that was read, and without
    // alpha.
    EXPECT_EQ(mConfig.values[u"GUIObjectColor/Color.02"], u"255 0 7");
    EXPECT_EQ(mConfig.values[u"GUIObjectColor/Color.12"], u"255 255 255");
    EXPECT_EQ(mConfig.values[u"GUIObjectColor/Name.12"], u"#10560312");

    // The built-in values come back on request.
    SetBuiltInColorGroupDefaults();
    EXPECT_EQ(GetColorGroupDefaultColor(1), kGroupRed);
}

TEST_F(ColorGroups, ImportReadsLinesIntoColoursAndNames) {
    cTempFolder folder;
    const std::string path = folder.Path() + "/groups.txt";
    // Binary mode keeps the carriage return, the line feeds and the zero byte exactly as written.
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // fwrite with an explicit length of 13 bytes, since fputs would stop at the zero byte inside
    // the name.
    std::fwrite("1 2 3 no\0ne\r\n", 1, 13, out);   // entry 0; zero bytes and carriage returns are dropped
    std::fputs("255 128 0 Sonne und Mond\n", out); // the rest of the line is the name, blanks and all
    std::fputs("4 5 6 B\xc3\xa4ume\n", out);       // UTF-8
    std::fputs("7 8\n", out);                      // not three numbers: entry 3 kept
    std::fputs("10 11 12\n", out);                 // no name: empty
    std::fputs("13 14 15 ", out);
    std::fputs(std::string(5000, 'x').c_str(), out); // overlong: cut, and the next line is still entry 6
    // The leading line feed ends the overlong line, so "six" is on the seventh line and belongs to
    // entry 6.
    std::fputs("\n16 17 18 six\n", out);
    std::fclose(out);

    uint32_t colors[cLayerColorGroups::kCount];
    cWString names[cLayerColorGroups::kCount];
    for (int32_t i = 0; i < cLayerColorGroups::kCount; ++i) {
        // Alpha 0x40 and the index in the blue byte make an untouched entry recognisable: entry 3
        // must still be 0x40000003 afterwards.
        colors[i] = 0x40000000u | uint32_t(i);
        names[i] = cWString::Format(u"old %d", i);
    }
    ASSERT_EQ(ImportColorGroups(cFilePath(MultiByteToWString(path.c_str(), 1)), colors, names), 0);
    EXPECT_EQ(colors[0], 0x40010203u); // alpha unchanged
    EXPECT_EQ(Str(names[0]), u"none");
    EXPECT_EQ(colors[1], 0x40ff8000u);
    EXPECT_EQ(Str(names[1]), u"Sonne und Mond");
    EXPECT_EQ(Str(names[2]), u"Bäume");
    // The line "7 8" changes nothing but still uses up its entry, so the next line goes to entry
    // 4.
    EXPECT_EQ(colors[3], 0x40000003u);
    EXPECT_EQ(Str(names[3]), u"old 3");
    EXPECT_EQ(colors[4], 0x400a0b0cu);
    EXPECT_TRUE(names[4].IsEmpty());
    EXPECT_EQ(colors[5], 0x400d0e0fu);
    // The line is cut at 4095 bytes, and the prefix "13 14 15 " takes 9 of them, which leaves 4086
    // characters of name.
    EXPECT_EQ(names[5].Length(), 4095 - 9);
    EXPECT_EQ(colors[6], 0x40101112u);
    EXPECT_EQ(Str(names[6]), u"six");
    // Past the end of the file nothing changes.
    EXPECT_EQ(colors[7], 0x40000007u);
    EXPECT_EQ(Str(names[12]), u"old 12");

    EXPECT_NE(ImportColorGroups(cFilePath(MultiByteToWString((path + ".missing").c_str(), 1)), colors, names), 0);
    // The failed open left the colours of the earlier import in place.
    EXPECT_EQ(colors[0], 0x40010203u);
}

// Export writes the stored entries 0 to 12, entry 0's name included, in a form that import reads back; it replaces an
// existing file only when it can write the new one.
TEST_F(ColorGroups, ExportWritesThirteenStoredLinesThatImportReadsBack) {
    cTempFolder folder;
    const std::string path = folder.Path() + "/groups.txt";
    cLayerColorGroups set;
    set.SetColor(1, 0xff0a0b0cu);
    set.SetName(1, cWString(u"Bäume / Sträucher"));
    // An empty name still gets the blank after the blue value, so its line ends in "255 255 255 "
    // and import reads an empty name back.
    set.SetName(12, cWString());
    const cFilePath file(MultiByteToWString(path.c_str(), 1));
    ASSERT_EQ(ExportColorGroups(file, set), 0);

    std::string text;
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        text += char(c);
    }
    std::fclose(in);
    // Comes from the stored entry 0, not from GetName(0), which would be empty. Alpha does not
    // appear in this format.
    const std::string scheme = "32 48 64 #60300\n"; // entry 0: the stored scheme colour and the name "None"
    ASSERT_EQ(text.compare(0, scheme.size(), scheme), 0) << text;
    EXPECT_NE(text.find("\n10 11 12 B\xc3\xa4ume / Str\xc3\xa4ucher\n"), std::string::npos) << text;
    // The last 14 bytes: the line feed of the line before, 11 characters of numbers, the blank and
    // the final line feed.
    EXPECT_EQ(text.substr(text.size() - 14), "\n255 255 255 \n"); // an empty name
    int32_t lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, cLayerColorGroups::kCount);

    // Import leaves alpha as it finds it, so starting from zero the colours come back with alpha
    // 0. That is why the stored colour is masked with 0xffffff in the comparison.
    uint32_t colors[cLayerColorGroups::kCount] = {};
    cWString names[cLayerColorGroups::kCount];
    ASSERT_EQ(ImportColorGroups(file, colors, names), 0);
    for (int32_t i = 0; i < cLayerColorGroups::kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colors[i], set.GetStoredColor(i) & 0xffffffu);
        EXPECT_EQ(Str(names[i]), Str(set.GetStoredName(i)));
    }

    // A folder in the way, or a missing folder: an error, and the old file stays as it was.
    EXPECT_NE(ExportColorGroups(cFilePath(MultiByteToWString(folder.Path().c_str(), 1)), set), 0);
    EXPECT_NE(ExportColorGroups(cFilePath(MultiByteToWString((folder.Path() + "/none/g.txt").c_str(), 1)), set), 0);
    ASSERT_EQ(ImportColorGroups(file, colors, names), 0);
    EXPECT_EQ(Str(names[1]), u"Bäume / Sträucher");
}

// Set as default takes every stored entry, entry 0 included, and new sets follow.
TEST_F(ColorGroups, SetColorGroupDefaultsTakesAllThirteenStoredEntries) {
    cLayerColorGroups set;
    set.SetColor(5, 0xff010101u);
    set.SetName(5, cWString(u"Five"));
    SetColorGroupDefaults(set);
    // GetName(0) would have given an empty text and GetColor(0) the scheme's current colour, so
    // entry 0 has to be taken through the stored accessors.
    EXPECT_EQ(Str(GetColorGroupDefaultName(0)), u"#60300");
    EXPECT_EQ(GetColorGroupDefaultColor(0), kScheme45);
    EXPECT_EQ(Str(GetColorGroupDefaultName(5)), u"Five");
    EXPECT_EQ(GetColorGroupDefaultColor(5), 0xff010101u);
    EXPECT_EQ(cLayerColorGroups().GetColor(5), 0xff010101u);
    EXPECT_EQ(cLayerColorGroups().GetColor(4), GetColorGroupDefaultColor(4));
}

// The sets of documents and clips.
class ColorGroupOwners : public cProjectTest {
protected:
    void SetUp() override {
        // The base goes first, so that the hooks installed after it are the ones in effect when
        // the defaults are built.
        cProjectTest::SetUp();
        nClipInfo::InstallHooks(&mConfig);
        nBase::nUserInteraction::SetTextHook(&AnswerPrompt);
        gGroupAnswers.clear();
        SetBuiltInColorGroupDefaults();
    }
    void TearDown() override {
        cProjectTest::TearDown();
        // mConfig is a member of the fixture, so its hook has to be gone before the fixture is
        // destroyed.
        nClipInfo::InstallHooks(nullptr);
        SetBuiltInColorGroupDefaults();
    }
    cFakeConfig mConfig;
};

TEST_F(ColorGroupOwners, DocumentsKeepTheirSetInTheSettings) {
    cStoryboard* document = NewDocument();
    cLayerColorGroups* groups = document->GetColorGroups();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->GetName(1), GetColorGroupDefaultName(1));
    groups->SetName(2, cWString(u"Background"));
    // Set only to show that it is not saved: the section below has 65 keys, with none for display
    // flags.
    groups->SetImageMarkDisplayed(2, true);
    gGroupAnswers = {u"pw"};
    ASSERT_TRUE(groups->Protect(2));

    // Writes the set into the section "GUIGroup" of the document's settings, which the following
    // lines read.
    document->StoreColorGroups();
    cConfigFile& settings = document->GetSettings();
    EXPECT_EQ(Section(settings, u"GUIGroup").size(), 13u * 5u); // a document's set has no display flags
    EXPECT_EQ(Str(settings.GetValue(cWString(u"GUIGroup"), cWString(u"Name02"))), u"Background");
    EXPECT_EQ(Str(settings.GetValue(cWString(u"GUIGroup"), cWString(u"Password02"))), u"pw");

    cStoryboard* other = NewDocument();
    // Copying the settings does not by itself bring the set over; LoadColorGroups then reads it
    // from them.
    other->GetSettings() = document->GetSettings();
    other->LoadColorGroups();
    EXPECT_EQ(Str(other->GetColorGroups()->GetName(2)), u"Background");
    EXPECT_TRUE(other->GetColorGroups()->GetFlag(2));

    // Duplicates and identity copies take a copy of the set.
    other->GetColorGroups()->SetName(3, cWString(u"changed"));
    // The document it is called on receives the set and the argument supplies it. The differing
    // pointers below show that the contents were copied and that the two documents do not share
    // one set.
    document->CopyIdentity(other, false);
    EXPECT_EQ(Str(document->GetColorGroups()->GetName(3)), u"changed");
    EXPECT_NE(document->GetColorGroups(), other->GetColorGroups());
    auto* copy = static_cast<cStoryboard*>(document->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetColorGroups(), document->GetColorGroups());
    EXPECT_EQ(Str(copy->GetColorGroups()->GetName(3)), u"changed");
    EXPECT_EQ(Str(copy->GetColorGroups()->GetPassword(2)), u"pw");
    // Copying a document onto itself has to leave its set as it was.
    document->CopyIdentity(document, false);
    EXPECT_EQ(Str(document->GetColorGroups()->GetName(3)), u"changed");
}

TEST_F(ColorGroupOwners, ClipsLockLayersOfProtectedGroupsAndPassTheirSetOn) {
    cStoryboard* document = NewDocument();
    cMultiProject* clip = document->GetDrawingAt(0)->mContent;
    cLayer* layer = clip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    layer->mColorGroup = 4;
    // Belonging to a group does not lock a layer; group 4 is not protected yet.
    EXPECT_TRUE(clip->IsLayerUnlocked(layer));
    gGroupAnswers = {u"pw"};
    // Protects the group in the clip's own set, which is the one consulted for the clip's layers,
    // not the document's.
    ASSERT_TRUE(clip->mColorGroups->Protect(4));
    EXPECT_EQ(clip->GetLayerGroupFlag(layer), 1);
    EXPECT_FALSE(clip->IsLayerUnlocked(layer));
    // A layer may carry an index that names no group; it then counts as unprotected.
    for (const int32_t outside : {-1, 13, 1000}) {
        layer->mColorGroup = outside;
        EXPECT_EQ(clip->GetLayerGroupFlag(layer), 0);
    }
    EXPECT_EQ(clip->GetLayerGroupFlag(nullptr), 0);

    // A new clip made while this one is current takes all of its set, display flags too.
    clip->mColorGroups->SetName(5, cWString(u"Props"));
    clip->mColorGroups->SetLayerGroupDisplayed(5, true);
    // Has to come before the new clip is made, because the constructor takes its colour groups
    // from the clip that is current at that time.
    document->GetDrawingAt(0)->Activate();
    ASSERT_EQ(GetCurrentProject(), clip);
    auto* next = new cMultiProject(8, 8, cWString(u"next"), 24.0, 1.0, 0, 0, document);
    EXPECT_NE(next->mColorGroups, clip->mColorGroups);
    EXPECT_EQ(Str(next->mColorGroups->GetName(5)), u"Props");
    // The copy constructor would have left this flag clear, so the new clip's set must have been
    // filled with all seven arrays.
    EXPECT_TRUE(next->mColorGroups->IsLayerGroupDisplayed(5));
    EXPECT_TRUE(next->mColorGroups->GetFlag(4));
    // The test made this clip itself and deletes it here.
    delete next;
}

} // namespace
