/*
 * Builds a style page of the storyboard's HTML export and writes the images it shows. The Build
 * methods append markup to mPageText from the header down to the single preview, while WritePage
 * runs the base class's writing first and then makes the image files. Markup and files agree
 * because both take names from GetClipImageName with the same scene and clip indexes, and both
 * choose the clip's layout through cPreviewFraming, ChooseClipLayoutKind and cClipLayout. A
 * cClipLayout needs mKind set before Compute, and its boxes are read afterwards. The option texts
 * turn the same style options into a default name and a description.
 */
#include "storyboard/storyboard_html_style_page.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/camera_overlay.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/layers/pack_anim_parent.h"
#include "document/shot.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/png_file.h"
#include "formats/image_files.h"
#include "formats/movie_source.h"
#include "formats/pack_frame_source.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "foundation/result_code.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "image/alpha_load_mode.h"
#include "image/capsule_scan.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"
#include "storyboard/storyboard_html_export.h"
#include "storyboard/storyboard_html_styles.h"

// ---- cCSSBox ---------------------------------------------------------------------------------------------------

namespace {

// Takes the four single sides and the three named combinations. Another mix, such as top with
// right, is refused, and SetSides then leaves the box untouched.
bool IsStyleSideMask(int32_t sides) {
    return sides == kCSSSideTop || sides == kCSSSideRight || sides == kCSSSideBottom || sides == kCSSSideLeft ||
           sides == kCSSSidesVertical || sides == kCSSSidesHorizontal || sides == kCSSSidesAll;
}

// CSS reads four values as top, right, bottom, left, so the order of the arguments is the order of
// the output: 1, 2, 3, 4 gives "1px 2px 3px 4px".
cWString StyleFourSidesRule(const char16_t* name, int32_t top, int32_t right, int32_t bottom, int32_t left) {
    return cWString::Format(u"\t%ls: %dpx %dpx %dpx %dpx;\n", name, top, right, bottom, left);
}

} // namespace

// Margin, border and padding share this code; the member pointers say which four fields to change.
// With keepOuter 1 the content size takes up the difference, otherwise the outer size changes with
// the sides.
void cCSSBox::SetSides(int32_t cCSSBox::*top, int32_t cCSSBox::*right, int32_t cCSSBox::*bottom, int32_t cCSSBox::*left,
                       int32_t value, int32_t sides, int32_t keepOuter) {
    if (!IsStyleSideMask(sides))
        return;
    // Both outer sizes must be read before a side changes, as they are computed from the sides.
    const int32_t outerWidth = OuterWidth();
    const int32_t outerHeight = OuterHeight();
    if ((sides & kCSSSideTop) != 0)
        this->*top = value;
    if ((sides & kCSSSideRight) != 0)
        this->*right = value;
    if ((sides & kCSSSideBottom) != 0)
        this->*bottom = value;
    if ((sides & kCSSSideLeft) != 0)
        this->*left = value;
    // With width 100 and right padding raised from 5 to 9, the outer width stays and the content
    // width becomes 96.
    if (keepOuter == 1) {
        SetOuterWidth(outerWidth);
        SetOuterHeight(outerHeight);
    }
}

// A pair of sides gives the sum of both, so setting 10 on the vertical sides reads back as 20. A
// mask without a case here, kCSSSidesAll among them, gives 0.
int32_t cCSSBox::GetSides(int32_t cCSSBox::*top, int32_t cCSSBox::*right, int32_t cCSSBox::*bottom,
                          int32_t cCSSBox::*left, int32_t sides) const {
    switch (sides) {
    case kCSSSideTop:
        return this->*top;
    case kCSSSideRight:
        return this->*right;
    case kCSSSideBottom:
        return this->*bottom;
    case kCSSSideLeft:
        return this->*left;
    case kCSSSidesVertical:
        return this->*top + this->*bottom;
    case kCSSSidesHorizontal:
        return this->*right + this->*left;
    default:
        return 0;
    }
}

void cCSSBox::SetMargin(int32_t value, int32_t sides, int32_t keepOuter) {
    SetSides(&cCSSBox::mMarginTop, &cCSSBox::mMarginRight, &cCSSBox::mMarginBottom, &cCSSBox::mMarginLeft, value, sides,
             keepOuter);
}

void cCSSBox::SetBorder(int32_t value, int32_t sides, int32_t keepOuter) {
    SetSides(&cCSSBox::mBorderTop, &cCSSBox::mBorderRight, &cCSSBox::mBorderBottom, &cCSSBox::mBorderLeft, value, sides,
             keepOuter);
}

void cCSSBox::SetPadding(int32_t value, int32_t sides, int32_t keepOuter) {
    SetSides(&cCSSBox::mPaddingTop, &cCSSBox::mPaddingRight, &cCSSBox::mPaddingBottom, &cCSSBox::mPaddingLeft, value,
             sides, keepOuter);
}

int32_t cCSSBox::GetMargin(int32_t sides) const {
    return GetSides(&cCSSBox::mMarginTop, &cCSSBox::mMarginRight, &cCSSBox::mMarginBottom, &cCSSBox::mMarginLeft,
                    sides);
}

int32_t cCSSBox::GetPadding(int32_t sides) const {
    return GetSides(&cCSSBox::mPaddingTop, &cCSSBox::mPaddingRight, &cCSSBox::mPaddingBottom, &cCSSBox::mPaddingLeft,
                    sides);
}

// In CSS the width of a box is its content alone, so the space it takes on the page is the content
// plus padding, border and margin on both sides. SetOuterWidth is the reverse of this sum.
int32_t cCSSBox::OuterWidth() const {
    return mMarginLeft + mBorderLeft + mPaddingLeft + mWidth + mPaddingRight + mBorderRight + mMarginRight;
}

int32_t cCSSBox::OuterHeight() const {
    return mMarginTop + mBorderTop + mPaddingTop + mHeight + mPaddingBottom + mBorderBottom + mMarginBottom;
}

// Fits the content into a given total: with margins 4 and 6 and no other sides, 100 leaves a width
// of 90. Zero first clears the horizontal sides, so that an empty box takes no room instead of
// asking for a negative width. The cleared sides stay 0 for later calls.
void cCSSBox::SetOuterWidth(int32_t value) {
    if (value == 0)
        mMarginLeft = mBorderLeft = mPaddingLeft = mPaddingRight = mBorderRight = mMarginRight = 0;
    SetWidth(value - (mMarginLeft + mBorderLeft + mPaddingLeft + mPaddingRight + mBorderRight + mMarginRight));
}

// Works as SetOuterWidth does, on the vertical sides; a box set to outer height 0 keeps its left
// and right sides.
void cCSSBox::SetOuterHeight(int32_t value) {
    if (value == 0)
        mMarginTop = mBorderTop = mPaddingTop = mPaddingBottom = mBorderBottom = mMarginBottom = 0;
    SetHeight(value - (mMarginTop + mBorderTop + mPaddingTop + mPaddingBottom + mBorderBottom + mMarginBottom));
}

cWString cCSSBox::MarginRule() const {
    return StyleFourSidesRule(u"margin", mMarginTop, mMarginRight, mMarginBottom, mMarginLeft);
}

cWString cCSSBox::BorderWidthRule() const {
    return StyleFourSidesRule(u"border-width", mBorderTop, mBorderRight, mBorderBottom, mBorderLeft);
}

cWString cCSSBox::PaddingRule() const {
    return StyleFourSidesRule(u"padding", mPaddingTop, mPaddingRight, mPaddingBottom, mPaddingLeft);
}

// ---- cClipLayout -----------------------------------------------------------------------------------------------

cClipLayout::cClipLayout(cStoryboard::cDrawing* clip, int32_t commentCount, int32_t orientation, int32_t previewSize)
    : mClip(clip), mCommentCount(commentCount), mOrientation(orientation), mPreviewSize(previewSize) {
    // Just the sides named here are cleared. The others keep what cCSSBox starts with and enter
    // the sums below through the outer sizes, so a change of those starting values moves the whole
    // layout.
    mClipBox.SetBorder(0, kCSSSidesAll);
    mImageBox.SetBorder(0, kCSSSidesAll);
    mItemBox.SetMargin(0, kCSSSidesAll);
    mItemBox.SetBorder(0, kCSSSidesAll);
    if (orientation == 1)
        ScalePreviewSize(220, 123);
    else if (orientation == 0)
        ScalePreviewSize(285, 160);
}

