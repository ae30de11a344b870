/*
 * Keeps one set of connection settings for the whole program and runs the small panel that edits
 * them. Settings are read from the configuration before the panel is built, and the panel's
 * gadgets are filled from that shared record. Presses, drags, typed text and steps arrive at a
 * single event handler, which passes them to helpers that change the record and then refresh the
 * matching field or the curve image. The speed curve is a table derived from a two-coordinate
 * handle, so a change of the handle has to be followed by a rebuild before the curve is drawn or
 * used.
 */
#include "panels/tool/connection_settings.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/gadget_painter.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kTextConnectionTitle = 23100;
constexpr uint32_t kTextSpeedTitle = 23110;
constexpr uint32_t kTextReset = 23111;
constexpr uint32_t kTextSpeed = 23112;
constexpr uint32_t kTextFade = 23113;
constexpr uint32_t kTextOrientation = 23114;
constexpr uint32_t kTextDirection = 23115;
constexpr uint32_t kHelpCurve = 23150;
constexpr uint32_t kHelpReset = 23151;
constexpr uint32_t kHelpSpeed = 23152;
constexpr uint32_t kHelpFade = 23153;
constexpr uint32_t kHelpOrientation = 23154;
constexpr uint32_t kHelpDirection = 23155;
constexpr uint32_t kTextDegrees = 1051;

constexpr uint32_t kConnectionWindowFlags = 0x900010;
constexpr int32_t kConnectionWindowWidth = 191;
constexpr int32_t kConnectionWindowHeight = 205;
const char16_t kConnectionSection[] = u"ConnectionSettings";
const char16_t kConnectionLayoutPrefix[] = u"ConnectionSettings-";

// Layout in interface units: the speed block beside the curve, then three rows under separators.
constexpr int32_t kConnectionMargin = 4;
// Rows are 17 units high and start 19 apart, which leaves a gap of 2 between neighbours.
constexpr int32_t kConnectionRowHeight = 17;
constexpr int32_t kConnectionRowPitch = 19;
constexpr int32_t kCurveSize = 89;
// The curve sits against the right margin: 191 - 89 - 4 = 98. The speed block to its left is then
// 98 - 2 * 4 = 90 units wide.
constexpr int32_t kCurveX = kConnectionWindowWidth - kCurveSize - kConnectionMargin;
constexpr int32_t kLeftWidth = kCurveX - 2 * kConnectionMargin;
constexpr int32_t kHandleWidth = 17;
constexpr int32_t kConnectionLabelX = kConnectionMargin + kHandleWidth + 2;
constexpr int32_t kConnectionFieldWidth = 80;
constexpr int32_t kConnectionFieldX = kConnectionWindowWidth - kConnectionMargin - kConnectionFieldWidth;

constexpr int32_t kCurveSize256 = 256;
constexpr int32_t kCurveMaximum = 255;
constexpr uint32_t kWhite = 0xffffffffu;

// Null while there is no panel. The helpers below test it, because the settings can exist and
// change without a window.
cAIRequester* gConnectionWindow = nullptr;
// There is room for one listener; null means that nobody is told when the panel opens or closes.
void (*gListener)(uint32_t event) = nullptr;

