/*
 * Runs the pixel tracker's window: the user sets a patch, a search window, a frame range and
 * matching options, and a track button turns them into motion keys. One record, gTracker, holds
 * the window, the settings, the range and the bound channel; gadget events and canvas drags both
 * write to it, and ShowValues, ShowOptions and UpdateTrackerPreview carry it back to the window.
 * TrackerEvent receives the events of either host, a free window or the global filters frame.
 * TrackPixels ends the flow by filling a temporary path, which is either copied into the bound
 * track or named and kept. The window pointer must be stored before gadgets are filled, and the
 * deletion event is what clears it and records the window's place.
 */
#include "panels/animation/pixel_tracker_panel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/clip_frame_rate.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"
#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/not_available.h"
#include "foundation/time_code.h"
#include "foundation/wide_string_list.h"
#include "foundation/wide_string.h"
#include "gui/file_browser.h"
#include "gui/gadget_painter.h"
#include "gui/interface_scale.h"
#include "shell/input_queue.h"
#include "document/neighbours.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/callback_tool.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/stored_window_place.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/value_requester.h"
#include "panels/animation/global_filters_panel.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kTextTrackerTitle = 29220;
constexpr uint32_t kTextTrackName = 29235;
constexpr uint32_t kTextTrackPrompt = 29226;
constexpr int32_t kTrackerWidth = 191;
constexpr int32_t kTrackerHeight = 470;
constexpr int32_t kTrackerRow = 17;
constexpr int32_t kTrackerPitch = 19;
constexpr int32_t kTrackNameLength = 512;
const cWString kTrackerSection(u"PixelTracker");

// One numeric setting and its gadgets. By convention the drag gadget beside the field has the
// field's number plus one, which BuildTrackerGadgets creates and TrackerDragged relies on.
struct cTrackerValue {
    int32_t gadget;
    int32_t label;
    uint32_t text;
    uint32_t help;
    // A pointer to member, so that one loop can show, parse, drag and write all six values.
    double cPixelTrackerSettings::*field;
    const char16_t* key;
    double minimum; // typed and dragged values never go below it
};
// This table drives building, typing, dragging and writing, but ReadTrackerValues names its keys
// by hand, so a new row needs a line there too. The minimum of -1e300 in practice leaves the
// centre free to go negative, while the sizes stay at 1 or more.
const cTrackerValue kTrackerValues[] = {
    {kTrackerRefX, 3015, 29340, 29460, &cPixelTrackerSettings::refX, u"RefX", -1e300},
    {kTrackerRefY, 3035, 29341, 29461, &cPixelTrackerSettings::refY, u"RefY", -1e300},
    {kTrackerRefW, 3215, 29344, 29464, &cPixelTrackerSettings::refW, u"RefW", 1.0},
    {kTrackerRefH, 3235, 29345, 29465, &cPixelTrackerSettings::refH, u"RefH", 1.0},
    {kTrackerTrackW, 3115, 29342, 29462, &cPixelTrackerSettings::trackW, u"TrackW", 1.0},
    {kTrackerTrackH, 3135, 29343, 29463, &cPixelTrackerSettings::trackH, u"TrackH", 1.0},
};
constexpr uint32_t kChannelModeTexts[7] = {29320, 29321, 29322, 29323, 29324, 29325, 29326};
// The menu position is the index and the stored setting is the number of steps, so position 3
// stores 8.
constexpr int32_t kSubPixelSteps[7] = {1, 2, 4, 8, 16, 32, 64};

struct cTrackerState {
    cAIRequester* window = nullptr;
    cPixelTrackerSettings settings;
    // 1 follows the current layer, 2 stands for the whole clip, and other values are layer ids.
    int32_t source = 1;
    // Clip frames, without the clip's start frame; FrameText adds it for display and TypedFrame
    // takes it off again.
    int32_t first = 0, last = 0;
    // When set, a track run writes its keys into this list's track instead of making a named path.
    // The list is not owned, so ReleasePixelTrackerChannel must be called before it goes away.
    cKeyList* boundKeys = nullptr;
    int32_t boundTrack = 0;
    // Counts on through the session, so a name offered and then refused uses up its number.
    int32_t nameCounter = 0;
    // The place in unscaled units, measured at the window's inner corner; refreshed when the
    // window is deleted.
    int32_t windowX = 100, windowY = 100;
    void (*listener)(bool shown) = nullptr;
};
cTrackerState gTracker;
std::unique_ptr<cFileBrowser> gTrackerBrowser;

// Creates the browser at first use. SavePixelTrackerSettings drops it, and a later call would
// start a new one with the pattern set again.
cFileBrowser& TrackerBrowser() {
    if (gTrackerBrowser == nullptr) {
        gTrackerBrowser = std::make_unique<cFileBrowser>();
        gTrackerBrowser->SetPattern(cWString(), cWString(u"*.trk"));
    }
    return *gTrackerBrowser;
}

// The frames the source shows: the current layer's, or the layer's of that id.
void SourceRange(int32_t* first, int32_t* last) {
    *first = *last = 0;
    // Both results are already zero here, so without a clip, or without a usable layer, the range
    // is frame 0 to frame 0.
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    if (gTracker.source == 2) {
        *first = clip->GetFirstDisplayedFrame();
        *last = clip->GetLastDisplayedFrame();
        return;
    }
    cLayer* layer = gTracker.source == 1 ? nullptr : cMultiProject::FindLayerById(clip, gTracker.source);
    // A layer id that is no longer found falls back to the current layer; SourceLabel falls back
    // in the same way, so that label and range agree.
    if (layer == nullptr)
        layer = clip->mCurrentLayer;
    if (layer != nullptr) {
        *first = layer->mFirstFrame;
        *last = layer->mLastFrame;
    }
}

// Drops any chosen source and any narrowed range: the range becomes the full extent of the current
// layer.
void ResetToCurrentLayer() {
    gTracker.source = 1;
    SourceRange(&gTracker.first, &gTracker.last);
}

// Two decimals are shown while the settings keep their full precision. A field that is let go is
// read back from its text, so 100.126 shows as 100.13 and becomes 100.13 on release.
void ShowValues() {
    if (gTracker.window == nullptr)
        return;
    for (const cTrackerValue& value : kTrackerValues)
        cAIRequester::SetStringGadgetText(gTracker.window, value.gadget,
                                          cWString::Format(u"%.2f", gTracker.settings.*value.field));
}

