// The storyboard sound panel: its rows (track displays), their header gadgets, the planes that draw and edit a row's
// wave area, and the panel's own events.
#include "storyboard/storyboard_sound_panel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/event_routing.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "storyboard/storyboard_actions.h"
#include "storyboard/storyboard_sound.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_audio_planes.h"
#include "timeline/timeline_audio_wave.h"
#include "timeline/timeline_menus.h"

namespace {

// Builds and runs a scrolling list of sound rows. SetTimeScale discards the rows and makes one for
// each mixer track after the first, while ScrollTo just shifts the gadgets. Window events reach
// the panel's HandleEvent through the callback and go on, by gadget id, to a row, which gives a
// wave press to the first plane whose HitTest accepts it. A row's planes share one image. Planes
// in a drag are held in file-level pointers, which a row clears when it is deleted. A refresh
// deletes all rows and planes, so none may be used after a call that can refresh.
constexpr uint32_t kSpPanelFlags = 0x40000e;
// The answer for an event that was used; handlers that leave an event alone mostly answer 0.
constexpr int32_t kSpConsumed = 42;
constexpr int32_t kSpScrollerWidth = 17;
constexpr int32_t kSpButtonSize = 17;
constexpr int32_t kSpGap = 3;
constexpr int32_t kSpSliderWidth = 150;
constexpr int32_t kSpMenuButtonWidth = 150;
constexpr int32_t kSpExpandedHeight = 51;
constexpr int32_t kSpCollapsedHeight = 25;
constexpr int32_t kSpAddButtonWidth = 225;
// Upper end of the gadget id range that ShiftRowGadgets scrolls, so row ids must stay below it.
constexpr int32_t kSpLastRowGadget = 999999;

constexpr uint32_t kSpTextAddTrack = 9571010;
constexpr uint32_t kSpTextMoveSound = 9571014;
constexpr uint32_t kSpTextAnnotationAt = 9571020;
constexpr uint32_t kSpTextCollapseHelp = 9571025;
constexpr uint32_t kSpTextMuteHelp = 9571029;
constexpr uint32_t kSpTextMenuButton = 9571030;
constexpr uint32_t kSpTextMenuHelp = 9571031;
constexpr uint32_t kSpTextVolumeHelp = 9571033;
constexpr uint32_t kSpTextLoadSound = 9571036;
constexpr uint32_t kSpTextLock = 9571040;
constexpr uint32_t kSpTextLockHelp = 9571041;
constexpr uint32_t kSpTextSetStart = 9571042;
constexpr uint32_t kSpTextDelete = 9571044;
constexpr uint32_t kSpTextDistribute = 9571045;
constexpr uint32_t kSpTextDuplicate = 9571046;
constexpr uint32_t kSpTextStartTime = 9571048;
constexpr uint32_t kSpTextReloadSounds = 28510;
constexpr uint32_t kSpTextSplit = 71022;
constexpr uint32_t kSpTextMoveUp = 95191049;
constexpr uint32_t kSpTextMoveDown = 95191050;
constexpr uint32_t kSpTextColorGroup = 95191051;
constexpr uint32_t kSpTextMoveSoundHere = 95191052;

// Track menu ids.
constexpr int32_t kSpItemLock = 1;
constexpr int32_t kSpItemSetStart = 2;
constexpr int32_t kSpItemDelete = 3;
constexpr int32_t kSpItemDuplicate = 4;
constexpr int32_t kSpItemDistribute = 5;
constexpr int32_t kSpItemMoveHere = 6;
constexpr int32_t kSpItemSplit = 7;
constexpr int32_t kSpItemMoveUp = 10;
constexpr int32_t kSpItemMoveDown = 11;
// A colour group's item has this id plus the group's index, so group 3 comes back from the menu as
// 23.
constexpr int32_t kSpItemFirstGroup = 20;
constexpr int32_t kSpItemEditGroups = kSpItemFirstGroup + 14;
// Add menu ids.
constexpr int32_t kSpItemLoadSound = 1111;
// Recent files use ids from 1 upwards in the same menu, and RunAddMenuChoice tests the two fixed
// ids first, so a history of 1111 or more entries would collide with them.
constexpr int32_t kSpItemReloadSounds = 1112;

// Modifier bits of a pointer event.
constexpr int32_t kSpShift = 0x1;
constexpr int32_t kSpControl = 0x2;
constexpr int32_t kSpAlt = 0x4;

// Set by the constructor, and cleared by the destructor only if it still points to the panel being
// destroyed.
cPanelStoryboardSound* gSpLivePanel = nullptr;
// The vertical scroll a new panel starts with: the one the last panel left.
int32_t gSpSavedScroll = 0;

// The plane that took the last left press, and the planes of a Ctrl-drag of several sounds, until the release.
cPSSTrackPlane* gSpCaptured = nullptr;
// Pointers into rows the panel owns. SpForgetPlanesOf takes them out before a row deletes its
// planes.
std::vector<cPSSTrackPlane*> gSpGroup;

cWString SpText(uint32_t id) {
    return GetLocalizedText(id);
}

void SpBeep() {
    nToolkit::Hooks().PlayFeedbackSound(0);
}

nSound::cEnvelopeSimple* SpSimpleEnvelopeOf(const nSound::cTrack* track) {
    return track != nullptr ? dynamic_cast<nSound::cEnvelopeSimple*>(track->GetEnvelope()) : nullptr;
}

double SpOffsetOf(const nSound::cTrack* track) {
    return track != nullptr ? track->GetStartTime() : 0.0;
}

// Where a track's sound is first heard on the storyboard.
double SpAudibleStart(const nSound::cTrack* track) {
    // A sound that starts at 4 seconds with a fade-in start of 1.5 is first heard at 5.5. Without
    // a simple envelope the start time itself counts.
    const nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(track);
    return SpOffsetOf(track) + (envelope != nullptr ? envelope->GetFadeInStart() : 0.0);
}

int32_t SpMixerIndex(const nSound::cTrackMixer* mixer, const nSound::cTrack* track) {
    for (int32_t i = 0; mixer != nullptr && i < mixer->CountTracks(); ++i) {
        if (mixer->GetTrack(i) == track)
            return i;
    }
    return -1;
}

const cLayerColorGroups* SpColorGroups() {
    const cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr ? document->GetColorGroups() : nullptr;
}

// Without a document or colour groups this is the scheme colour that also fills the row's
// background.
uint32_t SpGroupColor(int32_t index) {
    const cLayerColorGroups* groups = SpColorGroups();
    return groups != nullptr ? groups->GetColor(index) : GetSchemeColor(45);
}

// A storyboard time to a whole column, kept far inside the integer range.
int32_t SpColumn(double x) {
    // Converting a double outside the integer range is undefined, and a large time at a high zoom
    // gets there: 1000000 seconds at 24 frames a second and 100 pixels a frame is 2.4 billion. The
    // bound also keeps the difference of two columns, at most 2 billion, within int32_t.
    return int32_t(std::clamp(std::trunc(x), -1.0e9, 1.0e9));
}

void SpSetPixel(cRGBABlock& image, int32_t x, int32_t y, const cRGBAPixel& pixel) {
    if (x >= 0 && y >= 0 && x < image.mWidth && y < image.mHeight)
        image.mPixels[int64_t(y) * image.mWidth + x] = pixel;
}

// A line from (x0, y0) to (x1, y1), x0 <= x1, drawn only over the image's columns: each column fills the rows between
// the line's heights at its two edges.
void SpDrawClippedLine(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel& pixel) {
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x1 < 0 || x0 >= image.mWidth)
        return;
    // A vertical line is drawn apart, because the slope below would divide by zero.
    if (x0 == x1) {
        for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            SpSetPixel(image, x0, y, pixel);
        return;
    }
    // The slope comes from the unclipped ends, so cutting the columns to the image does not tilt
    // the line.
    const double slope = double(y1 - y0) / double(x1 - x0);
    const int32_t first = std::max(x0, 0);
    const int32_t last = std::min(x1, image.mWidth - 1);
    for (int32_t x = first; x <= last; ++x) {
        const int32_t a = int32_t(std::lround(y0 + slope * (x - x0)));
        // Filling up to the height at the next column's edge keeps steep lines free of gaps. From
        // (0, 0) to (2, 4), column 0 fills rows 0 to 2, column 1 rows 2 to 4 and column 2 just row
        // 4.
        const int32_t b = x < x1 ? int32_t(std::lround(y0 + slope * (x + 1 - x0))) : a;
        for (int32_t y = std::min(a, b); y <= std::max(a, b); ++y)
            SpSetPixel(image, x, y, pixel);
    }
}

// The rows of a fill from column a to b (inclusive, any order), clipped to the image.
void SpFillRow(cRGBABlock& image, int32_t y, int32_t a, int32_t b, const cRGBAPixel& pixel) {
    if (b < a)
        std::swap(a, b);
    // A span that lies wholly left or right of the image ends with a greater than b, and the test
    // below drops it.
    a = std::max(a, 0);
    b = std::min(b, image.mWidth - 1);
    if (y < 0 || y >= image.mHeight || a > b)
        return;
    image.FillRect(a, y, b, y, &pixel);
}