// The integer part of a real, held inside what an int takes.
int32_t IntegerPart(double value) {
    // Written as a negated comparison so that NaN lands here too and gives 0. Converting NaN or a
    // value outside the int range directly would be undefined.
    if (!(value > -2147483648.0)) {
        return value != value ? 0 : INT32_MIN;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    // The conversion cuts toward zero, so 2.9 gives 2 and -2.9 gives -2.
    return int32_t(value);
}

// The remainder of a division by 360 with the sign of the dividend (-725 gives -5, 370 gives 10).
int32_t AngleRemainder(int64_t angle) {
    // The argument is 64 bits wide so that callers can add a step to any stored angle before
    // reducing it; the result lies within -359..359.
    return int32_t(angle % 360);
}

// Every entry strictly between a and b takes the average of the two entries around it, from the middle outward.
void FillSpeedCurveGap(uint8_t* table, int32_t size, int32_t a, int32_t b) {
    while (a != b) {
        // The ends may come in either order, and a curve end can lie outside the table; such a gap
        // is left unfilled instead of being written out of bounds.
        if (a < 0 || a >= size || b < 0 || b >= size) {
            return;
        }
        // The midpoint rounds down, so once the ends are neighbours it equals the lower one. That
        // is what ends both the loop and the recursion.
        const int32_t mid = (a + b) >> 1;
        table[mid] = uint8_t((table[a] + table[b]) / 2);
        if (mid == a || mid == b) {
            return;
        }
        // The recursion takes the part from a to the midpoint and the loop goes on with the rest.
        // For ends 14 and 10, entry 12 is set first, then 14..12 is handled, then 12..10.
        FillSpeedCurveGap(table, size, a, mid);
        a = mid;
    }
}

// Cubic that passes through p0 at t = 0 with slope t1 and through p3 at t = 1 with slope t2. With
// p0 = 0, p3 = 255, t1 = 0 and t2 = 510, a is 0 and b is 255, so t = 0.5 gives 63.75. The
// coefficients are computed in int, so the caller has to keep the tangents small enough not to
// overflow.
double Hermite(int32_t p0, int32_t p3, int32_t t1, int32_t t2, double t) {
    const int32_t a = 2 * p0 - 2 * p3 + t1 + t2;
    const int32_t b = 3 * p3 - 3 * p0 - 2 * t1 - t2;
    return a * t * t * t + b * t * t + t1 * t + p0;
}

void SetField(int32_t id, const cWString& text) {
    if (gConnectionWindow != nullptr) {
        cAIRequester::SetStringGadgetText(gConnectionWindow, id, text);
    }
}

// Fade is stored as a real, but the field shows just its integer part.
void ShowFade() {
    SetField(kConnectionFadeField, Integer(IntegerPart(GetConnectionSettings().Fade)));
}

void RedrawCurve() {
    if (gConnectionWindow != nullptr) {
        DrawSpeedCurve(gConnectionWindow, kConnectionSpeedCurve, GetConnectionSettings().SpeedCurve);
    }
}

// A press or drag in the curve area at (x, y) of its image moves the handle there.
void MoveHandle(cAIRequester* window, double x, double y) {
    int32_t width = 0;
    int32_t height = 0;
    // The size is asked from the gadget and not taken from kCurveSize, so the mapping follows the
    // size it really has. A zero size would otherwise be a divisor.
    if (cAIRequester::GetGadgetSize(window, kConnectionSpeedCurve, &width, &height) == 0 || width <= 0 || height <= 0) {
        return;
    }
    cConnectionSettings& settings = GetConnectionSettings();
    settings.SpeedX = std::clamp(IntegerPart(x / width * 255), 0, 255);
    // Image rows count downward while the curve's values grow upward, hence the flip: the top edge
    // gives 255 and the bottom edge 0. The clamp holds the handle at the border when the pointer
    // is dragged past it.
    settings.SpeedY = std::clamp(IntegerPart(255 - y / height * 255), 0, 255);
    RebuildSpeedCurve();
    RedrawCurve();
}

// Anything that is not one of the two orientation gadgets yields Direction, so call this just for
// the handles and fields of the two angle rows.
int32_t* AngleOf(int32_t gadget) {
    cConnectionSettings& settings = GetConnectionSettings();
    return gadget == kConnectionOrientationHandle || gadget == kConnectionOrientationField ? &settings.Orientation
                                                                                           : &settings.Direction;
}

int32_t FieldOfHandle(int32_t gadget) {
    return gadget == kConnectionOrientationHandle ? kConnectionOrientationField : kConnectionDirectionField;
}

// Takes over a field's text once editing ends, or finishes a click. Fade and the angles are
// written back to their fields, because the stored value can differ from the typed one: an entered
// 370 becomes 10, and a fade of 0 becomes 1.
void ConnectionGadgetReleased(cAIRequester* window, int32_t gadget) {
    cConnectionSettings& settings = GetConnectionSettings();
    const cWString text = cAIRequester::GetGadgetText(window, gadget);
    switch (gadget) {
    case kConnectionFadeField:
        settings.Fade = std::max(text.ToDouble(), 1.0);
        ShowFade();
        break;
    case kConnectionOrientationField:
    case kConnectionDirectionField: {
        int32_t* angle = AngleOf(gadget);
        *angle = AngleRemainder(text.ToInt());
        SetField(gadget, Integer(*angle));
        break;
    }
    case kConnectionSpeedReset:
        // Equal coordinates put the handle on the diagonal, so the reset gives a straight ramp.
        settings.SpeedX = 128;
        settings.SpeedY = 128;
        RebuildSpeedCurve();
        RedrawCurve();
        break;
    case kConnectionSpeedField:
        settings.Speed = std::max(text.ToInt(), 1);
        break;
    case kConnectionOrientationHandle:
    case kConnectionDirectionHandle:
        // Ends what the press on the same handle began: the event handler opened the dial there.
        CloseAngleDial();
        break;
    default:
        break;
    }
}

// Applies one drag step from a handle to its setting and shows the result at once. The step is
// signed; fade and speed stop at 1 going down, while the angles wrap: 350 plus 15 gives 5, and
// -355 minus 10 gives -5.
void DragStep(int32_t gadget, int32_t step) {
    cConnectionSettings& settings = GetConnectionSettings();
    switch (gadget) {
    case kConnectionFadeHandle:
        settings.Fade = std::max(settings.Fade + step, 1.0);
        ShowFade();
        break;
    case kConnectionSpeedHandle:
        settings.Speed = int32_t(std::max<int64_t>(int64_t(settings.Speed) + step, 1));
        SetField(kConnectionSpeedField, Integer(settings.Speed));
        break;
    case kConnectionOrientationHandle:
    case kConnectionDirectionHandle: {
        int32_t* angle = AngleOf(gadget);
        *angle = AngleRemainder(int64_t(*angle) + step);
        SetField(FieldOfHandle(gadget), Integer(*angle));
        // The dial is redrawn only while it is open; the stored angle and its field change either
        // way.
        if (GetAngleDial() != nullptr) {
            DrawAngleDial(*angle);
        }
        break;
    }
    default:
        break;
    }
}

// A handle that sends drag steps while the pointer is dragged from it (the toolkit's mini slider).
void AddHandle(cAIRequester* window, int32_t id, int32_t y) {
    window->AddGadgetKind14(id, cIntRect{false, kConnectionMargin, y, kHandleWidth, kConnectionRowHeight}, cWString());
    StyleAsMiniSlider(cAIRequester::FindGadget(window, id));
}

// One row: the drag handle, its label and the entry, 17 units high.
void AddRow(cAIRequester* window, int32_t y, int32_t handle, int32_t label, uint32_t labelText, int32_t field,
            const cWString& value, uint32_t help) {
    AddHandle(window, handle, y);
    window->AddText(
        label, cIntRect{false, kConnectionLabelX, y, kConnectionFieldX - kConnectionLabelX - 2, kConnectionRowHeight},
        Text(labelText));
    window->AddStringGadget(field, cIntRect{false, kConnectionFieldX, y, kConnectionFieldWidth, kConnectionRowHeight},
                            value);
    window->SetGadgetHelp(field, Text(help), cWString());
}

// Creates the gadgets from the top down, with y as the running position, and fills them from the
// current settings. The heading, reset button, speed label and speed field start at 4, 23, 42 and
// 61 beside the curve; the separators follow at 97, 125 and 153, each with its row 6 units lower.
void LayOut(cAIRequester* window) {
    const cConnectionSettings& s = GetConnectionSettings();
    window->AddArea(kConnectionSpeedCurve, cIntRect{false, kCurveX, kConnectionMargin, kCurveSize, kCurveSize});
    // Dragging the curve's handle relies on reports of a held pointer, which the event handler
    // answers by moving the handle.
    window->SetGadgetHoldReport(kConnectionSpeedCurve, true);
    window->SetGadgetHelp(kConnectionSpeedCurve, Text(kHelpCurve), cWString());

    int32_t y = kConnectionMargin;
    window->AddTextAligned(kConnectionSpeedHeading,
                           cIntRect{false, kConnectionMargin, y, kLeftWidth, kConnectionRowHeight},
                           Text(kTextSpeedTitle), kAlignRight);
    y += kConnectionRowPitch;
    window->AddActionButton(kConnectionSpeedReset,
                            cIntRect{false, kConnectionMargin, y, kLeftWidth, kConnectionRowHeight}, Text(kTextReset));
    window->SetGadgetHelp(kConnectionSpeedReset, Text(kHelpReset), cWString());
    y += kConnectionRowPitch;
    AddHandle(window, kConnectionSpeedHandle, y);
    window->AddText(
        kConnectionSpeedLabel,
        cIntRect{false, kConnectionLabelX, y, kCurveX - kConnectionLabelX - kConnectionMargin, kConnectionRowHeight},
        Text(kTextSpeed));
    y += kConnectionRowPitch;
    window->AddStringGadget(kConnectionSpeedField,
                            cIntRect{false, kConnectionMargin, y, kLeftWidth, kConnectionRowHeight}, Integer(s.Speed));
    window->SetGadgetHelp(kConnectionSpeedField, Text(kHelpSpeed), cWString());

    y = kConnectionMargin + kCurveSize + 4;
    const int32_t separatorWidth = kConnectionWindowWidth - 2 * kConnectionMargin;
    window->AddSeparator(kConnectionFadeSeparator, 0, cIntRect{false, kConnectionMargin, y, separatorWidth, 4},
                         cWString());
    y += 6;
    AddRow(window, y, kConnectionFadeHandle, kConnectionFadeLabel, kTextFade, kConnectionFadeField,
           Integer(IntegerPart(s.Fade)), kHelpFade);
    y += kConnectionRowPitch + 3;
    window->AddSeparator(kConnectionOrientationSeparator, 0, cIntRect{false, kConnectionMargin, y, separatorWidth, 4},
                         cWString());
    y += 6;
    AddRow(window, y, kConnectionOrientationHandle, kConnectionOrientationLabel, kTextOrientation,
           kConnectionOrientationField, Integer(s.Orientation), kHelpOrientation);
    window->SetStringGadgetSuffix(kConnectionOrientationField, Text(kTextDegrees));
    y += kConnectionRowPitch + 3;
    window->AddSeparator(kConnectionDirectionSeparator, 0, cIntRect{false, kConnectionMargin, y, separatorWidth, 4},
                         cWString());
    y += 6;
    AddRow(window, y, kConnectionDirectionHandle, kConnectionDirectionLabel, kTextDirection, kConnectionDirectionField,
           Integer(s.Direction), kHelpDirection);
    window->SetStringGadgetSuffix(kConnectionDirectionField, Text(kTextDegrees));
    // Drawn last, since the image is sized from the curve's gadget, which must exist by then.
    DrawSpeedCurve(window, kConnectionSpeedCurve, s.SpeedCurve);
}

int32_t ReadInteger(const char16_t* key, const char16_t* defaultValue) {
    return GetConfigString(cWString(kConnectionSection), cWString(key), cWString(defaultValue)).ToInt();
}

void WriteInteger(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kConnectionSection), cWString(key), Integer(value));
}

} // namespace

