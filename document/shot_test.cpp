/*
 * Checks the clips and shots of a storyboard document: how durations, positions and names are
 * worked out, how mark changes are recorded for undo, what activating a clip does, and how
 * thumbnails and shot copies are made. The tests build documents, mostly through the shared
 * fixture, change them by setters or directly by fields, and compare what clips, shots and
 * documents report. Effects outside the document, such as opened windows and panel refreshes, are
 * read through mNeighbours. Two small helpers act as a view that records its events and a progress
 * bar that asks for a stop at a chosen step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/clip_views.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer_blending.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

using cShotsAndClips = cProjectTest;

// Keeps the events in order of arrival, so a test can compare the whole list or look at the last
// one.
class cEventView : public cClipView {
public:
    explicit cEventView(uint32_t mask) { mEventMask = mask; }
    void Notify(uint32_t event, intptr_t data) override { events.emplace_back(event, data); }
    std::vector<std::pair<uint32_t, intptr_t>> events;
};

// Stops a copy after the given number of progress steps.
class cStoppingProgress : public nBase::nUserInteraction::cProgressBarDefault {
public:
    explicit cStoppingProgress(int32_t stopAt) : mStopAt(stopAt) {}
    // True asks the copy to stop. With mStopAt 2, positions 0 and 1 let it go on and 2 ends it.
    bool SetPosition(int32_t position) override { return position >= mStopAt; }
    int32_t mStopAt;
};

TEST_F(cShotsAndClips, DurationsFollowMarksAndHiding) {
    auto* document = NewDocument();
    cStoryboard::cDrawing* clip = document->GetDrawingAt(0);
    SetLength(clip, 10); // frames 0 to 9
    // The duration is end minus mark-in plus one and is not held at 0: mark-in 12 with end 9 gives
    // 9 - 12 + 1 = -2. A frame set for a mark that is off is ignored, as in the last row. Hiding
    // gives 0 but leaves the mark-in and end frames as they are.
    const struct {
        bool inEnabled;
        int32_t in;
        bool outEnabled;
        int32_t out;
        bool hidden;
        int32_t duration;
        int32_t markIn;
        int32_t end;
    } cases[] = {
        {false, 0, false, 0, false, 10, 0, 9},  {true, 3, false, 0, false, 7, 3, 9},
        {false, 3, true, 5, false, 6, 0, 5},    {true, 2, true, 5, false, 4, 2, 5},
        {true, 12, false, 0, false, -2, 12, 9}, {true, 10, false, 0, false, 0, 10, 9},
        {true, 2, true, 5, true, 0, 2, 5},      {false, 7, false, 1, false, 10, 0, 9},
    };
    // One clip serves all rows, so each pass sets all five inputs; a value left from the row
    // before would change the result.
    for (const auto& c : cases) {
        clip->SetMarkInEnabled(c.inEnabled);
        clip->SetMarkInFrame(c.in);
        clip->SetMarkOutEnabled(c.outEnabled);
        clip->SetMarkOutFrame(c.out);
        clip->SetHidden(c.hidden);
        EXPECT_EQ(clip->GetDuration(), c.duration) << c.in << " " << c.out << " " << c.hidden;
        EXPECT_EQ(clip->GetMarkInFrame(), c.markIn);
        EXPECT_EQ(clip->GetEndFrame(), c.end);
        // The clip length counts the frames of the content, so neither marks nor hiding change it.
        EXPECT_EQ(clip->GetClipLength(), 10);
        // The shot and document totals add a negative duration unchanged.
        EXPECT_EQ(clip->mShot->GetDuration(), c.duration);
    }

    // A content without layers lasts one frame.
    auto* empty = new cStoryboard(8, 8, 24.0, 1.0, 0, 0, false);
    cMultiProject* content = empty->GetClip(0);
    // UnlinkLayer hands the layer back and the loop deletes it, then asks for the new first layer
    // until none is left.
    while (cLayer* layer = content->FirstLayer()) {
        delete cMultiProject::UnlinkLayer(content, layer);
    }
    // The current layer must not go on pointing to a layer that was just deleted.
    content->mCurrentLayer = nullptr;
    EXPECT_EQ(empty->GetDrawingAt(0)->GetClipLength(), 1);
    EXPECT_EQ(empty->GetDrawingAt(0)->GetEndFrame(), 0);
    EXPECT_EQ(empty->GetDrawingAt(0)->GetDuration(), 1);
}

TEST_F(cShotsAndClips, PositionsAndClipsAtFramesWithinShots) {
    auto* document = NewDocument();
    cStoryboard::cShot* first = document->GetShot(0);
    first->InsertNewDrawing(1);
    first->InsertNewDrawing(2);
    cStoryboard::cShot* second = document->InsertShot(1, true);
    // With the 3-frame clip hidden, the visible clips cover frames 0 to 1 and 2 to 5 in the first
    // shot and 6 to 10 in the second.
    SetLength(first->GetDrawing(0), 2);
    SetLength(first->GetDrawing(1), 3);
    SetLength(first->GetDrawing(2), 4);
    SetLength(second->GetDrawing(0), 5);
    first->GetDrawing(1)->SetHidden(true);
    cStoryboard::cDrawing* a = first->GetDrawing(0);
    cStoryboard::cDrawing* hidden = first->GetDrawing(1);
    cStoryboard::cDrawing* c = first->GetDrawing(2);
    cStoryboard::cDrawing* d = second->GetDrawing(0);

    EXPECT_EQ(a->GetStoryboardPosition(), 0);
    // A hidden clip has a position but takes no frames, so it shares position 2 with the clip
    // after it.
    EXPECT_EQ(hidden->GetStoryboardPosition(), 2);
    EXPECT_EQ(c->GetStoryboardPosition(), 2);
    EXPECT_EQ(d->GetStoryboardPosition(), 6);
    EXPECT_EQ(first->GetStoryboardPosition(), 0);
    EXPECT_EQ(second->GetStoryboardPosition(), 6);
    EXPECT_EQ(first->GetDuration(), 6);
    EXPECT_EQ(first->GetEndFrame(), 5);
    first->SetMarkOutEnabled(true);
    first->SetMarkOutFrame(3);
    EXPECT_EQ(first->GetEndFrame(), 3);
    // A mark-in frame set while the mark is off is kept but reported as 0; enabling the mark
    // brings the 1 into effect.
    first->SetMarkInFrame(1);
    EXPECT_EQ(first->GetMarkInFrame(), 0);
    first->SetMarkInEnabled(true);
    EXPECT_EQ(first->GetMarkInFrame(), 1);

    // Frame 2 finds c because the hidden clip is passed over. The shot's marks 1 to 3 do not limit
    // the search, as frames 0 and 5 show, and a frame past the end gives the last clip.
    const struct {
        const cStoryboard::cShot* shot;
        int32_t frame;
        const cStoryboard::cDrawing* expected;
    } cases[] = {{first, 0, a},  {first, 1, a},  {first, 2, c},  {first, 5, c},   {first, 6, c},
                 {first, 50, c}, {second, 6, d}, {second, 0, d}, {second, 11, d}, {second, 30, d}};
    for (const auto& k : cases) {
        EXPECT_EQ(k.shot->GetDrawingAtFrame(k.frame), k.expected) << k.frame;
    }
    // A hidden last clip is still the one found past the end.
    c->SetHidden(true);
    EXPECT_EQ(first->GetDrawingAtFrame(2), c);
    // Only the 2 frames of a now come before d. The shot's marks 1 to 3 would span 3 frames, but
    // they do not enter into the position.
    EXPECT_EQ(d->GetStoryboardPosition(), 2);

    // Clips and shots outside a document stand at 0.
    auto* loose = new cStoryboard::cShot(document, cWString(u"loose"), true);
    SetLength(loose->GetDrawing(0), 3);
    EXPECT_EQ(loose->GetStoryboardPosition(), 0);
    EXPECT_EQ(loose->GetDrawing(0)->GetStoryboardPosition(), 0);
    // The shot was never inserted into the document, so the test has to delete it.
    delete loose;

    EXPECT_TRUE(a->IsFirstInShot());
    EXPECT_FALSE(a->IsLastInShot());
    EXPECT_TRUE(c->IsLastInShot());
    EXPECT_TRUE(d->IsFirstInShot() && d->IsLastInShot());
}

TEST_F(cShotsAndClips, ShotNamesAndIds) {
    auto* one = NewDocument();
    auto* two = NewDocument();
    const int32_t firstId = one->GetShot(0)->mId;
    // Both documents draw shot ids from one rising sequence, so the document made later has the
    // higher id.
    EXPECT_GT(two->GetShot(0)->mId, firstId);
    one->InsertShot(1, true);
    one->InsertShot(2, true);
    // False asks for a shot without a first clip; with true the shot starts with one.
    cStoryboard::cShot* third = one->InsertShot(3, false);
    EXPECT_EQ(third->mName, cWString(u"Shot 3"));
    EXPECT_EQ(third->CountDrawings(), 0);
    // The name is the insertion index, whatever the other shots are called.
    cStoryboard::cShot* front = one->InsertShot(0, true);
    EXPECT_EQ(front->mName, cWString(u"Shot 0"));
    EXPECT_EQ(one->GetShot(0), front);
    EXPECT_EQ(one->GetShot(1)->mName, cWString(u"Shot 0"));
    // Ids are never reused, also after a document is gone.
    const int32_t frontId = front->mId;
    // The id was copied first because front cannot be read once its document is deleted.
    delete one;
    EXPECT_GT(two->InsertShot(1, true)->mId, frontId);

    cStoryboard::cShot* shot = two->GetShot(0);
    // An index equal to the clip count appends. The new content takes its width from the document
    // and points back to it.
    cStoryboard::cDrawing* appended = shot->InsertNewDrawing(shot->CountDrawings());
    EXPECT_EQ(shot->GetDrawing(1), appended);
    EXPECT_EQ(appended->mShot, shot);
    EXPECT_EQ(appended->mContent->mWidth, 32);
    EXPECT_EQ(appended->mContent->mDocument, two);
    EXPECT_EQ(appended->GetStoryboard(), two);
    EXPECT_GT(shot->GetMemorySize(), appended->GetMemorySize());
}

TEST_F(cShotsAndClips, TitlesNumberUnnamedClips) {
    auto* document = NewDocument();
    cStoryboard::cShot* second = document->InsertShot(1, true);
    cStoryboard::cDrawing* clip = second->InsertNewDrawing(1);
    clip->SetName(cWString());
    // Titles count from 1, so shot index 1 and clip index 1 give "Shot 2 Clip 2". A shot's own
    // name uses the insertion index instead.
    EXPECT_EQ(clip->GetTitle(true), cWString(u"Shot 2 Clip 2"));
    EXPECT_EQ(clip->GetTitle(false), cWString());
    clip->SetName(cWString(u"Walk"));
    EXPECT_EQ(clip->GetTitle(true), cWString(u"Walk"));
    EXPECT_EQ(clip->GetTitle(false), cWString(u"Walk"));
    EXPECT_EQ(clip->GetClipId(), clip->mContent->mId);
}

// The label colour is the document's own colour group of the clip's index, and follows the document's groups.
TEST_F(cShotsAndClips, LabelColourComesFromTheDocumentsGroups) {
    auto* document = NewDocument();
    cStoryboard::cDrawing* clip = document->GetDrawingAt(0);
    document->GetColorGroups()->SetColor(4, 0xff123456);
    clip->SetColorIdx(4);
    EXPECT_EQ(clip->GetLabelColor(), 0xff123456u);
    clip->SetColorIdx(0);
    // Compared with the group itself and not with a fixed colour, since this test does not set
    // group 0.
    EXPECT_EQ(clip->GetLabelColor(), document->GetColorGroups()->GetColor(0));
    auto* other = NewDocument();
    other->GetColorGroups()->SetColor(4, 0xff654321);
    // The copy replaces the groups of the target document. Index 4 of the clip then yields the
    // other document's colour.
    other->CopyColourGroupsTo(document);
    clip->SetColorIdx(4);
    EXPECT_EQ(clip->GetLabelColor(), 0xff654321u);
}

TEST_F(cShotsAndClips, MarkChangesAreOneUndoEntryEach) {
    auto* document = NewDocument();
    // Changes are recorded in the current history, so the document is activated before the first
    // mark is set.
    document->Activate();
    cStoryboard::cDrawing* clip = document->GetDrawingAt(0);
    cUndoHistory* history = document->GetUndoHistory();
    // Read after the activation, so that only the refresh caused by the mark change is counted.
    const int32_t refreshes = mNeighbours.layerPanelRefreshes;

    clip->SetMarks(true, 2, true, 8);
    EXPECT_EQ(history->GetChangeCounter(), 1);
    EXPECT_EQ(mNeighbours.layerPanelRefreshes, refreshes + 1);
    clip->SetMarks(true, 2, true, 8); // unchanged: nothing recorded
    EXPECT_EQ(history->GetChangeCounter(), 1);

    struct cMarks {
        bool inEnabled;
        int32_t in;
        bool outEnabled;
        int32_t out;
    };
    auto marksOf = [&]() {
        return cMarks{clip->IsMarkInEnabled(), clip->GetMarkInPosition(), clip->IsMarkOutEnabled(),
                      clip->GetMarkOutFrame()};
    };
    auto expectMarks = [&](const cMarks& expected, const char* step) {
        const cMarks actual = marksOf();
        EXPECT_EQ(actual.inEnabled, expected.inEnabled) << step;
        EXPECT_EQ(actual.in, expected.in) << step;
        EXPECT_EQ(actual.outEnabled, expected.outEnabled) << step;
        EXPECT_EQ(actual.out, expected.out) << step;
    };
    expectMarks({true, 2, true, 8}, "set");

    // Mark-in past the mark-out raises the mark-out frame, also while mark-out is off; mark-out below the mark-in
    // lowers the mark-in frame.
    clip->SetMarkOut(false, 8);
    expectMarks({true, 2, false, 8}, "out off");
    clip->SetMarkIn(true, 11);
    expectMarks({true, 11, false, 11}, "in past out");
    clip->SetMarkOut(true, 4);
    expectMarks({true, 4, true, 4}, "out below in");
    clip->SetMarkIn(true, 4); // unchanged
    // The four entries are SetMarks, mark-out off, mark-in 11 and mark-out 4. A mark that is
    // pulled along belongs to the same entry, so one undo takes both back.
    EXPECT_EQ(history->GetChangeCounter(), 4);

    // The states newest first, each as it was before the change being undone, down to the
    // untouched clip.
    const cMarks undone[] = {{true, 11, false, 11}, {true, 2, false, 8}, {true, 2, true, 8}, {false, 0, false, 0}};
    for (const cMarks& expected : undone) {
        ASSERT_EQ(UndoLastChange(), 1);
        expectMarks(expected, "undo");
    }
    ASSERT_EQ(RedoLastChange(), 1);
    expectMarks({true, 2, true, 8}, "redo");

    // Without a current history the marks still change.
    cMultiProject::Close(GetCurrentProject());
    auto* other = NewDocument();
    cStoryboard::cDrawing* loose = other->GetDrawingAt(0);
    loose->SetMarks(true, 1, false, 0);
    EXPECT_EQ(loose->GetMarkInFrame(), 1);
}

TEST_F(cShotsAndClips, ActivationMakesTheClipCurrentAndTellsViews) {
    auto* document = NewDocument();
    cStoryboard::cShot* shot = document->GetShot(0);
    cStoryboard::cDrawing* first = shot->GetDrawing(0);
    cStoryboard::cDrawing* second = shot->InsertNewDrawing(1);
    // The mask holds the two events checked below: 0x100 for views of the clip made current,
    // 0x8000000 for views of the clip left behind.
    cEventView firstView(0x8000000 | 0x100);
    cEventView secondView(0x8000000 | 0x100);
    firstView.mClip = first->mContent;
    first->mContent->mViews.Append(&firstView);
    secondView.mClip = second->mContent;
    second->mContent->mViews.Append(&secondView);

    first->Activate();
    EXPECT_EQ(GetCurrentStoryboard(), document);
    EXPECT_EQ(GetActiveDocument(), document);
    EXPECT_TRUE(first->IsCurrent());
    EXPECT_EQ(GetCurrentProject(), first->mContent);
    // The whole list is compared, so any further event to this view would fail the test.
    EXPECT_EQ(firstView.events, (std::vector<std::pair<uint32_t, intptr_t>>{{0x100, 0}}));

    second->Activate();
    EXPECT_FALSE(first->IsCurrent());
    EXPECT_TRUE(second->IsCurrent());
    EXPECT_EQ(GetCurrentProject(), second->mContent);
    EXPECT_EQ(first->mThumbnailStamp, -1);
    // The view of the clip left behind learns which content took over from the pointer in the
    // event data.
    EXPECT_EQ(firstView.events.back(),
              std::make_pair(uint32_t(0x8000000), reinterpret_cast<intptr_t>(second->mContent)));
    EXPECT_EQ(secondView.events, (std::vector<std::pair<uint32_t, intptr_t>>{{0x100, 0}}));

    // Activating the current clip again tells nobody; a clip without a project window is given one each time.
    second->Activate();
    EXPECT_EQ(secondView.events.size(), 1u);
    // One entry for each activation so far: first once, second twice, because secondView does not
    // yet count as a project window.
    const std::vector<cMultiProject*> opened{first->mContent, second->mContent, second->mContent};
    EXPECT_EQ(mNeighbours.openedWindows, opened);
    // Once the view is of the zoom window kind the clip has its window, and the next activation
    // opens none.
    secondView.mKind = cClipView::kKindZoomWindow;
    second->Activate();
    EXPECT_EQ(mNeighbours.openedWindows.size(), 3u);

    // The clip selection counts only while it is the input mode.
    second->Select();
    EXPECT_FALSE(second->IsSelected());
    // The selection made earlier was remembered, so changing the mode is enough to make it count.
    mNeighbours.inputMode = 6;
    EXPECT_TRUE(second->IsSelected());
    document->ClearDrawingSelection();
    EXPECT_FALSE(second->IsSelected());

    // The views are locals of this test and the contents outlive them, so they have to leave the
    // lists before they are destroyed.
    first->mContent->mViews.Unlink(&firstView);
    second->mContent->mViews.Unlink(&secondView);
}

// Only the current clip keeps a layer blending stack: the clip left behind releases its own, and visiting clips one
// after another leaves one stack, not one for each clip visited.
TEST_F(cShotsAndClips, ClipThatStopsBeingCurrentReleasesItsBlendingStack) {
    auto* document = NewDocument();
    cStoryboard::cShot* shot = document->GetShot(0);
    std::vector<cStoryboard::cDrawing*> clips{shot->GetDrawing(0), shot->InsertNewDrawing(1),
                                              shot->InsertNewDrawing(2)};
    auto stacks = [&clips]() {
        std::vector<bool> held;
        for (cStoryboard::cDrawing* clip : clips) {
            // False looks the stack up without making one; creating it here would hide that a clip
            // had released its own.
            held.push_back(GetLayerBlendingStack(clip->mContent, false) != nullptr);
        }
        return held;
    };
    // The second round comes back to clips whose stack was released, starting with the step from
    // the last clip to the first.
    for (int32_t round = 0; round < 2; ++round) {
        for (size_t i = 0; i < clips.size(); ++i) {
            clips[i]->Activate();
            ASSERT_NE(GetLayerBlendingStack(clips[i]->mContent, true), nullptr);
            std::vector<bool> expected(clips.size(), false);
            expected[i] = true;
            EXPECT_EQ(stacks(), expected) << "round " << round << " clip " << i;
        }
    }
    // Making the current clip current again keeps its stack.
    clips.back()->Activate();
    EXPECT_NE(GetLayerBlendingStack(clips.back()->mContent, false), nullptr);
}

TEST_F(cShotsAndClips, ThumbnailsFitTheBoxAndAreRedrawnWhenStale) {
    // The longer side fills the box and the other follows the shape: 200 by 100 gives 64 by 32. A
    // pixel aspect of 2.0 makes 100 by 50 a square, hence 64 by 64. For 300 by 1 the height would
    // come to about 0.2 and is held at 1.
    const struct {
        int32_t width;
        int32_t height;
        double aspect;
        int32_t box;
        int32_t expectedWidth;
        int32_t expectedHeight;
    } cases[] = {
        {200, 100, 1.0, 64, 64, 32}, {100, 200, 1.0, 64, 32, 64}, {100, 50, 2.0, 64, 64, 64}, {300, 1, 1.0, 64, 64, 1}};
    for (const auto& c : cases) {
        auto* document = new cStoryboard(c.width, c.height, 24.0, c.aspect, 0, 0, false);
        cRGBABlock* thumbnail = document->GetDrawingAt(0)->GetThumbnail(c.box, c.box);
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->Width(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(thumbnail->Height(), c.expectedHeight) << c.width << "x" << c.height;
        delete document;
    }

    auto* document = new cStoryboard(128, 64, 24.0, 1.0, 0, 0, false);
    cStoryboard::cDrawing* clip = document->GetDrawingAt(0);
    cStoryboard::cDrawing* other = document->GetShot(0)->InsertNewDrawing(1);
    // Asking for the cached thumbnail does not draw one; GetThumbnail does.
    EXPECT_EQ(clip->GetCachedThumbnail(), nullptr);
    cRGBABlock* thumbnail = other->GetThumbnail(64, 64);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_FALSE(other->IsThumbnailStale());
    // The plain white background shows through an empty clip.
    EXPECT_EQ(thumbnail->At(3, 3), (cRGBAPixel{255, 255, 255, 255}));
    // Same width, other height: the cached image stays.
    EXPECT_EQ(other->GetThumbnail(64, 10), thumbnail);
    other->InvalidateThumbnail();
    EXPECT_TRUE(other->IsThumbnailStale());
    // The redraw at an unchanged size goes into the same block, so the pointer stays the same.
    EXPECT_EQ(other->GetThumbnail(64, 64), thumbnail);
    EXPECT_FALSE(other->IsThumbnailStale());
    // Neither side fits: a new image.
    cRGBABlock* smaller = other->GetThumbnail(16, 16);
    // 128 by 64 in a box of 16 gives 16 by 8.
    EXPECT_EQ(smaller->Width(), 16);
    EXPECT_EQ(smaller->Height(), 8);

    // The current clip's thumbnail goes stale with every change of the history or of the current frame.
    clip->Activate();
    clip->GetThumbnail(64, 64);
    EXPECT_FALSE(clip->IsThumbnailStale());
    SetLength(clip, 3);
    // Assigning the field is enough: no call announces the new frame, yet the next query finds the
    // thumbnail stale.
    clip->mContent->mCurrentFrame = 2;
    EXPECT_TRUE(clip->IsThumbnailStale());
    clip->GetThumbnail(64, 64);
    EXPECT_EQ(clip->mThumbnailFrame, 2);
    EXPECT_FALSE(clip->IsThumbnailStale());

    // Without a background the thumbnail is opaque.
    other->mContent->mBackgroundFlags = 0;
    // This clip is not the current one and its flags were set directly, so the thumbnail is
    // invalidated by hand to have it drawn again.
    other->InvalidateThumbnail();
    EXPECT_EQ(other->GetThumbnail(16, 16)->At(1, 1).a, 255);
}

TEST_F(cShotsAndClips, CloneStopsWhenTheProgressAsks) {
    auto* source = NewDocument();
    cStoryboard::cShot* shot = source->GetShot(0);
    shot->InsertNewDrawing(1);
    shot->InsertNewDrawing(2);
    shot->mMarkOutEnabled = 1;
    shot->mMarkOutFrame = 7;
    // The size matches that of the source document, as a clip is copied only into a document of
    // its own size.
    auto* target = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, true);

    cStoppingProgress stop(2);
    // A stopped copy is still returned, with its name, marks and the two clips finished so far. It
    // is not inserted into the target, so the test deletes it.
    cStoryboard::cShot* partial = shot->Clone(target, &stop);
    EXPECT_EQ(partial->CountDrawings(), 2);
    EXPECT_EQ(partial->mName, shot->mName);
    EXPECT_EQ(partial->mMarkOutFrame, 7);
    EXPECT_EQ(partial->mDocument, target);
    EXPECT_NE(partial->mId, shot->mId);
    for (int32_t i = 0; i < partial->CountDrawings(); ++i) {
        EXPECT_EQ(partial->GetDrawing(i)->mShot, partial);
        // The copied contents must belong to the target; a pointer to the source would tie them to
        // the wrong document.
        EXPECT_EQ(partial->GetDrawing(i)->mContent->mDocument, target);
    }
    delete partial;
    // Without a progress object nothing can stop the copy, so all three clips arrive.
    cStoryboard::cShot* whole = shot->Clone(target, nullptr);
    EXPECT_EQ(whole->CountDrawings(), 3);
    delete whole;

    // A clip copied into a document of another size gets no content and is left out.
    auto* bigger = new cStoryboard(64, 16, 24.0, 1.0, 0, 0, true);
    cStoryboard::cShot* none = shot->Clone(bigger, nullptr);
    // The result is an empty shot and not null, so only the clip count tells that nothing was
    // copied.
    EXPECT_EQ(none->CountDrawings(), 0);
    delete none;
}

} // namespace
