/*
 * Builds the timeline's notes panel, turns its pointer events into strokes, cuts, moves and
 * settings, and draws the clip's note tiles into it. Panel pixels, note columns and frames meet
 * here: 40 note columns make a frame, and (x + mScroll) * mScale takes a pixel to its note column.
 * Handlers change state and raise mFullRedraw or mLightRedraw; Update, run from the idle list or
 * directly during a drag, redraws and lowers them. Build has to run before there is anything to
 * draw on, and ForgetPanel lets go of the windows and images at close. DrawOverlay lays the same
 * notes over the clip's picture.
 */
#include "timeline/timeline_notes_strip.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/localisation.h"
#include "document/camera/camera_render.h"
#include "document/clip_views.h"
#include "document/multi_project.h"
#include "document/notes_tile_table.h"
#include "foundation/wide_string.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_notes_store.h"

namespace {

// Event codes that OnEvent switches on. A code outside this set gets the plain answer 1.
constexpr uint32_t kNsEventClose = 101;
constexpr uint32_t kNsEventTextFilter = 106;
constexpr uint32_t kNsEventCursorQuery = 127;
constexpr uint32_t kNsEventGadgetDown = 200;
constexpr uint32_t kNsEventGadgetUp = 201;
constexpr uint32_t kNsEventGadgetUpOutside = 202;
constexpr uint32_t kNsEventHeldMove = 209;
constexpr uint32_t kNsEventStepper = 212;
constexpr uint32_t kNsEventWheel = 260;
constexpr int64_t kNsAnswerWheel = 42;

// Bit masks: AreaPress tests each with &, so other modifiers held at the same time don't disturb
// the match.
constexpr int32_t kNsModifierControl = 2;
constexpr int32_t kNsModifierAlt = 4;

constexpr int32_t kNsTileWidth = cNotesTileTable::kTileWidth;
constexpr int32_t kNsTileHeight = cNotesTileTable::kTileHeight;

// Help and caption texts.
constexpr uint32_t kNsTextOptionsHelp = 72014;
constexpr uint32_t kNsTextRadius = 72016;
constexpr uint32_t kNsTextRadiusHelp = 72017;
constexpr uint32_t kNsTextGrid = 72044;
constexpr uint32_t kNsTextGridHelp = 72045;
constexpr uint32_t kNsTextAreaHelp = 72047;
constexpr uint32_t kNsTextLockHelp = 10072070;

// One set of callbacks for the whole program, not one per panel. Each member may be null and is
// tested right before its call.
nNotesStrip::cViewHooks gNsViewHooks;

// The user data is an untyped pointer, so the cast holds only while Build is what stores it on
// these windows. ForgetPanel puts null back, which OnEvent takes as "no panel".
cTimelineNotes* NsNotesOf(cAIRequester* window) {
    return window != nullptr ? static_cast<cTimelineNotes*>(cAIRequester::GetUserData(window)) : nullptr;
}

cWString NsText(uint32_t id) {
    return GetLocalizedText(id);
}

// Asked for afresh on every use, so a changed colour scheme shows with the next redraw;
// NsBehindTable notices the new colour and rebuilds its entries.
uint32_t NsBackground() {
    return GetSchemeColor(2);
}

cRGBAPixel NsPixelOf(uint32_t argb) {
    return ArgbPixel(argb);
}

void NsFillImage(cRGBABlock* image, uint32_t argb) {
    if (image != nullptr && image->HasPixels()) {
        image->Fill(&argb);
    }
}

// Does nothing for a null window or an absent gadget, which lets Update refresh the lock icon
// without first checking that the tools area exists.
void NsSetIcon(cAIRequester* window, int32_t id, const char16_t* name) {
    if (window != nullptr && window->HasGadget(id)) {
        cAIRequester::SetGadgetImage(window, id, LoadIconCopy(cWString(name)), 0);
    }
}

const char16_t* NsLockIcon(bool locked) {
    return locked ? u"LayerLockOn.dip" : u"LayerLockOff.dip";
}

void NsSetHelp(cAIRequester* window, int32_t id, uint32_t text) {
    window->SetGadgetHelp(id, NsText(text), cWString());
}

cIntRect NsRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return cIntRect{false, x, y, w, h};
}

// The 32-bit table of FillBehind for one colour: entry k holds what is added to a pixel of alpha k.
struct cNsBehindTable {
    // The colour the entries were made for; it means something only once made is true, as 0 is
    // itself a possible colour.
    uint32_t colour = 0;
    bool made = false;
    cRGBAPixel entries[256] = {};
};

// Divides by 255 with rounding and without a division, for products of two bytes (0 to 65025). 100
// * 100 = 10000 gives u = 10128, then (10128 + 39) >> 8 = 39, the rounded value of 39.2.
uint8_t NsDiv255(int32_t value) {
    const int32_t u = value + 128;
    return uint8_t((u + (u >> 8)) >> 8);
}

const cNsBehindTable& NsBehindTable(uint32_t colour) {
    // Each thread keeps its own table, so parallel callers need no lock. The returned reference is
    // good until the same thread asks for another colour, which overwrites the entries in place.
    thread_local cNsBehindTable table;
    if (!table.made || table.colour != colour) {
        const cRGBAPixel c = NsPixelOf(colour);
        for (int32_t k = 0; k < 256; ++k) {
            // Entry k is the colour weighted by what alpha k leaves uncovered: entry 0 is the full
            // colour and entry 255 is zero, so opaque pixels stay as they are.
            table.entries[k] = {NsDiv255(c.b * (255 - k)), NsDiv255(c.g * (255 - k)), NsDiv255(c.r * (255 - k)),
                                NsDiv255(c.a * (255 - k))};
        }
        table.colour = colour;
        table.made = true;
    }
    return table;
}

// The area's sample at its position in the area.
cPenEvent NsPenOf(const cAIPointerEvent& event) {
    // The pen sample is optional. Without one a default sample is used, and in both cases the
    // position is replaced by the event's own, so strokes run in the area's coordinates.
    cPenEvent pen = event.pen != nullptr ? *event.pen : cPenEvent();
    pen.x = event.x;
    pen.y = event.y;
    return pen;
}

} // namespace

// ---- Helpers ------------------------------------------------------------------------------------------------------

void nNotesStrip::SetViewHooks(const nNotesStrip::cViewHooks& hooks) {
    gNsViewHooks = hooks;
}

const nNotesStrip::cViewHooks& nNotesStrip::GetViewHooks() {
    return gNsViewHooks;
}

// Modes 1 to 6 map to every second text id, so mode 3 gives 72006. A mode out of range gets the
// text of mode 1, matching the default case of PlacementCorners.
uint32_t nNotesStrip::PlacementTextId(int32_t mode) {
    return mode >= 1 && mode <= 6 ? uint32_t(72000 + 2 * mode) : 72002u;
}

