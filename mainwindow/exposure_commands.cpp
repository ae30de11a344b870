#include "mainwindow/exposure_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "document/clip_frame_rate.h"
#include "document/clip_views.h"
#include "document/document.h"
#include "document/storyboard/document_conversion.h"
#include "document/exposure_actions.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/time_code.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "platform/wide_text.h"
#include "playback/remote_control.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// The longest exposure a script may ask for: the same bound the exposure-length requester gives the user, so that a
// script's count never asks the layer for an unbounded number of entries.
constexpr int32_t kLargestExposure = 300000;
// The frame argument of cv_exposureset that names the current frame.
constexpr int32_t kCurrentFrameWord = -999999;

// A frame of the current layer that repeats the image of the frame before; frames outside the layer are not.
bool IsExposureFrame(const cLayer* layer, int32_t frame) {
    return layer != nullptr && !layer->IsOutside(frame) && layer->IsExposure(frame);
}

// The exposure mark of a frame is the instance count of its image entry; only sequence and scribbles layers keep one.
bool KeepsExposureMarks(const cLayer* layer) {
    return layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles;
}

int32_t ExposureMark(const cLayer* layer, int32_t frame) {
    return KeepsExposureMarks(layer) ? layer->GetInstanceCount(frame) : 0;
}

void CvExposureInfo(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const cLayer* layer = GetCurrentLayer(nullptr);
    const int32_t frame = CommandIntArgs[0];
    if (layer == nullptr || layer->IsOutside(frame)) {
        AppendCommandResult(context, u"None");
        return;
    }
    if (!layer->IsExposure(frame)) {
        AppendCommandResult(context, u"Head");
        return;
    }
    AppendCommandResult(context, cWString::Format(u"Exposure %d %d", ExposureMark(layer, frame), 0));
}

void CvExposureNext(cCommandContext& context, const cWString& /*arguments*/) {
    cLayer* layer = GetCurrentLayer(nullptr);
    if (layer != nullptr) {
        int32_t frame = GetCurrentFrame(nullptr) + 1;
        // The run of exposure frames ends inside the layer, so the walk is bounded by its last frame.
        while (IsExposureFrame(layer, frame)) {
            ++frame;
        }
        GoToFrame(layer, frame);
    }
    AppendCommandResult(context, cWString::Format(u"%d", GetCurrentFrame(nullptr)));
}

void CvExposurePrev(cCommandContext& context, const cWString& /*arguments*/) {
    cLayer* layer = GetCurrentLayer(nullptr);
    if (layer != nullptr) {
        int32_t frame = GetCurrentFrame(nullptr);
        while (IsExposureFrame(layer, frame)) {
            --frame;
        }
        --frame;
        while (IsExposureFrame(layer, frame)) {
            --frame;
        }
        GoToFrame(layer, frame);
    }
    AppendCommandResult(context, cWString::Format(u"%d", GetCurrentFrame(nullptr)));
}

void CvExposureBreak(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    cLayer* layer = GetCurrentLayer(nullptr);
    const int32_t frame = CommandIntArgs[0];
    // Only a held frame is broken: the undo record turns the frame back into a repeat, which would drop the image
    // of a frame that already had one of its own.
    if (!IsExposureFrame(layer, frame)) {
        return;
    }
    PushBreakInstancesUndo(layer, frame);
    layer->BreakExposure(frame);
}

void CvExposureAdd(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = GetCurrentLayer(nullptr);
    const int32_t frame = CommandIntArgs[0];
    const int32_t count = CommandIntArgs[1] < 2 ? 1 : CommandIntArgs[1];
    if (clip == nullptr || layer == nullptr || layer->IsOutside(frame) || !clip->IsLayerUnlocked(layer) ||
        count > kLargestExposure) {
        return;
    }
    layer->AddExposures(frame, count);
    RefreshLayerPanel(false);
    RefreshCurrentImage(false);
}

void CvExposureSet(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    const int32_t frame = CommandIntArgs[0] == kCurrentFrameWord ? GetCurrentFrame(nullptr) : CommandIntArgs[0];
    if (CommandIntArgs[1] > kLargestExposure) {
        return;
    }
    SetFrameRepeat(frame, CommandIntArgs[1]);
}

void CvExposureFauxFixe(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    cLayer* layer = GetCurrentLayer(nullptr);
    const int32_t frame = CommandIntArgs[0];
    if (!IsExposureFrame(layer, frame)) {
        AppendCommandResult(context, u"0 0");
        return;
    }
    const int32_t old = ExposureMark(layer, frame);
    if (KeepsExposureMarks(layer)) {
        SetExposureInstanceCount(GetCurrentProject(), layer, frame, CommandIntArgs[1]);
        RefreshLayerPanel(false);
    }
    AppendCommandResult(context, cWString::Format(u"%d %d", old, 0));
}

void CvGetField(cCommandContext& context, const cWString& /*arguments*/) {
    const cMultiProject* clip = GetCurrentProject();
    static constexpr const char16_t* kOrders[] = {u"none", u"lower", u"upper"};
    const int32_t order = clip != nullptr ? clip->mFieldOrder : 0;
    AppendCommandResult(context, order >= 0 && order <= 2 ? kOrders[order] : u"");
}

