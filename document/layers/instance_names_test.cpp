/*
 * Checks the naming operations on a five-frame Sequence layer by comparing names, result codes and
 * the undo history. The fixture gives each frame a drawing of its own and installs hooks that
 * replace the text requester and the localized texts. Global vectors feed answers to the requester
 * hook and bring back what it was asked; they are cleared before each test. Undo names are
 * compared as text numbers such as #11085154, so no translated wording matters.
 */
#include "document/layers/instance_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// The text requester: records the title and the default, answers with the next answer or cancels.
std::vector<std::u16string> gRenamePrompts;
// The text each prompt started with, at the same index as its title in gRenamePrompts.
std::vector<std::u16string> gDefaults;
std::vector<std::u16string> gRenameAnswers;
bool AnswerRename(const cWString& prompt, cWString& value) {
    // Title and default are recorded before the queue is looked at, so a cancelled prompt can be
    // examined as well.
    gRenamePrompts.push_back(Str(prompt));
    gDefaults.push_back(Str(value));
    // An empty queue plays the cancel and leaves the value as it was.
    if (gRenameAnswers.empty()) {
        return false;
    }
    value = cWString(gRenameAnswers.front().c_str());
    gRenameAnswers.erase(gRenameAnswers.begin());
    return true;
}

// A clip whose current layer is a Sequence of five frames, each with a drawing of its own grey level.
class InstanceNames : public cClipTest {
protected:
    void SetUp() override {
        // A fatal failure inside a helper ends only that helper; the macro makes SetUp stop too.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 64, u"clip"));
        mLayer = mClip->mCurrentLayer;
        ASSERT_EQ(mLayer->mType, cLayer::kTypeSequence);
        for (int32_t f = 1; f < 5; ++f) {
            ASSERT_TRUE(mLayer->InsertEmptyFrame(f));
        }
        ASSERT_EQ(mLayer->mLastFrame, 4);
        for (int32_t f = 0; f < 5; ++f) {
            Draw(f, char(u'a' + f));
        }
        nBase::nUserInteraction::SetLocalizedTextHook(&HashNumberText);
        nBase::nUserInteraction::SetTextHook(&AnswerRename);
        // These are globals and would otherwise carry prompts and answers from one test into the
        // next.
        gRenamePrompts.clear();
        gDefaults.clear();
        gRenameAnswers.clear();
    }
    // Hooks and seams outlive the fixture, so they are taken away here. The shared rename options
    // are not reset, which is why the tests that change them put the defaults back themselves.
    void TearDown() override {
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetTextHook(nullptr);
        SetInstanceNameSeams(cInstanceNameSeams{});
        cClipTest::TearDown();
    }

    // The drawing named by a letter: an opaque grey of its own level.
    void Draw(int32_t frame, char drawing) {
        cRGBABlock image(64, 64);
        // Letter a gives level 10, b 20 and e 50, so equal letters make identical images and
        // different letters differ. The level must fit in a byte, which holds up to y (250).
        const uint8_t level = uint8_t(10 * (drawing - 'a' + 1));
        const cRGBAPixel pixel{level, level, level, 255};
        image.Fill(reinterpret_cast<const uint32_t*>(&pixel));
        ASSERT_EQ(mLayer->SetImage(image, frame, nullptr), 1);
    }
    // Writes straight to the layer, bypassing the operations under test. The index is the frame
    // number, and frames beyond the list keep their names.
    void SetNames(const std::vector<std::u16string>& names) {
        for (size_t f = 0; f < names.size(); ++f) {
            mLayer->SetImageName(int32_t(f), cWString(names[f].c_str()));
        }
    }
    // Reads repeated frames too, so a name written to a frame that is no instance start shows up
    // in the comparison.
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (int32_t f = mLayer->mFirstFrame; f <= mLayer->mLastFrame; ++f) {
            names.push_back(Str(mLayer->GetImageName(f)));
        }
        return names;
    }
    // An empty history gives the empty text, so a comparison fails in the ordinary way instead of
    // following a null record.
    static std::u16string NewestName() {
        const cUndoRecord* record = GetNthNewestUndoRecord(0);
        return record != nullptr ? Str(record->name) : u"";
    }

    cLayer* mLayer = nullptr;
};

TEST_F(InstanceNames, EligibilityFollowsTheKindOfTheCurrentName) {
    struct cCase {
        uint32_t process;
        const char16_t* name;
        bool eligible;
    };
    // 1, 2 and 4 select the empty, numeric and other kinds. 7 selects them all and 0 none, so with
    // 0 even an empty name is turned down.
    const cCase cases[] = {
        {1, u"", true},    {1, u"12", false},     {1, u"walk", false}, {2, u"", false},   {2, u"007", true},
        {2, u"1a", false}, {4, u"1a", true},      {4, u"", false},     {4, u"42", false}, {7, u"x", true},
        {0, u"", false},   {2, u"\u0661", false}, // only ASCII digits count as decimal digits
    };
    for (const cCase& c : cases) {
        cInstanceRenameOptions options;
        options.mProcess = c.process;
        EXPECT_EQ(options.IsEligible(cWString(c.name)), c.eligible) << c.process << " " << Str(cWString(c.name)).size();
    }
}

