#include "storyboard/storyboard_actions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal/project_test_support.h"
#include "document/internal/selection_mode_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/internal_clipboard.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/selection.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"

namespace {

using cShot = cStoryboard::cShot;
using cDrawing = cStoryboard::cDrawing;
using tAction = void (*)();

// The toolkit as the program has it, with the feedback sounds and the clip panel's refreshes recorded.
class cActionNeighbours : public cSelectionModeNeighbours {
public:
    void PlayFeedbackSound(int32_t kind) override { sounds.push_back(kind); }
    void RefreshClipPanel() override { ++clipPanelRefreshes; }
    std::vector<int32_t> sounds;
    int32_t clipPanelRefreshes = 0;
};

class StoryboardActions : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nToolkit::InstallHooks(&mActions);
        nMainWindow::InstallHooks(&mActions);
        SetSelectionKind(kSelectionNone);
    }

    void TearDown() override {
        SetSelectionKind(kSelectionNone);
        ClearClipboard();
        cProjectTest::TearDown();
    }

    // "X:a b|Y:c d e f", each clip 2 frames long, the named clip current, nothing recorded for undo. The shots and
    // clips are remembered by their objects, so that Layout names only these and shows every other one as "+".
    cStoryboard* MakeBoard(const char* current) {
        cStoryboard* document = NewDocument();
        cShot* x = document->GetShot(0);
        x->InsertNewDrawing(1);
        cShot* y = document->InsertShot(1, true);
        for (int32_t i = 1; i < 4; ++i)
            y->InsertNewDrawing(i);
        mNames.clear();
        mNames[x] = "X";
        mNames[y] = "Y";
        const char* names[] = {"a", "b", "c", "d", "e", "f"};
        for (int32_t i = 0; i < 6; ++i) {
            cDrawing* drawing = document->GetDrawingAt(i);
            mNames[drawing] = names[i];
            SetLength(drawing, 2);
        }
        document->Activate();
        Clip(document, current)->Activate();
        EXPECT_FALSE(CanUndo());
        return document;
    }

    cDrawing* Clip(const cStoryboard* document, const std::string& name) const {
        for (int32_t i = 0; i < document->GetDrawingCount(); ++i) {
            cDrawing* drawing = document->GetDrawingAt(i);
            const auto found = mNames.find(drawing);
            if (found != mNames.end() && found->second == name)
                return drawing;
        }
        ADD_FAILURE() << "no clip " << name;
        return nullptr;
    }

    std::string NameOf(const void* object) const {
        const auto found = mNames.find(object);
        return found != mNames.end() ? found->second : "+";
    }

    // "X:a >b|Y:c d e f": '>' before the current clip, '*' after a selected one, '~' after a hidden one.
    std::string Layout(const cStoryboard* document) const {
        std::string text;
        for (int32_t s = 0; s < document->CountShots(); ++s) {
            const cShot* shot = document->GetShot(s);
            text += (s > 0 ? "|" : "") + NameOf(shot) + ":";
            for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
                const cDrawing* drawing = shot->GetDrawing(d);
                EXPECT_EQ(drawing->mShot, shot);
                text += d > 0 ? " " : "";
                text += drawing == document->GetCurrentDrawing() ? ">" : "";
                text += NameOf(drawing) + (drawing->IsSelected() ? "*" : "") + (drawing->IsHidden() ? "~" : "");
            }
        }
        return text;
    }

    // Makes the clip selection current with exactly these clips (space-separated names) selected.
    void Select(const cStoryboard* document, const std::string& names) {
        SetSelectionKind(kSelectionNone);
        if (names.empty())
            return;
        SetSelectionKind(kSelectionClips);
        size_t at = 0;
        while (at < names.size()) {
            const size_t end = std::min(names.find(' ', at), names.size());
            Clip(document, names.substr(at, end - at))->Select();
            at = end + 1;
        }
    }

    cActionNeighbours mActions;
    std::map<const void*, std::string> mNames;
};

