// The rows of the layer, image and exposure, bookmark and image-mark families run through the dispatcher on a real
// clip, each changing it as its action says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "document/frame_scope.h"
#include "document/layers/image_marks.h"
#include "document/internal/layer_build_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "mainwindow/action_table.h"
#include "mainwindow/layer_actions.h"

namespace {

// The toolkit's answers: the integer requester answers with the queued numbers (none left: cancelled) and records
// what it was asked; beeps and layer panel refreshes are counted.
class cRecordingToolkit : public nToolkit::cToolkitHooks, public nMainWindow::cMainWindowObserver {
public:
    bool RequestInteger(const cWString& title, int32_t& value, int32_t minimum, int32_t maximum) override {
        asked.push_back(std::string(cNarrowText(title, true).View()) + " " + std::to_string(value) + " " +
                        std::to_string(minimum) + ".." + std::to_string(maximum));
        if (answers.empty())
            return false;
        value = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    void PlayFeedbackSound(int32_t kind) override { beeps += kind == 0 ? 1 : 0; }
    void RefreshLayerPanelContent() override { ++refreshes; }

    std::vector<int32_t> answers;
    std::vector<std::string> asked;
    int32_t beeps = 0;
    int32_t refreshes = 0;
};

const cWString& FormattedIdText(uint32_t identifier) {
    static cWString text;
    text = cWString::Format(u"%u", identifier);
    return text;
}

// The real-number requester of the threshold: answers with the queued value (none: cancelled).
std::vector<double> gRealAnswers;
std::string gRealAsked;
bool AnswerReal(const cWString& title, double& value, double minimum, double maximum) {
    gRealAsked = std::string(cNarrowText(title, true).View()) + " " + std::to_string(int(value)) + " " +
                 std::to_string(int(minimum)) + ".." + std::to_string(int(maximum));
    if (gRealAnswers.empty())
        return false;
    value = gRealAnswers.front();
    gRealAnswers.erase(gRealAnswers.begin());
    return true;
}

bool gXSheetShown = false;
bool gStoryboardTakes = false;
std::vector<int32_t> gStoryboardSteps;

class FamilyActions : public cLayerPatternTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cLayerPatternTest::SetUp());
        nToolkit::InstallHooks(&mToolkit);
        nMainWindow::InstallHooks(&mToolkit);
        nBase::nUserInteraction::SetLocalizedTextHook(FormattedIdText);
        gRealAnswers.clear();
        gRealAsked.clear();
        gXSheetShown = false;
        gStoryboardTakes = false;
        gStoryboardSteps.clear();
        cLayerActionSeams seams;
        seams.requestReal = AnswerReal;
        seams.isXSheetTabShown = [] { return gXSheetShown; };
        seams.storyboardPanelStep = [](eArrow arrow, bool extend) {
            gStoryboardSteps.push_back(int32_t(arrow) * 10 + (extend ? 1 : 0));
            return gStoryboardTakes;
        };
        SetLayerActionSeams(seams);
        SetSelectionKind(kSelectionNone);
        RebuildActionTable();
    }
    void TearDown() override {
        FreeActionTable();
        SetLayerActionSeams({});
        SetSelectionKind(kSelectionNone);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nToolkit::InstallHooks(nullptr);
        nMainWindow::InstallHooks(nullptr);
        cLayerPatternTest::TearDown();
    }

    static void SelectImages(int32_t start, int32_t end) {
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(start);
        SetImageSelectionEnd(end);
    }

    // The current layer's index in the clip and the current frame, as "layer/frame".
    std::string Place() const {
        return std::to_string(cMultiProject::GetLayerIndex(mClip, mClip->mCurrentLayer)) + "/" +
               std::to_string(mClip->mCurrentFrame);
    }

    // A new layer of the type laid out by the pattern, made current at the frame.
    cLayer* CurrentPattern(const std::string& pattern, int32_t frame, int32_t type = cLayer::kTypeSequence) {
        cLayer* layer = AddLayer(type);
        Lay(layer, pattern);
        mClip->mCurrentLayer = layer;
        mClip->mCurrentFrame = frame;
        SetSelectionKind(kSelectionNone);
        return layer;
    }

    cRecordingToolkit mToolkit;
};

