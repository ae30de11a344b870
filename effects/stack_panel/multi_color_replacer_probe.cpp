/*
 * Turns the pixel under the pointer into a row of text boxes and paints it on the canvas overlay.
 * ComposeColorProbe does the lookup and knows nothing of drawing; Draw asks Label for a fresh
 * result each time, renders one image per box and lays the images out from left to right in screen
 * space. The pointer methods only keep mPosition and mHovered up to date. Draw looks at mPosition
 * alone, so the row stays where it was while the probe is unhovered. The object is tied to the
 * filter by a reference that its destructor takes back.
 */
#include "effects/stack_panel/multi_color_replacer_probe.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/neighbours.h"
#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "effects/stack_panel/editor_multi_color_replacer.h"
#include "effects/values/multi_color_replacer_value.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

// Scheme colour of the panels' background.
constexpr int32_t kProbeReqBackground = 10;
constexpr uint32_t kProbeWhite = 0xFFFFFFFFu;
constexpr uint32_t kProbeBlack = 0xFF000000u;
// Both lifts are canvas units, so the gap to the pointer scales with the view, while the boxes
// keep their height in screen pixels.
constexpr double kProbeLiftMatch = 20.0;
constexpr double kProbeLiftPlain = 10.0;

// The blanks are the box's side margins, because an image is made exactly as wide as its widest
// text. Summary strips them again.
cWString ProbeValue(int32_t v) {
    return cWString::Format(u" %d ", v);
}

// A box of a colour with its red, green and blue values.
cProbeBox ProbeColorBox(uint32_t color) {
    cProbeBox box;
    box.texts = {ProbeValue(int32_t(color >> 16 & 0xFF)), ProbeValue(int32_t(color >> 8 & 0xFF)),
                 ProbeValue(int32_t(color & 0xFF))};
    // Forcing the alpha keeps the swatch solid whatever alpha the colour came with.
    box.background = color | 0xFF000000u;
    box.textColor = ProbeTextColor(color);
    return box;
}

// A box on the panels' colours.
cProbeBox ProbePanelBox(std::vector<cWString> texts) {
    cProbeBox box;
    box.texts = std::move(texts);
    box.background = GetSchemeColor(kProbeReqBackground) | 0xFF000000u;
    box.textColor = GetSchemeColor(kGadgetTextOutside) | 0xFF000000u;
    return box;
}

// A text of blanks alone ends with begin equal to end, so the second loop does not run and the
// result has length 0. " => " becomes "=>".
cWString ProbeTrimmed(const cWString& text) {
    int32_t begin = 0;
    int32_t end = text.Length();
    while (begin < end && text.Text()[begin] == u' ')
        ++begin;
    while (end > begin && text.Text()[end - 1] == u' ')
        --end;
    return cWString(text.Text() + begin, end - begin);
}

// The box as an image: its widest text wide (at least 1), the texts at the left edge, each centred on its row.
std::unique_ptr<cRGBABlock> ProbeBoxImage(const cProbeBox& box) {
    int32_t width = 1;
    for (const cWString& text : box.texts)
        width = std::max(width, MeasureText(text.Text(), text.Length()));
    auto image = std::make_unique<cRGBABlock>(width, kProbeBoxHeight);
    // Null tells Draw that this box cannot be shown.
    if (!image->HasPixels())
        return nullptr;
    image->Fill(&box.background);
    const int32_t ascent = GetTextRendererAscent();
    const int32_t descent = GetTextRendererDescent();
    const int32_t count = int32_t(box.texts.size());
    for (int32_t i = 0; i < count; ++i) {
        // A single text takes the middle row. The limit of 2 keeps the index inside the
        // three-entry table should a box ever hold more texts.
        const int32_t centre = count == 1 ? kProbeTextRows[1] : kProbeTextRows[std::min(i, 2)];
        // Text reaches from baseline - ascent to baseline + descent, so half the difference moves
        // its middle onto the row. With ascent 12, descent 4 and centre 27 the baseline is 31 and
        // the text covers 19 to 35.
        const int32_t baseline = centre + (ascent - descent) / 2;
        DrawTextLine(box.texts[size_t(i)].Text(), image.get(), box.textColor, 0, baseline, 0, 0, width - 1,
                     kProbeBoxHeight - 1);
    }
    return image;
}

} // namespace

