/*
 * Shows one storyboard drawing as a timeline pane with a header, shot marks, a picture and a sound
 * strip, and turns pointer events on it into trimming, scrubbing and selecting. Layout rebuilds
 * the gadgets and fills the strip through DrawSoundStrip, which a tick calls again once the
 * mixer's change time differs from mSoundStamp. Events pass through HandleEvent: a press near the
 * right edge runs BeginTrim, MoveTrim and EndTrim in that order, sharing mTrimming, mTrimPressX
 * and mTrimBar, while a plain press on the picture scrubs through the view. Whatever HandleEvent
 * does not consume goes on to the base pane.
 */
#include "storyboard/storyboard_timeline_pane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/selection.h"
#include "document/shot.h"
#include "document/storyboard_navigation.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "storyboard/storyboard_panel.h"
#include "storyboard/storyboard_timeline_view.h"

namespace {

// Toolkit events the timeline pane takes before the base pane.
constexpr uint32_t kTimelinePaneCapturePress = 160;
constexpr uint32_t kTimelinePaneCaptureMove = 161;
constexpr uint32_t kTimelinePaneCaptureRelease = 162;
constexpr uint32_t kTimelinePanePointerOver = 130;
constexpr uint32_t kTimelinePaneGadgetDown = 200;
constexpr uint32_t kTimelinePaneGadgetUp = 201;
constexpr uint32_t kTimelinePaneGadgetHeld = 209;
constexpr uint32_t kTimelinePaneTick = 211;
constexpr uint32_t kTimelinePaneBarDraw = 137;
constexpr int64_t kTimelinePaneCaptured = 42;

// Pointer modifier bits and buttons.
constexpr int32_t kTimelinePaneShift = 1;
constexpr int32_t kTimelinePaneCtrl = 2;
constexpr int32_t kTimelinePaneLeftButton = 1;

// Scheme colours of the pane.
constexpr int32_t kTimelineMarkColour = 11;
constexpr int32_t kTimelinePictureColour = 24;
constexpr int32_t kTimelineHighlightColour = 34;

// The pointer shape over the trim band.
constexpr int32_t kTimelineTrimCursor = 8;
// Creation flags of the pane's own child windows: frameless, child, no title gadget, no close gadget.
constexpr uint32_t kTimelineChildWindowFlags = 0x40000E;
// The trim bar: half-transparent dark red, left alone by the view's scrolling.
constexpr uint32_t kTimelineTrimBarColour = 0x80800000u;
// Holds only until the first move of a drag, when MoveTrim resizes the bar to the span being cut
// or added.
constexpr int32_t kTimelineTrimBarWidth = 3;
// Units of the layout.
constexpr int32_t kTimelineHeaderHeight = 15;
constexpr int32_t kTimelineSoundStripHeight = 16;
constexpr int32_t kTimelineThumbnailHeightUnits = 57;

// Shifts the three low bytes by the same amount, each held within 0 to 255 so that no channel
// carries into its neighbour, and leaves the top byte as it was. For example 0xFF204060 with 128
// gives 0xFFA0C0E0.
uint32_t TimelineAddToChannels(uint32_t colour, int32_t amount) {
    uint32_t result = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t channel = std::clamp(int32_t((colour >> shift) & 0xFF) + amount, 0, 255);
        result |= uint32_t(channel) << shift;
    }
    return result;
}

// The trim bar's draw event resets its colour.
int64_t TimelineTrimBarCallback(cAIRequester* window, uint32_t code, void* event) {
    (void)event;
    if (code == kTimelinePaneBarDraw && window != nullptr)
        window->mBackgroundColor = kTimelineTrimBarColour;
    // Every event gets the same answer, whether or not it was the draw event.
    return 1;
}

cWString TimelineRangeText(const cWString& name, int32_t first, int32_t last, double rate) {
    return name + u" " + FormatFrame(first, rate) + u" - " + FormatFrame(last, rate);
}

} // namespace

