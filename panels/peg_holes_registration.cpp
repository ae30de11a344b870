/*
 * Aligns images to a reference image: two template patches are located in each image, which is
 * then mapped so that both land on their reference positions. ApplyPegHolesRegistration cuts the
 * templates from the current image and walks the layers chosen by Mode; for an image,
 * RegisterPegHoleImage runs a coarse and then a fine search and rewrites the pixels. The searching
 * workers share one registration object, reading its settings and templates and merging their
 * candidates into its results under Lock. The setters and the script command change that same
 * object, and each change refits boxes and zones through FitPegHoleZones.
 */
#include "panels/peg_holes_registration.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/image_operation.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/desktop_services.h"
#include "tools/framework/script_arguments.h"

namespace {

constexpr uint32_t kPhUndoName = 9577110;
constexpr uint32_t kPhProgressTitle = 9577111;
constexpr uint32_t kPhSelectedGauge = 11077116;
constexpr uint32_t kPhAllGauge = 11077117;
// Sixteenths of a pixel tried on either side of the coarse match. It stops at 15 because 16 would
// be the neighbouring whole pixel, which the coarse search judges itself.
constexpr int32_t kPhSteps = 15;

int32_t PhClampSize(int32_t value) {
    return std::clamp(value, 10, 500);
}

// Keeps the better of the result and the share's own candidate: one that exists and whose distance is strictly
// smaller (or any, while there is none).
void PhMerge(cPegHoleMatch& best, const cPegHoleMatch& candidate) {
    // A negative score marks "nothing found", so it has to be tested apart: taken as a plain
    // number, -1 would beat every real distance.
    if (candidate.score >= 0 && (best.score < 0 || best.score > candidate.score))
        best = candidate;
}

// The searches compare thousands of windows: the distance and the resampling of a row have a vector form that gives
// the very same numbers (the squared differences summed exactly in integers; the blend computed in double precision
// with the same operations in the same order, then clamped and truncated).
bool PhHasAvx2() {
    // The processor is asked once. Initialisation of a function-local static is thread-safe, which
    // matters because the search workers may arrive here together.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The sum of the squared differences of bytes from .. to of two rows.
int64_t PhRowDistance(const uint8_t* t, const uint8_t* i, int32_t from, int32_t to) {
    int64_t row = 0;
    for (int32_t k = from; k < to; ++k) {
        const int32_t d = int32_t(t[k]) - int32_t(i[k]);
        // A square is at most 255 x 255 = 65025 and fits the int; the 64-bit sum leaves room for
        // rows of any width used here.
        row += d * d;
    }
    return row;
}

// Sums whole blocks of 32 bytes in vector lanes and leaves the remaining bytes to PhRowDistance. A
// template 140 pixels wide has 560 bytes per row: 17 blocks cover 544 of them and the scalar loop
// the last 16.
__attribute__((target("avx2"))) int64_t PhRowDistanceAvx2(const uint8_t* t, const uint8_t* i, int32_t bytes) {
    const __m256i zero = _mm256_setzero_si256();
    int64_t row = 0;
    int32_t k = 0;
    while (k + 32 <= bytes) {
        // A lane gains at most 4 x 255 x 255 per block of 32 bytes: 2048 blocks stay far within its 32 bits.
        __m256i sums = zero;
        for (int32_t blocks = 0; blocks < 2048 && k + 32 <= bytes; ++blocks, k += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(i + k));
            // Widening to 16 bits before subtracting keeps the sign, as differences run from -255
            // to 255. The unpacking shuffles the bytes within each 128-bit half, but in the same
            // way for both rows, and a sum does not depend on order.
            const __m256i low = _mm256_sub_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero));
            const __m256i high = _mm256_sub_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero));
            // The multiply-add squares the 16-bit differences and adds neighbours in pairs, so one
            // lane gains up to 130050 here and as much again from the high half.
            sums = _mm256_add_epi32(sums, _mm256_madd_epi16(low, low));
            sums = _mm256_add_epi32(sums, _mm256_madd_epi16(high, high));
        }
        alignas(32) int32_t lanes[8];
        // The lanes are emptied into the 64-bit total before they could overflow: 2048 blocks of
        // 260100 give 532684800, about a quarter of the 32-bit signed range.
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
        for (int32_t lane : lanes)
            row += lane;
    }
    return row + PhRowDistance(t, i, k, bytes);
}

