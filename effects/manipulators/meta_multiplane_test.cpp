// The multi-plane camera manipulators through the filter context: the camera view (a camera at the distance where
// the z = 0 plane shows at 1:1), the camera object's outlines per tile mode, its pan, dolly and roll drags, and the
// plane object's moves across the view and in depth.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/manipulators/internal/meta_test_support.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_multiplane.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

class cPlaneLines : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle&) override { lines.push_back({from, to}); }
    std::vector<std::pair<cPoint2D, cPoint2D>> lines;
};

class MetaMultiPlaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 200 x 200 canvas seen at 90 degrees from 100 in front of its centre: z = 0 shows at 1:1.
        mCamera.position = Add(new cParameterPoint3(&mFilter, cWString(u"Eye"), cPathPoint3D{100, 100, 100, 0}, true,
                                                    0, 0, cWString()));
        mCamera.target = Add(new cParameterPoint3(&mFilter, cWString(u"Target"), cPathPoint3D{100, 100, 0, 0}, true,
                                                  0, 0, cWString()));
        mCamera.roll = Add(new cParameterAngle(&mFilter, cWString(u"Roll"), 0, true, 0, 0, cWString()));
        mCamera.fieldOfView =
            Add(new cParameterDouble(&mFilter, cWString(u"Fov"), 90, true, 0, 0, cWString(), cWString(), 1));
    }
    template <class T> T* Add(T* parameter) {
        mFilter.AddParameter(parameter);
        return parameter;
    }
    void Drag(const cPoint2D& from, const std::vector<cPoint2D>& to, uint32_t buttons, uint32_t modifiers) {
        nMetaTest::DragThrough(mContext, mIdentity, from, to, buttons, modifiers);
    }

    nParameterTest::cTestFilter mFilter;
    cPlaneLines mIdentity;
    cMetaHudContext mContext{&mFilter};
    cMPCCameraParameters mCamera;
};

TEST_F(MetaMultiPlaneTest, TheCameraViewShowsTheZeroPlaneAtOneToOneAndTurnsItWithTheRoll) {
    cView3D view;
    BuildCameraView(view, 200, 200, mCamera);
    struct cRow {
        cVector3 point;
        cPoint2D at;
    };
    for (const cRow& row : {cRow{{150, 100, 0}, {150, 100}}, cRow{{100, 40, 0}, {100, 40}},
                            cRow{{150, 100, 50}, {200, 100}}}) {
        const cPoint2D p = view.Project2D(row.point);
        EXPECT_NEAR(p.x, row.at.x, 1e-9);
        EXPECT_NEAR(p.y, row.at.y, 1e-9);
    }
    mCamera.roll->SetValue(90);
    BuildCameraView(view, 200, 200, mCamera);
    const cPoint2D turned = view.Project2D({150, 100, 0});
    EXPECT_NEAR(std::hypot(turned.x - 100, turned.y - 100), 50, 1e-9);
    EXPECT_NEAR(turned.x, 100, 1e-9);
}

