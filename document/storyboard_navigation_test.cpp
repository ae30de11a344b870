/*
 * Checks clip navigation, selection, clipboard work, removal and insertion on a small storyboard
 * of six named clips in three shots. MakeBoard builds it, Select sets the clip selection, and
 * Layout turns shots, clips, current clip and selection into one string that the tests compare.
 * Where undo matters, a test also compares the clip objects themselves, so that an equal looking
 * copy does not pass for the original. The selection kind and the clipboard outlive a single
 * document, which is why the fixture and the table loops reset them before a document goes away.
 */
#include "document/storyboard_navigation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/internal/selection_mode_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/internal_clipboard.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/selection.h"
#include "document/shot.h"
#include "document/undo.h"

namespace {

using cShot = cStoryboard::cShot;
using cDrawing = cStoryboard::cDrawing;

// The toolkit as the program has it, with the feedback sounds recorded.
class cModeNeighbours : public cSelectionModeNeighbours {
public:
    // Records the call instead of playing anything, so a refused operation can be recognised by
    // its sound.
    void PlayFeedbackSound(int32_t kind) override { sounds.push_back(kind); }
    // The kinds in call order, one entry for each call.
    std::vector<int32_t> sounds;
};

// Gives each test its own toolkit hooks and a start without a selection.
class StoryboardNavigation : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        // Installed after the base set-up and before SetSelectionKind, so that the first change of
        // selection kind already runs against these hooks.
        nToolkit::InstallHooks(&mModes);
        SetSelectionKind(kSelectionNone);
    }

    void TearDown() override {
        SetSelectionKind(kSelectionNone);
        // Copied clips have contents that point to their source document, so they are freed before
        // the base class takes the project down.
        ClearClipboard();
        cProjectTest::TearDown();
    }

    // "X:a b c|Y:d|Z:e f", each clip 2 frames long; the named clip is current and nothing is recorded.
    cStoryboard* MakeBoard(const char* current = "a") {
        // A new document comes with one shot holding one clip. Inserting at 1 and 2 brings X to
        // three clips, while InsertShot with true gives Y and Z their first clip.
        cStoryboard* document = NewDocument();
        cShot* x = document->GetShot(0);
        x->mName = cWString(u"X");
        x->InsertNewDrawing(1);
        x->InsertNewDrawing(2);
        document->InsertShot(1, true)->mName = cWString(u"Y");
        cShot* z = document->InsertShot(2, true);
        z->mName = cWString(u"Z");
        z->InsertNewDrawing(1);
        const char16_t* names[] = {u"a", u"b", u"c", u"d", u"e", u"f"};
        for (int32_t i = 0; i < 6; ++i) {
            // Indices run through the whole storyboard: 0 to 2 are in X, 3 in Y, 4 and 5 in Z.
            cDrawing* drawing = document->GetDrawingAt(i);
            drawing->mContent->mName = cWString(names[i]);
            SetLength(drawing, 2);
        }
        document->Activate();
        // Activating the clip directly records nothing, unlike ActivateDrawing on the document.
        // The check below confirms it, so a later CanUndo speaks of the tested call alone.
        Clip(document, current)->Activate();
        EXPECT_FALSE(CanUndo());
        return document;
    }

    // Finds a clip by the name of its content. Pasted copies carry the same name as their source,
    // so after a paste the first match in storyboard order is returned. An unknown name fails the
    // test and gives null.
    static cDrawing* Clip(const cStoryboard* document, const char* name) {
        for (int32_t i = 0; i < document->GetDrawingCount(); ++i) {
            cDrawing* drawing = document->GetDrawingAt(i);
            if (NarrowChars(drawing->mContent->mName) == name) {
                return drawing;
            }
        }
        ADD_FAILURE() << "no clip " << name;
        return nullptr;
    }

    // Makes the clip selection current with exactly these clips (space-separated names) selected.
    void Select(const cStoryboard* document, const std::string& names) {
        // Leaving the clip kind drops the earlier flags, which makes the new selection exact
        // instead of added to the old one.
        SetSelectionKind(kSelectionNone);
        if (names.empty()) {
            return;
        }
        SetSelectionKind(kSelectionClips);
        size_t at = 0;
        while (at < names.size()) {
            // Without a further space, find returns npos and min turns it into the end of the
            // text. For "b d" the first round takes "b" and sets at to 2; the second takes "d" and
            // sets at to 4, past the size of 3, which ends the loop.
            const size_t end = std::min(names.find(' ', at), names.size());
            Clip(document, names.substr(at, end - at).c_str())->Select();
            at = end + 1;
        }
    }

    // "X:a b c|Y:d|Z:e f" with '*' after a selected clip and '>' before the current one.
    static std::string Layout(const cStoryboard* document) {
        std::string text;
        for (int32_t s = 0; s < document->CountShots(); ++s) {
            const cShot* shot = document->GetShot(s);
            text += (s > 0 ? "|" : "") + NarrowChars(shot->mName) + ":";
            for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
                const cDrawing* drawing = shot->GetDrawing(d);
                // Each comparison of layouts thus also checks the link from clip to shot, which
                // the shot moves and insertions depend on.
                EXPECT_EQ(drawing->mShot, shot);
                text += d > 0 ? " " : "";
                text += drawing == document->GetCurrentDrawing() ? ">" : "";
                text += NarrowChars(drawing->mContent->mName) + (drawing->IsSelected() ? "*" : "");
            }
        }
        return text;
    }

    // Every clip object in storyboard order, to see that undo brings back the very clips.
    static std::vector<const void*> Objects(const cStoryboard* document) {
        std::vector<const void*> objects;
        for (int32_t i = 0; i < document->GetDrawingCount(); ++i) {
            objects.push_back(document->GetDrawingAt(i));
        }
        return objects;
    }

    // The installed hooks point to this object; as a member it stays valid through TearDown.
    cModeNeighbours mModes;
};