// Bytes from .. to of one output row blended from the two image rows around it.
void PhResampleRow(const uint8_t* r0, const uint8_t* r1, uint8_t* o, int32_t from, int32_t to, double u, double v) {
    for (int32_t k = from; k < to; ++k) {
        // The byte four further on is the same channel of the pixel to the right, so both input
        // rows must hold one pixel more than the output row.
        const double top = (1 - u) * r0[k] + u * r0[k + 4];
        const double bottom = (1 - u) * r1[k] + u * r1[k + 4];
        o[k] = uint8_t(std::clamp(top * (1 - v) + bottom * v, 0.0, 255.0));
    }
}

// The four bytes of a pixel as doubles.
__attribute__((target("avx2"))) inline __m256d PhLoadPixelAvx2(const uint8_t* p) {
    // Copying through memcpy reads exactly four bytes and needs no alignment of the pixel.
    int32_t bytes = 0;
    std::memcpy(&bytes, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
}

// The four bytes of one pixel at a time in double precision.
__attribute__((target("avx2"))) void PhResampleRowAvx2(const uint8_t* r0, const uint8_t* r1, uint8_t* o,
                                                       int32_t pixels, double u, double v) {
    const __m256d ku = _mm256_set1_pd(u), kiu = _mm256_set1_pd(1 - u);
    const __m256d kv = _mm256_set1_pd(v), kiv = _mm256_set1_pd(1 - v);
    const __m256d low = _mm256_setzero_pd(), high = _mm256_set1_pd(255.0);
    for (int32_t x = 0; x < pixels; ++x) {
        const int32_t k = 4 * x;
        // Products and sums stay separate operations, as in PhResampleRow: a fused multiply-add
        // rounds once instead of twice and could change a truncated byte.
        const __m256d top = _mm256_add_pd(_mm256_mul_pd(kiu, PhLoadPixelAvx2(r0 + k)), _mm256_mul_pd(ku, PhLoadPixelAvx2(r0 + k + 4)));
        const __m256d bottom = _mm256_add_pd(_mm256_mul_pd(kiu, PhLoadPixelAvx2(r1 + k)), _mm256_mul_pd(ku, PhLoadPixelAvx2(r1 + k + 4)));
        const __m256d blend = _mm256_add_pd(_mm256_mul_pd(top, kiv), _mm256_mul_pd(bottom, kv));
        // Truncates towards zero like the scalar cast, so a blend of 11.5 gives 11. The limits are
        // applied before the conversion, and the packing below then only narrows values already
        // within 0 to 255.
        const __m128i whole = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(blend, low), high));
        const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(whole, whole), whole));
        std::memcpy(o + k, &packed, 4);
    }
}

} // namespace

// Defined here because the header only declares cRGBABlock, and destroying the template pointers
// needs the complete type.
cPanelPegHolesRegistration::~cPanelPegHolesRegistration() = default;

// Created on the first call and shared by the setters, the script command and the registration, so
// a setting made through one is seen by the others.
cPanelPegHolesRegistration& GetPegHolesRegistration() {
    static cPanelPegHolesRegistration registration;
    return registration;
}

// Nothing here checks the window against the image; callers must have done so. FindPegHoleCoarse
// tests its bounds before calling, and FindPegHoleFine passes a window of exactly the template's
// size at (0, 0).
float PegHoleTemplateDistance(const cRGBABlock& pattern, const cRGBABlock& image, int32_t x, int32_t y) {
    const bool wide = nOS::UseSSE() && PhHasAvx2();
    const int32_t bytes = pattern.Width() * 4;
    float total = 0.0f;
    for (int32_t j = 0; j < pattern.Height(); ++j) {
        const uint8_t* t = reinterpret_cast<const uint8_t*>(pattern.Row(j));
        const uint8_t* i = reinterpret_cast<const uint8_t*>(image.Row(y + j) + x);
        // Each row total is exact and is rounded only when converted to float. Scalar and vector
        // rows therefore give the same distance, whichever path the machine takes.
        total += float(wide ? PhRowDistanceAvx2(t, i, bytes) : PhRowDistance(t, i, 0, bytes));
    }
    return total;
}