// The record is made on first use and lives until the program ends. The table starts as the ramp
// 0..255, so it can be read even before any settings were loaded.
cConnectionSettings& GetConnectionSettings() {
    static cConnectionSettings settings = [] {
        cConnectionSettings made;
        for (int32_t i = 0; i < 256; ++i) {
            made.SpeedCurve[i] = uint8_t(i);
        }
        return made;
    }();
    return settings;
}

// Fills the table by sampling x and y of a cubic and storing y at index x, then closing the gaps
// between samples. The table must hold size entries. Fewer than three are refused, because the
// last entry is computed from the two before it. Where samples share an index, the later one wins.
void BuildSpeedCurve(int32_t x0, int32_t y0, int32_t x3, int32_t y3, int32_t t1x, int32_t t1y, int32_t t2x, int32_t t2y,
                     uint8_t* table, int32_t size, int32_t maximum) {
    if (table == nullptr || size < 3) {
        return;
    }
    const auto inside = [size](int32_t x) { return x >= 0 && x < size; };
    if (inside(x0)) {
        table[x0] = uint8_t(std::clamp(y0, 0, 255));
    }
    if (inside(x3)) {
        table[x3] = uint8_t(std::clamp(y3, 0, 255));
    }
    int32_t previous = x0;
    int32_t furthest = 0;
    for (double t = 0; t <= 1; t += 0.01) {
        const int32_t xi = std::clamp(IntegerPart(Hermite(x0, x3, t1x, t2x, t)), 0, size - 1);
        const int32_t yi = std::clamp(IntegerPart(Hermite(y0, y3, t1y, t2y, t)), 0, maximum);
        table[xi] = uint8_t(std::clamp(yi, 0, 255));
        // On a flat or quick stretch x can jump several entries between two samples; the skipped
        // ones are interpolated between the new sample and the previous one.
        if (xi != previous) {
            FillSpeedCurveGap(table, size, xi, previous);
        }
        furthest = std::max(furthest, xi);
        previous = xi;
    }
    // Adding 0.01 repeatedly does not land exactly on 1, so sampling can stop short of the end.
    // With the handle at 128, 128 the sample near t = 0.99 falls on entry 252, and the rest up to
    // 255 is filled here.
    if (furthest != size - 1 && previous != x3) {
        FillSpeedCurveGap(table, size, previous, x3);
    }
    // The last entry continues the slope of its two neighbours, replacing the end value set above.
    // For 253 and 254 this gives 2 * 254 - 253 = 255.
    const int32_t last = 2 * table[size - 2] - table[size - 3];
    table[size - 1] = uint8_t(std::clamp(std::min(last, maximum), 0, 255));
}

