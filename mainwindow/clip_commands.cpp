/*
 * Lets scripts list, inspect and edit the scenes and clips of the current project. Here a scene is
 * a cShot, a clip is a cDrawing, and the clip's content is a cMultiProject. Handlers turn an
 * identifier into an object through FindShotById or FindClip, where 0 stands for the current one,
 * and pass the work to the storyboard. Commands that both read and set a property save the old
 * value first and answer with it after the change. Name and text edits additionally go through
 * RecordClipText, so that they can be undone.
 */
#include "mainwindow/clip_commands.h"

#include <algorithm>
#include <functional>

#include "document/document.h"
#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "formats/clip_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/internal/text_change_undo.h"
#include "mainwindow/main_menu.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

using cShot = cStoryboard::cShot;
using cDrawing = cStoryboard::cDrawing;

// The selection kind of the clip selection in the storyboard.
constexpr int32_t kClipSelectionKind = 6;
// The undo step of a clip's name or text changed.
constexpr uint32_t kTextClipChange = 9580105;

// The scene of the current project with the identifier; 0 is the scene of the current clip.
cShot* FindShotById(int32_t id) {
    cStoryboard* project = GetCurrentStoryboard();
    if (!project)
        return nullptr;
    // Handled before the search, so 0 is not compared with the scenes' own identifiers. The result
    // is null if the project has no current clip.
    if (id == 0) {
        cDrawing* current = project->GetCurrentDrawing();
        return current ? current->mShot : nullptr;
    }
    for (int32_t i = 0; i < project->CountShots(); ++i) {
        cShot* shot = project->GetShot(i);
        if (shot->mId == id)
            return shot;
    }
    return nullptr;
}

// The clip of the current project with the identifier (0: the current clip), found by walking the project's scenes:
// a removed clip whose content an undo record still keeps is no longer in any scene, so its identifier finds nothing.
cDrawing* FindClip(int32_t id) {
    cStoryboard* project = GetCurrentStoryboard();
    if (!project)
        return nullptr;
    if (id == 0) {
        cDrawing* current = project->GetCurrentDrawing();
        // A drawing without content is treated as not found here and in the search below, so
        // callers can use GetContent without a test of their own.
        return current && current->GetContent() ? current : nullptr;
    }
    for (int32_t i = 0; i < project->CountShots(); ++i) {
        cShot* shot = project->GetShot(i);
        for (int32_t j = 0; j < shot->CountDrawings(); ++j) {
            cDrawing* drawing = shot->GetDrawing(j);
            if (drawing->GetContent() && drawing->GetClipId() == uint32_t(id))
                return drawing;
        }
    }
    return nullptr;
}

// Needed after changes made directly on a clip, so that the storyboard panel shows them.
void RefreshStoryboard() {
    nStoryboard::Hooks().RefreshStoryboardPanel(false);
}

cWString Decimal(int32_t value) {
    return cWString::Format(u"%d", value);
}

// Line breaks of a clip text are written as backslash-n in answers and arguments.
cWString EscapeLines(cWString text) {
    // The numbers are text lengths: one character for the line break, two for the backslash and
    // the n. A two-line text therefore comes out as a single line.
    text.ReplaceAll(u"\n", 1, u"\\n", 2);
    return text;
}

// The reverse of EscapeLines, applied to text that arrives from a script before it is stored.
cWString UnescapeLines(cWString text) {
    text.ReplaceAll(u"\\n", 2, u"\n", 1);
    return text;
}

// Selected when its flag is set while the clip selection is the input mode.
bool IsClipSelected(const cDrawing* drawing) {
    return drawing->IsSelected();
}

void CvSceneCurrentId(cCommandContext& context, const cWString& /*arguments*/) {
    cShot* shot = FindShotById(0);
    // Answers 0 when there is no current scene.
    AppendCommandResult(context, Decimal(shot ? shot->mId : 0));
}

