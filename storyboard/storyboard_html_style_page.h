#pragma once
// The style page of the storyboard's HTML export: the pixel geometry of its clip blocks (a small box model whose
// sizes the style sheets write), the framing of a clip's preview, the choice of a clip block's layout kind, and the
// texts derived from a page style's options (default style name, description, hidden list).
//
// The page class itself (cStoryboard::cExportHTMLSingle) is declared in storyboard_html_export.h; the bodies of its
// style options, header, scene and clip blocks, preview links and image writing live in
// storyboard_html_style_page.cpp.
#include <cstdint>

#include "document/document.h"
#include "foundation/wide_string.h"

class cRGBABlock;

// The sides a box operation changes: one side, two opposite ones or all four.
enum : int32_t {
    kCSSSideTop = 1,
    kCSSSideRight = 2,
    kCSSSideBottom = 4,
    kCSSSideLeft = 8,
    kCSSSidesVertical = 5,
    kCSSSidesHorizontal = 10,
    kCSSSidesAll = 15,
};

// One block of the page in pixels: margins, borders and paddings around a content size. A new box has margins 2,
// borders 1, paddings 2 and no content.
class cCSSBox {
public:
    // With keepOuter 1 the outer size stays (the content shrinks or grows); otherwise the outer size changes. A mask
    // other than those above changes nothing.
    void SetMargin(int32_t value, int32_t sides, int32_t keepOuter = 0);
    void SetBorder(int32_t value, int32_t sides, int32_t keepOuter = 0);
    void SetPadding(int32_t value, int32_t sides, int32_t keepOuter = 0);
    // One side (1, 2, 4, 8) or the sum of two opposite sides (5, 10); 0 for any other mask.
    int32_t GetMargin(int32_t sides) const;
    int32_t GetPadding(int32_t sides) const;

    void SetWidth(int32_t value) { mWidth = value > 0 ? value : 0; }
    void SetHeight(int32_t value) { mHeight = value > 0 ? value : 0; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    int32_t OuterWidth() const;
    int32_t OuterHeight() const;
    // The content takes what the margins, borders and paddings leave of the outer size (never below 0). An outer
    // size of 0 first zeroes those six members.
    void SetOuterWidth(int32_t value);
    void SetOuterHeight(int32_t value);

    // Style sheet lines, top, right, bottom, left: "\tmargin: 1px 2px 3px 4px;\n" and the like.
    cWString MarginRule() const;
    cWString BorderWidthRule() const;
    cWString PaddingRule() const;

    int32_t mMarginLeft = 2;
    int32_t mBorderLeft = 1;
    int32_t mPaddingLeft = 2;
    int32_t mWidth = 0;
    int32_t mPaddingRight = 2;
    int32_t mBorderRight = 1;
    int32_t mMarginRight = 2;
    int32_t mMarginTop = 2;
    int32_t mBorderTop = 1;
    int32_t mPaddingTop = 2;
    int32_t mHeight = 0;
    int32_t mPaddingBottom = 2;
    int32_t mBorderBottom = 1;
    int32_t mMarginBottom = 2;

private:
    void SetSides(int32_t cCSSBox::*top, int32_t cCSSBox::*right, int32_t cCSSBox::*bottom, int32_t cCSSBox::*left,
                  int32_t value, int32_t sides, int32_t keepOuter);
    int32_t GetSides(int32_t cCSSBox::*top, int32_t cCSSBox::*right, int32_t cCSSBox::*bottom, int32_t cCSSBox::*left,
                     int32_t sides) const;
};

// The geometry of one clip block: header, preview (a frame around the image) and comments area with its items, for
// one orientation (1 vertical, 0 horizontal), preview size (0 small, 1 normal, 2 large) and layout kind (0 "1-1",
// 1 "1-2" wider preview, 2 "2-1" taller preview, 3 "2-2" both).
class cClipLayout {
public:
    cClipLayout(cStoryboard::cDrawing* clip, int32_t commentCount, int32_t orientation, int32_t previewSize);

    // The preview size from the base (220 x 123 vertical, 285 x 160 horizontal) scaled by 0.6, 1 or 1.5.
    void ScalePreviewSize(int32_t baseWidth, int32_t baseHeight);
    // Fills the six boxes for the orientation and kind; nothing for values out of range.
    void Compute();

    cStoryboard::cDrawing* mClip;
    int32_t mCommentCount;
    int32_t mOrientation;
    int32_t mPreviewSize;
    int32_t mPreviewWidth = 0;
    int32_t mPreviewHeight = 0;
    int32_t mKind = 0;
    cCSSBox mClipBox;
    cCSSBox mHeaderBox;
    cCSSBox mImageBox;
    cCSSBox mPreviewBox;
    cCSSBox mCommentsBox;
    cCSSBox mItemBox;

private:
    void StackItems();
    void SpreadItems();
    void ComputeVertical();
    void ComputeHorizontal();
};

// What a clip's preview shows, in document pixels: the extent the whole preview must hold, and the camera frame
// (the smallest one over the clip for view 3) to which the preview is fitted. View 0 and 1: the whole document;
// view 3: the camera's travel; a negative view keeps only the clip; any other view leaves both zero.
struct cPreviewRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class cPreviewFraming {
public:
    cPreviewFraming(cStoryboard::cDrawing* clip, int32_t view);

    cStoryboard::cDrawing* mClip;
    cPreviewRect mExtent;
    cPreviewRect mFrame;
};

// The layout kind of a clip's block: 0 for a hidden clip; else 1 or 3 when the framed extent is wider than the
// preview, 2 or 3 when it is taller.
int32_t ChooseClipLayoutKind(cStoryboard::cDrawing* clip, const cPreviewFraming& framing, const cClipLayout& layout);
// The layout classes of a clip block of the orientation and kind: "clip-inner-layout-vertical-1-1
// clip-inner-layout-header-top clip-inner-layout-comments-vertical" and so on; empty for another orientation.
cWString MakeClipLayoutClassText(int32_t orientation, int32_t kind);

// The smallest rectangle of the box's shape (corrected by the pixel aspect) that holds the region, centred on it.
void FitRegionToBox(int32_t regionX, int32_t regionY, int32_t regionWidth, int32_t regionHeight, double pixelAspect,
                    int32_t boxWidth, int32_t boxHeight, int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// A new image of the source's shape scaled to the height (at most 10000 pixels wide), owned by the caller; null
// for a null or empty source or a size that comes to no pixels.
cRGBABlock* ScaleImageToHeight(const cRGBABlock* image, int32_t height);

// The options of one page style and the texts made of them.
struct cStyleOptions {
    int32_t clipOrientation = 1;
    int32_t clipSeparation = 0;
    int32_t clipDisplayInfos = 7;
    int32_t clipPreviewSize = 1;
    int32_t clipPreviewImageView = 1;
    int32_t clipPreviewAnimationView = 2;
    int32_t clipDisplayComments = 7;
};
// The hidden information and comments, joined by "-".
cWString MakeStyleHiddenList(const cStyleOptions& options);
// One line: orientation - separation - size - image view [- animation view] [- hidden (list)].
cWString MakeStyleDefaultName(const cStyleOptions& options);
// One "label: value" line per option, joined by line feeds.
cWString MakeStyleDescription(const cStyleOptions& options);
// Comment texts shown: 0 for mask 0, 1 or 2 for masks with that many bits of the three, 3 otherwise.
int32_t CountDisplayedComments(int32_t commentsMask);