std::string Marks(const cMultiProject* clip) {
    std::string text;
    for (int32_t i = 0; i < clip->mMarks.Count(); ++i)
        text += (text.empty() ? "" : ",") + std::to_string(clip->mMarks[i]);
    return text;
}

// Layers: blending modes by row, the all-layers display, exposure relinking with and without a tolerance, the
// Scribbles apply-changes switch and renaming.
TEST_F(FamilyActions, LayerRowsChangeTheCurrentLayer) {
    struct cModeCase {
        const char* row;
        int32_t mode;
    };
    const cModeCase kModes[] = {
        {"Layer Blending Mode Color", 0},    {"Layer Blending Mode Saturation", 28},
        {"Layer Blending Mode Value", 27},   {"Layer Blending Mode Difference", 15},
        {"Layer Blending Mode Sub2", 8},     {"Layer Blending Mode Lighten", 26},
        {"layer blending mode multiply", 9}, // names are matched without case
    };
    for (const cModeCase& c : kModes) {
        mLayer->mBlendingMode = 3;
        RunActionList(c.row);
        EXPECT_EQ(mLayer->mBlendingMode, c.mode) << c.row;
    }
    RunActionList("Undo");
    EXPECT_EQ(mLayer->mBlendingMode, 3); // one undo step per row

    const int32_t shown = mClip->mAllLayersDisplay;
    RunActionList("DisplayAllLayer");
    EXPECT_EQ(mClip->mAllLayersDisplay, shown != 0 ? 0 : 1);
    RunActionList("DisplayAllLayer");
    EXPECT_EQ(mClip->mAllLayersDisplay, shown);
}

// The clip's background: set by each mode's row, and stepped none, plain colour, checkerboard, none by the toggle.
TEST_F(FamilyActions, BackgroundModeRowsSetAndCycleTheClipsBackground) {
    constexpr uint32_t kMask = cMultiProject::kBackgroundModeMask;
    const struct {
        const char* rows;
        uint32_t flags;
    } cases[] = {
        {"BackgroundModeCheck", cMultiProject::kBackgroundChecker},
        {"BackgroundModeNone", 0},
        {"BackgroundModeColor", cMultiProject::kBackgroundPlain},
        {"ToggleBackgroundMode", cMultiProject::kBackgroundChecker},
        {"ToggleBackgroundMode", 0},
        {"ToggleBackgroundMode", cMultiProject::kBackgroundPlain},
        {"BackgroundModeNone,ToggleBackgroundMode,ToggleBackgroundMode", cMultiProject::kBackgroundChecker},
    };
    mClip->mBackgroundFlags |= 0x1; // other display bits stay
    for (const auto& c : cases) {
        RunActionList(c.rows);
        EXPECT_EQ(mClip->mBackgroundFlags & kMask, c.flags) << c.rows;
        EXPECT_EQ(mClip->mBackgroundFlags & 0x1u, 0x1u) << c.rows;
    }
}

TEST_F(FamilyActions, ExposureRelinkingOverTheLayerOrTheSelection) {
    struct cCase {
        const char* row;
        const char* before;
        int32_t selectFrom; // -1: no selection
        int32_t selectTo;
        std::vector<double> answers;
        const char* after;
        const char* asked; // the threshold requester, "" when not asked
    };
    const cCase kCases[] = {
        {"LayerRecomputeExposure", "aabccd", -1, -1, {}, "a-bc-d", ""},
        {"LayerRecomputeExposure", "aabccd", 4, 2, {}, "aabc-d", ""}, // the selection, given backwards
        {"LayerRecomputeExposure", "abz", -1, -1, {}, "abz", ""},     // only identical images link
        // 'a' and 'b' differ by 1/255 per channel, 'b' and 'z' by 24/255: a tolerance of 5% links only the first.
        {"LayerRecomputeExposureThreshold", "abz", -1, -1, {5.0}, "a-z", "Threshold 3 0..100"},
        {"LayerRecomputeExposureThreshold", "abz", -1, -1, {}, "abz", "Threshold 3 0..100"}, // cancelled
    };
    for (const cCase& c : kCases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.before);
        cLayer* layer = CurrentPattern(c.before, 0);
        if (c.selectFrom >= 0)
            SelectImages(c.selectFrom, c.selectTo);
        gRealAnswers = c.answers;
        gRealAsked.clear();
        RunActionList(c.row);
        EXPECT_EQ(State(layer), c.after);
        EXPECT_EQ(gRealAsked, c.asked);
    }
}

