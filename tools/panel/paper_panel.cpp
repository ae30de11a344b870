/*
 * Runs the paper panel as one window whose events arrive in PaperPanelCallback, which hands them
 * to small helpers working on the single state record gPaperPanel. Presses and drags pick the
 * current paper, fields and steps alter the shared PaperSettings, and the release passes the
 * result to ApplyPaper. Drawing goes the other way: the papers come from GetVisiblePapers and are
 * painted, from the scroll position on, into an image owned by the grid gadget. That image goes
 * with its gadget, so code that removes the gadgets must also clear the grid pointer before
 * anything draws again.
 */
#include "tools/panel/paper_panel.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "formats/image_files.h"
#include "formats/probe/thumbnail_scaling.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "image/resample.h"
#include "image/rgba_block.h"
#include "tools/framework/paper.h"

namespace {

// Toolkit events of the panel.
constexpr uint32_t kPaperEventCreated = 100;
constexpr uint32_t kPaperEventDestroyed = 101;
constexpr uint32_t kPaperEventCloseAsked = 104;
constexpr uint32_t kPaperEventBounds = 105;
constexpr uint32_t kPaperEventTextEdited = 106;
constexpr uint32_t kPaperEventSizeLimits = 107;
constexpr uint32_t kPaperEventRebuild = 123;
constexpr uint32_t kPaperEventOpened = 128;
constexpr uint32_t kPaperEventClosed = 129;
constexpr uint32_t kPaperEventPressed = 200;
constexpr uint32_t kPaperEventReleased = 201;
constexpr uint32_t kPaperEventCancelled = 202;
constexpr uint32_t kPaperEventHeld = 209;
constexpr uint32_t kPaperEventStep = 212;
constexpr uint32_t kPaperEventScrollMoving = 213;
constexpr uint32_t kPaperEventScrollReleased = 214;
constexpr uint32_t kPaperEventWheel = 260;
// The answer to a wheel event, whichever way the wheel turned; other events are answered with 1,
// or with 0 when closing is asked.
constexpr int64_t kPaperEventTaken = 42;

// Texts.
constexpr uint32_t kTextPaperTitle = 22700;
constexpr uint32_t kTextPaperHardness = 22710;
constexpr uint32_t kTextPaperInvert = 22711;
constexpr uint32_t kTextPaperNew = 22720;
constexpr uint32_t kTextPaperSelect = 22721;
constexpr uint32_t kTextPaperMore = 22722;
constexpr uint32_t kTextPaperDelete = 22723;
constexpr uint32_t kTextPaperSize = 22730;
constexpr uint32_t kTextPaperFlipX = 22731;
constexpr uint32_t kTextPaperAngle = 22733;
constexpr uint32_t kTextPaperAll = 22735;
constexpr uint32_t kTextPaperGridTip = 22750;
constexpr uint32_t kTextPaperHardnessTip = 22752;
constexpr uint32_t kTextPaperInvertTip = 22753;
constexpr uint32_t kTextPaperSizeTip = 22760;
constexpr uint32_t kTextPaperFlipXTip = 22761;
constexpr uint32_t kTextPaperFlipYTip = 22762;
constexpr uint32_t kTextPaperAngleTip = 22763;
constexpr uint32_t kTextPaperFlipY = 1044;
constexpr uint32_t kTextPercent = 1050;
constexpr uint32_t kTextDegree = 1051;

// Labels beside the fields and toggles.
constexpr int32_t kHardnessLabel = 11;
// Each label takes the id after its field or toggle (20 and 21, 60 and 61), so a new gadget id in
// the header must leave that number free.
constexpr int32_t kInvertLabel = 21;
constexpr int32_t kSizeLabel = 61;
constexpr int32_t kFlipXLabel = 64;
constexpr int32_t kAngleLabel = 66;
constexpr int32_t kFlipYLabel = 69;

// The window (interface units) and its layout.
constexpr int32_t kPanelX = 50;
constexpr int32_t kPanelY = 50;
// With kPanelHeight this is a size that LimitSize leaves unchanged: 348 is 4 cells of 79 plus 32,
// and 311 is 2 cells of 94 plus 123. If the cell size or the margins there change, these numbers
// have to follow.
constexpr int32_t kPanelWidth = 348;
constexpr int32_t kPanelHeight = 311;
constexpr uint32_t kPanelFlags = 0x900050;
constexpr int32_t kRow = 17;
// Rows follow each other every 19 units, kRow plus this gap; the settings rows and the height of
// the grid are both reckoned from it.
constexpr int32_t kRowGap = 2;
constexpr int32_t kLabelWidth = 68;
constexpr int32_t kPaperLabelGap = 3;
constexpr int32_t kScrollerWidth = 17;
// Pixels, whatever the interface scale; DrawCell stretches the kept thumbnail to 71 units when it
// paints.
constexpr int32_t kThumbnailSide = 64;
// As wide as the cell; the 15 units left of the cell's height of 94 hold the name.
constexpr int32_t kSquare = 79;
constexpr const char16_t kPaperLayoutPrefix[] = u"Paper-";
// The scheme colour of texts outside gadgets.
constexpr int32_t kSchemeGadgetTextOutside = 18;
constexpr int32_t kMenuSelectId = 1;
constexpr int32_t kMenuDeleteId = 2;
// Used only in the menu of a paper. The menu beyond the last paper has "new" as its single entry
// and gives it kMenuSelectId.
constexpr int32_t kMenuNewId = 10;

// What has to outlast a single event. Deleting the window clears panel, grid and shown but leaves
// the scroll position and the listener, so a panel created later carries on with both.
struct cPaperPanelState {
    cAIRequester* panel = nullptr;
    cRGBABlock* grid = nullptr; // owned by the grid gadget
    // Kept at 1 or more, because positions are divided by it.
    int32_t columns = 1;
    // Rows that are painted, not rows that fit: BuildPaperPanel counts two more than the full
    // ones.
    int32_t rows = 1;
    // Index of the paper in the top left cell, counted in papers. The scroller counts rows, so the
    // value is divided by columns on the way there and multiplied on the way back.
    int32_t scroll = 0;
    // 1 from the opened event to the closed one; the window can exist while this is 0.
    int32_t shown = 0;
    tPaperPanelStateListener listener = nullptr;
};
cPaperPanelState gPaperPanel;

// Signed on purpose: callers subtract the scroll position from it and compare it with indexes that
// may be -1.
int32_t VisibleCount() {
    return int32_t(GetVisiblePapers().size());
}

void Report(uint32_t event) {
    if (gPaperPanel.listener != nullptr)
        gPaperPanel.listener(event);
}

// With no current paper the title is the bare text. DrawPaperGrid calls this, so a change of paper
// that redraws the grid renames the window too.
void SetPanelTitle() {
    cAIRequester* panel = GetPaperPanel();
    if (panel == nullptr)
        return;
    cWString title = GetLocalizedText(kTextPaperTitle);
    if (const cPaperEntry* current = GetCurrentPaper())
        title += u" : " + GetPaperDisplayName(*current);
    cAIRequester::SetTitle(panel, title);
}

void SetPaperScroller() {
    cAIRequester* panel = GetPaperPanel();
    // After a change of bounds the window stands without gadgets until it is rebuilt, so the
    // scroller may be missing.
    if (panel == nullptr || !panel->HasGadget(kPaperScroller))
        return;
    const int32_t columns = std::max(gPaperPanel.columns, 1);
    // Rows of papers rounded up, plus rows - 1, so that the last row can be scrolled to the top.
    // With 13 papers, 4 columns and 4 rows this is (13 + 15) / 4 = 7, and 7 - 4 leaves 3, the
    // index of the last row.
    const int32_t total = (VisibleCount() + gPaperPanel.rows * columns - 1) / columns;
    panel->SetScrollerValues(kPaperScroller, total, gPaperPanel.rows, gPaperPanel.scroll / columns);
}

cWString CollectionLabel() {
    const cWString& collection = GetPaperCollection();
    // An empty name means that no single collection is chosen, the same convention
    // ChooseCollection uses.
    return collection.IsEmpty() ? GetLocalizedText(kTextPaperAll) : collection;
}

// A grey thumbnail of the paper's file, at most 64 x 64.
void MakeThumbnail(cPaperEntry& entry) {
    // Called when a cell is first painted, so a long list does not load all its images at once. If
    // the file cannot be loaded the thumbnail stays null and the cell shows its frame and name.
    cRGBABlock* image = LoadImageFile(entry.path);
    if (image == nullptr)
        return;
    // A small image becomes the thumbnail itself and must not be deleted; a larger one is replaced
    // by its reduced copy and freed at once, even when the reduction fails.
    cRGBABlock* thumbnail = image;
    if (image->Width() > kThumbnailSide || image->Height() > kThumbnailSide) {
        thumbnail = MakeThumbnail(image, kThumbnailSide);
        delete image;
        if (thumbnail == nullptr)
            return;
    }
    for (int32_t y = 0; y < thumbnail->Height(); ++y) {
        cRGBAPixel* p = thumbnail->Row(y);
        for (int32_t x = 0; x < thumbnail->Width(); ++x) {
            // The plain mean of the three channels, summed as integers so that it cannot overflow
            // a byte: 30, 60 and 90 give 60. Alpha stays as it was.
            const uint8_t grey = uint8_t((int32_t(p[x].b) + p[x].g + p[x].r) / 3);
            p[x].r = p[x].g = p[x].b = grey;
        }
    }
    // The entry keeps the block from here on, and DrawCell finds it there next time.
    entry.thumbnail = thumbnail;
}

// Both corners belong to the rectangle, so equal coordinates give a line one pixel wide. Clamping
// keeps cells that hang over the edge inside the image; a rectangle wholly outside ends up with
// its second corner before the first, and the loops do nothing.
void FillRect(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel& colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image->Width() - 1);
    y1 = std::min(y1, image->Height() - 1);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            image->At(x, y) = colour;
}