// Takes a position in the scene list, not an identifier. Counting up from 0 until "none" gives the
// identifiers that the other scene commands accept.
void CvSceneEnumId(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const int32_t index = CommandIntArgs[0];
    cStoryboard* project = GetCurrentStoryboard();
    if (!project || index < 0 || index >= project->CountShots()) {
        AppendCommandResult(context, u"none");
        return;
    }
    AppendCommandResult(context, Decimal(project->GetShot(index)->mId));
}

// The new scene goes directly behind the current one: with the current scene at index 2 it is
// placed at index 3. Without a current scene nothing happens.
void CvSceneNew(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    cStoryboard* project = GetCurrentStoryboard();
    cShot* shot = FindShotById(0);
    if (project && shot)
        project->NewShot(project->GetShotIndex(shot) + 1, true);
}

void CvSceneDuplicate(cCommandContext& /*context*/, const cWString& arguments) {
    cShot* shot = FindShotById(arguments.ToInt());
    // A scene was found in the current storyboard, so that storyboard exists and needs no null
    // test. The same holds for the other handlers that use it after a successful lookup.
    if (shot)
        GetCurrentStoryboard()->DuplicateShot(shot);
}

// Takes a scene identifier and a target index.
void CvSceneMove(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    cShot* shot = FindShotById(CommandIntArgs[0]);
    if (!shot)
        return;
    cStoryboard* project = GetCurrentStoryboard();
    // A position outside the scene list puts the scene at its nearer end.
    const int32_t position = std::clamp(CommandIntArgs[1], 0, project->CountShots() - 1);
    // With four scenes, 9 becomes 3 and -2 becomes 0. The found scene guarantees a count of at
    // least 1, which keeps the clamp's upper bound from falling below its lower one. A scene
    // already in place is left alone, so no empty move is made.
    if (position != project->GetShotIndex(shot))
        project->MoveShot(shot, position);
}

void CvSceneClose(cCommandContext& /*context*/, const cWString& arguments) {
    cShot* shot = FindShotById(arguments.ToInt());
    if (shot)
        GetCurrentStoryboard()->RemoveShot(shot);
}

// Uses FindClip, so a current drawing without content also answers 0.
void CvClipCurrentId(cCommandContext& context, const cWString& /*arguments*/) {
    cDrawing* drawing = FindClip(0);
    AppendCommandResult(context, Decimal(drawing ? int32_t(drawing->GetClipId()) : 0));
}

// Takes a scene identifier and a position. Scene -1 counts through the clips of the whole project,
// 0 through those of the current scene, and another value through the scene with that identifier.
void CvClipEnumId(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    const int32_t sceneId = CommandIntArgs[0];
    const int32_t index = CommandIntArgs[1];
    cStoryboard* project = GetCurrentStoryboard();
    cDrawing* drawing = nullptr;
    // The negative index is ruled out once for both branches; each branch then tests the upper end
    // against its own list.
    if (project && index >= 0) {
        if (sceneId == -1) {
            if (index < project->GetDrawingCount())
                drawing = project->GetDrawingAt(index);
        } else if (cShot* shot = FindShotById(sceneId)) {
            if (index < shot->CountDrawings())
                drawing = shot->GetDrawing(index);
        }
    }
    AppendCommandResult(context, drawing ? Decimal(int32_t(drawing->GetClipId())) : cWString(u"none"));
}