bool ResamplePegHoleWindow(const cRGBABlock& image, double fx, double fy, cRGBABlock& out) {
    const int32_t w = out.Width(), h = out.Height();
    // The equal case is refused too, because blending reads one column to the right and one row
    // below the window. With an image 640 wide and a window of 140, fx = 499.9375 reads up to
    // column 639, the last one, while fx = 500 would reach column 640.
    if (fx < 0 || fy < 0 || fx + w >= image.Width() || fy + h >= image.Height())
        return false;
    const int32_t x0 = int32_t(std::floor(fx)), y0 = int32_t(std::floor(fy));
    // The fractions are the weights of the right-hand and lower neighbours. They are the same for
    // every pixel of the window, since the window is only shifted, never scaled or turned.
    const double u = fx - x0, v = fy - y0;
    const bool wide = nOS::UseSSE() && PhHasAvx2();
    for (int32_t j = 0; j < h; ++j) {
        const uint8_t* r0 = reinterpret_cast<const uint8_t*>(image.Row(y0 + j) + x0);
        const uint8_t* r1 = reinterpret_cast<const uint8_t*>(image.Row(y0 + j + 1) + x0);
        uint8_t* o = reinterpret_cast<uint8_t*>(out.Row(j));
        if (wide)
            PhResampleRowAvx2(r0, r1, o, w, u, v);
        else
            PhResampleRow(r0, r1, o, 0, w * 4, u, v);
    }
    return true;
}

// Tries each whole-pixel window of the given zone rows and returns the centre of the nearest one.
// The score stays -1 when the range is empty or no window fits inside the image.
cPegHoleMatch FindPegHoleCoarse(const cPanelPegHolesRegistration& r, const cRGBABlock& pattern, const cRGBABlock& image,
                                double cx, double cy, int32_t first, int32_t last) {
    cPegHoleMatch best;
    if (last < first)
        return best;
    // Row 0 of the zone lies half the search height above the centred window. With cy 20, H 60 and
    // SearchH 40 this is -10 - 20 = -30, so rows 0 to 39 stand for tops -30 to 9, and the negative
    // ones are skipped below.
    const int32_t top0 = int32_t(cy - r.H / 2) - r.SearchH / 2;
    const int32_t x0 = int32_t(cx - r.W / 2) - r.SearchW / 2;
    for (int32_t row = first; row <= last; ++row) {
        const int32_t top = top0 + row;
        if (top < 0 || top + pattern.Height() > image.Height())
            continue;
        for (int32_t column = 0; column < r.SearchW; ++column) {
            const int32_t left = x0 + column;
            if (left < 0 || left + pattern.Width() > image.Width())
                continue;
            const double d = PegHoleTemplateDistance(pattern, image, left, top);
            // Only a strictly smaller distance replaces the best, so among equal windows of one
            // share the first in row order stays. The stored centre adds back the same halves that
            // were subtracted above and is always a whole number.
            if (best.score < 0 || d < best.score)
                best = {d, double(left + r.W / 2), double(top + r.H / 2)};
        }
    }
    return best;
}

// Compares the template with resampled windows at sixteenth-pixel offsets around the centre. A
// full run over -15 to 15 in both directions makes 31 x 31 = 961 positions, including the
// unshifted one.
cPegHoleMatch FindPegHoleFine(const cPanelPegHolesRegistration& r, const cRGBABlock& pattern, const cRGBABlock& image,
                              double cx, double cy, int32_t first, int32_t last) {
    cPegHoleMatch best;
    // One scratch window serves all steps of this call. It is local, so workers running side by
    // side do not overwrite each other's samples.
    cRGBABlock window(pattern.Width(), pattern.Height());
    if (!window.HasPixels())
        return best;
    for (int32_t a = std::max(first, -kPhSteps); a <= std::min(last, kPhSteps); ++a)
        for (int32_t i = -kPhSteps; i <= kPhSteps; ++i) {
            const double fx = int32_t(cx) - r.W / 2 + i / 16.0;
            const double fy = int32_t(cy) - r.H / 2 + a / 16.0;
            // Steps whose window leaves the image are passed over. If none fits, the returned
            // score is -1 and PhMerge ignores the candidate.
            if (!ResamplePegHoleWindow(image, fx, fy, window))
                continue;
            const double d = PegHoleTemplateDistance(pattern, window, 0, 0);
            if (best.score < 0 || d < best.score)
                best = {d, cx + i / 16.0, cy + a / 16.0};
        }
    return best;
}