// The frames passed in are relative to the clip; its start frame is added before formatting, so
// frames 10 to 20 in a clip starting at 100 read as 110 to 120. Nothing happens without a clip or
// an installed info bar hook.
void ShowClipRangeStatus(cMultiProject* clip, int32_t firstFrame, int32_t lastFrame) {
    const auto& hooks = nBase::nUserInteraction::GetMainWindowHooks();
    if (clip == nullptr || hooks.setInfoBarText == nullptr)
        return;
    const cStoryboard* document = clip->GetStoryboard();
    // A clip without a document is still shown, timed at 24 frames per second.
    const double rate = document != nullptr ? document->GetFrameRate() : 24.0;
    const int32_t start = clip->GetStartFrame();
    hooks.setInfoBarText(TimelineRangeText(clip->mName, firstFrame + start, lastFrame + start, rate), cWString(),
                         false);
}

// Null stands for the current layer of the current project, which is how EndTrim calls it. A given
// layer is also named and offset by the current project, so it should belong to that project.
void ShowLayerRangeStatus(cLayer* layer) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    if (layer == nullptr)
        layer = clip->mCurrentLayer;
    if (layer == nullptr)
        return;
    ShowClipRangeStatus(clip, layer->mFirstFrame, layer->mLastFrame);
}

cPanelStoryboardDrawingTimeline::cPanelStoryboardDrawingTimeline(cPanelStoryboardViewTimeline* view,
                                                                 cStoryboard::cDrawing* drawing, double framePixels,
                                                                 int32_t width)
    : cPanelStoryboardDrawing(view, drawing), mTimelineView(view), mPixelsPerFrame(UiScaleReal(framePixels)) {
    // The picture is 57 units high and as wide as the document's proportions give (no pixel aspect).
    const cStoryboard* document = drawing != nullptr ? drawing->GetStoryboard() : nullptr;
    int32_t thumbnailWidth = kTimelineThumbnailHeightUnits;
    // Rounded, and at least 1 so that an extremely tall document still has a picture: 1920 by 1080
    // gives 57 * 1920 / 1080 = 101.3, so 101 units. Without a usable document height the picture
    // stays square.
    if (document != nullptr && document->GetHeight() > 0)
        thumbnailWidth = std::max(1, int32_t(std::lround(kTimelineThumbnailHeightUnits * double(document->GetWidth()) /
                                                         double(document->GetHeight()))));
    mThumbnailWidth = UiScale(thumbnailWidth);
    mThumbnailHeight = UiScale(kTimelineThumbnailHeightUnits);
    cIntRect rect;
    // Only the window width is limited here. mPixelsPerFrame keeps the scale it was given, so a
    // trim drag converts pixels to frames by the timeline's scale even on a pane whose width was
    // clamped.
    rect.Set(0, 0, std::clamp(width, 1, cPanelStoryboardViewTimeline::kMaximumPaneWidth), kPaneHeight);
    CreateWindow(rect);
}

cPanelStoryboardDrawingTimeline::~cPanelStoryboardDrawingTimeline() {
    // The bar is attached to the view's window and not to this pane's, so it has to be removed
    // explicitly.
    DeleteTrimBar();
}

// Draws one-unit lines in the view's background colour along the bottom and right edges, which
// makes adjoining panes look separated.
void cPanelStoryboardDrawingTimeline::BuildEdgeLines() {
    if (mWindow == nullptr)
        return;
    const cIntRect inner = mWindow->GetRect(0);
    const uint32_t colour = ViewBackgroundColor();
    cIntRect line;
    line.Set(inner.x, inner.Bottom(), inner.width, 1);
    mWindow->AddText(kBottomEdgeLine, line, cWString(), true);
    mWindow->SetGadgetColor(kBottomEdgeLine, colour, 0);
    // A very narrow pane goes without the right line, which would take up too much of it.
    if (mWindow->mInnerWidth >= 4) {
        line.Set(inner.Right(), inner.y, 1, inner.height);
        mWindow->AddText(kRightEdgeLine, line, cWString(), true);
        mWindow->SetGadgetColor(kRightEdgeLine, colour, 0);
    }
}