// Sets the image size of a clip of kind 0, rounded to the nearest pixel. From 220 by 123, size 0
// gives 132 by 74 (73.8 rounded) and size 2 gives 330 by 185 (184.5 rounded up). An unknown size
// leaves the fields as they were.
void cClipLayout::ScalePreviewSize(int32_t baseWidth, int32_t baseHeight) {
    double factor = 0.0;
    if (mPreviewSize == 0)
        factor = 0.6;
    else if (mPreviewSize == 1)
        factor = 1.0;
    else if (mPreviewSize == 2)
        factor = 1.5;
    else
        return;
    mPreviewWidth = int32_t(baseWidth * factor + 0.5);
    mPreviewHeight = int32_t(baseHeight * factor + 0.5);
}

// Divides the comment column's height among the items and puts the pixels lost in the division
// into the column's bottom padding. For a height of 320 and 3 items, each gets 106 and the padding
// grows by 2. The last argument keeps the outer height, so the content shrinks to 318 and the
// column still ends level with its neighbours.
void cClipLayout::StackItems() {
    const int32_t n = mCommentCount;
    if (n > 0) {
        mItemBox.SetOuterHeight(mCommentsBox.Height() / n);
        mCommentsBox.SetPadding(mCommentsBox.Height() + mCommentsBox.GetPadding(kCSSSideBottom) -
                                    mItemBox.OuterHeight() * n,
                                kCSSSideBottom, 1);
    } else {
        mItemBox.SetOuterHeight(0);
    }
}

// The same division across the width, for comments side by side: the remainder goes to the right
// padding and the outer width stays.
void cClipLayout::SpreadItems() {
    const int32_t n = mCommentCount;
    if (n > 0) {
        mItemBox.SetOuterWidth(mCommentsBox.Width() / n);
        mCommentsBox.SetPadding(mCommentsBox.Width() + mCommentsBox.GetPadding(kCSSSideRight) -
                                    mItemBox.OuterWidth() * n,
                                kCSSSideRight, 1);
    } else {
        mItemBox.SetOuterWidth(0);
    }
}

// Does nothing for an unknown kind or orientation, which leaves the boxes as the constructor made
// them. Set mKind first, and compute a fresh layout for another kind, since the steps below change
// margins and padding.
void cClipLayout::Compute() {
    if (mKind < 0 || mKind > 3)
        return;
    if (mOrientation == 1)
        ComputeVertical();
    else if (mOrientation == 0)
        ComputeHorizontal();
}

void cClipLayout::ComputeVertical() {
    const int32_t n = mCommentCount;
    // A second layout with the same options and no clip supplies the cell sizes the larger kinds
    // are measured by. Its mKind must be 0: with a kind from 1 to 3 its own Compute would make
    // another template, without end.
    cClipLayout tpl(nullptr, n, mOrientation, mPreviewSize);
    if (mKind == 0) {
        mPreviewBox.SetMargin(0, kCSSSideTop);
        mCommentsBox.SetMargin(0, kCSSSidesVertical);
        mItemBox.SetMargin(0, kCSSSideTop);
        // Widths grow from the inside out here: the image fixes the preview, the preview fixes
        // header and comments, and the header fixes the clip. The larger kinds go the other way,
        // from the clip inwards.
        mImageBox.SetWidth(mPreviewWidth);
        mPreviewBox.SetWidth(mImageBox.OuterWidth());
        mHeaderBox.SetOuterWidth(mPreviewBox.OuterWidth());
        mCommentsBox.SetOuterWidth(mPreviewBox.OuterWidth());
        mItemBox.SetOuterWidth(mCommentsBox.Width());
        mClipBox.SetWidth(mHeaderBox.OuterWidth());
        mHeaderBox.SetHeight(70);
        mImageBox.SetHeight(mPreviewHeight);
        mPreviewBox.SetHeight(mImageBox.OuterHeight());
        // The comment column gets twice the preview's height. StackItems has to come after this,
        // as it divides the height set here.
        mCommentsBox.SetOuterHeight(2 * mPreviewBox.OuterHeight());
        StackItems();
        mClipBox.SetHeight(mCommentsBox.OuterHeight() + mPreviewBox.OuterHeight() + mHeaderBox.OuterHeight());
        return;
    }
    if (mKind == 1) {
        mPreviewBox.SetMargin(0, kCSSSideTop);
        mCommentsBox.SetMargin(0, kCSSSidesVertical);
        mItemBox.SetMargin(0, kCSSSideTop);
        tpl.Compute();
        // Two whole cells, margins and borders included, so that a wide clip lines up with two
        // ordinary clips in the row above or below.
        mClipBox.SetOuterWidth(2 * tpl.mClipBox.OuterWidth());
        mPreviewBox.SetOuterWidth(mClipBox.Width());
        mImageBox.SetOuterWidth(mPreviewBox.Width());
        mHeaderBox.SetOuterWidth(mPreviewBox.OuterWidth());
        mCommentsBox.SetOuterWidth(mPreviewBox.OuterWidth());
        mItemBox.SetOuterWidth(mCommentsBox.Width());
        mHeaderBox.SetOuterHeight(tpl.mHeaderBox.OuterHeight());
        // Preview and comments together keep the height they have in the template, now split in
        // half, so the clip is as tall as an ordinary one. The comments take what the halving
        // leaves: of 481, the preview gets 240 and the comments 241.
        mPreviewBox.SetOuterHeight((tpl.mCommentsBox.OuterHeight() + tpl.mPreviewBox.OuterHeight()) / 2);
        mImageBox.SetOuterHeight(mPreviewBox.Height());
        mCommentsBox.SetOuterHeight(tpl.mPreviewBox.OuterHeight() + tpl.mCommentsBox.OuterHeight() -
                                    mPreviewBox.OuterHeight());
        StackItems();
        mClipBox.SetHeight(mCommentsBox.OuterHeight() + mPreviewBox.OuterHeight() + mHeaderBox.OuterHeight());
        return;
    }
    // Kinds 2 and 3: the preview beside the comments.
    mPreviewBox.SetMargin(0, kCSSSidesVertical);
    mCommentsBox.SetMargin(0, kCSSSidesVertical);
    mItemBox.SetMargin(0, kCSSSideTop);
    tpl.Compute();
    if (mKind == 2) {
        // Without comments there is no second column, so the clip is one cell wide and the preview
        // fills it. That also keeps m from being 0 in the division below.
        const int32_t m = n > 0 ? 2 : 1;
        mClipBox.SetOuterWidth(m * tpl.mClipBox.OuterWidth());
        mHeaderBox.SetOuterWidth(mClipBox.Width());
        mPreviewBox.SetOuterWidth(mHeaderBox.OuterWidth() / m);
    } else {
        // Three cells with comments, two without. The preview takes two thirds: of a header 701
        // wide it gets 1402 / 3 = 467, and the comments get the other 234.
        mClipBox.SetOuterWidth((n > 0 ? 3 : 2) * tpl.mClipBox.OuterWidth());
        mHeaderBox.SetOuterWidth(mClipBox.Width());
        mPreviewBox.SetOuterWidth(n > 0 ? (2 * mHeaderBox.OuterWidth()) / 3 : mHeaderBox.OuterWidth());
    }
    mImageBox.SetOuterWidth(mPreviewBox.Width());
    // Taking the rest rather than a computed share makes both columns add up to the clip's width
    // exactly. With no comments the 0 also clears the column's horizontal sides, so it takes no
    // room.
    mCommentsBox.SetOuterWidth(n > 0 ? mClipBox.Width() - mPreviewBox.OuterWidth() : 0);
    mItemBox.SetOuterWidth(mCommentsBox.Width());
    mHeaderBox.SetOuterHeight(tpl.mHeaderBox.OuterHeight());
    // The preview covers the height that preview and comments share in the template, and the
    // comment column beside it is made equally tall.
    mPreviewBox.SetOuterHeight(tpl.mCommentsBox.OuterHeight() + tpl.mPreviewBox.OuterHeight());
    mImageBox.SetOuterHeight(mPreviewBox.Height());
    mCommentsBox.SetOuterHeight(mPreviewBox.OuterHeight());
    StackItems();
    mClipBox.SetHeight(mHeaderBox.OuterHeight() + mPreviewBox.OuterHeight());
}

