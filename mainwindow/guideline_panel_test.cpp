// The guideline panel over the current clip's list: adding a kind (at once, or through a placing run that the edit
// button shows), editing by the handles, the rows and their switches, the tool line's buttons and scrolling.
#include "mainwindow/guideline_panel.h"

#include <gtest/gtest.h>

#include "document/library_images.h"
#include "formats/codecs/png_file.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "guidelines/guideline_image.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "guidelines/guideline_curves.h"
#include "guidelines/guideline_frames.h"
#include "guidelines/guideline_vanish.h"
#include "guidelines/guideline_grid.h"
#include "guidelines/guideline_kinds.h"
#include "guidelines/guideline_lines.h"
#include "guidelines/internal/guideline_test_support.h"
#include "mainwindow/guideline_actions.h"
#include "shell/input_queue.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/shape.h"

namespace {

using namespace nGuidelineTest;

class GuidelinePanel : public cGuidelineTest {
protected:
    void SetUp() override {
        cGuidelineTest::SetUp();
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        CreateGuidelinePanel();
        ASSERT_NE(GetGuidelinePanel(), nullptr);
        ASSERT_NE(Panel().GetRequester(), nullptr);
    }
    void TearDown() override {
        delete GetGuidelinePanel();
        EXPECT_EQ(GetGuidelinePanel(), nullptr);
        cGuidelineTest::TearDown();
    }
    cPanelGuideline& Panel() { return *GetGuidelinePanel(); }
    static void Pen(double x, double y, uint32_t buttons) {
        cShape* shape = GetCurrentShape();
        ASSERT_NE(shape, nullptr);
        cPenEvent event(x, y);
        event.buttons = buttons;
        shape->PenEvent(shape, event);
    }
    // A gadget used in a requester: the release event the toolkit sends.
    static void Use(cAIRequester* requester, int32_t gadget, uint32_t code = 201, int32_t value = 0) {
        ASSERT_NE(requester, nullptr);
        cAIPointerEvent pointer;
        pointer.gadget = gadget;
        pointer.value = value;
        requester->SendEvent(code, &pointer);
    }
    cWString EditLabel() { return cAIRequester::GetGadgetText(Panel().GetRequester(), 3); }
};

TEST_F(GuidelinePanel, AKindIsAddedAtOnceOrPlacedWhileTheEditButtonSaysSo) {
    Panel().AddGuideline(kGuidelineGrid);
    ASSERT_EQ(List().GetCount(), 1);
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    EXPECT_EQ(List().GetAt(0)->GetKind(), kGuidelineGrid);

    Panel().AddGuideline(kGuidelineCircle);
    ASSERT_NE(List().GetPending(), nullptr);
    EXPECT_TRUE(nGuidelineActions::IsPlacing());
    EXPECT_TRUE(Panel().GetRequester()->IsGadgetSelected(3));
    // Press at the centre, drag out and release: placed, at the top, and the run is over.
    Pen(100, 100, 0);
    Pen(100, 100, 1);
    Pen(110, 100, 1);
    Pen(140, 100, 1);
    Pen(140, 100, 0);
    EXPECT_FALSE(nGuidelineActions::IsPlacing());
    ASSERT_EQ(List().GetCount(), 2);
    const auto* circle = dynamic_cast<const cGuidelineCircle*>(List().GetAt(0));
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->GetRadius(), 40, 1e-9);
    EXPECT_FALSE(Panel().GetRequester()->IsGadgetSelected(3));

    // Two clicks, the second press coming without a motion before it: the press still sizes the circle.
    Panel().AddGuideline(kGuidelineCircle);
    Pen(300, 200, 0);
    Pen(300, 200, 1);
    Pen(300, 200, 0);
    Pen(300, 260, 1);
    Pen(300, 260, 0);
    ASSERT_EQ(List().GetCount(), 3);
    EXPECT_NEAR(static_cast<const cGuidelineCircle*>(List().GetAt(0))->GetRadius(), 60, 1e-9);
    List().Remove(List().GetAt(0));

    // The edit button while placing ends the run: the unplaced ellipse is dropped.
    Panel().AddGuideline(kGuidelineEllipse);
    EXPECT_TRUE(nGuidelineActions::IsPlacing());
    Use(Panel().GetRequester(), 3);
    EXPECT_FALSE(nGuidelineActions::IsPlacing());
    EXPECT_EQ(List().GetPending(), nullptr);
    EXPECT_EQ(List().GetCount(), 2);