TEST_F(InstanceNames, SmartRenameNumbersDistinctDrawingsAndRepeatsTheFirstNumber) {
    struct cCase {
        const char* label;
        const char* drawings; // one letter per frame; '=' repeats the frame before
        std::vector<std::u16string> before;
        uint32_t process;
        const char16_t* prefix;
        const char16_t* suffix;
        std::vector<std::u16string> after;
    };
    // In the numeric row the names 9, 12 and 3 become s1_v, s2_v and s3_v: the new numbers follow
    // frame order and ignore the old values.
    const std::vector<cCase> cases = {
        {"repeated drawings", "abacb", {}, 7, u"A", u"", {u"A1", u"A2", u"A1", u"A3", u"A2"}},
        {"only unnamed", "abcde", {u"", u"keep", u"", u"7", u""}, 1, u"", u"", {u"1", u"keep", u"2", u"7", u"3"}},
        {"only numeric, with suffix",
         "abcde",
         {u"9", u"x", u"", u"12", u"3"},
         2,
         u"s",
         u"_v",
         {u"s1_v", u"x", u"", u"s2_v", u"s3_v"}},
        // A drawing identical to an instance that is not renamed takes a new number.
        {"ineligible twin", "abade", {u"keep", u"", u"", u"", u""}, 1, u"", u"", {u"keep", u"1", u"2", u"3", u"4"}},
        // Repeated frames are no instance starts: their entries are left alone and take no number.
        {"exposures", "a=b=a", {}, 7, u"N", u"", {u"N1", u"", u"N2", u"", u"N1"}},
    };
    // The cases run on the same layer, so each one has to set up its drawings, exposures and names
    // afresh.
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.label);
        for (int32_t f = 0; f < 5; ++f) {
            if (c.drawings[f] != '=') {
                // A frame left as a repeat by an earlier case needs an entry of its own before it
                // can take a new drawing.
                if (mLayer->IsExposure(f)) {
                    mLayer->BreakExposure(f);
                }
                Draw(f, c.drawings[f]);
            }
        }
        // Exposures are made in a second pass, once all the lettered frames have their drawings.
        for (int32_t f = 0; f < 5; ++f) {
            if (c.drawings[f] == '=') {
                mLayer->MakeExposure(f);
            }
        }
        // An empty list stands for five empty names; setting them also wipes the names that the
        // previous case left.
        SetNames(c.before.empty() ? std::vector<std::u16string>(5) : c.before);
        // Read back from the layer because c.before may be the empty shorthand.
        const std::vector<std::u16string> before = Names();
        cInstanceRenameOptions options;
        options.mPrefix = cWString(c.prefix);
        options.mSuffix = cWString(c.suffix);
        options.mProcess = c.process;
        ASSERT_EQ(SmartRenameInstances(mLayer, options), 0);
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(NewestName(), u"#11085155");
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Names(), before) << "one undo step takes every name back";
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Names(), c.after);
    }
}

TEST_F(InstanceNames, GroupOperationsNameEveryInstanceStartInOneStep) {
    // Frame 2 now repeats frame 1, so the starts are 0, 1, 3 and 4, and the counter runs from 1 to
    // 4 without a gap for frame 2.
    mLayer->MakeExposure(2);
    SetNames({u"a", u"b", u"", u"c", u"d"});
    ASSERT_EQ(NameAllInstances(mLayer, cWString(u"walk")), 0);
    EXPECT_EQ(Str(mLayer->GetImageName(0)), u"walk 1");
    EXPECT_EQ(Str(mLayer->GetImageName(1)), u"walk 2");
    EXPECT_EQ(Str(mLayer->GetImageName(3)), u"walk 3");
    EXPECT_EQ(Str(mLayer->GetImageName(4)), u"walk 4");
    EXPECT_EQ(NewestName(), u"#11085154");
    // The newest record has to be the group itself, not the last name change inside it.
    EXPECT_TRUE(IsUndoGroupRecord(GetNthNewestUndoRecord(0)));

    ASSERT_EQ(ResetInstanceNames(mLayer), 0);
    // Frame 2 is left out because it is no instance start.
    for (const int32_t f : {0, 1, 3, 4}) {
        EXPECT_TRUE(mLayer->GetImageName(f).IsEmpty()) << f;
    }
    EXPECT_EQ(NewestName(), u"#11085153");
    // One undo takes back the reset alone, so the names given by NameAllInstances return.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Str(mLayer->GetImageName(3)), u"walk 3");
}

