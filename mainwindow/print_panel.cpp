/*
 * Builds and runs a printing panel for the current clip: its gadgets, a live page preview and the
 * print job itself. One cPrintState holds the layout, the cached page ratio, the frame range and
 * the panel pointer, and it outlives the panel. PrintPanelEvent turns a user action into a change
 * of that state and then runs Recompute, which derives picture size and page count, fills the
 * gadgets and redraws the preview. PrintPages derives the same values again and places frames with
 * the formula the preview uses, so the two must change together. The mode decides which gadgets
 * exist, so switching it deletes the panel and builds another.
 */
#include "mainwindow/print_panel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "config/config_access.h"
#include "document/frame_composition.h"
#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "gui/interface_scale.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "shell/narrow_text.h"
#include "shell/printing.h"
#include "tools/framework/paint_context.h"

namespace nPrintPanelImpl {
namespace {

namespace nUI = nBase::nUserInteraction;

const char16_t* const kPrinterSection = u"Printer";

// Gadgets.
constexpr int32_t kPrinterName = 1000;
constexpr int32_t kPrinterSetup = 1001;
constexpr int32_t kModeChoice = 1002;
constexpr int32_t kSeparatorTop = 1003;
constexpr int32_t kSeparatorMiddle = 1004;
constexpr int32_t kPreview = 1005;
constexpr int32_t kPageText = 1006;
constexpr int32_t kNextPage = 1007;
constexpr int32_t kPreviousPage = 1008;
constexpr int32_t kSeparatorBottom = 1009;
constexpr int32_t kPrintButton = 1010;
constexpr int32_t kSingleScaleLabel = 2003;
constexpr int32_t kSingleScale = 2000;
constexpr int32_t kSingleScaleArrows = 2001;
constexpr int32_t kSingleCentre = 2006;
constexpr int32_t kSheetScaleLabel = 3002;
constexpr int32_t kSheetScale = 3000;
constexpr int32_t kSheetScaleArrows = 3001;
constexpr int32_t kSheetCentre = 3006;
constexpr int32_t kSheetSeparator = 3011;
constexpr int32_t kGridLabel = 3014;
constexpr int32_t kGrid = 3012;
constexpr int32_t kGridArrows = 3013;
constexpr int32_t kStepLabel = 3020;
constexpr int32_t kStep = 3018;
constexpr int32_t kStepArrows = 3019;
constexpr int32_t kNumbersLabel = 3022;
constexpr int32_t kNumbers = 3021;

// Events.
constexpr uint32_t kPrintEventCreated = 100;
constexpr uint32_t kPrintEventDeleted = 101;
constexpr uint32_t kPrintEventTextEdited = 106;
constexpr uint32_t kPrintEventRefresh = 110;
constexpr uint32_t kPrintEventLoadLayout = 140;
constexpr uint32_t kPrintEventSaveLayout = 141;
constexpr uint32_t kPrintEventPressed = 200;
constexpr uint32_t kPrintEventReleased = 201;
constexpr uint32_t kPrintEventDragged = 209;
constexpr uint32_t kPrintEventStepped = 212;
constexpr uint32_t kEventChoice = 215;

constexpr uint32_t kTextTitle = 21300;
constexpr uint32_t kTextSetup = 21301;
constexpr uint32_t kTextPrint = 21302;
constexpr uint32_t kTextNoPrinter = 21372;
constexpr uint32_t kTextPrinting = 21371;
constexpr uint32_t kTextNotPrinted = 26902;

// Side of the square preview before interface scaling. BuildPanel, DrawPreview and Dragged must
// all derive their size from it, or pointer movement would no longer match the drawn page.
constexpr int32_t kPreviewUnits = 274;
constexpr int32_t kPanelWidth = 290;
constexpr int32_t kRow = 17;
constexpr int32_t kPitch = 20;
constexpr uint32_t kPanelFlags = 0x10;

// first and last are both inclusive, and count is the number of frames between them.
// UpdatePageCount refreshes these three in sheet mode; in single mode they keep their earlier
// values. page counts from 1, while PrintPages runs its own page loop from 0.
struct cPrintState {
    cPrintLayout layout;
    double pageRatio = 1.0;
    int32_t first = 0;
    int32_t last = 0;
    int32_t count = 1;
    int32_t pages = 1;
    int32_t page = 1;
    cAIRequester* panel = nullptr;
    // The press on the preview that a drag moves from.
    double dragX = 0;
    double dragY = 0;
};

// Allocated on the first call and not deleted here, so layout and page survive when the panel is
// closed and rebuilt.
cPrintState& PrintState() {
    static cPrintState* state = new cPrintState;
    return *state;
}

cWString Text(uint32_t id) {
    return nUI::LocalizedText(id);
}

int32_t ReadInt(const char16_t* key, int32_t value) {
    return GetConfigString(cWString(kPrinterSection), cWString(key), cWString::Format(u"%d", value)).ToInt();
}

// Falls back to the given value when the text holds no number or an infinite or NaN one. The
// finite test matters because std::clamp lets a NaN through, so the callers' clamping would not
// catch it. Trailing text is ignored: "0.5x" reads as 0.5.
double ReadReal(const char16_t* key, double value) {
    const cWString text = GetConfigString(cWString(kPrinterSection), cWString(key), cWString::Format(u"%f", value));
    // Kept in a named variable because end points into its buffer and is compared after the parse.
    const std::string narrow = Narrow(text);
    char* end = nullptr;
    const double read = std::strtod(narrow.c_str(), &end);
    return end != narrow.c_str() && std::isfinite(read) ? read : value;
}

void WriteInt(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kPrinterSection), cWString(key), cWString::Format(u"%d", value));
}

