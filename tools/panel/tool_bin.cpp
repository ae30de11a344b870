/*
 * Draws the current tool kind's presets as a grid of cells and turns pointer, scroll and menu
 * input into changes to that preset list. ToolBinEvent is the entry for input: it maps a point to
 * a preset index with ToolBinIndexAt, then uses that preset or passes a choice to
 * RunToolBinChoice, which ends by recounting and redrawing. The presets stay in the kind's linked
 * list; the file-level variables hold the window, the grid image, the count and the scroll
 * position. BuildToolBin sets up gadgets, columns and image, and the drawing functions rely on
 * that having happened.
 */
#include "tools/panel/tool_bin.h"

#include <algorithm>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/draw_on_image.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_presets.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

constexpr uint32_t kBinEventDeleted = 101;
constexpr uint32_t kBinEventBounds = 105;
constexpr uint32_t kBinEventPressed = 200;
constexpr uint32_t kBinEventReleased = 201;
constexpr uint32_t kBinEventDragged = 209;
constexpr uint32_t kBinEventScrolling = 213;
constexpr uint32_t kBinEventScrolled = 214;

constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;
// Below the grid: the gap and the scroller's height, in interface units.
constexpr int32_t kScrollerGap = 3;
constexpr int32_t kScrollerHeight = 17;
// The sum of kScrollerGap and kScrollerHeight (3 + 17); change it together with them, as
// BuildToolBin takes it off the window height to leave room for the scroller.
constexpr int32_t kBelowGrid = 20;

constexpr uint32_t kHelpGrid = 24150;
constexpr uint32_t kTextAddCurrent = 24130;
constexpr uint32_t kTextUsePreset = 24131;
constexpr uint32_t kTextSwapPreset = 24132;
constexpr uint32_t kTextRemovePreset = 24133;
constexpr uint32_t kTextAddCurrentEmpty = 24134;
constexpr uint32_t kTextLoadFile = 24135;
constexpr uint32_t kTextExportPreset = 24136;
constexpr uint32_t kTextReloadDefaults = 24137;

constexpr uint32_t kCheckerLight = 0xffd2d2d2;
constexpr uint32_t kCheckerDark = 0xffbcbcbc;
constexpr int32_t kCheckerSquare = 8;
constexpr uint32_t kHighlightColor = 0xffff0000;
constexpr int32_t kLabelSize = 64;

// The folder where the file chooser of "load a tool from a file" starts, kept in section "ToolsBin".
cWString gBrowserFolder;
cAIRequester* gBinWindow = nullptr;
// Owned here and measured in pixels, while the gadget rectangles are in interface units. Null
// until BuildToolBin succeeds, and Redraw does nothing while it is null.
cRGBABlock* gGridImage = nullptr;
// A cached length of the preset list. Pointer handling compares indices with it to tell a preset
// from an empty cell, so it has to be recounted after the list changes.
int32_t gCount = 0;
int32_t gColumns = 1;
// Height of the whole bin area in interface units, scroller strip included. BuildToolBin does not
// set it: whoever calls that function after a size change has to store the new height first.
int32_t gAreaHeight = kToolBinHeight;
// Preset index shown in the top-left cell, not a row number; scrolling moves it by whole rows.
int32_t gFirst = 0;
// Set by a press on a preset and consumed by the release, so a release without such a press uses
// nothing.
bool gArmed = false;

// Also forgets a window that is no longer valid, so the callers do not touch a stale pointer. Call
// it before using gBinWindow.
bool BinShown() {
    if (gBinWindow != nullptr && !IsRequesterValid(gBinWindow)) {
        gBinWindow = nullptr;
    }
    return gBinWindow != nullptr;
}

cToolKind* CurrentKind() {
    cTool* tool = GetCurrentTool();
    return tool != nullptr ? tool->kind : nullptr;
}

int32_t CountPresets() {
    int32_t count = 0;
    if (cToolKind* kind = CurrentKind()) {
        for (cTool* preset = kind->firstPreset; preset != nullptr; preset = preset->next) {
            ++count;
        }
    }
    return count;
}

// Walks the list from its head, so the cost grows with the index. A negative index, one past the
// end or a missing current tool gives null.
cTool* PresetAt(int32_t index) {
    cToolKind* kind = CurrentKind();
    cTool* preset = kind != nullptr ? kind->firstPreset : nullptr;
    for (int32_t i = 0; preset != nullptr && i < index; ++i) {
        preset = preset->next;
    }
    return index >= 0 ? preset : nullptr;
}

