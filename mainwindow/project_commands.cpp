/*
 * Carries out script commands on whole projects: a handler splits its argument text into words,
 * finds the project, acts on it and, where the command has an answer, appends it as text to the
 * command's context. Projects are looked up afresh in the open list on each call, so the
 * identifier of a closed project simply finds nothing. Camera renders and sequence saves go
 * through function pointers held in one shared variable, which must be set before those two
 * commands can succeed. The handlers are reached through the command table once
 * InstallProjectCommands has run.
 */
#include "mainwindow/project_commands.h"

#include <cstdint>
#include <cwctype>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/internal/text_change_undo.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// Both pointers start out null, so the handlers test them before calling.
cProjectCommandSeams gProjectSeams;
// The undo step of the save-dependencies option switched.
constexpr uint32_t kTextSaveDependencies = 10528511;

// The identifier text of an open project, compared with the identifiers of the open projects in their list order.
cStoryboard* FindOpenProject(const cWString& text) {
    cPointerArray& projects = GetOpenProjects();
    for (int32_t i = 0; i < projects.Count(); ++i) {
        auto* project = static_cast<cStoryboard*>(projects[i]);
        // Compares text, not parsed identifiers, so the argument has to be spelled as ToText
        // writes it.
        if (project->GetUniqueId().ToText() == text)
            return project;
    }
    return nullptr;
}

// Checks the form only. A well-formed identifier may still name no open project, and callers treat
// that differently from a word that is no identifier.
bool IsIdentifier(const cWString& text) {
    return cGUID::IsValidString(text);
}

// Drops the rest of the arguments, which ExtractQuotedWord returns. Quotes let the word contain
// spaces, and empty arguments give an empty word.
cWString FirstWord(const cWString& arguments) {
    cWString word;
    ExtractQuotedWord(arguments, word);
    return word;
}

void CvProjectCurrentId(cCommandContext& context, const cWString& /*arguments*/) {
    const cStoryboard* project = GetCurrentStoryboard();
    AppendCommandResult(context, project ? project->GetUniqueId().ToText() : cWString());
}

// The index follows the order of the open list, and an index outside it answers "none", so a
// script can count up from 0 until it reads that word.
void CvProjectEnumId(cCommandContext& context, const cWString& arguments) {
    const int32_t index = arguments.ToInt();
    cPointerArray& projects = GetOpenProjects();
    if (index < 0 || index >= projects.Count()) {
        AppendCommandResult(context, u"none");
        return;
    }
    AppendCommandResult(context, static_cast<cStoryboard*>(projects[index])->GetUniqueId().ToText());
}

// A word that is no identifier, or no word, means the current project, but a well-formed
// identifier that is not open answers empty text rather than describing another project.
void CvProjectInfo(cCommandContext& context, const cWString& arguments) {
    const cWString word = FirstWord(arguments);
    cStoryboard* project = IsIdentifier(word) ? FindOpenProject(word) : GetCurrentStoryboard();
    if (!project) {
        AppendCommandResult(context, cWString());
        return;
    }
    // The camera's settings: a crop or a resize changes the document's size, not the format it is filmed in.
    const cStoryboardCamera& camera = project->GetCamera();
    const int32_t field = camera.fieldOrder;
    // Codes other than 1 and 2 read as "none". The trailing blank separates the word from the
    // start frame.
    const char16_t* fieldWord = field == 1 ? u"lower " : field == 2 ? u"upper " : u"none ";
    const double ratio = camera.pixelAspectRatio;
    // The path is quoted so that one with spaces remains a single word for the script.
    cWString answer(u"\"");
    // A project without a file has an empty path.
    if (project->GetPath().GetComponentCount() > 0)
        answer += project->GetPath().GetText();
    answer += u"\" ";
    // The camera keeps the inverse of the aspect scripts use: a project made with aspect 2 stores
    // 0.5 and reads back as 2.000000. A stored 0 is answered as 0 instead of being divided by.
    answer += cWString::Format(u"%d %d %f %f ", camera.width, camera.height, ratio != 0.0 ? 1.0 / ratio : 0.0,
                               camera.frameRate);
    answer += fieldWord;
    answer += cWString::Format(u"%d", project->GetStartFrame());
    AppendCommandResult(context, answer);
}

// Has no fallback and no answer: anything but the identifier of an open project leaves the current
// one as it is.
void CvProjectSelect(cCommandContext& /*context*/, const cWString& arguments) {
    const cWString word = FirstWord(arguments);
    if (!IsIdentifier(word))
        return;
    if (cStoryboard* project = FindOpenProject(word))
        project->Activate();
}

