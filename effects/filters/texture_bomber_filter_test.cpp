// The Texture bomber on a disc: the texture alone, over the picture and the picture itself as texture, the placement
// by the centroids, the offset and the angle on the flat inside, the pull near the edge, the alpha of the shapes and
// the handles.
#include "effects/filters/texture_bomber_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "document/custom_brush.h"
#include "effects/engines/bomber.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "image/mask_block.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFTextureBomber;
using nFilterStack::cPathPoint2D;

// Even on purpose: the middle of the frame, 60, falls between pixels 59 and 60, so the disc comes
// out symmetric about index 59.5.
constexpr int32_t kDiscSize = 120;
// Small enough for the ramp to fit a byte: the last texel gives 31 * 8 = 248.
constexpr int32_t kTextureSize = 32;

// cRGBAPixel lists blue first, so x drives red and y drives green while blue stays at 100.
// Neighbouring texels differ by 8 levels, which lets a colour identify its texel even under a
// tolerance of 1.
cRGBAPixel TextureTexel(int32_t x, int32_t y) {
    return cRGBAPixel{100, uint8_t(y * 8), uint8_t(x * 8), 255};
}

// A 120 x 120 frame with a disc of radius 40 in the middle, of the alpha given; the custom brush a 32 x 32 opaque
// ramp (red across, green down).
class TextureBomberDisc : public ::testing::Test {
protected:
    void SetUp() override {
        auto texture = std::make_unique<cRGBABlock>(kTextureSize, kTextureSize);
        for (int32_t y = 0; y < kTextureSize; ++y)
            for (int32_t x = 0; x < kTextureSize; ++x)
                texture->At(x, y) = TextureTexel(x, y);
        // The brush image is given away below, so a copy is kept here for sampling the expected
        // colours. It has to be made before release(), which leaves texture null.
        mTexture = std::make_unique<cRGBABlock>(kTextureSize, kTextureSize);
        texture->CopyRectTo(0, 0, mTexture.get(), 0, 0, kTextureSize, kTextureSize);
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its brush.
        ASSERT_TRUE(SetCustomBrushFromImage(texture.release()));
        PaintDisc(255);
    }
    // The custom brush is set through a free function and lives outside the fixture, so it is
    // released after each test.
    void TearDown() override { ReleaseCustomBrush(); }

    // The cached codes were probed on the picture being replaced, so they are dropped with it;
    // otherwise Code() would go on answering for the former disc.
    void PaintDisc(uint8_t alpha) {
        mCodes.reset();
        mSource = std::make_unique<cRGBABlock>(kDiscSize, kDiscSize);
        // Pixel centres are measured against the radius: in row 60, column 20 lies 39.5 from the
        // middle and is in, column 19 at 40.5 is out. The disc therefore spans columns and rows 20
        // to 99.
        for (int32_t y = 0; y < kDiscSize; ++y)
            for (int32_t x = 0; x < kDiscSize; ++x)
                if (std::hypot(x + 0.5 - 60, y + 0.5 - 60) < 40)
                    mSource->At(x, y) = nEngineTest::Premultiply(30, 200, 60, alpha);
    }

