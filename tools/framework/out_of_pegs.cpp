/*
 * Maps drawings through per-key placements and draws the pegs bar over a canvas. A placement
 * turns, scales and shifts points in Map; MapCorners sends the source's corners through it, and
 * ComposeMapped hands that frame to the perspective mapper. The store keeps placements in its hash
 * table base and, apart from them, a peg list that SetPegsBarType rebuilds and DrawPegsBar walks,
 * asking each peg for its picture.
 */
#include "tools/framework/out_of_pegs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/config_access.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/wide_string.h"
#include "image/perspective_map.h"
#include "image/polygon_engine.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"

namespace {

const char16_t kOutOfPegsSection[] = u"OutOfPegs";

int32_t ReadPegsSetting(const char16_t* key, int32_t current) {
    return GetConfigString(cWString(kOutOfPegsSection), cWString(key), cWString::Format(u"%d", current)).ToInt();
}

void WritePegsSetting(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kOutOfPegsSection), cWString(key), cWString::Format(u"%d", value));
}

} // namespace

void cOutOfPegPlacement::SetAngle(double radians) {
    // fmod leaves a value strictly between -2 pi and 2 pi, so one turn added or taken away is
    // enough: 7 pi / 2 becomes 3 pi / 2, then -pi / 2.
    double theta = std::fmod(radians, 2.0 * std::numbers::pi);
    if (theta < -std::numbers::pi)
        theta += 2.0 * std::numbers::pi;
    if (theta > std::numbers::pi)
        theta -= 2.0 * std::numbers::pi;
    angle = theta;
}

void cOutOfPegPlacement::SetZoom(double factor) {
    // NaN fails the comparison too and stores 0.01. The positive floor keeps a drawing's frame
    // from collapsing or flipping.
    zoom = factor > 0.01 ? factor : 0.01;
}

bool cOutOfPegPlacement::IsDisplaced() const {
    return x != 0.0 || y != 0.0 || angle != 0.0 || zoom != 1.0;
}

cPoint2D cOutOfPegPlacement::Map(double px, double py, int32_t width, int32_t height, double pixelAspect) const {
    const double a = pixelAspect > 0 ? pixelAspect : 1.0;
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    const double X = px - cx;
    // Rows are stretched by the aspect so that the turn happens in square units; the division by a
    // at the end undoes it. For 100 x 80 at aspect 1, a quarter turn, zoom 2 and no offset, (0, 0)
    // gives X = -50, Y = -40, then mx = -80, my = 100, and lands on (-30, 140).
    const double Y = (py - cy) * a;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double mx = (X * c + Y * s) * zoom;
    const double my = (Y * c - X * s) * zoom;
    return cPoint2D(cx + mx + x, cy + my / a + y);
}

void cOutOfPegPlacement::MapCorners(int32_t width, int32_t height, double pixelAspect, cPoint2D (&corners)[4]) const {
    corners[0] = Map(0, 0, width, height, pixelAspect);
    corners[1] = Map(width, 0, width, height, pixelAspect);
    corners[2] = Map(width, height, width, height, pixelAspect);
    corners[3] = Map(0, height, width, height, pixelAspect);
}

void cOutOfPegPlacement::DrawMapped(const cRGBABlock& source, cRGBABlock& destination, double pixelAspect,
                                    uint8_t filtered) const {
    destination.Clear();
    ComposeMapped(source, destination, pixelAspect, filtered, 0, 256);
}

void cOutOfPegPlacement::ComposeMapped(const cRGBABlock& source, cRGBABlock& destination, double pixelAspect,
                                       uint8_t filtered, int32_t paintMode, int32_t opacity) const {
    if (!source.HasPixels() || !destination.HasPixels()) {
        return;
    }
    cPoint2D c[4];
    MapCorners(source.Width(), source.Height(), pixelAspect, c);
    nImage8::cPerspectiveWrappingPixel mapper(&source, &destination, c[0], c[1], c[2], c[3], filtered != 0 ? 1 : 0, 0,
                                              paintMode, opacity, false);
    mapper.Run();
}

const cRGBABlock* cPeg::Render(double s, uint32_t colour) {
    const int32_t w = std::max(10, int32_t(width * s));
    // Keeps the proportions when the width is held at 10: a 10.16 x 3.81 peg at s = 0.5 gives w =
    // 10 and h = max(3, 1) = 3. The peg's width must be set beforehand, as it divides here.
    const int32_t h = std::max(int32_t(height * 10 / width), int32_t(height * s));
    if (image == nullptr || image->Width() != w || image->Height() != h) {
        image = std::make_unique<cRGBABlock>(w, h);
    }
    if (!image->HasPixels()) {
        return nullptr;
    }
    // Repainted on each call, so a new colour shows even when the block is reused at the same
    // size.
    image->Clear();
    const cRGBAPixel pixel = ArgbPixel(colour);
    if (kind == kFlat) {
        image->FillRect(0, 0, w - 1, h - 1, &pixel);
    } else if (kind == kOblong) {
        const double g = double(int32_t(w * 0.1));
        cPolygonScanConverter outline(h, 32);
        outline.AddPoint(0, h / 2.0);
        outline.AddPoint(g, 0);
        outline.AddPoint(w - g, 0);
        outline.AddPoint(w, h / 2.0);
        outline.AddPoint(w - g, h);
        outline.AddPoint(g, h);
        outline.CloseContour();
        nRender8::cPolygon fill(image.get(), &outline, &pixel, 0, false);
    } else {
        cRGBABlock::DrawDisc(image.get(), w / 2, h / 2, std::min(w / 2, h / 2) - 1, &pixel);
    }
    return image.get();
}