int64_t StoryboardSoundPanelCallback(cAIRequester* window, uint32_t code, void* event) {
    auto* panel = static_cast<cPanelStoryboardSound*>(cAIRequester::GetUserData(window));
    // The toolkit reads an answer of 0 to these as a refusal: the window always opens (128), closes (129) and goes
    // (99 asks first, 101 tells).
    if (panel == nullptr || code == 99)
        return 1;
    // For code 101 this call deletes the panel, so after it just the saved answer and the code are
    // used.
    const int64_t answer = panel->HandleEvent(code, event);
    return code == 101 || code == 128 || code == 129 ? 1 : answer;
}

// The icon of an image button, or the short label the button carries while the icon is not installed; an image tinted
// by a colour when one is given (the colour label).
void SpSetButtonIcon(cAIRequester* window, int32_t id, const char16_t* name, const char16_t* fallback,
                   uint32_t tint = 0) {
    SetGadgetIconTinted(window, id, cWString(name), cWString(fallback), tint);
}

// ---- The planes of a wave area.

class cPSSPlaneDiscloser : public cPSSTrackPlane {
public:
    cPSSPlaneDiscloser(cTrackDisplay* display, bool editable) : cPSSTrackPlane(display), mEditable(editable) {}
    virtual cRGBABlock* GetIcon() const {
        const nSound::cTrack* track = mDisplay->GetTrack();
        return LoadIcon(cWString(track != nullptr && track->IsDisclosed() ? u"Uncollapsed02.dip" : u"Collapsed02.dip"));
    }
    void Draw() override {
        cRGBABlock* image = mDisplay->GetImage();
        const cRGBABlock* icon = GetIcon();
        if (image == nullptr || icon == nullptr)
            return;
        icon->CopyRectClipDst(0, 0, image, UiScale(3), (image->mHeight - icon->mHeight) / 2, icon->mWidth, icon->mHeight);
    }
    // HandleWaveEvent compares the answer with 0 and nothing else; any nonzero value makes this
    // plane the one that takes the press.
    int32_t HitTest(const cAIPointerEvent& event) override { return Hit(event) ? 16 : 0; }
    void Press(const cAIPointerEvent&) override {}
    void Drag(const cAIPointerEvent&) override {}
    // The row opens on release, and only if the pointer is still over the button, so sliding off
    // before letting go cancels it.
    void Release(const cAIPointerEvent& event) override {
        nSound::cTrack* track = mDisplay->GetTrack();
        cPanelStoryboardSound* panel = mDisplay->GetPanel();
        if (!Hit(event) || track == nullptr)
            return;
        track->SetDisclosed(true);
        panel->Refresh(); // deletes this plane with its display
    }

private:
    bool Hit(const cAIPointerEvent& event) const {
        // Without the icon installed the button keeps the width of one.
        const cRGBABlock* icon = GetIcon();
        const int32_t width = icon != nullptr ? icon->mWidth : UiScale(14);
        // The zone runs from the row's left edge to the icon's right edge. With a 14 pixel icon
        // and a margin of 3, x = 16 hits and x = 17 misses.
        return event.buttons == 1 && event.x < width + UiScale(3);
    }
    bool mEditable;
};

class cPSSPlaneEnvelope : public cPSSTrackPlane {
public:
    cPSSPlaneEnvelope(cTrackDisplay* display, bool active)
        : cPSSTrackPlane(display), mPressEnvelope(0, 0, 0, 0), mActive(active) {}
    void Draw() override {
        cRGBABlock* image = mDisplay->GetImage();
        const nSound::cTrack* track = mDisplay->GetTrack();
        const nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(track);
        if (image == nullptr || envelope == nullptr)
            return;
        const int32_t k = UiScale(2);
        const int32_t bottom = image->mHeight - k - 1;
        const int32_t top = k;
        const int32_t xs[4] = {X(envelope->GetFadeInStart()), X(envelope->GetFadeInEnd()),
                               X(envelope->GetFadeOutStart()), X(envelope->GetFadeOutEnd())};
        const int32_t ys[4] = {bottom, top, top, bottom};
        const cRGBAPixel blue = ArgbPixel(0xFF0000FF);
        // X adds the track's start again, so subtracting it here puts the end at a fixed
        // storyboard time far to the left. The bottom line thus reaches the image's edge at
        // ordinary scroll positions; SpColumn and SpFillRow cut off the rest.
        SpFillRow(*image, bottom, X(-1000000.0 - SpOffsetOf(track)), xs[0], blue);
        SpDrawClippedLine(*image, xs[0], bottom, xs[1], top, blue);
        SpFillRow(*image, top, xs[1], xs[2], blue);
        SpDrawClippedLine(*image, xs[2], top, xs[3], bottom, blue);
        SpFillRow(*image, bottom, xs[3], X(1000000.0 - SpOffsetOf(track)), blue);
        // A locked track shows its envelope line but no handles.
        if (track->IsLocked())
            return;
        for (int32_t i = 0; i < 4; ++i)
            Square(*image, xs[i], ys[i], k, blue);
        // Handles are numbered 1 to 4 and 0 means none, hence the minus one. The selected square
        // is drawn last so that it covers a handle at the same spot.
        if (mSelected > 0)
            Square(*image, xs[mSelected - 1], ys[mSelected - 1], k, ArgbPixel(0xFFFFFF00));
    }
    int32_t HitTest(const cAIPointerEvent& event) override {
        if (!mActive || event.buttons != 1)
            return 0;
        // HitTest does more than test: it picks the handle and stores the state that Drag and
        // Release need. It must therefore run before each press, as HandleWaveEvent does.
        mSelected = 0;
        nSound::cTrack* track = mDisplay->GetTrack();
        const nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(track);
        const cRGBABlock* image = mDisplay->GetImage();
        if (track == nullptr || envelope == nullptr || image == nullptr)
            return 0;
        if (track->IsLocked()) {
            SpBeep();
            return 0;
        }
        const bool lower = event.y > image->mHeight / 2;
        // Lower half: start, then end; upper half: fade-out start, then fade-in end. The nearer wins, the first on a
        // tie.
        const int32_t first = lower ? 1 : 3;
        // Each half offers two corners, so handles that share a column can still be told apart by
        // height: without a fade-in, the fade-in start is reached in the lower half and the
        // fade-in end in the upper.
        const int32_t second = lower ? 4 : 2;
        const double times[5] = {0, envelope->GetFadeInStart(), envelope->GetFadeInEnd(), envelope->GetFadeOutStart(),
                                 envelope->GetFadeOutEnd()};
        const double d1 = std::fabs(mDisplay->TimeToX(SpOffsetOf(track) + times[first]) - event.x);
        const double d2 = std::fabs(mDisplay->TimeToX(SpOffsetOf(track) + times[second]) - event.x);
        int32_t point = 0;
        double distance = 0;
        // A distance above 1000000 pixels rules a handle out. In the upper half with a press at x
        // = 100, a fade-out start at 103 and a fade-in end at 98, the distances are 3 and 2, so
        // handle 2 wins.
        if (d1 <= 1000000.0 && (d1 <= d2 || d2 > 1000000.0)) {
            point = first;
            distance = d1;
        } else if (d2 <= 1000000.0) {
            point = second;
            distance = d2;
        }
        // The pointer has to be closer than twice the square's half size; with UiScale(2) equal to
        // 2, that is less than 4 pixels.
        if (point == 0 || !(distance < 2 * UiScale(2)))
            return 0;
        mSelected = point;
        // Kept for the undo record, since Drag changes the track's own envelope directly.
        mPressEnvelope = *envelope;
        mFadeInLength = envelope->GetFadeInEnd() - envelope->GetFadeInStart();
        // Start minus end, so it is zero or negative when the fade-out runs forward: corners at 8
        // and 10 give -2. The fade-in length above is end minus start.
        mFadeOutLength = envelope->GetFadeOutStart() - envelope->GetFadeOutEnd();
        return 2;
    }
    void Press(const cAIPointerEvent&) override {
        if (mActive)
            mDisplay->Draw();
    }
    void Drag(const cAIPointerEvent& event) override {
        nSound::cTrack* track = mDisplay->GetTrack();
        nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(track);
        if (!mActive || envelope == nullptr)
            return;
        // Envelope times count from the track's start, not from the storyboard's.
        const double t = mDisplay->XToTime(event.x) - SpOffsetOf(track);
        if (!envelope->DragHandle(mSelected, t, mFadeInLength, mFadeOutLength))
            return;
        track->Changed();
        mDisplay->Draw();
    }
    void Release(const cAIPointerEvent&) override {
        if (!mActive)
            return;
        if (mSelected > 0) {
            // Dragging a handle leaves the start time alone, so the current one also serves as the
            // old one; what the record keeps is the change from the envelope stored at the press.
            if (auto* simple = dynamic_cast<nSound::cTrackSimple*>(mDisplay->GetTrack()))
                RecordStoryboardSoundMove(simple, simple->GetStartTime(), mPressEnvelope);
        }
        mSelected = 0;
        mDisplay->Draw();
    }

private:
    int32_t X(double t) const { return SpColumn(mDisplay->TimeToX(SpOffsetOf(mDisplay->GetTrack()) + t)); }
    static void Square(cRGBABlock& image, int32_t x, int32_t y, int32_t k, const cRGBAPixel& pixel) {
        for (int32_t row = y - k; row <= y + k; ++row)
            SpFillRow(image, row, x - k, x + k, pixel);
    }

