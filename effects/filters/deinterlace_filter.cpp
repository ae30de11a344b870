/*
 * Rebuilds a frame from one of its two fields, or blends each row with its neighbours. Render
 * checks the images and picks the work by the mode parameter: the duplicating modes copy whole
 * rows, the interpolating ones go through DeinterlaceRebuildField. The blend starts from that same
 * rebuild with the even rows kept and then mixes source rows into the destination. Rows are read
 * from the source while the destination is being written, so the two must be different images.
 */
#include "effects/filters/deinterlace_filter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "image/compositing.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextDeinterlaceName = 51100;
constexpr uint32_t kTextDeinterlaceMode = 51101;
constexpr uint32_t kTextDeinterlaceKeepOdd = 51102;
constexpr uint32_t kTextDeinterlaceKeepEven = 51103;
constexpr uint32_t kTextDeinterlaceInterpolateEven = 51104;
constexpr uint32_t kTextDeinterlaceInterpolateOdd = 51105;
constexpr uint32_t kTextDeinterlaceBlend = 51106;
constexpr uint32_t kTextDeinterlaceModeTip = 51150;

void DeinterlaceCopyRow(const cRGBABlock* source, int32_t from, cRGBABlock* destination, int32_t to) {
    std::memcpy(destination->Row(to), source->Row(from), size_t(source->Width()) * sizeof(cRGBAPixel));
}

// Keeps the rows of one parity (1 odd, 0 even) and rebuilds each other row as the rounded average of the nearest kept
// rows above and below it; the first kept row stands in above the first, the last kept row below the last. Without
// a kept row (a frame of one row keeping the odd field) the frame is copied as it is.
void DeinterlaceRebuildField(const cRGBABlock* source, cRGBABlock* destination, int32_t kept) {
    const int32_t height = source->Height();
    const int32_t width = source->Width();
    // The last row has index height - 1; if its parity is wrong, the one before it is the last
    // kept row. With 5 rows, keeping even gives 4 and keeping odd gives 3. One row with odd kept
    // gives -1, which is below kept and leads to the plain copy.
    const int32_t lastKept = (height - 1) % 2 == kept ? height - 1 : height - 2;
    if (lastKept < kept) {
        for (int32_t r = 0; r < height; ++r)
            DeinterlaceCopyRow(source, r, destination, r);
        return;
    }
    for (int32_t r = 0; r < height; ++r) {
        if ((r & 1) == kept) {
            DeinterlaceCopyRow(source, r, destination, r);
            continue;
        }
        // The clamps make both neighbours the same row at the borders, and the average of a row
        // with itself is that row. With 5 rows and odd kept, row 0 becomes a copy of row 1 and row
        // 4 a copy of row 3.
        const uint8_t* above = reinterpret_cast<const uint8_t*>(source->Row(std::max(kept, r - 1)));
        const uint8_t* below = reinterpret_cast<const uint8_t*>(source->Row(std::min(r + 1, lastKept)));
        uint8_t* out = reinterpret_cast<uint8_t*>(destination->Row(r));
        // Works byte by byte across the four channels of each pixel. The sum is formed as int, so
        // it cannot overflow a byte, and the added 1 rounds halves up: 10 and 13 give 24 >> 1 =
        // 12.
        for (int32_t i = 0; i < width * 4; ++i)
            out[i] = uint8_t((above[i] + below[i] + 1) >> 1);
    }
}

} // namespace

const cGUID& cFSFDeinterlace::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("33703574-bc40-11d7-9d57-00105aafaaab");
    return id;
}

const cGUID& cFSFDeinterlace::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("3371247a-bc40-11d7-9d30-00105aafaaab");
    return id;
}

void cFSFDeinterlace::Register() {
    RegisterFilterClassAndBin<cFSFDeinterlace>(cWString(u"Deinterlace"));
}