void CvClipInfo(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    // This command accepts -1 as well as 0 for the current clip.
    const int32_t id = CommandIntArgs[0] == -1 ? 0 : CommandIntArgs[0];
    cDrawing* drawing = FindClip(id);
    if (!drawing) {
        AppendCommandError(context, 0);
        return;
    }
    const cMultiProject* content = drawing->GetContent();
    const int32_t first = content->GetFirstFrame();
    const int32_t last = content->GetLastFrame();
    // The answer is a run of keyword and value pairs. The name is inserted without quotes, so a
    // name with spaces spreads over several words.
    cWString text(u"Name ");
    text += content->mName;
    text += u" IsCurrent ";
    text += drawing->IsCurrent() ? u"1" : u"0";
    text += u" IsHidden ";
    text += drawing->IsHidden() ? u"1" : u"0";
    text += u" IsSelected ";
    text += IsClipSelected(drawing) ? u"1" : u"0";
    // A mark that is switched off is reported as the matching end of the clip: with frames 0 to 9
    // and no marks, MarkIn is 0 and MarkOut is 9.
    text += cWString::Format(u" StoryboardStartFrame %d FirstFrame %d LastFrame %d FrameCount %d MarkIn %d MarkOut %d "
                             u"ColorIdx %d",
                             drawing->GetStoryboardPosition(), first, last, drawing->GetClipLength(),
                             drawing->IsMarkInEnabled() ? drawing->GetMarkInPosition() : first,
                             drawing->IsMarkOutEnabled() ? drawing->GetMarkOutFrame() : last, drawing->GetColorIdx());
    AppendCommandResult(context, text);
    AppendCommandError(context, 0);
}

// Makes the clip the current one. The selection flag that CvClipSelection changes is a separate
// matter.
void CvClipSelect(cCommandContext& /*context*/, const cWString& arguments) {
    cDrawing* drawing = FindClip(arguments.ToInt());
    if (drawing)
        GetCurrentStoryboard()->ActivateDrawing(drawing);
}

// A clip's name or text changed by a command: an undo step of its project, which finds the clip by its identifier
// again (nothing once it is gone).
void RecordClipText(cDrawing* drawing, std::function<void(cDrawing&, const cWString&)> set, const cWString& before,
                    const cWString& after) {
    // Called once the clip already has its new text. Callers pass the text read back from the clip
    // as the new value, so the step holds what was actually stored.
    cStoryboard* project = drawing->GetStoryboard();
    // The step keeps the identifier rather than the pointer, because the clip may have been
    // removed by the time the step is undone.
    const auto id = int32_t(drawing->GetClipId());
    cTextChangeUndo::Record(
        kTextClipChange, project != nullptr ? project->GetUndoHistory() : nullptr,
        [id, set](const cWString& text) {
            // One function serves undo and redo, as only the text handed to it differs. The search
            // runs in the project that is current at that moment.
            if (cDrawing* clip = FindClip(id)) {
                set(*clip, text);
                RefreshStoryboard();
            }
        },
        before, after);
}

// The whole argument text becomes the name, spaces included, without being split into words. The
// new clip goes directly behind the current one in the same scene.
void CvClipNew(cCommandContext& /*context*/, const cWString& arguments) {
    cStoryboard* project = GetCurrentStoryboard();
    cDrawing* current = FindClip(0);
    if (!project || !current)
        return;
    cShot* shot = current->mShot;
    project->NewDrawing(shot, shot->GetDrawingIndex(current) + 1, true);
    cDrawing* made = project->GetCurrentDrawing();
    // NewDrawing's outcome is judged by whether the current clip has changed. Without this test, a
    // call that made no clip would rename the old one.
    if (made && made != current)
        made->SetName(arguments);
    UpdateMainTitle();
}

// Takes an identifier and an optional new name. With no words at all, the name of the current clip
// is answered.
void CvClipName(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    cDrawing* drawing = FindClip(words.Count() > 0 ? words[0].ToInt() : 0);
    if (!drawing || !drawing->GetContent())
        return;
    // A copy, not a reference, because SetName below changes the content's name and the old one is
    // still needed for the undo step and the answer.
    const cWString name = drawing->GetContent()->mName;
    if (words.Count() > 1) {
        drawing->SetName(words[1]);
        RecordClipText(drawing, [](cDrawing& clip, const cWString& text) { clip.SetName(text); }, name,
                       drawing->GetContent()->mName);
        // The current clip's name change calls for a new main window title; for another clip the
        // storyboard panel is refreshed instead.
        if (drawing->IsCurrent())
            UpdateMainTitle();
        else
            RefreshStoryboard();
    }
    AppendCommandResult(context, name);
}

