#include "image/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/pixel_test_support.h"
#include "image/sinc_sampling.h"

namespace {

struct cForm {
    const char* name;
    void (*resample)(const cRGBABlock*, cRGBABlock*);
    cRGBAPixel (*sample)(const cRGBABlock*, double, double, double);
};

const cForm kForms[] = {
    {"ResampleInto", ResampleInto, SampleLanczos},
    {"ResampleIntoMirror", ResampleIntoMirror, SampleLanczosClamp},
    {"ResampleIntoTile", ResampleIntoTile, SampleLanczosTile},
    {"ResampleIntoTileX", ResampleIntoTileX, SampleLanczosTileX},
    {"ResampleIntoTileY", ResampleIntoTileY, SampleLanczosTileY},
};

const cForm& ResampleForm(const char* name) {
    for (const cForm& form : kForms)
        if (std::strcmp(form.name, name) == 0)
            return form;
    return kForms[0];
}

// Each destination pixel is the widest Lanczos read of its form at ((x + 0.5) rx, (y + 0.5) ry), the column
// position advanced by repeated addition: shrinking, enlarging, the same size, one-pixel rows and columns.
TEST(Resample, EveryPixelIsTheLanczosReadOfItsForm) {
    struct cSizes {
        int32_t w, h, dw, dh;
    };
    const cSizes sizes[] = {{23, 17, 9, 7}, {23, 17, 23, 17}, {5, 4, 13, 9}, {9, 7, 1, 1},     {1, 8, 1, 4},
                            {8, 1, 3, 1},   {1, 1, 1, 1},     {1, 1, 3, 2},  {64, 48, 32, 24}, {37, 29, 12, 10}};
    uint32_t seed = 1;
    for (const cSizes& size : sizes) {
        const auto source = RandomImageOf(size.w, size.h, seed++);
        ForPlainAndVector([&](bool vector) {
            for (const cForm& form : kForms) {
                cRGBABlock destination(size.dw, size.dh);
                form.resample(source.get(), &destination);
                const double rx = double(size.w) / size.dw;
                const double ry = double(size.h) / size.dh;
                for (int32_t y = 0; y < size.dh; ++y) {
                    const double sy = (y + 0.5) * ry;
                    double sx = rx * 0.5;
                    for (int32_t x = 0; x < size.dw; ++x, sx += rx) {
                        const cRGBAPixel expected = form.sample(source.get(), sx, sy, 1.0);
                        ASSERT_EQ(PixelText(destination.At(x, y)), PixelText(expected))
                            << form.name << " " << size.w << "x" << size.h << " -> " << size.dw << "x" << size.dh
                            << " at " << x << ", " << y << " vector " << vector;
                    }
                }
            }
        });
    }
}

// Halving a tiled image commutes with shifting it by whole periods of the destination: the wrapped taps read the
// same pixels in the same order.
TEST(Resample, HalvingTiledImages) {
    const int32_t w = 16;
    const int32_t h = 12;
    const auto source = RandomImageOf(w, h, 51);
    struct cShift {
        const char* form;
        int32_t dx;
        int32_t dy;
    };
    for (const cShift& shift :
         {cShift{"ResampleIntoTile", 1, 1}, cShift{"ResampleIntoTileX", 1, 0}, cShift{"ResampleIntoTileY", 0, 1}}) {
        const auto shifted = MakeImageFrom(
            w, h, [&](int32_t i, int32_t j) { return source->At((i + 2 * shift.dx) % w, (j + 2 * shift.dy) % h); });
        ForPlainAndVector([&](bool vector) {
            cRGBABlock halved(w / 2, h / 2);
            cRGBABlock halvedShifted(w / 2, h / 2);
            ResampleForm(shift.form).resample(source.get(), &halved);
            ResampleForm(shift.form).resample(shifted.get(), &halvedShifted);
            for (int32_t y = 0; y < h / 2; ++y)
                for (int32_t x = 0; x < w / 2; ++x)
                    ASSERT_EQ(halvedShifted.At(x, y), halved.At((x + shift.dx) % (w / 2), (y + shift.dy) % (h / 2)))
                        << shift.form << " at " << x << ", " << y << " vector " << vector;
        });
    }
}

// Halving with the edge pixels repeated keeps each border its own colour; wrapping brings in the opposite border.
TEST(Resample, HalvingMirroredImages) {
    const cRGBAPixel red = {0, 0, 255, 255};
    const cRGBAPixel blue = {255, 0, 0, 255};
    const auto source = MakeImageFrom(20, 20, [&](int32_t i, int32_t) { return i < 10 ? red : blue; });
    ForPlainAndVector([&](bool vector) {
        cRGBABlock mirrored(10, 10);
        cRGBABlock tiled(10, 10);
        ResampleIntoMirror(source.get(), &mirrored);
        ResampleIntoTile(source.get(), &tiled);
        for (int32_t y = 0; y < 10; ++y) {
            EXPECT_LE(ByteDistance(mirrored.At(0, y), red), 1) << y << " vector " << vector;
            EXPECT_LE(ByteDistance(mirrored.At(9, y), blue), 1) << y << " vector " << vector;
            EXPECT_GT(ByteDistance(tiled.At(0, y), red), 5) << y << " vector " << vector;
        }
    });
}

// A one-pixel source read with the edge repeated or wrapped is that colour everywhere.
TEST(Resample, OnePixelSource) {
    const cRGBAPixel colour = {40, 90, 200, 255};
    const auto source = MakeImageFrom(1, 1, [&](int32_t, int32_t) { return colour; });
    ForPlainAndVector([&](bool vector) {
        for (const char* name : {"ResampleIntoMirror", "ResampleIntoTile"}) {
            for (int32_t dw : {1, 3}) {
                cRGBABlock destination(dw, 2);
                ResampleForm(name).resample(source.get(), &destination);
                for (int32_t y = 0; y < 2; ++y)
                    for (int32_t x = 0; x < dw; ++x) {
                        if (vector) {
                            EXPECT_EQ(PixelText(destination.At(x, y)), PixelText(colour)) << name << " " << x << ", " << y;
                        } else {
                            EXPECT_LE(ByteDistance(destination.At(x, y), colour), 1) << name << " " << x << ", " << y;
                        }
                    }
            }
        }
    });
}

// The widest kernel is no identity: a same-size copy spreads a single bright pixel.
TEST(Resample, SameSizeSoftens) {
    const auto source = MakeImageFrom(16, 16, [](int32_t i, int32_t j) {
        return i == 8 && j == 8 ? cRGBAPixel{255, 255, 255, 255} : cRGBAPixel{0, 0, 0, 255};
    });
    cRGBABlock destination(16, 16);
    ResampleInto(source.get(), &destination);
    EXPECT_LT(destination.At(8, 8).r, 200);
    EXPECT_GT(destination.At(9, 8).r, 10);
    EXPECT_GT(destination.At(8, 7).r, 10);
    EXPECT_EQ(destination.At(8, 8).a, 255);
}

// The rows are cut into bands by the number of participants; every cut gives the bytes of one thread, each
// destination row written once: shrinking, enlarging, tall and wide images, both twins, every edge rule.
TEST(Resample, AnyParticipantCountGivesTheOneThreadBytes) {
    struct cSizes {
        int32_t w, h, dw, dh;
    };
    const cSizes sizes[] = {{203, 157, 97, 61}, {40, 300, 40, 300}, {31, 500, 7, 250}, {500, 40, 250, 37}, {9, 7, 5, 33}};
    uint32_t seed = 70;
    for (const cSizes& size : sizes) {
        const auto source = RandomImageOf(size.w, size.h, seed++);
        // A destination that is not transparent, so that a row left unwritten shows.
        const auto background = RandomImageOf(size.dw, size.dh, 99);
        ForPlainAndVector([&](bool vector) {
            for (const cForm& form : kForms) {
                std::vector<cRGBAPixel> oneThread;
                ForParticipantCounts([&](int32_t participants) {
                    cRGBABlock destination = cRGBABlock::CopyConstruct(*background);
                    form.resample(source.get(), &destination);
                    const cRGBAPixel* pixels = destination.mPixels;
                    if (participants == 1) {
                        oneThread.assign(pixels, pixels + size_t(size.dw) * size_t(size.dh));
                        return;
                    }
                    const size_t i =
                        size_t(std::mismatch(oneThread.begin(), oneThread.end(), pixels).first - oneThread.begin());
                    ASSERT_EQ(i, oneThread.size())
                        << form.name << " " << size.w << "x" << size.h << " -> " << size.dw << "x" << size.dh
                        << " participants " << participants << " at " << i % size_t(size.dw) << ", "
                        << i / size_t(size.dw) << " vector " << vector;
                });
            }
        });
    }
}

TEST(Resample, JobsAndDegenerateImages) {
    const auto source = RandomImageOf(12, 10, 61);
    // The job classes run the same rows as the entry functions.
    cRGBABlock byEntry(5, 4);
    cRGBABlock byJob(5, 4);
    ResampleIntoTileY(source.get(), &byEntry);
    nImage8::cResampleTileY job(source.get(), &byJob);
    job.Run();
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(byJob.At(x, y), byEntry.At(x, y));

    // A zero-height destination and null images are left alone.
    cRGBABlock flat(6, 0);
    for (const cForm& form : kForms) {
        form.resample(source.get(), &flat);
        form.resample(nullptr, &byJob);
        form.resample(source.get(), nullptr);
    }
    EXPECT_EQ(byJob.At(0, 0), byEntry.At(0, 0));

    // An empty source gives a transparent destination.
    cRGBABlock empty(0, 0);
    cRGBABlock cleared(3, 3);
    const uint32_t white = 0xFFFFFFFFu;
    cleared.Fill(&white);
    ResampleIntoMirror(&empty, &cleared);
    EXPECT_TRUE(cleared.IsEmpty());

    // Resampling an image into itself reads a copy of it.
    auto inPlace = RandomImageOf(12, 10, 62);
    cRGBABlock fromCopy(12, 10);
    ResampleIntoTile(inPlace.get(), &fromCopy);
    ResampleIntoTile(inPlace.get(), inPlace.get());
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x)
            ASSERT_EQ(inPlace->At(x, y), fromCopy.At(x, y)) << x << ", " << y;
}

} // namespace
