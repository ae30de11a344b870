/*
 * Drives the navigation, selection, scope and key operations on small clips and checks the clip
 * state, the selection and the calls they make to their neighbours. The fixture installs one
 * recording fake as both the frame-scope hooks and the toolkit hooks, builds a current clip from
 * short layer specs and takes everything down after each test. Clip places the current layer and
 * frame directly, so the first recorded move is the test's own. Many tests are tables of cases
 * that build a new clip per row. Selection kind, hooks and active panel are state outside the
 * fixture and outlive a clip, so TearDown resets them.
 */
#include "document/frame_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "image/rgba_block.h"

namespace {

// Marks two things in the tables: outputs the call must leave alone, and rows that start without
// an image selection. It lies outside the frames used by the tests, so a written output can't be
// mistaken for it.
constexpr int32_t kUntouched = -99;

// What the navigation told its neighbours.
class cNeighbours : public nFrameScope::cFrameScopeHooks, public nToolkit::cToolkitHooks {
public:
    void ShowLayerAndFrame(cLayer* layer, int32_t frame) override { shown.push_back({layer, frame}); }
    void ShowImageSelection() override { ++selectionShown; }
    void RefreshLayerRows() override { ++rowRefreshes; }
    bool AskFrameNumber(uint32_t titleText, int32_t& frame) override {
        askedTitle = titleText;
        askedDefault = frame;
        // The answer is written even when the request is then refused, so a caller that used the
        // frame without looking at the result would be caught moving.
        frame = answer;
        return accept;
    }
    void RunSelectAllAction() override { ++selectAllRuns; }
    bool IsScrubSoundOn(cMultiProject*) override { return scrub; }
    double GetLayerPanelStepValue() override { return step; }
    // Only the times are kept. Which player was chosen shows indirectly, through the frame rate
    // that turned the frame into seconds.
    void PlaySoundPiece(cMultiProject*, bool clipPlayer, double from, double to) override {
        sounds.push_back({from, to});
        (void)clipPlayer;
    }
    // Ending a mode is recorded as well, as mode 0, so the last entry tells which selection's
    // input mode is current.
    void BeginInputMode(int32_t mode) override { modes.push_back(mode); }

    std::vector<std::pair<cLayer*, int32_t>> shown;
    int32_t selectionShown = 0;
    int32_t rowRefreshes = 0;
    uint32_t askedTitle = 0;
    int32_t askedDefault = 0;
    int32_t answer = 0;
    bool accept = false;
    int32_t selectAllRuns = 0;
    bool scrub = false;
    // Long enough to be used as it is; the scrub sound test lowers it to reach the minimum length.
    double step = 0.1;
    std::vector<std::pair<double, double>> sounds;
    std::vector<int32_t> modes;
};

// An animation panel with tracks of key times (tracks numbered from 1).
class cKeyPanel : public nAnimPanels::cAnimPanel {
public:
    double GetTime() override { return time; }
    void SetTime(double value) override { time = value; }
    int32_t GetTrackCount() override { return int32_t(keys.size()); }
    // Tracks count from 1 and the vectors from 0. This panel takes no track 0 here, so code that
    // means every track must go through the tracks one by one.
    int32_t GetKeyCount(int32_t track) override { return int32_t(keys[track - 1].size()); }
    double GetKeyTime(int32_t track, int32_t key) override { return keys[track - 1][key]; }
    bool IsKeySelected(int32_t track, int32_t key) override { return selected[track - 1][key] != 0; }
    void SelectKey(int32_t track, int32_t key, int32_t value) override { selected[track - 1][key] = value; }
    // The selection flags are rebuilt in the same shape as the times, which lets a track and key
    // index both vectors without a check. Assigning keys directly would break that.
    void SetKeys(const std::vector<std::vector<double>>& times) {
        keys = times;
        selected.clear();
        for (const auto& track : times) {
            selected.emplace_back(track.size(), 0);
        }
    }
    // The selected keys as "track:time" words.
    std::string Selected() const {
        std::string text;
        for (size_t t = 0; t < keys.size(); ++t) {
            for (size_t k = 0; k < keys[t].size(); ++k) {
                if (selected[t][k] != 0) {
                    text += std::to_string(t + 1) + ":" + std::to_string(int(keys[t][k] * 10)) + " ";
                }
            }
        }
        return text;
    }