void cClipLayout::ComputeHorizontal() {
    const int32_t n = mCommentCount;
    cClipLayout tpl(nullptr, n, mOrientation, mPreviewSize);
    if (mKind == 0) {
        // The header is a column of fixed outer width, 150, to the left of the preview; its text
        // does not influence the layout.
        mHeaderBox.SetOuterWidth(150);
        mImageBox.SetWidth(mPreviewWidth);
        mPreviewBox.SetWidth(mImageBox.OuterWidth());
        // The comments are as wide as two previews, shared out by SpreadItems, which must run
        // before the clip adds up its width.
        mCommentsBox.SetOuterWidth(2 * mPreviewBox.OuterWidth());
        SpreadItems();
        mClipBox.SetWidth(mCommentsBox.OuterWidth() + mPreviewBox.OuterWidth() + mHeaderBox.OuterWidth());
        mImageBox.SetHeight(mPreviewHeight);
        mPreviewBox.SetHeight(mImageBox.OuterHeight());
        // Header and comments take their outer height from the preview, so the three columns end
        // on one line.
        mHeaderBox.SetOuterHeight(mPreviewBox.OuterHeight());
        mCommentsBox.SetOuterHeight(mPreviewBox.OuterHeight());
        mItemBox.SetOuterHeight(mCommentsBox.Height());
        mClipBox.SetHeight(mPreviewBox.OuterHeight());
        return;
    }
    if (mKind == 2) {
        tpl.Compute();
        // Height is what this kind adds: the columns keep the template's widths, and the clip
        // becomes two rows tall.
        mClipBox.SetOuterWidth(tpl.mClipBox.OuterWidth());
        mHeaderBox.SetOuterWidth(tpl.mHeaderBox.OuterWidth());
        mPreviewBox.SetOuterWidth(tpl.mPreviewBox.OuterWidth());
        mImageBox.SetOuterWidth(mPreviewBox.Width());
        mCommentsBox.SetOuterWidth(mClipBox.Width() - mHeaderBox.OuterWidth() - mPreviewBox.OuterWidth());
        SpreadItems();
        mClipBox.SetOuterHeight(2 * tpl.mClipBox.OuterHeight());
        // The columns are measured from the clip's content height after doubling. That is more
        // than twice a column of the template whenever the clip has vertical sides, as those now
        // count once for two rows.
        mHeaderBox.SetOuterHeight(mClipBox.Height());
        mPreviewBox.SetOuterHeight(mClipBox.Height());
        mImageBox.SetOuterHeight(mPreviewBox.Height());
        mCommentsBox.SetOuterHeight(mClipBox.Height());
        mItemBox.SetOuterHeight(mCommentsBox.Height());
        return;
    }
    // Kinds 1 and 3: the comments below the preview, both right of the header.
    mCommentsBox.SetMargin(0, kCSSSideTop);
    tpl.Compute();
    // The clip stays as wide as the template; header width apart, preview and comments may each
    // use the full width because they lie one below the other.
    mClipBox.SetOuterWidth(tpl.mClipBox.OuterWidth());
    mHeaderBox.SetOuterWidth(tpl.mHeaderBox.OuterWidth());
    mPreviewBox.SetOuterWidth(mClipBox.Width() - mHeaderBox.OuterWidth());
    mImageBox.SetOuterWidth(mPreviewBox.Width());
    mCommentsBox.SetOuterWidth(mClipBox.Width() - mHeaderBox.OuterWidth());
    SpreadItems();
    // The header's width is added to the left margins after the outer widths are settled. Done
    // earlier, SetOuterWidth would subtract the header a second time and make both boxes too
    // narrow.
    mPreviewBox.SetMargin(mPreviewBox.GetMargin(kCSSSideLeft) + mHeaderBox.OuterWidth(), kCSSSideLeft);
    mCommentsBox.SetMargin(mCommentsBox.GetMargin(kCSSSideLeft) + mHeaderBox.OuterWidth(), kCSSSideLeft);
    // Counts rows of the template: kind 1 takes two and kind 3 takes three, one of them for the
    // comments. With no comments that row is dropped.
    const int32_t parts = mKind == 1 ? 2 : 3;
    if (n > 0)
        mClipBox.SetOuterHeight(parts * tpl.mClipBox.OuterHeight());
    else
        mClipBox.SetOuterHeight((parts - 1) * tpl.mClipBox.OuterHeight());
    mHeaderBox.SetOuterHeight(mClipBox.Height());
    // Kind 1 gives the preview half the height and kind 3 two thirds, rounded down; the comments
    // take the rest. A clip 401 high in kind 1 is split into 200 and 201.
    if (n > 0)
        mPreviewBox.SetOuterHeight(mKind == 1 ? mClipBox.Height() / 2 : (2 * mClipBox.Height()) / 3);
    else
        mPreviewBox.SetOuterHeight(mClipBox.Height());
    mImageBox.SetOuterHeight(mPreviewBox.Height());
    mCommentsBox.SetOuterHeight(n > 0 ? mClipBox.Height() - mPreviewBox.OuterHeight() : 0);
    mItemBox.SetOuterHeight(mCommentsBox.Height());
}

// ---- cPreviewFraming -------------------------------------------------------------------------------------------

namespace {

// The frame around four corners: 20 pixels out on the top left, the size measured from the truncated corner.
cPreviewRect StyleFramedCorners(const cPoint2D (&corners)[4]) {
    double minX = corners[0].x, minY = corners[0].y, maxX = corners[0].x, maxY = corners[0].y;
    for (const cPoint2D& p : corners) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    cPreviewRect r;
    r.x = int32_t(minX - 20);
    r.y = int32_t(minY - 20);
    r.width = int32_t(maxX - r.x + 40);
    r.height = int32_t(maxY - r.y + 40);
    return r;
}

} // namespace

// Finds two rectangles in document pixels: mExtent, the region the preview has to show, and
// mFrame, the part that sets its scale. A missing clip or document, or a view other than 0, 1 and
// 3, leaves both at their initial values.
cPreviewFraming::cPreviewFraming(cStoryboard::cDrawing* clip, int32_t view) : mClip(clip) {
    if (view < 0 || clip == nullptr)
        return;
    cStoryboard* document = clip->GetStoryboard();
    if (document == nullptr)
        return;
    // Both rectangles are the document frame, so nothing reaches beyond the frame that sets the
    // scale.
    if (view == 0 || view == 1) {
        mExtent = {0, 0, document->GetWidth(), document->GetHeight()};
        mFrame = mExtent;
        return;
    }
    if (view != 3)
        return;
    const cStoryboardCamera& camera = document->GetCamera();
    const double documentAspect = document->GetPixelAspectRatio();
    // Converts the camera's height from its own pixel shape to the document's: a height of 576 at
    // aspect 1.2 in a document of aspect 1.0 becomes 691. This upright camera frame is the
    // fallback when the path gives no bounds or corners.
    const int32_t cameraHeight = int32_t(camera.height * camera.pixelAspectRatio / documentAspect + 0.5);
    mExtent = {0, 0, camera.width, cameraHeight};
    mFrame = mExtent;
    const cMultiProject* content = clip->GetContent();
    if (content == nullptr)
        return;
    const cCameraPath& path = content->mCameraPath;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The bounds over the whole move, from 0.0 to 1.0, are widened by 20 on the left and top and
    // by 40 in width and height, which leaves 20 on each side.
    if (path.GetBounds(0.0, 1.0, &minX, &minY, &maxX, &maxY))
        mExtent = {int32_t(minX - 20), int32_t(minY - 20), int32_t(maxX - minX + 40), int32_t(maxY - minY + 40)};
    cPoint2D corners[4];
    if (!path.GetFrameCorners(0.0, corners))
        return;
    // Multiplying two neighbouring sides measures a rotated camera frame correctly, where an
    // upright bounding box would count it too large.
    auto area = [](const cPoint2D(&c)[4]) { return c[0].Distance(c[1]) * c[1].Distance(c[2]); };
    double smallest = area(corners);
    mFrame = StyleFramedCorners(corners);
    // Samples the move at 101 moments, the start included, and keeps the camera frame with the
    // smallest area. The closest zoom thus sets the scale. Moments without corners are passed
    // over, and of equal areas the earliest stays.
    for (int32_t step = 1; step <= 100; ++step) {
        if (!path.GetFrameCorners(double(step) * 0.01, corners))
            continue;
        const double a = area(corners);
        if (a < smallest) {
            smallest = a;
            mFrame = StyleFramedCorners(corners);
        }
    }
}

// ---- Layout kinds and classes ----------------------------------------------------------------------------------

int32_t ChooseClipLayoutKind(cStoryboard::cDrawing* clip, const cPreviewFraming& framing, const cClipLayout& layout) {
    // Decides how many cells a clip's preview needs. The frame is scaled to fit the basic preview,
    // and the whole extent is then measured at that scale. Hidden clips and empty frames take kind
    // 0.
    if (clip == nullptr || clip->IsHidden())
        return 0;
    cStoryboard* document = clip->GetStoryboard();
    const double pa = document != nullptr ? document->GetPixelAspectRatio() : 1.0;
    // The width is a divisor below, so an empty frame has to leave here.
    if (framing.mFrame.width <= 0)
        return 0;
    int32_t fittedWidth = 0, fittedHeight = 0;
    FitSizeKeepAspect(framing.mFrame.width, framing.mFrame.height, pa, layout.mPreviewWidth, layout.mPreviewHeight, 1.0,
                      &fittedWidth, &fittedHeight);
    const double s = double(fittedWidth) / double(framing.mFrame.width);
    const int32_t ew = int32_t(framing.mExtent.width * s + 0.5);
    // The height is first stretched by the pixel aspect to square pixels, then scaled. For
    // example, at scale 0.2 and aspect 1.0 an extent of 1500 by 500 comes to 300 by 100; against a
    // preview of 220 by 123 it is too wide but not too high, which makes kind 1.
    const int32_t eh = int32_t(int32_t(pa * framing.mExtent.height + 0.5) * s + 0.5);
    if (ew > layout.mPreviewWidth)
        return eh > layout.mPreviewHeight ? 3 : 1;
    return eh > layout.mPreviewHeight ? 2 : 0;
}