// Gives the quad on which the strip is laid, in the order of the image's top left, top right,
// bottom right and bottom left corner. Modes 2 and 5 put it at the bottom and the middle, modes 3,
// 4 and 6 stand it upright at the left, right and centre, and other values put it at the top. In a
// view 500 high with thickness 100, mode 2 covers y 400 to 500 and mode 5 covers 200 to 300.
void nNotesStrip::PlacementCorners(int32_t mode, int32_t viewWidth, int32_t viewHeight, int32_t thickness,
                                   cPoint2D (&corners)[4]) {
    const int32_t VW = viewWidth, VH = viewHeight, l = thickness;
    auto set = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
        corners[0] = cPoint2D(x0, y0);
        corners[1] = cPoint2D(x1, y1);
        corners[2] = cPoint2D(x2, y2);
        corners[3] = cPoint2D(x3, y3);
    };
    switch (mode) {
    case 2:
        set(0, VH - l, VW, VH - l, VW, VH, 0, VH);
        break;
    // The upright modes start at the bottom: the image's left end lies at y = VH and time runs
    // upwards, with the image's top edge facing left.
    case 3:
        set(0, VH, 0, 0, l, 0, l, VH);
        break;
    case 4:
        set(VW - l, VH, VW - l, 0, VW, 0, VW, VH);
        break;
    case 5:
        set(0, (VH - l) / 2, VW, (VH - l) / 2, VW, (l + VH) / 2, 0, (l + VH) / 2);
        break;
    case 6:
        set((VW - l) / 2, VH, (VW - l) / 2, 0, (l + VW) / 2, 0, (l + VW) / 2, VH);
        break;
    default:
        set(0, 0, VW, 0, VW, l, 0, l);
        break;
    }
}

// Returns how many columns the strip needs so that, shrunk by scale, it spans the view. A view
// 1920 wide at scale 0.5 needs 3840 columns. Upright modes measure against the height instead, so
// this list of modes has to agree with the upright cases in PlacementCorners.
int32_t nNotesStrip::StripLength(int32_t mode, int32_t viewWidth, int32_t viewHeight, double scale) {
    const bool upright = mode == 3 || mode == 4 || mode == 6;
    const double length = (upright ? viewHeight : viewWidth) / (scale > 0.0 ? scale : 1.0);
    // The clamp comes before the cast, so a tiny scale can't push the value beyond int32; the
    // result lies between 1 and a million.
    return std::max(int32_t(std::clamp(std::trunc(length), 1.0, 1.0e6)), 1);
}

// Puts a colour underneath what the image already holds, in place, by adding the colour's share
// for each pixel's alpha. This expects premultiplied pixels: with no channel above its alpha k,
// the sum is at most k + (255 - k) = 255 and the byte can't wrap.
void FillBehind(uint32_t colour, cRGBABlock& image, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!image.HasPixels() || w < 0 || x >= image.Width() || int64_t(x) + w <= 0) {
        return;
    }
    const int32_t x0 = std::max(x, 0);
    const int32_t y0 = std::max(y, 0);
    // The sums are formed in 64 bits, since x + w may exceed int32 for a large rectangle before it
    // is cut down to the image. A negative h ends as y0 >= y1 and draws nothing.
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + w, image.Width()));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + h, image.Height()));
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const cNsBehindTable& table = NsBehindTable(colour);
    for (int32_t row = y0; row < y1; ++row) {
        cRGBAPixel* p = image.Row(row);
        for (int32_t column = x0; column < x1; ++column) {
            const cRGBAPixel add = table.entries[p[column].a];
            p[column] = {uint8_t(p[column].b + add.b), uint8_t(p[column].g + add.g), uint8_t(p[column].r + add.r),
                         uint8_t(p[column].a + add.a)};
        }
    }
}

// Stretches or shrinks one tile horizontally to cover [x, x + width) in the destination, while
// vertically each tile row is repeated uiScale times. Columns outside the destination are cut off,
// and rows below the tile's scaled height are left untouched.
void ResampleTileColumns(const cRGBABlock& tile, cRGBABlock& destination, double x, double width, int32_t uiScale) {
    if (!tile.HasPixels() || !destination.HasPixels() || !(width > 0.0) || !std::isfinite(x)) {
        return;
    }
    const int32_t e = tile.Width();
    const int32_t s = std::max(uiScale, 1);
    // Tile columns per destination column: a tile 400 wide drawn over 100 columns gives 4, and
    // over 800 gives 0.5.
    const double o = e / width;
    const double firstColumn = std::max(std::floor(x), 0.0);
    const double lastColumn = std::min(std::floor(x + width), double(destination.Width() - 1));
    const int32_t rows = std::min(destination.Height(), tile.Height() * s);
    for (double column = firstColumn; column <= lastColumn; column += 1.0) {
        const int32_t i = int32_t(column);
        // Position in the tile of this destination column. With x = 10.5 the loop starts at column
        // 10, where E is negative, so that column is left to the tile before and this one begins
        // at 11. This ownership test keeps neighbours from both writing the column where they
        // meet.
        const double E = (column - x) * o;
        if (!(E >= 0.0 && E < e)) {
            continue;
        }
        const int32_t C = int32_t(E);
        // Shrinking by two or more averages whole tile columns, so that thin lines don't fall
        // between samples. With o = 4 and x = 0, column 3 averages tile columns 12 to 15; n is cut
        // short at the tile's right edge so that no read passes the row's end.
        if (o >= 2.0) {
            const int32_t n = std::min(int32_t(o), e - C);
            for (int32_t j = 0; j < rows; ++j) {
                const cRGBAPixel* t = tile.Row(j / s) + C;
                int32_t sum[4] = {0, 0, 0, 0};
                for (int32_t k = 0; k < n; ++k) {
                    sum[0] += t[k].b;
                    sum[1] += t[k].g;
                    sum[2] += t[k].r;
                    sum[3] += t[k].a;
                }
                destination.Row(j)[i] = {uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n),
                                         uint8_t(sum[3] / n)};
            }
        } else if (C + 1 < e) {
            // Linear blend in 1/256 steps. E = 10.25 gives w = 192, so a left value of 200 and a
            // right value of 100 mix to 100 + ((192 * 100) >> 8) = 175.
            const int32_t w = int32_t((1.0 - (E - C)) * 256.0);
            auto mix = [w](int32_t a, int32_t b) { return uint8_t(b + ((w * (a - b)) >> 8)); };
            for (int32_t j = 0; j < rows; ++j) {
                const cRGBAPixel* t = tile.Row(j / s) + C;
                destination.Row(j)[i] = {mix(t[0].b, t[1].b), mix(t[0].g, t[1].g), mix(t[0].r, t[1].r),
                                         mix(t[0].a, t[1].a)};
            }
        } else {
            // The tile's last column has no neighbour in the tile: it is held, so that neighbouring tiles, which the
            // renderer runs in parallel, never write the same column.
            for (int32_t j = 0; j < rows; ++j) {
                destination.Row(j)[i] = tile.Row(j / s)[C];
            }
        }
    }
}