// Text that does not begin with a number gives 0, which the caller then lifts to the field's
// minimum: an emptied patch width becomes 1.
double ParseNumber(const cWString& text) {
    return std::atof(std::string(cNarrowText(text).View()).c_str());
}

int64_t TrackerEvent(cAIRequester* window, uint32_t code, void* data);

cWString SourceLabel() {
    if (gTracker.source == 2)
        return Text(29337);
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = gTracker.source == 1 || clip == nullptr ? nullptr : cMultiProject::FindLayerById(clip, gTracker.source);
    if (layer == nullptr)
        return Text(29336);
    // Layer indices count from 0 and the label from 1, the same numbering as in ChooseSource:
    // index 2 shows as "3: " and the name.
    const int32_t position = cMultiProject::GetLayerIndex(clip, layer) + 1;
    return cWString::Format(u"%d: ", position) + (layer->mName.IsEmpty() ? Text(25090) : layer->mName);
}

// The inverse of TypedFrame: with a start frame of 10, clip frame 5 is displayed as 15. Without a
// clip the start is 0 and the rate 24.
cWString FrameText(int32_t frame) {
    const cMultiProject* clip = GetCurrentProject();
    const int32_t shown = frame + (clip != nullptr ? clip->GetStartFrame() : 0);
    return FormatFrame(shown, clip != nullptr ? GetClipFrameRate(clip) : 24.0);
}

cWString SubPixelText(int32_t steps) {
    return cWString::Format(u"1-%d", steps);
}

void ShowOptions() {
    cAIRequester* w = gTracker.window;
    if (w == nullptr)
        return;
    const cPixelTrackerSettings& s = gTracker.settings;
    w->SetGadgetTextIfChanged(kTrackerSource, SourceLabel());
    cAIRequester::SetStringGadgetText(w, kTrackerFirst, FrameText(gTracker.first));
    cAIRequester::SetStringGadgetText(w, kTrackerLast, FrameText(gTracker.last));
    w->SetGadgetTextIfChanged(kTrackerReference, Text(s.reference == 1 ? 29329 : 29328));
    // The channel may come unchecked from a settings file, so an index outside 0 to 6 shows the
    // first text here rather than reading past the table. The setting itself is left as it is.
    w->SetGadgetTextIfChanged(kTrackerChannel, Text(kChannelModeTexts[s.channel >= 0 && s.channel < 7 ? s.channel : 0]));
    w->SetGadgetTextIfChanged(kTrackerSubPixel, SubPixelText(s.subPixel));
}

// The tracker's gadgets in the window from the row `top` down (below the frame's header when it hosts them).
void BuildTrackerGadgets(cAIRequester* window, int32_t top) {
    const cIntRect inner = window->GetInnerRect();
    const int32_t w = inner.width;
    // The label column holds the longest label ("Reference", "Search W") whole.
    const int32_t third = w * 2 / 5;
    // The layout follows the inner width. At 191 the label column is 76 wide, the field starts at
    // 79, the drag gadget at 170, and the field is 89 wide, leaving a gap of 2 before the drag
    // gadget.
    const int32_t fieldX = third + 3;
    const int32_t dragX = w - 21;
    int32_t y = top;
    window->AddTextAligned(kTrackerSource + 1, cIntRect{false, 0, y, third, kTrackerRow}, Text(29335), kAlignRight);
    window->AddValueField(kTrackerSource, cIntRect{false, fieldX, y, w - fieldX, kTrackerRow}, cWString());
    window->SetGadgetHelp(kTrackerSource, Text(29474), cWString());
    y += kTrackerPitch;
    // Both frame rows share one shape: a button that takes the current frame, a field to type in
    // and a drag gadget.
    for (const auto& [button, field, drag, text, help, dragHelp] :
         {std::tuple{kTrackerFirstButton, kTrackerFirst, kTrackerFirstDrag, 29338u, 29495u, 29497u},
          std::tuple{kTrackerLastButton, kTrackerLast, kTrackerLastDrag, 29339u, 29496u, 29498u}}) {
        window->AddActionButton(button, cIntRect{false, 0, y, third, kTrackerRow}, Text(text));
        window->SetGadgetHelp(button, Text(help), cWString());
        window->AddStringGadget(field, cIntRect{false, fieldX, y, dragX - fieldX - 2, kTrackerRow}, cWString());
        window->AddGadgetKind14(drag, cIntRect{false, dragX, y, 21, kTrackerRow}, cWString());
        window->SetGadgetHelp(drag, Text(dragHelp), cWString());
        // The gadget is looked up by its number, so it must have been added before it can be
        // styled.
        StyleAsMiniSlider(cAIRequester::FindGadget(window, drag));
        y += kTrackerPitch;
    }
    window->AddSeparator(220, 0, cIntRect{false, 0, y, w, 2}, cWString());
    y += 4;
    for (const cTrackerValue& value : kTrackerValues) {
        window->AddTextAligned(value.label, cIntRect{false, 0, y, third, kTrackerRow}, Text(value.text), kAlignRight);
        window->AddStringGadget(value.gadget, cIntRect{false, fieldX, y, dragX - fieldX - 2, kTrackerRow}, cWString());
        window->SetGadgetHelp(value.gadget, Text(value.help), cWString());
        // The drag gadget takes the number after its field's; TrackerDragged finds the setting by
        // that distance.
        window->AddGadgetKind14(value.gadget + 1, cIntRect{false, dragX, y, 21, kTrackerRow}, cWString());
        StyleAsMiniSlider(cAIRequester::FindGadget(window, value.gadget + 1));
        y += kTrackerPitch;
    }
    window->AddStatButton(kTrackerShapeButton, cIntRect{false, 0, y, w, kTrackerRow}, Text(29466));
    window->SetGadgetHelp(kTrackerShapeButton, Text(29466), cWString());
    y += kTrackerPitch;
    window->AddSeparator(340, 0, cIntRect{false, 0, y, w, 2}, cWString());
    y += 4;
    for (const auto& [label, field, text, help] : {std::tuple{351, kTrackerReference, 29348u, 29468u},
                                                   std::tuple{353, kTrackerChannel, 29349u, 29469u},
                                                   std::tuple{355, kTrackerSubPixel, 29350u, 29470u}}) {
        window->AddTextAligned(label, cIntRect{false, 0, y, third, kTrackerRow}, Text(text), kAlignRight);
        window->AddValueField(field, cIntRect{false, fieldX, y, w - fieldX, kTrackerRow}, cWString());
        window->SetGadgetHelp(field, Text(help), cWString());
        y += kTrackerPitch;
    }
    window->AddSeparator(360, 0, cIntRect{false, 0, y, w, 2}, cWString());
    y += 4;
    // The preview is a square as wide as the window, whatever the shape of the patch;
    // UpdateTrackerPreview scales the patch's longer side to this width.
    window->AddArea(kTrackerPreview, cIntRect{false, 0, y, w, w});
    window->SetGadgetHelp(kTrackerPreview, Text(29473), cWString());
    y += w + 2;
    window->AddSeparator(370, 0, cIntRect{false, 0, y, w, 2}, cWString());
    y += 4;
    window->AddActionButton(kTrackerForward, cIntRect{false, 0, y, 75, kTrackerRow}, Text(29351));
    window->SetGadgetHelp(kTrackerForward, Text(29471), cWString());
    window->AddActionButton(kTrackerBackward, cIntRect{false, w - 75, y, 75, kTrackerRow}, Text(29352));
    window->SetGadgetHelp(kTrackerBackward, Text(29472), cWString());
    // The gadgets were made with empty texts, so they are filled last. These calls work on
    // gTracker.window rather than on the parameter, so the caller must have stored the window
    // there already.
    ShowValues();
    ShowOptions();
    UpdateTrackerPreview(gTracker.settings.refX, gTracker.settings.refY, int32_t(gTracker.settings.refW),
                         int32_t(gTracker.settings.refH), nullptr);
}

