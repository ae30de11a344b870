// The planes of the sound strip's rows: background, waveform, mix, annotations and fade envelope.
#include "timeline/timeline_audio_planes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/system_info.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "gui/value_requester.h"
#include "image/polygon_fill.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "timeline/timeline_audio_undo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kSchemeElementDefault = 45; // "mGadgetElementDefault"
constexpr int32_t kSchemeStatSelected = 34;   // "mGadgetStatSelected"
constexpr uint32_t kTextAnnotationAt = 71020;
// Turns seconds into an index into the peak arrays, for tracks and mixers alike: 0.5 s is peak
// 1024.
constexpr double kPlanePeaksPerSecond = 2048.0;
constexpr int32_t kPlaneLeftButton = 1;
constexpr int32_t kPlaneRightButton = 2;
// How far left and right of everything the envelope's flat ends are drawn, in seconds.
constexpr double kPlaneFarTime = 100000.0;

const cRGBAPixel kPlaneBlue = ArgbPixel(0xFF0000FF);
const cRGBAPixel kPlaneYellow = ArgbPixel(0xFFFFFF00);
const cRGBAPixel kPlaneWhite = ArgbPixel(0xFFFFFFFF);

// A pixel position to a whole column, kept far inside the integer range.
int32_t PlaneColumn(double x) {
    // The clamp comes before the conversion because casting a double outside the integer range is
    // undefined, and the envelope's far ends can lie a long way outside the image. Truncation goes
    // toward zero, so -0.6 becomes column 0.
    return int32_t(std::clamp(std::trunc(x), -1.0e9, 1.0e9));
}

// The vertical layout of a row image of height h: the top and bottom lines b = UiScale(3) inside it, and the middle.
struct cPlaneLayout {
    int32_t margin;
    int32_t top;
    int32_t bottom;
    int32_t middle;
};

cPlaneLayout LayoutOf(const cRGBABlock& image) {
    const int32_t b = UiScale(3);
    return {b, b, image.mHeight - b - 1, image.mHeight / 2};
}

// Answers null both for a missing track and for an envelope of another kind, so one null test in
// the caller covers both.
nSound::cEnvelopeSimple* EnvelopeOf(const nSound::cTrack* track) {
    return track != nullptr ? dynamic_cast<nSound::cEnvelopeSimple*>(track->GetEnvelope()) : nullptr;
}

cMultiProject* ClipOf(const cTimelineAudioTrack* row) {
    return row->GetStrip() != nullptr ? row->GetStrip()->GetOwner() : nullptr;
}

// The colour of the track's colour group in the clip's groups (the scheme's element colour outside them).
uint32_t GroupColorOf(const cTimelineAudioTrack* row) {
    const cMultiProject* clip = ClipOf(row);
    // A row without a track takes the colour of group 0.
    const int32_t index = row->GetTrack() != nullptr ? row->GetTrack()->GetColorIndex() : 0;
    if (clip != nullptr && clip->mColorGroups != nullptr) {
        return clip->mColorGroups->GetColor(index);
    }
    return GetSchemeColor(kSchemeElementDefault);
}

// The ends may come in either order and both are included. They are cut to the image, so -5 to 200
// in an image 100 wide fills columns 0 to 99; a span wholly outside it draws nothing.
void FillHLine(cRGBABlock& image, int32_t y, double x0, double x1, const cRGBAPixel& colour) {
    if (y < 0 || y >= image.mHeight) {
        return;
    }
    const int32_t left = std::max(PlaneColumn(std::min(x0, x1)), 0);
    const int32_t right = std::min(PlaneColumn(std::max(x0, x1)), image.mWidth - 1);
    if (left <= right) {
        image.FillRect(left, y, right, y, &colour);
    }
}

// The line between two points, only over the image's columns (the ends may lie far outside it).
void DrawPlaneLine(cRGBABlock& image, double x0, int32_t y0, double x1, int32_t y1, const cRGBAPixel& colour) {
    // The ends are swapped as pairs, so that the clipping below can take x0 as the left one
    // without changing the slope.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x1 < 0 || x0 >= image.mWidth) {
        return;
    }
    const double span = x1 - x0;
    // Finds the height where the line enters and leaves the image, so clipping keeps the slope:
    // from (-100, 0) to (100, 40) the visible part starts at column 0 with y 20. The test on span
    // avoids a division by zero.
    auto yAt = [&](double x) { return span > 0 ? y0 + (y1 - y0) * (x - x0) / span : double(y0); };
    const double left = std::max(x0, 0.0);
    const double right = std::min(x1, double(image.mWidth - 1));
    cRGBABlock::DrawLine(&image, PlaneColumn(left), int32_t(std::lround(yAt(left))), PlaneColumn(right),
                         int32_t(std::lround(yAt(right))), &colour);
}