// Runs the two searches one after the other. The refinement reads Coarse1 and Coarse2, so every
// share of the first search must be merged before Phase changes.
void cPanelPegHolesRegistration::Run() {
    // The results start at the reference positions with no score. A hole for which no window can
    // be compared thus keeps its reference position instead of moving to (0, 0).
    Coarse1 = Fine1 = {-1.0, X1, Y1};
    Coarse2 = Fine2 = {-1.0, X2, Y2};
    if (SearchImage == nullptr || !Template1 || !Template2)
        return;
    Phase = 0;
    // Both limits are inclusive: the shares are rows of the search zone here and vertical
    // sixteenth steps in the second run.
    RunParallel(0, SearchH - 1);
    Phase = 1;
    RunParallel(-kPhSteps, kPhSteps);
}

// Executed by the workers of RunParallel; each share searches for both holes, and Phase tells
// which search the range belongs to.
void cPanelPegHolesRegistration::ProcessRange(int32_t first, int32_t last) {
    int32_t begin = 0, end = 0;
    // Chunks of rows (or refinement steps) begin .. end from the shared counter.
    while (TakeChunk(first, last, begin, end)) {
        const int32_t to = end;
        cPegHoleMatch one, two;
        if (Phase == 0) {
            // The search is centred on the reference position plus the zone's offset, whereas the
            // refinement below is centred on the coarse match and no longer uses the offset.
            one = FindPegHoleCoarse(*this, *Template1, *SearchImage, X1 + SearchX1, Y1 + SearchY1, begin, to);
            two = FindPegHoleCoarse(*this, *Template2, *SearchImage, X2 + SearchX2, Y2 + SearchY2, begin, to);
        } else {
            // Coarse1 and Coarse2 can be read without the lock here, since during this phase the
            // workers write only Fine1 and Fine2.
            one = FindPegHoleFine(*this, *Template1, *SearchImage, Coarse1.x, Coarse1.y, begin, to);
            two = FindPegHoleFine(*this, *Template2, *SearchImage, Coarse2.x, Coarse2.y, begin, to);
        }
        // The lock is taken only after the searching, so the long comparisons run in parallel and
        // just the two short merges wait for each other.
        nOS::cProcessLockGuard hold(Lock);
        PhMerge(Phase == 0 ? Coarse1 : Fine1, one);
        PhMerge(Phase == 0 ? Coarse2 : Fine2, two);
    }
}

