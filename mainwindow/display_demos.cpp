/*
 * Plays three animations on the main display: a rotating starfield, fireworks and lines bouncing
 * down a staircase. Each one clears the screen, then loops: poll for a stop, fetch the display
 * again, move the particles, paint out their old traces and draw the new ones. Particles keep
 * their earlier positions for that purpose, so the history must be shifted before a move. When a
 * loop ends, the requesters are redrawn over what the demo painted. The bouncing lines also draw
 * on a generator whose state can be read and set from outside.
 */
#include "mainwindow/display_demos.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/random.h"
#include "foundation/system_info.h"
#include "foundation/thread.h"
#include "foundation/wide_string.h"
#include "gui/input_state.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

// The whole state of NextBouncingLinesRandom: the same value gives the same sequence again.
uint32_t gLinesState = 2020261225u;

// True when a stop key (Escape or a space) was typed; the other typed characters go to `typed`.
bool StopKeyTyped(cWString* typed = nullptr) {
    // The text is taken once per call. When a stop key is found, `typed` stays as the caller had
    // it, because the return comes before the assignment.
    const cWString text = TakeTypedText();
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (text[i] == 27 || text[i] == 32)
            return true;
    }
    if (typed != nullptr)
        *typed = text;
    return false;
}

void ClearSurface(cDisplayRecord* display) {
    if (display != nullptr)
        FillScreenRect(display, 0, 0, display->width - 1, display->height - 1, {0, 0, 0, 255});
}

// A point in space with the pixel where it was last drawn. The shown position starts at -10,
// outside the screen, so the first erase of a new star touches nothing visible.
struct cStar {
    int32_t x, y, z;
    int32_t shownX = -10, shownY = -10;
};

int32_t StarCoordinate() {
    // For a non-negative draw the result runs from -32768 to 32766, so stars spread on both sides
    // of the centre.
    return (RuntimeRand() * 2) % 65535 - 32768;
}

// Colours of the bouncing lines by draw: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 yellow, else white.
cRGBAPixel LineColour(int32_t draw) {
    // The braces list blue, green, red, alpha. Remainders 0 and 7 both reach the default, so white
    // has two chances in eight.
    switch (draw % 8) {
    case 1:
        return {255, 0, 0, 255};
    case 2:
        return {0, 255, 0, 255};
    case 3:
        return {255, 255, 0, 255};
    case 4:
        return {0, 0, 255, 255};
    case 5:
        return {255, 0, 255, 255};
    case 6:
        return {0, 255, 255, 255};
    default:
        return {255, 255, 255, 255};
    }
}

// Holds three successive points. The segment from p to the newest point is drawn and the one from
// o to p is painted out a turn later, which leaves a short moving line.
struct cBouncingLine {
    bool alive = false;
    cRGBAPixel colour{255, 255, 255, 255};
    int64_t x = 0, y = 0;   // 16.16
    int64_t px = 0, py = 0; // the previous position
    int64_t ox = 0, oy = 0; // the one before
    int64_t vx = 0, vy = 0;
};

void BearLine(cBouncingLine& line, int32_t width, int32_t height) {
    // The lower bounds of 1 keep the remainders below from dividing by zero on a tiny display.
    const int32_t across = std::max(1, (width - 1) / 10);
    const int32_t xStep = std::max(1, (width - 1) / 200);
    const int32_t yStep = std::max(1, (height - 1) / 100);
    line.alive = true;
    // Starts at the top within half a tenth of the width: at width 1001, across is 100 and x lies
    // between 0 and 49.
    line.x = int64_t((RuntimeRand() % across) / 2) << 16;
    line.y = 0;
    line.px = line.ox = line.x;
    line.py = line.oy = line.y;
    // Whole pixels per turn in 16.16. At 1001 x 1001 the steps are 5 and 10, giving 3 to 7 across
    // and 10 to 19 down.
    line.vx = int64_t(NextBouncingLinesRandom() % uint32_t(xStep) + 3) << 16;
    line.vy = int64_t(NextBouncingLinesRandom() % uint32_t(yStep) + 10) << 16;
    line.colour = LineColour(RuntimeRand());
}