TEST_F(FamilyActions, ScribblesApplyChangesAndNames) {
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles);
    mClip->mCurrentLayer = scribbles;
    ASSERT_TRUE(scribbles->GetScribblesApplyChanges());
    RunActionList("LayerScribblesToggleApplyChanges");
    EXPECT_FALSE(scribbles->GetScribblesApplyChanges());
    RunActionList("LayerScribblesActivateApplyChanges");
    EXPECT_TRUE(scribbles->GetScribblesApplyChanges());
    RunActionList("LayerScribblesInactivateApplyChanges,LayerScribblesInactivateApplyChanges");
    EXPECT_FALSE(scribbles->GetScribblesApplyChanges());

    cLayer* layer = CurrentPattern("ab", 0);
    static cWString answer;
    nBase::nUserInteraction::SetTextHook([](const cWString&, cWString& value) {
        value = answer;
        return true;
    });
    answer = cWString(u"Walk");
    RunActionList("LayerRename");
    EXPECT_EQ(std::u16string(layer->mName.View()), u"Walk");
    answer = cWString(u"Step");
    RunActionList("LayerRenameAllInstances");
    EXPECT_EQ(std::u16string(layer->GetImageName(0).View()), u"Step 1");
    EXPECT_EQ(std::u16string(layer->GetImageName(1).View()), u"Step 2");
    RunActionList("LayerRenameInstancesReset");
    EXPECT_TRUE(layer->GetImageName(0).IsEmpty());
    EXPECT_TRUE(layer->GetImageName(1).IsEmpty());
    answer = cWString(u"Hop");
    mClip->mCurrentFrame = 1;
    RunActionList("LayerRenameInstance");
    EXPECT_TRUE(layer->GetImageName(0).IsEmpty());
    EXPECT_EQ(std::u16string(layer->GetImageName(1).View()), u"Hop");
    nBase::nUserInteraction::SetTextHook(nullptr);
}

// Images and exposures: whole-clip frame edits at the current frame, counted exposure edits, the exposure under the
// current frame and its play mode.
TEST_F(FamilyActions, ImageAndExposureRowsEditTheLayers) {
    struct cCase {
        const char* row;
        const char* before;
        int32_t current;
        std::vector<int32_t> answers;
        const char* after;
        const char* other; // a second layer "xyz", "" when there is none
    };
    const cCase kCases[] = {
        {"InsertImageProject", "abc", 1, {}, "a.bc", "x.yz"},
        {"AppendImageProject", "abc", 1, {}, "ab.c", "xy.z"},
        {"DuplicateImageProject", "abc", 1, {}, "abbc", "xyyz"},
        {"AddInstanceProject", "abc", 1, {}, "ab-c", "xy-z"},
        {"AddInstances", "ab-c", 2, {2}, "ab---c", ""},
        {"AddInstances", "ab-c", 2, {}, "ab-c", ""}, // cancelled
        {"RemoveInstances", "ab---c", 2, {2}, "ab-c", ""},
        {"RemoveInstanceKey", "abc", 1, {}, "a-c", ""},
    };
    for (const cCase& c : kCases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.before);
        RemoveAllLayers(mClip);
        cLayer* layer = CurrentPattern(c.before, c.current);
        cLayer* other = nullptr;
        if (*c.other != '\0') {
            other = AddLayer(cLayer::kTypeSequence);
            Lay(other, "xyz");
        }
        mToolkit.answers = c.answers;
        RunActionList(c.row);
        EXPECT_EQ(State(layer), c.after);
        if (other != nullptr) {
            EXPECT_EQ(State(other), c.other);
        }
    }
    // Each count is asked with its own text, 1 first, between 1 and 9999.
    EXPECT_EQ(mToolkit.asked,
              (std::vector<std::string>{"9528610 1 1..9999", "9528610 1 1..9999", "9528611 1 1..9999"}));
}