// Takes the clip, the target scene and the position there. A target of 0 means the scene of the
// current clip, which need not be the scene of the clip being moved.
void CvClipMove(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 3);
    cDrawing* drawing = FindClip(CommandIntArgs[0]);
    cShot* target = FindShotById(CommandIntArgs[1]);
    if (!drawing || !target)
        return;
    // A position outside the target's clip list puts the clip at its nearer end.
    const int32_t count = target->CountDrawings() - (drawing->mShot == target ? 1 : 0);
    const int32_t position = std::clamp(CommandIntArgs[2], 0, std::max(count, 0));
    // Skips a move that would change nothing. The scene is compared first because the index has a
    // meaning only in the clip's own scene.
    if (drawing->mShot == target && position == target->GetDrawingIndex(drawing))
        return;
    GetCurrentStoryboard()->MoveDrawing(drawing, target, position);
}

void CvClipClose(cCommandContext& /*context*/, const cWString& arguments) {
    cDrawing* drawing = FindClip(arguments.ToInt());
    if (drawing)
        GetCurrentStoryboard()->RemoveDrawing(drawing);
}

void CvClipDuplicate(cCommandContext& /*context*/, const cWString& arguments) {
    cDrawing* drawing = FindClip(arguments.ToInt());
    if (drawing)
        GetCurrentStoryboard()->DuplicateDrawing(drawing);
}

// The three clip texts share one handler: the old text is answered, a given text replaces it.
void ClipText(cCommandContext& context, const cWString& arguments, const cWString& (cDrawing::*get)() const,
              void (cDrawing::*set)(const cWString&)) {
    // The first word is the identifier and everything after it is the text, so the text needs no
    // quotes. "12 She turns" sets the text of clip 12 to "She turns".
    cWString rest = arguments;
    const int32_t id = rest.ToInt();
    rest.TakeUntilSpace();
    rest.TrimLeft();
    cDrawing* drawing = FindClip(id);
    if (!drawing)
        return;
    // The getter returns a reference, so the old text is copied before the setter can replace it.
    const cWString old = (drawing->*get)();
    // With nothing after the identifier, the call only reads the text.
    if (!rest.IsEmpty()) {
        (drawing->*set)(UnescapeLines(rest));
        // The setter is captured as a member pointer, which lets the undo step change the same one
        // of the three texts later.
        RecordClipText(drawing, [set](cDrawing& clip, const cWString& text) { (clip.*set)(text); }, old,
                       (drawing->*get)());
        RefreshStoryboard();
    }
    // Escaped in the same form that the command accepts, so a script can store the answer and pass
    // it back.
    AppendCommandResult(context, EscapeLines(old));
}

// This handler and the next two differ only in the getter and setter they pass; the two must
// belong to the same text, or undo would write the old value into another one.
void CvClipAction(cCommandContext& context, const cWString& arguments) {
    ClipText(context, arguments, &cDrawing::GetAction, &cDrawing::SetAction);
}

void CvClipDialog(cCommandContext& context, const cWString& arguments) {
    ClipText(context, arguments, &cDrawing::GetDialog, &cDrawing::SetDialog);
}

void CvClipNote(cCommandContext& context, const cWString& arguments) {
    ClipText(context, arguments, &cDrawing::GetNote, &cDrawing::SetNote);
}

void CvClipColor(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    cDrawing* drawing = FindClip(words.Count() > 0 ? words[0].ToInt() : 0);
    if (!drawing)
        return;
    const int32_t old = drawing->GetColorIdx();
    if (words.Count() > 1) {
        // The storyboard call takes an array of clips and a count, so a single clip is passed as
        // the address of its pointer with the count 1.
        drawing->GetStoryboard()->SetDrawingsColor(&drawing, 1, words[1].ToInt());
        RefreshStoryboard();
    }
    AppendCommandResult(context, Decimal(old));
}

