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

// Where a placement of the template lies on the image: the part cut off at the left and top, and what is visible.
struct cTemplatePlacement {
    int32_t cutLeft = 0, cutTop = 0;
    int32_t visibleWidth = 0, visibleHeight = 0;
    bool rejected = true;
};

cTemplatePlacement PlaceTemplate(const cRGBABlock& image, const cRGBABlock& templ, int32_t left, int32_t top) {
    cTemplatePlacement p;
    const int32_t tw = templ.Width(), th = templ.Height();
    p.cutLeft = left < 0 ? -left : 0;
    p.cutTop = top < 0 ? -top : 0;
    p.visibleWidth = std::min(tw, image.Width() - left) - p.cutLeft;
    p.visibleHeight = std::min(th, image.Height() - top) - p.cutTop;
    p.rejected = p.cutLeft > tw / 2 || p.cutTop > th / 2 || p.visibleWidth < tw / 2 || p.visibleHeight < th / 2 ||
                 p.visibleWidth <= 0 || p.visibleHeight <= 0;
    return p;
}

// Adds the visible rows first .. last - 1 of the placement to the running total, stopping after the row that takes
// it past the bound.
double AddPlacementRows(const cRGBABlock& image, const cRGBABlock& templ, int32_t left, int32_t top,
                        const cTemplatePlacement& p, int32_t mode, int32_t first, int32_t last, double total,
                        double bound) {
    for (int32_t i = first; i < last; ++i) {
        const cRGBAPixel* t = templ.Row(p.cutTop + i) + p.cutLeft;
        const cRGBAPixel* s = image.Row(top + p.cutTop + i) + left + p.cutLeft;
        total += RowScore(t, s, p.visibleWidth, mode);
        if (total > bound)
            break;
    }
    return total;
}

// A cut placement's total scaled up by its hidden share.
double ScaleCutTotal(const cRGBABlock& templ, const cTemplatePlacement& p, double total) {
    const int32_t tw = templ.Width(), th = templ.Height();
    if (p.visibleWidth != tw || p.visibleHeight != th)
        total *= double(tw) * double(th) / (double(p.visibleWidth) * double(p.visibleHeight));
    return total;
}

// One search over the worker pool, in two passes. The first scores the first visible row of every placement; the
// placement whose row differs least is then scored in full, and its score is the bound the second pass starts from:
// a patch's true match mostly has the smallest first row by far, so nearly every other placement is settled by the
// row it already has. The second pass scores again, against the bound, the candidate rows that hold a placement whose
// first row does not pass it, lowering the bound as it goes (shared by every participant). A placement settled early
// keeps a score above the bound, and the bound is always a finished score, so the window's minimum and its ties are
// those of a full search, whatever the order and however the rows are shared.
//
// The scores are kept per candidate row: its smallest first-row total and its smallest score (the first such in scan
// order), so that the threads write a few numbers per row, not a table that would travel between their caches.
struct cSearchRow {
    double firstRow = -1.0; // negative when every placement of the row is rejected
    int32_t firstRowColumn = 0;
    double score = kRejectedScore;
    int32_t scoreColumn = 0;
    double centre = kRejectedScore; // the unmoved placement's score, in the centre row
    bool open = false; // scored again by the second pass
};

struct cSearchJob {
    const cRGBABlock* image;
    const cRGBABlock* templ;
    int32_t mode;
    int32_t left0, top0;
    int32_t columns;
    int32_t centreRow, centreColumn;
    std::unique_ptr<cSearchRow[]> rows;
    // On a cache line of its own: every placement of the second pass reads it, the rare better score writes it.
    alignas(64) std::atomic<double> bound{kRejectedScore};

    // The placement's score against the bound, which a smaller score lowers.
    double Score(int32_t r, int32_t c);
    // Scores the row's placements against the bound and keeps its smallest score.
    void ScoreRow(int32_t r);
};

double cSearchJob::Score(int32_t r, int32_t c) {
    const double limit = bound.load(std::memory_order_relaxed);
    const double score = TemplateDifference(*image, *templ, left0 + c, top0 + r, mode, limit);
    double seen = limit;
    while (score < seen && !bound.compare_exchange_weak(seen, score, std::memory_order_relaxed))
        ;
    return score;
}

void cSearchJob::ScoreRow(int32_t r) {
    cSearchRow& row = rows[size_t(r)];
    row.score = kRejectedScore;
    row.scoreColumn = 0;
    for (int32_t c = 0; c < columns; ++c) {
        const double score = Score(r, c);
        if (score < row.score) {
            row.score = score;
            row.scoreColumn = c;
        }
        if (r == centreRow && c == centreColumn)
            row.centre = score;
    }
}