    double time = 0.0;
    std::vector<std::vector<double>> keys;
    std::vector<std::vector<int32_t>> selected;
};

// The last two members have defaults, so a spec may stop after the frames.
struct cScopeLayerSpec {
    int32_t type;
    int32_t first;
    // Sequence layers: one letter a frame, '-' repeats the frame before. Other types: the frame count.
    const char* frames;
    uint32_t flags = 0;
    int32_t group = 0;
};

class FrameScope : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp before the hooks are installed, and the test body does
        // not run.
        ASSERT_TRUE(mDiskMap.IsOpen());
        nFrameScope::InstallHooks(&mNeighbours);
        nToolkit::InstallHooks(&mNeighbours);
    }
    void TearDown() override {
        // The selection lives outside the fixture and would otherwise carry over into the next
        // test.
        SetSelectionKind(kSelectionNone);
        SetKeySelectionUserFlag(false);
        nAnimPanels::SetActiveAnimPanel(nullptr);
        // The fake is a member of the fixture and is destroyed with it, so neither hook table may
        // keep its address.
        nFrameScope::InstallHooks(nullptr);
        nToolkit::InstallHooks(nullptr);
        // Holds each clip made by the test, not just the last, since table tests build one per
        // case. A test that closes a clip itself must take it out of this list first.
        for (cMultiProject* clip : mClips) {
            cMultiProject::Close(clip);
        }
    }

    // A current clip holding the layers, top first; the first is current at the given frame.
    cMultiProject* Clip(const std::vector<cScopeLayerSpec>& specs, int32_t frame, int32_t fieldOrder = 0,
                        cStoryboard* document = nullptr) {
        mClips.push_back(new cMultiProject(kSmallImageSide, kSmallImageSide, u"clip", 25.0, 1.0, fieldOrder, 0, document));
        cMultiProject* clip = mClips.back();
        // Empties the new clip so that it holds the spec's layers alone. A layer is unlinked
        // before it is deleted, and the first layer is fetched anew each time because the previous
        // one is gone.
        while (clip->FirstLayer() != nullptr) {
            cLayer* layer = clip->FirstLayer();
            cMultiProject::UnlinkLayer(clip, layer);
            DeleteLayer(layer);
        }
        for (const cScopeLayerSpec& spec : specs) {
            // Appending after the last layer keeps the order of the specs, so index 0 is the top
            // layer.
            cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), MakeLayer(clip, spec));
        }
        // Set directly rather than through GoToFrame: this leaves no undo record, no sound and no
        // entry in the shown list.
        clip->mCurrentLayer = clip->FirstLayer();
        clip->mCurrentFrame = frame;
        EXPECT_EQ(MakeProjectCurrent(clip->mId), clip->mId);
        // Refers to the newest clip only; layer pointers a test took from an earlier clip are no
        // longer in it.
        mLayers.clear();
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
            mLayers.push_back(layer);
        }
        // Modes begun while the clip was set up are dropped. The other records of the fake stay as
        // they are, and the selection kind is not reset here.
        mNeighbours.modes.clear();
        return clip;
    }

    static cLayer* MakeLayer(cMultiProject* clip, const cScopeLayerSpec& spec) {
        auto* layer = new cLayer(clip, kSmallImageSide, kSmallImageSide, spec.type);
        layer->mFlags = spec.flags;
        layer->mColorGroup = spec.group;
        layer->mFirstFrame = spec.first;
        if (spec.type != cLayer::kTypeSequence) {
            // The last frame is inclusive: first 5 with "6" frames gives 5..10.
            layer->mLastFrame = spec.first + std::stoi(spec.frames) - 1;
            return layer;
        }
        // A Sequence layer starts with a single frame and grows by one with each further letter or
        // dash. In "A--BC--" from frame 0, A covers 0..2, B only 3 and C 4..6. The string has to
        // begin with a letter, because a dash needs a frame before it to repeat.
        layer->mLastFrame = spec.first;
        cRGBABlock image(kSmallImageSide, kSmallImageSide);
        const std::string frames = spec.frames;
        for (size_t i = 0; i < frames.size(); ++i) {
            const int32_t frame = spec.first + int32_t(i);
            if (i > 0) {
                if (frames[i] == '-') {
                    // Lengthens the image at the previous frame by one frame, so both frames
                    // belong to the same instance.
                    EXPECT_TRUE(layer->AddExposures(frame - 1, 1));
                    continue;
                }
                // Room must be made after the previous frame before the image can be set there;
                // the first letter skips this because its frame already exists.
                EXPECT_TRUE(layer->InsertEmptyFrame(frame - 1));
            }
            // The letter's code becomes the red value, so different letters give different images.
            FillPixel(image, cRGBAPixel{uint8_t(frames[i]), 0, 0, 255});
            EXPECT_EQ(layer->SetImage(image, frame, nullptr), 1);
        }
        return layer;
    }

    static void SelectImages(int32_t start, int32_t end) {
        // The kind comes first because changing it clears the range; ends set earlier would be
        // lost. The ends are stored as given, with no fitting to the layer, which is what the
        // scope tests rely on.
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(start);
        SetImageSelectionEnd(end);
    }

    // The selected bytes of the layers, top first, as a string of 0 and 1.
    std::string SelectedLayers() const {
        std::string text;
        for (const cLayer* layer : mLayers) {
            text += layer->mSelected != 0 ? '1' : '0';
        }
        return text;
    }

    cScopedDiskMap mDiskMap;
    cNeighbours mNeighbours;
    std::vector<cMultiProject*> mClips;
    std::vector<cLayer*> mLayers;
};

