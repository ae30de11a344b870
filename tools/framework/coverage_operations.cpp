/*
 * Turns shapes into 16-bit coverage and uses coverage to take pixels out of an image, next to
 * plain fills and clears. A point list goes into a polygon span source, which writes its runs into
 * the context's coverage mask; erasing then scales the image pixels down by the mask values.
 * ClearCurrentImage, EraseWorkImageByCoverage and CutPointListFromImage change pixels inside
 * RunLayerPaintOperation and afterwards save a change left pending, while FillWorkImage writes
 * directly. A span source made here is created, used and destroyed within one function call.
 */
#include "tools/framework/coverage_operations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/polygon_span_source.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr uint32_t kTextClearUndo = 24904;
constexpr uint32_t kTextClearProgress = 24905;
constexpr uint32_t kTextEraseUndo = 24906;
constexpr uint32_t kTextEraseProgress = 24907;

// The single-precision factor that maps 65535 - c onto 0 .. 255.
constexpr float kCoverageToByte = 0.0039063096f;

// A row buffer of width doubles, or empty when it cannot be allocated.
bool MakeRowBuffer(std::vector<double>& row, int32_t width) {
    try {
        // At least one element, so that a width of zero or less neither yields an empty buffer nor
        // turns into a huge size_t.
        row.assign(size_t(std::max(width, 1)), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The whole-pixel box of the list; false when empty or wholly outside the width x height area.
bool ListBox(const cShapePointList* list, int32_t width, int32_t height, double& left, double& top, double& right,
             double& bottom) {
    if (GetPointListBounds(list, &left, &top, &right, &bottom) == 0) {
        return false;
    }
    // After flooring, right and bottom name the last pixel touched, not the one past it: 10.7 to
    // 20.3 becomes 10 to 20, eleven columns.
    left = std::floor(left);
    top = std::floor(top);
    right = std::floor(right);
    bottom = std::floor(bottom);
    // A box that lies partly outside passes, so callers still have to clip it.
    return !(right < 0 || bottom < 0 || left >= width || top >= height);
}

// A factor of 256 keeps the pixel and 0 clears it; a larger one could overflow the byte. Alpha is
// scaled along with the colours.
inline void ScalePixel(cRGBAPixel& p, uint32_t f) {
    p.b = uint8_t((p.b * f) >> 8);
    p.g = uint8_t((p.g * f) >> 8);
    p.r = uint8_t((p.r * f) >> 8);
    p.a = uint8_t((p.a * f) >> 8);
}

// Full coverage, 65535, gives 0. For 32768 the product is just under 128 and is cut to 127, so a
// channel of 200 drops to 200 * 127 >> 8 = 99.
inline uint32_t CoverageFactor(uint16_t c) {
    return uint32_t(float(65535 - c) * kCoverageToByte);
}

void AddWholeImage(cPaintContext* context) {
    context->AddDirtyArea(0, 0, context->width, context->height);
}

// A layer paint operation that leaves its change pending (one that records no undo step of its own) has it saved as
// one step here.
void SavePendingChange() {
    nShapeNeighbours::cShapeHooks& hooks = nShapeNeighbours::Hooks();
    if (hooks.HasPendingImageChange()) {
        hooks.SaveImageForUndo();
    }
}

} // namespace

// Nothing is clipped here: the rectangle has to lie inside the mask, because the row pointer is
// moved by x without a check. The result is 1 even when there was nothing to do.
int32_t RasterizeSpans(cPaintContext* context, const cPolygonSpanSource* source, int32_t x, int32_t y, int32_t width,
                       int32_t rows, int32_t antialias) {
    // The source writes each row's runs of covered pixels straight into the samples, so that the samples between
    // them are never visited and each run's value is worked out once.
    cMask16Block* coverage = context->coverage;
    if (coverage == nullptr || source == nullptr || width <= 0) {
        return 1;
    }
    for (int32_t r = y; r < y + rows; ++r) {
        source->GetSamples(r, x, width, coverage->Row(r) + x, antialias == 0);
    }
    return 1;
}

// Returns 0 when there is no mask, no box on the image or no span source, and 1 otherwise. The
// mask is not cleared first, so older samples stay where the new runs do not reach.
int32_t RasterizePointList(cPaintContext* context, const cShapePointList* list, int32_t antialias) {
    cMask16Block* coverage = context->coverage;
    if (coverage == nullptr) {
        return 0;
    }
    const int32_t width = std::min(context->width, coverage->mWidth);
    const int32_t height = std::min(context->height, coverage->mHeight);
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!ListBox(list, width, height, left, top, right, bottom)) {
        return 0;
    }
    cPolygonSpanSource* source = CreatePolygonSpanSource(height, 0);
    if (source == nullptr) {
        return 0;
    }
    source->AddPointList(list);
    const int32_t x0 = int32_t(std::max(left, 0.0));
    const int32_t x1 = int32_t(std::min(right, double(width - 1)));
    const int32_t y0 = int32_t(std::max(top, 0.0));
    const int32_t y1 = int32_t(std::min(bottom, double(height - 1)));
    // x1 and y1 are inclusive, hence the + 1.
    RasterizeSpans(context, source, x0, y0, x1 - x0 + 1, y1 - y0 + 1, antialias);
    source->Destroy();
    return 1;
}

void FillWorkImage(cPaintContext* context, const cRGBAPixel& colour) {
    if (context->tool != nullptr && context->tool->ContextChanged != nullptr) {
        context->tool->ContextChanged(context, kContextGeneral);
    }
    if (context->currentImage != nullptr) {
        cRGBAPixel value = colour;
        // Fill is given the pixel as a 32-bit word. Copying the bytes keeps the channel order in
        // memory without reading the pixel through a pointer of another type.
        uint32_t word = 0;
        static_assert(sizeof(word) == sizeof(value));
        std::copy_n(reinterpret_cast<const uint8_t*>(&value), sizeof(word), reinterpret_cast<uint8_t*>(&word));
        context->currentImage->Fill(&word);
    }
    // Has to follow the fill, which writes over protected pixels along with the rest.
    RestoreStencilProtectedPixels();
    AddWholeImage(context);
    if (context->clip != nullptr) {
        context->clip->UpdateRegion(0, 0, context->width, context->height, 0);
    }
    GrowGlobalDirtyRect(0, 0, context->width, context->height);
}

void ClearCurrentImage(const cRGBAPixel& colour) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr || !clip->IsCurrentLayerUnlocked() ||
        !clip->IsCurrentImageEditable()) {
        return;
    }
    ToolContextChanged(kContextGeneral);
    // Exposure-sheet layers keep no pixels of their own to clear.
    if (clip->mCurrentLayer->mType == cLayer::kTypeXSheet) {
        return;
    }
    cPaintContext* context = &GetMainPaintContext();
    // The clean copy is the image as it stands, so that the stencil gives back exactly what it protects.
    cRGBABlock::CopyIfSameSize(GetCurrentImage(), GetSavedCurrentImage());
    nShapeNeighbours::Hooks().RunLayerPaintOperation(
        GetLocalizedText(kTextClearUndo), GetLocalizedText(kTextClearProgress), [context, colour] {
            if (context->currentImage != nullptr) {
                uint32_t word = 0;
                std::copy_n(reinterpret_cast<const uint8_t*>(&colour), sizeof(word), reinterpret_cast<uint8_t*>(&word));
                context->currentImage->Fill(&word);
            }
            // The stencil (a selection) keeps the pixels it protects, as it does for every painting.
            RestoreStencilProtectedPixels();
            AddWholeImage(context);
        });
    SavePendingChange();
    ToolContextChanged(kContextGeneral);
    // The clear changes the layer outside any stroke, so nothing else recomposes the views: without this the canvas
    // went on showing the old picture until something else redrew it.
    clip->UpdateRegion(0, 0, clip->mWidth, clip->mHeight, 0);
    GrowGlobalDirtyRect(0, 0, clip->mWidth, clip->mHeight);
}

