/*
 * Measures pixel, compression, threading, copy and arithmetic routines and shows the figures in a
 * modal panel. The static table gBenchmarks ties a name to a function that writes its answer as
 * text into a buffer of kBenchResultSize characters. RunAndKeepBenchmark stores a heap copy of
 * that text in the table, and both the panel and the saved text file read it from there. A row's
 * table index, added to a base number, gives its gadgets, so the event handler gets back to the
 * row by subtraction. gBenchPanel is null while no panel is open, which turns the display updates
 * into no-ops.
 */
#include "mainwindow/benchmark_panel.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/config_access.h"
#include "document/layers/run_length_row.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/event_handle.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/parallel.h"
#include "foundation/random.h"
#include "foundation/system_info.h"
#include "foundation/thread.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "gui/file_browser.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "image/blending_modes.h"
#include "image/fast_gauss.h"
#include "image/perspective_map.h"
#include "image/pixel_conversion.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"
#include "image/rle_compose.h"
#include "image/rle_compose_avx2.h"
#include "image/scaled_blit.h"
#include "image/stock_images.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

constexpr int32_t kBenchWidth = 800;
constexpr int32_t kBenchHeight = 600;
constexpr int32_t kBenchPixels = kBenchWidth * kBenchHeight;
// The snprintf calls are bounded by this size, so a buffer handed to RunBenchmark must hold at
// least this many characters.
constexpr int32_t kBenchResultSize = 128;

// Gadgets of the panel.
constexpr int32_t kBenchAll = 20;
constexpr int32_t kBenchThreadLabel = 25;
constexpr int32_t kBenchThreadField = 30;
constexpr int32_t kBenchThreadArrows = 40;
constexpr int32_t kBenchSave = 50;
constexpr int32_t kBenchSimdToggle = 60;
constexpr int32_t kBenchSimdLabel = 65;
// Row i owns the gadgets 1000 + i, 2000 + i and 3000 + i. The bases lie 1000 apart, so the table
// must stay below 1000 rows or the ranges would run into each other.
constexpr int32_t kBenchFirstName = 1000;
constexpr int32_t kBenchFirstApply = 2000;
constexpr int32_t kBenchFirstResult = 3000;

constexpr uint32_t kBenchEventReleased = 201;
constexpr uint32_t kBenchEventStep = 212;
constexpr uint32_t kBenchEventTypedKeys = 230;
constexpr uint32_t kBenchPanelFlags = 0x3000014;
constexpr int32_t kBenchPanelWidth = 382;
constexpr int32_t kBenchRow = 17;
// The distance from one row to the next: 17 for the row itself and a gap of 2.
constexpr int32_t kBenchPitch = 19;
constexpr uint32_t kBenchAlignRight = 0x2;

double Now() {
    return nOS::GetTime();
}

// Repeats the work untimed until 0.2 s have passed.
template <typename tWork> void WarmUp(tWork&& work) {
    const double start = Now();
    // The test comes after the work, so even work that takes longer than 0.2 s runs once.
    do
        work();
    while (Now() - start < 0.2);
}

// An image of the benchmark size, random with the seed (0: cleared).
std::unique_ptr<cRGBABlock> BenchImage(uint32_t seed, int32_t width = kBenchWidth, int32_t height = kBenchHeight) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    // The generator is seeded anew for each fill, so the same seed and size give the same pixels
    // on every run and results stay comparable.
    if (seed != 0 && image->HasPixels())
        FillRandomTestImage(image.get(), seed);
    return image;
}

void Seconds(char* result, double time) {
    std::snprintf(result, kBenchResultSize, "%.3fs", time);
}

void SpanPasses(char* result, bool premultiply) {
    auto a = BenchImage(12345);
    auto b = BenchImage(0);
    // The clock starts after both images are built, so their allocation and random filling are not
    // counted.
    const double start = Now();
    for (int32_t pass = 0; pass < 100; ++pass) {
        if (premultiply)
            PremultiplySpan(a->Pixels(), b->Pixels(), kBenchPixels);
        else
            UnpremultiplySpan(a->Pixels(), b->Pixels(), kBenchPixels);
    }
    Seconds(result, Now() - start);
}

void BenchPremultiply(char* result) {
    SpanPasses(result, true);
}
void BenchUnmultiply(char* result) {
    SpanPasses(result, false);
}

void BenchPixelAdd(char* result) {
    auto a = BenchImage(44569);
    auto b = BenchImage(89653);
    const double start = Now();
    for (int32_t pass = 0; pass < 250; ++pass)
        ApplyBlendingModeSpan(b->Pixels(), a->Pixels(), kBenchPixels, 7);
    Seconds(result, Now() - start);
}

// Rounded value * factor / 255 without a division, for operands from 0 to 255. With 200 and 195:
// 39000 + 128 = 39128, plus 39128 / 256 = 152 gives 39280, and the shift gives 153 (exactly
// 152.94).
inline uint8_t Scale255(int32_t value, int32_t factor) {
    const int32_t t = value * factor + 128;
    return uint8_t((t + t / 256) >> 8);
}

