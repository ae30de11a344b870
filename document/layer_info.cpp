/*
 * Applies one change at a time to a layer or to the current clip's display and then runs the
 * invalidation and redraw that go with it. The layer setters first turn a null layer into the
 * current clip's current layer. The undoable ones read the stored byte before and after the change
 * and hand both to an undo record. Clip settings mark the composed proxy as stale before they ask
 * for the current image again, and reach the timeline and panels through one replaceable hook
 * object. LayerInfoText goes the other way and turns the same fields into a line of text.
 */
#include "document/layer_info.h"

#include "document/frame_scope.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_properties.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"

namespace nLayerInfo {
namespace {
// Stands in whenever nothing is installed, so gHooks is never null and callers of Hooks() need no
// test.
cLayerInfoHooks gDefaultHooks;
cLayerInfoHooks* gHooks = &gDefaultHooks;
} // namespace

cLayerInfoHooks& Hooks() {
    return *gHooks;
}

// The pointer is kept but not owned: the installed object must stay alive until another one, or
// null for the default, replaces it.
void InstallHooks(cLayerInfoHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nLayerInfo

namespace {

// Tool-context reasons around a stencil change.
using nEditConstants::kReasonStencil;

// The result can still be null, with no current clip or no current layer in it, so code that
// dereferences it has to test it first.
cLayer* OrCurrent(cLayer* layer) {
    if (layer != nullptr) {
        return layer;
    }
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

using nEditSupport::Resolve;

void InvalidateClipDisplay(cMultiProject* clip) {
    clip->InvalidateProxy();
    nStoryboard::Hooks().InvalidateThumbnail(clip);
}

// The member pointer lets one body serve both the behaviour before the first frame and the one
// after the last. The return value tells whether the field changed, whatever the refresh argument
// is.
int32_t SetBehaviour(cLayer* layer, int32_t cLayer::*member, int32_t value, bool refresh) {
    layer = OrCurrent(layer);
    if (layer == nullptr || layer->mType == cLayer::kTypeScribbles || layer->*member == value) {
        return 0;
    }
    // One image looks the same under any behaviour that shows it: only a change to or from "none" shows.
    const bool looksSame = layer->mType == cLayer::kTypeImage && layer->*member != 0 && value != 0;
    layer->*member = value;
    // A layer without a clip still takes the new value; there is just no proxy to invalidate.
    cMultiProject* clip = layer->mClip;
    if (!looksSame && clip != nullptr) {
        clip->InvalidateProxy();
    }
    // Without refresh the proxy is already marked stale, but redrawing the panel and the picture
    // is left to the caller.
    if (!refresh) {
        return 1;
    }
    // The buffer of the current image shows this layer only when it is the current layer of the
    // current clip. An editable current image is left alone, because decoding into it would
    // overwrite its pixels.
    if (clip != nullptr && clip == GetCurrentProject() && clip->mCurrentLayer == layer &&
        !clip->IsCurrentImageEditable()) {
        if (cRGBABlock* image = GetCurrentImage()) {
            GetLayerEditImageAtFrame(clip, layer, clip->mCurrentFrame, *image);
        }
    }
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
    return 1;
}

// Each word ends in a space because LayerInfoText appends the next field directly. A type without
// a case of its own reads as Image.
const char16_t* TypeWord(int32_t type) {
    switch (type) {
    case cLayer::kTypeSequence:
        return u"Sequence ";
    case cLayer::kTypeXSheet:
        return u"XSheet ";
    case cLayer::kTypeScribbles:
        return u"Scribbles ";
    case cLayer::kTypeVideo:
        return u"Video ";
    default:
        return u"Image ";
    }
}

} // namespace

int32_t SetLayerDisplay(cLayer* layer, int32_t state) {
    return SetLayerVisibility(OrCurrent(layer), state);
}

int32_t SetLayerScribblesVisible(cLayer* layer, int32_t state) {
    return SetLayerScribblesVisibility(OrCurrent(layer), state);
}

int32_t SetLayerStencilInvert(cLayer* layer, int32_t state, bool refresh) {
    layer = OrCurrent(layer);
    if (SetLayerStencilInverted(layer, state, false) == 0) {
        return 0;
    }
    if (refresh) {
        // The two notifications bracket the panel and picture refresh: the first carries the
        // "before" bit, the second the bare reason.
        nTools::Hooks().ToolContextChanged(nTools::kToolContextBefore | kReasonStencil);
        RefreshLayerPanel(false);
        // The inverted bit has no effect on the picture while the stencil itself is off, so the
        // panel redraw is enough then.
        if ((layer->mFlags & cLayer::kFlagStencil) != 0) {
            RefreshCurrentImage(true);
        }
        nTools::Hooks().ToolContextChanged(kReasonStencil);
    }
    return 1;
}

int32_t SetLayerPostBehavior(cLayer* layer, int32_t behaviour, bool refresh) {
    return SetBehaviour(layer, &cLayer::mPostBehaviour, behaviour, refresh);
}

int32_t SetLayerPreBehavior(cLayer* layer, int32_t behaviour, bool refresh) {
    return SetBehaviour(layer, &cLayer::mPreBehaviour, behaviour, refresh);
}

void SetLayerDensity(cLayer* layer, double density) {
    layer = OrCurrent(layer);
    if (layer == nullptr) {
        return;
    }
    // Written so that not-a-number fails the first test and lands on 0.
    if (!(density >= 0.0)) {
        density = 0.0;
    } else if (density > 1.0) {
        density = 1.0;
    }
    // SetDensity turns the fraction into the stored byte by truncation: 0.5 gives 127.5 and is
    // stored as 127.
    layer->SetDensity(density);
}

void SetLayerOpacity(cLayer* layer, double density) {
    layer = OrCurrent(layer);
    if (layer == nullptr) {
        return;
    }
    // Must be read before SetLayerDensity overwrites it. With 200 stored and a request for 0.5,
    // the record holds 200 and 127; the new value is read back from the layer so that it is the
    // truncated byte.
    const int32_t before = layer->mDensity;
    SetLayerDensity(layer, density);
    PushLayerOpacityUndo(layer, before, layer->mDensity);
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

void SetLayerPreserveTransparency(cLayer* layer, bool on) {
    SetPreserveTransparency(OrCurrent(layer), on);
}

void SetLayerAutoBreakInstance(cLayer* layer, bool on) {
    layer = OrCurrent(layer);
    if (layer == nullptr || layer->IsAutoBreakInstance() == on) {
        return;
    }
    // The test above compares the switch as a boolean; the byte is compared again after the call
    // because the layer may decline the change, as an Image layer does. No record is pushed then.
    const uint8_t before = layer->mAutoBreakInstance;
    layer->SetAutoBreakInstance(on);
    if (layer->mAutoBreakInstance == before) {
        return; // the type has no use for the switch
    }
    RefreshLayerPanel(false);
    PushAutoBreakInstanceUndo(layer, before, layer->mAutoBreakInstance);
}

void SetLayerAutoCreateInstance(cLayer* layer, bool on) {
    layer = OrCurrent(layer);
    if (layer == nullptr || layer->IsAutoCreateInstance() == on) {
        return;
    }
    // The same two-stage check as in SetLayerAutoBreakInstance: the byte decides whether there is
    // anything to record.
    const uint8_t before = layer->mAutoCreateInstance;
    layer->SetAutoCreateInstance(on);
    if (layer->mAutoCreateInstance == before) {
        return;
    }
    RefreshLayerPanel(false);
    PushAutoStretchLayerUndo(layer, before, layer->mAutoCreateInstance);
}

void SetBackgroundColors(bool setFirst, uint32_t first, bool setSecond, uint32_t second) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    int32_t changes = 0;
    if (setFirst && clip->mBackgroundColor1 != first) {
        clip->mBackgroundColor1 = first;
        ++changes;
    }
    if (setSecond && clip->mBackgroundColor2 != second) {
        clip->mBackgroundColor2 = second;
        ++changes;
    }
    // Runs even when neither colour changed, unlike the redraw below.
    nStoryboard::Hooks().InvalidateThumbnail(clip);
    // With both colours new but no background mode set, the colours are stored and nothing is
    // redrawn, since neither colour shows.
    if (changes > 0 && (clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask) != 0) {
        clip->InvalidateProxy();
        nLayerInfo::Hooks().RedrawTimeline();
        RefreshCurrentImage(true);
    }
}

int32_t SetBackgroundMode(int32_t mode) {
    static constexpr uint32_t kFlagsOfMode[] = {0, cMultiProject::kBackgroundPlain, cMultiProject::kBackgroundChecker};
    // The mode indexes the table, so the range test has to come first.
    if (mode < 0 || mode > 2) {
        return 0;
    }
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    const uint32_t flags = kFlagsOfMode[mode];
    // 1 means that the mode was accepted, not that it changed; nothing is invalidated here.
    if ((clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask) == flags) {
        return 1;
    }
    // The mode bits are cleared before the new one is set, so plain and checker are never on
    // together and the other flag bits survive.
    clip->mBackgroundFlags = (clip->mBackgroundFlags & ~cMultiProject::kBackgroundModeMask) | flags;
    InvalidateClipDisplay(clip);
    nLayerInfo::Hooks().RedrawTimeline();
    RefreshCurrentImage(true);
    nLayerInfo::Hooks().RefreshXSheetPanel();
    return 1;
}

void CycleBackgroundMode() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    const uint32_t flags = clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask;
    SetBackgroundMode(flags == cMultiProject::kBackgroundChecker ? 0
                      : flags == cMultiProject::kBackgroundPlain ? 2
                                                                 : 1);
}

int32_t SetAllLayersDisplay(int32_t state) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    // Reduced to 0 or 1 so that any non-zero stored value compares equal to "on". A stored 1 with
    // state -1 becomes 0, and that 0 is also the return value.
    const int32_t before = clip->mAllLayersDisplay != 0 ? 1 : 0;
    const int32_t after = Resolve(state, before != 0) ? 1 : 0;
    if (after == before) {
        return before;
    }
    clip->mAllLayersDisplay = after;
    InvalidateClipDisplay(clip);
    nPlayback::Hooks().RefreshRemoteControl(clip);
    nLayerInfo::Hooks().RedrawTimeline();
    RefreshCurrentImage(true);
    return after;
}

void SetLayerAttenuation(bool on, double amount) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    clip->mAttenuationActive = on ? 1 : 0;
    // Stored as given; the panel text is the rounded percentage, so 0.456 shows as 46.
    clip->mAttenuation = amount;
    nLayerInfo::Hooks().ShowAttenuation(on, cWString::Format(u"%.0f", amount * 100.0));
    RefreshCurrentImage(true);
}

