/*
 * Draws and runs a small child window with seven rows of text cells beside a magnifier, using
 * state held in file-level globals. UpdateCoordinatesPanel lets a position through when one is
 * pending or forced, blanks the measure rows, then calls ShowPointerInfo, which feeds the info bar
 * first and the window second. The constraint functions end in the same cell drawing, which paints
 * into the info gadget's image and then asks for a redraw. CreateCoordinatesPanel has to succeed
 * before anything is drawn, and drawing is skipped while the window is closed or collapsed.
 * CoordinatesPanelEvent keeps the window pointer in step with the window's life.
 */
#include "panels/tool/coordinates_panel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "image/draw_on_image.h"
#include "image/image_transforms.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"
#include "tools/framework/paint_context.h"

namespace {

constexpr uint32_t kTextCoordinatesTitle = 21600;
constexpr uint32_t kHelpCoordinatesInfo = 21605;
constexpr uint32_t kHelpMagnifier = 21606;
// The labels of rows 1 to 5, and of the measures.
constexpr uint32_t kRowLabels[5] = {1010, 1011, 1012, 1043, 1044};
constexpr uint32_t kTextLength = 21610;
constexpr uint32_t kTextAngle = 1051;
constexpr uint32_t kTextWidth = 1008;
constexpr uint32_t kTextHeight = 1009;
constexpr uint32_t kTextOffsetX = 21611;
constexpr uint32_t kTextOffsetY = 21612;

constexpr int32_t kCoordinatesWindowWidth = 191;
constexpr int32_t kCoordinatesWindowHeight = 136;
constexpr uint32_t kCoordinatesWindowFlags = 0x900000;
const char16_t kCoordinatesLayoutPrefix[] = u"Coord-";

// The info column in units: seven rows 17 high with 1-unit lines between, a 17-unit label cell at the left, values
// right-aligned 3 units from the right edge.
constexpr int32_t kCoordinatesRows = 7;
constexpr int32_t kCoordinatesRowHeight = 17;
constexpr int32_t kCoordinatesLabelWidth = 17;
constexpr int32_t kValueMargin = 3;
constexpr int32_t kCoordinatesGap = 4;
constexpr uint32_t kLineColour = 0xFF404040;

// Scheme colours: cells, texts, a highlighted cell and a coordinate outside the image.
constexpr int32_t kSchemeCell = 20;
constexpr int32_t kSchemeInk = 17;
constexpr int32_t kSchemeHighlight = 19;
constexpr int32_t kSchemeWindow = 10;

constexpr int32_t kRowX = 3;
constexpr int32_t kRowY = 4;
constexpr int32_t kRowMeasure1 = 5;
constexpr int32_t kRowMeasure2 = 6;
constexpr int32_t kCoordinateLimit = 9999;

cAIRequester* gCoordinatesWindow = nullptr;
int32_t gCreateX = 100;
int32_t gCreateY = 100;
// Starts true so that the first update draws without waiting for a pen event.
bool gPending = true;
// The axis bits as the label cells are painted now. HighlightAxes compares against it, so it has
// to be reset whenever the labels are painted afresh.
int32_t gHighlighted = 0;
// The unscaled copy that the magnifier enlarges. It is sized from the magnifier's image, so both
// are made together in BuildCoordinatesPanel.
std::unique_ptr<cRGBABlock> gMagnifierSource;
// The texts last painted in the value cells, kept because the image itself cannot be read back as
// text.
cWString gValues[kCoordinatesRows];
bool gWarning[2] = {false, false};
void (*gInfoBar)(uint32_t colour, double x, double y) = nullptr;
void (*gOpenState)(bool open) = nullptr;

cRGBAPixel Scheme(int32_t index) {
    return ArgbPixel(GetSchemeColor(index));
}

cRGBABlock* InfoImage() {
    return gCoordinatesWindow != nullptr
               ? cAIRequester::GetGadgetImage(gCoordinatesWindow, kCoordinatesInfoGadget, false)
               : nullptr;
}

cRGBABlock* MagnifierImage() {
    return gCoordinatesWindow != nullptr
               ? cAIRequester::GetGadgetImage(gCoordinatesWindow, kCoordinatesMagnifierGadget, false)
               : nullptr;
}

// A true result also promises that InfoImage() is not null, which ShowPointerInfo relies on when
// it draws without testing the image again.
bool IsShowing() {
    return gCoordinatesWindow != nullptr && gCoordinatesWindow->mOpen && !gCoordinatesWindow->mCollapsed &&
           InfoImage() != nullptr;
}

// The pitch is scaled first and multiplied afterwards, so rows stay equally spaced however the
// scale rounds. At scale 1 the pitch is 18 and row 3 starts at 54.
int32_t RowTop(int32_t row) {
    return row * UiScale(kCoordinatesRowHeight + 1);
}

// Here the scheme index colours the cell's background, while in DrawValueCell it colours the text.
// Label 0 leaves an empty cell, which is how the measure labels are blanked.
void DrawLabelCell(cRGBABlock* image, int32_t row, uint32_t label, int32_t scheme) {
    const cRGBAPixel fill = Scheme(scheme);
    const int32_t top = RowTop(row);
    const int32_t width = UiScale(kCoordinatesLabelWidth);
    // FillRect takes inclusive corners, hence the -1 on the right and bottom edges.
    image->FillRect(0, top, width - 1, top + UiScale(kCoordinatesRowHeight) - 1, &fill);
    if (label == 0)
        return;
    const cWString& text = Text(label);
    const cRGBAPixel ink = Scheme(kSchemeInk);
    cRGBABlock::DrawTextClipped(image, (width - GetTextWidth(text)) / 2, top + UiScale(2), text, &ink, 0, top,
                                width - 1, top + UiScale(kCoordinatesRowHeight) - 1);
}

void DrawValueCell(cRGBABlock* image, int32_t row, const cWString& text, int32_t scheme) {
    // Recorded with the painting, so the readout follows what was drawn and not what was merely
    // asked for while the window was hidden.
    gValues[row] = text;
    const cRGBAPixel fill = Scheme(kSchemeCell);
    const int32_t top = RowTop(row);
    const int32_t bottom = top + UiScale(kCoordinatesRowHeight) - 1;
    const int32_t left = UiScale(kCoordinatesLabelWidth + 1);
    // The whole cell is filled before the text, otherwise a shorter value would leave parts of the
    // longer one before it.
    image->FillRect(left, top, image->Width() - 1, bottom, &fill);
    const cRGBAPixel ink = Scheme(scheme);
    // The text starts at the right edge less the margin and its own width. One wider than the cell
    // therefore loses its beginning at the left clip edge, not its end.
    cRGBABlock::DrawTextClipped(image, image->Width() - UiScale(kValueMargin) - GetTextWidth(text), top + UiScale(2),
                                text, &ink, left, top, image->Width() - 1, bottom);
}

// The label cells, the separators and empty values.
void DrawCoordinatesLabels(cRGBABlock* image) {
    image->Clear();
    const cRGBAPixel line = ArgbPixel(kLineColour);
    for (int32_t row = 0; row < kCoordinatesRows; ++row) {
        DrawLabelCell(image, row, row < 5 ? kRowLabels[row] : 0, kSchemeCell);
        DrawValueCell(image, row, cWString(), kSchemeInk);
        // The line takes the one unit left free between rows: at scale 1 row 0 covers 0 to 16, the
        // line is at 17 and row 1 starts at 18. The last row has none below it.
        if (row + 1 < kCoordinatesRows)
            image->FillRect(0, RowTop(row + 1) - UiScale(1), image->Width() - 1, RowTop(row + 1) - 1, &line);
    }
    // Fills the unit between the label cells and the value cells, over the full height.
    // DrawValueCell starts one unit further right, so later value changes do not paint over it.
    image->FillRect(UiScale(kCoordinatesLabelWidth), 0, UiScale(kCoordinatesLabelWidth + 1) - 1, image->Height() - 1,
                    &line);
}

void RedrawInfo() {
    if (gCoordinatesWindow != nullptr)
        gCoordinatesWindow->RedrawGadget(kCoordinatesInfoGadget);
}

// The label cells of x (bit 1) and y (bit 0) drawn highlighted where their state changes.
void HighlightAxes(cRGBABlock* image, int32_t axes) {
    const struct {
        int32_t bit;
        int32_t row;
    } cells[] = {{2, kRowX}, {1, kRowY}};
    for (const auto& cell : cells) {
        const bool on = (axes & cell.bit) != 0;
        // Repaints a cell just when its bit differs from the painted state. Going from 1 to 3, bit
        // 2 is new, so the x label is repainted highlighted, and the y label is left alone.
        if (on != ((gHighlighted & cell.bit) != 0))
            DrawLabelCell(image, cell.row, kRowLabels[cell.row], on ? kSchemeHighlight : kSchemeCell);
    }
    // Bits other than the two axes are dropped, so they never reach the readout.
    gHighlighted = axes & 3;
}

void ShowMeasures(int32_t axes, uint32_t label1, const cWString& value1, uint32_t label2, const cWString& value2) {
    // While the window is hidden nothing is drawn or remembered, so measures reported in that time
    // do not appear when it opens later.
    cRGBABlock* image = IsShowing() ? InfoImage() : nullptr;
    if (image == nullptr)
        return;
    HighlightAxes(image, axes);
    DrawLabelCell(image, kRowMeasure1, label1, kSchemeCell);
    DrawValueCell(image, kRowMeasure1, value1, kSchemeInk);
    DrawLabelCell(image, kRowMeasure2, label2, kSchemeCell);
    DrawValueCell(image, kRowMeasure2, value2, kSchemeInk);
    RedrawInfo();
}

// Premultiplied to straight colour: alpha 0 gives 0, alpha 255 leaves it, else each channel times 255 over alpha.
uint32_t Unpremultiply(uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return colour;
    // Integer division rounds down: 0x80402000 has alpha 128, so red 64 becomes 64 * 255 / 128 =
    // 127, green 32 becomes 63, and the result is 0x807F3F00. Each channel must not exceed alpha,
    // as premultiplied colour guarantees, or the quotient would pass 255 and run into the next
    // channel.
    const auto channel = [&](int32_t shift) { return (((colour >> shift) & 0xFF) * 255 / alpha) << shift; };
    return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

// The deinterlacing of the magnifier: the field the display keeps.
int32_t DeinterlaceMode(const cMultiProject* clip) {
    const int32_t shown = clip->mFieldDisplayMode;
    // With field order 1 display modes 1 and 2 pass through unchanged, with order 2 they change
    // places, so 1 gives 2. Any other order or display mode gives 0.
    switch (clip->mFieldOrder) {
    case 1:
        return shown == 1 || shown == 2 ? shown : 0;
    case 2:
        return shown == 1 ? 2 : shown == 2 ? 1 : 0;
    default:
        return 0;
    }
}

// Copies the region of the clip's displayed image into the image at (0, 0); what lies outside the clip takes the
// window's background.
void CopyDisplayRegion(const cRGBABlock* display, int32_t left, int32_t top, cRGBABlock* image, int32_t width,
                       int32_t height) {
    // Reads the window without a null test. UpdateMagnifier has already obtained the magnifier's
    // image by then, which needs a window.
    const cRGBAPixel background = ArgbPixel(gCoordinatesWindow->mOwnBackground ? gCoordinatesWindow->mBackgroundColor
                                                                               : GetSchemeColor(kSchemeWindow));
    image->FillRect(0, 0, width - 1, height - 1, &background);
    if (display == nullptr)
        return;
    // The region is cut to the display and the target shifted by the amount cut off. With left -5,
    // width 20 and a display 64 wide, x runs from 0 to 15 and lands at target column 5.
    const int32_t x0 = std::max(left, 0);
    const int32_t y0 = std::max(top, 0);
    const int32_t x1 = std::min(left + width, display->Width());
    const int32_t y1 = std::min(top + height, display->Height());
    // A region wholly outside the display gives an empty range and leaves just the background.
    if (x0 < x1 && y0 < y1)
        display->CopyRectTo(x0, y0, image, x0 - left, y0 - top, x1 - x0, y1 - y0);
}

void UpdateMagnifier(double x, double y) {
    cRGBABlock* magnifier = MagnifierImage();
    cMultiProject* clip = GetCurrentProject();
    if (magnifier == nullptr || gMagnifierSource == nullptr || clip == nullptr)
        return;
    const int32_t w = magnifier->Width();
    const int32_t h = magnifier->Height();
    // Below 2 pixels the halved sizes would be 0 and there would be nothing to copy.
    if (w < 2 || h < 2)
        return;
    // The copy is half the magnifier's size, so a quarter of that size puts the pointer near its
    // middle. Rounding is down, also for negative values: with w 102 and x 20.5, left is
    // floor(20.5 - 25) = -5.
    const int32_t left = int32_t(std::floor(x - w / 4));
    const int32_t top = int32_t(std::floor(y - h / 4));
    // The copy starts on an even row two or three rows above the top, so that the deinterlacing has the rows of both
    // fields around the ones shown.
    const int32_t above = (top & 1) != 0 ? 3 : 2;
    // Up to h / 2 + 4 rows are filled: three above, the shown ones and one below. The height of h
    // / 2 + 5 holds either case of the offset above.
    cRGBABlock copy(w / 2, h / 2 + 5);
    if (!copy.HasPixels())
        return;
    // Subtracting the offset gives an even start row: top 5 starts at 2, top 4 also at 2, and top
    // -5 at -8.
    CopyDisplayRegion(clip->GetDisplayBuffer(), left, top - above, &copy, w / 2, h / 2 + above + 1);
    copy.SetAlpha(255);
    // Reading starts at row above, so the extra rows serve the deinterlacing alone and row 0 of
    // the source is the clip's row top.
    copy.DeinterlaceRectTo(DeinterlaceMode(clip), 0, above, gMagnifierSource.get(), 0, 0, 0, w / 2, h / 2);
    // The pointer's pixel in a colour that stands out from it.
    const int32_t px = int32_t(x - left);
    const int32_t py = int32_t(y - top);
    // Guards the write, since At is handed a position computed from the pointer.
    if (px >= 0 && py >= 0 && px < gMagnifierSource->Width() && py < gMagnifierSource->Height()) {
        cRGBAPixel& pixel = gMagnifierSource->At(px, py);
        // The limit of 384 is a mean of 128 per channel. Yellow sums to 510 and is marked black,
        // while 0xFF204060 sums to 192 and is marked white. The mark goes into the copy, so the
        // clip's displayed image is untouched.
        pixel = pixel.r + pixel.g + pixel.b < 384 ? ArgbPixel(0xFFFFFFFF) : ArgbPixel(0xFF000000);
    }
    // Just w / 2 by h / 2 pixels are enlarged, the spare row and column of the source stay out.
    // Nearest scaling keeps the pixels as hard squares.
    ScaleRectNearest(gMagnifierSource.get(), 0, 0, w / 2, h / 2, magnifier, 0, 0, w, h);
    gCoordinatesWindow->RedrawGadget(kCoordinatesMagnifierGadget);
}

// A gadget's image: 2 units smaller than the gadget in each direction.
cRGBABlock* MakeGadgetImage(cAIRequester* window, int32_t id) {
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(window, id, &width, &height);
    // At least one pixel each way, also when the gadget's size is reported as 0.
    auto* image = new cRGBABlock(std::max(1, width - UiScale(2)), std::max(1, height - UiScale(2)));
    return image;
}

void BuildCoordinatesPanel(cAIRequester* window) {
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    const cIntRect inner = window->GetRect(0);
    // The magnifier is a square as high as the content rectangle, at its right. The info column
    // gets the remaining width less the gap, but at least 1.
    const int32_t side = inner.height;
    window->AddInvertedText(kCoordinatesMagnifierGadget,
                            cIntRect{false, inner.x + inner.width - side, inner.y, side, side}, cWString());
    window->AddInvertedText(kCoordinatesInfoGadget,
                            cIntRect{false, inner.x, inner.y, std::max(1, inner.width - side - kCoordinatesGap), side},
                            cWString());
    window->SetGadgetHelp(kCoordinatesInfoGadget, Text(kHelpCoordinatesInfo), cWString());
    window->SetGadgetHelp(kCoordinatesMagnifierGadget, Text(kHelpMagnifier), cWString());
    // The gadgets have to exist by now, because the image sizes are read from them.
    cRGBABlock* info = MakeGadgetImage(window, kCoordinatesInfoGadget);
    DrawCoordinatesLabels(info);
    cAIRequester::SetGadgetImage(window, kCoordinatesInfoGadget, info, 0);
    cRGBABlock* magnifier = MakeGadgetImage(window, kCoordinatesMagnifierGadget);
    cAIRequester::SetGadgetImage(window, kCoordinatesMagnifierGadget, magnifier, 0x4);
    gMagnifierSource = std::make_unique<cRGBABlock>(magnifier->Width() / 2 + 1, magnifier->Height() / 2 + 1);
    // The labels have just been painted without highlight, so the remembered bits must say the
    // same or the next highlight could be skipped.
    gHighlighted = 0;
    cAIRequester::EndUpdate(window);
    ShowConstraintAxes(0);
}

} // namespace

void UpdateCoordinatesPanel(double x, double y, int32_t force, uint32_t colour) {
    // The flag is cleared in ShowPointerInfo after the test for a visible window. While the window
    // is hidden a pending flag stays set, and each call still reaches the info bar.
    if (!gPending && force == 0)
        return;
    // Comes first because it empties the measure rows. A tool that wants its measures seen has to
    // report them after this update.
    ShowConstraintAxes(0);
    ShowPointerInfo(x, y, force, colour);
}

void MarkCoordinatesPending() {
    gPending = true;
}

void ShowPointerInfo(double x, double y, int32_t force, uint32_t colour) {
    const cMultiProject* clip = GetCurrentProject();
    const int32_t clipWidth = clip != nullptr ? clip->mWidth : 0;
    const int32_t clipHeight = clip != nullptr ? clip->mHeight : 0;
    bool hasColour = force != 0;
    // The caller's colour is the fallback. Without force and outside the clip it still goes to the
    // info bar, while the window's colour cells stay empty.
    uint32_t shown = Unpremultiply(colour);
    // The picture's colour, not that of a brush preview drawn over it.
    cRGBAPixel p{};
    // The range is tested on the unrounded values, because the conversion to int32_t would turn
    // -0.5 into 0 and read a pixel from inside the picture.
    if (force == 0 && x >= 0 && x < clipWidth && y >= 0 && y < clipHeight && GetPicturePixel(int32_t(x), int32_t(y), p)) {
        shown = Unpremultiply(uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        hasColour = true;
    }
    // Called before the visibility test so that the info bar goes on following the pointer while
    // the window is closed.
    if (gInfoBar != nullptr)
        gInfoBar(shown, x, y);
    if (!IsShowing())
        return;
    gPending = false;
    cRGBABlock* image = InfoImage();
    for (int32_t row = 0; row < 3; ++row) {
        // The shift runs 16, 8, 0, giving red, green and blue for rows 0 to 2.
        const int32_t value = int32_t((shown >> (16 - 8 * row)) & 0xFF);
        DrawValueCell(image, row, hasColour ? cWString::Format(u"%d", value) : cWString(), kSchemeInk);
    }
    const double coordinates[2] = {x, y};
    const int32_t limits[2] = {clipWidth, clipHeight};
    for (int32_t axis = 0; axis < 2; ++axis) {
        // Rounding down comes before the limit, so -0.5 shows as -1 and -12000 as -9999. The limit
        // also keeps the conversion to int32_t in range.
        const double clamped =
            std::clamp(std::floor(coordinates[axis]), double(-kCoordinateLimit), double(kCoordinateLimit));
        // Infinities are already limited here. A value that is still not finite shows as 0, since
        // converting it to an integer would be undefined.
        const int32_t value = std::isfinite(clamped) ? int32_t(clamped) : 0;
        // A coordinate equal to the clip's size is not a warning: with a width of 64, 64 is plain,
        // and 65 and -1 are warned. Without a clip both limits are 0.
        gWarning[axis] = value < 0 || value > limits[axis];
        // Relies on the y row directly following the x row.
        DrawValueCell(image, kRowX + axis, cWString::Format(u"%d", value),
                      gWarning[axis] ? kSchemeHighlight : kSchemeInk);
    }
    RedrawInfo();
    UpdateMagnifier(x, y);
}

void ShowConstraintAxes(int32_t axes) {
    cRGBABlock* image = IsShowing() ? InfoImage() : nullptr;
    if (image == nullptr)
        return;
    HighlightAxes(image, axes);
    // Label 0 and an empty text paint both measure rows blank, so no measure outlasts the
    // constraint that gave it.
    for (int32_t row : {kRowMeasure1, kRowMeasure2}) {
        DrawLabelCell(image, row, 0, kSchemeCell);
        DrawValueCell(image, row, cWString(), kSchemeInk);
    }
    RedrawInfo();
}

// The angle is shown to two decimals, so 341.565051 reads 341.57.
void ShowConstraintLine(int32_t axes, double angle, int32_t length) {
    ShowMeasures(axes, kTextLength, cWString::Format(u"%d", length), kTextAngle, cWString::Format(u"%.2f", angle));
}

void ShowConstraintBox(int32_t axes, int32_t width, int32_t height) {
    ShowMeasures(axes, kTextWidth, cWString::Format(u"%d", width), kTextHeight, cWString::Format(u"%d", height));
}

void ShowConstraintOffset(int32_t axes, int32_t dx, int32_t dy) {
    ShowMeasures(axes, kTextOffsetX, cWString::Format(u"%d", dx), kTextOffsetY, cWString::Format(u"%d", dy));
}

void OpenCoordinates() {
    if (gCoordinatesWindow == nullptr) {
        CreateCoordinatesPanel();
        // Creation can fail and leave the pointer null, so it is tested again before the new,
        // still closed window is opened.
        if (gCoordinatesWindow != nullptr)
            gCoordinatesWindow->OpenOrShowBin();
        return;
    }
    gCoordinatesWindow->ShowOrRaise();
}

void CloseCoordinates() {
    // The window, its images and its last values are kept, so OpenCoordinates can show it again
    // without a rebuild.
    if (gCoordinatesWindow != nullptr)
        gCoordinatesWindow->Close();
}

void CreateCoordinatesPanel() {
    if (gCoordinatesWindow != nullptr)
        return;
    cAIRequester* window =
        CreateChildRequester(cIntRect{false, gCreateX, gCreateY, kCoordinatesWindowWidth, kCoordinatesWindowHeight},
                             kCoordinatesWindowFlags, Text(kTextCoordinatesTitle), CoordinatesPanelEvent);
    if (window == nullptr)
        return;
    // Set before the build, since the functions called from there look the window up through this
    // global.
    gCoordinatesWindow = window;
    BuildCoordinatesPanel(window);
}

void DeleteCoordinatesPanel() {
    DeletePanelWindow(gCoordinatesWindow);
    // The event for the deleted window releases this as well. Resetting an empty pointer does
    // nothing, so either order works.
    gMagnifierSource.reset();
}

cAIRequester* GetCoordinatesPanel() {
    return gCoordinatesWindow;
}

int64_t CoordinatesPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventCreated:
        if (window != nullptr)
            gCoordinatesWindow = window;
        return 1;
    case kEventDeleted:
        // An event for some other window must not clear the state of the current one.
        if (window == gCoordinatesWindow) {
            gMagnifierSource.reset();
            gCoordinatesWindow = nullptr;
        }
        return 1;
    // Closing is done here and answered with 0, unlike the other events. The window survives and
    // can be opened again.
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data))
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
        return 1;
    case kEventOpened:
    case kEventClosed:
        // Both events share this branch, and the comparison turns the code into true for opened
        // and false for closed.
        if (gOpenState != nullptr)
            gOpenState(code == kEventOpened);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kCoordinatesLayoutPrefix));
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kCoordinatesLayoutPrefix), false, 0);
        return 1;
    case kEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kCoordinatesDragBar) {
            // The window is made again where the user last dragged it.
            int32_t x = 0;
            int32_t y = 0;
            window->GetScreenPosition(&x, &y);
            // The screen position is turned back into interface units, the same measure as the
            // width and height constants it is combined with at creation.
            gCreateX = UiUnscale(x);
            gCreateY = UiUnscale(y);
        }
        return 1;
    default:
        return 1;
    }
}

cCoordinatesReadout GetCoordinatesReadout() {
    cCoordinatesReadout readout;
    // The pointers refer to the texts held in gValues and are not copies, so read them before the
    // next drawing changes a cell.
    for (int32_t row = 0; row < kCoordinatesRows; ++row)
        readout.values[row] = gValues[row].Text();
    readout.xWarning = gWarning[0];
    readout.yWarning = gWarning[1];
    readout.highlightedAxes = gHighlighted;
    return readout;
}

namespace nCoordinatesPanel {

void SetInfoBarDisplay(void (*show)(uint32_t colour, double x, double y)) {
    gInfoBar = show;
}

void SetOpenStateListener(void (*listener)(bool open)) {
    gOpenState = listener;
}

} // namespace nCoordinatesPanel