void DrawCell(cRGBABlock* image, cPaperEntry& entry, bool current, int32_t left, int32_t top) {
    // At scale 1 a row through the middle of the current cell reads: blue at 0 and 1, the frame at
    // 2, blue at 3, the thumbnail from 4 to 74, blue at 75, the frame at 76, blue at 77 and 78.
    // The highlight fills the whole square, so it has to come before the frame and the thumbnail.
    const int32_t square = UiScale(kSquare);
    if (current)
        FillRect(image, left, top, left + square - 1, top + square - 1, cRGBAPixel{0, 0, 255, 255});
    // The frame 2 units inside the square.
    const int32_t inset = UiScale(2);
    const cRGBAPixel frame{96, 96, 96, 255};
    const int32_t fx0 = left + inset;
    const int32_t fy0 = top + inset;
    const int32_t fx1 = left + square - 1 - inset;
    const int32_t fy1 = top + square - 1 - inset;
    FillRect(image, fx0, fy0, fx1, fy0, frame);
    FillRect(image, fx0, fy1, fx1, fy1, frame);
    FillRect(image, fx0, fy0, fx0, fy1, frame);
    FillRect(image, fx1, fy0, fx1, fy1, frame);
    if (entry.thumbnail == nullptr)
        MakeThumbnail(entry);
    if (entry.thumbnail != nullptr) {
        const int32_t side = UiScale(71);
        cRGBABlock scaled(side, side);
        if (scaled.HasPixels()) {
            ResampleInto(entry.thumbnail, &scaled);
            // The lower rows can reach past the image, so the copy is clipped to the destination.
            scaled.CopyRectClipDst(0, 0, image, left + UiScale(4), top + UiScale(4), side, side);
        }
    }
    const cWString name = GetPaperDisplayName(entry);
    const int32_t width = MeasureText(name.Text(), name.Length());
    // Centred under the square: a name 39 pixels wide starts at (79 - 39) / 2 + 2 = 22 at scale 1.
    // A name wider than the square starts at the left instead, so that its beginning stays
    // readable.
    const int32_t x = left + (width < square ? (square - width) / 2 : 0) + UiScale(2);
    const int32_t y = top + UiScale(81) + UiScale(8);
    // The last four values bound the text to its own cell, which keeps a long name out of the
    // neighbouring one.
    DrawTextLine(name.Text(), image, GetSchemeColor(kSchemeGadgetTextOutside), x, y, left, top,
                 left + UiScale(kPaperCellWidth) - 1, top + UiScale(kPaperCellHeight) - 1);
}