// Fireworks: particles in 8.8 fixed point, a step being a hundredth of a second.
struct cSpark {
    // The newest, previous and second previous positions, then the velocity in 1/256 pixel per
    // step.
    int32_t x, y, px, py, ppx, ppy, vx, vy;
    bool alive;
};

// Lives in two phases: while rocketSteps is above 0 a rocket climbs to the burst point, afterwards
// the sparks fly. The first half of the sparks uses colour[0], the second half colour[1].
struct cFirework {
    std::vector<cSpark> sparks;
    cRGBAPixel colour[2];
    int32_t brightness = 800;
    int32_t fade = 2;
    int32_t gravity = 0;
    int32_t rocketSteps = 0;
    int32_t rocketTotal = 0;
    int32_t burstX = 0, burstY = 0;
};

cRGBAPixel FireworkColour() {
    switch (RuntimeRand() % 6) {
    case 1:
        return {0, 255, 0, 255};
    case 2:
        return {0, 255, 255, 255};
    case 3:
        return {255, 0, 0, 255};
    case 4:
        return {255, 0, 255, 255};
    case 5:
        return {255, 255, 0, 255};
    default:
        return {0, 0, 255, 255};
    }
}

// Below 256 the brightness scales the channels: 255 at 128 gives 127. From 256 on it adds instead:
// at 355 a zero channel becomes 100, and from 510 every channel is 255, so a fresh burst at 800 is
// white whatever its colour.
cRGBAPixel Dimmed(const cRGBAPixel& c, int32_t b) {
    auto scale = [b](uint8_t v) {
        return b < 256 ? uint8_t(v * std::max(b, 0) / 256) : uint8_t(std::min(255, v + b - 255));
    };
    return {scale(c.b), scale(c.g), scale(c.r), scale(c.a)};
}

// The caller owns the result and must delete it; null means that the allocation failed.
cFirework* NewFirework(int32_t width, int32_t height, int32_t x, int32_t y) {
    auto* f = new (std::nothrow) cFirework;
    if (f == nullptr)
        return nullptr;
    const int32_t count = 500 + RuntimeRand() % 500;
    const int32_t d = RuntimeRand() % std::max(1, width) + 300;
    f->colour[0] = FireworkColour();
    f->colour[1] = FireworkColour();
    f->gravity = RuntimeRand() % 4;
    f->burstX = x;
    f->burstY = y;
    // About one step per ten pixels from the bottom middle. On 800 x 600 with a burst at 400, 225
    // that is 375 / 10 = 37 steps. The minimum of 1 matters because StepFireworkOn divides by
    // rocketTotal.
    f->rocketTotal = f->rocketSteps = std::max(1, int32_t(std::hypot(double(x - width / 2), double(y - height)) / 10));
    f->sparks.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // Half the sparks fill a disc of velocities of diameter d, the others one half as wide, so
        // the burst has a denser core.
        const int32_t diameter = (i < count / 2) ? d : d / 2;
        const int32_t a = RuntimeRand() % std::max(1, diameter) - diameter / 2;
        // The half chord of the disc at a, which keeps the velocity inside the circle: for
        // diameter 400 and a = 120 it is sqrt(40000 - 14400) = 160, so b lies between -159 and
        // 159.
        const int32_t reach = std::max(1, int32_t(std::sqrt(std::max(0.0, double(diameter) * diameter / 4 - a * a))));
        const int32_t b = (RuntimeRand() & 1 ? 1 : -1) * (RuntimeRand() % reach);
        f->sparks[size_t(i)] = {x << 8, y << 8, x << 8, y << 8, x << 8, y << 8, a, b, true};
    }
    return f;
}

