/*
 * Checks two features of a project: the periodic save reminder and the texts that describe where
 * the current clip stands. Both fixtures replace the localised texts with bracketed identifiers,
 * so an expected string shows which text was asked for in which place. The reminder tests set a
 * project's times into the past and call the tick directly, so none of them waits for a delay to
 * run out. Questions to the user go to a hook that records them and hands back a preset answer.
 * The information tests feed in a frame selection the same way and record what the window would
 * show.
 */
#include "document/project_info.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/clip_settings.h"
#include "document/internal/clip_info_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/internal/text_test_support.h"
#include "foundation/system_info.h"

namespace {

// Every localised text reads "[id]", so that a text shows which identifier it came from.
const cWString& BracketText(uint32_t identifier) {
    // The hook hands out references, so the texts must outlive the call. A std::map leaves its
    // elements in place as it grows, which keeps references returned earlier valid.
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end()) {
        found = texts.emplace(identifier, cWString::Format(u"[%u]", identifier)).first;
    }
    return found->second;
}

// A project whose modified state and save result the test sets, and which counts its saves.
class cTestProject : public cStoryboard {
public:
    cTestProject() : cStoryboard(32, 16, 24.0, 1.0, 0, 0, false) {}
    bool IsModified() override { return modified; }
    int32_t Save() override {
        ++saves;
        // Notes whether this project was the current one at the moment of saving, since the tick
        // has to switch to a background project before it saves it.
        savedWhileCurrent.push_back(GetCurrentStoryboard() == this);
        return saveResult;
    }

    bool modified = true;
    // Zero means success. A nonzero result makes the reminder treat the save as failed and begin a
    // new period.
    int32_t saveResult = 0;
    int32_t saves = 0;
    std::vector<bool> savedWhileCurrent;
};

// One question as the user would have seen it, copied to plain strings so that it can be compared
// after the original texts are gone.
struct cAsked {
    std::u16string message;
    std::vector<std::u16string> buttons;
};
std::vector<cAsked> gAskedQuestions;
// The answer given to the next question: 1 saves, 2 waits, 3 excludes the project for good, and -1
// is a question closed without an answer, which counts as waiting.
int32_t gInfoAnswer = -1;

int32_t RecordChoice(const cWString& message, const cWString& a, const cWString& b, const cWString& c) {
    gAskedQuestions.push_back({Str(message), {Str(a), Str(b), Str(c)}});
    return gInfoAnswer;
}

// Runs the reminder against a configuration held in memory. The questions and answers are globals
// because the choice hook is a plain function pointer, so SetUp resets them before each test.
class SaveReminder : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nBase::nUserInteraction::SetLocalizedTextHook(&BracketText);
        nBase::nUserInteraction::SetChoiceHook(&RecordChoice);
        nClipInfo::InstallHooks(&mConfig);
        gAskedQuestions.clear();
        gInfoAnswer = -1;
    }
    void TearDown() override {
        // The task goes first, while the configuration it reads is still installed.
        StopSaveAlarm();
        nClipInfo::InstallHooks(nullptr);
        nBase::nUserInteraction::SetChoiceHook(nullptr);
        cProjectTest::TearDown();
    }

    // A modified project whose reminder period began `overdue` seconds past the delay, saved before that and last
    // changed `quiet` seconds ago.
    cTestProject* DueProject(double overdue, double quiet) {
        // Times are in seconds and the delay in minutes. With the delay of 10, `overdue` 5 puts
        // the start 605 seconds back, so the project is due; -60 puts it 540 seconds back, so it
        // is not.
        auto* project = new cTestProject();
        const double now = nOS::GetTime();
        project->mReminderStart = now - mDelayMinutes * 60.0 - overdue;
        // The save must lie before the start of the period, because a later one would make the
        // tick begin a new period instead of acting.
        project->mSavedTime = project->mReminderStart - 30.0;
        project->mLastChangeTime = now - quiet;
        return project;
    }
    void Arm(int32_t mode) {
        // The delay is written straight into the configuration, and before the mode, so that it is
        // in place once setting the mode registers the task.
        mConfig.values[u"SaveAlarm/Delay"] = Str(cWString::Format(u"%d", mDelayMinutes));
        SetSaveAlarmMode(mode);
    }

    cMapConfig mConfig;
    int32_t mDelayMinutes = 10;
};