// The envelope's outline at row y: the fade-in's x and the fade-out's x, where f = 1 on the top line, 0 on the bottom.
struct cTrapezoid {
    // Columns of the four envelope corners, in time order. Left and Right interpolate between the
    // bottom and the top corner of a side: with in0 at 10 and in1 at 30, Left(0.5) is 20.
    double in0, in1, out2, out3;
    double Left(double f) const { return in0 + f * (in1 - in0); }
    double Right(double f) const { return out3 + f * (out2 - out3); }
};

// The row must have a track; callers ensure it by taking the envelope from that same track.
// Envelope times count from the track's start, so the start time is added before the conversion to
// pixels.
cTrapezoid TrapezoidOf(const cTimelineAudioTrack* row, const nSound::cEnvelopeSimple& envelope) {
    const double s = row->GetTrack()->GetStartTime();
    return {row->TimeToPixel(s + envelope.GetFadeInStart()), row->TimeToPixel(s + envelope.GetFadeInEnd()),
            row->TimeToPixel(s + envelope.GetFadeOutStart()), row->TimeToPixel(s + envelope.GetFadeOutEnd())};
}

// With top 3 and bottom 43, row 13 gives 30 / 40 = 0.75. An image too low to leave a span answers
// 0 instead of dividing by zero.
double RowFraction(const cPlaneLayout& layout, int32_t y) {
    const int32_t span = layout.bottom - layout.top;
    return span > 0 ? double(layout.bottom - y) / double(span) : 0.0;
}

// A band one UiScale(1) thick below the segment, filled through the raster library's polygon filling.
void FillBandBelow(cRGBABlock& image, const cPoint2D& a, const cPoint2D& b, const cRGBAPixel& colour) {
    // The band is the segment shifted straight down, so its thickness is measured vertically,
    // whatever the slope.
    const double thickness = UiScale(1);
    cShadedPolygon band;
    // Down the left side first: the filler wants the ring counter-clockwise on screen.
    band.AddVertex(a.x, a.y, colour);
    band.AddVertex(a.x, a.y + thickness, colour);
    band.AddVertex(b.x, b.y + thickness, colour);
    band.AddVertex(b.x, b.y, colour);
    band.Fill(&image);
}

void FillOutline(cRGBABlock& image, const cPolygon2D& line) {
    // Works on pairs of neighbouring points, so an outline with fewer than two points draws
    // nothing.
    for (int32_t i = 0; i + 1 < line.count; ++i) {
        FillBandBelow(image, line.points[i], line.points[i + 1], kPlaneWhite);
    }
}

// The range includes last, and an empty range gives 0. Widening to 32 bits before abs lets -128
// count as 128, which does not fit in a signed byte.
int32_t LoudestPlain(const int8_t* peaks, int64_t first, int64_t last) {
    int32_t loudest = 0;
    for (int64_t i = first; i <= last; ++i) {
        loudest = std::max(loudest, std::abs(int32_t(peaks[i])));
    }
    return loudest;
}

} // namespace

// Fills the number into the first plain floating-point conversion of the text: "at %.2f s" with
// 1.5 gives "at 1.50 s". Just that conversion reaches the formatter and the rest is copied
// unchanged, so other percent signs in a translation are not taken as conversions. Text without a
// usable conversion comes back as it was.
cWString FormatSecondsPrompt(const cWString& text, double seconds) {
    const std::u16string_view view = text.View();
    for (size_t i = 0; i < view.size(); ++i) {
        if (view[i] != u'%') {
            continue;
        }
        size_t j = i + 1;
        while (j < view.size() && view[j] >= u'0' && view[j] <= u'9') {
            ++j;
        }
        if (j < view.size() && view[j] == u'.') {
            ++j;
            while (j < view.size() && view[j] >= u'0' && view[j] <= u'9') {
                ++j;
            }
        }
        // Accepts digits, an optional point with digits, and one floating-point letter. A length
        // modifier as in "%lf", a conversion of another type, or more than six characters after
        // the percent sign makes the search go on behind it.
        if (j >= view.size() || std::u16string_view(u"fFgGeE").find(view[j]) == std::u16string_view::npos ||
            j - i > 6) {
            continue;
        }
        const std::u16string conversion(view.substr(i, j - i + 1));
        const std::u16string before(view.substr(0, i));
        const std::u16string after(view.substr(j + 1));
        return cWString(before.c_str()) + cWString::Format(conversion.c_str(), seconds) + cWString(after.c_str());
    }
    return text;
}