TEST_F(MetaMultiPlaneTest, TheCameraDrawsEachPlanePerTileModeAndPansDolliesAndRollsOnDrags) {
    struct cRow {
        int32_t tileMode;
        std::vector<std::pair<cPoint2D, cPoint2D>> lines;
    };
    // A 40 x 20 plane placed at (100, 100): corners (80, 90), (120, 90), (120, 110), (80, 110); V = 10 (P1 - P0) =
    // (400, 0), U = 10 (P3 - P0) = (0, 200).
    const cPoint2D p0{80, 90}, p1{120, 90}, p2{120, 110}, p3{80, 110}, v{400, 0}, u{0, 200};
    for (const cRow& row : {cRow{0, {{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}}},
                            cRow{2, {{p0, p1}, {p1 + u, p2 - u}, {p2, p3}, {p3 - u, p0 + u}}},
                            cRow{3, {{p0 - v, p1 + v}, {p1 + u, p2 - u}, {p2 + v, p3 - v}, {p3 - u, p0 + u}}},
                            cRow{7, {}}}) {
        SCOPED_TRACE(row.tileMode);
        cMPCPlaneRecord plane;
        plane.tileMode = row.tileMode;
        plane.width = 40;
        plane.height = 20;
        plane.x = plane.y = 100;
        cMetaHudContext context(&mFilter);
        context.AddMetaObject(new cFilterStackMetaMPCCamera(tMetaCallable(), 200, 200, mCamera, {plane}));
        cPlaneLines lines;
        context.Draw(lines);
        ASSERT_EQ(lines.lines.size(), row.lines.size());
        for (size_t i = 0; i < lines.lines.size(); ++i) {
            EXPECT_NEAR(lines.lines[i].first.x, row.lines[i].first.x, 1e-9) << i;
            EXPECT_NEAR(lines.lines[i].first.y, row.lines[i].first.y, 1e-9) << i;
            EXPECT_NEAR(lines.lines[i].second.x, row.lines[i].second.x, 1e-9) << i;
            EXPECT_NEAR(lines.lines[i].second.y, row.lines[i].second.y, 1e-9) << i;
        }
    }

    mContext.AddMetaObject(new cFilterStackMetaMPCCamera(tMetaCallable(), 200, 200, mCamera, {}));
    // Anywhere is on the camera: a drag pans the eye and the target against the pointer.
    Drag({50, 50}, {{55, 60}, {60, 70}}, kMetaFirstButton, 0);
    EXPECT_EQ(mCamera.position->Value().x, 90);
    EXPECT_EQ(mCamera.position->Value().y, 80);
    EXPECT_EQ(mCamera.target->Value().y, 80);
    // Shift: the vertical motion dollies both.
    Drag({50, 50}, {{50, 80}}, kMetaFirstButton, kMetaShift);
    EXPECT_EQ(mCamera.position->Value().z, 130);
    EXPECT_EQ(mCamera.target->Value().z, 30);
    EXPECT_EQ(mCamera.position->Value().x, 90);
    // Shift with the right button rolls by the pointer's turn about the clip centre (the origin without a clip);
    // crossing the left does not jump by a whole turn.
    Drag({-100, 10}, {{-100, -10}}, kMetaRightButton, kMetaShift);
    EXPECT_NEAR(mCamera.roll->Value(), -2 * std::atan2(10.0, 100.0) * 180 / M_PI, 1e-9);
}

TEST_F(MetaMultiPlaneTest, APlaneHandleMovesThePlaneWithThePointerAndInDepthWithShift) {
    auto* image = Add(new cParameterImageSource(&mFilter, cWString(u"Image"), cImageSource(), true, 0, 0, cWString()));
    auto* anchor = Add(new cParameterPoint2(&mFilter, cWString(u"Anchor"), cPathPoint2D{0, 0, 0}, true, 0, 0,
                                            cWString()));
    auto* position = Add(new cParameterPoint3(&mFilter, cWString(u"Position"), cPathPoint3D{100, 100, 0, 0}, true,
                                              0, 0, cWString()));
    auto* angle = Add(new cParameterAngle(&mFilter, cWString(u"Angle"), 0, true, 0, 0, cWString()));
    auto* scale = Add(new cParameterBoundedDouble(&mFilter, cWString(u"Scale"), 100, 1, 1000, true, 0, 0, cWString(),
                                                  cWString(), 1));
    ASSERT_GT(image->ValueAddress()->GetSourceWidth(), 0);
    auto* plane = new cFilterStackMetaMPCPlane(tMetaCallable(), nullptr, nullptr, 200, 200, mCamera, image, anchor,
                                               position, angle, scale);
    mContext.AddMetaObject(plane);
    EXPECT_NEAR(plane->ProjectedAnchor().x, 100, 1e-9);
    Drag({100, 100}, {{105, 102}, {110, 105}}, kMetaFirstButton, 0);
    EXPECT_NEAR(position->Value().x, 110, 1e-9);
    EXPECT_NEAR(position->Value().y, 105, 1e-9);
    EXPECT_EQ(position->Value().z, 0);
    Drag({110, 105}, {{110, 125}}, kMetaFirstButton, kMetaShift);
    EXPECT_NEAR(position->Value().z, 20, 1e-9);
    EXPECT_NEAR(position->Value().x, 110, 1e-9);
    // A band round the projected anchor toggles the plane's selection; the camera object never changes its own.
    const cPoint2D at = plane->ProjectedAnchor();
    const bool was = plane->IsSelected();
    EXPECT_TRUE(plane->RubberBandEnd(at - cPoint2D(5, 5), at + cPoint2D(5, 5)));
    EXPECT_NE(plane->IsSelected(), was);
    cFilterStackMetaMPCCamera camera(tMetaCallable(), 200, 200, mCamera, {});
    EXPECT_TRUE(camera.RubberBandEnd({0, 0}, {10, 10}));
    EXPECT_FALSE(camera.IsSelected());
}

} // namespace