TEST_F(SaveReminder, SettingsAreReadAndWrittenAsDecimalTextAndTheModeRegistersTheTask) {
    // With nothing stored yet, the mode reads as 0 (off) and the delay as 60 minutes.
    EXPECT_EQ(GetSaveAlarmMode(), 0);
    EXPECT_EQ(GetSaveAlarmDelay(), 60);
    SetSaveAlarmDelay(15);
    EXPECT_EQ(mConfig.values[u"SaveAlarm/Delay"], u"15");
    EXPECT_EQ(GetSaveAlarmDelay(), 15);

    const struct {
        int32_t mode;
        // The rows cover turning on, changing between the two active modes, turning off twice in a
        // row and turning on again.
        bool registered;
    } steps[] = {{1, true}, {2, true}, {0, false}, {0, false}, {2, true}};
    for (const auto& step : steps) {
        SetSaveAlarmMode(step.mode);
        EXPECT_EQ(mConfig.values[u"SaveAlarm/Activated"], Str(cWString::Format(u"%d", step.mode)));
        EXPECT_EQ(GetSaveAlarmMode(), step.mode);
        EXPECT_EQ(IsSaveAlarmRegistered(), step.registered);
        // Registered at most once, whatever the number of calls.
        EXPECT_EQ(mNeighbours.callbacks.size(), step.registered ? 1u : 0u) << step.mode;
    }
    // Stopping removes the callback but leaves the stored mode alone. The two starts that follow
    // must register it once between them.
    StopSaveAlarm();
    EXPECT_TRUE(mNeighbours.callbacks.empty());
    StartSaveAlarm();
    StartSaveAlarm();
    ASSERT_EQ(mNeighbours.callbacks.size(), 1u);
    // The registered callback is the task itself: a turn through it saves a due project.
    mConfig.values[u"SaveAlarm/Activated"] = u"2";
    mConfig.values[u"SaveAlarm/Delay"] = u"10";
    cTestProject* project = DueProject(5.0, 10.0);
    // A registered entry pairs the function with the argument it expects, so the test calls it
    // just as the owner of the list would.
    mNeighbours.callbacks[0].first(mNeighbours.callbacks[0].second);
    EXPECT_EQ(project->saves, 1);
}

TEST_F(SaveReminder, ModeNamesAreTheLocalisedTexts) {
    // The modes 3 and -1 do not exist and must give an empty text rather than that of a
    // neighbouring mode.
    const struct {
        int32_t mode;
        const char16_t* text;
    } cases[] = {{0, u"[11074104]"}, {1, u"[11074105]"}, {2, u"[11074106]"}, {3, u""}, {-1, u""}};
    for (const auto& c : cases) {
        EXPECT_EQ(Str(GetSaveAlarmModeText(c.mode)), c.text) << c.mode;
    }
}

// Each row takes away one condition the reminder needs, while the project itself is long overdue
// and quiet. Whatever holds the tick back is therefore the condition named in the row.
TEST_F(SaveReminder, NothingHappensWithoutTaskModeOrDelay) {
    const struct {
        const char* name;
        bool registered;
        int32_t mode;
        int32_t delay;
    } cases[] = {
        {"task not registered", false, 2, 10}, {"mode off", true, 0, 10},       {"delay 0", true, 2, 0},
        {"delay 0, asking", true, 1, 0},       {"negative delay", true, 2, -5},
    };
    for (const auto& c : cases) {
        cTestProject* project = DueProject(600.0, 60.0);
        const double start = project->mReminderStart;
        if (c.registered) {
            StartSaveAlarm();
        } else {
            StopSaveAlarm();
        }
        mConfig.values[u"SaveAlarm/Activated"] = Str(cWString::Format(u"%d", c.mode));
        mConfig.values[u"SaveAlarm/Delay"] = Str(cWString::Format(u"%d", c.delay));
        SaveAlarmTick();
        EXPECT_EQ(project->saves, 0) << c.name;
        // Exact equality is intended: a tick that has nothing to do must not restart the period
        // either.
        EXPECT_EQ(project->mReminderStart, start) << c.name;
        EXPECT_TRUE(gAskedQuestions.empty()) << c.name;
        // The project is removed so that the tick of the next row meets just its own one.
        delete project;
    }
}