// Returns the largest absolute value in the range, last included, from 0 to 128. Both paths must
// give the same answer, as the choice between them depends on the processor and the length.
int32_t LoudestPeak(const int8_t* peaks, int64_t first, int64_t last) {
    int32_t loudest = 0;
#if defined(__SSE2__)
    // Sixteen peaks at a time: flipping the sign bit orders signed bytes as unsigned ones, so the unsigned maximum
    // and minimum give the signed ones; the tail goes through the plain loop.
    if (nOS::UseSSE() && last - first + 1 >= 16) {
        const __m128i flip = _mm_set1_epi8(char(0x80));
        // The starting values are the extremes after the flip: 0 stands for -128 and 0xFF for 127,
        // so the first block replaces them. The test for at least 16 peaks guarantees that there
        // is such a block.
        __m128i most = _mm_setzero_si128();
        __m128i least = _mm_set1_epi8(char(0xFF));
        int64_t i = first;
        // Whole blocks only, so nothing past last is read: with 40 peaks it handles 32 and leaves
        // 8 to the plain loop.
        for (; i + 16 <= last + 1; i += 16) {
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(peaks + i)), flip);
            most = _mm_max_epu8(most, v);
            least = _mm_min_epu8(least, v);
        }
        alignas(16) uint8_t high[16];
        alignas(16) uint8_t low[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(high), most);
        _mm_store_si128(reinterpret_cast<__m128i*>(low), least);
        // Flipping the bit back restores the signed values. Both extremes are needed, because the
        // loudest peak may be negative: with -90 and 40 in the range, the minimum supplies the 90.
        for (int32_t lane = 0; lane < 16; ++lane) {
            loudest = std::max(loudest, std::abs(int32_t(int8_t(high[lane] ^ 0x80))));
            loudest = std::max(loudest, std::abs(int32_t(int8_t(low[lane] ^ 0x80))));
        }
        return i <= last ? std::max(loudest, LoudestPlain(peaks, i, last)) : loudest;
    }
#endif
    return std::max(loudest, LoudestPlain(peaks, first, last));
}

// Draws one vertical bar per image column, with the second channel above the middle and the first
// below it. Each array must hold count peaks. Columns before the sound are skipped, and drawing
// stops at the first column whose range reaches past the peaks.
void DrawWaveColumns(cRGBABlock& image, double secondsAtPixel0, double secondsPerPixel, const int8_t* first,
                     const int8_t* second, int32_t count, uint32_t argb) {
    if (first == nullptr || count <= 0 || image.mWidth <= 0 || image.mHeight <= 0) {
        return;
    }
    if (second == nullptr) {
        second = first;
    }
    const int32_t mid = image.mHeight / 2;
    const cRGBAPixel colour = ArgbPixel(argb);
    cPolygon2D tops(16);
    cPolygon2D bottoms(16);
    auto index = [&](int32_t column) {
        // Floor rather than truncation keeps times just before the sound negative; truncated, they
        // would land on peak 0. The clamp keeps the conversion to an integer defined at extreme
        // zoom.
        const double at = std::floor((secondsAtPixel0 + column * secondsPerPixel) * kPlanePeaksPerSecond);
        return int64_t(std::clamp(at, -1.0e15, 1.0e15));
    };
    for (int32_t i = 0; i < image.mWidth; ++i) {
        const int64_t start = index(i);
        // The range runs up to the next column's first peak. At 0.01 seconds per pixel, column 0
        // covers peaks 0 to 20 and column 1 peaks 20 to 40, so neighbouring columns share a peak
        // and none is missed.
        int64_t end = index(i + 1);
        if (end < 0) {
            end = start;
        }
        if (start < 0) {
            continue;
        }
        if (start >= count || end >= count) {
            break;
        }
        // Keeps at least one peak in the range; when zoomed in far, several columns show the same
        // one.
        end = std::max(end, start);
        const int32_t p1 = LoudestPeak(first, start, end);
        const int32_t p2 = second == first ? p1 : LoudestPeak(second, start, end);
        // Scales a peak of 128 to half the image: at a height of 100, a peak of 64 gives 50 * 64 /
        // 128 = 25, so the bar reaches from row 25 to the middle.
        const int32_t y0 = mid - mid * p2 / 128;
        const int32_t y1 = mid + mid * p1 / 128;
        // A full peak puts y1 at twice the middle, which is one row below an image of even height,
        // so the ends are limited here. The outline points keep the unlimited values.
        image.FillRect(i, std::max(y0, 0), i, std::min(y1, image.mHeight - 1), &colour);
        tops.Append(cPoint2D(i + 0.5, y0));
        bottoms.Append(cPoint2D(i + 0.5, y1));
    }
    // The outlines are filled after the loop, since later bars would otherwise paint over parts of
    // them.
    FillOutline(image, tops);
    FillOutline(image, bottoms);
}

// The order of the calls decides both who is asked first for a press and who is painted on top.
// The envelope's handles must win over the wave beneath them, and the background has to be last in
// the list because it fills the whole image.
void AddTrackPlanes(cTimelineAudioTrack* row) {
    if (row == nullptr) {
        return;
    }
    if (row->IsMaster()) {
        row->AddPlane(new cPlaneAnnotations(row));
        row->AddPlane(new cPlaneSoundWaveMaster(row));
    } else if (row->IsShown()) {
        row->AddPlane(new cPlaneEnvelope(row));
        row->AddPlane(new cPlaneAnnotations(row));
        row->AddPlane(new cPlaneSoundWave(row));
        row->AddPlane(new cPlaneBackground(row));
    } else {
        // A hidden row gets a single plane, so it has neither a waveform nor an envelope to grab.
        row->AddPlane(new cPlaneInvisbleBackground(row));
    }
}