// A scalar "over" on premultiplied pixels: the source is scaled by 195/255, alpha included, then
// added to the destination scaled by what the source's alpha leaves.
void BenchPixelBlending(char* result) {
    auto a = BenchImage(44569);
    auto b = BenchImage(89653);
    const double start = Now();
    for (int32_t pass = 0; pass < 250; ++pass) {
        cRGBAPixel* d = a->Pixels();
        const cRGBAPixel* s = b->Pixels();
        for (int32_t i = 0; i < kBenchPixels; ++i) {
            // A wholly empty source pixel would leave the destination as it is, so the arithmetic
            // is skipped; the random images contain whole runs of these.
            if (s[i] == cRGBAPixel{0, 0, 0, 0})
                continue;
            const cRGBAPixel p{Scale255(s[i].b, 195), Scale255(s[i].g, 195), Scale255(s[i].r, 195),
                               Scale255(s[i].a, 195)};
            // The sums below cannot pass 255: the random images have no colour above its alpha, so
            // p.b <= p.a, and the destination's share is at most 255 - p.a.
            const int32_t rest = 255 - p.a;
            d[i] = {uint8_t(p.b + Scale255(d[i].b, rest)), uint8_t(p.g + Scale255(d[i].g, rest)),
                    uint8_t(p.r + Scale255(d[i].r, rest)), uint8_t(p.a + Scale255(d[i].a, rest))};
        }
    }
    Seconds(result, Now() - start);
}

// A = (195 B + 61 C) >> 8 per byte, four pixels at a time when the vector switch is on.
void CrossFade(cRGBAPixel* a, const cRGBAPixel* b, const cRGBAPixel* c, int32_t count) {
    // Shared by both loops: the scalar loop goes on where the vector loop stopped, or does the
    // whole span when the switch is off.
    int32_t i = 0;
    if (nOS::UseSSE()) {
        const __m128i zero = _mm_setzero_si128();
        // The weights add up to 256, so the largest sum, 255 * 256 = 65280, still fits an unsigned
        // 16-bit lane. It can exceed the signed range (195 * 200 + 61 * 100 = 45100), which is why
        // the shift must be the logical one; 45100 >> 8 is 176.
        const __m128i wb = _mm_set1_epi16(195), wc = _mm_set1_epi16(61);
        for (; i + 4 <= count; i += 4) {
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb),
                                                            _mm_mullo_epi16(_mm_unpacklo_epi8(vc, zero), wc)),
                                              8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb),
                                                            _mm_mullo_epi16(_mm_unpackhi_epi8(vc, zero), wc)),
                                              8);
            // The low half holds the first two pixels and the high half the last two, so packing
            // restores their order. The lanes are already at most 255 and the saturation changes
            // nothing.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), _mm_packus_epi16(lo, hi));
        }
    }
    // At most three pixels are left here after the vector loop.
    for (; i < count; ++i) {
        a[i].b = uint8_t((195 * b[i].b + 61 * c[i].b) >> 8);
        a[i].g = uint8_t((195 * b[i].g + 61 * c[i].g) >> 8);
        a[i].r = uint8_t((195 * b[i].r + 61 * c[i].r) >> 8);
        a[i].a = uint8_t((195 * b[i].a + 61 * c[i].a) >> 8);
    }
}

void BenchSimdPixelBlending(char* result) {
    auto a = BenchImage(44569);
    auto b = BenchImage(89653);
    auto c = BenchImage(8911);
    const tBlendSpanKernel over = GetBlendingModeSpanKernel(1);
    WarmUp([&] { over(b->Pixels(), a->Pixels(), kBenchPixels, 195); });
    const double start = Now();
    // The result goes to A while B and C are only read, so each pass repeats the same computation.
    for (int32_t pass = 0; pass < 250; ++pass)
        CrossFade(a->Pixels(), b->Pixels(), c->Pixels(), kBenchPixels);
    Seconds(result, Now() - start);
}

// B coded as one row of all its pixels, into 5 bytes per pixel.
std::vector<uint8_t> CodedImage(const cRGBABlock& image) {
    // The buffer is sized before the coded length is known: 5 bytes for each of the 480000 pixels
    // and 64 to spare, 2400064 bytes in all.
    std::vector<uint8_t> coded(size_t(kBenchPixels) * 5 + 64);
    const int32_t size = RunLengthEncodeRow(image.Pixels(), coded.data(), kBenchPixels);
    // A negative size from the encoder is taken as 0, which gives an empty vector instead of a
    // huge resize.
    coded.resize(size_t(std::max(size, 0)));
    return coded;
}

// Times one run-length blending kernel, chosen before the clock starts. The plain variant looks
// its kernel up with the vector switch off; the timed passes then call the pointer that lookup
// returned.
void RunKernelPasses(char* result, bool plain) {
    auto a = BenchImage(44569);
    auto b = BenchImage(89653);
    const std::vector<uint8_t> coded = CodedImage(*b);
    const bool vector = nOS::UseSSE();
    if (plain)
        nOS::SetUseSSE(false);
    const tBlendRunKernel kernel = GetBlendingModeRunKernel(plain ? 1 : 0);
    // The switch is turned back on only if it was on before, so a user who has switched SIMD off
    // in the panel finds it still off.
    if (plain && vector)
        nOS::EnableSIMD();
    const double start = Now();
    for (int32_t pass = 0; pass < 250; ++pass)
        kernel(a->Pixels(), coded.data(), kBenchPixels, 195);
    Seconds(result, Now() - start);
}

void BenchPixelRleBlending(char* result) {
    RunKernelPasses(result, true);
}
void BenchSimdPixelRleBlending(char* result) {
    RunKernelPasses(result, false);
}

// The run-length composition through the kernel's second form, the SSE2 walk of whole pixel groups, which the
// program otherwise reaches only where the processor lacks AVX2.
void BenchRleSub2(char* result) {
    auto a = BenchImage(44569);
    auto b = BenchImage(89653);
    const std::vector<uint8_t> coded = CodedImage(*b);
    const double start = Now();
    for (int32_t pass = 0; pass < 250; ++pass)
        BlendRunRowColorSSE2(a->Pixels(), coded.data(), kBenchPixels, 195);
    Seconds(result, Now() - start);
}