// A period start of 0.0 means that no period is running. The test follows it from there through
// the first modified turn and then through a save made in between.
TEST_F(SaveReminder, ThePeriodStartsAtTheFirstModifiedTurnAndAgainAfterASave) {
    Arm(kSaveAlarmSave);
    auto* project = new cTestProject();
    project->modified = false;
    project->mSavedTime = nOS::GetTime() - 100000.0; // saved long ago but never changed since
    SaveAlarmTick();
    // An unmodified project starts no period, however old its last save is.
    EXPECT_EQ(project->mReminderStart, 0.0);
    EXPECT_EQ(project->saves, 0);

    project->modified = true;
    // Taken before the tick, so a start at or after this time can only have been set by that tick.
    const double before = nOS::GetTime();
    SaveAlarmTick();
    EXPECT_GE(project->mReminderStart, before);
    EXPECT_EQ(project->saves, 0);

    // A save after the period began starts it again rather than counting the old one.
    project->mReminderStart = before - 100000.0;
    // The save lies 50 seconds back and the period began 100000 seconds back, so the work done
    // since the save has not yet waited the full 10 minutes.
    project->mSavedTime = before - 50.0;
    SaveAlarmTick();
    EXPECT_GE(project->mReminderStart, before);
    EXPECT_EQ(project->saves, 0);
}

// Four projects meet the same tick: one not due, one that saves, one whose save fails and one
// changed too recently. Only the second and third may be saved, and the project that was current
// before must be current again afterwards.
TEST_F(SaveReminder, ADueProjectIsSavedInItsOwnRightAndTheCurrentProjectStaysCurrent) {
    Arm(kSaveAlarmSave);
    cTestProject* current = DueProject(-60.0, 60.0); // not due yet
    current->Activate();
    ASSERT_EQ(GetCurrentStoryboard(), current);
    cTestProject* saved = DueProject(5.0, 10.0);
    cTestProject* failing = DueProject(5.0, 10.0);
    // Any nonzero code would do, as the test looks only at how the period goes on after a failure.
    failing->saveResult = FourCC("fail");
    cTestProject* busy = DueProject(5.0, 1.0); // changed a second ago
    const double before = nOS::GetTime();
    SaveAlarmTick();

    EXPECT_EQ(saved->saves, 1);
    // A single `true` shows both that the project was saved once and that it was current while
    // that happened.
    EXPECT_EQ(saved->savedWhileCurrent, std::vector<bool>{true});
    // After a successful save no period runs until a tick finds the project modified again.
    EXPECT_EQ(saved->mReminderStart, 0.0);
    EXPECT_EQ(failing->saves, 1);
    EXPECT_GE(failing->mReminderStart, before); // tried again after a full delay
    EXPECT_EQ(busy->saves, 0);
    EXPECT_EQ(current->saves, 0);
    EXPECT_EQ(GetCurrentStoryboard(), current);
    EXPECT_TRUE(gAskedQuestions.empty());

    // The busy project is saved at a later turn, once its last change lies 3 seconds back.
    busy->mLastChangeTime -= 5.0;
    SaveAlarmTick();
    EXPECT_EQ(busy->saves, 1);
    EXPECT_EQ(GetCurrentStoryboard(), current);
}

// The file name contains percent signs on purpose. If the title were part of a format string, "%d"
// and "%s" would be taken as placeholders and the message would come out wrong.
TEST_F(SaveReminder, TheQuestionNamesTheProjectAndItsUnsavedMinutes) {
    Arm(kSaveAlarmAsk);
    cTestProject* project = DueProject(5.0, 10.0);
    project->SetFilePath(cFilePath(cWString(u"/work/50%d%s done.crvp")));
    // 90 minutes and 10 seconds ago, so that the whole minutes read 90 even if the test itself
    // takes a moment.
    project->mSavedTime = nOS::GetTime() - 90.0 * 60.0 - 10.0;
    gInfoAnswer = 2;
    const double before = nOS::GetTime();
    SaveAlarmTick();
    ASSERT_EQ(gAskedQuestions.size(), 1u);
    // The title is taken as it is; only the minutes are formatted.
    EXPECT_EQ(gAskedQuestions[0].message, u"50%d%s done : [74100](90 [74101])");
    // The order of the buttons fixes the meaning of the answers: the first returns 1, the second 2
    // and the third 3.
    EXPECT_EQ(gAskedQuestions[0].buttons, (std::vector<std::u16string>{u"[74102]", u"[74103]", u"[11074107]"}));
    EXPECT_EQ(project->saves, 0);
    EXPECT_GE(project->mReminderStart, before); // "later": a full delay again
}