TEST_F(FamilyActions, SelectInstanceAndItsPlayMode) {
    cLayer* layer = CurrentPattern("ab--c", 3);
    RunActionList("SelectInstance");
    EXPECT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(GetImageSelectionStart(), 1);
    EXPECT_EQ(GetImageSelectionEnd(), 3);
    mClip->mCurrentFrame = 4; // an exposure of one frame
    RunActionList("SelectInstance");
    EXPECT_EQ(GetImageSelectionStart(), 4);
    EXPECT_EQ(GetImageSelectionEnd(), 4);

    struct cCase {
        const char* row;
        int32_t mode;
    };
    for (const cCase& c :
         {cCase{"InstanceModePingPong", 4}, cCase{"InstanceModeRandom", 5}, cCase{"InstanceModeRepeat", 1}}) {
        mClip->mCurrentFrame = 2;
        SetSelectionKind(kSelectionNone);
        RunActionList(c.row);
        EXPECT_EQ(layer->GetInstanceMode(2), c.mode) << c.row;
    }
}

// The arrows follow the layer panel: in the timeline frames run across, in the exposure sheet down. The storyboard
// panel takes them first when it is shown.
TEST_F(FamilyActions, ArrowsStepAlongFramesOrLayers) {
    cLayer* second = AddLayer(cLayer::kTypeSequence);
    Lay(second, "abcd");
    Lay(mLayer, "abcd");
    struct cCase {
        const char* row;
        bool xsheet;
        const char* place; // from layer 0, frame 1
    };
    const cCase kCases[] = {
        {"LayerRight", false, "0/2"},          {"LayerLeft", false, "0/0"},         {"LayerDown", false, "1/1"},
        {"LayerRight", true, "1/1"},           {"LayerDown", true, "0/2"},          {"LayerUp", true, "0/0"},
        {"LayerRightSelection", false, "0/2"}, {"LayerDownSelection", true, "0/2"},
    };
    for (const cCase& c : kCases) {
        gXSheetShown = c.xsheet;
        SetSelectionKind(kSelectionNone);
        mClip->mCurrentLayer = mLayer;
        mClip->mCurrentFrame = 1;
        RunActionList(c.row);
        EXPECT_EQ(Place(), c.place) << c.row << " " << c.xsheet;
    }
    // From the second layer upwards in the timeline.
    gXSheetShown = false;
    mClip->mCurrentLayer = second;
    mClip->mCurrentFrame = 1;
    RunActionList("LayerUp");
    EXPECT_EQ(Place(), "0/1");
    // Extending: the image selection grows with the step.
    mClip->mCurrentFrame = 1;
    SetSelectionKind(kSelectionNone);
    RunActionList("LayerRightSelection,LayerRightSelection");
    EXPECT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(std::min(GetImageSelectionStart(), GetImageSelectionEnd()), 1);
    EXPECT_EQ(std::max(GetImageSelectionStart(), GetImageSelectionEnd()), 3);

    gStoryboardTakes = true;
    gStoryboardSteps.clear();
    mClip->mCurrentFrame = 1;
    RunActionList("LayerLeft,LayerUpSelection");
    EXPECT_EQ(Place(), "0/1");
    EXPECT_EQ(gStoryboardSteps, (std::vector<int32_t>{10, 21}));
}

