#include "tools/position/position_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/position/position_transform.h"

namespace {

// A point of the placement as its record describes it, worked out independently of the tool: the source centre moved
// by the offset plus the point's distance from that centre, turned by the rotation (vertical distances measured with
// the pixel aspect b) and scaled.
cPoint2D Place(const cPositionTransform& t, double b, double x, double y) {
    const double cx = t.SourceLeft + t.SourceWidth / 2.0;
    const double cy = t.SourceTop + t.SourceHeight / 2.0;
    const double a = t.Rotation * std::numbers::pi / 180.0;
    const double s = t.Scale / 100.0;
    const double dx = x - cx;
    const double dy = y - cy;
    return {cx + t.OffsetX + s * (std::cos(a) * dx + b * std::sin(a) * dy),
            cy + t.OffsetY + s * (-std::sin(a) * dx / b + std::cos(a) * dy)};
}

void ExpectSameRecord(const cPositionTransform& a, const cPositionTransform& b) {
    EXPECT_EQ(a.SourceLeft, b.SourceLeft);
    EXPECT_EQ(a.SourceTop, b.SourceTop);
    EXPECT_EQ(a.SourceWidth, b.SourceWidth);
    EXPECT_EQ(a.SourceHeight, b.SourceHeight);
    EXPECT_EQ(a.Flip, b.Flip);
    EXPECT_EQ(a.OffsetX, b.OffsetX);
    EXPECT_EQ(a.OffsetY, b.OffsetY);
    EXPECT_EQ(a.Rotation, b.Rotation);
    EXPECT_EQ(a.Scale, b.Scale);
    EXPECT_EQ(a.PivotX, b.PivotX);
    EXPECT_EQ(a.PivotY, b.PivotY);
    EXPECT_EQ(a.PivotAngle, b.PivotAngle);
    EXPECT_EQ(a.ChangedParts, b.ChangedParts);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.Corners[i].x, b.Corners[i].x) << i;
        EXPECT_EQ(a.Corners[i].y, b.Corners[i].y) << i;
    }
    EXPECT_EQ(a.PivotPoint.x, b.PivotPoint.x);
    EXPECT_EQ(a.PivotPoint.y, b.PivotPoint.y);
    EXPECT_EQ(a.TransformImage, b.TransformImage);
    EXPECT_EQ(a.TransformStencil, b.TransformStencil);
    EXPECT_EQ(a.ToColourGroup, b.ToColourGroup);
    EXPECT_EQ(a.ToAllLayers, b.ToAllLayers);
    EXPECT_EQ(a.ToSelectedLayers, b.ToSelectedLayers);
    EXPECT_EQ(a.AAType, b.AAType);
}

// The current image of the clip holds one opaque block; the tool has measured it.
class PositionToolTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        mPosition = static_cast<cPositionTool*>(NewPositionTool());
        ASSERT_NE(mPosition, nullptr);
        PaintBlock(100, 50, 40, 20);
    }
    void TearDown() override {
        Context().stencilMask = nullptr;
        Context().pixelAspect = 1.0;
        mPosition->Free(mPosition, 0);
        cPaintContextTest::TearDown();
    }

    void PaintBlock(int32_t x, int32_t y, int32_t width, int32_t height) {
        cRGBABlock* image = Context().currentImage;
        ASSERT_NE(image, nullptr);
        image->Clear();
        for (int32_t row = y; row < y + height; ++row) {
            for (int32_t column = x; column < x + width; ++column) {
                image->Row(row)[column] = cRGBAPixel{10, 20, 30, 255};
            }
        }
    }

    cPositionTool* mPosition = nullptr;
};

TEST(PositionTransformTest, InitGivesTheIdentityPlacement) {
    cPositionTransform t;
    std::memset(static_cast<void*>(&t), 0xab, sizeof t);
    EXPECT_EQ(InitPositionTransform(&t), &t);
    EXPECT_EQ(t.SourceLeft, 0);
    EXPECT_EQ(t.SourceWidth, 0);
    EXPECT_EQ(t.Flip, 0);
    EXPECT_EQ(t.OffsetX, 0.0);
    EXPECT_EQ(t.Rotation, 0.0);
    EXPECT_EQ(t.Scale, 100.0);
    EXPECT_EQ(t.PivotAngle, 0.0);
    EXPECT_EQ(t.ChangedParts, 0u);
    for (const cPoint2D& corner : t.Corners) {
        EXPECT_EQ(corner.x, 0.0);
        EXPECT_EQ(corner.y, 0.0);
    }
    EXPECT_EQ(t.PivotPoint.y, 0.0);
    EXPECT_EQ(t.TransformImage + t.TransformStencil + t.ToColourGroup + t.ToAllLayers + t.ToSelectedLayers, 0);
    EXPECT_EQ(t.AAType, 3);
}

