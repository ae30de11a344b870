/*
 * Answers the script commands for image marks, instance names, layer behaviours, bookmarks,
 * mark-in and mark-out and the light table. A handler parses its argument text, either into the
 * shared CommandIntArgs or into a word list, looks its target up in the current project and
 * appends its answer to the context. The setters of marks, behaviours and mark-in or mark-out
 * answer with the value from before the change, while the instance name setter answers with the
 * name after it. InstallMarkCommands binds the handlers to their command names.
 */
#include "mainwindow/mark_commands.h"

#include <cstdint>

#include "document/document.h"
#include "document/layers/instance_names.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/bookmark_actions.h"
#include "mainwindow/note_commands.h"
#include "panels/lighttable/light_table_script.h"
#include "panels/lighttable/light_table_settings.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// The words of the behaviours before the first and after the last frame, by value.
constexpr const char16_t* kBehaviourWords[] = {u"none", u"repeat", u"pingpong", u"hold"};

// True when the text begins with the keyword, without regard to case.
bool BeginsWith(const cWString& text, const char16_t* keyword) {
    // The length is checked before the comparison, so a text shorter than the keyword fails. What
    // follows the keyword is not examined: "clear" begins with "cle" just as "cle" itself does.
    size_t length = 0;
    while (keyword[length] != 0)
        ++length;
    return size_t(text.Length()) >= length && nWideText::CompareNoCase(text.Text(), keyword, length) == 0;
}

// Stored image marks and instances spanning several frames are looked up for these two layer types
// only. For other types the helpers below answer mark 0 and treat the frame as its own instance.
bool HasImageEntries(const cLayer* layer) {
    return layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles;
}

// Both ends belong to the layer, so one that runs from 5 to 5 still holds frame 5.
bool IsInside(const cLayer* layer, int32_t frame) {
    return frame >= layer->mFirstFrame && frame <= layer->mLastFrame;
}

// The first frame of the instance that holds the frame: sequence and scribbles frames that repeat the image before
// them step back to where it begins; other layers keep the frame.
int32_t InstanceFirstFrame(const cLayer* layer, int32_t frame) {
    // Both callers have checked the frame with IsInside before they ask for its instance.
    return HasImageEntries(layer) ? layer->GetInstanceStart(frame) : frame;
}

// A frame outside the layer, or a layer without image entries, reads as 0 instead of raising an
// error. An unknown layer id is an error, which the handlers report themselves.
uint32_t MarkAt(const cLayer* layer, int32_t frame) {
    return HasImageEntries(layer) && IsInside(layer, frame) ? layer->GetImageMark(frame) : 0;
}

void CvLayerMarkGet(cCommandContext& context, const cWString& arguments) {
    // The numbers arrive in the shared CommandIntArgs: element 0 is the layer id, element 1 the
    // frame.
    ParseCommandNumbers(arguments, 2);
    const cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    AppendCommandResult(context, cWString::Format(u"%d", int32_t(MarkAt(layer, CommandIntArgs[1]))));
}

void CvLayerMarkSet(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 3);
    cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    const int32_t frame = CommandIntArgs[1];
    // The answer has to be taken before the write below, as it reports the old mark. For a frame
    // outside the layer it is 0, and nothing is written.
    AppendCommandResult(context, cWString::Format(u"%d", int32_t(MarkAt(layer, frame))));
    if (HasImageEntries(layer) && IsInside(layer, frame))
        layer->SetImageMark(frame, uint32_t(CommandIntArgs[2]));
    RefreshLayerPanel(false);
}

void CvInstanceGetName(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    const cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), CommandIntArgs[0]);
    const int32_t frame = CommandIntArgs[1];
    // Unlike the mark commands, which answer 0 for a frame outside the layer, the name commands
    // treat it as an error.
    if (layer == nullptr || !IsInside(layer, frame)) {
        AppendCommandError(context, -1);
        return;
    }
    // A name is read at the first frame of its instance: if an image begins at frame 4 and is held
    // until 7, asking for frame 6 reads the name at 4.
    AppendCommandResult(context, layer->GetImageName(InstanceFirstFrame(layer, frame)));
}