    int32_t mSelected = 0;
    nSound::cEnvelopeSimple mPressEnvelope;
    double mFadeInLength = 0;
    double mFadeOutLength = 0;
    bool mActive;
};

class cPSSPlaneAnnotations : public cPSSTrackPlane {
public:
    cPSSPlaneAnnotations(cTrackDisplay* display, bool active) : cPSSTrackPlane(display), mActive(active) {}
    void Draw() override {
        cRGBABlock* image = mDisplay->GetImage();
        if (image == nullptr)
            return;
        // The table is read again at each draw, so an annotation that was added, changed or
        // removed shows up at the next redraw. Entry i of mTimes belongs to entry i of mTexts.
        Collect();
        const int32_t baseline = image->mHeight / 2 - 4 + GetTextRendererAscent();
        for (size_t i = 0; i < mTimes.size(); ++i) {
            const uint32_t colour = int32_t(i) == mSelected ? 0xFFFF0000 : 0xFF000000;
            DrawTextLine(mTexts[i].Text(), image, colour, X(mTimes[i]), baseline, 0, 0, image->mWidth - 1,
                         image->mHeight - 1);
        }
    }
    int32_t HitTest(const cAIPointerEvent& event) override {
        const nSound::cTrack* track = mDisplay->GetTrack();
        const cRGBABlock* image = mDisplay->GetImage();
        if (!mActive || event.buttons != 1 || track == nullptr || track->IsLocked() || image == nullptr)
            return 0;
        const int32_t middle = image->mHeight / 2;
        // Annotations answer only in a narrow band around the middle, which leaves the rest of the
        // row to the wave plane behind them.
        if (event.y < middle - 5 || event.y > middle + 5)
            return 0;
        Collect();
        mSelected = -1;
        for (size_t i = 0; i < mTimes.size(); ++i) {
            const int32_t x = X(mTimes[i]);
            // The hit area is as wide as the drawn text, which starts at the annotation's time.
            // Where texts overlap, the earliest one wins.
            if (x < event.x && event.x < x + MeasureText(mTexts[i].Text(), mTexts[i].Length())) {
                mSelected = int32_t(i);
                return 4;
            }
        }
        // A double click on an empty place is accepted with mSelected still at -1, which tells
        // Press to add an annotation there.
        return event.doubleClick ? 4 : 0;
    }
    void Press(const cAIPointerEvent& event) override {
        nSound::cTrackAnnotationsMixin* owner = Annotated();
        // A single press on a text just marks it; asking for text needs a double click.
        if (!mActive || owner == nullptr || !event.doubleClick)
            return;
        nSound::cTrackAnnotationsMixin::cTable& table = owner->GetAnnotations();
        if (mSelected < 0) {
            const double t = mDisplay->XToTime(event.x) - SpOffsetOf(mDisplay->GetTrack());
            cWString text;
            // An answer of 0 means the text was confirmed. An empty text adds nothing.
            if (RequestString(FormatSecondsPrompt(SpText(kSpTextAnnotationAt), t), &text) == 0 && !text.IsEmpty())
                table.Set(t, text);
            return;
        }
        // The time is copied out first because Draw, which shows the marked text in red before the
        // requester opens, clears and refills mTimes and mTexts.
        const double time = mTimes[size_t(mSelected)];
        mDisplay->Draw();
        cWString text = mTexts[size_t(mSelected)];
        if (RequestString(cWString::Format(u"%g", time), &text) != 0)
            return;
        // Confirming an empty text is how an annotation is removed.
        if (text.IsEmpty())
            table.Remove(time);
        else
            table.Set(time, text);
    }
    void Drag(const cAIPointerEvent&) override {}
    void Release(const cAIPointerEvent&) override {
        if (!mActive)
            return;
        // Takes away the mark, and the redraw also shows whatever Press changed in the table.
        mSelected = -1;
        mDisplay->Draw();
    }

private:
    nSound::cTrackAnnotationsMixin* Annotated() const {
        return dynamic_cast<nSound::cTrackAnnotationsMixin*>(mDisplay->GetTrack());
    }
    int32_t X(double t) const { return SpColumn(mDisplay->TimeToX(SpOffsetOf(mDisplay->GetTrack()) + t)); }
    // The annotations in ascending time order.
    void Collect() {
        mTimes.clear();
        mTexts.clear();
        const nSound::cTrackAnnotationsMixin* owner = Annotated();
        if (owner == nullptr)
            return;
        owner->GetAnnotations().ForEach([this](const nSound::cTrackAnnotationsMixin::cTable::cEntry& entry) {
            const double time = entry.Key();
            const cWString& text = entry.Value();
            // ForEach need not visit entries by time, so each is inserted at its sorted place, at
            // the same index in both lists. The text goes in first, because inserting into mTimes
            // would invalidate the iterator the index is worked out from.
            const auto at = std::upper_bound(mTimes.begin(), mTimes.end(), time);
            mTexts.insert(mTexts.begin() + (at - mTimes.begin()), text);
            mTimes.insert(at, time);
        });
    }

    std::vector<double> mTimes;
    std::vector<cWString> mTexts;
    int32_t mSelected = -1;
    bool mActive;
};

class cPSSPlaneSoundWave : public cPSSTrackPlane {
public:
    cPSSPlaneSoundWave(cTrackDisplay* display, bool active)
        : cPSSTrackPlane(display), mPressEnvelope(0, 0, 0, 0), mActive(active) {}
    void Draw() override {
        cRGBABlock* image = mDisplay->GetImage();
        nSound::cTrack* track = mDisplay->GetTrack();
        if (image == nullptr || track == nullptr || track->GetChannelCount() <= 0)
            return;
        // The peaks have to exist before the two arrays are read below.
        track->BuildPeaks();
        const nSound::cPeakArray& first = track->GetPeaksLeft();
        const nSound::cPeakArray& second = track->GetPeaksRight();
        cSoundWaveView view;
        view.secondsAtPixel0 = mDisplay->XToTime(0) - SpOffsetOf(track);
        // Derived from two neighbouring pixels, so the wave uses the same scale as the other
        // planes. With 24 frames a second and 2 pixels a frame it is 1/48 of a second.
        view.secondsPerPixel = mDisplay->XToTime(1) - mDisplay->XToTime(0);
        view.top = 0;
        view.height = image->mHeight;
        view.color = GetSchemeColor(34);
        // Two channels show the second above the middle and the first below it; one channel (or two of different
        // lengths) the first on both sides.
        if (track->GetChannelCount() >= 2 && second.Count() == first.Count())
            DrawSoundWave(*image, view, second.Items(), first.Items(), first.Count());
        else
            DrawSoundWave(*image, view, first.Items(), nullptr, first.Count());
        // Comes directly after the wave, because it finds the wave by looking for pixels of its
        // colour; the veil would change those pixels.
        DrawOutline(*image, ArgbPixel(view.color));
        ShadeFades(*image, track);
    }
    int32_t HitTest(const cAIPointerEvent& event) override {
        const nSound::cTrack* track = mDisplay->GetTrack();
        return mActive && track != nullptr && !track->IsLocked() && event.buttons == 1 ? 1 : 0;
    }
    void Press(const cAIPointerEvent& event) override {
        auto* track = dynamic_cast<nSound::cTrackSimple*>(mDisplay->GetTrack());
        if (!mActive || track == nullptr)
            return;
        // The start and fades at the press are what undo goes back to, however many drag steps
        // follow.
        mPressOffset = track->GetStartTime();
        if (const nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(track))
            mPressEnvelope = *envelope;
        mLastTime = mDisplay->XToTime(event.x);
        mMoved = false;
    }
    void Drag(const cAIPointerEvent& event) override {
        auto* track = dynamic_cast<nSound::cTrackSimple*>(mDisplay->GetTrack());
        // A track without a simple envelope cannot be dragged. mMoved then stays false, so Release
        // does not record the zero envelope set by the constructor.
        if (!mActive || track == nullptr || SpSimpleEnvelopeOf(track) == nullptr)
            return;
        const double t = mDisplay->XToTime(event.x);
        // Until the pointer has reached another time nothing counts as a move, so a plain click
        // leaves no undo record.
        if (!mMoved && t == mLastTime)
            return;
        // Adds the step since the last event, so the grabbed point stays under the pointer. In a
        // group move each plane does this for its own track, which keeps the distances between the
        // sounds.
        track->SetStartTime(track->GetStartTime() + (t - mLastTime));
        mLastTime = t;
        mMoved = true;
        mDisplay->Draw();
    }
    void Release(const cAIPointerEvent&) override {
        if (!mActive)
            return;
        if (mMoved) {
            mMoved = false;
            // The track already stands at its new place, so the record takes the new values from
            // it and needs just the old ones.
            if (auto* track = dynamic_cast<nSound::cTrackSimple*>(mDisplay->GetTrack()))
                RecordStoryboardSoundMove(track, mPressOffset, mPressEnvelope);
        }
        mDisplay->Draw();
    }

private:
    int32_t X(const nSound::cTrack* track, double t) const {
        return SpColumn(mDisplay->TimeToX(SpOffsetOf(track) + t));
    }
    // The upper and the lower outline of the waveform's columns: the ends of neighbouring columns joined by lines
    // UiScale(1) thick, so that a steep change reads as one edge.
    static void DrawOutline(cRGBABlock& image, const cRGBAPixel& colour) {
        const int32_t thickness = std::max(UiScale(1), 1);
        // Must not be -1: at column 0 that would equal x - 1 and join the first column to one that
        // does not exist.
        int32_t previous = -2;
        int32_t previousTop = 0;
        int32_t previousBottom = 0;
        for (int32_t x = 0; x < image.mWidth; ++x) {
            int32_t top = -1;
            int32_t bottom = -1;
            for (int32_t y = 0; y < image.mHeight; ++y) {
                // Finds the column's first and last pixel of the wave colour by exact comparison.
                if (image.mPixels[int64_t(y) * image.mWidth + x] == colour) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            }
            if (top < 0) {
                // An empty column breaks the outline, so the next filled column starts a new piece
                // instead of being joined across the gap.
                previous = -2;
                continue;
            }
            if (previous == x - 1) {
                for (int32_t t = 0; t < thickness; ++t) {
                    // The added thickness grows inwards, down from the top edge and up from the
                    // bottom one. The lines touch just the previous and the current column, both
                    // already measured, so they cannot distort the columns still to be scanned.
                    SpDrawClippedLine(image, previous, previousTop + t, x, top + t, colour);
                    SpDrawClippedLine(image, previous, previousBottom - t, x, bottom - t, colour);
                }
            }
            previous = x;
            previousTop = top;
            previousBottom = bottom;
        }
    }
    // The faded parts under a half-strength veil that narrows from the bottom to the top of the row.
    void ShadeFades(cRGBABlock& image, const nSound::cTrack* track) const {
        const nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(track);
        // A single row would make the divisor in the loop zero.
        if (envelope == nullptr || image.mHeight < 2)
            return;
        const uint32_t scheme = GetSchemeColor(45);
        // All four channels are halved, alpha included, so the colour weakens together with its
        // coverage.
        const cRGBAPixel veil = {uint8_t((scheme & 0xff) / 2), uint8_t(((scheme >> 8) & 0xff) / 2),
                                 uint8_t(((scheme >> 16) & 0xff) / 2), uint8_t((scheme >> 24) / 2)};
        const int32_t start = X(track, envelope->GetFadeInStart());
        const int32_t inEnd = X(track, envelope->GetFadeInEnd());
        const int32_t outStart = X(track, envelope->GetFadeOutStart());
        const int32_t end = X(track, envelope->GetFadeOutEnd());
        for (int32_t y = 0; y < image.mHeight; ++y) {
            // Runs from 1 at the top row to 0 at the bottom. The left veil thus reaches the
            // fade-in end at the top and the fade-in start at the bottom. With columns 30 and 10
            // and a height of 101, row 50 has w = 0.5 and is covered up to column 20.
            const double w = double(image.mHeight - 1 - y) / double(image.mHeight - 1);
            const double left = w * (inEnd - start) + start;
            const double right = w * (outStart - end) + end;
            // An edge left of the image means nothing of that fade is visible in this row. The
            // test also keeps a negative column from being passed on as the rectangle's right end.
            if (left >= 0)
                image.FillRectOver(0, y, std::min(SpColumn(left), image.mWidth - 1), y, &veil);
            if (right < image.mWidth)
                image.FillRectOver(std::max(SpColumn(right), 0), y, image.mWidth - 1, y, &veil);
        }
    }

