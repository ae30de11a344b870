/*
 * Builds the one-line texts of the information bar from the current clip, its document and a layer
 * or key panel, and hands them to the main window's text hook. ShowLayerRangeInfo, ShowKeysInfo
 * and ShowTimeInfo join the project and clip parts with a part of their own, while ClipRangeInfo
 * shows the clip part by itself. The project and clip parts come back empty when no clip is
 * current, so a joined text just gets shorter. Ranges pass through RangeText and FormatClipFrame,
 * which format by the current document's frame rate. The one piece of state kept here is the
 * shortening hook.
 */
#include "document/view/position_info.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/document.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"

namespace {

constexpr uint32_t kTextProjectLabel = 11025093;
constexpr uint32_t kTextClipLabel = 25093;
constexpr uint32_t kTextLayerLabel = 25092;
constexpr uint32_t kTextKeysLabel = 25094;
constexpr uint32_t kTextCurrentFrame = 22187;
constexpr uint32_t kTextUnnamedClip = 25091;
using nEditConstants::kNameLayer;

// Between the project, clip and layer parts of a shown text.
const char16_t kFieldSeparator[] = u"            ";

// Frame rate of time codes when no document is current.
using nEditConstants::kDefaultFrameRate;

// While this is null, NameOrDefault returns names at full length whatever the width.
tShortenTextHook gShortenText = nullptr;

using nEditSupport::Localized;

// " [ first , last  (count) ]"
cWString RangeText(int32_t first, int32_t last, int32_t count) {
    // The count is passed in rather than derived from first and last, because for key ranges it
    // counts keys and not frames.
    cWString text(u" [ ");
    text += FormatClipFrame(first);
    text += u" , ";
    text += FormatClipFrame(last);
    text += cWString::Format(u"  (%d)", count);
    text += u" ]";
    return text;
}

// The last component of a path written with either separator.
cWString LastComponent(const cWString& path) {
    // Ends just past the last separator, so C:\old\walk.crv gives 7. A path that ends in a
    // separator yields an empty name, which ClipText replaces with its fallback text.
    int32_t start = 0;
    for (int32_t i = 0; i < path.Length(); ++i) {
        if (path[i] == u'/' || path[i] == u'\\') {
            start = i + 1;
        }
    }
    return cWString(path.Text() + start, path.Length() - start);
}

// Answers 0 for a missing clip, which lets ShowLayerRangeInfo add the start frame without checking
// the clip first.
int32_t ClipStartFrame(const cMultiProject* clip) {
    return clip != nullptr ? clip->GetStartFrame() : 0;
}

// A clip without a storyboard drawing counts as standing at position 0.
int32_t ClipPosition(const cMultiProject* clip) {
    return clip != nullptr && clip->mDrawing != nullptr ? clip->mDrawing->GetStoryboardPosition() : 0;
}

// Reads the clip without a check, so callers test for null first. The frames must already be
// shifted into project frames.
cWString ClipText(const cMultiProject* clip, int32_t first, int32_t last, int32_t count) {
    const cWString name = LastComponent(clip->mName);
    cWString text = Localized(kTextClipLabel);
    text += u": ";
    text += name.IsEmpty() ? Localized(kTextUnnamedClip) : name;
    text += RangeText(first, last, count);
    text += kFieldSeparator;
    return text;
}

// A key time as a whole frame (truncated), kept within the frame numbers' range.
int32_t WholeFrame(double time) {
    // Written as a negated comparison so that NaN ends here too; converting NaN or an out-of-range
    // double to int32_t is undefined. Within the range the cast drops the fraction: 8.9 becomes 8.
    if (!(time > -2147483648.0)) {
        return INT32_MIN;
    }
    return time < 2147483647.0 ? int32_t(time) : INT32_MAX;
}

void Show(const cWString& text) {
    // Without an installed hook the text is dropped.
    if (const auto set = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText; set != nullptr) {
        set(text, cWString(), false);
    }
}

} // namespace

cWString FormatClipFrame(int32_t frame) {
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    // The rate comes from the current clip's document even when the text describes another clip,
    // as ClipRangeInfo allows.
    return FormatFrame(frame, document != nullptr ? document->GetFrameRate() : kDefaultFrameRate);
}

cWString ProjectInfoText() {
    const cMultiProject* clip = GetCurrentProject();
    cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    if (document == nullptr) {
        return cWString();
    }
    const int32_t start = document->GetStartFrame();
    const int32_t total = document->GetTotalDuration();
    cWString text = Localized(kTextProjectLabel);
    text += u": ";
    text += document->GetTitle();
    // The last frame is inclusive: start 10 with a total of 24 reads 10 to 33.
    text += RangeText(start, start + total - 1, total);
    text += kFieldSeparator;
    return text;
}