void CvClipHidden(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    cDrawing* drawing = FindClip(words.Count() > 0 ? words[0].ToInt() : 0);
    if (!drawing)
        return;
    const bool old = drawing->IsHidden();
    if (words.Count() > 1) {
        // A number other than 0 hides the clip, and 0 shows it.
        drawing->GetStoryboard()->HideDrawing(drawing, words[1].ToInt() != 0);
        RefreshStoryboard();
    }
    AppendCommandResult(context, old ? u"1" : u"0");
}

void CvClipSelection(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    // Here a missing identifier is answered with -1 instead of falling back to the current clip; a
    // written 0 still means the current one.
    cDrawing* drawing = words.Count() > 0 ? FindClip(words[0].ToInt()) : nullptr;
    if (!drawing) {
        AppendCommandResult(context, u"-1");
        return;
    }
    // Read before the selection kind is switched, because the switch can affect whether the clip
    // counts as selected.
    const bool old = IsClipSelected(drawing);
    if (words.Count() > 1) {
        // The flag counts only while clips are what is being selected, so this mode is set before
        // the flag is changed.
        SetSelectionKind(kClipSelectionKind);
        // "toggle" flips the stored flag. "1", "on" and "true" set it in either case of letters,
        // and other words, such as "off" or "0", clear it.
        const cWString& value = words[1];
        if (value.EqualsNoCase(u"toggle"))
            drawing->mSelected = drawing->mSelected != 0 ? 0 : 1;
        else if (value.EqualsNoCase(u"1") || value.EqualsNoCase(u"on") || value.EqualsNoCase(u"true"))
            drawing->mSelected = 1;
        else
            drawing->mSelected = 0;
        RefreshStoryboard();
    }
    AppendCommandResult(context, old ? u"1" : u"0");
}

// Saves the current clip and takes the whole argument as the file name, so spaces need no quotes.
// The outcome is reported as an error code: 0 when saved, -1 for an empty name, no current project
// or a failed save.
void CvClipSave(cCommandContext& context, const cWString& arguments) {
    if (arguments.IsEmpty() || !GetCurrentProject()) {
        AppendCommandError(context, -1);
        return;
    }
    AppendCommandError(context, SaveClipFile(MakeScriptFilePath(arguments)) ? 0 : -1);
}

} // namespace

void InstallClipCommands() {
    SetCommandHandler("cv_scenecurrentid", CvSceneCurrentId);
    SetCommandHandler("cv_sceneenumid", CvSceneEnumId);
    SetCommandHandler("cv_scenenew", CvSceneNew);
    SetCommandHandler("cv_sceneduplicate", CvSceneDuplicate);
    SetCommandHandler("cv_scenemove", CvSceneMove);
    SetCommandHandler("cv_sceneclose", CvSceneClose);
    SetCommandHandler("cv_clipcurrentid", CvClipCurrentId);
    SetCommandHandler("cv_clipenumid", CvClipEnumId);
    SetCommandHandler("cv_clipinfo", CvClipInfo);
    SetCommandHandler("cv_clipselect", CvClipSelect);
    SetCommandHandler("cv_clipnew", CvClipNew);
    SetCommandHandler("cv_clipname", CvClipName);
    SetCommandHandler("cv_clipmove", CvClipMove);
    SetCommandHandler("cv_clipclose", CvClipClose);
    SetCommandHandler("cv_clipduplicate", CvClipDuplicate);
    SetCommandHandler("cv_clipaction", CvClipAction);
    SetCommandHandler("cv_clipdialog", CvClipDialog);
    SetCommandHandler("cv_clipnote", CvClipNote);
    SetCommandHandler("cv_clipcolor", CvClipColor);
    SetCommandHandler("cv_cliphidden", CvClipHidden);
    SetCommandHandler("cv_clipselection", CvClipSelection);
    // Both names lead to the same handler, so scripts can use either one.
    SetCommandHandler("cv_saveclip", CvClipSave);
    SetCommandHandler("cv_clipsave", CvClipSave);
}
