/*
 * Shows an analog clock in a small window, painted pixel by pixel into an image that the window's
 * gadget owns. gClock holds the one panel's state; ToggleClockPanel creates it with the window,
 * and ClockEvents rebuilds the gadget and image, for instance after a resize. Between events 128
 * and 129 DrawClock runs as an idle callback and has DrawClockFace repaint the image when the
 * tenth of a second changes. CloseClockPanel ends it all.
 */
#include "panels/animation/clock_panel.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "config/localisation.h"
#include "foundation/system_info.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kClockTitle = 9999;
constexpr uint32_t kClockFlags = 0x900040;
constexpr int32_t kClockGadget = 1;
constexpr double kClockTau = 6.283185307179586;
constexpr double kClockQuarter = 1.5707963267948966;

struct cClockPanel {
    cAIRequester* window = nullptr;
    cRGBABlock* image = nullptr; // owned by the clock's gadget
    int32_t lastTenth = -1;
    int32_t page = 0;
};
// Outlives its window: event 101 clears only the window and image, and ToggleClockPanel uses the
// same state again. CloseClockPanel frees it.
cClockPanel* gClock = nullptr;

// Premultiplied pixel of an opaque ARGB colour composed fully over the image.
void PutClockPixel(cRGBABlock& image, int32_t x, int32_t y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height())
        return;
    image.Pixels()[int64_t(y) * image.Width() + x] = ArgbPixel(argb | 0xFF000000u);
}

// A segment whose half width runs from r0 at (x0, y0) to r1 at (x1, y1), rounded at both ends.
void FillTaperedSegment(cRGBABlock& image, double x0, double y0, double r0, double x1, double y1, double r1,
                        uint32_t argb) {
    const double reach = std::max(r0, r1) + 1;
    const int32_t left = int32_t(std::floor(std::min(x0, x1) - reach));
    const int32_t right = int32_t(std::ceil(std::max(x0, x1) + reach));
    const int32_t top = int32_t(std::floor(std::min(y0, y1) - reach));
    const int32_t bottom = int32_t(std::ceil(std::max(y0, y1) + reach));
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, image.Height() - 1); ++y)
        for (int32_t x = std::max(left, 0); x <= std::min(right, image.Width() - 1); ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // The pixel's centre is projected onto the segment, and the clamp rounds the ends. A
            // segment of no length, as for a disc, takes t = 0 instead of dividing by zero. From
            // (0, 0) with r0 = 1 to (10, 0) with r1 = 3, pixel (5, 1) has t = 0.55 and radius 2.1;
            // its distance of 1.5 lies inside, so it is filled.
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            const double ex = px - t * dx, ey = py - t * dy;
            const double radius = r0 + (r1 - r0) * t;
            if (ex * ex + ey * ey <= radius * radius)
                PutClockPixel(image, x, y, argb);
        }
}

void FillClockDisc(cRGBABlock& image, double cx, double cy, double radius, uint32_t argb) {
    FillTaperedSegment(image, cx, cy, radius, cx, cy, radius, argb);
}

// A hand: from the centre to 90 % of its length, then tapering to the tip.
void DrawClockHand(cRGBABlock& image, double cx, double cy, double angle, double length, double width,
                   uint32_t argb) {
    const double c = std::cos(angle), s = std::sin(angle);
    // The offsets are cut to whole pixels towards the centre. A hand 50 long pointing right widens
    // from a quarter of width at the centre to full width at 45, then narrows to nothing at 50.
    const double midX = cx + std::trunc(c * length * 0.9), midY = cy + std::trunc(s * length * 0.9);
    const double tipX = cx + std::trunc(c * length), tipY = cy + std::trunc(s * length);
    FillTaperedSegment(image, cx, cy, width / 4, midX, midY, width, argb);
    FillTaperedSegment(image, midX, midY, width, tipX, tipY, 0, argb);
}

void BuildClock(cAIRequester* window);

void DrawClock(void*) {
    cClockPanel* clock = gClock;
    if (clock == nullptr || clock->window == nullptr || !clock->window->mOpen || clock->image == nullptr)
        return;
    const double now = nOS::GetTime();
    const double s = std::fmod(now, 60.0);
    // At 12.34 seconds this is 123. It runs from 0 to 599, so the -1 set by BuildClock matches no
    // tenth and forces a repaint.
    const int32_t tenth = int32_t(s * 10);
    if (tenth == clock->lastTenth)
        return;
    clock->lastTenth = tenth;
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    DrawClockFace(*clock->image, local.tm_hour, local.tm_min, s, GetSchemeColor(0));
    clock->window->RedrawGadget(kClockGadget);
}

void BuildClock(cAIRequester* window) {
    cClockPanel* clock = gClock;
    if (clock == nullptr)
        return;
    // The gadget owns the image, so deleting the gadgets leaves clock->image dangling until it is
    // cleared on the next line.
    cAIRequester::DeleteGadgets(window);
    clock->image = nullptr;
    const cIntRect area = window->GetRect(3);
    window->AddText(kClockGadget, area, cWString());
    auto* image = new (std::nothrow) cRGBABlock(std::max(UiScale(area.width), 1), std::max(UiScale(area.height), 1));
    // Once set, the image belongs to the gadget and must not be deleted here. If it could not be
    // made, clock->image stays null and DrawClock returns early.
    if (image != nullptr && image->HasPixels()) {
        cAIRequester::SetGadgetImage(window, kClockGadget, image, 0);
        clock->image = image;
    } else {
        delete image;
    }
    clock->lastTenth = -1;
    // Before the window is open this returns without painting, lastTenth stays -1, and the first
    // idle call after opening paints.
    DrawClock(nullptr);
}

