#include "gui/cursor_shapes.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "foundation/line_walk.h"
#include "platform/display.h"
#include "shell/desktop_services.h"

namespace {

struct cCursorState {
    cCursorShapeSeams seams;
    int32_t current = 0; // the shape last asked for
    int32_t shown = 0;   // the number last handed to the desktop services
    int32_t style = 0;   // the default style, 0..7
    int32_t freezeCount = 0;
};

cCursorState& CursorState() {
    static cCursorState* state = new cCursorState;
    return *state;
}

bool IsBusy() {
    const cCursorShapeSeams& seams = CursorState().seams;
    return seams.isBusy && seams.isBusy();
}

bool IsLocked() {
    const cCursorShapeSeams& seams = CursorState().seams;
    return seams.isCursorLocked && seams.isCursorLocked();
}

// The number shown for shape 1 when the drawing shape has no cursor of its own.
int32_t DefaultStyleShape(int32_t style) {
    static constexpr std::array<int32_t, 8> kShapes = {1, 0, 6, 7, 30, 31, 32, 33};
    return style >= 0 && style < int32_t(kShapes.size()) ? kShapes[size_t(style)] : 1;
}

void ShowShape(int32_t number) {
    cCursorState& state = CursorState();
    if (number == state.shown)
        return;
    state.shown = number;
    ShowCursorShape(number);
}

int32_t SetShape(int32_t shape) {
    cCursorState& state = CursorState();
    if (IsBusy())
        return state.current;
    const int32_t previous = state.current;
    state.current = shape;
    if (IsLocked())
        return previous;
    int32_t number = shape;
    if (shape == 1) {
        const int32_t own = state.seams.getDrawingShapeCursor ? state.seams.getDrawingShapeCursor() : 0;
        number = own != 0 ? own : DefaultStyleShape(state.style);
    }
    ShowShape(number);
    return previous;
}

// --- the cursor pictures ---

constexpr int32_t kSize = 32;

// Ink pixels of a 32 x 32 picture; the white edge is added around them when the picture is made.
class cInk {
public:
    void Dot(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize)
            mInk[size_t(y * kSize + x)] = true;
    }
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        ForEachLinePoint(x0, y0, x1, y1, kLineWithEnd, [this](int32_t x, int32_t y) { Dot(x, y); });
    }
    // A one-pixel ring of radius r around (cx, cy).
    void Ring(int32_t cx, int32_t cy, int32_t r) {
        const int32_t inner = (2 * r - 1) * (2 * r - 1), outer = (2 * r + 1) * (2 * r + 1);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                const int32_t d = 4 * ((x - cx) * (x - cx) + (y - cy) * (y - cy));
                if (d >= inner && d < outer)
                    Dot(x, y);
            }
    }
    // The pointer arrow with its tip at (x, y).
    void Arrow(int32_t x, int32_t y) {
        for (int32_t row = 0; row < 12; ++row)
            Line(x, y + row, x + row * 2 / 3, y + row);
        for (int32_t k = 0; k < 2; ++k)
            Line(x + 3 + k, y + 10, x + 6 + k, y + 17);
    }
    // A character of a 3 x 5 font ('T', 'O', '?', '+', '-') drawn twice as large, its top-left corner at (x, y).
    void Glyph(char c, int32_t x, int32_t y) {
        const char* rows = nullptr;
        switch (c) {
        case 'T':
            rows = "###.#..#..#..#.";
            break;
        case 'O':
            rows = "####.##.##.####";
            break;
        case '?':
            rows = "###..#.##....#.";
            break;
        case '+':
            rows = "....#.###.#....";
            break;
        case '-':
            rows = "......###......";
            break;
        default:
            return;
        }
        for (int32_t i = 0; rows[i] && i < 15; ++i)
            if (rows[i] == '#')
                for (int32_t k = 0; k < 4; ++k)
                    Dot(x + (i % 3) * 2 + k % 2, y + (i / 3) * 2 + k / 2);
    }
    void MirrorX() {
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize / 2; ++x)
                std::swap(mInk[size_t(y * kSize + x)], mInk[size_t(y * kSize + kSize - 1 - x)]);
    }
    bool At(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < kSize && y < kSize && mInk[size_t(y * kSize + x)];
    }

private:
    std::array<bool, kSize * kSize> mInk{};
};

// A pen lying from the top right down to its tip at the bottom-left corner; the tip is `tip` pixels wide.
void Pen(cInk& ink, int32_t tip) {
    for (int32_t k = -2; k <= 2; ++k)
        ink.Line(7 + k, 24, 24 + k, 7);
    // Each further pixel of width goes alternately right of and above the thin tip.
    for (int32_t k = 0; k < tip; ++k) {
        const int32_t side = (k + 1) / 2;
        if (k % 2)
            ink.Line(side, 31, 6 + side, 25);
        else
            ink.Line(0, 31 - side, 6, 25 - side);
    }
}