cWString MakeClipLayoutClassText(int32_t orientation, int32_t kind) {
    // The position in this table is the kind: the second number is 2 where the extent is too wide,
    // the first where it is too high. The texts are class names, so they have to match the style
    // sheet's selectors.
    static const char16_t* const kKinds[4] = {u"1-1", u"1-2", u"2-1", u"2-2"};
    if ((orientation != 0 && orientation != 1) || kind < 0 || kind > 3)
        return cWString();
    if (orientation == 1)
        return cWString(u"clip-inner-layout-vertical-") + kKinds[kind] +
               u" clip-inner-layout-header-top clip-inner-layout-comments-vertical";
    return cWString(u"clip-inner-layout-horizontal-") + kKinds[kind] +
           u" clip-inner-layout-header-left clip-inner-layout-comments-horizontal";
}

void FitRegionToBox(int32_t regionX, int32_t regionY, int32_t regionWidth, int32_t regionHeight, double pixelAspect,
                    int32_t boxWidth, int32_t boxHeight, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    // Grows the region around its centre until it has the box's shape, without cutting anything
    // off. The first try keeps the height: 1920 by 1080 at aspect 1.0 for a box of 220 by 123
    // becomes 1932 wide, starting at x -6. The box height must not be 0.
    const double ratio = double(boxWidth) / double(boxHeight);
    *height = regionHeight;
    *width = int32_t(regionHeight * pixelAspect * ratio + 0.5);
    *y = regionY;
    *x = regionX + regionWidth / 2 - *width / 2;
    // When the first try would cut the sides, the width is kept and the height grows instead. A
    // region of 1000 by 200 for a box of 200 by 100 would get 400 wide, so it becomes 1000 by 500,
    // starting 150 above the region.
    if (*width < regionWidth) {
        *width = regionWidth;
        *height = int32_t(regionWidth / ratio / pixelAspect + 0.5);
        *x = regionX;
        *y = regionY + regionHeight / 2 - *height / 2;
    }
}

// ---- Style option texts ----------------------------------------------------------------------------------------

namespace {

const cWString& StyleText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

constexpr uint32_t kStyleTextHidden = 9580322;
constexpr uint32_t kStyleTextNoInfos = 9580324;
constexpr uint32_t kStyleTextNoComments = 9580326;
// Entry i names what bit i of the mask shows, for this table and the next; MakeStyleHiddenList
// indexes both by bit number.
constexpr uint32_t kStyleInfoTexts[3] = {9580331, 9580332, 9580333};
constexpr uint32_t kStyleCommentTexts[3] = {9580210, 9580211, 9580212};

// Label and value texts of the options; 0 where a value has no text.
struct cStyleOptionTexts {
    uint32_t label;
    uint32_t values[4];
};
// Values are listed by option value, not by rising text number: orientation 0 takes 9580414 and
// orientation 1 takes 9580413.
constexpr cStyleOptionTexts kOrientationTexts = {9580412, {9580414, 9580413, 0, 0}};
constexpr cStyleOptionTexts kSeparationTexts = {9580416, {9580417, 9580418, 9580419, 0}};
constexpr cStyleOptionTexts kPreviewSizeTexts = {9580425, {9580426, 9580427, 9580428, 0}};
constexpr cStyleOptionTexts kImageViewTexts = {9580436, {9580437, 9580438, 9580439, 9580442}};
constexpr cStyleOptionTexts kAnimationViewTexts = {9580441, {9580437, 9580438, 9580439, 9580442}};

// A value outside the table or without a text gives an empty string, so an unknown option leaves a
// gap in the name instead of reading past the array.
cWString StyleOptionValueText(const cStyleOptionTexts& texts, int32_t value) {
    if (value < 0 || value > 3 || texts.values[value] == 0)
        return cWString();
    return StyleText(texts.values[value]);
}

cWString StyleOptionLine(const cStyleOptionTexts& texts, int32_t value) {
    return StyleText(texts.label) + u": " + StyleOptionValueText(texts, value);
}

// Both masks have three bits, so 7 means that nothing is hidden.
bool StyleShowsEverything(const cStyleOptions& options) {
    return options.clipDisplayInfos == 7 && options.clipDisplayComments == 7;
}

} // namespace

// Names what the masks switch off, joined by "-". A mask of 0 gets one summary text instead of its
// three parts. With infos 5 and comments 0 the list is the text of info bit 1, then the
// no-comments text.
cWString MakeStyleHiddenList(const cStyleOptions& options) {
    cWString list;
    auto add = [&list](uint32_t id) {
        if (!list.IsEmpty())
            list += u"-";
        list += StyleText(id);
    };
    if (options.clipDisplayInfos == 0) {
        add(kStyleTextNoInfos);
    } else {
        for (int32_t bit = 0; bit < 3; ++bit)
            if ((options.clipDisplayInfos & (1 << bit)) == 0)
                add(kStyleInfoTexts[bit]);
    }
    if (options.clipDisplayComments == 0) {
        add(kStyleTextNoComments);
    } else {
        for (int32_t bit = 0; bit < 3; ++bit)
            if ((options.clipDisplayComments & (1 << bit)) == 0)
                add(kStyleCommentTexts[bit]);
    }
    return list;
}

cWString MakeStyleDefaultName(const cStyleOptions& options) {
    cWString name = StyleOptionValueText(kOrientationTexts, options.clipOrientation);
    // Separation is named for orientation 1 alone, the one orientation in which the scene and clip
    // classes depend on it.
    if (options.clipOrientation == 1)
        name += u" - " + StyleOptionValueText(kSeparationTexts, options.clipSeparation);
    name += u" - " + StyleOptionValueText(kPreviewSizeTexts, options.clipPreviewSize);
    name += u" - " + StyleOptionValueText(kImageViewTexts, options.clipPreviewImageView);
    // The animation view is mentioned when it differs from the image view, which keeps the usual
    // name short. MakeStyleDescription applies the same conditions, so change both together.
    if (options.clipPreviewAnimationView != options.clipPreviewImageView)
        name += u" - " + StyleOptionValueText(kAnimationViewTexts, options.clipPreviewAnimationView);
    if (!StyleShowsEverything(options))
        name += u" - " + StyleText(kStyleTextHidden) + u"(" + MakeStyleHiddenList(options) + u")";
    return name;
}

cWString MakeStyleDescription(const cStyleOptions& options) {
    cWString text = StyleOptionLine(kOrientationTexts, options.clipOrientation);
    if (options.clipOrientation == 1)
        text += u"\n" + StyleOptionLine(kSeparationTexts, options.clipSeparation);
    text += u"\n" + StyleOptionLine(kPreviewSizeTexts, options.clipPreviewSize);
    text += u"\n" + StyleOptionLine(kImageViewTexts, options.clipPreviewImageView);
    if (options.clipPreviewAnimationView != options.clipPreviewImageView)
        text += u"\n" + StyleOptionLine(kAnimationViewTexts, options.clipPreviewAnimationView);
    if (!StyleShowsEverything(options))
        text += u"\n" + StyleText(kStyleTextHidden) + u": " + MakeStyleHiddenList(options);
    return text;
}

// Counts the set bits of a three-bit mask: 5 is bits 0 and 2, so 2. Any value outside 0 to 6
// counts as 3.
int32_t CountDisplayedComments(int32_t commentsMask) {
    switch (commentsMask) {
    case 0:
        return 0;
    case 1:
    case 2:
    case 4:
        return 1;
    case 3:
    case 5:
    case 6:
        return 2;
    default:
        return 3;
    }
}