// Fills the triangle below the diagonal, where x / width < y / height. The test is
// cross-multiplied in 64 bits, which avoids both division and overflow. In a 4 by 4 image row 0
// stays clear, and row 2 fills x = 0 and 1, since 4x < 8.
void cPanelStoryboardDrawingTimeline::MakeShotMarkImage(cRGBABlock& image, uint32_t colour) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (!image.HasPixels() || height <= 0)
        return;
    const cRGBAPixel fill = ArgbPixel(colour);
    const cRGBAPixel clear = ArgbPixel(0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.At(x, y) = int64_t(x) * height < int64_t(y) * width ? fill : clear;
}

void cPanelStoryboardDrawingTimeline::Layout() {
    if (mWindow == nullptr || mDrawing == nullptr)
        return;
    // Everything is rebuilt from nothing, so Layout can be called again after any change to the
    // drawing or the size.
    cAIRequester::RemoveAllGadgets(mWindow);
    const cIntRect inner = mWindow->GetRect(0);
    cIntRect content;
    content.Set(inner.x + 1, inner.y + 3, std::max(0, inner.width - 4), std::max(0, inner.height - 5));
    int32_t headerLeft = content.x;
    int32_t headerRight = content.x + content.width; // exclusive
    BuildEdgeLines();

    // Two marks together never exceed the content width: 30 units give 15 each, 20 give 10 each.
    // In both cases nothing is left for a title if the drawing both starts and ends its shot.
    const int32_t markSize = content.width >= 30 ? 15 : content.width / 2;
    const bool current = mDrawing->IsCurrent();
    const uint32_t markColour = GetSchemeColor(current ? kTimelineHighlightColour : kTimelineMarkColour);
    // Marks of 3 units or fewer are dropped, and the title then gets the whole header width.
    if (markSize > 3) {
        // Gadget rectangles are in layout units while the images are in pixels, hence the
        // multiplication by the interface scale.
        const int32_t scale = GetUiScale();
        cIntRect mark;
        if (mDrawing->IsFirstInShot()) {
            mark.Set(headerLeft, content.y, markSize, kTimelineHeaderHeight);
            mWindow->AddText(kShotStartMark, mark, cWString());
            auto* image = new cRGBABlock(markSize * scale, kTimelineHeaderHeight * scale);
            MakeShotMarkImage(*image, markColour);
            // Mirrored so that the start mark slopes the opposite way to the end mark.
            image->MirrorHorizontal();
            cAIRequester::SetGadgetImage(mWindow, kShotStartMark, image, 0);
            headerLeft += markSize;
        }
        if (mDrawing->IsLastInShot()) {
            mark.Set(headerRight - markSize, content.y, markSize, kTimelineHeaderHeight);
            mWindow->AddText(kShotEndMark, mark, cWString());
            auto* image = new cRGBABlock(markSize * scale, kTimelineHeaderHeight * scale);
            MakeShotMarkImage(*image, markColour);
            cAIRequester::SetGadgetImage(mWindow, kShotEndMark, image, 0);
            headerRight -= markSize;
        }
    }
    if (headerRight > headerLeft) {
        cIntRect title;
        title.Set(headerLeft, content.y, headerRight - headerLeft, kTimelineHeaderHeight);
        mWindow->AddInvertedText(kTitleGadget, title, mDrawing->GetTitle(false));
        mWindow->SetGadgetColor(kTitleGadget, markColour, 0);
    }

    // The picture between the header and the sound strip; dragging over it scrubs.
    const int32_t pictureTop = content.y + kTimelineHeaderHeight;
    // Leaves one free row above the sound strip: with content.Bottom() at 90 the picture ends at
    // row 73 and the strip covers rows 75 to 90.
    const int32_t pictureBottom = content.Bottom() - (kTimelineSoundStripHeight + 1); // inclusive
    if (pictureBottom >= pictureTop) {
        cIntRect picture;
        picture.Set(content.x, pictureTop, content.width, pictureBottom - pictureTop + 1);
        mWindow->AddInvertedText(kPictureGadget, picture, cWString());
        // Hold reports supply the gadget-held events that HandleEvent uses to keep scrubbing while
        // the button is down.
        mWindow->SetGadgetHoldReport(kPictureGadget, true);
        mWindow->SetGadgetRightButton(kPictureGadget, true);
        mWindow->SetGadgetColor(
            kPictureGadget, GetSchemeColor(mDrawing->IsSelected() ? kTimelineHighlightColour : kTimelinePictureColour),
            0);
        // Without an image the gadget keeps its plain colour, and mThumbnailPending records that
        // the picture is still owed.
        if (cRGBABlock* image = MakeThumbnailImage(); image != nullptr)
            cAIRequester::SetGadgetImage(mWindow, kPictureGadget, image, 0);
        else
            mThumbnailPending = 1;
    }

    // The sound strip along the bottom.
    cIntRect strip;
    // Starts at the inner edge, wider than the content, but stops one unit short of the right side
    // to leave the edge line visible.
    strip.Set(inner.x, content.Bottom() - kTimelineSoundStripHeight + 1, std::max(0, inner.width - 1),
              kTimelineSoundStripHeight);
    if (strip.width > 0) {
        mWindow->AddText(kSoundStrip, strip, cWString(), true);
        const int32_t scale = GetUiScale();
        // The blank image must be in place before DrawSoundStrip, which draws into the image it
        // fetches from the gadget and returns early if there is none.
        cAIRequester::SetGadgetImage(mWindow, kSoundStrip, new cRGBABlock(strip.width * scale, strip.height * scale),
                                     0);
        DrawSoundStrip();
    }
}