// Makes the free window at the remembered place. When it cannot be made, gTracker.window stays as
// it was and the listener is not told.
void CreateTrackerWindow(const cWString& title) {
    const cIntRect rect{false, gTracker.windowX, gTracker.windowY, kTrackerWidth, kTrackerHeight};
    cAIRequester* window = CreateRequester(rect, 0, title, TrackerEvent);
    if (window == nullptr)
        return;
    // Stored before the gadgets are built, because the functions that fill them reach the window
    // through gTracker.
    gTracker.window = window;
    BuildTrackerGadgets(window, 0);
    window->Open();
    if (gTracker.listener != nullptr)
        gTracker.listener(true);
}

// A popup of the texts with the current one checked; the chosen index, or -1.
int32_t ChooseFrom(const cWStringList& labels, int32_t current) {
    // Item numbers are the label indices, so the popup's answer serves as an index directly. A
    // current index below 0 checks nothing and opens the menu at the first item.
    cAIMenu menu;
    for (int32_t i = 0; i < labels.Count(); ++i)
        menu.AddItem(labels[i], i, i == current ? kMenuItemCheckBox : 0, nullptr, nullptr);
    return menu.Popup(std::max(current, 0));
}

void ChooseSource() {
    cMultiProject* clip = GetCurrentProject();
    cAIMenu menu;
    // The two fixed choices use the numbers 1 and 2 and the layers their own ids, so the popup's
    // answer can be stored as the source without translation.
    menu.AddItem(Text(29336), 1, gTracker.source == 1 ? kMenuItemCheckBox : 0, nullptr, nullptr);
    menu.AddItem(Text(29337), 2, gTracker.source == 2 ? kMenuItemCheckBox : 0, nullptr, nullptr);
    menu.AddSeparator();
    cLayer* layer = nullptr;
    // Positions count from 1 for the label, hence the minus one for the lookup. The list ends at
    // the first position that has no layer.
    for (int32_t position = 1; clip != nullptr && (layer = cMultiProject::GetLayerAt(clip, position - 1)) != nullptr;
         ++position) {
        cWString name = layer->mName;
        if (name.IsEmpty())
            name = Text(25090);
        name.ReplaceAll(u"/", 1, u"\\", 1);
        menu.AddItem(cWString::Format(u"%d: ", position) + name, layer->mId,
                     layer->mId == gTracker.source ? kMenuItemCheckBox : 0, nullptr, nullptr);
    }
    const int32_t id = menu.Popup(0);
    if (id < 0)
        return;
    gTracker.source = id;
    // A new source replaces the tracked range by its full extent, so a range narrowed before is
    // not kept.
    SourceRange(&gTracker.first, &gTracker.last);
    ShowOptions();
    UpdateTrackerPreview(gTracker.settings.refX, gTracker.settings.refY, int32_t(gTracker.settings.refW),
                         int32_t(gTracker.settings.refH), nullptr);
}

// The option fields open their popups on the press. A press on another gadget returns early,
// without refreshing the options.
void TrackerPressed(int32_t gadget) {
    cPixelTrackerSettings& s = gTracker.settings;
    if (gadget == kTrackerSource) {
        ChooseSource();
    } else if (gadget == kTrackerReference) {
        cWStringList labels;
        labels.Append(Text(29328));
        labels.Append(Text(29329));
        const int32_t chosen = ChooseFrom(labels, s.reference);
        if (chosen >= 0)
            s.reference = chosen;
    } else if (gadget == kTrackerChannel) {
        cWStringList labels;
        for (uint32_t text : kChannelModeTexts)
            labels.Append(Text(text));
        const int32_t chosen = ChooseFrom(labels, s.channel);
        if (chosen >= 0)
            s.channel = chosen;
    } else if (gadget == kTrackerSubPixel) {
        cWStringList labels;
        // The setting holds a number of steps, so its menu index has to be searched for; a value
        // that is not in the table checks the first item until something is chosen.
        int32_t current = 0;
        for (int32_t i = 0; i < 7; ++i) {
            labels.Append(SubPixelText(kSubPixelSteps[i]));
            if (kSubPixelSteps[i] == s.subPixel)
                current = i;
        }
        const int32_t chosen = ChooseFrom(labels, current);
        // A dismissed popup gives a negative index; without this test it would read in front of
        // the table.
        if (chosen >= 0)
            s.subPixel = kSubPixelSteps[chosen];
    } else {
        return;
    }
    ShowOptions();
}