// Gives a new image that the caller must delete, or null for an empty source, a height of 0 or
// less, or missing memory.
cRGBABlock* ScaleImageToHeight(const cRGBABlock* image, int32_t height) {
    if (image == nullptr || image->Width() <= 0 || image->Height() <= 0 || height <= 0)
        return nullptr;
    int32_t width = 0, fitted = 0;
    // The generous width limit of 10000 is there so that the height decides the size of ordinary
    // logos, while an extremely long one is still bounded.
    FitSizeKeepAspect(image->Width(), image->Height(), 1.0, 10000, height, 1.0, &width, &fitted);
    if (width <= 0 || fitted <= 0)
        return nullptr;
    auto* scaled = new cRGBABlock(width, fitted);
    // The block object can exist without its pixels when memory is short, so the pixels are tested
    // before scaling into them.
    if (!scaled->HasPixels()) {
        delete scaled;
        return nullptr;
    }
    image->ScaleToRect(0, scaled, 0, 0, 0, width, fitted, 0);
    return scaled;
}

// ---- The style page ----------------------------------------------------------------------------------------------

namespace {

using cExportHTMLSingle = cStoryboard::cExportHTMLSingle;

constexpr uint32_t kStyleTextName = 9580006;
constexpr uint32_t kStyleTextInfo = 9580007;
constexpr uint32_t kStyleTextCopyright = 9580012;
constexpr uint32_t kStyleTextScene = 9580330;
constexpr uint32_t kStyleTextSceneNumber = 9580331;
constexpr uint32_t kStyleTextClipNumber = 9580332;
constexpr uint32_t kStyleTextDuration = 9580333;
constexpr uint32_t kStyleTextTitle = 9580334;
constexpr uint32_t kStyleTextCommentHeadings[3] = {9580210, 9580211, 9580212};

// Starts with the quote that closes the href value, so it must directly follow the address in the
// text.
const char16_t kStyleOpenInNewWindow[] = u"\" onclick=\"window.open(this.href); return false;\">";
// Closes a block and leaves an HTML comment open, so that the line break and tabs before the next
// block are not page content. The next block therefore has to begin with "-->".
const char16_t kStyleFloatComment[] =
    u"</div><!-- pas de retour chariot, espace, tab, ... sinon probleme avec les float -_-";

cWString StyleEscaped(const cWString& text) {
    cWString copy = text;
    EscapeHTML(copy);
    return copy;
}

cWString StylePageText(uint32_t id) {
    return StyleEscaped(nBase::nUserInteraction::LocalizedText(id));
}

// The image folder's name as the start of a relative address: the characters that would end the path part of the
// address ("#", "?") and the escape character itself are written as %-escapes, then the text is escaped for the
// page. Other characters stay as they are, as browsers take them.
cWString StyleFolderReference(const cWString& name) {
    cWString reference = name;
    // The percent sign goes first; replaced later, it would also change the escapes just written
    // and turn "%23" into "%2523". A folder "50%#1" becomes "50%25%231".
    reference.ReplaceAll(u"%", 1, u"%25", 3);
    reference.ReplaceAll(u"#", 1, u"%23", 3);
    reference.ReplaceAll(u"?", 1, u"%3F", 3);
    return StyleEscaped(reference);
}

// An author link the page may open: empty, or one whose scheme is http, https, mailto or ftp, or one without a
// scheme (a relative address). Any other (javascript:, data:, file: ...) is left out, so that a page never runs or
// opens what the settings smuggled into it.
bool IsOpenableAuthorLink(const cWString& link) {
    // A colon marks a scheme only before the first "/", "?" or "#", so "pages/a:b" counts as
    // relative. An empty link has no colon either and passes.
    int32_t colon = -1;
    for (int32_t i = 0; i < link.Length(); ++i) {
        const char16_t c = link[i];
        if (c == u':') {
            colon = i;
            break;
        }
        if (c == u'/' || c == u'?' || c == u'#')
            break;
    }
    if (colon < 0)
        return true;
    // Schemes are compared in lower case because they are not case-sensitive, so "HTTP:" passes.
    // The comparison is exact: an empty scheme or one with a leading space matches none and is
    // refused.
    cWString scheme(link.Text(), colon);
    cWString lower;
    scheme.ToLower(lower);
    return lower == cWString(u"http") || lower == cWString(u"https") || lower == cWString(u"mailto") ||
           lower == cWString(u"ftp");
}

// The author link as the page writes it: escaped, or empty when it may not be opened.
cWString StyleAuthorLink(const cWString& link) {
    return IsOpenableAuthorLink(link) ? StyleEscaped(link) : cWString();
}

bool IsStyleSourceFile(const cFilePath& path) {
    return path.GetComponentCount() > 0 && path.Exists() && path.IsFile();
}

cStyleOptions StyleOptionsOf(const cExportHTMLSingle& page) {
    cStyleOptions options;
    options.clipOrientation = page.GetClipOrientation();
    options.clipSeparation = page.GetClipSeparation();
    options.clipDisplayInfos = page.GetClipDisplayInfos();
    options.clipPreviewSize = page.GetClipPreviewSize();
    options.clipPreviewImageView = page.GetClipPreviewImageView();
    options.clipPreviewAnimationView = page.GetClipPreviewAnimationView();
    options.clipDisplayComments = page.GetClipDisplayComments();
    return options;
}

// The duration as the clip header shows it: leading "00:" fields dropped while six characters or more remain.
cWString StyleClipDurationText(cStoryboard::cDrawing* clip) {
    cStoryboard* document = clip->GetStoryboard();
    cWString text = FormatFrame(clip->GetDuration(), document != nullptr ? document->GetFrameRate() : 24.0);
    // "00:00:05:12" loses two fields and becomes "05:12", whose five characters end the loop. Such
    // a short text is also why "00:00" keeps both of its fields.
    while (text.Length() >= 6 && text[0] == u'0' && text[1] == u'0' && text[2] == u':')
        text.Remove(0, 3);
    return text;
}

// Looks through the whole document up to the first clip with a title. BuildClip uses the answer
// for clips without one.
bool AnyStyleClipNamed(cStoryboard* document) {
    if (document == nullptr)
        return false;
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        cStoryboard::cShot* shot = document->GetShot(s);
        for (int32_t c = 0; c < shot->CountDrawings(); ++c)
            if (!shot->GetDrawing(c)->GetTitle(false).IsEmpty())
                return true;
    }
    return false;
}

// The page's progress gauge over the clip loop; Reached answers true when the user asked to stop.
class cStylePageGauge {
public:
    // Without a progress bar the gauge stays empty and the export goes on: Reached then answers
    // false and nothing can stop the loop. The total is raised to at least 1 for a document
    // without frames.
    explicit cStylePageGauge(int32_t total) {
        if (nBase::nUserInteraction::CreateProgressBar(mBar) != nullptr) {
            mBar->SetTitle(cWString());
            mBar->SetTotal(std::max(total, 1));
            mBar->Show();
        }
    }
    ~cStylePageGauge() {
        if (mBar != nullptr)
            mBar->Hide();
        delete mBar;
    }
    cStylePageGauge(const cStylePageGauge&) = delete;
    cStylePageGauge& operator=(const cStylePageGauge&) = delete;
    bool Reached(int32_t position) { return mBar != nullptr && mBar->SetPosition(position); }

private:
    nBase::nUserInteraction::cProgressBarInterface* mBar = nullptr;
};

// A logo or banner of the page: read under alpha load mode 2, scaled to the height, straight alpha, saved as PNG.
// A missing or unreadable source is skipped.
void WriteScaledLogo(const cFilePath& source, int32_t height, const cFilePath& target) {
    if (!IsStyleSourceFile(source))
        return;
    // The mode is restored right after the load and before the null test, so a file that fails to
    // load does not leave mode 2 in force for later loads.
    const int32_t previousMode = SetAlphaLoadMode(2);
    cRGBABlock* image = LoadImageFile(source);
    SetAlphaLoadMode(previousMode);
    if (image == nullptr)
        return;
    cRGBABlock* scaled = ScaleImageToHeight(image, height);
    delete image;
    if (scaled == nullptr)
        return;
    // The conversion works in place, row by row, after the scaling, so that the scaler mixes the
    // pixels in the form in which they were loaded.
    for (int32_t y = 0; y < scaled->Height(); ++y)
        UnpremultiplySpanPlain(scaled->Row(y), scaled->Row(y), scaled->Width());
    SavePng32(target, scaled, -1);
    delete scaled;
}

