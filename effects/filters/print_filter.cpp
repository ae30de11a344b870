/*
 * Turns a picture into halftone dots by comparing a pixel's intensity level with a threshold tile
 * laid over the frame. Render copies the source into the destination and lets Halftone rewrite it
 * in place, or goes through RenderEachField for interlaced output. Halftone takes the threshold
 * tiles and the intensity step from BuildScreen, then hands pixel, threshold and step to the
 * Screen function that the mode selects. BuildScreen and Halftone are static and keep nothing
 * between calls, so the screen is grown anew for each picture.
 */
#include "effects/filters/print_filter.h"

#include <algorithm>
#include <new>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextPrintName = 27400;
constexpr uint32_t kTextPrintColor = 27410;
constexpr uint32_t kTextPrintGrey = 27411;
constexpr uint32_t kTextPrintTinted = 27412;
constexpr uint32_t kTextPrintMode = 27420;
constexpr uint32_t kTextPrintDotSize = 27421;
constexpr uint32_t kTextPrintModeTip = 27450;
constexpr uint32_t kTextPrintDotSizeTip = 27451;
constexpr int32_t kPrintResetDotSize = 5;

// How strong a dot is where the value's level o meets the tile level t: full inside, two softer steps at the edge.
int32_t DotStrength(int32_t o, int32_t t) {
    // With t = 5, a level of 7 or more gives 255, 6 gives 210, 5 gives 150, and 4 or less leaves a
    // gap.
    if (o > t + 1)
        return 255;
    if (o == t + 1)
        return 210;
    if (o == t)
        return 150;
    return 0;
}

// The same steps as fractions of a strength s.
int32_t DotPart(int32_t o, int32_t t, int32_t s) {
    if (o > t + 1)
        return s;
    if (o == t + 1)
        return s * 210 / 255;
    if (o == t)
        return s * 150 / 255;
    return 0;
}

// Opacity decides whether there is a dot at all, and its strength s then limits the channels. The
// result is fully opaque, so a soft opacity edge shows as darker channels, not as lower alpha. At
// step 18 an opaque channel value of 90 is level 5: 255 for t up to 3, 210 at t = 4, 150 at t = 5
// and 0 above.
cRGBAPixel ScreenColor(cRGBAPixel p, int32_t t, int32_t step) {
    const int32_t s = p.a == 0 ? 0 : DotStrength(p.a / step, t);
    if (s == 0)
        return cRGBAPixel{};
    auto channel = [&](uint8_t c) {
        const int32_t o = c / step;
        return uint8_t(o == 0 ? 0 : DotPart(o, t, s));
    };
    return cRGBAPixel{channel(p.b), channel(p.g), channel(p.r), 255};
}

cRGBAPixel ScreenTinted(cRGBAPixel p, int32_t t, int32_t step) {
    const int32_t s = p.a == 0 ? 0 : DotStrength(p.a / step, t);
    if (s == 0)
        return cRGBAPixel{};
    const int32_t level = p.a / step;
    // The edge step is applied to s a second time, so the soft alphas are 150 * 150 / 255 = 88 and
    // 210 * 210 / 255 = 172.
    const int32_t a = level == t ? s * 150 / 255 : level == t + 1 ? s * 210 / 255 : s;
    // Dividing by p.a recovers the straight colour, and a then scales it to the dot's opacity. p.a
    // is not zero here, since that would have made s zero.
    auto channel = [&](uint8_t c) { return uint8_t(a * (c * 255 / p.a) / 255); };
    return cRGBAPixel{channel(p.b), channel(p.g), channel(p.r), uint8_t(a)};
}

cRGBAPixel ScreenGrey(cRGBAPixel p, int32_t t, int32_t step) {
    const int32_t s = p.a == 0 ? 0 : DotStrength(p.a / step, t);
    if (s == 0)
        return cRGBAPixel{};
    // The mean is taken of the straight colour, so opacity does not darken it. Opaque grey 128 at
    // step 18 is level 7; where t = 7 the pixel becomes grey 150 with alpha 255, because opacity
    // and grey are screened separately.
    const int32_t o = ((p.b + p.g + p.r) * 255 / (p.a * 3)) / step;
    const uint8_t grey = uint8_t(o == 0 ? 0 : DotPart(o, t, s));
    return cRGBAPixel{grey, grey, grey, uint8_t(s)};
}

} // namespace