// Takes each answer through a first question and then makes the project overdue again, to see
// whether a second question comes. That happens in every case but the exclusion.
TEST_F(SaveReminder, TheAnswersSaveWaitOrExcludeTheProjectForGood) {
    const struct {
        const char* name;
        int32_t answer;
        int32_t saveResult;
        int32_t saves;
        bool restarted; // the period starts again now
        bool excluded;
    } cases[] = {
        {"save", 1, 0, 1, false, false},       {"save fails", 1, FourCC("fail"), 1, true, false},
        {"later", 2, 0, 0, true, false},       {"closed", -1, 0, 0, true, false},
        {"never again", 3, 0, 0, false, true},
    };
    Arm(kSaveAlarmAsk);
    for (const auto& c : cases) {
        gAskedQuestions.clear();
        cTestProject* project = DueProject(5.0, 10.0);
        project->saveResult = c.saveResult;
        // Kept to prove that an exclusion leaves the period as it was, neither cleared as after a
        // save nor restarted as after "later".
        const double start = project->mReminderStart;
        gInfoAnswer = c.answer;
        const double before = nOS::GetTime();
        SaveAlarmTick();
        EXPECT_EQ(gAskedQuestions.size(), 1u) << c.name;
        EXPECT_EQ(project->saves, c.saves) << c.name;
        if (c.restarted) {
            EXPECT_GE(project->mReminderStart, before) << c.name;
        } else if (c.excluded) {
            EXPECT_EQ(project->mReminderStart, start) << c.name;
        } else {
            EXPECT_EQ(project->mReminderStart, 0.0) << c.name;
        }
        EXPECT_EQ(IsExcludedFromSaveAlarm(project->mUniqueId), c.excluded) << c.name;

        // An excluded project is never asked about again, however overdue.
        gAskedQuestions.clear();
        // 100000 seconds is far beyond the 600 of the delay, so a missing question cannot be put
        // down to the time.
        project->mReminderStart = nOS::GetTime() - 100000.0;
        project->mSavedTime = project->mReminderStart - 1.0;
        project->mLastChangeTime = nOS::GetTime() - 10.0; // its activation for the question counted as a change
        // The second question is answered with "later", so this pass saves nothing and excludes
        // nobody.
        gInfoAnswer = 2;
        SaveAlarmTick();
        EXPECT_EQ(gAskedQuestions.size(), c.excluded ? 0u : 1u) << c.name;
        // Without this the project would still be open, and could be asked about, while the next
        // case counts its questions.
        delete project;
    }
}

// The exclusion is tied to the identifier of the project and not to the object in memory, so it
// has to outlive closing and reopening.
TEST_F(SaveReminder, AnExcludedProjectStaysExcludedWhenOpenedAgain) {
    Arm(kSaveAlarmAsk);
    cTestProject* project = DueProject(5.0, 10.0);
    gInfoAnswer = 3;
    SaveAlarmTick();
    ASSERT_EQ(gAskedQuestions.size(), 1u);
    // Copied now, because the object that holds it is deleted on the next line.
    const cGUID id = project->mUniqueId;
    delete project;

    // The same project read again carries the same identifier.
    cTestProject* reopened = DueProject(5.0, 10.0);
    cTestProject* other = DueProject(5.0, 10.0);
    // Two fresh projects are equally due, and the identifier is what tells the excluded one from
    // the other.
    reopened->mUniqueId = id;
    gAskedQuestions.clear();
    gInfoAnswer = 2;
    SaveAlarmTick();
    ASSERT_EQ(gAskedQuestions.size(), 1u); // only the other project
    EXPECT_EQ(GetCurrentStoryboard(), other);
}