void ApplyCurrent() {
    // Passes the current paper on together with whatever PaperSettings holds, so a new value has
    // to be stored before this is called.
    ApplyPaper(GetCurrentPaper());
    RefreshPaper();
}

void RedrawGridAndScroller() {
    // For changes of the position or of the number of papers. When only the current paper changes,
    // DrawPaperGrid alone is enough, since the scroller's values stay the same.
    DrawPaperGrid(gPaperPanel.scroll, gPaperPanel.grid);
    SetPaperScroller();
}

// Turns a position in the grid into an index of the visible papers, or -1 without an image. With 4
// columns, scroll 4 and scale 1, the point 188, 100 is column 2 of the second row: 4 + 1 * 4 + 2 =
// 10. The result can lie beyond the last paper, so callers check it against the count.
int32_t CellIndexAt(double px, double py) {
    const cRGBABlock* grid = gPaperPanel.grid;
    if (grid == nullptr)
        return -1;
    const int32_t x = std::clamp(int32_t(px), 0, std::max(grid->Width() - 1, 0));
    const int32_t y = std::clamp(int32_t(py), 0, std::max(grid->Height() - 1, 0));
    return gPaperPanel.scroll + (y / UiScale(kPaperCellHeight)) * gPaperPanel.columns + x / UiScale(kPaperCellWidth);
}