cOutOfPegs::cOutOfPegs() : cHashTable<int, cOutOfPegPlacement>(101, 0.75) {
    mPegs.reserve(16);
    SetPegsBarType(mBarType);
}

// Defined where cRGBABlock is complete, because destroying the pegs deletes their pictures.
cOutOfPegs::~cOutOfPegs() = default;

void cOutOfPegs::SetPegsBarType(int32_t type) {
    mBarType = type;
    mPegs.clear();
    struct cLayout {
        int32_t side;
        double x;
    };
    // The x of the side pegs and their kind; the centre peg is always the round one.
    static constexpr cLayout kLayouts[5] = {
        {0, 0}, {cPeg::kCircular, 107.95}, {cPeg::kFlat, 101.6}, {cPeg::kOblong, 101.6}, {cPeg::kFlat, 88.9}};
    if (type < 1 || type > 4) {
        return;
    }
    // Entry 0 only fills its slot so that the type can index the table directly; the range check
    // keeps it from being read.
    const cLayout& layout = kLayouts[type];
    auto add = [&](int32_t kind, double x) {
        cPeg peg;
        peg.kind = kind;
        peg.x = x;
        peg.width = kind == cPeg::kCircular ? 6.096 : 10.16;
        peg.height = kind == cPeg::kCircular ? 6.096 : 3.81;
        mPegs.push_back(std::move(peg));
    };
    add(layout.side, -layout.x);
    add(cPeg::kCircular, 0.0);
    add(layout.side, layout.x);
}

void cOutOfPegs::DrawPegsBar(cRGBABlock& image) {
    if (!image.HasPixels() || mPegs.empty()) {
        return;
    }
    int32_t fittedWidth = 0;
    int32_t fittedHeight = 0;
    FitSizeKeepAspect(330, 267, 1.0, image.Width(), image.Height(), 1.0, &fittedWidth, &fittedHeight);
    const double s = fittedWidth / 330.0;
    // A zero scale would still draw pegs, because Render never goes below 10 pixels in width.
    if (!(s > 0)) {
        return;
    }
    const double y = mBarPosition == 1 ? image.Height() - 1 - 12 * s : 12 * s;
    for (cPeg& peg : mPegs) {
        const cRGBABlock* picture = peg.Render(s, mColour);
        if (picture == nullptr) {
            continue;
        }
        const double x = s * peg.x + image.Width() / 2;
        // The target size is the picture's own, so nothing is stretched. At 640 x 480, s = 593 /
        // 330: the right flat peg is 18 pixels wide, centred at 502.57, and starts at column 493.
        picture->ScaleBilinearTo(0, &image, 0, int32_t(x - picture->Width() / 2), int32_t(y - picture->Height() / 2),
                                 picture->Width(), picture->Height(), 0);
    }
}

cOutOfPegs::cValue cOutOfPegs::GetValue(int32_t key, bool* found) const {
    const cEntry* entry = Find(key);
    if (found != nullptr)
        *found = entry != nullptr;
    return entry != nullptr ? entry->Value() : cValue();
}

void cOutOfPegs::SetValue(int32_t key, const cValue& value) {
    Set(key, value);
}

void cOutOfPegs::RemoveValue(int32_t key) {
    Remove(key);
}

void cOutOfPegs::RemoveAll() {
    Clear();
}

void cOutOfPegs::LoadSettings() {
    // Goes through the setter because assigning mBarType alone would leave the old type's pegs in
    // the list.
    SetPegsBarType(ReadPegsSetting(u"OOPPegsBarBar", mBarType));
    SetPegsBarPosition(ReadPegsSetting(u"OOPPegsBarPosition", mBarPosition));
}

void cOutOfPegs::SaveSettings() const {
    WritePegsSetting(u"OOPPegsBarBar", mBarType);
    WritePegsSetting(u"OOPPegsBarPosition", mBarPosition);
}

cOutOfPegs& GetOutOfPegs() {
    // Built on the first call; the language guards that construction against concurrent callers,
    // but not later use of the store.
    static cOutOfPegs store;
    return store;
}