bool RegisterPegHoleImage(cPanelPegHolesRegistration& r, cRGBABlock& image) {
    // The image is both input and output, so the search and the mapping read from a copy while the
    // original is overwritten.
    std::unique_ptr<cRGBABlock> source(cRGBABlock::Clone(&image));
    if (!source || !source->HasPixels())
        return false;
    r.SearchImage = source.get();
    r.Run();
    // SearchImage only borrows the local copy and must not outlast it; with a null pointer, Run
    // returns before searching.
    r.SearchImage = nullptr;
    const double f1x = r.Fine1.x, f1y = r.Fine1.y, f2x = r.Fine2.x, f2y = r.Fine2.y;
    const double r1x = int32_t(r.X1), r1y = int32_t(r.Y1), r2x = int32_t(r.X2), r2y = int32_t(r.Y2);
    // Exact comparison of doubles works here: the refinement adds multiples of 1/16 to whole
    // coordinates, and these are represented without rounding.
    if (f1x == r1x && f1y == r1y && f2x == r2x && f2y == r2y)
        return false;
    const double dx = f1x - f2x, dy = f1y - f2y;
    const double ex = r1x - r2x, ey = r1y - r2y;
    const float found = float(std::hypot(dx, dy));
    const float reference = float(std::hypot(ex, ey));
    // Either pair of coinciding holes has no direction and no usable length, and both lengths take
    // part in the division for the scale.
    if (found == 0.0f || reference == 0.0f)
        return false;
    // Scale and angle lead from the reference pair to the found pair, so the mapping below applies
    // their inverse: it divides by s and turns by -t.
    const double s = double(found) / double(reference);
    const double t = std::atan2(dy, dx) - std::atan2(ey, ex);
    const double c = std::cos(t), sn = std::sin(t);
    const double w = image.Width(), h = image.Height();
    const cPoint2D corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    cPoint2D mapped[4];
    for (int32_t k = 0; k < 4; ++k) {
        const double px = corners[k].x - f1x, py = corners[k].y - f1y;
        // Carries a corner relative to the first found hole over to the first reference hole. With
        // references (100, 30) and (500, 30) and holes found at (102, 30) and (502, 30), s is 1
        // and t is 0, and corner (0, 0) goes to (-2, 0): the image moves two pixels left.
        mapped[k] = cPoint2D(r1x + (c * px + sn * py) / s, r1y + (c * py - sn * px) / s);
    }
    // Made before the image is cleared, so a failure here still leaves the image as it was.
    std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(nImage8::CreatePixelSource(source.get(), 1, 0));
    if (!pixels)
        return false;
    image.Clear();
    // The corners go in as top left, top right, bottom right, bottom left. The mapper is destroyed
    // before the pixel source and the copy it was given, because locals are released in reverse
    // order of declaration.
    nImage8::cPerspectiveWrappingPixelSource mapper(pixels.get(), &image, mapped[0], mapped[1], mapped[2], mapped[3], 1,
                                                    0, kBlendCopy, 256, false, false);
    return true;
}

namespace {

// Callback of the image operation, with the registration object handed over as userData. It
// returns true whether or not the image was changed; only a rewritten image has its tiles marked
// dirty.
bool PhRegisterCurrentImage(cImageOperation* op, int32_t index, int32_t lastIndex) {
    (void)index;
    (void)lastIndex;
    auto* r = static_cast<cPanelPegHolesRegistration*>(op->userData);
    if (cRGBABlock* image = GetCurrentImage(); image != nullptr && image->HasPixels())
        if (RegisterPegHoleImage(*r, *image))
            MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    return true;
}

// The registration of the current layer's images: the whole layer, or the selected range.
void PhApplyToCurrentLayer(cPanelPegHolesRegistration& r, bool range) {
    // The operation receives plain pointers into these two texts, so they must live until
    // RunImageOperation returns.
    const cNarrowText name(GetLocalizedText(kPhUndoName), true);
    const cNarrowText title(GetLocalizedText(kPhProgressTitle), true);
    cImageOperation op;
    op.name = name.Data();
    op.gaugeTitle = title.Data();
    op.process = PhRegisterCurrentImage;
    op.userData = &r;
    RunImageOperation(op, true, !range, false);
}

// Layers of the scribbles type are left out, and a null layer is answered with false.
bool PhTreated(const cLayer* layer) {
    return layer != nullptr && layer->mType != cLayer::kTypeScribbles;
}

} // namespace