void TrackerTextEdited(cStringChangeRecord* change) {
    // Filters the six numeric fields while they are being typed in. Minimums wait for the release,
    // since a half-typed number may well be below them. The two frame fields are not filtered, as
    // their text goes through ParseFrame in the current display mode.
    for (const cTrackerValue& value : kTrackerValues) {
        if (change->gadget == value.gadget)
            KeepSignedReal(change->text);
    }
}

// The first or last frame set (clip frames), kept in the source's range, the other one following.
void SetTrackedFrame(bool first, int32_t frame) {
    int32_t lo = 0, hi = 0;
    SourceRange(&lo, &hi);
    // std::clamp requires its lower bound not to exceed the upper one, so an upper end below the
    // lower is raised to it first.
    frame = std::clamp(frame, lo, std::max(lo, hi));
    if (first) {
        // The other end moves only when it would be overtaken: in a range of 5 to 20, setting the
        // first frame to 30 makes both 30, while setting it to 10 leaves the last at 20.
        gTracker.first = frame;
        gTracker.last = std::max(gTracker.last, frame);
    } else {
        gTracker.last = frame;
        gTracker.first = std::min(gTracker.first, frame);
    }
    ShowOptions();
}

// Reads a frame field as a clip frame, the inverse of FrameText: with a start frame of 10 a typed
// 15 gives 5. The result is not yet held to the source's range; SetTrackedFrame does that.
int32_t TypedFrame(cAIRequester* window, int32_t gadget) {
    const cMultiProject* clip = GetCurrentProject();
    const double rate = clip != nullptr ? GetClipFrameRate(clip) : 24.0;
    return ParseFrame(cAIRequester::GetGadgetText(window, gadget), rate, GetFrameDisplayMode()) -
           (clip != nullptr ? clip->GetStartFrame() : 0);
}

void TrackerDragged(int32_t gadget, int32_t delta) {
    // The delta is added to the stored frame rather than to the field's text, so typing that has
    // not been released is replaced by the result.
    if (gadget == kTrackerFirstDrag || gadget == kTrackerLastDrag) {
        SetTrackedFrame(gadget == kTrackerFirstDrag,
                        (gadget == kTrackerFirstDrag ? gTracker.first : gTracker.last) + delta);
        return;
    }
    for (const cTrackerValue& value : kTrackerValues) {
        if (gadget != value.gadget + 1)
            continue;
        double& field = gTracker.settings.*value.field;
        // Steps are whole units added to a real number, so fractions survive: 20.5 dragged by 3
        // gives 23.5. A patch width of 3.5 dragged by -5 stops at 1.
        field = std::max(field + delta, value.minimum);
        ShowValues();
        UpdateTrackerPreview(gTracker.settings.refX, gTracker.settings.refY, int32_t(gTracker.settings.refW),
                             int32_t(gTracker.settings.refH), nullptr);
    }
}

// A value field let go: its text becomes the value, kept at its least.
void TrackerValueEntered(cAIRequester* window, int32_t gadget) {
    const cMultiProject* clip = GetCurrentProject();
    // The two buttons take the clip's current frame, or 0 without a clip, and pass it through the
    // same limits as a typed frame.
    if (gadget == kTrackerFirstButton || gadget == kTrackerLastButton) {
        SetTrackedFrame(gadget == kTrackerFirstButton, clip != nullptr ? GetCurrentFrame(clip) : 0);
        return;
    }
    if (gadget == kTrackerFirst || gadget == kTrackerLast) {
        SetTrackedFrame(gadget == kTrackerFirst, TypedFrame(window, gadget));
        return;
    }
    // A released gadget that matches no row, such as a drag gadget, falls through the loop without
    // effect.
    for (const cTrackerValue& value : kTrackerValues) {
        if (gadget != value.gadget)
            continue;
        gTracker.settings.*value.field =
            std::max(ParseNumber(cAIRequester::GetGadgetText(window, gadget)), value.minimum);
        ShowValues();
        UpdateTrackerPreview(gTracker.settings.refX, gTracker.settings.refY, int32_t(gTracker.settings.refW),
                             int32_t(gTracker.settings.refH), nullptr);
    }
}

// Handles the events of the free window and of the global filters frame alike; the load, save and
// reset events at the end carry the latter's names. The data is read as a pointer event for
// presses, releases and drags, and as a text change for edits.
int64_t TrackerEvent(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        gTracker.window = window;
        break;
    case kEventDeleted:
        // A window other than the tracker's current one must not clear the state, so its deletion
        // is passed over.
        if (gTracker.window == window) {
            // Adds the inner offset and takes out the interface scale: an x of 180 with an inset
            // of 20 at scale 2 is stored as 100. The lower limit of 1 keeps the division valid.
            gTracker.windowX = (window->mX + window->mInnerLeft) / std::max(UiScale(1), 1);
            gTracker.windowY = (window->mY + window->mInnerTop) / std::max(UiScale(1), 1);
            // Cleared before the shape tool is ended, because TrackerShapeEnded deselects its
            // button whenever a window is set, and this window is already being deleted.
            gTracker.window = nullptr;
            if (IsPixelTrackerShapeActive())
                EndCallbackTool();
            // Closing the window also ends its tie to a channel, so a later run does not write
            // into a track the user has left.
            gTracker.boundKeys = nullptr;
            gTracker.boundTrack = 0;
            if (gTracker.listener != nullptr)
                gTracker.listener(false);
        }
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr)
            TrackerTextEdited(change);
        break;
    case kEventPressed:
        if (pointer != nullptr)
            TrackerPressed(pointer->gadget);
        break;
    case kEventReleased:
        // The direction is 0 for forward and 1 for backward. The track buttons and the shape
        // button are taken out first; other releases are treated as entered values.
        if (pointer != nullptr && (pointer->gadget == kTrackerForward || pointer->gadget == kTrackerBackward))
            TrackPixels(pointer->gadget == kTrackerForward ? 0 : 1);
        else if (pointer != nullptr && pointer->gadget == kTrackerShapeButton)
            TogglePixelTrackerShape();
        else if (pointer != nullptr)
            TrackerValueEntered(window, pointer->gadget);
        break;
    case kEventDragStep:
        if (pointer != nullptr)
            TrackerDragged(pointer->gadget, pointer->value);
        break;
    case kGlobalFiltersLoadEvent:
    case kGlobalFiltersSaveEvent: {
        cFileBrowser& browser = TrackerBrowser();
        browser.SetTitle(Text(code == kGlobalFiltersLoadEvent ? 29353 : 29354));
        // A browser run that returns false leaves both the settings and the files untouched.
        if (browser.Run(code == kGlobalFiltersLoadEvent ? 1 : 0)) {
            const std::string path(cNarrowText(browser.GetPath()).View());
            if (code == kGlobalFiltersLoadEvent)
                LoadTrackerFile(path.c_str());
            else
                SaveTrackerFile(path.c_str());
        }
        break;
    }
    case kGlobalFiltersResetEvent:
        ResetPixelTracker();
        break;
    default:
        break;
    }
    return 1;
}

