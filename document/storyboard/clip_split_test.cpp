#include "document/storyboard/clip_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "document/undo.h"

namespace {

using cDrawing = cStoryboard::cDrawing;

class ClipSplit : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nBase::nUserInteraction::SetLocalizedTextHook(&NumberText);
    }

    // A document whose shot holds clips "p", "k", "q"; k is current and its current layer is a Sequence laid out by
    // the pattern from frame 0 on.
    cStoryboard* Board(const std::string& pattern) {
        auto* document = NewDocument(8, 8);
        cStoryboard::cShot* shot = document->GetShot(0);
        shot->InsertNewDrawing(1);
        shot->InsertNewDrawing(2);
        const char16_t* names[] = {u"p", u"k", u"q"};
        for (int32_t i = 0; i < 3; ++i)
            shot->GetDrawing(i)->mContent->mName = cWString(names[i]);
        mCut = shot->GetDrawing(1);
        mLayer = mCut->mContent->mCurrentLayer;
        EXPECT_EQ(mLayer->mType, cLayer::kTypeSequence);
        LayPattern(mLayer, pattern);
        document->Activate();
        document->SetCurrentDrawing(mCut);
        return document;
    }

    static std::string Names(const cStoryboard* document) {
        std::string names;
        const cStoryboard::cShot* shot = document->GetShot(0);
        for (int32_t i = 0; i < shot->CountDrawings(); ++i)
            names += (i > 0 ? "," : "") + NarrowChars(shot->GetDrawing(i)->mContent->mName);
        return names;
    }

    static std::vector<int32_t> Bookmarks(const cMultiProject* clip) {
        return std::vector<int32_t>(clip->mMarks.Items(), clip->mMarks.Items() + clip->mMarks.Count());
    }

    static int32_t CountLayers(const cMultiProject* clip) {
        int32_t count = 0;
        for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next))
            ++count;
        return count;
    }

    static std::string Marks(const cDrawing* drawing) {
        std::string text;
        if (drawing->IsMarkInEnabled())
            text += "in " + std::to_string(drawing->GetMarkInPosition());
        if (drawing->IsMarkOutEnabled())
            text += (text.empty() ? "" : " ") + std::string("out ") + std::to_string(drawing->GetMarkOutFrame());
        return text;
    }

    cDrawing* mCut = nullptr;
    cLayer* mLayer = nullptr;
};