void GridPressed(const cAIPointerEvent& event) {
    const int32_t index = CellIndexAt(event.x, event.y);
    const int32_t count = VisibleCount();
    if (index < 0)
        return;
    // Beyond the last paper there is nothing to select or delete, so either button gets the short
    // menu.
    if (index >= count) {
        cAIMenu menu;
        menu.AddItem(GetLocalizedText(kTextPaperNew), kMenuSelectId, 0, nullptr, nullptr);
        if (menu.Popup(-1) == kMenuSelectId)
            CreatePaperFromImage();
        return;
    }
    cPaperEntry* pressed = GetVisiblePapers()[size_t(index)];
    // Bit 2 is the second button. It opens the menu and leaves the current paper alone until an
    // entry is chosen.
    if ((event.buttons & 2) != 0) {
        cAIMenu menu;
        menu.AddItem(GetLocalizedText(kTextPaperSelect), kMenuSelectId, 0, nullptr, nullptr);
        menu.PushPath(GetLocalizedText(kTextPaperMore));
        // Installed papers show the entry greyed out; the user's own get it in red.
        menu.AddItem(GetLocalizedText(kTextPaperDelete), kMenuDeleteId,
                     pressed->installed != 0 ? kMenuItemDisabled : kMenuItemRed, nullptr, nullptr);
        menu.PopPath();
        menu.AddItem(GetLocalizedText(kTextPaperNew), kMenuNewId, 0, nullptr, nullptr);
        switch (menu.Popup(-1)) {
        case kMenuSelectId:
            // Selecting changes the current paper and the picture only. ApplyPaper is reached when
            // Released handles the grid gadget.
            SetCurrentPaper(pressed);
            DrawPaperGrid(gPaperPanel.scroll, gPaperPanel.grid);
            break;
        case kMenuDeleteId:
            // A deletion changes the count, hence the scroller, and may change which paper is
            // current, so the result is applied at once. A false result leaves everything as it
            // was.
            if (DeletePaper(pressed)) {
                RedrawGridAndScroller();
                ApplyCurrent();
            }
            break;
        case kMenuNewId:
            // No redraw is needed here: CreatePaperFromImage brings the new paper into the grid
            // and applies it itself.
            CreatePaperFromImage();
            break;
        default:
            break;
        }
        return;
    }
    SetCurrentPaper(pressed);
    DrawPaperGrid(gPaperPanel.scroll, gPaperPanel.grid);
}

void GridDragged(const cAIPointerEvent& event) {
    const cRGBABlock* grid = gPaperPanel.grid;
    if (grid == nullptr)
        return;
    // Two strips of 2 units at the lower and upper edge scroll instead of selecting, one row for
    // each held event.
    const int32_t edge = UiScale(2);
    if (event.y > grid->Height() - 1 - edge) {
        // Scrolls on while more papers follow than the painted rows hold. With 4 rows of 4 and 20
        // papers, 16 < 20 moves the scroll to 4; then 16 < 16 fails and it stays.
        if (gPaperPanel.rows * gPaperPanel.columns < VisibleCount() - gPaperPanel.scroll) {
            gPaperPanel.scroll += gPaperPanel.columns;
            RedrawGridAndScroller();
        }
        return;
    }
    if (event.y < edge) {
        ScrollPapersUp();
        return;
    }
    const int32_t count = VisibleCount();
    // An empty list has no index to clamp to: the range 0 to -1 is not valid for std::clamp.
    if (count == 0)
        return;
    // Past the last paper the drag holds on to that last one. As with a press, nothing is applied
    // before the release.
    const int32_t index = std::clamp(CellIndexAt(event.x, event.y), 0, count - 1);
    SetCurrentPaper(GetVisiblePapers()[size_t(index)]);
    DrawPaperGrid(gPaperPanel.scroll, gPaperPanel.grid);
}

void ChooseCollection(cAIRequester* panel) {
    const cWStringList names = ListPaperCollections();
    cAIMenu menu;
    for (int32_t i = 0; i < names.Count(); ++i) {
        // Entry 0 stands for all papers and is marked while no collection is set; the others are
        // matched by name without regard to case. The position in the list doubles as the menu id.
        const bool marked = i == 0 ? GetPaperCollection().IsEmpty() : names[i].EqualsNoCase(GetPaperCollection());
        menu.AddItem(names[i], i, kMenuItemNoSplit | (marked ? kMenuItemMarked : 0), nullptr, nullptr);
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, panel, kPaperCollectionField);
    // A result that is no position in the list changes nothing.
    if (chosen < 0 || chosen >= names.Count())
        return;
    SelectPaperCollection(chosen == 0 ? cWString() : names[chosen]);
    // The old position belongs to another list and could lie beyond the end of the new one.
    gPaperPanel.scroll = 0;
    RedrawGridAndScroller();
    panel->SetGadgetLabel(kPaperCollectionField, CollectionLabel());
}

// Drops everything but digits and the characters in allowed; null means digits only. It works on
// single characters and does not check the number as a whole, so "1.2.3" passes with a point
// allowed. The real conversion waits for the release.
void KeepCharacters(cWString& text, const char16_t* allowed) {
    cWString kept;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if ((c >= u'0' && c <= u'9') || (allowed != nullptr && cWString(allowed).FindChar(c) >= 0))
            kept += c;
    }
    text = kept;
}

void ShowHardness(cAIRequester* panel) {
    cAIRequester::SetStringGadgetText(panel, kPaperHardnessField, cWString::Format(u"%d", PaperSettings().hardness));
}

// Size is kept as a factor and shown in percent: 2.5 reads "250.00".
void ShowSize(cAIRequester* panel) {
    cAIRequester::SetStringGadgetText(panel, kPaperSizeField, cWString::Format(u"%.02f", PaperSettings().size * 100));
}

void ShowAngle(cAIRequester* panel) {
    cAIRequester::SetStringGadgetText(panel, kPaperAngleField, cWString::Format(u"%.02f", PaperSettings().angle));
}

