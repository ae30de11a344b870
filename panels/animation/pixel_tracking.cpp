#include "panels/animation/pixel_tracking.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "gui/progress.h"
#include "image/box_sampling.h"
#include "image/rgba_block.h"

namespace {

cTrackRunHooks gTrackRunHooks;

// The sum of squared differences of every byte of two rows, the plain way.
int32_t RowSquaresPlain(const uint8_t* a, const uint8_t* b, int32_t bytes) {
    int32_t sum = 0;
    for (int32_t i = 0; i < bytes; ++i) {
        const int32_t d = int32_t(a[i]) - int32_t(b[i]);
        sum += d * d;
    }
    return sum;
}

// The same sixteen bytes at a time (the sum is exact either way).
int32_t RowSquaresVector(const uint8_t* a, const uint8_t* b, int32_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    __m128i total = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i low = _mm_sub_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i high = _mm_sub_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        total = _mm_add_epi32(total, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
    }
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0x4e));
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0xb1));
    return _mm_cvtsi128_si32(total) + RowSquaresPlain(a + i, b + i, bytes - i);
}

inline int32_t Spread(const cRGBAPixel& p) {
    return std::max({p.b, p.g, p.r}) - std::min({p.b, p.g, p.r});
}

// The integer score of one pixel pair in modes 1 to 6.
inline int32_t PixelScore(const cRGBAPixel& t, const cRGBAPixel& s, int32_t mode) {
    const int32_t db = int32_t(t.b) - s.b, dg = int32_t(t.g) - s.g, dr = int32_t(t.r) - s.r, da = int32_t(t.a) - s.a;
    switch (mode) {
    case 1:
        return dr * dr;
    case 2:
        return dg * dg;
    case 3:
        return db * db;
    case 4:
        return da * da;
    case 5: {
        const int32_t v = db + 4 * dg + 2 * dr;
        return v * v;
    }
    default:
        return std::abs(Spread(t) - Spread(s));
    }
}

int32_t RowScore(const cRGBAPixel* templ, const cRGBAPixel* image, int32_t count, int32_t mode) {
    if (mode == 0) {
        const auto* a = reinterpret_cast<const uint8_t*>(templ);
        const auto* b = reinterpret_cast<const uint8_t*>(image);
        return nOS::UseSSE() ? RowSquaresVector(a, b, count * 4) : RowSquaresPlain(a, b, count * 4);
    }
    int32_t sum = 0;
    for (int32_t j = 0; j < count; ++j)
        sum += PixelScore(templ[j], image[j], mode);
    return sum;
}

// The k-th of count indices in the order the search visits them: the middle one (count div 2) first, then one step
// before it, one after, two before, two after and so on, so that every index in 0 .. count - 1 comes once.
inline int32_t CentreOutIndex(int32_t k, int32_t count) {
    const int32_t step = (k + 1) / 2;
    return count / 2 + ((k & 1) != 0 ? -step : step);
}

// One search over the worker pool: the inputs the rows read, a table of scores, and the smallest finished score any
// participant has found (the bound every placement is measured against). Where the search visits a placement does
// not change its place in the table, and a bound that is the smallest of finished scores can only stop placements
// whose score is above the best, so the table's minimum and its ties are those of a full search whatever the order
// and however the rows are shared.
struct cSearchJob {
    const cRGBABlock* image;
    const cRGBABlock* templ;
    int32_t mode;
    int32_t left0, top0;
    int32_t columns;
    std::vector<double> scores;
    // On a cache line of its own: every placement reads it, the rare better score writes it.
    alignas(64) std::atomic<double> bound{kRejectedScore};
};

// Lowers the shared bound to the score unless another participant has already gone lower.
void LowerBound(std::atomic<double>& bound, double score) {
    double seen = bound.load(std::memory_order_relaxed);
    while (score < seen && !bound.compare_exchange_weak(seen, score, std::memory_order_relaxed))
        ;
}