void Magnifier(cInk& ink, char sign) {
    ink.Ring(9, 9, 7);
    for (int32_t k = 0; k < 3; ++k)
        ink.Line(14 + k, 15, 24 + k, 25);
    ink.Glyph(sign, 6, 4);
}

// Draws the picture of a cursor resource; false for a number without one.
bool DrawCursor(int32_t resource, cInk& ink, int32_t& hotX, int32_t& hotY) {
    switch (resource) {
    case 100: // crosshair, with a gap that keeps the pixel under the hot spot visible
        for (int32_t i = 0; i < kSize; ++i)
            if (std::abs(i - 15) > 2) {
                ink.Dot(15, i);
                ink.Dot(i, 15);
            }
        hotX = hotY = 15;
        return true;
    case 102: // arrow with a question mark
        ink.Arrow(1, 1);
        ink.Glyph('?', 13, 13);
        hotX = hotY = 1;
        return true;
    case 103: // arrow with "TO"
        ink.Arrow(0, 0);
        ink.Glyph('T', 11, 16);
        ink.Glyph('O', 19, 16);
        hotX = hotY = 0;
        return true;
    case 105: // dot
        ink.Dot(1, 1);
        hotX = hotY = 1;
        return true;
    case 106: // circle
        ink.Ring(12, 11, 7);
        hotX = 12;
        hotY = 11;
        return true;
    case 107: // magnifiers
    case 108:
        Magnifier(ink, resource == 107 ? '+' : '-');
        hotX = hotY = 0;
        return true;
    case 109: // star with a question mark
        ink.Line(1, 5, 9, 5);
        ink.Line(5, 1, 5, 9);
        ink.Line(2, 2, 8, 8);
        ink.Line(2, 8, 8, 2);
        ink.Glyph('?', 13, 12);
        hotX = hotY = 5;
        return true;
    case 110: // pen tips, from thin to wide
    case 111:
    case 112:
        Pen(ink, resource - 109);
        hotX = 0;
        hotY = 31;
        return true;
    case 113: // pen tip pointing to the right
        Pen(ink, 2);
        ink.MirrorX();
        hotX = hotY = 31;
        return true;
    case 114: // arrow with a plus
        ink.Arrow(1, 1);
        ink.Glyph('+', 14, 14);
        hotX = hotY = 1;
        return true;
    case 115: // horizontal double arrow with a handle
        ink.Line(2, 15, 29, 15);
        ink.Line(2, 15, 6, 11);
        ink.Line(2, 15, 6, 19);
        ink.Line(29, 15, 25, 11);
        ink.Line(29, 15, 25, 19);
        for (int32_t x = 14; x <= 16; ++x)
            ink.Line(x, 9, x, 21);
        hotX = hotY = 15;
        return true;
    default:
        return false;
    }
}

} // namespace

void InstallCursorShapes() {
    cDesktopSeams seams = GetDesktopSeams();
    seams.setCursorShape = SetShape;
    seams.getCursorResource = GetCursorPicture;
    SetDesktopSeams(seams);
}

int32_t GetCursorShape() {
    return CursorState().current;
}

void PushCursor(int32_t& slot, int32_t shape) {
    slot = CursorState().freezeCount == 0 ? SetShape(shape) : 0;
}

int32_t PopCursor(int32_t slot) {
    return CursorState().freezeCount == 0 ? SetShape(slot) : 0;
}

void FreezeCursor() {
    ++CursorState().freezeCount;
}

void UnfreezeCursor() {
    // An unfreeze without its freeze must not leave the cursors frozen for good.
    cCursorState& state = CursorState();
    if (state.freezeCount > 0)
        --state.freezeCount;
}

void SetDefaultCursorStyle(int32_t style) {
    cCursorState& state = CursorState();
    state.style = style >= 0 && style <= 7 ? style : 0;
    if (state.current == 0) {
        SetShape(1);
        return;
    }
    const int32_t previous = state.current;
    if (!IsBusy()) {
        state.current = 0;
        if (!IsLocked())
            ShowShape(0);
    }
    SetShape(previous);
}

bool GetCursorPicture(int32_t resource, nPlatform::cCursorImage& image) {
    cInk ink;
    int32_t hotX = 0, hotY = 0;
    if (!DrawCursor(resource, ink, hotX, hotY))
        return false;
    image.width = image.height = kSize;
    image.hotX = hotX;
    image.hotY = hotY;
    image.pixels.assign(size_t(kSize) * kSize * 4, 0);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            uint8_t* pixel = &image.pixels[size_t(y * kSize + x) * 4];
            if (ink.At(x, y)) {
                pixel[3] = 255; // black
                continue;
            }
            bool edge = false;
            for (int32_t dy = -1; dy <= 1 && !edge; ++dy)
                for (int32_t dx = -1; dx <= 1 && !edge; ++dx)
                    edge = ink.At(x + dx, y + dy);
            if (edge)
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255;
        }
    return true;
}

void SetCursorShapeSeams(const cCursorShapeSeams& seams) {
    CursorState().seams = seams;
}