void CvInstanceSetName(cCommandContext& context, const cWString& arguments) {
    // The text left after the two numbers is the new name. Its leading blanks are removed so that
    // the separator after the frame number does not become part of it.
    cWString name = ParseCommandNumbers(arguments, 2);
    name.TrimLeft();
    cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), CommandIntArgs[0]);
    int32_t frame = CommandIntArgs[1];
    // A locked layer is refused with the same error as a missing one, so this command cannot
    // change its names although they can still be read.
    if (layer == nullptr || !IsInside(layer, frame) || (layer->mFlags & cLayer::kFlagLocked) != 0) {
        AppendCommandError(context, -1);
        return;
    }
    frame = InstanceFirstFrame(layer, frame);
    // Giving an instance the name it already has pushes no undo step and refreshes nothing.
    if (layer->GetImageName(frame) != name) {
        // The new name is handed over together with the undo step; no other call here sets it.
        PushLayerImageNameUndo(layer, frame, name);
        RefreshLayerPanel(false);
    }
    AppendCommandResult(context, layer->GetImageName(frame));
}

// The word after the first word equal to key (exactly) from the fourth word on; empty when there is none.
cWString WordAfter(const cWStringList& words, const char16_t* key) {
    // Words 0 to 2 are the layer id, "mode" and the mode itself, so keys are searched from word 3.
    // The bound on i + 1 leaves out a key standing as the last word, which has no value after it.
    for (int32_t i = 3; i + 1 < words.Count(); ++i) {
        if (words[i] == cWString(key))
            return words[i + 1];
    }
    return cWString();
}

// Expects a layer id, "mode" and then "all" or "smart", followed by keys with their values. Too
// few words answer -1 and a wrong mode answers -2 as ordinary results, while an unknown layer goes
// through the error call. Success answers with an empty text.
void CvInstanceName(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() < 3) {
        AppendCommandResult(context, u"-1");
        return;
    }
    if (!words[1].EqualsNoCase(u"mode") || (!words[2].EqualsNoCase(u"all") && !words[2].EqualsNoCase(u"smart"))) {
        AppendCommandResult(context, u"-2");
        return;
    }
    cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), words[0].ToInt());
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    // This mode takes a prefix only; suffix and process words have no effect in it.
    if (words[2].EqualsNoCase(u"all")) {
        NameAllInstances(layer, WordAfter(words, u"prefix"));
    } else {
        cInstanceRenameOptions options;
        options.mPrefix = WordAfter(words, u"prefix");
        options.mSuffix = WordAfter(words, u"suffix");
        uint32_t kinds = 0;
        // Each recognised process word adds one bit, so "process empty process text" combines two
        // kinds.
        for (int32_t i = 3; i + 1 < words.Count(); ++i) {
            if (!words[i].EqualsNoCase(u"process"))
                continue;
            const cWString& kind = words[i + 1];
            if (kind.EqualsNoCase(u"empty"))
                kinds |= cInstanceRenameOptions::kProcessEmpty;
            else if (kind.EqualsNoCase(u"number"))
                kinds |= cInstanceRenameOptions::kProcessNumeric;
            else if (kind.EqualsNoCase(u"text"))
                kinds |= cInstanceRenameOptions::kProcessOther;
            else
                continue;
            // Steps over the value just used. An unknown kind does not get here, so its word is
            // looked at again as a possible key: in "process process empty" the second "process"
            // still selects the empty names.
            ++i;
        }
        // Without a recognised process word the options keep the kinds they were constructed with.
        if (kinds != 0)
            options.mProcess = kinds;
        SmartRenameInstances(layer, options);
    }
    AppendCommandResult(context, u"");
}

// One body serves both behaviour commands. It answers with the word for the present behaviour and,
// when a second word is given, changes it.
void Behaviour(cCommandContext& context, const cWString& arguments, bool before) {
    cWStringList words;
    SplitArguments(words, arguments);
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = words.Count() > 0 ? cMultiProject::FindLayerById(clip, words[0].ToInt()) : nullptr;
    // With no words at all there is no id to look up, which is an error too and does not fall back
    // to the current layer. Scribbles layers are refused like missing ones.
    if (layer == nullptr || layer->mType == cLayer::kTypeScribbles) {
        AppendCommandError(context, -1);
        return;
    }
    // A reference, so the assignment further down lands in the layer's own field.
    int32_t& value = before ? layer->mPreBehaviour : layer->mPostBehaviour;
    // A stored value outside 0 to 3 is reported as "none", which keeps the index inside the word
    // table; the stored value itself is left alone.
    AppendCommandResult(context, kBehaviourWords[value >= 0 && value <= 3 ? value : 0]);
    if (words.Count() < 2)
        return;
    // The position in the word table is the value that is stored: "pingpong" is found at 2 and
    // stored as 2. A word that matches no entry leaves the layer unchanged and raises no error.
    for (int32_t wanted = 0; wanted < 4; ++wanted) {
        if (!words[1].EqualsNoCase(kBehaviourWords[wanted]))
            continue;
        if (value != wanted) {
            value = wanted;
            if (clip != nullptr && layer == clip->mCurrentLayer)
                RefreshCurrentImage(true);
            RefreshLayerPanel(false);
        }
        return;
    }
}