// Draws the peaks between the drawing's mark in and its end, the right channel above the centre
// line and the left below, then clears a box for the duration text. It reuses the gadget's
// existing image, so a sound change needs no new layout.
void cPanelStoryboardDrawingTimeline::DrawSoundStrip() {
    if (mWindow == nullptr || mDrawing == nullptr)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, kSoundStrip, false);
    if (image == nullptr || !image->HasPixels())
        return;
    cMultiProject* content = mDrawing->GetContent();
    nSound::cTrackMixer* mixer = content != nullptr ? content->mAudioMixer : nullptr;
    const cStoryboard* document = mDrawing->GetStoryboard();
    // A rate of zero or less also falls back to 24, because the times below are divided by it.
    const double rate = document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;

    const uint32_t line = GetSchemeColor(kTimelineHighlightColour);
    const uint32_t edge = TimelineAddToChannels(line, 128) | 0xFF000000u;
    const cRGBAPixel linePixel = ArgbPixel(line);
    const cRGBAPixel edgePixel = ArgbPixel(edge);
    image->Clear();
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    const int32_t centre = height / 2;

    // With no mixer both channels point to this empty array, so the loop finds no peaks and draws
    // a flat line.
    nSound::cPeakArray noPeaks;
    const nSound::cPeakArray* first = &noPeaks;
    const nSound::cPeakArray* second = &noPeaks;
    double start = 0.0;
    std::unique_lock<std::recursive_mutex> lock;
    if (mixer != nullptr) {
        // Read before the peaks are built, so that a change arriving during the build still
        // differs from the stamp at the next tick and brings another redraw.
        mSoundStamp = mixer->GetChangeTime();
        mixer->BuildPeaks();
        // Held until the loop has finished, because first and second point straight into the
        // mixer's own arrays.
        lock = std::unique_lock<std::recursive_mutex>(mixer->Lock());
        first = &mixer->GetPeaksLeft();
        // Sound without right-hand peaks uses the left ones for both halves, giving a symmetrical
        // shape.
        second = mixer->GetPeaksRight().Count() > 0 ? &mixer->GetPeaksRight() : first;
        start = mixer->GetStartTime();
    }
    // The shorter channel sets the limit, so one index is valid in both arrays.
    const int32_t count = std::min(first->Count(), second->Count());
    // Seconds per pixel column: 48 frames at 24 per second across 200 pixels give 2 / 200 = 0.01.
    const double step = (double(std::max(0, mDrawing->GetDuration())) / rate) / std::max(1, width);
    // Time is measured from the start of the mixer's sound, so it is negative where the drawing
    // begins before the sound does.
    double time = mDrawing->GetMarkInFrame() / rate - start;
    for (int32_t i = 0; i < width; ++i) {
        // s and e are the peaks at the two sides of the column, and both are included below. When
        // several columns fall within one peak, s equals e and each column still has a value to
        // draw.
        const int64_t s = int64_t(std::trunc(time * nSound::kPeaksPerSecond));
        time += step;
        const int64_t e = int64_t(std::trunc(time * nSound::kPeaksPerSecond));
        if (s < 0) {
            image->At(i, centre) = edgePixel;
            continue;
        }
        // Time only moves forward, so once the peaks run out the rest of the strip is drawn as a
        // single line and the loop ends.
        if (s >= count || e >= count) {
            cRGBABlock::DrawHLine(image, i, width - 1, centre, &edgePixel);
            break;
        }
        int32_t upper = 0;
        int32_t lower = 0;
        for (int64_t k = s; k <= e; ++k) {
            upper = std::max(upper, std::abs(int32_t((*second)[int32_t(k)])));
            lower = std::max(lower, std::abs(int32_t((*first)[int32_t(k)])));
        }
        // A peak of 128 spans the whole half height. In a strip 16 pixels high the centre is 8,
        // and a peak of 64 gives (8 * 64) >> 7 = 4, so the column runs from 4 to 12.
        const int32_t top = centre - ((centre * upper) >> 7);
        const int32_t bottom = centre + ((centre * lower) >> 7);
        image->DrawVLine(i, top, bottom, &linePixel);
        // The outline must be clamped before indexing: with height 16 a peak of 128 puts bottom at
        // 16, one past the last row.
        image->At(i, std::clamp(top, 0, height - 1)) = edgePixel;
        image->At(i, std::clamp(bottom, 0, height - 1)) = edgePixel;
    }
    if (lock.owns_lock())
        lock.unlock();

    // The duration over a cleared box in the middle.
    const cWString duration = GetDurationText();
    mWindow->SetGadgetLabel(kSoundStrip, duration);
    const int32_t textWidth = GetTextWidth(duration);
    // The box is the text plus 6 pixels, centred: a strip of 100 with text of 34 clears columns 30
    // to 69, the right end being inclusive.
    const int32_t boxLeft = (width - textWidth - 6) / 2;
    const cRGBAPixel clear = ArgbPixel(0);
    image->FillRect(boxLeft, 0, boxLeft + textWidth + 6 - 1, height - 1, &clear);
    mWindow->RedrawGadget(kSoundStrip);
}