void WriteReal(const char16_t* key, double value) {
    SetConfigString(cWString(kPrinterSection), cWString(key), cWString::Format(u"%f", value));
}

// The page ratio of the chosen printer: width / height in millimetres (0 when it gives no size).
void ReadPageRatio() {
    PrintState().pageRatio = GetPrinterPageAspect();
}

// The single-mode picture rectangle in a page rectangle, and a sheet cell's.
struct cRect {
    double x, y, width, height;
};

// Position 0 centres the picture, and 1 or -1 moves it by half the free space. With a page 200
// wide at x 0, mapX 0.5 and posX 1, w is 100 and cx is 100 - 100 / 2 = 50, so the left edge lies
// at 0. With mapX 1.5 the free space is negative, and posX 1 still puts the left edge at 0: cx is
// 150 and w is 300.
cRect PictureIn(const cRect& page) {
    const cPrintLayout& l = PrintState().layout;
    const double w = l.mapX * page.width, h = l.mapY * page.height;
    const double cx = page.x + page.width / 2 - (page.width - w) * l.posX / 2;
    const double cy = page.y + page.height / 2 - (page.height - h) * l.posY / 2;
    return {cx - w / 2, cy - h / 2, w, h};
}

// The preview's page: the square inset by one unit, its height divided by the ratio above 1, else its width
// multiplied by it, centred.
cRect PreviewPage(int32_t side) {
    const double p = PrintState().pageRatio;
    const double unit = UiScale(1);
    // With side 274 and a unit of 1 the square is 272. A ratio of 0.5 gives a page 136 wide and
    // 272 high at x 69, y 1. A ratio of 0 would give a page without width, which is why
    // DrawPreview and Dragged test for it first.
    double w = side - 2 * unit, h = side - 2 * unit;
    if (p > 1)
        h /= p;
    else
        w *= p;
    return {(side - w) / 2, (side - h) / 2, w, h};
}

// The frame as the canvas shows it, the visible layers over the clip's paper, opaque; false when it cannot be made.
bool ComposeFrame(cMultiProject* clip, int32_t frame, cRGBABlock& image) {
    // The pixel test comes first so that nothing is composed into a block whose allocation failed.
    // Callers size the block to the clip.
    if (!image.HasPixels() || ComposeProjectFrame(image, clip, frame, kComposeWithBackground) != 1)
        return false;
    image.SetAlpha(255);
    return true;
}

void ScaleInto(const cRGBABlock& picture, cRGBABlock& target, const cRect& r) {
    const int32_t x = int32_t(std::lround(r.x)), y = int32_t(std::lround(r.y));
    // At least one pixel each way, so a scale of 0 still yields a valid target size. The rectangle
    // may reach beyond the target when the scale is above 1.
    const int32_t w = std::max(1, int32_t(std::lround(r.width))), h = std::max(1, int32_t(std::lround(r.height)));
    picture.ScaleToRect(0, &target, 0, x, y, w, h, 0);
}

