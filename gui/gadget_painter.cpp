/*
 * Paints a requester's gadgets into its back buffer and restyles gadgets as check boxes, radio
 * buttons, sliders and separators. DrawGadget lays down a separator, boxed picture, text field or
 * button face first, then the pop-up marker, shortcut and label, and finally inverts the result
 * where selection has to show. It does not flush, so RedrawGadget adds that step for callers who
 * want the change on screen. ScrollPictureWells is a shortcut around that path: it shifts finished
 * rows and composes just the uncovered band, so it depends on the edge and inset rules of the face
 * painter. The style functions change gadget fields and pictures without painting. Rectangles are
 * inclusive at both ends and colours are ARGB words.
 */
#include "gui/gadget_painter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/requester.h"
#include "gui/string_gadget_draw.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"

using B = cAIButton;

namespace {

// Scheme colour numbers the painter uses.
constexpr int32_t kReqTitleColor = 13;
constexpr int32_t kGadgetTextInside = 17;
constexpr int32_t kGadgetTextBackground = 20;
constexpr int32_t kGadgetDefaultInvert = 24;
constexpr int32_t kGadgetCustom = 27;
constexpr int32_t kGadgetDialog = 29;
constexpr int32_t kGadgetStat = 33;

constexpr uint32_t kDepthGadgetColor = 0xff9696ff;
// The colour bytes equal the alpha, which in premultiplied form is white at 96/255 strength, so
// FillOver lightens what lies beneath.
constexpr uint32_t kTranslucentGrey = 0x60606060;

uint32_t Darker(uint32_t color) {
    return ShiftColor(color, -64);
}

// An inclusive rectangle; empty when x1 > x2 or y1 > y2.
struct cBox {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;