TEST_F(PositionToolTest, TheSourceIsTheImageContentTheStencilOrTheWholeCanvas) {
    struct cCase {
        const char* name;
        bool emptyImage;
        int32_t stencil; // -1 none, 0 an empty stencil, 1 a stencil with a block
        uint8_t transformStencil;
        int32_t x, y, width, height;
    };
    const cCase cases[] = {
        {"image content", false, -1, 1, 100, 50, 40, 20},
        {"empty image", true, -1, 1, 0, 0, 320, 256},
        {"stencil", false, 1, 1, 10, 200, 5, 7},
        {"empty stencil", false, 0, 1, 0, 0, 0, 0},
        {"stencil not moved", false, 1, 0, 100, 50, 40, 20},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        PaintBlock(100, 50, 40, 20);
        if (c.emptyImage) {
            Context().currentImage->Clear();
        }
        cMask8Block mask(320, 256, 1);
        for (int32_t row = 200; c.stencil == 1 && row < 207; ++row) {
            std::memset(mask.Row(row) + 10, 0x80, 5);
        }
        Context().stencilMask = c.stencil >= 0 ? &mask : nullptr;
        mPosition->TransformStencil = c.transformStencil;
        mPosition->SourceValid = 0;
        mPosition->SourceWidth = 0;
        MeasurePositionSource(mPosition, &Context());
        Context().stencilMask = nullptr;
        EXPECT_EQ(mPosition->SourceValid, 1);
        EXPECT_EQ(mPosition->SourceLeft, c.x);
        EXPECT_EQ(mPosition->SourceTop, c.y);
        EXPECT_EQ(mPosition->SourceWidth, c.width);
        EXPECT_EQ(mPosition->SourceHeight, c.height);
    }
}