void CvTcMode(cCommandContext& context, const cWString& arguments) {
    const int32_t old = GetFrameDisplayMode();
    AppendCommandResult(context, old == 0 ? u"frame" : old == 1 ? u"timecode" : u"");
    if (nWideText::CompareNoCase(arguments.Text(), u"frame", 5) == 0) {
        SetDisplayMode(0);
        RefreshLayerPanel(false);
    } else if (nWideText::CompareNoCase(arguments.Text(), u"timecode", 8) == 0) {
        SetDisplayMode(1);
        RefreshLayerPanel(false);
    }
}

void CvStartFrame(cCommandContext& context, const cWString& arguments) {
    cMultiProject* clip = GetCurrentProject();
    AppendCommandResult(context, cWString::Format(u"%d", clip != nullptr ? clip->GetStartFrame() : 0));
    cWString text = arguments;
    text.TrimLeft();
    if (clip == nullptr || text.IsEmpty()) {
        return;
    }
    ParseCommandNumbers(text, 1);
    clip->SetStartFrame(CommandIntArgs[0]);
    RefreshLayerPanel(false);
}

// The rate a document's playback previews at when a script set one apart from its frame rate. It is kept for one
// document, named by its unique identifier so that a closed document's record never reaches freed memory; any other
// document previews at its own frame rate.
struct cPreviewRate {
    cWString documentId;
    double rate = 0.0;
};
cPreviewRate gPreviewRate;

double GetPlaybackRate(const cStoryboard* document) {
    if (document == nullptr) {
        return 24.0;
    }
    if (const cRemoteControl* remote = document->GetRemoteControl(); remote != nullptr) {
        return remote->GetEffectiveRate();
    }
    if (gPreviewRate.rate != 0.0 && gPreviewRate.documentId == document->GetUniqueId().ToText()) {
        return gPreviewRate.rate;
    }
    return document->GetFrameRate();
}

// Stores the preview rate within 0.5 to 200 and redraws the document's transport panels.
void SetPlaybackRate(cStoryboard* document, double rate) {
    if (cRemoteControl* remote = document->GetRemoteControl(); remote != nullptr) {
        // The transport keeps the rate, clamps it and tells its panels.
        remote->SetSpeed(rate);
        return;
    }
    gPreviewRate.documentId = document->GetUniqueId().ToText();
    gPreviewRate.rate = std::clamp(rate, 0.5, 200.0);
}

// cv_framerate rate [timestretch | preview | info]: sets the document frame rate (and previews at it), sets only
// the preview rate, or answers both rates. Without a positive rate nothing is answered or changed.
// The cursor shown while a converted copy is made.
constexpr int32_t kWaitCursorShape = 2;

void CvFrameRate(cCommandContext& context, const cWString& arguments) {
    cWString word;
    const cWString rest = ExtractQuotedWord(arguments, word);
    double rate = word.ToDouble();
    // The number reader takes "info" and "inf..." for infinity: such a word is not a rate. A finite rate is held to
    // the rates a clip plays at.
    if (!(rate > 0.0) || !HoldCommandNumber(rate, kCommandMinFrameRate, kCommandMaxFrameRate)) {
        return;
    }
    cWString form;
    ExtractQuotedWord(rest, form);
    cMultiProject* clip = GetCurrentProject();
    cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    const double documentRate = GetClipFrameRate(clip);
    const double previewRate = GetPlaybackRate(document);
    if (nWideText::CompareNoCase(form.Text(), u"info") == 0) {
        AppendCommandResult(context, cWString::Format(u"%f %f", documentRate, previewRate));
        return;
    }
    if (nWideText::CompareNoCase(form.Text(), u"preview") == 0) {
        AppendCommandResult(context, cWString::Format(u"%f preview", previewRate));
        if (document != nullptr) {
            SetPlaybackRate(document, rate);
        }
        return;
    }
    AppendCommandResult(context, cWString::Format(u"%f", documentRate));
    if (document == nullptr) {
        return;
    }
    if (nWideText::CompareNoCase(form.Text(), u"timestretch") == 0) {
        // A copy of the document at the new rate, its frames re-timed with blending, takes the document's place.
        int32_t cursor = 0;
        PushCursor(cursor, kWaitCursorShape);
        cStoryboard* copy =
            CreateConvertedCopy(document, document->GetWidth(), document->GetHeight(), document->GetFieldOrder(),
                                document->GetPixelAspectRatio(), rate, kConvertTimeStretch | kConvertBlend);
        PopCursor(cursor);
        if (copy == nullptr) {
            return;
        }
        copy->CopyIdentity(document, true);
        copy->Activate();
        RefreshLayerPanel(true);
        document->Close();
        return;
    }
    // The project file stores the document's rate, so the new rate is saved with it.
    document->mFrameRate = rate;
    // The document's rate is previewed at again.
    SetPlaybackRate(document, rate);
    NotifyViews(clip, cClipView::kEventFrameRate, 0);
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

struct cExposureCommand {
    const char* name;
    tCommandHandler handler;
};

constexpr cExposureCommand kExposureCommands[] = {
    {"cv_exposureinfo", CvExposureInfo},
    {"cv_exposurebreak", CvExposureBreak},
    {"cv_exposureadd", CvExposureAdd},
    {"cv_exposureset", CvExposureSet},
    {"cv_exposurenext", CvExposureNext},
    {"cv_exposureprev", CvExposurePrev},
    {"cv_exposurefauxfixe", CvExposureFauxFixe},
    {"cv_getfield", CvGetField},
    {"cv_tcmode", CvTcMode},
    {"cv_startframe", CvStartFrame},
    {"cv_framerate", CvFrameRate},
};

} // namespace

void InstallExposureCommands() {
    for (const cExposureCommand& command : kExposureCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