void CvLayerPreBehavior(cCommandContext& context, const cWString& arguments) {
    Behaviour(context, arguments, true);
}

void CvLayerPostBehavior(cCommandContext& context, const cWString& arguments) {
    Behaviour(context, arguments, false);
}

// ---- Bookmarks ---------------------------------------------------------------------------------------------------

void RefreshAfterBookmarks() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

// The position of the first bookmark at or after the frame.
int32_t BookmarkPosition(const cValueArray<int32_t>& marks, int32_t frame) {
    // The scan relies on ascending order. With bookmarks 5, 12 and 20, frame 12 gives 1, frame 13
    // gives 2, and frame 30 gives 3, which equals the count and makes an insertion append.
    int32_t index = 0;
    while (index < marks.Count() && marks[index] < frame)
        ++index;
    return index;
}

// A script can walk the bookmarks by asking for 0, 1, 2 and so on until the answer is "none".
// Without a project the first answer is already "none".
void CvBookmarksEnum(cCommandContext& context, const cWString& arguments) {
    const cMultiProject* clip = GetCurrentProject();
    const int32_t index = arguments.ToInt();
    if (clip == nullptr || index < 0 || index >= clip->mMarks.Count()) {
        AppendCommandResult(context, u"none");
        return;
    }
    AppendCommandResult(context, cWString::Format(u"%d", clip->mMarks[index]));
}

// Adds (add), removes (remove) or toggles (both) the bookmark of the frame.
void ChangeBookmark(const cWString& arguments, bool add, bool remove) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    const int32_t frame = arguments.ToInt();
    cValueArray<int32_t>& marks = clip->mMarks;
    const int32_t index = BookmarkPosition(marks, frame);
    // The position may equal the count, so it is checked before the element is read.
    const bool present = index < marks.Count() && marks[index] == frame;
    // With both flags set, presence alone decides between removing and inserting. Setting an
    // existing bookmark or clearing an absent one falls through to the plain return and refreshes
    // nothing. Inserting at the found position keeps the list ascending and free of duplicates, as
    // BookmarkPosition needs.
    if (present && remove)
        marks.RemoveRange(index, 1);
    else if (!present && add)
        marks.InsertAt(index, frame);
    else
        return;
    RefreshAfterBookmarks();
}

void CvBookmarkSet(cCommandContext& /*context*/, const cWString& arguments) {
    ChangeBookmark(arguments, true, false);
}

void CvBookmarkClear(cCommandContext& /*context*/, const cWString& arguments) {
    ChangeBookmark(arguments, false, true);
}

void CvBookmarkToggle(cCommandContext& /*context*/, const cWString& arguments) {
    ChangeBookmark(arguments, true, true);
}

void CvBookmarkNext(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    GoToNextBookmark();
}

void CvBookmarkPrev(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    GoToPreviousBookmark();
}

// ---- Mark-in and mark-out ----------------------------------------------------------------------------------------

struct cMark {
    // The frame is carried along even while the mark is disabled: "clear" turns the flag off and
    // leaves the frame as it was.
    bool enabled = false;
    int32_t frame = 0;
};

// The rest of the text after a frame and "set" or "clear": the frame (when the word begins with a digit, which also
// enables the mark) and the flag.
cMark ParseMark(const cWString& text, cMark mark) {
    // The mark passed in supplies whatever the text leaves out. Starting from frame 10 disabled,
    // "25" gives 25 enabled, "25 clear" gives 25 disabled and "set" gives 10 enabled.
    cWString word;
    cWString rest = ExtractQuotedWord(text, word);
    // A minus sign is not a digit, so "-5" is taken for the flag word, matches neither flag and
    // leaves the mark unchanged.
    if (!word.IsEmpty() && word[0] >= u'0' && word[0] <= u'9') {
        mark.frame = word.ToInt();
        mark.enabled = true;
        rest = ExtractQuotedWord(rest, word);
    }
    if (BeginsWith(word, u"set"))
        mark.enabled = true;
    else if (BeginsWith(word, u"cle"))
        mark.enabled = false;
    return mark;
}