double ReadReal(tConfigFileHandle handle, const char16_t* key, const char16_t* fallback) {
    char text[512];
    GetConfigFileStringA(handle, kTrackerSection, cWString(key), text, cWString(fallback), int32_t(sizeof text));
    return std::atof(text);
}

int32_t ReadInt(tConfigFileHandle handle, const char16_t* key, const char16_t* fallback) {
    char text[512];
    GetConfigFileStringA(handle, kTrackerSection, cWString(key), text, cWString(fallback), int32_t(sizeof text));
    return int32_t(std::atol(text));
}

// The nine values from the section of the file (null: the configuration set).
void ReadTrackerValues(tConfigFileHandle handle) {
    // The reals are given fallback texts with the same two decimals as the display. The values are
    // taken as they stand in the section, so code that uses one as an index must check it.
    cPixelTrackerSettings& s = gTracker.settings;
    s.refX = ReadReal(handle, u"RefX", u"100.00");
    s.refY = ReadReal(handle, u"RefY", u"100.00");
    s.refW = ReadReal(handle, u"RefW", u"20.00");
    s.refH = ReadReal(handle, u"RefH", u"20.00");
    s.trackW = ReadReal(handle, u"TrackW", u"40.00");
    s.trackH = ReadReal(handle, u"TrackH", u"40.00");
    s.subPixel = ReadInt(handle, u"SubPixel", u"1");
    s.channel = ReadInt(handle, u"Channel", u"0");
    s.reference = ReadInt(handle, u"Reference", u"0");
}

void WriteTrackerValues(tConfigFileHandle handle) {
    const cPixelTrackerSettings& s = gTracker.settings;
    // Written with six decimals, more than the window shows, so that a position finer than a
    // hundredth largely survives saving and loading.
    for (const cTrackerValue& value : kTrackerValues)
        SetConfigFileString(handle, kTrackerSection, cWString(value.key), cWString::Format(u"%f", s.*value.field));
    SetConfigFileString(handle, kTrackerSection, cWString(u"SubPixel"), Integer(s.subPixel));
    SetConfigFileString(handle, kTrackerSection, cWString(u"Channel"), Integer(s.channel));
    SetConfigFileString(handle, kTrackerSection, cWString(u"Reference"), Integer(s.reference));
}

} // namespace

namespace {

// The pointer's previous place, from which drags are measured. Until started is set there is no
// previous place, and the first event counts as no movement.
struct cTrackerShape {
    double lastX = 0, lastY = 0;
    bool started = false;
};
cTrackerShape gTrackerShape;

void RefreshAfterShapeChange(bool preview) {
    ShowValues();
    // The preview shows the patch and not the search window, so a change of the search size skips
    // the work of rebuilding it.
    if (preview)
        UpdateTrackerPreview(gTracker.settings.refX, gTracker.settings.refY, int32_t(gTracker.settings.refW),
                             int32_t(gTracker.settings.refH), nullptr);
    GetMainPaintContext().RequestRedraw();
}

// A pointer event on the canvas while the tracker's shape runs: Ctrl with the right button sizes the search window,
// Ctrl with another button the patch; without Ctrl the right button puts the centre at the pointer and the left or
// middle button moves it by the drag.
void TrackerShapePointer(cShape* shape, cPenEvent& event) {
    (void)shape;
    cPixelTrackerSettings& s = gTracker.settings;
    // Without this test the first event would be measured from (0, 0): a drag beginning at (300,
    // 200) would throw the centre 300 to the right.
    const double dx = gTrackerShape.started ? event.x - gTrackerShape.lastX : 0.0;
    const double dy = gTrackerShape.started ? event.y - gTrackerShape.lastY : 0.0;
    // Recorded before the button test, so hovering keeps the position current and a press measures
    // its drag from the last hover, not from the end of the previous drag.
    gTrackerShape.lastX = event.x;
    gTrackerShape.lastY = event.y;
    gTrackerShape.started = true;
    const bool ctrl = (event.modifiers & 2) != 0;
    const uint32_t buttons = event.buttons & 7;
    if (buttons == 0) {
        GetMainPaintContext().RequestRedraw();
        return;
    }
    // Ctrl is tested before the plain buttons, since the right button means something else without
    // it. The centre stays put, so a drag of 10 widens a search window of 40 to 50, and each side
    // moves by 5.
    if (ctrl && (buttons & 2) != 0) {
        s.trackW = std::max(s.trackW + dx, 1.0);
        s.trackH = std::max(s.trackH + dy, 1.0);
        RefreshAfterShapeChange(false);
    } else if (ctrl) {
        s.refW = std::max(s.refW + dx, 0.0);
        s.refH = std::max(s.refH + dy, 0.0);
        RefreshAfterShapeChange(true);
    } else if ((buttons & 2) != 0) {
        // The pointer's position is stored as it comes, so the settings and the pen events use the
        // same coordinates.
        s.refX = event.x;
        s.refY = event.y;
        RefreshAfterShapeChange(true);
    } else {
        // Relative movement, so the centre keeps its distance from the pointer instead of jumping
        // to it.
        s.refX += dx;
        s.refY += dy;
        RefreshAfterShapeChange(true);
    }
}

// Called back when the tool ends, and also called directly when it fails to start. The window may
// already be gone by then, hence the test.
void TrackerShapeEnded(cShape*) {
    gTrackerShape.started = false;
    if (gTracker.window != nullptr)
        cAIRequester::SelectGadget(gTracker.window, kTrackerShapeButton, false);
}

// The overlay: a cross at the centre, the search window with its corners cut, and the patch.
void DrawTrackerShape(cHudContext* overlay) {
    if (overlay == nullptr)
        return;
    const cPixelTrackerSettings& s = gTracker.settings;
    const cHudStyle style(0xFFFF0000u);
    const double cx = s.refX, cy = s.refY;
    overlay->DrawLine(cPoint2D{cx, cy - 5}, cPoint2D{cx, cy + 5}, style);
    overlay->DrawLine(cPoint2D{cx - 5, cy}, cPoint2D{cx + 5, cy}, style);
    // Sizes are full widths around the centre: with the centre at 100, a search width of 40 spans
    // 80 to 120 and a patch width of 20 spans 90 to 110.
    const double l = cx - s.trackW / 2, r = cx + s.trackW / 2, t = cy - s.trackH / 2, b = cy + s.trackH / 2;
    // The straight sides stop 3 short of each corner and four diagonals close the gaps, so that
    // the search window can be told from the square-cornered patch.
    const double cut = 3;
    overlay->DrawLine(cPoint2D{l + cut, t}, cPoint2D{r - cut, t}, style);
    overlay->DrawLine(cPoint2D{r, t + cut}, cPoint2D{r, b - cut}, style);
    overlay->DrawLine(cPoint2D{r - cut, b}, cPoint2D{l + cut, b}, style);
    overlay->DrawLine(cPoint2D{l, b - cut}, cPoint2D{l, t + cut}, style);
    overlay->DrawLine(cPoint2D{l, t + cut}, cPoint2D{l + cut, t}, style);
    overlay->DrawLine(cPoint2D{r - cut, t}, cPoint2D{r, t + cut}, style);
    overlay->DrawLine(cPoint2D{r, b - cut}, cPoint2D{r - cut, b}, style);
    overlay->DrawLine(cPoint2D{l + cut, b}, cPoint2D{l, b - cut}, style);
    const double pl = cx - s.refW / 2, pr = cx + s.refW / 2, pt = cy - s.refH / 2, pb = cy + s.refH / 2;
    overlay->DrawLine(cPoint2D{pl, pt}, cPoint2D{pr, pt}, style);
    overlay->DrawLine(cPoint2D{pr, pt}, cPoint2D{pr, pb}, style);
    overlay->DrawLine(cPoint2D{pr, pb}, cPoint2D{pl, pb}, style);
    overlay->DrawLine(cPoint2D{pl, pb}, cPoint2D{pl, pt}, style);
}

} // namespace