// The animated preview of a clip over its own frames (preview views 0, 1 and 3): each frame of the clip, cropped
// to the region and scaled to the preview size, with the camera frame of that moment drawn over it in red for views
// 1 and 3.
// The clip's content packed into memory and played at the camera's rate, seen through the rectangle (document units)
// at the preview size; the camera in opaque red over it unless the whole document frame is shown. Null when a source
// cannot be made (the ones made so far are released).
cMovieSource* MakeClipShapeAnimation(cStoryboard::cDrawing* clip, const cPreviewRect& region, bool drawCamera,
                                     int32_t width, int32_t height, double cameraRate, double pixelAspect) {
    cMultiProject* content = clip->GetContent();
    cMovieSource* inner = CreateMovieProject(content, kMovieComposeBackground, 0, true, false, cSlate());
    if (inner == nullptr)
        return nullptr;
    // Size, length and field order are read while this function still holds the source, before it
    // is passed to the pack below.
    const int32_t count = inner->mFrameCount;
    const int32_t innerWidth = inner->mWidth;
    const int32_t innerHeight = inner->mHeight;
    const int32_t field = inner->mFieldOrder;
    if (count <= 0 || innerWidth <= 0 || innerHeight <= 0) {
        ReleaseMovieSource(inner);
        return nullptr;
    }
    // From this call on, inner is not released here any more, whether a frame source comes back or
    // not. In the same way frames is deleted here only if the object that should take it cannot be
    // allocated.
    cPackFrameSource* frames = NewPackFrameSource(inner);
    if (frames == nullptr)
        return nullptr;
    // The frame range is inclusive, so it ends at count - 1, and input and output sizes are equal:
    // this step repacks frames without scaling. The preview size comes in with the camera shape at
    // the end.
    auto* packed = new (std::nothrow) cPackAnimParent(frames, 1, 0, count - 1, innerWidth, innerHeight, field,
                                                      innerWidth, innerHeight, field, count, 0, 0);
    if (packed == nullptr) {
        delete frames;
        return nullptr;
    }
    cMovieSource* played = CreateMovieParent(packed, cameraRate, pixelAspect, nullptr);
    if (played == nullptr)
        return nullptr;
    return CreateMovieCameraShape(played, content, region.x, region.y, region.width, region.height, width, height,
                                  drawCamera, 1, 0xFFFF0000u);
}

// The animated GIF of a clip's preview at the preview size; nothing when no frame source can be made.
void WriteClipAnimation(const cExportHTMLSingle& page, cStoryboard::cDrawing* clip, const cFilePath& path,
                        int32_t width, int32_t height, int32_t kind) {
    // Content and document are used without a test; WriteClipImages returns early when either is
    // null, and another caller must do the same.
    cMultiProject* content = clip->GetContent();
    cStoryboard* document = clip->GetStoryboard();
    const double pa = document->GetPixelAspectRatio();
    // A camera rate of 0 or less means that none is set, and the document's own rate is used.
    const double cameraRate =
        document->GetCamera().frameRate > 0 ? document->GetCamera().frameRate : document->GetFrameRate();
    const int32_t view = page.GetClipPreviewAnimationView();
    cMovieSource* source = nullptr;
    // View 2 plays the clip as the camera sees it, from its in mark to its end frame. View 0 shows
    // the whole document frame, and views 1 and 3 show a region with the camera drawn over it.
    if (view == 2) {
        source = CreateMovieCameraDrawing(content, clip->GetMarkInFrame(), clip->GetEndFrame(), width, height, pa,
                                          cameraRate, document->GetFieldOrder(), document->GetFrameRate(), false,
                                          kMovieComposeBackground, true, false, cSlate());
    } else if (view == 0) {
        source = MakeClipShapeAnimation(clip, {0, 0, document->GetWidth(), document->GetHeight()}, false, width,
                                        height, cameraRate, pa);
    } else if (view == 1 || view == 3) {
        const cPreviewFraming framing(clip, view);
        cClipLayout layout(clip, CountDisplayedComments(page.GetClipDisplayComments()), page.GetClipOrientation(),
                           page.GetClipPreviewSize());
        // The kind comes from the still's layout, so the image box computed here has the same size
        // as the still. The region is then fitted to that shape, and the animation is not
        // distorted when it replaces the still on the page.
        layout.mKind = kind;
        layout.Compute();
        cPreviewRect crop;
        FitRegionToBox(framing.mExtent.x, framing.mExtent.y, framing.mExtent.width, framing.mExtent.height, pa,
                       layout.mImageBox.Width(), layout.mImageBox.Height(), &crop.x, &crop.y, &crop.width,
                       &crop.height);
        if (crop.width > 0 && crop.height > 0)
            source = MakeClipShapeAnimation(clip, crop, true, width, height, cameraRate, pa);
    }
    if (source == nullptr)
        return;
    cSaverGif saver;
    saver.SetOutputPath(path.GetText());
    saver.SaveWithPalette(source, false, 250, cSaverMode::kPaletteSequence);
    // The source belongs to this function from its creation, so it is released once the saver is
    // done, whatever the saver's result.
    ReleaseMovieSource(source);
}

} // namespace

cWString cExportHTMLSingle::MakeDefaultStyleName() const {
    return MakeStyleDefaultName(StyleOptionsOf(*this));
}

void cExportHTMLSingle::BuildDescription() {
    SetDescription(MakeStyleDescription(StyleOptionsOf(*this)));
}

// Separation 0 separates nothing, 1 separates scenes, and 2 separates scenes and clips. This
// method answers for scenes and GetClipClass for clips; in orientation 0 both are separated
// whatever the option says.
cWString cExportHTMLSingle::GetSceneClass(cShot* /*shot*/) const {
    return cWString(GetClipOrientation() == 1 && GetClipSeparation() == 0 ? u"scene-layout-no-separation"
                                                                          : u"scene-layout-separation");
}

cWString cExportHTMLSingle::GetClipClass(cDrawing* /*clip*/) const {
    return cWString(GetClipOrientation() == 1 && GetClipSeparation() != 2 ? u"clip-layout-no-separation"
                                                                          : u"clip-layout-separation");
}

cWString cExportHTMLSingle::GetClipInnerLayoutClass(cDrawing* clip) const {
    cClipLayout layout(clip, CountDisplayedComments(GetClipDisplayComments()), GetClipOrientation(),
                       GetClipPreviewSize());
    // Takes the same decision as WriteClipImages from the same options, so that the class on the
    // page fits the size of the image file. Change the framing or the comment count in both
    // places.
    layout.mKind = ChooseClipLayoutKind(clip, cPreviewFraming(clip, GetClipPreviewImageView()), layout);
    return MakeClipLayoutClassText(layout.mOrientation, layout.mKind);
}

int32_t cExportHTMLSingle::BuildHeader() {
    const cWString site(kStoryboardExportSiteAddress);
    const cWString folder = StyleFolderReference(GetImageFolderName());
    AppendLine(0, u"<div id=\"crv_header\">");
    AppendLine(1, u"<h1 class=\"corvana\">");
    mPageText += u"\t\t<a href=\"" + site + kStyleOpenInNewWindow;
    AppendLine(3, u"<img src=\"" + folder + u"/banner.png\" alt=\"" + site + u"\" title=\"" + site + u"\" />");
    AppendLine(2, u"</a>");
    AppendLine(1, u"</h1>");
    // WriteScaledLogo tests the source in the same way, so the page refers to the author's banner
    // under the condition on which WritePage tries to make it. The small logo in BuildScene
    // follows the same rule.
    if (IsStyleSourceFile(GetAuthorLogoBig())) {
        const cWString link = StyleAuthorLink(GetAuthorURL());
        AppendLine(1, u"<h1 class=\"author\">");
        if (!link.IsEmpty()) {
            mPageText += u"\t\t<a href=\"" + link + kStyleOpenInNewWindow;
            AppendLine(3, u"<img src=\"" + folder + u"/banner_author.png\" alt=\"" + link + u"\" title=\"" + link +
                              u"\" />");
            AppendLine(2, u"</a>");
        } else {
            // A refused or empty link leaves the banner without an anchor; an anchor with an empty
            // address would open the page itself again.
            AppendLine(3, u"<img src=\"" + folder + u"/banner_author.png\" alt=\"\" title=\"\" />");
        }
        AppendLine(1, u"</h1>");
    }

    cStoryboard* document = GetStoryboard();
    cWString name = StyleEscaped(document != nullptr ? document->GetTitle() : cWString());
    if (name.IsEmpty())
        name = kExportNoBreakSpace;
    const cWString information = StyleEscaped(document != nullptr ? document->GetInfo() : cWString());
    cWString copyright = StyleEscaped(GetAuthorCopyright());
    if (!copyright.IsEmpty()) {
        // A copyright sign that went through a Latin-1 reading of UTF-8 shows as the pair U+00C2 U+00A9.
        static const char16_t kMisreadSign[] = {0x00C2, 0x00A9, 0};
        // The sign is added after escaping, since escaping would turn the "&" of the entity into
        // text. A misread pair is replaced where it stands; without one the sign goes in front.
        if (copyright.Find(kMisreadSign) >= 0)
            copyright.ReplaceAll(kMisreadSign, 2, u"&#169;", 6);
        else
            copyright.Prepend(u"&#169;");
    }
    // The value is inserted as it is, so it has to arrive escaped; the heading is escaped here.
    auto property = [this](const char16_t* itemClass, uint32_t heading, const cWString& value) {
        AppendLine(2, cWString(u"<li class=\"") + itemClass + u"\">");
        AppendLine(3, u"<h4>" + StylePageText(heading) + u" </h4>");
        AppendLine(3, u"<div class=\"value\">" + value + u"</div>");
        AppendLine(2, u"</li>");
    };
    AppendLine(1, u"<ul class=\"properties\">");
    property(u"name", kStyleTextName, name);
    if (!information.IsEmpty())
        property(u"info", kStyleTextInfo, information);
    if (!copyright.IsEmpty())
        property(u"copyright", kStyleTextCopyright, copyright);
    AppendLine(1, u"</ul>");
    AppendLine(0, u"</div>");
    return 0;
}