// Has to run after each change of SpeedX or SpeedY, as the table does not follow them by itself.
// The two tangents add up to 510, which cancels the cubic term and leaves a quadratic curve from
// (0, 0) to (255, 255) with the handle as its control point: the curve is pulled toward the handle
// without passing through it. Equal coordinates give the diagonal.
void RebuildSpeedCurve() {
    cConnectionSettings& s = GetConnectionSettings();
    // The handle is kept as stored; the curve, long saturated by then, takes it within +-2^28 so that the tangents
    // stay in the int range (a stored 2147483647 overflowed them).
    constexpr int32_t kMostHandle = 1 << 28;
    const int32_t x = std::clamp(s.SpeedX, -kMostHandle, kMostHandle);
    const int32_t y = std::clamp(s.SpeedY, -kMostHandle, kMostHandle);
    BuildSpeedCurve(0, 0, 255, 255, 2 * x, 2 * y, 510 - 2 * x, 510 - 2 * y, s.SpeedCurve, kCurveSize256,
                    kCurveMaximum);
}

// Paints the curve as the border between black above and white below. The table is indexed up to
// 254 at most, so it needs the full range of a speed curve. If the gadget has no size or the image
// cannot be made, the gadget keeps what it shows.
void DrawSpeedCurve(cAIRequester* window, int32_t gadget, const uint8_t* table) {
    int32_t width = 0;
    int32_t height = 0;
    if (window == nullptr || table == nullptr || cAIRequester::GetGadgetSize(window, gadget, &width, &height) == 0 ||
        width <= 0 || height <= 0) {
        return;
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height, 0);
    if (image == nullptr) {
        return;
    }
    if (!image->HasPixels()) {
        delete image;
        return;
    }
    image->Fill(&kWhite);
    for (int32_t i = 0; i < width; ++i) {
        // Columns are spread over the table: at a width of 89, column 44 reads entry 126 and the
        // last column, 88, reads entry 252.
        const int32_t v = table[IntegerPart(double(i) / width * 255)];
        // Counts the black rows from the top. At a height of 89, a value of 255 leaves none, 128
        // gives 44 and 0 blackens the whole column.
        const int32_t n = std::min(IntegerPart(height - v / 255.0 * height), height);
        for (int32_t y = 0; y < n; ++y) {
            image->At(i, y) = cRGBAPixel{0, 0, 0, 255};
        }
    }
    // The image goes to the gadget here and is not deleted by this function; the early exit above
    // deletes it because it was never handed over.
    cAIRequester::SetGadgetImage(window, gadget, image, 0);
}