// The question lets the user do other things, such as closing projects. The tick must therefore
// cope with a project that was there when it began and is gone once an answer arrives.
TEST_F(SaveReminder, AProjectClosedDuringAQuestionIsLeftAlone) {
    Arm(kSaveAlarmAsk);
    // Static, because a lambda passed as a plain function pointer cannot capture a local variable.
    static cTestProject* second = nullptr;
    DueProject(5.0, 10.0);
    second = DueProject(5.0, 10.0);
    // The user closes the second project while the first one's question is up.
    nBase::nUserInteraction::SetChoiceHook(
        [](const cWString& message, const cWString&, const cWString&, const cWString&) -> int32_t {
            gAskedQuestions.push_back({Str(message), {}});
            delete second;
            second = nullptr;
            return 2;
        });
    SaveAlarmTick();
    // A second question would mean that the tick had gone on to the deleted project.
    EXPECT_EQ(gAskedQuestions.size(), 1u);
}

// A project of 32 x 16 at 24 frames per second, its first clip current, frame numbers shown plainly.
class ProjectInformation : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nBase::nUserInteraction::SetLocalizedTextHook(&BracketText);
        nProjectInfo::InstallHooks(&mSelection);
        SetDisplayMode(0);
        mDocument = NewDocument();
        mDocument->SetFilePath(cFilePath(cWString(u"/projects/Scene 4.crvp")));
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        ASSERT_EQ(mClip->mDocument, mDocument);
    }
    void TearDown() override {
        nProjectInfo::InstallHooks(nullptr);
        cProjectTest::TearDown();
    }

    // Plays the part of the application: it supplies the selected frames, notes which scope was
    // asked for and keeps the values sent to the window. Without a selection it returns false and
    // leaves both frame numbers untouched.
    struct cSelection : nProjectInfo::cProjectInfoHooks {
        bool GetFrameRangeForScope(int32_t scope, int32_t& first, int32_t& last) override {
            scopes.push_back(scope);
            if (!selected) {
                return false;
            }
            first = this->first;
            last = this->last;
            return true;
        }
        void ShowProjectInfo(const cProjectInfoValues& values) override { shown.push_back(values); }
        bool selected = false;
        int32_t first = 0;
        int32_t last = 0;
        std::vector<int32_t> scopes;
        std::vector<cProjectInfoValues> shown;
    } mSelection;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

// Every optional section is present here. Start frame 100 is added to frame numbers within the
// clip: 12 frames read 100 to 111, the selection 2 to 4 reads 102 to 104, and the current frame 7
// reads 107.
TEST_F(ProjectInformation, TheTooltipDescribesFormatPlaceLayerSelectionAndAuthors) {
    SetLength(mDocument->GetCurrentDrawing(), 12);
    // The second shot makes the place of the current one read 1/2.
    mDocument->InsertShot(1, true);
    mClip->mName = cWString(u"Walk");
    mClip->SetStartFrame(100);
    mClip->mCurrentFrame = 7;
    mClip->mCurrentLayer->mName = cWString(u"Ink");
    mClip->mInformation.Clear();
    mClip->mInformation.SetString(u"Info", u"CreateBy", u"Ann");
    mClip->mInformation.SetString(u"Info", u"CreationDate", u"2024:01:02 03:04:05");
    mClip->mInformation.SetString(u"Info", u"LastChangeBy", u"Bo");
    mClip->mInformation.SetString(u"Info", u"LastChangeDate", u"2024:02:03 04:05:06");
    mDocument->mFieldOrder = 2;
    // The text shows the inverse of this value, so 0.5 appears as 2.000.
    mDocument->mPixelAspectRatio = 0.5;
    mSelection.selected = true;
    mSelection.first = 2;
    mSelection.last = 4;
    EXPECT_EQ(Str(mDocument->BuildInfoText()), u"[22190]\n  Scene 4\n"
                                               u"  [22198]32 x 16\n"
                                               u"  [22195]24.000\n"
                                               u"  [22193]2.000\n"
                                               u"  [22194][22122]\n"
                                               u"[9522105]\n  1/2\n"
                                               u"[9522106]\n   1/1\n  "
                                               u"Walk [ 100 , 111  (12) ]\n[40]\n"
                                               u"[22189]\n  Ink [ 100 , 111  (12) ]\n\n"
                                               u"[22188]\n [ 102 , 104  (3) ]\n\n"
                                               u"[122100]\nAnn\n2024:01:02 03:04:05\n\n"
                                               u"[122101]\nBo\n2024:02:03 04:05:06\n\n"
                                               u"[22187]107");
    EXPECT_EQ(mSelection.scopes, std::vector<int32_t>{2});
}