    // A box with x1 equal to x2 is one pixel wide and not empty.
    bool IsEmpty() const { return x1 > x2 || y1 > y2; }
    // Shrinking too far crosses the corners and so gives an empty box: {0, 0, 3, 3} shrunk by 2 is
    // {2, 2, 1, 1}.
    cBox Shrunk(int32_t n) const { return {x1 + n, y1 + n, x2 - n, y2 - n}; }
    // Corners only move inwards, so boxes that don't overlap give an empty result, and an empty
    // box stays empty through further cuts.
    cBox Intersect(const cBox& other) const {
        return {std::max(x1, other.x1), std::max(y1, other.y1), std::min(x2, other.x2), std::min(y2, other.y2)};
    }
};

// Fills an inclusive rectangle (nothing when it is empty; FillRect itself would sort the corners).
void Fill(cRGBABlock* image, const cBox& box, uint32_t color) {
    if (box.IsEmpty())
        return;
    const cRGBAPixel pixel = ArgbPixel(color);
    image->FillRect(box.x1, box.y1, box.x2, box.y2, &pixel);
}

void FillOver(cRGBABlock* image, const cBox& box, uint32_t color) {
    if (box.IsEmpty())
        return;
    const cRGBAPixel pixel = ArgbPixel(color);
    image->FillRectOver(box.x1, box.y1, box.x2, box.y2, &pixel);
}

void FillInClip(cRGBABlock* image, const cBox& box, uint32_t color, const cBox& clip) {
    const cRGBAPixel pixel = ArgbPixel(color);
    image->FillRectInClip(box.x1, box.y1, box.x2, box.y2, &pixel, clip.x1, clip.y1, clip.x2, clip.y2);
}

void Invert(cRGBABlock* image, const cBox& box) {
    if (!box.IsEmpty())
        image->InvertRect(box.x1, box.y1, box.x2, box.y2);
}

// A frame of thickness t just inside the rectangle.
void DrawBorder(cRGBABlock* image, const cBox& box, int32_t t, uint32_t color) {
    // The top and bottom strips own the corners and the side strips run between them. On a box two
    // rows high with t = 1 the sides come out empty and Fill skips them.
    Fill(image, {box.x1, box.y1, box.x2, box.y1 + t - 1}, color);
    Fill(image, {box.x1, box.y2 - t + 1, box.x2, box.y2}, color);
    Fill(image, {box.x1, box.y1 + t, box.x1 + t - 1, box.y2 - t}, color);
    Fill(image, {box.x2 - t + 1, box.y1 + t, box.x2, box.y2 - t}, color);
}

// Composes the image centred in the box plus the offset, cut to the clip.
void ComposeCentred(cRGBABlock* target, const cRGBABlock* image, const cBox& box, int32_t dx, int32_t dy,
                    const cBox& clip) {
    // Null and pixel-less pictures are accepted here, so callers pass CurrentImage or GreyCopy
    // results without testing them.
    if (image == nullptr || !image->HasPixels() || clip.IsEmpty())
        return;
    // An odd leftover goes to the right and bottom: 15 columns in a box of 20 start 2 in and leave
    // 3. A picture larger than the box gets a negative offset and sticks out on both sides until
    // the clip cuts it.
    const int32_t x = box.x1 + (box.x2 - box.x1 + 1 - image->Width()) / 2 + dx;
    const int32_t y = box.y1 + (box.y2 - box.y1 + 1 - image->Height()) / 2 + dy;
    image->BlendRectToInClip(0, 0, target, x, y, image->Width(), image->Height(), clip.x1, clip.y1, clip.x2, clip.y2);
}

// The greyed copy of a disabled gadget's image: every non-zero pixel becomes the grey level (B + 4G + 2R) / 7 with
// its alpha kept.
cRGBABlock* GreyCopy(const cRGBABlock* image) {
    // The caller owns the copy and must delete it; null means there was nothing to grey.
    cRGBABlock* grey = cRGBABlock::Clone(image);
    if (grey == nullptr || !grey->HasPixels()) {
        delete grey;
        return nullptr;
    }
    for (int32_t y = 0; y < grey->Height(); ++y) {
        for (int32_t x = 0; x < grey->Width(); ++x) {
            cRGBAPixel& p = grey->At(x, y);
            if (p == cRGBAPixel{0, 0, 0, 0})
                continue;
            // The weights add up to 7, so the level can't exceed the largest channel. A
            // premultiplied pixel therefore stays valid with its old alpha. Pure opaque green
            // gives 4 * 255 / 7 = 145.
            const uint8_t level = uint8_t((int32_t(p.b) + 4 * int32_t(p.g) + 2 * int32_t(p.r)) / 7);
            p = {level, level, level, p.a};
        }
    }
    return grey;
}

cBox GadgetBox(const cAIButton* g) {
    return {g->mX1, g->mY1, g->mX2, g->mY2};
}

// The face colour with the check-box lightening: an unselected check-box class gadget is 16 lighter per channel.
uint32_t FaceColor(const cAIRequester* r, const cAIButton* g) {
    uint32_t face = r->GetGadgetBackground(g);
    if ((g->mFlags & (B::kCheckBoxClass | B::kSelected)) == B::kCheckBoxClass)
        face = ShiftColor(face, 16);
    return face;
}

// The scheme picks one of three edges: an even frame with mBorder, nothing with mFlat, else a
// shadow along the bottom and right only. mBorder is tested first, so it wins when both are set.
void Bevel(cRGBABlock* image, const cAIButton* g, uint32_t face) {
    const cColorScheme& scheme = GetColorScheme();
    const int32_t u = UiScale(1);
    const cBox box = GadgetBox(g);
    if (scheme.mBorder) {
        DrawBorder(image, box, u, GetSchemeColor(kGadgetBorder));
        return;
    }
    if (scheme.mFlat)
        return;
    // The shadow: half the colour, alpha floor((alpha + 1) / 2) + 127.
    const uint32_t alpha = std::min<uint32_t>(((face >> 24) + 1) / 2 + 127, 255);
    // An opaque face keeps alpha (255 + 1) / 2 + 127 = 255 while a fully transparent one gets 127.
    // A face of 0xffc0c0c0 casts a shadow of 0xff606060.
    const uint32_t shadow =
        (alpha << 24) | ((((face >> 16) & 0xff) / 2) << 16) | ((((face >> 8) & 0xff) / 2) << 8) | ((face & 0xff) / 2);
    Fill(image, {box.x1, box.y2 - u + 1, box.x2, box.y2}, shadow);
    Fill(image, {box.x2 - u + 1, box.y1, box.x2, box.y2 - u}, shadow);
}

// The button face: fill, edges and image.
void PaintButtonFace(cAIRequester* r, cAIButton* g, cRGBABlock* image, uint32_t face) {
    const cColorScheme& scheme = GetColorScheme();
    const uint32_t flags = g->mFlags;
    const int32_t u = UiScale(1);
    const cBox box = GadgetBox(g);

    // With kNoFill the pixels already in the back buffer stay, and only edges and picture are
    // drawn over them.
    if ((flags & B::kNoFill) == 0) {
        if ((flags & (B::kBackground | B::kCustomColor)) != 0) {
            Fill(image, box, face);
        } else {
            // kHighlight makes a lit, pressed or selected gadget take the pressed gradient,
            // whatever kInverted says.
            const bool highlighted =
                (flags & B::kHighlight) != 0 && (flags & (B::kLit | B::kPressed | B::kSelected)) != 0;
            // Without the highlight the two flags cancel out: pressing an inverted gadget gives it
            // the gradient of a raised one.
            const bool pressed = highlighted || (((flags & B::kPressed) != 0) != ((flags & B::kInverted) != 0));
            const int32_t w = box.x2 - box.x1 + 1;
            const int32_t h = box.y2 - box.y1 + 1;
            if ((flags & B::kHorizontalGradient) != 0)
                g->FillGradientHorizontal(face, box.x1, box.y1, w, h, pressed);
            else
                g->FillGradientVertical(face, box.x1, box.y1, w, h, pressed);
        }
    }

    // Tested before IsFrameless, so an inverted gadget gets its sunken edges even when it is
    // frameless. Only a flat scheme drops them.
    if ((flags & B::kInverted) != 0) {
        if (!scheme.mFlat) {
            // Sunken: dark top and left, light bottom and right.
            Fill(image, {box.x1, box.y1, box.x2, box.y1 + u - 1}, Darker(face));
            Fill(image, {box.x1, box.y1 + u, box.x1 + u - 1, box.y2}, Darker(face));
            Fill(image, {box.x1 + u, box.y2 - u + 1, box.x2, box.y2}, Lighter(face));
            Fill(image, {box.x2 - u + 1, box.y1 + u, box.x2, box.y2 - u}, Lighter(face));
        }
    } else if (!g->IsFrameless()) {
        if (scheme.mBorder) {
            if (!scheme.mFlat) {
                // The light lines lie one step inside the box, because Bevel draws its frame on
                // the outermost u pixels in this scheme.
                Fill(image, {box.x1 + u, box.y1 + u, box.x2 - u, box.y1 + 2 * u - 1}, Lighter(face));
                Fill(image, {box.x1 + u, box.y1 + 2 * u, box.x1 + 2 * u - 1, box.y2 - u}, Lighter(face));
            }
            Bevel(image, g, face);
        } else {
            if (!scheme.mFlat) {
                FillOver(image, {box.x1, box.y1, box.x2, box.y1 + u - 1}, kTranslucentGrey);
                FillOver(image, {box.x1, box.y1 + u, box.x1 + u - 1, box.y2}, kTranslucentGrey);
            }
            // A lit gadget gets a full frame in the border colour even though the scheme has no
            // borders; it replaces the shadow and covers the translucent strips.
            if ((flags & B::kLit) != 0)
                DrawBorder(image, box, u, GetSchemeColor(kGadgetBorder));
            else
                Bevel(image, g, face);
        }
    }

    const cRGBABlock* current = g->CurrentImage();
    if (current == nullptr)
        return;
    // The picture must not cover the edges just drawn, so it is cut u pixels inside the box. Where
    // no edge is kept it may fill the whole box. ScrollPictureWells repeats this rule for its edge
    // rows, so the two must change together.
    int32_t inset = u;
    if (g->IsFrameless() || (!scheme.mBorder && scheme.mFlat))
        inset = 0;
    const cBox clip = box.Shrunk(inset);
    // The picture is greyed by the label's disabled flag, not by kDisabled in mFlags.
    if ((g->mLabelFlags & B::kLabelDisabled) != 0) {
        cRGBABlock* grey = GreyCopy(current);
        ComposeCentred(image, grey, box, g->mImageDX, g->mImageDY, clip);
        delete grey;
    } else {
        ComposeCentred(image, current, box, g->mImageDX, g->mImageDY, clip);
    }
}

void PaintPopupMarker(cRGBABlock* image, const cAIButton* g) {
    if ((g->mFlags & B::kClick) == 0)
        return;
    // The icon is only borrowed from LoadIcon and is not deleted here, unlike the copies
    // ReplaceImage puts into a gadget.
    const cRGBABlock* icon =
        LoadIcon((g->mFlags & B::kSticky) != 0 ? cWString(u"SystemSticky.dip") : cWString(u"SystemPopup.dip"));
    if (icon == nullptr || !icon->HasPixels())
        return;
    const int32_t w = icon->Width();
    const int32_t h = icon->Height();
    // The marker sits near the right edge if it fits with some margin, else it is centred. With a
    // 10-pixel icon, a gadget from 0 to 99 puts it at 85, and one from 0 to 15 puts it at (16 -
    // 10) / 2 = 3.
    const int32_t x = w + 8 < g->mX2 - g->mX1 ? g->mX2 - w - 4 : g->mX1 + (g->mX2 - g->mX1 + 1 - w) / 2;
    const int32_t y = g->mY1 + (g->mY2 - h - g->mY1 + 1) / 2;
    icon->BlendRectToInClip(0, 0, image, x, y, w, h, 0, 0, image->Width() - 1, image->Height() - 1);
}

// The baseline of a text line whose top is at y.
int32_t Baseline(int32_t top) {
    // Callers work with the top of a line while the text drawing calls take a baseline. The
    // renderer is initialised before its ascent is read, so callers need no set-up of their own.
    InitTextRenderer();
    return top + GetTextRendererAscent();
}

int32_t FontLineHeight() {
    InitTextRenderer();
    return GetTextRendererAscent() + GetTextRendererDescent();
}

void PaintShortcut(cRGBABlock* image, const cAIButton* g) {
    // The shortcut text comes from a hook that may be unset, in which case gadgets simply show no
    // shortcut.
    if (g->mAction.IsEmpty() || ToolkitSeams().getActionShortcuts == nullptr)
        return;
    const cWString keys = ToolkitSeams().getActionShortcuts(g->mAction);
    if (keys.IsEmpty())
        return;
    const int32_t width = MeasureText(keys.Text(), keys.Length());
    // Right-aligned text that is too long starts left of the gadget, and the clip, one pixel
    // inside the box, cuts off its beginning.
    const int32_t x = g->mX2 - width - 4;
    const int32_t y = g->mY2 - (g->mY2 - g->mY1 + 1) / 2 - 3;
    DrawTextLine(keys.Text(), image, GetSchemeColor(kMenuShortcut), x, Baseline(y), g->mX1 + 1, g->mY1 + 1, g->mX2 - 1,
                 g->mY2 - 1);
}

// The label's box as DrawTextLineOnBox fills it, for a line whose top is y.
cBox LabelBox(int32_t x, int32_t y, int32_t width) {
    return {x, y + 1, x + width, y + FontLineHeight() - 1};
}

// The underline: a one-pixel line from x to x + t under the line.
void Underline(cRGBABlock* image, const cAIButton* g, int32_t x, int32_t y, int32_t t, uint32_t color,
               const cBox& clip) {
    if ((g->mLabelFlags & B::kLabelUnderlined) == 0)
        return;
    // The line occupies rows y to y + height - 1, so this leaves two free rows: for y = 10 and a
    // line height of 12 the underline is on row 24. It lies outside LabelBox, which is why erasing
    // a label has to cover it separately.
    const int32_t row = y + FontLineHeight() + 2;
    FillInClip(image, {x, row, x + t, row}, color, clip);
}

// Null means nobody is listening. Labels and ReportGadgetText share this one observer.
void (*gTextObserver)(const cGadgetTextDrawn&) = nullptr;

void ReportLabel(const cAIRequester* r, const cAIButton* g, const cWString& text, int32_t x, int32_t y, int32_t width,
                 const cBox& clip, bool outside) {
    if (gTextObserver == nullptr)
        return;
    const cBox line = LabelBox(x, y, width);
    // LabelBox reaches one column past the text, so 1 is taken off to report the last text column.
    // The text is passed by address and can be a local string of PaintLabel, so it is only good
    // during the call.
    gTextObserver({r, g, &text, line.x1, line.y1, line.x2 - 1, line.y2, clip.x1, clip.y1, clip.x2, clip.y2, outside});
}

void PaintLabel(cAIRequester* r, cAIButton* g, cRGBABlock* image, uint32_t face) {
    if (g->mLabel.IsEmpty())
        return;
    const uint32_t labelFlags = g->mLabelFlags;
    // A pop-up field's choice that is wider than the field ends in an ellipsis inside the field's margins.
    cWString fitted;
    const cWString* shown = &g->mLabel;
    int32_t t = MeasureText(g->mLabel.Text(), g->mLabel.Length());
    // Two margins and two more pixels come off the width: a 100-pixel field with a scaled margin
    // of 4 leaves 100 - 8 - 2 = 90.
    const int32_t room = g->mX2 - g->mX1 + 1 - 2 * UiScale(4) - 2;
    // The title is left out because it is fitted to its clip further down. A field with no room at
    // all keeps its full text and relies on the clip.
    if ((g->mFlags & B::kClick) != 0 && (labelFlags & (B::kLabelOutside | B::kLabelCentredInRequester)) == 0 &&
        g->mId != cAIRequester::kTitleGadget && t > room && room > 0) {
        fitted = FitTextWithEllipsis(g->mLabel, room);
        shown = &fitted;
        t = MeasureText(fitted.Text(), fitted.Length());
    }
    const int32_t h = FontLineHeight();
    const int32_t m = UiScale(4);
    const int32_t width = g->mX2 - g->mX1 + 1;
    const int32_t height = g->mY2 - g->mY1 + 1;
    const cBox inner{r->mInnerLeft, r->mInnerTop, r->mInnerLeft + r->mInnerWidth - 1,
                     r->mInnerTop + r->mInnerHeight - 1};
    // The clip starts as the gadget's inside, cut by the label clip if there is one. The placement
    // branches below may then widen it for labels that stand outside the gadget.
    cBox clip = GadgetBox(g).Shrunk(1);
    const cBox labelClip{g->mLabelClipX1, g->mLabelClipY1, g->mLabelClipX2, g->mLabelClipY2};
    if (g->mHasLabelClip)
        clip = clip.Intersect(labelClip);

    // A caption centred over a gadget's picture that is wider than the gadget would hide the picture and show
    // neither whole: it is left out (a curve preview narrower than its channel's name).
    if ((labelFlags & (B::kLabelOutside | B::kLabelCentredInRequester)) == 0 && g->CurrentImage() != nullptr &&
        t > clip.x2 - clip.x1 + 1)
        return;

    bool outside = false;
    int32_t x;
    if ((labelFlags & B::kLabelCentredInRequester) != 0) {
        // Centred over the whole requester, but pushed right if needed so that it doesn't start
        // before the gadget's left margin.
        x = std::max((r->mWidth - t) / 2, g->mX1 + m);
    } else if ((labelFlags & B::kLabelCentred) != 0) {
        if (g->mHasLabelClip)
            x = std::max(0, labelClip.x1 + (labelClip.x2 - labelClip.x1 - t + 1) / 2);
        else
            x = g->mX1 + (width - t) / 2;
    } else if ((labelFlags & B::kLabelRightOutside) != 0) {
        // A label beside the gadget may use the width of the requester's inner area, so only the
        // clip's columns change here; its rows stay those of the gadget.
        x = g->mX2 + m + 1;
        clip.x1 = inner.x1;
        clip.x2 = inner.x2 - m;
        outside = true;
    } else if ((labelFlags & B::kLabelLeftOutside) != 0) {
        x = g->mX1 - m - t;
        clip.x1 = inner.x1 + m;
        clip.x2 = inner.x2;
        outside = true;
    } else if ((labelFlags & B::kLabelRightInside) != 0) {
        x = g->mX2 - m - t;
    } else {
        x = g->mX1 + m;
    }

    int32_t y;
    if ((labelFlags & B::kLabelCentredVertically) != 0) {
        // Centres the line: a gadget from 0 to 16 with a line height of 12 gives 16 - (12 + 17) /
        // 2 = 2, so 2 rows stay free above and 3 below. The fallback at the end uses the same
        // formula.
        y = g->mY2 - (h + height) / 2;
    } else if ((labelFlags & B::kLabelBottom) != 0) {
        y = g->mY2 - m - h;
    } else if ((labelFlags & B::kLabelTop) != 0) {
        y = g->mY1 + m;
    } else if ((labelFlags & B::kLabelAbove) != 0) {
        y = g->mY1 - m - h;
        // The label lies outside the gadget's rows, so the whole clip is replaced, and with it any
        // label clip applied earlier.
        clip = {inner.x1, inner.y1, inner.x2, inner.y2};
        outside = true;
    } else if ((labelFlags & B::kLabelBelow) != 0) {
        y = g->mY2 + m;
        clip = {inner.x1, inner.y1, inner.x2, inner.y2};
        outside = true;
    } else {
        y = g->mY2 - (h + height) / 2;
    }
    // The gadget's own offset moves the text but not the clip, so a large offset can push the
    // label out of view.
    x += g->mLabelDX;
    y += g->mLabelDY;
    // Keeps text off the outermost two pixels on every side of the back buffer: at a width of 100,
    // columns 2 to 97 remain.
    clip = clip.Intersect({2, 2, image->Width() - 3, image->Height() - 3});

    // Later tests override earlier ones, so the order is a ranking: the box kind beats the
    // gadget's own text colour, which beats the title colour, which beats the outside and inside
    // colours.
    uint32_t color = GetSchemeColor(kGadgetTextInside);
    if (outside || (g->mFlags & B::kBackground) != 0)
        color = GetSchemeColor(kGadgetTextOutside);
    if (g->mId == cAIRequester::kTitleGadget)
        color = GetSchemeColor(kReqTitleColor);
    if ((labelFlags & B::kLabelTextColor) != 0)
        color = g->mTextColor;
    if (g->mKind == B::kKindBox)
        color = GetSchemeColor(kGadgetTextOutside);
    // When face and text fall on the same side of luminance 128, the text colour is inverted and
    // made opaque. White text (255) on a 0xffc0c0c0 face (192) becomes black. Disabled gadgets and
    // labels with their own colour are left as they are.
    if ((g->mFlags & B::kDisabled) == 0 && (labelFlags & B::kLabelTextColor) == 0 &&
        (ColorLuminance(face) <= 128) == (ColorLuminance(color) <= 128))
        color = (~color & 0x00ffffff) | 0xff000000;

    const char16_t* text = shown->Text();
    const bool erase = (labelFlags & B::kLabelErase) != 0;
    // Erasing puts no readable text on screen and is not reported. The title waits until it has
    // been fitted, so that the report carries the text really shown.
    if (!erase && g->mId != cAIRequester::kTitleGadget)
        ReportLabel(r, g, *shown, x, y, t, clip, outside);
    if ((labelFlags & B::kLabelDisabled) != 0) {
        // Embossed: a light copy one pixel down and right, the dark copy over it; erasing draws both in the face.
        const uint32_t light = erase ? face : Lighter(face);
        const uint32_t dark = erase ? face : Darker(face);
        if (outside)
            DrawTextLineOnBox(text, image, light, face, x + 1, Baseline(y + 1), clip.x1, clip.y1, clip.x2, clip.y2);
        else
            DrawTextLine(text, image, light, x + 1, Baseline(y + 1), clip.x1, clip.y1, clip.x2, clip.y2);
        Underline(image, g, x + 1, y + 1, t, light, clip);
        // Drawn without a filled box even for outside labels, because a second fill would wipe out
        // the light copy just drawn.
        DrawTextLine(text, image, dark, x, Baseline(y), clip.x1, clip.y1, clip.x2, clip.y2);
        Underline(image, g, x, y, t, dark, clip);
        return;
    }
    if (erase) {
        // Erasing outside the disabled case paints over the label's area in the requester's
        // background instead of drawing the text again.
        FillInClip(image, LabelBox(x, y, t), r->mBackgroundColor, clip);
        Underline(image, g, x, y, t, r->mBackgroundColor, clip);
        return;
    }
    if (outside) {
        // On a two-tone line the text goes straight over the existing pixels, with no background
        // box behind it.
        if ((g->mFlags & B::kBoxTwoToneLine) == B::kBoxTwoToneLine)
            DrawTextLine(text, image, color, x, Baseline(y), clip.x1, clip.y1, clip.x2, clip.y2);
        else
            DrawTextLineOnBox(text, image, color, r->mBackgroundColor, x, Baseline(y), clip.x1, clip.y1, clip.x2,
                              clip.y2);
    } else if (g->mId == cAIRequester::kTitleGadget) {
        const cWString title = FitTextWithEllipsis(g->mLabel, clip.x2 - clip.x1 + 1);
        ReportLabel(r, g, title, x, y, MeasureText(title.Text(), title.Length()), clip, false);
        DrawTextLine(title.Text(), image, color, x, Baseline(y), clip.x1, clip.y1, clip.x2, clip.y2);
    } else {
        DrawTextLine(text, image, color, x, Baseline(y), clip.x1, clip.y1, clip.x2, clip.y2);
    }
    Underline(image, g, x, y, t, color, clip);
}

// A selected plain gadget shows inverted; a pop-up gadget only as an inverted ring.
void PaintSelectionMark(cRGBABlock* image, const cAIButton* g) {
    // Gadgets with a class bit are skipped: GetGadgetBackground already gives most of them another
    // face colour when selected, so inverting as well would mark them twice.
    if ((g->mFlags & (B::kClassBits | B::kSelected)) != B::kSelected)
        return;
    const cBox box = GadgetBox(g);
    if ((g->mFlags & (B::kClick | B::kBackground)) == B::kClick) {
        // Inverting twice restores the inside, so only the ring between the two boxes stays
        // inverted. It is one pixel wide at the left and top and two at the right and bottom.
        Invert(image, {box.x1 + 1, box.y1 + 1, box.x2, box.y2});
        Invert(image, box.Shrunk(2));
    } else {
        Invert(image, box.Shrunk(1));
    }
}

void ReplaceImage(cRGBABlock*& slot, const char16_t* icon) {
    // The slot must hold null or a picture the gadget owns. Each gadget gets its own copy of the
    // icon, which is what makes this delete valid the next time.
    delete slot;
    slot = LoadIconCopy(cWString(icon));
}

} // namespace