bool IsPixelTrackerShapeActive() {
    // The tool is recognised by its callback, so there is no separate flag to go stale when
    // another tool takes over.
    return GetCallbackToolData() == TrackerShapePointer;
}

void TogglePixelTrackerShape() {
    if (IsPixelTrackerShapeActive()) {
        EndCallbackTool();
        return;
    }
    // Forgets the last pointer position of an earlier run, so that the first event of this one
    // moves nothing.
    gTrackerShape = cTrackerShape{};
    if (gTracker.window != nullptr)
        cAIRequester::SelectGadget(gTracker.window, kTrackerShapeButton, true);
    // The button was selected beforehand; when the tool does not start, the end callback is run by
    // hand to deselect it.
    if (!StartCallbackToolWithOverlay(TrackerShapePointer, TrackerShapeEnded, nullptr, DrawTrackerShape))
        TrackerShapeEnded(nullptr);
}

void PixelTrackerShapePointer(cPenEvent& event) {
    if (IsPixelTrackerShapeActive())
        TrackerShapePointer(nullptr, event);
}

int32_t GetPixelTrackerFirstFrame() {
    return gTracker.first;
}

int32_t GetPixelTrackerLastFrame() {
    return gTracker.last;
}

void UpdateTrackerPreview(double x, double y, int32_t w, int32_t h, const cRGBABlock* image) {
    cAIRequester* window = gTracker.window;
    if (window == nullptr)
        return;
    const cRGBABlock* source = image;
    // A caller may supply the image; otherwise it follows the chosen source: the current image,
    // the clip's display buffer, or that layer's image at the current frame.
    if (source == nullptr) {
        cMultiProject* clip = GetCurrentProject();
        if (gTracker.source == 1)
            source = GetCurrentImage();
        else if (clip != nullptr && gTracker.source == 2)
            source = clip->GetDisplayBuffer();
        else if (clip != nullptr)
            source = GetTrackFrameImage(gTracker.source, GetCurrentFrame(clip));
    }
    int32_t areaWidth = 0, areaHeight = 0;
    if (source == nullptr || !source->HasPixels() ||
        cAIRequester::GetGadgetSize(window, kTrackerPreview, &areaWidth, &areaHeight) == 0 || areaWidth < 3)
        return;
    // Forcing both sizes odd gives the patch a middle pixel: 20 becomes 21, while 21 stays. The
    // limit of 4095 is itself odd, so it is not exceeded.
    w = std::clamp(w, 1, 4095) | 1;
    h = std::clamp(h, 1, 4095) | 1;
    // Floor rather than a cast, so that negative positions round the same way as positive ones:
    // -0.5 belongs to pixel -1. At x = 100 and w = 21 the patch covers pixels 90 to 110, with 100
    // in the middle.
    const int32_t left = int32_t(std::floor(x)) - w / 2, top = int32_t(std::floor(y)) - h / 2;
    // The patch in the channel mode's view: colour as it is, or grey from one channel or a mix.
    const auto view = [&](int32_t px, int32_t py) -> cRGBAPixel {
        // The patch may hang over the image's edge; pixels outside it come out transparent in any
        // channel mode.
        if (px < 0 || py < 0 || px >= source->Width() || py >= source->Height())
            return {0, 0, 0, 0};
        const cRGBAPixel p = source->At(px, py);
        int32_t grey = 0;
        switch (gTracker.settings.channel) {
        case 1:
            grey = p.r;
            break;
        case 2:
            grey = p.g;
            break;
        case 3:
            grey = p.b;
            break;
        case 4:
            grey = p.a;
            break;
        case 5:
            // The weights add up to 7, so white stays 255. Blue 40, green 100 and red 120 give 680
            // / 7, which is 97.
            grey = (p.b + 4 * p.g + 2 * p.r) / 7;
            break;
        case 6:
            // The spread between the strongest and the weakest colour: blue 40, green 100 and red
            // 120 give 80, and a neutral grey gives 0.
            grey = std::max({p.b, p.g, p.r}) - std::min({p.b, p.g, p.r});
            break;
        default:
            return p;
        }
        return {uint8_t(grey), uint8_t(grey), uint8_t(grey), 255};
    };
    // The longer side fills the area's width. An area of 189 with a patch of 21 by 11 gives a
    // scale of 9 and a picture of 189 by 99.
    const double scale = double(areaWidth) / std::max(w, h);
    const int32_t width = std::max(1, int32_t(w * scale)), height = std::max(1, int32_t(h * scale));
    auto* picture = new (std::nothrow) cRGBABlock(width, height);
    // When memory runs out the preview simply keeps its old picture. The block can exist without
    // pixels, so it is deleted here; deleting null does nothing.
    if (picture == nullptr || !picture->HasPixels()) {
        delete picture;
        return;
    }
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px)
            picture->At(px, py) = view(left + int32_t(px / scale), top + int32_t(py / scale));
    const cRGBAPixel black{0, 0, 0, 255}, red{0, 0, 255, 255};
    const int32_t cx = width / 2, cy = height / 2;
    // The black cross lies one pixel down and right of the red one and is drawn first, as a shadow
    // that keeps the mark visible on similar colours.
    cRGBABlock::DrawLine(picture, cx + 1, cy - 4, cx + 1, cy + 6, &black);
    cRGBABlock::DrawLine(picture, cx - 4, cy + 1, cx + 6, cy + 1, &black);
    cRGBABlock::DrawLine(picture, cx, cy - 5, cx, cy + 5, &red);
    cRGBABlock::DrawLine(picture, cx - 5, cy, cx + 5, cy, &red);
    cAIRequester::SetGadgetImage(window, kTrackerPreview, picture, 0);
}

