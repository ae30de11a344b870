// The MultiPlaneCamera filter on a real clip of 200 x 100: with the default camera (1000 units in front of the
// z = 0 plane, the field of view that fills the frame with it) one world unit of that plane is one pixel, so a plane
// 1000 units farther moves half as far on screen when the camera moves (parallax) and shows at half its size.
#include "effects/motion/multi_plane_camera_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/motion/multi_plane_camera_3d_view.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "effects/values/image_source.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFMultiPlaneCamera;
using nFilterStack::cFSFMultiPlaneCamera3DView;
using nFilterStack::cParameterGroup;
using nFilterStack::nFSFMPCLOCAL::cPlaneArray;

constexpr int32_t kMpcWidth = 200;
constexpr int32_t kMpcHeight = 100;
constexpr cRGBAPixel kMpcRed{0, 0, 255, 255};
constexpr cRGBAPixel kMpcHalfRed{0, 0, 128, 128};
constexpr cRGBAPixel kMpcNone{0, 0, 0, 0};

// A plane of the filter's input at the position, scale and opacity in percent.
cParameterGroup* AddPlane(cFSFMultiPlaneCamera& filter, double x, double y, double z, double scale,
                          double opacity = 100) {
    filter.Planes()->CreateItem(0);
    cParameterGroup* plane = filter.Planes()->Plane(filter.Planes()->PlaneCount() - 1);
    cPlaneArray::Position(plane)->SetValue(nFilterStack::cPathPoint3D{x, y, z, 0});
    cPlaneArray::Scale(plane)->SetValue(scale);
    cPlaneArray::Opacity(plane)->SetValue(opacity);
    return plane;
}

bool NearPixel(const cRGBAPixel& a, const cRGBAPixel& b) {
    return std::abs(a.b - b.b) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.r - b.r) <= 2 && std::abs(a.a - b.a) <= 2;
}

class MultiPlaneCameraClip : public cClipTest {
protected:
    void SetUp() override { OpenDocument(kMpcWidth, kMpcHeight, u"Planes"); }

    static std::unique_ptr<cRGBABlock> Render(cFSFMultiPlaneCamera& filter, int32_t fieldMode = 0, int32_t frame = 0) {
        cRGBABlock input(kMpcWidth, kMpcHeight);
        for (int32_t y = 0; y < kMpcHeight; ++y)
            for (int32_t x = 0; x < kMpcWidth; ++x)
                input.At(x, y) = kMpcRed;
        auto out = std::make_unique<cRGBABlock>(kMpcWidth, kMpcHeight);
        cFilterRenderContext context(kMpcWidth, kMpcHeight, 25.0, 1.0, fieldMode, 0, 10, frame, 1.0, false);
        filter.SetTime(frame);
        filter.Render(&input, out.get(), context);
        return out;
    }
};

TEST_F(MultiPlaneCameraClip, ANewFilterFillsTheFrameWithTheZeroPlane) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFMultiPlaneCamera::StaticClassAUID()), cWString(u"MultiPlaneCamera"));
    bool listed = false;
    for (const nFilterStack::cCatalogueEntry& entry : nFilterStack::FilterCatalogue())
        listed = listed || entry.classAUID == cFSFMultiPlaneCamera::StaticClassAUID();
    EXPECT_TRUE(listed) << "the add-filter catalogue offers it";
    EXPECT_NEAR(cFSFMultiPlaneCamera::DefaultFieldOfView(1080), 56.738, 0.0005);

    cFSFMultiPlaneCamera filter(nullptr);
    EXPECT_NEAR(filter.FieldOfView()->Value(), cFSFMultiPlaneCamera::DefaultFieldOfView(kMpcHeight), 1e-9);
    // No plane: a transparent frame.
    std::unique_ptr<cRGBABlock> out = Render(filter);
    EXPECT_EQ(out->At(100, 50), kMpcNone);
    // The input on the zero plane covers the frame exactly.
    AddPlane(filter, 0, 0, 0, 100);
    out = Render(filter);
    for (const cPoint2D p : {cPoint2D{0, 0}, cPoint2D{199, 0}, cPoint2D{0, 99}, cPoint2D{199, 99}, cPoint2D{100, 50}})
        EXPECT_TRUE(NearPixel(out->At(int32_t(p.x), int32_t(p.y)), kMpcRed)) << p.x << "," << p.y;
}