// The curve is rebuilt before the panel is created, because the layout draws the table and copies
// the values into the fields. The default handle of 0, 0 lies on the diagonal and so stands for a
// straight ramp, as the reset does.
void LoadConnectionSettings() {
    cConnectionSettings& s = GetConnectionSettings();
    s.Fade = ReadInteger(u"Fade", u"500.00");
    s.Orientation = ReadInteger(u"Orientation", u"45");
    s.Direction = ReadInteger(u"Direction", u"0");
    s.Speed = ReadInteger(u"Speed", u"60");
    s.SpeedX = ReadInteger(u"SpeedX", u"0");
    s.SpeedY = ReadInteger(u"SpeedY", u"0");
    RebuildSpeedCurve();
    CreateConnectionSettingsPanel();
}

// Removes the panel, then writes the values from the record, not from the gadgets. Fade loses its
// fraction here, and the curve table is not stored since loading rebuilds it from the handle.
void SaveConnectionSettings() {
    DeleteConnectionSettingsPanel();
    const cConnectionSettings& s = GetConnectionSettings();
    WriteInteger(u"Fade", IntegerPart(s.Fade));
    WriteInteger(u"Orientation", s.Orientation);
    WriteInteger(u"Direction", s.Direction);
    WriteInteger(u"Speed", s.Speed);
    WriteInteger(u"SpeedX", s.SpeedX);
    WriteInteger(u"SpeedY", s.SpeedY);
}