void BenchPixelCompress(char* result) {
    auto a = BenchImage(12345);
    std::unique_ptr<cRGBABlock> stock(CreateStockImage());
    // The stock picture is optional. When it cannot be had, the encoder is timed on the random
    // image alone.
    if (stock != nullptr && stock->HasPixels())
        stock->BlendScaledTo(0, a.get(), 0, 255, 0);
    // Allocated once before the clock and overwritten by each pass, which keeps the allocation out
    // of the figure; CodedImage would allocate anew on each call.
    std::vector<uint8_t> coded(size_t(kBenchPixels) * 5 + 64);
    const double start = Now();
    for (int32_t pass = 0; pass < 250; ++pass)
        RunLengthEncodeRow(a->Pixels(), coded.data(), kBenchPixels);
    Seconds(result, Now() - start);
}

void BenchBlendmodeRleLine(char* result) {
    auto a = BenchImage(44569);
    auto b = BenchImage(89653);
    const std::vector<uint8_t> coded = CodedImage(*b);
    // One decoded line, used again for each row: the blending function works on plain pixels, so
    // the coded data has to be expanded first.
    std::vector<cRGBAPixel> row(kBenchWidth);
    const double start = Now();
    for (int32_t pass = 0; pass < 250; ++pass)
        for (int32_t y = 0; y < kBenchHeight; ++y) {
            // Each call is given the start of the coded data, not a position that moves on with y.
            RunLengthDecodeRow(row.data(), coded.data(), coded.data() + coded.size(), kBenchWidth);
            ApplyBlendingModeSpanWithOpacity(row.data(), a->Row(y), kBenchWidth, 195, 24);
        }
    Seconds(result, Now() - start);
}

void BenchGaussianBlur(char* result) {
    auto a = BenchImage(12345);
    // The blur object is built inside the lambda, so its set-up and release count towards the
    // time.
    auto blur = [&] {
        nImage8::cFastGauss2 gauss(a.get(), 15, 15, 1, false);
        gauss.Run();
    };
    WarmUp(blur);
    const double start = Now();
    for (int32_t pass = 0; pass < 50; ++pass)
        blur();
    // A tenth of the elapsed time, which is the cost of 5 of the 50 blurs: 2 s elapsed is shown as
    // 0.200s.
    Seconds(result, (Now() - start) * 0.1);
}

void BenchStretchImage(char* result) {
    auto a = BenchImage(12345);
    auto b = BenchImage(12345, kBenchWidth / 3 + 1, kBenchHeight / 3 + 1);
    auto stretch = [&] {
        // One call is a round trip: 800 x 600 down to 267 x 201 and back up, so reducing and
        // enlarging are measured together.
        a->ScaleToRect(0, b.get(), 0, 0, 0, b->Width(), b->Height(), 0);
        b->ScaleToRect(0, a.get(), 0, 0, 0, a->Width(), a->Height(), 0);
    };
    WarmUp(stretch);
    const double start = Now();
    for (int32_t pass = 0; pass < 200; ++pass)
        stretch();
    // The figure stands for 20 of the 200 round trips.
    Seconds(result, (Now() - start) * 0.1);
}

// The quadrilateral of pass c of the perspective benchmarks (c = -1: the warm-up's).
void PerspectiveCorners(int32_t c, int32_t w, int32_t h, cPoint2D (&p)[4]) {
    if (c < 0) {
        p[0] = {2, 10};
        p[1] = {double(w - 10), 12};
        p[2] = {double(w - 10), double(h)};
        p[3] = {0, double(h / 2)};
    } else {
        // The shape shifts with each pass. For the last one, c = 74, the corners are (74, 74),
        // (652, 0), (430, 600) and (0, 300). The factor 5 limits how far c may go: from 160 on,
        // the third corner's x would no longer be positive.
        p[0] = {double(c), double(c)};
        p[1] = {double(w - 2 * c), 0};
        p[2] = {double(w - 5 * c), double(h)};
        p[3] = {0, double(h / 2)};
    }
}

// Times the perspective mapping either straight from the image or through a pixel source object.
// The source is made once before the clock, while the mapper is made anew for each pass and so is
// part of the time.
void BenchPerspective(char* result, bool throughSource) {
    auto a = BenchImage(2895);
    auto b = BenchImage(4566);
    std::unique_ptr<nImage8::cPixelSourceRGBA> source(throughSource ? nImage8::CreatePixelSource(b.get(), 2, 0)
                                                                    : nullptr);
    // A null source is normal for the direct variant; only the variant that needs one gives up,
    // with a message in place of the figure.
    if (throughSource && source == nullptr) {
        std::snprintf(result, kBenchResultSize, "no memory");
        return;
    }
    auto map = [&](int32_t c) {
        cPoint2D p[4];
        PerspectiveCorners(c, kBenchWidth, kBenchHeight, p);
        if (throughSource) {
            nImage8::cPerspectiveWrappingPixelSource mapper(source.get(), a.get(), p[0], p[1], p[2], p[3], 1, 0, 0, 256,
                                                            false, false);
            mapper.Run();
        } else {
            nImage8::cPerspectiveWrappingPixel mapper(b.get(), a.get(), p[0], p[1], p[2], p[3], 1, 0, 0, 256, false);
            mapper.Run();
        }
    };
    WarmUp([&] { map(-1); });
    const double start = Now();
    for (int32_t c = 0; c < 75; ++c)
        map(c);
    // A fifth of the elapsed time, the cost of 15 of the 75 passes.
    Seconds(result, (Now() - start) * 0.2);
}