struct cEditCase {
    const char* name;
    tAction action;
    const char* current;
    const char* after;
};

// The editing rows and the join of the Clip menu, each over the same two shots of six clips. New shots and clips
// show as "+".
const cEditCase kEditCases[] = {
    {"DrawingDuplicate", StoryboardDrawingDuplicate, "b", "X:a >b +|Y:c d e f"},
    {"DrawingSplit", StoryboardDrawingSplit, "d", "X:a b|Y:c + >+ e f"},
    {"DrawingNew", StoryboardDrawingNew, "a", "X:a >+ b|Y:c d e f"},
    {"DrawingNewBefore", StoryboardDrawingNewBefore, "a", "X:>+ a b|Y:c d e f"},
    {"DrawingRemove", StoryboardDrawingRemove, "e", "X:a b|Y:c d >f"},
    {"DrawingRemove of a shot's last clip", StoryboardDrawingRemove, "b", "X:>a|Y:c d e f"},
    {"ShotDuplicate", StoryboardShotDuplicate, "a", "X:>a b|+:+ +|Y:c d e f"},
    {"ShotNew", StoryboardShotNew, "a", "X:a b|+:>+|Y:c d e f"},
    {"ShotNewBefore", StoryboardShotNewBefore, "d", "X:a b|+:>+|Y:c d e f"},
    {"ShotRemove", StoryboardShotRemove, "d", "X:a >b"},
    {"ShotSplit after the second of four clips", StoryboardShotSplit, "d", "X:a b|Y:c >d|+:e f"},
    {"ShotSplit at the first clip", StoryboardShotSplit, "a", "X:>a|+:b|Y:c d e f"},
    {"ShotJoin", StoryboardShotJoin, "a", "X:>a b c d e f"},
    {"JoinCurrentClipWithNext across shots", JoinCurrentClipWithNext, "b", "X:a >b|Y:d e f"},
};

// Each edit changes the structure as one undo step; undoing it gives back the very shots and clips.
TEST_F(StoryboardActions, EditsAreOneUndoStepEach) {
    for (const cEditCase& test : kEditCases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard(test.current);
        if (test.action == StoryboardDrawingSplit)
            GetCurrentProject()->mCurrentFrame = 1;
        const std::string before = Layout(document);
        test.action();
        EXPECT_EQ(Layout(document), test.after);
        EXPECT_TRUE(mActions.sounds.empty());
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Layout(document), before);
        EXPECT_FALSE(CanUndo());
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Layout(document), test.after);
        delete document;
        FreeAllUndoRecords();
    }
}

// Where there is nothing to cut or join, nothing happens: no beep and no undo entry.
TEST_F(StoryboardActions, SplitAndJoinAtTheEndsChangeNothing) {
    const cEditCase cases[] = {
        {"ShotSplit at a shot's last clip", StoryboardShotSplit, "b", "X:a >b|Y:c d e f"},
        {"ShotJoin on the last shot", StoryboardShotJoin, "d", "X:a b|Y:c >d e f"},
        {"JoinCurrentClipWithNext at the last clip", JoinCurrentClipWithNext, "f", "X:a b|Y:c d e >f"},
    };
    for (const cEditCase& test : cases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard(test.current);
        test.action();
        EXPECT_EQ(Layout(document), test.after);
        EXPECT_FALSE(CanUndo());
        EXPECT_TRUE(mActions.sounds.empty());
        delete document;
    }
}

