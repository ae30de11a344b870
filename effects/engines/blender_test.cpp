// The Blender engine against a reference that follows the shuffle's description pixel by pixel, with its own copy of
// the run-time random sequence.
#include "effects/engines/blender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/random.h"
#include "image/rgba_block.h"

namespace {

// The run-time library's generator as documented: state x 214013 + 2531011, result bits 16 to 30.
struct cReferenceRand {
    uint32_t state;
    int32_t Next() {
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 0x7FFF);
    }
};

using tPixels = std::vector<uint32_t>;

// The shuffle: strips of sx columns rotated vertically, then strips of sy rows rotated horizontally, each by a shift
// of magnitude 1 .. strip size and a sign from the second draw, the sizes halving each level. Returns the number of
// draws taken.
int32_t ReferenceBlend(tPixels& p, int32_t width, int32_t height, cReferenceRand& rand) {
    if (width == 1 || height == 1)
        return 0;
    int32_t draws = 0;
    auto shift = [&](int32_t limit, int32_t size) {
        const int32_t r1 = rand.Next();
        const int32_t r2 = rand.Next();
        draws += 2;
        int32_t m = r1 % limit + 1;
        if (r2 % 2 == 1)
            m = -m;
        int32_t t = m;
        while (t < 0)
            t += size;
        return t % size;
    };
    int32_t sx = width - 1;
    int32_t sy = height - 1;
    while (sx > 0 || sy > 0) {
        if (sx > 0) {
            for (int32_t e = 0; e < width; e += sx) {
                const int32_t t = shift(sx, height);
                const tPixels old = p;
                for (int32_t x = e; x < width && x < e + sx; ++x)
                    for (int32_t y = 0; y < height; ++y)
                        p[y * width + x] = old[((y + t) % height) * width + x];
            }
        }
        if (sy > 0) {
            for (int32_t e = 0; e < height; e += sy) {
                const int32_t t = shift(sy, width);
                const tPixels old = p;
                for (int32_t y = e; y < height && y < e + sy; ++y)
                    for (int32_t x = 0; x < width; ++x)
                        p[y * width + x] = old[y * width + (x + t) % width];
            }
        }
        sx /= 2;
        sy /= 2;
    }
    return draws;
}

// Every pixel different, so any misplaced pixel shows.
tPixels Numbered(int32_t width, int32_t height, uint32_t salt) {
    tPixels p(size_t(width) * height);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint32_t(i) * 2654435761u ^ salt;
    return p;
}

void Put(cRGBABlock& image, const tPixels& p) {
    for (size_t i = 0; i < p.size(); ++i)
        image.Pixels()[i] = ArgbPixel(p[i]);
}

tPixels Get(const cRGBABlock& image) {
    tPixels p(size_t(image.Width()) * image.Height());
    for (size_t i = 0; i < p.size(); ++i) {
        const cRGBAPixel px = image.Pixels()[i];
        p[i] = uint32_t(px.b) | uint32_t(px.g) << 8 | uint32_t(px.r) << 16 | uint32_t(px.a) << 24;
    }
    return p;
}

TEST(Blender, MatchesTheReferenceAndTakesItsDraws) {
    struct {
        int32_t width, height;
        uint32_t seed;
    } cases[] = {
        {1, 1, 5},       {1, 9, 5},    {9, 1, 5},    {1, 200, 77}, {200, 1, 77},    {2, 2, 1},   {2, 2, 1234},
        {3, 5, 42},      {7, 3, 42},   {5, 5, 0},    {2, 17, 9},   {17, 2, 9},      {65, 3, 31}, {3, 65, 31},
        {70, 130, 1234}, {130, 70, 4}, {64, 64, 99}, {129, 1, 3},  {31, 33, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " seed " << c.seed);
        tPixels expected = Numbered(c.width, c.height, c.seed);
        cRGBABlock image(c.width, c.height);
        Put(image, expected);
        cReferenceRand rand{c.seed};
        ReferenceBlend(expected, c.width, c.height, rand);

        RuntimeSrand(c.seed);
        nRender8::RenderBlender(&image);
        EXPECT_EQ(Get(image), expected);
        // The engine took exactly the reference's draws: the sequences go on in step.
        EXPECT_EQ(RuntimeRand(), rand.Next());
        EXPECT_EQ(RuntimeRand(), rand.Next());
    }
}

TEST(Blender, TwoByTwoTurnsTheImageHalfRound) {
    // One level of one-pixel strips: every shift of ±1 wraps to 1, so the columns swap their rows and then the rows
    // swap their columns, whatever the seed.
    for (uint32_t seed : {1u, 2u, 3u, 1234u}) {
        cRGBABlock image(2, 2);
        Put(image, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
        RuntimeSrand(seed);
        nRender8::RenderBlender(&image);
        EXPECT_EQ(Get(image), (tPixels{0xFF000004, 0xFF000003, 0xFF000002, 0xFF000001})) << seed;
        // Two strips in each pass, two draws each.
        cReferenceRand rand{seed};
        for (int i = 0; i < 8; ++i)
            rand.Next();
        EXPECT_EQ(RuntimeRand(), rand.Next()) << seed;
    }
}

TEST(Blender, TheSameSeedMovesEveryPixelTheSameWay) {
    // A seed fixes a permutation of positions: two different contents shuffled from the same seed end up with
    // pixel i coming from the same place.
    const int32_t width = 37;
    const int32_t height = 23;
    tPixels positions(size_t(width) * height);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = uint32_t(i);
    cRGBABlock first(width, height);
    Put(first, positions);
    RuntimeSrand(777);
    nRender8::RenderBlender(&first);
    const tPixels moved = Get(first);

    const tPixels content = Numbered(width, height, 0xA5A5A5A5);
    cRGBABlock second(width, height);
    Put(second, content);
    RuntimeSrand(777);
    nRender8::RenderBlender(&second);
    const tPixels shuffled = Get(second);
    bool changed = false;
    for (size_t i = 0; i < shuffled.size(); ++i) {
        ASSERT_EQ(shuffled[i], content[moved[i]]) << i;
        changed |= moved[i] != i;
    }
    EXPECT_TRUE(changed);

    // A third run from the same seed repeats the second exactly; another seed gives another shuffle.
    Put(second, content);
    RuntimeSrand(777);
    nRender8::RenderBlender(&second);
    EXPECT_EQ(Get(second), shuffled);
    Put(second, content);
    RuntimeSrand(778);
    nRender8::RenderBlender(&second);
    EXPECT_NE(Get(second), shuffled);
}

TEST(Blender, AnImageWithoutPixelsOrNoneIsLeftAlone) {
    RuntimeSrand(11);
    nRender8::RenderBlender(nullptr);
    cRGBABlock empty(0, 0);
    nRender8::RenderBlender(&empty);
    cReferenceRand rand{11};
    EXPECT_EQ(RuntimeRand(), rand.Next());
}

} // namespace