cWString cProbeLabel::Summary() const {
    cWString summary;
    for (size_t b = 0; b < boxes.size(); ++b) {
        if (b > 0)
            summary += cWString(u"|");
        for (size_t t = 0; t < boxes[b].texts.size(); ++t) {
            if (t > 0)
                summary += cWString(u"/");
            summary += ProbeTrimmed(boxes[b].texts[t]);
        }
    }
    return summary;
}

// The weights add up to 6, so the quotient stays within 0 to 255, and the alpha plays no part.
// Pure green gives 765 / 6 = 127 and gets white text; 0xFF808080 gives exactly 128 and gets black.
uint32_t ProbeTextColor(uint32_t color) {
    const int32_t r = int32_t(color >> 16 & 0xFF);
    const int32_t g = int32_t(color >> 8 & 0xFF);
    const int32_t b = int32_t(color & 0xFF);
    return (3 * g + 2 * r + b) / 6 >= 128 ? kProbeBlack : kProbeWhite;
}

cProbeLabel ComposeColorProbe(const cRGBABlock* source, double x, double y, const cMultiColorReplacerValue& value) {
    cProbeLabel label;
    // The negated comparisons also turn away NaN, which a plain x < 0.0 would let through to the
    // index below. The upper bounds are exclusive: on an image 6 wide, x = 5.99 is inside and 6.0
    // is not.
    if (source == nullptr || !source->HasPixels() || !(x >= 0.0) || !(y >= 0.0) || x >= double(source->Width()) ||
        y >= double(source->Height()))
        return label;
    // Rounding down picks the pixel that contains the point: (0.99, 0.7) reads index 0. The index
    // is computed in 64 bits so that a large image cannot overflow it.
    const cRGBAPixel pixel = source->Pixels()[int64_t(std::floor(y)) * source->Width() + int64_t(std::floor(x))];
    // Only a pixel with all four bytes 0 counts as empty. One with alpha 0 and leftover colour
    // bytes goes on and is looked up like the others.
    if (pixel == cRGBAPixel{0, 0, 0, 0})
        return label;
    // The same straight colour the editor's pick stores, so that a picked colour is found again here.
    const uint32_t color = ReplacerColorOfPixel(pixel);

    const cProbeBox names = ProbePanelBox({nBase::nUserInteraction::LocalizedText(kTextProbeRed),
                                           nBase::nUserInteraction::LocalizedText(kTextProbeGreen),
                                           nBase::nUserInteraction::LocalizedText(kTextProbeBlue)});
    const cColorReplacerValue* match = nullptr;
    for (int32_t i = 0; i < value.Count() && match == nullptr; ++i)
        if (value.At(i)->SourceColor() == color)
            match = value.At(i);
    if (match == nullptr) {
        label.boxes = {names, ProbeColorBox(color)};
        label.lift = kProbeLiftPlain;
        return label;
    }
    // The order matters to Draw, which centres the first box over the pointer and lets the rest
    // run to the right. Here that is the id box; without a match it is the box of channel names.
    label.boxes.push_back(ProbePanelBox({cWString::Format(u" #%d ", match->Id())}));
    label.boxes.push_back(names);
    label.boxes.push_back(ProbeColorBox(color));
    label.boxes.push_back(ProbePanelBox({cWString(u" => ")}));
    if (match->DestinationCount() == 1)
        label.boxes.push_back(ProbeColorBox(match->DestinationAt(0)));
    else if (match->DestinationCount() > 1)
        label.boxes.push_back(ProbePanelBox({nBase::nUserInteraction::LocalizedText(kTextProbeSeveralDestinations)}));
    else
        // No destination yet: nothing to show but that it is missing.
        label.boxes.push_back(ProbePanelBox({cWString(u" ? ")}));
    label.lift = kProbeLiftMatch;
    return label;
}

// ---- cFilterStackMetaMultiColorReplacer -----------------------------------------------------------------------------

cFilterStackMetaMultiColorReplacer::cFilterStackMetaMultiColorReplacer(cParameterMultiColorReplacer* parameter)
    : mParameter(parameter) {}