TEST_F(PositionToolTest, FillPlacesTheCornersWithFlipScaleRotationAndPixelAspect) {
    struct cCase {
        const char* name;
        int32_t flip;
        double scale, rotation, aspect, offsetX, offsetY;
        cPoint2D corners[4];
    };
    // The block (100, 50, 40 x 20) has its centre at (120, 60).
    const cCase cases[] = {
        {"identity", 0, 100, 0, 1, 0, 0, {{100, 50}, {140, 50}, {140, 70}, {100, 70}}},
        {"flip left-right", 1, 100, 0, 1, 0, 0, {{140, 50}, {100, 50}, {100, 70}, {140, 70}}},
        {"flip top-bottom", 2, 100, 0, 1, 0, 0, {{100, 70}, {140, 70}, {140, 50}, {100, 50}}},
        {"flip both", 3, 100, 0, 1, 0, 0, {{140, 70}, {100, 70}, {100, 50}, {140, 50}}},
        {"half size, moved", 0, 50, 0, 1, 5, -3, {{115, 52}, {135, 52}, {135, 62}, {115, 62}}},
        {"quarter turn", 0, 100, 90, 1, 0, 0, {{110, 80}, {110, 40}, {130, 40}, {130, 80}}},
        {"quarter turn, aspect 2", 0, 100, 90, 2, 0, 0, {{100, 70}, {100, 50}, {140, 50}, {140, 70}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Context().pixelAspect = c.aspect;
        MeasurePositionSource(mPosition, &Context());
        mPosition->Flip = c.flip;
        mPosition->Scale = c.scale;
        mPosition->Rotation = c.rotation;
        mPosition->OffsetX = c.offsetX;
        mPosition->OffsetY = c.offsetY;
        mPosition->PivotX = 3;
        mPosition->PivotY = -4;
        mPosition->PivotAngle = 33;
        cPositionTransform t;
        InitPositionTransform(&t);
        t.ChangedParts = 99;
        FillPositionTransform(mPosition, &Context(), &t);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(t.Corners[i].x, c.corners[i].x, 1e-9) << "corner " << i;
            EXPECT_NEAR(t.Corners[i].y, c.corners[i].y, 1e-9) << "corner " << i;
        }
        EXPECT_EQ(t.SourceLeft, 100);
        EXPECT_EQ(t.SourceTop, 50);
        EXPECT_EQ(t.SourceWidth, 40);
        EXPECT_EQ(t.SourceHeight, 20);
        EXPECT_EQ(t.Flip, c.flip);
        EXPECT_EQ(t.Scale, c.scale);
        EXPECT_EQ(t.Rotation, c.rotation);
        EXPECT_EQ(t.OffsetX, c.offsetX);
        EXPECT_EQ(t.PivotX, 3.0);
        EXPECT_EQ(t.PivotAngle, 33.0);
        EXPECT_EQ(t.PivotPoint.x, 123.0);
        EXPECT_EQ(t.PivotPoint.y, 56.0);
        EXPECT_EQ(t.ChangedParts, 0u);
    }
}

TEST_F(PositionToolTest, FillCopiesTheLayerChoiceIntoItsBytes) {
    struct cCase {
        int32_t applyTo;
        uint8_t group, all, selected;
    };
    for (const cCase& c : {cCase{0, 0, 0, 0}, cCase{1, 1, 0, 0}, cCase{2, 0, 1, 0}, cCase{3, 0, 0, 1}}) {
        mPosition->ApplyTo = c.applyTo;
        mPosition->TransformImage = 0;
        mPosition->TransformStencil = 1;
        mPosition->AAType = 2;
        cPositionTransform t;
        FillPositionTransform(mPosition, &Context(), InitPositionTransform(&t));
        EXPECT_EQ(t.ToColourGroup, c.group) << c.applyTo;
        EXPECT_EQ(t.ToAllLayers, c.all) << c.applyTo;
        EXPECT_EQ(t.ToSelectedLayers, c.selected) << c.applyTo;
        EXPECT_EQ(t.TransformImage, 0);
        EXPECT_EQ(t.TransformStencil, 1);
        EXPECT_EQ(t.AAType, 2);
    }
}

TEST_F(PositionToolTest, AHandedBackRecordGivesTheToolThePartItsMaskNames) {
    struct cCase {
        const char* name;
        uint32_t mask;
        double offsetX, offsetY, pivotX, pivotY, pivotAngle, rotation, scale;
        int32_t flip;
    };
    // The tool starts with its centre 10 pixels right of the pivot; the record carries offset (15, 5), pivot
    // (10, 10), pivot angle 90, scale 50, rotation 30 and flip 3, and the mask picks what the tool takes.
    const cCase cases[] = {
        {"offsets, the pivot moving with them", 2, 15, 5, 5, 5, 0, 0, 100, 0},
        {"offsets before the pivot", 2 | 16, 15, 5, 5, 5, 0, 0, 100, 0},
        {"pivot", 16, 10, 0, 10, 10, 90, 0, 100, 0},
        {"pivot angle: the placement turns about the pivot", 32, 0, -10, 0, 0, 90, 90, 100, 0},
        {"whole placement", 0, 15, 5, 10, 10, 90, 30, 50, 3},
        {"whole placement for another mask", 64, 15, 5, 10, 10, 90, 30, 50, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurePositionSource(mPosition, &Context());
        mPosition->OffsetX = 10;
        mPosition->OffsetY = 0;
        mPosition->Scale = 100;
        mPosition->Rotation = 0;
        mPosition->Flip = 0;
        SetPositionPivot(mPosition, &Context(), 0, 0);
        ASSERT_EQ(mPosition->PivotAngle, 0.0);
        cPositionTransform t;
        FillPositionTransform(mPosition, &Context(), InitPositionTransform(&t));
        t.OffsetX = 15;
        t.OffsetY = 5;
        t.PivotX = 10;
        t.PivotY = 10;
        t.PivotAngle = 90;
        t.Scale = 50;
        t.Rotation = 30;
        t.Flip = 3;
        t.ChangedParts = c.mask;
        ApplyPositionTransform(mPosition, &Context(), &t, false);
        EXPECT_EQ(t.ChangedParts, 0u);
        EXPECT_NEAR(mPosition->OffsetX, c.offsetX, 1e-9);
        EXPECT_NEAR(mPosition->OffsetY, c.offsetY, 1e-9);
        EXPECT_NEAR(mPosition->PivotX, c.pivotX, 1e-9);
        EXPECT_NEAR(mPosition->PivotY, c.pivotY, 1e-9);
        EXPECT_NEAR(mPosition->PivotAngle, c.pivotAngle, 1e-9);
        EXPECT_NEAR(mPosition->Rotation, c.rotation, 1e-9);
        EXPECT_EQ(mPosition->Scale, c.scale);
        EXPECT_EQ(mPosition->Flip, c.flip);
    }
}

TEST_F(PositionToolTest, ARecordFilledAndHandedBackUnchangedKeepsThePlacement) {
    MeasurePositionSource(mPosition, &Context());
    mPosition->OffsetX = -7.25;
    mPosition->OffsetY = 3.5;
    mPosition->Scale = 72;
    mPosition->Rotation = 123.5;
    mPosition->Flip = 2;
    SetPositionPivot(mPosition, &Context(), 4, -6);
    cPositionTransform before;
    FillPositionTransform(mPosition, &Context(), InitPositionTransform(&before));
    cPositionTransform handed = before;
    ApplyPositionTransform(mPosition, &Context(), &handed, false);
    cPositionTransform after;
    FillPositionTransform(mPosition, &Context(), InitPositionTransform(&after));
    ExpectSameRecord(before, after);
}

TEST_F(PositionToolTest, RemeasuringCarriesThePlacementOverToTheMovedContent) {
    for (const double aspect : {1.0, 2.0}) {
        SCOPED_TRACE(aspect);
        Context().pixelAspect = aspect;
        PaintBlock(100, 50, 40, 20);
        mPosition->SourceValid = 0;
        mPosition->SourceWidth = 0;
        MeasurePositionSource(mPosition, &Context());
        mPosition->OffsetX = 7;
        mPosition->OffsetY = -3;
        mPosition->Scale = 50;
        mPosition->Rotation = 90;
        mPosition->PivotX = 2;
        mPosition->PivotY = 1;
        cPositionTransform before;
        FillPositionTransform(mPosition, &Context(), InitPositionTransform(&before));

        // The same content: the record's placement comes back as it was.
        cPositionTransform same = before;
        ApplyPositionTransform(mPosition, &Context(), &same, true);
        EXPECT_EQ(mPosition->OffsetX, 7.0);
        EXPECT_EQ(mPosition->OffsetY, -3.0);
        EXPECT_EQ(mPosition->PivotX, 2.0);

        // The content moved and grew: every canvas point is still placed where it was.
        PaintBlock(150, 90, 60, 30);
        cPositionTransform moved = before;
        ApplyPositionTransform(mPosition, &Context(), &moved, true);
        EXPECT_EQ(mPosition->SourceLeft, 150);
        EXPECT_EQ(mPosition->SourceWidth, 60);
        cPositionTransform after;
        FillPositionTransform(mPosition, &Context(), InitPositionTransform(&after));
        for (const cPoint2D& q : {cPoint2D{0, 0}, cPoint2D{150, 90}, cPoint2D{210, 120}, cPoint2D{-30, 400}}) {
            const cPoint2D a = Place(before, aspect, q.x, q.y);
            const cPoint2D b = Place(after, aspect, q.x, q.y);
            EXPECT_NEAR(a.x, b.x, 1e-9) << q.x << "," << q.y;
            EXPECT_NEAR(a.y, b.y, 1e-9) << q.x << "," << q.y;
        }
    }
}

TEST_F(PositionToolTest, PivotAngleIsTheDirectionFromThePivotToTheCentre) {
    struct cCase {
        double aspect, offsetX, offsetY, pivotX, pivotY, angle;
    };
    const cCase cases[] = {
        {1, 10, 0, 0, 0, 0},
        // Straight left: the vertical part 0 turns into -0 when it is negated, and the direction reads -180.
        {1, 10, 0, 20, 0, -180},
        {1, 0, 0, 0, 5, 90},
        {1, 5, -5, 0, 0, 45},
        {2, 5, -5, 0, 0, 63.43494882292201},
        {1, 10, 0, 20, -5, -153.43494882292202},
        {1, 3, 4, 3, 4, 0}, // the pivot on the centre
    };
    for (const cCase& c : cases) {
        Context().pixelAspect = c.aspect;
        mPosition->OffsetX = c.offsetX;
        mPosition->OffsetY = c.offsetY;
        SetPositionPivot(mPosition, &Context(), c.pivotX, c.pivotY);
        EXPECT_NEAR(mPosition->PivotAngle, c.angle, 1e-9) << c.pivotX << "," << c.pivotY << " aspect " << c.aspect;
        EXPECT_EQ(mPosition->PivotX, c.pivotX);
        EXPECT_EQ(mPosition->PivotY, c.pivotY);
    }
}

} // namespace