// Receives everything the toolkit reports for the panel. It returns 0 only for a close request,
// which it carries out itself, and 1 for the other events.
int64_t ConnectionSettingsPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    // What data points to depends on the code, so this pointer may be used only in the pointer
    // cases below; text and layout events cast data to their own records.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        gConnectionWindow = window;
        break;
    case kEventDeleted:
        // The comparison keeps the deletion of some other window from clearing the current panel.
        if (gConnectionWindow == window) {
            gConnectionWindow = nullptr;
        }
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            // The text is filtered in place while typing. Fade and speed have a minimum of 1 and
            // need no sign, while the angles may be negative.
            if (change->gadget == kConnectionFadeField || change->gadget == kConnectionSpeedField) {
                KeepDigits(change->text);
            } else if (change->gadget == kConnectionOrientationField || change->gadget == kConnectionDirectionField) {
                KeepSignedInteger(change->text);
            }
        }
        break;
    case kEventOpened:
    case kEventClosed:
        if (gListener != nullptr) {
            gListener(code);
        }
        break;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->LoadLayout(*layout->file, layout->section, cWString(kConnectionLayoutPrefix), false, 0);
        }
        break;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->SaveLayout(*layout->file, layout->section, cWString(kConnectionLayoutPrefix));
        }
        break;
    case kEventPressed:
        if (pointer == nullptr) {
            break;
        }
        if (pointer->gadget == kConnectionOrientationHandle || pointer->gadget == kConnectionDirectionHandle) {
            // The dial opens at the stored angle; drag steps then redraw it, and the release
            // closes it.
            OpenAngleDial(window, pointer->gadget, *AngleOf(pointer->gadget));
        } else if (pointer->gadget == kConnectionSpeedCurve) {
            MoveHandle(window, pointer->x, pointer->y);
        }
        break;
    case kEventReleased:
        if (pointer != nullptr) {
            ConnectionGadgetReleased(window, pointer->gadget);
        }
        break;
    case kEventHeld:
        if (pointer != nullptr && pointer->gadget == kConnectionSpeedCurve) {
            MoveHandle(window, pointer->x, pointer->y);
        }
        break;
    case kEventDragStep:
        if (pointer != nullptr) {
            DragStep(pointer->gadget, pointer->value);
        }
        break;
    default:
        break;
    }
    return 1;
}

// Does nothing while a panel exists, so repeated calls do not build a second one. If the window
// cannot be created, gConnectionWindow is not set here and a later call can try again.
void CreateConnectionSettingsPanel() {
    if (gConnectionWindow != nullptr) {
        return;
    }
    cAIRequester* window =
        CreateChildRequester(cIntRect{false, 0, 0, kConnectionWindowWidth, kConnectionWindowHeight},
                             kConnectionWindowFlags, Text(kTextConnectionTitle), ConnectionSettingsPanelEvent);
    if (window == nullptr) {
        return;
    }
    // Set before the layout, so that helpers going through gConnectionWindow find the window from
    // then on.
    gConnectionWindow = window;
    LayOut(window);
}

void OpenConnectionSettingsPanel() {
    ShowPanelWindow(gConnectionWindow, &CreateConnectionSettingsPanel);
}

// Closing leaves the settings as they are: edits were stored as they were made, so there is
// nothing to confirm or undo.
void CloseConnectionSettingsPanel() {
    if (gConnectionWindow != nullptr) {
        gConnectionWindow->Close();
    }
}

void DeleteConnectionSettingsPanel() {
    DeletePanelWindow(gConnectionWindow);
}

cAIRequester* GetConnectionSettingsWindow() {
    return gConnectionWindow;
}

// Replaces the previous listener; null removes it. The listener gets the event code, kEventOpened
// or kEventClosed.
void SetConnectionSettingsPanelListener(void (*listener)(uint32_t event)) {
    gListener = listener;
}