// A locked storyboard refuses every edit with one warning beep and stays as it was; showing and hiding clips,
// walking the storyboard and copying the current clip still work.
TEST_F(StoryboardActions, ALockedStoryboardRefusesEditsOnly) {
    for (const cEditCase& test : kEditCases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard(test.current);
        document->SetLocked(true);
        const std::string before = Layout(document);
        mActions.sounds.clear();
        test.action();
        EXPECT_EQ(Layout(document), before);
        EXPECT_EQ(mActions.sounds, std::vector<int32_t>{0});
        EXPECT_FALSE(CanUndo());
        delete document;
    }

    struct cAllowedCase {
        const char* name;
        tAction action;
        const char* after;
    };
    const cAllowedCase allowed[] = {
        {"DrawingHide", StoryboardDrawingHide, "X:a >b~|Y:c d e f"},
        {"DrawingToggleVisibility", StoryboardDrawingToggleVisibility, "X:a >b~|Y:c d e f"},
        {"DrawingNext", StoryboardDrawingNext, "X:a b|Y:>c d e f"},
        {"ShotNext", StoryboardShotNext, "X:a b|Y:>c d e f"},
        {"CopyCurrentClip", StoryboardCopyCurrentClip, "X:a >b|Y:c d e f"},
    };
    for (const cAllowedCase& test : allowed) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard("b");
        document->SetLocked(true);
        mActions.sounds.clear();
        test.action();
        EXPECT_EQ(Layout(document), test.after);
        EXPECT_TRUE(mActions.sounds.empty());
        if (test.action == StoryboardCopyCurrentClip) {
            EXPECT_EQ(GetClipboardKind(), kClipboardKindStoryboardClips);
        }
        delete document;
        FreeAllUndoRecords();
    }
}

// Hide, show and toggle each record a change only when the hidden flag changes.
TEST_F(StoryboardActions, VisibilityRows) {
    struct cCase {
        const char* name;
        tAction action;
        bool hiddenBefore;
        bool hiddenAfter;
    };
    const cCase cases[] = {
        {"hide a shown clip", StoryboardDrawingHide, false, true},
        {"hide a hidden clip", StoryboardDrawingHide, true, true},
        {"show a hidden clip", StoryboardDrawingShow, true, false},
        {"show a shown clip", StoryboardDrawingShow, false, false},
        {"toggle a shown clip", StoryboardDrawingToggleVisibility, false, true},
        {"toggle a hidden clip", StoryboardDrawingToggleVisibility, true, false},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard("c");
        cDrawing* clip = Clip(document, "c");
        clip->SetHidden(test.hiddenBefore);
        test.action();
        EXPECT_EQ(clip->IsHidden(), test.hiddenAfter);
        EXPECT_EQ(CanUndo(), test.hiddenBefore != test.hiddenAfter);
        if (CanUndo()) {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(clip->IsHidden(), test.hiddenBefore);
        }
        delete document;
        FreeAllUndoRecords();
    }
}