// Each row gives a layer over frames 7..20, the selection before the call, the scope, and then the
// expected answer, outputs and selection. The outputs come in ascending order even where the
// selection runs backwards: 12..5 is fitted to 12..7 and reported as 7 and 12.
TEST_F(FrameScope, FrameRangesForEachScope) {
    struct cCase {
        int32_t type;
        const char* length; // the layer spans frames 7..7+length-1
        int32_t start, end; // image selection (kUntouched: none)
        int32_t scope;
        bool result;
        int32_t first, last;
        bool selectedAfter;
        int32_t startAfter, endAfter;
    };
    const int32_t seq = cLayer::kTypeSequence;
    const int32_t image = cLayer::kTypeImage;
    const int32_t sheet = cLayer::kTypeXSheet;
    const int32_t none = kUntouched;
    const cCase cases[] = {
        // A backwards selection over the layer's start (7..20) is fitted with its direction kept.
        {seq, "14", 12, 5, 1, true, 7, 12, true, 12, 7},
        {seq, "14", 12, 5, 2, true, 7, 12, true, 12, 7},
        {seq, "14", 5, 30, 1, true, 7, 20, true, 7, 20},
        // Wholly outside: cleared.
        {seq, "14", 21, 30, 1, false, 7, 20, false, 21, 30},
        {seq, "14", 1, 6, 2, false, none, none, false, 1, 6},
        // Scope 0: only the current frame (10) unless the layer is a Sequence.
        {sheet, "14", 8, 12, 0, true, 10, 10, true, 8, 12},
        {image, "14", none, none, 0, false, 10, 10, false, none, none},
        {seq, "14", none, none, 0, false, 7, 20, false, none, none},
        {seq, "14", 9, 8, 0, true, 8, 9, true, 9, 8},
        {seq, "14", none, none, 1, false, 7, 20, false, none, none},
        {sheet, "14", none, none, 1, false, 7, 20, false, none, none},
        // Scope 2 without a selection leaves the outputs alone.
        {seq, "14", none, none, 2, false, none, none, false, none, none},
        // Scope 3: a selection of more than one frame on a Sequence layer.
        {seq, "14", 9, 12, 3, true, 9, 12, true, 9, 12},
        {seq, "14", 11, 11, 3, false, 11, 11, true, 11, 11},
        {image, "14", 9, 12, 3, false, 10, 10, true, 9, 12},
        {seq, "14", none, none, 3, false, 10, 10, false, none, none},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " selection " << c.start << ".." << c.end << " scope "
                                        << c.scope);
        // A Sequence layer takes letters rather than a count, so fourteen letters stand for the 14
        // frames and the row's length is not read for it. The current frame 10 lies inside the
        // layer, which lets scopes 0 and 3 answer with it.
        Clip({{c.type, 7, c.type == seq ? "ABCDEFGHIJKLMN" : c.length}}, 10);
        if (c.start != kUntouched) {
            SelectImages(c.start, c.end);
        } else {
            // Clip does not clear the selection, so one left by the row before has to be dropped
            // here.
            SetSelectionKind(kSelectionNone);
        }
        int32_t first = kUntouched;
        int32_t last = kUntouched;
        EXPECT_EQ(GetFrameRangeForScope(c.scope, first, last), c.result);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(IsImageSelectionActive(), c.selectedAfter);
        // Rows that expect a cleared selection list its old ends only for reading; they are not
        // compared.
        if (c.selectedAfter) {
            EXPECT_EQ(GetImageSelectionStart(), c.startAfter);
            EXPECT_EQ(GetImageSelectionEnd(), c.endAfter);
        }
    }
}

TEST_F(FrameScope, SelectImageRangeClampsIntoTheCurrentLayer) {
    struct cCase {
        int32_t a, b;
        int32_t count;
        int32_t start, end;
    };
    const cCase cases[] = {
        {7, 3, 3, 5, 7}, {3, 7, 3, 5, 7}, {0, 30, 6, 5, 10}, {8, 8, 1, 8, 8}, {11, 20, 0, 0, 0}, {-4, 4, 0, 0, 0},
    };
    Clip({{cLayer::kTypeImage, 5, "6"}}, 5);
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        mNeighbours.selectionShown = 0;
        mNeighbours.modes.clear();
        EXPECT_EQ(SelectImageRange(c.a, c.b), c.count);
        EXPECT_EQ(IsImageSelectionActive(), c.count > 0);
        EXPECT_EQ(mNeighbours.selectionShown, c.count > 0 ? 1 : 0);
        if (c.count > 0) {
            EXPECT_EQ(GetImageSelectionStart(), c.start);
            EXPECT_EQ(GetImageSelectionEnd(), c.end);
            // The image selection's input mode is current.
            EXPECT_EQ(mNeighbours.modes.back(), kSelectionImages);
        } else {
            // A miss has to end the input mode even when no selection was active, as in the last
            // row. The list was emptied before the call, so there is an entry to read only if that
            // happened.
            EXPECT_EQ(mNeighbours.modes.back(), kSelectionNone);
        }
    }
}