using tMove = void (*)(cStoryboard*, bool);

// Runs the moves through one table: start clip, selection before, whether to extend, and the
// expected layout. It covers wrapping, moves without a target and both ways of extending.
TEST_F(StoryboardNavigation, MovesAndTheirSelection) {
    struct cCase {
        const char* name;
        tMove move;
        const char* current;
        const char* selectedBefore;
        bool extend;
        const char* after;
    };
    // To read a row, take "next adds": b is current and a selected, the move makes c current and
    // adds it, and b stays unselected because only the target is added.
    const cCase cases[] = {
        // Plain moves end the selection.
        {"next", DrawingNext, "b", "a", false, "X:a b >c|Y:d|Z:e f"},
        {"next wraps", DrawingNext, "f", "", false, "X:>a b c|Y:d|Z:e f"},
        {"prev", DrawingPrev, "d", "", false, "X:a b >c|Y:d|Z:e f"},
        {"prev wraps", DrawingPrev, "a", "", false, "X:a b c|Y:d|Z:e >f"},
        {"first", DrawingFirst, "e", "", false, "X:>a b c|Y:d|Z:e f"},
        {"last", DrawingLast, "b", "", false, "X:a b c|Y:d|Z:e >f"},
        {"shot head", ShotHead, "c", "", false, "X:>a b c|Y:d|Z:e f"},
        {"shot tail", ShotTail, "a", "", false, "X:a b >c|Y:d|Z:e f"},
        {"shot next", ShotNext, "b", "", false, "X:a b c|Y:>d|Z:e f"},
        {"shot next in last shot", ShotNext, "f", "a b", false, "X:a b c|Y:d|Z:e >f"},
        {"shot prev", ShotPrev, "e", "", false, "X:a b c|Y:>d|Z:e f"},
        {"shot prev in first shot", ShotPrev, "b", "c", false, "X:a >b c|Y:d|Z:e f"},
        // Next and previous add the new current clip; the old one is not added.
        {"next adds", DrawingNext, "b", "a", true, "X:a* b >c*|Y:d|Z:e f"},
        {"prev adds, wrapping", DrawingPrev, "a", "", true, "X:a b c|Y:d|Z:e >f*"},
        // The others select the range from the old current clip, keeping earlier selected clips.
        {"last selects range", DrawingLast, "b", "", true, "X:a b* c*|Y:d*|Z:e* >f*"},
        {"first selects range", DrawingFirst, "c", "f", true, "X:>a* b* c*|Y:d|Z:e f*"},
        {"shot prev selects range", ShotPrev, "e", "", true, "X:a b c|Y:>d*|Z:e* f"},
        {"shot tail selects range", ShotTail, "e", "", true, "X:a b c|Y:d|Z:e* >f*"},
        {"no target still selects", ShotNext, "e", "", true, "X:a b c|Y:d|Z:>e* f"},
    };
    // A fresh board for each row, so neither history nor selection carries over.
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard(test.current);
        Select(document, test.selectedBefore);
        const std::string before = Layout(document);
        test.move(document, test.extend);
        EXPECT_EQ(Layout(document), test.after);
        // A move is one undoable activation; the selection is not part of it.
        const bool moved = document->GetCurrentDrawing() != Clip(document, test.current);
        EXPECT_EQ(CanUndo(), moved);
        if (moved) {
            SetSelectionKind(kSelectionNone);
            // The result 1 means one change was undone; the old current clip must be back, and
            // redo must leave it again.
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(document->GetCurrentDrawing(), Clip(document, test.current));
            ASSERT_EQ(RedoLastChange(), 1);
            EXPECT_NE(document->GetCurrentDrawing(), Clip(document, test.current));
        }
        // The clip selection ends while its document still exists, and the next row starts from
        // none.
        SetSelectionKind(kSelectionNone);
        delete document;
    }
}