    double mPressOffset = 0;
    nSound::cEnvelopeSimple mPressEnvelope;
    double mLastTime = 0;
    bool mMoved = false;
    bool mActive;
};

class cPSSPlaneBackground : public cPSSTrackPlane {
public:
    cPSSPlaneBackground(cTrackDisplay* display, bool active) : cPSSTrackPlane(display), mActive(active) {}
    void Draw() override {
        cRGBABlock* image = mDisplay->GetImage();
        const nSound::cTrack* track = mDisplay->GetTrack();
        if (image == nullptr)
            return;
        const uint32_t fill = GetSchemeColor(45);
        const cRGBAPixel fillPixel = ArgbPixel(fill);
        image->FillRect(0, 0, image->mWidth - 1, image->mHeight - 1, &fillPixel);
        const nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(track);
        if (envelope == nullptr)
            return;
        const cRGBAPixel colour = ArgbPixel(TrackColor(track->GetColorIndex(), fill));
        // The same margin as in the envelope plane, so the coloured shape ends where the blue line
        // runs.
        const int32_t k = UiScale(2);
        const double span = double(image->mHeight - 2 * k - 1);
        auto x = [&](double t) { return mDisplay->TimeToX(SpOffsetOf(track) + t); };
        const double start = x(envelope->GetFadeInStart());
        const double inEnd = x(envelope->GetFadeInEnd());
        const double outStart = x(envelope->GetFadeOutStart());
        const double end = x(envelope->GetFadeOutEnd());
        for (int32_t y = k; y <= image->mHeight - k - 1; ++y) {
            // 1 in the first row drawn and 0 in the last: with a height of 48 and k = 2 the span
            // is 43, row 2 gives 43/43 and row 45 gives 0. The shape is therefore narrow at the
            // top, between the inner fade corners, and widest at the bottom. A row too low for a
            // span uses 0.
            const double w = span > 0 ? double(image->mHeight - k - 1 - y) / span : 0.0;
            SpFillRow(*image, y, SpColumn(w * (inEnd - start) + start), SpColumn(w * (outStart - end) + end), colour);
        }
    }
    int32_t HitTest(const cAIPointerEvent& event) override {
        const nSound::cTrack* track = mDisplay->GetTrack();
        return mActive && track != nullptr && !track->IsLocked() && event.buttons == 2 ? 8 : 0;
    }
    void Press(const cAIPointerEvent&) override {}
    void Drag(const cAIPointerEvent&) override {}
    void Release(const cAIPointerEvent&) override {}

private:
    // The track's colour group colour, shifted to show when it is the background's own.
    static uint32_t TrackColor(int32_t index, uint32_t fill) {
        uint32_t colour = SpGroupColor(index);
        // Compares the whole value, alpha included; any difference from the background leaves the
        // group colour as it is.
        if (colour != fill)
            return colour;
        int32_t r = int32_t((colour >> 16) & 0xff);
        int32_t g = int32_t((colour >> 8) & 0xff);
        int32_t b = int32_t(colour & 0xff);
        // A weighted brightness above 128 is made darker, otherwise lighter. For 64, 64, 64 it is
        // (192 + 128 + 64) / 6 = 64, so each channel rises to 96.
        const int32_t shift = (3 * g + 2 * r + b) / 6 > 128 ? -32 : 32;
        r = std::clamp(r + shift, 0, 255);
        g = std::clamp(g + shift, 0, 255);
        b = std::clamp(b + shift, 0, 255);
        return (colour & 0xff000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }

    bool mActive;
};

// Forgets a display's planes in the press state when the display goes away.
void SpForgetPlanesOf(const cTrackDisplay* display) {
    // Asks the planes for their display, so it has to run before the display deletes them.
    if (gSpCaptured != nullptr && gSpCaptured->GetDisplay() == display)
        gSpCaptured = nullptr;
    gSpGroup.erase(std::remove_if(gSpGroup.begin(), gSpGroup.end(),
                                [display](const cPSSTrackPlane* plane) { return plane->GetDisplay() == display; }),
                 gSpGroup.end());
}

// The tracks a Ctrl edit of a row reaches: every track with Shift, else those of the row's colour.
bool SpInGroup(const nSound::cTrack* track, const nSound::cTrack* clicked, int32_t modifiers) {
    // The clicked track shares its own colour, so it is always part of its group.
    return (modifiers & kSpShift) != 0 || track->GetColorIndex() == clicked->GetColorIndex();
}

} // namespace

// ---- The panel.

cPanelStoryboardSound::cPanelStoryboardSound(cStoryboardSoundPanelHost* host, cStoryboard* document,
                                             const cIntRect& rect)
    : mHost(host), mDocument(document), mScroll(gSpSavedScroll) {
    mWindow = CreateChildRequester(rect, kSpPanelFlags, cWString(), StoryboardSoundPanelCallback);
    // Until this is set the callback finds no panel and answers 1, which covers events sent while
    // the window is being created.
    if (mWindow != nullptr)
        cAIRequester::SetUserData(mWindow, this);
    gSpLivePanel = this;
}

cPanelStoryboardSound::~cPanelStoryboardSound() {
    // The rows go while their window still exists, so that they can remove their gadgets from it.
    DeleteDisplays();
    gSpSavedScroll = mScroll;
    if (mWindow != nullptr) {
        // Cut off first, so events sent while the window is being deleted find no panel and do not
        // enter this destructor again.
        cAIRequester::SetUserData(mWindow, nullptr);
        cAIRequester::Delete(mWindow);
        mWindow = nullptr;
    }
    // A newer panel may already have taken the place, and its pointer must stay.
    if (gSpLivePanel == this)
        gSpLivePanel = nullptr;
    if (mHost != nullptr)
        mHost->SoundPanelDestroyed(this);
}

double cPanelStoryboardSound::GetFrameRate() const {
    const cStoryboard* document = GetCurrentStoryboard();
    const double rate = document != nullptr ? document->GetFrameRate() : 0.0;
    // A missing document or a rate of 0 gives 24, so the time conversions do not lose their scale
    // because of the rate.
    return rate > 0.0 ? rate : 24.0;
}