void EraseWorkImageByCoverage(cPaintContext* context) {
    nShapeNeighbours::Hooks().RunLayerPaintOperation(
        GetLocalizedText(kTextEraseUndo), GetLocalizedText(kTextEraseProgress), [context] {
            cRGBABlock* image = context->currentImage;
            const cMask16Block* coverage = context->coverage;
            if (image == nullptr || coverage == nullptr) {
                return;
            }
            const int32_t width = std::min({context->width, image->Width(), coverage->mWidth});
            const int32_t height = std::min({context->height, image->Height(), coverage->mHeight});
            for (int32_t y = 0; y < height; ++y) {
                const uint16_t* c = coverage->Row(y);
                cRGBAPixel* p = image->Row(y);
                for (int32_t x = 0; x < width; ++x) {
                    // Skipping zero leaves uncovered pixels exactly as they are.
                    if (c[x] != 0) {
                        ScalePixel(p[x], CoverageFactor(c[x]));
                    }
                }
            }
            AddWholeImage(context);
        });
    SavePendingChange();
}

// Without a feather, pixels are scaled straight from the span source's rows and the mask is not
// touched. With one, the shape is drawn into the mask, blurred and hardened over the grown box,
// and the mask is cleared at the end.
void CutPointListFromImage(const cRGBAPixel& colour, const cShapePointList* list, cPaintContext* context,
                           int32_t feather) {
    (void)colour;
    const int32_t width = context->width;
    const int32_t height = context->height;
    double left = 0, top = 0, right = 0, bottom = 0;
    if (width <= 0 || height <= 0 || !ListBox(list, width, height, left, top, right, bottom)) {
        return;
    }
    // The box grown by the feather, in whole pixels inside the image.
    const int32_t x0 = int32_t(std::max(std::floor(left - feather), 0.0));
    const int32_t y0 = int32_t(std::max(std::floor(top - feather), 0.0));
    const int32_t x1 = int32_t(std::min(std::ceil(right + feather), double(width - 1)));
    const int32_t y1 = int32_t(std::min(std::ceil(bottom + feather), double(height - 1)));

    cPolygonSpanSource* source = nullptr;
    std::vector<double> row;
    if (feather == 0) {
        // The source and the buffer are made before the operation starts, so a failure here
        // returns with the image untouched.
        source = CreatePolygonSpanSource(height, 0);
        if (source == nullptr || !MakeRowBuffer(row, width)) {
            if (source != nullptr) {
                source->Destroy();
            }
            return;
        }
        source->AddPointList(list);
    }
    // Keeps the mask work to a single pass should the operation call the function below more than
    // once; blurring again would soften the edge further.
    bool rasterised = false;
    nShapeNeighbours::Hooks().RunLayerPaintOperation(
        GetLocalizedText(kTextEraseUndo), GetLocalizedText(kTextEraseProgress), [&] {
            cRGBABlock* image = context->currentImage;
            // The loops below are bounded by the context's size, not the image's, so a smaller
            // image is left alone.
            if (image == nullptr || image->Width() < width || image->Height() < height) {
                return;
            }
            if (feather != 0) {
                cMask16Block* coverage = context->coverage;
                if (coverage == nullptr) {
                    return;
                }
                if (!rasterised) {
                    rasterised = true;
                    RasterizePointList(context, list, 1);
                    coverage->GaussianBlur(feather, feather, x0, y0, x1 - x0 + 1, y1 - y0 + 1, 0);
                    coverage->Harden(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
                }
                for (int32_t y = y0; y <= y1; ++y) {
                    const uint16_t* c = coverage->Row(y);
                    cRGBAPixel* p = image->Row(y);
                    for (int32_t x = x0; x <= x1; ++x) {
                        if (c[x] != 0) {
                            ScalePixel(p[x], CoverageFactor(c[x]));
                        }
                    }
                }
            } else {
                for (int32_t y = 0; y < height; ++y) {
                    if (!source->GetRow(y, 0, width, row.data())) {
                        continue;
                    }
                    cRGBAPixel* p = image->Row(y);
                    for (int32_t x = 0; x < width; ++x) {
                        const double a = row[size_t(x)];
                        if (a != 0.0) {
                            // A coverage of 0.25 gives 0.75 * 256 = 192, which takes a channel of
                            // 200 down to 150. The lower limit covers a value above 1, since a
                            // negative factor cannot be converted to uint32_t.
                            ScalePixel(p[x], uint32_t(std::max(0.0, std::trunc((1.0 - a) * 256.0))));
                        }
                    }
                }
            }
            context->AddDirtyArea(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        });
    SavePendingChange();
    if (feather != 0) {
        if (context->coverage != nullptr) {
            // The mask was only scratch space here; left filled, it would carry this shape into
            // later coverage work.
            context->coverage->Clear();
        }
    } else {
        // The function passed to the operation reads from the source, so it is released only after
        // the operation has returned.
        source->Destroy();
    }
}