// The frames before f make one clip, those from f on another that starts at frame 0; the marks go with the part they
// lie in, and the clip's bookmarks too. One undo step brings back the clip as it was; redo cuts it again.
TEST_F(ClipSplit, TwoPartsInPlaceOfTheClipUndoneInOneStep) {
    struct cCase {
        int32_t at;
        bool inOn;
        int32_t in;
        bool outOn;
        int32_t out;
        const char* firstPattern;
        const char* secondPattern;
        const char* firstMarks;
        const char* secondMarks;
        std::vector<int32_t> firstBookmarks;
        std::vector<int32_t> secondBookmarks;
    };
    const cCase cases[] = {
        // Mark-in before the cut, mark-out after it: each part keeps the one on its side.
        {8, true, 3, true, 10, "a-bcd-ef", "ghij---", "in 3", "out 2", {2, 7}, {1}},
        // Both marks before the cut: the first part takes all four values.
        {6, true, 1, true, 4, "a-bcd-", "efghij---", "in 1 out 4", "", {2}, {1, 3}},
        // Both marks after the cut: the second part takes them, counted from the cut.
        {2, true, 5, true, 9, "a-", "bcd-efghij---", "", "in 3 out 7", {}, {0, 5, 7}},
        // Disabled marks stay behind; the second part starts with the drawing the cut frame showed.
        {5, false, 3, false, 10, "a-bcd", "defghij---", "", "", {2}, {2, 4}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.at);
        cStoryboard* document = Board("a-bcd-efghij---");
        mCut->mContent->mMarks = cValueArray<int32_t>();
        for (int32_t mark : {2, 7, 9})
            mCut->mContent->mMarks.Append(mark);
        mCut->mMarkInEnabled = c.inOn ? 1 : 0;
        mCut->mMarkInPosition = c.in;
        mCut->mMarkOutEnabled = c.outOn ? 1 : 0;
        mCut->mMarkOutPosition = c.out;
        mCut->SetDialog(cWString(u"line"));
        mCut->SetColorIdx(4);
        const int32_t counter = document->GetUndoHistory()->GetChangeCounter();

        ASSERT_TRUE(SplitClipAt(c.at));
        EXPECT_EQ(Names(document), "p,k 1085,k 1086,q");
        const cDrawing* first = document->GetShot(0)->GetDrawing(1);
        const cDrawing* second = document->GetShot(0)->GetDrawing(2);
        EXPECT_EQ(document->GetCurrentDrawing(), second);
        const cLayer* head = first->mContent->mCurrentLayer;
        const cLayer* tail = second->mContent->mCurrentLayer;
        EXPECT_EQ(head->mFirstFrame, 0);
        EXPECT_EQ(PatternOf(head), c.firstPattern);
        EXPECT_EQ(tail->mFirstFrame, 0);
        EXPECT_EQ(PatternOf(tail), c.secondPattern);
        EXPECT_EQ(Marks(first), c.firstMarks);
        EXPECT_EQ(Marks(second), c.secondMarks);
        EXPECT_EQ(Bookmarks(first->mContent), c.firstBookmarks);
        EXPECT_EQ(Bookmarks(second->mContent), c.secondBookmarks);
        for (const cDrawing* part : {first, second}) {
            EXPECT_EQ(NarrowChars(part->GetDialog()), "line");
            EXPECT_EQ(part->GetColorIdx(), 4);
        }
        EXPECT_EQ(document->GetUndoHistory()->GetChangeCounter(), counter + 1);

        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Names(document), "p,k,q");
        EXPECT_EQ(document->GetShot(0)->GetDrawing(1), mCut);
        EXPECT_EQ(PatternOf(mCut->mContent->mCurrentLayer), "a-bcd-efghij---");
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Names(document), "p,k 1085,k 1086,q");
        CloseDocumentsOpenedSince(mDocumentsBefore);
    }
}

// A cut after every layer's last frame, or in a clip without layers, changes nothing and records nothing; a layer
// that lies wholly on one side goes only into that part.
TEST_F(ClipSplit, NothingToCutAndLayersOnOneSide) {
    cStoryboard* document = Board("abcd");
    const int32_t counter = document->GetUndoHistory()->GetChangeCounter();
    EXPECT_FALSE(SplitClipAt(4));
    EXPECT_EQ(Names(document), "p,k,q");
    EXPECT_EQ(document->GetUndoHistory()->GetChangeCounter(), counter);

    // A second layer on frames 6..9 only: the first part holds the Sequence alone.
    cLayer* late = CreateLayer(mCut->mContent, nullptr, cLayer::kTypeSequence);
    ASSERT_NE(late, nullptr);
    LayPattern(late, "wxyz");
    late->mFirstFrame += 6;
    late->mLastFrame += 6;
    ASSERT_TRUE(SplitClipAt(5));
    const cMultiProject* first = document->GetShot(0)->GetDrawing(1)->mContent;
    const cMultiProject* second = document->GetShot(0)->GetDrawing(2)->mContent;
    EXPECT_EQ(CountLayers(first), 1);
    EXPECT_EQ(PatternOf(first->FirstLayer()), "abcd");
    ASSERT_EQ(CountLayers(second), 1);
    EXPECT_EQ(second->FirstLayer()->mFirstFrame, 1);
    EXPECT_EQ(PatternOf(second->FirstLayer()), "wxyz");

    while (cLayer* layer = document->GetCurrentClip()->FirstLayer()) {
        cMultiProject::UnlinkLayer(document->GetCurrentClip(), layer);
        delete layer;
    }
    document->GetCurrentClip()->mCurrentLayer = nullptr;
    EXPECT_FALSE(SplitClipAt(0));
}

} // namespace