// Stores what the gadget now says, then applies the paper. Values are written back to their field
// after clamping, so the field shows what was really stored. The grid and the step buttons bring
// no value: the press, drag or steps before have already changed the state and only the applying
// is left.
void Released(cAIRequester* panel, int32_t gadget) {
    cPaperSettings& p = PaperSettings();
    switch (gadget) {
    case kPaperGridId:
    case kPaperHardnessSteps:
    case kPaperSizeSteps:
        break;
    case kPaperHardnessField:
        p.hardness = std::clamp(cAIRequester::GetGadgetText(panel, kPaperHardnessField).ToInt(), 0, 100);
        ShowHardness(panel);
        break;
    case kPaperSizeField:
        // Percent to factor, held between 1 % and 1000 %: "5000" gives 50, becomes 10 and shows as
        // "1000.00".
        p.size = std::clamp(cAIRequester::GetGadgetText(panel, kPaperSizeField).ToDouble() * 0.01, 0.01, 10.0);
        ShowSize(panel);
        break;
    case kPaperAngleField:
        // Angles are not limited or wrapped; 725 stays 725.
        p.angle = cAIRequester::GetGadgetText(panel, kPaperAngleField).ToDouble();
        ShowAngle(panel);
        break;
    case kPaperInvertToggle:
        // The setting leads and the gadget follows, so the two cannot drift apart.
        p.invert = !p.invert;
        cAIRequester::SelectGadget(panel, kPaperInvertToggle, p.invert);
        break;
    case kPaperFlipXToggle:
        p.flipX = !p.flipX;
        cAIRequester::SelectGadget(panel, kPaperFlipXToggle, p.flipX);
        break;
    case kPaperFlipYToggle:
        p.flipY = !p.flipY;
        cAIRequester::SelectGadget(panel, kPaperFlipYToggle, p.flipY);
        break;
    case kPaperAngleDial:
        CloseAngleDial();
        break;
    // Other gadgets, such as the collection field, must not apply a paper on release, hence return
    // and not break.
    default:
        return;
    }
    ApplyCurrent();
}

// Changes the setting and its field while the button is still held. Nothing is applied here, which
// spares the work for each step; Released does it once at the end.
void Stepped(cAIRequester* panel, int32_t gadget, int32_t step) {
    cPaperSettings& p = PaperSettings();
    if (gadget == kPaperHardnessSteps) {
        p.hardness = std::clamp(p.hardness + step, 0, 100);
        ShowHardness(panel);
    } else if (gadget == kPaperSizeSteps) {
        // One step is one percent: 2.5 and a step of 3 give 2.53, shown as "253.00".
        p.size = std::clamp(p.size + step * 0.01, 0.01, 10.0);
        ShowSize(panel);
    } else if (gadget == kPaperAngleDial) {
        p.angle += step;
        ShowAngle(panel);
        // The open dial is drawn again so that it follows the value just stored.
        DrawAngleDial(p.angle);
    }
}

// Adjusts a proposed size in place. The sums are done in interface units and scaled back at the
// end, so the snapping is the same at each scale.
void LimitSize(cAIRequester* panel, cAILayoutRect& rect) {
    const int32_t unit = std::max(GetUiScale(), 1);
    int32_t width = rect.width / unit;
    int32_t height = rect.height / unit;
    if (panel->mBin != nullptr) {
        // Inside a bin the width is not snapped, only kept from falling below the minimum.
        width = std::max(width, 190);
    } else {
        // Whole cells plus 32 units beside them, at least two cells: 2 * 79 + 32 = 190. A width of
        // 400 gives 368 / 79 = 4 cells, so 348.
        width = std::max((width - 32) / kPaperCellWidth * kPaperCellWidth + 32, 190);
        height = (height - 123) / kPaperCellHeight * kPaperCellHeight + 123;
    }
    // One row of cells plus the 123 units for everything else: 94 + 123 = 217.
    height = std::max(height, 217);
    rect.SetWidth(UiScale(width));
    rect.SetHeight(UiScale(height));
}

void AddLabel(cAIRequester* panel, int32_t id, int32_t x, int32_t y, uint32_t text) {
    panel->AddText(id, cIntRect{false, x, y, kLabelWidth, kRow}, GetLocalizedText(text));
}

} // namespace

// Checks the stored pointer before handing it out, and forgets it when the toolkit no longer knows
// the window. Other code should ask here and not read the field.
cAIRequester* GetPaperPanel() {
    if (gPaperPanel.panel != nullptr && !IsRequesterValid(gPaperPanel.panel))
        gPaperPanel.panel = nullptr;
    return gPaperPanel.panel;
}

bool IsPaperPanelOpen() {
    return GetPaperPanel() != nullptr && gPaperPanel.shown != 0;
}

void CreatePaperPanel() {
    if (GetPaperPanel() != nullptr)
        return;
    cAIRequester* panel = CreateChildRequester(cIntRect{false, kPanelX, kPanelY, kPanelWidth, kPanelHeight},
                                               kPanelFlags, GetLocalizedText(kTextPaperTitle), PaperPanelCallback);
    if (panel == nullptr)
        return;
    // Must be set before building: the drawing at the end of BuildPaperPanel finds the panel
    // through GetPaperPanel and would do nothing without it.
    gPaperPanel.panel = panel;
    BuildPaperPanel(panel);
}

