#include "storyboard/storyboard_html_style_page.h"

#include <algorithm>
#include <cmath>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/user_interaction.h"
#include "image/scaled_blit.h"

// ---- cCSSBox ---------------------------------------------------------------------------------------------------

namespace {

bool IsCSSSideMask(int32_t sides) {
    return sides == kCSSSideTop || sides == kCSSSideRight || sides == kCSSSideBottom || sides == kCSSSideLeft ||
           sides == kCSSSidesVertical || sides == kCSSSidesHorizontal || sides == kCSSSidesAll;
}

cWString FourSidesRule(const char16_t* name, int32_t top, int32_t right, int32_t bottom, int32_t left) {
    return cWString::Format(u"\t%ls: %dpx %dpx %dpx %dpx;\n", name, top, right, bottom, left);
}

} // namespace

void cCSSBox::SetSides(int32_t cCSSBox::*top, int32_t cCSSBox::*right, int32_t cCSSBox::*bottom,
                       int32_t cCSSBox::*left, int32_t value, int32_t sides, int32_t keepOuter) {
    if (!IsCSSSideMask(sides))
        return;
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
    if (keepOuter == 1) {
        SetOuterWidth(outerWidth);
        SetOuterHeight(outerHeight);
    }
}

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
    SetSides(&cCSSBox::mMarginTop, &cCSSBox::mMarginRight, &cCSSBox::mMarginBottom, &cCSSBox::mMarginLeft, value,
             sides, keepOuter);
}

void cCSSBox::SetBorder(int32_t value, int32_t sides, int32_t keepOuter) {
    SetSides(&cCSSBox::mBorderTop, &cCSSBox::mBorderRight, &cCSSBox::mBorderBottom, &cCSSBox::mBorderLeft, value,
             sides, keepOuter);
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
    return GetSides(&cCSSBox::mPaddingTop, &cCSSBox::mPaddingRight, &cCSSBox::mPaddingBottom,
                    &cCSSBox::mPaddingLeft, sides);
}

int32_t cCSSBox::OuterWidth() const {
    return mMarginLeft + mBorderLeft + mPaddingLeft + mWidth + mPaddingRight + mBorderRight + mMarginRight;
}

int32_t cCSSBox::OuterHeight() const {
    return mMarginTop + mBorderTop + mPaddingTop + mHeight + mPaddingBottom + mBorderBottom + mMarginBottom;
}

void cCSSBox::SetOuterWidth(int32_t value) {
    if (value == 0)
        mMarginLeft = mBorderLeft = mPaddingLeft = mPaddingRight = mBorderRight = mMarginRight = 0;
    SetWidth(value - (mMarginLeft + mBorderLeft + mPaddingLeft + mPaddingRight + mBorderRight + mMarginRight));
}

void cCSSBox::SetOuterHeight(int32_t value) {
    if (value == 0)
        mMarginTop = mBorderTop = mPaddingTop = mPaddingBottom = mBorderBottom = mMarginBottom = 0;
    SetHeight(value - (mMarginTop + mBorderTop + mPaddingTop + mPaddingBottom + mBorderBottom + mMarginBottom));
}

cWString cCSSBox::MarginRule() const {
    return FourSidesRule(u"margin", mMarginTop, mMarginRight, mMarginBottom, mMarginLeft);
}

cWString cCSSBox::BorderWidthRule() const {
    return FourSidesRule(u"border-width", mBorderTop, mBorderRight, mBorderBottom, mBorderLeft);
}

cWString cCSSBox::PaddingRule() const {
    return FourSidesRule(u"padding", mPaddingTop, mPaddingRight, mPaddingBottom, mPaddingLeft);
}

// ---- cClipLayout -----------------------------------------------------------------------------------------------