cWString LayerInfoText(int32_t id) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return cWString();
    }
    const cLayer* layer = id == 0 ? clip->mCurrentLayer : cMultiProject::FindLayerById(clip, id);
    if (layer == nullptr) {
        return cWString();
    }
    cWString text((layer->mFlags & cLayer::kFlagHidden) != 0 ? u"OFF " : u"ON ");
    // The position counts from 0 at the first layer of the list; the density is the raw byte, not
    // a percentage.
    text += cWString::Format(u"%d %d ", cMultiProject::GetLayerIndex(clip, layer), layer->mDensity);
    text += u'"';
    text += layer->mName;
    text += u"\" ";
    text += TypeWord(layer->mType);
    // The layer's own byte is not enough: it is ignored while something other than layers is the
    // selection.
    const int32_t selected = layer->mSelected != 0 && IsLayerSelectionActive() ? 1 : 0;
    const int32_t unlocked = clip->IsLayerUnlocked(layer) ? 1 : 0;
    // The two literal zeros are fixed fields that keep selected and unlocked at their places in
    // the line.
    text += cWString::Format(u"%d %d %d %d %d %d ", layer->mFirstFrame, layer->mLastFrame, 0, 0, selected, unlocked);
    // The inverted bit is reported only with the stencil on; alone it still reads OFF.
    if ((layer->mFlags & cLayer::kFlagStencil) == 0) {
        text += u"OFF";
    } else if ((layer->mFlags & cLayer::kFlagStencilInverted) != 0) {
        text += u"INVERT";
    } else {
        text += u"ON";
    }
    return text;
}