// Advances a firework; the number of live sparks.
int32_t StepFireworkOn(cDisplayRecord* display, cFirework& f, int32_t steps) {
    const int32_t width = display->width, height = display->height;
    if (f.rocketSteps > 0) {
        const int32_t bottomX = width / 2, bottomY = height;
        auto at = [&](int32_t remaining, int32_t& x, int32_t& y) {
            // Runs from 0 with all steps remaining to 1 with none, so the point slides straight
            // from the bottom middle to the burst.
            const double t = 1.0 - double(remaining) / f.rocketTotal;
            x = int32_t(bottomX + (f.burstX - bottomX) * t);
            y = int32_t(bottomY + (f.burstY - bottomY) * t);
        };
        int32_t x0, y0, x1, y1;
        at(f.rocketSteps, x0, y0);
        f.rocketSteps = std::max(0, f.rocketSteps - steps);
        at(f.rocketSteps, x1, y1);
        AddScreenLine(display, x0, y0, x1, y1, {255, 255, 255, 255});
        FlushScreenLines(display);
        // No spark has moved yet, but a 0 would make the caller delete the firework, so the full
        // number is returned.
        return int32_t(f.sparks.size());
    }
    int32_t live = 0;
    const cRGBAPixel shown[2] = {Dimmed(f.colour[0], f.brightness), Dimmed(f.colour[1], f.brightness)};
    for (size_t i = 0; i < f.sparks.size(); ++i) {
        cSpark& s = f.sparks[i];
        if (!s.alive)
            continue;
        // Paints out the segment drawn two calls ago. It must come before the shift below, which
        // overwrites its end points.
        AddScreenLine(display, s.ppx >> 8, s.ppy >> 8, s.px >> 8, s.py >> 8, {0, 0, 0, 0});
        s.ppx = s.px;
        s.ppy = s.py;
        s.px = s.x;
        s.py = s.y;
        s.x += s.vx * steps;
        s.y += s.vy * steps;
        // Sparks die at the sides but not above the top edge, from where gravity can bring them
        // back.
        if (s.x < 0 || (s.x >> 8) >= width) {
            s.alive = false;
            continue;
        }
        if ((s.y >> 8) >= height) {
            s.y = (height - 1) << 8;
            // A bounce keeps a half or a third of the speed, and a spark left with less than 2
            // pixels per step dies: 1200 becomes -600 and lives, or -400 and dies.
            s.vy = -s.vy / (RuntimeRand() & 1 ? 2 : 3);
            if (std::abs(s.vy) < 2 * 256) {
                s.alive = false;
                continue;
            }
        }
        s.vy += f.gravity * steps;
        AddScreenLine(display, s.px >> 8, s.py >> 8, s.x >> 8, s.y >> 8, shown[i < f.sparks.size() / 2 ? 0 : 1]);
        ++live;
    }
    // The flash fades quickly and the coloured part slowly. Taking single steps with fade 2,
    // brightness drops by 16 from 800 to 240 in 35 steps, then by 2 to 0 in another 120.
    f.brightness -= steps * f.fade * (f.brightness >= 256 ? 8 : 1);
    if (f.brightness <= 0)
        live = 0;
    // Sweeps the last traces, dead sparks included: the loop above skips those, so their final
    // lines could still be on the screen.
    if (live == 0)
        for (const cSpark& s : f.sparks)
            AddScreenLine(display, s.ppx >> 8, s.ppy >> 8, s.x >> 8, s.y >> 8, {0, 0, 0, 0});
    FlushScreenLines(display);
    return live;
}

} // namespace

uint32_t GetBouncingLinesSeed() {
    return gLinesState;
}

// Putting back a value from GetBouncingLinesSeed makes the generator continue from that point.
void SetBouncingLinesSeed(uint32_t state) {
    gLinesState = state;
}

uint32_t NextBouncingLinesRandom() {
    const uint32_t u = gLinesState;
    // Unsigned arithmetic wraps at 32 bits, and the product wraps before the division, so
    // regrouping the terms would change the sequence. The low half of the first sum becomes the
    // high half of the state: from 0 the next state is 5917 << 16.
    gLinesState = ((u * 123u / 56u + 5917u) << 16) | ((u * 1236u + 445u) >> 16);
    return gLinesState;
}

