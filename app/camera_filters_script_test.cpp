// Tolvex scripts handed to the headless first instance apply the camera, flare and matte filters to the test
// drawing: each filter, saved with settings of its own in a stack file, is loaded into the effect-stack panel
// (cv_stackload) and applied to the current frame (cv_stackapply).
#include <gtest/gtest.h>

#include <vector>

#include "app/internal/filter_script_test_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/motion/lens_flare_filter.h"
#include "effects/motion/multi_plane_camera_filter.h"
#include "effects/motion/roto_tracking_filter.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;
using nFilterScriptTest::cFilterScriptTest;
using nFilterScriptTest::cScriptedFilter;

class CameraFiltersScriptTest : public cFilterScriptTest {};

TEST_F(CameraFiltersScriptTest, TheCameraAndMatteFiltersLoadedByAScriptRenderTheFrame) {
    const std::vector<cScriptedFilter> filters = {
        // A square matte over the disc: the disc's middle stays, the rest of the frame is cleared.
        {"RotoTracking", "RotoTracking",
         [](cFilterStack* s) {
             auto* f = new cFSFRotoSpline(s);
             f->Shapes()->CreateItem(1);
             auto* points = nFSFRotoSplineLOCAL::cRSArray::Points(f->Shapes()->CurrentShape());
             for (const cPoint2D corner :
                  {cPoint2D{140, 80}, cPoint2D{180, 80}, cPoint2D{180, 120}, cPoint2D{140, 120}}) {
                 points->AddPoint(corner);
                 points->SetPointSharpness(points->PointCount() - 1, 100.0);
             }
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(160, 100), ArgbPixel(0xFF40C040u));
             EXPECT_EQ(frame.At(100, 100), ArgbPixel(0));
             EXPECT_EQ(frame.At(300, 180), ArgbPixel(0));
         }},
        // The drawing on a plane 1000 units behind the zero plane fills the central half of the frame.
        {"MultiPlaneCamera", "MultiPlaneCamera",
         [](cFilterStack* s) {
             auto* f = new cFSFMultiPlaneCamera(s);
             f->Planes()->CreateItem(0);
             nFSFMPCLOCAL::cPlaneArray::Position(f->Planes()->Plane(0))->SetValue(cPathPoint3D{0, 0, -1000, 0});
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(160, 100), ArgbPixel(0xFF40C040u));
             EXPECT_EQ(frame.At(10, 10), ArgbPixel(0));
             EXPECT_EQ(frame.At(300, 180), ArgbPixel(0));
         }},
        // One glow at the light point, a third of the way across and down the frame.
        {"LensFlare", "LensFlare",
         [](cFilterStack* s) {
             auto* f = new cFSFLensFlare(s);
             f->Elements()->CreateItem(nFSFLensFlareLOCAL::cLFArray::kGlow);
             static_cast<cParameterDouble*>(f->Elements()->Element(0)->Child(1))->SetValue(0);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_GT(frame.At(106, 66).g, 200);
             EXPECT_EQ(frame.At(300, 10), ArgbPixel(nFilterScriptTest::DrawingPixel(300, 10)));
         }},
    };
    ApplyEachByScript(filters);
}

} // namespace