    // Editing: the circle's outline dragged from 40 to 60.
    Use(Panel().GetRequester(), 3);
    EXPECT_TRUE(nGuidelineActions::IsEditing());
    Pen(140, 100, 0);
    Pen(140, 100, 1);
    Pen(160, 100, 1);
    Pen(160, 100, 0);
    EXPECT_NEAR(circle->GetRadius(), 60, 1e-9);
    Panel().ToggleEdit();
    EXPECT_FALSE(nGuidelineActions::IsEditing());
}

TEST_F(GuidelinePanel, RowsSwitchTheirGuidelineAndTheToolLineSwitchesThemAll) {
    auto* grid = Add<cGuidelineGrid>();
    auto* circle = Add<cGuidelineCircle>(cPoint2D(50, 50), 20.0);
    Panel().Rebuild();
    EXPECT_FALSE(List().IsChanged());
    cAIRequester* gridRow = Panel().GetRowRequester(0);
    cAIRequester* circleRow = Panel().GetRowRequester(1);
    ASSERT_NE(gridRow, nullptr);
    ASSERT_NE(circleRow, nullptr);
    // The grid shows no assist switch and no marge line; the circle both.
    EXPECT_FALSE(gridRow->HasGadget(1003));
    EXPECT_FALSE(gridRow->HasGadget(1011));
    EXPECT_TRUE(circleRow->HasGadget(1003));
    EXPECT_TRUE(circleRow->HasGadget(1011));
    EXPECT_EQ(cPanelGuideline::RowHeight(*grid), 17 + 2 + 17 + 2 + 2);
    // Header, opacity, marge, centre x and y, radius, separator.
    EXPECT_EQ(cPanelGuideline::RowHeight(*circle), 17 + 2 + 5 * 19 + 2);

    Use(circleRow, 1001);
    EXPECT_FALSE(circle->IsVisible());
    EXPECT_TRUE(List().IsChanged());
    Use(circleRow, 1000);
    EXPECT_TRUE(circle->IsCollapsed());
    EXPECT_EQ(cPanelGuideline::RowHeight(*circle), 23);
    // Opacity by the spinner, marge by its field (negative values become 0).
    Use(gridRow, 1009, 212, -55);
    EXPECT_EQ(grid->GetAlpha(), 73);
    cAIRequester::SetStringGadgetText(circleRow, 1011, cWString(u"-4"));
    Use(circleRow, 1011);
    EXPECT_EQ(circle->GetMarge(), 0);

    // Collapse-all expands everything while one row is collapsed, then collapses everything.
    Use(Panel().GetRequester(), 4);
    EXPECT_FALSE(circle->IsCollapsed());
    EXPECT_FALSE(grid->IsCollapsed());
    Use(Panel().GetRequester(), 4);
    EXPECT_TRUE(circle->IsCollapsed());
    EXPECT_TRUE(grid->IsCollapsed());
    Use(Panel().GetRequester(), 5);
    EXPECT_FALSE(List().IsGlobalVisible());
    Use(Panel().GetRequester(), 5);
    Use(Panel().GetRequester(), 6);
    EXPECT_FALSE(List().IsGlobalSnap());

    // The remove button of a row.
    Panel().Rebuild();
    Use(Panel().GetRowRequester(0), 1005);
    ASSERT_EQ(List().GetCount(), 1);
    EXPECT_EQ(List().GetAt(0), circle);
}

// The line's angle spinner shows the angle dial while it is held: pressed it opens at the angle, each step turns the
// angle and the dial, the release closes it. The circle's radius spinner has none.
TEST_F(GuidelinePanel, TheLinesAngleSpinnerHoldsTheDialOpen) {
    auto* line = Add<cGuidelineLineAngle>(cPoint2D(50, 50), 30.0);
    auto* circle = Add<cGuidelineCircle>(cPoint2D(50, 50), 20.0);
    Panel().Rebuild();
    cAIRequester* lineRow = Panel().GetRowRequester(0);
    cAIRequester* circleRow = Panel().GetRowRequester(1);
    ASSERT_NE(lineRow, nullptr);
    ASSERT_NE(circleRow, nullptr);
    Use(lineRow, 2008, 200);
    EXPECT_NE(GetAngleDial(), nullptr);
    Use(lineRow, 2008, 212, 15);
    EXPECT_DOUBLE_EQ(line->GetAngle(), 45.0);
    EXPECT_NE(GetAngleDial(), nullptr);
    Use(lineRow, 2008, 201);
    EXPECT_EQ(GetAngleDial(), nullptr);
    EXPECT_EQ(cAIRequester::GetGadgetText(lineRow, 2007), cWString(u"45.00"));
    Use(circleRow, 2008, 200);
    EXPECT_EQ(GetAngleDial(), nullptr);
    Use(circleRow, 2008, 201);
    (void)circle;
}