void ApplyPegHolesRegistration() {
    EndPegHoleZoneEditor();
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* current = GetCurrentImage();
    if (clip == nullptr || current == nullptr || !current->HasPixels() || clip->mCurrentLayer == nullptr)
        return;
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    // Read once before any layer is switched, so all layers are treated with the same choice
    // between selected range and whole layer.
    const bool range = IsImageSelectionActive();
    // Whole coordinates let the templates be cut at exact pixels and make an unmoved hole compare
    // equal in RegisterPegHoleImage. The cut goes towards zero, 100.7 becoming 100 and -3.5
    // becoming -3, and stays in the settings afterwards.
    r.X1 = std::trunc(r.X1);
    r.Y1 = std::trunc(r.Y1);
    r.X2 = std::trunc(r.X2);
    r.Y2 = std::trunc(r.Y2);
    r.SearchX1 = std::trunc(r.SearchX1);
    r.SearchY1 = std::trunc(r.SearchY1);
    r.SearchX2 = std::trunc(r.SearchX2);
    r.SearchY2 = std::trunc(r.SearchY2);
    r.Template1.reset(new (std::nothrow) cRGBABlock(r.W, r.H));
    r.Template2.reset(new (std::nothrow) cRGBABlock(r.W, r.H));
    if (!r.Template1 || !r.Template2 || !r.Template1->HasPixels() || !r.Template2->HasPixels())
        return;
    // The templates are copies taken before any image is treated, so they keep the reference
    // content even when the current image is itself among those processed.
    current->CopyRectTo(int32_t(r.X1) - r.W / 2, int32_t(r.Y1) - r.H / 2, r.Template1.get(), 0, 0, r.W, r.H);
    current->CopyRectTo(int32_t(r.X2) - r.W / 2, int32_t(r.Y2) - r.H / 2, r.Template2.get(), 0, 0, r.W, r.H);
    if (r.Template1->IsEmpty() || r.Template2->IsEmpty()) {
        PlayFeedbackSound(0);
        return;
    }
    if (r.Mode == 0) {
        if (PhTreated(clip->mCurrentLayer))
            PhApplyToCurrentLayer(r, range);
    } else if (r.Mode == 1 ? IsLayerSelectionActive() : r.Mode == 2) {
        // The layer and frame are remembered because the loop below makes each treated layer
        // current in turn; they are selected again at the end.
        cLayer* before = clip->mCurrentLayer;
        const int32_t frame = clip->mCurrentFrame;
        // The layers are gathered first, which also gives the progress bar its total. Mode 1 takes
        // the selected ones and Mode 2 all of them, except those PhTreated refuses.
        std::vector<cLayer*> layers;
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next))
            if (PhTreated(layer) && (r.Mode == 2 || layer->mSelected != 0))
                layers.push_back(layer);
        // Each layer runs its own image operation; the group around them joins these into a single
        // undo step.
        BeginUndoGroup();
        nBase::nUserInteraction::cProgressBarInterface* holder = nullptr;
        std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gauge(
            nBase::nUserInteraction::CreateProgressBar(holder));
        if (gauge) {
            gauge->SetTitle(GetLocalizedText(r.Mode == 1 ? kPhSelectedGauge : kPhAllGauge));
            gauge->SetTotal(int32_t(layers.size()));
            gauge->Show();
        }
        for (size_t i = 0; i < layers.size(); ++i) {
            SelectLayerAndFrame(layers[i], frame);
            PhApplyToCurrentLayer(r, range);
            // A true answer from the progress bar ends the loop early. Layers already treated stay
            // so, and the steps after the loop still restore the selection and close the undo
            // group.
            if (gauge && gauge->SetPosition(int32_t(i + 1)))
                break;
        }
        if (gauge)
            gauge->Hide();
        SelectLayerAndFrame(before, frame);
        EndUndoGroup(GetLocalizedText(kPhUndoName));
    }
    // The templates serve one registration only; without them Run returns before searching.
    r.Template1.reset();
    r.Template2.reset();
}