void BenchPersWrap(char* result) {
    BenchPerspective(result, false);
}
void BenchPersWrapSync(char* result) {
    BenchPerspective(result, true);
}

// KB per second of pixel data. The 200 is 4 bytes per pixel times the 50 passes both callers make,
// so their pass counts and this number must change together. A time of 0.5 s gives 480000 * 200 /
// 0.5 / 1024 = 187500.
double Rate(double time) {
    return double(kBenchPixels) * 200 / time / 1024;
}

void BenchCompression(char* result) {
    auto a = BenchImage(12345);
    const double start = Now();
    for (int32_t pass = 0; pass < 50; ++pass) {
        // A new compressor for each pass, so the figure includes setting it up and taking it down.
        nBase::cCompressorMultiThread compressor(100, 1);
        compressor.Compress(a->Pixels(), int64_t(kBenchPixels) * 4);
    }
    std::snprintf(result, kBenchResultSize, "%.2f KB/s", Rate(Now() - start));
}

void BenchDecompression(char* result) {
    auto a = BenchImage(12345);
    // The data is compressed once, before the clock starts, and every timed pass unpacks that same
    // container.
    nBase::cCompressorMultiThread compressor(100, 1);
    compressor.Compress(a->Pixels(), int64_t(kBenchPixels) * 4);
    std::vector<uint8_t> container(size_t(std::max<int64_t>(compressor.ContainerSize(), 0)));
    compressor.WriteContainer(container.data(), int64_t(container.size()));
    // Room for 5 bytes per pixel, though the unpacked image needs 4: 2400000 bytes against
    // 1920000.
    std::vector<uint8_t> buffer(size_t(kBenchPixels) * 5);
    const double start = Now();
    for (int32_t pass = 0; pass < 50; ++pass) {
        nBase::cDecompressorMultiThread decompressor;
        decompressor.DecompressInto(container.data(), int64_t(container.size()), buffer.data(), int64_t(buffer.size()));
    }
    std::snprintf(result, kBenchResultSize, "%.2f KB/s", Rate(Now() - start));
}

// The items do no work, so the time measured is that of handing them out and waiting for the end.
class cParallelBench : public nOS::cParallelProcess {
public:
    void Run() override { RunParallel(0, 999); }
    void ProcessItem(int32_t) override {}
};

void BenchParallelRenderer(char* result) {
    const double start = Now();
    for (int32_t pass = 0; pass < 100000; ++pass) {
        cParallelBench bench;
        bench.Run();
    }
    std::snprintf(result, kBenchResultSize, "%.3f parallel renderer/second", 100000 / (Now() - start));
}

// A thread that waits for one signal, answers it and ends, so that each pass measures a whole
// life: creation, wake-up, answer and stop.
class cThreadBench : public nOS::cThread {
public:
    cThreadBench() : nOS::cThread(cWString(u"cThreadBench")) {}
    void Run() override {
        start.Wait();
        done.Set();
    }
    cEventHandle start;
    cEventHandle done;
};

void BenchThreadCreation(char* result) {
    const double begin = Now();
    for (int32_t pass = 0; pass < 5000; ++pass) {
        cThreadBench bench;
        bench.Start();
        bench.start.Set();
        // Waiting for the answer before Stop makes sure that the thread has been woken and has
        // replied, so no pass gets away with less than the full exchange.
        bench.done.Wait();
        bench.Stop();
    }
    std::snprintf(result, kBenchResultSize, "%.3f Threads-Semaphore/second", 5000 / (Now() - begin));
}

// Answers each ping with a pong on a single lasting thread, so that the signalling is measured
// with hardly any thread creation in it.
class cSemaphoneBench : public nOS::cThread {
public:
    cSemaphoneBench() : nOS::cThread(cWString(u"cSemaphoneBench")) {}
    ~cSemaphoneBench() override {
        // The flag must be set before the ping: the thread tests it only after waking, and with
        // the order reversed it could answer and go back to waiting for a ping that does not come.
        // Stop is called here because the events and the flag are destroyed before the base
        // class's destructor runs.
        stop = true;
        ping.Set();
        Stop();
    }
    void Run() override {
        for (;;) {
            ping.Wait();
            if (stop)
                return;
            pong.Set();
        }
    }
    cEventHandle ping;
    cEventHandle pong;
    // Atomic because the destroying thread writes it while the worker may be reading it.
    std::atomic<bool> stop{false};
};

void BenchSemaphore(char* result) {
    const double start = Now();
    auto bench = std::make_unique<cSemaphoneBench>();
    bench->Start();
    for (int32_t pass = 0; pass < 100000; ++pass) {
        // The two threads run in strict turns, so one counted pass is two signals and two waits.
        bench->ping.Set();
        bench->pong.Wait();
    }
    // Taken before the reset, so the thread's shutdown is not counted; its start is.
    const double time = Now() - start;
    bench.reset();
    std::snprintf(result, kBenchResultSize, "%.3f Semaphore/second", 100000 / time);
}

// The random image with the stock picture blended over the whole of it.
std::unique_ptr<cRGBABlock> ScreenImage() {
    auto a = BenchImage(12345);
    std::unique_ptr<cRGBABlock> stock(CreateStockImage());
    if (stock != nullptr && stock->HasPixels()) {
        nField::cBlendBilinear blend(stock.get(), 0, a.get(), 0, 0, 0, kBenchWidth, kBenchHeight, 255, 0, 0);
        blend.Run();
    }
    return a;
}