int64_t ClockEvents(cAIRequester* window, uint32_t code, void* data) {
    cClockPanel* clock = gClock;
    if (clock == nullptr)
        return 1;
    switch (code) {
    case 100:
        clock->window = window;
        return 1;
    case 101:
        clock->window = nullptr;
        clock->image = nullptr;
        return 1;
    case 104:
        // The window is closed but kept, so ToggleClockPanel can open it again.
        window->Close();
        return 0;
    case 105:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            window->SetBounds(rect->x, rect->y, std::max(rect->width, UiScale(32)), std::max(rect->height, UiScale(32)));
            BuildClock(window);
        }
        return 1;
    case 123:
        BuildClock(window);
        return 1;
    case 128:
        AddIdleCallback(cCallbackFunctor{&DrawClock, nullptr, nullptr}, true);
        return 1;
    case 129:
        RemoveIdleCallback(cCallbackFunctor{&DrawClock, nullptr, nullptr});
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(u"Clock-"), false, 0);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(u"Clock-"));
        return 1;
    case 215:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data))
            clock->page = pointer->value;
        BuildClock(window);
        return 1;
    default:
        return 1;
    }
}

} // namespace

void DrawClockFace(cRGBABlock& image, int32_t hours, int32_t minutes, double seconds, uint32_t background) {
    const uint32_t fill = background | 0xFF000000u;
    image.Fill(&fill);
    const int32_t w = image.Width(), h = image.Height();
    // A 128 by 128 image gives a radius of 60 and l = 1.2, from which the tick and hand widths are
    // scaled.
    const double radius = std::trunc(std::min(w, h) * 0.475);
    const double cx = w * 0.5, cy = h * 0.5;
    const double l = radius * 0.02, o = l * 0.15384615384615385;
    for (int32_t k = 0; k < 60; ++k) {
        const double angle = k * 0.10471975511965977;
        // Each fifth tick runs from 0.90 to 0.95 of the radius, the others from 0.93, and v thins
        // those too.
        const double v = k % 5 == 0 ? 0.5 : 0.2;
        const double c = std::cos(angle), s = std::sin(angle);
        const double inner = (0.95 - v * 0.1) * radius, outer = 0.95 * radius;
        auto tick = [&](double shift, uint32_t argb) {
            FillTaperedSegment(image, cx + c * inner + shift, cy + s * inner + shift, v * l * 0.5,
                               cx + c * outer + shift, cy + s * outer + shift, v * l, argb);
        };
        // The order matters: a black copy up and left and a white one down and right come first,
        // and the coloured tick then covers all but their edges.
        tick(-o, 0xff000000u);
        tick(o, 0xffffffffu);
        tick(0, k % 5 == 0 ? 0xffff0000u : 0xff0000ffu);
    }
    const double sec = seconds / 60.0;
    const double minFrac = (minutes + sec) / 60.0;
    const double hourValue = hours + minFrac;
    // Angle 0 points right and y grows downwards, so a quarter turn is taken off to start at 12.
    // At 3:30:00 hourValue is 3.5, or 1.83 - 1.57 = 0.26 radians, 15 degrees past the 3. Hour 15
    // adds a full turn and looks the same.
    DrawClockHand(image, cx, cy, hourValue * 0.5235987755982988 - kClockQuarter, radius * 0.8, 3 * l, 0xff5f5fffu);
    DrawClockHand(image, cx, cy, minFrac * kClockTau - kClockQuarter, radius * 0.93, 2 * l, 0xff9696ffu);
    DrawClockHand(image, cx, cy, sec * kClockTau - kClockQuarter, radius * 0.95, l, 0xffdcdcffu);
    FillClockDisc(image, cx, cy, 3 * l, 0xffe1e1ffu);
    FillClockDisc(image, cx, cy, l * 0.5, 0xffffffffu);
}

int32_t ToggleClockPanel() {
    // A window that exists is opened if need be and raised, not closed, and the result is 0; 1
    // means a new window was made and opened.
    if (gClock != nullptr && gClock->window != nullptr) {
        if (!gClock->window->mOpen)
            gClock->window->Open();
        cAIRequester::Raise(gClock->window, false);
        return 0;
    }
    if (gClock == nullptr)
        gClock = new (std::nothrow) cClockPanel();
    if (gClock == nullptr)
        return 0;
    cAIRequester* window = CreateChildRequester(cIntRect{false, 160, 120, 128, 128}, kClockFlags,
                                                GetLocalizedText(kClockTitle), ClockEvents);
    if (window == nullptr)
        return 0;
    gClock->window = window;
    cAIRequester::SetUserData(window, gClock);
    BuildClock(window);
    window->Open();
    return 1;
}

bool IsClockPanelOpen() {
    return gClock != nullptr && gClock->window != nullptr && gClock->window->mOpen;
}

void CloseClockPanel() {
    if (gClock == nullptr)
        return;
    RemoveIdleCallback(cCallbackFunctor{&DrawClock, nullptr, nullptr});
    if (gClock->window != nullptr) {
        cAIRequester* window = gClock->window;
        // The window is taken out of the state first, yet the state is freed only after Delete, so
        // an event sent during the deletion still finds a valid gClock.
        gClock->window = nullptr;
        cAIRequester::Delete(window);
    }
    delete gClock;
    gClock = nullptr;
}