// Works in two passes, because a zone is placed relative to its box: the boxes are moved into the
// clip first, then the offsets are corrected against the final box positions. Sizes are never
// changed here.
void FitPegHoleZones() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    const int32_t cw = clip->mWidth, ch = clip->mHeight;
    double* xs[2] = {&r.X1, &r.X2};
    double* ys[2] = {&r.Y1, &r.Y2};
    double* sxs[2] = {&r.SearchX1, &r.SearchX2};
    double* sys[2] = {&r.SearchY1, &r.SearchY2};
    // Positions read from the settings as they stand: none of them is used unless it is a number within reach.
    for (double* value : {xs[0], xs[1], ys[0], ys[1], sxs[0], sxs[1], sys[0], sys[1]})
        if (!HoldCommandCoordinate(*value))
            *value = 0;
    for (int32_t k = 0; k < 2; ++k) {
        double& x = *xs[k];
        double& y = *ys[k];
        const int32_t left = int32_t(x - r.W / 2);
        const int32_t top = int32_t(y - r.H / 2);
        // With y = 20 and H = 60 the top is -10, so the centre moves to 30. The right and bottom
        // tests come later and win when a box is larger than the clip.
        if (left < 0)
            x = r.W / 2;
        if (top < 0)
            y = r.H / 2;
        if (left + r.W >= cw)
            x = cw - r.W / 2;
        if (top + r.H >= ch)
            y = ch - r.H / 2;
    }
    for (int32_t k = 0; k < 2; ++k) {
        double& sx = *sxs[k];
        double& sy = *sys[k];
        const double x = *xs[k], y = *ys[k];
        const double boxLeft = x - r.W / 2, boxTop = y - r.H / 2;
        // The zone is the whole area the windows can cover, so it measures SearchW + W by SearchH
        // + H. With x = 100, W = 140, SearchW = 120 and no offset, it starts at 30 - 60 = -30, and
        // the offset becomes 30 to bring it to 0.
        const int32_t zoneLeft = int32_t(sx + boxLeft - r.SearchW / 2);
        const int32_t zoneTop = int32_t(boxTop + sy - r.SearchH / 2);
        if (zoneLeft < 0)
            sx -= zoneLeft;
        if (zoneTop < 0)
            sy -= zoneTop;
        // A zone starting right of its box is pulled back to the box's left edge. With the box at
        // 30 and the zone at 70, the offset loses 40.
        if (boxLeft < zoneLeft)
            sx -= zoneLeft - boxLeft;
        if (boxTop < zoneTop)
            sy -= zoneTop - boxTop;
        if (zoneLeft + r.SearchW + r.W >= cw)
            sx -= zoneLeft + r.SearchW + r.W - cw;
        if (zoneTop + r.SearchH + r.H >= ch)
            sy -= zoneTop + r.SearchH + r.H - ch;
        if (zoneLeft + r.W + r.SearchW < x + r.W / 2)
            sx += (x + r.W / 2) - (zoneLeft + r.W + r.SearchW);
        if (zoneTop + r.H + r.SearchH < y + r.H / 2)
            sy += (y + r.H / 2) - (zoneTop + r.H + r.SearchH);
    }
}

// ---- Setters and the script command --------------------------------------------------------------------------------

namespace {

// Fitting comes first so that the redraw shows the corrected positions. It moves only positions,
// so a size passed as value is still the current one.
void PhAfterChange(int32_t entry, int32_t value) {
    FitPegHoleZones();
    PegHolesSettingChanged(entry, value);
}

} // namespace

void SetPegHoleWidth(int32_t value) {
    // Out-of-range sizes are clamped rather than refused: -5 becomes 10 and 900 becomes 500. The
    // value is read back below so that the panel shows what was really stored.
    GetPegHolesRegistration().W = PhClampSize(value);
    PhAfterChange(5, GetPegHolesRegistration().W);
}

void SetPegHoleHeight(int32_t value) {
    GetPegHolesRegistration().H = PhClampSize(value);
    PhAfterChange(7, GetPegHolesRegistration().H);
}

void SetPegHoleSearchWidth(int32_t value) {
    GetPegHolesRegistration().SearchW = PhClampSize(value);
    PhAfterChange(11, GetPegHolesRegistration().SearchW);
}

void SetPegHoleSearchHeight(int32_t value) {
    GetPegHolesRegistration().SearchH = PhClampSize(value);
    PhAfterChange(13, GetPegHolesRegistration().SearchH);
}

void SetPegHoleCenter1(double x, double y) {
    // Both coordinates are stored before the fitting, which would otherwise judge a mix of new and
    // old position.
    GetPegHolesRegistration().X1 = x;
    GetPegHolesRegistration().Y1 = y;
    PhAfterChange(0, 0);
}

void SetPegHoleCenter2(double x, double y) {
    GetPegHolesRegistration().X2 = x;
    GetPegHolesRegistration().Y2 = y;
    PhAfterChange(0, 0);
}

void SetPegHoleSearchOffset1(double x, double y) {
    GetPegHolesRegistration().SearchX1 = x;
    GetPegHolesRegistration().SearchY1 = y;
    PhAfterChange(0, 0);
}