void ShowPaperPanel() {
    cAIRequester* panel = GetPaperPanel();
    if (panel == nullptr) {
        CreatePaperPanel();
        // Asked again because the creation may have failed, in which case there is nothing to
        // open.
        if (cAIRequester* created = GetPaperPanel())
            created->Open();
        return;
    }
    if (panel->mOpen)
        cAIRequester::Raise(panel, false);
    else
        panel->OpenOrShowBin();
}

// The shown flag is left to the closed event, so closing by another route keeps it right as well.
bool ClosePaperPanel() {
    cAIRequester* panel = GetPaperPanel();
    if (panel == nullptr)
        return false;
    panel->Close();
    return true;
}

void DeletePaperPanel() {
    if (cAIRequester* panel = GetPaperPanel())
        cAIRequester::Delete(panel);
    gPaperPanel.panel = nullptr;
    gPaperPanel.grid = nullptr;
    gPaperPanel.shown = 0;
}

// Adds the gadgets when the grid is missing, and in any case gives the grid a new image of its
// present size, then works out columns and rows and draws. The layout is taken from the window
// area at this moment, so a new size needs the gadgets removed first.
void BuildPaperPanel(cAIRequester* panel) {
    if (panel == nullptr)
        return;
    if (!panel->HasGadget(kPaperGridId)) {
        const cIntRect area = panel->GetRect(3);
        const int32_t x = area.x;
        const int32_t right = area.x + area.width;
        const int32_t bottom = area.y + area.height;
        const int32_t field = x + kLabelWidth + kPaperLabelGap;
        // The field takes what the label and the button leave. In an area 300 wide it starts at 71
        // and is 300 - 71 - 20 = 209 wide; the button follows at 283 and ends at 300.
        const int32_t fieldWidth = std::max(right - field - kRow - kPaperLabelGap, 20);
        // Rows are counted upwards from the lower edge, so the settings stay at the bottom and
        // extra height goes to the grid.
        auto rowY = [&](int32_t fromBottom) { return bottom - kRow - fromBottom * (kRow + kRowGap); };
        const cPaperSettings& p = PaperSettings();

        panel->AddValueField(kPaperCollectionField, cIntRect{false, x, area.y, area.width, kRow}, CollectionLabel());

        AddLabel(panel, kInvertLabel, x, rowY(0), kTextPaperInvert);
        panel->AddToggleGadget(kPaperInvertToggle, cIntRect{false, field, rowY(0), kRow, kRow}, cWString(), p.invert);
        panel->SetGadgetHelp(kPaperInvertToggle, GetLocalizedText(kTextPaperInvertTip), cWString());

        const int32_t half = area.width / 2;
        AddLabel(panel, kFlipXLabel, x, rowY(1), kTextPaperFlipX);
        panel->AddToggleGadget(kPaperFlipXToggle, cIntRect{false, field, rowY(1), kRow, kRow}, cWString(), p.flipX);
        panel->SetGadgetHelp(kPaperFlipXToggle, GetLocalizedText(kTextPaperFlipXTip), cWString());
        AddLabel(panel, kFlipYLabel, x + half, rowY(1), kTextPaperFlipY);
        panel->AddToggleGadget(kPaperFlipYToggle,
                               cIntRect{false, x + half + kLabelWidth + kPaperLabelGap, rowY(1), kRow, kRow}, cWString(),
                               p.flipY);
        panel->SetGadgetHelp(kPaperFlipYToggle, GetLocalizedText(kTextPaperFlipYTip), cWString());

        struct cFieldRow {
            int32_t label;
            uint32_t text;
            int32_t field;
            int32_t button;
            uint32_t tip;
            uint32_t suffix;
            int32_t fromBottom;
        };
        // Row 0 is Invert and row 1 the two flips. A row added on top also has to replace the 4 in
        // gridHeight, or the grid would cover it.
        const cFieldRow rows[] = {
            {kAngleLabel, kTextPaperAngle, kPaperAngleField, kPaperAngleDial, kTextPaperAngleTip, kTextDegree, 2},
            {kSizeLabel, kTextPaperSize, kPaperSizeField, kPaperSizeSteps, kTextPaperSizeTip, kTextPercent, 3},
            {kHardnessLabel, kTextPaperHardness, kPaperHardnessField, kPaperHardnessSteps, kTextPaperHardnessTip,
             kTextPercent, 4},
        };
        for (const cFieldRow& row : rows) {
            const int32_t y = rowY(row.fromBottom);
            AddLabel(panel, row.label, x, y, row.text);
            panel->AddStringGadget(row.field, cIntRect{false, field, y, fieldWidth, kRow}, cWString());
            panel->SetGadgetHelp(row.field, GetLocalizedText(row.tip) + u" " + GetLocalizedText(row.suffix),
                                 cWString());
            panel->AddDragButton(row.button, cIntRect{false, field + fieldWidth + kPaperLabelGap, y, kRow, kRow},
                                 cWString());
        }
        ShowHardness(panel);
        ShowSize(panel);
        ShowAngle(panel);

        const int32_t gridTop = area.y + kRow + kRowGap;
        // Whatever remains between the collection field and the hardness row, with kRow as a floor
        // so that a tiny window gives no negative height.
        const int32_t gridHeight = std::max(rowY(4) - kRowGap - gridTop, kRow);
        const int32_t gridWidth = std::max(area.width - kScrollerWidth, kRow);
        // Presses report at once (the cell becomes current, or the menus open), drags while held, and the release.
        panel->AddButton(kPaperGridId, cIntRect{false, x, gridTop, gridWidth, gridHeight}, cWString(),
                         cAIButton::kPressAndHold | cAIButton::kRightButton);
        panel->SetGadgetHoldReport(kPaperGridId, true);
        panel->SetGadgetHelp(kPaperGridId, GetLocalizedText(kTextPaperGridTip), cWString());
        panel->AddScroller(kPaperScroller, cIntRect{false, x + gridWidth, gridTop, kScrollerWidth, gridHeight}, true, 1,
                           1, 0);
    }
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(panel, kPaperGridId, &width, &height);
    // The block needs at least one pixel each way. SetGadgetImage passes it to the gadget, and the
    // state keeps a plain pointer for drawing.
    auto* grid = new cRGBABlock(std::max(width, 1), std::max(height, 1));
    cAIRequester::SetGadgetImage(panel, kPaperGridId, grid, 0);
    gPaperPanel.grid = grid;
    // A window narrower than one cell still counts one column, which keeps the divisions by
    // columns valid.
    gPaperPanel.columns = std::max(width / UiScale(kPaperCellWidth), 1);
    // Full rows plus two, so that a row cut off by the lower edge is painted as well: at scale 1 a
    // height of 200 gives 294 / 94 + 1 = 4, with 2 full rows. Drawing clips what lies below.
    gPaperPanel.rows = (height + UiScale(kPaperCellHeight)) / UiScale(kPaperCellHeight) + 1;
    RedrawGridAndScroller();
    SetPanelTitle();
}