    // Renders into a separate block and leaves mSource alone, so a test can compare the two pixel
    // by pixel.
    std::unique_ptr<cRGBABlock> Bomb(cFSFTextureBomber& filter) {
        auto out = std::make_unique<cRGBABlock>(kDiscSize, kDiscSize);
        cFilterRenderContext context(kDiscSize, kDiscSize, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        filter.Render(mSource.get(), out.get(), context);
        return out;
    }

    // What the engine says of each pixel of the disc with the default edge width and smoothing.
    int32_t Code(int32_t x, int32_t y) {
        // The whole frame is probed at the first request and kept until PaintDisc drops it, as one
        // test asks for thousands of pixels.
        if (!mCodes) {
            mCodes = std::make_unique<cMask16Block>(kDiscSize, kDiscSize, 1);
            // The engine is given this mask by pointer, so the mask is declared first and outlives
            // it.
            cMask16Block mask(kDiscSize, kDiscSize, 1);
            // The 20.0 has to stay equal to the filter's default edge width, which HandlesAndReset
            // checks; otherwise the codes would describe other zones than the ones the filter
            // renders.
            nRender8::cBomber engine(&mask, mSource.get(), 20.0, 1.0, 15);
            for (int32_t v = 0; v < kDiscSize; ++v)
                for (int32_t u = 0; u < kDiscSize; ++u)
                    mCodes->Row(v)[u] = uint16_t(engine.Probe(u, v, nullptr, nullptr, nullptr, nullptr));
        }
        return mCodes->Row(y)[x];
    }

    std::unique_ptr<cRGBABlock> mSource;
    std::unique_ptr<cRGBABlock> mTexture;
    std::unique_ptr<cMask16Block> mCodes;
};

// Works out independently which texel a flat pixel should show and compares that with the render,
// then checks the offset a second way by comparing two renders with each other.
TEST_F(TextureBomberDisc, TheFlatInsideShowsTheTexturePlacedByTheCentroids) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFTextureBomber::StaticClassAUID()), cWString(u"TextureBomber"));
    // The disc's centroid is its middle (59.5, 59.5), the texture's (15.5, 15.5): a flat pixel (x, y) shows the
    // texture at (x - 44, y - 44) less the offset, turned about the texture's centroid less the offset.
    std::unique_ptr<nImage8::cPixelSourceRGBA> tiled(nImage8::CreatePixelSource(mTexture.get(), 1, 1));
    // The disc covers indices 20 to 99 on both axes, so the mean index is (20 + 99) / 2 = 59.5.
    const cPathPoint2D cs = cFSFTextureBomber::PixelCentroid(*mSource);
    EXPECT_DOUBLE_EQ(cs.x, 59.5);
    EXPECT_DOUBLE_EQ(cs.y, 59.5);
    struct {
        const char* name;
        double offsetX, offsetY, angle;
    } cases[] = {
        {"straight", 0, 0, 0},
        {"moved ten to the right", 10, 0, 0},
        {"moved and turned a quarter", 3, -5, 90},
        {"turned by 30 degrees", 0, 0, 30},
    };
    // All lie within five pixels of the centroid, far from the edge and its pull.
    const int32_t probes[][2] = {{60, 60}, {56, 60}, {63, 58}, {59, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFTextureBomber filter(nullptr);
        filter.Texture()->SetValue(cImageSource(cImageSource::kTypeCustomBrush));
        filter.TextureOnly()->SetValue(true);
        filter.Offset()->SetValue(cPathPoint2D{c.offsetX, c.offsetY, 0});
        filter.Angle()->SetValue(c.angle);
        const std::unique_ptr<cRGBABlock> out = Bomb(filter);
        EXPECT_EQ(out->At(5, 5), (cRGBAPixel{0, 0, 0, 0})) << "outside the shapes the texture alone is clear";
        for (const auto& p : probes) {
            // The formula below holds only on the flat part, so a probe elsewhere ends the test
            // instead of reporting a misleading colour.
            ASSERT_EQ(Code(p[0], p[1]), nRender8::cBomber::kFlat) << p[0] << "," << p[1];
            // This is the texture point that lands on the disc's centroid. With an offset of 10,
            // ax is 5.5, so x = 70 reads 5.5 + 10.5 = 16, the column that x = 60 reads without an
            // offset.
            const double ax = 15.5 - c.offsetX, ay = 15.5 - c.offsetY;
            // The anchor cancels out and leaves the distance from the disc's centroid, 0.5 on both
            // axes for the probe (60, 60).
            const double dx = p[0] + (ax - 59.5) - ax, dy = p[1] + (ay - 59.5) - ay;
            const double turn = c.angle * std::acos(-1.0) / 180.0;
            // For the quarter turn with offset (3, -5) the anchor is (12.5, 20.5), and (60, 60)
            // reads (12.5 - 0.5, 20.5 + 0.5) = (12, 21).
            const double sx = ax + dx * std::cos(turn) - dy * std::sin(turn);
            const double sy = ay + dx * std::sin(turn) + dy * std::cos(turn);
            const cRGBAPixel expected = tiled->Sample(sx, sy);
            const cRGBAPixel got = out->At(p[0], p[1]);
            // One level of slack absorbs rounding, while an error of a whole texel would show as
            // 8. Blue is the same in every texel and would prove nothing.
            EXPECT_NEAR(got.r, expected.r, 1) << p[0] << "," << p[1];
            EXPECT_NEAR(got.g, expected.g, 1) << p[0] << "," << p[1];
            EXPECT_EQ(got.a, 255);
        }
    }
    // Ten pixels of offset move the whole flat inside by ten pixels (up to the sampler's rounding).
    cFSFTextureBomber still(nullptr), moved(nullptr);
    for (cFSFTextureBomber* f : {&still, &moved}) {
        f->Texture()->SetValue(cImageSource(cImageSource::kTypeCustomBrush));
        f->TextureOnly()->SetValue(true);
    }
    moved.Offset()->SetValue(cPathPoint2D{10, 0, 0});
    const std::unique_ptr<cRGBABlock> a = Bomb(still), b = Bomb(moved);
    int32_t compared = 0;
    // A pixel and its partner ten to the right must both be flat, since the pull near the edge
    // depends on the place and would spoil the comparison.
    for (int32_t y = 50; y < 70; ++y)
        for (int32_t x = 45; x < 65; ++x)
            if (Code(x, y) == nRender8::cBomber::kFlat && Code(x + 10, y) == nRender8::cBomber::kFlat) {
                const cRGBAPixel p = b->At(x + 10, y), q = a->At(x, y);
                ASSERT_TRUE(std::abs(p.r - q.r) <= 1 && std::abs(p.g - q.g) <= 1 && p.a == q.a) << x << "," << y;
                ++compared;
            }
    // Keeps the loop from passing with hardly anything compared.
    EXPECT_GT(compared, 10);
}