// The steps build on each other: the plain move to 3 sets the anchor, and the range move to 6 then
// selects 3..6.
TEST_F(FrameScope, GoToFrameKeepsTheImageSelectionWithTheMove) {
    cMultiProject* clip = Clip({{cLayer::kTypeImage, 0, "10"}}, 2);
    // A plain move anchors a range and selects nothing.
    EXPECT_EQ(GoToFrame(nullptr, 3, kSelectPlain, false), 1);
    EXPECT_EQ(clip->mCurrentFrame, 3);
    EXPECT_FALSE(IsImageSelectionActive());
    ASSERT_EQ(mNeighbours.shown.size(), 1u);
    // The null layer was resolved to the current one before the timeline was told.
    EXPECT_EQ(mNeighbours.shown[0], std::make_pair(mLayers[0], 3));
    // A range move extends from the anchor.
    EXPECT_EQ(GoToFrame(nullptr, 6, kSelectRange, false), 1);
    EXPECT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(GetImageSelectionStart(), 3);
    EXPECT_EQ(GetImageSelectionEnd(), 6);
    // A non-plain move to the current place does nothing at all.
    mNeighbours.shown.clear();
    EXPECT_EQ(GoToFrame(nullptr, 6, kSelectRange, false), 1);
    EXPECT_TRUE(mNeighbours.shown.empty());
    // A range move outside the layer keeps the selection, clamped.
    EXPECT_EQ(GoToFrame(nullptr, 14, kSelectRange, false), 1);
    EXPECT_EQ(clip->mCurrentFrame, 14);
    EXPECT_TRUE(IsImageSelectionActive());
    // The layer runs to frame 9, yet the end stays at 6: a range move to a frame outside the layer
    // takes the current frame along but leaves the selection's end where it was.
    EXPECT_EQ(GetImageSelectionEnd(), 6);
    // A layer of no clip is refused.
    cLayer stray(nullptr, kSmallImageSide, kSmallImageSide, cLayer::kTypeImage);
    // A refused move changes nothing, so the current frame is still 14 afterwards.
    EXPECT_EQ(GoToFrame(&stray, 1, kSelectPlain, false), 0);
    EXPECT_EQ(clip->mCurrentFrame, 14);
}

TEST_F(FrameScope, GoToFramePlaysTheScrubSoundOnlyWhenTheFrameChanges) {
    Clip({{cLayer::kTypeImage, 0, "10"}}, 2);
    mNeighbours.scrub = true;
    mNeighbours.step = 0.01; // below the shortest piece
    // Of the four moves only this one plays. The second stays on frame 6, the third doesn't ask
    // for sound, and the fourth asks while scrubbing is off.
    GoToFrame(nullptr, 6, kSelectPlain, true);
    GoToFrame(nullptr, 6, kSelectPlain, true);
    GoToFrame(nullptr, 3, kSelectPlain, false);
    mNeighbours.scrub = false;
    GoToFrame(nullptr, 4, kSelectPlain, true);
    // A clip without a document plays its own sound at 24 frames a second.
    ASSERT_EQ(mNeighbours.sounds.size(), 1u);
    EXPECT_DOUBLE_EQ(mNeighbours.sounds[0].first, 6 / 24.0);
    // The step of 0.01 is raised to 0.02 seconds, so the piece runs from 0.25 to 0.27. The clip's
    // own rate of 25 plays no part without a document.
    EXPECT_DOUBLE_EQ(mNeighbours.sounds[0].second, 6 / 24.0 + 0.02);
}

TEST_F(FrameScope, EachMoveIsOneUndoStep) {
    cStoryboard storyboard(kSmallImageSide, kSmallImageSide, 25.0, 1.0, 0, 0);
    const int32_t image = cLayer::kTypeImage;
    cMultiProject* clip = Clip({{image, 0, "5"}, {image, 0, "5"}}, 2, 0, &storyboard);
    cUndoHistory* history = storyboard.GetUndoHistory();
    ASSERT_NE(history, nullptr);
    mNeighbours.scrub = true;
    EXPECT_TRUE(RunFrameScopeAction("NextLayer"));
    EXPECT_EQ(clip->mCurrentLayer, mLayers[1]);
    // A change of layer is recorded like a change of frame, and as a single record.
    EXPECT_EQ(history->GetUndoList().Count(), 1);
    // Moving to the current place records nothing.
    EXPECT_EQ(GoToFrame(nullptr, 2, kSelectRange, true), 1);
    EXPECT_EQ(history->GetUndoList().Count(), 1);
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(clip->mCurrentLayer, mLayers[0]);
    // The document's player plays at the document's frame rate.
    EXPECT_EQ(GoToFrame(nullptr, 5, kSelectPlain, true), 1);
    ASSERT_EQ(mNeighbours.sounds.size(), 1u);
    EXPECT_DOUBLE_EQ(mNeighbours.sounds[0].first, 5 / 25.0);
    EXPECT_DOUBLE_EQ(mNeighbours.sounds[0].second, 5 / 25.0 + 0.1);
    // The clip is no shot of the document: it is closed before the document goes.
    cMultiProject::Close(clip);
    // Keeps TearDown from closing the same clip a second time.
    mClips.pop_back();
}

