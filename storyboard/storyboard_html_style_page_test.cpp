#include "storyboard/storyboard_html_style_page.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"

namespace {

struct cBoxSize {
    int32_t w, h, ow, oh;
};

void ExpectBox(const cCSSBox& box, cBoxSize size, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(box.Width(), size.w);
    EXPECT_EQ(box.Height(), size.h);
    EXPECT_EQ(box.OuterWidth(), size.ow);
    EXPECT_EQ(box.OuterHeight(), size.oh);
}

TEST(StyleBoxModel, SettersKeepOrGrowTheOuterSize) {
    cCSSBox box;
    EXPECT_EQ(Narrow(box.MarginRule()), "\tmargin: 2px 2px 2px 2px;\n");
    EXPECT_EQ(Narrow(box.BorderWidthRule()), "\tborder-width: 1px 1px 1px 1px;\n");
    EXPECT_EQ(Narrow(box.PaddingRule()), "\tpadding: 2px 2px 2px 2px;\n");

    box.SetOuterWidth(100);
    box.SetHeight(20);
    box.SetPadding(5, kCSSSidesAll, 1);
    EXPECT_EQ(box.OuterWidth(), 100);
    EXPECT_EQ(box.OuterHeight(), 30);
    EXPECT_EQ(box.Width(), 84);
    EXPECT_EQ(box.Height(), 14);

    // No content height to give up: the outer height grows instead.
    cCSSBox empty;
    empty.SetOuterWidth(100);
    empty.SetPadding(5, kCSSSidesAll, 1);
    EXPECT_EQ(empty.Height(), 0);
    EXPECT_EQ(empty.OuterHeight(), 16);

    // keepOuter other than 1 moves the outer size; masks out of the set change nothing.
    cCSSBox grow;
    grow.SetMargin(7, kCSSSideLeft, 0);
    grow.SetMargin(9, 3, 1);
    grow.SetBorder(9, 0);
    EXPECT_EQ(grow.OuterWidth(), 7 + 1 + 2 + 2 + 1 + 2);
    EXPECT_EQ(Narrow(grow.MarginRule()), "\tmargin: 2px 2px 2px 7px;\n");
    EXPECT_EQ(grow.GetMargin(kCSSSidesHorizontal), 9);
    EXPECT_EQ(grow.GetMargin(kCSSSidesVertical), 4);
    EXPECT_EQ(grow.GetMargin(kCSSSidesAll), 0);
    EXPECT_EQ(grow.GetPadding(kCSSSideBottom), 2);

    cCSSBox zero;
    zero.SetOuterWidth(0);
    EXPECT_EQ(zero.OuterWidth(), 0);
    EXPECT_EQ(Narrow(zero.MarginRule()), "\tmargin: 2px 0px 2px 0px;\n");
    zero.SetWidth(-5);
    EXPECT_EQ(zero.Width(), 0);
}

TEST(StyleBoxModel, PreviewSizeFollowsOrientationAndSize) {
    struct cCase {
        int32_t orientation, size, w, h;
    } cases[] = {{1, 0, 132, 74},  {1, 1, 220, 123}, {1, 2, 330, 185}, {0, 0, 171, 96},
                 {0, 1, 285, 160}, {0, 2, 428, 240}, {1, 9, 0, 0},     {2, 1, 0, 0}};
    for (const cCase& c : cases) {
        cClipLayout layout(nullptr, 3, c.orientation, c.size);
        EXPECT_EQ(layout.mPreviewWidth, c.w) << c.orientation << "/" << c.size;
        EXPECT_EQ(layout.mPreviewHeight, c.h) << c.orientation << "/" << c.size;
    }
}

TEST(StyleBoxModel, VerticalNormalBlock) {
    cClipLayout layout(nullptr, 3, 1, 1);
    layout.Compute();
    ExpectBox(layout.mImageBox, {220, 123, 228, 131}, "image");
    ExpectBox(layout.mPreviewBox, {228, 131, 238, 139}, "preview");
    ExpectBox(layout.mHeaderBox, {228, 70, 238, 80}, "header");
    ExpectBox(layout.mCommentsBox, {228, 270, 238, 278}, "comments");
    EXPECT_EQ(layout.mCommentsBox.GetPadding(kCSSSideBottom), 4);
    ExpectBox(layout.mItemBox, {224, 86, 228, 90}, "item");
    ExpectBox(layout.mClipBox, {238, 497, 246, 505}, "clip");
}

TEST(StyleBoxModel, HorizontalBlocks) {
    cClipLayout normal(nullptr, 3, 0, 1);
    normal.Compute();
    ExpectBox(normal.mHeaderBox, {140, 168, 150, 178}, "header");
    ExpectBox(normal.mImageBox, {285, 160, 293, 168}, "image");
    ExpectBox(normal.mPreviewBox, {293, 168, 303, 178}, "preview");
    ExpectBox(normal.mCommentsBox, {594, 168, 606, 178}, "comments");
    EXPECT_EQ(normal.mCommentsBox.GetPadding(kCSSSideRight), 4);
    ExpectBox(normal.mItemBox, {194, 164, 198, 168}, "item");
    ExpectBox(normal.mClipBox, {1059, 178, 1067, 186}, "clip");

    cClipLayout wide(nullptr, 3, 0, 1);
    wide.mKind = 1;
    wide.Compute();
    EXPECT_EQ(wide.mClipBox.Width(), 1059);
    EXPECT_EQ(wide.mClipBox.Height(), 364);
    EXPECT_EQ(wide.mHeaderBox.Width(), 140);
    EXPECT_EQ(wide.mHeaderBox.Height(), 354);
    EXPECT_EQ(wide.mPreviewBox.Width(), 899);
    EXPECT_EQ(wide.mPreviewBox.Height(), 172);
    EXPECT_EQ(wide.mPreviewBox.GetMargin(kCSSSideLeft), 152);
    EXPECT_EQ(wide.mCommentsBox.Width(), 897);
    EXPECT_EQ(wide.mCommentsBox.Height(), 174);
    EXPECT_EQ(wide.mCommentsBox.GetMargin(kCSSSideLeft), 152);
    EXPECT_EQ(wide.mCommentsBox.GetMargin(kCSSSideTop), 0);
    EXPECT_EQ(wide.mItemBox.Width(), 295);
    EXPECT_EQ(wide.mItemBox.Height(), 170);
}

TEST(StyleBoxModel, VerticalWithoutComments) {
    cClipLayout normal(nullptr, 0, 1, 1);
    normal.Compute();
    EXPECT_EQ(normal.mItemBox.OuterHeight(), 0);
    EXPECT_EQ(normal.mItemBox.GetPadding(kCSSSidesVertical), 0);

    cClipLayout tall(nullptr, 0, 1, 1);
    tall.mKind = 2;
    tall.Compute();
    EXPECT_EQ(tall.mCommentsBox.OuterWidth(), 0);
    EXPECT_EQ(tall.mPreviewBox.OuterWidth(), tall.mHeaderBox.OuterWidth());
    EXPECT_EQ(tall.mClipBox.Width(), tall.mHeaderBox.OuterWidth());

    // Out-of-range kinds compute nothing.
    cClipLayout odd(nullptr, 3, 1, 1);
    odd.mKind = 4;
    odd.Compute();
    EXPECT_EQ(odd.mClipBox.Width(), 0);
}

TEST(StyleBoxModel, LayoutClassTexts) {
    EXPECT_EQ(Narrow(MakeClipLayoutClassText(1, 0)),
              "clip-inner-layout-vertical-1-1 clip-inner-layout-header-top clip-inner-layout-comments-vertical");
    EXPECT_EQ(Narrow(MakeClipLayoutClassText(0, 3)), "clip-inner-layout-horizontal-2-2 "
                                                     "clip-inner-layout-header-left clip-inner-layout-comments-horizontal");
    EXPECT_TRUE(MakeClipLayoutClassText(2, 0).IsEmpty());
}

TEST(StyleBoxModel, FitRegionCentresTheBoxShape) {
    struct cCase {
        int32_t boxW, boxH, x, y, w, h;
    } cases[] = {{285, 160, -2, 0, 1924, 1080}, {160, 160, 0, -420, 1920, 1920}};
    for (const cCase& c : cases) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        FitRegionToBox(0, 0, 1920, 1080, 1.0, c.boxW, c.boxH, &x, &y, &w, &h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

const cWString& StyleOptionText(uint32_t id) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(id);
    if (found == texts.end())
        found = texts.emplace(id, cWString::Format(u"T%u", unsigned(id))).first;
    return found->second;
}

class StyleOptionTexts : public testing::Test {
protected:
    void SetUp() override { nBase::nUserInteraction::SetLocalizedTextHook(&StyleOptionText); }
    void TearDown() override { nBase::nUserInteraction::SetLocalizedTextHook(nullptr); }
};

TEST_F(StyleOptionTexts, NamesAndDescriptions) {
    cStyleOptions options;
    EXPECT_EQ(Narrow(MakeStyleDefaultName(options)), "T9580413 - T9580417 - T9580427 - T9580438 - T9580439");
    EXPECT_EQ(Narrow(MakeStyleDescription(options)), "T9580412: T9580413\nT9580416: T9580417\nT9580425: T9580427\n"
                                                     "T9580436: T9580438\nT9580441: T9580439");
    options.clipPreviewAnimationView = 1;
    EXPECT_EQ(Narrow(MakeStyleDefaultName(options)), "T9580413 - T9580417 - T9580427 - T9580438");

    options.clipDisplayInfos = 5;
    EXPECT_EQ(Narrow(MakeStyleHiddenList(options)), "T9580332");
    EXPECT_EQ(Narrow(MakeStyleDefaultName(options)), "T9580413 - T9580417 - T9580427 - T9580438 - T9580322(T9580332)");
    options.clipDisplayInfos = 0;
    options.clipDisplayComments = 0;
    EXPECT_EQ(Narrow(MakeStyleHiddenList(options)), "T9580324-T9580326");
    options.clipDisplayComments = 2;
    EXPECT_EQ(Narrow(MakeStyleHiddenList(options)), "T9580324-T9580210-T9580212");

    cStyleOptions horizontal;
    horizontal.clipOrientation = 0;
    horizontal.clipPreviewSize = 9;
    EXPECT_EQ(Narrow(MakeStyleDefaultName(horizontal)), "T9580414 -  - T9580438 - T9580439");
    EXPECT_EQ(Narrow(MakeStyleDescription(horizontal)),
              "T9580412: T9580414\nT9580425: \nT9580436: T9580438\nT9580441: T9580439");
}

TEST(StyleOptionCounts, CommentCount) {
    const int32_t expected[9] = {0, 1, 1, 2, 1, 2, 2, 3, 3};
    for (int32_t mask = 0; mask < 9; ++mask)
        EXPECT_EQ(CountDisplayedComments(mask), expected[mask]) << mask;
    EXPECT_EQ(CountDisplayedComments(-1), 3);
}

} // namespace