void SetGadgetTextObserver(void (*observer)(const cGadgetTextDrawn& drawn)) {
    // Replaces the previous observer; passing null turns reporting off.
    gTextObserver = observer;
}

void ReportGadgetText(const cGadgetTextDrawn& drawn) {
    if (gTextObserver != nullptr)
        gTextObserver(drawn);
}

// Does nothing on a closed requester or one without a back buffer. The result reaches the screen
// only once the caller flushes it.
void DrawGadget(cAIRequester* r, cAIButton* g) {
    if (r == nullptr || g == nullptr || !r->mOpen)
        return;
    cRGBABlock* image = r->mBackBuffer;
    if (image == nullptr || !image->HasPixels())
        return;
    // The depth gadget gets its colour on the first draw and keeps it afterwards, since the flag
    // is stored in the gadget. One that already has a custom colour is left alone.
    if (g->mId == cAIRequester::kDepthGadget && (g->mFlags & B::kCustomColor) == 0) {
        g->mFlags |= B::kCustomColor;
        g->mColor = kDepthGadgetColor;
    }
    // Gadgets wholly off the requester or with crossed corners are skipped; partly visible ones
    // are still drawn.
    if ((g->mFlags & B::kHidden) != 0 || g->mX2 < 0 || g->mY2 < 0 || g->mX1 >= r->mWidth || g->mY1 >= r->mHeight ||
        g->mX2 < g->mX1 || g->mY2 < g->mY1)
        return;

    const uint32_t flags = g->mFlags;
    const int32_t u = UiScale(1);
    const cBox box = GadgetBox(g);
    uint32_t face = r->GetGadgetBackground(g);
    // Comparing with the whole constant requires each of its bits to be set, so a partial match
    // falls through to the next case.
    if ((flags & B::kBoxImage) == B::kBoxImage) {
        DrawBorder(image, box, u, GetSchemeColor(kGadgetBorder));
        ComposeCentred(image, g->CurrentImage(), box, g->mImageDX, g->mImageDY, box.Shrunk(u));
    } else if ((flags & B::kBoxTwoToneLine) == B::kBoxTwoToneLine) {
        // An odd number of rows gives the extra one to the dark half. The two-row separator from
        // StyleAsHorizontalSeparator has its middle at y1 + 3 / 2 = y1 + 1: one dark row, one
        // light row.
        const int32_t middle = box.y1 + (box.y2 - box.y1 + 2) / 2;
        Fill(image, {box.x1, box.y1, box.x2, middle - 1}, GetSchemeColor(kGadgetSeparatorDark));
        Fill(image, {box.x1, middle, box.x2, box.y2}, GetSchemeColor(kGadgetSeparatorLight));
    } else if ((flags & B::kBoxBlackLine) == B::kBoxBlackLine) {
        Fill(image, box, 0xff000000);
    } else if ((flags & B::kIsTextField) != 0) {
        DrawStringGadget(r, g);
    } else {
        face = FaceColor(r, g);
        PaintButtonFace(r, g, image, face);
    }
    // These layers go over every kind of gadget, text fields and separators included. The
    // selection mark must come last, as it inverts whatever is already there, label and marker
    // too.
    PaintPopupMarker(image, g);
    PaintShortcut(image, g);
    PaintLabel(r, g, image, face);
    PaintSelectionMark(image, g);
}