TEST_F(TextureBomberDisc, EachRoadOfTheRender) {
    struct {
        const char* name;
        uint8_t alpha;
        std::function<void(cFSFTextureBomber&)> set;
        std::function<void(const cRGBABlock& out, const cRGBABlock& source, int32_t x, int32_t y)> check;
    } cases[] = {
        {"the picture itself as texture, at full opacity: the picture on clear", 255,
         [](cFSFTextureBomber& f) { f.Texture()->SetValue(cImageSource(cImageSource::kTypeFilterInput)); },
         [](const cRGBABlock& out, const cRGBABlock& source, int32_t x, int32_t y) {
             EXPECT_EQ(out.At(x, y), source.At(x, y));
         }},
        {"the picture itself as texture at half opacity, whatever the offset", 255,
         [](cFSFTextureBomber& f) {
             f.Texture()->SetValue(cImageSource(cImageSource::kTypeFilterInput));
             f.Opacity()->SetValue(0.5);
             // The check reads the source at the same x and y, so it fails if this offset has any
             // effect.
             f.Offset()->SetValue(cPathPoint2D{7, 3, 0});
         },
         [](const cRGBABlock& out, const cRGBABlock& source, int32_t x, int32_t y) {
             const cRGBAPixel s = source.At(x, y);
             // Opacity 0.5 acts as the factor 127/256, rounded down: 255 gives 32385 >> 8 = 126.
             // Alpha is scaled like the colours because the pixels are premultiplied.
             auto half = [](uint8_t c) { return uint8_t((c * 127) >> 8); };
             EXPECT_EQ(out.At(x, y), (cRGBAPixel{half(s.b), half(s.g), half(s.r), half(s.a)}));
         }},
        {"defaults over a half-transparent disc: the texture in Color mode, the disc's alpha kept", 128,
         [](cFSFTextureBomber& f) { f.Texture()->SetValue(cImageSource(cImageSource::kTypeCustomBrush)); },
         [](const cRGBABlock& out, const cRGBABlock& source, int32_t x, int32_t y) {
             EXPECT_EQ(out.At(x, y).a, source.At(x, y).a);
             // With equal alpha the difference can only lie in the colour, which shows that the
             // texture arrived.
             EXPECT_NE(out.At(x, y), source.At(x, y));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDisc(c.alpha);
        cFSFTextureBomber filter(nullptr);
        c.set(filter);
        const std::unique_ptr<cRGBABlock> out = Bomb(filter);
        EXPECT_EQ(out->At(5, 5), (cRGBAPixel{0, 0, 0, 0}));
        int32_t inside = 0;
        for (int32_t y = 0; y < kDiscSize; ++y)
            for (int32_t x = 0; x < kDiscSize; ++x) {
                if (mSource->At(x, y) == cRGBAPixel{0, 0, 0, 0})
                    continue;
                // Painted pixels may still count as outside for the engine; they must come out
                // clear and are left out of the count.
                if (Code(x, y) == nRender8::cBomber::kOutside) {
                    ASSERT_EQ(out->At(x, y), (cRGBAPixel{0, 0, 0, 0})) << "the engine's outside is cleared";
                    continue;
                }
                ++inside;
                c.check(*out, *mSource, x, y);
                // A wrong result could repeat on thousands of pixels, so the first failure leaves
                // the whole test, later cases included.
                if (testing::Test::HasFailure())
                    return;
            }
        // The disc has about 5027 pixels (pi * 40 * 40), so this fails once the engine leaves out
        // more than roughly a fifth of them.
        EXPECT_GT(inside, 4000);
    }

    // Near the edge the texture is pulled along it: the slope shows other texels than the unpulled place.
    cFSFTextureBomber pulled(nullptr);
    pulled.Texture()->SetValue(cImageSource(cImageSource::kTypeCustomBrush));
    pulled.TextureOnly()->SetValue(true);
    std::unique_ptr<nImage8::cPixelSourceRGBA> tiled(nImage8::CreatePixelSource(mTexture.get(), 1, 1));
    const std::unique_ptr<cRGBABlock> out = Bomb(pulled);
    int32_t slope = 0, moved = 0;
    // The disc starts at column 20 in this row, so these columns lie within the 20 pixels of edge
    // width.
    for (int32_t x = 22; x < 40; ++x) {
        if (Code(x, 60) != nRender8::cBomber::kSlope)
            continue;
        ++slope;
        // Unpulled, (x, 60) would read the texture at (x - 44, 16); each pixel that differs from
        // that adds one.
        moved += !(out->At(x, 60) == tiled->Sample(x - 44.0, 16.0));
    }
    EXPECT_GT(slope, 5);
    // A pulled pixel can still meet an equal colour, so more than half is enough.
    EXPECT_GT(moved, slope / 2);
}

TEST_F(TextureBomberDisc, HandlesAndReset) {
    cFSFTextureBomber filter(nullptr);
    // Construction and Reset() choose different textures; this line and the last one pin both.
    EXPECT_EQ(filter.Texture()->Value().Type(), cImageSource::kTypeStencilMask) << "a new filter's texture";
    EXPECT_EQ(filter.AngleAnchor()->Value(), (cPathPoint2D{200, 200, 0}));
    EXPECT_EQ(filter.OffsetAnchor()->Value(), (cPathPoint2D{200, 300, 0}));
    // The caller owns the context. The count is an EXPECT and not an ASSERT, so the delete is
    // reached even when it fails.
    nFilterStack::cMetaHudContext* hud = filter.CreateHudContext();
    EXPECT_EQ(hud->ObjectCount(), 4);
    delete hud;
    filter.EdgeWidth()->SetValue(3.0);
    filter.Angle()->SetValue(40.0);
    filter.Tabs()->SetValue(1);
    filter.TextureOnly()->SetValue(true);
    filter.Reset();
    EXPECT_EQ(filter.EdgeWidth()->Value(), 20.0);
    EXPECT_FALSE(filter.TextureOnly()->Value());
    EXPECT_EQ(filter.Texture()->Value().Type(), cImageSource::kTypeCustomBrush) << "a reset filter's texture";
}

} // namespace