// Two planes a tenth and a fifth of the input's size, one on the zero plane and one 1000 farther at half opacity:
// moving the camera by 60 moves the near one by 60 pixels and the far one by 30.
TEST_F(MultiPlaneCameraClip, TwoPlanesMoveWithTheParallaxOfTheirDepths) {
    cFSFMultiPlaneCamera filter(nullptr);
    AddPlane(filter, 0, 20, 0, 10);
    AddPlane(filter, 0, -60, -1000, 20, 50);
    struct cProbe {
        int32_t x, y;
        cRGBAPixel expected;
    };
    struct cCase {
        double cameraX;
        std::vector<cProbe> probes;
    };
    const std::vector<cCase> cases = {
        // Near plane: 20 x 10 pixels around (100, 70); far plane: 20 x 10 around (100, 20).
        {0,
         {{100, 70, kMpcRed},
          {91, 66, kMpcRed},
          {88, 70, kMpcNone},
          {100, 20, kMpcHalfRed},
          {112, 20, kMpcNone},
          {100, 45, kMpcNone}}},
        // Near around (40, 70), far around (70, 20).
        {60,
         {{40, 70, kMpcRed},
          {100, 70, kMpcNone},
          {70, 20, kMpcHalfRed},
          {100, 20, kMpcNone},
          {82, 20, kMpcNone},
          {61, 20, kMpcHalfRed}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.cameraX);
        filter.CameraPosition()->SetValue(nFilterStack::cPathPoint3D{c.cameraX, 0, 1000, 0});
        const std::unique_ptr<cRGBABlock> out = Render(filter);
        for (const cProbe& probe : c.probes)
            EXPECT_TRUE(NearPixel(out->At(probe.x, probe.y), probe.expected)) << probe.x << "," << probe.y;
    }
}

TEST_F(MultiPlaneCameraClip, PlanesBehindTheCameraOrWithoutOpacityDrawNothing) {
    struct cCase {
        const char* name;
        double z;
        double opacity;
        bool drawn;
    };
    for (const cCase& c : {cCase{"in front", 0, 100, true}, cCase{"behind", 1001, 100, false},
                           cCase{"on the eye's depth", 1000, 100, false}, cCase{"opacity 0", 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        cFSFMultiPlaneCamera filter(nullptr);
        AddPlane(filter, 0, 0, c.z, 100, c.opacity);
        const std::unique_ptr<cRGBABlock> out = Render(filter);
        EXPECT_EQ(out->At(100, 50), c.drawn ? kMpcRed : kMpcNone);
    }
}

// Field mode 1: the odd rows show the plane at the frame, the even rows half a frame later.
TEST_F(MultiPlaneCameraClip, InterlacedRendersDrawEachFieldAtItsOwnTime) {
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFMultiPlaneCamera(&stack);
    stack.AddFilter(filter);
    filter->KeyList()->SetTime(0, false);
    cParameterGroup* plane = AddPlane(*filter, -50, 0, 0, 20);
    cPlaneArray::Position(plane)->ToggleKey();
    filter->KeyList()->SetTime(1, false);
    cPlaneArray::Position(plane)->SetValue(nFilterStack::cPathPoint3D{50, 0, 0, 0});
    const std::unique_ptr<cRGBABlock> out = Render(*filter, 1, 0);
    // At the frame the plane is around x 50, half a frame later around x 100.
    EXPECT_EQ(out->At(50, 51), kMpcRed);
    EXPECT_EQ(out->At(100, 51), kMpcNone);
    EXPECT_EQ(out->At(50, 50), kMpcNone);
    EXPECT_EQ(out->At(100, 50), kMpcRed);
}

TEST_F(MultiPlaneCameraClip, AFocusedDepthOfFieldKeepsTheZeroPlaneSharp) {
    cFSFMultiPlaneCamera filter(nullptr);
    AddPlane(filter, 0, 0, 0, 20);
    const std::unique_ptr<cRGBABlock> sharp = Render(filter);
    filter.DepthOfField()->SetValue(10);
    std::unique_ptr<cRGBABlock> out = Render(filter);
    EXPECT_EQ(out->At(81, 50), sharp->At(81, 50));
    EXPECT_EQ(out->At(78, 50), sharp->At(78, 50));
    // Out of focus by 800 units the edge spreads over 8 pixels.
    filter.FocusDistance()->SetValue(200);
    out = Render(filter);
    EXPECT_NE(out->At(78, 50), kMpcNone);
    EXPECT_LT(out->At(81, 50).a, 255);
}

// The view's flag goes into the saved stack, and a stack saved with it opens the view when loaded; planes keep their
// names and the counter starts again after them.
TEST_F(MultiPlaneCameraClip, AStackKeepsThePlanesAndTheOpenView) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFMultiPlaneCamera(&saved);
    saved.AddFilter(filter);
    for (int32_t i = 0; i < 3; ++i)
        AddPlane(*filter, 10.0 * i, 0, -100.0 * i, 50);
    filter->Action()->SetValueNoKey(cFSFMultiPlaneCamera::kActionView);
    ASSERT_NE(filter->View(), nullptr);
    EXPECT_EQ(filter->Action()->Value(), 0);
    EXPECT_EQ(filter->Action()->Entries()[0], GetLocalizedText(44627));

    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    auto* back = loaded.FilterCount() == 1 ? dynamic_cast<cFSFMultiPlaneCamera*>(loaded.FilterAt(0)) : nullptr;
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->View(), nullptr) << "\"3DViewOpened\" opens the view";
    EXPECT_EQ(back->Action()->Value(), 0);
    ASSERT_EQ(back->Planes()->PlaneCount(), 3);
    EXPECT_EQ(cPlaneArray::Position(back->Planes()->Plane(2))->Value().z, -200.0);
    back->Planes()->CreateItem(0);
    EXPECT_EQ(back->Planes()->Plane(3)->Name(), GetLocalizedText(44612) + u" 4");

    // The action closes it again, and the stack then saves it closed.
    filter->Action()->SetValueNoKey(cFSFMultiPlaneCamera::kActionView);
    EXPECT_EQ(filter->View(), nullptr);
    cConfigFile closed;
    ASSERT_TRUE(saved.Save(closed, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack reloaded(cWString(u"reloaded"));
    ASSERT_TRUE(reloaded.Load(closed, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    EXPECT_EQ(dynamic_cast<cFSFMultiPlaneCamera*>(reloaded.FilterAt(0))->View(), nullptr);
}

TEST_F(MultiPlaneCameraClip, CopyingAPlaneTakesItsChildrenAndResetClearsThePlanes) {
    cFilterStack stack(cWString(u"copy"));
    auto* filter = new cFSFMultiPlaneCamera(&stack);
    stack.AddFilter(filter);
    cParameterGroup* source = AddPlane(*filter, 5, 6, -7, 40, 30);
    cPlaneArray::Rotation(source)->SetValue(12);
    cPlaneArray::TileMode(source)->SetValue(3);
    cPlaneArray::Position(source)->ToggleKey();
    cParameterGroup* copy = AddPlane(*filter, 0, 0, 0, 100);
    filter->Planes()->CopyItem(copy, source, 1);
    EXPECT_EQ(cPlaneArray::Scale(copy)->Value(), 100.0) << "kinds other than 0 copy nothing";
    filter->Planes()->CopyItem(copy, source, 0);
    EXPECT_EQ(cPlaneArray::Position(copy)->Value().z, -7.0);
    EXPECT_EQ(cPlaneArray::Scale(copy)->Value(), 40.0);
    EXPECT_EQ(cPlaneArray::Opacity(copy)->Value(), 30.0);
    EXPECT_EQ(cPlaneArray::Rotation(copy)->Value(), 12.0);
    EXPECT_EQ(cPlaneArray::TileMode(copy)->Value(), 3);
    EXPECT_EQ(cPlaneArray::Position(copy)->KeyCount(), 1);

    filter->CameraPosition()->SetValue(nFilterStack::cPathPoint3D{1, 2, 3, 0});
    filter->Reset();
    EXPECT_EQ(filter->Planes()->PlaneCount(), 0);
    EXPECT_EQ(filter->CameraPosition()->Value().z, 1000.0);
    filter->Planes()->CreateItem(0);
    EXPECT_EQ(filter->Planes()->Plane(0)->Name(), GetLocalizedText(44612) + u" 1");
}

// The import makes a plane of every ticked row, named after it, at its depth and in its colour, and shows the planes
// tab; the manipulators follow the tab: the camera's on the camera tab, one per plane on the planes tab.
TEST_F(MultiPlaneCameraClip, ImportedRowsBecomePlanesAndTheManipulatorsFollowTheTab) {
    cFSFMultiPlaneCamera filter(nullptr);
    std::vector<cFSFMultiPlaneCamera::cImportRow> rows(3);
    rows[0].name = cWString(u"Sky");
    rows[0].depth = -300;
    rows[0].colour = 0xFF00FF00u;
    rows[1].ticked = false;
    rows[2].name = cWString(u"Front");
    filter.ImportLayers(rows);
    ASSERT_EQ(filter.Planes()->PlaneCount(), 2);
    EXPECT_EQ(filter.Planes()->Plane(0)->Name(), cWString(u"Sky"));
    EXPECT_EQ(cPlaneArray::Position(filter.Planes()->Plane(0))->Value().z, -300.0);
    EXPECT_EQ(cPlaneArray::Colour(filter.Planes()->Plane(0))->Value(), (cRGBAPixel{0, 255, 0, 255}));
    EXPECT_EQ(cPlaneArray::Picture(filter.Planes()->Plane(0))->Value().Type(), cImageSource::kTypeLayer);
    EXPECT_EQ(filter.Planes()->Plane(1)->Name(), cWString(u"Front"));
    EXPECT_EQ(filter.Tabs()->Value(), 1);

    filter.ShowCamera();
    std::unique_ptr<nFilterStack::cMetaHudContext> context(filter.CreateHudContext());
    filter.AttachHud(context.get());
    EXPECT_EQ(filter.HandleCount(), 1) << "the camera manipulator";
    EXPECT_EQ(filter.CameraTarget()->Value().z, 0.0) << "the target 1000 in front of the camera";
    filter.ShowPlane(1);
    EXPECT_EQ(filter.HandleCount(), 2) << "one manipulator per plane";
    EXPECT_EQ(filter.Planes()->Value(), 1);
    filter.Planes()->CreateItem(0);
    EXPECT_EQ(filter.HandleCount(), 3);
    filter.Planes()->RemoveCurrent();
    EXPECT_EQ(filter.HandleCount(), 2);
    // The panel's tab editor goes back to the camera.
    filter.Tabs()->SetValueNoKey(0);
    EXPECT_EQ(filter.HandleCount(), 1);
    filter.DetachHud();
    context.reset();
    EXPECT_EQ(filter.HandleCount(), 0);
}

// ---- the 3D view's panes, drawn into pictures of their own -----------------------------------------------------

class MultiPlaneCameraPane : public MultiPlaneCameraClip {
protected:
    void SetUp() override {
        MultiPlaneCameraClip::SetUp();
        mFilter = std::make_unique<cFSFMultiPlaneCamera>(nullptr);
        mView = std::make_unique<cFSFMultiPlaneCamera3DView>(mFilter.get(), mFilter->Planes());
    }
    // Pane 0 in the mode over a picture of the size.
    cFSFMultiPlaneCamera3DView::cPane& PaneOf(int32_t mode, int32_t width, int32_t height) {
        cFSFMultiPlaneCamera3DView::cPane& pane = mView->Pane(0);
        pane.mMode = mode;
        mPicture = std::make_unique<cRGBABlock>(width, height);
        pane.mImage = mPicture.get();
        pane.mImageWidth = width;
        pane.mImageHeight = height;
        return pane;
    }
    void TearDown() override {
        mView->Pane(0).mImage = nullptr;
        mView.reset();
        mFilter.reset();
        MultiPlaneCameraClip::TearDown();
    }
    int64_t Send(cFSFMultiPlaneCamera3DView::cPane& pane, uint32_t code, int32_t offset, double x, double y,
                 int32_t buttons = 1, int32_t modifiers = 0) {
        cAIPointerEvent event;
        event.gadget = pane.Id(offset);
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        event.modifiers = modifiers;
        return pane.OnEvent(nullptr, code, &event);
    }

    std::unique_ptr<cFSFMultiPlaneCamera> mFilter;
    std::unique_ptr<cFSFMultiPlaneCamera3DView> mView;
    std::unique_ptr<cRGBABlock> mPicture;
};

// Top, zoom 1000, a 400 x 400 square: the origin at its centre, the camera 500 in front 100 pixels below it, its cone
// opening upwards; the dashed z = 0 row starts black.
TEST_F(MultiPlaneCameraPane, TheTopPaneShowsTheOriginTheCameraAndItsCone) {
    mFilter->CameraPosition()->SetValue(nFilterStack::cPathPoint3D{0, 0, 500, 0});
    cFSFMultiPlaneCamera3DView::cPane& pane = PaneOf(cFSFMultiPlaneCamera3DView::eViewModeTop, 400, 400);
    pane.mShowFocus = false;
    pane.Redraw();
    const cRGBAPixel background = pane.mImage->At(100, 100);
    const cPoint2D camera = pane.ToPane({0, 0, 500});
    EXPECT_EQ(camera.x, 200);
    EXPECT_EQ(camera.y, 300);
    EXPECT_EQ(pane.ToPane({0, 0, 0}).y, 200);
    EXPECT_EQ(pane.mImage->At(0, 200), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(pane.mImage->At(4, 200), background);
    // The cone: tan(half the field of view) = 0.05, the clip's aspect 2: 0.1 across per unit of depth.
    EXPECT_NE(pane.mImage->At(205, 250), background);
    EXPECT_EQ(pane.mImage->At(205, 350), background);
    EXPECT_EQ(pane.mImage->At(230, 250), background);
}

// A plane dragged 50 pixels right and 25 down in the Top pane of a 500-pixel square moves by +200 in x and +100 in z.
TEST_F(MultiPlaneCameraPane, DraggingAPlaneInTheTopPaneMovesItInXAndZ) {
    AddPlane(*mFilter, 0, 0, 0, 100);
    AddPlane(*mFilter, 0, 0, -2000, 100);
    mFilter->Planes()->SetValue(1);
    cFSFMultiPlaneCamera3DView::cPane& pane = PaneOf(cFSFMultiPlaneCamera3DView::eViewModeTop, 500, 500);
    // The plane at z = 0 is the row through the centre; a press on it selects it in the filter.
    EXPECT_EQ(Send(pane, 200, cFSFMultiPlaneCamera3DView::kArea, 260, 251), 1);
    EXPECT_EQ(pane.mSelection, 0);
    EXPECT_EQ(mFilter->Tabs()->Value(), 1);
    EXPECT_EQ(mFilter->Planes()->Value(), 0);
    Send(pane, 209, cFSFMultiPlaneCamera3DView::kArea, 310, 276);
    Send(pane, 201, cFSFMultiPlaneCamera3DView::kArea, 310, 276);
    const nFilterStack::cPathPoint3D moved = cPlaneArray::Position(mFilter->Planes()->Plane(0))->Value();
    EXPECT_DOUBLE_EQ(moved.x, 200);
    EXPECT_DOUBLE_EQ(moved.z, 100);
    EXPECT_EQ(pane.mSelection, cFSFMultiPlaneCamera3DView::kSelectNone);

    // Shift: the first move of 5 right and 1 down confines the drag to the horizontal.
    Send(pane, 200, cFSFMultiPlaneCamera3DView::kArea, 260 + 50, 251 + 25, 1, 1);
    ASSERT_EQ(pane.mSelection, 0);
    Send(pane, 209, cFSFMultiPlaneCamera3DView::kArea, 315, 277, 1, 1);
    EXPECT_EQ(pane.mDragState, 3);
    Send(pane, 209, cFSFMultiPlaneCamera3DView::kArea, 325, 300, 1, 1);
    Send(pane, 201, cFSFMultiPlaneCamera3DView::kArea, 325, 300);
    EXPECT_DOUBLE_EQ(cPlaneArray::Position(mFilter->Planes()->Plane(0))->Value().z, 100);
}

// The camera and the focus line are picked in the Top pane; an Alt drag with the right button zooms every pane that
// shares the view, the reset button brings it back.
TEST_F(MultiPlaneCameraPane, TheCameraAndTheFocusAreDraggedAndTheViewZooms) {
    mFilter->CameraPosition()->SetValue(nFilterStack::cPathPoint3D{0, 0, 500, 0});
    mFilter->FocusDistance()->SetValue(250);
    mFilter->Tabs()->SetValue(1);
    cFSFMultiPlaneCamera3DView::cPane& pane = PaneOf(cFSFMultiPlaneCamera3DView::eViewModeTop, 400, 400);
    // The camera at row 300, the focus point 250 farther at row 175.
    Send(pane, 200, cFSFMultiPlaneCamera3DView::kArea, 200, 299);
    EXPECT_EQ(pane.mSelection, cFSFMultiPlaneCamera3DView::kSelectCamera);
    EXPECT_EQ(mFilter->Tabs()->Value(), 0);
    Send(pane, 209, cFSFMultiPlaneCamera3DView::kArea, 210, 309);
    Send(pane, 201, cFSFMultiPlaneCamera3DView::kArea, 210, 309);
    EXPECT_DOUBLE_EQ(mFilter->CameraPosition()->Value().x, 50);
    EXPECT_DOUBLE_EQ(mFilter->CameraPosition()->Value().z, 550);

    // The focus row is now at 200 + (550 - 250) / 5 = 260; dragging it 10 pixels up adds 50 to the distance.
    Send(pane, 200, cFSFMultiPlaneCamera3DView::kArea, 20, 261);
    EXPECT_EQ(pane.mSelection, cFSFMultiPlaneCamera3DView::kSelectFocus);
    Send(pane, 209, cFSFMultiPlaneCamera3DView::kArea, 20, 251);
    Send(pane, 201, cFSFMultiPlaneCamera3DView::kArea, 20, 251);
    EXPECT_DOUBLE_EQ(mFilter->FocusDistance()->Value(), 300);

    Send(pane, 200, cFSFMultiPlaneCamera3DView::kArea, 20, 20, 2, 4);
    EXPECT_EQ(pane.mDragState, 1);
    Send(pane, 209, cFSFMultiPlaneCamera3DView::kArea, 30, 20, 2, 4);
    EXPECT_NEAR(mView->mSharedZoom, 1000 / 1.1, 1e-9);
    Send(pane, 201, cFSFMultiPlaneCamera3DView::kResetView, 0, 0);
    EXPECT_EQ(mView->mSharedZoom, 1000.0);
}

} // namespace