// ---- The panel ----------------------------------------------------------------------------------------------------

void cTimelineNotes::Build(cAIRequester* host, cMultiProject* clip, int32_t headerWidth, double scroll,
                           double frameWidth) {
    if (host == nullptr) {
        return;
    }
    // Runs after everything the idle list held so far.
    cCallbackFunctor idle;
    idle.function = [](void* object) { static_cast<cTimelineNotes*>(object)->Update(); };
    idle.object = this;
    // Removing before adding keeps a single registration when the panel is built again on the same
    // object. The functor is matched by its function and object, and the object pointer has to
    // stay valid for as long as it is registered.
    RemoveIdleCallback(idle);
    AddIdleCallback(idle, true);

    mScroll = scroll;
    // Note columns per pixel, with 40 columns to a frame: a frame drawn 20 pixels wide gives 2.
    // frameWidth must be above zero, since this value and the divisions by it place the tiles and
    // the grid.
    mScale = 40.0 / frameWidth;
    mClip = clip;
    mHost = host;
    // OnEvent finds its object through this user data. The tools and the drawing area get the same
    // pointer and the same callback, and are told apart later by comparing the window.
    cAIRequester::SetUserData(host, this);
    host->SetEventCallback(&cTimelineNotes::OnEvent);

    const cIntRect inner = host->GetInnerRect();
    // Limited to the host's inner width, so that the drawing area beside the header never gets a
    // negative width.
    const int32_t hw = std::clamp(headerWidth, 0, inner.width);
    mTools = host->AddAreaWithCallbacks(nNotesStrip::kToolsWindowId, NsRect(inner.x, inner.y, hw, inner.height),
                                        &cTimelineNotes::OnEvent, this);
    if (mTools != nullptr) {
        cAIRequester* t = mTools;
        cAIRequester::SetUserData(t, this);
        const int32_t R = t->GetInnerRect().width;
        t->AddText(nNotesStrip::kLockButton, NsRect(R - 18, 0, 18, 17), cWString());
        NsSetIcon(t, nNotesStrip::kLockButton, NsLockIcon(mLock));
        NsSetHelp(t, nNotesStrip::kLockButton, kNsTextLockHelp);
        t->AddValueField(nNotesStrip::kOptionsField, NsRect(R - 106, 0, 85, 17), cWString());
        NsSetHelp(t, nNotesStrip::kOptionsField, kNsTextOptionsHelp);
        UpdateModeLabel();
        t->AddTextAligned(nNotesStrip::kRadiusCaption, NsRect(0, 0, 51, 17), NsText(kNsTextRadius), 2);
        NsSetHelp(t, nNotesStrip::kRadiusCaption, kNsTextRadiusHelp);
        t->AddStringGadget(nNotesStrip::kRadiusField, NsRect(54, 0, 51, 17), cWString::Format(u"%.2f", GetRadius()));
        NsSetHelp(t, nNotesStrip::kRadiusField, kNsTextRadiusHelp);
        t->AddGadgetKind14(nNotesStrip::kRadiusStepper, NsRect(108, 0, 21, 17), cWString());
        NsSetHelp(t, nNotesStrip::kRadiusStepper, kNsTextRadiusHelp);
        t->AddSeparator(nNotesStrip::kUpperSeparator, 0, NsRect(0, 19, R, 2), cWString());
        struct cButton {
            int32_t id;
            int32_t x;
            int32_t y;
            bool action;
            const char16_t* icon;
            uint32_t help;
        };
        // Positions are relative to the tools area; those written with R stay attached to its
        // right edge. An action flag picks an action button, the others become stat buttons. A
        // null icon means that this loop sets no image.
        const cButton buttons[] = {
            {nNotesStrip::kBlueButton, 0, 23, false, u"SketchBlue.dip", 72021},
            {nNotesStrip::kRedButton, 28, 23, false, u"SketchRed.dip", 72023},
            {nNotesStrip::kBlackButton, 56, 23, false, u"SketchBlack.dip", 72025},
            {nNotesStrip::kClearButton, R - 25, 23, true, u"Clear.dip", 72027},
            {nNotesStrip::kPenEraserButton, R - 53, 23, false, u"SketchPenEraser.dip", 72029},
            {nNotesStrip::kPencilButton, 0, 50, false, nullptr, 72031},
            {nNotesStrip::kColourEraserButton, 28, 50, false, nullptr, 72033},
            {nNotesStrip::kTintButton, 56, 50, false, nullptr, 72035},
            {nNotesStrip::kRemoveColourButton, 84, 50, true, nullptr, 72037},
            {nNotesStrip::kInkButton, 112, 50, true, nullptr, 72039},
            {nNotesStrip::kHandButton, R - 25, 50, false, u"SketchHand.dip", 72041},
            {nNotesStrip::kCutButton, R - 53, 50, false, u"SketchCut.dip", 72043},
        };
        for (const cButton& b : buttons) {
            if (b.action) {
                t->AddActionButton(b.id, NsRect(b.x, b.y, 25, 25), cWString());
            } else {
                t->AddStatButton(b.id, NsRect(b.x, b.y, 25, 25), cWString());
            }
            t->SetGadgetHighlight(b.id, true);
            if (b.icon != nullptr) {
                NsSetIcon(t, b.id, b.icon);
            }
            NsSetHelp(t, b.id, b.help);
        }
        t->AddSeparator(nNotesStrip::kLowerSeparator, 0, NsRect(0, 77, R, 2), cWString());
        t->AddTextAligned(nNotesStrip::kGridCaption, NsRect(0, 81, 51, 17), NsText(kNsTextGrid), 2);
        NsSetHelp(t, nNotesStrip::kGridCaption, kNsTextGridHelp);
        t->AddStringGadget(nNotesStrip::kGridField, NsRect(54, 81, 51, 17), cWString::Format(u"%d", int32_t(mGrid)));
        NsSetHelp(t, nNotesStrip::kGridField, kNsTextGridHelp);
        t->AddGadgetKind14(nNotesStrip::kGridStepper, NsRect(108, 81, 21, 17), cWString());
        NsSetHelp(t, nNotesStrip::kGridStepper, kNsTextGridHelp);
    }

    mArea = host->AddAreaWithCallbacks(nNotesStrip::kAreaWindowId,
                                       NsRect(inner.x + hw, inner.y, inner.width - hw, inner.height),
                                       &cTimelineNotes::OnEvent, this);
    const int32_t s = GetUiScale();
    int32_t width = 0;
    int32_t height = 0;
    if (mArea != nullptr) {
        const cIntRect area = mArea->GetInnerRect();
        mArea->AddInvertedText(nNotesStrip::kDisplayGadget, NsRect(0, 0, area.width, area.height), cWString());
        NsSetHelp(mArea, nNotesStrip::kDisplayGadget, kNsTextAreaHelp);
        // Presses report while held (the drags) and come from the secondary button too (erasing).
        mArea->SetGadgetHoldReport(nNotesStrip::kDisplayGadget, true);
        mArea->SetGadgetRightButton(nNotesStrip::kDisplayGadget, true);
        cAIRequester::GetGadgetSize(mArea, nNotesStrip::kDisplayGadget, &width, &height);
        cAIRequester::SetUserData(mArea, this);
    }
    // The images of an earlier build went with its windows; these replace them.
    mDisplayImage = nullptr;
    // The width is rounded down to a whole number of interface pixels: 257 at scale 2 becomes 256.
    AllocateAreaImages(std::max(width - width % s, 0));
    NsFillImage(mNotesImage.get(), NsBackground());
    if (mArea != nullptr && mDisplayWidth > 0 && height > 0) {
        // Handed to the gadget, which keeps it from here on. mDisplayImage is only a borrowed
        // pointer for drawing, so it is set to null elsewhere and not deleted. Without an area or
        // with no size it stays null, and Update then skips the drawing.
        mDisplayImage = new cRGBABlock(mDisplayWidth, height);
        NsFillImage(mDisplayImage, NsBackground());
        cAIRequester::SetGadgetImage(mArea, nNotesStrip::kDisplayGadget, mDisplayImage, 0);
    }

    // The same pair as for a colour button in ToolButton: the colour first, then the current tool
    // selected again. It comes after the buttons have been made.
    SetColor(mColorIndex);
    SelectTool(mTool);
    mFullRedraw = 1;
}