// Bookmarks {10, 20, 30} and the edits over a selection, as the clip's sorted list.
TEST_F(FamilyActions, BookmarksAreSetClearedAndFollowed) {
    Lay(mLayer, std::string(40, 'a'));
    struct cCase {
        const char* row;
        const char* before;
        int32_t current;
        int32_t selectFrom; // -1: no selection
        int32_t selectTo;
        const char* after;
        int32_t currentAfter;
    };
    const cCase kCases[] = {
        {"BookmarkNext", "10,20,30", 30, -1, -1, "10,20,30", 10}, // wraps around
        {"BookmarkNext", "10,20,30", 15, -1, -1, "10,20,30", 20},
        {"BookmarkNext", "10,20,30", 35, -1, -1, "10,20,30", 35}, // all below: nothing
        {"BookmarkNext", "25", 35, -1, -1, "25", 25},             // a single bookmark is always the target
        {"BookmarkPrev", "10,20,30", 10, -1, -1, "10,20,30", 10}, // no wrap around
        {"BookmarkPrev", "10,20,30", 20, -1, -1, "10,20,30", 10},
        {"BookmarkPrev", "10,20,30", 25, -1, -1, "10,20,30", 20},
        {"BookmarkPrev", "10,20,30", 5, -1, -1, "10,20,30", 5}, // all above: nothing
        {"BookmarkNext", "", 5, -1, -1, "", 5},
        {"BookmarkToggle", "8,10", 0, 12, 8, "9,11,12", 0},
        {"BookmarkToggle", "8,10", 10, -1, -1, "8", 10},
        {"BookmarkSet", "4", 7, -1, -1, "4,7", 7},
        {"BookmarkSet,BookmarkSet", "", 7, -1, -1, "7", 7},
        {"BookmarkSet", "4,9", 0, 3, 6, "3,4,5,6,9", 0},
        {"BookmarkClear", "3,4,5,9", 0, 4, 12, "3", 0},
        {"BookmarkClear", "3,4", 4, -1, -1, "3", 4},
        {"BookmarkClearAll", "3,4", 4, -1, -1, "", 4},
    };
    for (const cCase& c : kCases) {
        SCOPED_TRACE(std::string(c.row) + " {" + c.before + "} at " + std::to_string(c.current));
        mClip->mMarks.Clear();
        for (const char* p = c.before; *p != '\0';) {
            char* end = nullptr;
            mClip->mMarks.Append(int32_t(std::strtol(p, &end, 10)));
            p = *end == ',' ? end + 1 : end;
        }
        SetSelectionKind(kSelectionNone);
        mClip->mCurrentLayer = mLayer;
        mClip->mCurrentFrame = c.current;
        if (c.selectFrom >= 0)
            SelectImages(c.selectFrom, c.selectTo);
        mToolkit.refreshes = 0;
        RunActionList(c.row);
        EXPECT_EQ(Marks(mClip), c.after);
        EXPECT_EQ(mClip->mCurrentFrame, c.currentAfter);
    }
    // Every edit refreshes the layer panel's content, except clearing no bookmarks at all.
    mClip->mMarks.Clear();
    mToolkit.refreshes = 0;
    RunActionList("BookmarkClearAll");
    EXPECT_EQ(mToolkit.refreshes, 0);
    RunActionList("BookmarkSet,BookmarkClear,BookmarkToggle");
    EXPECT_EQ(mToolkit.refreshes, 3);
}

TEST_F(FamilyActions, BookmarkTheLayerCannotReachBeeps) {
    Lay(mLayer, "abcd");
    mClip->mMarks.Append(2);
    mClip->mMarks.Append(3);
    cLayer* other = AddLayer(cLayer::kTypeSequence);
    Lay(other, "ab");
    mClip->mCurrentLayer = other;
    mClip->mCurrentFrame = 1;
    mToolkit.beeps = 0;
    RunActionList("BookmarkNext");
    EXPECT_EQ(mToolkit.beeps, mClip->mCurrentFrame != 2 ? 1 : 0);
}