// Converts a drag distance to whole frames, rounding towards zero in both directions: at 10 pixels
// per frame, 25 gives 2, -25 gives -2 and 9 gives 0.
int32_t cPanelStoryboardDrawingTimeline::TrimDelta(double dx, double pixelsPerFrame) {
    // Written as a negated comparison so that a NaN scale is rejected along with zero and negative
    // ones.
    if (!(pixelsPerFrame > 0.0) || !std::isfinite(dx))
        return 0;
    // The limit is applied while the value is still a double, since converting one outside the
    // int32_t range is undefined.
    return int32_t(std::clamp(std::trunc(dx / pixelsPerFrame), -1e9, 1e9));
}

// Adds in 64 bits so that a huge delta cannot overflow, then keeps the result at or after the mark
// in: in 10, end 30 and delta -25 give 5, which becomes 10.
int32_t cPanelStoryboardDrawingTimeline::TrimmedOutPoint(const cStoryboard::cDrawing* drawing, int32_t delta) {
    const int64_t end = int64_t(drawing->GetEndFrame()) + delta;
    return int32_t(std::clamp<int64_t>(end, drawing->GetMarkInFrame(), INT32_MAX));
}

// Covers the last kTrimBand units of the pane, scaled to pixels; the right edge itself lies
// outside.
bool cPanelStoryboardDrawingTimeline::InTrimBand(double x) const {
    return mWindow != nullptr && x >= mWindow->mWidth - UiScale(kTrimBand) && x < mWindow->mWidth;
}