// The kinds' own lines: typed numbers (filtered while typing), spinner steps and the lattice switch.
TEST_F(GuidelinePanel, ParameterLinesSetTheirKindsValues) {
    auto* circle = Add<cGuidelineCircle>(cPoint2D(50, 50), 20.0);
    auto* area = Add<cGuidelineSafeArea>();
    auto* one = Add<cGuidelineVanishPoint1>(cPoint2D(10, 10), false);
    Panel().Rebuild();
    cAIRequester* circleRow = Panel().GetRowRequester(0);
    cAIRequester* areaRow = Panel().GetRowRequester(1);
    ASSERT_NE(circleRow, nullptr);
    ASSERT_NE(areaRow, nullptr);
    EXPECT_EQ(cAIRequester::GetGadgetText(circleRow, 2007), cWString(u"20.00"));
    // The radius keeps digits and the point only; typed and confirmed it becomes the radius.
    cAIRequester::SetStringGadgetText(circleRow, 2007, cWString(u"-3x5.5"));
    Use(circleRow, 2007, 106);
    EXPECT_EQ(cAIRequester::GetGadgetText(circleRow, 2007), cWString(u"35.5"));
    Use(circleRow, 2007);
    EXPECT_EQ(circle->GetRadius(), 35.5);
    Use(circleRow, 2002, 212, -60);
    EXPECT_EQ(circle->GetCentre(), cPoint2D(-10, 50));
    EXPECT_EQ(cAIRequester::GetGadgetText(circleRow, 2001), cWString(u"-10.00"));
    // Borders in percent, kept to their ranges.
    cAIRequester::SetStringGadgetText(areaRow, 2001, cWString(u"60"));
    Use(areaRow, 2001);
    EXPECT_DOUBLE_EQ(area->GetOutBorder(), 0.49);
    EXPECT_EQ(cAIRequester::GetGadgetText(areaRow, 2001), cWString(u"49"));
    Use(areaRow, 2005, 212, -20);
    EXPECT_DOUBLE_EQ(area->GetInBorder(), 0.01);
    // The lattice switch and the ray count of the one-point guideline, in sight once the other rows are folded.
    circle->SetCollapsed(true);
    area->SetCollapsed(true);
    Panel().Rebuild();
    cAIRequester* oneRow = Panel().GetRowRequester(2);
    ASSERT_NE(oneRow, nullptr);
    Use(oneRow, 2001);
    EXPECT_TRUE(one->GetGrid());
    EXPECT_TRUE(oneRow->IsGadgetSelected(2001));
    Use(oneRow, 2004, 212, 400);
    EXPECT_EQ(one->GetRayCount(), cGuidelineVanishPoints::kMaxRayCount);
}