// Each participant takes rows from the run's counter until none is left, in centre-out order, and visits each row's
// placements from its middle outwards: a patch seldom moves far between frames, so the best placement, and with it a
// bound that stops the other placements after their first rows, is mostly found among the first few visited. The job's
// own bounds are not used: whoever is free takes the next row.
void SearchRows(nOS::cParallelProcess* process, int32_t, int32_t, void* user) {
    auto* job = static_cast<cSearchJob*>(user);
    const int32_t rows = process->Last() + 1;
    for (int32_t k = process->NextItem(); k < rows; k = process->NextItem()) {
        const int32_t r = CentreOutIndex(k, rows);
        double* row = job->scores.data() + size_t(r) * size_t(job->columns);
        for (int32_t m = 0; m < job->columns; ++m) {
            const int32_t c = CentreOutIndex(m, job->columns);
            const double bound = job->bound.load(std::memory_order_relaxed);
            const double score =
                TemplateDifference(*job->image, *job->templ, job->left0 + c, job->top0 + r, job->mode, bound);
            row[c] = score;
            if (score < bound)
                LowerBound(job->bound, score);
        }
    }
}

struct cSubPixelJob {
    const cRGBABlock* image;
    const cRGBABlock* templ;
    int32_t mode;
    int32_t n;
    double left, top; // the integer best's sampling origin
    double bound;
    std::vector<double> scores;
};

double GridOffset(int32_t k, int32_t n) {
    return double(k) / double(n - 1) - 0.5;
}

void SubPixelRows(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    auto* job = static_cast<cSubPixelJob*>(user);
    double bound = job->bound;
    for (int32_t r = first; r <= last; ++r) {
        for (int32_t c = 0; c < job->n; ++c) {
            const double score = TemplateDifferenceSubPixel(*job->image, *job->templ, job->left + GridOffset(c, job->n),
                                                            job->top + GridOffset(r, job->n), job->mode, bound);
            job->scores[size_t(r) * size_t(job->n) + size_t(c)] = score;
            bound = std::min(bound, score);
        }
    }
}

} // namespace

void SampleTrackerTemplate(const cRGBABlock& image, cRGBABlock& templ, double x0, double y0, double weight) {
    if (!templ.HasPixels())
        return;
    for (int32_t i = 0; i < templ.Height(); ++i) {
        cRGBAPixel* row = templ.Row(i);
        for (int32_t j = 0; j < templ.Width(); ++j) {
            const cRGBAPixel s = SampleBoxAverage(&image, x0 + j + 0.5, y0 + i + 0.5, 1.0, 1.0);
            cRGBAPixel& t = row[j];
            t.b = uint8_t(t.b + (double(s.b) - t.b) * weight);
            t.g = uint8_t(t.g + (double(s.g) - t.g) * weight);
            t.r = uint8_t(t.r + (double(s.r) - t.r) * weight);
            t.a = uint8_t(t.a + (double(s.a) - t.a) * weight);
        }
    }
}

double TemplateDifference(const cRGBABlock& image, const cRGBABlock& templ, int32_t left, int32_t top, int32_t mode,
                          double bound) {
    if (mode < 0 || mode > 6 || !image.HasPixels() || !templ.HasPixels())
        return kRejectedScore;
    const int32_t tw = templ.Width(), th = templ.Height();
    const int32_t cutLeft = left < 0 ? -left : 0;
    const int32_t cutTop = top < 0 ? -top : 0;
    const int32_t visibleWidth = std::min(tw, image.Width() - left) - cutLeft;
    const int32_t visibleHeight = std::min(th, image.Height() - top) - cutTop;
    if (cutLeft > tw / 2 || cutTop > th / 2 || visibleWidth < tw / 2 || visibleHeight < th / 2 || visibleWidth <= 0 ||
        visibleHeight <= 0)
        return kRejectedScore;
    double total = 0;
    for (int32_t i = 0; i < visibleHeight; ++i) {
        const cRGBAPixel* t = templ.Row(cutTop + i) + cutLeft;
        const cRGBAPixel* s = image.Row(top + cutTop + i) + left + cutLeft;
        total += RowScore(t, s, visibleWidth, mode);
        if (total > bound)
            break;
    }
    if (visibleWidth != tw || visibleHeight != th)
        total *= double(tw) * double(th) / (double(visibleWidth) * double(visibleHeight));
    return total;
}

