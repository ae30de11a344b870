/*
 * Two script commands, one loading an image sequence as a layer and one saving frames of the clip.
 * Both pass the file name through ResolveScriptFilePath and leave the file work to the sequence
 * functions. Loading takes its options in any order after the name, then selects the layer inside
 * an undo group and answers with a frame count. Saving chooses its call by the number of arguments
 * and reports only success or failure.
 */
#include "script/sequence_commands.h"

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "formats/sequence_saving.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "playback/sequence_loading.h"
#include "script/command_shared.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"

namespace {

// The undo step of a loaded sequence.
constexpr uint32_t kStepLoadSequence = 11085035;

// True when the text begins with the first `length` characters of the word, ignoring case.
bool FrontIs(const cWString& text, const char* word, int32_t length) {
    if (text.Length() < length)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        // Only the text is folded, so callers must pass the word in lower case, and a length no
        // greater than the word's.
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(word[i]))
            return false;
    }
    return true;
}

} // namespace

void CvLoadSequence(cCommandContext& context, const cWString& arguments) {
    cWString name;
    cWString rest = ExtractQuotedWord(arguments, name);
    if (name.IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    int32_t fieldMode = 0;
    bool stretch = false;
    bool time = false;
    bool preload = false;
    int32_t numbers[2] = {0, 0};
    int32_t numbersRead = 0;
    for (;;) {
        rest.TrimLeft();
        if (rest.IsEmpty())
            break;
        // Short prefixes are enough: "low" and "LOWER" both give field mode 1. If both field words
        // occur, the last one wins.
        if (FrontIs(rest, "lower", 3))
            fieldMode = 1;
        else if (FrontIs(rest, "upper", 3))
            fieldMode = 2;
        else if (FrontIs(rest, "stre", 3))
            stretch = true;
        else if (FrontIs(rest, "time", 3))
            time = true;
        else if (FrontIs(rest, "preload", 4))
            preload = true;
        cWString word;
        rest = ExtractQuotedWord(rest, word);
        // Numbers may stand between option words: "10 lower 25" gives first 10 and count 25. A
        // word starting with "-" is skipped, as is a third number; missing ones stay 0.
        if (!word.IsEmpty() && word[0] >= u'0' && word[0] <= u'9' && numbersRead < 2)
            numbers[numbersRead++] = word.ToInt();
    }
    const int32_t first = numbers[0];
    const int32_t count = numbers[1] < 0 ? 0 : numbers[1];

    const cFilePath path = ResolveScriptFilePath(name);
    const int32_t id =
        LoadSequenceCommand(path.GetNarrowText(), fieldMode, stretch, false, time, first, count, preload);
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = id != 0 ? cMultiProject::FindLayerById(clip, id) : nullptr;
    // A failed load answers "-1" as a result, whereas a missing name is reported through
    // AppendCommandError.
    if (layer == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    if (!preload)
        layer->mAllIcons = 0;
    const int32_t opened = BeginUndoGroup();
    PushLayerOrderUndo(layer);
    SelectLayerAndFrame(layer, GetCurrentFrame(clip));
    // The group is closed only if BeginUndoGroup returned nonzero, keeping the two calls paired.
    if (opened != 0)
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepLoadSequence));
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
    // Both end frames count: frames 5 to 9 give 5.
    AppendCommandResult(context, cWString::Format(u"%d", layer->mLastFrame - layer->mFirstFrame + 1));
}

void CvSaveSequence(cCommandContext& context, const cWString& arguments) {
    cWStringList items;
    SplitArguments(items, arguments);
    // Stays false for zero or two arguments, which therefore report -1 without saving.
    bool saved = false;
    // Painting still pending goes into the image before the frames are rendered.
    if (items.Count() == 1 || items.Count() >= 3)
        ToolContextChanged(0);
    if (items.Count() == 1)
        saved = SaveClipSequence(ResolveScriptFilePath(items[0]));
    else if (items.Count() >= 3)
        saved = SaveClipRange(ResolveScriptFilePath(items[0]), items[1].ToInt(), items[2].ToInt());
    AppendCommandError(context, saved ? 0 : -1);
}