TEST_F(InstanceNames, RenameAllAsksForTheBaseWithTheInstanceNameAsDefault) {
    SetNames({u"run", u"x", u"y", u"z", u"w"});
    // Frame 1 now repeats frame 0, so asking at frame 1 has to offer "run" and not "x".
    mLayer->MakeExposure(1);
    gRenameAnswers = {u"jump"};
    ASSERT_EQ(RenameAllInstances(mLayer, 1), 0);
    ASSERT_EQ(gRenamePrompts.size(), 1u);
    EXPECT_EQ(gRenamePrompts[0], u"#28494");
    EXPECT_EQ(gDefaults[0], u"run") << "the frame repeats the instance named run";
    // The starts are 0, 2, 3 and 4, which makes frame 3 the third.
    EXPECT_EQ(Str(mLayer->GetImageName(3)), u"jump 3");

    // A frame outside the layer offers an empty default; cancelling records nothing.
    const cUndoRecord* newest = GetNthNewestUndoRecord(0);
    // The single answer was used up by the first call, so this prompt is cancelled.
    EXPECT_EQ(RenameAllInstances(mLayer, 40), FourCC("canc"));
    EXPECT_EQ(gDefaults.back(), u"");
    // The same record at the top shows that nothing was pushed.
    EXPECT_EQ(GetNthNewestUndoRecord(0), newest);
}

TEST_F(InstanceNames, RenameInstanceRenamesTheInstanceThatHoldsTheFrame) {
    SetNames({u"a", u"b", u"c", u"d", u"e"});
    // Asking at frame 2 must now edit frame 1, whose name "b" is the default offered.
    mLayer->MakeExposure(2);
    gRenameAnswers = {u"hold"};
    ASSERT_EQ(RenameInstance(mLayer, 2), 0);
    EXPECT_EQ(gDefaults[0], u"b");
    EXPECT_EQ(Str(mLayer->GetImageName(1)), u"hold");
    // This text number is none of those the group operations set, since RenameInstance opens no
    // group.
    EXPECT_EQ(NewestName(), u"#10085087");
    EXPECT_FALSE(IsUndoGroupRecord(GetNthNewestUndoRecord(0))) << "the name record alone";
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Str(mLayer->GetImageName(1)), u"b");
}

TEST_F(InstanceNames, RefusalsRecordNothing) {
    SetNames({u"a", u"b", u"c", u"d", u"e"});
    const std::vector<std::u16string> before = Names();
    struct cCase {
        const char* label;
        uint32_t flags;
        std::vector<std::u16string> answers;
        // A plain function pointer, so the lambdas in the table capture nothing and get the layer
        // as their argument.
        int32_t (*run)(cLayer*);
        int32_t result;
    };
    // The locked rename rows still have an answer waiting, so a missed lock would change a name
    // and fail the comparison. In the "same name" row the answer "b" is what frame 1 is already
    // called.
    const std::vector<cCase> cases = {
        {"rename, locked", cLayer::kFlagLocked, {u"n"}, [](cLayer* l) { return RenameInstance(l, 1); }, FourCC("lock")},
        {"rename, outside", 0, {u"n"}, [](cLayer* l) { return RenameInstance(l, 9); }, FourCC("rnge")},
        {"rename, cancelled", 0, {}, [](cLayer* l) { return RenameInstance(l, 1); }, FourCC("canc")},
        {"rename, same name", 0, {u"b"}, [](cLayer* l) { return RenameInstance(l, 1); }, FourCC("same")},
        {"rename all, locked",
         cLayer::kFlagLocked,
         {u"n"},
         [](cLayer* l) { return RenameAllInstances(l, 1); },
         FourCC("lock")},
        {"name all, locked",
         cLayer::kFlagLocked,
         {},
         [](cLayer* l) { return NameAllInstances(l, cWString(u"n")); },
         FourCC("lock")},
        {"reset, locked", cLayer::kFlagLocked, {}, [](cLayer* l) { return ResetInstanceNames(l); }, FourCC("lock")},
        {"smart, locked",
         cLayer::kFlagLocked,
         {},
         [](cLayer* l) { return SmartRenameInstances(l, cInstanceRenameOptions{}); },
         FourCC("lock")},
        {"smart ask, no requester", 0, {}, [](cLayer* l) { return SmartRenameInstancesAsk(l); }, FourCC("canc")},
        {"no layer", 0, {}, [](cLayer*) { return ResetInstanceNames(nullptr); }, FourCC("null")},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.label);
        mLayer->mFlags = c.flags;
        // Replacing the queue also drops an answer that a refused call never read, such as the one
        // in the first row.
        gRenameAnswers = c.answers;
        const cUndoRecord* newest = GetNthNewestUndoRecord(0);
        EXPECT_EQ(c.run(mLayer), c.result);
        EXPECT_EQ(GetNthNewestUndoRecord(0), newest);
        // The refusals return before a cNameGroup is built, so no group may be left open.
        EXPECT_FALSE(IsUndoGroupOpen());
        EXPECT_EQ(Names(), before);
    }
    mLayer->mFlags = 0;
}