// ---- Background.

void cPlaneBackground::Draw() {
    cRGBABlock* image = mRow->GetImage();
    const nSound::cTrack* track = mRow->GetTrack();
    if (image == nullptr || track == nullptr) {
        return;
    }
    const uint32_t fill = GetSchemeColor(kSchemeElementDefault);
    const cRGBAPixel fillPixel = ArgbPixel(fill);
    // The ground is painted before the envelope is looked up, so a track without a suitable
    // envelope still gets a clean image.
    image->FillRect(0, 0, image->mWidth - 1, image->mHeight - 1, &fillPixel);
    uint32_t colour = GroupColorOf(mRow);
    if (colour == fill) {
        // The group's colour is the ground's own: a shade lighter or darker, by the brightness of the plain colour.
        const int32_t alpha = int32_t(colour >> 24);
        int32_t channels[3] = {int32_t((colour >> 16) & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t(colour & 0xFF)};
        int32_t plain[3] = {channels[0], channels[1], channels[2]};
        // The channels are stored multiplied by alpha. Dividing it out gives the plain colour, so
        // that a half-transparent bright colour is not judged dark; alpha 0 is left out to avoid
        // the division.
        if (alpha != 0 && alpha != 255) {
            for (int32_t& c : plain) {
                c = c * 255 / alpha;
            }
        }
        // A weighted mean in which green counts three, red two and blue one. Grey 192 gives 192
        // and is darkened to 160, while grey 128 is not above the limit and is lightened to 160.
        const int32_t brightness = (3 * plain[1] + 2 * plain[0] + plain[2]) / 6;
        const int32_t shift = brightness > 128 && alpha != 0 ? -32 : 32;
        for (int32_t& c : channels) {
            c = std::clamp(c + shift, 0, 255);
        }
        colour =
            uint32_t(alpha) << 24 | uint32_t(channels[0]) << 16 | uint32_t(channels[1]) << 8 | uint32_t(channels[2]);
    }
    const nSound::cEnvelopeSimple* envelope = EnvelopeOf(track);
    if (envelope == nullptr) {
        return;
    }
    const cRGBAPixel pixel = ArgbPixel(colour);
    const cPlaneLayout layout = LayoutOf(*image);
    const cTrapezoid shape = TrapezoidOf(mRow, *envelope);
    // Fills the envelope's shape line by line, so the group's colour narrows toward the top along
    // the fades.
    for (int32_t y = layout.top; y <= layout.bottom; ++y) {
        const double f = RowFraction(layout, y);
        FillHLine(*image, y, shape.Left(f), shape.Right(f), pixel);
    }
}

// Takes just the right button, on an unlocked track. The comparison is exact, so a press with both
// buttons held is not claimed.
int32_t cPlaneBackground::HitTest(const cAIPointerEvent& event) {
    const nSound::cTrack* track = mRow->GetTrack();
    return event.buttons == kPlaneRightButton && track != nullptr && !track->IsLocked() ? kPlaneHitBackground : 0;
}

void cPlaneBackground::Press(const cAIPointerEvent& event) {
    const nSound::cTrack* track = mRow->GetTrack();
    if (event.buttons != kPlaneRightButton || track == nullptr) {
        return;
    }
    const double clicked = mRow->PixelToTime(PlaneColumn(event.x));
    // The envelope's times and the split position count from the track's start, while the "move
    // here" entry needs the clip time, so both values are kept.
    const double t = clicked - track->GetStartTime();
    const nSound::cEnvelopeSimple* envelope = EnvelopeOf(track);
    // Splitting is offered between the end of the fade-in and the start of the fade-out, limits
    // included; a click inside a fade gets the menu without it.
    const bool split =
        envelope != nullptr && envelope->GetFadeInEnd() <= t && t <= envelope->GetFadeOutStart() && !track->IsLocked();
    // Keep this call last: the menu can rebuild the strip's rows, which deletes this row together
    // with its planes.
    mRow->ShowMenu(split, t, true, clicked);
}

void cPlaneInvisbleBackground::Draw() {
    cRGBABlock* image = mRow->GetImage();
    if (image == nullptr || mRow->GetTrack() == nullptr) {
        return;
    }
    const cRGBAPixel pixel = ArgbPixel(GroupColorOf(mRow));
    image->FillRect(0, 0, image->mWidth - 1, image->mHeight - 1, &pixel);
}

// ---- Waveform of a track.

cPlaneSoundWave::cPlaneSoundWave(cTimelineAudioTrack* row)
    : cTimelineAudioTrackPlane(row), mSaved(1.0, 2.0, 3.0, 4.0) {}

void cPlaneSoundWave::Draw() {
    cRGBABlock* image = mRow->GetImage();
    nSound::cTrack* track = mRow->GetTrack();
    if (image == nullptr || track == nullptr || track->GetChannelCount() < 1) {
        return;
    }
    // Has to come before the arrays are fetched and counted, as it brings the peaks up to date.
    track->BuildPeaks();
    const nSound::cPeakArray& first = track->GetPeaksLeft();
    const nSound::cPeakArray& second = track->GetPeaksRight();
    // One channel, or two whose arrays differ in length: the first on both sides.
    const bool mono = track->GetChannelCount() < 2 || second.Count() != first.Count();
    const double s = track->GetStartTime();
    // The time at the left edge, counted from the track's start. If the image begins at 1 s and
    // the track at 2 s, this is -1, and the columns before the sound stay empty.
    const double at0 = mRow->PixelToTime(0.0) - s;
    DrawWaveColumns(*image, at0, mRow->PixelToTime(1.0) - s - at0, first.Items(), mono ? nullptr : second.Items(),
                    first.Count(), GetSchemeColor(kSchemeStatSelected));
    // The tint is blended over the finished wave, so the faded parts remain visible beneath it.
    DrawFades();
}

void cPlaneSoundWave::DrawFades() {
    cRGBABlock* image = mRow->GetImage();
    const nSound::cTrack* track = mRow->GetTrack();
    const nSound::cEnvelopeSimple* envelope = EnvelopeOf(track);
    if (image == nullptr || envelope == nullptr) {
        return;
    }
    const uint32_t scheme = GetSchemeColor(kSchemeElementDefault);
    // All four parts are halved together, which keeps the ratio between colour and alpha and makes
    // the blending half as strong.
    const cRGBAPixel tint = {uint8_t((scheme & 0xFF) / 2), uint8_t(((scheme >> 8) & 0xFF) / 2),
                             uint8_t(((scheme >> 16) & 0xFF) / 2), uint8_t((scheme >> 24) / 2)};
    const cPlaneLayout layout = LayoutOf(*image);
    const cTrapezoid shape = TrapezoidOf(mRow, *envelope);
    for (int32_t y = std::max(layout.top, 0); y <= std::min(layout.bottom, image->mHeight - 1); ++y) {
        const double f = RowFraction(layout, y);
        const double left = shape.Left(f);
        const double right = shape.Right(f);
        // A fade-in edge left of the image has nothing to tint in this line. The matching test
        // below does the same for a fade-out edge beyond the right side.
        if (left >= 0) {
            image->FillRectOver(0, y, std::min(PlaneColumn(left), image->mWidth - 1), y, &tint);
        }
        if (right < image->mWidth) {
            image->FillRectOver(std::max(PlaneColumn(right), 0), y, image->mWidth - 1, y, &tint);
        }
    }
}

int32_t cPlaneSoundWave::HitTest(const cAIPointerEvent& event) {
    const nSound::cTrack* track = mRow->GetTrack();
    return event.buttons == kPlaneLeftButton && track != nullptr && !track->IsLocked() ? kPlaneHitSoundWave : 0;
}

// Remembers the state before the move for the undo record: the start time and the envelope. A drag
// changes just the start, but the record takes both.
void cPlaneSoundWave::Press(const cAIPointerEvent& event) {
    const nSound::cTrack* track = mRow->GetTrack();
    if (track == nullptr) {
        return;
    }
    mPressStart = track->GetStartTime();
    if (const nSound::cEnvelopeSimple* envelope = EnvelopeOf(track)) {
        mSaved = *envelope;
    }
    // The reference for the first drag step; mMoved stays false until the pointer reaches another
    // time, so a mere click leaves no undo record.
    mLastTime = mRow->PixelToTime(PlaneColumn(event.x));
    mMoved = false;
}

void cPlaneSoundWave::Drag(const cAIPointerEvent& event) {
    // Only simple tracks can be moved; for another kind the drag has no effect.
    auto* track = dynamic_cast<nSound::cTrackSimple*>(mRow->GetTrack());
    if (track == nullptr) {
        return;
    }
    const double t = mRow->PixelToTime(PlaneColumn(event.x));
    if (!mMoved && t == mLastTime) {
        return;
    }
    // Adds the distance since the last event, not since the press. Grabbing the sound at 5 s and
    // dragging over 5.5 to 6 adds 0.5 twice, and the sound keeps its place under the pointer.
    track->SetStartTime(track->GetStartTime() + (t - mLastTime));
    mLastTime = t;
    mMoved = true;
    mRow->Redraw();
}

void cPlaneSoundWave::Release(const cAIPointerEvent&) {
    if (mMoved && mRow->GetTrack() != nullptr) {
        mMoved = false;
        // One record covers the whole drag, from the start time saved at the press. A record that
        // was not pushed still belongs to this method and is deleted here; after a failed
        // allocation the move stands without undo.
        auto* record = new (std::nothrow) cMoveSoundUndo(ClipOf(mRow), mRow->GetTrack(), mPressStart, mSaved);
        if (record != nullptr && !record->WasPushed()) {
            delete record;
        }
    }
    mRow->Redraw();
}

// ---- Waveform of the mix.

void cPlaneSoundWaveMaster::Draw() {
    cRGBABlock* image = mRow->GetImage();
    const cMultiProject* clip = ClipOf(mRow);
    // The master row's track is the mixer itself. It is the default source and may be replaced
    // below by the mixer of the whole document.
    nSound::cTrackMixer* mixer = dynamic_cast<nSound::cTrackMixer*>(mRow->GetTrack());
    double offset = 0.0;
    const cStoryboard::cDrawing* drawing = clip != nullptr ? clip->mDrawing : nullptr;
    if (nPlayback::Hooks().PlaysProjectSoundInClip() && drawing != nullptr && !drawing->IsHidden()) {
        const cStoryboard* document = clip->GetStoryboard();
        if (document != nullptr && document->GetMixer() != nullptr) {
            mixer = document->GetMixer();
            const double rate = document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
            // Shifts the document's sound to the part that lies under this clip. A drawing at
            // frame 48 with its mark-in at 12 and a rate of 24 gives (48 - 12) / 24 = 1.5 s, so
            // the clip's time 0 shows the sound from 1.5 s.
            offset = double(drawing->GetStoryboardPosition() - drawing->GetMarkInFrame()) / rate;
        }
    }
    if (image == nullptr || mixer == nullptr) {
        return;
    }
    // Does one step of the building rather than the whole of it, so a drawing of a long mix may
    // show peaks that are not finished yet.
    mixer->BuildPeaksStep();
    if (mixer->GetChannelCount() < 1) {
        return;
    }
    const nSound::cPeakArray& first = mixer->GetPeaksLeft();
    const nSound::cPeakArray& second = mixer->GetPeaksRight();
    const bool mono = mixer->GetChannelCount() < 2 || second.Count() != first.Count();
    const double at0 = mRow->PixelToTime(0.0) - mixer->GetStartTime() + offset;
    // Both edges carry the same start time and offset, so their difference is the plain duration
    // of one pixel.
    const double at1 = mRow->PixelToTime(1.0) - mixer->GetStartTime() + offset;
    DrawWaveColumns(*image, at0, at1 - at0, first.Items(), mono ? nullptr : second.Items(), first.Count(),
                    GetSchemeColor(kSchemeStatSelected));
}

// ---- Annotations.

namespace {

// Null when the track is missing or is of a kind that carries no annotations.
nSound::cTrackAnnotationsMixin* AnnotationsOf(const cTimelineAudioTrack* row) {
    return dynamic_cast<nSound::cTrackAnnotationsMixin*>(row->GetTrack());
}

int32_t AnnotationLineHeight() {
    return UiScale(8);
}

} // namespace

// Copies the table into two parallel lists sorted by time. mSelected is an index into them, so hit
// test, drawing and editing must see the same order.
void cPlaneAnnotations::RefreshAnnotations() {
    mTimes.clear();
    mTexts.Clear();
    const nSound::cTrackAnnotationsMixin* owner = AnnotationsOf(mRow);
    if (owner == nullptr) {
        return;
    }
    std::vector<std::pair<double, cWString>> entries;
    owner->GetAnnotations().ForEach([&entries](const nSound::cTrackAnnotationsMixin::cTable::cEntry& entry) {
        entries.emplace_back(entry.Key(), entry.Value());
    });
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [time, text] : entries) {
        mTimes.push_back(time);
        mTexts.Append(text);
    }
}