double TemplateDifferenceSubPixel(const cRGBABlock& image, const cRGBABlock& templ, double left, double top,
                                  int32_t mode, double bound) {
    if (mode < 0 || mode > 6 || !templ.HasPixels())
        return kRejectedScore;
    std::vector<cRGBAPixel> row(size_t(templ.Width()));
    double total = 0;
    for (int32_t i = 0; i < templ.Height(); ++i) {
        SampleBoxAverageLine(&image, left, top + i, 1.0, 1.0, 1.0, 0.0, row.data(), templ.Width());
        const cRGBAPixel* t = templ.Row(i);
        int32_t sum = 0;
        for (int32_t j = 0; j < templ.Width(); ++j) {
            if (mode == 0) {
                const int32_t db = int32_t(t[j].b) - row[size_t(j)].b, dg = int32_t(t[j].g) - row[size_t(j)].g,
                              dr = int32_t(t[j].r) - row[size_t(j)].r;
                sum += db * db + dg * dg + dr * dr;
            } else {
                sum += PixelScore(t[j], row[size_t(j)], mode);
            }
        }
        total += sum;
        if (total > bound)
            break;
    }
    return mode == 0 ? std::sqrt(total / 3.0) : total;
}

cPixelTracker::cPixelTracker(const cRGBABlock& first, double centreX, double centreY, int32_t width, int32_t height,
                             int32_t columns, int32_t rows)
    : x(centreX), y(centreY), templateWidth(std::max(width, 0)), templateHeight(std::max(height, 0)),
      searchWidth(std::max(columns, 1)), searchHeight(std::max(rows, 1)) {
    if (templateWidth > 0 && templateHeight > 0) {
        reference.reset(new (std::nothrow) cRGBABlock(templateWidth, templateHeight));
        if (reference != nullptr)
            SampleTrackerTemplate(first, *reference, x - templateWidth / 2, y - templateHeight / 2, 1.0);
    }
}

cPixelTracker::~cPixelTracker() = default;

bool cPixelTracker::Match(const cRGBABlock& image, int32_t subPixel, int32_t channel, int32_t refresh) {
    const int32_t fx = int32_t(std::floor(x)), fy = int32_t(std::floor(y));
    // An empty patch has nothing to match: the centre stays on its pixel.
    if (reference == nullptr || !reference->HasPixels()) {
        x = fx;
        y = fy;
        return true;
    }
    cSearchJob search;
    search.image = &image;
    search.templ = reference.get();
    search.mode = channel;
    search.left0 = fx - templateWidth / 2 - searchWidth / 2;
    search.top0 = fy - templateHeight / 2 - searchHeight / 2;
    search.columns = searchWidth;
    search.scores.assign(size_t(searchWidth) * size_t(searchHeight), kRejectedScore);
    nOS::RunParallelCallback(SearchRows, 0, searchHeight - 1, &search);

    double best = search.scores[size_t(searchHeight / 2) * size_t(searchWidth) + size_t(searchWidth / 2)];
    double bestX = fx, bestY = fy;
    for (int32_t r = 0; r < searchHeight; ++r) {
        for (int32_t c = 0; c < searchWidth; ++c) {
            const double score = search.scores[size_t(r) * size_t(searchWidth) + size_t(c)];
            if (score < best) {
                best = score;
                bestX = fx - searchWidth / 2 + c;
                bestY = fy - searchHeight / 2 + r;
            }
        }
    }

    if (subPixel > 1) {
        cSubPixelJob grid{&image, reference.get(), channel, subPixel, bestX + 0.5 - templateWidth / 2,
                          bestY + 0.5 - templateHeight / 2, best, {}};
        grid.scores.assign(size_t(subPixel) * size_t(subPixel), kRejectedScore);
        nOS::RunParallelCallback(SubPixelRows, 0, subPixel - 1, &grid);
        double gridBest = kRejectedScore;
        int32_t bestR = -1, bestC = -1;
        for (int32_t r = 0; r < subPixel; ++r) {
            for (int32_t c = 0; c < subPixel; ++c) {
                const double score = grid.scores[size_t(r) * size_t(subPixel) + size_t(c)];
                if (score < gridBest) {
                    gridBest = score;
                    bestR = r;
                    bestC = c;
                }
            }
        }
        if (bestR >= 0 && gridBest < best) {
            best = gridBest;
            bestX += GridOffset(bestC, subPixel);
            bestY += GridOffset(bestR, subPixel);
        }
    }

    x = bestX;
    y = bestY;
    if (refresh == 1 && best < kRejectedScore)
        SampleTrackerTemplate(image, *reference, x - templateWidth / 2, y - templateHeight / 2, 0.5);
    return true;
}