// Paints the page into a new bitmap and hands that to the preview gadget. Without a page ratio or
// a clip the bitmap stays black.
void DrawPreview() {
    cPrintState& s = PrintState();
    if (s.panel == nullptr)
        return;
    const int32_t side = UiScale(kPreviewUnits);
    auto preview = std::make_unique<cRGBABlock>(side, side);
    if (!preview->HasPixels())
        return;
    const cRGBAPixel black{0, 0, 0, 255};
    const cRGBAPixel white{255, 255, 255, 255};
    preview->FillRect(0, 0, side - 1, side - 1, &black);
    cMultiProject* clip = GetCurrentProject();
    if (s.pageRatio > 0 && clip != nullptr) {
        const cRect page = PreviewPage(side);
        // The far corner given to FillRect is the last pixel filled, hence the -1 here and in the
        // black fill.
        preview->FillRect(int32_t(page.x), int32_t(page.y), int32_t(page.x + page.width) - 1,
                          int32_t(page.y + page.height) - 1, &white);
        cRGBABlock frame(clip->mWidth, clip->mHeight);
        if (s.layout.mode == 0) {
            if (ComposeFrame(clip, clip->mCurrentFrame, frame))
                ScaleInto(frame, *preview, PictureIn(page));
        } else {
            // Row and step can come from the configuration, so they are raised to 1 here; a row of
            // 0 would divide by zero in the cell arithmetic.
            const int32_t row = std::max(1, s.layout.row), step = std::max(1, s.layout.step);
            // Earlier pages each span step * row * row frames. With first 10, step 2, row 3 and
            // page 2, this page starts at 10 + 1 * 2 * 9 = 28.
            int32_t f = s.first + (s.page - 1) * step * row * row;
            // Stops after the last frame, so the remaining cells of the final page stay white.
            for (int32_t cell = 0; cell < row * row && f <= s.last; ++cell, f += step) {
                const cRect c{page.x + (cell % row) * page.width / row, page.y + (cell / row) * page.height / row,
                              page.width / row, page.height / row};
                if (ComposeFrame(clip, f, frame))
                    ScaleInto(frame, *preview, PictureIn(c));
            }
        }
    }
    // release gives up the block, so the unique_ptr no longer frees it once the gadget has it. The
    // early return above still does.
    cAIRequester::SetGadgetImage(s.panel, kPreview, preview.release(), 0);
    s.panel->RedrawGadget(kPreview);
}

// Writes the state back into the gadgets, so a typed value that was clamped shows its clamped
// form. Each branch touches just the gadgets BuildPanel creates for that mode.
void ShowValues() {
    cPrintState& s = PrintState();
    if (s.panel == nullptr)
        return;
    cAIRequester::SetStringGadgetText(s.panel, kPrinterName, MultiByteToWString(GetChosenPrinter().c_str(), 1));
    // Rounded, not truncated: 0.29 * 100 is slightly below 29 in floating point and would
    // otherwise show as 28.
    const cWString percent = cWString::Format(u"%d", int32_t(std::lround(s.layout.ratio * 100)));
    if (s.layout.mode == 0) {
        cAIRequester::SetStringGadgetText(s.panel, kSingleScale, percent);
    } else {
        cAIRequester::SetStringGadgetText(s.panel, kSheetScale, percent);
        cAIRequester::SetStringGadgetText(s.panel, kGrid, cWString::Format(u"%d", s.layout.row));
        cAIRequester::SetStringGadgetText(s.panel, kStep, cWString::Format(u"%d", s.layout.step));
        cAIRequester::SelectGadget(s.panel, kNumbers, s.layout.frameNumbers != 0);
        cAIRequester::SetStringGadgetText(s.panel, kPageText, cWString::Format(u" %d/%d ", s.page, s.pages));
    }
}

// The order matters. ComputePicture sets the map values DrawPreview places pictures by, and
// UpdatePageCount clamps step and page before ShowValues prints them and DrawPreview picks its
// frames.
void Recompute() {
    ComputePicture();
    UpdatePageCount();
    ShowValues();
    DrawPreview();
}

// Only digits stay in a typed number.
void PrintKeepDigits(cWString& text) {
    cWString kept;
    // Signs and decimal points go too: "-25" becomes "25" and "12.5" becomes "125". Text without
    // digits becomes empty.
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] >= u'0' && text[i] <= u'9')
            kept += cWString(text.Text() + i, 1);
    text = kept;
}

// One row: a label 96 wide, the text field 100 to the right of x, and the arrows 2 past the
// field's end. The field starts empty and ShowValues fills it. Passing 0 for arrows leaves them
// out.
void Field(cAIRequester* w, int32_t label, uint32_t labelText, int32_t field, uint32_t help, int32_t arrows, int32_t x,
           int32_t y, int32_t width) {
    w->AddTextAligned(label, cIntRect{false, x, y, 96, kRow}, Text(labelText), 0x2);
    w->AddStringGadget(field, cIntRect{false, x + 100, y, width, kRow}, cWString());
    w->SetGadgetHelp(field, Text(help), cWString());
    if (arrows != 0)
        w->AddGadgetKind14(arrows, cIntRect{false, x + 102 + width, y, kRow, kRow}, cWString());
}