namespace {

// A sunken picture well over the whole height of its requester: a label-less inverted text whose picture, the size of
// the gadget, is all it shows inside its edge. Its rows inside the edge follow the picture; its edge rows stay put.
bool IsFullHeightPictureWell(const cAIRequester* r, const cAIButton* g) {
    const cRGBABlock* picture = g->mImage; // not selected (below): the current picture, read without its sync
    // Each condition rules out something that would break a plain shift of rows: a gradient,
    // label, shortcut, marker or callback drawing, or a picture that is offset or of another size.
    // With mY1 at 0, picture row y is also requester row y.
    return g->mKind == B::kKindInvertedTextLabel && (g->mFlags & B::kNoFill) != 0 &&
           (g->mFlags & B::kInverted) != 0 &&
           (g->mFlags & (B::kHidden | B::kSelected | B::kClick | B::kBoxImage | B::kIsTextField)) == 0 &&
           (g->mLabelFlags & B::kLabelDisabled) == 0 && g->mLabel.Length() == 0 && g->mAction.Length() == 0 &&
           g->mDrawCallback == nullptr && g->mDrawRectCallback == nullptr && g->mImageDX == 0 && g->mImageDY == 0 &&
           picture != nullptr && picture->HasPixels() && picture->Width() == g->mX2 - g->mX1 + 1 &&
           picture->Height() == g->mY2 - g->mY1 + 1 && g->mY1 == 0 && g->mY2 == r->mHeight - 1 && g->mX2 >= 0 &&
           g->mX1 < r->mWidth;
}

} // namespace