void SetTrackRunHooks(const cTrackRunHooks& hooks) {
    gTrackRunHooks = hooks;
}

cRGBABlock* GetTrackFrameImage(int32_t source, int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* buffer = clip != nullptr ? clip->GetDisplayBuffer() : nullptr;
    if (buffer == nullptr)
        return nullptr;
    if (source == 2) {
        ComposeProjectFrame(*buffer, clip, frame, kComposeWithBackground);
        return buffer;
    }
    cLayer* layer = source == 1 ? nullptr : cMultiProject::FindLayerById(clip, source);
    if (layer == nullptr)
        layer = clip->mCurrentLayer;
    if (layer != nullptr)
        GetLayerImageAtFrame(clip, layer, frame, *buffer);
    return buffer;
}

namespace {

// The key, and its handle in opaque red on the clip's overlay, which keeps the run's handles until the run ends.
void WriteTrackKey(cMultiProject* clip, cKeyFramerPath* path, double time, double x, double y) {
    path->keys->SetTime(time, false);
    path->keys->AddKey(kPathPositionTrack);
    path->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(x, y, 0.0));
    clip->DrawPointHandle(cPoint2D(x, y), 0, cHudStyle(0xFFFF0000u), 0);
}

void ShowPreview(const cPixelTracker& tracker, const cRGBABlock* image) {
    if (gTrackRunHooks.preview != nullptr)
        gTrackRunHooks.preview(tracker.x, tracker.y, tracker.templateWidth, tracker.templateHeight, image);
}

} // namespace

void TrackRange(cKeyFramerPath* path, const cPixelTrackerSettings& settings, int32_t direction, int32_t source,
                int32_t first, int32_t last) {
    cMultiProject* clip = GetCurrentProject();
    if (path == nullptr || path->keys == nullptr || clip == nullptr || last < first)
        return;
    const int32_t count = last - first + 1;
    const int32_t step = direction == 0 ? 1 : -1;
    int32_t frame = direction == 0 ? first : last;
    const bool interlaced = clip->mFieldOrder == 1 || clip->mFieldOrder == 2;
    const int32_t modeA = direction == 0 ? clip->mFieldOrder : 3 - clip->mFieldOrder;
    const int32_t modeB = 3 - modeA;
    const double timeA = direction == 0 ? 0.0 : 0.5;
    const double timeB = 0.5 - timeA;

    cRGBABlock* image = GetTrackFrameImage(source, frame);
    if (image == nullptr)
        return;
    std::unique_ptr<cRGBABlock> field;
    if (interlaced) {
        field.reset(new (std::nothrow) cRGBABlock(image->Width(), image->Height()));
        if (field == nullptr)
            return;
        image->DeinterlaceTo(modeA, field.get(), 0);
    }
    cPixelTracker tracker(interlaced ? *field : *image, settings.refX, settings.refY, int32_t(settings.refW),
                          int32_t(settings.refH), std::max(int32_t(settings.trackW), 1),
                          std::max(int32_t(settings.trackH), 1));
    OpenProgress(cWString());
    for (int32_t i = 0; i < count; ++i) {
        image = GetTrackFrameImage(source, frame);
        if (image == nullptr)
            break;
        if (!interlaced) {
            if (i > 0)
                tracker.Match(*image, settings.subPixel, settings.channel, settings.reference);
            WriteTrackKey(clip, path, frame, tracker.x, tracker.y);
            ShowPreview(tracker, image);
        } else {
            if (i > 0) {
                image->DeinterlaceTo(modeA, field.get(), 0);
                tracker.Match(*field, settings.subPixel, settings.channel, settings.reference);
            }
            WriteTrackKey(clip, path, frame + timeA, tracker.x, tracker.y);
            ShowPreview(tracker, field.get());
            image->DeinterlaceTo(modeB, field.get(), 0);
            tracker.Match(*field, settings.subPixel, settings.channel, settings.reference);
            WriteTrackKey(clip, path, frame + timeB, tracker.x, tracker.y);
            ShowPreview(tracker, field.get());
        }
        clip->UpdateRegion(0, 0, clip->mWidth, clip->mHeight, 9);
        frame += step;
        if (UpdateProgress(i, count) != 0)
            break;
    }
    CloseProgress();
    clip->Clear();
    clip->UpdateRegion(0, 0, clip->mWidth, clip->mHeight, 0);
}