// The current layer stays at index 1 throughout, since UpdateLayerSelection changes only the
// selection. A range replaces what was selected before, so going from index 3 to index 0 gives
// "1100" and not "1111". A toggle keeps the other layers: index 3 is added, then index 0 is
// removed, while the current layer stays selected.
TEST_F(FrameScope, LayerSelectionByRangeAndToggle) {
    const int32_t image = cLayer::kTypeImage;
    cMultiProject* clip = Clip({{image, 0, "5"}, {image, 0, "5"}, {image, 0, "5"}, {image, 0, "5"}}, 0);
    clip->mCurrentLayer = mLayers[1];
    UpdateLayerSelection(mLayers[3], kSelectRange);
    EXPECT_TRUE(IsLayerSelectionActive());
    EXPECT_TRUE(GetLayerSelectionUserFlag());
    EXPECT_EQ(SelectedLayers(), "0111");
    UpdateLayerSelection(mLayers[0], kSelectRange);
    EXPECT_EQ(SelectedLayers(), "1100");
    UpdateLayerSelection(mLayers[3], kSelectToggle);
    EXPECT_EQ(SelectedLayers(), "1101");
    UpdateLayerSelection(mLayers[0], kSelectToggle);
    EXPECT_EQ(SelectedLayers(), "0101");
    UpdateLayerSelection(mLayers[0], kSelectPlain);
    EXPECT_FALSE(IsLayerSelectionActive());
    EXPECT_FALSE(GetLayerSelectionUserFlag());
    EXPECT_EQ(SelectedLayers(), "0000");
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
}

// The search skips layers that fail a required condition and does not wrap round at either end.
// From 0, NextLayerActiveUnlocked passes 1 (hidden) and 2 (locked) and stops at 3; from 3 it finds
// only the locked 4 and stays. Without the Unlocked condition a locked layer does qualify, so
// NextLayerActive from 0 stops at 2.
TEST_F(FrameScope, LayerStepsFindTheNextQualifyingLayer) {
    const int32_t image = cLayer::kTypeImage;
    const uint32_t hidden = cLayer::kFlagHidden;
    const uint32_t locked = cLayer::kFlagLocked;
    // Top first: 0 visible (group 1), 1 hidden (group 1), 2 locked (group 2), 3 visible (group 1), 4 locked (group 1).
    const std::vector<cScopeLayerSpec> layers = {{image, 0, "5", 0, 1},
                                            {image, 0, "5", hidden, 1},
                                            {image, 0, "5", locked, 2},
                                            {image, 0, "5", 0, 1},
                                            {image, 0, "5", locked, 1}};
    struct cCase {
        const char* action;
        int32_t from;
        int32_t to; // -1: no move
    };
    const cCase cases[] = {
        {"NextLayer", 0, 1},
        {"NextLayerActive", 0, 2},
        {"NextLayerActiveUnlocked", 0, 3},
        {"NextLayerGroup", 0, 1},
        {"NextLayerGroupActive", 0, 3},
        {"NextLayerGroupActiveUnlocked", 0, 3},
        {"NextLayer", 4, -1},
        {"NextLayerActiveUnlocked", 3, -1},
        {"PrevLayer", 4, 3},
        {"PrevLayerActive", 3, 2},
        {"PrevLayerActiveUnlocked", 3, 0},
        {"PrevLayerGroup", 3, 1},
        {"PrevLayerGroupActive", 4, 3},
        {"PrevLayerGroupActiveUnlocked", 3, 0},
        {"PrevLayer", 0, -1},
        {"FirstLayer", 3, 0},
        {"LastLayer", 1, 4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " from " << c.from);
        cMultiProject* clip = Clip(layers, 2);
        clip->mCurrentLayer = mLayers[c.from];
        // True means that the name is known, not that a layer was found, so rows without a move
        // expect it too.
        EXPECT_TRUE(RunFrameScopeAction(c.action));
        EXPECT_EQ(clip->mCurrentLayer, mLayers[c.to < 0 ? c.from : c.to]);
        EXPECT_EQ(clip->mCurrentFrame, 2);
        EXPECT_FALSE(IsLayerSelectionActive());
    }
}