bool ScrollPictureWells(cAIRequester* r, int32_t shift) {
    // The null pointer becomes an empty function, so the band is filled from the gadgets' own
    // pictures.
    return ScrollPictureWells(r, shift, nullptr);
}

bool ScrollPictureWells(cAIRequester* r, int32_t shift,
                        const std::function<void(const cAIButton* gadget, cRGBABlock& band, int32_t top)>& draw) {
    // Every refusal happens before a pixel is touched, so after false the buffer is unchanged and
    // the caller can redraw in full. A positive shift moves the contents up, a negative one down.
    // Without a draw function the gadgets' pictures must already hold the scrolled contents.
    if (r == nullptr || !r->mOpen || r->mCollapsed || r->mPaintHandler != nullptr || r->mSystemGadgets.Count() != 0)
        return false;
    cRGBABlock* image = r->mBackBuffer;
    // The sizes must match because the row arithmetic below uses the image width as the stride and
    // the wells are measured against the requester's height.
    if (image == nullptr || !image->HasPixels() || image->Width() != r->mWidth || image->Height() != r->mHeight)
        return false;
    for (int32_t i = 0; i < r->mGadgets.Count(); ++i)
        if (!IsFullHeightPictureWell(r, static_cast<const cAIButton*>(r->mGadgets[i])))
            return false;
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    const int32_t rows = std::abs(shift);
    const int32_t u = UiScale(1);
    const cColorScheme& scheme = GetColorScheme();
    // Every well keeps its edge (inset u) or none does (inset 0): the edge rows then stay put.
    int32_t edge = -1;
    for (int32_t i = 0; i < r->mGadgets.Count(); ++i) {
        const auto* g = static_cast<const cAIButton*>(r->mGadgets[i]);
        const int32_t inset = g->IsFrameless() || (!scheme.mBorder && scheme.mFlat) ? 0 : u;
        // One set of saved edge rows serves the whole width, so wells with different insets can't
        // be scrolled together.
        if (edge >= 0 && inset != edge)
            return false;
        edge = inset;
    }
    // Without gadgets the edge is still -1 and becomes 0 here.
    edge = std::max(edge, 0);
    if (shift == 0)
        return true;
    // At least two rows inside the edges must survive the move, one of which becomes the pattern
    // for the band. With a height of 100 and an edge of 1, shifts up to 96 rows pass and 97 is
    // refused.
    if (rows >= height - 2 * edge - 1)
        return false;
    cRGBAPixel* pixels = image->mPixels;
    const size_t rowBytes = size_t(width) * sizeof(cRGBAPixel);
    // Holds the top edge rows followed by the bottom ones, because the move below overwrites or
    // displaces them.
    std::vector<cRGBAPixel> edges(size_t(2 * edge) * size_t(width));
    if (edge > 0) {
        std::memcpy(edges.data(), pixels, rowBytes * size_t(edge));
        std::memcpy(edges.data() + int64_t(edge) * width, pixels + int64_t(height - edge) * width,
                    rowBytes * size_t(edge));
    }
    // Source and destination overlap whenever more than half the rows are kept, so this needs
    // memmove, not memcpy.
    const size_t kept = size_t(height - rows) * rowBytes;
    if (shift > 0)
        std::memmove(pixels, pixels + int64_t(rows) * width, kept);
    else
        std::memmove(pixels + int64_t(rows) * width, pixels, kept);
    if (edge > 0) {
        std::memcpy(pixels, edges.data(), rowBytes * size_t(edge));
        std::memcpy(pixels + int64_t(height - edge) * width, edges.data() + int64_t(edge) * width,
                    rowBytes * size_t(edge));
    }
    // The rows the move uncovered, and those it brought in from the other edge: every pixel outside the pictures
    // (well edges at the sides, the gaps between wells) is the same on every row inside the edges, so the band
    // starts as a copy of a moved row inside them and the pictures are composed over it.
    const int32_t bandTop = shift > 0 ? height - rows - edge : edge;
    const int32_t bandBottom = shift > 0 ? height - edge - 1 : rows + edge - 1;
    const int32_t reference = shift > 0 ? edge : height - edge - 1;
    for (int32_t y = bandTop; y <= bandBottom; ++y)
        std::memcpy(pixels + int64_t(y) * width, pixels + int64_t(reference) * width, rowBytes);
    const cBox band{0, bandTop, width - 1, bandBottom};
    for (int32_t i = 0; i < r->mGadgets.Count(); ++i) {
        const auto* g = static_cast<const cAIButton*>(r->mGadgets[i]);
        const cBox box = GadgetBox(g);
        // Limited to the band and to the inside of the well, so neither the moved rows nor the
        // side edges are composed over a second time.
        const cBox clip = box.Shrunk(edge).Intersect(band);
        if (!draw) {
            ComposeCentred(image, g->CurrentImage(), box, 0, 0, clip);
            continue;
        }
        // The well's picture is as wide and as high as its box (IsFullHeightPictureWell), so its row y stands at y.
        cRGBABlock rows(g->mImage->Width(), bandBottom - bandTop + 1);
        if (!rows.HasPixels()) {
            ComposeCentred(image, g->CurrentImage(), box, 0, 0, clip);
            continue;
        }
        // The callback is told which picture row the block's row 0 stands for, since the block
        // holds only the band and not the whole picture.
        draw(g, rows, bandTop);
        if (!clip.IsEmpty())
            rows.BlendRectToInClip(0, 0, image, box.x1, bandTop, rows.Width(), rows.Height(), clip.x1, clip.y1, clip.x2,
                                   clip.y2);
    }
    // Nearly every row has moved, so the whole buffer is flushed and not just the band.
    r->FlushRect(0, 0, width, height);
    return true;
}