// Ranges in both directions, the selection of all clips, and what a change of selection kind does
// to the flags.
TEST_F(StoryboardNavigation, RangesAndSelectAll) {
    cStoryboard* document = MakeBoard("b");
    // From b at index 1 to e at index 4: b, c, d and e are selected across three shots, a and f
    // are not.
    SelectDrawingRange(document, Clip(document, "e"));
    EXPECT_EQ(Layout(document), "X:a >b* c*|Y:d*|Z:e* f");
    EXPECT_EQ(GetSelectionKind(), kSelectionClips);
    Select(document, "");
    EXPECT_EQ(Layout(document), "X:a >b c|Y:d|Z:e f");
    // Towards an earlier clip: the same range.
    Clip(document, "e")->Activate();
    SelectDrawingRange(document, Clip(document, "b"));
    EXPECT_EQ(Layout(document), "X:a b* c*|Y:d*|Z:>e* f");
    // Adds to the range that is already selected, leaving the current clip where it was.
    SelectAllDrawings(document);
    EXPECT_EQ(Layout(document), "X:a* b* c*|Y:d*|Z:>e* f*");
    // Another selection kind ends the clip selection and drops the clips' flags.
    SetSelectionKind(kSelectionImages);
    SetSelectionKind(kSelectionClips);
    EXPECT_EQ(Layout(document), "X:a b c|Y:d|Z:>e f");
    // Neither selecting nor changing the kind records an undo step, and e was activated without
    // recording one.
    EXPECT_FALSE(CanUndo());
}

// The clipboard must hold independent clones without a shot, in storyboard order, while the source
// keeps its layout, selection and history.
TEST_F(StoryboardNavigation, CopyPutsDetachedCopiesOnTheClipboard) {
    cStoryboard* document = MakeBoard("a");
    Select(document, "b d");
    ASSERT_TRUE(CopySelectedDrawings(document));
    ASSERT_EQ(GetClipboardKind(), kClipboardKindStoryboardClips);
    const auto* clips = static_cast<const cPointerArray*>(GetClipboardData());
    ASSERT_EQ(clips->Count(), 2);
    const char* names[] = {"b", "d"};
    for (int32_t i = 0; i < 2; ++i) {
        const auto* copy = static_cast<const cDrawing*>((*clips)[i]);
        EXPECT_EQ(copy->mShot, nullptr);
        EXPECT_NE(copy, Clip(document, names[i]));
        ASSERT_NE(copy->GetContent(), nullptr);
        // A different content object with the same name: the clone has a content of its own and
        // does not share the source's.
        EXPECT_NE(copy->GetContent(), Clip(document, names[i])->GetContent());
        EXPECT_EQ(NarrowChars(copy->GetContent()->mName), names[i]);
        // The copied content still refers to the source document, which is why
        // ForgetStoryboardClips below has to empty the clipboard for it.
        EXPECT_EQ(copy->GetContent()->mDocument, document);
    }
    // The copy leaves the storyboard and its history as they were.
    EXPECT_EQ(Layout(document), "X:>a b* c|Y:d*|Z:e f");
    EXPECT_FALSE(CanUndo());
    // A document going away takes its clips off the clipboard.
    ForgetStoryboardClips(document);
    EXPECT_EQ(GetClipboardKind(), kClipboardKindEmpty);
}