// Blits to the screen: whole (kind 0), row by row (1) or column by column (2).
void BenchScreenCopy(char* result, int32_t kind) {
    auto a = ScreenImage();
    cDisplayRecord* display = GetMainDisplay();
    // One call always covers the whole 800 x 600 image: one blit for kind 0, 600 single-row blits
    // for kind 1, 800 single-column blits for kind 2.
    auto blit = [&] {
        if (kind == 0)
            BlitImage(a.get(), 0, 0, display, 0, 0, kBenchWidth, kBenchHeight);
        else if (kind == 1)
            for (int32_t y = 0; y < kBenchHeight; ++y)
                BlitImage(a.get(), 0, y, display, 0, y, kBenchWidth, 1);
        else
            for (int32_t x = 0; x < kBenchWidth; ++x)
                BlitImage(a.get(), x, 0, display, x, 0, 1, kBenchHeight);
    };
    if (kind == 0)
        for (int32_t pass = 0; pass < 50; ++pass)
            blit();
    // The pass counts differ, and so does the scaling below: the row figure is a fifth of 50
    // passes, thus 10, while the column figure is the full time of 25. The two are therefore not
    // directly comparable.
    const int32_t passes = kind == 0 ? 250 : kind == 1 ? 50 : 25;
    const double start = Now();
    for (int32_t pass = 0; pass < passes; ++pass)
        blit();
    const double time = Now() - start;
    // The blits went straight to the display from its top left corner, over whatever was shown
    // there, so the requesters are drawn again.
    RedrawAllRequesters(true);
    // The whole copy also gets a rate, in units of 1048576 pixels: 250 passes in 0.5 s make 480000
    // * 250 / 1048576 / 0.5, about 228.9.
    if (kind == 0)
        std::snprintf(result, kBenchResultSize, "%.3fs -> %g  MegaPixel/seconds", time,
                      double(kBenchPixels) * 250 / 1048576 / time);
    else
        Seconds(result, kind == 1 ? time * 0.2 : time);
}

void BenchScreenCopyWhole(char* result) {
    BenchScreenCopy(result, 0);
}
void BenchScreenCopyHorizontal(char* result) {
    BenchScreenCopy(result, 1);
}
void BenchScreenCopyVertical(char* result) {
    BenchScreenCopy(result, 2);
}

void BenchMemCopy(char* result) {
    auto a = BenchImage(0, kBenchWidth * 2, kBenchHeight * 2);
    auto b = BenchImage(0, kBenchWidth * 2, kBenchHeight * 2);
    // Twice the width, twice the height and 4 bytes per pixel make 16 bytes for each benchmark
    // pixel: 7680000 bytes per pass.
    const size_t bytes = size_t(kBenchPixels) * 16;
    const double start = Now();
    for (int32_t pass = 0; pass < 500; ++pass)
        std::memcpy(b->Pixels(), a->Pixels(), bytes);
    std::snprintf(result, kBenchResultSize, "%.0f KB/s", double(bytes) * 500 / 1024 / (Now() - start));
}

// Blocks of 128 bytes moved as eight 16-byte moves.
void CopyBlocks(uint8_t* destination, const uint8_t* source, int32_t blocks) {
    for (int32_t b = 0; b < blocks; ++b)
        for (int32_t m = 0; m < 8; ++m) {
            // Both buffers must hold blocks * 128 bytes. The unaligned load and store mean that
            // their addresses need no particular alignment.
            const size_t at = size_t(b) * 128 + size_t(m) * 16;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at)));
        }
}

// The total is the KB moved by all passes together, worked out by the caller. It is not derived
// from the other arguments, so it has to be changed along with them.
void BenchBlockCopies(char* result, size_t size, int32_t passes, int32_t blocks, double total) {
    std::vector<uint8_t> a(size, 1), b(size, 0);
    const double start = Now();
    for (int32_t pass = 0; pass < passes; ++pass)
        CopyBlocks(b.data(), a.data(), blocks);
    std::snprintf(result, kBenchResultSize, "%.0f KB/s", total / (Now() - start));
}

void BenchMemCopyMedium(char* result) {
    // 960 blocks of 128 bytes are 120 KB, and 60000 passes make 7200000 KB. The buffers hold 1024
    // blocks, so the copy stays inside them.
    BenchBlockCopies(result, 131072, 60000, 960, 7200000);
}
void BenchMemCopySmall(char* result) {
    // 64 blocks fill the 8192 bytes exactly; 8 KB times 3000000 passes is 24000000 KB.
    BenchBlockCopies(result, 8192, 3000000, 64, 24000000);
}

void BenchMemCopyVertical(char* result) {
    auto a = BenchImage(12345);
    auto b = BenchImage(0);
    const double start = Now();
    // The inner loop runs down a column, so consecutive accesses lie a whole image row apart in
    // memory, unlike the sequential copies above.
    for (int32_t pass = 0; pass < 50; ++pass)
        for (int32_t x = 0; x < kBenchWidth; ++x)
            for (int32_t y = 0; y < kBenchHeight; ++y)
                b->At(x, y) = a->At(x, y);
    // The division by 1024 is done in integers before the multiplication: 24000000 / 1024 = 23437,
    // times 4 is 93748 KB.
    std::snprintf(result, kBenchResultSize, "%.0f KB/s",
                  double(int64_t(kBenchPixels) * 50 / 1024 * 4) / (Now() - start));
}