// Expects path, width, height, pixel aspect, frame rate, field order and start frame, in that
// order. Absent words stay empty and read as 0, which is refused for the sizes and replaced by a
// default for aspect and rate.
void CvProjectNew(cCommandContext& context, const cWString& arguments) {
    cWString words[7];
    cWString rest = arguments;
    for (cWString& word : words) {
        rest.TrimLeft();
        rest = ExtractQuotedWord(rest, word);
    }
    const int32_t width = words[1].ToInt();
    const int32_t height = words[2].ToInt();
    double aspect = words[3].ToDouble();
    double rate = words[4].ToDouble();
    // A 0 stands for the default here. It must be replaced before the limits are applied, since
    // those treat the value as a real number and hold tiny ones to the minimum.
    if (aspect == 0.0)
        aspect = 1.0;
    if (rate == 0.0)
        rate = 25.0;
    // The same codes CvProjectInfo turns back into words; an unknown word counts as no field
    // order.
    const int32_t field = words[5].EqualsNoCase(u"lower") ? 1 : words[5].EqualsNoCase(u"upper") ? 2 : 0;
    const int32_t start = words[6].ToInt();
    // A larger size is refused before anything is allocated for it, a rate or an aspect that is no number too; far
    // ones are held as the new-project panel holds them.
    const bool numbers = HoldCommandNumber(aspect, kCommandMinPixelAspect, kCommandMaxPixelAspect) &&
                         HoldCommandNumber(rate, kCommandMinFrameRate, kCommandMaxFrameRate);
    if (!numbers || width <= 0 || height <= 0 || width > kCommandMaxProjectSide || height > kCommandMaxProjectSide) {
        AppendCommandResult(context, cWString());
        return;
    }
    // The division is sound because a zero aspect was replaced and the rest held within the limits
    // above. Aspect 2 is passed on as 0.5.
    auto* project = new cStoryboard(width, height, rate, 1.0 / aspect, field, start, false);
    // A project without content is deleted here, before it gets a path or becomes current, so a
    // failed creation leaves the current project in place.
    if (!cStoryboard::HasContent(project)) {
        delete project;
        AppendCommandResult(context, cWString());
        return;
    }
    project->SetFilePath(MakeScriptFilePath(words[0]));
    project->Activate();
    AppendCommandResult(context, project->GetUniqueId().ToText());
}

// Only an empty argument means the current project. A mistyped word closes nothing, where falling
// back would close the project being worked on.
void CvProjectClose(cCommandContext& /*context*/, const cWString& arguments) {
    const cWString word = FirstWord(arguments);
    cStoryboard* project = nullptr;
    if (word.IsEmpty())
        project = GetCurrentStoryboard();
    else if (IsIdentifier(word))
        project = FindOpenProject(word);
    if (project)
        project->Close();
}

// Answers "0" both without a current project and when the copy cannot be made; otherwise the copy
// becomes current.
void CvProjectDuplicate(cCommandContext& context, const cWString& /*arguments*/) {
    cStoryboard* project = GetCurrentStoryboard();
    cStoryboard* copy = project ? project->Duplicate() : nullptr;
    if (!copy) {
        AppendCommandResult(context, u"0");
        return;
    }
    copy->Activate();
    AppendCommandResult(context, copy->GetUniqueId().ToText());
}

void CvProjectRenderCamera(cCommandContext& context, const cWString& arguments) {
    const cWString word = FirstWord(arguments);
    // No word picks the current project, while a word that is no identifier picks none and ends in
    // "error".
    cStoryboard* project = word.IsEmpty()       ? GetCurrentStoryboard()
                           : IsIdentifier(word) ? FindOpenProject(word)
                                                : nullptr;
    cStoryboard* render =
        project && gProjectSeams.renderThroughCamera ? gProjectSeams.renderThroughCamera(project) : nullptr;
    if (!render) {
        AppendCommandResult(context, u"error");
        return;
    }
    render->Activate();
    AppendCommandResult(context, render->GetUniqueId().ToText());
}

// A word of decimal digits only (a negative number is not one).
bool IsDigits(const cWString& word) {
    // Without this test an empty word would pass the loop below and count as a number.
    if (word.IsEmpty())
        return false;
    for (int32_t i = 0; i < word.Length(); ++i)
        if (word[i] < u'0' || word[i] > u'9')
            return false;
    return true;
}

void CvProjectSaveSequence(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    cStoryboard* project = GetCurrentStoryboard();
    if (words.Count() == 0 || !project) {
        AppendCommandResult(context, u"-1");
        return;
    }
    // The first word is the path whatever it says, so options are looked for from the second on.
    const cFilePath path = ResolveScriptFilePath(words[0]);
    int32_t first = 0;
    // Both ends are inclusive: a project of 50 frames gives 0 to 49 by default.
    int32_t last = project->GetTotalDuration() - 1;
    bool camera = false;
    for (int32_t i = 1; i < words.Count(); ++i) {
        if (words[i].EqualsNoCase(u"camera")) {
            camera = true;
        } else if (IsDigits(words[i]) && i + 1 < words.Count() && IsDigits(words[i + 1])) {
            // Numbers count only as a neighbouring pair, and the extra step skips the second one.
            // In "4x 6 -2 8 camera" neither 6 nor 8 has a digit word after it, so the whole
            // project is saved. A later pair replaces an earlier one.
            first = words[i].ToInt();
            last = words[i + 1].ToInt();
            ++i;
        }
    }
    // The range is handed over as given, even with first above last; the seam's result decides the
    // answer.
    const bool saved = gProjectSeams.saveSequence && gProjectSeams.saveSequence(project, path, first, last, camera);
    AppendCommandResult(context, saved ? u"0" : u"-1");
}