// Starts the drag and tries to show the bar. Every path returns the captured code with mTrimming
// set, so trimming works even when no bar can be made.
int64_t cPanelStoryboardDrawingTimeline::BeginTrim(const cAIPointerEvent& event) {
    mTrimming = true;
    mTrimPressX = event.x;
    DeleteTrimBar();
    cAIRequester* viewWindow = mTimelineView != nullptr ? mTimelineView->GetWindow() : nullptr;
    if (viewWindow == nullptr || mWindow == nullptr)
        return kTimelinePaneCaptured;
    cAIRequester* bar = CreateChildRequesterAt(0, 0, UiScale(kTimelineTrimBarWidth), mWindow->mHeight,
                                               kTimelineChildWindowFlags, cWString(), TimelineTrimBarCallback);
    if (bar == nullptr)
        return kTimelinePaneCaptured;
    bar->mBackgroundColor = kTimelineTrimBarColour;
    bar->mOwnBackground = true;
    // The bar lies right under the pointer during the drag, so it must let pointer events through
    // to what is below.
    bar->mFlags |= cAIRequester::kPointerTransparent;
    // As a child of the view's pane area the bar can reach past this pane's right edge when the
    // drawing is being lengthened.
    cAIRequester::AttachChildRequester(viewWindow, cPanelStoryboardViewTimeline::kPaneArea, bar);
    bar->MoveToUnclamped(mWindow->mX + int32_t(event.x), mWindow->mY, true);
    bar->Open();
    mTrimBar = bar;
    return kTimelinePaneCaptured;
}

// Previews the trim through the bar and the info bar only; the drawing itself is not changed until
// EndTrim.
void cPanelStoryboardDrawingTimeline::MoveTrim(const cAIPointerEvent& event) {
    if (mDrawing == nullptr || mWindow == nullptr)
        return;
    const int32_t delta = TrimDelta(event.x - mTrimPressX, mPixelsPerFrame);
    const int32_t out = TrimmedOutPoint(mDrawing, delta);
    if (mTrimBar != nullptr) {
        const int32_t x = int32_t(event.x);
        const int32_t width = mWindow->mWidth;
        int32_t left = 0;
        int32_t barWidth = 0;
        // Past the edge the bar covers the added part, inside it the part to be cut. With a width
        // of 200, x = 250 gives left 200 and width 51, while x = 150 gives left 150 and width 50.
        if (x >= width) {
            left = width;
            barWidth = x - width + 1;
        } else {
            // Stopping at 5 leaves a strip of the pane uncovered, and the minimum width of 1
            // covers panes narrower than that.
            left = std::max(5, x);
            barWidth = std::max(1, width - left);
        }
        mTrimBar->SetBounds(mWindow->mX + left, mWindow->mY, barWidth, mWindow->mHeight);
        mTrimBar->Redraw();
    }
    ShowClipRangeStatus(mDrawing->GetContent(), mDrawing->GetMarkInFrame(), out);
}

// Computes the out point with the same two helpers as MoveTrim, so the result matches the last
// preview for the same pointer position.
void cPanelStoryboardDrawingTimeline::EndTrim(const cAIPointerEvent& event) {
    mTrimming = false;
    DeleteTrimBar();
    cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    // On a locked document the drag ends with no edit, but the bar still goes and the status text
    // is still restored.
    if (document != nullptr && !document->IsLocked()) {
        const int32_t delta = TrimDelta(event.x - mTrimPressX, mPixelsPerFrame);
        // A click in the band, or a drag of less than one frame, leaves the mark out untouched.
        if (delta != 0) {
            mDrawing->SetMarkOut(true, TrimmedOutPoint(mDrawing, delta));
            RefreshStoryboardPanel(false);
        }
    }
    // Replaces the preview range in the info bar with that of the current layer.
    ShowLayerRangeStatus(nullptr);
}

void cPanelStoryboardDrawingTimeline::DeleteTrimBar() {
    if (mTrimBar != nullptr) {
        cAIRequester* bar = mTrimBar;
        // Cleared before the deletion, so a nested call finds nothing left to delete. The validity
        // check covers a bar that has already gone, for instance together with the view window
        // that holds it.
        mTrimBar = nullptr;
        if (IsRequesterValid(bar))
            cAIRequester::Delete(bar);
    }
}