cPixelTrackerSettings& GetPixelTrackerSettings() {
    // The caller gets the live settings. Changes made through the reference do not show in the
    // window until something refreshes it.
    return gTracker.settings;
}

void SetPixelTrackerRange(int32_t source, int32_t first, int32_t last) {
    gTracker.source = source;
    gTracker.first = first;
    // A reversed range collapses to its first frame. The source's own limits are not applied here;
    // TrackPixels applies them before tracking.
    gTracker.last = std::max(first, last);
}

void BuildPixelTrackerPanel(bool freeWindow) {
    if (freeWindow) {
        // A window that is still valid is brought forward as it stands, without rebuilding its
        // gadgets.
        if (gTracker.window != nullptr && IsRequesterValid(gTracker.window)) {
            gTracker.window->ShowOrRaise();
            return;
        }
        gTracker.window = nullptr;
        CreateTrackerWindow(Text(kTextTrackerTitle));
        return;
    }
    // The tracker has a single window, so the earlier one is closed before the frame takes over as
    // host.
    ClosePixelTrackerPanel();
    OpenGlobalFiltersPanel(kTrackerWidth, kTrackerHeight, 0, TrackerEvent, nullptr,
                           kGlobalFiltersNoApplyMenu | kGlobalFiltersToolsMenu);
    gTracker.window = GetGlobalFiltersWindow();
    if (gTracker.window == nullptr)
        return;
    // The gadgets begin below the frame's own header, whereas the free window starts them at 0.
    BuildTrackerGadgets(gTracker.window, GlobalFiltersClientTop());
    if (gTracker.listener != nullptr)
        gTracker.listener(true);
}

void ShowPixelTrackerPanel() {
    ResetToCurrentLayer();
    // Opened from here the tracker belongs to no channel, so a run makes a named path.
    gTracker.boundKeys = nullptr;
    gTracker.boundTrack = 0;
    // A window left open for a channel still bears that channel's title, so the general one is put
    // back.
    if (gTracker.window != nullptr && IsRequesterValid(gTracker.window))
        cAIRequester::SetTitle(gTracker.window, Text(kTextTrackerTitle));
    BuildPixelTrackerPanel(true);
}

void ClosePixelTrackerPanel() {
    // The pointer is not cleared here; TrackerEvent does that on the deletion event, together with
    // the shape tool, the binding and the listener.
    if (gTracker.window != nullptr)
        DeletePanelWindow(gTracker.window);
}

void TogglePixelTrackerPanel() {
    if (gTracker.window != nullptr)
        ClosePixelTrackerPanel();
    else
        ShowPixelTrackerPanel();
}

cAIRequester* GetPixelTrackerWindow() {
    return gTracker.window;
}

void OpenPixelTrackerForChannel(const std::string& title, cKeyList* keys, int32_t track) {
    ResetToCurrentLayer();
    if (keys != nullptr) {
        // The patch starts at the channel's present value, so tracking begins where the parameter
        // already points.
        cKeyArgs point;
        keys->GetTrackValue(track, &point);
        gTracker.settings.refX = point.d[0];
        gTracker.settings.refY = point.d[1];
    }
    if (gTracker.window == nullptr || !IsRequesterValid(gTracker.window)) {
        gTracker.window = nullptr;
        CreateTrackerWindow(MultiByteToWString(title.c_str(), 0));
    } else {
        cAIRequester::SetTitle(gTracker.window, MultiByteToWString(title.c_str(), 0));
        gTracker.window->ShowOrRaise();
        ShowValues();
    }
    // From here on track runs go into this channel. An already open window is bound anew,
    // replacing the channel it served before.
    gTracker.boundKeys = keys;
    gTracker.boundTrack = track;
}

void ReleasePixelTrackerChannel(cKeyList* keys, int32_t track) {
    // Both list and track must match, so another parameter's going away leaves the window open.
    if (keys == nullptr || keys != gTracker.boundKeys || track != gTracker.boundTrack)
        return;
    ClosePixelTrackerPanel();
    // Cleared here as well, because without a window there is no deletion event to do it, and the
    // list must not be reached after its owner has gone.
    gTracker.boundKeys = nullptr;
    gTracker.boundTrack = 0;
}