// The actions run in sequence, each starting from the layer the one before reached, so a change to
// one step alters the strings expected after it.
TEST_F(FrameScope, SelectionVariantsOfTheLayerSteps) {
    const int32_t image = cLayer::kTypeImage;
    cMultiProject* clip = Clip({{image, 0, "5"}, {image, 0, "5"}, {image, 0, "5"}, {image, 0, "5"}}, 1);
    // The layer found is toggled into the selection, the current one stays selected.
    EXPECT_TRUE(RunFrameScopeAction("NextLayerSelection"));
    EXPECT_EQ(clip->mCurrentLayer, mLayers[1]);
    EXPECT_TRUE(IsLayerSelectionActive());
    EXPECT_EQ(SelectedLayers(), "1100");
    // Each step starts a new layer selection: the layer left and the layer reached.
    EXPECT_TRUE(RunFrameScopeAction("NextLayerSelection"));
    EXPECT_EQ(SelectedLayers(), "0110");
    EXPECT_TRUE(RunFrameScopeAction("PrevLayerSelection"));
    EXPECT_EQ(clip->mCurrentLayer, mLayers[1]);
    EXPECT_EQ(SelectedLayers(), "0110");
    // The range variant selects from the current layer to the last.
    EXPECT_TRUE(RunFrameScopeAction("LastLayerSelection"));
    EXPECT_EQ(clip->mCurrentLayer, mLayers[3]);
    EXPECT_TRUE(IsLayerSelectionActive());
    EXPECT_EQ(SelectedLayers(), "0111");
    // A plain step drops the layer selection.
    EXPECT_TRUE(RunFrameScopeAction("FirstLayer"));
    EXPECT_FALSE(IsLayerSelectionActive());
    EXPECT_EQ(SelectedLayers(), "0000");
}

// The layer covers 2..9, and each action starts from the state left by the one before. Range steps
// keep the start at 5 while the end follows the current frame, so going to the first frame gives
// the backwards range 5..2.
TEST_F(FrameScope, ImageStepsAndRanges) {
    cMultiProject* clip = Clip({{cLayer::kTypeImage, 2, "8"}}, 5);
    EXPECT_TRUE(RunFrameScopeAction("LayerNextImageSelection"));
    EXPECT_EQ(clip->mCurrentFrame, 6);
    EXPECT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(GetImageSelectionStart(), 5);
    EXPECT_EQ(GetImageSelectionEnd(), 6);
    EXPECT_TRUE(RunFrameScopeAction("LayerFirstImageSelection"));
    EXPECT_EQ(clip->mCurrentFrame, 2);
    EXPECT_EQ(GetImageSelectionStart(), 5);
    EXPECT_EQ(GetImageSelectionEnd(), 2);
    EXPECT_TRUE(RunFrameScopeAction("LayerPrevImageSelection"));
    EXPECT_EQ(clip->mCurrentFrame, 1);
    EXPECT_EQ(GetImageSelectionEnd(), 2); // clamped into the layer
    EXPECT_TRUE(RunFrameScopeAction("LayerLastImage"));
    EXPECT_EQ(clip->mCurrentFrame, 9);
    // The plain move drops the old range along with its start at 5, so the next range step begins
    // at 9.
    EXPECT_FALSE(IsImageSelectionActive());
    // Without a selection the range starts at the current frame.
    EXPECT_TRUE(RunFrameScopeAction("LayerFirstImageSelection"));
    EXPECT_EQ(GetImageSelectionStart(), 9);
    EXPECT_EQ(GetImageSelectionEnd(), 2);
    EXPECT_TRUE(RunFrameScopeAction("LayerNextImage"));
    EXPECT_EQ(clip->mCurrentFrame, 3);
    EXPECT_FALSE(IsImageSelectionActive());
}

// The limit comes from the layers of the whole clip: the current layer starts at 2, but the lower
// one starts at -2, and steps go down to there. In the second clip the only layer starts at 2, and
// the limit is still 0 rather than 2.
TEST_F(FrameScope, PreviousImageStopsAtTheLowestFirstFrame) {
    const int32_t image = cLayer::kTypeImage;
    cMultiProject* clip = Clip({{image, 2, "4"}, {image, -2, "3"}}, 0);
    EXPECT_EQ(StepToPreviousImage(kSelectPlain), 1);
    EXPECT_EQ(StepToPreviousImage(kSelectPlain), 1);
    EXPECT_EQ(clip->mCurrentFrame, -2);
    EXPECT_EQ(StepToPreviousImage(kSelectPlain), 0);
    EXPECT_EQ(clip->mCurrentFrame, -2);
    // Without layers before 0 the limit is frame 0.
    clip = Clip({{image, 2, "4"}}, 0);
    EXPECT_EQ(StepToPreviousImage(kSelectPlain), 0);
    EXPECT_EQ(clip->mCurrentFrame, 0);
}

// A step changes the field first and the frame only when the field shown is the last one in that
// direction. The result is 0 when the frame stayed, which callers must not take for a limit
// reached.
TEST_F(FrameScope, ImageStepsGoByFieldsOnAnInterlacedClip) {
    cMultiProject* clip = Clip({{cLayer::kTypeImage, 0, "10"}}, 4, 1);
    clip->SetFieldDisplay(1);
    // Field 1 shown: the next step shows field 2 of the same frame, the one after moves on.
    EXPECT_EQ(StepToNextImage(kSelectPlain), 0);
    EXPECT_EQ(clip->mFieldDisplayMode, 2);
    EXPECT_EQ(clip->mCurrentFrame, 4);
    EXPECT_EQ(StepToNextImage(kSelectPlain), 1);
    EXPECT_EQ(clip->mFieldDisplayMode, 1);
    EXPECT_EQ(clip->mCurrentFrame, 5);
    // Back: the previous frame is entered on its second field, then its first is shown.
    EXPECT_EQ(StepToPreviousImage(kSelectPlain), 1);
    EXPECT_EQ(clip->mFieldDisplayMode, 2);
    EXPECT_EQ(clip->mCurrentFrame, 4);
    EXPECT_EQ(StepToPreviousImage(kSelectPlain), 0);
    EXPECT_EQ(clip->mFieldDisplayMode, 1);
    EXPECT_EQ(clip->mCurrentFrame, 4);
}