void DrawGadgetBevel(cAIRequester* r, cAIButton* g) {
    if (r == nullptr || g == nullptr || r->mBackBuffer == nullptr || !r->mBackBuffer->HasPixels())
        return;
    // Draws the edge alone, in the shade DrawGadget would derive from the same face, and leaves
    // flushing to the caller.
    Bevel(r->mBackBuffer, g, FaceColor(r, g));
}

void DrawSunkenFrame(cRGBABlock* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness,
                     const cIntRect& clip) {
    if (image == nullptr || !image->HasPixels() || clip.empty)
        return;
    // Half the thickness goes to an outer black ring and half to a shaded inner one. With
    // thickness 4 the black covers pixels 0 and 1 from each side and the shades cover 2 and 3:
    // dark at the top and left, light at the bottom and right.
    const int32_t k = thickness / 2;
    const cBox c{clip.x, clip.y, clip.Right(), clip.Bottom()};
    FillInClip(image, {x1 + k, y1 + k, x2 - 2 * k, y1 + 2 * k - 1}, 0xff333333, c);
    FillInClip(image, {x1 + k, y1 + 2 * k, x1 + 2 * k - 1, y2 - k}, 0xff666666, c);
    FillInClip(image, {x1 + 2 * k, y2 - 2 * k + 1, x2 - k, y2 - k}, 0xffffffff, c);
    FillInClip(image, {x2 - 2 * k + 1, y1 + k, x2 - k, y2 - 2 * k}, 0xffdddddd, c);
    FillInClip(image, {x1, y1, x2, y1 + k - 1}, 0xff000000, c);
    FillInClip(image, {x2 - k + 1, y1, x2, y2}, 0xff000000, c);
    FillInClip(image, {x1, y2 - k + 1, x2, y2}, 0xff000000, c);
    FillInClip(image, {x1, y1, x1 + k - 1, y2}, 0xff000000, c);
}