void cPlaneAnnotations::Draw() {
    cRGBABlock* image = mRow->GetImage();
    const nSound::cTrack* track = mRow->GetTrack();
    if (image == nullptr || track == nullptr || AnnotationsOf(mRow) == nullptr) {
        return;
    }
    // Read anew at each drawing, so changes made to the table elsewhere show up without a
    // notification.
    RefreshAnnotations();
    // The line's top half a line above the middle; the text sits on its baseline.
    const int32_t baseline = LayoutOf(*image).middle - AnnotationLineHeight() / 2 + GetTextRendererAscent();
    for (size_t i = 0; i < mTimes.size(); ++i) {
        const int32_t x = PlaneColumn(mRow->TimeToPixel(track->GetStartTime() + mTimes[i]));
        DrawTextLine(mTexts[int32_t(i)].Text(), image, int32_t(i) == mSelected ? 0xFFFF0000 : 0xFF000000, x, baseline,
                     0, 0, image->mWidth - 1, image->mHeight - 1);
    }
}

// Besides answering, this sets mSelected, which Press relies on. The old selection is dropped
// first, so a refused press leaves nothing marked.
int32_t cPlaneAnnotations::HitTest(const cAIPointerEvent& event) {
    const nSound::cTrack* track = mRow->GetTrack();
    const cRGBABlock* image = mRow->GetImage();
    mSelected = -1;
    if (event.buttons != kPlaneLeftButton || track == nullptr || image == nullptr || AnnotationsOf(mRow) == nullptr ||
        track->IsLocked()) {
        return 0;
    }
    const int32_t middle = LayoutOf(*image).middle;
    const int32_t half = AnnotationLineHeight() / 2;
    // Only a band of one line height around the middle reacts: with a line height of 8 and the
    // middle at 23, rows 19 to 27. The rest of the image is left to the planes below.
    if (event.y < middle - half || event.y > middle + half) {
        return 0;
    }
    RefreshAnnotations();
    const int32_t x = PlaneColumn(event.x);
    for (size_t i = 0; i < mTimes.size(); ++i) {
        const int32_t left = PlaneColumn(mRow->TimeToPixel(track->GetStartTime() + mTimes[i]));
        const cWString& text = mTexts[int32_t(i)];
        // The first text in time order that covers the column wins where texts overlap, although
        // later texts are drawn over earlier ones.
        if (left < x && x < left + MeasureText(text.Text(), text.Length())) {
            mSelected = int32_t(i);
            return kPlaneHitAnnotations;
        }
    }
    // A double click in the band beside the texts is claimed so that Press can add an annotation
    // there. A single click is passed on and can start moving the sound.
    return event.doubleClick ? kPlaneHitAnnotations : 0;
}