// Without Loop, a step past the ends lands just outside the layer: 4 goes to 7 and 1 goes to -1.
// With Loop the same steps land on the start of the first or last instance, 0 and 4. PrevInstance
// goes to the start of the instance before, not of the current one, so 5 gives 3 and not 4. In a
// one-frame instance the tail is the frame itself.
TEST_F(FrameScope, InstanceSteps) {
    // Frames 0..6 with instances starting at 0, 3 and 4.
    const cScopeLayerSpec layer = {cLayer::kTypeSequence, 0, "A--BC--"};
    struct cCase {
        const char* action;
        int32_t from, to;
    };
    const cCase cases[] = {
        {"NextInstance", 1, 3},     {"cv_exposurenext", 3, 4},  {"NextInstance", 4, 7},    {"NextInstanceLoop", 4, 0},
        {"NextInstanceLoop", 0, 3}, {"PrevInstance", 5, 3},     {"cv_exposureprev", 3, 0}, {"PrevInstance", 1, -1},
        {"PrevInstanceLoop", 1, 4}, {"PrevInstanceLoop", 6, 3}, {"HeadInstance", 2, 0},    {"HeadInstance", 6, 4},
        {"TailInstance", 0, 2},     {"TailInstance", 4, 6},     {"TailInstance", 3, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " from " << c.from);
        cMultiProject* clip = Clip({layer}, c.from);
        EXPECT_TRUE(RunFrameScopeAction(c.action));
        EXPECT_EQ(clip->mCurrentFrame, c.to);
    }
}

TEST_F(FrameScope, SelectionActions) {
    const int32_t image = cLayer::kTypeImage;
    cMultiProject* clip = Clip({{image, 0, "9", 0, 3}, {image, 0, "9", 0, 1}, {image, 0, "9", 0, 3}}, 4);
    EXPECT_FALSE(RunFrameScopeAction("NoSuchAction"));
    // A null name counts as unknown and gets the same answer.
    EXPECT_FALSE(RunFrameScopeAction(nullptr));

    EXPECT_TRUE(RunFrameScopeAction("LayerSelectGroup"));
    EXPECT_EQ(SelectedLayers(), "101");
    EXPECT_TRUE(IsLayerSelectionActive());
    EXPECT_TRUE(RunFrameScopeAction("LayerSelectCurrentFrame"));
    // Switching to the image selection clears the layers' selected bytes, so the two selections
    // don't exist side by side.
    EXPECT_EQ(SelectedLayers(), "000");
    EXPECT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(GetImageSelectionStart(), 4);
    EXPECT_EQ(GetImageSelectionEnd(), 4);
    clip->mCurrentLayer = mLayers[1];
    EXPECT_TRUE(RunFrameScopeAction("LayerSelectCurrentLayer"));
    EXPECT_EQ(SelectedLayers(), "010");
    EXPECT_TRUE(GetLayerSelectionUserFlag());
    // The count runs from the start of the test, so the three actions before it cause one refresh
    // between them.
    EXPECT_EQ(mNeighbours.rowRefreshes, 1);

    struct cCase {
        const char* action;
        int32_t kind;
    };
    const cCase selectAll[] = {{"LayerSelectAllImage", kSelectionImages},
                               {"LayerSelectAllKey", kSelectionKeys},
                               {"LayerSelectAll", kSelectionLayers}};
    for (const cCase& c : selectAll) {
        SCOPED_TRACE(c.action);
        mNeighbours.selectAllRuns = 0;
        EXPECT_TRUE(RunFrameScopeAction(c.action));
        EXPECT_EQ(GetSelectionKind(), c.kind);
        EXPECT_EQ(mNeighbours.modes.back(), c.kind);
        // The fake only counts the runs, so the check covers the kind made current and the
        // hand-over to the table's action, not what gets selected.
        EXPECT_EQ(mNeighbours.selectAllRuns, 1);
    }
}

TEST_F(FrameScope, GoImageAsksForTheFrame) {
    cMultiProject* clip = Clip({{cLayer::kTypeImage, 0, "9"}}, 4);
    mNeighbours.answer = 7;
    mNeighbours.scrub = true;
    EXPECT_TRUE(RunFrameScopeAction("GoImage"));
    EXPECT_EQ(mNeighbours.askedTitle, 25167u);
    EXPECT_EQ(mNeighbours.askedDefault, 4);
    EXPECT_EQ(clip->mCurrentFrame, 4); // cancelled
    mNeighbours.accept = true;
    EXPECT_TRUE(RunFrameScopeAction("GoImage"));
    EXPECT_EQ(clip->mCurrentFrame, 7);
    // Scrubbing is on and the frame did change from 4 to 7, so the silence shows that this action
    // moves without asking for sound.
    EXPECT_TRUE(mNeighbours.sounds.empty());
}