// A page button with its icon, or with the sign when the icon is not installed.
void AddArrowButton(cAIRequester* w, int32_t id, const cIntRect& rect, const char16_t* icon, const char16_t* sign) {
    cRGBABlock* image = LoadIconCopy(cWString(icon));
    w->AddActionButton(id, rect, image != nullptr ? cWString() : cWString(sign));
    if (image != nullptr)
        cAIRequester::SetGadgetImage(w, id, image, 0);
}

// Creates the gadgets for the current mode from top to bottom, with y as the running position.
// Each block adds its own height to y, so a new row needs its own step and probably a taller
// requester.
void BuildPanel() {
    cPrintState& s = PrintState();
    const bool sheet = s.layout.mode != 0;
    cAIRequester* w = CreateRequester(cIntRect{false, 0, 0, kPanelWidth, sheet ? 470 : 390}, kPanelFlags,
                                      Text(kTextTitle), PrintPanelEvent);
    if (w == nullptr)
        return;
    s.panel = w;
    const cIntRect a = w->GetRect(3);
    int32_t y = a.y;
    w->AddStringGadget(kPrinterName, cIntRect{false, a.x, y, a.width - 84, kRow}, cWString());
    cAIRequester::SetStringGadgetReadOnly(w, kPrinterName, true);
    w->SetGadgetHelp(kPrinterName, Text(21320), cWString());
    w->AddActionButton(kPrinterSetup, cIntRect{false, a.x + a.width - 80, y, 80, kRow}, Text(kTextSetup));
    w->SetGadgetHelp(kPrinterSetup, Text(21321), cWString());
    y += kPitch;
    cWStringList modes;
    modes.Append(Text(21310));
    modes.Append(Text(21311));
    // The list index equals the layout mode, 0 for single and 1 for sheet; the choice event relies
    // on this when it stores the index as the mode.
    w->AddChoiceList(kModeChoice, cIntRect{false, a.x, y, a.width, kRow + 2}, modes, sheet ? 1 : 0);
    w->SetGadgetHelp(kModeChoice, Text(21322), cWString());
    y += kPitch + 2;
    w->AddSeparator(kSeparatorTop, 0, cIntRect{false, a.x, y, a.width, 2}, cWString());
    y += 4;
    const int32_t side = UiScale(kPreviewUnits);
    w->AddArea(kPreview, cIntRect{false, a.x + (a.width - side) / 2, y, side, side});
    w->SetGadgetHelp(kPreview, Text(21323), cWString());
    y += side + 4;
    if (sheet) {
        AddArrowButton(w, kPreviousPage, cIntRect{false, a.x, y, kRow, kRow}, u"SystemLeft.dip", u"<");
        w->AddStringGadget(kPageText, cIntRect{false, a.x + kRow + 4, y, a.width - 2 * kRow - 8, kRow}, cWString());
        cAIRequester::SetStringGadgetReadOnly(w, kPageText, true);
        w->SetGadgetHelp(kPageText, Text(21324), cWString());
        AddArrowButton(w, kNextPage, cIntRect{false, a.x + a.width - kRow, y, kRow, kRow}, u"SystemRight.dip", u">");
        y += kPitch;
    }
    w->AddSeparator(kSeparatorMiddle, 0, cIntRect{false, a.x, y, a.width, 2}, cWString());
    y += 4;
    if (!sheet) {
        Field(w, kSingleScaleLabel, 21330, kSingleScale, 21340, kSingleScaleArrows, a.x, y, 60);
        w->SetStringGadgetSuffix(kSingleScale, Text(1050));
        w->AddActionButton(kSingleCentre, cIntRect{false, a.x + a.width - 70, y, 70, kRow}, Text(21331));
        w->SetGadgetHelp(kSingleCentre, Text(21341), cWString());
        y += kPitch;
    } else {
        // The step is read here and not in LoadPrinterSettings, each time a sheet panel is built,
        // with the value in memory as the default. Its upper limit follows from the frame range,
        // which UpdatePageCount applies in the Recompute below.
        s.layout.step = std::max(1, ReadInt(u"sStep", s.layout.step));
        Field(w, kSheetScaleLabel, 21350, kSheetScale, 21360, kSheetScaleArrows, a.x, y, 60);
        w->SetStringGadgetSuffix(kSheetScale, Text(1050));
        w->AddActionButton(kSheetCentre, cIntRect{false, a.x + a.width - 70, y, 70, kRow}, Text(21351));
        w->SetGadgetHelp(kSheetCentre, Text(21362), cWString());
        y += kPitch;
        w->AddSeparator(kSheetSeparator, 0, cIntRect{false, a.x, y, a.width, 2}, cWString());
        y += 4;
        Field(w, kGridLabel, 21354, kGrid, 21365, kGridArrows, a.x, y, 40);
        y += kPitch;
        Field(w, kStepLabel, 21355, kStep, 21366, kStepArrows, a.x, y, 80);
        w->SetStringGadgetSuffix(kStep, Text(21370));
        y += kPitch;
        w->AddTextAligned(kNumbersLabel, cIntRect{false, a.x, y, 96, kRow}, Text(21356), 0x2);
        w->AddToggleGadget(kNumbers, cIntRect{false, a.x + 100, y, kRow, kRow}, cWString(), s.layout.frameNumbers != 0);
        w->SetGadgetHelp(kNumbers, Text(21367), cWString());
        y += kPitch;
    }
    w->AddSeparator(kSeparatorBottom, 0, cIntRect{false, a.x, y, a.width, 2}, cWString());
    y += 4;
    w->AddActionButton(kPrintButton, cIntRect{false, a.x, y, a.width, kRow}, Text(kTextPrint));
    w->SetGadgetHelp(kPrintButton, Text(21325), cWString());
    // Runs before Open so the panel first appears with its values and preview in place. It needs
    // s.panel, set above.
    Recompute();
    w->Open();
}