void cPlaneAnnotations::Press(const cAIPointerEvent& event) {
    nSound::cTrackAnnotationsMixin* owner = AnnotationsOf(mRow);
    const nSound::cTrack* track = mRow->GetTrack();
    if (!event.doubleClick || owner == nullptr || track == nullptr) {
        // A single click changes nothing but the drawing, where the text chosen by HitTest now
        // appears in red.
        mRow->Redraw();
        return;
    }
    nSound::cTrackAnnotationsMixin::cTable& table = owner->GetAnnotations();
    const cWString& format = GetLocalizedText(kTextAnnotationAt);
    // No text was hit, so a new annotation is made at the clicked time, counted from the track's
    // start. Empty input adds nothing.
    if (mSelected < 0 || size_t(mSelected) >= mTimes.size()) {
        const double t = mRow->PixelToTime(PlaneColumn(event.x)) - track->GetStartTime();
        cWString text;
        if (RequestString(FormatSecondsPrompt(format, t), &text) == 0 && !text.IsEmpty()) {
            table.Set(t, text);
        }
    } else {
        const double time = mTimes[size_t(mSelected)];
        cWString text = mTexts[mSelected];
        // A result of 0 means the input was accepted. Accepting an empty text deletes the
        // annotation, while another result leaves it as it was. The stored time is the key and
        // stays the same, so Set replaces the text.
        if (RequestString(FormatSecondsPrompt(format, time), &text) == 0) {
            if (text.IsEmpty()) {
                table.Remove(time);
            } else {
                table.Set(time, text);
            }
        }
    }
    mRow->Redraw();
}