int32_t VisibleRows() {
    // Rounds up so that a partly visible last row is counted: 170 units with cells of 34 give (170
    // + 33) / 34 = 5 rows, and 171 give 6. At least one row is reported however small the area.
    return std::max(1, (gAreaHeight + kToolBinCellSize - 1) / kToolBinCellSize);
}

void Redraw(int32_t highlight) {
    if (gGridImage == nullptr) {
        return;
    }
    // Passes the head of the list, because DrawToolBinGrid itself skips the gFirst presets
    // scrolled out of view.
    DrawToolBinGrid(PresetAt(0), gGridImage, highlight);
}

// A copy of the current tool joins the bin.
// A custom brush preset keeps its brush in files of its own (the settings and the picture in the set's brush
// folder), from which the next start reads it back.
void SaveCustomBrushPreset(cTool* preset) {
    if (preset != nullptr && preset->kind != nullptr && preset->kind->number == kToolKindCustomBrush &&
        preset->SaveFile != nullptr) {
        preset->SaveFile(preset, nullptr, 1);
    }
}

void AddCurrentToBin() {
    // The helper accepts null, so a copy that could not be made needs no check here.
    SaveCustomBrushPreset(AddToolCopyToBin(GetCurrentTool()));
}

void AfterChange() {
    // Recount before the scroller update, which derives its number of rows from gCount.
    gCount = CountPresets();
    if (BinShown()) {
        UpdateToolBinScroller(gBinWindow);
    }
    Redraw(-1);
}

// The icon scaled (nearest sample) to fit the square cell at (x, y), centred, laid over what the image holds there.
void BlendFitted(const cRGBABlock& icon, cRGBABlock* image, int32_t x, int32_t y, int32_t size) {
    const int32_t iconWidth = icon.Width();
    const int32_t iconHeight = icon.Height();
    if (iconWidth <= 0 || iconHeight <= 0) {
        return;
    }
    // The cap of 1.0 keeps small icons at their own size. A 64 x 32 icon in a 34 pixel cell gets
    // the scale 34 / 64 = 0.53125, becomes 34 x 17 and starts 8 pixels below the cell's top.
    const double scale = std::min(1.0, std::min(double(size) / iconWidth, double(size) / iconHeight));
    const int32_t w = std::max(1, int32_t(iconWidth * scale));
    const int32_t h = std::max(1, int32_t(iconHeight * scale));
    const int32_t left = x + (size - w) / 2;
    const int32_t top = y + (size - h) / 2;
    for (int32_t row = 0; row < h; ++row) {
        const int32_t dy = top + row;
        if (dy < 0 || dy >= image->Height()) {
            continue;
        }
        // Dividing by the scale maps back to the source row, for instance row 16 at 0.53125 to
        // source row 30; the minimum keeps a rounding error from reading past the last row.
        const int32_t sy = std::min(iconHeight - 1, int32_t(row / scale));
        for (int32_t column = 0; column < w; ++column) {
            const int32_t dx = left + column;
            if (dx < 0 || dx >= image->Width()) {
                continue;
            }
            const cRGBAPixel& source = icon.At(std::min(iconWidth - 1, int32_t(column / scale)), sy);
            cRGBAPixel& target = image->At(dx, dy);
            const int32_t a = source.a;
            // Adding 127 before the division by 255 rounds to the nearest value. The alpha below
            // follows the same pattern: 128 laid over 128 gives 128 + 64 = 192.
            const auto over = [a](uint8_t s, uint8_t d) { return uint8_t((s * a + d * (255 - a) + 127) / 255); };
            target.r = over(source.r, target.r);
            target.g = over(source.g, target.g);
            target.b = over(source.b, target.b);
            target.a = uint8_t(a + (target.a * (255 - a) + 127) / 255);
        }
    }
}