// The plain rows clear the selection; DrawingNext/PrevSelection add the new current clip; the other Selection rows
// select from the old current clip to the new one. Next and Prev wrap around, ShotNext and ShotPrev stop at the ends.
TEST_F(StoryboardActions, NavigationRowsAndTheirSelection) {
    struct cCase {
        const char* name;
        tAction action;
        const char* current;
        const char* selected;
        const char* after;
    };
    const cCase cases[] = {
        {"DrawingNext clears", StoryboardDrawingNext, "b", "a", "X:a b|Y:>c d e f"},
        {"DrawingNext wraps", StoryboardDrawingNext, "f", "", "X:>a b|Y:c d e f"},
        {"DrawingPrev wraps", StoryboardDrawingPrev, "a", "", "X:a b|Y:c d e >f"},
        {"DrawingFirst", StoryboardDrawingFirst, "e", "c", "X:>a b|Y:c d e f"},
        {"DrawingLast", StoryboardDrawingLast, "b", "", "X:a b|Y:c d e >f"},
        {"ShotNext", StoryboardShotNext, "a", "", "X:a b|Y:>c d e f"},
        {"ShotNext on the last shot", StoryboardShotNext, "e", "", "X:a b|Y:c d >e f"},
        {"ShotPrev on the first shot", StoryboardShotPrev, "b", "", "X:a >b|Y:c d e f"},
        {"ShotHead", StoryboardShotHead, "e", "", "X:a b|Y:>c d e f"},
        {"ShotTail", StoryboardShotTail, "c", "", "X:a b|Y:c d e >f"},
        {"DrawingNextSelection adds", StoryboardDrawingNextSelection, "b", "a", "X:a* b|Y:>c* d e f"},
        {"DrawingPrevSelection adds, wrapping", StoryboardDrawingPrevSelection, "a", "", "X:a b|Y:c d e >f*"},
        {"DrawingFirstSelection", StoryboardDrawingFirstSelection, "c", "", "X:>a* b*|Y:c* d e f"},
        {"DrawingLastSelection", StoryboardDrawingLastSelection, "d", "a", "X:a* b|Y:c d* e* >f*"},
        {"ShotNextSelection", StoryboardShotNextSelection, "a", "", "X:a* b*|Y:>c* d e f"},
        {"ShotHeadSelection", StoryboardShotHeadSelection, "e", "", "X:a b|Y:>c* d* e* f"},
        {"ShotTailSelection", StoryboardShotTailSelection, "a", "", "X:a* >b*|Y:c d e f"},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard(test.current);
        Select(document, test.selected);
        test.action();
        EXPECT_EQ(Layout(document), test.after);
        if (std::string(test.after).find('*') != std::string::npos) {
            EXPECT_EQ(GetSelectionKind(), kSelectionClips);
        }
        SetSelectionKind(kSelectionNone);
        delete document;
        FreeAllUndoRecords();
    }
}

// The current clip goes alone onto the clipboard, whatever was selected; the selection is empty afterwards.
TEST_F(StoryboardActions, CopyCurrentClipCopiesItAlone) {
    cStoryboard* document = MakeBoard("d");
    Clip(document, "d")->mContent->mName = cWString(u"dee");
    Select(document, "a e");
    StoryboardCopyCurrentClip();
    EXPECT_EQ(Layout(document), "X:a b|Y:c >d e f");
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
    ASSERT_EQ(GetClipboardKind(), kClipboardKindStoryboardClips);
    const auto* clips = static_cast<const cPointerArray*>(GetClipboardData());
    ASSERT_EQ(clips->Count(), 1);
    EXPECT_EQ(NarrowChars(static_cast<const cDrawing*>((*clips)[0])->mContent->mName), "dee");
    EXPECT_FALSE(CanUndo());
    delete document;
}

// A new document from the selected clips only while storyboard clips hold the selection.
TEST_F(StoryboardActions, NewFromSelectedDrawingsNeedsTheClipSelection) {
    cStoryboard* document = MakeBoard("a");
    const int32_t open = CountOpenDocuments();
    // The timeline's image selection holds the selection: nothing is made.
    SetSelectionKind(kSelectionImages);
    StoryboardNewFromSelectedDrawings();
    EXPECT_EQ(CountOpenDocuments(), open);
    EXPECT_EQ(GetCurrentStoryboard(), document);

    Clip(document, "b")->mContent->mName = cWString(u"bee");
    Clip(document, "e")->mContent->mName = cWString(u"eee");
    Select(document, "e b");
    StoryboardNewFromSelectedDrawings();
    ASSERT_EQ(CountOpenDocuments(), open + 1);
    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, document);
    ASSERT_EQ(made->CountShots(), 1);
    const cShot* shot = made->GetShot(0);
    ASSERT_EQ(shot->CountDrawings(), 2);
    // In storyboard order, copies of the document's clips, which stays as it was.
    EXPECT_EQ(NarrowChars(shot->GetDrawing(0)->mContent->mName), "bee");
    EXPECT_EQ(NarrowChars(shot->GetDrawing(1)->mContent->mName), "eee");
    EXPECT_NE(shot->GetDrawing(0)->mContent, Clip(document, "b")->mContent);
    EXPECT_EQ(document->GetDrawingCount(), 6);
    SetSelectionKind(kSelectionNone);
}