void CvProjectCurrentFrame(cCommandContext& context, const cWString& arguments) {
    cStoryboard* project = GetCurrentStoryboard();
    cStoryboard::cDrawing* drawing = project ? project->GetCurrentDrawing() : nullptr;
    if (!drawing || !drawing->GetContent()) {
        AppendCommandResult(context, cWString());
        return;
    }
    // Answered before the arguments are looked at, so a hidden drawing also blocks the move.
    if (drawing->IsHidden()) {
        AppendCommandResult(context, u"hidden");
        return;
    }
    // The answer is the position before any move. Clip frame 12 in a drawing that starts at 20
    // with its mark-in at 10 gives 12 + 20 - 10 = 22.
    AppendCommandResult(context,
                        cWString::Format(u"%d", drawing->GetContent()->mCurrentFrame +
                                                    drawing->GetStoryboardPosition() - drawing->GetMarkInFrame()));
    const cWString word = FirstWord(arguments);
    if (word.IsEmpty())
        return;
    const int32_t frame = word.ToInt();
    cStoryboard::cDrawing* target = project->GetDrawingAtFrame(frame);
    if (!target)
        return;
    // The clip's frame, reckoned wide, then clipped to that clip.
    const int64_t clipFrame = int64_t(frame) + target->GetMarkInFrame() - target->GetStoryboardPosition();
    project->ActivateDrawingFrame(target, ClipCommandFrame(target->GetContent(), double(clipFrame), kCommandFramesPastClip));
}

void CvProjectSaveDependencies(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0) {
        AppendCommandResult(context, u"-1");
        return;
    }
    // The word count is checked before the identifier, so three words answer "-3" even when the
    // first names no project.
    if (words.Count() >= 3) {
        AppendCommandResult(context, u"-3");
        return;
    }
    cStoryboard* project = IsIdentifier(words[0]) ? FindOpenProject(words[0]) : nullptr;
    if (!project) {
        AppendCommandResult(context, u"-2");
        return;
    }
    // Read before the switch, because the command answers the old state: "on" for a project that
    // is off answers 0.
    const bool flag = project->GetSaveDependencies();
    if (words.Count() == 2) {
        const cWString& value = words[1];
        // These words are compared exactly, so "TRUE" changes nothing and the command still
        // answers the state.
        if (value == u"1" || value == u"true" || value == u"on")
            SetProjectSaveDependencies(project, true);
        else if (value == u"0" || value == u"false" || value == u"off")
            SetProjectSaveDependencies(project, false);
        else if (value == u"toggle")
            SetProjectSaveDependencies(project, !flag);
    }
    AppendCommandResult(context, cWString::Format(u"%d", flag ? 1 : 0));
}

} // namespace

void SetProjectCommandSeams(const cProjectCommandSeams& seams) {
    gProjectSeams = seams;
}

void SetProjectSaveDependencies(cStoryboard* project, bool on) {
    // An unchanged option returns early, so the history gets no step that does nothing.
    if (project == nullptr || project->GetSaveDependencies() == on)
        return;
    // Undo and redo call this setter directly rather than the function around it, so replaying a
    // step records no new one.
    project->SetSaveDependencies(on);
    // The step's texts are the option's states; the step goes with the project's history.
    cTextChangeUndo::Record(
        kTextSaveDependencies, project->GetUndoHistory(),
        [project](const cWString& state) { project->SetSaveDependencies(state == u"1"); }, cWString(on ? u"0" : u"1"),
        cWString(on ? u"1" : u"0"));
}

// The names must match rows of the command table. Running it again just sets the same handlers.
void InstallProjectCommands() {
    SetCommandHandler("cv_projectcurrentid", CvProjectCurrentId);
    SetCommandHandler("cv_projectenumid", CvProjectEnumId);
    SetCommandHandler("cv_projectinfo", CvProjectInfo);
    SetCommandHandler("cv_projectselect", CvProjectSelect);
    SetCommandHandler("cv_projectnew", CvProjectNew);
    SetCommandHandler("cv_projectclose", CvProjectClose);
    SetCommandHandler("cv_projectduplicate", CvProjectDuplicate);
    SetCommandHandler("cv_projectrendercamera", CvProjectRenderCamera);
    SetCommandHandler("cv_projectsavesequence", CvProjectSaveSequence);
    SetCommandHandler("cv_projectcurrentframe", CvProjectCurrentFrame);
    SetCommandHandler("cv_projectsavedependencies", CvProjectSaveDependencies);
}