void StyleAsCheckBox(cAIButton* g) {
    if (g == nullptr || (g->mFlags & B::kHidden) != 0)
        return;
    // Restyling clears the selection, so a caller that wants the box ticked must set it
    // afterwards.
    g->mFlags = (g->mFlags & ~B::kSelected) | 0x10100100;
    // Inclusive corners make this 21 columns by 17 rows.
    g->mX2 = g->mX1 + 20;
    g->mY2 = g->mY1 + 16;
    // Replaces all label flags, so alignment, colour or underline settings made earlier are lost.
    g->mLabelFlags = B::kLabelLeftOutside;
    ReplaceImage(g->mSelectedImage, u"SystemCheck.dip");
    g->mFlags |= B::kHighlight;
}

void StyleAsMiniSlider(cAIButton* g) {
    if (g == nullptr || (g->mFlags & B::kHidden) != 0)
        return;
    // The flags are replaced, not merged, and are chosen by the scheme in force now. After a
    // change of scheme the gadget must be styled again to follow it.
    g->mFlags = GetColorScheme().mBorder ? 0x20080042 : 0x20480842;
    g->mX2 = g->mX1 + 20;
    g->mY2 = g->mY1 + 16;
    ReplaceImage(g->mImage, u"SystemMiniSlider.dip");
}