// The Project menu's copies: every shot and clip through the camera, or the whole storyboard as one clip, in a new
// document made current; the document itself stays as it was.
TEST_F(StoryboardActions, CopiesToANewDocumentBecomeCurrent) {
    struct cCase {
        const char* name;
        tAction action;
        int32_t shots;
        int32_t clips;
    };
    const cCase cases[] = {
        {"copy", CopyStoryboardToNewDocument, 2, 6},
        {"render", RenderStoryboardToNewDocument, 1, 1},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        cStoryboard* document = MakeBoard("c");
        test.action();
        cStoryboard* made = GetCurrentStoryboard();
        ASSERT_NE(made, document);
        EXPECT_EQ(made->CountShots(), test.shots);
        EXPECT_EQ(made->GetDrawingCount(), test.clips);
        EXPECT_EQ(Layout(document), "X:a b|Y:>c d e f");
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        delete made;
        delete document;
        FreeAllUndoRecords();
    }
}

// Without a current document or clip the rows do nothing.
TEST_F(StoryboardActions, NothingWithoutADocument) {
    SetCurrentStoryboard(nullptr);
    const tAction actions[] = {StoryboardDrawingDuplicate, StoryboardDrawingSplit,    StoryboardDrawingNew,
                               StoryboardShotRemove,       StoryboardShotSplit,       StoryboardDrawingHide,
                               StoryboardDrawingNext,      StoryboardCopyCurrentClip, JoinCurrentClipWithNext,
                               ReloadClipSoundFiles,       ReloadDocumentSoundFiles};
    for (tAction action : actions)
        action();
    EXPECT_EQ(GetCurrentStoryboard(), nullptr);
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(mActions.sounds.empty());
}

// Records the steps of a reload's progress gauge.
struct cReloadGauge : nBase::nUserInteraction::cProgressBarDefault {
    static int32_t total;
    void SetTotal(int32_t steps) override { total = steps; }
    static nBase::nUserInteraction::cProgressBarInterface* Make() { return new cReloadGauge; }
};
int32_t cReloadGauge::total = -1;

// Two sound files on every mixer that has tracks.
class cSoundFiles : public nPlayback::cPlaybackHooks {
public:
    void CollectMixerSoundFiles(const nSound::cTrackMixer*, cFilePathList& files) override {
        for (const char16_t* file : mFiles)
            files.AddUnique(cFilePath(file));
    }
    std::vector<const char16_t*> mFiles;
};

// The reloads reach the sound files with the document's sound search list (its prompt switched back on) only when
// there are files; the clip panel is refreshed either way.
TEST_F(StoryboardActions, SoundReloads) {
    cSoundFiles playback;
    nPlayback::InstallHooks(&playback);
    nBase::nUserInteraction::SetProgressBarFactory(&cReloadGauge::Make);
    cStoryboard* document = MakeBoard("a");
    ASSERT_NE(document->GetCurrentClip()->mAudioMixer, nullptr);
    struct cCase {
        const char* name;
        tAction action;
        std::vector<const char16_t*> files;
        int32_t steps;
    };
    const cCase cases[] = {
        {"clip without sound", ReloadClipSoundFiles, {}, -1},
        {"clip", ReloadClipSoundFiles, {u"/nowhere/a.wav", u"/nowhere/b.wav"}, 2},
        {"document", ReloadDocumentSoundFiles, {u"/nowhere/a.wav"}, 1},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        playback.mFiles = test.files;
        document->GetSearchList(1).SetNoPrompt(true);
        cReloadGauge::total = -1;
        mActions.clipPanelRefreshes = 0;
        test.action();
        EXPECT_EQ(cReloadGauge::total, test.steps);
        EXPECT_EQ(document->GetSearchList(1).IsNoPrompt(), test.steps < 0);
        EXPECT_EQ(mActions.clipPanelRefreshes, 1);
    }
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    nPlayback::InstallHooks(nullptr);
}

} // namespace
