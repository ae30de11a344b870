/*
 * Checks the position tool on a small coloured block in an otherwise empty layer, where the colour
 * of a pixel is its own coordinate. The fixture puts the tool into a paint context, paints the
 * block into the live and the backup image and runs the stroke hooks in their order. Committed
 * pixels are compared with a separately written inverse of the placement, previews and selections
 * with single probes. The drawing tests measure the source box before they set the offsets, since
 * a first measure clears them. The last tests cover smoothing, keys and clones without drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/position/position_tool.h"
#include "tools/position/position_transform.h"

namespace {

constexpr int32_t kBlockX = 100;
constexpr int32_t kBlockY = 50;
constexpr int32_t kBlockWidth = 40;
constexpr int32_t kBlockHeight = 20;

// Every pixel of the block tells where it came from.
cRGBAPixel BlockPixel(int32_t x, int32_t y) {
    // The block ends at column 139 and row 69, so both coordinates fit a byte and no two of its
    // pixels share a colour. With alpha 255 a block pixel also differs from the cleared {0, 0, 0,
    // 0}.
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255};
}

// The position tool is the context's tool; the live and the backup image hold the block.
class PositionPlacementTest : public cPaintContextTest {
protected:
    // The tool's hooks find their tool through Context().tool, so it has to be set before any
    // stroke or preview; with a tool of another kind there they return at once.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        mPosition = static_cast<cPositionTool*>(NewPositionTool());
        ASSERT_NE(mPosition, nullptr);
        Context().tool = mPosition;
        ASSERT_NE(Context().currentImage, nullptr);
        ASSERT_NE(Context().backupImage, nullptr);
        PaintBlock();
    }
    // A stencil set by a test is a local of the test body and gone by now, so its pointer is
    // dropped first. The context gets the base fixture's tool back before the position tool is
    // freed, so that it never points to a freed record.
    void TearDown() override {
        Context().stencilMask = nullptr;
        Context().tool = &mTool;
        mPosition->Free(mPosition, 0);
        cPaintContextTest::TearDown();
    }

    // Wipes what an earlier placement left and brings both images to the same state: the tool
    // reads the layer from the backup and draws into the live image.
    void PaintBlock() {
        cRGBABlock* image = Context().currentImage;
        image->Clear();
        for (int32_t y = kBlockY; y < kBlockY + kBlockHeight; ++y) {
            for (int32_t x = kBlockX; x < kBlockX + kBlockWidth; ++x) {
                image->Row(y)[x] = BlockPixel(x, y);
            }
        }
        image->CopyRectTo(0, 0, Context().backupImage, 0, 0, image->mWidth, image->mHeight);
    }

    // EndStroke puts the placement back to the identity after either pass, so a second pass with
    // the same placement needs it set again.
    void Commit(int32_t type) {
        cPaintContext* ctx = &Context();
        mPosition->BeginStroke(ctx, cPenEvent(), type);
        mPosition->Dab(ctx, cPenEvent(), type);
        mPosition->EndStroke(ctx, cPenEvent(), type);
    }

    cRGBAPixel Live(int32_t x, int32_t y) { return Context().currentImage->Row(y)[x]; }

    cPositionTool* mPosition = nullptr;
};

// Where a destination pixel's centre comes from, by the inverse of the placement (pixel aspect 1): the turn and scale
// undone about the moved centre, the flips undone within the block.
cPoint2D SourceOf(double x, double y, int32_t flip, double offsetX, double offsetY, double scale, double angle) {
    // Example for the quarter turn about the centre (120, 60): the pixel centre (120.5, 40.5) lies
    // (0.5, -19.5) from it, which turns back to (19.5, 0.5), so pixel (120, 40) must show block
    // pixel (139, 60).
    const double cx = kBlockX + kBlockWidth / 2.0;
    const double cy = kBlockY + kBlockHeight / 2.0;
    const double a = angle * std::numbers::pi / 180.0;
    const double s = scale / 100.0;
    const double dx = (x - cx - offsetX) / s;
    const double dy = (y - cy - offsetY) / s;
    // The forward turn is (cos a, sin a; -sin a, cos a); its inverse is the transpose.
    double sx = std::cos(a) * dx - std::sin(a) * dy;
    double sy = std::sin(a) * dx + std::cos(a) * dy;
    // The placement mirrors the block before it turns it, so the inverse undoes the mirror last.
    if ((flip & 1) != 0) {
        sx = -sx;
    }
    if ((flip & 2) != 0) {
        sy = -sy;
    }
    return {cx + sx, cy + sy};
}

TEST_F(PositionPlacementTest, ACommitPlacesTheLayerPixelsAsThePlacementSays) {
    struct cCase {
        const char* name;
        int32_t flip;
        double offsetX, offsetY, scale, angle;
    };
    // In the doubled case the block is centred on (150, 120) and covers columns 110 to 189 and
    // rows 100 to 139.
    const cCase cases[] = {
        {"move", 0, 7, -3, 100, 0},
        {"mirror left-right", 1, 0, 0, 100, 0},
        {"mirror both ways", 3, 0, 0, 100, 0},
        {"quarter turn", 0, 0, 0, 100, 90},
        {"double size, moved", 0, 30, 60, 200, 0},
        {"half size turned back", 0, 0, 0, 50, 180},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        PaintBlock();
        // Nearest-point sampling keeps the colours exact, so equality can be demanded. SourceWidth
        // 0 makes the next measure count as a first one, with no correction carried over from the
        // case before.
        mPosition->AAType = 0;
        mPosition->SourceValid = 0;
        mPosition->SourceWidth = 0;
        // The first measure takes the offsets as the pivot's; the placement is set after it.
        MeasurePositionSource(mPosition, &Context());
        mPosition->Flip = c.flip;
        mPosition->OffsetX = c.offsetX;
        mPosition->OffsetY = c.offsetY;
        mPosition->Scale = c.scale;
        mPosition->Rotation = c.angle;
        Commit(kPositionPassImage);
        int32_t compared = 0;
        for (int32_t y = 0; y < Context().height; ++y) {
            for (int32_t x = 0; x < Context().width; ++x) {
                const cPoint2D from = SourceOf(x + 0.5, y + 0.5, c.flip, c.offsetX, c.offsetY, c.scale, c.angle);
                // The distance to the nearest block edge in source pixels, negative outside. In
                // the move case pixel (110, 60) comes from (103.5, 63.5), which is 3.5 from the
                // left edge and 6.5 from the bottom, so inside is 3.5 and BlockPixel(103, 63) is
                // expected.
                const double insideX = std::min(from.x - kBlockX, kBlockX + kBlockWidth - from.x);
                const double insideY = std::min(from.y - kBlockY, kBlockY + kBlockHeight - from.y);
                const double inside = std::min(insideX, insideY);
                // The pixels on the placed block's edge depend on how the edge is rounded; they are left out.
                if (std::fabs(inside) < 1) {
                    continue;
                }
                const cRGBAPixel expected = inside > 0
                                                ? BlockPixel(int32_t(std::floor(from.x)), int32_t(std::floor(from.y)))
                                                : cRGBAPixel{0, 0, 0, 0};
                ASSERT_EQ(Live(x, y), expected) << "at " << x << ", " << y;
                ++compared;
            }
        }
        // Keeps a case from passing because nearly all its pixels were skipped.
        EXPECT_GT(compared, Context().width * Context().height / 2);
        // The placement is spent: the tool is back at the identity and measures again.
        EXPECT_TRUE(IsPositionIdentity(mPosition));
        EXPECT_EQ(mPosition->SourceValid, 0);
        // The backup follows the committed image, so the next placement starts from it.
        EXPECT_EQ(std::memcmp(Context().backupImage->Row(0), Context().currentImage->Row(0),
                              sizeof(cRGBAPixel) * Context().width * Context().height),
                  0);
    }
}

TEST_F(PositionPlacementTest, APreviewShowsThePlacementButLeavesTheLayerAsItWas) {
    // While SourceWidth is 0 a measure clears the offsets, so without this call the first Hover
    // would lose OffsetX.
    MeasurePositionSource(mPosition, &Context());
    for (const int32_t final : {0, 1}) {
        SCOPED_TRACE(final);
        mPosition->OffsetX = 50;
        mPosition->Scale = 150;
        mPosition->Rotation = 33;
        mPosition->Hover(&Context(), cPenEvent(), final);
        EXPECT_EQ(Live(kBlockX + 1, kBlockY + 1), BlockPixel(kBlockX + 1, kBlockY + 1));
        // The placed block is centred on (170, 60) and covers this pixel, which would be coloured
        // if the preview had stayed in the live image.
        EXPECT_EQ(Live(kBlockX + 80, kBlockY + 10), (cRGBAPixel{0, 0, 0, 0}));
        EXPECT_EQ(Context().feedbackShown, 1);
        EXPECT_EQ(Context().feedbackWidth, Context().width);
    }
}

TEST_F(PositionPlacementTest, WithTheStencilOnlyTheSelectedPixelsMoveAndTheSelectionMovesWithThem) {
    // The left half of the block is selected; the placement moves it 30 pixels down.
    cMask8Block stencil(Context().width, Context().height, 1);
    for (int32_t y = kBlockY; y < kBlockY + kBlockHeight; ++y) {
        std::memset(stencil.Row(y) + kBlockX, 255, kBlockWidth / 2);
    }
    Context().stencilMask = &stencil;
    // With a stencil the source is the box of the selected samples, here 20 by 20 at (100, 50),
    // not the whole block.
    MeasurePositionSource(mPosition, &Context());
    mPosition->OffsetY = 30;
    Commit(kPositionPassImage);
    struct cProbe {
        int32_t x, y;
        cRGBAPixel pixel;
    };
    const cProbe probes[] = {
        {kBlockX + 5, kBlockY + 35, BlockPixel(kBlockX + 5, kBlockY + 5)},  // moved
        {kBlockX + 5, kBlockY + 5, {0, 0, 0, 0}},                           // where it was
        {kBlockX + 30, kBlockY + 5, BlockPixel(kBlockX + 30, kBlockY + 5)}, // not selected: stays
        {kBlockX + 30, kBlockY + 35, {0, 0, 0, 0}},                         // not selected: not moved
    };
    for (const cProbe& p : probes) {
        EXPECT_EQ(Live(p.x, p.y), p.pixel) << p.x << ", " << p.y;
    }
    // The stencil pass, from the same placement, moves the selection.
    MeasurePositionSource(mPosition, &Context());
    // The image pass left the selection where it was, so the measure above finds the same box
    // again; only the offset, reset by EndStroke, has to be set anew.
    mPosition->OffsetY = 30;
    Commit(kPositionPassStencil);
    EXPECT_EQ(stencil.Row(kBlockY + 35)[kBlockX + 5], 255);
    EXPECT_EQ(stencil.Row(kBlockY + 5)[kBlockX + 5], 0);
    EXPECT_TRUE(IsPositionIdentity(mPosition));
}

TEST_F(PositionPlacementTest, MovingOnlyTheSelectionWithoutAStencilChangesNoPixel) {
    mPosition->TransformImage = 0;
    MeasurePositionSource(mPosition, &Context());
    mPosition->OffsetX = 12;
    Commit(kPositionPassImage);
    Commit(kPositionPassStencil);
    EXPECT_EQ(Live(kBlockX + 1, kBlockY + 1), BlockPixel(kBlockX + 1, kBlockY + 1));
    // A block moved by 12 would reach column 151 and cover this pixel.
    EXPECT_EQ(Live(kBlockX + kBlockWidth + 5, kBlockY + 1), (cRGBAPixel{0, 0, 0, 0}));
}

TEST_F(PositionPlacementTest, TheAutomaticSmoothingFollowsScaleAndAngle) {
    struct cCase {
        double scale, angle;
        int32_t type;
    };
    // The values near 100 and 90 probe the tolerance of about 1e-5: 99.999995 is 5e-6 off and
    // counts as 100, while 99.99999 is just beyond it and counts as smaller. In the last case the
    // scale decides before the quarter turn is looked at.
    const cCase cases[] = {
        {100, 0, 0},    {99.999995, 0, 0}, {99.99999, 0, 1}, {100, 90.000005, 0}, {100, 91, 2},
        {100, -270, 0}, {100, 180, 0},     {50, 0, 1},       {150, 0, 2},         {150, 90, 2},
    };
    for (const cCase& c : cases) {
        mPosition->Scale = c.scale;
        mPosition->Rotation = c.angle;
        EXPECT_EQ(ResolvePositionAAType(mPosition), c.type) << c.scale << " % " << c.angle << " degrees";
    }
    // A chosen type is used as it is.
    mPosition->AAType = 1;
    EXPECT_EQ(ResolvePositionAAType(mPosition), 1);
}

TEST_F(PositionPlacementTest, TheSizeAndMoveKeysChangeThePlacement) {
    struct cCase {
        const char* name;
        void (*act)(cPositionTool*, cPaintContext*);
        double scaleBefore;
        double scale, angle, offsetX, offsetY;
    };
    // The lambdas use t only to reach the hook, which looks its tool up in the context. Shrinking
    // from 1.5 would give 0.5 and ends at the floor of 1.
    const cCase cases[] = {
        {"grow", [](cPositionTool* t, cPaintContext* c) { t->IncreaseParameter(c, 0); }, 100, 101, 0, 0, 0},
        {"grow without limit", [](cPositionTool* t, cPaintContext* c) { t->IncreaseParameter(c, 0); }, 10000, 10001, 0,
         0, 0},
        {"turn left", [](cPositionTool* t, cPaintContext* c) { t->IncreaseParameter(c, 1); }, 100, 100, 1, 0, 0},
        {"shrink", [](cPositionTool* t, cPaintContext* c) { t->DecreaseParameter(c, 0); }, 1.5, 1, 0, 0, 0},
        {"shrink stops at 1 %", [](cPositionTool* t, cPaintContext* c) { t->DecreaseParameter(c, 0); }, 1, 1, 0, 0, 0},
        {"turn right", [](cPositionTool* t, cPaintContext* c) { t->DecreaseParameter(c, 1); }, 100, 100, -1, 0, 0},
        {"left", [](cPositionTool* t, cPaintContext* c) { t->Nudge(c, kToolNudgeLeft, 1); }, 100, 100, 0, -1, 0},
        {"right", [](cPositionTool* t, cPaintContext* c) { t->Nudge(c, kToolNudgeRight, 1); }, 100, 100, 0, 1, 0},
        {"up", [](cPositionTool* t, cPaintContext* c) { t->Nudge(c, kToolNudgeUp, 1); }, 100, 100, 0, 0, -1},
        {"down by 3", [](cPositionTool* t, cPaintContext* c) { t->Nudge(c, kToolNudgeDown, 3); }, 100, 100, 0, 0, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mPosition->ResetDefaults(mPosition);
        mPosition->Scale = c.scaleBefore;
        // The pivot starts away from zero, so a move that overwrote it could be told from one that
        // adds to it.
        mPosition->PivotX = 4;
        mPosition->PivotY = -2;
        c.act(mPosition, &Context());
        EXPECT_EQ(mPosition->Scale, c.scale);
        EXPECT_EQ(mPosition->Rotation, c.angle);
        EXPECT_EQ(mPosition->OffsetX, c.offsetX);
        EXPECT_EQ(mPosition->OffsetY, c.offsetY);
        // The pivot travels with a move.
        EXPECT_EQ(mPosition->PivotX, 4 + c.offsetX);
        EXPECT_EQ(mPosition->PivotY, -2 + c.offsetY);
    }
}

TEST_F(PositionPlacementTest, ACloneStartsAtTheIdentityWithAutomaticSmoothing) {
    // These values all differ from those of a new tool, so any of them copied into the clone would
    // show.
    mPosition->AAType = 1;
    mPosition->OffsetX = 9;
    mPosition->Scale = 40;
    mPosition->Flip = 3;
    mPosition->TransformImage = 0;
    cTool* copy = mPosition->Clone(mPosition);
    ASSERT_NE(copy, nullptr);
    auto* position = static_cast<cPositionTool*>(copy);
    EXPECT_TRUE(IsPositionIdentity(position));
    EXPECT_EQ(position->AAType, kPositionAAAutomatic);
    EXPECT_EQ(position->TransformImage, 1);
    EXPECT_EQ(GetToolDisplayName(position), GetToolDisplayName(mPosition));
    // The clone is a record of its own, which the fixture does not know, so the test frees it.
    copy->Free(copy, 0);
}

} // namespace