int32_t cExportHTMLSingle::BuildContent() {
    // Opens a comment that the first scene closes with its leading "-->"; each scene and clip
    // leaves another open for the one that follows. A document without scenes still gives valid
    // markup, as the closing line ends the comment opened here.
    mPageText += u"<div id=\"crv_body\"><!--\n";
    cStoryboard* document = GetStoryboard();
    for (int32_t s = 0; document != nullptr && s < document->CountShots(); ++s) {
        // A code other than 0 ends the page at once, with its markup unfinished.
        const int32_t code = BuildScene(document->GetShot(s));
        if (code != 0)
            return code;
    }
    mPageText += u"--></div>\n";
    return 0;
}

int32_t cExportHTMLSingle::BuildScene(cShot* shot) {
    cStoryboard* document = GetStoryboard();
    const int32_t s = document != nullptr ? document->GetShotIndex(shot) : 0;
    const int32_t n = document != nullptr ? document->CountShots() : 0;
    const cWString folder = StyleFolderReference(GetImageFolderName());
    cWString logo = folder + u"/logo.png";
    cWString link(kStoryboardExportSiteAddress);
    const bool authorLogo = IsStyleSourceFile(GetAuthorLogoSmall());
    if (authorLogo) {
        logo = folder + u"/logo_author.png";
        link = StyleAuthorLink(GetAuthorURL());
    }
    // The scene block holds the heading alone and is closed before the clips are written, so clips
    // are siblings of the scene block and not its children.
    AppendLine(1, u"--><div class=\"scene " + GetSceneClass(shot) + u"\">");
    AppendLine(2, u"<h3>");
    // The case without an anchor needs an author logo: without one, the link is still the site
    // address set above.
    if (authorLogo && link.IsEmpty()) {
        AppendLine(2, u"<img src=\"" + logo + u"\" alt=\"\" title=\"\" />");
    } else {
        AppendLine(2, u"<a href=\"" + link + kStyleOpenInNewWindow);
        AppendLine(3, u"<img src=\"" + logo + u"\" alt=\"" + link + u"\" title=\"" + link + u"\" />");
        AppendLine(2, u"</a>");
    }
    AppendLine(2, StylePageText(kStyleTextScene) + cWString::Format(u" %d/%d", s + 1, n));
    AppendLine(2, u"</h3>");
    AppendLine(1, kStyleFloatComment);
    for (int32_t c = 0; c < shot->CountDrawings(); ++c) {
        const int32_t code = BuildClip(shot->GetDrawing(c));
        if (code != 0)
            return code;
    }
    return 0;
}

int32_t cExportHTMLSingle::BuildClip(cDrawing* clip) {
    cShot* shot = clip->mShot;
    cStoryboard* document = GetStoryboard();
    const int32_t c = shot != nullptr ? shot->GetDrawingIndex(clip) : 0;
    const int32_t m = shot != nullptr ? shot->CountDrawings() : 0;
    const int32_t s = document != nullptr ? document->GetShotIndex(shot) : 0;
    const int32_t n = document != nullptr ? document->CountShots() : 0;
    // The clip's name is project text like any other: it is escaped, so that a name such as <b> shows as written.
    cWString title = StyleEscaped(clip->GetTitle(false));
    // Once some clip in the document has a title, untitled clips get a no-break space so that
    // their title row keeps its height. When no clip has one, the value stays empty.
    if (title.IsEmpty() && AnyStyleClipNamed(document))
        title = kExportNoBreakSpace;
    const cWString separator = cWString(u"<span class=\"sep\">:") + kExportNoBreakSpace + u"</span></span>";
    // Writes a label and value row of the header. As with the page header's properties, the caller
    // escapes the value; the number pairs below need no escaping.
    auto item = [&](const char16_t* itemClass, uint32_t label, const cWString& value) {
        AppendLine(3, cWString(u"<div class=\"") + itemClass + u"\">");
        AppendLine(4, u"<span class=\"label\">" + StylePageText(label) + separator);
        AppendLine(4, u"<span class=\"value\">" + value + u"</span>");
        AppendLine(3, u"</div>");
    };
    // Indexes start at 0, so the first clip of a scene gets clip_pair and the second clip_impair.
    // The scene classes alternate in the same way.
    AppendLine(1, u"--><div class=\"clip " + GetClipClass(clip) + u" " + GetClipInnerLayoutClass(clip) +
                      ((c & 1) != 0 ? u" clip_impair" : u" clip_pair") +
                      ((s & 1) != 0 ? u" clip_scene_impair" : u" clip_scene_pair") + u"\">");
    // The "No Clip" block is written for shown clips as well; the class header-empty-clip on the
    // header is what marks a hidden one.
    AppendLine(2, cWString(u"<div class=\"header") + (clip->IsHidden() ? u" header-empty-clip" : u"") + u"\">");
    AppendLine(3, u"<div class=\"empty\">");
    AppendLine(4, u"<span class=\"value\">No Clip</span>");
    AppendLine(3, u"</div>");
    item(u"title", kStyleTextTitle, title);
    item(u"no_scene", kStyleTextSceneNumber, cWString::Format(u"%d/%d", s + 1, n));
    item(u"no_clip", kStyleTextClipNumber, cWString::Format(u"%d/%d", c + 1, m));
    item(u"duration", kStyleTextDuration, StyleEscaped(StyleClipDurationText(clip)));
    AppendLine(2, u"</div><!--");

    const int32_t code = BuildPreview(clip);
    if (code != 0)
        return code;

    static const char16_t* const kCommentClasses[3] = {u"action", u"dialog", u"notes"};
    const cWString values[3] = {clip->GetAction(), clip->GetDialog(), clip->GetNote()};
    AppendLine(2, u"--><div class=\"comments\">");
    // The three comments are written whatever the display mask says; in this method the mask works
    // through the layout class alone. The first block has no "-->" and the last opens no comment,
    // because they stand at the ends of the chain.
    for (int32_t i = 0; i < 3; ++i) {
        AppendLine(3, cWString(i == 0 ? u"<div class=\"" : u"--><div class=\"") + kCommentClasses[i] + u"\">");
        // A hidden clip keeps its three blocks, with empty headings and blank values, so its
        // column has the same structure as its neighbours.
        if (clip->IsHidden()) {
            AppendLine(4, u"<h5></h5>");
            AppendLine(4, cWString(u"<div class=\"value\">") + kExportNoBreakSpace + u"</div>");
        } else {
            cWString value = StyleEscaped(values[i]);
            if (value.IsEmpty())
                value = kExportNoBreakSpace;
            AppendLine(4, u"<h5>");
            AppendLine(5, StylePageText(kStyleTextCommentHeadings[i]));
            AppendLine(4, u"</h5>");
            AppendLine(4, u"<div class=\"value\">" + value + u"</div>");
        }
        AppendLine(3, i < 2 ? u"</div><!--" : u"</div>");
    }
    AppendLine(2, u"</div>");
    AppendLine(1, kStyleFloatComment);
    return 0;
}

int32_t cExportHTMLSingle::BuildPreview(cDrawing* clip) {
    cShot* shot = clip->mShot;
    cStoryboard* document = GetStoryboard();
    const int32_t c = shot != nullptr ? shot->GetDrawingIndex(clip) : 0;
    const int32_t s = document != nullptr ? document->GetShotIndex(shot) : 0;
    // The name must come from the same indexes as in WritePage, or the page points to images that
    // do not exist.
    const cWString name = StyleEscaped(GetClipImageName(s, c));
    const cWString folder = StyleFolderReference(GetImageFolderName());
    AppendLine(2, u"--><div class=\"preview\">");
    if (clip->IsHidden()) {
        AppendLine(4, u"<img src=\"" + folder + u"/" + name + u".png\" alt=\"\" />");
    } else {
        // An animated clip shows the still, swaps to the .gif while the mouse is over it, and
        // links to the .gif. The handlers find the other file by its extension, so both files
        // share one base name.
        const bool animation = HasAnimation(clip);
        const cWString still = folder + u"/" + name + u".jpg";
        const cWString target = animation ? folder + u"/" + name + u".gif" : still;
        AppendLine(3, u"<a href=\"" + target + kStyleOpenInNewWindow);
        AppendLine(4, u"<img src=\"" + still + u"\" alt=\"" + name + u"\" title=\"" + name + u"\" " +
                          (animation ? u"onmouseover=\"ImageJPGToAnimGIF(this);\" "
                                       u"onmouseout=\"AnimGIFToImageJPG(this);\" "
                                     : u"") +
                          u"/>");
        AppendLine(3, u"</a>");
    }
    AppendLine(2, u"</div><!--");
    return 0;
}