const cGUID& cFSFPrint::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("329fbe08-bc40-11d7-9155-00105aafaaab");
    return id;
}

const cGUID& cFSFPrint::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32d1a95e-bc40-11d7-88ec-00105aafaaab");
    return id;
}

void cFSFPrint::Register() {
    RegisterFilterClassAndBin<cFSFPrint>(cWString(u"Print"));
}

cFSFPrint::cFSFPrint(cFilterStack* stack) : cFilter(stack, cWString(u"Print"), GetLocalizedText(kTextPrintName), true) {
    cValueArray<int32_t> values;
    cWStringList names;
    // Values and names are appended in pairs, so that the same index in both lists means the same
    // mode.
    values.Append(kGrey);
    names.Append(GetLocalizedText(kTextPrintGrey));
    values.Append(kColor);
    names.Append(GetLocalizedText(kTextPrintColor));
    values.Append(kTinted);
    names.Append(GetLocalizedText(kTextPrintTinted));
    mMode = new cParameterEnum<eMode>(this, GetLocalizedText(kTextPrintMode), kColor, values, names, 0,
                                      GetLocalizedText(kTextPrintModeTip));
    AddParameter(mMode);
    mDotSize = new cParameterBoundedInteger(this, GetLocalizedText(kTextPrintDotSize), 0, 0, 40, false, 0, 0,
                                            GetLocalizedText(kTextPrintDotSizeTip), cWString());
    AddParameter(mDotSize);
}

cFSFPrint::~cFSFPrint() = default;

cFilter* cFSFPrint::NewInstance() {
    // Yields null when there is no memory for the filter object.
    return new (std::nothrow) cFSFPrint(Stack());
}

void cFSFPrint::Reset() {
    // The base reset comes first, so the two values set below are the ones that remain.
    cFilter::Reset();
    mMode->SetValue(kGrey);
    mDotSize->SetValue(kPrintResetDotSize);
}

cFSFPrint::cScreen cFSFPrint::BuildScreen(int32_t dotSize) {
    cScreen screen;
    // From size 2 on the cell is odd and has a true middle: size 3 gives 5. Smaller sizes are
    // raised to a cell of 2.
    const int32_t f = std::max(2 * dotSize - 1, 2);
    screen.cell = f;
    // A margin of one cell on each side lets the neighbour count read row - 1 or column + 1
    // without bounds checks. At f = 2 two of the seeds fall in that margin and still count as
    // neighbours.
    const int32_t n = f + 2;
    std::vector<int32_t> m(size_t(n) * n, 0), marks(size_t(n) * n, 0);
    auto at = [n](std::vector<int32_t>& v, int32_t row, int32_t column) -> int32_t& {
        return v[size_t(row) * n + column];
    };
    const int32_t c = n / 2;
    at(m, c, c) = 1;
    at(m, c, c - 1) = 2;
    at(m, c, c + 1) = 2;
    at(m, c - 1, c) = 2;
    at(m, c + 1, c) = 2;
    // The dot grows ring by ring: a cell joins when three of its eight neighbours are in already.
    int32_t level = 3;
    for (;;) {
        int32_t marked = 0;
        for (int32_t row = 1; row <= n - 2; ++row)
            for (int32_t column = 1; column <= n - 2; ++column) {
                if (at(m, row, column) != 0)
                    continue;
                int32_t inside = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        if ((dx != 0 || dy != 0) && at(m, row + dy, column + dx) != 0)
                            ++inside;
                if (inside >= 3) {
                    // New cells are only marked during the scan and join after it. Joining at once
                    // would let them count for cells later in the same round, and the dot would
                    // grow lopsided.
                    at(marks, row, column) = 1;
                    ++marked;
                }
            }
        for (size_t i = 0; i < m.size(); ++i)
            if (marks[i] != 0) {
                m[i] = level;
                marks[i] = 0;
            }
        // The level also rises after the last, empty round, so it ends two above the highest
        // order: at size 3 the orders reach 6 and the level ends at 8.
        ++level;
        if (marked == 0)
            break;
    }
    screen.level = level;
    screen.order.resize(size_t(f) * f);
    for (int32_t row = 0; row < f; ++row)
        for (int32_t column = 0; column < f; ++column)
            screen.order[size_t(row) * f + column] = at(m, row + 1, column + 1);
    screen.tileQ.resize(size_t(2 * f) * f);
    screen.tileR.resize(size_t(2 * f) * f);
    for (int32_t row = 0; row < f; ++row)
        for (int32_t column = 0; column < f; ++column) {
            const int32_t a = screen.order[size_t(row) * f + column];
            // The complement continues where the order stops: at size 3, orders 1 to 6 pair with
            // 12 to 7. As tones brighten, one cell's dot fills from the centre first, then the
            // neighbouring cell closes in from its corners.
            const int32_t complement = 2 * level - 3 - a;
            screen.tileQ[size_t(row) * 2 * f + column] = a;
            screen.tileQ[size_t(row) * 2 * f + f + column] = complement;
            screen.tileR[size_t(row) * 2 * f + column] = complement;
            screen.tileR[size_t(row) * 2 * f + f + column] = a;
        }
    // order[0] is a corner, which joins last, so it holds the highest order. Size 3 gives 256 / 14
    // = 18. The Screen functions divide by this step, so it must stay above zero.
    screen.step = 256 / (2 * screen.order[0] + 2);
    return screen;
}