void StyleAsHorizontalSeparator(cAIButton* g) {
    if (g == nullptr)
        return;
    // Replaces all flags; the two-row height gives DrawGadget one dark and one light row.
    g->mFlags = B::kBoxTwoToneLine;
    g->mY2 = g->mY1 + 1;
}

void StyleAsVerticalSeparator(cAIButton* g) {
    if (g == nullptr)
        return;
    g->mFlags = B::kBoxBlackLine;
    // One column wide, since the corners are inclusive.
    g->mX2 = g->mX1;
}

void SetStandardHeight(cAIButton* g) {
    if (g == nullptr || (g->mFlags & B::kHidden) != 0)
        return;
    g->mY2 = g->mY1 + 16;
}

void cAIRequester::StyleAsRadioButton(cAIButton* g) {
    if (g == nullptr || (g->mFlags & B::kHidden) != 0)
        return;
    g->mFlags = (g->mFlags & ~B::kSelected) | B::kCustomColor;
    // The background is copied now, so a later change to the requester's colour isn't followed. As
    // GetGadgetBackground tests kCustomColor before the drag class, selection doesn't alter this
    // face unless kBackground is set; the two pictures show the state.
    g->mColor = mBackgroundColor;
    g->mFlags |= B::kValueDrag;
    g->mX2 = g->mX1 + 20;
    g->mY2 = g->mY1 + 16;
    ReplaceImage(g->mSelectedImage, u"SystemRadioSelect.dip");
    ReplaceImage(g->mImage, u"SystemRadioUnselect.dip");
}

void cAIRequester::RedrawGadget(cAIButton* g) {
    // While the requester is collapsed, only gadgets with negative ids are still redrawn.
    if (g == nullptr || !mOpen || (mCollapsed && g->mId >= 0))
        return;
    // A choice list's row of tabs is drawn by its bar, which flushes the gadget itself; the plain gadget drawing
    // would leave an empty field.
    if (g->mChoice != nullptr) {
        g->mChoice->Draw();
        return;
    }
    g->Draw();
    FlushGadget(g);
}

void cAIRequester::DrawGadgetUnflushed(cAIButton* g) {
    // Lets a caller draw several gadgets and flush once. It has neither the collapsed test nor the
    // choice bar branch of RedrawGadget.
    if (g != nullptr && mOpen)
        g->Draw();
}

// The first matching test decides, so the order is a ranking: background, custom colour,
// frameless, the classes, then pop-up, text field and inverted. The pressed lightening is applied
// on top of whichever was chosen.
uint32_t cAIRequester::GetGadgetBackground(const cAIButton* g) const {
    const uint32_t flags = g->mFlags;
    const bool selected = (flags & B::kSelected) != 0;
    // The unselected colour number; the selected one follows it.
    auto byClass = [selected](int32_t number) { return GetSchemeColor(selected ? number + 1 : number); };
    uint32_t color;
    if ((flags & B::kBackground) != 0) {
        color = (flags & B::kCustomColor) != 0 ? g->mColor : mBackgroundColor;
        // Inverts the colour but keeps its alpha: 0xffc0c0c0 becomes 0xff3f3f3f.
        if (selected)
            color ^= 0x00ffffff;
    } else if ((flags & B::kCustomColor) != 0) {
        color = g->mColor;
    } else if (g->IsFrameless()) {
        color = mBackgroundColor;
    } else if ((flags & (B::kValueDrag | B::kDragClass)) != 0) {
        color = byClass(kGadgetDrag);
    } else if ((flags & B::kActionClass) != 0) {
        color = byClass(kGadgetAction);
    } else if ((flags & B::kCustomClass) != 0) {
        color = byClass(kGadgetCustom);
    } else if ((flags & B::kDialogClass) != 0) {
        color = byClass(kGadgetDialog);
    } else if ((flags & B::kStateClass) != 0) {
        // A state gadget with a picture for its selected state keeps the plain background, as the
        // picture already tells the states apart.
        color = g->mSelectedImage != nullptr ? mBackgroundColor : byClass(kGadgetStat);
    } else if ((flags & B::kClick) != 0) {
        color = GetSchemeColor(kGadgetDrag);
    } else if ((flags & B::kIsTextField) != 0) {
        color = GetSchemeColor(kGadgetTextBackground);
    } else if ((flags & B::kInverted) != 0) {
        color = GetSchemeColor(kGadgetDefaultInvert);
    } else {
        color = 0xffc0c0c0;
    }
    if ((flags & B::kPressed) != 0) {
        uint32_t lightened = 0;
        for (int32_t shift = 0; shift < 32; shift += 8) {
            const uint32_t c = (color >> shift) & 0xff;
            // Moves each byte, alpha included, halfway to white: 0 gives 127, 192 gives 96 + 127 =
            // 223 and 255 stays 255. The result can't pass 255, so nothing carries into the next
            // byte.
            lightened |= ((c * 128 + 128) / 256 + 127) << shift;
        }
        color = lightened;
    }
    return color;
}

int32_t ColorLuminance(uint32_t color) {
    const uint32_t alpha = color >> 24;
    // Fully transparent colours count as black, which also keeps the division by alpha below from
    // dividing by zero.
    if (color == 0 || alpha == 0)
        return 0;
    int32_t channels[3] = {int32_t((color >> 16) & 0xff), int32_t((color >> 8) & 0xff), int32_t(color & 0xff)};
    // Premultiplied channels are scaled back to full strength first: 0x80404040 gives 64 * 255 /
    // 128 = 127 per channel.
    if (alpha != 255) {
        // A colour byte above its alpha (not premultiplied) would give more than 255: it counts as full.
        for (int32_t& c : channels)
            c = std::min(c * 255 / int32_t(alpha), 255);
    }
    // Green weighs most and blue least, so pure blue gives 255 / 6 = 42 and counts as dark in
    // PaintLabel's contrast test.
    return (2 * channels[0] + 3 * channels[1] + channels[2]) / 6;
}