cClipLayout::cClipLayout(cStoryboard::cDrawing* clip, int32_t commentCount, int32_t orientation,
                         int32_t previewSize)
    : mClip(clip), mCommentCount(commentCount), mOrientation(orientation), mPreviewSize(previewSize) {
    mClipBox.SetBorder(0, kCSSSidesAll);
    mImageBox.SetBorder(0, kCSSSidesAll);
    mItemBox.SetMargin(0, kCSSSidesAll);
    mItemBox.SetBorder(0, kCSSSidesAll);
    if (orientation == 1)
        ScalePreviewSize(220, 123);
    else if (orientation == 0)
        ScalePreviewSize(285, 160);
}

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
    cClipLayout tpl(nullptr, n, mOrientation, mPreviewSize);
    if (mKind == 0) {
        mPreviewBox.SetMargin(0, kCSSSideTop);
        mCommentsBox.SetMargin(0, kCSSSidesVertical);
        mItemBox.SetMargin(0, kCSSSideTop);
        mImageBox.SetWidth(mPreviewWidth);
        mPreviewBox.SetWidth(mImageBox.OuterWidth());
        mHeaderBox.SetOuterWidth(mPreviewBox.OuterWidth());
        mCommentsBox.SetOuterWidth(mPreviewBox.OuterWidth());
        mItemBox.SetOuterWidth(mCommentsBox.Width());
        mClipBox.SetWidth(mHeaderBox.OuterWidth());
        mHeaderBox.SetHeight(70);
        mImageBox.SetHeight(mPreviewHeight);
        mPreviewBox.SetHeight(mImageBox.OuterHeight());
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
        mClipBox.SetOuterWidth(2 * tpl.mClipBox.OuterWidth());
        mPreviewBox.SetOuterWidth(mClipBox.Width());
        mImageBox.SetOuterWidth(mPreviewBox.Width());
        mHeaderBox.SetOuterWidth(mPreviewBox.OuterWidth());
        mCommentsBox.SetOuterWidth(mPreviewBox.OuterWidth());
        mItemBox.SetOuterWidth(mCommentsBox.Width());
        mHeaderBox.SetOuterHeight(tpl.mHeaderBox.OuterHeight());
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
        const int32_t m = n > 0 ? 2 : 1;
        mClipBox.SetOuterWidth(m * tpl.mClipBox.OuterWidth());
        mHeaderBox.SetOuterWidth(mClipBox.Width());
        mPreviewBox.SetOuterWidth(mHeaderBox.OuterWidth() / m);
    } else {
        mClipBox.SetOuterWidth((n > 0 ? 3 : 2) * tpl.mClipBox.OuterWidth());
        mHeaderBox.SetOuterWidth(mClipBox.Width());
        mPreviewBox.SetOuterWidth(n > 0 ? (2 * mHeaderBox.OuterWidth()) / 3 : mHeaderBox.OuterWidth());
    }
    mImageBox.SetOuterWidth(mPreviewBox.Width());
    mCommentsBox.SetOuterWidth(n > 0 ? mClipBox.Width() - mPreviewBox.OuterWidth() : 0);
    mItemBox.SetOuterWidth(mCommentsBox.Width());
    mHeaderBox.SetOuterHeight(tpl.mHeaderBox.OuterHeight());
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
        mHeaderBox.SetOuterWidth(150);
        mImageBox.SetWidth(mPreviewWidth);
        mPreviewBox.SetWidth(mImageBox.OuterWidth());
        mCommentsBox.SetOuterWidth(2 * mPreviewBox.OuterWidth());
        SpreadItems();
        mClipBox.SetWidth(mCommentsBox.OuterWidth() + mPreviewBox.OuterWidth() + mHeaderBox.OuterWidth());
        mImageBox.SetHeight(mPreviewHeight);
        mPreviewBox.SetHeight(mImageBox.OuterHeight());
        mHeaderBox.SetOuterHeight(mPreviewBox.OuterHeight());
        mCommentsBox.SetOuterHeight(mPreviewBox.OuterHeight());
        mItemBox.SetOuterHeight(mCommentsBox.Height());
        mClipBox.SetHeight(mPreviewBox.OuterHeight());
        return;
    }
    if (mKind == 2) {
        tpl.Compute();
        mClipBox.SetOuterWidth(tpl.mClipBox.OuterWidth());
        mHeaderBox.SetOuterWidth(tpl.mHeaderBox.OuterWidth());
        mPreviewBox.SetOuterWidth(tpl.mPreviewBox.OuterWidth());
        mImageBox.SetOuterWidth(mPreviewBox.Width());
        mCommentsBox.SetOuterWidth(mClipBox.Width() - mHeaderBox.OuterWidth() - mPreviewBox.OuterWidth());
        SpreadItems();
        mClipBox.SetOuterHeight(2 * tpl.mClipBox.OuterHeight());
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
    mClipBox.SetOuterWidth(tpl.mClipBox.OuterWidth());
    mHeaderBox.SetOuterWidth(tpl.mHeaderBox.OuterWidth());
    mPreviewBox.SetOuterWidth(mClipBox.Width() - mHeaderBox.OuterWidth());
    mImageBox.SetOuterWidth(mPreviewBox.Width());
    mCommentsBox.SetOuterWidth(mClipBox.Width() - mHeaderBox.OuterWidth());
    SpreadItems();
    mPreviewBox.SetMargin(mPreviewBox.GetMargin(kCSSSideLeft) + mHeaderBox.OuterWidth(), kCSSSideLeft);
    mCommentsBox.SetMargin(mCommentsBox.GetMargin(kCSSSideLeft) + mHeaderBox.OuterWidth(), kCSSSideLeft);
    const int32_t parts = mKind == 1 ? 2 : 3;
    if (n > 0)
        mClipBox.SetOuterHeight(parts * tpl.mClipBox.OuterHeight());
    else
        mClipBox.SetOuterHeight((parts - 1) * tpl.mClipBox.OuterHeight());
    mHeaderBox.SetOuterHeight(mClipBox.Height());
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
cPreviewRect FramedCorners(const cPoint2D (&corners)[4]) {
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

cPreviewFraming::cPreviewFraming(cStoryboard::cDrawing* clip, int32_t view) : mClip(clip) {
    if (view < 0 || clip == nullptr)
        return;
    cStoryboard* document = clip->GetStoryboard();
    if (document == nullptr)
        return;
    if (view == 0 || view == 1) {
        mExtent = {0, 0, document->GetWidth(), document->GetHeight()};
        mFrame = mExtent;
        return;
    }
    if (view != 3)
        return;
    const cStoryboardCamera& camera = document->GetCamera();
    const double documentAspect = document->GetPixelAspectRatio();
    const int32_t cameraHeight = int32_t(camera.height * camera.pixelAspectRatio / documentAspect + 0.5);
    mExtent = {0, 0, camera.width, cameraHeight};
    mFrame = mExtent;
    const cMultiProject* content = clip->GetContent();
    if (content == nullptr)
        return;
    const cCameraPath& path = content->mCameraPath;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (path.GetBoundingBox(0.0, 1.0, &minX, &minY, &maxX, &maxY))
        mExtent = {int32_t(minX - 20), int32_t(minY - 20), int32_t(maxX - minX + 40), int32_t(maxY - minY + 40)};
    cPoint2D corners[4];
    if (!path.GetFrameCorners(0.0, corners))
        return;
    auto area = [](const cPoint2D (&c)[4]) { return c[0].Distance(c[1]) * c[1].Distance(c[2]); };
    double smallest = area(corners);
    mFrame = FramedCorners(corners);
    for (int32_t step = 1; step <= 100; ++step) {
        if (!path.GetFrameCorners(double(step) * 0.01, corners))
            continue;
        const double a = area(corners);
        if (a < smallest) {
            smallest = a;
            mFrame = FramedCorners(corners);
        }
    }
}

// ---- Layout kinds and classes ----------------------------------------------------------------------------------

int32_t ChooseClipLayoutKind(cStoryboard::cDrawing* clip, const cPreviewFraming& framing, const cClipLayout& layout) {
    if (clip == nullptr || clip->IsHidden())
        return 0;
    cStoryboard* document = clip->GetStoryboard();
    const double pa = document != nullptr ? document->GetPixelAspectRatio() : 1.0;
    if (framing.mFrame.width <= 0)
        return 0;
    int32_t fittedWidth = 0, fittedHeight = 0;
    FitSizeKeepAspect(framing.mFrame.width, framing.mFrame.height, pa, layout.mPreviewWidth, layout.mPreviewHeight,
                      1.0, &fittedWidth, &fittedHeight);
    const double s = double(fittedWidth) / double(framing.mFrame.width);
    const int32_t ew = int32_t(framing.mExtent.width * s + 0.5);
    const int32_t eh = int32_t(int32_t(pa * framing.mExtent.height + 0.5) * s + 0.5);
    if (ew > layout.mPreviewWidth)
        return eh > layout.mPreviewHeight ? 3 : 1;
    return eh > layout.mPreviewHeight ? 2 : 0;
}

cWString MakeClipLayoutClassText(int32_t orientation, int32_t kind) {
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
    const double ratio = double(boxWidth) / double(boxHeight);
    *height = regionHeight;
    *width = int32_t(regionHeight * pixelAspect * ratio + 0.5);
    *y = regionY;
    *x = regionX + regionWidth / 2 - *width / 2;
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

constexpr uint32_t kTextHiddenLabel = 9580322;
constexpr uint32_t kTextNoInfos = 9580324;
constexpr uint32_t kTextNoComments = 9580326;
constexpr uint32_t kInfoTexts[3] = {9580331, 9580332, 9580333};
constexpr uint32_t kCommentTexts[3] = {9580210, 9580211, 9580212};

// Label and value texts of the options; 0 where a value has no text.
struct cOptionTexts {
    uint32_t label;
    uint32_t values[4];
};
constexpr cOptionTexts kOrientationTexts = {9580412, {9580414, 9580413, 0, 0}};
constexpr cOptionTexts kSeparationTexts = {9580416, {9580417, 9580418, 9580419, 0}};
constexpr cOptionTexts kPreviewSizeTexts = {9580425, {9580426, 9580427, 9580428, 0}};
constexpr cOptionTexts kImageViewTexts = {9580436, {9580437, 9580438, 9580439, 9580442}};
constexpr cOptionTexts kAnimationViewTexts = {9580441, {9580437, 9580438, 9580439, 9580442}};

cWString OptionValueText(const cOptionTexts& texts, int32_t value) {
    if (value < 0 || value > 3 || texts.values[value] == 0)
        return cWString();
    return StyleText(texts.values[value]);
}

cWString OptionLine(const cOptionTexts& texts, int32_t value) {
    return StyleText(texts.label) + u": " + OptionValueText(texts, value);
}

bool ShowsEverything(const cStyleOptions& options) {
    return options.clipDisplayInfos == 7 && options.clipDisplayComments == 7;
}

} // namespace

cWString MakeStyleHiddenList(const cStyleOptions& options) {
    cWString list;
    auto add = [&list](uint32_t id) {
        if (!list.IsEmpty())
            list += u"-";
        list += StyleText(id);
    };
    if (options.clipDisplayInfos == 0) {
        add(kTextNoInfos);
    } else {
        for (int32_t bit = 0; bit < 3; ++bit)
            if ((options.clipDisplayInfos & (1 << bit)) == 0)
                add(kInfoTexts[bit]);
    }
    if (options.clipDisplayComments == 0) {
        add(kTextNoComments);
    } else {
        for (int32_t bit = 0; bit < 3; ++bit)
            if ((options.clipDisplayComments & (1 << bit)) == 0)
                add(kCommentTexts[bit]);
    }
    return list;
}

cWString MakeStyleDefaultName(const cStyleOptions& options) {
    cWString name = OptionValueText(kOrientationTexts, options.clipOrientation);
    if (options.clipOrientation == 1)
        name += u" - " + OptionValueText(kSeparationTexts, options.clipSeparation);
    name += u" - " + OptionValueText(kPreviewSizeTexts, options.clipPreviewSize);
    name += u" - " + OptionValueText(kImageViewTexts, options.clipPreviewImageView);
    if (options.clipPreviewAnimationView != options.clipPreviewImageView)
        name += u" - " + OptionValueText(kAnimationViewTexts, options.clipPreviewAnimationView);
    if (!ShowsEverything(options))
        name += u" - " + StyleText(kTextHiddenLabel) + u"(" + MakeStyleHiddenList(options) + u")";
    return name;
}

cWString MakeStyleDescription(const cStyleOptions& options) {
    cWString text = OptionLine(kOrientationTexts, options.clipOrientation);
    if (options.clipOrientation == 1)
        text += u"\n" + OptionLine(kSeparationTexts, options.clipSeparation);
    text += u"\n" + OptionLine(kPreviewSizeTexts, options.clipPreviewSize);
    text += u"\n" + OptionLine(kImageViewTexts, options.clipPreviewImageView);
    if (options.clipPreviewAnimationView != options.clipPreviewImageView)
        text += u"\n" + OptionLine(kAnimationViewTexts, options.clipPreviewAnimationView);
    if (!ShowsEverything(options))
        text += u"\n" + StyleText(kTextHiddenLabel) + u": " + MakeStyleHiddenList(options);
    return text;
}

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