void cFSFPrint::Halftone(cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dotSize,
                         int32_t mode) {
    if (image == nullptr || !image->HasPixels())
        return;
    // The rectangle within the image.
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int32_t right = std::min(x + width, image->Width());
    const int32_t bottom = std::min(y + height, image->Height());
    if (right <= left || bottom <= top)
        return;
    const cScreen screen = BuildScreen(dotSize);
    const int32_t f = screen.cell;
    const int32_t w = right - left;
    std::vector<cRGBAPixel> scratch(size_t(w + 2) * f);
    auto screenPixel = mode == kColor ? ScreenColor : mode == kTinted ? ScreenTinted : ScreenGrey;
    bool firstTile = true;
    // tileR is tileQ shifted by one cell, so alternating them staggers the dots. The last band may
    // be cut short.
    for (int32_t bandTop = top; bandTop < bottom; bandTop += f, firstTile = !firstTile) {
        const std::vector<int32_t>& tile = firstTile ? screen.tileQ : screen.tileR;
        const int32_t rows = std::min(f, bottom - bandTop);
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t j = 0; j < w; ++j) {
                // The pattern starts at the clipped left and top, not at the image's origin, and
                // repeats after two cells.
                const int32_t t = tile[size_t(i) * 2 * f + j % (2 * f)];
                scratch[size_t(i) * w + j] = screenPixel(image->At(left + j, bandTop + i), t, screen.step);
            }
        for (int32_t i = 0; i < rows; ++i)
            std::copy_n(scratch.data() + size_t(i) * w, w, &image->At(left, bandTop + i));
    }
}

void cFSFPrint::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t w = destination->Width();
    const int32_t h = destination->Height();
    // Size 0 has to leave here, because BuildScreen would raise it to a cell of 2 and still draw
    // dots.
    if (mDotSize->Value() == 0) {
        source->CopyRectTo(0, 0, destination, 0, 0, w, h);
        return;
    }
    const int32_t field = context.FieldMode;
    if (field != 1 && field != 2) {
        source->CopyRectTo(0, 0, destination, 0, 0, w, h);
        Halftone(destination, 0, 0, w, h, mDotSize->Value(), mMode->Value());
        return;
    }
    RenderEachField(*this, source, destination, context, [&](cRGBABlock* work, int32_t f) {
        // Both fields are screened from the same origin, so their dots line up.
        Halftone(work, 0, 0, w, h, mDotSize->Value(), mMode->Value());
        work->DeinterlaceTo(0, destination, f);
    });
}

} // namespace nFilterStack