// Asks for a file in the chooser and loads it into the current tool; a tool that read it joins the bin as a copy.
void LoadToolFromFile() {
    cTool* tool = GetCurrentTool();
    if (tool == nullptr || tool->LoadFile == nullptr) {
        return;
    }
    cFileBrowser browser;
    browser.SetTitle(GetLocalizedText(kTextLoadFile));
    browser.SetDirectory(gBrowserFolder);
    browser.SetPattern(cWString(), cWString(u"*.*"));
    if (!browser.Run(1)) {
        return;
    }
    const cWString path = browser.GetPath();
    // Remembered as soon as a file is chosen, even if the tool then fails to read it, so the next
    // chooser opens in the same folder.
    gBrowserFolder = cFilePath(path).GetParent().GetText();
    const cNarrowText narrow(path);
    // The file is read into the current tool itself, so its settings change before the copy is
    // made. RunToolBinChoice does the recount and redraw afterwards.
    if (tool->LoadFile(tool, narrow.Data(), 0) != 0) {
        AddCurrentToBin();
    }
}

} // namespace

// The tool must not be null. An icon function that returns null falls through to the dab mask, and
// an empty mask or a failed allocation gives null.
cRGBABlock* GetToolIconImage(cTool* tool) {
    if (tool->GetIconImage != nullptr) {
        if (cRGBABlock* icon = tool->GetIconImage(tool)) {
            return icon;
        }
    }
    if (tool->GetDabMask == nullptr) {
        return nullptr;
    }
    cMask16Block* mask = tool->GetDabMask(tool);
    if (mask == nullptr) {
        return nullptr;
    }
    cRGBABlock* image = nullptr;
    if (mask->mWidth > 0 && mask->mHeight > 0) {
        image = new (std::nothrow) cRGBABlock(mask->mWidth, mask->mHeight);
    }
    if (image != nullptr && image->HasPixels()) {
        for (int32_t y = 0; y < mask->mHeight; ++y) {
            const uint16_t* samples = mask->Row(y);
            for (int32_t x = 0; x < mask->mWidth; ++x) {
                // The high byte of the 16-bit coverage becomes the alpha of a black pixel: 0x8000
                // gives 128.
                image->At(x, y) = cRGBAPixel{0, 0, 0, uint8_t(samples[x] >> 8)};
            }
        }
    } else {
        delete image;
        image = nullptr;
    }
    // The mask belongs to this function once GetDabMask has returned it, so it is freed whether or
    // not an image was made.
    delete mask;
    return image;
}


void CreateToolsBinBrowser() {
    gBrowserFolder = GetConfigString(cWString(u"ToolsBin"), cWString(u"Path"), cWString());
}

void SaveToolsBinBrowser() {
    SetConfigString(cWString(u"ToolsBin"), cWString(u"Path"), gBrowserFolder);
}

void OpenToolBin() {
    cAIRequester* window = OpenBrushBinPanel(kToolBinHeight, ToolBinEvent, nullptr);
    if (window != nullptr) {
        gBinWindow = window;
        // An earlier resize may have left another height here, and BuildToolBin counts the visible
        // rows from it.
        gAreaHeight = kToolBinHeight;
        BuildToolBin(window);
    }
}

// Adds the gadgets afresh and scrolls back to the top. On a window that already has them, remove
// the grid and scroller first, as the bounds event does.
void BuildToolBin(cAIRequester* window) {
    if (window == nullptr) {
        return;
    }
    // Must be set before the drawing at the end, since DrawToolBinGrid gives up when no bin window
    // is known.
    gBinWindow = window;
    if (cTool* tool = GetCurrentTool()) {
        cAIRequester::SetTitle(window, GetToolDisplayName(tool));
    }
    gCount = CountPresets();
    const int32_t width = UiUnscale(window->mInnerWidth);
    const int32_t height = std::max(kToolBinCellSize, UiUnscale(window->mInnerHeight) - kBelowGrid);
    window->AddText(kToolBinGrid, cIntRect{false, 0, 0, width, height}, cWString());
    window->SetGadgetHelp(kToolBinGrid, GetLocalizedText(kHelpGrid), cWString());
    // Whole cells that fit: a width of 210 gives 6 columns and leaves 6 units blank. The minimum
    // of 1 protects the divisions by gColumns elsewhere.
    gColumns = std::max(1, width / kToolBinCellSize);
    delete gGridImage;
    gGridImage = new (std::nothrow) cRGBABlock(std::max(1, UiScale(width)), std::max(1, UiScale(height)));
    // Without an image there is no scroller either; UpdateToolBinScroller checks for the gadget
    // and Redraw for the image, so later events do no harm to this state.
    if (gGridImage == nullptr || !gGridImage->HasPixels()) {
        delete gGridImage;
        gGridImage = nullptr;
        return;
    }
    window->AddScroller(kToolBinScroller, cIntRect{false, 0, height + kScrollerGap, width, kScrollerHeight}, false, 1,
                        1, 0);
    // Reset before the scroller update, which reads it to place the thumb.
    gFirst = 0;
    UpdateToolBinScroller(window);
    DrawToolBinGrid(PresetAt(0), gGridImage, -1);
}