void cPlaneAnnotations::Release(const cAIPointerEvent&) {
    mSelected = -1;
    mRow->Redraw();
}

// ---- Envelope.

cPlaneEnvelope::cPlaneEnvelope(cTimelineAudioTrack* row) : cTimelineAudioTrackPlane(row), mSaved(1.0, 2.0, 3.0, 4.0) {}

void cPlaneEnvelope::Draw() {
    cRGBABlock* image = mRow->GetImage();
    const nSound::cTrack* track = mRow->GetTrack();
    const nSound::cEnvelopeSimple* envelope = EnvelopeOf(track);
    if (image == nullptr || envelope == nullptr) {
        return;
    }
    const cPlaneLayout layout = LayoutOf(*image);
    const cTrapezoid shape = TrapezoidOf(mRow, *envelope);
    // The flat ends are given as distant times, so the bottom lines run to both image edges at any
    // usual scroll position; FillHLine cuts them to size.
    const double farLeft = mRow->TimeToPixel(-kPlaneFarTime);
    const double farRight = mRow->TimeToPixel(kPlaneFarTime);
    // Thickens the outline evenly around its position: UiScale(1) of 3 gives k = 1 and three
    // lines, at offsets -1, 0 and 1, while 1 or 2 gives a single line.
    const int32_t k = (UiScale(1) - 1) / 2;
    for (int32_t d = -k; d <= k; ++d) {
        const int32_t top = layout.top + d;
        const int32_t bottom = layout.bottom + d;
        FillHLine(*image, bottom, farLeft, shape.in0, kPlaneBlue);
        DrawPlaneLine(*image, shape.in0, bottom, shape.in1, top, kPlaneBlue);
        FillHLine(*image, top, shape.in1, shape.out2, kPlaneBlue);
        DrawPlaneLine(*image, shape.out2, top, shape.out3, bottom, kPlaneBlue);
        FillHLine(*image, bottom, shape.out3, farRight, kPlaneBlue);
    }
    // A locked track shows the outline without handles, in keeping with HitTest, which refuses to
    // grab one.
    if (track->IsLocked()) {
        return;
    }
    const int32_t b = layout.margin;
    auto square = [&](double x, int32_t y0, int32_t y1, const cRGBAPixel& colour) {
        for (int32_t y = y0; y <= y1; ++y) {
            FillHLine(*image, y, PlaneColumn(x) - b, PlaneColumn(x) + b, colour);
        }
    };
    square(shape.in0, layout.bottom - b, layout.bottom + b, kPlaneBlue);
    square(shape.out3, layout.bottom - b, layout.bottom + b, kPlaneBlue);
    // The top line lies exactly one margin below the image's edge, so rows 0 to 2 * b are centred
    // on it.
    square(shape.in1, 0, 2 * b, kPlaneBlue);
    square(shape.out2, 0, 2 * b, kPlaneBlue);
    // Handles are numbered from 1 in time order, and 0 means none, so the first entry is a filler.
    // The yellow square is painted last to cover the blue one.
    const double grabbedX[5] = {0.0, shape.in0, shape.in1, shape.out2, shape.out3};
    if (mGrabbed == 1 || mGrabbed == 4) {
        square(grabbedX[mGrabbed], layout.bottom - b, layout.bottom + b, kPlaneYellow);
    } else if (mGrabbed == 2 || mGrabbed == 3) {
        square(grabbedX[mGrabbed], layout.top - b, layout.top + b, kPlaneYellow);
    }
}