// Cuts the links between this object and its windows. Validity is tested before the user data is
// read, since a window may already be gone, and the data is cleared only where it still names this
// object, so a window taken over by another panel keeps its owner.
void cTimelineNotes::ForgetPanel() {
    for (cAIRequester* window : {mHost, mTools, mArea}) {
        if (window != nullptr && IsRequesterValid(window) && cAIRequester::GetUserData(window) == this) {
            cAIRequester::SetUserData(window, nullptr);
        }
    }
    mHost = mTools = mArea = nullptr;
    mDisplayImage = nullptr;
    FreeAreaImages();
    // A drag cut short by closing must not go on: with no mode set, a later move or release does
    // no drag work.
    mDragMode = int32_t(nNotesStrip::eDrag::kNone);
}

void cTimelineNotes::UpdateModeLabel() {
    if (mTools != nullptr && mTools->HasGadget(nNotesStrip::kOptionsField)) {
        mTools->SetGadgetLabelAlign(nNotesStrip::kOptionsField, 1,
                                    NsText(nNotesStrip::PlacementTextId(mPlayerDisplayMode)));
    }
}

void nNotesStrip::BuildOptionsMenu(const cTimelineNotes& notes, cAIMenu& menu) {
    // The ids 1 to 6 are the placement modes themselves. ApplyOptionsChoice stores the chosen id
    // unchanged, so the other items need ids outside this range.
    for (int32_t id = 1; id <= 6; ++id) {
        menu.AddItem(NsText(nNotesStrip::PlacementTextId(id)), id, notes.mPlayerDisplayMode == id ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    }
    menu.AddSeparator();
    const struct {
        int32_t id;
        uint32_t text;
        int32_t offset;
    } offsets[] = {{nNotesStrip::kOffsetLeftItem, 9572060, 1},
                   {nNotesStrip::kOffsetCentreItem, 9572061, 0},
                   {nNotesStrip::kOffsetRightItem, 9572062, 2}};
    for (const auto& item : offsets) {
        menu.AddItem(NsText(item.text), item.id, notes.mPlayerDisplayOffset == item.offset ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    }
    menu.AddSeparator();
    const struct {
        int32_t id;
        uint32_t text;
        double size;
    } sizes[] = {{nNotesStrip::kSizeFullItem, 72048, 1.0},
                 {nNotesStrip::kSizeHalfItem, 72050, 0.5},
                 {nNotesStrip::kSizeThirdItem, 72052, 0.33},
                 {nNotesStrip::kSizeQuarterItem, 72054, 0.25}};
    for (const auto& item : sizes) {
        // The exact comparison of doubles works because ApplyOptionsChoice stores these same
        // literals. A size of 0.3333 from elsewhere would tick no item.
        const uint32_t ticked = notes.mPlayerDisplaySize == item.size ? kMenuItemMarked : 0;
        menu.AddItem(NsText(item.text), item.id, kMenuItemNoSplit | ticked, nullptr, nullptr);
    }
    menu.AddSeparator();
    menu.AddItem(NsText(72056), nNotesStrip::kCanvasItem,
                 kMenuItemNoSplit | (notes.mDisplayProject ? kMenuItemMarked : 0), nullptr, nullptr);
    menu.AddItem(NsText(72057), nNotesStrip::kPreviewItem,
                 kMenuItemNoSplit | (notes.mDisplayPreview ? kMenuItemMarked : 0), nullptr, nullptr);
}

void nNotesStrip::ApplyOptionsChoice(cTimelineNotes& notes, int32_t id) {
    switch (id) {
    case nNotesStrip::kOffsetLeftItem:
        notes.mPlayerDisplayOffset = 1;
        break;
    case nNotesStrip::kOffsetCentreItem:
        notes.mPlayerDisplayOffset = 0;
        break;
    case nNotesStrip::kOffsetRightItem:
        notes.mPlayerDisplayOffset = 2;
        break;
    case nNotesStrip::kSizeFullItem:
        notes.mPlayerDisplaySize = 1.0;
        break;
    case nNotesStrip::kSizeHalfItem:
        notes.mPlayerDisplaySize = 0.5;
        break;
    case nNotesStrip::kSizeThirdItem:
        notes.mPlayerDisplaySize = 0.33;
        break;
    case nNotesStrip::kSizeQuarterItem:
        notes.mPlayerDisplaySize = 0.25;
        break;
    case nNotesStrip::kCanvasItem:
        notes.SetDisplayProject(!notes.mDisplayProject);
        break;
    case nNotesStrip::kPreviewItem:
        notes.mDisplayPreview = !notes.mDisplayPreview;
        break;
    default:
        // An unknown id returns here, before the settings are saved or a redraw is requested.
        if (id < 1 || id > 6) {
            return;
        }
        notes.mPlayerDisplayMode = id;
        notes.UpdateModeLabel();
        break;
    }
    // Shared by all accepted choices. The toggles have been applied by now, so the test below sees
    // the new state of mDisplayProject.
    notes.SaveClipSettings();
    if (notes.mDisplayProject && notes.mClip != nullptr) {
        notes.mClip->SetRedrawPending();
    }
}

// Brings the panel up to date if a flag asks for it, and is cheap to call from the idle list
// otherwise. A full redraw renders the tiles again; a light one starts from the notes kept in
// mBaseImage, which is enough when only the grid has changed. If both are set, the full one wins.
void cTimelineNotes::Update() {
    if (mFullRedraw == 0 && mLightRedraw == 0) {
        return;
    }
    if (mHost != nullptr && mDisplayImage != nullptr && mNotesImage != nullptr && mBaseImage != nullptr) {
        if (mFullRedraw != 0) {
            Redraw();
            // Only a full redraw can mean changed notes, which the overlay shows too. The grid is
            // not part of the overlay, so a light redraw leaves the clip alone.
            if (mDisplayProject && mClip != nullptr) {
                mClip->SetRedrawPending();
            }
        } else {
            // mBaseImage holds the notes shifted right by kMargin, so reading starts at that
            // column to bring them back to 0. Rewriting the whole display image also removes the
            // old grid lines.
            mBaseImage->CopyRectClipDst(nNotesStrip::kMargin, 0, mNotesImage.get(), 0, 0, mDisplayWidth,
                                        mNotesImage->Height());
            FillBehind(NsBackground(), *mNotesImage, 0, 0, mNotesImage->Width(), mNotesImage->Height());
            mNotesImage->CopyRectClipDst(0, 0, mDisplayImage, 0, 0, mNotesImage->Width(), mNotesImage->Height());
        }
        // The grid goes into the display image alone. mNotesImage and mBaseImage stay free of it,
        // or a light redraw could not take it away.
        DrawGrid(0, 0, mDisplayImage->Width(), mDisplayImage->Height());
        if (mArea != nullptr) {
            mArea->RedrawGadget(nNotesStrip::kDisplayGadget);
        }
        NsSetIcon(mTools, nNotesStrip::kLockButton, NsLockIcon(mLock));
        if (gNsViewHooks.stripShown != nullptr) {
            gNsViewHooks.stripShown();
        }
    }
    // Lowered even if there was nothing to draw on, so a request made without a panel is dropped;
    // Build raises mFullRedraw again for the new one.
    mFullRedraw = 0;
    mLightRedraw = 0;
}

// Renders the visible notes from the tiles, with the preview of a cut drag if one is under way,
// then refreshes mBaseImage and the display image. The stored notes are not changed; that happens
// in AreaRelease.
void cTimelineNotes::Redraw() {
    if (mDisplayImage == nullptr || mNotesImage == nullptr || mBaseImage == nullptr) {
        return;
    }
    const uint32_t background = NsBackground();
    NsFillImage(mDisplayImage, background);
    NsFillImage(mNotesImage.get(), background);
    mRenderMode = 1;
    const int32_t c = mCutDisplacement;
    if (c != 0) {
        // The notes as they are, then the notes right of the cut point shifted by the drag.
        mHandOffset = 0;
        Run();
        cRGBABlock kept(mNotesImage->Width(), mNotesImage->Height(), 0);
        mNotesImage->CopyTo(&kept);
        NsFillImage(mDisplayImage, background);
        NsFillImage(mNotesImage.get(), background);
        // The drag distance turned from pixels into note columns: 30 pixels at scale 2 shift the
        // second pass by 60. mHandOffset is borrowed for this and goes back to 0 after the pass.
        mHandOffset = int32_t(std::trunc((c + mScroll) * mScale - mScroll * mScale));
        Run();
        mHandOffset = 0;
        if (c <= 0) {
            // Dragging left: with the anchor at 100 and c = -30, columns 0 to 69 come from the
            // unshifted copy and column 70 shows what was at 100. The 30 columns between are the
            // ones the cut takes out.
            if (mCutAnchor + c > 0) {
                kept.CopyRectClipDst(0, 0, mNotesImage.get(), 0, 0, mCutAnchor + c, kept.Height());
            }
        } else {
            const cRGBAPixel clear{0, 0, 0, 0};
            // Dragging right: with the anchor at 100 and c = 30, columns 100 to 129 are emptied as
            // the gap being opened, and 0 to 99 come from the unshifted copy.
            mNotesImage->FillRectInClip(mCutAnchor, 0, mCutAnchor + c - 1, mNotesImage->Height() - 1, &clear, 0, 0,
                                        mNotesImage->Width() - 1, mNotesImage->Height() - 1);
            if (mCutAnchor > 0) {
                kept.CopyRectClipDst(0, 0, mNotesImage.get(), 0, 0, mCutAnchor, kept.Height());
            }
        }
    } else {
        Run();
    }
    if (mMask != nullptr) {
        mMask->Clear();
    }
    mBaseImage->Clear();
    // Copied before the background is laid behind the notes, so that the light path in Update can
    // do that step itself with the current colour.
    mNotesImage->CopyRectClipDst(0, 0, mBaseImage.get(), nNotesStrip::kMargin, 0, mNotesImage->Width(),
                                 mNotesImage->Height());
    FillBehind(background, *mNotesImage, 0, 0, mNotesImage->Width(), mNotesImage->Height());
    mNotesImage->CopyRectClipDst(0, 0, mDisplayImage, 0, 0, mNotesImage->Width(), mNotesImage->Height());
}

// Works out which tiles the display covers and renders them, on this thread for one tile and in
// parallel for several. Redraw has to set mRenderMode to 1 first, otherwise nothing happens.
void cTimelineNotes::Run() {
    if (mRenderMode != 1 || mNotesImage == nullptr) {
        return;
    }
    // Pixel to note column, less the drag offset, then to a tile index. floor rather than a plain
    // cast puts columns left of 0 into tile -1 instead of tile 0. At scale 2 and scroll 0, a
    // display 1000 wide reaches note column 2000, so tiles of 500 would give 0 to 4.
    const int32_t first = int32_t(std::floor((mScale * mScroll - mHandOffset) / kNsTileWidth));
    const int32_t last = int32_t(std::floor(((mDisplayWidth + mScroll) * mScale - mHandOffset) / kNsTileWidth));
    if (first == last) {
        ProcessRange(first, last);
    } else if (first < last) {
        RunParallel(first, last);
    }
    if (mDisplayImage != nullptr) {
        mNotesImage->CopyRectClipDst(0, 0, mDisplayImage, 0, 0, mNotesImage->Width(), mNotesImage->Height());
    }
}

void cTimelineNotes::ProcessRange(int32_t first, int32_t last) {
    if (mRenderMode == 1) {
        RenderTiles(first, last);
    }
}

void cTimelineNotes::RenderTiles(int32_t first, int32_t last) {
    if (mClip == nullptr || mNotesImage == nullptr || mClip->mNotesTiles.Count() == 0) {
        return;
    }
    const int32_t s = GetUiScale();
    const int32_t displayHeight = mDisplayImage != nullptr ? mDisplayImage->Height() : mNotesImage->Height();
    // Rendering stops at the rows that can be seen: a display 101 high at interface scale 2 needs
    // 51 tile rows, the last one shown in part.
    const int32_t rows = std::clamp((displayHeight + s - 1) / s, 1, kNsTileHeight);
    // A scratch tile per call, so that ranges rendered at the same time don't share a buffer.
    cRGBABlock tile(kNsTileWidth, rows, 0);
    if (!tile.HasPixels()) {
        return;
    }
    // Counted in 64 bits, so the loop still ends if last is the largest int32.
    for (int64_t k = first; k <= last; ++k) {
        // A tile that does not exist holds no notes; its columns keep the background that Redraw
        // filled in.
        if (mClip->mNotesTiles.Get(int32_t(k)) == nullptr) {
            continue;
        }
        // The offset moves only where the tile lands. Its content is fetched below from the
        // unshifted column, which is why a hand or cut drag can be previewed without touching the
        // stored notes.
        const double b = double(kNsTileWidth) * double(k) + mHandOffset;
        const double right = (b + kNsTileWidth) / mScale - mScroll;
        const double left = b / mScale - mScroll;
        if (std::trunc(right) < 0 || std::trunc(left) >= mDisplayWidth) {
            continue;
        }
        DrawTimelineNotesColumns(mClip, int64_t(kNsTileWidth) * k, tile);
        ResampleTileColumns(tile, *mNotesImage, left, right - left, s);
    }
}

// Darkens a line at every mGrid-th frame within the given part of the display image. The shade is
// blended, so drawing twice over the same pixels would darken them twice; Update therefore calls
// it just after rewriting the whole image.
void cTimelineNotes::DrawGrid(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t s = GetUiScale();
    // Lines closer than 5 interface pixels are left out altogether. At scale 10 a frame is 4
    // pixels wide, so a grid of 1 is hidden and a grid of 2 shows. The test for 0 means "no grid"
    // and also protects the remainder and the loop step below.
    if (mDisplayImage == nullptr || mGrid == 0 || double(mGrid) * 40.0 / mScale < 5.0 * s) {
        return;
    }
    const int32_t g = s;
    const int64_t grid = mGrid;
    int64_t u = int64_t(std::floor((x - 1 + mScroll) * mScale * 0.025));
    // Steps back to a multiple of the grid, so the lines stay on the same frames while scrolling:
    // frame 100 with a grid of 12 starts at 96.
    u -= u % grid;
    const int64_t last = int64_t(std::floor((x + w + mScroll) * mScale * 0.025 + 1));
    const cRGBAPixel shade{0, 0, 0, 64};
    for (; u <= last; u += grid) {
        // From frame back to pixel: frame 96 at scale 2 and scroll 0 lands on column 1920.
        const double vx = std::trunc(double(u) * 40.0 / mScale - mScroll);
        if (vx >= x - g && vx <= x + w + g) {
            const int32_t column = int32_t(vx);
            mDisplayImage->FillRectOver(std::max(column, 0), y, std::min(column + g - 1, mDisplayImage->Width() - 1),
                                        std::min(y + h - 1, mDisplayImage->Height() - 1), &shade);
        }
    }
}

// ---- Events -------------------------------------------------------------------------------------------------------

int64_t cTimelineNotes::OnEvent(cAIRequester* window, uint32_t code, void* data) {
    cTimelineNotes* notes = NsNotesOf(window);
    if (notes == nullptr) {
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kNsEventClose:
        notes->ForgetPanel();
        return 1;
    case kNsEventTextFilter:
        // Filters the text while it is being typed, by changing the record in place. The range is
        // not checked here but when the field reports its release in ToolButton.
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            if (change->gadget == nNotesStrip::kRadiusField) {
                KeepUnsignedReal(change->text);
            } else if (change->gadget == nNotesStrip::kGridField) {
                KeepDigits(change->text);
            }
        }
        return 1;
    case kNsEventCursorQuery:
        if (auto* query = static_cast<cAICursorQuery*>(data);
            query != nullptr && query->gadget == nNotesStrip::kDisplayGadget) {
            // The toolkit gives no state code 2 here, so the area keeps the arrow.
            query->shape = 0;
        }
        return 1;
    case kNsEventGadgetDown:
        if (pointer == nullptr) {
            return 1;
        }
        if (window == notes->mArea && pointer->gadget == nNotesStrip::kDisplayGadget) {
            // The lock stops drawing, cutting and moving in the area only; the options menu and
            // the tools keep working.
            if (!notes->mLock) {
                notes->AreaPress(*pointer);
            }
        } else if (window == notes->mTools && pointer->gadget == nNotesStrip::kOptionsField) {
            cAIMenu menu;
            nNotesStrip::BuildOptionsMenu(*notes, menu);
            const int32_t chosen = menu.Popup(-1);
            // Zero or less means that the menu closed without a choice.
            if (chosen > 0) {
                nNotesStrip::ApplyOptionsChoice(*notes, chosen);
            }
        }
        return 1;
    case kNsEventHeldMove:
        if (pointer != nullptr && window == notes->mArea && pointer->gadget == nNotesStrip::kDisplayGadget &&
            !notes->mLock) {
            notes->AreaMove(*pointer);
        }
        return 1;
    case kNsEventGadgetUp:
    // Letting go outside still has to end a drag, or the stroke would never be finished. A tool
    // button acts only if released inside it, so it can be abandoned by sliding off.
    case kNsEventGadgetUpOutside:
        if (pointer == nullptr) {
            return 1;
        }
        if (window == notes->mArea && pointer->gadget == nNotesStrip::kDisplayGadget) {
            if (!notes->mLock) {
                notes->AreaRelease(*pointer);
            }
        } else if (window == notes->mTools && code == kNsEventGadgetUp) {
            notes->ToolButton(pointer->gadget);
        }
        return 1;
    case kNsEventStepper:
        if (pointer != nullptr && window == notes->mTools) {
            notes->Step(pointer->gadget, pointer->value);
        }
        return 1;
    case kNsEventWheel:
        return kNsAnswerWheel;
    default:
        return 1;
    }
}

void cTimelineNotes::ToolButton(int32_t gadget) {
    switch (gadget) {
    case nNotesStrip::kBlueButton:
    case nNotesStrip::kRedButton:
    case nNotesStrip::kBlackButton:
        // The colour index is the distance from the blue button's id, so the three ids must be
        // consecutive in the order blue, red, black. The same holds for the ink and remove ids
        // below, which index the matrix tables directly.
        SetColor(gadget - nNotesStrip::kBlueButton);
        SelectTool(mTool);
        return;
    case nNotesStrip::kPencilButton:
        SelectTool(kToolPencil);
        return;
    case nNotesStrip::kColourEraserButton:
        SelectTool(kToolColorEraser);
        return;
    case nNotesStrip::kTintButton:
        SelectTool(kToolTint);
        return;
    case nNotesStrip::kPenEraserButton:
        SelectTool(kToolPenEraser);
        return;
    case nNotesStrip::kHandButton:
        SelectTool(kToolHand);
        return;
    case nNotesStrip::kCutButton:
        SelectTool(kToolCut);
        return;
    case nNotesStrip::kInkButton:
        // Uses the current colour, clamped to the three matrices of the table. The kInk and
        // kRemove cases name their colour through the id instead.
        ApplyColorMatrix(kNotesInkMatrices[std::clamp(mColorIndex, 0, 2)]);
        mFullRedraw = 1;
        return;
    case nNotesStrip::kRemoveColourButton:
        ApplyColorMatrix(kNotesRemoveMatrices[std::clamp(mColorIndex, 0, 2)]);
        mFullRedraw = 1;
        return;
    case nNotesStrip::kInkBlue:
    case nNotesStrip::kInkRed:
    case nNotesStrip::kInkBlack:
        ApplyColorMatrix(kNotesInkMatrices[gadget - nNotesStrip::kInkBlue]);
        mFullRedraw = 1;
        return;
    case nNotesStrip::kRemoveBlue:
    case nNotesStrip::kRemoveRed:
    case nNotesStrip::kRemoveBlack:
        ApplyColorMatrix(kNotesRemoveMatrices[gadget - nNotesStrip::kRemoveBlue]);
        mFullRedraw = 1;
        return;
    case nNotesStrip::kClearButton:
        ClearAll();
        mFullRedraw = 1;
        return;
    case nNotesStrip::kRadiusField: {
        const double radius =
            std::clamp(cAIRequester::GetGadgetText(mTools, nNotesStrip::kRadiusField).ToDouble(), 0.5, 50.0);
        SetRadius(radius);
        // The field is rewritten with the value in use, so that typing 80 shows 50.00 and 0.2
        // shows 0.50.
        cAIRequester::SetStringGadgetText(mTools, nNotesStrip::kRadiusField, cWString::Format(u"%0.02f", radius));
        return;
    }
    case nNotesStrip::kGridField: {
        const int64_t grid =
            std::clamp<int64_t>(cAIRequester::GetGadgetText(mTools, nNotesStrip::kGridField).ToInt(), 0, 10000);
        mGrid = uint32_t(grid);
        cAIRequester::SetStringGadgetText(mTools, nNotesStrip::kGridField, cWString::Format(u"%d", int32_t(mGrid)));
        // The grid is drawn over finished notes, so the tiles need not be rendered again.
        mLightRedraw = 1;
        return;
    }
    case nNotesStrip::kLockButton:
        mLock = !mLock;
        NsSetIcon(mTools, nNotesStrip::kLockButton, NsLockIcon(mLock));
        if (mTools != nullptr) {
            mTools->RedrawGadget(nNotesStrip::kLockButton);
        }
        return;
    default:
        return;
    }
}

void cTimelineNotes::Step(int32_t gadget, int32_t d) {
    if (gadget == nNotesStrip::kRadiusStepper) {
        // Moves in halves and snaps to them: from 1.7, trunc(3.4) = 3, so one step up gives 2.0
        // and one down gives 1.0.
        const double radius = std::clamp((d + std::trunc(2.0 * GetRadius())) * 0.5, 0.5, 50.0);
        SetRadius(radius);
        cAIRequester::SetStringGadgetText(mTools, nNotesStrip::kRadiusField, cWString::Format(u"%0.02f", radius));
    } else if (gadget == nNotesStrip::kGridStepper) {
        // Added as signed 64-bit, because mGrid is unsigned: 0 with a step of -1 becomes -1 and is
        // clamped to 0 instead of wrapping to a huge grid.
        mGrid = uint32_t(std::clamp<int64_t>(int64_t(mGrid) + d, 0, 10000));
        cAIRequester::SetStringGadgetText(mTools, nNotesStrip::kGridField, cWString::Format(u"%d", int32_t(mGrid)));
        mLightRedraw = 1;
    }
}

// Picks the drag that the following moves and the release belong to. Alt comes first whatever the
// tool, then the cut tool, then Control or the hand tool, and what remains is a stroke.
void cTimelineNotes::AreaPress(const cAIPointerEvent& event) {
    mDragMode = int32_t(nNotesStrip::eDrag::kNone);
    const double x = event.x;
    const double y = event.y;
    const int32_t modifiers = event.modifiers;
    const bool secondary = (event.buttons & 2) != 0;
    if ((modifiers & kNsModifierAlt) != 0) {
        mDragMode = int32_t(secondary ? nNotesStrip::eDrag::kViewZoom : nNotesStrip::eDrag::kViewScroll);
        // The anchors differ in unit. View drags keep the frame under the pointer (0.025 is 1/40),
        // cut and hand drags keep a note column, and mCutAnchor keeps the pixel for the preview in
        // Redraw.
        mDragAnchor = (mScroll + x) * mScale * 0.025;
    } else if (mTool == kToolCut) {
        mDragMode = int32_t(nNotesStrip::eDrag::kCut);
        mDragAnchor = (x + mScroll) * mScale;
        mCutAnchor = int32_t(std::trunc(x));
    } else if ((modifiers & kNsModifierControl) != 0 || mTool == kToolHand) {
        mDragMode = int32_t(nNotesStrip::eDrag::kHand);
        mDragAnchor = (mScroll + x) * mScale;
    } else {
        mDragMode = int32_t(nNotesStrip::eDrag::kStroke);
        ShowStrokeRect(BeginStroke(NsPenOf(event)));
    }
    mLastX = x;
    mLastY = y;
}

void cTimelineNotes::AreaMove(const cAIPointerEvent& event) {
    const double x = event.x;
    const double y = event.y;
    // A held button can report without movement; skipping that saves a full redraw or a repeated
    // stroke sample.
    if (x == mLastX && y == mLastY) {
        return;
    }
    switch (nNotesStrip::eDrag(mDragMode)) {
    case nNotesStrip::eDrag::kViewZoom:
        if (gNsViewHooks.zoomTimeline != nullptr) {
            // Both view hooks get the distance since the last event, not since the press, which is
            // why mLastX is updated at the end of each move.
            gNsViewHooks.zoomTimeline(mDragAnchor, int32_t(std::trunc(x - mLastX)));
        }
        break;
    case nNotesStrip::eDrag::kCut:
        mCutDisplacement = int32_t(std::trunc(x)) - mCutAnchor;
        mFullRedraw = 1;
        // Drawn at once instead of waiting for the idle list, so the preview follows the pointer.
        // The idle call then finds the flags lowered.
        Update();
        break;
    case nNotesStrip::eDrag::kHand:
        // Total distance from the press, in note columns: 30 pixels at scale 2 give 60. The tiles
        // stay unchanged until AreaRelease passes the final distance to MoveAll.
        mHandOffset = int32_t(std::trunc((mScroll + x) * mScale - mDragAnchor));
        mFullRedraw = 1;
        Update();
        break;
    case nNotesStrip::eDrag::kViewScroll:
        if (gNsViewHooks.scrollTimeline != nullptr) {
            // Last minus current, so dragging to the right scrolls the view back and the notes go
            // along with the pointer.
            gNsViewHooks.scrollTimeline(int32_t(std::trunc(mLastX - x)));
        }
        break;
    case nNotesStrip::eDrag::kStroke:
        ShowStrokeRect(StrokeTo(NsPenOf(event)));
        break;
    default:
        break;
    }
    mLastX = x;
    mLastY = y;
}

// Ends the drag and makes its preview permanent: a cut shifts the notes from the cut point on, a
// hand drag moves all of them. The preview offsets are back at 0 before the redraw, or it would
// shift the already moved notes a second time.
void cTimelineNotes::AreaRelease(const cAIPointerEvent& event) {
    const double x = event.x;
    const nNotesStrip::eDrag mode = nNotesStrip::eDrag(mDragMode);
    mDragMode = int32_t(nNotesStrip::eDrag::kNone);
    if (mode == nNotesStrip::eDrag::kCut) {
        // Measured in note columns from the cut point. With scroll 100, anchor 50, release at 80
        // and scale 2, the cut lies at column 300 and the amount is 360 - 300 = 60. An amount of 0
        // leaves the notes alone.
        const int32_t amount = int32_t(std::trunc((mScroll + x) * mScale - (mCutAnchor + mScroll) * mScale));
        if (amount != 0) {
            ShiftTime(int32_t(std::trunc((mCutAnchor + mScroll) * mScale)), amount);
        }
        mCutDisplacement = 0;
    } else if (mode == nNotesStrip::eDrag::kHand) {
        mHandOffset = 0;
        const int32_t d = int32_t(std::trunc((mScroll + x) * mScale - mDragAnchor));
        if (d != 0) {
            MoveAll(d);
        }
    } else if (mode == nNotesStrip::eDrag::kStroke) {
        EndStroke(NsPenOf(event));
    }
    mFullRedraw = 1;
    Update();
}

// Repaints only the part of the gadget that a stroke step touched, which keeps drawing quick
// compared with a full Update. An empty rectangle, or one wholly outside the display, is dropped.
void cTimelineNotes::ShowStrokeRect(const cNoteRect& rect) {
    if (rect.IsEmpty() || mArea == nullptr || mDisplayImage == nullptr) {
        return;
    }
    // The stroke's rectangle counts from the left of the margin, as mBaseImage does, so kMargin is
    // taken off to reach display pixels. y has no margin.
    const int32_t x = std::max(rect.x - nNotesStrip::kMargin, 0);
    const int32_t right = std::min(rect.x - nNotesStrip::kMargin + rect.w, mDisplayImage->Width());
    const int32_t y = std::max(rect.y, 0);
    const int32_t bottom = std::min(rect.y + rect.h, mDisplayImage->Height());
    if (x >= right || y >= bottom) {
        return;
    }
    DrawGrid(x, y, right - x, bottom - y);
    cAIRequester::DrawImageInGadget(mArea, nNotesStrip::kDisplayGadget, x, y, right - x, bottom - y);
}

// ---- The notes in other views -------------------------------------------------------------------------------------

void cTimelineNotes::RenderStrip(cRGBABlock& strip, double frame, bool raw) const {
    RenderNotesStrip(strip, frame, raw, mClip);
}

// Lays the notes at the clip's current frame over its picture, placed and sized as chosen in the
// options menu. It does nothing for a clip other than the panel's own, or while the overlay is
// switched off.
void cTimelineNotes::DrawOverlay(cMultiProject* clip) {
    if (clip == nullptr || clip != mClip || !mDisplayProject) {
        return;
    }
    // The address goes out with the event so that a view can write its width and height there; 2
    // by 2 stays if none does, which keeps the sizes below above zero.
    int32_t size[2] = {2, 2};
    NotifyViews(clip, cClipView::kEventOverlaySize, reinterpret_cast<intptr_t>(size));
    const double k = GetDisplayScale();
    const int32_t n = nNotesStrip::StripLength(mPlayerDisplayMode, size[0], size[1], k);
    cRGBABlock strip(n, kNsTileHeight);
    // Only the height is scaled in the image. The length was already divided by k in StripLength,
    // so drawing n columns across the view shrinks them by the same factor and the notes keep
    // their proportions. At k = 0.5 and a view 1920 wide, 3840 columns land on 1920 pixels at half
    // the tile height.
    const int32_t l = std::max(int32_t(std::trunc(k * kNsTileHeight)), 1);
    cRGBABlock scaled(n, l);
    if (!strip.HasPixels() || !scaled.HasPixels()) {
        return;
    }
    RenderNotesStrip(strip, clip->mCurrentFrame, false, clip);
    strip.CopyScaledFastTrilinearTo(0, &scaled, 0);
    cPoint2D corners[4];
    nNotesStrip::PlacementCorners(mPlayerDisplayMode, size[0], size[1], l, corners);
    for (cPoint2D& corner : corners) {
        // PlacementCorners works in view pixels, while the warp draws on the clip's canvas, so
        // each corner is converted and the strip stays at the view's edge when the canvas is moved
        // or zoomed.
        corner = clip->ScreenToCanvas(corner);
    }
    clip->DrawWarpedImage(scaled, corners[0], corners[1], corners[2], corners[3], 1.0);
}