void BenchSqrt(char* result) {
    // Volatile, so that the compiler has to keep the additions and cannot drop a loop whose sum it
    // could do without.
    volatile double e = 0;
    double start = Now();
    for (uint32_t b = 0; b < 100000000u; ++b) {
        // Estimates the root by averaging 2^s and b / 2^s, with s half the bit length. For 100, s
        // is 3 and (12 + 8) / 2 = 10, which is exact; for 32768, s is 8 and (128 + 256) / 2 = 192,
        // where the root is 181.
        const int32_t s = BitLength(b) >> 1;
        e = e + double(((b >> s) + (1u << s)) >> 1);
    }
    const double t1 = Now() - start;
    volatile double f = 0;
    start = Now();
    for (int32_t i = 0; i < 100000000; ++i)
        f = f + double(int32_t(std::sqrt(double(i))));
    const double t2 = Now() - start;
    // The error compares the two sums as a percentage; it says nothing about the worst single
    // root.
    std::snprintf(result, kBenchResultSize, "Fast %.3fs, float %.3fs, err %g%%", t1, t2, std::fabs((f - e) / f * 100));
}

// Multiplies the bytes of two equal images, writing the product back into the second. The products
// of one pass are thus the input of the next, and the values shrink from pass to pass.
void ByteMultiplies(char* result, bool fast) {
    auto a = BenchImage(12345);
    auto b = BenchImage(12345);
    const double start = Now();
    for (int32_t pass = 0; pass < 50; ++pass) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(a->Pixels());
        uint8_t* d = reinterpret_cast<uint8_t*>(b->Pixels());
        for (int32_t i = 0; i < kBenchPixels * 4; ++i) {
            // The fast form rounds and the division truncates, so they can differ by one: 200 *
            // 195 / 255 gives 153 here and 152 below.
            if (fast) {
                const int32_t t = s[i] * d[i] + 128;
                d[i] = uint8_t(((t >> 8) + t) >> 8);
            } else {
                d[i] = uint8_t(s[i] * d[i] / 255);
            }
        }
    }
    // Counts pixels, not bytes: four multiplications make one pixel.
    std::snprintf(result, kBenchResultSize, "%.0f KPixel/s",
                  double(int64_t(kBenchPixels) * 50 / 1024) / (Now() - start));
}

void BenchByteMultiply(char* result) {
    ByteMultiplies(result, false);
}
void BenchFastByteMultiply(char* result) {
    ByteMultiplies(result, true);
}

// The result is a heap string owned by the table, null until the benchmark has been run and kept.
struct BenchmarkEntry {
    const char* name;
    void (*run)(char* result);
    char* result;
};

// The row with the null name ends the table and CountBenchmarks relies on it, so new entries go
// above it. The names are also the keys of the saved file and should stay distinct.
BenchmarkEntry gBenchmarks[] = {
    {"Premultiply", BenchPremultiply, nullptr},
    {"Unmultiply", BenchUnmultiply, nullptr},
    {"Pixel Add", BenchPixelAdd, nullptr},
    {"Pixel Blending", BenchPixelBlending, nullptr},
    {"SIMD Pixel Blending", BenchSimdPixelBlending, nullptr},
    {"Pixel RLE Blending", BenchPixelRleBlending, nullptr},
    {"SIMD Pixel RLE Blending", BenchSimdPixelRleBlending, nullptr},
    {"PixelCompress", BenchPixelCompress, nullptr},
    {"Blendmode RLE Line", BenchBlendmodeRleLine, nullptr},
    {"RLE Sub 2", BenchRleSub2, nullptr},
    {"MT GaussianBlur", BenchGaussianBlur, nullptr},
    {"MT StretchImage", BenchStretchImage, nullptr},
    {"MT PersWrap", BenchPersWrap, nullptr},
    {"MT PersWrap Sync", BenchPersWrapSync, nullptr},
    {"MT Compression", BenchCompression, nullptr},
    {"MT Decompression", BenchDecompression, nullptr},
    {"Parallel Renderer", BenchParallelRenderer, nullptr},
    {"Thread creation", BenchThreadCreation, nullptr},
    {"Semaphore", BenchSemaphore, nullptr},
    {"ScreenCopy", BenchScreenCopyWhole, nullptr},
    {"ScreenCopyHorizontal", BenchScreenCopyHorizontal, nullptr},
    {"ScreenCopyVertical", BenchScreenCopyVertical, nullptr},
    {"MemCopy", BenchMemCopy, nullptr},
    {"MemCopy Medium", BenchMemCopyMedium, nullptr},
    {"MemCopy Small", BenchMemCopySmall, nullptr},
    {"MemCopy Vertical", BenchMemCopyVertical, nullptr},
    {"Sqrt(int)", BenchSqrt, nullptr},
    {"ByteMultiply", BenchByteMultiply, nullptr},
    {"FastByteMultiply", BenchFastByteMultiply, nullptr},
    {nullptr, nullptr, nullptr},
};

cAIRequester* gBenchPanel = nullptr;
// Made at the first save and kept afterwards, so later saves use the same browser object.
std::unique_ptr<cFileBrowser> gBenchChooser;

// The index is used on the table unchecked and must be that of an existing row. A benchmark not
// yet run shows an empty text.
void ShowBenchResult(int32_t index) {
    if (gBenchPanel != nullptr)
        cAIRequester::SetStringGadgetText(
            gBenchPanel, kBenchFirstResult + index,
            MultiByteToWString(gBenchmarks[index].result ? gBenchmarks[index].result : "", 1));
}