// An image guide's row: a picture that could not be read leaves the guide in the list, a typed path reads the
// picture, the centre button puts it in the middle of the clip; a library entry as the source is shown by its name.
TEST_F(GuidelinePanel, AnImageRowTakesAPathAndCentresThePicture) {
    nBase::nUserInteraction::SetWarningHook([](const cWString&, const cWString&) {});
    RegisterImageFormats();
    cTempFolder folder;
    cRGBABlock picture(8, 6);
    const std::string path = folder / "ref.png";
    ASSERT_EQ(SavePng32(cFilePath(Wide(path)), &picture, 6), 1);
    auto* image = Add<cGuidelineImage>(cFilePath(Wide(folder / "gone.png")), 2, cPoint2D(5, 5), 0.0, 1.0, 0);
    EXPECT_EQ(image->GetPicture(), nullptr);
    Panel().Rebuild();
    cAIRequester* row = Panel().GetRowRequester(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->HasGadget(2017));
    cAIRequester::SetStringGadgetText(row, 2001, Wide(path));
    Use(row, 2001);
    EXPECT_NE(image->GetPicture(), nullptr);
    Panel().Rebuild();
    Use(Panel().GetRowRequester(0), 2003);
    EXPECT_EQ(image->GetPosition(), cPoint2D(kWidth / 2, kHeight / 2));

    // A library entry as the source: the field shows its name, and text put there takes no file instead.
    cLibraryImages* library = mDocument->GetLibraryImages();
    cGUID id;
    ASSERT_EQ(library->AddImage(cWString(u"Sheet"), &picture, library->GetRoot()->mId, &id), 0);
    image->SetLibraryEntry(library->FindEntry(id));
    Panel().Rebuild();
    row = Panel().GetRowRequester(0);
    EXPECT_EQ(cAIRequester::GetGadgetText(row, 2001), cWString(u"Sheet"));
    cAIRequester::SetStringGadgetText(row, 2001, Wide(path));
    Use(row, 2001);
    EXPECT_EQ(image->GetLibraryEntry(), library->FindEntry(id));
    nBase::nUserInteraction::SetWarningHook(nullptr);
}

TEST_F(GuidelinePanel, ALongListScrollsWithinItsEnds) {
    for (int32_t i = 0; i < 12; ++i)
        Add<cGuidelineCircle>(cPoint2D(i, i), 5.0);
    Panel().Rebuild();
    EXPECT_EQ(Panel().GetScrollOffset(), 0);
    cAIPointerEvent wheel;
    wheel.value = -3;
    EXPECT_EQ(Panel().GetRequester()->SendEvent(260, &wheel), 42);
    EXPECT_EQ(Panel().GetScrollOffset(), 36);
    Panel().ScrollTo(100000);
    const int32_t last = Panel().GetScrollOffset();
    EXPECT_GT(last, 36);
    EXPECT_LT(last, 12 * cPanelGuideline::RowHeight(*List().GetAt(0)));
    Panel().ScrollTo(-5);
    EXPECT_EQ(Panel().GetScrollOffset(), 0);
    // The rows scrolled out of sight are not built.
    EXPECT_NE(Panel().GetRowRequester(0), nullptr);
    EXPECT_EQ(Panel().GetRowRequester(11), nullptr);
}

} // namespace

namespace {

// The guideline's colour behind an icon, pixel by pixel: opaque pixels stay, transparent ones take the colour, a
// partly covering pixel gains the colour by what it lets through (rounded); colour 0 leaves the icon.
TEST(GuidelineIconTint, TheColourLiesBehindTheIcon) {
    struct cCase {
        cRGBAPixel pixel;
        uint32_t colour;
        cRGBAPixel tinted;
    } const cases[] = {
        {{10, 20, 30, 255}, 0xff0080ffu, {10, 20, 30, 255}},
        {{0, 0, 0, 0}, 0xff0080ffu, {0xff, 0x80, 0x00, 0xff}},
        // Half covered: 64 + 255 x 127 / 255 = 191 for blue, 0 + 128 x 127 / 255 = 64 for green, alpha 128 + 127.
        {{64, 0, 0, 128}, 0xff0080ffu, {191, 64, 0, 255}},
        {{64, 0, 0, 128}, 0u, {64, 0, 0, 128}},
    };
    for (const cCase& c : cases) {
        cRGBABlock icon(1, 1);
        icon.At(0, 0) = c.pixel;
        TintGuidelineIcon(icon, c.colour);
        EXPECT_EQ(icon.At(0, 0), c.tinted) << int(c.pixel.a) << " " << std::hex << c.colour;
    }
}

// A row's opacity line leads with the colour button showing the guideline's colour; the opacity field follows it.
TEST_F(GuidelinePanel, ARowShowsItsColourOnItsButton) {
    auto* circle = Add<cGuidelineCircle>(cPoint2D(50, 50), 20.0);
    circle->SetColor(0xff20c040u);
    Panel().Rebuild();
    cAIRequester* row = Panel().GetRowRequester(0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->HasGadget(1007));
    EXPECT_EQ(cAIRequester::GetGadgetColor(row, 1007) & 0xffffffu, 0x20c040u);
    EXPECT_TRUE(row->HasGadget(1008));
}

} // namespace