// Pasting, together with the removal of selected clips it may include, must be undone and redone
// as a single change.
TEST_F(StoryboardNavigation, PasteIsOneUndoStep) {
    struct cCase {
        const char* name;
        const char* current;
        const char* selected;
        bool after;
        const char* layout;
    };
    // The clipboard holds copies of d, e and f.
    const cCase cases[] = {
        {"before the current clip", "c", "", false, "X:a b d e f >c|Y:d|Z:e f"},
        {"after the current clip", "c", "", true, "X:a b >c d e f|Y:d|Z:e f"},
        {"in place of the selected clips", "c", "a d", false, "X:b d e f >c|Z:e f"},
        {"after ends the selection first", "c", "a d", true, "X:a b >c d e f|Y:d|Z:e f"},
        {"replacing the current clip", "b", "b", false, "X:a d e f >c|Y:d|Z:e f"},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard("a");
        Select(document, "d e f");
        ASSERT_TRUE(CopySelectedDrawings(document));
        // The copied clips are deselected first, since a paste without `after` would otherwise
        // remove them.
        Select(document, "");
        // This may record a step of its own, so here the history can hold more than the paste; the
        // test counts a single undo instead of expecting an empty history.
        document->ActivateDrawing(Clip(document, test.current));
        Select(document, test.selected);
        const std::string before = "X:a b c|Y:d|Z:e f";
        const std::vector<const void*> objects = Objects(document);

        PasteDrawings(document, test.after);
        EXPECT_EQ(Layout(document), test.layout);
        EXPECT_EQ(GetSelectionKind(), kSelectionNone);
        const std::string pasted = Layout(document);

        ASSERT_EQ(UndoLastChange(), 1);
        std::string undone = Layout(document);
        // Only the '>' is taken out. A '*' would still make the comparison fail, so this also
        // checks that no clip is selected after the undo.
        std::erase(undone, '>');
        EXPECT_EQ(undone, before);
        // The removed clips come back as the same objects in the same order, not as new copies.
        EXPECT_EQ(Objects(document), objects);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Layout(document), pasted);
        // The clipboard keeps its clips for another paste.
        EXPECT_EQ(static_cast<const cPointerArray*>(GetClipboardData())->Count(), 3);
        // The copies refer to this document through their contents, so they go before it is
        // deleted.
        ClearClipboard();
        delete document;
    }
}

// Removes clips within a shot, a whole shot, the current clip and clips across shots, each as one
// step.
TEST_F(StoryboardNavigation, RemoveSelectedIsOneUndoStep) {
    struct cCase {
        const char* name;
        const char* current;
        const char* selected;
        const char* layout;
    };
    // In the last row c leaves X, d was the only clip of Y so that shot goes too, and Z keeps f,
    // which stays current.
    const cCase cases[] = {
        {"two clips of a shot", "a", "b c", "X:>a|Y:d|Z:e f"},
        {"a whole shot", "a", "d", "X:>a b c|Z:e f"},
        // The current clip goes last, so its replacement is a clip that stays.
        {"with the current clip", "a", "a b", "X:>c|Y:d|Z:e f"},
        {"across shots", "f", "c d e", "X:a b|Z:>f"},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard(test.current);
        Select(document, test.selected);
        const std::vector<const void*> objects = Objects(document);
        RemoveSelectedDrawings(document);
        EXPECT_EQ(Layout(document), test.layout);
        const std::string removed = Layout(document);
        ASSERT_EQ(UndoLastChange(), 1);
        std::string undone = Layout(document);
        // The clip selection is still on here, so restored clips may show '*'; both marks are
        // removed to compare names and order. The current clip is checked separately below.
        std::erase(undone, '*');
        std::erase(undone, '>');
        EXPECT_EQ(undone, "X:a b c|Y:d|Z:e f");
        EXPECT_EQ(Objects(document), objects);
        EXPECT_EQ(document->GetCurrentDrawing(), Clip(document, test.current));
        // The board started with an empty history, so an empty one after a single undo proves that
        // the removal made just one step.
        EXPECT_FALSE(CanUndo());
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Layout(document), removed);
        SetSelectionKind(kSelectionNone);
        delete document;
    }
}

// Covers an empty selection and flags set without the clip kind; in neither case may a clip go or
// an undo step appear.
TEST_F(StoryboardNavigation, NothingToRemoveRecordsNothing) {
    cStoryboard* document = MakeBoard("a");
    Select(document, "");
    RemoveSelectedDrawings(document);
    EXPECT_EQ(Layout(document), "X:>a b c|Y:d|Z:e f");
    EXPECT_FALSE(CanUndo());
    // Flags set while another kind is current do not count as a selection.
    Clip(document, "b")->Select();
    RemoveSelectedDrawings(document);
    EXPECT_EQ(document->GetDrawingCount(), 6);
    EXPECT_FALSE(CanUndo());
}