cWString ClipInfoText() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return cWString();
    }
    // Frames counted within the clip become project frames by adding the clip's start frame and
    // its storyboard position.
    const int32_t offset = ClipStartFrame(clip) + ClipPosition(clip);
    const cStoryboard::cDrawing* drawing = clip->mDrawing;
    const int32_t markIn = drawing != nullptr ? drawing->GetMarkInFrame() : 0;
    // Without a drawing the range is the clip from frame 0 to its last frame, so a last frame of
    // 23 gives a count of 24.
    const int32_t end = drawing != nullptr ? drawing->GetEndFrame() : clip->GetLastFrame();
    const int32_t duration = drawing != nullptr ? drawing->GetDuration() : end - markIn + 1;
    return ClipText(clip, offset + markIn, offset + end, duration);
}

void ClipRangeInfo(const cMultiProject* clip, int32_t a, int32_t b) {
    if (clip == nullptr) {
        return;
    }
    const int32_t offset = ClipStartFrame(clip) + ClipPosition(clip);
    Show(ClipText(clip, a + offset, b + offset, b - a + 1));
}

cWString LayerInfoText(const cLayer* layer, int32_t first, int32_t last) {
    cWString text = Localized(kTextLayerLabel);
    if (layer == nullptr) {
        return text;
    }
    const cMultiProject* clip = layer->mClip;
    const int32_t position = clip != nullptr ? cMultiProject::GetLayerIndex(clip, layer) : 0;
    // The index counts from 0 and the text from 1: index 1 of five layers shows as (2/5). A layer
    // without a clip shows as (1/1).
    text += cWString::Format(u"(%d/%d)", position + 1, clip != nullptr ? clip->mLayerCount : 1);
    text += u": ";
    text += NameOrDefault(layer->mName, 0);
    text += RangeText(first, std::max(first, last), last - first + 1);
    return text;
}

cWString KeysInfoText(int32_t first, int32_t last, int32_t count, const cWString& name) {
    cWString text = Localized(kTextKeysLabel);
    text += u" : ";
    text += name;
    text += RangeText(first, std::max(first, last), count);
    return text;
}

cWString NameOrDefault(const cWString& name, int32_t width) {
    const cWString text = name.IsEmpty() ? Localized(kNameLayer) : name;
    // The default name is chosen before this point, so it is shortened as well.
    if (width != 0 && gShortenText != nullptr) {
        return gShortenText(text, width);
    }
    return text;
}

void ShowLayerRangeInfo(const cLayer* layer, int32_t first, int32_t last) {
    cMultiProject* clip = GetCurrentProject();
    if (layer == nullptr) {
        layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    }
    if (layer == nullptr) {
        return;
    }
    cWString text = ProjectInfoText();
    text += ClipInfoText();
    text += LayerInfoText(layer, first, last);
    text += kFieldSeparator;
    text += Localized(kTextCurrentFrame);
    text += u" ";
    // The range is shown as passed in, but mCurrentFrame counts within the clip and still needs
    // the start frame: 3 with start 100 shows as 103.
    text += FormatClipFrame((clip != nullptr ? clip->mCurrentFrame : 0) + ClipStartFrame(clip));
    Show(text);
}

void ShowLayerInfo(const cLayer* layer) {
    const cMultiProject* clip = GetCurrentProject();
    if (layer == nullptr) {
        layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    }
    if (layer == nullptr) {
        return;
    }
    const int32_t start = ClipStartFrame(clip);
    ShowLayerRangeInfo(layer, layer->mFirstFrame + start, layer->mLastFrame + start);
}

void ShowKeysInfo(const cKeyTrackInfo& panel, int32_t track) {
    double first = 0.0;
    double last = 0.0;
    if (track != 0) {
        first = panel.GetFirstKeyTime(track);
        last = panel.GetLastKeyTime(track);
    } else {
        // The seeds are reversed so that the first visited track replaces both, for key times
        // within a million frames of 0.
        first = 1000000.0;
        last = -1000000.0;
        // Tracks behind the first flagged one are left out even if their own flag is 0.
        for (int32_t t = 1; t <= panel.CountTracks() && panel.GetTrackFlag(t) == 0; ++t) {
            first = std::min(first, panel.GetFirstKeyTime(t));
            last = std::max(last, panel.GetLastKeyTime(t));
        }
    }
    cWString text = ProjectInfoText();
    text += ClipInfoText();
    // The count for track 0 is the panel's own answer and does not depend on where the walk
    // stopped.
    text += KeysInfoText(WholeFrame(first), WholeFrame(last), panel.CountKeys(track), panel.GetName());
    Show(text);
}

void ShowTimeInfo(double time) {
    // Rounding down keeps the fraction from going negative: -0.5 gives frame -1 and fraction 0.50,
    // where truncation would give frame 0 and -0.50.
    const double whole = std::floor(time);
    const double fraction = time - whole;
    cWString text = ProjectInfoText();
    text += ClipInfoText();
    text += FormatClipFrame(WholeFrame(whole));
    if (fraction != 0.0) {
        text += cWString::Format(u" (%.2f)", fraction);
    }
    Show(text);
}

void SetShortenTextHook(tShortenTextHook hook) {
    gShortenText = hook;
}