void RunStarfieldDemo() {
    cDisplayRecord* display = GetMainDisplay();
    ClearSurface(display);
    std::vector<cStar> stars(190);
    // Depths are spread from 0 to 598, so the field looks filled at once instead of arriving as
    // one wall.
    for (cStar& s : stars)
        s = {StarCoordinate(), StarCoordinate(), (RuntimeRand() % 300) * 2};
    // Radians per turn, about one degree. The keys + and - change it by half a degree, and it may
    // go negative and turn the field the other way.
    double speed = 0.01745327777777778;
    double angle = 0.0;
    for (;;) {
        // Sleeping at the top means that a turn without a display, which continues early, still
        // pauses and polls.
        nOS::Sleep(1);
        const int32_t polled = PollInput(0);
        cWString typed;
        if (polled == kPollLeftPressed || polled == kPollRightPressed || StopKeyTyped(&typed) || IsQuitRequested())
            break;
        for (int32_t i = 0; i < typed.Length(); ++i) {
            if (typed[i] == u'+')
                speed += 0.008726646259971648;
            else if (typed[i] == u'-')
                speed -= 0.008726646259971648;
            else if (typed[i] == u'.')
                speed = 0;
        }
        angle += speed;
        display = GetMainDisplay();
        if (display == nullptr)
            continue;
        const double c = std::cos(angle), s = std::sin(angle);
        for (cStar& star : stars) {
            // Keeps z at 5 or more wherever it is used as a divisor below.
            bool reborn = star.z < 5;
            if (!reborn) {
                star.z -= 4;
                // Uses the old shown position, so it has to come before the new one is stored.
                FillScreenRect(display, star.shownX, star.shownY, star.shownX + 1, star.shownY + 1, {0, 0, 0, 255});
                if (star.z < 5) {
                    reborn = true;
                } else {
                    // Turns the star about the centre, then divides by depth, so it drifts
                    // outwards as z falls. With angle 0, x = 3000 and width 801, z = 300 shows it
                    // at 410 and z = 100 at 430.
                    const int32_t x = int32_t((star.y * s + star.x * c) / star.z + (display->width - 1) / 2.0);
                    const int32_t y = int32_t((star.y * c - star.x * s) / star.z + (display->height - 1) / 2.0);
                    // Nearer is brighter: depth 600 gives 100, 300 gives 200, and from 135 down it
                    // stays at 255.
                    const uint8_t grey = uint8_t(std::min(255, (900 - star.z) / 3));
                    star.shownX = x;
                    star.shownY = y;
                    // A non-zero answer sends the star back to the far end with new coordinates.
                    reborn = FillScreenRect(display, x, y, x + 1, y + 1, {grey, grey, grey, 255}) != 0;
                }
            }
            if (reborn)
                star = {StarCoordinate(), StarCoordinate(), 600};
        }
    }
    RedrawAllRequesters(false);
}

void RunFireworksDemo() {
    cDisplayRecord* display = GetMainDisplay();
    ClearSurface(display);
    // Drops what was typed earlier, so that an old space doesn't end the show at once.
    TakeTypedText();
    // The array owns its fireworks; null marks a free slot, which is filled on the next turn with
    // a display.
    cFirework* slots[16] = {};
    double frameTime = -1;
    bool ending = false;
    while (!IsQuitRequested() && !ending) {
        const double now = nOS::GetTime();
        int32_t steps = 0;
        if (frameTime < 0) {
            frameTime = now;
        } else {
            steps = int32_t((now - frameTime) * 100);
            // Moves on by the counted steps only, so the remainder carries over: after 0.037 s
            // there are 3 steps and 0.007 s wait for the next turn.
            frameTime += steps / 100.0;
        }
        display = GetMainDisplay();
        if (display != nullptr) {
            const int32_t w = display->width, h = display->height;
            // Radius of the disc of burst points around 3/8 of the height. On 800 x 600 it is 225
            // with its centre at y = 225, so bursts stay in the upper three quarters.
            const int32_t g = std::max(1, std::min(w, 3 * h / 4) / 2);
            for (cFirework*& slot : slots) {
                if (slot == nullptr) {
                    const int32_t hx = (RuntimeRand() & 1 ? 1 : -1) * (RuntimeRand() % g);
                    const int32_t reach = std::max(1, int32_t(std::sqrt(double(g) * g - double(hx) * hx)));
                    const int32_t hy = (RuntimeRand() & 1 ? 1 : -1) * (RuntimeRand() % reach);
                    slot = NewFirework(w, h, w / 2 + hx, 3 * h / 8 + hy);
                    if (slot == nullptr)
                        ending = true;
                }
                // At most 5 steps are played per turn, so after a long pause the show slows down
                // rather than jumping. A result of 0 means burnt out and frees the slot.
                if (slot != nullptr && StepFireworkOn(display, *slot, std::min(steps, 5)) == 0) {
                    delete slot;
                    slot = nullptr;
                }
            }
        }
        const int32_t polled = PollInput(0);
        if (polled == kPollLeftPressed || polled == kPollRightPressed || StopKeyTyped())
            break;
        nOS::Sleep(1);
    }
    // Reached from each way out of the loop; deleting an empty slot's null does nothing.
    for (cFirework* slot : slots)
        delete slot;
    nOS::Sleep(25);
    RedrawAllRequesters(false);
}