void ShowThreadCount() {
    if (gBenchPanel != nullptr)
        cAIRequester::SetStringGadgetText(gBenchPanel, kBenchThreadField,
                                          cWString::Format(u"%d", nOS::GetProcessorCount()));
}

// Shows a line of stars while the benchmark runs, then the text just stored. The run has to come
// before ShowBenchResult, which reads the table.
void ApplyRow(int32_t index) {
    if (gBenchPanel != nullptr)
        cAIRequester::SetStringGadgetText(gBenchPanel, kBenchFirstResult + index, cWString(u"**********************"));
    RunAndKeepBenchmark(index);
    ShowBenchResult(index);
}

void RunAllRows() {
    int32_t slot = 0;
    PushCursor(slot, 2);
    // Drops a stop request left over from earlier work, which could otherwise end this run after
    // its first row.
    ClearProgressStop();
    for (int32_t i = 0; i < CountBenchmarks(); ++i) {
        ApplyRow(i);
        // Asked between benchmarks, so a stop lets the current one finish. The break still reaches
        // PopCursor, which must match the push.
        if (UpdateProgress(0, 0) != 0)
            break;
    }
    PopCursor(slot);
}

void SaveFromPanel() {
    if (!gBenchChooser) {
        gBenchChooser = std::make_unique<cFileBrowser>();
        gBenchChooser->SetDirectory(cWString());
    }
    gBenchChooser->SetTitle(cWString(u"Save Benchmarks"));
    // Leaving the browser without a choice saves nothing.
    if (!gBenchChooser->Run(0))
        return;
    cFilePath path(gBenchChooser->GetPath());
    path.SetExtensionName(cWString(u"txt"));
    SaveBenchmarkResults(path.GetText());
}

} // namespace

// The number of bits up to the highest one set: 0 gives 0, 1 gives 1 and 100 gives 7.
int32_t BitLength(uint32_t value) {
    int32_t bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Fills the image with runs of 1 to 8 pixels. About half the runs repeat one colour, and about
// half of those are fully transparent; the rest have a new colour for every pixel. This gives the
// run-length code a mixture of all three cases.
void FillRandomTestImage(cRGBABlock* image, uint32_t seed) {
    if (image == nullptr || !image->HasPixels())
        return;
    RuntimeSrand(seed);
    cRGBAPixel* p = image->Pixels();
    const int64_t total = int64_t(image->Width()) * image->Height();
    for (int64_t at = 0; at < total;) {
        // The last run is cut to the pixels that are left, so nothing is written past the end.
        const int64_t run = std::min<int64_t>((RuntimeRand() % 8) + 1, total - at);
        if (RuntimeRand() & 1) {
            cRGBAPixel colour{0, 0, 0, 0};
            if (RuntimeRand() & 1) {
                // Alpha is the largest of the three colours, which keeps every pixel valid as
                // premultiplied; the blending sums above depend on it.
                const uint8_t r = uint8_t(RuntimeRand()), g = uint8_t(RuntimeRand()), b = uint8_t(RuntimeRand());
                colour = {b, g, r, std::max({r, g, b})};
            }
            for (int64_t i = 0; i < run; ++i)
                p[at + i] = colour;
        } else {
            for (int64_t i = 0; i < run; ++i) {
                const uint8_t r = uint8_t(RuntimeRand()), g = uint8_t(RuntimeRand()), b = uint8_t(RuntimeRand());
                p[at + i] = {b, g, r, std::max({r, g, b})};
            }
        }
        at += run;
    }
}

int32_t CountBenchmarks() {
    int32_t n = 0;
    while (gBenchmarks[n].name != nullptr)
        ++n;
    return n;
}

const char* GetBenchmarkName(int32_t index) {
    return index >= 0 && index < CountBenchmarks() ? gBenchmarks[index].name : nullptr;
}

// An unknown index leaves an empty string, since the buffer is cleared before the index is looked
// at.
void RunBenchmark(int32_t index, char* result) {
    result[0] = '\0';
    if (index >= 0 && index < CountBenchmarks())
        gBenchmarks[index].run(result);
}

// Null for an unknown index as well as for a benchmark not yet run. The text belongs to the table
// and is gone once that benchmark is kept again or the results are forgotten.
const char* GetBenchmarkResult(int32_t index) {
    return index >= 0 && index < CountBenchmarks() ? gBenchmarks[index].result : nullptr;
}

void RunAndKeepBenchmark(int32_t index) {
    if (index < 0 || index >= CountBenchmarks())
        return;
    char result[kBenchResultSize];
    RunBenchmark(index, result);
    // Frees the previous text before the pointer is replaced; for a first run it is null, which
    // free accepts.
    std::free(gBenchmarks[index].result);
    gBenchmarks[index].result = strdup(result);
}

void SaveBenchmarkResults(const cWString& path) {
    tConfigFileHandle file = OpenConfigFile(path);
    if (file == nullptr)
        return;
    // Benchmarks without a result are left out, while the processor count is written in any case.
    for (int32_t i = 0; i < CountBenchmarks(); ++i)
        if (gBenchmarks[i].result != nullptr)
            SetConfigFileString(file, cWString(u"BenchMark"), MultiByteToWString(gBenchmarks[i].name, 1),
                                MultiByteToWString(gBenchmarks[i].result, 1));
    SetConfigFileString(file, cWString(u"BenchMark"), cWString(u"CPU"),
                        cWString::Format(u"%d", nOS::GetProcessorCount()));
    CloseConfigFile(file);
}

void ForgetBenchmarkResults() {
    for (int32_t i = 0; i < CountBenchmarks(); ++i) {
        std::free(gBenchmarks[i].result);
        // Back to null, so that forgetting twice or running again does not free the same text a
        // second time.
        gBenchmarks[i].result = nullptr;
    }
}

int64_t BenchmarkPanelEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (code == 100)
        gBenchPanel = requester;
    else if (code == 101)
        gBenchPanel = nullptr;
    else if (code == kBenchEventReleased && data != nullptr) {
        const int32_t id = static_cast<const cAIPointerEvent*>(data)->gadget;
        // The button's number gives the row: 2007 is row 7.
        if (id >= kBenchFirstApply && id < kBenchFirstApply + 1000) {
            int32_t slot = 0;
            PushCursor(slot, 2);
            ApplyRow(id - kBenchFirstApply);
            PopCursor(slot);
        } else if (id == kBenchAll) {
            RunAllRows();
        } else if (id == kBenchThreadField) {
            // At least one thread: 0 or a negative entry becomes 1. The field is then rewritten
            // with the count actually in force.
            nOS::SetProcessorOverride(std::max(1, cAIRequester::GetGadgetText(requester, kBenchThreadField).ToInt()));
            ShowThreadCount();
        } else if (id == kBenchSimdToggle) {
            if (nOS::UseSSE())
                nOS::SetUseSSE(false);
            else
                nOS::EnableSIMD();
            // The toggle is set from the switch as it now reads, not from what was asked for, so
            // it shows SIMD as off if enabling had no effect.
            cAIRequester::SelectGadget(requester, kBenchSimdToggle, nOS::UseSSE());
        } else if (id == kBenchSave) {
            SaveFromPanel();
        }
    } else if (code == kBenchEventStep && data != nullptr) {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer->gadget == kBenchThreadArrows) {
            // The arrows' step is added to the current count and held at 1 or more: a step of -1
            // from 1 stays at 1.
            nOS::SetProcessorOverride(std::max(1, nOS::GetProcessorCount() + pointer->value));
            ShowThreadCount();
        }
    } else if (code == kBenchEventTypedKeys && data != nullptr) {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (!typed->text.IsEmpty()) {
            const char16_t key = typed->text[0];
            // Enter (13), Escape (27) or Q closes the panel.
            if (key == 13 || key == u'Q' || key == u'q' || key == 27)
                cAIRequester::EndModal(requester);
        }
    }
    return 1;
}

