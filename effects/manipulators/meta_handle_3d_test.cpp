// The 3D rotation handle and pivot through the filter context's pointer handling: which presses reach them and what
// their drags write.
#include <gtest/gtest.h>

#include <vector>

#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handle_3d.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_rotation.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

struct cStep {
    uint32_t buttons;
    cPoint2D at;
    uint32_t modifiers;
};

class MetaHandle3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (cParameter* parameter : std::vector<cParameter*>{mPosition, mHeading, mPitch, mBank})
            mFilter.AddParameter(parameter);
    }
    void Run(const std::vector<cStep>& steps) {
        for (const cStep& step : steps) {
            cPenEvent event(step.at.x, step.at.y);
            event.buttons = step.buttons;
            event.modifiers = step.modifiers;
            mContext.OnMouseEvent(event, mOverlay);
        }
    }

    nParameterTest::cTestFilter mFilter;
    cMetaHudContext mContext{&mFilter};
    cHudContext mOverlay;
    cParameterPoint3* mPosition = new cParameterPoint3(&mFilter, cWString(u"Position"), cPathPoint3D{100, 100, 0, 0},
                                                       true, 0, 0, cWString());
    cParameterRotationH* mHeading =
        new cParameterRotationH(&mFilter, cWString(u"Heading"), cRotationAlign{10, false}, true, 0, 0, cWString());
    cParameterRotationP* mPitch =
        new cParameterRotationP(&mFilter, cWString(u"Pitch"), cRotationAlign{0, false}, true, 0, 0, cWString());
    cParameterAngle* mBank = new cParameterAngle(&mFilter, cWString(u"Bank"), 5, true, 0, 0, cWString());
};

TEST_F(MetaHandle3dTest, AShiftDragAnywhereTurnsHeadingAndPitchAndTheRightButtonBanks) {
    auto* handle = new cMetaSimpleHandle3D(mPosition, mHeading, mPitch, mBank, 0);
    mContext.AddMetaObject(handle);
    // Without Shift a press far from the layer reaches nothing.
    Run({{0, {0, 400}, 0}, {1, {0, 400}, 0}, {1, {40, 420}, 0}, {0, {40, 420}, 0}});
    EXPECT_EQ(mHeading->Value().angle, 10);
    // With Shift: 20 right and 10 down turn the heading by 10 and the pitch by 5.
    Run({{0, {0, 400}, kMetaShift}, {1, {0, 400}, kMetaShift}, {1, {20, 410}, kMetaShift}, {0, {20, 410}, kMetaShift}});
    EXPECT_DOUBLE_EQ(mHeading->Value().angle, 20);
    EXPECT_DOUBLE_EQ(mPitch->Value().angle, 5);
    EXPECT_DOUBLE_EQ(mBank->Value(), 5);
    // The right button banks: 8 down lowers the bank by 4.
    Run({{0, {0, 400}, kMetaShift}, {2, {0, 400}, kMetaShift}, {2, {0, 408}, kMetaShift}, {0, {0, 408}, kMetaShift}});
    EXPECT_DOUBLE_EQ(mBank->Value(), 1);
    EXPECT_DOUBLE_EQ(mHeading->Value().angle, 20);
}

TEST_F(MetaHandle3dTest, AControlDragMovesThePivotTheOtherWayScaledByItsDepth) {
    auto* focal = new cParameterDouble(&mFilter, cWString(u"Focal"), 100, true, 0, 0, cWString(), cWString(), 1);
    auto* pivotPoint =
        new cParameterPoint3(&mFilter, cWString(u"Pivot"), cPathPoint3D{50, 50, 100, 0}, true, 0, 0, cWString());
    mFilter.AddParameter(focal);
    mFilter.AddParameter(pivotPoint);
    auto* pivot = new cMetaPivot3d(pivotPoint);
    pivot->SetDepthParameter(focal);
    mContext.AddMetaObject(pivot);
    // 10 to the right at depth 100 with focal distance 100: 20 to the left. Control released halfway freezes it;
    // pressed again, the motion counts from where it was released.
    Run({{0, {300, 300}, kMetaControl}, {1, {300, 300}, kMetaControl}, {1, {310, 300}, kMetaControl},
         {1, {320, 300}, 0}, {1, {325, 300}, kMetaControl}, {0, {325, 300}, kMetaControl}});
    EXPECT_DOUBLE_EQ(pivotPoint->Value().x, 50 - 20 - 30);
    EXPECT_DOUBLE_EQ(pivotPoint->Value().y, 50);
    // The right button moves it in depth.
    Run({{0, {300, 300}, kMetaControl}, {2, {300, 300}, kMetaControl}, {2, {300, 290}, kMetaControl},
         {0, {300, 290}, kMetaControl}});
    EXPECT_DOUBLE_EQ(pivotPoint->Value().z, 110);
    EXPECT_EQ(ProjectMetaPoint(150, 100, 100, nullptr), (cPoint2D{150, 100}));
}

} // namespace