// What the requester was offered, saved before AcceptOptions edits it.
cInstanceRenameOptions gOffered;
// Plays a user who changes the prefix and the process and confirms. The suffix is left alone, so
// the loaded one has to come through.
bool AcceptOptions(cInstanceRenameOptions& options) {
    gOffered = options;
    options.mPrefix = cWString(u"P");
    options.mProcess = cInstanceRenameOptions::kProcessEmpty;
    return true;
}
// A plain function pointer carries no state, so the seam finds the test's local configuration
// through this global. It has to be cleared before that local object ends.
cConfigFile* gConfiguration = nullptr;
cConfigFileInterface* Configuration() {
    return gConfiguration;
}

TEST_F(InstanceNames, AskedOptionsComeFromTheRecordLoadedAtStartAndGoBack) {
    cConfigFile configuration;
    configuration.SetString(cWString(u"InstanceRenameOptions"), cWString(u"prefix"), cWString(u"old"));
    configuration.SetString(cWString(u"InstanceRenameOptions"), cWString(u"suffix"), cWString(u"-s"));
    // 6 is numeric plus other. It differs from the default 7 and from the 1 set by AcceptOptions,
    // so each stage can be told apart.
    configuration.SetInt(cWString(u"InstanceRenameOptions"), cWString(u"process"), 6);
    gConfiguration = &configuration;
    cInstanceNameSeams seams;
    seams.askRenameOptions = AcceptOptions;
    seams.configuration = Configuration;
    SetInstanceNameSeams(seams);
    SetNames({u"", u"x", u"", u"", u""});
    // Starts from the defaults, so the values offered below can come only from the load.
    SetInstanceRenameOptions(cInstanceRenameOptions{});
    LoadInstanceRenameOptions();

    ASSERT_EQ(SmartRenameInstancesAsk(mLayer), 0);
    EXPECT_EQ(Str(gOffered.mPrefix), u"old");
    EXPECT_EQ(Str(gOffered.mSuffix), u"-s");
    EXPECT_EQ(gOffered.mProcess, 6u);
    // The confirmed process 1 renames unnamed instances only, so "x" stays and takes no number.
    // The other four have different drawings and count from 1 to 4, with the new prefix and the
    // loaded suffix.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"P1-s", u"x", u"P2-s", u"P3-s", u"P4-s"}));
    // The confirmed values must have replaced "old" and 6 in the configuration as well.
    EXPECT_EQ(Str(configuration.GetString(cWString(u"InstanceRenameOptions"), cWString(u"prefix"), u"")), u"P");
    EXPECT_EQ(configuration.GetInt(cWString(u"InstanceRenameOptions"), cWString(u"process"), 0), 1);
    // The confirmed options are the record's now.
    EXPECT_EQ(Str(GetInstanceRenameOptions()->mPrefix), u"P");
    EXPECT_EQ(GetInstanceRenameOptions()->mProcess, 1u);
    gConfiguration = nullptr;
    // The record lives as long as the program, so the defaults are put back for later tests.
    SetInstanceRenameOptions(cInstanceRenameOptions{});
}

// Loading keeps the value held for every key the configuration lacks.
TEST_F(InstanceNames, LoadingTheOptionsKeepsTheDefaultsOfMissingKeys) {
    // Holds no keys at first, so the first load has to leave all three defaults in place.
    cConfigFile configuration;
    gConfiguration = &configuration;
    cInstanceNameSeams seams;
    seams.configuration = Configuration;
    SetInstanceNameSeams(seams);
    SetInstanceRenameOptions(cInstanceRenameOptions{});
    LoadInstanceRenameOptions();
    EXPECT_EQ(Str(GetInstanceRenameOptions()->mPrefix), u"");
    EXPECT_EQ(Str(GetInstanceRenameOptions()->mSuffix), u"");
    EXPECT_EQ(GetInstanceRenameOptions()->mProcess, 7u);
    // With this one key present, a second load turns 7 into 2 and leaves the prefix as it was.
    configuration.SetInt(cWString(u"InstanceRenameOptions"), cWString(u"process"), 2);
    LoadInstanceRenameOptions();
    EXPECT_EQ(Str(GetInstanceRenameOptions()->mPrefix), u"");
    EXPECT_EQ(GetInstanceRenameOptions()->mProcess, 2u);
    gConfiguration = nullptr;
    SetInstanceRenameOptions(cInstanceRenameOptions{});
}

} // namespace