void RunBouncingLinesDemo() {
    cDisplayRecord* display = GetMainDisplay();
    ClearSurface(display);
    // Without a display the lines stay not alive, and the loop bears them on its first turn that
    // has one.
    std::vector<cBouncingLine> lines(1000);
    if (display != nullptr)
        for (cBouncingLine& line : lines)
            BearLine(line, display->width, display->height);
    for (;;) {
        const int32_t polled = PollInput(0);
        // Ends on the release of the left button, whereas the other two demos end on a press.
        if (polled == kPollLeftReleased || StopKeyTyped() || IsQuitRequested())
            break;
        display = GetMainDisplay();
        if (display == nullptr)
            continue;
        const int32_t w = display->width, h = display->height;
        const int32_t across = std::max(1, (w - 1) / 10);
        for (cBouncingLine& line : lines) {
            // A line that left at the side broke off before the erase at the end of the loop, so
            // its segment from o to p is painted out here, one turn later, before the line is born
            // again.
            if (!line.alive) {
                AddScreenLine(display, int32_t(line.ox >> 16), int32_t(line.oy >> 16), int32_t(line.px >> 16),
                              int32_t(line.py >> 16), {0, 0, 0, 0});
                BearLine(line, w, h);
                continue;
            }
            line.ox = line.px;
            line.oy = line.py;
            line.px = line.x;
            line.py = line.y;
            line.x += line.vx;
            line.y += line.vy;
            const int32_t x = int32_t(line.x >> 16);
            if (x < 0 || x > w - 1) {
                line.alive = false;
                continue;
            }
            // The floor is a staircase going down to the right, one step per tenth of the width.
            // On 801 x 601, x = 200 is on step 200 / 80 = 2, so the floor is 60 * 3 = 180.
            const int64_t floor = int64_t((h - 1) / 10) * (x / across + 1);
            if ((line.y >> 16) >= floor) {
                line.y = floor << 16;
                const int64_t half = line.vy / 2;
                line.vy = -half;
                // A bounce halves the speed, and a line left with less than 2 pixels per turn
                // ends: 10 rebounds at 5, while 3 would leave 1.5.
                if (std::llabs(half) < (int64_t(2) << 16))
                    line.alive = false;
            }
            // Gravity, one pixel per turn added on each turn.
            line.vy += int64_t(1) << 16;
            AddScreenLine(display, int32_t(line.px >> 16), int32_t(line.py >> 16), int32_t(line.x >> 16),
                          int32_t(line.y >> 16), line.colour);
            AddScreenLine(display, int32_t(line.ox >> 16), int32_t(line.oy >> 16), int32_t(line.px >> 16),
                          int32_t(line.py >> 16), {0, 0, 0, 0});
        }
        // One flush per turn, after the lines of the whole field have been added.
        FlushScreenLines(display);
    }
    nOS::Sleep(25);
    RedrawAllRequesters(false);
}