// Chooses the handle for the coming gesture and saves the envelope as it was. This happens here
// and not in Press, which merely redraws.
int32_t cPlaneEnvelope::HitTest(const cAIPointerEvent& event) {
    if (event.buttons != kPlaneLeftButton) {
        return 0;
    }
    mGrabbed = 0;
    const nSound::cTrack* track = mRow->GetTrack();
    const cRGBABlock* image = mRow->GetImage();
    if (track == nullptr || track->IsLocked()) {
        nToolkit::Hooks().PlayFeedbackSound(0);
        return 0;
    }
    const nSound::cEnvelopeSimple* envelope = EnvelopeOf(track);
    if (envelope == nullptr || image == nullptr) {
        return 0;
    }
    const double x = PlaneColumn(event.x);
    const cTrapezoid shape = TrapezoidOf(mRow, *envelope);
    const bool lower = event.y > image->mHeight / 2;
    // The lower half offers the two outer corners and the upper half the two inner ones. At equal
    // distance the first candidate wins, which lets a fade-out start lying on the fade-in end be
    // grabbed.
    const int32_t candidates[2] = {lower ? 1 : 3, lower ? 4 : 2};
    const double positions[5] = {0.0, shape.in0, shape.in1, shape.out2, shape.out3};
    const double d0 = std::fabs(positions[candidates[0]] - x);
    const double d1 = std::fabs(positions[candidates[1]] - x);
    const int32_t handle = d1 < d0 ? candidates[1] : candidates[0];
    // The nearer handle must be less than two margins away: with a margin of 3, five pixels hit
    // and six do not. Further off, the press goes on to the next plane.
    if (!(std::min(d0, d1) < 2.0 * LayoutOf(*image).margin)) {
        return 0;
    }
    mGrabbed = handle;
    mSaved = *envelope;
    // Both lengths are fixed at the press and handed to each drag step, so they do not change with
    // the envelope. The fade-out's is taken as start minus end and is negative for a normal fade.
    mFadeInLength = envelope->GetFadeInEnd() - envelope->GetFadeInStart();
    mFadeOutLength = envelope->GetFadeOutStart() - envelope->GetFadeOutEnd();
    return kPlaneHitEnvelope;
}

void cPlaneEnvelope::Press(const cAIPointerEvent&) {
    mRow->Redraw();
}

void cPlaneEnvelope::Drag(const cAIPointerEvent& event) {
    nSound::cTrack* track = mRow->GetTrack();
    nSound::cEnvelopeSimple* envelope = EnvelopeOf(track);
    // This test covers a missing track too, as EnvelopeOf answers null for it, so the track may be
    // used below.
    if (envelope == nullptr) {
        return;
    }
    const double t = mRow->PixelToTime(PlaneColumn(event.x)) - track->GetStartTime();
    if (!envelope->DragHandle(mGrabbed, t, mFadeInLength, mFadeOutLength))
        return;
    // The envelope was changed directly, without going through the track, so the track has to be
    // told before the row is redrawn.
    track->Changed();
    mRow->Redraw();
}

void cPlaneEnvelope::Release(const cAIPointerEvent&) {
    nSound::cTrack* track = mRow->GetTrack();
    if (mGrabbed != 0 && track != nullptr) {
        // The start time is passed unchanged, as dragging a handle alters just the envelope;
        // mSaved holds its state from the press. As with moving a sound, a record that was not
        // pushed is deleted here.
        auto* record = new (std::nothrow) cMoveSoundUndo(ClipOf(mRow), track, track->GetStartTime(), mSaved);
        if (record != nullptr && !record->WasPushed()) {
            delete record;
        }
    }
    // Cleared before the redraw, so that the handle turns from yellow back to blue.
    mGrabbed = 0;
    mRow->Redraw();
}