// The opposite case: empty names are replaced by the texts 25091 and 28720, and an unknown field
// order leaves its line blank. Without a selection or author details, those sections are missing
// altogether.
TEST_F(ProjectInformation, TheTooltipFillsInNamesAndLeavesOutWhatIsNotThere) {
    mClip->mName = cWString();
    mClip->mCurrentLayer->mName = cWString();
    mClip->mInformation.Clear();
    mDocument->mFieldOrder = 7;
    EXPECT_EQ(Str(mDocument->BuildInfoText()), u"[22190]\n  Scene 4\n"
                                               u"  [22198]32 x 16\n"
                                               u"  [22195]24.000\n"
                                               u"  [22193]1.000\n"
                                               u"  [22194]\n"
                                               u"[9522105]\n  1/1\n"
                                               u"[9522106]\n   1/1\n  "
                                               u"[25091] [ 0 , 0  (1) ]\n[40]\n"
                                               u"[22189]\n  [28720] [ 0 , 0  (1) ]\n\n"
                                               u"[22187]0");
}

// Two drawings of 5 and 4 frames tell the storyboard's count from the clip's. Frame 2 of the
// second drawing is 5 + 2 = 7 of 9 in the storyboard, but 2 of 4 in its own clip.
TEST_F(ProjectInformation, TheWindowShowsWhereTheCurrentClipStands) {
    cStoryboard::cShot* shot = mDocument->GetShot(0);
    SetLength(mDocument->GetCurrentDrawing(), 5);
    cStoryboard::cDrawing* second = shot->InsertNewDrawing(1);
    ASSERT_NE(second, nullptr);
    second->Activate();
    cMultiProject* clip = GetCurrentProject();
    ASSERT_EQ(clip, second->GetContent());
    SetLength(second, 4);
    cLayer* top = new cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeSequence);
    // With this layer the clip has two, which gives the layer row a total to count against.
    cMultiProject::InsertLayerAfter(clip, nullptr, top);
    clip->mName = cWString(u"Run");
    clip->mPixelAspect = 0.5;
    clip->mFieldOrder = 1;
    clip->mCurrentFrame = 2;
    clip->mCurrentLayer->mName = cWString(u"Paint");
    // The name belongs to the image at the current frame, and both rows that give a frame position
    // show it.
    clip->mCurrentLayer->SetImageName(2, cWString(u"pose"));

    cProjectInfoValues values;
    ASSERT_TRUE(CollectProjectInfo(values));
    EXPECT_EQ(Str(values.title), u"[10022107]");
    const char16_t* const labels[] = {u"[10022108]", u"[22198]",    u"[22193]", u"[22194]",   u"[10022110]",
                                      u"[10022111]", u"[10022109]", u"[22189]", u"[10022112]"};
    const char16_t* const expected[] = {u"Scene 4",   u"32 x 16 (24.000 fps)", u"2.000",     u"[22121]",
                                        u"1/1",       u"pose (7/9)",           u"Run (2/2)", u"Paint (2/2)",
                                        u"pose (2/4)"};
    for (int32_t row = 0; row < cProjectInfoValues::kRowCount; ++row) {
        EXPECT_EQ(Str(values.labels[row]), labels[row]) << row;
        EXPECT_EQ(Str(values.values[row]), expected[row]) << row;
    }

    FillProjectInfoWindow();
    ASSERT_EQ(mSelection.shown.size(), 1u);
    // Row 6 is the clip row. One row is enough here, since the values were compared in full above.
    EXPECT_EQ(Str(mSelection.shown[0].values[6]), u"Run (2/2)");
}

// The collecting function reports false, and the window function must then send nothing at all
// rather than a set of empty rows.
TEST_F(ProjectInformation, WithoutACurrentClipTheWindowIsLeftAsItIs) {
    mClip->Deactivate();
    ASSERT_EQ(GetCurrentProject(), nullptr);
    cProjectInfoValues values;
    EXPECT_FALSE(CollectProjectInfo(values));
    FillProjectInfoWindow();
    EXPECT_TRUE(mSelection.shown.empty());
}

} // namespace