cWString MarkAnswer(const cMark& mark) {
    // The flag word ends in a blank that is part of the answer: frame 25 enabled reads "25 set ".
    return cWString::Format(u"%d %ls", mark.frame, mark.enabled ? u"set " : u"clear ");
}

// Text beginning with "project" addresses the whole document; otherwise the current clip is meant,
// with or without a word beginning with "cli" in front. The old mark is answered first and the
// remaining words are then laid over it, so a call without further words only reads.
void MarkInOut(cCommandContext& context, const cWString& arguments, bool in) {
    cWString text = arguments;
    // BeginsWith compares from the first character, so a leading blank would hide the scope word.
    text.TrimLeft();
    cWString word;
    if (BeginsWith(text, u"project")) {
        text = ExtractQuotedWord(text, word);
        cStoryboard* document = GetCurrentStoryboard();
        if (document == nullptr) {
            AppendCommandError(context, -1);
            return;
        }
        const cMark before = in ? cMark{document->IsMarkInEnabled(), document->GetMarkInFrame()}
                                : cMark{document->IsMarkOutEnabled(), document->GetMarkOutFrame()};
        AppendCommandResult(context, cWString(u"project ") + MarkAnswer(before));
        const cMark after = ParseMark(text, before);
        // A pure query ends here, before the document's setters are called.
        if (after.enabled == before.enabled && after.frame == before.frame)
            return;
        if (in) {
            document->SetMarkInEnabled(after.enabled);
            document->SetMarkInFrame(after.frame);
        } else {
            document->SetMarkOutEnabled(after.enabled);
            document->SetMarkOutFrame(after.frame);
        }
        RefreshLayerPanel(false);
        return;
    }
    // Left in place, this word would be parsed as the flag and a frame after it would never be
    // read. "clear" is not swallowed, as it begins with "cle" and not with "cli".
    if (BeginsWith(text, u"cli"))
        text = ExtractQuotedWord(text, word);
    cMultiProject* project = GetCurrentProject();
    cStoryboard::cDrawing* clip = project != nullptr ? project->mDrawing : nullptr;
    if (clip == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    const cMark before = in ? cMark{clip->IsMarkInEnabled(), clip->GetMarkInPosition()}
                            : cMark{clip->IsMarkOutEnabled(), clip->GetMarkOutFrame()};
    AppendCommandResult(context, MarkAnswer(before));
    const cMark after = ParseMark(text, before);
    // An unchanged mark records nothing.
    if (in)
        clip->SetMarkIn(after.enabled, after.frame);
    else
        clip->SetMarkOut(after.enabled, after.frame);
    if (after.enabled != before.enabled || after.frame != before.frame)
        RefreshLayerPanel(false);
}

void CvMarkIn(cCommandContext& context, const cWString& arguments) {
    MarkInOut(context, arguments, true);
}

void CvMarkOut(cCommandContext& context, const cWString& arguments) {
    MarkInOut(context, arguments, false);
}

// ---- The light table --------------------------------------------------------------------------------------------

// The light-table state before the change in its text form; the words change it, the panel and the current image
// follow.
void CvLightTableMode(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, SetLightTableFromScript(GetLightTableSettings(), arguments));
}

} // namespace

// The handlers above are local to this source file, so scripts reach them only through these
// bindings; a new handler needs its own line here.
void InstallMarkCommands() {
    SetCommandHandler("cv_layermarkget", CvLayerMarkGet);
    SetCommandHandler("cv_layermarkset", CvLayerMarkSet);
    SetCommandHandler("cv_instancegetname", CvInstanceGetName);
    SetCommandHandler("cv_instancesetname", CvInstanceSetName);
    SetCommandHandler("cv_instancename", CvInstanceName);
    SetCommandHandler("cv_layerprebehavior", CvLayerPreBehavior);
    SetCommandHandler("cv_layerpostbehavior", CvLayerPostBehavior);
    SetCommandHandler("cv_bookmarksenum", CvBookmarksEnum);
    SetCommandHandler("cv_bookmarkset", CvBookmarkSet);
    SetCommandHandler("cv_bookmarkclear", CvBookmarkClear);
    SetCommandHandler("cv_bookmarktoggle", CvBookmarkToggle);
    SetCommandHandler("cv_bookmarknext", CvBookmarkNext);
    SetCommandHandler("cv_bookmarkprev", CvBookmarkPrev);
    SetCommandHandler("cv_markin", CvMarkIn);
    SetCommandHandler("cv_markout", CvMarkOut);
    SetCommandHandler("cv_lighttablemode", CvLightTableMode);
    InstallNoteCommands();
}