cKeyList* GetPixelTrackerBoundList() {
    return gTracker.boundKeys;
}

void TrackPixels(int32_t direction) {
    // The shape tool is ended first, so that pen events cannot shift the patch through it while
    // the settings are in use.
    if (IsPixelTrackerShapeActive())
        EndCallbackTool();
    // Both outcomes start from an unnamed temporary path, and each exit below either destroys it
    // or gives it a name.
    cKeyFramerPath* path = AddKeyFramerPath(std::string());
    if (path == nullptr)
        return;
    path->Reset();
    int32_t first = 0, last = 0;
    SourceRange(&first, &last);
    // The range may date from before the layer or the clip changed, so it is cut to what the
    // source has now: 0 to 100 on a layer showing 10 to 60 becomes 10 to 60.
    gTracker.first = std::max(gTracker.first, first);
    gTracker.last = std::min(gTracker.last, last);
    TrackRange(path, gTracker.settings, direction, gTracker.source, gTracker.first, gTracker.last);
    if (gTracker.boundKeys != nullptr) {
        // The bound channel receives a copy of the position keys, so the temporary path can be
        // destroyed straight away.
        gTracker.boundKeys->CopyTrackKeys(path->keys, kPathPositionTrack, gTracker.boundTrack);
        DestroyKeyFramerPath(path);
        return;
    }
    char name[kTrackNameLength];
    // Goes on counting until no path has the name: if the names with 0 and 1 are taken, the one
    // with 2 is offered.
    do {
        std::snprintf(name, sizeof name, "%s %d", GetLocalizedTextA(kTextTrackName), gTracker.nameCounter++);
    } while (FindKeyFramerPath(name) != nullptr);
    // A result other than 0 discards the tracked path, keys and all.
    if (RequestStringA(GetLocalizedTextA(kTextTrackPrompt), name, kTrackNameLength - 1) != 0) {
        DestroyKeyFramerPath(path);
        return;
    }
    path->SetName(name);
    SelectKeyFramerPath(path);
}

bool LoadTrackerFile(const char* path) {
    tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(path, 0));
    // The handle, then the file behind it, then the section: each test depends on the one before.
    // A file without the tracker's section leaves the present settings alone and makes the load
    // return false.
    const bool readable = handle != nullptr && *handle != nullptr && (*handle)->HasSection(kTrackerSection);
    if (readable)
        ReadTrackerValues(handle);
    CloseConfigFile(handle);
    if (readable) {
        ShowValues();
        ShowOptions();
        UpdateTrackerPreview(gTracker.settings.refX, gTracker.settings.refY, int32_t(gTracker.settings.refW),
                             int32_t(gTracker.settings.refH), nullptr);
    }
    return readable;
}

bool SaveTrackerFile(const char* path) {
    std::filesystem::path target(path);
    // Whatever extension was chosen becomes .trk, the one the browser's pattern looks for:
    // "shot.txt" is saved as "shot.trk".
    target.replace_extension("trk");
    std::error_code ignored;
    // The old file is removed so that nothing in it carries over into the new one. The error is
    // ignored, since usually there is no such file.
    std::filesystem::remove(target, ignored);
    tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(target.string().c_str(), 0));
    if (handle == nullptr || *handle == nullptr) {
        CloseConfigFile(handle);
        return false;
    }
    WriteTrackerValues(handle);
    // The result is taken while the handle is still open; 0 counts as success.
    const bool written = (*handle)->SaveIfModified() == 0;
    CloseConfigFile(handle);
    return written;
}

void ResetPixelTracker() {
    // Source, range and settings go back to their starting values; the bound channel and the
    // window's place are kept.
    ResetToCurrentLayer();
    gTracker.settings = cPixelTrackerSettings();
    ShowValues();
    ShowOptions();
    UpdateTrackerPreview(gTracker.settings.refX, gTracker.settings.refY, int32_t(gTracker.settings.refW),
                         int32_t(gTracker.settings.refH), nullptr);
}

void LoadPixelTrackerSettings() {
    ReadTrackerValues(nullptr);
    char text[512];
    // The built-in place serves as the fallback, so a first session opens the window at 100, 100.
    GetConfigStringA(kTrackerSection, cWString(u"WIN_X"), text, Integer(gTracker.windowX), int32_t(sizeof text));
    gTracker.windowX = HoldStoredPlace(int32_t(std::atol(text)), false);
    GetConfigStringA(kTrackerSection, cWString(u"WIN_Y"), text, Integer(gTracker.windowY), int32_t(sizeof text));
    gTracker.windowY = HoldStoredPlace(int32_t(std::atol(text)), true);
    TrackerBrowser().SetDirectory(GetConfigString(kTrackerSection, cWString(u"Path"), cWString()));
    GetConfigStringA(kTrackerSection, cWString(u"Display"), text, cWString(u"OFF"), int32_t(sizeof text));
    std::string display = text;
    // The comparison ignores case, so "on" also counts. The cast to unsigned char matters because
    // toupper is undefined for negative values.
    std::transform(display.begin(), display.end(), display.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // Comes last, because the window is built at the place and with the values read above.
    if (display == "ON")
        ShowPixelTrackerPanel();
}

void SavePixelTrackerSettings() {
    // Noted before the window is closed, as closing clears the pointer and "OFF" would be written
    // each time.
    SetConfigString(kTrackerSection, cWString(u"Display"), cWString(gTracker.window != nullptr ? u"ON" : u"OFF"));
    ClosePixelTrackerPanel();
    // Written after the close, because the deletion event is what brings the stored place up to
    // date.
    SetConfigString(kTrackerSection, cWString(u"WIN_X"), Integer(gTracker.windowX));
    SetConfigString(kTrackerSection, cWString(u"WIN_Y"), Integer(gTracker.windowY));
    WriteTrackerValues(nullptr);
    // The browser exists once TrackerBrowser has been called; without one, the stored path is left
    // as it is.
    if (gTrackerBrowser != nullptr)
        SetConfigString(kTrackerSection, cWString(u"Path"), gTrackerBrowser->GetPath());
    gTrackerBrowser.reset();
}

void SetPixelTrackerListener(void (*listener)(bool shown)) {
    gTracker.listener = listener;
}