// The typed scale in percent: negative gives 0, above 150 gives 1.5.
void TakeScale(int32_t field) {
    cPrintState& s = PrintState();
    const int32_t percent = cAIRequester::GetGadgetText(s.panel, field).ToInt();
    // Dividing by 100.0 keeps the fraction: 75 gives 0.75, where integer division would give 0.
    s.layout.ratio = std::clamp(percent / 100.0, 0.0, 1.5);
}

// Applies a finished click or entry to the state and leaves the redraw to PrintPanelEvent, which
// runs Recompute afterwards. Typed numbers are taken here, not on each edit.
void Released(int32_t id) {
    cPrintState& s = PrintState();
    switch (id) {
    case kPrinterSetup:
        SetupPrinter();
        // Another printer may have another page shape, so the cached ratio is read again before
        // Recompute uses it.
        ReadPageRatio();
        break;
    case kPrintButton:
        PrintPages();
        break;
    case kSingleScale:
    case kSheetScale:
        TakeScale(id);
        break;
    case kSingleCentre:
    case kSheetCentre:
        s.layout.posX = s.layout.posY = 0;
        break;
    case kGrid:
        s.layout.row = std::clamp(cAIRequester::GetGadgetText(s.panel, kGrid).ToInt(), 1, 9);
        break;
    case kStep:
        // The limit is the count from the latest UpdatePageCount. std::max keeps it from falling
        // below the lower bound, which std::clamp does not allow.
        s.layout.step = std::clamp(cAIRequester::GetGadgetText(s.panel, kStep).ToInt(), 1, std::max(1, s.count));
        break;
    case kNumbers:
        // Flips the stored flag without asking the gadget; ShowValues then sets the gadget to
        // match.
        s.layout.frameNumbers = s.layout.frameNumbers != 0 ? 0 : 1;
        break;
    default:
        break;
    }
}

// count is signed. One unit is one percent of scale, one grid row or one frame of step, so a count
// of 5 takes a ratio of 0.80 to 0.85.
void Stepped(int32_t id, int32_t count) {
    cPrintLayout& l = PrintState().layout;
    if (id == kSingleScaleArrows || id == kSheetScaleArrows)
        l.ratio = std::clamp(l.ratio + count / 100.0, 0.01, 1.5);
    else if (id == kGridArrows)
        l.row = std::clamp(l.row + count, 1, 8);
    else if (id == kStepArrows)
        l.step = std::clamp(l.step + count, 1, std::max(1, PrintState().count));
}

