/*
 * Carries out the recorder command on the current project's drawing recorder: the first word
 * chooses the action, and for start and mode a later word chooses the source to record.
 */
#include "script/recorder_commands.h"

#include "document/drawing_recorder.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "tools/framework/script_arguments.h"

namespace {

// Ignores case, so "Start" and "start" are the same word.
bool RecorderWordIs(const cWString& word, const char16_t* name) {
    return word.CompareNoCase(name) == 0;
}

// Any word other than "layer", an empty one included, means the display.
int32_t RecorderSourceOf(const cWString& word) {
    return RecorderWordIs(word, u"layer") ? cDrawingRecorder::kSourceLayer : cDrawingRecorder::kSourceDisplay;
}

} // namespace

void CvRecorder(cCommandContext& /*context*/, const cWString& arguments) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    cWString first;
    cWString second;
    cWString third;
    // The innermost call runs first and returns the rest of the text for the next word.
    ExtractQuotedWord(ExtractQuotedWord(ExtractQuotedWord(arguments, first), second), third);
    cDrawingRecorder* recorder = clip->GetDrawingRecorder();
    if (recorder == nullptr) {
        return;
    }
    if (RecorderWordIs(first, u"start")) {
        if (RecorderWordIs(second, u"layer") || RecorderWordIs(second, u"display")) {
            SetDrawingRecorderSource(RecorderSourceOf(second));
        } else {
            // The source may also be the third word; if that is not "layer" either, the display is
            // recorded.
            SetDrawingRecorderSource(RecorderSourceOf(third));
        }
        recorder->Start();
        return;
    }
    if (RecorderWordIs(first, u"mode")) {
        SetDrawingRecorderSource(RecorderSourceOf(second));
        return;
    }
    if (RecorderWordIs(first, u"stop")) {
        recorder->Stop();
    } else if (RecorderWordIs(first, u"save")) {
        recorder->SaveAsDrawing();
    } else if (RecorderWordIs(first, u"pause")) {
        recorder->Pause();
    } else if (RecorderWordIs(first, u"resume") || RecorderWordIs(first, u"unpause") ||
               RecorderWordIs(first, u"continue")) {
        recorder->Resume();
    }
    // Start and mode have returned by now; the other actions, and unknown words too, refresh the
    // panel.
    RefreshLayerPanel(true);
}