// Each participant takes rows from the run's counter until none is left: a participant that the system keeps waiting
// holds up one row, not a share of the window.
void SearchFirstRows(nOS::cParallelProcess* process, int32_t, int32_t, void* user) {
    auto* job = static_cast<cSearchJob*>(user);
    const int32_t count = process->Last() + 1;
    for (int32_t r = process->NextItem(); r < count; r = process->NextItem()) {
        cSearchRow row;
        for (int32_t c = 0; c < job->columns; ++c) {
            const int32_t left = job->left0 + c, top = job->top0 + r;
            const cTemplatePlacement p = PlaceTemplate(*job->image, *job->templ, left, top);
            if (p.rejected)
                continue;
            const double total =
                AddPlacementRows(*job->image, *job->templ, left, top, p, job->mode, 0, 1, 0.0, kRejectedScore);
            const double score = ScaleCutTotal(*job->templ, p, total);
            if (row.firstRow < 0.0 || total < row.firstRow) {
                row.firstRow = total;
                row.firstRowColumn = c;
            }
            if (score < row.score) {
                row.score = score;
                row.scoreColumn = c;
            }
            if (r == job->centreRow && c == job->centreColumn)
                row.centre = score;
        }
        job->rows[size_t(r)] = row;
    }
}

// Each participant takes rows from the run's counter until none is left, and scores the open ones again.
void ScoreOpenRows(nOS::cParallelProcess* process, int32_t, int32_t, void* user) {
    auto* job = static_cast<cSearchJob*>(user);
    const int32_t count = process->Last() + 1;
    for (int32_t k = process->NextItem(); k < count; k = process->NextItem())
        if (job->rows[size_t(k)].open)
            job->ScoreRow(k);
}

// Below this many open rows the second pass runs on the calling thread: waking the workers would cost more.
constexpr int32_t kParallelOpenRows = 4;

// Scores the window and finds its best placement: the unmoved one (centre row and column) when nothing scores less,
// else the first in scan order of the smallest score. False when the window's rows cannot be held.
bool SearchWindow(cSearchJob& job, int32_t rowCount, int32_t& bestRow, int32_t& bestColumn, double& best) {
    job.centreRow = rowCount / 2;
    job.centreColumn = job.columns / 2;
    job.rows.reset(new (std::nothrow) cSearchRow[size_t(rowCount)]);
    if (job.rows == nullptr)
        return false;
    nOS::RunParallelCallback(SearchFirstRows, 0, rowCount - 1, &job);

    // The seed: the smallest first row (the first such in scan order), scored in full.
    int32_t seedRow = -1;
    for (int32_t r = 0; r < rowCount; ++r) {
        const double first = job.rows[size_t(r)].firstRow;
        if (first >= 0.0 && (seedRow < 0 || first < job.rows[size_t(seedRow)].firstRow))
            seedRow = r;
    }
    if (seedRow >= 0) {
        job.Score(seedRow, job.rows[size_t(seedRow)].firstRowColumn);
        // The rows whose smallest first row passes the bound are settled by the first pass.
        const double bound = job.bound.load(std::memory_order_relaxed);
        int32_t open = 0;
        for (int32_t r = 0; r < rowCount; ++r) {
            cSearchRow& row = job.rows[size_t(r)];
            row.open = row.firstRow >= 0.0 && row.firstRow <= bound;
            open += row.open ? 1 : 0;
        }
        if (open < kParallelOpenRows) {
            for (int32_t r = 0; r < rowCount; ++r)
                if (job.rows[size_t(r)].open)
                    job.ScoreRow(r);
        } else {
            nOS::RunParallelCallback(ScoreOpenRows, 0, rowCount - 1, &job);
        }
    }

    bestRow = job.centreRow;
    bestColumn = job.centreColumn;
    best = job.rows[size_t(job.centreRow)].centre;
    for (int32_t r = 0; r < rowCount; ++r) {
        const cSearchRow& row = job.rows[size_t(r)];
        if (row.score < best) {
            best = row.score;
            bestRow = r;
            bestColumn = row.scoreColumn;
        }
    }
    return true;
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
    const cTemplatePlacement p = PlaceTemplate(image, templ, left, top);
    if (p.rejected)
        return kRejectedScore;
    return ScaleCutTotal(templ, p, AddPlacementRows(image, templ, left, top, p, mode, 0, p.visibleHeight, 0.0, bound));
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
    // A channel mode outside the table or an image without pixels rejects every placement: the centre stays.
    double best = kRejectedScore;
    double bestX = fx, bestY = fy;
    int32_t bestRow = 0, bestColumn = 0;
    if (channel >= 0 && channel <= 6 && image.HasPixels() &&
        SearchWindow(search, searchHeight, bestRow, bestColumn, best) && best < kRejectedScore) {
        bestX = fx - searchWidth / 2 + bestColumn;
        bestY = fy - searchHeight / 2 + bestRow;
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