void RefreshToolBin() {
    if (BinShown()) {
        // The list can change outside the bin, and clicks are judged against this count.
        gCount = CountPresets();
        Redraw(-1);
    }
}

void UpdateToolBinScroller(cAIRequester* window) {
    if (window == nullptr || !window->HasGadget(kToolBinScroller)) {
        return;
    }
    // The added 1 is the empty cell after the last preset, the rest rounds up to whole rows. With
    // 6 columns, 11 presets need 2 rows, but 12 need 3 because the empty cell starts a new one.
    const int32_t total = std::max(1, (gCount + 1 + gColumns - 1) / gColumns);
    const int32_t firstRow = (gFirst + gColumns - 1) / gColumns;
    window->SetScrollerValuesXY(kToolBinScroller, total, VisibleRows(), firstRow, 0, 0, 0);
}

// The list passed in must start at preset 0, since the gFirst presets out of view are skipped
// here.
void DrawToolBinGrid(cTool* first, cRGBABlock* image, int32_t highlight) {
    if (!BinShown() || image == nullptr) {
        return;
    }
    image->Clear();
    cTool* tool = first;
    for (int32_t i = 0; i < gFirst && tool != nullptr; ++i) {
        tool = tool->next;
    }
    const int32_t cells = gColumns * VisibleRows();
    for (int32_t cell = 0; cell < cells; ++cell) {
        // Turns the preset index into a cell position: with gFirst 12, index 14 is cell 2. The
        // value -1 gives a negative number and so matches no cell.
        const bool highlighted = cell == highlight - gFirst;
        if (tool != nullptr) {
            DrawToolBinCell(tool, image, cell, highlighted);
            tool = tool->next;
        } else if (highlighted) {
            // The empty cell shows only its frame.
            DrawToolBinCell(nullptr, image, cell, true);
        }
    }
    // The checkerboard goes in after the cells, so they are blended onto the cleared image first
    // and their transparent parts let it show through.
    image->CompositeOnCheckerboard(kCheckerDark, kCheckerLight, kCheckerSquare);
    // The gadget is given a clone, which leaves gGridImage here to be redrawn and deleted
    // independently.
    cAIRequester::SetGadgetImage(gBinWindow, kToolBinGrid, cRGBABlock::Clone(image), 0);
    gBinWindow->RedrawGadget(kToolBinGrid);
}

// The cell counts from the top-left visible one, not from the first preset. With 6 columns and 34
// pixel cells, cell 8 lies at x = 68, y = 34.
void DrawToolBinCell(cTool* tool, cRGBABlock* image, int32_t cell, bool highlighted) {
    if (image == nullptr || gColumns <= 0) {
        return;
    }
    const int32_t size = UiScale(kToolBinCellSize);
    const int32_t x = (cell % gColumns) * size;
    const int32_t y = (cell / gColumns) * size;
    // A column that does not fit whole is left out, while a row is dropped only when it starts
    // below the image, so the last row may be cut.
    if (x + size > image->Width() || y >= image->Height()) {
        return;
    }
    if (tool != nullptr) {
        if (cRGBABlock* icon = GetToolIconImage(tool); icon != nullptr) {
            BlendFitted(*icon, image, x, y, size);
            delete icon;
        }
    }
    char label[kLabelSize] = {};
    if (tool != nullptr && tool->GetLabel != nullptr && tool->GetLabel(tool, label, kLabelSize) != 0 &&
        label[0] != '\0') {
        // At the cell's bottom-right corner: a black shadow to the right and below, the red text over it.
        const cWString text = MultiByteToWString(label, 0);
        const int32_t inset = UiScale(1);
        // Right and bottom are the cell's last pixels, not one past them: for a 34 pixel cell at 0
        // they are 33. A 12 pixel wide label with an inset of 1 then starts at 33 - 1 - 12 = 20.
        const int32_t right = x + size - 1;
        const int32_t bottom = y + size - 1;
        const int32_t left = right - inset - GetTextWidth(text);
        const int32_t top = bottom - inset - GetTextLineHeight();
        const cRGBAPixel black = ArgbPixel(0xff000000);
        const cRGBAPixel red = ArgbPixel(kHighlightColor);
        cRGBABlock::DrawTextClipped(image, left + 1, top, text, &black, x, y, right, bottom);
        cRGBABlock::DrawTextClipped(image, left, top + 1, text, &black, x, y, right, bottom);
        cRGBABlock::DrawTextClipped(image, left, top, text, &red, x, y, right, bottom);
    }
    if (highlighted) {
        const cRGBAPixel red = ArgbPixel(kHighlightColor);
        const int32_t frame = std::max(1, UiScale(1));
        // Corners included.
        const int32_t right = x + size - 1;
        const int32_t bottom = y + size - 1;
        image->FillRect(x, y, right, y + frame - 1, &red);
        image->FillRect(x, bottom - frame + 1, right, bottom, &red);
        image->FillRect(x, y, x + frame - 1, bottom, &red);
        image->FillRect(right - frame + 1, y, right, bottom, &red);
    }
}