void DrawPaperGrid(int32_t scroll, cRGBABlock* image) {
    cAIRequester* panel = GetPaperPanel();
    if (panel == nullptr || image == nullptr || !image->HasPixels())
        return;
    // Cells paint over what is there and empty cells paint nothing, so old highlights, names and
    // papers have to be cleared first.
    FillRect(image, 0, 0, image->Width() - 1, image->Height() - 1, cRGBAPixel{0, 0, 0, 0});
    const std::vector<cPaperEntry*>& visible = GetVisiblePapers();
    const int32_t count = int32_t(visible.size());
    const cPaperEntry* current = GetCurrentPaper();
    for (int32_t r = 0; r < gPaperPanel.rows; ++r) {
        for (int32_t c = 0; c < gPaperPanel.columns; ++c) {
            // Row by row from the scroll position; cells without a paper stay transparent.
            const int32_t index = scroll + r * gPaperPanel.columns + c;
            if (index < 0 || index >= count)
                continue;
            DrawCell(image, *visible[size_t(index)], visible[size_t(index)] == current, c * UiScale(kPaperCellWidth),
                     r * UiScale(kPaperCellHeight));
        }
    }
    SetPanelTitle();
    panel->RedrawGadget(kPaperGridId);
}

void RedrawPaperPanelGrid() {
    if (GetPaperPanel() != nullptr)
        RedrawGridAndScroller();
}

void ShowPaperSettingsInPanel() {
    cAIRequester* panel = GetPaperPanel();
    if (panel == nullptr)
        return;
    const cPaperSettings& p = PaperSettings();
    ShowHardness(panel);
    ShowSize(panel);
    ShowAngle(panel);
    cAIRequester::SelectGadget(panel, kPaperInvertToggle, p.invert);
    cAIRequester::SelectGadget(panel, kPaperFlipXToggle, p.flipX);
    cAIRequester::SelectGadget(panel, kPaperFlipYToggle, p.flipY);
}

void ScrollPapersDown() {
    const int32_t columns = std::max(gPaperPanel.columns, 1);
    // The first paper of the last row at most: 13 papers in 4 columns give 4 * 3 = 12.
    const int32_t limit = columns * (VisibleCount() / columns);
    // A negative position counts as the top, so one step from it lands on the second row.
    gPaperPanel.scroll = gPaperPanel.scroll < 0 ? columns : std::min(gPaperPanel.scroll + columns, limit);
    RedrawGridAndScroller();
}

void ScrollPapersUp() {
    gPaperPanel.scroll = std::max(gPaperPanel.scroll - gPaperPanel.columns, 0);
    RedrawGridAndScroller();
}

int32_t GetPaperPanelScroll() {
    return gPaperPanel.scroll;
}

int32_t GetPaperPanelColumns() {
    return gPaperPanel.columns;
}

int32_t GetPaperPanelRows() {
    return gPaperPanel.rows;
}

cRGBABlock* GetPaperGridImage() {
    // Asks for the panel first, so that the image of a window that is gone is not handed out.
    return GetPaperPanel() != nullptr ? gPaperPanel.grid : nullptr;
}