// Rebuilds the whole panel, even for a small change: rows, gadgets, images and planes are new
// afterwards, and pointers to the old ones are invalid. Without a window just the two values are
// stored for later.
void cPanelStoryboardSound::SetTimeScale(double offset, double pixelsPerFrame) {
    mOffset = offset;
    mPixelsPerFrame = pixelsPerFrame;
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    // The old rows go before new ones are made: their destructors remove gadgets by id, and the
    // new rows use the same ids.
    DeleteDisplays();
    cAIRequester::RemoveAllGadgets(mWindow);
    const cIntRect inner = mWindow->GetInnerRect();
    mWindow->AddScroller(kScroller, cIntRect{false, inner.x + inner.width - kSpScrollerWidth, inner.y, kSpScrollerWidth,
                                             inner.height},
                         true, 1, 1, 0);
    const int32_t left = inner.x;
    const int32_t width = std::max(inner.width - kSpScrollerWidth, 1);
    // Two units are in use: y and the row rectangles are unscaled layout values, while mScroll,
    // mContentHeight and mVisibleHeight are scaled pixels.
    int32_t y = inner.y - UiUnscale(mScroll);
    mContentHeight = UiScale(inner.y);
    nSound::cTrackMixer* mixer = mDocument != nullptr ? mDocument->GetMixer() : nullptr;
    // The mixer's first track is the clips' own sound: rows start with the second.
    for (int32_t i = 1; mixer != nullptr && i < mixer->CountTracks(); ++i) {
        nSound::cTrack* track = mixer->GetTrack(i);
        const int32_t height = track->IsDisclosed() ? kSpExpandedHeight : kSpCollapsedHeight;
        // The row number comes from the number of displays, not from i. A row that could not be
        // allocated thus leaves no gap between gadget ids and list places, which FindTrackDisplay
        // depends on.
        auto* display = new (std::nothrow)
            cTrackDisplay(this, mDisplays.Count(), cIntRect{false, left, y, width, height}, track);
        if (display != nullptr)
            mDisplays.Append(display);
        y += height;
        mContentHeight += UiScale(height);
    }
    mWindow->AddButton(kAddButton, cIntRect{false, inner.x, y + 3, kSpAddButtonWidth, kSpButtonSize}, SpText(kSpTextAddTrack),
                       0);
    mContentHeight += UiScale(22);
    mVisibleHeight = mWindow->mInnerHeight;
    mWindow->SetScrollerValues(kScroller, mContentHeight, mVisibleHeight, mScroll);
    // Fewer or collapsed rows can leave the old scroll past the end. With 500 pixels of content,
    // 300 visible and a scroll of 260, the result is 200 and the gadgets shift by -60. The outer
    // max gives 0 when everything fits.
    const int32_t clamped = std::max(std::min(mScroll, mContentHeight - mVisibleHeight), 0);
    if (clamped != mScroll) {
        ShiftRowGadgets(clamped - mScroll);
        mScroll = clamped;
        mWindow->SetScrollerPosition(kScroller, mScroll);
    }
    cAIRequester::EndUpdate(mWindow);
}

void cPanelStoryboardSound::Refresh() {
    // Uses the stored scale again, so it does the same full rebuild.
    SetTimeScale(mOffset, mPixelsPerFrame);
}