// Points outside the columns count as the nearest column, and points above the grid as the first
// row. With 6 columns, 34 pixel cells and gFirst 12, the point (75, 40) gives 12 + 1 * 6 + 2 = 20.
// The result may lie past the last preset, so compare it with gCount.
int32_t ToolBinIndexAt(int32_t x, int32_t y) {
    const int32_t size = UiScale(kToolBinCellSize);
    const int32_t column = std::clamp(x / size, 0, gColumns - 1);
    return gFirst + std::max(0, y / size) * gColumns + column;
}

// The ids given to the entries are the choices that RunToolBinChoice switches on, so a new entry
// needs a case there.
void BuildToolBinMenu(cAIMenu& menu, cTool* preset) {
    cToolKind* kind = CurrentKind();
    const bool custom = kind != nullptr && kind->number == kToolKindCustomBrush;
    if (preset != nullptr) {
        menu.AddItem(GetLocalizedText(kTextAddCurrent), kToolBinAddCurrent, 0, nullptr, nullptr);
        menu.AddItem(GetLocalizedText(kTextUsePreset), kToolBinUsePreset, 0, nullptr, nullptr);
        menu.AddItem(GetLocalizedText(kTextSwapPreset), kToolBinSwapPreset, 0, nullptr, nullptr);
        if (preset->SaveFile != nullptr) {
            menu.AddSeparator();
            menu.AddItem(GetLocalizedText(kTextExportPreset), kToolBinExportPreset, 0, nullptr, nullptr);
        }
        menu.AddSeparator();
        menu.AddItem(GetLocalizedText(kTextRemovePreset), kToolBinRemovePreset, 0, nullptr, nullptr);
        if (!custom) {
            menu.AddSeparator();
            menu.AddItem(GetLocalizedText(kTextReloadDefaults), kToolBinReloadDefaults, 0, nullptr, nullptr);
        }
        return;
    }
    menu.AddItem(GetLocalizedText(kTextAddCurrentEmpty), kToolBinAddCurrent, 0, nullptr, nullptr);
    cTool* current = GetCurrentTool();
    if (current != nullptr && current->LoadFile != nullptr) {
        menu.AddItem(GetLocalizedText(kTextLoadFile), kToolBinLoadFile, 0, nullptr, nullptr);
    }
    if (!custom) {
        menu.AddItem(GetLocalizedText(kTextReloadDefaults), kToolBinReloadDefaults, 0, nullptr, nullptr);
    }
}

void RunToolBinChoice(int32_t choice, int32_t n) {
    cToolKind* kind = CurrentKind();
    switch (choice) {
    case kToolBinAddCurrent:
        AddCurrentToBin();
        break;
    case kToolBinUsePreset:
        UseToolPreset(PresetAt(n));
        break;
    case kToolBinSwapPreset:
        SwapToolIntoCurrent(PresetAt(n));
        // Looked up again because the swap has put the former current tool at this position; that
        // is the tool whose files need writing.
        SaveCustomBrushPreset(PresetAt(n));
        break;
    case kToolBinRemovePreset:
        if (cTool* preset = PresetAt(n)) {
            RemoveToolFromBin(preset);
        }
        break;
    case kToolBinReloadDefaults:
        if (kind != nullptr) {
            // Takes the head each time instead of stepping through next, as removal changes the
            // list. It relies on RemoveToolFromBin unlinking the preset.
            while (kind->firstPreset != nullptr) {
                RemoveToolFromBin(kind->firstPreset);
            }
            LoadDefaultTools(kind);
        }
        break;
    case kToolBinLoadFile:
        LoadToolFromFile();
        break;
    case kToolBinExportPreset:
        if (cTool* preset = PresetAt(n)) {
            nToolKindHooks::Hooks().OpenToolExportDialog(preset);
        }
        break;
    default:
        break;
    }
    // Runs for every choice, including those that did nothing, which also clears the highlight
    // left by the press.
    AfterChange();
}