void SetPegHoleSearchOffset2(double x, double y) {
    GetPegHolesRegistration().SearchX2 = x;
    GetPegHolesRegistration().SearchY2 = y;
    PhAfterChange(0, 0);
}

cWString SetPegHolesFromWords(const cWString& arguments) {
    const cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    // Must be formatted before the setters run, as r refers to the live object. The text uses the
    // command's own keywords, so it can be passed back to restore the settings, to the six
    // significant digits of %g.
    const cWString before =
        cWString::Format(u"w %d h %d c1 %g %g c2 %g %g sw %d sh %d so1 %g %g so2 %g %g", r.W, r.H, r.X1, r.Y1, r.X2,
                         r.Y2, r.SearchW, r.SearchH, r.SearchX1, r.SearchY1, r.SearchX2, r.SearchY2);
    // Starting from the current settings lets keywords that are not given keep their values.
    int32_t w = r.W, h = r.H, sw = r.SearchW, sh = r.SearchH;
    double c1[2] = {r.X1, r.Y1}, c2[2] = {r.X2, r.Y2}, so1[2] = {r.SearchX1, r.SearchY1},
           so2[2] = {r.SearchX2, r.SearchY2};
    cWStringList words;
    SplitArguments(words, arguments);
    const int32_t n = words.Count();
    // For "w 200 c1 120.5 40" the first keyword takes one word and the second takes two. Unknown
    // words are skipped, a repeated keyword overrides the earlier one, and a keyword lacking its
    // values ends the reading while what was read before is still applied.
    for (int32_t i = 0; i < n; ++i) {
        const cWString& word = words[i];
        auto is = [&](const char16_t* shortName, const char16_t* longName) {
            return word.EqualsNoCase(cWString(shortName)) || word.EqualsNoCase(cWString(longName));
        };
        int32_t* integer = is(u"w", u"width")           ? &w
                           : is(u"h", u"height")        ? &h
                           : is(u"sw", u"searchwidth")  ? &sw
                           : is(u"sh", u"searchheight") ? &sh
                                                        : nullptr;
        double* pair = is(u"c1", u"center1")          ? c1
                       : is(u"c2", u"center2")        ? c2
                       : is(u"so1", u"searchoffset1") ? so1
                       : is(u"so2", u"searchoffset2") ? so2
                                                      : nullptr;
        if (integer != nullptr) {
            if (i + 1 >= n)
                break;
            *integer = words[++i].ToInt();
        } else if (pair != nullptr) {
            if (i + 2 >= n)
                break;
            // A position that is no number leaves the one before; a far one is held, and then fitted to the clip.
            for (int32_t k = 0; k < 2; ++k)
                if (double value = words[i + 1 + k].ToDouble(); HoldCommandCoordinate(value))
                    pair[k] = value;
            i += 2;
        }
    }
    // The order matters because every setter refits everything and may shift positions not yet
    // set. Sizes therefore come before the centres, and the offsets, which depend on both, come
    // last; the values are taken from the locals, untouched by the fitting in between.
    SetPegHoleWidth(w);
    SetPegHoleHeight(h);
    SetPegHoleCenter1(c1[0], c1[1]);
    SetPegHoleCenter2(c2[0], c2[1]);
    SetPegHoleSearchWidth(sw);
    SetPegHoleSearchHeight(sh);
    SetPegHoleSearchOffset1(so1[0], so1[1]);
    SetPegHoleSearchOffset2(so2[0], so2[1]);
    return before;
}

namespace {

// Answers with the settings as they were before the change.
void CvPegHolesSet(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, SetPegHolesFromWords(arguments));
}

void CvPegHolesApply(cCommandContext& context, const cWString& arguments) {
    (void)arguments;
    // The zone editor's tool ends before the registration runs.
    EndPegHoleZoneEditor();
    ApplyPegHolesRegistration();
    AppendCommandResult(context, u"");
}

} // namespace

// Both commands work on the shared registration object, so values given to cv_pegholesset are used
// by a later cv_pegholesapply.
void InstallPegHolesCommands() {
    SetCommandHandler("cv_pegholesset", CvPegHolesSet);
    SetCommandHandler("cv_pegholesapply", CvPegHolesApply);
}