// A drag on the preview moves the picture within the free space of the page.
void Dragged(double x, double y) {
    cPrintState& s = PrintState();
    if (s.pageRatio == 0)
        return;
    const cRect page = PreviewPage(UiScale(kPreviewUnits));
    // Half the free space on each axis, in preview pixels, which is the distance a position change
    // of 1 covers on the whole page. In sheet mode a cell is 1 / row of the page, so its picture
    // moves by that share of the pointer's distance.
    const double freeX = page.width * (1 - s.layout.mapX) / 2, freeY = page.height * (1 - s.layout.mapY) / 2;
    if (freeX <= 0 && freeY <= 0)
        return;
    // Inverts PictureIn, where a larger position means further left. With freeX 50, posX 0 and a
    // drag from 100 to 125, the result is (0 + 100 - 125) / 50 = -0.5, which puts the picture 25
    // to the right. An axis without free space keeps its position, which also avoids dividing by
    // zero.
    if (freeX > 0)
        s.layout.posX = std::clamp((freeX * s.layout.posX + s.dragX - x) / freeX, -1.0, 1.0);
    if (freeY > 0)
        s.layout.posY = std::clamp((freeY * s.layout.posY + s.dragY - y) / freeY, -1.0, 1.0);
    // The next drag event measures from here, so each one adds just its own movement.
    s.dragX = x;
    s.dragY = y;
}

} // namespace
} // namespace nPrintPanelImpl

// A live reference: a change takes effect in the panel at the next Recompute.
cPrintLayout& GetPrintLayout() {
    using namespace nPrintPanelImpl;
    return PrintState().layout;
}

void LoadPrinterSettings() {
    using namespace nPrintPanelImpl;
    cPrintLayout& l = PrintState().layout;
    l.mode = ReadInt(u"Tabs", l.mode) != 0 ? 1 : 0;
    l.frameNumbers = ReadInt(u"Fnum", l.frameNumbers) != 0 ? 1 : 0;
    l.ratio = std::clamp(ReadReal(u"Ratio", l.ratio), 0.01, 1.5);
    l.posX = std::clamp(ReadReal(u"PosX", l.posX), -1.0, 1.0);
    l.posY = std::clamp(ReadReal(u"PosY", l.posY), -1.0, 1.0);
    // Both map values depend on the ratio and the page, so ComputePicture replaces these as soon
    // as a clip with a size is current. Its results can exceed 1, up to the ratio's 1.5.
    l.mapX = std::clamp(ReadReal(u"MapX", l.mapX), 0.0, 1.0);
    l.mapY = std::clamp(ReadReal(u"MapY", l.mapY), 0.0, 1.0);
    // Stored as read; DrawPreview, UpdatePageCount and PrintPages each raise it to at least 1
    // before they use it.
    l.row = ReadInt(u"Row", l.row);
    // Read last, because opening the panel builds it from the mode and values loaded above.
    const cWString display = GetConfigString(cWString(kPrinterSection), cWString(u"Display"), cWString(u"OFF"));
    if (display.EqualsNoCase(u"ON"))
        OpenPrintPanel();
}

void SavePrinterSettings() {
    using namespace nPrintPanelImpl;
    const cPrintLayout& l = PrintState().layout;
    WriteInt(u"Tabs", l.mode);
    WriteInt(u"Fnum", l.frameNumbers);
    WriteReal(u"Ratio", l.ratio);
    WriteReal(u"PosX", l.posX);
    WriteReal(u"PosY", l.posY);
    WriteReal(u"MapX", l.mapX);
    WriteReal(u"MapY", l.mapY);
    WriteInt(u"Row", l.row);
    WriteInt(u"sStep", l.step);
    // Reflects the panel at this moment, so settings saved after ClosePrintPanel record "OFF".
    SetConfigString(cWString(kPrinterSection), cWString(u"Display"), cWString(IsPrintPanelOpen() ? u"ON" : u"OFF"));
}

void OpenPrintPanel() {
    using namespace nPrintPanelImpl;
    cPrintState& s = PrintState();
    // A panel that exists but is not open is opened again as it stands, without a new printer
    // check or rebuild.
    if (s.panel != nullptr) {
        if (s.panel->mOpen)
            cAIRequester::Raise(s.panel, false);
        else
            s.panel->Open();
        return;
    }
    std::string name;
    if (!EnsurePrinter(name)) {
        nUI::WarningDefaultButton(Text(kTextNoPrinter));
        return;
    }
    // Must come before BuildPanel, whose Recompute already needs the ratio for the picture size
    // and preview.
    ReadPageRatio();
    BuildPanel();
}

// The chosen name is not kept here, since ShowValues asks for the current printer itself. The
// cached page ratio is left alone; the panel's setup button reads it again after this call.
void SetupPrinter() {
    using namespace nPrintPanelImpl;
    std::string name;
    ChoosePrinter(name);
}

void RefreshPrintPreview() {
    using namespace nPrintPanelImpl;
    if (IsPrintPanelOpen())
        Recompute();
}

// The panel can exist without being open, so both are tested.
bool IsPrintPanelOpen() {
    using namespace nPrintPanelImpl;
    return PrintState().panel != nullptr && PrintState().panel->mOpen;
}