void cPanelStoryboardSound::ScrollTo(int32_t y) {
    // Taking the minimum first and the maximum with 0 last gives 0 when the content is shorter
    // than the window.
    y = std::max(std::min(y, mContentHeight - mVisibleHeight), 0);
    if (y == mScroll || mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    // Moves the existing gadgets and keeps the rows, so a scroll during a pan does not delete
    // displays.
    ShiftRowGadgets(y - mScroll);
    mScroll = y;
    mWindow->SetScrollerPosition(kScroller, mScroll);
    cAIRequester::EndUpdate(mWindow);
}

void cPanelStoryboardSound::ShiftRowGadgets(int32_t dy) {
    // Every gadget but the scroller moves up by the growth of the scroll.
    if (mWindow != nullptr && dy != 0)
        mWindow->ScrollGadgets(0, dy, 0, kSpLastRowGadget);
}

cTrackDisplay* cPanelStoryboardSound::FindTrackDisplay(int32_t gadget) const {
    if (gadget < kFirstRowGadget)
        return nullptr;
    // Each row owns a block of kRowGadgetStep ids, so the division gives the same row for any part
    // of it. Ids past the last row give null.
    const int32_t row = (gadget - kFirstRowGadget) / kRowGadgetStep;
    return row < mDisplays.Count() ? GetTrackDisplay(row) : nullptr;
}

cTrackDisplay* cPanelStoryboardSound::GetTrackDisplay(int32_t index) const {
    return index >= 0 && index < mDisplays.Count() ? static_cast<cTrackDisplay*>(mDisplays[index]) : nullptr;
}

void cPanelStoryboardSound::DeleteDisplays() {
    // The array holds plain pointers, so the displays are deleted here one by one before the list
    // is emptied.
    for (int32_t i = mDisplays.Count() - 1; i >= 0; --i)
        delete static_cast<cTrackDisplay*>(mDisplays[i]);
    mDisplays.RemoveAt(0, mDisplays.Count());
}

void cPanelStoryboardSound::BuildAddMenu(cAIMenu& menu) const {
    menu.AddItem(SpText(kSpTextLoadSound), kSpItemLoadSound, kMenuItemNoSplit, nullptr, nullptr);
    const std::vector<cFilePath>& recent = GetSoundHistory();
    if (recent.empty())
        return;
    menu.AddSeparator();
    menu.AddItem(SpText(kSpTextReloadSounds), kSpItemReloadSounds, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddSeparator();
    // Ids are the list index plus one, which RunAddMenuChoice undoes.
    for (size_t i = 0; i < recent.size(); ++i)
        menu.AddItem(recent[i].GetFileName(), int32_t(i) + 1, kMenuItemNoSplit, nullptr, nullptr);
}

void cPanelStoryboardSound::RunAddMenuChoice(int32_t id) {
    if (id == kSpItemLoadSound) {
        LoadStoryboardSound();
    } else if (id == kSpItemReloadSounds) {
        ReloadDocumentSoundFiles();
    } else if (id >= 1 && size_t(id) <= GetSoundHistory().size()) {
        // Copied instead of referenced, because loading the file updates the history this entry
        // lies in.
        const cFilePath path = GetSoundHistory()[size_t(id) - 1];
        AddStoryboardSoundFile(path);
    }
}

int64_t cPanelStoryboardSound::HandleEvent(uint32_t code, void* event) {
    auto* pointer = static_cast<cAIPointerEvent*>(event);
    switch (code) {
    case 101: // the window goes away
        // The window is already going, so the destructor must not delete it again. Nothing of the
        // panel may be used after the deletion, not even by the caller.
        mWindow = nullptr;
        delete this;
        return 0;
    case 160: // a press outside the gadgets: Alt pans the time axis and scrolls the rows
        if (pointer == nullptr || (pointer->modifiers & kSpAlt) == 0 || (pointer->buttons & 2) != 0)
            return 0;
        mPanning = true;
        mPanY = int32_t(pointer->y);
        // The pan works from the scroll and pointer height at the press, so rounding does not add
        // up over the events.
        mPanScroll = mScroll;
        if (mHost != nullptr)
            mHost->BeginSoundPanelPan(*pointer);
        return kSpConsumed;
    case 161:
    case 162: {
        if (!mPanning || pointer == nullptr)
            return 0;
        // Dragging upwards scrolls down: a scroll of 40 with the press at 100 and the pointer now
        // at 70 gives 70. Worked out before the host is called, since the host may destroy this
        // panel.
        const int32_t scroll = mPanScroll + mPanY - int32_t(pointer->y);
        // Cleared before the host call for the same reason: members may be gone afterwards.
        if (code == 162)
            mPanning = false;
        if (mHost != nullptr) {
            if (code == 161)
                mHost->SoundPanelPan(*pointer);
            else
                mHost->EndSoundPanelPan(*pointer);
        }
        // The host may have made a new panel in the meantime.
        if (gSpLivePanel == this)
            ScrollTo(scroll);
        return kSpConsumed;
    }
    case 200:
        if (pointer == nullptr)
            return 0;
        if (pointer->gadget == kAddButton) {
            cAIMenu menu;
            BuildAddMenu(menu);
            // The popup returns the chosen id, and an id outside the menu's own ranges does
            // nothing in RunAddMenuChoice.
            const int32_t chosen = cAIMenu::PopupAtGadget(&menu, 0, kMenuBelow, mWindow, kAddButton);
            RunAddMenuChoice(chosen);
            return kSpConsumed;
        }
        [[fallthrough]];
    case 201:
    case 209:
        if (pointer != nullptr) {
            if (cTrackDisplay* display = FindTrackDisplay(pointer->gadget))
                return display->HandleEvent(code, event);
        }
        return 0;
    case 213:
    case 214: {
        // These two codes bring a scroll event, so the pointer cast made at the top must not be
        // used here.
        const auto* scroll = static_cast<cAIScrollEvent*>(event);
        if (scroll == nullptr)
            return 0;
        if (scroll->gadget == kScroller) {
            ScrollTo(scroll->valueY);
            return kSpConsumed;
        }
        // Rows handle just code 214; a 213 from a row's slider is left unused.
        if (code == 214) {
            if (cTrackDisplay* display = FindTrackDisplay(scroll->gadget))
                return display->HandleEvent(code, event);
        }
        return 0;
    }
    case 218: { // sound files dropped on the panel
        const auto* drop = static_cast<cDropRecord*>(event);
        // The names lie one after another, each ended by a zero, and an empty name ends the list;
        // each step skips one name and its zero.
        for (const char* name = drop != nullptr ? drop->files : nullptr; name != nullptr && *name != 0;
             name += std::char_traits<char>::length(name) + 1) {
            std::u16string path(MultiByteToWString(name, 1).View());
            // For a quoted name the text between the quotes is kept and anything after the closing
            // quote is dropped.
            if (!path.empty() && path[0] == u'"') {
                path.erase(0, 1);
                const size_t quote = path.find(u'"');
                if (quote != std::u16string::npos)
                    path.erase(quote);
            }
            // The first file that cannot be added ends the loop, so the user gets one warning and
            // the remaining files are not tried.
            if (AddStoryboardSoundFile(cFilePath(cWString(path.c_str()))) != 0)
                break;
        }
        return kSpConsumed;
    }
    case 260:
        // A positive value scrolls towards the top, 10 pixels for each unit; ScrollTo keeps the
        // result in range.
        if (pointer != nullptr)
            ScrollTo(mScroll - pointer->value * 10);
        return kSpConsumed;
    default: // the window may open (128), and takes what it does not use
        return 1;
    }
}

cPanelStoryboardSound* GetStoryboardSoundPanel() {
    return gSpLivePanel;
}

void RefreshStoryboardSoundPanel() {
    // Does nothing without a live panel, document or window, so the undo records can call it
    // whether or not the panel is open.
    if (gSpLivePanel != nullptr && gSpLivePanel->GetDocument() != nullptr && gSpLivePanel->GetWindow() != nullptr)
        gSpLivePanel->Refresh();
}

// ---- A row.

cTrackDisplay::cTrackDisplay(cPanelStoryboardSound* panel, int32_t row, const cIntRect& rect, nSound::cTrack* track)
    : mPanel(panel), mWindow(panel->GetWindow()),
      mBaseId(cPanelStoryboardSound::kFirstRowGadget + cPanelStoryboardSound::kRowGadgetStep * row), mTrack(track) {
    // The order matters: the gadgets provide the image the planes draw into, and drawing needs
    // both.
    BuildGadgets(rect);
    BuildPlanes();
    Draw();
}

cTrackDisplay::~cTrackDisplay() {
    // Must come before the planes are deleted, because it reads each remembered plane's display.
    SpForgetPlanesOf(this);
    for (int32_t i = 0; i < mPlanes.Count(); ++i)
        delete GetPlane(i);
    // The display keeps its own window pointer, which can outlast the window: when the window goes
    // first, the panel clears just its own pointer.
    if (mWindow != nullptr && IsRequesterValid(mWindow))
        mWindow->RemoveGadgetRange(mBaseId, mBaseId + 9);
}

cPSSTrackPlane* cTrackDisplay::GetPlane(int32_t index) const {
    return index >= 0 && index < mPlanes.Count() ? static_cast<cPSSTrackPlane*>(mPlanes[index]) : nullptr;
}

double cTrackDisplay::XToTime(double x) const {
    // Pixels in a second. At 24 frames a second and 2 pixels a frame it is 48, so with an offset
    // of 100, x = 140 is (140 + 100) / 48 = 5 seconds, and TimeToX(5) gives 140 back. A scale of 0
    // gives time 0 instead of a division by zero.
    const double scale = mPanel->GetFrameRate() * mPanel->GetPixelsPerFrame();
    return scale > 0.0 ? (x + mPanel->GetOffset()) / scale : 0.0;
}

double cTrackDisplay::TimeToX(double seconds) const {
    return seconds * mPanel->GetFrameRate() * mPanel->GetPixelsPerFrame() - mPanel->GetOffset();
}

void cTrackDisplay::BuildGadgets(const cIntRect& rect) {
    if (mWindow == nullptr)
        return;
    const int32_t b = mBaseId;
    // One unit taller than the row, so the frame's lower edge falls on the upper edge of the next
    // row.
    mWindow->AddGadgetKind13(b + kBox, cIntRect{false, rect.x, rect.y, rect.width, rect.height + 1}, cWString(), 0);
    const cIntRect in{false, rect.x + 1, rect.y + 1, std::max(rect.width - 2, 1), std::max(rect.height - 2, 1)};
    cIntRect wave = in;
    // Only an open row has header gadgets. A collapsed row is all wave area, and its discloser
    // plane takes the place of the collapse button.
    if (mTrack->IsDisclosed()) {
        int32_t x = in.x + 3;
        const int32_t y = in.y + 2;
        auto button = [&](int32_t part, int32_t width) {
            mWindow->AddActionButton(b + part, cIntRect{false, x, y, width, kSpButtonSize}, cWString());
            x += width + kSpGap;
        };
        button(kCollapse, kSpButtonSize);
        SpSetButtonIcon(mWindow, b + kCollapse, u"Uncollapsed02.dip", u"-");
        mWindow->SetGadgetHelp(b + kCollapse, SpText(kSpTextCollapseHelp), cWString());
        button(kColor, kSpButtonSize);
        button(kMute, kSpButtonSize);
        mWindow->SetGadgetHelp(b + kMute, SpText(kSpTextMuteHelp), cWString());
        button(kLock, kSpButtonSize);
        mWindow->SetGadgetHelp(b + kLock, SpText(kSpTextLockHelp), cWString());
        // 101 positions stand for 0 to 100 percent, matching the factor of 0.01 in SetVolume.
        mWindow->AddSlider(b + kVolume, cIntRect{false, x, y, kSpSliderWidth, kSpButtonSize}, false, 101, 1,
                           int32_t(std::trunc(mTrack->GetVolume() * 100.0)));
        mWindow->SetGadgetHelp(b + kVolume, SpText(kSpTextVolumeHelp), cWString());
        int32_t faceWidth = 0;
        int32_t faceHeight = 0;
        cAIRequester::GetGadgetSize(mWindow, b + kVolume, &faceWidth, &faceHeight);
        faceHeight = std::max(faceHeight / 2, 1);
        faceWidth = std::max(faceWidth, 1);
        if (auto* face = new (std::nothrow) cRGBABlock(faceWidth, faceHeight); face != nullptr && face->HasPixels()) {
            // A wedge that rises from the left edge to the right one: louder to the right.
            const cRGBAPixel colour = ArgbPixel(GetSchemeColor(34));
            for (int32_t column = 0; column < faceWidth; ++column) {
                // With a face 101 wide and 8 high, column 0 starts at row 7, column 50 at 7 - 350
                // / 100 = 4 and column 100 at row 0.
                const int32_t top = faceHeight - 1 - (faceHeight - 1) * column / std::max(faceWidth - 1, 1);
                face->FillRect(column, top, column, faceHeight - 1, &colour);
            }
            // 0 means the gadget did not take the image, so it still has to be deleted here.
            if (cAIRequester::SetGadgetImage(mWindow, b + kVolume, face, 0x4) == 0)
                delete face;
        } else {
            delete face;
        }
        x += kSpSliderWidth + kSpGap;
        mWindow->AddButton(b + kMenu, cIntRect{false, x, y, kSpMenuButtonWidth, kSpButtonSize}, SpText(kSpTextMenuButton), 0);
        mWindow->SetGadgetHelp(b + kMenu, SpText(kSpTextMenuHelp), cWString());
        x += kSpMenuButtonWidth + kSpGap;
        // The name gets what is left of the row's width, at least 1 when the window is too narrow.
        mWindow->AddTextAligned(b + kName, cIntRect{false, x, y, std::max(in.x + in.width - 4 - x, 1), kSpButtonSize},
                                mTrack->GetName(), 0x1);
        UpdateButtonImages();
        // The wave starts under the buttons. An open row has 51 - 2 = 49 inside the frame, less 2
        // + 17 for the header, which leaves 30; a collapsed row has 25 - 2 = 23.
        wave = cIntRect{false, in.x, y + 17, in.width, std::max(in.y + in.height - (y + 17), 1)};
    }
    mWaveRect = wave;
    mWindow->AddInvertedText(b + kWave, wave, cWString());
    // Presses report while held (the drags) and come from the context button too (the menu).
    mWindow->SetGadgetHoldReport(b + kWave, true);
    mWindow->SetGadgetRightButton(b + kWave, true);
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(mWindow, b + kWave, &width, &height);
    // The image has the size of the gadget as laid out, which can differ from the unscaled
    // rectangle. Once the gadget accepts it, the display only draws into it and does not delete
    // it; if it is refused, mImage is not set and the planes skip drawing.
    auto* image = new (std::nothrow) cRGBABlock(std::max(width, 1), std::max(height, 1));
    if (image != nullptr && image->HasPixels() && cAIRequester::SetGadgetImage(mWindow, b + kWave, image, 0) != 0)
        mImage = image;
    else
        delete image;
}

void cTrackDisplay::UpdateButtonImages() {
    // A collapsed row has no header buttons, so there is nothing to update.
    if (mWindow == nullptr || !mWindow->HasGadget(mBaseId + kMute))
        return;
    SpSetButtonIcon(mWindow, mBaseId + kMute, mTrack->IsMuted() ? u"SoundOff.dip" : u"SoundOn.dip",
                  mTrack->IsMuted() ? u"M" : u"S");
    SpSetButtonIcon(mWindow, mBaseId + kLock, mTrack->IsLocked() ? u"LayerLockOn.dip" : u"LayerLockOff.dip",
                  mTrack->IsLocked() ? u"L" : u"U");
    const int32_t index = mTrack->GetColorIndex();
    // Group 0 is shown without a tint.
    SpSetButtonIcon(mWindow, mBaseId + kColor, u"LayerGroupColors.dip", u"C", index > 0 ? SpGroupColor(index) : 0);
    mWindow->RedrawGadget(mBaseId + kMute);
    mWindow->RedrawGadget(mBaseId + kLock);
    mWindow->RedrawGadget(mBaseId + kColor);
}

void cTrackDisplay::BuildPlanes() {
    // The planes keep the lock state from the time they are built, so a change of the lock needs a
    // rebuild to reach them.
    const bool active = !mTrack->IsLocked();
    if (!mTrack->IsDisclosed())
        mPlanes.Append(new cPSSPlaneDiscloser(this, active));
    else
        mPlanes.Append(new cPSSPlaneEnvelope(this, active));
    // The order of the list is the stacking order, front first: handles lie over annotations,
    // annotations over the wave, and the background is last.
    mPlanes.Append(new cPSSPlaneAnnotations(this, active));
    mPlanes.Append(new cPSSPlaneSoundWave(this, active));
    mPlanes.Append(new cPSSPlaneBackground(this, active));
}

void cTrackDisplay::Draw() {
    // Drawn from the last plane to the first, because the background fills the whole image and
    // would wipe out anything drawn before it. Hit tests go the other way, so the plane seen in
    // front gets the press first.
    for (int32_t i = mPlanes.Count() - 1; i >= 0; --i)
        GetPlane(i)->Draw();
    if (mWindow != nullptr && mImage != nullptr)
        mWindow->RedrawGadget(mBaseId + kWave);
}

int64_t cTrackDisplay::HandleEvent(uint32_t code, void* event) {
    // Handled before the cast below, because this code carries a scroll event and not a pointer
    // event.
    if (code == 214) {
        const auto* scroll = static_cast<cAIScrollEvent*>(event);
        if (scroll->gadget == mBaseId + kVolume) {
            // SetVolume takes a pointer event, so one is made up here to pass on the modifier
            // keys.
            cAIPointerEvent pointer;
            pointer.gadget = scroll->gadget;
            pointer.modifiers = scroll->modifiers;
            // With Ctrl this may delete the display, so just a constant is returned after it.
            SetVolume(scroll->valueX, pointer);
        }
        return kSpConsumed;
    }
    const auto& pointer = *static_cast<cAIPointerEvent*>(event);
    const int32_t part = pointer.gadget - mBaseId;
    if (part == kWave)
        return HandleWaveEvent(code, pointer);
    // During a group move the drag goes on even when the event names another gadget of the row.
    if (!gSpGroup.empty() && code == 209)
        return HandleWaveEvent(code, pointer);
    if (code == 200 && part == kColor) {
        ChooseColor();
        return kSpConsumed;
    }
    if (code == 200 && part == kMenu) {
        OpenTrackMenu(pointer, false);
        return kSpConsumed;
    }
    // Header buttons act on release, while the colour and track menus open on the press above.
    if (code == 201)
        HandleHeaderRelease(part, pointer);
    return kSpConsumed;
}

int64_t cTrackDisplay::HandleWaveEvent(uint32_t code, const cAIPointerEvent& event) {
    if (code == 200) {
        // The context button opens the menu before any hit test, so it works on locked rows too
        // and starts no drag.
        if (event.buttons == 2) {
            OpenTrackMenu(event, true);
            return kSpConsumed;
        }
        // Drops what is left of an earlier press whose release did not arrive.
        gSpCaptured = nullptr;
        gSpGroup.clear();
        for (int32_t i = 0; i < mPlanes.Count() && gSpCaptured == nullptr; ++i) {
            if (GetPlane(i)->HitTest(event) != 0)
                gSpCaptured = GetPlane(i);
        }
        // A locked row usually ends here: its planes were built inactive and refuse the press.
        if (gSpCaptured == nullptr)
            return kSpConsumed;
        if ((event.modifiers & kSpControl) != 0 && dynamic_cast<cPSSPlaneSoundWave*>(gSpCaptured) != nullptr) {
            // A group move: this sound and every later-starting unlocked sound of the group.
            const double start = SpAudibleStart(mTrack);
            for (int32_t r = 0; r < mPanel->CountTrackDisplays(); ++r) {
                cTrackDisplay* other = mPanel->GetTrackDisplay(r);
                const nSound::cTrack* track = other->GetTrack();
                // Sounds with the same start are included, and so is the clicked one. With the
                // clicked sound at 5 seconds, one at 3 stays while others at 5 and 8 move along.
                if (track->IsLocked() || SpAudibleStart(track) < start || !SpInGroup(track, mTrack, event.modifiers))
                    continue;
                for (int32_t i = 0; i < other->CountPlanes(); ++i) {
                    if (dynamic_cast<cPSSPlaneSoundWave*>(other->GetPlane(i)) != nullptr)
                        gSpGroup.push_back(other->GetPlane(i));
                }
            }
            // Each plane stores its own start and fades, so each track can be recorded separately
            // at the release.
            for (cPSSTrackPlane* plane : gSpGroup)
                plane->Press(event);
            return kSpConsumed;
        }
        gSpCaptured->Press(event);
        return kSpConsumed;
    }
    if (code == 209) {
        if (!gSpGroup.empty()) {
            // The loop runs over a copy, because deleting a display removes its planes from
            // gSpGroup.
            const std::vector<cPSSTrackPlane*> group = gSpGroup;
            for (cPSSTrackPlane* plane : group)
                plane->Drag(event);
        } else if (gSpCaptured != nullptr && gSpCaptured->GetDisplay() == this) {
            // A drag is passed on only by the row where it began.
            gSpCaptured->Drag(event);
        }
        return kSpConsumed;
    }
    if (code == 201) {
        if (!gSpGroup.empty()) {
            const std::vector<cPSSTrackPlane*> group = gSpGroup;
            // The press state is emptied before the releases, so it is already clean if one of
            // them leads to a new press or a rebuild.
            gSpGroup.clear();
            gSpCaptured = nullptr;
            // Each moved sound makes its own record; the group turns them into one undo step.
            BeginUndoGroup();
            for (cPSSTrackPlane* plane : group)
                plane->Release(event);
            EndUndoGroup(SpText(kSpTextMoveSound));
            return kSpConsumed;
        }
        cPSSTrackPlane* captured = gSpCaptured;
        // Cleared before Release, since afterwards this plane may no longer exist.
        gSpCaptured = nullptr;
        if (captured != nullptr && captured->GetDisplay() == this)
            captured->Release(event); // may rebuild the panel: nothing of this display is used after it
    }
    return kSpConsumed;
}

void cTrackDisplay::HandleHeaderRelease(int32_t part, const cAIPointerEvent& event) {
    const bool control = (event.modifiers & kSpControl) != 0;
    nSound::cTrackMixer* mixer = mPanel->GetDocument() != nullptr ? mPanel->GetDocument()->GetMixer() : nullptr;
    switch (part) {
    // Collapsing is allowed on a locked row, as it changes nothing about the sound.
    case kCollapse:
        mTrack->SetDisclosed(false);
        break;
    case kMute: {
        if (mTrack->IsLocked()) {
            SpBeep();
            return;
        }
        if (!control) {
            ChangeTracks([this] { mTrack->SetMute(!mTrack->IsMuted()); });
            break;
        }
        // Taken once, before the loop. The clicked track is in the group itself, so reading its
        // state inside the loop would reverse the value for the rows after it.
        const bool mute = !mTrack->IsMuted();
        ChangeTracks([&] {
            for (int32_t r = 0; r < mPanel->CountTrackDisplays(); ++r) {
                nSound::cTrack* track = mPanel->GetTrackDisplay(r)->GetTrack();
                // Locked rows keep their mute state, just as a direct click on a locked row is
                // refused.
                if (!track->IsLocked() && SpInGroup(track, mTrack, event.modifiers))
                    track->SetMute(mute);
            }
        });
        break;
    }
    case kLock: {
        if (!control) {
            ChangeTracks([this] { mTrack->SetLocked(!mTrack->IsLocked()); });
            break;
        }
        const bool lock = !mTrack->IsLocked();
        ChangeTracks([&] {
            for (int32_t r = 0; r < mPanel->CountTrackDisplays(); ++r) {
                nSound::cTrack* track = mPanel->GetTrackDisplay(r)->GetTrack();
                // No test for locked tracks here, because otherwise a group could be locked but
                // not unlocked again.
                if (SpInGroup(track, mTrack, event.modifiers))
                    track->SetLocked(lock);
            }
        });
        break;
    }
    default:
        // Releases on the other parts of the header return here and cause no rebuild.
        return;
    }
    if (mixer != nullptr)
        mixer->Changed();
    mPanel->Refresh(); // deletes this display
}

void cTrackDisplay::SetVolume(int32_t value, const cAIPointerEvent& event) {
    if (mTrack->IsLocked()) {
        SpBeep();
        // The slider has already moved with the pointer, so it is set back to the track's real
        // volume.
        mWindow->SetScrollerPosition(mBaseId + kVolume, int32_t(std::trunc(mTrack->GetVolume() * 100.0)));
        return;
    }
    const double volume = value * 0.01;
    // With Ctrl the group takes the same absolute volume; the differences between its tracks are
    // not kept.
    if ((event.modifiers & kSpControl) != 0) {
        ChangeTracks([&] {
            for (int32_t r = 0; r < mPanel->CountTrackDisplays(); ++r) {
                nSound::cTrack* track = mPanel->GetTrackDisplay(r)->GetTrack();
                if (SpInGroup(track, mTrack, event.modifiers))
                    track->SetVolume(volume);
            }
        });
        mPanel->Refresh(); // the other rows' sliders follow; deletes this display
        return;
    }
    // The row's own slider already shows the new value, so no refresh is needed and the display
    // lives on during the slider's drag.
    ChangeTracks([&] { mTrack->SetVolume(volume); });
}

// Passes on the tracks of all rows, not just those the change touches, since the callback alone
// knows which ones it will alter.
void cTrackDisplay::ChangeTracks(const std::function<void()>& change) {
    std::vector<nSound::cTrack*> tracks;
    for (int32_t r = 0; r < mPanel->CountTrackDisplays(); ++r)
        tracks.push_back(mPanel->GetTrackDisplay(r)->GetTrack());
    ChangeTracksWithoutUndo(mPanel->GetDocument(), tracks, change);
}

void cTrackDisplay::ChooseColor() {
    if (mTrack->IsLocked()) {
        SpBeep();
        return;
    }
    cStoryboard* document = mPanel->GetDocument();
    if (document == nullptr || document->GetColorGroups() == nullptr)
        return;
    cAIMenu menu;
    nTimelineMenus::Hooks().FillColorGroupMenu(*document->GetColorGroups(), menu, mTrack->GetColorIndex(),
                                               kSpItemFirstGroup);
    const int32_t chosen = menu.Popup(0);
    if (chosen == kSpItemEditGroups) {
        nTimelineMenus::Hooks().OpenColorGroupsPanel(*document->GetColorGroups());
        // The groups may have been edited, and the tints and row backgrounds are drawn from them.
        mPanel->Refresh();
    } else if (chosen >= kSpItemFirstGroup && chosen < kSpItemFirstGroup + cLayerColorGroups::kCount) {
        ChangeTracks([&] { mTrack->SetColorIndex(chosen - kSpItemFirstGroup); });
        mPanel->Refresh();
    }
}

void cTrackDisplay::BuildTrackMenu(cAIMenu& menu, bool onWave, double time) const {
    const bool locked = mTrack->IsLocked();
    const nSound::cTrackMixer* mixer = mPanel->GetDocument() != nullptr ? mPanel->GetDocument()->GetMixer() : nullptr;
    const int32_t index = SpMixerIndex(mixer, mTrack);
    auto disabled = [](bool off) { return off ? kMenuItemDisabled : 0u; };
    auto add = [&menu](uint32_t text, int32_t id, uint32_t flags) {
        menu.AddItem(SpText(text), id, flags | kMenuItemNoSplit, nullptr, nullptr);
    };
    add(kSpTextLock, kSpItemLock, locked ? kMenuItemMarked : 0u);
    menu.AddSeparator();
    add(kSpTextDuplicate, kSpItemDuplicate, 0);
    if (onWave) {
        const nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(mTrack);
        const double t = time - SpOffsetOf(mTrack);
        // The click time is made relative to the track. A split is offered strictly between the
        // two fades, so neither fade is cut in the middle.
        const bool inside = envelope != nullptr && t > envelope->GetFadeInEnd() && t < envelope->GetFadeOutStart();
        add(kSpTextSplit, kSpItemSplit, disabled(locked || !inside));
    }
    add(kSpTextDelete, kSpItemDelete, disabled(locked));
    menu.AddSeparator();
    // The same limit as in MoveStoryboardTrackUp: index 1 is the top place, below the clips' own
    // sound.
    add(kSpTextMoveUp, kSpItemMoveUp, disabled(locked || index < 2));
    // The last track has no place below it.
    add(kSpTextMoveDown, kSpItemMoveDown, disabled(locked || mixer == nullptr || index >= mixer->CountTracks() - 1));
    if (const cLayerColorGroups* groups = SpColorGroups()) {
        cAIMenu colours;
        nTimelineMenus::Hooks().FillColorGroupMenu(*groups, colours, mTrack->GetColorIndex(), kSpItemFirstGroup);
        menu.PushPath(SpText(kSpTextColorGroup));
        menu.AddItemsWhole(colours);
        menu.PopPath();
    }
    menu.AddSeparator();
    if (onWave)
        add(kSpTextMoveSoundHere, kSpItemMoveHere, disabled(locked));
    add(kSpTextSetStart, kSpItemSetStart, disabled(locked));
    menu.AddSeparator();
    add(kSpTextDistribute, kSpItemDistribute, disabled(locked));
}

void cTrackDisplay::RunTrackMenuChoice(int32_t id, bool onWave, double time) {
    auto* simple = dynamic_cast<nSound::cTrackSimple*>(mTrack);
    const nSound::cEnvelopeSimple* envelope = SpSimpleEnvelopeOf(mTrack);
    // Taken into a local because several of the cases below delete this display, and with it
    // mPanel.
    cPanelStoryboardSound* panel = mPanel;
    switch (id) {
    case kSpItemLock:
        ChangeTracks([this] { mTrack->SetLocked(!mTrack->IsLocked()); });
        if (onWave)
            panel->Refresh();
        else
            UpdateButtonImages();
        return;
    case kSpItemDuplicate:
        // Making the record already refreshes the live panel, so this display can be gone when the
        // call returns; what follows uses no member.
        DuplicateStoryboardTrack(mTrack);
        RefreshStoryboardSoundPanel();
        return;
    case kSpItemSplit:
        if (envelope != nullptr && !mTrack->IsLocked()) {
            // The time is tested again here, because the choice runs apart from the menu that
            // disabled the item. For a track starting at 2 and a click at 5, the split is at 3
            // seconds of the sound.
            const double t = time - SpOffsetOf(mTrack);
            if (t > envelope->GetFadeInEnd() && t < envelope->GetFadeOutStart())
                SplitStoryboardTrack(panel, this, t);
        }
        return;
    case kSpItemDelete:
        if (!mTrack->IsLocked())
            DeleteStoryboardTrack(mTrack);
        return;
    case kSpItemMoveUp:
        if (!mTrack->IsLocked())
            MoveStoryboardTrackUp(mTrack);
        return;
    case kSpItemMoveDown:
        if (!mTrack->IsLocked())
            MoveStoryboardTrackDown(mTrack);
        return;
    case kSpItemMoveHere:
        if (simple != nullptr && !mTrack->IsLocked()) {
            // Puts the first audible moment, not the start of the file, under the pointer. A click
            // at 12 seconds with a fade-in start of 1.5 gives a start time of 10.5.
            SetStoryboardTrackOffset(simple, time - (envelope != nullptr ? envelope->GetFadeInStart() : 0.0));
            RefreshStoryboardSoundPanel();
        }
        return;
    case kSpItemSetStart:
        if (simple != nullptr && !mTrack->IsLocked()) {
            double start = simple->GetStartTime();
            // 0 means the value was confirmed; negative starts are allowed, so a sound can begin
            // before the storyboard does.
            if (RequestReal(SpText(kSpTextStartTime), &start, -10000.0, 10000.0) == 0) {
                SetStoryboardTrackOffset(simple, start);
                RefreshStoryboardSoundPanel();
            }
        }
        return;
    case kSpItemDistribute:
        if (!mTrack->IsLocked())
            DistributeStoryboardTrackToClips(panel, this);
        return;
    case kSpItemEditGroups:
        if (cStoryboard* document = panel->GetDocument(); document != nullptr && document->GetColorGroups() != nullptr)
            nTimelineMenus::Hooks().OpenColorGroupsPanel(*document->GetColorGroups());
        panel->Refresh();
        return;
    default:
        if (id >= kSpItemFirstGroup && id < kSpItemFirstGroup + cLayerColorGroups::kCount) {
            ChangeTracks([&] { mTrack->SetColorIndex(id - kSpItemFirstGroup); });
            // The row is kept here, so its colour button and its background are redrawn directly.
            UpdateButtonImages();
            Draw();
        }
        return;
    }
}

void cTrackDisplay::OpenTrackMenu(const cAIPointerEvent& event, bool onWave) {
    // The time has a meaning only for a press on the wave. From the header button it is unused,
    // because the two items that need it, split and move here, are added only for the wave.
    const double time = XToTime(event.x);
    cAIMenu menu;
    BuildTrackMenu(menu, onWave, time);
    // The popup waits for the choice; a negative answer means that nothing was chosen.
    const int32_t chosen = menu.Popup(0);
    // The choice may delete this display, so nothing may follow that uses a member.
    if (chosen >= 0)
        RunTrackMenuChoice(chosen, onWave, time);
}
