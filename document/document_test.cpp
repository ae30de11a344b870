/*
 * Tests storyboard documents as a whole: creation, titles, the modified state, activation and
 * closing, frame lookup, work time, copying, sound and passwords. The fixture supplies small
 * documents through NewDocument, and its mNeighbours records what a document tells the surrounding
 * program, such as panel switches and main loop callbacks. Open documents sit in a global list
 * with the newest at index 0, so the order in which a test creates, activates and closes them
 * decides its results. Undo calls name no document and work on the active one. Text prompts,
 * warnings and sound copying go through installed hooks, which the tests replace with scripted or
 * recording versions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer_undo.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

using cProjectDocument = cProjectTest;

// Serves as both callbacks of a plain record and touches nothing, so undoing such a record moves
// the history without altering a document.
int32_t NoUndo(void*) {
    return 1;
}

// Adds one record that counts as a real change, in contrast to the selection records. The object
// is static so that its address outlives this call while the record sits in the history. A failing
// ASSERT here returns from this helper alone; the calling test goes on.
void PushPlainRecord() {
    static int32_t object = 0;
    ASSERT_NE(PushUndo(cWString(u"edit"), &object, NoUndo, NoUndo, nullptr, nullptr), nullptr);
}

// Answers of the text requester, one a call; an empty queue cancels.
std::vector<std::u16string> gAnswers;
// Counts calls of the requester, cancelled ones included, so a test can prove that no question was
// asked.
int32_t gAsked = 0;
int32_t gDocumentWarnings = 0;

// Text hook that plays back gAnswers from the front. On an empty queue it returns false and leaves
// value as it was, which ends any loop that keeps asking.
bool Answer(const cWString&, cWString& value) {
    ++gAsked;
    if (gAnswers.empty()) {
        return false;
    }
    // The front entry is read before the erase, which destroys it and moves the next answer into
    // its place.
    value = cWString(gAnswers.front().c_str());
    gAnswers.erase(gAnswers.begin());
    return true;
}

void CountDocumentWarning(const cWString&, const cWString&) {
    ++gDocumentWarnings;
}

// The last constructor argument decides whether the document starts empty: false gives one shot
// holding one clip, true gives no shots. The documents made in the loop stay open, and the later
// checks rely on that.
TEST_F(cProjectDocument, NewDocumentTakesItsFormatAndDefaults) {
    // A frame rate of zero or below falls back to 30, while 25 is kept. The camera has to receive
    // the corrected rate, not the one passed in.
    const struct {
        double frameRate;
        double expected;
    } rates[] = {{0.0, 30.0}, {-5.0, 30.0}, {25.0, 25.0}};
    for (const auto& rate : rates) {
        auto* document = new cStoryboard(40, 20, rate.frameRate, 1.5, 2, 1, false);
        EXPECT_EQ(document->GetFrameRate(), rate.expected);
        EXPECT_EQ(document->mCamera.frameRate, rate.expected);
        // The two lists run in opposite directions: the newest document is first among the open
        // documents and last among the open projects.
        EXPECT_EQ(GetOpenDocument(0), document);
        EXPECT_EQ(GetOpenProjects()[GetOpenProjects().Count() - 1], document);
        ASSERT_EQ(document->CountShots(), 1);
        EXPECT_EQ(document->GetShot(0)->mName, cWString(u"Shot 0"));
        ASSERT_EQ(document->GetDrawingCount(), 1);
        cMultiProject* content = document->GetClip(0);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->mWidth, 40);
        EXPECT_EQ(content->mHeight, 20);
        EXPECT_EQ(content->mFieldOrder, 2);
        EXPECT_EQ(content->mDocument, document);
        EXPECT_EQ(content->mDrawing, document->GetDrawingAt(0));
        EXPECT_EQ(content->GetStartFrame(), 1);
        // Creating a document selects no clip; the first activation does that.
        EXPECT_EQ(document->GetCurrentDrawing(), nullptr);
    }
    auto* document = NewDocument();
    const cStoryboardCamera& camera = document->mCamera;
    EXPECT_EQ(camera.width, 32);
    EXPECT_EQ(camera.height, 16);
    EXPECT_EQ(camera.antialiasing, 1);
    EXPECT_EQ(camera.show43Border, 0);
    EXPECT_EQ(camera.safeArea, 0);
    EXPECT_EQ(camera.safeAreaBorderOut, 0.05);
    EXPECT_EQ(camera.safeAreaBorderIn, 0.1);
    EXPECT_TRUE(document->GetUniqueId().IsSet());
    // The new document took index 0, so index 1 is the last one made in the loop.
    EXPECT_NE(document->GetUniqueId(), static_cast<cStoryboard*>(GetOpenDocument(1))->GetUniqueId());
    // "2026:12:14 01:02:03"
    ASSERT_EQ(document->mCreationDate.Length(), 19);
    EXPECT_EQ(document->mCreationDate[4], u':');
    EXPECT_EQ(document->mCreationDate[10], u' ');
    EXPECT_EQ(document->mLastChangeDate, document->mCreationDate);
    EXPECT_FALSE(document->IsModified());
    // The document follows the main loop while it lives.
    const auto entry = std::find_if(mNeighbours.callbacks.begin(), mNeighbours.callbacks.end(),
                                    [&](const auto& callback) { return callback.second == document; });
    EXPECT_NE(entry, mNeighbours.callbacks.end());
    // The destructor must take the callback out again, or the main loop would call it with a
    // dangling pointer. The loop below compares addresses and never follows the deleted pointer.
    delete document;
    for (const auto& callback : mNeighbours.callbacks) {
        EXPECT_NE(callback.second, document);
    }

    auto* empty = new cStoryboard(8, 8, 24.0, 1.0, 0, 0, true);
    EXPECT_EQ(empty->CountShots(), 0);
    EXPECT_FALSE(cStoryboard::HasContent(empty));
    EXPECT_EQ(empty->GetDrawingAtFrame(0), nullptr);
    cRGBABlock image(8, 8);
    EXPECT_EQ(empty->RenderFrame(0, image, 0), FourCC("clip"));
    // A shot inserted with false brings no clip, so lookup and rendering fare as they did without
    // a shot: null and the 'clip' error.
    empty->InsertShot(0, false);
    EXPECT_EQ(empty->GetDrawingAtFrame(0), nullptr);
    EXPECT_EQ(empty->RenderFrame(0, image, 0), FourCC("clip"));
}

// A new document takes the lowest number not in use. With 1, 2 and 3 open, deleting the second
// frees 2, and the next document gets 2 rather than 4.
TEST_F(cProjectDocument, UntitledNumbersAreReusedAndSavedDocumentsTakeNoPart) {
    auto* first = NewDocument();
    auto* second = NewDocument();
    auto* third = NewDocument();
    EXPECT_EQ(first->GetTitle(), cWString(u"Untitled (1)"));
    EXPECT_EQ(second->GetUntitledNumber(), 2);
    EXPECT_EQ(third->GetUntitledNumber(), 3);
    delete second;
    auto* fourth = NewDocument();
    EXPECT_EQ(fourth->GetUntitledNumber(), 2);

    // A saved document's number is free for others; its title is its file name without the extension.
    first->SetFilePath(cFilePath(u"/projects/scene.v2.crvp"));
    // Only the last extension is dropped, so scene.v2.crvp becomes scene.v2 and the inner dot
    // survives.
    EXPECT_EQ(first->GetTitle(), cWString(u"scene.v2"));
    auto* fifth = NewDocument();
    EXPECT_EQ(fifth->GetUntitledNumber(), 1);
    // A file name without an extension is used whole.
    first->SetFilePath(cFilePath(u"/projects/plain"));
    EXPECT_EQ(first->GetTitle(), cWString(u"plain"));
}

// IsModified is more than a comparison of counters: selection records move the history on, yet the
// document still counts as unmodified. What matters is whether a record other than a selection
// lies between the saved point and the present one.
TEST_F(cProjectDocument, OnlySelectionChangesSinceTheSaveLeaveItUnmodified) {
    auto* document = NewDocument();
    // PushUndo and UndoLastChange take no document, so this one must be active for the records to
    // land in its history.
    document->Activate();
    ASSERT_EQ(GetCurrentProject(), document->GetClip(0));
    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    cUndoHistory* history = document->GetUndoHistory();

    PushPlainRecord();
    EXPECT_TRUE(document->IsModified());
    // Storing the current change counter stands for a save without writing a file.
    document->mSavedChangeCount = history->GetChangeCounter();
    EXPECT_FALSE(document->IsModified());

    // Selection records, alone or as the only member of a group, change nothing that is saved.
    PushLayerSelectionUndo(layer, layer, 0, 1);
    EXPECT_FALSE(document->IsModified());
    ASSERT_EQ(BeginUndoGroup(), 1);
    PushLayerSelectionUndo(layer, layer, 1, 2);
    ASSERT_EQ(EndUndoGroup(cWString(u"group")), 1);
    EXPECT_FALSE(document->IsModified());

    PushPlainRecord();
    EXPECT_TRUE(document->IsModified());
    document->mSavedChangeCount = history->GetChangeCounter();
    PushLayerSelectionUndo(layer, layer, 2, 3);
    EXPECT_FALSE(document->IsModified());
    // Undone past the save: the plain record is gone, which is a change.
    ASSERT_EQ(UndoLastChange(), 1);
    // The first undo removes the selection record and returns to the saved point. This one removes
    // the plain record that the save included, so the document differs from its saved state
    // although no new record was added.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(document->IsModified());
}

// Closing the active document at index i activates the one at i - 1, or at index 1 when i is 0.
// When no document is left, a new one is created, so the program is not left without an active
// document.
TEST_F(cProjectDocument, ClosingActivatesANeighbourOrAReplacement) {
    auto* only = new cStoryboard(48, 24, 12.0, 1.0, 1, 1, false);
    only->Activate();
    ASSERT_EQ(GetActiveDocument(), only);
    ASSERT_EQ(CountOpenDocuments(), mDocumentsBefore + 1);
    only->Close();
    // The replacement keeps the closed document's format.
    ASSERT_EQ(CountOpenDocuments(), mDocumentsBefore + 1);
    // The closed document has left the list, so the replacement is at index 0 and its format is
    // compared with the literals passed above.
    auto* replacement = static_cast<cStoryboard*>(GetOpenDocument(0));
    EXPECT_EQ(GetActiveDocument(), replacement);
    EXPECT_EQ(GetCurrentStoryboard(), replacement);
    EXPECT_EQ(replacement->GetWidth(), 48);
    EXPECT_EQ(replacement->GetFrameRate(), 12.0);
    EXPECT_EQ(replacement->GetFieldOrder(), 1);
    EXPECT_EQ(GetCurrentProject(), replacement->GetClip(0));

    // Open documents, newest first: c, b, replacement. Closing the active b activates c, the one before it.
    auto* b = NewDocument();
    auto* c = NewDocument();
    b->Activate();
    b->Close();
    EXPECT_EQ(GetActiveDocument(), c);
    EXPECT_EQ(GetCurrentProject(), c->GetClip(0));
    // Closing the active document at index 0 activates the one at index 1.
    c->Close();
    EXPECT_EQ(GetActiveDocument(), replacement);
    // Closing a document that is not active activates nothing.
    auto* d = NewDocument();
    // The new document was created but never activated. Closing it leaves the replacement as the
    // single document of this test, hence a count of one more than before.
    d->Close();
    EXPECT_EQ(GetActiveDocument(), replacement);
    EXPECT_EQ(CountOpenDocuments(), mDocumentsBefore + 1);
}

// Proxy state is 1 for the active document and 0 for one that was left. Switching also resets the
// input mode and moves the panels over.
TEST_F(cProjectDocument, ActivationSwitchesProxiesPanelsAndTheClipSelection) {
    auto* a = NewDocument();
    auto* b = NewDocument();
    a->Activate();
    EXPECT_EQ(a->GetProxyState(), 1);
    EXPECT_EQ(a->GetCurrentDrawing(), a->GetDrawingAt(0));

    // A nonzero mode and an emptied panel list make sure the checks below see the effect of this
    // one activation.
    mNeighbours.inputMode = 6;
    mNeighbours.panels.clear();
    b->Activate();
    EXPECT_EQ(GetCurrentStoryboard(), b);
    EXPECT_EQ(GetActiveDocument(), b);
    EXPECT_EQ(GetCurrentProject(), b->GetClip(0));
    EXPECT_EQ(a->GetProxyState(), 0);
    EXPECT_EQ(b->GetProxyState(), 1);
    EXPECT_EQ(mNeighbours.inputMode, 0);
    // Order matters here: the panels of the old document are switched off before those of the new
    // one are switched on.
    const std::vector<std::pair<cStoryboard*, bool>> panels{{a, false}, {b, true}};
    EXPECT_EQ(mNeighbours.panels, panels);

    // Coming back to a document with a current clip takes its proxy work up again.
    a->Activate();
    EXPECT_EQ(a->GetProxyState(), 1);
    EXPECT_EQ(b->GetProxyState(), 0);
    // A document whose proxies were paused keeps the next one's paused too.
    a->PauseProxies();
    b->Activate();
    EXPECT_EQ(b->GetProxyState(), 0);
    auto* c = NewDocument();
    c->Activate();
    // The pause is handed on from document to document: it was set on the first one, passed to the
    // second and arrives here, though neither later document was paused directly.
    EXPECT_EQ(c->GetProxyState(), 0);

    // Activating the active document does nothing.
    mNeighbours.panels.clear();
    c->Activate();
    // An activation that did its work would have recorded panel switches, so an empty list proves
    // the early return.
    EXPECT_TRUE(mNeighbours.panels.empty());
}

// The clips last 3, 2 and 4 frames and so start at frames 0, 3 and 5. The total is 9 and the last
// frame 8. Hidden clips take up no frames.
TEST_F(cProjectDocument, StoryboardFramesMapOntoClips) {
    auto* document = NewDocument();
    cStoryboard::cShot* first = document->GetShot(0);
    // Inserting with true gives the new shot a clip of its own, which is why its drawing 0 can be
    // used below.
    cStoryboard::cShot* second = document->InsertShot(1, true);
    first->InsertNewDrawing(1);
    SetLength(first->GetDrawing(0), 3);
    SetLength(first->GetDrawing(1), 2);
    SetLength(second->GetDrawing(0), 4);
    cStoryboard::cDrawing* clips[] = {first->GetDrawing(0), first->GetDrawing(1), second->GetDrawing(0)};

    EXPECT_EQ(document->GetDrawingCount(), 3);
    EXPECT_EQ(document->GetTotalDuration(), 9);
    EXPECT_EQ(document->GetMarkOut(), 8);
    // Frames outside the storyboard are clamped: -1 gives the first clip, 9 and 100 the last.
    // Frame 4 falls in the second clip, which covers 3 and 4.
    const struct {
        int32_t frame;
        int32_t clip;
    } cases[] = {{-1, 0}, {0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 2}, {100, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(document->GetDrawingAtFrame(c.frame), clips[c.clip]) << "frame " << c.frame;
    }
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(document->GetDrawingAt(i), clips[i]);
        EXPECT_EQ(document->GetDrawingIndex(clips[i]), i);
        EXPECT_EQ(document->GetClip(i), clips[i]->mContent);
    }
    // Lookup by index does not clamp, unlike lookup by frame; an index out of range gives null.
    EXPECT_EQ(document->GetDrawingAt(-1), nullptr);
    EXPECT_EQ(document->GetDrawingAt(3), nullptr);

    // Play range marks.
    document->SetMarkInFrame(2);
    document->SetMarkOutFrame(5);
    // A mark frame is stored at once but has no effect until its switch is on, so the mark-in is
    // still 0.
    EXPECT_EQ(document->GetMarkIn(), 0);
    document->SetMarkInEnabled(true);
    document->SetMarkOutEnabled(true);
    EXPECT_EQ(document->GetMarkIn(), 2);
    EXPECT_EQ(document->GetMarkOut(), 5);
    // Switched off again so that the mark-out below comes from the total duration and not from the
    // stored frame 5.
    document->SetMarkOutEnabled(false);

    // With every clip hidden the total is still 1 and the mark-out 0.
    for (cStoryboard::cDrawing* clip : clips) {
        clip->SetHidden(true);
    }
    EXPECT_EQ(document->GetTotalDuration(), 1);
    EXPECT_EQ(document->GetMarkOut(), 0);
    // With no visible clip to hold frame 0, the lookup falls back to the last clip, hidden or not.
    EXPECT_EQ(document->GetDrawingAtFrame(0), clips[2]);

    // Past the end the image is cleared and the render succeeds.
    cRGBABlock image(32, 16);
    const uint32_t red = 0xffff0000;
    // The image is filled first, because a block that started out empty would pass the IsEmpty
    // check even if the render never touched it.
    image.Fill(&red);
    EXPECT_EQ(document->RenderFrame(0, image, 0), 0);
    EXPECT_TRUE(image.IsEmpty());
    // Now the two-frame clip is the one that shows, so it covers frames 0 and 1 and frame 1 is
    // inside the storyboard. The result 1 tells a composed frame from the 0 returned past the end.
    clips[1]->SetHidden(false);
    image.Fill(&red);
    EXPECT_EQ(document->RenderFrame(1, image, 0), 1);
    EXPECT_TRUE(image.IsEmpty()) << "an empty clip composes to transparency";
}

// TrackWork adds the time since mLastChangeTime when the undo counter has moved, limited to the
// range from 0 to 60 seconds. The tests move mLastChangeTime instead of waiting.
TEST_F(cProjectDocument, WorkTimeCountsAtMostAMinuteBetweenChanges) {
    auto* document = NewDocument();
    document->Activate();
    cUndoHistory* history = document->GetUndoHistory();
    // Activation starts the clock, so time spent before it is not counted.
    const double activated = document->mLastChangeTime;
    ASSERT_NE(activated, 0.0);

    document->TrackWork(); // no change: nothing
    EXPECT_EQ(document->mUserWorkChange, 0);
    PushPlainRecord();
    document->mLastChangeTime = nOS::GetTime() - 20.0;
    document->TrackWork();
    EXPECT_EQ(document->mUserWorkChange, 1);
    EXPECT_GE(document->mUserWorkDuration, 20.0);
    // The clock runs on between the line that sets the time and the call, so the result is 20
    // seconds plus a little; the bound allows one second for it.
    EXPECT_LT(document->mUserWorkDuration, 21.0);

    const double before = document->mUserWorkDuration;
    PushPlainRecord();
    document->mLastChangeTime = nOS::GetTime() - 600.0;
    document->TrackWork();
    // 600 seconds without a change count as 60. The cap makes an exact comparison possible, as the
    // running clock no longer shows in the result.
    EXPECT_EQ(document->mUserWorkDuration, before + 60.0);
    EXPECT_EQ(document->mUserWorkChange, 2);
    EXPECT_EQ(document->mLastSeenChangeCount, history->GetChangeCounter());

    // A clock set back adds nothing.
    PushPlainRecord();
    document->mLastChangeTime = nOS::GetTime() + 600.0;
    document->TrackWork();
    EXPECT_EQ(document->mUserWorkDuration, before + 60.0);
}

// The copy's name is built by removing the project extension, then a trailing suffix with or
// without a number, and adding the suffix again. A number is appended only when the result is
// taken.
TEST_F(cProjectDocument, CopyPathsCarryTheSuffixOnce) {
    cTempFolder folder;
    const cWString base = MultiByteToWString(folder.Path().c_str(), 1);
    auto pathOf = [&](const char16_t* name) { return cFilePath::CombineText(cFilePath(base), name); };
    auto* source = NewDocument();
    auto* copy = NewDocument();
    const cWString suffix(u" copy");

    // For example, "scene copy(2).crvp" loses its extension and then " copy(2)", leaving "scene",
    // which becomes "scene copy.crvp". That name is free, since the source holds the numbered one.
    const struct {
        const char16_t* source;
        const char16_t* expected;
    } cases[] = {
        {u"scene.crvp", u"scene copy.crvp"},
        {u"scene copy(2).crvp", u"scene copy.crvp"},
        // The source itself holds the first name.
        {u"scene copy.crvp", u"scene copy(2).crvp"},
        {u"scene.crvp.crvp", u"scene copy.crvp"},
        // The suffix at the very start is part of the name.
        {u" copy.crvp", u" copy copy.crvp"},
        // Something other than a number after the suffix keeps it.
        {u"scene copy b.crvp", u"scene copy b copy.crvp"},
        // A file of another kind gives its copy no project extension.
        {u"scene.txt", u"scene copy"},
    };
    for (const auto& c : cases) {
        source->SetFilePath(pathOf(c.source));
        // Clears the path left by the preceding case; several cases expect the same name, and an
        // open document's path counts as taken.
        copy->SetFilePath(cFilePath());
        copy->MakeCopyPath(source, suffix);
        EXPECT_EQ(copy->GetPath(), pathOf(c.expected)) << cNarrowText(cWString(c.source)).Data();
    }

    // Taken names count up from 2: a file on disk, then an open document's path.
    source->SetFilePath(pathOf(u"scene.crvp"));
    // An empty file is enough, as its existence alone makes the name taken.
    FILE* file = std::fopen(pathOf(u"scene copy.crvp").GetNarrowText(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    auto* other = NewDocument();
    other->SetFilePath(pathOf(u"scene copy(2).crvp"));
    copy->SetFilePath(cFilePath());
    copy->MakeCopyPath(source, suffix);
    EXPECT_EQ(copy->GetPath(), pathOf(u"scene copy(3).crvp"));
    // With true as second argument the disk is left out and open documents alone are looked at.
    // The first name exists just as a file, the numbered one just as an open document's path.
    EXPECT_TRUE(IsProjectPathTaken(pathOf(u"scene copy.crvp"), false));
    EXPECT_FALSE(IsProjectPathTaken(pathOf(u"scene copy.crvp"), true));
    EXPECT_TRUE(IsProjectPathTaken(pathOf(u"scene copy(2).crvp"), true));

    // A document that was never saved gives its copy no path.
    auto* untitled = NewDocument();
    // The copy still holds the path numbered 3, so the empty result shows that an old path is
    // cleared, not merely left unset.
    copy->MakeCopyPath(untitled, suffix);
    EXPECT_EQ(copy->GetPath().GetComponentCount(), 0);
}

// The source has one clip in its first shot and two in its second. Values differ from their
// defaults where possible, so that a field the copy forgets shows up.
TEST_F(cProjectDocument, DuplicateCopiesShotsClipsAndIdentity) {
    cTempFolder folder;
    auto* source = NewDocument();
    source->InsertShot(1, true)->InsertNewDrawing(1);
    source->GetShot(1)->mName = cWString(u"Chase");
    SetLength(source->GetDrawingAt(2), 3);
    source->GetDrawingAt(2)->SetDialog(cWString(u"Run!"));
    source->GetDrawingAt(2)->SetMarkInEnabled(true);
    source->GetDrawingAt(2)->SetMarkInFrame(1);
    source->GetDrawingAt(2)->mContent->mName = cWString(u"third");
    source->SetInfo(cWString(u"info"));
    source->SetNotes(cWString(u"notes"));
    source->SetAuthor(cWString(u"me"));
    source->mLocked = 1;
    source->mProtected = 1;
    source->mPassword = cWString(u"pw");
    source->mUserWorkDuration = 12.5;
    source->mUserWorkChange = 4;
    // Set to a nonzero time so that the reset to 0 in the copy can be seen.
    source->mLastChangeTime = 99.0;
    source->GetSettings().SetString(cWString(u"Main"), cWString(u"Key"), cWString(u"value"));
    source->SetFilePath(cFilePath::CombineText(cFilePath(MultiByteToWString(folder.Path().c_str(), 1)), u"a.crvp"));
    source->Activate();
    // Makes the third clip current, to check that the copy selects its own clip at the same
    // position.
    source->GetDrawingAt(2)->Activate();

    auto* copy = static_cast<cStoryboard*>(source->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetOpenDocument(0), copy);
    EXPECT_NE(copy->GetUniqueId(), source->GetUniqueId());
    EXPECT_EQ(copy->GetTitle(), cWString(u"a copy"));
    EXPECT_EQ(copy->GetInfo(), cWString(u"info"));
    EXPECT_EQ(copy->GetNotes(), cWString(u"notes"));
    EXPECT_EQ(copy->GetAuthor(), cWString(u"me"));
    EXPECT_EQ(copy->mLocked, 1);
    EXPECT_TRUE(copy->IsProtected());
    EXPECT_EQ(copy->GetPassword(), cWString(u"pw"));
    EXPECT_EQ(copy->mUserWorkDuration, 12.5);
    EXPECT_EQ(copy->mUserWorkChange, 4);
    // The work totals carry over but the running clock does not; activating the copy starts it
    // afresh.
    EXPECT_EQ(copy->mLastChangeTime, 0.0);
    EXPECT_EQ(copy->GetSettings().GetString(cWString(u"Main"), cWString(u"Key"), u""), cWString(u"value"));
    EXPECT_NE(copy->GetUndoHistory(), source->GetUndoHistory());
    EXPECT_FALSE(copy->IsModified());

    ASSERT_EQ(copy->CountShots(), 2);
    EXPECT_EQ(copy->GetShot(1)->mName, cWString(u"Chase"));
    EXPECT_NE(copy->GetShot(1)->mId, source->GetShot(1)->mId);
    ASSERT_EQ(copy->GetDrawingCount(), 3);
    cStoryboard::cDrawing* clip = copy->GetDrawingAt(2);
    // Links inside the copy must lead to the copy's own shot, clip and document. One that still
    // led to the source would dangle once the source is closed.
    EXPECT_EQ(clip->mShot, copy->GetShot(1));
    EXPECT_EQ(clip->GetDialog(), cWString(u"Run!"));
    EXPECT_EQ(clip->GetMarkInFrame(), 1);
    // Three frames with the mark-in at frame 1 leave 2.
    EXPECT_EQ(clip->GetDuration(), 2);
    ASSERT_NE(clip->mContent, source->GetDrawingAt(2)->mContent);
    EXPECT_EQ(clip->mContent->mName, cWString(u"third"));
    EXPECT_EQ(clip->mContent->mDocument, copy);
    EXPECT_EQ(clip->mContent->mDrawing, clip);
    EXPECT_EQ(clip->mContent->FirstLayer()->mClip, clip->mContent);
    EXPECT_EQ(clip->mContent->mCurrentLayer, clip->mContent->FirstLayer());
    EXPECT_NE(clip->mContent->FirstLayer()->mId, source->GetDrawingAt(2)->mContent->FirstLayer()->mId);
    EXPECT_EQ(copy->GetCurrentDrawing(), clip);
    // The copy is not current until it is activated.
    EXPECT_EQ(GetActiveDocument(), source);
}

// A copied clip keeps what the clip holds beside its layers: exposure-sheet switches, camera path, colour groups,
// guidelines and the timeline notes tiles (shared with the source, each with its own reference).
TEST_F(cProjectDocument, CopiedClipKeepsItsPanelsNotesAndCameraPath) {
    // AdaptClipContent returns a content that is not yet placed in a clip, so the test closes it
    // itself.
    auto* document = NewDocument();
    cMultiProject* source = document->GetDrawingAt(0)->mContent;
    source->mXSheetCustomWidth = 1;
    source->mXSheetSecondSwitch = 1;
    source->mXSheetSplitRatio = 0.3;
    source->mXSheetViewState.mShowXSheetOnly = 1;
    source->mCameraPath.mPoints.push_back({12.0, -4.0, 30.0, 2.0});
    source->mColorGroups->SetName(3, cWString(u"Background"));
    const uint8_t bytes[5] = {0x81, 1, 2, 3, 4};
    cDiskMapEntry* tile = cDiskMap::CreateEntry(bytes, 5);
    ASSERT_NE(tile, nullptr);
    cDiskMap::AddRef(tile); // our own, to read the count
    // The tile list takes over the reference from CreateEntry and adds none, which leaves two: the
    // list's and the test's own.
    source->mNotesTiles.Set(7, tile);

    cMultiProject* copy = document->AdaptClipContent(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mXSheetCustomWidth, 1);
    EXPECT_EQ(copy->mXSheetSecondSwitch, 1);
    EXPECT_EQ(copy->mXSheetSplitRatio, 0.3);
    EXPECT_EQ(copy->mXSheetViewState.mShowXSheetOnly, 1);
    ASSERT_EQ(copy->mCameraPath.mPoints.size(), 1u);
    EXPECT_EQ(copy->mCameraPath.mPoints[0].rotation, 30.0);
    EXPECT_EQ(copy->mColorGroups->GetName(3), cWString(u"Background"));
    EXPECT_NE(copy->mColorGroups, source->mColorGroups);
    EXPECT_EQ(copy->mNotesTiles.Get(7), tile);
    // Source, copy and test hold one reference each. Closing the copy must give back exactly one,
    // or the source would lose its tile or the tile would never be freed.
    EXPECT_EQ(cDiskMap::RefCount(tile), 3);
    cMultiProject::Close(copy);
    EXPECT_EQ(cDiskMap::RefCount(tile), 2);
    cDiskMap::ReleaseEntry(tile);
}

// A copied clip takes its sound with it: the sound code copies the mixer. When it cannot, the copy keeps an empty
// mixer of its own (never the source's, which the source still owns), so sound can be added to it later.
TEST_F(cProjectDocument, CopiedClipTakesItsSound) {
    // Stands in for the sound code. It returns a new mixer with as many plain tracks as the source
    // has, or null when copies is false, to play a failure.
    struct cMixerCopier : nPlayback::cPlaybackHooks {
        nSound::cTrackMixer* CopyTrackMixer(const nSound::cTrackMixer* mixer) override {
            ++calls;
            if (!copies) {
                return nullptr;
            }
            auto* copy = new nSound::cTrackMixer();
            for (int32_t i = 0; i < mixer->CountTracks(); ++i) {
                copy->AddTrack(new nSound::cTrackSimple(nullptr));
            }
            return copy;
        }
        int32_t calls = 0;
        bool copies = true;
    } copier;
    nPlayback::InstallHooks(&copier);
    // Declared after the hooks object and therefore destroyed before it, so the hooks are
    // uninstalled while the object still exists, even when an ASSERT leaves the test early.
    struct cUninstall {
        ~cUninstall() { nPlayback::InstallHooks(nullptr); }
    } uninstall;
    auto* document = NewDocument();
    cMultiProject* source = document->GetDrawingAt(0)->mContent;

    // Without tracks there is nothing to copy.
    cMultiProject* silent = document->AdaptClipContent(source);
    ASSERT_NE(silent, nullptr);
    // A clip without tracks is recognised before the hook is asked.
    EXPECT_EQ(copier.calls, 0);
    EXPECT_FALSE(silent->HasAudioTracks());
    cMultiProject::Close(silent);

    source->mAudioMixer->AddTrack(new nSound::cTrackSimple(nullptr));
    source->mAudioMixer->AddTrack(new nSound::cTrackSimple(nullptr));
    for (bool copies : {true, false}) {
        SCOPED_TRACE(copies ? "copied" : "copy refused");
        copier.copies = copies;
        cMultiProject* copy = document->AdaptClipContent(source);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->mAudioMixer, nullptr);
        // A shared mixer would be destroyed with the copy while the source still uses it.
        EXPECT_NE(copy->mAudioMixer, source->mAudioMixer);
        EXPECT_EQ(copy->mAudioMixer->CountTracks(), copies ? 2 : 0);
        EXPECT_EQ(source->mAudioMixer->CountTracks(), 2);
        cMultiProject::Close(copy);
    }
    // One call for each pass of the loop, the refused one included, and none for the silent clip.
    EXPECT_EQ(copier.calls, 2);
}

// Sound between documents goes through the mixers' own save and load: the source's tracks without its storyboard
// track, paths relative to the source's folder, found again through the source's sound search list; a failed write
// leaves the target's tracks alone. The files of a document are its own tracks' then its clips', each once.
TEST_F(cProjectDocument, SoundTracksAndFilesBetweenDocuments) {
    // Records which mixers, tracks and folders the document passes on. The save writes one entry
    // into the config and the load reads it back, which proves that both get the same config and
    // section.
    struct cMixerRecorder : nPlayback::cPlaybackHooks {
        int32_t SaveMixerTracks(nSound::cTrackMixer* mixer, nSound::cTrack* skip, cConfigFile& config,
                                const cWString& section, const cFilePath& folder) override {
            saved.push_back(mixer);
            skipped = skip;
            savedFolder = folder.GetText();
            config.SetString(section, cWString(u"Track0"), cWString(u"voice.wav"));
            return saveResult;
        }
        void LoadMixerTracks(nSound::cTrackMixer* mixer, nSound::cTrack* keep, const cConfigFile& config,
                             const cWString& section, const cFilePathList& searchList) override {
            loaded.push_back(mixer);
            kept = keep;
            loadedTrack = config.GetString(section, cWString(u"Track0"), u"");
            searchCount = searchList.Count();
        }
        // Adds the names registered for this mixer, in list order; AddUnique passes over those
        // already present.
        void CollectMixerSoundFiles(const nSound::cTrackMixer* mixer, cFilePathList& files) override {
            for (const auto& [owner, name] : files_) {
                if (owner == mixer) {
                    files.AddUnique(cFilePath(cWString(name)));
                }
            }
        }
        std::vector<nSound::cTrackMixer*> saved;
        std::vector<nSound::cTrackMixer*> loaded;
        nSound::cTrack* skipped = nullptr;
        nSound::cTrack* kept = nullptr;
        cWString savedFolder;
        cWString loadedTrack;
        // Starts at -1 so that a load with an empty search list differs from no load.
        int32_t searchCount = -1;
        int32_t saveResult = 0;
        std::vector<std::pair<const nSound::cTrackMixer*, const char16_t*>> files_;
    } recorder;
    nPlayback::InstallHooks(&recorder);
    struct cUninstall {
        ~cUninstall() { nPlayback::InstallHooks(nullptr); }
    } uninstall;

    auto* source = NewDocument();
    auto* target = NewDocument();
    source->SetFilePath(cFilePath(cWString(u"/projects/scene.crvp")));
    cFilePathList sounds;
    sounds.AddUnique(cFilePath(cWString(u"/sounds")));
    source->SetSearchLists(cFilePathList(), sounds, cFilePathList());

    EXPECT_EQ(source->CopySoundTo(target), 0);
    ASSERT_EQ(recorder.saved.size(), 1u);
    EXPECT_EQ(recorder.saved[0], source->GetMixer());
    EXPECT_EQ(recorder.skipped, source->GetMixer()->GetTrack(0));
    EXPECT_EQ(recorder.savedFolder, cWString(u"/projects"));
    ASSERT_EQ(recorder.loaded.size(), 1u);
    EXPECT_EQ(recorder.loaded[0], target->GetMixer());
    EXPECT_EQ(recorder.kept, target->GetMixer()->GetTrack(0));
    EXPECT_EQ(recorder.loadedTrack, cWString(u"voice.wav"));
    EXPECT_EQ(recorder.searchCount, 1);

    // A write that fails is reported and the target is not touched.
    recorder.saveResult = FourCC("writ");
    EXPECT_EQ(source->CopySoundTo(target), FourCC("writ"));
    EXPECT_EQ(recorder.loaded.size(), 1u);
    // Copying to itself or to null succeeds without doing anything: the count of saves stays at
    // two, the good one and the failed one.
    EXPECT_EQ(source->CopySoundTo(source), 0);
    EXPECT_EQ(source->CopySoundTo(nullptr), 0);
    EXPECT_EQ(recorder.saved.size(), 2u);

    // A duplicate takes the source's tracks into its own mixer.
    recorder.saveResult = 0;
    auto* duplicate = source->Duplicate();
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(recorder.saved.back(), source->GetMixer());
    EXPECT_EQ(recorder.loaded.back(), duplicate->GetMixer());
    EXPECT_NE(duplicate->GetMixer(), source->GetMixer());

    // Files: the document's own first, then the clips' in storyboard order, each once.
    source->InsertShot(1, true);
    // Listed out of order on purpose, so the result must come from the order in which the mixers
    // are visited.
    recorder.files_ = {
        {source->GetDrawingAt(1)->mContent->mAudioMixer, u"/s/b.wav"},
        {source->GetMixer(), u"/s/a.wav"},
        {source->GetDrawingAt(0)->mContent->mAudioMixer, u"/s/c.wav"},
        {source->GetDrawingAt(0)->mContent->mAudioMixer, u"/s/a.wav"},
        {source->GetDrawingAt(1)->mContent->mAudioMixer, u"/s/c.wav"},
    };
    cFilePathList files;
    // The list is not emptied first. With b present, the document adds a, the first clip adds c
    // and repeats a, and the second clip repeats b and c, giving b, a, c.
    files.AddUnique(cFilePath(cWString(u"/s/b.wav")));
    source->CollectSoundFiles(files);
    ASSERT_EQ(files.Count(), 3);
    EXPECT_EQ(files.Get(0).GetText(), cWString(u"/s/b.wav"));
    EXPECT_EQ(files.Get(1).GetText(), cWString(u"/s/a.wav"));
    EXPECT_EQ(files.Get(2).GetText(), cWString(u"/s/c.wav"));
}

// CopyIdentity carries dates, lock and password protection; its second argument decides whether
// the file path comes along.
TEST_F(cProjectDocument, IdentityAndSearchLists) {
    auto* source = NewDocument();
    auto* target = NewDocument();
    source->SetCreationDate(cWString(u"2001:01:01 00:00:00"));
    source->mLastChangeDate = cWString(u"2002:02:02 00:00:00");
    source->mLocked = 1;
    source->mProtected = 1;
    source->mPassword = cWString(u"x");
    source->SetFilePath(cFilePath(u"/p/one.crvp"));
    target->CopyIdentity(source, false);
    EXPECT_EQ(target->GetCreationDate(), cWString(u"2001:01:01 00:00:00"));
    EXPECT_EQ(target->GetLastChangeDate(), cWString(u"2002:02:02 00:00:00"));
    EXPECT_TRUE(target->IsLocked());
    EXPECT_TRUE(target->IsProtected());
    EXPECT_EQ(target->GetPath().GetComponentCount(), 0);
    target->CopyIdentity(source, true);
    EXPECT_EQ(target->GetPath(), source->GetPath());

    source->AddProjectFolderToSearchLists();
    // The second call must not add the folder again, so the three lists hold one entry each.
    source->AddProjectFolderToSearchLists();
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(source->GetSearchList(i).Count(), 1);
        EXPECT_EQ(source->GetSearchList(i).Get(0), cFilePath(u"/p"));
    }
    cFilePathList lists[3];
    lists[1].AddUnique(cFilePath(u"/sounds"));
    target->SetSearchLists(lists[0], lists[1], lists[2]);
    EXPECT_EQ(target->GetSearchList(0).Count(), 0);
    EXPECT_EQ(target->GetSearchList(1).Get(0), cFilePath(u"/sounds"));

    cRGBABlock* work = source->GetWorkImage();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->Width(), 32);
    // Repeated calls return the same block. The proxy work image is a separate one, so the two
    // uses do not overwrite each other.
    EXPECT_EQ(source->GetWorkImage(), work);
    EXPECT_NE(source->GetProxyWorkImage(), work);
    EXPECT_EQ(source->GetProxyWorkImage()->Height(), 16);
}

// CheckPassword passes at once without protection. Otherwise it asks until the answer matches
// exactly, warning after each wrong one, and fails when the user cancels.
TEST_F(cProjectDocument, PasswordIsAskedUntilItMatchesOrTheUserCancels) {
    nBase::nUserInteraction::SetTextHook(&Answer);
    nBase::nUserInteraction::SetWarningHook(&CountDocumentWarning);
    auto* document = NewDocument();
    gAsked = 0;
    gDocumentWarnings = 0;
    EXPECT_TRUE(document->CheckPassword());
    EXPECT_EQ(gAsked, 0);

    // With no answers the request is cancelled, and the document must stay unprotected.
    gAnswers = {};
    EXPECT_FALSE(document->ProtectWithPassword());
    EXPECT_FALSE(document->IsProtected());
    gAnswers = {u"Secret"};
    // The queue holds a single answer, so success also shows that the new password is asked for
    // once.
    EXPECT_TRUE(document->ProtectWithPassword());
    EXPECT_TRUE(document->IsProtected());
    EXPECT_EQ(document->GetPassword(), cWString(u"Secret"));

    // In the second case "secret" differs in case and the empty string does not match, giving two
    // warnings before the right answer. In the third, "nope" gives one warning and the emptied
    // queue then cancels.
    const struct {
        std::vector<std::u16string> answers;
        bool result;
        int32_t warnings;
    } cases[] = {{{u"Secret"}, true, 0}, {{u"secret", u"", u"Secret"}, true, 2}, {{u"nope"}, false, 1}, {{}, false, 0}};
    for (const auto& c : cases) {
        gAnswers = c.answers;
        gDocumentWarnings = 0;
        EXPECT_EQ(document->CheckPassword(), c.result);
        EXPECT_EQ(gDocumentWarnings, c.warnings);
    }
}

// CreateProjectDocument returns the clip content rather than the document, which is reached
// through GetStoryboard. The default document is 1920 by 1080 at 24 frames and becomes active
// straight away.
TEST_F(cProjectDocument, ProjectDocumentForAClipAndTheDefaultDocument) {
    cMultiProject* clip = CreateProjectDocument(16, 8, cWString(u"named"), 25.0, 1.0, 0, 1);
    ASSERT_NE(clip, nullptr);
    cStoryboard* document = clip->GetStoryboard();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetClip(0), clip);
    EXPECT_EQ(clip->mName, cWString(u"named"));
    EXPECT_EQ(document->GetShot(0)->mName, cWString(u"Shot 0"));

    cStoryboard* start = CreateDefaultStoryboard();
    EXPECT_EQ(start->GetWidth(), 1920);
    EXPECT_EQ(start->GetHeight(), 1080);
    EXPECT_EQ(start->GetFrameRate(), 24.0);
    EXPECT_EQ(GetActiveDocument(), start);
    EXPECT_EQ(GetCurrentProject(), start->GetClip(0));

    // A clip content deleted on its own leaves its clip without a content.
    cMultiProject::Close(clip);
    EXPECT_EQ(document->GetClip(0), nullptr);
    EXPECT_FALSE(cStoryboard::HasContent(document));
    EXPECT_EQ(document->Duplicate(), nullptr);
}

} // namespace