// Null when no panel exists; otherwise it may be a panel that is not open.
cAIRequester* GetPrintPanel() {
    using namespace nPrintPanelImpl;
    return PrintState().panel;
}

// The pointer is checked for validity before the delete and cleared in either case, so calling
// this twice does no harm.
void ClosePrintPanel() {
    using namespace nPrintPanelImpl;
    cPrintState& s = PrintState();
    if (s.panel != nullptr && IsRequesterValid(s.panel))
        cAIRequester::Delete(s.panel);
    s.panel = nullptr;
}

void ComputePicture() {
    using namespace nPrintPanelImpl;
    cPrintState& s = PrintState();
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0)
        return;
    const double c = double(clip->mWidth) / clip->mHeight;
    const double p = s.pageRatio, r = s.layout.ratio;
    if (p >= c) {
        s.layout.mapY = r;
        s.layout.mapX = p > 0 ? r * c / p : 0;
    } else {
        s.layout.mapX = r;
        s.layout.mapY = r * p / c;
    }
}

void UpdatePageCount() {
    using namespace nPrintPanelImpl;
    cPrintState& s = PrintState();
    const cMultiProject* clip = GetCurrentProject();
    if (s.layout.mode == 0 || clip == nullptr) {
        s.pages = 1;
        s.page = 1;
        return;
    }
    // A selection limits the printed range; without one the whole clip is taken.
    if (!GetFrameRangeForScope(kScopeSelection, s.first, s.last)) {
        s.first = clip->GetFirstFrame();
        s.last = clip->GetLastFrame();
    }
    s.count = std::max(1, s.last - s.first + 1);
    const int32_t row = std::max(1, s.layout.row);
    s.layout.step = std::clamp(s.layout.step, 1, s.count);
    const int32_t perPage = s.layout.step * row * row;
    // Rounds up so a partly filled page counts. Frames 0 to 99 with row 2 and step 3 give perPage
    // 12 and (100 + 11) / 12 = 9 pages; the ninth starts at frame 96 and holds 96 and 99.
    s.pages = std::max(1, (s.count + perPage - 1) / perPage);
    // A smaller selection, larger grid or larger step can leave the current page beyond the end,
    // so it is pulled back.
    s.page = std::clamp(s.page, 1, s.pages);
}

// Prints the current frame or all sheet pages, blocking until the job ends. The steps that can
// fail early come before the cursor and progress are set up; after that there is no return until
// both are undone.
void PrintPages() {
    using namespace nPrintPanelImpl;
    cPrintState& s = PrintState();
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    // What a tool shows over the canvas for a moment (the brush preview) is taken off first.
    GetMainPaintContext().ClearFeedbackRect();
    // Derived again here because the clip or selection may have changed since the last Recompute,
    // and the panel need not be open.
    ComputePicture();
    UpdatePageCount();
    cRGBABlock frame(clip->mWidth, clip->mHeight);
    if (!frame.HasPixels())
        return;
    cPrintJob* job = StartPrintJob();
    if (job == nullptr)
        return;
    int32_t cursor = 0;
    PushCursor(cursor, 2);
    OpenProgress(Text(kTextPrinting));
    const cPrintLayout& l = s.layout;
    bool printed = true;
    if (l.mode == 0) {
        UpdateProgress(1, 3);
        printed = job->StartPage() > 0;
        // Size and centre are fractions of the page. With mapX 0.8 and posX 1 the centre is 0.5 -
        // 0.2 / 2 = 0.4, so the left edge is at 0, as in PictureIn. A frame that cannot be
        // composed leaves the page empty but does not count as a failed print.
        if (printed && ComposeFrame(clip, clip->mCurrentFrame, frame))
            job->DrawImage(&frame, l.mapX, l.mapY, 0.5 - (1 - l.mapX) * l.posX / 2, 0.5 - (1 - l.mapY) * l.posY / 2);
        UpdateProgress(2, 3);
        printed = printed && job->EndPage() > 0;
    } else {
        const int32_t row = std::max(1, l.row), step = std::max(1, l.step);
        const int32_t cells = row * row;
        const double a = 1.0 / (2 * row);
        for (int32_t page = 0; page < s.pages && printed; ++page) {
            printed = job->StartPage() > 0;
            int32_t f = s.first + page * step * cells;
            for (int32_t cell = 0; cell < cells && f <= s.last && printed; ++cell, f += step) {
                const int32_t m = cell % row, line = cell / row;
                const double cx = a + double(m) / row - (1 - l.mapX) * l.posX / (2 * row);
                const double cy = a + double(line) / row - (1 - l.mapY) * l.posY / (2 * row);
                // Drawn whether or not the frame itself can be composed, so the number still marks
                // its cell.
                if (l.frameNumbers != 0)
                    job->DrawText(FormatFrameNumber(f).c_str(), cx - l.mapX / (2 * row), cy + l.mapY / (2 * row));
                if (ComposeFrame(clip, f, frame))
                    job->DrawImage(&frame, l.mapX / row, l.mapY / row, cx, cy);
                UpdateProgress(page * cells + cell + 1, s.pages * cells);
            }
            printed = printed && job->EndPage() > 0;
        }
    }
    // Finish stands first so that it runs even when a page has failed; with the operands swapped,
    // && would skip it.
    printed = job->Finish() && printed;
    // Progress and cursor are restored before the warning appears, so it does not come up under
    // the busy state.
    CloseProgress();
    PopCursor(cursor);
    if (!printed)
        nUI::WarningDefaultButton(Text(kTextNotPrinted));
}