void OpenBenchmarkPanel() {
    const int32_t count = CountBenchmarks();
    // The height follows the table: 29 benchmarks need 24 + 19 * 29 + 21 = 596.
    cAIRequester* window = CreateRequester(cIntRect{false, 0, 0, kBenchPanelWidth, 24 + kBenchPitch * count + 21},
                                           kBenchPanelFlags, cWString(u"Bench"), BenchmarkPanelEvent);
    if (window == nullptr)
        return;
    gBenchPanel = window;
    const cIntRect area = window->GetRect(3);
    const int32_t half = area.width / 2;
    int32_t y = area.y;
    window->AddToggleGadget(kBenchSimdToggle, cIntRect{false, area.x, y, kBenchRow, kBenchRow}, cWString(),
                            nOS::UseSSE());
    window->AddTextAligned(kBenchSimdLabel, cIntRect{false, area.x + kBenchRow + 2, y, 40, kBenchRow},
                           cWString(u"SIMD"), kBenchAlignRight);
    window->AddTextAligned(kBenchThreadLabel, cIntRect{false, area.x + half - 70, y, 66, kBenchRow},
                           cWString(u"Thread"), kBenchAlignRight);
    window->AddStringGadget(kBenchThreadField, cIntRect{false, area.x + half, y, 60, kBenchRow},
                            cWString::Format(u"%d", nOS::GetProcessorCount()));
    window->AddGadgetKind14(kBenchThreadArrows, cIntRect{false, area.x + half + 62, y, kBenchRow, kBenchRow},
                            cWString());
    y += kBenchPitch + 4;
    for (int32_t i = 0; i < count; ++i, y += kBenchPitch) {
        window->AddTextAligned(kBenchFirstName + i, cIntRect{false, area.x, y, half - 52, kBenchRow},
                               MultiByteToWString(gBenchmarks[i].name, 1), kBenchAlignRight);
        window->AddActionButton(kBenchFirstApply + i, cIntRect{false, area.x + half - 50, y, 48, kBenchRow},
                                cWString(u"Apply"));
        // Results kept from an earlier opening are shown at once, since they live in the table and
        // not in the panel.
        window->AddStringGadget(kBenchFirstResult + i, cIntRect{false, area.x + half, y, area.width - half, kBenchRow},
                                MultiByteToWString(gBenchmarks[i].result ? gBenchmarks[i].result : "", 1));
        cAIRequester::SetStringGadgetReadOnly(window, kBenchFirstResult + i, true);
    }
    window->AddActionButton(kBenchAll, cIntRect{false, area.x, y, half - 2, kBenchRow}, cWString(u"All"));
    window->AddDialogButton(kBenchSave, cIntRect{false, area.x + half, y, area.width - half, kBenchRow},
                            cWString(u"Save"));
    // Noted before the modal loop, in which the requester may be deleted and its address taken by
    // another. Afterwards the pointer is checked first and its serial read only if it is valid, so
    // that just this requester gets deleted.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    gBenchPanel = nullptr;
}