cWStringList ListPaperCollections() {
    cWStringList names;
    names.Append(GetLocalizedText(kTextPaperAll));
    const cPaperList& list = GetPaperList();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const cWString& collection = list.At(i).collection;
        bool known = false;
        // Starts at 1 so that a collection that happens to be called like the "all" entry still
        // gets its own line.
        for (int32_t j = 1; j < names.Count() && !known; ++j)
            known = names[j] == collection;
        if (!known)
            names.Append(collection);
    }
    return names;
}

void SetPaperPanelStateListener(tPaperPanelStateListener listener) {
    gPaperPanel.listener = listener;
}

int64_t PaperPanelCallback(cAIRequester* panel, uint32_t code, void* data) {
    switch (code) {
    case kPaperEventCreated:
        gPaperPanel.panel = panel;
        return 1;
    case kPaperEventDestroyed:
        // The event of another window must not clear the state of the current one.
        if (panel == gPaperPanel.panel) {
            gPaperPanel.panel = nullptr;
            gPaperPanel.grid = nullptr;
            gPaperPanel.shown = 0;
        }
        return 1;
    case kPaperEventCloseAsked:
        // Hides the window and keeps it, so that ShowPaperPanel can open it again with its state.
        ClosePaperPanel();
        return 0;
    case kPaperEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            // Gadgets are placed for one window size, so they are removed here and not stretched;
            // the rebuild event lays them out again. The grid pointer goes at the same time, since
            // its image belonged to the gadget.
            cAIRequester::RemoveAllGadgets(panel);
            gPaperPanel.grid = nullptr;
            panel->SetBounds(rect->x, rect->y, rect->width, rect->height);
        }
        return 1;
    case kPaperEventRebuild:
        cAIRequester::RemoveAllGadgets(panel);
        gPaperPanel.grid = nullptr;
        BuildPaperPanel(panel);
        return 1;
    case kPaperEventTextEdited:
        // The text is filtered in place in the record. Fields without a rule here pass unchanged.
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            if (change->gadget == kPaperHardnessField)
                KeepCharacters(change->text, nullptr);
            else if (change->gadget == kPaperSizeField)
                KeepCharacters(change->text, u".");
            else if (change->gadget == kPaperAngleField)
                KeepCharacters(change->text, u"-.");
        }
        return 1;
    case kPaperEventSizeLimits:
        if (auto* rect = static_cast<cAILayoutRect*>(data))
            LimitSize(panel, *rect);
        return 1;
    case kPaperEventOpened:
        // Shift or Ctrl held while it opens: the folders are read again.
        gPaperPanel.shown = 1;
        // Comes before the redraw, which paints from the loaded list.
        EnsurePapersLoaded((GetHeldModifiers() & 3) != 0);
        RedrawGridAndScroller();
        Report(code);
        return 1;
    case kPaperEventClosed:
        gPaperPanel.shown = 0;
        Report(code);
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            panel->LoadLayout(*layout->file, layout->section, cWString(kPaperLayoutPrefix), panel->mOpen, 0);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            panel->SaveLayout(*layout->file, layout->section, cWString(kPaperLayoutPrefix));
        return 1;
    case kPaperEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data)) {
            switch (pointer->gadget) {
            case kPaperGridId:
                GridPressed(*pointer);
                break;
            case kPaperScrollUp:
                ScrollPapersUp();
                break;
            case kPaperScrollDown:
                ScrollPapersDown();
                break;
            case kPaperAngleDial:
                OpenAngleDial(panel, kPaperAngleDial, PaperSettings().angle);
                break;
            case kPaperCollectionField:
                ChooseCollection(panel);
                break;
            default:
                break;
            }
        }
        return 1;
    case kPaperEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data))
            Released(panel, pointer->gadget);
        return 1;
    case kPaperEventCancelled:
        // Only the dial needs tidying up. Steps already taken stay in the settings and are not
        // applied by this event.
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kPaperAngleDial)
            CloseAngleDial();
        return 1;
    case kPaperEventHeld:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kPaperGridId)
            GridDragged(*pointer);
        return 1;
    case kPaperEventStep:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data))
            Stepped(panel, pointer->gadget, pointer->value);
        return 1;
    case kPaperEventScrollMoving:
    case kPaperEventScrollReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kPaperScroller) {
            // The scroller reports a row: row 3 of 4 columns is paper 12. It already stands where
            // the user moved it, so the grid alone is redrawn.
            gPaperPanel.scroll = scroll->valueY * gPaperPanel.columns;
            DrawPaperGrid(gPaperPanel.scroll, gPaperPanel.grid);
        }
        return 1;
    case kPaperEventWheel:
        // Negative values move towards the end of the list.
        if (const auto* wheel = static_cast<const cAIPointerEvent*>(data); wheel != nullptr && wheel->value < 0)
            ScrollPapersDown();
        else
            ScrollPapersUp();
        return kPaperEventTaken;
    default:
        return 1;
    }
}