cFSFDeinterlace::cFSFDeinterlace(cFilterStack* stack)
    : cFilter(stack, cWString(u"Deinterlace"), GetLocalizedText(kTextDeinterlaceName), true) {
    // The editor lists the even field first.
    cValueArray<int32_t> values;
    cWStringList names;
    // The text numbers do not run along with the mode values (mode 1 takes 51103, mode 2 takes
    // 51102), so each pair is spelled out. A mode that interpolates is named after the rows it
    // keeps, its text constant after the rows it rebuilds.
    const std::pair<eMode, uint32_t> entries[] = {
        {kKeepEvenDuplicate, kTextDeinterlaceKeepEven},
        {kKeepOddDuplicate, kTextDeinterlaceKeepOdd},
        {kKeepOddInterpolate, kTextDeinterlaceInterpolateEven},
        {kKeepEvenInterpolate, kTextDeinterlaceInterpolateOdd},
        {kBlend, kTextDeinterlaceBlend},
    };
    for (const auto& [value, text] : entries) {
        values.Append(value);
        names.Append(GetLocalizedText(text));
    }
    mMode = new cParameterEnum<eMode>(this, GetLocalizedText(kTextDeinterlaceMode), kBlend, values, names, 0,
                                      GetLocalizedText(kTextDeinterlaceModeTip));
    AddParameter(mMode);
}

cFSFDeinterlace::~cFSFDeinterlace() = default;

cFilter* cFSFDeinterlace::NewInstance() {
    return new (std::nothrow) cFSFDeinterlace(Stack());
}

void cFSFDeinterlace::Reset() {
    cFilter::Reset();
    mMode->SetValue(kBlend);
}

void cFSFDeinterlace::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    // The null tests come first because the later ones dereference both pointers. Equal sizes
    // matter since the source's width and height also bound the writes to the destination.
    if (source == nullptr || destination == nullptr || source == destination || !source->HasPixels() ||
        !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height())
        return;
    const int32_t height = source->Height();
    const int32_t width = source->Width();
    switch (mMode->Value()) {
    case kKeepEvenDuplicate:
        // Clearing the lowest bit sends each odd row to the even row above it: rows 0 to 4 are
        // read from 0, 0, 2, 2, 4.
        for (int32_t r = 0; r < height; ++r)
            DeinterlaceCopyRow(source, r - (r & 1), destination, r);
        break;
    case kKeepOddDuplicate:
        // A frame of one row has no odd row to keep: it stays as it is.
        for (int32_t r = 0; r < height; ++r)
            DeinterlaceCopyRow(source, height == 1 ? 0 : r == 0 ? 1 : r - 1 + (r & 1), destination, r);
        break;
    case kKeepOddInterpolate:
        DeinterlaceRebuildField(source, destination, 1);
        break;
    case kKeepEvenInterpolate:
        DeinterlaceRebuildField(source, destination, 0);
        break;
    case kBlend: {
        // Afterwards the even destination rows equal the source, and the odd ones hold the average
        // of the even rows around them. The loop below counts on both.
        DeinterlaceRebuildField(source, destination, 0);
        // Without an odd row there is nothing to blend with: the frame stays as it is.
        const int32_t lastOdd = (height & 1) == 0 ? height - 1 : height - 2;
        if (lastOdd < 1)
            break;
        std::vector<cRGBAPixel> between(static_cast<size_t>(width));
        for (int32_t r = 0; r < height; ++r) {
            cRGBAPixel* row = destination->Row(r);
            if ((r & 1) != 0) {
                // The row already holds the average of its even neighbours, so mixing in the
                // source's own row completes the blend.
                MixSpans(source->Row(r), row, row, width, 128);
                continue;
            }
            // The neighbours come from the source, not the destination, so rows softened earlier
            // never feed into later ones. Row 0 uses row 1 on both sides.
            const int32_t above = std::max(1, r - 1);
            const int32_t below = std::min(r + 1, lastOdd);
            MixSpans(source->Row(above), source->Row(below), between.data(), width, 128);
            MixSpans(between.data(), row, row, width, 128);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace nFilterStack