int32_t cExportHTMLSingle::WritePage() {
    // The base class's part runs first, and no image is made when it fails.
    int32_t code = cExportHTML::WritePage();
    if (code != 0)
        return code;
    const cFilePath images = GetImageFolderPath();
    if (!images.MakeDirectory(true, 0777))
        return FourCC("mkdi");
    cStoryboard* document = GetStoryboard();
    // Progress is counted in frames rather than clips, since the time for an animation grows with
    // its length.
    int32_t total = 0;
    for (int32_t s = 0; document != nullptr && s < document->CountShots(); ++s) {
        cShot* shot = document->GetShot(s);
        for (int32_t c = 0; c < shot->CountDrawings(); ++c)
            total += shot->GetDrawing(c)->GetDuration();
    }
    {
        // The inner block ends the gauge, and so hides its bar, before the logos are written; a
        // stop by the user also passes through its destructor.
        cStylePageGauge gauge(total);
        int32_t done = 0;
        for (int32_t s = 0; document != nullptr && s < document->CountShots(); ++s) {
            cShot* shot = document->GetShot(s);
            for (int32_t c = 0; c < shot->CountDrawings(); ++c) {
                cDrawing* clip = shot->GetDrawing(c);
                cFilePath path(images);
                // The path has no extension yet; WriteClipImages adds .png, .jpg or .gif.
                path.AppendComponent(GetClipImageName(s, c));
                WriteClipImages(clip, path);
                done += clip->GetDuration();
                // Positions start at 0, so clips of 10 and 20 frames report 9 and 29 of 30. After
                // a stop the images written so far stay in the folder and the logos are not made.
                if (gauge.Reached(done - 1))
                    return FourCC("stop");
            }
        }
    }
    const cFilePath& templates = GetTemplateFolder();
    auto inImages = [&images](const char16_t* name) { return cFilePath::CombineText(images, name); };
    WriteScaledLogo(cFilePath::CombineText(templates, u"logo.png"), 30, inImages(u"logo.png"));
    WriteScaledLogo(GetAuthorLogoSmall(), 30, inImages(u"logo_author.png"));
    WriteScaledLogo(cFilePath::CombineText(templates, u"banner.png"), 75, inImages(u"banner.png"));
    WriteScaledLogo(GetAuthorLogoBig(), 75, inImages(u"banner_author.png"));
    return 0;
}

void cExportHTMLSingle::FitRegion(int32_t x, int32_t y, int32_t width, int32_t height, double pixelAspectRatio,
                                  int32_t boxWidth, int32_t boxHeight, int32_t& outX, int32_t& outY, int32_t& outWidth,
                                  int32_t& outHeight) const {
    FitRegionToBox(x, y, width, height, pixelAspectRatio, boxWidth, boxHeight, &outX, &outY, &outWidth, &outHeight);
}

void cExportHTMLSingle::DrawClipFrame(cDrawing* clip, cRGBABlock* frame, int32_t x, int32_t y, int32_t width,
                                      int32_t /*height*/, double pixelAspectRatio, cRGBABlock* preview) const {
    if (preview == nullptr || !preview->HasPixels())
        return;
    // The background comes first because the fitted region may reach beyond the frame, and those
    // margins are not covered by the drawing below.
    if (clip->GetContent() != nullptr)
        clip->GetContent()->FillBackground(*preview);
    const int32_t view = GetClipPreviewImageView();
    if ((view != 0 && view != 1 && view != 3) || frame == nullptr || width <= 0)
        return;
    const double s = double(preview->Width()) / double(width);
    // Rounds the negated offset to the nearest pixel. The floor matters below zero, where a cast
    // would cut towards 0: an x of 16 at scale 0.1 gives -1.1, and the floor makes it -2, the
    // rounding of -1.6.
    const int32_t dx = int32_t(std::floor(0.5 - x * s));
    const int32_t dy = int32_t(std::floor(0.5 - y * s * pixelAspectRatio));
    // The whole frame is drawn, shifted so that the region's corner falls on the preview's corner.
    // For a region 1932 wide starting at -6 and a preview of 220, a frame of 1920 lands at x 1
    // with width 219.
    const int32_t dw = int32_t(frame->Width() * s + 0.5);
    const int32_t dh = int32_t(frame->Height() * s * pixelAspectRatio + 0.5);
    frame->ScaleToRect(0, preview, 0, dx, dy, dw, dh, 0);
}

void cExportHTMLSingle::DrawCameraOverlay(cDrawing* clip, int32_t x, int32_t y, int32_t width, int32_t height,
                                          cRGBABlock* preview) const {
    const int32_t view = GetClipPreviewImageView();
    if ((view != 1 && view != 3) || preview == nullptr || clip->GetContent() == nullptr)
        return;
    // Takes the region in document units and maps it onto the preview itself, so pass the same
    // region as to DrawClipFrame, or path and picture drift apart.
    DrawCameraPathOnImage(*preview, *clip->GetContent(), x, y, width, height, 0xFFFF8080u, 0xFFFF0000u, 0xFF0000FFu);
}

int32_t cExportHTMLSingle::WriteClipImages(cDrawing* clip, const cFilePath& base) {
    cFilePath path(base);
    if (clip->IsHidden()) {
        path.SetExtensionName(u"png");
        // An image that exists is kept, here and for the .jpg and .gif below. A clip changed since
        // then gets new images only after the old files are gone.
        if (!path.Exists()) {
            cRGBABlock blank(10, 10);
            SavePng32(path, &blank, -1);
        }
        return 0;
    }
    cMultiProject* content = clip->GetContent();
    cStoryboard* document = clip->GetStoryboard();
    if (content == nullptr || document == nullptr)
        return 0;
    const double pa = document->GetPixelAspectRatio();
    // View 2 frames nothing of its own: its still shows the whole document frame, as view 0 does.
    const int32_t view = GetClipPreviewImageView() == 2 ? 0 : GetClipPreviewImageView();
    const cPreviewFraming framing(clip, view);
    cClipLayout layout(clip, CountDisplayedComments(GetClipDisplayComments()), GetClipOrientation(),
                       GetClipPreviewSize());
    // The kind has to be set before Compute, which reads it; the image box then gives the pixel
    // size for the still and the animation.
    layout.mKind = ChooseClipLayoutKind(clip, framing, layout);
    layout.Compute();
    const int32_t imageWidth = layout.mImageBox.Width();
    const int32_t imageHeight = layout.mImageBox.Height();
    // Either box side at 0 would break the division in FitRegionToBox, and an empty extent has
    // nothing to show. The clip is passed over with 0, so the export goes on.
    if (imageWidth <= 0 || imageHeight <= 0 || framing.mExtent.width <= 0 || framing.mExtent.height <= 0)
        return 0;
    // The region is widened to the image's shape first, so that one scale serves both directions
    // and the picture is not stretched.
    int32_t cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
    FitRegion(framing.mExtent.x, framing.mExtent.y, framing.mExtent.width, framing.mExtent.height, pa, imageWidth,
              imageHeight, cropX, cropY, cropWidth, cropHeight);

    path.SetExtensionName(u"jpg");
    if (!path.Exists()) {
        cRGBABlock frame(content->mWidth, content->mHeight);
        clip->ComposeFrame(content->mCurrentFrame + clip->GetMarkInFrame(), frame, kComposeWithBackground);
        cRGBABlock preview(imageWidth, imageHeight);
        // The order counts: the frame covers the background, and the camera path is drawn on top
        // of the frame.
        DrawClipFrame(clip, &frame, cropX, cropY, cropWidth, cropHeight, pa, &preview);
        DrawCameraOverlay(clip, cropX, cropY, cropWidth, cropHeight, &preview);
        WriteJpegFile(80, path.GetNarrowText(), &preview);
    }

    path.SetExtensionName(u"gif");
    if (path.Exists() || !HasAnimation(clip))
        return 0;
    // Passes on the size and kind found for the still, so both files have the same dimensions even
    // when the animation uses another view.
    WriteClipAnimation(*this, clip, path, imageWidth, imageHeight, layout.mKind);
    return 0;
}