// The clipboard is filled and a clip selected before the lock, so both calls have work to do and
// the lock alone stops them.
TEST_F(StoryboardNavigation, LockedDocumentOnlyBeeps) {
    cStoryboard* document = MakeBoard("c");
    Select(document, "a");
    ASSERT_TRUE(CopySelectedDrawings(document));
    document->SetLocked(true);
    PasteDrawings(document, false);
    RemoveSelectedDrawings(document);
    // One sound of kind 0 for the paste and one for the removal.
    EXPECT_EQ(mModes.sounds, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(Layout(document), "X:a* b >c|Y:d|Z:e f");
    EXPECT_FALSE(CanUndo());
}

// The new project takes the source's format and holds copies of the selected clips in one shot,
// and it becomes the current storyboard.
TEST_F(StoryboardNavigation, NewProjectFromSelectedClips) {
    cStoryboard* document = MakeBoard("a");
    // Only while the clip selection is current.
    Clip(document, "b")->Select();
    // The flag on b is set but the input mode is not at clips, so nothing is made.
    EXPECT_EQ(NewFromSelectedDrawings(document), nullptr);
    // Named in reverse on purpose: the copies are expected as b, e, because clips are collected in
    // storyboard order and not in the order of selection.
    Select(document, "e b");
    const int32_t openBefore = CountOpenDocuments();
    cStoryboard* created = NewFromSelectedDrawings(document);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(CountOpenDocuments(), openBefore + 1);
    EXPECT_EQ(GetCurrentStoryboard(), created);
    EXPECT_EQ(created->GetWidth(), document->GetWidth());
    EXPECT_EQ(created->GetHeight(), document->GetHeight());
    EXPECT_EQ(created->GetFrameRate(), document->GetFrameRate());
    ASSERT_EQ(created->CountShots(), 1);
    const cShot* shot = created->GetShot(0);
    ASSERT_EQ(shot->CountDrawings(), 2);
    EXPECT_EQ(created->GetCurrentDrawing(), shot->GetDrawing(0));
    const char* names[] = {"b", "e"};
    for (int32_t i = 0; i < 2; ++i) {
        const cDrawing* copy = shot->GetDrawing(i);
        EXPECT_EQ(copy->mShot, shot);
        EXPECT_EQ(NarrowChars(copy->GetContent()->mName), names[i]);
        // The clones are made for the new document, so their contents must refer to it and not to
        // the source.
        EXPECT_EQ(copy->GetContent()->mDocument, created);
    }
    // The source is untouched; leaving it ended its clip selection.
    EXPECT_EQ(document->GetDrawingCount(), 6);
    // Reads the stored flag directly, so the answer does not depend on which selection kind is
    // current.
    EXPECT_FALSE(Clip(document, "b")->mSelected != 0);
}

// Inserts twice after the current clip, first without and then with activation.
TEST_F(StoryboardNavigation, InsertAfterCurrent) {
    cStoryboard* document = MakeBoard("b");
    cDrawing* added = InsertDrawingAfterCurrent(document, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mShot, document->GetShot(0));
    // b is at 1, so the new clip goes to 2 and c moves to 3.
    EXPECT_EQ(document->GetShot(0)->GetDrawingIndex(added), 2);
    EXPECT_EQ(document->GetCurrentDrawing(), Clip(document, "b"));
    cDrawing* activated = InsertDrawingAfterCurrent(document, true);
    ASSERT_NE(activated, nullptr);
    // b was still current, so the second clip also goes to 2 and pushes the first one to 3.
    EXPECT_EQ(document->GetShot(0)->GetDrawingIndex(activated), 2);
    EXPECT_EQ(document->GetCurrentDrawing(), activated);
    // A single undo takes back the insertion along with its activation. Of 6 + 2 clips, 7 remain,
    // and the undone clip is no longer found in the shot.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(document->GetShot(0)->GetDrawingIndex(activated), -1);
    EXPECT_EQ(document->GetDrawingCount(), 7);
}

// Names are resolved to moves on the current storyboard; unknown and null names are refused.
TEST_F(StoryboardNavigation, ActionsRunOnTheCurrentStoryboard) {
    cStoryboard* document = MakeBoard("b");
    ASSERT_EQ(GetCurrentStoryboard(), document);
    EXPECT_TRUE(RunStoryboardNavigationAction("StoryboardDrawingNextSelection"));
    EXPECT_TRUE(RunStoryboardNavigationAction("StoryboardShotNextSelection"));
    // The first action goes from b to c and adds c alone. The second goes on to d and selects the
    // range c to d, so b has no mark.
    EXPECT_EQ(Layout(document), "X:a b c*|Y:>d*|Z:e f");
    // The plain variant ends the selection that the two actions before it built up.
    EXPECT_TRUE(RunStoryboardNavigationAction("StoryboardDrawingFirst"));
    EXPECT_EQ(Layout(document), "X:>a b c|Y:d|Z:e f");
    EXPECT_FALSE(RunStoryboardNavigationAction("StoryboardDrawingSideways"));
    EXPECT_FALSE(RunStoryboardNavigationAction(nullptr));
}

} // namespace