int64_t ToolBinEvent(cAIRequester* window, uint32_t code, void* data) {
    // What data points to depends on the code, so this pointer is read only in the press, release
    // and drag cases; the others cast data to their own record.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kBinEventDeleted:
        // A window other than the remembered one may be the one going away, and its end must not
        // clear the current bin.
        if (window == gBinWindow) {
            gBinWindow = nullptr;
        }
        return 1;
    case kBinEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data); rect != nullptr) {
            // Both gadgets go before BuildToolBin adds them again under the same ids in the new
            // size.
            window->RemoveGadget(kToolBinGrid);
            window->RemoveGadget(kToolBinScroller);
            gAreaHeight = UiUnscale(rect->height);
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
            BuildToolBin(window);
        }
        return 1;
    case kBinEventPressed: {
        if (pointer == nullptr || pointer->gadget != kToolBinGrid) {
            return 1;
        }
        // Each press on the grid starts afresh, so a right click or a click on an empty cell
        // cannot leave an earlier press pending.
        gArmed = false;
        const int32_t n = ToolBinIndexAt(int32_t(pointer->x), int32_t(pointer->y));
        Redraw(n);
        if ((pointer->buttons & kRightButton) != 0) {
            cAIMenu menu;
            // Any cell at or past gCount counts as empty, not just the one directly after the last
            // preset.
            BuildToolBinMenu(menu, n < gCount ? PresetAt(n) : nullptr);
            const int32_t choice = menu.Popup(-1);
            // Zero is a real choice, kToolBinAddCurrent; a negative result means nothing was
            // chosen, and the bin is redrawn without the highlight.
            if (choice >= 0) {
                RunToolBinChoice(choice, n);
            } else {
                AfterChange();
            }
        } else if ((pointer->buttons & kLeftButton) != 0 || pointer->buttons == 0) {
            // A preset waits for the release, which lets the pointer move to another one; an empty
            // cell stores the tool at once on the press.
            if (n < gCount) {
                gArmed = true;
            } else {
                RunToolBinChoice(kToolBinAddCurrent, n);
            }
        }
        return 1;
    }
    case kBinEventReleased:
        if (pointer != nullptr && pointer->gadget == kToolBinGrid) {
            Redraw(-1);
            if (gArmed) {
                gArmed = false;
                // The index is taken from the release point, so pressing cell 0 and releasing over
                // cell 1 uses the second cell's preset.
                UseToolPreset(PresetAt(ToolBinIndexAt(int32_t(pointer->x), int32_t(pointer->y))));
            }
        }
        return 1;
    case kBinEventDragged:
        if (gArmed && pointer != nullptr && pointer->gadget == kToolBinGrid) {
            Redraw(ToolBinIndexAt(int32_t(pointer->x), int32_t(pointer->y)));
        }
        return 1;
    case kBinEventScrolling:
    case kBinEventScrolled:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kToolBinScroller) {
            // The scroller counts rows: row 2 with 6 columns makes preset 12 the first one shown.
            gFirst = scroll->valueX * gColumns;
            UpdateToolBinScroller(window);
            Redraw(-1);
        }
        return 1;
    default:
        return 1;
    }
}

cAIRequester* GetToolBinWindow() {
    return BinShown() ? gBinWindow : nullptr;
}

int32_t GetToolBinCount() {
    return gCount;
}

int32_t GetToolBinColumns() {
    return gColumns;
}

int32_t GetToolBinFirst() {
    return gFirst;
}

// Still owned by the bin: the pointer is invalid after the next BuildToolBin or FreeToolBin, both
// of which delete the image.
const cRGBABlock* GetToolBinImage() {
    return gGridImage;
}

// Can be called repeatedly, as the image pointer is nulled after the delete. The chooser's folder
// is kept, so SaveToolsBinBrowser can still write it afterwards.
void FreeToolBin() {
    delete gGridImage;
    gGridImage = nullptr;
    gBinWindow = nullptr;
    gFirst = 0;
    gCount = 0;
    gArmed = false;
}