// Image marks: 3 at frame 3, 5 at frame 6, 3 again at frame 9.
TEST_F(FamilyActions, ImageMarkSearchesGoToTheMarkedImage) {
    Lay(mLayer, "abcdefghijk");
    mLayer->SetImageMark(3, 3);
    mLayer->SetImageMark(6, 5);
    mLayer->SetImageMark(9, 3);
    struct cCase {
        const char* row;
        int32_t current;
        int32_t after;
    };
    const cCase kCases[] = {
        {"ImageMarkNext", 0, 3},        {"ImageMarkNext", 3, 6},        {"ImageMarkNext5", 0, 6},
        {"ImageMarkNext3", 3, 9},       {"ImageMarkNext12", 0, 0},      {"ImageMarkPrev", 10, 9},
        {"ImageMarkPrev5", 10, 6},      {"ImageMarkPrev3", 9, 3},       {"ImageMarkPrev", 2, 2},
        {"ImageMarkNextCurrent", 3, 9}, {"ImageMarkPrevCurrent", 9, 3}, {"ImageMarkNextCurrent", 6, 6},
        {"ImageMarkNextCurrent", 1, 2}, // the current image has no mark: the next image without one
        {"ImageMarkPrevCurrent", 5, 4},
    };
    for (const cCase& c : kCases) {
        mClip->mCurrentFrame = c.current;
        RunActionList(c.row);
        EXPECT_EQ(mClip->mCurrentFrame, c.after) << c.row << " from " << c.current;
    }
}

// The mark edits on the current image or the selection, each one undo step.
TEST_F(FamilyActions, ImageMarkEditsMarkTheCurrentImageOrTheSelection) {
    struct cCase {
        const char* row;
        std::vector<uint32_t> before;
        int32_t selectFrom; // -1: no selection
        int32_t selectTo;
        std::vector<uint32_t> after;
    };
    const std::vector<cCase> cases = {
        {"ImageMarkSet", {0, 0, 0, 0}, -1, 0, {0, 1, 0, 0}},    {"ImageMarkSet7", {0, 0, 0, 0}, -1, 0, {0, 7, 0, 0}},
        {"ImageMarkSet12", {0, 0, 0, 0}, 3, 2, {0, 0, 12, 12}}, {"ImageMarkClear", {4, 4, 4, 4}, -1, 0, {4, 0, 4, 4}},
        {"ImageMarkClear", {4, 4, 4, 4}, 0, 2, {0, 0, 0, 4}},   {"ImageMarkToggle", {0, 7, 0, 0}, -1, 0, {0, 0, 0, 0}},
        {"ImageMarkToggle", {0, 7, 0, 5}, 1, 3, {0, 0, 1, 0}},  {"ImageMarkClearAll", {3, 0, 9, 1}, 1, 1, {0, 0, 0, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.row);
        cLayer* layer = CurrentPattern("ab-c", 1);
        auto marks = [layer] {
            std::vector<uint32_t> marks;
            for (int32_t f = 0; f < 4; ++f)
                marks.push_back(layer->GetImageMark(f));
            return marks;
        };
        for (int32_t f = 0; f < 4; ++f)
            layer->SetImageMark(f, c.before[size_t(f)]);
        if (c.selectFrom >= 0)
            SelectImages(c.selectFrom, c.selectTo);
        RunActionList(c.row);
        EXPECT_EQ(marks(), c.after);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(marks(), c.before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(marks(), c.after);
    }
}

// With the search continuing into other layers, the action goes to the marked image of the next layer.
TEST_F(FamilyActions, ImageMarkSearchCrossesLayersWhenAsked) {
    Lay(mLayer, "abcd");
    cLayer* next = CurrentPattern("abcd", 0);
    next->SetImageMark(2, 6);
    mClip->mCurrentLayer = mLayer;
    mClip->mCurrentFrame = 1;
    SetImageMarkLoopY(true);
    RunActionList("ImageMarkNext6");
    SetImageMarkLoopY(false);
    EXPECT_EQ(Place(), "1/2");
}

TEST_F(FamilyActions, NewLayerPresetPanelOpensThroughItsSeam) {
    static int32_t opened = 0;
    cLayerActionSeams seams = GetLayerActionSeams();
    seams.openNewLayerPresetPanel = [] { ++opened; };
    SetLayerActionSeams(seams);
    RunActionList("NewLayerPresetPanel");
    EXPECT_EQ(opened, 1);
}

} // namespace