// Cases that return have consumed the event; those that break still let the base pane handle it,
// including the cursor change and the tick.
int64_t cPanelStoryboardDrawingTimeline::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* pointer = static_cast<cAIPointerEvent*>(event);
    switch (code) {
    case kTimelinePanePointerOver:
        if (pointer != nullptr && InTrimBand(pointer->x))
            nToolkit::Hooks().SetCursorShape(kTimelineTrimCursor);
        break;
    case kTimelinePaneCapturePress:
        if (pointer != nullptr && (pointer->buttons & kTimelinePaneLeftButton) != 0 && InTrimBand(pointer->x))
            return BeginTrim(*pointer);
        break;
    case kTimelinePaneCaptureMove:
        if (mTrimming && pointer != nullptr) {
            MoveTrim(*pointer);
            return 1;
        }
        break;
    case kTimelinePaneCaptureRelease:
        if (mTrimming && pointer != nullptr) {
            EndTrim(*pointer);
            return 1;
        }
        break;
    case kTimelinePaneGadgetDown:
        // Only a plain single left press starts a scrub. Double clicks fall through to the base
        // pane, and Shift or Ctrl clicks take effect on release.
        if (pointer != nullptr && pointer->gadget == kPictureGadget && !pointer->doubleClick &&
            pointer->buttons == kTimelinePaneLeftButton &&
            (pointer->modifiers & (kTimelinePaneShift | kTimelinePaneCtrl)) == 0 && mTimelineView != nullptr) {
            mScrubbing = true;
            mTimelineView->ScrubToPointer(window, kPictureGadget, *pointer, cPanelStoryboardViewTimeline::kScrubPress);
            return 1;
        }
        break;
    case kTimelinePaneGadgetHeld:
        // mScrubbing ensures that a hold which did not begin as a scrub, such as one with Shift
        // down, does not move the playhead.
        if (pointer != nullptr && pointer->gadget == kPictureGadget && mScrubbing && mTimelineView != nullptr) {
            mTimelineView->ScrubToPointer(window, kPictureGadget, *pointer, cPanelStoryboardViewTimeline::kScrubMove);
            return 1;
        }
        break;
    case kTimelinePaneGadgetUp:
        if (pointer != nullptr && pointer->gadget == kPictureGadget && mDrawing != nullptr) {
            cStoryboard* document = mDrawing->GetStoryboard();
            // Shift is tested first, so Shift with Ctrl selects a range. Both branches clear
            // mScrubbing, so a modifier pressed during a scrub turns its release into a selection.
            if ((pointer->modifiers & kTimelinePaneShift) != 0) {
                mScrubbing = false;
                SelectDrawingRange(document, mDrawing);
                document->ActivateDrawing(mDrawing);
            } else if ((pointer->modifiers & kTimelinePaneCtrl) != 0) {
                mScrubbing = false;
                SetSelectionKind(kSelectionClips);
                mDrawing->Select();
                RefreshStoryboardPanel(false);
                document->ActivateDrawing(mDrawing);
            } else if (mScrubbing) {
                mScrubbing = false;
                if (mTimelineView != nullptr)
                    mTimelineView->ScrubToPointer(window, kPictureGadget, *pointer,
                                                  cPanelStoryboardViewTimeline::kScrubRelease);
                SetSelectionKind(kSelectionClips);
            }
            // A release over the picture is consumed even when no branch above applied.
            return 1;
        }
        break;
    case kTimelinePaneTick:
        // DrawSoundStrip stores the new stamp, so one change in the sound does not cause a redraw
        // on every following tick.
        if (mDrawing != nullptr && mDrawing->GetContent() != nullptr &&
            mDrawing->GetContent()->mAudioMixer != nullptr &&
            mDrawing->GetContent()->mAudioMixer->GetChangeTime() != mSoundStamp)
            DrawSoundStrip();
        break;
    default:
        break;
    }
    return cPanelStoryboardDrawing::HandleEvent(window, code, event);
}