// The same vector is passed to each call without being emptied, so the exact comparisons also show
// that old contents are replaced. An unselected layer is worked on alone, even while others are
// selected.
TEST_F(FrameScope, LayersForScopeFollowTheLayerSelection) {
    const int32_t image = cLayer::kTypeImage;
    cMultiProject* clip = Clip({{image, 0, "5"}, {image, 0, "5"}, {image, 0, "5"}}, 0);
    std::vector<cLayer*> layers;
    GetLayersForScope(nullptr, layers);
    EXPECT_EQ(layers, std::vector<cLayer*>{mLayers[0]});
    SetSelectionKind(kSelectionLayers);
    mLayers[0]->mSelected = 1;
    mLayers[2]->mSelected = 1;
    GetLayersForScope(mLayers[2], layers);
    EXPECT_EQ(layers, (std::vector<cLayer*>{mLayers[0], mLayers[2]}));
    GetLayersForScope(mLayers[1], layers);
    EXPECT_EQ(layers, std::vector<cLayer*>{mLayers[1]});
    // Selected bytes left over from another kind do not count.
    SetSelectionKind(kSelectionImages);
    // Set after the change of kind, because the change itself clears the bytes.
    mLayers[0]->mSelected = 1;
    GetLayersForScope(mLayers[0], layers);
    EXPECT_EQ(layers, std::vector<cLayer*>{mLayers[0]});
    clip->mCurrentLayer = nullptr;
    GetLayersForScope(nullptr, layers);
    EXPECT_TRUE(layers.empty());
}

TEST_F(FrameScope, KeyStepsAndKeySelections) {
    cMultiProject* clip = Clip({{cLayer::kTypeImage, 0, "12"}}, 4);
    cKeyPanel panel;
    panel.SetKeys({{2.0, 5.0, 9.0}, {3.5, 5.0}});
    // The key steps search from the panel's time, not from the clip's current frame.
    panel.time = 4.0;
    // Without an active panel nothing moves.
    EXPECT_TRUE(RunFrameScopeAction("LayerNextKey"));
    EXPECT_EQ(GoToKeyTime(5.0, 0, 0), 0);
    EXPECT_EQ(clip->mCurrentFrame, 4);
    nAnimPanels::SetActiveAnimPanel(&panel);

    // The next key: only the first key at that time is selected.
    EXPECT_TRUE(RunFrameScopeAction("LayerNextKey"));
    EXPECT_EQ(clip->mCurrentFrame, 5);
    EXPECT_DOUBLE_EQ(panel.time, 5.0);
    EXPECT_EQ(GetSelectionKind(), kSelectionKeys);
    // Both tracks have a key at 5.0, and a plain step takes just the one on the first track.
    EXPECT_EQ(panel.Selected(), "1:50 ");
    // Back to the previous key time 3.5: the frame rounds to 4, the new key alone is selected.
    EXPECT_TRUE(RunFrameScopeAction("LayerPrevKey"));
    EXPECT_EQ(clip->mCurrentFrame, 4);
    EXPECT_EQ(panel.Selected(), "2:35 ");
    // The Selection variant adds every key between the old and the new time.
    EXPECT_TRUE(RunFrameScopeAction("LayerNextKeySelection"));
    EXPECT_DOUBLE_EQ(panel.time, 5.0);
    EXPECT_EQ(panel.Selected(), "1:50 2:35 2:50 ");
    // Images from the selected keys, then (none selected) from all keys.
    EXPECT_EQ(SelectImagesFromKeys(), 3);
    EXPECT_EQ(GetImageSelectionStart(), 3);
    EXPECT_EQ(GetImageSelectionEnd(), 5);
    EXPECT_EQ(panel.Selected(), ""); // leaving the key selection dropped it
    // The keys now run from 2.0 to 9.0 over both tracks, giving frames 2..9, eight in all.
    EXPECT_EQ(SelectImagesFromKeys(), 8);
    EXPECT_EQ(GetImageSelectionStart(), 2);
    EXPECT_EQ(GetImageSelectionEnd(), 9);
    // No key after the last: nothing happens.
    panel.time = 9.0;
    EXPECT_TRUE(RunFrameScopeAction("LayerNextKey"));
    EXPECT_EQ(clip->mCurrentFrame, 5);
    EXPECT_TRUE(IsImageSelectionActive());
    // SelectKeysAt over one track with a span.
    EXPECT_EQ(SelectKeysAt(2.0, 1, 3.0, true, 1), 2);
    EXPECT_EQ(panel.Selected(), "1:20 1:50 ");
}

} // namespace