// The parameter is read here, so it must still be alive when the probe is destroyed. The
// comparison with this leaves the filter's reference alone if another probe has been registered
// meanwhile.
cFilterStackMetaMultiColorReplacer::~cFilterStackMetaMultiColorReplacer() {
    if (mParameter == nullptr)
        return;
    if (auto* filter = dynamic_cast<cFSFMultiColorReplacer*>(mParameter->Filter()))
        if (filter->Probe() == this)
            SetMultiColorReplacerProbe(*filter, nullptr);
}

cProbeLabel cFilterStackMetaMultiColorReplacer::Label() const {
    if (mParameter == nullptr || mParameter->Filter() == nullptr)
        return {};
    // With no captured source, ComposeColorProbe returns a label without boxes, and Draw then
    // paints nothing.
    return ComposeColorProbe(mParameter->Filter()->CapturedSource(), mPosition.x, mPosition.y,
                             *mParameter->ValueAddress());
}

void cFilterStackMetaMultiColorReplacer::Draw(cMetaHudContext& overlay) {
    const cProbeLabel label = Label();
    if (label.boxes.empty())
        return;
    // The lift is applied in canvas units before the conversion; everything after it is measured
    // in screen pixels.
    const cPoint2D anchor = overlay.CanvasToScreen(cPoint2D(mPosition.x, mPosition.y - label.lift));
    double left = 0.0;
    for (size_t b = 0; b < label.boxes.size(); ++b) {
        const std::unique_ptr<cRGBABlock> image = ProbeBoxImage(label.boxes[b]);
        // A failed image ends the row, as its width is needed to place the next box. Boxes already
        // painted stay.
        if (image == nullptr)
            return;
        const double width = image->Width();
        // Half the width is taken as an integer, so a box 41 wide starts 20 pixels left of the
        // anchor.
        if (b == 0)
            left = anchor.x - double(int32_t(width) / 2);
        const double right = left + width;
        const double top = anchor.y - kProbeBoxHeight;
        const double bottom = anchor.y;
        // Each corner is converted back on its own, which keeps the box at its pixel size on
        // screen under the overlay's mapping.
        const cPoint2D topLeft = overlay.ScreenToCanvas(cPoint2D(left, top));
        const cPoint2D topRight = overlay.ScreenToCanvas(cPoint2D(right, top));
        const cPoint2D bottomRight = overlay.ScreenToCanvas(cPoint2D(right, bottom));
        const cPoint2D bottomLeft = overlay.ScreenToCanvas(cPoint2D(left, bottom));
        overlay.DrawWarpedImage(*image, topLeft, topRight, bottomRight, bottomLeft, 1.0);
        overlay.DrawLine(topLeft, topRight, kProbeWhite);
        overlay.DrawLine(topRight, bottomRight, kProbeBlack);
        overlay.DrawLine(bottomRight, bottomLeft, kProbeBlack);
        // From the second box on, the left edge lies on the black right edge of the box before it,
        // so it stays black; only the first box has a white one.
        overlay.DrawLine(bottomLeft, topLeft, b == 0 ? kProbeWhite : kProbeBlack);
        left = right;
    }
}

bool cFilterStackMetaMultiColorReplacer::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    // While hovered the anchor lies far away, so the next move unhovers and the one after hovers again.
    anchor = mHovered == 0 ? EventPosition(event) : cPoint2D(1e7, 1e7);
    return mHovered == 0;
}

// Takes over the anchor that HitTest filled in. For moves to x = 0.5, 1.5 and 4.5 the position
// becomes 0.5, stays there during the unhover, then becomes 4.5.
void cFilterStackMetaMultiColorReplacer::Hover(const cPoint2D& anchor) {
    mHovered = 1;
    mPosition = anchor;
}

void cFilterStackMetaMultiColorReplacer::Unhover() {
    mHovered = 0;
}

void cFilterStackMetaMultiColorReplacer::BeginDrag(const cPenEvent& event) {
    (void)event;
}

void cFilterStackMetaMultiColorReplacer::EndDrag(const cPenEvent& event) {
    (void)event;
}

// Sets the position outright instead of adding a distance, so BeginDrag has no start point to
// remember. Unlike hovering, this follows each drag event.
void cFilterStackMetaMultiColorReplacer::Drag(const cPenEvent& event) {
    mPosition = cPoint2D(event.x, event.y);
}

} // namespace nFilterStack