int32_t GetPrintPageCount() {
    using namespace nPrintPanelImpl;
    return PrintState().pages;
}

int32_t GetPrintCurrentPage() {
    using namespace nPrintPanelImpl;
    return PrintState().page;
}

double GetPrintPageRatio() {
    using namespace nPrintPanelImpl;
    return PrintState().pageRatio;
}

// Cases that break have changed the state and go on to Recompute; cases that return have nothing
// left to redraw or have done it themselves.
int64_t PrintPanelEvent(cAIRequester* requester, uint32_t code, void* data) {
    using namespace nPrintPanelImpl;
    cPrintState& s = PrintState();
    switch (code) {
    case kPrintEventCreated:
        s.panel = requester;
        return 1;
    case kPrintEventDeleted:
        // Compared first, so the deletion of an older requester cannot clear the pointer to a
        // newer one.
        if (s.panel == requester)
            s.panel = nullptr;
        return 1;
    case kPrintEventTextEdited:
        // Cleans the text in the record itself. The other gadgets' text passes unchanged.
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr)
            if (change->gadget == kSingleScale || change->gadget == kSheetScale || change->gadget == kGrid ||
                change->gadget == kStep)
                PrintKeepDigits(change->text);
        return 1;
    case kPrintEventRefresh:
        Recompute();
        return 1;
    case kPrintEventSaveLayout:
    case kPrintEventLoadLayout:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            if (code == kPrintEventSaveLayout)
                requester->SaveLayout(*layout->file, layout->section, cWString(u"PrinterPanel-"));
            else
                requester->LoadLayout(*layout->file, layout->section, cWString(u"PrinterPanel-"), false, 0);
        }
        return 1;
    case kPrintEventPressed:
        if (const auto* p = static_cast<const cAIPointerEvent*>(data); p != nullptr) {
            if (p->gadget == kPreview) {
                // The start point for Dragged, which needs a press on the preview before its first
                // movement makes sense.
                s.dragX = p->x;
                s.dragY = p->y;
            } else if (p->gadget == kNextPage) {
                s.page = std::min(s.page + 1, s.pages);
            } else if (p->gadget == kPreviousPage) {
                s.page = std::max(s.page - 1, 1);
            }
        }
        break;
    case kPrintEventReleased:
        if (const auto* p = static_cast<const cAIPointerEvent*>(data); p != nullptr)
            Released(p->gadget);
        break;
    case kPrintEventDragged:
        if (const auto* p = static_cast<const cAIPointerEvent*>(data); p != nullptr && p->gadget == kPreview)
            Dragged(p->x, p->y);
        break;
    case kPrintEventStepped:
        if (const auto* p = static_cast<const cAIPointerEvent*>(data); p != nullptr)
            Stepped(p->gadget, p->value);
        break;
    case kEventChoice:
        // The record holds the gadget first and the chosen index second. Choosing the mode already
        // shown is ignored, which spares a rebuild.
        if (auto* record = static_cast<int32_t*>(data); record != nullptr && record[0] == kModeChoice &&
                                                        (record[1] == 0 || record[1] == 1) &&
                                                        record[1] != s.layout.mode) {
            s.layout.mode = record[1];
            // This deletes the requester the event came from, so it must not be used below.
            // BuildPanel has already run Recompute for the new panel, hence the direct return.
            ClosePrintPanel();
            BuildPanel();
            return 1;
        }
        return 1;
    default:
        return 1;
    }
    if (s.panel != nullptr)
        Recompute();
    return 1;
}
